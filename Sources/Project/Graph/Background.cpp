/*
 * Reads a background description from XML and turns it into layers of tiles that wait, drift,
 * wrap, turn and pulse. ReadBackgroundDescription clamps the start position and shifts every
 * tile's position by it, so the area rectangle and the tiles share one frame in which the screen's
 * top left is 0, 0. CComplexBackground::Init looks up each tile's picture in the tile base, builds
 * a BackgroundTile for each tile into a BackgroundLayer, and gives the tiles depths in file order.
 * Each frame, Update draws through the shared render keeper, renders particle emitters, then ticks
 * the layers, which tick their tiles. ScrollBy moves every tile and area by the clamped change of
 * offset.
 */
#include "Project/Graph/Background.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/engine_core.h"
#include "Engine/engine_log.h"
#include "Engine/engine_polygon.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_render.h"
#include "Engine/engine_xml.h"

namespace
{

// Marks a tile size or angle as not given in the file, so the tile base's own value stays;
// LoadObject compares against these markers.
const int kKeepSize = -999;
const float kKeepAngle = -999.0f;
// Depth gap between neighbouring tiles of a layer; the i-th tile gets i times this.
const float kDepthStep = 0.00001f;

int ScreenWidth()
{
    return g_Engine->GetScreenWidth();
}

int ScreenHeight()
{
    return g_Engine->GetScreenHeight();
}

// A start position or scroll offset kept inside the part of the background the screen can show.
int ClampToBackground(int value, int size, int screen)
{
    // Example: value 900, size 1600 and screen 800 give limit 800 and result 800; value -10 gives
    // 0; value 50 stays 50.
    const int limit = size - screen;
    const int low = std::max(value, 0);
    return low < limit ? low : limit;
}

// Any name other than the three listed, including a misspelt one, falls through to
// HORIZONTAL_RIGHT.
EScrollType ScrollTypeFromName(const std::string& name)
{
    if (name == "VERTICAL_UP")
        return VERTICAL_UP;
    if (name == "VERTICAL_DOWN")
        return VERTICAL_DOWN;
    if (name == "HORIZONTAL_LEFT")
        return HORIZONTAL_LEFT;
    return HORIZONTAL_RIGHT;
}

BackgroundTileDesc ReadTile(const CXMLNode& node, int start_x, int start_y)
{
    BackgroundTileDesc tile;
    tile.group_id = node.GetAttributeInt("group_id", 0);
    tile.id = node.GetAttributeInt("id", 0);
    // Positions are shifted by the clamped start so they are relative to the screen at the start
    // position: pos_x 1000 with start_x 800 becomes 200.
    tile.pos_x = node.GetAttributeInt("pos_x", 0) - start_x;
    tile.pos_y = node.GetAttributeInt("pos_y", 0) - start_y;
    tile.activates_at = node.GetAttributeInt("activates_at", 0);
    tile.cycles = node.GetAttributeInt("cycles", 9999);
    tile.use_twin = node.GetAttributeBool("use_twin", false);
    tile.angle = node.GetAttributeFloat("angle", kKeepAngle);
    tile.rotate_speed = static_cast<float>(node.GetAttributeInt("rotate_speed", 0));
    // Width and height are read as floats and truncated; a missing one keeps the kKeepSize marker.
    tile.width = static_cast<int>(node.GetAttributeFloat("width", static_cast<float>(kKeepSize)));
    tile.height = static_cast<int>(node.GetAttributeFloat("height", static_cast<float>(kKeepSize)));
    tile.flip_x = node.GetAttributeBool("flip_x", false);
    tile.flip_y = node.GetAttributeBool("flip_y", false);
    const std::string color = node.GetAttribute("color", "");
    // An empty or missing colour leaves the optional empty, so the tile base's colour stays;
    // otherwise the hex digits are parsed with a 0x prefix.
    if (!color.empty())
        tile.color = static_cast<std::uint32_t>(StrToInt("0x" + color));
    tile.alpha_min = static_cast<float>(node.GetAttributeInt("alpha_min", 255));
    tile.alpha_max = static_cast<float>(node.GetAttributeInt("alpha_max", 255));
    tile.alpha_speed = static_cast<float>(node.GetAttributeInt("alpha_speed", 0));
    return tile;
}

} // namespace

bool ReadBackgroundDescription(const CXMLNode& node, CBackgroundDesc& desc)
{
    // A missing size defaults to the screen's, which makes the largest start position 0.
    desc.width = node.GetAttributeInt("width", ScreenWidth());
    desc.height = node.GetAttributeInt("height", ScreenHeight());
    desc.start_x = ClampToBackground(node.GetAttributeInt("start_x", 0), desc.width, ScreenWidth());
    desc.start_y = ClampToBackground(node.GetAttributeInt("start_y", 0), desc.height, ScreenHeight());
    // The area is the whole background in screen coordinates at the start position: with width
    // 1600 and start_x 800 it runs from -800 to 800.
    desc.area = FloatRect(static_cast<float>(-desc.start_x), static_cast<float>(-desc.start_y),
                          static_cast<float>(desc.width - desc.start_x),
                          static_cast<float>(desc.height - desc.start_y));
    desc.layers.clear();
    CXMLNodeList layers = node.SelectNodes("Layer");
    for (int i = 0; i < layers.GetCount(); ++i)
    {
        CXMLNode element = layers[i];
        BackgroundLayerDesc layer;
        // The layer's position in the file becomes the render layer of its sprites.
        layer.index = i;
        // Negative speeds become 0, and a speed of 0 makes the layer static whatever is_static
        // says.
        layer.speed = std::max(element.GetAttributeFloat("speed", 0.0f), 0.0f);
        layer.speed_cycle = element.GetAttributeInt("speed_cycle", 1);
        layer.is_static = element.GetAttributeBool("is_static", false) || layer.speed == 0.0f;
        layer.scroll_type = ScrollTypeFromName(element.GetAttribute("scroll_type", "HORIZONTAL_RIGHT"));
        CXMLNodeList tiles = element.SelectNodes("Tile");
        for (int t = 0; t < tiles.GetCount(); ++t)
            layer.tiles.push_back(ReadTile(tiles[t], desc.start_x, desc.start_y));
        desc.layers.push_back(std::move(layer));
    }
    return true;
}

BackgroundTile::~BackgroundTile()
{
    ReleaseSprites();
}

void BackgroundTile::ReleaseSprites()
{
    // A sprite leaves its batch as it dies.
    _twin.reset();
    _object.reset();
}

bool BackgroundTile::Init(const CXMLNodeList& groups, const std::shared_ptr<CRenderKeeper>& keeper,
                          const BackgroundLayerDesc& layer, const BackgroundTileDesc& desc,
                          const FloatRect& area)
{
    ReleaseSprites();
    _render_manager = keeper;
    _desc = desc;
    _render_layer = layer.index;
    _speed = layer.speed;
    _speed_cycle = layer.speed_cycle;
    _is_static = layer.is_static;
    _scroll_type = layer.scroll_type;
    _area = area;

    _created = false;
    _dead = false;
    // Cycles counts passes across the area, so the first pass is not a wrap: cycles 1 leaves 0
    // wraps and the tile dies when it first leaves; 0 or less behaves the same.
    _cycles_left = desc.cycles > 0 ? desc.cycles - 1 : 0;
    _tick = 0;

    // On failure the tile stays uncreated and CComplexBackground::Init drops it.
    if (!LoadObject(groups, desc))
        return false;
    // Alpha starts at its maximum, so the pulse first goes down.
    _alpha_step = -std::fabs(desc.alpha_speed);
    _alpha = desc.alpha_max;
    _x = static_cast<float>(desc.pos_x);
    _y = static_cast<float>(desc.pos_y);
    _countdown = 0;
    // Only moving tiles with a delay go to their entry edge; a positive delay waits that many
    // ticks, and a negative one starts at once but further in.
    if (!_is_static && desc.activates_at != 0)
    {
        PlaceAtEntry(desc.activates_at, desc.rotate_speed);
        _countdown = desc.activates_at > 0 ? desc.activates_at : 0;
    }

    // Tiles without a wait get their sprite or emitter now; the others are created by Update when
    // the countdown reaches 0.
    if (_countdown == 0)
        Create();
    return true;
}

bool BackgroundTile::LoadObject(const CXMLNodeList& groups, const BackgroundTileDesc& desc)
{
    // group_id and id index the tile base's groups and each group's Object list directly, so both
    // must be in range.
    if (desc.group_id < 0 || desc.group_id >= groups.GetCount())
    {
        GetLog().Error("ERROR: Background Tile group_id=%d doesn't exist!", desc.group_id);
        return false;
    }
    CXMLNodeList objects = groups[desc.group_id].SelectNodes("Object");
    if (desc.id < 0 || desc.id >= objects.GetCount())
    {
        GetLog().Error("ERROR: Background Tile group_id=%d and id=%d doesn't exist!", desc.group_id, desc.id);
        return false;
    }
    CXMLNode object = objects[desc.id];
    LoadGraphicsDesc(object, _graphics);
    // The object's angle is the default; a tile angle other than kKeepAngle replaces it below.
    _angle = NormalizeAngle(object.GetAttributeFloat("angle", 0.0f));
    _emitter_name = object.GetAttribute("emitter", "");
    _is_particle = !_emitter_name.empty();

    if (desc.width != kKeepSize)
        _graphics.width = desc.width;
    if (desc.height != kKeepSize)
        _graphics.height = desc.height;
    // Flipping swaps the texture rectangle's edges, which mirrors the picture without changing its
    // size.
    if (desc.flip_x)
        std::swap(_graphics.tex_rect.left, _graphics.tex_rect.right);
    if (desc.flip_y)
        std::swap(_graphics.tex_rect.top, _graphics.tex_rect.bottom);
    if (desc.angle != kKeepAngle)
        _angle = NormalizeAngle(desc.angle);
    if (desc.color)
        _graphics.color = *desc.color;
    return true;
}

void BackgroundTile::PlaceAtEntry(int activates_at, float rotate_speed)
{
    // Example for VERTICAL_UP with area top 0, bottom 600, picture height 100 and speed 2:
    // activates_at -50 gives ahead -100 and _y 500; activates_at -400 gives _y -200, more than a
    // height above the top, so one turn of 701 brings it to 501.
    const FloatRect& area = _area;
    float w = static_cast<float>(_graphics.width);
    float h = static_cast<float>(_graphics.height);
    // A turned picture may stick out by its longer side whichever way it faces.
    if (_angle != 0.0f || rotate_speed != 0.0f)
        w = h = std::max(w, h);
    // A waiting tile stands just outside the edge it enters by; one that starts late stands where it would
    // be had it been drifting for those steps.
    const float ahead = activates_at < 0 ? static_cast<float>(activates_at) * _speed : 0.0f;
    switch (_scroll_type)
    {
    case VERTICAL_UP:
        _y = area.bottom + ahead;
        // Each pass adds one full turn of area size plus picture size plus 1, so a very late start
        // lands where many wraps would have put it.
        while (_y < area.top - h)
            _y += (area.bottom - area.top) + h + 1.0f;
        break;
    case VERTICAL_DOWN:
        _y = area.top - h - ahead;
        while (_y > area.bottom)
            _y -= (area.bottom - area.top) + h + 1.0f;
        break;
    case HORIZONTAL_LEFT:
        _x = area.right + ahead;
        while (_x < area.left - w)
            _x += (area.right - area.left) + w + 1.0f;
        break;
    case HORIZONTAL_RIGHT:
        // A positive activates_at leaves ahead at 0, so a waiting tile starts wholly outside the
        // left edge, at left minus its width.
        _x = area.left - w - ahead;
        while (_x > area.right)
            _x -= (area.right - area.left) + w + 1.0f;
        break;
    }
}

void BackgroundTile::Create()
{
    if (_created)
        return;
    // A particle tile gets its own particle system with one emitter at the tile's position,
    // truncated to whole pixels.
    if (_is_particle)
    {
        _pyro = std::make_shared<CPyro2>();
        _emitter_id = _pyro->AddEmitter(_emitter_name, static_cast<int>(_x), static_cast<int>(_y));
    }
    else
    {
        // Without a render keeper no sprite is made and _created stays false.
        VERIFY(_render_manager.get() != NULL);
        if (!_render_manager)
            return;
        _object = std::make_unique<CSprite>(_x, _y, _graphics, *_render_manager, _render_layer);
        _object->SetAngle(_angle);
        // The depth stored earlier by SetDepths is applied here, since a waiting tile has no
        // sprite when the layer sets depths.
        _object->SetDepth(_depth);
        // A twin is made only for a moving tile that will wrap at least once and asks for one.
        if (!_is_static && _cycles_left != 0 && _desc.use_twin)
        {
            _twin = std::make_unique<CSprite>(_object.get(), true);
            _twin->SetAngle(_angle);
            PlaceTwin();
        }
    }
    _created = true;
}

// The twin trails the leading picture by one area width or height on the side it comes from: for
// HORIZONTAL_LEFT with an 800-wide area, it stands 800 to the right.
void BackgroundTile::PlaceTwin()
{
    if (!_twin)
        return;
    const float w = _area.right - _area.left;
    const float h = _area.bottom - _area.top;
    float dx = 0.0f;
    float dy = 0.0f;
    switch (_scroll_type)
    {
    case VERTICAL_UP:
        dy = h;
        break;
    case VERTICAL_DOWN:
        dy = -h;
        break;
    case HORIZONTAL_LEFT:
        dx = w;
        break;
    case HORIZONTAL_RIGHT:
        dx = -w;
        break;
    }
    _twin->SetPos(_object->GetLeft() + dx, _object->GetTop() + dy);
}

// Returns true only in the tick a waiting tile is created; BackgroundLayer uses that to restack
// the later tiles.
bool BackgroundTile::Update()
{
    if (_dead)
        return false;
    bool appeared = false;
    if (!_created)
    {
        // The countdown is taken first, so activates_at 3 creates the tile in the third Update.
        if (_countdown > 0)
            --_countdown;
        if (_countdown != 0)
            return false;
        Create();
        appeared = _created;
    }
    // A tile that appears in this tick already moves in this tick.
    if (!_is_static)
        Move();
    // Particle tiles neither turn nor pulse, and a tile killed by Move has no sprites left to set.
    if (_is_particle || _dead)
        return appeared;
    if (_desc.rotate_speed != 0.0f)
    {
        // The sprites get the angle before the step is added, so they show the angle from the
        // start of the tick.
        for (CSprite* sprite : {_object.get(), _twin.get()})
            if (sprite)
                sprite->SetAngle(_angle);
        _angle = NormalizeAngle(_angle + _desc.rotate_speed);
    }
    if (_desc.alpha_speed != 0.0f)
    {
        // The pulse may run past 0 or 255 by a step before it turns: the sprite only ever sees 0 .. 255.
        const unsigned alpha = static_cast<unsigned>(std::clamp(static_cast<int>(_alpha), 0, 255));
        for (CSprite* sprite : {_object.get(), _twin.get()})
            if (sprite)
                sprite->SetAlpha(alpha);
        // Example with alpha_max 255, alpha_min 100 and speed 50: the sprite sees 255, 205, 155,
        // 105 and 55, after which the step turns to +50; on the way up it turns again after 305,
        // which is shown as 255.
        _alpha += _alpha_step;
        if (_alpha < _desc.alpha_min || _alpha > _desc.alpha_max)
            _alpha_step = -_alpha_step;
    }
    return appeared;
}

// Moves once every speed_cycle ticks by the whole speed: speed_cycle 3 moves on the third tick,
// the sixth and so on, and 1 or less moves every tick.
void BackgroundTile::Move()
{
    if (++_tick < _speed_cycle)
        return;
    _tick = 0;

    const float w = _area.right - _area.left;
    const float h = _area.bottom - _area.top;
    float step_x = 0.0f;
    float step_y = 0.0f;
    float wrap_x = 0.0f;
    float wrap_y = 0.0f;
    switch (_scroll_type)
    {
    case VERTICAL_UP:
        step_y = -_speed;
        // A wrap moves the picture back by two area sizes, which puts it one area size behind its
        // twin.
        wrap_y = 2.0f * h;
        break;
    case VERTICAL_DOWN:
        step_y = _speed;
        wrap_y = -2.0f * h;
        break;
    case HORIZONTAL_LEFT:
        step_x = -_speed;
        wrap_x = 2.0f * w;
        break;
    case HORIZONTAL_RIGHT:
        step_x = _speed;
        wrap_x = -2.0f * w;
        break;
    }

    // A particle tile offsets all its particles; when the emitter has left, only the emitter jumps
    // back by the wrap, and the particles already out drift on.
    if (_is_particle)
    {
        VERIFY_THROW(_pyro.get() != NULL);
        _pyro->OffsetAll(step_x, step_y);
        if (!IsOutOfRange())
            return;
        if (_cycles_left == 0)
        {
            Kill();
            return;
        }
        _pyro->MoveEmitter(_emitter_id, wrap_x, wrap_y);
        --_cycles_left;
        return;
    }

    VERIFY_THROW(_object != NULL);
    _object->MoveBy(step_x, step_y);
    PlaceTwin();
    if (!IsOutOfRange())
        return;
    if (_cycles_left == 0)
    {
        Kill();
        return;
    }
    // Only the leader is wrapped here; PlaceTwin realigns the pair on the next move.
    _object->MoveBy(wrap_x, wrap_y);
    --_cycles_left;
    // The twin has just come fully into view: it leads from now on, and the old tile follows it.
    if (_twin)
        std::swap(_object, _twin);
}

// Tests only the leading sprite or the emitter, against the edge the layer drifts out through; a
// static tile never leaves.
bool BackgroundTile::IsOutOfRange() const
{
    if (_is_static)
        return false;
    if (_is_particle)
    {
        float cur_x = 0.0f;
        float cur_y = 0.0f;
        VERIFY(_pyro->GetEmitterPos(_emitter_id, cur_x, cur_y));
        switch (_scroll_type)
        {
        case VERTICAL_UP:
            return cur_y < _area.top;
        case VERTICAL_DOWN:
            return cur_y >= _area.bottom;
        case HORIZONTAL_LEFT:
            return cur_x < _area.left;
        case HORIZONTAL_RIGHT:
            return cur_x >= _area.right;
        }
        return false;
    }
    // A sprite counts as out only when its whole rectangle is past the edge, whereas an emitter
    // counts as out as soon as its point is.
    const FloatRect& rect = _object->GetRect();
    switch (_scroll_type)
    {
    case VERTICAL_UP:
        return rect.bottom < _area.top;
    case VERTICAL_DOWN:
        return rect.top >= _area.bottom;
    case HORIZONTAL_LEFT:
        return rect.right < _area.left;
    case HORIZONTAL_RIGHT:
        return rect.left >= _area.right;
    }
    return false;
}

// A dead particle tile keeps its particle system but has its emitter killed, and RenderParticles
// skips it from then on.
void BackgroundTile::Kill()
{
    _dead = true;
    if (_is_particle)
    {
        if (_pyro)
            _pyro->KillEmitter(_emitter_id);
        return;
    }
    ReleaseSprites();
}

// The area moves with the tile, so the wrap tests and the twin placement stay in the scrolled
// frame.
void BackgroundTile::MoveBy(float dx, float dy)
{
    if (_is_particle)
    {
        if (_pyro)
            _pyro->OffsetAll(dx, dy);
    }
    else
    {
        for (CSprite* sprite : {_object.get(), _twin.get()})
            if (sprite)
                sprite->MoveBy(dx, dy);
    }
    _area.Offset(dx, dy);
}

void BackgroundTile::SetDepth(float depth)
{
    _depth = depth;
    for (CSprite* sprite : {_object.get(), _twin.get()})
        if (sprite)
            sprite->SetDepth(depth);
}

void BackgroundTile::RenderParticles()
{
    if (_is_particle && _created && !_dead && _pyro)
        _pyro->Render();
}

// Removing and adding each sprite again puts it at the end of its batch, drawn after the sprites
// already there.
void BackgroundTile::Restack()
{
    for (CSprite* sprite : {_object.get(), _twin.get()})
    {
        if (!sprite)
            continue;
        const RendererPtr batch = sprite->GetRenderer();
        if (!batch)
            continue;
        batch->RemoveSprite(sprite);
        batch->AddSprite(sprite);
    }
}

BackgroundLayer::BackgroundLayer(const BackgroundLayerDesc& desc, const FloatRect& area)
    : _speed(desc.speed), _area(area)
{
}

void BackgroundLayer::SetDepths()
{
    for (std::size_t i = 0; i < _tiles.size(); ++i)
        _tiles[i]->SetDepth(static_cast<float>(i) * kDepthStep);
}

void BackgroundLayer::Update()
{
    for (std::size_t i = 0; i < _tiles.size(); ++i)
    {
        if (!_tiles[i]->Update())
            continue;
        // A tile that appears late joins the end of its batch, above the tiles that follow it in the
        // layer: put those back on top of it.
        for (std::size_t later = i + 1; later < _tiles.size(); ++later)
            _tiles[later]->Restack();
    }
}

void BackgroundLayer::RenderParticles()
{
    for (const auto& tile : _tiles)
        tile->RenderParticles();
}

void BackgroundLayer::MoveBy(float dx, float dy)
{
    for (const auto& tile : _tiles)
        tile->MoveBy(dx, dy);
    _area.Offset(dx, dy);
}

CComplexBackground::CComplexBackground() : _render_manager(std::make_shared<CRenderKeeper>()) {}

CComplexBackground::~CComplexBackground()
{
    DestroyLayers();
    _render_manager.reset();
}

void CComplexBackground::DestroyLayers()
{
    _layers.clear();
}

void CComplexBackground::Init(const CBackgroundDesc& desc)
{
    DestroyLayers();
    _height = desc.height;
    _width = desc.width;
    _start_x = desc.start_x;
    _start_y = desc.start_y;
    _offset_x = _start_x;
    _offset_y = _start_y;

    // The tile base is opened once for each Init, and its groups are shared by all tiles.
    CXMLFile tile_base("Settings\\TileBase.xml");
    CXMLNodeList groups = tile_base.SelectNodes("//TileBase/Group");

    for (const BackgroundLayerDesc& layer_desc : desc.layers)
    {
        auto layer = std::make_unique<BackgroundLayer>(layer_desc, desc.area);
        for (const BackgroundTileDesc& tile_desc : layer_desc.tiles)
        {
            auto tile = std::make_unique<BackgroundTile>();
            if (tile->Init(groups, _render_manager, layer_desc, tile_desc, desc.area))
                layer->AddTile(std::move(tile));
        }
        layer->SetDepths();
        _layers.push_back(std::move(layer));
    }

    // One layer update before the first draw: tiles with activates_at 1 appear, and moving tiles
    // take their first step.
    for (const auto& layer : _layers)
        layer->Update();
}

void CComplexBackground::Update(bool advance, int)
{
    _render_manager->Draw();
    for (const auto& layer : _layers)
        layer->RenderParticles();
    if (!advance)
        return;
    for (const auto& layer : _layers)
        layer->Update();
}

// Example: offset 700, width 1600, screen 800 and dx 200 give new_x 800, so every layer moves by
// 100, not 200; at the limit nothing moves.
void CComplexBackground::ScrollBy(int dx, int dy)
{
    const int new_x = ClampToBackground(_offset_x + dx, _width, ScreenWidth());
    const int new_y = ClampToBackground(_offset_y + dy, _height, ScreenHeight());
    for (const auto& layer : _layers)
        layer->MoveBy(static_cast<float>(new_x - _offset_x), static_cast<float>(new_y - _offset_y));
    _offset_x = new_x;
    _offset_y = new_y;
}

bool CComplexBackground::CanScrollRight() const
{
    return _offset_x < _width - ScreenWidth();
}

std::shared_ptr<CComplexBackground> CreateComplexBackground()
{
    return std::make_shared<CComplexBackground>();
}
