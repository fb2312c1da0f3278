/*
 * Tests the application's scene loop and its startup and shutdown helpers. The areas covered are
 * command-line parsing, the data-folder search, crash reports, routing between the game, city,
 * menu and selector scenes, mending saved positions the episodes lack, refusing a level that
 * cannot start, saving on shutdown and the single-instance lock. A test_access specialization
 * plants scenes and exit codes into CAppGame. On each entry, a ScriptedScene pops its next
 * scripted Exit, runs its action and sets the next alias, exit state and code, so the loop's
 * routing can be traced. LevelStartTest runs the real level scene over game data whose level-start
 * files lie loose and can be damaged.
 */
#include "Main/main_appgame.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_animation.h"
#include "Engine/engine_core.h"
#include "Engine/engine_except.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_scene.h"
#include "Main/main_startup.h"
#include "Main/main_win_main.h"
#include "Project/Config/Settings.h"
#include "Platform/plat_system.h"
#include "Project/Config/GameCfg.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"
#include "Support/fake_pump.h"
#include "Support/game_scene_fixture.h"
#include "Support/log_watch.h"
#include "Support/scoped_cwd.h"
#include "pak/pak_writer.h"
#include "Menu/menu_city.h"
#include "Menu/menu_menu.h"
#include "Menu/menu_selector.h"
#include "Game/game_explosions.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"
#include "Support/titles_folder.h"
#include "Support/two_episodes.h"

namespace ulk
{
// Gives the tests direct write access to CAppGame's scene pointers and exit code. SetScenes makes
// RunGame switch between the given scenes, and SetExitCode lets Shutdown be checked for any exit
// without running the loop.
template <> struct test_access<CAppGame>
{
    static void SetScenes(CAppGame& app, AScene* game, AScene* city, AScene* menu, AScene* selector)
    {
        app._game_scene = game;
        app._city_scene = city;
        app._menu_scene = menu;
        app._selector_scene = selector;
    }
    static void SetExitCode(CAppGame& app, EAppExitCode code) { app._exit_code = code; }
};
} // namespace ulk
using AppGameProbe = ulk::test_access<CAppGame>;

namespace
{

// A scene whose every run ends as the test scripted it, at once on entering.
class ScriptedScene : public AScene
{
public:
    // One scripted run: the exit code and next alias the loop reads, the exit state it routes on,
    // and an optional action.
    struct Exit
    {
        int code = seNextScene;
        std::string next;
        int state = 0;
        std::function<void()> action; // runs on entering, before the scene ends
    };

    explicit ScriptedScene(const std::string& alias) : AScene(alias) {}

    bool Init() override { return true; }
    void OnFrame() override {}
    // Every entry counts as a run. The action runs before the exit is recorded, so it sees what
    // the loop published on entry (the level file, the slot) and can change the slot before the
    // loop acts on the exit. An exception from the action leaves OnEnter and reaches the loop.
    void OnEnter() override
    {
        ++runs;
        // An exhausted script fails the test and ends with seError, so the loop stops instead of
        // entering the scene again and again.
        if (exits.empty())
        {
            ADD_FAILURE() << GetAlias() << " ran once too often";
            SetExitCode(seError);
            return;
        }
        // Copied out before popping, since pop_front destroys the front element.
        Exit exit = exits.front();
        exits.pop_front();
        if (exit.action)
            exit.action();
        SetNextScene(exit.next);
        _exit_state = exit.state;
        SetExitCode(exit.code);
    }
    void Destroy() override { destroyed = true; }

    std::deque<Exit> exits;
    int runs = 0;
    bool destroyed = false;
};

// The application over a folder with the episodes file, a player record and the game variables.
class AppGameTest : public testing::Test
{
protected:
    // The game variables are registered in the constructor body, by which time the member guards
    // already point g_GameVariables at this fixture's registry.
    AppGameTest()
    {
        plat::MakeDirectory(titles.Dir().File("Settings"));
        WriteFileText(titles.Dir().File("Settings/Episodes.xml"), kTwoEpisodes);
        RegisterGameVariables();
    }
    // The headless engine starts per test; a failure ends the test before the app is used.
    void SetUp() override { ASSERT_TRUE(engine.InitHeadless()); }

    const CGameSlot& Slot() const { return user.GetSlot(); }
    // The level file the loop last published for the game scene to play, such as L1.
    std::string LevelFile() const { return variables.Get<std::string>("cur_level_file"); }
    bool LastLevel() const { return variables.Get<bool>("is_last_level"); }
    // Points the app at the four scripted scenes; tests that run the loop call this first.
    void UseScenes() { AppGameProbe::SetScenes(app, &game, &city, &menu, &selector); }

    TitlesFolder titles;
    CGameCfg cfg;
    ScopedGlobal<CGameCfg> cfgGuard{g_GameCfg, &cfg};
    CUser user;
    ScopedGlobal<CUser> userGuard{g_User, &user};
    CVariableRegistry variables;
    ScopedGlobal<CVariableRegistry> variablesGuard{g_GameVariables, &variables};
    // Each guard follows the object it installs, and the scenes come before app, so app is
    // destroyed first while the scenes it points to still exist.
    ManualClock clock{1000};
    ScopedClock clockGuard{clock};
    FakePump pump{clock};
    ScopedPump pumpGuard{pump};
    CEngineCore engine;
    ScopedGlobal<IEngineCore> engineGuard{g_Engine, &engine};
    ScriptedScene game{"Game"}, city{"City"}, menu{"Menu"}, selector{"Selector"};
    CAppGame app;
};

// The real level scene in the scene loop, over the game's content with the files a level reads as it starts
// laid out loose in a folder of the test's own (the package beside them holds everything else), so that a
// test can damage one where the game reads it.
class LevelStartTest : public GameSceneFixture
{
protected:
    void SetUp() override
    {
        // The base fixture must have set up fully; HasFatalFailure catches an ASSERT that failed
        // inside it.
        GameSceneFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        namespace fs = std::filesystem;
        // The second level of the first episode is the one whose start these tests damage.
        CEpisodeProgress& progress = app.GetProgress();
        ASSERT_TRUE(progress.CountEpisodes());
        EpisodeInfo episode;
        ASSERT_TRUE(progress.LoadEpisode(0, episode));
        // The bonuses are read too: any level may have one spent in it, whatever credit it starts with.
        files = {episode.levels[1].file,
                 "Settings\\Explosions.xml",
                 "Settings\\Background.xml",
                 "Settings\\TileBase.xml",
                 "Settings\\bonuses.xml",
                 "Settings\\Animations\\WandChange.xml",
                 "Settings\\Animations\\LightningBolt.xml",
                 "Settings\\Animations\\LightningJoint.xml",
                 "Settings\\Animations\\CloverChange.xml",
                 "Settings\\Animations\\BurnerFlameRight.xml"};
        // Each file's bytes are read through the game's normal file system before the swap, so
        // Restore can write them back later.
        for (const std::string& file : files)
            ASSERT_TRUE(g_FileSystem->ReadFile(file, originals[file])) << file;

        // The game folder's loose files, then a package of all the others.
        for (const fs::directory_entry& entry : fs::directory_iterator(kGameDir))
            if (entry.path().filename() != "Data.pak" && entry.path().filename() != "Settings")
                fs::create_symlink(entry.path(), loose.File(entry.path().filename().string()));
        // The game folder's loose entries are linked in, except Data.pak, which is rebuilt below,
        // and Settings, which becomes a real folder so level-start files can sit in it as files of
        // their own.
        fs::create_directories(loose.File("Settings"));
        for (const fs::directory_entry& entry : fs::directory_iterator(kGameDir + "/Settings"))
            fs::create_symlink(entry.path(), loose.File("Settings/" + entry.path().filename().string()));
        std::vector<PakEntry> entries;
        // Every packed file goes into the new package except the level-start files, which then
        // exist only as loose files the test can damage.
        for (const std::string& name : g_FileSystem->GetPackedNames())
        {
            bool level_start = false;
            for (std::string file : files)
            {
                // The name is taken by value, so normalizing it for the comparison leaves files
                // with its backslashed names; once a match is found, level_start stays true.
                NormalizePath(file);
                level_start = level_start || file == name;
            }
            if (level_start)
                continue;
            PakEntry entry{name, {}};
            ASSERT_TRUE(g_FileSystem->ReadFile(name, entry.data)) << name;
            entries.push_back(std::move(entry));
        }
        std::vector<char> package;
        std::string error;
        ASSERT_TRUE(BuildPackage(entries, package, error)) << error;
        WriteFileText(loose.File("Data.pak"), std::string(package.begin(), package.end()));
        // The working folder changes first, since the new file system opens Data.pak by a relative
        // name.
        cwd = std::make_unique<ScopedWorkingDir>(loose.Path());
        ASSERT_TRUE(cwd->Ok());
        looseFiles = std::make_unique<CFileSystem>("Data.pak");
        useLooseFiles = std::make_unique<ScopedGlobal<CFileSystem>>(g_FileSystem, looseFiles.get());
        // Restore writes every level-start file into the loose folder before any test reads it.
        Restore();
        // The base fixture's real level scene plays levels, while the city, menu and selector are
        // scripted.
        AppGameProbe::SetScenes(app, &scene, &city, &menu, &selector);
    }

    // Every level-start file as the game has it.
    void Restore()
    {
        for (const std::string& file : files)
        {
            std::string path = file;
            // Backslashes become slashes for the host path, and parent folders such as
            // Settings/Animations are created before the original bytes are written.
            std::replace(path.begin(), path.end(), '\\', '/');
            std::filesystem::create_directories(std::filesystem::path(loose.File(path)).parent_path());
            WriteFileText(loose.File(path), std::string(originals[file].begin(), originals[file].end()));
        }
    }

    // Maps a backslashed game path into the loose folder, where a test can overwrite that file.
    std::string LoosePath(std::string file)
    {
        std::replace(file.begin(), file.end(), '\\', '/');
        return loose.File(file);
    }

    TempDir loose;
    std::vector<std::string> files;
    std::map<std::string, std::vector<char>> originals;
    std::unique_ptr<ScopedWorkingDir> cwd;
    std::unique_ptr<CFileSystem> looseFiles;
    std::unique_ptr<ScopedGlobal<CFileSystem>> useLooseFiles;
    ScriptedScene city{"City"}, menu{"Menu"}, selector{"Selector"};
    CAppGame app;
};

} // namespace

TEST(CommandLine, TheDeveloperSwitchOpensTestModeWithUpToTwoNumbers)
{
    CVariableRegistry variables;
    ScopedGlobal<CVariableRegistry> guard(g_GameVariables, &variables);
    struct Case
    {
        bool keys;
        const char* line;
        bool test_mode;
        int episode;
        int level;
    };
    // Without the developer switch nothing changes. With it, any line except an empty one sets
    // test mode, even if no number parses. The first number is the episode and the second the
    // level, and a third is ignored. Parsing stops at the first non-number, so "1 x 3" gives
    // episode 1 and level 0. The values -999 and 0 are what unparsed cases leave.
    const Case cases[] = {
        {false, "2 5", false, -999, 0}, {true, "", false, -999, 0},   {true, "2 5", true, 2, 5},
        {true, "2", true, 2, 0},        {true, "abc", true, -999, 0}, {true, "2 5 9", true, 2, 5},
        {true, "1 x 3", true, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // A fresh registry per case, so one case's values cannot leak into the next.
        variables = CVariableRegistry();
        RegisterGameVariables();
        // The global switch is saved and restored around the call, so later tests see it
        // unchanged.
        const bool keys = g_KeysEnabled;
        g_KeysEnabled = c.keys;
        ApplyCommandLine(c.line);
        g_KeysEnabled = keys;
        EXPECT_EQ(variables.Get<bool>("test_mode"), c.test_mode);
        EXPECT_EQ(variables.Get<int>("init_episode"), c.episode);
        EXPECT_EQ(variables.Get<int>("init_level"), c.level);
        // In test mode the bonus level starts at 0, otherwise at -1.
        EXPECT_EQ(variables.Get<int>("init_bonus_level"), c.test_mode ? 0 : -1);
    }
}

// The data is found from the program's own folder: the package beside the program (the build's game
// folder) comes first, then the installed data folder; anything else leaves the game where it started.
TEST(DataFolder, ThePackageBesideTheProgramComesFirstThenTheInstalledFolder)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* what;
        bool besideProgram;
        bool installed;
        const char* found; // relative to the prefix; null for none
    };
    // The program sits in prefix/bin, and the data folder is bin joined with kInstalledDataFolder.
    // Comparing canonical paths resolves any relative parts, so the installed case can expect a
    // folder under prefix/share.
    const Case cases[] = {
        {"the build's game folder", true, false, "bin"},
        {"an installed game", false, true, "share/kelmirane"},
        {"both", true, true, "bin"},
        {"neither", false, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir prefix;
        const fs::path program = prefix.File("bin");
        const fs::path data = program / kInstalledDataFolder;
        fs::create_directories(program);
        fs::create_directories(data);
        if (c.besideProgram)
            WriteFileText((program / "Data.pak").string(), "package");
        if (c.installed)
            WriteFileText((data / "Data.pak").string(), "package");
        const std::string found = FindDataFolder(program.string());
        if (!c.found)
            EXPECT_EQ(found, "");
        else
            EXPECT_EQ(fs::canonical(found), fs::canonical(prefix.File(c.found)));
    }
    EXPECT_EQ(FindDataFolder(""), "") << "a system that does not name the program's folder";
}

TEST(CrashReport, EachKindOfExceptionGetsItsRow)
{
    // Two fault records; the rows below show their addresses in hex without a prefix, 0x1234 as
    // 1234 and 0xBEEF as BEEF.
    plat::FaultRecord write{plat::kFaultAccessViolation, 0x1234, true, 0xBEEF};
    plat::FaultRecord divide{plat::kFaultIntDivide, 0x42, false, 0};
    struct Case
    {
        std::function<void()> raise;
        int stage;
        const char* row;
    };
    const Case cases[] = {
        {[&] { throw access_violation(write); }, 3,
         "Crush with exception raised: Access violation at 1234: Bad write on BEEF (WinMain)"},
        {[&] { throw win32_exception(divide); }, 4,
         "Crush with exception raised: Division by zero (code C0000094) at 42 (WinMain)"},
        {[] { throw std::runtime_error("no file"); }, 1, "Crush with exception raised: no file (WinMain)"},
        {[] { throw 7; }, 5, "Crush with unknown exception raised (WinMain)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        LogWatch watch;
        int result = -1;
        try
        {
            c.raise();
        }
        catch (...)
        {
            // ReportCrash is called inside the handler, where the thrown exception is still the
            // current one, and it returns the stage it was given.
            result = ReportCrash("WinMain", c.stage);
        }
        EXPECT_EQ(result, c.stage);
        EXPECT_TRUE(watch.Saw(c.row));
        // Each of these stages also adds a closing row naming that stage.
        EXPECT_TRUE(watch.Saw("Application crushed on stage " + std::to_string(c.stage) + "."));
    }
    LogWatch watch;
    try
    {
        throw std::runtime_error("in a scene");
    }
    catch (...)
    {
        // With stage 0 the call still returns its stage.
        EXPECT_EQ(ReportCrash("CAppGame::RunGame", 0), 0);
    }
    EXPECT_FALSE(watch.Saw("Application crushed on stage")) << "the loop's own handler names no stage";
}

TEST_F(AppGameTest, TheLoopRoutesByAliasAndExitState)
{
    ASSERT_TRUE(app.GetProgress().CountEpisodes());
    UseScenes();
    variables.SetBool("test_mode", true);
    variables.SetInt("init_episode", 0);
    variables.SetInt("init_level", 0);
    const auto next_level = [&] { user.GetSlot().play_state = upsNextLevel; };
    std::vector<std::string> published;
    const auto note = [&] { published.push_back(LevelFile()); };

    // Test mode starts at the game; the next level, a visit to the city and back, then the shop ends it.
    game.exits = {{seNextScene, "Game", gesNextLevel, next_level},
                  {seNextScene, "City", gesRelax, note},
                  {seNextScene, "Game", 0, {}},
                  {seNextScene, "City", gesShop, note}};
    city.exits = {{seNextScene, "Game", 0, {}}};
    // Trace: game run 1 marks the level won, and the loop advances to L2. Run 2 publishes L2 and
    // visits the city, which returns to the game. Run 3 loops back to the game without advancing.
    // Run 4 publishes L2 again, and its shop exit ends the test game, so the city runs only once.
    EXPECT_EQ(app.RunGame(), aecShutdown);
    EXPECT_EQ(published, (std::vector<std::string>{"L2", "L2"}));
    EXPECT_EQ(city.runs, 1);

    // The other ends of the loop.
    struct Case
    {
        ScriptedScene::Exit exit;
        EAppExitCode code;
        const char* line;
    };
    // Each exit below ends the loop from the game scene, which test mode enters first. The unknown
    // aliases include the empty one, and an exception thrown by a scene is reported as a crash in
    // the loop.
    const Case cases[] = {
        {{seQuit, "", 0, {}}, aecShutdown, ""},
        {{seWindowClosed, "", 0, {}}, aecUserBreak, ""},
        {{seError, "", 0, {}}, aecFailed, ""},
        {{7, "", 0, {}}, aecStrange, ""},
        {{seNextScene, "Nowhere", 0, {}}, aecFailed, "App loop: unknown scene alias Nowhere encountered."},
        {{seNextScene, "", 0, {}}, aecFailed, "App loop: unknown scene alias  encountered."},
        {{seNextScene, "", 0, [] { throw std::runtime_error("broken scene"); }},
         aecCrashed,
         "Crush with exception raised: broken scene (CAppGame::RunGame)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        game.exits = {c.exit};
        LogWatch watch;
        EXPECT_EQ(app.RunGame(), c.code);
        // Only cases with a row to look for check the log.
        if (c.line[0])
        {
            EXPECT_TRUE(watch.Saw(c.line));
        }
    }

    // Outside test mode the loop starts at the menu, which ends the running game.
    variables.SetBool("test_mode", false);
    // A real game state is prepared, so the menu, entered first here, can check that no game is
    // running yet.
    ASSERT_TRUE(app.GetProgress().InitGameState());
    menu.exits = {{seNextScene, "Game", 0, [&] { EXPECT_FALSE(app.GetProgress().IsGamePlaying()); }}};
    game.exits = {{seNextScene, "City", gesShop, {}}};
    city.exits = {{seQuit, "", 0, {}}};
    EXPECT_EQ(app.RunGame(), aecShutdown) << "the shop ends only a test game";
}

TEST_F(AppGameTest, TheCityMenuAndSelectorAdvanceOrStartTheGameByTheirExitStates)
{
    ASSERT_TRUE(app.GetProgress().CountEpisodes());
    UseScenes();
    CProfile profile("Ann");
    user.LoadFromProfile(profile, "current_game");
    user.NewGame();
    // A fresh game for a player profile, marked new so the menu's Continue starts it at its first
    // level.
    user.GetSlot().game_state = ugsNew;
    const auto next_level = [&] { user.GetSlot().play_state = upsNextLevel; };
    std::vector<std::string> played;
    const auto note = [&] { played.push_back(LevelFile()); };

    // The menu continues a new game at its first level; the city and the selector each advance a level;
    // a restart from the selector starts the game data again.
    menu.exits = {{seNextScene, "Game", mesContinue, {}}, {seQuit, "", 0, {}}};
    game.exits = {{seNextScene, "City", gesShop, note},
                  {seNextScene, "Selector", 0, note},
                  {seNextScene, "Selector", 0, note},
                  {seNextScene, "Menu", gesMenu, note}};
    city.exits = {{seNextScene, "Game", CCityScene::cesNextLevel, next_level}};
    selector.exits = {{seNextScene, "Game", sesNextLevel, next_level},
                      {seNextScene, "Game", sesStartGame,
                       [&]
                       {
                           user.NewGame();
                           user.GetSlot().game_state = ugsNew;
                       }}};
    // Trace: the menu continues to L1, and its shop exit enters the city, whose next-level exit
    // plays L2. The selector's next-level exit plays L3, and its restart makes a new game that
    // plays from L1. That run exits to the menu, whose second exit quits.
    EXPECT_EQ(app.RunGame(), aecShutdown);
    EXPECT_EQ(played, (std::vector<std::string>{"L1", "L2", "L3", "L1"}));

    // A city row other than the next level only switches.
    user.GetSlot().game_state = ugsPlaying;
    user.GetSlot().play_state = upsLevelReady;
    menu.exits = {{seNextScene, "City", mesContinue, {}}, {seQuit, "", 0, {}}};
    city.exits = {{seNextScene, "Game", CCityScene::cesNone, {}}};
    game.exits = {{seNextScene, "Menu", gesMenu, note}};
    played.clear();
    EXPECT_EQ(app.RunGame(), aecShutdown);
    EXPECT_EQ(played, (std::vector<std::string>{"L1"}));
}

TEST_F(AppGameTest, ContinuingASavedGameAtAPlaceTheEpisodesLackGoesOnAtTheNearestSoundOne)
{
    ASSERT_TRUE(app.GetProgress().CountEpisodes());
    UseScenes();
    CProfile profile("Ann");
    user.LoadFromProfile(profile, "current_game");

    // The saved position, then where the game goes on: the scene, the play state, the level file and the
    // warning (empty: the position was sound); then the bonus level file the next promotion plays.
    struct Case
    {
        int play_state;
        int level;
        int bonus_level;
        const char* scene;
        int state_after;
        const char* file;
        const char* warning;
        const char* bonus_file;
        int episode = 0;
        int epoch = 0;
    };
    // Worked case: upsNextLevel at level 9 of episode 0, whose last level is level 2 (file L3), is
    // mended to go on after level 2. The advance therefore plays M1 of episode 1, and its next
    // bonus level is C1. A bonus play state naming a bonus level the episode lacks goes on in the
    // city at the mended position.
    const Case cases[] = {
        {upsBonusReady, 0, -1, "City", upsInCity, "L1",
         "names bonus level -1, which episode #0 does not have", "B1"},
        {upsBonusPlaying, 1, 5, "City", upsInCity, "L2", "names bonus level 5", "B2"},
        {upsNextBonus, 0, 7, "City", upsInCity, "L1", "names bonus level 7", "B2"},
        {upsNextBonus, 0, 1, "Game", upsBonusReady, "B2", "", "B2"},
        {upsLevelReady, 9, -1, "Game", upsLevelReady, "L3", "names level 9, which episode #0 does not have",
         "B1"},
        {upsLevelPlaying, -1, -1, "Game", upsLevelReady, "L1", "names level -1", "B1"},
        {upsNextLevel, -1, -1, "Game", upsLevelReady, "L1", "", "B1"},
        // Before the advance the line names the level that plays, not the one the slot is mended to.
        {upsNextLevel, -5, -1, "Game", upsLevelReady, "L1",
         "names level -5, which episode #0 does not have; it goes on from level 0", "B1"},
        {upsNextLevel, 9, -1, "Game", upsLevelReady, "M1",
         "names level 9, which episode #0 does not have; it goes on after level 2", "C1"},
        {upsInCity, 5, -1, "City", upsInCity, "L3", "names level 5", "B1"},
        {upsNone, 1, -1, "Game", upsLevelReady, "L3", "has play state 0, which cannot be continued", "B1"},
        {42, 0, -1, "Game", upsLevelReady, "L2", "has play state 42", "B1"},
        // A bonus level out of range in the city is mended too, before a promotion reaches it.
        {upsInCity, 1, 7, "City", upsInCity, "L2",
         "names bonus level 7, which episode #0 does not have; it "
         "goes on from bonus level 1",
         "B2"},
        {upsInCity, 1, -5, "City", upsInCity, "L2", "names bonus level -5", "B1"},
        // After the last level of the last episode the game ends in the city.
        {upsNextLevel, 0, -1, "City", upsInCity, "M1", "goes on after the last level of the last episode",
         "C1", 1},
        {upsNextLevel, 2, -1, "Game", upsLevelReady, "M1", "", "C1", 0},
        {upsLevelReady, 0, -1, "Game", upsLevelReady, "M1",
         "names episode 5, which the game does not have; it goes on in episode 1", "C1", 5},
        {upsLevelReady, 2, 0, "Game", upsLevelReady, "L3", "names episode -1", "B2", -1},
        {upsInCity, 0, -1, "City", upsInCity, "L1",
         "names epoch 9, which the city does not have; it goes on "
         "in epoch 5",
         "B1", 0, 9},
        {upsInCity, 0, -1, "City", upsInCity, "L1", "names epoch -2", "B1", 0, -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.play_state << " " << c.level << " " << c.bonus_level << " "
                                        << c.episode << " " << c.epoch);
        // Each case starts a fresh game and overwrites the slot's position; the saved grid is set,
        // so the checks can see whether mending drops it.
        user.NewGame();
        CGameSlot& slot = user.GetSlot();
        slot.game_state = ugsPlaying;
        slot.play_state = c.play_state;
        slot.episode = c.episode;
        slot.epoch = c.epoch;
        slot.level = c.level;
        slot.bonus_level = c.bonus_level;
        slot.saved_level.has_level = true;
        // Cleared, so the check below sees only what this run's redirection wrote.
        variables.SetString("city_caller_scene", "");
        // The menu sends a game in the city to the city, every other one to the level.
        menu.exits = {{seNextScene, c.play_state == upsInCity ? "City" : "Game", mesContinue, {}}};
        const bool in_city = c.scene == std::string("City");
        // Where the game went on, as the first scene found it; then the level there ends with a promotion to
        // a bonus level, which the game plays next.
        std::string published;
        // first holds the slot as the first scene found it. The action then asks for a bonus
        // level, so the next game run shows which bonus file the mended position leads to.
        CGameSlot first;
        const auto promoted = [&]
        {
            published = LevelFile();
            first = slot;
            slot.play_state = upsNextBonus;
        };
        std::string bonus_published;
        const ScriptedScene::Exit quit{seQuit, "", 0, [&] { bonus_published = LevelFile(); }};
        const ScriptedScene::Exit next{
            seNextScene, "Game",
            in_city ? static_cast<int>(CCityScene::cesNextLevel) : static_cast<int>(gesNextLevel), promoted};
        // A game that goes on in the level runs the game scene twice (promotion, then quit); one
        // that goes on in the city runs the city once and the game once.
        game.exits =
            in_city ? std::deque<ScriptedScene::Exit>{quit} : std::deque<ScriptedScene::Exit>{next, quit};
        city.exits = {next};
        game.runs = city.runs = 0;
        LogWatch watch;
        EXPECT_EQ(app.RunGame(), aecShutdown);
        EXPECT_EQ(city.runs, in_city ? 1 : 0);
        EXPECT_EQ(game.runs, in_city ? 1 : 2);
        EXPECT_EQ(first.play_state, c.state_after);
        EXPECT_EQ(published, c.file);
        EXPECT_EQ(bonus_published, c.bonus_file);
        EXPECT_EQ(slot.play_state, upsBonusReady);
        // The epoch in the slot ends within 0 to 5, the range the city warnings name.
        EXPECT_EQ(first.epoch, std::clamp(c.epoch, 0, 5));
        EXPECT_EQ(watch.Saw("Warning: the saved game"), c.warning[0] != 0);
        if (c.warning[0])
        {
            EXPECT_TRUE(watch.Saw(c.warning));
        }
        // A position mended to a ready level drops the grid saved for the old one.
        if (c.state_after == upsLevelReady)
        {
            EXPECT_FALSE(first.saved_level.has_level) << "a grid saved for another level";
        }
        // A game the menu sent to the level but that went on in the city records the game as the
        // city's caller and starts the city in state 4.
        if (in_city && c.play_state != upsInCity)
        {
            EXPECT_EQ(variables.Get<std::string>("city_caller_scene"), "Game");
            EXPECT_EQ(variables.Get<int>("city_start_state"), 4);
        }
        // Neither a lower-level episode complaint nor a Verify row may appear, since the mending
        // handles each position before those checks run.
        EXPECT_FALSE(watch.Saw("is not in episode"));
        EXPECT_FALSE(watch.Saw("Verify"));
    }
}

// An Esc during the menu's fade toward a continued level belongs to that level: when the saved game turns out
// to go on in the city instead, the press goes with the fade and pauses no level later on.
TEST_F(AppGameTest, APauseHandedToTheLevelIsDroppedWhenTheGameGoesOnElsewhereFirst)
{
    ASSERT_TRUE(app.GetProgress().CountEpisodes());
    UseScenes();
    CProfile profile("Ann");
    user.LoadFromProfile(profile, "current_game");
    // The level scene only holds the press here; the scripted scenes run the loop.
    CGameScene level;
    ScopedGlobal<IGameScene> useLevel{g_GameScene, &level};
    struct Case
    {
        const char* what;
        int play_state;
        bool held;
    };
    const Case cases[] = {{"the level comes next", upsLevelPlaying, true},
                          {"a bonus level the episode lacks goes on in the city", upsBonusReady, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        user.NewGame();
        user.GetSlot().game_state = ugsPlaying;
        user.GetSlot().play_state = c.play_state;
        // The menu's action stands in for an Esc pressed during its fade: it asks the level scene
        // to pause when it is next entered.
        menu.exits = {{seNextScene, "Game", mesContinue, [] { g_GameScene->AskForPauseAtEntry(); }}};
        bool held = false;
        const ScriptedScene::Exit quit{seQuit, "", 0, [&] { held = GameSceneProbe::PauseAtEntry(level); }};
        game.exits = {quit};
        city.exits = {quit};
        EXPECT_EQ(app.RunGame(), aecShutdown);
        EXPECT_EQ(held, c.held);
        // The held press is dropped after each case, so it cannot carry into the next.
        level.DropPauseAtEntry();
    }
}

TEST_F(AppGameTest, ALevelRefusedAtItsStartTakesThePlayerBackToWhereItWasChosenWithTheGameAsItWas)
{
    ASSERT_TRUE(app.GetProgress().CountEpisodes());
    UseScenes();
    CProfile profile("Ann");
    user.LoadFromProfile(profile, "current_game");
    user.NewGame();
    CGameSlot& slot = user.GetSlot();
    slot.game_state = ugsPlaying;
    slot.play_state = upsLevelPlaying;
    slot.level = 1;
    slot.saved_level.has_level = true;
    const ScriptedScene::Exit refused{seNextScene, "Menu", gesLevelRefused, {}};

    // Continued from the menu: back in the menu, the level in progress still saved.
    menu.exits = {{seNextScene, "Game", mesContinue, {}}, {seQuit, "", 0, {}}};
    game.exits = {refused};
    EXPECT_EQ(app.RunGame(), aecShutdown);
    // The menu runs twice: once to continue, and once after the refusal, when it quits.
    EXPECT_EQ(menu.runs, 2);
    EXPECT_EQ(slot.play_state, upsLevelPlaying);
    EXPECT_EQ(slot.level, 1);
    EXPECT_TRUE(slot.saved_level.has_level);

    // Chosen in the city's shop: back in the shop after the level it had played.
    slot.play_state = upsInCity;
    slot.saved_level.Clear();
    menu.exits = {{seNextScene, "City", mesContinue, {}}};
    // From the city at level 1, the next-level exit makes the loop advance to level 2, whose file
    // is L3.
    city.exits = {{seNextScene, "Game", CCityScene::cesNextLevel, [&] { slot.play_state = upsNextLevel; }},
                  {seQuit, "", 0, {}}};
    game.exits = {refused};
    std::string published;
    game.exits.front().action = [&] { published = LevelFile(); };
    EXPECT_EQ(app.RunGame(), aecShutdown);
    EXPECT_EQ(published, "L3") << "the city chose the next level";
    // After the refusal the loop returns to the city, with the slot back at level 1 in the city
    // and the city's start state set to 4.
    EXPECT_EQ(city.runs, 2);
    EXPECT_EQ(slot.play_state, upsInCity);
    EXPECT_EQ(slot.level, 1);
    EXPECT_EQ(variables.Get<int>("city_start_state"), 4);
}

TEST_F(AppGameTest, ANextEpisodeThatCannotLoadEndsTheLoopInsteadOfReplayingALevel)
{
    // The file lost its third episode after the episodes were counted.
    std::string three = kTwoEpisodes;
    three.insert(three.rfind("</Episodes>"), "<Episode/>");
    WriteFileText(titles.Dir().File("Settings/Episodes.xml"), three);
    ASSERT_TRUE(app.GetProgress().CountEpisodes());
    WriteFileText(titles.Dir().File("Settings/Episodes.xml"), kTwoEpisodes);
    UseScenes();
    variables.SetBool("test_mode", true);
    variables.SetInt("init_episode", 1);
    variables.SetInt("init_level", 0);
    // Episode 1 here has a single level, so advancing from its level 0 needs episode #2, which now
    // fails to load.
    game.exits = {{seNextScene, "Game", gesNextLevel, [&] { user.GetSlot().play_state = upsNextLevel; }}};
    LogWatch watch;
    EXPECT_EQ(app.RunGame(), aecFailed);
    EXPECT_TRUE(watch.Saw("Error: can't load episode #2"));
    // The game runs once: the loop stops on the load failure instead of replaying the level.
    EXPECT_EQ(game.runs, 1);

    // A player's game continued from the menu: the failure exit saves it as it was before the advance, so
    // the next start tries the same step again rather than a level of an episode that never loaded.
    TempDir dir;
    CProfiles profiles(dir.File("Profiles.xml"));
    ScopedGlobal<CProfiles> profilesGuard(g_Profiles, &profiles);
    profiles.AddProfile("Ann");
    user.LoadFromProfile(profiles.GetProfile("Ann"), "current_game");
    user.NewGame();
    CGameSlot& slot = user.GetSlot();
    slot.game_state = ugsPlaying;
    slot.play_state = upsLevelPlaying;
    slot.episode = 1;
    slot.level = 0;
    slot.saved_level.has_level = true;
    variables.SetBool("test_mode", false);
    menu.exits = {{seNextScene, "Game", mesContinue, {}}};
    // before_advance captures the slot as the scene left it, after the level was marked won and
    // its grid cleared.
    CGameSlot before_advance;
    game.runs = 0;
    game.exits = {{seNextScene, "Game", gesNextLevel,
                   [&]
                   {
                       slot.play_state = upsNextLevel;
                       slot.saved_level.Clear();
                       before_advance = slot;
                   }}};
    EXPECT_EQ(app.RunGame(), aecFailed);
    EXPECT_EQ(game.runs, 1);
    EXPECT_TRUE(slot == before_advance) << "episode " << slot.episode << ", level " << slot.level;
    // Shutdown is given the failed exit directly, and the profile file is then read back to see
    // what was stored.
    AppGameProbe::SetExitCode(app, aecFailed);
    EXPECT_TRUE(app.Shutdown());
    CProfiles read(dir.File("Profiles.xml"));
    read.Load();
    ASSERT_TRUE(read.HasProfile("Ann") && read.GetProfile("Ann").HasGame("current_game"));
    const CGameSlot& saved = read.GetProfile("Ann").GetGame("current_game");
    // The stored game still names episode 1, level 0, waiting to advance.
    EXPECT_EQ(saved.episode, 1);
    EXPECT_EQ(saved.level, 0);
    EXPECT_EQ(saved.play_state, upsNextLevel);
}

TEST_F(AppGameTest, ShutdownSavesThePlayersGameOnEveryEndButACrash)
{
    TempDir dir;
    CProfiles profiles(dir.File("Profiles.xml"));
    ScopedGlobal<CProfiles> profilesGuard(g_Profiles, &profiles);
    CHiscores hiscores(dir.File("Hiscores.xml"));
    ScopedGlobal<CHiscores> hiscoresGuard(g_Hiscores, &hiscores);
    struct Case
    {
        EAppExitCode code;
        bool test_mode;
        bool player_deleted;
        const char* line;
        bool game_saved;
        bool file_written;
    };
    // Read across: outside test mode every end but a crash saves the player's game, and in test
    // mode nothing is written. A player removed before shutdown leaves the file written without
    // that game. aecRunning counts as a strange end and still saves.
    const Case cases[] = {
        {aecShutdown, false, false, "Exit game: shutdown normally.", true, true},
        {aecUserBreak, false, false, "Exit game: shutdown by user break.", true, true},
        {aecUserBreak, false, true, "Exit game: shutdown by user break.", false, true},
        {aecShutdown, true, false, "Exit game: shutdown normally.", false, false},
        {aecFailed, false, false, "Exit game: application failed.", true, true},
        {aecFailed, true, false, "Exit game: application failed.", false, false},
        {aecCrashed, false, false, "Exit game: application crushed by program bug.", false, false},
        {aecRunning, false, false, "Exit game: shutdown in strange way.", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The file is deleted and a fresh profiles object built for each case, so file_written
        // reflects only this shutdown.
        std::remove(profiles.GetPath().c_str());
        profiles = CProfiles(dir.File("Profiles.xml"));
        profiles.AddProfile("Ann");
        profiles.AddProfile("Bob");
        user.LoadFromProfile(profiles.GetProfile("Ann"), "current_game");
        user.NewGame();
        if (c.player_deleted)
            profiles.RemoveProfile("Ann");
        variables.SetBool("test_mode", c.test_mode);
        AppGameProbe::SetExitCode(app, c.code);
        LogWatch watch;
        EXPECT_TRUE(app.Shutdown());
        EXPECT_TRUE(watch.Saw(c.line));
        EXPECT_EQ(profiles.HasProfile("Ann") && profiles.GetProfile("Ann").HasGame("current_game"),
                  c.game_saved);
        EXPECT_EQ(plat::FileExists(profiles.GetPath()), c.file_written);
    }
}

// A save of the shut-down that fails (here into a folder that is not there) is no success: the caller
// tells the player, whichever of the two files failed.
TEST_F(AppGameTest, ShutdownSaysWhenAPlayersFileCouldNotBeSaved)
{
    TempDir dir;
    for (const bool profilesFail : {true, false})
    {
        SCOPED_TRACE(profilesFail ? "the profiles" : "the hiscores");
        // In each pass exactly one of the two files lies in a missing folder, so its save fails
        // while the other succeeds.
        CProfiles profiles(profilesFail ? dir.File("gone/Profiles.xml") : dir.File("Profiles.xml"));
        ScopedGlobal<CProfiles> profilesGuard(g_Profiles, &profiles);
        CHiscores hiscores(profilesFail ? dir.File("Hiscores.xml") : dir.File("gone/Hiscores.xml"));
        ScopedGlobal<CHiscores> hiscoresGuard(g_Hiscores, &hiscores);
        hiscores.AddChampion(hkScore, HiscoreResult{"Ann", 1234});
        profiles.AddProfile("Ann");
        variables.SetBool("test_mode", false);
        AppGameProbe::SetExitCode(app, aecUserBreak);
        EXPECT_FALSE(app.Shutdown());
        EXPECT_EQ(plat::FileExists(profiles.GetPath()), !profilesFail);
        EXPECT_EQ(plat::FileExists(hiscores.GetPath()), profilesFail) << "the other file is still saved";
    }
    ResetSaveWatch();
}

TEST_F(AppGameTest, ReleasingDestroysEveryScene)
{
    UseScenes();
    // ReleaseScenes must reach all four scenes planted above.
    app.ReleaseScenes();
    for (const ScriptedScene* scene : {&game, &city, &menu, &selector})
        EXPECT_TRUE(scene->destroyed) << scene->GetAlias();
}

TEST(SingleInstanceDeathTest, ASecondCopyStopsBeforeAnythingStartsAndKeepsTheLog)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must see this process's log
    // This process takes the instance lock first, so the copy started in the child finds it taken.
    plat::InstanceLock running;
    ASSERT_EQ(running.Acquire(GetUserDataDir().path + "Kelmirane.lock"), plat::InstanceLock::kAcquired);
    GetLog().Info("a row of the running copy");
    char name[] = "kelmirane";
    char* argv[] = {name, nullptr};
    // The child runs the program's entry point and exits with its return value, which must be 1,
    // with the refusal message on its error output.
    EXPECT_EXIT(std::exit(KelMain(1, argv)), testing::ExitedWithCode(1), "Kelmirane is already running");
    const std::string log = ReadFileText(GetLog().GetPath());
    const std::size_t row = log.find("a row of the running copy");
    const std::size_t refused = log.find("Error: application has already run!");
    ASSERT_NE(row, std::string::npos);
    EXPECT_NE(refused, std::string::npos);
    // The refusal row comes after the running copy's row, so the second copy added to the log
    // rather than starting it anew.
    EXPECT_GT(refused, row);
}

TEST_F(LevelStartTest, ADamagedFileTheLevelReadsAsItStartsRefusesTheLevelAndKeepsTheGame)
{
    for (const std::string& file : files)
        for (const bool empty : {false, true})
            for (const bool from_city : {false, true})
            {
                SCOPED_TRACE(file + (empty ? " empty" : " with flipped bits") +
                             (from_city ? ", the city's next level" : ", Continue"));
                // Every file starts as the game has it, so only the one file of this case is
                // damaged.
                Restore();
                // Each case is a run of its own: nothing read by an earlier one is remembered.
                CAniCacher fresh;
                ScopedGlobal<CAniCacher> useFresh(g_AniCacher, &fresh);
                // A level that starts after all is played on the test's clock until it is stopped as a
                // failure.
                FakePump pump{clock, 10000};
                ScopedPump usePump{pump};
                std::string damaged(originals[file].begin(), originals[file].end());
                if (empty)
                    damaged.clear();
                // Damage starts a third of the way in and flips bits in every sixteenth byte, so a
                // 300-byte file changes at bytes 100, 116 and on up to 292; an empty file stays
                // empty.
                for (std::size_t at = damaged.size() / 3; at < damaged.size(); at += 16)
                    damaged[at] = static_cast<char>(damaged[at] ^ 0x24);
                WriteFileText(LoosePath(file), damaged);

                // A game in the city after level 1 goes on to level 2 from its shop; one at level 2 is
                // continued there from the menu.
                user.NewGame();
                CGameSlot& slot = user.GetSlot();
                slot.game_state = ugsPlaying;
                slot.play_state = from_city ? upsInCity : upsLevelReady;
                slot.level = from_city ? 0 : 1;
                const CGameSlot before = slot;
                menu.exits = {{seNextScene, from_city ? "City" : "Game", mesContinue, {}}};
                city.exits = {};
                if (from_city)
                    city.exits.push_back({seNextScene, "Game", CCityScene::cesNextLevel,
                                          [&] { slot.play_state = upsNextLevel; }});
                // Back where the level was chosen, and the player leaves the game there.
                (from_city ? city : menu).exits.push_back({seQuit, "", 0, {}});
                menu.runs = city.runs = 0;

                LogWatch log;
                EXPECT_EQ(app.RunGame(), aecShutdown);
                // Continue runs the menu twice and the city not at all; the city path runs the
                // menu once and the city twice, before the level and after its refusal.
                EXPECT_EQ(menu.runs, from_city ? 1 : 2);
                EXPECT_EQ(city.runs, from_city ? 2 : 0);
                EXPECT_TRUE(log.Saw("; the level is refused"));
                EXPECT_FALSE(log.Saw("Crush"));
                EXPECT_FALSE(log.Saw("Verify"));
                EXPECT_FALSE(scene.IsLevelLoaded());
                EXPECT_EQ(g_ExplosionManager, nullptr) << "the refused level's explosions stayed";
                // The slot returns to its position before the attempt.
                EXPECT_EQ(slot.play_state, before.play_state);
                EXPECT_EQ(slot.level, before.level);
            }

    // The files as the game has them start the level.
    Restore();
    user.GetSlot().play_state = upsLevelReady;
    ASSERT_TRUE(app.GetProgress().InitGameData());
    // With every file intact the same level starts and plays.
    ASSERT_TRUE(Play());

    // What the level read as it started serves its bonuses: spent in play, they read nothing again.
    for (const std::string& file : files)
        WriteFileText(LoosePath(file), "");
    // Every level-start file is now empty, so a bonus that read one again would fail and leave an
    // Error row.
    CGameField& field = scene.GetField();
    LogWatch log;
    for (const int type : {btMagicWand, btLightning, btDynamite})
    {
        SCOPED_TRACE(type);
        const int resource = BonusResourceType(type);
        credits.SetEnabled(resource, true);
        // Credit is added 200 at a time, at most 16 times, until the resource reaches grade 4,
        // which 1600 reaches from zero.
        for (int i = 0; i < 16 && credits.GetGrade(resource) < 4; ++i)
            credits.Add(resource, 200);
        ASSERT_EQ(credits.GetGrade(resource), 4);
        ASSERT_TRUE(field.UseBonus(type));
        if (type == btDynamite)
        {
            // At grade 4, dynamite shows the dynamite_4 cursor instead of acting at once, so the
            // test cancels it; the other bonuses run until none is active.
            EXPECT_EQ(field.GetBonusHolder().GetCursorName(), "dynamite_4");
            EXPECT_TRUE(field.CancelBonus());
        }
        else
            EXPECT_TRUE(RunUntil([&] { return !field.GetBonusHolder().HasActive(); }));
    }
    EXPECT_FALSE(log.Saw("Error"));
}
