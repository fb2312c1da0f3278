#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/ulk.h"
#include "Platform/plat_gfx.h"
#include "Platform/plat_report.h"
#include "Platform/plat_window.h"

class ISoundKeeper;

// The vertex of all 2D drawing: screen pixels (origin top left, y downwards), an ARGB colour multiplied with
// the texture, and texture coordinates. A quad is four of them: top-left, top-right, bottom-left,
// bottom-right, drawn as the triangles (0, 1, 2) and (3, 2, 1).
struct VERTEX_2DPNT1
{
    float x, y, z;
    std::uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(VERTEX_2DPNT1) == 24, "the 2D vertex is 24 bytes");

// The vertex format number of VERTEX_2DPNT1.
constexpr unsigned kFvf2DPNT1 = 0x142;
// Quads one draw can index with 16-bit indices.
constexpr unsigned kMaxQuadsPerDraw = 16384;

// Results of the device operations.
enum EGfxResult
{
    grOk = 0,
    grFailed = 1
};

// A run of vertices the renderers fill and the engine draws.
struct CVertexBuffer
{
    std::vector<VERTEX_2DPNT1> vertices;
};
using VertexBufferPtr = std::shared_ptr<CVertexBuffer>;

enum EEngineCallback
{
    ecBeforeReset = 0, // just before the device is reset or the mode switched
    ecAfterReset = 1,  // just after
    ecModeChanged = 2  // after a switch between windowed and full screen
};
using EngineCallback = void (*)();

struct DisplayModeInfo
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    std::string format;
    int bitsPerPixel = 0;
};

// One display as SDL reports it: its name and modes, the desktop mode first.
struct AdapterInfo
{
    std::string description;
    std::vector<DisplayModeInfo> modes;
};

// The display settings: the game's screen size and what the machine's display and renderer offer.
struct CD3DEnum
{
    int screenWidth = 800;
    int screenHeight = 600;
    DisplayModeInfo desktopMode;
    std::vector<AdapterInfo> adapters;
    std::string videoDriver;
    plat::RendererInfo renderer;

    void Survey(const plat::Window& window, const plat::Gfx& gfx);
};

// The window and the graphics device with the drawing state the engine keeps for them. Owned by the engine
// core, alive from the engine's start to its end.
class CRenderDevice : ulk::noncopyable
{
public:
    plat::Window* GetWindow() const { return _window.get(); }
    plat::Gfx* GetGfx() const { return _gfx.get(); }
    const CD3DEnum& GetDisplaySettings() const { return _settings; }

    // Puts the 2D drawing state back: the default world transform, alpha blending.
    void ApplyDeviceStates();

    std::uint32_t GetClearColor() const { return _clearColor; }
    void SetClearColor(std::uint32_t color) { _clearColor = color; }
    int GetGammaLevel() const { return _gammaLevel; }
    bool IsWindowed() const { return _windowed; }
    bool IsNotWindowed() const { return !_windowed; }
    bool IsVsync() const { return _vsync; }
    bool IsDepthTest() const { return _depthTest; }

private:
    friend class CEngineCore;

    std::unique_ptr<plat::Window> _window;
    std::unique_ptr<plat::Gfx> _gfx;
    CD3DEnum _settings;
    std::uint32_t _clearColor = 0xFF000000;
    int _gammaLevel = 0;
    bool _gammaSuspended = false;
    bool _vsync = true;
    bool _windowed = true;
    bool _depthTest = false;
};

// The engine core as every subsystem sees it: window, device, the drawn tick, quad drawing, gamma and the
// device callbacks.
class IEngineCore
{
public:
    // Opens the window and its graphics device; false (with SDL's reason in the log) when either fails.
    virtual bool Init(const std::string& className, const std::string& title, bool windowed) = 0;
    // Drops the shared quad index list; the next draw builds it again. Cannot fail.
    virtual void ReleaseQuadIndices() = 0;
    // Installs a device callback (nullptr removes it); returns the one it replaces.
    virtual EngineCallback SetCallback(EEngineCallback type, EngineCallback callback) = 0;
    // Starts a drawn tick: runs a pending device recovery and reads input. False when nothing can be drawn
    // this tick (no device, or a lost one); a failed recovery throws.
    virtual bool BeginScene() = 0;
    // Fills the picture with a colour; false when the device refused.
    virtual bool Clear(std::uint32_t color) = 0;
    // Draws the cursor and the brightness, shows the picture and ends the tick; false when no tick was
    // open. A refused brightness draw is reported by the device and does not stop the picture.
    virtual bool EndScene() = 0;
    // Kept for callers, no effect: every draw hands the quad index list to the device anyway, so a draw
    // of someone else's (the particles) can never leave another list bound.
    virtual void InvalidateQuadIndices() = 0;
    // A zeroed vertex buffer of `length` bytes in `buffer`; grOk, as it cannot fail.
    virtual int CreateVertexBuffer(unsigned length, unsigned usage, unsigned fvf, unsigned pool,
                                   VertexBufferPtr& buffer) = 0;
    // grOk for the game's one vertex format, grFailed for any other.
    virtual int SetVertexShader(unsigned fvf) = 0;
    // The texture of the next draws (nullptr: untextured); grFailed for any stage but 0.
    virtual int SetTexture(unsigned stage, plat::Texture* texture) = 0;
    // Draws `quads` quads of the buffer with the current texture; grFailed without a device, for a foreign
    // stride, for more quads than the buffer holds, or when the device refused (it reports why).
    virtual int DrawQuads(const CVertexBuffer* buffer, unsigned quads, unsigned stride) = 0;
    // The game got or lost the focus: sound and brightness follow.
    virtual void OnActivate(bool active) = 0;
    // The game picture's size and centre in pixels.
    virtual int GetScreenWidth() const = 0;
    virtual int GetScreenHeight() const = 0;
    virtual int GetHalfWidth() const = 0;
    virtual int GetHalfHeight() const = 0;
    virtual std::pair<float, float> GetScreenCenter() const = 0;
    // The brightness level (0 and up; a negative level counts as 0), drawn at the end of every tick.
    virtual void SetGamma(int level) = 0;
    // Moves and turns every following draw (see plat::Gfx::SetTransform); nothing without a device.
    virtual void SetWorldTransform(float angle, float dx, float dy) = 0;
    // The window, or nullptr when the engine draws offscreen or has not started.
    virtual plat::Window* GetHWND() const = 0;
    // Switches between windowed and full screen; false when the window refused, the engine then staying in
    // the mode the window is in.
    virtual bool ToggleFullscreen() = 0;
    virtual bool IsFullscreen() const = 0;
    // The window, the device and their drawing state.
    virtual CRenderDevice& GetDeviceHolder() = 0;
    // The graphics device, or nullptr before Init.
    virtual plat::Gfx* GetDevice() const = 0;
    virtual ISoundKeeper* GetSoundKeeper() const = 0;
    // Ticks ended since the engine started.
    virtual int GetFrameCount() const = 0;
    virtual void SetFrameTime(float seconds) = 0;
    virtual float GetFrameTime() const = 0;

protected:
    virtual ~IEngineCore() = default;
};

// The engine core. Built by the start-up code, it has no window and no device until Init.
class CEngineCore : public IEngineCore, ulk::noncopyable
{
public:
    CEngineCore();
    ~CEngineCore();

    bool Init(const std::string& className, const std::string& title, bool windowed) override;
    // Starts on an offscreen software picture instead of a window: for tests and tools.
    bool InitHeadless();

    void ReleaseQuadIndices() override;
    EngineCallback SetCallback(EEngineCallback type, EngineCallback callback) override;
    bool BeginScene() override;
    bool Clear(std::uint32_t color) override;
    bool EndScene() override;
    void InvalidateQuadIndices() override {}
    int CreateVertexBuffer(unsigned length, unsigned usage, unsigned fvf, unsigned pool,
                           VertexBufferPtr& buffer) override;
    int SetVertexShader(unsigned fvf) override;
    int SetTexture(unsigned stage, plat::Texture* texture) override;
    int DrawQuads(const CVertexBuffer* buffer, unsigned quads, unsigned stride) override;
    void OnActivate(bool active) override;
    int GetScreenWidth() const override { return _device._settings.screenWidth; }
    int GetScreenHeight() const override { return _device._settings.screenHeight; }
    int GetHalfWidth() const override { return GetScreenWidth() / 2; }
    int GetHalfHeight() const override { return GetScreenHeight() / 2; }
    std::pair<float, float> GetScreenCenter() const override;
    void SetGamma(int level) override;
    void SetWorldTransform(float angle, float dx, float dy) override;
    plat::Window* GetHWND() const override { return _device._window.get(); }
    bool ToggleFullscreen() override;
    bool IsFullscreen() const override { return !_device._windowed; }
    CRenderDevice& GetDeviceHolder() override { return _device; }
    plat::Gfx* GetDevice() const override { return _gfx; }
    ISoundKeeper* GetSoundKeeper() const override;
    int GetFrameCount() const override { return _frameCount; }
    void SetFrameTime(float seconds) override { _frameTime = seconds; }
    float GetFrameTime() const override { return _frameTime; }

    // Bytes of the shared quad index buffer (12 per quad); it only grows.
    size_t GetQuadIndexBytes() const { return _quadIndices.size() * sizeof(std::uint16_t); }
    bool IsSceneOpen() const { return _sceneOpen; }
    // Writes the current picture as the next numbered TGA file of the user data folder; the file's path,
    // or empty when nothing was written.
    std::string TakeScreenshot();
    // The high-resolution counter at the program's start: the first presented frame logs the milliseconds
    // since then.
    void SetStartCounter(std::uint64_t counter) { _startCounter = counter; }

private:
    bool FinishInit();
    void RunCallback(EEngineCallback type);
    void RecoverDevice();
    void LogDeviceInfo();

    CRenderDevice _device;
    plat::Gfx* _gfx = nullptr;
    std::vector<std::uint16_t> _quadIndices;
    unsigned _quadCapacity = 0;
    bool _sceneOpen = false;
    int _frameCount = 0;
    std::uint64_t _startCounter = 0;
    std::map<EEngineCallback, EngineCallback> _callbacks;
    float _frameTime = 0.0f;
    plat::Texture* _texture = nullptr;
    unsigned _vertexFormat = 0;
    plat::FailureHandler _previousFailureHandler; // put back when the engine dies
    bool _listensForResets = false;               // the desktop's event pump calls this engine on a reset
};

// Set by the start-up code; nullptr until the engine core exists.
extern IEngineCore* g_Engine;

// What others keep on the graphics device (the particle library's textures and buffers) is let go just before
// a reset or a switch of mode and made again just after, inside the engine's own steps and between its
// before- and after-reset callbacks. The owner of such things installs the pair; without it nothing is done.
void SetDeviceObjectHandlers(EngineCallback release, EngineCallback restore);

// The player's input as the engine's tick meets it: read at the start of every drawn tick, the cursor drawn
// over the finished picture, and the two key presses the engine answers itself (a screenshot, the switch
// between windowed and full screen). The input devices install it; an empty entry does nothing.
struct TickInput
{
    EngineCallback read = nullptr;
    EngineCallback drawCursor = nullptr;
    bool (*screenshotPressed)() = nullptr;
    bool (*fullscreenPressed)() = nullptr;
};
void SetTickInput(const TickInput& input);
const TickInput& GetTickInput();

// Writes an uncompressed 32-bit TGA of an ARGB picture, bottom row first; false when the file cannot be
// written. The path is opened as every file the game writes (plat::OpenToWrite): never through a link.
bool WriteTga32(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb);
// The same into a stream opened to write, which it closes.
bool WriteTga32(std::FILE* f, int width, int height, const std::vector<std::uint32_t>& argb);
// How many names after the count a screenshot tries before it is skipped.
constexpr int kScreenshotTries = 100;
// The number the next screenshot in a folder gets: one more than the largest leading number of its
// "*.tga" files, 0 when there is none.
int NextScreenshotNumber(const std::string& folder);
