// Feeds arbitrary bytes to the level readers as a level file, once for a new game's player and once for a
// veteran's, and plays what loads: a few ticks, a hit on every cell, the refill of the emptied cells, then a
// save and a restore of both fields that must give the same save again. The readers may refuse a level
// with their designed exceptions; once a level loaded, nothing may throw, crash or upset a sanitizer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include <unistd.h>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Engine/ulk.h"
#include "Gui/gui_random.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/GameField/Balls/BallsField.h"
#include "Project/GameField/Tiles/TilesField.h"
#include "Project/Statistics/User.h"
#include "Support/headless_game.h"

namespace
{

HeadlessGame* g_Game = nullptr;

// The player's stores as the game folder gives them to a new game, put back before every level so that
// each input plays alike whatever ran before it.
struct NewGame
{
    BallsDepot depot = *g_BallsDepot;
    CResourceStore resources = *g_Resources;
    CBonusCreditStore credits = *g_BonusCredits;
};

NewGame* g_NewGame = nullptr;

// The player of the level: a new game's, or a veteran's who has every ball type and every bonus at its top
// grade, so that a bonus level has no bonus left to raise.
void SetPlayer(bool veteran)
{
    *g_BallsDepot = g_NewGame->depot;
    *g_Resources = g_NewGame->resources;
    *g_BonusCredits = g_NewGame->credits;
    if (!veteran)
        return;
    std::vector<int> graph_types;
    std::map<int, int> full_bonuses;
    for (const std::vector<BallType>* list : {&g_BallsDepot->GetBalls(), &g_BallsDepot->GetBonuses(),
                                              &g_BallsDepot->GetMultiballs(), &g_BallsDepot->GetFinishers()})
        for (const BallType& record : *list)
            graph_types.push_back(record.desc.graph_type);
    for (const BallType& record : g_BallsDepot->GetBonuses())
        full_bonuses[record.desc.res_type] = 1 << 20;
    for (int graph_type : graph_types)
        g_BallsDepot->SetAvailable(graph_type, true);
    g_BonusCredits->LoadFrom(full_bonuses);
}

struct Level
{
    CLevelInfo info;
    CTilesField tiles;
    CBallsField balls;
};

// One game tick of both fields: the step, then the drawn frame that also ticks the pictures' effects.
void Tick(Level& level, int n)
{
    for (int i = 0; i < n; ++i)
    {
        level.tiles.Update();
        level.balls.Update();
        if (!g_Game->Engine().BeginScene())
            __builtin_trap();
        level.tiles.Draw();
        level.balls.Draw();
        g_Game->Engine().EndScene();
    }
}

// What a click does to a cell before the level scene exists: a box or lock takes the hit, else the ball
// dies and the puzzle under it breaks; a wall takes its hit either way.
void HitCell(Level& level, int cell)
{
    if (level.balls.IsSelectable(cell) && level.balls.IsAtRest(cell))
    {
        if (level.balls.IsBoxed(cell))
            level.balls.HitBox(cell);
        else if (level.balls.IsLocked(cell))
            level.balls.HitLock(cell);
        else
        {
            level.balls.PlayBallAction(cell, gosDead, 0, 0);
            level.tiles.HitTile(cell);
        }
    }
    level.balls.HitWall(cell);
}

void Play(Level& level, int cell_count)
{
    Tick(level, 3);
    for (int cell = 0; cell < cell_count; ++cell)
        HitCell(level, cell);
    Tick(level, 12);

    std::vector<int> cells(static_cast<std::size_t>(cell_count));
    std::iota(cells.begin(), cells.end(), 0);
    level.balls.FillCells(cells, 1, 1, 1, 0);
    Tick(level, 12);

    CSavedLevel saved;
    level.tiles.SaveState(saved);
    level.balls.SaveState(saved);
    if (!level.balls.LoadState(saved))
        __builtin_trap(); // its own save names only types the depot knows
    level.tiles.LoadState(saved);
    CSavedLevel again;
    level.tiles.SaveState(again);
    level.balls.SaveState(again);
    if (!(again == saved))
        __builtin_trap();
    Tick(level, 2);
}

// Reads the level file and plays it; a level the readers refuse ends there.
void PlayLevelFile(const std::string& path, bool veteran)
{
    SetPlayer(veteran);
    SeedRandom(1);
    ulk::global_slot<CLevelCfg> level_cfg(g_LevelCfg, "the level configuration");
    Level level;
    try
    {
        CXMLFile file(path);
        CXMLNode root = file.SelectNode("//Level");
        VERIFY_THROW(root.IsValid());
        level_cfg->Load(root);
        level.info.is_bonus_level = root.SelectNode("State").GetAttributeInt("moves", 0) > 0;
        level.tiles.Load(level_cfg->GetCellCount(), root, level.info);
        level.balls.Load(level_cfg->GetCellCount(), root, level.info);
    }
    catch (const std::exception&)
    {
        return;
    }
    Play(level, level_cfg->GetCellCount());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("XDG_DATA_HOME", "/tmp/kelmirane-fuzz-home", 1);
    GetLog().Disable(true);
    // Kept to the end of the process: libFuzzer leaves through exit() at any point of a run.
    static HeadlessGame game(KEL_GAME_DIR);
    // The idle wave comes round within a few ticks and lights each tile for one, so short runs reach it.
    game.GameCfg().SetInt("wave_appear_min", 2);
    game.GameCfg().SetInt("wave_appear_max", 3);
    game.GameCfg().SetInt("wave_life", 1);
    g_Game = &game;
    static NewGame new_game;
    g_NewGame = &new_game;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/kelmirane-fuzz-level-" + std::to_string(getpid()) + ".xml";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (bool veteran : {false, true})
        PlayLevelFile(path, veteran);
    return 0;
}
