#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "Project/GameField/FieldRecords.h"

class CBallsField;
class CSprite;
class CXMLNode;

// Lays an arrow picture (two cells wide, one high, pointing right) over two neighbouring cells given by
// their top-left corners, pointing from the first to the second.
void PlaceArrow(CSprite& arrow, float px, float py, float x, float y);

// The chain the player drags over the grid: the cells in the order they were taken, the colour the chain
// was fixed to, and whether it may be resolved. The first ball fixes the colour (a multiball leaves it
// open), further balls must match it and may lie up to four steps from the last cell, the gap being filled
// by a path that only ever moves towards them; dragging back onto one of the two cells before the last
// shortens the chain. It draws a marker on every cell and an arrow between consecutive cells. A member of
// the game field, living as long as it; one chain at a time, cleared when it is released or given up.
class CChainSelection
{
public:
    CChainSelection();
    ~CChainSelection();
    CChainSelection(const CChainSelection&) = delete;
    CChainSelection& operator=(const CChainSelection&) = delete;

    // The arrow (two cells wide, one high) and the cell marker (one cell) from their picture elements.
    // Both elements must exist, otherwise the chain keeps the sprites it had; the chain is hidden.
    void LoadSprites(const CXMLNode& arrow, const CXMLNode& cell);
    void ReleaseSprites();

    // No cells, no colour, not valid.
    void Clear();
    // Takes the cell into the chain, with the path that leads to it from the last cell; false when the
    // cell cannot join (no ball, disabled, boxed, of another colour, already taken, too far or no path).
    bool Add(int cell, const CBallsField& balls);
    // The monotone search from the last chain cell at (x, y) to (tx, ty) for balls of the colour (-1: any):
    // at every cell a step towards the target column is tried before one towards the target row. Every
    // cell entered joins the chain; on failure the chain is as it was.
    bool FindPath(int colour, int x, int y, int tx, int ty, const CBallsField& balls);
    // Dragging back onto the cell before the last, or the one before that, removes the cells after it;
    // false and nothing changes for any other cell.
    bool Truncate(int cell);

    // Whether the cell is a chain cell, and at which position.
    bool Contains(int cell, int* position = nullptr) const;
    // Columns plus rows from the last chain cell; -1 for an empty chain or a cell outside the grid.
    int DistanceToLast(int cell) const;
    // Chain cells that do not hold a multiball.
    int CountOrdinary() const;
    // The chain's colour is the finisher ball type's.
    bool IsFinisherColour() const;

    // Markers and arrows over the balls, while shown.
    void Draw();

    void Show(bool shown) { _shown = shown; }
    bool IsShown() const { return _shown; }
    bool IsEmpty() const { return !_non_empty; }
    bool IsValid() const { return _valid; }
    bool HasOrdinary() const { return _has_ordinary; }
    // The graph type of the chain's ordinary balls; -1 while it holds only multiballs.
    int GetColour() const { return _colour; }
    const std::vector<HitCell>& GetCells() const { return _cells; }

private:
    // The cell may lie on a path of that colour (-1: any).
    bool IsUsable(int cell, int colour, const CBallsField& balls) const;
    // Enters the cell at (x, y) and searches on from it; leaves it again when no path goes on.
    bool StepTo(int colour, int x, int y, int tx, int ty, const CBallsField& balls);
    void UpdateValidity();

    bool _shown = false;
    std::shared_ptr<CSprite> _arrow;
    std::shared_ptr<CSprite> _cell_sprite;
    bool _non_empty = false;
    bool _valid = false;
    bool _has_ordinary = false;
    int _colour = -1;
    std::vector<HitCell> _cells;
};

// The marker of the cell under the mouse and, while a targeted bonus waits for its click, of the cells
// that bonus would hit. The marker under the balls shows the hovered cell; the one over the balls shows the
// hovered cell and the affected ones. A member of the game field, living as long as it.
class CCellHighlight
{
public:
    CCellHighlight();
    ~CCellHighlight();
    CCellHighlight(const CCellHighlight&) = delete;
    CCellHighlight& operator=(const CCellHighlight&) = delete;

    // Each marker from its element when that exists (one cell in size), else none; no cell, hidden.
    void LoadSprites(const CXMLNode& under, const CXMLNode& over);

    // A new cell drops the affected cells; it is kept only inside the grid and while there is a marker
    // to show it, else the highlight has no cell. The highlighted cell again changes nothing.
    void SetCell(int cell, int cell_count);
    void ClearCells();
    void SetAffectedCells(std::vector<int> cells) { _affected = std::move(cells); }

    // Mode 0 draws both markers, 1 the one under the balls, 2 the one over them.
    void Draw(int mode);
    // The marker under the balls at the highlighted cell; the game field draws it before the balls.
    void DrawUnder() { Draw(1); }

    int GetCell() const { return _cell; }
    const std::vector<int>& GetAffectedCells() const { return _affected; }
    bool IsShown() const { return _shown; }
    void SetShown(bool shown) { _shown = shown; }
    bool HasUnderSprite() const { return _under != nullptr; }

private:
    bool _shown = false;
    std::shared_ptr<CSprite> _under;
    std::shared_ptr<CSprite> _over;
    int _cell = -1;
    std::vector<int> _affected;
};
