# The generated content: the game folder's "Data.pak" with the files Data/package.list names, and beside it
# every other file under Data/ plus what the content generators make.
#
# The generators are built and run once, in a content build of their own (KEL_CONTENT_ONLY, optimised and
# never sanitised, in ${KEL_CONTENT_DIR}), which every other build shares: a sanitised build would otherwise
# paint every picture again at a fraction of the speed. Each build's own game folder takes its copy of that
# content (kel_use_shared_content), so it stays a complete game folder of its own.
#
# In the content build, generators add their outputs with kel_add_generated(<file>...) (full paths under
# ${KEL_GENERATED_DIR} for files that may be packed, or under ${KEL_GAME_DIR} for files read from the disk)
# before kel_assemble_game_folder() runs.

option(KEL_CONTENT_ONLY "Build only the content generators and the game folder's data" OFF)
set(KEL_CONTENT_DIR ${CMAKE_SOURCE_DIR}/build/content
    CACHE PATH "Build folder of the content shared by every build of this checkout")
set(KEL_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of the DejaVu faces the fonts are made from")

# The game's id on the desktop: the names of its desktop entry, icon and metadata.
set(KEL_APP_ID io.github.kelmirane.Kelmirane)

set(KEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

function(kel_add_generated)
    set_property(GLOBAL APPEND PROPERTY KEL_GENERATED_FILES ${ARGN})
endfunction()

# The content build's own game folder: packs "Data.pak" and copies or generates everything beside it.
function(kel_assemble_game_folder)
    set(list_file ${CMAKE_SOURCE_DIR}/Data/package.list)
    file(STRINGS ${list_file} lines)
    set(packed "")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        string(REPLACE "\\" "/" path "${line}")
        list(APPEND packed "${path}")
    endforeach()

    file(GLOB_RECURSE data_files RELATIVE ${CMAKE_SOURCE_DIR}/Data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Data/*)
    list(REMOVE_ITEM data_files package.list)
    set(copied "")
    set(packed_sources "")
    foreach(f IN LISTS data_files)
        list(FIND packed "${f}" index)
        if(index EQUAL -1)
            add_custom_command(OUTPUT ${KEL_GAME_DIR}/${f}
                COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/Data/${f} ${KEL_GAME_DIR}/${f}
                DEPENDS ${CMAKE_SOURCE_DIR}/Data/${f}
                COMMENT "Copying ${f}" VERBATIM)
            list(APPEND copied ${KEL_GAME_DIR}/${f})
        else()
            list(APPEND packed_sources ${CMAKE_SOURCE_DIR}/Data/${f})
        endif()
    endforeach()

    get_property(generated GLOBAL PROPERTY KEL_GENERATED_FILES)
    add_custom_command(OUTPUT ${KEL_GAME_DIR}/Data.pak
        COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_GAME_DIR}
        COMMAND kelpak ${KEL_GAME_DIR}/Data.pak ${list_file} ${CMAKE_SOURCE_DIR}/Data ${KEL_GENERATED_DIR}
        DEPENDS kelpak ${list_file} ${packed_sources} ${generated}
        COMMENT "Packing Data.pak" VERBATIM)
    add_custom_target(KelContent ALL DEPENDS ${KEL_GAME_DIR}/Data.pak ${copied} ${generated})
endfunction()

# Every other build: KelContent brings the shared content up to date (building it the first time, and again
# when a generator or a data file changed) and copies it into this build's game folder. It runs on every
# build; when nothing changed it only compares time stamps. The game needs its data to start; the tests and
# benchmarks need it only when they run, so their compiles do not wait for it.
function(kel_use_shared_content)
    add_custom_target(KelContent ALL
        COMMAND ${CMAKE_COMMAND} -DKEL_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DKEL_CONTENT_DIR=${KEL_CONTENT_DIR}
                -DKEL_GAME_DIR=${KEL_GAME_DIR} -DKEL_GENERATOR=${CMAKE_GENERATOR} -DKEL_WERROR=${KEL_WERROR}
                -DKEL_FONT_DIR=${KEL_FONT_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/ContentBuild.cmake
        COMMENT "Bringing the shared content in ${KEL_CONTENT_DIR} up to date"
        USES_TERMINAL VERBATIM)
endfunction()
