#!/bin/bash
# The driver's per-frame digests: a script run twice gives the same file,
# one line per frame, and a different script (another move) parts from it at
# the frame where the picture first differs. A bad digest path is refused.
set -u
build=$1
source_dir=$2
drive=$build/yolkshaper-drive
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "drive_digests: $*" >&2; exit 1; }

cat > "$work/a.drive" <<'DRIVE'
frames 30
click 400 175
frames 25
click 220 255
frames 30
click 400 300
frames 60
drag 275 495 480 250
frames 20
DRIVE
sed 's/drag 275 495 480 250/drag 275 495 420 310/' "$work/a.drive" > "$work/b.drive"

run() { bash "$source_dir/tests/support/drive_private.sh" "$drive" "$build/yolkshaper" "$work/$1" "$work/$2.drive" \
          --digests "$work/$1.txt" || fail "the script $2 failed"; }
run one a
run two a
run three b
[ "$(wc -l < "$work/one.txt")" -eq 181 ] || fail "expected 181 frame lines, got $(wc -l < "$work/one.txt")"
grep -qvE '^[0-9]+ -?[0-9]+ [0-9a-f]{8} [0-9a-f]{8}$' "$work/one.txt" && fail "a line is not FRAME SCREEN PICTURE SOUNDS"
cmp -s "$work/one.txt" "$work/two.txt" || fail "the same script gave different digests"
first=$(diff "$work/one.txt" "$work/three.txt" | sed -nE '1s/^([0-9]+).*/\1/p')
[ -n "$first" ] && [ "$first" -gt 151 ] || fail "another drag should part after the first frames (at $first)"
"$drive" --game "$build/yolkshaper" --out "$work/bad" --digests /nonexistent/x.txt "$work/a.drive" 2>/dev/null
[ $? -eq 2 ] || fail "an unwritable digest file should give status 2"
echo "drive_digests: ok"
