#!/usr/bin/env bash
# Fails when the dynamic linker cannot resolve every symbol of the built module: a plug-in links
# even with symbols missing, and then fails only when a host loads it.
set -euo pipefail
module="$1"
output=$(ldd -r "$module" 2>&1)
if grep -E "undefined symbol|not found" <<<"$output"; then
    echo "unresolved symbols in $module"
    exit 1
fi
echo "all symbols of $module resolve"
