#!/bin/bash
# Keeps the machine's cores busy for a while, to run tests as they run on a busy machine.
#   tools/busy-load.sh [WORKERS] [SECONDS]     (default: one worker a core, 20 minutes)
# Each worker spins at normal priority and stops by itself when the time is up; Ctrl-C or a
# TERM to this script ends them at once. Prints the workers' process IDs.
set -uo pipefail
workers="${1:-$(nproc)}"
seconds="${2:-1200}"
case "$workers$seconds" in *[!0-9]*) echo "usage: $0 [WORKERS] [SECONDS]" >&2; exit 2 ;; esac
[ "$workers" -ge 1 ] && [ "$workers" -le 256 ] && [ "$seconds" -ge 1 ] && [ "$seconds" -le 14400 ] || {
    echo "$0: WORKERS 1..256, SECONDS 1..14400" >&2; exit 2; }
pids=()
stop() { [ "${#pids[@]}" -eq 0 ] || kill "${pids[@]}" 2>/dev/null; }
trap stop EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$workers"); do
    timeout "$seconds" sh -c 'while :; do :; done' &
    pids+=("$!")
done
echo "busy-load: $workers workers for $seconds s: ${pids[*]}"
wait
