/*
 * Checks the particle layer. InitParticleLibrary loads an effect file onto the engine's device,
 * CPyro2 keeps emitters under growing integer ids, and the device bridge draws particle quads as
 * indexed triangles. Before each test, Pyro2Test starts a headless engine, writes four effect
 * definitions and starts the library, with a frame time of 0.125 s, so each Render advances a
 * set's clock by that step. A set drops emitters that have not been active or kept within the last
 * 0.3 s. Draws are counted through the bridge.
 */
#include "Engine/engine_pyro2.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_core.h"
#include "Support/expect_throw.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// Endless emits without pause, Short lives 0.05 s after one burst, and Still and StillAdd each
// hold one lasting particle, StillAdd blended additively.
const char* const kEffects =
    "<Particles>\n"
    "  <Emitter name=\"Endless\" rate=\"50\" life=\"0.2\"/>\n"
    "  <Emitter name=\"Short\" burst=\"1\" life=\"0.05\"/>\n"
    "  <Emitter name=\"Still\" burst=\"1\" life=\"100\" size=\"40\" colors=\"FF00FF00\"/>\n"
    "  <Emitter name=\"StillAdd\" blend=\"add\" burst=\"1\" life=\"100\" size=\"40\" "
    "colors=\"FF00FF00\"/>\n"
    "</Particles>\n";

// A headless engine with the particle library started on a small definition file.
class Pyro2Test : public HeadlessEngineTest
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        WriteFileText(dir.File("Particles.xml"), kEffects);
        ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), dir.File("Particles.xml")));
        engine.SetFrameTime(0.125f); // exact in binary, so the 0.3 s age-out falls between two frames
    }
    // Shuts the library down after each test, so the next SetUp starts it afresh.
    void TearDown() override { ShutdownParticleLibrary(); }

    TempDir dir;
    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
};

} // namespace

TEST(Pyro2Startup, FailureIsLoggedAndLeavesNothingBehind)
{
    CEngineCore engine;
    ScopedGlobal<IEngineCore> guard(g_Engine, &engine);
    ASSERT_TRUE(engine.InitHeadless());
    ulk::global_slot<CParticleSystem> particles(g_ParticleSystem, "the particle system");
    TempDir dir;
    // The Emitter element is never closed, so the file cannot parse.
    WriteFileText(dir.File("Broken.xml"), "<Particles><Emitter name=\"x\"></Particles>");
    struct Case
    {
        plat::Gfx* device;
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {engine.GetDevice(), dir.File("Missing.xml"), "cannot read the particle file"},
        {engine.GetDevice(), dir.File("Broken.xml"), "does not parse"},
        {nullptr, dir.File("Broken.xml"), "the device cannot make"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reason);
        LogWatch watch;
        EXPECT_THROW_TEXT(InitParticleLibrary(c.device, c.file), std::runtime_error,
                          "Pyro: particle library initialization failed.")
            << "the start must fail";
        // A failed start must leave neither library nor device behind.
        EXPECT_EQ(GetParticleLibrary(), nullptr);
        EXPECT_EQ(GetParticleDevice(), nullptr);
        std::vector<std::string> problems = watch.Problems();
        // Each failure writes exactly one problem, prefixed "Pyro exception: " and naming its
        // cause.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind("Pyro exception: ", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(c.reason), std::string::npos) << problems[0];
    }
    WriteFileText(dir.File("Good.xml"), kEffects);
    LogWatch watch;
    // Starting with a good file after three failures shows that they left nothing in the way.
    EXPECT_TRUE(InitParticleLibrary(engine.GetDevice(), dir.File("Good.xml")));
    EXPECT_TRUE(watch.Saw("Pyro particle library initialized."));
    ASSERT_NE(GetParticleLibrary(), nullptr);
    EXPECT_EQ(GetParticleLibrary()->GetEffectCount(), 4);
    ShutdownParticleLibrary();
    EXPECT_EQ(GetParticleLibrary(), nullptr);
}

TEST_F(Pyro2Test, BridgeIndexesQuadsAsTwoTrianglesAndSkipsEmptyDraws)
{
    Pyro2::CGraphicsDeviceDx8* bridge = GetParticleDevice();
    ASSERT_NE(bridge, nullptr);
    const std::vector<std::uint16_t>& idx = bridge->GetQuadIndices();
    ASSERT_EQ(idx.size(), 512u * 6);
    // Each quad's four vertices make triangles 0,2,3 and 0,1,2, and the next quad adds 4 to each
    // index; 512 quads take 3072 indices.
    EXPECT_EQ(std::vector<std::uint16_t>(idx.begin(), idx.begin() + 12),
              (std::vector<std::uint16_t>{0, 2, 3, 0, 1, 2, 4, 6, 7, 4, 5, 6}));
    auto vb = bridge->CreateVertexBuffer(8);
    int draws = bridge->GetDrawCount();
    // Zero quads, or a range past the buffer's end, issue no draw; one quad inside it issues one.
    bridge->DrawQuads(*vb, 0, 0);
    bridge->DrawQuads(*vb, 1, 2); // past the buffer's end
    EXPECT_EQ(bridge->GetDrawCount(), draws);
    bridge->DrawQuads(*vb, 1, 1);
    EXPECT_EQ(bridge->GetDrawCount(), draws + 1);
}

TEST_F(Pyro2Test, IdsGrowAndAreNeverReused)
{
    LogWatch watch;
    CPyro2 set;
    EXPECT_FALSE(set.HasEmitters());
    EXPECT_EQ(set.AddEmitter("Endless", 1, 2), 0);
    EXPECT_EQ(set.AddEmitter("Endless", 3, 4), 1);
    set.KillEmitter(0);
    EXPECT_FALSE(set.HasEmitter(0));
    // Ids come from a counter: killing id 0 does not free it, so the next id is 2.
    EXPECT_EQ(set.AddEmitter("Endless", 5, 6), 2);
    // An unknown name still gets its id; the set stores the library's inactive emitter.
    EXPECT_EQ(set.AddEmitter("NoSuchEffect", 0, 0), 3);
    EXPECT_TRUE(watch.Saw("Warning: particle emitter \"NoSuchEffect\" not found"));
    // Absent ids change nothing and answer false.
    float x = -1;
    float y = -1;
    // An absent id leaves the out-arguments untouched.
    EXPECT_FALSE(set.GetEmitterPos(0, x, y));
    EXPECT_EQ(x, -1);
    set.SetEmitterPos(0, 9, 9);
    set.MoveEmitter(0, 9, 9);
    set.KillEmitter(0);
    EXPECT_TRUE(set.GetEmitterPos(2, x, y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    set.Clear();
    EXPECT_FALSE(set.HasEmitters());
    // Clear empties the set but keeps the counter, so the ids go on from 4.
    EXPECT_EQ(set.AddEmitter("Endless", 0, 0), 4);
}

TEST_F(Pyro2Test, StoppedEmittersAgeOutAfterThreeTenthsOfASecond)
{
    CPyro2 empty;
    empty.Render();
    empty.Render();
    // The first Render happens at clock 0, so two calls leave it at 0.25.
    EXPECT_EQ(empty.GetClock(), 0.25f) << "an empty set's clock still runs";

    CPyro2 set;
    int endless = set.AddEmitter("Endless", 100, 100);
    int shortOne = set.AddEmitter("Short", 100, 100);
    set.Render(); // clock 0: both active
    set.Render(); // clock 0.125: the short one's particle has died
    set.Render(); // clock 0.25
    EXPECT_TRUE(set.HasEmitter(shortOne)) << "0.25 s since it was last active";
    set.Render(); // clock 0.375
    // Short was last active at clock 0: 0.25 s later it stays, 0.375 s later it is past 0.3 and
    // gone.
    EXPECT_FALSE(set.HasEmitter(shortOne));
    for (int i = 0; i < 20; ++i)
        set.Render();
    EXPECT_TRUE(set.HasEmitter(endless)) << "an active emitter is never removed";

    // Keeping one alive lets the others go, even while they are active.
    CPyro2 kept;
    int a = kept.AddEmitter("Endless", 0, 0);
    int b = kept.AddEmitter("Endless", 0, 0);
    int c = kept.AddEmitter("Endless", 0, 0);
    kept.Render();                   // clock 0: all three kept
    // Only the listed ids count as kept; others age from their last keep, even while they emit.
    kept.RenderKeepList({a, c, 99}); // clock 0.125: a and c kept, the missing id skipped
    kept.RenderKeep(a);              // clock 0.25
    EXPECT_TRUE(kept.HasEmitter(b));
    kept.RenderKeep(a); // clock 0.375
    EXPECT_TRUE(kept.HasEmitter(a));
    EXPECT_FALSE(kept.HasEmitter(b)) << "last kept at clock 0";
    EXPECT_TRUE(kept.HasEmitter(c)) << "last kept at clock 0.125";
    kept.RenderKeep(a); // clock 0.5
    // c was last kept at 0.125, so at 0.5 it has waited 0.375 s and goes.
    EXPECT_FALSE(kept.HasEmitter(c));
}

TEST_F(Pyro2Test, OffsetsMoveDrawingPositionsAndShiftsMoveTheEmittersThemselves)
{
    CPyro2 set;
    int a = set.AddEmitter("Still", 100, 100);
    int b = set.AddEmitter("Still", 200, 50);
    set.OffsetAll(10, 5);
    set.MoveEmitter(b, 1, 1);
    set.ShiftEmitters(3, 4);
    float x = 0;
    float y = 0;
    ASSERT_TRUE(set.GetEmitterPos(a, x, y));
    // The reported position is the stored one plus the OffsetAll offset plus MoveEmitter's step:
    // 100+10, 100+5 for a and 200+10+1, 50+5+1 for b; ShiftEmitters does not enter it.
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 105);
    ASSERT_TRUE(set.GetEmitterPos(b, x, y));
    EXPECT_EQ(x, 211);
    EXPECT_EQ(y, 56);
    float ex = 0;
    float ey = 0;
    float ez = 7;
    // The library's own emitter holds only the ShiftEmitters step, 3 and 4, and its z is set to 0
    // from the 7 it started with.
    set.GetEmitter(a)->GetPosition(ex, ey, ez);
    EXPECT_EQ(ex, 3);
    EXPECT_EQ(ey, 4);
    EXPECT_EQ(ez, 0);
    set.SetPosAll(1, 2);
    ASSERT_TRUE(set.GetEmitterPos(b, x, y));
    // SetPosAll puts every emitter at the given point; the earlier offset no longer shows.
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
}

TEST_F(Pyro2Test, DeviceResetKeepsEmittersAlive)
{
    CPyro2 set;
    int id = set.AddEmitter("Endless", 400, 300);
    set.Render();
    Pyro2::CGraphicsDeviceDx8* bridge = GetParticleDevice();
    const int drawn = bridge->GetDrawCount();
    EXPECT_GT(drawn, 0);

    // The engine releases and restores the library's device objects around its own reset.
    engine.GetDevice()->MarkNeedsReset();
    // BeginScene runs the pending reset, releasing and restoring the library's device objects
    // around it.
    ASSERT_TRUE(engine.BeginScene());
    set.Render();
    EXPECT_TRUE(set.HasEmitter(id));
    EXPECT_GT(bridge->GetDrawCount(), drawn);
    engine.EndScene();

    // Between release and restore nothing is drawn, yet the emitter lives on.
    ReleaseParticleDevice();
    const int before = bridge->GetDrawCount();
    for (int i = 0; i < 5; ++i)
        set.Render();
    // While the device is released, Render draws nothing and yet keeps the emitter.
    EXPECT_EQ(bridge->GetDrawCount(), before);
    EXPECT_TRUE(set.HasEmitter(id));
    RestoreParticleDevice();
    set.Render();
    EXPECT_GT(bridge->GetDrawCount(), before);
}

TEST_F(Pyro2Test, RenderAdditiveEffectAddsToThePicture)
{
    CPyro2 set;
    set.AddEmitter("StillAdd", 200, 300);
    set.AddEmitter("Still", 600, 300);
    ASSERT_TRUE(engine.BeginScene());
    engine.Clear(0xFFC80000); // red
    set.Render();
    const std::uint32_t added = Pixel(200, 300);
    const std::uint32_t blended = Pixel(600, 300);
    const std::uint32_t outside = Pixel(400, 300);
    engine.EndScene();

    // Green added on red keeps the red; green blended over it by alpha covers it.
    EXPECT_NEAR(Channel(added, 16), 200, 3);
    EXPECT_GT(Channel(added, 8), 150);
    EXPECT_LT(Channel(blended, 16), 60);
    EXPECT_GT(Channel(blended, 8), 150);
    EXPECT_EQ(outside & 0xFFFFFF, 0xC80000u);
}

TEST_F(Pyro2Test, SetsLeftAtShutDownDrawNothingAndDoNotCrash)
{
    LogWatch watch;
    CPyro2 set;
    set.AddEmitter("Endless", 10, 10);
    set.Render();
    ShutdownParticleLibrary();
    // Shutting down with a set that still holds emitters logs a failed VERIFY and does not stop
    // the program.
    EXPECT_TRUE(watch.Saw("Verify {CPyro2::chain_size() == 0} failed"));
    set.Render();
    // After shutdown the set draws nothing but still lists its emitter.
    EXPECT_TRUE(set.HasEmitter(0));
}
