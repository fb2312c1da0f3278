/*
 * Runs the level's bonus panel and the rings it grows. Each frame Update reads every row's bonus
 * credits and compares them with the state stored at the last look. On a change it swaps the row's
 * pictures, grows or resets the row's ring, and reports a risen grade to the game field. A click
 * on a ready glow hands the bonus to the field. A bonus that waits for a cell stays selected until
 * the field stops waiting or the selection is cancelled, which gives the bonus back.
 */
#include "Hud/hud_bonuspanel.h"

#include <cmath>

#include "Engine/engine_helpers.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_controls.h"
#include "Gui/gui_label.h"
#include "Gui/gui_sound.h"
#include "Project/GameField/Bonus/BaseBonus.h"
#include "Project/GameField/GameField.h"
#include "Project/Statistics/User.h"

// Order here is the row index used by every per-row vector of the panel; the last entry, with
// resource type 0, ends the table and is never counted as a row.
const BonusPanelRow g_BonusPanelRows[] = {
    {"ID_DYNAMITE", "ID_DYNAMITE_DISABLE", "ID_DYNAMITE_EMPTY", "ID_DYNAMITE_READY", "ID_DYNAMITE_READY_GLOW",
     rtDynamite, btDynamite},
    {"ID_MAGICWAND", "ID_MAGICWAND_DISABLE", "ID_MAGICWAND_EMPTY", "ID_MAGICWAND_READY",
     "ID_MAGICWAND_READY_GLOW", rtMagicWand, btMagicWand},
    {"ID_LIGHTNING", "ID_LIGHTNING_DISABLE", "ID_LIGHTNING_EMPTY", "ID_LIGHTNING_READY",
     "ID_LIGHTNING_READY_GLOW", rtLightning, btLightning},
    {"ID_STAR", "ID_STAR_DISABLE", "ID_STAR_EMPTY", "ID_STAR_READY", "ID_STAR_READY_GLOW", rtClover,
     btClover},
    {"ID_SANDCLOCK", "ID_SANDCLOCK_DISABLE", "ID_SANDCLOCK_EMPTY", "ID_SANDCLOCK_READY",
     "ID_SANDCLOCK_READY_GLOW", rtSandClock, btSandClock},
    {"ID_SWORD", "ID_SWORD_DISABLE", "ID_SWORD_EMPTY", "ID_SWORD_READY", "ID_SWORD_READY_GLOW", rtBurner,
     btBurner},
    {"ID_PLUS", "ID_PLUS_DISABLE", "ID_PLUS_EMPTY", "ID_PLUS_READY", "ID_PLUS_READY_GLOW", rtBag, btBag},
    {"ID_MIXER", "ID_MIXER_DISABLE", "ID_MIXER_EMPTY", "ID_MIXER_READY", "ID_MIXER_READY_GLOW", rtMixer,
     btMixer},
    {"", "", "", "", "", 0, 0},
};

namespace
{

// A growth counts as arrived this close to its end size.
constexpr float kRingArrival = 0.01f;

const BonusPanelRow& Row(int row)
{
    return g_BonusPanelRows[row];
}

BonusRowState ReadState(int bonus_res_type)
{
    // Without the credits service every row reads as not in play with grade 0, so it shows its
    // disabled picture.
    if (!g_BonusCredits)
        return {};
    const CreditState state = g_BonusCredits->GetState(bonus_res_type);
    return {state.enabled, state.active, state.grade};
}

bool IsPlaying()
{
    return g_GameScene && g_GameScene->GetMode() == gmPlay;
}

bool IsBonusLevel()
{
    return g_User && g_User->GetSlot().IsBonusLevel();
}

} // namespace

void CRing::Load(const CXMLNode& node)
{
    VERIFY_THROW(node.IsValid());
    GraphicsDesc graphics;
    LoadGraphicsDesc(node, graphics);
    _id = node.GetAttribute("id", "");
    _centre_x = node.GetAttributeFloat("centre_x", 0.0f);
    _centre_y = node.GetAttributeFloat("centre_y", 0.0f);
    // Sizes are the ring's side in pixels at the start and end of its growth; speed is the number
    // of frames the growth takes.
    _begin_size = node.GetAttributeFloat("begin", 0.0f);
    _end_size = node.GetAttributeFloat("end", 0.0f);
    _speed = node.GetAttributeFloat("speed", 0.0f);
    _sprite = std::make_unique<CSprite>();
    _sprite->Set(_centre_x, _centre_y, graphics, false);
    _enabled = true;
    _growing = false;
}

void CRing::Place(float size)
{
    _sprite->SetSize(size, size);
    _sprite->SetPos(_centre_x - size / 2.0f, _centre_y - size / 2.0f);
}

void CRing::Play(int level)
{
    // A grade at or below the one shown is ignored, and so is a grade that arrives while the ring
    // still grows; that grade is not recorded, so it can grow the ring later.
    if (!_enabled || _growing || level <= _level)
        return;
    _level = level;
    _growing = true;
    // From begin 20 to end 60 at speed 20 the step below is 2 a frame and the growth ends after 20
    // updates; a shrinking ring gets a negative step.
    _current_size = _begin_size;
    Place(_begin_size);
    // A ring without a positive frame count grows in one frame rather than for ever.
    _step = _speed > 0.0f ? (_end_size - _begin_size) / _speed : _end_size - _begin_size;
}

void CRing::SetLevel(int level)
{
    _level = level;
    _growing = false;
}

void CRing::Update()
{
    if (!_enabled || !_growing)
        return;
    _current_size += _step;
    // A step that jumps past the end stops there too, so no frame count can keep the ring growing.
    const bool passed = _step >= 0.0f ? _current_size >= _end_size : _current_size <= _end_size;
    if (passed || std::fabs(_current_size - _end_size) <= kRingArrival)
    {
        _growing = false;
        return;
    }
    Place(_current_size);
}

void CRing::Draw()
{
    if (_enabled && (_growing || _drawn_when_idle) && _sprite)
        _sprite->Draw();
}

CBonusPanel::~CBonusPanel() = default;

bool CBonusPanel::Load(const CXMLNode& node)
{
    if (!CSlideableBaseDialog::Load(node))
        return false;
    _slide.Set(FloatPoint(0.0f, 0.0f), FloatPoint(0.0f, -80.0f), 2.0f);
    SetSounds("panel_up", "panel_down");
    // Rows are counted up to the terminating entry first, because the ring and state vectors below
    // are sized from this count.
    _rows_count = 0;
    while (g_BonusPanelRows[_rows_count].bonus_res_type != 0)
        ++_rows_count;
    LoadIndicators(node);
    LoadRings(node);
    _row_states.assign(static_cast<std::size_t>(_rows_count), BonusRowState());
    ResetRows();
    return true;
}

void CBonusPanel::LoadIndicators(const CXMLNode& node)
{
    LoadDialogIndicators(node, _indicators);
}

void CBonusPanel::LoadRings(const CXMLNode& node)
{
    // Rings may be built only once; the vector gets one empty slot per row and rings are matched
    // into it by id.
    VERIFY(_bonus_rings.empty());
    _bonus_rings.assign(static_cast<std::size_t>(_rows_count), nullptr);
    CXMLNodeList elements = node.SelectNodes("Ring");
    for (int i = 0; i < elements.GetCount(); ++i)
    {
        auto ring = std::make_shared<CRing>();
        ring->Load(elements[i]);
        bool placed = false;
        // A ring whose id names a row takes that row's slot; a second ring with the same id
        // replaces the first, and a ring matching no row is logged and dropped.
        for (int row = 0; row < _rows_count && !placed; ++row)
            if (ring->GetId() == Row(row).id)
            {
                _bonus_rings[static_cast<std::size_t>(row)] = ring;
                placed = true;
            }
        if (!placed)
            GetLog().Error("Unrecognized bonus panel ring node %s", ring->GetId().c_str());
    }
    // A row without its ring still shows and uses its bonus; it only never grows a ring.
    for (int row = 0; row < _rows_count; ++row)
        if (!_bonus_rings[static_cast<std::size_t>(row)])
            GetLog().Warning("Warning: bonus panel row %s has no \"Ring\" element", Row(row).id);
}

void CBonusPanel::ResetRows()
{
    _selected_row = kNoSelection;
    // The glow restarts from alpha 0 and climbs by 4.25 a frame, so with bounds 0 and 255 it takes
    // 60 frames each way.
    _glow = GlowPulse{true, 0.0f, 0.0f, 255.0f, 4.25f};
    for (int row = 0; row < _rows_count; ++row)
    {
        _row_states[static_cast<std::size_t>(row)] = BonusRowState();
        SetRowState(row, false, false);
        SetGlowAlpha(row);
        if (CRing* ring = GetRing(row); ring && ring->IsEnabled())
            ring->SetLevel(0);
    }
}

void CBonusPanel::SetRowState(int row, bool enabled, bool active)
{
    const BonusPanelRow& r = Row(row);
    // Not in play shows only the disabled picture, collected but not usable only the empty one,
    // and ready both the ready picture and its glow; a picture missing from the dialog is skipped.
    const bool shown[4] = {!enabled, enabled && !active, enabled && active, enabled && active};
    const char* const ids[4] = {r.disabled_id, r.empty_id, r.ready_id, r.ready_glow_id};
    for (int i = 0; i < 4; ++i)
        if (CBaseControl* image = FindControl(ids[i]))
            image->SetVisible(shown[i]);
}

void CBonusPanel::SetGlowAlpha(int row)
{
    if (auto* glow = FindControl<CMenuImage>(Row(row).ready_glow_id))
        glow->SetAlpha(static_cast<int>(_glow.value));
}

void CBonusPanel::OnShow(bool immediate)
{
    CSlideableBaseDialog::OnShow(immediate);
    SyncRows();
}

void CBonusPanel::SyncRows()
{
    ResetRows();
    for (int row = 0; row < _rows_count; ++row)
    {
        const BonusRowState state = ReadState(Row(row).bonus_res_type);
        _row_states[static_cast<std::size_t>(row)] = state;
        SetRowState(row, state.enabled, state.active);
        SetGlowAlpha(row);
        // Grades already held when the panel appears set the ring's level directly, so the ring
        // does not grow and a later Play for the same grade does nothing.
        if (CRing* ring = GetRing(row); state.enabled && state.active && ring && ring->IsEnabled())
            ring->SetLevel(state.grade);
    }
}

void CBonusPanel::Update()
{
    CSlideableBaseDialog::Update();
    UpdateRows();
}

void CBonusPanel::StepGlow()
{
    if (!_glow.on)
        return;
    _glow.value += _glow.step;
    // With step 4.25 the value reaches 255 on its 60th step, is held there and the step turns
    // negative; the low bound turns it back the same way.
    if (_glow.step > 0.0f && _glow.value >= _glow.maximum)
    {
        _glow.value = _glow.maximum;
        _glow.step = -_glow.step;
    }
    else if (_glow.step < 0.0f && _glow.value <= _glow.minimum)
    {
        _glow.value = _glow.minimum;
        _glow.step = -_glow.step;
    }
}

void CBonusPanel::UpdateRows()
{
    // The glow stays still outside play and on bonus levels, where the bonuses cannot be used.
    if (IsPlaying() && !IsBonusLevel())
        StepGlow();
    for (int row = 0; row < _rows_count; ++row)
    {
        const BonusRowState state = ReadState(Row(row).bonus_res_type);
        BonusRowState& stored = _row_states[static_cast<std::size_t>(row)];
        if (state.enabled && state.active)
            SetGlowAlpha(row);
        if (state == stored)
            continue;
        SetRowState(row, state.enabled, state.active);
        CRing* ring = GetRing(row);
        if (ring && state.enabled && state.active)
        {
            // A higher grade grows the ring. A lower one, as after the bonus is spent, only resets
            // the level, so the next rise grows it again. A row that stops being ready drops its
            // ring to grade 0.
            if (state.grade > stored.grade)
                ring->Play(state.grade);
            else if (state.grade < stored.grade && ring->IsEnabled())
                ring->SetLevel(state.grade);
        }
        else if (ring && ring->IsEnabled())
            ring->SetLevel(0);
        // Any rise in grade is reported, whether or not the row is ready; stored grade 1 and new
        // grade 2 report grade 2.
        if (state.grade > stored.grade)
            _field.OnBonusAcquired(BonusEvent{Row(row).bonus_type, 0, state.grade});
        stored = state;
    }
    for (const auto& ring : _bonus_rings)
        if (ring)
            ring->Update();
    // Once the field no longer waits for a cell, the selection is dropped without calling
    // CancelBonus.
    if (_selected_row != kNoSelection && !_field.IsBonusWaitingForClick())
        _selected_row = kNoSelection;
}

void CBonusPanel::DrawOverlay()
{
    RenderIndicators(_indicators);
    for (const auto& ring : _bonus_rings)
        if (ring)
            ring->Draw();
}

void CBonusPanel::OnInput()
{
    if (g_Mouse && g_Mouse->IsDown(mbRight))
        CancelSelection();
}

void CBonusPanel::OnClick(CBaseControl* control)
{
    // Clicks are ignored while hidden, outside play, or while the field selects a chain, resolves,
    // settles or runs a bonus.
    if (!IsShown() || !IsPlaying() || _field.IsSelectingChain() || _field.IsResolving() ||
        _field.IsSettling() || _field.IsBonusRunning())
        return;
    for (int row = 0; row < _rows_count; ++row)
    {
        if (control->GetId() != Row(row).ready_glow_id || !_row_states[static_cast<std::size_t>(row)].active)
            continue;
        if (IsBonusLevel())
        {
            if (g_SoundManager)
                g_SoundManager->PlaySound("it_mismatch");
            return;
        }
        CancelSelection();
        SelectRow(row);
        return;
    }
    // A click on anything else, including the glow of an inactive row, first cancels a selection;
    // only without one does the help button open the help.
    if (_selected_row != kNoSelection)
        CancelSelection();
    else if (control->GetId() == "ID_HELP" && g_GameScene)
        g_GameScene->StartCrossState(ssHelp);
}

void CBonusPanel::SelectRow(int row)
{
    _field.UseBonus(Row(row).bonus_type);
    // A bonus the field applies at once leaves nothing selected; one that waits for a cell keeps
    // this row selected.
    _selected_row = _field.IsBonusWaitingForClick() ? row : kNoSelection;
}

void CBonusPanel::CancelSelection()
{
    if (_selected_row == kNoSelection)
        return;
    // When the field refuses the cancel, the stored state is left for the next update to
    // reconcile; the selection is cleared either way.
    if (_field.CancelBonus())
    {
        // The grade given back is no new gain: the row takes it as known at once, so the next tick neither
        // grows the ring nor reports the grade to the field a second time.
        const BonusRowState state = ReadState(Row(_selected_row).bonus_res_type);
        _row_states[static_cast<std::size_t>(_selected_row)] = state;
        SetRowState(_selected_row, state.enabled, state.active);
        CRing* ring = GetRing(_selected_row);
        if (ring && ring->IsEnabled())
            ring->SetLevel(state.grade);
    }
    _selected_row = kNoSelection;
}

void CBonusPanel::GetButtonPos(int bonus_res_type, FloatPoint& pos) const
{
    pos = FloatPoint(0.0f, 0.0f);
    for (int row = 0; row < _rows_count; ++row)
    {
        if (Row(row).bonus_res_type != bonus_res_type)
            continue;
        // Only the first row with that resource is used; if its ready picture is missing the
        // position stays (0, 0).
        if (const CBaseControl* ready = FindControl(Row(row).ready_id))
            pos = FloatPoint(ready->GetX() + ready->GetWidth() / 2.0f, ready->GetY());
        return;
    }
}

void CBonusPanel::EnableHelpButton(bool enable)
{
    if (CBaseControl* help = FindControl("ID_HELP"))
        help->SetEnabled(enable);
}
