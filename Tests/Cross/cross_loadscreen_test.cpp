/*
 * Checks the loading screen against a generated game folder. The dots cycle with the frames, and
 * the picture is picked at random from the Ico entries of LoadProgress.xml and centred on screen.
 * A file with no entries makes construction fail. WriteIcons must run before a CLoadScreen is
 * built, since the picture is already chosen once construction returns.
 */
#include "Cross/cross_loadscreen.h"

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_langtext.h"
#include "Engine/engine_sprite.h"
#include "Gui/gui_random.h"
#include "Support/expect_throw.h"
#include "Support/game_folder.h"
#include "Support/plain_texture.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_cwd.h"
#include "Support/temp_dir.h"

namespace
{

// "LoadProgress.xml" and a plain picture in a folder of the test's own; the texts are left out.
class LoadScreenTest : public HeadlessEngineTest
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        MakePlainGameFolder(dir.Path());
    }

    // Writes one Ico per width, each 40 high and cut from the same 4x4 corner of Plain.tga, so
    // pictures differ only by width.
    void WriteIcons(const std::vector<int>& widths)
    {
        std::string xml = "<LoadProgress>";
        for (int w : widths)
            xml += "<Ico><graphics texture=\"Textures\\Plain.tga\" width=\"" + std::to_string(w) +
                   "\" height=\"40\" tex_rect=\"0 0 4 4\"/></Ico>";
        WriteFileText(dir.File("Settings/LoadProgress.xml"), xml + "</LoadProgress>");
    }

    TempDir dir;
    // Members are built in declaration order, so the temporary folder exists before the working
    // directory moves into it, and the file system and globals follow.
    ScopedWorkingDir cwd{dir.Path()};
    CFileSystem files{"Data.pak"};
    ScopedGlobal<CFileSystem> useFiles{g_FileSystem, &files};
    ScopedGlobal<CTextKeeper> noTexts{g_TextKeeper, nullptr};
};

TEST_F(LoadScreenTest, FramesShowNoneToThreeDotsInTurn)
{
    WriteIcons({120});
    CLoadScreen screen;
    std::vector<std::string> dots;
    for (int frame = 0; frame < 5; ++frame)
    {
        screen.Draw();
        dots.push_back(screen.GetDots());
    }
    // The dots run with period four, so the fifth frame wraps back to none.
    EXPECT_EQ(dots, (std::vector<std::string>{"", ".", "..", "...", ""}));
}

TEST_F(LoadScreenTest, ThePictureIsPickedAtRandomAndCentred)
{
    WriteIcons({120});
    for (std::uint32_t seed = 1; seed <= 5; ++seed)
    {
        SeedRandom(seed);
        CLoadScreen one;
        EXPECT_EQ(one.GetPicture()->GetWidth(), 120.0f);
        // Centring uses integer halves of the screen: a 120-by-40 picture sits at width/2 - 60 and
        // height/2 - 20.
        EXPECT_EQ(one.GetPicture()->GetLeft(), static_cast<float>(engine.GetScreenWidth() / 2 - 60));
        EXPECT_EQ(one.GetPicture()->GetTop(), static_cast<float>(engine.GetScreenHeight() / 2 - 20));
    }

    WriteIcons({100, 140});
    std::set<float> widths;
    // Thirty seeds over two pictures; the set must hold exactly both widths.
    for (std::uint32_t seed = 1; seed <= 30; ++seed)
    {
        SeedRandom(seed);
        CLoadScreen screen;
        widths.insert(screen.GetPicture()->GetWidth());
    }
    EXPECT_EQ(widths, (std::set<float>{100.0f, 140.0f})) << "either picture may come, and no other";
}

TEST_F(LoadScreenTest, AFileWithoutPicturesFails)
{
    WriteIcons({});
    LogWatch log;
    // An empty LoadProgress leaves no Ico nodes, so building the screen throws.
    EXPECT_THROW_TEXT(CLoadScreen screen, std::runtime_error, "verify {ico_nodes.IsValid()} failed");
    EXPECT_TRUE(log.Saw("Verify {ico_nodes.IsValid()} failed"));
}

} // namespace
