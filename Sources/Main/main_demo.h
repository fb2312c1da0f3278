#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Gui/gui_dialog.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_score.h"
#include "Gui/gui_slide.h"
#include "Project/Graph/GraphObj.h"

// The demonstration dialog of the plain screen, until the game's own dialogs exist: one control of every
// kind wired together. "Less" and "More" move a value that every progress bar shows, the gem locks and
// unlocks a button, the edit box takes a name, "Panel..." asks for the demonstration panel and the close
// button asks the scene to end. Owned by the plain scene for its whole run.
class CDemoDialog : public CBaseDialog
{
public:
    static constexpr int kResultClose = 1;
    static constexpr int kResultPanel = 2;

    bool Load(const CXMLNode& node) override;
    void OnShow(bool immediate) override;
    void OnClick(CBaseControl* control) override;
    void OnEditChar(CBaseControl* control, char c) override;

    int GetValue() const { return _value; }
    void SetValue(int value);

private:
    void Status(const std::string& text);

    int _value = 60;
};

// The game value the demonstration panel shows: a volume of 0 to 100 set by the panel's slider, in state 1
// once it is full. Owned by the panel, registered as "demo_value".
class CDemoValue : public AGameValue
{
public:
    CDemoValue() : AGameValue("demo_value") {}
    void Update() override;

    int volume = 50;
};

// The demonstration panel: it slides down over the demonstration dialog and back up. A slider sets the
// volume that an indicator shows, a second one how fast the panel slides, "Count" rolls a score up to ten
// times the volume, and two tabs turn the pages of a page control: a list of names and a page of text.
// Owned by the plain scene for its whole run.
class CDemoPanel : public CSlideableBaseDialog
{
public:
    static constexpr int kResultClosed = 1;

    bool Load(const CXMLNode& node) override;
    void OnShow(bool immediate) override;
    void Update() override;
    void DrawOverlay() override;
    void OnClick(CBaseControl* control) override;
    void OnValueChanged(CBaseControl* control) override;
    void OnSelectionChanged(CBaseControl* control, int index) override;

    const CDemoValue& GetValue() const { return _value; }
    const ScoreWinder::CGroup& GetCount() const { return _count; }
    const std::shared_ptr<CGameIndicator>& GetIndicator() const { return _indicator; }

    // Pixels per tick of the three slide speeds.
    static constexpr int kSpeeds[3] = {6, 14, 30};

private:
    CDemoValue _value;
    std::shared_ptr<CGameIndicator> _indicator;
    ScoreWinder::CGroup _count;
};

// The pictures of the level grid shown in a row below the demonstration dialog, one or more of every base:
// floor and puzzle tiles, the balls it is given (a level's ball types), a bonus ball at three grades, a lock,
// a box and three walls. They come in with the field's swelling appear effect. A clicked ball dies
// (its dead state shrinks to nothing with its sound) and fades back in. Owned by the plain scene; the
// bases and the render keeper must outlive it.
class CDemoGraphRow
{
public:
    // Builds the row with those balls' graph types in the keeper and starts every appear effect; pictures a
    // base lacks are left out.
    void Build(CRenderKeeper* render_manager, const std::vector<int>& ball_types);
    // One tick of every effect; a ball whose death has ended starts fading back in.
    void Update();
    // A left click at a point: true when it hit a ball, which then dies.
    bool Click(float x, float y);
    void Clear() { _items.clear(); }

    std::size_t GetCount() const { return _items.size(); }
    const CGraphObj& GetItem(std::size_t i) const { return *_items[i].obj; }
    bool IsBall(std::size_t i) const { return _items[i].base == g_BallsBase; }

    static constexpr float kSize = 36.0f;
    static constexpr float kTop = 556.0f;
    // The ticks of the appear, the death and the fade back in.
    static constexpr std::uint32_t kAppearTicks = 40;
    static constexpr std::uint32_t kDeathTicks = 12;
    static constexpr std::uint32_t kReturnTicks = 30;

private:
    struct Item
    {
        const CGraphObjBase* base = nullptr;
        int graph_type = 0;
        float x = 0.0f;
        std::unique_ptr<CGraphObj> obj;
        bool dying = false;
    };

    CRenderKeeper* _render_manager = nullptr;
    std::vector<Item> _items;
};
