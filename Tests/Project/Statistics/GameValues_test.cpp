#include "Project/Statistics/GameValues.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/GameCfg.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"
#include "Support/fake_game_scene.h"
#include "Support/scoped_global.h"
#include "Support/titles_folder.h"

namespace
{

// What a value holds after an Update: none, an int or a text as value and as bounds, and the state.
struct Shown
{
    const char* key;
    ParamValue value;
    ParamValue min;
    ParamValue max;
    int state;
};

const ParamValue kNone;

// A readable form for comparisons: the kind counts as much as the figure.
std::string Describe(const ParamValue& value)
{
    switch (value.GetType())
    {
    case ptNone:
        return "none";
    case ptInt:
        return "int " + value.ToString();
    case ptString:
        return "text \"" + value.ToString() + "\"";
    default:
        return "other " + value.ToString();
    }
}

// The game's values in their own store, over a player record, a bonus credit store and a level scene that
// the test scripts. Nothing is published until a test publishes it.
class GameValuesTest : public ::testing::Test
{
protected:
    GameValuesTest() { cfg.SetInt("start_lives", 3); }

    // A player "Ann" in the middle of a game: lives, levels, epoch and title from her saved slot.
    void ScriptPlayer()
    {
        CGameSlot slot;
        slot.lives = 4;
        slot.level = 6;
        slot.bonus_level = -1;
        slot.epoch = 5;
        slot.title = 2;
        CProfile profile("Ann");
        profile.SetGame(slot, kCurrentGameSlot);
        user.LoadFromProfile(profile, kCurrentGameSlot);
    }

    // Every bonus resource but the clover's, on the thresholds 0, 200, 400, 800 and 1600, at amounts that
    // give each type its own figures.
    void ScriptCredits()
    {
        const std::map<int, int> amounts = {{rtDynamite, 450}, {rtMagicWand, 50},   {rtLightning, 900},
                                            {rtBurner, 250},   {rtSandClock, 1600}, {rtMixer, 820},
                                            {rtBag, 210}};
        for (const auto& [type, amount] : amounts)
        {
            std::string text = "<Bonus><ResCredit type=\"" + std::to_string(type) + "\"/></Bonus>";
            CXMLFile file;
            file.LoadXML(text.data(), text.size());
            credits.ReadResCredit(file.SelectNode("Bonus"));
        }
        credits.LoadFrom(amounts);
    }

    // The level scene's counters and blinks, and its field's result record and upgrade levels.
    void ScriptScene(FakeGameScene& scene)
    {
        scene.counters = {123.9f, 45.5f, 7.2f, 88.99f};
        scene.blinks = {false, true, false, true};
        scene.field.GetStatistics().stats.bonus_res_type = 3;
        scene.field.GetStatistics().stats.bonus_res_amount = 75;
        scene.field.ComputeUpgradeLevels();
    }

    AGameValue& Value(const std::string& key) { return *store.Get(key); }

    void UpdateAll()
    {
        for (const auto& value : values)
            value->Update();
    }

    TitlesFolder titles;
    CGameCfg cfg;
    ScopedGlobal<CGameCfg> useCfg{g_GameCfg, &cfg};
    CGameValuesStorage store;
    ScopedGlobal<CGameValuesStorage> useStore{g_GameValuesStorage, &store};
    std::vector<std::unique_ptr<AGameValue>> values = CreateGameValues();
    CUser user;
    CBonusCreditStore credits;
};

} // namespace

TEST_F(GameValuesTest, EveryValueShowsItsFigureOfTheLiveGame)
{
    ScopedGlobal<CUser> useUser(g_User, &user);
    ScopedGlobal<CBonusCreditStore> useCredits(g_BonusCredits, &credits);
    FakeGameScene scene;
    ScriptPlayer();
    ScriptCredits();
    ScriptScene(scene);

    // Counters are cut toward zero; money and food blink, staff does not. Grades and amounts: dynamite 450
    // is grade 2 of 400 .. 800, the magic wand 50 grade 0, lightning 900 grade 3, the burner 250 grade 1,
    // the sand clock 1600 grade 4 (the top band is 800 .. 1600), the mixer 820 grade 3, the bag 210 grade 1;
    // the clover has no resource. An enabled bonus's upgrade level is its grade, at least 1.
    const Shown shown[] = {
        {"VAL_SCORE", 123, kNone, kNone, 0},
        {"VAL_SCORE_2", 123, kNone, kNone, 0},
        {"VAL_LIVES", 4, kNone, kNone, 0},
        {"VAL_LIVES_2", 4, kNone, kNone, 0},
        {"VAL_LEVEL", 7, kNone, kNone, 0},
        {"VAL_LEVEL_2", 7, kNone, kNone, 0},
        {"VAL_BONUS_LEVEL", 0, kNone, kNone, 0},
        {"VAL_MONEY", 45, kNone, kNone, 1},
        {"VAL_FOOD", 88, kNone, kNone, 1},
        {"VAL_STAFF", 7, kNone, kNone, 0},
        {"VAL_BONUS_DYNAMITE", 2, 0, 4, 0},
        {"VAL_BONUS_DYNAMITE_AMOUNT", 450, 400, 800, 0},
        {"VAL_BONUS_DYNAMITE_GRADE", 2, 0, 4, 0},
        {"VAL_BONUS_MAGICWAND", 0, 0, 4, 0},
        {"VAL_BONUS_MAGICWAND_AMOUNT", 50, 0, 200, 0},
        {"VAL_BONUS_MAGICWAND_GRADE", 0, 0, 4, 0},
        {"VAL_BONUS_LIGHTNING", 3, 0, 4, 0},
        {"VAL_BONUS_LIGHTNING_AMOUNT", 900, 800, 1600, 0},
        {"VAL_BONUS_LIGHTNING_GRADE", 3, 0, 4, 0},
        {"VAL_BONUS_SWORD", 1, 0, 4, 0},
        {"VAL_BONUS_SWORD_AMOUNT", 250, 200, 400, 0},
        {"VAL_BONUS_SWORD_GRADE", 1, 0, 4, 0},
        {"VAL_BONUS_SANDCLOCK", 4, 0, 4, 0},
        {"VAL_BONUS_SANDCLOCK_AMOUNT", 1600, 800, 1600, 0},
        {"VAL_BONUS_SANDCLOCK_GRADE", 4, 0, 4, 0},
        {"VAL_BONUS_STAR", 0, 0, 4, 0},
        {"VAL_BONUS_STAR_AMOUNT", 0, 0, 0, 0},
        {"VAL_BONUS_STAR_GRADE", 0, 0, 4, 0},
        {"VAL_BONUS_MIXER", 3, 0, 4, 0},
        {"VAL_BONUS_MIXER_AMOUNT", 820, 800, 1600, 0},
        {"VAL_BONUS_MIXER_GRADE", 3, 0, 4, 0},
        {"VAL_BONUS_PLUS", 1, 0, 4, 0},
        {"VAL_BONUS_PLUS_AMOUNT", 210, 200, 400, 0},
        {"VAL_BONUS_PLUS_GRADE", 1, 0, 4, 0},
        {"VAL_BONUS_RESOURCE", 75, kNone, kNone, 3},
        {"VAL_BONUS_RESOURCE_2", 75, kNone, kNone, 3},
        {"VAL_USER_NAME", "Ann", kNone, kNone, 0},
        {"VAL_PUBLIC_STATUS", "Ann", kNone, kNone, 5},
        {"VAL_TITLE", "Mason", kNone, kNone, 2},
        {"VAL_TITLE_2", "Mason", kNone, kNone, 2},
        {"VAL_TITLE_3", kNone, kNone, kNone, 2},
        {"VAL_TITLE_4", "Mason", kNone, kNone, 2},
        {"VAL_TITLE_5", "Mason", kNone, kNone, 2},
        {"VAL_EPOCH", 0, kNone, kNone, 5},
        {"VAL_UPG_BONUS_DYNAMITE", 0, kNone, kNone, 2},
        {"VAL_UPG_BONUS_MAGICWAND", 0, kNone, kNone, 1},
        {"VAL_UPG_BONUS_LIGHTNING", 0, kNone, kNone, 3},
        {"VAL_UPG_BONUS_STAR", 0, kNone, kNone, 0},
        {"VAL_UPG_BONUS_SANDCLOCK", 0, kNone, kNone, 4},
        {"VAL_UPG_BONUS_SWORD", 0, kNone, kNone, 1},
        {"VAL_UPG_BONUS_PLUS", 0, kNone, kNone, 1},
        {"VAL_UPG_BONUS_MIXER", 0, kNone, kNone, 3},
    };
    ASSERT_EQ(values.size(), std::size(shown)) << "one row per value";
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const Shown& row = shown[i];
        SCOPED_TRACE(row.key);
        AGameValue& value = *values[i];
        EXPECT_EQ(value.GetName(), row.key) << "built in the table's order";
        EXPECT_EQ(&Value(row.key), &value) << "registered under its name";
        value.Update();
        EXPECT_EQ(Describe(value.GetValue()), Describe(row.value));
        EXPECT_EQ(Describe(value.GetMin()), Describe(row.min));
        EXPECT_EQ(Describe(value.GetMax()), Describe(row.max));
        EXPECT_EQ(value.GetState(), row.state);
    }
}

// An indicator redraws only on a flag, so a value must flag its first figure, even 0, and then only what
// really changed.
TEST_F(GameValuesTest, FlagsRaiseOnTheFirstFigureAndThenOnlyOnAChange)
{
    ScopedGlobal<CUser> useUser(g_User, &user);
    ScopedGlobal<CBonusCreditStore> useCredits(g_BonusCredits, &credits);
    FakeGameScene scene;
    user.NewGame(); // level and bonus level -1, every counter 0

    UpdateAll();
    for (const auto& value : values)
    {
        SCOPED_TRACE(value->GetName());
        const bool titleLookOnly = value->GetName() == "VAL_TITLE_3";
        EXPECT_EQ((value->GetFlags() & gvValueChanged) != 0, !titleLookOnly);
        EXPECT_EQ((value->GetFlags() & gvStateChanged) != 0, value->GetState() != 0);
        EXPECT_EQ(value->GetValue().GetType() == ptNone, titleLookOnly);
        value->ClearFlags();
    }
    EXPECT_EQ(Describe(Value("VAL_LEVEL").GetValue()), "int 0");
    EXPECT_EQ(Describe(Value("VAL_BONUS_LEVEL").GetValue()), "int 0");

    // Nothing changed: no flag anywhere, the texts and the rewritten grade ranges included.
    UpdateAll();
    for (const auto& value : values)
        EXPECT_EQ(value->GetFlags(), 0) << value->GetName();

    // Each change of the game flags exactly the values that show it, each of the twins too.
    struct Change
    {
        const char* what;
        void (*apply)(CUser&, FakeGameScene&);
        std::map<std::string, int> flagged;
    };
    const Change changes[] = {
        {"the first level starts",
         [](CUser& u, FakeGameScene&) { u.GetSlot().level = 0; },
         {{"VAL_LEVEL", gvValueChanged}, {"VAL_LEVEL_2", gvValueChanged}}},
        {"the score counter rolls within one point",
         [](CUser&, FakeGameScene& s) { s.counters[gcScore] = 0.7f; },
         {}},
        {"the score counter passes a point",
         [](CUser&, FakeGameScene& s) { s.counters[gcScore] = 1.2f; },
         {{"VAL_SCORE", gvValueChanged}, {"VAL_SCORE_2", gvValueChanged}}},
        {"the top panel blinks staff",
         [](CUser&, FakeGameScene& s) { s.blinks[rtStaff] = true; },
         {{"VAL_STAFF", gvStateChanged}}},
        {"a life is lost",
         [](CUser& u, FakeGameScene&) { --u.GetSlot().lives; },
         {{"VAL_LIVES", gvValueChanged}, {"VAL_LIVES_2", gvValueChanged}}},
        {"the epoch advances",
         [](CUser& u, FakeGameScene&) { u.GetSlot().epoch = 1; },
         {{"VAL_PUBLIC_STATUS", gvStateChanged}, {"VAL_EPOCH", gvStateChanged}}},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        change.apply(user, scene);
        UpdateAll();
        std::map<std::string, int> flagged;
        for (const auto& value : values)
        {
            if (value->GetFlags() != 0)
                flagged[value->GetName()] = value->GetFlags();
            value->ClearFlags();
        }
        EXPECT_EQ(flagged, change.flagged);
    }
    EXPECT_EQ(Describe(Value("VAL_LEVEL").GetValue()), "int 1");
}

// Before the player record, the stores or a level scene exist, every value shows the neutral figure.
TEST_F(GameValuesTest, WithoutAGameEveryValueIsNeutral)
{
    ScopedGlobal<CUser> noUser(g_User, nullptr);
    ScopedGlobal<CBonusCreditStore> noCredits(g_BonusCredits, nullptr);
    ScopedGlobal<IGameScene> noScene(g_GameScene, nullptr);
    UpdateAll();
    for (const auto& value : values)
    {
        SCOPED_TRACE(value->GetName());
        EXPECT_EQ(value->GetState(), 0);
        const std::string shown = Describe(value->GetValue());
        EXPECT_TRUE(shown == "none" || shown == "int 0" || shown == "text \"\"") << shown;
    }
}
