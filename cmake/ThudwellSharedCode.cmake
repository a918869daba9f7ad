# A target that links one of this project's static JUCE libraries (the plug-in's shared code,
# the test host) also needs the headers and configuration that the library compiled the JUCE
# modules with; linking the modules again would compile them twice.
function(thudwell_use_shared_code consumer library)
    target_link_libraries(${consumer} PRIVATE ${library})
    target_include_directories(${consumer} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${consumer} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
endfunction()
