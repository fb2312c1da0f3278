/*
 * Covers the balls field beyond refills and moves: a lone CBallCell's state rules, locks, boxes
 * and walls hit down level by level, level-file loading with its warnings and refusals, dying
 * balls, and queries outside the grid. It also covers opening cells, swapping balls, removing
 * covers, saving and restoring through a profile, drawing layers, and a run over the game's own
 * bases. Most tests use BallsFieldTest with fake explosions and sounds. ExpectExplosions compares
 * and clears the recorded explosions, and Played reports the sounds since its last call, so each
 * check sees only what the step before it caused. DataBallsField instead installs real bases,
 * configuration and stores as scoped globals.
 */
#include "Project/GameField/Balls/BallsField.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_sound.h"
#include "Project/Statistics/Profiles.h"
#include "Support/balls_fixture.h"
#include "Support/expect_throw.h"
#include "Support/game_folder.h"
#include "Support/log_watch.h"

using balls_fixture::Ball;
using Texts = std::vector<std::string>;

namespace
{

// The alias and centre expected of one recorded explosion.
struct Explosion
{
    std::string alias;
    float x = 0.0f;
    float y = 0.0f;
};

// Compares the explosions in the order they were recorded, then clears the fake's list so the next
// check starts from none.
void ExpectExplosions(FakeGameScene& fake, const std::vector<Explosion>& expected)
{
    // A size mismatch ends only this helper: ASSERT returns from the void function it is in, not
    // from the test.
    ASSERT_EQ(fake.started.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].alias);
        EXPECT_EQ(fake.started[i].alias, expected[i].alias);
        EXPECT_FLOAT_EQ(fake.started[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(fake.started[i].y, expected[i].y);
    }
    fake.started.clear();
}

} // namespace

TEST_F(BallsFieldTest, TheCellStateFollowsTheBallPictureAndItsEffect)
{
    LoadGrid(2, 1);
    CBallCell cell;
    cell.Init(&field, 0, true, false, 0, false);
    EXPECT_EQ(cell.GetState(), csEmpty);
    ASSERT_TRUE(cell.CreateBall(field.FindBallType(1), gosDefault, 0, 0));
    EXPECT_EQ(cell.GetState(), csStable);
    EXPECT_FALSE(cell.CreateBall(field.FindBallType(2), gosDefault, 0, 0)) << "a cell holds one ball";

    struct Case
    {
        EGraphObjState action;
        ECellState before;
        ECellState after;
    };
    // Default puts the ball at rest, move sets it moving out, and create, dead and explosion set
    // it changing; select, mouse-over, time-out and glow leave any state as it was.
    const Case cases[] = {{gosDefault, csMovingOut, csStable},    {gosMove, csStable, csMovingOut},
                          {gosCreate, csStable, csChanging},      {gosDead, csStable, csChanging},
                          {gosExplosion, csStable, csChanging},   {gosSelect, csMovingIn, csMovingIn},
                          {gosMouseOver, csMovingIn, csMovingIn}, {gosTimeOut, csMovingOut, csMovingOut},
                          {gosGlow, csChanging, csChanging}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(StateTypeName(c.action));
        // Each case forces the state first, so an action that keeps the state shows before equal
        // to after.
        cell.SetState(c.before);
        cell.SetBallAction(c.action, 0);
        EXPECT_EQ(cell.GetState(), c.after);
    }

    // At rest while no effect runs, changing while one does.
    cell.SetBallAction(gosDefault, 0);
    // A two-tick fade keeps the cell changing after the first tick; after the second no effect
    // runs and the cell is stable.
    auto fade = std::make_unique<CAlphaEffect>();
    fade->Start(cell.GetBall()->GetGraphObj(), 0, 2);
    cell.SetBallEffect(std::move(fade));
    EXPECT_EQ(cell.GetState(), csChanging);
    cell.TickEffects();
    EXPECT_EQ(cell.GetState(), csChanging);
    cell.TickEffects();
    EXPECT_EQ(cell.GetState(), csStable);

    cell.ClearBall();
    EXPECT_EQ(cell.GetState(), csEmpty);
    EXPECT_FALSE(cell.HasBall());

    const Texts names = {"not valid", "empty", "stable", "changing", "moving out", "moving in", "???", "???"};
    for (int state = 0; state < 7; ++state)
        EXPECT_EQ(CellStateName(state), names[static_cast<std::size_t>(state)]);
    EXPECT_STREQ(CellStateName(-1), "???");
    EXPECT_STREQ(field.GetCellStateName(-1), "not valid");
}

TEST_F(BallsFieldTest, LocksAndBoxesStepDownHitByHitWithTheirPicturesTagsSoundsAndExplosions)
{
    LoadGrid(3, 2, Ball(1, 1, 1, "lock=\"2\" box=\"2\""));
    // Cell (1, 1) on the 3-wide grid is index 1 × 3 + 1 = 4, and cx and cy are its centre.
    const int cell = 4;
    const float cx = BallX(1) + 20.0f;
    const float cy = BallY(1) + 20.0f;
    ASSERT_TRUE(field.HasBall(cell));
    auto objects = [&] { return field.GetCellGraphObjects(cell); };
    // From bottom to top the three objects are the ball, its lock and its box; tag 0 marks what
    // lies under the box and tag 1 what shows.
    ASSERT_EQ(objects().size(), 3u);
    CGraphObj* picture = objects()[0];
    EXPECT_EQ(picture->GetTag(), 0) << "the box covers the ball";
    EXPECT_EQ(objects()[1]->GetState(), locksBase.base.FindState(2, gosDefault));
    EXPECT_EQ(objects()[1]->GetTag(), 0);
    EXPECT_EQ(objects()[2]->GetState(), boxesBase.base.FindState(2, gosDefault));
    EXPECT_EQ(objects()[2]->GetTag(), 1);
    EXPECT_EQ(objects()[2]->GetWidth(), 40.0f) << "locks and boxes are cell sized";
    EXPECT_EQ(objects()[2]->GetX(), BallX(1));
    EXPECT_EQ(picture->GetWidth(), 32.0f);

    // A hit lowers the lock from 2 to 1, and the explosion is named after the level it had before
    // the hit.
    field.HitLock(cell);
    EXPECT_EQ(field.GetLockLevel(cell), 1);
    EXPECT_EQ(objects()[1]->GetState(), locksBase.base.FindState(1, gosDefault));
    EXPECT_EQ(objects()[1]->GetTag(), 0) << "a new lock under the box stays covered";
    EXPECT_EQ(objects()[1]->GetX(), BallX(1));
    ExpectExplosions(explosions, {{"lock_blast_2", cx, cy}});
    EXPECT_EQ(Played(), Texts{"PlaySample lock_break"});

    // HitBox returns true only when the box is gone; here it only drops from 2 to 1.
    EXPECT_FALSE(field.HitBox(cell));
    EXPECT_EQ(field.GetBoxLevel(cell), 1);
    EXPECT_EQ(objects()[2]->GetState(), boxesBase.base.FindState(1, gosDefault));
    EXPECT_EQ(picture->GetTag(), 0);
    ExpectExplosions(explosions, {{"box_blast_2", cx, cy}});
    EXPECT_EQ(Played(), Texts{"PlaySample box_break"});

    // The last hit removes the box object and uncovers the ball and the lock beneath it.
    EXPECT_TRUE(field.HitBox(cell));
    EXPECT_FALSE(field.IsBoxed(cell));
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(objects()[0]->GetTag(), 1) << "the ball shows again";
    EXPECT_EQ(objects()[1]->GetTag(), 1);
    ExpectExplosions(explosions, {{"box_blast_1", cx, cy}});

    field.HitLock(cell);
    EXPECT_FALSE(field.IsLocked(cell));
    EXPECT_EQ(objects().size(), 1u);
    ExpectExplosions(explosions, {{"lock_blast_1", cx, cy}});
    // Played gathers everything since its last call, so it holds the box's final break as well as
    // this lock's.
    EXPECT_EQ(Played(), (Texts{"PlaySample box_break", "PlaySample lock_break"}));

    // Nothing is left to hit.
    field.HitLock(cell);
    EXPECT_FALSE(field.HitBox(cell));
    EXPECT_TRUE(explosions.started.empty());
    EXPECT_TRUE(Played().empty());
    // Hits on a bare ball leave its cell at rest.
    EXPECT_EQ(field.GetCellState(cell), csStable);

    // Hitting a cell with no ball, or one outside the grid, is refused by a verify that throws.
    EXPECT_THROW_TEXT(field.HitLock(0), std::runtime_error, "verify {HasBall(cell_index)} failed");
    EXPECT_THROW_TEXT(field.HitBox(-1), std::runtime_error, "verify {HasBall(cell_index)} failed");
}

TEST_F(BallsFieldTest, AWallShowsItsCracksFallsHitByHitAndAResetWithWallsRestoresIt)
{
    struct Case
    {
        int built;
        std::vector<int> pictures;
    };
    // Each wall level has its own picture: built 1 shows 1; built 2 shows 3 then 2; built 3 shows
    // 6, 5, then 4.
    for (const Case& c : {Case{1, {1}}, Case{2, {3, 2}}, Case{3, {6, 5, 4}}})
    {
        SCOPED_TRACE(c.built);
        LoadLevel("<Level><Config field_width=\"2\" field_height=\"1\"/><Field>"
                  "<Cell x=\"0\" y=\"0\" active=\"1\"/><Cell x=\"1\" y=\"0\" active=\"1\" wall=\"" +
                  std::to_string(c.built) + "\"/></Field><Balls>" + Ball(1, 0, 2) + "</Balls></Level>");
        ASSERT_TRUE(field.HasBall(1));
        // A walled cell that holds a ball is neither enabled nor open.
        EXPECT_FALSE(field.IsEnabled(1));
        EXPECT_TRUE(field.IsClosed(1));
        EXPECT_EQ(field.GetCellGraphObjects(1)[0]->GetTag(), 0) << "a ball made behind a wall lies under it";
        field.ChangeBallType(1, 3);
        const CGraphObj* ball = field.GetCellGraphObjects(1)[0];
        EXPECT_EQ(ball->GetState(), BallState(3, gosDefault));
        EXPECT_EQ(ball->GetTag(), 0) << "a ball of another type still lies under the wall";
        for (std::size_t hit = 0; hit < c.pictures.size(); ++hit)
        {
            const int picture = c.pictures[hit];
            ASSERT_EQ(field.GetCellGraphObjects(1).size(), 2u);
            const CGraphObj* wall = field.GetCellGraphObjects(1)[1];
            EXPECT_EQ(wall->GetState(), wallsBase.base.FindState(picture, gosDefault)) << hit;
            EXPECT_EQ(wall->GetX(), BallX(1));
            EXPECT_EQ(wall->GetWidth(), 40.0f);
            // Each hit plays wall_break and starts an explosion named after the picture shown
            // before the hit, at the cell's centre.
            field.HitWall(1);
            ExpectExplosions(explosions,
                             {{"wall_blast_" + std::to_string(picture), BallX(1) + 20, BallY(0) + 20}});
            EXPECT_EQ(Played(), Texts{"PlaySample wall_break"});
        }
        // After the last hit only the ball object remains, and it shows again.
        EXPECT_FALSE(field.HasWall(1));
        EXPECT_EQ(field.GetCellGraphObjects(1).size(), 1u);
        EXPECT_EQ(ball->GetTag(), 1);
        EXPECT_FALSE(field.IsEnabled(1)) << "opening the cell is the game's, not the wall's";
        // Hits on a cell without a wall, or on indices outside the 2-wide grid, start nothing.
        field.HitWall(1);
        field.HitWall(-1);
        field.HitWall(2);
        EXPECT_TRUE(explosions.started.empty());

        // A reset that keeps walls brings back the level's built wall and its first picture.
        field.ResetCells(true);
        EXPECT_EQ(field.GetWallLevel(1), c.built);
        EXPECT_EQ(field.GetCellGraphObjects(1)[0]->GetState(),
                  wallsBase.base.FindState(c.pictures[0], gosDefault));
        EXPECT_FALSE(field.IsValid(1)) << "a reset leaves every cell to be set up by the caller";
        // A reset without walls clears them, and the cell holds no objects.
        field.ResetCells(false);
        EXPECT_EQ(field.GetWallLevel(1), 0);
        EXPECT_TRUE(field.GetCellGraphObjects(1).empty());
    }
}

TEST_F(BallsFieldTest, ALevelFileSetsUpItsCellsPlacesItsBallsAndDescribesThem)
{
    LogWatch watch;
    LoadLevel(R"(<Level><Config field_width="4" field_height="3" allow_ball_types="6"/><Field>
        <Cell x="0" y="0" active="1"/><Cell x="1" y="0" active="1"/><Cell x="2" y="0" active="1" wall="7"/>
        <Cell x="3" y="0" active="1" disable="1"/><Cell x="4" y="0" active="1"/>
        <Cell x="1" y="1" active="1"/><Cell x="2" y="1" active="1"/><Cell x="3" y="1" active="0"/>
        <Cell x="0" y="2" active="1"/><Cell x="1" y="2" active="1"/><Cell x="2" y="2" active="1"/>
        <Cell x="3" y="2" active="1"/>
      </Field><Balls>
        <Cell x="0" y="0" lock="5"><Ball graph_type="1"/><Ball graph_type="3"/></Cell>
        <Cell x="1" y="0" box="3"><Ball graph_type="6"/></Cell>
        <Cell x="2" y="0"><Ball graph_type="999"/></Cell>
        <Cell x="9" y="0"><Ball graph_type="1"/></Cell>
        <Cell x="1" y="1" lock="1"><Ball graph_type="120"/></Cell>
        <Cell x="2" y="1" lock="1" box="1"/>
        <Cell x="0" y="2"><Ball graph_type="201"/></Cell>
        <Cell x="1" y="2"><Ball graph_type="100"/></Cell>
      </Balls></Level>)");

    std::vector<int> types;
    field.GetAvailGraphTypes(types);
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 4, 100, 200, 201}));

    // Cell x = 4 lies outside the grid, not at the start of the next row.
    EXPECT_FALSE(field.IsValid(4));
    EXPECT_FALSE(field.IsValid(7)) << "active=\"0\" is no cell of the grid";
    // Cell 3 is part of the grid, but disable="1" keeps it from being enabled.
    EXPECT_TRUE(field.IsValid(3));
    EXPECT_FALSE(field.IsEnabled(3));
    EXPECT_EQ(field.GetWallLevel(2), 3) << "wall 7 counts as 3";

    EXPECT_EQ(field.GetBallGraphType(0), 1) << "only the first Ball of a Cell counts";
    EXPECT_EQ(field.GetLockLevel(0), 2) << "lock 5 counts as 2";
    EXPECT_EQ(field.GetBallGraphType(1), 2) << "a staff type the level lacks becomes its staff type";
    EXPECT_EQ(field.GetBoxLevel(1), 2);
    EXPECT_EQ(field.GetBallGraphType(2), 4) << "an unknown type becomes the first type that yields nothing";
    EXPECT_FALSE(field.HasBall(5)) << "no level type yields the third bonus";
    EXPECT_TRUE(field.HasFreePlace(6)) << "a Cell without Ball is left to the refill";
    // Cell 8 is (0, 2), placed with type 201, the finisher type.
    EXPECT_TRUE(field.IsFinisher(8));
    EXPECT_EQ(field.GetBallGraphType(9), 100);
    EXPECT_EQ(field.GetCellState(9), csStable);

    // Only two problems are logged: the ball at x 9, outside the 4-wide grid, and type 120. The
    // values read as something else log nothing.
    EXPECT_EQ(watch.Problems(),
              (Texts{"CBallsField: Cell outside a field - (9 , 0)",
                     "CBallsField: not find ball with graph type 120  in base. Cell (1 , 1)"}));

    // The only wall is wall="7", read as 3, and that one wall sets all three wall flags.
    CLevelInfo expected;
    expected.n_finishers = 1;
    expected.was_finishers = true;
    expected.was_locks = expected.was_double_locks = true;
    expected.was_boxes = expected.was_double_boxes = true;
    expected.was_walls = expected.was_double_walls = expected.was_triple_walls = true;
    expected.was_disable_areas = true;
    EXPECT_EQ(info, expected);

    // A level without "Balls" leaves what placed balls describe as it was.
    info.Reset();
    // Set by hand before the load: the Field-derived flags are rewritten, while these two must
    // come through.
    info.was_locks = true;
    info.n_finishers = 7;
    LoadLevel(R"(<Level><Field><Cell x="0" y="0" active="1" wall="1"/></Field></Level>)");
    EXPECT_TRUE(info.was_walls);
    EXPECT_FALSE(info.was_double_walls);
    EXPECT_FALSE(info.was_disable_areas);
    EXPECT_TRUE(info.was_locks);
    EXPECT_EQ(info.n_finishers, 7);
}

TEST_F(BallsFieldTest, ABallOnACellThatIsTakenOrMissingFailsTheLoad)
{
    // Cell (1, 0) lacks active="1", so it is no active cell.
    const std::string field_cells =
        "<Field><Cell x=\"0\" y=\"0\" active=\"1\"/><Cell x=\"1\" y=\"0\"/></Field>";
    // A second ball for (0, 0) and a ball on the inactive (1, 0) both throw the same message.
    const std::pair<std::string, const char*> cases[] = {
        {Ball(0, 0, 1) + Ball(0, 0, 2),
         "Balls/Cell (0 , 0): no active Field/Cell there, or a second ball for it"},
        {Ball(1, 0, 1), "Balls/Cell (1 , 0): no active Field/Cell there, or a second ball for it"}};
    for (const auto& [balls, error] : cases)
    {
        SCOPED_TRACE(balls);
        EXPECT_THROW_TEXT(LoadLevel("<Level><Config field_width=\"2\" field_height=\"1\"/>" + field_cells +
                                    "<Balls>" + balls + "</Balls></Level>"),
                          std::runtime_error, error);
    }
}

TEST_F(BallsFieldTest, NegativeWallsLocksAndBoxesOfALevelFileReadAsNoneWithAWarning)
{
    LogWatch watch;
    LoadLevel(R"(<Level><Config field_width="2" field_height="1"/><Field>
        <Cell x="0" y="0" active="1" wall="-2"/><Cell x="1" y="0" active="1"/></Field>
        <Balls><Cell x="1" y="0" lock="-1" box="-3"><Ball graph_type="2"/></Cell></Balls></Level>)");
    // A wall below 0 reads as none and leaves the cell enabled; the lock and box likewise read as
    // 0, each with its own warning in reading order.
    EXPECT_EQ(field.GetWallLevel(0), 0);
    EXPECT_TRUE(field.IsEnabled(0)) << "a negative wall must not close the cell for good";
    EXPECT_EQ(field.GetLockLevel(1), 0);
    EXPECT_EQ(field.GetBoxLevel(1), 0);
    // Values read as 0 set none of the was_ flags.
    EXPECT_FALSE(info.was_walls || info.was_locks || info.was_boxes);
    EXPECT_EQ(watch.Problems(),
              (Texts{"Warning: level Field/Cell (0 , 0): wall=\"-2\" is below 0; read as 0",
                     "Warning: level Balls/Cell (1 , 0): lock=\"-1\" is below 0; read as 0",
                     "Warning: level Balls/Cell (1 , 0): box=\"-3\" is below 0; read as 0"}));
}

TEST_F(BallsFieldTest, ADyingBallShrinksOverTheGrowTimeAndTheNextStepEmptiesItsCell)
{
    LoadGrid(2, 1, Ball(1, 0, 3));
    // Dying plays pop, bursts at cell 1's centre and runs the effect counter until the shrink
    // ends.
    ASSERT_TRUE(field.PlayBallAction(1, gosDead, 0, 0));
    EXPECT_EQ(field.GetCellState(1), csChanging);
    EXPECT_EQ(Played(), Texts{"PlaySample pop"});
    ExpectExplosions(explosions, {{"burst", 100 + 40 + 20, 100 + 20}});
    EXPECT_TRUE(counter.IsRunning());

    const CGraphObj* ball = field.GetCellGraphObjects(1)[0];
    // The shrink lasts ten ticks: after nine the ball is wider than 1 pixel, and after ten it is
    // 1.
    Tick(9);
    EXPECT_GT(ball->GetWidth(), 1.0f);
    Tick();
    EXPECT_EQ(ball->GetWidth(), 1.0f);
    EXPECT_TRUE(field.HasBall(1)) << "the ball goes on the step after its effect ended";
    EXPECT_FALSE(counter.IsRunning());
    // The removal itself plays nothing.
    Tick();
    EXPECT_FALSE(field.HasBall(1));
    EXPECT_EQ(field.GetCellState(1), csEmpty);
    EXPECT_TRUE(Played().empty());

    // A ball can be asked to burst without a sound.
    field.CreateBall(1, 2, 0, 0, gosDefault, -1);
    field.PlayBallAction(1, gosExplosion, -1, 0);
    EXPECT_TRUE(Played().empty());
    ExpectExplosions(explosions, {{"blast", 160, 120}});
    // Cell 0 never held a ball in this level, so a verify that throws refuses the action.
    EXPECT_THROW_TEXT(field.PlayBallAction(0, gosDead, 0, 0), std::runtime_error,
                      "verify {HasBall(cell_index)} failed");
}

TEST_F(BallsFieldTest, QueriesAnswerOutsideTheGridAndTheBallLookUpsThrowThere)
{
    // Cell 3 of the 4-wide grid is not listed, so it is no grid cell; cell 2 is active but empty.
    LoadLevel(R"(<Level><Config field_width="4" field_height="1"/><Field>
        <Cell x="0" y="0" active="1"/><Cell x="1" y="0" active="1"/><Cell x="2" y="0" active="1"/>
      </Field><Balls>)" +
              Ball(0, 0, 1) + Ball(1, 0, 2) + "</Balls></Level>");
    // Ball 1 is set moving so that IsAtRest and HasBallInAction see an action running.
    field.PlayBallAction(1, gosMove, -1, 0);

    struct Case
    {
        int cell;
        bool at_rest;
    };
    // Out-of-grid and inactive indices answer at rest; the empty cell 2 and the moving ball do
    // not.
    for (const Case& c :
         {Case{-1, true}, Case{4, true}, Case{3, true}, Case{2, false}, Case{1, false}, Case{0, true}})
        EXPECT_EQ(field.IsAtRest(c.cell), c.at_rest) << c.cell;
    EXPECT_TRUE(field.IsClosed(-1));
    EXPECT_TRUE(field.IsClosed(3));
    EXPECT_FALSE(field.IsClosed(2));
    EXPECT_TRUE(field.IsSelectable(0));
    EXPECT_FALSE(field.IsSelectable(2));
    // The type and action queries answer 0 and -1 for an empty grid cell but throw outside the
    // grid.
    EXPECT_EQ(field.GetBallGraphType(2), 0);
    EXPECT_EQ(field.GetBallAction(2), -1);
    EXPECT_EQ(field.GetBallAction(1), gosMove);
    EXPECT_TRUE(field.HasBallInAction(gosMove));
    int res_type = 0;
    int amount = 0;
    // In this fixture, ball type 2 yields resource 2 with amount 5.
    field.GetBallResource(1, res_type, amount);
    EXPECT_EQ(res_type, 2);
    EXPECT_EQ(amount, 5);
    EXPECT_EQ(field.GetMultiBallType(), 200);
    EXPECT_EQ(field.GetFinisherType(), 201);
    EXPECT_FALSE(field.AllBonusTypesMaxed());
    EXPECT_THROW_TEXT(field.GetBallGraphType(-1), std::runtime_error, "verify {InField(cell_index)} failed");
    EXPECT_THROW_TEXT(field.GetBallAction(4), std::runtime_error, "verify {InField(cell_index)} failed");
    EXPECT_THROW_TEXT(field.GetBallResource(2, res_type, amount), std::runtime_error,
                      "verify {HasBall(cell_index)} failed");

    // Clear empties the field, so every index is outside the grid and no type is left for a random
    // re-type.
    field.Clear();
    EXPECT_FALSE(field.HasBall(0));
    EXPECT_EQ(field.GetAvailBallTypeCount(), 0);
    EXPECT_THROW_TEXT(field.GetBallGraphType(0), std::runtime_error, "verify {InField(cell_index)} failed");
    EXPECT_THROW_TEXT(field.ChangeToRandomType(0), std::runtime_error,
                      "verify {_avail_ball_types.size()} failed");
}

TEST_F(BallsFieldTest, CellsOpenAndCloseBallsSwapAndCoversGoWithoutAHit)
{
    LoadLevel(R"(<Level><Config field_width="3" field_height="1"/><Field>
        <Cell x="0" y="0" active="1" disable="1"/><Cell x="1" y="0" active="1" wall="1"/>
        <Cell x="2" y="0" active="1"/></Field><Balls>)" +
              Ball(0, 0, 1, "lock=\"2\" box=\"1\"") + Ball(1, 0, 2) + Ball(2, 0, 3) + "</Balls></Level>");
    EXPECT_FALSE(field.IsEnabled(0));
    // Opening the disabled cell enables it and starts the given explosion at its centre.
    field.OpenCell(0, "dust");
    EXPECT_TRUE(field.IsEnabled(0));
    ExpectExplosions(explosions, {{"dust", BallX(0) + 20, BallY(0) + 20}});
    // The walled cell stays closed, and the empty alias starts no explosion.
    field.OpenCell(1, "");
    EXPECT_FALSE(field.IsEnabled(1)) << "a walled cell stays closed";
    EXPECT_TRUE(explosions.started.empty());
    field.DisableCell(0);
    EXPECT_TRUE(field.IsClosed(0));
    field.EnableCell(0);
    EXPECT_TRUE(field.IsSelectable(0));

    // The ball at 0, with lock 2 and box 1, trades places with the ball at 2; its box, the third
    // object, now sits at cell 2.
    field.SwapBalls(0, 2);
    EXPECT_EQ(field.GetBallGraphType(0), 3);
    EXPECT_EQ(field.GetBallGraphType(2), 1);
    EXPECT_EQ(field.GetLockLevel(2), 2) << "a ball takes its lock and box along";
    EXPECT_FLOAT_EQ(field.GetCellGraphObjects(2)[2]->GetX(), BallX(2));
    // Cell 5 lies outside the 3-wide grid.
    EXPECT_THROW_TEXT(field.SwapBalls(0, 5), std::runtime_error, "verify {HasBall(to_index)} failed");

    // Removing plays only the lock's sound and starts no explosion.
    field.RemoveBox(2);
    field.RemoveLock(2);
    field.RemoveWall(1);
    EXPECT_FALSE(field.IsLocked(2) || field.IsBoxed(2) || field.HasWall(1));
    EXPECT_EQ(field.GetCellGraphObjects(1)[0]->GetTag(), 1);
    EXPECT_EQ(field.GetCellGraphObjects(2)[0]->GetTag(), 1);
    EXPECT_EQ(Played(), Texts{"PlaySample lock_break"});
    EXPECT_TRUE(explosions.started.empty());

    // The people rules change what a type yields; the level's types and so its balls follow.
    ASSERT_TRUE(depot.SetAmount(3, 40));
    // RefreshBallTypes re-reads the level's types, so the ball at 0, now type 3, yields 40.
    field.RefreshBallTypes();
    int res_type = 0;
    int amount = 0;
    field.GetBallResource(0, res_type, amount);
    EXPECT_EQ(amount, 40);

    // Twenty re-types from a fixed seed each land on an available type.
    SeedRandom(3);
    for (int i = 0; i < 20; ++i)
    {
        field.ChangeToRandomType(0);
        EXPECT_TRUE(field.IsBallTypeAvailable(field.GetBallGraphType(0)));
    }
    // Type 5 is no type of this level, so no type is found and the verify throws.
    EXPECT_THROW_TEXT(field.ChangeBallType(0, 5), std::runtime_error,
                      "verify {new_ball_type != NULL} failed");
}

TEST_F(BallsFieldTest, ASavedLevelComesBackThroughAGameElementWithWallsAtTheirLevelAndResetsToTheFile)
{
    const std::string text = R"(<Level><Config field_width="3" field_height="2"/><Field>
        <Cell x="0" y="0" active="1" wall="3"/><Cell x="1" y="0" active="1" wall="2"/>
        <Cell x="2" y="0" active="1" disable="1"/><Cell x="0" y="1" active="1"/><Cell x="1" y="1" active="1"/>
      </Field><Balls>)" + Ball(0, 0, 1) +
                             Ball(1, 0, 2, "lock=\"1\"") + Ball(0, 1, 3, "lock=\"2\" box=\"1\"") +
                             Ball(1, 1, 100) + "</Balls></Level>";
    LoadLevel(text);
    // One hit lowers the wall at (0, 0) from 3 to 2, and the ball at (1, 0) is removed so the save
    // has a gap.
    field.HitWall(0);
    field.RemoveBall(1);

    CGameSlot slot;
    slot.play_state = upsLevelPlaying;
    field.SaveState(slot.saved_level);
    EXPECT_EQ(slot.saved_level.ball_types, (std::vector<int>{1, 2, 3, 4, 100, 200, 201}));
    // The save has one place per grid cell and one ball per ball present; the removed ball at (1,
    // 0) is absent.
    EXPECT_EQ(slot.saved_level.places,
              (std::vector<SavedPlace>{
                  {0, 0, true, 2}, {1, 0, true, 2}, {2, 0, true, 0}, {0, 1, false, 0}, {1, 1, false, 0}}));
    EXPECT_EQ(slot.saved_level.balls,
              (std::vector<SavedBall>{{0, 0, 1, 0, 0}, {0, 1, 3, 1, 2}, {1, 1, 100, 0, 0}}));

    CXMLFile doc;
    ASSERT_TRUE(doc.CreateRoot("Profile"));
    CXMLNode game = doc.CreateNode("Game");
    ASSERT_TRUE(doc.SelectNode("/Profile").AppendChild(game));
    // The slot goes through the profile XML and back, so the restore reads what a saved game
    // holds.
    WriteGame(doc, game, slot);
    const CGameSlot read = ReadGame(doc.SelectNode("//Game"));

    // A fresh level from the file, then the saved state over it.
    SeedRandom(99);
    LoadLevel(text);
    LogWatch watch;
    // The restore logs nothing, and saving again gives the same types, places and balls.
    ASSERT_TRUE(field.LoadState(read.saved_level));
    EXPECT_EQ(watch.Problems(), Texts());
    CSavedLevel again;
    field.SaveState(again);
    EXPECT_EQ(again.ball_types, slot.saved_level.ball_types);
    EXPECT_EQ(again.places, slot.saved_level.places);
    EXPECT_EQ(again.balls, slot.saved_level.balls);
    EXPECT_EQ(field.GetCellGraphObjects(0)[1]->GetState(), wallsBase.base.FindState(5, gosDefault))
        << "a wall built at 3 and hit once";
    // Cell 1, whose ball was removed, comes back empty.
    EXPECT_EQ(field.GetCellState(1), csEmpty);
    EXPECT_EQ(field.GetCellState(3), csStable);

    // A reset with walls returns to the file's walls, 3 and 2, and to wall 3's first picture, 6.
    field.ResetCells(true);
    EXPECT_EQ(field.GetWallLevel(0), 3);
    EXPECT_EQ(field.GetWallLevel(1), 2);
    EXPECT_EQ(field.GetCellGraphObjects(0)[0]->GetState(), wallsBase.base.FindState(6, gosDefault));
}

TEST_F(BallsFieldTest, ARestoreReadsBadSavedDataAsNoneAndRefusesUnknownBallTypes)
{
    const std::string text = R"(<Level><Config field_width="2" field_height="1"/><Field>
        <Cell x="0" y="0" active="1" wall="1"/><Cell x="1" y="0" active="1"/></Field></Level>)";
    LoadLevel(text);
    CSavedLevel saved;
    // Only types 1 and 2 are saved, while a ball names type 3, and a place and a ball lie at x 9,
    // outside the grid.
    saved.ball_types = {1, 2};
    saved.places = {{0, 0, false, 3}, {1, 0, false, -1}, {9, 0, false, 0}};
    saved.balls = {{1, 0, 2, -2, -1}, {0, 0, 3, 0, 0}, {9, 0, 1, 0, 0}};
    LogWatch watch;
    // Each bad entry is read as none or skipped with its own warning, and the restore still
    // succeeds.
    ASSERT_TRUE(field.LoadState(saved));
    EXPECT_EQ(field.GetWallLevel(0), 1) << "a wall never grows above the level file's";
    EXPECT_EQ(field.GetCellGraphObjects(0)[0]->GetState(), wallsBase.base.FindState(1, gosDefault));
    EXPECT_EQ(field.GetWallLevel(1), 0);
    EXPECT_TRUE(field.IsEnabled(1));
    // The ball at (1, 0) comes back as type 2, with its negative lock and box read as 0.
    EXPECT_EQ(field.GetBallGraphType(1), 2);
    EXPECT_EQ(field.GetLockLevel(1), 0);
    EXPECT_EQ(field.GetBoxLevel(1), 0);
    EXPECT_EQ(
        watch.Problems(),
        (Texts{"Warning: saved level Place (0 , 0): wall=\"3\" is above the level's 1; the level's is kept",
               "Warning: saved level Place (1 , 0): wall=\"-1\" is below 0; read as 0",
               "CBalls: Cell outside a field - 9 , 0",
               "Warning: saved level Ball (1 , 0): lock=\"-1\" is below 0; read as 0",
               "Warning: saved level Ball (1 , 0): box=\"-2\" is below 0; read as 0",
               "CBalls: Ball type 3 not available in save", "CBalls: Ball outside a field - 9 , 0"}));

    // A save whose ball types the game no longer knows is refused whole: the level starts afresh.
    for (const std::vector<int>& types : {std::vector<int>{1, 77}, std::vector<int>{}})
    {
        // Each refusal logs exactly one problem.
        LogWatch refused;
        CSavedLevel unknown = saved;
        unknown.ball_types = types;
        EXPECT_FALSE(field.LoadState(unknown));
        EXPECT_EQ(refused.Problems().size(), 1u);
        EXPECT_EQ(field.GetBallGraphType(1), 2) << "the field stays as it was";
    }
    // The outer watch saw the refusal of type 77; the refusal of the empty list is only counted.
    EXPECT_TRUE(watch.Saw("Warning: saved level: Available_ball graph_type=\"77\" is no ball type of"));
}

TEST_F(BallsFieldTest, RenderBallsLocksBoxesAndWallsInTheirDrawingLayers)
{
    LoadLevel(R"(<Level><Config field_width="3" field_height="1"/><Field>
        <Cell x="0" y="0" active="1"/><Cell x="1" y="0" active="1"/><Cell x="2" y="0" active="1" wall="1"/>
      </Field><Balls>)" +
              Ball(0, 0, 1, "lock=\"1\"") + Ball(1, 0, 2, "box=\"1\"") + Ball(2, 0, 3) + "</Balls></Level>");
    // All probes are at y 120: cell 0 is probed at x 102, 110 and 135, cell 1 at 160, and cell 2
    // at 200.
    Frame();
    ExpectRgbNear(Pixel(110, 120), 255, 0, 0);   // the ball beside its lock's clear half
    ExpectRgbNear(Pixel(135, 120), 255, 128, 0); // the lock over the ball
    ExpectRgbNear(Pixel(102, 120), 0, 0, 0);     // the cell's edge outside the ball
    ExpectRgbNear(Pixel(160, 120), 128, 64, 0);  // the box over its ball
    ExpectRgbNear(Pixel(200, 120), 96, 96, 96);  // the wall over its ball
    // The wall of 1 falls with one hit, so its cell shows the ball's colour.
    field.HitWall(2);
    Frame();
    ExpectRgbNear(Pixel(200, 120), 0, 0, 255);
}

namespace
{

// Holds only the headless engine; its test builds every global it needs itself.
class DataBallsField : public HeadlessEngineTest
{
};

} // namespace

// The field over the game's own bases, ball types and configuration: a level with walls, locks and boxes
// loads, fills, loses a ball and is refilled with the game's pictures and without a complaint.
TEST_F(DataBallsField, ALevelPlaysOverTheShippedBasesAndBallTypes)
{
    // The game folder is entered first, so the base files and configuration named below are read
    // from it.
    InGameFolder game;
    LogWatch watch;
    FakeSoundKeeper sounds;
    // Each guard points a global at a local object while the guard lives; the object is declared
    // before its guard, so it outlives the guard.
    ScopedGlobal<ISoundKeeper> useSounds(g_SoundKeeper, &sounds);
    CEffectCounter counter;
    ScopedGlobal<CEffectCounter> useCounter(g_EffectCounter, &counter);
    CGraphObjBase balls(kBallsBaseFile);
    CGraphObjBase locks(kLocksBaseFile);
    CGraphObjBase boxes(kBoxesBaseFile);
    CGraphObjBase walls(kWallsBaseFile);
    ScopedGlobal<CGraphObjBase> useBalls(g_BallsBase, &balls);
    ScopedGlobal<CGraphObjBase> useLocks(g_LocksBase, &locks);
    ScopedGlobal<CGraphObjBase> useBoxes(g_BoxesBase, &boxes);
    ScopedGlobal<CGraphObjBase> useWalls(g_WallsBase, &walls);
    CGameCfg gameCfg;
    ScopedGlobal<CGameCfg> useGameCfg(g_GameCfg, &gameCfg);
    gameCfg.Load();
    CLevelCfg level;
    ScopedGlobal<CLevelCfg> useLevel(g_LevelCfg, &level);
    CResourceStore resources;
    CBonusCreditStore credits;
    ScopedGlobal<CResourceStore> useResources(g_Resources, &resources);
    ScopedGlobal<CBonusCreditStore> useCredits(g_BonusCredits, &credits);
    BallsDepot depot;
    ScopedGlobal<BallsDepot> useDepot(g_BallsDepot, &depot);
    SeedRandom(5);

    // Rows 0 and 1 hold four active cells each, and row 2 adds two walled cells, so indices 0 to 9
    // are cells and 10 is not.
    const std::string text =
        "<Level><Config field_width=\"4\" field_height=\"3\" allow_ball_types=\"6\" "
        "allow_bonus_types=\"1\" bonus_probability=\"10\" forced_match_probability=\"50\" "
        "ordinary_locked_probability=\"20\" double_locked_probability=\"10\" "
        "ordinary_boxed_probability=\"20\" double_boxed_probability=\"10\"/><Field>" +
        balls_fixture::ActiveCells(4, 2) +
        "<Cell x=\"0\" y=\"2\" active=\"1\" wall=\"3\"/><Cell x=\"1\" y=\"2\" "
        "active=\"1\" wall=\"2\"/></Field><Balls>" +
        Ball(0, 0, 7, "lock=\"2\"") + Ball(1, 0, 8, "box=\"2\"") + Ball(2, 0, 201) + "</Balls></Level>";
    CXMLFile doc;
    doc.LoadXML(text.data(), text.size());
    CLevelInfo info;
    // The level config loads first because the field is sized by its cell count.
    level.Load(doc.SelectNode("Level"));
    CBallsField field;
    field.Load(level.GetCellCount(), doc.SelectNode("Level"), info);
    std::vector<int> cells;
    for (int cell = 0; cell < level.GetCellCount(); ++cell)
        cells.push_back(cell);
    // Every index is offered, but only the ten grid cells take a ball, the walled ones included.
    field.FillCells(cells, 1, 1, 0, 0);
    for (int cell = 0; cell < 10; ++cell)
        EXPECT_TRUE(field.HasBall(cell)) << cell;
    EXPECT_FALSE(field.HasBall(10)) << "no cell was given";

    // An ASSERT here returns only from the lambda; each step updates the field and then draws it
    // within one engine scene.
    auto tick = [&]
    {
        field.Update();
        ASSERT_TRUE(engine.BeginScene());
        field.Draw();
        ASSERT_TRUE(engine.EndScene());
    };
    // Covers are hit and a ball starts dying; twelve steps outlast the ten-tick death and the step
    // that empties its cell.
    field.HitLock(0);
    field.HitBox(1);
    field.HitWall(8);
    field.PlayBallAction(3, gosDead, 0, 0);
    for (int i = 0; i < 12; ++i)
        tick();
    EXPECT_FALSE(field.HasBall(3));
    // The refill, with fading on, fills the emptied cell; twelve more steps let the fade finish,
    // so the cell is at rest and no effect runs.
    field.FillCells(cells, 0, 1, 1, 0);
    for (int i = 0; i < 12; ++i)
        tick();
    EXPECT_TRUE(field.IsAtRest(3));
    EXPECT_FALSE(counter.IsRunning());
    // With the game's own data nothing is logged at all.
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}
