#!/usr/bin/env bash
# Builds the browser game into WEB_BUILD (build-web/): the libraries from
# Debian's source packages (web-deps.sh, kept in WEB_BUILD/deps while they
# are the same), then the engine and the game with Debian's emscripten
# (emcmake cmake; web/browser.cmake) over the art and sounds of the native
# build in BUILD/data. The page is WEB_BUILD/play/. The libraries go to
# YS_WEB_DEPS_DIR instead where it is set (the package build keeps them
# between builds); TARGETS, when given, are the only ones built (the
# package's: the page alone, without the tests' probe and simulator).
# Usage: build-web.sh BUILD WEB_BUILD JOBS [TARGETS...]
set -euo pipefail
build=$(realpath -m "${1:-build}")
web=$(realpath -m "${2:-build-web}")
jobs=${3:-$(nproc)}
shift $(( $# < 3 ? $# : 3 ))
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
deps=$(realpath -m "${YS_WEB_DEPS_DIR:-$web/deps}")
here=$(cd "$(dirname "$0")/.." && pwd)
# Debian's emscripten runs its tools under the system's node, whose modules
# live in /usr/share/nodejs.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
bash "$here/scripts/web-deps.sh" "$deps" "$jobs"
if [ ! -f "$web/CMakeCache.txt" ]; then
  emcmake cmake -S "$here" -B "$web" -DCMAKE_BUILD_TYPE=Release -DYS_WEB_DEPS="$deps" \
    -DYS_NATIVE_DATA="$build/data" >/dev/null
fi
cmake --build "$web" -j "$jobs" "${targets[@]}"
