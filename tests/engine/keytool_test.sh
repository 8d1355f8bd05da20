#!/bin/bash
# The key tool's key pairs, read by the real engine: self-signature, pass phrase protection,
# the exported block, the ring order, and packets in PGP 2.6's own forms.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/engine_common.sh"
tool="$here/../../tools/pgp-keytool.py"

d="$work/ring"; mkdir -p "$d"
id1="$(printf 'first secret\n' | python3 "$tool" --bits 768 --user-id 'First User <first@example.org>' \
       --pubring "$d/pubring.pgp" --secring "$d/secring.pgp" --export "$work/first.asc")" || fail "key tool failed"
id2="$(printf 'second secret\n' | python3 "$tool" --bits 1024 --user-id 'Second User <second@example.org>' \
       --pubring "$d/pubring.pgp" --secring "$d/secring.pgp" --export "$work/second.asc" --crlf)" || fail "key tool failed"
k1="${id1%% *}"; k2="${id2%% *}"

sigs="$(gpg_on "$d" --check-sigs)"
expect_match "$sigs" "^sig!  +$k1 .*First User <first@example.org>" "self-signature of the first key"
expect_match "$sigs" "^sig!  +$k2 .*Second User <second@example.org>" "self-signature of the second key"
# A new key goes to the front of the ring, as PGP puts it.
order="$(grep -E '^pub' <<<"$sigs" | sed -E 's|^pub +[0-9]+R/([0-9A-F]+).*|\1|' | tr '\n' ' ')"
[ "$order" = "$k2 $k1 " ] || fail "ring order is '$order', want the newest key first"

echo "signed text" > "$work/t.txt"
good="$(printf 'first secret\n' | gpg_on "$d" --passphrase-fd 0 --force-v3-sigs --digest-algo MD5 \
        -u "0x$k1" -o "$(winpath "$work/t.sig")" -sb "$(winpath "$work/t.txt")"; \
        gpg_on "$d" --verify "$(winpath "$work/t.sig")" "$(winpath "$work/t.txt")")"
expect_match "$good" 'Good signature from "First User <first@example.org>"' "signing with the pass phrase"
bad="$(printf 'not it\n' | gpg_on "$d" --passphrase-fd 0 --force-v3-sigs --digest-algo MD5 \
       -u "0x$k2" -o "$(winpath "$work/t2.sig")" -sb "$(winpath "$work/t.txt")")"
expect_match "$bad" "bad passphrase" "a wrong pass phrase is refused"

# The export: listing line, then an armored block that imports into an empty ring.
expect_match "$(head -n2 "$work/first.asc")" "^pub   768/$k1 [0-9]{4}/[0-9]{2}/[0-9]{2} First User <first@example.org>$" "listing line"
grep -q $'\r$' "$work/second.asc" || fail "--crlf export has no CR LF line ends"
e="$work/empty"; mkdir -p "$e"; : > "$e/pubring.pgp"; : > "$e/secring.pgp"
gpg_on "$e" --import "$(winpath "$work/second.asc")" >/dev/null
expect_match "$(gpg_on "$e" --check-sigs)" "^sig!  +$k2 " "the exported block imports with a good self-signature"

# Packets as PGP 2.6 writes them: compare the dump's shape with a key extracted by PGP 2.6.3i.
shape() { pgpdump "$1" | sed -E -e 's/ - .*//' -e 's/\([0-9]+ (bytes|bits)\)//g'; }
for f in "$work/first.asc" "$d/secring.pgp"; do
    dump="$(pgpdump "$f")"
    expect_match "$dump" "^Old: Public Key Packet|^Old: Secret Key Packet" "old packet format in $f"
    grep -q '^New:' <<<"$dump" && fail "new-format packet in $f"
    grep -E 'Ver [0-9]' <<<"$dump" | grep -vq 'Ver 3' && fail "a packet other than version 3 in $f"
done
expect_match "$(pgpdump "$d/secring.pgp")" "Sym alg - IDEA" "secret key protected with IDEA"
expect_match "$(pgpdump "$work/first.asc")" "Hash alg - MD5" "MD5 self-signature"
ref="${CORVANE_FIXTURES:-}/pgp263/keys/alice_pub.asc"
if [ -f "$ref" ]; then
    [ "$(shape "$work/first.asc")" = "$(shape "$ref")" ] || fail "packet shape differs from PGP 2.6.3i's: $(diff <(shape "$work/first.asc") <(shape "$ref"))"
    # Two secret keys each, as PGP 2.6.3i's secret ring holds them (IDEA, simple string-to-key).
    sref="${CORVANE_FIXTURES:-}/pgp263/rings/secring.pgp"
    [ "$(shape "$d/secring.pgp")" = "$(shape "$sref")" ] || fail "secret ring shape differs from PGP 2.6.3i's: $(diff <(shape "$d/secring.pgp") <(shape "$sref"))"
else
    echo "note: no fixtures beside the clone, the comparison with PGP 2.6.3i's key is skipped"
fi

# The maker's key that Setup carries: a listing line, then a PGP 2.x block with a good self-signature.
maker="$here/../../resources/ostrev.asc"
expect_match "$(sed -n 2p "$maker" | tr -d '\r')" '^pub  2048/[0-9A-F]{8} [0-9/]{10} .+$' "maker key listing line"
packets() { pgpdump "$1" | grep -E '^(Old|New):' | sed -E 's/\(.*//'; }
[ "$(packets "$maker" | tr '\n' ' ')" = "Old: Public Key Packet Old: User ID Packet Old: Signature Packet " ] ||
    fail "maker key packets: $(pgpdump "$maker" | grep -E '^(Old|New):')"
grep -E 'Ver [0-9]' <<<"$(pgpdump "$maker")" | grep -vq 'Ver 3' && fail "the maker key has a packet other than version 3"
m="$work/maker"; mkdir -p "$m"; : > "$m/pubring.pgp"; : > "$m/secring.pgp"
gpg_on "$m" --import "$(winpath "$maker")" >/dev/null
expect_match "$(gpg_on "$m" --check-sigs)" "^sig!  " "the maker key's self-signature"

# Bad input: a clear message, nothing written.
printf 'x\n' | python3 "$tool" --user-id $'two\nlines' --pubring "$work/bad.pgp" --secring "$work/bads.pgp" 2>/dev/null && fail "a user ID with a line break was accepted"
[ -e "$work/bad.pgp" ] && fail "a refused key left a ring behind"
python3 "$tool" --user-id 'No Phrase' --secring "$work/nop.pgp" </dev/null 2>/dev/null && fail "a secret ring without a pass phrase was made"
finish
