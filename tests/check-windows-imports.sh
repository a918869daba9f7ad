#!/usr/bin/env bash
# Fails when the built Windows module imports a DLL that is not part of Windows itself (a
# MinGW runtime, a codec DLL): a host on a user's machine would then fail to load it.
set -euo pipefail
module="$1"
imports=$(x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p')
if [ -z "$imports" ]; then
    echo "no imports found in $module"
    exit 1
fi
system='^(advapi32|comdlg32|dxgi|d2d1|dwrite|d3d11|gdi32|imm32|kernel32|msvcrt|ole32|oleaut32|shell32|shlwapi|user32|version|wininet|winmm|ws2_32|wsock32|comctl32|uuid|rpcrt4|dwmapi|setupapi|opengl32|crypt32|bcrypt|ntdll|uxtheme|shcore|winspool\.drv|api-ms-win-[a-z0-9-]+)(\.dll)?$'
bad=$(tr 'A-Z' 'a-z' <<<"$imports" | grep -Ev "$system" || true)
if [ -n "$bad" ]; then
    echo "$module imports DLLs that Windows does not ship:"
    echo "$bad"
    exit 1
fi
echo "$module imports only system DLLs: $(tr '\n' ' ' <<<"$imports")"
