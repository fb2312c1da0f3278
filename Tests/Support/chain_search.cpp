/*
 * Picks the chain a simulated player would drag. FindBestChain walks depth-first from every
 * chainable cell through orthogonal neighbours and scores each path of three or more balls with a
 * caller's value function. The walk's lambda shares the current path, the best path so far and the
 * step budget by reference across the recursion. FindPlainChain supplies PlainWorth as that value
 * function. PlainWorth rewards layers, walls, boxes and finisher moves, and uses FlowLine to learn
 * which balls slide into the chain's gap.
 */
#include "Support/chain_search.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsField.h"
#include "Project/GameField/Tiles/TilesField.h"

int ChainColour(const CBallsField& balls, int cell)
{
    if (!balls.IsSelectable(cell) || balls.IsBoxed(cell))
        return 0;
    if (balls.IsMultiBall(cell))
        return -1;
    const BallDesc* ball = balls.GetBallType(cell);
    return ball ? ball->graph_type : 0;
}

std::vector<int> FindBestChain(const CBallsField& balls, const CLevelCfg& level,
                               const std::function<int(const std::vector<int>&)>& value, int budget,
                               bool per_start)
{
    const int width = level.GetWidth();
    const int height = level.GetHeight();
    std::vector<int> best;
    // Starting at -1 means a refused finisher chain, worth -1, can never be chosen, while any
    // chain worth 0 or more beats the empty result.
    int best_value = -1;
    std::vector<int> path;
    int left = budget;
    // colour: the chain's colour so far, -1 while it holds multiballs only.
    const auto walk = [&](auto&& self, int cell, int colour) -> void
    {
        // The check comes before the push, so an exhausted call has nothing to pop. When the
        // budget is shared, it stays negative and every later start returns at once.
        if (--left < 0)
            return;
        path.push_back(cell);
        // A path of multiballs only has colour -1 and is never scored; its first coloured ball
        // fixes the colour at the recursive call below.
        if (path.size() >= 3 && colour > 0)
        {
            const int worth = value(path);
            if (worth > best_value)
            {
                best_value = worth;
                best = path;
            }
        }
        const int x = cell % width;
        const int y = cell / width;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps)
        {
            const int nx = x + step[0];
            const int ny = y + step[1];
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                continue;
            const int next = ny * width + nx;
            const int other = ChainColour(balls, next);
            // A multiball (-1) joins any chain, and a coloured ball joins a chain still at -1. The
            // path search keeps a cell from being used twice.
            if (other == 0 || (other > 0 && colour > 0 && other != colour) ||
                std::find(path.begin(), path.end(), next) != path.end())
                continue;
            self(self, next, colour > 0 ? colour : other);
        }
        // Restores the path so the next sibling direction starts from the same prefix.
        path.pop_back();
    };
    for (int cell = 0; cell < level.GetCellCount(); ++cell)
    {
        const int colour = ChainColour(balls, cell);
        if (colour == 0)
            continue;
        if (per_start)
            left = budget;
        walk(walk, cell, colour);
    }
    return best;
}

std::vector<int> FlowLine(const CBallsField& balls, const CLevelCfg& level, const std::vector<int>& chain)
{
    std::vector<int> line;
    if (chain.size() < 2)
        return line;
    const int width = level.GetWidth();
    const int height = level.GetHeight();
    // Direction from the second cell to the first. With width 8, chain {10, 11} gives dx = -1, dy
    // = 0, so the line starts at cell 9 and runs left.
    const int dx = chain[0] % width - chain[1] % width;
    const int dy = chain[0] / width - chain[1] / width;
    int x = chain[0] % width + dx;
    int y = chain[0] / width + dy;
    for (; x >= 0 && y >= 0 && x < width && y < height; x += dx, y += dy)
    {
        const int cell = y * width + x;
        if (!balls.IsValid(cell) || balls.IsClosed(cell) ||
            std::find(chain.begin(), chain.end(), cell) != chain.end())
            break;
        line.push_back(cell);
    }
    return line;
}

namespace
{

int Steps(int a, int b, int width)
{
    // Manhattan distance between two cells of a grid of this width.
    return std::abs(a % width - b % width) + std::abs(a / width - b / width);
}

// How far apart the finishers stand: the sum of the steps between each pair.
int Spread(const std::vector<int>& cells, int width)
{
    int sum = 0;
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j)
            sum += Steps(cells[i], cells[j], width);
    return sum;
}

// How many steps each finisher lacks to touch another, summed: none when they touch.
int Apart(const std::vector<int>& cells, int width)
{
    int sum = 0;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        // The sentinel only survives with a single finisher, and PlainWorth calls this only when
        // there are two or more.
        int nearest = 1000;
        for (size_t j = 0; j < cells.size(); ++j)
            if (j != i)
                nearest = std::min(nearest, Steps(cells[i], cells[j], width));
        // Touching cells are one step apart, so they add 0.
        sum += nearest - 1;
    }
    return sum;
}

int PlainWorth(const CBallsField& balls, const CTilesField& tiles, const CLevelCfg& level,
               const std::vector<int>& finishers, const std::vector<int>& path)
{
    const int width = level.GetWidth();
    const auto on_path = [&](int cell) { return std::find(path.begin(), path.end(), cell) != path.end(); };
    // A chain with a finisher in it is a finisher chain: it wins when it holds them all, else the game
    // refuses it.
    const auto in_chain = std::count_if(path.begin(), path.end(), [&](int c) { return balls.IsFinisher(c); });
    // 1000000 outweighs any ordinary chain's worth. A partial finisher chain returns -1, below
    // FindBestChain's starting best.
    if (in_chain > 0)
        return in_chain == static_cast<long>(finishers.size()) ? 1000000 : -1;
    int value = static_cast<int>(path.size());
    const auto neighbours = [&](int cell)
    {
        const int x = cell % width;
        // Off the left or right edge gives -1; cells above or below the grid are left for InField
        // to reject.
        return std::array<int, 4>{x + 1 < width ? cell + 1 : -1, x > 0 ? cell - 1 : -1, cell + width,
                                  cell - width};
    };
    std::vector<int> beside;
    for (int cell : path)
    {
        // A locked ball earns a flat 60 in place of its layers.
        value += balls.IsLocked(cell) ? 60 : 100 * tiles.GetLayersLeft(cell);
        for (int next : neighbours(cell))
            if (balls.InField(next) && std::find(beside.begin(), beside.end(), next) == beside.end() &&
                !on_path(next) && (balls.GetWallLevel(next) > 0 || balls.GetBoxLevel(next) > 0))
            {
                beside.push_back(next);
                value += 120 + 100 * tiles.GetLayersLeft(next);
            }
    }

    const std::vector<int> line = FlowLine(balls, level, path);
    const int length = static_cast<int>(path.size());
    if (finishers.size() > 1)
    {
        std::vector<int> after = finishers;
        for (int& cell : after)
        {
            const auto found = std::find(line.begin(), line.end(), cell);
            if (found == line.end())
                continue;
            // With a chain of length 3, a finisher at line index 0 (d = 1) lands on path[2], and
            // one at index 4 (d = 5) lands on line[1].
            const int distance = static_cast<int>(found - line.begin()) + 1;
            cell = distance <= length ? path[static_cast<size_t>(length - distance)]
                                      : line[static_cast<size_t>(distance - length - 1)];
        }
        // Each step of touching gap closed earns 150, and each step of total spread closed earns
        // 20; moving them apart scores negative.
        value += 150 * (Apart(finishers, width) - Apart(after, width)) +
                 20 * (Spread(finishers, width) - Spread(after, width));
    }

    std::vector<int> stirred;
    const auto stir = [&](int cell)
    {
        // `stirred` counts each layered cell once, at 12 per layer, whether it lies on the flow
        // line or next to the line or path.
        if (balls.InField(cell) && !on_path(cell) && tiles.GetLayersLeft(cell) > 0 &&
            std::find(stirred.begin(), stirred.end(), cell) == stirred.end())
        {
            stirred.push_back(cell);
            value += 12 * tiles.GetLayersLeft(cell);
        }
    };
    for (int cell : line)
    {
        stir(cell);
        for (int next : neighbours(cell))
            stir(next);
    }
    for (int cell : path)
        for (int next : neighbours(cell))
            stir(next);
    return value;
}

} // namespace

std::vector<int> FindPlainChain(const CBallsField& balls, const CTilesField& tiles, const CLevelCfg& level,
                                int budget, bool per_start)
{
    std::vector<int> finishers;
    // Finishers are gathered once here, not once for each scored path.
    for (int cell = 0; cell < level.GetCellCount(); ++cell)
        if (balls.IsFinisher(cell))
            finishers.push_back(cell);
    return FindBestChain(
        balls, level,
        [&](const std::vector<int>& path) { return PlainWorth(balls, tiles, level, finishers, path); },
        budget, per_start);
}
