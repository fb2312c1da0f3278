/*
 * Blows up a grade's shape of cells around a clicked ball. Activate records the target; the next
 * Update with the bonus active resolves the grade's shape against the grid, hits each blastable
 * cell with its power, lets the source hit the neighbours of all hit cells together, sets off the
 * explosion at the target's centre and deactivates. GetAffectedCells walks the same shape without
 * hitting anything.
 */
#include "Project/GameField/Bonus/DynamiteBonus.h"

#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Bonus/BonusDataSource.h"

bool CDynamiteBonus::CanApply(int grade, int cell_index)
{
    (void)grade;
    IBonusDataSource* source = GetTargetSource(cell_index);
    if (!source)
        return false;
    return source->IsValid(cell_index) && source->IsSelectable(cell_index) && !source->IsFinisher(cell_index);
}

bool CDynamiteBonus::Activate(int grade, int cell_index)
{
    if (!CBaseBonusImpl::Activate(grade, cell_index))
        return false;
    // Stored only after the base accepts the activation; Update reads it.
    _cell_index = cell_index;
    return true;
}

bool CDynamiteBonus::IsBlastable(int cell_index) const
{
    return GetSource()->IsSelectable(cell_index) && !GetSource()->IsFinisher(cell_index);
}

void CDynamiteBonus::Update()
{
    if (!IsActive())
        return;
    const auto shape = _shapes.find(GetGrade());
    float column = 0.0f;
    float row = 0.0f;
    if (shape == _shapes.end() || !g_LevelCfg || !g_LevelCfg->CellToPos(_cell_index, column, row))
    {
        // With no shape for the grade or a target that cannot be placed, the bonus ends without
        // hitting anything.
        SetActive(false);
        return;
    }
    // A cell listed twice in the shape is blown twice; the shape never wraps past a row's edge.
    std::vector<HitCell> hits;
    for (const ShapeCell& part : shape->second)
    {
        // Offsets are added in grid units: a target at column 3, row 2 with dx -1 and dy 1 gives
        // column 2, row 3.
        const float c = column + static_cast<float>(part.dx);
        const float r = row + static_cast<float>(part.dy);
        const int cell = g_LevelCfg->CellIndex(c, r);
        if (!IsBlastable(cell))
            continue;
        GetSource()->KillCell(cell, part.power, true);
        hits.push_back(HitCell{cell, static_cast<int>(c), static_cast<int>(r), false});
    }
    // Neighbours are hit once, after every shape cell has been blown.
    GetSource()->HitNeighbours(hits);
    float x = 0.0f;
    float y = 0.0f;
    g_LevelCfg->CellCenter(_cell_index, x, y);
    // The explosion is centred on the target even when no shape cell could be blown.
    if (g_GameScene)
        g_GameScene->Explode(_expl_alias, x, y);
    SetActive(false);
}

void CDynamiteBonus::GetAffectedCells(int cell_index, std::vector<int>& cells) const
{
    cells.clear();
    IBonusDataSource* source = GetSource();
    if (!source || !g_LevelCfg || !source->IsValid(cell_index) || !IsBlastable(cell_index))
        return;
    const auto shape = _shapes.find(GetGrade());
    float column = 0.0f;
    float row = 0.0f;
    if (shape == _shapes.end() || !g_LevelCfg->CellToPos(cell_index, column, row))
        return;
    for (const ShapeCell& part : shape->second)
    {
        const int cell =
            g_LevelCfg->CellIndex(column + static_cast<float>(part.dx), row + static_cast<float>(part.dy));
        if (IsBlastable(cell))
            cells.push_back(cell);
    }
}

void CDynamiteBonus::LoadGrades(const CXMLNode& node)
{
    CBaseBonusImpl::LoadGrades(node);
    _expl_alias = node.GetAttribute("expl_alias", "");
    const CXMLNodeList grades = node.SelectNodes("Grade");
    for (int i = 0; i < grades.GetCount(); ++i)
    {
        const CXMLNode grade = grades[i];
        const int id = grade.GetAttributeInt("id", 0);
        // Only grades 1 to 4 are read; other ids are skipped.
        if (id < 1 || id > 4)
            continue;
        // A second entry for the same grade adds its cells to the first one's shape.
        std::vector<ShapeCell>& shape = _shapes[id];
        const CXMLNodeList cells = grade.SelectNode("Shape").SelectNodes("Cell");
        // A cell with no power attribute gets 0.
        for (int j = 0; j < cells.GetCount(); ++j)
            shape.push_back(ShapeCell{cells[j].GetAttributeInt("dx", 0), cells[j].GetAttributeInt("dy", 0),
                                      cells[j].GetAttributeInt("power", 0)});
    }
}
