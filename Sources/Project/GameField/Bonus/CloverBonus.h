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

// One ball the clover repaints: its cell, its burst and the picture that plays over it while it changes.
struct CloverChange
{
    int cell = -1;
    bool has_emitter = false;
    int emitter_id = 0;
    std::shared_ptr<CSprite> sprite;
    bool pending = true;
    bool changed = false;
    bool animating = false;
};

// The clover: the first click picks a colour (the field keeps it), the second, on a ball of another colour,
// repaints the nearest share of that colour's balls into the picked one, wave by wave, a burst and a
// picture on each. A wave's changes wait until their pictures have played; the last wave also waits for the
// bursts to fade, though never longer than a few seconds.
class CCloverBonus : public CStageBonus
{
public:
    CCloverBonus();
    ~CCloverBonus() override;

    bool CanApply(int grade, int cell_index) override;
    void Draw() override;
    void GetAffectedCells(int cell_index, std::vector<int>& cells) const override;

    const std::vector<CloverChange>& GetChanges() const { return _changes; }

    // The most frames the last wave waits for its bursts (about five seconds).
    static constexpr int kMaxBurstWait = 300;

protected:
    void LoadGrades(const CXMLNode& node) override;
    bool Prepare() override;
    int GetRecordCount() const override { return static_cast<int>(_changes.size()); }
    std::optional<int> GetStageTarget(int stage, int count) const override;
    void Release(int first, int last) override;
    int GetStageDelay(int stage) const override;
    bool Tick() override;
    void Finish() override;

private:
    std::vector<CloverChange> _changes;
    int _target_type = 0;
    int _divisor = 100;
    std::shared_ptr<CPyro2> _particles;
    int _burst_wait = 0;
    std::map<int, int> _change_percent;
    std::string _pyro;
    GraphicsDesc _effect;
};
