#pragma once

#include <map>
#include <string>
#include <vector>

#include "Project/GameField/Bonus/BaseBonus.h"

// The dynamite: blows a fixed shape of cells around the clicked cell, each cell a given number of times, all
// in the frame after it is applied, and sets off its explosion there. Made for one use by the bonus holder.
class CDynamiteBonus : public CBaseBonusImpl
{
public:
    // One cell of a grade's shape: its offset in columns and rows from the target and how often it is hit.
    struct ShapeCell
    {
        int dx = 0;
        int dy = 0;
        int power = 0;
    };

    CDynamiteBonus() : CBaseBonusImpl("Dynamite") {}

    // A ball to blow up: the cell holds one and it is not the level's finisher.
    bool CanApply(int grade, int cell_index) override;
    bool Activate(int grade, int cell_index) override;
    void Update() override;
    void GetAffectedCells(int cell_index, std::vector<int>& cells) const override;

protected:
    void LoadGrades(const CXMLNode& node) override;

private:
    // A cell of the shape the blast reaches: inside the grid, with a ball that is not a finisher.
    bool IsBlastable(int cell_index) const;

    int _cell_index = -1;
    std::string _expl_alias;
    std::map<int, std::vector<ShapeCell>> _shapes;
};
