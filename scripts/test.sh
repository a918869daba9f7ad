#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the two VST 3 validators
# are built first, then the sanitizer builds and the bounded fuzz runs (scripts/sanitizers.sh),
# the Windows module and its tests under Wine with the validator (scripts/build-windows.sh
# test), then the in-process tests, the tests through the VST 3 test host and the validators'
# runs on the Linux bundle with CTest, whose summary closes the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${THUDWELL_BUILD_DIR:-$root/build}"
jobs="$(nproc)"

"$root/scripts/install-deps.sh"

# Steinberg's VST 3 validator and pluginval, from the sources in ../shared/validators; their
# runs against the built modules are CTest tests of both builds (tests/Validators.cmake).
start=$SECONDS
echo "=== VST 3 validators"
validators_source="${THUDWELL_VALIDATORS_SOURCE:-$root/../shared/validators}"
validators_out="$root/build-validators"
mkdir -p "$validators_out"
if ! "$validators_source/build.sh" "$validators_out" all >/dev/null 2>"$validators_out/build.log"; then
    tail -n 60 "$validators_out/build.log"
    echo "the validators did not build (from $validators_source)" >&2
    exit 1
fi
export THUDWELL_VALIDATORS_BIN="$validators_out/bin"
echo "=== VST 3 validators built in $((SECONDS - start)) s"

"$root/scripts/sanitizers.sh"

start=$SECONDS
echo "=== Windows module and its tests under Wine"
"$root/scripts/build-windows.sh" test
echo "=== Windows module and its tests passed in $((SECONDS - start)) s"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTHUDWELL_VALIDATORS_BIN="$THUDWELL_VALIDATORS_BIN"
cmake --build "$build" --parallel "$jobs"

cd "$build"
xvfb-run -a ctest --output-on-failure --parallel "$jobs"
