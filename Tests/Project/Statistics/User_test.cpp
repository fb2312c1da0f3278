/*
 * Tests the player record (CUser) and its game slot (CGameSlot), along with level statistics,
 * epoch save-point names and listeners. Most tests use a fixture that installs its own
 * configuration as the global g_GameCfg for the test's lifetime. In those tests a record loads a
 * slot from a CProfile under an alias, and NewGame or StartAtEpoch starts it. AddScore,
 * CheckPromotion and the resource calls then change it. SaveToProfile or SaveGame writes a copy
 * back under a given alias. The tests also check the failing verify messages for bad indices, a
 * mismatched profile, an empty record and a zero score per life.
 */
#include "Project/Statistics/User.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Project/Config/GameCfg.h"
#include "Project/GameField/People.h"
#include "Project/Statistics/Profiles.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"
#include "Support/titles_folder.h"

namespace
{

// A player record over the five titles and a game configuration that starts with 5 lives and gives a
// life every 20000 points.
class UserTest : public ::testing::Test
{
protected:
    // Five starting lives are what NewGame and StartAtEpoch give the slot later (checked at 267
    // and 364). The score per life is left at the configuration's own value of 20000.
    UserTest() { cfg.SetInt("start_lives", 5); }

    // Members are built in declaration order, so the titles folder and cfg exist and cfgGuard has
    // installed cfg as g_GameCfg before user is constructed. Destruction runs in reverse, so user
    // goes before the guard restores the global.
    TitlesFolder titles;
    CGameCfg cfg;
    ScopedGlobal<CGameCfg> cfgGuard{g_GameCfg, &cfg};
    CUser user;
};

} // namespace

// Each row is indexed by play_state 0..9. For example, state 3 is a started regular level, and
// states 0, 1, 5 and 9 answer false to all four predicates.
TEST(GameSlot, PredicatesFollowThePlayState)
{
    // play state: regular level, regular started, bonus level, bonus started
    const bool expected[10][4] = {{false, false, false, false}, {false, false, false, false},
                                  {true, false, false, false},  {true, true, false, false},
                                  {true, true, false, false},   {false, false, false, false},
                                  {false, false, true, false},  {false, false, true, true},
                                  {false, false, true, true},   {false, false, false, false}};
    // A single slot is reused for every state, so each predicate depends only on play_state.
    CGameSlot slot;
    for (int state = 0; state <= 9; ++state)
    {
        SCOPED_TRACE(state);
        slot.play_state = state;
        EXPECT_EQ(slot.IsRegularLevel(), expected[state][0]);
        EXPECT_EQ(slot.IsRegularLevelStarted(), expected[state][1]);
        EXPECT_EQ(slot.IsBonusLevel(), expected[state][2]);
        EXPECT_EQ(slot.IsBonusLevelStarted(), expected[state][3]);
    }
}

// A constructed slot leaves its backgrounds at -999 and its level at -1. Reset clears the score,
// collected resources, music and saved level, but keeps the alias, sets game_state to ugsNew and
// chooses background 0. Comparing against a freshly constructed slot with only those fields
// changed proves every other field returns to its constructed value.
TEST(GameSlot, ResetKeepsTheAliasAndChoosesBackgroundsWhereConstructionLeavesThemOpen)
{
    CGameSlot slot;
    EXPECT_EQ(slot.game_state, ugsNone);
    EXPECT_EQ(slot.background, -999);
    EXPECT_EQ(slot.bonus_background, -999);
    EXPECT_EQ(slot.level, -1);
    EXPECT_EQ(slot.lives, 3);

    slot.alias = "best_game";
    slot.score = 900;
    slot.collect[1] = 7;
    slot.SetMusic({"town", 2});
    slot.music_plays = 4;
    slot.saved_level.has_level = true;
    slot.saved_level.balls.push_back({1, 2, 3, 0, 0});
    slot.Reset();

    CGameSlot expected;
    expected.alias = "best_game";
    expected.game_state = ugsNew;
    expected.background = 0;
    expected.bonus_background = 0;
    EXPECT_EQ(slot, expected);

    // SetMusic restarts music_plays at 0, while SetBonusMusic leaves it as it was.
    slot.music_plays = 3;
    slot.SetBonusMusic({"bonus", 1});
    EXPECT_EQ(slot.music_plays, 3) << "only the level music starts its count again";
    slot.SetMusic({"town", 1});
    EXPECT_EQ(slot.music_plays, 0);
}

// Chain totals add up: lengths 5+7+3 = 15 and scores 300+200+90 = 590. The two maxima are kept
// separately, so the maximum length (7) comes from the second chain and the maximum score (300)
// from the first.
TEST(LevelStats, ChainsAddUpAndResetsKeepWhatTheyShould)
{
    CLevelStatistics statistics;
    CLevelStats& stats = statistics.stats;
    stats.info.i_level = 12;
    stats.AddChain(ChainInfo{.length = 5, .score = 300});
    stats.AddChain(ChainInfo{.length = 7, .score = 200});
    stats.AddChain(ChainInfo{.length = 3, .score = 90});
    EXPECT_EQ(stats.n_moves, 3);
    EXPECT_EQ(stats.n_chains, 3);
    EXPECT_EQ(stats.total_chain_length, 15);
    EXPECT_EQ(stats.total_chain_score, 590);
    EXPECT_EQ(stats.max_chain_length, 7) << "the longest chain";
    EXPECT_EQ(stats.max_chain_score, 300) << "the best chain, which was not the longest";

    // ResetDisplay clears only the display fields: extra empties and the prize types and
    // multipliers become ones, while the chain counts stay.
    statistics.extra[1] = 50;
    statistics.prize_amounts = {1, 2, 3};
    statistics.ResetDisplay();
    EXPECT_EQ(statistics.stats.n_chains, 3);
    EXPECT_TRUE(statistics.extra.empty());
    EXPECT_EQ(statistics.prize_types, (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(statistics.prize_multipliers, (std::array<int, 3>{1, 1, 1}));

    // ResetResults zeroes the counts but keeps the level description, while Reset also returns
    // info.i_level to -999.
    stats.ResetResults();
    EXPECT_EQ(stats.info.i_level, 12) << "the level's description stays";
    EXPECT_EQ(stats.n_chains, 0);
    stats.Reset();
    EXPECT_EQ(stats.info.i_level, -999);
}

// Epoch index 0..6 maps to slot names epoch_start_1..epoch_start_7, and any other index throws
// with the verify text.
TEST(EpochStartSlot, NamesTheSlotNumberedOneMore)
{
    EXPECT_STREQ(GetEpochStartSlot(0), "epoch_start_1");
    EXPECT_STREQ(GetEpochStartSlot(6), "epoch_start_7");
    EXPECT_THROW_TEXT(GetEpochStartSlot(-1), std::runtime_error,
                      "verify {epoch_index >= 0 && epoch_index <= 6} failed");
    EXPECT_THROW_TEXT(GetEpochStartSlot(7), std::runtime_error,
                      "verify {epoch_index >= 0 && epoch_index <= 6} failed");
}

// Lives follow how many multiples of 20000 the score passes. 19990+20 = 20010 crosses 20000,
// giving one life. 0+45000 crosses 20000 and 40000, giving two. For -100+150 = 50, both -100/20000
// and 50/20000 are 0, so no life is given.
TEST_F(UserTest, ScoreGivesOneLifePerMultiplePassedAndNeverTakesOne)
{
    struct Case
    {
        int score, points;
        int lives_added, score_after;
    };
    const Case cases[] = {
        {19990, 20, 1, 20010}, // just over the first multiple
        {0, 45000, 2, 45000},  // two multiples in one addition
        {20010, 100, 0, 20110},
        {-100, 150, 0, 50}, // the division cuts toward zero: climbing out of a debt passes no multiple
    };
    // Each case puts lives back to 3 and clears the granted and pending counts, so only that one
    // addition is measured.
    user.NewGame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.score);
        user.GetSlot().score = c.score;
        user.GetSlot().lives = 3;
        user.ClearLivesGranted();
        user.ClearPending();
        user.AddScore(c.points);
        EXPECT_EQ(user.GetSlot().lives, 3 + c.lives_added);
        EXPECT_EQ(user.GetLivesGranted(), c.lives_added);
        EXPECT_EQ(user.GetSlot().score, c.score_after);
        EXPECT_EQ(user.GetPendingScore(), c.points);
    }

    // Falling back below a multiple keeps the life and the count the level scene has yet to show.
    user.GetSlot().score = 19990;
    // 19990+20 reaches 20010 and grants one life. The later -30 drops the score to 19980 without
    // taking the life back or lowering the granted count.
    user.AddScore(20);
    const int lives = user.GetSlot().lives;
    user.AddScore(-30);
    EXPECT_EQ(user.GetSlot().score, 20000 - 20);
    EXPECT_EQ(user.GetSlot().lives, lives);
    EXPECT_EQ(user.GetLivesGranted(), 1);
}

// The score 60000 passes three thresholds, yet each CheckPromotion call climbs only one title. A
// fourth call returns false, because the next title needs more than 60000.
TEST_F(UserTest, OnePromotionPerCheckUpToTheTitleTheScoreReached)
{
    user.NewGame();
    EXPECT_EQ(user.GetTitleIndex(), 0);
    EXPECT_EQ(user.GetTitle(), "Novice");

    user.GetSlot().score = 60000; // past 5000, 20000 and 50000
    const char* reached[] = {"Builder", "Mason", "Architect"};
    for (int step = 0; step < 3; ++step)
    {
        EXPECT_TRUE(user.CheckPromotion());
        EXPECT_EQ(user.GetTitleIndex(), step + 1);
        EXPECT_EQ(user.GetTitle(), reached[step]);
    }
    EXPECT_FALSE(user.CheckPromotion());
    EXPECT_EQ(user.GetTitleIndex(), 3);
}

TEST(UserPromotions, AnEmptyLadderPromotesNobody)
{
    // A promotions file with no entries gives an empty ladder: the title index stays 0 and the
    // title text is empty.
    TitlesFolder titles("<Promotions/>");
    CGameCfg cfg;
    ScopedGlobal<CGameCfg> cfgGuard(g_GameCfg, &cfg);
    CUser user;
    user.NewGame();
    EXPECT_EQ(user.GetTitleIndex(), 0);
    EXPECT_EQ(user.GetTitle(), "");
    user.GetSlot().score = 1000000;
    EXPECT_FALSE(user.CheckPromotion()) << "the ladder's -1 is no title above the player's";
    EXPECT_EQ(user.GetTitleIndex(), 0);
    EXPECT_EQ(user.GetTitle(), "");
}

// Buying construction 9 three times leaves it bought at upgrade 2. Construction 12 is set as not
// bought, an unknown id reads 0 and creates no map entry, and the total adds up the bought
// constructions and the reached title.
TEST_F(UserTest, TotalScoreCountsBoughtConstructionsAndTheTitle)
{
    user.BuyConstruction(4);
    user.BuyConstruction(9);
    user.BuyConstruction(9);
    user.BuyConstruction(9);
    user.GetSlot().constructions[12] = ConstructionState{false, 5};
    user.GetSlot().score = 60000;
    for (int i = 0; i < 3; ++i)
        user.CheckPromotion();
    EXPECT_EQ(user.GetTotalScore(), 500 + 502 + 75);
    EXPECT_EQ(user.GetSlot().constructions[9], (ConstructionState{true, 2}));
    EXPECT_EQ(user.GetConstructionUpgrade(9), 2);
    EXPECT_EQ(user.GetConstructionUpgrade(77), 0);
    EXPECT_EQ(user.GetSlot().constructions.count(77), 0u);
}

// Resource 4 is counted but moves no pending counter. Types 1, 2 and 3 feed money, staff and food,
// and only additions and subtractions count. For example, money is 7-2 = 5, and food stays at 4
// even after its amount is set to 100.
TEST_F(UserTest, ResourcesMoveTheCountersOnlyForMoneyStaffAndFood)
{
    user.AddCollected(4, 10);
    EXPECT_EQ(user.GetCollected(4), 10);
    EXPECT_EQ(user.GetPendingMoney() + user.GetPendingStaff() + user.GetPendingFood(), 0);

    user.AddCollected(2, 10);
    user.AddCollected(1, 7);
    user.SubCollected(1, 2);
    user.AddCollected(3, 4);
    user.SetCollected(3, 100);
    EXPECT_EQ(user.GetPendingStaff(), 10);
    EXPECT_EQ(user.GetPendingMoney(), 5);
    EXPECT_EQ(user.GetPendingFood(), 4) << "setting an amount is no increment";
    EXPECT_EQ(user.GetCollected(3), 100);
    EXPECT_EQ(user.GetCollected(5), 0);
    EXPECT_EQ(user.GetSlot().collect.count(5), 0u) << "reading makes no entry";

    // Bonus amounts differ from collected resources: subtracting from a missing key stores a
    // negative amount (12 becomes -5), and reading a missing key inserts a zero entry.
    user.AddBonusAmount(11, 30);
    user.SubBonusAmount(11, 12);
    user.SubBonusAmount(12, 5);
    user.SetBonusAmount(13, 8);
    EXPECT_EQ(user.GetSlot().bonus, (std::map<int, int>{{11, 18}, {12, -5}, {13, 8}}));
    EXPECT_EQ(user.GetBonusAmount(14), 0);
    EXPECT_EQ(user.GetSlot().bonus.count(14), 1u) << "reading a bonus amount makes its entry";

    EXPECT_FALSE(user.IsHintShown(3));
    user.SetHintShown(3);
    EXPECT_TRUE(user.IsHintShown(3));
}

// Loading an alias that the profile lacks takes the name and profile data from the profile, gives
// a default-constructed slot and clears the pending score from the earlier AddScore. NewGame then
// keeps that alias and takes 5 lives from the configuration.
TEST_F(UserTest, LoadingAnAliasTheProfileLacksGivesAConstructedSlotAndNewGameStartsIt)
{
    CProfile profile("Ann");
    profile.GetData().w_param_1 = 777;
    user.AddScore(20);
    user.LoadFromProfile(profile, "current_game");
    EXPECT_EQ(user.GetName(), "Ann");
    EXPECT_EQ(user.GetProfileData().w_param_1, 777);
    EXPECT_EQ(user.GetSlot(), CGameSlot());
    EXPECT_EQ(user.GetPendingScore(), 0);
    EXPECT_EQ(user.GetTitle(), "Novice");

    user.AddCollected(1, 40);
    user.NewGame();
    EXPECT_EQ(user.GetSlot().alias, "current_game");
    EXPECT_EQ(user.GetSlot().game_state, ugsNew);
    EXPECT_EQ(user.GetSlot().background, 0);
    EXPECT_EQ(user.GetSlot().bonus_background, 0);
    EXPECT_EQ(user.GetSlot().lives, 5);
    EXPECT_EQ(user.GetPendingMoney(), 40) << "the counters still roll what was collected";
    EXPECT_EQ(user.GetName(), "Ann");
}

TEST_F(UserTest, ATitleReadBackOutsideTheLadderTakesTheNearestTitle)
{
    struct Case
    {
        int stored, index;
        const char* title;
        bool warned;
    };
    // A stored title outside the five-title ladder is pulled to the nearest end (9 becomes 4, -3
    // becomes 0) and logs a warning, while an in-range title loads silently.
    const Case cases[] = {{2, 2, "Mason", false}, {9, 4, "Founder", true}, {-3, 0, "Novice", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        CProfile profile("Ann");
        CGameSlot slot;
        slot.title = c.stored;
        profile.SetGame(slot, "current_game");
        LogWatch watch;
        user.LoadFromProfile(profile, "current_game");
        EXPECT_EQ(user.GetTitleIndex(), c.index);
        EXPECT_EQ(user.GetTitle(), c.title);
        EXPECT_EQ(watch.Saw("Warning: game slot \"current_game\" of \"Ann\" has title"), c.warned);
    }
}

// Saving stores a copy under the target alias and copies the profile data back, but leaves the
// player's own slot under its current alias. The current alias was never saved, so the profile
// does not have it.
TEST_F(UserTest, SavingStoresACopyUnderTheAliasAndKeepsThePlayersSlot)
{
    CProfile profile("Ann");
    user.LoadFromProfile(profile, "current_game");
    user.NewGame();
    user.GetSlot().score = 4321;
    user.SetHintShown(8);
    LogWatch watch;
    user.SaveToProfile(profile, "best_game");
    EXPECT_TRUE(watch.Saw("Update profile \"Ann\" (game slot \"best_game\")."));
    EXPECT_EQ(user.GetSlot().alias, "current_game");
    ASSERT_TRUE(profile.HasGame("best_game"));
    EXPECT_EQ(profile.GetGame("best_game").alias, "best_game");
    EXPECT_EQ(profile.GetGame("best_game").score, 4321);
    EXPECT_EQ(profile.GetData(), user.GetProfileData());
    EXPECT_FALSE(profile.HasGame("current_game"));

    // Saving needs a record that is not empty and whose name matches the profile, and a failed
    // save leaves the other profile unchanged.
    CProfile other("Bob");
    EXPECT_THROW_TEXT(user.SaveToProfile(other, "current_game"), std::runtime_error,
                      "verify {_name == profile.GetName()} failed");
    CUser nobody;
    EXPECT_THROW_TEXT(nobody.SaveToProfile(other, "current_game"), std::runtime_error,
                      "verify {!Empty()} failed");
    EXPECT_FALSE(other.HasGame("current_game"));
}

TEST_F(UserTest, SavingStoresEveryPeopleRulesStateInTheSlot)
{
    // This writes a People file with one rule for construct 101, triggered by a chain of length 3.
    // The rule is enabled and the level reset before the chain, so the chain makes it fire.
    const std::string path = titles.Dir().File("People.xml");
    WriteFileText(path,
                  "<People><Man construct_id='101' hint_id='0'><If type='IF_MAKE_CHAIN' length='3'/>"
                  "<Then type='THEN_ADD_RESOURCE_EVERY_LEVEL' res_type='1' amount='50'/></Man></People>");
    CPeople people(path);
    ScopedGlobal<CPeople> usePeople(g_People, &people);
    people.EnableRule(101);
    people.ResetLevel(false);
    CProfile profile("Ann");
    user.LoadFromProfile(profile, "current_game");
    user.NewGame();
    people.OnChainMade(ChainInfo{.length = 3}, CLevelStats{});

    user.SaveToProfile(profile, "current_game");
    // Saving copies each People rule's state into both the stored slot and the player's own slot.
    const CPeopleRuleState fired{true, 0, {}, {}, true};
    EXPECT_EQ(profile.GetGame("current_game").people, (std::map<int, CPeopleRuleState>{{101, fired}}));
    EXPECT_EQ(user.GetSlot().people.at(101), fired) << "the player's own slot holds it too";
}

TEST_F(UserTest, RestartingAtAnEpochTakesItsSavePointUnderTheCurrentAlias)
{
    CProfile profile("Ann");
    // Epoch 0 needs no save point. Epoch 2 reads the slot named epoch_start_3, which does not
    // exist yet.
    EXPECT_TRUE(user.HasEpochStart(0, profile)) << "epoch 0 is a new game";
    EXPECT_FALSE(user.HasEpochStart(2, profile));
    EXPECT_THROW_TEXT(user.HasEpochStart(7, profile), std::runtime_error,
                      "verify {epoch_index >= 0 && epoch_index <= 6} failed");

    CGameSlot start;
    start.game_state = ugsPlaying;
    start.play_state = upsNextLevel;
    start.epoch = 2;
    start.lives = 1;
    start.score = 31000;
    start.collect[1] = 250;
    profile.SetGame(start, "epoch_start_3");
    user.LoadFromProfile(profile, "current_game");
    ASSERT_TRUE(user.HasEpochStart(2, profile));

    // Starting at an epoch copies the score and resources from the save point. It keeps the
    // current alias, takes lives from the configuration (5, not the stored 1), sets the game state
    // to ugsNew and the play state to upsNone, and leaves the profile's copy as it was.
    user.StartAtEpoch(2, profile);
    EXPECT_EQ(user.GetSlot().alias, "current_game");
    EXPECT_EQ(user.GetSlot().lives, 5);
    EXPECT_EQ(user.GetSlot().game_state, ugsNew);
    EXPECT_EQ(user.GetSlot().play_state, upsNone);
    EXPECT_EQ(user.GetSlot().score, 31000);
    EXPECT_EQ(user.GetSlot().collect.at(1), 250);
    EXPECT_EQ(profile.GetGame("epoch_start_3").alias, "epoch_start_3");
    EXPECT_EQ(profile.GetGame("epoch_start_3").lives, 1);

    // Epoch 0 starts a fresh game, so the score drops to 0.
    user.StartAtEpoch(0, profile);
    EXPECT_EQ(user.GetSlot().score, 0);
    EXPECT_EQ(user.GetSlot().game_state, ugsNew);
}

TEST_F(UserTest, AScorePerLifeOfZeroStopsNewGameAndLoadingBeforeTheyChangeAnything)
{
    CProfile profile("Ann");
    profile.SetGame(CGameSlot(), "current_game");
    user.GetSlot().score = 19990;
    // A score per life of 0 makes NewGame and LoadFromProfile fail their verify before changing
    // anything, so the record stays empty. AddScore still counts per 20000: 19990+20 takes the
    // default 3 lives to 4.
    cfg.SetInt("score_for_life", 0);
    EXPECT_THROW_TEXT(user.NewGame(), std::runtime_error, "verify {_score_for_life != 0} failed");
    EXPECT_THROW_TEXT(user.LoadFromProfile(profile, "current_game"), std::runtime_error,
                      "verify {_score_for_life != 0} failed");
    EXPECT_TRUE(user.Empty());
    user.AddScore(20);
    EXPECT_EQ(user.GetSlot().lives, 4) << "the record still counts lives per 20000 points";
}

TEST_F(UserTest, SavingAndEpochRestartsReachThePlayersOwnProfileInTheList)
{
    // The overloads without a profile argument look up the player's profile by name in the global
    // g_Profiles list, so only Ann's profile receives the save.
    CProfiles profiles("");
    ScopedGlobal<CProfiles> profilesGuard{g_Profiles, &profiles};
    ASSERT_TRUE(profiles.AddProfile("Ann"));
    ASSERT_TRUE(profiles.AddProfile("Bob"));
    user.LoadFromProfile(profiles.GetProfile("Ann"), "current_game");
    user.NewGame();
    user.GetSlot().score = 700;
    user.SaveGame(profiles, "epoch_start_2");
    EXPECT_EQ(profiles.GetProfile("Ann").GetGame("epoch_start_2").score, 700);
    EXPECT_FALSE(profiles.GetProfile("Bob").HasGame("epoch_start_2"));

    // Epoch 1 maps to epoch_start_2, which was just saved.
    EXPECT_TRUE(user.HasEpochStart(1));
    EXPECT_FALSE(user.HasEpochStart(2));
    EXPECT_THROW_TEXT(user.HasEpochStart(-1), std::runtime_error,
                      "verify {epoch_index >= 0 && epoch_index <= 6} failed");
    user.GetSlot().score = 900;
    user.StartAtEpoch(1);
    EXPECT_EQ(user.GetSlot().score, 700);
    EXPECT_EQ(user.GetSlot().alias, "current_game");

    // A player whose profile was removed has nowhere to save to or restart from, but may start afresh.
    ASSERT_TRUE(profiles.RemoveProfile("Ann"));
    EXPECT_THROW_TEXT(user.SaveGame(profiles, "current_game"), std::runtime_error,
                      "verify {pos != _profiles.end()} failed");
    EXPECT_THROW_TEXT(user.HasEpochStart(1), std::runtime_error, "verify {pos != _profiles.end()} failed");
    EXPECT_TRUE(user.HasEpochStart(0));
    user.StartAtEpoch(0);
    EXPECT_EQ(user.GetSlot().score, 0);
}

namespace
{

// Writes down what it heard, with the player's name at the time.
class HeardUser : public IUserListener
{
public:
    explicit HeardUser(std::vector<std::string>& heard, std::string who) : _heard(heard), _who(std::move(who))
    {
    }

    void OnProfileChanged(CUser& user) override { _heard.push_back(_who + " profile " + user.GetName()); }
    void OnGameChanged(CUser& user) override { _heard.push_back(_who + " game " + user.GetName()); }

private:
    // Held by reference, so the vector must outlive the listener.
    std::vector<std::string>& _heard;
    std::string _who;
};

} // namespace

// The listeners stay with the record whatever player it is given: emptied, or assigned another record (and
// that record's own listeners stay with it); a copy of a record starts with none.
TEST_F(UserTest, ListenersStayWithTheRecordWhenItIsGivenAnotherPlayer)
{
    std::vector<std::string> heard;
    HeardUser menu(heard, "menu");
    HeardUser city(heard, "city");
    HeardUser elsewhere(heard, "elsewhere");
    // The second add of menu and the null pointer do not create extra entries, since each listener
    // is heard at most once per notification.
    user.AddListener(&menu);
    user.AddListener(&city);
    user.AddListener(&menu);
    user.AddListener(nullptr);

    CProfile ann("Ann");
    user.LoadFromProfile(ann, kCurrentGameSlot);
    // Assigning an empty record keeps menu and city, which then hear the profile change with an
    // empty name.
    user = CUser();
    NotifyProfileChanged(user);

    CUser bea;
    bea.AddListener(&elsewhere);
    bea.LoadFromProfile(CProfile("Bea"), kCurrentGameSlot);
    // Assignment copies Bea's data but keeps user's listeners, and bea keeps only its own, so
    // elsewhere never hears. After menu is removed, only city hears the second game change.
    user = bea;
    EXPECT_EQ(bea.GetListeners(), std::vector<IUserListener*>{&elsewhere});
    NotifyGameChanged(user);
    user.RemoveListener(&menu);
    NotifyGameChanged(user);
    EXPECT_EQ(heard, (std::vector<std::string>{"menu profile ", "city profile ", "menu game Bea",
                                               "city game Bea", "city game Bea"}));

    // A copy-constructed record takes the player's data but starts with no listeners.
    const CUser copy = user;
    EXPECT_TRUE(copy.GetListeners().empty());
    EXPECT_EQ(copy.GetName(), "Bea");
}
