/*
 * Tests the level timer and the move counter of the game field. The GameTimer fixture loads the
 * game's timer panel from the dialog settings and binds the timer to it. It also installs a clock
 * the test moves and its own sound manager in place of the global one. Each test then loads a
 * level's State element and alternates clock moves with Update calls, driving the timer through
 * its filling, running, tallying and stopped modes. Sounds are checked by draining the recorded
 * calls, and warnings and failed checks are caught through a log watch. The move counter tests use
 * a recording panel instead of a dialog.
 */
#include "Project/GameField/GameTimer.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_label.h"
#include "Gui/gui_progress.h"
#include "Gui/gui_sound.h"
#include "Project/Statistics/User.h"
#include "Support/dialog_fixture.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/manual_clock.h"
#include "Support/scoped_global.h"

namespace
{

using Texts = std::vector<std::string>;

// The exception texts the timer's checks raise: the first when no bar is bound, the second when a
// level has no State element; the move counter raises the second as well.
const char* const kNoBar = "verify {time_bar_ != NULL} failed";
const char* const kNoState = "verify {timer_node.IsValid()} failed";

// The root element of a level file's text.
CXMLNode LevelRoot(const std::string& xml)
{
    // Parses text held in memory rather than a file on disk; the node is looked up by an absolute
    // path, so Level must be the root element.
    CXMLFile file;
    file.LoadXML(xml.data(), xml.size());
    return file.SelectNode("/Level");
}

// The root of a level file holding just a "State" element with these attributes.
CXMLNode LevelWithState(const std::string& attributes)
{
    // The attributes are pasted in as written, so each must be quoted XML; the tests below pass
    // min, max, pos, delta, delay and moves.
    return LevelRoot("<Level><State " + attributes + "/></Level>");
}

// A bar of 0..100 full at the start, one second a second.
const char* const kWorked = R"(min="0" max="100" pos="100" delta="-1" delay="1000")";

// The level timer bound to the game's own timer panel, on a clock the test moves, with the sound manager
// and a sound keeper that write down what sounds.
class GameTimer : public DialogTest
{
protected:
    // Loads the same TimerDialog the game uses, so ID_TIMER_BAR and the two danger lamps come from
    // the real settings; ASSERT_TRUE ends the setup before binding if the load fails.
    void SetUp() override
    {
        DialogTest::SetUp();
        CXMLFile file("Settings\\DialogsGame.xml");
        ASSERT_TRUE(dialog.Load(file.SelectNode("//Dialogs/TimerDialog")));
        timer.BindControls(dialog);
    }

    // Every level goes through LevelWithState, so the timer always sees a Level root with one
    // State child.
    void LoadLevel(const std::string& attributes) { timer.Load(LevelWithState(attributes)); }
    // Game ticks of 16 ms.
    void Tick(int ticks = 1)
    {
        // The clock moves before each Update, so the timer sees 16 ms pass every time; in the
        // worked bar the fill gains one unit per tick, 0 to 50 in 50 ticks.
        for (int i = 0; i < ticks; ++i)
        {
            clock.Advance(16);
            timer.Update();
        }
    }
    // Ticks until the fill is over; how many it took.
    int Fill()
    {
        int ticks = 0;
        // The 1000-tick cap keeps a fill that never ends from hanging the test; the count includes
        // the tick that leaves filling, so a fill to 100 returns 101.
        while (timer.GetMode() == tmFilling && ticks < 1000)
        {
            Tick();
            ++ticks;
        }
        return ticks;
    }
    // Moves the clock by a whole step of the running bar and ticks once.
    void Second()
    {
        // 1000 ms equals the worked bar's delay, so each call makes exactly one step there.
        clock.Advance(1000);
        timer.Update();
    }
    // The samples played and stopped since the last call, the queued ones sounding first.
    Texts Sounds()
    {
        // Updating the manager first lets queued samples start before the record is taken; rfind
        // from position 0 is a prefix test, so only play and stop calls are kept and other sound
        // calls cannot break the comparisons.
        manager.Update();
        Texts out;
        for (const std::string& call : sounds.Take())
            if (call.rfind("PlaySample", 0) == 0 || call.rfind("StopSample", 0) == 0)
                out.push_back(call);
        return out;
    }
    // Both accessors dereference the lookup unchecked, so they assume the bound dialog holds these
    // ids.
    CMenuProgressBar& Bar() { return *dialog.GetControl<CMenuProgressBar>("ID_TIMER_BAR"); }
    CMenuImage& Lamp(const char* id) { return *dialog.GetControl<CMenuImage>(id); }
    // Which lamp shows: "off", "danger", or something wrong.
    std::string LampShown()
    {
        const bool off = Lamp("ID_DANGER_OFF").IsVisible();
        const bool danger = Lamp("ID_DANGER").IsVisible();
        // Exactly one lamp must be visible; equal visibility either way is reported as a fault
        // rather than mapped to a lamp.
        return off == danger ? "both or none" : off ? "off" : "danger";
    }

    // The scoped helpers install this clock and sound manager for the fixture's life; the timer is
    // declared last, so it is destroyed before they restore the globals.
    ManualClock clock;
    ScopedClock useClock{clock};
    CSoundManager manager;
    ScopedGlobal<CSoundManager> useManager{g_SoundManager, &manager};
    CGameTimer timer;
};

TEST_F(GameTimer, FillsInAHundredTicksThenStepsOnceASecondWarningAsTimeRunsLow)
{
    // The fill goes at one unit per 16 ms tick whatever the bar's delay, and running starts only
    // on the tick after the bar reaches its start.
    LoadLevel(kWorked);
    EXPECT_EQ(timer.GetMode(), tmFilling);
    EXPECT_EQ(timer.GetCurrent(), 0.0f) << "the fill starts at the empty end";
    Tick(50);
    EXPECT_EQ(timer.GetCurrent(), 50.0f);
    EXPECT_EQ(Bar().GetPosition(), 50);
    Tick(50);
    EXPECT_EQ(timer.GetCurrent(), 100.0f);
    EXPECT_EQ(timer.GetMode(), tmFilling);
    Tick();
    ASSERT_EQ(timer.GetMode(), tmRunning);
    EXPECT_EQ(Sounds(), Texts{});

    // 999 ms then 1 ms shows the first step comes exactly one whole delay after running began.
    clock.Advance(999);
    timer.Update();
    EXPECT_EQ(timer.GetCurrent(), 100.0f) << "a step waits for the whole delay";
    clock.Advance(1);
    timer.Update();
    EXPECT_EQ(timer.GetCurrent(), 99.0f);
    EXPECT_EQ(Bar().GetPosition(), 99);

    // Where the warning changes on the way down: 30 %, 20 %, 10 %, and off with less than a step left.
    std::vector<std::pair<float, int>> changes;
    // From 99, 99 steps bring the bar to its minimum of 0; only changes are kept, each paired with
    // the bar's value when it happened.
    int warning = timer.GetWarning();
    for (int second = 0; second < 99; ++second)
    {
        Second();
        if (timer.GetWarning() != warning)
        {
            warning = timer.GetWarning();
            changes.emplace_back(timer.GetCurrent(), warning);
        }
        // This drain covers the whole way down from 99, so exactly one sample is expected: the one
        // played as level 1 came on at 30, five steps before a second blink would be due.
        if (timer.GetCurrent() == 25.0f)
        {
            EXPECT_TRUE(timer.IsWarningOn());
            EXPECT_EQ(LampShown(), "danger");
            EXPECT_EQ(Sounds(), Texts{"PlaySample time_warning"}) << "the warning sounds as it comes on";
        }
    }
    EXPECT_EQ(changes, (std::vector<std::pair<float, int>>{{30.0f, 1}, {20.0f, 2}, {10.0f, 3}, {0.0f, 0}}));
    EXPECT_EQ(timer.GetCurrent(), timer.GetMin()) << "time is up";
    EXPECT_FALSE(timer.IsWarningOn());
    EXPECT_EQ(LampShown(), "off");
    Second();
    EXPECT_EQ(timer.GetCurrent(), 0.0f) << "the bar stops at its minimum";
}

TEST_F(GameTimer, PausedTimerStillFillsButHoldsItsRunningStep)
{
    // The game field pauses the timer every tick while the level's start sequence runs.
    LoadLevel(kWorked);
    // Pause is called before every Update, as the game field does during the start sequence.
    int ticks = 0;
    while (timer.GetMode() == tmFilling && ticks < 1000)
    {
        clock.Advance(16);
        timer.Pause(true);
        timer.Update();
        ++ticks;
    }
    // 101 is the same count as an unpaused fill, so the pause does not slow filling.
    EXPECT_EQ(ticks, 101);
    // 300 paused ticks, 4.8 s, pass with no step.
    for (int i = 0; i < 300; ++i)
    {
        clock.Advance(16);
        timer.Pause(true);
        timer.Update();
    }
    EXPECT_EQ(timer.GetCurrent(), 100.0f);
    // The first pause came 16 ms into the step; the rest of the step runs from the resume.
    timer.Pause(false);
    // 1000 - 16 - 1 = 983 ms leaves the step one millisecond short of the 984 still owed.
    clock.Advance(1000 - 16 - 1);
    timer.Update();
    EXPECT_EQ(timer.GetCurrent(), 100.0f) << "the time paused does not count";
    clock.Advance(1);
    timer.Update();
    EXPECT_EQ(timer.GetCurrent(), 99.0f);

    // Freezing holds the bar through two whole delays; after unfreezing, the next whole delay
    // makes one step.
    timer.SetFrozen(true);
    Second();
    Second();
    EXPECT_EQ(timer.GetCurrent(), 99.0f) << "a frozen bar does not step";
    timer.SetFrozen(false);
    Second();
    EXPECT_EQ(timer.GetCurrent(), 98.0f);
}

TEST_F(GameTimer, FillGoesOnWhenPausedTheMomentItStepped)
{
    // The level scene updates the timer and the game field pauses it in the same frame, often within the
    // same millisecond: the fill must not stall at the empty end, or the level times out as it starts.
    LoadLevel(kWorked);
    int ticks = 0;
    while (timer.GetMode() == tmFilling && ticks < 1000)
    {
        clock.Advance(16);
        timer.Update();
        // Pausing right after each Update, at the same clock reading, is the order that could
        // stall the fill.
        timer.Pause(true);
        ++ticks;
    }
    // 102 allows one tick of slack over the 101 an unpaused fill takes.
    EXPECT_LE(ticks, 102);
    EXPECT_EQ(timer.GetCurrent(), 100.0f);
}

TEST_F(GameTimer, AddedTimeFlowsOntoTheBarAHundredthOfItATick)
{
    // Starting at 50 leaves room above the bar for the added time.
    LoadLevel(R"(min="0" max="100" pos="50" delta="-1" delay="1000")");
    Fill();
    timer.AddTime(15);
    std::vector<float> bar;
    for (int i = 0; i < 16; ++i)
    {
        Tick();
        bar.push_back(timer.GetCurrent());
    }
    // The 15 units move on at one per tick, a hundredth of the 0..100 range, reaching 65 on the
    // fifteenth tick; the sixteenth has nothing left to add.
    EXPECT_EQ(bar, (std::vector<float>{51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 65}));
    EXPECT_EQ(timer.GetPending(), 0.0f);
}

TEST_F(GameTimer, AddedTimeWaitsForAWholeStepOfRoomAtTheTop)
{
    // On a full bar the added 3 stay pending yet count in the time left, 100 + 3; when a step
    // takes one unit off, one pending unit refills it at once, leaving 2 pending and 102 left.
    LoadLevel(kWorked);
    Fill();
    timer.AddTime(3);
    Tick();
    EXPECT_EQ(timer.GetCurrent(), 100.0f);
    EXPECT_EQ(timer.GetPending(), 3.0f) << "no room on a full bar";
    EXPECT_EQ(timer.GetTimeLeft(), 103.0f);
    Second();
    EXPECT_EQ(timer.GetCurrent(), 100.0f) << "the step's room is filled at once";
    EXPECT_EQ(timer.GetPending(), 2.0f);
    EXPECT_EQ(timer.GetTimeLeft(), 102.0f);
}

TEST_F(GameTimer, TallyRunsTheRestOutOneHundredthATickWithItsSound)
{
    // Tallying takes one unit per tick off the bar into a tally that TakeTally hands out and
    // resets, with a looping sound until the bar is empty.
    LoadLevel(R"(min="0" max="100" pos="40" delta="-1" delay="1000")");
    Fill();
    ASSERT_EQ(timer.GetCurrent(), 40.0f);
    // Draining here keeps anything played during the fill out of the later check.
    Sounds();
    timer.SetMode(tmTallying);
    Tick(10);
    EXPECT_EQ(timer.TakeTally(), 10.0f);
    EXPECT_EQ(timer.TakeTally(), 0.0f) << "taking empties it";
    Tick(30);
    EXPECT_EQ(timer.GetCurrent(), 0.0f);
    EXPECT_EQ(timer.TakeTally(), 30.0f);
    EXPECT_EQ(timer.GetMode(), tmTallying);
    // One play call over 40 ticks: the loop starts once with the tally, not on each tick.
    EXPECT_EQ(Sounds(), Texts{"PlaySample time_left"});
    Tick();
    // Stopped comes on the tick after the bar reaches 0, as running does after a fill.
    EXPECT_EQ(timer.GetMode(), tmStopped);
    EXPECT_EQ(timer.TakeTally(), 0.0f);
    EXPECT_EQ(Sounds().size(), 1u) << "the loop stops with the tally";
}

// The lamp blinks once per warning; between blinks the quiet lamp shows until the next one is due.
TEST_F(GameTimer, WarningLampBlinksAtTheLevelsPace)
{
    dialog.ShowNow();
    // blinkOut advances frames and the clock together until the danger lamp stops animating,
    // capped at 200 so a blink that never ends fails instead of hanging.
    auto blinkOut = [&]
    {
        int frames = 0;
        while (Lamp("ID_DANGER").IsAnimating() && frames < 200)
        {
            Frame();
            clock.Advance(16);
            timer.Update();
            ++frames;
        }
        return frames;
    };

    timer.SetWarning(1);
    EXPECT_EQ(LampShown(), "danger");
    EXPECT_EQ(Sounds(), Texts{"PlaySample time_warning"});
    const int blink = blinkOut();
    EXPECT_GT(blink, 10);
    EXPECT_LT(blink, 200) << "a blink ends by itself";
    EXPECT_EQ(LampShown(), "off");
    // The pause between blinks runs from when the warning came on: 10000 ms less the blink's 16 ms
    // per frame, one short, leaves the lamp off and silent; the last ms brings the next blink.
    clock.Advance(10000 - 16 * blink - 1);
    timer.Update();
    EXPECT_EQ(LampShown(), "off");
    EXPECT_EQ(Sounds(), Texts{});
    clock.Advance(1);
    timer.Update();
    EXPECT_EQ(LampShown(), "danger") << "level 1 blinks every 10 s";
    EXPECT_EQ(Sounds(), Texts{"PlaySample time_warning"});

    // Level 0 shows the off lamp at once, without an Update.
    timer.SetWarning(0);
    EXPECT_EQ(LampShown(), "off");
    EXPECT_FALSE(timer.IsWarningOn());
    timer.SetWarning(3);
    EXPECT_EQ(Sounds(), Texts{"PlaySample time_warning"});
    // At level 3 the next sample comes on the same frame count the level 1 blink took, and the
    // danger lamp stays up throughout.
    int frames = 0;
    Texts heard;
    while (heard.empty() && frames < 200)
    {
        Frame();
        clock.Advance(16);
        timer.Update();
        heard = Sounds();
        ++frames;
        ASSERT_EQ(LampShown(), "danger") << "at level 3 the quiet lamp never shows";
    }
    EXPECT_EQ(heard, Texts{"PlaySample time_warning"});
    EXPECT_EQ(frames, blink) << "level 3 blinks again as soon as a blink ends";

    timer.SetWarning(0);
    // Turning the warning off and updating leaves the off lamp and no sound.
    clock.Advance(16);
    timer.Update();
    EXPECT_EQ(LampShown(), "off");
    EXPECT_EQ(Sounds(), Texts{});
}

TEST_F(GameTimer, SavesWholeSecondsLeft)
{
    struct Case
    {
        const char* what;
        const char* state;
        std::function<void()> play;
        int saved;
    };
    // Worked cases: 40 less half a unit is 39.5, saved as 39000; start 60 over min 10 is 50 s
    // though only five fill ticks ran; 100 on the bar plus 30 pending is 130 s; 40 less 10 tallied
    // units is 30 s.
    const std::vector<Case> cases = {
        {"running, the fraction of a second is dropped", R"(min="0" max="100" pos="40" delta="-0.5")",
         [&]
         {
             Fill();
             Second();
         },
         39000},
        {"still filling: the level's start, not the whole bar", R"(min="10" max="100" pos="60" delta="-1")",
         [&] { Tick(5); }, 50000},
        {"still filling a restored level: its time, excess included", kWorked,
         [&]
         {
             CSavedLevel restored;
             restored.remained_time = 130000;
             timer.LoadState(restored);
             Tick(5);
         },
         130000},
        {"tallying", R"(min="0" max="100" pos="40" delta="-1")",
         [&]
         {
             Fill();
             timer.SetMode(tmTallying);
             Tick(10);
         },
         30000},
        {"a mode past tallying writes nothing", kWorked, [&] { timer.SetMode(4); }, -1},
    };
    // Every case loads its level into the same timer, so the expected values rely on Load starting
    // each level afresh.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoadLevel(c.state);
        c.play();
        CSavedLevel saved;
        // -1 marks the field untouched, which the last case expects.
        saved.remained_time = -1;
        timer.SaveState(saved);
        EXPECT_EQ(saved.remained_time, c.saved);
    }
}

TEST_F(GameTimer, RestoredLevelFillsToItsSavedTime)
{
    // 45999 ms becomes a start of 45, whole units only; the fill takes 46 ticks, 45 of filling and
    // the one that leaves the mode.
    LoadLevel(kWorked);
    CSavedLevel saved;
    saved.remained_time = 45999;
    timer.LoadState(saved);
    EXPECT_EQ(timer.GetStart(), 45.0f);
    EXPECT_EQ(Bar().GetPosition(), 45);
    EXPECT_EQ(Fill(), 46);
    EXPECT_EQ(timer.GetCurrent(), 45.0f) << "not the level's start of 100";
    EXPECT_EQ(timer.GetTimeLeft(), 45.0f);
}

TEST_F(GameTimer, SavedTimeBeyondTheBarWaitsAsAddedTime)
{
    // 130 s on a 100-unit bar: the bar starts full and the 30 beyond it wait as pending time; one
    // step later the bar is topped up from them, leaving 129 s, saved as 129000.
    LoadLevel(kWorked);
    CSavedLevel saved;
    saved.remained_time = 130000;
    timer.LoadState(saved);
    EXPECT_EQ(timer.GetStart(), 100.0f);
    EXPECT_EQ(timer.GetPending(), 30.0f);
    Fill();
    EXPECT_EQ(timer.GetTimeLeft(), 130.0f);
    Second();
    EXPECT_EQ(timer.GetCurrent(), 100.0f) << "the excess tops the bar up as it runs";
    EXPECT_EQ(timer.GetTimeLeft(), 129.0f);
    timer.SaveState(saved);
    EXPECT_EQ(saved.remained_time, 129000);
}

TEST_F(GameTimer, LevelStateIsCheckedAndRepaired)
{
    struct Case
    {
        const char* state;
        float min, max, start;
        Texts warnings; // parts of the warning lines, in order
    };
    // Bad states are logged and repaired: min 10 over max 5 moves max to 11 and raises the start
    // to 10; starts outside the range are clamped to its ends; a positive delta is only warned
    // about; a State with no attributes gets 0..1 and delta 1.
    const std::vector<Case> cases = {
        {kWorked, 0, 100, 100, {}},
        {R"(min="10" max="5" pos="7" delta="-1")",
         10,
         11,
         10,
         {"min_pos_ <= max_pos_ + 1.0f", "min_pos_ <= start_pos_"}},
        {R"(min="0" max="100" pos="150" delta="-1")", 0, 100, 100, {"start_pos_ <= max_pos_"}},
        {R"(min="0" max="100" pos="-5" delta="-1")", 0, 100, 0, {"min_pos_ <= start_pos_"}},
        {R"(min="0" max="100" pos="50" delta="2")",
         0,
         100,
         50,
         {"State delta=\"2\" is positive; levels count down"}},
        {"", 0, 1, 0, {"State delta=\"1\" is positive"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        LogWatch watch;
        LoadLevel(c.state);
        EXPECT_EQ(timer.GetMin(), c.min);
        EXPECT_EQ(timer.GetMax(), c.max);
        EXPECT_EQ(timer.GetStart(), c.start);
        EXPECT_EQ(timer.GetMode(), tmFilling);
        Texts problems = watch.Problems();
        ASSERT_EQ(problems.size(), c.warnings.size()) << testing::PrintToString(problems);
        for (std::size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].find(c.warnings[i]), std::string::npos) << problems[i];
    }

    // A level with no State element is not repaired: Load logs the failed check and throws.
    LogWatch watch;
    EXPECT_THROW_TEXT(timer.Load(LevelRoot("<Level><Field/></Level>")), std::runtime_error, kNoState);
    EXPECT_TRUE(watch.Saw("timer_node.IsValid()"));
}

TEST_F(GameTimer, UnboundTimerRefusesWhatNeedsTheBar)
{
    LoadLevel(kWorked);
    // After Unbind each of these four needs the bar, so each logs and throws the missing-bar
    // check.
    timer.Unbind();
    CSavedLevel saved;
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"Load", [&] { LoadLevel(kWorked); }},
        {"Update", [&] { timer.Update(); }},
        {"LoadState", [&] { timer.LoadState(saved); }},
        {"GetBarPosition", [&] { timer.GetBarPosition(); }},
    };
    for (const auto& [name, action] : actions)
    {
        SCOPED_TRACE(name);
        LogWatch watch;
        EXPECT_THROW_TEXT(action(), std::runtime_error, kNoBar);
        EXPECT_TRUE(watch.Saw("time_bar_ != NULL"));
    }
    timer.SaveState(saved);
    EXPECT_EQ(saved.remained_time, 100000) << "saving needs no bar";
}

TEST_F(GameTimer, BarMustBeAProgressBarAndTheLampsMayBeMissing)
{
    // A bar id bound to an image control fails the cast when bound and throws.
    RecordingDialog wrong;
    {
        const std::string xml = R"(<D><Control type="IMAGE" id="ID_TIMER_BAR" width="8" height="8"/></D>)";
        CXMLFile file;
        file.LoadXML(xml.data(), xml.size());
        ASSERT_TRUE(wrong.Load(file.SelectNode("/D")));
    }
    LogWatch watch;
    EXPECT_THROW_TEXT(timer.BindControls(wrong), std::runtime_error, "Bad control cast");
    EXPECT_TRUE(watch.Saw("Error: control 'ID_TIMER_BAR' has different type!"));

    dialog.ClearControls();
    ASSERT_TRUE(
        Load(R"(<D><Control type="PROGRESS_BAR" id="ID_TIMER_BAR" width="22" height="128" kind="1"/></D>)"));
    // With a bar but no lamps, binding succeeds, the danger image stays null and the warning still
    // sounds.
    timer.BindControls(dialog);
    EXPECT_EQ(timer.GetDangerImage(), nullptr);
    timer.SetWarning(2);
    timer.Update();
    EXPECT_EQ(Sounds(), Texts{"PlaySample time_warning"}) << "without lamps the warning only sounds";
    // Three seconds on, level 2 has sounded once more.
    clock.Advance(3000);
    timer.Update();
    EXPECT_EQ(Sounds(), Texts{"PlaySample time_warning"});
    wrong.ClearControls();
}

// The timer outlives the scene whose panel it binds: the panel's controls stay with it.
TEST_F(GameTimer, KeepsWorkingAfterItsPanelIsGone)
{
    // The panel is destroyed before the level loads, so the later calls reach the controls only
    // through the timer; the lamp pointer taken before the reset is checked after it.
    auto panel = std::make_unique<RecordingDialog>();
    {
        CXMLFile file("Settings\\DialogsGame.xml");
        ASSERT_TRUE(panel->Load(file.SelectNode("//Dialogs/TimerDialog")));
    }
    timer.BindControls(*panel);
    CMenuImage* lamp = timer.GetDangerImage();
    ASSERT_NE(lamp, nullptr);
    panel.reset();
    LoadLevel(kWorked);
    Tick(3);
    timer.SetWarning(1);
    timer.Update();
    EXPECT_TRUE(lamp->IsVisible());
    timer.GetBarPosition();
    timer.Unbind();
    EXPECT_EQ(timer.GetDangerImage(), nullptr);
}

// A mover panel that writes down what it is told.
class RecordingMoverPanel : public IMoverPanel
{
public:
    void SetMoves(int moves) override { calls.push_back("SetMoves " + std::to_string(moves)); }
    void DecrementMoves() override { calls.push_back("DecrementMoves"); }
    void SetFast(bool fast) override { calls.push_back(fast ? "SetFast on" : "SetFast off"); }
    // busy is set by the test; the fixed positions differ from the counter's zero answers when no
    // panel is bound.
    bool IsBusy() const override { return busy; }
    FloatPoint GetHeadPos() const override { return {400.0f, 120.0f}; }
    FloatPoint GetBodyMiddlePos() const override { return {400.0f, 300.0f}; }

    Texts calls;
    bool busy = false;
};

TEST(MoveCounter, CountsTheLevelsMovesDownToZeroAndRestoresTheRest)
{
    RecordingMoverPanel panel;
    CMoveCounter counter;
    counter.SetPanel(&panel);
    // Load reports the allowance to the panel at once.
    counter.Load(LevelWithState(R"(moves="3")"));
    EXPECT_EQ(counter.GetMoves(), 3);
    EXPECT_EQ(counter.GetMovesLeft(), 3);
    EXPECT_EQ(panel.calls, Texts{"SetMoves 3"});
    panel.calls.clear();
    // Decrement stops at zero and tells the panel only of moves actually taken, three of the four.
    for (int i = 0; i < 4; ++i)
        counter.Decrement();
    EXPECT_EQ(counter.GetMovesLeft(), 0) << "the fourth release finds none left";
    EXPECT_EQ(panel.calls, Texts(3, "DecrementMoves"));

    CSavedLevel saved;
    // -1 shows that SaveState wrote the 0.
    saved.moves_left = -1;
    counter.SaveState(saved);
    EXPECT_EQ(saved.moves_left, 0);
    panel.calls.clear();
    saved.moves_left = 2;
    // LoadState replaces the moves left, keeps the level's allowance of 3 and reports the new
    // count to the panel.
    counter.LoadState(saved);
    EXPECT_EQ(counter.GetMovesLeft(), 2);
    EXPECT_EQ(counter.GetMoves(), 3);
    EXPECT_EQ(panel.calls, Texts{"SetMoves 2"});
}

TEST(MoveCounter, AsksThePanelWhenOneIsBoundAndManagesWithout)
{
    // With no panel bound the counter still counts, answers zero positions and is never busy.
    CMoveCounter counter;
    counter.Load(LevelWithState(""));
    EXPECT_EQ(counter.GetMoves(), 10) << "the default allowance";
    counter.Decrement();
    counter.SetFastSteps();
    EXPECT_EQ(counter.GetMovesLeft(), 9);
    EXPECT_EQ(counter.GetHeadPos(), FloatPoint(0.0f, 0.0f));
    EXPECT_EQ(counter.GetBodyPos(), FloatPoint(0.0f, 0.0f));
    EXPECT_FALSE(counter.IsPanelBusy());

    RecordingMoverPanel panel;
    counter.SetPanel(&panel);
    panel.busy = true;
    EXPECT_TRUE(counter.IsPanelBusy());
    EXPECT_EQ(counter.GetHeadPos(), FloatPoint(400.0f, 120.0f));
    EXPECT_EQ(counter.GetBodyPos(), FloatPoint(400.0f, 300.0f));
    counter.SetFastSteps();
    EXPECT_EQ(panel.calls, Texts{"SetFast on"});
    // Once unbound again, Decrement makes no panel call.
    counter.SetPanel(nullptr);
    counter.Decrement();
    EXPECT_EQ(panel.calls.size(), 1u);

    LogWatch watch;
    // A Level with no State element throws the same check as the timer.
    EXPECT_THROW_TEXT(counter.Load(LevelRoot("<Level/>")), std::runtime_error, kNoState);
}

} // namespace
