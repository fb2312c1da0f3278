#include "Platform/plat_gfx.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <cmath>
#include <deque>
#include <mutex>
#include <thread>

#include <SDL.h>

#include "Platform/plat_report.h"
#include "Platform/plat_window.h"

namespace plat
{

// Pixels being made off the main thread: the source runs on a worker, and the main thread uploads them.
struct Decoding
{
    Gfx::PixelSource source;
    std::vector<std::uint32_t> argb;
    bool ok = false;
    bool done = false; // guarded by the pool's lock
};

// A few workers that run the sources of new textures in the order they came. SDL's renderer is only ever
// called from the main thread, which uploads each texture once its pixels are in.
class DecodePool
{
public:
    ~DecodePool()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
        }
        _work.notify_all();
        for (std::thread& t : _workers)
            t.join();
    }

    void Add(std::shared_ptr<Decoding> job)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_workers.empty())
        {
            // The main thread has its own work between loads (reading the files, uploading): the workers
            // take the remaining cores, two at least.
            const unsigned cores = std::thread::hardware_concurrency();
            const unsigned count = std::clamp(cores > 1 ? cores - 1 : 1u, 2u, 4u);
            for (unsigned i = 0; i < count; ++i)
                _workers.emplace_back([this] { Run(); });
        }
        _jobs.push_back(std::move(job));
        _work.notify_one();
    }

    bool Done(const Decoding& job)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return job.done;
    }

    void Wait(const Decoding& job)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _finished.wait(lock, [&] { return job.done; });
    }

private:
    void Run()
    {
        for (;;)
        {
            std::shared_ptr<Decoding> job;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _work.wait(lock, [&] { return _stopping || !_jobs.empty(); });
                if (_stopping)
                    return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            std::vector<std::uint32_t> argb;
            const bool ok = job->source(argb);
            {
                std::lock_guard<std::mutex> lock(_mutex);
                job->argb.swap(argb);
                job->ok = ok;
                job->done = true;
            }
            _finished.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _work;
    std::condition_variable _finished;
    std::deque<std::shared_ptr<Decoding>> _jobs;
    std::vector<std::thread> _workers;
    bool _stopping = false;
};

// A texture of the device: the SDL texture and the pixels it was made from, kept or to be had again from
// their source, so that it can be made again after a renderer reset. Owned by the device's list; the game
// holds plain pointers to it as handles.
class Texture
{
public:
    Texture() = default;
    ~Texture()
    {
        if (handle)
            SDL_DestroyTexture(handle);
    }
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    SDL_Texture* handle = nullptr;
    int width = 0;
    int height = 0;
    Blend blend = Blend::Alpha;
    // Every pixel is fully opaque: drawn without fading it needs no blending, which the software
    // renderers copy far faster (a sky covering the screen).
    bool opaque = false;
    // Every pixel is the same: stretched, it needs no filtering, which spares the software renderer a
    // filtered copy of the whole area (the screen fader's one white square).
    bool flat = false;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    // The pixels, for a texture that has no source to give them again.
    std::vector<std::uint32_t> pixels;
    Gfx::PixelSource source;
    // While its pixels are being made on a worker: no SDL texture yet.
    std::shared_ptr<Decoding> decoding;
    Gfx* owner = nullptr;

    std::size_t Size() const { return static_cast<std::size_t>(width) * height; }

    // What the drawing learns once from the pixels, when they arrive.
    void FindPixelTraits(const std::uint32_t* argb)
    {
        const std::uint32_t* const end = argb ? argb + Size() : argb;
        opaque = argb && std::all_of(argb, end, [](std::uint32_t p) { return (p >> 24) == 0xFF; });
        flat = argb && argb != end &&
               std::all_of(argb, end, [first = *argb](std::uint32_t p) { return p == first; });
    }

    // The pixels again: the kept copy, or what the source gives when it still fits the texture.
    bool Read(std::vector<std::uint32_t>& argb) const
    {
        argb.clear();
        if (!source)
        {
            argb = pixels;
            return !argb.empty();
        }
        if (!source(argb) || argb.size() != Size())
        {
            argb.clear();
            return false;
        }
        return true;
    }
};

namespace
{

bool g_raster_skipped = false;
bool g_draw_shortcuts = true;

SDL_BlendMode ToSdl(Blend blend)
{
    switch (blend)
    {
    case Blend::Add:
        return SDL_BLENDMODE_ADD;
    case Blend::Modulate:
        return SDL_BLENDMODE_MOD;
    case Blend::None:
        return SDL_BLENDMODE_NONE;
    case Blend::Alpha:
    default:
        return SDL_BLENDMODE_BLEND;
    }
}

// SDL wants vertex colours as R, G, B, A bytes; the game's colours are ARGB words.
inline SDL_Color ToColor(std::uint32_t argb)
{
    return SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
                     static_cast<Uint8>(argb >> 24)};
}

inline float Clamp01(float f)
{
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

inline bool SameColor(const SDL_Color& p, const SDL_Color& q)
{
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

// SDL's software renderer maps a texture wrongly over a triangle much more than a thousand pixels across,
// and can read past the texture's end there: a district of the city, scaled up to a full-screen desktop,
// showed a slanted seam of the wrong picture. Such triangles are cut in halves along their longest side
// until none is more than this many pixels of the output across (a thousand still map well); texture and
// colours run linearly over a triangle, so the pieces draw the same picture.
constexpr float kSoftwareTriangleSide = 960.0f;

struct CutVertex
{
    float x, y, u, v;
    SDL_Color c;
};

CutVertex Midpoint(const CutVertex& a, const CutVertex& b)
{
    auto mix = [](Uint8 p, Uint8 q) { return static_cast<Uint8>((p + q + 1) / 2); };
    return CutVertex{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.u + b.u) * 0.5f, (a.v + b.v) * 0.5f,
                     SDL_Color{mix(a.c.r, b.c.r), mix(a.c.g, b.c.g), mix(a.c.b, b.c.b), mix(a.c.a, b.c.a)}};
}

// Appends the triangle, cut as needed, to the lists; `scale` turns game pixels into output pixels.
void CutTriangle(const CutVertex& a, const CutVertex& b, const CutVertex& c, float scale, int depth,
                 std::vector<float>& xy, std::vector<float>& uv, std::vector<SDL_Color>& colors)
{
    const float width = (std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x})) * scale;
    const float height = (std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y})) * scale;
    if ((width <= kSoftwareTriangleSide && height <= kSoftwareTriangleSide) || depth >= 12)
    {
        for (const CutVertex* v : {&a, &b, &c})
        {
            xy.insert(xy.end(), {v->x, v->y});
            uv.insert(uv.end(), {v->u, v->v});
            colors.push_back(v->c);
        }
        return;
    }
    auto length = [](const CutVertex& p, const CutVertex& q)
    { return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y); };
    const float ab = length(a, b);
    const float bc = length(b, c);
    const float ca = length(c, a);
    if (ab >= bc && ab >= ca)
    {
        const CutVertex m = Midpoint(a, b);
        CutTriangle(a, m, c, scale, depth + 1, xy, uv, colors);
        CutTriangle(m, b, c, scale, depth + 1, xy, uv, colors);
    }
    else if (bc >= ca)
    {
        const CutVertex m = Midpoint(b, c);
        CutTriangle(a, b, m, scale, depth + 1, xy, uv, colors);
        CutTriangle(a, m, c, scale, depth + 1, xy, uv, colors);
    }
    else
    {
        const CutVertex m = Midpoint(c, a);
        CutTriangle(a, b, m, scale, depth + 1, xy, uv, colors);
        CutTriangle(m, b, c, scale, depth + 1, xy, uv, colors);
    }
}

// The area of the picture (width x height) the triangles cover, each triangle's area cut down by the share
// of its bounding box that lies off the picture.
double CoveredPixels(const std::vector<float>& xy, const std::uint16_t* indices, int indexCount, float width,
                     float height)
{
    const size_t vertexCount = xy.size() / 2;
    double total = 0.0;
    for (int t = 0; t + 2 < indexCount; t += 3)
    {
        const size_t a = indices[t];
        const size_t b = indices[t + 1];
        const size_t c = indices[t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const float ax = xy[2 * a], ay = xy[2 * a + 1];
        const float bx = xy[2 * b], by = xy[2 * b + 1];
        const float cx = xy[2 * c], cy = xy[2 * c + 1];
        const double area = std::fabs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) * 0.5;
        const float x0 = std::min({ax, bx, cx}), x1 = std::max({ax, bx, cx});
        const float y0 = std::min({ay, by, cy}), y1 = std::max({ay, by, cy});
        const double box = static_cast<double>(x1 - x0) * (y1 - y0);
        if (box <= 0.0)
            continue;
        const double inside = static_cast<double>(std::max(0.0f, std::min(x1, width) - std::max(x0, 0.0f))) *
                              std::max(0.0f, std::min(y1, height) - std::max(y0, 0.0f));
        total += area * inside / box;
    }
    return total;
}

struct DestroyRenderer
{
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

struct FreeSurface
{
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

} // namespace

// Members are destroyed in reverse order: the textures before their renderer, the renderer before the
// offscreen picture it draws on.
struct Gfx::Impl
{
    std::unique_ptr<SDL_Surface, FreeSurface> surface; // the offscreen picture, when there is no window
    std::unique_ptr<SDL_Renderer, DestroyRenderer> renderer;
    std::vector<std::unique_ptr<Texture>> textures;
    int width = 0;
    int height = 0;
    Status status = Status::Ok;
    float angle = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    std::uint64_t drawCalls = 0;
    std::uint64_t triangles = 0;
    Tally copied;
    Tally blended;
    // Scratch arrays for the conversion of a batch, kept to avoid allocating every draw.
    std::vector<float> xy;
    std::vector<float> uv;
    std::vector<SDL_Color> colors;
    // Drawn by SDL's software renderer (no accelerated one, or an offscreen picture): large triangles are
    // cut smaller before they are handed over (see DrawTriangles).
    bool software = false;
    std::vector<float> cutXy;
    std::vector<float> cutUv;
    std::vector<SDL_Color> cutColors;
    // The triangles of a batch left to SDL after its square quads were copied (see CopySquareQuads).
    std::vector<std::uint16_t> leftIndices;
    FailureLatch failures;
    // Textures whose pixels are still being made, in the order they were asked for. The pool goes first
    // when the device dies, so no worker outlives what it works for.
    std::vector<Texture*> decoding;
    DecodePool pool;

    // Uploads a texture whose pixels were made on a worker, waiting for them when they are not in yet.
    // A source says nothing on a worker: one that failed there is asked once more here, where it can name
    // its picture and the reason. Pixels it cannot make here either leave the texture transparent, reported.
    void Finish(Texture& t)
    {
        if (!t.decoding)
            return;
        std::shared_ptr<Decoding> job = std::move(t.decoding);
        decoding.erase(std::remove(decoding.begin(), decoding.end(), &t), decoding.end());
        pool.Wait(*job);
        if ((!job->ok || job->argb.size() != t.Size()) && !t.Read(job->argb))
        {
            failures.Failed("Texture decoding", "the picture's pixels could not be made");
            job->argb.assign(t.Size(), 0);
        }
        t.FindPixelTraits(job->argb.data());
        Upload(t, job->argb.data());
    }

    // Uploads every texture whose pixels are in, without waiting for the others.
    void UploadDecoded()
    {
        for (size_t i = 0; i < decoding.size();)
            if (pool.Done(*decoding[i]->decoding))
                Finish(*decoding[i]);
            else
                ++i;
    }

    void FinishAll()
    {
        while (!decoding.empty())
            Finish(*decoding.front());
    }

    // When a triangle of the batch is too large for the software renderer, fills the cut lists with the
    // whole batch, every large triangle cut (see CutTriangle), and says so.
    bool CutLargeTriangles(const std::uint16_t* indices, int indexCount)
    {
        float sx = 1.0f;
        float sy = 1.0f;
        SDL_RenderGetScale(renderer.get(), &sx, &sy);
        const float scale = std::max({sx, sy, 1.0f});
        const size_t vertexCount = colors.size();
        auto large = [&](int t)
        {
            float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
            for (int k = 0; k < 3; ++k)
            {
                const size_t i = indices[t + k];
                x0 = std::min(x0, xy[2 * i]);
                x1 = std::max(x1, xy[2 * i]);
                y0 = std::min(y0, xy[2 * i + 1]);
                y1 = std::max(y1, xy[2 * i + 1]);
            }
            return (x1 - x0) * scale > kSoftwareTriangleSide || (y1 - y0) * scale > kSoftwareTriangleSide;
        };
        bool any = false;
        for (int t = 0; t + 2 < indexCount && !any; t += 3)
            any = indices[t] < vertexCount && indices[t + 1] < vertexCount && indices[t + 2] < vertexCount &&
                  large(t);
        if (!any)
            return false;
        cutXy.clear();
        cutUv.clear();
        cutColors.clear();
        auto vertex = [&](size_t i) {
            return CutVertex{xy[2 * i], xy[2 * i + 1], uv[2 * i], uv[2 * i + 1], colors[i]};
        };
        for (int t = 0; t + 2 < indexCount; t += 3)
        {
            if (indices[t] >= vertexCount || indices[t + 1] >= vertexCount || indices[t + 2] >= vertexCount)
                continue;
            // A plain picture lying square on the screen stays a grid of square pieces, which the software
            // renderer still copies as rectangles instead of filling triangles.
            if (t + 5 < indexCount && indices[t + 3] < vertexCount && indices[t + 4] == indices[t + 2] &&
                indices[t + 5] == indices[t + 1] &&
                CutSquareQuad(vertex(indices[t]), vertex(indices[t + 1]), vertex(indices[t + 2]),
                              vertex(indices[t + 3]), scale))
            {
                t += 3;
                continue;
            }
            CutTriangle(vertex(indices[t]), vertex(indices[t + 1]), vertex(indices[t + 2]), scale, 0, cutXy,
                        cutUv, cutColors);
        }
        return true;
    }

    // SDL's software renderer fills a triangle pixel by pixel, three to four times slower than it copies a
    // rectangle, and maps the texture a texel off over part of it: a picture drawn texel for texel showed
    // one column twice and lost another. It takes two triangles for a rectangle only when both hold its
    // top-left and bottom-right corners, which the quads here (a, b, c and d, c, b) never do. So the quads
    // that lie square on the screen in one colour, with a picture square on them the right way round, are
    // copied here as rectangles; the other triangles go to SDL in their order, between the copies. False
    // when a call failed.
    bool CopySquareQuads(Texture& texture, const std::uint16_t* indices, int indexCount)
    {
        leftIndices.clear();
        // In full screen the game's picture is scaled up to the desktop.
        SDL_FPoint scale{1.0f, 1.0f};
        SDL_RenderGetScale(renderer.get(), &scale.x, &scale.y);
        if (!(scale.x > 0.0f) || !(scale.y > 0.0f))
            return DrawIndexed(texture.handle, indices, indexCount);
        bool ok = true;
        bool modulated = false;
        for (int q = 0; q < indexCount;)
        {
            SDL_Rect source;
            SDL_FRect target;
            SDL_Color colour;
            if (q + 5 < indexCount && SquareCopy(texture, indices + q, scale, source, target, colour))
            {
                ok = DrawLeftTriangles(&texture) && ok;
                if (colour.r != 0xFF || colour.g != 0xFF || colour.b != 0xFF || colour.a != 0xFF || modulated)
                {
                    SDL_SetTextureColorMod(texture.handle, colour.r, colour.g, colour.b);
                    SDL_SetTextureAlphaMod(texture.handle, colour.a);
                    modulated = true;
                }
                ok = Check(SDL_RenderCopyF(renderer.get(), texture.handle, &source, &target),
                           "SDL_RenderCopyF") &&
                     ok;
                q += 6;
                continue;
            }
            const int end = std::min(q + 3, indexCount);
            leftIndices.insert(leftIndices.end(), indices + q, indices + end);
            q = end;
        }
        if (modulated)
        {
            SDL_SetTextureColorMod(texture.handle, 0xFF, 0xFF, 0xFF);
            SDL_SetTextureAlphaMod(texture.handle, 0xFF);
        }
        return DrawLeftTriangles(&texture) && ok;
    }

    // The quad at `q` (a, b, c and d, c, b) as a copy from `source` to `target` in `colour`, when it lies
    // square on the screen in one colour with the picture square on it the right way round, from whole
    // texels. It covers the output pixels whose centres lie in the quad, as the triangles do: SDL scales a
    // copy's corner and size to the output and cuts each to a whole pixel, so the target asks for the
    // rounded output edges plus half a pixel, and neighbouring quads meet without a seam. A stretched
    // picture is filtered as its texture says, except one of a single colour, copied only unfiltered:
    // SDL's filtered stretch would shade its edges.
    bool SquareCopy(const Texture& t, const std::uint16_t* q, SDL_FPoint scale, SDL_Rect& source,
                    SDL_FRect& target, SDL_Color& colour) const
    {
        const size_t vertexCount = colors.size();
        const size_t a = q[0], b = q[1], c = q[2], d = q[3];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount || d >= vertexCount || q[4] != c ||
            q[5] != b)
            return false;
        constexpr float kHair = 1.0f / 256.0f;
        auto near = [](float p, float r) { return std::fabs(p - r) <= kHair; };
        auto whole = [&](float p) { return near(p, std::round(p)); };
        const float* p = xy.data();
        const float* m = uv.data();
        const float x0 = p[2 * a], y0 = p[2 * a + 1], x1 = p[2 * d], y1 = p[2 * d + 1];
        const float w = static_cast<float>(t.width);
        const float h = static_cast<float>(t.height);
        const float u0 = m[2 * a] * w, v0 = m[2 * a + 1] * h, u1 = m[2 * d] * w, v1 = m[2 * d + 1] * h;
        if (!near(p[2 * b + 1], y0) || !near(p[2 * c], x0) || !near(p[2 * b], x1) ||
            !near(p[2 * c + 1], y1) || !near(m[2 * b + 1] * h, v0) || !near(m[2 * c] * w, u0) ||
            !near(m[2 * b] * w, u1) || !near(m[2 * c + 1] * h, v1) || !(x1 > x0) || !(y1 > y0) ||
            !(u1 > u0) || !(v1 > v0) || !SameColor(colors[a], colors[b]) ||
            !SameColor(colors[a], colors[c]) || !SameColor(colors[a], colors[d]))
            return false;
        const bool stretched =
            !(near(x1 - x0, u1 - u0) && near(y1 - y0, v1 - v0)) || !(scale.x == 1.0f && scale.y == 1.0f);
        if (t.flat ? stretched && t.scale != SDL_ScaleModeNearest
                   : !whole(u0) || !whole(v0) || !whole(u1) || !whole(v1))
            return false;
        // SDL cuts a stretched copy that hangs off the picture in whole texels, off by up to a texel per
        // cut: such a quad stays triangles.
        if (stretched && (x0 < -0.5f || y0 < -0.5f || x1 > static_cast<float>(width) + 0.5f ||
                          y1 > static_cast<float>(height) + 0.5f))
            return false;
        const long left = std::lround(x0 * scale.x), top = std::lround(y0 * scale.y);
        const long across = std::lround(x1 * scale.x) - left, down = std::lround(y1 * scale.y) - top;
        // Less than half a pixel across covers no pixel's centre.
        if (across <= 0 || down <= 0)
            return false;
        target = SDL_FRect{
            (static_cast<float>(left) + 0.5f) / scale.x, (static_cast<float>(top) + 0.5f) / scale.y,
            (static_cast<float>(across) + 0.5f) / scale.x, (static_cast<float>(down) + 0.5f) / scale.y};
        source.x = static_cast<int>(std::lround(u0));
        source.y = static_cast<int>(std::lround(v0));
        source.w = std::max(1, static_cast<int>(std::lround(u1)) - source.x);
        source.h = std::max(1, static_cast<int>(std::lround(v1)) - source.y);
        colour = colors[a];
        return true;
    }

    // Hands the triangles left in `leftIndices` to SDL, large ones cut, and empties the list.
    bool DrawLeftTriangles(Texture* texture)
    {
        if (leftIndices.empty())
            return true;
        const int count = static_cast<int>(leftIndices.size());
        const bool ok = DrawIndexed(texture ? texture->handle : nullptr, leftIndices.data(), count);
        leftIndices.clear();
        return ok;
    }

    // The batch's triangles with these indices to SDL; on the software renderer large ones are cut first.
    bool DrawIndexed(SDL_Texture* handle, const std::uint16_t* indices, int indexCount)
    {
        if (software && CutLargeTriangles(indices, indexCount))
            return Check(SDL_RenderGeometryRaw(renderer.get(), handle, cutXy.data(), 2 * sizeof(float),
                                               cutColors.data(), sizeof(SDL_Color),
                                               handle ? cutUv.data() : nullptr, 2 * sizeof(float),
                                               static_cast<int>(cutColors.size()), nullptr, 0, 0),
                         "SDL_RenderGeometryRaw");
        return Check(SDL_RenderGeometryRaw(renderer.get(), handle, xy.data(), 2 * sizeof(float),
                                           colors.data(), sizeof(SDL_Color), handle ? uv.data() : nullptr,
                                           2 * sizeof(float), static_cast<int>(colors.size()), indices,
                                           indexCount, sizeof(std::uint16_t)),
                     "SDL_RenderGeometryRaw");
    }

    // The quad top-left a, top-right b, bottom-left c, bottom-right d (drawn as a, b, c and d, c, b) when it
    // lies square on the screen in one colour with its picture square on it: appended as a grid of such
    // quads, none larger than the renderer maps well. False, and nothing appended, for any other quad.
    bool CutSquareQuad(const CutVertex& a, const CutVertex& b, const CutVertex& c, const CutVertex& d,
                       float scale)
    {
        constexpr float kHair = 0.1f;
        auto near = [](float p, float q) { return std::fabs(p - q) <= kHair; };
        if (!near(a.y, b.y) || !near(c.y, d.y) || !near(a.x, c.x) || !near(b.x, d.x) || !near(a.v, b.v) ||
            !near(c.v, d.v) || !near(a.u, c.u) || !near(b.u, d.u) || !SameColor(a.c, b.c) ||
            !SameColor(a.c, c.c) || !SameColor(a.c, d.c))
            return false;
        const int columns =
            std::max(1, static_cast<int>(std::ceil(std::fabs(b.x - a.x) * scale / kSoftwareTriangleSide)));
        const int rows =
            std::max(1, static_cast<int>(std::ceil(std::fabs(c.y - a.y) * scale / kSoftwareTriangleSide)));
        auto at = [&](int column, int row)
        {
            const float fx = static_cast<float>(column) / static_cast<float>(columns);
            const float fy = static_cast<float>(row) / static_cast<float>(rows);
            return CutVertex{a.x + (b.x - a.x) * fx, a.y + (c.y - a.y) * fy, a.u + (b.u - a.u) * fx,
                             a.v + (c.v - a.v) * fy, a.c};
        };
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
            {
                const CutVertex corners[] = {at(column, row), at(column + 1, row), at(column, row + 1),
                                             at(column + 1, row + 1)};
                for (int k : {0, 1, 2, 3, 2, 1})
                {
                    cutXy.insert(cutXy.end(), {corners[k].x, corners[k].y});
                    cutUv.insert(cutUv.end(), {corners[k].u, corners[k].v});
                    cutColors.push_back(corners[k].c);
                }
            }
        return true;
    }

    // The batch's corners on the screen (offset, turned about the screen's centre), its texture
    // coordinates and colours, into the scratch arrays.
    void PlaceVertices(const QuadVertex* vertices, size_t n)
    {
        xy.resize(n * 2);
        uv.resize(n * 2);
        colors.resize(n);
        const float cx = width * 0.5f;
        const float cy = height * 0.5f;
        const bool rotated = angle != 0.0f;
        const float rad = angle * 0.017453292f;
        const float cs = std::cos(rad);
        const float sn = std::sin(rad);
        for (size_t i = 0; i < n; ++i)
        {
            const QuadVertex& v = vertices[i];
            float x = v.x + dx;
            float y = v.y + dy;
            if (rotated)
            {
                float rx = x * cs - y * sn;
                y = x * sn + y * cs;
                x = rx;
            }
            xy[2 * i] = cx + x;
            xy[2 * i + 1] = cy + y;
            // SDL drops a whole batch for one coordinate outside [0, 1].
            uv[2 * i] = Clamp01(v.u);
            uv[2 * i + 1] = Clamp01(v.v);
            colors[i] = ToColor(v.diffuse);
        }
        // SDL's software renderer copies a quad that lies square on the screen as a plain rectangle,
        // ignoring a texture turned by a quarter (a chain link going down the grid). Such a quad's last
        // corner is moved by a hair off square, so every renderer maps the texture as the corners say.
        // Other renderers draw triangles as they are.
        if (software && n % 4 == 0)
            for (size_t q = 0; q < n; q += 4)
            {
                const float qdx = xy[2 * q + 2] - xy[2 * q];
                const float qdy = xy[2 * q + 3] - xy[2 * q + 1];
                const float du = uv[2 * q + 2] - uv[2 * q];
                const float dv = uv[2 * q + 3] - uv[2 * q + 1];
                if ((qdx == 0.0f && qdy != 0.0f && du != 0.0f) || (qdy == 0.0f && qdx != 0.0f && dv != 0.0f))
                    xy[2 * (q + 3)] += 1.0f / 64.0f;
            }
    }

    // An opaque picture drawn at full alpha looks the same copied as blended, and copying is cheaper.
    void BlendOpaqueAsCopy(Texture& texture)
    {
        const bool solid =
            g_draw_shortcuts && texture.opaque &&
            std::all_of(colors.begin(), colors.end(), [](const SDL_Color& c) { return c.a == 0xFF; });
        const SDL_BlendMode mode = solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (mode != texture.mode &&
            Check(SDL_SetTextureBlendMode(texture.handle, mode), "SDL_SetTextureBlendMode"))
            texture.mode = mode;
    }

    // The batch as it goes to SDL, for the tests that watch what is drawn.
    RecordedBatch RecordBatch(Texture* texture, const QuadVertex* vertices, int vertexCount,
                              const std::uint16_t* indices, int indexCount) const
    {
        RecordedBatch batch;
        batch.texture = texture ? texture->handle : nullptr;
        batch.blendMode = batch.texture ? static_cast<int>(texture->mode) : 0;
        batch.xy = xy;
        batch.uv = uv;
        batch.colors.resize(colors.size());
        std::memcpy(batch.colors.data(), colors.data(), colors.size() * sizeof(SDL_Color));
        batch.indices.assign(indices, indices + indexCount);
        batch.source = texture;
        batch.vertices.assign(vertices, vertices + vertexCount);
        batch.angle = angle;
        batch.dx = dx;
        batch.dy = dy;
        return batch;
    }

    // A picture of one colour, or one copied texel for texel, looks the same filtered or not; unfiltered, the
    // software renderer copies it straight instead of interpolating every pixel into a scratch picture.
    void FilterOnlyWhereItShows(Texture& texture, const std::uint16_t* indices, int indexCount)
    {
        const SDL_ScaleMode scale =
            g_draw_shortcuts && (texture.flat || TexelForTexel(texture, indices, indexCount))
                ? SDL_ScaleModeNearest
                : SDL_ScaleModeLinear;
        if (scale == texture.scale)
            return;
        // The renderer may read the mode when it runs its queue: what is queued draws as it was asked.
        SDL_RenderFlush(renderer.get());
        if (Check(SDL_SetTextureScaleMode(texture.handle, scale), "SDL_SetTextureScaleMode"))
            texture.scale = scale;
    }

    // Every triangle of the batch is half of a quad (corners a, b, c, d drawn as a, b, c and d, c, b) lying
    // square on the screen with the texture square on it, one texel to a pixel.
    bool TexelForTexel(const Texture& t, const std::uint16_t* indices, int indexCount) const
    {
        if (indexCount % 6 != 0)
            return false;
        const size_t vertexCount = colors.size();
        const float w = static_cast<float>(t.width);
        const float h = static_cast<float>(t.height);
        constexpr float kHair = 1.0f / 256.0f;
        auto near = [](float p, float q) { return std::fabs(p - q) <= kHair; };
        for (int q = 0; q < indexCount; q += 6)
        {
            const size_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount || d >= vertexCount ||
                indices[q + 4] != c || indices[q + 5] != b)
                return false;
            const float* p = xy.data();
            const float* m = uv.data();
            if (!near(p[2 * a + 1], p[2 * b + 1]) || !near(p[2 * a], p[2 * c]) || !near(p[2 * d], p[2 * b]) ||
                !near(p[2 * d + 1], p[2 * c + 1]) || !near(m[2 * a + 1], m[2 * b + 1]) ||
                !near(m[2 * a], m[2 * c]) || !near(m[2 * d], m[2 * b]) || !near(m[2 * d + 1], m[2 * c + 1]) ||
                !near(std::fabs(p[2 * b] - p[2 * a]), std::fabs(m[2 * b] - m[2 * a]) * w) ||
                !near(std::fabs(p[2 * c + 1] - p[2 * a + 1]), std::fabs(m[2 * c + 1] - m[2 * a + 1]) * h))
                return false;
        }
        return true;
    }

    // Passes an SDL result on as true for success; a failure is reported with SDL's reason.
    bool Check(int rc, const char* call)
    {
        return rc == 0 ? failures.Passed(call) : failures.Failed(call, SDL_GetError());
    }

    // Makes the SDL texture (again) with those pixels, straight from the caller's buffer. A blend or filter
    // mode the renderer refuses is reported and the texture kept: a picture blended wrongly beats a missing
    // one.
    bool Upload(Texture& t, const std::uint32_t* argb)
    {
        if (t.handle)
            SDL_DestroyTexture(t.handle);
        t.handle = SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     t.width, t.height);
        if (!t.handle)
            return failures.Failed("SDL_CreateTexture", SDL_GetError());
        failures.Passed("SDL_CreateTexture");
        t.mode = ToSdl(t.blend);
        Check(SDL_SetTextureBlendMode(t.handle, t.mode), "SDL_SetTextureBlendMode");
        t.scale = SDL_ScaleModeLinear;
        Check(SDL_SetTextureScaleMode(t.handle, t.scale), "SDL_SetTextureScaleMode");
        return Check(SDL_UpdateTexture(t.handle, nullptr, argb, t.width * 4), "SDL_UpdateTexture");
    }

    // Makes the SDL texture again after a reset. Pixels its source no longer gives leave it transparent: a
    // missing picture beats a lost device.
    bool Reupload(Texture& t)
    {
        std::vector<std::uint32_t> argb;
        if (!t.Read(argb))
        {
            failures.Failed("Texture reload", "its pixels cannot be had again");
            argb.assign(t.Size(), 0);
        }
        t.FindPixelTraits(argb.data());
        return Upload(t, argb.data());
    }

    Texture* Add(std::unique_ptr<Texture> t, const std::uint32_t* argb)
    {
        t->FindPixelTraits(argb);
        if (!Upload(*t, argb))
            return nullptr;
        textures.push_back(std::move(t));
        return textures.back().get();
    }
};

Gfx::Gfx() : _impl(std::make_unique<Impl>()) {}

Gfx::~Gfx() = default;

bool Gfx::Setup(std::string& error)
{
    if (SDL_SetRenderDrawBlendMode(_impl->renderer.get(), SDL_BLENDMODE_BLEND) != 0)
    {
        error = SDL_GetError();
        return false;
    }
    ResetTransform();
    return true;
}

std::unique_ptr<Gfx> Gfx::CreateForWindow(Window& window, std::string& error)
{
    SDL_Window* w = static_cast<SDL_Window*>(window.Native());
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r)
    {
        // The game still runs on the software renderer, only slower: worth a row saying why.
        ReportFailure("SDL_CreateRenderer (accelerated)", SDL_GetError());
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r)
    {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Gfx> gfx(new Gfx());
    gfx->_impl->renderer.reset(r);
    SDL_RendererInfo info{};
    gfx->_impl->software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    gfx->_impl->width = window.Width();
    gfx->_impl->height = window.Height();
    // A fixed game-size picture, scaled to the desktop in full screen; mouse events follow the scaling.
    if (SDL_RenderSetLogicalSize(r, gfx->_impl->width, gfx->_impl->height) != 0)
    {
        error = SDL_GetError();
        return nullptr;
    }
    if (!gfx->Setup(error))
        return nullptr;
    return gfx;
}

std::unique_ptr<Gfx> Gfx::CreateOffscreen(int width, int height, std::string& error)
{
    std::unique_ptr<Gfx> gfx(new Gfx());
    Impl& impl = *gfx->_impl;
    impl.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!impl.surface)
    {
        error = SDL_GetError();
        return nullptr;
    }
    impl.renderer.reset(SDL_CreateSoftwareRenderer(impl.surface.get()));
    if (!impl.renderer)
    {
        error = SDL_GetError();
        return nullptr;
    }
    impl.software = true;
    impl.width = width;
    impl.height = height;
    if (!gfx->Setup(error))
        return nullptr;
    return gfx;
}

std::size_t Gfx::TextureCount() const
{
    return _impl->textures.size();
}

int Gfx::Width() const
{
    return _impl->width;
}

int Gfx::Height() const
{
    return _impl->height;
}

RendererInfo Gfx::Info() const
{
    RendererInfo info;
    SDL_RendererInfo ri{};
    if (_impl->Check(SDL_GetRendererInfo(_impl->renderer.get(), &ri), "SDL_GetRendererInfo"))
    {
        info.name = ri.name ? ri.name : "";
        info.accelerated = (ri.flags & SDL_RENDERER_ACCELERATED) != 0;
        info.vsync = (ri.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        info.maxTextureWidth = ri.max_texture_width;
        info.maxTextureHeight = ri.max_texture_height;
    }
    SDL_version v;
    SDL_GetVersion(&v);
    info.libraryVersion = (static_cast<std::uint32_t>(v.major) << 16) | (v.minor << 8) | v.patch;
    return info;
}

Gfx::Status Gfx::GetStatus() const
{
    return _impl->status;
}

void Gfx::MarkLost()
{
    _impl->status = Status::Lost;
}

void Gfx::MarkNeedsReset()
{
    _impl->status = Status::NeedsReset;
}

void Gfx::MarkOk()
{
    _impl->status = Status::Ok;
}

bool Gfx::Reset(std::string& error)
{
    _impl->FinishAll();
    for (const std::unique_ptr<Texture>& t : _impl->textures)
    {
        if (!_impl->Reupload(*t))
        {
            error = SDL_GetError();
            return false;
        }
    }
    if (!Setup(error))
        return false;
    _impl->status = Status::Ok;
    return true;
}

std::vector<RecordedBatch>* g_RecordBatches = nullptr;

void SetRasterSkipped(bool skipped)
{
    g_raster_skipped = skipped;
}

bool RasterSkipped()
{
    return g_raster_skipped;
}

void SetDrawShortcuts(bool on)
{
    g_draw_shortcuts = on;
}

bool DrawShortcuts()
{
    return g_draw_shortcuts;
}

bool Gfx::Clear(std::uint32_t argb)
{
    if (g_raster_skipped)
        return true;
    SDL_Renderer* r = _impl->renderer.get();
    SDL_Color c = ToColor(argb);
    return _impl->Check(SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a), "SDL_SetRenderDrawColor (clear)") &&
           _impl->Check(SDL_RenderClear(r), "SDL_RenderClear");
}

void Gfx::SetTransform(float angleDegrees, float dx, float dy)
{
    _impl->angle = angleDegrees;
    _impl->dx = dx;
    _impl->dy = dy;
}

void Gfx::ResetTransform()
{
    SetTransform(0.0f, -_impl->width * 0.5f, -_impl->height * 0.5f);
}

Texture* Gfx::CreateTexture(int width, int height, const std::uint32_t* argb)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto t = std::make_unique<Texture>();
    t->width = width;
    t->height = height;
    if (argb)
        t->pixels.assign(argb, argb + t->Size());
    else
        t->pixels.assign(t->Size(), 0);
    const std::uint32_t* kept = t->pixels.data();
    return _impl->Add(std::move(t), kept);
}

Texture* Gfx::CreateTexture(int width, int height, const std::uint32_t* argb, PixelSource source)
{
    if (!source)
        return CreateTexture(width, height, argb);
    if (width <= 0 || height <= 0)
        return nullptr;
    auto t = std::make_unique<Texture>();
    t->width = width;
    t->height = height;
    t->source = std::move(source);
    t->owner = this;
    if (argb)
        return _impl->Add(std::move(t), argb);
    // Made on a worker while the caller goes on; uploaded here as the pixels come in, or when drawn.
    _impl->UploadDecoded();
    t->decoding = std::make_shared<Decoding>();
    t->decoding->source = t->source;
    _impl->pool.Add(t->decoding);
    _impl->decoding.push_back(t.get());
    _impl->textures.push_back(std::move(t));
    return _impl->textures.back().get();
}

bool Gfx::UpdateTexture(Texture* texture, const std::uint32_t* argb)
{
    if (!texture || !argb)
        return false;
    _impl->Finish(*texture);
    // Changed pixels are no longer what the source gives.
    texture->source = nullptr;
    texture->pixels.assign(argb, argb + texture->Size());
    texture->FindPixelTraits(argb);
    return _impl->Check(SDL_UpdateTexture(texture->handle, nullptr, argb, texture->width * 4),
                        "SDL_UpdateTexture");
}

void Gfx::DestroyTexture(Texture* texture)
{
    if (!texture)
        return;
    auto& textures = _impl->textures;
    auto it = std::find_if(textures.begin(), textures.end(),
                           [texture](const std::unique_ptr<Texture>& t) { return t.get() == texture; });
    if (it != textures.end())
    {
        _impl->Finish(**it);
        textures.erase(it);
    }
}

bool Gfx::SetTextureBlend(Texture* texture, Blend blend)
{
    if (!texture)
        return false;
    texture->blend = blend;
    texture->mode = ToSdl(blend);
    if (texture->decoding)
        return true; // applied when it is uploaded
    return _impl->Check(SDL_SetTextureBlendMode(texture->handle, texture->mode), "SDL_SetTextureBlendMode");
}

int Gfx::TextureWidth(const Texture* texture)
{
    return texture ? texture->width : 0;
}

int Gfx::TextureHeight(const Texture* texture)
{
    return texture ? texture->height : 0;
}

bool Gfx::ReadTexturePixels(const Texture* texture, std::vector<std::uint32_t>& argb)
{
    argb.clear();
    if (texture && texture->owner)
        texture->owner->_impl->Finish(*const_cast<Texture*>(texture));
    return texture && texture->Read(argb);
}

bool Gfx::KeepsPixels(const Texture* texture)
{
    return texture && !texture->pixels.empty();
}

bool Gfx::DrawTriangles(Texture* texture, const QuadVertex* vertices, int vertexCount,
                        const std::uint16_t* indices, int indexCount)
{
    if (!vertices || vertexCount <= 0 || !indices || indexCount <= 0)
        return true;
    Impl& impl = *_impl;
    impl.PlaceVertices(vertices, static_cast<size_t>(vertexCount));
    if (texture)
        impl.Finish(*texture);
    // A texture whose remaking failed has no SDL texture: drawing it plain would pass unnoticed.
    if (texture && !texture->handle)
        return impl.failures.Failed("SDL_RenderGeometryRaw", "the texture was lost");
    SDL_Texture* handle = texture ? texture->handle : nullptr;
    if (handle && texture->blend == Blend::Alpha)
        impl.BlendOpaqueAsCopy(*texture);
    if (handle)
        impl.FilterOnlyWhereItShows(*texture, indices, indexCount);
    ++impl.drawCalls;
    impl.triangles += static_cast<std::uint64_t>(indexCount / 3);
    Tally& tally = handle && texture->mode == SDL_BLENDMODE_NONE ? impl.copied : impl.blended;
    ++tally.calls;
    tally.quads += static_cast<std::uint64_t>(indexCount / 6);
    tally.pixels += CoveredPixels(impl.xy, indices, indexCount, static_cast<float>(impl.width),
                                  static_cast<float>(impl.height));
    if (g_RecordBatches)
        g_RecordBatches->push_back(impl.RecordBatch(texture, vertices, vertexCount, indices, indexCount));
    if (g_raster_skipped)
        return true;
    if (impl.software && handle)
        return impl.CopySquareQuads(*texture, indices, indexCount);
    return impl.DrawIndexed(handle, indices, indexCount);
}

std::uint64_t Gfx::DrawCalls() const
{
    return _impl->drawCalls;
}

std::uint64_t Gfx::Triangles() const
{
    return _impl->triangles;
}

Gfx::Tally Gfx::Copied() const
{
    return _impl->copied;
}

Gfx::Tally Gfx::Blended() const
{
    return _impl->blended;
}

bool Gfx::AddToScreen(int grey)
{
    if (grey <= 0 || g_raster_skipped)
        return true;
    Uint8 g = static_cast<Uint8>(std::min(grey, 255));
    SDL_Renderer* r = _impl->renderer.get();
    Impl& impl = *_impl;
    bool ok =
        impl.Check(SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_ADD), "SDL_SetRenderDrawBlendMode (add)") &&
        impl.Check(SDL_SetRenderDrawColor(r, g, g, g, 255), "SDL_SetRenderDrawColor (brightness)") &&
        impl.Check(SDL_RenderFillRect(r, nullptr), "SDL_RenderFillRect");
    // Back to the blending every other draw expects, whatever happened above.
    return impl.Check(SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND),
                      "SDL_SetRenderDrawBlendMode (alpha)") &&
           ok;
}

void Gfx::Present()
{
    ApplyPointerChanges();
    if (g_raster_skipped)
        return;
    SDL_RenderPresent(_impl->renderer.get());
}

void Gfx::WarpPointer(int x, int y)
{
    SDL_Renderer* r = _impl->renderer.get();
    SDL_Window* window = SDL_RenderGetWindow(r);
    if (!window)
        return;
    int wx = 0;
    int wy = 0;
    SDL_RenderLogicalToWindow(r, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    WarpPointerInWindow(window, wx, wy);
}

bool Gfx::ReadPixels(std::vector<std::uint32_t>& argb) const
{
    SDL_Renderer* r = _impl->renderer.get();
    const int width = _impl->width;
    const int height = _impl->height;
    float sx = 1.0f;
    float sy = 1.0f;
    SDL_RenderGetScale(r, &sx, &sy);
    // In full screen the picture is scaled up: read it at its real size and sample it back to game size.
    int rw = std::max(1, static_cast<int>(std::lround(width * sx)));
    int rh = std::max(1, static_cast<int>(std::lround(height * sy)));
    std::vector<std::uint32_t> raw(static_cast<size_t>(rw) * rh);
    if (!_impl->Check(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, raw.data(), rw * 4),
                      "SDL_RenderReadPixels"))
        return false;
    argb.resize(static_cast<size_t>(width) * height);
    if (rw == width && rh == height)
    {
        argb.swap(raw);
        return true;
    }
    for (int y = 0; y < height; ++y)
    {
        int syi = std::min(rh - 1, y * rh / height);
        for (int x = 0; x < width; ++x)
            argb[static_cast<size_t>(y) * width + x] =
                raw[static_cast<size_t>(syi) * rw + std::min(rw - 1, x * rw / width)];
    }
    return true;
}

void* Gfx::Native() const
{
    return _impl->renderer.get();
}

} // namespace plat
