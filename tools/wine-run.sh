#!/bin/bash
# Runs a Windows program of the build under the project's private Wine prefix.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/../build/wineprefix}"
export WINEARCH=win32 WINEDEBUG="${WINEDEBUG:--all}"
# A test session beside others has its own temporary folder and its own copy of the programs
# (which write their temporary files beside themselves when no folder is set); tools/ctest-wine.sh.
[ -z "${CORVANE_SESSION_TEST_TMP:-}" ] || export CORVANE_TEST_TMP="$CORVANE_SESSION_TEST_TMP"
[ -z "${CORVANE_SESSION_BIN_DIR:-}" ] || export CORVANE_BIN_DIR="$CORVANE_SESSION_BIN_DIR"
exec wine "$@"
