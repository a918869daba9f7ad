# JUCE from Debian's juce-modules-source, and the system codecs that Debian's JUCE
# build includes instead of the sources it removed.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(THUDWELL_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)

if(NOT TARGET thudwell::codecs)
    add_library(thudwell_codecs INTERFACE)
    target_link_libraries(thudwell_codecs INTERFACE PkgConfig::THUDWELL_CODECS)
    add_library(thudwell::codecs ALIAS thudwell_codecs)
endif()
