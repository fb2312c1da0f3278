#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "Platform/plat_gfx.h"

// The particle library: effects described in one XML definition file, emitters created by effect name,
// simulated and drawn in batches through a device that the game supplies.
namespace plat
{

// What the library throws when it cannot start: an unreadable or malformed definition file, or a device
// that cannot hold its objects.
class ParticleError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class ParticleBlend
{
    Alpha = 0, // over the picture by the particle's alpha
    Add = 1    // added to the picture: glows, sparks, fire
};

// ARGB pixels, row after row, handed to the device to become a texture.
struct ParticleBitmap
{
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// A texture the device made for the library. The library owns it and frees it on release.
class ParticleTexture
{
public:
    virtual ~ParticleTexture() = default;
};

// Quad corners the library fills and the device draws: four per quad, top-left, top-right, bottom-right,
// bottom-left, drawn as the triangles (0, 2, 3) and (0, 1, 2).
class ParticleVertexBuffer
{
public:
    virtual ~ParticleVertexBuffer() = default;
    // The whole buffer for writing; its earlier content is not kept.
    virtual QuadVertex* Lock() = 0;
    virtual void Unlock() = 0;
    virtual int VertexCount() const = 0;
};

// The drawing side the game supplies. Main thread only.
class ParticleDevice
{
public:
    // The most quads one draw may ask for.
    static constexpr int kMaxQuadsPerDraw = 512;

    virtual ~ParticleDevice() = default;
    // nullptr when the device cannot make the object.
    virtual std::unique_ptr<ParticleTexture> CreateTexture(const ParticleBitmap& bitmap) = 0;
    virtual std::unique_ptr<ParticleVertexBuffer> CreateVertexBuffer(int vertexCount) = 0;
    virtual void SetBlend(ParticleBlend blend) = 0;
    virtual void SetTexture(ParticleTexture* texture) = 0;
    // Draws `count` quads of the buffer from quad `first` on; nothing for a count of 0.
    virtual void DrawQuads(ParticleVertexBuffer& buffer, int first, int count) = 0;
};

struct ParticleLibraryData; // the loaded effects and device objects, shared with the emitters

// One running effect. Particles live in the emitter's space: the emitter's own position moves them all,
// while new ones start at the drawing position given to each draw. An emitter made for a name the
// definitions do not have is inactive from the start and draws nothing. Owned by whoever created it; it
// draws nothing while its library has no device, and nothing at all once the library is gone.
class ParticleEmitter
{
public:
    ParticleEmitter();
    ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // True while it still emits or any of its particles lives.
    bool IsActive() const;
    // First pass: ages and moves the living particles by `dt` seconds; `age` is the emitter's time since
    // it started.
    void Advance(float age, float dt);
    // Second pass: emits what falls due in this frame at the drawing position (when `emit` is on) and draws
    // every living particle.
    void Render(float age, float dt, float x, float y, float z, bool emit);
    void GetPosition(float& x, float& y, float& z) const;
    void SetPosition(float x, float y, float z);

    const std::string& GetName() const { return _name; }
    int GetParticleCount() const;
    // Emitters alive in the process, whoever owns them: a scene that leaves its effects behind shows here.
    static int GetLiveCount();

private:
    friend class Particles;
    struct State;
    std::string _name;
    std::unique_ptr<State> _state;
};

// The library: one per run, built at start-up. Load reads the definition file and every texture it names
// from the disk; SetDevice (at start-up and after every device reset) makes the device objects; emitters are
// made by name. Warnings about the content go to the warning handler.
class Particles
{
public:
    using WarningHandler = std::function<void(const std::string&)>;

    Particles();
    ~Particles();
    Particles(const Particles&) = delete;
    Particles& operator=(const Particles&) = delete;

    void SetWarningHandler(WarningHandler handler);
    // Makes the device objects through `device` for everything loaded, now and later. Throws ParticleError
    // for a missing device or one that cannot make them.
    void SetDevice(ParticleDevice* device);
    // Frees every device object; the library draws nothing until SetDevice.
    void ReleaseDeviceObjects();
    // Reads the definition file (a path in the game's data form, from the disk). Throws ParticleError when
    // it cannot be read or parsed; faults inside an effect are warned about and replaced by safe values.
    void Load(const std::string& path);
    // Forgets the effects; emitters still alive stop drawing.
    void Unload();

    bool HasEffect(const std::string& name) const;
    int GetEffectCount() const;
    // A new emitter of the named effect; for an unknown name a warning and an inactive emitter.
    std::unique_ptr<ParticleEmitter> CreateEmitter(const std::string& name);

private:
    std::shared_ptr<ParticleLibraryData> _data;
};

} // namespace plat
