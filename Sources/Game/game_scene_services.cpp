/*
 * Defines the scene and shop service pointers, both null until assigned.
 */
#include "Game/game_scene_services.h"

IGameScene* g_GameScene = nullptr;
IShopInfo* g_ShopInfo = nullptr;
