/*
 * Tests the promotion ladder and the construction price table, each read from XML in a temporary
 * titles folder. The promotion tests check which title index a score reaches, field reads, quiet
 * empty answers outside the ladder, missing labels and a missing file. The price tests check that
 * the first matching entry wins and that affordability needs every resource pair covered by the
 * global resource store. LogWatch captures logged messages so a test can assert that one appeared
 * or that none did.
 */
#include "Project/Basis/Promotions.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Project/Basis/Resource.h"
#include "Project/Statistics/User.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"
#include "Support/titles_folder.h"

TEST(Promotions, IndexForScoreIsTheLastTitleReachedAndTheFirstBelowIt)
{
    struct Case
    {
        const char* ladder;
        int score;
        int index;
    };
    const char* three = "<Promotions><Promotion score='0'/><Promotion score='5000'/>"
                        "<Promotion score='20000'/></Promotions>";
    const char* high_first = "<Promotions><Promotion score='100'/><Promotion score='5000'/></Promotions>";
    // Worked case: on the 0/5000/20000 ladder, 19999 passes 5000 but not 20000, so it gives index
    // 1. Scores under the first threshold still give 0, such as -1 here or 50 against high_first's
    // 100. An empty ladder gives -1.
    const Case cases[] = {
        {three, -1, 0},       {three, 0, 0},         {three, 4999, 0},         {three, 5000, 1},
        {three, 19999, 1},    {three, 20000, 2},     {three, 2000000000, 2},   {high_first, 50, 0},
        {high_first, 100, 0}, {high_first, 5000, 1}, {"<Promotions/>", 0, -1},
    };
    for (const Case& c : cases)
    {
        // All cases run in one test, so the trace names the ladder and score behind any failure.
        SCOPED_TRACE(std::string(c.ladder) + " score " + std::to_string(c.score));
        TitlesFolder folder(c.ladder);
        EXPECT_EQ(folder.Promotions().IndexForScore(c.score), c.index);
    }
}

TEST(Promotions, ReadsEveryFieldAndAnswersNothingOutsideTheLadder)
{
    TitlesFolder folder;
    const CPromotions& promotions = folder.Promotions();
    ASSERT_EQ(promotions.GetCount(), 5);
    EXPECT_EQ(promotions.GetTitle(0), "Novice");
    EXPECT_EQ(promotions.GetTitle(4), "Founder");
    EXPECT_EQ(promotions.GetTitleForScore(25000), "Mason");
    EXPECT_EQ(promotions.GetPrizeAmount(3), 40);
    EXPECT_EQ(promotions.GetHelpLimit(0), 1);
    EXPECT_EQ(promotions.GetHelpDefaultPage(0), 2);
    // Index 1 has no help limit in the default ladder, so this checks the fallback value.
    EXPECT_EQ(promotions.GetHelpLimit(1), 0) << "a missing help limit reads 0";

    // The watch starts after the valid reads. It then covers only the reads at -1 and 5, one step
    // past each end of indices 0..4, which must log nothing.
    LogWatch watch;
    for (int index : {-1, 5})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(promotions.GetTitle(index), "");
        EXPECT_EQ(promotions.GetPrizeAmount(index), 0);
        EXPECT_EQ(promotions.GetHelpLimit(index), 0);
        EXPECT_EQ(promotions.GetHelpDefaultPage(index), 0);
    }
    EXPECT_TRUE(watch.Problems().empty());

    TitlesFolder empty("<Promotions/>");
    // The empty ladder maps score 0 to index -1, and that index reads as an empty title.
    EXPECT_EQ(empty.Promotions().GetTitleForScore(0), "") << "no title for the ladder's -1";
}

TEST(Promotions, ATitleWithoutItsLabelIsEmptyAndReported)
{
    TitlesFolder folder("<Promotions><Promotion title_alias='sNoSuchRank'/></Promotions>");
    LogWatch watch;
    EXPECT_EQ(folder.Promotions().GetTitle(0), "");
    // The unknown alias yields an empty title and logs this exact message.
    EXPECT_TRUE(watch.Saw("Error: text label 'sNoSuchRank' not found."));
}

TEST(Promotions, AMissingFileStopsTheConstruction)
{
    TitlesFolder folder;
    // Construction throws rather than producing an empty ladder.
    EXPECT_THROW_TEXT(CPromotions("Settings\\NoPromotions.xml"), std::runtime_error, "error opening xml!");
}

namespace
{

// Type 3 upgrade 0 appears twice, and only the first entry (100 and 5) counts. Type 7 has no
// resources. Type 8 uses the element name ResConstruction, which the reader does not match.
const char* kPrices = R"(<Resources>
  <ResConstructoin type="3" update_id="0"><Resource type="1" amount="100"/><Resource type="2" amount="5"/></ResConstructoin>
  <ResConstructoin type="3" update_id="1"><Resource type="1" amount="250"/></ResConstructoin>
  <ResConstructoin type="3" update_id="0"><Resource type="1" amount="999"/></ResConstructoin>
  <ResConstructoin type="7"/>
  <ResConstruction type="8"/>
</Resources>)";

} // namespace

TEST(ConstructionPrices, TheFirstPriceOfAConstructionAndUpgradeCounts)
{
    TitlesFolder folder;
    WriteFileText(folder.Dir().File("Settings/Prices.xml"), kPrices);
    CConstructionPrices prices("Settings\\Prices.xml");
    using Price = std::vector<std::pair<int, int>>;
    EXPECT_EQ(prices.GetPrice(3, 0), (Price{{1, 100}, {2, 5}}));
    EXPECT_EQ(prices.GetPrice(3, 1), (Price{{1, 250}}));
    EXPECT_EQ(prices.GetPrice(7, 0), Price()) << "a construction without resources is free";

    LogWatch watch;
    // The thrown text is a prefix, while the log carries the id and upgrade.
    EXPECT_THROW_TEXT(prices.GetPrice(8, 0), std::runtime_error, "Can't get price for construction")
        << "only the element spelled as the file spells it counts";
    EXPECT_TRUE(watch.Saw("Can't get price for construction id 8, upgrade 0"));
    // Type 3 has no upgrade 2, so the lookup fails like an unknown id.
    EXPECT_THROW_TEXT(prices.GetPrice(3, 2), std::runtime_error, "Can't get price for construction");
}

TEST(ConstructionPrices, AffordableWhenTheCityResourcesCoverEveryPair)
{
    TitlesFolder folder;
    WriteFileText(folder.Dir().File("Settings/Prices.xml"), kPrices);
    CConstructionPrices prices("Settings\\Prices.xml");
    CUser user;
    // Both globals point at these locals while the test runs.
    ScopedGlobal<CUser> useUser(g_User, &user);
    CResourceStore store;
    ScopedGlobal<CResourceStore> useStore(g_Resources, &store);

    struct Case
    {
        int money, staff;
        bool hold_staff;
        bool affordable;
    };
    const Case cases[] = {
        {100, 5, true, true},   // exactly the price
        {99, 5, true, false},   // short of the first resource
        {100, 4, true, false},  // short of the second
        {500, 0, false, false}, // the store has no staff at all
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.money) + " " + std::to_string(c.staff));
        // LoadFrom resets the store each pass, so staff from one case cannot leak into the next.
        // In the last case resource 2 is absent, not zero.
        store.LoadFrom({{1, c.money}});
        if (c.hold_staff)
            store.Set(2, c.staff);
        EXPECT_EQ(prices.CanAfford(3, 0), c.affordable);
    }
    store.LoadFrom({});
    // With an empty store, type 7's empty price has no pair to fail.
    EXPECT_TRUE(prices.CanAfford(7, 0)) << "an empty price is always affordable";
    // An unknown id throws here the same way it does in GetPrice.
    EXPECT_THROW_TEXT(prices.CanAfford(9, 0), std::runtime_error, "Can't get price for construction");
}
