#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Project/City/ConstructDepot.h"

class CSprite;
class CPyro2;

// One layer of a construction as the city draws it: the depot's layer with its picture and its particle set.
// The type changes while layouts cycle: a layer outside the current layout carries its type plus
// kInactive and is not drawn.
struct ConstructionLayerView
{
    // Added to a layer's type while it is not part of the current layout.
    static constexpr int kInactive = 4;

    int id = 0;
    int type = ConstructionLayer::kBase;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    std::string pyro_alias;
    std::shared_ptr<CSprite> picture;
    // The city moves no layer along its curve, so a layer has no mover.
    std::shared_ptr<CPyro2> particles;
};

// The layouts of one group and the sum of their probabilities.
struct LayoutGroup
{
    int group_id = 0;
    int probability_sum = 0;
    std::vector<ConstructionLayout> layouts;
};

// Switches a construction between sets of active layers now and then, drawing from the game's shared
// generator, so a built city looks alive. Owned by its construction and rebuilt with it.
class LayoutCycler
{
public:
    // The groups of the upgrade's layouts, in the order the depot lists their ids; the cycle counter stays.
    void Init(const ConstructionLayouts& layouts);
    // False while a base or highlight layer of the current layout still plays its animation.
    bool CanSwitch(const std::vector<ConstructionLayerView>& layers) const;
    // Once per frame: counts a finished cycle of the current layout and, when it has played long enough,
    // picks the next. True when the pick also changed the group.
    bool Step(std::vector<ConstructionLayerView>& layers);
    // Picks the next layout, in another group when asked, and makes its layers the active ones.
    void Choose(std::vector<ConstructionLayerView>& layers, bool change_group);

    const std::vector<LayoutGroup>& GetGroups() const { return _groups; }
    int GetCurrentGroup() const { return _group; }
    int GetCurrentLayout() const { return _layout; }
    int GetCycles() const { return _cycles; }

private:
    std::vector<LayoutGroup> _groups;
    int _group = 0;
    int _layout = 0;
    int _cycles = 0;
};

// One construction of the city: the layers of its upgrade level placed at its position, and its idle,
// show and highlighted states. The city view owns every construction through a shared pointer, draws it,
// moves it when the city scrolls and steps its animation once per frame. Reads g_ConstructDepot.
class CConstruction
{
public:
    static constexpr int kIdle = 0;
    static constexpr int kShow = 9;
    static constexpr int kHighlighted = 10;

    // Layer modes and the fades they start.
    static constexpr int kBaseFadeIn = 1;
    static constexpr int kBaseFadeOut = 2;
    static constexpr int kHighlightFadeIn = 4;
    static constexpr int kHighlightFadeOut = 8;

    CConstruction() = default;
    ~CConstruction();
    CConstruction(const CConstruction&) = delete;
    CConstruction& operator=(const CConstruction&) = delete;

    // Builds the construction at the level and position; a built one grants its ball type.
    void Create(int id, int level, float x, float y, bool built);
    // Rebuilds every layer, emitter and layout from the depot's level; a level past the type's last is
    // taken as the last, with a warning. An unknown type throws "Can't get construction upgrade data".
    void SetUpgrade(int level);
    // Builds an unbuilt construction (granting its ball type) or raises a built one by a level; at the last
    // level it stays there. With show, the show plays.
    void Upgrade(bool show);
    void SetState(int state);
    // The city withdraws the highlight of a construction the mouse moved on from; it then fades out.
    void SetHighlightWanted(bool wanted) { _highlightWanted = wanted; }
    void SetLayerMode(int mode);
    // One frame of fades, show, highlight and layout cycling.
    void UpdateAnimation();
    // Draws the active layers and notes whether the mouse is over one of their pictures.
    void Draw();
    void MoveBy(float dx, float dy);
    void SetLayerAlpha(int type, unsigned alpha);
    // Each returns true when no picture of the type needed a change.
    bool FadeLayersIn(int type, int step);
    bool FadeLayersOut(int type, int step);
    void Clear();

    int GetId() const { return _id; }
    int GetLevel() const { return _level; }
    bool IsBuilt() const { return _built; }
    float GetX() const { return _x; }
    float GetY() const { return _y; }
    float GetWidth() const { return _width; }
    float GetHeight() const { return _height; }
    float GetLeft() const { return _left; }
    float GetRight() const { return _right; }
    bool IsHovered() const { return _hovered; }
    bool IsHighlightWanted() const { return _highlightWanted; }
    int GetState() const { return _state; }
    // The show of a build or a raise is running; the shows of the living city's layout changes do not
    // count, so whoever waits for a purchase to be seen never waits on them.
    bool IsBuildShowing() const { return _state == kShow && _buildShow; }
    int GetHighlightFade() const { return _highlightFade; }
    int GetBaseFade() const { return _baseFade; }
    int GetBlinksLeft() const { return _blinksLeft; }
    int GetHelpPage() const { return _helpPage; }
    const std::vector<std::pair<int, int>>& GetPrice() const { return _price; }
    const std::vector<ConstructionLayerView>& GetLayers() const { return _layers; }
    const LayoutCycler& GetLayouts() const { return _layouts; }

private:
    void GrantBall() const;
    void GoIdle();
    void StartEmitter(ConstructionLayerView& layer) const;

    int _id = 0;
    int _level = 0;
    bool _built = false;
    float _x = 0.0f;
    float _y = 0.0f;
    float _width = 0.0f;
    float _height = 0.0f;
    float _left = 0.0f;
    float _right = 0.0f;
    float _offsetX = 0.0f;
    float _offsetY = 0.0f;
    std::vector<std::pair<int, int>> _price;
    std::vector<ConstructionLayerView> _layers;
    LayoutCycler _layouts;
    int _helpPage = 0;
    bool _hovered = false;
    bool _highlightWanted = false;
    int _state = kIdle;
    bool _buildShow = false;
    int _highlightFade = 0;
    int _baseFade = 0;
    int _blinksLeft = 0;
};
