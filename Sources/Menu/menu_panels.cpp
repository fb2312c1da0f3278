/*
 * Implements the menu's sliding panels: the generic bar with indicators, the medal panel, the main
 * panel built from three sub-panels, the options, a yes/no question and the continue dialog. A
 * child panel does not act on a click itself: it keeps the clicked control and sets result 1, and
 * its owner reads the result each frame, resets it to 0 and handles the control as its own. The
 * options dialog edits a copy of the global settings, applies some values live while dragging and
 * writes everything back when it hides. The continue dialog runs a nested new-game question under
 * a dim, tracked by a small state value.
 */
#include "Menu/menu_panels.h"

#include "Engine/engine_core.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_button.h"
#include "Gui/gui_checkbox.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_label.h"
#include "Gui/gui_trackbar.h"
#include "Menu/menu_city.h"
#include "Project/City/Shop.h"
#include "Project/Statistics/EpisodeProgress.h"
#include "Project/Statistics/User.h"

namespace
{

constexpr float kBarSpeed = 5.0f;
constexpr float kMedalInSpeed = 2.0f;
constexpr float kMedalOutSpeed = 5.0f;
// The only nonzero values SetMedal accepts; any other nonzero value leaves the medal state as it
// was.
constexpr int kMedalSilver = 1;
constexpr int kMedalGold = 777;
// Lowest position of the mouse sensitivity bar, set on each Refresh.
constexpr int kMouseMin = 5;
constexpr int kDimSpeed = 4;
// Fader level the continue dialog dims to while the new-game question is open.
constexpr int kDimBehindQuestion = 64;

// The answer of a main panel button; 0 for a control that is not one.
int MainResult(const std::string& id)
{
    if (id == "ID_SELECT_PROFILE")
        return mdrSelectProfile;
    if (id == "ID_OPTIONS")
        return mdrOptions;
    if (id == "ID_START")
        return mdrStart;
    if (id == "ID_RELAX")
        return mdrRelax;
    if (id == "ID_SILVER" || id == "ID_GOLD")
        return mdrMedal;
    if (id == "ID_EXIT")
        return mdrExit;
    // Any other id, bar controls included, gives mdrNone, which CMainDialog::OnClick ignores.
    return mdrNone;
}

} // namespace

CMenuDialog::~CMenuDialog() = default;

// Clicks are dropped unless IsShown reports the panel as shown. Otherwise the owner reads the
// control through GetClicked after seeing result 1.
void CMenuDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    _clicked = control;
    SetResult(1);
}

void CMenuDialog::DrawOverlay()
{
    for (const auto& indicator : _indicators)
        indicator->Render();
}

bool CMenuDialog::Load(const CXMLNode& node)
{
    if (!CSlideableBaseDialog::Load(node))
        return false;
    // Every bar gets this slide on load; CMainDialog then replaces the top and bottom bars' slides
    // with its own.
    _slide.Set(FloatPoint(0.0f, 0.0f), FloatPoint(0.0f, 100.0f), kBarSpeed);
    SetSounds("panel_up", "panel_down");
    // LoadIndicators VERIFYs an empty list, so ClearControls must run before the same panel is
    // loaded again.
    LoadIndicators(node);
    _clicked = nullptr;
    return true;
}

void CMenuDialog::ClearControls()
{
    CSlideableBaseDialog::ClearControls();
    _indicators.clear();
    _clicked = nullptr;
}

void CMenuDialog::LoadIndicators(const CXMLNode& node)
{
    VERIFY(_indicators.empty());
    CXMLNodeList nodes = node.SelectNodes("Indicators/Indicator");
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        auto indicator = std::make_shared<CGameIndicator>();
        indicator->Load(nodes[i]);
        _indicators.push_back(indicator);
    }
}

CVictoryDialog::~CVictoryDialog() = default;

void CVictoryDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    _clicked = control;
    SetResult(1);
}

bool CVictoryDialog::Load(const CXMLNode& node)
{
    if (!CSlideableBaseDialog::Load(node))
        return false;
    _slide.Set(FloatPoint(0.0f, 0.0f), FloatPoint(0.0f, 200.0f), kMedalInSpeed);
    SetSounds("panel_up", "panel_down");
    _clicked = nullptr;
    return true;
}

void CVictoryDialog::Show()
{
    // The slide is reset with the in-speed only when the panel is not visible, so a panel already
    // on screen keeps its current motion. Set takes the hidden point first and the shown point
    // second.
    if (!IsVisible())
        _slide.Set(_slide.GetHidden(), _slide.GetShown(), kMedalInSpeed);
    CSlideableBaseDialog::Show();
}

void CVictoryDialog::Hide()
{
    // Only a panel that is fully shown is switched to the faster out-speed before hiding.
    if (IsShown())
        _slide.Set(_slide.GetHidden(), _slide.GetShown(), kMedalOutSpeed);
    CSlideableBaseDialog::Hide();
}

CMainDialog::CMainDialog() = default;

CMainDialog::~CMainDialog() = default;

void CMainDialog::OnClick(CBaseControl* control)
{
    const int result = MainResult(control->GetId());
    if (result != mdrNone)
        SetResult(result);
}

bool CMainDialog::IsMedalActive() const
{
    // Stays true while the medal panel is still visible after SetMedal(0), for example while it
    // slides away, so it keeps being drawn and updated until it is gone.
    return _has_medal || _victory_dialog.IsVisible();
}

void CMainDialog::DrawOverlay()
{
    if (IsMedalActive())
        _victory_dialog.AnimateAndDraw();
    _top_bar.AnimateAndDraw();
    _bottom_bar.AnimateAndDraw();
}

void CMainDialog::OnInput()
{
    const bool medal = IsMedalActive();
    if (medal)
        _victory_dialog.UpdateInput();
    _top_bar.UpdateInput();
    _bottom_bar.UpdateInput();
    // A bar's or the medal panel's button answers as the panel's own.
    if (medal && _victory_dialog.GetResult() == 1)
    {
        // The result is reset to 0 before forwarding, so each click is handled once and maps
        // through MainResult like a button on the main panel.
        _victory_dialog.SetResult(0);
        OnClick(_victory_dialog.GetClicked());
    }
    for (CMenuDialog* bar : {&_top_bar, &_bottom_bar})
        if (bar->GetResult() == 1)
        {
            bar->SetResult(0);
            OnClick(bar->GetClicked());
        }
}

bool CMainDialog::Load(const CXMLNode& node)
{
    // Each sub-load runs even after an earlier one failed, because the call comes before "&&
    // loaded"; the result is false if any of them failed.
    bool loaded = CBaseDialog::Load(node.SelectNode("MenuMainDialog"));
    loaded = _victory_dialog.Load(node.SelectNode("BestCityDialog")) && loaded;
    loaded = _top_bar.Load(node.SelectNode("MenuMainTopDialog")) && loaded;
    // The two bars get mirrored second points, (0,200) and (0,-200), so they move in opposite
    // directions.
    _top_bar.GetSlide().Set(FloatPoint(0.0f, 0.0f), FloatPoint(0.0f, 200.0f), kBarSpeed);
    loaded = _bottom_bar.Load(node.SelectNode("MenuMainBottomDialog")) && loaded;
    _bottom_bar.GetSlide().Set(FloatPoint(0.0f, 0.0f), FloatPoint(0.0f, -200.0f), kBarSpeed);
    _user_icon = _top_bar.FindControl<CMenuImage>("ID_USER_ICON");
    // The medals are looked up here: a medal panel without them fails the load, not the first medal.
    _victory_dialog.GetControl<CMenuButton>("ID_SILVER");
    _victory_dialog.GetControl<CMenuButton>("ID_GOLD");
    return loaded;
}

void CMainDialog::ClearControls()
{
    CBaseDialog::ClearControls();
    _victory_dialog.ClearControls();
    _top_bar.ClearControls();
    _bottom_bar.ClearControls();
    _user_icon = nullptr;
}

void CMainDialog::EnableInput(bool enable)
{
    CBaseDialog::EnableInput(enable);
    // The medal panel takes input only while the player has a medal, even when enable is true.
    _victory_dialog.EnableInput(_has_medal && enable);
    _top_bar.EnableInput(enable);
    _bottom_bar.EnableInput(enable);
}

void CMainDialog::Update()
{
    if (IsMedalActive())
        _victory_dialog.Update();
    _top_bar.Update();
    _bottom_bar.Update();
}

bool CMainDialog::IsMouseOverControl() const
{
    // Only the main dialog and its two bars count; the medal panel does not.
    if (!IsPanelShown())
        return false;
    return CBaseDialog::IsMouseOverControl() || _top_bar.IsMouseOverControl() ||
           _bottom_bar.IsMouseOverControl();
}

void CMainDialog::ShowPanel()
{
    // The medal panel follows _has_medal, so SetMedal has to come before ShowPanel for a changed
    // medal to appear.
    Show();
    if (_has_medal)
        _victory_dialog.Show();
    else
        _victory_dialog.Hide();
    _top_bar.Show();
    _bottom_bar.Show();
}

void CMainDialog::ShowPanelNow()
{
    ShowNow();
    if (_has_medal)
        _victory_dialog.Show();
    else
        _victory_dialog.Hide();
    _top_bar.ShowNow();
    _bottom_bar.ShowNow();
}

void CMainDialog::HidePanel()
{
    // A medal panel still opening is snapped to shown first. Hide switches to the out-speed only
    // for a shown panel, so without this it would close at the in-speed.
    if (_victory_dialog.HasFlags(dfOpening))
        _victory_dialog.ShowNow();
    _victory_dialog.Hide();
    _top_bar.Hide();
    _bottom_bar.Hide();
}

void CMainDialog::HidePanelNow()
{
    Hide();
    _victory_dialog.HideNow();
    _top_bar.HideNow();
    _bottom_bar.HideNow();
}

bool CMainDialog::IsPanelShown() const
{
    // All three must be shown; a bar still sliding in makes the whole panel count as not shown.
    return IsShown() && _top_bar.IsShown() && _bottom_bar.IsShown();
}

bool CMainDialog::IsIconUnderMouse() const
{
    return IsPanelShown() && _user_icon && _user_icon->IsMouseOver();
}

void CMainDialog::SetUserName(const std::string& name)
{
    auto* button = _top_bar.FindControl<CMenuButton>("ID_SELECT_PROFILE");
    // A missing button or one without a caption leaves the name unset without an error.
    if (button && button->HasCaption())
        button->GetCaption().SetParam(ParamValue(name));
}

void CMainDialog::SetMedal(int value)
{
    // For example, SetMedal(777) sets the flag, hides the silver button and shows the gold one.
    // SetMedal(0) only clears the flag, and ShowPanel then hides the medal panel.
    if (value == 0)
        _has_medal = false;
    else if (value == kMedalSilver || value == kMedalGold)
    {
        _has_medal = true;
        _victory_dialog.GetControl<CMenuButton>("ID_SILVER")->SetVisible(value == kMedalSilver);
        _victory_dialog.GetControl<CMenuButton>("ID_GOLD")->SetVisible(value == kMedalGold);
    }
}

CUserTitleHelpDialog::~CUserTitleHelpDialog() = default;

COptionsDialog::~COptionsDialog() = default;

bool COptionsDialog::Load(const CXMLNode& node)
{
    if (!CSlideableBaseDialog::Load(node))
        return false;
    // A broken options element fails here, not when the player first opens the options.
    for (const char* id : {"ID_SOUND", "ID_MUSIC", "ID_GAMMA", "ID_MOUSE"})
        GetControl<CMenuTrackBar>(id);
    GetControl<CMenuCheckBox>("ID_WINDOWED");
    return true;
}

void COptionsDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    const std::string& id = control->GetId();
    // The cast checks that the control with this id really is a checkbox. The new mode is only
    // recorded here and is switched in Apply when the dialog hides.
    auto* windowed = dynamic_cast<CMenuCheckBox*>(control);
    if (id == "ID_WINDOWED" && windowed)
    {
        _settings.windowed = windowed->IsChecked();
        _windowed_changed = true;
    }
    else if (id == "ID_BACK")
        SetResult(3);
}

void COptionsDialog::OnValueChanged(CBaseControl* control)
{
    // Refresh moves the bars itself: a range set before the position would clamp the old position and
    // write it over the setting being shown.
    if (!IsShown() || _refreshing)
        return;
    auto* bar = dynamic_cast<CMenuTrackBar*>(control);
    if (!bar)
        return;
    const std::string& id = control->GetId();
    if (id == "ID_SOUND" || id == "ID_MUSIC")
    {
        (id == "ID_SOUND" ? _settings.snd_vol : _settings.mus_vol) = bar->GetPosition();
        if (g_SoundKeeper)
            g_SoundKeeper->SetVolumes(_settings.mus_vol, _settings.snd_vol);
    }
    else if (id == "ID_GAMMA")
    {
        _settings.gamma = bar->GetPosition();
        if (g_Engine)
            g_Engine->SetGamma(_settings.gamma);
    }
    else if (id == "ID_MOUSE")
    {
        _settings.sensitivity = bar->GetPosition();
        if (g_Mouse)
            g_Mouse->SetSensitivity(_settings.sensitivity);
    }
}

void COptionsDialog::OnShow(bool immediate)
{
    CSlideableBaseDialog::OnShow(immediate);
    Refresh();
}

void COptionsDialog::OnHide(bool immediate)
{
    CSlideableBaseDialog::OnHide(immediate);
    Apply();
}

void COptionsDialog::Update()
{
    CSlideableBaseDialog::Update();
    // Alt+Enter may switch the window while the options are open; until the player touches the box it
    // shows the mode the game is in.
    auto* windowed = FindControl<CMenuCheckBox>("ID_WINDOWED");
    if (!_windowed_changed && windowed && g_Engine)
        windowed->SetChecked(!g_Engine->IsFullscreen());
}

void COptionsDialog::Refresh()
{
    // A fresh copy on every show, so changes made while the dialog is open are held in _settings
    // until Apply.
    _settings = CSettings::Get();
    _refreshing = true;
    GetControl<CMenuTrackBar>("ID_SOUND")->SetPosition(_settings.snd_vol);
    GetControl<CMenuTrackBar>("ID_MUSIC")->SetPosition(_settings.mus_vol);
    auto* gamma = GetControl<CMenuTrackBar>("ID_GAMMA");
    gamma->SetMax(kSettingsGammaMax);
    gamma->SetPosition(_settings.gamma);
    auto* mouse = GetControl<CMenuTrackBar>("ID_MOUSE");
    mouse->SetMin(kMouseMin);
    mouse->SetMax(kSettingsSensitivityMax);
    mouse->SetPosition(_settings.sensitivity);
    GetControl<CMenuCheckBox>("ID_WINDOWED")->SetChecked(_settings.windowed);
    _refreshing = false;
    // Cleared so that Update mirrors the engine's real window mode again until the box is touched.
    _windowed_changed = false;
}

void COptionsDialog::Apply()
{
    if (g_SoundKeeper)
        g_SoundKeeper->SetVolumes(_settings.mus_vol, _settings.snd_vol);
    if (g_Engine)
    {
        g_Engine->SetGamma(_settings.gamma);
        // Toggles only when the wanted mode differs from the current one. For example,
        // windowed=true while fullscreen toggles. A failed toggle is logged, and the settings are
        // still saved with windowed=true.
        if (_settings.windowed != !g_Engine->IsFullscreen() && !g_Engine->ToggleFullscreen())
            GetLog().Error("Error: failed to toggle windowed/fullscreen!");
    }
    if (g_Mouse)
        g_Mouse->SetSensitivity(_settings.sensitivity);
    CSettings& settings = CSettings::Get();
    // Writes only the SettingsData part of the global settings, then saves them to the options
    // storage.
    static_cast<SettingsData&>(settings) = _settings;
    settings.SaveOptions();
    _windowed_changed = false;
}

CConfirmationDialog::~CConfirmationDialog() = default;

void CConfirmationDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    const std::string& id = control->GetId();
    // 1 for yes and 2 for no; the owning dialog resets the result to 0 after reading it.
    if (id == "ID_YES")
        SetResult(1);
    else if (id == "ID_NO")
        SetResult(2);
}

CContinueGameDialog::CContinueGameDialog() = default;

CContinueGameDialog::~CContinueGameDialog() = default;

void CContinueGameDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    const std::string& id = control->GetId();
    if (id == "ID_CONTINUE")
        SetResult(1);
    else if (id == "ID_BACK_TO_MENU")
        SetResult(3);
    else if (id == "ID_NEW_GAME")
    {
        // The dialog dims and stops taking input while the question is open; state 1 makes
        // PostTick watch the answer.
        _fader.FadeOutTo(kDimBehindQuestion);
        EnableInput(false);
        _confirmation.Open();
        _nested_state = 1;
    }
}

void CContinueGameDialog::OnShow(bool immediate)
{
    CSlideableBaseDialog::OnShow(immediate);
    // Each show starts with no question, no dim and state 0, whatever the last visit left behind.
    _confirmation.HideNow();
    _fader.FadeIn(0, 0);
    _nested_state = 0;
    auto* epoch = FindControl<CMenuLabel>("ID_EPOCH");
    if (!epoch || !g_User)
        return;
    // The place the game goes on at, not the one saved: a saved game the episodes cannot play is mended
    // first, and a next level is the level after the one saved.
    CGameSlot slot = g_User->GetSlot();
    PreviewContinuedGame(slot);
    // For example, a saved level of 3 shows level 4, and a negative level shows 1.
    const int level = slot.level < 0 ? 1 : slot.level + 1;
    std::string title;
    if (g_CityScene)
    {
        const CShop& shop = g_CityScene->GetShop();
        // A city with every epoch built is past the player's epoch: the next title, the bonus one at the end.
        const int e = slot.epoch + (shop.IsAllComplete() ? 1 : 0);
        title = shop.GetEpochTitle(e);
    }
    epoch->SetParams(ParamValue(level), ParamValue(title));
}

void CContinueGameDialog::OnHide(bool immediate)
{
    CSlideableBaseDialog::OnHide(immediate);
    // Esc over the new-game question closes the whole dialog: the question and its dim leave with it.
    if (_fader.IsVisible())
        _fader.FadeInTo(0);
    HideWithOwner(_confirmation, immediate);
    _nested_state = 0;
}

void CContinueGameDialog::PostTick()
{
    // The fader and the question are drawn every tick, even in state 0, so a dim that is fading
    // back and a question that is closing finish their motion.
    _fader.Render();
    _confirmation.Tick();
    if (_nested_state != 1)
        return;
    const int answer = _confirmation.GetResult();
    // Result 0 means the player has not answered yet; only 1 and 2 end the question.
    if (answer != 1 && answer != 2)
        return;
    _confirmation.SetResult(0);
    _fader.FadeInTo(0);
    EnableInput(true);
    _confirmation.Hide();
    _nested_state = 0;
    // Yes becomes result 4 for the owner. No just returns to the dialog with its input enabled
    // again.
    if (answer == 1)
        SetResult(4);
}

bool CContinueGameDialog::Load(const CXMLNode& node)
{
    // The same load pattern as the main dialog: both loads run, and either failure makes the
    // result false.
    bool loaded = CSlideableBaseDialog::Load(node.SelectNode("ContinueGameDialog"));
    loaded = _confirmation.Load(node.SelectNode("NewGameConfirmationDialog")) && loaded;
    _fader.Init(kDimSpeed);
    return loaded;
}

void CContinueGameDialog::ClearControls()
{
    CSlideableBaseDialog::ClearControls();
    _confirmation.ClearControls();
}

// With no question open, Escape waits until a dismissed question has fully left the screen. While
// the question is open, Escape is allowed only once it is fully shown and neither opening nor
// closing.
bool CContinueGameDialog::CanEscape() const
{
    if (_nested_state == 0)
        return !_confirmation.IsVisible();
    return _confirmation.IsShown() && !_confirmation.HasFlags(dfOpening | dfClosing);
}
