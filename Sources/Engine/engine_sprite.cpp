/*
 * Draws one textured quad. CSprite keeps a rectangle, an animation that supplies the texture
 * coordinates, four corner colours, a depth, and separate scale, rotation and translation
 * matrices, and builds its four vertices from them only when asked. Each setter records what
 * changed in the _dirty vertex flags and tells its renderer batch through SetDirty whether it must
 * regather or also recount; GetVertices then rebuilds only the flagged parts. A sprite either owns
 * a renderer made for its own texture or joins a shared one from a render keeper. An optional
 * shadow is a second sprite copied from this one, offset, tinted and made translucent, which
 * follows the position, size, angle, rotation point and animation calls.
 */
#include "Engine/engine_sprite.h"

#include <algorithm>

#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Engine/engine_render.h"

namespace
{

// The colour AddShadow gives the shadow through SetRGB, which replaces only the RGB bits of each
// corner.
constexpr std::uint32_t kShadowTint = 0x202020;
// The shadow's alpha on the 0..255 scale SetAlpha uses.
constexpr unsigned kShadowAlpha = 100;

// Layer 0 means the keeper's main renderer; any other layer means that layer's renderer for the
// descriptor.
RendererPtr KeeperRenderer(CRenderKeeper& keeper, const GraphicsDesc& desc, int layer)
{
    return layer != 0 ? keeper.GetLayerRenderer(layer, desc) : keeper.GetRenderer(desc);
}

} // namespace

CSprite::CSprite() = default;

CSprite::CSprite(const FloatRect& rect, const FloatRect& texRect) : _animation(texRect), _rect(rect)
{
    Relayout();
}

CSprite::CSprite(const FloatRect& rect, const CAnimation& animation) : _animation(&animation), _rect(rect)
{
    Relayout();
}

// A null source leaves a default sprite and avoids the warning CopyFrom would log.
CSprite::CSprite(const CSprite* source, bool shareRenderer)
{
    if (source)
        CopyFrom(source, shareRenderer);
}

// The rectangle takes the descriptor's size at x, y: x=10, y=20 with 64x32 gives (10, 20, 74, 52).
// The angle is applied after Relayout because Relayout resets the rotation to identity.
CSprite::CSprite(float x, float y, const GraphicsDesc& desc, CRenderKeeper& keeper, int layer)
    : _animation(desc), _rect(x, y, x + desc.width, y + desc.height)
{
    Relayout();
    if (desc.angle != 0)
        SetAngle(static_cast<float>(desc.angle));
    std::fill(std::begin(_colors), std::end(_colors), desc.color);
    // The renderer is joined last, once the geometry, angle and colours are complete.
    SetRenderer(KeeperRenderer(keeper, desc, layer));
}

CSprite::~CSprite()
{
    // The sprite leaves its batch first, then its shadow is destroyed.
    DetachRenderer();
    _shadow.reset();
}

// Flags add up until BuildVertices clears them.
void CSprite::Touch(unsigned vertexFlags)
{
    _dirty |= vertexFlags;
}

// Without a renderer only the vertex flags are recorded.
void CSprite::TellRenderer(unsigned batchFlags) const
{
    if (_renderer)
        _renderer->SetDirty(batchFlags);
}

// Resets all three matrices, so any angle or scaling is lost and callers reapply the angle
// afterwards. It refits the animation to the rectangle, recentres the local quad on the rotation
// point, recomputes the translation, marks every vertex part, and asks the batch to regather and
// recount.
void CSprite::Relayout()
{
    _rotation = Matrix4::Identity();
    _translation = Matrix4::Identity();
    _scale = Matrix4::Identity();
    _animation.FitPolygon(_rect);
    _local = _rect.Centered(_rotX, _rotY);
    SetPos(_rect.left, _rect.top);
    _dirty = vdAll;
    TellRenderer(bdRegather | bdRecount);
    // A playing animation is reported to the batch so that it knows it holds animated sprites.
    if (_renderer && _animation.IsPlaying())
        _renderer->MarkAnimated();
}

void CSprite::SetRect(const FloatRect& rect, const FloatRect& texRect)
{
    // The texture rectangle is set before Relayout, which fits the animation to the new rectangle.
    _animation.SetTexRect(texRect);
    _rect = rect;
    Relayout();
}

void CSprite::SetRect(float x, float y, float w, float h, const FloatRect& texRect)
{
    SetRect(FloatRect(x, y, x + w, y + h), texRect);
}

void CSprite::SetAnimation(const FloatRect& rect, const CAnimation* animation)
{
    _rect = rect;
    _animation.CopyFrom(animation);
    Relayout();
}

void CSprite::SetGraphics(const FloatRect& rect, const GraphicsDesc& desc)
{
    _rect = rect;
    _animation.Assign(desc);
    Relayout();
    if (desc.angle != 0)
        SetAngle(static_cast<float>(desc.angle));
    std::fill(std::begin(_colors), std::end(_colors), desc.color);
}

void CSprite::SetGraphicsAt(float x, float y, const GraphicsDesc& desc)
{
    SetGraphics(FloatRect(x, y, x + desc.width, y + desc.height), desc);
}

void CSprite::SetGraphicsSized(float x, float y, float w, float h, const GraphicsDesc& desc)
{
    SetGraphics(FloatRect(x, y, x + w, y + h), desc);
}

void CSprite::Set(float x, float y, const GraphicsDesc& desc, bool shadow)
{
    SetGraphicsAt(x, y, desc);
    // The old shadow is removed and, if wanted, a new one is made, so the shadow copies the new
    // graphics.
    RemoveShadow();
    if (shadow)
        AddShadow();
    // A descriptor naming the texture the sprite's own batch already uses keeps that batch.
    SetTexture(desc, desc.grayed);
}

void CSprite::SetInKeeper(float x, float y, const GraphicsDesc& desc, CRenderKeeper& keeper, int layer)
{
    SetGraphicsAt(x, y, desc);
    SetRenderer(KeeperRenderer(keeper, desc, layer));
}

void CSprite::CopyFrom(const CSprite* source, bool shareRenderer)
{
    if (!source)
    {
        // The check as the log has always named it.
        GetLog().WarningAt(__LINE__, __FILE__, "Verify {%s} failed", "&obj");
        return;
    }
    // Copying onto itself returns early; otherwise DetachRenderer would drop the renderer before
    // it could be read.
    if (source == this)
        return;
    // The sprite leaves its old batch before taking on the source's state.
    DetachRenderer();
    _animation = source->_animation;
    _rect = source->_rect;
    _local = source->_local;
    _depth = source->_depth;
    std::copy(std::begin(source->_colors), std::end(source->_colors), std::begin(_colors));
    _invTexHeight = source->_invTexHeight;
    _invTexWidth = source->_invTexWidth;
    _angle = source->_angle;
    _rotX = source->_rotX;
    _rotY = source->_rotY;
    _rotation = source->_rotation;
    _translation = source->_translation;
    _scale = source->_scale;
    std::copy(std::begin(source->_vertices), std::end(source->_vertices), std::begin(_vertices));
    _shadowX = source->_shadowX;
    _shadowY = source->_shadowY;
    // The shadow is copied as a separate sprite without a renderer; it is never shared with the
    // source.
    _shadow.reset();
    if (source->_shadow)
        _shadow = std::make_unique<CSprite>(source->_shadow.get(), false);
    // Without sharing, the copy has no renderer and is drawn by no batch until it is given one.
    if (!shareRenderer || !source->_renderer)
        return;
    // An owned renderer is not shared: the copy gets a new one over the same texture, while a
    // keeper's renderer is joined directly.
    if (source->_ownsRenderer)
        SetTexture(source->_renderer->GetTexture());
    else
        SetRenderer(source->_renderer);
}

void CSprite::SetPos(float x, float y)
{
    // The shadow follows, keeping its offset.
    if (_shadow)
        _shadow->SetPos(x + _shadowX, y + _shadowY);
    const float w = _rect.Width();
    const float h = _rect.Height();
    // The size is kept: (0, 0, 64, 32) moved to (10, 5) becomes (10, 5, 74, 37).
    _rect = FloatRect(x, y, x + w, y + h);
    // Offsets by _local's corner so the local quad, centred on the rotation point, lands at x, y.
    _translation = Matrix4::Translation(x - _local.left, y - _local.top, 0.0f);
    Touch(vdPositions);
    TellRenderer(bdRegather);
}

void CSprite::MoveBy(float dx, float dy)
{
    SetPos(_rect.left + dx, _rect.top + dy);
}

void CSprite::Inflate(float dw, float dh)
{
    if (_shadow)
        _shadow->Inflate(dw, dh);
    const float w = _rect.Width();
    const float h = _rect.Height();
    // A zero size, or a change that would make the size negative, is ignored: a sprite 64 wide
    // with dw = -80 stays unchanged.
    if (w == 0.0f || h == 0.0f || w + dw < 0.0f || h + dh < 0.0f)
        return;
    _rect.Inflate(dw, dh);
    _local = _rect.Centered(_rotX, _rotY);
    // The animation is scaled by the size ratio: width 64 with dw 16 gives 80/64 = 1.25.
    _animation.ApplyMatrix(Matrix4::Scaling((w + dw) / w, (h + dh) / h, 1.0f));
    Touch(vdPositions);
    TellRenderer(bdRegather);
}

void CSprite::SetSize(float w, float h)
{
    // Works as a change in size, so a sprite with zero width or height cannot be sized this way.
    Inflate(w - _rect.Width(), h - _rect.Height());
}

void CSprite::SetAngle(float degrees)
{
    if (_shadow)
        _shadow->SetAngle(degrees);
    _angle = degrees;
    // Sets an absolute angle rather than adding to the current one; degrees become radians.
    _rotation = Matrix4::RotationZ(degrees * kDegToRad);
    Touch(vdPositions);
    TellRenderer(bdRegather);
}

void CSprite::SetRotatePoint(float x, float y)
{
    if (_shadow)
        _shadow->SetRotatePoint(x, y);
    _rotX = x;
    _rotY = y;
    _local = _rect.Centered(_rotX, _rotY);
    _animation.SetOrigin(x, y);
    Touch(vdPositions);
    TellRenderer(bdRegather);
}

void CSprite::SetColor(std::uint32_t argb)
{
    std::fill(std::begin(_colors), std::end(_colors), argb);
    Touch(vdColors);
    TellRenderer(bdRegather);
}

void CSprite::SetRGB(std::uint32_t rgb)
{
    for (std::uint32_t& c : _colors)
        c = (c & 0xFF000000) | (rgb & 0x00FFFFFF);
    Touch(vdColors);
    TellRenderer(bdRegather);
}

void CSprite::SetAlpha(unsigned alpha)
{
    // Capped at 255: 300 becomes 255.
    alpha = std::min(alpha, 255u);
    for (std::uint32_t& c : _colors)
        c = ::SetAlpha(c, alpha);
    Touch(vdColors);
    TellRenderer(bdRegather);
}

std::uint32_t CSprite::GetAlpha(unsigned n_vertex) const
{
    VERIFY(n_vertex < 4);
    // An index past the fourth corner trips the VERIFY and then reads as 0.
    return n_vertex < 4 ? ::GetAlpha(_colors[n_vertex]) : 0;
}

void CSprite::SetDepth(float z)
{
    _depth = z;
    Touch(vdDepth);
    TellRenderer(bdRegather);
}

void CSprite::PlayAnimation()
{
    if (_shadow)
        _shadow->PlayAnimation();
    _animation.Play();
    Touch(vdTexCoords);
    TellRenderer(bdRegather);
    if (_renderer && _animation.IsPlaying())
        _renderer->MarkAnimated();
}

void CSprite::PlayAnimation(int loops)
{
    // Zero loops stops the animation instead of playing it.
    if (loops == 0)
    {
        StopAnimation();
        return;
    }
    if (_shadow)
        _shadow->PlayAnimation(loops);
    _animation.Play(loops);
    Touch(vdTexCoords);
    TellRenderer(bdRegather);
    if (_renderer && _animation.IsPlaying())
        _renderer->MarkAnimated();
}

void CSprite::ResumeAnimation()
{
    if (_shadow)
        _shadow->ResumeAnimation();
    _animation.Resume();
    if (_renderer && _animation.IsPlaying())
        _renderer->MarkAnimated();
}

void CSprite::RestartAnimation()
{
    if (_shadow)
        _shadow->RestartAnimation();
    _animation.Restart();
    Touch(vdTexCoords);
    TellRenderer(bdRegather);
}

void CSprite::FinishAnimationLoop()
{
    if (_shadow)
        _shadow->FinishAnimationLoop();
    _animation.FinishLoop();
}

void CSprite::StopAnimation()
{
    if (_shadow)
        _shadow->StopAnimation();
    _animation.Stop();
}

// Returns true only when a tick changed the frame. stillAnimating is only ever set to true, so the
// caller starts it at false and gathers the result across sprites.
bool CSprite::Animate(bool& stillAnimating)
{
    if (!_animation.IsPlaying())
        return false;
    stillAnimating = true;
    if (!_animation.Tick())
        return false;
    Touch(vdTexCoords);
    return true;
}

void CSprite::JoinBatch(CRenderer& batch)
{
    batch.AddSprite(this);
}

void CSprite::LeaveBatch(CRenderer& batch)
{
    batch.RemoveSprite(this);
}

void CSprite::SetTexture(const GraphicsDesc& desc, bool grayed)
{
    // The stored name is the cache's normalised key, so only a descriptor that already spells it that way
    // keeps the batch.
    if (_ownsRenderer && _renderer && _renderer->GetTexture() &&
        _renderer->GetTexture()->GetName() == desc.texture)
        return;
    // Any other texture, or a sprite without its own batch, gets a new renderer that the sprite
    // owns.
    SetRenderer(std::make_shared<CRenderer>(desc.texture, grayed));
    _ownsRenderer = true;
}

void CSprite::SetTexture(const std::string& path)
{
    GraphicsDesc desc;
    desc.texture = path;
    SetTexture(desc, false);
}

void CSprite::SetTexture(const std::shared_ptr<CTexture>& texture)
{
    // The same texture object keeps the sprite's own batch.
    if (_ownsRenderer && _renderer && _renderer->GetTexture() == texture)
        return;
    SetRenderer(std::make_shared<CRenderer>(texture));
    _ownsRenderer = true;
}

bool CSprite::MakeGray()
{
    // Only a sprite's own batch can turn gray; a shared keeper batch gives false.
    return _ownsRenderer && _renderer ? _renderer->MakeGray() : false;
}

void CSprite::SetVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    // Showing a sprite changes the count, so the batch must recount; hiding only needs a regather.
    TellRenderer(visible ? (bdRegather | bdRecount) : bdRegather);
}

const VERTEX_2DPNT1* CSprite::GetVertices()
{
    if (_dirty)
        BuildVertices();
    // A hidden sprite still gets its vertices rebuilt but returns null.
    return _visible ? _vertices : nullptr;
}

void CSprite::SetTextureSize(float width, float height)
{
    // Stored as reciprocals so pixel coordinates become 0..1: texel 128 in a 256-wide texture
    // gives 0.5.
    _invTexWidth = 1.0f / width;
    _invTexHeight = 1.0f / height;
    Touch(vdTexCoords);
}

void CSprite::BuildVertices()
{
    if (_dirty & vdPositions)
    {
        const Matrix4 world = _scale * _rotation * _translation;
        // Corner order is top-left, top-right, bottom-left, bottom-right, the same order used for
        // texture coordinates and colours below.
        const float xs[4] = {_local.left, _local.right, _local.left, _local.right};
        const float ys[4] = {_local.top, _local.top, _local.bottom, _local.bottom};
        for (int i = 0; i < 4; ++i)
        {
            FloatPoint p = world.TransformCoord(xs[i], ys[i]);
            _vertices[i].x = p.x;
            _vertices[i].y = p.y;
        }
        // The animation's polygon gets the rotation and translation but not the scale.
        if (_animation.HasPolygon())
            _animation.Transform(_rotation, _translation);
    }
    if (_dirty & vdTexCoords)
    {
        const FloatRect& t = _animation.GetTexRect();
        const float us[4] = {t.left, t.right, t.left, t.right};
        const float vs[4] = {t.top, t.top, t.bottom, t.bottom};
        for (int i = 0; i < 4; ++i)
        {
            _vertices[i].u = us[i] * _invTexWidth;
            _vertices[i].v = vs[i] * _invTexHeight;
        }
    }
    if (_dirty & vdColors)
        for (int i = 0; i < 4; ++i)
            _vertices[i].diffuse = _colors[i];
    if (_dirty & vdDepth)
        for (VERTEX_2DPNT1& v : _vertices)
            v.z = _depth;
    // Every flag is cleared at once, since each flagged part was rebuilt above.
    _dirty = 0;
}

void CSprite::AddShadow()
{
    if (_shadow)
        return;
    RendererPtr renderer = _renderer;
    const bool owns = _ownsRenderer;
    if (renderer)
        DetachRenderer();
    // The shadow is copied while this sprite holds no renderer, so it joins no batch; it is then
    // moved, tinted and made translucent without a polygon.
    _shadow = std::make_unique<CSprite>(this, false);
    _shadow->EnablePolygon(false);
    _shadow->SetPos(_rect.left + _shadowX, _rect.top + _shadowY);
    _shadow->SetRGB(kShadowTint);
    _shadow->SetAlpha(kShadowAlpha);
    if (renderer)
    {
        // Back into the same batch, the shadow now just before the sprite; a batch of its own stays its own.
        SetRenderer(renderer);
        _ownsRenderer = owns;
    }
}

void CSprite::RemoveShadow()
{
    if (!_shadow)
        return;
    // The shadow is taken out of the batch before it is destroyed.
    if (_renderer)
        _renderer->RemoveSprite(_shadow.get());
    _shadow.reset();
}
