#!/usr/bin/env bash
# Removes what `make install` put under PREFIX (default /usr/local), inside
# DESTDIR when that is set, exactly as the install rules of BUILD would put
# it now: the rules are run into a scratch folder to learn the file list, so
# the list always matches them and no earlier record can point elsewhere.
# Only files are removed, and then the game's own folders when empty.
# Usage: [PREFIX=/usr/local] [DESTDIR=/stage] uninstall.sh BUILD
set -euo pipefail

build=${1:-build}
prefix=${PREFIX:-/usr/local}
destdir=${DESTDIR:-}

fail() { echo "uninstall: $*" >&2; exit 1; }

case "$prefix" in
  /*) ;;
  *) fail "PREFIX must be an absolute path, not \"$prefix\"" ;;
esac
prefix=${prefix%/}
[ -n "$prefix" ] || prefix=/
[ -f "$build/cmake_install.cmake" ] || fail "no configured build in $build (run make first)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! DESTDIR="$scratch/root" cmake --install "$build" --prefix "$prefix" >"$scratch/log" 2>&1; then
  cat "$scratch/log" >&2
  fail "the install rules of $build did not run (run make first)"
fi

removed=0
while IFS= read -r -d '' staged; do
  target="$destdir${staged#"$scratch/root"}"
  if [ -f "$target" ] || [ -L "$target" ]; then
    rm -f -- "$target"
    removed=$((removed + 1))
  fi
done < <(find "$scratch/root" \( -type f -o -type l \) -print0)

# The pairing file the game writes into its data folder when the folder is
# writable for the player (a root-run game, a private prefix).
rm -f -- "$destdir${prefix%/}/share/yolkshaper/data/icons.vxp"

# The game's own folders; shared ones (bin, share/man/man6, the icon theme)
# stay even when empty.
root="$destdir${prefix%/}"
for folder in share/yolkshaper/data share/yolkshaper share/doc/yolkshaper; do
  [ -d "$root/$folder" ] && rmdir --ignore-fail-on-non-empty -- "$root/$folder"
done

if [ -z "$destdir" ]; then
  share="${prefix%/}/share"
  if command -v gtk-update-icon-cache >/dev/null && [ -f "$share/icons/hicolor/icon-theme.cache" ]; then
    gtk-update-icon-cache -q -t -f "$share/icons/hicolor" || true
  fi
  if command -v update-desktop-database >/dev/null && [ -f "$share/applications/mimeinfo.cache" ]; then
    update-desktop-database -q "$share/applications" || true
  fi
fi
echo "uninstall: removed $removed files from $destdir${prefix}"
