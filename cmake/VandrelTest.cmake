include(GoogleTest)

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
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 300)
endfunction()
