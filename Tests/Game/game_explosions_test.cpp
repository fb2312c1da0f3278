#include "Game/game_explosions.h"

#include <algorithm>
#include <filesystem>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sprite.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/plain_texture.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// "Short" dies within the first frame; "Endless" emits until stopped.
const char kParticles[] = "<Particles>\n"
                          "  <Emitter name=\"Short\" burst=\"1\" life=\"0.05\"/>\n"
                          "  <Emitter name=\"Endless\" rate=\"50\" life=\"0.2\"/>\n"
                          "</Particles>\n";

// Three frames of two ticks each: one loop lasts six frames.
const char kFlash[] = "<Animation>\n"
                      "  <Frame tex_rect=\"0 0 2 2\" delay=\"2\"/>\n"
                      "  <Frame tex_rect=\"2 0 4 2\" delay=\"2\"/>\n"
                      "  <Frame tex_rect=\"0 2 2 4\" delay=\"2\"/>\n"
                      "</Animation>\n";

const char kFlashExplosion[] = "<Explosion alias=\"flash\"><graphics texture=\"Textures\\Plain.tga\" "
                               "width=\"33\" height=\"20\"><animation file=\"Settings\\Flash.xml\"/>"
                               "</graphics></Explosion>";

// The explosion manager on a headless engine, its files ("Settings\Explosions.xml", the particle file, an
// animation and a plain picture) in the test's folder; frames are 0.125 s long, so the 0.3 s that a dead
// emitter stays falls between two frames.
class ExplosionTest : public HeadlessEngineTest
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        MakePlainGameFolder(dir.Path());
        WriteFileText(dir.File("Settings/Flash.xml"), kFlash);
        WriteFileText(dir.File("Particles.xml"), kParticles);
        ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), dir.File("Particles.xml")));
        engine.SetFrameTime(0.125f);
    }
    void TearDown() override
    {
        DestroyExplosionManager();
        ShutdownParticleLibrary();
    }

    void Write(const std::string& body)
    {
        WriteFileText(dir.File("Settings/Explosions.xml"), "<Explosions>" + body + "</Explosions>");
    }

    void Frame(IExplosionManager& manager)
    {
        ASSERT_TRUE(engine.BeginScene());
        manager.Update();
        ASSERT_TRUE(engine.EndScene());
    }

    TempDir dir;
    ScopedWorkingDir cwd{dir.Path()};
    CFileSystem files{"Data.pak"};
    ScopedGlobal<CFileSystem> useFiles{g_FileSystem, &files};
    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
};

bool Contains(const std::list<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// The alias picks the description: the first of two with one alias, a particle one by its emitter; an
// unknown alias is logged and starts nothing, an empty one is silently ignored.
TEST_F(ExplosionTest, StartPicksTheFirstDescriptionOfTheAlias)
{
    Write("<Explosion alias=\"Short\" is_pyro=\"1\"/>" + std::string(kFlashExplosion) +
          "<Explosion alias=\"flash\" is_pyro=\"1\"/>"
          "<Explosion alias=\"Short\"><graphics texture=\"Textures\\Plain.tga\" width=\"4\" height=\"4\"/>"
          "</Explosion>");
    CExplosion manager;
    manager.Init();
    ASSERT_EQ(manager.GetDescs().size(), 2u);

    LogWatch watch;
    manager.Start("", 10.0f, 10.0f);
    EXPECT_TRUE(watch.NewRows().empty());
    manager.Start("nothing", 10.0f, 10.0f);
    EXPECT_EQ(watch.Problems(), std::vector<std::string>{"Explosion alias not found: 'nothing'"});
    EXPECT_TRUE(manager.GetRunningEmitters().empty());
    EXPECT_TRUE(manager.GetRunningSprites().empty());

    manager.Start("Short", 40.6f, 30.2f);
    ASSERT_EQ(manager.GetRunningEmitters().size(), 1u);
    EXPECT_TRUE(manager.GetRunningSprites().empty());
    float x = 0.0f;
    float y = 0.0f;
    EXPECT_TRUE(manager.GetEmitterPos(manager.GetRunningEmitters().front(), x, y));
    EXPECT_EQ(x, 40.0f);
    EXPECT_EQ(y, 30.0f);

    manager.Start("flash", 100.7f, 50.2f);
    EXPECT_EQ(manager.GetRunningEmitters().size(), 1u);
    ASSERT_EQ(manager.GetRunningSprites().size(), 1u);
    // Centred on the point by half its size in whole pixels.
    const CSprite& sprite = *manager.GetRunningSprites().front();
    EXPECT_EQ(sprite.GetLeft(), 84.0f);
    EXPECT_EQ(sprite.GetTop(), 40.0f);
    EXPECT_EQ(sprite.GetWidth(), 33.0f);
    EXPECT_EQ(watch.Problems().size(), 1u);
}

// Two starts of one sprite explosion are two sprites, each gone (and out of its batch) after its own loop.
TEST_F(ExplosionTest, SpriteExplosionsPlayOneLoopEach)
{
    Write(kFlashExplosion);
    CExplosion manager;
    manager.Init();
    const int loop = manager.FindDesc("flash")->animation.GetTotalDelay();
    ASSERT_GT(loop, 2);

    manager.Start("flash", 100.0f, 100.0f);
    const std::shared_ptr<CSprite> first = manager.GetRunningSprites().front();
    Frame(manager);
    Frame(manager);
    manager.Start("flash", 100.0f, 100.0f);
    const std::shared_ptr<CSprite> second = manager.GetRunningSprites().back();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->GetRenderer(), second->GetRenderer()) << "one batch for the explosion's texture";

    int first_gone = -1;
    int second_gone = -1;
    for (int frame = 3; frame <= 3 * loop && second_gone < 0; ++frame)
    {
        Frame(manager);
        const auto& running = manager.GetRunningSprites();
        if (first_gone < 0 && std::find(running.begin(), running.end(), first) == running.end())
            first_gone = frame;
        if (second_gone < 0 && std::find(running.begin(), running.end(), second) == running.end())
            second_gone = frame;
    }
    EXPECT_EQ(first_gone, loop);
    EXPECT_EQ(second_gone, loop + 2);
    EXPECT_EQ(first->GetRenderer(), nullptr);
    EXPECT_EQ(second->GetRenderer(), nullptr);
}

// A particle explosion stays in the running list for as long as the emitter set keeps its dead emitter,
// and leaves it in the frame the set lets the emitter go.
TEST_F(ExplosionTest, ParticleExplosionLeavesWithItsEmitter)
{
    Write("<Explosion alias=\"Short\" is_pyro=\"1\"/>");
    CExplosion manager;
    manager.Init();
    manager.Start("Short", 10.0f, 10.0f);
    const int id = manager.GetRunningEmitters().front();
    int frames = 0;
    while (Contains(manager.GetRunningEmitters(), id) && frames < 20)
    {
        Frame(manager);
        ++frames;
        EXPECT_EQ(Contains(manager.GetRunningEmitters(), id), manager.HasEmitter(id)) << "frame " << frames;
    }
    // It dies in the first frame and is let go once 0.3 s have passed since.
    EXPECT_EQ(frames, 4);
    EXPECT_FALSE(manager.HasEmitter(id));
}

// Clear stops everything at once: sprites, particle explosions and the emitters callers started by id.
// Such an emitter is never one of the running explosions.
TEST_F(ExplosionTest, ClearRemovesEverythingRunning)
{
    Write(std::string(kFlashExplosion) + "<Explosion alias=\"Endless\" is_pyro=\"1\"/>");
    CExplosion manager;
    manager.Init();
    manager.Start("flash", 50.0f, 50.0f);
    manager.Start("Endless", 50.0f, 50.0f);
    const int own = manager.StartEmitter("Endless", 5.0f, 5.0f);
    manager.MoveEmitter(own, 10.0f, 20.0f);
    float x = 0.0f;
    float y = 0.0f;
    EXPECT_TRUE(manager.GetEmitterPos(own, x, y));
    EXPECT_EQ(x, 15.0f);
    EXPECT_EQ(y, 25.0f);
    Frame(manager);
    EXPECT_FALSE(Contains(manager.GetRunningEmitters(), own));
    ASSERT_EQ(manager.GetRunningEmitters().size(), 1u);
    const std::weak_ptr<CSprite> sprite = manager.GetRunningSprites().front();

    manager.Clear();
    EXPECT_TRUE(manager.GetRunningSprites().empty());
    EXPECT_TRUE(manager.GetRunningEmitters().empty());
    EXPECT_FALSE(manager.GetEmitterSet()->HasEmitters());
    EXPECT_TRUE(sprite.expired());
    Frame(manager);
}

// The manager is made and loaded on first use and kept; destroyed, the next use reads the file again. A
// file that cannot be read leaves no manager behind.
TEST_F(ExplosionTest, GetMakesTheManagerOnceAndDestroyForgetsIt)
{
    EXPECT_THROW(GetExplosionManager(), std::runtime_error);
    EXPECT_EQ(g_ExplosionManager, nullptr);

    Write("<Explosion alias=\"Short\" is_pyro=\"1\"/>");
    IExplosionManager* manager = GetExplosionManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GetExplosionManager(), manager);
    EXPECT_EQ(g_ExplosionManager, manager);

    Write("<Explosion alias=\"Endless\" is_pyro=\"1\"/>");
    manager->Start("Endless", 0.0f, 0.0f);
    EXPECT_TRUE(dynamic_cast<CExplosion&>(*manager).GetRunningEmitters().empty()) << "read once per manager";

    DestroyExplosionManager();
    EXPECT_EQ(g_ExplosionManager, nullptr);
    auto& fresh = dynamic_cast<CExplosion&>(*GetExplosionManager());
    fresh.Start("Endless", 0.0f, 0.0f);
    EXPECT_EQ(fresh.GetRunningEmitters().size(), 1u);
}
