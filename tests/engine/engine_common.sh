# Sourced by the engine tests: finds gpg.exe and gives a few helpers. Exits 77 (skipped) with the
# reason when the engine could not be built on this machine.
set -uo pipefail
engine_dir="${CORVANE_ENGINE_DIR:?}"
if [ ! -f "$engine_dir/gpg.exe" ]; then
    reason="$(cat "$engine_dir/unavailable.txt" 2>/dev/null || echo "the PGP engine has not been built")"
    echo "SKIPPED: $reason"
    exit 77
fi
mkdir -p "${CORVANE_TEST_TMP:-/tmp}"
work="$(mktemp -d "${CORVANE_TEST_TMP:-/tmp}/engine.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0

# The Windows form of a Unix path (Wine maps / as Z:).
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_match TEXT REGEX WHAT
expect_match() { grep -Eq -- "$2" <<<"$1" || fail "$3: no line matches /$2/ in:"$'\n'"$1"; }

finish() {
    if [ "$failures" -gt 0 ]; then echo "$failures check(s) failed"; exit 1; fi
    echo "all checks passed"
}

# The engine writes into its home folder (random_seed, trustdb.gpg): shared data is read, never
# made a home; tests copy rings out of it first.
engine_home_ok() {
    local shared="${CORVANE_FIXTURES:-}"
    [ -n "$shared" ] || return 0
    case "$(realpath -m "$1")/" in
    "$(realpath -m "$shared")"/*) fail "the engine's home would be in the shared fixtures: $1"; return 1 ;;
    esac
}

# gpg_on DIR ARGS...: gpg on the PGP 2 rings pubring.pgp and secring.pgp in DIR.
gpg_on() {
    local d="$1"; shift
    engine_home_ok "$d" || return
    wine "$engine_dir/gpg.exe" --homedir "$(winpath "$d")" --no-default-keyring \
        --keyring "$(winpath "$d/pubring.pgp")" --secret-keyring "$(winpath "$d/secring.pgp")" \
        --no-permission-warning --batch --no-tty --allow-weak-digest-algos "$@" 2>&1 | tr -d '\r'
}
