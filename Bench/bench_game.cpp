#include "bench_game.h"

HeadlessGame& BenchGame()
{
    static HeadlessGame game(KEL_GAME_DIR);
    return game;
}
