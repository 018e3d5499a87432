# Every library under src/ is made by nelumo_library, which holds the layers of
# docs/design.md to the build: a library publishes its own headers, and nothing else, under an
# include root of its own (a folder of links in the build tree), so a library sees the headers
# of the libraries it links and of no other. An include against the layers fails to compile.
#
#   nelumo_library(<name> FOLDER <folder under src/> SOURCES <files...> [LINKS <libraries...>])
#
# Headers are included by their folder under src/, e.g. "devices/DeviceTable.h". A library of
# a qt/ subfolder publishes only that subfolder: linking the toolkit-free library beside it
# does not show the windows.
function(nelumo_library name)
    cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;LINKS" ${ARGN})
    if(NOT ARG_FOLDER OR NOT ARG_SOURCES)
        message(FATAL_ERROR "nelumo_library(${name}) needs FOLDER and SOURCES")
    endif()
    set(root ${CMAKE_BINARY_DIR}/include/${name})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${ARG_FOLDER})
    # A header added later reruns the configuration, which links it too.
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${ARG_FOLDER}/*.h)
    foreach(header IN LISTS headers)
        get_filename_component(file ${header} NAME)
        file(CREATE_LINK ${header} ${root}/${ARG_FOLDER}/${file} SYMBOLIC)
    endforeach()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()
