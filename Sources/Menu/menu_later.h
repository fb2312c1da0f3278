#pragma once

// The main menu as the city needs it until it is built: it hands over at once, the way the player's usual
// button would. It lives here until the real scene replaces it.

#include <string>

#include "Gui/gui_scene.h"

class CUser;

// What the application does when the menu hands over.
enum EMenuExitState
{
    mesNone = 0,
    mesContinue = 1, // the saved game goes on: the application initialises the game data first
};

inline const char* const kMenuAlias = "Menu";

// "Menu": continues the player's game (player "Player" and a new game when there is none yet); after the
// game has ended it quits.
class CMenuScene : public AScene
{
public:
    CMenuScene();
    ~CMenuScene() override;

    bool Init() override;
    void OnEnter() override;
    void OnFrame() override {}
};

extern CMenuScene* g_MenuScene;
