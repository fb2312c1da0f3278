/*
 * Paints pictures in straight-alpha float RGBA and writes them out as PNG, TGA or DDS files.
 * Shapes are point predicates: Fill turns each one into per-pixel coverage through Coverage's 4 x
 * 4 samples, and Blend lays a colour over the pixel by that coverage. ToArgb rounds each channel
 * to a byte and packs the pixels into ARGB words, row by row from the top. Each writer reorders
 * those words into its format's byte layout. Colours are never premultiplied, so Blend, Over and
 * Paint divide by the resulting alpha and give clear black when it is zero.
 */
#include "tex/tex_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include <stb_dxt.h>
#include <stb_image_write.h>

namespace tex
{

namespace
{

std::uint8_t ToByte(float f)
{
    // Clamping first keeps out-of-range floats from wrapping: 1.3 becomes 255, and 0.5 gives
    // lround(127.5) = 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Least significant byte first, so 0x1000 goes out as 00 10 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The 128 bytes that open every DDS file: the magic and the header. `pitchOrSize` and `flags` differ
// between uncompressed and compressed files.
std::vector<std::uint8_t> DdsHeader(int width, int height, std::uint32_t flags, std::uint32_t pitchOrSize,
                                    std::uint32_t pixelFlags, std::uint32_t fourCC, std::uint32_t bitCount,
                                    const std::uint32_t masks[4])
{
    std::vector<std::uint8_t> h = {'D', 'D', 'S', ' '};
    // The header's own size, not counting the four magic bytes: 4 + 124 = 128.
    PutLe32(h, 124);
    PutLe32(h, flags);
    PutLe32(h, static_cast<std::uint32_t>(height));
    PutLe32(h, static_cast<std::uint32_t>(width));
    PutLe32(h, pitchOrSize);
    PutLe32(h, 0); // depth
    PutLe32(h, 0); // mip-map count
    for (int i = 0; i < 11; ++i)
        PutLe32(h, 0);
    PutLe32(h, 32); // pixel format size
    PutLe32(h, pixelFlags);
    PutLe32(h, fourCC);
    PutLe32(h, bitCount);
    // The red, green, blue and alpha bit masks, in that order.
    for (int i = 0; i < 4; ++i)
        PutLe32(h, masks[i]);
    PutLe32(h, 0x1000); // a plain texture
    for (int i = 0; i < 4; ++i)
        PutLe32(h, 0);
    return h;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed close also counts as a failure,
    // since buffered bytes may only be flushed there.
    return std::fclose(f) == 0 && ok;
}

// kDdsPitch tells a reader that pitchOrSize is a row pitch; kDdsLinearSize says it is the size of
// the compressed image.
constexpr std::uint32_t kDdsCaps = 0x1, kDdsHeight = 0x2, kDdsWidth = 0x4, kDdsPitch = 0x8;
constexpr std::uint32_t kDdsPixelFormat = 0x1000, kDdsLinearSize = 0x80000;

} // namespace

Color Rgb(int r, int g, int b, int a)
{
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

Color Mix(const Color& x, const Color& y, float t)
{
    return Color{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color Scaled(const Color& c, float f)
{
    return Color{c.r * f, c.g * f, c.b * f, c.a};
}

Color WithAlpha(Color c, float a)
{
    c.a *= std::clamp(a, 0.0f, 1.0f);
    return c;
}

Color Over(const Color& below, const Color& above)
{
    // The "over" rule for straight alpha: the result's alpha is aa + ab(1 - aa), and each channel
    // is the alpha-weighted sum divided by it. Example: white at alpha 0.5 over opaque black gives
    // a = 1 and r = 0.5.
    float a = above.a + below.a * (1.0f - above.a);
    if (a <= 0.0f)
        return Color{0, 0, 0, 0};
    auto channel = [&](float b, float t) { return (t * above.a + b * below.a * (1.0f - above.a)) / a; };
    return Color{channel(below.r, above.r), channel(below.g, above.g), channel(below.b, above.b), a};
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    float vx = bx - ax, vy = by - ay;
    // t is the projection of p onto ab as a fraction of its length, clamped to 0..1 so points
    // beyond an end measure to that end.
    float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(px - ax - vx * t, py - ay - vy * t);
}

Canvas::Canvas(int width, int height)
    : _width(width), _height(height), _pixels(static_cast<size_t>(width) * height, Color{0, 0, 0, 0})
{
}

void Canvas::Blend(int x, int y, const Color& color, float coverage)
{
    // Pixels off the canvas are ignored, so callers may pass shapes that overhang the edge.
    if (x < 0 || y < 0 || x >= _width || y >= _height || coverage <= 0.0f)
        return;
    Color& d = At(x, y);
    // The same rule as Over, with the stored pixel below; coverage scales the source alpha and is
    // capped at 1.
    float sa = color.a * std::min(coverage, 1.0f);
    float outA = sa + d.a * (1.0f - sa);
    // This happens only when the scaled source alpha and the stored alpha are both 0; the pixel is
    // set to clear black instead of dividing by zero.
    if (outA <= 0.0f)
    {
        d = Color{0, 0, 0, 0};
        return;
    }
    d.r = (color.r * sa + d.r * d.a * (1.0f - sa)) / outA;
    d.g = (color.g * sa + d.g * d.a * (1.0f - sa)) / outA;
    d.b = (color.b * sa + d.b * d.a * (1.0f - sa)) / outA;
    d.a = outA;
}

float Canvas::Coverage(const Shape& shape, int x, int y)
{
    int inside = 0;
    // The samples sit at offsets 0.125, 0.375, 0.625 and 0.875 within the pixel; for example, 6 of
    // 16 inside gives 0.375.
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            if (shape(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f))
                ++inside;
    return inside / 16.0f;
}

void Canvas::Fill(const Shape& shape, const Color& color, int x0, int y0, int x1, int y1)
{
    // The rectangle is clipped to the canvas first, so the shape is never sampled for pixels
    // outside it.
    for (int y = std::max(y0, 0); y < std::min(y1, _height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, _width); ++x)
            Blend(x, y, color, Coverage(shape, x, y));
}

void Canvas::Put(const Canvas& other, int x, int y)
{
    // Pixels are replaced outright, alpha included, rather than blended; the parts that fall
    // outside this canvas are skipped.
    for (int j = 0; j < other._height; ++j)
        for (int i = 0; i < other._width; ++i)
            if (x + i >= 0 && y + j >= 0 && x + i < _width && y + j < _height)
                At(x + i, y + j) = other.At(i, j);
}

std::vector<std::uint32_t> Canvas::ToArgb() const
{
    std::vector<std::uint32_t> out(_pixels.size());
    for (size_t i = 0; i < _pixels.size(); ++i)
    {
        const Color& c = _pixels[i];
        out[i] = (static_cast<std::uint32_t>(ToByte(c.a)) << 24) |
                 (static_cast<std::uint32_t>(ToByte(c.r)) << 16) |
                 (static_cast<std::uint32_t>(ToByte(c.g)) << 8) | ToByte(c.b);
    }
    return out;
}

Shape Circle(float cx, float cy, float r)
{
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Shape Polygon(std::vector<float> xy)
{
    return [xy = std::move(xy)](float x, float y)
    {
        // Even-odd crossing test.
        bool inside = false;
        size_t n = xy.size() / 2;
        // j trails i by one vertex, starting at the last, so the closing edge from the last vertex
        // back to the first is tested too.
        for (size_t i = 0, j = n - 1; i < n; j = i++)
        {
            float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            // An edge counts when it straddles the horizontal line through y and crosses it to the
            // right of the point. The straddle test also keeps yj - yi from being zero in the
            // division.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
        return inside;
    };
}

Shape Union(Shape a, Shape b)
{
    return [=](float x, float y) { return a(x, y) || b(x, y); };
}

Shape Minus(Shape a, Shape b)
{
    return [=](float x, float y) { return a(x, y) && !b(x, y); };
}

Shape Grown(Shape s, float radius)
{
    return [=](float x, float y)
    {
        if (s(x, y))
            return true;
        for (int k = 0; k < 12; ++k)
        {
            // The angle steps by pi/6, so the twelve probes lie 30 degrees apart on a circle of
            // the given radius.
            float angle = k * 3.14159265f / 6.0f;
            if (s(x + radius * std::cos(angle), y + radius * std::sin(angle)))
                return true;
        }
        return false;
    };
}

float Noise(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    // The inputs are mixed by odd multipliers and xor-shifts; the low 16 bits then map 0 to -1 and
    // 65535 to 1.
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 32767.5f - 1.0f;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb)
{
    std::vector<std::uint8_t> rgba(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i)
    {
        // PNG takes the bytes R, G, B, A, so each channel is shifted out of its place in the ARGB
        // word.
        rgba[i * 4 + 0] = static_cast<std::uint8_t>(argb[i] >> 16);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(argb[i] >> 8);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(argb[i]);
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(argb[i] >> 24);
    }
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

bool WriteTga(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb)
{
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = 2; // uncompressed true colour
    // Width and height are stored as two little-endian bytes each, so sides above 65535 do not
    // fit.
    bytes[12] = static_cast<std::uint8_t>(width);
    bytes[13] = static_cast<std::uint8_t>(width >> 8);
    bytes[14] = static_cast<std::uint8_t>(height);
    bytes[15] = static_cast<std::uint8_t>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28; // eight alpha bits, rows from the top
    for (std::uint32_t p : argb)
    {
        // Each texel is written as B, G, R, A: the low byte of the ARGB word first.
        bytes.push_back(static_cast<std::uint8_t>(p));
        bytes.push_back(static_cast<std::uint8_t>(p >> 8));
        bytes.push_back(static_cast<std::uint8_t>(p >> 16));
        bytes.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool WriteDdsArgb(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb)
{
    // The masks match the ARGB word, so each texel is written unchanged: 0xAARRGGBB goes out as BB
    // GG RR AA.
    const std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    std::vector<std::uint8_t> bytes =
        DdsHeader(width, height, kDdsCaps | kDdsHeight | kDdsWidth | kDdsPitch | kDdsPixelFormat,
                  static_cast<std::uint32_t>(width) * 4, 0x41, 0, 32, masks);
    for (std::uint32_t texel : argb)
        PutLe32(bytes, texel);
    return WriteBytes(path, bytes);
}

bool WriteDdsDxt1(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb)
{
    // Sides that are not multiples of four are refused before anything is written.
    if (width % 4 != 0 || height % 4 != 0)
        return false;
    const std::uint32_t masks[4] = {0, 0, 0, 0};
    // Eight bytes per 4 x 4 block: a 64 x 64 picture gives 16 * 16 * 8 = 2048.
    const std::uint32_t linearSize = static_cast<std::uint32_t>(width / 4) * (height / 4) * 8;
    std::vector<std::uint8_t> bytes =
        DdsHeader(width, height, kDdsCaps | kDdsHeight | kDdsWidth | kDdsPixelFormat | kDdsLinearSize,
                  linearSize, 0x4, 0x31545844 /* "DXT1" */, 0, masks);
    for (int by = 0; by < height; by += 4)
    {
        for (int bx = 0; bx < width; bx += 4)
        {
            unsigned char block[64];
            for (int y = 0; y < 4; ++y)
            {
                for (int x = 0; x < 4; ++x)
                {
                    std::uint32_t p = argb[static_cast<size_t>(by + y) * width + bx + x];
                    unsigned char* o = block + (y * 4 + x) * 4;
                    o[0] = static_cast<unsigned char>(p >> 16);
                    o[1] = static_cast<unsigned char>(p >> 8);
                    o[2] = static_cast<unsigned char>(p);
                    // Alpha is forced to opaque, and the 0 passed below tells stb_dxt to ignore
                    // alpha, so a clear texel gets its stored colour.
                    o[3] = 255;
                }
            }
            unsigned char out[8];
            stb_compress_dxt_block(out, block, 0, STB_DXT_HIGHQUAL);
            bytes.insert(bytes.end(), out, out + 8);
        }
    }
    return WriteBytes(path, bytes);
}

void Canvas::Paint(int x0, int y0, int w, int h, const std::function<Color(float, float)>& shader)
{
    // Unlike Fill, this does no clipping: the whole w x h rectangle at (x0, y0) must lie inside
    // the canvas.
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
        {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                {
                    const Color c = shader(px + (sx + 0.5f) / 4.0f, py + (sy + 0.5f) / 4.0f);
                    // Colours are weighted by their alpha so clear samples do not pull the colour.
                    // With 8 opaque red samples and 8 clear ones, the pixel is red at alpha 0.5.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            // The pixel is replaced, not blended with what was there.
            At(x0 + px, y0 + py) = a > 0.0f ? Color{r / a, g / a, b / a, a / 16.0f} : Color{0, 0, 0, 0};
        }
}

bool WriteCanvasPng(const Canvas& canvas, const std::string& path, const char* tool)
{
    std::vector<std::uint32_t> argb = canvas.ToArgb();
    for (std::uint32_t& pixel : argb)
        if ((pixel >> 24) == 0)
            pixel = 0;
    if (WritePng(path, canvas.Width(), canvas.Height(), argb))
        return true;
    std::cerr << tool << ": cannot write " << path << "\n";
    return false;
}

} // namespace tex
