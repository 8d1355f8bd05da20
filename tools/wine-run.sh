#!/bin/bash
# Runs a Windows program of the build under the project's private Wine prefix.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/../build/wineprefix}"
export WINEARCH=win32 WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
