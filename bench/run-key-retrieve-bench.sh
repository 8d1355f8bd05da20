#!/bin/bash
# A key retrieval from a local sks: Corvane's worker and HTTP client (without the progress
# window's pacing) under Wine, against curl --http1.0 fetching the same URL. Goal: within 100 ms
# of curl. Extra argument: the number of runs (default 20).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20}"
build="$root/build/bench-win"
CORVANE_ROOT="$root"
# shellcheck source=tools/wine-session.sh
. "$root/tools/wine-session.sh"
# shellcheck source=tools/hkp-server.sh
. "$root/tools/hkp-server.sh"
trap 'stop_hkp_server; stop_session' EXIT
"$root/tools/install-deps.sh"
use_wine_prefix "$build"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null || exit 1
fi
cmake --build "$build" --target key_retrieve_bench >/dev/null || exit 1
start_hkp_server "$build/hkp-server" "$root/tests/e2e/fixtures/keys/kim.asc" || exit 1
search="0xA44B2FFBBDDE8A3A"
url="http://127.0.0.1:$HKP_PORT/pks/lookup?op=get&exact=on&search=$search"

times=()
for i in $(seq 1 "$runs"); do
    times+=("$(curl -s --http1.0 -o /dev/null -w '%{time_total}' "$url")")
done
printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" '
    { t[NR] = $1 * 1000 }
    END { printf "curl --http1.0 (%d runs): min %.1f ms, median %.1f ms, max %.1f ms\n", n, t[1], t[int(n / 2) + 1], t[n] }'

make_wine_prefix
CORVANE_OWN_DISPLAY=1 start_display
start_wineserver
wine cmd /c exit </dev/null >/dev/null 2>&1
wine "$build/bench/key_retrieve_bench.exe" 127.0.0.1 "$HKP_PORT" "$search" "$runs"
