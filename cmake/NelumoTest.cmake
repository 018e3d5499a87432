# Every test executable is made through nelumo_add_test_executable, so that all of them
# share one GoogleTest setup; nelumo_add_test also registers its cases with CTest, and
# nelumo_add_lab_test runs one inside the private test LAN.
find_package(GTest REQUIRED)
include(GoogleTest)

# nelumo_add_test_executable(<name> [QT] SOURCES <files...> LIBS <targets...>)
# QT runs the tests inside a QApplication.
function(nelumo_add_test_executable name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
    if(ARG_QT)
        add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/QtTestMain.cpp)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Test GTest::gmock
            GTest::gtest)
    else()
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    endif()
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tools)
    target_compile_definitions(${name} PRIVATE
        NELUMO_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
endfunction()

# nelumo_add_test(<name> [QT] SOURCES <files...> LIBS <targets...>)
function(nelumo_add_test name)
    nelumo_add_test_executable(${name} ${ARGN})
    # Every case has a time bound: none of them waits for anything slow.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60)
endfunction()

# nelumo_add_lab_test(<test name> <executable> <scripts/lab options...> [FILTER <gtest filter>])
# The test starts the test LAN with the given switches and runs the executable inside; with a
# FILTER, the cases it names, through tests/support/run-filtered.sh: each pattern of the
# filter must name a case, and a case that skips itself makes the test a skip.
function(nelumo_add_lab_test name executable)
    cmake_parse_arguments(ARG "" "FILTER" "" ${ARGN})
    set(lab ${CMAKE_SOURCE_DIR}/scripts/lab ${ARG_UNPARSED_ARGUMENTS} --)
    if(ARG_FILTER)
        add_test(NAME ${name}
            COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run-filtered.sh
                    $<TARGET_FILE:${executable}> ${ARG_FILTER} ${lab})
    else()
        add_test(NAME ${name} COMMAND ${lab} $<TARGET_FILE:${executable}>)
        # A case skipped inside counts as skipped.
        set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "NELUMO_BUILD_DIR=${CMAKE_BINARY_DIR};QT_QPA_PLATFORM=offscreen"
        # scripts/lab exits 77 when the machine grants it no network namespace, and a case
        # skipped inside counts as skipped too: ./scripts/test fails on either unless told.
        SKIP_RETURN_CODE 77
        # A filter that matches no case is a mistake, not a pass.
        FAIL_REGULAR_EXPRESSION "Running 0 tests"
        # Each lab has its own network and each test its own cfg folder, so they run side
        # by side.
        TIMEOUT 180)
endfunction()
