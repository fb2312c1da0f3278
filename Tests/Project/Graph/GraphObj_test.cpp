/*
 * Checks both halves of the graphics objects. CGraphObjBase reads an XML description into
 * per-graph-type maps of states, each with its layers and sound samples. CGraphObj turns one such
 * state into sprites registered with a render keeper. The base cases write files into a temporary
 * folder and watch the log and a fake sound keeper installed as the global. The object cases build
 * states by hand and check layer operations, state changes, sound queueing and the drawn pixels.
 */
#include "Project/Graph/GraphObj.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_sprite.h"
#include "Gui/gui_sound.h"
#include "Project/Graph/Effect.h"
#include "Support/fake_sound_keeper.h"
#include "Support/graph_fixture.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

using Calls = std::vector<std::string>;

// The description holds deliberate edge cases: a lowercase "dead" state, two DEAD states in one
// graph type, empty and missing sound names, a graph type 0, a missing graph type, and graph type
// 2 given twice.
const char* const kBase = R"(<?xml version="1.0"?>
<Base>
  <GraphObj graph_type="1">
    <State name="DEFAULT">
      <Layer><graphics texture="Textures\Balls.png" tex_rect="0 0 64 64" color="80FFFFFF"/></Layer>
      <sound file="pop"/>
      <sound file=""/>
      <sound/>
    </State>
    <State name="dead"><sound file="lower"/></State>
    <State name="DEAD" expl_alias="first"><sound file="one"/></State>
    <State name="DEAD" expl_alias="boom">
      <Layer><graphics texture="Textures\Balls.png" tex_rect="64 0 128 64"/></Layer>
      <Layer><graphics texture="Textures\Pips.png" tex_rect="0 0 64 64" angle="90"/></Layer>
      <sound file="two"/>
      <sound file="three"/>
    </State>
  </GraphObj>
  <GraphObj graph_type="0"><State name="DEFAULT"><sound file="zero"/></State></GraphObj>
  <GraphObj><State name="DEFAULT"/></GraphObj>
  <GraphObj graph_type="2"><State name="DEFAULT"/></GraphObj>
  <GraphObj graph_type="2"><State name="GLOW"/></GraphObj>
</Base>
)";

} // namespace

TEST(GraphObjBase, StateNamesAreExactAndUnknownValuesNameAnError)
{
    // Names match only in exact upper case; any other spelling, the empty one included, gives
    // gosUnknown. Each known value maps back to the same name.
    const std::vector<std::pair<std::string, int>> names = {{"DEFAULT", gosDefault},
                                                            {"CREATE", gosCreate},
                                                            {"MOVE", gosMove},
                                                            {"DEAD", gosDead},
                                                            {"EXPLOSION", gosExplosion},
                                                            {"SELECT", gosSelect},
                                                            {"MOUSE_OVER", gosMouseOver},
                                                            {"TIME_OUT", gosTimeOut},
                                                            {"GLOW", gosGlow},
                                                            {"dead", gosUnknown},
                                                            {"Glow", gosUnknown},
                                                            {"", gosUnknown}};
    for (const auto& [name, state] : names)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(StateTypeFromName(name), state);
        if (state != gosUnknown)
        {
            EXPECT_EQ(StateTypeName(state), name);
        }
    }
    // Values outside the named states, above the range or negative, give the fixed text "ERROR
    // STATE".
    EXPECT_STREQ(StateTypeName(9), "ERROR STATE");
    EXPECT_STREQ(StateTypeName(-1), "ERROR STATE");
}

TEST(GraphObjBase, ReadsStatesLoadsTheirSamplesAndWarnsAboutMisses)
{
    TempDir dir;
    WriteFileText(dir.File("Balls.xml"), kBase);
    FakeSoundKeeper sounds;
    // ScopedGlobal points g_SoundKeeper at the fake for this scope only, so every sample load is
    // recorded.
    ScopedGlobal<ISoundKeeper> useSounds(g_SoundKeeper, &sounds);
    LogWatch watch;
    CGraphObjBase base(dir.File("Balls.xml"), "Base", "GraphObj");
    // The file is well formed, so reading it reports no problems.
    EXPECT_EQ(watch.Problems(), Calls());

    // Every named sample is loaded, those of dropped states and entries too; empty names are skipped.
    EXPECT_EQ(sounds.Take(), (Calls{"LoadSample pop", "LoadSample lower", "LoadSample one", "LoadSample two",
                                    "LoadSample three", "LoadSample zero"}));

    // Graph type 0 (given or missing) is dropped; the later entry of a graph type replaces the earlier one.
    EXPECT_EQ(base.GetGraphTypes(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(base.HasState(2, gosGlow));
    EXPECT_FALSE(base.HasState(2, gosDefault));

    // "dead" is no state; the second "DEAD" replaced the first.
    const CGraphObjBase::StateMap* states = base.FindObject(1);
    ASSERT_NE(states, nullptr);
    // Only DEFAULT and DEAD remain, since "dead" is not a state name.
    EXPECT_EQ(states->size(), 2u);
    const GraphObjState* dead = base.FindState(1, gosDead);
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->type, gosDead);
    EXPECT_EQ(dead->expl_alias, "boom");
    // Samples keep the order in which they are written.
    EXPECT_EQ(dead->sounds, (Calls{"two", "three"}));
    ASSERT_EQ(dead->layers.size(), 2u);
    EXPECT_EQ(dead->layers[0].tex_rect.left, 64.0f);
    EXPECT_EQ(dead->layers[1].texture, "Textures\\Pips.png");
    EXPECT_EQ(dead->layers[1].angle, 90);
    const GraphObjState* normal = base.FindState(1, gosDefault);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->sounds, (Calls{"pop"}));
    EXPECT_EQ(normal->layers[0].color, 0x80FFFFFFu);
    EXPECT_EQ(normal->expl_alias, "");

    // The questions without a warning stay silent; the look-ups name the file, the type and the state.
    EXPECT_FALSE(base.HasObject(0));
    EXPECT_FALSE(base.HasObject(7));
    EXPECT_FALSE(base.HasState(7, gosDefault));
    EXPECT_TRUE(base.HasState(1, gosDead));
    EXPECT_EQ(watch.NewRows(), Calls());
    // FindObject and FindState on an unknown graph type write the same "No find object" line,
    // which is why it is expected twice.
    EXPECT_EQ(base.FindObject(7), nullptr);
    EXPECT_EQ(base.FindState(7, gosDead), nullptr);
    // A known type that lacks the state gets its own message naming the state.
    EXPECT_EQ(base.FindState(1, gosGlow), nullptr);
    const std::string file = dir.File("Balls.xml");
    EXPECT_EQ(watch.Problems(),
              (Calls{file + ": No find object with graph type 7", file + ": No find object with graph type 7",
                     file + ": No find state type GLOW in object graph type 1 "}));
}

TEST(GraphObjBase, AFileWithoutItsRootIsEmptyAndAMissingFileThrows)
{
    TempDir dir;
    WriteFileText(dir.File("Other.xml"), "<Other><GraphObj graph_type=\"1\"/></Other>");
    // Given only the path, the reader finds none of the root it looks for here, so it holds no
    // graph types.
    CGraphObjBase empty(dir.File("Other.xml"));
    EXPECT_TRUE(empty.GetGraphTypes().empty());
    LogWatch watch;
    EXPECT_EQ(empty.FindState(1, gosDefault), nullptr);
    EXPECT_TRUE(watch.Saw(dir.File("Other.xml") + ": No find object with graph type 1"));
    // A missing file throws, unlike a file without the matching root.
    EXPECT_THROW(CGraphObjBase(dir.File("Missing.xml")), std::runtime_error);
}

namespace
{

class GraphObjects : public GraphObjTest
{
protected:
    // The samples are named first and second, so PlaySound shows which index was picked.
    GraphObjState red = State(gosDefault, {Layer("red.tga", 0xFFFF0000, 0xFFFF0000)}, {"first", "second"});
    // A red bottom layer and a top layer whose left half is clear and right half blue.
    GraphObjState layered =
        State(gosDead, {Layer("red.tga", 0xFFFF0000, 0xFFFF0000), Layer("half.tga", 0x00000000, 0xFF0000FF)});
};

} // namespace

TEST_F(GraphObjects, ChangeStateKeepsCornerSizeAndAngleAndDropsTheEffect)
{
    // Constructing the object registers one sprite per layer of the state with keeper.
    CGraphObj obj(&red, 40, 40, &keeper, 0);
    EXPECT_EQ(obj.GetLayerCount(), 1u);
    EXPECT_EQ(obj.GetTag(), 1);
    float x = -1, y = -1;
    ASSERT_TRUE(obj.GetPos(0, x, y));
    EXPECT_EQ(x, 0.0f); // a new state stands at (0, 0) until its owner places it
    obj.SetSize(30, 20);
    obj.SetAngle(35);
    obj.SetPos(100, 50);
    auto fade = std::make_unique<CAlphaEffect>();
    fade->Start(nullptr, 0, 10);
    obj.SetEffect(std::move(fade));
    EXPECT_EQ(counter.GetCount(), 1);

    // ChangeState builds the new state's pictures and carries the position, size and angle over to
    // each new layer.
    obj.ChangeState(&layered, 1);
    EXPECT_EQ(obj.GetState(), &layered);
    EXPECT_EQ(obj.GetLayerCount(), 2u);
    // Here the effect is dropped, not finished as SetEffect does, and the counter still falls to
    // 0.
    EXPECT_FALSE(obj.HasEffect());
    EXPECT_EQ(counter.GetCount(), 0);
    for (int layer : {0, 1})
    {
        SCOPED_TRACE(layer);
        ASSERT_TRUE(obj.GetPos(layer, x, y));
        EXPECT_FLOAT_EQ(x, 100.0f);
        EXPECT_FLOAT_EQ(y, 50.0f);
        EXPECT_FLOAT_EQ(obj.GetWidth(layer), 30.0f);
        EXPECT_FLOAT_EQ(obj.GetHeight(layer), 20.0f);
        EXPECT_FLOAT_EQ(obj.GetAngle(layer), 35.0f);
        EXPECT_EQ(obj.GetAlpha(layer), 255u); // the dropped fade left no final value behind
    }
}

TEST_F(GraphObjects, LayerOperationsReachOneLayerAllOrNone)
{
    CGraphObj obj(&layered, 40, 40, &keeper, 0);
    // Layer 3 does not exist, so this SetAlpha and the SetRGB on layer 2 reach nothing. A valid
    // index reaches only that layer, and -1 reaches all.
    obj.SetAlpha(128, 3);
    obj.SetRGB(0x00FF00, 2);
    EXPECT_EQ(obj.GetAlpha(0), 255u);
    EXPECT_EQ(obj.GetAlpha(1), 255u);
    EXPECT_EQ(obj.GetSprite(0)->GetColor(), 0xFFFFFFFFu);
    obj.SetAlpha(128, 1);
    EXPECT_EQ(obj.GetAlpha(0), 255u);
    EXPECT_EQ(obj.GetAlpha(1), 128u);
    obj.SetAlpha(64, -1);
    obj.SetRGB(0x00FF00, 0);
    // SetRGB replaces only the colour bits and keeps the 0x40 alpha that SetAlpha(64, -1) wrote;
    // layer 1 stays white.
    EXPECT_EQ(obj.GetSprite(0)->GetColor(), 0x4000FF00u);
    EXPECT_EQ(obj.GetSprite(1)->GetColor(), 0x40FFFFFFu);

    // Queries of a layer that does not exist.
    float x = 7, y = 7;
    // An out-of-range layer reports false and leaves x and y untouched.
    EXPECT_FALSE(obj.GetPos(2, x, y));
    EXPECT_EQ(x, 7.0f);
    // Getters for a missing layer, negative or too large, return 0 or false instead of failing.
    EXPECT_EQ(obj.GetAlpha(2), 0u);
    EXPECT_EQ(obj.GetWidth(-1), 0.0f);
    EXPECT_EQ(obj.GetAngle(5), 0.0f);
    EXPECT_FALSE(obj.IsAnimationPlaying(2));

    obj.SetDepth(0.25f);
    EXPECT_EQ(obj.GetDepth(), 0.25f);
    // The depth reaches every layer's sprite.
    EXPECT_EQ(obj.GetSprite(1)->GetDepth(), 0.25f);
    // MoveBy shifts from the current corner at (0, 0).
    obj.MoveBy(5, -5);
    EXPECT_EQ(obj.GetX(1), 5.0f);
    EXPECT_EQ(obj.GetY(1), -5.0f);
}

TEST_F(GraphObjects, PlaySoundQueuesTheStateSampleOfAnIndexOrTheLast)
{
    FakeSoundKeeper sounds;
    ScopedGlobal<ISoundKeeper> useSounds(g_SoundKeeper, &sounds);
    CSoundManager manager;
    // PlaySound only queues the sample; manager.Update performs the queued play on the fake
    // keeper.
    ScopedGlobal<CSoundManager> useManager(g_SoundManager, &manager);
    CGraphObj obj(&red, 40, 40, &keeper, 0);
    const std::vector<std::pair<int, Calls>> cases = {
        {0, {"PlaySample first"}}, {1, {"PlaySample second"}}, {5, {"PlaySample second"}}, {-1, {}}};
    for (const auto& [index, played] : cases)
    {
        SCOPED_TRACE(index);
        obj.PlaySound(index);
        manager.Update();
        EXPECT_EQ(sounds.Take(), played);
    }
    obj.ChangeState(&layered, 0); // a state without samples
    obj.PlaySound(0);
    manager.Update();
    EXPECT_EQ(sounds.Take(), Calls());
}

TEST_F(GraphObjects, ChecksThrowForAMissingStateKeeperOrEffect)
{
    // Returns the runtime_error text, or "no throw", so each refusal can be matched exactly.
    auto message = [](auto&& f)
    {
        try
        {
            f();
        }
        catch (const std::runtime_error& e)
        {
            return std::string(e.what());
        }
        return std::string("no throw");
    };
    // The constructor refuses both a null state and a null keeper through verify checks.
    EXPECT_EQ(message([&] { CGraphObj obj(nullptr, 10, 10, &keeper, 0); }), "verify {action != NULL} failed");
    EXPECT_EQ(message([&] { CGraphObj obj(&red, 10, 10, nullptr, 0); }),
              "verify {_render_manager != NULL} failed");
    CGraphObj obj(&red, 10, 10, &keeper, 0);
    EXPECT_EQ(message([&] { obj.SetEffect(nullptr); }), "verify {effect.get() != NULL} failed");
    // SetState with a null state throws before any picture changes.
    EXPECT_EQ(message([&] { obj.SetState(nullptr, 10, 10, 0); }), "verify {action != NULL} failed");
    EXPECT_EQ(obj.GetState(), &red); // a refused state leaves the pictures alone
    EXPECT_EQ(obj.GetLayerCount(), 1u);
}

TEST_F(GraphObjects, RenderLayersDrawBottomFirstInTheirKeeperLayer)
{
    CGraphObj below(&red, 60, 60, &keeper, 0);
    below.SetPos(300, 100);
    // obj sits in keeper layer 2 and covers 80 x 40 from its corner at (100, 100).
    CGraphObj obj(&layered, 80, 40, &keeper, 2);
    obj.SetPos(100, 100);
    // There is one sprite for below's single layer and two for obj's, so entry 2 is obj's top
    // layer.
    ASSERT_EQ(keeper.GetEntryCount(), 3u);
    EXPECT_EQ(keeper.GetEntryLayer(2), 2);
    Frame();
    ExpectRgbNear(Pixel(110, 120), 255, 0, 0); // the clear half of the top layer shows the red one below
    // x = 170 falls in the right half of obj's 80-wide area, where the top layer is blue.
    ExpectRgbNear(Pixel(170, 120), 0, 0, 255);
    ExpectRgbNear(Pixel(330, 130), 255, 0, 0);
    // Nothing covers the gap between the two objects, so the background stays opaque black.
    EXPECT_EQ(Pixel(200, 120), 0xFF000000u);

    obj.SetAlpha(0, 1);
    below.SetAlpha(0);
    Frame();
    // With the top layer invisible, its right half shows the red layer beneath, and the
    // transparent below leaves black.
    ExpectRgbNear(Pixel(170, 120), 255, 0, 0);
    EXPECT_EQ(Pixel(330, 130), 0xFF000000u);
}
