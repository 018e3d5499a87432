# Fuzz targets. Each one is an LLVMFuzzerTestOneInput in fuzz/ with a seed corpus in
# tests/data/fuzz/<name>/, and is registered by one call:
#
#   nelumo_add_fuzzer(<name> SOURCES <files...> LIBS <libraries...> MIN_EDGES <count>)
#
# The fuzz build (NELUMO_FUZZ, clang) links fuzz_<name> with libFuzzer and registers the CTest
# run fuzz_<name>: NELUMO_FUZZ_SECONDS on a scratch copy of the corpus, failing when libFuzzer
# ends with fewer covered edges than MIN_EDGES, so that coverage lost through missing
# instrumentation shows as a failure. Every other build links the same sources with a replay
# main and registers fuzz_<name>_replay, which feeds each corpus file through the target once.
#
# LIBS may name any library that does not need Qt: the fuzz build configures no Qt.

set(NELUMO_FUZZ_SECONDS 20 CACHE STRING "How long each fuzzer runs under CTest")

# Builds every fuzz target and nothing else: cmake --build <dir> --target nelumo_fuzzers
if(NELUMO_FUZZ)
    add_custom_target(nelumo_fuzzers)
endif()

function(nelumo_add_fuzzer name)
    cmake_parse_arguments(ARG "" "MIN_EDGES" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SOURCES OR "${ARG_MIN_EDGES}" STREQUAL "")
        message(FATAL_ERROR "nelumo_add_fuzzer(${name}) needs SOURCES and MIN_EDGES")
    endif()
    set(target fuzz_${name})
    set(corpus ${CMAKE_SOURCE_DIR}/tests/data/fuzz/${name})
    if(NOT IS_DIRECTORY ${corpus})
        message(FATAL_ERROR "nelumo_add_fuzzer(${name}): no seed corpus in ${corpus}")
    endif()

    if(NELUMO_FUZZ)
        add_executable(${target} ${ARG_SOURCES})
        target_link_libraries(${target} PRIVATE ${ARG_LIBS})
        # The libraries are compiled with -fsanitize=fuzzer-no-link (top-level CMakeLists.txt);
        # here libFuzzer's main comes in.
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
        target_link_options(${target} PRIVATE -fsanitize=fuzzer)
        add_dependencies(nelumo_fuzzers ${target})
        add_test(NAME ${target}
            COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run-fuzzer
                --seconds ${NELUMO_FUZZ_SECONDS}
                --min-edges ${ARG_MIN_EDGES}
                --corpus ${corpus}
                --work ${CMAKE_CURRENT_BINARY_DIR}/${target}-work
                $<TARGET_FILE:${target}>)
        # libFuzzer stops on its own at the end of its time; the margin covers start-up, the
        # last input and the final statistics.
        math(EXPR timeout "${NELUMO_FUZZ_SECONDS} + 60")
        set_tests_properties(${target} PROPERTIES TIMEOUT ${timeout} LABELS fuzz)
    else()
        add_executable(${target} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
        target_link_libraries(${target} PRIVATE ${ARG_LIBS})
        add_test(NAME ${target}_replay COMMAND $<TARGET_FILE:${target}> ${corpus})
        set_tests_properties(${target}_replay PROPERTIES TIMEOUT 60 LABELS fuzz_replay)
    endif()
endfunction()
