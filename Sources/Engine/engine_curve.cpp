/*
 * CSpline works out Hermite tangents lazily from its keys and evaluates one segment at a
 * fractional key index. CCurve holds the control points and turns them into a dense path, either
 * by sampling a temporary spline (BuildPath) or by chaining relative steps (BuildRelativePath).
 * GetPathPoint then interpolates along that path. Editing the control points with AddPoint, Offset
 * or RemovePoint leaves the built path as it was until one of the Build calls runs again.
 */
#include "Engine/engine_curve.h"

#include <cmath>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

void CSpline::AddKey(float x, float y)
{
    _keys.emplace_back(RoundToFloat(x), RoundToFloat(y));
    // The tangents are worked out again on the next Evaluate.
    _tangents_valid = false;
}

void CSpline::SetTension(int tension)
{
    if (tension == 0)
        _tension = 0.0f;
    else if (tension == 1)
        _tension = 1.0f;
    else
        return;
    _tangents_valid = false;
}

void CSpline::UpdateTangents() const
{
    if (_tangents_valid)
        return;
    const size_t n = _keys.size();
    // With fewer than two keys, every tangent stays zero.
    _tangents.assign(n, FloatPoint());
    if (n >= 2)
    {
        // With bias and continuity both 0, a and b are 0.5 each. For keys with x values 0, 10 and
        // 30, the middle tangent's x is then 0.5·10 + 0.5·20 = 15.
        const float a = (1.0f + _bias) * (1.0f - _continuity) * 0.5f;
        const float b = (1.0f - _bias) * (1.0f + _continuity) * 0.5f;
        for (size_t i = 1; i + 1 < n; ++i)
        {
            float d0x = _keys[i].x - _keys[i - 1].x;
            float d0y = _keys[i].y - _keys[i - 1].y;
            float d1x = _keys[i + 1].x - _keys[i].x;
            float d1y = _keys[i + 1].y - _keys[i].y;
            // A tension of 1 zeroes every interior tangent.
            _tangents[i].x = (1.0f - _tension) * (a * d0x + b * d1x);
            _tangents[i].y = (1.0f - _tension) * (a * d0y + b * d1y);
        }
        // The end keys have one neighbour only, so their tangents are one-sided differences, left
        // unscaled by tension.
        _tangents[0] = FloatPoint(_keys[1].x - _keys[0].x, _keys[1].y - _keys[0].y);
        _tangents[n - 1] = FloatPoint(_keys[n - 1].x - _keys[n - 2].x, _keys[n - 1].y - _keys[n - 2].y);
    }
    _tangents_valid = true;
}

bool CSpline::Evaluate(float t, float& x, float& y) const
{
    // With 0 or 1 keys, last is -1 or 0, and no t passes.
    const float last = static_cast<float>(GetKeyCount() - 1);
    // The test is negated so that NaN fails as well.
    if (!(t >= 0.0f && t < last))
        return false;
    UpdateTangents();
    // For t = 1.25, segment 1 is used with u = 0.25; t < last keeps c + 1 inside the keys.
    const int c = static_cast<int>(t);
    const float u = t - static_cast<float>(c);
    const float u2 = u * u;
    const float u3 = u2 * u;
    // At u = 0 only h1 is 1, giving p0; at u = 1 only h2 is 1, giving p1.
    const float h1 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h2 = 3.0f * u2 - 2.0f * u3;
    const float h3 = u3 - 2.0f * u2 + u;
    const float h4 = u3 - u2;
    const FloatPoint& p0 = _keys[c];
    const FloatPoint& p1 = _keys[c + 1];
    const FloatPoint& t0 = _tangents[c];
    const FloatPoint& t1 = _tangents[c + 1];
    x = h1 * p0.x + h2 * p1.x + h3 * t0.x + h4 * t1.x;
    y = h1 * p0.y + h2 * p1.y + h3 * t0.y + h4 * t1.y;
    return true;
}

bool CCurve::Load(const std::string& file)
{
    _flip_x = false;
    _flip_y = false;
    CXMLFile xml(file); // throws for a missing or broken file, before the points change
    CXMLNodeList nodes = xml.SelectNodes("//Curve/Pts/Pt");
    std::vector<FloatPoint> points;
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        CXMLNode pt = nodes[i];
        points.emplace_back(pt.GetAttributeFloat("x", 0.0f), pt.GetAttributeFloat("y", 0.0f));
    }
    // The swap happens only after the whole file has been read, so a throw leaves the old points
    // untouched.
    _points.swap(points);
    return true;
}

bool CCurve::BuildPath(float step)
{
    // The path is cleared first, so an empty curve leaves an empty path.
    _path_points.clear();
    VERIFY(!_points.empty());
    if (_points.empty())
        return false;
    // The negated test also catches NaN; isfinite catches infinity.
    if (!(step > 0.0f) || !std::isfinite(step))
    {
        // Sampling would never move on: the follower goes straight to the end.
        GetLog().Warning("Warning: curve path step %g is not a positive number; the path is its end point",
                         static_cast<double>(step));
        _path_points.push_back(_points.back());
        return false;
    }
    CSpline spline;
    for (const FloatPoint& p : _points)
        spline.AddKey(p.x, p.y);
    bool complete = true;
    // With one control point n is 0, the loop never runs, and the path is that point alone.
    const float n = static_cast<float>(spline.GetKeyCount() - 1);
    // For 3 control points and a step of 0.5, samples are taken at t = 0, 0.5, 1 and 1.5, and the
    // end point is added after them: 5 path points.
    for (float t = 0.0f; t < n;)
    {
        float x = 0.0f;
        float y = 0.0f;
        if (spline.Evaluate(t, x, y))
            _path_points.emplace_back(x, y);
        float next = t + step;
        // A step below the precision of t (or a path of absurd length) would sample forever.
        if (next == t || static_cast<int>(_path_points.size()) >= kMaxPathPoints - 1)
        {
            GetLog().Warning("Warning: curve path step %g is too small; the path is cut short at %d points",
                             static_cast<double>(step), static_cast<int>(_path_points.size()));
            complete = false;
            break;
        }
        t = next;
    }
    // The last control point is appended even when sampling was cut short.
    _path_points.push_back(_points.back());
    return complete;
}

void CCurve::BuildRelativePath(float x, float y)
{
    const float sx = _flip_x ? -1.0f : 1.0f;
    const float sy = _flip_y ? -1.0f : 1.0f;
    // Only the first control point's position is replaced by (x, y). For points (0,0), (5,0),
    // (0,3), a start of (100,100) and flip_x, the path is (100,100), (95,100), (95,103).
    _path_points.assign(1, FloatPoint(x, y));
    for (size_t i = 1; i < _points.size(); ++i)
    {
        const FloatPoint& prev = _path_points.back();
        _path_points.emplace_back(prev.x + sx * _points[i].x, prev.y + sy * _points[i].y);
    }
}

bool CCurve::GetPathPoint(float pos, float& x, float& y) const
{
    VERIFY(!_path_points.empty());
    if (_path_points.empty())
        return false;
    const int count = GetPathPointCount();
    const int last = count - 1;
    // A negative (or not a number) position would index before the path: it is the start.
    if (!(pos >= 0.0f))
        pos = 0.0f;
    // From the last index up to count and beyond, b is the last point and no interpolation is
    // done, so the result is the path's end.
    int i = pos < static_cast<float>(count) ? static_cast<int>(pos) : count;
    int b = i < count ? i : last;
    // For pos = 2.25, the result lies a quarter of the way from path point 2 to path point 3.
    const float frac = pos - static_cast<float>(i);
    FloatPoint answer = _path_points[b];
    if (frac > 0.00001f && b != last)
    {
        FloatPoint d;
        SubPoints(_path_points[b + 1], _path_points[b], d);
        const float len = d.Length();
        // Coincident points skip normalising a zero vector. Otherwise the unit direction times its
        // length gives back d, a plain linear blend.
        if (len > 0.0f)
        {
            d.Normalize();
            answer.x += d.x * len * frac;
            answer.y += d.y * len * frac;
        }
    }
    x = answer.x;
    y = answer.y;
    return true;
}

void CCurve::Offset(float dx, float dy)
{
    for (FloatPoint& p : _points)
    {
        p.x += dx;
        p.y += dy;
    }
}

int CCurve::FindPoint(const FloatPoint& point) const
{
    // Floats are compared exactly, so a point that is off by rounding is not found.
    for (size_t i = 0; i < _points.size(); ++i)
        if (_points[i].x == point.x && _points[i].y == point.y)
            return static_cast<int>(i);
    return -1;
}

bool CCurve::RemovePoint(int index)
{
    // An out-of-range index changes nothing; the built path is not rebuilt.
    if (index < 0 || index >= static_cast<int>(_points.size()))
        return false;
    _points.erase(_points.begin() + index);
    return true;
}
