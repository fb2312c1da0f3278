#pragma once

#include <vector>

#include "Engine/engine_types.h"

// The engine's small 2D geometry: angles in degrees, vector operations on FloatPoint, the 4 x 4 matrices
// sprites keep their rotation and position in, and CPolygon, the hit outline of sprites and animations.

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;

// Single-precision wrappers of the standard functions.
float FAbs(float f);
float FCos(float radians);
float FSin(float radians);
float FACos(float f);
// -1, 0 or 1.
int Sign(float f);
int Sign(double d);

// An angle brought into [0, 360] (360 itself stays 360). Angles too large for steps of 360 to change them
// are reduced by division, and an angle that is not a number at all (infinite or NaN) becomes 0.
float NormalizeAngle(float degrees);
// Rotates a vector in place by an angle in degrees (counter-clockwise for y up, clockwise on the screen).
void RotateVector(FloatPoint& v, float degrees);
// The direction of a vector in degrees, [0, 360); 0 for the zero vector.
float VectorAngle(const FloatPoint& v);
// The signed turn from one angle to another, in [-180, 180].
float AngleDiff(float from, float to);
// The unit vector; a zero vector is returned unchanged.
FloatPoint NormalizeVector(const FloatPoint& v);
// a += b.
void AddVector(FloatPoint& a, const FloatPoint& b);
FloatPoint ScaleVector(const FloatPoint& v, float factor);
// The octant (1 to 8, counter-clockwise from the positive x axis with y up) of a point around the origin;
// 0 for the origin itself.
int GetOctant(float x, float y);

// An angle in degrees, always normalised.
class Angle
{
public:
    Angle() = default;
    explicit Angle(float degrees) { Set(degrees); }
    void Set(float degrees) { _degrees = NormalizeAngle(degrees); }
    float Degrees() const { return _degrees; }
    float Radians() const { return _degrees * kDegToRad; }
    // The signed turn from this angle to the other.
    float Diff(const Angle& other) const { return AngleDiff(_degrees, other._degrees); }

private:
    float _degrees = 0.0f;
};

// A 4 x 4 float matrix stored row by row, applied to row vectors: a point is multiplied by the first matrix
// of a product first. Rows and columns are numbered from 1 in Element, so the translation is (4, 1), (4, 2).
struct Matrix4
{
    float m[4][4] = {};

    static Matrix4 Identity();
    static Matrix4 Translation(float x, float y, float z);
    static Matrix4 Scaling(float sx, float sy, float sz);
    // Maps (x, y) to (x cos - y sin, x sin + y cos) for an angle in radians.
    static Matrix4 RotationZ(float radians);

    float Element(int row, int column) const { return m[row - 1][column - 1]; }
    Matrix4 operator*(const Matrix4& o) const;
    // (x, y) as the point (x, y, 0, 1), with the perspective divide when w is not 1.
    FloatPoint TransformCoord(float x, float y) const;
};

// A closed outline (the last vertex repeats the first) kept in its owner's coordinates, relative to the
// owner's rotation point, and transformed to the screen. Used as the hit area of sprites and animations; an
// animation's polygon is copied into each sprite, which owns it by value.
class CPolygon
{
public:
    // The outline of a rectangle around its own centre: five vertices.
    void FromRect(const FloatRect& rect);
    // Sets the outline from points, closing it when the last point does not repeat the first.
    void SetVertices(const std::vector<FloatPoint>& points);
    void Clear();

    // Moves both outlines by minus the origin.
    void SetOrigin(float ox, float oy);
    void ApplyMatrix(const Matrix4& matrix);
    // The screen outline = the outline rotated by the owner's rotation matrix and moved by its translation.
    void Transform(const Matrix4& rotation, const Matrix4& translation);
    // The smallest rectangle around the screen outline; false with fewer than two vertices.
    bool GetBounds(FloatRect& bounds) const;
    // Inside or on the outline.
    bool IsInside(float px, float py) const;
    // True when a vertex of one outline lies inside the other.
    bool Overlaps(const CPolygon& other) const;
    // A screen vertex; the last one for an index at or past the end.
    FloatPoint GetVertex(int index) const;
    int GetVertexCount() const { return static_cast<int>(_verticesScr.size()); }
    const std::vector<FloatPoint>& GetVertices() const { return _vertices; }
    const FloatPoint& GetOrigin() const { return _origin; }
    // Draws the screen outline in white: a debugging aid.
    void DebugDraw() const;

private:
    std::vector<FloatPoint> _vertices;
    std::vector<FloatPoint> _verticesScr;
    Matrix4 _matrix;
    FloatPoint _origin;
};
