#!/usr/bin/env bash
# Writes the README's pictures into docs/screenshots/ by running the game
# through the test driver; a picture a script names "LL--NAME.png" (one per
# language, docs/languages.drive) goes to docs/screenshots/LL/NAME.png.
# Usage: screenshots.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/docs/screenshots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
for script in "$root"/docs/*.drive; do
  "$build/yolkshaper-drive" --game "$build/yolkshaper" --out "$work" "$script" -- --nosound
done
for shot in "$work"/*.png; do
  base=$(basename "$shot")
  case "$base" in
    *--*) mkdir -p "$out/${base%%--*}" && cp "$shot" "$out/${base%%--*}/${base#*--}" ;;
    *) cp "$shot" "$out/" ;;
  esac
done
ls -R "$out"
