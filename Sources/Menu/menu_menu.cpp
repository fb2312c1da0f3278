/*
 * Runs the main menu over the scrolling city. Init loads the menu dialogs and the music; each
 * frame updates the city, takes every dialog's tick result and moves between modes through
 * cross-states. A cross-state is a transition started by StartCrossState, which runs its first
 * step at once and then repeats it from OnFrame until its dialogs and faders settle. Only one runs
 * at a time, ending with SetMode or a chained StartCrossState. Player changes go through the
 * shared user and profile globals, and finishing or exiting sets the scene's exit code.
 */
#include "Menu/menu_menu.h"

#include <iterator>

#include "Engine/engine_helpers.h"
#include "Engine/engine_input.h"
#include "Platform/plat_keys.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_notice.h"
#include "Project/Config/Settings.h"
#include "Project/Basis/SceneServices.h"
#include "Menu/menu_city.h"
#include "Menu/menu_selector.h"
#include "Project/City/City.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"

CMenuScene* g_MenuScene = nullptr;

namespace
{

const char* const kMenuDialogFailure = "Failed to load a menu dialog!";
constexpr int kFaderSpeed = 4;
constexpr int kExitFaderSpeed = 8;
constexpr int kDimAlpha = 164;
constexpr int kMusicFadeMs = 1500;
constexpr int kExitMusicFadeMs = 750;
constexpr int kKeyScroll = 10;
const char* const kCurrentGame = "current_game";
const char* const kBestGame = "best_game";

// Maps a cross-state id to its log name. An empty name marks an id with no handler, which
// StartCrossState refuses.
const char* CrossStateName(int id)
{
    static const char* const names[] = {"",
                                        "crsStart",
                                        "crsToDefault",
                                        "crsToFirstUser",
                                        "crsToProfiles",
                                        "crsToOptions",
                                        "crsToContinueGame",
                                        "",
                                        "crsToRelax",
                                        "crsToBestCity",
                                        "crsExitBestCity",
                                        "crsFinish",
                                        "crsExit"};
    // Ids outside the table also give an empty name, so 0, negative ids and 13 upward are all
    // refused.
    return id > 0 && id < static_cast<int>(std::size(names)) ? names[id] : "";
}

void ResetButtons()
{
    if (g_Mouse)
        g_Mouse->ResetButtons();
}

bool IsHidden(const CBaseDialog& dialog)
{
    return !dialog.IsVisible();
}

} // namespace

CMenuScene::CMenuScene() : AScene(kMenuAlias)
{
    // No music until Init reads the config.
    _music.track = MusicTrack::kNoMusic;
}

CMenuScene::~CMenuScene()
{
    if (g_MenuScene == this)
        g_MenuScene = nullptr;
}

bool CMenuScene::Init()
{
    if (!g_MenuScene)
        g_MenuScene = this;
    GetLog().InfoBold("Initializing MENU...");
    GetLog().Info("Creating interface panels:");
    {
        CXMLFile file(kDialogsMenuFile);
        const CXMLNode dialogs = file.SelectNode("//Dialogs");
        LoadNamedDialog("main panel...", _main_dialog, dialogs, kMenuDialogFailure);
        LoadNamedDialog("options dialog...", _options_dialog, file.SelectNode("//Dialogs/OptionsDialog"),
                        kMenuDialogFailure);
        LoadNamedDialog("continue game dialog...", _continue_dialog, dialogs, kMenuDialogFailure);
        LoadNamedDialog("profiles dialog...", _profiles_dialog, dialogs, kMenuDialogFailure);
        LoadNamedDialog("first profile create dialog...", _first_profile_dialog,
                        file.SelectNode("//Dialogs/FirstProfileCreateDialog"), kMenuDialogFailure);
        LoadNamedDialog("relax dialog...", _relax_dialog, file.SelectNode("//Dialogs/RelaxDialog"),
                        kMenuDialogFailure);
        LoadNamedDialog("user title help dialog...", _title_help_dialog,
                        file.SelectNode("//Dialogs/UserTitleHelpDialog"), kMenuDialogFailure);
        // The notices of every scene look like the menu's messages.
        if (g_NoticeBoard)
            LoadNamedDialog("notice dialog...", g_NoticeBoard->GetDialog(),
                            file.SelectNode("//Dialogs/NoticeDialog"), kMenuDialogFailure);
    }
    {
        CXMLFile file(kMenuCfgFile);
        GetLog().Info("Loading music...");
        const CXMLNode music = file.SelectNode("//MainMenu/Music");
        // Without a Music node the menu plays no music.
        if (music.IsValid())
        {
            _music.alias = music.GetAttribute("alias", "");
            _music.track = music.GetAttributeInt("track", 0);
        }
        else
        {
            _music.alias.clear();
            _music.track = MusicTrack::kNoMusic;
        }
    }
    if (g_User)
    {
        _main_dialog.SetUserName(g_User->GetName());
        // The medal is the profile's w_param_1; OnProfileChanged refreshes both the name and the
        // medal when the player changes.
        _main_dialog.SetMedal(g_User->GetProfileData().w_param_1);
    }
    _fader.Init(kFaderSpeed);
    _exit_fader.Init(kFaderSpeed);
    // The panel starts shown, and CrsStart shows it again on every entry.
    _main_dialog.ShowPanelNow();
    GetLog().InfoBold("MENU initialized.");
    return true;
}

void CMenuScene::Destroy()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Destroying MENU...");
    GetLog().Info("Destroying interface panels:");
    ClearNamedDialog("main panel...", _main_dialog);
    ClearNamedDialog("options dialog...", _options_dialog);
    ClearNamedDialog("continue game dialog...", _continue_dialog);
    ClearNamedDialog("profiles dialog...", _profiles_dialog);
    ClearNamedDialog("first profile create dialog...", _first_profile_dialog);
    ClearNamedDialog("relax dialog...", _relax_dialog);
    ClearNamedDialog("user title help dialog...", _title_help_dialog);
    if (g_NoticeBoard)
    {
        GetLog().Info("notice dialog...");
        g_NoticeBoard->Clear();
    }
    GetLog().Info("Destroying misc resources...");
    GetLog().InfoBold("MENU destroyed.");
}

void CMenuScene::OnProfileChanged(CUser& user)
{
    _main_dialog.SetUserName(user.GetName());
    _main_dialog.SetMedal(user.GetProfileData().w_param_1);
}

void CMenuScene::OnGameChanged(CUser& user)
{
    (void)user;
}

void CMenuScene::OnEnter()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Entering MENU loop...");
    StartMusic();
    // The exit state is reset on each entry, so an earlier continue does not carry over; crsStart
    // then fades the menu in.
    _exit_code = seRunning;
    _exit_state = mesNone;
    SetMode(mmMain);
    StartCrossState(crsStart);
}

void CMenuScene::StartMusic()
{
    if (!g_User)
        return;
    const MusicTrack playing = g_User->GetPlayingMusic();
    // Only a track under another alias is stopped before the menu's track is requested.
    if (g_SoundManager && !playing.alias.empty() && playing.alias != _music.alias)
        g_SoundManager->StopMusic(playing, kMusicFadeMs);
    g_User->SetPlayingMusic(_music);
    if (g_SoundManager)
        g_SoundManager->PlayMusic(_music, kMusicFadeMs, 100);
}

bool CMenuScene::ShowsAnotherGame() const
{
    // True when the user record holds a saved game other than current_game, such as the best city,
    // and an active profile can be reloaded from.
    return g_User && g_User->GetSlot().alias != kCurrentGame && g_Profiles && g_Profiles->HasActive();
}

void CMenuScene::StoreProgress()
{
    // The menu may show another of the player's saved games (the best city): the game in progress is the one
    // the player record keeps.
    if (ShowsAnotherGame())
        g_User->LoadFromProfile(g_Profiles->GetProfile(g_Profiles->GetActive()), kCurrentGame);
}

void CMenuScene::OnLeave()
{
    // Leaving while the best city shows reloads the game in progress, so the next scene starts
    // from current_game.
    if (ShowsAnotherGame())
        LoadActiveGame(kCurrentGame, false);
    if (g_SoundManager)
        g_SoundManager->FadeMusic(_music, kMusicFadeMs, 0);
    GetLog().InfoBold("Leaving MENU loop.");
}

void CMenuScene::AfterFrame()
{
    // The speed is sampled after the frame from the pointer's position, and UpdateCity applies it
    // on the next frame.
    _scroll_speed = (g_City && g_Mouse) ? g_City->GetScrollSpeed(g_Mouse->GetX(), g_Mouse->GetY()) : 0;
    int page = 0;
    // Holding the right button over the title icon shows the help page of the player's title;
    // every other frame passes page 0.
    if (_mode == mmMain && g_Mouse && g_Mouse->IsDown(mbRight) && _main_dialog.IsIconUnderMouse() && g_User)
        page = g_User->GetTitleIndex();
    _title_help_dialog.ShowPage(page);
}

void CMenuScene::OnKeyDown(int virtualKey)
{
    // Only the low 16 bits hold the key code.
    const int key = virtualKey & 0xFFFF;
    // The helper gets the first claim on the key; the flag says whether the menu is finishing into
    // the game scene.
    if (HandEscToLevel(key, _cross_state == crsFinish && _next_scene_alias == kGameSceneAlias))
        return;
    if (_mode == mmMain)
    {
        if (!g_KeysEnabled || !g_City)
            return;
        // Left scrolls the city by +10 and right by -10.
        if (key == vkLeft)
            g_City->ScrollBy(static_cast<float>(kKeyScroll), 0.0f);
        else if (key == vkRight)
            g_City->ScrollBy(static_cast<float>(-kKeyScroll), 0.0f);
        else if (key == vkF12)
            g_City->SetScrollEnabled(true);
        return;
    }
    // Outside the main mode only Escape counts, and only while no cross-state runs.
    if (key != vkEscape || _cross_state != 0)
        return;
    switch (_mode)
    {
    case mmProfiles:
        // The profiles and continue dialogs decide for themselves whether Escape may close them.
        if (_profiles_dialog.CanEscape())
            StartCrossState(crsToDefault);
        break;
    case mmContinue:
        if (_continue_dialog.CanEscape())
            StartCrossState(crsToDefault);
        break;
    case mmBestCity:
        StartCrossState(crsExitBestCity);
        break;
    case mmOptions:
    case mmRelax:
        StartCrossState(crsToDefault);
        break;
    default:
        break;
    }
}

void CMenuScene::OnFrame()
{
    // Every dialog's result is taken each frame, even during a cross-state; a result taken then is
    // dropped, since StartCrossState refuses a new transition.
    UpdateCity();
    HandleMainDialog();
    _fader.Render();
    HandleProfilesDialog();
    HandleFirstProfileDialog();
    HandleOptionsDialog();
    HandleContinueDialog();
    HandleRelaxDialog();
    _title_help_dialog.Tick();
    // The running cross-state checks its step once a frame, after every dialog has ticked.
    if (_cross_state != 0)
        RunCrossState(_cross_state, false);
    _exit_fader.Render();
    if (g_SoundManager)
        g_SoundManager->Update();
}

void CMenuScene::UpdateCity()
{
    if (!g_City)
        return;
    // The city scrolls and shows its arrows only in the modes where it is the view; dialogs and
    // cross-states hold it still.
    const bool scrolling = _mode == mmMain || _mode == mmRelax || _mode == mmBestCity;
    if (_scroll_speed != 0 && scrolling)
        g_City->ScrollBy(static_cast<float>(_scroll_speed), 0.0f);
    g_City->SetArrowsShown(scrolling);
    g_City->Update();
    g_City->UpdateConstructions();
}

void CMenuScene::SetHover(bool hover)
{
    if (g_City)
        g_City->SetHoverEnabled(hover);
}

void CMenuScene::HandleMainDialog()
{
    // Result codes: 5 profiles, 6 options, 7 play, 8 relax, 9 best city, 11 exit; any other does
    // nothing.
    switch (_main_dialog.TakeTickResult())
    {
    case 5:
        StartCrossState(crsToProfiles);
        break;
    case 6:
        StartCrossState(crsToOptions);
        break;
    case 7:
        // Checked here because PrepareNewGame below changes the next scene even when the
        // cross-state would be refused.
        if (_cross_state != 0)
            break;
        // A game begun or in progress first asks whether to continue; any other state goes
        // straight to a new game through the selector.
        if (g_User->GetSlot().game_state == ugsNew || g_User->GetSlot().game_state == ugsPlaying)
            StartCrossState(crsToContinueGame);
        else
        {
            PrepareNewGame();
            StartCrossState(crsFinish);
        }
        break;
    case 8:
        StartCrossState(crsToRelax);
        break;
    case 9:
        StartCrossState(crsToBestCity);
        break;
    case 11:
        StartCrossState(crsExit);
        break;
    default:
        break;
    }
    if (_mode == mmMain)
        SetHover(!_main_dialog.IsMouseOverControl());
}

void CMenuScene::PrepareNewGame()
{
    if (g_SelectorScene)
    {
        // The selector scene gets the menu's music along with its new game setup.
        g_SelectorScene->PrepareNewGame();
        g_SelectorScene->SetMusic(_music);
    }
    SetNextScene(kSelectorAlias);
}

void CMenuScene::HandleContinueDialog()
{
    const int result = _continue_dialog.TakeTickResult();
    // The result is taken before the check, so a click during a transition is dropped rather than
    // kept for later.
    if (_cross_state != 0)
        return;
    // 1 continues the game, 3 goes back to the panel, 4 starts a new game.
    if (result == 1)
    {
        if (g_User->GetPlayState() == upsInCity)
        {
            // A game paused in the city resumes there with start state 4 and the game scene as the
            // city's caller.
            g_GameVariables->SetInt("city_start_state", 4);
            g_GameVariables->SetString("city_caller_scene", kGameSceneAlias);
            SetNextScene(kCitySceneAlias);
        }
        else
            SetNextScene(kGameSceneAlias);
        _exit_state = mesContinue;
        StartCrossState(crsFinish);
    }
    else if (result == 3)
        StartCrossState(crsToDefault);
    else if (result == 4)
    {
        PrepareNewGame();
        StartCrossState(crsFinish);
    }
}

void CMenuScene::SaveCurrentGame()
{
    // Nothing is saved for an empty player or one whose profile no longer exists.
    if (g_User->Empty() || !g_Profiles->HasProfile(g_User->GetName()))
        return;
    g_User->SaveGame(*g_Profiles, kCurrentGame);
    g_Profiles->Save();
}

void CMenuScene::LoadActiveGame(const char* alias, bool profile_changed)
{
    g_User->LoadFromProfile(g_Profiles->GetProfile(g_Profiles->GetActive()), alias);
    if (profile_changed)
        NotifyProfileChanged(*g_User);
    NotifyGameChanged(*g_User);
}

void CMenuScene::HandleProfilesDialog()
{
    const int result = _profiles_dialog.TakeTickResult();
    // Only 1 (a profile chosen) and 3 (the list left) end the dialog here.
    if (_cross_state != 0 || (result != 1 && result != 3))
        return;
    if (result == 1)
    {
        VERIFY_THROW(g_Profiles->HasActive());
        // Switching to another profile saves the old player's game before the new one's current
        // game is loaded.
        if (g_User->GetName() != g_Profiles->GetActive())
        {
            SaveCurrentGame();
            LoadActiveGame(kCurrentGame, true);
        }
    }
    else
    {
        FollowDeletedProfile();
        if (g_User->Empty())
        {
            // Every profile is gone: the game asks for a new player's name, as at the first start.
            _profiles_dialog.Hide();
            StartCrossState(crsToFirstUser);
            return;
        }
    }
    StartCrossState(crsToDefault);
}

// The player may have deleted their own profile in the list and then left it: the game goes on with the
// active profile (the first one when none is active), or with no player at all when none is left.
void CMenuScene::FollowDeletedProfile()
{
    // Nothing to do while the player's profile still exists.
    if (g_User->Empty() || g_Profiles->HasProfile(g_User->GetName()))
        return;
    // With no active profile the first one is tried; when the list is empty HasActive below stays
    // false.
    if (!g_Profiles->HasActive())
        g_Profiles->SetActiveAt(0);
    if (g_Profiles->HasActive())
    {
        LoadActiveGame(kCurrentGame, true);
        return;
    }
    *g_User = CUser();
    NotifyProfileChanged(*g_User);
    NotifyGameChanged(*g_User);
}

void CMenuScene::HandleFirstProfileDialog()
{
    if (_first_profile_dialog.TakeTickResult() != 1 || _cross_state != 0)
        return;
    // The previous player's game, if any, is stored before the new profile becomes active.
    SaveCurrentGame();
    const std::string name = _first_profile_dialog.GetName();
    g_Profiles->AddProfile(name);
    g_Profiles->SetActive(name);
    LoadActiveGame(kCurrentGame, true);
    StartCrossState(crsToDefault);
}

void CMenuScene::HandleOptionsDialog()
{
    if (_options_dialog.TakeTickResult() == 3)
        StartCrossState(crsToDefault);
}

void CMenuScene::HandleRelaxDialog()
{
    if (_relax_dialog.TakeTickResult() != 3)
        return;
    // The relax dialog serves both the relax view and the best city; leaving the best city must
    // also reload the game in progress.
    if (_mode == mmRelax)
        StartCrossState(crsToDefault);
    else if (_mode == mmBestCity)
        StartCrossState(crsExitBestCity);
}

// --- Cross-states ---

void CMenuScene::StartCrossState(int id)
{
    // One cross-state at a time: a request while one runs is dropped, not queued.
    if (_cross_state != 0 || id == 0)
        return;
    if (id < 0 || id >= crsCount || CrossStateName(id)[0] == 0)
    {
        GetLog().Warning("Menu scene: unknown cross.");
        return;
    }
    // _prev_mode keeps the last real mode, never mmCross, across chained transitions.
    if (_mode != mmCross)
        _prev_mode = _mode;
    _mode = mmCross;
    _cross_state = id;
    // The first step runs at once; OnFrame repeats it with start false until the cross-state ends.
    RunCrossState(id, true);
}

void CMenuScene::SetMode(EMenuMode mode)
{
    if (mode == mmNone || mode == _mode)
        return;
    if (_mode != mmCross)
        _prev_mode = _mode;
    _mode = mode;
    // Entering any mode ends the running cross-state.
    _cross_state = 0;
}

void CMenuScene::RunCrossState(int id, bool start)
{
    if (start)
        GetLog().Info("Start cross-state: %s", CrossStateName(id));
    switch (id)
    {
    case crsStart:
        return CrsStart(start);
    case crsToDefault:
        return CrsToDefault(start);
    case crsToFirstUser:
    case crsToProfiles:
    case crsToOptions:
    case crsToContinueGame:
        return CrsToDialog(id, start);
    case crsToRelax:
        return CrsToRelax(start);
    case crsToBestCity:
        return CrsToBestCity(start);
    case crsExitBestCity:
        return CrsExitBestCity(start);
    case crsFinish:
        return CrsFinish(start);
    case crsExit:
        return CrsExit(start);
    }
}

void CMenuScene::HideDialogs()
{
    for (CBaseDialog* dialog :
         {static_cast<CBaseDialog*>(&_options_dialog), static_cast<CBaseDialog*>(&_continue_dialog),
          static_cast<CBaseDialog*>(&_profiles_dialog), static_cast<CBaseDialog*>(&_first_profile_dialog),
          static_cast<CBaseDialog*>(&_relax_dialog)})
        dialog->Hide();
}

void CMenuScene::HideDialogsNow()
{
    for (CBaseDialog* dialog :
         {static_cast<CBaseDialog*>(&_options_dialog), static_cast<CBaseDialog*>(&_continue_dialog),
          static_cast<CBaseDialog*>(&_profiles_dialog), static_cast<CBaseDialog*>(&_first_profile_dialog),
          static_cast<CBaseDialog*>(&_relax_dialog)})
        dialog->HideNow();
}

void CMenuScene::CrsStart(bool start)
{
    int& step = _step[crsStart];
    if (start)
    {
        // The dim fader starts opaque and fades to clear, so the menu fades in from black; the
        // exit fader, left opaque by an earlier finish, is cleared.
        if (const std::shared_ptr<CSprite>& square = _fader.GetSquare())
            square->SetAlpha(255);
        _fader.FadeInTo(0);
        if (const std::shared_ptr<CSprite>& square = _exit_fader.GetSquare())
            square->SetAlpha(0);
        if (g_Mouse)
            g_Mouse->ShowCursor(true);
        ResetButtons();
        HideDialogsNow();
        _main_dialog.ShowPanel();
        step = 1;
        return;
    }
    // Done once the fader is idle and the panel fully shown.
    if (!_fader.IsIdle() || !_main_dialog.IsShown())
        return;
    _main_dialog.EnableInput(true);
    SetHover(true);
    step = 0;
    if (g_User->Empty())
    {
        // _cross_state is cleared first because StartCrossState refuses while one runs.
        _cross_state = 0;
        StartCrossState(crsToFirstUser);
        return;
    }
    SetMode(mmMain);
}

void CMenuScene::CrsToDefault(bool start)
{
    int& step = _step[crsToDefault];
    if (start)
    {
        if (g_Mouse)
            g_Mouse->ShowCursor(true);
        ResetButtons();
        _fader.FadeInTo(0);
        HideDialogs();
        _main_dialog.ShowPanel();
        step = 1;
        return;
    }
    // Waits until every dialog has slid out and the panel is back; the relax dialog is not waited
    // for but dropped at once.
    if (!IsHidden(_options_dialog) || !IsHidden(_continue_dialog) || !IsHidden(_profiles_dialog) ||
        !IsHidden(_first_profile_dialog) || !_main_dialog.IsPanelShown())
        return;
    _relax_dialog.HideNow();
    _main_dialog.EnableInput(true);
    SetHover(true);
    step = 0;
    SetMode(mmMain);
}

void CMenuScene::CrsToDialog(int id, bool start)
{
    CBaseDialog* dialog = nullptr;
    EMenuMode mode = mmMain;
    switch (id)
    {
    case crsToFirstUser:
        dialog = &_first_profile_dialog;
        mode = mmFirstUser;
        break;
    case crsToProfiles:
        dialog = &_profiles_dialog;
        mode = mmProfiles;
        break;
    case crsToOptions:
        dialog = &_options_dialog;
        mode = mmOptions;
        break;
    default:
        dialog = &_continue_dialog;
        mode = mmContinue;
        break;
    }
    // Each cross-state keeps its own step in _step, indexed by its id.
    int& step = _step[id];
    if (start)
    {
        ResetButtons();
        // The city is dimmed to alpha 164 behind the dialog.
        _fader.FadeOutTo(kDimAlpha);
        _main_dialog.EnableInput(false);
        SetHover(false);
        dialog->Show();
        step = 1;
        return;
    }
    // The dialog takes input only once it is fully shown.
    if (!dialog->IsShown())
        return;
    dialog->EnableInput(true);
    step = 0;
    SetMode(mode);
}

void CMenuScene::CrsToRelax(bool start)
{
    int& step = _step[crsToRelax];
    if (start)
    {
        ResetButtons();
        _main_dialog.EnableInput(false);
        _main_dialog.HidePanel();
        SetHover(false);
        _relax_dialog.UpdateOwner(*g_User);
        _relax_dialog.Show();
        step = 1;
        return;
    }
    if (!_relax_dialog.IsShown())
        return;
    _relax_dialog.EnableInput(true);
    SetHover(true);
    step = 0;
    SetMode(mmRelax);
}

void CMenuScene::CrsToBestCity(bool start)
{
    int& step = _step[crsToBestCity];
    if (start)
    {
        ResetButtons();
        // Three steps: fade to black, swap in best_game and fade back, then hand over input.
        _fader.FadeOutTo(255);
        _main_dialog.EnableInput(false);
        _main_dialog.HidePanel();
        SetHover(false);
        _relax_dialog.Show();
        step = 1;
        return;
    }
    if (!_fader.IsIdle())
        return;
    if (step == 1)
    {
        // The best city is only looked at: the game in progress goes back into the profile first and
        // "best_game" is never written from here.
        if (!g_User->Empty() && g_Profiles->HasProfile(g_User->GetName()))
            g_User->SaveGame(*g_Profiles, kCurrentGame);
        LoadActiveGame(kBestGame, false);
        _relax_dialog.UpdateOwner(*g_User);
        _fader.FadeInTo(0);
        step = 2;
        return;
    }
    _relax_dialog.EnableInput(true);
    step = 0;
    SetMode(mmBestCity);
}

void CMenuScene::CrsExitBestCity(bool start)
{
    int& step = _step[crsExitBestCity];
    if (start)
    {
        ResetButtons();
        _fader.FadeOutTo(255);
        _relax_dialog.Hide();
        step = 1;
        return;
    }
    if (!_fader.IsIdle())
        return;
    // Once the screen is black, the game in progress is reloaded out of sight, and crsToDefault
    // then fades the menu back in.
    _relax_dialog.HideNow();
    LoadActiveGame(kCurrentGame, false);
    step = 0;
    // Cleared so that the chained StartCrossState is accepted.
    _cross_state = 0;
    StartCrossState(crsToDefault);
}

void CMenuScene::CrsFinish(bool start)
{
    int& step = _step[crsFinish];
    if (start)
    {
        // The exit fader blacks out everything; the next scene was set by whoever started this
        // cross-state.
        _exit_fader.FadeOutTo(255);
        HideDialogs();
        _main_dialog.HidePanel();
        step = 1;
        return;
    }
    if (!_exit_fader.IsIdle())
        return;
    HideDialogsNow();
    // Hidden at once after the fade, so the next entry starts from an empty screen.
    _main_dialog.HidePanelNow();
    step = 0;
    _cross_state = 0;
    SetExitCode(seNextScene);
}

void CMenuScene::CrsExit(bool start)
{
    int& step = _step[crsExit];
    if (start)
    {
        // Quitting fades faster: speed 8 and a 750 ms music fade.
        _exit_fader.SetSpeed(kExitFaderSpeed);
        _exit_fader.FadeOutTo(255);
        if (g_SoundManager)
            g_SoundManager->FadeMusic(_music, kExitMusicFadeMs, 0);
        if (g_Mouse)
            g_Mouse->ShowCursor(false);
        SetHover(false);
        step = 1;
        return;
    }
    if (!_exit_fader.IsIdle())
        return;
    step = 0;
    _cross_state = 0;
    // Asks the application to quit once the screen is black.
    SetExitCode(seQuit);
}
