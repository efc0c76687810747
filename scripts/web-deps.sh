#!/usr/bin/env bash
# Builds SDL2, SDL2_mixer and zlib for the browser (emscripten, WebAssembly)
# from Debian's own source packages, into OUT (build-web/deps by default):
#   OUT/include/SDL2/*.h, OUT/include/zlib.h, zconf.h
#   OUT/lib/libSDL2.a, libSDL2_mixer.a, libz.a
# Kept while the script and the source packages' versions stay the same, so
# a second run costs nothing.
#
# The sources come from the Debian archive apt already uses, and from
# nothing else: a private sources list with deb-src lines for the machine's
# own Debian mirrors and suites (read from `apt-get indextargets`) and a
# private state and cache folder under OUT are handed to apt-get for this
# fetch alone (Dir::Etc::SourceList, Dir::State, Dir::Cache), so the
# machine's apt configuration, lists and cache are never changed. apt checks
# every downloaded file against the archive's signed Sources index.
#
# The libraries are compiled file by file with emcc against the headers'
# own emscripten configuration (SDL_config_emscripten.h), without running a
# configure step: SDL's CMake configure takes minutes under emcc, the
# compile itself about ten seconds.
#
# Usage: web-deps.sh [OUT] [JOBS]
set -euo pipefail

out=$(realpath -m "${1:-build-web/deps}")
jobs=${2:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcc=$(command -v emcc) || { echo "web-deps: emcc not found (Debian package emscripten)" >&2; exit 1; }
emar=$(command -v emar)
packages=(libsdl2 libsdl2-mixer zlib)

# --- the private apt set-up: deb-src for the machine's Debian suites --------
apt_dir=$out/apt
mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
sources=$apt_dir/sources.list
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
signed=""
[ -r "$keyring" ] && signed="[signed-by=$keyring] "
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(IDENTIFIER)' 2>/dev/null |
  awk '$3 == "main" && $4 == "Packages" { print $1, $2 }' | sort -u |
  while read -r uri release; do echo "deb-src ${signed}$uri $release main"; done > "$sources.new"
if [ ! -s "$sources.new" ]; then
  # No index fetched yet on this machine: Debian's own mirror and release.
  . /etc/os-release
  echo "deb-src ${signed}http://deb.debian.org/debian ${VERSION_CODENAME:-bookworm} main" > "$sources.new"
fi
mv "$sources.new" "$sources"
apt_opts=(-o "Dir::Etc::SourceList=$sources" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State=$apt_dir/state" -o Dir::State::status=/var/lib/dpkg/status
          -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1)
log=$apt_dir/apt.log
# apt's own lines go to a log, shown when a step fails.
run_apt() {
  if ! "$@" >"$log" 2>&1; then cat "$log" >&2; echo "web-deps: failed: $*" >&2; exit 1; fi
}

# The index is fetched again once a day at most.
lists=$apt_dir/state/lists
if [ -z "$(find "$lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null | head -1)" ]; then
  run_apt apt-get "${apt_opts[@]}" update
fi
versions=""
for p in "${packages[@]}"; do
  v=$(apt-cache "${apt_opts[@]}" showsrc "$p" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
  [ -n "$v" ] || { echo "web-deps: no source package $p in $sources" >&2; exit 1; }
  versions+="$p=$v "
done
stamp="$versions $(sha256sum "$0" | cut -c1-16) $(emcc --version | head -1)"
if [ -f "$out/stamp" ] && [ "$(cat "$out/stamp")" = "$stamp" ] &&
   [ -f "$out/lib/libSDL2.a" ] && [ -f "$out/lib/libSDL2_mixer.a" ] && [ -f "$out/lib/libz.a" ]; then
  exit 0
fi

echo "web-deps: fetching and building ${versions% }"
src=$out/src
rm -rf "$src" "$out/obj" "$out/lib" "$out/include"
mkdir -p "$src" "$out/obj" "$out/lib" "$out/include/SDL2"
(cd "$src" && run_apt apt-get "${apt_opts[@]}" source --download-only "${packages[@]}")
for dsc in "$src"/*.dsc; do
  (cd "$src" && run_apt dpkg-source --no-check -x "$(basename "$dsc")")
done
sdl=$(ls -d "$src"/libsdl2-[0-9]*/)
mixer=$(ls -d "$src"/libsdl2-mixer-[0-9]*/)
zlib=$(ls -d "$src"/zlib-[0-9]*/)

# compile LIB FLAGS... -- SOURCES...: every source into OUT/obj/LIB, in
# parallel, then one archive OUT/lib/LIB.a.
compile() {
  local lib=$1; shift
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$out/obj/$lib"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c '
    o="$1/$(echo "$2" | tr / _).o"; shift 2
    src="$1"; shift
    exec "$0" -c "$src" -o "$o" "$@"' "$emcc" "$out/obj/$lib" {} {} "${flags[@]}"
  rm -f "$out/lib/$lib.a"
  "$emar" rcs "$out/lib/$lib.a" "$out/obj/$lib"/*.o
}

common=(-O2 -w)

# zlib: the library's own sources, without the gz file layer's large-file
# wrappers (the engine only inflates memory).
cp "$zlib"/zlib.h "$zlib"/zconf.h "$out/include/"
compile libz "${common[@]}" -- \
  $(for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do echo "$zlib$f.c"; done)

# SDL2: the core, the emscripten drivers (video, audio, joysticks through the
# Gamepad API, power, file system, locale, URLs), the software and GLES2
# (WebGL) renderers, dummy sensors and haptics, generic (no) threads.
cp "$sdl"include/*.h "$out/include/SDL2/"
sdl_sources=()
for d in "" atomic audio cpuinfo dynapi events file haptic joystick libm locale misc power render sensor \
         stdlib thread timer video \
         audio/emscripten audio/disk audio/dummy filesystem/emscripten haptic/dummy joystick/emscripten \
         joystick/virtual loadso/dlopen locale/emscripten misc/emscripten power/emscripten \
         render/software render/opengles2 sensor/dummy thread/generic timer/unix \
         video/emscripten video/dummy video/yuv2rgb; do
  for f in "$sdl"src/$d/*.c; do sdl_sources+=("$f"); done
done
compile libSDL2 "${common[@]}" -I"$sdl"include -I"$sdl"src -- "${sdl_sources[@]}"

# SDL2_mixer: mixing and WAV, AIFF and VOC chunks only; the engine decodes
# its own sounds and plays no music.
cp "$mixer"include/SDL_mixer.h "$out/include/SDL2/"
compile libSDL2_mixer "${common[@]}" -I"$out/include/SDL2" -I"$mixer"include -I"$mixer"src -I"$mixer"src/codecs \
  -DMUSIC_WAV -- "$mixer"src/*.c "$mixer"src/codecs/load_aiff.c "$mixer"src/codecs/load_voc.c \
  "$mixer"src/codecs/music_wav.c "$mixer"src/codecs/mp3utils.c

cp "$sdl"LICENSE.txt "$out/LICENSE.SDL2.txt"
cp "$mixer"LICENSE.txt "$out/LICENSE.SDL2_mixer.txt"
echo "$stamp" > "$out/stamp"
