/*
 * Tests CPeople, the rules that watch level events and, once a condition is met, fire an action
 * and queue a hint. A rule comes from a People XML file written to a temporary folder and must be
 * enabled for its construction before it reacts. The events tried are chains, collected resources,
 * lives, bonus grades and won levels, across regular and bonus levels. The fixture swaps the
 * game's global stores, ball depot and scene for its own for the life of each test, so the effects
 * of actions can be read from them. The last test plays a real field, showing that chains dragged
 * there reach the rules through g_People.
 */
#include "Project/GameField/People.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Project/Basis/Resource.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/GameField/FieldRecords.h"
#include "Project/Statistics/User.h"
#include "Support/expect_throw.h"
#include "Support/fake_game_scene.h"
#include "Support/game_field_level.h"
#include "Support/game_folder.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// The game's stores, ball types and a player record, with rules the test writes; the rules are built from
// a file as the game builds them.
class PeopleTest : public ::testing::Test
{
protected:
    // The given Man elements are wrapped in a People root, written to a file, and loaded the way
    // the game loads its file.
    CPeople Rules(const std::string& men)
    {
        const std::string path = dir.File("People.xml");
        WriteFileText(path, "<People>" + men + "</People>");
        return CPeople(path);
    }
    // One rule for construction 101, hint 300, its construction built and a regular level started.
    CPeople Enabled(const std::string& if_attributes, const std::string& then_attributes)
    {
        // The two attribute strings are spliced in as-is into the If and Then elements.
        CPeople people = Rules("<Man construct_id='101' hint_id='300'><If " + if_attributes + "/><Then " +
                               then_attributes + "/></Man>");
        people.EnableRule(101);
        people.ResetLevel(false);
        return people;
    }
    int BallAmount(int graph_type) const
    {
        BallDesc desc;
        // Returns whatever amount the depot holds now, so it shows changes made by
        // THEN_CHANGE_BALL_WEIGHT.
        depot.GetBallDesc(graph_type, desc);
        return desc.amount;
    }

    InGameFolder game;
    TempDir dir;
    CUser user;
    // Members are built in declaration order and destroyed in reverse. Each ScopedGlobal therefore
    // points its global at a store that already exists, and gives the global back before that
    // store is destroyed.
    ScopedGlobal<CUser> useUser{g_User, &user};
    CResourceStore resources;
    ScopedGlobal<CResourceStore> useResources{g_Resources, &resources};
    CBonusCreditStore credits;
    ScopedGlobal<CBonusCreditStore> useCredits{g_BonusCredits, &credits};
    BallsDepot depot;
    ScopedGlobal<BallsDepot> useDepot{g_BallsDepot, &depot};
    FakeGameScene scene;
    ScopedGlobal<IGameScene> useScene{g_GameScene, &scene};
};

// A harmless action, used wherever only the firing of the condition matters.
const char* const kAddMoney = "type='THEN_ADD_RESOURCE_EVERY_LEVEL' res_type='1' amount='50'";

// What happens on the levels, one step at a time.
struct Step
{
    enum Kind
    {
        Chain,   // length a, at level time b ms, breaking c puzzle layers
        Collect, // a bonus use leaves a of money collected in the level
        Lives,   // a lives gained
        Grade,   // bonus type a gains a grade
        Won, // a regular level won after a ms; c: 1 time alert, 2 a life lost, 4 finishing move, 8 bonus used
        NewLevel, // a fresh regular level starts
    } kind;
    // The meaning of a, b and c depends on the kind, as listed beside each Kind; fields left
    // unused stay 0.
    int a = 0;
    int b = 0;
    int c = 0;
};

} // namespace

TEST_F(PeopleTest, EachConditionFiresOnceAtTheStepThatMeetsIt)
{
    struct Case
    {
        const char* name;
        std::string condition;
        std::vector<Step> steps;
        int fires_at; // index of the step, -1 for never
    };
    // Short aliases keep the case table readable.
    const Step::Kind C = Step::Chain, W = Step::Won;
    // Traced numbers: in the serie case, 5 and 6 are broken by the 4, and then 5, 5, 7 reaches
    // three at step 5. For bonus kinds, the repeated grade 10 counts once, so 10, 11, 12 completes
    // at step 3. For life loss, the lost life at step 2 does not count, but it does not clear the
    // first win either, so the second clean win at step 4 fires. The counts also carry over
    // NewLevel.
    const Case cases[] = {
        {"a chain of six", "type='IF_MAKE_CHAIN' length='6'", {{C, 5}, {C, 6}, {C, 9}}, 1},
        {"digits name the type", "type='2' length='6'", {{C, 6}}, 0},
        {"three chains within 30 s",
         "type='IF_MAKE_CHAINS_FOR_TIME' count='3' time='30'",
         {{C, 3, 5000}, {C, 3, 12000}, {C, 3, 20000}},
         2},
        {"the third chain after 30 s empties the list",
         "type='IF_MAKE_CHAINS_FOR_TIME' count='3' time='30'",
         {{C, 3, 5000}, {C, 3, 12000}, {C, 3, 40000}, {C, 3, 41000}, {C, 3, 42000}},
         -1},
        {"a chain at exactly 30 s counts",
         "type='IF_MAKE_CHAINS_FOR_TIME' count='3' time='30'",
         {{C, 3, 5000}, {C, 3, 12000}, {C, 3, 30999}},
         2},
        {"nothing carries into the next level",
         "type='IF_MAKE_CHAINS_FOR_TIME' count='3' time='30'",
         {{C, 3, 5000}, {C, 3, 12000}, {Step::NewLevel}, {C, 3, 20000}},
         -1},
        {"a serie of 5, 6, 4, 5, 5, 7",
         "type='IF_MAKE_CHAINS_SERIE' count='3' length='5'",
         {{C, 5}, {C, 6}, {C, 4}, {C, 5}, {C, 5}, {C, 7}},
         5},
        {"only chains breaking puzzles count",
         "type='IF_MAKE_EFFECTIVE_CHAINS_FOR_TIME' count='2' time='30'",
         {{C, 3, 5000, 0}, {C, 3, 10000, 1}, {C, 3, 15000, 0}, {C, 3, 20000, 2}},
         3},
        {"money collected in the level",
         "type='IF_RESOURCE_COLLECT_IN_LEVEL' res_type='1' amount='500'",
         {{Step::Collect, 499}, {Step::Collect, 500}},
         1},
        {"lives add up", "type='IF_LIVES_GAIN' count='3'", {{Step::Lives, 2}, {Step::Lives, 1}}, 1},
        {"three kinds of bonus",
         "type='IF_DIFFERENT_BONUSES_ACQUIRED' count='3'",
         {{Step::Grade, 10}, {Step::Grade, 10}, {Step::Grade, 11}, {Step::Grade, 12}},
         3},
        {"levels without a time alert",
         "type='IF_LEVELS_COMPLETE_WITHOUT_TIME_ALERT' count='2'",
         {{W, 1000, 0, 1}, {W, 1000}, {W, 1000}},
         2},
        {"levels without a life lost, across levels",
         "type='IF_LEVELS_COMPLETE_WITHOUT_LIFE_LOSS' count='2'",
         {{W, 1000}, {Step::NewLevel}, {W, 1000, 0, 2}, {Step::NewLevel}, {W, 1000}},
         4},
        {"120.9 s is within 120 s",
         "type='IF_LEVEL_COMPLETE_TIME_LESS_THAN' time='120'",
         {{W, 121000}, {W, 120900}},
         1},
        {"a level without bonuses",
         "type='IF_LEVEL_COMPLETE_WITHOUT_BONUSES'",
         {{W, 1000, 0, 8}, {W, 1000}},
         1},
        {"levels with a finishing move",
         "type='IF_LEVELS_COMPLETE_WITH_FINISHERS' count='2'",
         {{W, 1000, 0, 4}, {W, 1000}, {W, 1000, 0, 4}},
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets new rules, so a rule fired in one case cannot affect the next.
        CPeople people = Enabled(c.condition, kAddMoney);
        // One statistics object lasts through all steps. A Collect step sets the collected money
        // of type 1 to its amount rather than adding to it, so 499 and then 500 means 500 in
        // total.
        CLevelStatistics statistics;
        int fired_at = -1;
        for (int i = 0; i < static_cast<int>(c.steps.size()); ++i)
        {
            const Step& step = c.steps[i];
            switch (step.kind)
            {
            case Step::Chain:
                people.OnChainMade(ChainInfo{.length = step.a, .time = step.b, .tiles_hit = step.c},
                                   statistics.stats);
                break;
            case Step::Collect:
                statistics.stats.collect[1] = step.a;
                people.OnResourcesCollected(BonusEvent{}, statistics);
                break;
            case Step::Lives:
                people.OnLivesGained(step.a);
                break;
            case Step::Grade:
                people.OnBonusAcquired(BonusEvent{step.a, 0, 1});
                break;
            case Step::Won:
            {
                // A won level reads its own fresh statistics, built from the step's time and flag
                // bits.
                CLevelStatistics won;
                won.stats.time = step.a;
                won.stats.was_time_alert = (step.c & 1) != 0;
                won.stats.n_lives_loss = (step.c & 2) != 0 ? 1 : 0;
                won.stats.was_finish_move = (step.c & 4) != 0;
                if ((step.c & 8) != 0)
                    won.stats.AddBonusUse(BonusEvent{10, 0, 1});
                people.OnLevelComplete(won);
                break;
            }
            case Step::NewLevel:
                people.ResetLevel(false);
                break;
            }
            // Only the first step after which the rule reports fired is recorded; later steps must
            // not undo it.
            if (fired_at < 0 && people.FindRule(101)->fired)
                fired_at = i;
        }
        EXPECT_EQ(fired_at, c.fires_at);
        std::vector<int> hints;
        // Draining the queue shows that firing queued hint 300 exactly once, and nothing when the
        // rule never fired.
        while (people.HasQueuedHints())
            hints.push_back(people.TakeQueuedHint());
        EXPECT_EQ(hints, c.fires_at < 0 ? std::vector<int>{} : std::vector<int>{300})
            << "one hint per firing";
    }
}

TEST_F(PeopleTest, NothingFiresOrPaysOnABonusLevelNorBeforeTheConstructionIsBuilt)
{
    const std::string men = "<Man construct_id='101' hint_id='300'><If type='IF_MAKE_CHAIN' length='2'/>"
                            "<Then " +
                            std::string(kAddMoney) + "/></Man>";
    CPeople people = Rules(men);
    // A regular level starts while the construction is not enabled, so a chain long enough does
    // nothing.
    people.ResetLevel(false);
    people.OnChainMade(ChainInfo{.length = 9}, CLevelStats{});
    EXPECT_FALSE(people.FindRule(101)->fired) << "not built yet";

    people.EnableRule(101);
    // A bonus level is reached either by starting one fresh or by marking a restored level as one.
    // In both, neither chains nor a won level fire the rule or queue a hint.
    for (bool restored : {false, true})
    {
        SCOPED_TRACE(restored ? "a saved bonus level" : "a fresh bonus level");
        if (restored)
            people.SetBonusLevel(true);
        else
            people.ResetLevel(true);
        people.OnChainMade(ChainInfo{.length = 9}, CLevelStats{});
        people.OnLevelComplete(CLevelStatistics{});
        EXPECT_FALSE(people.FindRule(101)->fired);
        EXPECT_FALSE(people.HasQueuedHints());
    }

    people.ResetLevel(false);
    people.OnChainMade(ChainInfo{.length = 9}, CLevelStats{});
    ASSERT_TRUE(people.FindRule(101)->fired);
    // The rule has fired on a regular level, yet the bonus level that follows neither pays nor
    // books anything.
    people.ResetLevel(true);
    resources.Set(1, 0);
    CLevelStatistics statistics;
    // A booking already in the table is discarded rather than paid out.
    statistics.extra[1] = 7;
    people.AwardLevelResources(statistics);
    EXPECT_TRUE(statistics.extra.empty()) << "a bonus level's people table is only emptied";
    EXPECT_EQ(resources.GetAmount(1), 0);
}

// The construction is bought and the ball amount set before the scene re-reads the ball types.
class OrderSpyScene : public FakeGameScene
{
public:
    // Records what the depot, the player's record and the rules hold at the moment of the refresh.
    // The test can then check that all of it was in place before the refresh happened.
    void RefreshBallTypes() override
    {
        FakeGameScene::RefreshBallTypes();
        BallDesc desc;
        g_BallsDepot->GetBallDesc(5, desc);
        amount_seen = desc.amount;
        upgrade_seen = g_User->GetConstructionUpgrade(101);
        hint_seen = g_People->HasQueuedHints();
    }
    // These starting values differ from anything the test expects, so a refresh that never ran
    // cannot pass.
    int amount_seen = -1;
    int upgrade_seen = -99;
    bool hint_seen = false;
};

TEST_F(PeopleTest, AFiredRuleQueuesItsHintBuysItsConstructionThenChangesTheBallBeforeTheRefresh)
{
    CPeople people =
        Enabled("type='IF_MAKE_CHAIN' length='3'", "type='THEN_CHANGE_BALL_WEIGHT' graph_type='5' "
                                                   "amount='7'");
    // The spy reads the rules through g_People, so it must point at these rules while the event
    // fires.
    ScopedGlobal<CPeople> usePeople(g_People, &people);
    OrderSpyScene spy;
    ScopedGlobal<IGameScene> useSpy(g_GameScene, &spy);
    user.BuyConstruction(101);
    // The upgrade is read after buying, so the rule's own purchase must add exactly one to it.
    const int owned_before = user.GetConstructionUpgrade(101);
    ASSERT_NE(BallAmount(5), 7);

    people.OnChainMade(ChainInfo{.length = 3}, CLevelStats{});
    EXPECT_EQ(spy.refreshes, 1);
    EXPECT_EQ(spy.amount_seen, 7);
    EXPECT_TRUE(spy.hint_seen);
    EXPECT_EQ(spy.upgrade_seen, owned_before + 1) << "one upgrade up, before the refresh";
    EXPECT_EQ(people.TakeQueuedHint(), 300);
    // An empty queue answers 0, the same id that means no hint, rather than failing.
    EXPECT_EQ(people.TakeQueuedHint(), 0) << "an empty queue answers 0";

    people.OnChainMade(ChainInfo{.length = 3}, CLevelStats{});
    EXPECT_EQ(spy.refreshes, 1) << "a fired rule takes no more events";
}

TEST_F(PeopleTest, ARewardEveryLevelIsCreditedOnceToItsStoreAndBookedInThePeopleTable)
{
    // Rules 101 and 102 fire on any chain, while 103 needs a chain of nine and stays unfired. Rule
    // 102 rewards type 0.
    CPeople people = Rules("<Man construct_id='101' hint_id='0'><If type='IF_MAKE_CHAIN' length='1'/>"
                           "<Then type='THEN_ADD_RESOURCE_EVERY_LEVEL' res_type='1' amount='50'/></Man>"
                           "<Man construct_id='102' hint_id='0'><If type='IF_MAKE_CHAIN' length='1'/>"
                           "<Then type='THEN_ADD_RESOURCE_EVERY_LEVEL' res_type='0' amount='5'/></Man>"
                           "<Man construct_id='103' hint_id='0'><If type='IF_MAKE_CHAIN' length='9'/>"
                           "<Then type='THEN_ADD_RESOURCE_EVERY_LEVEL' res_type='1' amount='1000'/></Man>");
    for (int id : {101, 102, 103})
        people.EnableRule(id);
    people.ResetLevel(false);
    people.OnChainMade(ChainInfo{.length = 2}, CLevelStats{});
    // All the rules here have hint 0, so even the two that fire queue nothing.
    EXPECT_FALSE(people.HasQueuedHints()) << "hint 0 queues nothing";

    resources.Set(1, 100);
    for (int level = 1; level <= 2; ++level)
    {
        SCOPED_TRACE(level);
        people.ResetLevel(false);
        CLevelStatistics statistics;
        people.OnLevelComplete(statistics);
        people.AwardLevelResources(statistics);
        // Each level pays 50 once: 150 after the first level and 200 after the second. The 1000 of
        // the unfired rule 103 never appears.
        EXPECT_EQ(resources.GetAmount(1), 100 + 50 * level);
        // The table is filled on each level from the fired rules only, so it holds 102's 5 and
        // 101's 50 but nothing from 103.
        EXPECT_EQ(statistics.extra, (std::map<int, int>{{0, 5}, {1, 50}}))
            << "a reward of type 0 pays nothing but is booked";
    }
}

TEST_F(PeopleTest, RestoringAGameBringsBackItsStateAndTheBallAmountsItsRulesSet)
{
    const int file_amount = BallAmount(5);
    CPeople people =
        Enabled("type='IF_MAKE_CHAIN' length='3'", "type='THEN_CHANGE_BALL_WEIGHT' graph_type='5' "
                                                   "amount='7'");
    people.OnChainMade(ChainInfo{.length = 3}, CLevelStats{});
    std::map<int, CPeopleRuleState> saved;
    // A stale entry under an id with no rule, used to see whether SaveTo keeps what the map
    // already held.
    saved[999] = CPeopleRuleState{true, 1, {}, {}, true};
    people.SaveTo(saved);
    // The stale 999 entry is gone, so SaveTo replaces the map's contents instead of merging into
    // them.
    EXPECT_EQ(saved, (std::map<int, CPeopleRuleState>{{101, CPeopleRuleState{true, 0, {}, {}, true}}}));

    // Restoring an empty map brings the ball amount back to the file's value and leaves the rule
    // disabled.
    people.RestoreFrom({});
    EXPECT_EQ(BallAmount(5), file_amount) << "another game starts from the file's amounts";
    EXPECT_FALSE(people.FindRule(101)->enabled);
    const int refreshes = scene.refreshes;

    saved[999] = CPeopleRuleState{true, 1, {}, {}, true};
    people.RestoreFrom(saved);
    EXPECT_EQ(BallAmount(5), 7);
    // Restoring the state of a rule that changed a ball sets the amount again and refreshes the
    // scene exactly once.
    EXPECT_EQ(scene.refreshes, refreshes + 1);
    std::map<int, CPeopleRuleState> again;
    people.SaveTo(again);
    EXPECT_EQ(again.count(999), 0u) << "a saved id without a rule is ignored";
    EXPECT_EQ(again.at(101), saved.at(101));
}

TEST_F(PeopleTest, LoadingChecksEachRuleAndSkipsUnknownTypesWithAWarning)
{
    // Each Man must have both an If and a Then; a missing one throws with the failed check's text.
    EXPECT_THROW_TEXT(Rules("<Man construct_id='1'><Then type='1'/></Man>"), std::runtime_error,
                      "verify {if_node.IsValid()} failed");
    EXPECT_THROW_TEXT(Rules("<Man construct_id='1'><If type='IF_MAKE_CHAIN'/></Man>"), std::runtime_error,
                      "verify {then_node.IsValid()} failed");

    LogWatch watch;
    // Construction 1 has a lowercase type name and construction 2 has a Then type of 3. Neither is
    // a known type, so both are skipped with a warning. The two rules for construction 3 load as
    // one.
    CPeople people = Rules("<Man construct_id='1'><If type='if_make_chain'/></Man>"
                           "<Man construct_id='2'><If type='IF_MAKE_CHAIN'/><Then type='3'/></Man>"
                           "<Man construct_id='3' hint_id='1'><If type='2'/><Then type='2'/></Man>"
                           "<Man construct_id='3' hint_id='2'><If type='2'/><Then type='1'/></Man>");
    ASSERT_EQ(people.GetRules().size(), 1u);
    EXPECT_EQ(people.FindRule(3)->hint_id, 2) << "a later rule of the same construction replaces it";
    // The surviving rule's Then type is '1', and it loads as THEN_ADD_RESOURCE_EVERY_LEVEL.
    EXPECT_EQ(people.FindRule(3)->action, THEN_ADD_RESOURCE_EVERY_LEVEL);
    const std::vector<std::string> problems = watch.Problems();
    ASSERT_EQ(problems.size(), 2u);
    // Only the first problem is checked for the Warning prefix. Both are checked to name the Man
    // that was skipped, in file order.
    EXPECT_NE(problems[0].find("Warning: "), std::string::npos);
    EXPECT_NE(problems[0].find("construct_id=\"1\""), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("construct_id=\"2\""), std::string::npos) << problems[1];
    EXPECT_FALSE(people.IsActive()) << "the rules wait for a level";
}

// The field tells the rules it finds through g_People of every chain the player drags: a chain of three
// leaves a rule that waits for four alone, the chain of four fires it and its hint waits for the scene.
TEST_F(GameFieldPlay, ADraggedChainFiresThePeopleRuleItMeetsAndQueuesItsHint)
{
    WriteFileText(dir.File("People.xml"),
                  "<People><Man construct_id='101' hint_id='300'>"
                  "<If type='IF_MAKE_CHAIN' length='4'/>"
                  "<Then type='THEN_ADD_RESOURCE_EVERY_LEVEL' res_type='1' amount='50'/>"
                  "</Man></People>");
    // The fixture's own rules are reloaded from this file, and the rule is enabled before the
    // level is played.
    people.Load(dir.File("People.xml"));
    people.EnableRule(101);
    // The field reaches the rules only through the global, so it must point at the fixture's
    // rules.
    ASSERT_EQ(g_People, &people);
    TestLevel chains;
    // The top row holds three 1s and the bottom row four 7s, so there is one chain of each length.
    chains.rows = {"11135", "57357", "35735", "77771"};
    chains.puzzles = {{4, 1}};
    Play(chains);

    Drag({{0, 0}, {1, 0}, {2, 0}});
    ASSERT_TRUE(Settle());
    ASSERT_EQ(field.GetStatistics().stats.n_chains, 1);
    // A chain of three leaves the rule waiting for four, so no hint is queued yet.
    EXPECT_FALSE(people.HasQueuedHints());
    EXPECT_FALSE(people.FindRule(101)->fired);

    Drag({{0, 3}, {1, 3}, {2, 3}, {3, 3}});
    ASSERT_TRUE(Settle());
    ASSERT_EQ(field.GetStatistics().stats.n_chains, 2);
    EXPECT_TRUE(people.FindRule(101)->fired);
    ASSERT_TRUE(people.HasQueuedHints());
    EXPECT_EQ(people.TakeQueuedHint(), 300);
    EXPECT_FALSE(people.HasQueuedHints()) << "the rule fires once";
    // Firing also records the rule's construction among those in the player's saved game.
    EXPECT_EQ(user.GetSlot().constructions.count(101), 1u)
        << "its construction is booked in the player's game";
}
