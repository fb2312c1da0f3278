/*
 * The burner burns a strip of rows in the clicked column, from up_lines above to down_lines below.
 * Each selectable ball there is hit once, and each burnt row sends two flames out, one left and
 * one right. A flame moves kFlameStep pixels per tick and hits every new selectable cell its head
 * enters. It stops at a cell that is invalid, walled or a finisher. Tick drops stopped flames and
 * reports the wave over when none remain. All flames share one particle system, which Finish lets
 * go. GetAffectedCells predicts the same cells for the cursor preview, except that each row's
 * preview ends at its first non-selectable cell.
 */
#include "Project/GameField/Bonus/BurnerBonus.h"

#include <algorithm>

#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Bonus/BonusDataSource.h"

namespace
{

// Pixels a flame runs per tick.
constexpr float kFlameStep = 5.0f;

void LoadEffect(const CXMLNode& node, GraphicsDesc& graphics, std::string& alias)
{
    LoadGraphicsDesc(node, graphics);
    // A missing pyro child or alias gives an empty alias, and AddFlame then gives that flame no
    // emitter.
    alias = node.SelectNode("pyro").GetAttribute("alias", "");
}

} // namespace

void BurnerFlame::Tick()
{
    if (!moving)
        return;
    // AddFlame sets dx to -1 or +1; the same pixel step moves the sprite and its emitter together.
    const float step_x = kFlameStep * static_cast<float>(dx);
    const float step_y = kFlameStep * static_cast<float>(dy);
    sprite->MoveBy(step_x, step_y);
    if (has_emitter)
        particles->MoveEmitter(emitter_id, step_x, step_y);
    // The flame's head: the top edge at the side it runs to.
    const float x = dx >= 1 ? sprite->GetLeft() + sprite->GetWidth() : sprite->GetLeft();
    const int cell = g_LevelCfg ? g_LevelCfg->PointToCell(x, sprite->GetTop()) : -1;
    if (source->IsValid(cell) && !source->HasWall(cell) && !source->IsFinisher(cell))
    {
        // A flame takes several ticks to cross a cell, for example ten ticks for a 50-pixel cell.
        // last_cell keeps that cell from being hit again on each of those ticks.
        if (cell == last_cell)
            return;
        last_cell = cell;
        // An empty cell is crossed; the balls beyond it still burn.
        if (source->IsSelectable(cell))
        {
            source->KillCell(cell, 1, true);
            int hit_column = 0;
            int hit_row = 0;
            g_LevelCfg->CellToColRow(cell, hit_column, hit_row);
            source->HitNeighbours({HitCell{cell, hit_column, hit_row, false}});
        }
        return;
    }
    // The flame reached an invalid cell, a wall or a finisher: its emitter goes, and Tick removes
    // it from the list this same tick.
    if (has_emitter)
        particles->KillEmitter(emitter_id);
    moving = false;
}

bool CBurnerBonus::CanApply(int grade, int cell_index)
{
    (void)grade;
    // GetTargetSource also ends the bonus for cell -1, so the burner never applies without a
    // target.
    IBonusDataSource* source = GetTargetSource(cell_index);
    if (!source)
        return false;
    return source->IsValid(cell_index) && source->IsSelectable(cell_index) && !source->IsFinisher(cell_index);
}

void CBurnerBonus::LoadGrades(const CXMLNode& node)
{
    CBaseBonusImpl::LoadGrades(node);
    // The base class already read the cursors; this pass adds the strip size and the two effects,
    // and a repeated id overwrites the earlier grade.
    const CXMLNodeList grades = node.SelectNodes("Grade");
    for (int i = 0; i < grades.GetCount(); ++i)
    {
        const CXMLNode entry = grades[i];
        Grade grade;
        grade.up_lines = entry.GetAttributeInt("up_lines", 0);
        grade.down_lines = entry.GetAttributeInt("down_lines", 0);
        LoadEffect(entry.SelectNode("BackwardEffect"), grade.backward, grade.backward_alias);
        LoadEffect(entry.SelectNode("ForwardEffect"), grade.forward, grade.forward_alias);
        _grades[entry.GetAttributeInt("id", 0)] = grade;
    }
}

bool CBurnerBonus::Prepare()
{
    const auto found = _grades.find(GetGrade());
    // An unknown grade or a missing level configuration ends the bonus before any flame is made.
    if (found == _grades.end() || !g_LevelCfg)
    {
        SetActive(false);
        return false;
    }
    const Grade& grade = found->second;
    _particles = std::make_shared<CPyro2>();
    IBonusDataSource* source = GetSource();
    float column = 0.0f;
    float row = 0.0f;
    VERIFY(g_LevelCfg->CellToPos(GetTargetCell(), column, row));
    // The strip spans row minus up_lines to row plus down_lines: row 5 with 1 up and 2 down burns
    // rows 4 to 7.
    const int first = static_cast<int>(row - static_cast<float>(grade.up_lines));
    const int last = static_cast<int>(row + static_cast<float>(grade.down_lines));
    for (int r = first; r <= last; ++r)
    {
        const int cell = g_LevelCfg->CellIndex(column, static_cast<float>(r));
        // Rows whose cell in this column is invalid, not selectable or walled get neither a hit
        // nor flames.
        if (!source->IsValid(cell) || !source->IsSelectable(cell) || source->HasWall(cell))
            continue;
        // A finisher stays, but its row still burns from it both ways.
        if (!source->IsFinisher(cell))
        {
            source->KillCell(cell, 1, true);
            // The neighbours are hit just as they are when a flame burns a cell, so the strip and
            // the flames act alike.
            source->HitNeighbours({HitCell{cell, static_cast<int>(column), r, false}});
        }
        // Both flames of a row start on the same cell and run in opposite directions.
        AddFlame(static_cast<int>(column), r, -1, grade.backward, grade.backward_alias);
        AddFlame(static_cast<int>(column), r, +1, grade.forward, grade.forward_alias);
    }
    return true;
}

void CBurnerBonus::AddFlame(int column, int row, int dx, const GraphicsDesc& effect, const std::string& alias)
{
    BurnerFlame flame;
    flame.column = column;
    flame.row = row;
    flame.dx = dx;
    // Every flame shares ownership of the bonus's particle system, which holds its emitter.
    flame.particles = _particles;
    flame.source = GetSource();
    const int cell = g_LevelCfg->CellIndex(static_cast<float>(column), static_cast<float>(row));
    float x = 0.0f;
    float y = 0.0f;
    g_LevelCfg->CellRect(cell, x, y);
    flame.sprite = std::make_shared<CSprite>();
    // The sprite starts at the cell's rectangle, while the emitter starts at the cell's centre.
    flame.sprite->Set(x, y, effect, false);
    if (!alias.empty())
    {
        float cx = 0.0f;
        float cy = 0.0f;
        g_LevelCfg->CellCenter(cell, cx, cy);
        flame.emitter_id = _particles->AddEmitter(alias, static_cast<int>(cx), static_cast<int>(cy));
        flame.has_emitter = true;
    }
    _flames.push_back(std::move(flame));
}

bool CBurnerBonus::Tick()
{
    for (BurnerFlame& flame : _flames)
        flame.Tick();
    _flames.erase(
        std::remove_if(_flames.begin(), _flames.end(), [](const BurnerFlame& f) { return !f.moving; }),
        _flames.end());
    // Returning false once every flame has stopped ends the wave.
    return !_flames.empty();
}

void CBurnerBonus::Finish()
{
    // Dropping the bonus's pointer releases the particle system unless a flame still holds it.
    _particles.reset();
}

void CBurnerBonus::Draw()
{
    for (const BurnerFlame& flame : _flames)
        if (flame.moving)
            flame.sprite->Draw();
    if (_particles)
        _particles->Render();
}

void CBurnerBonus::GetAffectedCells(int cell_index, std::vector<int>& cells) const
{
    cells.clear();
    IBonusDataSource* source = GetSource();
    // The same conditions as CanApply apply here, so a click that would be refused shows an empty
    // preview.
    if (!source || !g_LevelCfg || !source->IsValid(cell_index) || !source->IsSelectable(cell_index) ||
        source->IsFinisher(cell_index))
        return;
    const auto found = _grades.find(GetGrade());
    if (found == _grades.end())
        return;
    float cx = 0.0f;
    float cy = 0.0f;
    VERIFY(g_LevelCfg->CellToPos(cell_index, cx, cy));
    // A row of the preview ends at its first empty cell, though the flames will cross it.
    auto stops = [source](int cell)
    { return !source->IsSelectable(cell) || source->HasWall(cell) || source->IsFinisher(cell); };
    // This is the same strip of rows that Prepare burns.
    const int first = static_cast<int>(cy - static_cast<float>(found->second.up_lines));
    const int last = static_cast<int>(cy + static_cast<float>(found->second.down_lines));
    for (int r = first; r <= last; ++r)
    {
        const float row = static_cast<float>(r);
        const int cell = g_LevelCfg->CellIndex(cx, row);
        if (!source->IsSelectable(cell) || source->HasWall(cell))
            continue;
        // As in Prepare, a finisher's row still lists its runs, but not the finisher itself.
        if (!source->IsFinisher(cell))
            cells.push_back(cell);
        // The rightward run adds cells until stops is true; the leftward loop below mirrors it.
        for (float u = cx + 1.0f;; u += 1.0f)
        {
            const int v = g_LevelCfg->CellIndex(u, row);
            if (stops(v))
                break;
            cells.push_back(v);
        }
        for (float u = cx - 1.0f;; u -= 1.0f)
        {
            const int v = g_LevelCfg->CellIndex(u, row);
            if (stops(v))
                break;
            cells.push_back(v);
        }
    }
}
