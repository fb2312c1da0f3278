#include "Gui/gui_game_indicator.h"

#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Gui/gui_progress.h"
#include "Support/dialog_fixture.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"
#include "Support/scripted_value.h"

namespace
{

class GameValueTest : public testing::Test
{
protected:
    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore{g_GameValuesStorage, &store};
};

} // namespace

TEST_F(GameValueTest, ValuesRegisterByNameAndUnknownOrRepeatedNamesThrow)
{
    ScriptedValue score("score");
    EXPECT_EQ(store.Get("score"), &score);

    LogWatch log;
    EXPECT_THROW_TEXT(ScriptedValue again("score"), std::runtime_error, "Re-register game value")
        << "a second value of one name was accepted";
    EXPECT_TRUE(log.Saw("Error: register game value score one more time."));
    EXPECT_EQ(store.Get("score"), &score);

    EXPECT_THROW_TEXT(store.Get("lives"), std::runtime_error, "Try to obtain unregistered game value")
        << "an unknown name was found";
    EXPECT_TRUE(log.Saw("Error: try to obtain unregistered game value lives."));

    store.Add(nullptr); // ignored
}

TEST_F(GameValueTest, SettersFlagOnlyRealChanges)
{
    struct Case
    {
        const char* what;
        std::function<void(AGameValue&)> before;
        std::function<void(AGameValue&)> set;
        int flags;
        ParamValue value;
    };
    auto none = [](AGameValue&) {};
    const Case cases[] = {
        {"0 over nothing", none, [](AGameValue& v) { v.SetValue(0); }, gvValueChanged, ParamValue(0)},
        {"the same int", [](AGameValue& v) { v.SetValue(5); }, [](AGameValue& v) { v.SetValue(5); }, 0,
         ParamValue(5)},
        {"another int", [](AGameValue& v) { v.SetValue(5); }, [](AGameValue& v) { v.SetValue(6); },
         gvValueChanged, ParamValue(6)},
        // A text shown as 0 must turn into the figure 0, not stay the old text.
        {"0 over a text", [](AGameValue& v) { v.SetText("Anna"); }, [](AGameValue& v) { v.SetValue(0); },
         gvValueChanged, ParamValue(0)},
        {"the same text", [](AGameValue& v) { v.SetText("Anna"); }, [](AGameValue& v) { v.SetText("Anna"); },
         0, ParamValue("Anna")},
        {"a text over its figure", [](AGameValue& v) { v.SetValue(5); },
         [](AGameValue& v) { v.SetText("5"); }, gvValueChanged, ParamValue("5")},
        {"an empty text over nothing", none, [](AGameValue& v) { v.SetText(""); }, gvValueChanged,
         ParamValue("")},
        {"range", none,
         [](AGameValue& v)
         {
             v.SetMinimum(0);
             v.SetMaximum(10);
         },
         gvRangeChanged, ParamValue()},
        {"the same range",
         [](AGameValue& v)
         {
             v.SetMinimum(0);
             v.SetMaximum(10);
         },
         [](AGameValue& v)
         {
             v.SetMinimum(0);
             v.SetMaximum(10);
         },
         0, ParamValue()},
        {"another state", none, [](AGameValue& v) { v.SetState(2); }, gvStateChanged, ParamValue()},
        {"the same state", none, [](AGameValue& v) { v.SetState(0); }, 0, ParamValue()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptedValue value(c.what);
        c.before(value);
        value.ClearFlags();
        c.set(value);
        EXPECT_EQ(value.GetFlags(), c.flags);
        EXPECT_EQ(value.GetValue(), c.value);
    }
}

namespace
{

// Two looks of a volume: a text with a bar that stays away at 0, and a text alone once it is full.
const char* const kIndicator = R"(<Indicator src_id="volume">
  <State id="0" pos_x="100" pos_y="100" render_when_zero="0">
    <Text dis_x="0" dis_y="0" label="sPanelValue"/>
    <ProgressBar dis_x="0" dis_y="20" kind="0" width="208" height="22"/>
  </State>
  <State id="1" pos_x="100" pos_y="100">
    <Text label="sPanelFull"/>
  </State>
</Indicator>)";

// Indicators on a headless engine with the game's content, bound to a volume the test sets.
class IndicatorTest : public DialogTest
{
protected:
    IndicatorTest()
    {
        volume.onUpdate = [this](ScriptedValue& v)
        {
            v.SetMinimum(0);
            v.SetMaximum(10);
            if (text.empty())
                v.SetValue(number);
            else
                v.SetText(text);
            v.SetState(state);
        };
    }

    void Load(CGameIndicator& indicator, const std::string& xml)
    {
        CXMLFile file;
        file.LoadXML(xml.data(), xml.size());
        indicator.Load(file.SelectNode("/*"));
    }

    // One tick of the indicator; the number of draw calls it made.
    std::uint64_t Render(CGameIndicator& indicator)
    {
        EXPECT_TRUE(engine.BeginScene());
        std::uint64_t before = DrawCalls();
        indicator.Render();
        std::uint64_t calls = DrawCalls() - before;
        EXPECT_TRUE(engine.EndScene());
        return calls;
    }

    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore{g_GameValuesStorage, &store};
    ScriptedValue volume{"volume"};
    int number = 5;
    std::string text;
    int state = 0;
};

} // namespace

TEST_F(IndicatorTest, LooksFollowTheStateAndAZeroLookStaysAway)
{
    CGameIndicator indicator;
    Load(indicator, kIndicator);
    ASSERT_EQ(indicator.GetStateCount(), 2u);
    CGameIndicatorState* zero = indicator.GetState(0);
    CGameIndicatorState* full = indicator.GetState(1);
    EXPECT_EQ(indicator.GetCurrentState(), zero);

    EXPECT_GT(Render(indicator), 0u);
    EXPECT_EQ(zero->GetLabel()->GetParam1(), ParamValue(5));
    EXPECT_EQ(zero->GetBar()->GetMax(), 10);
    EXPECT_EQ(zero->GetBar()->GetPosition(), 5);
    EXPECT_EQ(volume.GetFlags(), 0);

    number = 0;
    EXPECT_EQ(Render(indicator), 0u);
    EXPECT_TRUE(zero->IsValueEmpty());
    number = 5;
    EXPECT_GT(Render(indicator), 0u);

    // Every look follows the value, the state picks the one shown; an unknown state keeps it.
    state = 1;
    Render(indicator);
    EXPECT_EQ(indicator.GetCurrentState(), full);
    EXPECT_EQ(full->GetLabel()->GetParam1(), ParamValue(5));
    state = 7;
    Render(indicator);
    EXPECT_EQ(indicator.GetCurrentState(), full);

    // A figure that turns into a text: the bar falls to 0, the label shows the text.
    text = "Anna";
    state = 0;
    Render(indicator);
    EXPECT_EQ(zero->GetBar()->GetPosition(), 0);
    EXPECT_EQ(zero->GetLabel()->GetParam1(), ParamValue("Anna"));
}

TEST_F(IndicatorTest, ASecondIndicatorOfAValueShowsItAtOnce)
{
    CGameIndicator first;
    Load(first, kIndicator);
    Render(first);
    // The value's changes are taken; a new indicator must not wait for the next one.
    CGameIndicator second;
    Load(second, kIndicator);
    Render(second);
    EXPECT_EQ(second.GetCurrentState()->GetLabel()->GetParam1(), ParamValue(5));
    EXPECT_EQ(second.GetCurrentState()->GetBar()->GetPosition(), 5);
}

// Two indicators of one value take turns, as the level's top panel and the menu's score bar do: a change the
// first one took while the second was away still reaches the second.
TEST_F(IndicatorTest, AChangeTakenByOneIndicatorStillReachesAnotherOfTheSameValue)
{
    CGameIndicator level;
    CGameIndicator menu;
    Load(level, kIndicator);
    Load(menu, kIndicator);
    Render(menu);
    Render(level);
    number = 9;
    state = 1;
    Render(level);
    ASSERT_EQ(volume.GetFlags(), 0);
    Render(menu);
    EXPECT_EQ(menu.GetCurrentState(), menu.GetState(1));
    EXPECT_EQ(menu.GetCurrentState()->GetLabel()->GetParam1(), ParamValue(9));
    EXPECT_EQ(menu.GetState(0)->GetBar()->GetPosition(), 9);
    text = "Anna";
    Render(level);
    Render(menu);
    EXPECT_EQ(menu.GetCurrentState()->GetLabel()->GetParam1(), ParamValue("Anna"));
}

TEST_F(IndicatorTest, BadIndicatorsAreReported)
{
    LogWatch log;
    CGameIndicator indicator;
    EXPECT_THROW_TEXT(Load(indicator, R"(<Indicator src_id="lives"><State id="0"/></Indicator>)"),
                      std::runtime_error, "Try to obtain unregistered game value")
        << "an unknown value was bound";
    EXPECT_TRUE(log.Saw("Error: try to obtain unregistered game value lives."));

    // A repeated id: the first look wins.
    Load(indicator, R"(<Indicator src_id="volume">
      <State id="3"><Text label="sPanelValue"/></State>
      <State id="3"><Text label="sPanelFull"/></State>
    </Indicator>)");
    EXPECT_TRUE(log.Saw("Error: creating indicator - state with id = 3 already present!"));
    ASSERT_EQ(indicator.GetStateCount(), 1u);
    Render(indicator);
    EXPECT_EQ(indicator.GetState(3)->GetLabel()->GetText(), "Volume: 5");

    // Loaded again: the looks are replaced after a warning.
    Load(indicator, kIndicator);
    EXPECT_TRUE(log.Saw("Verify {_states.empty()} failed"));
    EXPECT_EQ(indicator.GetStateCount(), 2u);

    // No look at all: nothing to show, nothing to break.
    Load(indicator, R"(<Indicator src_id="volume"/>)");
    EXPECT_TRUE(log.Saw("Verify {!_states.empty()} failed"));
    EXPECT_EQ(indicator.GetCurrentState(), nullptr);
    EXPECT_EQ(Render(indicator), 0u);

    EXPECT_THROW(indicator.Load(CXMLNode()), std::runtime_error);
}
