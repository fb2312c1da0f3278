# The epoch selector's pictures: each epoch's emblem open and locked, and the ring round the current one.
add_executable(epochgen Tools/epochgen.cpp)
target_link_libraries(epochgen PRIVATE KelTex)
kel_set_warnings(epochgen)

set(_epochs_texture ${KEL_GENERATED_DIR}/Textures/Interface/Epochs.png)
add_custom_command(OUTPUT ${_epochs_texture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KEL_GENERATED_DIR}/Textures/Interface
    COMMAND epochgen ${_epochs_texture}
    DEPENDS epochgen
    COMMENT "Painting the epoch selector" VERBATIM)
kel_add_generated(${_epochs_texture})
