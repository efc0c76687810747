#!/usr/bin/env bash
# The built packages (scripts/build-deb.sh, BUILD/deb) installed on this
# machine with dpkg: the files land where the packages say, the server's
# system user and state folder exist and the service is installed disabled;
# the installed game reaches its main menu headless through the installed
# driver; the installed server, run as its own user on loopback, takes a
# score into its database and serves the installed browser game at /play/
# (the page, the WebAssembly as application/wasm, the gzip copies with
# Content-Encoding), and without the browser game's package it serves
# everything else as before. Then dpkg --purge removes all the packages and
# nothing of them is left: no file of their lists, no state folder, no
# settings file, no system user.
#
# It changes the machine only by installing and purging these packages, and
# only when none of them, nor the server's user, state folder or settings
# file, is there before: a machine that has them (a real installation) is
# left alone and the test is skipped. A failing run purges what it
# installed. It needs root: run as another user, it goes on through sudo
# when sudo asks no password, and is skipped otherwise.
# Usage: install.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "${1:?build folder}" && pwd)
debs="$build/deb"
name=package_install
packages=(yolkshaper yolkshaper-server yolkshaper-tools yolkshaper-web)
play=/usr/share/yolkshaper-web/play
user=yolkshaper-scored
state=/var/lib/yolkshaper-scored
settings=/etc/default/yolkshaper-scored

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    exec sudo -n SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bash "$0" "$build" "${2:-}"
  fi
  echo "skip: $name: installing packages needs root or sudo without a password"
  exit 0
fi
command -v curl >/dev/null || { echo "skip: $name: curl is missing"; exit 0; }

work=$(mktemp -d)
installed=0 server_pid=""
purge() {
  dpkg --purge "${packages[@]}" >"$work/purge.log" 2>&1
}
cleanup() {
  if [ -n "$server_pid" ]; then kill -KILL "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; fi
  if [ "$installed" = 1 ]; then purge || cat "$work/purge.log"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$name: $*"; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Two test runs on one machine (two clones, two builds) take turns: the
# packages, their user and their folders are the machine's, one set for all.
exec 9>/run/lock/yolkshaper-package-test.lock || fail "cannot open the lock file in /run/lock"
flock -w 600 9 || fail "another run of this test held the machine's packages for 10 minutes"

status_of() { dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | tr -d ' '; }
for p in "${packages[@]}"; do
  case "$(status_of "$p")" in
    "" | un | pn) ;;
    *) echo "skip: $name: $p is installed on this machine; the test would remove it"; exit 0 ;;
  esac
done
if getent passwd "$user" >/dev/null || getent group "$user" >/dev/null || [ -e "$state" ] || [ -e "$settings" ]; then
  echo "skip: $name: the user $user, $state or $settings exists already; the test would remove it"
  exit 0
fi

files=()
for p in "${packages[@]}"; do
  deb=$(ls "$debs/${p}_"*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || fail "no $p package in $debs"
  files+=("$deb")
  # Every file and link the package holds (folders may be shared).
  dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' >>"$work/files"
done

installed=1
dpkg -i "${files[@]}" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg -i failed"; }
for p in "${packages[@]}"; do
  [ "$(status_of "$p")" = ii ] || fail "$p is not installed and configured: $(status_of "$p")"
done
while IFS= read -r f; do
  [ -e "$f" ] || [ -L "$f" ] || fail "$f of the packages is missing after the install"
done <"$work/files"

# --- the game ---------------------------------------------------------------
grep -qxF "Exec=/usr/games/yolkshaper" /usr/share/applications/yolkshaper.desktop ||
  fail "the desktop entry does not start /usr/games/yolkshaper"
metainfo=$(ls /usr/share/metainfo/*Yolkshaper.metainfo.xml 2>/dev/null | head -n 1)
[ -n "$metainfo" ] || fail "no metainfo in /usr/share/metainfo"
grep -q '<launchable type="desktop-id">yolkshaper.desktop</launchable>' "$metainfo" ||
  fail "the metainfo's launchable is not the installed desktop entry"
cat >"$work/menu.drive" <<'SCRIPT'
frames 30
expect screen 4
SCRIPT
mkdir "$work/home"
(cd / && /usr/bin/yolkshaper-drive --game /usr/games/yolkshaper --out "$work/drive" --home "$work/home" \
   "$work/menu.drive" -- --nosound) >"$work/drive.log" 2>&1 ||
  { cat "$work/drive.log"; fail "the installed game did not reach its main menu through the installed driver"; }
# The catalogs and the pictures of every language ship with the game, which
# speaks them: the installed game in German (its first button) and with a
# German system.
for lang in $(grep -v '^#' "${2:?source folder}/po/LINGUAS"); do
  small=$(echo "$lang" | tr 'A-Z' 'a-z')
  for f in "lang-$lang.mo" "art-$small.vxp"; do
    [ -f "/usr/share/games/yolkshaper/data/$f" ] || fail "the package ships no data/$f"
  done
done
printf 'frames 30\nexpect screen 4\nexpect widget 0 Spiel starten\n' >"$work/german.drive"
(cd / && /usr/bin/yolkshaper-drive --game /usr/games/yolkshaper --out "$work/drive-de" --home "$work/home" \
   "$work/german.drive" -- --nosound --lang de) >"$work/drive.log" 2>&1 ||
  { cat "$work/drive.log"; fail "the installed game did not speak German with --lang de"; }
(cd / && env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8 /usr/bin/yolkshaper-drive --game /usr/games/yolkshaper \
   --out "$work/drive-de2" --home "$work/home" "$work/german.drive" -- --nosound) >"$work/drive.log" 2>&1 ||
  { cat "$work/drive.log"; fail "the installed game did not follow a German system"; }
grep -q '^Comment\[de\]=' /usr/share/applications/yolkshaper.desktop || fail "the installed desktop entry has no German comment"
/usr/games/yolkshaper-sim --games 1 --seed 1 >/dev/null 2>&1 || fail "the installed yolkshaper-sim did not play a game"
/usr/bin/vantor-data sounds-list /usr/share/games/yolkshaper/data/sounds.var >/dev/null 2>&1 ||
  fail "the installed vantor-data cannot read the installed sound archive"

# --- the server -------------------------------------------------------------
getent passwd "$user" >/dev/null || fail "no system user $user"
[ "$(getent passwd "$user" | cut -d: -f6)" = "$state" ] || fail "the home of $user is not $state"
[ "$(stat -c '%U %a' "$state" 2>/dev/null)" = "$user 750" ] || fail "$state is not $user's with mode 750: $(stat -c '%U %a' "$state" 2>&1)"
dpkg-query -W -f='${Conffiles}\n' yolkshaper-server | grep -q " $settings " || fail "$settings is no conffile"
[ -e /etc/systemd/system/multi-user.target.wants/yolkshaper-scored.service ] && fail "the service was enabled on install"
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify /lib/systemd/system/yolkshaper-scored.service >"$work/verify.log" 2>&1 ||
    { cat "$work/verify.log"; fail "systemd-analyze verify refused the unit"; }
fi

# Run as the service runs it: its user, its database, options from its settings.
# shellcheck disable=SC1090
. "$settings"
[ "$YOLKSHAPER_SCORED_DB" = "$state/scores.db" ] || fail "the settings name $YOLKSHAPER_SCORED_DB as the database"
as_user=()
command -v setpriv >/dev/null && as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
# start_server: the installed server as the service runs it, on a free
# loopback port ($port), with the options of its settings file.
start_server() {
  # shellcheck disable=SC2086
  (cd "$state" && exec "${as_user[@]}" /usr/games/yolkshaper-scored --db "$YOLKSHAPER_SCORED_DB" \
     $YOLKSHAPER_SCORED_OPTIONS --port 0 --run-for 120) >"$work/server.out" 2>"$work/server.err" &
  server_pid=$!
  port=""
  for _ in $(seq 50); do
    port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || fail "the installed server gave no notice line: $(cat "$work/server.out" "$work/server.err")"
}
stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid" || fail "the installed server did not stop cleanly: $(cat "$work/server.err")"
  server_pid=""
}
# head_of PATH [CURL OPTIONS...]: the status line and headers of a GET.
head_of() {
  local path=$1; shift
  curl -s --max-time 5 -o /dev/null -D - "$@" "http://127.0.0.1:$port$path" | tr -d '\r'
}
start_server
# An honest entry: id 2718, level 9, score 4730, its check value in the
# game's unsigned 32-bit arithmetic.
x=$(( (((2718 / 7) * 131 + 9 * 1031 + 4730 * 17) & 0xFFFFFFFF) % 65521 ))
query="g=Yolkshaper&s=4730&n=Packaged%20Hen&l=9&t=2147483647&p=Linux&x=$x&i=2718&x2=0&x3=7&d=Hard&d2=&v=111"
reply=$(curl -s --max-time 5 "http://127.0.0.1:$port/sendscores.php?$query")
[ "${reply:0:4}" = "[OK]" ] || fail "the installed server answered '$reply' to an honest score"
curl -s --max-time 5 "http://127.0.0.1:$port/scores.json" | grep -q "Packaged Hen" || fail "the score is not in /scores.json"

# The browser game of yolkshaper-web, served at /play/ with nothing set.
for f in index.html yolkshaper.js yolkshaper.wasm yolkshaper.data; do
  [ -f "$play/$f" ] && [ -f "$play/$f.gz" ] || fail "yolkshaper-web ships no $play/$f with its gzip copy"
done
curl -s --max-time 5 "http://127.0.0.1:$port/play/" | cmp -s - "$play/index.html" ||
  fail "/play/ is not the installed page: $(head_of /play/ | head -n 1)"
wasm=$(head_of /play/yolkshaper.wasm)
echo "$wasm" | grep -qi '^content-type: application/wasm$' || fail "the wasm is not sent as application/wasm: $wasm"
echo "$wasm" | grep -qi '^content-encoding:' && fail "the wasm went gzip to a client that asked for none: $wasm"
curl -s --max-time 5 "http://127.0.0.1:$port/play/yolkshaper.wasm" | cmp -s - "$play/yolkshaper.wasm" ||
  fail "/play/yolkshaper.wasm is not the installed file"
for f in yolkshaper.wasm yolkshaper.js; do
  zipped=$(head_of "/play/$f" -H 'Accept-Encoding: gzip')
  echo "$zipped" | grep -qi '^content-encoding: gzip$' || fail "/play/$f to a gzip client has no Content-Encoding: gzip: $zipped"
  curl -s --max-time 5 -H 'Accept-Encoding: gzip' "http://127.0.0.1:$port/play/$f" | cmp -s - "$play/$f.gz" ||
    fail "/play/$f to a gzip client is not the installed $f.gz"
done
curl -s --max-time 5 "http://127.0.0.1:$port/" | grep -q 'href="/play/"' || fail "the scores page does not link the browser game"
stop_server
[ "$(stat -c %U "$state/scores.db" 2>/dev/null)" = "$user" ] || fail "no database of $user in $state"

# With --no-play, and without the browser game's package, the server runs
# as before: the scores, no /play/ and no link to it.
serves_no_game() {
  local status
  status=$(head_of /play/ | head -n 1)
  case "$status" in *" 404"*) ;; *) fail "/play/ $1 answered '$status', not 404" ;; esac
  curl -s --max-time 5 "http://127.0.0.1:$port/scores.json" | grep -q "Packaged Hen" || fail "$1 the score is not in /scores.json"
  curl -s --max-time 5 "http://127.0.0.1:$port/" | grep -q 'href="/play/"' && fail "$1 the scores page links /play/"
  stop_server
}
YOLKSHAPER_SCORED_OPTIONS="$YOLKSHAPER_SCORED_OPTIONS --no-play" start_server
serves_no_game "with --no-play"
dpkg -r yolkshaper-web >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg -r yolkshaper-web failed"; }
[ -e "$play" ] && fail "$play is left after yolkshaper-web's removal"
start_server
serves_no_game "without yolkshaper-web"

# --- purge ------------------------------------------------------------------
installed=0
purge || { cat "$work/purge.log"; fail "dpkg --purge failed"; }
for p in "${packages[@]}"; do
  case "$(status_of "$p")" in "" | un | pn) ;; *) fail "$p is still known to dpkg: $(status_of "$p")" ;; esac
done
while IFS= read -r f; do
  [ -e "$f" ] || [ -L "$f" ] && fail "$f is left after the purge"
done <"$work/files"
for left in "$state" "$settings" /usr/share/games/yolkshaper /usr/share/doc/yolkshaper-server /usr/share/yolkshaper-web; do
  [ -e "$left" ] && fail "$left is left after the purge"
done
getent passwd "$user" >/dev/null && fail "the user $user is left after the purge"
getent group "$user" >/dev/null && fail "the group $user is left after the purge"
echo "$name: installed, played, served (the browser game too), purged"
exit 0
