#pragma once

#include <optional>
#include <string>

#include "Project/GameField/Bonus/BaseBonus.h"

// A bonus that sends things on their way and waits until they have all arrived (the burner's flames, the
// sand clock's flyers). Each Update makes one move of its machine: prepare; then ticks while anything is
// under way; then two more frames to finish, so a run ends two frames after its last tick. A prepare that
// fails goes straight to the finish.
class CFlightBonus : public CBaseBonusImpl
{
public:
    using CBaseBonusImpl::CBaseBonusImpl;

    // On success the bonus keeps its cell and starts its machine afresh.
    bool Activate(int grade, int cell_index) override;
    void Update() final;

    int GetTargetCell() const { return _target_cell; }
    int GetUpdateState() const { return _update_state; }

protected:
    // Sets everything off; false when the bonus cannot act (it then ends without acting).
    virtual bool Prepare() = 0;
    // One tick of whatever is under way; false once nothing is left.
    virtual bool Tick() = 0;
    // Lets go of what the run made; the bonus then stops running.
    virtual void Finish() = 0;

private:
    int _target_cell = -1;
    int _update_state = 0;
};

// A bonus that chooses its cells once and releases them in waves, one wave per grade level (the magic wand,
// lightning, clover, bag and mixer). Prepare builds the ordered records; each wave (a stage) releases the
// records up to its target, then the bonus ticks until the wave's work is over and steps the next one. A
// grade g gives at most g waves; a wave whose stage has no entry in the grade table releases all that is
// left, and the bonus ends when a wave finds nothing left to release.
class CStageBonus : public CBaseBonusImpl
{
public:
    using CBaseBonusImpl::CBaseBonusImpl;

    bool Activate(int grade, int cell_index) override;
    void Update() final;

    int GetTargetCell() const { return _target_cell; }
    int GetUpdateState() const { return _update_state; }
    int GetStage() const { return _stage; }
    int GetReleased() const { return _released; }
    int GetStageDelay() const { return _stage_delay; }

protected:
    // Builds the records to act on; false when the bonus cannot act. The stage counter and the released
    // count start at 0 again.
    virtual bool Prepare() = 0;
    // How many records Prepare built.
    virtual int GetRecordCount() const = 0;
    // Where the stage's wave ends when the grade table has an entry for that stage, given the record count;
    // nothing when it has none.
    virtual std::optional<int> GetStageTarget(int stage, int count) const = 0;
    // Releases the records [first, last) in order (a wave's work starts from them).
    virtual void Release(int first, int last) = 0;
    // The frames a stage waits before its work, 0 for none.
    virtual int GetStageDelay(int stage) const
    {
        (void)stage;
        return 0;
    }
    // One tick of the current wave; false once its work is over, so the next wave is stepped.
    virtual bool Tick() = 0;
    // Drops the records and whatever the run made; the bonus then stops running.
    virtual void Finish() = 0;

    // The start of a delayed tick: true (busy) while no stage has started or its delay still runs. The
    // wave's work then starts on the delay-th tick after its step, or on the first without a delay.
    bool WaitForStage();
    // The share of the records a stage of a percentage table releases: count x percent(stage) / percent
    // at the activation grade, 100 standing in for a divisor of 0.
    static int ShareOf(int count, int stage_percent, int grade_percent);

private:
    // Releases the next wave; false when the grade's waves are done or nothing is left.
    bool StepStage();

    int _target_cell = -1;
    int _update_state = 0;
    int _stage = 0;
    int _released = 0;
    int _stage_delay = 0;
    bool _stage_started = false;
};
