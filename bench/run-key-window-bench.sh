#!/bin/bash
# Builds the key window benchmark in an optimised Windows tree (build/bench-win, Release, as the
# shipped program is built; CORVANE_BENCH_TREE names another Release tree) and runs it under
# Wine with its own prefix, Xvfb and wineserver. Extra arguments go to the benchmark
# (--sizes 50000,200000,1000000).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVANE_BENCH_TREE:-$root/build/bench-win}"
CORVANE_ROOT="$root"
# shellcheck source=tools/wine-session.sh
. "$root/tools/wine-session.sh"
trap stop_session EXIT
use_wine_prefix "$build"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null || exit 1
fi
cmake --build "$build" --target key_window_bench >/dev/null || exit 1
make_wine_prefix
CORVANE_OWN_DISPLAY=1 start_display
start_wineserver
wine "$build/bench/key_window_bench.exe" "$@"
