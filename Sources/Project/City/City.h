#pragma once

#include <map>
#include <memory>

#include "Engine/ulk.h"
#include "Gui/gui_dialog.h"

class CComplexBackground;
class CConstruction;
class CShop;
class CSprite;
class CXMLNode;

// The city's layout file, in the settings folder.
inline constexpr const char* kCityFile = "Settings\\City.xml";

// The page of construction help the city shows while the right mouse button is held over a construction:
// one page of its "ID_PAGES" control per help page the constructions name. Owned by the city view.
class CCityHelpDialog : public CBaseDialog
{
public:
    ~CCityHelpDialog() override;
};

// The picture of the player's city: a background wider than the screen, the constructions placed on it as
// "City.xml" lays them out and built as the shop says, two scroll arrows and the help page of the
// construction under the mouse. The start-up builds the one city view, g_City; the city scene and the main
// menu draw it once per frame, and it lives until shut-down.
class CCity
{
public:
    CCity();
    ~CCity();
    CCity(const CCity&) = delete;
    CCity& operator=(const CCity&) = delete;

    // Back to a fresh view of "City.xml": hover on, help closed, scrolling off.
    void Reset();
    // Reads "City.xml"; a background already made is kept with its scroll offset.
    void Load();
    // Rebuilds every construction from what the shop has bought and at which level.
    void SyncWithShop(const CShop& shop);
    // Builds an unbuilt construction or raises a built one by a level; an unknown id throws.
    void BuildConstruction(int id, bool show);
    void SetConstructionState(int id, int state);
    // A construction is playing its show.
    bool IsConstructionShowing() const;
    void UpdateConstructions();
    // Draws the city and follows the mouse for the highlight and the help page.
    void Update();
    void ScrollBy(float dx, float dy);
    // The horizontal scroll that brings the construction to the middle of the screen; 0 when it is on
    // screen (or overhangs it only a little while the city cannot scroll).
    float GetScrollToShow(int id) const;
    // The scroll step the mouse at (x, y) asks for: +5 at the left edge, -5 at the right one.
    int GetScrollSpeed(int x, int y) const;
    void Destroy();

    void SetArrowsShown(bool shown) { _arrows_shown = shown; }
    void SetHoverEnabled(bool enabled) { _hover_enabled = enabled; }
    void SetScrollEnabled(bool enabled) { _scroll_enabled = enabled; }
    bool IsScrollEnabled() const { return _scroll_enabled; }
    bool IsHelpOpen() const { return _help_open; }

    bool AreArrowsShown() const { return _arrows_shown; }
    bool IsHoverEnabled() const { return _hover_enabled; }
    const std::map<int, std::shared_ptr<CConstruction>>& GetConstructions() const { return _constructions; }
    // Null for an id the city does not place.
    const CConstruction* FindConstruction(int id) const;
    const CConstruction* GetHighlighted() const { return _highlighted.get(); }
    const CComplexBackground* GetBackground() const { return _background.get(); }
    const CSprite* GetLeftArrow() const { return _left_arrow.get(); }
    const CSprite* GetRightArrow() const { return _right_arrow.get(); }
    const CCityHelpDialog& GetHelpDialog() const { return _help_dialog; }

private:
    void LoadBackground(const CXMLNode& root);
    void LoadHelpDialog(const CXMLNode& root);
    void ResetConstructions();
    void ResetScroll();
    CConstruction& Find(int id) const;

    std::map<int, std::shared_ptr<CConstruction>> _constructions;
    std::shared_ptr<CConstruction> _highlighted;
    std::shared_ptr<CComplexBackground> _background;
    bool _scroll_enabled = false;
    bool _arrows_shown = true;
    std::shared_ptr<CSprite> _left_arrow;
    std::shared_ptr<CSprite> _right_arrow;
    CCityHelpDialog _help_dialog;
    bool _hover_enabled = true;
    bool _help_open = false;
    float _help_mouse_x = 0.0f;
    float _help_mouse_y = 0.0f;
};

extern CCity* g_City;
