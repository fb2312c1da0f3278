/*
 * Hands the player straight on from the menu. On entry it makes sure a player exists, creating and
 * activating "Player" when the user record is empty. It starts a new game at epoch 0 when none was
 * begun and picks the city or the game scene as the next one. A finished game makes the menu quit
 * instead.
 */
#include "Menu/menu_later.h"

#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Game/game_game.h"
#include "Main/main_appgame.h"
#include "Menu/menu_city.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"

CMenuScene* g_MenuScene = nullptr;

namespace
{

const char* const kDefaultPlayer = "Player";

// Sets the two variables the city scene reads on entry: its caller and start state 4.
void SendToCityShop()
{
    g_GameVariables->SetString("city_caller_scene", kGameSceneAlias);
    g_GameVariables->SetInt("city_start_state", 4);
}

} // namespace

CMenuScene::CMenuScene() : AScene(kMenuAlias) {}

// Clears the global only while it still points here.
CMenuScene::~CMenuScene()
{
    if (g_MenuScene == this)
        g_MenuScene = nullptr;
}

bool CMenuScene::Init()
{
    if (!g_MenuScene)
        g_MenuScene = this;
    return true;
}

void CMenuScene::OnEnter()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Entering MENU loop...");
    if (g_User->Empty())
    {
        if (!g_Profiles->HasProfile(kDefaultPlayer))
            g_Profiles->AddProfile(kDefaultPlayer);
        g_Profiles->SetActive(kDefaultPlayer);
        g_User->LoadFromProfile(g_Profiles->GetProfile(kDefaultPlayer), "current_game");
        NotifyProfileChanged(*g_User);
    }
    CGameSlot& slot = g_User->GetSlot();
    if (slot.game_state == ugsComplete)
    {
        SetExitCode(seQuit);
        return;
    }
    if (slot.game_state == ugsNone)
    {
        g_User->StartAtEpoch(0);
        NotifyGameChanged(*g_User);
        g_User->SaveGame(*g_Profiles, "current_game");
    }
    if (g_User->GetSlot().play_state == upsInCity)
    {
        SendToCityShop();
        _next_scene_alias = kCitySceneAlias;
    }
    else
        _next_scene_alias = kGameSceneAlias;
    _exit_state = mesContinue;
    SetExitCode(seNextScene);
}
