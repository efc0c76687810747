#!/usr/bin/env bash
# Runs every test of both builds and ends with one summary line:
#   "tests: N passed, N failed"
# Usage: run-tests.sh BUILD FUZZ_BUILD JOBS
set -u
build=$1 fuzz=$2 jobs=${3:-2}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0

run_ctest() {
  ctest --test-dir "$1" -j "$jobs" --output-on-failure --no-tests=ignore "${@:2}" 2>&1 | tee -a "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
}

# The tests never touch the player's own files: every test gets a fresh home.
export XDG_DATA_HOME
XDG_DATA_HOME=$(mktemp -d)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

run_ctest "$build"
run_ctest "$fuzz" -L fuzz

passed=0 failed=0
while read -r ok total; do
  passed=$((passed + ok)); failed=$((failed + total - ok))
done < <(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\2 \1/p' "$log" |
         awk '{ print $1 - $2, $1 }')
rm -rf "$XDG_DATA_HOME"
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$status" -eq 0 ]
