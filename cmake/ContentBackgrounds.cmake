# The pictures of the scrolling level backgrounds: skies, hills, clouds and lights, packed into "Data.pak".
add_executable(bggen Tools/bggen.cpp)
target_link_libraries(bggen PRIVATE KelTex)
kel_set_warnings(bggen)

set(_background_dir ${KEL_GENERATED_DIR}/Textures/Backgrounds)
set(_background_textures "")
foreach(name SkyDawn SkyDay SkyDusk Hills Clouds Lights)
    list(APPEND _background_textures ${_background_dir}/${name}.png)
endforeach()
add_custom_command(OUTPUT ${_background_textures}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_background_dir}
    COMMAND bggen ${_background_dir}
    DEPENDS bggen
    COMMENT "Painting the level backgrounds" VERBATIM)
kel_add_generated(${_background_textures})
