/*
 * Tests for CShop, which reads a shop document of epochs, their constructions and bonus
 * constructions, answers per-epoch and per-construction lookups with fallbacks, and books
 * purchases and payments. Each test builds a ShopFolder: the text is parsed with CXMLFile, and the
 * Shop node is handed to CShop::Load, while a TitlesFolder supplies the labels that epoch titles
 * name. Most tests call SyncWithUser before buying, because it replaces the bought flags read from
 * the file with the player's table and sets the epoch being built. Prices and resources are
 * globals swapped in with ScopedGlobal for a single test.
 */
#include "Project/City/Shop.h"

#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Project/Basis/Promotions.h"
#include "Project/Basis/Resource.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"
#include "Support/titles_folder.h"

namespace
{

// Epoch A with two constructions (the first bought in the file), epoch B with one, and one bonus
// construction. The titles borrow the labels of the titles folder.
const char* kTwoEpochs = R"(<Shop>
  <Episode epoch_title="sRank0" background="3" bonus_background="4" help_limit_01="2" help_limit_03="3"
           help_default_page_01="1" help_default_page_03="2">
    <Music alias="MUS_A" track="1"/>
    <BonusMusic alias="MUS_A_BONUS" track="2"/>
    <Construction id="101" background="7" bonus_background="8" buy="1" upgrade_id="2">
      <Music alias="MUS_HALL" track="3"/>
    </Construction>
    <Construction id="102"/>
  </Episode>
  <Episode epoch_title="sRank1">
    <Construction id="201"/>
  </Episode>
  <Bonus epoch_title="sRank4">
    <Construction id="901" buy="1"/>
  </Bonus>
</Shop>)";

// A shop read from text inside a folder whose labels name its titles.
struct ShopFolder
{
    // Loads at once, so each test gets a ready shop; passing other text gives a shop built from
    // that text.
    explicit ShopFolder(const char* text = kTwoEpochs) { Load(text); }

    // Tests also call this again on the same folder; text the shop refuses leaves it with no
    // epochs, as the last tests check.
    void Load(const char* text)
    {
        CXMLFile xml;
        xml.LoadXML(text, std::strlen(text));
        // The XPath '//Shop' finds the Shop element wherever it sits in the document.
        shop.Load(xml.SelectNode("//Shop"));
    }

    // Bought flag and level of every construction, epochs first, then the bonus ones.
    std::vector<std::pair<bool, int>> Purchases() const
    {
        // For the default text this yields four pairs in the order 101, 102, 201, 901, so tests
        // can compare the whole shop in one expectation.
        std::vector<std::pair<bool, int>> purchases;
        for (std::size_t e = 0; e < shop.GetEpochCount(); ++e)
            for (std::size_t c = 0; c < shop.GetConstructCount(e); ++c)
                purchases.emplace_back(shop.GetConstruct(e, c).bought, shop.GetConstruct(e, c).upgrade);
        for (std::size_t c = 0; c < shop.GetBonusConstructCount(); ++c)
            purchases.emplace_back(shop.GetBonusConstruct(c).bought, shop.GetBonusConstruct(c).upgrade);
        return purchases;
    }

    // Gives the epoch_title labels their text; Load runs in the constructor body, after this
    // member has been constructed.
    TitlesFolder folder;
    CShop shop;
};

// Players' tables map an id to {bought, level}: kEpochA buys both constructions of epoch A (102 at
// level 1), kEpochAB adds 201, and kEpochBOnly buys only 201.
const std::map<int, ConstructionState> kNothing;
const std::map<int, ConstructionState> kEpochA = {{101, {true, 0}}, {102, {true, 1}}};
const std::map<int, ConstructionState> kEpochAB = {{101, {true, 0}}, {102, {true, 1}}, {201, {true, 0}}};
const std::map<int, ConstructionState> kEpochBOnly = {{201, {true, 0}}};

} // namespace

TEST(Shop, LoadReadsEpochsConstructionsAndTitles)
{
    ShopFolder f;
    const CShop& shop = f.shop;
    ASSERT_EQ(shop.GetEpochCount(), 2u);
    ASSERT_EQ(shop.GetConstructCount(0), 2u);
    ASSERT_EQ(shop.GetConstructCount(1), 1u);
    ASSERT_EQ(shop.GetBonusConstructCount(), 1u);
    // Titles come from the labels sRank0 and sRank1; index 2 is one past the last epoch and still
    // has a title.
    EXPECT_EQ(shop.GetEpochTitle(0), "Novice");
    EXPECT_EQ(shop.GetEpochTitle(1), "Builder");
    EXPECT_EQ(shop.GetEpochTitle(2), "Founder") << "past the last epoch is the finished city";

    const ShopConstruct& hall = shop.GetConstruct(0, 0);
    EXPECT_EQ(hall.id, 101);
    EXPECT_TRUE(hall.bought);
    EXPECT_EQ(hall.upgrade, 2);
    // Nothing has told the shop how many levels a type has, so the count stays -1, and later
    // purchase tests rely on that.
    EXPECT_EQ(hall.upgrade_count, -1) << "no depot knows the type yet";
    EXPECT_FALSE(hall.has_ball);
    const ShopConstruct& plain = shop.GetConstruct(0, 1);
    EXPECT_FALSE(plain.bought);
    EXPECT_EQ(plain.upgrade, 0);
    // -999 marks a background the file never set.
    EXPECT_EQ(plain.background, -999);
    EXPECT_EQ(plain.music, MusicTrack());
    EXPECT_EQ(shop.GetBonusConstruct(0).id, 901);
    EXPECT_TRUE(shop.GetBonusConstruct(0).bought);
    EXPECT_EQ(shop.GetBonusConstruct(0).upgrade, -1) << "a bonus construction reads only its id and buy";

    // No SyncWithUser has run, so the current epoch comes from the bought flags read from the
    // file.
    EXPECT_EQ(shop.GetCurrentEpoch(), 0) << "epoch A has a bought construction and is not complete";
    EXPECT_FALSE(shop.IsEpochComplete(0));
    EXPECT_FALSE(shop.IsAllComplete());
}

// What the level scene asks: a construction's own values, the epoch's for a position the epoch does not
// have, and the quiet answers outside the epochs.
TEST(Shop, BackgroundMusicAndHelpByEpochAndConstruction)
{
    ShopFolder f;
    const CShop& shop = f.shop;
    struct Case
    {
        int epoch;
        int construct;
        int background;
        int bonus_background;
        MusicTrack music;
        MusicTrack bonus_music;
    };
    // Construct -1 and 2 are not positions in epoch 0, so they fall back to the epoch's values.
    // Epoch 1 sets nothing, giving -999 and empty tracks. Epochs 2, 7 and -1 lie outside the shop.
    const Case cases[] = {
        {0, 0, 7, 8, {"MUS_HALL", 3}, {}},
        {0, -1, 3, 4, {"MUS_A", 1}, {"MUS_A_BONUS", 2}},
        {0, 2, 3, 4, {"MUS_A", 1}, {"MUS_A_BONUS", 2}},
        {1, -1, -999, -999, {}, {}},
        {2, 0, -999, -999, {}, {}},
        {7, 0, -999, -999, {}, {}},
        {-1, 0, -999, -999, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.epoch) + "/" + std::to_string(c.construct));
        EXPECT_EQ(shop.GetBackground(c.epoch, c.construct), c.background);
        EXPECT_EQ(shop.GetBonusBackground(c.epoch, c.construct), c.bonus_background);
        EXPECT_EQ(shop.GetMusic(c.epoch, c.construct), c.music);
        EXPECT_EQ(shop.GetBonusMusic(c.epoch, c.construct), c.bonus_music);
    }

    EXPECT_EQ(shop.GetHelpLimit01(0), 2);
    EXPECT_EQ(shop.GetHelpLimit03(0), 3);
    EXPECT_EQ(shop.GetHelpDefaultPage01(0), 1);
    EXPECT_EQ(shop.GetHelpDefaultPage03(0), 2);
    // A missing limit in an existing epoch reads 0, while any epoch outside the shop reads 1, as
    // the loop below checks.
    EXPECT_EQ(shop.GetHelpLimit01(1), 0) << "a missing help limit reads 0";
    for (int epoch : {2, 7, -1})
    {
        SCOPED_TRACE(epoch);
        EXPECT_EQ(shop.GetHelpLimit01(epoch), 1);
        EXPECT_EQ(shop.GetHelpLimit03(epoch), 1);
        EXPECT_EQ(shop.GetHelpDefaultPage01(epoch), 1);
        EXPECT_EQ(shop.GetHelpDefaultPage03(epoch), 1);
    }
}

// After a synchronisation the epoch being built follows the last epoch with a purchase; a purchase alone
// moves no epoch, and its own rule for a finished city asks every epoch to be complete.
TEST(Shop, ProgressAfterSynchronisationAndPurchase)
{
    struct Case
    {
        const char* name;
        const std::map<int, ConstructionState>* table;
        int buy; // 0: no purchase after the synchronisation
        int current_epoch;
        bool a_complete;
        bool b_complete;
        bool all_complete;
    };
    // Examples: with kEpochA the current epoch is 1, and buying 201 then completes B and the whole
    // city. With kEpochBOnly, sync counts the city as finished although A is incomplete. Buying
    // 101 afterwards applies the purchase's own rule, and 102 is still unbought, so the city is no
    // longer finished. Buying bonus 901 moves no epoch.
    const Case cases[] = {
        {"nothing bought", &kNothing, 0, 0, false, false, false},
        {"epoch A bought", &kEpochA, 0, 1, true, false, false},
        {"then B bought", &kEpochA, 201, 1, true, true, true},
        {"both epochs in the table", &kEpochAB, 0, 1, true, true, true},
        {"only B in the table", &kEpochBOnly, 0, 1, false, true, true},
        {"only B, then half of A", &kEpochBOnly, 101, 1, false, true, false},
        {"epoch A bought, then a bonus", &kEpochA, 901, 1, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShopFolder f;
        f.shop.SyncWithUser(*c.table);
        if (c.buy != 0)
            f.shop.BuyConstruction(c.buy);
        EXPECT_EQ(f.shop.GetCurrentEpoch(), c.current_epoch);
        EXPECT_EQ(f.shop.IsEpochComplete(0), c.a_complete);
        EXPECT_EQ(f.shop.IsEpochComplete(1), c.b_complete);
        EXPECT_EQ(f.shop.IsAllComplete(), c.all_complete);
    }
}

TEST(Shop, SynchronisationTakesThePlayersTableOverTheFile)
{
    ShopFolder f;
    // 101 is missing from the table and 901 is false in it, so both lose the bought flag the file
    // gave them; 102 takes level 1 from the table.
    f.shop.SyncWithUser({{102, {true, 1}}, {901, {false, 0}}});
    EXPECT_EQ(f.Purchases(),
              (std::vector<std::pair<bool, int>>{{false, 0}, {true, 1}, {false, 0}, {false, 0}}))
        << "101 and 901 were bought in the file only";

    // ResetPurchases clears every flag and level and returns to epoch 0, even after the epoch was
    // set to 1.
    f.shop.SetCurrentEpoch(1);
    f.shop.ResetPurchases();
    EXPECT_EQ(f.Purchases(), (std::vector<std::pair<bool, int>>(4, {false, 0})));
    EXPECT_EQ(f.shop.GetCurrentEpoch(), 0);
    EXPECT_FALSE(f.shop.IsEpochComplete(0));
}

TEST(Shop, BuyingBooksFirstLevelThenUpgradesOnlyWithinKnownLevels)
{
    ShopFolder f;
    f.shop.SyncWithUser(kNothing);
    // The first purchase books level 0 and reports success.
    EXPECT_TRUE(f.shop.BuyConstruction(102));
    EXPECT_TRUE(f.shop.GetConstruct(0, 1).bought);
    EXPECT_EQ(f.shop.GetConstruct(0, 1).upgrade, 0);
    // The depot does not know the type, so it has no level to rise to, and the purchase says so.
    EXPECT_FALSE(f.shop.BuyConstruction(102));
    EXPECT_FALSE(f.shop.BuyConstruction(102));
    EXPECT_EQ(f.shop.GetConstruct(0, 1).upgrade, 0);
    EXPECT_FALSE(f.shop.IsEpochComplete(0));
}

// The level a purchase builds and the level the shop shows, by what is bought and how many levels the depot
// knows (-1: none).
TEST(Shop, APurchaseBuildsTheNextLevelWhileTheConstructionHasOne)
{
    struct Case
    {
        bool bought;
        int upgrade;
        int upgrade_count;
        int purchase;
        int offered;
    };
    // Example: bought at level 1 of 3, a purchase builds 2 and the shop shows 2. At level 2 of 3
    // nothing is left to build (-1), but 2 is still shown. Unbought constructions build and show 0
    // whatever the count. With an unknown count (-1), a bought construction builds nothing and
    // shows 0.
    const Case cases[] = {
        {false, -1, 3, 0, 0}, {false, -1, -1, 0, 0}, {true, 0, 3, 1, 1},
        {true, 1, 3, 2, 2},   {true, 2, 3, -1, 2},   {true, 0, -1, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bought << " " << c.upgrade << "/" << c.upgrade_count);
        ShopConstruct construct;
        construct.bought = c.bought;
        construct.upgrade = c.upgrade;
        construct.upgrade_count = c.upgrade_count;
        EXPECT_EQ(CShop::PurchaseLevel(construct), c.purchase);
        EXPECT_EQ(CShop::OfferedLevel(construct), c.offered);
    }
}

// Paying takes the whole price from the city resources, and only when every resource covers it; the
// purchase itself is booked when the city builds the construction.
TEST(Shop, PayingTakesThePriceOnlyWhenThePlayerCanPay)
{
    ShopFolder f;
    // The level-0 prices: 101 costs 30 of resource 1 and 5 of resource 2, and 102 costs 50 of
    // resource 1.
    WriteFileText(f.folder.Dir().File("Settings/Prices.xml"), R"(<Resources>
  <ResConstructoin type="101" update_id="0"><Resource type="1" amount="30"/><Resource type="2" amount="5"/>
  </ResConstructoin>
  <ResConstructoin type="102" update_id="0"><Resource type="1" amount="50"/></ResConstructoin>
</Resources>)");
    CConstructionPrices prices("Settings\\Prices.xml");
    ScopedGlobal<CConstructionPrices> pricesGuard(g_ConstructionPrices, &prices);
    CResourceStore resources;
    ScopedGlobal<CResourceStore> resourcesGuard(g_Resources, &resources);
    f.shop.SyncWithUser(kNothing);
    // With 40 and 5 in store, 101 is affordable; 102 is not, since 50 > 40.
    resources.Set(1, 40);
    resources.Set(2, 5);
    EXPECT_TRUE(f.shop.CanAffordAnyConstruction());
    EXPECT_TRUE(CShop::CanAffordOffer(f.shop.GetConstruct(0, 0)));
    EXPECT_FALSE(CShop::CanAffordOffer(f.shop.GetConstruct(0, 1)));

    LogWatch log;
    // Index 1 is 102 in epoch A; the refused payment logs a warning and takes nothing.
    EXPECT_FALSE(f.shop.PayForConstruction(1));
    EXPECT_TRUE(log.Saw("Warning: try to buy construction when not sufficient resources."));
    EXPECT_EQ(resources.GetAmount(1), 40);

    // Index 0 is 101: 40 - 30 leaves 10 and 5 - 5 leaves 0, and the construction is still not
    // marked bought.
    const std::optional<ShopConstruct> paid = f.shop.PayForConstruction(0);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->id, 101);
    EXPECT_EQ(resources.GetAmount(1), 10);
    EXPECT_EQ(resources.GetAmount(2), 0);
    EXPECT_FALSE(f.shop.GetConstruct(0, 0).bought);
    EXPECT_FALSE(f.shop.CanAffordAnyConstruction()) << "102 costs 50";

    // Bought, and without a level the depot knows to rise to: nothing more is paid.
    f.shop.BuyConstruction(101);
    resources.Set(1, 100);
    resources.Set(2, 100);
    EXPECT_FALSE(f.shop.PayForConstruction(0));
    EXPECT_EQ(resources.GetAmount(1), 100);
}

TEST(Shop, TheBonusConstructionsAreBuiltInTheirOrderAndTheLevelsTakeABoughtOnesLook)
{
    ShopFolder f;
    f.shop.SyncWithUser(kNothing);
    // Bonus constructions are offered in document order until each is bought; with only 901
    // listed, buying it leaves none.
    EXPECT_EQ(f.shop.NextBonusConstruction(), std::optional<int>(901));
    f.shop.BuyConstruction(901);
    EXPECT_EQ(f.shop.NextBonusConstruction(), std::nullopt);

    CGameSlot slot;
    slot.background = 1;
    slot.bonus_background = 2;
    slot.bg_shows = 5;
    // 102 sets no look, so the slot keeps its values. 101 sets backgrounds 7 and 8, resets
    // bg_shows to 0 and takes MUS_HALL, while its missing bonus music comes through as an empty
    // alias.
    CShop::ApplyLevelLook(f.shop.GetConstruct(0, 1), slot);
    EXPECT_EQ(slot.background, 1) << "a construction without a look changes nothing";
    EXPECT_EQ(slot.bg_shows, 5);
    CShop::ApplyLevelLook(f.shop.GetConstruct(0, 0), slot);
    EXPECT_EQ(slot.background, 7);
    EXPECT_EQ(slot.bonus_background, 8);
    EXPECT_EQ(slot.bg_shows, 0);
    EXPECT_EQ(slot.music.alias, "MUS_HALL");
    EXPECT_EQ(slot.bonus_music.alias, "") << "it has no bonus music";
}

TEST(Shop, AnIdTheShopDoesNotListChangesNothing)
{
    ShopFolder f;
    // Sync with kEpochBOnly first, so the check below shows that an unknown id leaves both the
    // progress and the flags as sync left them.
    f.shop.SyncWithUser(kEpochBOnly);
    const std::vector<std::pair<bool, int>> before = f.Purchases();
    LogWatch watch;
    EXPECT_FALSE(f.shop.BuyConstruction(555));
    EXPECT_TRUE(watch.Saw("Warning: the shop has no construction 555 to buy."));
    EXPECT_EQ(f.Purchases(), before) << "the first construction of the first epoch stays unbought";
    EXPECT_EQ(f.shop.GetCurrentEpoch(), 1);
    EXPECT_TRUE(f.shop.IsAllComplete());
}

TEST(Shop, BadIndicesAndAShopWithoutEpochsAreRefused)
{
    ShopFolder f;
    LogWatch watch;
    // Bad indices fail a verify that throws runtime_error carrying the condition text and also
    // logs it; -1 is refused by the same check as 2.
    EXPECT_THROW_TEXT(f.shop.GetConstruct(2, 0), std::runtime_error,
                      "verify {i_epoch < epoches.size()} failed");
    EXPECT_THROW_TEXT(f.shop.GetConstruct(-1, 0), std::runtime_error,
                      "verify {i_epoch < epoches.size()} failed");
    EXPECT_THROW_TEXT(f.shop.GetConstruct(1, 1), std::runtime_error,
                      "verify {i_construct < epoches[i_epoch].constructs.size()} failed");
    EXPECT_THROW_TEXT(f.shop.GetBonusConstruct(1), std::runtime_error,
                      "verify {i_construct < bonus_constructs.size()} failed");
    EXPECT_THROW_TEXT(f.shop.IsEpochComplete(-1), std::runtime_error,
                      "verify {i_epoch < epoches.size()} failed");
    EXPECT_TRUE(watch.Saw("Verify {i_epoch < epoches.size()} failed"));

    // A Bonus element alone does not count, and a refused load leaves no epochs behind.
    for (const char* text : {"<Shop/>", "<Shop><Bonus epoch_title='sRank4'/></Shop>"})
    {
        SCOPED_TRACE(text);
        EXPECT_THROW_CONTAINING(f.Load(text), std::runtime_error, "The shop has no Episode!");
        EXPECT_EQ(f.shop.GetEpochCount(), 0u);
    }
}

TEST(Shop, SixEpochsAtMost)
{
    // The finished city saves its start after the last epoch, and there is no save point past the
    // seventh: a seventh epoch's purchases would be lost.
    std::string text = "<Shop>";
    for (int i = 0; i < 6; ++i)
        text += "<Episode><Construction id='" + std::to_string(100 + i) + "'/></Episode>";
    // Six epochs is the most the shop accepts.
    ShopFolder f((text + "</Shop>").c_str());
    EXPECT_EQ(f.shop.GetEpochCount(), 6u);

    text += "<Episode><Construction id='106'/></Episode></Shop>";
    // The seventh epoch makes the whole load fail, and the earlier six are dropped as well.
    EXPECT_THROW_CONTAINING(f.Load(text.c_str()), std::runtime_error, "The shop has 7 Episodes, at most 6");
    EXPECT_EQ(f.shop.GetEpochCount(), 0u) << "nothing of the refused shop is kept";
}

TEST(Shop, AMissingTitleLabelLeavesTheTitleEmpty)
{
    LogWatch watch;
    // An unknown label logs an error and leaves the title empty; the load itself succeeds.
    ShopFolder f("<Shop><Episode epoch_title='sNoSuchEra'/></Shop>");
    EXPECT_EQ(f.shop.GetEpochTitle(0), "");
    EXPECT_TRUE(watch.Saw("Error: text label 'sNoSuchEra' not found."));
    // An epoch with no constructions has nothing left to buy, so it and the whole city count as
    // complete.
    EXPECT_TRUE(f.shop.IsEpochComplete(0)) << "an epoch without constructions is complete";
    EXPECT_TRUE(f.shop.IsAllComplete());
}
