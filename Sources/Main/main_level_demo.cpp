#include "Main/main_level_demo.h"

#include <algorithm>
#include <utility>

#include "Engine/engine_core.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_sound.h"
#include "Project/Config/LevelCfg.h"

namespace
{

// The refill as the level plays it: a neighbour's colour now and then, locks and boxes by the level's
// chances, new balls fading in, no type left out.
constexpr int kForcedMatch = 1;
constexpr int kWithLocks = 1;
constexpr int kFadeIn = 1;
constexpr int kNoExcludedType = 0;

} // namespace

bool CLevelDemo::Load(const std::string& path)
{
    VERIFY_THROW(g_LevelCfg != NULL);
    Clear();
    CXMLFile file(path);
    CXMLNode root = file.SelectNode("//Level");
    if (!root.IsValid())
    {
        GetLog().Error("Error: level file \"%s\" holds no Level element", path.c_str());
        return false;
    }
    g_LevelCfg->Load(root);
    const int count = g_LevelCfg->GetCellCount();
    if (count <= 0)
    {
        GetLog().Error("Error: level file \"%s\" has no grid to show", path.c_str());
        return false;
    }
    // A level that counts moves instead of time is a bonus level, which chooses its ball types its own way.
    _info.is_bonus_level = root.SelectNode("State").GetAttributeInt("moves", 0) > 0;
    _tiles.Load(count, root, _info);
    _balls.Load(count, root, _info);
    Refill();
    GetLog().Info("Level \"%s\" shown: %d x %d cells, %d puzzle layers.", path.c_str(),
                  g_LevelCfg->GetWidth(), g_LevelCfg->GetHeight(), _info.n_puzzles);
    return true;
}

bool CLevelDemo::Click(float x, float y)
{
    if (!g_LevelCfg || _balls.HasMovingChain())
        return false;
    const int cell = g_LevelCfg->PointToCell(x, y);
    if (!_balls.IsValid(cell))
        return false;
    if (_balls.HasWall(cell))
    {
        _balls.HitWall(cell);
        // The cell plays again once its wall is gone; opening a closed region behind it is the level's.
        if (!_balls.HasWall(cell))
            _balls.EnableCell(cell);
        return true;
    }
    if (!_balls.IsSelectable(cell) || !_balls.IsAtRest(cell))
        return false;
    if (_balls.IsBoxed(cell))
    {
        _balls.HitBox(cell);
        return true;
    }
    if (_balls.IsLocked(cell))
    {
        _balls.HitLock(cell);
        return true;
    }
    _balls.PlayBallAction(cell, gosDead, 0, 0);
    _tiles.HitTile(cell);
    // The column waits while the ball dies, then slides down into its cell.
    _balls.StartMovingChain(ColumnPath(cell));
    return true;
}

bool CLevelDemo::HoldsItsBall(int cell_index) const
{
    return !_balls.IsEnabled(cell_index) || _balls.IsLocked(cell_index) || _balls.IsBoxed(cell_index);
}

std::vector<MovingChainEntry> CLevelDemo::ColumnPath(int cell_index) const
{
    std::vector<MovingChainEntry> path;
    int column = 0;
    int row = 0;
    if (!g_LevelCfg->CellToColRow(cell_index, column, row))
        return path;
    for (int r = 0; r <= row; ++r)
    {
        const int index = g_LevelCfg->CellIndex(static_cast<float>(column), static_cast<float>(r));
        path.push_back(MovingChainEntry{index, r < row && HoldsItsBall(index), false});
    }
    return path;
}

void CLevelDemo::Refill()
{
    std::vector<int> empty;
    for (int i = 0; i < _tiles.GetCellCount(); ++i)
        if (_balls.HasFreePlace(i))
            empty.push_back(i);
    if (!empty.empty())
        _balls.FillCells(empty, kForcedMatch, kWithLocks, kFadeIn, kNoExcludedType);
}

void CLevelDemo::Update()
{
    _balls.Update();
    _tiles.Update();
    Refill();
}

void CLevelDemo::Draw()
{
    _tiles.Draw();
    _balls.Draw();
}

void CLevelDemo::Clear()
{
    _balls.Clear();
    _tiles.Clear();
    _info = CLevelInfo();
}

CLevelDemoScene::CLevelDemoScene(std::string path) : AScene("Plain"), _path(std::move(path))
{
    // A path typed in a shell separates with '/', the game's own paths with '\'. The package knows its files
    // only by the game's form, and the disk reader takes either, so the level is asked for in that form.
    std::replace(_path.begin(), _path.end(), '/', '\\');
}

bool CLevelDemoScene::Init()
{
    return _level.Load(_path);
}

void CLevelDemoScene::ClearScreen()
{
    g_Engine->Clear(0xFF203048);
}

void CLevelDemoScene::OnFrame()
{
    if (g_Mouse && g_Mouse->IsPressed(mbLeft))
        _level.Click(static_cast<float>(g_Mouse->GetX()), static_cast<float>(g_Mouse->GetY()));
    _level.Update();
    _level.Draw();
    if (g_SoundManager)
        g_SoundManager->Update();
}

void CLevelDemoScene::Destroy()
{
    _level.Clear();
}
