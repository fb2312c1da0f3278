/*
 * Implements the demonstration screen's three parts. The dialog keeps one value from 0 to 100,
 * mirrors it into every progress bar and a label, and reports each click or keystroke in a status
 * label. The panel sets up its sliders, list and indicator when loaded, rolls a score counter,
 * turns pages, and changes its own slide speed. The graph row lays fixed pictures and the given
 * balls out in a centred row. Its Update and Click move each ball through appear, death and
 * fade-back effects.
 */
#include "Main/main_demo.h"

#include <algorithm>
#include <iterator>

#include "Engine/engine_xml.h"
#include "Gui/gui_checkbox.h"
#include "Gui/gui_edit.h"
#include "Gui/gui_label.h"
#include "Gui/gui_listbox.h"
#include "Gui/gui_panel.h"
#include "Gui/gui_progress.h"
#include "Gui/gui_trackbar.h"
#include "Project/Graph/Effect.h"

bool CDemoDialog::Load(const CXMLNode& node)
{
    if (!CBaseDialog::Load(node))
        return false;
    // Runs only after the base load has made the controls, so the default value of 60 reaches
    // every bar and the label.
    SetValue(_value);
    return true;
}

void CDemoDialog::OnShow(bool immediate)
{
    (void)immediate;
    // The name is typed straight away; Enter ends it, a click on the field takes it up again.
    if (CMenuEdit* name = FindControl<CMenuEdit>("ID_NAME"))
        name->SetHighlighted(true);
}

void CDemoDialog::SetValue(int value)
{
    // Clamped, so repeated steps stop at the ends: from 60, "More" four times gives 100, and a
    // fifth press still gives 100.
    _value = std::clamp(value, 0, 100);
    for (const char* id : {"ID_BAR", "ID_CELLS", "ID_STARS", "ID_RING", "ID_VBAR"})
        if (CMenuProgressBar* bar = FindControl<CMenuProgressBar>(id))
            bar->SetPosition(_value);
    if (CMenuLabel* label = FindControl<CMenuLabel>("ID_VALUE"))
        label->SetParam(_value);
}

void CDemoDialog::Status(const std::string& text)
{
    if (CMenuLabel* label = FindControl<CMenuLabel>("ID_STATUS"))
        label->SetParam(text);
}

void CDemoDialog::OnClick(CBaseControl* control)
{
    // Clicks that arrive while the dialog is hidden are ignored.
    if (!IsShown())
        return;
    const std::string& id = control->GetId();
    if (id == "ID_CLOSE")
        SetResult(kResultClose);
    else if (id == "ID_PANEL_OPEN")
        SetResult(kResultPanel);
    else if (id == "ID_LESS" || id == "ID_MORE")
        SetValue(_value + (id == "ID_MORE" ? 10 : -10));
    else if (id == "ID_GEM")
    {
        // Toggles whether the locked button is enabled, then returns so the generic status below
        // cannot overwrite this message.
        CBaseControl* locked = GetControl("ID_LOCKED");
        locked->SetEnabled(!locked->IsEnabled());
        Status(locked->IsEnabled() ? "ID_LOCKED enabled" : "ID_LOCKED disabled");
        return;
    }
    else if (id == "ID_NAME_FIELD")
        GetControl("ID_NAME")->SetHighlighted(true);
    // Every other click, close and panel among them, ends by naming the control; check boxes also
    // report their new state.
    if (CMenuCheckBox* box = dynamic_cast<CMenuCheckBox*>(control))
        Status(id + (box->IsChecked() ? " on" : " off"));
    else
        Status(id);
}

void CDemoDialog::OnEditChar(CBaseControl* control, char c)
{
    (void)c;
    // Shows the edit's whole text after each typed character, not just the character.
    if (CMenuEdit* edit = dynamic_cast<CMenuEdit*>(control))
        Status(edit->GetText());
}

void CDemoValue::Update()
{
    // Each tick pins the range to 0..100 and switches to state 1 only once the volume reaches 100.
    SetMinimum(0);
    SetMaximum(100);
    SetValue(volume);
    SetState(volume >= 100 ? 1 : 0);
}

namespace
{
// The twelve names the panel's list is filled with.
const char* const kNames[] = {"Anna",  "Boris", "Clara", "Dmitri", "Elena", "Felix",
                              "Greta", "Hugo",  "Ines",  "Jonas",  "Katja", "Lukas"};
} // namespace

bool CDemoPanel::Load(const CXMLNode& node)
{
    if (!CSlideableBaseDialog::Load(node))
        return false;
    SetSounds("panel_down", "panel_up");
    _indicator = std::make_shared<CGameIndicator>();
    _indicator->Load(node.SelectNode("Indicator"));

    // Each change of a slider reports back here: keep the volume before the step is set.
    const int startVolume = _value.volume;
    CMenuTrackBar* volume = GetControl<CMenuTrackBar>("ID_VOLUME");
    volume->SetStep(5);
    volume->SetPosition(startVolume);
    CMenuTrackBar* speed = GetControl<CMenuTrackBar>("ID_SPEED");
    // The speed slider runs over the indices of kSpeeds, 0 to 2, and starts at index 1, 14 pixels
    // per tick.
    speed->SetMax(static_cast<int>(std::size(kSpeeds)) - 1);
    speed->SetPosition(1);
    GetControl<CMenuLabel>("ID_SCORE")->SetParam(0);

    CMenuPageControl* pages = GetControl<CMenuPageControl>("ID_PAGES");
    CBaseDialog* listPage = pages->GetPage(0);
    // Without its first page the panel has no list, so the load fails.
    if (!listPage)
        return false;
    CMenuListBox* list = listPage->GetControl<CMenuListBox>("ID_LIST");
    for (const char* name : kNames)
        list->AddItem(name);
    list->SelectItem(0);
    return true;
}

void CDemoPanel::OnShow(bool immediate)
{
    // The base slide starts first; only then is the frame's animation restarted.
    CSlideableBaseDialog::OnShow(immediate);
    // The frame grows open again as the panel comes in.
    if (CBaseControl* back = FindControl("ID_BACK"))
        back->Restart();
}

void CDemoPanel::Update()
{
    CSlideableBaseDialog::Update();
    _count.Update();
    // The controls of the page shown take the mouse together with the panel's own.
    CMenuPageControl* pages = FindControl<CMenuPageControl>("ID_PAGES");
    CBaseDialog* page = pages ? pages->GetPage(pages->GetCurrentPage()) : nullptr;
    if (page)
        page->EnableInput(IsShown() && HasFlags(dfInput));
}

void CDemoPanel::DrawOverlay()
{
    // The indicator exists only after Load.
    if (_indicator)
        _indicator->Render();
}

void CDemoPanel::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    const std::string& id = control->GetId();
    if (id == "ID_PANEL_CLOSE")
    {
        Hide();
        SetResult(kResultClosed);
    }
    else if (id == "ID_COUNT")
    {
        _count.Clear();
        // Clearing first means repeated clicks restart a single counter rather than stacking them;
        // with a volume of 50 it rolls 0 up to 500 into the score label.
        _count.Add(std::make_shared<ScoreWinder::CCounterElement>(0, _value.volume * 10, nullptr,
                                                                  GetControl<CMenuLabel>("ID_SCORE")));
        _count.Start();
    }
    else if (id == "ID_TAB_LIST" || id == "ID_TAB_ABOUT")
    {
        CMenuPageControl* pages = GetControl<CMenuPageControl>("ID_PAGES");
        // The page left behind takes no more input.
        if (CBaseDialog* page = pages->GetPage(pages->GetCurrentPage()))
            page->EnableInput(false);
        // The list tab shows page 0 and the about tab page 1; Update then gives input to the new
        // page.
        pages->SetPage(id == "ID_TAB_LIST" ? 0 : 1);
    }
}

void CDemoPanel::OnValueChanged(CBaseControl* control)
{
    CMenuTrackBar* bar = dynamic_cast<CMenuTrackBar*>(control);
    if (!bar)
        return;
    // The volume only needs storing; CDemoValue::Update turns it into the indicator's value and
    // state.
    if (bar->GetId() == "ID_VOLUME")
        _value.volume = bar->GetPosition();
    else if (bar->GetId() == "ID_SPEED" && !_slide.IsSliding())
    {
        // A speed change made mid-slide is ignored. Otherwise the index is clamped into kSpeeds,
        // and the slide keeps its hidden and shown positions with the new speed.
        int index = std::clamp(bar->GetPosition(), 0, static_cast<int>(std::size(kSpeeds)) - 1);
        SetSlide(_slide.GetHidden(), _slide.GetShown(), static_cast<float>(kSpeeds[index]));
    }
}

void CDemoPanel::OnSelectionChanged(CBaseControl* control, int index)
{
    CMenuListBox* list = dynamic_cast<CMenuListBox*>(control);
    // Rejects indices outside the list, such as a negative one.
    if (!list || index < 0 || index >= list->GetItemCount())
        return;
    CMenuPageControl* pages = FindControl<CMenuPageControl>("ID_PAGES");
    CBaseDialog* page = pages ? pages->GetPage(0) : nullptr;
    if (CMenuLabel* picked = page ? page->FindControl<CMenuLabel>("ID_PICKED") : nullptr)
        picked->SetParam(list->GetItem(index).text);
}

namespace
{

// What the row shows around the balls, left to right: (base, graph type). The bonus balls are one resource at
// grades 0, 2 and 4; walls 1, 3 and 6 stand for one, two and three layers.
struct RowEntry
{
    // Points at the global base pointer rather than copying it, so Build reads whatever base is
    // loaded when it runs.
    CGraphObjBase* const* base;
    int graph_type;
};
const RowEntry kBeforeBalls[] = {{&g_TilesBase, 1}, {&g_TilesBase, 3}};
const RowEntry kAfterBalls[] = {{&g_BallsBase, 120}, {&g_BallsBase, 122}, {&g_BallsBase, 124},
                                {&g_LocksBase, 1},   {&g_BoxesBase, 1},   {&g_WallsBase, 1},
                                {&g_WallsBase, 3},   {&g_WallsBase, 6}};

// The pictures swell from a speck; the appear effect overshoots its final size by this much.
constexpr float kSpeck = 4.0f;
constexpr float kOvershootPercent = 25.0f;
// 36 + 4 = 40 pixels from one picture's left edge to the next.
constexpr float kPitch = CDemoGraphRow::kSize + 4.0f;

} // namespace

void CDemoGraphRow::Build(CRenderKeeper* render_manager, const std::vector<int>& ball_types)
{
    _render_manager = render_manager;
    _items.clear();
    std::vector<RowEntry> row(std::begin(kBeforeBalls), std::end(kBeforeBalls));
    for (int graph_type : ball_types)
        row.push_back({&g_BallsBase, graph_type});
    row.insert(row.end(), std::begin(kAfterBalls), std::end(kAfterBalls));
    // Centres the row on an 800-pixel width. Two tiles, three balls and eight fixed entries make
    // 13 entries: (800 − 13 × 40) / 2 + 2 = 142.
    const float left = (800.0f - kPitch * static_cast<float>(row.size())) / 2 + 2;
    for (std::size_t i = 0; i < row.size(); ++i)
    {
        const CGraphObjBase* base = *row[i].base;
        // A skipped entry still keeps its slot, because x comes from i, so the row shows a gap
        // there.
        if (!base || !base->HasState(row[i].graph_type, gosDefault))
            continue;
        Item item;
        item.base = base;
        item.graph_type = row[i].graph_type;
        item.x = left + kPitch * static_cast<float>(i);
        item.obj = std::make_unique<CGraphObj>(base->FindState(item.graph_type, gosDefault), kSize, kSize,
                                               render_manager, 0);
        // Each picture starts as an invisible 4×4 speck centred in its cell.
        item.obj->SetSize(kSpeck, kSpeck);
        item.obj->SetPos(item.x + (kSize - kSpeck) / 2, kTop + (kSize - kSpeck) / 2);
        item.obj->SetAlpha(0);
        // One after the other from the left, as a field comes in.
        auto appear = std::make_unique<CAppearEffect>();
        // The tick argument grows by 2 per position: entry 0 gets 40 and entry 5 gets 50.
        appear->Start(item.obj.get(), 255.0f, kSize * 0.8f, kSize * 0.8f, kSize, kSize, item.x, kTop,
                      kOvershootPercent, kAppearTicks + 2 * static_cast<std::uint32_t>(i));
        item.obj->SetEffect(std::move(appear));
        _items.push_back(std::move(item));
    }
}

void CDemoGraphRow::Update()
{
    for (Item& item : _items)
    {
        item.obj->UpdateEffect();
        // Only a dying item whose death effect has finished is reset.
        if (!item.dying || item.obj->HasEffect())
            continue;
        // Dead and gone: the ball comes back in its own place, faded in from nothing.
        item.dying = false;
        // Back to full size, at its own place, in the default state; CDemoGraphRow::Click may have
        // swapped that state for the dead one.
        item.obj->SetState(item.base->FindState(item.graph_type, gosDefault), kSize, kSize, 0);
        item.obj->SetPos(item.x, kTop);
        item.obj->SetAlpha(0);
        auto fade = std::make_unique<CAlphaEffect>();
        // Fades from alpha 0 up to 255 over kReturnTicks, 30 ticks.
        fade->Start(item.obj.get(), 255, kReturnTicks);
        item.obj->SetEffect(std::move(fade));
    }
}

bool CDemoGraphRow::Click(float x, float y)
{
    for (Item& item : _items)
    {
        // Hits only balls that are not already dying. The hit box is half-open, so a point exactly
        // at x + kSize belongs to the next cell.
        if (item.base != g_BallsBase || item.dying || x < item.x || x >= item.x + kSize || y < kTop ||
            y >= kTop + kSize)
            continue;
        item.obj->StopEffect();
        // A ball base without a dead state shrinks in its current picture.
        if (item.base->HasState(item.graph_type, gosDead))
            item.obj->ChangeState(item.base->FindState(item.graph_type, gosDead), 0);
        item.obj->PlaySound(0);
        auto shrink = std::make_unique<CScaleEffect>();
        // The shrink runs for kDeathTicks, 12 ticks; CDemoGraphRow::Update notices when it ends.
        shrink->Start(item.obj.get(), 1.0f, 1.0f, kDeathTicks);
        item.obj->SetEffect(std::move(shrink));
        item.dying = true;
        // Only the first ball hit dies.
        return true;
    }
    return false;
}
