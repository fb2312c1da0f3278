#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Engine/ulk.h"

class CRenderKeeper;
class CSprite;
class IBaseEffect;

// The states a picture of the level grid can show; the names are those of the base files and the log.
enum EGraphObjState
{
    gosUnknown = -1,
    gosDefault = 0,
    gosCreate = 1,
    gosMove = 2,
    gosDead = 3,
    gosExplosion = 4,
    gosSelect = 5,
    gosMouseOver = 6,
    gosTimeOut = 7,
    gosGlow = 8
};

// The state of a name, compared exactly (upper case as the files write it); gosUnknown for any other.
EGraphObjState StateTypeFromName(const std::string& name);
// The name of a state; "ERROR STATE" for a value that is none of the nine.
const char* StateTypeName(int state);

// One state of one kind of picture as its base describes it: the picture layers (bottom first), the samples
// it may play and the explosion the field starts with it. A plain value that lives in its base.
struct GraphObjState
{
    EGraphObjState type = gosUnknown;
    std::vector<GraphicsDesc> layers;
    std::vector<std::string> sounds;
    std::string expl_alias;
};

// One description base: every kind of picture of one file (balls, tiles, locks, boxes or walls) by graph
// type, each with its states. Read whole when built, together with every sample its states name; built by
// the start-up code and read-only afterwards, so the states it hands out live as long as the base.
class CGraphObjBase : ulk::noncopyable
{
public:
    using StateMap = std::map<EGraphObjState, GraphObjState>;

    // Reads the file; a file that is missing or does not parse throws (the XML layer logs it), and one
    // without the root element gives an empty base.
    CGraphObjBase(const std::string& file, const std::string& root_name = "Base",
                  const std::string& item_name = "GraphObj");

    // The states of a graph type; null, with a warning, when the base does not hold it.
    const StateMap* FindObject(int graph_type) const;
    // A state of a graph type; null, with a warning, when the base does not hold the type or the state.
    const GraphObjState* FindState(int graph_type, EGraphObjState state) const;
    // The same questions without a word in the log.
    bool HasObject(int graph_type) const;
    bool HasState(int graph_type, EGraphObjState state) const;

    const std::string& GetFileName() const { return _file_name; }
    // The graph types the base holds, ascending.
    std::vector<int> GetGraphTypes() const;

private:
    std::string _file_name;
    std::map<int, StateMap> _objects;
};

// The five bases of the level grid's pictures, built by the start-up code in this order (after the sound
// keeper, whose samples they load) and destroyed in reverse; null until then.
extern CGraphObjBase* g_BallsBase;
extern CGraphObjBase* g_TilesBase;
extern CGraphObjBase* g_LocksBase;
extern CGraphObjBase* g_BoxesBase;
extern CGraphObjBase* g_WallsBase;

// Their files.
inline constexpr const char* kBallsBaseFile = "Settings\\Bases\\Balls.xml";
inline constexpr const char* kTilesBaseFile = "Settings\\Bases\\Tiles.xml";
inline constexpr const char* kLocksBaseFile = "Settings\\Bases\\Locks.xml";
inline constexpr const char* kBoxesBaseFile = "Settings\\Bases\\Boxes.xml";
inline constexpr const char* kWallsBaseFile = "Settings\\Bases\\Walls.xml";

// A picture of the level grid (a ball, a lock, a box, a wall, a puzzle tile) showing one state of its base:
// one sprite per layer of the state in a render keeper's shared batches, moved, turned, sized and faded
// together, with the state's samples and at most one running effect. Held by the balls field, the tiles
// field and the field appearer; the render keeper and the state's base must outlive it.
class CGraphObj : ulk::noncopyable
{
public:
    // Shows the state at (0, 0), width x height, in the keeper's batches of that drawing layer.
    CGraphObj(const GraphObjState* action, float width, float height, CRenderKeeper* render_manager,
              int layer);
    // The sprites leave their batches; a running effect ends without its final values.
    ~CGraphObj();

    // Builds the state's sprites anew at (0, 0); a running effect is dropped without its final values.
    // Throws for a null state or a missing render keeper.
    void SetState(const GraphObjState* action, float width, float height, int layer);
    // The new state's pictures where the old ones stood: same corner, size and angle; the effect is dropped.
    void ChangeState(const GraphObjState* action, int layer);
    const GraphObjState* GetState() const { return _state; }

    // Takes over the effect (throws for null): a running one first applies its final values. The effect
    // measures itself against the object's current look.
    void SetEffect(std::unique_ptr<IBaseEffect> effect);
    // One tick of the running effect, once per frame; the effect goes when it ends.
    void UpdateEffect();
    // Ends the running effect at its final values.
    void StopEffect();
    bool HasEffect() const { return _effect != nullptr; }
    IBaseEffect* GetEffect() const { return _effect.get(); }

    // Queues the state's sample of that index for the end of the frame; an index past the end plays the
    // last one, and a negative one plays nothing.
    void PlaySound(int index) const;

    // On every sprite.
    void SetPos(float x, float y);
    void MoveBy(float dx, float dy);
    void SetAngle(float degrees);
    void SetSize(float w, float h);
    // Grows every layer about its centre.
    void Inflate(float dw, float dh);
    void SetDepth(float z);
    // Layer -1 means every sprite; a layer that does not exist is left alone.
    void SetAlpha(unsigned alpha, int layer = -1);
    void SetRGB(std::uint32_t rgb, int layer = -1);

    // Queries of one layer: false or 0 when the layer does not exist.
    bool GetPos(int layer, float& x, float& y) const;
    float GetX(int layer = 0) const;
    float GetY(int layer = 0) const;
    float GetWidth(int layer = 0) const;
    float GetHeight(int layer = 0) const;
    float GetAngle(int layer = 0) const;
    unsigned GetAlpha(int layer = 0) const;
    bool IsAnimationPlaying(int layer = 0) const;
    // The first sprite's depth, 0 without sprites.
    float GetDepth() const;
    std::size_t GetLayerCount() const { return _layers.size(); }
    const CSprite* GetSprite(int layer) const;

    // Not read by the object: the balls field marks pictures with it.
    int GetTag() const { return _tag; }
    void SetTag(int tag) { _tag = tag; }

private:
    CSprite* Layer(int layer) const;
    // Drops the running effect without its final values.
    void DropEffect();

    std::vector<std::unique_ptr<CSprite>> _layers;
    std::unique_ptr<IBaseEffect> _effect;
    const GraphObjState* _state = nullptr;
    int _tag = 1;
    CRenderKeeper* _render_manager = nullptr;
};
