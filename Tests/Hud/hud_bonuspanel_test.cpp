#include "Hud/hud_bonuspanel.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_langtext.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_kinds.h"
#include "Project/GameField/Bonus/BaseBonus.h"
#include "Project/Statistics/GameValues.h"
#include "Support/bonus_field.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"

namespace
{

using Strings = std::vector<std::string>;

// A ring of the row "ID_DYNAMITE" centred on (100, 200).
std::string RingXml(float begin, float end, float speed)
{
    return "<Ring id=\"ID_DYNAMITE\" centre_x=\"100\" centre_y=\"200\" begin=\"" + std::to_string(begin) +
           "\" end=\"" + std::to_string(end) + "\" speed=\"" + std::to_string(speed) +
           "\"><graphics texture=\"Textures\\Interface\\BonusPanel.png\" width=\"48\" height=\"48\" "
           "tex_rect=\"384 0 448 64\"/></Ring>";
}

// The bonus panel over a real game field playing a small level, with the game's own credits, bonuses,
// controls, texts and bonus game values. The panel is shown and the scene plays unless a test says
// otherwise.
class BonusPanelTest : public BonusField
{
protected:
    void SetUp() override
    {
        BonusField::SetUp();
        text.SelectLanguage(0);
        TestLevel stripes;
        stripes.rows = {"1133", "3311", "5577", "7755"};
        stripes.puzzles = {{3, 3}};
        Play(stripes);
    }
    void TearDown() override
    {
        panel.ClearControls();
        BonusField::TearDown();
    }

    bool LoadShipped()
    {
        CXMLFile file("Settings\\DialogsGame.xml");
        return panel.Load(file.SelectNode("//Dialogs/BonusesDialog"));
    }
    // One frame of the panel as the scene runs it.
    void PanelTick()
    {
        ASSERT_TRUE(engine.BeginScene());
        panel.Tick();
        ASSERT_TRUE(engine.EndScene());
        input.keyboard.EndTick();
    }
    void ClickControl(const std::string& id)
    {
        CBaseControl* control = panel.FindControl(id);
        ASSERT_NE(control, nullptr) << id;
        panel.OnClick(control);
    }
    bool Visible(const std::string& id) const
    {
        const CBaseControl* control = panel.FindControl(id);
        return control && control->IsVisible();
    }
    const std::vector<BonusEvent>& Gains() { return field.GetStatistics().stats.bonus_gains; }

    CControlKinds kinds;
    ScopedGlobal<CControlKinds> useKinds{g_ControlKinds, &kinds};
    CTextKeeper text;
    ScopedGlobal<CTextKeeper> useText{g_TextKeeper, &text};
    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore{g_GameValuesStorage, &store};
    // Each registers itself with the store.
    CGvBonusDynamiteAmount dynamite;
    CGvBonusMagicwandAmount wand;
    CGvBonusLightningAmount lightning;
    CGvBonusStarAmount star;
    CGvBonusSandclockAmount sandclock;
    CGvBonusSwordAmount sword;
    CGvBonusPlusAmount plus;
    CGvBonusMixerAmount mixer;
    CBonusPanel panel{field};
};

} // namespace

// The shipped panel loads without a complaint, rises 80 pixels from below, has every row with its four
// pictures and ring, and aims flying rewards at the top middle of each row's ready picture.
TEST_F(BonusPanelTest, ShippedPanelLoadsCleanlyWithEveryRow)
{
    LogWatch watch;
    ASSERT_TRUE(LoadShipped());
    EXPECT_EQ(panel.GetSlide().GetShown().y, -80.0f);
    EXPECT_EQ(panel.GetSlide().GetSpeed(), 2.0f);
    ASSERT_EQ(panel.GetRowCount(), 8);
    EXPECT_EQ(panel.GetIndicators().size(), 8u);
    EXPECT_NE(panel.FindControl("ID_HELP"), nullptr);

    struct Case
    {
        const char* id;
        int res_type;
        int bonus_type;
    };
    const Case cases[] = {
        {"ID_DYNAMITE", rtDynamite, btDynamite},
        {"ID_MAGICWAND", rtMagicWand, btMagicWand},
        {"ID_LIGHTNING", rtLightning, btLightning},
        {"ID_STAR", rtClover, btClover},
        {"ID_SANDCLOCK", rtSandClock, btSandClock},
        {"ID_SWORD", rtBurner, btBurner},
        {"ID_PLUS", rtBag, btBag},
        {"ID_MIXER", rtMixer, btMixer},
    };
    for (int row = 0; row < 8; ++row)
    {
        const Case& c = cases[row];
        SCOPED_TRACE(c.id);
        const BonusPanelRow& r = g_BonusPanelRows[row];
        EXPECT_EQ(std::string(r.id), c.id);
        EXPECT_EQ(r.bonus_res_type, c.res_type);
        EXPECT_EQ(r.bonus_type, c.bonus_type);
        for (const char* image : {r.disabled_id, r.empty_id, r.ready_id, r.ready_glow_id})
            EXPECT_NE(panel.FindControl(image), nullptr) << image;
        ASSERT_NE(panel.GetRing(row), nullptr);
        EXPECT_EQ(panel.GetRing(row)->GetId(), c.id);
        const CBaseControl* ready = panel.FindControl(r.ready_id);
        FloatPoint pos;
        panel.GetButtonPos(c.res_type, pos);
        EXPECT_EQ(pos.x, ready->GetX() + ready->GetWidth() / 2.0f);
        EXPECT_EQ(pos.y, ready->GetY());
    }
    EXPECT_EQ(g_BonusPanelRows[8].bonus_res_type, 0);
    FloatPoint none(5.0f, 5.0f);
    panel.GetButtonPos(rtMoney, none);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    panel.OpenNow();
    PanelTick();
    EXPECT_EQ(watch.Problems(), Strings{});
}

// Each row shows one look by its credit: not in play, collected below grade 1, or ready with its glow.
TEST_F(BonusPanelTest, RowPicturesFollowTheCredits)
{
    ASSERT_TRUE(LoadShipped());
    credits.SetEnabled(rtLightning, false);
    credits.SetEnabled(rtMixer, true);
    SetGrade(btMagicWand, 0);
    SetGrade(btDynamite, 2);
    panel.OpenNow();
    struct Case
    {
        const char* id;
        bool disabled, empty, ready;
    };
    const Case cases[] = {
        {"ID_LIGHTNING", true, false, false},
        {"ID_MAGICWAND", false, true, false},
        {"ID_DYNAMITE", false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        const std::string id = c.id;
        EXPECT_EQ(Visible(id + "_DISABLE"), c.disabled);
        EXPECT_EQ(Visible(id + "_EMPTY"), c.empty);
        EXPECT_EQ(Visible(id + "_READY"), c.ready);
        EXPECT_EQ(Visible(id + "_READY_GLOW"), c.ready);
    }
    // Showing reads the grades without growing a ring or reporting a gain.
    EXPECT_EQ(panel.GetRing(0)->GetLevel(), 2);
    EXPECT_FALSE(panel.GetRing(0)->IsGrowing());
    PanelTick();
    EXPECT_TRUE(Gains().empty());
}

// A grade rise grows the row's ring once and is reported once; spending the bonus resets the ring quietly.
TEST_F(BonusPanelTest, GradeRiseGrowsTheRingAndIsReportedOnce)
{
    ASSERT_TRUE(LoadShipped());
    SetGrade(btDynamite, 1);
    panel.OpenNow();
    PanelTick();
    ASSERT_TRUE(Gains().empty());

    SetGrade(btDynamite, 2);
    const CRing& ring = *panel.GetRing(0);
    PanelTick();
    EXPECT_TRUE(ring.IsGrowing());
    for (int tick = 0; tick < 60; ++tick)
        PanelTick();
    EXPECT_FALSE(ring.IsGrowing());
    EXPECT_EQ(ring.GetLevel(), 2);
    EXPECT_EQ(Gains(), (std::vector<BonusEvent>{{btDynamite, Gains()[0].time, 2}}));

    credits.Take(rtDynamite);
    PanelTick();
    EXPECT_FALSE(Visible("ID_DYNAMITE_READY"));
    EXPECT_TRUE(Visible("ID_DYNAMITE_EMPTY"));
    EXPECT_EQ(ring.GetLevel(), 0);
    EXPECT_FALSE(ring.IsGrowing());
    EXPECT_EQ(Gains().size(), 1u);
}

// A targeted bonus stays selected until the right button gives it back (its grade shown at once, and not
// taken for a new gain), or another ready bonus is clicked; an immediate one never stays selected.
TEST_F(BonusPanelTest, SelectionAndCancel)
{
    ASSERT_TRUE(LoadShipped());
    SetGrade(btDynamite, 2);
    SetGrade(btClover, 1);
    SetGrade(btSandClock, 1);
    panel.OpenNow();
    PanelTick();

    ClickControl("ID_DYNAMITE_READY_GLOW");
    EXPECT_EQ(panel.GetSelectedRow(), 0);
    EXPECT_EQ(field.GetWaitingBonusType(), btDynamite);
    PanelTick();
    EXPECT_TRUE(Visible("ID_DYNAMITE_EMPTY"));

    input.mouse.right = true;
    PanelTick();
    input.mouse.right = false;
    EXPECT_EQ(panel.GetSelectedRow(), CBonusPanel::kNoSelection);
    EXPECT_FALSE(field.IsBonusWaiting());
    EXPECT_EQ(credits.GetGrade(rtDynamite), 2);
    EXPECT_EQ(panel.GetRing(0)->GetLevel(), 2);
    PanelTick();
    EXPECT_TRUE(Visible("ID_DYNAMITE_READY"));
    EXPECT_FALSE(panel.GetRing(0)->IsGrowing());
    EXPECT_TRUE(Gains().empty());

    // A second ready bonus replaces the waiting one, which goes back to its credit.
    ClickControl("ID_DYNAMITE_READY_GLOW");
    ClickControl("ID_STAR_READY_GLOW");
    EXPECT_EQ(panel.GetSelectedRow(), 3);
    EXPECT_EQ(field.GetWaitingBonusType(), btClover);
    EXPECT_EQ(credits.GetGrade(rtDynamite), 2);
    // A click elsewhere on the panel cancels; the help button then opens the help.
    ClickControl("ID_HELP");
    EXPECT_EQ(panel.GetSelectedRow(), CBonusPanel::kNoSelection);
    EXPECT_TRUE(scene.cross_states.empty());
    ClickControl("ID_HELP");
    EXPECT_EQ(scene.cross_states, std::vector<int>{ssHelp});
    scene.mode = gmPlay;
    scene.cross_state = 0;

    ClickControl("ID_SANDCLOCK_READY_GLOW");
    EXPECT_EQ(panel.GetSelectedRow(), CBonusPanel::kNoSelection);
    EXPECT_EQ(credits.GetGrade(rtSandClock), 0);
    EXPECT_TRUE(Gains().empty());
}

// The glow fades up in 60 ticks and down in 60 while a regular level plays; on a bonus level it stays
// still and a ready bonus only answers with "it_mismatch".
TEST_F(BonusPanelTest, GlowAndBonusLevel)
{
    ASSERT_TRUE(LoadShipped());
    SetGrade(btDynamite, 1);
    panel.OpenNow();
    for (int tick = 0; tick < 60; ++tick)
        PanelTick();
    EXPECT_FLOAT_EQ(panel.GetGlow().value, 255.0f);
    for (int tick = 0; tick < 60; ++tick)
        PanelTick();
    EXPECT_NEAR(panel.GetGlow().value, 0.0f, 0.01f);

    user.GetSlot().play_state = upsBonusPlaying;
    panel.HideNow();
    panel.OpenNow();
    soundManager.Update();
    sounds.Take();
    for (int tick = 0; tick < 10; ++tick)
        PanelTick();
    EXPECT_EQ(panel.GetGlow().value, 0.0f);
    ClickControl("ID_DYNAMITE_READY_GLOW");
    soundManager.Update();
    EXPECT_EQ(Played(), Strings{"it_mismatch"});
    EXPECT_FALSE(field.IsBonusWaiting());
    EXPECT_EQ(credits.GetGrade(rtDynamite), 1);
}

// A ring that misses its row is reported and dropped; a row without a ring warns and still works.
TEST_F(BonusPanelTest, StrayAndMissingRings)
{
    LogWatch watch;
    CXMLFile file;
    const std::string xml =
        "<BonusesDialog>" + RingXml(48, 96, 24) +
        "<Ring id=\"ID_NOWHERE\"><graphics texture=\"Textures\\Interface\\BonusPanel.png\" "
        "tex_rect=\"384 0 448 64\"/></Ring></BonusesDialog>";
    file.LoadXML(xml.data(), xml.size());
    ASSERT_TRUE(panel.Load(file.SelectNode("/*")));
    EXPECT_TRUE(watch.Saw("Unrecognized bonus panel ring node ID_NOWHERE"));
    EXPECT_EQ(watch.Count("has no \"Ring\""), 7);
    EXPECT_NE(panel.GetRing(0), nullptr);
    EXPECT_EQ(panel.GetRing(1), nullptr);

    panel.OpenNow();
    SetGrade(btMagicWand, 1);
    PanelTick();
    EXPECT_EQ(Gains().size(), 1u);

    CRing ring;
    CXMLNode invalid;
    EXPECT_THROW(ring.Load(invalid), std::runtime_error);
}

// A ring grows from its begin size to its end size in "speed" frames, centred, then stops; a frame count
// of 0 or less grows in one frame, and a step that jumps past the end stops there.
TEST_F(BonusPanelTest, RingGrowth)
{
    struct Case
    {
        float begin, end, speed;
        int frames;
    };
    const Case cases[] = {
        {48, 96, 24, 24}, {96, 48, 4, 4}, {2, 12, 3, 3}, {2, 12, 0.3f, 1}, {20, 40, 0, 1}, {20, 40, -5, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.begin << " to " << c.end << " in " << c.speed);
        CXMLFile file;
        const std::string xml = RingXml(c.begin, c.end, c.speed);
        file.LoadXML(xml.data(), xml.size());
        CRing ring;
        ring.Load(file.SelectNode("/*"));
        ring.Play(1);
        ASSERT_TRUE(ring.IsGrowing());
        EXPECT_EQ(ring.GetSprite()->GetWidth(), c.begin);
        int frames = 0;
        while (ring.IsGrowing() && frames < 1000)
        {
            ring.Update();
            ++frames;
            if (ring.IsGrowing())
            {
                const CSprite& sprite = *ring.GetSprite();
                EXPECT_FLOAT_EQ(sprite.GetLeft() + sprite.GetWidth() / 2.0f, 100.0f);
                EXPECT_FLOAT_EQ(sprite.GetTop() + sprite.GetHeight() / 2.0f, 200.0f);
            }
        }
        EXPECT_EQ(frames, c.frames);
        // The same grade, or a lower one, never grows it again.
        ring.Play(1);
        EXPECT_FALSE(ring.IsGrowing());
    }
}
