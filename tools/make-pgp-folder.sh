#!/bin/bash
# Makes a ready PGP folder: the adapter pgp.exe and the engine gpg.exe from BIN_DIR, a config.txt
# and a demo key pair (pass phrase "corvane demo"), plus a second demo key pair ("second demo") to
# encrypt to, and otto.asc, a public key in no ring. Keys already in DEST are kept; the programs
# are refreshed. With the engine, the keys are made by the adapter's -kg (GnuPG's key generation)
# in a Wine session of their own; without it (no gpg.exe, or no Wine) by the key tool.
#   tools/make-pgp-folder.sh BIN_DIR DEST
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$1" dest="$2"
mkdir -p "$dest"
dest="$(cd "$dest" && pwd)"
cp "$bin/pgp.exe" "$dest/pgp.exe"
[ -f "$bin/gpg.exe" ] && cp "$bin/gpg.exe" "$dest/gpg.exe"
if [ ! -f "$dest/config.txt" ]; then
    printf '%s\r\n' "# PGP 2.6 settings read by the adapter (pgp.exe) and by Corvane." \
        "Language = en" "Armor = off" "TextMode = off" > "$dest/config.txt"
fi

winpath() { local p="Z:$1"; echo "${p//\//\\}"; }

# adapter FOLDER ANSWERS ARGS...: pgp.exe of DEST on the rings of FOLDER, ANSWERS on its input.
adapter() {
    local folder="$1" answers="$2"; shift 2
    (cd "$folder" && printf '%b' "$answers" | PGPPATH="$(winpath "$folder")\\" wine "$dest/pgp.exe" "$@" >/dev/null 2>&1)
}

keys_by_engine() {
    CORVANE_ROOT="$root"
    # shellcheck source=tools/wine-session.sh
    . "$root/tools/wine-session.sh"
    export WINEPREFIX="$dest.wineprefix"
    trap 'stop_session; rm -rf "$WINEPREFIX" "$dest.otto"' EXIT
    make_wine_prefix >/dev/null
    start_wineserver
    rm -f "$dest/pubring.pgp" "$dest/secring.pgp" "$dest/pubring.bak" "$dest/secring.bak"
    adapter "$dest" '768\r\nSecond Demo <second@corvane.example>\r\nsecond demo\r\nsecond demo\r\n' -kg
    adapter "$dest" '1024\r\nCorvane Demo <demo@corvane.example>\r\ncorvane demo\r\ncorvane demo\r\n' -kg
    rm -rf "$dest.otto"; mkdir -p "$dest.otto"
    adapter "$dest.otto" '1024\r\nOtto Outsider <otto@corvane.example>\r\notto secret\r\notto secret\r\n' -kg
    adapter "$dest.otto" '' -kxa otto "$(winpath "$dest/otto.asc")" +batchmode
    rm -f "$dest/pubring.bak" "$dest/secring.bak"
    [ -s "$dest/secring.pgp" ] && [ -s "$dest/otto.asc" ] || { echo "the adapter made no demo keys" >&2; exit 1; }
}

keys_by_tool() {
    rm -f "$dest/pubring.pgp"
    printf 'second demo\n' | python3 "$root/tools/pgp-keytool.py" --bits 768 \
        --user-id 'Second Demo <second@corvane.example>' --pubring "$dest/pubring.pgp" --secring "$dest/secring.pgp" >/dev/null
    printf 'corvane demo\n' | python3 "$root/tools/pgp-keytool.py" --bits 1024 \
        --user-id 'Corvane Demo <demo@corvane.example>' --pubring "$dest/pubring.pgp" --secring "$dest/secring.pgp" >/dev/null
    python3 "$root/tools/pgp-keytool.py" --bits 768 --public-only --crlf \
        --user-id 'Otto Outsider <otto@corvane.example>' --export "$dest/otto.asc" >/dev/null
}

if [ ! -f "$dest/secring.pgp" ] || [ ! -f "$dest/otto.asc" ]; then
    if [ -f "$dest/gpg.exe" ] && command -v wine >/dev/null; then (keys_by_engine); else keys_by_tool; fi
fi
touch "$dest/.ready"
