#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Project/GameField/Bonus/BaseBonus.h"

class IBonusDataSource;

// The game field's bonuses: the one selected while the field waits for its click (it gives the cursor and
// the preview) and the ones running on the grid, in the order they were applied. A member of the game field,
// which gives it itself as the data source once; every bonus it makes acts on that field. A bonus runs
// exactly while it is in the running list.
class CBonusHolder
{
public:
    using Factory = std::function<IBaseBonus*(int type)>;

    void SetDataSource(IBonusDataSource* source) { _source = source; }
    // Where new bonuses come from (CreateBonus unless a test gives its own).
    void SetFactory(Factory factory) { _factory = std::move(factory); }

    // Reads the bonus settings file for the level about to start, with every bonus's element and what it
    // names, and keeps it for the bonuses made while the level plays; throws what fails, keeping nothing.
    void LoadSettings();
    // The level is over: what the holder kept goes.
    void ReleaseSettings() { _settings.reset(); }
    bool HasSettings() const { return _settings.has_value(); }

    // A new bonus of the type becomes the selected one at that grade; false when the type makes none.
    bool Select(int type, int grade);
    // The cursor of the selected bonus, "default" with none.
    std::string GetCursorName() const;
    // The cells the selected bonus would act on from that cell (emptied first).
    void GetAffectedCells(int cell_index, std::vector<int>& cells) const;
    // Whether a bonus of the type could act at that grade and cell.
    bool CanApply(int type, int grade, int cell_index) const;
    // A new bonus of the type starts at that grade and cell and joins the running ones; false when it
    // cannot act.
    bool Apply(int type, int grade, int cell_index);

    // One tick of every running bonus, in order; those that ended leave the list.
    void UpdateActive();
    // Draws the running bonuses; the scene calls it once per frame, after its explosions.
    void DrawActive() const;
    void ClearActive() { _active.clear(); }
    bool HasActive() const { return !_active.empty(); }
    const std::vector<std::shared_ptr<IBaseBonus>>& GetActive() const { return _active; }

private:
    std::shared_ptr<IBaseBonus> Make(int type) const;

    IBonusDataSource* _source = nullptr;
    std::optional<CXMLFile> _settings;
    std::shared_ptr<IBaseBonus> _selected;
    std::vector<std::shared_ptr<IBaseBonus>> _active;
    Factory _factory = CreateBonus;
};
