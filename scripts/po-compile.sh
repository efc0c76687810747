#!/usr/bin/env bash
# Compiles one translation catalog for the game: po/LL.po into the data
# folder's lang-LL.mo, which the game reads itself (game/lang/catalog.h).
#   po-compile.sh PO MO
# msgfmt --check checks the header and that every translated format keeps
# its original's conversions. The game's font draws Latin-1 only, so a
# character outside it ("…", "„", "’") fails the build here instead of
# showing as "?" in the game.
set -uo pipefail
po=${1:?usage: po-compile.sh PO MO} mo=${2:?usage: po-compile.sh PO MO}
if ! why=$(msgconv --to-code=ISO-8859-1 --output-file=/dev/null "$po" 2>&1); then
  echo "$po: a text holds a character outside Latin-1, which the game's font cannot draw:" >&2
  echo "$why" >&2
  exit 1
fi
msgfmt --check --output-file="$mo.part" "$po" || { rm -f "$mo.part"; exit 1; }
mv "$mo.part" "$mo"
