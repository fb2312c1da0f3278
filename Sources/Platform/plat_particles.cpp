/*
 * Reads particle effects from an XML definition file and runs emitters that spawn, move and draw
 * their particles as textured quads. Particles::Load turns each /Particles/Emitter element into a
 * checked ParticleEffect through EffectReader, loading each texture once per normalised path and
 * using a generated soft dot where none can be used. The library data is shared by the library and
 * every emitter it creates, so effects and pixels outlive Unload for emitters still alive. Device
 * textures and the one vertex buffer exist only between SetDevice and ReleaseDeviceObjects;
 * without them an emitter still ages and spawns but draws nothing. Render spawns what is due and
 * draws, and Advance ages, moves and drops particles.
 */
#include "Platform/plat_particles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "Platform/plat_image.h"
#include "Platform/plat_system.h"
#include "Platform/plat_xml.h"

namespace plat
{

namespace
{

// Limits that keep one bad line of the definition file from stalling the game or an effect from never
// ending.
constexpr float kMaxRate = 2000.0f;    // particles per second
constexpr int kMaxBurst = 2000;        // particles at once
constexpr float kMaxLife = 30.0f;      // seconds one particle may live
constexpr float kMaxDuration = 600.0f; // seconds a finite emitter may emit
// Render counts the particles alive against this before spawning, so an emitter never holds more
// than this many.
constexpr int kMaxParticles = 4096;    // living particles of one emitter
constexpr float kMaxSpeed = 5000.0f;   // pixels per second
constexpr float kMaxSize = 1024.0f;    // pixels
constexpr int kFallbackSize = 32;      // the soft dot drawn where a texture is missing

// A value picked at random between lo and hi for each particle; lo equal to hi gives a fixed
// value, and ReadRange keeps lo no greater than hi.
struct Range
{
    float lo = 0.0f;
    float hi = 0.0f;
};

struct Rgba
{
    // Ordered as the eight hex digits of "colors" are read, alpha first: "FF00FF00" is opaque
    // green.
    float a, r, g, b; // 0..255
};

// A picture loaded once and shared by every effect that names it; the pixels stay in memory, so a
// texture can be made again each time a device is set, and `device` is null while there is none.
struct TextureSlot
{
    std::string path;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::unique_ptr<ParticleTexture> device;
};

} // namespace

// One effect of the definition file, with every value already checked.
struct ParticleEffect
{
    std::string name;
    std::shared_ptr<TextureSlot> texture;
    // The rectangle of the texture the quads show, as fractions of its width and height; the
    // defaults show the whole texture.
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    ParticleBlend blend = ParticleBlend::Alpha;
    float rate = 0.0f;     // particles per second while emitting
    int burst = 0;         // particles at the start
    float duration = 0.0f; // seconds of emission at the rate; 0 = endless
    Range life{1.0f, 1.0f};
    Range speed;
    Range angle{0.0f, 360.0f}; // degrees, 0 up, clockwise
    Range spin;                // degrees per second
    float gravityX = 0.0f;
    float gravityY = 0.0f;
    float radius = 0.0f; // particles start anywhere within this distance of the drawing position
    // Sizes spread evenly over a particle's life and interpolated between; Read leaves it with at
    // least one entry.
    std::vector<float> sizes{16.0f};
    // Colour stops spread over the life like the sizes; the default fades from opaque white to
    // fully transparent white.
    std::vector<Rgba> colors{{255, 255, 255, 255}, {0, 255, 255, 255}};
};

// Held through shared pointers by the library and by every emitter it made; the device is not
// owned and is cleared by ReleaseDeviceObjects.
struct ParticleLibraryData
{
    std::map<std::string, std::shared_ptr<const ParticleEffect>> effects;
    std::map<std::string, std::shared_ptr<TextureSlot>> textures; // by normalised path
    std::shared_ptr<TextureSlot> fallback;
    ParticleDevice* device = nullptr;
    std::unique_ptr<ParticleVertexBuffer> vertices;
    Particles::WarningHandler warn;
    // Advanced by one linear congruential step in each CreateEmitter call, giving each emitter its
    // starting state.
    std::uint32_t seed = 0x2545F491u;

    void Warn(const std::string& text) const
    {
        if (warn)
            warn(text);
    }
    void MakeDeviceObjects(TextureSlot& slot);
};

namespace
{

// Lowercases and turns backslashes into slashes, so "FX\Spark.PNG" and "fx/spark.png" find the
// same texture slot.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// A white dot that fades out towards its rim.
std::shared_ptr<TextureSlot> MakeSoftDot()
{
    auto slot = std::make_shared<TextureSlot>();
    slot->path = "<soft dot>";
    slot->width = slot->height = kFallbackSize;
    slot->pixels.resize(kFallbackSize * kFallbackSize);
    // The centre in pixel coordinates: 15.5 for a 32-pixel side, so the dot is symmetric.
    const float c = (kFallbackSize - 1) * 0.5f;
    for (int y = 0; y < kFallbackSize; ++y)
        for (int x = 0; x < kFallbackSize; ++x)
        {
            // 0 at the centre and 1 at the middle of each edge; the corners exceed 1 and clamp to
            // fully transparent.
            float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / c;
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            // Squaring softens the fall-off: halfway out, a is 0.5 and alpha is 0.25 * 255 + 0.5,
            // 64 after truncation.
            auto alpha = static_cast<std::uint32_t>(a * a * 255.0f + 0.5f);
            slot->pixels[y * kFallbackSize + x] = (alpha << 24) | 0x00FFFFFFu;
        }
    return slot;
}

// Numbers separated by blanks; false when any word is not a finite number.
bool ParseFloats(const std::string& text, std::vector<float>& out)
{
    out.clear();
    const char* p = text.c_str();
    while (true)
    {
        // Commas and tabs separate numbers too; text of only separators gives an empty list and
        // true.
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        if (!*p)
            return true;
        char* end = nullptr;
        float f = std::strtof(p, &end);
        // strtof also accepts "inf" and "nan", which isfinite then refuses.
        if (end == p || !std::isfinite(f))
            return false;
        out.push_back(f);
        p = end;
    }
}

bool ParseColors(const std::string& text, std::vector<Rgba>& out)
{
    out.clear();
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i >= text.size())
            break;
        size_t j = i;
        while (j < text.size() && std::isxdigit(static_cast<unsigned char>(text[j])))
            ++j;
        // Each colour must be exactly eight hex digits followed by a blank or the end: "FFFFFFFF,"
        // and seven-digit colours fail the whole list.
        if (j - i != 8 || (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))))
            return false;
        auto v = static_cast<std::uint32_t>(std::strtoul(text.substr(i, 8).c_str(), nullptr, 16));
        out.push_back(Rgba{static_cast<float>(v >> 24), static_cast<float>((v >> 16) & 255),
                           static_cast<float>((v >> 8) & 255), static_cast<float>(v & 255)});
        i = j;
    }
    // A blank list is refused as well, so the caller never keeps an empty colour list.
    return !out.empty();
}

// Reads the attributes of one Emitter element into an effect, warning about and mending every value that
// cannot be used.
class EffectReader
{
public:
    EffectReader(const ParticleLibraryData& data, const std::string& file, XmlNodePtr node,
                 ParticleEffect& effect)
        : _data(data), _file(file), _node(node), _effect(effect)
    {
    }

    void Read()
    {
        ReadBlend();
        float rate = Number("rate", 0.0f, 0.0f, kMaxRate);
        float burst = Number("burst", 0.0f, 0.0f, static_cast<float>(kMaxBurst));
        _effect.rate = rate;
        // Clamped to 0..2000 and truncated: "2.7" gives a burst of 2.
        _effect.burst = static_cast<int>(burst);
        // A negative duration must not read as 0, "endless": it emits its burst and nothing more.
        _effect.duration = Number("duration", 0.0f, -kMaxDuration, kMaxDuration);
        // Kept as read until here so the sign can be seen; both duration and rate are then zeroed.
        if (_effect.duration < 0.0f)
        {
            Warn("\"duration\" is negative; only the burst is emitted");
            _effect.duration = 0.0f;
            _effect.rate = 0.0f;
        }
        if (_effect.rate == 0.0f && _effect.burst == 0)
            Warn("emits no particles (both \"rate\" and \"burst\" are 0)");
        // The lower bound of 0.01 keeps 1 / life, stored as invLife by Spawn, at most 100.
        _effect.life = ReadRange("life", Range{1.0f, 1.0f}, 0.01f, kMaxLife);
        _effect.speed = ReadRange("speed", Range{}, -kMaxSpeed, kMaxSpeed);
        _effect.angle = ReadRange("angle", Range{0.0f, 360.0f}, -3600.0f, 3600.0f);
        _effect.spin = ReadRange("spin", Range{}, -36000.0f, 36000.0f);
        std::vector<float> gravity;
        if (ReadList("gravity", gravity))
        {
            if (gravity.size() == 2)
            {
                // Gravity is an acceleration in pixels per second per second, added to the
                // velocity in Advance.
                _effect.gravityX = std::clamp(gravity[0], -kMaxSpeed, kMaxSpeed);
                _effect.gravityY = std::clamp(gravity[1], -kMaxSpeed, kMaxSpeed);
            }
            else
                Warn("\"gravity\" needs two numbers; no gravity used");
        }
        _effect.radius = Number("radius", 0.0f, 0.0f, kMaxSize);
        std::vector<float> sizes;
        if (ReadList("size", sizes))
        {
            // An attribute with no numbers at all is refused, so sizes never ends up empty.
            bool ok = !sizes.empty();
            for (float& s : sizes)
            {
                ok = ok && s >= 0.0f;
                // Clamped even on the refused path; those values are then dropped with the whole
                // list.
                s = std::clamp(s, 0.0f, kMaxSize);
            }
            if (ok)
                _effect.sizes = sizes;
            else
                Warn("\"size\" needs sizes of 0 or more; 16 used");
        }
        std::string text;
        // ParseColors writes straight into the effect and clears it first, so a refused list must
        // be replaced here.
        if (XmlDocument::GetAttribute(_node, "colors", text) && !ParseColors(text, _effect.colors))
        {
            Warn("\"colors\" needs colours of eight hex digits; white fading out used");
            _effect.colors = {{255, 255, 255, 255}, {0, 255, 255, 255}};
        }
    }

    // The texture rectangle in texture pixels, when the element gives one.
    void ReadRect(const TextureSlot& texture)
    {
        std::vector<float> rect;
        if (!ReadList("rect", rect))
            return;
        const float w = static_cast<float>(texture.width);
        const float h = static_cast<float>(texture.height);
        // The four numbers are the left, top, right and bottom edges in texture pixels, not a
        // width and height; the right and bottom may equal the texture's size.
        if (rect.size() != 4 || rect[0] < 0 || rect[1] < 0 || rect[2] > w || rect[3] > h ||
            rect[0] >= rect[2] || rect[1] >= rect[3])
        {
            Warn("\"rect\" is not four numbers inside the texture; the whole texture used");
            return;
        }
        // On a 64 x 32 texture, "0 0 16 16" gives u1 = 0.25 and v1 = 0.5.
        _effect.u0 = rect[0] / w;
        _effect.v0 = rect[1] / h;
        _effect.u1 = rect[2] / w;
        _effect.v1 = rect[3] / h;
    }

    // Every message names the file and the emitter; the effect's name is set before any reader is
    // made.
    void Warn(const std::string& text) const
    {
        _data.Warn("Warning: particle file \"" + _file + "\", emitter \"" + _effect.name + "\": " + text);
    }

private:
    void ReadBlend()
    {
        std::string blend;
        // Absent or "alpha" gives Alpha; the comparison is case-sensitive, and an unknown word
        // leaves the effect's default, Alpha.
        if (!XmlDocument::GetAttribute(_node, "blend", blend) || blend == "alpha")
            _effect.blend = ParticleBlend::Alpha;
        else if (blend == "add")
            _effect.blend = ParticleBlend::Add;
        else
            Warn("unknown \"blend\" \"" + blend + "\"; alpha used");
    }

    // False when the attribute is absent or unusable (with a warning for the latter).
    bool ReadList(const char* name, std::vector<float>& values) const
    {
        std::string text;
        if (!XmlDocument::GetAttribute(_node, name, text))
            return false;
        if (!ParseFloats(text, values))
        {
            Warn(std::string("\"") + name + "\" is not a list of numbers; the default used");
            return false;
        }
        return true;
    }

    // Absent, unreadable or not a single number gives `def`; a number out of range is clamped
    // rather than replaced: a rate of 5000 becomes 2000.
    float Number(const char* name, float def, float lo, float hi) const
    {
        std::vector<float> v;
        if (!ReadList(name, v))
            return def;
        if (v.size() != 1)
        {
            Warn(std::string("\"") + name + "\" needs one number; the default used");
            return def;
        }
        if (v[0] < lo || v[0] > hi)
        {
            Warn(std::string("\"") + name + "\" out of range; kept within " + std::to_string(lo) + " to " +
                 std::to_string(hi));
            return std::clamp(v[0], lo, hi);
        }
        return v[0];
    }

    // One number (a fixed value) or two (a random pick between them).
    Range ReadRange(const char* name, Range def, float lo, float hi) const
    {
        std::vector<float> v;
        if (!ReadList(name, v))
            return def;
        if (v.size() != 1 && v.size() != 2)
        {
            Warn(std::string("\"") + name + "\" needs one or two numbers; the default used");
            return def;
        }
        // One number gives lo equal to hi, a fixed value; two in the wrong order are swapped, so
        // "5 2" means 2 to 5.
        Range r{v[0], v.back()};
        if (r.lo > r.hi)
            std::swap(r.lo, r.hi);
        if (r.lo < lo || r.hi > hi)
        {
            Warn(std::string("\"") + name + "\" out of range; kept within " + std::to_string(lo) + " to " +
                 std::to_string(hi));
            r.lo = std::clamp(r.lo, lo, hi);
            r.hi = std::clamp(r.hi, lo, hi);
        }
        return r;
    }

    // References to the caller's objects: the reader must not outlive the library data, the file
    // name and the effect it reads into.
    const ParticleLibraryData& _data;
    const std::string& _file;
    XmlNodePtr _node;
    ParticleEffect& _effect;
};

// Spawn places x and y at the drawing position passed to Render, and Draw adds the emitter's own
// position to them; age times invLife is the fraction of the life spent, from 0 to 1.
struct Particle
{
    float x, y;
    float vx, vy;
    float age;
    float invLife;
    float rotation; // degrees
    float spin;     // degrees per second
};

// Reads a picture file named in the game's data form from the disk as ARGB pixels: PNG, TGA, BMP, JPG or
// DDS.
bool LoadParticleImage(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels,
                       std::string& error)
{
    std::vector<char> bytes;
    if (!ReadWholeFile(ResolveDataPath(path), bytes) || bytes.empty())
    {
        error = "cannot read the file";
        return false;
    }
    Image image;
    DdsFormat format = DdsFormat::Unknown;
    // DDS is tried first; only NotDds sends the bytes on to the other decoders, and any other DDS
    // result refuses the file.
    DdsResult dds = DecodeDds(bytes.data(), bytes.size(), image, format);
    if (dds == DdsResult::NotDds)
    {
        if (!DecodePicture(bytes.data(), bytes.size(), image, error))
            return false;
    }
    else if (dds != DdsResult::Ok)
    {
        error = "a DDS file the game does not read";
        return false;
    }
    width = image.width;
    height = image.height;
    pixels = std::move(image.argb);
    return true;
}

// Negative, zero, NaN and infinite times all become 0, so a bad frame time neither moves particles
// backwards nor makes the due count explode.
inline float SanitizeTime(float t)
{
    return (t > 0.0f && std::isfinite(t)) ? t : 0.0f;
}

} // namespace

void ParticleLibraryData::MakeDeviceObjects(TextureSlot& slot)
{
    // A no-op without a device or when the slot already has its texture, which makes repeated
    // calls for a slot that is stored under several paths harmless, as the fallback can be.
    if (!device || slot.device)
        return;
    slot.device = device->CreateTexture(ParticleBitmap{slot.pixels.data(), slot.width, slot.height});
    if (!slot.device)
        throw ParticleError("the device cannot make the texture of \"" + slot.path + "\"");
}

// ---- Emitters ----------------------------------------------------------------------------------------

struct ParticleEmitter::State
{
    std::shared_ptr<ParticleLibraryData> data;
    std::shared_ptr<const ParticleEffect> effect;
    std::vector<Particle> particles;
    float x = 0.0f, y = 0.0f, z = 0.0f; // the emitter's own position
    float lastX = 0.0f, lastY = 0.0f;   // the previous drawing position, for smooth trails
    bool hasLast = false;
    // How many particles were due so far, burst and rate together; it also counts those skipped
    // for lack of room or while emission was off.
    double emitted = 0.0;
    float time = 0.0f; // the end of the last frame drawn, in the emitter's time
    std::uint32_t rng = 1;

    // The state must never be 0, where xorshift stays 0 forever; CreateEmitter sets its lowest bit
    // for that reason.
    float Random01()
    {
        // xorshift32: fast, and the same sequence for the same emitter on every run.
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        // The top 24 bits of the state scaled by 2^-24, giving a value in [0, 1).
        return static_cast<float>(rng >> 8) * (1.0f / 16777216.0f);
    }
    float Random(const Range& r) { return r.lo == r.hi ? r.lo : r.lo + (r.hi - r.lo) * Random01(); }

    bool Emitting() const
    {
        if (!effect)
            return false;
        // With a rate and no duration, the emitter emits forever, so IsActive never turns false.
        if (effect->rate > 0.0f && (effect->duration == 0.0f || time < effect->duration))
            return true;
        return emitted < effect->burst;
    }

    void Spawn(int count, float px, float py, float dt);
    void Draw();
};

namespace
{
// Main thread only, like the emitters themselves.
int g_LiveEmitters = 0;
} // namespace

ParticleEmitter::ParticleEmitter() : _state(std::make_unique<State>())
{
    ++g_LiveEmitters;
}

ParticleEmitter::~ParticleEmitter()
{
    --g_LiveEmitters;
}

// Counts every emitter constructed and not yet destroyed, including those whose effect was not
// found.
int ParticleEmitter::GetLiveCount()
{
    return g_LiveEmitters;
}

bool ParticleEmitter::IsActive() const
{
    return _state->Emitting() || !_state->particles.empty();
}

int ParticleEmitter::GetParticleCount() const
{
    return static_cast<int>(_state->particles.size());
}

void ParticleEmitter::GetPosition(float& x, float& y, float& z) const
{
    x = _state->x;
    y = _state->y;
    z = _state->z;
}

void ParticleEmitter::SetPosition(float x, float y, float z)
{
    _state->x = x;
    _state->y = y;
    _state->z = z;
}

void ParticleEmitter::Advance(float age, float dt)
{
    (void)age;
    State& s = *_state;
    // An emitter without an effect, or with no particles, has nothing to move.
    if (!s.effect || s.particles.empty())
        return;
    dt = SanitizeTime(dt);
    const float gx = s.effect->gravityX * dt;
    const float gy = s.effect->gravityY * dt;
    size_t kept = 0;
    for (size_t i = 0; i < s.particles.size(); ++i)
    {
        Particle p = s.particles[i];
        p.age += dt;
        // A particle is dropped before it moves: with a life of 2 seconds (invLife 0.5), age 1.9
        // plus a dt of 0.2 gives 1.05 and it goes.
        if (p.age * p.invLife >= 1.0f)
            continue;
        // Velocity is updated before the position, so gravity already acts on this frame's
        // movement.
        p.vx += gx;
        p.vy += gy;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.rotation += p.spin * dt;
        // Compacts in place: `kept` never passes `i`, so no particle is overwritten before it is
        // read.
        s.particles[kept++] = p; // keeps the drawing order, so overlapping particles never flicker
    }
    s.particles.resize(kept);
}

void ParticleEmitter::Render(float age, float dt, float x, float y, float z, bool emit)
{
    (void)z;
    State& s = *_state;
    if (!s.effect)
        return;
    dt = SanitizeTime(dt);
    age = SanitizeTime(age);
    const ParticleEffect& e = *s.effect;
    // Everything due from the start to the end of this frame: the burst, then the rate over the emission
    // time. Particles that could not be emitted (off, or over the limit) are not made up for later.
    const float end = age + dt;
    const float emitting = e.duration > 0.0f ? std::min(end, e.duration) : end;
    // With a burst of 10, a rate of 30, age 0.5 and dt 0.1: floor(30 * 0.6) = 18, so 28 particles
    // are due by the frame's end; if 25 were counted, 3 are spawned.
    const double due = e.burst + (e.rate > 0.0f ? std::floor(static_cast<double>(e.rate) * emitting) : 0.0);
    if (emit && due > s.emitted)
    {
        // Free room under kMaxParticles, never below zero, caps the spawn count.
        double room = kMaxParticles - static_cast<double>(s.particles.size());
        int count = static_cast<int>(std::min(due - s.emitted, std::max(room, 0.0)));
        if (count > 0)
            s.Spawn(count, x, y, dt);
    }
    // Advanced even when `emit` is false or the room ran out, so those particles are dropped
    // rather than spawned later.
    s.emitted = std::max(s.emitted, due);
    s.time = end;
    // The start of the next frame's trail in Spawn.
    s.lastX = x;
    s.lastY = y;
    s.hasLast = true;
    s.Draw();
}

void ParticleEmitter::State::Spawn(int count, float px, float py, float dt)
{
    const ParticleEffect& e = *effect;
    // Before the first Render there is no previous position, so every particle starts at the
    // current one.
    const float fromX = hasLast ? lastX : px;
    const float fromY = hasLast ? lastY : py;
    const bool turning = e.spin.lo != 0.0f || e.spin.hi != 0.0f;
    particles.reserve(particles.size() + count);
    for (int k = 0; k < count; ++k)
    {
        // Spread over the frame: a moving emitter leaves a continuous trail, not clumps a frame apart.
        const float f = static_cast<float>(k + 1) / static_cast<float>(count);
        const float early = (1.0f - f) * dt;
        Particle p;
        p.x = fromX + (px - fromX) * f;
        p.y = fromY + (py - fromY) * f;
        if (e.radius > 0.0f)
        {
            // The square root spreads the start points evenly over the disc's area rather than
            // crowding its centre.
            const float r = e.radius * std::sqrt(Random01());
            const float a = Random01() * 6.2831853f;
            p.x += r * std::cos(a);
            p.y += r * std::sin(a);
        }
        // Degrees to radians; angle 0 gives a velocity of (0, -v), up on screen, and 90 gives (v,
        // 0), right.
        const float a = Random(e.angle) * 0.017453292f;
        const float v = Random(e.speed);
        p.vx = std::sin(a) * v;
        p.vy = -std::cos(a) * v;
        p.x += p.vx * early;
        p.y += p.vy * early;
        p.age = early;
        p.invLife = 1.0f / Random(e.life);
        // A random starting rotation only for spinning particles; others stay upright.
        p.rotation = turning ? Random01() * 360.0f : 0.0f;
        p.spin = Random(e.spin);
        // A particle whose head start already exceeds its life is never added.
        if (p.age * p.invLife < 1.0f)
            particles.push_back(p);
    }
}

namespace
{

inline float Lerp(const std::vector<float>& stops, float t)
{
    // One stop is a fixed value over the whole life.
    if (stops.size() == 1)
        return stops[0];
    const float pos = t * static_cast<float>(stops.size() - 1);
    // `i` is capped at the last segment, so t = 1 lands on the last stop with f = 1; stops 4, 8, 2
    // at t = 0.75 give pos 1.5, i = 1 and 5.
    const size_t i = std::min(static_cast<size_t>(pos), stops.size() - 2);
    const float f = pos - static_cast<float>(i);
    return stops[i] + (stops[i + 1] - stops[i]) * f;
}

inline std::uint32_t LerpColor(const std::vector<Rgba>& stops, float t)
{
    Rgba c = stops[0];
    if (stops.size() > 1)
    {
        const float pos = t * static_cast<float>(stops.size() - 1);
        const size_t i = std::min(static_cast<size_t>(pos), stops.size() - 2);
        const float f = pos - static_cast<float>(i);
        const Rgba& a = stops[i];
        const Rgba& b = stops[i + 1];
        c = Rgba{a.a + (b.a - a.a) * f, a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
    }
    // Each channel is clamped to 0..255 and rounded before packing as ARGB.
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    return (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

} // namespace

void ParticleEmitter::State::Draw()
{
    ParticleDevice* dev = data ? data->device : nullptr;
    const TextureSlot* tex = effect->texture.get();
    // Without a device, a vertex buffer, a device texture or any particle, nothing is drawn; the
    // particles still live on.
    if (!dev || !data->vertices || !tex || !tex->device || particles.empty())
        return;
    const ParticleEffect& e = *effect;
    ParticleVertexBuffer& vb = *data->vertices;
    // Quads per lock: the buffer's vertex count over 4, capped by the device's limit per draw.
    const int capacity = std::min(vb.VertexCount() / 4, ParticleDevice::kMaxQuadsPerDraw);
    if (capacity <= 0)
        return;
    dev->SetTexture(tex->device.get());
    dev->SetBlend(e.blend);
    size_t next = 0;
    while (next < particles.size())
    {
        const int quads = static_cast<int>(std::min(particles.size() - next, static_cast<size_t>(capacity)));
        QuadVertex* v = vb.Lock();
        // A buffer that cannot be locked drops the rest of this frame's particles.
        if (!v)
            return;
        for (int q = 0; q < quads; ++q, v += 4)
        {
            const Particle& p = particles[next + q];
            const float t = std::min(p.age * p.invLife, 1.0f);
            const float half = Lerp(e.sizes, t) * 0.5f;
            const std::uint32_t color = LerpColor(e.colors, t);
            const float cx = x + p.x;
            const float cy = y + p.y;
            // Corner offsets of the square turned by the particle's rotation.
            float ax = half, ay = 0.0f; // half the top edge, pointing right
            if (p.rotation != 0.0f)
            {
                const float r = p.rotation * 0.017453292f;
                ax = half * std::cos(r);
                ay = half * std::sin(r);
            }
            // The top edge turned by 90 degrees, so the square keeps its corners in order:
            // top-left, top-right, bottom-right, bottom-left, matching the texture corners.
            const float bx = -ay, by = ax; // half the left edge, pointing down
            v[0] = QuadVertex{cx - ax - bx, cy - ay - by, z, color, e.u0, e.v0};
            v[1] = QuadVertex{cx + ax - bx, cy + ay - by, z, color, e.u1, e.v0};
            v[2] = QuadVertex{cx + ax + bx, cy + ay + by, z, color, e.u1, e.v1};
            v[3] = QuadVertex{cx - ax + bx, cy - ay + by, z, color, e.u0, e.v1};
        }
        vb.Unlock();
        dev->DrawQuads(vb, 0, quads);
        next += static_cast<size_t>(quads);
    }
}

// ---- The library -------------------------------------------------------------------------------------

Particles::Particles() : _data(std::make_shared<ParticleLibraryData>())
{
    // The soft dot exists from construction, so every effect without a usable texture always has
    // one.
    _data->fallback = MakeSoftDot();
}

Particles::~Particles()
{
    // Releases only what the library made on the device; the device itself is not owned.
    ReleaseDeviceObjects();
}

void Particles::SetWarningHandler(WarningHandler handler)
{
    _data->warn = std::move(handler);
}

void Particles::SetDevice(ParticleDevice* device)
{
    // Textures of an earlier device are released first.
    ReleaseDeviceObjects();
    if (!device)
        throw ParticleError("no graphics device");
    _data->device = device;
    // One buffer, sized for the largest batch Draw makes.
    _data->vertices = device->CreateVertexBuffer(ParticleDevice::kMaxQuadsPerDraw * 4);
    if (!_data->vertices)
    {
        _data->device = nullptr;
        throw ParticleError("the device cannot make the particles' vertex buffer");
    }
    try
    {
        _data->MakeDeviceObjects(*_data->fallback);
        for (auto& [path, slot] : _data->textures)
            _data->MakeDeviceObjects(*slot);
    }
    catch (const ParticleError&)
    {
        // On any failure every device object is released again.
        ReleaseDeviceObjects();
        throw;
    }
}

void Particles::ReleaseDeviceObjects()
{
    // Only device objects go; the pixels stay so that SetDevice can make them again.
    _data->fallback->device.reset();
    for (auto& [path, slot] : _data->textures)
        slot->device.reset();
    _data->vertices.reset();
    _data->device = nullptr;
}

void Particles::Load(const std::string& path)
{
    std::vector<char> bytes;
    if (!ReadWholeFile(ResolveDataPath(path), bytes))
        throw ParticleError("cannot read the particle file \"" + path + "\"");
    auto doc = std::make_unique<XmlDocument>();
    XmlParseError parseError;
    if (!doc->Parse(bytes.data(), bytes.size(), parseError))
        throw ParticleError("the particle file \"" + path + "\" does not parse: line " +
                            std::to_string(parseError.line) + ": " + parseError.reason);
    std::string queryError;
    // Only Emitter elements directly under a Particles root are read.
    std::vector<XmlNodePtr> nodes = doc->Select(doc->Root(), "/Particles/Emitter", false, queryError);
    if (nodes.empty())
        _data->Warn("Warning: particle file \"" + path + "\" has no \"Emitter\" elements");

    for (XmlNodePtr node : nodes)
    {
        auto effect = std::make_shared<ParticleEffect>();
        XmlDocument::GetAttribute(node, "name", effect->name);
        if (effect->name.empty())
        {
            _data->Warn("Warning: particle file \"" + path + "\": an \"Emitter\" without a name is skipped");
            continue;
        }
        EffectReader reader(*_data, path, node, *effect);
        // Checked against every effect already loaded, from this file or an earlier one, so the
        // first definition of a name wins.
        if (_data->effects.count(effect->name))
        {
            reader.Warn("defined twice; the first definition is kept");
            continue;
        }
        reader.Read();

        std::string texture;
        XmlDocument::GetAttribute(node, "texture", texture);
        effect->texture = _data->fallback; // without a texture, the soft dot
        if (!texture.empty())
        {
            std::string key = Lower(texture);
            auto found = _data->textures.find(key);
            if (found != _data->textures.end())
                effect->texture = found->second;
            else
            {
                auto slot = std::make_shared<TextureSlot>();
                slot->path = texture;
                std::string error;
                if (LoadParticleImage(texture, slot->width, slot->height, slot->pixels, error))
                {
                    // Can throw ParticleError out of Load; effects stored before this one stay
                    // loaded.
                    _data->MakeDeviceObjects(*slot);
                    _data->textures[key] = slot;
                    effect->texture = slot;
                }
                else
                {
                    reader.Warn("texture \"" + texture + "\" cannot be used (" + error +
                                "); a soft dot used");
                    // The failed path is remembered as the fallback, so the file is not read
                    // again; later effects naming it get the soft dot without a warning.
                    _data->textures[key] = _data->fallback;
                }
            }
            // A rectangle only makes sense in a loaded texture, so the soft dot always shows
            // whole.
            if (effect->texture != _data->fallback)
                reader.ReadRect(*effect->texture);
        }
        _data->effects[effect->name] = effect;
    }
}

void Particles::Unload()
{
    // Emitters already created keep their effects through shared pointers, but with the device
    // textures reset here they no longer draw, except those using the soft dot.
    _data->effects.clear();
    for (auto& [path, slot] : _data->textures)
        slot->device.reset();
    _data->textures.clear();
}

bool Particles::HasEffect(const std::string& name) const
{
    return _data->effects.count(name) != 0;
}

int Particles::GetEffectCount() const
{
    return static_cast<int>(_data->effects.size());
}

std::unique_ptr<ParticleEmitter> Particles::CreateEmitter(const std::string& name)
{
    auto emitter = std::make_unique<ParticleEmitter>();
    emitter->_name = name;
    auto found = _data->effects.find(name);
    // An unknown name still gives an emitter, one without an effect: Render and Advance do
    // nothing, and IsActive is false.
    if (found == _data->effects.end())
    {
        _data->Warn("Warning: particle emitter \"" + name + "\" not found");
        return emitter;
    }
    ParticleEmitter::State& s = *emitter->_state;
    s.data = _data;
    s.effect = found->second;
    // Every emitter its own sequence, and the same ones on every run.
    _data->seed = _data->seed * 1664525u + 1013904223u;
    // Setting the lowest bit keeps the xorshift state from ever being 0.
    s.rng = _data->seed | 1u;
    return emitter;
}

} // namespace plat
