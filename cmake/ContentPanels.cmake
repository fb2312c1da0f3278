# The level panels' own pictures: the lives heart in its looks and the pieces of the moves column.
add_executable(panelgen Tools/panelgen.cpp)
target_link_libraries(panelgen PRIVATE KelTex)
kel_set_warnings(panelgen)

set(_panels_texture ${KEL_GENERATED_DIR}/Textures/Interface/GamePanels.png)
add_custom_command(OUTPUT ${_panels_texture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_GENERATED_DIR}/Textures/Interface
    COMMAND panelgen ${_panels_texture}
    DEPENDS panelgen
    COMMENT "Painting the level panels" VERBATIM)
kel_add_generated(${_panels_texture})
