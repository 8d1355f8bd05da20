#!/bin/bash
# Builds the adapter benchmark in an optimised Windows tree (build/bench-win, Release, as shipped)
# with the adapter's demo PGP folder, and runs it under Wine with its own prefix, Xvfb and
# wineserver. Extra arguments go to the benchmark (rounds, default 5).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/bench-win"
CORVANE_ROOT="$root"
# shellcheck source=tools/wine-session.sh
. "$root/tools/wine-session.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/adapter-bench.XXXXXX")"
trap 'stop_session; rm -rf "$work"' EXIT
use_wine_prefix "$build"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null || exit 1
fi
cmake --build "$build" --target adapter_bench pgp_demo_folder >/dev/null || exit 1
[ -f "$build/pgp-demo/gpg.exe" ] || { echo "The PGP engine has not been built (tools/build-engine.sh)."; exit 1; }
mkdir -p "$work/pgp" "$work/cwd"
cp "$build/pgp-demo/"* "$work/pgp/"
make_wine_prefix
CORVANE_OWN_DISPLAY=1 start_display
start_wineserver
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
wine "$build/bench/adapter_bench.exe" "$(winpath "$work/pgp")" "$(winpath "$work/cwd")" "$@"
