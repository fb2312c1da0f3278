# The skin of the dialogs: one texture with every frame piece, button face, check box, edit field and
# progress picture that "Settings\Controls.xml" and the dialog files point into.
add_executable(uigen Tools/uigen.cpp)
target_include_directories(uigen SYSTEM PRIVATE /usr/include)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # The image writer is third-party code compiled into the tool; its warnings are not ours to fix.
    target_compile_options(uigen PRIVATE -w)
endif()

set(_controls_texture ${KEL_GENERATED_DIR}/Textures/Interface/Controls.png)
add_custom_command(OUTPUT ${_controls_texture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_GENERATED_DIR}/Textures/Interface
    COMMAND uigen ${_controls_texture}
    DEPENDS uigen
    COMMENT "Making the dialog skin" VERBATIM)
kel_add_generated(${_controls_texture})
