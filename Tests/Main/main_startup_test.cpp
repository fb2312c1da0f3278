/*
 * Tests that constructing the start-up object CGlobalObjects sets every game global and destroying
 * it clears them all again. It also tests that a construction that throws leaves none of them set,
 * apart from one the test set itself beforehand. Published lists each global with whether it is
 * currently non-null, and ExpectAll checks the whole list against a single expected state. The
 * fixture clears the file system and control-kind globals so the sequence can publish its own.
 */
#include "Main/main_startup.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_animation.h"
#include "Engine/engine_core.h"
#include "Hud/hud_hints.h"
#include "Project/Basis/SceneServices.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_input.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_texture.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_kinds.h"
#include "Gui/gui_notice.h"
#include "Gui/gui_sound.h"
#include "Project/Config/Settings.h"
#include "Menu/menu_city.h"
#include "Menu/menu_menu.h"
#include "Menu/menu_selector.h"
#include "Project/City/City.h"
#include "Project/Basis/Promotions.h"
#include "Project/Basis/Resource.h"
#include "Project/City/ConstructDepot.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/Graph/Effect.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Project/Graph/GraphObj.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"
#include "Support/expect_throw.h"
#include "Support/fake_input.h"
#include "Support/game_folder.h"
#include "Support/log_watch.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// Every global the start-up sequence publishes, by name, with whether it points anywhere now.
std::vector<std::pair<std::string, bool>> Published()
{
    // The labels only show up in failure messages, except "g_Mouse", which the failure test
    // matches by exact text. Renaming that entry would silently change that test's expectation.
    return {{"g_Engine", g_Engine != nullptr},
            {"g_ParticleSystem", g_ParticleSystem != nullptr},
            {"g_Mouse", g_Mouse != nullptr},
            {"g_Keyboard", g_Keyboard != nullptr},
            {"g_Joystick", g_Joystick != nullptr},
            {"g_FileSystem", g_FileSystem != nullptr},
            {"g_TextureCacher", g_TextureCacher != nullptr},
            {"g_TextKeeper", g_TextKeeper != nullptr},
            {"g_ControlKinds", g_ControlKinds != nullptr},
            {"g_AniCacher", g_AniCacher != nullptr},
            {"g_SoundKeeper", g_SoundKeeper != nullptr},
            {"g_GameValuesStorage", g_GameValuesStorage != nullptr},
            // The values have no global of their own: they live while the store knows the first and the last.
            {"the game values", g_GameValuesStorage != nullptr && g_GameValuesStorage->Get("VAL_SCORE") &&
                                    g_GameValuesStorage->Get("VAL_UPG_BONUS_MIXER")},
            {"g_SoundManager", g_SoundManager != nullptr},
            {"g_Resources", g_Resources != nullptr},
            {"g_BonusCredits", g_BonusCredits != nullptr},
            {"g_ConstructionPrices", g_ConstructionPrices != nullptr},
            {"g_Promotions", g_Promotions != nullptr},
            {"g_GameCfg", g_GameCfg != nullptr},
            {"g_LevelCfg", g_LevelCfg != nullptr},
            {"g_EffectCounter", g_EffectCounter != nullptr},
            {"g_BallsBase", g_BallsBase != nullptr},
            {"g_TilesBase", g_TilesBase != nullptr},
            {"g_LocksBase", g_LocksBase != nullptr},
            {"g_BoxesBase", g_BoxesBase != nullptr},
            {"g_WallsBase", g_WallsBase != nullptr},
            {"g_GameTimer", g_GameTimer != nullptr},
            {"g_MoveCounter", g_MoveCounter != nullptr},
            {"g_People", g_People != nullptr},
            {"g_BallsDepot", g_BallsDepot != nullptr},
            {"g_HintsManager", g_HintsManager != nullptr},
            {"g_Hiscores", g_Hiscores != nullptr},
            {"g_Profiles", g_Profiles != nullptr},
            {"g_User", g_User != nullptr},
            {"g_ConstructDepot", g_ConstructDepot != nullptr},
            {"g_City", g_City != nullptr},
            {"g_NoticeBoard", g_NoticeBoard != nullptr},
            {"g_GameScene", g_GameScene != nullptr},
            {"g_CityScene", g_CityScene != nullptr},
            {"g_MenuScene", g_MenuScene != nullptr},
            {"g_SelectorScene", g_SelectorScene != nullptr},
            {"g_ShopInfo", g_ShopInfo != nullptr},
            {"g_GameVariables", g_GameVariables != nullptr},
            {"g_Settings", g_Settings != nullptr}};
}

// Every entry must equal the expected state. Streaming the name makes each failure say which
// global was wrong.
void ExpectAll(bool set)
{
    for (const auto& [name, isSet] : Published())
        EXPECT_EQ(isSet, set) << name;
}

// The test process runs a file system and control kinds of its own; the sequence builds the game's.
class StartUp : public testing::Test
{
protected:
    // The mouse case below shows the sequence throwing when a global it publishes is already set.
    // The test process's own file system and control kinds are therefore nulled here, or every
    // construction would fail on them.
    ScopedGlobal<CFileSystem> noFiles{g_FileSystem, nullptr};
    ScopedGlobal<CControlKinds> noKinds{g_ControlKinds, nullptr};
};

} // namespace

// Checks all three moments: before construction, while the object lives, and after it is
// destroyed.
TEST_F(StartUp, EveryObjectIsPublishedWhileItLivesAndNoneAfterwards)
{
    InGameFolder game;
    ScopedGlobal<CFileSystem> gameFiles(g_FileSystem, nullptr); // the sequence opens the folder's package
    // Nothing may be set beforehand, which also confirms the fixture's two guards took effect.
    ExpectAll(false);
    {
        CGlobalObjects globals;
        ExpectAll(true);
        // The published engine is the object's own member, reached through Engine(), not a
        // separate instance.
        EXPECT_EQ(g_Engine, &globals.Engine());
    }
    // Destruction clears every entry again, including the file system that the sequence opened.
    ExpectAll(false);
}

// Each case fails at a different point, and in every case only a global the test set itself may
// survive.
TEST_F(StartUp, AFailedStartLeavesNoGlobalBehindAndSaysWhy)
{
    enum Folder
    {
        Empty,
        LanguagesOnly, // the language file, but none of the game model's files
        Game
    };
    struct Case
    {
        const char* what;
        Folder folder;
        bool mouseTaken;
        const char* logged;
        const char* thrown;
    };
    // Empty fails on the first file read, Settings\Languages.xml. LanguagesOnly gets past
    // languages and fails on ConstructionRes.xml. Game has all files but finds g_Mouse already
    // set, and throws a std::logic_error with that text.
    const Case cases[] = {
        {"the language file is missing", Empty, false, "Settings\\Languages.xml", nullptr},
        {"the game model's files are missing", LanguagesOnly, false, "Settings\\Bases\\ConstructionRes.xml",
         nullptr},
        {"a global is already taken", Game, true, nullptr, "the mouse already exists"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::unique_ptr<ScopedWorkingDir> inDir;
        std::unique_ptr<InGameFolder> inGame;
        // Only the Game case runs in the real game folder; the others switch the working folder to
        // a fresh empty temporary one.
        if (c.folder == Game)
            inGame = std::make_unique<InGameFolder>();
        else
            inDir = std::make_unique<ScopedWorkingDir>(dir.Path());
        // One minimal language entry is enough to pass the language step, so the failure moves to
        // the model files.
        if (c.folder == LanguagesOnly)
        {
            std::filesystem::create_directories(dir.File("Settings"));
            WriteFileText(dir.File("Settings/Languages.xml"),
                          "<Languages><Language name='English'/></Languages>");
        }
        ScopedGlobal<CFileSystem> sequenceFiles(g_FileSystem, nullptr);
        FakeMouse fakeMouse;
        // g_Mouse is preset only in the mouseTaken case; every other case starts with it null.
        ScopedGlobal<IMouse> mouse(g_Mouse, c.mouseTaken ? &fakeMouse : nullptr);
        LogWatch log;
        // The exception type and text are pinned only where given; the missing-file cases accept
        // any exception.
        if (c.thrown)
        {
            EXPECT_THROW_TEXT(CGlobalObjects globals, std::logic_error, c.thrown);
        }
        else
        {
            EXPECT_ANY_THROW(CGlobalObjects globals);
        }
        // The log check is what tells the two missing-file cases apart, since neither pins an
        // exception.
        if (c.logged)
        {
            EXPECT_TRUE(log.Saw(c.logged));
        }
        // After any failed construction every global is null except g_Mouse, and that one only
        // when the test set it.
        for (const auto& [name, isSet] : Published())
            EXPECT_EQ(isSet, name == "g_Mouse" && c.mouseTaken) << name;
        // The sequence must neither replace nor clear a mouse it did not create.
        EXPECT_EQ(g_Mouse, c.mouseTaken ? &fakeMouse : nullptr) << "a stand-in in place is left alone";
    }
}
