#include "Project/City/Construction.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Support/construction_folder.h"
#include "Support/expect_throw.h"
#include "Support/fake_input.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/plain_texture.h"
#include "Support/scoped_cwd.h"
#include "Support/scoped_global.h"
#include "Support/temp_dir.h"

namespace
{

// Type 10 has two levels. Level 0, 10 px right of the origin: a 20 x 20 base picture whose hit outline is
// the middle 10 x 10, smoking at once; a highlight picture; a show effect with a two-frame animation and a
// flame that waits for the show. Level 1 is one base picture further right. Type 20 has two still base
// pictures, each the one layout of its group, every layout over after one cycle.
const char* kDepot = R"(<Constructions>
  <Construction type="10">
    <Update offset_x="10">
      <Resource type="2" amount="30"/>
      <Layer id="1" type="0"><graphics texture="Textures\Plain.tga" width="20" height="20">
        <animation file="Settings\Hit.xml"/></graphics><Pyro alias="Smoke"/></Layer>
      <Layer id="2" type="1" offset_x="-4"><graphics texture="Textures\Plain.tga" width="28" height="24"/></Layer>
      <Layer id="3" type="2"><graphics texture="Textures\Plain.tga" width="20" height="20">
        <animation file="Settings\Flash.xml"/></graphics></Layer>
      <Layer id="4" type="2"><Pyro alias="Smoke"/></Layer>
      <Description page="3"/>
    </Update>
    <Update offset_x="50">
      <Layer id="1" type="0"><graphics texture="Textures\Plain.tga" width="30" height="10"/></Layer>
    </Update>
  </Construction>
  <Construction type="20">
    <Update>
      <Layer id="1" type="0"><graphics texture="Textures\Plain.tga" width="20" height="20"/></Layer>
      <Layer id="2" type="0"><graphics texture="Textures\Plain.tga" width="20" height="20"/></Layer>
      <Layouts>
        <Layout group_id="1" base="1" probability="100"><layer id="1"/></Layout>
        <Layout group_id="2" base="1" probability="100"><layer id="2"/></Layout>
      </Layouts>
    </Update>
  </Construction>
</Constructions>)";

const char* kHit = "<Animation><Frame tex_rect='0 0 4 4' poly='4 -1 -1 1 -1 1 1 -1 1'/></Animation>";
const char* kFlash = "<Animation><Frame tex_rect='0 0 4 4' delay='1'/><Frame tex_rect='0 0 4 4' delay='1'/>"
                     "</Animation>";
const char* kParticles = "<Particles><Emitter name=\"Smoke\" rate=\"20\" life=\"1\"/></Particles>";

// A construction of type 10 on a headless engine with the depot, pictures and particle file in the test's
// folder. Frames draw, then step the animation, as the city does.
class ConstructionTest : public HeadlessEngineTest, protected ConstructionFolder
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        MakePlainGameFolder(dir.Path());
        std::filesystem::create_directories(dir.File("Settings/Bases"));
        WriteFileText(dir.File("Settings/Bases/Constructions.xml"), kDepot);
        WriteFileText(dir.File("Settings/Hit.xml"), kHit);
        WriteFileText(dir.File("Settings/Flash.xml"), kFlash);
        WriteFileText(dir.File("Particles.xml"), kParticles);
        ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), dir.File("Particles.xml")));
        depot.Load();
    }
    void TearDown() override
    {
        construction.Clear();
        ShutdownParticleLibrary();
    }

    void Frame()
    {
        ASSERT_TRUE(engine.BeginScene());
        construction.Draw();
        ASSERT_TRUE(engine.EndScene());
        construction.UpdateAnimation();
    }

    unsigned Alpha(int layer) const
    {
        return construction.GetLayers()[static_cast<size_t>(layer)].picture->GetAlpha(0);
    }

    CConstruction construction;
};

} // namespace

TEST_F(ConstructionTest, CreatePlacesTheLayersOfTheLevel)
{
    construction.Create(10, 0, 100.0f, 50.0f, false);
    EXPECT_FALSE(construction.IsBuilt());
    EXPECT_EQ(construction.GetHelpPage(), 3);
    EXPECT_EQ(construction.GetPrice(), (std::vector<std::pair<int, int>>{{2, 30}}));
    EXPECT_EQ(construction.GetWidth(), 28.0f);
    EXPECT_EQ(construction.GetHeight(), 24.0f);
    EXPECT_EQ(construction.GetLeft(), 0.0f);
    EXPECT_EQ(construction.GetRight(), 34.0f);
    const std::vector<ConstructionLayerView>& layers = construction.GetLayers();
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[1].picture->GetLeft(), 106.0f);
    EXPECT_EQ(Alpha(0), 255u);
    EXPECT_EQ(Alpha(1), 0u);
    EXPECT_FALSE(layers[2].picture->IsAnimationPlaying());
    // The smoke of the base rises at once; the show's waits for the show.
    EXPECT_TRUE(layers[0].particles->HasEmitters());
    EXPECT_FALSE(layers[3].particles->HasEmitters());
    EXPECT_EQ(layers[3].picture, nullptr);

    construction.MoveBy(-30.0f, 5.0f);
    EXPECT_EQ(construction.GetX(), 70.0f);
    EXPECT_EQ(layers[1].picture->GetLeft(), 76.0f);
    EXPECT_EQ(layers[1].picture->GetTop(), 55.0f);
}

// The base rises 2 a frame from nothing while the highlight blinks in and out twice at 8 a frame; the
// construction is then idle with its base full and its highlight gone.
TEST_F(ConstructionTest, ShowFadesTheBaseInAndBlinksTheHighlightTwice)
{
    construction.Create(10, 0, 100.0f, 50.0f, false);
    construction.Upgrade(true);
    EXPECT_TRUE(construction.IsBuilt());
    EXPECT_EQ(construction.GetLevel(), 0);
    ASSERT_EQ(construction.GetState(), CConstruction::kShow);
    EXPECT_TRUE(construction.IsBuildShowing());
    EXPECT_TRUE(construction.GetLayers()[2].picture->IsAnimationPlaying());
    EXPECT_TRUE(construction.GetLayers()[3].particles->HasEmitters());

    struct Probe
    {
        int frame;
        unsigned base;
        unsigned highlight;
        int blinks;
    };
    const std::vector<Probe> probes = {
        {1, 2, 8, 2},      {32, 64, 255, 2},  {33, 66, 255, 1},  {65, 130, 0, 1},  {66, 132, 0, 1},
        {98, 196, 255, 1}, {99, 198, 255, 0}, {128, 255, 23, 0}, {131, 255, 0, 0},
    };
    int frame = 0;
    for (const Probe& p : probes)
    {
        while (frame < p.frame)
        {
            Frame();
            ++frame;
        }
        SCOPED_TRACE(p.frame);
        EXPECT_EQ(construction.GetState(), CConstruction::kShow);
        EXPECT_EQ(Alpha(0), p.base);
        EXPECT_EQ(Alpha(1), p.highlight);
        EXPECT_EQ(construction.GetBlinksLeft(), p.blinks);
    }
    Frame();
    EXPECT_EQ(construction.GetState(), CConstruction::kIdle);
    EXPECT_FALSE(construction.IsBuildShowing());
    EXPECT_EQ(Alpha(0), 255u);
    EXPECT_EQ(Alpha(1), 0u);
}

// A highlight fades in at 8 a frame while the mouse stays. Leaving after the full fade-in ends it at once;
// leaving during it jumps the highlight to full and fades it out before the construction goes idle.
TEST_F(ConstructionTest, HighlightEndsWhenTheMouseLeaves)
{
    struct Case
    {
        int frames_over;
        int frames_to_idle;
    };
    for (const Case c : {Case{33, 1}, Case{10, 34}})
    {
        SCOPED_TRACE(c.frames_over);
        construction.Create(10, 0, 100.0f, 50.0f, true);
        input.mouse.SetPos(120, 60);
        construction.SetState(CConstruction::kHighlighted);
        for (int i = 0; i < c.frames_over; ++i)
            Frame();
        EXPECT_TRUE(construction.IsHovered());
        EXPECT_EQ(construction.GetState(), CConstruction::kHighlighted);
        EXPECT_EQ(Alpha(1), std::min(8u * static_cast<unsigned>(c.frames_over), 255u));

        input.mouse.SetPos(300, 300);
        for (int i = 1; i < c.frames_to_idle; ++i)
        {
            Frame();
            EXPECT_EQ(construction.GetState(), CConstruction::kHighlighted);
        }
        Frame();
        EXPECT_EQ(construction.GetState(), CConstruction::kIdle);
        EXPECT_FALSE(construction.IsHighlightWanted());
        EXPECT_EQ(Alpha(1), 0u);
    }
}

// Only the hit outline counts, not the picture's rectangle, and only while the construction is built and on
// the screen.
TEST_F(ConstructionTest, HoveredOnlyInsideTheHitOutline)
{
    struct Case
    {
        const char* name;
        float x;
        bool built;
        int mouse_x;
        bool hovered;
    };
    // The base picture of a construction at 100 spans 110..130 across and 50..70 down, its
    // outline 115..125 and 55..65.
    const std::vector<Case> cases = {
        {"inside the outline", 100.0f, true, 122, true},
        {"in the picture, outside the outline", 100.0f, true, 113, false},
        {"beside the picture", 100.0f, true, 140, false},
        {"not built", 100.0f, false, 122, false},
        {"right of the screen", 2000.0f, true, 2022, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        construction.Create(10, 0, c.x, 50.0f, c.built);
        input.mouse.SetPos(c.mouse_x, 60);
        ASSERT_TRUE(engine.BeginScene());
        construction.Draw();
        ASSERT_TRUE(engine.EndScene());
        EXPECT_EQ(construction.IsHovered(), c.hovered);
    }
}

// The player's record may hold a level past the depot's last: the construction shows the last level with a
// warning and an upgrade there keeps it.
TEST_F(ConstructionTest, LevelsStopAtTheLastOfTheDepot)
{
    LogWatch log;
    construction.Create(10, 0, 100.0f, 50.0f, false);
    construction.Upgrade(false);
    EXPECT_EQ(construction.GetLevel(), 0);
    EXPECT_EQ(construction.GetState(), CConstruction::kIdle);
    construction.Upgrade(false);
    EXPECT_EQ(construction.GetLevel(), 1);
    ASSERT_EQ(construction.GetLayers().size(), 1u);
    EXPECT_EQ(construction.GetLayers()[0].picture->GetLeft(), 150.0f);
    EXPECT_TRUE(log.Problems().empty());

    construction.Upgrade(true);
    EXPECT_EQ(construction.GetLevel(), 1);
    EXPECT_EQ(construction.GetState(), CConstruction::kShow);
    EXPECT_EQ(log.Problems().size(), 1u);

    construction.Create(10, 7, 100.0f, 50.0f, true);
    EXPECT_EQ(construction.GetLevel(), 1);
    EXPECT_EQ(log.Problems().size(), 2u);

    EXPECT_THROW_TEXT(construction.Create(11, 0, 0.0f, 0.0f, false), std::runtime_error,
                      "Can't get construction upgrade data");
}

// A change of group plays the show; a new layout in the same group does not.
TEST_F(ConstructionTest, LayoutCyclingIntoAnotherGroupPlaysTheShow)
{
    SeedRandom(31);
    construction.Create(20, 0, 100.0f, 50.0f, true);
    int changes = 0;
    for (int frame = 0; frame < 300 && changes < 2; ++frame)
    {
        const int group = construction.GetLayouts().GetCurrentGroup();
        construction.SetState(CConstruction::kIdle);
        Frame();
        const bool changed = construction.GetLayouts().GetCurrentGroup() != group;
        changes += changed ? 1 : 0;
        EXPECT_EQ(construction.GetState(), changed ? CConstruction::kShow : CConstruction::kIdle);
        EXPECT_FALSE(construction.IsBuildShowing()) << "the city never waits on a layout's show";
        const int active = construction.GetLayouts().GetCurrentGroup();
        EXPECT_EQ(construction.GetLayers()[static_cast<size_t>(active)].type, ConstructionLayer::kBase);
        EXPECT_EQ(construction.GetLayers()[static_cast<size_t>(1 - active)].type,
                  ConstructionLayer::kBase + 4);
    }
    EXPECT_EQ(changes, 2);
}

namespace
{

ConstructionLayout Layout(int group_id, bool base, int probability, int min_cycles, int max_cycles,
                          std::map<int, int> layer_ids)
{
    ConstructionLayout layout;
    layout.group_id = group_id;
    layout.base = base;
    layout.probability = probability;
    layout.min_cycles = min_cycles;
    layout.max_cycles = max_cycles;
    layout.layer_ids = std::move(layer_ids);
    return layout;
}

ConstructionLayouts Layouts(std::vector<ConstructionLayout> layouts)
{
    ConstructionLayouts result;
    result.has_layouts = true;
    for (const ConstructionLayout& layout : layouts)
        if (std::find(result.group_ids.begin(), result.group_ids.end(), layout.group_id) ==
            result.group_ids.end())
            result.group_ids.push_back(layout.group_id);
    result.layouts = std::move(layouts);
    return result;
}

// Layers without pictures: two bases, a highlight and a show effect that starts inactive.
std::vector<ConstructionLayerView> Layers()
{
    std::vector<ConstructionLayerView> layers(4);
    layers[0].type = 0;
    layers[1].type = 0;
    layers[2].type = 1;
    layers[3].type = 6;
    return layers;
}

std::vector<int> Types(const std::vector<ConstructionLayerView>& layers)
{
    std::vector<int> types;
    for (const ConstructionLayerView& layer : layers)
        types.push_back(layer.type);
    return types;
}

} // namespace

// The chosen layout's layers are the only active ones, whichever layout the generator picks.
TEST(LayoutCycler, ChooseActivatesTheLayersOfTheChosenLayout)
{
    const ConstructionLayouts layouts = Layouts({
        Layout(1, true, 50, 0, 0, {{0, 1}}),
        Layout(1, false, 50, 0, 0, {{1, 2}, {2, 3}, {3, 4}}),
    });
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        LayoutCycler cycler;
        cycler.Init(layouts);
        std::vector<ConstructionLayerView> layers = Layers();
        cycler.Choose(layers, false);
        const std::vector<int> expected =
            cycler.GetCurrentLayout() == 0 ? std::vector<int>{0, 4, 5, 6} : std::vector<int>{4, 0, 1, 2};
        EXPECT_EQ(Types(layers), expected);
        EXPECT_EQ(cycler.GetCycles(), 0);
    }
}

// Without a base layout the fallback is layout 1 on a change of group and 0 otherwise; a group too small for
// it takes its last layout.
TEST(LayoutCycler, FallbackStaysInsideTheGroup)
{
    struct Case
    {
        const char* name;
        std::vector<ConstructionLayout> layouts;
        bool change_group;
        int group;
        int layout;
    };
    const std::vector<Case> cases = {
        {"no base, same group",
         {Layout(1, false, 0, 0, 0, {{0, 1}}), Layout(1, false, 0, 0, 0, {{1, 2}})},
         false,
         0,
         0},
        {"only layout is the current one", {Layout(1, false, 100, 0, 0, {{0, 1}})}, false, 0, 0},
        {"no base, new group",
         {Layout(1, true, 0, 0, 0, {{0, 1}}), Layout(2, false, 0, 0, 0, {{0, 1}}),
          Layout(2, false, 0, 0, 0, {{1, 2}})},
         true,
         1,
         1},
        {"new group of one layout",
         {Layout(1, true, 0, 0, 0, {{0, 1}}), Layout(2, false, 0, 0, 0, {{1, 2}})},
         true,
         1,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SeedRandom(9);
        LayoutCycler cycler;
        cycler.Init(Layouts(c.layouts));
        std::vector<ConstructionLayerView> layers = Layers();
        cycler.Choose(layers, c.change_group);
        EXPECT_EQ(cycler.GetCurrentGroup(), c.group);
        EXPECT_EQ(cycler.GetCurrentLayout(), c.layout);
    }
}

// A layout plays at least past its min cycles and is replaced once it reaches its max.
TEST(LayoutCycler, StepChoosesAgainAfterTheMaxCycles)
{
    LayoutCycler cycler;
    cycler.Init(Layouts({Layout(1, false, 100, 2, 3, {{0, 1}})}));
    std::vector<ConstructionLayerView> layers = Layers();
    SeedRandom(5);
    EXPECT_FALSE(cycler.Step(layers));
    EXPECT_FALSE(cycler.Step(layers));
    EXPECT_EQ(cycler.GetCycles(), 2);
    EXPECT_FALSE(cycler.Step(layers));
    EXPECT_EQ(cycler.GetCycles(), 0);
    EXPECT_EQ(Types(layers), (std::vector<int>{0, 4, 5, 6}));
}

// One seed replays one sequence of layouts and groups.
TEST(LayoutCycler, SeededGeneratorReplaysTheSequence)
{
    const ConstructionLayouts layouts = Layouts({
        Layout(1, true, 30, 0, 2, {{0, 1}}),
        Layout(1, false, 70, 0, 2, {{1, 2}}),
        Layout(2, true, 50, 0, 1, {{2, 3}}),
        Layout(2, false, 50, 1, 3, {{0, 1}, {3, 4}}),
    });
    auto run = [&layouts]()
    {
        SeedRandom(77);
        LayoutCycler cycler;
        cycler.Init(layouts);
        std::vector<ConstructionLayerView> layers = Layers();
        std::vector<std::pair<int, int>> seen;
        for (int i = 0; i < 200; ++i)
        {
            cycler.Step(layers);
            seen.emplace_back(cycler.GetCurrentGroup(), cycler.GetCurrentLayout());
        }
        return seen;
    };
    const std::vector<std::pair<int, int>> first = run();
    EXPECT_EQ(run(), first);
    bool both_groups = false;
    for (const auto& [group, layout] : first)
        both_groups = both_groups || group == 1;
    EXPECT_TRUE(both_groups);
}
