/*
 * Tests two stores: one for city resources and one for graded bonus credits. The city resource
 * store mirrors every change into the player record. The bonus credit store grades each amount
 * against per-type thresholds read from a Bonus node and keeps the amount inside its grade's band.
 * When a grade rises during play, it queues an activation sample, which the sound manager's Update
 * hands to the fake keeper. The fixture publishes the record, keeper and sound manager as globals
 * for each test. A credit type must be declared through MakeCredit before the store holds any
 * amount for it.
 */
#include "Project/Basis/Resource.h"

#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_sound.h"
#include "Project/Statistics/User.h"
#include "Support/fake_sound_keeper.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"
#include "Support/scripted_value.h"

namespace
{

using Calls = std::vector<std::string>;

// The stores of a game in play: the player record they write into and the sound queue they ring.
class StoreTest : public ::testing::Test
{
protected:
    // A bonus resource read the way the ball types file gives it.
    void MakeCredit(int type, const std::string& grades = "")
    {
        // Extra grades go inside the Bonus node after ResCredit. With none given, the cases below
        // read the thresholds as 200, 400, 800 and 1600 for grades 1 to 4.
        std::string text = "<Bonus><ResCredit type=\"" + std::to_string(type) + "\"/>" + grades + "</Bonus>";
        CXMLFile file;
        file.LoadXML(text.data(), text.size());
        // ReadResCredit returns the type it read, so a parse that lost the type fails here.
        EXPECT_EQ(credits.ReadResCredit(file.SelectNode("Bonus")), type);
    }

    // The samples the frame's end plays.
    Calls Sounds()
    {
        // Update flushes the queued samples into the keeper, and Take empties it. Calling this
        // before an action drops earlier sounds, so the next call sees only that action's.
        sounds.Update();
        return keeper.Take();
    }

    // Each ScopedGlobal comes after the object it publishes and is destroyed before it. The global
    // is therefore restored before the object goes away.
    CUser user;
    ScopedGlobal<CUser> useUser{g_User, &user};
    FakeSoundKeeper keeper;
    ScopedGlobal<ISoundKeeper> useKeeper{g_SoundKeeper, &keeper};
    CSoundManager sounds;
    ScopedGlobal<CSoundManager> useSounds{g_SoundManager, &sounds};
    // The stores are built after all three globals are published and destroyed before they are
    // restored, so every write they make lands on the test's objects.
    CResourceStore resources;
    CBonusCreditStore credits;
};

// The one call the keeper records when an Add raises a grade.
const Calls kActivate = {"PlaySample bn_activate"};

} // namespace

TEST_F(StoreTest, CityResourcesAreMirroredIntoTheRecord)
{
    // A new type is added and then set from the store's amount, so the record reads 10 rather than
    // 20.
    resources.Add(rtMoney, 10);
    EXPECT_TRUE(resources.IsEnabled(rtMoney)) << "a new type enters enabled";
    EXPECT_EQ(resources.GetAmount(rtMoney), 10);
    EXPECT_EQ(user.GetCollected(rtMoney), 10) << "added and then set, not added twice";
    EXPECT_EQ(user.GetPendingMoney(), 10);

    resources.Add(rtMoney, 5);
    // The sum is 10 + 5 - 20 = -5: the store takes the full 20 and stores a negative amount.
    resources.Take(rtMoney, 20);
    EXPECT_EQ(resources.GetAmount(rtMoney), -5) << "no floor: buyers check the price";
    EXPECT_EQ(user.GetCollected(rtMoney), -5);
    EXPECT_EQ(user.GetPendingMoney(), -5);

    // Taking from a type the store lacks neither creates it nor touches the record.
    resources.Take(rtFood, 3);
    EXPECT_FALSE(resources.HasType(rtFood));
    EXPECT_EQ(user.GetCollected(rtFood), 0);

    resources.SetEnabled(rtMoney, false);
    resources.Set(rtMoney, 7);
    EXPECT_FALSE(resources.IsEnabled(rtMoney)) << "setting keeps the flag";
    EXPECT_EQ(user.GetCollected(rtMoney), 7);
    // Enabling an absent type creates it with amount 0. Only enabled types are listed, so the
    // disabled rtMoney drops out.
    resources.SetEnabled(rtStaff, true);
    EXPECT_EQ(resources.GetAmount(rtStaff), 0);
    EXPECT_EQ(resources.GetEnabledTypes(), std::vector<int>{rtStaff});

    // LoadFrom replaces the whole set: rtStaff goes, and both loaded entries come back enabled,
    // including rtMoney at 0.
    resources.LoadFrom({{rtFood, 4}, {rtMoney, 0}});
    EXPECT_FALSE(resources.HasType(rtStaff));
    EXPECT_EQ(resources.GetEnabledTypes(), (std::vector<int>{rtMoney, rtFood}));
    std::map<int, int> table = {{rtBag, 1}};
    // The table's earlier rtBag entry is gone, so SaveTo does not merge into what the table held.
    resources.SaveTo(table);
    EXPECT_EQ(table, (std::map<int, int>{{rtFood, 4}})) << "zero amounts are left out";
}

// Grades rise as the amount passes the thresholds, the band keeps the amount, and the record keeps what was
// collected before the band clamped it.
TEST_F(StoreTest, AddingRegradesWithTheActivationSound)
{
    const struct
    {
        const char* what;
        const char* grades;
        int start;
        int add;
        // amount, grade, lower and upper are what the store reports after the Add. recorded is
        // what the player record gets.
        int amount, grade, lower, upper, recorded;
        bool sound;
    } cases[] = {
        {"the first grade", "", 0, 250, 250, 1, 200, 400, 250, true},
        {"the top grade", "", 1500, 300, 1600, 4, 800, 1600, 1800, true},
        {"no grade passed", "", 0, 199, 199, 0, 0, 200, 199, false},
        {"two grades at once", "", 0, 500, 500, 2, 400, 800, 500, true},
        {"thresholds out of order",
         R"(<Grade id="1" start_at_amount="500"/><Grade id="2" start_at_amount="300"/>)", 0, 400, 400, 0, 0,
         500, 400, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Re-reading the type resets its thresholds, so each case starts from its own grades.
        MakeCredit(rtDynamite, c.grades);
        credits.LoadFrom({{rtDynamite, c.start}});
        // The record is set by hand so it agrees with the store's starting amount. Sounds then
        // drains anything left by earlier steps.
        user.SetBonusAmount(rtDynamite, c.start);
        Sounds();

        credits.Add(rtDynamite, c.add);
        EXPECT_EQ(credits.GetAmount(rtDynamite), c.amount);
        EXPECT_EQ(credits.GetGrade(rtDynamite), c.grade);
        EXPECT_EQ(credits.IsActive(rtDynamite), c.grade > 0);
        EXPECT_EQ(credits.GetLowerBound(rtDynamite), c.lower);
        EXPECT_EQ(credits.GetUpperBound(rtDynamite), c.upper);
        EXPECT_EQ(user.GetBonusAmount(rtDynamite), c.recorded);
        EXPECT_EQ(Sounds(), c.sound ? kActivate : Calls());
    }

    // Falling a grade is silent and keeps the amount in the lower band.
    MakeCredit(rtDynamite);
    // 450 lies in grade 2 (400 to 800). Subtracting 300 leaves 150, which is grade 0 with an upper
    // bound of 200.
    credits.LoadFrom({{rtDynamite, 450}});
    user.SetBonusAmount(rtDynamite, 450);
    Sounds();
    credits.Sub(rtDynamite, 300);
    EXPECT_EQ(credits.GetAmount(rtDynamite), 150);
    EXPECT_EQ(credits.GetGrade(rtDynamite), 0);
    EXPECT_EQ(credits.GetUpperBound(rtDynamite), 200);
    EXPECT_EQ(user.GetBonusAmount(rtDynamite), 150);
    EXPECT_EQ(Sounds(), Calls());
    // 150 - 400 would be -250, but the amount stops at the band's lower bound of 0.
    credits.Sub(rtDynamite, 400);
    EXPECT_EQ(credits.GetAmount(rtDynamite), 0) << "not below the band";
}

TEST_F(StoreTest, TakeSpendsTheResourceAndGiveBackKeepsTheGradesAboveTheBonus)
{
    MakeCredit(rtMixer);
    const struct
    {
        int grade_back, amount, grade;
    } cases[] = {{2, 450, 2}, {1, 250, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.grade_back);
        credits.LoadFrom({{rtMixer, 450}});
        user.SetBonusAmount(rtMixer, 450);
        // Take returns the grade it spends (2 for 450) and drops the type to amount 0 in the 0 to
        // 200 band.
        EXPECT_EQ(credits.Take(rtMixer), 2);
        EXPECT_EQ(credits.GetAmount(rtMixer), 0);
        EXPECT_EQ(credits.GetState(rtMixer).grade, 0);
        EXPECT_FALSE(credits.IsActive(rtMixer));
        EXPECT_EQ(credits.GetLowerBound(rtMixer), 0);
        EXPECT_EQ(credits.GetUpperBound(rtMixer), 200);
        EXPECT_EQ(user.GetBonusAmount(rtMixer), 0);
        Sounds();

        // Giving back grade 2 restores 450. Giving back grade 1 gives 250, which is still grade 1.
        credits.GiveBack(rtMixer, c.grade_back);
        EXPECT_EQ(credits.GetAmount(rtMixer), c.amount);
        EXPECT_EQ(credits.GetGrade(rtMixer), c.grade);
        EXPECT_EQ(user.GetBonusAmount(rtMixer), c.amount);
        EXPECT_EQ(Sounds(), Calls()) << "a give-back is silent";
    }

    // Anything collected between spending and giving back makes the spent amount stale: the give-back
    // restores nothing. No chain can start while a bonus waits for its click, so play never gets here.
    credits.LoadFrom({{rtMixer, 450}});
    // Adding after the Take leaves the give-back below with nothing to restore, so even the 50 is
    // lost.
    credits.Take(rtMixer);
    credits.Add(rtMixer, 50);
    credits.GiveBack(rtMixer, 2);
    EXPECT_EQ(credits.GetAmount(rtMixer), 0);
    EXPECT_EQ(credits.GetGrade(rtMixer), 0);
    EXPECT_EQ(user.GetBonusAmount(rtMixer), 0);

    LogWatch log;
    // A grade of 0 fails the store's check, which is reported through the log.
    credits.GiveBack(rtMixer, 0);
    EXPECT_TRUE(log.Saw("Verify {grade > 0} failed"));
    // rtBag was never declared, so Take returns 0 and GiveBack does not create it.
    EXPECT_EQ(credits.Take(rtBag), 0) << "a type without a resource";
    credits.GiveBack(rtBag, 1);
    EXPECT_FALSE(credits.HasType(rtBag));
}

TEST_F(StoreTest, ResourcesOnlyExistOnceTheBallTypesNameThem)
{
    // Neither call creates an undeclared type, and GetState returns a state with every flag
    // cleared.
    credits.Add(rtClover, 500);
    credits.SetEnabled(rtClover, true);
    EXPECT_FALSE(credits.HasType(rtClover));
    EXPECT_EQ(user.GetBonusAmount(rtClover), 0) << "the record is left alone";
    CreditState state = credits.GetState(rtClover);
    EXPECT_FALSE(state.enabled || state.active || state.grade);

    // Grade ids outside 1 to 4 are ignored, a missing amount reads 0.
    MakeCredit(rtClover, R"(<Grade id="0" start_at_amount="9"/><Grade id="3" start_at_amount="700"/>
                            <Grade id="4"/><Grade id="5" start_at_amount="9"/>)");
    // Index 0 is always 0. Grades 1 and 2 keep 200 and 400, grade 3 reads 700, and grade 4 reads 0
    // for its missing amount. Ids 0 and 5 change nothing.
    EXPECT_EQ(credits.GetThresholds(rtClover), (std::array<int, 5>{0, 200, 400, 700, 0}));
    EXPECT_EQ(credits.GetThresholds(rtBag), (std::array<int, 5>{}));
}

TEST_F(StoreTest, LoadingAGameRegradesSilentlyAndEnablesWhatItHolds)
{
    MakeCredit(rtDynamite);
    MakeCredit(rtMixer);
    MakeCredit(rtBag);
    // rtBag is enabled and holds 900 before the load. Sounds drains the activation this Add
    // queued.
    credits.Add(rtBag, 900);
    credits.SetEnabled(rtBag, true);
    Sounds();

    // A loaded amount never rings, even when it lands on grade 4. rtClover is listed but was never
    // declared, so it stays absent.
    credits.LoadFrom({{rtDynamite, 2000}, {rtMixer, 0}, {rtClover, 300}});
    EXPECT_EQ(Sounds(), Calls());
    EXPECT_EQ(credits.GetAmount(rtDynamite), 1600) << "clamped to the top band";
    EXPECT_EQ(credits.GetGrade(rtDynamite), 4);
    EXPECT_EQ(credits.GetLowerBound(rtDynamite), 800);
    EXPECT_TRUE(credits.IsEnabled(rtMixer));
    EXPECT_EQ(credits.GetUpperBound(rtMixer), 200);
    EXPECT_FALSE(credits.IsEnabled(rtBag)) << "a resource the game does not hold is reset";
    EXPECT_EQ(credits.GetAmount(rtBag), 0);
    EXPECT_FALSE(credits.HasType(rtClover));

    // rtMixer at 0 can still rise, while rtDynamite sits at the top grade. After rtMixer reaches
    // 1600, no declared type can rise.
    EXPECT_TRUE(credits.HasUpgradable());
    std::vector<int> types = {42};
    // The 42 is gone afterwards, so the call replaces the vector's contents.
    credits.GetUpgradableTypes(types);
    EXPECT_EQ(types, std::vector<int>{rtMixer});
    std::map<int, int> table;
    // Unlike the city store, credit SaveTo keeps a zero amount (rtMixer).
    credits.SaveTo(table);
    EXPECT_EQ(table, (std::map<int, int>{{rtDynamite, 1600}, {rtMixer, 0}}));

    credits.Add(rtMixer, 1600);
    EXPECT_FALSE(credits.HasUpgradable());
    credits.Clear();
    EXPECT_FALSE(credits.HasType(rtDynamite));
}

TEST_F(StoreTest, ProgressShowsTheBandOnAGameValue)
{
    CGameValuesStorage store;
    // The storage is published only for this test's scope.
    ScopedGlobal<CGameValuesStorage> useStore(g_GameValuesStorage, &store);
    ScriptedValue value("dynamite");
    MakeCredit(rtDynamite);
    credits.LoadFrom({{rtDynamite, 450}});

    EXPECT_EQ(credits.GetProgress(rtDynamite, nullptr), 0);
    // With a value, the call writes amount 450 into it, sets its range to the band 400 to 800, and
    // returns the upper bound of 800. With null, it returns 0.
    EXPECT_EQ(credits.GetProgress(rtDynamite, &value), 800);
    EXPECT_EQ(value.GetValue(), ParamValue(450));
    EXPECT_EQ(value.GetMin(), ParamValue(400));
    EXPECT_EQ(value.GetMax(), ParamValue(800));
    EXPECT_EQ(value.GetFlags(), gvValueChanged | gvRangeChanged);

    value.ClearFlags();
    // Writing the same value and range again sets no flags.
    credits.GetProgress(rtDynamite, &value);
    EXPECT_EQ(value.GetFlags(), 0) << "nothing changed";
    // An undeclared type writes 0 into the value and its maximum and returns 0.
    EXPECT_EQ(credits.GetProgress(rtBag, &value), 0);
    EXPECT_EQ(value.GetValue(), ParamValue(0));
    EXPECT_EQ(value.GetMax(), ParamValue(0));
}
