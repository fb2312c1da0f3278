#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ulk.h"

namespace plat
{
class Gfx;
class Texture;
} // namespace plat

// One picture loaded onto the graphics device, with its cache name, size and the number of outstanding
// requests for it. Made and owned by the texture cache (shared with the renderers that draw it); it gives
// its device texture back when it dies, so every texture must die before the engine's device does.
class CTexture : ulk::noncopyable
{
public:
    CTexture(const std::string& name, bool grayed);
    ~CTexture();

    // (Re)loads the picture from the file named by the texture's name: DDS through our own reader, every
    // other format through the picture decoder, where opaque black becomes transparent (the colour key of
    // the game's art). Failures are logged; the texture is then left without a device texture.
    bool Load(int mipLevels);
    // An empty (transparent) texture of that size.
    bool Create(int width, int height);
    // A texture of the source's size with the source's pixels.
    bool CloneFrom(const CTexture& source);
    // Turns the pixels grey: blue, green and red each become (green + blue) / 2; alpha stays.
    bool MakeGray();

    // The pixels of the level for reading or changing, ARGB rows of GetWidth() words, pointing at (x, y);
    // with w and h both non-zero only that rectangle may be touched. Null (and logged) on failure.
    std::uint32_t* Lock(bool readOnly, int x, int y, int w, int h, int level);
    // Hands changed pixels to the device.
    bool Unlock(int level);

    plat::Texture* GetDeviceTexture() const { return _texture; }
    float GetWidth() const { return _width; }
    float GetHeight() const { return _height; }
    const std::string& GetName() const { return _name; }
    // The picture file the pixels were decoded from; empty for pixels made or changed in memory.
    const std::string& GetFile() const { return _file; }
    bool IsGrayed() const { return _grayed; }
    int GetUseCount() const { return _useCount; }
    void SetUseCount(int count) { _useCount = count; }
    void IncUseCount() { ++_useCount; }
    void DecUseCount()
    {
        if (_useCount > 0)
            --_useCount;
    }

private:
    void Free();
    // A device texture with those pixels; with a file named, the pixels are that file's (grey when the
    // texture is) and are not kept.
    bool Upload(int width, int height, const std::uint32_t* argb, const std::string& file);

    std::string _name;
    bool _grayed = false;
    plat::Texture* _texture = nullptr;
    plat::Gfx* _gfx = nullptr; // the device the texture lives on
    std::string _file;         // the picture file the pixels come from, when they do
    float _width = 0.0f;
    float _height = 0.0f;
    int _useCount = 0;
    std::vector<std::uint32_t> _locked; // a locked level's pixels until Unlock
    bool _lockedForWriting = false;
    bool _isLocked = false;
};

using TexturePtr = std::shared_ptr<CTexture>;

// The process-wide texture cache: hands textures out by name, loading each file once, and makes grey copies
// on request. Names are keyed in the package's normalised form, so letter case and doubled backslashes do
// not make new entries. Entries stay until the cache dies. Built by the start-up code after the engine core
// and destroyed before it; published through g_TextureCacher.
class CTextureCacher : ulk::noncopyable
{
public:
    // Never empty: a file that could not be loaded gives a texture without a device texture, which is kept
    // so that the file is not tried again.
    TexturePtr GetTexture(const std::string& name);
    // The grey copy of a texture, made once; empty when it cannot be made.
    TexturePtr GetGrayed(const TexturePtr& texture);
    // Gives one request back; unknown textures are ignored.
    void Release(const TexturePtr& texture);

    std::size_t GetCount() const { return _textures.size(); }
    // The picture files loaded so far (grey copies name the file they were made from), once each.
    std::vector<std::string> GetFileNames() const;

private:
    std::map<std::string, TexturePtr> _textures;
};

extern CTextureCacher* g_TextureCacher;
