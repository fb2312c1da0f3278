/*
 * Tests the scene run loop through ProbeScene, which records each hook call and lets tests script
 * reactions with optional std::function members. SceneTest installs a manual clock, a fake message
 * pump and a headless engine as globals through scoped guards. The pump delivers scripted key,
 * activate and quit messages when the clock reaches given times. The tests cover frame-time
 * clamping, leaving from OnEnter, the 16 ms tick cadence, inactivity, exit codes from keys, a lost
 * device and running twice.
 */
#include "Gui/gui_scene.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_core.h"
#include "Platform/plat_keys.h"
#include "Support/fake_pump.h"
#include "Support/scoped_global.h"

namespace
{

// A scene that records what the loop calls and lets each test script its reactions.
class ProbeScene : public AScene
{
public:
    // Holds the clock by reference; in the fixture the clock is declared before the scene, so it
    // is built first and outlives it.
    explicit ProbeScene(ManualClock& clock) : AScene("Probe"), _clock(clock) {}

    bool Init() override { return true; }
    void OnEnter() override
    {
        calls.push_back("enter");
        if (onEnter)
            onEnter(*this);
    }
    void OnLeave() override { calls.push_back("leave"); }
    void AfterFrame() override { ++afterFrames; }
    void OnKeyDown(int vk) override
    {
        calls.push_back("key:" + std::to_string(vk));
        if (onKey)
            onKey(*this);
    }
    void OnFrame() override
    {
        // Records what the engine reports as this tick's frame time, next to the clock time the
        // tick ran at.
        frameTimes.push_back(g_Engine->GetFrameTime());
        tickTimes.push_back(_clock.Now());
        if (onFrame)
            onFrame(*this);
    }
    void OnFrameEnd() override
    {
        ++frameEnds;
        if (onFrameEnd)
            onFrameEnd(*this);
    }
    void OnActivate(bool active) override
    {
        calls.push_back(active ? "active" : "inactive");
        // Forwards to the base so its own activity handling still runs; the inactive-scene test
        // depends on that blocking.
        AScene::OnActivate(active);
    }

    // Sets the exit code the run loop checks to end the run.
    void End(int code) { _exit_code = code; }
    // Counts OnFrame calls, the drawn ticks.
    size_t Frames() const { return frameTimes.size(); }

    std::vector<std::string> calls;
    std::vector<float> frameTimes;
    std::vector<std::uint32_t> tickTimes;
    int afterFrames = 0;
    int frameEnds = 0;
    // Empty by default; each hook runs only when a test sets it.
    std::function<void(ProbeScene&)> onEnter, onFrame, onFrameEnd, onKey;

private:
    ManualClock& _clock;
};

class SceneTest : public testing::Test
{
protected:
    // Members initialise in declaration order, so the clock, pump, engine and scene exist before
    // the guards install them. The guards are destroyed first, restoring the globals before those
    // objects go away.
    SceneTest() : _clockGuard(clock), _pumpGuard(pump), _engineGuard(g_Engine, &engine) {}
    // Headless init; ASSERT stops the test if the engine cannot start.
    void SetUp() override { ASSERT_TRUE(engine.InitHeadless()); }

    plat::Message Key(int vk)
    {
        // The key code travels in the first parameter; the second is unused.
        return plat::Message{plat::MsgType::KeyDown, static_cast<std::uint32_t>(vk), 0};
    }
    plat::Message Activate(bool on) { return plat::Message{plat::MsgType::Activate, on ? 1u : 0u, 0}; }
    plat::Message Quit() { return plat::Message{plat::MsgType::Quit, 0, 0}; }

    ManualClock clock{1000};
    FakePump pump{clock};
    CEngineCore engine;
    ProbeScene scene{clock};

private:
    ScopedClock _clockGuard;
    ScopedPump _pumpGuard;
    ScopedGlobal<IEngineCore> _engineGuard;
};

} // namespace

TEST(SceneFrameTime, LongPausesCountAsOneNominalTick)
{
    struct Case
    {
        std::uint32_t elapsed;
        float seconds;
    };
    // Pauses under 200 ms become seconds, for example 199 gives 0.199. From 200 on the result is
    // the nominal 0.016.
    const Case cases[] = {{16, 0.016f}, {150, 0.15f}, {199, 0.199f}, {200, 0.016f}, {3000, 0.016f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elapsed);
        EXPECT_NEAR(AScene::FrameTimeFor(c.elapsed), c.seconds, 1e-6);
    }
}

TEST_F(SceneTest, ErrorInOnEnterReturnsAtOnceWithoutOnLeave)
{
    // An error code set in OnEnter ends Run at once: no tick and no OnLeave.
    scene.onEnter = [](ProbeScene& s) { s.End(seError); };
    EXPECT_EQ(scene.Run(), seError);
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"enter"}));
    EXPECT_EQ(scene.Frames(), 0u);
}

TEST_F(SceneTest, TicksEvery16MsFromEnterUntilTheWindowCloses)
{
    // The clock starts at 1000, so ticks at 1016, 1032, up to 1096 fit before the quit at 1100.
    pump.At(1100, Quit());
    EXPECT_EQ(scene.Run(), seWindowClosed);
    ASSERT_GE(scene.tickTimes.size(), 5u);
    EXPECT_EQ(scene.tickTimes.front(), 1016u) << "the first tick comes 16 ms after entering";
    for (size_t i = 1; i < scene.tickTimes.size(); ++i)
        EXPECT_EQ(scene.tickTimes[i] - scene.tickTimes[i - 1], 16u);
    EXPECT_EQ(scene.calls.back(), "leave");
    EXPECT_EQ(static_cast<size_t>(scene.frameEnds), scene.Frames());
    EXPECT_EQ(engine.GetFrameCount(), static_cast<int>(scene.Frames()));
    // Between ticks the loop slept instead of spinning.
    EXPECT_LE(pump.timedWaits, static_cast<int>(scene.Frames()) + 2);
}

TEST_F(SceneTest, FrameTimeFollowsTheMeasuredPause)
{
    // Each tick's own work takes longer and longer; the next tick's frame time is that pause.
    const std::uint32_t work[] = {134, 183, 200, 2984};
    // Frames 1 to 4 each advance the clock by one work amount, and frame 5 ends the run.
    // frameTimes[n] is therefore the pause work[n-1] caused; frameTimes[0] is not checked.
    scene.onFrame = [&](ProbeScene& s)
    {
        if (s.Frames() <= 4)
            clock.Advance(work[s.Frames() - 1]);
        else
            s.End(seQuit);
    };
    EXPECT_EQ(scene.Run(), seQuit);
    ASSERT_EQ(scene.Frames(), 5u);
    EXPECT_NEAR(scene.frameTimes[1], 0.134f, 1e-6);
    EXPECT_NEAR(scene.frameTimes[2], 0.183f, 1e-6);
    EXPECT_NEAR(scene.frameTimes[3], 0.016f, 1e-6) << "exactly 200 ms is already too long";
    EXPECT_NEAR(scene.frameTimes[4], 0.016f, 1e-6);
}

TEST_F(SceneTest, AfterFrameFollowsEachDrawnTickOnce)
{
    // Ends during the third drawn tick.
    scene.onFrame = [](ProbeScene& s)
    {
        if (s.Frames() == 3)
            s.End(seQuit);
    };
    scene.Run();
    EXPECT_EQ(scene.afterFrames, 2) << "the tick that ended the run gets no idle pass";
}

TEST_F(SceneTest, InactiveSceneBlocksIgnoresKeysAndDrawsNothing)
{
    // Deactivated at 1040, a Return at 1100 arrives while inactive and must not reach OnKeyDown.
    // Reactivation at 5000 lets the Escape at 5040 through.
    pump.At(1040, Activate(false));
    pump.At(1100, Key(vkReturn));
    pump.At(5000, Activate(true));
    pump.At(5040, Key(vkEscape));
    pump.At(5050, Quit());
    EXPECT_EQ(scene.Run(), seWindowClosed);
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"enter", "inactive", "active",
                                                     "key:" + std::to_string(vkEscape), "leave"}));
    for (std::uint32_t t : scene.tickTimes)
        EXPECT_TRUE(t <= 1040 || t >= 5000) << "tick at " << t << " while inactive";
    // The inactive stretch is spent in blocking waits rather than ticks.
    EXPECT_GE(pump.waits, 2);
}

TEST_F(SceneTest, QuitWhileInactiveStillCallsOnLeave)
{
    // Quit arrives while the scene is inactive.
    pump.At(1020, Activate(false));
    pump.At(2000, Quit());
    EXPECT_EQ(scene.Run(), seWindowClosed);
    EXPECT_EQ(scene.calls.back(), "leave");
}

TEST_F(SceneTest, ExitCodeFromAKeyEndsTheRunBeforeAnotherTick)
{
    pump.At(1050, Key(vkEscape));
    // The key handler sets the exit code, so no tick may run after the key at 1050.
    scene.onKey = [](ProbeScene& s) { s.End(seQuit); };
    EXPECT_EQ(scene.Run(), seQuit);
    for (std::uint32_t t : scene.tickTimes)
        EXPECT_LE(t, 1050u);
    EXPECT_EQ(scene.calls.back(), "leave");
}

TEST_F(SceneTest, LostDeviceStandsStillButFrameEndsGoOn)
{
    // The device is marked lost after the second frame end; later ticks stop drawing but still
    // reach OnFrameEnd until the tenth ends the run.
    scene.onFrameEnd = [&](ProbeScene& s)
    {
        if (s.frameEnds == 2)
            engine.GetDevice()->MarkLost();
        if (s.frameEnds == 10)
            s.End(seQuit);
    };
    scene.Run();
    EXPECT_EQ(scene.Frames(), 2u);
    EXPECT_EQ(scene.frameEnds, 10);
}

TEST_F(SceneTest, RunsAgainAfterItEnded)
{
    // Each Run ends on its first drawn tick.
    scene.onFrame = [](ProbeScene& s) { s.End(seNextScene); };
    EXPECT_EQ(scene.Run(), seNextScene);
    EXPECT_EQ(scene.Run(), seNextScene);
    // Two frames show the second Run drew a tick of its own instead of ending on the code left by
    // the first.
    EXPECT_EQ(scene.Frames(), 2u);
    // The drawn tick that ended the first run gets its idle pass at the start of the second.
    EXPECT_EQ(scene.afterFrames, 1);
}
