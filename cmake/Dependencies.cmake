# Libraries the game is built on, all from Debian's packages.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(Threads REQUIRED)
# The window is shown through X11 itself where SDL runs on it (SDL alone can wait for ever for a map).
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
