#pragma once

#include "Cross/cross_fader.h"
#include "Gui/gui_scene.h"
#include "Gui/gui_sound.h"
#include "Project/Statistics/User.h"
#include "Menu/menu_panels.h"
#include "Menu/menu_profiles.h"
#include "Menu/menu_relax.h"

inline constexpr const char* kMenuCfgFile = "Settings\\MenuCfg.xml";

// What the application does when the menu hands over.
enum EMenuExitState
{
    mesNone = 0,     // the epoch selector, set up for a new game
    mesContinue = 1, // the saved game goes on: the application initialises the game data first
};

// The main menu, under the alias "Menu": the player's city scrolling behind the main panel, and from it the
// profiles, the options, the continue dialog, a relax view of the city, the best finished city and the way
// out. Every change of mode runs through a cross-state that starts once and then steps each frame. Built
// empty by the start-up, initialised once by the application, run after the opening and after a game.
class CMenuScene : public AScene, public IUserListener
{
public:
    enum EMenuMode
    {
        mmNone = 0,
        mmCross = 1,
        mmMain = 2,
        mmFirstUser = 3,
        mmProfiles = 4,
        mmOptions = 5,
        mmContinue = 6,
        mmRelax = 8,
        mmBestCity = 9,
    };

    enum EMenuCrossState
    {
        crsNone = 0,
        crsStart = 1,
        crsToDefault = 2,
        crsToFirstUser = 3,
        crsToProfiles = 4,
        crsToOptions = 5,
        crsToContinueGame = 6,
        crsToRelax = 8,
        crsToBestCity = 9,
        crsExitBestCity = 10,
        crsFinish = 11,
        crsExit = 12,
        crsCount = 13,
    };

    CMenuScene();
    ~CMenuScene() override;

    bool Init() override;
    void Destroy() override;
    void OnEnter() override;
    void OnLeave() override;
    void StoreProgress() override;
    void AfterFrame() override;
    void OnKeyDown(int virtualKey) override;
    void OnFrame() override;

    void OnProfileChanged(CUser& user) override;
    void OnGameChanged(CUser& user) override;
    // Ignored while another cross-state runs and for id 0.
    void StartCrossState(int id);
    void SetMode(EMenuMode mode);

    EMenuMode GetMode() const { return _mode; }
    int GetCrossState() const { return _cross_state; }
    const MusicTrack& GetMusic() const { return _music; }
    CMainDialog& GetMainDialog() { return _main_dialog; }
    CCreateProfileDialog& GetFirstProfileDialog() { return _first_profile_dialog; }
    CProfilesDialog& GetProfilesDialog() { return _profiles_dialog; }
    COptionsDialog& GetOptionsDialog() { return _options_dialog; }
    CContinueGameDialog& GetContinueDialog() { return _continue_dialog; }
    CRelaxDialog& GetRelaxDialog() { return _relax_dialog; }
    CUserTitleHelpDialog& GetTitleHelpDialog() { return _title_help_dialog; }
    const CCrossFader& GetFader() const { return _fader; }
    const CCrossFader& GetExitFader() const { return _exit_fader; }

private:
    void StartMusic();
    void UpdateCity();
    void HandleMainDialog();
    void HandleProfilesDialog();
    void HandleFirstProfileDialog();
    void HandleOptionsDialog();
    void HandleContinueDialog();
    void HandleRelaxDialog();
    void RunCrossState(int id, bool start);
    // Stores the player's game into its profile and writes the file, when the player has a profile.
    void SaveCurrentGame();
    // The active profile's game in the player record, with both notifications.
    void LoadActiveGame(const char* alias, bool profile_changed);
    // The player record holds a saved game of the active player other than the one in progress.
    bool ShowsAnotherGame() const;
    // After the profile list was left: a player whose profile was deleted takes the active one.
    void FollowDeletedProfile();
    void PrepareNewGame();
    void HideDialogs();
    void HideDialogsNow();
    void SetHover(bool hover);

    void CrsStart(bool start);
    void CrsToDefault(bool start);
    void CrsToDialog(int id, bool start);
    void CrsToRelax(bool start);
    void CrsToBestCity(bool start);
    void CrsExitBestCity(bool start);
    void CrsFinish(bool start);
    void CrsExit(bool start);

    EMenuMode _mode = mmNone;
    int _cross_state = 0;
    EMenuMode _prev_mode = mmNone;
    CMainDialog _main_dialog;
    CCreateProfileDialog _first_profile_dialog;
    CProfilesDialog _profiles_dialog;
    COptionsDialog _options_dialog;
    CContinueGameDialog _continue_dialog;
    CRelaxDialog _relax_dialog;
    CUserTitleHelpDialog _title_help_dialog;
    int _scroll_speed = 0;
    CCrossFader _fader;
    CCrossFader _exit_fader;
    MusicTrack _music;
    // Each cross-state's step: 0 while it does not run.
    int _step[crsCount] = {};
};

// The main menu, null while none exists.
extern CMenuScene* g_MenuScene;
