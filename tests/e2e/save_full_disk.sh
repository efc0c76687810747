#!/usr/bin/env bash
# A full disk under the per-user folder, on a real file system: the start
# says that nothing can be saved, "Save" in the game menu says the game was
# not saved and keeps it going, and once there is room again the same game
# is saved and continued in the next run. The per-user folder is a small
# tmpfs mounted in a mount namespace of this test's own; where no such
# namespace can be made (no unprivileged user namespaces), the test is
# skipped. The same paths are covered by the unit tests with a refusing
# file layer, which always run.
set -u
build=$1
drive=$build/yolkshaper-drive
fail() { echo "save_full_disk: $*" >&2; exit 1; }
[ -x "$drive" ] || fail "no driver at $drive"

if [ "${YS_FULL_DISK_NAMESPACE:-}" != 1 ]; then
  if ! unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs /tmp' 2>/dev/null; then
    echo "skip: no mount namespace can be made here"
    exit 0
  fi
  exec unshare -rm env YS_FULL_DISK_NAMESPACE=1 bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'umount "$work/home" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/game"
mount -t tmpfs -o size=512k tmpfs "$work/home" || fail "the tmpfs does not mount"
# A copy of the game with its own data folder: placements rewrite the
# pairing side file data/icons.vxp, which other tests' runs must not see.
cp "$build/yolkshaper" "$work/game/" && cp -r "$build/data" "$work/game/" || fail "the game cannot be copied"
game=$work/game/yolkshaper
user=$work/home/Yolkshaper

run() {  # run NAME: the script on standard input; standard error kept in NAME.err
  cat >"$work/$1.drive"
  "$drive" --game "$game" --out "$work/out-$1" --home "$work/home" "$work/$1.drive" -- --nosound \
    2>"$work/$1.err" || { cat "$work/$1.err" >&2; fail "run $1 failed"; }
}

# 1. With room: the start writes the options and the high scores.
run first <<'SCRIPT'
frames 30
expect file config.xml
expect file scores.vhs
close
SCRIPT

# 2. The disk fills up.
dd if=/dev/zero of="$user/filler" bs=4k 2>/dev/null
[ "$(df --output=avail "$work/home" | tail -1 | tr -d ' ')" = 0 ] || fail "the tmpfs did not fill"

# 3. The start says so; "Save" fails without ending the game; with room
#    again the same "Save" works.
run full <<'SCRIPT'
frames 30
expect screen main-menu
expect widget 11 OK
click 400 366
frames 5
expect widget-flags 11 empty
click 400 175
frames 25
click 220 335
frames 25
expect screen play
click 780 580
play moves 3
frames 100
key Escape
frames 10
expect screen game-menu
click 535 211
frames 5
expect screen game-menu
expect game over 0
expect widget 11 OK
expect no-file fruitback.dat
click 535 366
frames 5
remove file filler
click 535 211
frames 5
expect screen play
expect game-over Exit Game|(Game Saved)
expect game mode 1
board save saved.txt
close
SCRIPT
grep -q "cannot save anything in $user/: No space left on device" "$work/full.err" ||
  fail "the start did not say that nothing can be saved: $(cat "$work/full.err")"
[ "$(grep -c "could not save the game in $user/: No space left on device" "$work/full.err")" = 1 ] ||
  fail "the failed save was not told in one line: $(cat "$work/full.err")"

# 4. The saved game continues, board and all.
run continue <<'SCRIPT'
frames 30
expect widget-flags 11 empty
click 400 175
frames 25
expect screen game-choice
click 400 205
frames 25
expect screen play
expect game over 0
expect board saved.txt
close
SCRIPT
[ ! -s "$work/continue.err" ] || fail "a run with room printed: $(cat "$work/continue.err")"
exit 0
