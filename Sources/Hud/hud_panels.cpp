/*
 * Implements the level's HUD panels, with helpers that load and draw indicator lists. The life
 * indicator has three looks. The level top panel turns clicks into results, and its game subclass
 * makes the money, staff and food marks blink. The timer panel plays a bonus-resource particle
 * effect, the mover panel shows remaining moves as a column of body segments that loses one
 * segment per move, and the caption label grows and fades. Each panel first loads through
 * CSlideableBaseDialog::Load, then sets its slide, sounds and indicators, and draws its extras in
 * DrawOverlay. In the mover panel, DecrementMoves starts or queues steps and Update animates them
 * frame by frame.
 */
#include "Hud/hud_panels.h"

#include <algorithm>

#include "Engine/engine_core.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_controls.h"
#include "Gui/gui_label.h"
#include "Gui/gui_sound.h"

namespace
{

void PlayPanelSound(const std::string& alias)
{
    // An empty alias, or no sound manager, plays nothing.
    if (!alias.empty() && g_SoundManager)
        g_SoundManager->PlaySound(alias);
}

void LoadLook(const CXMLNode& node, CSprite& sprite)
{
    GraphicsDesc graphics;
    LoadGraphicsDesc(node, graphics);
    // Missing left or top attributes place the sprite at 0.
    sprite.Set(node.GetAttributeFloat("left", 0.0f), node.GetAttributeFloat("top", 0.0f), graphics, false);
}

} // namespace

void LoadDialogIndicators(const CXMLNode& node, IndicatorList& indicators)
{
    // The list must be empty on entry; the loaded indicators are appended to it.
    VERIFY(indicators.empty());
    // Only direct "Indicator" children of the node are read.
    CXMLNodeList elements = node.SelectNodes("Indicator");
    for (int i = 0; i < elements.GetCount(); ++i)
    {
        auto indicator = std::make_shared<CGameIndicator>();
        indicator->Load(elements[i]);
        indicators.push_back(indicator);
    }
}

void RenderIndicators(const IndicatorList& indicators)
{
    for (const auto& indicator : indicators)
        indicator->Render();
}

void CLifeIndicator::Load()
{
    // The common settings file is opened again on each call.
    Load(CXMLFile("Settings\\Bases\\Common.xml"));
}

void CLifeIndicator::Load(const CXMLFile& common)
{
    CXMLNode normal_node = common.SelectNode("//Common/Life/Normal");
    // All three looks, normal, add-life and danger, must exist under Common/Life.
    VERIFY_THROW(normal_node.IsValid());
    LoadLook(normal_node, _normal);
    CXMLNode add_life_node = common.SelectNode("//Common/Life/AddLife");
    VERIFY_THROW(add_life_node.IsValid());
    LoadLook(add_life_node, _add_life_sprite);
    CXMLNode danger_node = common.SelectNode("//Common/Life/Danger");
    VERIFY_THROW(danger_node.IsValid());
    LoadLook(danger_node, _danger_sprite);
    // Both flags are cleared, so a freshly loaded indicator shows the normal look.
    _danger = false;
    _add_life = false;
}

const CSprite* CLifeIndicator::GetShownSprite() const
{
    // Add-life wins over danger, and danger wins over normal; Draw follows the same order.
    if (_add_life)
        return &_add_life_sprite;
    return _danger ? &_danger_sprite : &_normal;
}

void CLifeIndicator::Draw()
{
    if (_add_life)
        _add_life_sprite.Draw();
    else if (_danger)
        _danger_sprite.Draw();
    else
        _normal.Draw();
}

void CLifeIndicator::EndAddLife()
{
    // The add-life look stays until its animation ends. DrawOverlay calls this after drawing, so
    // the last animation frame is still shown.
    if (_add_life && !_add_life_sprite.IsAnimationPlaying())
        _add_life = false;
}

void CLifeIndicator::AddLife()
{
    _add_life = true;
    _add_life_sprite.PlayAnimation(1);
}

bool CLevelTopPanel::Load(const CXMLNode& node)
{
    if (!CSlideableBaseDialog::Load(node))
        return false;
    _slide.Set(FloatPoint(0.0f, 0.0f), FloatPoint(0.0f, 80.0f), 2.0f);
    SetSounds("panel_up", "panel_down");
    LoadDialogIndicators(node, _indicators);
    _life.Load();
    return true;
}

void CLevelTopPanel::OnClick(CBaseControl* control)
{
    // Clicks are ignored while the panel is not shown.
    if (!IsShown())
        return;
    if (control->GetId() == "ID_MENU")
        SetResult(kResultMenu);
    else if (control->GetId() == "ID_RELAX")
        SetResult(kResultRelax);
}

void CLevelTopPanel::DrawOverlay()
{
    _life.Draw();
    RenderIndicators(_indicators);
    _life.EndAddLife();
}

void CGameTopPanel::EndDraw()
{
    CLevelTopPanel::EndDraw();
    // One blink step per frame, after the base end of drawing.
    UpdateBlinking();
}

void CGameTopPanel::SetDanger(bool danger)
{
    // Danger shows only while the game scene is in play mode; in any other case it is cleared.
    _life.SetDanger(danger && g_GameScene && g_GameScene->GetMode() == gmPlay);
}

void CGameTopPanel::BlinkResources(bool money, bool staff, bool food)
{
    _blink_running = true;
    // All states start off. Every kBlinkFrames frames, each selected state flips and one of
    // kBlinkToggles toggles is spent.
    _blink_countdown = kBlinkFrames;
    _blink_selected[0] = money;
    _blink_selected[1] = staff;
    _blink_selected[2] = food;
    std::fill(std::begin(_blink_state), std::end(_blink_state), false);
    _blink_toggles = kBlinkToggles;
}

void CGameTopPanel::StopBlinking()
{
    std::fill(std::begin(_blink_selected), std::end(_blink_selected), false);
    std::fill(std::begin(_blink_state), std::end(_blink_state), false);
    // With no toggles left, UpdateBlinking flips nothing, so the cleared states stay off.
    _blink_toggles = 0;
}

bool CGameTopPanel::GetBlink(int type) const
{
    // 1 is money, 2 staff, 3 food; any other type answers false.
    return type >= 1 && type <= 3 && _blink_state[type - 1];
}

void CGameTopPanel::UpdateBlinking()
{
    if (_blink_running && _blink_countdown > 0)
        --_blink_countdown;
    // The countdown reaches 0 only after counting down. The flip then restarts it, so flips are
    // kBlinkFrames frames apart.
    if (_blink_toggles > 0 && _blink_running && _blink_countdown == 0)
    {
        --_blink_toggles;
        for (int i = 0; i < 3; ++i)
            if (_blink_selected[i])
                _blink_state[i] = !_blink_state[i];
        _blink_countdown = kBlinkFrames;
    }
}

CTimerPanel::CTimerPanel() = default;

CTimerPanel::~CTimerPanel() = default;

bool CTimerPanel::Load(const CXMLNode& node)
{
    if (!CSlideableBaseDialog::Load(node))
        return false;
    _slide.Set(FloatPoint(0.0f, 0.0f), FloatPoint(-200.0f, 0.0f), 4.0f);
    SetSounds("panel_up", "panel_down");
    LoadDialogIndicators(node, _indicators);
    // The bonus effect's element, its pyro and its sound are each optional.
    CXMLNode effect = node.SelectNode("BonusResourceAppearEffect");
    if (effect.IsValid())
    {
        CXMLNode pyro = effect.SelectNode("pyro");
        if (pyro.IsValid())
        {
            _effect_alias = pyro.GetAttribute("alias", "");
            _effect_x = pyro.GetAttributeFloat("pos_x", 0.0f);
            _effect_y = pyro.GetAttributeFloat("pos_y", 0.0f);
        }
        CXMLNode sound = effect.SelectNode("sound");
        if (sound.IsValid())
            _effect_sound = sound.GetAttribute("alias", "");
    }
    return true;
}

void CTimerPanel::ClearControls()
{
    CSlideableBaseDialog::ClearControls();
    // The particle effect is released together with the controls.
    _effect.reset();
}

void CTimerPanel::OnShow(bool immediate)
{
    CSlideableBaseDialog::OnShow(immediate);
    if (CMenuImage* danger = FindControl<CMenuImage>("ID_DANGER"))
    {
        // The danger image's animation is reset to its start and left stopped each time the panel
        // shows.
        danger->RestartAnimation();
        danger->StopAnimation();
    }
}

void CTimerPanel::DrawOverlay()
{
    RenderIndicators(_indicators);
    // Drawn only while the effect still has emitters.
    if (_effect && _effect->HasEmitters())
        _effect->Render();
}

void CTimerPanel::PlayBonusResourceEffect()
{
    if (!_effect_alias.empty())
    {
        // Each call makes a new effect that replaces the previous one; the position is truncated
        // to whole pixels.
        _effect = std::make_shared<CPyro2>();
        _effect->AddEmitter(_effect_alias, static_cast<int>(_effect_x), static_cast<int>(_effect_y));
    }
    else
    {
        _effect.reset();
    }
    // The sound plays even when no particle alias was loaded.
    PlayPanelSound(_effect_sound);
}

CMoverPanel::CMoverPanel()
    : _explosion_sprite(std::make_shared<CSprite>()), _fast_explosion_sprite(std::make_shared<CSprite>())
{
}

CMoverPanel::~CMoverPanel() = default;

bool CMoverPanel::Load(const CXMLNode& node)
{
    // Cleared before the base load, so a load that fails leaves neither pointer set.
    _head = nullptr;
    _label = nullptr;
    if (!CSlideableBaseDialog::Load(node))
        return false;
    _slide.Set(FloatPoint(0.0f, 0.0f), FloatPoint(0.0f, -500.0f), 6.0f);
    SetSounds("panel_up", "panel_down");
    LoadDialogIndicators(node, _indicators);

    // Reset first, so a missing element leaves an empty description instead of the previous one.
    _body_graphics = GraphicsDesc();
    _explosion_graphics = GraphicsDesc();
    _fast_explosion_graphics = GraphicsDesc();
    LoadGraphicsDesc(node.SelectNode("Body"), _body_graphics);
    CXMLNode explosion = node.SelectNode("BodyExpl");
    LoadGraphicsDesc(explosion, _explosion_graphics);
    _explosion_sound = explosion.GetAttribute("sound", "");
    LoadGraphicsDesc(node.SelectNode("BodyExplFast"), _fast_explosion_graphics);
    // A missing body_step gives 0, which stacks every segment on the basis.
    _body_step = static_cast<float>(node.SelectNode("Parameters").GetAttributeInt("body_step", 0));

    auto* basis = GetControl<CMenuImage>("ID_IMAGE_BASIS");
    _basis = FloatPoint(basis->GetX(), basis->GetY());
    // The head and the label are optional; their loaded heights are the resting positions that
    // SetMoves raises them from.
    _head = FindControl<CMenuImage>("ID_IMAGE_HEAD");
    _head_y = _head ? _head->GetY() : 0.0f;
    _label = FindControl<CMenuLabel>("ID_MOVES_LEFT");
    _label_y = _label ? _label->GetY() : 0.0f;

    // Example: basis y 400 with a step of 20 puts both explosions at y 360.
    const float explosion_y = _basis.y - 2.0f * _body_step;
    _explosion_sprite->Set(_basis.x, explosion_y, _explosion_graphics, false);
    _explosion_sprite->SetVisible(false);
    _fast_explosion_sprite->Set(_basis.x, explosion_y, _fast_explosion_graphics, false);
    _fast_explosion_sprite->SetVisible(false);
    // Builds an empty column and puts the head and label back at their loaded heights.
    SetMoves(0);
    return true;
}

void CMoverPanel::SetMoves(int moves)
{
    _body.clear();
    // Example: basis y 400, step 20, 3 moves: segments at y 380, 360 and 340.
    for (int i = 1; i <= moves; ++i)
    {
        auto segment = std::make_shared<CSprite>();
        segment->Set(_basis.x, _basis.y - static_cast<float>(i) * _body_step, _body_graphics, false);
        _body.push_back(segment);
    }
    // Head and label sit one step above the top segment; with the numbers above, they rise by 60.
    const float rise = static_cast<float>(moves) * _body_step;
    if (_head)
        _head->SetPos(_head->GetX(), _head_y - rise);
    if (_label)
    {
        _label->SetPos(_label->GetX(), _label_y - rise);
        _label->SetParam(ParamValue(moves));
    }
    // Any running or queued step is dropped, because the column has just been rebuilt.
    _step_running = false;
    _queued_steps = 0;
    _fast = false;
    _explosion = nullptr;
    _explosion_sprite->SetVisible(false);
    _fast_explosion_sprite->SetVisible(false);
    _moves = moves;
}

void CMoverPanel::DecrementMoves()
{
    if (_moves <= 0)
        return;
    // While a step animates, the next one waits. The count and label still drop at once, while the
    // column catches up later.
    if (_step_running)
        ++_queued_steps;
    else
        StartStep();
    --_moves;
    if (_label)
        _label->SetParam(ParamValue(_moves));
}

void CMoverPanel::StartStep()
{
    // The segment nearest the basis goes; the rest then slide down by one step.
    if (!_body.empty())
        _body.erase(_body.begin());
    _explosion = _fast ? _fast_explosion_sprite.get() : _explosion_sprite.get();
    // The fast explosion moves the column 3 per frame, the normal one 1.
    _speed = _fast ? 3.0f : 1.0f;
    _explosion->SetVisible(true);
    _explosion->PlayAnimation(1);
    _remaining = _body_step;
    _step_running = true;
    PlayPanelSound(_explosion_sound);
}

void CMoverPanel::Update()
{
    CSlideableBaseDialog::Update();
    // When idle, at most one queued step starts per frame.
    if (!_step_running)
    {
        if (_queued_steps > 0)
        {
            --_queued_steps;
            StartStep();
        }
        return;
    }
    // Example: a step of 20 at speed 1 takes 20 frames of movement.
    if (_remaining >= _speed)
    {
        for (const auto& segment : _body)
            segment->MoveBy(0.0f, _speed);
        if (_head)
            _head->MoveBy(0.0f, _speed);
        if (_label)
            _label->MoveBy(0.0f, _speed);
        _remaining -= _speed;
    }
    // A body step that is no multiple of the fast speed leaves the column that remainder short.
    if (_remaining < _speed && _explosion && !_explosion->IsAnimationPlaying())
    {
        // The step ends only when the movement is done and the explosion animation has also
        // finished.
        _explosion->SetVisible(false);
        _step_running = false;
    }
}

void CMoverPanel::DrawOverlay()
{
    // Segments first, then the explosion over them, then the indicators on top.
    for (const auto& segment : _body)
        segment->Draw();
    if (_explosion)
        _explosion->Draw();
    RenderIndicators(_indicators);
}

FloatPoint CMoverPanel::GetHeadPos() const
{
    return _head ? FloatPoint(_head->GetX(), _head->GetY()) : FloatPoint(0.0f, 0.0f);
}

FloatPoint CMoverPanel::GetBodyMiddlePos() const
{
    if (_body.empty())
        return FloatPoint(0.0f, 0.0f);
    // Example: 5 segments give index 2, the third from the basis.
    const CSprite& middle = *_body[_body.size() / 2];
    return FloatPoint(middle.GetLeft(), middle.GetTop());
}

CCaptionLabel::CCaptionLabel()
{
    _style.height = 12.0f;
    // Sets the default text height of 12 and holds full opacity for 80 frames.
    SetHoldFrames(80);
}

void CCaptionLabel::SetHoldFrames(int frames)
{
    _hold = frames;
    // Example: 80 frames at 255, then 255, 245 … 5, which is 26 more, so 106 frames in all.
    _alphas.assign(static_cast<std::size_t>(std::max(frames, 0)), 255);
    for (int alpha = 255; alpha > 0; alpha -= 10)
        _alphas.push_back(alpha);
}

void CCaptionLabel::SetText(const std::string& alias)
{
    if (g_TextKeeper)
        SetLabel(g_TextKeeper->GetLabel(alias));
    if (g_Engine)
        SetPos(static_cast<float>(g_Engine->GetHalfWidth()), static_cast<float>(g_Engine->GetHalfHeight()));
    _style.CopyStyle(GetDesc());
    _color = GetDesc().color;
    _target_height = static_cast<int>(GetDesc().height);
}

void CCaptionLabel::ApplyFrame()
{
    // The alpha goes in the top byte; the saved colour's other three bytes are kept.
    _style.color = (static_cast<std::uint32_t>(_alphas[_index]) << 24) | (_color & 0x00FFFFFF);
    SetStyle(_style);
}

void CCaptionLabel::Start()
{
    _index = 0;
    // The height grows from 1 by 3 per drawn frame up to the saved height. For 12: 1, 4, 7, 10,
    // 12.
    _style.height = 1.0f;
    ApplyFrame();
    _running = true;
}

bool CCaptionLabel::Draw()
{
    if (!_running)
        return false;
    CStaticLabel::Draw();
    ++_index;
    // The last alpha is drawn once; then the label stops and answers false.
    if (_index >= _alphas.size())
    {
        _running = false;
        return false;
    }
    const float target = static_cast<float>(_target_height);
    if (_style.height < target)
        _style.height = std::min(_style.height + 3.0f, target);
    ApplyFrame();
    return true;
}
