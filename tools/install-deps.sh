#!/bin/bash
# Installs what building and testing Corvane needs on Debian 12. Safe to run again:
# it only calls apt when a package is missing, and builds the PGP engine only once.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PKGS=(cmake ninja-build g++ clang libclang-rt-14-dev googletest
      g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
      wine wine32:i386 wine64 xvfb xauth fonts-wine imagemagick x11-utils
      python3 pgpdump bzip2 make halibut sks curl zlib1g-dev libz-mingw-w64-dev dpkg-dev
      nginx-light libnginx-mod-stream openssl
      gpg gpg-agent gpgconf)
if [ -n "${CORVANE_EXTRA_PKGS:-}" ]; then
    # shellcheck disable=SC2206
    PKGS+=(${CORVANE_EXTRA_PKGS})
fi

missing=()
for p in "${PKGS[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
    $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The real PGP engine behind the adapter; without it Corvane still builds and its tests skip.
"$root/tools/build-engine.sh"
# The library engine for today's OpenPGP keys, linked into the adapter; without it only PGP 2.6
# keys are served and the tests of today's keys skip.
"$root/tools/build-rnp.sh"
