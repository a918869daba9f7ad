#!/usr/bin/env bash
# Installs what is missing, builds the VST 3 plug-in in Release and installs the bundle
# into ~/.vst3, where Linux hosts look for VST 3 plug-ins.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${THUDWELL_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target QZThudwell_VST3 --parallel "$(nproc)"

bundle="$build/QZThudwell_artefacts/Release/VST3/QZ Thudwell.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/QZ Thudwell.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/QZ Thudwell.vst3"
