#include "Platform/plat_gfx.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "Platform/plat_window.h"

namespace plat
{

class Texture
{
public:
    SDL_Texture* handle = nullptr;
    int width = 0;
    int height = 0;
    Blend blend = Blend::Alpha;
    std::vector<std::uint32_t> pixels;
};

namespace
{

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

SDL_Renderer* R(void* renderer)
{
    return static_cast<SDL_Renderer*>(renderer);
}

bool Upload(SDL_Renderer* renderer, Texture& t)
{
    if (t.handle)
        SDL_DestroyTexture(t.handle);
    t.handle =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.width, t.height);
    if (!t.handle)
        return false;
    SDL_SetTextureBlendMode(t.handle, ToSdl(t.blend));
    SDL_SetTextureScaleMode(t.handle, SDL_ScaleModeLinear);
    return SDL_UpdateTexture(t.handle, nullptr, t.pixels.data(), t.width * 4) == 0;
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

} // namespace

Gfx::~Gfx()
{
    for (Texture* t : _textures)
    {
        if (t->handle)
            SDL_DestroyTexture(t->handle);
        delete t;
    }
    if (_renderer)
        SDL_DestroyRenderer(R(_renderer));
    if (_surface)
        SDL_FreeSurface(static_cast<SDL_Surface*>(_surface));
}

bool Gfx::Setup(std::string& error)
{
    SDL_Renderer* r = R(_renderer);
    if (SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND) != 0)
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
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    if (!r)
    {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Gfx> gfx(new Gfx());
    gfx->_renderer = r;
    gfx->_width = window.Width();
    gfx->_height = window.Height();
    // A fixed game-size picture, scaled to the desktop in full screen; mouse events follow the scaling.
    if (SDL_RenderSetLogicalSize(r, gfx->_width, gfx->_height) != 0 || !gfx->Setup(error))
    {
        error = SDL_GetError();
        return nullptr;
    }
    return gfx;
}

std::unique_ptr<Gfx> Gfx::CreateOffscreen(int width, int height, std::string& error)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
    {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Gfx> gfx(new Gfx());
    gfx->_surface = surface;
    gfx->_renderer = SDL_CreateSoftwareRenderer(surface);
    if (!gfx->_renderer)
    {
        error = SDL_GetError();
        return nullptr;
    }
    gfx->_width = width;
    gfx->_height = height;
    if (!gfx->Setup(error))
        return nullptr;
    return gfx;
}

RendererInfo Gfx::Info() const
{
    RendererInfo info;
    SDL_RendererInfo ri{};
    if (SDL_GetRendererInfo(R(_renderer), &ri) == 0)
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

bool Gfx::Reset(std::string& error)
{
    for (Texture* t : _textures)
    {
        if (!Upload(R(_renderer), *t))
        {
            error = SDL_GetError();
            return false;
        }
    }
    if (!Setup(error))
        return false;
    _status = Status::Ok;
    return true;
}

void Gfx::Clear(std::uint32_t argb)
{
    SDL_Renderer* r = R(_renderer);
    SDL_Color c = ToColor(argb);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r);
}

void Gfx::SetTransform(float angleDegrees, float dx, float dy)
{
    _angle = angleDegrees;
    _dx = dx;
    _dy = dy;
}

void Gfx::ResetTransform()
{
    SetTransform(0.0f, -_width * 0.5f, -_height * 0.5f);
}

Texture* Gfx::CreateTexture(int width, int height, const std::uint32_t* argb)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto t = std::make_unique<Texture>();
    t->width = width;
    t->height = height;
    t->pixels.assign(static_cast<size_t>(width) * height, 0);
    if (argb)
        std::copy(argb, argb + t->pixels.size(), t->pixels.begin());
    if (!Upload(R(_renderer), *t))
        return nullptr;
    _textures.push_back(t.get());
    return t.release();
}

bool Gfx::UpdateTexture(Texture* texture, const std::uint32_t* argb)
{
    if (!texture || !argb)
        return false;
    std::copy(argb, argb + texture->pixels.size(), texture->pixels.begin());
    return SDL_UpdateTexture(texture->handle, nullptr, texture->pixels.data(), texture->width * 4) == 0;
}

void Gfx::DestroyTexture(Texture* texture)
{
    if (!texture)
        return;
    auto it = std::find(_textures.begin(), _textures.end(), texture);
    if (it == _textures.end())
        return;
    _textures.erase(it);
    if (texture->handle)
        SDL_DestroyTexture(texture->handle);
    delete texture;
}

void Gfx::SetTextureBlend(Texture* texture, Blend blend)
{
    if (!texture)
        return;
    texture->blend = blend;
    SDL_SetTextureBlendMode(texture->handle, ToSdl(blend));
}

int Gfx::TextureWidth(const Texture* texture)
{
    return texture ? texture->width : 0;
}

int Gfx::TextureHeight(const Texture* texture)
{
    return texture ? texture->height : 0;
}

const std::uint32_t* Gfx::TexturePixels(const Texture* texture)
{
    return texture && !texture->pixels.empty() ? texture->pixels.data() : nullptr;
}

bool Gfx::DrawTriangles(Texture* texture, const QuadVertex* vertices, int vertexCount,
                        const std::uint16_t* indices, int indexCount)
{
    if (!vertices || vertexCount <= 0 || !indices || indexCount <= 0)
        return true;
    size_t n = static_cast<size_t>(vertexCount);
    _xy.resize(n * 2);
    _uv.resize(n * 2);
    _colors.resize(n);
    auto* colors = reinterpret_cast<SDL_Color*>(_colors.data());
    const float cx = _width * 0.5f;
    const float cy = _height * 0.5f;
    const bool rotated = _angle != 0.0f;
    const float rad = _angle * 0.017453292f;
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    for (size_t i = 0; i < n; ++i)
    {
        const QuadVertex& v = vertices[i];
        float x = v.x + _dx;
        float y = v.y + _dy;
        if (rotated)
        {
            float rx = x * cs - y * sn;
            y = x * sn + y * cs;
            x = rx;
        }
        _xy[2 * i] = cx + x;
        _xy[2 * i + 1] = cy + y;
        // SDL drops a whole batch for one coordinate outside [0, 1].
        _uv[2 * i] = Clamp01(v.u);
        _uv[2 * i + 1] = Clamp01(v.v);
        colors[i] = ToColor(v.diffuse);
    }
    SDL_Texture* handle = texture ? texture->handle : nullptr;
    ++_drawCalls;
    int rc = SDL_RenderGeometryRaw(R(_renderer), handle, _xy.data(), 2 * sizeof(float), colors,
                                   sizeof(SDL_Color), handle ? _uv.data() : nullptr, 2 * sizeof(float),
                                   vertexCount, indices, indexCount, sizeof(std::uint16_t));
    return rc == 0;
}

void Gfx::AddToScreen(int grey)
{
    if (grey <= 0)
        return;
    Uint8 g = static_cast<Uint8>(std::min(grey, 255));
    SDL_Renderer* r = R(_renderer);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_ADD);
    SDL_SetRenderDrawColor(r, g, g, g, 255);
    SDL_RenderFillRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

void Gfx::Present()
{
    SDL_RenderPresent(R(_renderer));
}

void Gfx::WarpPointer(int x, int y)
{
    SDL_Window* window = SDL_RenderGetWindow(R(_renderer));
    if (!window)
        return;
    int wx = 0;
    int wy = 0;
    SDL_RenderLogicalToWindow(R(_renderer), static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_WarpMouseInWindow(window, wx, wy);
}

bool Gfx::ReadPixels(std::vector<std::uint32_t>& argb) const
{
    SDL_Renderer* r = R(_renderer);
    float sx = 1.0f;
    float sy = 1.0f;
    SDL_RenderGetScale(r, &sx, &sy);
    // In full screen the picture is scaled up: read it at its real size and sample it back to game size.
    int rw = std::max(1, static_cast<int>(std::lround(_width * sx)));
    int rh = std::max(1, static_cast<int>(std::lround(_height * sy)));
    std::vector<std::uint32_t> raw(static_cast<size_t>(rw) * rh);
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, raw.data(), rw * 4) != 0)
        return false;
    argb.resize(static_cast<size_t>(_width) * _height);
    if (rw == _width && rh == _height)
    {
        argb.swap(raw);
        return true;
    }
    for (int y = 0; y < _height; ++y)
    {
        int syi = std::min(rh - 1, y * rh / _height);
        for (int x = 0; x < _width; ++x)
            argb[static_cast<size_t>(y) * _width + x] =
                raw[static_cast<size_t>(syi) * rw + std::min(rw - 1, x * rw / _width)];
    }
    return true;
}

} // namespace plat
