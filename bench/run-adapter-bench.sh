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
# For the round trips of part 4: a PGP 2.6 RSA 2048 pair made by the adapter's -kg, and an
# Ed25519/Cv25519 pair of today's kind made by Debian's gpg 2.2 (in a home of its own) and added
# with -ka. Without gpg 2.2 or RNP, part 4 is left out.
printf '2048\r\nBench Rsa <bench-rsa@corvane.example>\r\nbench rsa\r\nbench rsa\r\n' |
    PGPPATH="$(winpath "$work/pgp")\\" wine "$work/pgp/pgp.exe" -kg >/dev/null 2>&1
if [ -x /usr/bin/gpg ]; then
    export GNUPGHOME="$work/gnupg"
    mkdir -m 700 -p "$GNUPGHOME"
    gpg_() { /usr/bin/gpg --batch --yes --no-tty --pinentry-mode loopback --passphrase 'bench today' "$@"; }
    gpg_ --quick-gen-key 'Bench Today <bench-today@corvane.example>' ed25519 sign 0 2>/dev/null
    fpr="$(gpg_ --with-colons --list-keys bench-today@corvane.example | awk -F: '/^fpr/{print $10; exit}')"
    gpg_ --quick-add-key "$fpr" cv25519 encr 0 2>/dev/null
    { gpg_ -a --export "$fpr"; gpg_ -a --export-secret-keys "$fpr"; } > "$work/today.asc" 2>/dev/null
    gpgconf --kill gpg-agent
    PGPPATH="$(winpath "$work/pgp")\\" wine "$work/pgp/pgp.exe" -ka "$(winpath "$work/today.asc")" +batchmode >/dev/null 2>&1
fi
wine "$build/bench/adapter_bench.exe" "$(winpath "$work/pgp")" "$(winpath "$work/cwd")" "$@"
