#pragma once

#include <map>
#include <string>
#include <vector>

#include "Engine/engine_polygon.h"
#include "Engine/engine_types.h"
#include "Engine/ulk.h"

struct GraphicsDesc;

// One frame of an animation: where it lies in the texture, which frame follows and how many drawn frames
// it stays.
struct AnimationFrame
{
    FloatRect texRect;
    int nextFrame = 0;
    int delay = 0;
};
static_assert(sizeof(AnimationFrame) == 24, "an animation frame is 24 bytes");

// The frame animation of a sprite: texture rectangles of one texture, each shown for a number of ticks and
// followed by a chosen next frame, with loops, a random or fixed start frame and an optional hit polygon.
// Read from a small XML file ("//Animation" with its "Frame" children). Every sprite embeds one by value;
// a static picture is an animation without frames that holds just the current rectangle.
class CAnimation
{
public:
    CAnimation();
    explicit CAnimation(const FloatRect& texRect);
    // Parses the file; a file that is missing or does not parse throws from the XML layer.
    explicit CAnimation(const std::string& file);
    // A copy, or an empty animation for null.
    explicit CAnimation(const CAnimation* source);
    // The descriptor's animation file parsed directly (not through the cache), else its single rectangle.
    explicit CAnimation(const GraphicsDesc& desc);

    // The cached animation of the descriptor's file, restarted; or the descriptor's single rectangle.
    void Assign(const GraphicsDesc& desc);
    bool Load(const std::string& file);
    // Back to an empty static picture with a zero rectangle.
    void Reset();
    void SetTexRect(const FloatRect& rect);
    // Copies everything and restarts; false for null or itself.
    bool CopyFrom(const CAnimation* source);

    void Restart();
    // One drawn frame; true when another frame is now shown.
    bool Tick();
    void Play();
    void Play(int loops);
    void Resume();
    // Stops at the end of the running loop.
    void FinishLoop();
    void Stop() { _playing = false; }
    bool IsPlaying() const { return _playing; }

    // Ticks one pass over all frames takes.
    int GetTotalDelay() const;
    int GetFrameCount() const { return _frameCount; }
    int GetCurrentIndex() const { return _current; }
    const FloatRect& GetTexRect() const { return _currentFrame.texRect; }
    int GetLoops() const { return _loops; }
    bool IsRandomStart() const { return _randomStart; }
    int GetStartFrame() const { return _startFrame; }
    int GetDefaultDelay() const { return _defaultDelay; }
    const std::vector<AnimationFrame>& GetFrames() const { return _frames; }

    void EnablePolygon(bool enable) { _polygonEnabled = enable; }
    bool HasPolygon() const { return _polygonEnabled && _polygonLoaded; }
    bool IsPolygonLoaded() const { return _polygonLoaded; }
    // The hit polygon, or null unless it is both loaded and enabled.
    const CPolygon* GetPolygon() const { return HasPolygon() ? &_polygon : nullptr; }
    CPolygon* GetPolygon() { return HasPolygon() ? &_polygon : nullptr; }
    // Scales a polygon given in texels so that it fits a sprite of that rectangle.
    void FitPolygon(const FloatRect& rect);
    void ApplyMatrix(const Matrix4& matrix);
    void Transform(const Matrix4& rotation, const Matrix4& translation);
    void SetOrigin(float ox, float oy);

private:
    void SetCurrent(int index);

    std::vector<AnimationFrame> _frames;
    AnimationFrame _currentFrame;
    CPolygon _polygon;
    bool _playing = false;
    int _loops = 0;
    bool _randomStart = false;
    int _startFrame = 0;
    bool _polygonEnabled = false;
    bool _polygonLoaded = false;
    int _tickCounter = 0;
    int _current = 0;
    int _loopCounter = 0;
    int _frameCount = 0;
    int _defaultDelay = 1;
};

// Every animation file read so far, by its name exactly as given, so that sprites of one descriptor copy a
// parsed animation instead of reading the file again. Built by the start-up code, alive until shut-down,
// published through g_AniCacher; it never forgets a file.
class CAniCacher : ulk::noncopyable
{
public:
    // The cached animation, read on first request. A file that keeps no frame is cached empty; one that
    // cannot be read throws and is not cached.
    const CAnimation& GetAnimation(const std::string& file);
    std::size_t GetCount() const { return _animations.size(); }

private:
    std::map<std::string, CAnimation> _animations;
};

extern CAniCacher* g_AniCacher;

// Reads an animation file now, into the cache when there is one, so that the sprites made of it later copy
// what was read instead of reading the disk in the middle of play; throws as the cache does. An empty name
// reads nothing.
void PreloadAnimation(const std::string& file);
