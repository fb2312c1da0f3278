# The game's sounds: samples synthesised and tunes written by KelSoundGen into the game folder, and the
# hand-written sound settings copied beside them. The game opens sound files by name from the disk.
add_library(KelSoundGenLib STATIC
    Tools/SoundGen/sound_gen.cpp
    Tools/SoundGen/sound_gen.h
)
target_include_directories(KelSoundGenLib PUBLIC Tools)
kel_set_warnings(KelSoundGenLib)

add_executable(KelSoundGen Tools/SoundGen/make_sound_content.cpp)
target_link_libraries(KelSoundGen PRIVATE KelSoundGenLib)
kel_set_warnings(KelSoundGen)

set(KEL_SOUND_STAMP ${CMAKE_BINARY_DIR}/content/sound.stamp)
add_custom_command(
    OUTPUT ${KEL_SOUND_STAMP}
    COMMAND KelSoundGen ${KEL_GAME_DIR} ${KEL_SOUND_STAMP}
    DEPENDS KelSoundGen
    COMMENT "Generating the game's samples and tunes"
    VERBATIM)

set(KEL_SOUND_SETTINGS Samples.xml Music.xml)
set(KEL_SOUND_SETTINGS_OUT)
foreach(name IN LISTS KEL_SOUND_SETTINGS)
    add_custom_command(
        OUTPUT ${KEL_GAME_DIR}/Settings/${name}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/Data/Settings/${name}
                ${KEL_GAME_DIR}/Settings/${name}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Data/Settings/${name}
        VERBATIM)
    list(APPEND KEL_SOUND_SETTINGS_OUT ${KEL_GAME_DIR}/Settings/${name})
endforeach()

add_custom_target(ContentSound ALL DEPENDS ${KEL_SOUND_STAMP} ${KEL_SOUND_SETTINGS_OUT})
add_dependencies(kelmirane ContentSound)
