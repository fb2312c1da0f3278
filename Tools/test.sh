#!/usr/bin/env bash
# Installs what the tests need, builds the game and its tests twice (plain with warnings as errors, and
# under AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test in both builds. The generated
# content is made once, in build/content, by the first build; the second one copies it.
set -euo pipefail
cd "$(dirname "$0")/.."
source Tools/deps.sh
kel_ensure_packages "${KEL_BUILD_PACKAGES[@]}" "${KEL_TEST_PACKAGES[@]}"
jobs=$(nproc)
# The compiler cache stays in the user's cache folder between runs. Paths inside the checkout are hashed
# relative to it, so a fresh clone in another folder still finds the objects of the last one; a fresh clone's
# files are all seconds old, which must not keep their objects out of the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
export CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for preset in ci asan; do
    echo "=== $preset build ==="
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
