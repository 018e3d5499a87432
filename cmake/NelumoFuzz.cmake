# Fuzz targets. Each one is an LLVMFuzzerTestOneInput in fuzz/ with a seed corpus in
# tests/data/fuzz/<name>/, and is registered by one call:
#
#   nelumo_add_fuzzer(<name> SOURCES <files...> LIBS <libraries...> MIN_EDGES <count>
#                     [RUNS <count>])
#
# The fuzz build (NELUMO_FUZZ, clang) links fuzz_<name> with libFuzzer and registers the CTest
# run fuzz_<name>: exactly RUNS inputs (NELUMO_FUZZ_RUNS when the call names none), mutated
# from the seed NELUMO_FUZZ_SEED, on a scratch copy of the corpus, failing when libFuzzer ends
# with fewer covered edges than MIN_EDGES. A fixed number of inputs from a fixed seed, run as
# fuzz/run-fuzzer runs them (nothing timed, no address randomisation, a fixed environment),
# are the same inputs on a fast machine and on a loaded one, so the edges covered change only
# when the code does: a floor just under the figure such a run reaches shows coverage lost
# through missing instrumentation or code that inputs no longer reach. Another kernel may lay
# out the process's stack otherwise, which moves some figures by a few edges; the floors leave
# room for that. A floor holds for its own count: another count is another run, to measure
# afresh. Every other build links the same sources with a replay main and registers
# fuzz_<name>_replay, which feeds each corpus file through the target once. Runs by time are
# scripts/fuzz's.
#
# LIBS may name any library that does not need Qt: the fuzz build configures no Qt.

set(NELUMO_FUZZ_RUNS 100000 CACHE STRING
    "Inputs each fuzzer runs under CTest when its nelumo_add_fuzzer call gives no RUNS (the floors of those were measured with 100000)")
set(NELUMO_FUZZ_SEED 1 CACHE STRING
    "Seed of the fuzzers' mutations under CTest (not 0); the floors were measured with 1")

# Builds every fuzz target and nothing else: cmake --build <dir> --target nelumo_fuzzers
if(NELUMO_FUZZ)
    add_custom_target(nelumo_fuzzers)
endif()

function(nelumo_add_fuzzer name)
    cmake_parse_arguments(ARG "" "MIN_EDGES;RUNS" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SOURCES OR "${ARG_MIN_EDGES}" STREQUAL "")
        message(FATAL_ERROR "nelumo_add_fuzzer(${name}) needs SOURCES and MIN_EDGES")
    endif()
    if("${ARG_RUNS}" STREQUAL "")
        set(ARG_RUNS ${NELUMO_FUZZ_RUNS})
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
                --runs ${ARG_RUNS}
                --seed ${NELUMO_FUZZ_SEED}
                --min-edges ${ARG_MIN_EDGES}
                --corpus ${corpus}
                --work ${CMAKE_CURRENT_BINARY_DIR}/${target}-work
                $<TARGET_FILE:${target}>)
        # Each run takes 13 to 35 s on two cores; the bound is there for a fuzzer that stops
        # making progress, and leaves a loaded machine all the time it needs.
        set_tests_properties(${target} PROPERTIES TIMEOUT 900 LABELS fuzz)
    else()
        add_executable(${target} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
        target_link_libraries(${target} PRIVATE ${ARG_LIBS})
        add_test(NAME ${target}_replay COMMAND $<TARGET_FILE:${target}> ${corpus})
        set_tests_properties(${target}_replay PROPERTIES TIMEOUT 60 LABELS fuzz_replay)
    endif()
endfunction()
