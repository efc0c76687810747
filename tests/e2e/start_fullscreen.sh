#!/usr/bin/env bash
# A settings file asking for "Fullscreen" (in any letter case) brings the
# game up in full screen before the main menu shows; the options screen's
# display value then takes it back to a window, and the file says so.
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Yolkshaper"
printf '<?xml version="1.0" encoding="UTF-8" ?>\n<VantorXML>\n\t<ScreenMode>FULLSCREEN</ScreenMode>\n</VantorXML>\n' \
  > "$work/home/Yolkshaper/config.xml"
cat > "$work/full.drive" <<'SCRIPT'
frames 30
expect screen main-menu
expect display fullscreen
click 400 415
frames 25
expect screen options
click 400 200
frames 10
expect display windowed
click 400 490
frames 25
expect screen main-menu
SCRIPT
"$build/yolkshaper-drive" --game "$build/yolkshaper" --out "$work/out" --home "$work/home" "$work/full.drive" -- --nosound ||
  { echo "start_fullscreen: the script failed"; exit 1; }
grep -q "<ScreenMode>Window Mode</ScreenMode>" "$work/home/Yolkshaper/config.xml" ||
  { echo "start_fullscreen: config.xml does not hold the window mode:"; cat "$work/home/Yolkshaper/config.xml"; exit 1; }
exit 0
