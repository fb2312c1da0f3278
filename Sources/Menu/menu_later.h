#pragma once

// The main menu and the epoch selector as the city needs them until they are built: each hands over at
// once, the way the player's usual button would. They live here, in one place, until the real scenes
// replace them.

#include <string>

#include "Gui/gui_scene.h"
#include "Gui/gui_sound.h"

class CUser;

// What the application does when the menu hands over.
enum EMenuExitState
{
    mesNone = 0,
    mesContinue = 1, // the saved game goes on: the application initialises the game data first
};

// What the application does when the epoch selector hands over.
enum ESelectorExitState
{
    sesNone = 0,
    sesNextLevel = 1, // the application advances to the next level first
    sesStartGame = 2, // a new or restarted game: the application initialises the game data first
};

inline const char* const kMenuAlias = "Menu";
inline const char* const kSelectorAlias = "Selector";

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

// "Selector": goes straight on as its continue or restart button would.
class CSelectorScene : public AScene
{
public:
    CSelectorScene();
    ~CSelectorScene() override;

    bool Init() override;
    void OnEnter() override;
    void OnFrame() override {}

    // An epoch was completed, or every epoch is built.
    void PrepareNextEpoch();
    // The lives ran out and the game was restarted at the player's epoch.
    void PrepareRestart();
    void SetMusic(const MusicTrack& music) { _music = music; }
    const MusicTrack& GetMusic() const { return _music; }

private:
    std::string _start_alias;
    bool _next_level = false;
    bool _to_city = false;
    MusicTrack _music;
};

extern CMenuScene* g_MenuScene;
extern CSelectorScene* g_SelectorScene;
