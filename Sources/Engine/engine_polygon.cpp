/*
 * Holds the engine's 2D math: angle helpers in degrees, FloatPoint vector operations, the octant
 * classification that point-in-polygon tests are built on, Matrix4 construction and products, and
 * CPolygon. A CPolygon keeps two parallel lists: the outline in its owner's coordinates and a
 * screen copy. SetVertices, FromRect, SetOrigin and ApplyMatrix change both lists, while Transform
 * rebuilds only the screen copy from the owner's rotation and translation. GetBounds, IsInside,
 * Overlaps, GetVertex and DebugDraw all read the screen copy, so Transform has to run before hit
 * tests if the owner has moved.
 */
#include "Engine/engine_polygon.h"

#include <algorithm>
#include <cmath>

#include "Engine/engine_core.h"
#include "Engine/engine_log.h"

namespace
{

// Widens the octant boundaries so a point lying on an axis or diagonal within this distance still
// lands in one octant and does not fall through to 0.
constexpr float kOctantEpsilon = 0.00001f;
// Tolerance for the cross product in IsInside; below it the point counts as lying on the edge.
constexpr float kOnEdgeEpsilon = 0.001f;
// Beyond this many turns, stepping by 360 would take long and lose precision: reduce by division instead.
constexpr float kStepLimit = 360.0f * 64.0f;

} // namespace

// The single-precision wrappers pick the float overloads of the standard functions, so no argument
// is widened to double.
float FAbs(float f)
{
    return std::fabs(f);
}

float FCos(float radians)
{
    return std::cos(radians);
}

float FSin(float radians)
{
    return std::sin(radians);
}

float FACos(float f)
{
    return std::acos(f);
}

int Sign(float f)
{
    return f > 0.0f ? 1 : (f < 0.0f ? -1 : 0);
}

int Sign(double d)
{
    return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0);
}

float NormalizeAngle(float degrees)
{
    // Steps by 360 would never bring an infinity back into range, and NaN fails every comparison,
    // so both are replaced by 0 before the loops.
    if (!std::isfinite(degrees))
        return 0.0f;
    // fmod keeps the sign of its input, for example 1e6 gives 280 and -1e6 gives -280, which the
    // loop below then turns into 80.
    if (degrees > kStepLimit || degrees < -kStepLimit)
        degrees = std::fmod(degrees, 360.0f);
    // Small angles are reduced by whole turns, for example 725 becomes 365 and then 5, and -30
    // becomes 330. The test is strict, so 360 itself is kept.
    while (degrees > 360.0f)
        degrees -= 360.0f;
    while (degrees < 0.0f)
        degrees += 360.0f;
    return degrees;
}

void RotateVector(FloatPoint& v, float degrees)
{
    // Builds the same rotation as Matrix4::RotationZ, but applied to a single vector. x is kept in
    // a temporary because the new y needs the old x.
    float rad = degrees * kDegToRad;
    float c = FCos(rad);
    float s = FSin(rad);
    float x = c * v.x - s * v.y;
    v.y = s * v.x + c * v.y;
    v.x = x;
}

float VectorAngle(const FloatPoint& v)
{
    float length = v.Length();
    // The negated test also sends a NaN length to 0.
    if (!(length > 0.0f))
        return 0.0f;
    // acos only yields 0 to 180 degrees. The clamp stops rounding from pushing x/length past plus
    // or minus 1, and a negative y mirrors the angle, for example (0, -1) gives -90 and then 270.
    float a = FACos(std::clamp(v.x / length, -1.0f, 1.0f)) * kRadToDeg;
    return NormalizeAngle(v.y < 0.0f ? -a : a);
}

float AngleDiff(float from, float to)
{
    // For inputs in [0, 360], d lies in [-360, 360], so a single correction is enough. For
    // example, from 350 to 10 gives -340, which becomes 20.
    float d = to - from;
    if (d > 180.0f)
        d -= 360.0f;
    if (d < -180.0f)
        d += 360.0f;
    return d;
}

FloatPoint NormalizeVector(const FloatPoint& v)
{
    FloatPoint n = v;
    n.Normalize();
    return n;
}

void AddVector(FloatPoint& a, const FloatPoint& b)
{
    a.x += b.x;
    a.y += b.y;
}

FloatPoint ScaleVector(const FloatPoint& v, float factor)
{
    return FloatPoint(v.x * factor, v.y * factor);
}

int GetOctant(float x, float y)
{
    const float e = kOctantEpsilon;
    // Each test catches one 45-degree wedge, checked counter-clockwise, and its epsilon lets the
    // boundary ray belong to it. For example, (1, 0.5) is 1, (0, 1) is 3 and (-0.5, 1) is 3. The
    // origin fails every test and returns 0.
    if (x > y && (y > 0 || FAbs(y) < e))
        return 1;
    if (x > 0 && (y > x || FAbs(y - x) < e))
        return 2;
    if (x > -y && (x < 0 || FAbs(x) < e))
        return 3;
    if (y > 0 && (y < -x || FAbs(-x - y) < e))
        return 4;
    if (x < y && (y < 0 || FAbs(y) < e))
        return 5;
    if (x >= y && x < 0)
        return 6;
    if (x < -y && (x > 0 || FAbs(x) < e))
        return 7;
    if (y >= -x && y < 0)
        return 8;
    return 0;
}

Matrix4 Matrix4::Identity()
{
    // Matrix4 starts as all zeros, so only the diagonal needs setting.
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

Matrix4 Matrix4::Translation(float x, float y, float z)
{
    Matrix4 r = Identity();
    // Row vectors carry the translation in the fourth row, which Element reads as (4, 1) and (4,
    // 2).
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix4 Matrix4::Scaling(float sx, float sy, float sz)
{
    Matrix4 r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix4 Matrix4::RotationZ(float radians)
{
    Matrix4 r = Identity();
    float c = FCos(radians);
    float s = FSin(radians);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j] + m[i][3] * o.m[3][j];
    return r;
}

FloatPoint Matrix4::TransformCoord(float x, float y) const
{
    // Treats the point as (x, y, 0, 1), so the third row never contributes.
    float tx = x * m[0][0] + y * m[1][0] + m[3][0];
    float ty = x * m[0][1] + y * m[1][1] + m[3][1];
    float w = x * m[0][3] + y * m[1][3] + m[3][3];
    // The divide is skipped when w is 1, which is the usual affine case, and when w is 0, which
    // avoids a division by zero; the undivided values are then returned.
    if (w != 0.0f && w != 1.0f)
    {
        tx /= w;
        ty /= w;
    }
    return FloatPoint(tx, ty);
}

void CPolygon::FromRect(const FloatRect& rect)
{
    float hw = rect.Width() / 2;
    float hh = rect.Height() / 2;
    // For a 10 x 4 rectangle this gives (-5,-2), (-5,2), (5,2), (5,-2) and then (-5,-2) again,
    // closing the outline.
    _vertices = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
    _verticesScr = _vertices;
}

void CPolygon::SetVertices(const std::vector<FloatPoint>& points)
{
    _vertices = points;
    // Zero or one point is stored as given. Anything longer gets its first point appended unless
    // it already ends on it.
    if (_vertices.size() > 1 && _vertices.front() != _vertices.back())
        _vertices.push_back(_vertices.front());
    _verticesScr = _vertices;
}

void CPolygon::Clear()
{
    _vertices.clear();
    _verticesScr.clear();
    _origin = FloatPoint();
}

void CPolygon::SetOrigin(float ox, float oy)
{
    // The check names the two lists as the log has always shown them.
    const std::vector<FloatPoint>& pVertices = _vertices;
    const std::vector<FloatPoint>& pVerticesScr = _verticesScr;
    // VERIFY only logs a mismatch, and both lists are shifted anyway.
    VERIFY(pVertices.size() == pVerticesScr.size());
    _origin = FloatPoint(ox, oy);
    for (FloatPoint& p : _vertices)
    {
        p.x -= ox;
        p.y -= oy;
    }
    for (FloatPoint& p : _verticesScr)
    {
        p.x -= ox;
        p.y -= oy;
    }
}

void CPolygon::ApplyMatrix(const Matrix4& matrix)
{
    // Both lists are overwritten in place, so a second call applies its matrix on top of the
    // first.
    _matrix = matrix;
    for (FloatPoint& p : _vertices)
        p = matrix.TransformCoord(p.x, p.y);
    for (FloatPoint& p : _verticesScr)
        p = matrix.TransformCoord(p.x, p.y);
}

void CPolygon::Transform(const Matrix4& rotation, const Matrix4& translation)
{
    // With fewer than two vertices the screen outline keeps whatever it held.
    if (_vertices.size() < 2)
        return;
    // Reads cos and sin from the first row the way RotationZ stores them, giving the same mapping
    // as TransformCoord but without the w divide.
    const float c = rotation.Element(1, 1);
    const float s = rotation.Element(1, 2);
    const float tx = translation.Element(4, 1);
    const float ty = translation.Element(4, 2);
    // Resizing keeps the screen list the same length as the outline even after SetVertices changed
    // the count.
    _verticesScr.resize(_vertices.size());
    for (size_t i = 0; i < _vertices.size(); ++i)
    {
        const FloatPoint& p = _vertices[i];
        _verticesScr[i] = FloatPoint(c * p.x - s * p.y + tx, c * p.y + s * p.x + ty);
    }
}

bool CPolygon::GetBounds(FloatRect& bounds) const
{
    if (_verticesScr.size() < 2)
        return false;
    // Starting from the first vertex avoids sentinel values, and the loop then widens the
    // rectangle.
    bounds = FloatRect(_verticesScr[0].x, _verticesScr[0].y, _verticesScr[0].x, _verticesScr[0].y);
    for (const FloatPoint& p : _verticesScr)
    {
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    return true;
}

bool CPolygon::IsInside(float px, float py) const
{
    // Octant winding: walking the outline, the octant of each vertex seen from the point turns by a full
    // circle (a sum of +-8) around a point inside and by nothing around a point outside.
    if (_verticesScr.size() < 2)
        return false;
    int sum = 0;
    int previous = 0;
    for (size_t i = 0; i < _verticesScr.size(); ++i)
    {
        const FloatPoint& v = _verticesScr[i];
        int octant = GetOctant(v.x - px, v.y - py);
        if (octant == 0)
            return true; // on the vertex
        // The first vertex has no predecessor, so it only sets previous. Because the outline is
        // closed, the last step returns to the first vertex's octant.
        if (i > 0)
        {
            int d = octant - previous;
            // A jump of exactly four octants is ambiguous. The sign of the cross product of the
            // point against the edge a to v decides whether the turn was +4 or -4.
            if (d == 4 || d == -4)
            {
                // The edge passes on the far side: the side of the point tells the direction.
                const FloatPoint& a = _verticesScr[i - 1];
                float c = (px - a.x) * (v.y - a.y) - (py - a.y) * (v.x - a.x);
                if (FAbs(c) < kOnEdgeEpsilon)
                    return true; // on the edge
                d = c > 0 ? -4 : 4;
            }
            else if (d > 4 || d < -4)
            {
                // Moves wrap-around jumps into the short direction, for example from octant 8 to 1
                // gives d = -7 and then 1.
                d -= 8 * Sign(static_cast<float>(d));
            }
            sum += d;
        }
        previous = octant;
    }
    return sum != 0;
}

bool CPolygon::Overlaps(const CPolygon& other) const
{
    FloatRect mine;
    FloatRect theirs;
    // A bounding-box test rejects distant pairs before any per-vertex winding test.
    if (!GetBounds(mine) || !other.GetBounds(theirs) || !mine.Intersects(theirs))
        return false;
    // The last vertex repeats the first and needs no second test.
    for (size_t i = 0; i + 1 < _verticesScr.size(); ++i)
        if (other.IsInside(_verticesScr[i].x, _verticesScr[i].y))
            return true;
    for (size_t i = 0; i + 1 < other._verticesScr.size(); ++i)
        if (IsInside(other._verticesScr[i].x, other._verticesScr[i].y))
            return true;
    return false;
}

FloatPoint CPolygon::GetVertex(int index) const
{
    if (_verticesScr.empty())
        return FloatPoint();
    // Indices are clamped instead of rejected: a negative index gives the first vertex and an
    // empty outline gives a default FloatPoint.
    if (index < 0)
        index = 0;
    if (static_cast<size_t>(index) >= _verticesScr.size())
        return _verticesScr.back();
    return _verticesScr[index];
}

void CPolygon::DebugDraw() const
{
    if (!g_Engine || !g_Engine->GetDevice() || _verticesScr.size() < 2)
        return;
    // The device draws quads only: each segment becomes a quad one pixel wide.
    const size_t segments = _verticesScr.size() - 1;
    VertexBufferPtr buffer;
    if (g_Engine->CreateVertexBuffer(static_cast<unsigned>(segments * 4 * sizeof(VERTEX_2DPNT1)), 0x28,
                                     kFvf2DPNT1, 1, buffer) != grOk ||
        !buffer)
        return;
    for (size_t i = 0; i < segments; ++i)
    {
        const FloatPoint& a = _verticesScr[i];
        const FloatPoint& b = _verticesScr[i + 1];
        // n is perpendicular to the segment. Scaled to half a pixel, it offsets each side so the
        // quad is one pixel wide around the line.
        FloatPoint n(b.y - a.y, a.x - b.x);
        n.Normalize();
        n.Scale(0.5f);
        VERTEX_2DPNT1* v = &buffer->vertices[i * 4];
        v[0] = {a.x - n.x, a.y - n.y, 0.0f, 0xFFFFFFFF, 0.5f, 0.5f};
        v[1] = {b.x - n.x, b.y - n.y, 0.0f, 0xFFFFFFFF, 0.5f, 0.5f};
        v[2] = {a.x + n.x, a.y + n.y, 0.0f, 0xFFFFFFFF, 0.5f, 0.5f};
        v[3] = {b.x + n.x, b.y + n.y, 0.0f, 0xFFFFFFFF, 0.5f, 0.5f};
    }
    // Drawn with no texture bound, so only the white vertex colour shows.
    g_Engine->SetTexture(0, nullptr);
    g_Engine->DrawQuads(buffer.get(), static_cast<unsigned>(segments), sizeof(VERTEX_2DPNT1));
}
