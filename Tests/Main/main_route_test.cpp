#include <chrono>
#include <cstdint>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Game/game_game.h"
#include "Hud/hud_hints.h"
#include "Gui/gui_kinds.h"
#include "Gui/gui_label.h"
#include "Gui/gui_notice.h"
#include "Gui/gui_random.h"
#include "Main/main_win_main.h"
#include "Platform/plat_audio.h"
#include "Platform/plat_gfx.h"
#include "Menu/menu_city.h"
#include "Menu/menu_city_dialogs.h"
#include "Menu/menu_menu.h"
#include "Menu/menu_selector.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/GameTimer.h"
#include "Project/Graph/Effect.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"
#include "Support/game_folder.h"
#include "Support/game_scene_fixture.h"
#include "Support/log_watch.h"
#include "Support/resource_counts.h"
#include "Support/raster_off.h"
#include "Support/read_only_folder.h"
#include "Support/route_player.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"
#include "Support/test_display.h"
#include "pak/pak_writer.h"

namespace
{

const char* const kPlayerName = "Ann";
// The game's languages by their number in the settings.
const char* const kLanguageNames[] = {"English", "German"};

// What the person at the game wants from this run, and what it saw on the way.
struct Goal
{
    // Levels to win before the first purchase and the quit; 0: the whole game, buying all it can.
    int levels = 0;
    // Continue the saved game, note where it stands and quit.
    bool resume = false;
    // Screenshots of the epochs, the ending and the medal.
    bool shots = false;

    bool bought = false;
    bool quitting = false;
    int purchases = 0;
    int drags = 0;
    int epochs_seen = 0;
    // The regular levels (their indices) after which the epochs were finished, in order.
    std::vector<int> epoch_levels;
    int shots_taken = 0;
    bool game_won = false;
    bool medal_seen = false;
    // Where the continued game stood when it came on screen.
    bool resumed = false;
    CGameSlot resumed_slot;
    std::string resumed_level_file;
    const CBaseDialog* last_shot_of = nullptr;

    // What the game held when the city's shop first came up after each won level, by the level's index.
    std::map<int, ResourceCounts> at_shop;

    // The notices read on the way, and once one was read, quit where the player is next offered a choice:
    // "menu" or "city".
    std::vector<std::string> notices;
    bool quit_after_notice = false;
    std::string back_in;
};

// What a notice on screen says: its caption and lines, as "caption|line|line".
std::string NoticeText(CBaseDialog& dialog)
{
    std::string text;
    for (const char* id : {"ID_TITLE", "ID_TEXT_1", "ID_TEXT_2"})
        if (CMenuLabel* label = dialog.FindControl<CMenuLabel>(id); label && label->IsVisible())
            text += (text.empty() ? "" : "|") + label->GetLabel().GetText();
    return text;
}

// A notice on screen is read and closed with its OK; false when none is up.
bool ReadNotice(RoutePlayer& player, std::vector<std::string>& notices)
{
    if (!g_NoticeBoard || !TakesInput(g_NoticeBoard->GetDialog()))
        return false;
    notices.push_back(NoticeText(g_NoticeBoard->GetDialog()));
    player.Click(*ClickableControl(g_NoticeBoard->GetDialog(), "ID_OK"));
    player.Idle(20);
    return true;
}

// Clicks the first of the buttons the dialog shows; false when it shows none of them.
bool ClickAny(RoutePlayer& player, const CBaseDialog& dialog, std::initializer_list<const char*> ids)
{
    for (const char* id : ids)
        if (const CBaseControl* control = ClickableControl(dialog, id))
        {
            player.Click(*control);
            player.Idle(4);
            return true;
        }
    return false;
}

// The game's own screenshot key, as a person presses it once the screen has settled. Only the photographed
// frames are drawn: the pixels come on while the screen settles and go off again after the picture is
// written.
void Photograph(RoutePlayer& player, Goal& goal)
{
    ++goal.shots_taken;
    player.Do([] { plat::SetRasterSkipped(false); });
    player.Idle(30);
    player.Tap(SDL_SCANCODE_PRINTSCREEN);
    player.Idle(2);
    player.Do([] { plat::SetRasterSkipped(true); });
}

// A photograph of the dialog, once each time it comes up.
void Screenshot(RoutePlayer& player, Goal& goal, const CBaseDialog& of)
{
    if (!goal.shots || goal.last_shot_of == &of)
        return;
    goal.last_shot_of = &of;
    Photograph(player, goal);
}

void Quit(RoutePlayer& player, Goal& goal)
{
    goal.quitting = true;
    player.Idle(10);
    player.CloseWindow();
}

// One look at the screen: what a person would do next.
void Think(RoutePlayer& player, Goal& goal)
{
    if (goal.quitting)
        return;
    if (ReadNotice(player, goal.notices))
        return;
    if (goal.quit_after_notice && !goal.notices.empty())
    {
        const bool inMenu = TakesInput(g_MenuScene->GetMainDialog());
        if (inMenu || TakesInput(g_CityScene->GetShopPanel()))
        {
            goal.back_in = inMenu ? "menu" : "city";
            Quit(player, goal);
            return;
        }
    }
    static std::uint64_t traced = 0;
    if (std::getenv("KEL_ROUTE_TRACE") && player.Frames() >= traced + 100 && (traced = player.Frames(), true))
        std::printf("frame %llu drags %d chain %zu effects %d menu %d game %d city %d first %d/%x main %d\n",
                    static_cast<unsigned long long>(player.Frames()), goal.drags, FindChain().size(),
                    g_EffectCounter ? g_EffectCounter->GetCount() : -1, g_MenuScene->GetMode(),
                    GetGameScene()->GetMode(), g_CityScene->GetMode(),
                    TakesInput(g_MenuScene->GetFirstProfileDialog()),
                    g_MenuScene->GetFirstProfileDialog().GetFlags(),
                    TakesInput(g_MenuScene->GetMainDialog()));
    if (g_HintsManager && g_HintsManager->IsShown())
    {
        const int place = g_HintsManager->FindHint(g_HintsManager->GetActiveId());
        if (place >= 0)
        {
            const HintRecord& hint = g_HintsManager->GetHints()[static_cast<std::size_t>(place)];
            if (hint.dialog && ClickAny(player, *hint.dialog, {"ID_CONTINUE"}))
                return;
        }
    }

    CMenuScene& menu = *g_MenuScene;
    if (TakesInput(menu.GetFirstProfileDialog()))
    {
        if (const CBaseControl* edit = ClickableControl(menu.GetFirstProfileDialog(), "ID_USER_NAME"))
            player.Click(*edit);
        player.Type(kPlayerName);
        player.Tap(SDL_SCANCODE_RETURN);
        player.Idle(10);
        return;
    }
    if (TakesInput(menu.GetContinueDialog()) && ClickAny(player, menu.GetContinueDialog(), {"ID_CONTINUE"}))
        return;
    if (TakesInput(menu.GetMainDialog()))
    {
        if (g_User->GetSlot().game_state == ugsComplete)
        {
            // The gold medal stands in the menu once the game is won.
            goal.medal_seen = true;
            Screenshot(player, goal, menu.GetMainDialog());
            Quit(player, goal);
            return;
        }
        ClickAny(player, menu.GetMainDialog(), {"ID_START"});
        return;
    }
    if (ClickAny(player, g_SelectorScene->GetDialog(), {"ID_START", "ID_CONTINUE"}))
        return;

    CGameScene& game = *GetGameScene();
    if (goal.resume && !goal.resumed && (game.GetMode() == gmPlay || g_CityScene->GetShopPanel().IsShown()))
    {
        goal.resumed = true;
        goal.resumed_slot = g_User->GetSlot();
        goal.resumed_level_file = g_GameVariables->Get<std::string>("cur_level_file");
        Quit(player, goal);
        return;
    }
    // A new title offers a bonus level or resources: a person takes the bonus level.
    if (ClickAny(player, GameSceneProbe::Promotion(game),
                 {"ID_BONUS", "ID_BONUS_CENTER", "ID_OK", "ID_RESOURCE", "ID_RESOURCE_CENTER"}))
        return;
    for (CBaseDialog* result : std::initializer_list<CBaseDialog*>{
             &GameSceneProbe::Statistics(game), &GameSceneProbe::BonusComplete(game),
             &GameSceneProbe::GameOver(game), &GameSceneProbe::Promotion(game),
             &GameSceneProbe::BonusResources(game)})
        if (ClickAny(player, *result, {"ID_GET", "ID_OK", "ID_CONTINUE"}))
            return;
    if (game.GetMode() == gmPlay && TakesInput(GameSceneProbe::PlayPanel(game)))
    {
        const std::vector<int> chain = FindChain();
        if (!chain.empty())
        {
            std::vector<std::pair<int, int>> points;
            for (int cell : chain)
            {
                float x = 0.0f;
                float y = 0.0f;
                g_LevelCfg->CellCenter(cell, x, y);
                points.emplace_back(static_cast<int>(x), static_cast<int>(y));
            }
            ++goal.drags;
            player.DragThrough(points);
            player.Idle(2);
            return;
        }
    }

    CCityScene& city = *g_CityScene;
    if (TakesInput(city.GetEpochCompletePanel()))
    {
        ++goal.epochs_seen;
        goal.epoch_levels.push_back(g_User->GetSlot().level);
        Screenshot(player, goal, city.GetEpochCompletePanel());
        if (ClickAny(player, city.GetEpochCompletePanel(), {"ID_OK"}) && goal.shots)
        {
            // The finished district itself, once the panel has gone.
            player.Idle(30);
            Photograph(player, goal);
            goal.last_shot_of = nullptr;
        }
        return;
    }
    for (CBaseDialog* ending : std::initializer_list<CBaseDialog*>{
             &city.GetAllEpochsPanel(), &city.GetGameCompleteDialog(), &city.GetGameWonDialog()})
        if (TakesInput(*ending))
        {
            if (ending == &city.GetGameWonDialog())
                goal.game_won = true;
            Screenshot(player, goal, *ending);
            ClickAny(player, *ending, {"ID_OK", "ID_CONTINUE"});
            return;
        }
    if (ClickAny(player, city.GetWarningDialog(), {"ID_YES"}))
        return;
    CShopPanel& shop = city.GetShopPanel();
    if (TakesInput(shop))
    {
        goal.at_shop.emplace(g_User->GetSlot().level, ResourceCounts::Now());
        const bool buying = goal.levels == 0 || (!goal.bought && g_User->GetSlot().level + 1 >= goal.levels);
        if (buying)
            for (int i = 0; i < 8; ++i)
                if (ClickAny(player, shop, {("ID_BUY_R_" + std::to_string(i)).c_str()}))
                {
                    goal.bought = true;
                    ++goal.purchases;
                    player.Idle(20);
                    return;
                }
        if (goal.levels > 0 && goal.bought)
        {
            Quit(player, goal);
            return;
        }
        ClickAny(player, shop, {"ID_CONTINUE", "ID_FINISH_GAME"});
        return;
    }
    // The opening: a click skips it.
    if (menu.GetMode() == CMenuScene::mmNone && game.GetMode() == gmNone)
    {
        player.ClickAt(400, 300);
        player.Idle(20);
    }
}

// The real game over its assembled folder, from a fresh user folder, played by one RoutePlayer per start.
class GameRoute : public testing::Test
{
protected:
    void SetUp() override
    {
        // A new player: nothing of earlier runs in the user folder but the log.
        for (const char* file : {"Config.xml", "Profiles.xml", "Hiscores.xml", "Kelmirane.lock"})
            std::remove((GetUserDataDir().path + file).c_str());
        namespace fs = std::filesystem;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(GetUserDataDir().path, error))
            if (entry.path().extension() == ".tga")
                fs::remove(entry.path(), error);
    }

    // One start of the game, played until the person quits; the game's exit code. `think` stands in for the
    // person's usual way through the game; `folder` for the assembled game folder.
    int Play(Goal& goal, std::uint64_t frameLimit, std::function<void(RoutePlayer&)> think = {},
             const std::string& folder = kGameDir)
    {
        ScopedWorkingDir inGame(folder);
        EXPECT_TRUE(inGame.Ok());
        // The test program's own stand-ins give way to the ones the game builds.
        ScopedGlobal<CFileSystem> noFiles(g_FileSystem, nullptr);
        ScopedGlobal<CControlKinds> noKinds(g_ControlKinds, nullptr);
        ScopedClock useClock(clock);
        SeedRandom(12345);
        RoutePlayer player(clock, frameLimit);
        // Nobody looks at the screen but for the screenshots: the pixels are left undrawn.
        RasterOff rasterOff(true);
        // The sound is mixed by the player as the game's clock moves on, not by a device in real time.
        plat::SetDeviceOffline(true);
        player.think = think ? std::move(think) : [&goal](RoutePlayer& p) { Think(p, goal); };
        char name[] = "kelmirane";
        char* argv[] = {name, nullptr};
        const auto started = std::chrono::steady_clock::now();
        const int code = KelMain(1, argv);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        frames += player.Frames();
        plat::SetDeviceOffline(false);
        EXPECT_FALSE(player.Stuck()) << "the route got stuck";
        return code;
    }

    // The log of a fresh start has rows in the warning colours that are no fault of the content (a first
    // start creates its settings; the dummy video driver has no accelerated renderer), so the rows are
    // judged by their text.
    void ExpectCleanLog(const LogWatch& log) const
    {
        for (const std::string& row : log.NewRows())
        {
            const std::string text = row.substr(row.find('|') + 1);
            EXPECT_EQ(text.find("Error:"), std::string::npos) << text;
            EXPECT_EQ(text.find("Warning:"), std::string::npos) << text;
            EXPECT_EQ(text.find("Verify"), std::string::npos) << text;
        }
    }

    // A long game holds no more later on than early: the same memory within 5 %, and no more textures,
    // sounds or particle emitters at the same point of the flow, the shop after a won level (levels counted
    // from 1).
    static void ExpectSteadyResources(const Goal& goal, int earlyLevel, int lateLevel)
    {
        if (std::getenv("KEL_ROUTE_TRACE"))
            for (const auto& [level, counts] : goal.at_shop)
                std::printf("route: after level %d: %s\n", level + 1, counts.Describe().c_str());
        const auto early = goal.at_shop.find(earlyLevel - 1);
        const auto late = goal.at_shop.find(lateLevel - 1);
        ASSERT_NE(early, goal.at_shop.end()) << "the shop never came up after level " << earlyLevel;
        ASSERT_NE(late, goal.at_shop.end()) << "the shop never came up after level " << lateLevel;
        const ResourceCounts& was = early->second;
        const ResourceCounts& is = late->second;
        std::printf("route: after level %d: %s\nroute: after level %d: %s\n", earlyLevel,
                    was.Describe().c_str(), lateLevel, is.Describe().c_str());
        EXPECT_GT(was.rss_kb, 0);
        // What the program itself holds, apart from what the allocator keeps of freed memory. A sanitizer's
        // allocator says nothing of it and holds freed memory back in its quarantine, so the resident set
        // says nothing there either; its leak checker stands in for both.
        if (was.heap_kb > 0)
        {
            EXPECT_LE(is.rss_kb, was.rss_kb * 105 / 100);
            EXPECT_LE(is.heap_kb, was.heap_kb * 105 / 100);
        }
        // The texture cache keeps every picture it loaded to the end of the run; the first levels have shown
        // them all. Textures beside it (labels, particles, ...) belong to a scene and go with it.
        EXPECT_LE(is.cached_textures, was.cached_textures);
        EXPECT_LE(is.OwnTextures(), was.OwnTextures());
        // A sample is loaded when it first sounds and stays: never more than the game describes.
        EXPECT_LE(is.samples, is.sample_kinds);
        EXPECT_LE(is.musics, was.musics);
        EXPECT_LE(is.emitters, was.emitters);
        EXPECT_LE(is.emitter_sets, was.emitter_sets);
    }

    // Plays the usual way toward `goal` until `fading` says the screen fades out toward a level, taps Esc
    // there, and returns what that level comes to first: the pause, a hint, or play going on without either
    // (gmNone when the fade never came).
    int FirstModeAfterEsc(Goal& goal, std::uint64_t frameLimit, const std::function<bool()>& fading)
    {
        bool pressed = false;
        int first = gmNone;
        int frames_in_play = 0;
        const auto think = [&](RoutePlayer& player)
        {
            if (goal.quitting)
                return;
            if (!pressed && fading())
            {
                pressed = true;
                player.Tap(SDL_SCANCODE_ESCAPE);
                return;
            }
            if (!pressed)
            {
                Think(player, goal);
                return;
            }
            // A frame or two of play may pass while the field settles before the pause opens.
            const int mode = GetGameScene()->GetMode();
            if (mode == gmPlay && ++frames_in_play < 60)
                return;
            if (mode == gmPause || mode == gmHint || mode == gmPlay)
            {
                first = mode;
                Quit(player, goal);
            }
        };
        EXPECT_EQ(Play(goal, frameLimit, think), 0);
        return first;
    }

    void Report() const
    {
        std::printf("route: %.1f s wall time, %llu frames, %.0f frames of game time per second\n", seconds,
                    static_cast<unsigned long long>(frames),
                    seconds > 0 ? static_cast<double>(frames) / seconds : 0);
    }

    ManualClock clock{100000};
    double seconds = 0;
    std::uint64_t frames = 0;
};

// The short route runs with the scene tests; the whole game runs only when asked for by name.
using SceneRoute = GameRoute;

// The whole game in each language the game ships, chosen the way a player chooses it: in the settings.
class Route : public GameRoute, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        GameRoute::SetUp();
        if (GetParam() == 0)
            return;
        std::FILE* file = std::fopen((GetUserDataDir().path + "Config.xml").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fprintf(file, "<Config>\n  <Options language=\"%d\" windowed=\"1\"/>\n</Config>\n", GetParam());
        std::fclose(file);
    }
};

} // namespace

TEST_F(SceneRoute, ANewPlayerWinsTheFirstLevelsBuysAndContinuesWhereTheGameWasSaved)
{
    LogWatch log;
    Goal first;
    first.levels = 3;
    EXPECT_EQ(Play(first, 40000), 0);
    if (std::getenv("KEL_ROUTE_TRACE"))
        for (const std::string& row : log.NewRows())
            std::printf("%s\n", row.c_str());
    EXPECT_TRUE(first.bought);
    EXPECT_GT(first.drags, 0);
    // Level, city, level, city: the second round holds no more than the first.
    ExpectSteadyResources(first, 2, 3);

    CProfiles saved(GetUserDataDir().path + "Profiles.xml");
    ASSERT_TRUE(saved.Load());
    ASSERT_TRUE(saved.HasProfile(kPlayerName));
    const CGameSlot slot = saved.GetProfile(kPlayerName).GetGame("current_game");
    EXPECT_EQ(slot.level, first.levels - 1);
    EXPECT_EQ(slot.play_state, upsInCity);

    Goal second;
    second.resume = true;
    EXPECT_EQ(Play(second, 5000), 0);
    ASSERT_TRUE(second.resumed);
    EXPECT_EQ(second.resumed_slot.episode, slot.episode);
    EXPECT_EQ(second.resumed_slot.level, slot.level);
    EXPECT_EQ(second.resumed_slot.play_state, slot.play_state);
    EXPECT_EQ(second.resumed_slot.score, slot.score);
    ExpectCleanLog(log);
    Report();
}

// Esc as the city fades out toward the second level: the level takes the press, and as it comes into play
// the pause opens before any of the hints its start brings.
TEST_F(SceneRoute, AnEscAsTheCityFadesOutTowardTheNextLevelPausesItBeforeItsHints)
{
    Goal goal;
    goal.levels = 2;
    const int first = FirstModeAfterEsc(
        goal, 20000, [] { return g_CityScene->GetCrossState() == CCityScene::crsShopToNextLevel; });
    ASSERT_NE(first, gmNone) << "the city never faded out toward a level";
    EXPECT_EQ(first, gmPause) << "mode " << first << " came first";
}

// Every other scene that fades out toward a level hands an Esc over the same way, at the middle of its fade.
TEST_F(SceneRoute, AnEscAsAnySceneFadesOutTowardALevelPausesThatLevel)
{
    struct Case
    {
        const char* what;
        // A first start that leaves a game to continue.
        bool saved_in_a_level;
        std::uint64_t frames;
        std::function<bool()> fading;
    };
    const Case cases[] = {
        {"the menu toward the continued level", true, 5000,
         []
         {
             const CMenuScene& menu = *g_MenuScene;
             return menu.GetCrossState() == CMenuScene::crsFinish && menu.GetNextSceneAlias() == "Game" &&
                    menu.GetExitFader().GetAlpha() >= 128;
         }},
        {"the selector toward a new game's first level", false, 5000,
         []
         {
             const CSelectorScene& selector = *g_SelectorScene;
             return selector.GetCrossState() == CSelectorScene::crsFinish &&
                    selector.GetNextSceneAlias() == "Game" && selector.GetFader().GetAlpha() >= 128;
         }},
        {"a won level toward the bonus level of a promotion", false, 60000,
         []
         {
             CGameScene& game = *GetGameScene();
             return game.GetCrossState() == crsFinishLevel &&
                    GameSceneProbe::Step(game, crsFinishLevel) == 6 &&
                    GameSceneProbe::MainFader(game).GetAlpha() >= 128;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.saved_in_a_level)
        {
            Goal first;
            first.resume = true;
            EXPECT_EQ(Play(first, 5000), 0);
            ASSERT_TRUE(first.resumed);
            ASSERT_EQ(first.resumed_slot.play_state, upsLevelPlaying);
        }
        Goal goal;
        const int first = FirstModeAfterEsc(goal, c.frames, c.fading);
        EXPECT_NE(first, gmNone) << "the fade never came";
        EXPECT_EQ(first, gmPause) << "mode " << first << " came first";
    }
}

namespace
{

// The game's folder with one file of its package cut short: every entry links to the assembled folder but
// the package, which is built again with that file's first half only.
class DamagedGameFolder
{
public:
    // `pick` chooses the file to damage from "Episodes.xml", by the text of that file.
    explicit DamagedGameFolder(const std::function<std::string(const std::string&)>& pick)
    {
        namespace fs = std::filesystem;
        CFileSystem original(kGameDir + "/Data.pak");
        std::vector<char> bytes;
        EXPECT_TRUE(original.ReadFile("Settings\\Episodes.xml", bytes));
        damaged = pick(std::string(bytes.begin(), bytes.end()));
        std::string wanted = damaged;
        NormalizePath(wanted);
        std::vector<PakEntry> entries;
        for (const std::string& name : original.GetPackedNames())
        {
            PakEntry entry{name, {}};
            EXPECT_TRUE(original.ReadFile(name, entry.data)) << name;
            if (name == wanted)
                entry.data.resize(entry.data.size() / 2);
            entries.push_back(std::move(entry));
        }
        std::vector<char> package;
        std::string error;
        EXPECT_TRUE(BuildPackage(entries, package, error)) << error;
        WriteFileText(dir.File("Data.pak"), std::string(package.begin(), package.end()));
        for (const fs::directory_entry& entry : fs::directory_iterator(kGameDir))
            if (entry.path().filename() != "Data.pak")
                fs::create_symlink(entry.path(), fs::path(dir.Path()) / entry.path().filename());
    }

    // The file of the first episode's regular level of that index, as "Episodes.xml" names it.
    static std::string LevelFile(const std::string& episodes, int index)
    {
        std::size_t at = episodes.find("<Episode");
        for (int level = 0; level <= index && at != std::string::npos; ++level)
            at = episodes.find("<Level ", at + 1);
        if (at == std::string::npos)
            return std::string();
        const std::size_t file = episodes.find("file=\"", at) + 6;
        return episodes.substr(file, episodes.find('"', file) - file);
    }

    TempDir dir;
    std::string damaged;
};

// Whether the log's new rows hold the texts in this order, each on a later row than the one before.
bool SeenInOrder(const LogWatch& log, const std::vector<std::string>& texts)
{
    const std::vector<std::string> rows = log.NewRows();
    std::size_t row = 0;
    for (const std::string& text : texts)
    {
        while (row < rows.size() && rows[row].find(text) == std::string::npos)
            ++row;
        if (row == rows.size())
            return false;
        ++row;
    }
    return true;
}

using SceneNotices = GameRoute;

const char* const kLevelDamaged = "Level damaged|The data of this level is damaged,|so it cannot be played.";

} // namespace

// A level whose data is damaged is refused at its start: the player reads why over the empty level scene,
// and only then is back where the level was chosen, the selector's game in the menu, the next level of the
// city in the city.
TEST_F(SceneNotices, ARefusedLevelTellsThePlayerBeforeTheyAreBackWhereTheyChoseIt)
{
    struct Case
    {
        const char* back_in;
        int level; // the level whose file is damaged: the first one, or the one after a won level
        const char* entered;
    };
    for (const Case& c : {Case{"menu", 0, "Entering MENU loop..."}, Case{"city", 1, "Entering CITY loop..."}})
    {
        SCOPED_TRACE(c.back_in);
        SetUp();
        DamagedGameFolder folder([&](const std::string& episodes)
                                 { return DamagedGameFolder::LevelFile(episodes, c.level); });
        ASSERT_FALSE(folder.damaged.empty());
        LogWatch log;
        Goal goal;
        goal.levels = 5; // nothing bought after the first level: the city's Continue starts the next
        goal.quit_after_notice = true;
        EXPECT_EQ(Play(goal, 20000, {}, folder.dir.Path()), 0);
        EXPECT_EQ(goal.notices, std::vector<std::string>{kLevelDamaged});
        EXPECT_EQ(goal.back_in, c.back_in);
        EXPECT_TRUE(SeenInOrder(log, {"Entering GAME loop", "the level is refused", "Notice shown",
                                      "Leaving GAME loop.", c.entered}))
            << "the notice comes while the level scene is up, before the player is back";
    }
}

// A user folder the game cannot write: the player is told once, with the folder and the cause, however many
// saves fail after; a save that works and then one that fails is news again.
TEST_F(SceneNotices, AReadOnlyUserFolderIsToldOnceAndAgainOnlyAfterASaveWorked)
{
    const std::string userFolder = GetUserDataDir().path;
    const std::string expected =
        "Progress not saved|The game cannot save: this folder is read-only:|" + FolderForNotice(userFolder);
    ReadOnlyFolder readOnly(userFolder);
    LogWatch log;
    Goal goal;
    int phase = 0;
    std::size_t beforeSuccess = 0;
    const auto think = [&](RoutePlayer& player)
    {
        if (goal.quitting)
            return;
        if (ReadNotice(player, goal.notices))
            return;
        const bool menuUp =
            TakesInput(g_MenuScene->GetFirstProfileDialog()) || TakesInput(g_MenuScene->GetMainDialog());
        if (phase == 0 && menuUp && !goal.notices.empty())
        {
            phase = 1;
            // More saves fail while the menu is up: nothing new to tell.
            player.Do([] { g_Profiles->Save(); });
            player.Idle(40);
            player.Do(
                [&]
                {
                    beforeSuccess = goal.notices.size();
                    readOnly.Restore();
                    EXPECT_TRUE(g_Profiles->Save());
                    readOnly.Apply();
                    EXPECT_FALSE(g_Profiles->Save());
                });
            player.Idle(40);
            return;
        }
        if (phase == 1 && goal.notices.size() >= 2)
        {
            Quit(player, goal);
            return;
        }
        // The opening: a click skips it.
        if (g_MenuScene->GetMode() == CMenuScene::mmNone)
        {
            player.ClickAt(400, 300);
            player.Idle(20);
        }
    };
    // The save at the end fails too: the game ends with the number of the stage that saves.
    EXPECT_EQ(Play(goal, 3000, think), 5);
    readOnly.Restore();
    EXPECT_EQ(beforeSuccess, 1u) << "failing saves after the first told nothing new";
    EXPECT_EQ(goal.notices, (std::vector<std::string>{expected, expected}));
    EXPECT_TRUE(SeenInOrder(log, {"Entering MENU loop...", "Notice shown: sSaveFailReadOnly"}))
        << "the first failure (the settings at the start) is told in the menu, not over the opening";
}

// A damaged profiles file and settings file in a read-only folder cannot be moved aside, so the game leaves
// them alone and saves neither during the run: no save is ever tried, and yet the player is told, once, as of
// a save that failed, and both files are kept as they were.
TEST_F(SceneNotices, DamagedFilesTheGameMustLeaveAloneAreToldAsASaveThatFailed)
{
    const std::string userFolder = GetUserDataDir().path;
    const std::string damaged = "<Profiles><Profile name=\"Ann\"<<";
    for (const char* file : {"Profiles.xml", "Config.xml"})
        WriteFileText(userFolder + file, damaged);
    ReadOnlyFolder readOnly(userFolder);
    LogWatch log;
    Goal goal;
    goal.quit_after_notice = true;
    // The profiles are not saved at the end either: the game ends with the number of the stage that saves.
    EXPECT_EQ(Play(goal, 3000), 5);
    readOnly.Restore();
    const std::string told =
        "Progress not saved|The game cannot save: this folder is read-only:|" + FolderForNotice(userFolder);
    EXPECT_EQ(goal.notices, std::vector<std::string>{told});
    EXPECT_EQ(goal.back_in, "menu");
    EXPECT_TRUE(
        SeenInOrder(log, {"settings are not saved during this run", "profiles are not saved during this run",
                          "Entering MENU loop...", "Notice shown: sSaveFailReadOnly"}));
    for (const char* file : {"Profiles.xml", "Config.xml"})
        EXPECT_EQ(ReadFileText(userFolder + file), damaged) << file;
}

// A players file holding more than the game keeps: the player reads once, over the menu, which file it was,
// how many players and saved games were left out and where the whole file is kept.
TEST_F(SceneNotices, APlayersFileHoldingMoreThanTheGameKeepsIsToldOnce)
{
    namespace fs = std::filesystem;
    const std::string userFolder = GetUserDataDir().path;
    // The active player with three games of her own past those kept, then five players past the list's room.
    std::string text = "<Profiles active_user=\"Ann\"><Profile name=\"Ann\">";
    for (int i = 0; i < 10; ++i)
        text += "<Game alias=\"own" + std::to_string(i) + "\"/>";
    text += "</Profile>";
    for (std::size_t i = 0; i + 1 < CProfiles::kMaxProfiles + 5; ++i)
        text += "<Profile name=\"p" + std::to_string(1000 + i) + "\"/>";
    WriteFileText(userFolder + "Profiles.xml", text + "</Profiles>");
    LogWatch log;
    Goal goal;
    goal.quit_after_notice = true;
    EXPECT_EQ(Play(goal, 3000), 0);
    std::vector<std::string> copies;
    for (const fs::directory_entry& entry : fs::directory_iterator(userFolder))
        if (entry.path().filename().string().rfind("Profiles.xml.bad-", 0) == 0)
            copies.push_back(entry.path().string());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(goal.notices,
              std::vector<std::string>{"Profiles.xml was too full|5 players, 3 saved games left "
                                       "out; all kept in:|" +
                                       FolderForNotice(copies.front())});
    EXPECT_EQ(goal.back_in, "menu");
    EXPECT_TRUE(SeenInOrder(log, {"Entering MENU loop...", "Notice shown: sProfilesCutText"}));
    fs::remove(copies.front());
}

// A save that fails as play resumes (closing the pause saves the settings) brings its notice over the level
// in play: the level's clock and its stopwatch stand still while the player reads it, as under the pause,
// and run again once it is closed.
TEST_F(SceneNotices, ANoticeOverPlayStopsTheLevelsClock)
{
    const std::string userFolder = GetUserDataDir().path;
    std::optional<ReadOnlyFolder> readOnly;
    Goal goal;
    goal.levels = 1;
    enum
    {
        kToPlay,
        kPausing,
        kResuming,
        kReading,
        kPlayingOn,
    } phase = kToPlay;
    // The level's countdown and its stopwatch when the notice came over play, and after.
    const auto clockNow = []
    {
        CSavedLevel saved;
        GetGameScene()->GetField().SaveState(saved);
        return std::make_pair(g_GameTimer->GetCurrent(), saved.elapsed_time);
    };
    std::pair<float, int> atNotice;
    std::uint32_t since = 0;
    // Game time since the mark, on the game's own clock.
    const auto waited = [&] { return clock.Now() - since; };
    const auto think = [&](RoutePlayer& player)
    {
        if (goal.quitting)
            return;
        CGameScene& game = *GetGameScene();
        const bool noticeUp = g_NoticeBoard && g_NoticeBoard->IsUp();
        switch (phase)
        {
        case kToPlay:
            // After a first move, with the clock running.
            if (goal.drags > 0 && game.GetMode() == gmPlay && !game.GetField().IsBusy() && !noticeUp &&
                !(g_HintsManager && g_HintsManager->IsShown()))
            {
                readOnly.emplace(userFolder);
                player.Tap(SDL_SCANCODE_ESCAPE);
                phase = kPausing;
                return;
            }
            break;
        case kPausing:
            if (game.GetMode() == gmPause)
            {
                player.Idle(10);
                player.Tap(SDL_SCANCODE_ESCAPE);
                phase = kResuming;
            }
            return;
        case kResuming:
            if (noticeUp && game.GetMode() == gmPlay)
            {
                atNotice = clockNow();
                since = clock.Now();
                phase = kReading;
            }
            return;
        case kReading:
            // Ten seconds over play.
            if (waited() < 10000)
            {
                player.Idle(30);
                return;
            }
            EXPECT_EQ(game.GetMode(), gmPlay);
            EXPECT_EQ(clockNow(), atNotice) << "the clock ran under the notice";
            ASSERT_TRUE(ReadNotice(player, goal.notices));
            player.Do([&] { readOnly.reset(); });
            phase = kPlayingOn;
            since = clock.Now();
            return;
        case kPlayingOn:
            // Playing on, as the player does: the hint that was due comes, and is closed.
            if (waited() < 3000)
                break;
            EXPECT_LT(clockNow().first, atNotice.first) << "the clock runs again once the notice is closed";
            EXPECT_GT(clockNow().second, atNotice.second + 1000);
            Quit(player, goal);
            return;
        }
        Think(player, goal);
    };
    EXPECT_EQ(Play(goal, 20000, think), 0);
    readOnly.reset();
    EXPECT_EQ(phase, kPlayingOn);
    const std::string told =
        "Progress not saved|The game cannot save: this folder is read-only:|" + FolderForNotice(userFolder);
    EXPECT_EQ(goal.notices, std::vector<std::string>{told});
}

// A disk with no room left is named as such to the player, whichever way it runs out: a small disk filled up
// (a memory disk over the user folder, where the system lets the test mount one) or the player's share of it
// (a file size limit). Each start runs in a child process of its own, so the disk and the limit, and the log
// they silence, end with it.
TEST_F(SceneNotices, ASaveOnAFullDiskIsToldAsAFullDisk)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child plays on this process's game folder
    const std::string userFolder = GetUserDataDir().path;
    const std::string expected =
        "Progress not saved|The game cannot save: the disk is full:|" + FolderForNotice(userFolder);
    constexpr int kCannotMount = 3;
    struct Case
    {
        const char* what;
        // Makes the disk full for this process; false when the system does not allow it.
        std::function<bool()> fill;
    };
    const Case cases[] = {
        {"a file size limit",
         []
         {
             // The kernel refuses a write past the limit, with a signal this process ignores.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 1;
             return setrlimit(RLIMIT_FSIZE, &limit) == 0;
         }},
        {"a full memory disk",
         [&]
         {
             // In a mount namespace of the child's own, so nothing outside it sees the disk.
             if (unshare(CLONE_NEWNS) != 0 ||
                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("tmpfs", userFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4k") != 0)
             {
                 std::printf("%s\n", std::strerror(errno));
                 return false;
             }
             // The one page the disk holds, taken.
             WriteFileText(userFolder + "filler", std::string(4096, 'x'));
             return true;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int code = -1;
        const auto exited = [&code](int status)
        {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return code == 0 || code == kCannotMount;
        };
        EXPECT_EXIT(
            {
                if (!c.fill())
                    std::_Exit(kCannotMount);
                // The first save, the settings of a new player, fails at the start; the player reads of it
                // in the menu.
                Goal goal;
                goal.quit_after_notice = true;
                Play(goal, 3000);
                for (const std::string& notice : goal.notices)
                    std::fprintf(stderr, "notice: %s\n", notice.c_str());
                std::_Exit(goal.notices == std::vector<std::string>{expected} ? 0 : 1);
            },
            exited, "");
        if (code == kCannotMount)
            std::printf("skipped: %s: the system does not let this test mount a memory disk\n", c.what);
    }
}

// The whole game from a new player to the gold medal: every level and bonus level the episode lists, every
// construction the player can pay for, every epoch and the ending. Long: it runs only when asked for by
// name (see the README). With KEL_ROUTE_SHOTS naming a folder, the epochs, the ending and the medal are
// photographed through the game's own screenshot key into the user folder, which the test program removes
// when it ends, so they are copied into a folder of each language in that one.
TEST_P(Route, EveryLevelEveryPurchaseAndTheEndingToTheGoldMedal)
{
    LogWatch log;
    Goal goal;
    const char* shots = std::getenv("KEL_ROUTE_SHOTS");
    goal.shots = shots != nullptr && shots[0] != '\0';
    const std::string keep = goal.shots ? std::string(shots) + "/" + kLanguageNames[GetParam()] : "";
    EXPECT_EQ(Play(goal, 3000000), 0);
    if (std::getenv("KEL_ROUTE_TRACE"))
        for (const std::string& row : log.NewRows())
            std::printf("%s\n", row.c_str());
    EXPECT_TRUE(goal.game_won);
    EXPECT_TRUE(goal.medal_seen);
    EXPECT_GT(goal.purchases, 0);
    EXPECT_GT(goal.epochs_seen, 0);
    ExpectCleanLog(log);
    ASSERT_FALSE(goal.at_shop.empty());
    // The city grows over most of the game, and the village's constructions bring their own smoke and sparks:
    // the game is held steady from the first shop after the village stands to the last.
    ASSERT_GE(goal.epoch_levels.size(), 2u);
    ExpectSteadyResources(goal, goal.epoch_levels[1] + 2, goal.at_shop.rbegin()->first + 1);
    if (goal.shots)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::create_directories(keep, error);
        for (const fs::directory_entry& entry : fs::directory_iterator(GetUserDataDir().path))
            if (entry.path().extension() == ".tga")
                fs::copy_file(entry.path(), fs::path(keep) / entry.path().filename(),
                              fs::copy_options::overwrite_existing, error);
        std::printf("route: %d screenshots copied to %s\n", goal.shots_taken, keep.c_str());
    }
    Report();
}

// Forty levels in a row, buying nothing until the forty-first, so that the game goes on that long: the game
// holds no more memory, textures, sounds or emitters after level 40 than after level 4. Long: run by name
// with the whole game.
TEST_P(Route, FortyLevelsLeaveTheGameHoldingWhatItHeldAfterFour)
{
    LogWatch log;
    Goal goal;
    goal.levels = 41;
    EXPECT_EQ(Play(goal, 3000000), 0);
    EXPECT_TRUE(goal.bought);
    ExpectCleanLog(log);
    ExpectSteadyResources(goal, 4, 40);
    Report();
}

INSTANTIATE_TEST_SUITE_P(Languages, Route, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& language)
                         { return std::string(kLanguageNames[language.param]); });

namespace
{

using SceneRouteDeathTest = GameRoute;

} // namespace

// The desktop session ends under a level in play: a hang-up (the terminal the game was started from closed)
// ends the game as a log-out does, with 0; the display going away (its X server ended) ends it with the scene
// stage's 4 and a line on standard error. Either way the profiles file holds the level as the player left it:
// the score and the moves at that moment, and the field.
TEST_F(SceneRouteDeathTest, TheSessionEndingUnderALevelInPlayKeepsWhatThePlayerDidThere)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child plays in this process's user folder
    struct Case
    {
        const char* what;
        bool display;
        int code;
        const char* told;
        const char* logged;
    };
    const Case cases[] = {
        {"a hang-up", false, 0, "", "Exit game: shutdown by user break."},
        {"the display lost", true, 4, "Kelmirane stopped: The game lost its display and stopped\\.",
         "Exit game: the display was lost."},
    };
    const auto play = [&](const Case& c)
    {
        SetUp();
        std::optional<TestDisplay> display;
        if (c.display)
        {
            display.emplace();
            ASSERT_FALSE(display->Name().empty()) << "Xvfb could not be started";
        }
        const std::string folder = GetUserDataDir().path;
        WriteFileText(folder + "Config.xml", "<Config><Options windowed=\"1\"/></Config>");
        const std::string record = folder + "at-the-end.txt";
        std::remove(record.c_str());
        LogWatch log;
        Goal goal;
        goal.levels = 1;
        const auto think = [&](RoutePlayer& player)
        {
            if (goal.quitting)
                return;
            if (goal.drags < 2 || GetGameScene()->GetMode() != gmPlay || FindChain().empty())
            {
                Think(player, goal);
                return;
            }
            // The chains have settled: what the player has done is noted, and the session ends.
            goal.quitting = true;
            WriteFileText(record,
                          std::to_string(g_User->GetSlot().score) + " " +
                              std::to_string(GetGameScene()->GetField().GetStatistics().stats.n_moves));
            if (display)
                display->End();
            else
                kill(getpid(), SIGHUP);
        };
        EXPECT_EXIT(
            {
                // A game started from a terminal, which the hang-up reaches.
                std::signal(SIGHUP, SIG_DFL);
                if (display)
                {
                    setenv("DISPLAY", display->Name().c_str(), 1);
                    setenv("SDL_VIDEODRIVER", "x11", 1);
                    setenv("SDL_RENDER_DRIVER", "software", 1);
                }
                std::exit(Play(goal, 20000, think));
            },
            testing::ExitedWithCode(c.code), c.told);

        int score = -1;
        int moves = -1;
        ASSERT_EQ(std::sscanf(ReadFileText(record).c_str(), "%d %d", &score, &moves), 2)
            << "the level was never played";
        EXPECT_GT(score, 0);
        CProfiles saved(folder + "Profiles.xml");
        ASSERT_TRUE(saved.Load() && saved.HasProfile(kPlayerName));
        const CGameSlot slot = saved.GetProfile(kPlayerName).GetGame("current_game");
        EXPECT_EQ(slot.play_state, upsLevelPlaying);
        EXPECT_EQ(slot.score, score);
        EXPECT_TRUE(slot.saved_level.has_level);
        EXPECT_EQ(slot.saved_level.stats.n_moves, moves);
        EXPECT_FALSE(slot.saved_level.balls.empty());
        EXPECT_TRUE(SeenInOrder(log, {c.logged, "Saving profiles"})) << c.logged;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        play(c);
    }
}
