# Sourced by run.sh, test.sh and tools/ctest-wine.sh: a private 32-bit Wine prefix inside a
# build folder, one Xvfb and one persistent wineserver for the whole session. Every process
# started here is ended by its PID.

CORVANE_ROOT="${CORVANE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono/Gecko prompts in a fresh prefix

SESSION_PIDS=()

# use_wine_prefix BUILD_DIR [NAME]: a prefix of that build tree (default "wineprefix", the tests'
# own; ./run.sh has one of its own, so the tests never touch a Corvane it left open).
use_wine_prefix() {
    export WINEPREFIX="$1/${2:-wineprefix}"
}

# Wine registers the help viewer (hlpfile) but not the .hlp extension, so the shell's "open" of a
# help file finds no program; Windows has it.
add_help_association() {
    [ -f "$WINEPREFIX/.corvane-hlp" ] && return 0
    wine reg add 'HKCR\.hlp' /ve /d hlpfile /f >/dev/null 2>&1 && touch "$WINEPREFIX/.corvane-hlp"
}

make_wine_prefix() {
    [ -f "$WINEPREFIX/.corvane-ready" ] && return 0
    local template="$CORVANE_ROOT/build/wineprefix-template"
    if [ ! -f "$template/.corvane-ready" ]; then
        echo "Creating the Wine prefix template in $template ..."
        rm -rf "$template"
        mkdir -p "$(dirname "$template")"
        (
            export WINEPREFIX="$template"
            wineboot -i >/dev/null 2>&1 || true
            wineserver -w
            # Without a window manager under Xvfb, managed windows have no caption and close slowly.
            wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
            # The real dialog fonts, so dialog units measure as on Windows.
            cp /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon "$template/drive_c/windows/Fonts/" 2>/dev/null || true
            wineserver -w
        )
        touch "$template/.corvane-ready"
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    cp -a "$template" "$WINEPREFIX"
}

start_display() {
    if [ -n "${DISPLAY:-}" ] && [ -z "${CORVANE_OWN_DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    local n i pid
    for n in $(seq 90 190); do
        if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then continue; fi
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
        pid=$!
        for i in $(seq 1 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.1
        done
        # Ours only when the display's lock names our Xvfb: one started at the same moment by
        # another session may have taken the number.
        if kill -0 "$pid" 2>/dev/null && [ "$(tr -dc 0-9 <"/tmp/.X$n-lock" 2>/dev/null)" = "$pid" ]; then
            SESSION_PIDS+=("$pid")
            export DISPLAY=":$n"
            STARTED_XVFB=1
            return 0
        fi
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    echo "Could not start Xvfb" >&2
    return 1
}

start_wineserver() {
    wineserver -f -p >/dev/null 2>&1 &
    SESSION_PIDS=("$!" "${SESSION_PIDS[@]}")
    sleep 0.3
}

stop_session() {
    local p
    # End every Wine process of this prefix's session (the test programs' leftovers and Wine's own
    # services, which would otherwise keep the caller's output open), then our server and display.
    if [ -n "${WINEPREFIX:-}" ] && [ ${#SESSION_PIDS[@]} -gt 0 ]; then
        timeout 20 wineserver -k >/dev/null 2>&1 || true
    fi
    for p in "${SESSION_PIDS[@]}"; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    SESSION_PIDS=()
}
