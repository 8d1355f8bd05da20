#!/bin/bash
# Makes a deb-src entry of our own from the machine's own Debian entry (an existing one is kept),
# so that apt-get source can fetch Debian's source packages for the engine builds. On failure it
# prints the reason on standard output and exits 1.
set -uo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
src_list=/etc/apt/sources.list.d/corvane-deb-src.sources
[ -f "$src_list" ] || [ -f /etc/apt/sources.list.d/corvane-deb-src.list ] && exit 0
base=/etc/apt/sources.list.d/debian.sources
entry=""
if [ -f "$base" ]; then
    # The first stanza that carries the main archive (not the security one).
    entry="$(awk 'BEGIN{RS="";ORS="\n\n"} /Types:.*deb/ && !/security/ {print; exit}' "$base" |
             sed -e 's/^Types:.*/Types: deb-src/' -e '/^#/d')"
elif [ -f /etc/apt/sources.list ]; then
    line="$(grep -E '^deb ' /etc/apt/sources.list | grep -v security | head -n1)"
    [ -n "$line" ] && entry="${line/#deb /deb-src }"
    src_list=/etc/apt/sources.list.d/corvane-deb-src.list
fi
if [ -z "$entry" ]; then
    echo "no Debian package source entry on this machine to make a deb-src entry from"
    exit 1
fi
if ! printf '%s\n' "$entry" | $SUDO tee "$src_list" >/dev/null; then
    echo "could not write $src_list"
    exit 1
fi
$SUDO apt-get update -qq >/dev/null 2>&1 || true
