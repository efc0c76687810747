#!/bin/bash
# The game simulator plays short runs of every kind with both bots without a
# failed check, is deterministic for a seed, prints the RANMAR sequence, and
# refuses bad arguments with an error line and status 2.
set -u
build=$1
sim=$build/yolkshaper-sim
fail() { echo "sim_smoke: $*" >&2; exit 1; }
[ -x "$sim" ] || fail "no simulator at $sim"

for bot in random greedy; do
  out=$("$sim" --games 3 --seed 7 --bot "$bot") || fail "$bot bot: a check failed or the run broke"
  for kind in easy medium hard relaxed; do
    echo "$out" | grep -q "^summary $kind $bot: 3 games" || fail "$bot bot: no summary for $kind"
  done
  [ "$(echo "$out" | grep -c '^game ')" -eq 12 ] || fail "$bot bot: expected 12 game lines"
done

a=$("$sim" --games 4 --seed 11 --kind hard --bot random | grep '^game ')
b=$("$sim" --games 4 --seed 11 --kind hard --bot random | grep '^game ')
[ "$a" = "$b" ] || fail "the same seed played different games"

# RANMAR seeded with ij = 1, kl = 31999: the first values agree with seed 32001.
r1=$("$sim" --random 1 5) || fail "--random failed"
r2=$("$sim" --random 32001 5)
[ "$r1" = "$r2" ] || fail "seeds 1 and 32001 differ"
[ "$(echo "$r1" | wc -l)" -eq 5 ] || fail "--random printed the wrong count"
echo "$r1" | grep -qvE '^[0-9]+$' && fail "--random printed a non-number"

for bad in "--games 0" "--games x" "--kind easyish" "--bot clever" "--seed" "--random 1" "--frobnicate"; do
  # shellcheck disable=SC2086
  "$sim" $bad >/dev/null 2>/tmp/sim_smoke_err.$$
  status=$?
  [ "$status" -eq 2 ] || fail "\"$bad\" gave status $status"
  [ -s /tmp/sim_smoke_err.$$ ] || fail "\"$bad\" printed no error line"
done
rm -f /tmp/sim_smoke_err.$$
echo "sim_smoke: ok"
