#!/bin/sh
# The libFuzzer targets, built with clang into build-fuzz (AddressSanitizer and UBSan).
#   fuzz.sh TARGET SECONDS [ARG...]
#                            runs one target for SECONDS seconds, keeping its corpus in
#                            build-fuzz/corpus/TARGET; a finding stops it with its input saved;
#                            ARGs go to libFuzzer (-runs=1000000 stops after that many inputs)
#   fuzz.sh --ci RUNS        runs every target on the inputs of its earlier findings, then for
#                            RUNS inputs (fixed seed), as the tests do
#   fuzz.sh --list           names the targets
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
dir="$here/build-fuzz"
targets="fuzz_devmode_merge fuzz_printer_data fuzz_escapes fuzz_extescape fuzz_programs fuzz_dib fuzz_settings fuzz_font_sfnt fuzz_font_pfm fuzz_font_pfb fuzz_font_fontdb fuzz_font_glyphset"

if [ "$1" = "--list" ]; then echo "$targets" | tr ' ' '\n'; exit 0; fi
if [ $# -lt 2 ] || { [ "$1" = "--ci" ] && [ $# -ne 2 ]; }; then
    echo "usage: fuzz.sh TARGET SECONDS [ARG...] | fuzz.sh --ci RUNS | fuzz.sh --list" >&2
    exit 2
fi

gen=""
if command -v ninja >/dev/null 2>&1; then gen="-G Ninja"; fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$dir" $gen -DWITH_FUZZERS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build "$dir" --target fuzzers -j "$(nproc)"

# Each run has a layer root of its own, removed afterwards; in memory where the machine has a
# tmpfs, so that the job files and registry saves of every input cost no disk syncs.
tmp=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then tmp=/dev/shm; fi
run() {
    t=$1; shift
    root=$(mktemp -d "$tmp/vantor-fuzz-XXXXXX")
    status=0
    WINLAYER_ROOT="$root" ASAN_OPTIONS="verify_asan_link_order=0:${ASAN_OPTIONS:-}" "$dir/fuzz/$t" "$@" || status=$?
    rm -rf "$root"
    return $status
}

if [ "$1" = "--ci" ]; then
    mkdir -p "$dir/findings"
    cd "$dir/findings"
    for t in $targets; do
        # The inputs of earlier findings first (<subsystem>/fuzz/regressions/TARGET/).
        for r in "$here"/*/fuzz/regressions/"$t"; do
            [ -d "$r" ] || continue
            echo "fuzz: $t, the inputs of $r"
            if ! run "$t" "$r"/* >"$t.log" 2>&1; then
                cat "$t.log"
                echo "fuzz: $t failed on an earlier finding" >&2
                exit 1
            fi
        done
        echo "fuzz: $t, $2 inputs"
        if ! run "$t" -runs="$2" -seed=1 -max_len=4096 -print_final_stats=1 >"$t.log" 2>&1; then
            cat "$t.log"
            echo "fuzz: $t failed" >&2
            exit 1
        fi
        grep -E "stat::number_of_executed_units|Done" "$t.log" | tail -2
    done
    exit 0
fi

t=$1; seconds=$2; shift 2
mkdir -p "$dir/corpus/$t" "$dir/findings"
cd "$dir/findings"
run "$t" "$dir/corpus/$t" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$@"

