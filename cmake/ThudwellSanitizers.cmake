# Applies THUDWELL_SANITIZE (a comma-separated list such as "address,undefined" or "thread")
# to everything built in this tree, the JUCE modules included.
if(THUDWELL_SANITIZE)
    set(_thudwell_sanitize_flags
        "-fsanitize=${THUDWELL_SANITIZE}" -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options(${_thudwell_sanitize_flags})
    add_link_options(${_thudwell_sanitize_flags})
endif()
