# shellcheck shell=bash
# Sourced by tools/hkp-server.sh and tools/tls-server.sh: what a test server on 127.0.0.1 needs
# around its own start command. A free port, a start that waits until the server answers, and an
# end by its PID.

_loopback_taken=()

# loopback_forget_ports: the ports handed out so far may be handed out again.
loopback_forget_ports() { _loopback_taken=(); }

# loopback_free_port VAR [OFFSET...]: a loopback port into VAR that nothing listens on and that
# has not been handed out since loopback_forget_ports, whose neighbours at the offsets (e.g. -1)
# are free too. Called in the caller's shell (not in a command substitution), so it remembers.
loopback_free_port() {
    local _var="$1" _p _i _t _o _used
    shift
    for _i in $(seq 1 100); do
        _p=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
        _used=""
        for _t in "${_loopback_taken[@]}"; do [ "$_t" = "$_p" ] && _used=1; done
        for _o in 0 "$@"; do
            (exec 3<>"/dev/tcp/127.0.0.1/$((_p + _o))") 2>/dev/null && _used=1
        done
        [ -n "$_used" ] && continue
        _loopback_taken+=("$_p")
        printf -v "$_var" '%s' "$_p"
        return 0
    done
    return 1
}

# loopback_http_status URL [CURL OPTION...]: the HTTP status of a request, 000 while nothing answers.
loopback_http_status() {
    curl -s -o /dev/null -m 2 -w '%{http_code}' "${@:2}" "$1" 2>/dev/null
}

# loopback_start VAR PROBE PORT COMMAND...: starts COMMAND in the background (so that its PID is
# the server's own) and waits until "PROBE PORT" prints 404 (the answer to a lookup that cannot
# match), or the server ends, or a minute is over. Ready: the PID is in VAR. Not ready: the server
# is ended, VAR is empty and the status is 1. The caller sends the output where it wants it.
loopback_start() {
    local var="$1" probe="$2" port="$3" pid code="" deadline=$((SECONDS + 60))
    shift 3
    "$@" </dev/null &
    pid=$!
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
        code="$("$probe" "$port")"
        [ "$code" = "404" ] && break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null && [ "$code" = "404" ]; then
        printf -v "$var" '%s' "$pid"
        return 0
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    printf -v "$var" '%s' ""
    return 1
}

# loopback_stop VAR: ends the server whose PID is in VAR and empties VAR.
loopback_stop() {
    local pid="${!1:-}"
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    printf -v "$1" '%s' ""
}
