#include "Support/game_folder.h"

// The build folder's path is compiled into this one file only: every other test file stays the same
// wherever the checkout is, so a fresh clone's build finds their objects in the compiler cache.
const std::string kGameDir = KEL_GAME_DIR;
