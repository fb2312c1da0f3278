#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Hud/hud_bonuspanel.h"
#include "Gui/gui_slide.h"

class CGameTopPanel;
class CMenuButton;
class CMenuImage;
class CMenuLabel;
class CXMLNode;

inline constexpr const char* kDialogsCityFile = "Settings\\DialogsCity.xml";

// How a construction offered in the shop stands with the player.
enum ShopItemState
{
    sisBought = 0,
    sisAffordable = 1,
    sisUnaffordable = 2
};

// One construction offered in the shop, as the city scene fills the panel. A plain value.
struct ShopItem
{
    GraphicsDesc icon;        // the picture of the construction or upgrade offered
    int id = 0;               // construction id
    int level = 0;            // the upgrade offered, 0 for a construction not bought yet
    bool bought = false;      // the construction is bought
    int description_page = 0; // the page of the panel's "ID_PAGES" that describes it and shows its price
    ShopItemState state = sisBought;
    std::string button_id; // the buy button shown for it
};

// The shop at the foot of the city: up to four constructions of the current epoch, each with its picture
// and one of three buy buttons (red to buy, green once bought, blue while the player cannot pay). Hovering
// an item not bought shows its description and price, the lacking resources in red, and makes the borrowed
// top panel blink them. A red button answers 1 and selects its item; "ID_CONTINUE" (or "ID_FINISH_GAME" on
// the last level) answers 3. The panel stays open either way. The city scene owns it for the whole run.
class CShopPanel : public CSlideableBaseDialog
{
public:
    static constexpr int kSlots = 4;
    // The colours of a price on the description page: what the player holds enough of, and what he lacks.
    // The lacking red is a light one, the same as the blinking top panel's: a deep red does not read on the
    // panel's navy glass.
    static constexpr std::uint32_t kPaidColor = 0xFFFFFFFF;
    static constexpr std::uint32_t kLackingColor = 0xFFFFA090;

    CShopPanel();
    ~CShopPanel() override;

    // Rises 70 pixels into place with the panel sounds. Every slot's image, buy buttons and mark must be
    // there with its kind: a missing one throws "Control not found", one of another kind "Bad control cast".
    bool Load(const CXMLNode& node) override;
    void ClearControls() override;
    void OnMouseEnter(CBaseControl* control) override;
    void OnMouseLeave(CBaseControl* control) override;
    void OnClick(CBaseControl* control) override;
    void OnShow(bool immediate) override;
    void OnHide(bool immediate) override;

    // Replaces the items and lays the first four out in the slots.
    void SetItems(const std::vector<ShopItem>& items);
    // The item of the last red button clicked.
    int GetSelectedItem() const { return _selected_item; }
    // The top panel to blink for the lacking resources; null blinks nothing.
    void SetTopPanel(CGameTopPanel* panel) { _top_panel = panel; }

    // Turns "ID_PAGES" to a page and binds the price labels of a description page.
    void ShowPricePage(int page);
    // Shows one of a slot's buy buttons (and its mark with the red or the blue one) and hides the others.
    void SetItemButtons(bool red, bool green, bool blue, int slot);

    int GetShownCount() const { return _shown_count; }
    int GetPricePage() const { return _price_page; }
    const std::vector<ShopItem>& GetItems() const { return _items; }

private:
    struct Slot
    {
        CMenuImage* image = nullptr;
        std::array<CMenuButton*, 3> buy = {nullptr, nullptr, nullptr}; // red, green, blue
        CMenuButton* mark = nullptr;
    };

    void UnbindPriceLabels();
    // The shown slot whose mark is that control; -1 for none.
    int FindMarkSlot(const CBaseControl* control) const;

    int _shown_count = 0;
    int _selected_item = 0;
    int _price_page = 0;
    std::vector<ShopItem> _items;
    std::string _hovered_mark;
    CMenuLabel* _money_label = nullptr;
    CMenuLabel* _staff_label = nullptr;
    CMenuLabel* _food_label = nullptr;
    std::array<Slot, kSlots> _slots;
    CGameTopPanel* _top_panel = nullptr;
};

// The panel that celebrates a finished epoch: one page per epoch, turned by the city scene, and a ring that
// grows over it with a sample once it is fully shown. "ID_OK" answers 1 and hides it. Owned by the city
// scene.
class CEpochCompletePanel : public CSlideableBaseDialog
{
public:
    CEpochCompletePanel();
    ~CEpochCompletePanel() override;

    // Also reads the ring from the "Ring" child (which must be there) and its sample from "sound".
    bool Load(const CXMLNode& node) override;
    void OnClick(CBaseControl* control) override;
    void OnShow(bool immediate) override;
    void Update() override;
    void DrawOverlay() override;

    const CRing& GetRing() const { return _ring; }
    const std::string& GetSample() const { return _sample; }

private:
    CRing _ring;
    bool _played = false;
    std::string _sample;
};

// The panel shown once every epoch of the city is built: "ID_OK" answers 1 and hides it. Owned by the city
// scene.
class CEpochAllCompletePanel : public CSlideableBaseDialog
{
public:
    ~CEpochAllCompletePanel() override;

    bool Load(const CXMLNode& node) override;
    void OnClick(CBaseControl* control) override;
};

// The question before finishing the game while the shop still offers something: "ID_YES" (back to the
// shop) answers 1, "ID_NO" (finish) 2; both hide it. Owned by the city scene.
class CWarningDialog : public CSlideableBaseDialog
{
public:
    ~CWarningDialog() override;

    void OnClick(CBaseControl* control) override;
};

// The ending of a game that did not build the whole city: "ID_OK" answers 1 and hides it. Owned by the
// city scene.
class CGameCompleteDialog : public CSlideableBaseDialog
{
public:
    ~CGameCompleteDialog() override;

    void OnClick(CBaseControl* control) override;
};

// The ending of a game that built the whole city: a few pages turned by "ID_FORWARD" and "ID_BACKWARD",
// and "ID_CONTINUE" (1) or "ID_EXIT" (2), which both hide it. Owned by the city scene.
class CGameWonDialog : public CSlideableBaseDialog
{
public:
    ~CGameWonDialog() override;

    void OnClick(CBaseControl* control) override;
    // Starts again at the first page.
    void OnShow(bool immediate) override;

    // Shows a page (kept within the pages there are) and enables the arrows that lead somewhere.
    void TurnPage(int page);
    int GetPageIndex() const { return _page; }

private:
    int _page = 0;
};
