#!/bin/bash
# Installs what is missing, builds, and starts Corvane under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/install-deps.sh"
"$root/tools/build.sh" win

CORVANE_ROOT="$root"
# shellcheck source=tools/wine-session.sh
. "$root/tools/wine-session.sh"
use_wine_prefix "$root/build/win"
make_wine_prefix
STARTED_XVFB=""
start_display
if [ -z "$STARTED_XVFB" ]; then add_help_association; fi
if [ -n "$STARTED_XVFB" ]; then
    # No display of our own to look at: show Corvane on a private Xvfb and take a picture.
    trap stop_session EXIT
    trap "exit 130" INT TERM
    start_wineserver
    add_help_association
    wine "$root/build/win/bin/Corvane.exe" &
    sleep 6
    shot="$root/build/corvane-screenshot.png"
    import -display "$DISPLAY" -window root "$shot"
    echo "Corvane is running on the virtual display $DISPLAY; screenshot: $shot"
    echo "Press Enter to stop it."
    read -r _ || sleep 30
else
    exec wine "$root/build/win/bin/Corvane.exe"
fi
