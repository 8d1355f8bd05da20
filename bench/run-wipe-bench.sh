#!/bin/bash
# Builds the wipe benchmark optimised and without sanitizers (the host tree's copy runs the
# generator under ASan/UBSan, which says nothing about speed) and runs it.
#   bench/run-wipe-bench.sh [folder [MiB [passes]]]     (default: build/bench, 64, 3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build/bench"
mkdir -p "$out"
"${CXX:-clang++}" -std=c++17 -O2 -DNDEBUG -Wall -Wextra -Werror -I "$root/src" \
    "$root/bench/wipe_bench.cpp" "$root/src/wipe/overwrite.cpp" "$root/src/wipe/wipe_generator.cpp" \
    -o "$out/wipe_bench"
folder="${1:-$out}"
shift || true
exec "$out/wipe_bench" "$folder" "$@"
