include(GoogleTest)

# vdutil: the string and process helpers shared by the compiler and vandrel-xml.
# vdcompiler: the compiler proper. Every compiler/ folder adds its sources to this one
# library, because the compiler's folders call each other in both directions.
# Both are made by the first folder that adds sources to them.
function(vandrel_util_sources)
    if(NOT TARGET vdutil)
        add_library(vdutil STATIC)
        target_include_directories(vdutil PUBLIC ${CMAKE_SOURCE_DIR})
    endif()
    target_sources(vdutil PRIVATE ${ARGN})
endfunction()

function(vandrel_compiler_sources)
    if(NOT TARGET vdcompiler)
        add_library(vdcompiler STATIC)
        target_include_directories(vdcompiler PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(vdcompiler PUBLIC vdutil ${VANDREL_EXPAT_LIBRARY})
    endif()
    target_sources(vdcompiler PRIVATE ${ARGN})
endfunction()

# vandrel_add_test(NAME source... [LIBS lib...])
# A GoogleTest executable, registered with CTest test by test. Tests that run the
# programs find them through VANDREL_BIN_DIR; fixtures beside the test through
# VANDREL_TEST_DATA.
function(vandrel_add_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        VANDREL_BIN_DIR="${VANDREL_BIN_DIR}"
        VANDREL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
        VANDREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # A test's name is its case's name: without NO_PRETTY_VALUES a parameterised case's
    # name would carry the bytes of its parameter, some 200 characters of addresses.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT 300)
endfunction()
