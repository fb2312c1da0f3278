#include "Project/GameField/ChainSelection.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/engine_helpers.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/GameField/Balls/BallsField.h"

namespace
{

// A chain farther away than this from its last cell is out of the player's reach in one tick.
constexpr int kMaxStep = 4;

// The shortest chain that resolves; the configuration's registered value even before it is loaded.
int LineSize()
{
    return g_GameCfg ? g_GameCfg->Get<int>("line_size") : 3;
}

// A sprite of the element's picture at (0, 0) in a batch of its own, at the given size.
std::shared_ptr<CSprite> MakeSprite(const CXMLNode& node, float width, float height)
{
    GraphicsDesc desc;
    LoadGraphicsDesc(node, desc);
    desc.width = static_cast<int>(width);
    desc.height = static_cast<int>(height);
    auto sprite = std::make_shared<CSprite>();
    sprite->Set(0.0f, 0.0f, desc, false);
    return sprite;
}

// Places the sprite at the cell's top-left corner and draws it; a cell outside the grid draws nothing.
void DrawAtCell(CSprite& sprite, int cell)
{
    float x = 0.0f;
    float y = 0.0f;
    if (!g_LevelCfg || !g_LevelCfg->CellRect(cell, x, y))
        return;
    sprite.SetPos(x, y);
    sprite.Draw();
}

} // namespace

void PlaceArrow(CSprite& arrow, float px, float py, float x, float y)
{
    // The arrow turns about its centre, so each placement lays it over exactly the two cells it joins,
    // pointing from the earlier one to the later one.
    const float w = CBallsField::CellWidth();
    const float h = CBallsField::CellHeight();
    if (px < x)
    {
        arrow.SetPos(px, py);
        arrow.SetAngle(0.0f);
    }
    else if (px > x)
    {
        arrow.SetPos(x, y);
        arrow.SetAngle(180.0f);
    }
    else if (py < y)
    {
        arrow.SetPos(px - w / 2, py + h / 2);
        arrow.SetAngle(90.0f);
    }
    else
    {
        arrow.SetPos(x - w / 2, y + h / 2);
        arrow.SetAngle(-90.0f);
    }
}

// --- CChainSelection --------------------------------------------------------------------------------------

CChainSelection::CChainSelection() = default;
CChainSelection::~CChainSelection() = default;

void CChainSelection::LoadSprites(const CXMLNode& arrow, const CXMLNode& cell)
{
    if (!arrow.IsValid() || !cell.IsValid())
        return;
    ReleaseSprites();
    const float w = CBallsField::CellWidth();
    const float h = CBallsField::CellHeight();
    _arrow = MakeSprite(arrow, 2.0f * w, h);
    _cell_sprite = MakeSprite(cell, w, h);
}

void CChainSelection::ReleaseSprites()
{
    _arrow.reset();
    _cell_sprite.reset();
    _shown = false;
}

void CChainSelection::Clear()
{
    _cells.clear();
    _colour = -1;
    _non_empty = false;
    _valid = false;
    _has_ordinary = false;
}

bool CChainSelection::Add(int cell, const CBallsField& balls)
{
    // A locked ball may be chained (the chain breaks its lock); a boxed one may not.
    if (!balls.IsSelectable(cell) || balls.IsBoxed(cell) || !g_LevelCfg)
        return false;
    const BallDesc* type = balls.GetBallType(cell);
    if (!type)
        return false;
    int column = 0;
    int row = 0;
    g_LevelCfg->CellToColRow(cell, column, row);

    if (_cells.empty())
    {
        _cells.push_back({cell, column, row, type->is_multiball});
        _colour = type->is_multiball ? -1 : type->graph_type;
        _non_empty = true;
        return true;
    }
    if (!type->is_multiball && _colour != -1 && type->graph_type != _colour)
        return false;
    if (Contains(cell))
        return false;
    if (DistanceToLast(cell) > kMaxStep)
        return false;
    const HitCell& last = _cells.back();
    return FindPath(_colour, last.column, last.row, column, row, balls);
}

bool CChainSelection::IsUsable(int cell, int colour, const CBallsField& balls) const
{
    if (!balls.IsSelectable(cell) || balls.IsBoxed(cell) || Contains(cell))
        return false;
    const BallDesc* type = balls.GetBallType(cell);
    return type && (type->is_multiball || colour == -1 || type->graph_type == colour);
}

bool CChainSelection::FindPath(int colour, int x, int y, int tx, int ty, const CBallsField& balls)
{
    if (x != tx)
    {
        if (StepTo(colour, x < tx ? x + 1 : x - 1, y, tx, ty, balls))
            return true;
        if (y == ty)
            return false;
    }
    if (x == tx && y == ty)
    {
        _has_ordinary = CountOrdinary() > 0;
        _colour = colour;
        UpdateValidity();
        return true;
    }
    return StepTo(colour, x, y < ty ? y + 1 : y - 1, tx, ty, balls);
}

bool CChainSelection::StepTo(int colour, int x, int y, int tx, int ty, const CBallsField& balls)
{
    if (!g_LevelCfg)
        return false;
    const int cell = g_LevelCfg->CellIndex(static_cast<float>(x), static_cast<float>(y));
    if (!IsUsable(cell, colour, balls))
        return false;
    // The first ordinary ball on a path that began with multiballs gives the chain its colour.
    const BallDesc* type = balls.GetBallType(cell);
    _cells.push_back({cell, x, y, type->is_multiball});
    if (FindPath(type->is_multiball ? colour : type->graph_type, x, y, tx, ty, balls))
        return true;
    _cells.pop_back();
    return false;
}

bool CChainSelection::Truncate(int cell)
{
    int position = 0;
    if (_cells.empty() || !Contains(cell, &position))
        return false;
    const int count = static_cast<int>(_cells.size());
    // Only a short drag back shortens the chain: a jump over a longer stretch in one tick is taken as a
    // slip of the mouse.
    if (position != count - 2 && position != count - 3)
        return false;
    _cells.resize(static_cast<std::size_t>(position) + 1);
    _has_ordinary = CountOrdinary() > 0;
    if (_has_ordinary)
        UpdateValidity();
    else
    {
        _colour = -1;
        _valid = false;
    }
    return true;
}

void CChainSelection::UpdateValidity()
{
    _valid = _has_ordinary && static_cast<int>(_cells.size()) >= LineSize();
}

bool CChainSelection::Contains(int cell, int* position) const
{
    const auto it = std::find_if(_cells.begin(), _cells.end(),
                                 [cell](const HitCell& hit) { return hit.cell_index == cell; });
    if (it == _cells.end())
        return false;
    if (position)
        *position = static_cast<int>(it - _cells.begin());
    return true;
}

int CChainSelection::DistanceToLast(int cell) const
{
    int column = 0;
    int row = 0;
    if (_cells.empty() || !g_LevelCfg || !g_LevelCfg->CellToColRow(cell, column, row))
        return -1;
    return std::abs(column - _cells.back().column) + std::abs(row - _cells.back().row);
}

int CChainSelection::CountOrdinary() const
{
    return static_cast<int>(
        std::count_if(_cells.begin(), _cells.end(), [](const HitCell& hit) { return !hit.multiball; }));
}

bool CChainSelection::IsFinisherColour() const
{
    BallDesc desc;
    return _colour != -1 && g_BallsDepot && g_BallsDepot->GetBallDesc(_colour, desc) && desc.is_finisher;
}

void CChainSelection::Draw()
{
    if (!_shown || !_non_empty || !_arrow || !_cell_sprite || !g_LevelCfg)
        return;
    _cell_sprite->ResumeAnimation();
    float px = 0.0f;
    float py = 0.0f;
    for (std::size_t i = 0; i < _cells.size(); ++i)
    {
        float x = 0.0f;
        float y = 0.0f;
        if (!g_LevelCfg->CellRect(_cells[i].cell_index, x, y))
            continue;
        _cell_sprite->SetPos(x, y);
        _cell_sprite->Draw();
        // An animated marker steps once a frame however many cells it marks.
        if (i == 0)
            _cell_sprite->StopAnimation();
        if (i > 0)
        {
            PlaceArrow(*_arrow, px, py, x, y);
            _arrow->Draw();
        }
        px = x;
        py = y;
    }
}

// --- CCellHighlight ---------------------------------------------------------------------------------------

CCellHighlight::CCellHighlight() = default;
CCellHighlight::~CCellHighlight() = default;

void CCellHighlight::LoadSprites(const CXMLNode& under, const CXMLNode& over)
{
    const float w = CBallsField::CellWidth();
    const float h = CBallsField::CellHeight();
    _under = under.IsValid() ? MakeSprite(under, w, h) : nullptr;
    _over = over.IsValid() ? MakeSprite(over, w, h) : nullptr;
    _cell = -1;
    _shown = false;
}

void CCellHighlight::SetCell(int cell, int cell_count)
{
    if (cell == _cell)
        return;
    _affected.clear();
    _cell = cell >= 0 && cell < cell_count && _under ? cell : -1;
}

void CCellHighlight::ClearCells()
{
    _cell = -1;
    _affected.clear();
}

void CCellHighlight::Draw(int mode)
{
    if (!_shown || _cell == -1)
        return;
    if ((mode == 0 || mode == 1) && _under)
        DrawAtCell(*_under, _cell);
    if ((mode == 0 || mode == 2) && _over && !_affected.empty())
    {
        // The marker shows on many cells but its animation steps once a frame: it runs only for the first.
        _over->ResumeAnimation();
        DrawAtCell(*_over, _cell);
        _over->StopAnimation();
        for (int cell : _affected)
            DrawAtCell(*_over, cell);
    }
}
