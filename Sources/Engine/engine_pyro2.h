#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ulk.h"
#include "Platform/plat_particles.h"

// The game's side of the particle library: starting and stopping it with the game's one definition file,
// the graphics device it draws through, and sets of emitters that scenes own.

namespace Pyro2
{

// A particle texture on the graphics device; destroyed with the object.
class CTextureDx8 : public plat::ParticleTexture
{
public:
    CTextureDx8(plat::Gfx& gfx, plat::Texture* texture) : _gfx(gfx), _texture(texture) {}
    ~CTextureDx8() override;

    plat::Texture* GetTexture() const { return _texture; }
    // Blending belongs to the texture on this device: set it when it changes.
    void ApplyBlend(plat::Blend blend);

private:
    plat::Gfx& _gfx;
    plat::Texture* _texture;
    plat::Blend _blend = plat::Blend::Alpha; // what a new texture starts with
};

// A vertex buffer of the library: an array in memory that the device hands to the renderer, which copies
// what it draws, so the library may refill it at once.
class CVertexBufferDx8 : public plat::ParticleVertexBuffer
{
public:
    explicit CVertexBufferDx8(int vertexCount) : _vertices(static_cast<size_t>(vertexCount)) {}

    plat::QuadVertex* Lock() override
    {
        _locked = _vertices.data();
        return _locked;
    }
    void Unlock() override { _locked = nullptr; }
    int VertexCount() const override { return static_cast<int>(_vertices.size()); }
    const plat::QuadVertex* GetVertices() const { return _vertices.data(); }

private:
    std::vector<plat::QuadVertex> _vertices;
    plat::QuadVertex* _locked = nullptr;
};

// The graphics device the particle library draws through, over the engine's device (not owned). Every quad
// of one draw goes to the device as one indexed triangle list over a shared list of quad indices.
class CGraphicsDeviceDx8 : public plat::ParticleDevice
{
public:
    explicit CGraphicsDeviceDx8(plat::Gfx* gfx);

    std::unique_ptr<plat::ParticleTexture> CreateTexture(const plat::ParticleBitmap& bitmap) override;
    std::unique_ptr<plat::ParticleVertexBuffer> CreateVertexBuffer(int vertexCount) override;
    void SetBlend(plat::ParticleBlend blend) override { _blend = blend; }
    void SetTexture(plat::ParticleTexture* texture) override;
    void DrawQuads(plat::ParticleVertexBuffer& buffer, int first, int count) override;

    const std::vector<std::uint16_t>& GetQuadIndices() const { return _quadIndices; }
    int GetDrawCount() const { return _draws; }

private:
    plat::Gfx* _gfx;
    std::vector<std::uint16_t> _quadIndices;
    CTextureDx8* _texture = nullptr;
    plat::ParticleBlend _blend = plat::ParticleBlend::Alpha;
    int _draws = 0;
};

} // namespace Pyro2

// The running particle library and the device bridge it draws through. The game's one instance is built by
// the start-up sequence after the engine and published through g_ParticleSystem; the library itself starts
// once the graphics device exists (InitParticleLibrary) and stops at shut-down, or at the latest when the
// instance ends, which is before the engine and its device go.
class CParticleSystem : ulk::noncopyable
{
public:
    CParticleSystem() = default;
    ~CParticleSystem();

    // Starts the library on the device with the definition file, replacing a running one; logs and throws
    // "Pyro: particle library initialization failed." when the file or the device is unusable.
    void Start(plat::Gfx* device, const std::string& fileName);
    // Unloads the library and frees its device objects; nothing happens when it does not run.
    void Stop();
    // Around a reset or a switch of the graphics device.
    void ReleaseDevice();
    void RestoreDevice();

    // The running library and its device, or nullptr while the library does not run.
    plat::Particles* GetLibrary() const { return _library.get(); }
    Pyro2::CGraphicsDeviceDx8* GetDevice() const { return _device.get(); }

private:
    std::unique_ptr<plat::Particles> _library;
    std::unique_ptr<Pyro2::CGraphicsDeviceDx8> _device;
};

extern CParticleSystem* g_ParticleSystem;

// The game's calls on g_ParticleSystem. InitParticleLibrary throws std::logic_error when no particle system
// runs, and the particle system's own errors as CParticleSystem::Start does; the others do nothing then.
bool InitParticleLibrary(plat::Gfx* device, const std::string& fileName);
void ShutdownParticleLibrary();
// The library's device objects are released before the graphics device is reset or switched and restored
// afterwards.
void ReleaseParticleDevice();
void RestoreParticleDevice();
// The running library, or nullptr outside InitParticleLibrary ... ShutdownParticleLibrary.
plat::Particles* GetParticleLibrary();
Pyro2::CGraphicsDeviceDx8* GetParticleDevice();

// One emitter of a set: where it is drawn, when it was last seen active, when it started, and the library's
// emitter it owns.
struct PyroEmitterRec
{
    float x = 0.0f;
    float y = 0.0f;
    float last_alive = 0.0f;
    float start = 0.0f;
    std::unique_ptr<plat::ParticleEmitter> emitter;
};

// A set of particle emitters that belong together (a scene's explosions, a rocket, a construction's
// smoke), each known by an int id that is never reused. The owner adds emitters by name, moves them and
// renders the set once per frame; an emitter that has stopped is removed by itself 0.3 s later. Held by its
// owner through a shared pointer; every set must be gone before the particle library shuts down.
class CPyro2 : public ulk::object_chain<CPyro2>
{
public:
    CPyro2() = default;
    ~CPyro2();

    // Starts an emitter of the named effect drawn at (x, y); throws "Pyro emitters list is full!" once
    // every id has been used.
    int AddEmitter(const std::string& name, int x, int y);
    void KillEmitter(int id);
    void Clear();
    bool HasEmitters() const { return !_emitters.empty(); }
    bool HasEmitter(int id) const { return _emitters.count(id) != 0; }
    bool GetEmitterPos(int id, float& x, float& y) const;
    void SetEmitterPos(int id, float x, float y);
    void MoveEmitter(int id, float dx, float dy);
    void SetPosAll(float x, float y);
    void OffsetAll(float dx, float dy);
    // Moves the emitters themselves inside the library, their living particles with them; the drawing
    // positions stay.
    void ShiftEmitters(float dx, float dy);

    // Draws every emitter and keeps the active ones alive.
    void Render();
    // Draws every emitter but keeps alive only the one given (if active); the others go 0.3 s later.
    void RenderKeep(int id);
    void RenderKeepList(const std::vector<int>& ids);

    float GetClock() const { return _clock; }
    // The library's emitter of an id, or nullptr.
    const plat::ParticleEmitter* GetEmitter(int id) const;

    // Seconds an emitter stays after it was last seen active or kept.
    static constexpr float kAgeOut = 0.3f;

private:
    void Draw();
    void KeepAlive(PyroEmitterRec& rec);
    void AgeAndRestore();

    std::map<int, PyroEmitterRec> _emitters;
    std::int32_t _next_id = 0;
    float _clock = 0.0f;
};
