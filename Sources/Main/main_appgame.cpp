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
    GetLog().Info("Load profiles...");
    g_Profiles->Load();
    if (g_Profiles->HasActive())
        g_User->LoadFromProfile(g_Profiles->GetProfile(g_Profiles->GetActive()), "current_game");
    if (!CountEpisodes())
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
    const int result = _logo_scene->Run();
    // The logo's next alias is not read: the loop always starts where RunGame says.
    _exit_code = result == seNextScene ? RunGame() : ExitCodeOf(result);
    return false;
}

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
            if (!InitGameState())
                return aecFailed;
            wanted = _game_scene->GetAlias();
        }
        _exit_code = aecRunning;
        // The scene a level was chosen in, and the player's game as it stood then: a level refused at its
        // start takes the player back there with nothing changed.
        AScene* chooser = nullptr;
        CGameSlot chosen_slot;
        for (;;)
        {
            // The four scenes, in the order their aliases are compared; Init stopped the start if one was
            // missing.
            AScene* scene = nullptr;
            for (AScene* candidate : {_game_scene, _city_scene, _menu_scene, _selector_scene})
                if (candidate->GetAlias() == wanted)
                {
                    scene = candidate;
                    break;
                }
            if (!scene)
            {
                GetLog().ErrorBold("App loop: unknown scene alias %s encountered.", wanted.c_str());
                return aecFailed;
            }
            if (scene == _menu_scene)
                _is_game_playing = false;

            const int result = scene->Run();
            if (result != seNextScene)
                return ExitCodeOf(result);

            wanted = scene->GetNextSceneAlias();
            const int state = scene->GetExitState();
            if (wanted == _game_scene->GetAlias())
            {
                chooser = scene;
                chosen_slot = g_User->GetSlot();
            }
            if (scene == _game_scene)
            {
                if (state == gesShop && TestMode())
                    return aecShutdown;
                if (state == gesLevelRefused && chooser)
                {
                    g_User->GetSlot() = chosen_slot;
                    if (chooser == _city_scene)
                    {
                        g_User->GetSlot().play_state = upsInCity;
                        SendToCity(wanted);
                    }
                }
                if (state == gesNextLevel && !Advance())
                    return aecFailed;
                else if (state == gesMenu || state == gesLivesOut)
                    _is_game_playing = false;
                // Out of lives: the selector offers the game again from the epoch the player reached.
                if (state == gesLivesOut && g_SelectorScene)
                    g_SelectorScene->PrepareRestart();
            }
            else if (scene == _city_scene)
            {
                if (state == CCityScene::cesNextLevel && !Advance())
                    return aecFailed;
            }
            else if (scene == _menu_scene)
            {
                if (state == mesContinue && !InitGameData())
                    return aecFailed;
                // A mended saved game may go on in the city instead of at a level.
                if (state == mesContinue && wanted == _game_scene->GetAlias() &&
                    g_User->GetPlayState() == upsInCity)
                    SendToCity(wanted);
            }
            else if (scene == _selector_scene)
            {
                if (state == sesNextLevel && !Advance())
                    return aecFailed;
                if (state == sesStartGame && !InitGameData())
                    return aecFailed;
            }
        }
    }
    catch (...)
    {
        ReportCrash("CAppGame::RunGame", 0);
        return aecCrashed;
    }
}

bool CAppGame::Advance()
{
    GoNextLevel();
    // A next episode that cannot be loaded leaves no level to play: the loop must not replay a stale one.
    return _is_game_playing || g_User->GetSlot().game_state == ugsComplete;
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
    if ((_exit_code == aecShutdown || _exit_code == aecUserBreak) && !TestMode())
    {
        GetLog().Info(" ");
        // The menu may have deleted the playing player's profile: then there is nothing to store the game
        // in, but the rest of the profiles are still written.
        if (g_User && g_Profiles && !g_User->Empty() && g_Profiles->HasProfile(g_User->GetName()))
            g_User->SaveGame(*g_Profiles, "current_game");
        if (g_Profiles)
            g_Profiles->Save();
    }
    // The hiscores are written on every way out but a fault, and only when a table changed.
    if (g_Hiscores)
        g_Hiscores->Save();
    return true;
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

bool CAppGame::CountEpisodes()
{
    CXMLFile file(kEpisodesFile);
    CXMLNodeList nodes = file.SelectNodes("//Episodes/Episode");
    if (!nodes.IsValid())
        return false;
    _episode_count = nodes.GetCount();
    if (_episode_count > 0)
        return true;
    GetLog().ErrorAt(__LINE__, __FILE__, "No episodes found!");
    return false;
}

bool CAppGame::LoadEpisode(int episode, EpisodeInfo& out)
{
    GetLog().Info("Loading episode #%d...", episode);
    CXMLFile file(kEpisodesFile);
    CXMLNodeList nodes = file.SelectNodes("//Episodes/Episode");
    if (!nodes.IsValid() || episode < 0 || episode >= nodes.GetCount())
    {
        GetLog().Error("Error: data for episode %d not found.", episode);
        return false;
    }
    CXMLNode node = nodes.GetItem(episode);
    out.name = node.GetAttribute("name", "ERROR");
    const long level_count = node.GetAttributeInt("level_count", 0);
    const long bonus_level_count = node.GetAttributeInt("bonus_level_count", 0);

    const auto read = [episode](const CXMLNodeList& list, std::vector<EpisodeLevel>& levels)
    {
        for (int i = 0; i < list.GetCount(); ++i)
        {
            CXMLNode level = list.GetItem(i);
            levels.push_back(
                EpisodeLevel{episode, level.GetAttributeInt("number", 0), level.GetAttribute("file", "")});
        }
    };

    out.levels.clear();
    CXMLNodeList levels = node.SelectNodes("Level");
    const long found = levels.IsValid() ? static_cast<long>(levels.GetCount()) : 0;
    if (found != level_count)
    {
        GetLog().Error("Error: must be %ld levels in episode, found %ld", level_count, found);
        return false;
    }
    if (found == 0)
    {
        GetLog().Error("Error: game can't run without levels.");
        return false;
    }
    read(levels, out.levels);
    out.level_count = static_cast<int>(out.levels.size());

    out.bonus_levels.clear();
    CXMLNodeList bonuses = node.SelectNodes("Bonus");
    const long bonus_found = bonuses.IsValid() ? static_cast<long>(bonuses.GetCount()) : 0;
    if (bonus_found != bonus_level_count)
    {
        GetLog().Error("Error: must be %ld bonus levels in episode, found %ld", bonus_level_count,
                       bonus_found);
        return false;
    }
    if (bonus_found == 0)
    {
        GetLog().Error("Error: game can't run without bonus levels.");
        return false;
    }
    read(bonuses, out.bonus_levels);
    out.bonus_level_count = static_cast<int>(out.bonus_levels.size());
    return true;
}

void CAppGame::SetLevelVariables()
{
    VERIFY(_is_game_playing);
    if (!_is_game_playing)
        return;
    CGameSlot& slot = g_User->GetSlot();
    const bool regular = slot.IsRegularLevel() || slot.play_state == upsInCity;
    const std::vector<EpisodeLevel>& list = regular ? _episode.levels : _episode.bonus_levels;
    const int index = regular ? slot.level : slot.bonus_level;
    // A position outside the episode (a test-mode level the episode lacks, a bonus state before any bonus
    // level) cannot be played: the game stops rather than play a stale level.
    if (index < 0 || index >= static_cast<int>(list.size()))
    {
        GetLog().Error("Error: %s level %d is not in episode #%d.", regular ? "regular" : "bonus", index,
                       slot.episode);
        _is_game_playing = false;
        return;
    }
    g_GameVariables->SetString("cur_level_file", list[static_cast<std::size_t>(index)].file);
    g_GameVariables->SetBool("is_last_level", static_cast<unsigned>(slot.level + 1) >=
                                                  static_cast<unsigned>(_episode.level_count));
}

void CAppGame::GoNextLevel()
{
    VERIFY(_is_game_playing);
    if (!_is_game_playing)
        return;
    VERIFY_THROW(g_User->GetPlayState() == upsNextLevel || g_User->GetPlayState() == upsNextBonus);
    GetLog().Info("%s", "");
    GetLog().InfoBold("Go next level...");
    CGameSlot& slot = g_User->GetSlot();
    slot.saved_level.Clear();
    if (slot.play_state == upsNextBonus)
    {
        if (slot.bonus_level + 1 < _episode.bonus_level_count)
            ++slot.bonus_level;
        slot.play_state = upsBonusReady;
    }
    else
    {
        if (slot.level + 1 < _episode.level_count)
            ++slot.level;
        else if (slot.episode + 1 >= _game_episode_count)
        {
            slot.game_state = ugsComplete;
            slot.play_state = upsNone;
            _is_game_playing = false;
            return;
        }
        else
        {
            ++slot.episode;
            if (!LoadEpisode(slot.episode, _episode))
            {
                GetLog().Error("Error: can't load episode #%d", slot.episode);
                _is_game_playing = false;
                return;
            }
            slot.level = 0;
        }
        slot.play_state = upsLevelReady;
    }
    SetLevelVariables();
}

bool CAppGame::InitGameState()
{
    GetLog().Info("Init game state...");
    CGameSlot& slot = g_User->GetSlot();
    slot.episode = g_GameVariables->GetInt("init_episode");
    slot.level = g_GameVariables->GetInt("init_level");
    slot.bonus_level = g_GameVariables->GetInt("init_bonus_level");
    slot.game_state = ugsPlaying;
    slot.play_state = upsLevelReady;
    slot.saved_level.Clear();
    _game_episode_count = _episode_count;
    if (!LoadEpisode(slot.episode, _episode))
        return false;
    _is_game_playing = true;
    SetLevelVariables();
    if (!_is_game_playing)
        return false;
    GetLog().Info("%s", "");
    GetLog().InfoBold("Starting GAME...");
    return true;
}

bool CAppGame::InitGameData()
{
    GetLog().Info("%s", "");
    GetLog().InfoBold("Initialize game data...");
    _game_episode_count = _episode_count;
    CGameSlot& slot = g_User->GetSlot();
    if (!LoadEpisode(slot.episode, _episode))
        return false;
    _is_game_playing = true;
    if (slot.game_state == ugsNew)
    {
        slot.game_state = ugsPlaying;
        slot.play_state = upsNextLevel;
    }
    MendSlotPosition();
    if (slot.play_state == upsNextLevel || slot.play_state == upsNextBonus)
        GoNextLevel();
    SetLevelVariables();
    if (!_is_game_playing)
        return false;
    GetLog().InfoBold("Game data initialized.");
    return true;
}

void CAppGame::MendSlotPosition()
{
    CGameSlot& slot = g_User->GetSlot();
    // A play state the game never writes for a game under way: it goes on at the next regular level.
    if (slot.game_state == ugsPlaying && (slot.play_state < upsNextLevel || slot.play_state > upsInCity))
    {
        GetLog().Warning(
            "Warning: the saved game has play state %d, which cannot be continued; it goes on at "
            "the next level",
            slot.play_state);
        slot.play_state = upsNextLevel;
        slot.saved_level.Clear();
    }
    // Before the advance, -1 stands for "none played yet": the next one is the episode's first.
    const int lowest = slot.play_state == upsNextLevel ? -1 : 0;
    if (slot.level < lowest || slot.level >= _episode.level_count)
    {
        const int level = std::clamp(slot.level, lowest, _episode.level_count - 1);
        GetLog().Warning(
            "Warning: the saved game names level %d, which episode #%d does not have; it goes on "
            "from level %d",
            slot.level, slot.episode, level);
        slot.level = level;
        if (slot.IsRegularLevel())
        {
            slot.play_state = upsLevelReady;
            slot.saved_level.Clear();
        }
    }
    // A bonus level the episode lacks is let go: the game goes on in the city, as after that bonus level.
    const bool bonus = slot.IsBonusLevel() || slot.play_state == upsNextBonus;
    const int lowest_bonus = slot.play_state == upsNextBonus ? -1 : 0;
    if (bonus && (slot.bonus_level < lowest_bonus || slot.bonus_level >= _episode.bonus_level_count))
    {
        GetLog().Warning("Warning: the saved game names bonus level %d, which episode #%d does not have; it "
                         "goes on in the city",
                         slot.bonus_level, slot.episode);
        slot.bonus_level = std::clamp(slot.bonus_level, -1, _episode.bonus_level_count - 1);
        slot.play_state = upsInCity;
        slot.saved_level.Clear();
    }
}
