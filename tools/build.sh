#!/bin/bash
# Configures (once) and builds both trees: build/host (native, sanitized) and build/win (mingw-w64).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
gen=()
command -v ninja >/dev/null && gen=(-G Ninja)

if [ "${1:-all}" != "win" ]; then
    [ -f "$root/build/host/CMakeCache.txt" ] || \
        CXX=clang++ CC=clang cmake -S "$root" -B "$root/build/host" "${gen[@]}" -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build "$root/build/host" -j "$jobs"
fi
if [ "${1:-all}" != "host" ]; then
    [ -f "$root/build/win/CMakeCache.txt" ] || \
        cmake -S "$root" -B "$root/build/win" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release \
              -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
    cmake --build "$root/build/win" -j "$jobs"
fi
