#include "Engine/engine_texture.h"

#include <stdexcept>

#include "Engine/engine_core.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"
#include "Platform/plat_gfx.h"
#include "Platform/plat_image.h"

CTextureCacher* g_TextureCacher = nullptr;

namespace
{

const char* const kGrayPrefix = "(gray)";

// Reads a DDS file with our own reader. False when the bytes are no DDS file or the reader failed (after
// logging why), so the caller tries the other decoders.
bool ReadDds(const std::vector<char>& bytes, plat::Image& image)
{
    plat::DdsFormat format;
    switch (plat::DecodeDds(bytes.data(), bytes.size(), image, format))
    {
    case plat::DdsResult::Ok:
        return true;
    case plat::DdsResult::NotDds:
        return false;
    case plat::DdsResult::Corrupted:
        GetLog().Error("Error: corrupted dds file!");
        return false;
    case plat::DdsResult::UnknownFormat:
        GetLog().Error("Error: unknown dds format!");
        return false;
    case plat::DdsResult::BadSize:
        GetLog().Error("Error: unable to create texture!");
        return false;
    case plat::DdsResult::MipmapsUnsized:
        throw std::runtime_error("MIPMAPs support for DDS it not implemented!");
    }
    return false;
}

// The game's art marks transparent parts with opaque black.
void ApplyColorKey(plat::Image& image)
{
    for (std::uint32_t& texel : image.argb)
        if (texel == 0xFF000000)
            texel = 0;
}

plat::Gfx* CurrentDevice()
{
    return g_Engine ? g_Engine->GetDevice() : nullptr;
}

} // namespace

CTexture::CTexture(const std::string& name, bool grayed) : _name(name), _grayed(grayed) {}

CTexture::~CTexture()
{
    Free();
}

void CTexture::Free()
{
    if (_texture && _gfx)
        _gfx->DestroyTexture(_texture);
    _texture = nullptr;
    _gfx = nullptr;
    _locked.clear();
    _isLocked = false;
}

bool CTexture::Upload(int width, int height, const std::uint32_t* argb)
{
    Free();
    plat::Gfx* gfx = CurrentDevice();
    if (!gfx)
        return false;
    _texture = gfx->CreateTexture(width, height, argb);
    if (!_texture)
        return false;
    _gfx = gfx;
    _width = static_cast<float>(width);
    _height = static_cast<float>(height);
    return true;
}

bool CTexture::Load(int mipLevels)
{
    (void)mipLevels; // the device keeps the top level only and filters it when drawing smaller
    if (_name.empty() || _grayed)
        return false;
    Free();
    std::vector<char> bytes;
    if (!CFileSystem::Instance().ReadFile(_name, bytes))
    {
        GetLog().Error("Error: failed to open texture file '%s'!", _name.c_str());
        return false;
    }
    plat::Image image;
    if (!ReadDds(bytes, image))
    {
        std::string error;
        if (!plat::DecodePicture(bytes.data(), bytes.size(), image, error))
        {
            GetLog().Error("Error: failed to create texture %s (error code: 0x%X)", _name.c_str(),
                           static_cast<unsigned>(grFailed));
            GetLog().Error("Image: %s", error.c_str());
            return false;
        }
        ApplyColorKey(image);
    }
    if (!Upload(image.width, image.height, image.argb.data()))
    {
        GetLog().Error("Error: failed to create texture %s (error code: 0x%X)", _name.c_str(),
                       static_cast<unsigned>(grFailed));
        return false;
    }
    return true;
}

bool CTexture::Create(int width, int height)
{
    if (width <= 0 || height <= 0 || !Upload(width, height, nullptr))
    {
        GetLog().Error("Error: unable to create texture!");
        return false;
    }
    return true;
}

bool CTexture::CloneFrom(const CTexture& source)
{
    const std::uint32_t* pixels = plat::Gfx::TexturePixels(source._texture);
    if (!pixels)
        return false;
    return Upload(plat::Gfx::TextureWidth(source._texture), plat::Gfx::TextureHeight(source._texture),
                  pixels);
}

bool CTexture::MakeGray()
{
    if (!_texture)
        return false;
    if (_grayed)
        return true;
    const std::uint32_t* pixels = plat::Gfx::TexturePixels(_texture);
    if (!pixels)
    {
        GetLog().Error("Error: failed to lock texture!");
        return false;
    }
    std::vector<std::uint32_t> grey(pixels,
                                    pixels + static_cast<std::size_t>(plat::Gfx::TextureWidth(_texture)) *
                                                 plat::Gfx::TextureHeight(_texture));
    for (std::uint32_t& texel : grey)
    {
        // Red does not contribute: the game's grey is the mean of green and blue.
        std::uint32_t g = (texel >> 8) & 0xFF;
        std::uint32_t b = texel & 0xFF;
        std::uint32_t v = (g + b) >> 1;
        texel = (texel & 0xFF000000) | (v << 16) | (v << 8) | v;
    }
    if (!_gfx->UpdateTexture(_texture, grey.data()))
        GetLog().Error("Error: failed to unlock texture!");
    _grayed = true;
    return true;
}

std::uint32_t* CTexture::Lock(bool readOnly, int x, int y, int w, int h, int level)
{
    const int width = plat::Gfx::TextureWidth(_texture);
    const int height = plat::Gfx::TextureHeight(_texture);
    const std::uint32_t* pixels = plat::Gfx::TexturePixels(_texture);
    bool inside =
        (w == 0 || h == 0) ? true : (x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= width && y + h <= height);
    if (!pixels || level != 0 || _isLocked || !inside)
    {
        GetLog().Error("Error: failed to lock texture!");
        return nullptr;
    }
    if (w == 0 || h == 0)
        x = y = 0;
    _locked.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    _lockedForWriting = !readOnly;
    _isLocked = true;
    return _locked.data() + static_cast<std::size_t>(y) * width + x;
}

bool CTexture::Unlock(int level)
{
    if (!_isLocked || level != 0)
    {
        GetLog().Error("Error: failed to unlock texture!");
        return false;
    }
    _isLocked = false;
    bool ok = !_lockedForWriting || _gfx->UpdateTexture(_texture, _locked.data());
    _locked.clear();
    if (!ok)
        GetLog().Error("Error: failed to unlock texture!");
    return ok;
}

TexturePtr CTextureCacher::GetTexture(const std::string& name)
{
    std::string key = name;
    NormalizePath(key);
    auto it = _textures.find(key);
    if (it != _textures.end())
    {
        it->second->IncUseCount();
        return it->second;
    }
    auto texture = std::make_shared<CTexture>(key, false);
    texture->Load(1);
    texture->SetUseCount(1);
    _textures.emplace(key, texture);
    return texture;
}

TexturePtr CTextureCacher::GetGrayed(const TexturePtr& texture)
{
    if (!texture)
        return TexturePtr();
    if (texture->IsGrayed())
    {
        texture->IncUseCount();
        return texture;
    }
    std::string key = kGrayPrefix + texture->GetName();
    auto it = _textures.find(key);
    if (it != _textures.end())
    {
        it->second->IncUseCount();
        return it->second;
    }
    auto grey = std::make_shared<CTexture>(key, false);
    if (!grey->CloneFrom(*texture))
    {
        GetLog().Error("Creating clone texture %s failed.", texture->GetName().c_str());
        return TexturePtr();
    }
    if (!grey->MakeGray())
        return TexturePtr();
    grey->SetUseCount(1);
    _textures.emplace(key, grey);
    return grey;
}

void CTextureCacher::Release(const TexturePtr& texture)
{
    if (!texture)
        return;
    auto it = _textures.find(texture->GetName());
    if (it != _textures.end())
        it->second->DecUseCount();
}
