#!/bin/bash
# The adapter pgp.exe and the real engine, run as the front-end runs PGP: a batch file that sets
# PGPPATH and TZ, calls pgp.exe by its full path with PGP 2.6 options and captures its output in
# pres.txt. The shared fixtures are only read: the engine runs on copies of their rings.
# Round trips, PGP's texts and exit codes, and the packets of every kind of output, compared with
# messages made by PGP 2.6.3i.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/engine_common.sh"
demo="${CORVANE_PGP_DEMO:?}"
[ -f "$demo/gpg.exe" ] || { echo "SKIPPED: the demo PGP folder has no engine"; exit 77; }

pgp="$work/pgp"; cwd="$work/cwd"
mkdir -p "$pgp" "$cwd"
cp "$demo"/*.exe "$demo"/*.pgp "$demo"/config.txt "$pgp/"
fixtures="${CORVANE_FIXTURES:-}/pgp263"
# The engine writes into its home folder (random_seed): PGP 2.6.3i's rings are used from a copy.
rings="$work/pgp263-rings"
mkdir -p "$rings"
[ -d "$fixtures/rings" ] && cp "$fixtures/rings/pubring.pgp" "$fixtures/rings/secring.pgp" "$rings/"

# run [PGPPASS] OPTIONS: one batch run in $cwd; sets $out (pres.txt) and $rc.
run() {
    local pass="$1" line="$2"
    printf '@echo off\r\nsetlocal EnableExtensions DisableDelayedExpansion\r\nSET PGPPATH=%s\\\r\nSET TZ=GMT0\r\n"%s\\pgp.exe" %s > pres.txt\r\necho rc=%%errorlevel%%>> pres.txt\r\nexit' \
        "$(winpath "$pgp")" "$(winpath "$pgp")" "$line" > "$cwd/proceed.bat"
    (cd "$cwd" && if [ -n "$pass" ]; then PGPPASS="$pass" wine cmd /c proceed.bat; else env -u PGPPASS wine cmd /c proceed.bat; fi) </dev/null >/dev/null 2>&1
    out="$(tr -d '\r' < "$cwd/pres.txt")"
    rc="$(sed -n 's/^rc=\([0-9]*\).*/\1/p' <<<"$out" | tail -n1)"
    rm -f "$cwd/proceed.bat" "$cwd/pres.txt"
}
expect_rc() { [ "$rc" = "$1" ] || fail "$2: exit code $rc, want $1; output:"$'\n'"$out"; }
packets() { pgpdump "$1" 2>/dev/null | grep -E '^(Old|New):' | sed -E 's/\(.*//'; }
# pgpdump's listing without values and sizes, to compare with a message of PGP 2.6.3i.
shape() { pgpdump "$1" | sed -E -e 's/ - .*//' -e 's/\([0-9]+ (bytes|bits)\)//g'; }
# same_shape OURS FIXTURE WHAT: skipped without the fixtures.
same_shape() {
    [ -f "$2" ] || return 0
    [ "$(shape "$1")" = "$(shape "$2")" ] || fail "$3 differs from PGP 2.6.3i's: $(diff <(shape "$1") <(shape "$2"))"
}
# The packets inside an encrypted message, as the engine lists them after decrypting.
inner() {
    local ring="$1" pass="$2" file="$3"
    engine_home_ok "$ring" || return
    printf '%s\n' "$pass" | wine "$engine_dir/gpg.exe" --homedir "$(winpath "$ring")" --no-default-keyring \
        --keyring "$(winpath "$ring/pubring.pgp")" --secret-keyring "$(winpath "$ring/secring.pgp")" \
        --batch --no-tty --passphrase-fd 0 --allow-weak-digest-algos --s2k-digest-algo MD5 --list-packets "$(winpath "$file")" 2>/dev/null |
        tr -d '\r' | grep -E '^:' | sed -E -e 's/^:(compressed packet: algo=[0-9]).*/\1/' -e 't' -e 's/^:([a-z ]+packet).*/\1/'
}
text=$'Dear Second,\r\n- a line with a dash\r\n-- \r\nlast line\r\n'
printf '%s' "$text" > "$cwd/m.tmp"

# Encrypt to a recipient, decrypt with the pass phrase: the text comes back, unsigned (1).
run "" '-eat m.tmp "Second Demo" +batchmode'
expect_rc 0 "-eat"
expect_match "$(head -n1 "$cwd/m.asc" | tr -d '\r')" '^-----BEGIN PGP MESSAGE-----$' "armored result"
expect_match "$(sed -n 2p "$cwd/m.asc" | tr -d '\r')" '^Version: 2.6.3i$' "PGP's armor header"
[ "$(packets "$cwd/m.asc" | tr '\n' ' ')" = "Old: Public-Key Encrypted Session Key Packet Old: Symmetrically Encrypted Data Packet " ] ||
    fail "packets of -eat: $(packets "$cwd/m.asc")"
[ "$(inner "$pgp" 'second demo' "$cwd/m.asc" | tr '\n' ' ')" = "pubkey enc packet encrypted data packet compressed packet: algo=1 literal data packet " ] ||
    fail "inside -eat: $(inner "$pgp" 'second demo' "$cwd/m.asc")"
same_shape "$cwd/m.asc" "$fixtures/messages/enc_alice.asc" "-eat"
if [ -f "$fixtures/messages/enc_alice.asc" ]; then
    [ "$(inner "$rings" 'alice secret' "$fixtures/messages/enc_alice.asc" | tr '\n' ' ')" = "pubkey enc packet encrypted data packet compressed packet: algo=1 literal data packet " ] ||
        fail "PGP 2.6.3i's own -eat differs: $(inner "$rings" 'alice secret' "$fixtures/messages/enc_alice.asc")"
fi
mv "$cwd/m.asc" "$cwd/m.tmp"
run "second demo" 'm.tmp -o m.txt +batchmode'
expect_rc 1 "decrypt unsigned"
expect_match "$out" '^Plaintext filename: m.txt$' "decrypt report"
cmp -s "$cwd/m.txt" <(printf '%s' "$text") || fail "decrypted text differs: $(od -c "$cwd/m.txt" | head)"
rm -f "$cwd/m.txt"
run "not it" 'm.tmp -o m.txt +batchmode'
expect_rc 31 "wrong pass phrase"
expect_match "$out" $'^\aError:  Bad pass phrase\\.$' "wrong pass phrase text"
[ -e "$cwd/m.txt" ] && fail "a failed decryption left m.txt"

# Encrypt and sign: the signature before the literal data, inside ZIP, as PGP 2.6.3i writes it.
printf '%s' "$text" > "$cwd/m.tmp"
run "corvane demo" '-east m.tmp "second@corvane.example" -u "demo@corvane.example" +batchmode'
expect_rc 0 "-east"
want="pubkey enc packet encrypted data packet compressed packet: algo=1 signature packet literal data packet "
[ "$(inner "$pgp" 'second demo' "$cwd/m.asc" | tr '\n' ' ')" = "$want" ] || fail "inside -east: $(inner "$pgp" 'second demo' "$cwd/m.asc")"
same_shape "$cwd/m.asc" "$fixtures/messages/encsig_alice.asc" "-east"
if [ -f "$fixtures/messages/encsig_alice.asc" ]; then
    [ "$(inner "$rings" 'alice secret' "$fixtures/messages/encsig_alice.asc" | tr '\n' ' ')" = "$want" ] ||
        fail "PGP 2.6.3i's own -east differs: $(inner "$rings" 'alice secret' "$fixtures/messages/encsig_alice.asc")"
fi
mv "$cwd/m.asc" "$cwd/m.tmp"
run "second demo" 'm.tmp -o m.txt +batchmode'
expect_rc 0 "decrypt signed"
expect_match "$out" '^File has signature\.  Public key is required to check signature\.$' "signature message"
expect_match "$out" '^Good signature from user "Corvane Demo <demo@corvane.example>"\.$' "good signature"
expect_match "$out" '^Signature made [0-9/]+ [0-9:]+ GMT using 1024-bit key, key ID [0-9A-F]{8}$' "signature time"
cmp -s "$cwd/m.txt" <(printf '%s' "$text") || fail "signed text differs"
rm -f "$cwd/m.txt" "$cwd/m.tmp"

# Refusals and failures print PGP's whole text, line for line (the exit code is appended).
hint=$'\nFor a usage summary, type:  pgp -h\nFor more detailed help, consult the PGP User\'s Guide.'
printf '%s' "$text" > "$cwd/m.tmp"
run "" '-eat nofile.txt "Second Demo" +batchmode'
[ "$out" = $'\n\aFile \'nofile.txt\' does not exist.\n'"$hint"$'\nrc=2' ] || fail "-eat of a missing file: $(cat -A <<<"$out")"
run "a secret key's" '-cat m.tmp +batchmode'
[ "$out" = $'\nYou need a pass phrase to encrypt the file. \aEncryption error\n'"$hint"$'\nrc=22' ] ||
    fail "-cat with PGPPASS only: $(cat -A <<<"$out")"
run "" '-sta m.tmp -u "demo@corvane.example" -z wrong +batchmode'
[ "$out" = $'\nA secret key is required to make a signature. \n\aError:  Bad pass phrase.\n\aSignature error\n'"$hint"$'\nrc=20' ] ||
    fail "-sta -u with a wrong pass phrase: $(cat -A <<<"$out")"
run "" '-eat m.tmp "Second Demo" +batchmode'
expect_rc 0 "-eat before the missing folder"
written="$out"
# Into a folder that does not exist: the same text up to PGP's progress dot, and no more.
run "" '-eat m.tmp "Second Demo" -o nodir\u.asc +batchmode'
[ "$out" = "${written%%$'\n'Transport armor file:*}rc=3" ] || fail "-eat into a missing folder: $(cat -A <<<"$out")"
[ -e "$cwd/nodir" ] && fail "-eat into a missing folder made it"
# +armorlines too large for 32-bit arithmetic makes one part; over 999 parts read back whole.
rm -f "$cwd/m.asc"
run "" '-eat m.tmp "Second Demo" +armorlines=89478486 +batchmode'
expect_rc 0 "+armorlines=89478486"
[ -f "$cwd/m.asc" ] && [ -z "$(find "$cwd" -name 'm.a[0-9s]*' ! -name m.asc)" ] || fail "+armorlines=89478486 wrote parts"
head -c 50000 /dev/urandom > "$cwd/big.bin"
run "" '-ea big.bin "Second Demo" +armorlines=1 +batchmode'
expect_rc 0 "+armorlines=1 on 50,000 bytes"
parts="$(find "$cwd" -name 'big.a[0-9]*' | wc -l)"
[ "$parts" -gt 999 ] || fail "+armorlines=1 on 50,000 bytes wrote $parts parts"
run "second demo" 'big.a01 -o back.bin +batchmode'
expect_rc 1 "reading $parts parts"
cmp -s "$cwd/back.bin" "$cwd/big.bin" || fail "$parts parts give other data back: $out"
rm -f "$cwd/m.asc" "$cwd/m.tmp" "$cwd"/big.* "$cwd/back.bin"

# Clear signature with a comment; checked good, then tampered.
printf '%s' "$text" > "$cwd/m.tmp"
run "corvane demo" '-sta m.tmp +comment="Made with Corvane" -u "demo@corvane.example" +batchmode'
expect_rc 0 "-sta"
cs="$(tr -d '\r' < "$cwd/m.asc")"
expect_match "$cs" '^- - a line with a dash$' "dash escaping"
expect_match "$cs" '^Version: 2.6.3i$' "clear signature Version header"
expect_match "$cs" '^Comment: Made with Corvane$' "clear signature comment"
grep -q '^Hash:' <<<"$cs" && fail "a Hash: header PGP 2.6 does not write"
expect_match "$(packets "$cwd/m.asc")" '^Old: Signature Packet' "clear signature packet"
expect_match "$(pgpdump "$cwd/m.asc")" 'Ver 3 - old' "version 3 signature"
expect_match "$(pgpdump "$cwd/m.asc")" 'Hash alg - MD5' "MD5 signature"
same_shape "$cwd/m.asc" "$fixtures/messages/clearsig_alice.asc" "clear signature"
mv "$cwd/m.asc" "$cwd/m.tmp"
run "" 'm.tmp -o m.asc +batchmode'
expect_rc 0 "check clear signature"
expect_match "$out" '^Good signature from user "Corvane Demo <demo@corvane.example>"\.$' "clear signature good"
expect_match "$out" '^Plaintext filename: m.asc$' "clear signature output"
# The text comes back with its last line end, and the signed text keeps it, as PGP 2.6 signs.
# (Trailing blanks are not part of a clear-signed line.)
cmp -s "$cwd/m.asc" <(printf '%s' "$text" | sed 's/[ \t]*\r$/\r/') || fail "clear-signed text differs: $(od -c "$cwd/m.asc" | tail -n3)"
[ "$(grep -B1 -a '^-----BEGIN PGP SIGNATURE' "$cwd/m.tmp" | head -n1 | tr -d '\r')" = "" ] ||
    fail "no blank line before the signature: the last line end is not signed"
rm -f "$cwd/m.asc"
sed -i 's/last line/lost line/' "$cwd/m.tmp"
run "" 'm.tmp -o m.asc +batchmode'
expect_rc 1 "tampered clear signature"
expect_match "$out" $'^WARNING: Bad signature, doesn\'t match file contents!\a$' "bad signature warning"
expect_match "$out" '^Bad signature from user "Corvane Demo <demo@corvane.example>"\.$' "bad signature"
expect_match "$out" '^Signature made [0-9/]+ [0-9:]+ GMT using 1024-bit key' "bad signature time"
rm -f "$cwd/m.asc" "$cwd/m.tmp"

# Files in a folder with blanks: armored encryption, detached signature, check.
mkdir -p "$cwd/my files"; f="$cwd/my files/report.txt"
printf 'quarterly figures\r\n' > "$f"
run "" "-ea \"$(winpath "$f")\" \"Second Demo\" +batchmode"
expect_rc 0 "-ea file"
[ -f "$cwd/my files/report.asc" ] || fail "-ea wrote no report.asc"
run "corvane demo" "-sb \"$(winpath "$f")\" -u \"demo@corvane.example\" +batchmode"
expect_rc 0 "-sb"
[ "$(packets "$cwd/my files/report.sig" | tr '\n' ' ')" = "Old: Signature Packet " ] || fail "detached signature packets"
same_shape "$cwd/my files/report.sig" "$fixtures/messages/data.txt.sig" "detached signature"
run "" "\"$(winpath "$cwd/my files/report.sig")\" \"$(winpath "$f")\" +batchmode"
expect_rc 0 "detached check"
expect_match "$out" '^Good signature from user "Corvane Demo <demo@corvane.example>"\.$' "detached good"
expect_match "$out" '^Signature and text are separate\.  No output file produced\. $' "detached check text"
printf 'quarterly figures, changed\r\n' > "$f"
run "" "\"$(winpath "$cwd/my files/report.sig")\" \"$(winpath "$f")\" +batchmode"
expect_rc 1 "detached check of a changed file"
expect_match "$out" '^Bad signature from user' "detached bad"

# Conventional encryption: the key made from the pass phrase as PGP 2.6 makes it, so PGP 2.6.3i's
# message reads and a wrong pass phrase is refused, not taken for an empty message.
printf '%s' "$text" > "$cwd/m.tmp"
run "" '-cat m.tmp -z "conv pass" +batchmode'
expect_rc 0 "-cat"
want="encrypted data packet compressed packet: algo=1 literal data packet "
[ "$(packets "$cwd/m.asc" | tr '\n' ' ')" = "Old: Symmetrically Encrypted Data Packet " ] || fail "packets of -cat: $(packets "$cwd/m.asc")"
same_shape "$cwd/m.asc" "$fixtures/messages/conv.asc" "-cat"
[ "$(inner "$pgp" 'conv pass' "$cwd/m.asc" | tr '\n' ' ')" = "$want" ] || fail "inside -cat: $(inner "$pgp" 'conv pass' "$cwd/m.asc")"
mv "$cwd/m.asc" "$cwd/m.tmp"
if [ -f "$fixtures/messages/conv.asc" ]; then
    [ "$(packets "$fixtures/messages/conv.asc" | tr '\n' ' ')" = "Old: Symmetrically Encrypted Data Packet " ] &&
    [ "$(inner "$pgp" 'conv pass' "$fixtures/messages/conv.asc" | tr '\n' ' ')" = "$want" ] ||
        fail "PGP 2.6.3i's own -cat differs: $(inner "$pgp" 'conv pass' "$fixtures/messages/conv.asc")"
    cp "$fixtures/messages/conv.asc" "$cwd/pgp263.asc"
fi
for message in m.tmp pgp263.asc; do
    [ -f "$cwd/$message" ] || continue
    run "conv pass" "$message -o m.txt +batchmode"
    expect_rc 1 "conventional decryption of $message"
    expect_match "$out" '^File is conventionally encrypted\.  Just a moment\.\.\.\.Pass phrase appears good\. \.$' "conventional report of $message"
    if [ "$message" = m.tmp ]; then
        cmp -s "$cwd/m.txt" <(printf '%s' "$text") || fail "conventional text differs"
    else
        cmp -s <(tr -d '\r' < "$cwd/m.txt") "$fixtures/messages/msg.txt" || fail "PGP 2.6.3i's conventional message decrypts to other text"
    fi
    rm -f "$cwd/m.txt"
    run "not it" "$message -o m.txt +batchmode"
    expect_rc 32 "conventional decryption of $message with a wrong pass phrase"
    expect_match "$out" '^You need a pass phrase to decrypt this file\. $' "wrong conventional pass phrase text"
    [ -e "$cwd/m.txt" ] && fail "a wrong conventional pass phrase left m.txt"
    rm -f "$cwd/$message"
done

# Conventional and signed: the signature before the literal data, as with -east.
printf '%s' "$text" > "$cwd/m.tmp"
run "corvane demo" '-cast m.tmp -z "conv pass" -u "demo@corvane.example" +batchmode'
expect_rc 0 "-cast"
[ "$(inner "$pgp" 'conv pass' "$cwd/m.asc" | tr '\n' ' ')" = "encrypted data packet compressed packet: algo=1 signature packet literal data packet " ] ||
    fail "inside -cast: $(inner "$pgp" 'conv pass' "$cwd/m.asc")"
mv "$cwd/m.asc" "$cwd/m.tmp"
run "conv pass" 'm.tmp -o m.txt +batchmode'
expect_rc 0 "decrypt -cast"
expect_match "$out" '^Good signature from user "Corvane Demo <demo@corvane.example>"\.$' "-cast signature"
cmp -s "$cwd/m.txt" <(printf '%s' "$text") || fail "-cast text differs"
rm -f "$cwd/m.txt" "$cwd/m.tmp"

# Armored signed messages where PGP 2.6 makes no clear signature: +clearsig=off, an empty text.
: > "$cwd/empty.txt"
printf '%s' "$text" > "$cwd/m.tmp"
for line in '-sta m.tmp +clearsig=off' '-sta empty.txt'; do
    f="${line#-sta }"; f="${f%% *}"; base="${f%.*}"
    run "corvane demo" "$line -u \"demo@corvane.example\" +batchmode"
    expect_rc 0 "$line"
    [ "$(head -n1 "$cwd/$base.asc" | tr -d '\r')" = "-----BEGIN PGP MESSAGE-----" ] || fail "$line made no armored message"
    mv "$cwd/$base.asc" "$cwd/signed.asc"
    run "" 'signed.asc -o back.txt +batchmode'
    expect_rc 0 "checking $line"
    if [ "$f" = m.tmp ]; then want="$text"; else want=""; fi
    cmp -s "$cwd/back.txt" <(printf '%s' "$want") || fail "$line gives other text back"
    rm -f "$cwd/back.txt" "$cwd/signed.asc"
done
rm -f "$cwd/empty.txt" "$cwd/m.tmp"

# Input that holds no PGP data, or armor that cannot be read: PGP's errors, exit 3, no output.
printf 'Dear Bob,\r\nno PGP here.\r\n' > "$cwd/m.tmp"
run "" 'm.tmp -o m.txt +batchmode'
expect_rc 3 "not PGP data"
expect_match "$out" "^Error: 'm.tmp' is not a ciphertext, signature, or key file\\.$" "not PGP data text"
printf '%s' "$text" > "$cwd/plain.txt"
run "" '-eat plain.txt "Second Demo" +batchmode'
sed -i 's/^Version: 2.6.3i/Version 2.6.3i/' "$cwd/plain.asc"
run "second demo" 'plain.asc -o m.txt +batchmode'
expect_rc 3 "broken armor header"
expect_match "$out" '^ASCII armor corrupted\.$' "broken armor header text"
# One character of the body changed, always (swapping two could swap equal ones).
sed -i -e 's/^Version 2.6.3i/Version: 2.6.3i/' -e '5{s/^A/B/;t' -e 's/^./A/}' "$cwd/plain.asc"
run "second demo" 'plain.asc -o m.txt +batchmode'
expect_rc 3 "bad armor checksum"
expect_match "$out" '^ERROR: Bad ASCII armor checksum$' "bad checksum text"
[ -e "$cwd/m.txt" ] && fail "unreadable input left m.txt"
rm -f "$cwd/m.tmp" "$cwd/plain.asc"

# The stored name: restored with -p as it was ("my letter.txt", not escaped); a name that is
# no plain file name gives the default output name instead.
cp "$cwd/plain.txt" "$cwd/my letter.txt"
run "" '-e "my letter.txt" "Second Demo" +batchmode'
rm -f "$cwd/my letter.txt"
run "second demo" '-p "my letter.pgp" +batchmode'
expect_rc 1 "-p"
cmp -s "$cwd/my letter.txt" "$cwd/plain.txt" || fail "-p did not restore 'my letter.txt': $(ls "$cwd")"
for stored in CON 'folder\' 'd:' '..'; do
    gpg_on "$pgp" --rfc1991 --trust-model always --set-filename "$stored" -r second@corvane.example \
        -o "$(winpath "$cwd/odd.pgp")" -e "$(winpath "$cwd/plain.txt")" >/dev/null
    run "second demo" '-p odd.pgp +batchmode'
    expect_rc 1 "-p with the stored name $stored"
    cmp -s "$cwd/odd" "$cwd/plain.txt" || fail "stored name '$stored': the text was not written to 'odd': $(ls "$cwd")"
    rm -f "$cwd/odd" "$cwd/odd.pgp"
done
rm -f "$cwd/plain.txt" "$cwd/my letter.pgp" "$cwd/my letter.txt"

# PGP 2.6.3i's own outputs: the same text (BELs, blank lines, rounded times), exit code and
# written text, on its own ring and messages.
if [ -d "$fixtures/console-win32" ]; then
    fx="$work/fixture-texts"; mkdir -p "$fx"
    cp "$fixtures/rings/pubring.pgp" "$fixtures/rings/secring.pgp" "$pgp"/*.exe "$fx/"
    saved="$pgp"; pgp="$fx"
    m="$fixtures/messages"
    while read -r name pass input source; do
        c="$fixtures/console-win32/$name"
        for f in $source; do cp "$m/$f" "$cwd/"; done
        [ "$input" = m.tmp ] && cp "$m/$source" "$cwd/m.tmp"
        [ "$name" = dec_output_exists ] && echo x > "$cwd/m.txt"
        line="$(python3 -c 'import json,sys; a=json.load(open(sys.argv[1]))["argv"][1:]; print(" ".join(("\""+x+"\"") if " " in x else x for x in a))' "$c/case.json")"
        run "" "$line"
        want_rc="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["exit_code"])' "$c/case.json")"
        expect_rc "$want_rc" "$name"
        got="$(grep -v '^rc=' <<<"$out" | sed "s#$(winpath "$fx" | sed 's/\\/\\\\/g')\\\\#C:\\\\PGP\\\\#g")"
        [ "$got" = "$(tr -d '\r' < "$c/stdout.txt")" ] || fail "$name: text differs from PGP 2.6.3i's:"$'\n'"$(diff <(tr -d '\r' < "$c/stdout.txt" | cat -A) <(cat -A <<<"$got"))"
        for w in "$c"/written.*; do
            [ -f "$w" ] || continue
            cmp -s "$w" "$cwd/${w##*/written.}" || fail "$name: ${w##*/written.} differs from what PGP 2.6.3i wrote"
        done
        for f in m.tmp m.txt m.asc $source; do rm -f -- "$cwd/${f##*/}"; done
    done <<'CASES'
clear_good - m.tmp clearsig_alice.asc
clear_nokey - m.tmp clearsig_oscar.asc
dec_encsig_alice - - encsig_alice.asc
detached_implicit - - data.txt.sig data.txt
dec_enc_wrongpass - - enc_alice.asc
dec_nosecretkey - - enc_dave.asc
dec_output_exists - - enc_alice.asc
dec_multipart - - multipart/mp.txt.as1 multipart/mp.txt.as2 multipart/mp.txt.as3 multipart/mp.txt.as4
enc_to_unknown - - msg.txt
enc_to_revoked - - msg.txt
sign_wrongpass - - msg.txt
CASES
    # +armorlines: the parts PGP 2.6.3i writes (names, text, each part's lines), and they read back.
    cp "$m/multipart/mp.txt" "$cwd/"
    run "" '+batchmode +armorlines=15 -ea mp.txt alice -z x'
    expect_rc 0 "+armorlines"
    [ "$(grep -v '^rc=' <<<"$out")" = "$(tr -d '\r' < "$fixtures/console-win32/enc_multipart/stdout.txt")" ] ||
        fail "+armorlines: text differs from PGP 2.6.3i's: $out"
    for n in 1 2 3 4; do
        w="$fixtures/console-win32/enc_multipart/written.mp.as$n"
        [ "$(wc -l < "$cwd/mp.as$n")" = "$(wc -l < "$w")" ] && [ "$(grep -c -- '^-----' "$cwd/mp.as$n")" = 2 ] &&
            [ "$(grep -- '^-----' "$cwd/mp.as$n")" = "$(grep -- '^-----' "$w")" ] || fail "part $n differs in form from PGP 2.6.3i's"
    done
    run "alice secret" 'mp.as1 -o back.txt +batchmode'
    expect_rc 1 "reading the parts written"
    cmp -s "$cwd/back.txt" "$m/multipart/mp.txt" || fail "the parts written give other text back"
    rm -f "$cwd"/mp.as? "$cwd/mp.txt" "$cwd/back.txt"
    pgp="$saved"
else
    echo "SKIPPED: comparisons with PGP 2.6.3i's outputs (no ../shared/fixtures)"
fi

# Keys: extraction as PGP 2.6.3i extracts (byte for byte on its own ring), adding, listing.
run "" '-kxa "demo@corvane.example" m.asc +batchmode'
expect_rc 0 "-kxa"
expect_match "$(head -n2 "$cwd/m.asc" | tr -d '\r')" '^pub  1024/[0-9A-F]{8} [0-9/]{10} Corvane Demo <demo@corvane.example>$' "extracted listing"
[ "$(packets "$cwd/m.asc" | tr '\n' ' ')" = "Old: Public Key Packet Old: User ID Packet Old: Signature Packet " ] ||
    fail "extracted packets: $(packets "$cwd/m.asc")"
rm -f "$cwd/m.asc"
if [ -f "$fixtures/keys/alice_pub.asc" ]; then
    fx="$work/fixture-pgp"; mkdir -p "$fx"
    cp "$fixtures/rings/pubring.pgp" "$fixtures/rings/secring.pgp" "$fx/"; cp "$pgp"/*.exe "$fx/"
    saved="$pgp"; pgp="$fx"
    run "" '-kxa "0x40B7B329" m.asc +batchmode'
    cmp -s "$cwd/m.asc" <(sed 's/$/\r/' "$fixtures/keys/alice_pub.asc") ||
        fail "Alice's extracted key differs from PGP 2.6.3i's: $(diff <(tr -d '\r' < "$cwd/m.asc") "$fixtures/keys/alice_pub.asc")"
    rm -f "$cwd/m.asc"
    # A message PGP 2.6.3i made decrypts with its ring.
    cp "$fixtures/messages/encsig_carol.asc" "$cwd/m.tmp"
    run "alice secret" 'm.tmp -o m.txt +batchmode'
    expect_rc 0 "PGP 2.6.3i's message"
    expect_match "$out" '^Good signature from user "Carol Always <carol@example.org>"\.$' "PGP 2.6.3i's signature"
    cmp -s <(tr -d '\r' < "$cwd/m.txt") "$fixtures/messages/msg.txt" || fail "PGP 2.6.3i's message decrypts to other text"
    rm -f "$cwd/m.txt" "$cwd/m.tmp"
    pgp="$saved"
fi
cp "$demo/otto.asc" "$cwd/otto.asc"
run "" '-ka otto.asc'
expect_rc 0 "-ka"
run "" '-kv otto +batchmode'
expect_rc 0 "-kv after -ka"
expect_match "$out" '^pub +[0-9]+/[0-9A-F]{8} [0-9/]{10} Otto Outsider <otto@corvane.example>$' "added key listed"
grep -q '^New:' <<<"$(pgpdump "$pgp/pubring.pgp")" && fail "adding a key wrote a new-format packet into the ring"
expect_match "$(pgpdump "$pgp/pubring.pgp")" 'Old: Trust Packet' "the ring keeps its trust packets"
# -kd on someone else's key: PGP's question, answered in the console, switches the disabled bit.
printf 'y\r\n' > "$cwd/yes.txt"
run "" '-kd otto < yes.txt'
expect_match "$out" 'Disable this key \(y/N\)\?' "-kd asks"
run "" '-kv otto +batchmode'
expect_match "$out" '^pub- +[0-9]+/[0-9A-F]{8} [0-9/]{10} Otto Outsider <otto@corvane.example>$' "disabled key listed"
printf 'x\r\n' > "$cwd/m.tmp"
run "" '-eat m.tmp otto +batchmode'
expect_rc 21 "encryption to a disabled key"
rm -f "$cwd/m.tmp" "$cwd/m.asc"
run "" '-kd otto < yes.txt'
expect_match "$out" 'Key is already disabled\.' "-kd on a disabled key"
run "" '-kv otto +batchmode'
expect_match "$out" '^pub  ' "enabled again"
grep -q '^New:' <<<"$(pgpdump "$pgp/pubring.pgp")" && fail "-kd wrote a new-format packet into the ring"
rm -f "$cwd/yes.txt"
run "" '-kvc "demo@corvane.example" +batchmode'
expect_match "$out" '^            Key fingerprint = ([0-9A-F]{2} ){8} ([0-9A-F]{2} ){7}[0-9A-F]{2}$' "fingerprint line"
run "" '-kc "demo@corvane.example" +batchmode'
expect_match "$out" '^sig!      [0-9A-F]{8} [0-9/]{10}  Corvane Demo <demo@corvane.example>$' "checked self-signature"

# An unknown recipient is refused with PGP's error code.
printf 'x\r\n' > "$cwd/m.tmp"
run "" '-eat m.tmp nobody +batchmode'
expect_rc 21 "unknown recipient"
[ -e "$cwd/m.asc" ] && fail "a refused encryption left m.asc"
rm -f "$cwd/m.tmp"

# In a console run (no +batchmode) only PGP's texts reach the user: the engine's own lines are
# kept, and only when CORVANE_ENGINE_LOG asks for it, in engine.log beside the adapter.
for logged in "" 1; do
    printf '%s' "$text" > "$cwd/m.tmp"
    rm -f "$cwd/m.asc" "$pgp/engine.log"
    CORVANE_ENGINE_LOG="$logged" run "" '-eat m.tmp "Second Demo"'
    expect_rc 0 "console encryption"
    expect_match "$out" '^Transport armor file: m.asc$' "console encryption report"
    grep -nE 'gpg:|iconv|https?://|deprecated|not for normal use' <<<"$out" && fail "the engine's own lines reached the console"
    if [ -n "$logged" ]; then
        grep -q '^gpg: ' "$pgp/engine.log" 2>/dev/null || fail "engine.log holds no engine line when asked for"
    else
        [ -e "$pgp/engine.log" ] && fail "engine.log written unasked"
    fi
done
rm -f "$cwd/m.tmp" "$cwd/m.asc" "$pgp/engine.log"

# The pass phrases stay in no file of the folders (scratch files are wiped).
for phrase in "corvane demo" "second demo"; do
    grep -rlF -- "$phrase" "$pgp" "$cwd" && fail "a file holds the pass phrase '$phrase'"
done
leftover="$(find "$cwd" "$pgp" -name 'pga*' -o -name 'pgs*' | head)"
[ -z "$leftover" ] || fail "scratch files left: $leftover"
finish
