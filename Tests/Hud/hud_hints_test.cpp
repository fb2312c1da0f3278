#include "Hud/hud_hints.h"

#include <set>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Gui/gui_sound.h"
#include "Project/Statistics/User.h"
#include "Support/dialog_fixture.h"
#include "Support/fake_game_scene.h"
#include "Support/log_watch.h"

namespace
{

// The idle move hint with its arrow under the panel, a lock hint without an arrow that waits 200 frames,
// and a layer hint that waits the default.
const char kHintsXml[] = R"(<Hints>
  <Hint id="100" sound="" delay="0">
    <Control type="PANEL" id="ID_BACK" left="100" top="100" width="200" height="80" kind="0"/>
    <Control type="BUTTON" id="ID_CONTINUE" left="150" top="140" width="100" height="30" kind="0"/>
    <Control type="IMAGE" id="ID_ANCHOR" left="190" top="180" width="20" height="20"/>
  </Hint>
  <Hint id="101" sound="int_panel_open">
    <Control type="PANEL" id="ID_BACK" left="100" top="100" width="200" height="80" kind="0"/>
    <Control type="BUTTON" id="ID_CONTINUE" left="150" top="140" width="100" height="30" kind="0"/>
    <Control type="IMAGE" id="ID_ANCHOR" left="110" top="180" width="20" height="20"/>
  </Hint>
  <Hint id="104" delay="200">
    <Control type="PANEL" id="ID_BACK" left="300" top="250" width="200" height="80" kind="0"/>
    <Control type="BUTTON" id="ID_CONTINUE" left="350" top="290" width="100" height="30" kind="0"/>
  </Hint>
</Hints>)";

class HintsTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        CXMLFile file;
        file.LoadXML(kHintsXml, sizeof(kHintsXml) - 1);
        hints.Load(file.SelectNode("/*"));
    }

    // One frame of the scene while a hint is up: the manager ticks it, then the frame's samples play.
    bool HintFrame()
    {
        EXPECT_TRUE(engine.BeginScene());
        const bool stays = hints.Update();
        EXPECT_TRUE(engine.EndScene());
        input.keyboard.EndTick();
        sound.Update();
        return stays;
    }

    void ExpectSeenForGood(int id)
    {
        EXPECT_FALSE(hints.IsShown());
        EXPECT_TRUE(user.IsHintShown(id));
        EXPECT_FALSE(hints.IsPending(id));
        EXPECT_EQ(scene.closed_hints, std::vector<int>{id});
    }

    CUser user;
    ScopedGlobal<CUser> userGuard{g_User, &user};
    CSoundManager sound;
    ScopedGlobal<CSoundManager> soundManagerGuard{g_SoundManager, &sound};
    FakeGameScene scene;
    ScopedGlobal<IGameScene> sceneGuard{g_GameScene, &scene};
    CHintsManager hints;
};

} // namespace

// Which requests reach the queue: pending ids once each, the idle move hint for a beginner even after it
// was seen, and nothing for seen ids or ids the file does not hold.
TEST_F(HintsTest, RequestQueuesPendingIdsOnceAndTheMoveHintForBeginners)
{
    struct Case
    {
        const char* name;
        std::vector<int> seen;
        bool smart;
        std::vector<int> requests;
        std::vector<int> queued;
    };
    const Case cases[] = {
        {"pending ids in request order", {}, false, {104, 101}, {104, 101}},
        {"the same id twice queues once", {}, false, {101, 101, 100, 101}, {101, 100}},
        {"a seen id is ignored", {101}, false, {101, 104}, {104}},
        {"an id without a record", {}, false, {999}, {}},
        {"seen move hint, beginner", {100}, false, {100}, {100}},
        {"seen move hint, after a chain", {100}, true, {100}, {}},
        {"unseen move hint, after a chain", {}, true, {100}, {100}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        user.GetProfileData() = ProfileData();
        for (int id : c.seen)
            user.SetHintShown(id);
        user.GetProfileData().pass_smart_test = c.smart;
        hints.RebuildPending(user);
        hints.ClearQueue();
        for (int id : c.requests)
            hints.Request(id);
        std::vector<int> taken;
        while (hints.HasQueued())
            taken.push_back(hints.TakeNext());
        EXPECT_EQ(taken, c.queued);
        EXPECT_EQ(hints.TakeNext(), 0);
    }
}

// A player who asked for no hints has none pending, yet a beginner still gets the idle move hint.
TEST_F(HintsTest, NotShowHintsLeavesOnlyTheMoveHintForBeginners)
{
    user.GetProfileData().not_show_hints = true;
    hints.RebuildPending(user);
    EXPECT_TRUE(hints.GetPending().empty());
    for (int id : {101, 104, 100})
        hints.Request(id);
    EXPECT_EQ(hints.TakeNext(), 100);
    EXPECT_FALSE(hints.HasQueued());

    user.GetProfileData().pass_smart_test = true;
    hints.Request(100);
    EXPECT_FALSE(hints.HasQueued());
}

// A queued hint the scene finds no target for is only dropped from the queue: it stays pending and can be
// asked for again. An id the file does not hold is dropped with a warning instead of stopping the level.
TEST_F(HintsTest, DroppedHintsStayPendingAndUnknownIdsWarn)
{
    hints.Request(104);
    EXPECT_EQ(hints.TakeNext(), 104);
    EXPECT_TRUE(hints.IsPending(104));
    hints.Request(104);
    EXPECT_EQ(hints.TakeNext(), 104);

    LogWatch watch;
    HintRect rect;
    EXPECT_FALSE(hints.GetHintRect(307, rect));
    EXPECT_FALSE(hints.Show(307, 0.0f, 0.0f));
    EXPECT_FALSE(hints.IsShown());
    EXPECT_EQ(watch.Count("hint 307 is not in"), 2);
    EXPECT_EQ(hints.GetDelay(307), 0);
}

// The box and anchor handed to the field come from the file; showing puts the arrow's tip on the target,
// while a hint without an arrow stays where the file put it.
TEST_F(HintsTest, ShowPutsTheAnchorOnTheTarget)
{
    HintRect rect;
    ASSERT_TRUE(hints.GetHintRect(101, rect));
    EXPECT_FLOAT_EQ(rect.rect.left, 100.0f);
    EXPECT_FLOAT_EQ(rect.rect.bottom, 200.0f);
    EXPECT_FLOAT_EQ(rect.anchor.x, 120.0f);
    EXPECT_FLOAT_EQ(rect.anchor.y, 200.0f);

    ASSERT_TRUE(hints.Show(101, 400.0f, 300.0f));
    EXPECT_EQ(hints.GetActiveId(), 101);
    const CBaseControl* anchor = hints.GetHints()[1].dialog->GetControl("ID_ANCHOR");
    EXPECT_FLOAT_EQ(anchor->GetX() + anchor->GetWidth() / 2, 400.0f);
    EXPECT_FLOAT_EQ(anchor->GetY() + anchor->GetHeight(), 300.0f);
    EXPECT_TRUE(HintFrame());
    EXPECT_EQ(sounds.TakeSamples(), std::vector<std::string>{"int_panel_open"});

    ASSERT_TRUE(hints.Show(104, 400.0f, 300.0f));
    EXPECT_FLOAT_EQ(hints.GetHints()[2].dialog->GetControl("ID_CONTINUE")->GetX(), 350.0f);
}

// The button, Enter (on the next frame) and Esc (at once) each close the hint for good: the player has
// seen it, it leaves the pending list and the scene restarts its countdown.
TEST_F(HintsTest, ButtonEnterAndEscCloseTheHintForGood)
{
    {
        SCOPED_TRACE("button");
        ASSERT_TRUE(hints.Show(104, 0.0f, 0.0f));
        EXPECT_TRUE(HintFrame());
        input.mouse.MoveTo(400, 305);
        input.mouse.left = true;
        EXPECT_TRUE(HintFrame());
        input.mouse.left = false;
        EXPECT_FALSE(HintFrame());
        ExpectSeenForGood(104);
        EXPECT_FALSE(hints.GetHints()[2].dialog->IsVisible());
        scene.closed_hints.clear();
    }
    {
        SCOPED_TRACE("Enter");
        ASSERT_TRUE(hints.Show(100, 400.0f, 300.0f));
        EXPECT_TRUE(HintFrame());
        hints.CloseActive();
        EXPECT_TRUE(hints.IsShown());
        EXPECT_FALSE(HintFrame());
        ExpectSeenForGood(100);
        scene.closed_hints.clear();
    }
    {
        SCOPED_TRACE("Esc");
        ASSERT_TRUE(hints.Show(101, 400.0f, 300.0f));
        EXPECT_TRUE(HintFrame());
        hints.CloseNow();
        ExpectSeenForGood(101);
        EXPECT_FALSE(hints.GetHints()[1].dialog->IsVisible());
        EXPECT_FALSE(HintFrame());
        EXPECT_EQ(scene.closed_hints, std::vector<int>{101});
    }
}

// After a hint closes the scene waits its delay, 30 frames when the file gives none; a paused countdown
// holds, and a busy field raises it without ever lowering it.
TEST_F(HintsTest, CountdownRunsTheHintsDelay)
{
    for (int id : {101, 104})
    {
        SCOPED_TRACE(id);
        const int delay = hints.GetDelay(id);
        const unsigned int frames = delay > 0 ? static_cast<unsigned int>(delay) : 30u;
        EXPECT_EQ(frames, id == 101 ? 30u : 200u);
        CFrameCountdown countdown;
        countdown.Start(frames);
        for (unsigned int i = 1; i < frames; ++i)
            countdown.Step();
        EXPECT_FALSE(countdown.Expired());
        countdown.SetPaused(true);
        countdown.Step();
        EXPECT_FALSE(countdown.Expired());
        countdown.SetPaused(false);
        countdown.Step();
        EXPECT_TRUE(countdown.Expired());
    }

    CFrameCountdown countdown;
    EXPECT_FALSE(countdown.Expired());
    countdown.RaiseTo(30);
    EXPECT_EQ(countdown.GetFrames(), 30u);
    countdown.Start(120);
    countdown.RaiseTo(30);
    EXPECT_EQ(countdown.GetFrames(), 120u);
}

// The shipped hints load without a complaint: every hint the field, the scene and the people can ask for
// (the city shop's too) is there, and each can be closed by its button.
TEST_F(HintsTest, ShippedHintsLoadCleanly)
{
    LogWatch watch;
    CHintsManager shipped;
    shipped.Load();
    std::set<int> expected = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114};
    for (int type = 10; type <= 17; ++type)
        for (int grade = 1; grade <= 4; ++grade)
            expected.insert(200 + 10 * (type - 10) + grade);
    CXMLFile balls("Settings\\Balls.xml");
    CXMLNodeList multiballs = balls.SelectNodes("//MultiBall");
    for (int i = 0; i < multiballs.GetCount(); ++i)
        expected.insert(1000 + multiballs[i].GetAttributeInt("graph_type", 0));
    CXMLFile people("Settings\\People.xml");
    CXMLNodeList men = people.SelectNodes("//People/Man");
    for (int i = 0; i < men.GetCount(); ++i)
        expected.insert(men[i].GetAttributeInt("hint_id", 0));

    std::set<int> loaded;
    for (const HintRecord& record : shipped.GetHints())
    {
        SCOPED_TRACE(record.id);
        loaded.insert(record.id);
        EXPECT_NE(record.dialog->FindControl("ID_CONTINUE"), nullptr);
    }
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(shipped.GetPending().size(), shipped.GetHints().size());
    EXPECT_EQ(watch.Problems(), std::vector<std::string>{});
}
