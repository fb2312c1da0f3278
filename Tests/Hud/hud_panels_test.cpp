/*
 * Tests the level's HUD panels: the top panel and its bonus variant, the timer panel, the moves
 * column and the caption label. The fixture fills the global game value store with a scripted
 * value for each name the shipped panels show, and installs its own sound manager, so PanelFrame
 * can step a panel and then let the manager play that frame's samples for checking through sounds.
 * Panels load either from the shipped Settings\DialogsGame.xml through Shipped or from inline text
 * through Inline; both XML files are fixture members, so a returned node's file outlives the call.
 * Frame loops stop at fixed caps so a stuck animation fails rather than hangs.
 */
#include "Hud/hud_panels.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_pyro2.h"
#include "Gui/gui_button.h"
#include "Gui/gui_controls.h"
#include "Gui/gui_label.h"
#include "Gui/gui_sound.h"
#include "Support/dialog_fixture.h"
#include "Support/expect_throw.h"
#include "Support/fake_game_scene.h"
#include "Support/log_watch.h"
#include "Support/scripted_value.h"

namespace
{

using Strings = std::vector<std::string>;

// The game values the shipped panels show, as scripted stand-ins.
const char* const kPanelValues[] = {"VAL_SCORE",   "VAL_SCORE_2", "VAL_LEVEL",  "VAL_BONUS_LEVEL",
                                    "VAL_MONEY",   "VAL_STAFF",   "VAL_FOOD",   "VAL_TITLE",
                                    "VAL_TITLE_2", "VAL_LIVES",   "VAL_LIVES_2"};

// A small moves column: segments 10 pixels apart on a basis at (30, 500), a head and the count on top.
const char* const kMoverXml = R"(<MoverDialog>
  <Control type="IMAGE" id="ID_IMAGE_BASIS" left="30" top="500" width="56" height="24">
    <graphics texture="Textures\Interface\GamePanels.png" tex_rect="0 48 56 72"/>
  </Control>
  <Control type="IMAGE" id="ID_IMAGE_HEAD" left="38" top="464" width="40" height="36">
    <graphics texture="Textures\Interface\GamePanels.png" tex_rect="64 48 104 84"/>
  </Control>
  <Control type="LABEL" id="ID_MOVES_LEFT" left="58" top="440" caption="sMoverMoves"/>
  <Body><graphics texture="Textures\Interface\GamePanels.png" width="56" height="10" tex_rect="112 48 168 63"/></Body>
  <BodyExpl sound="ball_pop">
    <graphics texture="Textures\Interface\GamePanels.png" width="56" height="30" tex_rect="0 88 56 118">
      <animation file="Settings\Animations\MoverExpl.xml"/>
    </graphics>
  </BodyExpl>
  <BodyExplFast>
    <graphics texture="Textures\Interface\GamePanels.png" width="56" height="30" tex_rect="0 88 56 118">
      <animation file="Settings\Animations\MoverExplFast.xml"/>
    </graphics>
  </BodyExplFast>
  <Parameters body_step="10"/>
</MoverDialog>)";

class PanelTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Each name becomes a ScriptedValue owned by values for the whole test.
        for (const char* name : kPanelValues)
            values.push_back(std::make_unique<ScriptedValue>(name));
    }
    // Clears all four panels' controls before the fixture's members are destroyed.
    void TearDown() override
    {
        top.ClearControls();
        bonusTop.ClearControls();
        timer.ClearControls();
        mover.ClearControls();
    }

    CXMLNode Shipped(const char* element)
    {
        // Reloads the shipped file on every call, then returns the named child of its Dialogs
        // root.
        shipped.Load("Settings\\DialogsGame.xml");
        return shipped.SelectNode(std::string("//Dialogs/") + element);
    }
    CXMLNode Inline(const std::string& xml)
    {
        // Parses the text into inlineFile and returns its root element, whatever its name.
        inlineFile.LoadXML(xml.data(), xml.size());
        return inlineFile.SelectNode("/*");
    }

    // One frame of the scene for a panel: its tick, then the sound manager.
    void PanelFrame(CBaseDialog& panel)
    {
        // FrameOf steps the panel; manager.Update then plays what that frame queued, so
        // sounds.TakeSamples can see it.
        FrameOf(panel);
        manager.Update();
    }

    CSoundManager manager;
    // Each guard is declared after the object it installs, so the globals never point at an
    // unbuilt member; the panels come last.
    ScopedGlobal<CSoundManager> useManager{g_SoundManager, &manager};
    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore{g_GameValuesStorage, &store};
    std::vector<std::unique_ptr<ScriptedValue>> values;
    FakeGameScene scene;
    CXMLFile shipped;
    CXMLFile inlineFile;
    CGameTopPanel top;
    CGameBonusTopPanel bonusTop;
    CTimerPanel timer;
    CMoverPanel mover;
};

} // namespace

// Each shipped panel loads without a complaint, slides in from its own side at its own speed with
// "panel_up", and out again with "panel_down".
TEST_F(PanelTest, ShippedPanelsLoadCleanlyAndSlideFromTheirSides)
{
    LogWatch watch;
    struct Case
    {
        const char* element;
        CSlideableBaseDialog& panel;
        const IndicatorList& list;
        FloatPoint shown;
        float speed;
        std::size_t indicators;
        // The slide's steps, then the frame that finds it at rest.
        int framesToShow;
    };
    // Every panel hides at (0,0) and slides to its shown point. Frames to show are the distance
    // over the speed, rounded up, plus the resting frame: 80/2 + 1 = 41, 200/4 + 1 = 51, and 500/6
    // = 83.3, so 84 steps + 1 = 85. The top panels carry 7 and 4 indicators, the others none.
    const Case cases[] = {
        {"GameTopDialog", top, top.GetIndicators(), {0, 80}, 2, 7, 41},
        {"GameBonusTopDialog", bonusTop, bonusTop.GetIndicators(), {0, 80}, 2, 4, 41},
        {"TimerDialog", timer, timer.GetIndicators(), {-200, 0}, 4, 0, 51},
        {"MoverDialog", mover, mover.GetIndicators(), {0, -500}, 6, 0, 85},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        ASSERT_TRUE(c.panel.Load(Shipped(c.element)));
        const CSlideAnimator& slide = c.panel.GetSlide();
        // The hidden point is the same origin for every panel; only the shown point differs.
        EXPECT_EQ(slide.GetHidden().x, 0.0f);
        EXPECT_EQ(slide.GetHidden().y, 0.0f);
        EXPECT_EQ(slide.GetShown().x, c.shown.x);
        EXPECT_EQ(slide.GetShown().y, c.shown.y);
        EXPECT_EQ(slide.GetSpeed(), c.speed);
        EXPECT_EQ(c.list.size(), c.indicators);
        c.panel.Open();
        // Drawn first at the hidden point: above, right of or below its place.
        EXPECT_EQ(slide.GetOffset().x, -c.shown.x);
        EXPECT_EQ(slide.GetOffset().y, -c.shown.y);
        int frames = 0;
        // The frame count must match the expected slide exactly; the cap of 200 keeps a slide that
        // never lands from hanging.
        for (; !c.panel.IsShown() && frames < 200; ++frames)
            PanelFrame(c.panel);
        EXPECT_EQ(frames, c.framesToShow);
        // Exactly one panel_up per slide-in, however many frames it takes, and one panel_down per
        // slide-out.
        EXPECT_EQ(sounds.TakeSamples(), Strings{"panel_up"});
        c.panel.Hide();
        for (frames = 0; c.panel.IsVisible() && frames < 200; ++frames)
            PanelFrame(c.panel);
        EXPECT_EQ(sounds.TakeSamples(), Strings{"panel_down"});
    }
    // The city borrows the top panel with its relax button; a fast step must land on whole segments.
    EXPECT_NE(top.FindControl<CMenuButton>("ID_RELAX"), nullptr);
    // body_step must be a multiple of 3, the fast fall's pixels per frame.
    EXPECT_EQ(static_cast<int>(mover.GetBodyStep()) % 3, 0);
    EXPECT_NE(mover.FindControl("ID_IMAGE_HEAD"), nullptr);
    EXPECT_NE(mover.FindControl("ID_MOVES_LEFT"), nullptr);
    EXPECT_EQ(watch.Problems(), Strings{});
}

// The menu and relax buttons answer 4 and 5, and only while the panel is fully shown.
TEST_F(PanelTest, TopPanelButtonsAnswerOnlyWhileShown)
{
    const std::string button = R"(<Control type="BUTTON" id="%s" left="%d" top="20" width="116" height="40"
        kind="0"><Caption label="sTopMenu"/></Control>)";
    // Replaces the first %s and %d in a copy of the template, giving one button with its own id
    // and left edge.
    auto control = [&](const char* id, int left)
    {
        std::string xml = button;
        xml.replace(xml.find("%s"), 2, id);
        xml.replace(xml.find("%d"), 2, std::to_string(left));
        return xml;
    };
    // Both panel types run the same CLevelTopPanel code on identical inline XML.
    for (CLevelTopPanel* panel :
         {static_cast<CLevelTopPanel*>(&top), static_cast<CLevelTopPanel*>(&bonusTop)})
    {
        // ID_MENU spans x 500 to 616 and ID_RELAX 660 to 776, both y 20 to 60.
        ASSERT_TRUE(panel->Load(Inline("<GameTopDialog>" + control("ID_MENU", 500) +
                                       control("ID_RELAX", 660) + "</GameTopDialog>")));
        panel->Open();
        panel->OnClick(panel->GetControl("ID_MENU"));
        // Open only starts the slide; a click before it lands leaves the result at 0.
        EXPECT_EQ(panel->GetResult(), 0) << "still sliding in";
        panel->OpenNow();
        // (558, 40) is the centre of ID_MENU: 500 + 116/2 = 558, 20 + 40/2 = 40.
        ClickAt(*panel, 558, 40);
        EXPECT_EQ(panel->GetResult(), CLevelTopPanel::kResultMenu);
        // The result stays until reset by hand.
        panel->SetResult(0);
        // 718 = 660 + 58, the centre of ID_RELAX.
        ClickAt(*panel, 718, 40);
        EXPECT_EQ(panel->GetResult(), CLevelTopPanel::kResultRelax);
        panel->ClearControls();
    }
}

// A selected resource turns highlighted 20 frames after the start, normal 20 later, highlighted for good
// 20 after that; the others never blink, and stopping clears everything.
TEST_F(PanelTest, BlinkingToggles3TimesAndEndsHighlighted)
{
    ASSERT_TRUE(top.Load(Shipped("GameTopDialog")));
    top.OpenNow();
    for (int type : {0, 4})
        EXPECT_FALSE(top.GetBlink(type));
    // The three flags select types 1, 2 and 3 in order; types 0 and 4 are never touched.
    top.BlinkResources(true, false, true);
    std::vector<int> toggles;
    bool money = false;
    for (int frame = 1; frame <= 120; ++frame)
    {
        PanelFrame(top);
        // Records the frame of each change of type 1; type 3 must change on the same frames.
        if (top.GetBlink(1) != money)
        {
            money = top.GetBlink(1);
            toggles.push_back(frame);
        }
        EXPECT_EQ(top.GetBlink(3), money) << frame;
        EXPECT_FALSE(top.GetBlink(2)) << frame;
    }
    // Changes at 20, 40 and 60, then type 1 stays highlighted through frame 120.
    EXPECT_EQ(toggles, (std::vector<int>{20, 40, 60}));
    EXPECT_TRUE(top.GetBlink(1));
    for (int type : {0, 4})
        EXPECT_FALSE(top.GetBlink(type));
    top.StopBlinking();
    EXPECT_FALSE(top.GetBlink(1));
    EXPECT_FALSE(top.GetBlink(3));

    // A new start while highlighted begins from the normal look.
    top.BlinkResources(false, true, false);
    EXPECT_FALSE(top.GetBlink(2));
    // Twenty frames after the new start, type 2 turns highlighted, the same first interval as
    // before.
    for (int frame = 0; frame < 20; ++frame)
        PanelFrame(top);
    EXPECT_TRUE(top.GetBlink(2));
}

// The warning look shows only in play; the add-life animation wins over it while it plays, then the panel
// goes back to what the level's state says.
TEST_F(PanelTest, LifeIndicatorLooks)
{
    ASSERT_TRUE(top.Load(Shipped("GameTopDialog")));
    top.OpenNow();
    CLifeIndicator& life = top.GetLifeIndicator();
    struct Case
    {
        EGameMode mode;
        bool danger;
        bool shown;
    };
    // Only gmPlay with danger set shows the danger sprite; pause, cross and hint modes show the
    // normal one even with danger set.
    for (const Case& c : {Case{gmPlay, true, true}, Case{gmPause, true, false}, Case{gmCross, true, false},
                          Case{gmHint, true, false}, Case{gmPlay, false, false}})
    {
        SCOPED_TRACE(c.mode);
        scene.mode = c.mode;
        top.SetDanger(c.danger);
        EXPECT_EQ(life.IsDanger(), c.shown);
        EXPECT_EQ(life.GetShownSprite(), c.shown ? &life.GetDangerSprite() : &life.GetNormal());
    }

    scene.mode = gmPlay;
    top.SetDanger(true);
    // The add-life look overrides danger while its animation runs.
    top.AddLife();
    EXPECT_EQ(life.GetShownSprite(), &life.GetAddLifeSprite());
    int frames = 0;
    // Capped at 300 frames so an animation that never ends fails the check below instead of
    // hanging.
    for (; life.IsAddingLife() && frames < 300; ++frames)
        PanelFrame(top);
    EXPECT_GT(frames, 5);
    EXPECT_LT(frames, 300) << "the add-life animation ends by itself";
    // Danger is still set, so the danger look returns when the animation ends.
    EXPECT_EQ(life.GetShownSprite(), &life.GetDangerSprite());
}

TEST_F(PanelTest, AMissingLifeLookStopsTheLoad)
{
    const std::string look =
        R"(<graphics texture="Textures\Interface\GamePanels.png" tex_rect="0 0 40 40"/>)";
    struct Case
    {
        std::string xml;
        const char* message;
    };
    // Each case leaves out one of Normal, AddLife and Danger; the load must throw with text naming
    // the missing node.
    const Case cases[] = {
        {"<Common><Life><AddLife>" + look + "</AddLife><Danger>" + look + "</Danger></Life></Common>",
         "verify {normal_node.IsValid()} failed"},
        {"<Common><Life><Normal>" + look + "</Normal><Danger>" + look + "</Danger></Life></Common>",
         "verify {add_life_node.IsValid()} failed"},
        {"<Common><Life><Normal>" + look + "</Normal><AddLife>" + look + "</AddLife></Life></Common>",
         "verify {danger_node.IsValid()} failed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        CXMLFile file;
        file.LoadXML(c.xml.data(), c.xml.size());
        CLifeIndicator life;
        // EXPECT_THROW_TEXT checks both the exception type and its message.
        EXPECT_THROW_TEXT(life.Load(file), std::runtime_error, c.message);
    }
}

TEST_F(PanelTest, MoverBuildsItsColumnForTheMovesLeft)
{
    ASSERT_TRUE(mover.Load(Inline(kMoverXml)));
    auto* head = mover.GetControl<CMenuImage>("ID_IMAGE_HEAD");
    auto* label = mover.GetControl<CMenuLabel>("ID_MOVES_LEFT");
    // Before SetMoves there is no column, and its middle reads (0,0).
    EXPECT_TRUE(mover.GetBody().empty());
    EXPECT_EQ(mover.GetBodyMiddlePos().x, 0.0f);
    EXPECT_EQ(mover.GetBodyMiddlePos().y, 0.0f);

    // Four moves stack four segments up from the basis top at 500, 10 pixels each: tops 490, 480,
    // 470 and 460, all at left 30.
    mover.SetMoves(4);
    ASSERT_EQ(mover.GetBody().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(mover.GetBody()[i]->GetLeft(), 30.0f) << i;
        EXPECT_EQ(mover.GetBody()[i]->GetTop(), 500.0f - 10.0f * static_cast<float>(i + 1)) << i;
    }
    // The middle is segment index moves/2: 4/2 = 2, top 470; with one move, 1/2 = 0, top 490.
    EXPECT_EQ(mover.GetBodyMiddlePos().y, 470.0f) << "the third segment from the bottom";
    EXPECT_EQ(mover.GetHeadPos().x, 38.0f);
    // The head's loaded top 464 is lifted by the four segments' 40 pixels to 424; the label goes
    // from 440 to 400 by the same amount.
    EXPECT_EQ(mover.GetHeadPos().y, 424.0f);
    EXPECT_EQ(head->GetY(), 424.0f);
    EXPECT_EQ(label->GetY(), 400.0f);
    // The label's first parameter carries the move count.
    EXPECT_EQ(label->GetLabel().GetParam1(), ParamValue(4));

    // Rebuilt from the loaded places, not from where the last column left them.
    mover.SetMoves(1);
    EXPECT_EQ(mover.GetBodyMiddlePos().y, 490.0f);
    // 454 = 464 - 10, lifted by one segment only.
    EXPECT_EQ(head->GetY(), 454.0f);

    // With only a basis in the XML, moves are still counted and decremented, while the head
    // position stays (0,0).
    CMoverPanel bare;
    ASSERT_TRUE(bare.Load(Inline("<MoverDialog><Control type=\"IMAGE\" id=\"ID_IMAGE_BASIS\" left=\"30\" "
                                 "top=\"500\" width=\"56\" height=\"24\"/></MoverDialog>")));
    bare.SetMoves(3);
    EXPECT_EQ(bare.GetHeadPos().x, 0.0f);
    EXPECT_EQ(bare.GetHeadPos().y, 0.0f);
    bare.DecrementMoves();
    EXPECT_EQ(bare.GetMoves(), 2);
    bare.ClearControls();

    LogWatch watch;
    CMoverPanel broken;
    // Without ID_IMAGE_BASIS the load throws, and the log names the missing control.
    EXPECT_THROW_TEXT(broken.Load(Inline("<MoverDialog/>")), std::runtime_error, "Control not found");
    EXPECT_TRUE(watch.Saw("control 'ID_IMAGE_BASIS' not found"));
}

// The moves column of the longest bonus level shows every move in every language: each segment, the head
// and the count lie inside the window and clear of the panels the scene draws over the column, the bonus
// panel below and the top panel above.
TEST_F(PanelTest, ShippedMoverShowsEveryMoveOfTheLongestBonusLevel)
{
    // most is the highest moves value across the bonus levels listed in Episodes.xml, taking 10
    // for a level whose State gives none.
    int most = 0;
    CXMLNodeList bonusLevels = CXMLFile("Settings\\Episodes.xml").SelectNodes("//Episode/Bonus");
    for (int i = 0; i < bonusLevels.GetCount(); ++i)
    {
        CXMLFile level(bonusLevels[i].GetAttribute("file", ""));
        most = std::max(most, level.SelectNode("/Level/State").GetAttributeInt("moves", 10));
    }
    // Requires a level with more than 20 moves, so a tall column is what gets tested.
    ASSERT_GT(most, 20);

    std::vector<std::pair<std::string, FloatRect>> over;
    // The ID_BACK rectangle of each panel drawn over the column, built from its left, top, width
    // and height attributes.
    for (const char* panel : {"BonusesDialog", "GameBonusTopDialog"})
    {
        const CXMLNode back = Shipped(panel).SelectNode("Control[@id='ID_BACK']");
        ASSERT_TRUE(back.IsValid()) << panel;
        const float x = back.GetAttributeFloat("left", 0.0f);
        const float y = back.GetAttributeFloat("top", 0.0f);
        over.emplace_back(panel, FloatRect(x, y, x + back.GetAttributeFloat("width", 0.0f),
                                           y + back.GetAttributeFloat("height", 0.0f)));
    }
    const float width = static_cast<float>(engine.GetScreenWidth());
    const float height = static_cast<float>(engine.GetScreenHeight());

    // Checked per language, since the count's box depends on the selected text.
    for (unsigned lang = 0; lang < text.GetLanguageCount(); ++lang)
    {
        text.SelectLanguage(lang);
        SCOPED_TRACE(text.GetLanguage(lang).name);
        // Cleared before each reload, so Load runs on an empty panel.
        mover.ClearControls();
        ASSERT_TRUE(mover.Load(Shipped("MoverDialog")));
        mover.SetMoves(most);
        ASSERT_EQ(mover.GetBody().size(), static_cast<std::size_t>(most));

        std::vector<std::pair<std::string, FloatRect>> parts;
        for (std::size_t i = 0; i < mover.GetBody().size(); ++i)
        {
            const CSprite& segment = *mover.GetBody()[i];
            parts.emplace_back("segment " + std::to_string(i + 1),
                               FloatRect(segment.GetLeft(), segment.GetTop(),
                                         segment.GetLeft() + segment.GetWidth(),
                                         segment.GetTop() + segment.GetHeight()));
        }
        const auto* head = mover.GetControl<CMenuImage>("ID_IMAGE_HEAD");
        parts.emplace_back("head", FloatRect(head->GetX(), head->GetY(), head->GetX() + head->GetWidth(),
                                             head->GetY() + head->GetHeight()));
        CStaticLabel& count = mover.GetControl<CMenuLabel>("ID_MOVES_LEFT")->GetLabel();
        // Refresh builds the text so GetBox measures the real digits.
        count.Refresh();
        EXPECT_EQ(count.GetText(), std::to_string(most));
        parts.emplace_back("count", count.GetBox());

        for (const auto& [name, r] : parts)
        {
            EXPECT_TRUE(r.left >= 0.0f && r.top >= 0.0f && r.right <= width && r.bottom <= height)
                << name << " at " << r.left << "," << r.top << ".." << r.right << "," << r.bottom
                << " leaves the window";
            for (const auto& [panel, p] : over)
                EXPECT_FALSE(r.left < p.right && p.left < r.right && r.top < p.bottom && p.top < r.bottom)
                    << name << " at " << r.left << "," << r.top << ".." << r.right << "," << r.bottom
                    << " lies under " << panel;
        }
    }
}

// Moves made while a segment explodes wait their turn: the count drops at once, the explosions play one
// after another, and the column sinks one whole segment per move.
TEST_F(PanelTest, MoverQueuesMovesBehindARunningStep)
{
    ASSERT_TRUE(mover.Load(Inline(kMoverXml)));
    auto* head = mover.GetControl<CMenuImage>("ID_IMAGE_HEAD");
    auto* label = mover.GetControl<CMenuLabel>("ID_MOVES_LEFT");
    mover.OpenNow();
    // Three moves then three decrements: the count drops to 0 at once, one step starts and two
    // wait in the queue.
    mover.SetMoves(3);
    for (int i = 0; i < 3; ++i)
        mover.DecrementMoves();
    EXPECT_EQ(mover.GetMoves(), 0);
    EXPECT_EQ(label->GetLabel().GetParam1(), ParamValue(0));
    EXPECT_EQ(mover.GetQueuedSteps(), 2);
    // The running step has already taken one of the three segments, leaving 2.
    EXPECT_EQ(mover.GetBody().size(), 2u);
    EXPECT_TRUE(mover.IsBusy());
    // A fourth decrement at zero changes neither the count nor the queue.
    mover.DecrementMoves();
    EXPECT_EQ(mover.GetMoves(), 0) << "no moves left: nothing to take";
    EXPECT_EQ(mover.GetQueuedSteps(), 2);

    std::vector<int> explosions;
    int frames = 0;
    // Steps until the column is idle, noting the frame of each ball_pop sample, capped at 500
    // frames.
    for (; mover.IsBusy() && frames < 500; ++frames)
    {
        PanelFrame(mover);
        for (const std::string& sample : sounds.TakeSamples())
            if (sample == "ball_pop")
                explosions.push_back(frames);
    }
    EXPECT_LT(frames, 500);
    ASSERT_EQ(explosions.size(), 3u);
    for (std::size_t i = 1; i < explosions.size(); ++i)
        EXPECT_GE(explosions[i] - explosions[i - 1], 10) << "a step never overlaps the next";
    EXPECT_GE(frames, 30) << "three falls of ten frames";
    // 464 is the head's loaded top: each of the three steps lowered it by one body_step of 10.
    EXPECT_EQ(head->GetY(), 464.0f) << "the head sank back onto the basis";
    EXPECT_TRUE(mover.GetBody().empty());
    EXPECT_EQ(mover.GetCurrentExplosion()->IsVisible(), false);
}

// In fast mode the column falls three pixels a frame, so a step of 10 stops one pixel short; SetMoves
// ends fast mode.
TEST_F(PanelTest, FastMoverStepsStopShortByTheRemainder)
{
    ASSERT_TRUE(mover.Load(Inline(kMoverXml)));
    auto* head = mover.GetControl<CMenuImage>("ID_IMAGE_HEAD");
    mover.OpenNow();
    // Two moves put the head at 444 and the lower segment at 480.
    mover.SetMoves(2);
    mover.SetFast(true);
    // In fast mode a 10-pixel step moves 9 over three frames, so the head stops at 453 and the
    // remaining segment at 489.
    mover.DecrementMoves();
    for (int frames = 0; mover.IsBusy() && frames < 200; ++frames)
        PanelFrame(mover);
    EXPECT_FALSE(mover.IsBusy());
    EXPECT_EQ(head->GetY(), 444.0f + 9.0f);
    EXPECT_EQ(mover.GetBody()[0]->GetTop(), 480.0f + 9.0f);

    // SetMoves rebuilds from the loaded places, so the head starts at 444 again and a normal step
    // lands exactly on 454.
    mover.SetMoves(2);
    EXPECT_FALSE(mover.IsFast());
    mover.DecrementMoves();
    for (int frames = 0; mover.IsBusy() && frames < 200; ++frames)
        PanelFrame(mover);
    EXPECT_EQ(head->GetY(), 454.0f);
}

// Without an emitter or a sound the effect does nothing and leaves nothing behind; with them it starts
// one emitter at its place and plays its sound. Showing the panel rewinds the warning lamp.
TEST_F(PanelTest, TimerPanelEffectAndLamp)
{
    // Scoped slot for g_ParticleSystem, opened before the library is initialised and still held
    // when ShutdownParticleLibrary runs at the end.
    ulk::global_slot<CParticleSystem> particles(g_ParticleSystem, "the particle system");
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
    {
        CTimerPanel plain;
        ASSERT_TRUE(plain.Load(Inline("<TimerDialog/>")));
        plain.PlayBonusResourceEffect();
        // Update lets any queued sample play before the check that none was queued.
        manager.Update();
        EXPECT_EQ(plain.GetEffect(), nullptr);
        EXPECT_TRUE(sounds.TakeSamples().empty());
    }

    ASSERT_TRUE(timer.Load(Shipped("TimerDialog")));
    timer.PlayBonusResourceEffect();
    manager.Update();
    ASSERT_NE(timer.GetEffect(), nullptr);
    EXPECT_TRUE(timer.GetEffect()->HasEmitters());
    float x = 0, y = 0;
    const std::shared_ptr<CPyro2> first = timer.GetEffect();
    EXPECT_TRUE(first->GetEmitterPos(0, x, y));
    // 748, 264 is where the shipped TimerDialog places the effect's emitter.
    EXPECT_EQ(x, 748.0f);
    EXPECT_EQ(y, 264.0f);
    EXPECT_EQ(sounds.TakeSamples(), Strings{"bonus_image_change"});
    timer.PlayBonusResourceEffect();
    // Each call builds a new effect object rather than restarting the old one.
    EXPECT_NE(timer.GetEffect(), first) << "a new effect replaces the old one";

    auto* danger = timer.GetControl<CMenuImage>("ID_DANGER");
    danger->PlayAnimation();
    ASSERT_TRUE(danger->IsAnimating());
    // ShowNow stops the lamp's running animation.
    timer.ShowNow();
    EXPECT_FALSE(danger->IsAnimating());
    timer.ClearControls();
    // ClearControls also drops the effect.
    EXPECT_EQ(timer.GetEffect(), nullptr);
    ShutdownParticleLibrary();
}

// The caption grows 3 units a frame to its label's height, holds, then fades over 26 frames; a restart
// begins again from height 1.
TEST_F(PanelTest, CaptionGrowsHoldsAndFades)
{
    CCaptionLabel caption;
    caption.SetText("LivesLeft");
    caption.SetIntParam(2);
    // With no position set, the caption sits at (400, 300).
    EXPECT_EQ(caption.GetX(), 400.0f);
    EXPECT_EQ(caption.GetY(), 300.0f);
    for (int hold : {0, 5})
    {
        SCOPED_TRACE(hold);
        caption.SetHoldFrames(hold);
        caption.Start();
        // Each Draw is one frame: height is 1 at Start and 4 after the first Draw, reaching 40 by
        // the last frame.
        EXPECT_EQ(caption.GetWorkingStyle().height, 1.0f);
        std::vector<float> heights;
        std::vector<unsigned> alphas;
        int frames = 0;
        while (caption.IsRunning() && frames < 500)
        {
            heights.push_back(caption.GetWorkingStyle().height);
            alphas.push_back(caption.GetWorkingStyle().color >> 24);
            caption.Draw();
            ++frames;
        }
        // The run lasts hold + 26 frames; alpha is still 255 at frame index hold and 5 on the last
        // frame.
        EXPECT_EQ(frames, hold + 26);
        EXPECT_EQ(heights[1], 4.0f);
        EXPECT_EQ(heights.back(), 40.0f);
        EXPECT_EQ(alphas[static_cast<std::size_t>(hold)], 255u);
        EXPECT_EQ(alphas.back(), 5u);
        // Only the alpha byte, color >> 24, changes; the RGB part of the description stays fixed.
        EXPECT_EQ(caption.GetDesc().color & 0x00FFFFFF, 0x00F6E2A4u);
        // Once the run is over, Draw returns false.
        EXPECT_FALSE(caption.Draw());
    }
    caption.Start();
    caption.Draw();
    // A second Start mid-run goes back to height 1 and keeps the caption running.
    caption.Start();
    EXPECT_EQ(caption.GetWorkingStyle().height, 1.0f);
    EXPECT_TRUE(caption.IsRunning());
}
