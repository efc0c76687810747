#!/usr/bin/env bash
# Writes the README's pictures into docs/screenshots/ by running the game
# through the test driver. Usage: screenshots.sh BUILD_DIR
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
cp "$work"/*.png "$out"/
ls "$out"
