#!/bin/bash
# Runs the ctest of a Windows build tree in a Wine session of its own (private prefix inside the
# build tree, own Xvfb, own wineserver, own key servers), so several trees can be tested side by side.
#   tools/ctest-wine.sh [--sessions N] BUILD_DIR [ctest arguments...]
# The tests that need the session to themselves (windows, clipboard, hot keys) run one at a time.
# --sessions N deals the tests out to N such sessions side by side (by their times in earlier
# runs, see deal_tests), each with its own temporary folder and copy of the programs; each
# session's output is kept in a log and shown when all are done, then the failures of all. Fails
# when any session fails.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sessions=1
if [ "${1:-}" = "--sessions" ]; then
    sessions="${2:-}"
    shift 2 || true
fi
case "$sessions" in [1-9]) ;; *) echo "usage: $0 [--sessions 1..9] BUILD_DIR [ctest arguments...]" >&2; exit 2 ;; esac
build="$(cd "${1:?usage: $0 [--sessions N] BUILD_DIR [ctest arguments...]}" && pwd)"; shift
CORVANE_ROOT="$root"
# shellcheck source=tools/wine-session.sh
. "$root/tools/wine-session.sh"
# shellcheck source=tools/hkp-server.sh
. "$root/tools/hkp-server.sh"
# shellcheck source=tools/tls-server.sh
. "$root/tools/tls-server.sh"
# shellcheck source=tools/todays-test-keys.sh
. "$root/tools/todays-test-keys.sh"

# Session 1 is the tree's own (its prefix, test-tmp, bin and Testing folder); session K > 1 has
# wineprefixK, test-tmpK and binK (a copy of the programs; one character longer, so that paths stay
# near the tree's), and runs ctest from wine-sessionK, whose test file takes the tree's tests, so
# that its Testing folder is its own.
session_prefix() { [ "$1" -eq 1 ] && echo wineprefix || echo "wineprefix$1"; }
session_tmp() { [ "$1" -eq 1 ] && echo "$build/test-tmp" || echo "$build/test-tmp$1"; }
session_bin() { [ "$1" -eq 1 ] && echo "$build/bin" || echo "$build/bin$1"; }
session_dir() {
    [ "$1" -eq 1 ] && { echo "$build"; return; }
    mkdir -p "$build/wine-session$1"
    echo "subdirs(\"$build\")" > "$build/wine-session$1/CTestTestfile.cmake"
    echo "$build/wine-session$1"
}

# A ready prefix for session K (copied from the template, made first if need be).
prepare_session() {
    use_wine_prefix "$build" "$(session_prefix "$1")"
    make_wine_prefix
    # A drive without free space (devpts reports none), for the installer's disk-space test; made
    # before the session starts, whose mount manager lists the drives once.
    ln -sfn /dev/pts "$WINEPREFIX/dosdevices/x:"
    # Network shares for the installer's destinations: \\localhost\share (the folder C:\share) and
    # \\localhost\full, as full as X:.
    mkdir -p "$WINEPREFIX/drive_c/share" "$WINEPREFIX/dosdevices/unc/localhost"
    ln -sfn ../../../drive_c/share "$WINEPREFIX/dosdevices/unc/localhost/share"
    ln -sfn /dev/pts "$WINEPREFIX/dosdevices/unc/localhost/full"
    mkdir -p "$(session_tmp "$1")"
    if [ "$1" -gt 1 ]; then
        rm -rf "$(session_bin "$1")"
        cp -a "$build/bin" "$(session_bin "$1")"
    fi
}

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
# Today's keys, made now by gpg 2.2: one on the server, one only in a ring of the test's. Made once,
# for every session's server alike.
v4_dir="$(mktemp -d "${TMPDIR:-/tmp}/corvane-v4.XXXXXX")"
trap 'rm -rf "$v4_dir"' EXIT
if make_todays_test_keys "$v4_dir"; then
    keys+=("$v4_dir/vera.asc")
    export CORVANE_HKP_V4_KEYS="$v4_dir"
fi

# deal_tests N FOLDER: writes FOLDER/K.tests, the -I selection of session K of N. The tests that
# hold the session's lock are dealt by their times in earlier runs (every session's cost data), the
# longest first, each to the session with the least so far; the others, which run beside them, and
# tests of no earlier run go round. Without earlier times every Nth test goes to each session.
deal_tests() {
    local n="$1" folder="$2" k
    ctest --test-dir "$build" --show-only=json-v1 >"$folder/tests.json" 2>/dev/null &&
        python3 - "$n" "$folder" "$build/Testing/Temporary/CTestCostData.txt" \
            "$build"/wine-session*/Testing/Temporary/CTestCostData.txt <<'PY' && return 0
import json, os, sys
n, folder, costs = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
tests = json.load(open(os.path.join(folder, "tests.json"))).get("tests", [])
known = {}
for path in sorted((p for p in costs if os.path.isfile(p)), key=os.path.getmtime):
    for line in open(path, errors="replace"):
        if line.startswith("---"):
            break
        parts = line.rstrip("\n").rsplit(" ", 2)
        try:
            known[parts[0]] = float(parts[2])
        except (IndexError, ValueError):
            pass
if not known:
    sys.exit(1)
load, dealt, turn = [0.0] * n, [[] for _ in range(n)], 0
def locked(test):
    return any(p.get("name") == "RESOURCE_LOCK" for p in test.get("properties", []))
timed = []
for number, test in enumerate(tests, 1):
    if locked(test) and test["name"] in known:
        timed.append((known[test["name"]], number))
    else:
        dealt[turn % n].append(number)
        turn += 1
for cost, number in sorted(timed, key=lambda t: (-t[0], t[1])):
    k = min(range(n), key=lambda i: (load[i], i))
    load[k] += cost
    dealt[k].append(number)
for k in range(n):
    with open(os.path.join(folder, "%d.tests" % (k + 1)), "w") as out:
        out.write(("0,0,0," + ",".join(map(str, sorted(dealt[k])))) if dealt[k] else "none")
PY
    for k in $(seq 1 "$n"); do echo "$k,,$n" >"$folder/$k.tests"; done
}

# run_session K CTEST_ARGUMENTS...: one session, in a subshell of its own (its traps end what it
# started). Session 1 makes the tree's test lists (the test programs list their tests under Wine
# when they are newer than their lists) before it tells the others, through DISCOVERED, to begin.
run_session() {
    local k="$1"; shift
    hkp_dir=""
    ctest_pid=""
    SESSION_PIDS=()
    trap 'stop_tls_server; stop_hkp_server; stop_session; [ -z "$hkp_dir" ] || rm -rf "$hkp_dir"' EXIT
    trap '[ -z "$ctest_pid" ] || kill "$ctest_pid" 2>/dev/null; exit 130' INT TERM
    use_wine_prefix "$build" "$(session_prefix "$k")"
    if [ "$k" -gt 1 ]; then
        CORVANE_SESSION_TEST_TMP="$(session_tmp "$k")"
        CORVANE_SESSION_BIN_DIR="$(session_bin "$k")"
        export CORVANE_SESSION_TEST_TMP CORVANE_SESSION_BIN_DIR
    fi
    CORVANE_OWN_DISPLAY=1 start_display || return 1
    start_wineserver
    # The first Wine process of a session starts the session's services, which inherit its output;
    # let that be a throw-away process, or ctest's test discovery waits for them until its time-out.
    wine cmd /c exit </dev/null >/dev/null 2>&1
    add_help_association
    # Its folder holds a Unix socket, whose path must stay short wherever the tree is.
    hkp_dir="$(mktemp -d "${TMPDIR:-/tmp}/corvane-hkp.XXXXXX")"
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
    local selection=()
    if [ -n "${DISCOVERED:-}" ]; then
        if [ "$k" -eq 1 ]; then
            deal_tests "$sessions" "$logs"
            touch "$DISCOVERED"
        else
            while [ ! -e "$DISCOVERED" ]; do sleep 0.2; done
        fi
        local dealt
        dealt="$(cat "$logs/$k.tests" 2>/dev/null || echo "$k,,$sessions")"
        [ "$dealt" = none ] && { echo "No test was dealt to this session."; return 0; }
        selection=(-I "$dealt")
    fi
    # In the background, so that an interruption reaches this shell while ctest runs.
    ctest --test-dir "$(session_dir "$k")" --output-on-failure "${selection[@]}" "$@" &
    ctest_pid=$!
    wait "$ctest_pid"
    local status=$?
    ctest_pid=""
    return "$status"
}

if [ "$sessions" -eq 1 ]; then
    trap "exit 130" INT TERM
    prepare_session 1
    (run_session 1 "$@")
    exit $?
fi

# Several sessions. Every prefix is made here, one after the other (the first may make the template).
logs="$build/wine-sessions"
rm -rf "$logs"
mkdir -p "$logs"
export DISCOVERED="$logs/discovered"
pids=()
for k in $(seq 1 "$sessions"); do
    prepare_session "$k" >/dev/null
done
stop_all() { [ "${#pids[@]}" -eq 0 ] || kill "${pids[@]}" 2>/dev/null; wait; }
trap 'stop_all; exit 130' INT TERM
for k in $(seq 1 "$sessions"); do
    (run_session "$k" "$@") >"$logs/$k.log" 2>&1 &
    pids+=("$!")
    echo "Wine session $k of $sessions: output in $logs/$k.log"
done
# A session whose setup failed before the lists were made still lets the others begin.
wait "${pids[0]}"
statuses=($?)
touch "$DISCOVERED"
for k in $(seq 2 "$sessions"); do
    wait "${pids[$((k - 1))]}"
    statuses+=($?)
done
pids=()

status=0
for k in $(seq 1 "$sessions"); do
    echo "== Wine session $k of $sessions (exit status ${statuses[$((k - 1))]})"
    cat "$logs/$k.log"
    [ "${statuses[$((k - 1))]}" -eq 0 ] || status=1
done
echo "== All Wine sessions"
for k in $(seq 1 "$sessions"); do
    summary="$(grep -E '^[0-9]+% tests passed' "$logs/$k.log" | tail -1)"
    echo "session $k: ${summary:-no ctest summary (see $logs/$k.log)}"
done
failed="$(for k in $(seq 1 "$sessions"); do
    sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' "$logs/$k.log" |
        grep -E '^[[:space:]]+[0-9]+ - ' | sed "s/\$/ [session $k]/"
done)"
if [ -n "$failed" ]; then
    echo "The following tests FAILED:"
    echo "$failed"
elif [ "$status" -ne 0 ]; then
    echo "A session failed without a failed test; see its log above."
fi
exit "$status"
