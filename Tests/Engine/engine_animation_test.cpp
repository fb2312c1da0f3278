/*
 * Checks CAnimation and its cache against small XML animation files that the fixture writes into a
 * temporary folder. Each test builds a file with File, loads it, and reads back which frame is
 * shown. Play records the shown frame before and after each Tick, so a whole playback can be
 * compared with an expected sequence from a table. Other tests cover defaults and controls, logged
 * errors for malformed frames and polygons, and a local CAniCacher that ScopedGlobal installs as
 * g_AniCacher so its entries can be counted.
 */
#include "Engine/engine_animation.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_helpers.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// Animation files in a temporary folder. Frame i of a file shows the texture rectangle whose left edge is
// 10 * i, so the shown rectangle tells which file frame is on.
class AnimationTest : public testing::Test
{
protected:
    // Wraps the frames in an Animation element with the given attributes and returns the full
    // path. Reusing a name overwrites the earlier file, which the table test relies on by loading
    // every case from a.xml.
    std::string File(const std::string& name, const std::string& attributes, const std::string& frames)
    {
        WriteFileText(dir.File(name), "<Animation " + attributes + ">" + frames + "</Animation>");
        return dir.File(name);
    }

    // Frame i spans x from 10 * i to 10 * i + 10, so Frames(3) gives left edges 0, 10 and 20. The
    // extra text is appended to every frame as more attributes.
    static std::string Frames(int count, const std::string& extra = "")
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<Frame tex_rect='" + std::to_string(10 * i) + " 0 " + std::to_string(10 * i + 10) +
                    " 10' " + extra + "/>";
        return text;
    }

    // Recovers the file frame index from the left edge, so an edge of 20 reads as frame 2. The
    // hand-written frames in the tests follow the same layout.
    static int Shown(const CAnimation& a) { return static_cast<int>(a.GetTexRect().left) / 10; }

    // The file frames shown at the start and after each of `ticks` drawn frames.
    static std::vector<int> Play(CAnimation& a, int ticks)
    {
        // The first entry is the frame before any Tick, so the result holds ticks + 1 entries.
        std::vector<int> shown = {Shown(a)};
        for (int i = 0; i < ticks; ++i)
        {
            a.Tick();
            shown.push_back(Shown(a));
        }
        return shown;
    }

    TempDir dir;
};

using Seq = std::vector<int>;

} // namespace

TEST_F(AnimationTest, FramesFollowTheirLinksLoopsAndDirection)
{
    struct Case
    {
        const char* name;
        std::string attributes;
        std::string frames;
        int ticks;
        Seq shown;
        bool playingAtEnd;
    };
    const std::string linked =
        "<Frame tex_rect='0 0 10 10' next_frame='1'/><Frame tex_rect='10 0 20 10' next_frame='2'/>"
        "<Frame tex_rect='20 0 30 10' next_frame='3'/><Frame tex_rect='30 0 40 10' next_frame='1'/>";
    // In the delays case, speed 3 keeps each frame for three ticks, giving 0,0,0,1,1,1,0,0. In own
    // delay, the first frame's delay of 1 overrides that, so frame 0 lasts one tick and frame 1
    // lasts three. Cases that finish their loops, or play once, are expected to stay on the last
    // frame with playing false.
    const Case cases[] = {
        {"links", "speed='1'", linked, 7, {0, 1, 2, 3, 1, 2, 3, 1}, true},
        {"two loops", "speed='1' loops='2'", Frames(3), 7, {0, 1, 2, 0, 1, 2, 2, 2}, false},
        {"loops win over once",
         "speed='1' loops='3' animate_once='1'",
         Frames(2),
         6,
         {0, 1, 0, 1, 0, 1, 1},
         false},
        {"once", "speed='1' animate_once='1'", Frames(2), 3, {0, 1, 1, 1}, false},
        {"reverse", "speed='1' reverse='1'", Frames(3), 6, {2, 1, 0, 2, 1, 0, 2}, true},
        {"delays", "speed='3'", Frames(2), 7, {0, 0, 0, 1, 1, 1, 0, 0}, true},
        {"own delay",
         "speed='3'",
         "<Frame tex_rect='0 0 10 10' delay='1'/><Frame tex_rect='10 0 20 10'/>",
         4,
         {0, 1, 1, 1, 0},
         true},
        {"start frame", "speed='1' start_frame='2'", Frames(3), 2, {2, 0, 1}, true},
        {"start frame past the end", "speed='1' start_frame='3'", Frames(3), 1, {0, 1}, true},
        {"stopped", "speed='1' stopped='1'", Frames(3), 2, {0, 0, 0}, false},
        // Links to frames that do not exist wrap to the first frame instead of reading outside.
        {"wild links",
         "speed='1'",
         "<Frame tex_rect='0 0 10 10' next_frame='-7'/><Frame tex_rect='10 0 20 10'/>",
         3,
         {0, 0, 0, 0},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case loads from the same name, overwriting the previous case's file.
        CAnimation a(File("a.xml", c.attributes, c.frames));
        EXPECT_EQ(Play(a, c.ticks), c.shown);
        EXPECT_EQ(a.IsPlaying(), c.playingAtEnd);
    }
}

TEST_F(AnimationTest, DefaultsOneFrameFilesAndControls)
{
    // With no attributes the default delay is 3 ticks per frame, so three frames total 9. The last
    // frame's nextFrame is 3, one past the end.
    CAnimation a(File("a.xml", "", Frames(3)));
    EXPECT_EQ(a.GetDefaultDelay(), 3);
    EXPECT_EQ(a.GetTotalDelay(), 9);
    EXPECT_EQ(a.GetFrames()[2].nextFrame, 3);
    EXPECT_TRUE(a.IsPlaying());
    a.Play(0);
    EXPECT_FALSE(a.IsPlaying());
    a.Resume();
    EXPECT_TRUE(a.IsPlaying());
    a.Play(1);
    a.FinishLoop();
    EXPECT_EQ(a.GetLoops(), 1);

    // A one-frame file keeps its rectangle but is expected to report zero frames and never play,
    // even after Play; Tick returns false.
    CAnimation single(File("one.xml", "", "<Frame tex_rect='5 6 7 8'/>"));
    EXPECT_FALSE(single.IsPlaying());
    EXPECT_EQ(single.GetFrameCount(), 0);
    EXPECT_EQ(single.GetTexRect(), FloatRect(5, 6, 7, 8));
    single.Play();
    EXPECT_FALSE(single.IsPlaying());
    EXPECT_FALSE(single.Tick());

    // Seeding rand makes the random start frame repeatable; only its range of 0 to 3 is checked.
    std::srand(7);
    CAnimation random(File("r.xml", "random_start='1'", Frames(4)));
    EXPECT_TRUE(random.IsRandomStart());
    EXPECT_GE(random.GetCurrentIndex(), 0);
    EXPECT_LT(random.GetCurrentIndex(), 4);
}

TEST_F(AnimationTest, BadFramesAndPolygonsAreSkippedWithTheirLines)
{
    LogWatch log;
    // Frame 0 has a three-number tex_rect, so it is dropped along with its poly, and both errors
    // name frame 0. The second frame's comma-separated three-point poly is the first good one, so
    // the third frame's poly is not used.
    std::string file = File("bad.xml", "",
                            "<Frame tex_rect='0 0 10' poly='2 0 0 1 1'/>"
                            "<Frame tex_rect='10 0 20 10' poly='3 -1 -1, 1 -1, 0 1'/>"
                            "<Frame tex_rect='20 0 30 10' poly='3 9 9 9 8 8 9'/>");
    CAnimation a(file);
    EXPECT_EQ(
        log.Count("Error: animation from file " + file + "; frame 0 has invalid tex_rect. Frame skipped."),
        1);
    EXPECT_EQ(
        log.Count("Error: animation from file " + file + "; frame 0 has an invalid poly. Polygon skipped."),
        1);
    EXPECT_EQ(a.GetFrameCount(), 2);
    ASSERT_TRUE(a.HasPolygon());
    // The first good outline wins; it is closed.
    EXPECT_EQ(a.GetPolygon()->GetVertices().size(), 4u);
    EXPECT_EQ(a.GetPolygon()->GetVertices()[0], FloatPoint(-1, -1));

    LogWatch empty;
    // Neither frame has a usable tex_rect, so one failure is logged and no frames or rectangle are
    // kept. The default delay reads 1 despite speed='2'.
    std::string none = File("none.xml", "speed='2'", "<Frame/><Frame tex_rect='1 2'/>");
    CAnimation b(none);
    EXPECT_EQ(empty.Count("Loading animation '" + none + "' failed: no valid frames."), 1);
    EXPECT_EQ(b.GetFrameCount(), 0);
    EXPECT_EQ(b.GetTexRect(), FloatRect());
    EXPECT_EQ(b.GetDefaultDelay(), 1);
}

TEST_F(AnimationTest, CacheReadsEachFileOnceAndNeverCachesAMissingOne)
{
    CAniCacher cache;
    // Points g_AniCacher at the local cache so the Assign calls below load through it and the
    // counts start from this test's loads.
    ScopedGlobal<CAniCacher> guard(g_AniCacher, &cache);
    GraphicsDesc desc;
    desc.animation_file = File("walk.xml", "speed='1'", Frames(3));
    CAnimation a;
    a.Assign(desc);
    EXPECT_EQ(a.GetFrameCount(), 3);
    WriteFileText(desc.animation_file, "not xml at all"); // a second read would now fail
    CAnimation b;
    // The file on disk is now invalid, so b's three frames can only come from the cached entry,
    // and the count stays at 1.
    b.Assign(desc);
    EXPECT_EQ(b.GetFrameCount(), 3);
    EXPECT_EQ(cache.GetCount(), 1u);

    // A file with no frames is still cached, which raises the count to 2.
    const CAnimation& empty = cache.GetAnimation(File("empty.xml", "", ""));
    EXPECT_EQ(empty.GetFrameCount(), 0);
    EXPECT_EQ(cache.GetCount(), 2u);

    desc.animation_file = dir.File("missing.xml");
    // Both attempts throw and log an error, and the count stays at 2, so a missing file is read
    // again from disk each time rather than cached.
    for (int i = 0; i < 2; ++i)
    {
        LogWatch log;
        EXPECT_THROW(a.Assign(desc), std::runtime_error);
        EXPECT_EQ(log.Count("Error: failed to open XML file '"), 1);
    }
    EXPECT_EQ(cache.GetCount(), 2u);

    // A desc holding only tex_rect gives a still image with no frames that shows that rectangle.
    GraphicsDesc still;
    still.tex_rect = FloatRect(1, 2, 3, 4);
    a.Assign(still);
    EXPECT_EQ(a.GetFrameCount(), 0);
    EXPECT_EQ(a.GetTexRect(), FloatRect(1, 2, 3, 4));
}
