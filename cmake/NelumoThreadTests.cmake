# The tests whose cases start threads run again in the ThreadSanitizer build (NELUMO_TSAN):
#
#   nelumo_add_thread_test(<test executable> <gtest filter>)
#
# registers threads.<executable>, which runs the executable's cases matching the filter, with
# the label "threads", and makes the target nelumo_thread_tests build the executable. The
# ThreadSanitizer build builds that target alone and runs ctest -L threads; any report fails
# the test (tests/tsan.supp says what is suppressed and why). The cases run through
# tests/support/run-filtered.sh: a pattern of the filter that names no case fails the test, so
# that a renamed test cannot drop out unnoticed, and a case that skips itself makes the test a
# skip, which ./scripts/test fails on as it does on other skips. The list of thread tests is
# tests/ThreadTests.cmake.

add_custom_target(nelumo_thread_tests)

function(nelumo_add_thread_test executable filter)
    if(NOT TARGET ${executable})
        message(FATAL_ERROR "nelumo_add_thread_test: no test executable ${executable}")
    endif()
    set(name threads.${executable})
    add_test(NAME ${name}
        COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run-filtered.sh $<TARGET_FILE:${executable}>
                ${filter})
    set_tests_properties(${name} PROPERTIES
        LABELS threads
        TIMEOUT 300
        SKIP_RETURN_CODE 77
        FAIL_REGULAR_EXPRESSION "Running 0 tests"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
    add_dependencies(nelumo_thread_tests ${executable})
endfunction()
