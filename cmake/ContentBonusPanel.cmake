# The bonus panel's pictures: the eight bonuses in their four looks and the grade ring.
add_executable(bonuspanelgen Tools/bonuspanelgen.cpp)
target_link_libraries(bonuspanelgen PRIVATE KelTex)
kel_set_warnings(bonuspanelgen)

set(_bonus_panel_texture ${KEL_GENERATED_DIR}/Textures/Interface/BonusPanel.png)
add_custom_command(OUTPUT ${_bonus_panel_texture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_GENERATED_DIR}/Textures/Interface
    COMMAND bonuspanelgen ${_bonus_panel_texture}
    DEPENDS bonuspanelgen
    COMMENT "Painting the bonus panel" VERBATIM)
kel_add_generated(${_bonus_panel_texture})
