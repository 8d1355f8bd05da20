#!/bin/bash
# PGP 2.6 messages read in the adapter's own process: every case is read twice, once with the
# reading in process turned off (CORVANE_READ_WITH_ENGINE, the engine's run as before) and once as
# it is, and both give the same text, exit code and output file, byte for byte. Which of them ran
# the engine is told by engine.log (CORVANE_ENGINE_LOG): the forms read in process must not.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/engine_common.sh"
demo="${CORVANE_PGP_DEMO:?}"
[ -f "$demo/gpg.exe" ] || { echo "SKIPPED: the demo PGP folder has no engine"; exit 77; }
fixtures="${CORVANE_FIXTURES:-}/pgp263"

pgp="$work/pgp"; cwd="$work/cwd"
mkdir -p "$pgp" "$cwd"
cp "$demo"/*.exe "$demo"/*.pgp "$demo"/config.txt "$pgp/"
if ! grep -aq 'CORVANE_READ_WITH_ENGINE' "$pgp/pgp.exe"; then
    echo "SKIPPED: this pgp.exe reads no message in process (built without RNP)"; exit 77
fi

# run FOLDER [PGPPASS] OPTIONS [ENV...]: one batch run in $cwd; sets $out, $rc and $engine (the
# engine ran).
run() {
    local folder="$1" pass="$2" line="$3"; shift 3
    printf '@echo off\r\nSET PGPPATH=%s\\\r\nSET TZ=GMT0\r\n"%s\\pgp.exe" %s > pres.txt\r\necho rc=%%errorlevel%%>> pres.txt\r\nexit' \
        "$(winpath "$folder")" "$(winpath "$folder")" "$line" > "$cwd/proceed.bat"
    rm -f "$folder/engine.log"
    local envs=(CORVANE_ENGINE_LOG=1 "$@")
    [ -n "$pass" ] && envs+=("PGPPASS=$pass")
    (cd "$cwd" && env -u PGPPASS "${envs[@]}" wine cmd /c proceed.bat) </dev/null >/dev/null 2>&1
    out="$(tr -d '\r' < "$cwd/pres.txt")"
    rc="$(sed -n 's/^rc=\([0-9]*\).*/\1/p' <<<"$out" | tail -n1)"
    engine=no; [ -s "$folder/engine.log" ] && engine=yes
    rm -f "$cwd/proceed.bat" "$cwd/pres.txt" "$folder/engine.log"
}

# same WAY FOLDER PASS OPTIONS OUTPUT [PREPARE]: the case read by the engine, then as it is.
# WAY: inproc, inproc-time (a bad signature whose time only the reading in process gives) or
# engine. OUTPUT: the file it writes ("-" for none; "?name" when it may write none). PREPARE runs
# before each reading.
same() {
    local way="$1" folder="$2" pass="$3" line="$4" output="$5" prepare="${6:-:}"
    local what="$line"
    eval "$prepare"
    run "$folder" "$pass" "$line" CORVANE_READ_WITH_ENGINE=1
    local want_out="$out" want_rc="$rc"
    [ "$engine" = yes ] || fail "$what: the engine did not run when asked to"
    local optional=no
    [ "${output#\?}" != "$output" ] && optional=yes && output="${output#\?}"
    if [ "$output" != - ]; then
        if [ -f "$cwd/$output" ]; then mv "$cwd/$output" "$work/want.out"; else rm -f "$work/want.out"; fi
        [ -f "$work/want.out" ] || [ "$optional" = yes ] || fail "$what: the engine wrote no $output"
    fi
    eval "$prepare"
    run "$folder" "$pass" "$line"
    [ "$engine" = "$([ "$way" = engine ] && echo yes || echo no)" ] || fail "$what: read by the engine: $engine, want $way"
    if [ "$way" = inproc-time ]; then
        # A bad signature's time, which the engine does not report there, is printed as PGP
        # prints it: right after the verdict.
        expect_match "$(grep -A1 '^Bad signature from user' <<<"$out" | tail -n1)" '^Signature made [0-9/]+ [0-9:]+ GMT using [0-9]+-bit key, key ID [0-9A-F]{8}$' "$what: the bad signature's time"
        out="$(grep -v '^Signature made' <<<"$out")"
        want_out="$(grep -v '^Signature made' <<<"$want_out")"
    fi
    [ "$out" = "$want_out" ] || fail "$what: the text differs from the engine's:"$'\n'"$(diff <(cat -A <<<"$want_out") <(cat -A <<<"$out"))"
    [ "$rc" = "$want_rc" ] || fail "$what: exit code $rc, the engine's $want_rc"
    if [ "$output" != - ]; then
        if [ -f "$work/want.out" ]; then
            cmp -s "$work/want.out" "$cwd/$output" || fail "$what: $output differs from the engine's: $(cmp "$work/want.out" "$cwd/$output" 2>&1)"
        else
            [ -e "$cwd/$output" ] && fail "$what: wrote $output, which the engine did not"
        fi
        rm -f "$cwd/$output" "$work/want.out"
    fi
}

# Messages made now with the demo keys: text mode, binary, signed, stored names.
text=$'Dear Second,\r\n- a line with a dash\r\n-- \r\nlast line  \r\n'
printf '%s' "$text" > "$cwd/letter.txt"
head -c 3000 /dev/urandom > "$cwd/data.bin"
run "$pgp" "" '-eat letter.txt "Second Demo" -o enc.asc +batchmode'
run "$pgp" "" '-e data.bin "Second Demo" "Corvane Demo" -o enc2.pgp +batchmode'
run "$pgp" "corvane demo" '-east letter.txt "Second Demo" -u demo@corvane.example -o encsig.asc +batchmode'
run "$pgp" "corvane demo" '-s data.bin -u demo@corvane.example -o signed.pgp +batchmode'
run "$pgp" "corvane demo" '-sat letter.txt -u demo@corvane.example +clearsig=off -o signedt.asc +batchmode'
run "$pgp" "corvane demo" '-sb data.bin -u demo@corvane.example +batchmode'
run "$pgp" "corvane demo" '-sta letter.txt -u demo@corvane.example -o clear.asc +batchmode'
run "$pgp" "" '-cat letter.txt -z "conv pass" -o conv.asc +batchmode'
cp "$demo/otto.asc" "$cwd/otto.asc"
run "$pgp" "" '-ka otto.asc +batchmode'
run "$pgp" "" '-eat letter.txt otto -o forotto.asc +batchmode'
for f in enc.asc enc2.pgp encsig.asc signed.pgp signedt.asc data.sig clear.asc conv.asc forotto.asc; do
    [ -s "$cwd/$f" ] || fail "the adapter made no $f"
done
sed 's/last line/lost line/' "$cwd/clear.asc" > "$cwd/tampered.asc"
cp "$cwd/data.bin" "$cwd/changed.bin"; printf 'x' >> "$cwd/changed.bin"
# Damaged data inside the encryption and inside the compression: a byte changed near the end.
for f in enc2.pgp signed.pgp; do
    python3 -c 'import sys; d=bytearray(open(sys.argv[1],"rb").read()); d[len(d)*4//5]^=0x55; open(sys.argv[2],"wb").write(d)' \
        "$cwd/$f" "$cwd/damaged-$f"
done
# A stored name with a percent sign (the engine's report escapes it) and one that is no file name.
gpg_on "$pgp" --rfc1991 --trust-model always --set-filename 'a%41.txt' -r second@corvane.example \
    -o "$(winpath "$cwd/pct.pgp")" -e "$(winpath "$cwd/letter.txt")" >/dev/null
gpg_on "$pgp" --rfc1991 --trust-model always --set-filename 'CON' -r second@corvane.example \
    -o "$(winpath "$cwd/dev.pgp")" -e "$(winpath "$cwd/letter.txt")" >/dev/null
# A folder whose ring lacks the signer's key.
other="$work/other"; mkdir -p "$other"
cp "$pgp"/*.exe "$pgp/config.txt" "$pgp/secring.pgp" "$other/"
run "$pgp" "" '-kxa Second other.asc +batchmode'
run "$other" "" '-ka other.asc +batchmode'

# The cases: WAY, FOLDER (pgp, or other: the signer's key missing), PGPPASS ("-" for none), the
# options, OUTPUT, PREPARE ("-" for nothing); "~" stands for a blank.
while read -r way folder pass line output prepare; do
    [ -n "$way" ] || continue
    [ "$folder" = other ] && folder="$other" || folder="$pgp"
    [ "$pass" = - ] && pass=""
    pass="${pass//\~/ }"
    line="${line//\~/ }"
    [ "$prepare" = - ] && prepare=":"
    prepare="${prepare//\~/ }"
    same "$way" "$folder" "$pass" "$line" "$output" "$prepare"
done <<'CASES'
inproc pgp second~demo enc.asc~-o~m.txt~+batchmode m.txt
inproc pgp second~demo -p~enc.asc~+batchmode letter.txt mv~"$cwd/letter.txt"~"$work/letter.keep"~2>/dev/null
inproc pgp corvane~demo enc2.pgp~+batchmode enc2
inproc pgp second~demo encsig.asc~-o~m.txt~+batchmode m.txt
inproc pgp not~it enc.asc~-o~m.txt~+batchmode ?m.txt
inproc pgp - enc.asc~-o~m.txt~+batchmode ?m.txt
inproc pgp second~demo forotto.asc~-o~m.txt~+batchmode ?m.txt
inproc pgp second~demo enc.asc~-o~m.txt~+batchmode m.txt echo~x~>~"$cwd/m.txt"
inproc pgp second~demo -p~pct.pgp~+batchmode a%41.txt
inproc pgp second~demo -p~dev.pgp~+batchmode dev
inproc pgp - signed.pgp~-o~m.bin~+batchmode m.bin
inproc pgp - signedt.asc~-o~m.txt~+batchmode m.txt
engine pgp - data.sig~+batchmode data
inproc pgp - data.sig~data.bin~+batchmode -
inproc pgp - data.sig~changed.bin~+batchmode -
inproc pgp - clear.asc~-o~m.txt~+batchmode m.txt
inproc pgp - clear.asc~-o~m.txt m.txt
inproc pgp - data.sig~data.bin -
inproc pgp second~demo enc.asc~-o~nodir\m.txt~+batchmode -
inproc pgp - tampered.asc~-o~m.txt~+batchmode m.txt
inproc other - clear.asc~-o~m.txt~+batchmode m.txt
inproc other - signed.pgp~-o~m.bin~+batchmode m.bin
inproc other second~demo encsig.asc~-o~m.txt~+batchmode m.txt
engine pgp - conv.asc~-o~m.txt~-z~"conv~pass"~+batchmode m.txt
inproc pgp corvane~demo damaged-enc2.pgp~-o~m.bin~+batchmode ?m.bin
inproc-time pgp - damaged-signed.pgp~-o~m.bin~+batchmode m.bin
CASES
[ -f "$work/letter.keep" ] && mv "$work/letter.keep" "$cwd/letter.txt"

# In a console the pass phrase is asked for where PGP asks it: after the key's lines, once.
run "$pgp" "second demo" 'enc.asc -o m.txt +batchmode'
batch="$(grep -v '^rc=' <<<"$out")"
rm -f "$cwd/m.txt"
printf 'second demo\r\n' > "$cwd/pass.txt"
run "$pgp" "" 'enc.asc -o m.txt < pass.txt'
want="$(awk '/^Pass phrase is good/ { print ""; print "You need a pass phrase to unlock your secret key. "; print "Enter pass phrase: " } { print }' <<<"$batch")"
[ "$(grep -v '^rc=' <<<"$out")" = "$want" ] || fail "console pass phrase: $(diff <(cat -A <<<"$want") <(cat -A <<<"$out"))"
[ "$rc" = 0 ] && [ "$engine" = no ] || fail "console pass phrase: exit code $rc, engine run: $engine"
cmp -s "$cwd/m.txt" "$cwd/letter.txt" || fail "console pass phrase: other text"
rm -f "$cwd/m.txt"
printf 'not it\r\n' > "$cwd/pass.txt"
run "$pgp" "" 'enc.asc -o m.txt < pass.txt'
[ "$rc" = 31 ] && [ "$(grep -c 'Enter pass phrase' <<<"$out")" = 1 ] || fail "console, wrong pass phrase: exit code $rc:"$'\n'"$out"
expect_match "$out" $'^\aError:  Bad pass phrase\\.$' "console, wrong pass phrase"
[ -e "$cwd/m.txt" ] && fail "a wrong pass phrase in the console left m.txt"
rm -f "$cwd/pass.txt"

# PGP 2.6.3i's own messages on its own rings (IDEA, MD5), read in process as the engine reads them.
if [ -d "$fixtures/messages" ]; then
    fx="$work/fixture-pgp"; mkdir -p "$fx"
    cp "$fixtures/rings/pubring.pgp" "$fixtures/rings/secring.pgp" "$pgp"/*.exe "$fx/"
    m="$fixtures/messages"
    cp "$m"/*.asc "$m/data.txt" "$m/data.txt.sig" "$m"/multipart/mp.txt.as? "$cwd/"
    while read -r way pass line output; do
        pass="${pass//\~/ }"; [ "$pass" = - ] && pass=""
        same "$way" "$fx" "$pass" "${line//\~/ }" "$output"
    done <<'CASES'
inproc alice~secret enc_alice.asc~-o~m.txt~+batchmode m.txt
inproc alice~secret -p~enc_alice.asc~+batchmode msg.txt
inproc alice~secret encsig_alice.asc~-o~m.txt~+batchmode m.txt
inproc alice~secret encsig_carol.asc~-o~m.txt~+batchmode m.txt
inproc wrong enc_alice.asc~-o~m.txt~+batchmode ?m.txt
inproc alice~secret enc_dave.asc~-o~m.txt~+batchmode ?m.txt
inproc alice~secret mp.txt.as1~-o~m.txt~+batchmode m.txt
inproc - data.txt.sig~+batchmode -
inproc - clearsig_alice.asc~-o~m.txt~+batchmode m.txt
inproc - clearsig_oscar.asc~-o~m.txt~+batchmode m.txt
engine conv~pass conv.asc~-o~m.txt~+batchmode m.txt
CASES
else
    echo "SKIPPED: PGP 2.6.3i's messages (no ../shared/fixtures)"
fi
# No pass phrase in any file of the folders (RNP's copies and the adapter's are not written).
for phrase in "corvane demo" "second demo" "alice secret"; do
    grep -rlF -- "$phrase" "$pgp" "$cwd" "$work/fixture-pgp" 2>/dev/null && fail "a file holds the pass phrase '$phrase'"
done
finish
