#!/usr/bin/env bash
# Runs one driver script on a private copy of the game's folder. The game
# keeps the saved game's pairing value in its data folder (data/icons.vxp)
# and checks it at every undo and continue, so scripts run side by side on
# the build's own folder would see each other's values.
# Usage: drive_private.sh DRIVER GAME OUT_FOLDER SCRIPT.drive [DRIVER OPTIONS...]
set -u
drive=$1 game=$2 out=$3 script=$4
folder="$out/game"
rm -rf "$folder" && mkdir -p "$folder/data" || { echo "drive_private: $folder cannot be made"; exit 2; }
# A hard link where the file system allows one: the driver resolves the
# program's path, and a symbolic link would lead it back to the build's folder.
ln -f "$game" "$folder/" 2>/dev/null || cp "$game" "$folder/" || { echo "drive_private: the game cannot be copied"; exit 2; }
for f in "$(dirname "$game")"/data/*; do
  [ "$(basename "$f")" = icons.vxp ] && continue
  cp "$f" "$folder/data/" || { echo "drive_private: $f cannot be copied"; exit 2; }
done
exec "$drive" --game "$folder/$(basename "$game")" --out "$out" "$script" "${@:5}"
