# Installs the game as Linux games are installed: `cmake --install <build> [--prefix P]` (DESTDIR honoured)
# puts the program in P/bin, everything of the game folder beside it in P/share/kelmirane, a desktop entry,
# the icon in the hicolor theme's sizes and the AppStream metadata. The program finds its data from its own
# folder, so the prefix can be chosen at install time.
include(GNUInstallDirs)

set(KEL_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/kelmirane)

# Where the data lies seen from the program's folder; both under the same prefix, so any prefix gives the
# same path.
file(RELATIVE_PATH KEL_INSTALLED_DATA_FOLDER ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/kelmirane)
set_property(SOURCE Sources/Main/main_win_main.cpp APPEND
             PROPERTY COMPILE_DEFINITIONS KEL_INSTALLED_DATA_FOLDER="${KEL_INSTALLED_DATA_FOLDER}")

# The program is installed stripped, as `cmake --install --strip` installs it, whether or not that was asked
# for: a player's machine has no use for its debug information (about 2 MB stripped against more than 50).
# The build's own program keeps it for the debugger.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
install(TARGETS kelmirane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Everything the shared content build made for the game folder (the package, the loose files the game reads
# from the disk), and the icons it painted.
install(DIRECTORY ${KEL_CONTENT_DIR}/game/ DESTINATION ${KEL_DATA_INSTALL_DIR})
foreach(size 48 64 128 256)
    install(FILES ${KEL_CONTENT_DIR}/icons/${size}x${size}/${KEL_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

install(FILES Install/${KEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES Install/${KEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
