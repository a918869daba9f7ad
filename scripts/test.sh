#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the in-process tests and
# the tests through the VST 3 test host, then the sanitizer builds and the bounded fuzz runs
# (scripts/sanitizers.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${THUDWELL_BUILD_DIR:-$root/build}"
jobs="$(nproc)"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs"

(cd "$build" && xvfb-run -a ctest --output-on-failure --parallel "$jobs")

"$root/scripts/sanitizers.sh"
