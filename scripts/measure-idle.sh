#!/usr/bin/env bash
# Measures what the game costs while nobody plays, on an X server of its own
# (Xvfb): the share of one core the game's process takes, the X server's
# share, and the game's wakeups (voluntary context switches of all its
# threads) per second, each over SECONDS of wall time.
#
#   menu      the main menu, shown and focused, after SETTLE seconds
#   hidden    the same window unmapped (as a minimised window is), after SETTLE seconds
#   rest      the main menu shown again and left alone for REST seconds more
#   resumed   the same once the pointer moved over the window (the menu runs again)
#
# Usage: measure-idle.sh BUILD_DIR [SECONDS [SETTLE [REST]]]  (20, 5 and 32
# unless given). The game runs with --nosound, so the figures are the game's
# own and not those of a sound server's thread.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
settle=${3:-5}
rest=${4:-32}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "measure-idle: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "measure-idle: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

XDG_DATA_HOME="$work/home" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$build/yolkshaper" --nosound \
  2>"$work/err" >/dev/null &
game_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --class '^Yolkshaper$' 2>/dev/null | tail -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "measure-idle: the game opened no window" >&2; cat "$work/err" >&2; exit 1; }

hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { cat /proc/"$game_pid"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }

# One line: the figures over SECONDS from now.
measure() {
  local name=$1 g0 x0 s0 t0 g1 x1 s1 t1
  g0=$(ticks "$game_pid"); x0=$(ticks "$xvfb_pid"); s0=$(switches); t0=$(date +%s.%N)
  sleep "$seconds"
  g1=$(ticks "$game_pid"); x1=$(ticks "$xvfb_pid"); s1=$(switches); t1=$(date +%s.%N)
  awk -v n="$name" -v g0="$g0" -v g1="$g1" -v x0="$x0" -v x1="$x1" -v s0="$s0" -v s1="$s1" \
      -v t0="$t0" -v t1="$t1" -v hz="$hz" 'BEGIN {
    d = t1 - t0
    printf "%-7s game %5.2f%% of a core, X server %5.2f%%, %6.1f wakeups a second (%.1f s)\n",
           n, 100 * (g1 - g0) / hz / d, 100 * (x1 - x0) / hz / d, (s1 - s0) / d, d }'
}

sleep "$settle"
measure menu
xdotool windowunmap --sync "$window"
sleep "$settle"
measure hidden
xdotool windowmap --sync "$window"
sleep "$rest"
measure rest
xdotool mousemove --window "$window" 300 300
sleep 1
measure resumed
kill -TERM "$game_pid"
wait "$game_pid" || true
game_pid=""
