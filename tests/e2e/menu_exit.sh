#!/usr/bin/env bash
# Options change a value, "Back" saves config.xml, and "Exit" on the main
# menu ends the program normally with the settings written.
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/exit.drive" <<'SCRIPT'
frames 30
click 400 415
frames 25
expect screen options
click 400 350
frames 5
click 400 490
frames 25
expect screen main-menu
click 400 495
SCRIPT
"$build/yolkshaper-drive" --game "$build/yolkshaper" --out "$work/out" --home "$work/home" "$work/exit.drive" -- --nosound
status=$?
[ "$status" -eq 0 ] || { echo "driver or game failed with status $status"; exit 1; }
config="$work/home/Yolkshaper/config.xml"
grep -q "<EffectsLevel>Reduced</EffectsLevel>" "$config" || { echo "config.xml lacks the changed option:"; cat "$config"; exit 1; }
exit 0
