#include "Gui/gui_game_indicator.h"

#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

// A game value whose Update runs what the test gives it.
class ScriptedValue : public AGameValue
{
public:
    explicit ScriptedValue(const std::string& name) : AGameValue(name) {}
    void Update() override
    {
        if (onUpdate)
            onUpdate(*this);
    }
    std::function<void(ScriptedValue&)> onUpdate;
};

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
    try
    {
        ScriptedValue again("score");
        FAIL() << "a second value of one name was accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Re-register game value");
    }
    EXPECT_TRUE(log.Saw("Error: register game value score one more time."));
    EXPECT_EQ(store.Get("score"), &score);

    try
    {
        store.Get("lives");
        FAIL() << "an unknown name was found";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Try to obtain unregistered game value");
    }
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
