#!/bin/bash
# The adapter's key commands with the real engine: the rings they leave in PGP 2.6's form (a
# one-byte trust packet after key, user ID and certification, new keys at the front), PGP's
# console texts and questions, and nothing left in the PGP folder but PGP's own pubring.bak.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/engine_common.sh"
demo="${CORVANE_PGP_DEMO:?}"
[ -f "$demo/gpg.exe" ] || { echo "SKIPPED: the demo PGP folder has no engine"; exit 77; }
fixtures="${CORVANE_FIXTURES:-}/pgp263"

pgp="$work/pgp"; cwd="$work/cwd"
mkdir -p "$pgp" "$cwd"
cp "$demo"/*.exe "$demo"/*.pgp "$demo"/config.txt "$demo"/otto.asc "$pgp/"

# k ANSWERS ARGS...: pgp.exe in $cwd with PGPPATH=$pgp, ANSWERS on its standard input; sets $out, $rc.
k() {
    local answers="$1"; shift
    out="$(cd "$cwd" && printf '%b' "$answers" | PGPPATH="$(winpath "$pgp")\\" wine "$pgp/pgp.exe" "$@" 2>/dev/null | tr -d '\r'; exit "${PIPESTATUS[1]}")"
    rc=$?
}
expect_rc() { [ "$rc" = "$1" ] || fail "$2: exit code $rc, want $1; output:"$'\n'"$out"; }
# The ring's packets with their trust bytes, one line each: "key", "uid", "sig", "trust 00".
layout() {
    pgpdump -i "$1" 2>/dev/null | sed -nE -e 's/^Old: Public Key Packet.*/key/p' -e 's/^Old: User ID Packet.*/uid/p' \
        -e 's/^Old: Signature Packet.*/sig/p' -e 's/^\tTrust - ([0-9a-f]+).*/trust \1/p' -e 's/^New:.*/new-format/p' |
        paste -sd' '
}
# Nothing of the engine's left beside the rings.
clean_folder() {
    local extra
    extra="$(cd "$pgp" && ls -a | grep -Ev '^(\.|\.\.|pgp\.exe|gpg\.exe|config\.txt|otto\.asc|pubring\.pgp|secring\.pgp|pubring\.bak|secring\.bak|trustdb\.gpg|random_seed)$')"
    [ -z "$extra" ] || fail "$1 left in the PGP folder: $extra"
}

# Adding a key: PGP's report, the key at the front with PGP's trust packets after every packet.
k "" -ka "$(winpath "$pgp/otto.asc")" +batchmode
expect_rc 0 "-ka"
expect_match "$out" '^Looking for new keys\.\.\.$' "-ka report"
expect_match "$out" '^pub +[0-9]+/[0-9A-F]{8} [0-9/]{10}  Otto Outsider <otto@corvane.example>$' "-ka lists the key"
expect_match "$out" '^sig!      [0-9A-F]{8} [0-9/]{10}  Otto Outsider <otto@corvane.example>$' "-ka checks its signature"
expect_match "$out" '^   1 new key\(s\)$' "-ka counts"
grep -q 'gpg:\|iconv\|http' <<<"$out" && fail "-ka printed the engine's text: $out"
[ "$(layout "$pgp/pubring.pgp" | cut -d" " -f1-10)" = "key trust 00 uid trust 00 sig trust 40 key" ] ||
    fail "the added key's packets: $(layout "$pgp/pubring.pgp")"
[ -f "$pgp/pubring.bak" ] || fail "-ka kept no pubring.bak"
clean_folder "-ka"
k "" -ka "$(winpath "$pgp/otto.asc")" +batchmode
expect_match "$out" '^No new keys or signatures in keyfile\.$' "-ka of a known key"
printf 'not a key\n' > "$cwd/junk.asc"
before="$(md5sum < "$pgp/pubring.pgp")"
k "" -ka junk.asc +batchmode
expect_rc 12 "-ka of a file that holds no key"
expect_match "$out" $'^\aCould not read key from file \'junk.asc\'\\.$' "-ka refuses, with PGP's bell"
[ "$(md5sum < "$pgp/pubring.pgp")" = "$before" ] || fail "a refused -ka changed the ring"

# Listings: -kvv with the signatures, another ring named after the user ID, no "." after the ring.
k "" -kvv otto
expect_match "$out" '^sig       [0-9A-F]{8}             Otto Outsider <otto@corvane.example>$' "-kvv signature line"
cp "$pgp/pubring.pgp" "$cwd/other.pgp"
k "y\r\n" -kr otto
expect_match "$out" '^Are you sure you want this key removed \(y/N\)\? ' "-kr asks"
expect_match "$out" '^Key removed from key ring\.$' "-kr removes"
k "" -kv otto
expect_rc 67 "-kv after -kr"
k "" -kv otto other.pgp
expect_rc 0 "-kv USERID RING"
expect_match "$out" "^Key ring: 'other.pgp', looking for user ID \"otto\"\\.$" "-kv names the ring it read"
k "" -kv
expect_match "$out" "^Key ring: '[^']*pubring.pgp'$" "-kv without a user ID: no full stop"
[ "$(layout "$pgp/pubring.pgp")" = "$(layout "$demo/pubring.pgp")" ] || fail "-kr left other packets than before -ka"

# -kd, -ke on someone else's key: the trust byte after the key, as PGP sets it.
k "" -ka "$(winpath "$pgp/otto.asc")" +batchmode
k "y\r\n" -kd otto
expect_match "$out" '^Key for user ID: Otto Outsider <otto@corvane.example>$' "-kd names the key"
expect_match "$out" 'Disable this key \(y/N\)\? ' "-kd asks"
[ "$(layout "$pgp/pubring.pgp" | cut -d" " -f1-3)" = "key trust 20" ] || fail "-kd: $(layout "$pgp/pubring.pgp")"
k "y\r\n" -kd otto
expect_match "$out" 'Key is already disabled\.' "-kd on a disabled key"
k "3\r\n" -ke otto
expect_match "$out" '^\(1=I don.t know\. 2=No\. 3=Usually\. 4=Yes, always\.\) \? Public key ring updated\.$' "-ke asks"
[ "$(layout "$pgp/pubring.pgp" | cut -d" " -f1-3)" = "key trust 05" ] || fail "-ke: $(layout "$pgp/pubring.pgp")"
k "" -kc otto
expect_match "$out" '^sig!      [0-9A-F]{8} [0-9/]{10}  Otto Outsider <otto@corvane.example>$' "-kc"
k "" -kc
expect_match "$out" '^  KeyID    Trust     Validity  User ID$' "-kc of the whole ring ends with the trust table"
expect_match "$out" '^  [0-9A-F]{8} marginal  undefined Otto Outsider <otto@corvane.example>$' "trust table row"

# -ks: the engine's version 3 certification by the signer, after the signed user ID with its
# trust; a wrong pass phrase changes nothing.
before="$(md5sum < "$pgp/pubring.pgp")"
k "y\r\nnot it\r\n" -ks otto -u demo@corvane.example
expect_rc 18 "-ks with a wrong pass phrase"
[ "$(md5sum < "$pgp/pubring.pgp")" = "$before" ] || fail "a failed -ks changed the ring"
k "n\r\n" -ks otto -u demo@corvane.example
expect_rc 18 "-ks answered no"
k "y\r\ncorvane demo\r\n" -ks otto -u demo@corvane.example
expect_rc 0 "-ks"
expect_match "$out" 'above user ID \(y/N\)\? ' "-ks asks"
expect_match "$out" '^Key signature certificate added\.$' "-ks report"
[ "$(layout "$pgp/pubring.pgp" | cut -d" " -f1-12)" = "key trust 05 uid trust 03 sig trust c5 sig trust c7" ] ||
    fail "-ks: $(layout "$pgp/pubring.pgp")"
expect_match "$(pgpdump "$pgp/pubring.pgp")" 'Ver 3 - old' "a version 3 certification"
k "" -kc otto
expect_match "$out" '^sig!      [0-9A-F]{8} [0-9/]{10}  Corvane Demo <demo@corvane.example>$' "-kc checks the certification"
k "y\r\ncorvane demo\r\n" -ks otto -u demo@corvane.example
expect_match "$out" 'Key is already signed by user .Corvane Demo' "-ks twice"
grep -rlF -- "corvane demo" "$pgp" "$cwd" && fail "a file holds the pass phrase"

# -kxa writes a ".asc" file, whatever it was asked for.
k "" -kxa otto key.txt +batchmode
expect_rc 0 "-kxa"
[ -f "$cwd/key.asc" ] && [ ! -e "$cwd/key.txt" ] || fail "-kxa key.txt wrote: $(ls "$cwd")"
expect_match "$out" "^Key extracted to file 'key.asc'\\.$" "-kxa report"
grep -q '^New:\|new-format' <<<"$(layout "$pgp/pubring.pgp")" && fail "a key command wrote a new-format packet"
clean_folder "the key commands"

# -kg: PGP's dialogue answered in the console; the new pair at the front of both rings in PGP's
# form, the secret key under IDEA, and the key usable at once.
pubs="$(md5sum < "$pgp/pubring.pgp")"; secs="$(md5sum < "$pgp/secring.pgp")"
k "3\r\n1\r\nKay Gen <kay@example.org>\r\nkay secret\r\nkay other\r\n" -kg
expect_rc 10 "-kg with two pass phrases that differ, then the end of the input"
expect_match "$out" 'Pass phrases were different' "-kg refuses two pass phrases that differ"
[ "$(md5sum < "$pgp/pubring.pgp")$(md5sum < "$pgp/secring.pgp")" = "$pubs$secs" ] || fail "a cancelled -kg changed the rings"
mv "$pgp/gpg.exe" "$pgp/gpg.off"
k "3\r\n1\r\nKay Gen <kay@example.org>\r\nkay secret\r\nkay secret\r\n" -kg
expect_rc 10 "-kg without a working engine"
[ "$(md5sum < "$pgp/pubring.pgp")$(md5sum < "$pgp/secring.pgp")" = "$pubs$secs" ] || fail "a failed -kg changed the rings"
mv "$pgp/gpg.off" "$pgp/gpg.exe"
clean_folder "a failed -kg"
k "3\r\n\r\nKay Gen <kay@example.org>\r\nkay secret\r\nkay secret\r\n" -kg
expect_rc 0 "-kg"
expect_match "$out" '^Generating an RSA key with a 2048-bit modulus\.$' "-kg suggests 2048 bits"
# The size menu offers only what the engine makes, and calls no size "good security".
[ "$(grep -E '^ +[0-9]\) ' <<<"$out" | tail -n 2 | tr -s ' ')" = $' 1) 1024 bits\n 2) 2048 bits' ] ||
    fail "-kg's size menu: $out"
grep -qi 'security' <<<"$out" && fail "-kg's size menu speaks of security: $out"
expect_match "$out" '^Key generation completed\.$' "-kg completes"
[ "$(layout "$pgp/pubring.pgp" | cut -d' ' -f1-9)" = "key trust 87 uid trust 03 sig trust c7" ] ||
    fail "-kg public ring: $(layout "$pgp/pubring.pgp")"
[ -f "$fixtures/kg/pubring.pgp" ] && [ "$(layout "$fixtures/kg/pubring.pgp")" != "$(layout "$pgp/pubring.pgp" | cut -d' ' -f1-9)" ] &&
    fail "-kg public ring differs from PGP 2.6.3i's: $(layout "$fixtures/kg/pubring.pgp")"
sec="$(pgpdump "$pgp/secring.pgp" | sed -n '1,/^Old: User ID/p')"
expect_match "$sec" 'Ver 3 - old' "-kg secret key version 3"
expect_match "$sec" 'Sym alg - IDEA' "-kg secret key under IDEA"
expect_match "$sec" 'Simple string-to-key' "-kg simple string-to-key"
[ "$(pgpdump "$pgp/secring.pgp" | grep -c 'Trust Packet')" = 0 ] || fail "-kg wrote trust packets into the secret ring"
selfsig="$(pgpdump "$pgp/pubring.pgp" | sed -n '/^Old: Signature/,/^Old: Trust/p' | sed '/^Old: Trust/q')"
expect_match "$selfsig" 'Ver 3 - old' "-kg version 3 self-signature"
expect_match "$selfsig" 'Hash alg - MD5' "-kg MD5 self-signature"
printf 'for kay\r\n' > "$cwd/m.txt"
k "" -eat m.txt kay +batchmode
expect_rc 0 "-eat to the new key"
PGPPASS="kay secret" k "" m.asc -o back.txt +batchmode
expect_rc 1 "decrypt with the new key"
cmp -s "$cwd/back.txt" "$cwd/m.txt" || fail "the new key's message decrypts to other text"
rm -f "$cwd/m.asc"
PGPPASS="kay secret" k "" -sta m.txt -u kay +batchmode
expect_rc 0 "-sta with the new key"
k "" m.asc -o checked.txt +batchmode
expect_rc 0 "the new key's signature"
expect_match "$out" '^Good signature from user "Kay Gen <kay@example.org>"\.$' "the new key's signature is good"
rm -f "$cwd"/m.* "$cwd/back.txt" "$cwd/checked.txt"
grep -rlF -- "kay secret" "$pgp" "$cwd" && fail "a file holds the new pass phrase"
clean_folder "-kg"

# -ke on one's own key: a new user ID certified by the key, a new pass phrase; a wrong pass phrase
# changes nothing.
pubs="$(md5sum < "$pgp/pubring.pgp")"; secs="$(md5sum < "$pgp/secring.pgp")"
k "y\r\nKay Work <kay@work.example.org>\r\nn\r\ny\r\nkay new\r\nkay new\r\nnot it\r\n" -ke kay
expect_rc 14 "-ke with a wrong pass phrase"
[ "$(md5sum < "$pgp/pubring.pgp")$(md5sum < "$pgp/secring.pgp")" = "$pubs$secs" ] || fail "a failed -ke changed the rings"
k "y\r\nKay Work <kay@work.example.org>\r\nn\r\ny\r\nkay new\r\nkay new\r\nkay secret\r\n" -ke kay
expect_rc 0 "-ke on one's own key"
expect_match "$out" '^Public key ring updated\.$' "-ke updates the public ring"
[ "$(layout "$pgp/pubring.pgp" | cut -d' ' -f1-15)" = "key trust 87 uid trust 03 sig trust c7 uid trust 03 sig trust c7" ] ||
    fail "-ke new user ID: $(layout "$pgp/pubring.pgp")"
k "" -kv kay
expect_match "$out" '^                              Kay Work <kay@work.example.org>$' "-kv lists the new user ID"
[ "$(pgpdump "$pgp/secring.pgp" | grep -c 'User ID - Kay')" = 2 ] || fail "-ke: the secret ring does not hold both user IDs"
expect_match "$(pgpdump "$pgp/secring.pgp" | sed -n '1,/^Old: User ID/p')" 'Sym alg - IDEA' "-ke keeps IDEA"
printf 'for kay\r\n' > "$cwd/m.txt"
k "" -eat m.txt kay +batchmode
PGPPASS="kay new" k "" m.asc -o back.txt +batchmode
expect_rc 1 "decrypt with the new pass phrase"
cmp -s "$cwd/back.txt" "$cwd/m.txt" || fail "after -ke the message decrypts to other text"
rm -f "$cwd"/m.* "$cwd/back.txt"
grep -rlF -- "kay new" "$pgp" "$cwd" && fail "a file holds the changed pass phrase"
clean_folder "-ke"

# -kr of one user ID of a key with two: PGP's questions, the user ID gone from both rings.
k "n\r\nn\r\ny\r\ny\r\n" -kr kay
expect_rc 0 "-kr of a user ID"
expect_match "$out" 'Do you want to remove the whole key \(y/N\)\? ' "-kr asks about the whole key"
expect_match "$out" '^User ID removed from key ring\.$' "-kr removes the user ID"
k "" -kv kay
grep -q 'Kay Work' <<<"$out" && fail "-kr left the user ID: $out"
expect_match "$out" 'Kay Gen <kay@example.org>$' "-kr keeps the other user ID"
[ "$(pgpdump "$pgp/secring.pgp" | grep -c 'User ID - Kay')" = 1 ] || fail "-kr: the secret ring keeps the user ID"
clean_folder "-kr of a user ID"

# -kd on one's own key: PGP's question, the engine's compromise certificate right after the key's
# trust (with no trust of its own); the key is then listed revoked and refused as a recipient.
pubs="$(md5sum < "$pgp/pubring.pgp")"
k "y\r\nnot it\r\n" -kd kay
expect_rc 14 "-kd on one's own key with a wrong pass phrase"
[ "$(md5sum < "$pgp/pubring.pgp")" = "$pubs" ] || fail "a failed revocation changed the ring"
k "y\r\nkay new\r\n" -kd kay
expect_rc 0 "-kd on one's own key"
expect_match "$out" 'by issuing a secret key compromise certificate' "-kd asks before revoking"
expect_match "$out" '^Key compromise certificate created\.$' "-kd revokes"
[ "$(layout "$pgp/pubring.pgp" | cut -d" " -f1-5)" = "key trust 87 sig uid" ] || fail "-kd revocation: $(layout "$pgp/pubring.pgp")"
expect_match "$(pgpdump "$pgp/pubring.pgp" | sed -n '1,/^Old: User ID/p')" 'Key revocation signature\(0x20\)' "a compromise certificate"
k "" -kv kay
expect_match "$out" '^pub  2048/[0-9A-F]{8} [0-9/]{10} \*\*\* KEY REVOKED \*\*\*$' "revoked key listed"
printf 'x\r\n' > "$cwd/m.txt"
k "" -eat m.txt kay +batchmode
expect_rc 21 "encryption to a revoked key"
rm -f "$cwd"/m.*
clean_folder "-kd"

# The five -ka runs PGP 2.6.3i made: the same ring byte for byte, the same reports and listings.
if [ -f "$fixtures/ka/after.pgp" ]; then
    cp "$fixtures/ka/before.pgp" "$pgp/pubring.pgp"; cp "$fixtures/rings/secring.pgp" "$pgp/secring.pgp"
    rm -f "$pgp/pubring.bak"
    for name in heidi bob carol grace oscar; do
        src="$fixtures/keys/$name.asc"; [ "$name" = bob ] && src="$fixtures/ka/bob.asc"
        cp "$src" "$cwd/$name.asc"
        k "" +batchmode -ka "$name.asc"
        expect_rc 0 "-ka $name.asc"
        [ "$out" = "$(tr -d '\r' < "$fixtures/ka/ka_$name.txt")" ] ||
            fail "-ka $name.asc differs from PGP 2.6.3i's: $(diff <(echo "$out") <(tr -d '\r' < "$fixtures/ka/ka_$name.txt"))"
    done
    cmp -s "$pgp/pubring.pgp" "$fixtures/ka/after.pgp" ||
        fail "the ring after the five -ka differs from PGP 2.6.3i's: $(diff <(pgpdump -i "$pgp/pubring.pgp") "$fixtures/ka/after.pgpdump.txt" | head -20)"
    ring="$(winpath "$pgp/pubring.pgp")"
    for listing in kv kvv kc; do
        k "" +batchmode "-$listing"
        [ "$out" = "$(tr -d '\r' < "$fixtures/ka/$listing.txt" | sed "s|C:\\\\RG\\\\pubring.pgp|${ring//\\/\\\\}|")" ] ||
            fail "-$listing differs from PGP 2.6.3i's: $(diff <(echo "$out") <(tr -d '\r' < "$fixtures/ka/$listing.txt"))"
    done
    clean_folder "the five -ka"
else
    echo "PGP 2.6.3i's -ka rings not compared: no fixtures at ${CORVANE_FIXTURES:-(unset)}"
fi
finish
