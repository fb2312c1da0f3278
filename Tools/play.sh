#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source Tools/deps.sh
kel_ensure_packages "${KEL_BUILD_PACKAGES[@]}"
cmake --preset default
cmake --build --preset default
cd build/default/game
exec ./kelmirane "$@"
