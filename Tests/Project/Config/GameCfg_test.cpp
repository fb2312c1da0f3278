/*
 * Loads CGameCfg from XML text through LoadGameCfgText and checks the variables it registers, the
 * copies its getters return, the chain-length and sample lookups, and what a LogWatch records
 * during the load. Describe and DescribeAll turn the whole registry into "name=kind:value"
 * strings, so one comparison catches a missing, extra or wrongly typed variable. Number reads a
 * variable as a double whether it was registered as int or float. Each test or case builds its own
 * CGameCfg and LogWatch, so the problems seen belong only to the load under test.
 */
#include "Project/Config/GameCfg.h"

#include <algorithm>
#include <any>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Support/expect_throw.h"
#include "Support/game_cfg_file.h"
#include "Support/log_watch.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// A variable as "name=kind:value", so a wrong type shows as plainly as a wrong value.
std::string Describe(const std::string& name, const std::any& value)
{
    // Only int, float and std::string are told apart; any other stored type becomes "=other",
    // which no expected entry uses. Both sides of a comparison go through this function, so 36.0f
    // prints the same way on both, as "36.000000".
    if (value.type() == typeid(int))
        return name + "=int:" + std::to_string(std::any_cast<int>(value));
    if (value.type() == typeid(float))
        return name + "=float:" + std::to_string(std::any_cast<float>(value));
    if (value.type() == typeid(std::string))
        return name + "=string:" + std::any_cast<std::string>(value);
    return name + "=other";
}

std::vector<std::string> DescribeAll(const CVariableRegistry& registry)
{
    std::vector<std::string> all;
    // Next fills name and value and returns false once the registry is exhausted; the strings are
    // collected in the cursor's own order.
    CVariableRegistry::Cursor cursor(registry);
    std::string name;
    std::any value;
    while (cursor.Next(name, value))
        all.push_back(Describe(name, value));
    return all;
}

// The variable as a number, whichever of int or float it is.
double Number(const CGameCfg& cfg, const std::string& key)
{
    const std::any& value = FindVariable(cfg, key);
    // A variable that is neither int nor float makes the float any_cast throw std::bad_any_cast,
    // which fails the calling test instead of giving a number.
    return value.type() == typeid(int) ? std::any_cast<int>(value) : std::any_cast<float>(value);
}

} // namespace

TEST(GameCfg, EmptyElementGivesExactlyTheDefaults)
{
    CGameCfg cfg;
    EXPECT_EQ(cfg.GetCellWidth(), 0.0f) << "the copies wait for the file";
    EXPECT_EQ(cfg.GetLineSize(), 0);

    LogWatch watch;
    // An element with no attributes, so every variable takes its registered default and nothing
    // should be logged.
    LoadGameCfgText(cfg, "<GameCFG/>");

    std::vector<std::string> expected = {
        Describe("cell_w", 36.0f),
        Describe("cell_h", 36.0f),
        Describe("ball_w", 36.0f),
        Describe("ball_h", 36.0f),
        Describe("move_ball_speed", 8.5f),
        Describe("ball_grow_time", 10.0f),
        Describe("score_for_life", 20000),
        Describe("start_lives", 3),
        Describe("line_size", 3),
        Describe("min_chain_for_1_multiballs", 5),
        Describe("min_chain_for_2_multiballs", 9),
        Describe("min_chain_for_3_multiballs", 13),
        Describe("bonus_res_multiplier", 10),
        Describe("m_panel_speed", 14.0f),
        Describe("wave_life", 30),
        Describe("wave_appear_min", 20000),
        Describe("wave_appear_max", 40000),
    };
    // The eight sample names are numbered from 1 and all default to the same sound.
    for (int i = 1; i <= 8; ++i)
        expected.push_back(
            Describe("sample_multiball_appear_" + std::to_string(i), std::string("mlty_appear")));
    // The comparison expects the cursor to walk the registry in the order of these strings once
    // sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DescribeAll(cfg), expected);

    EXPECT_EQ(cfg.GetCellWidth(), 36.0f);
    EXPECT_EQ(cfg.GetCellHeight(), 36.0f);
    EXPECT_EQ(cfg.GetBallWidth(), 36.0f);
    EXPECT_EQ(cfg.GetBallHeight(), 36.0f);
    EXPECT_EQ(cfg.GetLineSize(), 3);
    // With the default thresholds 5, 9 and 13, a chain of 4 reaches none of them and a chain of 13
    // reaches all three.
    EXPECT_EQ(cfg.GetMultiballCount(4), 0);
    EXPECT_EQ(cfg.GetMultiballCount(13), 3);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(cfg.GetMultiballSample(n), "mlty_appear");
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

TEST(GameCfg, MissingElementWarnsAndMissingFileThrows)
{
    CGameCfg cfg;
    LogWatch watch;
    // The root is not GameCFG, so the loader's check on the element fails and is logged by its
    // expression text; cell_w=50 is never read and the defaults stay.
    LoadGameCfgText(cfg, "<Settings cell_w=\"50\"/>");
    EXPECT_TRUE(watch.Saw("config_node.IsValid()"));
    EXPECT_EQ(cfg.GetCellWidth(), 36.0f);
    EXPECT_EQ(cfg.GetLineSize(), 3);

    // An empty working folder and a file system over an absent pak leave Load no file to open, so
    // it throws rather than falling back to defaults.
    TempDir dir;
    ScopedWorkingDir cwd(dir.Path());
    CFileSystem files(dir.File("Data.pak"));
    ScopedGlobal<CFileSystem> useFiles(g_FileSystem, &files);
    CGameCfg missing;
    EXPECT_THROW_TEXT(missing.Load(), std::runtime_error, "error opening xml!");
}

TEST(GameCfg, FileValuesAreCopiedAndPlaceTheBallInItsCell)
{
    CGameCfg cfg;
    // start_lives is written in hexadecimal, and sample 3 is the only sample the file names.
    LoadGameCfgText(cfg, "<GameCFG cell_w=\"40\" cell_h=\"36\" ball_w=\"10\" ball_h=\"30\" line_size=\"4\" "
                         "start_lives=\"0x5\" sample_multiball_appear_3=\"ding\"/>");
    EXPECT_EQ(cfg.GetCellWidth(), 40.0f);
    EXPECT_EQ(cfg.GetBallWidth(), 10.0f);
    EXPECT_EQ(cfg.GetBallHeight(), 30.0f);
    // The offsets centre a ball_h square in the cell: (40 - 30) / 2 = 5 across and (36 - 30) / 2 =
    // 3 down; ball_w = 10 would have given 15.
    EXPECT_EQ(cfg.GetBallOffsetX(), 5.0f) << "the ball is ball height square; ball_w plays no part";
    EXPECT_EQ(cfg.GetBallOffsetY(), 3.0f);
    EXPECT_EQ(cfg.GetLineSize(), 4);
    EXPECT_EQ(cfg.GetMultiballSample(3), "ding");
    EXPECT_EQ(cfg.GetMultiballSample(4), "mlty_appear");
    int lives = 0;
    EXPECT_EQ(cfg.GetInt("start_lives", lives), 5) << "read by name, hexadecimal as the registry reads it";
    EXPECT_EQ(lives, 5);
}

// Values that would stall or break play are reported and the default plays instead; values at the limit
// are played as given.
TEST(GameCfg, ValuesThatBreakPlayKeepTheDefault)
{
    struct Case
    {
        const char* attributes;
        const char* key;
        double value;
        bool warned;
    };
    // From the cases: ball_grow_time below 1 or not a number is refused, move_ball_speed must be
    // above zero, score_for_life and wave_life must be at least 1, and a wave_appear_min above
    // wave_appear_max is warned about but still loaded.
    const Case cases[] = {
        {"ball_grow_time=\"0\"", "ball_grow_time", 10.0, true},
        {"ball_grow_time=\"0.5\"", "ball_grow_time", 10.0, true},
        {"ball_grow_time=\"nan\"", "ball_grow_time", 10.0, true},
        {"ball_grow_time=\"1\"", "ball_grow_time", 1.0, false},
        {"move_ball_speed=\"0\"", "move_ball_speed", 8.5, true},
        {"move_ball_speed=\"-3\"", "move_ball_speed", 8.5, true},
        {"move_ball_speed=\"0.25\"", "move_ball_speed", 0.25, false},
        {"score_for_life=\"0\"", "score_for_life", 20000, true},
        {"score_for_life=\"-100\"", "score_for_life", 20000, true},
        {"score_for_life=\"1\"", "score_for_life", 1, false},
        {"wave_life=\"0\"", "wave_life", 30, true},
        {"wave_life=\"-2\"", "wave_life", 30, true},
        {"wave_life=\"1\"", "wave_life", 1, false},
        // Crossed wave pauses are only reported.
        {"wave_appear_min=\"50000\" wave_appear_max=\"40000\"", "wave_appear_min", 50000, true},
        {"wave_appear_min=\"40000\" wave_appear_max=\"40000\"", "wave_appear_min", 40000, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        CGameCfg cfg;
        LogWatch watch;
        // line_size is set in every case to show that refusing one value leaves the others
        // loading.
        LoadGameCfgText(cfg, std::string("<GameCFG line_size=\"4\" ") + c.attributes + "/>");
        EXPECT_EQ(Number(cfg, c.key), c.value);
        std::vector<std::string> problems = watch.Problems();
        if (c.warned)
        {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].rfind("Warning: ", 0), 0u) << problems[0];
            // The line names the key and the value as the file wrote it.
            std::string first = c.attributes;
            // The first attribute up to its first space, e.g. ball_grow_time="0.5", must appear
            // verbatim in the warning.
            EXPECT_NE(problems[0].find(first.substr(0, first.find(' '))), std::string::npos) << problems[0];
        }
        else
        {
            EXPECT_EQ(problems, std::vector<std::string>());
        }
        EXPECT_EQ(cfg.GetLineSize(), 4) << "the other values load as given";
    }
}

TEST(GameCfg, MultiballCountTestsTheThresholdsInOrder)
{
    struct Case
    {
        const char* thresholds;
        int length;
        int count;
    };
    // With the default thresholds 5, 9 and 13, the pairs 4/5, 8/9 and 12/13 pin each step, and
    // INT_MIN checks that the lowest int gives no multiballs.
    const Case cases[] = {
        {"", INT_MIN, 0},
        {"", 4, 0},
        {"", 5, 1},
        {"", 8, 1},
        {"", 9, 2},
        {"", 12, 2},
        {"", 13, 3},
        {"", 1000, 3},
        // Out of order thresholds are never compared with each other.
        {"min_chain_for_1_multiballs=\"9\" min_chain_for_2_multiballs=\"5\"", 7, 0},
        {"min_chain_for_1_multiballs=\"9\" min_chain_for_2_multiballs=\"5\"", 10, 2},
        {"min_chain_for_1_multiballs=\"9\" min_chain_for_2_multiballs=\"5\"", 13, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.thresholds) + " length " + std::to_string(c.length));
        CGameCfg cfg;
        LoadGameCfgText(cfg, std::string("<GameCFG ") + c.thresholds + "/>");
        // With thresholds 9, 5, 13 the count stops at the first one the length misses: 7 misses 9
        // and gets 0 though it reaches 5, while 10 passes 9 and 5, misses 13 and gets 2.
        EXPECT_EQ(cfg.GetMultiballCount(c.length), c.count);
    }
}

TEST(GameCfg, MultiballSampleClampsTheChainNumberToOneToEight)
{
    std::string attributes;
    for (int i = 1; i <= 8; ++i)
        attributes += " sample_multiball_appear_" + std::to_string(i) + "=\"s" + std::to_string(i) + "\"";
    CGameCfg cfg;
    LoadGameCfgText(cfg, "<GameCFG" + attributes + "/>");
    // Chain numbers below 1, down to INT_MIN, read slot 1, and numbers above 8, up to INT_MAX,
    // read slot 8.
    const std::pair<int, const char*> cases[] = {{INT_MIN, "s1"}, {-3, "s1"}, {0, "s1"},
                                                 {1, "s1"},       {2, "s2"},  {7, "s7"},
                                                 {8, "s8"},       {9, "s8"},  {INT_MAX, "s8"}};
    for (const auto& [n, sample] : cases)
        EXPECT_EQ(cfg.GetMultiballSample(n), sample) << "chain " << n;
}
