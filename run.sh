#!/bin/bash
# Installs what is missing, builds, and starts Corvane under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/install-deps.sh"
"$root/tools/build.sh" win

CORVANE_ROOT="$root"
# shellcheck source=tools/wine-session.sh
. "$root/tools/wine-session.sh"
use_wine_prefix "$root/build/win" run-wineprefix
make_wine_prefix

# A ready PGP folder for this prefix: the adapter, the engine and a demo key pair. Called once
# the display is set, since the first Wine process of a session must see it.
seed_pgp_folder() {
    local settings='HKCU\Software\Quellmark\Corvane\corvane.exe' folder
    if [ ! -f "$root/build/win/pgp-demo/gpg.exe" ]; then
        echo "No PGP engine: $(cat "$root/build/engine/unavailable.txt" 2>/dev/null || echo "not built")"
        return 0
    fi
    # On the prefix's drive C: PGP takes a PGPPATH of at most 50 characters, whatever the clone's path.
    "$root/tools/make-pgp-folder.sh" "$root/build/win/pgp" "$WINEPREFIX/drive_c/corvane/pgp-demo"
    folder='C:\corvane\pgp-demo\'
    if ! wine reg query "$settings" /v PGPPath >/dev/null 2>&1; then
        wine reg add "$settings" /v PGPPath /d "$folder" /f >/dev/null 2>&1 || true
    fi
    echo "PGP folder: $folder (the PGP 2.6 adapter and GnuPG 1.4)."
    echo "Demo key pair \"Corvane Demo <demo@corvane.example>\", pass phrase: corvane demo"
    echo "Second demo key pair \"Second Demo <second@corvane.example>\", pass phrase: second demo"
}
STARTED_XVFB=""
start_display
if [ -z "$STARTED_XVFB" ]; then add_help_association; fi
if [ -n "$STARTED_XVFB" ]; then
    # No display of our own to look at: show Corvane on a private Xvfb and take a picture.
    trap stop_session EXIT
    trap "exit 130" INT TERM
    start_wineserver
    seed_pgp_folder
    add_help_association
    wine "$root/build/win/bin/Corvane.exe" &
    sleep 6
    shot="$root/build/corvane-screenshot.png"
    import -display "$DISPLAY" -window root "$shot"
    echo "Corvane is running on the virtual display $DISPLAY; screenshot: $shot"
    echo "Press Enter to stop it."
    read -r _ || sleep 30
else
    seed_pgp_folder
    exec wine "$root/build/win/bin/Corvane.exe"
fi
