/*
 * Checks how balls travel across the field. It covers a moving chain that shifts balls along a
 * path one cell per step, flights driven by repeated FlyBalls calls, instant MoveBalls, and moves
 * queued with QueueMoves. MovingChainTest lays the path p0 .. p4 over a 5 by 1 grid and reads back
 * each cell's graph type and state between ticks. Its LogWatch member lives for the whole test,
 * and TearDown requires it to hold no problems.
 */
#include "Project/GameField/Balls/BallsField.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/balls_fixture.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"

using balls_fixture::Ball;

namespace
{

// A row of five cells p0 .. p4 as one path; balls flow from p0 towards p4, 40 pixels apart at 10 pixels a
// tick, so a ball changes cells on the third tick of its move.
class MovingChainTest : public BallsFieldTest
{
protected:
    // The chain's consistency checks stay silent on every path.
    void TearDown() override { EXPECT_EQ(watch.Problems(), std::vector<std::string>()); }

    // Entries follow the row in order; only the cell given is flagged locked, and the default -1
    // flags none.
    std::vector<MovingChainEntry> Path(int locked = -1) const
    {
        std::vector<MovingChainEntry> path;
        for (int cell = 0; cell < 5; ++cell)
            path.push_back(MovingChainEntry{cell, cell == locked, false});
        return path;
    }

    // The graph type in every cell of the path, 0 for none.
    std::vector<int> Types() const
    {
        std::vector<int> types;
        for (int cell = 0; cell < 5; ++cell)
            types.push_back(field.GetBallGraphType(cell));
        return types;
    }

    // All five states are read together so a failed comparison shows the whole path.
    std::vector<ECellState> States() const
    {
        std::vector<ECellState> states;
        for (int cell = 0; cell < 5; ++cell)
            states.push_back(field.GetCellState(cell));
        return states;
    }

    using Types_ = std::vector<int>;
    using States_ = std::vector<ECellState>;

    // Built with the fixture, so it gathers everything logged during the test unless it is
    // replaced.
    LogWatch watch;
};

} // namespace

TEST_F(MovingChainTest, BallsShiftUpThePathOneCellAtATimeAndTheGapAtTheStartIsLeftToTheRefill)
{
    LoadGrid(5, 1, Ball(0, 0, 1) + Ball(1, 0, 2) + Ball(2, 0, 3));
    // Cells 3 and 4 are empty, so the chain marks them as waiting for balls while the three balls
    // still rest.
    field.StartMovingChain(Path());
    EXPECT_TRUE(field.HasMovingChain());
    EXPECT_EQ(States(), (States_{csStable, csStable, csStable, csMovingIn, csMovingIn}));
    // Only one chain runs at a time, and a verify that throws refuses a second start.
    EXPECT_THROW_TEXT(field.StartMovingChain(Path()), std::runtime_error,
                      "verify {!HasMovingChain()} failed");
    // A fresh watch drops what was logged so far, so the TearDown check covers only what follows.
    watch = LogWatch();

    const CGraphObj* third = field.GetCellGraphObjects(2)[0];
    Tick();
    EXPECT_EQ(States(), (States_{csMovingOut, csMovingOut, csMovingOut, csMovingIn, csMovingIn}))
        << "the three balls start together";
    // One tick moves a ball 10 pixels toward its next cell.
    EXPECT_FLOAT_EQ(third->GetX(), BallX(2) + 10);
    Tick();
    EXPECT_EQ(Types(), (Types_{1, 2, 3, 0, 0}));
    Tick();
    // On the third tick balls 1, 2 and 3 each change cells and cell 0 is left empty.
    EXPECT_EQ(Types(), (Types_{0, 1, 2, 3, 0}));
    EXPECT_EQ(States(), (States_{csEmpty, csMovingOut, csMovingOut, csMovingOut, csMovingIn}));
    EXPECT_FLOAT_EQ(third->GetX(), BallX(3)) << "a ball that changes cells is placed in its new one";

    // The refill puts a ball into the gap before the next step: it follows the others.
    ASSERT_TRUE(field.CreateBall(0, 4, 0, 0, gosDefault, -1));
    Tick();
    EXPECT_EQ(field.GetCellState(0), csMovingOut);
    // Two more ticks make three for the new ball: it reaches p1 as 1, 2 and 3 reach p2, p3 and p4.
    Tick(2);
    EXPECT_EQ(Types(), (Types_{0, 4, 1, 2, 3}));
    EXPECT_EQ(field.GetCellState(0), csEmpty);
    EXPECT_TRUE(field.HasMovingChain());

    // Nothing waits any more: every ball stops where it is and the chain ends on that step.
    Tick();
    EXPECT_FALSE(field.HasMovingChain());
    EXPECT_EQ(States(), (States_{csEmpty, csStable, csStable, csStable, csStable}));
    // The stopped balls are back to their default action, placed at their cells.
    EXPECT_EQ(field.GetBallAction(4), gosDefault);
    EXPECT_FLOAT_EQ(third->GetX(), BallX(4));
    // With no chain left, UpdateMovingChain reports false.
    EXPECT_FALSE(field.UpdateMovingChain());
}

TEST_F(MovingChainTest, ALockedBallStaysAndTheCellAfterItIsLeftToTheRefill)
{
    LoadGrid(5, 1, Ball(0, 0, 1) + Ball(1, 0, 2, "lock=\"1\"") + Ball(2, 0, 3));
    const CGraphObj* first = field.GetCellGraphObjects(0)[0];
    // Path(1) flags p1, the locked ball's cell, so p0 and p1 stay while only the ball at p2 moves.
    field.StartMovingChain(Path(1));
    Tick();
    EXPECT_EQ(States(), (States_{csStable, csStable, csMovingOut, csMovingIn, csMovingIn}));
    Tick(2);
    // The ball from p2 reaches p3 after three ticks, and p2 is left empty behind the lock.
    EXPECT_EQ(Types(), (Types_{1, 2, 0, 3, 0}));
    EXPECT_EQ(field.GetCellState(2), csEmpty);

    // The refill's ball follows the one ahead; the gap after the lock is left empty again.
    ASSERT_TRUE(field.CreateBall(2, 4, 0, 0, gosDefault, -1));
    // Three ticks carry ball 4 from p2 to p3 while ball 3 goes on from p3 to p4.
    Tick(3);
    EXPECT_EQ(Types(), (Types_{1, 2, 0, 4, 3}));
    EXPECT_EQ(field.GetCellState(2), csEmpty);
    Tick();
    EXPECT_FALSE(field.HasMovingChain());
    EXPECT_EQ(States(), (States_{csStable, csStable, csEmpty, csStable, csStable}));
    EXPECT_FLOAT_EQ(first->GetX(), BallX(0)) << "the ball behind the lock never moved";
}

TEST_F(MovingChainTest, NoBallMovesWhileABallOnThePathIsDying)
{
    LoadGrid(5, 1, Ball(0, 0, 1) + Ball(1, 0, 2) + Ball(2, 0, 3) + Ball(3, 0, 4));
    // The ball at p3 starts dying before the chain, so its cell is changing when the chain begins.
    field.PlayBallAction(3, gosDead, -1, 0);
    field.StartMovingChain(Path());
    EXPECT_EQ(States(), (States_{csStable, csStable, csStable, csChanging, csMovingIn}));
    // For ten ticks nothing on the path moves while the dying ball's effect runs.
    Tick(10);
    EXPECT_EQ(States(), (States_{csStable, csStable, csStable, csChanging, csMovingIn}));
    // On the eleventh tick the dead ball goes, and no move starts yet.
    Tick();
    EXPECT_FALSE(field.HasBall(3));
    EXPECT_EQ(field.GetCellState(3), csMovingIn) << "the emptied cell on the path waits for a ball";
    EXPECT_EQ(field.GetCellState(2), csStable);
    Tick();
    // On the step after, the three balls behind the gap start moving together.
    EXPECT_EQ(States(), (States_{csMovingOut, csMovingOut, csMovingOut, csMovingIn, csMovingIn}));
}

TEST_F(BallsFieldTest, AFlightLiftsTheBallGlidesSlowingDownAndLandsOverItsDestination)
{
    LoadGrid(3, 1, Ball(0, 0, 1) + Ball(1, 0, 2));
    const CGraphObj* ball = field.GetCellGraphObjects(0)[0];
    // The second flight starts at the empty cell 2.
    std::vector<BallMove> flights(2);
    flights[0].from = 0;
    flights[0].to = 2;
    flights[0].speed = 8.0f;
    flights[1].from = 2;
    flights[1].to = 1;

    // The first call lifts the ball: it grows from 32 to 40 pixels, shifts 4 left to stay centred
    // and rises 8.
    EXPECT_TRUE(field.FlyBalls(flights));
    EXPECT_TRUE(flights[1].done) << "a flight from an empty cell ends at once";
    EXPECT_EQ(field.GetBallAction(0), gosMove);
    EXPECT_EQ(ball->GetWidth(), 40.0f);
    EXPECT_FLOAT_EQ(ball->GetX(), BallX(0) - 4);
    EXPECT_FLOAT_EQ(ball->GetY(), BallY(0) - 8);
    // Twenty-one more calls keep the ball hovering in place until its step reaches 2.
    for (int tick = 0; tick < 21; ++tick)
        field.FlyBalls(flights);
    EXPECT_EQ(flights[0].step, 2);
    EXPECT_FLOAT_EQ(ball->GetX(), BallX(0) - 4) << "the ball hovers before it glides";

    // Each glide step moves by the speed, which then slows by 4 per cent.
    float x = ball->GetX();
    // The speeds are 8, then 8 × 0.96 = 7.68, then 7.68 × 0.96 = 7.3728, and the ball stays raised
    // while gliding.
    for (float step : {8.0f, 7.68f, 7.3728f})
    {
        field.FlyBalls(flights);
        EXPECT_NEAR(ball->GetX() - x, step, 1e-4f);
        EXPECT_FLOAT_EQ(ball->GetY(), BallY(0) - 8);
        x = ball->GetX();
    }
    // Gliding ends exactly over the destination, still lifted and enlarged, at step 3.
    while (!flights[0].arrived)
        field.FlyBalls(flights);
    EXPECT_FLOAT_EQ(ball->GetX(), BallX(2) - 4);
    EXPECT_EQ(flights[0].step, 3);
    // The ball comes down over steps 3 and 4, and at step 5 FlyBalls reports no flight running.
    while (flights[0].step != 5)
        field.FlyBalls(flights);
    EXPECT_FALSE(field.FlyBalls(flights));
    EXPECT_EQ(field.GetBallAction(0), gosDefault);
    EXPECT_EQ(ball->GetWidth(), 32.0f) << "the ball lands at its own size";
    EXPECT_FLOAT_EQ(ball->GetX(), BallX(2));
    EXPECT_FLOAT_EQ(ball->GetY(), BallY(0));
    EXPECT_EQ(field.GetBallGraphType(0), 1) << "the ball still belongs to the cell it left";
    // After landing, its cell is at rest again.
    EXPECT_EQ(field.GetCellState(0), csStable);
}

TEST_F(BallsFieldTest, AGlideStopsSlowingAtACrawl)
{
    LoadGrid(40, 1, Ball(0, 0, 1));
    std::vector<BallMove> flights(1);
    flights[0].from = 0;
    flights[0].to = 39;
    flights[0].speed = 0.104f;
    // Step 2 and the move action, both set by hand, skip the lift and hover, so the first call
    // glides.
    flights[0].step = 2;
    field.PlayBallAction(0, gosMove, -1, 0);
    field.FlyBalls(flights);
    // One glide takes 0.104 to 0.09984, which is 0.1 or less, so the next glide keeps it.
    EXPECT_FLOAT_EQ(flights[0].speed, 0.104f * 0.96f);
    field.FlyBalls(flights);
    EXPECT_FLOAT_EQ(flights[0].speed, 0.104f * 0.96f) << "at 0.1 or less the speed stays";
}

TEST_F(BallsFieldTest, MoveBallsPutsEveryBallInItsDestinationAtOnce)
{
    LoadGrid(4, 1, Ball(0, 0, 1) + Ball(1, 0, 2) + Ball(2, 0, 3));
    // Each pair is {from, to}: balls 1 and 2 move one cell on, and the ball in cell 2, type 3,
    // wraps to cell 0.
    field.MoveBalls({{0, 1}, {1, 2}, {2, 0}});
    EXPECT_EQ(field.GetBallGraphType(0), 3);
    EXPECT_EQ(field.GetBallGraphType(1), 1);
    EXPECT_EQ(field.GetBallGraphType(2), 2);
    EXPECT_FLOAT_EQ(field.GetCellGraphObjects(1)[0]->GetX(), BallX(1));
    for (int cell = 0; cell < 3; ++cell)
        EXPECT_EQ(field.GetCellState(cell), csStable);

    // A list that is no permutation leaves no ball in two cells, and a cell that gets none is empty.
    field.MoveBalls({{0, 3}, {3, 0}});
    // Cell 0's ball, type 3, went to 3; cell 3 was empty, so its pair brought nothing to 0.
    EXPECT_EQ(field.GetBallGraphType(3), 3);
    EXPECT_EQ(field.GetCellState(3), csStable);
    EXPECT_FALSE(field.HasBall(0));
    EXPECT_EQ(field.GetCellState(0), csEmpty);
    // A single pair moves the ball and leaves its source empty.
    field.MoveBalls({{1, 0}});
    EXPECT_EQ(field.GetBallGraphType(0), 1);
    EXPECT_FALSE(field.HasBall(1));
    EXPECT_EQ(field.GetCellState(1), csEmpty);
}

TEST_F(BallsFieldTest, QueuedMovesCompleteOnTheNextStep)
{
    LoadGrid(4, 1, Ball(0, 0, 1) + Ball(1, 0, 2) + Ball(2, 0, 3));
    // Cell 0 aims at the empty cell 3, cell 1 at the occupied cell 2, and cell 2 at itself.
    field.QueueMoves({{0, 3}, {1, 2}, {2, 2}});
    EXPECT_TRUE(field.HasMovingBalls());
    EXPECT_EQ(field.GetCellState(0), csMovingOut);
    // A new queue is refused while moves are pending, even an empty one.
    EXPECT_THROW_TEXT(field.QueueMoves({}), std::runtime_error, "verify {!HasMovingBalls()} failed");
    // One step completes every queued move.
    Tick();
    EXPECT_FALSE(field.HasMovingBalls());
    EXPECT_EQ(field.GetBallGraphType(3), 1);
    EXPECT_EQ(field.GetCellState(3), csStable);
    EXPECT_EQ(field.GetCellState(0), csEmpty);
    EXPECT_EQ(field.GetBallGraphType(1), 2) << "a move onto a ball goes back";
    EXPECT_EQ(field.GetBallGraphType(2), 3);
    EXPECT_EQ(field.GetCellState(1), csStable);
    EXPECT_FLOAT_EQ(field.GetCellGraphObjects(3)[0]->GetX(), BallX(3));
}
