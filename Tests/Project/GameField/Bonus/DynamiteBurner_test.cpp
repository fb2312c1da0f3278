/*
 * Tests the dynamite, which kills a configured shape of cells around a target in one frame and
 * starts its effect at the target's centre. It also tests the burner, which burns the target at
 * once and then sends flames left and right along its row and any rows above and below. Both run
 * on the BonusGridTest fixture, whose source records each kill with its power, each batch of
 * neighbour hits, the walls and the grid, and whose scene records each effect started. SetUp loads
 * both bonuses' settings, and Grid lays out letters before each bonus is given the source.
 */
#include "Project/GameField/Bonus/BurnerBonus.h"
#include "Project/GameField/Bonus/DynamiteBonus.h"

#include <memory>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Support/bonus_grid.h"
#include "Support/log_watch.h"

namespace
{

// Grade 1 blows the target twice, the cells left and above once, and the one to the right twice, being
// listed twice; grade 2 leaves the target itself out. Grade 3 has no shape.
const char* const kDynamite = R"(<Dynamite sample="boom" expl_alias="Blast">
    <Grade id="1"><Shape>
      <Cell dx="-1" dy="0" power="1"/><Cell dx="0" dy="0" power="2"/><Cell dx="1" dy="0" power="1"/>
      <Cell dx="1" dy="0" power="1"/><Cell dx="0" dy="-1" power="1"/>
    </Shape></Grade>
    <Grade id="2"><Shape><Cell dx="1" dy="0" power="3"/></Shape></Grade>
  </Dynamite>)";

// Flames as wide as a cell; grade 1 burns the target's row only, grade 2 a row above and below as well.
const char* const kBurner = R"(<Burner sample="burn">
    <Grade id="1" up_lines="0" down_lines="0">
      <BackwardEffect><graphics texture="Textures\Bonuses.png" width="36" height="36" tex_rect="162 130 198 166"/></BackwardEffect>
      <ForwardEffect><graphics texture="Textures\Bonuses.png" width="36" height="36" tex_rect="2 130 38 166"/></ForwardEffect>
    </Grade>
    <Grade id="2" up_lines="1" down_lines="1">
      <BackwardEffect><graphics texture="Textures\Bonuses.png" width="36" height="36" tex_rect="162 130 198 166"/></BackwardEffect>
      <ForwardEffect><graphics texture="Textures\Bonuses.png" width="36" height="36" tex_rect="2 130 38 166"/></ForwardEffect>
    </Grade>
  </Burner>)";

class DynamiteBurner : public BonusGridTest
{
protected:
    void SetUp() override
    {
        BonusGridTest::SetUp();
        // Both settings go into one document, so every test sees the dynamite and the burner.
        Settings(std::string(kDynamite) + kBurner);
    }

    // Kill records flattened to (cell, power) pairs in the order the bonus made them, duplicates
    // kept.
    std::vector<std::pair<int, int>> Kills() const
    {
        std::vector<std::pair<int, int>> kills;
        for (const GridSource::Kill& kill : source.kills)
            kills.emplace_back(kill.cell, kill.power);
        return kills;
    }
};

TEST_F(DynamiteBurner, TheDynamiteBlowsItsShapeWithinTheGridAndPastTheFinisher)
{
    struct Case
    {
        const char* name;
        int column;
        int row;
        int grade;
        std::vector<std::tuple<int, int, int>> kills; // column, row, power
    };
    // Grid row 0 is "oFoo", so the finisher sits at (1,0). At (0,1), grade 1 drops dx -1, keeps
    // the target at power 2, lists (1,1) twice and hits (0,0) above it. At (1,1) the cell above is
    // the finisher and is left out.
    const std::vector<Case> cases = {
        // Left of the first column is outside the grid, not the end of the row above.
        {"at the row's start", 0, 1, 1, {{0, 1, 2}, {1, 1, 1}, {1, 1, 1}, {0, 0, 1}}},
        {"under the finisher", 1, 1, 1, {{0, 1, 1}, {1, 1, 2}, {2, 1, 1}, {2, 1, 1}}},
        {"a shape without its target", 1, 1, 2, {{2, 1, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Grid({"oFoo", "oooo", "oooo"});
        // Effects from the previous case are cleared so each case sees exactly one.
        scene.started.clear();
        std::vector<std::pair<int, int>> kills;
        std::vector<int> cells;
        for (const auto& [column, row, power] : c.kills)
        {
            kills.emplace_back(Cell(column, row), power);
            cells.push_back(Cell(column, row));
        }

        CDynamiteBonus preview;
        preview.SetDataSource(&source);
        ASSERT_TRUE(preview.Select(c.grade));
        // The stray 99 shows that GetAffectedCells replaces the vector's contents rather than
        // appending to them.
        std::vector<int> affected = {99};
        preview.GetAffectedCells(Cell(c.column, c.row), affected);
        EXPECT_EQ(affected, cells) << "the preview shows what the blast hits";

        CDynamiteBonus bonus;
        bonus.SetDataSource(&source);
        ASSERT_TRUE(bonus.Activate(c.grade, Cell(c.column, c.row)));
        EXPECT_EQ(Run(bonus), 1) << "all in one frame";
        EXPECT_EQ(Kills(), kills);
        // All the cells go to the neighbour hits as one batch, with a repeated cell repeated.
        EXPECT_EQ(source.neighbour_hits, std::vector<std::vector<int>>{cells});
        ASSERT_EQ(scene.started.size(), 1u);
        EXPECT_EQ(scene.started[0].alias, "Blast");
        // The effect starts at the target's centre: the grid's origin of 100, plus 36 pixels a
        // cell, plus half a cell.
        EXPECT_EQ(scene.started[0].x, 100.0f + 36.0f * static_cast<float>(c.column) + 18.0f);
        EXPECT_EQ(scene.started[0].y, 100.0f + 36.0f * static_cast<float>(c.row) + 18.0f);
    }
}

TEST_F(DynamiteBurner, TargetsAreBallsThatAreNotTheFinisherAndAGradeWithoutEntryDoesNothing)
{
    Grid({"oF.o"});
    // Each bonus is adopted by a unique_ptr at the top of the loop body, which deletes it when the
    // iteration ends.
    for (CBaseBonusImpl* bonus : std::vector<CBaseBonusImpl*>{new CDynamiteBonus(), new CBurnerBonus()})
    {
        std::unique_ptr<CBaseBonusImpl> owned(bonus);
        SCOPED_TRACE(bonus->GetName());
        // Before SetDataSource there is no grid, so even cell 1 cannot be a target.
        EXPECT_FALSE(bonus->CanApply(1, 0)) << "no field yet";
        bonus->SetDataSource(&source);
        EXPECT_TRUE(bonus->CanApply(1, Cell(0, 0)));
        EXPECT_FALSE(bonus->CanApply(1, Cell(1, 0))) << "the finisher";
        EXPECT_FALSE(bonus->CanApply(1, Cell(2, 0))) << "an empty cell";
        EXPECT_FALSE(bonus->CanApply(1, -1)) << "no cell";
        EXPECT_FALSE(bonus->Activate(1, -1));
        EXPECT_FALSE(bonus->IsActive());

        // Neither bonus has a usable grade 3, yet the activation succeeds; the bonus then ends
        // within two frames, having killed nothing and started no effect.
        ASSERT_TRUE(bonus->Activate(3, Cell(0, 0)));
        EXPECT_LE(Run(*bonus), 2);
        EXPECT_TRUE(source.kills.empty());
        EXPECT_TRUE(scene.started.empty());
    }
}

TEST_F(DynamiteBurner, FlamesCrossEmptyCellsAndStopAtTheFinisherAndTheEdge)
{
    // Row 1 is "o.oorF": an empty cell at (1,1) and the finisher at (5,1), with the target at
    // (3,1).
    Grid({"oooooo", "o.oorF", "oooooo"});
    CBurnerBonus preview;
    preview.SetDataSource(&source);
    ASSERT_TRUE(preview.Select(1));
    std::vector<int> affected;
    // The preview lists the target, then the cells to its right, then those to its left, and stops
    // at the first empty cell or at the finisher.
    preview.GetAffectedCells(Cell(3, 1), affected);
    EXPECT_EQ(affected, (std::vector<int>{Cell(3, 1), Cell(4, 1), Cell(2, 1)}))
        << "the preview ends at the empty cell and before the finisher";

    LogWatch watch;
    CBurnerBonus bonus;
    bonus.SetDataSource(&source);
    ASSERT_TRUE(bonus.Activate(1, Cell(3, 1)));
    // One Update burns the target and sets out two flames, the left one first.
    bonus.Update();
    EXPECT_EQ(Kills(), (std::vector<std::pair<int, int>>{{Cell(3, 1), 1}})) << "the target burns at once";
    ASSERT_EQ(bonus.GetFlames().size(), 2u);
    EXPECT_EQ(bonus.GetFlames()[0].dx, -1) << "the flame running left first";
    EXPECT_EQ(bonus.GetFlames()[1].dx, 1);

    const int frames = Run(bonus);
    EXPECT_LT(frames, 100);
    // The flames cross the empty cell at (1,1) and burn (0,1), which the preview left out; each
    // burnt ball also gives one batch of neighbour hits.
    EXPECT_EQ(Kills(), (std::vector<std::pair<int, int>>{
                           {Cell(3, 1), 1}, {Cell(2, 1), 1}, {Cell(4, 1), 1}, {Cell(0, 1), 1}}))
        << "each ball the flames enter burns once";
    EXPECT_EQ(source.neighbour_hits.size(), 4u);
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

TEST_F(DynamiteBurner, AWalledCellOfTheSegmentIsSkippedAndTheRowsBeyondItBurn)
{
    Grid({"ooo", "ooo", "ooo"});
    // Grade 2 burns rows 0 to 2 around the target; the wall at (1,0) keeps row 0 from burning at
    // all, while rows 1 and 2 each send two flames.
    source.walls = {Cell(1, 0)};
    CBurnerBonus bonus;
    bonus.SetDataSource(&source);
    ASSERT_TRUE(bonus.Activate(2, Cell(1, 1)));
    bonus.Update();
    EXPECT_EQ(bonus.GetFlames().size(), 4u) << "no flames from the walled cell";
    EXPECT_EQ(bonus.GetFlames()[0].row, 1);
    Run(bonus);
    // Nothing in row 0 burns, and every cell of rows 1 and 2 does.
    EXPECT_EQ(source.KilledCells(),
              (std::set<int>{Cell(1, 1), Cell(1, 2), Cell(0, 1), Cell(2, 1), Cell(0, 2), Cell(2, 2)}));
}

} // namespace
