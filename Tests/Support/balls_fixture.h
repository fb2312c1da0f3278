#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_core.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Gui/gui_sound.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/GameField/Balls/BallsField.h"
#include "Project/Graph/Effect.h"
#include "Project/Graph/GraphObj.h"
#include "Project/Statistics/User.h"
#include "Support/fake_game_scene.h"
#include "Support/fake_sound_keeper.h"
#include "Support/game_cfg_file.h"
#include "Support/headless_engine.h"
#include "Support/published_bases.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace balls_fixture
{

// Colours of the solid pictures, by what they show.
inline std::uint32_t BallColour(int graph_type)
{
    switch (graph_type)
    {
    case 1:
        return 0xFFFF0000;
    case 2:
        return 0xFF00FF00;
    case 3:
        return 0xFF0000FF;
    case 4:
        return 0xFFFFFF00;
    case 200:
        return 0xFFFF00FF;
    case 201:
        return 0xFF808080;
    default:
        return 0xFF00FFFF;
    }
}
inline constexpr std::uint32_t kLockColour = 0xFFFF8000;
inline constexpr std::uint32_t kBoxColour = 0xFF804000;
inline constexpr std::uint32_t kWallColour = 0xFF606060;

// The ball types: money, staff, food and a plain one that the player has, a plain one and a second staff
// one that the player has not, three bonuses of which only the first is had, a multiball and a finisher.
inline const char* const kDepot = R"(<Balls>
  <Ball graph_type="1" score="10" available="1"><ResCredit type="1" amount="5"/></Ball>
  <Ball graph_type="2" score="10" available="1"><ResCredit type="2" amount="5"/></Ball>
  <Ball graph_type="3" score="10" available="1"><ResCredit type="3" amount="5"/></Ball>
  <Ball graph_type="4" score="10" available="1"/>
  <Ball graph_type="5" score="10"/>
  <Ball graph_type="6" score="10"><ResCredit type="2" amount="9"/></Ball>
  <Bonus graph_type="100" available="1" explosion_when_change="sparkle"><ResCredit type="10" amount="1"/>
    <Grade id="1" graph_type="101" start_at_amount="200"/><Grade id="2" graph_type="102" start_at_amount="400"/>
    <Grade id="3" graph_type="103" start_at_amount="800"/><Grade id="4" graph_type="104" start_at_amount="1600"/>
  </Bonus>
  <Bonus graph_type="110" explosion_when_change="flash"><ResCredit type="11" amount="1"/>
    <Grade id="1" graph_type="111" start_at_amount="200"/><Grade id="2" graph_type="112" start_at_amount="400"/>
    <Grade id="3" graph_type="113" start_at_amount="800"/><Grade id="4" graph_type="114" start_at_amount="1600"/>
  </Bonus>
  <Bonus graph_type="120" explosion_when_change="swirl"><ResCredit type="12" amount="1"/>
    <Grade id="1" graph_type="121" start_at_amount="200"/><Grade id="2" graph_type="122" start_at_amount="400"/>
    <Grade id="3" graph_type="123" start_at_amount="800"/><Grade id="4" graph_type="124" start_at_amount="1600"/>
  </Bonus>
  <MultiBall graph_type="200" available="1"/>
  <Finisher graph_type="201" available="1"/>
</Balls>)";

// Cells 40 x 40 with balls 32 square in their middle, so a ball stands 4 pixels into its cell.
inline const char* const kGameCfg =
    R"(<GameCFG cell_w="40" cell_h="40" ball_w="32" ball_h="32" move_ball_speed="10" ball_grow_time="10"/>)";

// Every "Field" / "Cell" of a grid, active.
inline std::string ActiveCells(int width, int height, const std::string& attributes = "")
{
    std::string cells;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cells += "<Cell x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" active=\"1\" " +
                     attributes + "/>";
    return cells;
}

inline std::string Ball(int x, int y, int graph_type, const std::string& attributes = "")
{
    return "<Cell x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" " + attributes +
           "><Ball graph_type=\"" + std::to_string(graph_type) + "\"/></Cell>";
}

} // namespace balls_fixture

// A balls field on a headless engine over description bases of its own (solid pictures of known colours,
// every ball showing every state, locks, boxes and walls naming their sounds and explosions), a small
// depot, the stores, a game configuration and a level configuration, sounds and explosions recorded. The
// field is the last member, so it goes first.
class BallsFieldTest : public HeadlessEngineTest
{
protected:
    BallsFieldTest()
    {
        LoadGameCfgText(gameCfg, balls_fixture::kGameCfg);
        level.SetInt("allow_ball_types", 6);
        level.SetInt("allow_bonus_types", 1);
        SeedRandom(1234);
        sounds.Take();
    }

    // Parses a level file's text and loads the level configuration and the balls field from it.
    void LoadLevel(const std::string& text)
    {
        CXMLFile doc;
        doc.LoadXML(text.data(), text.size());
        CXMLNode root = doc.SelectNode("Level");
        level.Load(root);
        field.Load(level.GetCellCount(), root, info);
    }

    // A level of a grid of active cells and the given "Balls" children.
    void LoadGrid(int width, int height, const std::string& balls = "", const std::string& config = "")
    {
        LoadLevel("<Level><Config field_width=\"" + std::to_string(width) + "\" field_height=\"" +
                  std::to_string(height) + "\" " + config + "/><Field>" +
                  balls_fixture::ActiveCells(width, height) + "</Field><Balls>" + balls + "</Balls></Level>");
    }

    // One tick of the game: the step, then a drawn frame.
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            field.Update();
            Frame();
        }
    }

    void Frame()
    {
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        field.Draw();
        ASSERT_TRUE(engine.EndScene());
    }

    // The samples queued since the last call, as the sound keeper played them.
    std::vector<std::string> Played()
    {
        manager.Update();
        return sounds.Take();
    }

    // The ball position of a cell: its corner plus the 4 pixels of the ball offset.
    static float BallX(int column) { return 100.0f + 40.0f * column + 4.0f; }
    static float BallY(int row) { return 100.0f + 40.0f * row + 4.0f; }

    const GraphObjState* BallState(int graph_type, EGraphObjState state) const
    {
        return ballsBase.base.FindState(graph_type, state);
    }

    TempDir dir;
    bool written = WriteBases();
    FakeSoundKeeper sounds;
    ScopedGlobal<ISoundKeeper> useSounds{g_SoundKeeper, &sounds};
    CSoundManager manager;
    ScopedGlobal<CSoundManager> useManager{g_SoundManager, &manager};
    CEffectCounter counter;
    ScopedGlobal<CEffectCounter> useCounter{g_EffectCounter, &counter};
    PublishedBase ballsBase{g_BallsBase, dir.File("Balls.xml")};
    PublishedBase locksBase{g_LocksBase, dir.File("Locks.xml")};
    PublishedBase boxesBase{g_BoxesBase, dir.File("Boxes.xml")};
    PublishedBase wallsBase{g_WallsBase, dir.File("Walls.xml")};
    CGameCfg gameCfg;
    ScopedGlobal<CGameCfg> useGameCfg{g_GameCfg, &gameCfg};
    CLevelCfg level;
    ScopedGlobal<CLevelCfg> useLevel{g_LevelCfg, &level};
    CResourceStore resources;
    CBonusCreditStore credits;
    ScopedGlobal<CResourceStore> useResources{g_Resources, &resources};
    ScopedGlobal<CBonusCreditStore> useCredits{g_BonusCredits, &credits};
    BallsDepot depot{dir.File("Depot.xml")};
    ScopedGlobal<BallsDepot> useDepot{g_BallsDepot, &depot};
    FakeGameScene explosions;
    CLevelInfo info;
    CBallsField field;

private:
    std::string Texture(const std::string& name, std::uint32_t colour)
    {
        std::vector<std::uint32_t> pixels(16, colour);
        EXPECT_TRUE(WriteTga32(dir.File(name), 4, 4, pixels));
        return dir.File(name);
    }

    // A lock whose left half is clear, so the ball shows beside it.
    std::string LockTexture()
    {
        std::vector<std::uint32_t> pixels(16);
        for (int i = 0; i < 16; ++i)
            pixels[i] = (i % 4) < 2 ? 0x00000000 : balls_fixture::kLockColour;
        EXPECT_TRUE(WriteTga32(dir.File("lock.tga"), 4, 4, pixels));
        return dir.File("lock.tga");
    }

    static std::string State(const char* name, const std::string& texture, const std::string& inside = "",
                             const std::string& alias = "")
    {
        return std::string("<State name=\"") + name + "\" expl_alias=\"" + alias +
               "\"><Layer><graphics texture=\"" + texture + "\" tex_rect=\"0 0 4 4\"/></Layer>" + inside +
               "</State>";
    }

    bool WriteBases()
    {
        const char* const kStates[] = {"DEFAULT",    "CREATE",   "MOVE", "SELECT",
                                       "MOUSE_OVER", "TIME_OUT", "GLOW"};
        std::vector<int> ball_types = {1, 2, 3, 4, 5, 6, 200, 201};
        for (int bonus : {100, 110, 120})
            for (int grade = 0; grade <= 4; ++grade)
                ball_types.push_back(bonus + grade);
        std::string balls = "<Base>";
        for (int type : ball_types)
        {
            const std::string texture =
                Texture("ball" + std::to_string(type) + ".tga", balls_fixture::BallColour(type));
            balls += "<GraphObj graph_type=\"" + std::to_string(type) + "\">";
            for (const char* name : kStates)
                balls += State(name, texture);
            balls += State("DEAD", texture, "<sound file=\"pop\"/><sound file=\"pop2\"/>", "burst");
            balls += State("EXPLOSION", texture, "<sound file=\"boom\"/>", "blast");
            balls += "</GraphObj>";
        }
        WriteFileText(dir.File("Balls.xml"), balls + "</Base>");

        // Locks and boxes of levels 1 and 2, walls of pictures 1 to 6, each naming its own explosion.
        struct Cover
        {
            const char* file;
            const char* name;
            int count;
            std::string texture;
        };
        for (const Cover& cover :
             {Cover{"Locks.xml", "lock", 2, LockTexture()},
              Cover{"Boxes.xml", "box", 2, Texture("box.tga", balls_fixture::kBoxColour)},
              Cover{"Walls.xml", "wall", 6, Texture("wall.tga", balls_fixture::kWallColour)}})
        {
            std::string base = "<Base>";
            for (int type = 1; type <= cover.count; ++type)
                base += "<GraphObj graph_type=\"" + std::to_string(type) + "\">" +
                        State("DEFAULT", cover.texture,
                              std::string("<sound file=\"") + cover.name + "_break\"/>") +
                        State("EXPLOSION", cover.texture, "",
                              std::string(cover.name) + "_blast_" + std::to_string(type)) +
                        "</GraphObj>";
            WriteFileText(dir.File(cover.file), base + "</Base>");
        }
        WriteFileText(dir.File("Depot.xml"), balls_fixture::kDepot);
        return true;
    }
};
