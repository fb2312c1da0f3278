#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Project/GameField/Bonus/BonusStages.h"

class CSprite;

// One ball the lightning strikes: after its wave releases it, it waits a moment, shows its bolt and then
// destroys what it struck.
struct LightningStrike
{
    // Waiting, the bolt showing, done.
    enum EState
    {
        lsWaiting = 0,
        lsStriking = 1,
        lsDone = 2,
    };

    int cell = -1;
    std::shared_ptr<CSprite> bolt;
    std::shared_ptr<CSprite> joint;
    int countdown = 0;
    bool started = true;
    int state = lsWaiting;
    bool pending = true;
};

// The lightning: strikes balls all over the field one by one, those on puzzle cells first and then locked or
// boxed ones, in one wave per grade level. It needs no target; the field refills behind it while it strikes.
// Made for one use by the bonus holder.
class CLightningBonus : public CStageBonus
{
public:
    // A grade: the strikes in all, of them how many on puzzle cells and then on locked or boxed balls.
    struct Grade
    {
        int max_kill = 5;
        int puzzle_kill = 1;
        int locked_kill = 1;
    };

    CLightningBonus() : CStageBonus("Lightning") {}

    void Draw() override;

    const std::vector<LightningStrike>& GetStrikes() const { return _strikes; }

protected:
    void LoadGrades(const CXMLNode& node) override;
    bool Prepare() override;
    int GetRecordCount() const override { return static_cast<int>(_strikes.size()); }
    std::optional<int> GetStageTarget(int stage, int count) const override;
    void Release(int first, int last) override;
    int GetStageDelay(int stage) const override { return stage >= 2 ? 20 : 0; }
    bool Tick() override;
    void Finish() override { _strikes.clear(); }

private:
    void AddStrike(int cell_index);

    std::vector<LightningStrike> _strikes;
    GraphicsDesc _joint_effect;
    GraphicsDesc _bolt_effect;
    std::map<int, Grade> _grades;
};
