/*
 * Runs the epoch selector scene, whose dialog has a row of pictures, titles, a highlight and a
 * button for each epoch listed in g_EpochControlIds. The scene prepares the dialog for a new game,
 * the next epoch or a restart, then goes through cross states: crsStart fades the screen in,
 * crsEpochChange starts the dialog's unlocking fade when the preparation asked for one, and
 * crsFinish fades out and ends the scene. The dialog animates in Update only while _step_armed is
 * set, and each step sets it again while some alpha still moves. The scene takes the dialog's
 * answer once and picks the next scene and game state from it.
 */
#include "Menu/menu_selector.h"

#include "Engine/engine_helpers.h"
#include "Platform/plat_keys.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_button.h"
#include "Gui/gui_label.h"
#include "Menu/menu_city.h"
#include "Menu/menu_menu.h"
#include "Project/Basis/SceneServices.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"

// Cleared by the scene's destructor when it points at that scene.
CSelectorScene* g_SelectorScene = nullptr;

// The row with index -1 ends the table: each loop over it stops there.
const std::array<EpochControlIds, 8> g_EpochControlIds{{
    {0, "ID_EPOCH_BUTTON_0", "ID_EPOCH_DISABLE_0", "ID_EPOCH_ENABLE_0", "ID_EPOCH_ACTIVE_0",
     "ID_EPOCH_TITLE_DISABLE_0", "ID_EPOCH_TITLE_0", "ID_ACTIVATE_EFFECT_0"},
    {1, "ID_EPOCH_BUTTON_1", "ID_EPOCH_DISABLE_1", "ID_EPOCH_ENABLE_1", "ID_EPOCH_ACTIVE_1",
     "ID_EPOCH_TITLE_DISABLE_1", "ID_EPOCH_TITLE_1", "ID_ACTIVATE_EFFECT_1"},
    {2, "ID_EPOCH_BUTTON_2", "ID_EPOCH_DISABLE_2", "ID_EPOCH_ENABLE_2", "ID_EPOCH_ACTIVE_2",
     "ID_EPOCH_TITLE_DISABLE_2", "ID_EPOCH_TITLE_2", "ID_ACTIVATE_EFFECT_2"},
    {3, "ID_EPOCH_BUTTON_3", "ID_EPOCH_DISABLE_3", "ID_EPOCH_ENABLE_3", "ID_EPOCH_ACTIVE_3",
     "ID_EPOCH_TITLE_DISABLE_3", "ID_EPOCH_TITLE_3", "ID_ACTIVATE_EFFECT_3"},
    {4, "ID_EPOCH_BUTTON_4", "ID_EPOCH_DISABLE_4", "ID_EPOCH_ENABLE_4", "ID_EPOCH_ACTIVE_4",
     "ID_EPOCH_TITLE_DISABLE_4", "ID_EPOCH_TITLE_4", "ID_ACTIVATE_EFFECT_4"},
    {5, "ID_EPOCH_BUTTON_5", "ID_EPOCH_DISABLE_5", "ID_EPOCH_ENABLE_5", "ID_EPOCH_ACTIVE_5",
     "ID_EPOCH_TITLE_DISABLE_5", "ID_EPOCH_TITLE_5", "ID_ACTIVATE_EFFECT_5"},
    {6, "ID_EPOCH_BUTTON_6", "ID_EPOCH_DISABLE_6", "ID_EPOCH_ENABLE_6", "ID_EPOCH_ACTIVE_6",
     "ID_EPOCH_TITLE_DISABLE_6", "ID_EPOCH_TITLE_6", "ID_ACTIVATE_EFFECT_6"},
    {-1, "", "", "", "", "", "", ""},
}};

namespace
{

// Alpha a frame of the epoch-change fade and of the ring moving to a chosen epoch.
constexpr int kChangeStep = 2;
constexpr int kActivateStep = 5;
// The music fade on entering and the fade on leaving both take this many milliseconds.
constexpr int kMusicFadeMs = 1500;

// The row of an epoch, or null for one outside the table.
const EpochControlIds* RowOf(int epoch)
{
    // Linear search; the first row with a matching index wins.
    for (const EpochControlIds& row : g_EpochControlIds)
    {
        if (row.index < 0)
            break;
        if (row.index == epoch)
            return &row;
    }
    return nullptr;
}

// The pictures and titles of a row fade through one small interface, whichever kind holds the alpha.
class AlphaControl
{
public:
    // Both kinds are looked up under one id; a kind that is not found stays null.
    AlphaControl(const CBaseDialog& dialog, const char* id)
        : _image(dialog.FindControl<CMenuImage>(id)), _label(dialog.FindControl<CMenuLabel>(id))
    {
    }

    int Get() const
    {
        // When both kinds are found, the image's alpha is the one read.
        if (_image)
            return static_cast<int>(_image->GetSprite().GetAlpha(0));
        if (_label)
            return static_cast<int>(_label->GetLabel().GetAlpha());
        return 0;
    }
    void Set(int alpha) const
    {
        if (_image)
            _image->SetAlpha(alpha);
        if (_label)
            _label->GetLabel().SetAlpha(static_cast<std::uint32_t>(alpha));
    }
    void Show(bool visible) const
    {
        if (_image)
            _image->SetVisible(visible);
        if (_label)
            _label->SetVisible(visible);
    }
    // Loses `step` while above `step - 1`, else is hidden; true when the alpha moved.
    bool FadeOut(int step) const
    {
        // A control of neither kind reports no movement, so it never keeps a fade running.
        if (!_image && !_label)
            return false;
        const int alpha = Get();
        // The test is alpha >= step, so the alpha never goes below 0: with step 2, 3 goes to 1,
        // and at 1 the control is hidden instead.
        if (alpha > step - 1)
        {
            Set(alpha - step);
            return true;
        }
        Show(false);
        return false;
    }
    // Gains `step` while below `256 - step`; true when the alpha moved.
    bool FadeIn(int step) const
    {
        if (!_image && !_label)
            return false;
        const int alpha = Get();
        // With step 2 a fade from 0 stops at 254; with step 5 it reaches 255.
        if (alpha < 256 - step)
        {
            Set(alpha + step);
            return true;
        }
        return false;
    }

private:
    CMenuImage* _image;
    CMenuLabel* _label;
};

} // namespace

void CSelectEpochDialog::OnClick(CBaseControl* control)
{
    if (!IsShown() || !control)
        return;
    const std::string& id = control->GetId();
    // These three answer 1 and the back and menu buttons answer 3; the layout decides which of
    // them are visible.
    if (id == "ID_START" || id == "ID_CONTINUE" || id == "ID_RESTART")
    {
        SetResult(1);
        return;
    }
    if (id == "ID_BACK" || id == "ID_MENU")
    {
        SetResult(3);
        return;
    }
    // Any other id is tried against the epoch buttons.
    for (const EpochControlIds& row : g_EpochControlIds)
    {
        if (row.index < 0)
            break;
        if (id == row.button)
        {
            SelectEpoch(row.index);
            return;
        }
    }
}

void CSelectEpochDialog::DrawOverlay()
{
    if (_effect)
        _effect->Render();
}

bool CSelectEpochDialog::Load(const CXMLNode& node)
{
    if (!CBaseDialog::Load(node))
        return false;
    _effects.clear();
    // Effects are kept by their "id" attribute; a repeated id keeps the last one read.
    CXMLNodeList effects = node.SelectNodes("ActivateEffect");
    for (int i = 0; i < effects.GetCount(); ++i)
    {
        const CXMLNode effect = effects[i];
        ActivateEffectDesc desc;
        desc.pyro = effect.GetAttribute("pyro", "");
        desc.left = effect.GetAttributeFloat("left", 0.0f);
        desc.top = effect.GetAttributeFloat("top", 0.0f);
        _effects[effect.GetAttribute("id", "")] = desc;
    }
    const CXMLNode sound = node.SelectNode("Sound");
    // Without a "Sound" element no sound plays on an epoch change.
    _change_sound = sound.IsValid() ? sound.GetAttribute("epoch_change", "") : std::string();
    _prev_epoch = 0;
    _epoch = 0;
    _choice = false;
    _change_pending = false;
    _changing = false;
    _activating = false;
    // With epoch 0 as both previous and current, row 0 lays out open and highlighted.
    LayoutNewGame();
    return true;
}

void CSelectEpochDialog::Update()
{
    // Nothing animates until SelectEpoch or StartEpochChange arms a step.
    if (!_step_armed)
        return;
    _step_armed = false;
    // An epoch change runs before any highlight move; each keeps the step armed only while some
    // alpha moved, and once nothing moves the effect is dropped and the animation ends.
    if (_changing)
    {
        if (StepChange())
            _step_armed = true;
        else
        {
            _effect.reset();
            _changing = false;
        }
    }
    else if (_activating)
    {
        if (StepActivate())
            _step_armed = true;
        else
        {
            _effect.reset();
            _activating = false;
        }
    }
}

bool CSelectEpochDialog::StepChange()
{
    // Unlocks the current row: its locked picture and title fade out while the open ones fade in,
    // 2 a frame; the locked picture, starting at 255, is hidden after 128 frames.
    const EpochControlIds* now = RowOf(_epoch);
    if (!now)
        return false;
    const bool moved = _prev_epoch != _epoch;
    bool changed = false;
    // The highlight moves from the previous row only when the epoch differs; on a restart it
    // stays.
    if (moved)
        if (const EpochControlIds* before = RowOf(_prev_epoch))
            changed |= AlphaControl(*this, before->highlight).FadeOut(kChangeStep);
    changed |= AlphaControl(*this, now->locked).FadeOut(kChangeStep);
    changed |= AlphaControl(*this, now->locked_title).FadeOut(kChangeStep);
    changed |= AlphaControl(*this, now->open).FadeIn(kChangeStep);
    changed |= AlphaControl(*this, now->open_title).FadeIn(kChangeStep);
    if (moved)
        changed |= AlphaControl(*this, now->highlight).FadeIn(kChangeStep);
    // True while anything moved this frame, which keeps Update stepping.
    return changed;
}

// Cross-fades the highlight between the previous and the current row at 5 a frame: the old one
// goes from 255 to 0 in 51 frames and is hidden on the next.
bool CSelectEpochDialog::StepActivate()
{
    bool changed = false;
    if (const EpochControlIds* before = RowOf(_prev_epoch))
        changed |= AlphaControl(*this, before->highlight).FadeOut(kActivateStep);
    if (const EpochControlIds* now = RowOf(_epoch))
        changed |= AlphaControl(*this, now->highlight).FadeIn(kActivateStep);
    return changed;
}

void CSelectEpochDialog::LayoutRows()
{
    // p is the last epoch shown as reached; with p = 2 and no choice, rows 0 to 2 show open
    // pictures and titles, rows 3 to 6 locked ones, and only row 2 shows its highlight.
    const int p = _prev_epoch;
    for (const EpochControlIds& row : g_EpochControlIds)
    {
        if (row.index < 0)
            break;
        const int i = row.index;
        const AlphaControl locked(*this, row.locked), open(*this, row.open), highlight(*this, row.highlight);
        const AlphaControl lockedTitle(*this, row.locked_title), openTitle(*this, row.open_title);
        auto* button = FindControl<CMenuButton>(row.button);
        // In choice mode the buttons take the pictures' place, and a button is enabled only for an
        // epoch the user has a start for.
        if (_choice)
        {
            if (button)
            {
                button->SetVisible(true);
                button->SetEnabled(g_User && g_User->HasEpochStart(i));
            }
            locked.Show(false);
            open.Show(false);
            lockedTitle.Show(false);
            openTitle.Show(false);
        }
        else
        {
            if (button)
                button->SetVisible(false);
            locked.Show(i > p);
            locked.Set(255);
            open.Show(i <= p);
            open.Set(255);
            lockedTitle.Show(i > p);
            openTitle.Show(i <= p);
        }
        highlight.Show(i == p);
        // Every highlight is reset to full alpha; a hidden one keeps it until shown.
        highlight.Set(255);
    }
}

void CSelectEpochDialog::ShowButtons(bool back, bool start, bool menu, bool cont, bool restart)
{
    const std::pair<const char*, bool> buttons[] = {{"ID_BACK", back},
                                                    {"ID_START", start},
                                                    {"ID_MENU", menu},
                                                    {"ID_CONTINUE", cont},
                                                    {"ID_RESTART", restart}};
    // Buttons the dialog lacks are skipped.
    for (const auto& [id, visible] : buttons)
        if (CBaseControl* button = FindControl(id))
            button->SetVisible(visible);
}

void CSelectEpochDialog::ClearControls()
{
    // The effect is dropped before the controls it is drawn over are cleared.
    _effect.reset();
    CBaseDialog::ClearControls();
}

void CSelectEpochDialog::StartEffect()
{
    _effect.reset();
    // The current epoch's row names the effect; with no "ActivateEffect" of that id, none is
    // drawn.
    const EpochControlIds* row = RowOf(_epoch);
    if (!row)
        return;
    const auto found = _effects.find(row->effect);
    if (found == _effects.end())
        return;
    _effect = std::make_shared<CPyro2>();
    _effect->AddEmitter(found->second.pyro, static_cast<int>(found->second.left),
                        static_cast<int>(found->second.top));
}

void CSelectEpochDialog::LayoutNewGame()
{
    // Previous equal to current, so no highlight will move and no change is pending.
    _prev_epoch = _epoch;
    LayoutRows();
    _effect.reset();
    _change_pending = false;
    _changing = false;
    _activating = false;
    _step_armed = false;
    ShowButtons(true, true, false, false, false);
}

void CSelectEpochDialog::LayoutNextEpoch()
{
    _choice = false;
    // The rows lay out one epoch back, so for epoch 3 row 3 shows locked and the highlight sits on
    // row 2; the change then opens row 3 and moves the highlight to it.
    _prev_epoch = _epoch - 1;
    LayoutRows();
    _change_pending = true;
    _changing = false;
    _activating = false;
    _step_armed = false;
    StartEffect();
    ShowButtons(false, false, true, true, false);
}

void CSelectEpochDialog::LayoutRestart()
{
    _choice = false;
    // Previous equal to current: the change reopens the row without moving the highlight.
    _prev_epoch = _epoch;
    LayoutRows();
    _change_pending = true;
    _changing = false;
    _activating = false;
    _step_armed = false;
    StartEffect();
    ShowButtons(false, false, true, false, true);
}

void CSelectEpochDialog::StartEpochChange()
{
    // Runs once per layout: only LayoutNextEpoch and LayoutRestart set _change_pending.
    if (!_change_pending)
        return;
    _change_pending = false;
    if (const EpochControlIds* row = RowOf(_epoch))
    {
        // The open picture always starts from 0; the title and highlight start from 0 when the
        // highlight moves, and from 255 on a restart, where FadeIn then leaves them as they are.
        const int from = _prev_epoch != _epoch ? 0 : 255;
        const AlphaControl open(*this, row->open), openTitle(*this, row->open_title),
            highlight(*this, row->highlight);
        open.Set(0);
        open.Show(true);
        openTitle.Set(from);
        openTitle.Show(true);
        highlight.Set(from);
        highlight.Show(true);
    }
    _step_armed = true;
    if (g_SoundManager && !_change_sound.empty())
        g_SoundManager->PlaySound(_change_sound);
    _changing = true;
}

void CSelectEpochDialog::SelectEpoch(int epoch)
{
    // A highlight move still running is finished at once, the old highlight hidden and the current
    // one at full alpha, before a new one starts.
    if (_activating)
    {
        if (const EpochControlIds* before = RowOf(_prev_epoch))
            AlphaControl(*this, before->highlight).Show(false);
        if (const EpochControlIds* now = RowOf(_epoch))
            AlphaControl(*this, now->highlight).Set(255);
        _activating = false;
    }
    _prev_epoch = _epoch;
    _epoch = epoch;
    // Choosing the epoch already chosen changes nothing more.
    if (epoch == _prev_epoch)
        return;
    if (const EpochControlIds* row = RowOf(epoch))
    {
        const AlphaControl highlight(*this, row->highlight);
        // The new highlight starts invisible and StepActivate raises it while the old one fades.
        highlight.Set(0);
        highlight.Show(true);
    }
    _step_armed = true;
    _activating = true;
}

CSelectorScene::CSelectorScene() : AScene(kSelectorAlias) {}

CSelectorScene::~CSelectorScene()
{
    if (g_SelectorScene == this)
        g_SelectorScene = nullptr;
}

bool CSelectorScene::Init()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Initializing SELECTOR...");
    GetLog().Info("Creating interface panels:");
    {
        CXMLFile file(kDialogsSelectorFile);
        GetLog().Info("selector dialog...");
        _dialog.Load(file.SelectNode("//Dialogs/SelectorDialog"));
    }
    _fader.Init(4);
    GetLog().InfoBold("SELECTOR initialized.");
    return true;
}

void CSelectorScene::Destroy()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Destroying SELECTOR...");
    GetLog().Info("Destroying interface panels:");
    GetLog().Info("selector dialog...");
    _dialog.ClearControls();
    GetLog().InfoBold("SELECTOR destroyed.");
}

void CSelectorScene::PrepareNewGame()
{
    _dialog.SetEpoch(0);
    // Choice mode, with a button for each epoch, when the profile's w_param_1 is above zero.
    _dialog.SetChoice(g_User && g_User->GetProfileData().w_param_1 > 0);
    _dialog.LayoutNewGame();
    _back_alias = kMenuAlias;
    _start_alias = kGameSceneAlias;
    _next_level = false;
    _new_game = true;
    _to_city = false;
    _auto_change = false;
}

void CSelectorScene::PrepareNextEpoch()
{
    // With the city shop all complete, the next epoch is shown and started as a new level in the
    // game scene; otherwise the same epoch is shown and the player goes back to the city.
    const bool all_complete = g_CityScene && g_CityScene->GetShop().IsAllComplete();
    const int epoch = g_User ? g_User->GetSlot().epoch : 0;
    _dialog.SetEpoch(all_complete ? epoch + 1 : epoch);
    _dialog.LayoutNextEpoch();
    _back_alias = kMenuAlias;
    _start_alias = all_complete ? kGameSceneAlias : kCitySceneAlias;
    _next_level = all_complete;
    _new_game = false;
    _to_city = false;
    _auto_change = true;
}

void CSelectorScene::PrepareRestart()
{
    const int epoch = g_User ? g_User->GetSlot().epoch : 0;
    _dialog.SetEpoch(epoch);
    _dialog.LayoutRestart();
    _back_alias = kMenuAlias;
    // Epoch 0 restarts in the game scene; later epochs in the city.
    _start_alias = epoch > 0 ? kCitySceneAlias : kGameSceneAlias;
    _new_game = false;
    _to_city = true;
    _auto_change = true;
}

void CSelectorScene::OnEnter()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Entering SELECTOR loop...");
    StartMusic();
    _next_scene_alias.clear();
    SetExitCode(seRunning);
    _exit_state = sesNone;
    _mode = smChoose;
    // The screen fades in before the player can choose.
    StartCrossState(crsStart);
}

void CSelectorScene::OnLeave()
{
    // The music fades over kMusicFadeMs as the scene is left.
    if (g_SoundManager)
        g_SoundManager->FadeMusic(_music, kMusicFadeMs, 0);
    GetLog().InfoBold("Leaving SELECTOR loop.");
}

void CSelectorScene::StartMusic()
{
    // The selector keeps whatever the player hears: the menu's or the city's music goes on.
    if (g_User)
        _music = g_User->GetPlayingMusic();
    if (g_SoundManager)
        g_SoundManager->PlayMusic(_music, kMusicFadeMs, 100);
}

void CSelectorScene::OnFrame()
{
    // The answer is handled first, so a click can start crsFinish on the same frame.
    HandleDialog();
    // A running cross state is advanced here; its start step already ran in StartCrossState.
    if (_cross_state != 0)
        RunCrossState(_cross_state, false);
    // The fader is drawn after the dialog work, over the scene.
    _fader.Render();
    if (g_SoundManager)
        g_SoundManager->Update();
}

void CSelectorScene::OnKeyDown(int virtualKey)
{
    // The flag is true only while finishing toward the game scene.
    HandEscToLevel(virtualKey, _cross_state == crsFinish && _next_scene_alias == kGameSceneAlias);
}

void CSelectorScene::HandleDialog()
{
    // Nothing is done on a frame where Tick returns false.
    if (!_dialog.Tick())
        return;
    // Reset at once so each answer is acted on once: 1 goes on to _start_alias, 3 back to
    // _back_alias, and any other answer changes nothing.
    const int result = _dialog.GetResult();
    _dialog.SetResult(0);
    if (result == 1)
    {
        if (_new_game)
        {
            // A new game starts at the chosen epoch; an epoch above 0 goes to the city shop
            // instead of the game scene.
            g_User->StartAtEpoch(_dialog.GetEpoch());
            CGameSlot& slot = g_User->GetSlot();
            if (slot.epoch > 0)
            {
                // A saved epoch start opens in the city shop with its level already played: the game is
                // under way there, so the application must not advance it before the shop does.
                slot.game_state = ugsPlaying;
                slot.play_state = upsInCity;
            }
            NotifyGameChanged(*g_User);
            // The game is saved under "current_game" before the scene changes.
            g_User->SaveGame(*g_Profiles, "current_game");
            if (slot.epoch > 0)
            {
                _start_alias = kCitySceneAlias;
                SendToCityShop();
            }
            _exit_state = sesStartGame;
        }
        else if (_to_city)
        {
            SendToCityShop();
            _exit_state = sesStartGame;
        }
        else if (_next_level)
            _exit_state = sesNextLevel;
        // With none of the three flags set, the exit state stays sesNone and only the scene
        // changes, as when the next epoch goes back to the city.
        _next_scene_alias = _start_alias;
    }
    else if (result == 3)
        _next_scene_alias = _back_alias;
    else
        return;
    StartCrossState(crsFinish);
}

void CSelectorScene::SendToCityShop()
{
    // The city reads these as the scene it was called from and the state it opens in.
    g_GameVariables->SetString("city_caller_scene", kGameSceneAlias);
    g_GameVariables->SetInt("city_start_state", 4);
}

void CSelectorScene::StartCrossState(int id)
{
    // A new crossing is refused while one runs, and ids outside the table are ignored.
    if (_cross_state != 0 || id <= 0 || id >= crsCount)
        return;
    // _prev_mode keeps the last mode that was not a crossing.
    if (_mode != smCross)
        _prev_mode = _mode;
    _mode = smCross;
    _cross_state = id;
    // The start step runs at once, on the same frame.
    RunCrossState(id, true);
}

void CSelectorScene::SetMode(ESelectorMode mode)
{
    if (_mode != smCross)
        _prev_mode = _mode;
    _mode = mode;
    // Clearing _cross_state ends any crossing.
    _cross_state = 0;
}

void CSelectorScene::RunCrossState(int id, bool start)
{
    switch (id)
    {
    case crsStart:
        CrossStart(start);
        break;
    case crsEpochChange:
        CrossEpochChange(start);
        break;
    case crsFinish:
        CrossFinish(start);
        break;
    default:
        break;
    }
}

void CSelectorScene::CrossStart(bool start)
{
    int& step = _step[crsStart];
    if (start)
    {
        GetLog().Info("Start selector cross-state: %s", "crsStart");
        _fader.FadeIn(255, 0);
        _dialog.ShowNow();
        // The dialog stands in place at once but takes no input while the screen fades.
        _dialog.EnableInput(false);
        step = 1;
        return;
    }
    // Waits for the fader to go idle.
    if (step != 1 || !_fader.IsIdle())
        return;
    step = 0;
    // Cleared first, since StartCrossState refuses while a crossing runs.
    _cross_state = 0;
    // The next epoch and a restart go on to the change; a new game gets input at once.
    if (_auto_change)
        StartCrossState(crsEpochChange);
    else
    {
        _dialog.EnableInput(true);
        SetMode(smChoose);
    }
}

void CSelectorScene::CrossEpochChange(bool start)
{
    int& step = _step[crsEpochChange];
    if (start)
    {
        GetLog().Info("Start selector cross-state: %s", "crsEpochChange");
        _dialog.StartEpochChange();
        step = 1;
        return;
    }
    // Ends on the frame after it starts: the dialog's fade is not waited for, so the player has
    // input while the row still unlocks.
    if (step != 1)
        return;
    step = 0;
    _cross_state = 0;
    _dialog.EnableInput(true);
    SetMode(smChoose);
}

void CSelectorScene::CrossFinish(bool start)
{
    int& step = _step[crsFinish];
    if (start)
    {
        GetLog().Info("Start selector cross-state: %s", "crsFinish");
        _fader.FadeOutTo(255);
        // Input goes off with the fade, so nothing more can be clicked.
        _dialog.EnableInput(false);
        step = 1;
        return;
    }
    if (step != 1 || !_fader.IsIdle())
        return;
    step = 0;
    // Once the fader is idle the dialog is hidden at once and the scene asks to move on to
    // _next_scene_alias.
    _dialog.HideNow();
    _cross_state = 0;
    SetExitCode(seNextScene);
}
