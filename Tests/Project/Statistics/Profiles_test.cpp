#include "Project/Statistics/Profiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_xml.h"
#include "Platform/plat_system.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/read_only_folder.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"
#include "Support/text_files.h"

namespace
{

// The slot as the text of a profile holding its "Game" element.
std::string WriteToText(const CGameSlot& slot)
{
    CXMLFile doc;
    EXPECT_TRUE(doc.CreateRoot("Profile"));
    CXMLNode root = doc.SelectNode("/Profile");
    CXMLNode game = doc.CreateNode("Game");
    EXPECT_TRUE(root.AppendChild(game));
    WriteGame(doc, game, slot);
    std::vector<char> text;
    EXPECT_TRUE(doc.GetXML(text));
    return std::string(text.data());
}

CGameSlot ReadFromText(const std::string& text)
{
    CXMLFile doc;
    doc.LoadXML(text.data(), text.size());
    return ReadGame(doc.SelectNode("//Game"));
}

std::vector<std::string> ChildNames(const CXMLNode& node)
{
    std::vector<std::string> names;
    CXMLNodeList children = node.SelectNodes("*");
    for (int i = 0; i < children.GetCount(); ++i)
        names.push_back(children[i].GetName());
    return names;
}

// A game in the middle of a regular level, every field away from its default and every coordinate whole.
CGameSlot PlayingSlot()
{
    CGameSlot slot;
    slot.alias = "current_game";
    slot.game_state = ugsPlaying;
    slot.play_state = upsLevelPlaying;
    slot.episode = 2;
    slot.epoch = 3;
    slot.level = 4;
    slot.bonus_level = 1;
    slot.title = 2;
    slot.background = 5;
    slot.bonus_background = 6;
    slot.bg_shows = 7;
    slot.music = {"town", 2};
    slot.bonus_music = {"fair", -999};
    slot.music_plays = 8;
    slot.lives = 4;
    slot.score = 23456;
    slot.collect = {{1, 100}, {2, -5}, {3, 7}};
    slot.bonus = {{10, 40}, {17, 3}};
    slot.constructions = {{3, {true, 0}}, {11, {true, 2}}};
    slot.people[3] = CPeopleRuleState{true, 4, {100, 200}, {7}, false};
    slot.people[11] = CPeopleRuleState{false, 0, {}, {}, true};

    CSavedLevel& level = slot.saved_level;
    level.has_level = true;
    level.moves_left = 9;
    level.elapsed_time = 61000;
    level.remained_time = 59000;
    CLevelStats& stats = level.stats;
    stats.info =
        CLevelInfo{12, true, 120, 30, 14, 2, true, false, true, true, false, true, false, true, false, true};
    stats.score = 5000;
    stats.time = 61000;
    stats.n_moves = 11;
    stats.n_puzzles_broke = 6;
    stats.collect = {{1, 30}, {12, 4}};
    stats.n_lives_gain = 1;
    stats.n_lives_loss = 2;
    stats.was_time_alert = true;
    stats.was_finish_move = false;
    stats.bonus_res_type = 13;
    stats.bonus_res_amount = 25;
    stats.max_chain_length = 9;
    stats.max_chain_score = 900;
    stats.total_chain_length = 40;
    stats.total_chain_score = 3000;
    stats.n_chains = 10;
    stats.bonus_gains = {{10, 3000, 1}, {11, 5000, 2}};
    stats.bonus_uses = {{10, 4000, 1}};
    level.tiles = {{0, 1, 2}, {3, 4, 1}};
    level.ball_types = {101, 102, 105};
    level.places = {{0, 0, false, 0}, {1, 0, true, 2}};
    level.balls = {{0, 0, 101, 1, 0}, {1, 0, 0, 0, 2}};
    return slot;
}

} // namespace

TEST(GameElement, ASlotInAStartedLevelComesBackEqual)
{
    const CGameSlot slot = PlayingSlot();
    EXPECT_EQ(ReadFromText(WriteToText(slot)), slot);

    CGameSlot bonus = slot;
    bonus.play_state = upsBonusComplete;
    EXPECT_EQ(ReadFromText(WriteToText(bonus)), bonus);
}

TEST(GameElement, OnlyAStartedLevelIsCarried)
{
    for (int state : {0, 1, 2, 5, 6, 9})
    {
        SCOPED_TRACE(state);
        CGameSlot slot = PlayingSlot();
        slot.play_state = state;
        const std::string text = WriteToText(slot);
        EXPECT_EQ(text.find("<Level"), std::string::npos);

        CGameSlot expected = slot;
        expected.saved_level = CSavedLevel();
        EXPECT_EQ(ReadFromText(text), expected);
    }
}

TEST(GameElement, WritesItsChildrenInOrderAndLeavesOutWhatIsEmpty)
{
    CGameSlot slot = PlayingSlot();
    slot.collect[2] = 0;
    slot.bonus[12] = 0;
    slot.constructions[20] = ConstructionState{false, 3};
    slot.saved_level.stats.collect[3] = 0;
    slot.saved_level.balls = {{2.75f, -0.5f, 101, 3, 1}};

    CXMLFile doc;
    const std::string text = WriteToText(slot);
    doc.LoadXML(text.data(), text.size());
    CXMLNode game = doc.SelectNode("//Game");
    EXPECT_EQ(ChildNames(game),
              (std::vector<std::string>{"Resources", "City", "People", "Statistics", "Level"}));
    EXPECT_EQ(ChildNames(game.SelectNode("Resources")),
              (std::vector<std::string>{"Base", "Collect", "Collect", "Bonus", "Bonus"}));
    EXPECT_EQ(game.SelectNodes("City/Construction").GetCount(), 2) << "only bought constructions";
    EXPECT_EQ(ChildNames(game.SelectNode("Statistics")), std::vector<std::string>());
    EXPECT_EQ(ChildNames(game.SelectNode("People/Man")), (std::vector<std::string>{"Time", "Time", "Stamp"}));
    CXMLNode level = game.SelectNode("Level");
    EXPECT_EQ(ChildNames(level),
              (std::vector<std::string>{"Timer", "Stats", "Available_ball", "Available_ball",
                                        "Available_ball", "Cell", "Cell", "Place", "Place", "Ball"}));
    std::vector<std::string> names;
    level.SelectNode("Stats").GetAttributeNames(names);
    ASSERT_EQ(names.size(), 31u);
    EXPECT_EQ(names.front(), "i_level");
    EXPECT_EQ(names[16], "score");
    EXPECT_EQ(names.back(), "n_chains");
    EXPECT_EQ(level.SelectNodes("Stats/Collect").GetCount(), 2);

    CXMLNode ball = level.SelectNode("Ball");
    ball.GetAttributeNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "graph_type", "lock", "box"}));
    EXPECT_EQ(ball.GetAttribute("x", ""), "2") << "cut toward zero";
    EXPECT_EQ(ball.GetAttribute("y", ""), "0");
    EXPECT_EQ(ball.GetAttribute("lock", ""), "1");
    EXPECT_EQ(ball.GetAttribute("box", ""), "3");
    EXPECT_EQ(level.SelectNode("Place[2]").GetAttribute("disable", ""), "1");

    const CGameSlot read = ReadFromText(text);
    EXPECT_EQ(read.collect.count(2), 0u);
    EXPECT_EQ(read.bonus.count(12), 0u);
    EXPECT_EQ(read.constructions.count(20), 0u);
    ASSERT_EQ(read.saved_level.balls.size(), 1u);
    EXPECT_EQ(read.saved_level.balls[0].x, 2.0f);
    EXPECT_EQ(read.saved_level.balls[0].y, 0.0f);
}

TEST(GameElement, ReadingFollowsTheFilesRules)
{
    struct Case
    {
        const char* what;
        const char* xml;
        std::function<void(const CGameSlot&)> check;
    };
    const Case cases[] = {
        {"missing attributes and no Resources", "<Game alias='a'/>",
         [](const CGameSlot& slot)
         {
             CGameSlot expected;
             expected.alias = "a";
             expected.level = 0;
             expected.bonus_level = 0;
             expected.background = 0;
             expected.bonus_background = 0;
             expected.lives = 0;
             EXPECT_EQ(slot, expected);
         }},
        {"the later of two entries wins, a zero amount is read",
         "<Game><Resources><Collect type='1' amount='5'/><Collect type='1' amount='9'/>"
         "<Collect type='2' amount='0'/><Bonus type='10' amount='3'/><Bonus type='10' "
         "amount='1'/></Resources>"
         "<City><Construction id='4' bought='1' upgrade='1'/><Construction id='4' bought='1' upgrade='2'/>"
         "</City></Game>",
         [](const CGameSlot& slot)
         {
             EXPECT_EQ(slot.collect, (std::map<int, int>{{1, 9}, {2, 0}}));
             EXPECT_EQ(slot.bonus, (std::map<int, int>{{10, 1}}));
             EXPECT_EQ(slot.constructions.at(4).upgrade, 2);
         }},
        {"a construction is entered whatever its bought flag",
         "<Game><City><Construction id='5' upgrade='2'/></City></Game>",
         [](const CGameSlot& slot) {
             EXPECT_EQ(slot.constructions.at(5), (ConstructionState{false, 2}));
         }},
        {"the level number is a number and missing coordinates are -1",
         "<Game play_state='7'><Level><Stats i_level='12' is_bonus_level='5'/><Cell y='4' puzzle='2'/>"
         "<Place x='3' wall='1'/><Ball graph_type='101'/></Level></Game>",
         [](const CGameSlot& slot)
         {
             const CSavedLevel& level = slot.saved_level;
             EXPECT_TRUE(level.has_level);
             EXPECT_EQ(level.stats.info.i_level, 12);
             EXPECT_TRUE(level.stats.info.is_bonus_level);
             EXPECT_EQ(level.tiles, (std::vector<SavedTile>{{-1, 4, 2}}));
             EXPECT_EQ(level.places, (std::vector<SavedPlace>{{3, -1, false, 1}}));
             EXPECT_EQ(level.balls, (std::vector<SavedBall>{{-1, -1, 101, 0, 0}}));
         }},
        {"a started level without its element is an empty saved level", "<Game play_state='4'/>",
         [](const CGameSlot& slot)
         {
             CSavedLevel expected;
             expected.has_level = true;
             expected.stats.info.i_level = 0;
             EXPECT_EQ(slot.saved_level, expected);
         }},
        {"a level in the city is not read",
         "<Game play_state='9'><Level><Timer moves_left='3'/><Ball x='1' y='1'/></Level></Game>",
         [](const CGameSlot& slot) { EXPECT_EQ(slot.saved_level, CSavedLevel()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.check(ReadFromText(c.xml));
    }
}

TEST(Profile, StoresCopiesUnderTheirAliases)
{
    CProfile profile("Ann");
    EXPECT_EQ(profile.GetName(), "Ann");
    EXPECT_EQ(profile.GetData(), ProfileData());
    EXPECT_FALSE(profile.HasGame("current_game"));
    EXPECT_THROW_TEXT(profile.GetGame("current_game"), std::runtime_error,
                      "verify {pos != _games.end()} failed");

    CGameSlot slot;
    slot.alias = "current_game";
    slot.score = 10;
    profile.SetGame(slot, "best_game");
    slot.score = 20;
    profile.SetGame(slot, "best_game");
    EXPECT_EQ(profile.GetGame("best_game").score, 20) << "a second store replaces the first";
    EXPECT_EQ(profile.GetGame("best_game").alias, "best_game");
    EXPECT_EQ(slot.alias, "current_game");
    EXPECT_EQ(profile.GetGames().size(), 1u);
}

namespace
{

std::vector<std::string> Names(const CProfiles& profiles)
{
    std::vector<std::string> names;
    profiles.GetProfileNames(names);
    return names;
}

// A name typed with markup characters and single-byte accented letters, as an old file may hold it.
const std::string kOddName = "J\xE9r\xF4me <&\">";

// Three players: one with hints and three slots (one in a started level), two with nothing yet.
void FillPlayers(CProfiles& profiles)
{
    ASSERT_TRUE(profiles.AddProfile("anna"));
    ASSERT_TRUE(profiles.AddProfile(kOddName));
    ASSERT_TRUE(profiles.AddProfile("Bob"));
    CProfile& bob = profiles.GetProfile("Bob");
    bob.GetData() = ProfileData{777, 12345, 9, true, true, {{3, true}, {301, false}}};
    bob.SetGame(PlayingSlot(), "current_game");
    CGameSlot best = PlayingSlot();
    best.play_state = upsInCity;
    best.saved_level = CSavedLevel();
    bob.SetGame(best, "best_game");
    bob.SetGame(CGameSlot(), "epoch_start_3");
    profiles.SetActive("Bob");
}

} // namespace

TEST(ProfilesFile, SaveLoadSaveGivesTheSameBytesAndTheSameProfiles)
{
    TempDir dir;
    CProfiles first(dir.File("Profiles.xml"));
    FillPlayers(first);
    ASSERT_TRUE(first.Save());
    const std::string written = ReadFileText(first.GetPath());
    ASSERT_FALSE(written.empty());
    EXPECT_NE(written[0], '<') << "the file is scrambled";
    EXPECT_EQ(written.back(), static_cast<char>(0x3B)) << "a zero byte, scrambled, ends the file";

    CProfiles second(first.GetPath());
    ASSERT_TRUE(second.Load());
    EXPECT_EQ(second.GetActive(), "Bob");
    EXPECT_EQ(Names(second), (std::vector<std::string>{"Bob", kOddName, "anna"}));
    const CProfile& bob = second.GetProfile("Bob");
    EXPECT_EQ(bob.GetData(), first.GetProfile("Bob").GetData());
    EXPECT_EQ(bob.GetGames(), first.GetProfile("Bob").GetGames());
    EXPECT_EQ(bob.GetGame("current_game").saved_level.stats.info.i_level, 12);
    EXPECT_TRUE(second.GetProfile("anna").GetGames().empty());

    ASSERT_TRUE(second.Save());
    EXPECT_EQ(ReadFileText(first.GetPath()), written);
}

// Selecting, adding and removing by name and by position; the active name follows the list's rules.
TEST(ProfileList, SelectionAndRemoval)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> names; // added in this order
        std::function<bool(CProfiles&)> act;
        bool result;
        std::vector<std::string> left;
        std::string active;
    };
    const std::vector<Case> cases = {
        {"the first profile added becomes active",
         {},
         [](CProfiles& p) { return p.AddProfile("Ann"); },
         true,
         {"Ann"},
         "Ann"},
        {"a later one leaves the active name",
         {"Ann"},
         [](CProfiles& p) { return p.AddProfile("Bob"); },
         true,
         {"Ann", "Bob"},
         "Ann"},
        {"an empty name is refused",
         {"Ann"},
         [](CProfiles& p) { return p.AddProfile(""); },
         false,
         {"Ann"},
         "Ann"},
        {"a taken name is refused",
         {"Ann"},
         [](CProfiles& p) { return p.AddProfile("Ann"); },
         false,
         {"Ann"},
         "Ann"},
        {"removing the active one hands over to the last by name",
         {"Bob", "Ann", "Cid"},
         [](CProfiles& p) { return p.RemoveProfile("Bob"); },
         true,
         {"Ann", "Cid"},
         "Cid"},
        {"removing another leaves the active name",
         {"Bob", "Ann"},
         [](CProfiles& p) { return p.RemoveProfile("Ann"); },
         true,
         {"Bob"},
         "Bob"},
        {"removing the only one leaves no active name",
         {"Ann"},
         [](CProfiles& p) { return p.RemoveProfile("Ann"); },
         true,
         {},
         ""},
        {"an unknown name changes nothing",
         {"Ann"},
         [](CProfiles& p) { return p.RemoveProfile("ann"); },
         false,
         {"Ann"},
         "Ann"},
        {"an empty name removes nothing",
         {"Ann"},
         [](CProfiles& p) { return p.RemoveProfile(""); },
         false,
         {"Ann"},
         "Ann"},
        {"by position, upper case sorts first",
         {"anna", "Bob"},
         [](CProfiles& p) { return p.RemoveProfileAt(0); },
         true,
         {"anna"},
         "anna"},
        {"a position past the end removes nothing",
         {"Ann"},
         [](CProfiles& p) { return p.RemoveProfileAt(1); },
         false,
         {"Ann"},
         "Ann"},
        {"a negative position removes nothing",
         {"Ann"},
         [](CProfiles& p) { return p.RemoveProfileAt(-1); },
         false,
         {"Ann"},
         "Ann"},
        {"selecting by position",
         {"Cid", "Ann", "Bob"},
         [](CProfiles& p)
         {
             p.SetActiveAt(1);
             return true;
         },
         true,
         {"Ann", "Bob", "Cid"},
         "Bob"},
        {"selecting an unknown name changes nothing",
         {"Ann", "Bob"},
         [](CProfiles& p)
         {
             p.SetActive("Zed");
             p.SetActiveAt(2);
             return true;
         },
         true,
         {"Ann", "Bob"},
         "Ann"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CProfiles profiles("");
        for (const std::string& name : c.names)
            ASSERT_TRUE(profiles.AddProfile(name));
        EXPECT_EQ(c.act(profiles), c.result);
        EXPECT_EQ(Names(profiles), c.left);
        EXPECT_EQ(profiles.GetActive(), c.active);
        EXPECT_EQ(profiles.HasActive(), !c.active.empty());
    }
    CProfiles empty("");
    EXPECT_THROW_TEXT(empty.GetProfile("Ann"), std::runtime_error, "verify {pos != _profiles.end()} failed");
}

// Every file loads the same plain as scrambled: the active name, the skips and the later-wins rules.
TEST(ProfilesFile, PlainAndScrambledFilesLoadAlike)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        std::string active;
        bool error;
    };
    const std::vector<Case> cases = {
        {"no active name: the last by name",
         R"(<Profiles><Profile name="Bob"/><Profile name="anna"/></Profiles>)",
         {"Bob", "anna"},
         "anna",
         false},
        {"an unknown active name",
         R"(<Profiles active_user="Zed"><Profile name="Ann"/><Profile name="Bob"/>
          </Profiles>)",
         {"Ann", "Bob"},
         "Bob",
         true},
        {"a nameless profile is skipped, a later one of a name is kept under a name of its own",
         R"(<?xml version="1.0"?><Profiles active_user="Ann"><Profile w_param_1="1"/>
          <Profile name="Ann" w_param_2="5"/><Profile name="Ann" w_param_2="7"/></Profiles>)",
         {"Ann", "Ann (2)"},
         "Ann",
         false},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> seen;
        for (const std::string& bytes : {c.text, Scrambled(c.text)})
        {
            WriteFileText(dir.File("Profiles.xml"), bytes);
            CProfiles profiles(dir.File("Profiles.xml"));
            LogWatch watch;
            EXPECT_TRUE(profiles.Load());
            EXPECT_EQ(Names(profiles), c.names);
            EXPECT_EQ(profiles.GetActive(), c.active);
            EXPECT_EQ(watch.Saw("Active user profile not found."), c.error);
            if (profiles.HasProfile("Ann (2)"))
            {
                EXPECT_EQ(profiles.GetProfile("Ann").GetData().w_param_2, 5);
                EXPECT_EQ(profiles.GetProfile("Ann (2)").GetData().w_param_2, 7);
            }
        }
    }

    WriteFileText(dir.File("Profiles.xml"), R"(<Players><Profile name="Ann"/></Players>)");
    CProfiles noRoot(dir.File("Profiles.xml"));
    EXPECT_FALSE(noRoot.Load());
    EXPECT_FALSE(noRoot.HasProfile("Ann"));

    CProfiles noFile(dir.File("missing.xml"));
    EXPECT_FALSE(noFile.Load());
    EXPECT_FALSE(noFile.HasActive());
}

// A file cut short is moved aside under a name that never replaces an earlier one; the game goes on empty
// and the next save writes a good file.
TEST(ProfilesFile, ABrokenFileIsMovedAsideAndTheGameGoesOnEmpty)
{
    TempDir dir;
    CProfiles good(dir.File("Profiles.xml"));
    FillPlayers(good);
    ASSERT_TRUE(good.Save());
    const std::string whole = ReadFileText(good.GetPath());
    const std::string cut = whole.substr(0, whole.size() / 2);

    // The cut file, then an empty one, then another file under the name: each is moved aside beside the
    // earlier ones.
    const std::string contents[] = {cut, "", R"(<Players><Profile name="Ann"/></Players>)"};
    const int rounds = static_cast<int>(std::size(contents));
    std::vector<std::string> moved;
    for (int round = 0; round < rounds; ++round)
    {
        WriteFileText(good.GetPath(), contents[round]);
        CProfiles profiles(good.GetPath());
        LogWatch watch;
        EXPECT_FALSE(profiles.Load());
        EXPECT_TRUE(Names(profiles).empty());
        EXPECT_FALSE(profiles.HasActive());
        EXPECT_FALSE(FileExists(good.GetPath()));
        const std::string aside = good.GetPath() + ".bad-";
        int warnings = 0;
        for (const std::string& row : watch.NewRows())
        {
            const auto at = row.find(aside);
            if (row.find("Warning: ") != std::string::npos && at != std::string::npos)
            {
                ++warnings;
                const auto end = row.find_first_of(" ;", at);
                moved.push_back(row.substr(at, end - at));
            }
        }
        EXPECT_EQ(warnings, 1);
        ASSERT_EQ(moved.size(), static_cast<std::size_t>(round + 1));
        EXPECT_EQ(ReadFileText(moved.back()), contents[round]);

        if (round == rounds - 1)
        {
            ASSERT_TRUE(profiles.AddProfile("Cid"));
            ASSERT_TRUE(profiles.Save());
            CProfiles again(good.GetPath());
            EXPECT_TRUE(again.Load());
            EXPECT_EQ(Names(again), std::vector<std::string>{"Cid"});
        }
    }
    EXPECT_NE(moved[0], moved[1]);
    EXPECT_NE(moved[1], moved[2]);
    EXPECT_EQ(ReadFileText(moved[0]), cut) << "the earlier copy survives";
}

// When a broken file cannot be moved (here its name has no room for the suffix), it is the player's only
// copy: the run keeps it and writes nothing over it.
TEST(ProfilesFile, ABrokenFileThatCannotBeMovedIsNeverWrittenOver)
{
    TempDir dir;
    const std::string path = dir.File(std::string(250, 'p'));
    WriteFileText(path, "<Profiles><Profile name=\"Ann\"");
    CProfiles profiles(path);
    LogWatch watch;
    EXPECT_FALSE(profiles.Load());
    EXPECT_TRUE(watch.Saw("Error: profiles are not saved during this run"));
    ASSERT_TRUE(profiles.AddProfile("Bob"));
    EXPECT_FALSE(profiles.Save());
    EXPECT_EQ(ReadFileText(path), "<Profiles><Profile name=\"Ann\"");
}

namespace
{

// A plain profiles file of the given Profile elements, with the active player named.
std::string ProfilesText(const std::string& active, const std::string& profiles)
{
    return "<Profiles active_user=\"" + active + "\">" + profiles + "</Profiles>";
}

// The short profiles "p00000", "p00001", ... of a file filled by a script.
std::string ShortProfiles(std::size_t count)
{
    std::string text;
    char name[64];
    for (std::size_t i = 0; i < count; ++i)
    {
        std::snprintf(name, sizeof(name), "<Profile name=\"p%05zu\"/>", i);
        text += name;
    }
    return text;
}

// A Profile element holding games under aliases of its own (x00, x01, ...) before the game's own slots.
std::string ManyGames(const std::string& name, std::size_t others)
{
    std::string text = "<Profile name=\"" + name + "\">";
    for (std::size_t i = 0; i < others; ++i)
        text += "<Game alias=\"x" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\" level=\"" +
                std::to_string(i) + "\"/>";
    text += "<Game alias=\"current_game\" level=\"7\"/><Game alias=\"best_game\"/>";
    for (const char* alias : kEpochStartSlots)
        text += "<Game alias=\"" + std::string(alias) + "\"/>";
    return text + "</Profile>";
}

// The players of the file as it lies on the disk, in its order, each with the number of its games: read
// directly, not through the game's load, which would cut and mend what it reads.
std::vector<std::pair<std::string, int>> PlayersOnDisk(const std::string& path)
{
    std::string bytes = ReadFileText(path);
    if (!bytes.empty() && bytes[0] != '<')
        CFileSystem::Scramble(bytes.data(), bytes.size());
    const CXMLFile doc = Inline(bytes);
    std::vector<std::pair<std::string, int>> players;
    CXMLNodeList nodes = doc.SelectNodes("/Profiles/Profile");
    for (int i = 0; i < nodes.GetCount(); ++i)
        players.emplace_back(nodes[i].GetAttribute("name", ""), nodes[i].SelectNodes("Game").GetCount());
    return players;
}

std::vector<std::string> MovedAside(const TempDir& dir)
{
    std::vector<std::string> moved;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        if (entry.path().filename().string().rfind("Profiles.xml.bad-", 0) == 0)
            moved.push_back(entry.path().string());
    return moved;
}

} // namespace

// A file holding more than the game keeps (made by hand, or by a script with thousands of players) loads
// what fits, the active player always among it, and is copied aside whole so nothing in it is lost, while
// the kept list takes its place at once; what the game writes is under the read bound and loads again to
// the same list. A file within the bounds loads whole and stays where it is.
TEST(ProfilesFile, AFileHoldingMoreThanTheGameKeepsLoadsWhatFitsAndGoesAsideWhole)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::size_t players;           // the players kept
        std::vector<std::string> kept; // players (or, for "Ann", her games) that must be kept
        std::vector<std::string> left; // and ones that must be left out
        bool aside;                    // the file is moved aside
    };
    const std::size_t most = CProfiles::kMaxProfiles;
    const std::size_t ownSlots = 2 + kEpochStartSlots.size();
    const Case cases[] = {
        {"50000 short players, the active one last",
         ProfilesText("p49999", ShortProfiles(50000)),
         most,
         {"p49999", "p00000", "p00098"},
         {"p00099", "p49998"},
         true},
        {"a player with 60 games of her own aliases before the game's slots",
         ProfilesText("Ann", ManyGames("Ann", 60)),
         1,
         {"current_game", "best_game", "epoch_start_7", "x00", "x06"},
         {"x07", "x59"},
         true},
        {"a player without a name, with a game of her own, after two",
         ProfilesText("p00001", ShortProfiles(2) + ManyGames("", 1)),
         2,
         {"p00001", "p00000"},
         {""},
         true},
        {"as many players and games as the game keeps",
         ProfilesText("Ann", ManyGames("Ann", CProfiles::kMaxGames - ownSlots) + ShortProfiles(most - 1)),
         most,
         {"current_game", "x00", "x06"},
         {},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File("Profiles.xml");
        WriteFileText(path, c.text);
        CProfiles profiles(path);
        LogWatch watch;
        ASSERT_TRUE(profiles.Load());
        EXPECT_EQ(watch.Saw("Warning: the profiles file holds more than the game keeps"), c.aside);
        EXPECT_EQ(Names(profiles).size(), c.players);
        // What was kept is in the file's place at once, before any save of the game's own.
        std::vector<std::pair<std::string, int>> onDisk = PlayersOnDisk(path);
        std::sort(onDisk.begin(), onDisk.end());
        std::vector<std::pair<std::string, int>> loaded;
        for (const std::string& name : Names(profiles))
            loaded.emplace_back(name, static_cast<int>(profiles.GetProfile(name).GetGames().size()));
        EXPECT_EQ(onDisk, loaded);
        const bool games = profiles.HasProfile("Ann");
        for (const std::string& name : c.kept)
            EXPECT_TRUE(games ? profiles.GetProfile("Ann").HasGame(name) : profiles.HasProfile(name)) << name;
        for (const std::string& name : c.left)
            EXPECT_FALSE(games ? profiles.GetProfile("Ann").HasGame(name) : profiles.HasProfile(name))
                << name;
        if (games)
        {
            EXPECT_EQ(profiles.GetProfile("Ann").GetGame("current_game").level, 7);
        }
        EXPECT_EQ(profiles.HasActive(), true);
        EXPECT_TRUE(c.kept.empty() || games || profiles.GetActive() == c.kept.front());
        EXPECT_EQ(profiles.IsFull(), c.players == most);
        EXPECT_EQ(profiles.AddProfile("Newcomer"), c.players < most) << "a full list takes no one new";

        const std::vector<std::string> moved = MovedAside(dir);
        ASSERT_EQ(moved.size(), c.aside ? 1u : 0u);
        if (c.aside)
        {
            EXPECT_TRUE(ReadFileText(moved.front()) == c.text) << "the file as it was is kept whole";
        }

        ASSERT_TRUE(profiles.Save());
        EXPECT_LE(std::filesystem::file_size(path), plat::kMaxWholeFileBytes);
        CProfiles again(path);
        LogWatch quiet;
        ASSERT_TRUE(again.Load());
        EXPECT_FALSE(quiet.Saw("Warning: "));
        EXPECT_EQ(Names(again), Names(profiles));
        if (games)
        {
            EXPECT_EQ(again.GetProfile("Ann").GetGames(), profiles.GetProfile("Ann").GetGames());
        }
    }
}

// A file holding more than the game keeps that cannot be moved aside is the player's only copy of the rest:
// it is never written over that run, and the player is told as of a save that failed.
TEST(ProfilesFile, AFileHoldingMoreThanTheGameKeepsThatCannotGoAsideIsLeftAloneAndTold)
{
    TempDir dir;
    const std::string path = dir.File("Profiles.xml");
    const std::string text = ProfilesText("p00000", ShortProfiles(CProfiles::kMaxProfiles + 5));
    WriteFileText(path, text);
    ResetSaveWatch();
    {
        ReadOnlyFolder readOnly(dir.Path());
        CProfiles profiles(path);
        LogWatch watch;
        ASSERT_TRUE(profiles.Load());
        EXPECT_TRUE(watch.Saw("Error: profiles are not saved during this run, the file holds more"));
        SaveNotice notice;
        ASSERT_TRUE(TakeSaveNotice(notice));
        EXPECT_EQ(notice.cause, sfReadOnly);
        readOnly.Restore();
        EXPECT_FALSE(profiles.Save());
    }
    EXPECT_TRUE(ReadFileText(path) == text) << "the file as it was stays";
    EXPECT_TRUE(MovedAside(dir).empty());
    ResetSaveWatch();
}

// A file holding more than the game keeps whose kept list cannot take its place (an immutable file, a list
// that would be written too large) is read whole again at every start: the copy already aside keeps it, and
// only other bytes make a new one. A kill at any moment of a copy leaves only what the next start clears.
TEST(ProfilesFile, AFileHoldingMoreThanTheGameKeepsIsCopiedAsideOnceHoweverOftenItIsRead)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string path = dir.File("Profiles.xml");
    const std::string text = ProfilesText("p00000", ShortProfiles(CProfiles::kMaxProfiles + 5));
    // Other bytes of the same size.
    std::string changed = text;
    changed.replace(changed.find("p00104"), 6, "p00999");
    const std::string& other = changed;
    // A link under an aside name leads to the same bytes elsewhere: it keeps nothing if that file goes.
    WriteFileText(dir.File("elsewhere.xml"), text);
    fs::create_symlink(dir.File("elsewhere.xml"), path + ".bad-20000101-000000");
    static std::set<std::string> temporaries;
    temporaries.clear();
    ScopedValue<void (*)(const std::string&)> seeTemporary{
        plat::g_BeforeAtomicRename, [](const std::string& temp) { temporaries.insert(temp); }};

    const auto copies = [&]
    {
        std::vector<std::string> found;
        for (const std::string& moved : MovedAside(dir))
            if (!fs::is_symlink(moved))
                found.push_back(ReadFileText(moved));
        std::sort(found.begin(), found.end());
        return found;
    };
    for (const std::string* file : {&text, &text, &text, &other})
    {
        // The kept list did not take the file's place: the next start finds the file as it was.
        WriteFileText(path, *file);
        CProfiles profiles(path);
        LogWatch log;
        ASSERT_TRUE(profiles.Load());
        EXPECT_TRUE(log.Saw("Warning: the profiles file holds more than the game keeps"));
    }
    std::vector<std::string> expected{text, other};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copies(), expected) << "one copy of each, none through the link";

    fs::remove(path + ".bad-20000101-000000");
    ASSERT_FALSE(temporaries.empty());
    for (const std::string& temp : temporaries)
        WriteFileText(temp, "cut short");
    EXPECT_EQ(plat::ClearStaleTemporaries(dir.Path(), {"Profiles.xml"}), static_cast<int>(temporaries.size()))
        << ::testing::PrintToString(temporaries);
}

// Players of one name in a file (merged or mended by hand) are each kept with their games: the first keeps
// the name, each later one takes a name no player of the file has, within a name's length, saved at once so
// the next start finds nothing to mend; a renamed player goes on as one of her own.
TEST(ProfilesFile, PlayersOfOneNameAreEachKeptUnderANameOfTheirOwn)
{
    // A player whose game in progress stands at the level given, to tell them apart.
    const auto player = [](const std::string& name, int level)
    {
        return "<Profile name=\"" + name + "\"><Game alias=\"current_game\" level=\"" +
               std::to_string(level) + "\"/></Profile>";
    };
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::pair<std::string, int>> players; // in name order, with their levels
        std::string active;
        std::string renamed; // one given a name of its own
    };
    const Case cases[] = {
        {"two of one name, the active one's",
         ProfilesText("Alda", player("Alda", 1) + player("Bob", 2) + player("Alda", 3)),
         {{"Alda", 1}, {"Alda (2)", 3}, {"Bob", 2}},
         "Alda",
         "Alda (2)"},
        {"three of one name, the first new name taken",
         ProfilesText("Bob", player("Alda", 1) + player("Alda", 2) + player("Alda (2)", 3) +
                                 player("Alda", 4) + player("Bob", 5)),
         {{"Alda", 1}, {"Alda (2)", 3}, {"Alda (3)", 2}, {"Alda (4)", 4}, {"Bob", 5}},
         "Bob",
         "Alda (3)"},
        {"a name as long as a name may be",
         ProfilesText("", player("Bartholomew Kirk", 1) + player("Bartholomew Kirk", 2)),
         {{"Bartholomew (2)", 2}, {"Bartholomew Kirk", 1}},
         "Bartholomew Kirk",
         "Bartholomew (2)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File("Profiles.xml");
        WriteFileText(path, c.text);
        CProfiles profiles(path);
        {
            LogWatch log;
            ASSERT_TRUE(profiles.Load());
            EXPECT_TRUE(log.Saw("Warning: the profiles file holds two players named"));
        }
        std::vector<std::pair<std::string, int>> players;
        for (const std::string& name : Names(profiles))
        {
            EXPECT_LE(name.size(), CProfiles::kMaxNameLength);
            players.emplace_back(name, profiles.GetProfile(name).GetGame(kCurrentGameSlot).level);
        }
        EXPECT_EQ(players, c.players);
        EXPECT_EQ(profiles.GetActive(), c.active);
        std::vector<std::string> onDisk;
        for (const auto& entry : PlayersOnDisk(path))
            onDisk.push_back(entry.first);
        std::sort(onDisk.begin(), onDisk.end());
        EXPECT_EQ(onDisk, Names(profiles)) << "the new names are on the disk at once";
        EXPECT_TRUE(MovedAside(dir).empty()) << "nothing is lost, so nothing goes aside";

        profiles.SetActive(c.renamed);
        ASSERT_TRUE(profiles.Save());
        CProfiles again(path);
        LogWatch quiet;
        ASSERT_TRUE(again.Load());
        EXPECT_FALSE(quiet.Saw("Warning: "));
        EXPECT_EQ(again.GetActive(), c.renamed);
        EXPECT_EQ(again.GetProfile(c.renamed).GetGames(), profiles.GetProfile(c.renamed).GetGames());
    }
}
