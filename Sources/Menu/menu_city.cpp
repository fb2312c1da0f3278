/*
 * Runs the city scene shown between levels: a shop where the player buys constructions epoch by
 * epoch, a relax dialog, the lent pause and help dialogs, epoch fireworks and two endings. Each
 * frame, OnFrame scrolls and updates the city and then takes the dialogs' results, which start
 * cross-states. One cross-state runs at a time: its handler is called once with start set, then
 * once a frame, advancing its own _step entry until it settles in a mode through SetMode, hands
 * over to another cross-state, or ends the scene through EndScene. Shop, city, user and game
 * variables are shared through globals.
 */
#include "Menu/menu_city.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Engine/engine_input.h"
#include "Platform/plat_keys.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Hud/hud_dialogs.h"
#include "Hud/hud_hints.h"
#include "Hud/hud_panels.h"
#include "Engine/engine_helpers.h"
#include "Menu/menu_menu.h"
#include "Menu/menu_selector.h"
#include "Project/Basis/Promotions.h"
#include "Project/Basis/Resource.h"
#include "Project/City/City.h"
#include "Project/City/ConstructDepot.h"
#include "Project/GameField/People.h"
#include "Project/Graph/Effect.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"

// Cleared by the destructor only while it still points at that scene.
CCityScene* g_CityScene = nullptr;

namespace
{

const char* const kCityDialogFailure = "Failed to load a city dialog!";
// Passed to both faders' Init.
constexpr int kFaderSpeed = 4;
// Fader alpha that dims the city behind the pause and the end-of-game warning, short of the full
// 255 used to fade out completely.
constexpr int kDimAlpha = 164;
constexpr int kMusicFadeMs = 1500;
constexpr int kFireworksMusicFadeMs = 1000;
// Rockets launched for a finished epoch or the bonus construction; the epoch-complete dialog opens
// only once the bursts exceed this count.
constexpr int kFireworksRockets = 8;
// Id of the hint offered the first time the shop has fully appeared.
constexpr int kShopHint = 113;

// Names by cross-state id, for the log only; id 0 (no cross-state) and any id outside the table
// give an empty name.
const char* CrossStateName(int id)
{
    static const char* const names[] = {"",
                                        "crsStartRelax",
                                        "crsStartShop",
                                        "crsShopToRelax",
                                        "crsRelaxToShop",
                                        "crsShopToNextLevel",
                                        "crsRelaxToNextScene",
                                        "crsShopToPause",
                                        "crsPauseToShop",
                                        "crsPauseToHelp",
                                        "crsPauseToMenu",
                                        "crsHelpToShop",
                                        "crsBuyConstruct",
                                        "crsToNextEpoch",
                                        "crsAfterBuiltAllEpoches",
                                        "crsBuildBonusConstruct",
                                        "crsGameComplete",
                                        "crsGameWon"};
    return id > 0 && id < static_cast<int>(std::size(names)) ? names[id] : "";
}

// The start of every cross-state whose precondition held.
void BeginCrossState(int id)
{
    // Mouse buttons are reset so buttons held as the cross-state began are not carried into it.
    GetLog().Info("Start cross-state: %s", CrossStateName(id));
    if (g_Mouse)
        g_Mouse->ResetButtons();
}

// Throws through VERIFY_THROW without a city, so every step that reaches the city this way stops
// rather than using a null pointer.
CCity& City()
{
    VERIFY_THROW(g_City != nullptr);
    return *g_City;
}

CGameSlot& Slot()
{
    return g_User->GetSlot();
}

bool IsLastLevel()
{
    // False without game variables.
    bool last = false;
    if (g_GameVariables)
        g_GameVariables->GetBool("is_last_level", last);
    return last;
}

// Ticks a dialog that a cross-state shows until it has slid out of sight: the player's answer counts only
// then, so nothing the answer starts (a fade, the end of the fireworks) runs under a dialog still on screen.
// Nothing while it is on screen; once it is gone, its result, cleared as it is read.
std::optional<int> TickUntilClosed(CBaseDialog& dialog)
{
    if (dialog.IsVisible())
        dialog.Tick();
    // Checked again after the tick: the tick itself may finish the slide-out, and the answer is
    // then taken in the same frame.
    if (dialog.IsVisible())
        return std::nullopt;
    const int result = dialog.GetResult();
    dialog.SetResult(0);
    return result;
}

} // namespace

// --- Scrolling ---

CityScrollParams ReadScrollParams(const CXMLNode& shop)
{
    // Starts from the defaults of CityScrollParams when the shop node or its Scroll node is
    // missing; read values pass through the same limits below.
    CityScrollParams params;
    const CXMLNode scroll = shop.IsValid() ? shop.SelectNode("//Scroll") : CXMLNode();
    if (scroll.IsValid())
    {
        // min_speed, max_speed and brake_at_percent are read as whole numbers and stored as
        // floats.
        params.min_speed = static_cast<float>(scroll.GetAttributeInt("min_speed", 1));
        params.inc_speed = scroll.GetAttributeFloat("inc_speed", 1.0f);
        params.dec_speed = scroll.GetAttributeFloat("dec_speed", 1.0f);
        params.max_speed = static_cast<float>(scroll.GetAttributeInt("max_speed", 50));
        params.brake_at_percent = static_cast<float>(scroll.GetAttributeInt("brake_at_percent", 10));
    }
    // At least one pixel a step, so an auto-scroll always makes progress.
    params.min_speed = std::max(params.min_speed, 1.0f);
    // A step turns the speed by whole pixels, one at a time, until the change is used up: a change that is
    // not a number, or too large to count down in single pixels, would keep the city's frame turning for
    // ever. Nothing useful lies beyond kMaxSpeedChange: the speed stops at max_speed anyway.
    params.inc_speed =
        std::isfinite(params.inc_speed) ? std::clamp(params.inc_speed, 0.1f, kMaxSpeedChange) : 1.0f;
    params.dec_speed =
        std::isfinite(params.dec_speed) ? std::clamp(params.dec_speed, 0.1f, kMaxSpeedChange) : 1.0f;
    // A max_speed below min_speed is raised to it: a file with min 5 and max 2 gives both 5.
    params.max_speed = std::max(params.max_speed, params.min_speed);
    // The braking stretch is at most half the way: a value of 80 becomes 50.
    params.brake_at_percent = std::clamp(params.brake_at_percent, 0.0f, 50.0f);
    return params;
}

// A zero distance only sets remaining to 0; total, speed, the accumulator and the active flag keep
// their values.
void StartAutoScroll(CityAutoScroll& scroll, const CityScrollParams& params, float distance)
{
    scroll.remaining = distance;
    if (distance == 0.0f)
        return;
    scroll.total = distance;
    scroll.active = true;
    // The first step goes no further than the way: a city tuned to start faster than a short scroll would
    // overshoot the target, and the scroll would chase it for ever.
    const float first = std::min(params.min_speed, std::abs(distance));
    // The sign of the speed gives the direction: with min_speed 5 and a distance of -3, the first
    // step is -3.
    scroll.speed = distance > 0.0f ? first : -first;
    scroll.accumulator = 0.0f;
}

// Returns the step that was due (the speed before this call) and works out the next one. With
// total 100, brake at 10%, min 1, inc 1.5 and max 50: the first step is 1, the accumulator reaches
// 1.5 and the speed becomes 2 with 0.5 left; the next step makes it 3. Within the last 10 pixels,
// dec_speed takes whole pixels off again.
float StepAutoScroll(CityAutoScroll& scroll, const CityScrollParams& params)
{
    if (!scroll.active || scroll.remaining == 0.0f)
    {
        scroll.active = false;
        return 0.0f;
    }
    const float step = scroll.speed;
    scroll.remaining -= step;
    // For a negative scroll, total is negative and so is brake_at, which is why the comparisons
    // below are mirrored.
    const float brake_at = params.brake_at_percent * scroll.total * 0.01f;
    float& speed = scroll.speed;
    float& acc = scroll.accumulator;
    if (scroll.remaining > 0.0f)
    {
        if (scroll.remaining > brake_at)
        {
            acc += params.inc_speed;
            while (acc > 1.0f)
            {
                speed += 1.0f;
                acc -= 1.0f;
            }
            // Capping at what remains makes the last step land exactly on zero, so the scroll ends
            // instead of overshooting.
            speed = std::min({speed, params.max_speed, scroll.remaining});
        }
        else
        {
            acc -= params.dec_speed;
            while (acc < 1.0f)
            {
                speed -= 1.0f;
                acc += 1.0f;
            }
            // Braking never goes below min_speed, so the scroll still reaches its target.
            speed = std::min(std::max(speed, params.min_speed), scroll.remaining);
        }
    }
    else
    {
        if (scroll.remaining < brake_at)
        {
            acc -= params.inc_speed;
            while (acc < 1.0f)
            {
                speed -= 1.0f;
                acc += 1.0f;
            }
            if (-speed > params.max_speed)
                speed = -params.max_speed;
        }
        else
        {
            acc += params.dec_speed;
            while (acc > 1.0f)
            {
                speed += 1.0f;
                acc -= 1.0f;
            }
            if (-speed < params.min_speed)
                speed = -params.min_speed;
        }
        // Both values are negative here, so this keeps the step no larger than what is left.
        speed = std::max(speed, scroll.remaining);
    }
    if (scroll.remaining == 0.0f)
        scroll.active = false;
    return step;
}

// --- The scene ---

CCityScene::CCityScene() : AScene(kCitySceneAlias) {}

// Globals are cleared only while they still point at this scene and its shop.
CCityScene::~CCityScene()
{
    if (g_Shop == &_shop)
        g_Shop = nullptr;
    if (g_CityScene == this)
        g_CityScene = nullptr;
}

bool CCityScene::Init()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Initializing CITY...");
    GetLog().Info("Load constructions base...");
    VERIFY_THROW(g_ConstructDepot != nullptr);
    g_ConstructDepot->Load();

    GetLog().Info("Creating interface panels:");
    {
        CXMLFile file(kDialogsCityFile);
        // The dialogs come from the city dialogs file, except the relax dialog, which comes from
        // the menu dialogs file.
        LoadNamedDialog("shop panel...", _shop_panel, file.SelectNode("//Dialogs/ShopDialog"),
                        kCityDialogFailure);
        LoadNamedDialog("epoch complete dialog...", _epoch_complete,
                        file.SelectNode("//Dialogs/EpochCompleteDialog"), kCityDialogFailure);
        LoadNamedDialog("all epoch complete dialog...", _all_epochs,
                        file.SelectNode("//Dialogs/EpochAllCompleteDialog"), kCityDialogFailure);
        LoadNamedDialog("game end warning dialog...", _warning,
                        file.SelectNode("//Dialogs/GameEndWarningDialog"), kCityDialogFailure);
        LoadNamedDialog("game complete dialog...", _game_complete,
                        file.SelectNode("//Dialogs/GameCompleteFailDialog"), kCityDialogFailure);
        LoadNamedDialog("game won dialog...", _game_won, file.SelectNode("//Dialogs/GameCompleteWonDialog"),
                        kCityDialogFailure);
    }
    {
        CXMLFile file(kDialogsMenuFile);
        LoadNamedDialog("relax dialog...", _relax_dialog, file.SelectNode("//Dialogs/RelaxDialog"),
                        kCityDialogFailure);
    }

    GetLog().Info("Init city data...");
    // The city is reset before LoadShop, which syncs the city with the freshly loaded shop.
    City().Reset();
    GetLog().Info("Load default city...");
    LoadShop();
    // Published only after the shop has loaded.
    g_Shop = &_shop;
    GetLog().Info("Load scroll parameters...");
    {
        CXMLFile file(kShopFile);
        LoadScrollParams(file.SelectNode("//Shop"));
    }
    GetLog().Info("Init misc resources...");
    _fader1.Init(kFaderSpeed);
    _fader2.Init(kFaderSpeed);
    // With a player, the shop takes the slot's bought constructions, and the city is synced again
    // from the updated shop.
    if (g_User)
    {
        _shop.SyncWithUser(g_User->GetSlot().constructions);
        City().SyncWithShop(_shop);
    }
    GetLog().InfoBold("CITY initialized.");
    return true;
}

void CCityScene::LoadShop()
{
    CXMLFile file(kShopFile);
    _shop.Load(file.SelectNode("//Shop"));
    City().SyncWithShop(_shop);
}

void CCityScene::LoadScrollParams(const CXMLNode& shop)
{
    _scroll_params = ReadScrollParams(shop);
}

void CCityScene::Destroy()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Destroying CITY...");
    GetLog().Info("Destroy interface panels:");
    ClearNamedDialog("shop panel...", _shop_panel);
    ClearNamedDialog("epoch complete dialog...", _epoch_complete);
    ClearNamedDialog("all epoch complete dialog...", _all_epochs);
    ClearNamedDialog("game end warning dialog...", _warning);
    ClearNamedDialog("game complete dialog...", _game_complete);
    ClearNamedDialog("game won dialog...", _game_won);
    ClearNamedDialog("relax dialog...", _relax_dialog);
    _fireworks.Clear();
    if (g_Shop == &_shop)
        g_Shop = nullptr;
    GetLog().Info("Destroy city data...");
    // Checked directly rather than through City(), which throws, so a Destroy without a city still
    // finishes.
    if (g_City)
        g_City->Destroy();
    GetLog().InfoBold("CITY destroyed.");
}

// Any of the three may be null; the cross-states that need the pause or help check them on start
// and abandon without them.
void CCityScene::SetSharedDialogs(CGameTopPanel* top_panel, CPauseDialog* pause, CGameHelpDialog* help)
{
    _top_panel = top_panel;
    _pause = pause;
    _help = help;
    _shop_panel.SetTopPanel(top_panel);
}

void CCityScene::OnProfileChanged(CUser& user)
{
    (void)user;
}

void CCityScene::OnGameChanged(CUser& user)
{
    // Same sync as at the end of Init, for the newly chosen game.
    _shop.SyncWithUser(user.GetSlot().constructions);
    City().SyncWithShop(_shop);
}

void CCityScene::OnEnter()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Entering CITY loop...");
    // The city starts behind an opaque _fader1 that the starting cross-state fades in to 0;
    // _fader2 starts clear.
    if (const std::shared_ptr<CSprite>& square = _fader1.GetSquare())
        square->SetAlpha(255);
    if (const std::shared_ptr<CSprite>& square = _fader2.GetSquare())
        square->SetAlpha(0);
    PlayCityMusic();
    _next_scene_alias.clear();
    _exit_code = seRunning;
    _exit_state = cesNone;
    _mode = cmEnter;
    const int start_state = g_GameVariables ? g_GameVariables->GetInt("city_start_state") : 0;
    // A city_start_state of 3 starts with the relax dialog; any other value, or no game variables,
    // starts with the shop.
    StartCrossState(start_state == 3 ? crsStartRelax : crsStartShop);
}

void CCityScene::OnLeave()
{
    if (g_SoundManager)
        g_SoundManager->FadeMusic(_city_music, kMusicFadeMs, 0);
    GetLog().InfoBold("Leaving CITY loop.");
}

void CCityScene::PlayCityMusic()
{
    if (g_User)
        _city_music = g_User->GetPlayingMusic();
    if (g_SoundManager)
        g_SoundManager->PlayMusic(_city_music, kMusicFadeMs, 100);
}

// The mouse scroll speed is read after the frame and applied in the next frame's UpdateScroll;
// outside shop and relax it stays 0, so cross-states never scroll by mouse.
void CCityScene::AfterFrame()
{
    _mouse_scroll = 0;
    if ((_mode == cmShop || _mode == cmRelax) && g_Mouse && g_City)
        _mouse_scroll = g_City->GetScrollSpeed(g_Mouse->GetX(), g_Mouse->GetY());
}

void CCityScene::OnKeyDown(int virtualKey)
{
    // Only the low 16 bits carry the key.
    const int key = virtualKey & 0xFFFF;
    if (_mode == cmRelax)
        _relax_dialog.OnKeyDown(key);
    // Escape is handled here only when HandEscToLevel does not take it; in relax mode or during a
    // cross-state it matches none of the branches below.
    if (key != vkEscape || HandEscToLevel(key, IsFadingToLevel()))
        return;
    if (_mode == cmShop)
        StartCrossState(crsShopToPause);
    else if (_mode == cmPause)
    {
        // Escape leaves the pause only when the pause dialog allows it.
        if (_pause && _pause->CanEscape())
            StartCrossState(crsPauseToShop);
    }
    else if (_mode == cmHelp)
        StartCrossState(crsHelpToShop);
}

bool CCityScene::IsFadingToLevel() const
{
    // True in step 1 of the fade out to the next level, and in step 1 of leaving relax when the
    // scene that called the city is the game scene.
    if (_cross_state == crsShopToNextLevel)
        return _step[crsShopToNextLevel] == 1;
    return _cross_state == crsRelaxToNextScene && _step[crsRelaxToNextScene] == 1 && g_GameVariables &&
           g_GameVariables->Get<std::string>("city_caller_scene") == kGameSceneAlias;
}

void CCityScene::OnFrame()
{
    // Scrolling comes before the city update, so the frame drawn shows the new position.
    UpdateScroll();
    if (g_GameScene)
        g_GameScene->UpdateCounters();
    CCity& city = City();
    city.SetArrowsShown(_mode == cmShop || _mode == cmRelax);
    city.UpdateConstructions();
    bool hover = false;
    // In shop mode, hovering over the city is off while the mouse is on a control of the shown
    // shop panel; in relax it is always on; in every other mode it is off.
    if (_mode == cmShop)
        hover = !(_shop_panel.IsShown() && _shop_panel.IsMouseOverControl());
    else if (_mode == cmRelax)
        hover = true;
    city.SetHoverEnabled(hover);
    _fireworks.Update();
    city.Update();
    // Drawn after the city, so the rockets show over it.
    _fireworks.Render();
    TickDialogs();
    if (_cross_state != 0)
        RunCrossState(_cross_state, false);
    // _fader2 is drawn last, over every dialog; _fader1 is drawn inside TickDialogs.
    _fader2.Render();
    if (g_SoundManager)
        g_SoundManager->Update();
}

// Turns each dialog's tick result into a cross-state; StartCrossState ignores a request while
// another cross-state runs. Top panel 4 and shop panel results lead out of the shop, relax result
// 3 leads to whatever _after_relax holds, and the pause and help results lead between pause, help,
// shop and menu.
void CCityScene::TickDialogs()
{
    if (_top_panel)
    {
        const int result = _top_panel->TakeTickResult();
        if (result == 4)
            StartCrossState(crsShopToPause);
        else if (result == 5)
            StartCrossState(crsShopToRelax);
    }
    const int shop = _shop_panel.TakeTickResult();
    if (shop == 1)
        StartCrossState(crsBuyConstruct);
    else if (shop == 3)
        StartCrossState(crsShopToNextLevel);
    if (_relax_dialog.TakeTickResult() == 3)
        StartCrossState(_after_relax);
    // Drawn after the shop and relax dialogs but before pause and help, so the dim covers the shop
    // while the pause and help show above it.
    _fader1.Render();
    if (_pause)
    {
        const int result = _pause->TakeTickResult();
        if (result == 1)
            StartCrossState(crsPauseToMenu);
        else if (result == 2)
            StartCrossState(crsPauseToShop);
        else if (result == 4)
            StartCrossState(crsPauseToHelp);
    }
    if (_help && _help->TakeTickResult() == 2)
        StartCrossState(crsHelpToShop);
}

void CCityScene::UpdateScroll()
{
    if (!g_City)
        return;
    if (_mouse_scroll != 0)
        g_City->ScrollBy(static_cast<float>(_mouse_scroll), 0.0f);
    // The city moves by the current speed first; StepAutoScroll then works out the next speed, and
    // its returned step equals the one just applied.
    if (_auto_scroll.active && _auto_scroll.remaining != 0.0f)
    {
        const float step = _auto_scroll.speed;
        g_City->ScrollBy(step, 0.0f);
        StepAutoScroll(_auto_scroll, _scroll_params);
    }
}

void CCityScene::ScrollToConstruction(int id)
{
    StartAutoScroll(_auto_scroll, _scroll_params, City().GetScrollToShow(id));
}

// --- Cross-states ---

void CCityScene::StartCrossState(int id)
{
    // Only one cross-state at a time; ids outside 1..crsCount-1 are ignored.
    if (_cross_state != 0 || id <= 0 || id >= crsCount)
        return;
    // _previous_mode keeps the last steady mode: when one cross-state hands over to another while
    // the mode is cmCross, the next one still sees the mode from before the chain, which its start
    // checks.
    if (_mode != cmCross)
        _previous_mode = _mode;
    _mode = cmCross;
    _cross_state = id;
    if (g_Mouse)
    {
        g_Mouse->ShowCursor(true);
        g_Mouse->SetCursor("default");
    }
    // The start step runs at once, in the same frame as the request.
    RunCrossState(id, true);
}

void CCityScene::SetMode(ECityMode mode)
{
    if (_mode != cmCross)
        _previous_mode = _mode;
    _mode = mode;
    // Clearing _cross_state ends the cross-state, so OnFrame stops running it and a new one can
    // start.
    _cross_state = 0;
}

void CCityScene::Abandon()
{
    // Used when a start's precondition fails: the mode goes back with no BeginCrossState, so
    // nothing is logged.
    _mode = _previous_mode;
    _cross_state = 0;
}

void CCityScene::EndScene(const std::string& alias, int exit_state)
{
    _cross_state = 0;
    _next_scene_alias = alias;
    _exit_state = exit_state;
    // _cross_state is cleared, so nothing more runs in this scene after the hand-over is
    // requested.
    SetExitCode(seNextScene);
}

void CCityScene::RunCrossState(int id, bool start)
{
    switch (id)
    {
    case crsStartRelax:
        return CrsStartRelax(start);
    case crsStartShop:
        return CrsStartShop(start);
    case crsShopToRelax:
        return CrsShopToRelax(start);
    case crsRelaxToShop:
        return CrsRelaxToShop(start);
    case crsShopToNextLevel:
        return CrsShopToNextLevel(start);
    case crsRelaxToNextScene:
        return CrsRelaxToNextScene(start);
    case crsShopToPause:
        return CrsShopToPause(start);
    case crsPauseToShop:
        return CrsPauseToShop(start);
    case crsPauseToHelp:
        return CrsPauseToHelp(start);
    case crsPauseToMenu:
        return CrsPauseToMenu(start);
    case crsHelpToShop:
        return CrsHelpToShop(start);
    case crsBuyConstruct:
        return CrsBuyConstruct(start);
    case crsToNextEpoch:
        return CrsToNextEpoch(start);
    case crsAfterBuiltAllEpoches:
        return CrsAfterBuiltAllEpoches(start);
    case crsBuildBonusConstruct:
        return CrsBuildBonusConstruct(start);
    case crsGameComplete:
    case crsGameWon:
        // Both endings share one handler that picks its dialog and fader by id.
        return CrsEnding(id, start);
    }
}

// The top panel is the level scene's: without it lent, it counts as shown and as hidden.
void CCityScene::ShowShop()
{
    if (_top_panel)
        _top_panel->Show();
    _shop_panel.Show();
}

void CCityScene::HideShop()
{
    if (_top_panel)
        _top_panel->Hide();
    _shop_panel.Hide();
}

void CCityScene::HideShopNow()
{
    if (_top_panel)
        _top_panel->HideNow();
    _shop_panel.HideNow();
}

void CCityScene::EnableShopInput(bool enable)
{
    if (_top_panel)
        _top_panel->EnableInput(enable);
    _shop_panel.EnableInput(enable);
}

bool CCityScene::IsShopShown() const
{
    return (!_top_panel || _top_panel->IsShown()) && _shop_panel.IsShown();
}

bool CCityScene::IsShopHidden() const
{
    // Uses IsVisible, unlike IsShopShown, so it waits until nothing of either panel is on screen.
    return (!_top_panel || !_top_panel->IsVisible()) && !_shop_panel.IsVisible();
}

void CCityScene::HidePause()
{
    // Callers check _pause before calling. The pause's leave dialog is hidden with it, in case it
    // was opened from the pause.
    _pause->Hide();
    _pause->GetLeaveDialog().Hide();
}

void CCityScene::CrsStartRelax(bool start)
{
    int& step = _step[crsStartRelax];
    if (start)
    {
        BeginCrossState(crsStartRelax);
        _fader1.FadeInTo(0);
        if (g_User)
            _relax_dialog.UpdateOwner(*g_User);
        _relax_dialog.Show();
        step = 1;
        return;
    }
    // Input is enabled only once the fade-in is done and the dialog is fully shown.
    if (_fader1.IsIdle() && _relax_dialog.IsShown())
    {
        _relax_dialog.EnableInput(true);
        // A city entered relaxing leaves for the next scene when the relax dialog closes.
        _after_relax = crsRelaxToNextScene;
        step = 0;
        SetMode(cmRelax);
    }
}

void CCityScene::CrsStartShop(bool start)
{
    int& step = _step[crsStartShop];
    if (start)
    {
        BeginCrossState(crsStartShop);
        _fader1.FadeInTo(0);
        // With every epoch built there is nothing to buy: the shop is not shown and step 5 hands
        // over once the fade-in ends.
        if (_shop.IsAllComplete())
        {
            step = 5;
            return;
        }
        if (_top_panel)
            _top_panel->Show();
        FillShopPanel();
        _shop_panel.Show();
        step = 1;
        return;
    }
    if (step == 1)
    {
        if (!_fader1.IsIdle() || !IsShopShown())
            return;
        // The hint is offered only while the player has not seen it and the hints manager agrees
        // to show it.
        if (g_HintsManager && g_User && !g_User->IsHintShown(kShopHint) &&
            g_HintsManager->Show(kShopHint, 0, 0))
        {
            step = 2;
            return;
        }
        EnableShopInput(true);
        step = 0;
        SetMode(cmShop);
    }
    else if (step == 2)
    {
        // Back to step 1 once the hints manager reports no running hint, or there is none.
        if (!g_HintsManager || !g_HintsManager->Update())
            step = 1;
    }
    else if (step == 5 && _fader1.IsIdle())
    {
        step = 0;
        // _cross_state is cleared first because StartCrossState refuses while one runs; the mode
        // stays cmCross, so _previous_mode still holds the mode from before.
        _cross_state = 0;
        // On the last level the bonus construction follows; otherwise the all-epochs path.
        StartCrossState(IsLastLevel() ? crsBuildBonusConstruct : crsAfterBuiltAllEpoches);
    }
}

void CCityScene::CrsShopToRelax(bool start)
{
    int& step = _step[crsShopToRelax];
    if (start)
    {
        if (_previous_mode != cmShop)
            return Abandon();
        BeginCrossState(crsShopToRelax);
        HideShop();
        if (g_User)
            _relax_dialog.UpdateOwner(*g_User);
        _relax_dialog.Show();
        step = 1;
        return;
    }
    if (_relax_dialog.IsShown() && IsShopHidden())
    {
        _relax_dialog.EnableInput(true);
        // Closing this relax dialog returns to the shop.
        _after_relax = crsRelaxToShop;
        step = 0;
        SetMode(cmRelax);
    }
}

void CCityScene::CrsRelaxToShop(bool start)
{
    int& step = _step[crsRelaxToShop];
    if (start)
    {
        if (_previous_mode != cmRelax)
            return Abandon();
        BeginCrossState(crsRelaxToShop);
        ShowShop();
        _relax_dialog.Hide();
        step = 1;
        return;
    }
    if (!_relax_dialog.IsVisible() && IsShopShown())
    {
        EnableShopInput(true);
        step = 0;
        SetMode(cmShop);
    }
}

void CCityScene::CrsShopToNextLevel(bool start)
{
    int& step = _step[crsShopToNextLevel];
    if (start)
    {
        if (_previous_mode != cmShop)
            return Abandon();
        BeginCrossState(crsShopToNextLevel);
        // Three cases: not the last level fades out to the next level; on the last level with
        // nothing affordable the game ends at once; otherwise a warning dialog asks first, over a
        // dimmed city with shop input off.
        if (!IsLastLevel())
        {
            _fader1.FadeOutTo(255);
            HideShop();
            step = 1;
        }
        else if (!_shop.CanAffordAnyConstruction())
        {
            _cross_state = 0;
            StartCrossState(crsGameComplete);
        }
        else
        {
            _fader1.FadeOutTo(kDimAlpha);
            EnableShopInput(false);
            _warning.Open();
            step = 5;
        }
        return;
    }
    switch (step)
    {
    case 1:
        if (!_fader1.IsIdle())
            return;
        HideShopNow();
        Slot().play_state = upsNextLevel;
        // Saved after play_state is set, so the stored slot carries it.
        SaveGame("current_game");
        step = 0;
        EndScene(g_GameVariables->Get<std::string>("city_caller_scene"), cesNextLevel);
        return;
    case 5:
    {
        const std::optional<int> answer = TickUntilClosed(_warning);
        if (!answer)
            return;
        // Answer 1 goes back to the shop (step 6); any other answer ends the game (step 7). Both
        // wait for the fade-in first.
        step = *answer == 1 ? 6 : 7;
        _fader1.FadeInTo(0);
        return;
    }
    case 6:
    case 7:
        if (!_fader1.IsIdle())
            return;
        if (step == 6)
        {
            EnableShopInput(true);
            step = 0;
            SetMode(cmShop);
            return;
        }
        step = 0;
        _cross_state = 0;
        StartCrossState(crsGameComplete);
        return;
    }
}

void CCityScene::CrsRelaxToNextScene(bool start)
{
    int& step = _step[crsRelaxToNextScene];
    if (start)
    {
        if (_previous_mode != cmRelax)
            return Abandon();
        BeginCrossState(crsRelaxToNextScene);
        _fader1.FadeOutTo(255);
        _relax_dialog.Hide();
        step = 1;
        return;
    }
    if (_fader1.IsIdle())
    {
        _relax_dialog.HideNow();
        step = 0;
        EndScene(g_GameVariables->Get<std::string>("city_caller_scene"), cesNone);
    }
}

void CCityScene::CrsShopToPause(bool start)
{
    int& step = _step[crsShopToPause];
    if (start)
    {
        if (_previous_mode != cmShop || !_pause)
            return Abandon();
        BeginCrossState(crsShopToPause);
        // Dim, hide the shop and show the pause together; the mode settles only when all three
        // have finished.
        _fader1.FadeOutTo(kDimAlpha);
        HideShop();
        _pause->Show();
        step = 1;
        return;
    }
    if (_fader1.IsIdle() && IsShopHidden() && _pause->IsShown())
    {
        _pause->EnableInput(true);
        step = 0;
        SetMode(cmPause);
    }
}

void CCityScene::CrsPauseToShop(bool start)
{
    int& step = _step[crsPauseToShop];
    if (start)
    {
        if (_previous_mode != cmPause || !_pause)
            return Abandon();
        BeginCrossState(crsPauseToShop);
        _fader1.FadeInTo(0);
        ShowShop();
        HidePause();
        step = 1;
        return;
    }
    if (_fader1.IsIdle() && !_pause->IsVisible() && IsShopShown())
    {
        EnableShopInput(true);
        step = 0;
        SetMode(cmShop);
    }
}

void CCityScene::CrsPauseToHelp(bool start)
{
    int& step = _step[crsPauseToHelp];
    if (start)
    {
        if (_previous_mode != cmPause || !_pause || !_help)
            return Abandon();
        // No fader change: the dim from the pause stays while help is shown, and leaving help
        // fades it back in.
        BeginCrossState(crsPauseToHelp);
        HidePause();
        _help->Show();
        step = 1;
        return;
    }
    if (!_pause->IsVisible() && _help->IsShown())
    {
        _help->EnableInput(true);
        step = 0;
        SetMode(cmHelp);
    }
}

void CCityScene::CrsPauseToMenu(bool start)
{
    int& step = _step[crsPauseToMenu];
    if (start)
    {
        if (_previous_mode != cmPause || !_pause)
            return Abandon();
        BeginCrossState(crsPauseToMenu);
        _fader1.FadeOutTo(255);
        HidePause();
        step = 1;
        return;
    }
    if (_fader1.IsIdle())
    {
        _pause->HideNow();
        step = 0;
        EndScene(kMenuAlias, cesNone);
    }
}

void CCityScene::CrsHelpToShop(bool start)
{
    int& step = _step[crsHelpToShop];
    if (start)
    {
        if (_previous_mode != cmHelp || !_help)
            return Abandon();
        BeginCrossState(crsHelpToShop);
        _fader1.FadeInTo(0);
        ShowShop();
        _help->Hide();
        step = 1;
        return;
    }
    if (_fader1.IsIdle() && !_help->IsVisible() && IsShopShown())
    {
        EnableShopInput(true);
        step = 0;
        SetMode(cmShop);
    }
}

// --- Purchases, epochs and endings ---

void CCityScene::SaveGame(const std::string& alias)
{
    // A player without a profile (a tool, a test) has nowhere to keep the game.
    if (!g_User || !g_Profiles || g_User->Empty() || !g_Profiles->HasProfile(g_User->GetName()))
        return;
    // The slot is saved under the alias, and then the profiles are written.
    g_User->SaveGame(*g_Profiles, alias);
    g_Profiles->Save();
}

void CCityScene::PrepareSelectorForNextEpoch()
{
    if (!g_SelectorScene)
        return;
    // The selector is readied for the next epoch and takes over the player's music.
    g_SelectorScene->PrepareNextEpoch();
    if (g_User)
        g_SelectorScene->SetMusic(g_User->GetPlayingMusic());
}

void CCityScene::CrsBuyConstruct(bool start)
{
    // Runs entirely on its start call; it has no later steps.
    if (!start)
        return;
    if (_previous_mode != cmShop)
        return Abandon();
    BeginCrossState(crsBuyConstruct);
    // A purchase that fails still leads to the epoch check and, when the epoch is not complete,
    // back to the shop.
    BuySelectedConstruction();
    if (_shop.IsEpochComplete(static_cast<std::size_t>(_shop.GetCurrentEpoch())))
    {
        _cross_state = 0;
        StartCrossState(crsToNextEpoch);
    }
    else
        SetMode(cmShop);
}

void CCityScene::CrsToNextEpoch(bool start)
{
    int& step = _step[crsToNextEpoch];
    if (start)
    {
        BeginCrossState(crsToNextEpoch);
        // The dialog page is set to the epoch just finished, before the current epoch moves on.
        _epoch_complete.SetPage(_shop.GetCurrentEpoch());
        if (!_shop.IsAllComplete())
        {
            _shop.SetCurrentEpoch(_shop.GetCurrentEpoch() + 1);
            Slot().epoch = _shop.GetCurrentEpoch();
        }
        // The save is always keyed one past the finished epoch: finishing epoch 2 of more moves
        // the slot to 3 and saves under slot 3; finishing the last epoch, say 4, leaves the slot
        // at 4 and saves under slot 5.
        SaveGame(GetEpochStartSlot(Slot().epoch + (_shop.IsAllComplete() ? 1 : 0)));
        step = 1;
        return;
    }
    switch (step)
    {
    case 1:
        // Waits until the new construction has been shown and the scroll to it has ended.
        if (City().IsConstructionShowing() || _auto_scroll.active)
            return;
        HideShop();
        _fireworks.Start(kFireworksRockets);
        if (g_SoundManager)
            g_SoundManager->FadeMusic(_city_music, kFireworksMusicFadeMs, 0);
        step = 2;
        return;
    case 2:
        // The dialog opens only after the ninth burst, when kFireworksRockets is 8.
        if (_fireworks.GetBursts() > kFireworksRockets)
        {
            _epoch_complete.Open();
            step = 3;
        }
        return;
    case 3:
        if (!TickUntilClosed(_epoch_complete).has_value())
            return;
        // The answer itself is not used: closing the dialog only stops new rockets.
        _fireworks.Stop();
        step = 4;
        return;
    case 4:
        // Waits for the rockets in flight to finish before the music comes back.
        if (_fireworks.HasRocketsLeft())
            return;
        if (g_SoundManager)
            g_SoundManager->FadeMusic(_city_music, kFireworksMusicFadeMs, 100);
        if (!_shop.IsAllComplete())
        {
            _fader1.FadeOutTo(255);
            step = 5;
            return;
        }
        step = 0;
        _cross_state = 0;
        StartCrossState(crsAfterBuiltAllEpoches);
        return;
    case 5:
        if (!_fader1.IsIdle())
            return;
        PrepareSelectorForNextEpoch();
        step = 0;
        EndScene(kSelectorAlias, cesNone);
        return;
    }
}

void CCityScene::CrsAfterBuiltAllEpoches(bool start)
{
    int& step = _step[crsAfterBuiltAllEpoches];
    if (start)
    {
        BeginCrossState(crsAfterBuiltAllEpoches);
        if (IsLastLevel())
        {
            _cross_state = 0;
            StartCrossState(crsBuildBonusConstruct);
            return;
        }
        Slot().play_state = upsNextLevel;
        _all_epochs.Open();
        step = 1;
    }
    // Runs in the same call as the start, so the dialog gets its first tick in the frame it opens.
    if (step == 1)
    {
        if (!TickUntilClosed(_all_epochs).has_value())
            return;
        _fader1.FadeOutTo(255);
        step = 2;
    }
    else if (step == 2)
    {
        if (!_fader1.IsIdle())
            return;
        PrepareSelectorForNextEpoch();
        step = 0;
        EndScene(kSelectorAlias, cesNone);
    }
}

void CCityScene::CrsBuildBonusConstruct(bool start)
{
    int& step = _step[crsBuildBonusConstruct];
    if (start)
    {
        BeginCrossState(crsBuildBonusConstruct);
        // The return value is not used here.
        BuyBonusConstruction();
        step = 1;
        return;
    }
    if (step == 1)
    {
        if (City().IsConstructionShowing())
            return;
        // Stopping right after starting launches the initial rockets and no more; step 2 waits for
        // them to finish.
        _fireworks.Start(kFireworksRockets);
        _fireworks.Stop();
        if (g_SoundManager)
            g_SoundManager->FadeMusic(_city_music, kFireworksMusicFadeMs, 0);
        step = 2;
    }
    else if (step == 2 && !_fireworks.HasRocketsLeft())
    {
        if (g_SoundManager)
            g_SoundManager->FadeMusic(_city_music, kFireworksMusicFadeMs, 100);
        step = 0;
        _cross_state = 0;
        StartCrossState(crsGameWon);
    }
}

void CCityScene::CrsEnding(int id, bool start)
{
    int& step = _step[id];
    const bool won = id == crsGameWon;
    // The won ending uses _game_won and _fader2, which OnFrame draws last, over every dialog; the
    // other uses _game_complete and _fader1.
    CSlideableBaseDialog& dialog = won ? static_cast<CSlideableBaseDialog&>(_game_won) : _game_complete;
    CCrossFader& fader = won ? _fader2 : _fader1;
    if (start)
    {
        BeginCrossState(id);
        HideShop();
        step = 1;
        return;
    }
    switch (step)
    {
    case 1:
        // The dialog waits until any running effect counter has finished.
        if (g_EffectCounter && g_EffectCounter->IsRunning())
            return;
        dialog.Open();
        step = 2;
        return;
    case 2:
    {
        if (!TickUntilClosed(dialog).has_value())
            return;
        CGameSlot& slot = Slot();
        slot.game_state = ugsComplete;
        slot.play_state = upsNone;
        const int medal = won ? kMedalWon : kMedalComplete;
        const int total = g_User->GetTotalScore();
        ProfileData& data = g_User->GetProfileData();
        // The best result is kept by medal first and score second: with the same medal stored and
        // a stored score of 1200, a total of 1500 replaces it and saves "best_game", while 1000
        // leaves it.
        if (data.w_param_1 < medal || (data.w_param_1 == medal && data.w_param_2 < total))
        {
            data.w_param_1 = medal;
            data.w_param_2 = total;
            NotifyProfileChanged(*g_User);
            SaveGame("best_game");
        }
        fader.FadeOutTo(255);
        step = 3;
        return;
    }
    case 3:
        if (!fader.IsIdle())
            return;
        step = 0;
        EndScene(kMenuAlias, won ? cesGameWon : cesGameComplete);
        return;
    }
}

void CCityScene::BuySelectedConstruction()
{
    // Pays for the panel's selected item; nothing more happens when the shop returns nothing.
    const std::optional<ShopConstruct> construct =
        _shop.PayForConstruction(static_cast<std::size_t>(_shop_panel.GetSelectedItem()));
    if (!construct)
        return;
    if (g_GameScene)
        g_GameScene->ApplyCounterIncrements(false);

    BuildAndEnable(construct->id);
    CShop::ApplyLevelLook(*construct, Slot());
    if (g_SoundManager)
        g_SoundManager->PlaySound("constr_built");
    // Refilled after the purchase, so every item's state reflects the new balance.
    FillShopPanel();
    // CrsToNextEpoch waits for this scroll to end before its fireworks.
    ScrollToConstruction(construct->id);
}

// Lists the current epoch's constructions in order, each with the level the shop offers and the
// icon and help page of that upgrade from the depot.
void CCityScene::FillShopPanel()
{
    std::vector<ShopItem> items;
    const auto epoch = static_cast<std::size_t>(_shop.GetCurrentEpoch());
    for (std::size_t i = 0; i < _shop.GetConstructCount(epoch); ++i)
    {
        const ShopConstruct& construct = _shop.GetConstruct(epoch, i);
        ShopItem item;
        item.id = construct.id;
        item.bought = construct.bought;
        item.level = CShop::OfferedLevel(construct);
        const ConstructionUpgrade upgrade = g_ConstructDepot->GetUpgrade(item.id, item.level);
        item.icon = upgrade.icon;
        item.description_page = upgrade.help_page;
        // Bought takes precedence over affordability.
        if (item.bought)
            item.state = sisBought;
        else if (CShop::CanAffordOffer(construct))
            item.state = sisAffordable;
        else
            item.state = sisUnaffordable;
        items.push_back(item);
    }
    _shop_panel.SetItems(items);
}

// Marks the construction bought in the shop, builds it in the city, records it for the player and
// enables its rule for the people, when there are people.
void CCityScene::BuildAndEnable(int id)
{
    _shop.BuyConstruction(id);
    City().BuildConstruction(id, true);
    g_User->BuyConstruction(id);
    if (g_People)
        g_People->EnableRule(id);
}

bool CCityScene::BuyBonusConstruction()
{
    const std::optional<int> id = _shop.NextBonusConstruction();
    // False when the shop has no further bonus construction; nothing is built.
    if (!id)
        return false;
    BuildAndEnable(*id);
    if (g_SoundManager)
        g_SoundManager->PlaySound("constr_built");
    ScrollToConstruction(*id);
    return true;
}
