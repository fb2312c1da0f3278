# The particle textures: white shapes made by particlegen straight into the game folder, because the particle
# library opens its files from the disk, never from the package. The hand-written effect definitions
# "Settings\Particles.xml" reach the game folder with the rest of Data/.
add_executable(particlegen Tools/particlegen.cpp)
target_include_directories(particlegen SYSTEM PRIVATE /usr/include)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # The PNG writer is third-party code compiled into the tool; its warnings are not ours to fix.
    target_compile_options(particlegen PRIVATE -w)
endif()

set(_particle_dir ${KEL_GAME_DIR}/Textures/Particles)
set(_particle_textures "")
foreach(name Dot Spark Star Smoke Flame)
    list(APPEND _particle_textures ${_particle_dir}/${name}.png)
endforeach()
add_custom_command(OUTPUT ${_particle_textures}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_particle_dir}
    COMMAND particlegen ${_particle_dir}
    DEPENDS particlegen
    COMMENT "Making the particle textures" VERBATIM)
kel_add_generated(${_particle_textures})
