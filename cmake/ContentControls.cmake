# The skin of the dialogs: one texture with every frame piece, button face, check box, edit field and
# progress picture that "Settings\Controls.xml" and the dialog files point into.
add_executable(uigen Tools/uigen.cpp)
target_link_libraries(uigen PRIVATE KelTex)
kel_set_warnings(uigen)

set(_controls_texture ${KEL_GENERATED_DIR}/Textures/Interface/Controls.png)
add_custom_command(OUTPUT ${_controls_texture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_GENERATED_DIR}/Textures/Interface
    COMMAND uigen ${_controls_texture}
    DEPENDS uigen
    COMMENT "Making the dialog skin" VERBATIM)
kel_add_generated(${_controls_texture})
