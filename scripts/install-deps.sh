#!/usr/bin/env bash
# Installs the Debian packages that building and testing the plug-in need; with --windows
# also MinGW-w64 and Wine, for the Windows module (scripts/build-windows.sh).
# Only packages that are missing are installed; nothing is downloaded outside apt.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ninja-build
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxtst-dev
    libgtest-dev libbenchmark-dev valgrind
    clang-14 libclang-rt-14-dev
    xvfb xauth fonts-dejavu-core
    clang-format
)

if [ "${1:-}" = "--windows" ]; then
    # The POSIX thread model of MinGW-w64 (std::thread); the zlib that Debian builds for it;
    # GoogleTest's sources; dpkg-dev unpacks the codecs' source packages.
    packages+=(
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        libz-mingw-w64-dev googletest dpkg-dev xz-utils
        wine wine64
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
