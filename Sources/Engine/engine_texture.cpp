#include "Engine/engine_texture.h"

#include <algorithm>
#include <cstring>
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

bool IsDds(const std::vector<char>& bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
}

// The game's art marks transparent parts with opaque black.
void ApplyColorKey(plat::Image& image)
{
    for (std::uint32_t& texel : image.argb)
        if (texel == 0xFF000000)
            texel = 0;
}

// The game's grey: blue, green and red each become (green + blue) / 2; red does not contribute.
void MakeGrey(std::vector<std::uint32_t>& argb)
{
    for (std::uint32_t& texel : argb)
    {
        std::uint32_t g = (texel >> 8) & 0xFF;
        std::uint32_t b = texel & 0xFF;
        std::uint32_t v = (g + b) >> 1;
        texel = (texel & 0xFF000000) | (v << 16) | (v << 8) | v;
    }
}

// Reads and decodes a picture file: DDS through our own reader, every other format through the picture
// decoder with the colour key applied. Failures are logged.
bool DecodeFile(const std::string& name, plat::Image& image)
{
    std::vector<char> bytes;
    if (!CFileSystem::Instance().ReadFile(name, bytes))
    {
        GetLog().Error("Error: failed to open texture file '%s'!", name.c_str());
        return false;
    }
    if (ReadDds(bytes, image))
        return true;
    std::string error;
    if (!plat::DecodePicture(bytes.data(), bytes.size(), image, error))
    {
        GetLog().Error("Error: failed to create texture %s (error code: 0x%X)", name.c_str(),
                       static_cast<unsigned>(grFailed));
        GetLog().Error("Image: %s", error.c_str());
        return false;
    }
    ApplyColorKey(image);
    return true;
}

// The pixels of a picture file again, grey when asked, for a texture that keeps no copy of them.
plat::Gfx::PixelSource FileSource(const std::string& file, bool grey)
{
    return [file, grey](std::vector<std::uint32_t>& argb)
    {
        plat::Image image;
        if (!DecodeFile(file, image))
            return false;
        if (grey)
            MakeGrey(image.argb);
        argb.swap(image.argb);
        return true;
    };
}

// A picture file's pixels decoded from its bytes already read, on one of the device's workers, and from the
// file again when they are needed later (a reset). Nothing is logged on the worker: pictures that would be
// refused are refused on the main thread before, from their header, and pixels that fail past a good
// header are asked for again on the main thread, from the file, which logs the file and the reason.
plat::Gfx::PixelSource DecodeLater(const std::string& file, std::vector<char> bytes)
{
    auto first = std::make_shared<std::vector<char>>(std::move(bytes));
    plat::Gfx::PixelSource again = FileSource(file, false);
    return [first, again](std::vector<std::uint32_t>& argb)
    {
        if (first->empty())
            return again(argb);
        plat::Image image;
        std::string error;
        const bool ok = plat::DecodePicture(first->data(), first->size(), image, error);
        // The bytes are needed once: every copy of this source reads the file from now on.
        std::vector<char>().swap(*first);
        if (!ok)
            return false;
        ApplyColorKey(image);
        argb.swap(image.argb);
        return true;
    };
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

bool CTexture::Upload(int width, int height, const std::uint32_t* argb, const std::string& file)
{
    Free();
    plat::Gfx* gfx = CurrentDevice();
    if (!gfx)
        return false;
    // Pixels that come from a file are not kept: a reset or a read decodes the file again.
    _texture = file.empty() ? gfx->CreateTexture(width, height, argb)
                            : gfx->CreateTexture(width, height, argb, FileSource(file, _grayed));
    if (!_texture)
        return false;
    _gfx = gfx;
    _file = file;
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
    plat::Gfx* gfx = CurrentDevice();
    std::vector<char> bytes;
    int width = 0;
    int height = 0;
    std::string error;
    // A picture that is not DDS and passes its header is decoded on the device's workers while loading
    // goes on; the file is read here, in the order of the loads.
    if (gfx && CFileSystem::Instance().ReadFile(_name, bytes) && !IsDds(bytes) &&
        plat::PictureSize(bytes.data(), bytes.size(), width, height, error))
    {
        _texture = gfx->CreateTexture(width, height, nullptr, DecodeLater(_name, std::move(bytes)));
        if (!_texture)
        {
            GetLog().Error("Error: failed to create texture %s (error code: 0x%X)", _name.c_str(),
                           static_cast<unsigned>(grFailed));
            return false;
        }
        _gfx = gfx;
        _file = _name;
        _width = static_cast<float>(width);
        _height = static_cast<float>(height);
        return true;
    }
    plat::Image image;
    if (!DecodeFile(_name, image))
        return false;
    if (!Upload(image.width, image.height, image.argb.data(), _name))
    {
        GetLog().Error("Error: failed to create texture %s (error code: 0x%X)", _name.c_str(),
                       static_cast<unsigned>(grFailed));
        return false;
    }
    return true;
}

bool CTexture::Create(int width, int height)
{
    if (width <= 0 || height <= 0 || !Upload(width, height, nullptr, std::string()))
    {
        GetLog().Error("Error: unable to create texture!");
        return false;
    }
    return true;
}

bool CTexture::CloneFrom(const CTexture& source)
{
    std::vector<std::uint32_t> pixels;
    if (!plat::Gfx::ReadTexturePixels(source._texture, pixels))
        return false;
    // A clone of an unchanged picture file is that file again.
    const bool fromFile =
        !source._file.empty() && !plat::Gfx::KeepsPixels(source._texture) && !source._grayed;
    return Upload(plat::Gfx::TextureWidth(source._texture), plat::Gfx::TextureHeight(source._texture),
                  pixels.data(), fromFile ? source._file : std::string());
}

bool CTexture::MakeGray()
{
    if (!_texture)
        return false;
    if (_grayed)
        return true;
    std::vector<std::uint32_t> grey;
    if (!plat::Gfx::ReadTexturePixels(_texture, grey))
    {
        GetLog().Error("Error: failed to lock texture!");
        return false;
    }
    MakeGrey(grey);
    if (!_file.empty() && !plat::Gfx::KeepsPixels(_texture))
    {
        // Still a picture file's pixels, only grey: made again from the file when needed.
        _grayed = true;
        if (!Upload(plat::Gfx::TextureWidth(_texture), plat::Gfx::TextureHeight(_texture), grey.data(),
                    _file))
            GetLog().Error("Error: failed to unlock texture!");
        return true;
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
    bool inside =
        (w == 0 || h == 0) ? true : (x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= width && y + h <= height);
    if (!_texture || level != 0 || _isLocked || !inside || !plat::Gfx::ReadTexturePixels(_texture, _locked))
    {
        GetLog().Error("Error: failed to lock texture!");
        return nullptr;
    }
    if (w == 0 || h == 0)
        x = y = 0;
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

std::vector<std::string> CTextureCacher::GetFileNames() const
{
    std::vector<std::string> names;
    for (const auto& [key, texture] : _textures)
        if (!texture->GetFile().empty() &&
            std::find(names.begin(), names.end(), texture->GetFile()) == names.end())
            names.push_back(texture->GetFile());
    return names;
}
