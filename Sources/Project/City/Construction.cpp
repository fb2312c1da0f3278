/*
 * Brings a city construction to the screen at one upgrade level and keeps it moving. SetUpgrade
 * turns the depot's layers into sprites and particle sets placed at the construction's position
 * plus the upgrade and layer offsets. LayoutCycler then swaps which base and highlight layers are
 * active by adding or removing ConstructionLayerView::kInactive on their types. Each frame the
 * owner calls UpdateAnimation, which runs the fades of the show and highlighted states and steps
 * the cycler. It also calls Draw, which draws the active layers and sets _hovered, the flag the
 * highlighted state reads on the next UpdateAnimation.
 */
#include "Project/City/Construction.h"

#include <algorithm>

#include "Engine/engine_core.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sprite.h"
#include "Gui/gui_random.h"
#include "Project/GameField/Balls/BallsDepot.h"

namespace
{

// A layout may name a layer index the upgrade does not have; every loop over layer_ids skips such
// an index instead of reading past the vector.
bool IsLayerOf(const std::vector<ConstructionLayerView>& layers, int index)
{
    return index >= 0 && index < static_cast<int>(layers.size());
}

} // namespace

// Builds one LayoutGroup per id of group_ids, each holding that id's layouts in the depot's order
// and the sum of their probabilities (probabilities 30 and 70 give a sum of 100). Without layouts
// the cycler stays empty, and Step and Choose do nothing. The group and layout indices restart at
// 0, while _cycles is left as it was.
void LayoutCycler::Init(const ConstructionLayouts& layouts)
{
    _groups.clear();
    _group = 0;
    _layout = 0;
    if (!layouts.has_layouts)
        return;
    for (int group_id : layouts.group_ids)
    {
        LayoutGroup group;
        group.group_id = group_id;
        for (const ConstructionLayout& layout : layouts.layouts)
        {
            if (layout.group_id != group_id)
                continue;
            group.probability_sum += layout.probability;
            group.layouts.push_back(layout);
        }
        _groups.push_back(std::move(group));
    }
}

// Only layers whose type is exactly kBase or kHighlight count, so layers made inactive by Choose
// never hold a switch back. With no groups, or a layout index outside the group, switching is
// allowed.
bool LayoutCycler::CanSwitch(const std::vector<ConstructionLayerView>& layers) const
{
    if (_groups.empty())
        return true;
    const LayoutGroup& group = _groups[static_cast<size_t>(_group)];
    if (_layout < 0 || _layout >= static_cast<int>(group.layouts.size()))
        return true;
    for (const auto& [index, id] : group.layouts[static_cast<size_t>(_layout)].layer_ids)
    {
        if (!IsLayerOf(layers, index))
            continue;
        const ConstructionLayerView& layer = layers[static_cast<size_t>(index)];
        const bool shown =
            layer.type == ConstructionLayer::kBase || layer.type == ConstructionLayer::kHighlight;
        if (shown && layer.picture && layer.picture->IsAnimationPlaying())
            return false;
    }
    return true;
}

// Step only counts when CanSwitch allows it, and then it restarts the base animations, so _cycles
// counts finished plays of the layout, not frames.
bool LayoutCycler::Step(std::vector<ConstructionLayerView>& layers)
{
    if (_groups.empty() || !CanSwitch(layers))
        return false;
    ++_cycles;
    const LayoutGroup& group = _groups[static_cast<size_t>(_group)];
    const ConstructionLayout& layout = group.layouts[static_cast<size_t>(_layout)];
    // Example: with min_cycles 2 and max_cycles 4, the first two finished plays always replay, the
    // third leaves on a random draw under 50, and the fourth always leaves.
    if (layout.min_cycles < _cycles && (_cycles >= layout.max_cycles || RandomInt(1, 100) < 50))
    {
        // Leaving the first group is rarer than leaving any other, so the city mostly shows the first.
        const bool change_group = layout.base && RandomInt(1, 100) < (_group != 0 ? 50 : 10);
        // Choose resets _cycles. A true return makes UpdateAnimation play a show; with a single
        // group, change_group can be true while the group stays the same.
        Choose(layers, change_group);
        return change_group;
    }
    // When the layout is not left yet, its base layers replay once, which keeps CanSwitch false
    // until they end.
    for (const auto& [index, id] : layout.layer_ids)
    {
        if (!IsLayerOf(layers, index))
            continue;
        ConstructionLayerView& layer = layers[static_cast<size_t>(index)];
        if (layer.type == ConstructionLayer::kBase && layer.picture)
            layer.picture->PlayAnimation(1);
    }
    return false;
}

// With change_group and more than one group, new groups are drawn until one differs from the
// current one. A draw r from 0 to probability_sum then walks the layouts' probabilities: with 30
// and 70, r = 45 skips the first (45 is not below 30), leaves 15, and picks the second.
void LayoutCycler::Choose(std::vector<ConstructionLayerView>& layers, bool change_group)
{
    if (_groups.empty())
        return;
    const int group_count = static_cast<int>(_groups.size());
    if (change_group && group_count > 1)
    {
        int next = _group;
        while (next == _group)
            next = RandomInt(0, group_count - 1);
        _group = next;
    }
    const LayoutGroup& group = _groups[static_cast<size_t>(_group)];
    const int layout_count = static_cast<int>(group.layouts.size());
    int r = RandomInt(0, group.probability_sum);

    // The fallback is the first base layout, else layout 1 after a group change or layout 0
    // otherwise. It replaces a draw that lands on the current layout index, a non-base draw after
    // a group change, or an r past every probability.
    int fallback = -1;
    for (int i = 0; i < layout_count && fallback < 0; ++i)
        if (group.layouts[static_cast<size_t>(i)].base)
            fallback = i;
    if (fallback < 0)
        fallback = change_group ? 1 : 0;
    // A group of one layout entered by a change of group has no second layout to fall back on.
    if (fallback >= layout_count)
        fallback = layout_count - 1;

    int chosen = -1;
    for (int i = 0; i < layout_count; ++i)
    {
        const ConstructionLayout& layout = group.layouts[static_cast<size_t>(i)];
        if (r < layout.probability)
        {
            // _layout still holds the index from the previous group here, so after a group change
            // the comparison is against that old index.
            chosen = i != _layout && (!change_group || layout.base) ? i : fallback;
            break;
        }
        r -= layout.probability;
    }
    _layout = chosen < 0 ? fallback : chosen;

    // Every active base or highlight layer is made inactive first. A layer that is already
    // inactive no longer matches kBase or kHighlight, so kInactive is never added twice;
    // show-effect layers are left alone.
    for (ConstructionLayerView& layer : layers)
        if (layer.type == ConstructionLayer::kBase || layer.type == ConstructionLayer::kHighlight)
            layer.type += ConstructionLayerView::kInactive;
    // Only the chosen layout's layers that are inactive get their types back, found by index (the
    // mapped layer id is not used). Reactivated layers keep whatever alpha they had, since fades
    // and SetLayerAlpha touch active types only.
    for (const auto& [index, id] : group.layouts[static_cast<size_t>(_layout)].layer_ids)
    {
        if (!IsLayerOf(layers, index))
            continue;
        ConstructionLayerView& layer = layers[static_cast<size_t>(index)];
        if (layer.type < ConstructionLayerView::kInactive)
            continue;
        layer.type -= ConstructionLayerView::kInactive;
        if (layer.type == ConstructionLayer::kBase && layer.picture)
            layer.picture->PlayAnimation(1);
    }
    // Counting of plays starts over for the new layout.
    _cycles = 0;
}

CConstruction::~CConstruction()
{
    Clear();
}

// SetUpgrade runs before GrantBall and GoIdle, so the layers exist when GoIdle sets their alphas.
// A construction that is already idle keeps the alphas SetUpgrade gave it.
void CConstruction::Create(int id, int level, float x, float y, bool built)
{
    _id = id;
    _x = x;
    _y = y;
    _built = built;
    SetUpgrade(level);
    if (_built)
        GrantBall();
    if (_state != kIdle)
        GoIdle();
}

void CConstruction::SetUpgrade(int level)
{
    // The player's record may hold a level the depot no longer has (a rule raised it past the last), and
    // the city must still show the construction.
    ConstructionType info;
    // A level past the end is clamped only when the depot knows the type and lists upgrades. An
    // unknown type or a negative level reaches GetUpgrade unchanged, which throws.
    if (g_ConstructDepot->GetConstructionInfo(_id, info) && !info.upgrades.empty() &&
        level >= static_cast<int>(info.upgrades.size()))
    {
        const int last = static_cast<int>(info.upgrades.size()) - 1;
        GetLog().Warning("Warning: %s, Construction type=\"%d\" has no upgrade %d; upgrade %d is used",
                         kConstructDepotFile, _id, level, last);
        level = last;
    }
    const ConstructionUpgrade upgrade = g_ConstructDepot->GetUpgrade(_id, level);
    _level = level;
    _price = upgrade.resources;
    _offsetX = upgrade.offset_x;
    _offsetY = upgrade.offset_y;
    _helpPage = upgrade.help_page;
    // The bounds are rebuilt from zero, so _left never rises above 0 and _right never falls below
    // it. Example: pictures at dx -20 (width 100) and dx 30 (width 50) give _left -20, _right 80
    // and _width 100.
    _width = _height = _left = _right = 0.0f;
    _layers.clear();

    for (const ConstructionLayer& source : upgrade.layers)
    {
        ConstructionLayerView layer;
        layer.id = source.id;
        layer.type = source.type;
        layer.offset_x = source.offset_x;
        layer.offset_y = source.offset_y;
        // dx is the layer's horizontal distance from _x. px and py are screen positions for the
        // sprite and, truncated to int, for the emitter.
        const float dx = _offsetX + source.offset_x;
        const float px = _x + dx;
        const float py = _y + _offsetY + source.offset_y;
        const int inactive = ConstructionLayerView::kInactive;
        if (!source.graphics.texture.empty())
        {
            layer.picture = std::make_shared<CSprite>();
            layer.picture->Set(px, py, source.graphics, false);
            const float w = layer.picture->GetWidth();
            _width = std::max(_width, w);
            _height = std::max(_height, layer.picture->GetHeight());
            _left = std::min(_left, dx);
            _right = std::max(_right, dx + w);
            // Highlight pictures start invisible, whether active or inactive, until a show or a
            // highlight fades them in.
            if (layer.type == ConstructionLayer::kHighlight ||
                layer.type == ConstructionLayer::kHighlight + inactive)
                layer.picture->SetAlpha(0);
            // The show effect waits for the show.
            if (layer.type == ConstructionLayer::kShowEffect ||
                layer.type == ConstructionLayer::kShowEffect + inactive)
                layer.picture->StopAnimation();
        }
        // Every layer with an alias gets a particle set, but an active show-effect layer's emitter
        // is only added by StartEmitter when a show starts.
        if (!source.pyro_alias.empty())
        {
            layer.pyro_alias = source.pyro_alias;
            layer.particles = std::make_shared<CPyro2>();
            if (layer.type != ConstructionLayer::kShowEffect)
                layer.particles->AddEmitter(layer.pyro_alias, static_cast<int>(px), static_cast<int>(py));
        }
        _layers.push_back(std::move(layer));
    }

    // With layouts, the active base and highlight pictures play their animation once, and Step
    // counts a play only after they finish. No layout is chosen yet, so the depot's types decide
    // which layers show.
    _layouts.Init(upgrade.layouts);
    if (_layouts.GetGroups().empty())
        return;
    for (ConstructionLayerView& layer : _layers)
        if (layer.picture &&
            (layer.type == ConstructionLayer::kBase || layer.type == ConstructionLayer::kHighlight))
            layer.picture->PlayAnimation(1);
}

// Building an unbuilt construction keeps its level; only a built one moves up.
void CConstruction::Upgrade(bool show)
{
    if (!_built)
    {
        _built = true;
        GrantBall();
    }
    else
    {
        // At the last level the rebuild stays there.
        SetUpgrade(_level + 1);
    }
    // _buildShow is set after SetState, so it also marks a show that is already running, which
    // SetState would not restart.
    if (show)
    {
        SetState(kShow);
        _buildShow = true;
    }
}

// Entering the current state does nothing, so a running show is not restarted. States other than
// the three named are stored without any setup.
void CConstruction::SetState(int state)
{
    if (state == _state)
        return;
    switch (state)
    {
    case kIdle:
        GoIdle();
        break;
    case kShow:
        // The base rises from nothing while the highlight blinks twice.
        SetLayerAlpha(ConstructionLayer::kBase, 0);
        _baseFade = kBaseFadeIn;
        SetLayerAlpha(ConstructionLayer::kHighlight, 0);
        _highlightFade = kHighlightFadeIn;
        _blinksLeft = 2;
        // Only active show-effect layers (type exactly kShowEffect) start their animation and
        // emitters. StartEmitter places each emitter at the current position, so a scrolled city
        // still gets it in place.
        for (ConstructionLayerView& layer : _layers)
        {
            if (layer.type != ConstructionLayer::kShowEffect)
                continue;
            if (layer.picture)
                layer.picture->PlayAnimation(1);
            if (layer.particles)
                StartEmitter(layer);
        }
        _state = kShow;
        break;
    // Highlighting fades only the highlight in from 0 and cancels blinks. A build show it
    // interrupts no longer counts for IsBuildShowing.
    case kHighlighted:
        _buildShow = false;
        _highlightWanted = true;
        SetLayerAlpha(ConstructionLayer::kHighlight, 0);
        _blinksLeft = 0;
        _highlightFade = kHighlightFadeIn;
        _state = kHighlighted;
        break;
    default:
        _state = state;
        break;
    }
}

// Mode 0 is the idle look: base fully shown, highlight hidden, no fade running. Each other mode
// sets the starting alpha of one layer type and starts its fade, leaving the other fade as it is;
// unknown modes do nothing.
void CConstruction::SetLayerMode(int mode)
{
    switch (mode)
    {
    case 0:
        SetLayerAlpha(ConstructionLayer::kBase, 255);
        SetLayerAlpha(ConstructionLayer::kHighlight, 0);
        _highlightFade = 0;
        _baseFade = 0;
        break;
    case kBaseFadeIn:
        SetLayerAlpha(ConstructionLayer::kBase, 0);
        _baseFade = kBaseFadeIn;
        break;
    case kBaseFadeOut:
        SetLayerAlpha(ConstructionLayer::kBase, 255);
        _baseFade = kBaseFadeOut;
        break;
    case kHighlightFadeIn:
        SetLayerAlpha(ConstructionLayer::kHighlight, 0);
        _highlightFade = kHighlightFadeIn;
        break;
    case kHighlightFadeOut:
        SetLayerAlpha(ConstructionLayer::kHighlight, 255);
        _highlightFade = kHighlightFadeOut;
        break;
    default:
        break;
    }
}

// Base fades move 2 alpha per frame. From 0 the base reaches 255 on the 128th frame, and _baseFade
// clears on the 129th, when FadeLayersIn finds nothing left to change.
void CConstruction::UpdateAnimation()
{
    if (_baseFade == kBaseFadeIn && FadeLayersIn(ConstructionLayer::kBase, 2))
        _baseFade = 0;
    else if (_baseFade == kBaseFadeOut && FadeLayersOut(ConstructionLayer::kBase, 2))
        _baseFade = 0;

    // done is only set while a highlight fade runs. At 8 per frame, a full fade reaches its end on
    // the 32nd frame and reports done on the 33rd.
    bool done = false;
    if (_highlightFade == kHighlightFadeIn)
        done = FadeLayersIn(ConstructionLayer::kHighlight, 8);
    else if (_highlightFade == kHighlightFadeOut)
        done = FadeLayersOut(ConstructionLayer::kHighlight, 8);

    if (_state == kShow && done)
    {
        // With two blinks the highlight goes in, out, in, out, and the show ends on the done after
        // the last fade-out. If the base is still fading then, done stays true each frame until
        // _baseFade clears.
        if (_blinksLeft > 0)
        {
            if (_highlightFade == kHighlightFadeIn)
            {
                _highlightFade = kHighlightFadeOut;
                --_blinksLeft;
            }
            else if (_highlightFade == kHighlightFadeOut)
            {
                _highlightFade = kHighlightFadeIn;
            }
        }
        else if (_baseFade == 0)
        {
            GoIdle();
        }
    }
    if (_state == kHighlighted)
    {
        // The mouse left or the city withdrew the highlight: a highlight still rising jumps to full and
        // fades out from there.
        if ((!_highlightWanted || !_hovered) && _highlightFade != kHighlightFadeOut)
        {
            SetLayerAlpha(ConstructionLayer::kHighlight, 255);
            _highlightFade = kHighlightFadeOut;
        }
        // After the fade-out completes, the construction returns to idle, which also clears
        // _highlightWanted.
        if (done && _highlightFade == kHighlightFadeOut && _state != kIdle)
            GoIdle();
    }

    // Layout cycling runs in every state; a change of group starts a show that does not count as a
    // build show.
    if (_layouts.Step(_layers))
        SetState(kShow);
}

void CConstruction::Draw()
{
    // An unbuilt construction is not drawn and keeps its last _hovered value.
    if (!_built)
        return;
    _hovered = false;
    const bool has_mouse = g_Mouse != nullptr;
    const float mx = has_mouse ? static_cast<float>(g_Mouse->GetX()) : 0.0f;
    const float my = has_mouse ? static_cast<float>(g_Mouse->GetY()) : 0.0f;
    // Only the horizontal span from _x to _x plus _right - _left is tested against the screen; a
    // construction culled here counts as not hovered.
    if (_x + (_right - _left) < 0.0f || _x > static_cast<float>(g_Engine->GetScreenWidth()))
        return;
    for (ConstructionLayerView& layer : _layers)
    {
        // Types above kShowEffect are inactive layers. A show-effect layer with a picture is
        // skipped, particles included, once its animation has stopped; otherwise particles render
        // before the picture.
        if (layer.type > ConstructionLayer::kShowEffect)
            continue;
        if (layer.type == ConstructionLayer::kShowEffect && layer.picture &&
            !layer.picture->IsAnimationPlaying())
            continue;
        if (layer.particles)
            layer.particles->Render();
        if (!layer.picture)
            continue;
        layer.picture->Draw();
        // Any drawn picture whose polygon holds the mouse marks the construction hovered,
        // show-effect pictures included.
        const CPolygon* polygon = layer.picture->GetPolygon();
        if (!_hovered && has_mouse && polygon && polygon->IsInside(mx, my))
            _hovered = true;
    }
}

// Sprites and emitters move together with _x and _y, so StartEmitter later computes positions from
// the moved origin.
void CConstruction::MoveBy(float dx, float dy)
{
    _x += dx;
    _y += dy;
    for (ConstructionLayerView& layer : _layers)
    {
        if (layer.picture)
            layer.picture->MoveBy(dx, dy);
        if (layer.particles)
            layer.particles->ShiftEmitters(dx, dy);
    }
}

// The type must match exactly, so inactive layers keep their alpha.
void CConstruction::SetLayerAlpha(int type, unsigned alpha)
{
    for (ConstructionLayerView& layer : _layers)
        if (layer.type == type && layer.picture)
            layer.picture->SetAlpha(alpha);
}

// Returns true when no layer needed a change, including when there is no active picture of the
// type. With step 8, alpha 250 becomes 255 and the call returns false; the next call returns true.
bool CConstruction::FadeLayersIn(int type, int step)
{
    bool unchanged = true;
    for (ConstructionLayerView& layer : _layers)
    {
        if (layer.type != type || !layer.picture)
            continue;
        const int alpha = static_cast<int>(layer.picture->GetAlpha(0));
        if (alpha == 255)
            continue;
        layer.picture->SetAlpha(static_cast<unsigned>(std::min(alpha + step, 255)));
        unchanged = false;
    }
    return unchanged;
}

// Mirrors FadeLayersIn: alpha 5 with step 8 goes to 0, and the call after that reports true.
bool CConstruction::FadeLayersOut(int type, int step)
{
    bool unchanged = true;
    for (ConstructionLayerView& layer : _layers)
    {
        if (layer.type != type || !layer.picture)
            continue;
        const int alpha = static_cast<int>(layer.picture->GetAlpha(0));
        if (alpha == 0)
            continue;
        layer.picture->SetAlpha(static_cast<unsigned>(std::max(alpha - step, 0)));
        unchanged = false;
    }
    return unchanged;
}

// Resets the content but not the position, state or fades; the layout cycler is emptied through
// Init with no layouts.
void CConstruction::Clear()
{
    _layers.clear();
    _price.clear();
    _layouts.Init(ConstructionLayouts());
    _id = 0;
    _level = 0;
    _built = false;
    _helpPage = 0;
}

// Acts only when the depot knows the type, its has_ball flag is set and a balls depot exists. The
// ball type's availability is then set to the depot's flag, which may be false.
void CConstruction::GrantBall() const
{
    bool has_ball = false;
    int graph_type = -1;
    bool available = false;
    if (g_ConstructDepot->GetBallGrant(_id, has_ball, graph_type, available) && has_ball && g_BallsDepot)
        g_BallsDepot->SetAvailable(graph_type, available);
}

// Used when a show or highlight ends and from Create. It drops the build-show and highlight-wanted
// flags and restores the idle look of mode 0.
void CConstruction::GoIdle()
{
    _buildShow = false;
    _highlightWanted = false;
    SetLayerMode(0);
    _state = kIdle;
}

// The emitter goes at the construction's current position plus the upgrade and layer offsets,
// truncated to whole pixels.
void CConstruction::StartEmitter(ConstructionLayerView& layer) const
{
    const float px = _x + _offsetX + layer.offset_x;
    const float py = _y + _offsetY + layer.offset_y;
    layer.particles->AddEmitter(layer.pyro_alias, static_cast<int>(px), static_cast<int>(py));
}
