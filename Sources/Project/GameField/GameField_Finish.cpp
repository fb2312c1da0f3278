#include <algorithm>

#include "Engine/engine_log.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_random.h"
#include "Gui/gui_sound.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/GameField.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Project/Graph/Effect.h"

namespace
{

// The sweep reaches a new cell every third tick.
constexpr int kSweepTicks = 3;
// A hit sweeping a cell breaks everything on it.
constexpr int kSweepPower = 6;
// What one puzzle layer left pays when the sweep breaks it, under an ordinary ball and under a bonus ball.
constexpr int kSweepTileBonus = 100;
constexpr int kSweepBonusTileBonus = 25;

// The sweep's sound counters: every cell, and the boxes, locks and puzzles among them. A counter starts
// above its limit, so the first of each kind sounds; after that one in (limit + 1).
enum ESweepSound
{
    kSweepCells = 0,
    kSweepBoxes = 1,
    kSweepLocks = 2,
    kSweepPuzzles = 3,
};
constexpr int kSweepSoundStart = 5;
constexpr int kSweepCellLimit = 5;
constexpr int kSweepKindLimit = 3;

constexpr int kFinishMusicVolume = 33;
constexpr int kFullMusicVolume = 100;
constexpr std::uint32_t kFinishSoundWait = 500;

constexpr int kMoveBonusPerMove = 100;
constexpr float kMoveLabelSpeed = 0.8f;
constexpr int kMoveLabelDelay = 192;

// Bonus resource types 10 to 17 and the bonus each pays for.
constexpr int kFirstBonusResType = 10;
constexpr int kBonusTypeOfResType[] = {5, 1, 8, 3, 6, 4, 2, 7};

bool IsBonusResType(int res_type)
{
    return res_type >= kFirstBonusResType && res_type < kFirstBonusResType + 8;
}

bool EffectsRunning()
{
    return g_EffectCounter && g_EffectCounter->IsRunning();
}

// Counts one more of a kind; true when this one may sound.
bool CountForSound(int& counter, int limit)
{
    if (++counter <= limit)
        return false;
    counter = 0;
    return true;
}

} // namespace

bool CGameField::IsGoalReached() const
{
    if (_bonus_level)
        return (g_MoveCounter && g_MoveCounter->GetMovesLeft() == 0) || _BallsField.AllBonusTypesMaxed();
    const CLevelStats& stats = _statistics.stats;
    return _finisher_goal || stats.n_puzzles_broke == stats.info.n_puzzles;
}

bool CGameField::IsLevelDone() const
{
    if (!IsGoalReached())
        return false;
    if (_BallsField.HasMovingChain() || _BallsField.HasMovingBalls() || EffectsRunning() ||
        _bonus_holder.HasActive())
        return false;
    if (_BallsField.HasBallInAction(gosDead) || _BallsField.HasBallInAction(gosExplosion))
        return false;
    return !_bonus_level || !g_MoveCounter || !g_MoveCounter->IsPanelBusy();
}

void CGameField::PrepareFinishSweep()
{
    const int count = g_LevelCfg->GetCellCount();
    _sweep_table.assign(static_cast<std::size_t>(std::max(count, 0)), SweepEntry{});
    _sweep_sounds.fill(kSweepSoundStart);

    // A serpentine from the top-left corner: even rows left to right, odd rows back.
    const int width = g_LevelCfg->GetWidth();
    int t = 0;
    for (int y = 0; y < g_LevelCfg->GetHeight(); ++y)
        for (int i = 0; i < width; ++i)
        {
            const int x = y % 2 == 0 ? i : width - 1 - i;
            const int cell = g_LevelCfg->CellIndex(static_cast<float>(x), static_cast<float>(y));
            if (!_BallsField.IsValid(cell))
                continue;
            // A closed cell opens before the sweep gets there, so every cell is swept; a wall keeps its own.
            if (!_BallsField.IsEnabled(cell))
                _BallsField.EnableCell(cell);
            SweepEntry& entry = _sweep_table[static_cast<std::size_t>(cell)];
            entry.countdown = t;
            entry.active = true;
            t += kSweepTicks;
        }
}

bool CGameField::StepFinishSweep()
{
    bool running = false;
    for (std::size_t i = 0; i < _sweep_table.size(); ++i)
    {
        SweepEntry& entry = _sweep_table[i];
        if (!entry.active)
            continue;
        running = true;
        if (entry.countdown > 0)
        {
            --entry.countdown;
            continue;
        }
        const int cell = static_cast<int>(i);
        if (_tiles.HasTile(cell) && _BallsField.HasBall(cell))
        {
            if (const BallDesc* type = _BallsField.FindBallType(_BallsField.GetBallGraphType(cell)))
            {
                const int bonus = _tiles.GetLayersLeft(cell) *
                                  (IsBonusResType(type->res_type) ? kSweepBonusTileBonus : kSweepTileBonus);
                AwardChainCell(ChainYieldInfo{type->res_type, bonus, bonus}, cell, nullptr);
            }
        }

        // A sweep breaking a cell every third tick would drown everything else: only some cells sound.
        bool may_sound = false;
        if (_BallsField.IsBoxed(cell))
            may_sound = CountForSound(_sweep_sounds[kSweepBoxes], kSweepKindLimit) || may_sound;
        if (_BallsField.IsLocked(cell))
            may_sound = CountForSound(_sweep_sounds[kSweepLocks], kSweepKindLimit) || may_sound;
        if (_tiles.HasTile(cell))
            may_sound = CountForSound(_sweep_sounds[kSweepPuzzles], kSweepKindLimit) || may_sound;
        may_sound = CountForSound(_sweep_sounds[kSweepCells], kSweepCellLimit) || may_sound;

        const bool was_muted = g_SoundManager && g_SoundManager->IsMuted();
        if (!may_sound && g_SoundManager)
            g_SoundManager->SetMuted(true);
        KillCell(cell, kSweepPower, true);
        if (g_SoundManager)
            g_SoundManager->SetMuted(was_muted);

        entry.active = false;
        entry.countdown = 0;
    }
    return running;
}

bool CGameField::UpdateFinishLevel(bool start)
{
    if (start)
    {
        StartFinishLevel();
        return true;
    }

    switch (_finish_phase)
    {
    case 1:
        PayMovesLeft();
        return true;
    case 2:
        if (!EffectsRunning())
        {
            if (g_GameScene)
                g_GameScene->LimitMusicVolume(kFinishMusicVolume);
            _finish_phase = 3;
        }
        return true;
    case 3:
        _finish_sound.SetSample("end_level");
        _finish_sound.SetState(slPlay);
        _finish_sound.Update();
        _finish_watch.Restart(kFinishSoundWait);
        _finish_phase = 4;
        return true;
    case 4:
        // Without a sound device the sample never plays, and the wait ends with the stopwatch.
        if (_finish_watch.IsExpired() && !_finish_sound.IsPlaying())
            StartLevelReward();
        return true;
    case 5:
        TallyTimeLeft();
        return true;
    case 6:
        if (!EffectsRunning())
        {
            HideField();
            _finish_phase = 7;
        }
        return true;
    case 7:
        if (_appearer.IsRunning())
            return true;
        _move_hint.Reset();
        _finish_phase = 0;
        return false;
    default:
        return false;
    }
}

void CGameField::StartFinishLevel()
{
    Stop();
    _move_hint.Hide();
    _statistics.stats.was_finish_move = _finisher_goal;
    if (!_bonus_level && g_People)
    {
        g_People->OnLevelComplete(_statistics);
        g_People->AwardLevelResources(_statistics);
    }
    if (_bonus_level && g_MoveCounter && g_MoveCounter->GetMovesLeft() > 0)
    {
        AwardMoveBonus();
        g_MoveCounter->SetFastSteps();
        g_MoveCounter->Decrement();
        _finish_phase = 1;
    }
    else
    {
        _finish_phase = 2;
    }
}

void CGameField::PayMovesLeft()
{
    // The moves left are paid one by one, each as the mover panel has shown the last one go.
    if (!g_MoveCounter || g_MoveCounter->GetMovesLeft() == 0)
        _finish_phase = 2;
    else if (!g_MoveCounter->IsPanelBusy())
    {
        AwardMoveBonus();
        g_MoveCounter->Decrement();
    }
}

void CGameField::StartLevelReward()
{
    _score_labels.Clear();
    _finish_watch.Reset();
    if (g_GameScene)
        g_GameScene->RaiseMusicVolume(kFullMusicVolume);
    if (_bonus_level)
    {
        ComputeUpgradeLevels();
        HideField();
        _finish_phase = 6;
        return;
    }
    if (_statistics.stats.bonus_res_type == 0)
        ChooseLevelResource();
    if (g_GameTimer)
        g_GameTimer->SetMode(tmTallying);
    if (g_GameScene)
        g_GameScene->PlayBonusResourceEffect();
    _finish_phase = 5;
}

void CGameField::TallyTimeLeft()
{
    if (!g_GameTimer || g_GameTimer->GetMode() == tmStopped)
    {
        HideField();
        _finish_phase = 6;
        return;
    }
    // The time left runs off the bar into the chosen resource, more of it on later levels.
    const float tallied = g_GameTimer->TakeTally();
    int multiplier = 0;
    if (g_GameCfg)
        g_GameCfg->GetInt("bonus_res_multiplier", multiplier);
    const int level = g_User ? g_User->GetSlot().level : 0;
    const int base = static_cast<int>(static_cast<float>(multiplier) * tallied);
    _statistics.stats.bonus_res_amount += static_cast<int>((static_cast<float>(level) * 0.02f + 1.0f) * base);
}

void CGameField::AwardMoveBonus()
{
    std::vector<int> candidates;
    for (int type = 1; type <= 3; ++type)
        if (g_Resources && g_Resources->IsEnabled(type))
            candidates.push_back(type);
    // Money comes up most, food least.
    if (candidates.size() == 3)
        candidates.insert(candidates.end(), {candidates[0], candidates[0], candidates[1]});
    else if (candidates.size() == 2)
        candidates.push_back(candidates[0]);
    if (candidates.empty())
        return;

    const int type =
        candidates[static_cast<std::size_t>(RandomInt(0, static_cast<int>(candidates.size()) - 1))];
    const int amount = kMoveBonusPerMove * (g_MoveCounter ? g_MoveCounter->GetMovesLeft() : 0);
    g_Resources->Add(type, amount);
    _statistics.stats.collect[type] += amount;

    static const char* const labels[] = {"Res_score_big_01", "Res_score_big_02", "Res_score_big_03"};
    if (type < 1 || type > 3)
    {
        GetLog().Error("Unknown bonus resource type %d", type);
        return;
    }
    FloatPoint at = g_MoveCounter ? g_MoveCounter->GetHeadPos() : FloatPoint(0.0f, 0.0f);
    at.x += 58.0f;
    at.y -= 30.0f;
    _score_labels.AddWithPicture(at, amount, labels[type - 1], FloatPoint(-35.0f, -2.0f),
                                 _resource_pictures[static_cast<std::size_t>(type - 1)], kMoveLabelSpeed,
                                 kMoveLabelDelay);
}

void CGameField::ChooseLevelResource()
{
    CLevelStats& stats = _statistics.stats;
    stats.bonus_res_type = 0;
    if (!g_Resources)
        return;
    // The time bonus goes to the city resource the player has least of; a tie is settled at random.
    std::vector<int> candidates = g_Resources->GetEnabledTypes();
    while (candidates.size() >= 2)
    {
        const int first = g_Resources->GetAmount(candidates[0]);
        const int second = g_Resources->GetAmount(candidates[1]);
        std::size_t drop = 0;
        if (first == second)
            drop = static_cast<std::size_t>(RandomInt(0, 1));
        else
            drop = first > second ? 0 : 1;
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    if (!candidates.empty())
        stats.bonus_res_type = candidates[0];
}

void CGameField::ComputeUpgradeLevels()
{
    _upgrade_levels.clear();
    const std::vector<BonusEvent>& gains = _statistics.stats.bonus_gains;
    for (int i = 0; i < 8; ++i)
    {
        const int res_type = kFirstBonusResType + i;
        const int bonus_type = kBonusTypeOfResType[i];
        int level = 0;
        if (g_BonusCredits && g_BonusCredits->IsEnabled(res_type))
        {
            const int grade = g_BonusCredits->GetGrade(res_type);
            level = grade == 0 ? 1 : grade;
            // A bonus won on this very level counts well above any grade.
            if (std::any_of(gains.begin(), gains.end(),
                            [&](const BonusEvent& event) { return event.type == bonus_type; }))
                level += 4;
        }
        _upgrade_levels[res_type] = level;
    }
}

int CGameField::GetUpgradeLevel(int bonus_res_type) const
{
    const auto it = _upgrade_levels.find(bonus_res_type);
    return it == _upgrade_levels.end() ? 0 : it->second;
}
