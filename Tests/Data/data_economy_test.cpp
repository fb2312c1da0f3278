// The whole episode played plainly, as a first-time player without bonuses plays it: each chain the best
// the grid offers, a few seconds of thought before each, and a visit to the city's shop after each level.
// What the game pays for the levels must build the city epoch by epoch over the whole episode, and the score
// must carry the player up the whole promotion ladder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Project/Basis/Promotions.h"
#include "Project/City/ConstructDepot.h"
#include "Support/chain_search.h"
#include "Support/game_field_fixture.h"
#include "Support/raster_off.h"

namespace
{

// A player's thought before each chain, in game time.
constexpr int kThinkMs = 2500;
// The field is stepped three frames at a time: the whole episode plays within the suite's time.
constexpr int kTickMs = 16;
// The levels of one epoch of the city, in the order they are played.
constexpr int kLevelsPerEpoch = 8;

struct LevelRun
{
    std::string file;
    int width = 0;
    int height = 0;
    int timer_s = 0;
    int time_ms = 0;
    int chains = 0;
    bool won = false;
    int score = 0;
    std::map<int, int> yield; // money 1, staff 2, food 3: everything the level paid, as below
    int time_bonus = 0;       // the time left, tallied into the resource the player has least of
    int people = 0;           // what the people rules paid at the level's end, every resource together
};

class DataEconomy : public GameFieldTest
{
protected:
    // These tests check the game's state over many frames: the pixels are left undrawn.
    RasterOff noPixels;

    void SetUp() override
    {
        GameFieldTest::SetUp();
        constructs.Load();
        engine.SetFrameTime(kTickMs / 1000.0f);
        // The field's pictures age as they are drawn, so it is drawn every tick, but far off the screen:
        // nobody looks, and the software renderer drops what falls outside it at once.
        engine.SetWorldTransform(0.0f, 100000.0f, 100000.0f);
    }

    // The field's own tick, the level timer and the mouse.
    void Step()
    {
        clock.Advance(kTickMs);
        timer.Update();
        DrawAndUpdateField();
        field.HandleInput();
        soundManager.Update();
        _time_ms += kTickMs;
    }

    bool Rest(int limit = 3000)
    {
        for (int tick = 0; tick < limit; ++tick)
        {
            if (IsResting())
                return true;
            Step();
        }
        return IsResting();
    }

    // The chain a plain player drags, the walk from each cell cut short on large groups, as a person settles
    // for a good chain.
    std::vector<int> BestChain() const
    {
        return FindPlainChain(field.GetBalls(), field.GetTiles(), level, 1500, true);
    }

    void Drag(const std::vector<int>& chain)
    {
        input.mouse.left = true;
        for (int cell : chain)
        {
            float x = 0.0f;
            float y = 0.0f;
            level.CellCenter(cell, x, y);
            input.mouse.MoveTo(static_cast<int>(x), static_cast<int>(y));
            Step();
        }
        input.mouse.left = false;
        Step();
    }

    // The player looks for the chain: the field rests, the clock and the level timer run on.
    void Think()
    {
        for (int ms = 0; ms < kThinkMs; ms += kTickMs)
        {
            clock.Advance(kTickMs);
            timer.Update();
        }
        _time_ms += kThinkMs;
    }

    // The won level's end as the level scene runs it: the people rules look at the level and pay, the time
    // left runs off the bar into a resource, and the scene grants that resource.
    void Finish(LevelRun& run)
    {
        scene.mode = gmCross;
        scene.cross_state = crsFinishLevel;
        ASSERT_TRUE(field.UpdateFinishLevel(true));
        for (const auto& [type, amount] : field.GetStatistics().extra)
            if (type >= 1 && type <= 3)
                run.people += amount;
        int ticks = 0;
        while (field.UpdateFinishLevel(false))
        {
            // No sound device plays here: every sample, the level's end tune too, is over at once.
            for (auto& [channel, state] : sounds.states)
                state = csStopped;
            Step();
            ASSERT_LT(++ticks, 3000) << "the level's end never finished";
        }
        const CLevelStats& stats = field.GetStatistics().stats;
        if (stats.bonus_res_type >= 1 && stats.bonus_res_type <= 3)
        {
            resources.Add(stats.bonus_res_type, stats.bonus_res_amount);
            run.time_bonus = stats.bonus_res_amount;
        }
        scene.mode = gmPlay;
        scene.cross_state = 0;
    }

    LevelRun Play(const std::string& file)
    {
        LevelRun run;
        run.file = file;
        const int score_before = user.GetSlot().score;
        std::map<int, int> before;
        for (int type = 1; type <= 3; ++type)
            before[type] = resources.GetAmount(type);
        Start(file);
        run.width = level.GetWidth();
        run.height = level.GetHeight();
        run.timer_s = static_cast<int>(timer.GetMax() - timer.GetMin());
        _time_ms = 0;
        while (!field.IsGoalReached() && run.chains < 400)
        {
            if (!Rest())
                break;
            const std::vector<int> chain = BestChain();
            if (chain.empty())
            {
                // A grid without a chain is shuffled by the field; the player waits for it.
                Step();
                continue;
            }
            Think();
            Drag(chain);
            ++run.chains;
        }
        run.won = field.IsGoalReached();
        run.time_ms = _time_ms;
        if (!run.won)
        {
            std::printf("  %s is not won; the field after %d chains:\n", file.c_str(), run.chains);
            Dump();
        }
        Rest();
        if (run.won)
            Finish(run);
        run.score = user.GetSlot().score - score_before;
        for (int type = 1; type <= 3; ++type)
            run.yield[type] = resources.GetAmount(type) - before[type];
        field.DestroyLevel();
        return run;
    }

    // The field as the player sees it: per cell its puzzle layers left, or W/B/L with the level of a wall,
    // box or lock, F for a finisher, '#' outside the grid, '-' for a closed cell.
    void Dump() const
    {
        const CBallsField& balls = field.GetBalls();
        const CTilesField& tiles = field.GetTiles();
        for (int y = 0; y < level.GetHeight(); ++y)
        {
            std::string row = "    ";
            for (int x = 0; x < level.GetWidth(); ++x)
            {
                const int cell = y * level.GetWidth() + x;
                std::string text = " " + std::to_string(tiles.GetLayersLeft(cell)) + " ";
                if (!balls.IsValid(cell))
                    text = " # ";
                else if (balls.IsClosed(cell))
                    text = " -" + std::to_string(tiles.GetLayersLeft(cell));
                else if (balls.GetWallLevel(cell) > 0)
                    text = " W" + std::to_string(balls.GetWallLevel(cell));
                else if (balls.IsFinisher(cell))
                    text = " F" + std::to_string(tiles.GetLayersLeft(cell));
                else if (balls.GetBoxLevel(cell) > 0)
                    text = " B" + std::to_string(tiles.GetLayersLeft(cell));
                else if (balls.GetLockLevel(cell) > 0)
                    text = " L" + std::to_string(tiles.GetLayersLeft(cell));
                row += text;
            }
            std::printf("%s\n", row.c_str());
        }
    }

    // What the city scene does on a purchase: the price is paid, the player's record gains the construction,
    // its people rule starts counting, and a construction that brings a ball type into play grants it.
    void Buy(const CConstructionPrices& prices, int id)
    {
        for (const auto& [type, amount] : prices.GetPrice(id, 0))
            resources.Take(type, amount);
        user.BuyConstruction(id);
        people.EnableRule(id);
        bool has_ball = false;
        int graph_type = -1;
        bool available = false;
        if (constructs.GetBallGrant(id, has_ball, graph_type, available) && has_ball)
            depot.SetAvailable(graph_type, available);
    }

    CConstructDepot constructs;
    ScopedGlobal<CConstructDepot> useConstructs{g_ConstructDepot, &constructs};
    int _time_ms = 0;
};

// The constructions of each epoch of the shop, in order.
std::vector<std::vector<int>> EpochConstructions()
{
    std::vector<std::vector<int>> epochs;
    CXMLNodeList nodes = CXMLFile("Settings\\Shop.xml").SelectNodes("//Shop/Episode");
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        std::vector<int> ids;
        CXMLNodeList constructions = nodes[i].SelectNodes("Construction");
        for (int j = 0; j < constructions.GetCount(); ++j)
            ids.push_back(constructions[j].GetAttributeInt("id", 0));
        epochs.push_back(ids);
    }
    return epochs;
}

} // namespace

// Plain play wins every regular level, the first epoch's easily. After each level the player visits the
// city and buys what the current epoch's shop offers and the resources cover, as the real game pays them: the
// balls collected, the time left, the people rules of what was built, the first construction's ball type, and
// the promotion prizes (a plain player takes the resources and declines the bonus level). The city grows over
// the whole episode: epoch k is finished no earlier than the middle of its block of eight levels and the
// whole city by the last level, with a fifth of its price to spare; the score reaches the last title. The run
// prints each level's plain time, timer, score, income and purchases, and the field of a level it cannot win.
TEST_F(DataEconomy, PlainPlayOfTheEpisodeBuysTheWholeCityAndReachesTheLastTitle)
{
    CXMLFile episodes("Settings\\Episodes.xml");
    CXMLNodeList levels = episodes.SelectNodes("//Episodes/Episode/Level");
    ASSERT_GE(levels.GetCount(), 48);

    const CConstructionPrices prices;
    const CPromotions promotions;
    const std::vector<std::vector<int>> epochs = EpochConstructions();
    ASSERT_EQ(epochs.size(), 6u);
    ASSERT_EQ(levels.GetCount() / kLevelsPerEpoch, static_cast<int>(epochs.size()));

    // Tuning plays other deals of the balls: KEL_ECONOMY_SEED shifts every level's seed. The suite plays the
    // fixed deal.
    const char* seed_env = std::getenv("KEL_ECONOMY_SEED");
    const unsigned seed_offset = seed_env ? static_cast<unsigned>(std::strtoul(seed_env, nullptr, 10)) : 0u;

    std::map<int, int> earned;
    std::map<int, int> city_price;
    for (const std::vector<int>& epoch : epochs)
        for (int id : epoch)
            for (const auto& [type, amount] : prices.GetPrice(id, 0))
                city_price[type] += amount;

    std::vector<int> completed_after(epochs.size(), 0);
    std::size_t current = 0;
    std::vector<int> bought;
    int title = 0;
    for (int i = 0; i < levels.GetCount(); ++i)
    {
        const std::string file = levels[i].GetAttribute("file", "");
        SCOPED_TRACE(file);
        // A level seeds the game's generator from the clock: each level starts at its own instant, so its
        // play does not hang on how long the levels before it took.
        clock.Set(static_cast<std::uint32_t>(i + 1) * 10000000u + seed_offset * 7919u);
        SeedRandom(static_cast<unsigned>(100 + i) + seed_offset * 1000u);
        user.GetSlot().level = i;
        LevelRun run = Play(file);
        EXPECT_TRUE(run.won) << "not won by plain chains in " << run.chains << " chains";
        if (i < kLevelsPerEpoch)
        {
            EXPECT_LT(run.time_ms / 1000, run.timer_s * 2 / 3) << "a first-time player should win it easily";
        }

        // A promotion offers a bonus level or a prize of resources; the plain player takes one prize of each.
        int prize = 0;
        const int reached = promotions.IndexForScore(user.GetSlot().score);
        if (reached > title)
        {
            title = reached;
            prize = promotions.GetPrizeAmount(title);
            for (int type = 1; type <= 3; ++type)
            {
                resources.Add(type, prize);
                run.yield[type] += prize;
            }
        }
        for (const auto& [type, amount] : run.yield)
            earned[type] += amount;

        // The city after the level: what the current epoch offers, while the resources last. The next epoch
        // opens at the next visit, after the fireworks of the finished one.
        std::string purchases;
        while (current < epochs.size())
        {
            bool any = false;
            for (int id : epochs[current])
            {
                if (std::find(bought.begin(), bought.end(), id) != bought.end() || !prices.CanAfford(id, 0))
                    continue;
                Buy(prices, id);
                bought.push_back(id);
                purchases += " " + std::to_string(id);
                any = true;
            }
            const bool complete = std::all_of(
                epochs[current].begin(), epochs[current].end(),
                [&](int id) { return std::find(bought.begin(), bought.end(), id) != bought.end(); });
            if (complete)
            {
                completed_after[current] = i + 1;
                ++current;
                break;
            }
            if (!any)
                break;
        }

        std::printf(
            "level %2d  %2dx%-2d  chains %3d  time %4d s  timer %4d s  score %6d  money %5d  staff %4d"
            "  food %4d  (time %4d, people %3d, prize %3d)%s%s\n",
            i + 1, run.width, run.height, run.chains, run.time_ms / 1000, run.timer_s, run.score,
            run.yield.at(1), run.yield.at(2), run.yield.at(3), run.time_bonus, run.people, prize,
            purchases.empty() ? "" : "  bought", purchases.c_str());
        std::fflush(stdout);
        if ((i + 1) % kLevelsPerEpoch == 0)
        {
            std::printf("levels %d to %d: earned so far %d/%d/%d, held %d/%d/%d\n", i + 2 - kLevelsPerEpoch,
                        i + 1, earned[1], earned[2], earned[3], resources.GetAmount(1),
                        resources.GetAmount(2), resources.GetAmount(3));
        }
    }

    // An epoch is finished in the second half of its block of levels. The last one is the exception: the
    // fifth of the city's price to spare is what the last levels earn, so it is finished within its block.
    for (std::size_t e = 0; e < epochs.size(); ++e)
    {
        const int first_level_of_block = static_cast<int>(e) * kLevelsPerEpoch + 1;
        const bool last = e + 1 == epochs.size();
        const int not_before = last ? first_level_of_block : first_level_of_block + kLevelsPerEpoch / 2 - 1;
        std::printf("epoch %zu finished after level %d\n", e + 1, completed_after[e]);
        EXPECT_GT(completed_after[e], 0) << "epoch " << e + 1 << " is never finished";
        if (completed_after[e] > 0)
        {
            EXPECT_GE(completed_after[e], not_before) << "epoch " << e + 1 << " is finished too early";
        }
    }
    for (const auto& [type, amount] : city_price)
    {
        EXPECT_GE(earned[type] * 5, amount * 6) << "no margin in resource " << type << ": earned "
                                                << earned[type] << ", the city costs " << amount;
    }

    EXPECT_EQ(promotions.IndexForScore(user.GetSlot().score), promotions.GetCount() - 1)
        << "score " << user.GetSlot().score;
    CXMLNodeList bonus_levels = episodes.SelectNodes("//Episodes/Episode/Bonus");
    EXPECT_GE(bonus_levels.GetCount(), promotions.GetCount() - 1) << "a promotion without its bonus level";
}
