/*
 * Checks CEpisodeProgress. It reads the episodes file and checks each episode's level and bonus
 * lists against their declared counts. It then moves the player's slot through levels, bonus
 * levels and episodes, publishing the current level file, and whether it is the episode's last,
 * into the game variables. The config, user and variable registry are installed as globals, and
 * the two-episode file is written before each case; some cases rewrite it. Game cases call
 * CountEpisodes, set up the user, then call InitGameData or InitGameState before GoNextLevel.
 */
#include "Project/Statistics/EpisodeProgress.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Project/Config/GameCfg.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"
#include "Support/titles_folder.h"
#include "Support/two_episodes.h"

namespace
{

// The progress over a folder with the episodes file, a player record and the game variables it reads and
// publishes.
class EpisodeProgressTest : public testing::Test
{
protected:
    EpisodeProgressTest()
    {
        WriteFileText(titles.Dir().File("Settings/Episodes.xml"), kTwoEpisodes);
        // Registers the init_* values the progress reads and the cur_level_file and is_last_level
        // values it publishes, with these start values.
        variables.RegisterInt("init_level", 0);
        variables.RegisterInt("init_bonus_level", -1);
        variables.RegisterInt("init_episode", -999);
        variables.RegisterString("cur_level_file", "");
        variables.RegisterBool("is_last_level", false);
    }

    const CGameSlot& Slot() const { return user.GetSlot(); }
    std::string LevelFile() const { return variables.Get<std::string>("cur_level_file"); }
    bool LastLevel() const { return variables.Get<bool>("is_last_level"); }

    TitlesFolder titles;
    CGameCfg cfg;
    // Members are built in declaration order, so every global is set before progress is
    // constructed and reset only after it is gone.
    ScopedGlobal<CGameCfg> cfgGuard{g_GameCfg, &cfg};
    CUser user;
    ScopedGlobal<CUser> userGuard{g_User, &user};
    CVariableRegistry variables;
    ScopedGlobal<CVariableRegistry> variablesGuard{g_GameVariables, &variables};
    CEpisodeProgress progress;
};

} // namespace

TEST_F(EpisodeProgressTest, EpisodeEntriesAreCheckedAgainstTheirCounts)
{
    struct Case
    {
        const char* episode;
        const char* error; // empty: the episode loads
    };
    // Each case is one episode inside <Episodes>. A count that its entries do not match, or a
    // missing count, is reported in the log.
    const Case cases[] = {
        {R"(<Episode level_count="3" bonus_level_count="1"><Level/><Level/><Bonus/></Episode>)",
         "Error: must be 3 levels in episode, found 2"},
        {R"(<Episode bonus_level_count="1"><Bonus/></Episode>)", "Error: game can't run without levels."},
        {R"(<Episode level_count="1" bonus_level_count="2"><Level/><Bonus/></Episode>)",
         "Error: must be 2 bonus levels in episode, found 1"},
        {R"(<Episode level_count="1"><Level/></Episode>)", "Error: game can't run without bonus levels."},
        {R"(<Episode level_count="1" bonus_level_count="1"><Level file="a"/><Bonus file="b"/></Episode>)",
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.episode);
        WriteFileText(titles.Dir().File("Settings/Episodes.xml"),
                      std::string("<Episodes>") + c.episode + "</Episodes>");
        LogWatch watch;
        EpisodeInfo info;
        // LoadEpisode succeeds only for the case without error text.
        EXPECT_EQ(progress.LoadEpisode(0, info), c.error[0] == 0);
        if (c.error[0])
            EXPECT_TRUE(watch.Saw(c.error));
        else
            EXPECT_EQ(info.name, "ERROR") << "a nameless episode";
    }
    LogWatch watch;
    EpisodeInfo info;
    // Index 1 is beyond the single episode written last, and -999 logs that no data exists for it.
    EXPECT_FALSE(progress.LoadEpisode(1, info));
    EXPECT_FALSE(progress.LoadEpisode(-999, info));
    EXPECT_TRUE(watch.Saw("Error: data for episode -999 not found."));

    WriteFileText(titles.Dir().File("Settings/Episodes.xml"), "<Episodes/>");
    // With no episode at all, CountEpisodes fails and logs the fact.
    EXPECT_FALSE(progress.CountEpisodes());
    EXPECT_TRUE(watch.Saw("No episodes found!"));
}

TEST_F(EpisodeProgressTest, AGameWalksThroughLevelsBonusLevelsAndEpisodesToItsEnd)
{
    ASSERT_TRUE(progress.CountEpisodes());
    CProfile profile("Ann");
    user.LoadFromProfile(profile, "current_game");
    user.NewGame();
    // InitGameData puts the new game at its first level, ready to play, and publishes L1.
    ASSERT_TRUE(progress.InitGameData());
    EXPECT_EQ(Slot().game_state, ugsPlaying);
    EXPECT_EQ(Slot().play_state, upsLevelReady);
    EXPECT_EQ(LevelFile(), "L1");
    EXPECT_FALSE(LastLevel());

    // play state to set, then the level file published and whether it is the episode's last
    struct Step
    {
        int play_state;
        const char* file;
        bool last;
        int episode;
    };
    // Per the expected files, a bonus step after B2 repeats B2. The last-level flag stays set
    // through the bonus after L3, and M1 is both the first and the last level of episode 1.
    const Step steps[] = {
        {upsNextBonus, "B1", false, 0}, {upsNextLevel, "L2", false, 0}, {upsNextBonus, "B2", false, 0},
        {upsNextBonus, "B2", false, 0}, {upsNextLevel, "L3", true, 0},  {upsNextBonus, "B2", true, 0},
        {upsNextLevel, "M1", true, 1},  {upsNextBonus, "C3", true, 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.file);
        user.GetSlot().play_state = step.play_state;
        user.GetSlot().saved_level.has_level = true;
        progress.GoNextLevel();
        EXPECT_EQ(LevelFile(), step.file);
        EXPECT_EQ(LastLevel(), step.last);
        EXPECT_EQ(Slot().episode, step.episode);
        // Every advance clears the saved level.
        EXPECT_FALSE(Slot().saved_level.has_level);
    }

    // After the last level of the last episode the game is complete and nothing new is published.
    user.GetSlot().play_state = upsNextLevel;
    progress.GoNextLevel();
    EXPECT_EQ(Slot().game_state, ugsComplete);
    EXPECT_EQ(Slot().play_state, upsNone);
    EXPECT_FALSE(progress.IsGamePlaying());
    // Completing the game leaves C3, the last published file, in place.
    EXPECT_EQ(LevelFile(), "C3");

    // A wrong play state is a program error.
    ASSERT_TRUE(progress.InitGameData());
    user.GetSlot().play_state = upsLevelPlaying;
    // Only the next-level and next-bonus states are advanced; upsLevelPlaying throws.
    EXPECT_THROW(progress.GoNextLevel(), std::runtime_error);
}

TEST_F(EpisodeProgressTest, TestModeStartsAtTheCommandLinesLevelAndRefusesOneTheEpisodeLacks)
{
    ASSERT_TRUE(progress.CountEpisodes());
    struct Case
    {
        int episode;
        int level;
        bool starts;
        const char* file;
    };
    // Episode 0 has levels up to index 2, so level 3 is refused, as are episode -999 and episode
    // 2.
    const Case cases[] = {
        {0, 2, true, "L3"}, {1, 0, true, "M1"}, {0, 3, false, ""}, {-999, 0, false, ""}, {2, 0, false, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.episode << "/" << c.level);
        variables.SetString("cur_level_file", "");
        variables.SetInt("init_episode", c.episode);
        variables.SetInt("init_level", c.level);
        variables.SetInt("init_bonus_level", 0);
        LogWatch watch;
        EXPECT_EQ(progress.InitGameState(), c.starts);
        EXPECT_EQ(LevelFile(), c.file);
        // The start is logged only when the requested level exists.
        EXPECT_EQ(watch.Saw("Starting GAME..."), c.starts);
        if (c.starts)
        {
            EXPECT_EQ(Slot().play_state, upsLevelReady);
        }
    }
}
