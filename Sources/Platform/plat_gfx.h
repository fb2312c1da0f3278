#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// The one graphics device of the game, made by the engine core when it starts and destroyed when it ends;
// the textures made on it die with it. Calls that fail report SDL's reason through the failure handler (a
// call failing every frame once, until it works again) and tell their caller by their result.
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

    // A renderer for the window, with vsync, else the software renderer; nullptr with SDL's reason in
    // `error` when neither can be had.
    static std::unique_ptr<Gfx> CreateForWindow(Window& window, std::string& error);
    // A software renderer over an ARGB8888 picture in memory, needing no video driver; nullptr with SDL's
    // reason in `error` on failure.
    static std::unique_ptr<Gfx> CreateOffscreen(int width, int height, std::string& error);

    // The game picture's size in pixels.
    int Width() const;
    int Height() const;
    // What the renderer is and offers; empty fields (and a report) when SDL cannot say.
    RendererInfo Info() const;

    // Whether drawing is possible now; the Mark calls set it, Reset makes it Ok again.
    Status GetStatus() const;
    void MarkLost();
    void MarkNeedsReset();
    void MarkOk();
    // Builds every texture again from its kept pixels or its source; false with SDL's reason in `error` when
    // one cannot be made, the status then left as it was.
    bool Reset(std::string& error);

    // Fills the picture with one ARGB colour; false when the renderer refused.
    bool Clear(std::uint32_t argb);
    // Vertex positions are mapped to the screen as centre + rotation(angle) * (p + (dx, dy)); the default
    // offset is minus the centre, which leaves every point where it is. Cannot fail.
    void SetTransform(float angleDegrees, float dx, float dy);
    // The transform that leaves every point where it is.
    void ResetTransform();

    // Gives a texture's pixels again (width x height ARGB words), for a texture that keeps no copy of
    // them; false when they cannot be had any more.
    using PixelSource = std::function<bool(std::vector<std::uint32_t>& argb)>;

    // A texture of that size with those ARGB pixels, row by row (transparent for nullptr); it keeps a copy
    // of them, so it survives a renderer reset. nullptr for an empty size or when SDL cannot make it.
    Texture* CreateTexture(int width, int height, const std::uint32_t* argb);
    // The same for pixels that can be had again from `source` (a picture file): no copy is kept, and a
    // reset or a read of the pixels asks the source. Pixels the source no longer gives (a file gone, a
    // different size) leave the texture transparent after a reset, with a report. Without `argb` the
    // source makes the first pixels on one of the device's workers, while the caller goes on; the texture
    // is uploaded on this thread once they are in (at a later texture's making, or when it is drawn or
    // read, at the latest). A source that fails on the worker is asked once more on this thread, where it
    // may log why; failing there too, the texture is transparent, with a report.
    Texture* CreateTexture(int width, int height, const std::uint32_t* argb, PixelSource source);
    // Replaces all of a texture's pixels, which it keeps from then on; false for a null texture or pixels,
    // or when SDL refused.
    bool UpdateTexture(Texture* texture, const std::uint32_t* argb);
    // Destroys a texture of this device; null and foreign textures are ignored.
    void DestroyTexture(Texture* texture);
    // How the texture's pixels meet the picture, kept across resets; false for a null texture or when the
    // renderer refused the mode.
    bool SetTextureBlend(Texture* texture, Blend blend);
    // The textures alive on this device.
    std::size_t TextureCount() const;
    // A texture's size, 0 for nullptr.
    static int TextureWidth(const Texture* texture);
    static int TextureHeight(const Texture* texture);
    // A texture's pixels (width x height ARGB words), from its copy or its source; false (and `argb` left
    // empty) for nullptr or when the source cannot give them.
    static bool ReadTexturePixels(const Texture* texture, std::vector<std::uint32_t>& argb);
    // Whether the texture keeps a copy of its pixels in memory.
    static bool KeepsPixels(const Texture* texture);

    // Draws indexed triangles in one call, untextured for a null texture; texture coordinates are clamped
    // to [0, 1]. True when drawn or when there was nothing to draw; false when the renderer refused the
    // draw (a texture of another device, a texture lost in a failed reset).
    bool DrawTriangles(Texture* texture, const QuadVertex* vertices, int vertexCount,
                       const std::uint16_t* indices, int indexCount);
    // Draw calls made since the device was created: frame statistics and benchmarks.
    std::uint64_t DrawCalls() const;
    // Triangles handed to those calls (two a quad).
    std::uint64_t Triangles() const;
    // What the draw calls since the device was created handed to the renderer, apart for those copied
    // without blending and those blended: a benchmark draws the same amount straight through SDL.
    struct Tally
    {
        std::uint64_t calls = 0;
        std::uint64_t quads = 0; // two triangles each
        double pixels = 0;       // picture area the triangles cover, counted once for each triangle
    };
    Tally Copied() const;
    Tally Blended() const;
    // Adds the same grey to every pixel of the picture (the brightness setting); false when the renderer
    // refused, true also for nothing to add.
    bool AddToScreen(int grey);
    // Shows the picture drawn since the last one, and with it the pointer's changes the frame asked for; SDL
    // gives no result.
    void Present();

    // Moves the desktop pointer onto a game point as the frame is shown; does nothing without a window.
    void WarpPointer(int x, int y);

    // The current picture at game size, ARGB, row by row from the top; false (and `argb` untouched) when
    // the renderer cannot read it back.
    bool ReadPixels(std::vector<std::uint32_t>& argb) const;

    // The SDL renderer, for the platform's own drawing code and the benchmarks only.
    void* Native() const;

private:
    struct Impl;

    Gfx();
    bool Setup(std::string& error);

    std::unique_ptr<Impl> _impl;
};

// One batch of triangles exactly as the device hands it to SDL (positions on the screen, SDL colours, clamped
// texture coordinates, the SDL texture and its blend mode), for a benchmark that replays a frame straight
// into SDL; and as the game handed it to the device (its texture, corners and transform), for a test that
// draws the frame again.
struct RecordedBatch
{
    void* texture = nullptr;
    int blendMode = 0;
    std::vector<float> xy;
    std::vector<float> uv;
    std::vector<std::uint32_t> colors;
    std::vector<std::uint16_t> indices;
    Texture* source = nullptr;
    std::vector<QuadVertex> vertices;
    float angle = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
};

// Null in the game. A benchmark points it at a list to have every batch drawn copied into it.
extern std::vector<RecordedBatch>* g_RecordBatches;

// Programs that play the game through without looking at it (the headless routes) turn the rasterising
// off: every drawing call does all its work but the pixels, and the picture is left as it was. The game
// itself never sets it.
void SetRasterSkipped(bool skipped);
bool RasterSkipped();

// The renderer's shortcuts, on in the game: an opaque picture at full alpha is copied without blending, and a
// picture of one colour is stretched without filtering. Both leave every pixel as it was; a test turns them
// off to show that.
void SetDrawShortcuts(bool on);
bool DrawShortcuts();

} // namespace plat
