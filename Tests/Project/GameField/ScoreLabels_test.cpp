#include "Project/GameField/ScoreLabels.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_label.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_sprite.h"
#include "Support/headless_engine.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// A small game folder whose one font draws every character as a white block 20 x 20 at height 20, labels
// of a known colour showing their amount, and a green picture; the text keeper and a headless engine are
// published for the test's life.
class ScoreLabelsTest : public HeadlessEngineTest
{
protected:
    ScoreLabelsTest() : _cwd(dir.Path()), _fs("no-package.pak") {}
    ~ScoreLabelsTest() override
    {
        labels.Clear();
        keeper.reset();
    }

    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        std::filesystem::create_directories(dir.File("Settings"));
        std::filesystem::create_directories(dir.File("Textures"));
        WriteFileText(dir.File("Settings/Languages.xml"),
                      "<Languages><Language name='English' fonts_file='Fonts.xml' labels_file='Labels.xml'/>"
                      "</Languages>");
        WriteFileText(dir.File("Settings/Fonts.xml"),
                      "<Fonts><Font texture='textures\\\\font.tga' unknown_letter='63'>"
                      "<Line y_top='0' y_bottom='20' x_right='20'><Letter ascii='63' pos_x='0'/></Line>"
                      "</Font></Fonts>");
        WriteFileText(dir.File("Settings/Labels.xml"),
                      "<labels><label alias='red' height='20' spacing='0' color='FFFF0000'>%d</label>"
                      "<label alias='blue' height='20' spacing='0' color='FF0000FF'>%d</label>"
                      "<label alias='centred' height='20' spacing='0' align='CENTER'>+%d</label></labels>");
        WriteTga32(dir.File("Textures/Font.tga"), 32, 32, std::vector<std::uint32_t>(32 * 32, 0xFFFFFFFF));
        WriteTga32(dir.File("Textures/Green.tga"), 4, 4, std::vector<std::uint32_t>(16, 0xFF00FF00));
        picture.texture = dir.File("Textures/Green.tga");
        picture.tex_rect = FloatRect(0, 0, 4, 4);
        picture.width = 20;
        picture.height = 20;
        keeper = std::make_unique<CTextKeeper>();
        g_TextKeeper = keeper.get();
        keeper->SelectLanguage(0);
    }

    // One drawn frame of the labels over a black screen (drawing moves them on).
    void Frame()
    {
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        labels.Draw();
        ASSERT_TRUE(engine.EndScene());
    }

    TempDir dir;
    GraphicsDesc picture;
    std::unique_ptr<CTextKeeper> keeper;
    CScoreLabels labels;

private:
    ScopedWorkingDir _cwd;
    CFileSystem _fs;
    ScopedGlobal<CFileSystem> _fsGuard{g_FileSystem, &_fs};
    ScopedGlobal<CTextKeeper> _keeperGuard{g_TextKeeper, nullptr};
};

} // namespace

TEST_F(ScoreLabelsTest, AnAmountOfNothingShowsNoLabel)
{
    labels.AddText(FloatPoint(100, 100), 0, "red", 0.6f, 64);
    labels.AddWithPicture(FloatPoint(100, 100), 0, "red", FloatPoint(-35, -2), picture, 0.8f, 192);
    EXPECT_TRUE(labels.IsEmpty());
    EXPECT_EQ(labels.GetCount(), 0);

    labels.AddText(FloatPoint(100, 100), 3, "red", 0.6f, 64);
    labels.AddText(FloatPoint(100, 100), -2, "blue", 0.6f, 64);
    ASSERT_EQ(labels.GetCount(), 2);
    EXPECT_FALSE(labels.IsEmpty());
    EXPECT_EQ(labels.GetText(0).GetParam1(), ParamValue(3));
    EXPECT_EQ(labels.GetText(1).GetParam1(), ParamValue(-2));
    EXPECT_EQ(labels.GetPicture(0), nullptr);

    labels.Clear();
    EXPECT_TRUE(labels.IsEmpty());
    EXPECT_EQ(labels.GetCount(), 0);
}

// A chain label rises 0.6 pixels a tick through its 64 ticks of waiting and its 16 of fading (alpha 239
// down to 15), 48 pixels in all, and is gone at the 80th; its picture rises and fades with it.
TEST_F(ScoreLabelsTest, ALabelRisesWaitsFadesAndGoes)
{
    labels.AddWithPicture(FloatPoint(100, 200), 5, "red", FloatPoint(-35, -2), picture, 0.6f, 64);
    const float text_y = labels.GetText(0).GetBox().top;
    const float picture_y = labels.GetPicture(0)->GetTop();
    for (int tick = 1; tick < 80; ++tick)
    {
        SCOPED_TRACE(tick);
        Frame();
        ASSERT_EQ(labels.GetCount(), 1);
        const unsigned alpha = tick <= 64 ? 255u : 255u - 16u * static_cast<unsigned>(tick - 64);
        EXPECT_EQ(labels.GetText(0).GetAlpha(), alpha);
        EXPECT_EQ(labels.GetPicture(0)->GetAlpha(0), alpha);
        EXPECT_EQ(labels.GetText(0).GetDesc().color & 0x00FFFFFFu, 0x00FF0000u) << "the colour stays";
        EXPECT_NEAR(labels.GetText(0).GetY(), 200.0f - 0.6f * tick, 1e-3f);
        EXPECT_NEAR(labels.GetText(0).GetBox().top, text_y - 0.6f * tick, 1e-3f);
        EXPECT_NEAR(labels.GetPicture(0)->GetTop(), picture_y - 0.6f * tick, 1e-3f);
    }
    EXPECT_EQ(labels.GetText(0).GetAlpha(), 15u);
    Frame();
    EXPECT_EQ(labels.GetCount(), 0);
    EXPECT_TRUE(labels.IsEmpty());
}

// Later labels draw over earlier ones, and each picture under its own text; a picture stands at its offset
// from the text as laid out, wherever the label's alignment put it.
TEST_F(ScoreLabelsTest, LabelsDrawInTheirOrderWithPicturesBesideAndUnder)
{
    labels.AddText(FloatPoint(100, 100), 1, "red", 0.0f, 10);
    labels.AddText(FloatPoint(100, 100), 1, "blue", 0.0f, 10);
    labels.AddWithPicture(FloatPoint(300, 100), 1, "red", FloatPoint(-35, -2), picture, 0.0f, 10);
    labels.AddWithPicture(FloatPoint(300, 200), 1, "red", FloatPoint(0, 0), picture, 0.0f, 10);
    labels.AddWithPicture(FloatPoint(500, 300), 7, "centred", FloatPoint(-35, -2), picture, 0.0f, 10);
    Frame();
    ExpectRgbNear(Pixel(110, 110), 0, 0, 255);
    ExpectRgbNear(Pixel(310, 110), 255, 0, 0);
    ExpectRgbNear(Pixel(275, 108), 0, 255, 0);
    ExpectRgbNear(Pixel(310, 210), 255, 0, 0);

    // "+7" is 40 pixels wide, centred on 500 and raised by half its height.
    const FloatRect box = labels.GetText(4).GetBox();
    EXPECT_EQ(box.left, 480.0f);
    EXPECT_EQ(box.top, 290.0f);
    EXPECT_EQ(labels.GetPicture(4)->GetLeft(), 445.0f);
    EXPECT_EQ(labels.GetPicture(4)->GetTop(), 288.0f);
    ExpectRgbNear(Pixel(455, 298), 0, 255, 0);
}
