#!/usr/bin/env bash
# Builds the Windows x64 VST 3 module on Debian with MinGW-w64:
#   build-windows/QZThudwell_artefacts/Release/VST3/QZ Thudwell.vst3
# Installs what is missing (MinGW-w64, Wine; scripts/install-deps.sh --windows), builds the
# codecs once from Debian's source packages as static Windows libraries (kept in
# build-windows/codecs/), then the module.
# Usage: scripts/build-windows.sh [test]
#   test  also builds the in-process tests and the VST 3 test host for Windows and runs them
#         with CTest under Wine, inside Xvfb.
# THUDWELL_WINDOWS_BUILD_DIR sets the build folder (default build-windows/), THUDWELL_JOBS the
# number of parallel jobs (default: one per core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${THUDWELL_WINDOWS_BUILD_DIR:-$root/build-windows}"
jobs="${THUDWELL_JOBS:-$(nproc)}"
codecs="$build/codecs"
prefix="$codecs/install"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

"$root/scripts/install-deps.sh" --windows

# Debian's source packages of the codecs that its JUCE build expects from the system.
codec_packages=(libogg libvorbis flac libpng1.6 libjpeg-turbo)
# Changing how the codecs are built changes this, and they are built again.
codec_recipe=2

# The machine's apt sources have no deb-src lines: a private apt configuration with deb-src
# lines for the same repositories and suites fetches the sources; the system's own apt
# configuration, lists and cache stay as they are.
fetch_codec_sources() {
    local apt="$codecs/apt"
    rm -rf "$apt" "$codecs/src"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$codecs/src"

    # Debian's own repositories (deb822 or one-line form), with their mirrors and suites.
    : >"$apt/sources.list"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt/sources.list.d/debian.sources"
    fi
    if [ -f /etc/apt/sources.list ]; then
        sed -nE 's/^deb[[:space:]]+/deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
    fi
    if [ ! -s "$apt/sources.list" ] && [ ! -f "$apt/sources.list.d/debian.sources" ]; then
        echo "no Debian apt sources found in /etc/apt" >&2
        return 1
    fi

    cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
APT::Sandbox::User "$(id -un)";
EOF

    APT_CONFIG="$apt/apt.conf" apt-get update -qq
    (cd "$codecs/src" && APT_CONFIG="$apt/apt.conf" apt-get source -qq "${codec_packages[@]}" >/dev/null)
}

source_dir() {
    find "$codecs/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1
}

build_codec() {
    local name="$1" source="$2"
    shift 2
    echo "--- $name ($(basename "$source"))"
    cmake -S "$source" -B "$codecs/build/$name" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTHUDWELL_WINDOWS_DEPS="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_TESTING=OFF "$@" >"$codecs/build-$name.log" 2>&1 ||
        { tail -n 40 "$codecs/build-$name.log"; return 1; }
    cmake --build "$codecs/build/$name" --parallel "$jobs" >>"$codecs/build-$name.log" 2>&1 &&
        cmake --install "$codecs/build/$name" >>"$codecs/build-$name.log" 2>&1 ||
        { tail -n 40 "$codecs/build-$name.log"; return 1; }
}

build_codecs() {
    rm -rf "$prefix" "$codecs/build"
    fetch_codec_sources

    build_codec ogg "$(source_dir libogg)" -DINSTALL_DOCS=OFF
    build_codec vorbis "$(source_dir libvorbis)"
    # The stack protector and fortified sources would need MinGW's libssp at link time.
    build_codec flac "$(source_dir flac)" -DWITH_OGG=ON -DBUILD_PROGRAMS=OFF -DBUILD_CXXLIBS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
        -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
    build_codec png "$(source_dir libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    build_codec jpeg "$(source_dir libjpeg-turbo)" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF

    # Debian's JUCE reads libjpeg's internal header, and declares jpeglib inside its own
    # namespace after windows.h: the "boolean" type must then be declared there as well, which
    # jconfig.h skips when windows.h came first.
    cp "$(source_dir libjpeg-turbo)/jpegint.h" "$prefix/include/"
    sed -i -E '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n(typedef unsigned char boolean;)\n#endif/\1/}' \
        "$prefix/include/jconfig.h"
    grep -qx 'typedef unsigned char boolean;' "$prefix/include/jconfig.h"

    echo "$codec_recipe ${codec_packages[*]}" >"$prefix/codecs.stamp"
}

if [ "$(cat "$prefix/codecs.stamp" 2>/dev/null)" != "$codec_recipe ${codec_packages[*]}" ]; then
    echo "=== Windows codecs"
    start=$SECONDS
    build_codecs
    echo "=== Windows codecs built in $((SECONDS - start)) s (kept in $prefix)"
fi

with_tests=OFF
if [ "${1:-}" = "test" ]; then
    with_tests=ON
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTHUDWELL_WINDOWS_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DTHUDWELL_BUILD_TESTS=$with_tests -DTHUDWELL_BUILD_BENCH=OFF \
    -DTHUDWELL_VALIDATORS_BIN="${THUDWELL_VALIDATORS_BIN:-}" >/dev/null
if [ $with_tests = ON ]; then
    cmake --build "$build" --parallel "$jobs"
else
    cmake --build "$build" --target QZThudwell_VST3 --parallel "$jobs"
fi
echo "Built $build/QZThudwell_artefacts/Release/VST3/QZ Thudwell.vst3"

if [ $with_tests = OFF ]; then
    exit 0
fi

# Wine in a prefix of the build tree's own (CTest's emulator, scripts/wine-run.sh, uses the
# same). Its server must start inside the X display: started without one, the framework
# finds no DXGI factory, and closing a window then crashes. The warm-up run starts Wine's
# helper processes, which would otherwise hold the first test's output open.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

cd "$build"
xvfb-run -a bash -c '
    set -u
    # A new prefix: wait until every process of its first start has ended.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i </dev/null >wineboot.log 2>&1
        wineserver -w
    fi
    wineserver -p 120
    wine cmd /c exit </dev/null
    ctest --output-on-failure --parallel "$1"
    status=$?
    wineserver -k
    exit $status' windows-tests "$jobs"
