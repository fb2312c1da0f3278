#include "Project/GameField/Tiles/TilesField.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Gui/gui_sound.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"
#include "Support/expect_throw.h"
#include "Support/fake_game_scene.h"
#include "Support/fake_sound_keeper.h"
#include "Support/game_cfg_file.h"
#include "Support/graph_fixture.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

using Texts = std::vector<std::string>;

constexpr std::uint32_t kRedArgb = 0xFFFF0000;
constexpr std::uint32_t kBlueArgb = 0xFF0000FF;
constexpr std::uint32_t kGrey = 0xFF808080;

// A level of width x height cells of 40 x 40 pixels with its corner at (100, 100); cells are "Field" / "Cell"
// elements as text.
std::string Level(int width, int height, const std::string& cells)
{
    return "<Level><Field field_width=\"" + std::to_string(width) + "\" field_height=\"" +
           std::to_string(height) + "\" field_pos_x=\"100\" field_pos_y=\"100\">" + cells +
           "</Field></Level>";
}

// A cell with its groups' tiles, bottom first.
std::string Cell(int x, int y, const std::vector<int>& tiles, int rotate = 0)
{
    std::string text = "<Cell x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" active=\"1\">";
    for (int tile : tiles)
        text += "<Group tile=\"" + std::to_string(tile) + "\" rotate=\"" + std::to_string(rotate) + "\"/>";
    return text + "</Cell>";
}

// A tiles field on a headless engine with a tile set of its own:
//   5      a floor, left half red and right half blue, with TIME_OUT;
//   12, 14 puzzles with DEAD (a sample and an explosion), GLOW and TIME_OUT;
//   7      a puzzle with DEAD only.
// Waves start 10 ticks after they are scheduled and live 30 ticks.
class TilesField : public GraphObjTest
{
protected:
    void SetUp() override
    {
        GraphObjTest::SetUp();
        SeedRandom(7);
        std::string floor = Layer("floor.tga", kRedArgb, kBlueArgb).texture;
        std::string grey = Layer("grey.tga", kGrey, kGrey).texture;
        auto state = [&](const char* name, const std::string& texture, const char* extra = "")
        {
            return std::string("<State name=\"") + name + "\"" + extra + "><Layer><graphics texture=\"" +
                   texture + "\" tex_rect=\"0 0 4 4\"/></Layer>" +
                   (std::string(name) == "DEAD" ? "<sound file=\"tile_break\"/>" : "") + "</State>";
        };
        auto puzzle = [&](int type)
        {
            return "<GraphObj graph_type=\"" + std::to_string(type) + "\">" + state("DEFAULT", grey) +
                   state("DEAD", grey, " expl_alias=\"tile_burst\"") + state("GLOW", grey) +
                   state("TIME_OUT", grey) + "</GraphObj>";
        };
        WriteFileText(dir.File("Tiles.xml"), "<Base><GraphObj graph_type=\"5\">" + state("DEFAULT", floor) +
                                                 state("TIME_OUT", floor) + "</GraphObj>" + puzzle(12) +
                                                 puzzle(14) + "<GraphObj graph_type=\"7\">" +
                                                 state("DEFAULT", grey) + state("DEAD", grey) +
                                                 "</GraphObj></Base>");
        tiles = std::make_unique<CGraphObjBase>(dir.File("Tiles.xml"));
        useTiles = std::make_unique<ScopedGlobal<CGraphObjBase>>(g_TilesBase, tiles.get());
        sounds.Take();
        LoadGameCfgText(game, "<GameCFG cell_w=\"40\" cell_h=\"40\" wave_life=\"30\" wave_appear_min=\"10\" "
                              "wave_appear_max=\"10\"/>");
    }

    // Reads the level as the game field does: its configuration, then the tiles.
    void Load(CTilesField& into, const std::string& text)
    {
        CXMLFile file;
        ASSERT_TRUE(file.LoadXML(text.data(), text.size()));
        CXMLNode root = file.SelectNode("Level");
        levelCfg.Load(root);
        into.Load(levelCfg.GetCellCount(), root, info);
    }
    void Load(const std::string& text) { Load(field, text); }

    int At(int x, int y) const { return levelCfg.CellIndex(static_cast<float>(x), static_cast<float>(y)); }

    // The samples played by the end of the frame.
    Texts Played()
    {
        manager.Update();
        return sounds.Take();
    }

    void Frame()
    {
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        field.Draw();
        ASSERT_TRUE(engine.EndScene());
    }

    FakeSoundKeeper sounds;
    ScopedGlobal<ISoundKeeper> useSounds{g_SoundKeeper, &sounds};
    CSoundManager manager;
    ScopedGlobal<CSoundManager> useManager{g_SoundManager, &manager};
    FakeGameScene explosions;
    CGameCfg game;
    ScopedGlobal<CGameCfg> useGame{g_GameCfg, &game};
    CLevelCfg levelCfg;
    ScopedGlobal<CLevelCfg> useLevel{g_LevelCfg, &levelCfg};
    std::unique_ptr<CGraphObjBase> tiles;
    std::unique_ptr<ScopedGlobal<CGraphObjBase>> useTiles;
    CLevelInfo info;
    CTilesField field;
};

} // namespace

TEST_F(TilesField, LoadsEveryCellsLayersAndCountsThePuzzles)
{
    LogWatch watch;
    Load(Level(3, 2,
               Cell(0, 0, {5, 12, 14}, 90) + Cell(1, 0, {5, 12, 12}) + Cell(2, 0, {5}) +
                   Cell(0, 1, {5, 12, 0}) + "<Cell x=\"1\" y=\"1\" active=\"1\"/>"));
    EXPECT_EQ(watch.Problems(), Texts());

    const struct
    {
        int x, y;
        bool view;
        int top, left;
    } expected[] = {{0, 0, true, 14, 2}, {1, 0, true, 12, 2}, {2, 0, true, 5, 0},
                    {0, 1, false, 0, 0}, {1, 1, false, 0, 0}, {2, 1, false, 0, 0}};
    for (const auto& e : expected)
    {
        SCOPED_TRACE(std::to_string(e.x) + ", " + std::to_string(e.y));
        int cell = At(e.x, e.y);
        EXPECT_EQ(field.HasView(cell), e.view);
        EXPECT_EQ(field.GetTopTileType(cell), e.top);
        EXPECT_EQ(field.GetLayersLeft(cell), e.left);
        EXPECT_EQ(field.HasTile(cell), e.left > 0);
        EXPECT_EQ(field.GetTopState(cell), e.view ? gosDefault : gosUnknown);
        EXPECT_EQ(field.GetCellGraphObjects(cell).size(), e.view ? 1u : 0u);
    }
    EXPECT_EQ(info.n_puzzles, 4);
    EXPECT_TRUE(info.was_double_puzzles);
    EXPECT_EQ(field.GetLayersTotal(), 4);
    EXPECT_EQ(field.SumLayersLeft(), 4);

    // The shown picture fills its cell at the cell's corner, turned as the group says.
    CGraphObj* top = field.GetCellGraphObjects(At(0, 0))[0];
    EXPECT_EQ(top->GetX(), 100.0f);
    EXPECT_EQ(top->GetY(), 100.0f);
    EXPECT_EQ(top->GetWidth(), 40.0f);
    EXPECT_EQ(top->GetHeight(), 40.0f);
    EXPECT_EQ(top->GetAngle(), 90.0f);
    EXPECT_EQ(top->GetAlpha(), 255u);
    EXPECT_EQ(field.GetCellGraphObjects(At(2, 0))[0]->GetX(), 180.0f);

    // Queries off the grid answer no.
    for (int cell : {-1, 6, 1000})
    {
        EXPECT_FALSE(field.HasView(cell));
        EXPECT_FALSE(field.HasTile(cell));
        EXPECT_EQ(field.GetLayersLeft(cell), 0);
        EXPECT_EQ(field.GetTopState(cell), gosUnknown);
        EXPECT_FALSE(field.HasTileState(cell, gosDefault));
        EXPECT_FALSE(field.HitTile(cell));
        EXPECT_FALSE(field.SetTileAction(cell, gosDead));
    }

    // One layer above the floor in each cell is no double puzzle.
    Load(Level(2, 1, Cell(0, 0, {5, 12}) + Cell(1, 0, {5, 14})));
    EXPECT_EQ(info.n_puzzles, 2);
    EXPECT_FALSE(info.was_double_puzzles);
}

TEST_F(TilesField, APuzzleLayerRepeatingTheBottomTileFailsTheLoadAfterItsError)
{
    const struct
    {
        std::vector<int> tiles;
        const char* error;
    } cases[] = {{{5, 12, 5}, "Game field: invalid puzzle layer 2 in cell (2, 1)"},
                 {{5, 5}, "Game field: invalid puzzle layer 1 in cell (2, 1)"},
                 {{0, 12, 0}, "Game field: invalid puzzle layer 2 in cell (2, 1)"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        LogWatch watch;
        EXPECT_THROW_TEXT(Load(Level(3, 2, Cell(2, 1, c.tiles))), std::runtime_error,
                          "Found invalid puzzle layer in cell.");
        EXPECT_EQ(watch.Problems(), Texts{c.error});
    }
}

TEST_F(TilesField, AStateOrTileTheTileSetLacksThrows)
{
    Load(Level(2, 1, Cell(0, 0, {5})));
    EXPECT_THROW_TEXT(field.SetTileAction(At(0, 0), gosGlow), std::runtime_error,
                      "verify {action != NULL} failed");
    EXPECT_THROW_TEXT(field.SetTileAction(At(0, 0), gosUnknown), std::runtime_error,
                      "verify {act_type != gosUnknown} failed");
    EXPECT_EQ(field.GetTopState(At(0, 0)), gosDefault);
    // A tile the set lacks fails the load wherever it lies in the stack, not only when it would show.
    for (const std::vector<int>& stack : {std::vector<int>{5, 99}, {5, 99, 12}, {99, 12}})
    {
        SCOPED_TRACE(stack.size());
        EXPECT_THROW_TEXT(Load(Level(2, 1, Cell(1, 0, stack))), std::runtime_error,
                          "Field/Cell (1 , 0) Group tile=\"99\" has no \"DEFAULT\" picture in "
                          "\"Settings\\Bases\\Tiles.xml\"");
    }
}

TEST_F(TilesField, APuzzleLayerWithoutADeadPictureBreaksAllTheSameAfterAWarning)
{
    LogWatch watch;
    // The floor 5 has no "DEAD": once as the only puzzle, once in the middle of a stack.
    Load(Level(2, 1, Cell(0, 0, {12, 5}) + Cell(1, 0, {12, 5, 14})));
    EXPECT_EQ(watch.Problems(),
              (Texts{"Warning: level Field/Cell (0 , 0): puzzle layer 1 shows tile 5, which has no \"DEAD\" "
                     "picture; it breaks without one",
                     "Warning: level Field/Cell (1 , 0): puzzle layer 1 shows tile 5, which has no \"DEAD\" "
                     "picture; it breaks without one"}));
    EXPECT_EQ(info.n_puzzles, 3);
    const int single = At(0, 0);
    const int stack = At(1, 0);

    ASSERT_TRUE(field.HitTile(single));
    EXPECT_FALSE(field.HitTile(single)) << "its one layer is already taken";
    EXPECT_EQ(field.GetTopState(single), gosDefault);
    EXPECT_EQ(Played(), Texts());
    // Two hits on the stack: 14 plays "DEAD", and 5 breaks the tick after it showed.
    ASSERT_TRUE(field.HitTile(stack));
    ASSERT_TRUE(field.HitTile(stack));
    EXPECT_EQ(Played(), Texts{"PlaySample tile_break"});
    field.Update();
    EXPECT_EQ(field.GetTopTileType(single), 12);
    EXPECT_EQ(field.GetLayersLeft(single), 0);
    EXPECT_EQ(field.GetTopTileType(stack), 5);
    EXPECT_EQ(field.GetTopState(stack), gosDefault);
    field.Update();
    EXPECT_EQ(field.GetTopTileType(stack), 12);
    EXPECT_EQ(field.GetLayersTotal(), 0);
    EXPECT_EQ(field.SumLayersLeft(), 0);
    EXPECT_EQ(Played(), Texts());
    EXPECT_EQ(explosions.started.size(), 1u);
}

TEST_F(TilesField, CellsOutsideTheGridAreSkippedWithAWarningNamingBoth)
{
    LogWatch watch;
    Load(Level(3, 2,
               Cell(3, 0, {5, 12}) + Cell(-1, 1, {5, 12}) + Cell(0, 2, {5, 12}) + Cell(2, -1, {5, 12}) +
                   Cell(2, 1, {5, 14})));
    EXPECT_EQ(
        watch.Problems(),
        (Texts{"CTilesField: Cell outside a file - 3 , 0", "CTilesField: Cell outside a file - -1 , 1",
               "CTilesField: Cell outside a file - 0 , 2", "CTilesField: Cell outside a file - 2 , -1"}));
    EXPECT_EQ(info.n_puzzles, 1);
    EXPECT_EQ(field.GetTopTileType(At(2, 1)), 14);
    EXPECT_EQ(field.GetTopTileType(At(0, 1)), 0);
}

TEST_F(TilesField, AHitPlaysDeadAtOnceAndUncoversTheNextLayerOnTheNextUpdate)
{
    Load(Level(3, 2, Cell(0, 0, {5, 12, 14}) + Cell(1, 1, {5, 12, 14}) + Cell(2, 1, {5})));
    const int single = At(0, 0);
    const int twice = At(1, 1);

    // One hit: "DEAD" on 14 with its sample and its explosion at the cell's centre.
    ASSERT_TRUE(field.HitTile(single));
    EXPECT_EQ(field.GetTopState(single), gosDead);
    EXPECT_EQ(field.GetTopTileType(single), 14);
    EXPECT_EQ(field.GetLayersLeft(single), 2);
    EXPECT_EQ(Played(), Texts{"PlaySample tile_break"});
    ASSERT_EQ(explosions.started.size(), 1u);
    EXPECT_EQ(explosions.started[0].alias, "tile_burst");
    EXPECT_EQ(explosions.started[0].x, 120.0f);
    EXPECT_EQ(explosions.started[0].y, 120.0f);
    field.Update();
    EXPECT_EQ(field.GetTopTileType(single), 12);
    EXPECT_EQ(field.GetTopState(single), gosDefault);
    EXPECT_EQ(field.GetLayersLeft(single), 1);
    EXPECT_EQ(field.GetLayersTotal(), 3);
    EXPECT_EQ(Played(), Texts());

    // Two hits within one tick: 12 breaks on the next update and the floor shows one update later. A third
    // hit finds both layers already taken and changes nothing.
    EXPECT_TRUE(field.HitTile(twice));
    EXPECT_TRUE(field.HitTile(twice));
    EXPECT_FALSE(field.HitTile(twice));
    EXPECT_EQ(Played(), Texts{"PlaySample tile_break"});
    EXPECT_EQ(explosions.started.size(), 2u);
    field.Update();
    EXPECT_EQ(field.GetTopTileType(twice), 12);
    EXPECT_EQ(field.GetTopState(twice), gosDead);
    EXPECT_EQ(field.GetLayersLeft(twice), 1);
    EXPECT_EQ(Played(), Texts{"PlaySample tile_break"});
    EXPECT_EQ(explosions.started.size(), 3u);
    EXPECT_FALSE(field.HitTile(twice));
    field.Update();
    EXPECT_EQ(field.GetTopTileType(twice), 5);
    EXPECT_EQ(field.GetTopState(twice), gosDefault);
    EXPECT_EQ(field.GetLayersLeft(twice), 0);
    EXPECT_FALSE(field.HasTile(twice));

    // The floor and a single-group cell are never hit.
    for (int cell : {twice, At(2, 1)})
    {
        EXPECT_FALSE(field.HitTile(cell));
        EXPECT_EQ(field.GetTopState(cell), gosDefault);
    }
    field.Update();
    EXPECT_EQ(field.GetLayersTotal(), 1);
    EXPECT_EQ(field.SumLayersLeft(), 1);
    EXPECT_EQ(Played(), Texts());
    EXPECT_EQ(explosions.started.size(), 3u);
}

TEST_F(TilesField, AFloorPutInDeadHasNothingBelowToUncover)
{
    LogWatch watch;
    Load(Level(2, 1, Cell(0, 0, {7}) + Cell(1, 0, {5, 12})));
    ASSERT_TRUE(field.SetTileAction(At(0, 0), gosDead));
    field.Update();
    EXPECT_EQ(field.GetTopTileType(At(0, 0)), 7);
    EXPECT_EQ(field.GetLayersTotal(), 1);
    EXPECT_EQ(watch.Problems(), Texts());
}

TEST_F(TilesField, ALayerOfTileZeroEndsItsStackAsNothingToShowOrBreak)
{
    LogWatch watch;
    // A hole between two puzzles, a hole for a floor.
    Load(Level(2, 1, Cell(0, 0, {5, 0, 14}) + Cell(1, 0, {0, 12, 14})));
    const int hole_above = At(0, 0);
    const int no_floor = At(1, 0);
    EXPECT_EQ(field.GetLayersLeft(hole_above), 1);
    EXPECT_EQ(field.GetLayersLeft(no_floor), 2);
    EXPECT_EQ(info.n_puzzles, 3);

    ASSERT_TRUE(field.HitTile(hole_above));
    EXPECT_FALSE(field.HitTile(hole_above));
    ASSERT_TRUE(field.HitTile(no_floor));
    ASSERT_TRUE(field.HitTile(no_floor));
    field.Update();
    field.Update();
    for (int cell : {hole_above, no_floor})
    {
        SCOPED_TRACE(cell);
        EXPECT_FALSE(field.HasView(cell));
        EXPECT_FALSE(field.HasTile(cell));
        EXPECT_EQ(field.GetTopState(cell), gosUnknown);
        EXPECT_TRUE(field.GetCellGraphObjects(cell).empty());
        EXPECT_FALSE(field.HitTile(cell));
        EXPECT_FALSE(field.SetTileAction(cell, gosGlow));
    }
    // Every puzzle the level counted was broken.
    EXPECT_EQ(field.GetLayersTotal(), 0);
    EXPECT_EQ(field.SumLayersLeft(), 0);
    field.Update();
    Frame();
    EXPECT_EQ(watch.Problems(), Texts());
}

TEST_F(TilesField, TheLastThreeLayersGlowOnceNoWaveSweeps)
{
    game.SetInt("wave_appear_min", 20000);
    game.SetInt("wave_appear_max", 20000);
    Load(Level(3, 2, Cell(0, 0, {5, 12, 14}) + Cell(1, 0, {5, 12, 14}) + Cell(2, 0, {5})));
    const int a = At(0, 0);
    const int b = At(1, 0);

    // Four layers left: none glows.
    field.Update();
    EXPECT_EQ(field.GetTopState(a), gosDefault);
    EXPECT_EQ(field.GetTopState(b), gosDefault);

    // The break that leaves three happens after this tick's glow, so the glow comes one tick later, to
    // every resting top with layers left, never to the floor.
    ASSERT_TRUE(field.HitTile(a));
    field.Update();
    EXPECT_EQ(field.GetLayersTotal(), 3);
    EXPECT_EQ(field.GetTopState(a), gosDefault);
    EXPECT_EQ(field.GetTopState(b), gosDefault);
    field.Update();
    EXPECT_EQ(field.GetTopState(a), gosGlow);
    EXPECT_EQ(field.GetTopState(b), gosGlow);
    EXPECT_EQ(field.GetTopState(At(2, 0)), gosDefault);

    // A glowing puzzle still breaks, and the layer below glows in its turn.
    ASSERT_TRUE(field.HitTile(b));
    EXPECT_EQ(field.GetTopState(b), gosDead);
    field.Update();
    field.Update();
    EXPECT_EQ(field.GetTopTileType(b), 12);
    EXPECT_EQ(field.GetTopState(b), gosGlow);
}

TEST_F(TilesField, APuzzleWithoutAGlowingPictureRestsInsteadOfFailing)
{
    game.SetInt("wave_appear_min", 20000);
    game.SetInt("wave_appear_max", 20000);
    LogWatch watch;
    Load(Level(2, 1, Cell(0, 0, {5, 7}) + Cell(1, 0, {5, 12})));
    EXPECT_NO_THROW(field.Update());
    EXPECT_EQ(field.GetTopState(At(0, 0)), gosDefault);
    EXPECT_EQ(field.GetTopState(At(1, 0)), gosGlow);
    EXPECT_EQ(watch.Problems(), Texts());
}

namespace
{

// The ticks, counted from the wave's start, on which each cell's top changed state, and the ticks on which a
// new wave was scheduled.
struct WaveLog
{
    std::map<int, std::vector<std::pair<int, EGraphObjState>>> changes;
    std::vector<int> scheduled;
};

// Steps the field up to the wave's start (the countdown-th update) and on for `ticks` ticks; `pause` pauses
// the wave counters over the given ticks.
WaveLog RunWave(CTilesField& field, int ticks, int pause_from = -1, int pause_to = -1)
{
    WaveLog log;
    std::vector<EGraphObjState> states;
    for (int cell = 0; cell < field.GetCellCount(); ++cell)
        states.push_back(field.GetTopState(cell));
    int countdown = field.GetWaveCountdown();
    for (int i = 1; i < countdown; ++i)
        field.Update();
    for (int tick = 0; tick <= ticks; ++tick)
    {
        field.SetWavesPaused(tick >= pause_from && tick < pause_to);
        field.Update();
        if (field.GetWaveCountdown() > 0)
            log.scheduled.push_back(tick);
        for (int cell = 0; cell < field.GetCellCount(); ++cell)
            if (field.GetTopState(cell) != states[static_cast<std::size_t>(cell)])
            {
                states[static_cast<std::size_t>(cell)] = field.GetTopState(cell);
                log.changes[cell].push_back({tick, states[static_cast<std::size_t>(cell)]});
            }
    }
    return log;
}

using Changes = std::vector<std::pair<int, EGraphObjState>>;

} // namespace

TEST_F(TilesField, AWaveLightsOneDiagonalAtATimeAndTheNextIsScheduledWhenAllRest)
{
    // Floors only, so nothing glows.
    Load(Level(3, 2,
               Cell(0, 0, {5}) + Cell(1, 0, {5}) + Cell(2, 0, {5}) + Cell(0, 1, {5}) + Cell(1, 1, {5}) +
                   Cell(2, 1, {5})));
    ASSERT_EQ(field.GetWaveCountdown(), 10);
    WaveLog log = RunWave(field, 130);

    const Changes first = {{30, gosTimeOut}, {61, gosDefault}};
    const Changes second = {{61, gosTimeOut}, {92, gosDefault}};
    const Changes third = {{92, gosTimeOut}, {123, gosDefault}};
    EXPECT_EQ(log.changes.count(At(0, 0)), 0u) << "the corner's delay of 0 leaves it out";
    EXPECT_EQ(log.changes[At(1, 0)], first);
    EXPECT_EQ(log.changes[At(0, 1)], first);
    EXPECT_EQ(log.changes[At(2, 0)], second);
    EXPECT_EQ(log.changes[At(1, 1)], second);
    EXPECT_EQ(log.changes[At(2, 1)], third);
    ASSERT_FALSE(log.scheduled.empty());
    EXPECT_EQ(log.scheduled.front(), 124);
    EXPECT_EQ(field.GetWaveCountdown(), 10 - (130 - 124));

    // Paused counters hold the sweep back by the pause.
    field.InitViews();
    log = RunWave(field, 60, 0, 20);
    EXPECT_EQ(log.changes[At(1, 0)], (Changes{{50, gosTimeOut}}));
}

TEST_F(TilesField, ATileWithoutATimeOutPictureSitsTheWaveOut)
{
    Load(Level(2, 1, Cell(0, 0, {5}) + Cell(1, 0, {7})));
    WaveLog log = RunWave(field, 40);
    EXPECT_TRUE(log.changes.empty());
    // Nothing took part, so the next wave was scheduled on the tick this one started.
    ASSERT_FALSE(log.scheduled.empty());
    EXPECT_EQ(log.scheduled.front(), 0);
}

TEST_F(TilesField, ALevelInProgressComesBackThroughAGameElement)
{
    const std::string level = Level(
        3, 2, Cell(0, 0, {5, 12, 14}) + Cell(1, 0, {5, 12}) + Cell(2, 0, {5}) + Cell(0, 1, {5, 14, 12}));
    Load(level);
    ASSERT_TRUE(field.HitTile(At(0, 0)));
    ASSERT_TRUE(field.HitTile(At(1, 0)));
    field.Update();

    CGameSlot slot;
    slot.play_state = upsLevelPlaying;
    slot.saved_level.has_level = true;
    slot.saved_level.tiles = {SavedTile{9, 9, 9}};
    field.SaveState(slot.saved_level);
    EXPECT_EQ(slot.saved_level.tiles, (std::vector<SavedTile>{{0, 0, 1}, {1, 0, 0}, {0, 1, 2}}));

    CXMLFile doc;
    ASSERT_TRUE(doc.CreateRoot("Profile"));
    CXMLNode game_node = doc.CreateNode("Game");
    ASSERT_TRUE(doc.SelectNode("/Profile").AppendChild(game_node));
    WriteGame(doc, game_node, slot);
    CGameSlot read = ReadGame(doc.SelectNode("//Game"));

    LogWatch watch;
    CTilesField restored;
    Load(restored, level);
    restored.LoadState(read.saved_level);
    EXPECT_EQ(watch.Problems(), Texts());
    for (int cell = 0; cell < restored.GetCellCount(); ++cell)
    {
        SCOPED_TRACE(cell);
        EXPECT_EQ(restored.GetTopTileType(cell), field.GetTopTileType(cell));
        EXPECT_EQ(restored.GetLayersLeft(cell), field.GetLayersLeft(cell));
        EXPECT_EQ(restored.GetTopState(cell), field.HasView(cell) ? gosDefault : gosUnknown);
    }
    EXPECT_EQ(restored.GetLayersTotal(), 3);
    // The layers themselves come from the level file: the restored cell breaks on down to its floor.
    ASSERT_TRUE(restored.HitTile(At(0, 0)));
    restored.Update();
    EXPECT_EQ(restored.GetTopTileType(At(0, 0)), 5);
    EXPECT_EQ(restored.GetLayersTotal(), 2);
}

TEST_F(TilesField, ARestoreSkipsSavedLayersItCannotPlace)
{
    Load(Level(3, 2, Cell(0, 0, {5, 12, 14}) + Cell(1, 0, {5, 12})));
    ASSERT_TRUE(field.HitTile(At(1, 0)));
    CSavedLevel saved;
    saved.tiles = {{3, 0, 1}, {1, -1, 0}, {2, 1, 1}, {0, 0, 9}, {1, 0, -5}};
    LogWatch watch;
    field.LoadState(saved);
    // A cell the level gives no layers keeps showing nothing; a layer the cell lacks shows its top one.
    EXPECT_EQ(
        watch.Problems(),
        (Texts{"CTilesField: Cell outside a file - 3 , 0", "CTilesField: Cell outside a file - 1 , -1",
               "Warning: saved level Cell (2 , 1): puzzle=\"1\" on a cell the level gives no puzzle; it "
               "stays empty",
               "Warning: saved level Cell (0 , 0): puzzle=\"9\" is above the level's layers; the level's "
               "top layer 2 is kept",
               "Warning: saved level Cell (1 , 0): puzzle=\"-5\" is below 0; the level's top layer 1 is "
               "kept"}));
    EXPECT_FALSE(field.HasView(At(2, 1)));
    EXPECT_EQ(field.GetTopTileType(At(0, 0)), 14);
    EXPECT_EQ(field.GetTopTileType(At(1, 0)), 12);
    // The restore starts the cells afresh: the hit taken before is gone.
    EXPECT_EQ(field.GetTopState(At(1, 0)), gosDefault);
    EXPECT_EQ(field.GetLayersTotal(), 3);
}

TEST_F(TilesField, RenderShowsABareTileOnItsCellTurnedByItsRotation)
{
    Load(Level(3, 2, Cell(0, 0, {5}) + Cell(1, 0, {5}, 180)));
    Frame();
    ExpectRgbNear(Pixel(105, 120), 255, 0, 0);
    ExpectRgbNear(Pixel(135, 120), 0, 0, 255);
    ExpectRgbNear(Pixel(145, 120), 0, 0, 255);
    ExpectRgbNear(Pixel(175, 120), 255, 0, 0);
    EXPECT_EQ(Pixel(200, 120), 0xFF000000u) << "a cell without layers";
    EXPECT_EQ(Pixel(120, 150), 0xFF000000u);
    EXPECT_EQ(Pixel(95, 120), 0xFF000000u);
}

TEST_F(TilesField, DrawingTicksTheShownTilesEffectsAndStoppingFinishesThem)
{
    Load(Level(2, 1, Cell(0, 0, {5, 12}) + Cell(1, 0, {5})));
    for (int cell : {At(0, 0), At(1, 0)})
    {
        auto fade = std::make_unique<CAlphaEffect>();
        fade->Start(nullptr, 0, 4);
        field.GetCellGraphObjects(cell)[0]->SetEffect(std::move(fade));
    }
    EXPECT_EQ(counter.GetCount(), 2);
    Frame();
    Frame();
    CGraphObj* puzzle = field.GetCellGraphObjects(At(0, 0))[0];
    EXPECT_GT(puzzle->GetAlpha(), 0u);
    EXPECT_LT(puzzle->GetAlpha(), 255u);
    field.StopTopEffects();
    EXPECT_EQ(counter.GetCount(), 0);
    EXPECT_EQ(puzzle->GetAlpha(), 0u);

    // A hit's new state drops a running effect, so the field never waits on a picture that is gone.
    auto fade = std::make_unique<CAlphaEffect>();
    fade->Start(nullptr, 0, 4);
    puzzle->SetEffect(std::move(fade));
    ASSERT_TRUE(field.HitTile(At(0, 0)));
    field.Update();
    EXPECT_EQ(counter.GetCount(), 0);
    EXPECT_EQ(field.GetCellGraphObjects(At(0, 0))[0]->GetAlpha(), 255u);
}
