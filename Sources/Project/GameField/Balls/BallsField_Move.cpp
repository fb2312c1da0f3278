#include "Project/GameField/Balls/BallsField.h"

#include <set>

#include "Engine/engine_log.h"

namespace
{

// A flying ball swells by this many pixels and rises by half of it, so it seems lifted off the grid.
constexpr float kFlightGrowth = 8.0f;
constexpr float kFlightRise = 4.0f;
// Ticks a lifted or landed ball hovers before it glides or settles.
constexpr int kFlightHover = 20;
// The glide slows by this factor every tick until it is down to the crawl.
constexpr float kFlightSlowing = 0.96f;
constexpr float kFlightCrawl = 0.1f;

} // namespace

void CBallsField::StartMovingChain(const std::vector<MovingChainEntry>& entries)
{
    VERIFY_THROW(!HasMovingChain());
    _moving_chain = entries;
    _wait_chain = true;
    for (const MovingChainEntry& entry : _moving_chain)
    {
        CBallCell* cell = Cell(entry.cell_index);
        if (cell && cell->IsEnabled() && !cell->HasBall())
            cell->SetState(csMovingIn);
    }
}

bool CBallsField::UpdateMovingChain()
{
    if (_moving_chain.empty())
        return false;
    // Balls of the chain that was just made are still bursting; the flow starts once they are gone.
    if (_wait_chain)
    {
        if (IsChainBursting())
            return true;
        _wait_chain = false;
    }
    const bool running = FlowMovingChain();
    LeaveGapsToRefill();
    if (running)
        return true;
    for (std::size_t i = 0; i < _moving_chain.size(); ++i)
        VERIFY(!HasMovingBall(_moving_chain[i].cell_index));
    _moving_chain.clear();
    return false;
}

bool CBallsField::IsChainBursting() const
{
    for (const MovingChainEntry& entry : _moving_chain)
    {
        const int action = GetBallAction(entry.cell_index);
        if (action == gosDead || action == gosExplosion)
            return true;
    }
    return false;
}

bool CBallsField::FlowMovingChain()
{
    bool running = false;
    int top = -1;
    for (int i = static_cast<int>(_moving_chain.size()) - 1; i >= 0 && top < 0; --i)
        if (HasMovingBall(_moving_chain[static_cast<std::size_t>(i)].cell_index))
            top = i;

    // From the far end of the path down: a ball starts when the cell ahead of it waits, stops when it no
    // longer does, and moves into the cell ahead once it is within one step of it.
    CBallCell* next = nullptr;
    bool next_moving = false;
    for (int i = top; i >= 0; --i)
    {
        const MovingChainEntry& entry = _moving_chain[static_cast<std::size_t>(i)];
        CBallCell* cell = Cell(entry.cell_index);
        if (!cell)
            continue;
        if (!cell->HasBall() || entry.locked)
        {
            running = running || cell->HasMovingBall();
        }
        else
        {
            if (!cell->HasMovingBall() && next_moving)
                PlayBallAction(entry.cell_index, gosMove, 0, 0);
            else if (cell->HasMovingBall() && !next_moving)
                PlayBallAction(entry.cell_index, gosDefault, 0, 0);
            if (cell->HasMovingBall() && next)
            {
                running = true;
                MoveBallAhead(*cell, *next);
            }
        }
        next_moving = cell->HasMovingBall();
        next = cell;
    }
    return running;
}

void CBallsField::MoveBallAhead(CBallCell& cell, CBallCell& next)
{
    if (!cell.IsBallNear(next))
        cell.MoveBallTo(next, _ball_speed);
    if (!cell.IsBallNear(next))
        return;
    if (HasBall(next.GetIndex()))
    {
        VERIFY(!HasBall(next.GetIndex()));
        return;
    }
    cell.SwapBalls(next);
    cell.SetState(csMovingIn);
}

void CBallsField::LeaveGapsToRefill()
{
    // The gap that reached the start of the path, or the cell after a locked ball, is left to the refill.
    bool start = true;
    for (const MovingChainEntry& entry : _moving_chain)
    {
        if (entry.locked)
        {
            start = true;
            continue;
        }
        CBallCell* cell = Cell(entry.cell_index);
        if (start && cell && cell->GetState() == csMovingIn)
        {
            const int cell_index = entry.cell_index;
            if (HasBall(cell_index))
                VERIFY(!HasBall(cell_index));
            else
                cell->SetState(csEmpty);
        }
        start = false;
    }
}

void CBallsField::QueueMoves(const std::vector<BallMove>& moves)
{
    VERIFY_THROW(!HasMovingBalls());
    for (const BallMove& move : moves)
    {
        if (HasBall(move.from))
            PlayBallAction(move.from, gosMove, 0, 0);
        _queued_moves.push_back(move);
    }
}

void CBallsField::UpdateQueuedMoves()
{
    std::vector<BallMove> moves;
    moves.swap(_queued_moves);
    for (const BallMove& move : moves)
    {
        CBallCell* from = Cell(move.from);
        if (!from || !from->HasBall())
            continue;
        if (!from->HasMovingBall())
        {
            from->PlaceBall();
            continue;
        }
        PlayBallAction(move.from, gosDefault, 0, 0);
        if (move.to == move.from)
            continue;
        CBallCell* to = Cell(move.to);
        if (!to || !to->IsExists() || to->HasBall())
        {
            from->PlaceBall();
            continue;
        }
        from->SwapBalls(*to);
        // The cell the ball left waits for the refill.
        from->SetState(csEmpty);
    }
}

void CBallsField::UpdateMoves()
{
    UpdateMovingChain();
    UpdateQueuedMoves();
}

bool CBallsField::FlyBalls(std::vector<BallMove>& flights)
{
    bool handled = false;
    const float side = BallSide();
    for (BallMove& flight : flights)
    {
        if (flight.done || flight.step == 5)
            continue;
        handled = true;
        // A ball that is gone has nothing left to fly.
        if (!HasBall(flight.from))
        {
            flight.done = true;
            continue;
        }
        switch (flight.step)
        {
        case 0:
            PlayBallAction(flight.from, gosMove, 0, 4);
            ResizeBall(flight.from, side + kFlightGrowth, side + kFlightGrowth, 0.0f, -kFlightRise);
            flight.step = 1;
            flight.wait = kFlightHover;
            break;
        case 1:
        case 3:
            if (flight.wait != 0)
                --flight.wait;
            else
                flight.step += 1;
            break;
        case 2:
        {
            // The swollen, raised ball's corner over the destination's.
            const CBallCell* to = Cell(flight.to);
            const bool arrived =
                !to || _field[static_cast<std::size_t>(flight.from)].MoveBallTo(
                           *to, flight.speed, -kFlightGrowth / 2, -kFlightGrowth / 2 - kFlightRise);
            if (flight.speed > kFlightCrawl)
                flight.speed *= kFlightSlowing;
            if (arrived)
            {
                flight.arrived = true;
                flight.step = 3;
                flight.wait = kFlightHover;
            }
            break;
        }
        case 4:
            ResizeBall(flight.from, side, side, 0.0f, kFlightRise);
            PlayBallAction(flight.from, gosDefault, 0, 0);
            flight.step = 5;
            break;
        default:
            flight.done = true;
            break;
        }
    }
    return handled;
}

void CBallsField::MoveBalls(const std::vector<BallMove>& moves)
{
    std::vector<std::shared_ptr<CBall>> balls;
    std::set<int> to_cells;
    for (const BallMove& move : moves)
    {
        const CBallCell* from = Cell(move.from);
        balls.push_back(from ? from->ShareBall() : nullptr);
        to_cells.insert(move.to);
    }
    // The bonuses hand a permutation; a from cell that receives nothing must not keep a ball that now
    // also lies elsewhere.
    for (const BallMove& move : moves)
        if (CBallCell* from = Cell(move.from); from && !to_cells.count(move.from))
            from->ClearBall();
    for (std::size_t i = 0; i < moves.size(); ++i)
    {
        CBallCell* to = Cell(moves[i].to);
        if (!to)
            continue;
        to->PutBall(balls[i]);
        if (to->HasBall())
            to->UpdateState();
        else if (to->IsExists())
            to->SetState(csEmpty);
    }
}
