/*
 * Tests CConstructDepot, which reads Settings/Bases/Constructions.xml from the working folder into
 * construction types, each with a list of upgrade levels. Each level holds resources, an icon,
 * layers and layouts. The tests also cover CShop, which looks types up in the depot published as
 * g_ConstructDepot to learn level counts and ball grants. DepotFolder writes the file into a
 * temporary folder, loads it with that folder as the working directory, and publishes the depot.
 * ReadValue widens each read value to double, so one table can check fields of mixed types.
 */
#include "Project/City/ConstructDepot.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Project/City/Shop.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// Type 10 grants a ball and has two levels: the first with layers and layouts, the second without layers
// but with a layout that names one. Type 20 has no ball and three bare levels. Type 0 is dropped.
const char* kDepot = R"(<Constructions>
  <Construction type="10">
    <Ball graph_type="7" available="1"/>
    <Update offset_x="12.5" offset_y="-4">
      <Resource type="2" amount="30"/>
      <Resource type="5" amount="1"/>
      <Ico><graphics texture="Textures\City\hall_ico.png" width="64" height="48"/></Ico>
      <Layer id="1" type="0" offset_x="1" offset_y="2"><graphics texture="Textures\City\hall.png"/></Layer>
      <Layer id="3.7" type="2.9"><Pyro alias="HALL_SMOKE"/><move curve_file="Curves\smoke.xml" back_after_end="1"/></Layer>
      <Layer id="4" type="1"><move back_after_end="1"/></Layer>
      <Layouts start_group_id="1">
        <Layout group_id="2" base="1" probability="60" min_cycles="1" max_cycles="3"><layer id="1"/></Layout>
        <Layout group_id="1" probability="40" min_cycles="2" max_cycles="4"><layer id="3"/><layer id="4"/></Layout>
        <Layout group_id="2"><layer id="99"/></Layout>
      </Layouts>
      <Description page="6"/>
    </Update>
    <Update>
      <Layouts><Layout group_id="5"><layer id="1"/></Layout></Layouts>
    </Update>
  </Construction>
  <Construction type="20"><Update/><Update/><Update/></Construction>
  <Construction type="0"><Ball graph_type="3" available="1"/><Update/></Construction>
</Constructions>)";

// A depot read from a working folder holding the given file, as the city reads it, and published as the
// game's depot for the holder's life.
struct DepotFolder
{
    // Defaults to kDepot; a test may pass other text.
    explicit DepotFolder(const std::string& text = kDepot)
    {
        std::filesystem::create_directories(dir.File("Settings/Bases"));
        WriteFileText(dir.File("Settings/Bases/Constructions.xml"), text);
        // The working directory changes only for the constructor's body. Load reads the relative
        // path, so it must run inside this scope.
        ScopedWorkingDir cwd(dir.Path());
        depot.Load();
    }

    // Members are built in this order, so use publishes the depot before the constructor body
    // loads it. At destruction, the global is restored before the depot goes away.
    TempDir dir;
    CConstructDepot depot;
    ScopedGlobal<CConstructDepot> use{g_ConstructDepot, &depot};
};

// One value read from the file, whatever its type, beside the value the file gives.
struct ReadValue
{
    // bool, int, float and size_t all convert to double, so true compares as 1 and a size as its
    // count.
    template <typename Got, typename Want>
    ReadValue(const char* what_, Got got_, Want want_)
        : what(what_), got(static_cast<double>(got_)), want(static_cast<double>(want_))
    {
    }

    const char* what;
    double got;
    double want;
};

} // namespace

TEST(ConstructDepot, LoadReadsEveryRecordOfTheFile)
{
    LogWatch log;
    DepotFolder f;
    ConstructionType hall;
    ASSERT_TRUE(f.depot.GetConstructionInfo(10, hall));
    ASSERT_EQ(hall.upgrades.size(), 2u);
    const ConstructionUpgrade& first = hall.upgrades[0];
    ASSERT_EQ(first.resources.size(), 2u);
    ASSERT_EQ(first.layers.size(), 3u);
    ASSERT_EQ(first.layouts.layouts.size(), 3u);
    // Index 1 is the layer with id 3.7, whose id is cut to 3.
    const ConstructionLayer& smoke = first.layers[1];
    // Index 1 is the layout whose group_id is 1.
    const ConstructionLayout& dance = first.layouts.layouts[1];

    const std::vector<ReadValue> values = {
        {"has_ball", hall.has_ball, true},
        {"ball_graph_type", hall.ball_graph_type, 7},
        {"ball_available", hall.ball_available, true},
        {"offset_x", first.offset_x, 12.5},
        {"offset_y", first.offset_y, -4},
        {"resource 1 type", first.resources[1].first, 5},
        {"resource 1 amount", first.resources[1].second, 1},
        {"icon width", first.icon.width, 64},
        {"icon height", first.icon.height, 48},
        {"help_page", first.help_page, 6},
        {"layer 0 offset_x", first.layers[0].offset_x, 1},
        {"layer 0 offset_y", first.layers[0].offset_y, 2},
        {"fractional layer id cut", smoke.id, 3},
        {"fractional layer type cut", smoke.type, 2},
        {"layer with curve moves", smoke.has_move, true},
        {"back_after_end with curve", smoke.back_after_end, true},
        {"move without curve", first.layers[2].has_move, false},
        {"back_after_end without curve", first.layers[2].back_after_end, false},
        {"has_layouts", first.layouts.has_layouts, true},
        {"start_group_id", first.layouts.start_group_id, 1},
        {"layout group_id", dance.group_id, 1},
        {"layout base", first.layouts.layouts[0].base, true},
        {"layout probability", dance.probability, 40},
        {"layout min_cycles", dance.min_cycles, 2},
        {"layout max_cycles", dance.max_cycles, 4},
        {"second level layers", hall.upgrades[1].layers.size(), 0},
        {"second level help_page", hall.upgrades[1].help_page, 0},
    };
    for (const ReadValue& v : values)
    {
        SCOPED_TRACE(v.what);
        EXPECT_DOUBLE_EQ(v.got, v.want);
    }
    EXPECT_EQ(first.icon.texture, "Textures\\City\\hall_ico.png");
    EXPECT_EQ(first.layers[0].graphics.texture, "Textures\\City\\hall.png");
    EXPECT_TRUE(smoke.graphics.texture.empty()) << "a layer without graphics has no picture";
    EXPECT_EQ(smoke.pyro_alias, "HALL_SMOKE");
    EXPECT_EQ(smoke.curve_file, "Curves\\smoke.xml");
    // The groups appear as 2, 1 and 2 again, and the second 2 is not repeated.
    EXPECT_EQ(first.layouts.group_ids, (std::vector<int>{2, 1})) << "groups once each, first seen first";
    EXPECT_EQ(first.layouts.layouts[0].layer_ids, (std::map<int, int>{{0, 1}}));
    // Keys are indexes into the level's layers and values are layer ids: id 3 sits at index 1 and
    // id 4 at index 2.
    EXPECT_EQ(dance.layer_ids, (std::map<int, int>{{1, 3}, {2, 4}})) << "layer ids map to their index";
    // Id 99 matches no layer, so it is keyed to index 0.
    EXPECT_EQ(first.layouts.layouts[2].layer_ids, (std::map<int, int>{{0, 99}}))
        << "an id no layer has plays the first layer";
    // The first level's unknown id 99 is not reported; only the second level's layout, which has
    // no layers at all, is.
    EXPECT_TRUE(log.Problems().size() == 1 && log.Saw("Layout layer id=\"1\" names no Layer; skipped"))
        << "only the layout of the level without layers is reported";
}

TEST(ConstructDepot, LayoutOfALevelWithoutLayersSkipsItsLayers)
{
    DepotFolder f;
    const ConstructionUpgrade bare = f.depot.GetUpgrade(10, 1);
    ASSERT_EQ(bare.layouts.layouts.size(), 1u) << "the layout itself stays";
    // With no layers there is no index 0, so the layout's one layer is dropped while the layout
    // stays.
    EXPECT_TRUE(bare.layouts.layouts[0].layer_ids.empty()) << "no layer 0 to fall back on";
    EXPECT_EQ(bare.layouts.group_ids, (std::vector<int>{5}));
}

TEST(ConstructDepot, BallGrantOfTypesWithAndWithoutBall)
{
    DepotFolder f;
    struct Case
    {
        int type;
        bool known;
        bool has_ball;
        int graph_type;
        bool available;
    };
    // Type 0 is read and then dropped, so it answers as unknown, just like type 30, which is
    // absent.
    for (const Case& c : {Case{10, true, true, 7, true}, Case{20, true, false, -1, false},
                          Case{0, false, false, -1, false}, Case{30, false, false, -1, false}})
    {
        SCOPED_TRACE(c.type);
        bool has_ball = false;
        int graph_type = -1;
        bool available = false;
        // The outputs start at what a type without a ball reads back, so cases 20, 0 and 30 all
        // expect -1 and false.
        EXPECT_EQ(f.depot.GetBallGrant(c.type, has_ball, graph_type, available), c.known);
        EXPECT_EQ(has_ball, c.has_ball);
        EXPECT_EQ(graph_type, c.graph_type);
        EXPECT_EQ(available, c.available);
    }
    ConstructionType info;
    EXPECT_FALSE(f.depot.GetConstructionInfo(0, info)) << "type 0 is read and dropped";
    ASSERT_TRUE(f.depot.GetConstructionInfo(20, info));
    EXPECT_EQ(info.upgrades.size(), 3u);
}

TEST(ConstructDepot, GetUpgradeOutsideTheTypesLevelsLogsAndThrows)
{
    DepotFolder f;
    // Type 20 has three levels, so level 2 is its last valid one.
    EXPECT_NO_THROW(f.depot.GetUpgrade(20, 2));
    struct Case
    {
        int type;
        int level;
        const char* line;
    };
    for (const Case& c : {Case{20, 3, "Can't get construction upgrade data (id 20, upgrade 3)"},
                          Case{20, -1, "Can't get construction upgrade data (id 20, upgrade -1)"},
                          Case{30, 0, "Can't get construction upgrade data (id 30, upgrade 0)"}})
    {
        SCOPED_TRACE(c.line);
        LogWatch log;
        // Each miss throws with a fixed text and logs exactly one line naming the id and level.
        EXPECT_THROW_TEXT(f.depot.GetUpgrade(c.type, c.level), std::runtime_error,
                          "Can't get construction upgrade data");
        EXPECT_TRUE(log.Saw(c.line));
        EXPECT_EQ(log.Problems().size(), 1u);
    }
}

TEST(ConstructDepot, MissingFileThrows)
{
    TempDir dir;
    // The empty folder has no Settings/Bases/Constructions.xml for Load to read.
    ScopedWorkingDir cwd(dir.Path());
    CConstructDepot depot;
    EXPECT_THROW(depot.Load(), std::runtime_error);
}

namespace
{

// One epoch of a construction the depot knows (10, two levels), one it does not (30), and a bonus one.
const char* kDepotShop = R"(<Shop>
  <Episode><Construction id="10"/><Construction id="30"/></Episode>
  <Bonus><Construction id="901"/></Bonus>
</Shop>)";

void LoadShop(CShop& shop)
{
    CXMLFile xml;
    xml.LoadXML(kDepotShop, std::strlen(kDepotShop));
    shop.Load(xml.SelectNode("//Shop"));
}

} // namespace

TEST(ShopWithDepot, TakesLevelsAndBallGrantFromTheDepot)
{
    DepotFolder f;
    CShop shop;
    LoadShop(shop);
    // Episode 0, entry 0 is construction 10; entry 1 is 30, which the depot lacks.
    const ShopConstruct& hall = shop.GetConstruct(0, 0);
    EXPECT_EQ(hall.upgrade_count, 2);
    EXPECT_TRUE(hall.has_ball);
    EXPECT_EQ(hall.ball_graph_type, 7);
    EXPECT_TRUE(hall.ball_available);
    const ShopConstruct& unknown = shop.GetConstruct(0, 1);
    EXPECT_EQ(unknown.upgrade_count, -1);
    EXPECT_FALSE(unknown.has_ball);
    EXPECT_EQ(unknown.ball_graph_type, -1);
    // Bonus entries keep -1 even though the depot is published.
    EXPECT_EQ(shop.GetBonusConstruct(0).upgrade_count, -1) << "bonus constructions are not looked up";
}

TEST(ShopWithDepot, BuyingAgainRaisesTheLevelUpToTheLastOne)
{
    DepotFolder f;
    CShop shop;
    LoadShop(shop);
    // Syncing with an empty map leaves everything unbought before the buys below.
    shop.SyncWithUser({});
    struct Case
    {
        int id;
        std::vector<int> levels;
    };
    // The unknown and the bonus type have no level count: they stay at their first level.
    for (const Case& c : {Case{10, {0, 1, 1}}, Case{30, {0, 0, 0}}, Case{901, {0, 0}}})
    {
        SCOPED_TRACE(c.id);
        for (int want : c.levels)
        {
            shop.BuyConstruction(c.id);
            // The id decides where the entry lives: 901 among bonus constructions, 10 and 30 at
            // entries 0 and 1 of episode 0.
            const ShopConstruct& bought = c.id == 901  ? shop.GetBonusConstruct(0)
                                          : c.id == 10 ? shop.GetConstruct(0, 0)
                                                       : shop.GetConstruct(0, 1);
            EXPECT_TRUE(bought.bought);
            EXPECT_EQ(bought.upgrade, want);
        }
    }
}

TEST(ShopWithDepot, WithoutDepotEveryTypeIsUnknown)
{
    // With no depot published, every type gets -1 levels and no ball.
    ScopedGlobal<CConstructDepot> none(g_ConstructDepot, nullptr);
    CShop shop;
    LoadShop(shop);
    EXPECT_EQ(shop.GetConstruct(0, 0).upgrade_count, -1);
    EXPECT_FALSE(shop.GetConstruct(0, 0).has_ball);
}

TEST(ShopWithDepot, APlayersLevelOutsideTheDepotsIsBroughtBackWithAWarning)
{
    DepotFolder f;
    CShop shop;
    LoadShop(shop);
    // stored level, level kept, warned; the hall has two levels
    const int cases[][3] = {{1, 1, 0}, {5, 1, 1}, {-2, 0, 1}};
    for (const auto& c : cases)
    {
        LogWatch log;
        // Each sync sets the hall's state from the given map, so the cases do not carry over.
        shop.SyncWithUser({{10, ConstructionState{true, c[0]}}});
        EXPECT_EQ(shop.GetConstruct(0, 0).upgrade, c[1]) << "stored " << c[0];
        EXPECT_EQ(log.Saw("has no upgrade"), c[2] != 0) << "stored " << c[0];
    }
}
