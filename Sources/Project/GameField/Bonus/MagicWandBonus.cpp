/*
 * Turns balls across the field into the level's multiball type. Prepare sorts the candidates into
 * balls on tiles and the rest, works out how many of each to take for the grade and draws them at
 * random into WandChange records with their pictures. Release repaints a wave's balls at once and
 * starts their bursts. Tick stays busy while a released picture plays, and Draw shows the bursts
 * and released pictures.
 */
#include "Project/GameField/Bonus/MagicWandBonus.h"

#include <algorithm>

#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Bonus/BonusDataSource.h"

void CMagicWandBonus::LoadGrades(const CXMLNode& node)
{
    CBaseBonusImpl::LoadGrades(node);
    const CXMLNodeList grades = node.SelectNodes("Grade");
    for (int i = 0; i < grades.GetCount(); ++i)
    {
        const CXMLNode entry = grades[i];
        const int id = entry.GetAttributeInt("id", 0);
        Grade grade;
        grade.balls_replace = entry.GetAttributeInt("balls_replace", 1);
        grade.puzzles_replace = entry.GetAttributeInt("puzzles_replace", 1);
        // The puzzle-cell balls are a part of all the balls changed, never more.
        if (grade.puzzles_replace > grade.balls_replace)
        {
            GetLog().Warning("Warning: %s: MagicWand2 Grade %d: puzzles_replace %d above balls_replace %d, "
                             "cut to it",
                             g_BonusSettingsFile.c_str(), id, grade.puzzles_replace, grade.balls_replace);
            // Example: balls_replace 3 with puzzles_replace 5 keeps 3 for puzzles.
            grade.puzzles_replace = grade.balls_replace;
        }
        _grades[id] = grade;
    }
    const CXMLNode effect = node.SelectNode("BallChangeEffect");
    LoadGraphicsDesc(effect, _change_effect);
    // The burst alias comes from a pyro child of the effect node; an empty alias means no bursts.
    _particle_alias = effect.SelectNode("pyro").GetAttribute("alias", "");
}

bool CMagicWandBonus::Prepare()
{
    const auto found = _grades.find(GetGrade());
    if (!IsActive() || found == _grades.end() || !g_LevelCfg)
        return false;
    IBonusDataSource* source = GetSource();
    // Without a multiball type in the level there is nothing to turn the balls into.
    if (source->GetMultiBallType() == 0)
    {
        GetLog().Warning("Warning: the magic wand has no multiball to make: the level uses none");
        return false;
    }
    std::vector<int> on_puzzles;
    std::vector<int> plain;
    // One ball is always left as it is, unless a boxed ball stays anyway.
    int keep = 1;
    for (int cell = 0; cell < g_LevelCfg->GetCellCount(); ++cell)
    {
        // Existing multiballs are skipped, so every candidate counted is still a ball to change.
        if (!source->IsSelectable(cell) || source->IsFinisher(cell) || source->IsMultiBall(cell))
            continue;
        if (source->IsBoxed(cell))
        {
            keep = 0;
            continue;
        }
        (source->HasTile(cell) ? on_puzzles : plain).push_back(cell);
    }
    auto left = [&] { return static_cast<int>(on_puzzles.size() + plain.size()); };
    // There is nothing to do when the candidates are no more than the ball held back: with keep 1,
    // two candidates are the fewest that let one change.
    if (left() <= keep)
        return false;
    if (!_particle_alias.empty())
        _particles = std::make_shared<CPyro2>();

    const Grade& grade = found->second;
    int n_puzzles = std::min(grade.puzzles_replace, static_cast<int>(on_puzzles.size()));
    // Plain balls fill what the puzzle share left; if still short, tile balls make up the rest:
    // balls_replace 4, puzzles_replace 1, three tile balls and one plain give 1 and 1, then two
    // more tile balls bring n_puzzles to 3.
    int n_plain = std::min(grade.balls_replace - n_puzzles, static_cast<int>(plain.size()));
    // Too few plain balls: the rest comes from the puzzle cells.
    if (n_puzzles + n_plain < grade.balls_replace && n_puzzles < static_cast<int>(on_puzzles.size()))
        n_puzzles += std::min(grade.balls_replace - n_puzzles - n_plain,
                              static_cast<int>(on_puzzles.size()) - n_puzzles);
    // Draws one cell at random from a list into a change and lowers that list's count; the counts
    // never exceed their lists, so a draw always finds a cell.
    auto take = [this](std::vector<int>& from, int& count)
    {
        const int i = RandomInt(0, static_cast<int>(from.size()) - 1);
        AddChange(from[static_cast<size_t>(i)]);
        from.erase(from.begin() + i);
        --count;
    };
    // The ball held back stops the draws early: with keep 1 the last candidate is never taken,
    // even if the counts are not used up.
    while ((n_puzzles > 0 || n_plain > 0) && left() > keep)
    {
        // Two draws in three go to the plain balls while they last.
        if (RandomInt(0, 2) == 2)
            take(n_puzzles > 0 ? on_puzzles : plain, n_puzzles > 0 ? n_puzzles : n_plain);
        else
            take(n_plain > 0 ? plain : on_puzzles, n_plain > 0 ? n_plain : n_puzzles);
    }
    return true;
}

void CMagicWandBonus::AddChange(int cell_index)
{
    WandChange change;
    change.cell = cell_index;
    float x = 0.0f;
    float y = 0.0f;
    g_LevelCfg->CellCenter(cell_index, x, y);
    change.sprite = std::make_shared<CSprite>();
    change.sprite->Set(x - static_cast<float>(_change_effect.width) / 2,
                       y - static_cast<float>(_change_effect.height) / 2, _change_effect, false);
    change.sprite->PlayAnimation(1);
    _changes.push_back(std::move(change));
}

std::optional<int> CMagicWandBonus::GetStageTarget(int stage, int count) const
{
    (void)count;
    const auto found = _grades.find(stage);
    if (found == _grades.end())
        return std::nullopt;
    return found->second.balls_replace;
}

void CMagicWandBonus::Release(int first, int last)
{
    IBonusDataSource* source = GetSource();
    for (int i = first; i < last; ++i)
    {
        WandChange& change = _changes[static_cast<size_t>(i)];
        change.pending = false;
        // The ball changes type as soon as its wave is released; the picture and burst play over
        // the new ball.
        source->ChangeBallType(change.cell, source->GetMultiBallType());
        if (_particles)
        {
            float x = 0.0f;
            float y = 0.0f;
            g_LevelCfg->CellCenter(change.cell, x, y);
            change.emitter_id =
                _particles->AddEmitter(_particle_alias, static_cast<int>(x), static_cast<int>(y));
            change.has_emitter = true;
        }
    }
}

// Makes no WaitForStage call; it is busy only while a released picture is playing.
bool CMagicWandBonus::Tick()
{
    // The next wave waits until the pictures of this one have played.
    return std::any_of(_changes.begin(), _changes.end(),
                       [](const WandChange& c) { return !c.pending && c.sprite->IsAnimationPlaying(); });
}

void CMagicWandBonus::Finish()
{
    _particles.reset();
    _changes.clear();
}

void CMagicWandBonus::Draw()
{
    if (_particles)
        _particles->Render();
    // Held changes stay hidden until their wave is released.
    for (const WandChange& change : _changes)
        if (!change.pending)
            change.sprite->Draw();
}
