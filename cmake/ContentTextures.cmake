# The procedural textures: kel_texgen paints them into ${KEL_GENERATED_DIR}/Textures, from where the package
# builder takes the ones Data/package.list names.
add_library(KelTex STATIC Tools/tex/tex_canvas.cpp Tools/tex/tex_canvas.h)
target_include_directories(KelTex PUBLIC Tools)
target_link_libraries(KelTex PUBLIC PkgConfig::STB)
kel_set_warnings(KelTex)

add_executable(kel_texgen Tools/texgen.cpp Tools/texgen_common.cpp Tools/texgen_common.h Tools/texgen_bonus.cpp
    Tools/texgen_bonus.h)
target_link_libraries(kel_texgen PRIVATE KelTex KelPlatform)
kel_set_warnings(kel_texgen)

set(KEL_TEXTURES
    ${KEL_GENERATED_DIR}/Textures/Balls.png
    ${KEL_GENERATED_DIR}/Textures/Field.png
    ${KEL_GENERATED_DIR}/Textures/Tile.dds
    ${KEL_GENERATED_DIR}/Textures/Panel.png
    ${KEL_GENERATED_DIR}/Textures/White.dds
    ${KEL_GENERATED_DIR}/Textures/Cursors.png
    ${KEL_GENERATED_DIR}/Textures/Common.png
    ${KEL_GENERATED_DIR}/Textures/Bonuses.png
)
add_custom_command(OUTPUT ${KEL_TEXTURES}
    COMMAND kel_texgen ${KEL_GENERATED_DIR}
    DEPENDS kel_texgen
    COMMENT "Painting the textures" VERBATIM)
kel_add_generated(${KEL_TEXTURES})

# The pictures of the opening sequence and the load screen, lettered in DejaVu, and the fader's square.
add_executable(kel_logogen Tools/logogen.cpp Tools/texgen_common.cpp Tools/texgen_common.h)
target_link_libraries(kel_logogen PRIVATE KelTex KelPlatform)
kel_set_warnings(kel_logogen)

set(KEL_LOGO_TEXTURES
    ${KEL_GENERATED_DIR}/Textures/Splash/Vornel.png
    ${KEL_GENERATED_DIR}/Textures/Splash/Title.png
    ${KEL_GENERATED_DIR}/Textures/Splash/Bar.png
    ${KEL_GENERATED_DIR}/Textures/Splash/Loading1.png
    ${KEL_GENERATED_DIR}/Textures/Splash/Loading2.png
    ${KEL_GENERATED_DIR}/Textures/Common/Square.tga
)
add_custom_command(OUTPUT ${KEL_LOGO_TEXTURES}
    COMMAND kel_logogen ${KEL_FONT_DIR} ${KEL_GENERATED_DIR}
    DEPENDS kel_logogen
    COMMENT "Painting the opening pictures" VERBATIM)
kel_add_generated(${KEL_LOGO_TEXTURES})
