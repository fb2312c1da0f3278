#include "profile/player_files.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Project/Config/GameCfg.h"
#include "Project/Statistics/Profiles.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"
#include "Support/titles_folder.h"

namespace
{

// The game's titles and settings, and a shop of two epochs ("Settings\Shop.xml" in the working folder).
struct PlayerFilesFolder
{
    PlayerFilesFolder()
    {
        WriteFileText(titles.Dir().File("Settings/Shop.xml"),
                      "<Shop><Episode><Construction id='101'/><Construction id='102'/></Episode>"
                      "<Episode><Construction id='201'/></Episode>"
                      "<Bonus><Construction id='901'/></Bonus></Shop>");
        // A first episode of five levels and two bonus levels.
        WriteFileText(titles.Dir().File("Settings/Episodes.xml"),
                      "<Episodes><Episode level_count='5' bonus_level_count='2'><Level/><Level/><Level/>"
                      "<Level/><Level/><Bonus/><Bonus/></Episode></Episodes>");
    }

    // The tool's run on the words of a command line, into the folder's "Player" subfolder.
    bool Run(std::vector<std::string> args, std::string& error)
    {
        args.insert(args.begin(), {"--folder", folder.File("Player")});
        PlayerFilesRequest request;
        return ParsePlayerFilesArgs(args, request, error) && WritePlayerFiles(request, error);
    }

    CProfiles Written()
    {
        CProfiles profiles(folder.File("Player/Profiles.xml"));
        EXPECT_TRUE(profiles.Load());
        return profiles;
    }

    TitlesFolder titles;
    CGameCfg config;
    ScopedGlobal<CGameCfg> configGuard{g_GameCfg, &config};
    TempDir folder;
};

} // namespace

TEST(PlayerFilesTool, WritesTheGameAsAskedThroughTheProfilesWriter)
{
    PlayerFilesFolder f;
    std::string error;
    ASSERT_TRUE(f.Run({"--name",     "Ann",       "--epoch",     "1",       "--level", "3",      "--state",
                       "next-level", "--money",   "500",         "--staff", "20",      "--food", "30",
                       "--buy",      "101:1,901", "--buy-epoch", "0",       "--medal", "won"},
                      error))
        << error;
    EXPECT_NE(ReadFileText(f.folder.File("Player/Profiles.xml")).front(), '<') << "the file is scrambled";

    CProfiles profiles = f.Written();
    EXPECT_EQ(profiles.GetActive(), "Ann");
    const CProfile& ann = profiles.GetProfile("Ann");
    ASSERT_TRUE(ann.HasGame(kCurrentGameSlot));
    const CGameSlot& slot = ann.GetGame(kCurrentGameSlot);
    EXPECT_EQ(slot.game_state, ugsPlaying);
    EXPECT_EQ(slot.play_state, upsNextLevel);
    EXPECT_EQ(slot.epoch, 1);
    EXPECT_EQ(slot.level, 3);
    EXPECT_EQ(slot.lives, 3) << "a new game's lives from the settings";
    EXPECT_EQ(slot.collect, (std::map<int, int>{{1, 500}, {2, 20}, {3, 30}}));
    // The named level wins over the epoch's first level; the rest of the epoch is built at its first.
    EXPECT_EQ(slot.constructions,
              (std::map<int, ConstructionState>{{101, {true, 1}}, {102, {true, 0}}, {901, {true, 0}}}));
    EXPECT_EQ(ann.GetData().w_param_1, 777);
    EXPECT_EQ(ann.GetData().w_param_2, 3 * 500 + 1) << "the total score of the finished game";
}

TEST(PlayerFilesTool, ABonusGameIsWrittenAtTheNamedBonusLevel)
{
    PlayerFilesFolder f;
    std::string error;
    ASSERT_TRUE(
        f.Run({"--name", "Ann", "--level", "2", "--state", "bonus-ready", "--bonus-level", "1"}, error))
        << error;
    CProfiles profiles = f.Written();
    const CGameSlot& slot = profiles.GetProfile("Ann").GetGame(kCurrentGameSlot);
    EXPECT_EQ(slot.play_state, upsBonusReady);
    EXPECT_EQ(slot.level, 2);
    EXPECT_EQ(slot.bonus_level, 1);
}

TEST(PlayerFilesTool, AnotherRunReplacesThePlayersGameAndKeepsTheOthers)
{
    PlayerFilesFolder f;
    std::string error;
    ASSERT_TRUE(f.Run({"--name", "Ann", "--buy-epoch", "1", "--medal", "completed"}, error)) << error;
    ASSERT_TRUE(f.Run({"--name", "Bob"}, error)) << error;
    ASSERT_TRUE(f.Run({"--name", "Ann", "--buy", "102:2"}, error)) << error;

    CProfiles profiles = f.Written();
    EXPECT_EQ(profiles.GetActive(), "Ann");
    ASSERT_TRUE(profiles.HasProfile("Bob"));
    EXPECT_EQ(profiles.GetProfile("Bob").GetGame(kCurrentGameSlot).play_state, upsInCity);
    const CProfile& ann = profiles.GetProfile("Ann");
    EXPECT_EQ(ann.GetGame(kCurrentGameSlot).constructions,
              (std::map<int, ConstructionState>{{102, {true, 2}}}))
        << "the earlier game's constructions are gone";
    EXPECT_EQ(ann.GetData().w_param_1, 0);
}

TEST(PlayerFilesTool, BadRequestsAreRefusedWithoutWriting)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--name"}, "--name needs a value"},
        {{"--name", "Ann", "--colour", "red"}, "unknown option --colour"},
        {{"--name", "Ann", "--money", "lots"}, "bad value for --money: lots"},
        {{"--name", "Ann", "--epoch", "1x"}, "bad value for --epoch: 1x"},
        // A started level needs its saved grid, which only the level scene makes.
        {{"--name", "Ann", "--state", "level-playing"}, "bad value for --state: level-playing"},
        {{"--name", "Ann", "--medal", "gold"}, "bad value for --medal: gold"},
        {{"--name", "Ann", "--buy", "101:1,"}, "bad value for --buy: 101:1,"},
        {{"--name", "Ann", "--buy", "101:-1"}, "bad value for --buy: 101:-1"},
        {{"--name", ""}, "--folder and --name are needed"},
        // The fonts hold the game's code page: a name the game would show without its letters is refused.
        {{"--name", "Ann \xE5\x90\x8D"},
         "the name \"Ann \xE5\x90\x8D\" has a letter the game cannot show: U+540D"},
        {{"--name", "Zdene\xCC\x8Ck"},
         "the name \"Zdene\xCC\x8Ck\" has a letter the game cannot show: U+030C"},
        // Longer forms of plain letters would slip a NUL or a '<' into the name; what is no UTF-8, and a
        // control character, is named escaped rather than written to the terminal as it is.
        {{"--name", "A\xC0\x80Z"}, "the name \"A\\xC0\\x80Z\" has a letter the game cannot show: \\xC0\\x80"},
        {{"--name", "A\xC0\xBCZ"}, "the name \"A\\xC0\\xBCZ\" has a letter the game cannot show: \\xC0\\xBC"},
        {{"--name", "\x01Pat"}, "the name \"\\x01Pat\" holds a control character: U+0001"},
        {{"--name", "Bob\x7F"}, "the name \"Bob\\x7F\" holds a control character: U+007F"},
        {{"--name", "Ann", "--epoch", "6"}, "the epoch must lie in 0 .. 5"},
        {{"--name", "Ann", "--epoch", "-1"}, "the epoch must lie in 0 .. 5"},
        {{"--name", "Ann", "--buy-epoch", "2"}, "the shop has no epoch 2"},
        // The game continues only at a level and a bonus level its episode has.
        {{"--name", "Ann", "--state", "none"}, "bad value for --state: none"},
        {{"--name", "Ann", "--state", "bonus-ready"}, "in this state the bonus level must lie in 0 .. 1"},
        {{"--name", "Ann", "--state", "next-bonus", "--bonus-level", "2"},
         "in this state the bonus level must lie in -1 .. 1"},
        {{"--name", "Ann", "--level", "5"}, "in this state the level must lie in 0 .. 4"},
        {{"--name", "Ann", "--state", "level-ready", "--level", "-1"},
         "in this state the level must lie in 0 .. 4"},
        {{"--name", "Ann", "--state", "next-level", "--level", "-2"},
         "in this state the level must lie in -1 .. 4"},
        // Nor after the last level: the game would go on in the city instead.
        {{"--name", "Ann", "--state", "next-level", "--level", "4"},
         "the game could not continue there: the saved game goes on after the last level of the last "
         "episode; it goes on in the city after level 4"},
    };
    PlayerFilesFolder f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        std::string error;
        EXPECT_FALSE(f.Run(c.args, error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(std::filesystem::exists(f.folder.File("Player/Profiles.xml")));
    }
}

// The command line speaks UTF-8 and the game its code page: the name is stored in the game's bytes, so the
// game shows it as typed and finds the same player again.
TEST(PlayerFilesTool, ANameIsStoredInTheGamesCodePage)
{
    PlayerFilesFolder f;
    std::string error;
    ASSERT_TRUE(f.Run({"--name", "D\xC3\xB6r \xC3\x9C"}, error)) << error;
    // A desktop may spell an accented letter as the letter and its accent: the same player all the same.
    ASSERT_TRUE(f.Run({"--name", "Do\xCC\x88r U\xCC\x88", "--money", "70"}, error)) << error;
    CProfiles profiles = f.Written();
    std::vector<std::string> names;
    profiles.GetProfileNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"D\xF6r \xDC"}) << "one player, in the code page's bytes";
    EXPECT_EQ(profiles.GetActive(), "D\xF6r \xDC");
    EXPECT_EQ(profiles.GetProfile("D\xF6r \xDC").GetGame(kCurrentGameSlot).collect.at(1), 70);
}

// A players file holding more than the game keeps is treated as the game treats it: the whole file is
// copied aside and the kept list written in its place, whether the tool then refuses a newcomer to the full
// list or writes a kept player's game.
TEST(PlayerFilesTool, AFileHoldingMoreThanTheGameKeepsLeavesTheKeptListAndAWholeCopy)
{
    PlayerFilesFolder f;
    std::filesystem::create_directories(f.folder.File("Player"));
    const std::string path = f.folder.File("Player/Profiles.xml");
    std::string text = "<Profiles active_user=\"p000\">";
    for (std::size_t i = 0; i < CProfiles::kMaxProfiles + 5; ++i)
        text += "<Profile name=\"p" +
                std::string(i < 10    ? "00"
                            : i < 100 ? "0"
                                      : "") +
                std::to_string(i) + "\"/>";
    text += "</Profiles>";
    WriteFileText(path, text);

    struct Case
    {
        const char* name;
        const char* error; // empty: written
    };
    for (const Case& c :
         {Case{"Newcomer", "cannot add the player Newcomer: the list holds 100 players"}, Case{"p042", ""}})
    {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(f.Run({"--name", c.name}, error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
        CProfiles profiles = f.Written();
        std::vector<std::string> names;
        profiles.GetProfileNames(names);
        EXPECT_EQ(names.size(), CProfiles::kMaxProfiles);
        EXPECT_TRUE(profiles.HasProfile("p000") && profiles.HasProfile("p099") &&
                    !profiles.HasProfile("p100"));
    }
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(f.folder.File("Player")))
        if (entry.path().filename().string().rfind("Profiles.xml.bad-", 0) == 0)
            copies.push_back(ReadFileText(entry.path().string()));
    EXPECT_EQ(copies, std::vector<std::string>{text}) << "the whole file, once";
}
