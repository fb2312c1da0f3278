/*
 * Turns a text label into textured quads for the renderer. The text and style come from the
 * ILabelTexts returned by the lookup function. Setters only add dirty flags and tell the renderer;
 * the work waits until GetQuadCount or GetVertices runs Refresh. Format builds the text from the
 * parameters, and Layout places one quad per glyph (two with a shadow), line by line.
 * UpdateVertices then writes four vertices per quad, only the fields still flagged. Draw makes
 * sure the current font's texture is set before drawing. With no texts published, alias changes
 * and reloads do nothing.
 */
#include "Engine/engine_label.h"

#include <cmath>
#include <cstring>

#include "Engine/engine_log.h"

namespace
{
// With a height of 20, the second line starts 20.2 lower.
const float kLineStep = 1.01f; // the next line of a label starts this many heights lower

LabelTextsLookup g_labelTextsLookup = nullptr;

// Asked on every use, so the texts published most recently are the ones used.
const ILabelTexts* PublishedTexts()
{
    return g_labelTextsLookup ? g_labelTextsLookup() : nullptr;
}
} // namespace

void SetLabelTextsLookup(LabelTextsLookup lookup)
{
    g_labelTextsLookup = lookup;
}

CStaticLabel::CStaticLabel() = default;

CStaticLabel::CStaticLabel(const std::string& alias)
{
    SetAlias(alias);
}

CStaticLabel::CStaticLabel(float x, float y, const std::string& alias)
{
    SetAlias(alias);
    // SetAlias runs first, then the label moves from its initial position.
    MoveBy(x, y);
}

CStaticLabel::CStaticLabel(const CStaticLabel& other)
    : ARenderObject(), ulk::object_chain<CStaticLabel>(other)
{
    CopyContent(other);
}

CStaticLabel& CStaticLabel::operator=(const CStaticLabel& other)
{
    if (this != &other)
    {
        CopyContent(other);
        // CopyContent has already set the flags; Mark(0, true) only asks the renderer to regather
        // and recount.
        Mark(0, true);
    }
    return *this;
}

CStaticLabel::~CStaticLabel() = default;

void CStaticLabel::CopyContent(const CStaticLabel& o)
{
    _desc = o._desc;
    _styleClean = o._styleClean;
    _p1 = o._p1;
    _p2 = o._p2;
    _textureFontId = -1; // the copy finds its font's texture when it first draws
    _text = o._text;
    _x = o._x;
    _y = o._y;
    _box = o._box;
    _centerX = o._centerX;
    _centerY = o._centerY;
    _invTexHeight = o._invTexHeight;
    _invTexWidth = o._invTexWidth;
    _angle = o._angle;
    // Every vertex is written again for the copy's own array, so the two never share one.
    _dirty = o._dirty | ldPositions | ldTexCoords | ldDepth | ldColors | ldTexture;
    _quads = o._quads;
    _quadCount = o._quadCount;
    _vertices = o._vertices;
}

void CStaticLabel::Mark(unsigned flags, bool recount)
{
    _dirty |= flags;
    // The count may change only with text or layout; a colour or angle change passes false.
    TellRenderer(recount ? (bdRegather | bdRecount) : bdRegather);
}

void CStaticLabel::SetLabel(const LabelDesc& desc)
{
    // A new alias takes the whole description and clears both parameters. With the same alias, a
    // style changed locally (_styleClean false) is restored from desc. Otherwise nothing happens.
    if (desc.alias != _desc.alias)
    {
        _desc = desc;
        _styleClean = true;
        _p1 = ParamValue();
        _p2 = ParamValue();
        Mark(ldPending, true);
    }
    else if (!_styleClean)
    {
        _desc.CopyStyle(desc);
        _styleClean = true;
        Mark(ldLayout, true);
    }
}

void CStaticLabel::SetAlias(const std::string& alias)
{
    if (const ILabelTexts* texts = PublishedTexts())
        SetLabel(texts->GetLabel(alias));
}

void CStaticLabel::ReloadLabel()
{
    const ILabelTexts* texts = PublishedTexts();
    if (!texts)
        return;
    LabelDesc desc = texts->GetLabel(_desc.alias);
    // Colours set locally survive a reload of the text; _textureFontId = -1 makes the next draw
    // fetch the texture again.
    if (!_styleClean)
        desc.CopyStyle(_desc);
    _desc = desc;
    _textureFontId = -1;
    Mark(ldPending, true);
}

void CStaticLabel::SetParam(const ParamValue& p1)
{
    // Equal parameters return early, so a per-frame call does not reformat the label.
    if (_p1 == p1)
        return;
    _p1 = p1;
    Mark(ldFormat, true);
}

void CStaticLabel::SetParams(const ParamValue& p1, const ParamValue& p2)
{
    if (_p1 == p1 && _p2 == p2)
        return;
    _p1 = p1;
    _p2 = p2;
    Mark(ldFormat, true);
}

void CStaticLabel::SetIntParam(int value)
{
    if (_p1.GetType() != ptNone && _p1.IntOrZero() == value)
        return;
    SetParam(ParamValue(value));
}

void CStaticLabel::SetFloatParam(float value)
{
    if (_p1.GetType() != ptNone && _p1.FloatOrZero() == value)
        return;
    SetParam(ParamValue(value));
}

void CStaticLabel::SetStringParam(const std::string& value)
{
    if (_p1.GetType() != ptNone && _p1.StringOrEmpty() == value)
        return;
    SetParam(ParamValue(value));
}

void CStaticLabel::SetStyle(const LabelDesc& style)
{
    _desc.CopyStyle(style);
    Mark(ldLayout, true);
}

void CStaticLabel::SetColor(std::uint32_t argb)
{
    if (argb == _desc.color)
        return;
    _desc.color = argb;
    // Marks the style as changed, so a later SetLabel with the same alias restores the table's
    // colours.
    _styleClean = false;
    Mark(ldColors, false);
}

void CStaticLabel::SetAlpha(std::uint32_t alpha)
{
    // Example: alpha 0x80 on 0xFFFF0000 gives 0x80FF0000.
    SetColor((alpha << 24) | (_desc.color & 0x00FFFFFF));
}

void CStaticLabel::SetShadowColor(std::uint32_t argb)
{
    if (argb == _desc.shadow_color)
        return;
    _desc.shadow_color = argb;
    _styleClean = false;
    Mark(ldColors, false);
}

void CStaticLabel::SetAngle(float degrees)
{
    if (degrees == _angle)
        return;
    _angle = degrees;
    // The angle affects only vertex positions, which are rotated about the box's centre.
    Mark(ldPositions, false);
}

void CStaticLabel::MoveBy(float dx, float dy)
{
    // If the layout is current, the quads move in place and only the positions are rewritten.
    // Their local coordinates stay as they are, since the centre moves with them. Otherwise only
    // the origin moves, and the next Layout starts from it.
    if (_quadCount > 0 && (_dirty & (ldFormat | ldLayout | ldTexture | ldOther)) == 0)
    {
        _box.Offset(dx, dy);
        for (int i = 0; i < _quadCount; ++i)
            _quads[static_cast<size_t>(i)].screen.Offset(dx, dy);
        _centerX += dx;
        _centerY += dy;
        Mark(ldPositions, false);
    }
    _x += dx;
    _y += dy;
}

void CStaticLabel::Refresh()
{
    // Format leaves exactly ldLayout set, so Layout always follows it in this call.
    if (_dirty & ldFormat)
        Format();
    if (_dirty & ldLayout)
        Layout();
}

void CStaticLabel::Format()
{
    char buffer[LabelDesc::kMaxText];
    // The parameter count picks the formatter. A label with none goes through "%s", so a '%' in
    // its text prints literally.
    if (_desc.param_count == 2)
        ParamSnprintf(buffer, sizeof(buffer), _desc.text.c_str(), _p1, _p2);
    else if (_desc.param_count == 1)
        ParamSnprintf(buffer, sizeof(buffer), _desc.text.c_str(), _p1);
    else
        std::snprintf(buffer, sizeof(buffer), "%s", _desc.text.c_str());
    buffer[sizeof(buffer) - 1] = '\0';
    _text = buffer;
    _dirty = ldLayout;
}

void CStaticLabel::Layout()
{
    const ILabelTexts* texts = PublishedTexts();
    const FontDesc* font = texts ? &texts->GetFont(static_cast<unsigned>(_desc.font_id)) : nullptr;
    const float h = _desc.height;
    const float s = static_cast<float>(_desc.spacing);
    _box = FloatRect(_x, _y, _x, _y);
    // A shadow doubles the quads. Each glyph's shadow takes the slot just before it, so the shadow
    // is drawn underneath.
    size_t needed = _text.size() * (_desc.shadow ? 2 : 1);
    if (_quads.size() < needed)
        _quads.resize(needed);
    float pen = _x;
    float lineTop = _y;
    int n = 0;
    int lineStart = 0;
    for (size_t i = 0; i <= _text.size(); ++i)
    {
        bool end = i == _text.size();
        char c = end ? '\0' : _text[i];
        if (!end && c != '|')
        {
            // Spacing goes between glyphs of a line, not before the first.
            if (n != lineStart)
                pen += s;
            int shadowIndex = -1;
            if (_desc.shadow)
                shadowIndex = n++;
            FloatRect g = font ? font->GetGlyph(static_cast<unsigned char>(c)) : FloatRect();
            // A missing glyph is logged and skipped, and the shadow slot reserved for it is given
            // back.
            if (g.Height() <= 0 || g.Width() < 0)
            {
                GetLog().Error("Error: label '%s'. Symbol '%c' not found or has invalid texture rect.",
                               _desc.alias.c_str(), c);
                if (shadowIndex >= 0)
                    --n;
                continue;
            }
            Quad& q = _quads[static_cast<size_t>(n)];
            // The width keeps the glyph's proportions: at height 20, a glyph of 10 by 16 becomes
            // 12.5 wide.
            q.screen = FloatRect(pen, lineTop, pen + h * g.Width() / g.Height(), lineTop + h);
            q.tex = g;
            pen = q.screen.right;
            if (shadowIndex >= 0)
            {
                Quad& sq = _quads[static_cast<size_t>(shadowIndex)];
                sq.tex = g;
                sq.screen = q.screen.Offsetted(_desc.shadow_offset_x, _desc.shadow_offset_y);
            }
            ++n;
            continue;
        }
        // The line closes: align it on the anchor.
        float dx = 0.0f;
        float dy = 0.0f;
        // Reached at '|' or the end of the text. Right alignment ends the line at the anchor.
        // Centring shifts it left by half its width (100 wide gives -50) and up by half a line
        // height.
        if (_desc.align == laRight)
            dx = -(pen - _x);
        else if (_desc.align == laCenter)
        {
            dx = -(pen - _x) / 2;
            dy = -h / 2;
        }
        for (int q = lineStart; q < n; ++q)
            _quads[static_cast<size_t>(q)].screen.Offset(dx, dy);
        // The box grows to cover every line once it is aligned.
        _box.left = std::min(_box.left, _x + dx);
        _box.top = std::min(_box.top, _y + dy);
        _box.right = std::max(_box.right, pen + dx);
        _box.bottom = std::max(_box.bottom, lineTop + h + dy);
        lineTop += h * kLineStep;
        pen = _x;
        lineStart = n;
    }
    // The vertex array only grows, four vertices per quad.
    if (static_cast<size_t>(n) * 4 > _vertices.size())
        _vertices.resize(static_cast<size_t>(n) * 4);
    _quadCount = n;
    _centerX = (_box.left + _box.right) / 2;
    _centerY = (_box.top + _box.bottom) / 2;
    for (int q = 0; q < n; ++q)
    {
        Quad& quad = _quads[static_cast<size_t>(q)];
        // Coordinates relative to the box's centre, so rotation turns the label about its centre.
        quad.local = quad.screen.Offsetted(-_centerX, -_centerY);
    }
    // After a layout every vertex field is rewritten.
    _dirty = ldPositions | ldTexCoords | ldDepth | ldColors;
    TellRenderer(bdRegather | bdRecount);
}

void CStaticLabel::SetTextureSize(float width, float height)
{
    // A size of zero or less counts as 1. With a width of 256, u = left / 256.
    _invTexWidth = 1.0f / (width > 0 ? width : 1.0f);
    _invTexHeight = 1.0f / (height > 0 ? height : 1.0f);
    _dirty |= ldTexCoords;
}

int CStaticLabel::GetQuadCount()
{
    if (_dirty & ldPending)
        Refresh();
    return _quadCount;
}

void CStaticLabel::UpdateVertices()
{
    // Degrees to radians.
    const float rad = _angle * 0.017453292f;
    const float cs = std::cos(rad);
    const float sn = std::sin(rad);
    for (int i = 0; i < _quadCount; ++i)
    {
        const Quad& q = _quads[static_cast<size_t>(i)];
        VERTEX_2DPNT1* v = &_vertices[static_cast<size_t>(i) * 4];
        const float xs[4] = {q.local.left, q.local.right, q.local.left, q.local.right};
        const float ys[4] = {q.local.top, q.local.top, q.local.bottom, q.local.bottom};
        const float us[4] = {q.tex.left, q.tex.right, q.tex.left, q.tex.right};
        const float vs[4] = {q.tex.top, q.tex.top, q.tex.bottom, q.tex.bottom};
        // With a shadow, the even quads are the shadows.
        std::uint32_t color = _desc.shadow && i % 2 == 0 ? _desc.shadow_color : _desc.color;
        for (int k = 0; k < 4; ++k)
        {
            if (_dirty & ldPositions)
            {
                v[k].x = xs[k] * cs - ys[k] * sn + _centerX;
                v[k].y = xs[k] * sn + ys[k] * cs + _centerY;
            }
            if (_dirty & ldTexCoords)
            {
                v[k].u = us[k] * _invTexWidth;
                v[k].v = vs[k] * _invTexHeight;
            }
            if (_dirty & ldColors)
                v[k].diffuse = color;
            if (_dirty & ldDepth)
                v[k].z = 0.0f;
        }
    }
}

const VERTEX_2DPNT1* CStaticLabel::GetVertices()
{
    if (_dirty & ldPending)
        Refresh();
    if (_dirty)
    {
        UpdateVertices();
        _dirty = 0;
    }
    // The vertices are brought up to date even while the label is hidden; only the pointer
    // returned is null.
    return IsVisible() ? _vertices.data() : nullptr;
}

void CStaticLabel::CheckTexture()
{
    const ILabelTexts* texts = PublishedTexts();
    if (!texts)
        return;
    // Fetches the texture again whenever the font differs from the one last fetched, or while
    // OwnsRenderer is false.
    if (_textureFontId != _desc.font_id || !OwnsRenderer())
    {
        _textureFontId = _desc.font_id;
        SetTexture(texts->GetFont(static_cast<unsigned>(_desc.font_id)).texture);
    }
}

void CStaticLabel::Draw()
{
    if (GetRenderer() && !OwnsRenderer())
        return; // a shared batch draws it
    // Checked on every draw, not only while marked: laying out clears the marks, and a label that changed
    // its font must not keep drawing from the old font's texture.
    CheckTexture();
    ARenderObject::Draw();
}

void CStaticLabel::DrawAt(float x, float y, const std::string& alias)
{
    PlaceAt(x, y, alias);
    Draw();
}

void CStaticLabel::DrawAt(float x, float y, const std::string& alias, const ParamValue& p1)
{
    PlaceAt(x, y, alias, p1);
    Draw();
}

void CStaticLabel::DrawAt(float x, float y, const std::string& alias, const ParamValue& p1,
                          const ParamValue& p2)
{
    PlaceAt(x, y, alias, p1, p2);
    Draw();
}

void CStaticLabel::PlaceAt(float x, float y, const std::string& alias)
{
    // The angle goes back to 0 and Refresh formats and lays out at once, so the label is ready to
    // draw in the same call.
    SetAlias(alias);
    SetPos(x, y);
    SetAngle(0);
    Refresh();
}

void CStaticLabel::PlaceAt(float x, float y, const std::string& alias, const ParamValue& p1)
{
    SetAlias(alias);
    SetParam(p1);
    SetPos(x, y);
    SetAngle(0);
    Refresh();
}

void CStaticLabel::PlaceAt(float x, float y, const std::string& alias, const ParamValue& p1,
                           const ParamValue& p2)
{
    SetAlias(alias);
    SetParams(p1, p2);
    SetPos(x, y);
    SetAngle(0);
    Refresh();
}
