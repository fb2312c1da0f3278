/*
 * Makes bonus objects on demand through the factory, wires each to the field and to the kept
 * settings, and runs the applied ones. Select, CanApply and Apply each make a fresh object. A
 * check or a selection therefore never disturbs a running bonus. LoadSettings has to succeed
 * before a level for its bonuses to avoid reading the disk.
 */
#include "Project/GameField/Bonus/BonusHolder.h"

std::shared_ptr<IBaseBonus> CBonusHolder::Make(int type) const
{
    // The shared pointer takes ownership of what the factory returns; with no factory, or a null
    // result, Make gives an empty pointer.
    std::shared_ptr<IBaseBonus> bonus(_factory ? _factory(type) : nullptr);
    if (bonus)
    {
        bonus->SetDataSource(_source);
        // Before LoadSettings, or after ReleaseSettings, a new bonus reads the settings file
        // itself.
        if (_settings)
            bonus->UseSettings(*_settings);
    }
    return bonus;
}

void CBonusHolder::LoadSettings()
{
    // Clearing first means that a preload which throws leaves no settings from an earlier level,
    // since the throw skips the final assignment.
    _settings.reset();
    const CXMLFile settings(g_BonusSettingsFile);
    // Types the factory makes nothing for are skipped, not treated as errors.
    for (int type = btDynamite; type <= btMixer; ++type)
        if (const std::shared_ptr<IBaseBonus> bonus = Make(type))
        {
            bonus->UseSettings(settings);
            bonus->Preload();
        }
    _settings = settings;
}

bool CBonusHolder::Select(int type, int grade)
{
    // Even a failed Select replaces the old selection with null, so the cursor goes back to
    // "default".
    _selected = Make(type);
    if (!_selected)
        return false;
    _selected->Select(grade);
    return true;
}

std::string CBonusHolder::GetCursorName() const
{
    return _selected ? _selected->GetCursor() : "default";
}

void CBonusHolder::GetAffectedCells(int cell_index, std::vector<int>& cells) const
{
    cells.clear();
    if (_selected)
        _selected->GetAffectedCells(cell_index, cells);
}

bool CBonusHolder::CanApply(int type, int grade, int cell_index) const
{
    const std::shared_ptr<IBaseBonus> bonus = Make(type);
    return bonus && bonus->CanApply(grade, cell_index);
}

bool CBonusHolder::Apply(int type, int grade, int cell_index)
{
    const std::shared_ptr<IBaseBonus> bonus = Make(type);
    if (!bonus || !bonus->Activate(grade, cell_index))
        return false;
    // Only a bonus that activated is kept; it stays until UpdateActive finds it inactive or
    // ClearActive runs.
    _active.push_back(bonus);
    return true;
}

void CBonusHolder::UpdateActive()
{
    // A bonus's tick reaches into the field, which may apply or clear bonuses: walk a copy, so the list
    // changes only between the updates.
    const std::vector<std::shared_ptr<IBaseBonus>> running = _active;
    for (const std::shared_ptr<IBaseBonus>& bonus : running)
        bonus->Update();
    // A bonus applied during these updates is still active, so it stays and gets its first tick on
    // the next call.
    std::erase_if(_active, [](const std::shared_ptr<IBaseBonus>& bonus) { return !bonus->IsActive(); });
}

void CBonusHolder::DrawActive() const
{
    for (const std::shared_ptr<IBaseBonus>& bonus : _active)
        bonus->Draw();
}
