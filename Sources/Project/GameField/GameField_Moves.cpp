/*
 * Finds the moves on the grid and places the hint dialogs. FindMoves rebuilds everything in order:
 * ChainableColours lists the colours each selectable, unboxed ball can take; GroupMatchingBalls
 * links same-coloured neighbours into groups through LinkBalls, which keeps a group label per cell
 * and colour; MarkMoves flags the groups big enough to chain; and MarkFinishingMove looks for one
 * chain holding every finisher ball. A group's longest path is found on demand by a branching
 * walk, and the move hints show it. GetHintTarget sends each hint id to a move, panel,
 * bonus-button or grid-feature target, and PickHintSpot chooses among candidate spots from a
 * random start.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "Engine/engine_core.h"
#include "Engine/engine_log.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_random.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/GameField.h"
#include "Project/GameField/GameTimer.h"
#include "Project/Graph/Effect.h"

namespace
{

// Beyond this many paths the longest-path search stops branching and follows one random way per path.
constexpr std::size_t kMaxPaths = 64;
// Reshuffle takes at most 20 distinct cells in at most 199 random draws; a repeated or unfit draw
// is spent, so fewer than 20 cells may be taken.
constexpr int kReshuffleBalls = 20;
constexpr int kReshuffleDraws = 199;
// A hint dialog keeps this far from the screen's edges.
constexpr float kHintMargin = 5.0f;

// A hint without an anchor is not put on its target: it stands anywhere.
bool IsAnchorless(const HintRect& hint_rect)
{
    // The anchor's coordinates are summed, so an anchor at (0, 0) counts as none.
    return std::abs(hint_rect.anchor.x + hint_rect.anchor.y) < 0.1f;
}

// The screen box of the hint dialog with its anchor put on (x, y).
FloatRect HintBox(float x, float y, const HintRect& hint_rect)
{
    // The dialog's rect is shifted so its anchor lands on (x, y): an anchor at (20, 10) put on
    // (100, 50) moves the rect by (80, 40).
    return hint_rect.rect.Offsetted(x - hint_rect.anchor.x, y - hint_rect.anchor.y);
}

// Whether the hint put on (x, y) stays off every one of the level's panels; one without an anchor always
// does.
bool HintClearOfPanels(float x, float y, const HintRect& hint_rect, const std::vector<FloatRect>& panels)
{
    // An anchorless hint is never checked against the panels, so it is never put off for covering
    // one.
    if (IsAnchorless(hint_rect))
        return true;
    const FloatRect box = HintBox(x, y, hint_rect);
    return std::none_of(panels.begin(), panels.end(),
                        [&box](const FloatRect& panel) { return panel.Intersects(box); });
}

// Hint ids: 100 is the general move hint, 114 the finishing move, and 1001 to 1999 point at balls
// of graph type id - 1000.
constexpr int kMoveHintId = 100;
constexpr int kFinishMoveHintId = 114;
constexpr int kBallHintFirst = 1001;
constexpr int kBallHintLast = 1999;

int LineSize()
{
    // Without the game config a chain needs three balls.
    return g_GameCfg ? g_GameCfg->Get<int>("line_size") : 3;
}

int CountMultiballs(const std::vector<HitCell>& cells)
{
    return static_cast<int>(
        std::count_if(cells.begin(), cells.end(), [](const HitCell& cell) { return cell.multiball; }));
}

// The bonus resource and grade of a bonus hint id: 201 to 274, the tens giving the bonus and the units the
// grade; false for any other id.
bool BonusHint(int hint_id, int& res_type, int& grade)
{
    // Only ids 200 to 279 are looked at; 243 gives rtSandClock + 4 at grade 3, while 250 or 247
    // fail because their unit is outside 1 to 4.
    if (hint_id < 200 || hint_id >= 280)
        return false;
    res_type = rtSandClock + (hint_id - 200) / 10;
    grade = hint_id % 10;
    return grade >= 1 && grade <= 4;
}

// The group's own neighbours of each member, up, right, down, left; a row's ends do not touch.
std::vector<std::array<int, 4>> GroupNeighbours(const MoveGroup& group)
{
    const int width = g_LevelCfg->GetWidth();
    const int height = g_LevelCfg->GetHeight();
    const int n = static_cast<int>(group.cells.size());
    // Maps a cell index to the member's position in group.cells, so neighbours can be given as
    // positions.
    std::map<int, int> member;
    for (int i = 0; i < n; ++i)
        member[group.cells[static_cast<std::size_t>(i)].cell_index] = i;
    auto member_at = [&](int x, int y)
    {
        // The bounds check comes before CellIndex, so the left end of a row never finds the right
        // end of the row before it.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return -1;
        const auto it = member.find(g_LevelCfg->CellIndex(static_cast<float>(x), static_cast<float>(y)));
        return it == member.end() ? -1 : it->second;
    };
    // Each entry holds four member positions, with -1 where the neighbour is off the grid or not
    // in the group.
    std::vector<std::array<int, 4>> adjacent(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const HitCell& cell = group.cells[static_cast<std::size_t>(i)];
        adjacent[static_cast<std::size_t>(i)] = {
            member_at(cell.column, cell.row - 1), member_at(cell.column + 1, cell.row),
            member_at(cell.column, cell.row + 1), member_at(cell.column - 1, cell.row)};
    }
    return adjacent;
}

// One way through a group, by the members' positions in it.
struct GroupPath
{
    // Member positions in walking order; taken is indexed by position and keeps a path from
    // visiting a member twice.
    std::vector<int> cells;
    std::vector<char> taken;
    // Set once the path's last member has no untaken neighbour; the path never grows after that.
    bool finished = false;

    void Add(int cell)
    {
        cells.push_back(cell);
        taken[static_cast<std::size_t>(cell)] = 1;
    }
};

// A path starts at an end of the group: a member open above or below, and left or right.
std::vector<GroupPath> StartPaths(const std::vector<std::array<int, 4>>& adjacent)
{
    std::vector<GroupPath> paths;
    for (std::size_t i = 0; i < adjacent.size(); ++i)
    {
        const std::array<int, 4>& a = adjacent[i];
        // A member qualifies when it lacks a neighbour on at least one vertical side and at least
        // one horizontal side: both ends of a straight row do, its middle members do not.
        if ((a[0] < 0 || a[2] < 0) && (a[1] < 0 || a[3] < 0))
        {
            GroupPath path;
            path.taken.assign(adjacent.size(), 0);
            path.Add(static_cast<int>(i));
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

// Every path grows a member at a time until it meets only members it took; a path with several ways on
// branches while there are few paths, and takes one at random after that.
void ExtendPaths(std::vector<GroupPath>& paths, const std::vector<std::array<int, 4>>& adjacent)
{
    // Passes repeat until a whole pass grows no path.
    bool extended = true;
    std::vector<int> candidates;
    while (extended)
    {
        extended = false;
        // The count is taken before the pass, so copies added during it wait for the next pass.
        const std::size_t existing = paths.size();
        for (std::size_t p = 0; p < existing; ++p)
        {
            if (paths[p].finished)
                continue;
            candidates.clear();
            for (int next : adjacent[static_cast<std::size_t>(paths[p].cells.back())])
                if (next >= 0 && !paths[p].taken[static_cast<std::size_t>(next)])
                    candidates.push_back(next);
            if (candidates.empty())
            {
                paths[p].finished = true;
                continue;
            }
            extended = true;
            // While fewer than 64 paths exist, each extra way becomes a copy of the path and the
            // path itself takes the first way; a full search is kept only while it stays small.
            if (paths.size() < kMaxPaths)
            {
                for (std::size_t c = 1; c < candidates.size(); ++c)
                {
                    GroupPath copy = paths[p];
                    copy.Add(candidates[c]);
                    paths.push_back(std::move(copy));
                }
                paths[p].Add(candidates[0]);
            }
            else
            {
                paths[p].Add(candidates[static_cast<std::size_t>(
                    RandomInt(0, static_cast<int>(candidates.size()) - 1))]);
            }
        }
    }
}

} // namespace

// Requires a ball in the cell and throws otherwise; a multiball yields every graph type the field
// has available, any other ball just its own.
void CGameField::GetBallColours(int cell_index, std::vector<int>& colours) const
{
    colours.clear();
    const BallDesc* ball = _BallsField.HasBall(cell_index) ? _BallsField.GetBallType(cell_index) : nullptr;
    VERIFY_THROW(ball != NULL);
    if (ball->is_multiball)
        _BallsField.GetAvailGraphTypes(colours);
    else
        colours.push_back(ball->graph_type);
}

void CGameField::FindMoves()
{
    VERIFY_THROW(g_LevelCfg != NULL);
    const int count = g_LevelCfg->GetCellCount();
    // Group 0 stays as a dead placeholder, so a label of 0 in _cell_labels means no group.
    _move_groups.assign(1, MoveGroup());
    _move_groups[0].alive = false;
    // One map per cell from colour to group index; a multiball can sit in several groups, one for
    // each colour.
    _cell_labels.assign(static_cast<std::size_t>(count), {});
    _moves_count = 0;
    // The order matters: MarkMoves reads the finished groups, and MarkFinishingMove only looks at
    // groups MarkMoves flagged.
    GroupMatchingBalls(ChainableColours());
    MarkMoves();
    MarkFinishingMove();
    _need_move_search = false;
}

std::vector<std::vector<int>> CGameField::ChainableColours() const
{
    // A ball under a wall or in a closed region takes no part in a move, and a boxed one neither joins nor
    // links groups.
    std::vector<std::vector<int>> colours(static_cast<std::size_t>(g_LevelCfg->GetCellCount()));
    for (int cell = 0; cell < g_LevelCfg->GetCellCount(); ++cell)
        if (_BallsField.IsSelectable(cell) && !_BallsField.IsBoxed(cell))
            GetBallColours(cell, colours[static_cast<std::size_t>(cell)]);
    return colours;
}

// Each cell is linked only to its left and upper neighbour, cells already walked, so every
// adjacent pair is linked once for each colour both can take.
void CGameField::GroupMatchingBalls(const std::vector<std::vector<int>>& colours)
{
    const int width = g_LevelCfg->GetWidth();
    const int height = g_LevelCfg->GetHeight();
    auto matches = [&](int cell, int colour)
    {
        const std::vector<int>& list = colours[static_cast<std::size_t>(cell)];
        return std::find(list.begin(), list.end(), colour) != list.end();
    };
    auto hit = [&](int cell, int x, int y) { return HitCell{cell, x, y, _BallsField.IsMultiBall(cell)}; };

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int cell = g_LevelCfg->CellIndex(static_cast<float>(x), static_cast<float>(y));
            // A negative index is a position with no cell; it is skipped before colours is indexed
            // with it.
            if (cell < 0)
                continue;
            for (int colour : colours[static_cast<std::size_t>(cell)])
            {
                // Left, then up: the neighbours already walked.
                const std::array<std::array<int, 3>, 2> neighbours = {
                    {{x > 0 ? cell - 1 : -1, x - 1, y}, {y > 0 ? cell - width : -1, x, y - 1}}};
                for (const auto& [other, ox, oy] : neighbours)
                    if (other >= 0 && matches(other, colour))
                        LinkBalls(hit(cell, x, y), hit(other, ox, oy), colour);
            }
        }
}

// A union of group labels: two unlabelled balls open a new group, one unlabelled ball joins its
// neighbour's group, and two different groups merge; balls already in the same group change
// nothing.
void CGameField::LinkBalls(const HitCell& cell, const HitCell& other, int colour)
{
    std::map<int, int>& cell_labels = _cell_labels[static_cast<std::size_t>(cell.cell_index)];
    std::map<int, int>& other_labels = _cell_labels[static_cast<std::size_t>(other.cell_index)];
    const int g1 = cell_labels.count(colour) ? cell_labels[colour] : 0;
    const int g2 = other_labels.count(colour) ? other_labels[colour] : 0;
    if (g1 == 0 && g2 == 0)
    {
        MoveGroup group;
        group.colour = colour;
        group.cells = {other, cell};
        // A group made only of multiballs has no ordinary ball and never becomes a move.
        group.has_ordinary = !other.multiball || !cell.multiball;
        const int index = static_cast<int>(_move_groups.size());
        _move_groups.push_back(std::move(group));
        cell_labels[colour] = index;
        other_labels[colour] = index;
    }
    else if (g1 == 0)
    {
        MoveGroup& group = _move_groups[static_cast<std::size_t>(g2)];
        group.cells.push_back(cell);
        group.has_ordinary = group.has_ordinary || !cell.multiball;
        cell_labels[colour] = g2;
    }
    else if (g2 == 0)
    {
        MoveGroup& group = _move_groups[static_cast<std::size_t>(g1)];
        group.cells.push_back(other);
        group.has_ordinary = group.has_ordinary || !other.multiball;
        other_labels[colour] = g1;
    }
    else if (g1 != g2)
    {
        // When merging, say, group 5 into group 3, every cell of 5 is relabelled 3 and 5 is
        // emptied and marked dead; it stays in the vector so other groups keep their indices.
        MoveGroup& into = _move_groups[static_cast<std::size_t>(g1)];
        MoveGroup& from = _move_groups[static_cast<std::size_t>(g2)];
        for (const HitCell& moved : from.cells)
        {
            _cell_labels[static_cast<std::size_t>(moved.cell_index)][colour] = g1;
            into.cells.push_back(moved);
        }
        into.has_ordinary = into.has_ordinary || from.has_ordinary;
        from.cells.clear();
        from.alive = false;
    }
}

void CGameField::MarkMoves()
{
    const int line_size = LineSize();
    for (std::size_t i = 1; i < _move_groups.size(); ++i)
    {
        MoveGroup& group = _move_groups[i];
        // With a line size of 3, two red balls and a multiball make a move; three multiballs do
        // not.
        if (group.alive && group.has_ordinary && static_cast<int>(group.cells.size()) >= line_size)
        {
            group.is_move = true;
            ++_moves_count;
        }
    }
}

// Only the first group that qualifies is used; with none, the finishing hint is hidden.
void CGameField::MarkFinishingMove()
{
    // The finishing move is marked as soon as every finisher ball of the level touches the others.
    const int finisher = _BallsField.GetFinisherType();
    const int n_finishers = _statistics.stats.info.n_finishers;
    for (std::size_t i = 1; i < _move_groups.size(); ++i)
    {
        MoveGroup& group = _move_groups[i];
        // A candidate is a move of the finisher colour whose ordinary balls number exactly the
        // level's finishers, so it holds all of them.
        if (!group.is_move || finisher == 0 || group.colour != finisher ||
            static_cast<int>(group.cells.size()) - CountMultiballs(group.cells) != n_finishers)
            continue;
        FindLongestPath(group);
        const std::vector<HitCell>& path = group.longest_path;
        // The group may touch all finishers and still branch; only a single longest path through
        // every one of them counts as the finishing move.
        if (static_cast<int>(path.size()) - CountMultiballs(path) != n_finishers)
            continue;
        _finish_move_hint.Show(path);
        _finish_move_hint.SetHold(true);
        RequestHint(kFinishMoveHintId);
        return;
    }
    _finish_move_hint.Hide();
}

// Builds the neighbour table, starts a path at every end member and grows them all; the longest
// wins, and on a tie the first one found stays.
void CGameField::FindLongestPath(MoveGroup& group) const
{
    VERIFY_THROW(g_LevelCfg != NULL);
    const std::vector<std::array<int, 4>> adjacent = GroupNeighbours(group);
    std::vector<GroupPath> paths = StartPaths(adjacent);
    ExtendPaths(paths, adjacent);

    const GroupPath* longest = nullptr;
    for (const GroupPath& path : paths)
        if (!longest || path.cells.size() > longest->cells.size())
            longest = &path;
    group.longest_path.clear();
    // With no end member there are no paths, so path_built stays false and longest_path is left
    // empty.
    group.path_built = longest != nullptr;
    if (longest)
        for (int i : longest->cells)
            group.longest_path.push_back(group.cells[static_cast<std::size_t>(i)]);
}

// Picks random cells and plays the dead action on each eligible one; boxed, locked, unselectable
// and finisher cells are never taken.
void CGameField::Reshuffle()
{
    if (!g_LevelCfg)
        return;
    const int count = g_LevelCfg->GetCellCount();
    std::vector<int> taken;
    for (int draw = 0; draw < kReshuffleDraws && static_cast<int>(taken.size()) < kReshuffleBalls; ++draw)
    {
        const int cell = RandomInt(0, count - 1);
        if (std::find(taken.begin(), taken.end(), cell) != taken.end())
            continue;
        // Finisher balls stay, as they do for every bonus: new ones could neither make the finishing chain
        // nor be removed again.
        if (_BallsField.IsSelectable(cell) && !_BallsField.IsBoxed(cell) && !_BallsField.IsLocked(cell) &&
            !_BallsField.IsFinisher(cell))
            taken.push_back(cell);
    }
    for (int cell : taken)
        _BallsField.PlayBallAction(cell, gosDead, 0, 0);
}

// The search starts at a random group and wraps round, so with several moves the hint does not
// always show the same one; group 0 is never a move and is passed over.
void CGameField::ShowMoveHint()
{
    const int count = static_cast<int>(_move_groups.size());
    if (_moves_count == 0 || count == 0)
        return;
    const int start = RandomInt(0, count - 1);
    for (int k = 0; k < count; ++k)
    {
        MoveGroup& group = _move_groups[static_cast<std::size_t>((start + k) % count)];
        if (!group.is_move)
            continue;
        // A path built for an earlier hint is reused.
        if (!group.path_built)
            FindLongestPath(group);
        _move_hint.Show(group.longest_path);
        return;
    }
}

bool CGameField::IsBusyForHints() const
{
    return _appearer.IsRunning() || _BallsField.HasMovingChain() || _BallsField.HasMovingBalls() ||
           (g_EffectCounter && g_EffectCounter->IsRunning());
}

// The hint's whole box must sit at least 5 pixels inside the screen; without an engine nothing
// fits, while an anchorless hint always does.
bool CGameField::HintFits(float x, float y, const HintRect& hint_rect) const
{
    if (IsAnchorless(hint_rect))
        return true;
    if (!g_Engine)
        return false;
    const FloatRect box = HintBox(x, y, hint_rect);
    return box.left >= kHintMargin && box.top >= kHintMargin &&
           box.right <= static_cast<float>(g_Engine->GetScreenWidth()) - kHintMargin &&
           box.bottom <= static_cast<float>(g_Engine->GetScreenHeight()) - kHintMargin;
}

// Returns the chosen index, or -1 with x and y left as they were. With count 4 and start 2 the
// spots are tried 2, 3, 0, 1.
int CGameField::PickHintSpot(int count, const std::function<bool(int, float&, float&)>& spot, float& x,
                             float& y, const HintRect& hint_rect) const
{
    if (count <= 0)
        return -1;
    // A hint over the top panel hides the player's figures, the level's title and the City button, one over
    // the bonus panel its bonuses: a spot whose hint leaves them readable wins over the first that merely
    // fits the screen.
    const std::vector<FloatRect> panels =
        g_GameScene ? g_GameScene->GetPanelRects() : std::vector<FloatRect>();
    int picked = -1;
    const int start = RandomInt(0, count - 1);
    for (int k = 0; k < count; ++k)
    {
        const int index = (start + k) % count;
        float sx = 0.0f;
        float sy = 0.0f;
        if (!spot(index, sx, sy) || !HintFits(sx, sy, hint_rect))
            continue;
        const bool clear = HintClearOfPanels(sx, sy, hint_rect, panels);
        // The first spot that fits is kept as a fallback; a spot clear of the panels replaces it
        // and ends the search.
        if (picked < 0 || clear)
        {
            x = sx;
            y = sy;
            picked = index;
        }
        if (clear)
            break;
    }
    return picked;
}

bool CGameField::MoveHintTarget(int colour, float& x, float& y, const HintRect& hint_rect)
{
    const int count = static_cast<int>(_move_groups.size());
    // Colour 0 asks for any move, otherwise only groups of that colour are offered.
    if (count == 0 || !g_LevelCfg || !g_Engine)
        return false;
    const float half_cell = CBallsField::CellWidth() / 2;
    const auto spot = [&](int index, float& sx, float& sy)
    {
        const MoveGroup& group = _move_groups[static_cast<std::size_t>(index)];
        if (!group.is_move || (colour != 0 && group.colour != colour))
            return false;
        // The hint points at the top of the group's rightmost cells.
        FloatPoint anchor(0.0f, static_cast<float>(g_Engine->GetScreenHeight()));
        for (const HitCell& cell : group.cells)
        {
            float cx = 0.0f;
            float cy = 0.0f;
            g_LevelCfg->CellRect(cell.cell_index, cx, cy);
            cx += half_cell;
            if (cx > anchor.x || cy < anchor.y)
                anchor = FloatPoint(cx, cy);
        }
        sx = anchor.x;
        sy = anchor.y;
        return true;
    };
    const int picked = PickHintSpot(count, spot, x, y, hint_rect);
    if (picked < 0)
        return false;
    MoveGroup& group = _move_groups[static_cast<std::size_t>(picked)];
    if (!group.path_built)
        FindLongestPath(group);
    // The finishing move is already marked by its own hint.
    if (colour == 0)
    {
        _move_hint.Show(group.longest_path);
        _move_hint.SetHold(true);
    }
    return true;
}

bool CGameField::FindFeatureCell(const std::function<bool(int)>& feature, float& x, float& y,
                                 const HintRect& hint_rect) const
{
    if (!g_LevelCfg)
        return false;
    // A spot is a cell index, used only when the cell has the feature and CellCenter gives its
    // centre.
    const auto spot = [&](int cell, float& sx, float& sy)
    { return feature(cell) && g_LevelCfg->CellCenter(cell, sx, sy); };
    return PickHintSpot(g_LevelCfg->GetCellCount(), spot, x, y, hint_rect) >= 0;
}

bool CGameField::BonusButtonTarget(int bonus_res_type, int grade, float& x, float& y,
                                   const HintRect& hint_rect) const
{
    // Never on a bonus level; the credit must be enabled, active and at exactly the grade the hint
    // names.
    if (_bonus_level || !g_BonusCredits || !g_GameScene)
        return false;
    const CreditState state = g_BonusCredits->GetState(bonus_res_type);
    if (!state.enabled || !state.active || state.grade != grade)
        return false;
    const FloatPoint pos = g_GameScene->GetBonusButtonPos(bonus_res_type);
    if (!HintFits(pos.x, pos.y, hint_rect))
        return false;
    x = pos.x;
    y = pos.y;
    return true;
}

bool CGameField::GetHintTarget(int hint_id, float& x, float& y, const HintRect& hint_rect, bool force)
{
    // Nothing is placed while balls, chains, effects or the appearer are moving, whatever the
    // hint.
    if (IsBusyForHints())
        return false;
    if (hint_id == kMoveHintId)
        return MoveHintTarget(0, x, y, hint_rect);
    // The other hints wait until the player has made a chain in this run, unless the level start asks.
    if (!WasChainMade() && !force)
        return false;

    // Panel hints 103, 111 and 112, the finishing move, bonus hints 201 to 279, and then grid
    // features and balls, in that order.
    switch (hint_id)
    {
    case 103:
    case 111:
    case 112:
        return PanelHintTarget(hint_id, x, y);
    case kFinishMoveHintId:
    {
        const int finisher = _BallsField.GetFinisherType();
        return finisher != 0 && MoveHintTarget(finisher, x, y, hint_rect);
    }
    default:
        break;
    }
    int res_type = 0;
    int grade = 0;
    if (BonusHint(hint_id, res_type, grade))
        return BonusButtonTarget(res_type, grade, x, y, hint_rect);
    return GridHintTarget(hint_id, x, y, hint_rect);
}

// 103 points at the timer bar on the very first regular level, 112 at the mover's body on the
// first bonus level; 111 only reports whether it applies and leaves x and y unchanged.
bool CGameField::PanelHintTarget(int hint_id, float& x, float& y) const
{
    const bool first_regular = !_bonus_level && _statistics.stats.info.i_level == 0;
    const bool first_bonus = _bonus_level && g_User && g_User->GetSlot().bonus_level == 0;
    FloatPoint at;
    switch (hint_id)
    {
    case 103:
        if (!first_regular || !g_GameTimer)
            return false;
        at = g_GameTimer->GetBarPosition();
        break;
    case 111:
        return first_bonus;
    case 112:
        if (!first_bonus || !g_MoveCounter)
            return false;
        at = g_MoveCounter->GetBodyPos();
        break;
    default:
        return false;
    }
    x = at.x;
    y = at.y;
    return true;
}

bool CGameField::GridHintTarget(int hint_id, float& x, float& y, const HintRect& hint_rect) const
{
    const CLevelInfo& info = _statistics.stats.info;
    // Each grid hint pairs a flag from the level info with a cell test; the flag keeps the search
    // from running on levels that never had the feature.
    auto cells = [&](bool applies, const std::function<bool(int)>& feature)
    { return applies && FindFeatureCell(feature, x, y, hint_rect); };
    // These build cell tests for an exact count, so layers(2) finds only puzzles with two layers
    // left, not one.
    auto layers = [&](int n) { return [this, n](int cell) { return _tiles.GetLayersLeft(cell) == n; }; };
    auto lock = [&](int n) { return [this, n](int cell) { return _BallsField.GetLockLevel(cell) == n; }; };
    auto box = [&](int n) { return [this, n](int cell) { return _BallsField.GetBoxLevel(cell) == n; }; };
    auto wall = [&](int n) { return [this, n](int cell) { return _BallsField.GetWallLevel(cell) == n; }; };

    switch (hint_id)
    {
    case 101:
        return cells(info.n_puzzles != 0, layers(1));
    case 102:
        return cells(info.was_double_puzzles, layers(2));
    case 104:
        return cells(info.was_locks, lock(1));
    case 105:
        return cells(info.was_double_locks, lock(2));
    case 106:
        return cells(info.was_boxes, box(1));
    case 107:
        return cells(info.was_double_boxes, box(2));
    case 108:
        return cells(info.was_walls, wall(1));
    case 109:
        return cells(info.was_double_walls, wall(2));
    case 110:
        return cells(info.was_triple_walls, wall(3));
    default:
        break;
    }
    // Any other id outside 1001 to 1999 has no target.
    if (hint_id < kBallHintFirst || hint_id > kBallHintLast)
        return false;
    // Hint 1007 asks for a ball of graph type 7; it must be one the field has available, and a
    // boxed ball of that type does not count.
    const int graph_type = hint_id - 1000;
    return cells(_BallsField.IsBallTypeAvailable(graph_type),
                 [this, graph_type](int cell)
                 {
                     return _BallsField.HasBall(cell) && !_BallsField.IsBoxed(cell) &&
                            _BallsField.GetBallGraphType(cell) == graph_type;
                 });
}

void CGameField::OnHintShown(int hint_id)
{
    // Releases the hold MoveHintTarget put on the general move hint once that hint has been shown.
    if (hint_id == kMoveHintId)
        _move_hint.SetHold(false);
}
