# Installs the game as Linux games are installed: `cmake --install <build> [--prefix P]` (DESTDIR honoured)
# puts the program in P/bin, everything of the game folder beside it in P/share/kelmirane, a desktop entry,
# the icon in the hicolor theme's sizes and the AppStream metadata. The program finds its data from its own
# folder, so the prefix can be chosen at install time.
include(GNUInstallDirs)

set(KEL_APP_ID io.github.kelmirane.Kelmirane)
set(KEL_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/kelmirane)

# Where the data lies seen from the program's folder; both under the same prefix, so any prefix gives the
# same path.
file(RELATIVE_PATH KEL_INSTALLED_DATA_FOLDER ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/kelmirane)
set_property(SOURCE Sources/Main/main_win_main.cpp APPEND
             PROPERTY COMPILE_DEFINITIONS KEL_INSTALLED_DATA_FOLDER="${KEL_INSTALLED_DATA_FOLDER}")

install(TARGETS kelmirane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

get_property(game_files GLOBAL PROPERTY KEL_GAME_FILES)
foreach(f IN LISTS game_files)
    file(RELATIVE_PATH relative ${KEL_GAME_DIR} ${f})
    cmake_path(GET relative PARENT_PATH folder)
    install(FILES ${f} DESTINATION ${KEL_DATA_INSTALL_DIR}/${folder})
endforeach()
get_property(game_folders GLOBAL PROPERTY KEL_GENERATED_FOLDERS)
foreach(folder IN LISTS game_folders)
    install(DIRECTORY ${KEL_GAME_DIR}/${folder} DESTINATION ${KEL_DATA_INSTALL_DIR})
endforeach()

# The icon, painted by the opening's painter at each size of the theme.
set(icons "")
foreach(size 48 64 128 256)
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${KEL_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND kel_logogen --icon ${size} ${icon}
        DEPENDS kel_logogen
        COMMENT "Painting the ${size} x ${size} icon" VERBATIM)
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND icons ${icon})
endforeach()
add_custom_target(KelIcons ALL DEPENDS ${icons})

install(FILES Install/${KEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES Install/${KEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
