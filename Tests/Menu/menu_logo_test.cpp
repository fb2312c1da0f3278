/*
 * Runs the logo scene through its splash sequence on a headless engine, one 16 ms frame at a time
 * on a manual clock, with the splash file written into a temporary game folder before each run.
 * Splash and Bar build the file's elements, and Write wraps them into the file. Enter initialises
 * and enters the scene, and Frame advances the clock and runs one full engine frame with an
 * optional click. The tests count frames through fade-in, hold and fade-out, check when a click or
 * key may skip, which settings skip the whole sequence, and how invalid speeds are reported.
 */
#include "Menu/menu_logo.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Engine/engine_helpers.h"
#include "Engine/engine_sprite.h"
#include "Project/Config/Settings.h"
#include "Support/fake_input.h"
#include "Support/game_folder.h"
#include "Support/plain_texture.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/manual_clock.h"
#include "Support/scoped_cwd.h"
#include "Support/temp_dir.h"

namespace
{

// A picture of the sequence in "SplashScreen.xml" form.
std::string Splash(int fadeIn, int fadeOut, int ttl, bool hasBar)
{
    // The colour attribute becomes the scene's clear colour, checked as 0xFF102030 below. Alpha
    // runs from 0 to 255, so a fade speed of 5 takes 255 / 5 = 51 frames each way.
    return "<Splash bk_color=\"FF102030\" min_alpha=\"0\" max_alpha=\"255\" fade_in_speed=\"" +
           std::to_string(fadeIn) + "\" fade_out_speed=\"" + std::to_string(fadeOut) + "\" ttl=\"" +
           std::to_string(ttl) + "\" has_bar=\"" + (hasBar ? "1" : "0") +
           "\"><graphics texture=\"Textures\\Plain.tga\" width=\"200\" height=\"100\" tex_rect=\"0 0 4 4\"/>"
           "</Splash>";
}

// A bar element placed after a picture; the skip test relies on a picture without has_bar in such
// a file never finishing its bar.
std::string Bar(int speed)
{
    return "<Bar pos_x=\"300\" pos_y=\"400\" max_size=\"100\" speed=\"" + std::to_string(speed) +
           "\"><graphics texture=\"Textures\\Plain.tga\" width=\"200\" height=\"10\" tex_rect=\"0 0 4 "
           "4\"/></Bar>";
}

// The logo scene on a headless engine, its frames stepped by hand on the test's clock with scripted input;
// "SplashScreen.xml" and a plain picture come from the test's folder.
class SceneLogoTest : public HeadlessEngineTest
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        MakePlainGameFolder(dir.Path());
        // test_mode starts off so the sequence runs; one test turns it on to check that it skips.
        variables.RegisterBool("test_mode", false);
    }

    void Write(const std::string& body)
    {
        // An empty body gives a file with no pictures, which the scene treats as nothing to show.
        WriteFileText(dir.File("Settings/SplashScreen.xml"), "<SplashScreens>" + body + "</SplashScreens>");
    }

    // Initialises and enters the scene: whether the sequence runs.
    bool Enter()
    {
        EXPECT_TRUE(scene.Init());
        scene.OnEnter();
        // The next scene is the menu whether or not the sequence runs.
        EXPECT_EQ(scene.GetNextSceneAlias(), "Menu");
        return scene.IsRunning();
    }

    void Frame(bool click = false)
    {
        // Each frame is 16 ms, so the 2000 ms hold spans 125 frames; the click lasts exactly one
        // frame.
        clock.Advance(16);
        input.mouse.left_pressed = click;
        ASSERT_TRUE(engine.BeginScene());
        scene.ClearScreen();
        scene.OnFrame();
        ASSERT_TRUE(engine.EndScene());
        scene.AfterFrame();
        input.mouse.left_pressed = false;
    }

    // Reads the first picture's alpha; the splash images are gone once the sequence ends, so this
    // is only valid while it runs.
    int Alpha() const { return static_cast<int>(scene.GetSplashImages()->GetSprites()[0]->GetAlpha(0)); }

    // Members are built in declaration order: the working directory is already the temporary
    // folder when the file system and scene are made, and each scoped global is destroyed before
    // the object it points at.
    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    CFileSystem files{"Data.pak"};
    ScopedGlobal<CFileSystem> useFiles{g_FileSystem, &files};
    ManualClock clock;
    ScopedClock useClock{clock};
    FakeInput input;
    CVariableRegistry variables;
    ScopedGlobal<CVariableRegistry> useVariables{g_GameVariables, &variables};
    CLogoScene scene;
};

TEST_F(SceneLogoTest, APictureFadesInHoldsAndFadesOutTickByTick)
{
    for (bool withBar : {false, true})
    {
        SCOPED_TRACE(withBar ? "with the bar" : "without a bar");
        Write(Splash(5, 5, 2000, withBar) + (withBar ? Bar(10) : ""));
        LogWatch log;
        ASSERT_TRUE(Enter());
        EXPECT_TRUE(log.Saw("Start Logo..."));
        EXPECT_EQ(scene.GetClearColor(), 0xFF102030u);

        int fadeIn = 0;
        // Speed 5 from alpha 0 gives 250 after 50 frames and 255 on the 51st; the cap of 300
        // frames stops a run that never reaches full alpha.
        while (Alpha() < 255 && fadeIn < 300)
        {
            Frame();
            ++fadeIn;
            if (fadeIn == 50)
            {
                EXPECT_EQ(Alpha(), 250);
            }
        }
        EXPECT_EQ(fadeIn, 51);
        const std::uint32_t full = clock.Now();
        while (Alpha() == 255 && clock.Now() - full < 5000)
            Frame();
        // The first frame at or past 2000 ms already fades.
        EXPECT_EQ(clock.Now() - full, 2000u);
        if (withBar)
        {
            const auto& bar = scene.GetSplashImages()->GetBarSprite();
            EXPECT_TRUE(bar->IsVisible());
            EXPECT_EQ(bar->GetWidth(), 101.0f);
            EXPECT_EQ(bar->GetAlpha(0), 250u) << "the bar fades out with its picture";
        }
        // Counting starts at 1 because the frame that ended the hold already lowered the alpha, so
        // the total matches the 51 frames of the fade-in.
        int fadeOut = 1;
        while (scene.IsRunning() && fadeOut < 300)
        {
            Frame();
            ++fadeOut;
        }
        EXPECT_EQ(fadeOut, 51);
        EXPECT_EQ(scene.GetExitCode(), seNextScene);
        EXPECT_EQ(scene.GetSplashImages(), nullptr);
        EXPECT_TRUE(log.Saw("Logo destroyed."));
        EXPECT_TRUE(log.Problems().empty());
        // Resets the exit code so the same scene can be entered again for the second case.
        scene.SetExitCode(seRunning);
    }
}

TEST_F(SceneLogoTest, AClickSkipsOnlyOnceTheBarIsDone)
{
    // A file without a bar: a click ends the sequence at once.
    Write(Splash(5, 5, 2000, false) + Splash(5, 5, 2000, false));
    {
        LogWatch log;
        ASSERT_TRUE(Enter());
        Frame(true);
        EXPECT_FALSE(scene.IsRunning());
        EXPECT_EQ(scene.GetExitCode(), seNextScene);
        scene.OnLeave();
        EXPECT_TRUE(log.Saw("Logo stopped."));
        EXPECT_TRUE(log.Saw("Logo destroyed."));
    }

    // With a bar: no skipping while the bar grows, nor on a picture that has no bar.
    Write(Splash(255, 5, 0, true) + Bar(50) + Splash(255, 255, 0, false));
    CLogoScene barScene;
    ASSERT_TRUE(barScene.Init());
    barScene.OnEnter();
    ASSERT_TRUE(barScene.IsRunning());
    // Steps the scene without BeginScene and EndScene: these checks need only its timing and
    // input.
    auto frame = [&](bool click)
    {
        clock.Advance(16);
        input.mouse.left_pressed = click;
        barScene.OnFrame();
        barScene.AfterFrame();
    };
    // Fade-in speed 255 and a ttl of 0 mean one frame reaches full alpha and the next starts the
    // bar.
    frame(true); // at full alpha, the bar starts
    frame(true); // the bar grows to its full size
    ASSERT_TRUE(barScene.IsRunning());
    EXPECT_TRUE(barScene.GetSplashImages()->IsBarPending());
    frame(false); // the bar is done
    EXPECT_FALSE(barScene.GetSplashImages()->IsBarPending());
    input.keyboard.Tap(32);
    frame(false);
    input.keyboard.EndTick();
    EXPECT_FALSE(barScene.IsRunning()) << "a key skips once the bar is done";

    // A picture without the bar in a file that has one: its bar never finishes, so nothing skips it.
    Write(Splash(255, 255, 0, false) + Bar(50));
    CLogoScene noBarPicture;
    ASSERT_TRUE(noBarPicture.Init());
    noBarPicture.OnEnter();
    // Only AfterFrame runs, so the picture never advances, and each click finds its bar
    // unfinished.
    for (int i = 0; i < 3; ++i)
    {
        input.mouse.left_pressed = true;
        noBarPicture.AfterFrame();
    }
    EXPECT_TRUE(noBarPicture.IsRunning());
}

TEST_F(SceneLogoTest, NoLogoTestModeAndAnEmptyFileSkipTheSequence)
{
    Write(Splash(5, 5, 2000, false));
    WriteFileText(dir.File("Config.xml"), "<Config><Options no_logo='1'/></Config>");
    {
        CSettings settings(dir.File("Config.xml"));
        ScopedGlobal<CSettings> useSettings(g_Settings, &settings);
        LogWatch log;
        EXPECT_FALSE(Enter());
        EXPECT_EQ(scene.GetExitCode(), seNextScene);
        EXPECT_FALSE(log.Saw("Start Logo..."));
    }
    // Clears the exit code left by the skip so the next Enter starts from a running scene.
    scene.SetExitCode(seRunning);
    variables.SetBool("test_mode", true);
    {
        LogWatch log;
        EXPECT_FALSE(Enter());
        EXPECT_EQ(scene.GetExitCode(), seNextScene);
        EXPECT_FALSE(log.Saw("Start Logo..."));
    }
    variables.SetBool("test_mode", false);
    Write("");
    CLogoScene empty;
    ASSERT_TRUE(empty.Init());
    empty.OnEnter();
    EXPECT_FALSE(empty.IsRunning());
    EXPECT_EQ(empty.GetExitCode(), seNextScene);
}

TEST_F(SceneLogoTest, SpeedsOfZeroWithABarFinishInOneFrameWithAWarning)
{
    Write(Splash(0, -3, 0, true) + Bar(0));
    LogWatch log;
    ASSERT_TRUE(Enter());
    // One warning for each invalid speed, each naming its value and the file.
    EXPECT_EQ(log.Count("Warning: "), 3);
    EXPECT_TRUE(log.Saw("fade_in_speed 0"));
    EXPECT_TRUE(log.Saw("fade_out_speed -3"));
    EXPECT_TRUE(log.Saw("speed 0"));
    EXPECT_TRUE(log.Saw("SplashScreen.xml"));
    Frame(); // full alpha, the bar fills
    EXPECT_EQ(Alpha(), 255);
    EXPECT_EQ(scene.GetSplashImages()->GetBarProgress(), 100);
    Frame(); // the bar is done
    Frame(); // faded out: the sequence ends
    EXPECT_FALSE(scene.IsRunning());
}

} // namespace
