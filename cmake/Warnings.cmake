# Compiler warnings shared by every target of the game.
option(KEL_WERROR "Treat compiler warnings as errors" OFF)

function(kel_set_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Woverloaded-virtual -Wformat=2)
    if(KEL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
