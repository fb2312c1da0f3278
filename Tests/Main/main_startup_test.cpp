#include "Main/main_startup.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_animation.h"
#include "Engine/engine_core.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_input.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_texture.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_kinds.h"
#include "Gui/gui_sound.h"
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
            {"g_SoundManager", g_SoundManager != nullptr},
            {"g_GameVariables", g_GameVariables != nullptr}};
}

void ExpectAll(bool set)
{
    for (const auto& [name, isSet] : Published())
        EXPECT_EQ(isSet, set) << name;
}

// The test process runs a file system and control kinds of its own; the sequence builds the game's.
class StartUp : public testing::Test
{
protected:
    ScopedGlobal<CFileSystem> noFiles{g_FileSystem, nullptr};
    ScopedGlobal<CControlKinds> noKinds{g_ControlKinds, nullptr};
};

} // namespace

TEST_F(StartUp, EveryObjectIsPublishedWhileItLivesAndNoneAfterwards)
{
    InGameFolder game;
    ScopedGlobal<CFileSystem> gameFiles(g_FileSystem, nullptr); // the sequence opens the folder's package
    ExpectAll(false);
    {
        CGlobalObjects globals;
        ExpectAll(true);
        EXPECT_EQ(g_Engine, &globals.Engine());
    }
    ExpectAll(false);
}

TEST_F(StartUp, AFailedStartLeavesNoGlobalBehindAndSaysWhy)
{
    struct Case
    {
        const char* what;
        bool inGameFolder;
        bool mouseTaken;
        const char* logged;
        const char* thrown;
    };
    const Case cases[] = {
        {"the language file is missing", false, false, "Settings\\Languages.xml", nullptr},
        {"a global is already taken", true, true, nullptr, "the mouse already exists"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir empty;
        std::unique_ptr<ScopedWorkingDir> inEmpty;
        std::unique_ptr<InGameFolder> inGame;
        if (c.inGameFolder)
            inGame = std::make_unique<InGameFolder>();
        else
            inEmpty = std::make_unique<ScopedWorkingDir>(empty.Path());
        ScopedGlobal<CFileSystem> sequenceFiles(g_FileSystem, nullptr);
        FakeMouse fakeMouse;
        ScopedGlobal<IMouse> mouse(g_Mouse, c.mouseTaken ? &fakeMouse : nullptr);
        LogWatch log;
        if (c.thrown)
        {
            EXPECT_THROW_TEXT(CGlobalObjects globals, std::logic_error, c.thrown);
        }
        else
        {
            EXPECT_ANY_THROW(CGlobalObjects globals);
        }
        if (c.logged)
        {
            EXPECT_TRUE(log.Saw(c.logged));
        }
        for (const auto& [name, isSet] : Published())
            EXPECT_EQ(isSet, name == "g_Mouse" && c.mouseTaken) << name;
        EXPECT_EQ(g_Mouse, c.mouseTaken ? &fakeMouse : nullptr) << "a stand-in in place is left alone";
    }
}
