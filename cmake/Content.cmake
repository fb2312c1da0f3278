# Assembles the game's ready working folder ${KEL_GAME_DIR}: "Data.pak" with the files Data/package.list
# names, and beside it every other file under Data/ plus what the content generators make.
#
# Generators add their outputs with kel_add_generated(<file>...) (full paths under ${KEL_GENERATED_DIR}
# for files that may be packed, or under ${KEL_GAME_DIR} for files read from the disk) before
# kel_assemble_game_folder() runs at the end of the top-level CMakeLists.txt.

set(KEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

function(kel_add_generated)
    set_property(GLOBAL APPEND PROPERTY KEL_GENERATED_FILES ${ARGN})
endfunction()

# A generator whose files are known only once it runs fills whole folders of ${KEL_GAME_DIR}, named here
# relative to it, so the install takes them whole.
function(kel_add_generated_folders)
    set_property(GLOBAL APPEND PROPERTY KEL_GENERATED_FOLDERS ${ARGN})
endfunction()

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
    # The files of the folder but the program, for the install: the package, the copied files and the
    # generated ones the game reads from the disk (besides the generated folders).
    set(game_files ${KEL_GAME_DIR}/Data.pak ${copied})
    foreach(f IN LISTS generated)
        cmake_path(IS_PREFIX KEL_GAME_DIR "${f}" NORMALIZE in_game)
        if(in_game)
            list(APPEND game_files ${f})
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY KEL_GAME_FILES ${game_files})
    add_dependencies(kelmirane KelContent)
    if(TARGET KelTests)
        add_dependencies(KelTests KelContent)
    endif()
    foreach(player KelBench fuzz_level)
        if(TARGET ${player})
            add_dependencies(${player} KelContent)
        endif()
    endforeach()
endfunction()
