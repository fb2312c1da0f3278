#pragma once

#include <memory>
#include <string>

#include "Game/game_scene_services.h"
#include "Gui/gui_scene.h"
#include "Gui/gui_slide.h"
#include "Project/GameField/GameField.h"

class CPyro2;

// Stand-in until the level play scene exists, and to be removed with it: a plain screen that owns a game
// field and does each tick what the level play scene will do. It plays the level file the game variable
// "cur_level_file" names, from its start sequence (the field grows in, the time bar fills) through play to
// a time-out (the field shrinks away and the same level starts again). The time bar is the "TimerDialog" of
// "DialogsGame.xml"; a bonus level shows its moves left as text. Keys 1 to 8 play the sample levels. Keys Q
// to I use the bonuses 1 to 8 (not on a bonus level), the right button takes back a waiting one and G raises
// every bonus resource a grade. A won level runs its end sequence and the next sample level starts.
// Explosions are the particle effects of their names. Publishes itself as g_GameScene between Init and
// Destroy.
class CLevelHostScene : public AScene, public IGameScene, public IExplosionManager
{
public:
    CLevelHostScene();
    ~CLevelHostScene() override;

    bool Init() override;
    void OnEnter() override;
    void ClearScreen() override;
    void OnFrame() override;
    void AfterFrame() override;
    void OnKeyDown(int virtualKey) override;
    void OnActivate(bool active) override;
    void Destroy() override;

    EGameMode GetMode() const override { return _mode; }
    int GetCrossState() const override { return _cross_state; }
    void StartCrossState(int id) override;
    void LimitMusicVolume(int volume) override { (void)volume; }
    void RaiseMusicVolume(int volume) override { (void)volume; }
    void RefreshBallTypes() override { _field.RefreshBallTypes(); }
    void Explode(const std::string& alias, float x, float y) override;
    IExplosionManager* GetExplosionManager() override { return this; }
    void RequestHint(int hint_id) override { (void)hint_id; }
    FloatPoint GetBonusButtonPos(int bonus_res_type) override
    {
        (void)bonus_res_type;
        return FloatPoint(0, 0);
    }
    // A burst at the end of the time bar, where the time tally turns into bonus resource.
    void PlayBonusResourceEffect() override;
    // The stand-in rolls no bonus resources.
    int RerollBonusResource(int reel) override
    {
        (void)reel;
        return 1;
    }
    std::array<int, 3> ApplyBonusResourceDuplicates() override { return {1, 1, 1}; }

    // Starts the particle effect of the alias's name.
    void Start(const std::string& alias, float x, float y) override;

    CGameField& GetField() { return _field; }
    bool IsBonusLevel() const { return _bonus_level; }

private:
    // Loads the level the game variable names and starts its start sequence.
    void StartLevel();
    void RunCrossState(bool start);
    void SetMode(EGameMode mode);
    void CheckTimeOut();
    // Keys Q to I: the bonus types 1 to 8.
    void UseBonus(int bonus_type);
    // Key G: every bonus resource one grade up, to try the bonuses.
    void RaiseBonusCredits();

    CGameField _field;
    CSlideableBaseDialog _timer_dialog;
    std::shared_ptr<CPyro2> _effects;
    EGameMode _mode = gmNone;
    int _cross_state = 0;
    int _cross_step = 0;
    bool _bonus_level = false;
    bool _level_loaded = false;
};

// The path of the sample level 1 to 8 in the game's form.
std::string SampleLevelPath(int number);
// The sample level after that one (the first after the last, or after a level that is no sample).
std::string NextSampleLevel(const std::string& path);
