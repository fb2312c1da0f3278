#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Project/GameField/Bonus/BonusStages.h"

class CPyro2;
class CSprite;

// One ball the wand turns into a multiball, with the picture that plays over it once its wave releases it.
struct WandChange
{
    int cell = -1;
    bool pending = true;
    std::shared_ptr<CSprite> sprite;
    bool has_emitter = false;
    int emitter_id = 0;
};

// The magic wand: turns balls all over the field into multiballs, those on puzzle cells first, in one wave
// per grade level. It needs no target. Made for one use by the bonus holder.
class CMagicWandBonus : public CStageBonus
{
public:
    // A grade: the balls changed in all, and how many of them go to puzzle cells first.
    struct Grade
    {
        int balls_replace = 1;
        int puzzles_replace = 1;
    };

    CMagicWandBonus() : CStageBonus("MagicWand2") {}

    void Draw() override;

    const std::vector<WandChange>& GetChanges() const { return _changes; }

protected:
    void LoadGrades(const CXMLNode& node) override;
    bool Prepare() override;
    int GetRecordCount() const override { return static_cast<int>(_changes.size()); }
    std::optional<int> GetStageTarget(int stage, int count) const override;
    void Release(int first, int last) override;
    bool Tick() override;
    void Finish() override;

private:
    void AddChange(int cell_index);

    std::vector<WandChange> _changes;
    std::shared_ptr<CPyro2> _particles;
    std::map<int, Grade> _grades;
    GraphicsDesc _change_effect;
    std::string _particle_alias;
};
