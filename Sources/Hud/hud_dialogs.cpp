/*
 * Drives two in-game dialogs. The pause dialog applies each volume slider move at once and saves
 * the settings only when it hides. Its menu button opens a leave-game question over a dimmed
 * layer, and PostTick polls that question's result each frame. The help dialog shows one of five
 * sections of pages. A page change plays a turn animation with optional particles and sound, and
 * EndDraw applies the new page only after the animation ends. An animated open or close plays its
 * own moving effect, and the base transition waits for it.
 */
#include "Hud/hud_dialogs.h"

#include <algorithm>
#include <array>

#include "Engine/engine_animation.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_button.h"
#include "Gui/gui_label.h"
#include "Gui/gui_panel.h"
#include "Gui/gui_sound.h"
#include "Gui/gui_trackbar.h"
#include "Project/Basis/Promotions.h"
#include "Project/Statistics/User.h"

namespace
{

// The dim layer's step per frame and how far it darkens the pause dialog behind the question.
constexpr int kDimSpeed = 4;
constexpr int kDimBehindQuestion = 64;

constexpr int kSections = 5;

std::string Numbered(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

void QueueSound(const std::string& alias)
{
    if (!alias.empty() && g_SoundManager)
        g_SoundManager->PlaySound(alias);
}

int PlayerEpoch()
{
    return g_User ? g_User->GetSlot().epoch : 0;
}

int PlayerTitle()
{
    return g_User ? g_User->GetTitleIndex() : 0;
}

} // namespace

void CLeaveGameDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    // Result 1 means leave and 3 means stay; the pause dialog's PostTick tests exactly these
    // values.
    if (control->GetId() == "ID_LEAVE")
        SetResult(1);
    else if (control->GetId() == "ID_CANCEL")
        SetResult(3);
}

bool CPauseDialog::Load(const CXMLNode& node)
{
    // The pause dialog and its question load from two child elements of the same node; only the
    // pause dialog's load decides the result.
    bool loaded = CSlideableBaseDialog::Load(node.SelectNode("PauseDialog"));
    _leave.Load(node.SelectNode("LeaveGameConfirmationDialog"));
    _dim.Init(kDimSpeed);
    return loaded;
}

void CPauseDialog::ClearControls()
{
    CSlideableBaseDialog::ClearControls();
    _leave.ClearControls();
}

void CPauseDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    const std::string& id = control->GetId();
    if (id == "ID_GAME")
        SetResult(2);
    else if (id == "ID_HELP")
        SetResult(4);
    else if (id == "ID_MENU")
    {
        _dim.FadeOut(_dim.GetAlpha(), kDimBehindQuestion);
        EnableInput(false);
        _leave.Open();
        // While the question is open, the pause dialog's own input is off and _confirmation is 1,
        // which PostTick and CanEscape test.
        _confirmation = 1;
    }
}

void CPauseDialog::OnValueChanged(CBaseControl* control)
{
    if (!IsShown())
        return;
    auto* bar = dynamic_cast<CMenuTrackBar*>(control);
    if (!bar)
        return;
    if (control->GetId() == "ID_SOUND")
        _settings.snd_vol = bar->GetPosition();
    else if (control->GetId() == "ID_MUSIC")
        _settings.mus_vol = bar->GetPosition();
    else
        return;
    // The new volume is heard at once but saved only when the dialog hides.
    ApplyVolumes();
}

void CPauseDialog::OnShow(bool immediate)
{
    CSlideableBaseDialog::OnShow(immediate);
    // Each showing starts from the saved settings and a closed question, so nothing from an
    // earlier showing carries over.
    SyncSettings();
    _leave.HideNow();
    _dim.FadeIn(0, 0);
    _confirmation = 0;
}

void CPauseDialog::OnHide(bool immediate)
{
    CSlideableBaseDialog::OnHide(immediate);
    // Back to play, to the help or out of the city's pause: an open question leaves with the dialog.
    if (_dim.IsVisible())
        _dim.FadeInTo(0);
    HideWithOwner(_leave, immediate);
    _confirmation = 0;
    ApplyVolumes();
    // The edited volumes are copied over the settings' data part and written out on every hide,
    // even if no slider moved.
    CSettings& settings = CSettings::Get();
    static_cast<SettingsData&>(settings) = _settings;
    settings.SaveOptions();
}

void CPauseDialog::PostTick()
{
    _dim.Render();
    _leave.Tick();
    if (_confirmation != 1)
        return;
    int answer = _leave.GetResult();
    // The result is consumed so an answer is acted on once; leaving closes the question before the
    // pause dialog reports 1.
    _leave.SetResult(0);
    if (answer == 1)
    {
        CloseConfirmation();
        SetResult(1);
    }
    else if (answer == 3)
        CloseConfirmation();
}

bool CPauseDialog::CanEscape() const
{
    // With no question open, escape waits until the question has fully hidden; with it open,
    // escape works only while it is fully shown and neither opening nor closing.
    if (_confirmation == 0)
        return !_leave.IsVisible();
    return _leave.IsShown() && !_leave.HasFlags(dfOpening | dfClosing);
}

void CPauseDialog::SyncSettings()
{
    _settings = CSettings::Get();
    // Both sliders must exist; each position is clamped to its slider's range.
    GetControl<CMenuTrackBar>("ID_SOUND")->SetPosition(_settings.snd_vol);
    GetControl<CMenuTrackBar>("ID_MUSIC")->SetPosition(_settings.mus_vol);
}

void CPauseDialog::ApplyVolumes() const
{
    if (g_SoundKeeper)
        g_SoundKeeper->SetVolumes(_settings.mus_vol, _settings.snd_vol);
}

void CPauseDialog::CloseConfirmation()
{
    _dim.FadeInTo(0);
    EnableInput(true);
    _leave.Hide();
    _confirmation = 0;
}

void CHelpEffect::Load(const CXMLNode& node)
{
    _graphics = GraphicsDesc();
    if (node.IsValid())
        LoadGraphicsDesc(node, _graphics);
    auto read = [&node](const char* name)
    { return node.IsValid() ? node.GetAttributeFloat(name, 0.0f) : 0.0f; };
    _start = FloatPoint(read("start_x"), read("start_y"));
    _end = FloatPoint(read("end_x"), read("end_y"));
    _start_size = FloatPoint(read("start_size_x"), read("start_size_y"));
    _end_size = FloatPoint(read("end_size_x"), read("end_size_y"));
    int frames = 0;
    if (!_graphics.texture.empty())
    {
        CSprite probe;
        probe.SetGraphicsAt(0, 0, _graphics);
        frames = probe.GetAnimation().GetTotalDelay();
    }
    // Motion and growth are spread over the animation's total delay: x 100 to x 300 over 50 frames
    // moves 4 pixels a frame; with no frames the whole move happens in one frame.
    const float n = static_cast<float>(frames > 0 ? frames : 1);
    _step = FloatPoint((_end.x - _start.x) / n, (_end.y - _start.y) / n);
    _grow = FloatPoint((_end_size.x - _start_size.x) / n, (_end_size.y - _start_size.y) / n);
    _sprite.reset();
    _state = kReady;
}

void CHelpEffect::Start()
{
    // A new sprite for each start, so an effect can run again after it finished.
    _sprite = std::make_shared<CSprite>();
    if (!_graphics.texture.empty())
        _sprite->Set(_start.x, _start.y, _graphics, false);
    _sprite->SetPos(_start.x, _start.y);
    _sprite->SetSize(_start_size.x, _start_size.y);
    _sprite->PlayAnimation(1);
    _state = kRunning;
}

void CHelpEffect::Draw()
{
    if (_state != kRunning || !_sprite)
        return;
    // Moves and grows by one step per drawn frame, and returns to ready once the animation stops.
    _sprite->MoveBy(_step.x, _step.y);
    _sprite->Inflate(_grow.x, _grow.y);
    _sprite->Draw();
    if (!_sprite->IsAnimationPlaying())
        _state = kReady;
}

CGameHelpDialog::CGameHelpDialog() = default;
CGameHelpDialog::~CGameHelpDialog() = default;

bool CGameHelpDialog::Load(const CXMLNode& node)
{
    if (!CBaseDialog::Load(node))
        return false;
    _open_effect.Load(node.SelectNode("OpenEffect"));
    _close_effect.Load(node.SelectNode("CloseEffect"));
    FloatPoint origin;
    FloatPoint corner;
    // Page turns are placed relative to the top-left corner of the controls' bounds.
    GetControlsBounds(origin, corner);
    LoadPageTurn(node.SelectNode("PageBackwardEffect"), origin, _backward);
    LoadPageTurn(node.SelectNode("PageForwardEffect"), origin, _forward);
    _pages = nullptr;
    _shown_page = 0;
    _target_page = 0;
    return true;
}

void CGameHelpDialog::LoadPageTurn(const CXMLNode& node, const FloatPoint& origin, PageTurn& turn)
{
    turn = PageTurn();
    GraphicsDesc graphics;
    if (node.IsValid())
        LoadGraphicsDesc(node, graphics);
    auto read = [](const CXMLNode& n, const char* name)
    { return n.IsValid() ? n.GetAttributeFloat(name, 0.0f) : 0.0f; };
    // A sprite is made even for a missing element, so turn sprites can always be queried and
    // stopped; sizes and offsets are truncated to whole pixels, 12.7 becoming 12.
    turn.sprite = std::make_shared<CSprite>();
    if (!graphics.texture.empty())
        turn.sprite->Set(0, 0, graphics, false);
    turn.sprite->SetSize(static_cast<float>(static_cast<int>(read(node, "scale_to_x"))),
                         static_cast<float>(static_cast<int>(read(node, "scale_to_y"))));
    turn.sprite->SetPos(static_cast<float>(static_cast<int>(origin.x + read(node, "offset_x"))),
                        static_cast<float>(static_cast<int>(origin.y + read(node, "offset_y"))));
    turn.sprite->StopAnimation();
    if (!node.IsValid())
        return;
    CXMLNode pyro = node.SelectNode("pyro");
    if (pyro.IsValid())
    {
        turn.pyro_alias = pyro.GetAttribute("alias", "");
        turn.emitter = FloatPoint(origin.x + read(pyro, "offset_x"), origin.y + read(pyro, "offset_y"));
        turn.drift = FloatPoint(read(pyro, "speed_x"), read(pyro, "speed_y"));
        // Particles exist only when the pyro element names an alias; the emitter is the origin
        // plus its offset, and the drift is added each frame while the turn plays.
        if (!turn.pyro_alias.empty())
            turn.pyro = std::make_unique<CPyro2>();
    }
    CXMLNode sound = node.SelectNode("sound");
    if (sound.IsValid())
        turn.sound = sound.GetAttribute("alias", "");
}

void CGameHelpDialog::ClearControls()
{
    CBaseDialog::ClearControls();
    _pages = nullptr;
    for (PageTurn* turn : {&_backward, &_forward})
    {
        turn->pyro.reset();
        turn->sprite.reset();
    }
}

void CGameHelpDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    const std::string& id = control->GetId();
    if (id == "ID_CONTINUE")
        SetResult(1);
    else if (id == "ID_EXIT")
        SetResult(2);
    else if (id == "ID_FORWARD" || id == "ID_BACKWARD")
    {
        // A second press while the page still turns is dropped: one press, one page.
        if (_target_page == _shown_page)
            GoToPage(_shown_page + (id == "ID_FORWARD" ? 1 : -1), false);
    }
    else
    {
        for (int n = 1; n <= kSections; ++n)
            if (id == Numbered("ID_GOTO_", n))
                SelectSection(n);
    }
}

void CGameHelpDialog::OnShow(bool immediate)
{
    // An animated open hands drawing to the open effect through dfOwnDraw; either way the help
    // opens at section 1 with no turn playing.
    if (!immediate)
    {
        _open_effect.Start();
        SetFlags(dfOwnDraw);
    }
    SelectSection(1);
    StopTurns();
}

void CGameHelpDialog::OnHide(bool immediate)
{
    if (!immediate)
    {
        _close_effect.Start();
        SetFlags(dfOwnDraw);
    }
    StopTurns();
}

void CGameHelpDialog::UpdateTransition()
{
    // The base transition is held back while either effect runs, and dfOwnDraw is cleared once it
    // may go on.
    if (_open_effect.IsRunning() || _close_effect.IsRunning())
        return;
    if (HasFlags(dfOpening | dfClosing))
        ClearFlags(dfOwnDraw);
    CBaseDialog::UpdateTransition();
}

void CGameHelpDialog::DrawOverlay()
{
    if (_open_effect.IsRunning())
    {
        _open_effect.Draw();
        return;
    }
    if (_close_effect.IsRunning())
    {
        _close_effect.Draw();
        return;
    }
    // Only one turn sprite is drawn, the backward one first; then only the first turn with live
    // particles renders them, drifting them only while its sprite still animates.
    if (_backward.sprite->IsAnimationPlaying())
        _backward.sprite->Draw();
    else if (_forward.sprite->IsAnimationPlaying())
        _forward.sprite->Draw();
    for (PageTurn* turn : {&_backward, &_forward})
    {
        if (!turn->pyro || !turn->pyro->HasEmitters())
            continue;
        turn->pyro->Render();
        if (turn->sprite->IsAnimationPlaying())
            turn->pyro->OffsetAll(turn->drift.x, turn->drift.y);
        break;
    }
}

void CGameHelpDialog::EndDraw()
{
    // A page set without immediate waits here until the turn animation ends, so the old page stays
    // visible during the turn.
    if (!IsTurning() && _target_page != _shown_page)
        ApplyPage();
}

bool CGameHelpDialog::IsTurning() const
{
    return _backward.sprite->IsAnimationPlaying() || _forward.sprite->IsAnimationPlaying();
}

void CGameHelpDialog::SelectSection(int section)
{
    for (int n = 1; n <= kSections; ++n)
    {
        if (auto* pages = FindControl<CMenuPageControl>(Numbered("ID_PAGES_", n)))
            pages->SetVisible(n == section);
        if (auto* mark = FindControl<CMenuImage>(Numbered("ID_SELECT_", n)))
            mark->SetVisible(n == section);
    }
    _pages = FindControl<CMenuPageControl>(Numbered("ID_PAGES_", section));
    // Sections 1 to 3 open at a default page chosen by epoch or title; the others open at page 0.
    int page = 0;
    if (section == 1 && g_ShopInfo)
        page = g_ShopInfo->GetHelpDefaultPage01(PlayerEpoch());
    else if (section == 2 && g_Promotions)
        page = g_Promotions->GetHelpDefaultPage(PlayerTitle());
    else if (section == 3 && g_ShopInfo)
        page = g_ShopInfo->GetHelpDefaultPage03(PlayerEpoch());
    GoToPage(page, true);
}

int CGameHelpDialog::CountPages() const
{
    int count = _pages->GetPageCount();
    const std::string& id = _pages->GetId();
    // With 8 pages, a limit of 0 gives 1 page and a limit of 5 gives 5; sections without a limit,
    // or without the service, use every page.
    int limit = -1;
    if (id == "ID_PAGES_1" && g_ShopInfo)
        limit = g_ShopInfo->GetHelpLimit01(PlayerEpoch());
    else if (id == "ID_PAGES_2" && g_Promotions)
        limit = g_Promotions->GetHelpLimit(PlayerTitle());
    else if (id == "ID_PAGES_3" && g_ShopInfo)
        limit = g_ShopInfo->GetHelpLimit03(PlayerEpoch());
    else
        return count;
    // A section always opens at least its first page, whatever the rank allows.
    return std::min(count, std::max(limit, 1));
}

void CGameHelpDialog::GoToPage(int page, bool immediate)
{
    _target_page = page;
    if (_pages)
    {
        const int count = CountPages();
        // With 4 pages a request for page 5 becomes 3, which disables forward; with no pages the
        // target is 0 and both arrows are disabled.
        _target_page = std::max(0, std::min(_target_page, count - 1));
        if (auto* forward = FindControl<CMenuButton>("ID_FORWARD"))
            forward->SetEnabled(_target_page + 1 < count);
        if (auto* backward = FindControl<CMenuButton>("ID_BACKWARD"))
            backward->SetEnabled(_target_page != 0);
    }
    if (immediate)
        ApplyPage();
    else if (_target_page > _shown_page)
        StartTurn(_forward);
    else if (_target_page < _shown_page)
        StartTurn(_backward);
}

void CGameHelpDialog::StartTurn(PageTurn& turn)
{
    turn.sprite->PlayAnimation(1);
    if (turn.pyro)
    {
        // Particles from an earlier turn are cleared before the new emitter is added at the stored
        // point.
        turn.pyro->Clear();
        turn.pyro->AddEmitter(turn.pyro_alias, static_cast<int>(turn.emitter.x),
                              static_cast<int>(turn.emitter.y));
    }
    QueueSound(turn.sound);
}

void CGameHelpDialog::StopTurns()
{
    for (PageTurn* turn : {&_backward, &_forward})
    {
        // Stopping leaves any pending page in place, so the next EndDraw applies it at once.
        turn->sprite->StopAnimation();
        if (CSprite* shadow = turn->sprite->GetShadow())
            shadow->StopAnimation();
    }
}

void CGameHelpDialog::ApplyPage()
{
    // A target outside the section's real page count is not set, but it still becomes the shown
    // page.
    if (_pages && _target_page >= 0 && _target_page < _pages->GetPageCount())
        _pages->SetPage(static_cast<unsigned>(_target_page));
    for (PageTurn* turn : {&_backward, &_forward})
        if (turn->pyro)
            turn->pyro->Clear();
    _shown_page = _target_page;
}
