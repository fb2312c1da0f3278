#include "Game/game_scene_services.h"

IGameScene* g_GameScene = nullptr;

bool IsEveryEpochBuilt()
{
    // The city and its shop are not built yet, so no game has built every epoch.
    return false;
}
