#!/bin/bash
# The simulator with several jobs prints exactly what one job prints, game
# for game and line for line (only the games-per-second figure may differ),
# for both bots and every kind; bad job counts are refused with status 2.
set -u
build=$1
sim=$build/yolkshaper-sim
fail() { echo "sim_jobs: $*" >&2; exit 1; }
[ -x "$sim" ] || fail "no simulator at $sim"
timing() { sed -E 's/, [0-9.]+ games per second$//'; }

for args in "--games 9 --seed 5" "--games 13 --seed -77 --bot random" "--games 6 --seed 3 --kind relaxed"; do
  # shellcheck disable=SC2086
  one=$("$sim" $args --jobs 1 | timing) || fail "$args: one job failed"
  for jobs in 2 4 7 ""; do
    # shellcheck disable=SC2086
    many=$("$sim" $args ${jobs:+--jobs $jobs} | timing) || fail "$args --jobs $jobs failed"
    [ "$one" = "$many" ] || fail "$args: --jobs ${jobs:-default} printed other games than one job"
  done
done

for bad in "--jobs 0" "--jobs 257" "--jobs -3" "--jobs many" "--jobs"; do
  # shellcheck disable=SC2086
  err=$("$sim" --games 1 $bad 2>&1 >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "\"$bad\" gave status $status"
  [ -n "$err" ] || fail "\"$bad\" printed no error line"
done
echo "sim_jobs: ok"
