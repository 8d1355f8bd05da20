#!/bin/bash
# A key retrieval from a local sks: Corvane's worker and HTTP client (without the progress
# window's pacing) under Wine, against curl --http1.0 fetching the same URL, over plain HKP (goal:
# within 100 ms of curl) and over TLS through the tests' nginx (goal: within 20 ms of curl).
# Extra argument: the number of runs (default 20).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20}"
build="$root/build/bench-win"
CORVANE_ROOT="$root"
# shellcheck source=tools/wine-session.sh
. "$root/tools/wine-session.sh"
# shellcheck source=tools/hkp-server.sh
. "$root/tools/hkp-server.sh"
# shellcheck source=tools/tls-server.sh
. "$root/tools/tls-server.sh"
tls_dir="$build/tls-server"
trap 'stop_tls_server; stop_hkp_server; stop_session' EXIT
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

# curl's figures for a URL: min, median, max in ms.
curl_times() {
    local label="$1"; shift
    local times=() i
    for i in $(seq 1 "$runs"); do
        times+=("$(curl -s --http1.0 -o /dev/null -w '%{time_total}' "$@")")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" -v label="$label" '
        { t[NR] = $1 * 1000 }
        END { printf "%s (%d runs): min %.1f ms, median %.1f ms, max %.1f ms\n", label, n, t[1], t[int(n / 2) + 1], t[n] }'
}

make_test_certificates "$tls_dir" || exit 1
start_tls_server "$tls_dir" "$HKP_PORT" || exit 1
tls_url="https://localhost:$TLS_PORT/pks/lookup?op=get&exact=on&search=$search"

curl_times "curl --http1.0" "$url"
curl_times "curl --http1.0 over TLS" --cacert "$tls_dir/ca.pem" "$tls_url"

make_wine_prefix
CORVANE_OWN_DISPLAY=1 start_display
start_wineserver
wine cmd /c exit </dev/null >/dev/null 2>&1
trust_test_authority "$tls_dir" || exit 1
wine "$build/bench/key_retrieve_bench.exe" 127.0.0.1 "$HKP_PORT" "$search" "$runs"
wine "$build/bench/key_retrieve_bench.exe" "hkps://localhost:$TLS_PORT" 0 "$search" "$runs"
