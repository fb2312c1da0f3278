/*
 * Tests the score-winding pieces. CValueAnimator steps a float from a start to a target over a
 * step count and loops a counting sound through the global sound keeper. ScoreWinder elements bind
 * a figure to labels as a counter, a time or a fixed text. A group shows, starts and updates its
 * elements and reports when all are done. A progress element counts a named game value shown
 * through an indicator. ScoreTest puts a FakeSoundKeeper in the global slot so sound calls come
 * back as strings, and ProgressElementTest adds a game values storage and a watched value named
 * bonus.
 */
#include "Gui/gui_score.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_label.h"
#include "Support/dialog_fixture.h"
#include "Support/fake_sound_keeper.h"
#include "Support/scoped_global.h"
#include "Support/scripted_value.h"

namespace
{

using Strings = std::vector<std::string>;

// Steps the animator until it lands (at most `limit` times); how many steps that took.
int StepsToLand(CValueAnimator& animator, std::vector<float>* seen = nullptr, int limit = 1000)
{
    // The limit turns an animator that never lands into a failed count instead of an endless loop.
    int steps = 0;
    while (animator.IsActive() && steps < limit)
    {
        animator.Step();
        ++steps;
        if (seen)
            seen->push_back(animator.GetCurrent());
    }
    return steps;
}

class ScoreTest : public testing::Test
{
protected:
    FakeSoundKeeper sounds;
    ScopedGlobal<ISoundKeeper> useSounds{g_SoundKeeper, &sounds};
};

} // namespace

TEST_F(ScoreTest, FiguresLandExactlyOnTheirTargetInTheirSteps)
{
    struct Case
    {
        float start, target;
        int steps;
        int landsBy;
    };
    // A start equal to its target, or a step count of 0 or below, lands in one step; real runs
    // take 50 steps, with one step of slack.
    for (Case c : {Case{0, 1000, 50, 51}, Case{0, 7, 50, 51}, Case{1000, 0, 50, 51}, Case{5, 5, 50, 1},
                   Case{0, 10, 0, 1}, Case{0, 10, -3, 1}})
    {
        SCOPED_TRACE(c.target);
        CValueAnimator animator;
        animator.Reset(c.start, c.target, c.steps);
        std::vector<float> seen;
        int steps = StepsToLand(animator, &seen);
        EXPECT_LE(steps, c.landsBy);
        EXPECT_GE(steps, c.landsBy == 1 ? 1 : 50);
        EXPECT_EQ(animator.GetCurrent(), c.target);
        if (c.target == 1000 && c.start == 0)
        {
            // 1000 over 50 steps is 20 per step, so the 25th value (index 24) is 500.
            EXPECT_FLOAT_EQ(seen[0], 20.0f);
            EXPECT_FLOAT_EQ(seen[24], 500.0f);
        }
        if (c.target == 7)
        {
            // 7 over 50 steps is 0.14 per step, and 7 × 0.14 = 0.98, so the first seven values
            // still truncate to 0.
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(static_cast<int>(seen[static_cast<std::size_t>(i)]), 0) << i;
        }
    }
}

TEST_F(ScoreTest, TheCountingSoundLoopsWhileCountingAndIsNotStartedAgainAfter)
{
    CValueAnimator animator;
    // Init loads the counting sample at once, before any step.
    animator.Init(0, 100, 4, "int_label_counter");
    EXPECT_EQ(sounds.Take(), Strings{"LoadSample int_label_counter"});
    animator.Step();
    EXPECT_EQ(sounds.Take(), Strings{"PlaySample int_label_counter"});
    animator.Step(); // still sounding
    EXPECT_TRUE(sounds.Take().empty());
    // Marks the fake's sound as stopped, standing for a sample that has finished playing.
    sounds.states[1] = csStopped; // the sample has ended: it starts again
    animator.Step();
    EXPECT_EQ(sounds.Take(), Strings{"PlaySample int_label_counter"});
    animator.Step();
    EXPECT_EQ(animator.GetCurrent(), 100.0f);
    EXPECT_FALSE(animator.IsActive());
    // After landing, a stopped sample is not restarted, however many steps follow.
    sounds.states[2] = csStopped;
    animator.Step();
    animator.Step();
    EXPECT_TRUE(sounds.Take().empty());

    // Without a sound nothing is played at all.
    CValueAnimator quiet;
    // An empty sound name means nothing is loaded or played.
    quiet.Init(0, 10, 2, "");
    StepsToLand(quiet);
    EXPECT_TRUE(sounds.Take().empty());
}

TEST_F(ScoreTest, CountersTimesAndTextsShowTheirFiguresInTheirLabels)
{
    CMenuLabel score(nullptr, nullptr);
    CMenuLabel time(nullptr, nullptr);
    CMenuLabel name(nullptr, nullptr);
    CMenuLabel extra(nullptr, nullptr);
    // Made visible first so the check below shows that building the elements hides them.
    for (CMenuLabel* label : {&score, &time, &name, &extra})
        label->SetVisible(true);
    auto counter = std::make_shared<ScoreWinder::CCounterElement>(0, 1000, &extra, &score);
    // 3723000 ms is 3723 s, shown at the end as 1:02:03.
    auto clock = std::make_shared<ScoreWinder::CTimeElement>(0, 3723000, nullptr, &time);
    auto text = std::make_shared<ScoreWinder::CStringElement>("Anna", nullptr, &name);
    ScoreWinder::CGroup group;
    for (const std::shared_ptr<ScoreWinder::CBaseElement>& e :
         std::vector<std::shared_ptr<ScoreWinder::CBaseElement>>{counter, clock, text})
        group.Add(e);

    // Built hidden, showing their start, active but not counting.
    EXPECT_FALSE(score.IsVisible());
    EXPECT_FALSE(extra.IsVisible());
    EXPECT_EQ(score.GetLabel().GetParam1(), ParamValue(0));
    EXPECT_EQ(time.GetLabel().GetParam1(), ParamValue("0:00"));
    EXPECT_EQ(name.GetLabel().GetParam1(), ParamValue("Anna"));
    EXPECT_TRUE(counter->IsActive());
    EXPECT_FALSE(group.IsWinding());
    // Before Start an update leaves the figures at their start.
    group.Update();
    EXPECT_EQ(score.GetLabel().GetParam1(), ParamValue(0));

    // Hiding the group does not deactivate its elements.
    group.Show(false);
    EXPECT_FALSE(score.IsVisible());
    EXPECT_TRUE(clock->IsActive() && text->IsActive());

    group.Start();
    EXPECT_TRUE(score.IsVisible() && extra.IsVisible() && name.IsVisible());
    EXPECT_TRUE(group.IsWinding());
    int ticks = 0;
    while (!group.IsDone() && ticks < 100)
    {
        group.Update();
        ++ticks;
        if (ticks == 1)
        {
            // The first tick adds 1000 / 50 = 20.
            EXPECT_EQ(score.GetLabel().GetParam1(), ParamValue(20));
        }
    }
    EXPECT_GE(ticks, 50);
    EXPECT_LE(ticks, 51);
    EXPECT_EQ(score.GetLabel().GetParam1(), ParamValue(1000));
    EXPECT_EQ(time.GetLabel().GetParam1(), ParamValue("1:02:03"));

    // A figure that starts at its target has arrived from the start.
    ScoreWinder::CTimeElement minute(59000, 59000, nullptr, &time);
    EXPECT_TRUE(minute.IsDone());
    EXPECT_EQ(time.GetLabel().GetParam1(), ParamValue("0:59"));

    // With no elements the group counts as both done and winding.
    ScoreWinder::CGroup empty;
    EXPECT_TRUE(empty.IsDone());
    EXPECT_TRUE(empty.IsWinding());
}

namespace
{

// A progress shown through an indicator of the game's content.
class ProgressElementTest : public DialogTest
{
protected:
    std::shared_ptr<CGameIndicator> MakeIndicator()
    {
        const std::string xml = R"(<Indicator src_id="bonus">
          <State id="0" pos_x="100" pos_y="100"><Text label="sPanelValue"/></State>
        </Indicator>)";
        CXMLFile file;
        file.LoadXML(xml.data(), xml.size());
        auto indicator = std::make_shared<CGameIndicator>();
        // Loads the indicator from the root node of the description above.
        indicator->Load(file.SelectNode("/*"));
        return indicator;
    }

    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore{g_GameValuesStorage, &store};
    ScriptedValue bonus{"bonus"};
};

} // namespace

TEST_F(ProgressElementTest, AProgressCountsItsGameValueAndKeepsDrawingAfterLanding)
{
    auto indicator = MakeIndicator();
    // A game value name that the storage does not have makes construction throw.
    EXPECT_THROW(ScoreWinder::CProgressElement(0, 10, "", "missing", indicator), std::runtime_error);

    // Construction writes the start value 2 into bonus and keeps the indicator hidden until Start.
    ScoreWinder::CProgressElement progress(2, 40, "int_label_counter", "bonus", indicator);
    EXPECT_EQ(bonus.GetValue(), ParamValue(2));
    EXPECT_FALSE(indicator->GetCurrentState()->IsVisible());
    progress.Start();
    EXPECT_TRUE(indicator->GetCurrentState()->IsVisible());
    // Updates draw the indicator, so they run inside a scene.
    ASSERT_TRUE(engine.BeginScene());
    int ticks = 0;
    while (!progress.IsDone() && ticks < 100)
    {
        progress.Update();
        ++ticks;
    }
    EXPECT_EQ(bonus.GetValue(), ParamValue(40));
    EXPECT_EQ(indicator->GetCurrentState()->GetLabel()->GetParam1(), ParamValue(40));
    // After landing, each update still writes the value, so two updates add exactly two.
    int updates = bonus.updates;
    progress.Update();
    progress.Update();
    EXPECT_EQ(bonus.updates, updates + 2);
    ASSERT_TRUE(engine.EndScene());
}
