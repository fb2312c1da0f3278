/*
 * Loads frame animations from XML into CAnimation, steps them one tick per drawn frame and caches
 * parsed files by name. Load fills _frames and the hit polygon; Restart and SetCurrent choose the
 * frame shown, and Tick follows each frame's nextFrame, counting a loop whenever a link points
 * outside the frames. A file with one frame keeps just its rectangle and no frames, so Tick and
 * Restart leave it alone. The cacher keeps one parsed copy per name, which Assign copies into each
 * sprite.
 */
#include "Engine/engine_animation.h"

#include <algorithm>
#include <cstdlib>

#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

CAniCacher* g_AniCacher = nullptr;

namespace
{

// The hit polygon of a frame: a point count followed by that many x, y pairs in texels around the frame's
// centre. False (points untouched) when the attribute is empty; `valid` tells whether the numbers make a
// polygon at all.
bool ParsePolygon(const std::string& text, std::vector<FloatPoint>& points, bool& valid)
{
    // Example: "3 0,0 10,0 0,10" gives seven numbers, count 3 and three pairs, so it is valid; "4
    // 1 2" gives one pair and returns true with valid false.
    std::vector<std::string> numbers;
    ParseStringList(&numbers, text, " ,");
    if (numbers.empty())
        return false;
    int count = StrToInt(numbers[0]);
    int pairs = static_cast<int>((numbers.size() - 1) / 2);
    // Fewer than three points enclose nothing: such an outline could never be hit.
    valid = count >= 3 && count == pairs;
    if (!valid)
        return true;
    points.clear();
    for (int i = 0; i < count; ++i)
        points.emplace_back(StrToFloat(numbers[1 + 2 * i]), StrToFloat(numbers[2 + 2 * i]));
    return true;
}

} // namespace

CAnimation::CAnimation() = default;

CAnimation::CAnimation(const FloatRect& texRect)
{
    _currentFrame.texRect = texRect;
}

CAnimation::CAnimation(const std::string& file)
{
    Load(file);
}

CAnimation::CAnimation(const CAnimation* source)
{
    if (source)
        CopyFrom(source);
}

CAnimation::CAnimation(const GraphicsDesc& desc)
{
    if (!desc.animation_file.empty())
        Load(desc.animation_file);
    else
        _currentFrame.texRect = desc.tex_rect;
}

void CAnimation::Assign(const GraphicsDesc& desc)
{
    if (desc.animation_file.empty())
    {
        Reset();
        _currentFrame.texRect = desc.tex_rect;
        return;
    }
    if (g_AniCacher)
        CopyFrom(&g_AniCacher->GetAnimation(desc.animation_file));
    else
        Load(desc.animation_file);
    Restart();
}

void CAnimation::Reset()
{
    _frames.clear();
    _currentFrame = AnimationFrame();
    _polygon.Clear();
    _playing = false;
    _loops = 0;
    _randomStart = false;
    _startFrame = 0;
    _polygonEnabled = false;
    _polygonLoaded = false;
    _tickCounter = 0;
    _current = 0;
    _loopCounter = 0;
    _frameCount = 0;
    _defaultDelay = 1;
}

void CAnimation::SetTexRect(const FloatRect& rect)
{
    Reset();
    _currentFrame.texRect = rect;
}

bool CAnimation::Load(const std::string& file)
{
    Reset();
    CXMLFile xml(file);
    CXMLNodeList frameNodes = xml.SelectNodes("//Animation/Frame");
    CXMLNode root = xml.SelectNode("//Animation");
    _defaultDelay = root.GetAttributeInt("speed", 3);

    std::vector<FloatPoint> points;
    for (int i = 0; i < frameNodes.GetCount(); ++i)
    {
        CXMLNode node = frameNodes[i];
        // Only the first frame with a valid poly supplies the polygon; later poly attributes are
        // not read.
        if (!_polygonLoaded)
        {
            bool valid = false;
            if (ParsePolygon(node.GetAttribute("poly", ""), points, valid))
            {
                if (valid)
                {
                    _polygon.SetVertices(points);
                    _polygonLoaded = true;
                }
                else
                {
                    GetLog().Error(
                        "Error: animation from file %s; frame %d has an invalid poly. Polygon skipped.",
                        file.c_str(), i);
                }
            }
        }
        std::vector<float> rect;
        ParseFloatList(&rect, node.GetAttribute("tex_rect", "0"), " ,");
        if (rect.size() < 4)
        {
            GetLog().Error("Error: animation from file %s; frame %d has invalid tex_rect. Frame skipped.",
                           file.c_str(), i);
            continue;
        }
        AnimationFrame frame;
        frame.texRect = FloatRect(rect[0], rect[1], rect[2], rect[3]);
        // By default a frame links to the next kept frame. Skipped frames do not count, and the
        // last frame's link points past the end, which Tick wraps to frame 0.
        frame.nextFrame = node.GetAttributeInt("next_frame", static_cast<int>(_frames.size()) + 1);
        frame.delay = node.GetAttributeInt("delay", _defaultDelay);
        _frames.push_back(frame);
    }
    if (_frames.empty())
    {
        GetLog().Warning("Loading animation '%s' failed: no valid frames.", file.c_str());
        Reset();
        return false;
    }
    _frameCount = static_cast<int>(_frames.size());
    _polygonEnabled = _polygonLoaded;

    if (root.GetAttributeBool("reverse", false))
    {
        // The file's own links do not survive the reversal: the frames simply run backwards.
        std::reverse(_frames.begin(), _frames.end());
        for (int i = 0; i < _frameCount; ++i)
            _frames[i].nextFrame = i + 1;
    }
    _startFrame = root.GetAttributeInt("start_frame", 0);
    if (_startFrame < 0 || _startFrame >= _frameCount)
        _startFrame = 0;
    _randomStart = root.GetAttributeBool("random_start", false) && _frameCount > 1;
    SetCurrent(_randomStart ? std::rand() % _frameCount : _startFrame);

    if (_frameCount == 1)
    {
        // A single frame is a static picture.
        _playing = false;
        // The current rectangle was set just above, so it survives the clearing of the frames.
        _frames.clear();
        _frameCount = 0;
    }
    else
    {
        _playing = !root.GetAttributeBool("stopped", false);
        _loops = root.GetAttributeInt("loops", 0);
        // A loops value of 0 means endless in Tick; animate_once turns that into one pass.
        if (_loops == 0 && root.GetAttributeBool("animate_once", false))
            _loops = 1;
    }
    return true;
}

bool CAnimation::CopyFrom(const CAnimation* source)
{
    if (!source || source == this)
        return false;
    *this = *source;
    // For a random-start source, Restart draws a new start frame instead of keeping the source's
    // current one.
    Restart();
    return true;
}

void CAnimation::SetCurrent(int index)
{
    _current = index;
    // index must lie inside _frames; callers pass the start frame, a value below _frameCount or a
    // link that was checked.
    _currentFrame = _frames[index];
}

void CAnimation::Restart()
{
    if (_frames.empty())
        return;
    _tickCounter = 0;
    SetCurrent(_randomStart ? std::rand() % _frameCount : _startFrame);
    _loopCounter = 0;
}

bool CAnimation::Tick()
{
    if (!_playing || _frames.empty())
        return false;
    // With a delay of 3 the frame changes on every third call.
    if (++_tickCounter < _currentFrame.delay)
        return false;
    _tickCounter = 0;
    int index = _currentFrame.nextFrame;
    if (index < 0 || index >= _frameCount)
    {
        index = 0;
        // Example: four frames and loops 2. The first wrap makes the counter 1 and shows frame 0;
        // the second makes it 2, stops play and leaves the last frame (index 3) on screen.
        if (_loops != 0 && ++_loopCounter >= _loops)
        {
            _playing = false;
            index = _frameCount - 1;
        }
    }
    SetCurrent(index);
    return true;
}

void CAnimation::Play()
{
    _playing = _frameCount != 0;
    if (_playing)
    {
        _loops = 0;
        Restart();
    }
}

void CAnimation::Play(int loops)
{
    // Play(0) stops the animation without restarting it.
    _playing = loops != 0 && _frameCount != 0;
    if (_playing)
    {
        _loops = loops;
        Restart();
    }
}

void CAnimation::Resume()
{
    // Keeps the current frame, tick count and loop count.
    _playing = _frameCount != 0;
}

void CAnimation::FinishLoop()
{
    // The next wrap then reaches _loops and stops on the last frame.
    if (_playing)
        _loops = _loopCounter + 1;
}

int CAnimation::GetTotalDelay() const
{
    // Zero for a static picture, which keeps no frames.
    int total = 0;
    for (const AnimationFrame& f : _frames)
        total += f.delay;
    return total;
}

void CAnimation::FitPolygon(const FloatRect& rect)
{
    const FloatRect& tex = _currentFrame.texRect;
    // A frame without size gives no scale to fit by.
    if (!_polygonLoaded || tex.Width() == 0.0f || tex.Height() == 0.0f)
        return;
    // Example: a 64 by 32 frame drawn as 128 by 64 scales the polygon by 2 on both axes.
    _polygon.ApplyMatrix(Matrix4::Scaling(rect.Width() / tex.Width(), rect.Height() / tex.Height(), 1.0f));
}

void CAnimation::ApplyMatrix(const Matrix4& matrix)
{
    // These act whenever a polygon is loaded, even while it is disabled.
    if (_polygonLoaded)
        _polygon.ApplyMatrix(matrix);
}

void CAnimation::Transform(const Matrix4& rotation, const Matrix4& translation)
{
    if (_polygonLoaded)
        _polygon.Transform(rotation, translation);
}

void CAnimation::SetOrigin(float ox, float oy)
{
    if (_polygonLoaded)
        _polygon.SetOrigin(ox, oy);
}

const CAnimation& CAniCacher::GetAnimation(const std::string& file)
{
    auto it = _animations.find(file);
    if (it != _animations.end())
        return it->second;
    CAnimation animation(file); // throws before anything is cached when the file cannot be read
    // std::map keeps its elements in place, so returned references stay valid as more files are
    // cached.
    return _animations.emplace(file, std::move(animation)).first->second;
}

void PreloadAnimation(const std::string& file)
{
    if (file.empty())
        return;
    // Without a cache the animation is parsed and dropped, only so that an unreadable file throws
    // now.
    if (g_AniCacher)
        g_AniCacher->GetAnimation(file);
    else
        CAnimation check(file);
}
