#include "Project/City/City.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Project/Graph/Background.h"
#include "Project/City/ConstructDepot.h"
#include "Project/City/Construction.h"
#include "Project/City/Shop.h"
#include "Support/construction_folder.h"
#include "Support/fake_input.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/plain_texture.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// One still picture of a size, picked by the mouse anywhere on it (the plain texture is 4 x 4, the outline
// its whole square).
std::string Picture(int width, int height)
{
    return "<graphics texture=\"Textures\\Plain.tga\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><animation file=\"Settings\\Hit.xml\"/></graphics>";
}

std::string Type(int id, int width, int help_page, int levels = 1)
{
    std::string xml = "<Construction type=\"" + std::to_string(id) + "\">";
    for (int level = 0; level < levels; ++level)
        xml += "<Update><Layer id=\"1\" type=\"0\">" + Picture(width + 20 * level, 40) +
               "</Layer><Layer id=\"2\" type=\"1\">" + Picture(width + 20 * level, 40) +
               "</Layer><Description page=\"" + std::to_string(help_page) + "\"/></Update>";
    return xml + "</Construction>";
}

// The background is two screens wide and starts at its left screen; a construction's screen x is its
// pos_x - 800 there. 10, 20 and 30 stand on the first screen (30 overlapping 10), 70 on the second; 40,
// 50 and 60 lie left of the start, by 100, by 50 (and 50 past the right edge) and by 1 pixel.
const char* kCity = R"(<City>
  <Background width="1600" start_x="800">
    <Layer speed="0"><Tile group_id="0" id="0" pos_x="800" pos_y="560"/></Layer>
  </Background>
  <LeftScrollArrow pos_x="0" pos_y="300">
    <graphics texture="Textures\Plain.tga" width="20" height="20" tex_rect="0 0 4 4"/>
  </LeftScrollArrow>
  <RightScrollArrow pos_x="780" pos_y="300">
    <graphics texture="Textures\Plain.tga" width="20" height="20" tex_rect="0 0 4 4"/>
  </RightScrollArrow>
  <ConstructionsHelpDialog>
    <Control type="PAGECONTROL" id="ID_PAGES" left="200" top="100" width="400" height="100">
      <Page/><Page/><Page/>
    </Control>
  </ConstructionsHelpDialog>
  <Constructions>
    <Construction id="10" pos_x="900" pos_y="200"/>
    <Construction id="20" pos_x="1000" pos_y="200"/>
    <Construction id="30" pos_x="910" pos_y="210"/>
    <Construction id="40" pos_x="700" pos_y="200"/>
    <Construction id="50" pos_x="750" pos_y="400"/>
    <Construction id="60" pos_x="799" pos_y="200"/>
    <Construction id="70" pos_x="1700" pos_y="200"/>
  </Constructions>
</City>)";

const char* kShop = R"(<Shop>
  <Episode epoch_title="E1"><Construction id="10"/><Construction id="20"/></Episode>
  <Episode epoch_title="E2"><Construction id="70"/></Episode>
  <Bonus epoch_title="B"><Construction id="30"/></Bonus>
</Shop>)";

// A city of the test's own on a headless engine: pictures are plain white on a black screen.
class CityTest : public HeadlessEngineTest, protected ConstructionFolder
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        MakePlainGameFolder(dir.Path());
        std::filesystem::create_directories(dir.File("Settings/Bases"));
        WriteFileText(dir.File("Settings/Bases/Constructions.xml"),
                      "<Constructions>" + Type(10, 40, 2, 2) + Type(20, 40, 0) + Type(30, 40, 1) +
                          Type(40, 40, 1) + Type(50, 900, 1) + Type(60, 40, 1) + Type(70, 40, 1) +
                          "</Constructions>");
        WriteFileText(dir.File("Settings/Hit.xml"),
                      "<Animation><Frame tex_rect='0 0 4 4' poly='4 -2 -2 2 -2 2 2 -2 2'/></Animation>");
        WriteFileText(dir.File("Settings/TileBase.xml"),
                      "<TileBase><Group><Object><graphics texture=\"Textures\\Plain.tga\" width=\"8\" "
                      "height=\"8\"/></Object></Group></TileBase>");
        WriteFileText(dir.File("Settings/City.xml"), kCity);
        WriteFileText(dir.File("Particles.xml"), "<Particles/>");
        ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), dir.File("Particles.xml")));
        depot.Load();
        city.Reset();
    }
    void TearDown() override
    {
        city.Destroy();
        ShutdownParticleLibrary();
    }

    // One frame as the city scene runs it, with the mouse at (x, y) and the right button as given.
    void Frame(int x = 0, int y = 0, bool right = false)
    {
        input.mouse.MoveTo(x, y);
        input.mouse.right = right;
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        city.UpdateConstructions();
        city.Update();
        ASSERT_TRUE(engine.EndScene());
    }

    float X(int id) const { return city.FindConstruction(id)->GetX(); }

    void LoadShop(const std::map<int, ConstructionState>& bought)
    {
        CXMLFile file;
        file.LoadXML(kShop, std::char_traits<char>::length(kShop));
        shop.Load(file.SelectNode("//Shop"));
        shop.SyncWithUser(bought);
    }

    CShop shop;
    CCity city;
};

} // namespace

TEST(CityScrollSpeedTest, OnlyTheSideEdgesBetweenThePanelsScroll)
{
    CEngineCore engine;
    ScopedGlobal<IEngineCore> useEngine(g_Engine, &engine);
    ASSERT_TRUE(engine.InitHeadless());
    const int w = engine.GetScreenWidth();
    const int h = engine.GetScreenHeight();
    CCity city;
    const struct
    {
        int x, y, speed;
    } cases[] = {{60, 300, 5}, {61, 300, 0}, {w - 61, 300, -5}, {w - 62, 300, 0},
                 {10, 90, 0},  {10, 91, 5},  {10, h - 71, 0},   {w - 1, h - 72, -5}};
    for (const auto& c : cases)
        EXPECT_EQ(city.GetScrollSpeed(c.x, c.y), c.speed) << c.x << "," << c.y;
}

TEST_F(CityTest, LoadPlacesConstructionsOnTheBackgroundAtItsStart)
{
    EXPECT_EQ(city.GetBackground()->GetOffsetX(), 800);
    EXPECT_EQ(X(10), 100.0f);
    EXPECT_EQ(city.FindConstruction(10)->GetY(), 200.0f);
    EXPECT_EQ(X(70), 900.0f);
    EXPECT_FALSE(city.FindConstruction(10)->IsBuilt());
    EXPECT_FALSE(city.IsScrollEnabled());
    EXPECT_FALSE(city.GetHelpDialog().IsShown());

    // Scrolling cuts fractions and moves the constructions with the background.
    city.SetScrollEnabled(true);
    city.ScrollBy(-300.7f, 0.0f);
    EXPECT_EQ(city.GetBackground()->GetOffsetX(), 500);
    EXPECT_EQ(X(10), -200.0f);
    // A reload keeps the background; with nothing built it goes back to the start.
    const CComplexBackground* background = city.GetBackground();
    city.Load();
    EXPECT_EQ(city.GetBackground(), background);
    EXPECT_EQ(city.GetBackground()->GetOffsetX(), 800);
    EXPECT_EQ(X(10), 100.0f);
}

TEST_F(CityTest, ACityThatFitsTheScreenNeitherScrollsNorShowsArrows)
{
    city.BuildConstruction(10, false);
    city.BuildConstruction(20, false);
    EXPECT_FALSE(city.IsScrollEnabled());
    city.ScrollBy(-100.0f, 0.0f);
    EXPECT_EQ(X(10), 100.0f);
    Frame(400, 500);
    EXPECT_EQ(Pixel(120, 220) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Pixel(790, 310) & 0xFFFFFF, 0u);

    // Building past the right edge makes the city scrollable, and the right arrow says there is more.
    city.BuildConstruction(70, false);
    EXPECT_TRUE(city.IsScrollEnabled());
    Frame(400, 500);
    EXPECT_EQ(Pixel(790, 310) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Pixel(10, 310) & 0xFFFFFF, 0u);
    city.ScrollBy(-300.0f, 0.0f);
    EXPECT_EQ(X(10), -200.0f);
    EXPECT_EQ(X(70), 600.0f);
    Frame(400, 500);
    EXPECT_EQ(Pixel(10, 310) & 0xFFFFFF, 0xFFFFFFu);

    // The scenes hide the arrows while a dialog covers the city.
    city.SetArrowsShown(false);
    Frame(400, 500);
    EXPECT_EQ(Pixel(10, 310) & 0xFFFFFF, 0u);
    EXPECT_EQ(Pixel(790, 310) & 0xFFFFFF, 0u);
}

TEST_F(CityTest, ScrollToShowCentresConstructionsOffTheScreen)
{
    const int half = engine.GetScreenWidth() / 2;
    // 100 pixels off the left edge is too far to leave: the city centres it and may scroll from then on.
    EXPECT_EQ(city.GetScrollToShow(40), static_cast<float>(half - (-100 + 20)));
    city.BuildConstruction(40, false);
    EXPECT_TRUE(city.IsScrollEnabled());

    // 50 pixels over both edges is close enough while the city cannot scroll.
    city.SetScrollEnabled(false);
    EXPECT_EQ(city.GetScrollToShow(50), 0.0f);
    city.BuildConstruction(50, false);
    EXPECT_FALSE(city.IsScrollEnabled());

    // Once it can scroll, one pixel over the edge is enough to bring a construction in.
    EXPECT_EQ(city.GetScrollToShow(60), 0.0f);
    city.SetScrollEnabled(true);
    EXPECT_EQ(city.GetScrollToShow(60), static_cast<float>(half - (-1 + 20)));
    EXPECT_EQ(city.GetScrollToShow(10), 0.0f);
}

TEST_F(CityTest, UnknownIdsAreRefused)
{
    LogWatch watch;
    EXPECT_THROW(city.BuildConstruction(99, true), std::runtime_error);
    EXPECT_THROW(city.SetConstructionState(99, CConstruction::kShow), std::runtime_error);
    EXPECT_THROW(city.GetScrollToShow(99), std::runtime_error);
    EXPECT_TRUE(watch.Saw("Verify {pos != _constructions.end()} failed"));
    EXPECT_TRUE(watch.Saw("Verify {it != _constructions.end()} failed"));
}

TEST_F(CityTest, TheTopmostHoveredConstructionIsHighlighted)
{
    city.BuildConstruction(10, false);
    city.BuildConstruction(30, false);
    Frame(120, 220);
    Frame(120, 220);
    ASSERT_NE(city.GetHighlighted(), nullptr);
    EXPECT_EQ(city.GetHighlighted()->GetId(), 30);
    EXPECT_EQ(city.FindConstruction(30)->GetState(), CConstruction::kHighlighted);

    // Moving onto 10 alone hands the highlight over; 30 lets go of it.
    Frame(102, 202);
    EXPECT_EQ(city.GetHighlighted()->GetId(), 10);
    EXPECT_FALSE(city.FindConstruction(30)->IsHighlightWanted());

    // Without hover the highlight goes.
    city.SetHoverEnabled(false);
    Frame(102, 202);
    EXPECT_EQ(city.GetHighlighted(), nullptr);
    EXPECT_FALSE(city.FindConstruction(10)->IsHighlightWanted());
}

TEST_F(CityTest, HelpShowsWhileTheRightButtonIsHeldOverAConstructionWithAPage)
{
    city.BuildConstruction(10, false);
    city.BuildConstruction(20, false);
    city.BuildConstruction(70, false);

    // 20 has no help page: highlighted, no help.
    Frame(205, 205, true);
    EXPECT_EQ(city.GetHighlighted()->GetId(), 20);
    EXPECT_FALSE(city.IsHelpOpen());
    // The left button or no construction at all open nothing either.
    Frame(400, 500, true);
    EXPECT_FALSE(city.IsHelpOpen());

    Frame(105, 205, true);
    ASSERT_TRUE(city.IsHelpOpen());
    EXPECT_TRUE(city.GetHelpDialog().IsShown());
    // The mouse is held where the help opened, and the city does not scroll under it.
    input.mouse.warps.clear();
    Frame(300, 300, true);
    EXPECT_TRUE(city.IsHelpOpen());
    ASSERT_FALSE(input.mouse.warps.empty());
    EXPECT_EQ(input.mouse.warps.front(), std::make_pair(105, 205));
    city.ScrollBy(-100.0f, 0.0f);
    EXPECT_EQ(X(10), 100.0f);

    Frame(105, 205, false);
    EXPECT_FALSE(city.IsHelpOpen());
    EXPECT_FALSE(city.GetHelpDialog().IsShown());
    city.ScrollBy(-100.0f, 0.0f);
    EXPECT_EQ(X(10), 0.0f);
}

TEST_F(CityTest, SyncWithShopBuildsWhatIsBoughtAtItsLevel)
{
    city.BuildConstruction(20, false);
    LoadShop({{10, {true, 1}}, {70, {true, 0}}, {30, {true, 0}}});
    city.SyncWithShop(shop);
    EXPECT_TRUE(city.FindConstruction(10)->IsBuilt());
    EXPECT_EQ(city.FindConstruction(10)->GetLevel(), 1);
    EXPECT_FALSE(city.FindConstruction(20)->IsBuilt());
    EXPECT_TRUE(city.FindConstruction(30)->IsBuilt());
    EXPECT_TRUE(city.FindConstruction(70)->IsBuilt());
    EXPECT_FALSE(city.IsConstructionShowing());
    // 70 stands off the screen, so the city may scroll.
    EXPECT_TRUE(city.IsScrollEnabled());

    // A game with less built, all of it on the screen, scrolls the city back to its start.
    city.ScrollBy(-50.0f, 0.0f);
    LoadShop({{10, {true, 0}}});
    city.SyncWithShop(shop);
    EXPECT_FALSE(city.IsScrollEnabled());
    EXPECT_EQ(city.GetBackground()->GetOffsetX(), 800);
    EXPECT_EQ(X(10), 100.0f);
    EXPECT_EQ(city.FindConstruction(10)->GetLevel(), 0);
    EXPECT_FALSE(city.FindConstruction(70)->IsBuilt());

    city.BuildConstruction(20, true);
    EXPECT_TRUE(city.IsConstructionShowing());
}

TEST_F(CityTest, ALevelPastTheLastIsShownAsTheLastWithOneWarning)
{
    // A shop read before the depot knows its constructions takes the player's levels as they are.
    {
        ScopedGlobal<CConstructDepot> noDepot(g_ConstructDepot, nullptr);
        LoadShop({{10, {true, 4}}});
    }
    LogWatch watch;
    city.SyncWithShop(shop);
    EXPECT_EQ(city.FindConstruction(10)->GetLevel(), 1);
    EXPECT_EQ(watch.Count("Warning:"), 1);
    EXPECT_TRUE(watch.Saw("construction 10 has no upgrade 4"));
    EXPECT_FALSE(watch.Saw("Can't get construction upgrade data"));
}
