#!/bin/bash
# Today's OpenPGP keys through the adapter, against the real peer: Debian's gpg 2.2, natively, in
# a home folder of this test. Keys go both ways (gpg's exports added with -ka, the adapter's -kxa
# imported by gpg), every kind of message goes both ways, and after every command PGP 2.6's
# rings still hold nothing but version 3 keys in old-format packets.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/engine_common.sh"
demo="${CORVANE_PGP_DEMO:?}"
[ -f "$demo/gpg.exe" ] || { echo "SKIPPED: the demo PGP folder has no engine"; exit 77; }
if [ ! -f "$engine_dir/rnp/lib/librnp.a" ]; then
    echo "SKIPPED: $(cat "$engine_dir/rnp-unavailable.txt" 2>/dev/null || echo "RNP has not been built")"
    exit 77
fi
peer=/usr/bin/gpg
[ -x "$peer" ] || { echo "SKIPPED: $peer (gpg 2.2) is not installed"; exit 77; }

pgp="$work/pgp"; cwd="$work/cwd"
mkdir -p "$pgp" "$cwd"
# gpg 2.2's homes under a short path of their own: its agent's socket lives there, and a socket
# path has at most 107 characters (a clone at a long path would exceed it).
homes="$(mktemp -d /tmp/gpg22.XXXXXX)"
export GNUPGHOME="$homes/g"
mkdir -m 700 "$GNUPGHOME" "$homes/f"
kill_agents() { gpgconf --kill gpg-agent >/dev/null 2>&1; GNUPGHOME="$homes/f" gpgconf --kill gpg-agent >/dev/null 2>&1; }
trap 'kill_agents; rm -rf "$work" "$homes"' EXIT
cp "$demo"/*.exe "$demo"/*.pgp "$demo"/config.txt "$pgp/"
cp "$pgp/pubring.pgp" "$work/pubring.before"

# a PASS ARGS...: pgp.exe in $cwd as a front-end runs it (PGPPATH, TZ, PGPPASS when given, $say
# as its console input); sets $out and $rc, then checks that PGP 2.6's rings hold only its packets.
say=""
a() {
    local pass="$1"; shift
    out="$(cd "$cwd" && if [ -n "$pass" ]; then export PGPPASS="$pass"; else unset PGPPASS; fi &&
           PGPPATH="$(winpath "$pgp")\\" TZ=GMT0 wine "$pgp/pgp.exe" "$@" < <(printf '%b' "$say") 2>/dev/null | tr -d '\r'
           exit "${PIPESTATUS[0]}")"
    rc=$?
    local r
    for r in pubring.pgp secring.pgp; do
        [ -f "$pgp/$r" ] || continue
        if pgpdump "$pgp/$r" | grep -Eq '^New:|Ver 4|version 4'; then fail "after pgp $*: $r holds a packet PGP 2.6 cannot read"; fi
    done
}
expect_rc() { [ "$rc" = "$1" ] || fail "$2: exit code $rc, want $1; output:"$'\n'"$out"; }
# g ARGS...: gpg 2.2 in the test's home, asking nothing.
g() { "$peer" --batch --yes --no-tty --pinentry-mode loopback --trust-model always "$@" 2>&1; }
w() { winpath "$1"; }

# Two key pairs made by gpg 2.2: Ed25519 with a Cv25519 subkey, RSA 2048 with an RSA subkey; the
# second has two user IDs and an expiry date.
g --passphrase 'ed pass' --quick-gen-key 'Eddie Modern <eddie@example.org>' ed25519 sign 0 >/dev/null
ed="$(g --with-colons --list-keys eddie@example.org | awk -F: '/^fpr/{print $10; exit}')"
g --passphrase 'ed pass' --quick-add-key "$ed" cv25519 encr 0 >/dev/null
g --passphrase 'rsa pass' --quick-gen-key 'Rhea Today <rhea@example.org>' rsa2048 sign 2y >/dev/null
rsa="$(g --with-colons --list-keys rhea@example.org | awk -F: '/^fpr/{print $10; exit}')"
g --passphrase 'rsa pass' --quick-add-key "$rsa" rsa2048 encr 2y >/dev/null
g --passphrase 'rsa pass' --quick-add-uid "$rsa" 'Rhea at Work <rhea@work.example>' >/dev/null
[ -n "$ed" ] && [ -n "$rsa" ] || { echo "FAIL: gpg 2.2 made no keys"; exit 1; }
# Eddie's pair (public and private block in one armored file) is the adapter user's own key;
# Rhea's public key (binary) is a correspondent's.
{ g -a --export "$ed"; g -a --passphrase 'ed pass' --export-secret-keys "$ed"; } > "$cwd/eddie.asc"
g --export "$rsa" > "$cwd/rhea.gpg"
edId="${ed: -8}"; rsaId="${rsa: -8}"

# -- keys into the adapter
a "" -ka "$(w "$cwd/eddie.asc")" +batchmode
expect_rc 0 "-ka of a public and secret key"
expect_match "$out" '^Looking for new keys\.\.\.$' "-ka report"
expect_match "$out" "^pub   255/$edId [0-9/]{10}  Eddie Modern <eddie@example.org>\$" "-ka lists the Ed25519 key"
expect_match "$out" '^ +1 new key\(s\)$' "-ka count"
[ -s "$pgp/pubring.gpg" ] && [ -s "$pgp/secring.gpg" ] || fail "-ka: today's ring pair was not written"
cmp -s "$pgp/pubring.pgp" "$work/pubring.before" || fail "-ka of today's key changed pubring.pgp"
a "" -ka "$(w "$cwd/rhea.gpg")" +batchmode
expect_rc 0 "-ka of a binary public key"
expect_match "$out" "^pub  2048/$rsaId " "-ka lists the RSA key"
a "" -ka "$(w "$cwd/rhea.gpg")" +batchmode
expect_match "$out" '^No new keys or signatures in keyfile\.$' "-ka of a known key"
# A file with both kinds: each key to its own ring.
cp "$cwd/eddie.asc" "$cwd/both.asc"
printf '\n' >> "$cwd/both.asc"
sed -n '/BEGIN PGP PUBLIC KEY BLOCK/,/END PGP PUBLIC KEY BLOCK/p' "$demo/otto.asc" >> "$cwd/both.asc" 2>/dev/null
if [ -f "$demo/otto.asc" ]; then
    a "" -ka "$(w "$cwd/both.asc")" +batchmode
    expect_rc 0 "-ka of a file with both kinds"
    expect_match "$out" 'Otto Outsider' "-ka of both kinds adds PGP 2.6's key"
    pgpdump "$pgp/pubring.pgp" | grep -q 'Otto Outsider' || fail "-ka of both kinds: the PGP 2.6 key is not in pubring.pgp"
fi
# A file it cannot use never ends with 0.
for bad in junk missing cut; do
    case $bad in
    junk) printf 'no keys here\n' > "$cwd/bad.asc" ;;
    missing) rm -f "$cwd/bad.asc" ;;
    cut) head -c 300 "$cwd/rhea.gpg" > "$cwd/bad.asc" ;;
    esac
    a "" -ka "$(w "$cwd/bad.asc")" +batchmode
    [ "$rc" != 0 ] || fail "-ka of a file it could not use ($bad) ended with 0: $out"
done
# Curve keys are listed with their curve's size.
for curve in nistp256:256 nistp384:384 nistp521:521 brainpoolP256r1:256; do
    g --passphrase '' --quick-gen-key "Curve ${curve%:*} <${curve%:*}@example.org>" "${curve%:*}" sign 0 >/dev/null
    g --export "${curve%:*}@example.org" > "$cwd/curve.gpg"
    a "" -ka "$(w "$cwd/curve.gpg")" +batchmode
    expect_match "$out" "^pub +${curve#*:}/[0-9A-F]{8} [0-9/]{10}  Curve ${curve%:*} " "-ka of a ${curve%:*} key"
done
# A photo ID (a user attribute packet) is kept but not shown; a secret key in binary is added; a
# key its owner revoked is listed as revoked and refused as a recipient.
g --passphrase 'pia pass' --quick-gen-key 'Pia Photo <pia@example.org>' ed25519 sign 0 >/dev/null
pia="$(g --with-colons --list-keys pia@example.org | awk -F: '/^fpr/{print $10; exit}')"
g --passphrase 'pia pass' --quick-add-key "$pia" cv25519 encr 0 >/dev/null
printf '\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xd9' > "$homes/pia.jpg"
printf 'addphoto\n%s\nsave\n' "$homes/pia.jpg" |
    g --passphrase 'pia pass' --command-fd 0 --edit-key "$pia" >/dev/null
g --passphrase 'pia pass' --quick-add-uid "$pia" 'Pia Second <pia2@example.org>' >/dev/null
g --export-secret-keys --passphrase 'pia pass' "$pia" > "$cwd/pia.gpg"
pgpdump "$cwd/pia.gpg" | grep -q 'User Attribute Packet' || fail "gpg 2.2 made no photo ID for the test"
a "" -ka "$(w "$cwd/pia.gpg")" +batchmode
expect_rc 0 "-ka of a binary secret key with a photo ID"
a "" -kvv Pia +batchmode
expect_match "$out" '^pub   255/.* Pia Photo <pia@example.org>$' "-kvv of a key with a photo ID"
grep -Eiq '\(photo\)|jpeg|attribute|\[image' <<<"$out" && fail "-kvv shows the photo ID: $out"
a "" -kxa Pia "$(w "$cwd/pia-out")" +batchmode
grep -q '(photo)' <<<"$out" && fail "-kxa names the photo ID as a user ID: $out"
pgpdump "$cwd/pia-out.asc" | grep -q 'User Attribute Packet' || fail "-kxa left the photo ID out"
printf 'For Pia\n' > "$cwd/p.txt"
g -r "$pia" -o "$cwd/p.gpg" -e "$cwd/p.txt" >/dev/null
a 'pia pass' p.gpg +batchmode
cmp -s "$cwd/p" "$cwd/p.txt" || fail "the binary secret key does not decrypt: $out"
g --passphrase '' --quick-gen-key 'Rex Revoked <rex@example.org>' rsa2048 default 0 >/dev/null
rex="$(g --with-colons --list-keys rex@example.org | awk -F: '/^fpr/{print $10; exit}')"
sed 's/^:-----BEGIN/-----BEGIN/' "$GNUPGHOME/openpgp-revocs.d/$rex.rev" | g --import >/dev/null
g -a --export "$rex" > "$cwd/rex.asc"
a "" -ka "$(w "$cwd/rex.asc")" +batchmode
expect_rc 0 "-ka of a revoked key"
a "" -kv Rex +batchmode
expect_match "$out" '\*\*\* KEY REVOKED \*\*\*' "-kv of a revoked key"
a "" -ea p.txt Rex +batchmode
[ "$rc" != 0 ] && [ ! -e "$cwd/p.asc" ] || fail "encrypting to a revoked key: exit $rc: $out"

# -- listings and extraction
a "" -kv Eddie +batchmode
expect_rc 0 "-kv"
expect_match "$out" "^pub   255/$edId [0-9/]{10} Eddie Modern <eddie@example.org>\$" "-kv line"
a "" -kv Rhea +batchmode
expect_match "$out" '^ +Rhea at Work <rhea@work.example>$' "-kv shows the second user ID"
a "" -kvv Rhea +batchmode
expect_match "$out" "^sig       $rsaId             Rhea Today <rhea@example.org>\$" "-kvv shows the certifications"
a "" -kc Eddie +batchmode
expect_rc 0 "-kc"
expect_match "$out" "^sig!      $edId [0-9/]{10}  Eddie Modern <eddie@example.org>\$" "-kc checks the certification"
# -ks that mixes the kinds is refused with the reason.
a "" -ks 'Second Demo' -u Eddie +batchmode
expect_rc 18 "-ks of a PGP 2.6 key by today's key"
expect_match "$out" 'cannot certify a PGP 2.6 key' "-ks of a PGP 2.6 key by today's key"
a "" -ks Rhea -u 'Corvane Demo' +batchmode
expect_rc 18 "-ks of today's key by a PGP 2.6 key"
expect_match "$out" 'A PGP 2.6 key cannot certify a key of today' "-ks of today's key by a PGP 2.6 key"
# -ks by one's own key of today's kind: PGP's questions, a version 4 certification in today's
# ring that gpg 2.2 checks good. A wrong pass phrase (typed) and a "no" change nothing.
before="$(md5sum < "$pgp/pubring.gpg")"
say='y\nnot it\n' a "" -ks 'rhea@work' -u Eddie
expect_rc 18 "-ks with a wrong pass phrase"
expect_match "$out" '^Enter pass phrase: $' "-ks asks for the pass phrase"
expect_match "$out" 'Error:  Bad pass phrase\.$' "-ks with a wrong pass phrase"
say='n\n' a 'ed pass' -ks 'rhea@work' -u Eddie
expect_rc 18 "-ks answered no"
[ "$(md5sum < "$pgp/pubring.gpg")" = "$before" ] || fail "a failed -ks changed today's ring"
say='y\n' a 'ed pass' -ks 'rhea@work' -u Eddie
expect_rc 0 "-ks by today's key"
expect_match "$out" '^Key for user ID: Rhea at Work <rhea@work\.example>$' "-ks names the matching user ID"
expect_match "$out" "^2048-bit key, key ID $rsaId, created [0-9/]{10}\$" "-ks names the key"
expect_match "$out" 'above user ID \(y/N\)\? ' "-ks asks"
expect_match "$out" "^255-bit key, key ID $edId, created [0-9/]{10}\$" "-ks names the signer's key"
expect_match "$out" '^Key signature certificate added\.$' "-ks report"
grep -q 'Enter pass phrase' <<<"$out" && fail "-ks asked for the pass phrase PGPPASS gave"
cert="$(pgpdump "$pgp/pubring.gpg" | sed -n '/Rhea at Work/,/User ID Packet/p')"
for want in 'Ver 4 - new' 'Sig type - Generic certification of a User ID and Public Key packet\(0x10\)' \
    'Hash alg - SHA256' 'Hashed Sub: issuer fingerprint\(sub 33\)' "Key ID - 0x${ed: -16}" \
    'Hashed Sub: signature creation time'; do
    expect_match "$cert" "$want" "-ks's certification"
done
# A user ID after a photo ID: the certification goes to that user ID, not to the photo.
say='y\n' a 'ed pass' -ks 'pia2@' -u Eddie
expect_rc 0 "-ks of a user ID after a photo ID"
expect_match "$out" '^Key for user ID: Pia Second <pia2@example\.org>$' "-ks of a user ID after a photo ID"
expect_match "$(pgpdump "$pgp/pubring.gpg" | sed -n '/Pia Second/,/Public Subkey Packet/p')" "Key ID - 0x${ed: -16}" \
    "-ks certified the user ID after the photo ID"
# As Corvane's signatures window asks for them (the key named by its fingerprint).
a "" -kc "0x$rsa" +batchmode
expect_match "$out" "^sig!      $edId [0-9/]{10}  Eddie Modern <eddie@example.org>\$" "-kc checks today's certification"
a "" -kvv "0x$rsa" +batchmode
expect_match "$out" "^sig       $edId             Eddie Modern <eddie@example.org>\$" "-kvv lists today's certification"
say='y\n' a 'ed pass' -ks 'rhea@work' -u Eddie
expect_rc 18 "-ks twice"
expect_match "$out" "Key is already signed by user 'Eddie Modern <eddie@example.org>'\." "-ks twice"
# Named as Corvane names keys (whole fingerprints): the first user ID; the pass phrase from -z.
say='y\n' a "" -ks "0x$rsa" -u "0x$ed" -z 'ed pass'
expect_rc 0 "-ks by fingerprints"
expect_match "$out" '^Key for user ID: Rhea Today <rhea@example\.org>$' "-ks by fingerprint certifies the first user ID"
a "" -kxa Rhea "$(w "$cwd/rhea-certified")" +batchmode
sed -n '/BEGIN PGP PUBLIC KEY BLOCK/,/END PGP PUBLIC KEY BLOCK/p' "$cwd/eddie.asc" > "$cwd/eddie-public.asc"
GNUPGHOME="$homes/f" bash -c 'g() { "$1" --batch --no-tty "${@:2}" 2>&1; }; g "$1" --import "$2"; g "$1" --import "$3";
    g "$1" --with-colons --check-sigs "$4"' _ "$peer" "$cwd/eddie-public.asc" "$cwd/rhea-certified.asc" "$rsa" > "$work/checked.txt"
[ "$(grep -cE "^sig:!::(22|1):${ed: -16}:[0-9]+::::Eddie Modern <eddie@example.org>:10x:" "$work/checked.txt")" = 2 ] ||
    fail "gpg 2.2 --check-sigs does not find both certifications good: $(cat "$work/checked.txt")"
grep -rlF -- "ed pass" "$pgp" "$cwd" && fail "a file holds the pass phrase"
# Without a user ID, and for one that names keys of both kinds, both rings are listed.
a "" -kv +batchmode
expect_rc 0 "-kv of both rings"
expect_match "$out" "^Key ring: '.*pubring\.pgp'\$" "-kv lists PGP 2.6's ring"
expect_match "$out" "^Key ring: '.*pubring\.gpg'\$" "-kv lists today's ring"
a "" -kv example +batchmode
expect_rc 1 "-kv matching keys of both kinds"
expect_match "$out" 'Second Demo' "-kv example finds the PGP 2.6 key"
expect_match "$out" 'Eddie Modern' "-kv example finds today's key"
a "" -kv nobody-has-this +batchmode
expect_rc 67 "-kv matching no key"
a "" -kvc "0x$rsa" +batchmode
expect_rc 0 "-kvc by fingerprint"
grouped="$(sed -E 's/(....)/\1 /g; s/ $//' <<<"$rsa" | sed -E 's/^((.... ){4}....) /\1  /')"
expect_match "$out" "Key fingerprint = $grouped\$" "-kvc shows the 40-digit fingerprint"
a "" -kxa Rhea "$(w "$cwd/rhea-out")" +batchmode
expect_rc 0 "-kxa"
[ -f "$cwd/rhea-out.asc" ] || fail "-kxa wrote no .asc file"
GNUPGHOME="$homes/f" bash -c '"$1" --batch --import "$2" 2>&1; "$1" --with-colons --list-keys 2>&1' _ "$peer" "$cwd/rhea-out.asc" > "$work/fresh.txt"
grep -q "^fpr:*$rsa:" "$work/fresh.txt" || fail "gpg 2.2 did not import -kxa's key: $(cat "$work/fresh.txt")"
grep -q '^sub:' "$work/fresh.txt" || fail "-kxa left the subkey out"

# -- owner trust and validity, kept in today's ring as PGP 2.6 keeps them in its own
pgpdump "$cwd/rhea-out.asc" | grep -q 'Trust Packet' && fail "-kxa exported a trust packet"
pgpdump "$pgp/pubring.gpg" | grep -q 'Trust Packet' || fail "today's ring holds no trust packets"
# trust_line KEYID: the key's line of -kc's table of today's ring.
trust_line() { a "" -kc +batchmode; sed -n "/pubring\.gpg/,\$p" <<<"$out" | grep -E "^. $1 "; }
expect_match "$(trust_line "$edId")" "^\* $edId ultimate  complete  Eddie Modern" "one's own key is ultimately trusted and valid"
# Vera's key, new to the ring, no one certified; Eddie (one's own key) certifies it later, and Vera
# as an introducer certifies Mara's.
g --passphrase 'vera pass' --quick-gen-key 'Vera Unsure <vera@example.org>' ed25519 sign 0 >/dev/null
vera="$(g --with-colons --list-keys vera@example.org | awk -F: '/^fpr/{print $10; exit}')"
g --passphrase 'vera pass' --quick-add-key "$vera" cv25519 encr 0 >/dev/null
veraId="${vera: -8}"
g -a --export "$vera" > "$cwd/vera.asc"
a "" -ka "$(w "$cwd/vera.asc")" +batchmode
expect_match "$(trust_line "$veraId")" "^  $veraId undefined undefined Vera Unsure" "a correspondent's key starts undefined"
printf 'to be encrypted\n' > "$cwd/t.txt"
a "" -ea t.txt Vera -o t1 +batchmode
expect_rc 0 "batch encryption to a key that is not valid"
expect_match "$out" '^WARNING:  Because this public key is not certified with a trusted$' "the warning for a key that is not valid"
say='n\n' a "" -ea t.txt Vera -o t2
expect_rc 21 "encryption to a key that is not valid, answered no"
expect_match "$out" 'Are you sure you want to use this public key \(y/N\)\?' "the question for a key that is not valid"
[ ! -e "$cwd/t2.asc" ] || fail "encryption answered no wrote a file"
# Owner trust: PGP 2.6's question; the answer is kept through later saves of the ring.
say='3\n' a "" -ke Vera
expect_rc 0 "-ke on someone else's key of today's kind"
expect_match "$out" "^Current trust for this key's owner is: undefined\$" "-ke names the current trust"
expect_match "$out" 'Public key ring updated\.$' "-ke report"
expect_match "$(trust_line "$veraId")" "^  $veraId marginal  undefined Vera Unsure" "-ke's trust is kept"
# Validity from certifications that RNP checks: Vera, certified by one's own key, is valid; Mara,
# certified by Vera as a marginal introducer, is marginally valid, complete once Vera is trusted always.
g --passphrase 'ed pass' -u "$ed" --quick-sign-key "$vera" >/dev/null
g --passphrase 'mara pass' --quick-gen-key 'Mara Marginal <mara@example.org>' ed25519 sign 0 >/dev/null
mara="$(g --with-colons --list-keys mara@example.org | awk -F: '/^fpr/{print $10; exit}')"
g --passphrase 'mara pass' --quick-add-key "$mara" cv25519 encr 0 >/dev/null
g --passphrase 'vera pass' -u "$vera" --quick-sign-key "$mara" >/dev/null
{ g -a --export "$vera"; g -a --export "$mara"; } > "$cwd/certified.asc"
a "" -ka "$(w "$cwd/certified.asc")" +batchmode
expect_rc 0 "-ka of certified keys"
expect_match "$(trust_line "$veraId")" "^  $veraId marginal  complete  Vera Unsure" "certified by one's own key: valid, trust kept"
expect_match "$(trust_line "${mara: -8}")" "^  ${mara: -8} undefined marginal  Mara Marginal" "one marginal introducer: marginal"
a "" -ea t.txt Vera -o t3 +batchmode
grep -q 'WARNING:  Because' <<<"$out" && fail "encryption to a valid key warned: $out"
a "" -ea t.txt Mara -o t4 +batchmode
expect_match "$out" '^WARNING:  Because this public key is not certified with enough trusted$' "the warning for a marginal key"
say='y\n' a "" -ea t.txt Mara -o t5
expect_rc 0 "encryption to a marginal key, answered yes"
a "" -ea t.txt Mara -o t6 +batchmode
expect_match "$out" '^But you previously approved using this public key anyway\.$' "a yes is remembered"
say='4\n' a "" -ke Vera
expect_match "$(trust_line "${mara: -8}")" "^  ${mara: -8} undefined complete  Mara Marginal" "a completely trusted introducer: complete"
cp "$pgp/config.txt" "$work/config.before"
printf 'Completes_Needed = 2\r\n' >> "$pgp/config.txt"
expect_match "$(trust_line "${mara: -8}")" "^  ${mara: -8} undefined marginal  Mara Marginal" "config.txt's Completes_Needed counts"
cp "$work/config.before" "$pgp/config.txt"
# -kd on someone else's key: disabled (not found for encryption, "pub-" in listings), enabled again.
say='y\n' a "" -kd Vera
expect_rc 0 "-kd on someone else's key of today's kind"
a "" -kv Vera +batchmode
expect_match "$out" "^pub-  255/$veraId " "-kv shows a disabled key"
a "" -ea t.txt Vera -o t7 +batchmode
expect_rc 21 "encryption to a disabled key"
say='y\n' a "" -kd Vera
expect_match "$out" 'Key is already disabled\.' "-kd of a disabled key offers to enable it"
a "" -kv Vera +batchmode
expect_match "$out" "^pub   255/$veraId " "-kd enabled the key again"
# A hostile trust packet in today's ring is dropped; the ring stays readable, by gpg 2.2 too.
python3 - "$pgp/pubring.gpg" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
# After the first key's trust: a trust packet too long, one empty, one of the new format.
if d[0] == 0x99:
    at = 3 + (d[1] << 8 | d[2])
else:   # a new-format header with a one- or two-byte length
    at = 2 + d[1] if d[1] < 192 else 3 + ((d[1] - 192) << 8) + d[2] + 192
assert d[at:at + 2] == b"\xb0\x01", "no trust packet after the first key"
at += 3
open(sys.argv[1], "wb").write(d[:at] + b"\xb0\x05\xff\xff\xff\xff\xff" + b"\xb0\x00" + b"\xcc\x01\x07" + d[at:])
PY
[ $? = 0 ] || fail "the hostile trust packets could not be put into today's ring"
a "" -kv +batchmode
expect_rc 0 "-kv of a ring with hostile trust packets"
expect_match "$out" 'Vera Unsure' "-kv of a ring with hostile trust packets"
say='4\n' a "" -ke Mara
expect_rc 0 "-ke on a ring with hostile trust packets"
pgpdump "$pgp/pubring.gpg" | grep -q 'Trust Packet(tag 12)(5 bytes)\|Trust Packet(tag 12)(0 bytes)' &&
    fail "the hostile trust packets were written back"
GNUPGHOME="$homes/f" "$peer" --batch --import "$pgp/pubring.gpg" > "$work/ring-import.txt" 2>&1 ||
    fail "gpg 2.2 cannot read today's ring: $(cat "$work/ring-import.txt")"

# -- messages from the adapter, read by gpg 2.2
text=$'Dear Rhea,\r\n- a line with a dash\r\nlast line\r\n'
printf '%s' "$text" > "$cwd/m.txt"
a "" -eat m.txt Rhea +batchmode
expect_rc 0 "-eat"
expect_match "$out" "^2048-bit key, key ID $rsaId, created" "-eat names the recipient"
pgpdump "$cwd/m.asc" | grep -q 'Symmetrically Encrypted and MDC Packet' || fail "-eat wrote no integrity-protected data"
res="$(g --verbose --passphrase 'rsa pass' -o "$work/eat.out" -d "$cwd/m.asc")"
expect_match "$res" 'AES256' "-eat's cipher"
cmp -s "$work/eat.out" "$cwd/m.txt" || fail "gpg read -eat with another text"
rm -f "$cwd/m.asc"
a 'ed pass' -es m.txt Rhea -u Eddie +batchmode
expect_rc 0 "-es"
res="$(g --passphrase 'rsa pass' -o "$work/es.out" -d "$cwd/m.pgp")"
expect_match "$res" 'Good signature from "Eddie Modern <eddie@example.org>"' "gpg checks -es"
cmp -s "$work/es.out" "$cwd/m.txt" || fail "gpg read -es with another text"
a 'ed pass' -sta m.txt -u Eddie +batchmode
expect_rc 0 "-sta"
expect_match "$(tr -d '\r' < "$cwd/m.asc")" '^Hash: SHA256$' "the clear signature's Hash header"
expect_match "$(g --verify "$cwd/m.asc")" 'Good signature from "Eddie Modern' "gpg checks -sta"
sed 's/last line/last lime/' "$cwd/m.asc" > "$cwd/bad.asc"
expect_match "$(g --verify "$cwd/bad.asc")" 'BAD signature' "gpg finds a changed clear-signed text"
rm -f "$cwd/m.asc"
a 'ed pass' -sb m.txt -u Eddie +batchmode
expect_rc 0 "-sb"
expect_match "$(g --verify "$cwd/m.sig" "$cwd/m.txt")" 'Good signature from "Eddie Modern' "gpg checks -sb"
a 'ed pass' -sa m.txt -u Eddie +batchmode
expect_rc 0 "-sa"
expect_match "$(g -o "$work/sa.out" -d "$cwd/m.asc")" 'Good signature from "Eddie Modern' "gpg checks -sa"
cmp -s "$work/sa.out" "$cwd/m.txt" || fail "gpg read -sa with another text"
rm -f "$cwd/m.asc"
a 'wrong pass' -sb m.txt -u Eddie +batchmode
expect_rc 20 "-sb with a wrong pass phrase"
expect_match "$out" 'Bad pass phrase' "-sb with a wrong pass phrase"

# -- messages from gpg 2.2, read by the adapter
printf 'From gpg 2.2\nsecond line\n' > "$cwd/g.txt"
g -a -r "$ed" -o "$cwd/g1.asc" -e "$cwd/g.txt" >/dev/null
a 'ed pass' g1.asc +batchmode
expect_rc 1 "decrypting gpg's message (unsigned, batch)"
expect_match "$out" "^255-bit key, key ID $edId, created" "the decrypting key"
cmp -s "$cwd/g1" "$cwd/g.txt" || fail "gpg's message decrypted to another text"
g --passphrase 'rsa pass' -u "$rsa" -r "$ed" -o "$cwd/g2.gpg" -se "$cwd/g.txt" >/dev/null
a 'ed pass' g2.gpg +batchmode
expect_rc 0 "decrypting and checking gpg's signed message"
expect_match "$out" '^Good signature from user "Rhea Today <rhea@example.org>"\.$' "gpg's signature is good"
expect_match "$out" "^Signature made [0-9/]{10} [0-9:]{5} GMT using 2048-bit key, key ID $rsaId\$" "signature line"
cmp -s "$cwd/g2" "$cwd/g.txt" || fail "gpg's signed message decrypted to another text"
g --passphrase 'rsa pass' -u "$rsa" -o "$cwd/g6.gpg" -s "$cwd/g.txt" >/dev/null
a "" g6.gpg +batchmode
expect_rc 0 "checking gpg's signed message"
expect_match "$out" '^Good signature from user "Rhea Today' "gpg's signed message is good"
cmp -s "$cwd/g6" "$cwd/g.txt" || fail "gpg's signed message gave another text"
g --passphrase 'rsa pass' -u "$rsa" -o "$cwd/g3.asc" --clearsign "$cwd/g.txt" >/dev/null
a "" g3.asc +batchmode
expect_rc 0 "checking gpg's clear signature"
expect_match "$out" '^Good signature from user "Rhea Today' "gpg's clear signature is good"
sed 's/second line/second lime/' "$cwd/g3.asc" > "$cwd/g4.asc"
a "" g4.asc +batchmode
expect_rc 1 "a changed clear-signed text"
expect_match "$out" 'Bad signature from user "Rhea Today' "a changed clear-signed text is bad"
g --passphrase 'ed pass' -u "$ed" -o "$cwd/g.txt.sig" -b "$cwd/g.txt" >/dev/null
a "" g.txt.sig +batchmode
expect_rc 0 "checking gpg's separate signature"
expect_match "$out" "^Signature made .* using 255-bit key, key ID $edId\$" "an Ed25519 signature's line"
# A signature whose hash is no longer safe (SHA-1) is reported as weak, not as bad, and is not good.
g --passphrase 'rsa pass' -u "$rsa" --digest-algo SHA1 -o "$cwd/g.txt.sig" -b "$cwd/g.txt" >/dev/null
a "" g.txt.sig +batchmode
expect_rc 1 "a SHA-1 signature"
expect_match "$out" '^WARNING: Weak signature from user "Rhea Today' "a SHA-1 signature is weak"
expect_match "$out" 'made with SHA1, which is no longer safe' "the weak hash is named"
grep -q 'Bad signature' <<<"$out" && fail "a SHA-1 signature was called bad"
g --passphrase 'sym pass' -o "$cwd/g5.gpg" -c "$cwd/g.txt" >/dev/null
a "" g5.gpg -z 'sym pass' +batchmode
expect_match "$out" 'File is conventionally encrypted' "gpg's conventional message"
cmp -s "$cwd/g5" "$cwd/g.txt" || fail "gpg's conventional message decrypted to another text"
g --passphrase 'sym pass' --s2k-cipher-algo AES256 --s2k-digest-algo SHA512 --compress-algo BZIP2 \
    -o "$cwd/g7.gpg" -c "$cwd/g.txt" >/dev/null
a "" g7.gpg -z 'sym pass' +batchmode
cmp -s "$cwd/g7" "$cwd/g.txt" || fail "gpg's AES-256, SHA-512 conventional message decrypted to another text: $out"
# Without the key's pass phrase, or without the key (a recipient gpg hid), PGP's reason: nothing
# was changed.
g -r "$ed" --throw-keyids -o "$cwd/hidden.gpg" -e "$cwd/g.txt" >/dev/null
for no in 'g1.asc::Bad pass phrase' 'g1.asc:wrong:Bad pass phrase' 'hidden.gpg:ed pass:You do not have the secret key' \
          'g5.gpg:-z wrong:You need a pass phrase to decrypt'; do
    IFS=: read -r file pass want <<<"$no"
    if [ "${pass#-z }" != "$pass" ]; then a "" "$file" -o none-out -z "${pass#-z }" +batchmode; else a "$pass" "$file" -o none-out +batchmode; fi
    [ "$rc" != 0 ] && [ ! -s "$cwd/none-out" ] || fail "$file without its key or pass phrase gave text"
    expect_match "$out" "$want" "$file ($pass): the reason"
    grep -q 'integrity' <<<"$out" && fail "$file ($pass) was called changed: $out"
done

# Every compression today's programs use, and every hash that is not weak, read and checked.
for z in ZIP ZLIB BZIP2; do
    rm -f "$cwd/z.gpg" "$cwd/z"
    g --compress-algo "$z" -r "$ed" -o "$cwd/z.gpg" -e "$cwd/g.txt" >/dev/null
    a 'ed pass' z.gpg +batchmode
    cmp -s "$cwd/z" "$cwd/g.txt" || fail "a $z-compressed message from gpg decrypted to another text: $out"
done
for h in SHA224 SHA256 SHA384 SHA512 MD5; do
    rm -f "$cwd/g.txt.sig"
    g --passphrase 'rsa pass' -u "$rsa" --digest-algo "$h" -o "$cwd/g.txt.sig" -b "$cwd/g.txt" >/dev/null
    a "" g.txt.sig +batchmode
    if [ "$h" = MD5 ]; then
        expect_match "$out" '^WARNING: Weak signature from user "Rhea Today' "an MD5 signature is weak"
        grep -q 'Bad signature' <<<"$out" && fail "an MD5 signature was called bad"
    else
        expect_rc 0 "a $h signature"
        expect_match "$out" '^Good signature from user "Rhea Today' "a $h signature is good"
    fi
done

# A changed message, and one without integrity protection, give no text and a clear error.
g -r "$ed" -o "$cwd/t.gpg" -e "$cwd/g.txt" >/dev/null
python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[-5] ^= 1; open(sys.argv[2], "wb").write(d)' \
    "$cwd/t.gpg" "$cwd/t1.gpg"
g --rfc2440 --cipher-algo CAST5 -r "$ed" -o "$cwd/t2.gpg" -e "$cwd/g.txt" >/dev/null
for t in t1 t2; do
    a 'ed pass' "$t.gpg" +batchmode
    expect_rc 32 "$t: a message without a good integrity check"
    expect_match "$out" 'integrity check failed, or it has none' "$t: the integrity error"
    [ ! -e "$cwd/$t" ] || fail "$t: a message without a good integrity check gave text"
done

# -- an expired key is refused as a recipient with that reason, before anything is written
g --faked-system-time 20200101T000000! --passphrase 'old pass' --quick-gen-key 'Olga Expired <olga@example.org>' rsa2048 default 1y >/dev/null
g -a --export olga@example.org > "$cwd/olga.asc"
a "" -ka "$(w "$cwd/olga.asc")" +batchmode
expect_rc 0 "-ka of an expired key"
rm -f "$cwd/m.asc"
a "" -ea m.txt Olga +batchmode
expect_rc 21 "encrypting to an expired key"
expect_match "$out" 'Sorry, the key of "Olga Expired <olga@example.org>" expired on 2020/12/31\.$' "the expiry is the reason"
[ ! -e "$cwd/m.asc" ] || fail "encrypting to an expired key wrote a file"
g --faked-system-time 20200101T000000! --passphrase 'xan pass' --quick-gen-key 'Xan Expired <xan@example.org>' ed25519 sign 1y >/dev/null
g --passphrase 'xan pass' -a --export-secret-keys xan@example.org > "$cwd/xan.asc"
a "" -ka "$(w "$cwd/xan.asc")" +batchmode
a 'xan pass' -sb m.txt -o xan.sig -u Xan +batchmode
expect_rc 20 "-sb by an expired key"
expect_match "$out" 'This key expired on 2020/12/31: it makes no more signatures\.$' "-sb by an expired key"
# A key whose only encryption subkey expired, and one for signatures only, each with its reason.
g --faked-system-time 20200101T000000! --passphrase '' --quick-gen-key 'Sue Sub <sue@example.org>' ed25519 sign 0 >/dev/null
sue="$(g --with-colons --list-keys sue@example.org | awk -F: '/^fpr/{print $10; exit}')"
g --faked-system-time 20200101T000000! --passphrase '' --quick-add-key "$sue" cv25519 encr 1y >/dev/null
g -a --export "$sue" > "$cwd/sue.asc"
a "" -ka "$(w "$cwd/sue.asc")" +batchmode
for no in 'Sue:can no longer encrypt: its encryption subkey expired' 'nistp256:is for signatures only'; do
    a "" -ea m.txt "${no%%:*}" +batchmode
    expect_rc 21 "encrypting to ${no%%:*}"
    expect_match "$out" "Sorry, the key of \".*\" ${no#*:}" "encrypting to ${no%%:*}: the reason"
    [ ! -e "$cwd/m.asc" ] || fail "encrypting to ${no%%:*} wrote a file"
done

# -- recipients of both kinds: refused before anything is written
a "" -ea m.txt Rhea 'Second Demo' +batchmode
expect_rc 22 "recipients of both kinds"
expect_match "$out" "^  D1EC7047 Second Demo|^  [0-9A-F]{8} Second Demo" "the PGP 2.6 key is named"
expect_match "$out" "^  $rsaId Rhea Today" "today's key is named"
expect_match "$out" '^Encrypt to each kind separately\.$' "recipients of both kinds: the way out"
[ ! -e "$cwd/m.asc" ] || fail "recipients of both kinds: a file was written"

# -- -kg makes today's key first: Ed25519 with a Cv25519 subkey (Enter), or RSA 3072 (2)
say='\nNew Today <new@example.org>\nnew pass\nnew pass\n' a "" -kg
expect_rc 0 "-kg of today's kind"
expect_match "$out" 'Current OpenPGP programs read it; PGP 2.6 does not\.' "-kg says which programs read each kind"
expect_match "$out" '^Key generation completed\.$' "-kg completes"
cmp -s "$pgp/pubring.pgp" "$work/pubring.before" || pgpdump "$pgp/pubring.pgp" | grep -q 'New Today' &&
    fail "-kg of today's kind wrote into pubring.pgp"
say='2\nRsa Today <rsat@example.org>\nrsat pass\nrsat pass\n' a "" -kg
expect_rc 0 "-kg of an RSA 3072 key"
a "" -kv Today +batchmode
expect_match "$out" '^pub   255/[0-9A-F]{8} [0-9/]{10} New Today <new@example.org>$' "-kv of the new Ed25519 key"
expect_match "$out" '^pub  3072/[0-9A-F]{8} [0-9/]{10} Rsa Today <rsat@example.org>$' "-kv of the new RSA 3072 key"
a "" -kxa "New Today" "$(w "$cwd/new-today")" +batchmode
g --import "$cwd/new-today.asc" >/dev/null
g -a -r new@example.org -o "$cwd/n.asc" -e "$cwd/g.txt" >/dev/null
a 'new pass' n.asc +batchmode
cmp -s "$cwd/n" "$cwd/g.txt" || fail "gpg's message to the key -kg made decrypted to other text: $out"
a 'new pass' -sb m.txt -o new.sig -u "New Today" +batchmode
expect_match "$(g --verify "$cwd/new.sig" "$cwd/m.txt")" 'Good signature from "New Today' "gpg checks the new key's signature"

# -- -ke on one's own key: a new user ID, certified by the key, and a new pass phrase (subkey too)
say='y\nEddie at Home <eddie@home.example>\nn\ny\ned new\ned new\n' a 'ed pass' -ke Eddie
expect_rc 0 "-ke on one's own key"
expect_match "$out" '^Public key ring updated\.$' "-ke report"
a "" -kxa Eddie "$(w "$cwd/eddie-out")" +batchmode
res="$(g --import "$cwd/eddie-out.asc"; g --with-colons --list-keys "$ed")"
expect_match "$res" '^uid:.*Eddie at Home <eddie@home\.example>' "gpg 2.2 takes the new user ID with its certification"
rm -f "$cwd/g1"
a 'ed new' g1.asc +batchmode
cmp -s "$cwd/g1" "$cwd/g.txt" || fail "the new pass phrase does not unlock the encryption subkey: $out"
a 'ed pass' -sb m.txt -o old.sig -u Eddie +batchmode
expect_rc 20 "the old pass phrase after -ke"
a "" -ke Rhea +batchmode
[ "$rc" != 0 ] || fail "-ke of someone else's key without an answer ended with 0"

# -- -kd on one's own key revokes it
say='y\n' a 'ed new' -kd Eddie
expect_rc 0 "-kd on one's own key"
expect_match "$out" '^Key compromise certificate created\.$' "-kd report"
a "" -kv Eddie +batchmode
expect_match "$out" "^pub   255/$edId [0-9/]{10} \*\*\* KEY REVOKED \*\*\*\$" "-kv shows the revocation"
a "" -kxa Eddie "$(w "$cwd/eddie-revoked")" +batchmode
res="$(g --import "$cwd/eddie-revoked.asc"; g --with-colons --list-keys "$ed")"
expect_match "$res" '^pub:r:' "gpg 2.2 takes the revocation"
a 'ed new' -sb m.txt -o revoked.sig -u Eddie +batchmode
expect_rc 20 "-sb by a revoked key"
expect_match "$out" 'This key has been revoked: it makes no more signatures\.$' "-sb by a revoked key"
grep -q 'Bad pass phrase' <<<"$out" && fail "-sb by a revoked key was told as a wrong pass phrase"
say='y\n' a 'ed new' -ks 'New Today' -u Eddie
expect_rc 18 "-ks by a revoked key"
expect_match "$out" 'This signing key has been revoked' "-ks by a revoked key"

# -- a revocation certificate as gpg 2.2 issues it (a lone signature) revokes the key it is for;
# one for a key the ring does not hold is a file it cannot use
sed 's/^:-----BEGIN/-----BEGIN/' "$GNUPGHOME/openpgp-revocs.d/$rsa.rev" > "$cwd/rhea.rev"
a "" -ka "$(w "$cwd/rhea.rev")" +batchmode
expect_rc 0 "-ka of a revocation certificate"
expect_match "$out" '^Key has been revoked\.$' "-ka of a revocation certificate"
expect_match "$out" '^ +1 new revocation\(s\)$' "-ka of a revocation certificate counts it"
a "" -kv Rhea +batchmode
expect_match "$out" "^pub  2048/$rsaId [0-9/]{10} \*\*\* KEY REVOKED \*\*\*\$" "-kv after the revocation certificate"
a "" -ka "$(w "$cwd/rhea.rev")" +batchmode
expect_rc 0 "-ka of a known revocation"
expect_match "$out" '^No new keys or signatures in keyfile\.$' "-ka of a known revocation"
g --passphrase '' --quick-gen-key 'Vic Elsewhere <vic@example.org>' ed25519 sign 0 >/dev/null
vic="$(g --with-colons --list-keys vic@example.org | awk -F: '/^fpr/{print $10; exit}')"
sed 's/^:-----BEGIN/-----BEGIN/' "$GNUPGHOME/openpgp-revocs.d/$vic.rev" > "$cwd/vic.rev"
a "" -ka "$(w "$cwd/vic.rev")" +batchmode
[ "$rc" != 0 ] || fail "-ka of a revocation for a key the ring does not hold ended with 0: $out"

# -- removing: of a key with two user IDs the one chosen, then a whole key with its secret key
say='n\nn\ny\n' a "" -kr Rhea
expect_rc 0 "-kr of a user ID"
expect_match "$out" '^User ID removed from key ring\.$' "-kr of a user ID"
a "" -kv Rhea +batchmode
expect_match "$out" 'Rhea Today' "-kr kept the other user ID"
grep -q 'Rhea at Work' <<<"$out" && fail "-kr left the chosen user ID"
say='y\ny\n' a "" -kr Eddie
expect_rc 0 "-kr of a key pair"
expect_match "$out" '^Key removed from secret key ring\.$' "-kr of a key pair"
a "" -kv Eddie +batchmode
expect_rc 67 "-kv of a removed key"
a 'ed new' -sb m.txt -o gone.sig -u Eddie +batchmode
expect_rc 20 "signing with a removed key pair"
expect_match "$out" "Key matching userid 'Eddie' not found in file '.*secring\.(pgp|gpg)'" "-kr took the secret key too"

finish
