// Makes the particle textures of the sample content: white shapes whose alpha carries the form, so the
// effects colour them through their vertex colours.
//
//   particlegen OUT_FOLDER
//
// writes Dot.png, Spark.png, Star.png, Smoke.png and Flame.png. The same program always gives the same
// bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace
{

constexpr int kSize = 64;
constexpr float kPi = 3.14159265f;

// Alpha of a shape at a point of the unit square [-1, 1] x [-1, 1].
using Shape = std::function<float(float x, float y)>;

float Smooth(float edge0, float edge1, float v)
{
    float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A soft round dot: the all-purpose particle (glows, dust, trails).
float Dot(float x, float y)
{
    float d = std::sqrt(x * x + y * y);
    float a = 1.0f - Smooth(0.0f, 1.0f, d);
    return a * a;
}

// A hot core with four thin rays: sparks and sparkles.
float Spark(float x, float y)
{
    float d = std::sqrt(x * x + y * y);
    float core = std::exp(-d * d * 40.0f);
    float rayH = std::exp(-y * y * 900.0f) * (1.0f - Smooth(0.0f, 1.0f, std::fabs(x)));
    float rayV = std::exp(-x * x * 900.0f) * (1.0f - Smooth(0.0f, 1.0f, std::fabs(y)));
    float glow = 0.35f * std::exp(-d * d * 6.0f);
    return std::min(1.0f, core + rayH + rayV + glow);
}

// A five-pointed star with a soft edge: bonuses and rewards.
float Star(float x, float y)
{
    float d = std::sqrt(x * x + y * y);
    float a = std::atan2(x, -y); // 0 points up
    // Radius of the star's outline in this direction: points at 0.9, notches at 0.4.
    float sector = 2.0f * kPi / 5.0f;
    float t = std::fabs(std::fmod(a + 10.0f * sector, sector) - sector * 0.5f) / (sector * 0.5f);
    float outline = 0.4f + 0.5f * t * t;
    return 1.0f - Smooth(outline - 0.08f, outline + 0.04f, d);
}

// Value noise on a small lattice, the same for every run.
float Lattice(int x, int y)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float Noise(float x, float y)
{
    int ix = static_cast<int>(std::floor(x));
    int iy = static_cast<int>(std::floor(y));
    float fx = Smooth(0.0f, 1.0f, x - ix);
    float fy = Smooth(0.0f, 1.0f, y - iy);
    float a = Lattice(ix, iy) + (Lattice(ix + 1, iy) - Lattice(ix, iy)) * fx;
    float b = Lattice(ix, iy + 1) + (Lattice(ix + 1, iy + 1) - Lattice(ix, iy + 1)) * fx;
    return a + (b - a) * fy;
}

// A lumpy, soft cloud: smoke and dust puffs.
float Smoke(float x, float y)
{
    float n = 0.55f * Noise(x * 3.0f + 7.0f, y * 3.0f + 3.0f) +
              0.3f * Noise(x * 6.0f + 1.0f, y * 6.0f + 9.0f) +
              0.15f * Noise(x * 12.0f + 5.0f, y * 12.0f + 2.0f);
    float d = std::sqrt(x * x + y * y) + (n - 0.5f) * 0.5f;
    return std::clamp((1.0f - Smooth(0.2f, 0.95f, d)) * (0.6f + 0.4f * n), 0.0f, 1.0f);
}

// A tongue of fire, round at the bottom and pointed at the top.
float Flame(float x, float y)
{
    float v = std::clamp((y + 1.0f) * 0.5f, 0.0f, 1.0f); // 0 at the top, 1 at the bottom
    // Widest below the middle, narrowing to a point above and rounding off below.
    float width = 0.7f * std::sqrt(std::max(0.0f, std::sin(kPi * std::pow(v, 1.5f))));
    float edge = std::fabs(x) / std::max(width, 0.001f);
    return 1.0f - Smooth(0.55f, 1.0f, edge);
}

bool Write(const std::string& folder, const char* name, const Shape& shape)
{
    std::vector<unsigned char> rgba(kSize * kSize * 4);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px)
        {
            // Sample at the texel centre; the outermost texels are kept empty so filtering never bleeds.
            float x = (px + 0.5f) / kSize * 2.0f - 1.0f;
            float y = (py + 0.5f) / kSize * 2.0f - 1.0f;
            bool border = px == 0 || py == 0 || px == kSize - 1 || py == kSize - 1;
            float a = border ? 0.0f : std::clamp(shape(x, y), 0.0f, 1.0f);
            unsigned char* p = &rgba[(py * kSize + px) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(std::lround(a * 255.0f));
        }
    std::string path = folder + "/" + name;
    if (!stbi_write_png(path.c_str(), kSize, kSize, 4, rgba.data(), kSize * 4))
    {
        std::fprintf(stderr, "particlegen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: particlegen OUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = Write(folder, "Dot.png", Dot) && Write(folder, "Spark.png", Spark) &&
              Write(folder, "Star.png", Star) && Write(folder, "Smoke.png", Smoke) &&
              Write(folder, "Flame.png", Flame);
    return ok ? 0 : 1;
}
