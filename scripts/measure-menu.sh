#!/usr/bin/env bash
# Measures the running game on its main menu: CPU time per second of wall
# time (after the start-up settles) and peak resident memory.
# Usage: measure-menu.sh BUILD_DIR [SECONDS]   (SDL's dummy video driver
# unless DISPLAY is set and SDL_VIDEODRIVER is not)
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home" SDL_AUDIODRIVER=dummy
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
"$build/yolkshaper" --nosound &
pid=$!
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
sleep 3
a=$(ticks); t0=$(date +%s.%N)
sleep "$seconds"
b=$(ticks); t1=$(date +%s.%N)
peak=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
kill -TERM "$pid"
wait "$pid"
awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" -v hz="$hz" -v peak="$peak" \
  'BEGIN { printf "main menu: %.1f%% of one core, peak resident memory %.1f MB\n", 100 * (b - a) / hz / (t1 - t0), peak / 1024 }'
