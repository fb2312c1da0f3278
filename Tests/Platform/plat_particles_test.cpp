/*
 * Tests the particle library against a fake device. FakeDevice counts the textures it has created
 * and not yet freed, and records each DrawQuads call with its blend, its texture and a copy of its
 * vertices. The ParticlesTest fixture writes emitter definitions into a Particles.xml in a
 * temporary folder, loads it through plat::Particles and collects every warning text. Each test
 * gives the library the device, loads definitions, creates emitters by name and steps them with
 * Advance and Render. It then checks the recorded draws, the live texture count and the particle
 * counts.
 */
#include "Platform/plat_particles.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_core.h"
#include "Engine/engine_pyro2.h"
#include "Support/expect_throw.h"
#include "Support/temp_dir.h"

namespace
{

// A device that draws nothing and remembers what it was asked.
class FakeDevice : public plat::ParticleDevice
{
public:
    // Each texture raises its device's live count when it is made and lowers it when destroyed, so
    // live is the number of textures still held; the tests expect 0 after a failed SetDevice or
    // after ReleaseDeviceObjects.
    struct Texture : plat::ParticleTexture
    {
        explicit Texture(FakeDevice& owner, int w, int h) : device(owner), width(w), height(h)
        {
            ++device.live;
        }
        ~Texture() override { --device.live; }
        FakeDevice& device;
        int width, height;
    };
    struct Draw
    {
        int quads;
        plat::ParticleBlend blend;
        const Texture* texture;
        std::vector<plat::QuadVertex> vertices;
    };

    // Returning null while failTextures is set is how the tests make SetDevice throw.
    std::unique_ptr<plat::ParticleTexture> CreateTexture(const plat::ParticleBitmap& bitmap) override
    {
        if (failTextures)
            return nullptr;
        return std::make_unique<Texture>(*this, bitmap.width, bitmap.height);
    }
    std::unique_ptr<plat::ParticleVertexBuffer> CreateVertexBuffer(int vertexCount) override
    {
        // DrawQuads casts the buffer back to this type, so every buffer it draws from must have
        // come from here.
        return std::make_unique<Pyro2::CVertexBufferDx8>(vertexCount);
    }
    void SetBlend(plat::ParticleBlend b) override { blend = b; }
    void SetTexture(plat::ParticleTexture* t) override { texture = static_cast<Texture*>(t); }
    // Copies four vertices per quad, so a draw of quads 512 to 1023 copies vertices 2048 to 4095;
    // the blend and texture recorded are the ones set last before the call.
    void DrawQuads(plat::ParticleVertexBuffer& buffer, int first, int count) override
    {
        const plat::QuadVertex* v = static_cast<Pyro2::CVertexBufferDx8&>(buffer).GetVertices();
        draws.push_back(Draw{count, blend, texture,
                             std::vector<plat::QuadVertex>(v + first * 4, v + (first + count) * 4)});
    }

    // Total quads over every recorded draw, however they were split into batches.
    int QuadsDrawn() const
    {
        int n = 0;
        for (const Draw& d : draws)
            n += d.quads;
        return n;
    }

    int live = 0;
    bool failTextures = false;
    plat::ParticleBlend blend = plat::ParticleBlend::Alpha;
    Texture* texture = nullptr;
    std::vector<Draw> draws;
};

class ParticlesTest : public testing::Test
{
protected:
    ParticlesTest()
    {
        // Warnings go into the fixture's list, so tests can search them with Warned.
        library.SetWarningHandler([this](const std::string& text) { warnings.push_back(text); });
    }

    // Each call rewrites the same file and loads it again.
    void Load(const std::string& emitters)
    {
        WriteFileText(dir.File("Particles.xml"),
                      "<?xml version=\"1.0\"?>\n<Particles>\n" + emitters + "</Particles>\n");
        library.Load(dir.File("Particles.xml"));
    }

    bool Warned(const std::string& part) const
    {
        return std::any_of(warnings.begin(), warnings.end(),
                           [&](const std::string& w) { return w.find(part) != std::string::npos; });
    }

    // Runs an emitter frame by frame at 60 frames a second until it stops; the seconds it took, or -1 when
    // it is still active after `limit` seconds.
    static float RunUntilInactive(plat::ParticleEmitter& emitter, float limit)
    {
        const float dt = 1.0f / 60.0f;
        float age = 0.0f;
        while (age < limit)
        {
            // Advance, then Render with emission on at 400, 300. The age is raised before IsActive
            // is asked, so an emitter that stops in its first frame reports 1/60 s.
            emitter.Advance(age, dt);
            emitter.Render(age, dt, 400, 300, 0, true);
            age += dt;
            if (!emitter.IsActive())
                return age;
        }
        return -1.0f;
    }

    TempDir dir;
    FakeDevice device;
    plat::Particles library;
    std::vector<std::string> warnings;
};

} // namespace

TEST_F(ParticlesTest, UnreadableOrBrokenDefinitionFilesThrow)
{
    EXPECT_THROW_CONTAINING(library.Load(dir.File("Missing.xml")), plat::ParticleError, "Missing.xml")
        << "a missing file throws";
    WriteFileText(dir.File("Broken.xml"), "<Particles>\n<Emitter name=\"a\">\n</Particles>");
    EXPECT_THROW_CONTAINING(library.Load(dir.File("Broken.xml")), plat::ParticleError, "line 3")
        << "a broken file throws";
    // SetDevice refuses a null device and a device whose textures cannot be made; live back at 0
    // shows that no texture is left alive after the failure.
    EXPECT_THROW(library.SetDevice(nullptr), plat::ParticleError);
    device.failTextures = true;
    EXPECT_THROW(library.SetDevice(&device), plat::ParticleError);
    EXPECT_EQ(device.live, 0);
}

TEST_F(ParticlesTest, UnknownNameGivesAnInactiveEmitterThatDrawsNothing)
{
    library.SetDevice(&device);
    Load("<Emitter name=\"Glow\" rate=\"10\"/>\n");
    // An unknown name still yields an emitter, inactive, after a warning; Advance and Render on it
    // draw nothing.
    auto emitter = library.CreateEmitter("Nothing");
    EXPECT_TRUE(Warned("Warning: particle emitter \"Nothing\" not found"));
    EXPECT_FALSE(emitter->IsActive());
    emitter->Advance(0, 0.016f);
    emitter->Render(0, 0.016f, 10, 10, 0, true);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_TRUE(library.HasEffect("Glow"));
}

TEST_F(ParticlesTest, FiniteEffectsLiveTheirTimeAndEnd)
{
    library.SetDevice(&device);
    Load("<Emitter name=\"Burst\" burst=\"30\" life=\"0.5\" speed=\"100\"/>\n"
         "<Emitter name=\"Stream\" rate=\"120\" duration=\"1\" life=\"0.25\"/>\n"
         "<Emitter name=\"Endless\" rate=\"50\" life=\"0.2\"/>\n");
    // The message after << is built only when the check fails, that is, when warnings is not
    // empty, so front() has an element.
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    auto burst = library.CreateEmitter("Burst");
    EXPECT_TRUE(burst->IsActive()) << "a burst that has not been drawn yet is still to come";
    // One render with emission on releases the whole burst of 30.
    burst->Render(0, 1.0f / 60, 0, 0, 0, true);
    EXPECT_EQ(burst->GetParticleCount(), 30);
    EXPECT_NEAR(RunUntilInactive(*burst, 5), 0.5f, 0.04f);

    auto stream = library.CreateEmitter("Stream");
    // Stream emits for its 1 s duration and its last particles live 0.25 s more, so it ends near
    // 1.25 s.
    EXPECT_NEAR(RunUntilInactive(*stream, 5), 1.25f, 0.04f);

    auto endless = library.CreateEmitter("Endless");
    // With no duration it never stops, so the 10 s limit runs out and -1 comes back.
    EXPECT_EQ(RunUntilInactive(*endless, 10), -1.0f);
    // About rate x life particles alive at any time once it runs steadily.
    EXPECT_NEAR(endless->GetParticleCount(), 10, 2);
    // Turning emission off lets it die out, and turning it on later does not make up for the pause.
    float age = 10.0f;
    // Thirty frames at 1/60 s make half a second with emission off, longer than the 0.2 s life, so
    // every particle dies. At rate 50, making up the pause would add about 25 particles; the one
    // frame after emission returns allows at most one.
    for (int i = 0; i < 30; ++i, age += 1.0f / 60)
    {
        endless->Advance(age, 1.0f / 60);
        endless->Render(age, 1.0f / 60, 0, 0, 0, false);
    }
    EXPECT_EQ(endless->GetParticleCount(), 0);
    endless->Render(age, 1.0f / 60, 0, 0, 0, true);
    EXPECT_LE(endless->GetParticleCount(), 1);
}

TEST_F(ParticlesTest, NonsenseValuesAreWarnedAboutAndEveryFiniteEffectStillEnds)
{
    library.SetDevice(&device);
    struct Case
    {
        const char* element;
        const char* warning;
        float endsWithin; // seconds; 0: never active at all
    };
    const Case cases[] = {
        {"<Emitter name=\"NegativeLife\" burst=\"5\" life=\"-2\"/>", "\"life\" out of range", 0.1f},
        {"<Emitter name=\"Nothing\" rate=\"0\"/>", "emits no particles", 0.0f},
        {"<Emitter name=\"HugeBurst\" burst=\"1e9\" life=\"0.1\"/>", "\"burst\" out of range", 0.2f},
        {"<Emitter name=\"LongLife\" burst=\"1\" life=\"1e9\"/>", "\"life\" out of range", 30.1f},
        {"<Emitter name=\"NegativeTime\" rate=\"10\" duration=\"-5\" burst=\"1\" life=\"0.1\"/>",
         "\"duration\" is negative", 0.15f},
        {"<Emitter name=\"Words\" burst=\"many\" rate=\"x\"/>", "\"burst\" is not a list of numbers", 0.0f},
        {"<Emitter name=\"BadColour\" burst=\"1\" life=\"0.1\" colors=\"FFF red\"/>", "\"colors\"", 0.2f},
        {"<Emitter name=\"BadBlend\" burst=\"1\" life=\"0.1\" blend=\"glow\"/>", "unknown \"blend\"", 0.2f},
        {"<Emitter name=\"Missing\" burst=\"1\" life=\"0.1\" texture=\"Textures\\Nowhere.png\"/>",
         "texture \"Textures\\Nowhere.png\" cannot be used", 0.2f},
        {"<Emitter burst=\"1\"/>", "without a name", -1.0f},
    };
    std::string all;
    for (const Case& c : cases)
        all += std::string(c.element) + "\n";
    Load(all);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        EXPECT_TRUE(Warned(c.warning));
        // A negative endsWithin marks the unnamed emitter, which has no name to look up and is
        // checked only for its warning.
        if (c.endsWithin < 0)
            continue;
        // Takes the text between name=" and the next quote; 6 is the length of name=".
        std::string name(c.element);
        name = name.substr(name.find("name=\"") + 6);
        name = name.substr(0, name.find('"'));
        ASSERT_TRUE(library.HasEffect(name));
        auto emitter = library.CreateEmitter(name);
        // The 40 s limit is above the largest bound of 30.1 s, so -1 here means the effect never
        // ends. Cases with 0 stop in their first frame, at 1/60 s, which is inside the 0.05 s
        // margin.
        float ended = RunUntilInactive(*emitter, 40);
        EXPECT_GE(ended, 0.0f) << "a finite effect must end";
        EXPECT_LE(ended, c.endsWithin + 0.05f);
        // Even the burst of 1e9 must stay at or below 4096 live particles.
        EXPECT_LE(emitter->GetParticleCount(), 4096);
    }
    // A name used twice keeps its first definition.
    warnings.clear();
    // Of the two Twice elements, the first (burst 3) is kept, as the count after one render shows.
    Load("<Emitter name=\"Twice\" burst=\"3\"/><Emitter name=\"Twice\" burst=\"7\"/>\n");
    EXPECT_TRUE(Warned("defined twice"));
    auto twice = library.CreateEmitter("Twice");
    twice->Render(0, 0.01f, 0, 0, 0, true);
    EXPECT_EQ(twice->GetParticleCount(), 3);
}

TEST_F(ParticlesTest, DrawsInBatchesWithTheEffectsBlendAndSurvivesADeviceReset)
{
    library.SetDevice(&device);
    Load("<Emitter name=\"Sparks\" blend=\"add\" burst=\"1200\" life=\"5\" size=\"8\"/>\n");
    // The textures counted after Load are the ones SetDevice must create again after the reset.
    const int textures = device.live;
    EXPECT_GE(textures, 1);
    auto emitter = library.CreateEmitter("Sparks");
    emitter->Render(0, 0.016f, 100, 100, 0, true);
    ASSERT_EQ(device.draws.size(), 3u) << "1,200 quads in draws of at most 512";
    // 1200 quads split as 512 + 512 + 176; the add blend comes from the definition.
    EXPECT_EQ(device.draws[0].quads, 512);
    EXPECT_EQ(device.QuadsDrawn(), 1200);
    EXPECT_EQ(device.draws[2].blend, plat::ParticleBlend::Add);

    // While the device is reset the library holds no device objects and draws nothing, but its emitters
    // live on and draw again once the device is back.
    library.ReleaseDeviceObjects();
    // ReleaseDeviceObjects frees every texture the library made.
    EXPECT_EQ(device.live, 0);
    device.draws.clear();
    emitter->Advance(0.016f, 0.016f);
    emitter->Render(0.016f, 0.016f, 100, 100, 0, true);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_TRUE(emitter->IsActive());
    library.SetDevice(&device);
    EXPECT_EQ(device.live, textures);
    // The particles live 5 s, so all 1,200 are drawn again after the reset.
    emitter->Render(0.032f, 0.016f, 100, 100, 0, true);
    EXPECT_EQ(device.QuadsDrawn(), 1200);
}

TEST_F(ParticlesTest, OwnPositionMovesEveryParticleAndTheDrawingPositionOnlyNewOnes)
{
    library.SetDevice(&device);
    Load("<Emitter name=\"Still\" burst=\"1\" rate=\"0\" life=\"10\" speed=\"0\" size=\"10\" "
         "colors=\"FF102030\"/>\n");
    auto emitter = library.CreateEmitter("Still");
    auto centre = [&]
    {
        const std::vector<plat::QuadVertex>& v = device.draws.back().vertices;
        // Averages the top-left and bottom-right corners of the last drawn quad to get its centre.
        return std::make_pair((v[0].x + v[2].x) / 2, (v[0].y + v[2].y) / 2);
    };
    // Size 10 is the quad's full width, so drawn at 100, 100 its corners lie 5 to either side,
    // from 95 to 105.
    emitter->Render(0, 0.016f, 100, 100, 0, true);
    const std::vector<plat::QuadVertex>& v = device.draws.back().vertices;
    ASSERT_EQ(v.size(), 4u);
    // Corners in the order top-left, top-right, bottom-right, bottom-left, and the colour as given.
    EXPECT_FLOAT_EQ(v[0].x, 95);
    EXPECT_FLOAT_EQ(v[0].y, 95);
    EXPECT_FLOAT_EQ(v[1].x, 105);
    EXPECT_FLOAT_EQ(v[2].y, 105);
    EXPECT_FLOAT_EQ(v[3].x, 95);
    EXPECT_EQ(v[0].diffuse, 0xFF102030u);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[2].v, 1.0f);

    // Speed 0 and rate 0 keep the single particle where it was born, whatever drawing position is
    // passed later.
    emitter->Render(0.016f, 0.016f, 300, 300, 0, true);
    EXPECT_EQ(centre(), std::make_pair(100.0f, 100.0f)) << "the drawing position moved, the particle did not";
    // SetPosition shifts every particle, so the one born at 100, 100 is drawn at 150, 80.
    emitter->SetPosition(50, -20, 0);
    emitter->Render(0.032f, 0.016f, 300, 300, 0, true);
    EXPECT_EQ(centre(), std::make_pair(150.0f, 80.0f));
    float x, y, z;
    emitter->GetPosition(x, y, z);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, -20);
}

TEST_F(ParticlesTest, TexturesComeFromFilesOnceAndRectanglesPickAPart)
{
    std::vector<std::uint32_t> pixels(8 * 4, 0xFFFFFFFF);
    // An 8x4 sheet of opaque white texels.
    ASSERT_TRUE(WriteTga32(dir.File("Sheet.tga"), 8, 4, pixels));
    library.SetDevice(&device);
    // The second emitter names the same file in capitals and asks for a rectangle one texel wider
    // than the sheet.
    Load("<Emitter name=\"Right\" texture=\"" + dir.File("Sheet.tga") +
         "\" rect=\"4 0 8 4\" burst=\"1\"/>\n"
         "<Emitter name=\"Whole\" texture=\"" +
         dir.File("SHEET.TGA") + "\" rect=\"0 0 9 4\" burst=\"1\"/>\n");
    EXPECT_EQ(device.live, 2) << "the soft dot and the sheet, shared by both effects";
    EXPECT_TRUE(Warned("emitter \"Whole\": \"rect\" is not four numbers inside the texture"));
    struct Case
    {
        const char* name;
        float u0, u1;
    };
    // Right's rectangle 4 0 8 4 on the 8-wide sheet gives u from 4/8 = 0.5 to 8/8 = 1; Whole's
    // refused rectangle is drawn with the whole texture, u from 0 to 1.
    for (const Case& c : {Case{"Right", 0.5f, 1.0f}, Case{"Whole", 0.0f, 1.0f}})
    {
        SCOPED_TRACE(c.name);
        device.draws.clear();
        auto emitter = library.CreateEmitter(c.name);
        emitter->Render(0, 0.016f, 10, 10, 0, true);
        ASSERT_EQ(device.draws.size(), 1u);
        EXPECT_EQ(device.draws[0].texture->width, 8);
        const std::vector<plat::QuadVertex>& v = device.draws[0].vertices;
        EXPECT_FLOAT_EQ(v[0].u, c.u0);
        EXPECT_FLOAT_EQ(v[1].u, c.u1);
        EXPECT_FLOAT_EQ(v[2].v, 1.0f);
    }
}
