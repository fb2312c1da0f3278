#include "Main/main_appgame.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "Engine/engine_core.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_input.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_scene.h"
#include "Gui/gui_slide.h"
#include "Menu/menu_city.h"
#include "Menu/menu_menu.h"
#include "Menu/menu_selector.h"
#include "Menu/menu_logo.h"
#include "Game/game_game.h"
#include "Hud/hud_hints.h"
#include "Project/Config/Settings.h"
#include "Main/main_win_main.h"
#include "Platform/plat_fault.h"
#include "Platform/plat_window.h"
#include "Project/Config/GameCfg.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"

namespace
{

bool TestMode()
{
    bool test_mode = false;
    if (g_GameVariables && g_GameVariables->IsRegistered("test_mode"))
        g_GameVariables->GetBool("test_mode", test_mode);
    return test_mode;
}

EAppExitCode ExitCodeOf(int scene_exit)
{
    switch (scene_exit)
    {
    case seError:
        return aecFailed;
    case seQuit:
        return aecShutdown;
    case seWindowClosed:
        return aecUserBreak;
    }
    return aecStrange;
}

} // namespace

CAppGame::CAppGame() = default;

CAppGame::~CAppGame() = default;

bool CAppGame::Init()
{
    CSettings& settings = CSettings::Get();
    g_GameCfg->Load();
    SetLanguage(settings.language);
    g_Mouse->SetSwapButtons(settings.swap_buttons);
    g_Mouse->SetSensitivity(std::clamp(settings.sensitivity, 1, 20));
    if (ISoundKeeper* sound = g_Engine->GetSoundKeeper())
    {
        sound->SetVolumes(settings.mus_vol, settings.snd_vol);
        sound->LoadAllMusic();
    }
    g_Engine->SetGamma(settings.gamma);
    g_PanelSpeed = static_cast<int>(g_GameCfg->GetFloat("m_panel_speed"));

    GetLog().Info(" ");
    GetLog().MessageBold(llSystem, "Enter game: %s (version %s)", "Kelmirane",
                         g_TextKeeper->GetLabel("VersionNumber").text.c_str());
    GetLog().Info(" ");

    GetLog().Info("Load hints...");
    g_HintsManager->Load();
    // From here on the player's game is in memory and a request to end saves it, as in play.
    plat::SetEndAtOnce(false);
    GetLog().Info("Load profiles...");
    g_Profiles->Load();
    if (g_Profiles->HasActive())
        g_User->LoadFromProfile(g_Profiles->GetProfile(g_Profiles->GetActive()), "current_game");
    if (!_progress.CountEpisodes())
        ERROR_THROW("Failed to load levels data!");
    GetLog().Info("Load hiscores...");
    g_Hiscores->Load();

    _logo_scene = CreateLogoScene();
    if (!_logo_scene || !_logo_scene->Init())
        ERROR_THROW("Failed to init logo scene!");
    _menu_scene = g_MenuScene;
    if (!_menu_scene || !_menu_scene->Init())
        ERROR_THROW("Failed to init menu scene!");
    _selector_scene = g_SelectorScene;
    if (!_selector_scene || !_selector_scene->Init())
        ERROR_THROW("Failed to init selector scene!");
    CGameScene* game = GetGameScene();
    _game_scene = game;
    if (!_game_scene || !_game_scene->Init())
        ERROR_THROW("Failed to init game scene!");
    // Last: the city reads its constructions and the shop, and borrows the level scene's panels.
    _city_scene = g_CityScene;
    if (g_CityScene)
        g_CityScene->SetSharedDialogs(&game->GetTopPanel(), &game->GetPauseDialog(), &game->GetHelpDialog());
    if (!_city_scene || !_city_scene->Init())
        ERROR_THROW("Failed to init city scene!");

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return true;
}

bool CAppGame::Run()
{
    if (!_logo_scene)
        return false;
    _running = _logo_scene.get();
    const int result = _logo_scene->Run();
    _running = nullptr;
    // The logo's next alias is not read: the loop always starts where RunGame says.
    _exit_code = result == seNextScene ? RunGame() : ExitCodeOf(result);
    return false;
}

struct CAppGame::LevelChoice
{
    AScene* chooser = nullptr;
    CGameSlot slot;
};

EAppExitCode CAppGame::RunGame()
{
    // A fault inside the loop is reported as the loop's crash.
    struct FaultPlace
    {
        FaultPlace() { plat::SetFaultPlace("CAppGame::RunGame", true); }
        ~FaultPlace() { plat::SetFaultPlace("WinMain", false); }
    } place;
    try
    {
        std::string wanted = kMenuAlias;
        if (TestMode())
        {
            if (!_progress.InitGameState())
                return aecFailed;
            wanted = _game_scene->GetAlias();
        }
        _exit_code = aecRunning;
        LevelChoice choice;
        for (;;)
        {
            AScene* scene = FindScene(wanted);
            if (!scene)
            {
                GetLog().ErrorBold("App loop: unknown scene alias %s encountered.", wanted.c_str());
                return aecFailed;
            }
            if (scene == _menu_scene)
                _progress.StopPlaying();
            // A pause asked for during a fade toward the level is the level's alone: when the game goes on
            // elsewhere first (a continued game the mending sent to the city), the press goes with that fade.
            if (scene != _game_scene && g_GameScene)
                g_GameScene->DropPauseAtEntry();

            _running = scene;
            const int result = scene->Run();
            _running = nullptr;
            if (result != seNextScene)
                return ExitCodeOf(result);

            wanted = scene->GetNextSceneAlias();
            if (wanted == _game_scene->GetAlias())
            {
                choice.chooser = scene;
                choice.slot = g_User->GetSlot();
            }
            const EAppExitCode after = AfterScene(*scene, choice, wanted);
            if (after != aecRunning)
                return after;
        }
    }
    catch (...)
    {
        _running = nullptr;
        ReportCrash("CAppGame::RunGame", 0);
        return aecCrashed;
    }
}

AScene* CAppGame::FindScene(const std::string& alias) const
{
    // The four scenes, in the order their aliases are compared; Init stopped the start if one was missing.
    for (AScene* candidate : {_game_scene, _city_scene, _menu_scene, _selector_scene})
        if (candidate->GetAlias() == alias)
            return candidate;
    return nullptr;
}

EAppExitCode CAppGame::AfterScene(const AScene& scene, const LevelChoice& choice, std::string& wanted)
{
    const int state = scene.GetExitState();
    if (&scene == _game_scene)
        return AfterLevel(state, choice, wanted);
    bool going_on = true;
    if (&scene == _city_scene)
    {
        going_on = state != CCityScene::cesNextLevel || _progress.Advance();
    }
    else if (&scene == _menu_scene)
    {
        going_on = state != mesContinue || StartGame(wanted);
    }
    else if (&scene == _selector_scene)
    {
        going_on =
            (state != sesNextLevel || _progress.Advance()) && (state != sesStartGame || StartGame(wanted));
    }
    return going_on ? aecRunning : aecFailed;
}

bool CAppGame::StartGame(std::string& wanted)
{
    if (!_progress.InitGameData())
        return false;
    // A mended saved game may go on in the city instead of at a level, or the other way round.
    const bool in_city = g_User->GetPlayState() == upsInCity;
    if (in_city && wanted == _game_scene->GetAlias())
        SendToCity(wanted);
    else if (!in_city && wanted == _city_scene->GetAlias())
        wanted = _game_scene->GetAlias();
    return true;
}

EAppExitCode CAppGame::AfterLevel(int state, const LevelChoice& choice, std::string& wanted)
{
    if (state == gesShop && TestMode())
        return aecShutdown;
    if (state == gesLevelRefused && choice.chooser)
    {
        g_User->GetSlot() = choice.slot;
        if (choice.chooser == _city_scene)
        {
            g_User->GetSlot().play_state = upsInCity;
            SendToCity(wanted);
        }
    }
    if (state == gesNextLevel && !_progress.Advance())
        return aecFailed;
    if (state == gesMenu || state == gesLivesOut)
        _progress.StopPlaying();
    // Out of lives: the selector offers the game again from the epoch the player reached.
    if (state == gesLivesOut && g_SelectorScene)
        g_SelectorScene->PrepareRestart();
    return aecRunning;
}

void CAppGame::SendToCity(std::string& wanted)
{
    g_GameVariables->SetInt("city_start_state", 4);
    g_GameVariables->SetString("city_caller_scene", _game_scene->GetAlias());
    wanted = _city_scene->GetAlias();
}

bool CAppGame::Shutdown()
{
    GetLog().Info("%s", "");
    switch (_exit_code)
    {
    case aecStrange:
    case aecRunning:
        GetLog().ErrorBold("Exit game: shutdown in strange way.");
        break;
    case aecShutdown:
        GetLog().MessageBold(llSystem, "Exit game: shutdown normally.");
        break;
    case aecUserBreak:
        GetLog().MessageBold(llSystem, "Exit game: shutdown by user break.");
        break;
    case aecFailed:
        GetLog().ErrorBold("Exit game: application failed.");
        break;
    case aecCrashed:
        GetLog().ErrorBold("Exit game: application crushed by program bug.");
        break;
    }
    return SavePlayersFiles();
}

bool CAppGame::KeepGameAfterDisplayLoss()
{
    GetLog().Info("%s", "");
    GetLog().ErrorBold("Exit game: the display was lost.");
    // A scene that crashed may have stopped in the middle of changing the game: it stores nothing.
    if (_running && _exit_code != aecCrashed)
        _running->StoreProgress();
    return SavePlayersFiles();
}

bool CAppGame::SavePlayersFiles()
{
    // The player's game is kept on every way out the loop knows of, a failure among them; only a crash,
    // which may have stopped in the middle of changing it, leaves the files as they were.
    bool saved = true;
    if (_exit_code != aecCrashed && !TestMode())
    {
        GetLog().Info(" ");
        // The menu may have deleted the playing player's profile: then there is nothing to store the game
        // in, but the rest of the profiles are still written.
        if (g_User && g_Profiles && !g_User->Empty() && g_Profiles->HasProfile(g_User->GetName()))
            g_User->SaveGame(*g_Profiles, "current_game");
        if (g_Profiles)
            saved = g_Profiles->Save();
    }
    // The hiscores are written on every way out but a fault, and only when a table changed.
    if (g_Hiscores)
        saved = g_Hiscores->Save() && saved;
    return saved;
}

void CAppGame::ReleaseScenes()
{
    for (AScene* scene : {_city_scene, _game_scene, _selector_scene, _menu_scene})
        if (scene)
            scene->Destroy();
    // The level's panels are gone: the city no longer shows them.
    if (g_CityScene)
        g_CityScene->SetSharedDialogs(nullptr, nullptr, nullptr);
    _logo_scene.reset();
}
