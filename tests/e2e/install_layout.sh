#!/usr/bin/env bash
# `make install` into a staging folder (DESTDIR) for two prefixes: every
# program, the data, the desktop entry, the icons and the man pages land in
# their places; the installed game finds its data from PREFIX/bin (and from
# a PREFIX/games copy) and reaches the main menu, through the driver and as
# the real program; scripts/uninstall.sh then leaves no file behind.
# Usage: install_layout.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2
name=install_layout
work=$(mktemp -d)
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill -9 "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$name: $*"; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cat >"$work/menu.drive" <<'SCRIPT'
frames 30
expect screen 4
SCRIPT

# Runs the installed program itself without a display for 3 seconds, then
# ends it as a desktop session would (SIGTERM): a clean end with status 0 and
# the settings written shows it got through its start-up.
run_real() {
  local program=$1 home=$2
  (cd / && XDG_DATA_HOME="$home" exec "$program" --nosound) 2>"$work/err" >/dev/null &
  game_pid=$!
  sleep 3
  kill -0 "$game_pid" 2>/dev/null || { wait "$game_pid"; fail "$program ended on its own (status $?): $(cat "$work/err")"; }
  kill -TERM "$game_pid"
  for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "$program still runs 5 seconds after SIGTERM"
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "$program ended with status $status: $(cat "$work/err")"
  [ -s "$home/Yolkshaper/config.xml" ] || fail "$program wrote no config.xml in the per-user folder"
}

cat >"$work/save.drive" <<'SCRIPT'
frames 30
click 400 177
frames 25
click 220 266
frames 30
expect screen play
click 400 300
frames 40
drag 275 495 516 186
frames 20
key Escape
frames 25
expect screen game-menu
click 535 212
frames 30
SCRIPT
cat >"$work/continue.drive" <<'SCRIPT'
frames 30
click 400 177
frames 25
expect screen game-choice
click 400 206
frames 30
expect screen play
SCRIPT

# A player who cannot write to the installed data folder (here the user
# nobody, when the test runs as root) saves a game from the game menu and
# continues it at the next start.
continue_as_player() {
  local program=$1
  if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null || ! id nobody >/dev/null 2>&1; then
    echo "$name: not root: the read-only data folder case is left out"
    return 0
  fi
  [ -x "$build/yolkshaper-drive" ] || return 0
  chmod 755 "$work" "$work/stage" || fail "cannot open the staging folder to other users"
  if ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$build/yolkshaper-drive" -a -r "$program"; then
    echo "$name: the user nobody cannot reach $build: the read-only data folder case is left out"
    return 0
  fi
  local player="$work/player"
  rm -rf "$player"
  mkdir -p "$player/home" && chown -R nobody "$player" || fail "cannot prepare the player's folder"
  local step
  for step in save continue; do
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
      "$build/yolkshaper-drive" --game "$program" --out "$player/out-$step" --home "$player/home" "$work/$step.drive" -- --nosound ||
      fail "the installed game, run by a player without write access to its data, failed the $step step"
  done
  [ -s "$player/home/Yolkshaper/fruitback.dat" ] || fail "the player's saved game is missing"
}

check_prefix() {
  local prefix=$1
  local stage="$work/stage" root="$work/stage$1"
  rm -rf "$stage"
  DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed for $prefix"; }
  [ -d "$work/stage" ] || fail "DESTDIR was not honoured"

  local programs=(yolkshaper) p
  for p in vantor-data yolkshaper-scored yolkshaper-sim yolkshaper-drive; do
    [ -x "$build/$p" ] && programs+=("$p")
  done
  for p in "${programs[@]}"; do
    [ -x "$root/bin/$p" ] || fail "$prefix/bin/$p is missing"
    local page
    page=$(ls "$root/share/man/man"?/"$p".? 2>/dev/null | head -n 1)
    [ -n "$page" ] || fail "no man page for $p under $prefix/share/man"
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man page $page: $warnings"
  done

  # The data is the build's art and sound, file for file; the pairing file
  # the game writes while it plays stays out.
  [ -e "$root/share/yolkshaper/data/icons.vxp" ] && fail "the game's runtime pairing file data/icons.vxp was installed"
  local f count=0
  for f in "$build"/data/*; do
    [ "$(basename "$f")" = icons.vxp ] && continue
    cmp -s "$f" "$root/share/yolkshaper/data/$(basename "$f")" || fail "$prefix/share/yolkshaper/data/$(basename "$f") differs or is missing"
    count=$((count + 1))
  done
  [ "$count" -gt 0 ] || fail "the build has no data to install"

  local desktop="$root/share/applications/yolkshaper.desktop"
  [ -f "$desktop" ] || fail "no desktop entry"
  for line in "Type=Application" "Name=Yolkshaper" "Exec=$prefix/bin/yolkshaper" "Icon=yolkshaper" "Categories=Game;LogicGame;" "StartupWMClass=Yolkshaper"; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
  done
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate refused the entry"
  fi
  local size
  for size in 16 22 24 32 48 64 128 256 512; do
    local icon="$root/share/icons/hicolor/${size}x${size}/apps/yolkshaper.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    [ "$(identify -format '%wx%h %m' "$icon")" = "${size}x${size} PNG" ] || fail "the ${size}x${size} icon is $(identify "$icon")"
  done

  # Headless through the driver, from PREFIX/bin and from a PREFIX/games copy.
  if [ -x "$build/yolkshaper-drive" ]; then
    mkdir -p "$root/games"
    cp "$root/bin/yolkshaper" "$root/games/yolkshaper"
    for p in "$root/bin/yolkshaper" "$root/games/yolkshaper"; do
      "$build/yolkshaper-drive" --game "$p" --out "$work/drive" "$work/menu.drive" -- --nosound ||
        fail "the installed $p did not reach the main menu through the driver"
    done
    rm "$root/games/yolkshaper"
    rmdir "$root/games"
  fi
  run_real "$root/bin/yolkshaper" "$work/home-$count-${prefix//\//_}"
  continue_as_player "$root/bin/yolkshaper"

  PREFIX="$prefix" DESTDIR="$stage" bash "$source/scripts/uninstall.sh" "$build" >"$work/uninstall.log" 2>&1 ||
    { cat "$work/uninstall.log"; fail "uninstall.sh failed for $prefix"; }
  local left
  left=$(find "$stage" ! -type d | head -n 5)
  [ -z "$left" ] || fail "uninstall left files behind: $left"
  [ -e "$root/share/yolkshaper" ] && fail "uninstall left $prefix/share/yolkshaper behind"
  return 0
}

check_prefix /usr/local
check_prefix /opt/yolkshaper

# Uninstall refuses a relative prefix and a folder that is no build.
PREFIX=relative bash "$source/scripts/uninstall.sh" "$build" >/dev/null 2>&1 && fail "uninstall accepted a relative PREFIX"
bash "$source/scripts/uninstall.sh" "$work/nothing" >/dev/null 2>&1 && fail "uninstall ran without a build"
echo "$name: installed, started and uninstalled for /usr/local and /opt/yolkshaper"
exit 0
