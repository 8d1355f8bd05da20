#!/bin/bash
# Today's (version 4) test keys for the key server tests, made now by Debian's gpg 2.2 natively in
# a home folder of their own, without pass phrases (public keys only leave that home).
# Sourced: make_todays_test_keys DIR  writes into DIR
#   vera.asc  Vera Four <vera@corvane.example>, Ed25519 with a Cv25519 subkey, armored: for the
#             server (it shares the word "corvane" with the demo folder's PGP 2.6 key otto.asc)
#   vera.fpr  its fingerprint (40 hex digits)
#   walt.gpg  Walt Four <walt@example.org>, the same kind, binary: a ring of today's kind that holds
#             a key the server does not have yet
#   walt.fpr  its fingerprint
# Returns non-zero (and writes nothing usable) where gpg 2.2 is missing.

TODAYS_GPG="${TODAYS_GPG:-/usr/bin/gpg}"

make_todays_test_keys() {
    local d="$1" home name fpr ok=0
    [ -x "$TODAYS_GPG" ] || { echo "todays-test-keys: $TODAYS_GPG (gpg 2.2) is not installed" >&2; return 1; }
    mkdir -p "$d" || return 1
    # The agent's socket lives in the home: keep its path short.
    home="$(mktemp -d "${TMPDIR:-/tmp}/corvane-g22.XXXXXX")" || return 1
    chmod 700 "$home"
    _todays_gpg() { GNUPGHOME="$home" "$TODAYS_GPG" --batch --yes --no-tty --pinentry-mode loopback --passphrase '' "$@"; }
    for name in vera walt; do
        local address="$name@example.org"
        [ "$name" = vera ] && address="vera@corvane.example"
        _todays_gpg --quick-gen-key "${name^} Four <$address>" ed25519 sign 0 >/dev/null 2>&1 || { ok=1; break; }
        fpr="$(_todays_gpg --with-colons --list-keys "$address" 2>/dev/null | awk -F: '/^fpr/{print $10; exit}')"
        [ -n "$fpr" ] && _todays_gpg --quick-add-key "$fpr" cv25519 encr 0 >/dev/null 2>&1 || { ok=1; break; }
        echo "$fpr" > "$d/$name.fpr"
    done
    if [ "$ok" = 0 ]; then
        _todays_gpg -a --export "$(cat "$d/vera.fpr")" > "$d/vera.asc" 2>/dev/null &&
            _todays_gpg --export "$(cat "$d/walt.fpr")" > "$d/walt.gpg" 2>/dev/null &&
            [ -s "$d/vera.asc" ] && [ -s "$d/walt.gpg" ] || ok=1
    fi
    GNUPGHOME="$home" gpgconf --kill gpg-agent >/dev/null 2>&1
    rm -rf "$home"
    unset -f _todays_gpg
    [ "$ok" = 0 ] || echo "todays-test-keys: gpg 2.2 made no keys" >&2
    return "$ok"
}
