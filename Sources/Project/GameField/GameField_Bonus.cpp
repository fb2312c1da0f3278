// The bonuses on the field: using, cancelling and applying them, and the groups of like balls they ask for.
#include "Project/GameField/GameField.h"

#include <algorithm>
#include <string>

#include "Engine/engine_log.h"
#include "Gui/gui_sound.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Bonus/BaseBonus.h"
#include "Project/GameField/Bonus/PulseValue.h"
#include "Project/GameField/People.h"

namespace
{

void PlayFieldSound(const char* alias)
{
    if (g_SoundManager)
        g_SoundManager->PlaySound(alias);
}

} // namespace

// Starts the given bonus and always returns true. A targeted bonus takes its credit now and keeps
// the grade it got, so CancelBonus can give the same back. It then waits, with its own cursor, for
// ApplyWaitingBonus. Any other bonus that has a resource type is applied at once with no cell
// (-1). A type without one only plays the select sound.
bool CGameField::UseBonus(int bonus_type)
{
    VERIFY(!_player_selecting_chain);
    _player_selecting_chain = false;
    _chain.Clear();
    // A bonus that still waits for its click gives its credit back first, or the credit would be lost.
    CancelBonus();

    BonusEvent event{0, _statistics.stats.time, 0};
    const int res_type = BonusResourceType(bonus_type);
    if (IsTargetedBonus(bonus_type))
    {
        // Without a credits service the bonus runs at grade 0.
        const int grade = g_BonusCredits ? g_BonusCredits->Take(res_type) : 0;
        _waiting_bonus_type = bonus_type;
        _waiting_bonus_grade = grade;
        // A clover colour of 0 means none is picked yet, so the first click in ApplyWaitingBonus
        // picks it.
        if (bonus_type == btClover)
            _clover_colour = 0;
        _bonus_holder.Select(bonus_type, grade);
        _bonus_waits_for_click = true;
        SetCursor(_bonus_holder.GetCursorName());
    }
    else if (res_type != 0)
    {
        event.type = bonus_type;
        event.grade = g_BonusCredits ? g_BonusCredits->Take(res_type) : 0;
        _bonus_holder.Apply(bonus_type, event.grade, -1);
        _bonus_running = true;
        // Only lightning lets the field refill while the bonus runs.
        _refill_during_bonus = bonus_type == btLightning;
    }
    PlayFieldSound("bn_select");
    if (_bonus_running)
    {
        _statistics.stats.AddBonusUse(event);
        if (g_People)
            g_People->OnResourcesCollected(event, _statistics);
    }
    StopMoveHint();
    return true;
}

// Returns false when no bonus waits. Otherwise it returns the credit at the grade that was taken
// and clears the waiting state and cursor. It restarts the move hint countdown only when the field
// still has moves.
bool CGameField::CancelBonus()
{
    if (_waiting_bonus_type == 0)
        return false;
    if (g_BonusCredits)
        g_BonusCredits->GiveBack(BonusResourceType(_waiting_bonus_type), _waiting_bonus_grade);
    _waiting_bonus_type = 0;
    _waiting_bonus_grade = 0;
    _bonus_waits_for_click = false;
    // The preview of the cancelled bonus would otherwise stay on the cell until the mouse leaves it.
    _highlight.SetAffectedCells({});
    SetCursor("default");
    PlayFieldSound("bn_cancel");
    if (_moves_count > 0)
        StartMoveHintCountdown();
    return true;
}

// Returns true only once the waiting bonus is spent on the cell under the point. Points off the
// field or on unselectable cells fail silently, and a cell the bonus refuses plays the mismatch
// sound. In every failing case the bonus keeps waiting for another click.
bool CGameField::ApplyWaitingBonus(float x, float y)
{
    if (_waiting_bonus_type == 0 || !g_LevelCfg)
        return false;
    const int cell = g_LevelCfg->PointToCell(x, y);
    if (!IsValid(cell) || !IsSelectable(cell))
        return false;
    if (!_bonus_holder.CanApply(_waiting_bonus_type, _waiting_bonus_grade, cell))
    {
        PlayFieldSound("it_mismatch");
        return false;
    }
    const int ball_type = _BallsField.GetBallGraphType(cell);
    if (_waiting_bonus_type == btClover && _clover_colour == 0)
    {
        // The first click picks the colour; the clover waits for the ball it repaints.
        PlayFieldSound("bn_select");
        _clover_colour = ball_type;
        SetCursor(std::to_string(ball_type));
        return false;
    }

    _bonus_holder.Apply(_waiting_bonus_type, _waiting_bonus_grade, cell);
    _refill_during_bonus = _waiting_bonus_type == btLightning;
    // A bag keeps the clicked ball's colour out of the refill; 0 excludes none.
    _refill_excluded = _waiting_bonus_type == btBag ? ball_type : 0;
    const BonusEvent event{_waiting_bonus_type, _statistics.stats.time, _waiting_bonus_grade};
    _statistics.stats.AddBonusUse(event);
    if (g_People)
        g_People->OnResourcesCollected(event, _statistics);
    // The waiting state is cleared only after the event has been built from it.
    _waiting_bonus_grade = 0;
    SetCursor("default");
    _waiting_bonus_type = 0;
    _highlight.SetAffectedCells({});
    _bonus_running = true;
    return true;
}

void CGameField::OnBonusAcquired(const BonusEvent& event)
{
    BonusEvent gained = event;
    gained.time = _statistics.stats.time;
    _statistics.stats.AddBonusGain(gained);
    if (g_People)
        g_People->OnBonusAcquired(gained);
    const int res_type = BonusResourceType(gained.type);
    if (res_type != 0)
        RequestHint(200 + 10 * (res_type - rtSandClock) + gained.grade);
}

// Fills cells with the group that holds the cell and sets colour; colour is left unchanged when
// cells comes back empty. Only groups holding an ordinary ball count, and labels with index 0 or
// out of range are skipped. A plain ball in no such group forms a group of one.
void CGameField::GetBallGroup(int cell_index, std::vector<int>& cells, int& colour)
{
    cells.clear();
    if (!_BallsField.InField(cell_index))
        return;

    // The cell's groups by ascending colour; of equally large ones the lowest colour stays.
    const MoveGroup* best = nullptr;
    if (static_cast<std::size_t>(cell_index) < _cell_labels.size())
        for (const auto& [group_colour, index] : _cell_labels[static_cast<std::size_t>(cell_index)])
        {
            if (index <= 0 || static_cast<std::size_t>(index) >= _move_groups.size())
                continue;
            const MoveGroup& group = _move_groups[static_cast<std::size_t>(index)];
            if (group.has_ordinary && (!best || group.cells.size() > best->cells.size()))
                best = &group;
        }
    if (best && !best->cells.empty())
    {
        for (const HitCell& hit : best->cells)
            cells.push_back(hit.cell_index);
        colour = best->colour;
        return;
    }

    if (_BallsField.HasBall(cell_index) && !_BallsField.IsBoxed(cell_index) &&
        !_BallsField.IsMultiBall(cell_index))
    {
        const int type = _BallsField.GetBallGraphType(cell_index);
        const BallDesc* ball_type = _BallsField.FindBallType(type);
        VERIFY_THROW(ball_type != NULL);
        cells.push_back(cell_index);
        colour = type;
    }
}

void CGameField::Reserved(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t e)
{
    (void)a;
    (void)b;
    (void)c;
    (void)d;
    (void)e;
}

void CPulseValue::Start(float start, float end, float steps)
{
    _active = true;
    _value = start;
    _lower = std::min(start, end);
    _upper = std::max(start, end);
    // The step is spread so that steps updates carry the value from start to end: Start(0, 1, 4)
    // gives a step of 0.25.
    _step = (end - start) / steps;
}

// Bounces between the bounds: with a step of 0.25 from 0, four updates reach 1, the value is
// clamped there and the step turns to -0.25.
void CPulseValue::Update()
{
    if (!_active)
        return;
    _value += _step;
    if (_step > 0.0f && _value >= _upper)
    {
        _value = _upper;
        _step = -_step;
    }
    else if (_step < 0.0f && _value <= _lower)
    {
        _value = _lower;
        _step = -_step;
    }
}
