#!/usr/bin/env bash
# A player's session on a real X server, with real pointer movements:
# the main menu's "Play Game", an Easy game, formations dragged from the
# nests onto the board, the window closed during play; then a second start
# continues the saved game from the game choice screen.
# Checks: config.xml, scores.vhs and fruitback.dat in the per-user folder,
# the saved game offered and used up, and screenshots of the window (taken
# with ImageMagick's import) showing the menu, the eggs on the board, and
# the same board after continuing.
# Every wait is bounded; everything started here is ended on exit.
# Usage: xvfb_playthrough.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
name=xvfb_playthrough
for tool in Xvfb xdotool import convert compare timeout; do
  command -v "$tool" >/dev/null || { echo "$name: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid="" game_pid=""
# The game goes before its X server, given 5 s for a clean end.
stop() {
  local pid=$1
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
cleanup() {
  [ -n "$game_pid" ] && stop "$game_pid"
  [ -n "$xvfb_pid" ] && stop "$xvfb_pid"
  if [ "${keep:-0}" = 1 ]; then echo "$name: pictures and files kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
# A private copy of the program and its art: the game writes its saved
# game's pairing value into data/, where tests running at the same time
# must not overwrite it.
mkdir -p "$work/game/data" || exit 1
cp "$build/yolkshaper" "$work/game/" || exit 1
for f in "$build"/data/*; do
  [ "$(basename "$f")" = icons.vxp ] || cp "$f" "$work/game/data/" || exit 1
done
fail() {
  echo "$name: $*"
  [ -s "$work/err" ] && { echo "--- the game's standard error:"; cat "$work/err"; }
  keep=1
  exit 1
}

# Xvfb picks a free display number of its own and writes it once it accepts
# clients, so parallel tests never share a display.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display"
export DISPLAY=":$(tr -d '\n' <"$work/display")"
# The number is out before the server always takes clients: wait until it does.
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
export XDG_DATA_HOME="$work/home"
user="$XDG_DATA_HOME/Yolkshaper"
window=""

start_game() {
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$work/game/yolkshaper" --nosound 2>>"$work/err" >/dev/null &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --class '^Yolkshaper$' 2>/dev/null | head -n 1)
  [ -n "$window" ] || fail "no visible window of class Yolkshaper within 20 seconds"
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended right after opening its window"
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null
  local geometry
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = 800x600 ] || fail "the window is $geometry, not 800x600"
}

# Waits up to 10 s for the game to end by itself; its status must be 0.
wait_for_end() {
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game still runs 10 seconds after its window was closed"
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status"
}

# Window pixels are the game's logical pixels (the window is 800 x 600).
pointer() { xdotool mousemove --window "$window" "$1" "$2"; }
click() {
  pointer "$1" "$2"
  sleep 0.15
  xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
}
# Presses at the first point and glides to the second in small steps, as a
# hand does, then releases.
drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 i
  pointer "$x1" "$y1"
  sleep 0.1
  xdotool mousedown 1
  sleep 0.1
  for i in $(seq 1 12); do
    pointer $((x1 + (x2 - x1) * i / 12)) $((y1 + (y2 - y1) * i / 12))
    sleep 0.04
  done
  sleep 0.15
  xdotool mouseup 1
  sleep 0.5
}
shot() { timeout 10 import -window "$window" "$work/$1.png" 2>/dev/null || fail "import could not take $1.png"; }

# The colour of one pixel of a picture as "R,G,B" (0 to 255).
pixel() {
  convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
# How many pixels of the rectangle W x H + X + Y differ between two pictures
# by more than a fifth of the colour range.
differing() {
  local crop="$3x$4+$5+$6"
  convert "$work/$1.png" -crop "$crop" +repage "$work/crop-a.png" &&
    convert "$work/$2.png" -crop "$crop" +repage "$work/crop-b.png" || fail "cannot crop $1.png and $2.png"
  compare -metric AE -fuzz 20% "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 | cut -d' ' -f1
}

# Board cell (u, v): the egg image's top left corner is at
# (477 + 59(u - v), 28(u + v)); drops aim at its centre.
cell_x() { echo $((477 + 59 * ($1 - $2) + 39)); }
cell_y() { echo $((28 * ($1 + $2) + 46)); }
NEST_X=(125 145 275) NEST_Y=(310 410 495)

# --- first session: a new Easy game -------------------------------------------
start_game
sleep 2
shot menu
[ "$(convert "$work/menu.png" -format '%wx%h' info:)" = 800x600 ] || fail "the screenshot is not 800x600"
colours=$(convert "$work/menu.png" -format '%k' info:)
[ "$colours" -gt 1000 ] || fail "the main menu shows only $colours colours: nothing was drawn"
click 400 177   # "Play Game"
sleep 1.5
shot choice
click 220 266   # "Easy Game" (no saved game yet)
sleep 1.5
shot how-to
click 400 300   # the first click only dismisses the how-to-play panel
sleep 1.5
shot empty-board

# Formations arrive in the nests with the refill timer; drag from every nest
# over a spread of cells, so each formation that waits gets placed.
targets=("4 0" "0 4" "8 4" "4 8" "2 2" "6 6" "4 4" "6 2" "2 6")
round=0
for t in "${targets[@]}"; do
  read -r u v <<<"$t"
  nest=$((round % 3))
  drag "${NEST_X[$nest]}" "${NEST_Y[$nest]}" "$(cell_x "$u" "$v")" "$(cell_y "$u" "$v")"
  round=$((round + 1))
done
for nest in 0 1 2; do
  drag "${NEST_X[$nest]}" "${NEST_Y[$nest]}" "$(cell_x 4 2)" "$(cell_y 4 2)"
done
pointer 790 590   # out of the board, so the picture shows no formation in hand
sleep 1
shot played
# The board region (right of the score panel) changed: eggs stand on it.
changed=$(differing empty-board played 560 560 240 20)
[ "${changed:-0}" -gt 5000 ] || fail "the board looks as empty as before the drags ($changed pixels changed)"

xdotool windowclose "$window"
wait_for_end

for f in config.xml scores.vhs fruitback.dat; do
  [ -s "$user/$f" ] || fail "$f was not written in the per-user folder"
done
grep -q "<VantorXML>" "$user/config.xml" || fail "config.xml is not the settings file: $(head -c 200 "$user/config.xml")"
grep -q "<SoundVolume>" "$user/config.xml" || fail "config.xml lacks the options"
saved_size=$(stat -c %s "$user/fruitback.dat")
[ "$saved_size" -gt 4096 ] || fail "fruitback.dat holds $saved_size bytes, less than a saved game"
if [ -x "$build/vantor-data" ]; then
  "$build/vantor-data" scores "$user/scores.vhs" >"$work/scores.txt" 2>&1 ||
    fail "scores.vhs is no intact high-score table: $(cat "$work/scores.txt")"
fi

# --- second session: continue the saved game ------------------------------------
start_game
sleep 2
click 400 177   # "Play Game"
sleep 1.5
shot choice-saved
# "Continue Saved Game" moves "Easy Game" down: the rows differ from the
# first session's choice screen.
moved=$(differing choice choice-saved 800 200 0 160)
[ "${moved:-0}" -gt 2000 ] || fail "the game choice screen offers no saved game"
click 400 206   # "Continue Saved Game"
sleep 1.5
click 400 300   # the how-to-play panel again
sleep 1.5
pointer 790 590
sleep 1
shot continued
# The continued board is the saved one: little differs from the picture
# taken before the close (hint arrows and the ageing of eggs aside).
after=$(differing played continued 560 560 240 20)
[ "${after:-999999}" -lt 5000 ] || fail "the continued board differs from the saved one in $after pixels"
before=$(differing empty-board continued 560 560 240 20)
[ "${before:-0}" -gt 5000 ] || fail "the continued board is empty"

xdotool windowclose "$window"
wait_for_end
[ -s "$user/fruitback.dat" ] || fail "closing during the continued game saved nothing"
echo "$name: menu, Easy game, ${#targets[@]}+3 drags, close, continue (saved game $saved_size bytes): all checks passed"
exit 0
