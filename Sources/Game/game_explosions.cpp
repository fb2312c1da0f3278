#include "Game/game_explosions.h"

IExplosionManager* g_LevelExplosions = nullptr;

void ExplodeInLevel(const std::string& alias, float x, float y)
{
    if (g_LevelExplosions)
        g_LevelExplosions->Start(alias, x, y);
}
