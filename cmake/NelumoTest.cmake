# Every unit test executable is registered through nelumo_add_test so that all of
# them share one GoogleTest setup and one way of being found by CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

# nelumo_add_test(<name> [QT] SOURCES <files...> LIBS <targets...>)
# QT runs the tests inside a QApplication (offscreen under CTest).
function(nelumo_add_test name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
    if(ARG_QT)
        add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/QtTestMain.cpp)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Test GTest::gmock
            GTest::gtest)
    else()
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    endif()
    target_compile_definitions(${name} PRIVATE
        NELUMO_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
