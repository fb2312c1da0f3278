#include "Support/chain_search.h"

#include <algorithm>

#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsField.h"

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
    int best_value = -1;
    std::vector<int> path;
    int left = budget;
    // colour: the chain's colour so far, -1 while it holds multiballs only.
    const auto walk = [&](auto&& self, int cell, int colour) -> void
    {
        if (--left < 0)
            return;
        path.push_back(cell);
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
            if (other == 0 || (other > 0 && colour > 0 && other != colour) ||
                std::find(path.begin(), path.end(), next) != path.end())
                continue;
            self(self, next, colour > 0 ? colour : other);
        }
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
