#pragma once

#include <string>
#include <vector>

class IBonusDataSource;

// The game field's bonuses: the one selected for its click and the ones running on the grid.
// Stand-in until the bonuses exist: nothing can be selected or applied, so no bonus ever runs; the calls
// the game field makes every tick are accepted and do nothing.
class CBonusHolder
{
public:
    void SetDataSource(IBonusDataSource* source) { _source = source; }
    // The cursor of the selected bonus, "default" with none.
    std::string GetCursorName() const { return "default"; }
    // The cells the selected bonus would hit from that cell.
    void GetAffectedCells(int cell_index, std::vector<int>& cells) const
    {
        (void)cell_index;
        cells.clear();
    }
    // One tick of every running bonus.
    void UpdateActive() {}
    // Draws the running bonuses; the scene calls it once per frame.
    void DrawActive() {}
    void ClearActive() {}
    bool HasActive() const { return false; }

private:
    IBonusDataSource* _source = nullptr;
};
