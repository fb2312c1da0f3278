// The city view as the game ships it: every construction the shop sells has its place on the street,
// the layout loads cleanly and the whole city, everything bought, stands on it without overlapping.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_langtext.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Project/Graph/Background.h"
#include "Gui/gui_kinds.h"
#include "Gui/gui_panel.h"
#include "Project/City/City.h"
#include "Project/City/ConstructDepot.h"
#include "Project/City/Construction.h"
#include "Project/City/Shop.h"
#include "Support/fake_input.h"
#include "Support/game_model.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

class DataCityView : public HeadlessEngineTest
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        text.SelectLanguage(0);
        ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
        depot.Load();
        shop.Load(CXMLFile(kShopFile).SelectNode("//Shop"));
    }
    void TearDown() override
    {
        city.Destroy();
        ShutdownParticleLibrary();
    }

    // The player's table with every construction bought at its last level.
    std::map<int, ConstructionState> EverythingBought() const
    {
        std::map<int, ConstructionState> table;
        for (std::size_t epoch = 0; epoch < shop.GetEpochCount(); ++epoch)
            for (std::size_t i = 0; i < shop.GetConstructCount(epoch); ++i)
            {
                const ShopConstruct& construct = shop.GetConstruct(epoch, i);
                table[construct.id] = {true, construct.upgrade_count - 1};
            }
        for (std::size_t i = 0; i < shop.GetBonusConstructCount(); ++i)
            table[shop.GetBonusConstruct(i).id] = {true, 0};
        return table;
    }

    GameModel model;
    CTextKeeper text;
    ScopedGlobal<CTextKeeper> useText{g_TextKeeper, &text};
    CControlKinds kinds;
    ScopedGlobal<CControlKinds> useKinds{g_ControlKinds, &kinds};
    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
    CConstructDepot depot;
    ScopedGlobal<CConstructDepot> useDepot{g_ConstructDepot, &depot};
    FakeInput input;
    CShop shop;
    CCity city;
};

} // namespace

TEST_F(DataCityView, EveryShopConstructionHasItsPlaceAndTheWholeCityStands)
{
    LogWatch watch;
    city.Reset();
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
    ASSERT_NE(city.GetLeftArrow(), nullptr);
    ASSERT_NE(city.GetRightArrow(), nullptr);

    // Every construction sold has a place and a help page of its own in the help dialog.
    const auto* pages = city.GetHelpDialog().FindControl<CMenuPageControl>("ID_PAGES");
    ASSERT_NE(pages, nullptr);
    const std::map<int, ConstructionState> table = EverythingBought();
    for (const auto& [id, state] : table)
    {
        ASSERT_NE(city.FindConstruction(id), nullptr) << id;
        EXPECT_GT(city.FindConstruction(id)->GetHelpPage(), 0) << id;
        EXPECT_LT(city.FindConstruction(id)->GetHelpPage(), pages->GetPageCount()) << id;
    }

    // A new game: nothing built, the first district on the screen, and no scrolling yet.
    const CComplexBackground& background = *city.GetBackground();
    shop.SyncWithUser({});
    city.SyncWithShop(shop);
    EXPECT_FALSE(city.IsScrollEnabled());
    EXPECT_EQ(background.GetOffsetX(), background.GetStartX());

    // The first epoch all built still fits the screen.
    std::map<int, ConstructionState> first;
    for (std::size_t i = 0; i < shop.GetConstructCount(0); ++i)
        first[shop.GetConstruct(0, i).id] = {true, 1};
    shop.SyncWithUser(first);
    city.SyncWithShop(shop);
    EXPECT_FALSE(city.IsScrollEnabled());
    for (const auto& [id, state] : first)
        EXPECT_EQ(city.GetScrollToShow(id), 0.0f) << id;

    shop.SyncWithUser(table);
    city.SyncWithShop(shop);
    EXPECT_TRUE(city.IsScrollEnabled());
    // Everything built at its last level: no two constructions overlap, each district holds its epoch's.
    std::vector<const CConstruction*> built;
    for (const auto& [id, construction] : city.GetConstructions())
    {
        EXPECT_TRUE(construction->IsBuilt()) << id;
        built.push_back(construction.get());
    }
    // A construction's pictures reach from its position plus its left offset to its position plus its
    // right end.
    const auto left = [](const CConstruction* c) { return c->GetX() + c->GetLeft(); };
    const auto right = [](const CConstruction* c) { return c->GetX() + c->GetRight(); };
    for (std::size_t a = 0; a < built.size(); ++a)
        for (std::size_t b = a + 1; b < built.size(); ++b)
            EXPECT_TRUE(right(built[a]) <= left(built[b]) || right(built[b]) <= left(built[a]))
                << built[a]->GetId() << " and " << built[b]->GetId();
    for (std::size_t epoch = 0; epoch < shop.GetEpochCount(); ++epoch)
        for (std::size_t i = 0; i < shop.GetConstructCount(epoch); ++i)
        {
            const CConstruction* c = city.FindConstruction(shop.GetConstruct(epoch, i).id);
            const float district = static_cast<float>(800 * epoch);
            EXPECT_GE(left(c), district) << c->GetId();
            EXPECT_LE(right(c), district + 800.0f) << c->GetId();
        }

    // The whole street can be scrolled through, a frame drawn at each end.
    for (int frame = 0; frame < 3; ++frame)
    {
        city.ScrollBy(-10000.0f, 0.0f);
        ASSERT_TRUE(engine.BeginScene());
        city.UpdateConstructions();
        city.Update();
        ASSERT_TRUE(engine.EndScene());
    }
    EXPECT_EQ(background.GetOffsetX(), 0);
    const CConstruction* monument = city.FindConstruction(901);
    EXPECT_GE(left(monument), 0.0f);
    EXPECT_LE(right(monument), 800.0f);
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// Syncing with a game that has less built withdraws the ball types the rest granted.
TEST_F(DataCityView, AGameWithLessBuiltTakesBackItsBallTypes)
{
    city.Reset();
    shop.SyncWithUser(EverythingBought());
    city.SyncWithShop(shop);
    const ShopConstruct& granting = shop.GetConstruct(1, 0);
    ASSERT_TRUE(granting.has_ball);
    auto available = [&](int graph_type)
    {
        for (const BallType& ball : model.depot.GetBalls())
            if (ball.desc.graph_type == graph_type)
                return ball.available;
        return false;
    };
    EXPECT_TRUE(available(granting.ball_graph_type));
    shop.SyncWithUser({});
    city.SyncWithShop(shop);
    EXPECT_FALSE(available(granting.ball_graph_type));
}
