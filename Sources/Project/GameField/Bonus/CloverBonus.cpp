/*
 * Repaints balls of one colour into the colour the field holds for the clover, in waves. Prepare
 * turns the affected cells into CloverChange records, each with its picture. Release arms a wave's
 * records and starts their bursts. Tick repaints each released ball once and stays busy while its
 * picture plays, and Draw clears that flag when the picture ends. Finish drops the records and the
 * particle system.
 */
#include "Project/GameField/Bonus/CloverBonus.h"

#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Bonus/BonusDataSource.h"
#include "Project/GameField/Bonus/NearestBalls.h"

CCloverBonus::CCloverBonus() : CStageBonus("Clover") {}

CCloverBonus::~CCloverBonus() = default;

void CCloverBonus::LoadGrades(const CXMLNode& node)
{
    CStageBonus::LoadGrades(node);
    // An empty alias means no bursts: Prepare then makes no particle system, and Release starts
    // none.
    _pyro = node.GetAttribute("pyro", "");
    const CXMLNodeList grades = node.SelectNodes("Grade");
    for (int i = 0; i < grades.GetCount(); ++i)
    {
        struct
        {
            int change_percent;
        } grade_desc{grades[i].GetAttributeInt("change_percent", 25)};
        VERIFY_THROW(grade_desc.change_percent > 0);
        // Grades are keyed by their id attribute; a repeated id keeps the last entry's share.
        _change_percent[grades[i].GetAttributeInt("id", 0)] = grade_desc.change_percent;
    }
    LoadGraphicsDesc(node.SelectNode("CloverEffect"), _effect);
}

bool CCloverBonus::CanApply(int grade, int cell_index)
{
    (void)grade;
    IBonusDataSource* source = GetTargetSource(cell_index);
    if (!source)
        return false;
    if (!source->IsValid(cell_index) || !source->IsSelectable(cell_index) || source->IsFinisher(cell_index) ||
        source->IsMultiBall(cell_index) || source->IsBoxed(cell_index))
        return false;
    const int colour = source->GetCloverType();
    // Before a colour is picked, any ball qualifies; after that, the click must be on a ball whose
    // type differs from the picked one, since repainting it would change nothing.
    return colour == 0 || source->GetBallType(cell_index) != colour;
}

void CCloverBonus::GetAffectedCells(int cell_index, std::vector<int>& cells) const
{
    cells.clear();
    const IBonusDataSource* source = GetSource();
    if (!source || !source->IsValid(cell_index) || !source->IsSelectable(cell_index) ||
        source->IsBoxed(cell_index) || source->IsMultiBall(cell_index) || source->IsFinisher(cell_index))
        return;
    const int colour = source->GetCloverType();
    if (colour == 0)
    {
        // No colour picked yet: the click picks the colour of this one ball.
        cells.push_back(cell_index);
        return;
    }
    const int type = source->GetBallType(cell_index);
    if (type == colour)
        return;
    // The grade's share is passed, with the target cell and a filter for balls of the clicked
    // type, to NearestBalls; a grade with no share affects nothing.
    const auto percent = _change_percent.find(GetGrade());
    if (percent == _change_percent.end())
        return;
    const BallDesc* ball_type = source->FindBallType(type);
    VERIFY_THROW(ball_type != NULL);
    // Locked balls are repainted too; a box keeps its ball as it is.
    cells = NearestBalls(cell_index, percent->second,
                         [source, type](int cell) {
                             return source->IsSelectable(cell) && !source->IsBoxed(cell) &&
                                    source->GetBallType(cell) == type;
                         });
}

bool CCloverBonus::Prepare()
{
    const auto percent = _change_percent.find(GetGrade());
    if (!IsActive() || percent == _change_percent.end())
        return false;
    std::vector<int> cells;
    GetAffectedCells(GetTargetCell(), cells);
    // _divisor keeps the grade's share, with 100 in place of zero, for GetStageTarget to use; it
    // is set even when the click found no cells.
    _divisor = percent->second == 0 ? 100 : percent->second;
    if (cells.empty())
        return false;
    _target_type = GetSource()->GetBallType(GetTargetCell());
    _changes.clear();
    for (int cell : cells)
    {
        CloverChange change;
        change.cell = cell;
        // A missing picture leaves the change without one: the ball is still repainted.
        if (!_effect.texture.empty())
        {
            float x = 0.0f;
            float y = 0.0f;
            g_LevelCfg->CellCenter(cell, x, y);
            change.sprite = std::make_shared<CSprite>();
            change.sprite->Set(x - static_cast<float>(_effect.width) * 0.5f,
                               y - static_cast<float>(_effect.height) * 0.5f, _effect, false);
            change.sprite->PlayAnimation(1);
        }
        _changes.push_back(std::move(change));
    }
    if (!_pyro.empty())
        _particles = std::make_shared<CPyro2>();
    // Restarts the count of frames the last wave spends waiting for its bursts.
    _burst_wait = 0;
    return true;
}

std::optional<int> CCloverBonus::GetStageTarget(int stage, int count) const
{
    const auto percent = _change_percent.find(stage);
    if (percent == _change_percent.end())
        return std::nullopt;
    // Each stage's target comes from ShareOf, given the record count, that stage's own percent and
    // the grade's percent kept in _divisor; a stage with no percent of its own gets no target.
    return ShareOf(count, percent->second, _divisor);
}

void CCloverBonus::Release(int first, int last)
{
    for (int i = first; i < last; ++i)
    {
        // first and last bound a half-open range of indexes into _changes.
        CloverChange& change = _changes[static_cast<size_t>(i)];
        change.pending = false;
        if (_pyro.empty() || !_particles)
            continue;
        float x = 0.0f;
        float y = 0.0f;
        g_LevelCfg->CellCenter(change.cell, x, y);
        change.emitter_id = _particles->AddEmitter(_pyro, static_cast<int>(x), static_cast<int>(y));
        change.has_emitter = true;
    }
}

int CCloverBonus::GetStageDelay(int stage) const
{
    // Every wave waits, the first too, so the clover's picture is seen before the ball changes.
    (void)stage;
    return 20;
}

bool CCloverBonus::Tick()
{
    if (WaitForStage())
        return true;
    bool busy = false;
    const int colour = GetSource()->GetCloverType();
    // A released change is repainted once: Release clears pending, changed guards against a second
    // repaint, and animating stays set until Draw sees its picture end.
    for (CloverChange& change : _changes)
    {
        if (change.animating)
        {
            busy = true;
        }
        else if (!change.pending && !change.changed)
        {
            // With no colour picked the ball keeps its type, but the change still counts as made,
            // so its picture plays.
            if (colour != 0)
                GetSource()->ChangeBallType(change.cell, colour);
            change.changed = true;
            change.animating = true;
            busy = true;
        }
    }
    // Only when the stage reached equals the grade, the final wave, does the clover wait on live
    // emitters.
    if (GetStage() == GetGrade() && _particles && _particles->HasEmitters())
    {
        // The last wave lets its bursts fade, but an effect that never ends must not hold the grid.
        if (_burst_wait < kMaxBurstWait)
        {
            ++_burst_wait;
            busy = true;
        }
        else if (_burst_wait == kMaxBurstWait)
        {
            // Passing kMaxBurstWait by one logs a single warning; later frames match neither
            // branch, so the wait ends quietly.
            ++_burst_wait;
            GetLog().Warning(
                "Warning: %s, Clover: the effect pyro=\"%s\" still runs after %d frames; the clover "
                "ends without waiting for it",
                g_BonusSettingsFile.c_str(), _pyro.c_str(), kMaxBurstWait);
        }
    }
    return busy;
}

void CCloverBonus::Finish()
{
    _particles.reset();
    _changes.clear();
}

void CCloverBonus::Draw()
{
    if (_particles)
        _particles->Render();
    for (CloverChange& change : _changes)
    {
        if (change.pending || !change.animating)
            continue;
        if (change.sprite)
            change.sprite->Draw();
        // A change with no picture stops animating at its first Draw, so Tick holds the grid for
        // that one frame only.
        if (!change.sprite || !change.sprite->IsAnimationPlaying())
            change.animating = false;
    }
}
