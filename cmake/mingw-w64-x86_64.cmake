# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model, which
# std::thread needs). THUDWELL_WINDOWS_DEPS names the folder where the Windows builds of the
# codecs are installed (scripts/build-windows.sh sets it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_thudwell_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_thudwell_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_thudwell_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_thudwell_mingw}-windres)
set(CMAKE_AR ${_thudwell_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_thudwell_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT THUDWELL_WINDOWS_DEPS AND DEFINED ENV{THUDWELL_WINDOWS_DEPS})
    set(THUDWELL_WINDOWS_DEPS "$ENV{THUDWELL_WINDOWS_DEPS}")
endif()
# try_compile projects load this file again; they need the same folders.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES THUDWELL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${_thudwell_mingw} ${THUDWELL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Debian's JUCE config lives in the Linux multiarch folder, which a Windows search never
# visits; it imports the native juceaide, which the cross build runs as it is.
if(NOT JUCE_DIR)
    set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")
endif()

# Static runtime: the module then imports only DLLs that every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest runs the Windows test programs under Wine, in a prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh;${CMAKE_BINARY_DIR}/wineprefix")
