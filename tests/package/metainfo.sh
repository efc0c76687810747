#!/usr/bin/env bash
# The AppStream metainfo passes appstreamcli's validation without the
# network, its newest release is the build's and the package's version, and
# `make install` puts it into share/metainfo beside the desktop
# entry its launchable names, where validate-tree accepts the two together.
# Both are installed as the build writes them, with the name, summary and
# comment of every language of po/LINGUAS, and desktop-file-validate
# accepts the desktop entry.
# Usage: metainfo.sh BUILD_DIR SOURCE_DIR
set -u
build=${1:?build folder} source=${2:?source folder}
command -v appstreamcli >/dev/null || { echo "skip: appstreamcli is missing"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "metainfo: $*"; exit 1; }

files=("$source"/dist/*.metainfo.xml)
[ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || fail "not exactly one dist/*.metainfo.xml"
metainfo=${files[0]}
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli refused $metainfo"
id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "the file is not named after its id $id"
desktop=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -n "$desktop" ] || fail "no desktop-id launchable"

# One version everywhere: the build's, the newest release listed, the package's.
project=$(sed -n 's/^project(Yolkshaper VERSION \([^ )]*\).*/\1/p' "$source/CMakeLists.txt")
release=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n 1)
[ -n "$project" ] && [ "$release" = "$project" ] || fail "the newest release is \"$release\", the build's version \"$project\""
if command -v dpkg-parsechangelog >/dev/null; then
  package=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
  [ "$package" = "$project" ] || fail "debian/changelog is at \"$package\", the build at \"$project\""
fi

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
[ -f "$work/stage/usr/share/metainfo/$id.metainfo.xml" ] || fail "make install put no share/metainfo/$id.metainfo.xml"
[ -f "$work/stage/usr/share/applications/$desktop" ] || fail "make install put no share/applications/$desktop"
appstreamcli validate-tree --no-net "$work/stage" || fail "appstreamcli refused the installed tree"
installed_metainfo="$work/stage/usr/share/metainfo/$id.metainfo.xml" entry="$work/stage/usr/share/applications/$desktop"
appstreamcli validate --no-net "$installed_metainfo" >/dev/null || fail "appstreamcli refused the installed $id.metainfo.xml"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (make setup installs desktop-file-utils)"
desktop-file-validate "$entry" || fail "desktop-file-validate refused the installed $desktop"
languages=0
for lang in $(grep -v '^#' "$source/po/LINGUAS"); do
  languages=$((languages + 1))
  for key in Name GenericName Comment Keywords; do
    grep -q "^$key\[$lang\]=." "$entry" || fail "the installed $desktop has no $key[$lang]"
  done
  for element in name summary; do
    grep -q "<$element xml:lang=\"$lang\">" "$installed_metainfo" || fail "the installed metainfo has no $element in $lang"
  done
done
[ "$languages" -eq 6 ] || fail "po/LINGUAS names $languages languages"
# Translated, not copied: the German comment is German.
grep -qxF "Comment[de]=Eierformationen auf ein Sechseckbrett legen und volle Reihen abräumen" "$entry" ||
  fail "the German comment is not the catalog's: $(grep '^Comment\[de\]' "$entry")"
echo "metainfo: $id valid, installed with $desktop, both in $languages languages besides English"
