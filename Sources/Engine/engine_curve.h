#pragma once

#include <string>
#include <vector>

#include "Engine/engine_types.h"

// A cubic spline through key points, sampled by a fractional key index: Hermite segments whose tangents
// come from the neighbouring keys (bias, continuity and tension; all 0 gives Catmull-Rom). A working object
// that a curve builds for each sampling of its path.
class CSpline
{
public:
    // Appends a key rounded to whole pixels (halves to even).
    void AddKey(float x, float y);
    int GetKeyCount() const { return static_cast<int>(_keys.size()); }
    // The point at t, for 0 <= t < key count - 1 (the integer part picks the segment); false for any other
    // t, and nothing is written.
    bool Evaluate(float t, float& x, float& y) const;
    // 0 gives tension 0, 1 gives tension 1; any other value changes nothing.
    void SetTension(int tension);
    float GetTension() const { return _tension; }

private:
    void UpdateTangents() const;

    std::vector<FloatPoint> _keys;
    float _bias = 0.0f;
    float _continuity = 0.0f;
    float _tension = 0.0f;
    // Tangents of every key, worked out again after the keys or parameters change.
    mutable std::vector<FloatPoint> _tangents;
    mutable bool _tangents_valid = false;
};

// A path that moving things follow frame by frame: a few control points (from a curve file or placed by
// code) sampled into a dense list of path points along a spline, or chained as relative steps. Plain value;
// copies carry the points, the path and the flips.
class CCurve
{
public:
    // Reads "//Curve/Pts/Pt" (attributes "x" and "y") from a curve file. The flips are cleared first; a file
    // that is missing or does not parse throws the XML layer's exception and keeps the old points.
    bool Load(const std::string& file);

    // Samples the spline through the control points every `step` of the key index, then appends the last
    // control point. A step that is not positive, or too small to move on, gives a path of the last control
    // point alone and false.
    bool BuildPath(float step);
    // The path starts at (x, y) and each control point after the first is one step from the previous path
    // point, mirrored by the flips.
    void BuildRelativePath(float x, float y);

    int GetPathPointCount() const { return static_cast<int>(_path_points.size()); }
    // The point at a fractional index of the path: between two path points it moves along their segment;
    // past the end it is the last point. False on an empty path, and nothing is written.
    bool GetPathPoint(float pos, float& x, float& y) const;

    void AddPoint(const FloatPoint& point) { _points.push_back(point); }
    const std::vector<FloatPoint>& GetPoints() const { return _points; }
    const std::vector<FloatPoint>& GetPathPoints() const { return _path_points; }
    void Offset(float dx, float dy);
    // The index of the first control point equal to `point`, or -1.
    int FindPoint(const FloatPoint& point) const;
    bool RemovePoint(int index);

    void SetFlip(bool flipX, bool flipY)
    {
        _flip_x = flipX;
        _flip_y = flipY;
    }
    bool IsFlipX() const { return _flip_x; }
    bool IsFlipY() const { return _flip_y; }

    // The most points one sampling may produce: a step that small is a data fault, not a path.
    static constexpr int kMaxPathPoints = 1 << 16;

private:
    std::vector<FloatPoint> _points;
    std::vector<FloatPoint> _path_points;
    bool _flip_x = false;
    bool _flip_y = false;
};
