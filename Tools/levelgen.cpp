// Writes the game's levels and their episode table from the table of levels below:
//   levelgen <Settings folder>
// writes "Levels\LevelNN.xml" for every regular level, "Levels\BonusNN.xml" for every bonus level and
// "Episodes.xml". The files are checked in and reviewed as data; the tool is not run by the build. The
// same table always gives the same bytes: every placement comes from a generator seeded by the level's
// number.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kCell = 36;
constexpr int kScreenWidth = 800;
constexpr int kFieldTop = 110;

// The outline of a grid: which cells exist.
enum Shape
{
    kRect,
    kCorners,   // the four corner cells cut away
    kDiamond,   // corners cut in steps, a rough diamond
    kHoles,     // a few single holes inside the grid
    kRing,      // a hole in the middle
    kHourglass, // the sides pinched in the middle rows
    kTwin,      // two halves joined by a bridge of rows
};

// One level. Counts of locks, boxes and walls are placed by the seeded generator on cells of the open
// grid; the closed region is the right-hand columns behind a column of walls.
struct Spec
{
    const char* note;
    int width = 8;
    int height = 8;
    Shape shape = kRect;
    int types = 4;
    int layers = 1; // puzzle layers on every cell of the grid
    int core = 0;   // puzzle layers inside the inset, when more than "layers"
    int inset = 2;  // how far the core stands from the grid's edge
    int lock1 = 0;
    int lock2 = 0;
    int box1 = 0;
    int box2 = 0;
    int wall1 = 0;
    int wall2 = 0;
    int wall3 = 0;
    int region = 0;        // the wall level that keeps the region closed; 0 for no region
    int region_cols = 2;   // the width of the closed region
    int region_layers = 0; // puzzle layers inside the region, when more than the grid's
    int finishers = 0;
    int bonus_types = 0;
    // Per cent of new balls that are bonus balls; a level with bonus types needs some.
    int bonus_chance = 0;
    int limit = 240;                      // seconds on a regular level, moves on a bonus level
    const char* const* opening = nullptr; // a whole opening grid of ball types, by rows
};

// The first level's opening: only money, staff and food balls (1, 3, 5), so a player whose city granted
// the second types gets the same grid in those. Money runs along row 5 from column 1 to 5 and food down
// column 3 from row 0 to 3; no other ball touches more than one of its type.
const char* const kFirstOpening[] = {
    "1135113", "5535331", "3315151", "5135135", "5353531", "3111115", "5355353", nullptr,
};

// clang-format off
const Spec kLevels[] = {
    // The first epoch: small grids, one feature each.
    {.note = "a small grid with one puzzle layer under the middle cells; it opens on a fixed grid",
     .width = 7, .height = 7, .shape = kRect, .types = 4, .layers = 0, .core = 1, .inset = 1, .limit = 180, .opening = kFirstOpening},
    {.note = "two puzzle layers in the middle, one around them",
     .width = 8, .height = 7, .shape = kRect, .types = 4, .layers = 1, .core = 2, .inset = 2, .limit = 210},
    {.note = "locked balls; a chain through a lock breaks it",
     .width = 8, .height = 8, .shape = kRect, .types = 4, .layers = 1, .lock1 = 8, .limit = 320},
    {.note = "boxed balls, two of them in double boxes",
     .width = 8, .height = 8, .shape = kRect, .types = 4, .layers = 1, .box1 = 8, .box2 = 2, .limit = 250},
    {.note = "walls of one, two and three layers; a chain beside a wall breaks a layer",
     .width = 9, .height = 9, .shape = kRect, .types = 4, .layers = 1, .wall1 = 2, .wall2 = 2, .wall3 = 1, .limit = 360},
    {.note = "the right-hand region is closed behind a wall until the wall breaks",
     .width = 9, .height = 8, .shape = kRect, .types = 4, .layers = 1, .region = 2, .region_layers = 2, .limit = 270},
    {.note = "finisher balls wait at the top; carry them together and chain them all at once",
     .width = 9, .height = 8, .shape = kRect, .types = 4, .layers = 1, .finishers = 3, .bonus_types = 1, .bonus_chance = 8, .limit = 310},
    {.note = "a grid with its corners cut away",
     .width = 8, .height = 8, .shape = kCorners, .types = 4, .layers = 1, .limit = 240},

    // The second epoch: the features grow one at a time.
    {.note = "three puzzle layers in the middle",
     .width = 9, .height = 8, .shape = kRect, .types = 4, .layers = 1, .core = 3, .inset = 3, .limit = 290},
    {.note = "double locks need two chains through them",
     .width = 8, .height = 8, .shape = kRect, .types = 4, .layers = 1, .lock1 = 4, .lock2 = 4, .limit = 360},
    {.note = "holes inside the grid bend the chains around them",
     .width = 9, .height = 9, .shape = kHoles, .types = 4, .layers = 1, .core = 2, .inset = 2, .limit = 360},
    {.note = "a diamond, two layers in its middle",
     .width = 9, .height = 9, .shape = kDiamond, .types = 4, .layers = 1, .core = 2, .inset = 3, .limit = 250},
    {.note = "many single walls across the grid",
     .width = 9, .height = 8, .shape = kRect, .types = 4, .layers = 1, .wall1 = 8, .limit = 300},
    {.note = "locks and a second layer together",
     .width = 9, .height = 8, .shape = kRect, .types = 4, .layers = 2, .lock1 = 6, .limit = 360},
    {.note = "boxes among three layers in the middle",
     .width = 9, .height = 9, .shape = kRect, .types = 4, .layers = 1, .core = 3, .inset = 3, .box1 = 6, .limit = 320},
    {.note = "finishers on a grid with a hole in the middle",
     .width = 9, .height = 9, .shape = kRing, .types = 4, .layers = 1, .finishers = 2, .bonus_types = 1, .bonus_chance = 9, .limit = 250},

    // The third epoch: two features at a time on wider grids.
    {.note = "a closed region behind a wall of one layer, two layers inside",
     .width = 9, .height = 8, .shape = kRect, .types = 4, .layers = 1, .region = 1, .region_layers = 2, .limit = 220},
    {.note = "an hourglass, two layers in its middle",
     .width = 9, .height = 9, .shape = kHourglass, .types = 4, .layers = 1, .core = 2, .inset = 3, .limit = 300},
    {.note = "double walls guard the middle",
     .width = 9, .height = 9, .shape = kRect, .types = 4, .layers = 1, .core = 2, .inset = 3, .wall2 = 6, .limit = 220},
    {.note = "double locks and double boxes",
     .width = 9, .height = 9, .shape = kRect, .types = 4, .layers = 1, .lock2 = 4, .box2 = 4, .limit = 370},
    {.note = "twin grids joined in the middle",
     .width = 9, .height = 9, .shape = kTwin, .types = 4, .layers = 1, .limit = 220},
    {.note = "three layers everywhere on a small grid",
     .width = 7, .height = 6, .shape = kRect, .types = 4, .layers = 3, .limit = 320},
    {.note = "finishers with locks in their way",
     .width = 10, .height = 9, .shape = kRect, .types = 4, .layers = 1, .lock1 = 8, .finishers = 3, .bonus_types = 1, .bonus_chance = 10, .limit = 220},
    {.note = "a region behind double walls with three layers inside",
     .width = 9, .height = 8, .shape = kRect, .types = 4, .layers = 1, .region = 2, .region_cols = 2, .region_layers = 3, .limit = 250},

    // The fourth epoch: triple walls and mixed obstacles.
    {.note = "triple walls stand in the corners",
     .width = 10, .height = 9, .shape = kCorners, .types = 4, .layers = 2, .wall3 = 4, .limit = 280},
    {.note = "boxes and walls on a holed grid",
     .width = 9, .height = 9, .shape = kHoles, .types = 4, .layers = 2, .box1 = 5, .wall1 = 3, .limit = 300},
    {.note = "a ring of three layers",
     .width = 10, .height = 9, .shape = kRing, .types = 4, .layers = 2, .core = 3, .inset = 3, .limit = 350},
    {.note = "locks of both kinds on a diamond",
     .width = 9, .height = 9, .shape = kDiamond, .types = 4, .layers = 2, .lock1 = 5, .lock2 = 3, .limit = 310},
    {.note = "finishers behind walls",
     .width = 9, .height = 9, .shape = kRect, .types = 4, .layers = 1, .wall1 = 3, .wall2 = 1, .finishers = 3, .bonus_types = 1, .bonus_chance = 11, .limit = 130},
    {.note = "a closed region on an hourglass",
     .width = 9, .height = 9, .shape = kHourglass, .types = 4, .layers = 1, .region = 2, .limit = 210},
    {.note = "twin grids of three layers in their hearts",
     .width = 9, .height = 9, .shape = kTwin, .types = 4, .layers = 1, .core = 3, .inset = 3, .box1 = 4, .limit = 220},
    {.note = "every obstacle once: locks, boxes and walls of each strength",
     .width = 9, .height = 9, .shape = kRect, .types = 4, .layers = 1, .core = 2, .inset = 3, .lock1 = 3, .lock2 = 2, .box1 = 3, .box2 = 2, .wall1 = 2, .wall2 = 2, .wall3 = 1,
     .limit = 200},

    // The fifth epoch: large grids, three layers common.
    {.note = "three layers in the middle of a wider grid",
     .width = 10, .height = 8, .shape = kRect, .types = 4, .layers = 1, .core = 3, .inset = 2, .limit = 200},
    {.note = "double boxes in a ring",
     .width = 10, .height = 9, .shape = kRing, .types = 4, .layers = 1, .core = 3, .inset = 3, .box2 = 4, .limit = 220},
    {.note = "a wide region behind triple walls",
     .width = 10, .height = 9, .shape = kRect, .types = 4, .layers = 1, .region = 3, .region_cols = 3, .region_layers = 2, .limit = 230},
    {.note = "finishers on a holed grid of double locks",
     .width = 10, .height = 9, .shape = kHoles, .types = 4, .layers = 1, .lock2 = 5, .finishers = 3, .bonus_types = 1, .bonus_chance = 12, .limit = 270},
    {.note = "walls of every strength on a diamond",
     .width = 10, .height = 9, .shape = kDiamond, .types = 4, .layers = 1, .core = 3, .inset = 3, .wall1 = 3, .wall2 = 3, .wall3 = 2, .limit = 190},
    {.note = "locks and boxes under three layers",
     .width = 9, .height = 8, .shape = kRect, .types = 4, .layers = 2, .core = 3, .inset = 3, .lock1 = 4, .box1 = 4, .limit = 250},
    {.note = "three layers with double walls, the corners cut",
     .width = 9, .height = 8, .shape = kCorners, .types = 4, .layers = 2, .core = 3, .inset = 3, .wall2 = 4, .limit = 230},
    {.note = "a region behind double walls with boxes inside the grid",
     .width = 10, .height = 9, .shape = kRect, .types = 4, .layers = 1, .core = 3, .inset = 3, .box1 = 4, .box2 = 2, .region = 2, .limit = 210},

    // The sixth epoch: the largest grids, every feature; the timers ask for bonuses.
    {.note = "the largest grid, three layers in the middle",
     .width = 10, .height = 8, .shape = kRect, .types = 4, .layers = 2, .core = 3, .inset = 3, .limit = 220},
    {.note = "a ring of double locks and triple walls",
     .width = 9, .height = 9, .shape = kRing, .types = 4, .layers = 2, .lock2 = 5, .wall3 = 2, .limit = 230},
    {.note = "finishers under three layers",
     .width = 10, .height = 9, .shape = kRect, .types = 4, .layers = 2, .core = 3, .inset = 3, .box1 = 4, .finishers = 3, .bonus_types = 1, .bonus_chance = 13, .limit = 160},
    {.note = "a diamond with a region behind triple walls",
     .width = 10, .height = 9, .shape = kDiamond, .types = 4, .layers = 2, .region = 3, .limit = 220},
    {.note = "a holed grid full of double boxes",
     .width = 9, .height = 9, .shape = kHoles, .types = 4, .layers = 2, .box2 = 6, .limit = 260},
    {.note = "every obstacle on a grid with its corners cut",
     .width = 10, .height = 9, .shape = kCorners, .types = 4, .layers = 2, .lock1 = 3, .lock2 = 3, .box1 = 3, .box2 = 2, .wall2 = 2, .wall3 = 2,
     .limit = 290},
    {.note = "a wide region behind double walls with three layers inside",
     .width = 10, .height = 9, .shape = kRect, .types = 4, .layers = 2, .lock1 = 4, .region = 2, .region_cols = 3, .region_layers = 3,
     .limit = 250},
    {.note = "the last level: every feature on the largest grid",
     .width = 10, .height = 9, .shape = kCorners, .types = 4, .layers = 2, .core = 3, .inset = 3, .lock1 = 3, .lock2 = 3, .box1 = 3, .box2 = 3, .wall1 = 2, .wall2 = 2, .wall3 = 2, .limit = 270},
};

// The bonus levels: no puzzle, bonus balls and a count of moves; each promotion leads to the next one.
const Spec kBonusLevels[] = {
    {.note = "a bonus level; collect what you can in 25 moves", .width = 8, .height = 8, .shape = kRect, .types = 5, .layers = 0, .bonus_types = 2,
     .bonus_chance = 20, .limit = 25},
    {.note = "a bonus level on a diamond; 25 moves", .width = 9, .height = 9, .shape = kDiamond, .types = 5, .layers = 0, .bonus_types = 2, .bonus_chance = 22,
     .limit = 25},
    {.note = "a bonus level on a ring; 25 moves", .width = 9, .height = 9, .shape = kRing, .types = 5, .layers = 0, .bonus_types = 3, .bonus_chance = 22,
     .limit = 25},
    {.note = "a bonus level on twin grids; 28 moves", .width = 10, .height = 9, .shape = kTwin, .types = 5, .layers = 0, .bonus_types = 3, .bonus_chance = 24,
     .limit = 28},
    {.note = "a bonus level on an hourglass; 28 moves", .width = 10, .height = 9, .shape = kHourglass, .types = 5, .layers = 0, .bonus_types = 4,
     .bonus_chance = 24, .limit = 28},
    {.note = "a bonus level with holes; 30 moves", .width = 10, .height = 10, .shape = kHoles, .types = 5, .layers = 0, .bonus_types = 4, .bonus_chance = 26,
     .limit = 30},
    {.note = "a bonus level with its corners cut; 30 moves", .width = 11, .height = 10, .shape = kCorners, .types = 5, .layers = 0, .bonus_types = 5,
     .bonus_chance = 26, .limit = 30},
    {.note = "the last bonus level, the largest grid; 32 moves", .width = 12, .height = 10, .shape = kRect, .types = 5, .layers = 0, .bonus_types = 5,
     .bonus_chance = 28, .limit = 32},
};
// clang-format on

// A small generator of our own, so the placements never depend on the standard library's.
class Lcg
{
public:
    explicit Lcg(uint32_t seed) : _state(seed * 2654435761u + 12345u) {}
    int Below(int n)
    {
        _state = _state * 1664525u + 1013904223u;
        return static_cast<int>((_state >> 8) % static_cast<uint32_t>(n));
    }

private:
    uint32_t _state;
};

bool InShape(const Spec& s, int x, int y)
{
    const int w = s.width;
    const int h = s.height;
    const int rx = x < w / 2 ? x : w - 1 - x; // distance from the nearer side
    const int ry = y < h / 2 ? y : h - 1 - y;
    switch (s.shape)
    {
    case kRect:
        return true;
    case kCorners:
        return !(rx == 0 && ry == 0);
    case kDiamond:
        return rx + ry >= 2;
    case kHoles:
        // Single holes on a sparse lattice away from the edges.
        return !(x >= 2 && y >= 2 && x <= w - 3 && y <= h - 3 && x % 3 == 2 && y % 3 == 2);
    case kRing:
        return !(std::abs(2 * x - (w - 1)) <= 1 && std::abs(2 * y - (h - 1)) <= 1);
    case kHourglass:
        return !(rx == 0 && ry >= h / 2 - 2);
    case kTwin:
        // A gap down the middle column, bridged by the middle rows.
        return !(std::abs(2 * x - (w - 1)) <= 1 && std::abs(2 * y - (h - 1)) > 2);
    }
    return true;
}

struct Cell
{
    bool exists = false;
    bool closed = false;
    int layers = 0;
    int wall = 0;
    int lock = 0;
    int box = 0;
    int ball = 0; // a ball type placed at the start, 0 for the refill's choice
};

std::string Pos(int x, int y)
{
    return "x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"";
}

std::string LevelText(const Spec& s, int seed, const std::string& title, bool bonus)
{
    const int w = s.width;
    const int h = s.height;
    std::vector<Cell> cells(static_cast<size_t>(w * h));
    auto at = [&](int x, int y) -> Cell& { return cells[static_cast<size_t>(y * w + x)]; };
    const int region_wall = s.region ? w - s.region_cols - 1 : w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            Cell& c = at(x, y);
            c.exists = InShape(s, x, y);
            const bool inner = x >= s.inset && y >= s.inset && x < w - s.inset && y < h - s.inset;
            c.layers = inner && s.core > s.layers ? s.core : s.layers;
            if (s.region && x == region_wall)
            {
                c.wall = s.region;
                c.layers = 0;
            }
            if (s.region && x > region_wall)
            {
                c.closed = true;
                c.layers = std::max(c.layers, s.region_layers);
            }
        }
    if (s.region)
        for (int y = 0; y < h; ++y)
            at(region_wall, y).exists = true;

    // Free cells for placed obstacles: open, on the grid, not the finishers' top row and not beside the
    // region's wall, so a wall never walls in a wall.
    // Finishers spread along the top row, each over a column that runs whole to the bottom: a hole, a wall,
    // a lock or a box under a finisher would hold it up for good.
    std::vector<int> finisher_columns;
    for (int i = 0; i < s.finishers; ++i)
    {
        int x = (2 * i + 1) * region_wall / (2 * s.finishers);
        auto whole = [&](int column)
        {
            for (int y = 0; y < h; ++y)
                if (!at(column, y).exists || at(column, y).wall)
                    return false;
            return true;
        };
        while (x + 1 < region_wall && !whole(x))
            ++x;
        finisher_columns.push_back(x);
        at(x, 0).ball = 201;
    }
    Lcg rng(static_cast<uint32_t>(seed));
    std::vector<std::pair<int, int>> free;
    for (int y = 1; y < h; ++y)
        for (int x = 0; x < region_wall - (s.region ? 1 : 0); ++x)
            if (at(x, y).exists &&
                std::find(finisher_columns.begin(), finisher_columns.end(), x) == finisher_columns.end())
                free.emplace_back(x, y);
    auto take = [&]() -> Cell*
    {
        while (!free.empty())
        {
            const size_t i = static_cast<size_t>(rng.Below(static_cast<int>(free.size())));
            const auto [x, y] = free[i];
            free.erase(free.begin() + static_cast<long>(i));
            return &at(x, y);
        }
        return nullptr;
    };
    const int resource_types[] = {1, 3, 5};
    auto place = [&](int count, auto&& apply)
    {
        for (int i = 0; i < count; ++i)
            if (Cell* c = take())
                apply(*c);
    };
    // A wall stands on a bare floor: it is in the way, but only the wall in front of a closed region has to
    // go for the level to be won.
    place(s.wall1, [](Cell& c) { c.wall = 1, c.layers = 0; });
    place(s.wall2, [](Cell& c) { c.wall = 2, c.layers = 0; });
    place(s.wall3, [](Cell& c) { c.wall = 3, c.layers = 0; });
    place(s.lock1, [&](Cell& c) { c.lock = 1, c.ball = resource_types[rng.Below(3)]; });
    place(s.lock2, [&](Cell& c) { c.lock = 2, c.ball = resource_types[rng.Below(3)]; });
    place(s.box1, [&](Cell& c) { c.box = 1, c.ball = resource_types[rng.Below(3)]; });
    place(s.box2, [&](Cell& c) { c.box = 2, c.ball = resource_types[rng.Below(3)]; });
    if (s.opening)
        for (int y = 0; y < h && s.opening[y]; ++y)
            for (int x = 0; x < w; ++x)
                at(x, y).ball = s.opening[y][x] - '0';

    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n";
    out << "<!-- " << title << ": " << s.note << ". -->\n";
    out << "<Level>\n";
    out << "  <Config allow_ball_types=\"" << s.types << "\" allow_bonus_types=\"" << s.bonus_types
        << "\" bonus_probability=\"" << s.bonus_chance << "\" forced_match_probability=\""
        << (bonus ? 40 : 30) << "\"/>\n";
    out << "  <Field field_width=\"" << w << "\" field_height=\"" << h << "\" field_pos_x=\""
        << (kScreenWidth - w * kCell) / 2 << "\" field_pos_y=\"" << kFieldTop << "\">\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const Cell& c = at(x, y);
            if (!c.exists)
                continue;
            out << "    <Cell " << Pos(x, y) << " active=\"1\"";
            if (c.closed)
                out << " disable=\"1\"";
            if (c.wall)
                out << " wall=\"" << c.wall << "\"";
            out << "><Group tile=\"" << 1 + (x + y) % 2 << "\"/>";
            for (int layer = 0; layer < c.layers; ++layer)
                out << "<Group tile=\"" << 3 + layer << "\"/>";
            out << "</Cell>\n";
        }
    out << "  </Field>\n";
    if (s.opening)
    {
        out << "  <!-- The opening grid, every cell given, by rows:\n";
        for (int y = 0; y < h && s.opening[y]; ++y)
        {
            out << "        ";
            for (int x = 0; x < w; ++x)
                out << ' ' << s.opening[y][x];
            out << "\n";
        }
        out << "       Only the money, staff and food types (1, 3, 5): a level of four types always has one "
               "type of each\n"
               "       resource, so a player whose city granted the second types gets the same grid in "
               "those. Money runs\n"
               "       along row 5 from column 1 to 5 and food down column 3 from row 0 to 3; no other ball "
               "touches more\n"
               "       than one of its type, so those two are the only chains to drag. -->\n";
    }
    bool any_ball = false;
    for (const Cell& c : cells)
        any_ball = any_ball || c.ball != 0;
    if (any_ball)
    {
        out << "  <Balls>\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const Cell& c = at(x, y);
                if (!c.ball)
                    continue;
                out << "    <Cell " << Pos(x, y);
                if (c.lock)
                    out << " lock=\"" << c.lock << "\"";
                if (c.box)
                    out << " box=\"" << c.box << "\"";
                out << "><Ball graph_type=\"" << c.ball << "\"/></Cell>\n";
            }
        out << "  </Balls>\n";
    }
    if (bonus)
        out << "  <State moves=\"" << s.limit << "\"/>\n";
    else
        out << "  <State min=\"0\" max=\"" << s.limit << "\" pos=\"" << s.limit
            << "\" delta=\"-1\" delay=\"1000\"/>\n";
    out << "</Level>\n";
    return out.str();
}

std::string Number(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// A bonus type at a chance of 0 never drops a ball, yet takes a colour's place among the level's types.
bool BonusChanceGiven(const Spec& s)
{
    if (s.bonus_types > 0 && s.bonus_chance <= 0)
    {
        std::cerr << "levelgen: \"" << s.note << "\" has bonus types but no bonus chance\n";
        return false;
    }
    return true;
}

bool Write(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file)
    {
        std::cerr << "levelgen: cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: levelgen <Settings folder>\n";
        return 2;
    }
    const std::string dir = argv[1];
    if (!std::all_of(std::begin(kLevels), std::end(kLevels), BonusChanceGiven) ||
        !std::all_of(std::begin(kBonusLevels), std::end(kBonusLevels), BonusChanceGiven))
        return 1;
    const int regular = static_cast<int>(std::size(kLevels));
    const int bonus = static_cast<int>(std::size(kBonusLevels));
    std::ostringstream episodes;
    episodes
        << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
           "<!-- The game's one episode: its regular levels in the order they are played, then the bonus "
           "levels the\n     promotions lead to. The city ends the game after the episode's last level. "
           "-->\n<Episodes>\n";
    episodes << "  <Episode name=\"Kelmirane\" level_count=\"" << regular << "\" bonus_level_count=\""
             << bonus << "\">\n";
    for (int i = 0; i < regular; ++i)
    {
        const std::string name = "Level" + Number(i + 1) + ".xml";
        if (!Write(dir + "/Levels/" + name,
                   LevelText(kLevels[i], i + 1, "Level " + std::to_string(i + 1), false)))
            return 1;
        episodes << "    <Level number=\"" << i + 1 << "\" file=\"Settings\\Levels\\" << name << "\"/>\n";
    }
    for (int i = 0; i < bonus; ++i)
    {
        const std::string name = "Bonus" + Number(i + 1) + ".xml";
        if (!Write(dir + "/Levels/" + name,
                   LevelText(kBonusLevels[i], 100 + i, "Bonus level " + std::to_string(i + 1), true)))
            return 1;
        episodes << "    <Bonus number=\"" << i + 1 << "\" file=\"Settings\\Levels\\" << name << "\"/>\n";
    }
    episodes << "  </Episode>\n</Episodes>\n";
    return Write(dir + "/Episodes.xml", episodes.str()) ? 0 : 1;
}
