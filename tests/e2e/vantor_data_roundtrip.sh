#!/bin/bash
# vantor-data end to end: PNG -> VXP1 -> PNG keeps every pixel, the engine's
# loader reads the generated sheets, the sprite sheet draws, and bad input
# gives one error line and a non-zero status.
#   bash vantor_data_roundtrip.sh BUILD_DIR SOURCE_DIR
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
TOOL="$BUILD/vantor-data"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
check() {  # check NAME COMMAND...
  local name=$1; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}
# Exactly one line on standard error and a non-zero status.
refuses() {
  "$@" >/dev/null 2>"$WORK/err" && return 1
  [ "$(wc -l <"$WORK/err")" -eq 1 ]
}
png_size() { python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print(*struct.unpack('>II', d[16:24]))" "$1"; }

# A picture with colours of every kind, and a transparent corner.
convert -size 64x40 gradient:red-blue \( -size 64x40 gradient:green-yellow -rotate 90 -resize 64x40! \) \
  -compose multiply -composite -fill white -draw "circle 20,20 28,20" -depth 8 "PNG24:$WORK/source.png"
convert "$WORK/source.png" -alpha set -region 8x8+0+0 -alpha transparent +region "$WORK/holed.png"

check "to-vxp writes a VXP1" "$TOOL" to-vxp "$WORK/source.png" "$WORK/a.vxp"
check "the file starts with VXP1" test "$(head -c 4 "$WORK/a.vxp")" = VXP1
check "to-png reads it back" "$TOOL" to-png "$WORK/a.vxp" "$WORK/a.png"
check "every pixel survives the round trip" \
  test "$(compare -metric AE "$WORK/source.png" "$WORK/a.png" null: 2>&1)" = 0
check "a second round trip gives the same bytes" bash -c \
  "'$TOOL' to-vxp '$WORK/a.png' '$WORK/b.vxp' && cmp -s '$WORK/a.vxp' '$WORK/b.vxp'"
check "transparent pixels become the colour key" bash -c \
  "'$TOOL' to-vxp '$WORK/holed.png' '$WORK/h.vxp' && '$TOOL' to-png '$WORK/h.vxp' '$WORK/h.png' &&
   test \"\$(convert '$WORK/h.png' -format '%[pixel:p{3,3}]' info:)\" = 'srgb(128,0,168)'"

for sheet in graphics desktop font textures logo; do
  check "the engine reads data/$sheet.vxp" "$TOOL" to-png "$BUILD/data/$sheet.vxp" "$WORK/$sheet.png"
done
check "the background is 800 x 600" test "$(png_size "$WORK/desktop.png")" = "800 600"

check "sprites draws every sprite" "$TOOL" sprites "$WORK/sprites.png" "$BUILD"
check "the sprite sheet is a picture" test -s "$WORK/sprites.png"

echo garbage >"$WORK/bad.vxp"
check "a damaged VXP1 is refused" refuses "$TOOL" to-png "$WORK/bad.vxp" "$WORK/x.png"
check "a missing file is refused" refuses "$TOOL" to-png "$WORK/none.vxp" "$WORK/x.png"
check "a PNG that is not one is refused" refuses "$TOOL" to-vxp "$WORK/bad.vxp" "$WORK/x.vxp"
check "sprites without data is refused" refuses "$TOOL" sprites "$WORK/x.png" "$WORK"
check "an unknown command is refused" refuses "$TOOL" frobnicate
check "scores on a missing file is refused" refuses "$TOOL" scores "$WORK/none.vhs"
check "scores on an unsealed file is refused" bash -c "! '$TOOL' scores '$WORK/bad.vxp' >/dev/null 2>&1"
mkfifo "$WORK/fifo.vhs"
check "scores on a FIFO is refused at once" refuses timeout 10 "$TOOL" scores "$WORK/fifo.vhs"
check "scores on a folder is refused" refuses "$TOOL" scores "$WORK"

# A table written by the game's score code: 19 default names and one player.
FIXTURE="$SOURCE/tests/fixtures/vantor_data/scores.vhs"
check "scores reads a sealed table" bash -c "'$TOOL' scores '$FIXTURE' >'$WORK/table.txt'"
check "scores says the seal holds" grep -q "seal intact" "$WORK/table.txt"
check "scores prints the player's row" grep -qE "^ +1  Tester +Medium +7 +9999 +12 " "$WORK/table.txt"
check "scores prints all 30 rows" test "$(grep -cE '^ +[0-9]+  ' "$WORK/table.txt")" -eq 30
cp "$FIXTURE" "$WORK/broken.vhs"
printf 'X' | dd of="$WORK/broken.vhs" bs=1 seek=40 conv=notrunc 2>/dev/null
check "a changed byte breaks the seal" refuses "$TOOL" scores "$WORK/broken.vhs"

# A real high-score file, written by the game's own start-up.
if [ -x "$BUILD/yolkshaper" ]; then
  mkdir -p "$WORK/home"
  (cd "$BUILD" && XDG_DATA_HOME="$WORK/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
     timeout -s TERM 4 ./yolkshaper >/dev/null 2>&1)
  scores="$WORK/home/Yolkshaper/scores.vhs"
  if [ -s "$scores" ]; then
    check "scores prints the game's table" bash -c "'$TOOL' scores '$scores' | grep -q 'seal intact'"
    check "scores lists 30 entries" test "$("$TOOL" scores "$scores" | grep -cE '^ +[0-9]+  ')" -eq 30
  else
    echo "skip scores on a real file (the game wrote none)"
  fi
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
