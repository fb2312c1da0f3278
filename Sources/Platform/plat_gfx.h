#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The graphics device: one renderer drawing batches of textured, vertex-coloured triangles onto the
// game's 800x600 picture, over SDL's renderer (accelerated where the machine has it, software otherwise).
namespace plat
{

class Window;
class Texture;

// One corner of a quad as the game's drawing code writes it: screen pixels, an ARGB colour multiplied with
// the texture, and texture coordinates.
struct QuadVertex
{
    float x, y, z;
    std::uint32_t diffuse;
    float u, v;
};

enum class Blend
{
    Alpha,    // source over destination by the source's alpha
    Add,      // source added to destination
    Modulate, // destination multiplied by the source
    None
};

struct RendererInfo
{
    std::string name;
    bool accelerated = false;
    bool vsync = false;
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    std::uint32_t libraryVersion = 0; // major << 16 | minor << 8 | patch of the SDL in use
};

class Gfx
{
public:
    enum class Status
    {
        Ok,
        Lost,      // drawing is not possible now; try again next tick
        NeedsReset // the renderer dropped its textures: Reset before drawing again
    };

    ~Gfx();
    Gfx(const Gfx&) = delete;
    Gfx& operator=(const Gfx&) = delete;

    // A renderer for the window, with vsync; falls back to the software renderer.
    static std::unique_ptr<Gfx> CreateForWindow(Window& window, std::string& error);
    // A software renderer over an ARGB8888 picture in memory: no video driver needed.
    static std::unique_ptr<Gfx> CreateOffscreen(int width, int height, std::string& error);

    int Width() const;
    int Height() const;
    RendererInfo Info() const;

    Status GetStatus() const;
    void MarkLost();
    void MarkNeedsReset();
    void MarkOk();
    // Builds every texture again from its kept pixels.
    bool Reset(std::string& error);

    bool Clear(std::uint32_t argb);
    // Vertex positions are mapped to the screen as centre + rotation(angle) * (p + (dx, dy)); the default
    // offset is minus the centre, which leaves every point where it is.
    void SetTransform(float angleDegrees, float dx, float dy);
    void ResetTransform();

    // Textures keep a copy of their pixels, so they survive a renderer reset. Pixels are ARGB, row by row.
    Texture* CreateTexture(int width, int height, const std::uint32_t* argb);
    bool UpdateTexture(Texture* texture, const std::uint32_t* argb);
    void DestroyTexture(Texture* texture);
    bool SetTextureBlend(Texture* texture, Blend blend);
    static int TextureWidth(const Texture* texture);
    static int TextureHeight(const Texture* texture);
    // The kept pixels of a texture (width x height ARGB words), or nullptr.
    static const std::uint32_t* TexturePixels(const Texture* texture);

    // Draws indexed triangles in one call. Texture coordinates are clamped to [0, 1].
    bool DrawTriangles(Texture* texture, const QuadVertex* vertices, int vertexCount,
                       const std::uint16_t* indices, int indexCount);
    // Draw calls made since the device was created: frame statistics and benchmarks.
    std::uint64_t DrawCalls() const;
    // Adds the same grey to every pixel of the picture (the brightness setting).
    bool AddToScreen(int grey);
    void Present();

    // Moves the desktop pointer onto a game point (nothing without a window).
    void WarpPointer(int x, int y);

    // The current picture at game size, ARGB, row by row from the top.
    bool ReadPixels(std::vector<std::uint32_t>& argb) const;

    // The SDL renderer, for the platform's own drawing code only.
    void* Native() const;

private:
    struct Impl;

    Gfx();
    bool Setup(std::string& error);

    std::unique_ptr<Impl> _impl;
};

} // namespace plat
