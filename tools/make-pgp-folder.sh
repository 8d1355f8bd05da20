#!/bin/bash
# Makes a ready PGP folder: the adapter pgp.exe and the engine gpg.exe from BIN_DIR, a config.txt
# and a demo key pair made by the key tool (pass phrase "corvane demo"), plus a second demo key
# pair ("second demo") to encrypt to, and otto.asc, a public key in no ring. Keys already in DEST are kept; the programs are refreshed.
#   tools/make-pgp-folder.sh BIN_DIR DEST
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$1" dest="$2"
mkdir -p "$dest"
cp "$bin/pgp.exe" "$dest/pgp.exe"
[ -f "$bin/gpg.exe" ] && cp "$bin/gpg.exe" "$dest/gpg.exe"
if [ ! -f "$dest/config.txt" ]; then
    printf '%s\r\n' "# PGP 2.6 settings read by the adapter (pgp.exe) and by Corvane." \
        "Language = en" "Armor = off" "TextMode = off" > "$dest/config.txt"
fi
if [ ! -f "$dest/secring.pgp" ]; then
    rm -f "$dest/pubring.pgp"
    printf 'second demo\n' | python3 "$root/tools/pgp-keytool.py" --bits 768 \
        --user-id 'Second Demo <second@corvane.example>' --pubring "$dest/pubring.pgp" --secring "$dest/secring.pgp" >/dev/null
    printf 'corvane demo\n' | python3 "$root/tools/pgp-keytool.py" --bits 1024 \
        --user-id 'Corvane Demo <demo@corvane.example>' --pubring "$dest/pubring.pgp" --secring "$dest/secring.pgp" >/dev/null
fi
# A public key that is in no ring, to try adding keys with.
if [ ! -f "$dest/otto.asc" ]; then
    python3 "$root/tools/pgp-keytool.py" --bits 768 --public-only --crlf \
        --user-id 'Otto Outsider <otto@corvane.example>' --export "$dest/otto.asc" >/dev/null
fi
touch "$dest/.ready"
