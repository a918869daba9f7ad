# The two standard VST 3 validators run against the built bundle as CTest tests, when
# THUDWELL_VALIDATORS_BIN names the folder that holds them (scripts/test.sh builds them there
# from ../shared/validators): Steinberg's validator with its extensive tests, and pluginval at
# its highest strictness with its window tests, once in its own order and once for each of a
# few fixed random orders (faults of state and parameters show only in some orders).
set(THUDWELL_VALIDATORS_BIN "" CACHE PATH "Folder holding validator, pluginval and validator.exe")
if(NOT THUDWELL_VALIDATORS_BIN)
    return()
endif()

if(WIN32)
    set(validator "${THUDWELL_VALIDATORS_BIN}/validator.exe")
else()
    set(validator "${THUDWELL_VALIDATORS_BIN}/validator")
    set(pluginval "${THUDWELL_VALIDATORS_BIN}/pluginval")
endif()
foreach(program IN ITEMS ${validator} ${pluginval})
    if(NOT EXISTS "${program}")
        message(FATAL_ERROR "THUDWELL_VALIDATORS_BIN has no ${program}")
    endif()
endforeach()

if(WIN32)
    # Under Wine, through the same emulator as the Windows tests; Wine shows the Linux root as Z:.
    add_test(NAME vst3_validator
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} "${validator}" -e "${THUDWELL_TEST_PATH_PREFIX}${THUDWELL_VST3_BUNDLE}")
    set_tests_properties(vst3_validator PROPERTIES LABELS validators TIMEOUT 600)
    return()
endif()

add_test(NAME vst3_validator COMMAND "${validator}" -e "${THUDWELL_VST3_BUNDLE}")

# Each pluginval run on an X server of its own, large enough for the window at every size.
set(pluginval_x xvfb-run -a -s "-screen 0 1920x1200x24")
add_test(NAME pluginval_strictness_10
    COMMAND ${pluginval_x} "${pluginval}" --strictness-level 10 --validate "${THUDWELL_VST3_BUNDLE}")
set(pluginval_tests vst3_validator pluginval_strictness_10)

# 0x224bdc9 once left switches reporting values that no state held after a restore.
foreach(seed IN ITEMS 0x224bdc9 0x2988c22 0x1 0x5eed)
    add_test(NAME pluginval_random_${seed}
        COMMAND ${pluginval_x} "${pluginval}" --strictness-level 10 --randomise --random-seed ${seed}
            --validate "${THUDWELL_VST3_BUNDLE}")
    list(APPEND pluginval_tests pluginval_random_${seed})
endforeach()

set_tests_properties(${pluginval_tests} PROPERTIES LABELS validators TIMEOUT 600)
