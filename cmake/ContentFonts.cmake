# The bitmap fonts: one texture with every font, and the fonts file describing their letters.
add_executable(fontgen Tools/fontgen.cpp)
target_link_libraries(fontgen PRIVATE KelPlatform PkgConfig::STB)
kel_set_warnings(fontgen)

set(_font_texture ${KEL_GENERATED_DIR}/Textures/Fonts/Fonts.png)
set(_font_file ${KEL_GENERATED_DIR}/Settings/Fonts.xml)
add_custom_command(OUTPUT ${_font_texture} ${_font_file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_GENERATED_DIR}/Textures/Fonts ${KEL_GENERATED_DIR}/Settings
    COMMAND fontgen ${KEL_FONT_DIR} ${_font_texture} ${_font_file} "Textures\\Fonts\\Fonts.png"
    DEPENDS fontgen
    COMMENT "Making the bitmap fonts" VERBATIM)
kel_add_generated(${_font_texture} ${_font_file})
