/*
 * Batches 2D quads that share one texture into one vertex buffer drawn with one call. A member (a
 * sprite or a render object such as CStaticRectSet) joins a CRenderer through JoinBatch, which
 * calls AddSprite or AddObject, and the batch answers with OnAttach; leaving runs through
 * LeaveBatch and OnDetach, so each side changes only its own fields. Members flag the batch dirty,
 * and CRenderer::Draw then advances animations, recounts quads to grow the buffer, copies the
 * members' vertices and draws. CRenderKeeper holds a scene's shared batches sorted by layer and
 * draws them in that order; a render object may instead own a batch and draw it itself.
 */
#include "Engine/engine_render.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Engine/engine_filesys.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"

namespace
{

// Bytes of one quad: four vertices, the unit in which the batch's vertex buffer is sized and
// copied.
constexpr unsigned kQuadBytes = 4 * sizeof(VERTEX_2DPNT1);
constexpr unsigned kUsageWriteOnlyNoClip = 0x28;
constexpr unsigned kPoolManaged = 1;

// Texture sizes handed to members are kept at 1 or more, so CStaticRectSet can invert them without
// dividing by zero.
float AtLeastOne(float f)
{
    return f < 1.0f ? 1.0f : f;
}

TexturePtr TextureFromCache(const std::string& name)
{
    if (g_TextureCacher)
        return g_TextureCacher->GetTexture(name);
    return std::make_shared<CTexture>(name, false); // no cache yet: a texture that was never loaded
}

// Without a cache there is no hold to give back, so nothing happens.
void GiveBack(const TexturePtr& texture)
{
    if (g_TextureCacher)
        g_TextureCacher->Release(texture);
}

} // namespace

// --- CRenderMember ----------------------------------------------------------------------------------------

void CRenderMember::SetRenderer(const RendererPtr& renderer)
{
    // Rejoining the batch it is already in would detach and reattach it for nothing.
    if (renderer == _renderer)
        return;
    DetachRenderer();
    // The member does not set _renderer here: JoinBatch reaches AddSprite or AddObject, which
    // calls OnAttach.
    if (renderer)
        JoinBatch(*renderer); // the batch attaches the member
}

void CRenderMember::DetachRenderer()
{
    // Keep the batch alive through the call: this pointer may be its last holder.
    RendererPtr renderer = std::move(_renderer);
    _renderer.reset();
    _ownsRenderer = false;
    if (renderer)
        LeaveBatch(*renderer);
}

// A member of a shared batch is drawn by the keeper, so it reports success without drawing.
bool CRenderMember::Draw()
{
    return _ownsRenderer && _renderer ? _renderer->Draw() : true;
}

void CRenderMember::OnAttach(const RendererPtr& batch)
{
    // A member moved to a new batch first leaves the old one, so the old batch's lists never keep
    // a pointer to it.
    if (_renderer != batch)
        DetachRenderer();
    _renderer = batch;
    _ownsRenderer = false;
}

void CRenderMember::OnDetach(const CRenderer& batch)
{
    // A batch that lets go of a member which has already moved to another batch must not clear the
    // member's new batch.
    if (_renderer.get() != &batch)
        return;
    _renderer.reset();
    _ownsRenderer = false;
}

// --- ARenderObject -----------------------------------------------------------------------------------------

ARenderObject::~ARenderObject()
{
    // Takes this object out of the batch's list before its memory goes, so the batch never reads a
    // dead member.
    DetachRenderer();
}

void ARenderObject::TellRenderer(unsigned batchFlags) const
{
    if (_renderer)
        _renderer->SetDirty(batchFlags);
}

void ARenderObject::SetVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    // Showing the object also asks for a recount; hiding only asks for its quads to be gathered
    // again.
    TellRenderer(visible ? (bdRegather | bdRecount) : bdRegather);
}

void ARenderObject::JoinBatch(CRenderer& batch)
{
    batch.AddObject(this);
}

void ARenderObject::LeaveBatch(CRenderer& batch)
{
    batch.RemoveObject(this);
}

void ARenderObject::SetTexture(const std::string& name)
{
    // Only an owned batch is reused: a shared batch with the same texture name is still replaced
    // by a batch of the object's own.
    if (_ownsRenderer && _renderer && _renderer->GetTexture() && _renderer->GetTexture()->GetName() == name)
        return;
    SetRenderer(std::make_shared<CRenderer>(name, false));
    // Set after SetRenderer, because OnAttach clears the flag while the new batch is taken in; the
    // member's _renderer is then that batch's only holder.
    _ownsRenderer = true;
}

void ARenderObject::SetTexture(const TexturePtr& texture)
{
    if (_ownsRenderer && _renderer && _renderer->GetTexture() == texture)
        return;
    SetRenderer(std::make_shared<CRenderer>(texture));
    _ownsRenderer = true;
}

// --- CRenderer ---------------------------------------------------------------------------------------------

CRenderer::CRenderer(const std::string& name, bool grayed)
{
    Init(name, grayed);
}

CRenderer::CRenderer(const TexturePtr& texture)
{
    Init(texture);
}

CRenderer::~CRenderer()
{
    LetMembersGo();
    GiveBack(_texture);
    _texture.reset();
    _buffer.reset();
}

void CRenderer::Init(const std::string& name, bool grayed)
{
    // Rebinding gives the previous texture back to the cache before it takes the new one.
    if (_texture)
        GiveBack(_texture);
    _texture = TextureFromCache(name);
    // The plain texture is given back once its grey copy is taken, so only the grey one stays
    // held.
    if (grayed)
    {
        TexturePtr grey = g_TextureCacher ? g_TextureCacher->GetGrayed(_texture) : TexturePtr();
        GiveBack(_texture);
        _texture = grey;
    }
    if (!_texture)
    {
        GetLog().Error("Error: can't create%s texture %s.", grayed ? " grayed" : "", name.c_str());
        throw std::runtime_error("Can't create texture");
    }
    // CheckTexture only logs: a texture with no device texture still binds, and its quads are
    // drawn untextured.
    CheckTexture();
    LetMembersGo();
}

void CRenderer::Init(const TexturePtr& texture)
{
    if (_texture)
        GiveBack(_texture);
    _texture = texture;
    if (_texture)
    {
        // The texture was not taken from the cache here, so its use count is raised to match the
        // GiveBack that comes later.
        _texture->IncUseCount();
        CheckTexture();
    }
    LetMembersGo();
}

void CRenderer::CheckTexture() const
{
    const std::string& name = _texture->GetName();
    if (!_texture->GetDeviceTexture())
    {
        GetLog().Error("Error: texture %s not found.", name.c_str());
        return;
    }
    if (_texture->GetWidth() < 1.0f)
        GetLog().Error("Error: texture %s width less then 1 (%s)", name.c_str(), "CRenderer::Init");
    if (_texture->GetHeight() < 1.0f)
        GetLog().Error("Error: texture %s height less then 1 (%s)", name.c_str(), "CRenderer::Init");
}

void CRenderer::LetMembersGo()
{
    // The members' holds may be the batch's last ones: it stays alive until they are all told, and dies
    // when this returns, so callers call this last. (In the destructor there is no hold left to keep.)
    const RendererPtr keep = weak_from_this().lock();
    std::vector<CRenderMember*> sprites;
    std::vector<ARenderObject*> objects;
    sprites.swap(_sprites);
    objects.swap(_objects);
    _dirty = bdAll;
    // Each member is told after both lists are emptied, so a member that calls back into the batch
    // finds it empty.
    for (CRenderMember* member : sprites)
        member->OnDetach(*this);
    for (ARenderObject* member : objects)
        member->OnDetach(*this);
}

float CRenderer::TextureWidth() const
{
    return AtLeastOne(_texture ? _texture->GetWidth() : 1.0f);
}

float CRenderer::TextureHeight() const
{
    return AtLeastOne(_texture ? _texture->GetHeight() : 1.0f);
}

void CRenderer::AddSprite(CRenderMember* sprite)
{
    // Members hold their batch: one that nothing shares cannot take any.
    const RendererPtr self = weak_from_this().lock();
    // A batch made on the stack or by value has no shared owner, so it can take no member.
    VERIFY(self);
    if (!sprite || !self)
        return;
    const float w = TextureWidth();
    const float h = TextureHeight();
    // The shadow comes just before its sprite and tells the batch about its own changes (its visibility,
    // its tint).
    for (CRenderMember* member : {sprite->GetShadowMember(), sprite})
    {
        if (!member)
            continue;
        member->OnAttach(self);
        _sprites.push_back(member);
        member->SetTextureSize(w, h);
    }
    _dirty = bdAll;
    // Only the sprite decides whether the batch animates; the shadow's IsAnimated is not asked.
    if (sprite->IsAnimated())
        _animated = true;
}

void CRenderer::AddObject(ARenderObject* object)
{
    const RendererPtr self = weak_from_this().lock();
    VERIFY(self);
    if (!object || !self)
        return;
    object->OnAttach(self);
    _objects.push_back(object);
    object->SetTextureSize(TextureWidth(), TextureHeight());
    _dirty = bdAll;
    if (object->IsAnimated())
        _animated = true;
}

bool CRenderer::RemoveSprite(CRenderMember* sprite)
{
    if (!sprite)
        return false;
    // A member's hold may be the last one: the batch dies, if it must, when this returns.
    const RendererPtr keep = weak_from_this().lock();
    for (CRenderMember* member : {sprite->GetShadowMember(), sprite})
    {
        if (!member)
            continue;
        auto it = std::find(_sprites.begin(), _sprites.end(), member);
        if (it != _sprites.end())
            _sprites.erase(it);
        // Each member is detached even when it was not in the list; OnDetach ignores it unless it
        // holds this batch.
        member->OnDetach(*this);
    }
    _dirty = bdAll;
    return true;
}

bool CRenderer::RemoveObject(ARenderObject* object)
{
    if (!object)
        return false;
    const RendererPtr keep = weak_from_this().lock();
    auto it = std::find(_objects.begin(), _objects.end(), object);
    if (it != _objects.end())
        _objects.erase(it);
    object->OnDetach(*this);
    _dirty = bdAll;
    return true;
}

void CRenderer::MarkAnimated()
{
    _animated = true;
    _dirty |= bdRegather;
}

void CRenderer::Advance()
{
    bool stillAnimating = false;
    bool changed = false;
    for (CRenderMember* sprite : _sprites)
        if (sprite->Animate(stillAnimating))
            changed = true;
    for (ARenderObject* object : _objects)
        if (object->Animate(stillAnimating))
            changed = true;
    if (changed)
        _dirty |= bdRegather;
    // Once no member says it still animates, Draw stops advancing until MarkAnimated or a new
    // animated member turns it back on.
    _animated = stillAnimating;
}

void CRenderer::Rebuild()
{
    // Each sprite counts as one quad, and each object counts as its own quad count with negative
    // values taken as 0. Example: 3 sprites and an object of 5 quads give 8; with a capacity of 6
    // the buffer is made anew for 8 quads.
    if (_dirty & bdRecount)
    {
        unsigned total = static_cast<unsigned>(_sprites.size());
        for (ARenderObject* object : _objects)
            total += static_cast<unsigned>(std::max(object->GetQuadCount(), 0));
        _quadTotal = total;
        if (total > _capacity)
        {
            // The capacity only grows, so a batch that shrinks keeps its larger buffer.
            _capacity = total;
            _buffer.reset();
            if (!g_Engine ||
                g_Engine->CreateVertexBuffer(_capacity * kQuadBytes, kUsageWriteOnlyNoClip, kFvf2DPNT1,
                                             kPoolManaged, _buffer) != grOk ||
                !_buffer)
                VERIFY_THROW(!"Fail to create vertex buffer.");
        }
    }
    unsigned written = 0;
    if (_quadTotal != 0 && _buffer)
    {
        // Members keep the count they gave at the last recount; a member that grew since then without saying
        // so is left out rather than written past the buffer.
        const unsigned room =
            std::min<unsigned>(_capacity, static_cast<unsigned>(_buffer->vertices.size() / 4));
        VERTEX_2DPNT1* out = _buffer->vertices.data();
        for (CRenderMember* sprite : _sprites)
        {
            const VERTEX_2DPNT1* v = sprite->GetVertices();
            // A hidden sprite gives null vertices and takes no slot, so the quads drawn can be
            // fewer than the quads counted.
            if (!v || written >= room)
                continue;
            std::memcpy(out + written * 4, v, kQuadBytes);
            ++written;
        }
        for (ARenderObject* object : _objects)
        {
            const VERTEX_2DPNT1* v = object->GetVertices();
            int quads = object->GetQuadCount();
            if (!v || quads <= 0)
                continue;
            // An object is written whole or not at all: its quads are never split at the end of
            // the buffer.
            if (written + static_cast<unsigned>(quads) > room)
            {
                VERIFY(written + static_cast<unsigned>(quads) <= room);
                continue;
            }
            std::memcpy(out + written * 4, v, static_cast<std::size_t>(quads) * kQuadBytes);
            written += static_cast<unsigned>(quads);
        }
    }
    _quadCount = static_cast<int>(written);
    _dirty = 0;
}

bool CRenderer::Draw()
{
    // A batch with nothing drawn and nothing dirty returns at once, and does not even advance its
    // animations.
    if (_quadCount == 0 && _dirty == 0)
        return true;
    if (_animated)
        Advance();
    if (_dirty)
        Rebuild();
    if (_quadCount == 0 || !g_Engine)
        return true;
    // A failed texture bind short-circuits the &&, so DrawQuads is then skipped and false is
    // returned.
    return g_Engine->SetTexture(0, _texture ? _texture->GetDeviceTexture() : nullptr) == grOk &&
           g_Engine->DrawQuads(_buffer.get(), static_cast<unsigned>(_quadCount), sizeof(VERTEX_2DPNT1)) ==
               grOk;
}

bool CRenderer::MakeGray()
{
    if (!_texture || !g_TextureCacher)
        return false;
    TexturePtr grey = g_TextureCacher->GetGrayed(_texture);
    if (!grey)
        return false;
    // When the cache returns the same texture as its grey copy, that texture is not given back, so
    // the batch keeps its one hold on it.
    if (grey != _texture)
        GiveBack(_texture);
    _texture = grey;
    return true;
}

void CRenderer::Release()
{
    GiveBack(_texture);
    _texture.reset();
    _buffer.reset();
    _capacity = 0;
    _quadTotal = 0;
    _quadCount = 0;
    LetMembersGo();
}

// --- CRenderKeeper -----------------------------------------------------------------------------------------

RendererPtr CRenderKeeper::AddEntry(std::size_t position, int layer, const std::string& name)
{
    // The entry counts its first request as one use; each later match in GetLayerRenderer or
    // GetRenderer adds one.
    Entry entry;
    entry.layer = layer;
    entry.name = name;
    entry.renderer = std::make_shared<CRenderer>(name, false);
    entry.useCount = 1;
    return _entries.insert(_entries.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry))
        ->renderer;
}

RendererPtr CRenderKeeper::GetLayerRenderer(int layer, const GraphicsDesc& desc)
{
    // Once any nonzero layer is asked for, GetRenderer looks only at layer 0 from then on.
    if (layer != 0)
        _layered = true;
    std::string name = desc.texture;
    // Matching uses the normalized path, so two spellings of one texture path share a batch
    // whenever NormalizePath maps them to the same string.
    NormalizePath(name);
    for (Entry& e : _entries)
    {
        if (e.layer == layer && e.name == name)
        {
            ++e.useCount;
            return e.renderer;
        }
    }
    // Kept sorted by layer; a new batch goes after the others of its layer.
    auto after =
        std::find_if(_entries.begin(), _entries.end(), [layer](const Entry& e) { return e.layer > layer; });
    // Example: with entries on layers [0, 0, 2], a new layer-1 or layer-0 batch goes in at index
    // 2, before the layer-2 one.
    return AddEntry(static_cast<std::size_t>(after - _entries.begin()), layer, name);
}

RendererPtr CRenderKeeper::GetRenderer(const GraphicsDesc& desc)
{
    if (_layered)
        return GetLayerRenderer(0, desc);
    std::string name = desc.texture;
    NormalizePath(name);
    for (Entry& e : _entries)
    {
        if (e.name == name)
        {
            ++e.useCount;
            return e.renderer;
        }
    }
    return AddEntry(_entries.size(), 0, name);
}

bool CRenderKeeper::Draw()
{
    bool all = true;
    for (Entry& e : _entries)
        all = e.renderer->Draw() && all;
    return all;
}

// --- CStaticRectSet ----------------------------------------------------------------------------------------

void CStaticRectSet::AddRect(const FloatRect& rect, const FloatRect& texRect)
{
    FloatRect box = _box;
    // The bounding box grows to take in the new rectangle; the first rectangle alone is the box.
    if (_rects.empty())
    {
        box = rect;
    }
    else
    {
        box.left = std::min(box.left, rect.left);
        box.top = std::min(box.top, rect.top);
        box.right = std::max(box.right, rect.right);
        box.bottom = std::max(box.bottom, rect.bottom);
    }
    if (_rects.empty() || box != _box)
    {
        _box = box;
        _localBox = _box.Centered(0.0f, 0.0f);
        // The translation is chosen so that local plus translation equals screen; every stored
        // local rectangle is computed again from its screen one to match.
        const float tx = _box.left - _localBox.left;
        const float ty = _box.top - _localBox.top;
        for (Entry& e : _rects)
            e.local = e.screen.Offsetted(-tx, -ty);
        _translation = Matrix4::Translation(tx, ty, 0.0f);
    }
    Entry entry;
    entry.screen = rect;
    // The new rectangle's local copy subtracts the offsets held in the translation matrix's (4,1)
    // and (4,2) elements.
    entry.local = rect.Offsetted(-_translation.Element(4, 1), -_translation.Element(4, 2));
    entry.tex = texRect;
    _rects.push_back(entry);
    // The new rectangle changes the size of the vertex array, so Build reallocates it; the batch
    // recounts because the quad count grew.
    _dirty |= vdPositions | vdTexCoords | vdDepth | vdColors | vdReallocate;
    TellRenderer(bdRegather | bdRecount);
}

void CStaticRectSet::Clear()
{
    _rects.clear();
    _box.Clear();
    _localBox.Clear();
    _vertices.clear();
    // No reallocation flag is needed: Build compares the size of the vertex array with four times
    // the rectangle count.
    _dirty |= vdPositions | vdTexCoords | vdDepth | vdColors;
    TellRenderer(bdRegather | bdRecount);
}

void CStaticRectSet::MoveBy(float dx, float dy)
{
    if (_rects.empty())
        return;
    _box.Offset(dx, dy);
    for (Entry& e : _rects)
        e.screen.Offset(dx, dy);
    // Only the translation changes; the local rectangles stay, so Build recomputes positions only,
    // and the batch gathers again without recounting.
    _translation = Matrix4::Translation(_box.left - _localBox.left, _box.top - _localBox.top, 0.0f);
    _dirty |= vdPositions;
    TellRenderer(bdRegather);
}

void CStaticRectSet::SetPos(float x, float y)
{
    // Example: a box starting at x = 10 moved with SetPos(50, y) shifts by 40.
    MoveBy(x - _box.left, y - _box.top);
}

void CStaticRectSet::SetColor(std::uint32_t argb)
{
    if (argb == _color)
        return;
    _color = argb;
    _dirty |= vdColors;
    TellRenderer(bdRegather);
}

void CStaticRectSet::SetTextureSize(float width, float height)
{
    // The batch calls this while taking the set in and marks itself fully dirty then, so the batch
    // is not told here.
    _invTexWidth = 1.0f / width;
    _invTexHeight = 1.0f / height;
    _dirty |= vdTexCoords;
}

void CStaticRectSet::Build()
{
    // When the array is made anew, every part is rebuilt, including depth and colour.
    if ((_dirty & vdReallocate) || _vertices.size() != _rects.size() * 4)
    {
        _vertices.assign(_rects.size() * 4, VERTEX_2DPNT1{});
        _dirty |= vdAll;
    }
    for (std::size_t i = 0; i < _rects.size(); ++i)
    {
        const Entry& e = _rects[i];
        VERTEX_2DPNT1* v = &_vertices[i * 4];
        if (_dirty & vdPositions)
        {
            // The vertex order of each quad is left-top, right-top, left-bottom, right-bottom.
            const float xs[4] = {e.local.left, e.local.right, e.local.left, e.local.right};
            const float ys[4] = {e.local.top, e.local.top, e.local.bottom, e.local.bottom};
            for (int k = 0; k < 4; ++k)
            {
                FloatPoint p = _translation.TransformCoord(xs[k], ys[k]);
                v[k].x = p.x;
                v[k].y = p.y;
            }
        }
        if (_dirty & vdTexCoords)
        {
            const float us[4] = {e.tex.left, e.tex.right, e.tex.left, e.tex.right};
            const float vs[4] = {e.tex.top, e.tex.top, e.tex.bottom, e.tex.bottom};
            for (int k = 0; k < 4; ++k)
            {
                // Texel coordinates become 0..1 coordinates. Example: a left edge at texel 32 on a
                // texture 128 wide gives u = 0.25.
                v[k].u = us[k] * _invTexWidth;
                v[k].v = vs[k] * _invTexHeight;
            }
        }
        for (int k = 0; k < 4; ++k)
        {
            if (_dirty & vdColors)
                v[k].diffuse = _color;
            if (_dirty & vdDepth)
                v[k].z = 0.0f;
        }
    }
    _dirty = 0;
}

const VERTEX_2DPNT1* CStaticRectSet::GetVertices()
{
    // Vertices are brought up to date even while the set is hidden; hidden or empty gives null,
    // and the batch then skips the set's quads although GetQuadCount still counts them.
    if (_dirty)
        Build();
    return IsVisible() && !_vertices.empty() ? _vertices.data() : nullptr;
}
