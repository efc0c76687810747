#!/usr/bin/env bash
# Builds the Debian packages (debian/) from a copy of the source tree in a
# scratch folder, so that dpkg-buildpackage's build folder and the files it
# writes beside the tree (../*.deb) never touch the repository or its parent,
# and puts the .deb files with their .buildinfo and .changes into OUT.
# Packages in OUT built from the same source (the same files, byte for byte,
# as recorded in OUT/source.sha256) are kept as they are: the test suite's
# package tests share one build. The browser game's libraries (SDL2,
# SDL2_mixer and zlib compiled from Debian's source packages) are kept in
# OUT/web-deps between builds while their versions stay the same.
# Usage: build-deb.sh OUT [JOBS]
set -euo pipefail

fail() { echo "build-deb: $*" >&2; exit 1; }
[ $# -ge 1 ] || fail "usage: build-deb.sh OUT [JOBS]"
source=$(cd "$(dirname "$0")/.." && pwd)
out=$1
jobs=${2:-$(nproc)}
case "$jobs" in '' | *[!0-9]*) fail "JOBS must be a number, not \"$jobs\"" ;; esac
for tool in dpkg-buildpackage dpkg-parsechangelog dh; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make setup installs it)"
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The source: what git tracks plus new files it does not ignore (so a change
# not yet committed is packaged too); without git, the tree minus the builds.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -f "$source/$f" ] && printf '%s\0' "$f"; done |
    sort -z >"$scratch/files"
else
  (cd "$source" && find . -path './build' -prune -o -path './build-*' -prune -o -path './.git' -prune -o \
     -type f -printf '%P\0' | sort -z) >"$scratch/files"
fi
digest=$(cd "$source" && xargs -0 sha256sum -- <"$scratch/files" | sha256sum | cut -d' ' -f1)

mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ -f "$out/source.sha256" ] && [ "$(cat "$out/source.sha256")" = "$digest" ] &&
   ls "$out"/*.deb >/dev/null 2>&1; then
  echo "build-deb: the packages in $out are built from this source already"
  exit 0
fi

version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
tree="$scratch/yolkshaper-$version"
mkdir "$tree"
(cd "$source" && tar --null -T "$scratch/files" -cf -) | tar -xf - -C "$tree"

echo "build-deb: building yolkshaper $version (log: $out/build.log)"
rm -f "$out/source.sha256" "$out"/*.deb "$out"/*.ddeb "$out"/*.buildinfo "$out"/*.changes
export YS_WEB_DEPS_DIR=${YS_WEB_DEPS_DIR:-$out/web-deps}
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
        dpkg-buildpackage -b -us -uc) >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  fail "dpkg-buildpackage failed (the whole log: $out/build.log)"
fi
shopt -s nullglob
built=("$scratch"/*.deb "$scratch"/*.ddeb "$scratch"/*.buildinfo "$scratch"/*.changes)
[ ${#built[@]} -gt 0 ] || fail "dpkg-buildpackage wrote no package"
mv -- "${built[@]}" "$out/"
echo "$digest" >"$out/source.sha256"
for deb in "$out"/*.deb; do
  printf 'build-deb: %s (%s)\n' "$(basename "$deb")" "$(du -h "$deb" | cut -f1)"
done
