#!/bin/bash
# Builds the key ring benchmark optimised and without sanitizers (the host tree's copy is
# sanitized, which says nothing about speed), installs gnupg1 when it is missing, and runs
# it on a synthetic 50,000-key ring. Extra arguments go to the benchmark.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build/bench"
mkdir -p "$out"

if ! command -v gpg1 >/dev/null; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    echo "Installing gnupg1"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends gnupg1 >/dev/null || {
        $SUDO apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends gnupg1 >/dev/null
    }
fi

"${CXX:-clang++}" -std=c++17 -O2 -DNDEBUG -Wall -Wextra -Werror -I "$root/src" \
    "$root/bench/keyring_bench.cpp" "$root/src/keys/key_ring_reader.cpp" "$root/src/keys/key_ring_source.cpp" \
    "$root/src/keys/modern_key_packets.cpp" "$root/src/common/packet_header.cpp" "$root/src/common/sha1.cpp" \
    -pthread -o "$out/keyring_bench"
exec "$out/keyring_bench" "$@"
