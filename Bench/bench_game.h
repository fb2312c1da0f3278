#pragma once

#include "Support/headless_game.h"

// The one headless game every benchmark of the program plays on, built on first use over the assembled game
// folder: the engine and the other globals exist once per process.
HeadlessGame& BenchGame();
