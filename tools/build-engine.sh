#!/bin/bash
# Builds the Win32 GnuPG 1.4 engine that the PGP adapter drives, once, into build/engine.
# Its source is Debian's source package gnupg1 (the upstream tarball, checked against the .dsc).
# Any failure leaves Corvane working: the reason goes to build/engine/unavailable.txt, which the
# engine tests print when they skip. Safe to run again: a built gpg.exe is kept.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build/engine"
gpg_exe="$out/gpg.exe"
mkdir -p "$out"
[ -f "$gpg_exe" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

fail() {
    echo "$*" > "$out/unavailable.txt"
    echo "PGP engine not built: $*" >&2
    exit 0
}

why="$("$root/tools/deb-src-entry.sh")" || fail "$why"

work="$out/src"
rm -rf "$work"
mkdir -p "$work"
# Debian's patch tarball may be missing from the archive; the upstream tarball is enough, so
# apt's exit code is not the verdict: the .dsc and the checked .orig are.
fetch() { (cd "$work" && apt-get source --download-only -qq gnupg1 >"$out/download.log" 2>&1) || true; }
fetch
dsc="$(ls "$work"/gnupg1_*.dsc 2>/dev/null | head -n1)"
if [ -z "$dsc" ]; then
    # The source index may be older than the entry or missing: read it once more.
    $SUDO apt-get update -qq >/dev/null 2>&1 || true
    fetch
    dsc="$(ls "$work"/gnupg1_*.dsc 2>/dev/null | head -n1)"
fi
[ -n "$dsc" ] || fail "Debian's source package gnupg1 could not be fetched (see $out/download.log)"
orig="$(ls "$work"/gnupg1_*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n1)"
[ -n "$orig" ] || fail "the gnupg1 upstream tarball could not be fetched (see $out/download.log)"
want="$(awk '/^Checksums-Sha256:/{f=1;next} /^[^ ]/{f=0} f && $3==n {print $1}' n="$(basename "$orig")" "$dsc")"
have="$(sha256sum "$orig" | cut -d' ' -f1)"
[ -n "$want" ] && [ "$want" = "$have" ] || fail "$(basename "$orig") does not match the checksum in $(basename "$dsc")"

tar -xf "$orig" -C "$work" || fail "could not unpack $(basename "$orig")"
tree="$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'gnupg*' | head -n1)"
[ -n "$tree" ] || fail "the gnupg1 tarball holds no source tree"

echo "Building the PGP engine (GnuPG 1.4 for Win32) ..."
(
    cd "$tree" &&
    CFLAGS="-O2 -fcommon" ./configure --host=i686-w64-mingw32 --disable-asm \
        --without-readline --disable-ldap --disable-hkp --disable-finger --disable-generic \
        --disable-mailto --disable-keyserver-helpers --without-libcurl --disable-nls \
        --disable-card-support --disable-agent-support --without-zlib --without-bzip2 \
        --disable-bzip2 --disable-exec --disable-photo-viewers &&
    make -j8
) >"$out/build.log" 2>&1 || fail "the GnuPG cross-build failed (see $out/build.log)"
[ -f "$tree/g10/gpg.exe" ] || fail "the GnuPG cross-build made no g10/gpg.exe (see $out/build.log)"
i686-w64-mingw32-strip -o "$gpg_exe" "$tree/g10/gpg.exe" || cp "$tree/g10/gpg.exe" "$gpg_exe"
rm -f "$out/unavailable.txt"
rm -rf "$work"
echo "PGP engine built: $gpg_exe"
