/*
 * Tests for the engine core, run against a headless device (a real window in the EngineWindow
 * tests) and checked through read-back pixels, the log, the fake message pump and recorded
 * callbacks. The EngineTest fixture publishes its engine and keyboard through the globals and
 * routes messages to a fake pump driven by a manual clock, so input and mode switches reach this
 * engine only. Frame opens a scene, clears it and closes it, which is one tick. Keyboard state is
 * process-wide and is drained around each test. Callbacks set on the engine are cleared before a
 * test ends.
 */
#include "Engine/engine_core.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Platform/plat_input.h"
#include "Platform/plat_system.h"
#include "Support/fake_pump.h"
#include "Support/log_watch.h"
#include "Support/pixel_expect.h"
#include "Support/refused_fullscreen.h"
#include "Support/scoped_global.h"
#include "Support/sdl_events.h"
#include "Support/temp_dir.h"

namespace
{

// A headless engine with a keyboard, published through the globals for the test's life.
class EngineTest : public testing::Test
{
protected:
    // Guards are built after the engine, keyboard and pump, which are declared first, so the
    // globals never point at an object that does not exist yet.
    EngineTest() : _engineGuard(g_Engine, &engine), _keyboardGuard(g_Keyboard, &keyboard), _pumpGuard(pump)
    {
        // Drained here and again in the destructor, so a key pressed or left held by one test
        // cannot show up in the next test's first BeginScene.
        ClearKeys();
    }
    ~EngineTest() override { ClearKeys(); }

    void SetUp() override { ASSERT_TRUE(engine.InitHeadless()); }

    static void ClearKeys()
    {
        // Read takes the pending key state into this scratch buffer, which is then thrown away;
        // ReleaseAll alone would leave the release events waiting to be read.
        std::uint8_t drain[256];
        plat::Keys().ReleaseAll();
        plat::Keys().Read(drain);
    }

    std::uint32_t Pixel(int x, int y)
    {
        std::vector<std::uint32_t> pixels;
        // The whole back buffer is read for each query; an 800-wide buffer is assumed, so
        // (150,150) is index 150*800+150 = 120150.
        EXPECT_TRUE(engine.GetDevice()->ReadPixels(pixels));
        // An empty read has already failed the EXPECT above; returning 0 keeps the test from
        // indexing an empty vector.
        return pixels.empty() ? 0 : pixels[static_cast<size_t>(y) * 800 + x];
    }

    // One drawn tick that only clears.
    void Frame(std::uint32_t color = 0xFF000000)
    {
        // ASSERT inside a void helper only leaves this helper, so a test that calls Frame in a
        // loop keeps running after a failure here.
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(color);
        ASSERT_TRUE(engine.EndScene());
    }

    CEngineCore engine;
    CKeyboard keyboard;
    ManualClock clock;
    FakePump pump{clock};

private:
    // Members are destroyed in reverse order, so these guards restore the globals and the pump
    // before the engine and keyboard they point at are destroyed.
    ScopedGlobal<IEngineCore> _engineGuard;
    ScopedGlobal<IKeyboard> _keyboardGuard;
    ScopedPump _pumpGuard;
};

// A quad covering a rectangle, in the producers' corner order.
void PutQuad(VERTEX_2DPNT1* v, float l, float t, float r, float b, std::uint32_t color)
{
    // Top-left, top-right, bottom-left, bottom-right, with texture coordinates spanning 0..1 so
    // the whole texture covers the rectangle.
    v[0] = {l, t, 0, color, 0, 0};
    v[1] = {r, t, 0, color, 1, 0};
    v[2] = {l, b, 0, color, 0, 1};
    v[3] = {r, b, 0, color, 1, 1};
}

// The reset and mode callbacks take no arguments, so they record into this file-level list, and
// ModeChanged asks the engine in g_engineUnderTest whether a scene is open.
std::vector<std::string> g_calls;
CEngineCore* g_engineUnderTest = nullptr;
void BeforeReset()
{
    g_calls.push_back("before");
}
void AfterReset()
{
    g_calls.push_back("after");
}
void ModeChanged()
{
    // With no engine set, the callback records mode:closed.
    g_calls.push_back(g_engineUnderTest && g_engineUnderTest->IsSceneOpen() ? "mode:open" : "mode:closed");
}

} // namespace

TEST_F(EngineTest, RenderTexturedQuadsTakeTextureTimesVertexColour)
{
    // A white texture means each sampled texel is the vertex colour itself, so the expected pixels
    // are just the quad colours blended over the clear.
    std::vector<std::uint32_t> white(4 * 4, 0xFFFFFFFF);
    plat::Texture* tex = engine.GetDevice()->CreateTexture(4, 4, white.data());
    ASSERT_NE(tex, nullptr);

    VertexBufferPtr vb;
    // Room for exactly three quads of four vertices, drawn in one DrawQuads call.
    ASSERT_EQ(engine.CreateVertexBuffer(3 * 4 * sizeof(VERTEX_2DPNT1), 0, kFvf2DPNT1, 0, vb), grOk);
    PutQuad(&vb->vertices[0], 100, 100, 200, 200, 0xFFFF0000); // opaque red
    PutQuad(&vb->vertices[4], 300, 100, 400, 200, 0x8000FF00); // half green over blue
    PutQuad(&vb->vertices[8], 500, 100, 600, 200, 0xFF0000FF); // a third in the same draw

    ASSERT_TRUE(engine.BeginScene());
    engine.Clear(0xFF0000FF);
    engine.SetTexture(0, tex);
    EXPECT_EQ(engine.DrawQuads(vb.get(), 3, sizeof(VERTEX_2DPNT1)), grOk);
    // Pixels are read while the scene is still open, before EndScene presents the frame.
    std::uint32_t inside = Pixel(150, 150);
    std::uint32_t blended = Pixel(350, 150);
    std::uint32_t outside = Pixel(250, 150);
    ASSERT_TRUE(engine.EndScene());

    ExpectRgbNear(inside, 255, 0, 0, 3);
    // Alpha 0x80 is 128/255, about 0.502: green is 255*0.502, about 128, and blue keeps
    // 255*(1-0.502), about 127.
    ExpectRgbNear(blended, 0, 128, 127, 3);
    ExpectRgbNear(outside, 0, 0, 255, 3);
}

TEST_F(EngineTest, RenderWorldTransformMovesTheQuads)
{
    VertexBufferPtr vb;
    engine.CreateVertexBuffer(4 * sizeof(VERTEX_2DPNT1), 0, kFvf2DPNT1, 0, vb);
    PutQuad(&vb->vertices[0], 0, 0, 20, 20, 0xFFFFFFFF);
    ASSERT_TRUE(engine.BeginScene());
    engine.Clear(0xFF000000);
    engine.SetTexture(0, nullptr);
    // The sliding panels pass their offset minus the screen centre.
    engine.SetWorldTransform(0, 300 - 400.0f, 200 - 300.0f);
    engine.DrawQuads(vb.get(), 1, sizeof(VERTEX_2DPNT1));
    // World transform and texture state are applied lazily, so they are flushed here before the
    // pixels are read back.
    engine.GetDeviceHolder().ApplyDeviceStates();
    EXPECT_EQ(Pixel(310, 210) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0u);
    engine.EndScene();
}

TEST_F(EngineTest, RenderGammaLevelBrightensEveryChannel)
{
    struct Case
    {
        int level;
        int grey;
    };
    // Level 0 leaves the 0x64 (100) grey as it is, 5 brightens it to 150, 26 saturates at white,
    // and -3 gives the same result as 0.
    const Case cases[] = {{0, 100}, {5, 150}, {26, 255}, {-3, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        engine.SetGamma(c.level);
        // Whatever level is asked for, the stored level is not negative.
        EXPECT_GE(engine.GetDeviceHolder().GetGammaLevel(), 0);
        Frame(0xFF646464);
        ExpectRgbNear(Pixel(400, 300), c.grey, c.grey, c.grey, 3);
    }
}

TEST_F(EngineTest, RenderRefusedDrawFailsAndIsLoggedOnceUntilADrawWorks)
{
    // A texture of another device is a handle this renderer refuses.
    std::string error;
    std::unique_ptr<plat::Gfx> other = plat::Gfx::CreateOffscreen(8, 8, error);
    ASSERT_NE(other, nullptr) << error;
    std::vector<std::uint32_t> white(4, 0xFFFFFFFF);
    plat::Texture* foreign = other->CreateTexture(2, 2, white.data());
    plat::Texture* own = engine.GetDevice()->CreateTexture(2, 2, white.data());
    ASSERT_NE(foreign, nullptr);
    ASSERT_NE(own, nullptr);
    VertexBufferPtr vb;
    engine.CreateVertexBuffer(4 * sizeof(VERTEX_2DPNT1), 0, kFvf2DPNT1, 0, vb);
    PutQuad(&vb->vertices[0], 0, 0, 20, 20, 0xFFFFFFFF);
    auto drawWith = [&](plat::Texture* texture)
    {
        engine.SetTexture(0, texture);
        return engine.DrawQuads(vb.get(), 1, sizeof(VERTEX_2DPNT1));
    };
    // The square quad is copied on the software renderer; any other shape goes as triangles.
    const std::string row = "SDL: SDL_RenderCopyF failed: ";

    // LogWatch counts only rows written after it was made.
    LogWatch log;
    for (int tick = 0; tick < 3; ++tick)
    {
        ASSERT_TRUE(engine.BeginScene());
        EXPECT_EQ(drawWith(foreign), grFailed);
        ASSERT_TRUE(engine.EndScene());
    }
    // Three ticks each fail with the same foreign texture, yet only one row is written.
    EXPECT_EQ(log.Count(row), 1) << "a draw failing every tick is logged once";
    ASSERT_TRUE(engine.BeginScene());
    // A draw that works re-arms the log, so the next failure in the same scene is logged again.
    EXPECT_EQ(drawWith(own), grOk);
    EXPECT_EQ(drawWith(foreign), grFailed);
    ASSERT_TRUE(engine.EndScene());
    EXPECT_EQ(log.Count(row), 2) << "after a draw that worked, a failure is news again";
    // The two logged rows are the only problems recorded in the whole run.
    EXPECT_EQ(log.Problems().size(), 2u);
}

TEST_F(EngineTest, EndSceneWithoutBeginDoesNothing)
{
    // No scene is open, so nothing is presented and no frame is counted.
    EXPECT_FALSE(engine.EndScene());
    EXPECT_EQ(engine.GetFrameCount(), 0);
    EXPECT_TRUE(engine.BeginScene());
    EXPECT_TRUE(engine.BeginScene()); // a second begin reads input again but opens nothing new
    EXPECT_TRUE(engine.EndScene());
    EXPECT_FALSE(engine.EndScene());
    // The doubled BeginScene and the single EndScene that works count as one frame; the second
    // EndScene finds no scene.
    EXPECT_EQ(engine.GetFrameCount(), 1);
}

TEST_F(EngineTest, QuadIndicesGrowOnlyForLargerRuns)
{
    VertexBufferPtr vb;
    // Room for 200 quads, so 201 overruns the buffer by one quad.
    engine.CreateVertexBuffer(200 * 4 * sizeof(VERTEX_2DPNT1), 0, kFvf2DPNT1, 0, vb);
    ASSERT_TRUE(engine.BeginScene());
    engine.DrawQuads(vb.get(), 100, sizeof(VERTEX_2DPNT1));
    // Six 16-bit indices per quad: 100 quads are 100*6*2 = 1200 bytes.
    EXPECT_EQ(engine.GetQuadIndexBytes(), 1200u);
    engine.DrawQuads(vb.get(), 10, sizeof(VERTEX_2DPNT1));
    // A smaller run reuses the existing indices rather than shrinking them.
    EXPECT_EQ(engine.GetQuadIndexBytes(), 1200u);
    engine.DrawQuads(vb.get(), 101, sizeof(VERTEX_2DPNT1));
    // 101 quads need 101*12 = 1212 bytes, so the indices grow by one quad.
    EXPECT_EQ(engine.GetQuadIndexBytes(), 1212u);
    // Never past the end of the caller's vertices, nor with a foreign stride.
    EXPECT_EQ(engine.DrawQuads(vb.get(), 201, sizeof(VERTEX_2DPNT1)), grFailed);
    EXPECT_EQ(engine.DrawQuads(vb.get(), 1, 32), grFailed);
    engine.EndScene();
}

TEST_F(EngineTest, LostDeviceSkipsTicksAndResetRunsTheCallbacksInOrder)
{
    g_calls.clear();
    engine.SetCallback(ecBeforeReset, &BeforeReset);
    engine.SetCallback(ecAfterReset, &AfterReset);
    std::vector<std::uint32_t> red(4, 0xFFFF0000);
    plat::Texture* tex = engine.GetDevice()->CreateTexture(2, 2, red.data());

    // While lost, BeginScene refuses every tick and keeps the key press queued instead of reading
    // it.
    engine.GetDevice()->MarkLost();
    plat::Keys().OnKey(kcA, true);
    EXPECT_FALSE(engine.BeginScene());
    EXPECT_FALSE(engine.BeginScene());
    EXPECT_FALSE(keyboard.IsDown(kcA)) << "input is not read while the device is lost";
    EXPECT_TRUE(g_calls.empty());

    // Once the device can be reset, the next BeginScene resets it, calling before and then after,
    // and then opens the scene.
    engine.GetDevice()->MarkNeedsReset();
    EXPECT_TRUE(engine.BeginScene());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"before", "after"}));
    std::string log = ReadFileText(GetLog().GetPath());
    // rfind finds the last occurrence of each row, so lines from earlier tests sharing the log
    // cannot satisfy the order check.
    auto lost = log.rfind("*********   Device lost... *************");
    auto restored = log.rfind("********* Device restored *************");
    ASSERT_NE(lost, std::string::npos);
    ASSERT_NE(restored, std::string::npos);
    EXPECT_LT(lost, restored);

    // The textures came back with their pixels.
    VertexBufferPtr vb;
    engine.CreateVertexBuffer(4 * sizeof(VERTEX_2DPNT1), 0, kFvf2DPNT1, 0, vb);
    PutQuad(&vb->vertices[0], 0, 0, 50, 50, 0xFFFFFFFF);
    engine.Clear(0xFF000000);
    engine.SetTexture(0, tex);
    engine.DrawQuads(vb.get(), 1, sizeof(VERTEX_2DPNT1));
    // The red texture was created before the loss; red here means its pixels were restored with
    // the device.
    ExpectRgbNear(Pixel(25, 25), 255, 0, 0, 3);
    engine.EndScene();
    // Cleared so later tests and engines do not call into this test's callbacks.
    engine.SetCallback(ecBeforeReset, nullptr);
    engine.SetCallback(ecAfterReset, nullptr);
}

TEST_F(EngineTest, SetCallbackReturnsThePreviousOne)
{
    // The first set finds no callback.
    EXPECT_EQ(engine.SetCallback(ecModeChanged, &ModeChanged), nullptr);
    EXPECT_EQ(engine.SetCallback(ecModeChanged, &BeforeReset), &ModeChanged);
    EXPECT_EQ(engine.SetCallback(ecModeChanged, nullptr), &BeforeReset);
}

TEST_F(EngineTest, ToggleWithOpenSceneReopensItBeforeModeChanged)
{
    g_calls.clear();
    g_engineUnderTest = &engine;
    engine.SetCallback(ecModeChanged, &ModeChanged);
    ASSERT_TRUE(engine.BeginScene());
    // The toggle happens with a scene open: the scene is closed for the switch and reopened before
    // ModeChanged runs, which records mode:open.
    EXPECT_TRUE(engine.ToggleFullscreen());
    EXPECT_TRUE(engine.IsFullscreen());
    EXPECT_TRUE(engine.IsSceneOpen());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"mode:open"}));
    EXPECT_NE(ReadFileText(GetLog().GetPath()).rfind("Toggling to fullscreen mode..."), std::string::npos);
    // The game is activated again afterwards.
    plat::Message msg;
    // The switch leaves an Activate message with wparam 1 in the fake pump, the only message this
    // test checks.
    ASSERT_TRUE(pump.Peek(msg));
    EXPECT_EQ(msg.type, plat::MsgType::Activate);
    EXPECT_EQ(msg.wparam, 1u);
    engine.EndScene();
    engine.SetCallback(ecModeChanged, nullptr);
    g_engineUnderTest = nullptr;
}

TEST(EngineWindow, RefusedFullscreenSwitchFailsAndKeepsTheModeTheWindowIsIn)
{
    // The engine over a window of the dummy video driver, as the game starts it.
    ManualClock clock;
    FakePump pump{clock};
    ScopedPump pumpGuard(pump);
    CEngineCore engine;
    // A real window on the dummy video driver, so the window's own fullscreen state can be checked
    // alongside the engine's.
    ASSERT_TRUE(engine.Init("Kelmirane", "Kelmirane", true));
    engine.SetCallback(ecBeforeReset, &BeforeReset);
    engine.SetCallback(ecAfterReset, &AfterReset);
    // ModeChanged here records mode:closed, since g_engineUnderTest is not set to this engine and
    // no scene is open.
    engine.SetCallback(ecModeChanged, &ModeChanged);
    struct Step
    {
        bool refused;
        bool fullscreenAfter;
        std::vector<std::string> calls;
    };
    // The device is put back after a refusal too, but no mode change is announced.
    const Step steps[] = {
        {true, false, {"before", "after"}},
        {false, true, {"before", "after", "mode:closed"}},
        {true, true, {"before", "after"}},
        {false, false, {"before", "after", "mode:closed"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.refused ? "refused" : "allowed");
        g_calls.clear();
        // Taken before the toggle, because the error row names the mode that was being switched
        // to.
        const char* target = engine.IsFullscreen() ? "windowed" : "fullscreen";
        LogWatch log;
        if (step.refused)
        {
            // The refusal lasts only for this block, and counts how often a switch was refused.
            ScopedFullscreenRefusal refusal("no display mode fits");
            EXPECT_FALSE(engine.ToggleFullscreen());
            EXPECT_EQ(refusal.Refusals(), 1);
        }
        else
        {
            EXPECT_TRUE(engine.ToggleFullscreen());
        }
        EXPECT_EQ(engine.IsFullscreen(), step.fullscreenAfter);
        // The engine, its window and its device holder must all agree on the mode after each step.
        EXPECT_EQ(engine.GetHWND()->IsFullscreen(), step.fullscreenAfter);
        EXPECT_EQ(engine.GetDeviceHolder().IsWindowed(), !step.fullscreenAfter);
        EXPECT_EQ(g_calls, step.calls);
        EXPECT_EQ(
            log.Count(std::string("Error: failed to switch to ") + target + " mode: no display mode fits"),
            step.refused ? 1 : 0);
    }
    engine.SetCallback(ecBeforeReset, nullptr);
    engine.SetCallback(ecAfterReset, nullptr);
    engine.SetCallback(ecModeChanged, nullptr);
}

TEST_F(EngineTest, HeldAltEnterSwitchesOncePerPress)
{
    g_calls.clear();
    engine.SetCallback(ecModeChanged, &ModeChanged);
    // Both keys stay down across five ticks; the switch fires on the press, not on every tick
    // where the keys are held.
    plat::Keys().OnKey(kcLeftAlt, true);
    plat::Keys().OnKey(kcReturn, true);
    for (int tick = 0; tick < 5; ++tick)
        Frame();
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_TRUE(engine.IsFullscreen());
    plat::Keys().OnKey(kcReturn, false);
    // Releasing Return re-arms the combination, so the next press toggles back to windowed.
    Frame();
    plat::Keys().OnKey(kcReturn, true);
    Frame();
    EXPECT_EQ(g_calls.size(), 2u);
    EXPECT_FALSE(engine.IsFullscreen());
    engine.SetCallback(ecModeChanged, nullptr);
}

TEST_F(EngineTest, ScreenshotsAreNumberedTgaFilesOncePerPress)
{
    const std::string& folder = GetUserDataDir().path;
    // Old screenshots are removed first so the numbering starts at 0.
    for (const std::string& name : plat::ListFiles(folder, ".tga"))
        std::remove((folder + name).c_str());

    plat::Keys().OnKey(kcSysRq, true);
    // The key is held for four ticks but only one file is written.
    for (int tick = 0; tick < 4; ++tick)
        Frame(0xFF102030);
    plat::Keys().OnKey(kcSysRq, false);
    ASSERT_EQ(plat::ListFiles(folder, ".tga"), (std::vector<std::string>{"00000000.tga"}));

    std::string data = ReadFileText(folder + "00000000.tga");
    // An 18-byte header, then 800*600 pixels of 4 bytes each.
    ASSERT_EQ(data.size(), 18u + 800u * 600u * 4u);
    const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x03, 0x58, 0x02, 32, 0x08};
    EXPECT_EQ(data.substr(0, 18), std::string(reinterpret_cast<const char*>(header), 18));
    // Blue, green, red, alpha of the first pixel of the bottom row.
    EXPECT_EQ(static_cast<unsigned char>(data[18]), 0x30);
    EXPECT_EQ(static_cast<unsigned char>(data[19]), 0x20);
    EXPECT_EQ(static_cast<unsigned char>(data[20]), 0x10);
    EXPECT_EQ(static_cast<unsigned char>(data[21]), 0xFF);

    WriteFileText(folder + "00000007.tga", "x");
    WriteFileText(folder + "shot.tga", "x");
    // With 00000000.tga and 00000007.tga present the next number is 8; shot.tga is not a numbered
    // name and does not count.
    EXPECT_EQ(NextScreenshotNumber(folder), 8);
    for (const std::string& name : plat::ListFiles(folder, ".tga"))
        std::remove((folder + name).c_str());
    EXPECT_EQ(NextScreenshotNumber(folder), 0);
}

TEST(EngineTga, BottomRowComesFirst)
{
    TempDir dir;
    // Row 0 holds 1 and 2, row 1 holds 3 and 4, and each low byte is the blue byte written to the
    // file.
    std::vector<std::uint32_t> pixels = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    ASSERT_TRUE(WriteTga32(dir.File("a.tga"), 2, 2, pixels));
    std::string data = ReadFileText(dir.File("a.tga"));
    ASSERT_EQ(data.size(), 18u + 16u);
    // Bottom row first: pixel 3 at offset 18, pixel 4 at 22, then the top row's pixel 1 at 26.
    EXPECT_EQ(data[18], 3);
    EXPECT_EQ(data[22], 4);
    EXPECT_EQ(data[26], 1);
    EXPECT_FALSE(WriteTga32(dir.File("missing/b.tga"), 2, 2, pixels));
    // 3x3 needs nine pixels but four are given, so nothing is written.
    EXPECT_FALSE(WriteTga32(dir.File("c.tga"), 3, 3, pixels));
}

TEST(EngineWindow, ARenderResetAfterTheEngineIsGoneReachesNothing)
{
    auto engine = std::make_unique<CEngineCore>();
    ASSERT_TRUE(engine->Init("Kelmirane", "Kelmirane", true));
    // The engine is destroyed while its window's event pump lives on.
    engine.reset();
    // The desktop's event pump outlives every engine: a reset queued now must not call into the old one.
    ASSERT_TRUE(PushRenderDeviceReset());
    plat::Message msg;
    // Draining the pump delivers the queued reset; the test passes if that delivery reaches no
    // destroyed engine.
    while (plat::GetSdlMessagePump().Peek(msg))
    {
    }
}
