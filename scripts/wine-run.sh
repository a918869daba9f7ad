#!/usr/bin/env bash
# Runs a Windows program under Wine with the build tree's own prefix (never ~/.wine) and
# without Wine's debug chatter: CTest's emulator for the Windows build.
# Usage: scripts/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
