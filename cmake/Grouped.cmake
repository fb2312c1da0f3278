# Compiles a target's source files a few at a time, each group as one compile unit.
#
# A test file spends most of its compile time on what every test file shares: the GoogleTest and standard
# headers, and the inline code and templates they bring, which each unit parses and generates again. Eight
# files in one unit pay for that once; the test build's CPU time falls by more than half.
#
# The group files include their members by paths relative to `base_dir` (which must be one of the target's
# include folders), never by absolute path: the compiler cache hashes what the preprocessor writes, and an
# absolute path in it would keep a fresh clone in another folder from finding the last clone's objects.
# Only the files whose names match `pattern` are grouped: the others may be shared with another target, where
# they must still compile alone. A file with compile definitions of its own is left to compile alone too. The group files are rewritten only
# when their contents change, so a configure run recompiles nothing.
#
# Every member of a group is compiled after the ones before it in the same unit, so what a test file
# declares at namespace scope must not clash with another's: helpers go in a namespace named after the file
# or in an anonymous one with names of their own.
function(kel_compile_grouped target base_dir pattern per_group)
    get_target_property(sources ${target} SOURCES)
    set(members)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "${pattern}")
            continue()
        endif()
        get_source_file_property(defs ${source} COMPILE_DEFINITIONS)
        if(defs)
            continue()
        endif()
        list(APPEND members ${source})
    endforeach()

    set(dir ${CMAKE_CURRENT_BINARY_DIR}/grouped)
    list(LENGTH members count)
    set(index 0)
    set(group 0)
    set(text)
    foreach(source IN LISTS members)
        file(RELATIVE_PATH relative ${base_dir} ${CMAKE_CURRENT_SOURCE_DIR}/${source})
        string(APPEND text "#include \"${relative}\"\n")
        math(EXPR index "${index} + 1")
        math(EXPR left "${count} - ${index}")
        math(EXPR filled "${index} % ${per_group}")
        if(filled EQUAL 0 OR left EQUAL 0)
            set(file ${dir}/${target}_${group}.cpp)
            file(CONFIGURE OUTPUT ${file} CONTENT "// Made by the build: see cmake/Grouped.cmake.\n${text}" @ONLY)
            target_sources(${target} PRIVATE ${file})
            # GCC takes an included file for a header, and warns about the fixtures in anonymous namespaces
            # that the test macros derive from, which is harmless here: each unit is compiled once.
            set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
            set(text)
            math(EXPR group "${group} + 1")
        endif()
    endforeach()
    set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()
