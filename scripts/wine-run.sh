#!/usr/bin/env bash
# Runs a Windows program under Wine with the build tree's own prefix (never ~/.wine) and
# without Wine's debug chatter: CTest's emulator for the Windows build.
# Usage: scripts/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
# A program that Wine fails to start prints nothing of its own: say how it ended.
status=0
wine "$@" || status=$?
if [ $status -ne 0 ]; then
    echo "wine-run: $1 exited with status $status" >&2
fi
exit $status
