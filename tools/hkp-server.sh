#!/bin/bash
# A real HKP key server (Debian's sks) on 127.0.0.1 for the tests, on a free port of its own.
# Sourced: start_hkp_server DIR KEYFILE...  sets HKP_PID and HKP_PORT; stop_hkp_server ends it.
# Run:     tools/hkp-server.sh DIR KEYFILE...  serves in the foreground until interrupted.

SKS_BIN="${SKS_BIN:-/usr/sbin/sks}"
# shellcheck source=tools/loopback-server.sh
. "$(dirname "${BASH_SOURCE[0]}")/loopback-server.sh"

# HTTP status of a lookup that cannot match, or 000 while the server is not ready.
_hkp_probe() { loopback_http_status "http://127.0.0.1:$1/pks/lookup?op=get&search=0x00000000"; }

start_hkp_server() {
    local dir="$1"; shift
    local attempt port
    [ -x "$SKS_BIN" ] || { echo "sks is not installed (tools/install-deps.sh installs it)" >&2; return 1; }
    for attempt in 1 2 3 4 5; do
        # sks reconciles on the port below its own.
        loopback_free_port port -1 || return 1
        rm -rf "$dir"
        mkdir -p "$dir/etc/sks" "$dir/var/lib/sks" "$dir/var/run/sks" "$dir/var/log/sks" \
                 "$dir/var/spool/sks/messages" "$dir/var/spool/sks/failed_messages"
        cat > "$dir/etc/sks/sksconf" <<CONF
hostname: localhost
hkp_address: 127.0.0.1
hkp_port: $port
recon_address: 127.0.0.1
recon_port: $((port - 1))
disable_mailsync:
wserver_timeout: 20
CONF
        : > "$dir/etc/sks/membership"
        : > "$dir/etc/sks/mailsync"
        (cd "$dir" && "$SKS_BIN" build -basedir "$dir" >"$dir/build.log" 2>&1) || { cat "$dir/build.log" >&2; return 1; }
        if loopback_start HKP_PID _hkp_probe "$port" "$SKS_BIN" db -basedir "$dir" -stdoutlog -hkp_address 127.0.0.1 \
            -hkp_port "$port" -recon_address 127.0.0.1 -recon_port "$((port - 1))" >"$dir/sks.log" 2>&1; then
            HKP_PORT="$port"
            local key
            for key in "$@"; do
                [ -f "$key" ] || continue
                curl -s -o /dev/null -m 10 --data-urlencode "keytext@$key" "http://127.0.0.1:$port/pks/add" ||
                    echo "hkp-server: could not load $key" >&2
            done
            return 0
        fi
    done
    echo "hkp-server: sks did not start (see $dir/sks.log)" >&2
    return 1
}

stop_hkp_server() { loopback_stop HKP_PID; }

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -u
    [ $# -ge 1 ] || { echo "usage: $0 DIR [KEYFILE...]" >&2; exit 2; }
    dir="$(mkdir -p "$1" && cd "$1" && pwd)"; shift
    start_hkp_server "$dir" "$@" || exit 1
    trap 'stop_hkp_server; exit 0' INT TERM
    echo "sks serves http://127.0.0.1:$HKP_PORT/ (pid $HKP_PID)"
    wait "$HKP_PID"
fi
