#!/usr/bin/env bash
# Builds with clang and runs the sanitizer and fuzz stages:
#   asan  the in-process tests under AddressSanitizer and UndefinedBehaviorSanitizer;
#   tsan  the in-process tests (among them the two-thread stress run) under ThreadSanitizer;
#         both on an X server of their own (xvfb-run), as the window's tests need a desktop;
#   fuzz  writes the seed corpus, then runs each libFuzzer target for a bounded time.
# Usage: scripts/sanitizers.sh [asan] [tsan] [fuzz]   (no argument: all three)
# THUDWELL_BUILD_DIR sets the base of the build folders (default build/, giving build-asan/,
# build-tsan/ and build-fuzz/); THUDWELL_FUZZ_SECONDS the time of each fuzzer (default 60);
# THUDWELL_FUZZ_SEED the fuzzers' seed (default 1; 0 for a random one); THUDWELL_FUZZ_RUNS
# the most inputs each fuzzer tries (default 50000).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
base="${THUDWELL_BUILD_DIR:-$root/build}"
jobs="$(nproc)"
fuzz_seconds="${THUDWELL_FUZZ_SECONDS:-60}"
# A fixed seed makes a CI run repeat the same inputs; 0 lets libFuzzer pick one, for longer
# exploring runs by hand.
fuzz_seed="${THUDWELL_FUZZ_SEED:-1}"
# With the fixed seed, a cap on the inputs makes every run a prefix of the same sequence
# whatever the machine's speed.
fuzz_runs="${THUDWELL_FUZZ_RUNS:-50000}"

stages=("$@")
if [ ${#stages[@]} -eq 0 ]; then
    stages=(asan tsan fuzz)
fi

export CC=clang-14 CXX=clang++-14
# Undefined behaviour inside the framework's own code that is not ours to mend: see the file.
ubsan_ignorelist="-fsanitize-ignorelist=$root/tests/ubsan-ignorelist.txt"

# RelWithDebInfo: optimised enough to run the tests and fuzzers quickly, with line numbers in
# every report. The framework's assertions are off there, as in Release.
configure() {
    local dir="$1"
    shift
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHUDWELL_BUILD_BENCH=OFF "$@" >/dev/null
}

timings=()
run_stage() {
    local name="$1"
    shift
    local start=$SECONDS
    echo "=== $name"
    "$@"
    timings+=("$name: $((SECONDS - start)) s")
    echo "=== $name passed in $((SECONDS - start)) s"
}

asan_stage() {
    local dir="$base-asan"
    configure "$dir" -DTHUDWELL_SANITIZE=address,undefined -DCMAKE_C_FLAGS="$ubsan_ignorelist" -DCMAKE_CXX_FLAGS="$ubsan_ignorelist"
    cmake --build "$dir" --target thudwell_tests --parallel "$jobs"
    ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        xvfb-run -a "$dir/tests/thudwell_tests"
}

tsan_stage() {
    local dir="$base-tsan"
    configure "$dir" -DTHUDWELL_SANITIZE=thread
    cmake --build "$dir" --target thudwell_tests --parallel "$jobs"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        xvfb-run -a "$dir/tests/thudwell_tests"
}

fuzz_stage() {
    local dir="$base-fuzz"
    configure "$dir" -DTHUDWELL_SANITIZE=address,undefined -DCMAKE_C_FLAGS="$ubsan_ignorelist" -DCMAKE_CXX_FLAGS="$ubsan_ignorelist" \
        -DTHUDWELL_BUILD_FUZZERS=ON -DTHUDWELL_BUILD_TESTS=OFF
    cmake --build "$dir" --target thudwell_fuzz_state thudwell_fuzz_sample_loader thudwell_fuzz_seeds --parallel "$jobs"

    export ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

    rm -rf "$dir/seeds"
    "$dir/tests/fuzz/thudwell_fuzz_seeds" "$dir/seeds/state" "$dir/seeds/sample"
    mkdir -p "$dir/corpus/state" "$dir/corpus/sample" "$dir/artifacts"

    # The first folder collects what the run finds; the seeds and the committed reproducers in
    # tests/fuzz/corpus/ are read only. A crash, a sanitizer or leak report, a timeout, more
    # than 2 GB resident or a single allocation of a gigabyte ends the run as a failure.
    local common=(-max_total_time="$fuzz_seconds" -seed="$fuzz_seed" -runs="$fuzz_runs" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10
        -max_len=32768 -print_final_stats=1)
    local pids=() names=(state sample_loader) failed=0
    local state_dirs=("$dir/corpus/state" "$dir/seeds/state") sample_dirs=("$dir/corpus/sample" "$dir/seeds/sample")
    [ -d "$root/tests/fuzz/corpus/state" ] && state_dirs+=("$root/tests/fuzz/corpus/state")
    [ -d "$root/tests/fuzz/corpus/sample" ] && sample_dirs+=("$root/tests/fuzz/corpus/sample")

    "$dir/tests/fuzz/thudwell_fuzz_state" "${common[@]}" -dict="$root/tests/fuzz/state.dict" \
        -artifact_prefix="$dir/artifacts/state-" "${state_dirs[@]}" >"$dir/fuzz_state.log" 2>&1 &
    pids+=($!)
    "$dir/tests/fuzz/thudwell_fuzz_sample_loader" "${common[@]}" \
        -artifact_prefix="$dir/artifacts/sample-" "${sample_dirs[@]}" >"$dir/fuzz_sample_loader.log" 2>&1 &
    pids+=($!)

    for i in "${!pids[@]}"; do
        local log="$dir/fuzz_${names[$i]}.log"
        if wait "${pids[$i]}"; then
            echo "fuzz_${names[$i]}: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') inputs, no finding"
        else
            failed=1
            echo "fuzz_${names[$i]} FAILED; the input is in $dir/artifacts/, the log in $log:"
            tail -n 80 "$log"
        fi
    done
    return $failed
}

for stage in "${stages[@]}"; do
    case "$stage" in
        asan) run_stage "AddressSanitizer + UndefinedBehaviorSanitizer tests" asan_stage ;;
        tsan) run_stage "ThreadSanitizer tests" tsan_stage ;;
        fuzz) run_stage "fuzzers (${fuzz_seconds} s each, in parallel)" fuzz_stage ;;
        *)
            echo "unknown stage: $stage (asan, tsan or fuzz)"
            exit 2
            ;;
    esac
done

printf '%s\n' "${timings[@]}"
