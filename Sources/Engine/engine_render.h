#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_core.h"
#include "Engine/engine_polygon.h"
#include "Engine/engine_texture.h"
#include "Engine/engine_types.h"
#include "Engine/ulk.h"

struct GraphicsDesc;
class CRenderer;

using RendererPtr = std::shared_ptr<CRenderer>;

// What sprites and render objects share as members of a batch: the one batch the member is in and whether
// it is the member's own. The batch tells each member when it takes it in and when it lets it go, so a
// member always knows its batch and neither side writes the other's fields; the member enters and leaves
// the batch's lists through JoinBatch and LeaveBatch.
class CRenderMember
{
public:
    CRenderMember(const CRenderMember&) = delete;
    CRenderMember& operator=(const CRenderMember&) = delete;

    // Leaves its batch for that one (a shared one: the member does not own it); nullptr only leaves.
    void SetRenderer(const RendererPtr& renderer);
    // Leaves the batch the member is in, if any.
    void DetachRenderer();
    // The batch the member is in, or nullptr.
    const RendererPtr& GetRenderer() const { return _renderer; }
    // Whether that batch is the member's own, drawn by its Draw.
    bool OwnsRenderer() const { return _ownsRenderer; }
    // Draws the member's own batch (a member of a shared batch is drawn by its keeper, and this does
    // nothing); false when the device refused the draw.
    bool Draw();

    // Called by the batch only. It took the member in: the member leaves any other batch and holds this one
    // from now on.
    void OnAttach(const RendererPtr& batch);
    // Called by the batch only. It let the member go (it was made anew, released, or the member was
    // removed): a member still holding that batch drops it.
    void OnDetach(const CRenderer& batch);

    // Asked by the batch only. The batch's texture size (each at least 1), given when the member joins.
    virtual void SetTextureSize(float width, float height) = 0;
    // Asked when the member joins: true makes the batch advance it every drawn frame.
    virtual bool IsAnimated() const = 0;
    // One frame of the member's animation: true when its quads changed; sets still_animating while it goes
    // on and otherwise leaves it alone.
    virtual bool Animate(bool& still_animating) = 0;
    // The member's vertices, four to a quad, or null while hidden; rebuilt where needed, hence not const.
    virtual const VERTEX_2DPNT1* GetVertices() = 0;
    // A member drawn just before this one that joins and leaves the batch with it (a sprite's shadow).
    virtual CRenderMember* GetShadowMember() const { return nullptr; }

protected:
    CRenderMember() = default;
    virtual ~CRenderMember() = default;

    // Puts the member into the batch's lists (the batch attaches it) and takes it out of them.
    virtual void JoinBatch(CRenderer& batch) = 0;
    virtual void LeaveBatch(CRenderer& batch) = 0;

    RendererPtr _renderer;
    bool _ownsRenderer = false;
};

// Parts of a quad's vertices that must be built again.
enum EVertexDirty
{
    vdPositions = 1,
    vdTexCoords = 2,
    vdDepth = 4,
    vdColors = 8,
    vdReallocate = 16, // rectangle sets: the vertex array changes size
    vdAll = 255
};

// What a batch must do before it draws again.
enum EBatchDirty
{
    bdRegather = 1, // copy the members' vertices again
    bdRecount = 2,  // count the quads again (and grow the buffer)
    bdAll = 255
};

// Something that contributes a run of quads of its own to a batch: text labels and rectangle sets. Held by
// its user; it leaves its batch when it dies.
class ARenderObject : public CRenderMember
{
public:
    ARenderObject() = default;
    ~ARenderObject() override;

    // The quads the object gives, hidden or not, 4 x this many vertices. Not const: an object lays out what
    // changed first.
    virtual int GetQuadCount() = 0;

    // A hidden object keeps its place in the batch and gives no quads.
    void SetVisible(bool visible);
    bool IsVisible() const { return _visible; }
    // A batch of the object's own for that texture (never grey); an own batch whose texture already has
    // exactly that name is kept. A missing texture is logged and drawn as untextured quads.
    void SetTexture(const std::string& name);
    void SetTexture(const TexturePtr& texture);

protected:
    void TellRenderer(unsigned batchFlags) const;

private:
    void JoinBatch(CRenderer& batch) override;
    void LeaveBatch(CRenderer& batch) override;

    bool _visible = true;
};

// One batch: everything drawn with one texture, gathered into one vertex buffer and drawn with one call.
// Members (sprites first, in the order they joined, each shadow just before its sprite; then render objects)
// are not owned: the batch tells each when it takes it in and when it lets it go (CRenderMember), and a
// member leaves its batch when it dies. Held by shared pointers: a render keeper's entry, a sprite or
// object that made it for itself, and every member; it lives as long as its last holder, and takes
// members only while a shared pointer holds it.
class CRenderer : public std::enable_shared_from_this<CRenderer>, ulk::noncopyable
{
public:
    CRenderer() = default;
    CRenderer(const std::string& name, bool grayed);
    explicit CRenderer(const TexturePtr& texture);
    ~CRenderer();

    // Binds the batch to a texture from the cache (its grey copy when asked) and lets every member go. A
    // missing texture is logged and drawn as untextured quads; a grey copy that cannot be made throws
    // "Can't create texture".
    void Init(const std::string& name, bool grayed);
    // Binds the batch to that texture (nullptr: untextured quads) and lets every member go.
    void Init(const TexturePtr& texture);

    // Takes a sprite (a member of one quad) in at the end of the sprites, its shadow just before it, and
    // attaches both; a sprite in another batch leaves that one. Null sprites are ignored.
    void AddSprite(CRenderMember* sprite);
    // Takes a render object in at the end and attaches it; it leaves any other batch.
    void AddObject(ARenderObject* object);
    // Lets a sprite and its shadow go and detaches them; false only for a null sprite.
    bool RemoveSprite(CRenderMember* sprite);
    // Lets a render object go and detaches it; false only for a null object.
    bool RemoveObject(ARenderObject* object);

    // Advances animations, gathers what changed and draws the batch; false when the device refused the
    // draw (it reports why), true when it drew or there was nothing to draw.
    bool Draw();
    // Switches to the grey copy of the texture; false without a texture or a cache, or when the copy
    // cannot be made (the texture then stays).
    bool MakeGray();
    // Gives the texture back, drops the buffer and lets every member go.
    void Release();
    // A member started an animation: the batch advances its members on every draw until none plays.
    void MarkAnimated();
    // A member changed: what the batch must do before it draws again (EBatchDirty flags).
    void SetDirty(unsigned batchFlags) { _dirty |= batchFlags; }

    // The texture, or nullptr after Release.
    const TexturePtr& GetTexture() const { return _texture; }
    // Quads written at the last gathering: what the next draw shows.
    int GetQuadCount() const { return _quadCount; }
    // Quads the buffer holds; it only grows.
    unsigned GetCapacity() const { return _capacity; }
    std::size_t GetSpriteCount() const { return _sprites.size(); }
    std::size_t GetObjectCount() const { return _objects.size(); }
    // Whether some member was playing an animation at the last draw.
    bool IsAnimated() const { return _animated; }

private:
    void CheckTexture() const;
    void LetMembersGo();
    void Advance();
    void Rebuild();
    float TextureWidth() const;
    float TextureHeight() const;

    std::vector<CRenderMember*> _sprites;
    std::vector<ARenderObject*> _objects;
    TexturePtr _texture;
    VertexBufferPtr _buffer;
    unsigned _capacity = 0;
    unsigned _quadTotal = 0; // quads counted at the last recount, hidden sprites included
    int _quadCount = 0;
    unsigned _dirty = 0;
    bool _animated = false;
};

// The shared batches of a scene or a dialog, one per layer and texture, drawn by ascending layer (batches of
// one layer in the order they were made). Embedded in dialogs and held by scenes; entries are never removed
// before the keeper dies, and a batch outlives its entry while a member still holds it.
class CRenderKeeper : ulk::noncopyable
{
public:
    CRenderKeeper() = default;
    ~CRenderKeeper() = default;

    // The batch of that layer for the descriptor's texture, made when it is new (a missing texture is
    // logged and drawn as untextured quads); never null.
    RendererPtr GetLayerRenderer(int layer, const GraphicsDesc& desc);
    // Without a layer: layer 0 once any layer was asked for, else the first batch of that texture; never
    // null.
    RendererPtr GetRenderer(const GraphicsDesc& desc);
    // Draws every batch, also after one failed; false when the device refused any of them.
    bool Draw();

    // Batches made so far.
    std::size_t GetEntryCount() const { return _entries.size(); }
    // The layer and the number of requests of an entry, in drawing order.
    int GetEntryLayer(std::size_t index) const { return _entries[index].layer; }
    int GetEntryUseCount(std::size_t index) const { return _entries[index].useCount; }

private:
    struct Entry
    {
        int layer = 0;
        std::string name;
        RendererPtr renderer;
        int useCount = 0;
    };
    RendererPtr AddEntry(std::size_t position, int layer, const std::string& name);

    bool _layered = false;
    std::vector<Entry> _entries;
};

// A set of textured rectangles drawn as quads of one batch: panel skins and other pictures made of pieces.
// Held by its control; the rectangles move together.
class CStaticRectSet : public ARenderObject
{
public:
    CStaticRectSet() = default;
    ~CStaticRectSet() override = default;

    // A screen rectangle showing the texture rectangle (in texels).
    void AddRect(const FloatRect& rect, const FloatRect& texRect);
    void Clear();
    void MoveBy(float dx, float dy);
    // Moves the set so that its bounding box starts at (x, y).
    void SetPos(float x, float y);
    void SetColor(std::uint32_t argb);
    bool IsEmpty() const { return _rects.empty(); }
    std::size_t GetCount() const { return _rects.size(); }
    const FloatRect& GetBounds() const { return _box; }
    const FloatRect& GetScreenRect(std::size_t index) const { return _rects[index].screen; }

    void SetTextureSize(float width, float height) override;
    bool IsAnimated() const override { return false; }
    bool Animate(bool&) override { return false; }
    int GetQuadCount() override { return static_cast<int>(_rects.size()); }
    const VERTEX_2DPNT1* GetVertices() override;

private:
    struct Entry
    {
        FloatRect screen;
        FloatRect local; // the screen rectangle minus the set's translation
        FloatRect tex;
    };
    void Build();

    FloatRect _box;
    FloatRect _localBox;
    std::uint32_t _color = 0xFFFFFFFF;
    Matrix4 _translation = Matrix4::Identity();
    float _invTexHeight = 1.0f;
    float _invTexWidth = 1.0f;
    unsigned _dirty = vdAll;
    std::vector<Entry> _rects;
    std::vector<VERTEX_2DPNT1> _vertices;
};
