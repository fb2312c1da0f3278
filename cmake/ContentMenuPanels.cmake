# The main menu's pictures: the game's title, the two medals and the title icon.
add_executable(menupanelgen Tools/menupanelgen.cpp)
target_link_libraries(menupanelgen PRIVATE KelTex)
kel_set_warnings(menupanelgen)

set(_menu_panels_texture ${KEL_GENERATED_DIR}/Textures/Interface/MenuPanels.png)
add_custom_command(OUTPUT ${_menu_panels_texture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_GENERATED_DIR}/Textures/Interface
    COMMAND menupanelgen ${_menu_panels_texture}
    DEPENDS menupanelgen
    COMMENT "Painting the main menu's pictures" VERBATIM)
kel_add_generated(${_menu_panels_texture})
