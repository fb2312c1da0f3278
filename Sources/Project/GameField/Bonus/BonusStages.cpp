/*
 * Drives the two bonus state machines, one state move per Update. A flight bonus prepares and
 * ticks until Tick reports nothing left. It then spends one frame in kStep before finishing. A
 * stage bonus prepares, then alternates stepping a wave and ticking it until a step finds no wave
 * left. Finish and SetActive(false) run in the same Update, so the holder drops the bonus at the
 * end of that tick.
 */
#include "Project/GameField/Bonus/BonusStages.h"

#include <algorithm>

namespace
{

// The machines' states: prepare, between waves (or done flying), ticking, finish.
constexpr int kPrepare = 0;
constexpr int kStep = 1;
constexpr int kTick = 2;
constexpr int kFinish = 3;

} // namespace

bool CFlightBonus::Activate(int grade, int cell_index)
{
    if (!CBaseBonusImpl::Activate(grade, cell_index))
        return false;
    _target_cell = cell_index;
    _update_state = kPrepare;
    return true;
}

void CFlightBonus::Update()
{
    switch (_update_state)
    {
    case kPrepare:
        // A failed prepare goes to kFinish, and the finish itself happens on the next Update.
        _update_state = Prepare() ? kTick : kFinish;
        break;
    case kStep:
        _update_state = kFinish;
        break;
    case kTick:
        if (!Tick())
            _update_state = kStep;
        break;
    default:
        Finish();
        SetActive(false);
        break;
    }
}

bool CStageBonus::Activate(int grade, int cell_index)
{
    if (!CBaseBonusImpl::Activate(grade, cell_index))
        return false;
    _target_cell = cell_index;
    _update_state = kPrepare;
    // All wave counters start again, so the first step is always stage 1.
    _stage = 0;
    _released = 0;
    _stage_delay = 0;
    _stage_started = false;
    return true;
}

void CStageBonus::Update()
{
    switch (_update_state)
    {
    case kPrepare:
        _stage = 0;
        _released = 0;
        _update_state = Prepare() ? kStep : kFinish;
        break;
    case kStep:
        _update_state = StepStage() ? kTick : kFinish;
        break;
    case kTick:
        if (!Tick())
            _update_state = kStep;
        break;
    default:
        Finish();
        SetActive(false);
        break;
    }
}

bool CStageBonus::StepStage()
{
    // The pre-increment makes the first wave stage 1, so grade g allows stages 1 to g. Example
    // with grade 2 and 10 records: stage 1 has target 4 and releases [0,4); stage 2 has no entry
    // and releases [4,10); stage 3 exceeds the grade and returns false.
    const int stage = ++_stage;
    if (stage > GetGrade())
        return false;
    const int count = GetRecordCount();
    if (_released >= count)
        return false;
    const int target = GetStageTarget(stage, count).value_or(count);
    // The target is clamped so that Release never runs past the end. _released still takes the
    // unclamped target, so an oversized target makes the next step stop at the count check.
    const int last = std::min(target, count);
    if (_released < last)
        Release(_released, last);
    // A table whose waves shrink never releases a record twice.
    _released = std::max(_released, target);
    // The first wave's sound was already played by Activate.
    if (stage >= 2)
        PlaySample();
    _stage_delay = GetStageDelay(stage);
    _stage_started = true;
    return true;
}

bool CStageBonus::WaitForStage()
{
    if (!_stage_started)
        return true;
    if (_stage_delay > 0)
        --_stage_delay;
    // With a delay of 10, the ticks after a step count 9, 8 down to 0, so the tenth tick returns
    // false and the work starts there; with no delay the first tick does.
    return _stage_delay > 0;
}

int CStageBonus::ShareOf(int count, int stage_percent, int grade_percent)
{
    const int divisor = grade_percent == 0 ? 100 : grade_percent;
    // Integer division rounds down: ShareOf(7, 50, 0) gives 7 x 50 / 100 = 3.
    return count * stage_percent / divisor;
}
