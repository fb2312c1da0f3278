# The city's constructions: a texture per epoch with its four constructions at both levels, their
# highlight outlines and shop icons, and the golden monument.
add_executable(citygen Tools/citygen.cpp)
target_link_libraries(citygen PRIVATE KelTex)
kel_set_warnings(citygen)

set(_city_dir ${KEL_GENERATED_DIR}/Textures/City)
set(_city_textures
    ${_city_dir}/Epoch1.png ${_city_dir}/Epoch2.png ${_city_dir}/Epoch3.png
    ${_city_dir}/Epoch4.png ${_city_dir}/Epoch5.png ${_city_dir}/Epoch6.png
    ${_city_dir}/Monument.png)
add_custom_command(OUTPUT ${_city_textures}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_city_dir}
    COMMAND citygen ${_city_dir}
    DEPENDS citygen
    COMMENT "Painting the city's constructions" VERBATIM)
kel_add_generated(${_city_textures})

# The city's street: a background slice per epoch's district and the monument's plaza, and the scroll arrows.
add_executable(citybggen Tools/citybggen.cpp)
target_link_libraries(citybggen PRIVATE KelTex)
kel_set_warnings(citybggen)

set(_city_background_textures "")
foreach(name District1 District2 District3 District4 District5 District6 Plaza Arrows)
    list(APPEND _city_background_textures ${_city_dir}/${name}.png)
endforeach()
add_custom_command(OUTPUT ${_city_background_textures}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_city_dir}
    COMMAND citybggen ${_city_dir}
    DEPENDS citybggen
    COMMENT "Painting the city's street" VERBATIM)
kel_add_generated(${_city_background_textures})
