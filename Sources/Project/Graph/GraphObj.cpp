/*
 * Reads description bases from XML into maps of graph type to states and builds on-screen pictures
 * from one chosen state. CGraphObjBase loads each item's states, preloading layer animations and
 * loading samples as it goes. CGraphObj keeps one sprite per layer of its state and passes every
 * transform to all of them. It holds at most one effect: taking an effect raises the global effect
 * counter and DropEffect lowers it, so each effect is counted exactly once.
 */
#include "Project/Graph/GraphObj.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>

#include "Engine/engine_animation.h"
#include "Engine/engine_log.h"
#include "Engine/engine_render.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_sound.h"
#include "Project/Graph/Effect.h"

// Stay null until the start-up code assigns them.
CGraphObjBase* g_BallsBase = nullptr;
CGraphObjBase* g_TilesBase = nullptr;
CGraphObjBase* g_LocksBase = nullptr;
CGraphObjBase* g_BoxesBase = nullptr;
CGraphObjBase* g_WallsBase = nullptr;

namespace
{

// The order must match the EGraphObjState values, because StateTypeFromName returns the index as
// the state: "SELECT" sits at index 5 and gives gosSelect = 5.
const char* const kStateNames[] = {"DEFAULT", "CREATE",     "MOVE",     "DEAD", "EXPLOSION",
                                   "SELECT",  "MOUSE_OVER", "TIME_OUT", "GLOW"};
constexpr int kStateCount = static_cast<int>(std::size(kStateNames));

// Both helpers do nothing while no effect counter exists, so effects still run without one.
void RaiseEffects()
{
    if (g_EffectCounter)
        g_EffectCounter->Raise();
}

void LowerEffects()
{
    if (g_EffectCounter)
        g_EffectCounter->Lower();
}

} // namespace

EGraphObjState StateTypeFromName(const std::string& name)
{
    for (int i = 0; i < kStateCount; ++i)
        if (name == kStateNames[i])
            return static_cast<EGraphObjState>(i);
    return gosUnknown;
}

const char* StateTypeName(int state)
{
    // gosUnknown (-1) also falls outside the range and gets "ERROR STATE".
    return state >= 0 && state < kStateCount ? kStateNames[state] : "ERROR STATE";
}

CGraphObjBase::CGraphObjBase(const std::string& file, const std::string& root_name,
                             const std::string& item_name)
    : _file_name(file)
{
    // A base without the root element stays empty, but keeps its file name for the lookup
    // warnings.
    CXMLFile xml(file);
    CXMLNode root = xml.SelectNode(root_name);
    if (!root.IsValid())
        return;
    CXMLNodeList items = root.SelectNodes(item_name);
    for (int i = 0; i < items.GetCount(); ++i)
    {
        CXMLNode item = items[i];
        // A missing graph_type reads as 0; such an item is still loaded (animations, samples) but
        // never stored.
        int graph_type = item.GetAttributeInt("graph_type", 0);
        StateMap states;
        CXMLNodeList state_nodes = item.SelectNodes("State");
        for (int s = 0; s < state_nodes.GetCount(); ++s)
        {
            CXMLNode node = state_nodes[s];
            GraphObjState state;
            state.expl_alias = node.GetAttribute("expl_alias", "");
            CXMLNodeList layers = node.SelectNodes("Layer");
            for (int l = 0; l < layers.GetCount(); ++l)
            {
                GraphicsDesc desc;
                LoadGraphicsDesc(layers[l], desc);
                // A state's pictures are made when a ball or a tile changes state in play; its animation is
                // read with the base.
                PreloadAnimation(desc.animation_file);
                state.layers.push_back(desc);
            }
            CXMLNodeList sounds = node.SelectNodes("sound");
            for (int n = 0; n < sounds.GetCount(); ++n)
            {
                std::string sound = sounds[n].GetAttribute("file", "");
                if (!sound.empty())
                    state.sounds.push_back(sound);
            }
            // The samples are ready before any picture plays them, even those of a state that is dropped.
            if (g_SoundKeeper)
                for (const std::string& sound : state.sounds)
                    g_SoundKeeper->LoadSample(sound);
            // The name is read only after the layers and samples are loaded. A repeated state name
            // replaces the earlier state of the same item, and a repeated graph type replaces the
            // earlier item.
            state.type = StateTypeFromName(node.GetAttribute("name", ""));
            if (state.type != gosUnknown)
                states[state.type] = std::move(state);
        }
        if (graph_type != 0)
            _objects[graph_type] = std::move(states);
    }
}

const CGraphObjBase::StateMap* CGraphObjBase::FindObject(int graph_type) const
{
    auto it = _objects.find(graph_type);
    if (it == _objects.end())
    {
        GetLog().Warning("%s: No find object with graph type %d", _file_name.c_str(), graph_type);
        return nullptr;
    }
    return &it->second;
}

const GraphObjState* CGraphObjBase::FindState(int graph_type, EGraphObjState state) const
{
    const StateMap* states = FindObject(graph_type);
    if (!states)
        return nullptr;
    auto it = states->find(state);
    if (it == states->end())
    {
        GetLog().Warning("%s: No find state type %s in object graph type %d ", _file_name.c_str(),
                         StateTypeName(state), graph_type);
        return nullptr;
    }
    return &it->second;
}

bool CGraphObjBase::HasObject(int graph_type) const
{
    return _objects.count(graph_type) != 0;
}

bool CGraphObjBase::HasState(int graph_type, EGraphObjState state) const
{
    auto it = _objects.find(graph_type);
    return it != _objects.end() && it->second.count(state) != 0;
}

std::vector<int> CGraphObjBase::GetGraphTypes() const
{
    std::vector<int> types;
    for (const auto& entry : _objects)
        types.push_back(entry.first);
    return types;
}

CGraphObj::CGraphObj(const GraphObjState* action, float width, float height, CRenderKeeper* render_manager,
                     int layer)
    : _render_manager(render_manager)
{
    // Goes through SetState, so a null state or a null render keeper throws from the constructor.
    SetState(action, width, height, layer);
}

CGraphObj::~CGraphObj()
{
    // The counter's check logs a mismatch; it must not end the game from a destructor.
    try
    {
        DropEffect();
    }
    catch (const std::exception&)
    {
    }
}

void CGraphObj::SetState(const GraphObjState* action, float width, float height, int layer)
{
    VERIFY_THROW(action != NULL);
    VERIFY_THROW(_render_manager != NULL);
    // The old sprites go first and the effect is dropped without Finish. Each layer of the new
    // state then gets a sprite at (0, 0), width x height, drawn by the keeper's renderer for that
    // drawing layer and description.
    _layers.clear();
    DropEffect();
    for (const GraphicsDesc& desc : action->layers)
    {
        auto sprite = std::make_unique<CSprite>();
        sprite->SetGraphics(FloatRect(0.0f, 0.0f, width, height), desc);
        sprite->SetRenderer(_render_manager->GetLayerRenderer(layer, desc));
        _layers.push_back(std::move(sprite));
    }
    // Points into the base; PlaySound reads the samples through it.
    _state = action;
}

void CGraphObj::ChangeState(const GraphObjState* action, int layer)
{
    // Position, size and angle come from layer 0 before SetState replaces the sprites. With no
    // layers every getter gives 0, so the new sprites stay at (0, 0) with size 0 x 0. Example: an
    // old layer 0 at (32, 64), 40 x 40, turned 90 degrees, gives every new sprite those values.
    float x = 0.0f;
    float y = 0.0f;
    GetPos(0, x, y);
    float width = GetWidth(0);
    float height = GetHeight(0);
    float angle = GetAngle(0);
    SetState(action, width, height, layer);
    SetAngle(angle);
    SetPos(x, y);
}

// StopEffect finishes the old effect and lowers the counter before the new one raises it, so
// replacing an effect leaves the count unchanged: 3 goes to 2, then back to 3.
void CGraphObj::SetEffect(std::unique_ptr<IBaseEffect> effect)
{
    VERIFY_THROW(effect.get() != NULL);
    StopEffect();
    _effect = std::move(effect);
    _effect->Attach(this);
    RaiseEffects();
}

void CGraphObj::UpdateEffect()
{
    if (!_effect)
        return;
    // A Tick that returns false ends the effect; it is destroyed without Finish and the counter is
    // lowered.
    if (!_effect->Tick())
        DropEffect();
}

void CGraphObj::StopEffect()
{
    if (!_effect)
        return;
    _effect->Finish();
    DropEffect();
}

// The guard lowers the counter only while an effect is held. The destructor, SetState,
// UpdateEffect and StopEffect all end here, so each effect lowers the counter exactly once.
void CGraphObj::DropEffect()
{
    if (!_effect)
        return;
    _effect.reset();
    LowerEffects();
}

void CGraphObj::PlaySound(int index) const
{
    // A negative index is rejected here because the cast below would turn it into a huge size.
    if (!_state || _state->sounds.empty() || index < 0 || !g_SoundManager)
        return;
    // With 3 samples, index 7 gives min(7, 2) = 2, the last sample, and index 1 gives 1.
    std::size_t n = std::min(static_cast<std::size_t>(index), _state->sounds.size() - 1);
    g_SoundManager->PlaySound(_state->sounds[n]);
}

void CGraphObj::SetPos(float x, float y)
{
    for (auto& sprite : _layers)
        sprite->SetPos(x, y);
}

void CGraphObj::MoveBy(float dx, float dy)
{
    for (auto& sprite : _layers)
        sprite->MoveBy(dx, dy);
}

void CGraphObj::SetAngle(float degrees)
{
    for (auto& sprite : _layers)
        sprite->SetAngle(degrees);
}

void CGraphObj::SetSize(float w, float h)
{
    for (auto& sprite : _layers)
        sprite->SetSize(w, h);
}

void CGraphObj::Inflate(float dw, float dh)
{
    for (auto& sprite : _layers)
        sprite->Inflate(dw, dh);
}

void CGraphObj::SetDepth(float z)
{
    for (auto& sprite : _layers)
        sprite->SetDepth(z);
}

void CGraphObj::SetAlpha(unsigned alpha, int layer)
{
    // Only -1 means every sprite. Any other negative or too large layer makes Layer return null,
    // and nothing changes.
    if (layer == -1)
    {
        for (auto& sprite : _layers)
            sprite->SetAlpha(alpha);
    }
    else if (CSprite* sprite = Layer(layer))
    {
        sprite->SetAlpha(alpha);
    }
}

void CGraphObj::SetRGB(std::uint32_t rgb, int layer)
{
    if (layer == -1)
    {
        for (auto& sprite : _layers)
            sprite->SetRGB(rgb);
    }
    else if (CSprite* sprite = Layer(layer))
    {
        sprite->SetRGB(rgb);
    }
}

CSprite* CGraphObj::Layer(int layer) const
{
    // The negative case is checked before the cast, so -1 cannot wrap into a large index.
    if (layer < 0 || static_cast<std::size_t>(layer) >= _layers.size())
        return nullptr;
    return _layers[static_cast<std::size_t>(layer)].get();
}

const CSprite* CGraphObj::GetSprite(int layer) const
{
    return Layer(layer);
}

bool CGraphObj::GetPos(int layer, float& x, float& y) const
{
    const CSprite* sprite = Layer(layer);
    // On a missing layer x and y are left untouched, so callers keep their own defaults;
    // ChangeState relies on its zeros.
    if (!sprite)
        return false;
    x = sprite->GetLeft();
    y = sprite->GetTop();
    return true;
}

float CGraphObj::GetX(int layer) const
{
    const CSprite* sprite = Layer(layer);
    return sprite ? sprite->GetLeft() : 0.0f;
}

float CGraphObj::GetY(int layer) const
{
    const CSprite* sprite = Layer(layer);
    return sprite ? sprite->GetTop() : 0.0f;
}

float CGraphObj::GetWidth(int layer) const
{
    const CSprite* sprite = Layer(layer);
    return sprite ? sprite->GetWidth() : 0.0f;
}

float CGraphObj::GetHeight(int layer) const
{
    const CSprite* sprite = Layer(layer);
    return sprite ? sprite->GetHeight() : 0.0f;
}

float CGraphObj::GetAngle(int layer) const
{
    const CSprite* sprite = Layer(layer);
    return sprite ? sprite->GetAngle() : 0.0f;
}

unsigned CGraphObj::GetAlpha(int layer) const
{
    const CSprite* sprite = Layer(layer);
    return sprite ? sprite->GetAlpha(0) : 0u;
}

bool CGraphObj::IsAnimationPlaying(int layer) const
{
    const CSprite* sprite = Layer(layer);
    return sprite && sprite->IsAnimationPlaying();
}

float CGraphObj::GetDepth() const
{
    // Reads only the front sprite; after SetDepth every sprite holds the same value.
    return _layers.empty() ? 0.0f : _layers.front()->GetDepth();
}
