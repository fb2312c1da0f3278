#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Engine/engine_label.h"
#include "Engine/engine_labeldesc.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_types.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_slide.h"

class CMenuImage;
class CMenuLabel;
class CPyro2;
class CXMLFile;
class CXMLNode;

using IndicatorList = std::vector<std::shared_ptr<CGameIndicator>>;

// Every level dialog shows game values through the "Indicator" children of its element: each becomes an
// indicator bound by its "src_id", appended in document order. A list that already holds indicators is a
// sign of a second load: it is reported and the new ones are appended all the same.
void LoadDialogIndicators(const CXMLNode& node, IndicatorList& indicators);
// Refreshes each indicator from its game value and draws it.
void RenderIndicators(const IndicatorList& indicators);

// The lives picture of both top panels: a normal look, a short animation when a life is gained and a
// warning look while the level's time runs out. Its pictures are the "Life" nodes of "Bases\Common.xml".
// A plain member of its panel.
class CLifeIndicator
{
public:
    // Reads the three looks from "Settings\Bases\Common.xml"; a missing look throws.
    void Load();
    void Load(const CXMLFile& common);
    // The add-life animation wins over the warning, the warning over the normal look.
    void Draw();
    // Once the add-life animation has played out, the panel goes back to its other looks.
    void EndAddLife();
    // Plays the add-life animation once.
    void AddLife();
    void SetDanger(bool danger) { _danger = danger; }

    bool IsDanger() const { return _danger; }
    bool IsAddingLife() const { return _add_life; }
    // The look Draw shows now.
    const CSprite* GetShownSprite() const;
    const CSprite& GetNormal() const { return _normal; }
    const CSprite& GetAddLifeSprite() const { return _add_life_sprite; }
    const CSprite& GetDangerSprite() const { return _danger_sprite; }

private:
    CSprite _normal;
    CSprite _add_life_sprite;
    CSprite _danger_sprite;
    bool _danger = false;
    bool _add_life = false;
};

// What the two top panels share: the menu and relax buttons, the game values they show and the lives
// picture. Owned by the level play scene for its whole run.
class CLevelTopPanel : public CSlideableBaseDialog
{
public:
    // Panel result codes read by the scene.
    static constexpr int kResultMenu = 4;
    static constexpr int kResultRelax = 5;

    // Comes down 80 pixels from above the screen.
    bool Load(const CXMLNode& node) override;
    void OnClick(CBaseControl* control) override;
    void DrawOverlay() override;

    // The lives picture plays its add-life animation; called once for every life gained.
    void AddLife() { _life.AddLife(); }

    const IndicatorList& GetIndicators() const { return _indicators; }
    CLifeIndicator& GetLifeIndicator() { return _life; }

protected:
    IndicatorList _indicators;
    CLifeIndicator _life;
};

// The top panel of a regular level: score, resources, lives and title. It can blink the resources the
// player lacks, which the shop uses while it borrows the panel over the city.
class CGameTopPanel : public CLevelTopPanel
{
public:
    void EndDraw() override;

    // The level play scene calls it every frame it ticks the panel: the warning look shows only in play.
    void SetDanger(bool danger);
    // Starts blinking the chosen resource indicators: highlighted after 20 frames, normal again 20 frames
    // later and highlighted for good after another 20, until StopBlinking.
    void BlinkResources(bool money, bool staff, bool food);
    void StopBlinking();
    // Whether a resource shows highlighted: 1 money, 2 staff, 3 food; false for any other type.
    bool GetBlink(int type) const;
    // One frame of blinking; runs after the slide's drawing.
    void UpdateBlinking();

private:
    static constexpr int kBlinkFrames = 20;
    static constexpr int kBlinkToggles = 3;

    bool _blink_running = false;
    int _blink_countdown = 0;
    int _blink_toggles = 0;
    bool _blink_selected[3] = {false, false, false};
    bool _blink_state[3] = {false, false, false};
};

// The top panel of a bonus level: the same figures without blinking.
class CGameBonusTopPanel : public CLevelTopPanel
{
};

// The time panel of a regular level: the level timer's bar and warning lamps, slid in from the right, and
// the sparkle with which time left over turns into a bonus resource. Owned by the scene that plays levels.
class CTimerPanel : public CSlideableBaseDialog
{
public:
    CTimerPanel();
    ~CTimerPanel() override;

    bool Load(const CXMLNode& node) override;
    // Also ends the effect: particle sets must be gone before the particle library stops.
    void ClearControls() override;
    // The blinking lamp waits at its first picture until the timer plays it.
    void OnShow(bool immediate) override;
    void DrawOverlay() override;

    // Starts the effect anew (an effect without an emitter only ends an earlier one) and plays its sound.
    void PlayBonusResourceEffect();

    const IndicatorList& GetIndicators() const { return _indicators; }
    const std::shared_ptr<CPyro2>& GetEffect() const { return _effect; }

private:
    IndicatorList _indicators;
    std::string _effect_alias;
    float _effect_x = 0.0f;
    float _effect_y = 0.0f;
    std::string _effect_sound;
    std::shared_ptr<CPyro2> _effect;
};

// The moves panel of a bonus level: a column of body segments standing on a basis, one per move left, with
// a head and the count on top. Every move blows up the lowest segment and the column sinks by one segment;
// moves made while a segment still explodes wait their turn. At the level's end the moves left go in fast
// mode. Owned by the scene that plays levels; the move counter drives it.
class CMoverPanel : public CSlideableBaseDialog, public IMoverPanel
{
public:
    CMoverPanel();
    ~CMoverPanel() override;

    // Rises 500 pixels from below the screen. A panel without "ID_IMAGE_BASIS" throws.
    bool Load(const CXMLNode& node) override;
    void Update() override;
    void DrawOverlay() override;

    void SetMoves(int moves) override;
    void DecrementMoves() override;
    // Fast mode lasts until the next SetMoves.
    void SetFast(bool fast) override { _fast = fast; }
    bool IsBusy() const override { return _step_running || _queued_steps > 0; }
    FloatPoint GetHeadPos() const override;
    FloatPoint GetBodyMiddlePos() const override;

    int GetMoves() const { return _moves; }
    int GetQueuedSteps() const { return _queued_steps; }
    bool IsStepRunning() const { return _step_running; }
    bool IsFast() const { return _fast; }
    float GetBodyStep() const { return _body_step; }
    // Index 0 is the lowest segment.
    const std::vector<std::shared_ptr<CSprite>>& GetBody() const { return _body; }
    const CSprite* GetCurrentExplosion() const { return _explosion; }
    const IndicatorList& GetIndicators() const { return _indicators; }

private:
    void StartStep();

    GraphicsDesc _body_graphics;
    GraphicsDesc _explosion_graphics;
    GraphicsDesc _fast_explosion_graphics;
    std::string _explosion_sound;
    float _body_step = 0.0f;
    FloatPoint _basis;
    CMenuImage* _head = nullptr;
    float _head_y = 0.0f;
    CMenuLabel* _label = nullptr;
    float _label_y = 0.0f;
    std::vector<std::shared_ptr<CSprite>> _body;
    std::shared_ptr<CSprite> _explosion_sprite;
    std::shared_ptr<CSprite> _fast_explosion_sprite;
    CSprite* _explosion = nullptr;
    int _moves = 0;
    int _queued_steps = 0;
    bool _step_running = false;
    bool _fast = false;
    float _remaining = 0.0f;
    float _speed = 1.0f;
    IndicatorList _indicators;
};

// The big caption in the middle of the screen (a life lost, the lives left): it grows from nothing to its
// label's height, holds, then fades out. The level play scene owns one.
class CCaptionLabel : public CStaticLabel
{
public:
    CCaptionLabel();

    // Frames the caption stays opaque before its 26 frames of fading.
    void SetHoldFrames(int frames);
    // Takes the label of the alias, centred on the screen.
    void SetText(const std::string& alias);
    // Starts (or restarts) the caption from height 1.
    void Start();
    // Draws one frame and moves on; true while the caption still runs.
    bool Draw();

    bool IsRunning() const { return _running; }
    const LabelDesc& GetWorkingStyle() const { return _style; }
    std::size_t GetFrameCount() const { return _alphas.size(); }

private:
    void ApplyFrame();

    LabelDesc _style;
    std::uint32_t _color = 0xFFFFFFFF;
    int _target_height = 0;
    bool _running = false;
    std::size_t _index = 0;
    int _hold = 80;
    std::vector<int> _alphas;
};
