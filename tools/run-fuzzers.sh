#!/bin/bash
# Runs every libFuzzer target of the host build over its corpus (tests/fuzz/corpus/<name>),
# then fuzzes each for a bounded time. Exits non-zero when any target crashes.
#   tools/run-fuzzers.sh BUILD_HOST_DIR        (FUZZ_SECONDS, default 20, per target)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: run-fuzzers.sh BUILD_HOST_DIR}"
seconds="${FUZZ_SECONDS:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
shopt -s nullglob
for src in "$root"/tests/fuzz/*_fuzz.cpp; do
    target="$(basename "$src" .cpp)"
    name="${target%_fuzz}"
    bin="$build/$target"
    [ -x "$bin" ] || cmake --build "$build" --target "$target" >/dev/null 2>&1
    if [ ! -x "$bin" ]; then
        echo "FAIL $target: not built in $build (the host tree must be configured with clang)"
        status=1
        continue
    fi
    corpus="$root/tests/fuzz/corpus/$name"
    mkdir -p "$work/$name/new" "$work/$name/artifacts"
    seeds=()
    [ -d "$corpus" ] && seeds=("$corpus")

    # Regression: every stored input once.
    if [ ${#seeds[@]} -gt 0 ] && ! "$bin" -runs=0 "${seeds[@]}" >"$work/$name/replay.log" 2>&1; then
        echo "FAIL $target: crashed on its corpus"; tail -40 "$work/$name/replay.log"
        status=1
        continue
    fi
    # Bounded fuzzing; new inputs go to a scratch folder, never into the repository.
    if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
            -artifact_prefix="$work/$name/artifacts/" "$work/$name/new" "${seeds[@]}" \
            >"$work/$name/fuzz.log" 2>&1; then
        echo "ok   $target: $(grep -Eo 'Done [0-9]+ runs.*' "$work/$name/fuzz.log" | tail -1)"
    else
        echo "FAIL $target: crash found while fuzzing"; tail -40 "$work/$name/fuzz.log"
        for a in "$work/$name/artifacts/"*; do
            keep="$build/fuzz-artifacts/$name"; mkdir -p "$keep"; cp "$a" "$keep/"
            echo "     input kept as $keep/$(basename "$a")"
        done
        status=1
    fi
done
exit $status
