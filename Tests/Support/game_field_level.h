#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Project/GameField/GameField.h"
#include "Support/game_field_fixture.h"
#include "Support/temp_dir.h"

namespace ulk
{
// Sets the field's flags the way the game reaches them, so one step can be watched in each situation.
template <> struct test_access<CGameField>
{
    CGameField& field;

    CBallsField& Balls() { return field._BallsField; }
    CTilesField& Tiles() { return field._tiles; }
    bool& Resolving() { return field._resolving; }
    bool& Settling() { return field._settling; }
    bool& RegionOpening() { return field._region_opening; }
    bool& SweepPending() { return field._sweep_pending; }
    bool& SweepRunning() { return field._sweep_running; }
    bool& FinisherGoal() { return field._finisher_goal; }
    bool& NeedMoveSearch() { return field._need_move_search; }
    int& FinishPhase() { return field._finish_phase; }
    int& MovesCount() { return field._moves_count; }
    CRegionOpening& Region() { return field._region; }
    CLevelStats& Stats() { return field._statistics.stats; }
    std::vector<MoveGroup>& MoveGroups() { return field._move_groups; }
    std::vector<std::map<int, int>>& CellLabels() { return field._cell_labels; }
    bool& SelectingChain() { return field._player_selecting_chain; }
    int CloverColour() const { return field._clover_colour; }
    int RefillExcluded() const { return field._refill_excluded; }

    void FindMoves() { field.FindMoves(); }
    void FindLongestPath(MoveGroup& group) { field.FindLongestPath(group); }
    bool HintFits(float x, float y, const HintRect& rect) { return field.HintFits(x, y, rect); }
    const CMoveHint& MoveHint() { return field._move_hint; }
    const CMoveHint& FinishMoveHint() { return field._finish_move_hint; }
    void PrepareFinishSweep() { field.PrepareFinishSweep(); }
    bool StepFinishSweep() { return field.StepFinishSweep(); }
    // The ticks until the sweep reaches the cell; -1 when it will not.
    int SweepCountdown(int cell_index) const
    {
        const auto& table = field._sweep_table;
        if (cell_index < 0 || cell_index >= static_cast<int>(table.size()))
            return -1;
        const auto& entry = table[static_cast<std::size_t>(cell_index)];
        return entry.active ? entry.countdown : -1;
    }
};
} // namespace ulk
using GameFieldProbe = ulk::test_access<CGameField>;

using Pos = std::pair<int, int>;

// A level for a test, by rows: '1', '3', '5', '7' a ball of that type, 'B' the first bonus ball, 'M' a
// multiball, 'F' the finisher, '.' a cell the level start fills. The sets add a puzzle layer, a lock or a
// box, a wall of a level, or close a cell. A level is won once its puzzles are broken, so a level that
// should go on playing keeps one out of the test's way.
struct TestLevel
{
    std::vector<std::string> rows;
    std::set<Pos> puzzles;
    std::set<Pos> locks;
    std::set<Pos> boxes;
    std::set<Pos> closed;
    std::map<Pos, int> walls;
    // A bonus level that takes a bonus type is not won until its moves are used up.
    int bonus_types = 0;
    std::string state = R"(<State min="0" max="100" pos="100" delta="-1" delay="1000"/>)";

    std::string Xml() const
    {
        const int height = static_cast<int>(rows.size());
        const int width = static_cast<int>(rows[0].size());
        std::string xml = "<Level><Config allow_ball_types=\"4\" allow_bonus_types=\"" +
                          std::to_string(bonus_types) +
                          "\" bonus_probability=\"0\" "
                          "forced_match_probability=\"0\"/>";
        xml += "<Field field_width=\"" + std::to_string(width) + "\" field_height=\"" +
               std::to_string(height) + "\" field_pos_x=\"100\" field_pos_y=\"100\">";
        std::string balls = "<Balls>";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const Pos at{x, y};
                const std::string where = "x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"";
                xml += "<Cell " + where + " active=\"1\"";
                if (closed.count(at))
                    xml += " disable=\"1\"";
                if (walls.count(at))
                    xml += " wall=\"" + std::to_string(walls.at(at)) + "\"";
                xml += "><Group tile=\"1\"/>";
                if (puzzles.count(at))
                    xml += "<Group tile=\"3\"/>";
                xml += "</Cell>";
                const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                if (c == '.')
                    continue;
                const std::string type = c == 'M'   ? "200"
                                         : c == 'F' ? "201"
                                         : c == 'B' ? "100"
                                                    : std::string(1, c);
                balls += "<Cell " + where + (locks.count(at) ? " lock=\"1\"" : "") +
                         (boxes.count(at) ? " box=\"1\"" : "") + "><Ball graph_type=\"" + type +
                         "\"/></Cell>";
            }
        return xml + "</Field>" + balls + "</Balls>" + state + "</Level>";
    }
};

// A game field playing test levels written into a folder of its own.
class GameFieldPlay : public GameFieldTest
{
protected:
    void Play(const TestLevel& test_level, bool bonus_level = false)
    {
        WriteFileText(dir.File("Level.xml"), test_level.Xml());
        Start(dir.File("Level.xml"), bonus_level);
        ASSERT_TRUE(Settle());
        sounds.Take();
    }

    int Type(int column, int row) const { return field.GetBalls().GetBallGraphType(Cell(column, row)); }

    // The samples the sound keeper was asked to play since the last look.
    std::vector<std::string> Played() { return sounds.TakeSamples(); }

    TempDir dir;
    GameFieldProbe probe{field};
};

inline bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    for (const std::string& entry : list)
        if (entry == item)
            return true;
    return false;
}
