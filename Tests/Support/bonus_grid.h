#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_xml.h"
#include "Project/GameField/Bonus/BaseBonus.h"
#include "Project/GameField/Bonus/BonusDataSource.h"
#include "Support/fake_game_scene.h"
#include "Support/game_model.h"
#include "Support/headless_engine.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

// A grid for a bonus to act on, by rows: 'o' and 'r' balls of two colours, 'F' the finisher, 'M' a
// multiball, '.' an empty cell, 'x' a cell that is not part of the field. The sets add puzzles, locks, boxes
// and walls by cell. It writes down every hit, every neighbour hit and every change; a hit ball stays, so
// a cell listed twice is hit twice.
class GridSource : public IBonusDataSource
{
public:
    struct Kill
    {
        int cell;
        int power;
        int frame;
    };

    std::vector<std::string> rows;
    std::set<int> puzzles;
    std::set<int> locks;
    std::set<int> boxes;
    std::set<int> walls;
    int multiball_type = 200;

    std::vector<Kill> kills;
    std::vector<std::vector<int>> neighbour_hits;
    std::vector<std::pair<int, int>> changes;
    // Set by the test as it runs the frames, so each hit knows when it came.
    int frame = 0;

    void KillCell(int cell_index, int power, bool) override { kills.push_back({cell_index, power, frame}); }
    void KillCellWithReward(int cell_index, int) override { KillCell(cell_index, 1, true); }
    bool FlyBalls(std::vector<BallMove>&) override { return false; }
    void MoveBalls(const std::vector<BallMove>&) override {}
    bool ChangeBallType(int cell_index, int graph_type) override
    {
        // As the field does: a type the level does not use is refused.
        if (graph_type == 0)
            throw std::runtime_error("verify {new_ball_type != NULL} failed");
        changes.emplace_back(cell_index, graph_type);
        At(cell_index) = 'M';
        return true;
    }
    void AddTime(int) override {}
    void HitNeighbours(const std::vector<HitCell>& cells) override
    {
        std::vector<int> list;
        for (const HitCell& hit : cells)
            list.push_back(hit.cell_index);
        neighbour_hits.push_back(list);
    }
    bool IsValid(int cell_index) const override { return Inside(cell_index) && Get(cell_index) != 'x'; }
    bool HasTile(int cell_index) const override { return IsValid(cell_index) && puzzles.count(cell_index); }
    bool HasBall(int cell_index) const override { return IsValid(cell_index) && Get(cell_index) != '.'; }
    bool IsSelectable(int cell_index) const override { return HasBall(cell_index); }
    bool IsFinisher(int cell_index) const override { return HasBall(cell_index) && Get(cell_index) == 'F'; }
    bool IsMultiBall(int cell_index) const override { return HasBall(cell_index) && Get(cell_index) == 'M'; }
    bool IsLocked(int cell_index) const override { return HasBall(cell_index) && locks.count(cell_index); }
    bool IsBoxed(int cell_index) const override { return HasBall(cell_index) && boxes.count(cell_index); }
    bool HasWall(int cell_index) const override { return IsValid(cell_index) && walls.count(cell_index); }
    void GetBallGroup(int, std::vector<int>& cells, int&) override { cells.clear(); }
    const BallDesc* FindBallType(int) const override { return nullptr; }
    int GetBallType(int cell_index) const override
    {
        if (!HasBall(cell_index))
            return 0;
        const char c = Get(cell_index);
        return c == 'o' ? 1 : c == 'r' ? 3 : c == 'F' ? 201 : 200;
    }
    int GetMultiBallType() const override { return multiball_type; }
    int GetCloverType() const override { return 0; }
    void Reserved(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override {}

    std::set<int> KilledCells() const
    {
        std::set<int> cells;
        for (const Kill& kill : kills)
            cells.insert(kill.cell);
        return cells;
    }

private:
    int Width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
    bool Inside(int cell_index) const
    {
        return cell_index >= 0 && cell_index < Width() * static_cast<int>(rows.size());
    }
    char Get(int cell_index) const
    {
        return rows[static_cast<size_t>(cell_index / Width())][static_cast<size_t>(cell_index % Width())];
    }
    char& At(int cell_index)
    {
        return rows[static_cast<size_t>(cell_index / Width())][static_cast<size_t>(cell_index % Width())];
    }
};

// A bonus acting on a GridSource: the game's configuration gives the 36-pixel cells, the level's grid lies
// at (100, 100) with the rows' size, and the bonus settings are the test's own.
class BonusGridTest : public HeadlessEngineTest, protected GameModel
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        config.Load();
    }

    // A fresh grid: no puzzles, locks, boxes or walls, and nothing written down yet.
    void Grid(std::vector<std::string> rows)
    {
        const int multiball_type = source.multiball_type;
        source = GridSource();
        source.multiball_type = multiball_type;
        source.rows = std::move(rows);
        const std::string text = "<Level><Config field_width=\"" + std::to_string(source.rows[0].size()) +
                                 "\" field_height=\"" + std::to_string(source.rows.size()) +
                                 "\" field_pos_x=\"100\" field_pos_y=\"100\"/></Level>";
        CXMLFile doc;
        doc.LoadXML(text.data(), text.size());
        level.Load(doc.SelectNode("Level"));
    }

    void Settings(const std::string& xml)
    {
        WriteFileText(dir.File("bonuses.xml"), "<Bonuses>" + xml + "</Bonuses>");
    }

    int Cell(int column, int row) const
    {
        return level.CellIndex(static_cast<float>(column), static_cast<float>(row));
    }

    // Updates and draws the bonus, as the field and the scene do, until it ends; the frames it ran.
    int Run(IBaseBonus& bonus, int limit = 2000)
    {
        int frames = 0;
        for (; bonus.IsActive() && frames < limit; ++frames)
        {
            source.frame = frames;
            bonus.Update();
            bonus.Draw();
        }
        return frames;
    }

    TempDir dir;
    ScopedValue<std::string> useSettings{g_BonusSettingsFile, dir.File("bonuses.xml")};
    FakeGameScene scene;
    GridSource source;
};
