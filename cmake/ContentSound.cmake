# The game's sounds: samples synthesised and tunes written by KelSoundGen into the game folder. The
# hand-written "Samples.xml" and "Music.xml" under Data/Settings/ reach the game folder with the rest of
# Data/.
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

# The sound files stay beside the program (the game opens them from the disk, never from the package);
# the stamp stands for all of them in the game folder's assembly.
kel_add_generated(${KEL_SOUND_STAMP})
kel_add_generated_folders(Sounds Music)
add_custom_target(ContentSound DEPENDS ${KEL_SOUND_STAMP})
