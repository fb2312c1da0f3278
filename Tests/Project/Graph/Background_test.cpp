/*
 * Tests the layered scrolling background: reading a background description from XML, building a
 * complex background from it over a small tile base, and stepping its layers and tiles. A fixture
 * writes the tile base and a plain picture into a temporary folder. That folder also becomes the
 * working directory and backs the global file system, so every test reads only its own data. Most
 * tests build a one-layer background from inline XML, step it through its layers or through the
 * background's own Update, and check tile sprites, twins, lifetimes and positions. The last test
 * instead runs the game's shipped backgrounds on a headless engine and expects no logged problems.
 */
#include "Project/Graph/Background.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/plain_texture.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// Group 0: a white 100 x 50 picture, the same turned to 400 degrees, and a drifting effect; group 1: a
// picture with a colour of its own.
const char* const kTileBase = R"(<TileBase>
  <Group>
    <Object><graphics texture="White.tga" width="100" height="50" tex_rect="0 0 4 4"/></Object>
    <Object angle="400"><graphics texture="White.tga" width="100" height="50" tex_rect="0 0 4 4"/></Object>
    <Object emitter="Drift"/>
  </Group>
  <Group>
    <Object><graphics texture="White.tga" width="10" height="10" color="FF102030" tex_rect="0 0 4 4"/></Object>
  </Group>
</TileBase>)";

// The only emitter, named by group 0's third object; only the particle test writes this file and
// starts the particle library with it.
const char* const kEffects = R"(<Particles><Emitter name="Drift" rate="10" life="1"/></Particles>)";

// A headless engine working in a folder that holds a small tile base and its picture.
class BackgroundTest : public HeadlessEngineTest
{
protected:
    void SetUp() override
    {
        // Members such as dir and cwd are already constructed here, so the temporary folder exists
        // and is the working directory before anything is written.
        HeadlessEngineTest::SetUp();
        // Settings must exist before TileBase.xml can be written into it.
        std::filesystem::create_directories(dir.File("Settings"));
        WriteFileText(dir.File("Settings/TileBase.xml"), kTileBase);
        WritePlainTga(dir.File("White.tga"));
        // A failed switch of directory stops the test here; otherwise the relative paths would
        // resolve against the folder the run started in.
        ASSERT_TRUE(cwd.Ok());
    }

    static CBackgroundDesc Read(const std::string& xml)
    {
        CXMLFile file;
        file.LoadXML(xml.data(), xml.size());
        CBackgroundDesc desc;
        EXPECT_TRUE(ReadBackgroundDescription(file.SelectNode("/*"), desc));
        return desc;
    }

    // Each call makes a new background and initialises it from the parsed description. Tests hold
    // the returned pointer for as long as they use references from TileOf, which point into it.
    std::shared_ptr<CComplexBackground> Build(const std::string& xml)
    {
        auto background = CreateComplexBackground();
        background->Init(Read(xml));
        return background;
    }

    // A background of one layer of that kind holding the tiles given.
    std::shared_ptr<CComplexBackground> OneLayer(const std::string& layer, const std::string& tiles)
    {
        return Build("<Background><Layer " + layer + ">" + tiles + "</Layer></Background>");
    }

    // Uses at() on both indices, so a missing layer or tile throws instead of reading past the
    // end.
    static const BackgroundTile& TileOf(const CComplexBackground& background, size_t layer, size_t tile)
    {
        return *background.GetLayers().at(layer)->GetTiles().at(tile);
    }

    // Ticks of the background without drawing: the software renderer would spend most of the test on
    // filling screen-sized pictures.
    static void Step(const CComplexBackground& background, int ticks = 1)
    {
        // Calls each layer's Update directly instead of the background's, so whatever else the
        // background's Update does is left out.
        for (int i = 0; i < ticks; ++i)
            for (const auto& layer : background.GetLayers())
                layer->Update();
    }

    // The only helper that runs inside BeginScene/EndScene, so the frame it leaves behind can be
    // read back with Pixel.
    void DrawFrame(CComplexBackground& background)
    {
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        background.Update(false);
        ASSERT_TRUE(engine.EndScene());
    }

    // Declaration order matters: the folder comes first, then the file system that points at its
    // Data.pak, then the global set to that file system, and the working directory moves last.
    // Destruction runs in reverse, so the directory and the global are restored before the folder
    // goes.
    TempDir dir;
    CFileSystem files{dir.File("Data.pak")};
    ScopedGlobal<CFileSystem> filesGuard{g_FileSystem, &files};
    ScopedWorkingDir cwd{dir.Path()};
};

// Indexed by scroll type value; the first test checks that each name reads back as its position
// here, 0 to 3.
const char* const kScrollNames[] = {"VERTICAL_UP", "VERTICAL_DOWN", "HORIZONTAL_LEFT", "HORIZONTAL_RIGHT"};

} // namespace

TEST_F(BackgroundTest, DescriptionTakesDefaultsAndClampsItsStart)
{
    // The first layer's negative speed and the second's unknown DIAGONAL direction check that bad
    // values fall back to defaults instead of failing the read.
    CBackgroundDesc desc = Read(R"(<Background width="1000" start_x="500" start_y="-3">
        <Layer speed="-2" is_static="0"><Tile pos_x="520" pos_y="7" color="" width="50.7"/></Layer>
        <Layer speed="1.5" speed_cycle="3" scroll_type="DIAGONAL">
          <Tile group_id="1" id="2" color="80FF0000" activates_at="-4" cycles="0" use_twin="1" angle="30"
                rotate_speed="2" flip_x="1" alpha_min="10" alpha_max="200" alpha_speed="-5"/>
        </Layer>
      </Background>)");
    EXPECT_EQ(desc.width, 1000);
    EXPECT_EQ(desc.height, 600);
    // The screen is 800 wide, so a 1000-wide background can start at most 200 in. Here start_x 500
    // clamps to 200 and start_y -3 clamps to 0.
    EXPECT_EQ(desc.start_x, 200);
    EXPECT_EQ(desc.start_y, 0);
    // The area places the background so that the start is on screen. Its left is -start_x = -200
    // and its right is -200 + 1000 = 800; the height defaults to 600, with top at -start_y = 0.
    EXPECT_EQ(desc.area, FloatRect(-200, 0, 800, 600));
    ASSERT_EQ(desc.layers.size(), 2u);

    const BackgroundLayerDesc& still = desc.layers[0];
    EXPECT_EQ(still.index, 0);
    EXPECT_EQ(still.speed, 0.0f);
    EXPECT_TRUE(still.is_static) << "a layer that cannot move is still, whatever it says";
    EXPECT_EQ(still.scroll_type, HORIZONTAL_RIGHT);
    ASSERT_EQ(still.tiles.size(), 1u);
    const BackgroundTileDesc& plain = still.tiles[0];
    // Tile positions move by the start too: 520 - 200 = 320, while pos_y stays 7 because start_y
    // is 0.
    EXPECT_EQ(plain.pos_x, 320);
    EXPECT_EQ(plain.pos_y, 7);
    EXPECT_FALSE(plain.color.has_value());
    // 50.7 is cut to 50, not rounded.
    EXPECT_EQ(plain.width, 50);
    // Unset height and angle read as -999 and unset cycles as 9999; both alpha bounds default to
    // 255.
    EXPECT_EQ(plain.height, -999);
    EXPECT_EQ(plain.cycles, 9999);
    EXPECT_EQ(plain.angle, -999.0f);
    EXPECT_EQ(plain.alpha_min, 255.0f);
    EXPECT_EQ(plain.alpha_max, 255.0f);

    const BackgroundLayerDesc& moving = desc.layers[1];
    EXPECT_EQ(moving.index, 1);
    EXPECT_FALSE(moving.is_static);
    EXPECT_EQ(moving.speed, 1.5f);
    EXPECT_EQ(moving.speed_cycle, 3);
    EXPECT_EQ(moving.scroll_type, HORIZONTAL_RIGHT) << "an unknown direction drifts right";
    const BackgroundTileDesc& full = moving.tiles.at(0);
    EXPECT_EQ(full.color, 0x80FF0000u);
    EXPECT_EQ(full.activates_at, -4);
    EXPECT_EQ(full.cycles, 0);
    EXPECT_TRUE(full.use_twin);
    EXPECT_TRUE(full.flip_x);
    EXPECT_EQ(full.angle, 30.0f);
    EXPECT_EQ(full.rotate_speed, 2.0f);
    EXPECT_EQ(full.alpha_speed, -5.0f);

    // Reads a one-layer background for each name to confirm that the order of kScrollNames matches
    // the scroll type values.
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE(kScrollNames[type]);
        CBackgroundDesc named = Read(std::string("<Background><Layer speed=\"1\" scroll_type=\"") +
                                     kScrollNames[type] + "\"/></Background>");
        EXPECT_EQ(named.layers.at(0).scroll_type, type);
    }
}

TEST_F(BackgroundTest, StartPositionStaysWithinWhatTheScreenCanShow)
{
    struct Case
    {
        int size;
        int start;
        int expected;
    };
    // Each case uses the same value for width and height. With an 800 by 600 screen the largest
    // start is 200 across and 400 down, and negative starts go to 0; for example, start 900 gives
    // 200 across and 400 down.
    const Case cases[] = {{1000, -40, 0}, {1000, 0, 0}, {1000, 199, 199}, {1000, 200, 200}, {1000, 900, 200}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " wide, start " << c.start);
        CBackgroundDesc desc = Read("<Background width=\"" + std::to_string(c.size) + "\" height=\"" +
                                    std::to_string(c.size) + "\" start_x=\"" + std::to_string(c.start) +
                                    "\" start_y=\"" + std::to_string(c.start) + "\"/>");
        EXPECT_EQ(desc.start_x, c.expected);
        // The screen is 600 high, so the same size leaves 400 to scroll.
        EXPECT_EQ(desc.start_y, std::min(std::max(c.start, 0), 400));
    }
}

TEST_F(BackgroundTest, TilesTakeTheirPictureWithTheTilesOverrides)
{
    auto background = OneLayer("speed=\"0\"", R"(
        <Tile pos_x="10" pos_y="20"/>
        <Tile id="1"/>
        <Tile width="40.9" height="30" flip_x="1" flip_y="1" color="80FF0000" angle="-90"/>
        <Tile group_id="1"/>
        <Tile group_id="1" color=""/>)");
    const CSprite* plain = TileOf(*background, 0, 0).GetSprite();
    ASSERT_NE(plain, nullptr);
    // The plain tile takes the picture's 100 x 50 size, so its rect runs from (10, 20) to (110,
    // 70); the default colour is opaque white.
    EXPECT_EQ(plain->GetRect(), FloatRect(10, 20, 110, 70));
    EXPECT_EQ(plain->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(TileOf(*background, 0, 1).GetSprite()->GetAngle(), 40.0f)
        << "the tile base's angle, normalised";

    const BackgroundTile& changed = TileOf(*background, 0, 2);
    // Width 40.9 is cut to 40. With no position given, the tile sits at (0, 0).
    EXPECT_EQ(changed.GetSprite()->GetRect(), FloatRect(0, 0, 40, 30));
    // Flipping both ways swaps the texture rect's corners, so 0 0 4 4 becomes 4 4 0 0.
    EXPECT_EQ(changed.GetGraphics().tex_rect, FloatRect(4, 4, 0, 0));
    EXPECT_EQ(changed.GetSprite()->GetColor(), 0x80FF0000u);
    // -90 is normalised into 0 to 360 as 270, in the same way the base's 400 became 40.
    EXPECT_EQ(changed.GetSprite()->GetAngle(), 270.0f);

    // Group 1's only picture carries the colour FF102030, which a tile without its own colour
    // keeps.
    EXPECT_EQ(TileOf(*background, 0, 3).GetSprite()->GetColor(), 0xFF102030u);
    EXPECT_EQ(TileOf(*background, 0, 4).GetSprite()->GetColor(), 0xFF102030u) << "an empty colour keeps it";
}

TEST_F(BackgroundTest, TileNamingNoPictureIsLeftOutWithAnError)
{
    struct Case
    {
        const char* tile;
        const char* error;
    };
    // The tile base has only groups 0 and 1, and group 1 holds a single object at id 0, so neither
    // case names an existing picture.
    const Case cases[] = {
        {R"(<Tile group_id="2"/>)", "ERROR: Background Tile group_id=2 doesn't exist!"},
        {R"(<Tile group_id="1" id="1"/>)", "ERROR: Background Tile group_id=1 and id=1 doesn't exist!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tile);
        // The watch collects log problems from this point on, so each case sees only its own
        // error.
        LogWatch watch;
        auto background =
            OneLayer("speed=\"0\"", std::string("<Tile pos_x=\"1\"/>") + c.tile + "<Tile pos_x=\"2\"/>");
        EXPECT_EQ(watch.Problems(), std::vector<std::string>{c.error});
        const auto& tiles = background->GetLayers().at(0)->GetTiles();
        // The bad tile is dropped instead of kept empty, so the list holds two tiles and the
        // second is the one at pos_x 2.
        ASSERT_EQ(tiles.size(), 2u);
        EXPECT_EQ(tiles[1]->GetSprite()->GetLeft(), 2.0f) << "the tiles around it are built";
    }
}

TEST_F(BackgroundTest, StillLayerNeverMovesWrapsOrDies)
{
    // is_static="0" is overridden because speed 0 makes the layer still. On a moving layer,
    // activates_at, cycles and use_twin would each change how the tile behaves.
    auto background = OneLayer("speed=\"0\" is_static=\"0\" scroll_type=\"HORIZONTAL_LEFT\"",
                               R"(<Tile pos_x="-150" activates_at="30" cycles="1" use_twin="1"/>)");
    const BackgroundTile& tile = TileOf(*background, 0, 0);
    ASSERT_TRUE(tile.IsCreated()) << "a still tile appears at once";
    EXPECT_FALSE(tile.HasTwin());
    // 500 steps run well past activates_at 30 and the single cycle, yet the tile stays at -150,
    // partly off the area, and stays alive.
    Step(*background, 500);
    ASSERT_FALSE(tile.IsDead());
    EXPECT_EQ(tile.GetSprite()->GetLeft(), -150.0f);
}

// A 100 x 50 tile with one life left drifts 10 pixels a step and dies the step it has fully left the area;
// no twin is made for it.
TEST_F(BackgroundTest, LastCycleTileDiesOnLeavingItsArea)
{
    struct Case
    {
        int type;
        int x, y;
        float dx, dy;
        int steps; // movement steps until it is out
    };
    // The area is (0, 0, 800, 600). For example, HORIZONTAL_RIGHT from x 700 reaches left 800 on
    // step 10, while HORIZONTAL_LEFT from x 0 needs 11 steps, which leave its right edge at -10.
    const Case cases[] = {
        {VERTICAL_UP, 40, 0, 0, -10, 6},
        {VERTICAL_DOWN, 40, 550, 0, 10, 5},
        {HORIZONTAL_LEFT, 0, 40, -10, 0, 11},
        {HORIZONTAL_RIGHT, 700, 40, 10, 0, 10},
    };
    // Both cycles 1 and cycles 0 are expected to behave as a last life.
    for (const char* cycles : {"1", "0"})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << kScrollNames[c.type] << ", cycles " << cycles);
            auto background =
                OneLayer(std::string("speed=\"10\" scroll_type=\"") + kScrollNames[c.type] + "\"",
                         "<Tile pos_x=\"" + std::to_string(c.x) + "\" pos_y=\"" + std::to_string(c.y) +
                             "\" cycles=\"" + cycles + "\" use_twin=\"1\"/>");
            const BackgroundTile& tile = TileOf(*background, 0, 0);
            ASSERT_TRUE(tile.IsCreated());
            // use_twin is asked for, but a last-cycle tile gets no twin.
            EXPECT_FALSE(tile.HasTwin());
            // The pass that ends Init is the first step.
            EXPECT_EQ(tile.GetSprite()->GetLeft(), c.x + c.dx);
            EXPECT_EQ(tile.GetSprite()->GetTop(), c.y + c.dy);
            // Init's pass counts as step 1, so these Updates bring the tile to step steps - 1, one
            // step short of leaving.
            for (int step = 2; step < c.steps; ++step)
                background->Update(true);
            EXPECT_FALSE(tile.IsDead());
            background->Update(true);
            EXPECT_TRUE(tile.IsDead());
            // Death also frees the sprite, so GetSprite returns null.
            EXPECT_EQ(tile.GetSprite(), nullptr);
        }
}

// Area (0, 0, 800, 600), a 100 x 50 tile at (40, 70) on a layer of speed 10 that steps every third tick,
// so the tile stands still on the tick it appears.
TEST_F(BackgroundTest, DelayedTileWaitsOutsideItsEntryEdge)
{
    struct Case
    {
        int type;
        int activates_at;
        float x, y;  // where it appears
        int updates; // Update calls after Init until it appears
    };
    // A positive activates_at counts passes before the tile appears one tile size outside its
    // entry edge, for example x -100 when drifting right or y 600 when drifting up. A negative
    // value starts it that many steps of 10 along, wrapped once if that overshoots.
    const Case cases[] = {
        {HORIZONTAL_RIGHT, 30, -100, 70, 29}, // the 30th pass, Init's counting as the first
        {VERTICAL_UP, 2, 40, 600, 1},
        {HORIZONTAL_LEFT, -5, 750, 70, 0}, // already five steps on its way
        {VERTICAL_DOWN, -3, 40, -20, 0},
        {HORIZONTAL_RIGHT, -100, -1, 70, 0}, // so far on that it went round once: 900 - (800 + 100 + 1)
        {VERTICAL_UP, -70, 40, 551, 0},      // 600 - 700 + (600 + 50 + 1)
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << kScrollNames[c.type] << " at " << c.activates_at);
        auto background = OneLayer(
            std::string("speed=\"10\" speed_cycle=\"3\" scroll_type=\"") + kScrollNames[c.type] + "\"",
            "<Tile pos_x=\"40\" pos_y=\"70\" activates_at=\"" + std::to_string(c.activates_at) + "\"/>");
        const BackgroundTile& tile = TileOf(*background, 0, 0);
        // The tile stays uncreated before each of these Updates; Init's own pass is not counted
        // among them.
        for (int i = 0; i < c.updates; ++i)
        {
            EXPECT_FALSE(tile.IsCreated()) << "before update " << i + 1;
            background->Update(true);
        }
        ASSERT_TRUE(tile.IsCreated());
        EXPECT_EQ(tile.GetSprite()->GetLeft(), c.x);
        EXPECT_EQ(tile.GetSprite()->GetTop(), c.y);
    }
}

// A tile as large as the area with its twin: at every step of several laps the two lie exactly one area
// apart, the twin on the side the drift comes from, and together they cover the whole area.
TEST_F(BackgroundTest, TwinKeepsTheDriftSeamlessAtEveryStep)
{
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE(kScrollNames[type]);
        // The tile is exactly the area's size. Speed 7 divides neither 800 nor 600, so the pair is
        // checked at offsets that fall between whole-tile positions.
        auto background = OneLayer(std::string("speed=\"7\" scroll_type=\"") + kScrollNames[type] + "\"",
                                   R"(<Tile width="800" height="600" use_twin="1" cycles="6"/>)");
        const BackgroundTile& tile = TileOf(*background, 0, 0);
        ASSERT_TRUE(tile.HasTwin());
        // The twin's expected offset from the lead is one area width or height toward the side the
        // drift comes from, for example +800 for a leftward drift, and 0 across the drift.
        const float ahead_x = type == HORIZONTAL_LEFT ? 800.0f : type == HORIZONTAL_RIGHT ? -800.0f : 0.0f;
        const float ahead_y = type == VERTICAL_UP ? 600.0f : type == VERTICAL_DOWN ? -600.0f : 0.0f;
        // A wrap is counted each time the cycles left change; the loop stops when the tile dies or
        // after 500 steps.
        int wraps = 0;
        int cycles = tile.GetCyclesLeft();
        for (int step = 0; step < 500 && !tile.IsDead(); ++step)
        {
            const FloatRect& lead = tile.GetSprite()->GetRect();
            const FloatRect& twin = tile.GetTwin()->GetRect();
            ASSERT_EQ(twin.left - lead.left, ahead_x) << "step " << step;
            ASSERT_EQ(twin.top - lead.top, ahead_y) << "step " << step;
            // Together the pair must reach from at or before the area's left and top to at or past
            // its right and bottom, so no gap opens.
            ASSERT_LE(std::min(lead.left, twin.left), 0.0f) << "step " << step;
            ASSERT_LE(std::min(lead.top, twin.top), 0.0f) << "step " << step;
            ASSERT_GE(std::max(lead.right, twin.right), 800.0f) << "step " << step;
            ASSERT_GE(std::max(lead.bottom, twin.bottom), 600.0f) << "step " << step;
            Step(*background);
            if (tile.GetCyclesLeft() != cycles)
            {
                ++wraps;
                cycles = tile.GetCyclesLeft();
            }
        }
        // At least three wraps out of six cycles means the checks ran across several laps.
        EXPECT_GE(wraps, 3);
    }
}

TEST_F(BackgroundTest, TilesTurnAndPulseWithinZeroTo255)
{
    // Both tiles are on a still layer, so only the turn and the pulse change.
    auto background = OneLayer("speed=\"0\"", R"(
        <Tile angle="350" rotate_speed="30"/>
        <Tile alpha_min="-20" alpha_max="255" alpha_speed="-100"/>)");
    const BackgroundTile& turning = TileOf(*background, 0, 0);
    const BackgroundTile& pulsing = TileOf(*background, 0, 1);
    // Init's pass showed the first angle and alpha and prepared the next.
    EXPECT_EQ(turning.GetSprite()->GetAngle(), 350.0f);
    // GetAngle already holds the next angle: 350 + 30 = 380, normalised to 20.
    EXPECT_EQ(turning.GetAngle(), 20.0f);
    EXPECT_EQ(pulsing.GetSprite()->GetAlpha(0), 255u);

    // The pulse runs 255, 155, 55, -45 (below its bound, so it turns), 55 ...: the sprite never sees a
    // value below 0, which would wrap round to fully opaque.
    const unsigned shown[] = {155, 55, 0, 55, 155, 255};
    for (unsigned expected : shown)
    {
        background->Update(true);
        EXPECT_EQ(pulsing.GetSprite()->GetAlpha(0), expected);
    }
    // The six updates turn the sprite by 6 x 30, from 350 to 530, which is shown as 170.
    EXPECT_EQ(turning.GetSprite()->GetAngle(), 170.0f);
}

TEST_F(BackgroundTest, ScrollingStaysWithinTheBackgroundAndMovesEverything)
{
    // speed_cycle 1000 keeps the second layer from drifting during the test, so only scrolling
    // moves its tile.
    auto background = Build(R"(<Background width="1000">
        <Layer speed="0"><Tile pos_x="30" pos_y="5"/></Layer>
        <Layer speed="1" speed_cycle="1000"><Tile pos_x="300"/></Layer></Background>)");
    // The start is 0, so only rightward scrolling has room: 1000 - 800 = 200.
    EXPECT_TRUE(background->CanScrollRight());
    EXPECT_FALSE(background->CanScrollLeft());

    // ScrollBy clamps the request: 1000 is asked for and 200 is taken.
    background->ScrollBy(1000, 0);
    EXPECT_EQ(background->GetOffsetX(), 200);
    EXPECT_EQ(background->GetOffsetY(), 0) << "no room to scroll up or down";
    EXPECT_FALSE(background->CanScrollRight());
    EXPECT_TRUE(background->CanScrollLeft());
    // Every layer's tiles move by the offset whatever the layer's speed: 30 + 200 and 300 + 200.
    EXPECT_EQ(TileOf(*background, 0, 0).GetSprite()->GetLeft(), 230.0f);
    EXPECT_EQ(TileOf(*background, 1, 0).GetSprite()->GetLeft(), 500.0f);
    // The layer's area and its tile's area both move with the offset, from (0, 0, 1000, 600) to
    // (200, 0, 1200, 600).
    EXPECT_EQ(background->GetLayers()[1]->GetArea(), FloatRect(200, 0, 1200, 600));
    EXPECT_EQ(TileOf(*background, 1, 0).GetArea(), FloatRect(200, 0, 1200, 600));

    background->ScrollBy(-50, 0);
    EXPECT_EQ(background->GetOffsetX(), 150);
    // An overshoot to the left clamps to 0 and brings the still tile back to 30.
    background->ScrollBy(-5000, 0);
    EXPECT_EQ(background->GetOffsetX(), 0);
    EXPECT_EQ(TileOf(*background, 0, 0).GetSprite()->GetLeft(), 30.0f);
}

// A tile that appears late is still drawn below the tiles after it in its layer.
TEST_F(BackgroundTest, LaterTilesOfALayerAreDrawnAbove)
{
    // Both reach (0, 0) on the first Update: the red one by appearing at -100 and stepping in, the blue
    // one by its two steps from -200.
    auto background = OneLayer("speed=\"100\"", R"(
        <Tile activates_at="2" color="FFFF0000"/>
        <Tile pos_x="-200" color="FF0000FF"/>)");
    background->Update(true);
    ASSERT_TRUE(TileOf(*background, 0, 0).IsCreated());
    ASSERT_EQ(TileOf(*background, 0, 0).GetSprite()->GetLeft(), 0.0f);
    ASSERT_EQ(TileOf(*background, 0, 1).GetSprite()->GetLeft(), 0.0f);
    // The later tile in the layer gets the larger depth, even though the earlier one was created
    // on this same Update.
    EXPECT_LT(TileOf(*background, 0, 0).GetSprite()->GetDepth(),
              TileOf(*background, 0, 1).GetSprite()->GetDepth());
    DrawFrame(*background);
    // Both tiles cover (50, 25); the pixel being blue shows that the larger depth is drawn on top.
    ExpectRgbNear(Pixel(50, 25), 0, 0, 255);
}

// Particle tiles wrap by their emitter's place: vertical ones by its height, horizontal ones by its x.
TEST_F(BackgroundTest, ParticleTilesWrapInEveryDirection)
{
    WriteFileText(dir.File("Particles.xml"), kEffects);
    // The slot holds the particle system global for this test; the library is shut down at the
    // end.
    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), dir.File("Particles.xml")));
    struct Case
    {
        int type;
        float wrap_x, wrap_y; // twice the area in the drift's direction
    };
    const Case cases[] = {
        {VERTICAL_UP, 0, 1200},
        {VERTICAL_DOWN, 0, -1200},
        {HORIZONTAL_LEFT, 1600, 0},
        {HORIZONTAL_RIGHT, -1600, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(kScrollNames[c.type]);
        // 10 pixels a step, placed so that the fourth step takes it out of the area.
        const int pos_y = c.type == VERTICAL_DOWN ? 560 : 30;
        const int pos_x = c.type == HORIZONTAL_LEFT ? 30 : c.type == HORIZONTAL_RIGHT ? 760 : 400;
        auto background =
            OneLayer(std::string("speed=\"10\" scroll_type=\"") + kScrollNames[c.type] + "\"",
                     "<Tile group_id=\"0\" id=\"2\" cycles=\"2\" pos_x=\"" + std::to_string(pos_x) +
                         "\" pos_y=\"" + std::to_string(pos_y) + "\"/>");
        const BackgroundTile& tile = TileOf(*background, 0, 0);
        // Object 2 of group 0 is the Drift emitter, so this is a particle tile and has no picture.
        ASSERT_TRUE(tile.IsParticle());
        ASSERT_TRUE(tile.IsCreated());
        for (int i = 0; i < 3; ++i)
            background->Update(true);
        float x = 0;
        float y = 0;
        // The position is read from the emitter rather than from a sprite, because a particle tile
        // is placed by its emitter.
        ASSERT_TRUE(tile.GetPyro()->GetEmitterPos(tile.GetEmitterId(), x, y));
        // The expected place is the start moved 40 along the drift, then shifted by the wrap; for
        // example, VERTICAL_UP from y 30 ends at -10 + 1200 = 1190.
        const float out_x = pos_x + (c.type == HORIZONTAL_LEFT    ? -40.0f
                                     : c.type == HORIZONTAL_RIGHT ? 40.0f
                                                                  : 0.0f);
        const float out_y = pos_y + (c.type == VERTICAL_UP ? -40.0f : c.type == VERTICAL_DOWN ? 40.0f : 0.0f);
        EXPECT_EQ(x, out_x + c.wrap_x);
        EXPECT_EQ(y, out_y + c.wrap_y);
        // The test expects no cycles left after the wrap, yet the tile still alive.
        EXPECT_EQ(tile.GetCyclesLeft(), 0);
        EXPECT_FALSE(tile.IsDead());
    }
    ShutdownParticleLibrary();
}

// Every background the game ships builds from the game's own tile base, pictures and effects, and runs
// and draws for a while without a complaint.
TEST(BackgroundContent, ShippedBackgroundsLoadAndDrawCleanly)
{
    // This test uses no fixture. The engine and caches are built here and installed as globals,
    // and each guard restores its global at the end in reverse order.
    CEngineCore engine;
    ScopedGlobal<IEngineCore> engineGuard(g_Engine, &engine);
    CTextureCacher textures;
    ScopedGlobal<CTextureCacher> texturesGuard(g_TextureCacher, &textures);
    CAniCacher animations;
    ScopedGlobal<CAniCacher> animationsGuard(g_AniCacher, &animations);
    ASSERT_TRUE(engine.InitHeadless());
    InGameFolder game;
    ulk::global_slot<CParticleSystem> particles(g_ParticleSystem, "the particle system");
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));

    LogWatch watch;
    CXMLFile file("Settings\\Background.xml");
    CXMLNodeList elements = file.SelectNodes("//Game/Background");
    EXPECT_GE(elements.GetCount(), 3);
    // One background is initialised again for every description, so each Init must leave only the
    // new description's layers and tiles.
    auto background = CreateComplexBackground();
    for (int i = 0; i < elements.GetCount(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "background " << i);
        CBackgroundDesc desc;
        ReadBackgroundDescription(elements[i], desc);
        EXPECT_GE(desc.layers.size(), 2u);
        EXPECT_LE(desc.layers.size(), 4u);
        background->Init(desc);
        // Each layer must hold every tile its description lists, because a tile naming a missing
        // picture would be dropped.
        for (size_t l = 0; l < desc.layers.size(); ++l)
            EXPECT_EQ(background->GetLayers()[l]->GetTiles().size(), desc.layers[l].tiles.size());
        for (int frame = 0; frame < 60; ++frame)
        {
            ASSERT_TRUE(engine.BeginScene());
            engine.Clear(0xFF000000);
            // Unlike the fixture tests, this passes the frame number to Update as well.
            background->Update(true, frame);
            ASSERT_TRUE(engine.EndScene());
        }
        // The sky covers the whole screen.
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(engine.GetDevice()->ReadPixels(pixels));
        // The buffer is read in rows 800 wide, so index 10 * 800 + 10 is pixel (10, 10); the mask
        // drops the top byte so that only the colour counts.
        EXPECT_NE(pixels.at(10 * 800 + 10) & 0xFFFFFF, 0u);
    }
    // Resetting before the check means anything logged while the background is torn down also
    // counts as a problem.
    background.reset();
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
    ShutdownParticleLibrary();
}
