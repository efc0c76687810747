#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need.
# Idempotent: asks dpkg what is present and installs only what is missing,
# so a second run costs a fraction of a second and touches nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config python3
  libsdl2-dev libsdl2-mixer-dev zlib1g-dev libpng-dev
  libcairo2-dev libfreetype-dev fonts-dejavu-core fonts-comfortaa gettext
  libpixman-1-dev libmicrohttpd-dev libsqlite3-dev libpq-dev postgresql
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick valgrind curl
  debhelper dpkg-dev fakeroot lintian appstream desktop-file-utils
)
# The server's package makes its system user through systemd-sysusers; a
# container without systemd needs it for the package's install test.
command -v systemd-sysusers >/dev/null 2>&1 || PACKAGES+=(systemd)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup: these packages are missing and sudo is not available: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
