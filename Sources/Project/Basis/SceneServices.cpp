/*
 * Holds the published scene and shop pointers, and turns an Esc pressed on the way into a level
 * into that level's pause request.
 */
#include "Project/Basis/SceneServices.h"

#include "Platform/plat_keys.h"

IGameScene* g_GameScene = nullptr;

bool HandEscToLevel(int key, bool toward_level)
{
    if ((key & 0xFFFF) != vkEscape || !toward_level)
        return false;
    if (g_GameScene)
        g_GameScene->AskForPauseAtEntry();
    return true;
}

bool IsEveryEpochBuilt()
{
    // Without a city nothing is built.
    return g_ShopInfo && g_ShopInfo->IsAllComplete();
}
IShopInfo* g_ShopInfo = nullptr;
