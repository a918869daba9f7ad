#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the sanitizer builds and
# the bounded fuzz runs (scripts/sanitizers.sh), the Windows module and its tests under Wine
# (scripts/build-windows.sh test), then the in-process tests and the tests through the VST 3
# test host with CTest, whose summary closes the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${THUDWELL_BUILD_DIR:-$root/build}"
jobs="$(nproc)"

"$root/scripts/install-deps.sh"

"$root/scripts/sanitizers.sh"

start=$SECONDS
echo "=== Windows module and its tests under Wine"
"$root/scripts/build-windows.sh" test
echo "=== Windows module and its tests passed in $((SECONDS - start)) s"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs"

cd "$build"
xvfb-run -a ctest --output-on-failure --parallel "$jobs"
