/*
 * Checks a depot of ball types read from the balls settings XML. The depot parses Ball, Bonus,
 * MultiBall and Finisher records and logs warnings for graph types it cannot tell apart. It
 * answers look-ups by picture, tracks grants, amounts and use counts, and chooses a level's ball
 * types. The depot reaches its bonus-credit store, resource store and level config through
 * globals, so each test points those globals at its own stores before building a depot. Random
 * draws are seeded so that a chosen set replays exactly.
 */
#include "Project/GameField/Balls/BallsDepot.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Gui/gui_random.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/LevelCfg.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// Reads the text as the game reads "Settings\Balls.xml".
BallsDepot DepotFromText(const std::string& text)
{
    // The file has to sit at Settings/Balls.xml under a working directory that is switched for the
    // read, so the relative kBallsFile name resolves inside the temporary directory.
    TempDir dir;
    std::filesystem::create_directories(dir.File("Settings"));
    WriteFileText(dir.File("Settings/Balls.xml"), text);
    ScopedWorkingDir cwd(dir.Path());
    CFileSystem files(dir.File("Data.pak"));
    ScopedGlobal<CFileSystem> useFiles(g_FileSystem, &files);
    // The return value is built before the local scoped objects are destroyed, so the file,
    // working directory and file-system global all still exist while the depot reads.
    return BallsDepot(kBallsFile);
}

// Keeps the graph types in the order given, so tests can compare a chosen list with one vector
// literal.
std::vector<int> GraphTypes(const std::vector<BallDesc>& types)
{
    std::vector<int> graph_types;
    for (const BallDesc& desc : types)
        graph_types.push_back(desc.graph_type);
    return graph_types;
}

// Two money types (the larger yield second in the file), one staff, one food, two plain types of which one
// is not granted, three bonuses of which one is not granted, two multiballs and one finisher.
const char* const kLevelTypes = R"(<Balls>
  <Ball graph_type="2" score="10" available="1"><ResCredit type="1" amount="5"/></Ball>
  <Ball graph_type="1" score="10" available="1"><ResCredit type="1" amount="10"/></Ball>
  <Ball graph_type="3" score="10" available="1"><ResCredit type="2" amount="5"/></Ball>
  <Ball graph_type="4" score="10" available="1"><ResCredit type="3" amount="5"/></Ball>
  <Ball graph_type="5" score="10" available="1"/>
  <Ball graph_type="6" score="10"/>
  <Bonus graph_type="100" available="1"><ResCredit type="10" amount="1"/>
    <Grade id="1" graph_type="101" start_at_amount="200"/><Grade id="2" graph_type="102" start_at_amount="400"/>
    <Grade id="3" graph_type="103" start_at_amount="800"/><Grade id="4" graph_type="104" start_at_amount="1600"/>
  </Bonus>
  <Bonus graph_type="110" available="1"><ResCredit type="11" amount="1"/></Bonus>
  <Bonus graph_type="120"><ResCredit type="12" amount="1"/></Bonus>
  <MultiBall graph_type="200"/>
  <MultiBall graph_type="202" available="1"/>
  <Finisher graph_type="201"/>
</Balls>)";

// Each test gets fresh stores and a depot built from kLevelTypes, with five ball types and one
// bonus type allowed by default.
class DepotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed seed makes every random pass in ChooseBallTypes repeat from run to run.
        SeedRandom(777);
        level.SetInt("allow_ball_types", 5);
        level.SetInt("allow_bonus_types", 1);
    }

    void Allow(int balls, int bonuses)
    {
        level.SetInt("allow_ball_types", balls);
        level.SetInt("allow_bonus_types", bonuses);
    }

    // Starts from one default BallDesc and expects results without it, which shows that
    // ChooseBallTypes replaces the vector's content rather than appending to it.
    std::vector<int> Choose(bool bonus_level = false)
    {
        std::vector<BallDesc> types = {BallDesc{}};
        depot.ChooseBallTypes(types, bonus_level);
        return GraphTypes(types);
    }

    // Searches only balls and bonuses, not multiballs or finishers. A miss throws, so a wrong
    // graph type fails the test instead of yielding a bad reference.
    const BallType& Record(int graph_type)
    {
        for (const auto* list : {&depot.GetBalls(), &depot.GetBonuses()})
            for (const BallType& record : *list)
                if (record.desc.graph_type == graph_type)
                    return record;
        throw std::logic_error("no such record");
    }

    // Members are initialised in declaration order, so the three scoped globals below point at
    // these stores before depot is built from the text.
    CResourceStore resources;
    CBonusCreditStore credits;
    CLevelCfg level;
    ScopedGlobal<CResourceStore> useResources{g_Resources, &resources};
    ScopedGlobal<CBonusCreditStore> useCredits{g_BonusCredits, &credits};
    ScopedGlobal<CLevelCfg> useLevel{g_LevelCfg, &level};
    BallsDepot depot = DepotFromText(kLevelTypes);
};

} // namespace

TEST_F(DepotTest, RecordsReadEveryFieldAndCreateTheBonusResources)
{
    // The Balls element is found even when nested under another root. The second Ball has no
    // attributes at all, and the Bonus mixes valid, out-of-range and incomplete Grade elements.
    BallsDepot read = DepotFromText(R"(<Root><Balls>
      <Ball graph_type="7" score="15" available="1" explosion_when_change="puff">
        <ResCredit type="2" amount="30"/></Ball>
      <Ball/>
      <Bonus graph_type="130" score="20" explosion_when_change="flash">
        <ResCredit type="13" amount="3"/>
        <Grade id="0" graph_type="999" start_at_amount="5"/>
        <Grade id="2" graph_type="132" start_at_amount="450"/>
        <Grade id="5" graph_type="998" start_at_amount="9"/>
        <Grade id="4" graph_type="134"/>
      </Bonus>
      <MultiBall graph_type="200" score="5" available="1" explosion_when_change="x"><ResCredit type="1" amount="2"/>
      </MultiBall>
      <Finisher graph_type="201"/>
    </Balls></Root>)");

    ASSERT_EQ(read.GetBalls().size(), 2u);
    const BallType& ball = read.GetBalls()[0];
    EXPECT_EQ(ball.desc.graph_type, 7);
    EXPECT_EQ(ball.desc.score, 15);
    EXPECT_EQ(ball.desc.res_type, 2);
    EXPECT_EQ(ball.desc.amount, 30);
    EXPECT_EQ(ball.desc.default_res_type, 2);
    EXPECT_EQ(ball.desc.default_amount, 30);
    EXPECT_TRUE(ball.available);
    EXPECT_TRUE(ball.default_available);
    EXPECT_FALSE(ball.fresh);
    EXPECT_EQ(ball.use_count, 1);
    EXPECT_EQ(ball.explosion_when_change, "puff");
    EXPECT_FALSE(ball.desc.is_bonus || ball.desc.is_multiball || ball.desc.is_finisher);
    const BallType& bare = read.GetBalls()[1];
    EXPECT_EQ(bare.desc.graph_type, 0);
    EXPECT_EQ(bare.desc.res_type, 0) << "no ResCredit yields nothing";
    EXPECT_FALSE(bare.available);

    ASSERT_EQ(read.GetBonuses().size(), 1u);
    const BallType& bonus = read.GetBonuses()[0];
    EXPECT_TRUE(bonus.desc.is_bonus);
    EXPECT_EQ(bonus.desc.res_type, 13);
    EXPECT_EQ(bonus.explosion_when_change, "flash");
    // Index 0 is the bonus's own picture and indexes 1 to 4 are the grades: grade 2 reads 132 and
    // grade 4 reads 134, while grades 1 and 3, with no element, fall back to 130.
    EXPECT_EQ(bonus.grade_graph_types, (std::array<int, 5>{130, 130, 132, 130, 134}))
        << "ids 0 and 5 are ignored; a grade without its element keeps the own picture";
    // A missing Grade element keeps its default threshold (200 for grade 1, 800 for grade 3), but
    // a Grade element without start_at_amount sets that threshold to 0, as for grade 4.
    EXPECT_EQ(credits.GetThresholds(13), (std::array<int, 5>{0, 200, 450, 800, 0}));
    EXPECT_EQ(credits.GetUpperBound(13), 200);

    ASSERT_EQ(read.GetMultiballs().size(), 1u);
    EXPECT_TRUE(read.GetMultiballs()[0].desc.is_multiball);
    EXPECT_EQ(read.GetMultiballs()[0].desc.amount, 2);
    EXPECT_EQ(read.GetMultiballs()[0].explosion_when_change, "") << "multiballs have no change explosion";
    ASSERT_EQ(read.GetFinishers().size(), 1u);
    EXPECT_TRUE(read.GetFinishers()[0].desc.is_finisher);
}

// Problems are logged as warnings, not thrown. Each names the record kind, the record's 1-based
// position among records of that kind, and its graph_type.
TEST(Depot, RecordsTheGameCannotTellApartAreReported)
{
    CBonusCreditStore credits;
    ScopedGlobal<CBonusCreditStore> useCredits(g_BonusCredits, &credits);
    {
        LogWatch log;
        // kLevelTypes must raise no warning at all, so any case below that warns does so only
        // because of its own records.
        DepotFromText(kLevelTypes);
        EXPECT_EQ(log.Problems(), std::vector<std::string>()) << "a clean file";
    }

    const struct
    {
        const char* what;
        const char* records;
        const char* warning;
    } cases[] = {
        {"graph type 0", R"(<Ball graph_type="1"/><Ball score="3"/>)",
         "Warning: Settings\\Balls.xml, Ball 2 graph_type=\"0\": a graph type is 0"},
        {"grade picture 0",
         R"(<Bonus graph_type="100"><ResCredit type="10"/><Grade id="3" start_at_amount="800"/></Bonus>)",
         "Warning: Settings\\Balls.xml, Bonus 1 graph_type=\"100\": a graph type is 0"},
        {"used twice", R"(<Ball graph_type="1"/><Finisher graph_type="1"/>)",
         "Warning: Settings\\Balls.xml, Finisher 1 graph_type=\"1\": graph type 1 is used by an earlier ball "
         "type"},
        {"grade picture of another type",
         R"(<Ball graph_type="101"/><Bonus graph_type="100"><ResCredit type="10"/><Grade id="1" graph_type="101" start_at_amount="200"/>
            </Bonus>)",
         "Warning: Settings\\Balls.xml, Bonus 1 graph_type=\"100\": graph type 101 is used by an earlier "
         "ball "
         "type"},
        {"thresholds falling",
         R"(<Bonus graph_type="100"><ResCredit type="10"/><Grade id="1" graph_type="101" start_at_amount="500"/>
            <Grade id="2" graph_type="102" start_at_amount="300"/></Bonus>)",
         "Warning: Settings\\Balls.xml, Bonus 1 graph_type=\"100\": the grade thresholds 500, 300, 800, 1600 "
         "do "
         "not rise"},
        {"threshold 1 at 0",
         R"(<Bonus graph_type="100"><ResCredit type="10"/><Grade id="1" graph_type="101"/></Bonus>)",
         "Warning: Settings\\Balls.xml, Bonus 1 graph_type=\"100\": the grade thresholds 0, 400, 800, 1600 "
         "do "
         "not rise"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogWatch log;
        // A new LogWatch per case means each case must log exactly its one warning.
        BallsDepot depot = DepotFromText(std::string("<Balls>") + c.records + "</Balls>");
        EXPECT_EQ(log.Problems(), std::vector<std::string>{c.warning});
    }
}

// No Settings file exists in this directory, which makes both failures reachable.
TEST(Depot, AMissingFileOrStoreThrows)
{
    LogWatch log;
    TempDir dir;
    ScopedWorkingDir cwd(dir.Path());
    CFileSystem files(dir.File("Data.pak"));
    ScopedGlobal<CFileSystem> useFiles(g_FileSystem, &files);
    CBonusCreditStore credits;
    {
        ScopedGlobal<CBonusCreditStore> noCredits(g_BonusCredits, nullptr);
        // With no credit store, the constructor fails its check before trying the missing file;
        // otherwise the message would be the XML error.
        EXPECT_THROW_TEXT(BallsDepot depot, std::runtime_error, "verify {g_BonusCredits != nullptr} failed");
    }
    ScopedGlobal<CBonusCreditStore> useCredits(g_BonusCredits, &credits);
    // With the store in place, the missing file surfaces as a runtime_error, and the log names the
    // path it tried.
    EXPECT_THROW_TEXT(BallsDepot depot, std::runtime_error, "error opening xml!");
    EXPECT_TRUE(log.Saw("Settings\\Balls.xml"));
}

TEST_F(DepotTest, LookUpsFindTypesByTheirPictures)
{
    BallDesc desc;
    desc.score = -1;
    EXPECT_FALSE(depot.GetBallDesc(999, desc));
    EXPECT_EQ(desc.score, -1) << "a miss leaves the output alone";
    // Asking by grade picture 103 finds bonus 100 and reports the desc under the asked picture,
    // with the bonus's resource 10.
    ASSERT_TRUE(depot.GetBallDesc(103, desc));
    EXPECT_TRUE(desc.is_bonus);
    EXPECT_EQ(desc.graph_type, 103) << "a grade picture answers with that picture";
    EXPECT_EQ(desc.res_type, 10);
    ASSERT_TRUE(depot.GetBallDesc(202, desc));
    EXPECT_TRUE(desc.is_multiball);

    EXPECT_EQ(depot.GetResType(1), 1);
    EXPECT_EQ(depot.GetResType(104), 10);
    // Multiball 200 has no ResCredit, so its resource type is 0, the same as for an unknown
    // picture.
    EXPECT_EQ(depot.GetResType(200), 0);
    EXPECT_EQ(depot.GetResType(999), 0);

    EXPECT_EQ(depot.GetCurrentGraphType(3), 3);
    EXPECT_EQ(depot.GetCurrentGraphType(201), 201);
    EXPECT_EQ(depot.GetCurrentGraphType(999), 0);
    EXPECT_EQ(depot.GetCurrentGraphType(100), 100);
    credits.Add(10, 850);
    // 850 credits of type 10 reach grade 3's threshold of 800 but not grade 4's 1600, so the
    // picture is 103; asking through grade picture 101 gives the same answer.
    EXPECT_EQ(depot.GetCurrentGraphType(100), 103) << "grade 3";
    EXPECT_EQ(depot.GetCurrentGraphType(101), 103);
    credits.Add(11, 500);
    EXPECT_EQ(depot.GetCurrentGraphType(110), 110)
        << "without Grade elements every grade shows the own picture";

    // Types 2 and 1 both yield resource 1, and type 2 comes first in kLevelTypes.
    EXPECT_EQ(depot.FindGraphTypeByRes(1), 2) << "the first in file order";
    EXPECT_EQ(depot.FindGraphTypeByRes(11), 110);
    // Resource 0 stands for a type without ResCredit, so plain type 5, the first of them, answers.
    EXPECT_EQ(depot.FindGraphTypeByRes(0), 5);
    EXPECT_EQ(depot.FindGraphTypeByRes(17), 0);

    std::vector<int> plain = {42};
    // The 42 is gone afterwards, so the call replaces the vector's content.
    depot.GetPlainBallTypes(plain);
    EXPECT_EQ(plain, (std::vector<int>{5, 6})) << "granted or not";
    EXPECT_EQ(depot.GetExplosionWhenChange(1), "");
}

// CountUse first raises the use counts of bonuses 100 and 110, so the reset to 1 after granting
// 120 is visible.
TEST_F(DepotTest, GrantsAmountsAndTheirResets)
{
    depot.CountUse(100);
    depot.CountUse(110);
    depot.SetAvailable(120, true);
    EXPECT_TRUE(Record(120).available);
    EXPECT_TRUE(Record(120).fresh);
    EXPECT_TRUE(credits.IsEnabled(12)) << "a granted bonus enables its resource";
    for (int bonus : {100, 110, 120})
        EXPECT_EQ(Record(bonus).use_count, 1) << bonus << ": a grant restarts its list's rotation";

    // Revoking is looked up through grade picture 104, and it clears fresh as well as available.
    depot.SetAvailable(104, false);
    EXPECT_FALSE(Record(100).available) << "found through its grade picture";
    EXPECT_FALSE(Record(100).fresh);

    LogWatch log;
    // A miss on SetAvailable or SetAmount only logs (SetAmount also returns false) and leaves the
    // depot usable.
    depot.SetAvailable(999, true);
    EXPECT_TRUE(log.Saw("BallsDepot::SetAvailable(): can't find ball with graph_type = 999"));
    EXPECT_FALSE(depot.SetAmount(998, 4));
    EXPECT_TRUE(log.Saw("BallsDepot::SetAmount(): can't find ball with graph_type = 998"));
    depot.SetAvailable(6, true);
    EXPECT_TRUE(Record(6).available) << "later grants still work";

    // SetAmount changes only the current amount; default_amount keeps the file's 5, which
    // ResetAmounts restores.
    EXPECT_TRUE(depot.SetAmount(3, 40));
    BallDesc desc;
    depot.GetBallDesc(3, desc);
    EXPECT_EQ(desc.amount, 40);
    EXPECT_EQ(desc.default_amount, 5);
    depot.ResetAmounts();
    EXPECT_EQ(Record(3).desc.amount, 5);

    // ResetAvailability returns each record to its file value: 6 and 120 lose their grants, while
    // 100 gets back the availability revoked above.
    depot.ResetAvailability();
    EXPECT_FALSE(Record(6).available);
    EXPECT_FALSE(Record(120).available);
    EXPECT_TRUE(Record(100).available);
}

// The level of the worked example: five ball types, one of them a bonus. Money comes in two types; the
// round robin takes one type of each resource and the one type left over is drawn from what is left.
TEST_F(DepotTest, TheLevelsTypesGoRoundTheResourcesThenAtRandom)
{
    std::vector<BallDesc> types;
    depot.ChooseBallTypes(types, false);
    // Four ordinary types, one bonus, one multiball and one finisher make seven.
    ASSERT_EQ(types.size(), 7u);
    std::vector<int> ordinary = {types[0].graph_type, types[1].graph_type, types[2].graph_type,
                                 types[3].graph_type};
    EXPECT_EQ(ordinary, (std::vector<int>{1, 3, 4, 2})) << "the larger yield first; the plain type left out";
    EXPECT_TRUE(types[4].is_bonus);
    EXPECT_TRUE(types[4].graph_type == 100 || types[4].graph_type == 110);
    EXPECT_EQ(types[5].graph_type, 200) << "the first multiball, granted or not";
    EXPECT_EQ(types[6].graph_type, 201);

    // Only the resources of the chosen ordinary types (1, 2 and 3) are enabled.
    EXPECT_EQ(resources.GetEnabledTypes(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(credits.IsEnabled(types[4].res_type));
    // Choosing the bonus raised its use count from 1 to 2.
    EXPECT_EQ(Record(types[4].graph_type).use_count, 2);
}

TEST_F(DepotTest, FreshTypesComeFirstAndLoseFreshnessOnlyInTheRoundRobin)
{
    depot.SetAvailable(1, true);
    depot.SetAvailable(2, true);
    depot.SetAvailable(5, true);
    depot.SetAvailable(110, true);
    // Money types 1 and 2 are both fresh, and the smaller yield (type 2, amount 5) comes before
    // type 1 (amount 10), which is left for the random pass.
    EXPECT_EQ(Choose(), (std::vector<int>{2, 3, 4, 1, 110, 200, 201}))
        << "among fresh types the smaller yield first; a fresh bonus first";
    EXPECT_FALSE(Record(2).fresh) << "taken by the round robin";
    EXPECT_TRUE(Record(1).fresh) << "taken by the random pass";
    EXPECT_TRUE(Record(5).fresh) << "not taken";
    EXPECT_FALSE(Record(110).fresh);
}

// The draws are made in one fixed order, so one seed replays a level: a key per bonus candidate in file
// order, then one per random pick among several groups and none where only one group is left.
TEST_F(DepotTest, DrawsFollowTheCandidatesAndSkipASingleGroup)
{
    for (int i = 0; i < 3; ++i)
        depot.CountUse(110);
    SeedRandom(4242);
    // Replays ChooseBallTypes' draws in its order: each bonus key is 2, plus a draw, plus its use
    // count (1 for bonus 100, 1 + 3 for bonus 110).
    int key100 = 2 + RandomInt(0, 2) + 1;
    int key110 = 2 + RandomInt(0, 2) + 4;
    // One more draw from the same sequence shows whether ChooseBallTypes drew anything after the
    // two keys.
    int next = RandomInt(0, 1000000);

    SeedRandom(4242);
    std::vector<int> chosen = Choose();
    EXPECT_EQ(Record(100).sort_key, key100);
    EXPECT_EQ(Record(110).sort_key, key110);
    EXPECT_EQ(RandomInt(0, 1000000), next) << "the random pass drew from one group";
    // Key100 lies within 3..5 and key110 within 6..8, so the lower key, bonus 100, is expected
    // whatever the seed.
    EXPECT_EQ(chosen[4], key100 <= key110 ? 100 : 110);
}

TEST_F(DepotTest, AUsedBonusWaitsForTheOthers)
{
    for (std::uint32_t seed = 1; seed <= 20; ++seed)
    {
        // Rebuilding resets the use counts for each seed, so bonus 100 always starts at 11 uses
        // and its key stays above bonus 110's.
        depot = DepotFromText(kLevelTypes);
        for (int i = 0; i < 10; ++i)
            depot.CountUse(100);
        SeedRandom(seed);
        EXPECT_EQ(Choose()[4], 110) << "seed " << seed;
    }
}

// What does not fill whole rounds is drawn: the rounds are as wide as the larger of the two kinds of groups,
// not the two together.
TEST_F(DepotTest, TheRestAfterWholeRoundsIsDrawn)
{
    // Types 1 and 2 share resource 1, types 3 and 4 share resource 2, and type 5 has no resource.
    depot = DepotFromText(R"(<Balls>
      <Ball graph_type="1" available="1"><ResCredit type="1" amount="5"/></Ball>
      <Ball graph_type="2" available="1"><ResCredit type="1" amount="5"/></Ball>
      <Ball graph_type="3" available="1"><ResCredit type="2" amount="5"/></Ball>
      <Ball graph_type="4" available="1"><ResCredit type="2" amount="5"/></Ball>
      <Ball graph_type="5" available="1"/>
    </Balls>)");
    Allow(3, 0);
    std::set<int> thirds;
    for (std::uint32_t seed = 1; seed <= 30; ++seed)
    {
        SeedRandom(seed);
        std::vector<int> chosen = Choose();
        ASSERT_EQ(chosen.size(), 3u);
        // The round robin takes the first type of each resource group, 1 and 3, the same under
        // every seed.
        EXPECT_EQ(chosen[0], 1);
        EXPECT_EQ(chosen[1], 3);
        thirds.insert(chosen[2]);
    }
    // Over thirty seeds the third place goes sometimes to 2 and sometimes to 4, but never to plain
    // type 5.
    EXPECT_EQ(thirds, (std::set<int>{2, 4}));
}

TEST_F(DepotTest, ABonusLevelPaysNoCityResourcesAndSkipsFullBonuses)
{
    // 1600 credits reach grade 4, the last grade, so bonus 100 counts as full.
    credits.Add(10, 1600);
    ASSERT_EQ(credits.GetGrade(10), 4);
    // On a bonus level the ordinary types paying city resources are dropped, leaving plain type 5,
    // and full bonus 100 gives way to 110.
    EXPECT_EQ(Choose(true), (std::vector<int>{5, 110, 200, 201}));
    depot.SetAvailable(110, false);
    EXPECT_EQ(Choose(false)[4], 104) << "a regular level still offers it, at its grade";
}

TEST_F(DepotTest, BonusCountsAndGrades)
{
    Allow(5, 3);
    std::vector<int> chosen = Choose();
    // Only bonuses 100 and 110 are granted, and the bonus place they cannot fill goes to an
    // ordinary type: 5 − 2 = 3 ordinary types.
    EXPECT_EQ(chosen.size(), 3u + 2u + 2u) << "two granted bonuses fill two of three places";

    depot.SetAvailable(110, false);
    credits.Add(10, 450);
    std::vector<BallDesc> types;
    depot.ChooseBallTypes(types, false);
    // With one granted bonus, 5 − 1 = 4 ordinary types remain. 450 credits lie between 400 and
    // 800, so bonus 100 shows at grade 2.
    ASSERT_EQ(GraphTypes(types), (std::vector<int>{1, 3, 4, 2, 102, 200, 201}))
        << "one bonus, at its grade-2 picture";
    EXPECT_EQ(types[4].res_type, 10);
    BallDesc desc;
    ASSERT_TRUE(depot.GetBallDesc(102, desc));
    EXPECT_TRUE(desc.is_bonus);
    EXPECT_EQ(desc.graph_type, 102);
}

TEST_F(DepotTest, WithoutGrantedTypesOnlyTheSpecialBallsRemain)
{
    // Revoking every ordinary type leaves no resource to enable; the single allowed bonus, the
    // multiball and the finisher remain.
    for (int type : {1, 2, 3, 4, 5})
        depot.SetAvailable(type, false);
    EXPECT_EQ(Choose().size(), 3u) << "the bonus, the multiball, the finisher";
    EXPECT_EQ(resources.GetEnabledTypes(), std::vector<int>());
    depot.SetAvailable(100, false);
    depot.SetAvailable(110, false);
    // With no granted bonus either, only the multiball and finisher are returned.
    EXPECT_EQ(Choose(), (std::vector<int>{200, 201}));
}

TEST_F(DepotTest, LevelCountsThatCannotWorkThrowOrAreMended)
{
    LogWatch log;
    Allow(0, 0);
    // Zero allowed ball types fails a check and throws, and so do more bonus places than ball
    // places.
    EXPECT_THROW_TEXT(Choose(), std::runtime_error, "verify {allow_ball_types > 0} failed");
    Allow(2, 3);
    EXPECT_THROW_TEXT(Choose(), std::runtime_error, "verify {allow_bonus_types <= allow_ball_types} failed");

    // A negative bonus count would have made room for more ordinary types than the level allows.
    Allow(3, -2);
    // A negative count is treated as 0 with a warning, so the three ball places go to ordinary
    // types 1, 3 and 4.
    EXPECT_EQ(Choose(), (std::vector<int>{1, 3, 4, 200, 201}));
    EXPECT_TRUE(
        log.Saw("Warning: level allow_bonus_types=\"-2\" is negative; the level gets no bonus types"));
}
