#pragma once

#include <cstdint>
#include <memory>

#include "Engine/engine_animation.h"
#include "Engine/engine_core.h"
#include "Engine/engine_polygon.h"
#include "Engine/engine_render.h"
#include "Engine/engine_types.h"

class CRenderKeeper;
class CTexture;
struct GraphicsDesc;

// The one drawable picture of the engine: a textured quad with a screen rectangle, a rotation, four vertex
// colours, a frame animation, an optional hit polygon that follows it and an optional drop shadow. A sprite
// does not draw itself: it belongs to one batch (CRenderer), either its own or a render keeper's shared one,
// and keeps its four vertices ready for the batch, rebuilding only what changed. Sprites are held by their
// users (owning or shared pointers, or by value); a sprite leaves its batch when it dies. It cannot be
// copied: use CopyFrom, which takes care of the batch and the shadow.
class CSprite : public CRenderMember
{
public:
    CSprite();
    CSprite(const FloatRect& rect, const FloatRect& texRect);
    CSprite(const FloatRect& rect, const CAnimation& animation);
    // A copy of another sprite, or an empty sprite for null.
    CSprite(const CSprite* source, bool shareRenderer);
    // From a graphics descriptor at (x, y), in the keeper's shared batch for the descriptor's texture (in
    // that layer when it is not 0).
    CSprite(float x, float y, const GraphicsDesc& desc, CRenderKeeper& keeper, int layer);
    ~CSprite() override;
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Re-initialisation; each lays the sprite out anew, unrotated.
    void SetRect(const FloatRect& rect, const FloatRect& texRect);
    void SetRect(float x, float y, float w, float h, const FloatRect& texRect);
    void SetAnimation(const FloatRect& rect, const CAnimation* animation);
    void SetGraphics(const FloatRect& rect, const GraphicsDesc& desc);
    void SetGraphicsAt(float x, float y, const GraphicsDesc& desc);
    void SetGraphicsSized(float x, float y, float w, float h, const GraphicsDesc& desc);
    // The descriptor's picture at (x, y) in a batch of the sprite's own, with a new shadow when asked.
    void Set(float x, float y, const GraphicsDesc& desc, bool shadow);
    // The descriptor's picture at (x, y) in the keeper's shared batch.
    void SetInKeeper(float x, float y, const GraphicsDesc& desc, CRenderKeeper& keeper, int layer);
    void CopyFrom(const CSprite* source, bool shareRenderer);

    // Geometry; the shadow follows every change.
    void SetPos(float x, float y);
    void MoveBy(float dx, float dy);
    // Grows about the centre; a sprite without width or height, or one that would turn inside out, stays.
    void Inflate(float dw, float dh);
    void SetSize(float w, float h);
    void SetAngle(float degrees);
    // The pivot of the rotation, as an offset from the rectangle's centre.
    void SetRotatePoint(float x, float y);

    float GetWidth() const { return _rect.Width(); }
    float GetHeight() const { return _rect.Height(); }
    const FloatRect& GetRect() const { return _rect; }
    float GetLeft() const { return _rect.left; }
    float GetTop() const { return _rect.top; }
    float GetAngle() const { return _angle; }
    float GetDepth() const { return _depth; }
    CSprite* GetShadow() const { return _shadow.get(); }
    CRenderMember* GetShadowMember() const override { return _shadow.get(); }
    std::uint32_t GetColor() const { return _colors[0]; }
    bool HasPolygon() const { return _animation.HasPolygon(); }
    const CPolygon* GetPolygon() const { return _animation.GetPolygon(); }
    const CAnimation& GetAnimation() const { return _animation; }

    // Colours act on the sprite alone: the shadow keeps its own tint and alpha.
    void SetColor(std::uint32_t argb);
    // Replaces red, green and blue of the four colours, keeping each alpha.
    void SetRGB(std::uint32_t rgb);
    // Values above 255 count as 255.
    void SetAlpha(unsigned alpha);
    std::uint32_t GetAlpha(unsigned n_vertex) const;
    void SetDepth(float z);

    // Animation; the shadow plays along.
    void PlayAnimation();
    // Plays that many loops from the start frame; 0 stops instead.
    void PlayAnimation(int loops);
    void ResumeAnimation();
    void RestartAnimation();
    void FinishAnimationLoop();
    void StopAnimation();
    // One tick of a playing animation: sets stillAnimating, true when the shown frame changed.
    bool Animate(bool& stillAnimating) override;
    bool IsAnimationPlaying() const { return _animation.IsPlaying(); }
    bool IsAnimated() const override { return IsAnimationPlaying(); }
    const FloatRect& GetTexRect() const { return _animation.GetTexRect(); }
    void EnablePolygon(bool enable) { _animation.EnablePolygon(enable); }

    // A batch of the sprite's own for the descriptor's texture (grey when asked); an own batch whose
    // texture already has exactly that name is kept.
    void SetTexture(const GraphicsDesc& desc, bool grayed);
    void SetTexture(const std::shared_ptr<CTexture>& texture);
    // A renderer of the sprite's own for the texture at the path.
    void SetTexture(const std::string& path);
    // Switches an own batch to the grey copy of its texture; false in a shared batch or when the copy
    // cannot be made.
    bool MakeGray();
    void SetVisible(bool visible);
    bool IsVisible() const { return _visible; }
    // The four vertices (top-left, top-right, bottom-left, bottom-right) rebuilt where needed; null while
    // hidden.
    const VERTEX_2DPNT1* GetVertices() override;
    void SetTextureSize(float width, float height) override;

    // A darker copy drawn under the sprite at the shadow offset.
    void AddShadow();
    void RemoveShadow();

private:
    // The shadow joins and leaves the batch along with the sprite.
    void JoinBatch(CRenderer& batch) override;
    void LeaveBatch(CRenderer& batch) override;
    void Relayout();
    void BuildVertices();
    void Touch(unsigned vertexFlags);
    void TellRenderer(unsigned batchFlags) const;

    CAnimation _animation;
    FloatRect _rect;
    FloatRect _local;
    float _depth = 0.0f;
    std::uint32_t _colors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    float _invTexHeight = 1.0f;
    float _invTexWidth = 1.0f;
    float _angle = 0.0f;
    float _rotX = 0.0f;
    float _rotY = 0.0f;
    Matrix4 _rotation = Matrix4::Identity();
    Matrix4 _translation = Matrix4::Identity();
    Matrix4 _scale = Matrix4::Identity();
    unsigned _dirty = vdAll;
    VERTEX_2DPNT1 _vertices[4] = {};
    std::unique_ptr<CSprite> _shadow;
    float _shadowX = 7.0f;
    float _shadowY = 7.0f;
    bool _visible = true;
};
