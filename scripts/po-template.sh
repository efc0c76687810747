#!/usr/bin/env bash
# The translation template, po/yolkshaper.pot, extracted from the game's
# code (every text marked by Tr, TrIn or TrMarkIn with a context, or TrMark,
# with the comments "// TRANSLATORS: ..." written just before it), its
# desktop entry and its AppStream metainfo.
#   po-template.sh ROOT            writes ROOT/po/yolkshaper.pot (unchanged
#                                  when only its creation date would change)
#   po-template.sh --check ROOT    fails, naming what differs, when the
#                                  template is not what the code gives
set -euo pipefail
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
root=$(cd "${1:?usage: po-template.sh [--check] ROOT}" && pwd)
template=$root/po/yolkshaper.pot
fresh=$(mktemp)
trap 'rm -f "$fresh"' EXIT

cd "$root"
# Every source of the game and of its art generator (the words of the
# pictures), in a fixed order; file names without line
# numbers, so moving code around leaves the template as it is.
find game generators -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
  xgettext --files-from=- --output="$fresh" --language=C++ --from-code=UTF-8 \
    --keyword --keyword=Tr --keyword=TrIn:1c,2 --keyword=TrMark --keyword=TrMarkIn:1c,2 \
    --add-comments=TRANSLATORS: --add-location=file \
    --package-name=Yolkshaper --package-version=1.0 --copyright-holder="the Yolkshaper authors" \
    --msgid-bugs-address="https://c-seed-2582d081.example/yolkshaper/"
# The desktop entry's name, generic name, comment and keywords, and the
# AppStream metainfo's texts (by the ITS rules appstream installs for
# gettext), which the build writes back translated (msgfmt --desktop, --xml).
xgettext --join-existing --output="$fresh" --language=Desktop --add-location=file dist/yolkshaper.desktop
xgettext --join-existing --output="$fresh" --add-location=file dist/*.metainfo.xml
sed -i '1s/.*/# The texts of Yolkshaper, the egg puzzle: the template of its translations./' "$fresh"

# The same template but for the date it was made on.
same() { cmp -s <(grep -v '^"POT-Creation-Date:' "$1") <(grep -v '^"POT-Creation-Date:' "$2"); }

if [ $check -eq 1 ]; then
  if [ ! -f "$template" ] || ! same "$template" "$fresh"; then
    echo "po/yolkshaper.pot is not what the code's marked texts give; run 'make pot' (and 'make po-update'):" >&2
    diff <(grep -v '^"POT-Creation-Date:' "$template" 2>/dev/null) <(grep -v '^"POT-Creation-Date:' "$fresh") >&2 || true
    exit 1
  fi
  exit 0
fi
if [ -f "$template" ] && same "$template" "$fresh"; then exit 0; fi
cp "$fresh" "$template"
echo "po-template: po/yolkshaper.pot written"
