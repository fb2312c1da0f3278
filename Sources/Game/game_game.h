#pragma once

#include <array>
#include <memory>
#include <string>

#include "Cross/cross_fader.h"
#include "Engine/engine_time.h"
#include "Engine/ulk.h"
#include "Project/Graph/Background.h"
#include "Hud/hud_bonuspanel.h"
#include "Hud/hud_dialogs.h"
#include "Hud/hud_hints.h"
#include "Hud/hud_panels.h"
#include "Hud/hud_results.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_scene.h"
#include "Gui/gui_score.h"
#include "Gui/gui_sound.h"
#include "Project/Statistics/User.h"
#include "Project/City/Shop.h"
#include "Project/GameField/GameField.h"
#include "Project/GameField/GameFieldView.h"

struct CGameSlot;

inline const char* const kDialogsGameFile = "Settings\\DialogsGame.xml";

// The scene in which one level is played, under the alias "Game". It owns the game field and every panel
// and dialog a level shows, two faders, the caption of a lost life and the four rolling counters. Each tick
// it drives the field, ticks the panels and dialogs, reads their results and runs the level's state machine:
// cross-states that start once and then run each tick until they set the next mode or end the scene. Built
// empty by the start-up sequence and published as g_GameScene; initialised once by the application, run any
// number of times, destroyed at shut-down.
class CGameScene : public AScene, public IGameScene, public IUserListener
{
public:
    CGameScene();
    ~CGameScene() override;

    bool Init() override;
    void Destroy() override;
    void OnEnter() override;
    void OnLeave() override;
    void StoreProgress() override;
    void AfterFrame() override;
    void OnKeyDown(int virtualKey) override;
    void OnFrame() override;
    void OnActivate(bool active) override;

    // The scene services the game model asks for.
    EGameMode GetMode() const override { return _mode; }
    int GetCrossState() const override { return _cross_state; }
    void StartCrossState(int id) override;
    void LimitMusicVolume(int volume) override;
    void RaiseMusicVolume(int volume) override;
    void RefreshBallTypes() override { _field.RefreshBallTypes(); }
    void Explode(const std::string& alias, float x, float y) override;
    IExplosionManager* GetExplosionManager() override { return _explosions; }
    void RequestHint(int hint_id) override;
    void OnHintClosed(int hint_id) override;
    FloatPoint GetBonusButtonPos(int bonus_res_type) override;
    // The level's top panel and the bonus panel, each while it is on screen.
    std::vector<FloatRect> GetPanelRects() const override;
    void PlayBonusResourceEffect() override;
    float GetCounterValue(int counter) const override;
    bool GetTopPanelBlink(int type) const override { return _top_panel.GetBlink(type); }
    const CGameField& GetField() const override { return _field; }
    void AskForPauseAtEntry() override { _pause_at_entry = true; }
    void DropPauseAtEntry() override { _pause_at_entry = false; }

    void SetMode(EGameMode mode);
    void OnProfileChanged(CUser& user) override;
    void OnGameChanged(CUser& user) override;

    void ShowLevelPanels();
    void HideLevelPanels();
    void DisableLevelPanels();

    // The counters and lives.
    void UpdateCounters() override;
    void ApplyCounterIncrements(bool snap) override;
    void OnLivesDelta(int n);

    // The rewards of a won level and the bonus resources of a promotion.
    void GrantLevelRewards();
    void ChooseBonusResources();
    int RerollBonusResource(int line) override;
    std::array<int, 3> ApplyBonusResourceDuplicates() override;

    CGameField& GetField() { return _field; }
    // The top panel, pause and help dialogs, which the city shows too while the level's panels are loaded.
    CGameTopPanel& GetTopPanel() { return _top_panel; }
    CPauseDialog& GetPauseDialog() { return _pause_dialog; }
    CGameHelpDialog& GetHelpDialog() { return _help_dialog; }
    CTimerPanel& GetTimerPanel() { return _timer_panel; }
    CBonusPanel& GetBonusPanel() { return _bonus_panel; }
    CComplexBackground* GetBackground() { return _background.get(); }
    const CFrameCountdown& GetHintCountdown() const { return _hint_countdown; }
    const MusicTrack& GetLevelMusic() const { return _level_music; }
    bool IsNatureOn() const { return _nature_on; }
    CMoverPanel& GetMoverPanel() { return _mover_panel; }
    const CValueAnimator& GetScoreCounter() const { return _score_counter; }
    const CValueAnimator& GetMoneyCounter() const { return _money_counter; }
    const CValueAnimator& GetStaffCounter() const { return _staff_counter; }
    const CValueAnimator& GetFoodCounter() const { return _food_counter; }
    bool IsBonusLevel() const { return _bonus_level; }
    bool IsLevelLoaded() const { return _level_loaded; }
    bool IsLevelHeld() const { return _level_held; }

private:
    friend struct ulk::test_access<CGameScene>;

    bool InitLevel();
    void DestroyLevel();

    void RunCrossState(int id, bool start);
    // Whether a notice is up over live play: the level waits under it as under the pause.
    bool IsUnderNotice() const;
    void UpdateField();
    // The level's time has run out (a regular level's; a bonus level has no clock).
    bool IsTimeOut() const;
    void CheckTimeOut();
    void TickTopPanel();
    void TickPauseDialog();
    void TickHelpDialog();
    void ActOnTopPanel(int result);
    void AskForPause();
    // Whether the won level's last dialog slides away or the screen darkens toward the next level this scene
    // plays: after a promotion toward the bonus level, or once the whole city is built toward the next
    // regular level.
    bool IsLeavingForLevel() const;
    // A finished level goes on to the next one at once instead of the city's shop.
    bool GoesOnToNextLevel() const;
    bool IsFieldBusyForHints() const;
    // Stores the player's game when the player has a profile to store it in.
    void SaveGame(bool write_file);

    // The play cross-states.
    void CrsDefault(bool start);
    void CrsPaused(bool start);
    void CrsHelp(bool start);
    void CrsHint(bool start);
    void CrsPauseToMenu(bool start);
    void CrsGameToRelax(bool start);
    // The start and end of a level.
    void CrsStartLevel(bool start);
    void CrsDie(bool start);
    void CrsLivesOut(bool start);
    void CrsFinishLevel(bool start);
    // Steps of the level-complete sequence: the result goes into the hiscores and the statistics show the
    // best ones; a promotion is offered (the next step); the player's answer to it (the next step); the
    // level is left for the bonus level or the city, the reward granted and the game saved.
    void RecordLevelResult(CLevelStatistics& result);
    int OfferPromotion();
    int AnswerPromotion(const CLevelStatistics& result);
    void LeaveFinishedLevel(int play_state);
    void CrsFinishBonusLevel(bool start);
    void CrsFinishToShop(bool start);

    // Music, background and hints.
    void UpdateHints();
    void StartLevelHints();
    // Shows a hint of the people rules at once, where its file places it.
    void ShowPeopleHint(int hint_id);
    void ChooseLevelMusic();
    void StartLevelMusic();
    void UpdateMusic();
    void FadeOutMusic();
    void RestartNatureStopwatch();
    void LoadBackground();

    EGameMode _mode = gmNone;
    int _cross_state = 0;
    EGameMode _previous_mode = gmNone;
    CGameField _field;
    CGameFieldView _field_view{_field};
    CGameTopPanel _top_panel;
    CGameBonusTopPanel _bonus_top_panel;
    CBonusPanel _bonus_panel{_field};
    CTimerPanel _timer_panel;
    CMoverPanel _mover_panel;
    CPauseDialog _pause_dialog;
    CGameHelpDialog _help_dialog;
    CStatisticsDialog _statistics_dialog;
    CBonusLevelCompleteDialog _bonus_complete_dialog;
    CGameOverDialog _game_over_dialog;
    CPromotionDialog _promotion_dialog;
    CBonusResourcesDialog _bonus_resources_dialog;
    std::shared_ptr<CComplexBackground> _background;
    CCrossFader _main_fader;
    CCrossFader _menu_fader;
    CCaptionLabel _caption;
    IExplosionManager* _explosions = nullptr;
    CValueAnimator _score_counter;
    CValueAnimator _money_counter;
    CValueAnimator _staff_counter;
    CValueAnimator _food_counter;
    CFrameCountdown _hint_countdown;
    MusicTrack _level_music;
    MusicTrack _nature_music;
    CStopwatch _nature_stopwatch;
    bool _nature_on = false;
    CStopwatch _promotion_stopwatch;
    std::string _gain_sample;
    std::string _loss_sample;
    bool _level_held = false;
    bool _field_appearing = false;
    bool _level_loaded = false;
    // The level was refused at its start: the scene shows only why, then hands back.
    bool _refused = false;
    bool _bonus_level = false;
    // The player asked for the pause while the level could not take it yet; it opens at the first frame
    // the level is at rest in play.
    bool _pause_waiting = false;
    // The player asked for the pause before the level was entered; it waits from the level's fade-in.
    bool _pause_at_entry = false;
    // Each cross-state's sub-step: 0 while it does not run.
    int _step[16] = {};
};

inline const char* const kBackgroundFile = "Settings\\Background.xml";
// A slot's background that is not chosen yet.
inline constexpr int kNoBackground = -999;

// The background of the level about to start, out of the count "Background.xml" holds: the slot's own, or
// the first epoch's when the slot has none yet; with every epoch built, a random other one every third
// regular level. The choice and the count of levels shown on it are stored in the slot.
int ChooseLevelBackground(CGameSlot& slot, bool bonus_level, int count, const IShopInfo* shop);

// The level play scene when the published scene services are it.
inline CGameScene* GetGameScene()
{
    return dynamic_cast<CGameScene*>(g_GameScene);
}
