#include "Project/GameField/GameTimer.h"

#include <algorithm>
#include <cmath>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_dialog.h"
#include "Gui/gui_label.h"
#include "Gui/gui_progress.h"
#include "Project/Statistics/User.h"

CGameTimer* g_GameTimer = nullptr;
CMoveCounter* g_MoveCounter = nullptr;

namespace
{

const char* const kTimeLeftSound = "time_left";
const char* const kWarningSound = "time_warning";

// How often the warning sounds at each level: every 10 s, every 3 s, and at the last level as soon as the
// lamp's blink has ended.
std::uint32_t WarningPeriod(int level)
{
    switch (level)
    {
    case 1:
        return 10000;
    case 2:
        return 3000;
    default:
        return 1;
    }
}

void QueueWarningSound()
{
    if (g_SoundManager)
        g_SoundManager->PlaySound(kWarningSound);
}

// The dialog's own shared pointer to one of its controls, so the control lives on with whoever keeps it;
// null for no control (or one the dialog has not listed yet).
template <typename T> std::shared_ptr<T> Shared(const CBaseDialog& dialog, T* control)
{
    if (!control)
        return nullptr;
    for (const auto& held : dialog.GetControls())
        if (held.get() == control)
            return std::shared_ptr<T>(held, control);
    return nullptr;
}

} // namespace

void CGameTimer::CheckBar() const
{
    // Named as the check line in the log has always named it.
    const CMenuProgressBar* time_bar_ = _time_bar.get();
    VERIFY_THROW(time_bar_ != NULL);
}

void CGameTimer::BindControls(const CBaseDialog& dialog)
{
    auto bar = Shared(dialog, dialog.GetControl<CMenuProgressBar>("ID_TIMER_BAR"));
    auto danger_off = Shared(dialog, dialog.FindControl<CMenuImage>("ID_DANGER_OFF"));
    auto danger = Shared(dialog, dialog.FindControl<CMenuImage>("ID_DANGER"));
    _time_bar = bar;
    _danger_off = danger_off;
    _danger = danger;
    CheckBar();
    _time_bar->SetMin(static_cast<int>(_min_pos));
    _time_bar->SetMax(static_cast<int>(_max_pos));
    _time_bar->SetPosition(static_cast<int>(_cur_pos));
    _step.Reset();
    SetSound("");
    SetWarning(0);
    _mode = tmStopped;
}

void CGameTimer::Unbind()
{
    _time_bar.reset();
    _danger_off.reset();
    _danger.reset();
}

float CGameTimer::Clamped(float pos) const
{
    // Not std::clamp: a range whose maximum lies a little below its minimum is let through by the level
    // check, and then the minimum wins.
    return std::max(_min_pos, std::min(pos, _max_pos));
}

void CGameTimer::Load(const CXMLNode& level_root)
{
    CheckBar();
    CXMLNode timer_node = level_root.SelectNode("State");
    VERIFY_THROW(timer_node.IsValid());

    // Named as the check lines in the log have always named them.
    float min_pos_ = timer_node.GetAttributeFloat("min", 0.0f);
    float max_pos_ = timer_node.GetAttributeFloat("max", 1.0f);
    VERIFY(min_pos_ <= max_pos_ + 1.0f);
    if (max_pos_ + 1.0f < min_pos_)
        max_pos_ = min_pos_ + 1.0f;
    const float start_pos_ = timer_node.GetAttributeFloat("pos", 0.0f);
    VERIFY(min_pos_ <= start_pos_);
    VERIFY(start_pos_ <= max_pos_);
    _min_pos = min_pos_;
    _max_pos = max_pos_;
    _start_pos = Clamped(start_pos_);

    _delta = timer_node.GetAttributeFloat("delta", 1.0f);
    _delay = timer_node.GetAttributeInt("delay", 1000);
    if (_delta > 0.0f)
        GetLog().Warning(
            "Warning: level State delta=\"%g\" is positive; levels count down (a negative delta), "
            "so this bar rises towards max and the time never runs out",
            static_cast<double>(_delta));

    _time_bar->SetMin(static_cast<int>(_min_pos));
    _time_bar->SetMax(static_cast<int>(_max_pos));
    _time_bar->SetPosition(static_cast<int>(_start_pos));
    _cur_pos = _start_pos;
    SetMode(tmStopped);
    _frozen = false;
    _pending = 0.0f;
    // Filling starts at the empty end.
    SetMode(tmFilling);
}

void CGameTimer::Update()
{
    CheckBar();
    switch (_mode)
    {
    case tmRunning:
        RunningStep();
        break;
    case tmFilling:
        FillStep();
        break;
    case tmTallying:
        TallyStep();
        break;
    default:
        break;
    }
    _sound.Update();
    WarningStep();
}

void CGameTimer::ShowPosition()
{
    _time_bar->SetPosition(static_cast<int>(_cur_pos));
}

void CGameTimer::RunningStep()
{
    bool moved = false;
    if (_step.IsExpired() && !_frozen)
    {
        _step.Restart(static_cast<std::uint32_t>(_delay));
        _cur_pos += _delta;
        moved = true;
    }
    if (_pending != 0.0f)
    {
        // Added time flows back against the running direction, at most a hundredth of the bar a tick, and
        // waits while less than 1.0 of room is free.
        const float room = CountsDown() ? _max_pos - _cur_pos : _cur_pos - _min_pos;
        if (room >= 1.0f)
        {
            const float s = std::min({std::max(_max_pos * 0.01f, 0.5f), room, _pending});
            _cur_pos += CountsDown() ? s : -s;
            _pending -= s;
            moved = true;
        }
    }
    if (!moved)
        return;
    _cur_pos = Clamped(_cur_pos);
    ShowPosition();
    // Multiplied before dividing, so a bar at exactly 30 of 100 is at 30 %, not a rounding above it.
    const float percent =
        _max_pos == _min_pos ? 100.0f : (_cur_pos - _min_pos) * 100.0f / (_max_pos - _min_pos);
    if (CountsDown() && _cur_pos < _min_pos - _delta)
        SetWarning(0); // less than one step left: the level is as good as over
    else if (percent <= 10.0f)
        SetWarning(3);
    else if (percent <= 20.0f)
        SetWarning(2);
    else if (percent <= 30.0f)
        SetWarning(1);
    else
        SetWarning(0);
}

float CGameTimer::MoveAHundredth(float direction)
{
    // The fill and the tally go on while the timer is paused: the game field pauses it every frame of the
    // level's start and end sequences, often in the same millisecond the last step restarted the watch.
    if (_step.GetState() != swPaused && !_step.IsExpired())
        return 0.0f;
    const float before = _cur_pos;
    _cur_pos = Clamped(_cur_pos + direction * (_max_pos - _min_pos) * 0.01f);
    ShowPosition();
    _step.Restart(1);
    return std::fabs(_cur_pos - before);
}

void CGameTimer::FillStep()
{
    if (CountsDown() ? _cur_pos >= _start_pos : _cur_pos <= _start_pos)
    {
        _step.Reset();
        SetMode(tmRunning);
        return;
    }
    MoveAHundredth(CountsDown() ? 1.0f : -1.0f);
}

void CGameTimer::TallyStep()
{
    if (CountsDown() ? _cur_pos <= _min_pos : _cur_pos >= _max_pos)
    {
        _step.Reset();
        SetMode(tmStopped);
        return;
    }
    _tally += MoveAHundredth(CountsDown() ? -1.0f : 1.0f);
}

void CGameTimer::Pause(bool pause)
{
    if (pause)
        _step.Pause();
    else
        _step.Resume();
}

void CGameTimer::SetMode(int mode)
{
    _mode = mode;
    switch (mode)
    {
    case tmStopped:
        _step.Reset();
        SetSound("");
        SetWarning(0);
        break;
    case tmRunning:
        _step.Restart(static_cast<std::uint32_t>(_delay));
        SetSound("");
        break;
    case tmFilling:
        _step.Restart(1);
        _cur_pos = EmptyEnd();
        SetSound("");
        SetWarning(0);
        break;
    case tmTallying:
        _step.Restart(1);
        SetSound(kTimeLeftSound);
        SetWarning(0);
        break;
    default:
        break;
    }
}

void CGameTimer::SetSound(const std::string& alias)
{
    if (alias.empty())
    {
        // The sample stays, so the loop's next update can stop its channel.
        _sound.SetState(slStop);
        return;
    }
    _sound.SetSample(alias);
    _sound.SetLooping(true);
    _sound.SetState(slPlay);
}

void CGameTimer::SetWarning(int level)
{
    _warning_level = level;
    if (_danger_off)
        _danger_off->SetVisible(level == 0);
    if (_danger)
        _danger->SetVisible(level != 0);
    if (level != 0 && !_warning_on)
    {
        _warning_on = true;
        if (_danger)
            _danger->PlayAnimation();
        QueueWarningSound();
        _warning_clock.Restart(WarningPeriod(level));
    }
    else if (level == 0 && _warning_on)
    {
        _warning_on = false;
        if (_danger)
            _danger->FinishAnimationLoop();
    }
}

void CGameTimer::WarningStep()
{
    const bool blinking = _danger && _danger->IsAnimating();
    if (_warning_on && _warning_clock.IsExpired() && !blinking)
    {
        if (_danger_off)
            _danger_off->SetVisible(false);
        if (_danger)
        {
            _danger->SetVisible(true);
            _danger->PlayAnimation();
        }
        QueueWarningSound();
        _warning_clock.Restart(WarningPeriod(_warning_level));
    }
    // Between two blinks the quiet lamp shows.
    if (_danger && !_danger->IsAnimating() && _danger->IsVisible())
    {
        if (_danger_off)
            _danger_off->SetVisible(true);
        _danger->SetVisible(false);
    }
}

void CGameTimer::SaveState(CSavedLevel& saved) const
{
    // Whole seconds only: the fraction of a second left on the bar is dropped.
    if (_mode == tmFilling)
        saved.remained_time = static_cast<int>(_start_pos - _min_pos + _pending) * 1000;
    else if (_mode <= tmTallying)
        saved.remained_time = static_cast<int>(_cur_pos - _min_pos + _pending) * 1000;
}

void CGameTimer::LoadState(const CSavedLevel& saved)
{
    CheckBar();
    // The level's load has begun the fill at the empty end; it now runs up to the saved time.
    _start_pos = static_cast<float>(saved.remained_time / 1000) + _min_pos;
    if (_start_pos > _max_pos)
    {
        _pending = _start_pos - _max_pos;
        _start_pos = _max_pos;
    }
    else
        _pending = 0.0f;
    _time_bar->SetPosition(static_cast<int>(_start_pos));
}

FloatPoint CGameTimer::GetBarPosition() const
{
    CheckBar();
    // The bar may not have been drawn since it last moved.
    _time_bar->Refresh();
    return _time_bar->GetIndicatorEnd();
}

float CGameTimer::TakeTally()
{
    const float tally = _tally;
    _tally = 0.0f;
    return tally;
}

void CMoveCounter::Load(const CXMLNode& level_root)
{
    CXMLNode timer_node = level_root.SelectNode("State");
    VERIFY_THROW(timer_node.IsValid());
    _moves = timer_node.GetAttributeInt("moves", 10);
    _moves_left = _moves;
    if (_panel)
        _panel->SetMoves(_moves_left);
}

void CMoveCounter::Decrement()
{
    if (_moves_left <= 0)
        return;
    --_moves_left;
    if (_panel)
        _panel->DecrementMoves();
}

void CMoveCounter::SaveState(CSavedLevel& saved) const
{
    saved.moves_left = _moves_left;
}

void CMoveCounter::LoadState(const CSavedLevel& saved)
{
    _moves_left = saved.moves_left;
    if (_panel)
        _panel->SetMoves(_moves_left);
}

FloatPoint CMoveCounter::GetBodyPos() const
{
    return _panel ? _panel->GetBodyMiddlePos() : FloatPoint(0.0f, 0.0f);
}

FloatPoint CMoveCounter::GetHeadPos() const
{
    return _panel ? _panel->GetHeadPos() : FloatPoint(0.0f, 0.0f);
}

bool CMoveCounter::IsPanelBusy() const
{
    return _panel && _panel->IsBusy();
}

void CMoveCounter::SetFastSteps()
{
    if (_panel)
        _panel->SetFast(true);
}
