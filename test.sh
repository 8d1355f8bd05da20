#!/bin/bash
# Installs what is missing, builds both trees and runs every test (host, Wine, end to end).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/install-deps.sh"
"$root/tools/build.sh"

status=0
echo "== host tests"
ctest --test-dir "$root/build/host" -j "$(nproc)" --output-on-failure || status=1
if [ -x "$root/tools/run-fuzzers.sh" ]; then
    echo "== fuzz targets (bounded)"
    "$root/tools/run-fuzzers.sh" "$root/build/host" || status=1
fi
echo "== Wine and end-to-end tests"
"$root/tools/ctest-wine.sh" --sessions "${CORVANE_WINE_SESSIONS:-3}" "$root/build/win" -j "$(nproc)" || status=1
exit $status
