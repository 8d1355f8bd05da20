#!/bin/bash
# Runs the ctest of a Windows build tree in a Wine session of its own (private prefix inside the
# build tree, own Xvfb, own wineserver), so several trees can be tested side by side.
#   tools/ctest-wine.sh BUILD_DIR [ctest arguments...]
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"; shift
CORVANE_ROOT="$root"
# shellcheck source=tools/wine-session.sh
. "$root/tools/wine-session.sh"
# shellcheck source=tools/hkp-server.sh
. "$root/tools/hkp-server.sh"
# shellcheck source=tools/tls-server.sh
. "$root/tools/tls-server.sh"
# shellcheck source=tools/todays-test-keys.sh
. "$root/tools/todays-test-keys.sh"
hkp_dir=""
trap 'stop_tls_server; stop_hkp_server; stop_session; [ -z "$hkp_dir" ] || rm -rf "$hkp_dir"' EXIT
trap "exit 130" INT TERM
use_wine_prefix "$build"
make_wine_prefix
# A drive without free space (devpts reports none), for the installer's disk-space test; made
# before the session starts, whose mount manager lists the drives once.
ln -sfn /dev/pts "$WINEPREFIX/dosdevices/x:"
# Network shares for the installer's destinations: \\localhost\share (the folder C:\share) and
# \\localhost\full, as full as X:.
mkdir -p "$WINEPREFIX/drive_c/share" "$WINEPREFIX/dosdevices/unc/localhost"
ln -sfn ../../../drive_c/share "$WINEPREFIX/dosdevices/unc/localhost/share"
ln -sfn /dev/pts "$WINEPREFIX/dosdevices/unc/localhost/full"
CORVANE_OWN_DISPLAY=1 start_display
start_wineserver
# The first Wine process of a session starts the session's services, which inherit its output; let
# that be a throw-away process, or ctest's test discovery waits for them until its time-out.
wine cmd /c exit </dev/null >/dev/null 2>&1
add_help_association
# The key server tests talk to a real HKP server on loopback, holding the test keys.
keys=("$root/tests/e2e/fixtures/keys/kim.asc")
# A PGP 2.6 key of 1024 bits, which the server serves with shortened packet headers: the demo
# folder's outsider key (made by the adapter), or one made now where there is no engine.
v3key="$build/pgp-demo/otto.asc"
if [ ! -s "$v3key" ]; then
    v3key="$build/test-tmp/hkp-v3-key.asc"
    mkdir -p "$build/test-tmp"
    python3 "$root/tools/pgp-keytool.py" --public-only --user-id 'Vic Three <vic@example.org>' --bits 1024 \
        --export "$v3key" >/dev/null 2>&1 || v3key=""
fi
if [ -n "$v3key" ]; then
    keys+=("$v3key")
    export CORVANE_HKP_V3_KEY="$v3key"
fi
# Its folder holds a Unix socket, whose path must stay short wherever the tree is.
hkp_dir="$(mktemp -d "${TMPDIR:-/tmp}/corvane-hkp.XXXXXX")"
# Today's keys, made now by gpg 2.2: one on the server, one only in a ring of the test's.
if make_todays_test_keys "$hkp_dir/v4"; then
    keys+=("$hkp_dir/v4/vera.asc")
    export CORVANE_HKP_V4_KEYS="$hkp_dir/v4"
fi
if start_hkp_server "$hkp_dir/sks" "${keys[@]}"; then
    export CORVANE_HKP_PORT="$HKP_PORT"
    # The same server over TLS, under a test authority that only this prefix trusts, beside the
    # servers whose certificates are refused.
    if make_test_certificates "$hkp_dir/tls" && trust_test_authority "$hkp_dir/tls" &&
        start_tls_server "$hkp_dir/tls" "$HKP_PORT"; then
        export CORVANE_TLS_PORT="$TLS_PORT" CORVANE_TLS_WRONG_NAME_PORT="$TLS_WRONG_NAME_PORT" \
            CORVANE_TLS_SELF_SIGNED_PORT="$TLS_SELF_SIGNED_PORT" CORVANE_TLS_EXPIRED_PORT="$TLS_EXPIRED_PORT" \
            CORVANE_TLS_SCRIPTED_PORT="$TLS_SCRIPTED_PORT" CORVANE_FAULT_PORT="$FAULT_PORT" \
            CORVANE_HKP6_PORT="$HKP6_PORT" CORVANE_TLS_LOGS="$hkp_dir/tls/logs"
    fi
fi
ctest --test-dir "$build" --output-on-failure "$@"
