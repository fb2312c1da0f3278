// The whole episode played plainly, as a first-time player without bonuses plays it: each chain the best
// the grid offers, a few seconds of thought before each. What the levels yield must pay for the city, epoch
// by epoch, and the score must carry the player up the whole promotion ladder.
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
#include "Support/chain_search.h"
#include "Support/game_field_fixture.h"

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
    std::map<int, int> yield; // money 1, staff 2, food 3
};

class DataEconomy : public GameFieldTest
{
protected:
    void SetUp() override
    {
        GameFieldTest::SetUp();
        engine.SetFrameTime(kTickMs / 1000.0f);
        // The field's pictures age as they are drawn, so it is drawn every tick, but far off the screen:
        // nobody looks, and the software renderer drops what falls outside it at once.
        engine.SetWorldTransform(0.0f, 100000.0f, 100000.0f);
    }

    // The field's own tick and the mouse.
    void Step()
    {
        clock.Advance(kTickMs);
        field.Update();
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
            _time_ms += kThinkMs;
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

// Plain play wins every regular level, the first epoch's easily; the levels of each epoch, with what was
// left from before, buy that epoch's constructions, and the whole episode buys the whole city with a
// fifth to spare; the score reaches the last title. The run prints each level's plain time, timer, score and
// yield, and the field of a level it cannot win.
TEST_F(DataEconomy, PlainPlayOfTheEpisodeBuysTheWholeCityAndReachesTheLastTitle)
{
    CXMLFile episodes("Settings\\Episodes.xml");
    CXMLNodeList levels = episodes.SelectNodes("//Episodes/Episode/Level");
    ASSERT_GE(levels.GetCount(), 48);

    const CConstructionPrices prices;
    const std::vector<std::vector<int>> epochs = EpochConstructions();
    ASSERT_EQ(epochs.size(), 6u);
    ASSERT_EQ(levels.GetCount() / kLevelsPerEpoch, static_cast<int>(epochs.size()));

    // Tuning plays other deals of the balls: KEL_ECONOMY_SEED shifts every level's seed. The suite plays the
    // fixed deal.
    const char* seed_env = std::getenv("KEL_ECONOMY_SEED");
    const unsigned seed_offset = seed_env ? static_cast<unsigned>(std::strtoul(seed_env, nullptr, 10)) : 0u;

    std::map<int, int> earned;
    std::map<int, int> spent;
    int score = 0;
    for (int i = 0; i < levels.GetCount(); ++i)
    {
        const std::string file = levels[i].GetAttribute("file", "");
        SCOPED_TRACE(file);
        // A level seeds the game's generator from the clock: each level starts at its own instant, so its
        // play does not hang on how long the levels before it took.
        clock.Set(static_cast<std::uint32_t>(i + 1) * 10000000u + seed_offset * 7919u);
        SeedRandom(static_cast<unsigned>(100 + i) + seed_offset * 1000u);
        const LevelRun run = Play(file);
        std::printf(
            "level %2d  %2dx%-2d  chains %3d  time %4d s  timer %4d s  score %6d  money %5d  staff %4d"
            "  food %4d\n",
            i + 1, run.width, run.height, run.chains, run.time_ms / 1000, run.timer_s, run.score,
            run.yield.at(1), run.yield.at(2), run.yield.at(3));
        std::fflush(stdout);
        EXPECT_TRUE(run.won) << "not won by plain chains in " << run.chains << " chains";
        if (i < kLevelsPerEpoch)
        {
            EXPECT_LT(run.time_ms / 1000, run.timer_s * 2 / 3) << "a first-time player should win it easily";
        }
        score += run.score;
        for (const auto& [type, amount] : run.yield)
            earned[type] += amount;

        // The end of an epoch's levels: what was earned so far pays for every epoch up to this one.
        if ((i + 1) % kLevelsPerEpoch == 0)
        {
            const size_t epoch = static_cast<size_t>((i + 1) / kLevelsPerEpoch - 1);
            std::map<int, int> price;
            for (int id : epochs[epoch])
                for (const auto& [type, amount] : prices.GetPrice(id, 0))
                    price[type] += amount;
            for (const auto& [type, amount] : price)
                spent[type] += amount;
            std::printf("epoch %zu: earned %d/%d/%d, the city up to it costs %d/%d/%d\n", epoch + 1,
                        earned[1], earned[2], earned[3], spent[1], spent[2], spent[3]);
            for (const auto& [type, amount] : spent)
            {
                EXPECT_GE(earned[type], amount) << "epoch " << epoch + 1 << ", resource " << type;
            }
        }
    }
    for (const auto& [type, amount] : spent)
    {
        EXPECT_GE(earned[type] * 5, amount * 6) << "no margin in resource " << type;
    }

    const CPromotions promotions;
    EXPECT_EQ(promotions.IndexForScore(score), promotions.GetCount() - 1) << "score " << score;
    CXMLNodeList bonus_levels = episodes.SelectNodes("//Episodes/Episode/Bonus");
    EXPECT_GE(bonus_levels.GetCount(), promotions.GetCount() - 1) << "a promotion without its bonus level";
}
