#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A picture being painted by the texture generator: straight (not premultiplied) RGBA in floats, painted
// with coverage-weighted "over" so that shapes get smooth edges. Everything is deterministic: the same calls
// give the same pixels on every machine.
namespace tex
{

struct Color
{
    float r = 0, g = 0, b = 0, a = 1;
};

Color Rgb(int r, int g, int b, int a = 255);
Color Mix(const Color& x, const Color& y, float t);
Color Scaled(const Color& c, float f); // red, green and blue times f, alpha kept
Color WithAlpha(Color c, float a);     // alpha times a (clamped to 0..1)
// `above` laid over `below`, both with straight alpha.
Color Over(const Color& below, const Color& above);
// Distance from a point to the segment from a to b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by);

// A shape in the picture's pixel coordinates (y downwards): true where a point is inside.
using Shape = std::function<bool(float x, float y)>;

class Canvas
{
public:
    Canvas(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }
    Color& At(int x, int y) { return _pixels[static_cast<size_t>(y) * _width + x]; }
    const Color& At(int x, int y) const { return _pixels[static_cast<size_t>(y) * _width + x]; }

    // Paints `color` over the pixel by the given coverage (0..1).
    void Blend(int x, int y, const Color& color, float coverage);
    // The fraction of a pixel inside a shape, from 4 x 4 samples.
    static float Coverage(const Shape& shape, int x, int y);
    // Fills a shape in one colour within the rectangle [x0, x1) x [y0, y1).
    void Fill(const Shape& shape, const Color& color, int x0, int y0, int x1, int y1);
    // Copies another canvas in at (x, y).
    void Put(const Canvas& other, int x, int y);
    // Paints a w x h picture at (x0, y0): the shader gives the colour at a point of the picture's own
    // coordinates (0..w, 0..h); each pixel averages 4 x 4 samples, weighted by their alpha.
    void Paint(int x0, int y0, int w, int h, const std::function<Color(float, float)>& shader);

    // ARGB words, rows from the top, each channel rounded to eight bits.
    std::vector<std::uint32_t> ToArgb() const;

private:
    int _width;
    int _height;
    std::vector<Color> _pixels;
};

// Shape helpers.
Shape Circle(float cx, float cy, float r);
Shape Polygon(std::vector<float> xy); // x0, y0, x1, y1, ... in order around the outline
Shape Union(Shape a, Shape b);
Shape Minus(Shape a, Shape b);
// The shape grown by about `radius` pixels (a point is inside when it or one of 12 points around it is).
Shape Grown(Shape s, float radius);

// Deterministic noise in [-1, 1] for a pixel and a seed.
float Noise(int x, int y, std::uint32_t seed);

// Writers. False when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb);
// The canvas as a PNG whose fully clear pixels are all zero (so the file does not keep stray colours under
// nothing); says on stderr which tool could not write what.
bool WriteCanvasPng(const Canvas& canvas, const std::string& path, const char* tool);
// Uncompressed 32-bit DDS with alpha, rows at a pitch of width x 4 bytes.
bool WriteDdsArgb(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb);
// Uncompressed 32-bit TGA with alpha, rows from the top.
bool WriteTga(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb);
// DXT1 DDS (opaque pictures); sides must be multiples of four.
bool WriteDdsDxt1(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb);

} // namespace tex
