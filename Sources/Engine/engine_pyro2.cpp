/*
 * Connects the particle library to the platform graphics layer and keeps sets of emitters on
 * screen. Pyro2::CGraphicsDeviceDx8 is the library's device: it wraps platform textures, holds
 * vertex buffers and turns quad draws into indexed triangle draws. CParticleSystem owns the
 * library and that bridge, and the free functions reach it through g_ParticleSystem, doing nothing
 * or throwing while it is null. CPyro2 is one set of emitters keyed by integer id, with its own
 * clock. Each Render call advances and draws every emitter, refreshes the ones kept alive, removes
 * the ones left idle too long and then restores the engine's device state.
 */
#include "Engine/engine_pyro2.h"

#include <algorithm>
#include <stdexcept>

#include "Engine/engine_core.h"
#include "Engine/engine_log.h"

namespace
{

plat::Blend ToGfx(plat::ParticleBlend blend)
{
    // Every library blend other than Add is drawn as alpha blending.
    return blend == plat::ParticleBlend::Add ? plat::Blend::Add : plat::Blend::Alpha;
}

} // namespace

namespace Pyro2
{

CTextureDx8::~CTextureDx8()
{
    // Destroys the texture through the Gfx it was created with, so that Gfx must outlive every
    // texture.
    _gfx.DestroyTexture(_texture);
}

void CTextureDx8::ApplyBlend(plat::Blend blend)
{
    // Repeated draws with the same blend skip the platform call.
    if (blend == _blend)
        return;
    _gfx.SetTextureBlend(_texture, blend);
    _blend = blend;
}

CGraphicsDeviceDx8::CGraphicsDeviceDx8(plat::Gfx* gfx) : _gfx(gfx)
{
    // Every draw indexes its quads from the start of this one list.
    _quadIndices.resize(static_cast<size_t>(kMaxQuadsPerDraw) * 6);
    for (int i = 0; i < kMaxQuadsPerDraw; ++i)
    {
        auto base = static_cast<std::uint16_t>(4 * i);
        std::uint16_t* idx = &_quadIndices[static_cast<size_t>(i) * 6];
        // Each quad's four vertices become two triangles, (0, 2, 3) and (0, 1, 2). For example,
        // quad 1 uses 4, 6, 7, 4, 5 and 6.
        idx[0] = base;
        idx[1] = static_cast<std::uint16_t>(base + 2);
        idx[2] = static_cast<std::uint16_t>(base + 3);
        idx[3] = base;
        idx[4] = static_cast<std::uint16_t>(base + 1);
        idx[5] = static_cast<std::uint16_t>(base + 2);
    }
}

std::unique_ptr<plat::ParticleTexture> CGraphicsDeviceDx8::CreateTexture(const plat::ParticleBitmap& bitmap)
{
    if (!_gfx || !bitmap.pixels || bitmap.width <= 0 || bitmap.height <= 0)
        return nullptr;
    plat::Texture* texture = _gfx->CreateTexture(bitmap.width, bitmap.height, bitmap.pixels);
    if (!texture)
        return nullptr;
    return std::make_unique<CTextureDx8>(*_gfx, texture);
}

std::unique_ptr<plat::ParticleVertexBuffer> CGraphicsDeviceDx8::CreateVertexBuffer(int vertexCount)
{
    if (vertexCount <= 0)
        return nullptr;
    return std::make_unique<CVertexBufferDx8>(vertexCount);
}

void CGraphicsDeviceDx8::SetTexture(plat::ParticleTexture* texture)
{
    // A texture not made by this bridge casts to null and is drawn untextured.
    _texture = dynamic_cast<CTextureDx8*>(texture);
}

void CGraphicsDeviceDx8::DrawQuads(plat::ParticleVertexBuffer& buffer, int first, int count)
{
    auto* vb = dynamic_cast<CVertexBufferDx8*>(&buffer);
    if (count <= 0 || first < 0 || !_gfx || !vb)
        return;
    // The index list only covers kMaxQuadsPerDraw quads, so longer requests draw just that many.
    count = std::min(count, kMaxQuadsPerDraw);
    // For example, first 2 and count 3 need 20 vertices; a smaller buffer makes the whole call
    // draw nothing.
    if ((first + count) * 4 > vb->VertexCount())
        return; // never read past the buffer
    plat::Texture* texture = nullptr;
    if (_texture)
    {
        _texture->ApplyBlend(ToGfx(_blend));
        texture = _texture->GetTexture();
    }
    _gfx->DrawTriangles(texture, vb->GetVertices() + static_cast<size_t>(first) * 4, count * 4,
                        _quadIndices.data(), count * 6);
    ++_draws;
}

} // namespace Pyro2

CParticleSystem* g_ParticleSystem = nullptr;

CParticleSystem::~CParticleSystem()
{
    Stop();
}

void CParticleSystem::Start(plat::Gfx* device, const std::string& fileName)
{
    // Stop tears down any previous library, so a failed load leaves the system stopped.
    Stop(); // a second start replaces the first
    auto library = std::make_unique<plat::Particles>();
    // Library warnings go into the game's log as warnings.
    library->SetWarningHandler([](const std::string& text) { GetLog().Warning("%s", text.c_str()); });
    auto bridge = std::make_unique<Pyro2::CGraphicsDeviceDx8>(device);
    try
    {
        library->SetDevice(bridge.get());
        library->Load(fileName);
    }
    catch (const plat::ParticleError& e)
    {
        library.reset(); // frees its device objects while the device still exists
        bridge.reset();
        GetLog().Error("Pyro exception: %s", e.what());
        throw std::runtime_error("Pyro: particle library initialization failed.");
    }
    // The members are set only after a successful load, so a half-loaded library is never
    // published.
    _library = std::move(library);
    _device = std::move(bridge);
    // The engine lets the library's device objects go around its resets; the steps act on the published
    // system and do nothing while it does not run.
    SetDeviceObjectHandlers(&ReleaseParticleDevice, &RestoreParticleDevice);
    GetLog().Info("Pyro particle library initialized.");
}

void CParticleSystem::Stop()
{
    if (!_library)
        return;
    // A set still alive keeps its emitters, which from now on draw nothing.
    VERIFY(CPyro2::chain_size() == 0);
    // The library is emptied and its device objects freed before it is destroyed, and the library
    // goes before the bridge it draws through.
    _library->Unload();
    _library->ReleaseDeviceObjects();
    _library.reset();
    _device.reset();
}

void CParticleSystem::ReleaseDevice()
{
    if (_library)
        _library->ReleaseDeviceObjects();
}

void CParticleSystem::RestoreDevice()
{
    if (!_library || !_device)
        return;
    try
    {
        // Hands the kept bridge to the library again after a device reset.
        _library->SetDevice(_device.get());
    }
    catch (const plat::ParticleError& e)
    {
        // The game goes on without particle effects rather than stop in the middle of a level.
        GetLog().Error("Pyro exception: %s", e.what());
    }
}

bool InitParticleLibrary(plat::Gfx* device, const std::string& fileName)
{
    // Start runs only on a system that already exists; otherwise it reports a logic_error. It
    // returns true whenever Start does not throw.
    if (!g_ParticleSystem)
        throw std::logic_error("the particle system is not running");
    g_ParticleSystem->Start(device, fileName);
    return true;
}

void ShutdownParticleLibrary()
{
    if (g_ParticleSystem)
        g_ParticleSystem->Stop();
}

void ReleaseParticleDevice()
{
    if (g_ParticleSystem)
        g_ParticleSystem->ReleaseDevice();
}

void RestoreParticleDevice()
{
    if (g_ParticleSystem)
        g_ParticleSystem->RestoreDevice();
}

plat::Particles* GetParticleLibrary()
{
    return g_ParticleSystem ? g_ParticleSystem->GetLibrary() : nullptr;
}

Pyro2::CGraphicsDeviceDx8* GetParticleDevice()
{
    return g_ParticleSystem ? g_ParticleSystem->GetDevice() : nullptr;
}

CPyro2::~CPyro2()
{
    Clear();
}

int CPyro2::AddEmitter(const std::string& name, int x, int y)
{
    // -1 is the last id, reached only after every other value has been handed out.
    if (_next_id == -1)
        throw std::runtime_error("Pyro emitters list is full!");
    PyroEmitterRec rec;
    rec.x = static_cast<float>(x);
    rec.y = static_cast<float>(y);
    // The age of a new emitter counts from its creation, not from its first draw.
    rec.last_alive = rec.start = _clock;
    plat::Particles* library = GetParticleLibrary();
    VERIFY(library != nullptr);
    // Without a library a default emitter is stored, so the id is still valid for the other calls.
    rec.emitter = library ? library->CreateEmitter(name) : std::make_unique<plat::ParticleEmitter>();
    const int id = _next_id;
    // Ids only grow, through every 32-bit value, and are never given twice.
    _next_id = static_cast<std::int32_t>(static_cast<std::uint32_t>(_next_id) + 1u);
    _emitters.emplace(id, std::move(rec));
    return id;
}

void CPyro2::KillEmitter(int id)
{
    // Erasing an unknown id does nothing.
    _emitters.erase(id);
}

void CPyro2::Clear()
{
    _emitters.clear();
}

bool CPyro2::GetEmitterPos(int id, float& x, float& y) const
{
    auto it = _emitters.find(id);
    if (it == _emitters.end())
        return false;
    x = it->second.x;
    y = it->second.y;
    return true;
}

void CPyro2::SetEmitterPos(int id, float x, float y)
{
    auto it = _emitters.find(id);
    if (it == _emitters.end())
        return;
    it->second.x = x;
    it->second.y = y;
}

void CPyro2::MoveEmitter(int id, float dx, float dy)
{
    auto it = _emitters.find(id);
    if (it == _emitters.end())
        return;
    it->second.x += dx;
    it->second.y += dy;
}

void CPyro2::SetPosAll(float x, float y)
{
    // The record's x and y are the offsets passed to Render; ShiftEmitters below moves the library
    // emitter's own position instead.
    for (auto& [id, rec] : _emitters)
    {
        rec.x = x;
        rec.y = y;
    }
}

void CPyro2::OffsetAll(float dx, float dy)
{
    for (auto& [id, rec] : _emitters)
    {
        rec.x += dx;
        rec.y += dy;
    }
}

void CPyro2::ShiftEmitters(float dx, float dy)
{
    for (auto& [id, rec] : _emitters)
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        // Only x and y are shifted; z is written back unchanged.
        rec.emitter->GetPosition(x, y, z);
        rec.emitter->SetPosition(x + dx, y + dy, z);
    }
}

const plat::ParticleEmitter* CPyro2::GetEmitter(int id) const
{
    auto it = _emitters.find(id);
    return it == _emitters.end() ? nullptr : it->second.emitter.get();
}

void CPyro2::Draw()
{
    // The set draws on the engine's device and puts the engine's state back afterwards.
    if (!g_Engine || !g_Engine->GetDevice())
        VERIFY_THROW(false && "Cant get vertex shader!");
    if (_emitters.empty())
        return;
    const float dt = g_Engine->GetFrameTime();
    // Every emitter moves on before any draws.
    for (auto& [id, rec] : _emitters)
        rec.emitter->Advance(_clock - rec.start, dt);
    for (auto& [id, rec] : _emitters)
        rec.emitter->Render(_clock - rec.start, dt, rec.x, rec.y, 0.0f, true);
}

void CPyro2::KeepAlive(PyroEmitterRec& rec)
{
    // Only an emitter that is still active refreshes its age; a finished one starts aging toward
    // removal.
    if (rec.emitter->IsActive())
        rec.last_alive = _clock;
}

void CPyro2::AgeAndRestore()
{
    for (auto it = _emitters.begin(); it != _emitters.end();)
    {
        // An emitter is removed once kAgeOut clock units have passed since it was last kept alive.
        if (_clock - it->second.last_alive >= kAgeOut)
            it = _emitters.erase(it);
        else
            ++it;
    }
    // The clock only advances here, after aging, so the age comparisons above use the previous
    // frame's time.
    _clock += g_Engine->GetFrameTime();
    // Restores the engine's device states, vertex shader and quad indices after the library's
    // drawing.
    g_Engine->GetDeviceHolder().ApplyDeviceStates();
    g_Engine->SetVertexShader(kFvf2DPNT1);
    g_Engine->InvalidateQuadIndices();
}

void CPyro2::Render()
{
    Draw();
    // Every active emitter is kept, so only finished ones age out.
    for (auto& [id, rec] : _emitters)
        KeepAlive(rec);
    AgeAndRestore();
}

void CPyro2::RenderKeep(int id)
{
    Draw();
    auto it = _emitters.find(id);
    // Only the named emitter is kept; all others age, even active ones.
    if (it != _emitters.end())
        KeepAlive(it->second);
    AgeAndRestore();
}

void CPyro2::RenderKeepList(const std::vector<int>& ids)
{
    Draw();
    for (int id : ids)
    {
        auto it = _emitters.find(id);
        if (it != _emitters.end())
            KeepAlive(it->second);
    }
    AgeAndRestore();
}
