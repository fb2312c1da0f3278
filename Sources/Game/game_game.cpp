/*
 * Runs the game scene. Init loads the dialogs, background container and field once. OnEnter builds
 * a level through InitLevel, unless one was held across a trip to the city, and OnLeave stores
 * progress and tears the level down. OnFrame drives counters, timer, music, background, field,
 * panels, explosions and faders every frame, then advances the running cross-state. _mode holds
 * gmPlay, gmPause, gmHint, gmHelp or gmCross. In gmCross, _cross_state names a transition whose
 * Crs handler is called once with start true, then every frame with false, keeping its progress in
 * _step. A handler finishes by clearing _cross_state and then setting a mode, starting another
 * cross-state, or setting the exit code and next scene alias.
 */
#include "Game/game_game.h"

#include <algorithm>

#include "Engine/engine_core.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_input.h"
#include "Platform/plat_keys.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_xml.h"
#include "Engine/engine_sprite.h"
#include "Game/game_explosions.h"
#include "Gui/gui_label.h"
#include "Gui/gui_notice.h"
#include "Gui/gui_random.h"
#include "Project/Basis/Promotions.h"
#include "Project/Basis/Resource.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"

namespace
{

// One failure text shared by every LoadNamedDialog call in Init.
const char* const kLevelDialogFailure = "Failed to load a level dialog!";
// Step count given to CValueAnimator::Reset whenever a counter starts a roll.
constexpr int kCounterSteps = 50;

// Puts a counter on a figure at once, without rolling.
void LandCounter(CValueAnimator& counter, float value)
{
    // Start and target are equal, so the single Step leaves the current value at value, whatever
    // the step count.
    counter.Reset(value, value, kCounterSteps);
    counter.Step();
}

const char* CrossStateName(int id)
{
    switch (id)
    {
    case crsStartLevel:
        return "crsStartLevel";
    case crsDie:
        return "crsDie";
    case crsLivesOut:
        return "crsLivesOut";
    case crsFinishLevel:
        return "crsFinishLevel";
    case crsPauseToMenu:
        return "crsPauseToMenu";
    case crsFinishToShop:
        return "crsFinishToShop";
    case crsGameToRelax:
        return "crsGameToRelax";
    }
    // Ids not listed, such as crsFinishBonusLevel and the ss states, log an empty name.
    return "";
}

void LogCrossState(int id)
{
    GetLog().Info("Start cross-state: %s", CrossStateName(id));
}

void ResetMouse()
{
    if (g_Mouse)
        g_Mouse->ResetButtons();
}

CGameSlot& Slot()
{
    // g_User is dereferenced unchecked, so callers need a current user.
    return g_User->GetSlot();
}

void PlaySample(const std::string& alias)
{
    // Plays nothing when there is no engine or no sound keeper.
    if (ISoundKeeper* keeper = g_Engine ? g_Engine->GetSoundKeeper() : nullptr)
        keeper->PlaySample(alias);
}

} // namespace

CGameScene::CGameScene() : AScene(kGameSceneAlias) {}

CGameScene::~CGameScene()
{
    // Clears the global only if it still points at this scene.
    if (g_GameScene == this)
        g_GameScene = nullptr;
}

bool CGameScene::Init()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Initializing GAME...");
    GetLog().Info("Creating interface panels...");
    CXMLFile file(kDialogsGameFile);
    LoadNamedDialog("game top panel...", _top_panel, file.SelectNode("//Dialogs/GameTopDialog"),
                    kLevelDialogFailure);
    LoadNamedDialog("bonus game top panel...", _bonus_top_panel,
                    file.SelectNode("//Dialogs/GameBonusTopDialog"), kLevelDialogFailure);
    LoadNamedDialog("timer panel...", _timer_panel, file.SelectNode("//Dialogs/TimerDialog"),
                    kLevelDialogFailure);
    LoadNamedDialog("mover panel...", _mover_panel, file.SelectNode("//Dialogs/MoverDialog"),
                    kLevelDialogFailure);
    LoadNamedDialog("bonuses panel...", _bonus_panel, file.SelectNode("//Dialogs/BonusesDialog"),
                    kLevelDialogFailure);
    LoadNamedDialog("pause dialog...", _pause_dialog, file.SelectNode("//Dialogs"), kLevelDialogFailure);
    LoadNamedDialog("level complete dialog...", _statistics_dialog,
                    file.SelectNode("//Dialogs/LevelCompleteDialog"), kLevelDialogFailure);
    LoadNamedDialog("bonus level complete dialog...", _bonus_complete_dialog,
                    file.SelectNode("//Dialogs/BonusLevelCompleteDialog"), kLevelDialogFailure);
    LoadNamedDialog("game over dialog...", _game_over_dialog, file.SelectNode("//Dialogs/GameOverDialog"),
                    kLevelDialogFailure);
    LoadNamedDialog("help dialog...", _help_dialog, file.SelectNode("//Dialogs/HelpDialog"),
                    kLevelDialogFailure);
    LoadNamedDialog("promotion dialog...", _promotion_dialog, file.SelectNode("//Dialogs/PromotionDialog"),
                    kLevelDialogFailure);
    LoadNamedDialog("bonus resources dialog...", _bonus_resources_dialog,
                    file.SelectNode("//Dialogs/GetResourcesDialog"), kLevelDialogFailure);

    GetLog().Info("Init game timer...");
    // The timer and move counter are optional globals; each is wired to its panel only if present.
    if (g_GameTimer)
        g_GameTimer->BindControls(_timer_panel);
    GetLog().Info("Init game mover...");
    if (g_MoveCounter)
        g_MoveCounter->SetPanel(&_mover_panel);
    GetLog().Info("Creating background container...");
    _background = CreateComplexBackground();
    GetLog().Info("Init game field...");
    _field.Init();
    GetLog().Info("Init misc resources...");
    // These aliases are also what OnLivesDelta plays through PlaySample.
    _gain_sample = "lives_up";
    _loss_sample = "lives_down";
    if (ISoundKeeper* keeper = g_Engine ? g_Engine->GetSoundKeeper() : nullptr)
    {
        keeper->LoadSample(_gain_sample);
        keeper->LoadSample(_loss_sample);
    }
    _main_fader.Init(4);
    _menu_fader.Init(4);
    // A level held for the city is dropped, because Init rebuilds the scene; OnGameChanged below
    // also calls DestroyLevel.
    if (_level_held)
        DestroyLevel();
    if (g_User)
    {
        if (g_HintsManager)
            g_HintsManager->RebuildPending(*g_User);
        // Lands the counters on the user's current figures and loads credits, resources and people
        // from the slot.
        OnGameChanged(*g_User);
    }
    GetLog().InfoBold("GAME initialized.");
    return true;
}

void CGameScene::Destroy()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Destroying GAME...");
    // DestroyLevel runs only for a loaded level; the manager call below covers a level that never
    // got that far.
    if (_level_loaded)
        DestroyLevel();
    // A level whose start failed half way leaves its explosions behind; they go before the particle library.
    DestroyExplosionManager();
    _explosions = nullptr;
    GetLog().Info("Destroying background...");
    _background.reset();
    GetLog().Info("Destroying game field...");
    GetLog().Info("Destroying interface panels...");
    ClearNamedDialog("game top panel...", _top_panel);
    ClearNamedDialog("bonus game top panel...", _bonus_top_panel);
    ClearNamedDialog("timer panel...", _timer_panel);
    ClearNamedDialog("mover panel...", _mover_panel);
    ClearNamedDialog("bonuses panel...", _bonus_panel);
    ClearNamedDialog("pause dialog...", _pause_dialog);
    ClearNamedDialog("level complete dialog...", _statistics_dialog);
    ClearNamedDialog("bonus level complete dialog...", _bonus_complete_dialog);
    ClearNamedDialog("game over dialog...", _game_over_dialog);
    ClearNamedDialog("help dialog...", _help_dialog);
    ClearNamedDialog("promotion dialog...", _promotion_dialog);
    ClearNamedDialog("bonus resources dialog...", _bonus_resources_dialog);
    // g_MoveCounter was given a pointer to _mover_panel in Init, so the pointer is dropped here.
    if (g_MoveCounter)
        g_MoveCounter->SetPanel(nullptr);
    GetLog().InfoBold("GAME destroyed.");
}

void CGameScene::OnEnter()
{
    GetLog().Info(" ");
    GetLog().InfoBold("Entering GAME loop...");
    // InitLevel runs only when no level is held; a held level comes back exactly as it was left.
    if (!_level_held && !InitLevel())
    {
        // The player's game stays as it was; the application takes them back to where the level was chosen,
        // once they have read why.
        _pause_at_entry = false;
        _next_scene_alias = kMenuAlias;
        _exit_state = gesLevelRefused;
        // With a notice board, _refused makes OnFrame wait until the notice is read before
        // exiting. Without one, the scene exits at once.
        if (g_NoticeBoard && g_NoticeBoard->IsLoaded())
        {
            g_NoticeBoard->Post(
                Notice{"sLevelDamagedTitle", "sLevelDamagedText1", "", "sLevelDamagedText2", ""});
            _refused = true;
            return;
        }
        SetExitCode(seNextScene);
        return;
    }
    // The held level has now been taken up, so a later OnLeave destroys it again unless it is held
    // anew.
    _level_held = false;
    // The main fader starts fully covering and the menu fader clear, so CrsStartLevel's
    // FadeInTo(0) reveals the level.
    if (const std::shared_ptr<CSprite>& square = _main_fader.GetSquare())
        square->SetAlpha(255);
    if (const std::shared_ptr<CSprite>& square = _menu_fader.GetSquare())
        square->SetAlpha(0);
    StartLevelMusic();
    _next_scene_alias.clear();
    // Clears whatever exit a previous visit left behind.
    _exit_code = seRunning;
    _exit_state = 0;
    // gmEnter becomes _previous_mode once StartCrossState moves to gmCross.
    SetMode(gmEnter);
    StartCrossState(crsStartLevel);
    // A press for the pause while the city faded out toward this level waits, as one during its fade-in.
    _pause_waiting = _pause_at_entry;
    _pause_at_entry = false;
}

void CGameScene::StoreProgress()
{
    CGameSlot& slot = Slot();
    // Without a loaded level the field has nothing to store, and the slot keeps the level it had.
    if (_level_loaded && slot.HasStartedLevel())
        _field.SaveState(slot.saved_level);
    else if (_level_loaded)
        slot.saved_level.Clear();
}

void CGameScene::OnLeave()
{
    // Progress is read from the field before DestroyLevel empties it.
    StoreProgress();
    // A held level survives the city scene and is resumed by the next OnEnter.
    if (!_level_held)
        DestroyLevel();
    FadeOutMusic();
    GetLog().InfoBold("Leaving GAME loop.");
}

bool CGameScene::InitLevel()
{
    const CGameSlot& slot = Slot();
    _bonus_level = slot.IsBonusLevel();
    GetLog().InfoBold("Initializing %s %d in episode %d...", _bonus_level ? "bonus level" : "level",
                      _bonus_level ? slot.bonus_level : slot.level, slot.episode);
    // g_GameVariables is dereferenced unchecked here.
    const std::string level_file = g_GameVariables->Get<std::string>("cur_level_file");
    // Every file the level reads as it starts is read here, before its first frame, and one the game cannot
    // use refuses the level as a whole, as a damaged level file does, rather than stopping the game.
    const auto read = [&level_file](const std::string& what, const auto& step)
    {
        try
        {
            step();
        }
        catch (const std::exception& e)
        {
            GetLog().Error("Error: level \"%s\": %s: %s; the level is refused", level_file.c_str(),
                           what.c_str(), e.what());
            throw CLevelRefused(e.what());
        }
    };
    try
    {
        read("its explosions in \"Settings\\Explosions.xml\"",
             [&]
             {
                 GetLog().Info("Creating explosion manager...");
                 // Returns the existing manager if one is still alive; otherwise a new one is made
                 // and loaded.
                 _explosions = ::GetExplosionManager();
             });
        ResetMouse();
        read("its background in \"Settings\\Background.xml\" and \"Settings\\TileBase.xml\"",
             [&] { LoadBackground(); });
        // A bonus may be spent at any moment of play, whatever credit the player starts with: every bonus's
        // settings and pictures are read now and kept for the level.
        read("its bonuses in \"" + g_BonusSettingsFile + "\"",
             [&]
             {
                 GetLog().Info("Reading bonus settings...");
                 _field.GetBonusHolder().LoadSettings();
             });
        GetLog().Info("Initializing game field...");
        // StartLevel runs outside read, so only a CLevelRefused it throws itself is caught below
        // and refuses the level.
        _field.StartLevel(level_file, _bonus_level);
    }
    catch (const CLevelRefused&)
    {
        // Nothing of the level may stay: its explosions' emitters would outlive the particle library.
        DestroyExplosionManager();
        _explosions = nullptr;
        if (_background)
            _background->DestroyLayers();
        _field.GetBonusHolder().ReleaseSettings();
        return false;
    }
    // Music is chosen only once the level has started, so a refused level leaves the slot's music
    // count unchanged.
    ChooseLevelMusic();
    GetLog().InfoBold("Level initialized.");
    // Set last; StoreProgress and DestroyLevel act only when it is true.
    _level_loaded = true;
    return true;
}

void CGameScene::DestroyLevel()
{
    // Without a loaded level nothing happens, so repeated calls are allowed.
    if (!_level_loaded)
        return;
    GetLog().InfoBold("Destroying level...");
    GetLog().Info("Complex background ...");
    if (_background)
        _background->DestroyLayers();
    GetLog().Info("Explosion manager ...");
    DestroyExplosionManager();
    // The next level makes a new manager; until then nothing may reach the old one.
    _explosions = nullptr;
    GetLog().Info("Game field ...");
    _field.DestroyLevel();
    _field.GetBonusHolder().ReleaseSettings();
    GetLog().InfoBold("Level destroyed.");
    _level_loaded = false;
    _level_held = false;
}

void CGameScene::OnProfileChanged(CUser& user)
{
    DestroyLevel();
    if (g_HintsManager)
        g_HintsManager->RebuildPending(user);
}

void CGameScene::OnGameChanged(CUser& user)
{
    // The old game's level goes before the counters land on the new game's figures.
    DestroyLevel();
    LandCounter(_score_counter, static_cast<float>(user.GetSlot().score));
    // Collected kinds 1, 2 and 3 land on the money, staff and food counters, in that order.
    LandCounter(_money_counter, static_cast<float>(user.GetCollected(1)));
    LandCounter(_staff_counter, static_cast<float>(user.GetCollected(2)));
    LandCounter(_food_counter, static_cast<float>(user.GetCollected(3)));
    // Clears pending increments, so that ApplyCounterIncrements does not add the old game's
    // amounts on top of the landed figures.
    user.ClearPending();
    if (g_BonusCredits)
        g_BonusCredits->LoadFrom(user.GetSlot().bonus);
    if (g_Resources)
        g_Resources->LoadFrom(user.GetSlot().collect);
    if (g_People)
        g_People->RestoreFrom(user.GetSlot().people);
}

void CGameScene::StartCrossState(int id)
{
    // Ignored while another cross-state runs or for id 0, so the first one started wins until its
    // handler clears _cross_state.
    if (_cross_state != 0 || id == 0)
        return;
    // Only the way back into play and the pause itself keep a waiting pause; whatever else starts (the level
    // ends, restarts, shows a hint or the help) stops the play the player wanted to pause.
    if (id != ssDefault && id != ssPaused)
        _pause_waiting = false;
    // _previous_mode is never gmCross, so a handler can check where play came from and return with
    // SetMode(_previous_mode).
    if (_mode != gmCross)
        _previous_mode = _mode;
    _mode = gmCross;
    _cross_state = id;
    if (g_Mouse)
    {
        g_Mouse->ShowCursor(true);
        g_Mouse->SetCursor("default");
    }
    // The start half runs within this call; later halves run from OnFrame.
    RunCrossState(id, true);
}

void CGameScene::SetMode(EGameMode mode)
{
    // Ignores 0 and the current mode. Any other mode ends the cross-state. For example, in
    // gmCross, SetMode(gmPlay) sets gmPlay and clears _cross_state but leaves _previous_mode as it
    // was.
    if (mode == 0 || mode == _mode)
        return;
    if (_mode != gmCross)
        _previous_mode = _mode;
    _mode = mode;
    _cross_state = 0;
}

void CGameScene::RunCrossState(int id, bool start)
{
    // Ids not listed here do nothing.
    switch (id)
    {
    case ssDefault:
        return CrsDefault(start);
    case ssHelp:
        return CrsHelp(start);
    case ssPaused:
        return CrsPaused(start);
    case ssHint:
        return CrsHint(start);
    case crsStartLevel:
        return CrsStartLevel(start);
    case crsDie:
        return CrsDie(start);
    case crsLivesOut:
        return CrsLivesOut(start);
    case crsFinishLevel:
        return CrsFinishLevel(start);
    case crsFinishBonusLevel:
        return CrsFinishBonusLevel(start);
    case crsPauseToMenu:
        return CrsPauseToMenu(start);
    case crsFinishToShop:
        return CrsFinishToShop(start);
    case crsGameToRelax:
        return CrsGameToRelax(start);
    }
}

void CGameScene::OnFrame()
{
    if (_refused)
    {
        // Nothing of the level stands: the notice alone is up, and once it is read the player goes back.
        if (!g_NoticeBoard || !g_NoticeBoard->IsBusy())
        {
            _refused = false;
            SetExitCode(seNextScene);
        }
        return;
    }
    const bool underNotice = IsUnderNotice();
    // Under a notice the field is paused first, and its own next update lets the clock run again.
    if (underNotice)
        _field.SetPaused(true);
    // Counters stop rolling during pause, hint, help and under a notice.
    if (_mode != gmPause && _mode != gmHint && _mode != gmHelp && !underNotice)
        UpdateCounters();
    if (!underNotice)
        UpdateHints();
    // The timer is updated before UpdateField, so UpdateField's pause check sees this frame's
    // time.
    CheckTimeOut();
    UpdateMusic();
    if (_background)
        _background->Update(true, g_Engine ? g_Engine->GetFrameCount() : 0);
    UpdateField();
    // A bonus level shows moves instead of time and has its own top panel.
    if (_bonus_level)
        _mover_panel.Tick();
    else
        _timer_panel.Tick();
    if (_bonus_level)
    {
        // A nonzero result is acted on once and reset to 0, so one press gives one action.
        if (_bonus_top_panel.Tick() && _bonus_top_panel.GetResult() != 0)
        {
            const int result = _bonus_top_panel.GetResult();
            _bonus_top_panel.SetResult(0);
            ActOnTopPanel(result);
        }
    }
    else
        TickTopPanel();
    _bonus_panel.Tick();
    // Null between levels, when no manager exists.
    if (_explosions)
        _explosions->Update();
    _field.GetBonusHolder().DrawActive();
    // Hint mode ends when the hints manager reports nothing more to show, or when there is none.
    if ((_mode == gmHint || _cross_state == ssHint) && !(g_HintsManager && g_HintsManager->Update()))
        StartCrossState(ssDefault);
    // The main fader renders before the pause and help dialogs and the cross-state step; the menu
    // fader renders after all of them.
    _main_fader.Render();
    TickPauseDialog();
    TickHelpDialog();
    // ssHint's handler only has a start half, so it is not ticked.
    if (_cross_state != 0 && _cross_state != ssHint)
        RunCrossState(_cross_state, false);
    _menu_fader.Render();
    if (g_SoundManager)
        g_SoundManager->Update();
}

// The player reads a notice (a save that failed, often just as the pause closes) on the game's time, not the
// level's: the clock and the field wait beneath it, as under the pause, and no hint comes up under it.
bool CGameScene::IsUnderNotice() const
{
    return _mode == gmPlay && _level_loaded && g_NoticeBoard && g_NoticeBoard->IsUp();
}

bool CGameScene::IsTimeOut() const
{
    // Time runs out once the current value reaches the minimum or goes below it; a bonus level
    // never times out.
    return !_bonus_level && _level_loaded && g_GameTimer &&
           g_GameTimer->GetCurrent() <= g_GameTimer->GetMin();
}

void CGameScene::CheckTimeOut()
{
    if (_bonus_level || !_level_loaded || !g_GameTimer)
        return;
    // The timer is updated in every mode; only the time-out check below is limited to play.
    g_GameTimer->Update();
    if (_mode != gmPlay || IsUnderNotice() || !IsTimeOut())
        return;
    // With a chain still falling, the timer is paused but no death starts. IsTimeOut stays true,
    // so a later frame with the field at rest starts crsDie.
    if (!_field.IsBusy())
        StartCrossState(crsDie);
    g_GameTimer->Pause(true);
    g_GameTimer->SetWarning(0);
}

void CGameScene::UpdateField()
{
    if (!_level_loaded)
        return;
    const bool underNotice = IsUnderNotice();
    // While CrsStartLevel fades in, the field is neither drawn nor updated.
    if (!_field_appearing)
    {
        _field_view.Draw(_mode, _cross_state);
        // Under a notice nothing falls or counts down; the field's next update lets the clock run again.
        if (!underNotice)
            _field.Update();
    }
    if (_mode != gmPlay || underNotice)
        return;
    // In play, score and resource gains pending on the user start rolling each frame.
    ApplyCounterIncrements(false);
    // Lives granted since the last frame are taken once and cleared.
    const int granted = g_User->GetLivesGranted();
    g_User->ClearLivesGranted();
    OnLivesDelta(granted);
    if (_mode == gmPlay)
    {
        CBaseDialog& panel = _bonus_level ? static_cast<CBaseDialog&>(_bonus_top_panel) : _top_panel;
        // The top panel takes no input while a bonus waits to be placed.
        panel.EnableInput(!_field.IsBonusWaiting());
        // The chain has fallen into place this frame: the pause asked for meanwhile opens before the
        // clock runs on, and before a hint can pop up over the field. A level whose time ran out during the
        // fall is lost instead: the next frame takes the life, and that drops the press.
        if (_pause_waiting && !_field.IsBusy() && !IsTimeOut())
            AskForPause();
    }
}

void CGameScene::TickTopPanel()
{
    if (_top_panel.Tick() && _top_panel.GetResult() != 0)
    {
        const int result = _top_panel.GetResult();
        _top_panel.SetResult(0);
        ActOnTopPanel(result);
    }
    // Danger shows when the timer warns and its image is missing or animating.
    bool danger = false;
    if (g_GameTimer && g_GameTimer->IsWarningOn())
    {
        const CMenuImage* image = g_GameTimer->GetDangerImage();
        danger = !image || image->IsAnimating();
    }
    _top_panel.SetDanger(_mode == gmPlay && danger);
}

void CGameScene::ActOnTopPanel(int result)
{
    // Result 4 asks for the pause; result 5 leaves for the city through crsGameToRelax.
    if (result == 4)
        AskForPause();
    else if (result == 5)
        StartCrossState(crsGameToRelax);
}

// Esc and the top panel's menu button. The pause opens only in play with the field at rest: while a chain is
// still breaking and falling into place the clock runs on, and while the level is on its way into play
// (fading in, the field dropping in, the panels coming back) the player already looks at the level. A press
// in either is kept, and the pause opens at the first frame the level can take it, so the player never
// finds the clock running after a press that seemed to do nothing.
void CGameScene::AskForPause()
{
    if (_mode == gmPlay)
        StartCrossState(ssPaused);
    // Traced case by case. During crsStartLevel or ssDefault, the press is kept for CrsDefault. If
    // CrsPaused refused because the field was busy, _mode is gmPlay again and the flag stays true
    // for UpdateField. If the pause opened, _mode is gmCross with ssPaused, so the flag becomes
    // false.
    _pause_waiting =
        _mode == gmPlay || (_mode == gmCross && (_cross_state == crsStartLevel || _cross_state == ssDefault));
}

bool CGameScene::IsLeavingForLevel() const
{
    // OnKeyDown passes this to HandEscToLevel; it is true only while a finish cross-state is on
    // its way into another level.
    if (_mode != gmCross)
        return false;
    if (_cross_state == crsFinishLevel)
    {
        switch (_step[crsFinishLevel])
        {
        case 4:
            // The result slides away: the next level follows at once unless a promotion comes first.
            return g_User && !g_User->IsPromotionDue() && GoesOnToNextLevel();
        case 5:
        {
            // The promotion slides away once answered: the bonus level, or the next one at once.
            const int answer = _promotion_dialog.GetResult();
            return answer == 4 || (answer == 1 && GoesOnToNextLevel());
        }
        case 6:
            // Darkening toward the bonus level.
            return true;
        case 7:
        case 8:
            // Toward the shop or the next level, once the bonus resources (if they came) were taken.
            return (!_bonus_resources_dialog.IsVisible() || _bonus_resources_dialog.GetResult() == 1) &&
                   GoesOnToNextLevel();
        }
        return false;
    }
    // The bonus level's end slides away once answered, then the screen darkens.
    if (_cross_state != crsFinishBonusLevel)
        return false;
    const int step = _step[crsFinishBonusLevel];
    // Step 3 is the darkening; step 2 counts only once the dialog was answered with 1.
    return (step == 3 || (step == 2 && _bonus_complete_dialog.GetResult() == 1)) && GoesOnToNextLevel();
}

bool CGameScene::GoesOnToNextLevel() const
{
    bool last_level = false;
    if (g_GameVariables)
        g_GameVariables->GetBool("is_last_level", last_level);
    // Goes on only while every epoch is built and the current level is not marked as the last.
    return IsEveryEpochBuilt() && !last_level;
}

void CGameScene::TickPauseDialog()
{
    if (!_pause_dialog.Tick() || _pause_dialog.GetResult() == 0)
        return;
    const int result = _pause_dialog.GetResult();
    _pause_dialog.SetResult(0);
    // Result 1 leaves for the menu, 2 resumes play and 4 opens the help.
    if (result == 1)
        StartCrossState(crsPauseToMenu);
    else if (result == 2)
        StartCrossState(ssDefault);
    else if (result == 4)
        StartCrossState(ssHelp);
}

void CGameScene::TickHelpDialog()
{
    if (!_help_dialog.Tick() || _help_dialog.GetResult() == 0)
        return;
    const int result = _help_dialog.GetResult();
    _help_dialog.SetResult(0);
    // Only result 2 closes the help and returns to play.
    if (result == 2)
        StartCrossState(ssDefault);
}

void CGameScene::OnKeyDown(int virtualKey)
{
    if (_refused)
        return;
    // Only the low 16 bits carry the key code.
    const int key = virtualKey & 0xFFFF;
    if (HandEscToLevel(key, IsLeavingForLevel()))
        return;
    // The open dialog sees the key first, and the Esc and F1 handling below still runs.
    if (_mode == gmPause)
        _pause_dialog.OnKeyDown(key);
    else if (_mode == gmHelp)
        _help_dialog.OnKeyDown(key);
    if (key == vkReturn)
    {
        if (_mode == gmHint && g_HintsManager)
            g_HintsManager->CloseActive();
    }
    else if (key == vkEscape)
    {
        // In gmCross, AskForPause only records the press; it opens nothing itself.
        if (_mode == gmPlay || _mode == gmCross)
            AskForPause();
        else if (_mode == gmPause)
        {
            // Esc closes the pause only when the dialog allows it.
            if (_pause_dialog.CanEscape())
                StartCrossState(ssDefault);
        }
        else if (_mode == gmHint || _mode == gmHelp)
        {
            // Esc closes a hint as its button does, so no half-closed hint pops up later.
            if (_mode == gmHint && g_HintsManager)
                g_HintsManager->CloseNow();
            StartCrossState(ssDefault);
        }
    }
    else if (key == vkF1)
    {
        // F1 opens the help from play, pause or a hint and closes it from help.
        if (_mode == gmPlay || _mode == gmPause || _mode == gmHint)
            StartCrossState(ssHelp);
        else if (_mode == gmHelp)
            StartCrossState(ssDefault);
    }
}

void CGameScene::OnActivate(bool active)
{
    AScene::OnActivate(active);
    // The field is paused while the window is inactive and resumed when it becomes active again.
    if (_level_loaded)
        _field.SetPaused(!_active);
}

void CGameScene::AfterFrame()
{
    // Under a notice the field takes no input.
    if (!_level_loaded || IsUnderNotice())
        return;
    _field.HandleInput();
}

void CGameScene::ShowLevelPanels()
{
    if (_bonus_level)
    {
        _bonus_top_panel.Open();
        _mover_panel.Open();
    }
    else
    {
        _top_panel.Open();
        _timer_panel.Open();
    }
    _bonus_panel.Open();
}

void CGameScene::HideLevelPanels()
{
    if (_bonus_level)
    {
        _bonus_top_panel.Hide();
        _mover_panel.Hide();
    }
    else
    {
        _top_panel.Hide();
        _timer_panel.Hide();
    }
    _bonus_panel.Hide();
}

void CGameScene::DisableLevelPanels()
{
    if (_bonus_level)
    {
        _bonus_top_panel.EnableInput(false);
        _mover_panel.EnableInput(false);
    }
    else
    {
        _top_panel.EnableInput(false);
        _timer_panel.EnableInput(false);
    }
    _bonus_panel.EnableInput(false);
}

bool CGameScene::IsFieldBusyForHints() const
{
    return _field.IsSelectingChain() || _field.IsBonusWaiting() || _field.IsBusy();
}

float CGameScene::GetCounterValue(int counter) const
{
    switch (counter)
    {
    case gcScore:
        return _score_counter.GetCurrent();
    case gcMoney:
        return _money_counter.GetCurrent();
    case gcStaff:
        return _staff_counter.GetCurrent();
    case gcFood:
        return _food_counter.GetCurrent();
    }
    // Unknown counter ids read as 0.
    return 0.0f;
}

// --- Music and background ---

namespace
{

const char* const kNatureMusic = "MUS_NATURE";
// Levels played on one music or background before the finished city changes it.
constexpr int kRotationLevels = 3;
// Durations in milliseconds.
constexpr int kMusicFadeMs = 1500;
constexpr int kNatureFadeMs = 5000;
constexpr int kVolumeFadeMs = 1000;

} // namespace

void CGameScene::ChooseLevelMusic()
{
    CGameSlot& slot = Slot();
    const IShopInfo* shop = g_ShopInfo;
    if (_bonus_level)
    {
        // On the first visit the shop picks the track; without a shop the alias stays empty.
        if (slot.bonus_music.alias.empty() && shop)
            slot.SetBonusMusic(shop->GetBonusMusic(0, -1));
        _level_music = slot.bonus_music;
        return;
    }
    if (slot.music.alias.empty() && shop)
        slot.SetMusic(shop->GetMusic(0, -1));
    _level_music = slot.music;
    // Once every epoch is built and the track has played kRotationLevels times, a new one is
    // drawn. For example, with MUS_GAME2 current, draws from 1 to 4 repeat until the alias
    // differs.
    if (IsEveryEpochBuilt() && slot.music_plays >= kRotationLevels)
    {
        do
            slot.SetMusic(MusicTrack{"MUS_GAME" + std::to_string(RandomInt(1, 4)), 0});
        while (slot.music.alias == _level_music.alias);
        _level_music = slot.music;
    }
    // Counted on every regular level, including one where the track rotated.
    ++slot.music_plays;
}

void CGameScene::StartLevelMusic()
{
    const MusicTrack playing = g_User->GetPlayingMusic();
    // The previous track stops only when it differs, so the same music carries on across levels.
    if (g_SoundManager && !playing.alias.empty() && playing.alias != _level_music.alias)
        g_SoundManager->StopMusic(playing, kMusicFadeMs);
    g_User->SetPlayingMusic(_level_music);
    _nature_music = MusicTrack{kNatureMusic, 0};
    if (g_SoundManager)
    {
        g_SoundManager->PlayMusic(_level_music, kMusicFadeMs, 100);
        // Nature sounds start silent so that UpdateMusic can cross-fade between the two tracks.
        g_SoundManager->PlayMusic(_nature_music, 0, 0);
    }
    _nature_on = false;
    RestartNatureStopwatch();
}

void CGameScene::RestartNatureStopwatch()
{
    // A level's music plays for about a quarter of the level's time, two minutes at least, before the
    // nature sounds take over for a while.
    int quarter = 0;
    if (g_GameTimer)
        quarter = static_cast<int>(g_GameTimer->GetMax() - g_GameTimer->GetMin()) / 4;
    // For example, a timer from 0 to 600 gives a quarter of 150 and a wait of 150 s plus up to 120
    // s more. Without a timer the wait is 120 s plus up to 120 s.
    const int seconds = std::max(120, quarter) + RandomInt(0, 120);
    _nature_stopwatch.Restart(static_cast<std::uint32_t>(seconds) * 1000u);
}

void CGameScene::UpdateMusic()
{
    // No swapping during cross-states, while the stopwatch is stopped, or before it expires.
    if (_mode == gmCross || _nature_stopwatch.GetState() == swStopped || !_nature_stopwatch.IsExpired())
        return;
    if (_nature_on)
    {
        if (g_SoundManager)
        {
            g_SoundManager->FadeMusic(_level_music, kNatureFadeMs, 100);
            g_SoundManager->FadeMusic(_nature_music, kNatureFadeMs, 0);
        }
        _nature_on = false;
        RestartNatureStopwatch();
    }
    else
    {
        if (g_SoundManager)
        {
            g_SoundManager->FadeMusic(_level_music, kNatureFadeMs, 0);
            g_SoundManager->FadeMusic(_nature_music, kNatureFadeMs, 100);
        }
        _nature_on = true;
        // Nature sounds then last 30 s plus up to 60 s more.
        _nature_stopwatch.Restart(30000u + static_cast<std::uint32_t>(RandomInt(0, 60000)));
    }
}

void CGameScene::LimitMusicVolume(int volume)
{
    const MusicTrack& audible = _nature_on ? _nature_music : _level_music;
    // Only ever lowers the audible track; RaiseMusicVolume below only ever raises it.
    if (g_SoundManager && volume < g_SoundManager->GetMusicVolume(audible))
        g_SoundManager->FadeMusic(audible, kVolumeFadeMs, volume);
}

void CGameScene::RaiseMusicVolume(int volume)
{
    const MusicTrack& audible = _nature_on ? _nature_music : _level_music;
    if (g_SoundManager && volume > g_SoundManager->GetMusicVolume(audible))
        g_SoundManager->FadeMusic(audible, kVolumeFadeMs, volume);
}

void CGameScene::FadeOutMusic()
{
    if (!g_SoundManager)
        return;
    g_SoundManager->FadeMusic(_level_music, kMusicFadeMs, 0);
    // The level track fades to silence while the nature track is stopped.
    g_SoundManager->StopMusic(_nature_music, kMusicFadeMs);
}

int ChooseLevelBackground(CGameSlot& slot, bool bonus_level, int count, const IShopInfo* shop)
{
    int& index = bonus_level ? slot.bonus_background : slot.background;
    // A slot with no background yet gets one from the shop, or 0 without a shop; a regular level's
    // show count restarts.
    if (index == kNoBackground)
    {
        index = shop ? (bonus_level ? shop->GetBonusBackground(0, -1) : shop->GetBackground(0, -1)) : 0;
        if (!bonus_level)
            slot.bg_shows = 0;
    }
    // A slot saved with other backgrounds (or a shop naming none) would fail every level start.
    if (index < 0 || index >= count)
    {
        GetLog().Warning("Warning: background %d is not in '%s', background 0 is used", index,
                         kBackgroundFile);
        index = 0;
    }
    if (bonus_level)
        return index;
    // The random choice leaves out the last background and the one shown now, so it needs three.
    if (shop && shop->IsAllComplete() && slot.bg_shows >= kRotationLevels && count >= 3)
    {
        const int previous = index;
        do
            index = RandomInt(0, count - 2);
        while (index == previous);
        slot.bg_shows = 0;
    }
    // Counted on each regular level, whether or not it rotated.
    ++slot.bg_shows;
    return index;
}

void CGameScene::LoadBackground()
{
    CXMLFile file(kBackgroundFile);
    const CXMLNodeList nodes = file.SelectNodes("//Game/Background");
    // The count of Background nodes bounds the index that ChooseLevelBackground returns.
    const int index = ChooseLevelBackground(Slot(), _bonus_level, nodes.GetCount(), g_ShopInfo);
    CBackgroundDesc desc;
    ReadBackgroundDescription(nodes.GetItem(index), desc);
    if (_background)
        _background->Init(desc);
}

FloatPoint CGameScene::GetBonusButtonPos(int bonus_res_type)
{
    FloatPoint pos(0, 0);
    _bonus_panel.GetButtonPos(bonus_res_type, pos);
    return pos;
}

std::vector<FloatRect> CGameScene::GetPanelRects() const
{
    std::vector<FloatRect> rects;
    // Only the top panel of the current level kind counts, and only visible panels with known
    // bounds give a rectangle.
    const CBaseDialog* top = _bonus_level ? static_cast<const CBaseDialog*>(&_bonus_top_panel) : &_top_panel;
    for (const CBaseDialog* panel : {top, static_cast<const CBaseDialog*>(&_bonus_panel)})
    {
        FloatPoint left_top;
        FloatPoint right_bottom;
        if (panel->IsVisible() && panel->GetControlsBounds(left_top, right_bottom))
            rects.emplace_back(left_top.x, left_top.y, right_bottom.x, right_bottom.y);
    }
    return rects;
}

void CGameScene::PlayBonusResourceEffect()
{
    _timer_panel.PlayBonusResourceEffect();
}

void CGameScene::Explode(const std::string& alias, float x, float y)
{
    // Between levels there is no manager, and the request is dropped.
    if (_explosions)
        _explosions->Start(alias, x, y);
}

void CGameScene::UpdateCounters()
{
    _score_counter.Step();
    _money_counter.Step();
    _staff_counter.Step();
    _food_counter.Step();
}

void CGameScene::ApplyCounterIncrements(bool snap)
{
    if (!g_User)
        return;
    // Pending values are read and cleared together, so each increment is counted once.
    const int increments[4] = {g_User->GetPendingScore(), g_User->GetPendingMoney(),
                               g_User->GetPendingStaff(), g_User->GetPendingFood()};
    g_User->ClearPending();
    CValueAnimator* counters[4] = {&_score_counter, &_money_counter, &_staff_counter, &_food_counter};
    for (int i = 0; i < 4; ++i)
    {
        CValueAnimator& counter = *counters[i];
        // A new roll starts from the shown value and aims past the previous target, e.g. shown
        // 120, target 150 and +40 rolls from 120 to 190 without losing the unfinished 30.
        if (increments[i] != 0)
            counter.Reset(counter.GetCurrent(), counter.GetTarget() + static_cast<float>(increments[i]),
                          kCounterSteps);
        if (snap)
        {
            // snap lands the counter on its target at once.
            LandCounter(counter, counter.GetTarget());
        }
    }
}

void CGameScene::OnLivesDelta(int n)
{
    // The field hears the change first; then each gained life plays the gain sample and each lost
    // one the loss sample, e.g. -2 plays it twice.
    _field.OnLivesChanged(n);
    for (; n > 0; --n)
    {
        PlaySample(_gain_sample);
        if (_bonus_level)
            _bonus_top_panel.AddLife();
        else
            _top_panel.AddLife();
    }
    for (; n < 0; ++n)
        PlaySample(_loss_sample);
}

void CGameScene::SaveGame(bool write_file)
{
    if (!g_User || !g_Profiles)
        return;
    // A player without a profile (a test game, a fresh machine) has nowhere to keep the game.
    if (!g_User->Empty() && g_Profiles->HasProfile(g_User->GetName()))
        g_User->SaveGame(*g_Profiles, "current_game");
    else
        GetLog().Info("No profile to store the game of \"%s\" in.", g_User->GetName().c_str());
    // Without write_file the profile and hiscore files are not saved.
    if (!write_file)
        return;
    g_Profiles->Save();
    // The level's results reach the disk with the game, not only at the end of the run.
    if (g_Hiscores)
        g_Hiscores->Save();
}

void CGameScene::GrantLevelRewards()
{
    CLevelStatistics& result = _field.GetStatistics();
    // The people rules' rewards in the extra table were credited when the level ended; the table only feeds
    // the statistics now.
    if (result.stats.bonus_res_type >= 1 && result.stats.bonus_res_type <= 3 && g_Resources)
        g_Resources->Add(result.stats.bonus_res_type, result.stats.bonus_res_amount);
    // Each prize line with a nonzero amount adds amount times its multiplier to its type.
    for (int i = 0; i < 3; ++i)
        if (result.prize_amounts[static_cast<std::size_t>(i)] != 0 && g_Resources)
            g_Resources->Add(result.prize_types[static_cast<std::size_t>(i)],
                             result.prize_amounts[static_cast<std::size_t>(i)] *
                                 result.prize_multipliers[static_cast<std::size_t>(i)]);
    // Whatever is now pending on the user starts rolling on the counters.
    ApplyCounterIncrements(false);
}

void CGameScene::ChooseBonusResources()
{
    CLevelStatistics& result = _field.GetStatistics();
    const std::vector<int> types = g_Resources ? g_Resources->GetEnabledTypes() : std::vector<int>();
    // The amount follows the user's title index; g_User is dereferenced unchecked.
    const int amount = g_Promotions ? g_Promotions->GetPrizeAmount(g_User->GetTitleIndex()) : 0;
    for (std::size_t i = 0; i < 3; ++i)
    {
        // Without an enabled resource type there is nothing to give.
        if (types.empty())
        {
            result.prize_amounts[i] = 0;
            continue;
        }
        // Each line gets a random enabled type and the same amount.
        result.prize_types[i] =
            types[static_cast<std::size_t>(RandomInt(0, static_cast<int>(types.size()) - 1))];
        result.prize_amounts[i] = amount;
    }
}

int CGameScene::RerollBonusResource(int line)
{
    CLevelStatistics& result = _field.GetStatistics();
    const std::vector<int> types = g_Resources ? g_Resources->GetEnabledTypes() : std::vector<int>();
    // The line is clamped to 0 to 2, so any int picks a valid entry.
    const std::size_t index = static_cast<std::size_t>(std::clamp(line, 0, 2));
    if (!types.empty())
        result.prize_types[index] =
            types[static_cast<std::size_t>(RandomInt(0, static_cast<int>(types.size()) - 1))];
    // With no enabled type the line keeps its type.
    return result.prize_types[index];
}

std::array<int, 3> CGameScene::ApplyBonusResourceDuplicates()
{
    CLevelStatistics& result = _field.GetStatistics();
    const int enabled = g_Resources ? static_cast<int>(g_Resources->GetEnabledTypes().size()) : 0;
    // Multipliers are stored in the statistics, where GrantLevelRewards reads them.
    result.prize_multipliers = BonusResourceMultipliers(result.prize_types, enabled);
    return result.prize_multipliers;
}

// --- The play cross-states ---

void CGameScene::CrsDefault(bool start)
{
    // The start half fades the level in, closes both dialogs and shows panels and field; later
    // frames wait for all of it to finish.
    int& step = _step[ssDefault];
    if (start)
    {
        GetLog().Info("Changing game state: ssDefault");
        if (g_Mouse)
        {
            g_Mouse->ShowCursor(true);
            g_Mouse->ResetButtons();
        }
        _main_fader.FadeInTo(0);
        _help_dialog.Hide();
        _pause_dialog.Hide();
        ShowLevelPanels();
        _field.ShowField();
        step = 1;
        return;
    }
    if (!_help_dialog.IsVisible())
        _bonus_panel.EnableHelpButton(true);
    const bool panels =
        _bonus_panel.IsShown() && (_bonus_level ? _bonus_top_panel.IsShown() && _mover_panel.IsShown()
                                                : _top_panel.IsShown() && _timer_panel.IsShown());
    // Play resumes only with both dialogs gone, every level panel shown, the fader idle and the
    // field settled.
    if (!_help_dialog.IsVisible() && !_pause_dialog.IsVisible() && panels && _main_fader.IsIdle() &&
        _field.GetAppearMode() == 0)
    {
        _hint_countdown.RaiseTo(30);
        SetMode(gmPlay);
        step = 0;
        // _mode is now gmPlay, so a press kept during the fade-in opens the pause at once.
        if (_pause_waiting)
            AskForPause();
    }
}

void CGameScene::CrsPaused(bool start)
{
    int& step = _step[ssPaused];
    if (start)
    {
        // The pause opens only from play. With the field busy, play resumes and AskForPause keeps
        // the press.
        if (_previous_mode != gmPlay)
            return SetMode(_previous_mode);
        if (_field.IsBusy())
            return SetMode(gmPlay);
        GetLog().Info("Changing game state: ssPaused");
        _field.Stop();
        ResetMouse();
        _main_fader.FadeOutTo(164);
        HideLevelPanels();
        _field.HideField();
        _pause_dialog.Open();
        step = 1;
        return;
    }
    // Pause mode begins once the field has finished hiding and the dialog is fully shown.
    if (_field.GetAppearMode() == 0 && _pause_dialog.IsShown())
    {
        SetMode(gmPause);
        step = 0;
    }
}

void CGameScene::CrsHelp(bool start)
{
    int& step = _step[ssHelp];
    if (start)
    {
        // The help opens only from play or pause with the field at rest.
        if ((_previous_mode != gmPlay && _previous_mode != gmPause) || _field.IsBusy())
            return SetMode(_previous_mode);
        GetLog().Info("Changing game state: ssHelp");
        _field.Stop();
        ResetMouse();
        _main_fader.FadeOutTo(164);
        // The panels stay in place but take no input, whereas the pause hides them.
        DisableLevelPanels();
        _field.HideField();
        _pause_dialog.Hide();
        _bonus_panel.EnableHelpButton(false);
        _help_dialog.Open();
        step = 1;
        return;
    }
    if (_field.GetAppearMode() == 0 && _help_dialog.IsShown())
    {
        SetMode(gmHelp);
        step = 0;
    }
}

void CGameScene::CrsHint(bool start)
{
    // Everything happens in the start half; OnFrame never ticks ssHint.
    if (!start)
        return;
    if (_previous_mode != gmPlay)
        return SetMode(_previous_mode);
    if (IsFieldBusyForHints())
        return SetMode(gmPlay);
    GetLog().Info("Changing game state: ssHint");
    ResetMouse();
    DisableLevelPanels();
    SetMode(gmHint);
}

void CGameScene::CrsPauseToMenu(bool start)
{
    int& step = _step[crsPauseToMenu];
    if (start)
    {
        // Leaving for the menu is allowed only from the pause.
        if (_previous_mode != gmPause)
            return SetMode(_previous_mode);
        LogCrossState(crsPauseToMenu);
        _menu_fader.FadeOutTo(255);
        _pause_dialog.Hide();
        step = 1;
        return;
    }
    // Once the menu fader has finished, the scene exits toward the menu, with _cross_state cleared
    // directly.
    if (_menu_fader.IsIdle())
    {
        _pause_dialog.HideNow();
        _cross_state = 0;
        _next_scene_alias = kMenuAlias;
        SetExitCode(seNextScene);
        _exit_state = gesMenu;
        step = 0;
    }
}

void CGameScene::CrsGameToRelax(bool start)
{
    int& step = _step[crsGameToRelax];
    if (start)
    {
        // The city trip starts only from play.
        if (_previous_mode != gmPlay)
            return SetMode(_previous_mode);
        LogCrossState(crsGameToRelax);
        _field.HideField();
        HideLevelPanels();
        _main_fader.FadeOutTo(255);
        step = 1;
        return;
    }
    if (_field.GetAppearMode() == 0 && _main_fader.IsIdle())
    {
        _cross_state = 0;
        // Keeps the level through OnLeave and the next OnEnter.
        _level_held = true;
        g_GameVariables->SetInt("city_start_state", 3);
        g_GameVariables->SetString("city_caller_scene", GetAlias());
        _next_scene_alias = kCitySceneAlias;
        SetExitCode(seNextScene);
        _exit_state = gesRelax;
        step = 0;
    }
}

// --- The start and end of a level ---

void CGameScene::CrsStartLevel(bool start)
{
    // Step 1 waits for the fade-in while UpdateField skips the field; step 2 runs the field's
    // start until UpdateStartLevel(false) returns false.
    int& step = _step[crsStartLevel];
    if (start)
    {
        LogCrossState(crsStartLevel);
        ResetMouse();
        _main_fader.FadeInTo(0);
        ShowLevelPanels();
        _field.UpdateStartLevel(true);
        _field_appearing = true;
        step = 1;
        return;
    }
    if (step == 1)
    {
        if (_main_fader.IsIdle())
        {
            _field_appearing = false;
            step = 2;
        }
        return;
    }
    if (_field.UpdateStartLevel(false))
        return;
    StartLevelHints();
    CGameSlot& slot = Slot();
    // Ready states become playing ones; a slot already complete goes straight to its finish
    // cross-state.
    if (slot.play_state == upsLevelReady)
        slot.play_state = upsLevelPlaying;
    else if (slot.play_state == upsBonusReady)
        slot.play_state = upsBonusPlaying;
    // Cleared first, because StartCrossState ignores calls while a cross-state runs.
    _cross_state = 0;
    step = 0;
    if (slot.play_state == upsLevelPlaying || slot.play_state == upsBonusPlaying)
        StartCrossState(ssDefault);
    else if (slot.play_state == upsLevelComplete)
        StartCrossState(crsFinishLevel);
    else if (slot.play_state == upsBonusComplete)
        StartCrossState(crsFinishBonusLevel);
}

void CGameScene::CrsDie(bool start)
{
    int& step = _step[crsDie];
    CGameSlot& slot = Slot();
    if (start)
    {
        LogCrossState(crsDie);
        ResetMouse();
        bool lives_left = false;
        // With no lives at all, nothing is taken and the game is over.
        if (slot.lives != 0)
        {
            --slot.lives;
            // One loss is netted against lives granted this frame, e.g. none granted gives -1 and
            // one loss sample, while one granted gives 0 and no sound.
            const int n = g_User->GetLivesGranted() - 1;
            g_User->ClearLivesGranted();
            OnLivesDelta(n);
            lives_left = slot.lives > 0;
        }
        if (!lives_left)
        {
            // Cleared so that StartCrossState accepts crsLivesOut.
            _cross_state = 0;
            StartCrossState(crsLivesOut);
            return;
        }
        _field.UpdateLeaveLevel(true);
        // Back to ready, so that the next CrsStartLevel marks it as playing again.
        slot.play_state = _bonus_level ? upsBonusReady : upsLevelReady;
        DisableLevelPanels();
        step = 1;
        return;
    }
    if (step == 1)
    {
        if (_field.UpdateLeaveLevel(false))
            return;
        _caption.SetHoldFrames(100);
        // For example, 3 lives become 2 and show LivesLeft, while 2 become 1 and show LastLive.
        _caption.SetText(slot.lives > 1 ? "LivesLeft" : "LastLive");
        _caption.SetParam(slot.lives);
        _caption.Start();
        step = 2;
        return;
    }
    // Draw stays true while the caption is shown; after it ends, the level reloads and starts
    // again.
    if (_caption.Draw())
        return;
    _field.ReloadLevel();
    _cross_state = 0;
    step = 0;
    StartCrossState(crsStartLevel);
}

void CGameScene::CrsLivesOut(bool start)
{
    int& step = _step[crsLivesOut];
    if (start)
    {
        LogCrossState(crsLivesOut);
        ResetMouse();
        _field.UpdateLeaveLevel(true);
        step = 1;
        return;
    }
    if (step == 1)
    {
        if (_field.UpdateLeaveLevel(false))
            return;
        _main_fader.FadeOutTo(164);
        HideLevelPanels();
        _game_over_dialog.Open();
        step = 2;
        return;
    }
    if (step == 2)
    {
        if (_game_over_dialog.Tick())
            return;
        // Only result 1 goes on; any other is reset while the dialog stays in step 2.
        const int result = _game_over_dialog.GetResult();
        _game_over_dialog.SetResult(0);
        if (result == 1)
        {
            _main_fader.FadeOutTo(255);
            step = 3;
        }
        return;
    }
    if (!_main_fader.IsIdle())
        return;
    _game_over_dialog.HideNow();
    // Restarts at the current epoch; past the first epoch the game resumes in the city.
    g_User->StartAtEpoch(Slot().epoch);
    if (Slot().epoch > 0)
    {
        Slot().game_state = ugsPlaying;
        Slot().play_state = upsInCity;
        g_GameVariables->SetString("city_caller_scene", GetAlias());
        g_GameVariables->SetInt("city_start_state", 4);
    }
    NotifyGameChanged(*g_User);
    // The game is stored without writing the profile or hiscore files.
    SaveGame(false);
    _cross_state = 0;
    _next_scene_alias = kSelectorAlias;
    SetExitCode(seNextScene);
    _exit_state = gesLivesOut;
    step = 0;
}

void CGameScene::CrsFinishLevel(bool start)
{
    int& step = _step[crsFinishLevel];
    // The same statistics are read and filled across all steps.
    CLevelStatistics& result = _field.GetStatistics();
    if (start)
    {
        LogCrossState(crsFinishLevel);
        Slot().play_state = upsLevelComplete;
        DisableLevelPanels();
        _field.UpdateFinishLevel(true);
        step = 1;
        return;
    }
    switch (step)
    {
    case 1:
        // Step 1 waits for any hint on screen, then shows queued people hints one at a time before
        // the finish animation.
        if (g_HintsManager && g_HintsManager->Update())
            return;
        if (g_People && g_People->HasQueuedHints())
            ShowPeopleHint(g_People->TakeQueuedHint());
        else
            step = 2;
        return;
    case 2:
        if (_field.UpdateFinishLevel(false))
            return;
        HideLevelPanels();
        _main_fader.FadeOutTo(164);
        RecordLevelResult(result);
        _statistics_dialog.Fill(result);
        _statistics_dialog.Open();
        step = 3;
        return;
    case 3:
        // The dialog must still be ticking in step 3; otherwise ERROR_THROW is raised.
        if (!_statistics_dialog.Tick())
            ERROR_THROW("Cross logic fault");
        if (_statistics_dialog.GetResult() != 0)
        {
            const int answer = _statistics_dialog.GetResult();
            _statistics_dialog.SetResult(0);
            // Only answer 1 closes the result dialog; other answers are reset.
            if (answer == 1)
            {
                _statistics_dialog.Hide();
                step = 4;
            }
        }
        return;
    case 4:
        if (!_statistics_dialog.Tick())
            step = OfferPromotion();
        return;
    case 5:
        if (_promotion_stopwatch.IsExpired())
            RaiseMusicVolume(100);
        if (!_promotion_dialog.Tick())
            step = AnswerPromotion(result);
        return;
    case 6:
        if (!_main_fader.IsIdle())
            return;
        // Re-enters this scene for the bonus level.
        LeaveFinishedLevel(upsNextBonus);
        _next_scene_alias = GetAlias();
        SetExitCode(seNextScene);
        _exit_state = gesNextLevel;
        step = 0;
        return;
    case 7:
        if (_bonus_resources_dialog.Tick())
            return;
        // Step 8 waits for the fader before going on.
        step = 8;
        return;
    case 8:
        if (!_main_fader.IsIdle())
            return;
        LeaveFinishedLevel(upsInCity);
        step = 0;
        // LeaveFinishedLevel has cleared _cross_state, so crsFinishToShop is accepted.
        StartCrossState(crsFinishToShop);
        return;
    }
}

void CGameScene::RecordLevelResult(CLevelStatistics& result)
{
    if (!g_Hiscores)
        return;
    // The level is added before the bests are read, so this result may itself come back as the
    // best.
    g_Hiscores->AddLevelResult(result.stats);
    g_Hiscores->AddChampion(hkScore, HiscoreResult{g_User->GetName(), Slot().score});
    HiscoreResult best;
    if (g_Hiscores->GetBest(hkScore, Slot().episode, Slot().level, best))
    {
        result.best_score_name = best.name;
        result.best_score = best.value;
    }
    if (g_Hiscores->GetBest(hkTime, Slot().episode, Slot().level, best))
    {
        result.best_time_name = best.name;
        result.best_time = best.value;
    }
}

int CGameScene::OfferPromotion()
{
    // Without a promotion the screen darkens fully and step 7 follows.
    if (!g_User->CheckPromotion())
    {
        _main_fader.FadeOutTo(255);
        return 7;
    }
    _promotion_dialog.Open();
    // Music is lowered for the promotion sound and raised again in step 5 after three seconds.
    LimitMusicVolume(33);
    _promotion_stopwatch.Restart(3000);
    if (g_SoundManager)
        g_SoundManager->PlaySound("promotion");
    return 5;
}

int CGameScene::AnswerPromotion(const CLevelStatistics& result)
{
    const int answer = _promotion_dialog.GetResult();
    _promotion_dialog.SetResult(0);
    RaiseMusicVolume(100);
    // Answer 1 leads to step 8, 4 to the bonus level in step 6, and 5 to the bonus resources
    // dialog in step 7; anything else stays in step 5.
    switch (answer)
    {
    case 1:
        _main_fader.FadeOutTo(255);
        return 8;
    case 4:
        _main_fader.FadeOutTo(255);
        return 6;
    case 5:
        _main_fader.FadeOutTo(164);
        ChooseBonusResources();
        _bonus_resources_dialog.Prepare(result);
        _bonus_resources_dialog.Open();
        return 7;
    }
    return 5;
}

void CGameScene::LeaveFinishedLevel(int play_state)
{
    Slot().title = g_User->GetTitleIndex();
    Slot().play_state = play_state;
    // Rewards are granted before saving, so the written game includes them.
    GrantLevelRewards();
    SaveGame(true);
    _cross_state = 0;
}

void CGameScene::CrsFinishBonusLevel(bool start)
{
    int& step = _step[crsFinishBonusLevel];
    if (start)
    {
        // Unlike the other finish cross-states, this one is not logged.
        Slot().play_state = upsBonusComplete;
        DisableLevelPanels();
        _field.UpdateFinishLevel(true);
        step = 1;
        return;
    }
    if (step == 1)
    {
        if (_field.UpdateFinishLevel(false))
            return;
        HideLevelPanels();
        _main_fader.FadeOutTo(164);
        _bonus_complete_dialog.Open();
        step = 2;
        return;
    }
    if (step == 2)
    {
        // Any close of the dialog ends step 2, whatever its result.
        if (_bonus_complete_dialog.Tick())
            return;
        _main_fader.FadeOutTo(255);
        step = 3;
        return;
    }
    if (!_main_fader.IsIdle())
        return;
    SaveGame(true);
    _cross_state = 0;
    step = 0;
    StartCrossState(crsFinishToShop);
}

void CGameScene::CrsFinishToShop(bool start)
{
    // Everything happens in the start half.
    if (!start)
        return;
    LogCrossState(crsFinishToShop);
    // The next level re-enters this scene directly; otherwise play goes on in the city.
    if (GoesOnToNextLevel())
    {
        Slot().play_state = upsNextLevel;
        _cross_state = 0;
        _next_scene_alias = GetAlias();
        SetExitCode(seNextScene);
        _exit_state = gesNextLevel;
        return;
    }
    Slot().play_state = upsInCity;
    g_GameVariables->SetInt("city_start_state", 4);
    g_GameVariables->SetString("city_caller_scene", GetAlias());
    _next_scene_alias = kCitySceneAlias;
    SetExitCode(seNextScene);
    _exit_state = gesShop;
}
