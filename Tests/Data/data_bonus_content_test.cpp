// The bonuses' content as the game ships it: their cursors, animated pictures, particle effects and sounds,
// and the bonus balls' look at each grade.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_cursor.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_texture.h"
#include "Engine/engine_xml.h"
#include "Platform/plat_gfx.h"
#include "Platform/plat_particles.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/Graph/GraphObj.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

class DataBonusContent : public HeadlessEngineTest
{
protected:
    // The pixels of a texture's rectangle that are not clear, and the mean x of their alpha within it.
    struct Coverage
    {
        int opaque = 0;
        float meanX = 0.0f;
    };

    Coverage CoverageOf(const std::string& texture, const FloatRect& rect)
    {
        Coverage result;
        TexturePtr t = textures.GetTexture(texture);
        std::vector<std::uint32_t> pixels_read;
        const std::uint32_t* pixels =
            plat::Gfx::ReadTexturePixels(t->GetDeviceTexture(), pixels_read) ? pixels_read.data() : nullptr;
        if (!pixels)
            return result;
        const int pitch = plat::Gfx::TextureWidth(t->GetDeviceTexture());
        float weight = 0.0f;
        for (int y = static_cast<int>(rect.top); y < static_cast<int>(rect.bottom); ++y)
            for (int x = static_cast<int>(rect.left); x < static_cast<int>(rect.right); ++x)
            {
                const std::uint32_t alpha = pixels[static_cast<size_t>(y) * pitch + x] >> 24;
                if (alpha == 0)
                    continue;
                ++result.opaque;
                weight += static_cast<float>(alpha);
                result.meanX += static_cast<float>(alpha) * (static_cast<float>(x) - rect.left);
            }
        if (weight > 0.0f)
            result.meanX /= weight;
        return result;
    }

    // The strongest alpha along the rectangle's one-pixel border. A picture cut from the atlas where it was
    // painted fades out before its edges; a rectangle that is off cuts across a picture.
    int EdgeAlpha(const std::string& texture, const FloatRect& rect)
    {
        TexturePtr t = textures.GetTexture(texture);
        std::vector<std::uint32_t> pixels_read;
        const std::uint32_t* pixels =
            plat::Gfx::ReadTexturePixels(t->GetDeviceTexture(), pixels_read) ? pixels_read.data() : nullptr;
        if (!pixels)
            return 0;
        const int pitch = plat::Gfx::TextureWidth(t->GetDeviceTexture());
        const int left = static_cast<int>(rect.left), top = static_cast<int>(rect.top);
        const int right = static_cast<int>(rect.right) - 1, bottom = static_cast<int>(rect.bottom) - 1;
        auto alpha = [&](int x, int y)
        { return static_cast<int>(pixels[static_cast<size_t>(y) * pitch + x] >> 24); };
        int strongest = 0;
        for (int x = left; x <= right; ++x)
            strongest = std::max({strongest, alpha(x, top), alpha(x, bottom)});
        for (int y = top; y <= bottom; ++y)
            strongest = std::max({strongest, alpha(left, y), alpha(right, y)});
        return strongest;
    }

    // The rectangle lies inside its texture, which loads.
    void ExpectInside(const std::string& texture, const FloatRect& rect)
    {
        TexturePtr t = textures.GetTexture(texture);
        ASSERT_NE(t->GetDeviceTexture(), nullptr) << texture;
        EXPECT_GT(rect.Width(), 0.0f);
        EXPECT_GT(rect.Height(), 0.0f);
        EXPECT_GE(rect.left, 0.0f);
        EXPECT_GE(rect.top, 0.0f);
        EXPECT_LE(rect.right, t->GetWidth());
        EXPECT_LE(rect.bottom, t->GetHeight());
    }
};

std::vector<std::string> Attributes(const char* file, const char* query, const char* attribute)
{
    std::vector<std::string> values;
    CXMLNodeList nodes = CXMLFile(file).SelectNodes(query);
    for (int i = 0; i < nodes.GetCount(); ++i)
        values.push_back(nodes[i].GetAttribute(attribute, ""));
    return values;
}

bool Contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Every picture cursor of "Mouse.xml" is selected without a complaint and shows a picture inside its
// texture that is not blank. Each targeted bonus has a cursor per grade, and every ball the clover can take
// its colour from (every ordinary and bonus ball type at every grade) has a cursor named by its graph type.
TEST_F(DataBonusContent, EveryCursorSelectsAndShowsAPicture)
{
    InGameFolder game;
    LogWatch watch;
    const std::vector<std::string> names = Attributes("Settings\\Mouse.xml", "//Mouse/Cursor", "name");

    std::vector<std::string> expected;
    for (const char* bonus : {"dynamite", "clover", "burner", "bag"})
        for (int grade = 1; grade <= 4; ++grade)
            expected.push_back(std::string(bonus) + "_" + std::to_string(grade));
    {
        CResourceStore resources;
        CBonusCreditStore credits;
        CLevelCfg level;
        ScopedGlobal<CResourceStore> useResources(g_Resources, &resources);
        ScopedGlobal<CBonusCreditStore> useCredits(g_BonusCredits, &credits);
        ScopedGlobal<CLevelCfg> useLevel(g_LevelCfg, &level);
        BallsDepot depot;
        std::set<int> colours;
        for (const auto* list : {&depot.GetBalls(), &depot.GetBonuses()})
            for (const BallType& record : *list)
                colours.insert(record.grade_graph_types.begin(), record.grade_graph_types.end());
        for (int graph_type : colours)
            expected.push_back(std::to_string(graph_type));
    }
    for (const std::string& name : expected)
        EXPECT_TRUE(Contains(names, name)) << "no cursor " << name;

    CCursor cursors;
    CXMLNodeList nodes = CXMLFile("Settings\\Mouse.xml").SelectNodes("//Mouse/Cursor");
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        const std::string name = nodes[i].GetAttribute("name", "");
        SCOPED_TRACE(name);
        if (CCursor::SystemCursorId(nodes[i].GetAttribute("hardware", "")) != 0)
            continue;
        EXPECT_TRUE(cursors.Select(name));
        GraphicsDesc desc;
        LoadGraphicsDesc(nodes[i], desc);
        ExpectInside(desc.texture, desc.tex_rect);
        EXPECT_GT(CoverageOf(desc.texture, desc.tex_rect).opaque, 40) << "the picture is blank";
    }
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The bonuses' animated pictures: every frame of one animation the same size, inside its texture and not
// blank. The wand's and the clover's changes play once and end within a second, since each wave of those
// bonuses waits for them; the flames, the bolt and its flash run until the bonus takes them away. Each flame
// is drawn heading the way it runs: a flame's head is its brightest, widest part.
TEST_F(DataBonusContent, BonusAnimationsFitTheirTextureAndTheChangesPlayOnce)
{
    InGameFolder game;
    LogWatch watch;
    struct Picture
    {
        const char* file;
        int width;
        int height;
        bool once;
    };
    const Picture pictures[] = {
        {"Settings\\Animations\\WandChange.xml", 64, 64, true},
        {"Settings\\Animations\\CloverChange.xml", 64, 64, true},
        {"Settings\\Animations\\BurnerFlameRight.xml", 36, 36, false},
        {"Settings\\Animations\\BurnerFlameLeft.xml", 36, 36, false},
        {"Settings\\Animations\\LightningJoint.xml", 48, 48, false},
        {"Settings\\Animations\\LightningBolt.xml", 40, 216, false},
    };
    const std::string texture = "Textures\\Bonuses.png";
    std::vector<float> flameMeanX;
    for (const Picture& picture : pictures)
    {
        SCOPED_TRACE(picture.file);
        CAnimation animation(&animations.GetAnimation(picture.file));
        ASSERT_GE(animation.GetFrameCount(), 4);
        float meanX = 0.0f;
        for (const AnimationFrame& frame : animation.GetFrames())
        {
            EXPECT_EQ(frame.texRect.Width(), static_cast<float>(picture.width));
            EXPECT_EQ(frame.texRect.Height(), static_cast<float>(picture.height));
            ExpectInside(texture, frame.texRect);
            Coverage coverage = CoverageOf(texture, frame.texRect);
            EXPECT_GT(coverage.opaque, 20) << "a blank frame";
            EXPECT_LE(EdgeAlpha(texture, frame.texRect), 24) << "a frame cut across its picture";
            meanX += coverage.meanX / static_cast<float>(animation.GetFrameCount());
        }
        if (picture.width == 36)
            flameMeanX.push_back(meanX);

        if (picture.once)
            animation.Play(1);
        else
            animation.Play();
        int ticks = 0;
        for (; animation.IsPlaying() && ticks < 600; ++ticks)
            animation.Tick();
        if (picture.once)
        {
            EXPECT_EQ(ticks, animation.GetTotalDelay());
            EXPECT_LE(ticks, 60);
        }
        else
        {
            EXPECT_EQ(ticks, 600) << "runs until taken away";
        }
    }
    ASSERT_EQ(flameMeanX.size(), 2u);
    EXPECT_GT(flameMeanX[0], 18.0f) << "the flame running right heads right";
    EXPECT_LT(flameMeanX[1], 18.0f) << "the flame running left heads left";
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// Every bonus ball shows its grade over the same ball in its own look, and a higher grade shows more: the
// layers of grades 1 to 4 are four different pictures, each covering more of the ball than the one before.
TEST_F(DataBonusContent, EachGradeOfABonusBallLooksDifferentAndShowsMore)
{
    InGameFolder game;
    LogWatch watch;
    CGraphObjBase balls(kBallsBaseFile);
    for (int resource = rtSandClock; resource <= rtBag; ++resource)
    {
        const int base = 100 + 10 * (resource - rtSandClock);
        SCOPED_TRACE(base);
        const GraphicsDesc& ball = balls.FindState(base, gosDefault)->layers.at(0);
        std::set<std::pair<float, float>> looks;
        int previous = 0;
        for (int grade = 1; grade <= 4; ++grade)
        {
            const std::vector<GraphicsDesc>& layers = balls.FindState(base + grade, gosDefault)->layers;
            ASSERT_EQ(layers.size(), 2u);
            EXPECT_EQ(layers[0].tex_rect, ball.tex_rect) << "the same ball at every grade";
            looks.insert({layers[1].tex_rect.left, layers[1].tex_rect.top});
            const int opaque = CoverageOf(layers[1].texture, layers[1].tex_rect).opaque;
            EXPECT_GT(opaque, previous) << "grade " << grade;
            previous = opaque;
        }
        EXPECT_EQ(looks.size(), 4u);
    }
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The bonuses' particle effects and samples are in the content under the names the bonus settings use, and
// the level's fanfare is there.
TEST_F(DataBonusContent, BonusEffectsAndSamplesExist)
{
    InGameFolder game;
    LogWatch watch;
    ulk::global_slot<CParticleSystem> particles(g_ParticleSystem, "the particle system");
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
    for (const char* name : {"Dynamite_Blast", "Burner_Flame_Left", "Burner_Flame_Right", "Wand_Sparkle",
                             "Clover_Burst", "SandClock_Trail", "bonus_grade_up", "ball_change"})
        EXPECT_TRUE(GetParticleLibrary()->HasEffect(name)) << name;
    ShutdownParticleLibrary();

    const std::vector<std::string> samples = Attributes("Settings\\Samples.xml", "//Samples/Sample", "alias");
    for (const char* sample : {"end_level", "bn_dynamite", "bn_magic_wand", "bn_lightning", "bn_clover",
                               "bn_sand_clock", "bn_burner", "bn_bag", "bn_mixer"})
        EXPECT_TRUE(Contains(samples, sample)) << sample;
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// Everything the bonus settings name is in the content: each grade's cursor is a cursor of "Mouse.xml",
// each sample a sample, each explosion and particle alias an effect, and each picture is one of the
// pictures its texture holds, drawn at its painted size, starting on the first frame of its animation.
TEST_F(DataBonusContent, EverythingTheBonusSettingsNameResolves)
{
    InGameFolder game;
    std::vector<char> bytes;
    if (!game.Files().ReadFile("Settings\\bonuses.xml", bytes))
        GTEST_SKIP() << "the content has no bonus settings";
    LogWatch watch;
    ulk::global_slot<CParticleSystem> particles(g_ParticleSystem, "the particle system");
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
    const std::vector<std::string> cursors = Attributes("Settings\\Mouse.xml", "//Mouse/Cursor", "name");
    const std::vector<std::string> samples = Attributes("Settings\\Samples.xml", "//Samples/Sample", "alias");
    CXMLNodeList nodes = CXMLFile("Settings\\bonuses.xml").SelectNodes("//Bonuses//*");
    ASSERT_GT(nodes.GetCount(), 0);
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        const CXMLNode node = nodes[i];
        const std::string element = node.GetName();
        SCOPED_TRACE(element);
        const std::string sample = node.GetAttribute("sample", "");
        EXPECT_TRUE(sample.empty() || Contains(samples, sample)) << sample;
        const std::string cursor = node.GetAttribute("cursor", "");
        EXPECT_TRUE(cursor.empty() || Contains(cursors, cursor)) << cursor;
        std::vector<std::string> effects = {node.GetAttribute("expl_alias", "")};
        if (element == "pyro" || element == "Pyro")
            effects.push_back(node.GetAttribute("alias", ""));
        else
            effects.push_back(node.GetAttribute("pyro", ""));
        for (const std::string& effect : effects)
            EXPECT_TRUE(effect.empty() || GetParticleLibrary()->HasEffect(effect)) << effect;
        if (!node.SelectNode("graphics").IsValid())
            continue;
        GraphicsDesc desc;
        LoadGraphicsDesc(node, desc);
        ExpectInside(desc.texture, desc.tex_rect);
        EXPECT_GT(CoverageOf(desc.texture, desc.tex_rect).opaque, 20) << "a blank picture";
        EXPECT_LE(EdgeAlpha(desc.texture, desc.tex_rect), 24) << "a picture cut across";
        // Drawn at the size it was painted.
        EXPECT_EQ(desc.width, static_cast<int>(desc.tex_rect.Width()));
        EXPECT_EQ(desc.height, static_cast<int>(desc.tex_rect.Height()));
        if (desc.animation_file.empty())
            continue;
        const CAnimation& animation = animations.GetAnimation(desc.animation_file);
        ASSERT_GE(animation.GetFrameCount(), 1) << desc.animation_file;
        EXPECT_EQ(animation.GetFrames().front().texRect, desc.tex_rect) << "starts on its first frame";
        for (const AnimationFrame& frame : animation.GetFrames())
            ExpectInside(desc.texture, frame.texRect);
    }
    ShutdownParticleLibrary();
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}
