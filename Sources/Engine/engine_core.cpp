/*
 * Runs the engine over a platform window and graphics layer. Init (windowed) or InitHeadless
 * (offscreen) creates the device, and both end in FinishInit, which caches _gfx and logs the
 * setup. Every frame is bracketed by BeginScene and EndScene. BeginScene updates sound, recovers a
 * device marked for reset and reads input. EndScene draws the cursor, handles the screenshot key,
 * adds the gamma overlay, presents and handles the fullscreen key. Device resets and mode switches
 * release and restore device objects through two global handlers, wrapped in the engine's
 * ecBeforeReset and ecAfterReset callbacks, and screenshots go to numbered TGA files.
 */
#include "Engine/engine_core.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Engine/engine_log.h"
#include "Engine/engine_sound.h"
#include "Platform/plat_clock.h"
#include "Platform/plat_report.h"
#include "Platform/plat_system.h"

IEngineCore* g_Engine = nullptr;

namespace
{
// Plain pointers, so both are ready before any start-up code runs.
EngineCallback g_releaseDeviceObjects = nullptr;
EngineCallback g_restoreDeviceObjects = nullptr;
// Input hooks for each tick; any of them may be null, which Run and Pressed treat as nothing to do
// or as not pressed.
TickInput g_tickInput;

void Run(EngineCallback step)
{
    if (step)
        step();
}

bool Pressed(bool (*key)())
{
    return key && key();
}

DisplayModeInfo ToModeInfo(const plat::DisplayMode& m)
{
    return DisplayModeInfo{m.width, m.height, m.refreshRate, m.format, m.bitsPerPixel};
}
} // namespace

void CD3DEnum::Survey(const plat::Window& window, const plat::Gfx& gfx)
{
    // The desktop mode comes first in the single adapter's list, ahead of every mode the window
    // reports.
    desktopMode = ToModeInfo(window.DesktopMode());
    AdapterInfo adapter;
    adapter.description = window.DisplayName();
    adapter.modes.push_back(desktopMode);
    for (const plat::DisplayMode& m : window.DisplayModes())
        adapter.modes.push_back(ToModeInfo(m));
    adapters.assign(1, adapter);
    videoDriver = window.VideoDriver();
    renderer = gfx.Info();
}

void CRenderDevice::ApplyDeviceStates()
{
    if (_gfx)
        _gfx->ResetTransform();
}

// Installs a logging failure handler and keeps the one it replaces for the destructor to restore,
// then gives all three callback types entries so that RunCallback finds each of them.
CEngineCore::CEngineCore()
{
    GetLog(); // the log must outlive the engine
    // Device faults found while drawing have no caller to hand them to: they go to the log.
    _previousFailureHandler =
        plat::SetFailureHandler([](const std::string& text) { GetLog().Error("SDL: %s", text.c_str()); });
    _callbacks[ecBeforeReset] = nullptr;
    _callbacks[ecAfterReset] = nullptr;
    _callbacks[ecModeChanged] = nullptr;
}

CEngineCore::~CEngineCore()
{
    GetLog();
    ReleaseQuadIndices();
    _callbacks.clear();
    _texture = nullptr;
    // The cached pointer is dropped before the device it points into, and the graphics go before
    // the window they were made for.
    _gfx = nullptr;
    _device._gfx.reset();
    _device._window.reset();
    // The desktop's event pump lives on: a reset arriving later must not reach this engine.
    if (_listensForResets)
        plat::GetSdlMessagePump().SetRenderResetHandler(nullptr);
    plat::SetFailureHandler(std::move(_previousFailureHandler));
}

bool CEngineCore::Init(const std::string& className, const std::string& title, bool windowed)
{
    (void)className; // the window's identity on the desktop is its title
    _device._windowed = windowed;
    std::string error;
    _device._window = plat::Window::Create(title, _device._settings.screenWidth,
                                           _device._settings.screenHeight, !windowed, error);
    if (!_device._window)
    {
        GetLog().Error("Error: failed to initialize main window.");
        GetLog().Error("SDL: %s", error.c_str());
        return false;
    }
    _device._gfx = plat::Gfx::CreateForWindow(*_device._window, error);
    if (!_device._gfx)
    {
        GetLog().Error("Error: failed to create D3DDevice (error code %X)", static_cast<unsigned>(grFailed));
        GetLog().Error("SDL: %s", error.c_str());
        return false;
    }
    _device._settings.Survey(*_device._window, *_device._gfx);
    // Renderer resets arrive as events; the next BeginScene runs the recovery.
    plat::GetSdlMessagePump().SetRenderResetHandler(
        [this]
        {
            if (_gfx)
                _gfx->MarkNeedsReset();
        });
    // Tells the destructor to clear the reset handler, whose lambda holds this.
    _listensForResets = true;
    return FinishInit();
}

bool CEngineCore::InitHeadless()
{
    std::string error;
    _device._windowed = true;
    _device._gfx =
        plat::Gfx::CreateOffscreen(_device._settings.screenWidth, _device._settings.screenHeight, error);
    if (!_device._gfx)
    {
        GetLog().Error("Error: failed to create D3DDevice (error code %X)", static_cast<unsigned>(grFailed));
        GetLog().Error("SDL: %s", error.c_str());
        return false;
    }
    // There is no window, so no modes are surveyed; the adapter list stays empty and LogDeviceInfo
    // names the adapter offscreen.
    _device._settings.renderer = _device._gfx->Info();
    _device._settings.videoDriver = "offscreen";
    return FinishInit();
}

bool CEngineCore::FinishInit()
{
    // _gfx must be set before SetGamma, which does nothing while it is null.
    _gfx = _device._gfx.get();
    _device._gammaLevel = 0;
    SetGamma(0);
    _device.ApplyDeviceStates();
    GetLog().Info("D3D initialized.");
    LogDeviceInfo();
    // Keyboard and mouse come from the window's event queue and need no devices of their own.
    GetLog().Info("DI initialized.");
    _frameCount = 0;
    return true;
}

void CEngineCore::LogDeviceInfo()
{
    const CD3DEnum& s = _device._settings;
    CLog& log = GetLog();
    log.Separator();
    log.MessageBold(llSystem, "D3D Info");
    std::string adapter = s.adapters.empty() ? std::string("offscreen") : s.adapters.front().description;
    log.Message(llSystem, "Video Adapter : %s", adapter.c_str());
    std::string driver =
        s.videoDriver + " / " + s.renderer.name + (s.renderer.accelerated ? " (accelerated)" : "");
    log.Message(llSystem, "Driver : %s", driver.c_str());
    log.Message(llSystem, "Version : %x", s.renderer.libraryVersion);
    log.Message(llSystem, "Max Texture Width = %i, Height = %i", s.renderer.maxTextureWidth,
                s.renderer.maxTextureHeight);
    log.Message(llSystem, " ");
    log.MessageBold(llSystem, "D3DDevice Info");
    // Textures live in the machine's memory (the renderer keeps a copy of each), so that is what is free.
    plat::SystemInfo mem;
    plat::GetMemoryInfo(mem);
    // Bytes to megabytes: 3221225472 >> 20 gives 3072.
    log.Message(llSystem, "Available Texture Memory : %i Mb", static_cast<int>(mem.physFree >> 20));
    log.Separator();
}

void CEngineCore::ReleaseQuadIndices()
{
    _quadIndices.clear();
    _quadIndices.shrink_to_fit();
    _quadCapacity = 0;
}

// Returns the callback it replaces, so a caller can put that one back later.
EngineCallback CEngineCore::SetCallback(EEngineCallback type, EngineCallback callback)
{
    EngineCallback previous = _callbacks[type];
    _callbacks[type] = callback;
    return previous;
}

void CEngineCore::RunCallback(EEngineCallback type)
{
    auto it = _callbacks.find(type);
    // A type that was never entered trips VERIFY; a null entry is skipped.
    VERIFY(it != _callbacks.end());
    if (it != _callbacks.end() && it->second)
        it->second();
}

// The order is ecBeforeReset, the global release handler, the reset, gamma and states, the global
// restore handler, then ecAfterReset. A failed reset throws after the release, with nothing
// restored.
void CEngineCore::RecoverDevice()
{
    GetLog().Info(" ");
    GetLog().Info("*********   Device lost... *************");
    RunCallback(ecBeforeReset);
    Run(g_releaseDeviceObjects);
    std::string error;
    if (!_gfx->Reset(error))
    {
        GetLog().Error("Error: failed to reset D3DDevice! Error code: 0x%X", static_cast<unsigned>(grFailed));
        GetLog().Error("SDL: %s", error.c_str());
        throw std::runtime_error("failed to reset D3DDevice");
    }
    SetGamma(_device._gammaLevel);
    _device.ApplyDeviceStates();
    Run(g_restoreDeviceObjects);
    RunCallback(ecAfterReset);
    GetLog().Info("********* Device restored *************");
    GetLog().Info(" ");
}

bool CEngineCore::BeginScene()
{
    // Music fades move with the game's ticks, also while nothing can be drawn.
    if (ISoundKeeper* sound = GetSoundKeeper())
        sound->Update();
    if (!_gfx)
        return false; // nothing to draw on: the tick is skipped
    // Lost returns false so the caller skips drawing; NeedsReset recovers and then draws this
    // frame.
    switch (_gfx->GetStatus())
    {
    case plat::Gfx::Status::Lost:
        return false;
    case plat::Gfx::Status::NeedsReset:
        RecoverDevice();
        break;
    case plat::Gfx::Status::Ok:
        break;
    }
    SetVertexShader(kFvf2DPNT1);
    Run(g_tickInput.read);
    // A second BeginScene without an EndScene leaves the scene open and still returns true.
    if (_sceneOpen)
        return true;
    _sceneOpen = true;
    return true;
}

bool CEngineCore::Clear(std::uint32_t color)
{
    if (!_gfx)
        return true;
    // The colour is swapped in only for this call; _clearColor keeps its old value afterwards.
    std::uint32_t previous = _device._clearColor;
    _device._clearColor = color;
    const bool cleared = _gfx->Clear(_device._clearColor);
    _device._clearColor = previous;
    return cleared;
}

bool CEngineCore::EndScene()
{
    if (!_sceneOpen)
        return false;
    // The cursor is drawn and the screenshot read before the gamma overlay, so screenshots show
    // the cursor but not the brightening.
    Run(g_tickInput.drawCursor);
    // One screenshot and one mode switch per press, however long the keys are held.
    if (Pressed(g_tickInput.screenshotPressed))
        TakeScreenshot();
    if (!_device._gammaSuspended)
        _gfx->AddToScreen(std::min(_device._gammaLevel * 10, 255));
    _gfx->Present();
    _sceneOpen = false;
    if (_startCounter != 0)
    {
        // Counter ticks become milliseconds: 3000000 ticks at 1000000 per second print 3000.
        const std::uint64_t ticks = plat::GetPerfCounter() - _startCounter;
        GetLog().Info("First frame presented %llu ms after the start.",
                      static_cast<unsigned long long>(ticks * 1000 / plat::GetPerfFrequency()));
        _startCounter = 0;
    }
    // The mode switch comes after Present, with the scene closed, so ToggleFullscreen finds no
    // scene to end.
    if (Pressed(g_tickInput.fullscreenPressed))
        ToggleFullscreen();
    ++_frameCount;
    return true;
}

int CEngineCore::CreateVertexBuffer(unsigned length, unsigned, unsigned, unsigned, VertexBufferPtr& buffer)
{
    buffer = std::make_shared<CVertexBuffer>();
    // length is in bytes and the other sizes are ignored; a partial vertex at the end is dropped
    // by the integer division.
    buffer->vertices.resize(length / sizeof(VERTEX_2DPNT1));
    return grOk;
}

int CEngineCore::SetVertexShader(unsigned fvf)
{
    if (fvf != kFvf2DPNT1)
        return grFailed; // the only vertex format of the game
    _vertexFormat = fvf;
    return grOk;
}

int CEngineCore::SetTexture(unsigned stage, plat::Texture* texture)
{
    if (stage != 0)
        return grFailed;
    _texture = texture;
    return grOk;
}

int CEngineCore::DrawQuads(const CVertexBuffer* buffer, unsigned quads, unsigned stride)
{
    if (!_gfx || !buffer || stride != sizeof(VERTEX_2DPNT1))
        return grFailed;
    if (quads == 0)
        return grOk;
    // Each quad takes four vertices, so 10 quads need 40.
    if (static_cast<size_t>(quads) * 4 > buffer->vertices.size())
        return grFailed; // never read past the buffer
    unsigned perDraw = std::min(quads, kMaxQuadsPerDraw);
    if (perDraw > _quadCapacity)
    {
        // The shared index list grows to the largest run asked for and is kept for every later draw.
        _quadCapacity = perDraw;
        _quadIndices.resize(static_cast<size_t>(_quadCapacity) * 6);
        // Quad q uses vertices 4q to 4q+3 as triangles (0,1,2) and (3,2,1); for q 1 that gives
        // 4,5,6 and 7,6,5.
        for (unsigned q = 0; q < _quadCapacity; ++q)
        {
            std::uint16_t base = static_cast<std::uint16_t>(q * 4);
            std::uint16_t* idx = &_quadIndices[static_cast<size_t>(q) * 6];
            idx[0] = base;
            idx[1] = static_cast<std::uint16_t>(base + 1);
            idx[2] = static_cast<std::uint16_t>(base + 2);
            idx[3] = static_cast<std::uint16_t>(base + 3);
            idx[4] = static_cast<std::uint16_t>(base + 2);
            idx[5] = static_cast<std::uint16_t>(base + 1);
        }
    }
    static_assert(sizeof(plat::QuadVertex) == sizeof(VERTEX_2DPNT1), "vertex layouts agree");
    // The assert above is what allows the game's vertices to be read as the platform's.
    const auto* vertices = reinterpret_cast<const plat::QuadVertex*>(buffer->vertices.data());
    // Runs longer than 16-bit indices reach are drawn in parts.
    for (unsigned first = 0; first < quads; first += kMaxQuadsPerDraw)
    {
        unsigned count = std::min(quads - first, kMaxQuadsPerDraw);
        // Indices count from the part's first vertex, so each part reuses the start of the same
        // list; a failed part returns with the earlier parts already drawn.
        if (!_gfx->DrawTriangles(_texture, vertices + static_cast<size_t>(first) * 4,
                                 static_cast<int>(count * 4), _quadIndices.data(),
                                 static_cast<int>(count * 6)))
            return grFailed;
    }
    return grOk;
}

void CEngineCore::OnActivate(bool active)
{
    ISoundKeeper* sound = GetSoundKeeper();
    if (active)
    {
        if (sound)
            sound->Resume();
        // While the window is inactive, EndScene skips the gamma overlay; on return the stored
        // level is applied again.
        _device._gammaSuspended = false;
        SetGamma(_device._gammaLevel);
    }
    else
    {
        if (sound)
            sound->Pause();
        _device._gammaSuspended = true; // the desktop gets its own brightness back
    }
}

std::pair<float, float> CEngineCore::GetScreenCenter() const
{
    return {static_cast<float>(GetHalfWidth()), static_cast<float>(GetHalfHeight())};
}

// The level takes effect in EndScene's overlay; without a device the call is ignored.
void CEngineCore::SetGamma(int level)
{
    if (!_gfx)
        return;
    // A negative level would darken below the linear ramp; the darkest setting is the linear one.
    _device._gammaLevel = std::max(level, 0);
}

void CEngineCore::SetWorldTransform(float angle, float dx, float dy)
{
    if (_gfx)
        _gfx->SetTransform(angle, dx, dy);
}

// The order is: end an open scene, ecBeforeReset, drop the texture, global release, switch,
// states, global restore, ecAfterReset, then reopen the scene. ecModeChanged runs only after a
// switch that worked, and an Activate message is posted either way.
bool CEngineCore::ToggleFullscreen()
{
    bool wasOpen = _sceneOpen;
    if (wasOpen)
        EndScene();
    RunCallback(ecBeforeReset);
    const bool toFullscreen = _device._windowed;
    const char* target = toFullscreen ? "fullscreen" : "windowed";
    GetLog().Info("Toggling to %s mode...", target);
    // The bound texture is cleared before the release handler runs, so none stays bound through
    // the release.
    _texture = nullptr;
    Run(g_releaseDeviceObjects);
    bool switched = true;
    if (_device._window)
    {
        std::string error;
        switched = _device._window->SetFullscreen(toFullscreen, error);
        if (!switched)
            GetLog().Error("Error: failed to switch to %s mode: %s", target, error.c_str());
        // The window's own word, so the flag never claims a mode the window is not in; after a failed
        // switch the old mode still works and the game stays in it.
        _device._windowed = !_device._window->IsFullscreen();
    }
    else
    {
        _device._windowed = !toFullscreen; // an offscreen picture takes any mode
    }
    _device.ApplyDeviceStates();
    Run(g_restoreDeviceObjects);
    RunCallback(ecAfterReset);
    if (wasOpen)
        BeginScene();
    if (switched)
        RunCallback(ecModeChanged);
    plat::GetMessagePump().Post(plat::Message{plat::MsgType::Activate, 1, 0});
    return switched;
}

ISoundKeeper* CEngineCore::GetSoundKeeper() const
{
    return g_SoundKeeper;
}

std::string CEngineCore::TakeScreenshot()
{
    if (!_gfx)
        return std::string();
    // Returns the written path, or an empty string when nothing was saved.
    std::vector<std::uint32_t> pixels;
    if (!_gfx->ReadPixels(pixels))
        return std::string();
    for (std::uint32_t& p : pixels)
        p |= 0xFF000000; // the screen is opaque, whatever alpha the drawing left behind
    // A screenshot never replaces anything: a name taken since the count, or by something that is not a
    // picture (a link, a pipe, a folder), passes to the next number. The open never waits on what it meets.
    const std::string& folder = GetUserDataDir().path;
    int number = NextScreenshotNumber(folder);
    for (int tries = 0; tries < kScreenshotTries; ++tries, ++number)
    {
        char name[32];
        // Number 42 gives 00000042.tga.
        std::snprintf(name, sizeof(name), "%08d.tga", number);
        const std::string path = folder + name;
        // kNew fails with EEXIST on a name that is taken, which moves on to the next number.
        std::FILE* f = plat::OpenFileToWrite(path, plat::WriteOpen::kNew);
        if (!f && errno == EEXIST)
            continue;
        if (!f || !WriteTga32(f, _gfx->Width(), _gfx->Height(), pixels))
        {
            // errno is saved because remove and the log can change it.
            const int error = errno;
            // WriteTga32 has already closed f; only the partial file is removed.
            if (f)
                std::remove(path.c_str());
            GetLog().Warning("Warning: the screenshot %s cannot be written: %s.", path.c_str(),
                             std::strerror(error));
            return std::string();
        }
        GetLog().Info("Screenshot saved as %s.", path.c_str());
        return path;
    }
    GetLog().Warning("Warning: the screenshot is skipped: the next %d names in %s are taken.",
                     kScreenshotTries, folder.empty() ? "the working folder" : folder.c_str());
    return std::string();
}

int NextScreenshotNumber(const std::string& folder)
{
    std::vector<std::string> names = plat::ListFiles(folder.empty() ? std::string() : folder, ".tga");
    if (names.empty())
        return 0;
    long largest = 0;
    for (const std::string& n : names)
    {
        long value = 0;
        // Reads each listed name's leading digits, stopping once the value passes 99999999:
        // 00000042.tga gives 42, and a name without a leading digit gives 0. The result is the
        // largest plus one, so a folder holding only such names starts at 1 and an empty one at 0.
        for (char c : n)
        {
            if (!std::isdigit(static_cast<unsigned char>(c)) || value > 99999999)
                break;
            value = value * 10 + (c - '0');
        }
        largest = std::max(largest, value);
    }
    return static_cast<int>(largest + 1);
}

bool WriteTga32(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb)
{
    // The input is checked before opening, so bad input creates no file; kReplace overwrites an
    // existing one.
    if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height)
        return false;
    std::FILE* f = plat::OpenFileToWrite(path, plat::WriteOpen::kReplace);
    return f && WriteTga32(f, width, height, argb);
}

bool WriteTga32(std::FILE* f, int width, int height, const std::vector<std::uint32_t>& argb)
{
    // f is closed on every path, including bad input.
    if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height)
    {
        std::fclose(f);
        return false;
    }
    std::uint8_t header[18] = {};
    header[2] = 2; // uncompressed true colour
    // Sizes are stored as little-endian 16 bits: a width of 640 stores 0x80, 0x02.
    header[12] = static_cast<std::uint8_t>(width & 0xFF);
    header[13] = static_cast<std::uint8_t>(width >> 8);
    header[14] = static_cast<std::uint8_t>(height & 0xFF);
    header[15] = static_cast<std::uint8_t>(height >> 8);
    header[16] = 32;
    header[17] = 0x08; // eight alpha bits, origin bottom left
    bool ok = std::fwrite(header, 1, sizeof(header), f) == sizeof(header);
    std::vector<std::uint8_t> row(static_cast<size_t>(width) * 4);
    // Rows go from last to first, matching the bottom-left origin.
    for (int y = height - 1; ok && y >= 0; --y)
    {
        const std::uint32_t* src = &argb[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t p = src[x];
            row[x * 4 + 0] = static_cast<std::uint8_t>(p);       // blue
            row[x * 4 + 1] = static_cast<std::uint8_t>(p >> 8);  // green
            row[x * 4 + 2] = static_cast<std::uint8_t>(p >> 16); // red
            row[x * 4 + 3] = static_cast<std::uint8_t>(p >> 24); // alpha
        }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    // A write buffered until close can still fail there, so the result of fclose counts.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

// One pair serves the whole program, not each engine; either may be null, which Run skips.
void SetDeviceObjectHandlers(EngineCallback release, EngineCallback restore)
{
    g_releaseDeviceObjects = release;
    g_restoreDeviceObjects = restore;
}

void SetTickInput(const TickInput& input)
{
    g_tickInput = input;
}

const TickInput& GetTickInput()
{
    return g_tickInput;
}
