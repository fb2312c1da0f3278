# Libraries the game is built on, all from Debian's packages.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(Threads REQUIRED)
# Xlib itself (it comes with SDL's development package): the window is shown through it where SDL runs on X11
# (SDL alone can wait for ever for a map), and it tells the game that its display was lost.
find_package(X11 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MODPLUG REQUIRED IMPORTED_TARGET libmodplug)
find_package(pugixml REQUIRED CONFIG)
# stb_image (and the other stb pieces) as Debian builds them: headers plus one shared library.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

if(KEL_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(KEL_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
