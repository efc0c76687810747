#!/usr/bin/env bash
# The committed replays (tests/fixtures/replays, and the first version's in
# its v1 folder) played again by the build's yolkshaper-sim give the results
# written beside them. Run by both builds: the GCC one and the clang fuzz
# build must play every replay alike.
# Usage: replay_fixtures.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2
sim=$build/yolkshaper-sim
fixtures=$source/tests/fixtures/replays
[ -x "$sim" ] || { echo "replay_fixtures: no $sim"; exit 1; }
failed=0 count=0
for folder in "$fixtures" "$fixtures/v1"; do
  while read -r file expected; do
    [ -n "$file" ] || continue
    count=$((count + 1))
    have=$("$sim" --replay "$folder/$file" 2>&1)
    if [ "$have" != "$expected" ]; then
      echo "replay_fixtures: $folder/$file: expected \"$expected\", $sim gives \"$have\""
      failed=1
    fi
  done <"$folder/results.txt"
done
[ "$count" -gt 0 ] || { echo "replay_fixtures: no replay listed in results.txt"; exit 1; }
[ "$failed" -eq 0 ] && echo "replay_fixtures: $count replays play as recorded"
exit "$failed"
