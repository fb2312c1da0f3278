#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_types.h"

class CPyro2;
class CRenderKeeper;
class CXMLNode;
class CXMLNodeList;

// The way a moving layer drifts.
enum EScrollType
{
    VERTICAL_UP = 0,
    VERTICAL_DOWN = 1,
    HORIZONTAL_LEFT = 2,
    HORIZONTAL_RIGHT = 3
};

// One "Tile" of a background element, as read; positions are already relative to the start position.
struct BackgroundTileDesc
{
    int group_id = 0;
    int id = 0;
    int pos_x = 0;
    int pos_y = 0;
    int activates_at = 0;
    int cycles = 9999;
    bool use_twin = false;
    float angle = -999.0f; // -999 keeps the tile base's angle
    float rotate_speed = 0.0f;
    int width = -999; // -999 keeps the picture's size
    int height = -999;
    bool flip_x = false;
    bool flip_y = false;
    // Every ARGB word is a colour a tile may ask for, so "keep the tile base's" is the empty value.
    std::optional<std::uint32_t> color;
    float alpha_min = 255.0f;
    float alpha_max = 255.0f;
    float alpha_speed = 0.0f;
};

// One "Layer" of a background element; its index is the render layer of its pictures.
struct BackgroundLayerDesc
{
    int index = 0;
    bool is_static = false;
    float speed = 0.0f;
    int speed_cycle = 1;
    EScrollType scroll_type = HORIZONTAL_RIGHT;
    std::vector<BackgroundTileDesc> tiles;
};

// A whole background element: its size, its clamped start position, its area on screen at that position
// and its layers in file order.
struct CBackgroundDesc
{
    int width = 0;
    int height = 0;
    int start_x = 0;
    int start_y = 0;
    FloatRect area;
    std::vector<BackgroundLayerDesc> layers;
};

// Fills the description from a background element of "Background.xml" or "City.xml"; missing attributes
// take their defaults, so it always succeeds.
bool ReadBackgroundDescription(const CXMLNode& node, CBackgroundDesc& desc);

// One picture or particle emitter of a layer: it may wait before it appears, drift and wrap around the
// background's area a number of times (with a twin copy following it so the drift has no gap), turn and
// pulse in alpha. Owned by its layer.
class BackgroundTile
{
public:
    BackgroundTile() = default;
    ~BackgroundTile();
    BackgroundTile(const BackgroundTile&) = delete;
    BackgroundTile& operator=(const BackgroundTile&) = delete;

    // Takes the picture from the tile base's groups and places the tile for its activation; false (with
    // the error logged) when the group or the object does not exist.
    bool Init(const CXMLNodeList& groups, const std::shared_ptr<CRenderKeeper>& keeper,
              const BackgroundLayerDesc& layer, const BackgroundTileDesc& desc, const FloatRect& area);
    // One tick: counts down to its appearance, then moves, turns and pulses. True when the tile appeared
    // in this tick.
    bool Update();
    void MoveBy(float dx, float dy);
    // The tile's place among the tiles of its layer: later tiles are drawn above earlier ones.
    void SetDepth(float depth);
    // Draws a created particle tile's emitter.
    void RenderParticles();
    // Puts the tile's pictures at the end of their batch again, so it is drawn above what came before.
    void Restack();

    bool IsCreated() const { return _created; }
    bool IsDead() const { return _dead; }
    bool IsParticle() const { return _is_particle; }
    bool HasTwin() const { return _twin != nullptr; }
    int GetCyclesLeft() const { return _cycles_left; }
    int GetCountdown() const { return _countdown; }
    float GetX() const { return _x; }
    float GetY() const { return _y; }
    float GetAngle() const { return _angle; }
    float GetAlpha() const { return _alpha; }
    const GraphicsDesc& GetGraphics() const { return _graphics; }
    const FloatRect& GetArea() const { return _area; }
    const CSprite* GetSprite() const { return _object.get(); }
    const CSprite* GetTwin() const { return _twin.get(); }
    const CPyro2* GetPyro() const { return _pyro.get(); }
    int GetEmitterId() const { return _emitter_id; }

private:
    // The tile's picture from its group's object, with the tile's own size, flips, angle and colour; false
    // (logged) when the file has no such object.
    bool LoadObject(const CXMLNodeList& groups, const BackgroundTileDesc& desc);
    // A tile that waits or starts late stands at the edge it enters by, or as far in as it would have come.
    void PlaceAtEntry(int activates_at, float rotate_speed);
    void Create();
    void Move();
    bool IsOutOfRange() const;
    void Kill();
    void ReleaseSprites();
    void PlaceTwin();

    std::unique_ptr<CSprite> _object;
    std::unique_ptr<CSprite> _twin;
    std::shared_ptr<CPyro2> _pyro;
    int _emitter_id = -999;
    std::string _emitter_name;
    bool _is_particle = false;
    std::shared_ptr<CRenderKeeper> _render_manager;
    GraphicsDesc _graphics;
    BackgroundTileDesc _desc;
    int _render_layer = 0;
    float _speed = 0.0f;
    int _speed_cycle = 1;
    bool _is_static = false;
    EScrollType _scroll_type = HORIZONTAL_RIGHT;
    FloatRect _area;
    float _x = 0.0f;
    float _y = 0.0f;
    int _countdown = 0;
    int _cycles_left = 0;
    bool _created = false;
    bool _dead = false;
    int _tick = 0;
    float _angle = 0.0f;
    float _alpha = 255.0f;
    float _alpha_step = 0.0f;
    float _depth = 0.0f;
};

// The tiles of one layer in file order, moved together when the background scrolls. Owned by its
// background.
class BackgroundLayer
{
public:
    explicit BackgroundLayer(const BackgroundLayerDesc& desc, const FloatRect& area);

    void AddTile(std::unique_ptr<BackgroundTile> tile) { _tiles.push_back(std::move(tile)); }
    // The i-th tile lies at depth i * 0.00001, and that is the order the layer's pictures are drawn in.
    void SetDepths();
    void Update();
    void RenderParticles();
    void MoveBy(float dx, float dy);

    const std::vector<std::unique_ptr<BackgroundTile>>& GetTiles() const { return _tiles; }
    const FloatRect& GetArea() const { return _area; }
    float GetSpeed() const { return _speed; }

private:
    std::vector<std::unique_ptr<BackgroundTile>> _tiles;
    float _speed = 0.0f;
    FloatRect _area;
};

// The animated picture behind a level and behind the city: layers of drifting, wrapping, turning and
// pulsing tiles, scrollable within its size when it is larger than the screen. Its tile pictures share
// one render keeper, so each texture of a layer is one batch. Held through a shared pointer by the level
// play scene and owned by the city view; filled by Init, drawn and advanced once per frame.
class CComplexBackground
{
public:
    CComplexBackground();
    ~CComplexBackground();
    CComplexBackground(const CComplexBackground&) = delete;
    CComplexBackground& operator=(const CComplexBackground&) = delete;

    // Builds the layers anew from the description and the tile base "Settings\TileBase.xml" (a missing or
    // broken tile base throws); tiles that name no picture are left out.
    void Init(const CBackgroundDesc& desc);
    // Draws the pictures and the particle tiles, then (when advance is set) moves everything one tick, so
    // a frame shows what the previous one left. The frame count is the engine's; the background keeps its
    // own time.
    void Update(bool advance, int frame_count = 0);
    // Scrolls within the background's size; everything on it moves by the change of the offset.
    void ScrollBy(int dx, int dy);
    // There is more background to the left.
    bool CanScrollRight() const;
    bool CanScrollLeft() const { return _offset_x > 0; }

    int GetOffsetX() const { return _offset_x; }
    int GetOffsetY() const { return _offset_y; }
    int GetStartX() const { return _start_x; }
    int GetStartY() const { return _start_y; }
    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    const std::vector<std::unique_ptr<BackgroundLayer>>& GetLayers() const { return _layers; }
    const std::shared_ptr<CRenderKeeper>& GetRenderKeeper() const { return _render_manager; }
    // Drops the layers and their tiles; the background stays, empty, for the next Init.
    void DestroyLayers();

private:
    std::vector<std::unique_ptr<BackgroundLayer>> _layers;
    int _width = 0;
    int _height = 0;
    int _start_x = 0;
    int _start_y = 0;
    int _offset_x = 0;
    int _offset_y = 0;
    std::shared_ptr<CRenderKeeper> _render_manager;
};

// A new empty background with its own render keeper, to be filled by CComplexBackground::Init.
std::shared_ptr<CComplexBackground> CreateComplexBackground();
