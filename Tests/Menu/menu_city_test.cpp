#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/plat_keys.h"
#include "Engine/engine_pyro2.h"
#include "Hud/hud_hints.h"
#include "Menu/menu_city.h"
#include "Menu/menu_menu.h"
#include "Menu/menu_selector.h"
#include "Project/Basis/Promotions.h"
#include "Project/City/City.h"
#include "Project/City/ConstructDepot.h"
#include "Project/City/Construction.h"
#include "Support/city_scene_fixture.h"
#include "Support/game_field_level.h"
#include "Support/log_watch.h"
#include "Support/raster_off.h"

namespace
{

using City = CCityScene;

class CitySceneTest : public CitySceneFixture
{
protected:
    // These tests check the game's state over many frames: the pixels are left undrawn.
    RasterOff noPixels;

    // The player answers a dialog that a cross-state shows and it slides out over the next frames: what
    // the answer starts (`started`: a fade, the end of the fireworks) waits until the dialog is out of
    // sight, then starts at once.
    void AnswerAndWatchTheSlide(CBaseDialog& dialog, const std::string& id,
                                const std::function<bool()>& started)
    {
        SCOPED_TRACE(id);
        ASSERT_TRUE(Until([&] { return dialog.IsShown() && !started(); }));
        Click(dialog, id);
        ASSERT_TRUE(dialog.IsVisible()) << "the dialog closed without its slide";
        for (int frame = 0; dialog.IsVisible(); ++frame)
        {
            ASSERT_FALSE(started()) << "started under the dialog, " << frame << " frames after the click";
            ASSERT_LT(frame, 600) << "the dialog never slid out";
            CityFrame();
        }
        EXPECT_TRUE(started()) << "nothing started once the dialog had closed";
    }

    bool Fading(const CCrossFader& fader) const { return !fader.IsIdle(); }
};

TEST_F(CitySceneTest, TheStartStateOpensTheRelaxViewOrTheShopAndTheShopHintComesOnce)
{
    variables.SetInt("city_start_state", 3);
    city.OnEnter();
    ASSERT_TRUE(Until([&] { return city.GetMode() == City::cmRelax; }));
    EXPECT_FALSE(city.GetShopPanel().IsVisible());
    // Escape belongs to the relax view here, not to the scene.
    city.OnKeyDown(vkEscape);
    EXPECT_EQ(city.GetMode(), City::cmRelax);
    // A transition that needs the shop open is refused, and the view stays.
    LogWatch log;
    city.StartCrossState(City::crsShopToRelax);
    EXPECT_EQ(city.GetMode(), City::cmRelax);
    EXPECT_EQ(city.GetCrossState(), 0);
    EXPECT_FALSE(log.Saw("Start cross-state"));
    Click(city.GetRelaxDialog(), "ID_RELAX");
    ASSERT_TRUE(Until([&] { return Ended(); }));
    EXPECT_EQ(city.GetNextSceneAlias(), kGameSceneAlias);
    EXPECT_EQ(city.GetExitState(), City::cesNone);
    city.OnLeave();

    for (int visit = 0; visit < 2; ++visit)
    {
        variables.SetInt("city_start_state", 4);
        LogWatch shop_log;
        city.OnEnter();
        bool hint = false;
        ASSERT_TRUE(Until(
            [&]
            {
                if (hints.IsShown())
                {
                    hint = hints.GetActiveId() == 113;
                    hints.CloseActive();
                }
                return city.GetMode() == City::cmShop;
            }));
        EXPECT_EQ(hint, visit == 0) << visit;
        EXPECT_TRUE(city.GetShopPanel().IsShown());
        EXPECT_TRUE(scene.GetTopPanel().IsShown());
        EXPECT_TRUE(shop_log.Saw("Start cross-state: crsStartShop"));
        EXPECT_TRUE(user.IsHintShown(113));
        city.OnKeyDown(vkEscape);
        ASSERT_TRUE(Until([&] { return city.GetMode() == City::cmPause; }));
        city.OnKeyDown(vkEscape);
        ASSERT_TRUE(Until([&] { return city.GetMode() == City::cmShop; }));
        city.OnLeave();
    }
}

TEST_F(CitySceneTest, APurchaseAtTheExactPriceBuildsAndChangesTheSlotARefusedOneChangesNothing)
{
    EnterShop();
    const ShopConstruct first = city.GetShop().GetConstruct(0, 0);
    HoldPriceOf(first.id, 0);
    city.FillShopPanel();
    LogWatch log;
    Click(city.GetShopPanel(), "ID_BUY_R_0");
    ASSERT_TRUE(Until([&] { return city.GetMode() == City::cmShop; }));
    EXPECT_TRUE(log.Saw("Start cross-state: crsBuyConstruct"));
    EXPECT_TRUE(city.GetShop().GetConstruct(0, 0).bought);
    EXPECT_EQ(user.GetConstructionUpgrade(first.id), 0);
    for (int type = 1; type <= 3; ++type)
        EXPECT_EQ(resources.GetAmount(type), 0) << type;
    if (first.background != ShopConstruct::kNoBackground)
    {
        EXPECT_EQ(user.GetSlot().background, first.background);
    }
    const std::vector<std::string> samples = sounds.TakeSamples();
    EXPECT_NE(std::find(samples.begin(), samples.end(), "constr_built"), samples.end());
    // The bought item turns green and gives no result.
    EXPECT_TRUE(city.GetShopPanel().GetControl("ID_BUY_G_0")->IsVisible());
    Click(city.GetShopPanel(), "ID_BUY_G_0");
    EXPECT_EQ(city.GetMode(), City::cmShop);

    // Resources that went away after the shop was filled: the purchase is refused with a warning.
    const ShopConstruct second = city.GetShop().GetConstruct(0, 1);
    HoldPriceOf(second.id, 0);
    city.FillShopPanel();
    resources.Take(1, resources.GetAmount(1));
    LogWatch refused;
    Click(city.GetShopPanel(), "ID_BUY_R_1");
    ASSERT_TRUE(Until([&] { return city.GetMode() == City::cmShop; }));
    EXPECT_TRUE(refused.Saw("Warning: try to buy construction when not sufficient resources."));
    EXPECT_FALSE(city.GetShop().GetConstruct(0, 1).bought);
}

TEST_F(CitySceneTest, AnEpochsLastPurchaseSavesTheNextEpochsStartBeforeTheFireworks)
{
    BuyTheFirstEpochsLastConstruction();
    EXPECT_EQ(city.GetCrossState(), City::crsToNextEpoch);
    EXPECT_EQ(city.GetShop().GetCurrentEpoch(), 1);
    EXPECT_EQ(user.GetSlot().epoch, 1);
    ASSERT_TRUE(profiles.GetProfile("Ann").HasGame(GetEpochStartSlot(1)));
    EXPECT_EQ(profiles.GetProfile("Ann").GetGame(GetEpochStartSlot(1)).epoch, 1);
    EXPECT_EQ(city.GetFireworks().GetBursts(), 0);

    // The panel comes only after the eighth burst, showing the epoch just completed. The rockets keep
    // going up until the panel has gone again.
    ASSERT_TRUE(Until([&] { return city.GetEpochCompletePanel().IsVisible(); }));
    EXPECT_GT(city.GetFireworks().GetBursts(), 8);
    AnswerAndWatchTheSlide(city.GetEpochCompletePanel(), "ID_OK",
                           [&] { return city.GetFireworks().IsStopping(); });
    ASSERT_TRUE(Until([&] { return Ended(); }, 6000));
    EXPECT_FALSE(city.GetFireworks().HasRocketsLeft());
    EXPECT_EQ(city.GetNextSceneAlias(), kSelectorAlias);
    EXPECT_EQ(city.GetExitState(), City::cesNone);
}

// The people reward a feat on a level with a free upgrade of a construction. The player who comes back
// from that level finds it raised in the city and booked in the shop, which never sells it again. An odd
// saved game may hold a rule whose construction was never bought, or one already at its last level: the
// reward buys the first and leaves the second as it is, in the shop, the city and the player's game alike.
TEST_F(CitySceneTest, ARuleThatFiresOnALevelRaisesItsConstructionInTheCityAndTheShopAfterIt)
{
    // Three constructions of the second epoch, each with a rule that fires on any won level.
    std::string men;
    for (int id : {201, 202, 203})
        men += "<Man construct_id='" + std::to_string(id) +
               "' hint_id='0'><If type='IF_LEVEL_COMPLETE_TIME_LESS_THAN' time='600'/>"
               "<Then type='THEN_ADD_RESOURCE_EVERY_LEVEL' res_type='1' amount='1'/></Man>";
    WriteFileText(dir.File("People.xml"), "<People>" + men + "</People>");
    people.Load(dir.File("People.xml"));
    OwnCity(1, 1);
    user.BuyConstruction(202);
    user.BuyConstruction(202);
    city.OnGameChanged(user);
    ASSERT_EQ(city.GetShop().GetConstruct(1, 1).upgrade, city.GetShop().GetConstruct(1, 1).upgrade_count - 1)
        << "202 stands at its last level";
    for (int id : {201, 202, 203})
        people.EnableRule(id);

    // A regular level without puzzle layers is won as soon as it has appeared.
    TestLevel won;
    won.rows = {"1357", "3571", "5713"};
    WriteFileText(dir.File("Won.xml"), won.Xml());
    variables.SetString("cur_level_file", dir.File("Won.xml"));
    user.GetSlot().play_state = upsLevelReady;
    scene.OnEnter();
    ASSERT_TRUE(RunUntil([&] { return GameSceneProbe::Statistics(scene).IsShown(); }))
        << "mode " << scene.GetMode() << ", cross-state " << scene.GetCrossState();
    for (int id : {201, 202, 203})
        EXPECT_TRUE(people.FindRule(id)->fired) << id;
    GameSceneProbe::Statistics(scene).SetResult(1);
    ASSERT_TRUE(RunUntil([&] { return scene.GetExitCode() == seNextScene; }));
    ASSERT_EQ(scene.GetNextSceneAlias(), kCitySceneAlias);
    scene.OnLeave();
    EnterShop();

    struct Case
    {
        int id;
        int level; // in the shop, the city and the player's game
    };
    const Case cases[] = {{201, 1}, {202, 1}, {203, 0}};
    const std::vector<ShopItem>& items = city.GetShopPanel().GetItems();
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        const ShopConstruct& bought = city.GetShop().GetConstruct(1, i);
        ASSERT_EQ(bought.id, c.id);
        EXPECT_TRUE(bought.bought);
        EXPECT_EQ(bought.upgrade, c.level);
        const CConstruction* drawn = view.FindConstruction(c.id);
        ASSERT_NE(drawn, nullptr);
        EXPECT_TRUE(drawn->IsBuilt());
        EXPECT_EQ(drawn->GetLevel(), c.level);
        EXPECT_EQ(drawn->GetState(), 0) << "a reward is built without the show of a purchase";
        EXPECT_EQ(user.GetConstructionUpgrade(c.id), c.level);
        ASSERT_LT(i, items.size());
        EXPECT_EQ(items[i].state, sisBought) << "the shop offers nothing more of it";
    }
    // The player's game holds what the city shows: loading it again builds the same city.
    ASSERT_NO_THROW(city.OnGameChanged(user));
    for (const Case& c : cases)
        EXPECT_EQ(view.FindConstruction(c.id)->GetLevel(), c.level) << c.id;
}

// The window closed while an epoch's fireworks fly: the scene's end takes the rockets' sparks with it, so
// nothing of the show outlives the particle library.
TEST_F(CitySceneTest, ShuttingDownDuringTheFireworksDropsTheRockets)
{
    BuyTheFirstEpochsLastConstruction();
    ASSERT_TRUE(Until([&] { return city.GetFireworks().GetBursts() > 0; }));
    ASSERT_TRUE(city.GetFireworks().HasRocketsLeft());
    city.OnLeave();
    city.Destroy();
    EXPECT_FALSE(city.GetFireworks().HasRocketsLeft());
}

TEST_F(CitySceneTest, ContinueGoesToTheNextLevelAndOnTheLastLevelFinishingAsksFirst)
{
    EnterShop();
    EXPECT_TRUE(city.GetShopPanel().GetControl("ID_CONTINUE")->IsVisible());
    Click(city.GetShopPanel(), "ID_CONTINUE");
    ASSERT_TRUE(Until([&] { return Ended(); }));
    EXPECT_EQ(city.GetExitState(), City::cesNextLevel);
    EXPECT_EQ(city.GetNextSceneAlias(), kGameSceneAlias);
    EXPECT_EQ(profiles.GetProfile("Ann").GetGame("current_game").play_state, upsNextLevel);
    city.OnLeave();

    // The last level with something still affordable: Yes goes back to the shop, No completes the game.
    variables.SetBool("is_last_level", true);
    user.GetSlot().play_state = upsInCity;
    HoldPriceOf(city.GetShop().GetConstruct(0, 0).id, 0);
    EnterShop();
    EXPECT_FALSE(city.GetShopPanel().GetControl("ID_CONTINUE")->IsVisible());
    // Each answer lifts or deepens the dimming only once its dialog has slid out.
    const auto fading = [&] { return Fading(city.GetFader1()); };
    Click(city.GetShopPanel(), "ID_FINISH_GAME");
    AnswerAndWatchTheSlide(city.GetWarningDialog(), "ID_YES", fading);
    ASSERT_TRUE(Until([&] { return city.GetMode() == City::cmShop; }));
    Click(city.GetShopPanel(), "ID_FINISH_GAME");
    AnswerAndWatchTheSlide(city.GetWarningDialog(), "ID_NO", fading);
    AnswerAndWatchTheSlide(city.GetGameCompleteDialog(), "ID_OK", fading);
    ASSERT_TRUE(Until([&] { return Ended(); }));
    EXPECT_EQ(city.GetExitState(), City::cesGameComplete);
    EXPECT_EQ(city.GetNextSceneAlias(), kMenuAlias);
    EXPECT_EQ(user.GetSlot().game_state, ugsComplete);
    EXPECT_EQ(user.GetProfileData().w_param_1, City::kMedalComplete);
    EXPECT_TRUE(profiles.GetProfile("Ann").HasGame("best_game"));
}

TEST_F(CitySceneTest, WithEveryEpochBuiltTheLastLevelBuildsTheMonumentAndTheGameIsWon)
{
    OwnCity(static_cast<int>(city.GetShop().GetEpochCount()), 0);
    ASSERT_TRUE(city.GetShop().IsAllComplete());
    variables.SetBool("is_last_level", true);
    city.OnEnter();
    ASSERT_TRUE(Until([&] { return city.GetGameWonDialog().IsShown(); }, 6000));
    EXPECT_FALSE(city.GetShopPanel().IsVisible());
    EXPECT_TRUE(city.GetShop().GetBonusConstruct(0).bought);
    EXPECT_FALSE(city.GetFireworks().HasRocketsLeft());
    AnswerAndWatchTheSlide(city.GetGameWonDialog(), "ID_CONTINUE", [&] { return Fading(city.GetFader2()); });
    ASSERT_TRUE(Until([&] { return Ended(); }));
    EXPECT_EQ(city.GetExitState(), City::cesGameWon);
    EXPECT_EQ(user.GetProfileData().w_param_1, City::kMedalWon);
}

TEST_F(CitySceneTest, AllEpochsBuiltBeforeTheLastLevelGoOnToTheSelectorWithoutSaving)
{
    OwnCity(static_cast<int>(city.GetShop().GetEpochCount()), 0);
    city.OnEnter();
    ASSERT_TRUE(Until([&] { return city.GetAllEpochsPanel().IsShown(); }));
    EXPECT_EQ(user.GetSlot().play_state, upsNextLevel);
    AnswerAndWatchTheSlide(city.GetAllEpochsPanel(), "ID_OK", [&] { return Fading(city.GetFader1()); });
    ASSERT_TRUE(Until([&] { return Ended(); }));
    EXPECT_EQ(city.GetNextSceneAlias(), kSelectorAlias);
    EXPECT_FALSE(profiles.GetProfile("Ann").HasGame("current_game"));
}

// A player rich enough buys every construction through the shop, epoch after epoch, and finishes the game
// on its last level with the monument: the content holds together from the first hut to the gold medal.
TEST_F(CitySceneTest, BuyingEveryConstructionEpochByEpochReachesTheWonEnding)
{
    for (int type = 1; type <= 3; ++type)
        resources.Add(type, 1000000);
    const int epochs = static_cast<int>(city.GetShop().GetEpochCount());
    LogWatch log;
    for (int epoch = 0; epoch < epochs; ++epoch)
    {
        SCOPED_TRACE(epoch);
        EnterShop();
        ASSERT_EQ(city.GetShop().GetCurrentEpoch(), epoch);
        const int count = static_cast<int>(city.GetShop().GetConstructCount(static_cast<std::size_t>(epoch)));
        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ(city.GetMode(), City::cmShop) << i;
            Click(city.GetShopPanel(), "ID_BUY_R_" + std::to_string(i));
        }
        CBaseDialog& panel = epoch + 1 < epochs ? static_cast<CBaseDialog&>(city.GetEpochCompletePanel())
                                                : city.GetAllEpochsPanel();
        if (epoch + 1 == epochs)
        {
            ASSERT_TRUE(Until([&] { return city.GetEpochCompletePanel().IsShown(); }, 6000));
            Click(city.GetEpochCompletePanel(), "ID_OK");
        }
        ASSERT_TRUE(Until([&] { return panel.IsShown(); }, 6000));
        Click(panel, "ID_OK");
        ASSERT_TRUE(Until([&] { return Ended(); }, 6000));
        EXPECT_EQ(city.GetNextSceneAlias(), kSelectorAlias);
        city.OnLeave();
    }
    EXPECT_TRUE(city.GetShop().IsAllComplete());
    variables.SetBool("is_last_level", true);
    city.OnEnter();
    ASSERT_TRUE(Until([&] { return city.GetGameWonDialog().IsShown(); }, 6000));
    Click(city.GetGameWonDialog(), "ID_EXIT");
    ASSERT_TRUE(Until([&] { return Ended(); }));
    EXPECT_EQ(city.GetExitState(), City::cesGameWon);
    EXPECT_EQ(user.GetProfileData().w_param_1, City::kMedalWon);
    for (std::size_t e = 0; e < city.GetShop().GetEpochCount(); ++e)
        EXPECT_TRUE(city.GetShop().IsEpochComplete(e)) << e;
    EXPECT_TRUE(city.GetShop().GetBonusConstruct(0).bought);
    EXPECT_EQ(log.Problems(), std::vector<std::string>());
}

// The medal of an ending replaces the profile's only when it is better: a higher medal, or the same medal
// with a higher total score.
TEST_F(CitySceneTest, AnEndingKeepsTheBetterMedal)
{
    struct Case
    {
        int medal, total;
        bool improves;
    };
    const int score = user.GetTotalScore();
    const Case cases[] = {
        {0, 0, true},
        {City::kMedalComplete, score - 1, true},
        {City::kMedalComplete, score, false},
        {City::kMedalWon, 0, false},
    };
    for (const Case& c : cases)
    {
        user.GetProfileData().w_param_1 = c.medal;
        user.GetProfileData().w_param_2 = c.total;
        for (int type = 1; type <= 3; ++type)
            resources.Take(type, resources.GetAmount(type));
        user.GetSlot().game_state = ugsPlaying;
        variables.SetBool("is_last_level", true);
        EnterShop();
        LogWatch log;
        Click(city.GetShopPanel(), "ID_FINISH_GAME");
        ASSERT_TRUE(Until([&] { return city.GetGameCompleteDialog().IsShown(); }));
        Click(city.GetGameCompleteDialog(), "ID_OK");
        ASSERT_TRUE(Until([&] { return Ended(); }));
        city.OnLeave();
        EXPECT_EQ(log.Saw("game slot \"best_game\""), c.improves) << c.medal << " " << c.total;
        EXPECT_EQ(user.GetProfileData().w_param_1, c.improves ? City::kMedalComplete : c.medal);
        EXPECT_EQ(user.GetProfileData().w_param_2, c.improves ? score : c.total);
    }
}

} // namespace
