/*
 * Fills and runs the city's dialogs: the shop panel with its item slots, the epoch-complete panel
 * with its ring, the closing dialogs and the paged game-won dialog. SetItems copies the items and,
 * for each slot, shows one of three buy buttons according to the item's state, storing that
 * button's id in the item. OnClick then matches the clicked id against those stored ids. Hovering
 * a slot's mark switches the price page, colours the price labels by what the player holds and
 * makes the top panel blink the lacking resources. Most dialogs answer through SetResult: the shop
 * uses 1 for a purchase and 3 for leaving, and the other dialogs close with 1 or 2.
 */
#include "Menu/menu_city_dialogs.h"

#include <algorithm>
#include <cstdint>

#include "Engine/engine_xml.h"
#include "Hud/hud_panels.h"
#include "Gui/gui_button.h"
#include "Gui/gui_label.h"
#include "Gui/gui_panel.h"
#include "Gui/gui_sound.h"
#include "Project/Basis/Promotions.h"
#include "Project/Basis/Resource.h"

namespace
{

// Builds a control id from a prefix and a slot number, e.g. "ID_BUY_R_" and 2 give "ID_BUY_R_2".
std::string SlotId(const char* prefix, int slot)
{
    return prefix + std::to_string(slot);
}

// The page control's page, kept within the pages there are.
int ClampPage(const CMenuPageControl& pages, int page)
{
    // With no pages the upper bound is max(-1, 0) = 0, so every page becomes 0. With 3 pages, 5
    // becomes 2 and -1 becomes 0.
    return std::clamp(page, 0, std::max(pages.GetPageCount() - 1, 0));
}

// A closing button: the dialog answers and goes. False for another control.
bool AnswerAndHide(CBaseDialog& dialog, const CBaseControl* control, const char* id, int result)
{
    if (control->GetId() != id)
        return false;
    dialog.SetResult(result);
    dialog.Hide();
    return true;
}

} // namespace

CShopPanel::CShopPanel() = default;

CShopPanel::~CShopPanel() = default;

bool CShopPanel::Load(const CXMLNode& node)
{
    if (!CSlideableBaseDialog::Load(node))
        return false;
    _slide.Set(FloatPoint(0.0f, 0.0f), FloatPoint(0.0f, -70.0f), 2.0f);
    SetSounds("panel_up", "panel_down");
    // The slots are looked up once here: a broken dialog element fails the load rather than the first
    // time the shop fills.
    for (int i = 0; i < kSlots; ++i)
    {
        Slot& slot = _slots[static_cast<std::size_t>(i)];
        slot.image = GetControl<CMenuImage>(SlotId("ID_IMAGE_", i));
        slot.buy[0] = GetControl<CMenuButton>(SlotId("ID_BUY_R_", i));
        slot.buy[1] = GetControl<CMenuButton>(SlotId("ID_BUY_G_", i));
        slot.buy[2] = GetControl<CMenuButton>(SlotId("ID_BUY_B_", i));
        slot.mark = GetControl<CMenuButton>(SlotId("ID_MARK_", i));
    }
    return true;
}

void CShopPanel::ClearControls()
{
    CSlideableBaseDialog::ClearControls();
    // Resetting the slots drops every pointer to the cleared controls, and a shown count of 0
    // makes the loops over slots do nothing until SetItems runs again.
    _slots = {};
    UnbindPriceLabels();
    _shown_count = 0;
}

void CShopPanel::SetItems(const std::vector<ShopItem>& items)
{
    _items = items;
    // Items beyond kSlots stay in _items but get no slot, no buttons and no clicks.
    _shown_count = std::min(static_cast<int>(_items.size()), kSlots);
    for (int i = 0; i < _shown_count; ++i)
    {
        ShopItem& item = _items[static_cast<std::size_t>(i)];
        if (CMenuImage* image = _slots[static_cast<std::size_t>(i)].image)
            image->SetGraphics(item.icon);
        // The affordable state shows the first (R) button, bought shows the second (G) and
        // unaffordable shows the third (B).
        SetItemButtons(item.state == sisAffordable, item.state == sisBought, item.state == sisUnaffordable,
                       i);
    }
    _price_page = 0;
    UnbindPriceLabels();
}

void CShopPanel::SetItemButtons(bool red, bool green, bool blue, int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    Slot& controls = _slots[static_cast<std::size_t>(slot)];
    // Index b of this array pairs with buy[b]: R, G, B.
    const bool shown[3] = {red, green, blue};
    std::string visible_id;
    for (std::size_t b = 0; b < controls.buy.size(); ++b)
    {
        if (!controls.buy[b])
            continue;
        controls.buy[b]->SetVisible(shown[b]);
        if (shown[b])
            visible_id = controls.buy[b]->GetId();
    }
    if (controls.mark)
        controls.mark->SetVisible(red || blue);
    // The slot can be valid while no item fills it, and then no id is stored.
    if (slot < static_cast<int>(_items.size()))
        _items[static_cast<std::size_t>(slot)].button_id = visible_id;
}

void CShopPanel::ShowPricePage(int page)
{
    // Stored before the lookup, so without a page control the requested page is kept unclamped.
    _price_page = page;
    auto* pages = FindControl<CMenuPageControl>("ID_PAGES");
    if (!pages)
        return;
    _price_page = ClampPage(*pages, page);
    pages->SetPage(static_cast<unsigned>(_price_page));
    UnbindPriceLabels();
    // Page 0 binds no labels, so the hover code leaves every label alone on it.
    CBaseDialog* dialog = _price_page != 0 ? pages->GetPage(_price_page) : nullptr;
    if (!dialog)
        return;
    _money_label = dialog->FindControl<CMenuLabel>("ID_MONEY");
    _staff_label = dialog->FindControl<CMenuLabel>("ID_STAFF");
    _food_label = dialog->FindControl<CMenuLabel>("ID_FOOD");
}

void CShopPanel::UnbindPriceLabels()
{
    _money_label = nullptr;
    _staff_label = nullptr;
    _food_label = nullptr;
}

int CShopPanel::FindMarkSlot(const CBaseControl* control) const
{
    const std::string id = control->GetId();
    // Bounded by both the shown count and the item count, so a mark with no item behind it gives
    // -1.
    for (int i = 0; i < _shown_count && i < static_cast<int>(_items.size()); ++i)
        if (id == SlotId("ID_MARK_", i))
            return i;
    return -1;
}

void CShopPanel::OnMouseEnter(CBaseControl* control)
{
    if (!IsShown())
        return;
    const int slot = FindMarkSlot(control);
    if (slot < 0)
        return;
    _hovered_mark = control->GetId();
    const ShopItem& item = _items[static_cast<std::size_t>(slot)];
    // A bought item shows page 0, so no label is bound, and since its mark is hidden,
    // SetItemButtons does not normally let it be hovered.
    if (item.bought)
        ShowPricePage(0);
    else
        ShowPricePage(item.description_page);

    // A resource the price does not name costs nothing.
    for (CMenuLabel* label : {_money_label, _staff_label, _food_label})
        if (label)
        {
            label->GetLabel().SetColor(kPaidColor);
            label->SetParam(0);
        }
    bool lacking[3] = {false, false, false};
    if (g_ConstructionPrices)
    {
        for (const auto& [type, amount] : g_ConstructionPrices->GetPrice(item.id, 0))
        {
            // Without a resources object every priced resource counts as lacking. With 40 held and
            // a price of 100, the label shows 100 in the lacking colour and its blink flag is set.
            const int held = g_Resources ? g_Resources->GetAmount(type) : 0;
            const bool lacks = held < amount;
            CMenuLabel* label = nullptr;
            // The blink flag is indexed by type - rtMoney, which is only written for types within
            // rtMoney..rtFood.
            if (type >= rtMoney && type <= rtFood)
                lacking[type - rtMoney] = lacks;
            if (type == rtMoney)
                label = _money_label;
            else if (type == rtStaff)
                label = _staff_label;
            else if (type == rtFood)
                label = _food_label;
            if (!label)
                continue;
            label->GetLabel().SetColor(lacks ? kLackingColor : kPaidColor);
            label->SetParam(amount);
        }
    }
    if (_top_panel)
        _top_panel->BlinkResources(lacking[0], lacking[1], lacking[2]);
}

void CShopPanel::OnMouseLeave(CBaseControl* control)
{
    if (!IsShown() || _items.empty())
        return;
    // Only leaving the mark that was last entered restores page 0 and stops the blinking; leaving
    // any other control does nothing.
    if (FindMarkSlot(control) < 0 || control->GetId() != _hovered_mark)
        return;
    _hovered_mark.clear();
    ShowPricePage(0);
    UnbindPriceLabels();
    if (_top_panel)
        _top_panel->StopBlinking();
}

void CShopPanel::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    const std::string& id = control->GetId();
    for (int i = 0; i < _shown_count; ++i)
    {
        const ShopItem& item = _items[static_cast<std::size_t>(i)];
        // Only the visible button of an affordable item selects it; the scene reads _selected_item
        // after result 1. Buttons of bought or unaffordable items fall through.
        if (item.button_id == id && item.state == sisAffordable)
        {
            _selected_item = i;
            SetResult(1);
            return;
        }
    }
    // Both leaving buttons give result 3; which of them is visible depends on is_last_level in
    // OnShow.
    if (id == "ID_CONTINUE" || id == "ID_FINISH_GAME")
        SetResult(3);
}

void CShopPanel::OnShow(bool immediate)
{
    CSlideableBaseDialog::OnShow(immediate);
    // Stays false when there are no game variables, so the continue button is shown and the finish
    // button hidden.
    bool last_level = false;
    if (g_GameVariables)
        g_GameVariables->GetBool("is_last_level", last_level);
    if (CBaseControl* next = FindControl("ID_CONTINUE"))
        next->SetVisible(!last_level);
    if (CBaseControl* finish = FindControl("ID_FINISH_GAME"))
        finish->SetVisible(last_level);
}

void CShopPanel::OnHide(bool immediate)
{
    CSlideableBaseDialog::OnHide(immediate);
    // Hiding always returns to page 0 and unbinds the labels, so a later show starts with no price
    // displayed.
    ShowPricePage(0);
    UnbindPriceLabels();
}

CEpochCompletePanel::CEpochCompletePanel() = default;

CEpochCompletePanel::~CEpochCompletePanel() = default;

bool CEpochCompletePanel::Load(const CXMLNode& node)
{
    if (!CSlideableBaseDialog::Load(node))
        return false;
    const CXMLNode ring = node.SelectNode("Ring");
    _ring.Load(ring);
    _ring.SetDrawnWhenIdle(true);
    if (_ring.IsEnabled())
        _ring.SetLevel(0);
    // A missing sound attribute leaves the sample empty, and then Update plays no sound.
    _sample = ring.GetAttribute("sound", "");
    _played = false;
    return true;
}

void CEpochCompletePanel::OnClick(CBaseControl* control)
{
    if (IsShown())
        AnswerAndHide(*this, control, "ID_OK", 1);
}

void CEpochCompletePanel::OnShow(bool immediate)
{
    CSlideableBaseDialog::OnShow(immediate);
    // Each show restarts the ring at level 0 and rearms the one-time play in Update.
    _ring.SetLevel(0);
    _played = false;
}

void CEpochCompletePanel::Update()
{
    CSlideableBaseDialog::Update();
    if (!IsShown())
        return;
    // The ring and its sample wait for the panel to stand in place: while it slides they would be lost
    // behind the moving picture.
    if (!_played)
    {
        _ring.Play(1);
        if (g_SoundManager && !_sample.empty())
            g_SoundManager->PlaySound(_sample);
        _played = true;
    }
    // The ring is advanced only while it is growing.
    if (_ring.IsGrowing())
        _ring.Update();
}

void CEpochCompletePanel::DrawOverlay()
{
    // The ring is not drawn between a show and the first Update that plays it.
    if (_played)
        _ring.Draw();
}

CEpochAllCompletePanel::~CEpochAllCompletePanel() = default;

bool CEpochAllCompletePanel::Load(const CXMLNode& node)
{
    return CSlideableBaseDialog::Load(node);
}

void CEpochAllCompletePanel::OnClick(CBaseControl* control)
{
    if (IsShown())
        AnswerAndHide(*this, control, "ID_OK", 1);
}

CWarningDialog::~CWarningDialog() = default;

void CWarningDialog::OnClick(CBaseControl* control)
{
    // ID_YES answers 1 and ID_NO answers 2; the second check runs only when the control was not
    // ID_YES, and any other control leaves the dialog open.
    if (IsShown() && !AnswerAndHide(*this, control, "ID_YES", 1))
        AnswerAndHide(*this, control, "ID_NO", 2);
}

CGameCompleteDialog::~CGameCompleteDialog() = default;

void CGameCompleteDialog::OnClick(CBaseControl* control)
{
    if (IsShown())
        AnswerAndHide(*this, control, "ID_OK", 1);
}

CGameWonDialog::~CGameWonDialog() = default;

void CGameWonDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    // ID_CONTINUE closes with 1 and ID_EXIT with 2; any other control can only turn the pages.
    if (AnswerAndHide(*this, control, "ID_CONTINUE", 1) || AnswerAndHide(*this, control, "ID_EXIT", 2))
        return;
    const std::string& id = control->GetId();
    if (id == "ID_FORWARD")
        TurnPage(_page + 1);
    else if (id == "ID_BACKWARD")
        TurnPage(_page - 1);
}

void CGameWonDialog::OnShow(bool immediate)
{
    CSlideableBaseDialog::OnShow(immediate);
    // Each show starts at the first page with the arrows updated.
    TurnPage(0);
}

void CGameWonDialog::TurnPage(int page)
{
    _page = page;
    auto* pages = FindControl<CMenuPageControl>("ID_PAGES");
    if (!pages)
        return;
    _page = ClampPage(*pages, page);
    pages->SetPage(static_cast<unsigned>(_page));
    if (CBaseControl* forward = FindControl("ID_FORWARD"))
        forward->SetEnabled(_page < pages->GetPageCount() - 1);
    if (CBaseControl* backward = FindControl("ID_BACKWARD"))
        backward->SetEnabled(_page > 0);
}
