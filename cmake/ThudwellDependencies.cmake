# JUCE from Debian's juce-modules-source, and the system codecs that Debian's JUCE
# build includes instead of the sources it removed.
find_package(JUCE CONFIG REQUIRED)

if(NOT TARGET thudwell::codecs)
    add_library(thudwell_codecs INTERFACE)
    add_library(thudwell::codecs ALIAS thudwell_codecs)

    if(WIN32)
        # The static Windows builds of the codecs (scripts/build-windows.sh), listed by hand in
        # link order: their pkg-config files leave out the private dependencies that a static
        # link needs.
        set(_thudwell_codec_libraries vorbisenc vorbisfile vorbis FLAC ogg png16 jpeg z)
        foreach(library IN LISTS _thudwell_codec_libraries)
            find_library(THUDWELL_CODEC_${library} NAMES lib${library}.a REQUIRED)
            target_link_libraries(thudwell_codecs INTERFACE "${THUDWELL_CODEC_${library}}")
        endforeach()
        find_path(THUDWELL_CODEC_INCLUDE_DIR FLAC/stream_decoder.h REQUIRED)
        find_path(THUDWELL_ZLIB_INCLUDE_DIR zlib.h REQUIRED)
        target_include_directories(thudwell_codecs INTERFACE "${THUDWELL_CODEC_INCLUDE_DIR}" "${THUDWELL_ZLIB_INCLUDE_DIR}")
        target_compile_definitions(thudwell_codecs INTERFACE FLAC__NO_DLL)
    else()
        find_package(PkgConfig REQUIRED)
        pkg_check_modules(THUDWELL_CODECS REQUIRED IMPORTED_TARGET
            flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)
        target_link_libraries(thudwell_codecs INTERFACE PkgConfig::THUDWELL_CODECS)
    endif()
endif()
