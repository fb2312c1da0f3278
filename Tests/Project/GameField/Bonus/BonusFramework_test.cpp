/*
 * Tests the bonus framework against fakes: a field of ten valid cells, a settings file written
 * into a fresh temporary folder, and a sound keeper that records what plays. The test bonuses
 * derive from the plain, staged and flight bases, and each one logs every hook it receives. A test
 * then compares the log of each frame with an expected sequence. The fixture's scoped members
 * point the global file system, settings name and sound keeper at test-owned objects. RunFrames
 * drives a single bonus, while the holder tests drive several at once through CBonusHolder.
 */
#include "Project/GameField/Bonus/BaseBonus.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Project/GameField/Bonus/BonusDataSource.h"
#include "Project/GameField/Bonus/BonusHolder.h"
#include "Project/GameField/Bonus/BonusStages.h"
#include "Support/expect_throw.h"
#include "Support/fake_sound_keeper.h"
#include "Support/log_watch.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// A grid of a few valid cells and nothing else: the framework only asks whether a cell is valid.
class FakeBonusSource : public IBonusDataSource
{
public:
    void KillCell(int, int, bool) override {}
    void KillCellWithReward(int, int) override {}
    bool FlyBalls(std::vector<BallMove>&) override { return false; }
    void MoveBalls(const std::vector<BallMove>&) override {}
    bool ChangeBallType(int, int) override { return true; }
    void AddTime(int) override {}
    void HitNeighbours(const std::vector<HitCell>&) override {}
    // Only cells 0 to 9 are valid, so the tests use 4 and 7 as valid targets and 10 and 12 as
    // cells the bonus cannot act on.
    bool IsValid(int cell_index) const override { return cell_index >= 0 && cell_index < 10; }
    bool HasTile(int) const override { return false; }
    bool HasBall(int) const override { return false; }
    bool IsSelectable(int) const override { return false; }
    bool IsFinisher(int) const override { return false; }
    bool IsMultiBall(int) const override { return false; }
    bool IsLocked(int) const override { return false; }
    bool IsBoxed(int) const override { return false; }
    bool HasWall(int) const override { return false; }
    // Clears the output list so that any caller sees an empty group rather than stale contents.
    void GetBallGroup(int, std::vector<int>& cells, int&) override { cells.clear(); }
    const BallDesc* FindBallType(int) const override { return nullptr; }
    int GetBallType(int) const override { return 0; }
    int GetMultiBallType() const override { return 0; }
    int GetCloverType() const override { return 0; }
    void Reserved(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override {}
};

// The framework's own behaviour, with an update that ends the bonus after a number of ticks.
class PlainBonus : public CBaseBonusImpl
{
public:
    // A default-constructed bonus ends on its first update. A null log means nothing is recorded.
    explicit PlainBonus(int ticks = 1, std::vector<std::string>* log = nullptr)
        : CBaseBonusImpl("Plain"), _ticks(ticks), _log(log)
    {
    }
    void Update() override
    {
        if (_log)
            _log->push_back("update " + std::to_string(_ticks));
        // The count is decremented before the check. With ticks 3, the updates log "update 3",
        // "update 2" and "update 1", and the third one deactivates the bonus.
        if (--_ticks <= 0)
            SetActive(false);
    }
    void Draw() override
    {
        if (_log)
            _log->push_back("draw " + std::to_string(_ticks));
    }

private:
    int _ticks;
    std::vector<std::string>* _log;
};

// A wave bonus over a number of records whose grade table and delays the test gives; each wave's work takes
// one tick. Everything it does goes to the log, one entry per call.
class WaveBonus : public CStageBonus
{
public:
    // The log is held by reference and must outlive the bonus. later_delay applies only from stage
    // 2 on.
    WaveBonus(int records, std::map<int, int> targets, int later_delay, std::vector<std::string>& log)
        : CStageBonus("Plain"), _records(records), _targets(std::move(targets)), _later_delay(later_delay),
          _log(log)
    {
    }

protected:
    bool Prepare() override
    {
        _log.push_back("prepare");
        // With zero records, preparation fails, and the "nothing to act on" case expects the next
        // frame to be "finish".
        return _records > 0;
    }
    int GetRecordCount() const override { return _records; }
    // Looks up the stage alone and ignores the record count. A stage absent from the table yields
    // no target.
    std::optional<int> GetStageTarget(int stage, int count) const override
    {
        (void)count;
        const auto it = _targets.find(stage);
        return it == _targets.end() ? std::nullopt : std::optional<int>(it->second);
    }
    void Release(int first, int last) override
    {
        _log.push_back("release " + std::to_string(first) + "-" + std::to_string(last));
    }
    // Stage 1 starts without delay. Every later stage waits for later_delay, which is 2 in every
    // case.
    int GetStageDelay(int stage) const override { return stage >= 2 ? _later_delay : 0; }
    bool Tick() override
    {
        // While WaitForStage holds, each tick logs "wait" and returns true. A wave's work is
        // logged once, and that tick returns false.
        if (WaitForStage())
        {
            _log.push_back("wait");
            return true;
        }
        _log.push_back("work " + std::to_string(GetStage()));
        return false;
    }
    void Finish() override { _log.push_back("finish"); }

private:
    int _records;
    std::map<int, int> _targets;
    int _later_delay;
    std::vector<std::string>& _log;
};

// A flight bonus whose prepare succeeds or not and whose flights take a number of ticks.
class FlyingBonus : public CFlightBonus
{
public:
    FlyingBonus(bool prepares, int ticks, std::vector<std::string>& log)
        : CFlightBonus("Plain"), _prepares(prepares), _ticks(ticks), _log(log)
    {
    }

protected:
    bool Prepare() override
    {
        _log.push_back("prepare");
        return _prepares;
    }
    bool Tick() override
    {
        _log.push_back("tick");
        // Pre-decrement means ticks 2 returns true and then false, so exactly two frames log
        // "tick".
        return --_ticks > 0;
    }
    void Finish() override { _log.push_back("finish"); }

private:
    bool _prepares;
    int _ticks;
    std::vector<std::string>& _log;
};

// A settings file of the test's own in a fresh working folder, a sound keeper that writes down what plays,
// and a field of ten valid cells.
class BonusFramework : public testing::Test
{
protected:
    // Writes to bonuses.xml, the name that useSettings installs as g_BonusSettingsFile.
    void Write(const std::string& xml) { WriteFileText(dir.File("bonuses.xml"), xml); }

    // The loops compare this per iteration against exact lists, so each call is expected to return
    // only what played since the previous call.
    std::vector<std::string> Played() { return sounds.TakeSamples(); }

    // Updates the bonus until it ends, and the log of each frame joined by "; ".
    std::vector<std::string> RunFrames(IBaseBonus& bonus, std::vector<std::string>& log)
    {
        std::vector<std::string> frames;
        // The fifty-frame cap stops a bonus that never deactivates from hanging the test.
        for (int frame = 0; frame < 50 && bonus.IsActive(); ++frame)
        {
            // Clearing the log per frame makes each element hold only that frame's entries. A
            // frame with no entries becomes an empty string.
            log.clear();
            bonus.Update();
            std::string joined;
            for (const std::string& entry : log)
                joined += (joined.empty() ? "" : "; ") + entry;
            frames.push_back(joined);
        }
        return frames;
    }

    // Members initialise in declaration order. The folder must exist before cwd and files use its
    // path, and files must exist before useFiles takes its address.
    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    CFileSystem files{dir.File("Data.pak")};
    ScopedGlobal<CFileSystem> useFiles{g_FileSystem, &files};
    ScopedValue<std::string> useSettings{g_BonusSettingsFile, "bonuses.xml"};
    FakeSoundKeeper sounds;
    ScopedGlobal<ISoundKeeper> useSounds{g_SoundKeeper, &sounds};
    FakeBonusSource source;
};

// Grade 2 has no cursor, grade 3 appears twice, and one grade has no id. The first test expects
// the second grade 3 entry to win, and expects grade 5 to show the default despite its entry.
const char* const kPlainBonus = R"(<Bonuses><Plain sample="zap">
    <Grade id="1" cursor="one"/>
    <Grade id="2"/>
    <Grade id="3" cursor="three"/>
    <Grade id="3" cursor="three again"/>
    <Grade id="5" cursor="five"/>
    <Grade cursor="none"/>
  </Plain></Bonuses>)";

TEST_F(BonusFramework, EachGradeShowsItsCursorAndAGradeWithoutOneTheDefault)
{
    Write(kPlainBonus);
    PlainBonus detached;
    // Without a data source, Select refuses even a grade that the file defines.
    EXPECT_FALSE(detached.Select(1)) << "nothing to act on";

    // Grades 0 and 4 have no entry, and grade 2 has an entry without a cursor; all three expect
    // "default".
    const std::map<int, std::string> cursors = {{0, "default"},     {1, "one"},     {2, "default"},
                                                {3, "three again"}, {4, "default"}, {5, "default"}};
    for (const auto& [grade, cursor] : cursors)
    {
        SCOPED_TRACE(grade);
        PlainBonus bonus;
        bonus.SetDataSource(&source);
        ASSERT_TRUE(bonus.Select(grade));
        EXPECT_EQ(bonus.GetCursor(), cursor);
        EXPECT_FALSE(bonus.IsActive()) << "selecting does not start it";
    }
    CBonusHolder holder;
    EXPECT_EQ(holder.GetCursorName(), "default") << "nothing selected";
}

TEST_F(BonusFramework, ActivationPlaysTheSampleOnlyWhereTheBonusCanAct)
{
    Write(kPlainBonus);
    struct Case
    {
        const char* name;
        bool with_source;
        int cell;
        bool activates;
    };
    // A cell of -1 means no cell to check. Cell 12 lies outside 0 to 9. Without a field, even a
    // bonus with no cell fails to activate.
    const Case cases[] = {
        {"no cell", true, -1, true},
        {"a valid cell", true, 4, true},
        {"an invalid cell", true, 12, false},
        {"no field", false, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlainBonus bonus;
        if (c.with_source)
            bonus.SetDataSource(&source);
        LogWatch watch;
        EXPECT_EQ(bonus.Activate(2, c.cell), c.activates);
        EXPECT_EQ(bonus.IsActive(), c.activates);
        // "zap" comes from the Plain element's sample attribute and plays only when activation
        // succeeds.
        EXPECT_EQ(Played(), c.activates ? std::vector<std::string>{"zap"} : std::vector<std::string>{});
        if (c.cell == -1)
        {
            EXPECT_TRUE(watch.Problems().empty()) << "an immediate bonus has no cell to check";
        }
        if (c.activates)
        {
            EXPECT_EQ(bonus.GetGrade(), 2);
        }
    }
}

TEST_F(BonusFramework, AMissingElementOrFileThrows)
{
    PlainBonus bonus;
    bonus.SetDataSource(&source);
    // Before Write runs, the folder has no bonuses.xml, so opening fails. The second file has no
    // Plain element, so the node check fails.
    EXPECT_THROW_TEXT(bonus.Select(1), std::runtime_error, "error opening xml!");
    Write("<Bonuses><Other/></Bonuses>");
    EXPECT_THROW_TEXT(bonus.Select(1), std::runtime_error, "verify {node.IsValid()} failed");
}

TEST_F(BonusFramework, TypesWithoutABonusMakeNothingAndSayWhich)
{
    // Types 0, 9 and -1 make no bonus. The holder then rejects selecting, testing and applying
    // them, and starts nothing.
    for (int type : {0, 9, -1})
    {
        SCOPED_TRACE(type);
        LogWatch watch;
        EXPECT_EQ(CreateBonus(type), nullptr);
        EXPECT_TRUE(watch.Saw("Warning: Invalid bonus type " + std::to_string(type) + " requested!"));
        CBonusHolder holder;
        holder.SetDataSource(&source);
        EXPECT_FALSE(holder.Select(type, 1));
        EXPECT_FALSE(holder.CanApply(type, 1, -1));
        EXPECT_FALSE(holder.Apply(type, 1, -1));
        EXPECT_FALSE(holder.HasActive());
    }
}

TEST_F(BonusFramework, RunningBonusesTickInOrderAndLeaveWhenTheyEnd)
{
    Write(kPlainBonus);
    std::vector<std::string> log;
    int made = 0;
    CBonusHolder holder;
    holder.SetDataSource(&source);
    // Every bonus the holder makes is the next of a short one (one tick) and a long one (three ticks).
    holder.SetFactory([&](int) -> IBaseBonus* { return new PlainBonus(++made == 2 ? 1 : 3, &log); });

    // Selecting and testing go through the holder. Cell 10 fails the field's validity check.
    ASSERT_TRUE(holder.Select(btDynamite, 1));
    EXPECT_EQ(holder.GetCursorName(), "one");
    EXPECT_TRUE(holder.CanApply(btDynamite, 1, 3));
    EXPECT_FALSE(holder.CanApply(btDynamite, 1, 10));
    EXPECT_FALSE(holder.HasActive()) << "neither the selected bonus nor a tested one runs";

    // Resetting made gives the first applied bonus three ticks and the second one tick. The first
    // UpdateActive takes the first bonus from 3 to 2, so the next frame draws 2 and 1. Updating
    // then ends the second bonus, and the first ends one frame later.
    made = 0;
    ASSERT_TRUE(holder.Apply(btMagicWand, 1, -1));
    holder.UpdateActive();
    ASSERT_TRUE(holder.Apply(btMixer, 1, -1)) << "applied on the next frame";
    EXPECT_FALSE(holder.Apply(btDynamite, 1, 10)) << "cannot act there";
    EXPECT_EQ(holder.GetActive().size(), 2u);
    log.clear();
    holder.DrawActive();
    holder.UpdateActive();
    EXPECT_EQ(log, (std::vector<std::string>{"draw 2", "draw 1", "update 2", "update 1"}))
        << "drawing does not tick, and both tick in the order they were applied";
    ASSERT_EQ(holder.GetActive().size(), 1u) << "the second one ended first and left";
    holder.UpdateActive();
    EXPECT_FALSE(holder.HasActive());
}

TEST_F(BonusFramework, WavesReleaseTheirRecordsStageByStage)
{
    Write(kPlainBonus);
    struct Case
    {
        const char* name;
        int grade;
        int records;
        std::map<int, int> targets;
        std::vector<std::string> frames;
        int samples;
    };
    // Each string is one frame's log, and samples counts every sound played, including the one at
    // activation. In the shrinking case, wave 2's target of 2 is below the 4 already released, so
    // its frame is empty. Wave 3 has no entry and releases 4 to 6. Grade 2 over three records caps
    // a target of 5 at 3.
    const std::vector<Case> cases = {
        // Entries for waves 1 and 3 only: wave 2 releases all that is left and wave 3 finds nothing. The
        // second wave waits two frames; its work comes on the second tick after its step.
        {"grade 3, waves 1 and 3",
         3,
         6,
         {{1, 2}, {3, 5}},
         {"prepare", "release 0-2", "work 1", "release 2-6", "wait", "work 2", "", "finish"},
         2},
        {"grade 1 stops after one wave",
         1,
         6,
         {{1, 2}, {2, 4}},
         {"prepare", "release 0-2", "work 1", "", "finish"},
         1},
        {"a wave past the records releases what exists",
         2,
         3,
         {{1, 5}, {2, 6}},
         {"prepare", "release 0-3", "work 1", "", "finish"},
         1},
        {"a shrinking table releases no record twice",
         3,
         6,
         {{1, 4}, {2, 2}},
         {"prepare", "release 0-4", "work 1", "", "wait", "work 2", "release 4-6", "wait", "work 3", "",
          "finish"},
         3},
        {"nothing to act on", 2, 0, {}, {"prepare", "finish"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        WaveBonus bonus(c.records, c.targets, 2, log);
        bonus.SetDataSource(&source);
        // Cell -1 makes each wave bonus act without a target cell.
        ASSERT_TRUE(bonus.Activate(c.grade, -1));
        EXPECT_EQ(RunFrames(bonus, log), c.frames);
        EXPECT_EQ(Played().size(), static_cast<size_t>(c.samples)) << "the sample again from wave 2 on";
    }
}

TEST_F(BonusFramework, AFlightEndsTwoFramesAfterItsLastTick)
{
    Write(kPlainBonus);
    struct Case
    {
        const char* name;
        bool prepares;
        int ticks;
        std::vector<std::string> frames;
    };
    // After the last tick, an empty frame comes before "finish". A failed prepare goes straight to
    // "finish" on the next frame.
    const std::vector<Case> cases = {
        {"two ticks", true, 2, {"prepare", "tick", "tick", "", "finish"}},
        {"a failed prepare", false, 2, {"prepare", "finish"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        FlyingBonus bonus(c.prepares, c.ticks, log);
        bonus.SetDataSource(&source);
        // Cell 7 is valid, and the bonus keeps it as its target cell.
        ASSERT_TRUE(bonus.Activate(1, 7));
        EXPECT_EQ(bonus.GetTargetCell(), 7);
        EXPECT_EQ(RunFrames(bonus, log), c.frames);
    }
}

} // namespace
