#include "Project/Basis/SceneServices.h"

IGameScene* g_GameScene = nullptr;

bool IsEveryEpochBuilt()
{
    // Without a city nothing is built.
    return g_ShopInfo && g_ShopInfo->IsAllComplete();
}
IShopInfo* g_ShopInfo = nullptr;
