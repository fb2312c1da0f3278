# Compiler warnings shared by every target of the game.
option(KEL_WERROR "Treat compiler warnings as errors" OFF)

function(kel_set_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Woverloaded-virtual -Wformat=2)
    if(KEL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # With the sanitizers' instrumentation GCC's flow analysis reports "may be used uninitialized" inside
        # the standard library (std::regex, std::function) where nothing is; the plain build keeps the check.
        target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
    if(KEL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
