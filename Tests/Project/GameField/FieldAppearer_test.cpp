#include "Project/GameField/FieldAppearer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Gui/gui_sound.h"
#include "Project/Config/LevelCfg.h"
#include "Project/Graph/GraphObj.h"
#include "Support/fake_sound_keeper.h"
#include "Support/game_cfg_file.h"
#include "Support/graph_fixture.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

using Calls = std::vector<std::string>;
using CellGrid = std::vector<std::vector<CGraphObj*>>;

// Pictures 36 x 36 on a grid of 40-pixel cells, with the level configuration giving the grid its rows and
// the sound manager writing down what it plays.
class FieldAppearerTest : public GraphObjTest
{
protected:
    // Loads the appearer's settings from the given text as "Settings\AppearCfg.xml".
    void LoadConfig(const std::string& text)
    {
        LoadSettingsText("AppearCfg.xml", text, [this] { appearer.LoadConfig(); });
    }

    // A grid of width x height cells, one picture in each but the listed empty ones.
    CellGrid Grid(int width, int height, const std::vector<int>& empty = {})
    {
        std::string text = "<Level><Config field_width=\"" + std::to_string(width) + "\" field_height=\"" +
                           std::to_string(height) + "\"/></Level>";
        CXMLFile doc;
        doc.LoadXML(text.data(), text.size());
        level.Load(doc.SelectNode("Level"));
        CellGrid cells(static_cast<size_t>(width * height));
        for (int i = 0; i < width * height; ++i)
            if (std::find(empty.begin(), empty.end(), i) == empty.end())
                cells[static_cast<size_t>(i)].push_back(Picture(40.0f * (i % width), 40.0f * (i / width)));
        return cells;
    }

    CGraphObj* Picture(float x, float y)
    {
        pictures.push_back(std::make_unique<CGraphObj>(&state, 36.0f, 36.0f, &keeper, 0));
        pictures.back()->SetPos(x, y);
        return pictures.back().get();
    }

    // One tick of the field while it appears: the pictures' effects step as the field draws, then the
    // appearer's update.
    void Tick()
    {
        for (auto& picture : pictures)
            picture->UpdateEffect();
        appearer.Update();
    }

    // The update on which each cell's pictures got their effect (0: never), within the given number.
    std::vector<int> StartTicks(const CellGrid& cells, int updates)
    {
        std::vector<int> started(cells.size(), 0);
        for (int tick = 1; tick <= updates; ++tick)
        {
            Tick();
            for (size_t i = 0; i < cells.size(); ++i)
                if (!cells[i].empty() && started[i] == 0 && cells[i][0]->HasEffect())
                    started[i] = tick;
        }
        return started;
    }

    // The samples queued since the last call, as the sound keeper played them.
    Calls Played()
    {
        manager.Update();
        return sounds.Take();
    }

    GraphObjState state = State(gosDefault, {Layer("a.tga", 0xFFFFFFFF, 0xFFFFFFFF)});
    FakeSoundKeeper sounds;
    ScopedGlobal<ISoundKeeper> useSounds{g_SoundKeeper, &sounds};
    CSoundManager manager;
    ScopedGlobal<CSoundManager> useManager{g_SoundManager, &manager};
    CLevelCfg level;
    ScopedGlobal<CLevelCfg> useLevel{g_LevelCfg, &level};
    std::vector<std::unique_ptr<CGraphObj>> pictures;
    CFieldAppearer appearer;
};

} // namespace

TEST_F(FieldAppearerTest, SettingsComeFromTheFileAndStallingValuesAreReplaced)
{
    struct Case
    {
        const char* text;
        AppearSettings expected;
        const char* problem; // a text of the only log problem, or empty for none
    };
    const std::vector<Case> cases = {
        {"<Options DELAY_BETWEEN_ROWS='3' EFFECT_TIME='8' RANDOM_APPEARING_FRAME='5' OVERSIZE_PERCENT='40' "
         "APPEAR_RANDOM='0' DISAPPEAR_RANDOM='1'/>",
         {3, 8, 5, 40, false, true},
         ""},
        {"<Settings><Options/></Settings>", {}, ""},
        {"<Settings EFFECT_TIME='4'/>", {}, "config_node.IsValid()"},
        {"<Options EFFECT_TIME='0'/>", {}, "AppearCfg.xml, Options: EFFECT_TIME=\"0\""},
        {"<Options EFFECT_TIME='-5' APPEAR_RANDOM='0'/>",
         {2, 16, 20, 20, false, false},
         "AppearCfg.xml, Options: EFFECT_TIME=\"-5\""},
        {"<Options DELAY_BETWEEN_ROWS='-1' APPEAR_RANDOM='0'/>",
         {2, 16, 20, 20, false, false},
         "AppearCfg.xml, Options: DELAY_BETWEEN_ROWS=\"-1\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogWatch watch;
        LoadConfig(c.text);
        const AppearSettings& s = appearer.GetSettings();
        EXPECT_EQ(s.delay_between_rows, c.expected.delay_between_rows);
        EXPECT_EQ(s.effect_time, c.expected.effect_time);
        EXPECT_EQ(s.random_appearing_frame, c.expected.random_appearing_frame);
        EXPECT_EQ(s.oversize_percent, c.expected.oversize_percent);
        EXPECT_EQ(s.appear_random, c.expected.appear_random);
        EXPECT_EQ(s.disappear_random, c.expected.disappear_random);
        std::vector<std::string> problems = watch.Problems();
        if (*c.problem)
        {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        }
        else
        {
            EXPECT_EQ(problems, Calls());
        }

        // Whatever the file said, the grid comes in and the appearer comes to rest.
        pictures.clear();
        CellGrid cells = Grid(2, 3);
        ASSERT_NO_THROW(appearer.StartAppear(cells));
        for (int tick = 0; tick < 100 && appearer.IsRunning(); ++tick)
            ASSERT_NO_THROW(Tick());
        EXPECT_FALSE(appearer.IsRunning());
        EXPECT_EQ(cells[5][0]->GetAlpha(0), 255u);
    }
}

// Random delays 0 to 20 drawn in cell order for the cells with pictures: delay d starts on update d, and
// delays 0 and 1 both on the first.
TEST_F(FieldAppearerTest, RandomOrderStartsEachCellAfterItsDrawnDelay)
{
    CellGrid cells = Grid(10, 10, {3, 57});
    SeedRandom(4242);
    std::vector<int> expected(cells.size(), 0);
    for (size_t i = 0; i < cells.size(); ++i)
        if (!cells[i].empty())
            expected[i] = std::max(RandomInt(0, 20), 1);
    ASSERT_NE(std::count(expected.begin(), expected.end(), 1), 0);
    ASSERT_NE(std::count(expected.begin(), expected.end(), 20), 0);

    SeedRandom(4242);
    appearer.StartAppear(cells);
    EXPECT_EQ(appearer.GetMode(), amAppearing);
    EXPECT_EQ(StartTicks(cells, 25), expected);
}

// Row by row: row r starts on update 2r (row 0 on the first), whether the order was asked for coming in
// or is the default going away.
TEST_F(FieldAppearerTest, RowOrderStartsEachRowTwoUpdatesAfterTheLast)
{
    const std::vector<int> rows = {1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10};
    LoadConfig("<Options APPEAR_RANDOM='0'/>");
    CellGrid in = Grid(2, 6);
    appearer.StartAppear(in);
    EXPECT_EQ(StartTicks(in, 12), rows);

    pictures.clear();
    LoadConfig("<Options/>");
    CellGrid out = Grid(2, 6);
    appearer.StartDisappear(out);
    EXPECT_EQ(appearer.GetMode(), amDisappearing);
    EXPECT_EQ(StartTicks(out, 12), rows);
}

// Coming in, a picture grows from a point to 120 % and settles at its size while it fades in over 16 ticks;
// going away it swells, shrinks towards a point while it fades out, and is left whole and invisible in its
// place for the next level.
TEST_F(FieldAppearerTest, PicturesSwellAndSettleInTheirPlace)
{
    struct Case
    {
        const char* name;
        bool appear;
        float start_size;
        unsigned start_alpha;
        unsigned end_alpha;
        const char* sound;
    };
    for (const Case& c : {Case{"appear", true, 1.0f, 0u, 255u, "PlaySample field_start"},
                          Case{"disappear", false, 36.0f, 255u, 0u, "PlaySample field_over"}})
    {
        SCOPED_TRACE(c.name);
        pictures.clear();
        LoadConfig("<Options RANDOM_APPEARING_FRAME='0' DISAPPEAR_RANDOM='1'/>");
        CellGrid cells = Grid(1, 1);
        CGraphObj* obj = cells[0][0];
        obj->SetPos(104.0f, 204.0f);
        obj->SetAlpha(c.appear ? 255 : 0);
        if (c.appear)
            appearer.StartAppear(cells);
        else
            appearer.StartDisappear(cells);
        EXPECT_EQ(obj->GetHeight(0), c.start_size);
        EXPECT_EQ(obj->GetAlpha(0), c.start_alpha);
        EXPECT_EQ(Played(), Calls()) << "the sound waits for the first update";

        Tick();
        ASSERT_TRUE(obj->HasEffect());
        EXPECT_EQ(Played(), Calls{c.sound});
        std::vector<float> heights;
        std::vector<unsigned> alphas;
        while (obj->HasEffect())
        {
            ASSERT_TRUE(appearer.IsRunning());
            Tick();
            heights.push_back(obj->GetHeight(0));
            alphas.push_back(obj->GetAlpha(0));
        }
        EXPECT_EQ(heights.size(), 16u);
        EXPECT_GE(*std::max_element(heights.begin(), heights.end()), 36.0f * 1.2f);
        if (!c.appear)
        {
            EXPECT_LT(*std::min_element(heights.begin(), heights.end()), 12.0f);
        }
        EXPECT_EQ(alphas.back(), c.end_alpha);
        EXPECT_TRUE(c.appear ? std::is_sorted(alphas.begin(), alphas.end())
                             : std::is_sorted(alphas.rbegin(), alphas.rend()));
        EXPECT_EQ(obj->GetWidth(0), 36.0f);
        EXPECT_EQ(obj->GetHeight(0), 36.0f);
        EXPECT_EQ(obj->GetX(0), 104.0f);
        EXPECT_EQ(obj->GetY(0), 204.0f);

        Tick();
        EXPECT_FALSE(appearer.IsRunning());
        EXPECT_EQ(appearer.GetMode(), amIdle);
        EXPECT_EQ(Played(), Calls()) << "the sound plays once";
        EXPECT_FALSE(counter.IsRunning());
    }
}

// Nothing to show: idle at the first update, without the sound. A start over no cells at all also lets
// an earlier run go.
TEST_F(FieldAppearerTest, AGridWithoutPicturesGoesIdleSilently)
{
    CellGrid empty = Grid(3, 2, {0, 1, 2, 3, 4, 5});
    appearer.StartAppear(empty);
    EXPECT_TRUE(appearer.IsRunning());
    Tick();
    EXPECT_FALSE(appearer.IsRunning());
    EXPECT_EQ(Played(), Calls());

    LoadConfig("<Options APPEAR_RANDOM='0'/>");
    appearer.StartAppear(Grid(3, 2));
    Tick();
    appearer.StartDisappear(CellGrid());
    Tick();
    EXPECT_FALSE(appearer.IsRunning());
}
