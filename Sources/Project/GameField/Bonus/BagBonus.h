#pragma once

#include <map>
#include <optional>
#include <vector>

#include "Project/GameField/Bonus/BonusStages.h"

// One ball the bag collects and what it pays.
struct BagPick
{
    int cell = -1;
    int amount = 0;
    bool pending = true;
    bool collected = false;
};

// The bag: a click on a ball collects the nearest share of the free balls of its colour, wave by wave, each
// paying a fixed reward; locked and boxed balls stay. The field keeps the colour out of the refills until
// the grid has settled. The bag draws nothing itself.
class CBagBonus : public CStageBonus
{
public:
    // What one grade collects and pays.
    struct GradeDesc
    {
        int kill_percent = 25;
        int bonus_amount = 5;
        int resource_amount = 25;
    };

    CBagBonus();

    bool CanApply(int grade, int cell_index) override;
    void GetAffectedCells(int cell_index, std::vector<int>& cells) const override;

    const std::vector<BagPick>& GetPicks() const { return _picks; }

protected:
    void LoadGrades(const CXMLNode& node) override;
    bool Prepare() override;
    int GetRecordCount() const override { return static_cast<int>(_picks.size()); }
    std::optional<int> GetStageTarget(int stage, int count) const override;
    void Release(int first, int last) override;
    int GetStageDelay(int stage) const override { return stage >= 2 ? 10 : 0; }
    bool Tick() override;
    void Finish() override { _picks.clear(); }

private:
    std::vector<BagPick> _picks;
    int _target_type = 0;
    int _divisor = 100;
    std::map<int, GradeDesc> _grades;
};
