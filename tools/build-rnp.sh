#!/bin/bash
# Builds the library engine for today's OpenPGP keys once, static, for Win32 (i686): RNP with
# Botan, json-c and bzip2, from Debian's source packages (every file checked against its .dsc),
# into build/engine/rnp (lib/ and include/). The adapter links librnp.a from there when it is
# present. Any failure leaves the PGP 2.6 side working: the reason goes to
# build/engine/rnp-unavailable.txt, which the adapter's tests print when they skip.
# The adapter's own calls into RNP's key classes (src/adapter/rnp/in_rnp) are compiled into librnp.
# Safe to run again: a library built by this script, with these calls, is kept (the stamp file
# tells); one built by another version of it is built again.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
engine="$root/build/engine"
prefix="$engine/rnp"
reason="$engine/rnp-unavailable.txt"
mapfile -t inside < <(find "$root/src/adapter/rnp/in_rnp" -maxdepth 1 -type f | LC_ALL=C sort)
mkdir -p "$engine"
# One build at a time (configuring the build trees may call this too).
exec 9>"$engine/rnp-build.lock"
flock 9
stamp="$(cat "${BASH_SOURCE[0]}" "${inside[@]}" | sha256sum | cut -d' ' -f1)"
[ -f "$prefix/lib/librnp.a" ] && [ -f "$prefix/include/rnp/rnp.h" ] &&
    [ "$(cat "$prefix/build.stamp" 2>/dev/null)" = "$stamp" ] && exit 0

jobs="${CORVANE_JOBS:-6}"
cross=i686-w64-mingw32
work="$engine/rnp-src"
log="$engine/rnp-build.log"

fail() {
    echo "$*" > "$reason"
    echo "RNP not built: $*" >&2
    rm -rf "$prefix"
    exit 0
}

command -v dpkg-source >/dev/null || fail "dpkg-source (package dpkg-dev) is missing"
command -v ${cross}-g++-posix >/dev/null || fail "the mingw-w64 i686 compiler is missing"
[ -f /usr/${cross}/lib/libz.a ] || fail "zlib for mingw-w64 (libz-mingw-w64-dev) is missing"

why="$("$root/tools/deb-src-entry.sh")" || fail "$why"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
: > "$log"

# apt-get source through the project's deb-src entry.
packages=(bzip2 json-c botan rnp)
fetch() { (cd "$work" && apt-get source --download-only -qq "${packages[@]}" >>"$log" 2>&1) || true; }
fetch
if ! ls "$work"/rnp_*.dsc >/dev/null 2>&1; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq >/dev/null 2>&1 || true
    fetch
fi

# Every file a .dsc lists must be there with the checksum it names; then unpack with its patches.
unpack() {
    local pkg="$1" dsc file sum
    dsc="$(ls "$work/${pkg}"_*.dsc 2>/dev/null | head -n1)"
    [ -n "$dsc" ] || fail "Debian's source package $pkg could not be fetched (see $log)"
    while read -r sum _ file; do
        [ -f "$work/$file" ] || fail "$file of $pkg could not be fetched (see $log)"
        [ "$(sha256sum "$work/$file" | cut -d' ' -f1)" = "$sum" ] ||
            fail "$file does not match the checksum in $(basename "$dsc")"
    done < <(awk '/^Checksums-Sha256:/{f=1;next} /^[^ ]/{f=0} f && NF==3 {print}' "$dsc")
    (cd "$work" && dpkg-source --no-check -x "$(basename "$dsc")" "$pkg" >>"$log" 2>&1) ||
        fail "could not unpack $(basename "$dsc")"
}
for p in "${packages[@]}"; do unpack "$p"; done

# The project's cross toolchain, able to find what this script installs.
toolchain="$work/toolchain.cmake"
printf 'include(%s)\nlist(APPEND CMAKE_FIND_ROOT_PATH %s)\n' \
    "$root/cmake/mingw-i686.cmake" "$prefix" > "$toolchain"

echo "Building RNP, Botan, json-c and bzip2 for Win32 ..."
step() { echo "== $1" >>"$log"; }

step bzip2
make -C "$work/bzip2" -j"$jobs" CC=${cross}-gcc-posix AR=${cross}-ar RANLIB=${cross}-ranlib \
    CFLAGS="-O2 -D_FILE_OFFSET_BITS=64" libbz2.a >>"$log" 2>&1 || fail "the bzip2 build failed (see $log)"
mkdir -p "$prefix/lib" "$prefix/include"
cp "$work/bzip2/libbz2.a" "$prefix/lib/" && cp "$work/bzip2/bzlib.h" "$prefix/include/" ||
    fail "could not install bzip2"

step json-c
cmake -S "$work/json-c" -B "$work/json-c-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TESTING=OFF -DDISABLE_WERROR=ON -DBUILD_APPS=OFF >>"$log" 2>&1 &&
    cmake --build "$work/json-c-build" -j"$jobs" >>"$log" 2>&1 &&
    cmake --install "$work/json-c-build" >>"$log" 2>&1 || fail "the json-c build failed (see $log)"

step botan
modules=ffi,hex,pgp_s2k,aes,blowfish,camellia,cast128,des,idea,twofish,cbc,cfb,eax,ocb,auto_rng
modules+=,system_rng,hmac,hmac_drbg,crc24,md5,sha1,sha2_32,sha2_64,sha3,rmd160,dl_group,dsa
modules+=,elgamal,rsa,ecdh,ecdsa,ed25519,curve25519,eme_pkcs1,emsa_pkcs1,emsa_raw,sp800_56a,rfc3394
(
    cd "$work/botan" &&
    python3 configure.py --os=mingw --cpu=x86_32 --cc=gcc --cc-bin=${cross}-g++-posix \
        --ar-command=${cross}-ar --minimized-build --enable-modules="$modules" \
        --disable-shared-library --build-targets=static --prefix="$prefix" --without-documentation &&
    make -j"$jobs" libs && make install
) >>"$log" 2>&1 || fail "the Botan build failed (see $log)"

step rnp
tree="$work/rnp"
# RNP assumes 64-bit Windows here; on i686 mingw-w64 struct stat is _stat32.
sed -i -e 's/_stat64i32/_stat32/g' -e 's/_wstat64i32/_wstat32/g' "$tree/src/common/file-utils.cpp"
# Debian's version patch reads the version and date from the environment, as dpkg sets them.
DEB_VERSION="$(cd "$tree" && dpkg-parsechangelog -S Version)"
SOURCE_DATE_EPOCH="$(cd "$tree" && dpkg-parsechangelog -S Timestamp)"
export DEB_VERSION SOURCE_DATE_EPOCH
cp "${inside[@]}" "$tree/src/lib/" || fail "could not add the adapter's calls to RNP's sources"
for f in "${inside[@]}"; do
    case "$f" in *.cpp) printf '\ntarget_sources(librnp-obj PRIVATE %s)\n' "$(basename "$f")" >> "$tree/src/lib/CMakeLists.txt" ;; esac
done
cmake -S "$tree" -B "$work/rnp-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCRYPTO_BACKEND=botan -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DENABLE_DOC=OFF \
    -DENABLE_SM2=OFF -DENABLE_IDEA=ON -DENABLE_AEAD=ON -DENABLE_TWOFISH=ON -DENABLE_BRAINPOOL=ON \
    -DDOWNLOAD_GTEST=OFF -DDOWNLOAD_RUBYRNP=OFF \
    -DBOTAN2_INCLUDE_DIR="$prefix/include/botan-2" -DBOTAN2_LIBRARY="$prefix/lib/libbotan-2.a" \
    -DJSON-C_INCLUDE_DIR="$prefix/include/json-c" -DJSON-C_LIBRARY="$prefix/lib/libjson-c.a" \
    -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" \
    -DBZIP2_LIBRARY="$prefix/lib/libbz2.a" >>"$log" 2>&1 &&
    cmake --build "$work/rnp-build" -j"$jobs" --target librnp >>"$log" 2>&1 ||
    fail "the RNP build failed (see $log)"
lib="$(find "$work/rnp-build/src/lib" -maxdepth 1 -name 'librnp*.a' | head -n1)"
[ -n "$lib" ] || fail "the RNP build made no librnp.a (see $log)"
mkdir -p "$prefix/include/rnp"
cp "$lib" "$prefix/lib/librnp.a" &&
    cp "$tree/include/rnp/rnp.h" "$tree/include/rnp/rnp_err.h" "$prefix/include/rnp/" &&
    cp "$work/rnp-build/src/lib/rnp/rnp_export.h" "$prefix/include/rnp/" ||
    fail "could not install librnp"
# Only what the adapter links stays.
rm -rf "$prefix/bin" "$prefix/share" "$prefix/lib/pkgconfig" "$prefix/lib/cmake"
echo "$stamp" > "$prefix/build.stamp"
rm -f "$reason"
rm -rf "$work"
echo "RNP built: $prefix/lib/librnp.a"
