# Script (cmake -P) behind the KelContent target of every build but the content build itself: configures the
# shared content build the first time, builds it, and copies its game folder's data into the calling build's
# game folder. Two builds of one checkout share the content folder, so the whole run holds its lock: a
# second build waits for the first one's content instead of painting the same files at the same time.
#
# Inputs: KEL_SOURCE_DIR, KEL_CONTENT_DIR, KEL_GAME_DIR, KEL_GENERATOR, KEL_WERROR, KEL_FONT_DIR.

cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY ${KEL_CONTENT_DIR})
file(LOCK ${KEL_CONTENT_DIR} DIRECTORY GUARD PROCESS TIMEOUT 7200)

# The content build keeps its own settings: optimised, with line tables only, as the test build compiles the
# platform layer both use, so one compile of it serves both through the compiler cache. Only warnings as
# errors follows the build that asks, so the generators are held to the same standard as the code around
# them.
if(KEL_WERROR)
    set(werror ON)
else()
    set(werror OFF)
endif()
set(cache ${KEL_CONTENT_DIR}/CMakeCache.txt)
set(configure ON)
if(EXISTS ${cache})
    file(STRINGS ${cache} cached_werror REGEX "^KEL_WERROR:BOOL=")
    if(cached_werror STREQUAL "KEL_WERROR:BOOL=${werror}")
        set(configure OFF)
    endif()
endif()
if(configure)
    set(generator "")
    if(NOT EXISTS ${cache})
        set(generator -G ${KEL_GENERATOR})
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${KEL_SOURCE_DIR} -B ${KEL_CONTENT_DIR} ${generator}
                -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
                "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DKEL_CONTENT_ONLY=ON -DKEL_BUILD_TESTS=OFF
                -DKEL_BUILD_BENCH=OFF -DKEL_SANITIZE=OFF -DKEL_FUZZ=OFF -DKEL_WERROR:BOOL=${werror}
                -DKEL_FONT_DIR:PATH=${KEL_FONT_DIR}
        COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${KEL_CONTENT_DIR} COMMAND_ERROR_IS_FATAL ANY)

# Copies only what changed: file(COPY) keeps the time stamps and skips a file whose copy has the same one.
file(COPY ${KEL_CONTENT_DIR}/game/ DESTINATION ${KEL_GAME_DIR})
