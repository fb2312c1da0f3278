/*
 * Shows an available move as fading markers over its cells and, unless loaded markers-only, arrows
 * between consecutive cells whose brightness runs along the move. Load or LoadMarker must come
 * first: they read the pictures, make the render keeper and leave the hint hidden, and Show throws
 * before then. Show builds the sprites and starts the fade in. Each Update counts a tick down,
 * moves the state through fade in, shown and fade out, sets every sprite's alpha and draws through
 * the keeper.
 */
#include "Project/GameField/MoveHint.h"

#include "Engine/engine_animation.h"
#include "Engine/engine_log.h"
#include "Engine/engine_render.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsField.h"
#include "Project/GameField/ChainSelection.h"

namespace
{

// A fade in counts 32 ticks down with alpha = 192 - 6 * counter, from 6 at counter 31 up to 186 at
// counter 1; the shown state then keeps 186 for 64 ticks.
constexpr int kFadeTicks = 32;
constexpr int kShownTicks = 64;
constexpr int kHideTicks = 8;
// The alpha rises (and falls) by this much a tick.
constexpr int kFadeStep = 6;
constexpr int kFadeInTop = 192;
// The phases of neighbouring arrows lie this many per cent apart.
constexpr int kPhaseGap = 25;
constexpr int kMarkerLayer = 0;
constexpr int kArrowLayer = 1;

} // namespace

CMoveHint::CMoveHint() = default;
CMoveHint::~CMoveHint() = default;

void CMoveHint::LoadMarkerDesc(const CXMLNode& marker)
{
    // The old sprites go before the keeper they were made with is replaced.
    ClearSprites();
    _keeper = std::make_unique<CRenderKeeper>();
    _marker_desc = GraphicsDesc();
    LoadGraphicsDesc(marker, _marker_desc);
    // A zero size from the description means one cell.
    if (_marker_desc.width == 0)
        _marker_desc.width = static_cast<int>(CBallsField::CellWidth());
    if (_marker_desc.height == 0)
        _marker_desc.height = static_cast<int>(CBallsField::CellHeight());
    // The markers are made only when the hint shows, in the middle of play: their animation is read with
    // the file that names it.
    PreloadAnimation(_marker_desc.animation_file);
    _state = E_HIDDEN;
}

void CMoveHint::Load(const CXMLNode& arrow, const CXMLNode& marker)
{
    if (!arrow.IsValid() || !marker.IsValid())
        return;
    LoadMarkerDesc(marker);
    _arrow_desc = GraphicsDesc();
    LoadGraphicsDesc(arrow, _arrow_desc);
    // The arrow always spans two cells and is one high, whatever its description says.
    _arrow_desc.width = static_cast<int>(2.0f * CBallsField::CellWidth());
    _arrow_desc.height = static_cast<int>(CBallsField::CellHeight());
    PreloadAnimation(_arrow_desc.animation_file);
    _arrows_off = false;
}

void CMoveHint::LoadMarker(const CXMLNode& marker)
{
    if (!marker.IsValid())
        return;
    LoadMarkerDesc(marker);
    _arrows_off = true;
}

void CMoveHint::ClearSprites()
{
    _cells.clear();
    _phases.clear();
    _steps.clear();
    _markers.clear();
    _arrows.clear();
    if (_state != E_NO_INIT)
        _state = E_HIDDEN;
}

void CMoveHint::Show(const std::vector<HitCell>& cells)
{
    VERIFY_THROW(_state != E_NO_INIT);
    // Fewer than two cells, or no level configuration, leaves the hint as it was.
    if (cells.size() < 2 || !g_LevelCfg)
        return;
    // Offsets that centre a marker of its own size in the cell; zero for a cell-sized marker.
    const float dx = (CBallsField::CellWidth() - static_cast<float>(_marker_desc.width)) / 2;
    const float dy = (CBallsField::CellHeight() - static_cast<float>(_marker_desc.height)) / 2;

    ClearSprites();
    _alpha = 0;
    float px = 0.0f;
    float py = 0.0f;
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        const int cell = cells[i].cell_index;
        float x = 0.0f;
        float y = 0.0f;
        g_LevelCfg->CellRect(cell, x, y);
        _cells.push_back(cell);
        auto marker = std::make_shared<CSprite>(x + dx, y + dy, _marker_desc, *_keeper, kMarkerLayer);
        marker->SetAlpha(0);
        _markers.push_back(std::move(marker));
        if (_arrows_off)
            continue;
        // The first cell gets an empty arrow, so arrows and cells share their indices.
        std::shared_ptr<CSprite> arrow;
        if (i > 0)
        {
            arrow = std::make_shared<CSprite>(0.0f, 0.0f, _arrow_desc, *_keeper, kArrowLayer);
            PlaceArrow(*arrow, px, py, x, y);
            arrow->SetAlpha(0);
        }
        _arrows.push_back(std::move(arrow));
        px = x;
        py = y;
    }

    if (!_arrows_off)
    {
        // Short moves start with their arrows further along, so the brightest one shows at once.
        const int n = static_cast<int>(cells.size());
        // For 3 cells first is 50 and the arrows start at 75 and 100; from 5 cells on they start
        // at 25, 50, 75 and so on.
        const int first = n <= 4 ? 125 - kPhaseGap * n : 0;
        _phases.assign(cells.size(), 0.0f);
        _steps.assign(cells.size(), 0);
        for (int i = 1; i < n; ++i)
        {
            _phases[static_cast<std::size_t>(i)] = static_cast<float>(first + kPhaseGap * i);
            _steps[static_cast<std::size_t>(i)] = -1;
        }
        // The last arrow's phase, at least 100, is how far a phase jumps back up once it drops
        // below zero.
        _phase_span = _phases.back();
    }

    _state = E_FADE_IN;
    _hold = false;
    _counter = kFadeTicks;
    _counter_running = true;
    _counter_held = false;
}

void CMoveHint::Hide()
{
    // Only a hint on screen fades; from any alpha it restarts at 42 and falls by 6 a tick for 8
    // ticks.
    if (_state == E_NO_INIT || _state == E_HIDDEN)
        return;
    _counter = kHideTicks;
    _counter_running = true;
    _counter_held = false;
    _state = E_FADE_OUT;
    _hold = false;
}

void CMoveHint::Reset()
{
    if (_state != E_NO_INIT)
        _state = E_HIDDEN;
}

void CMoveHint::Update()
{
    if (!IsShown())
        return;
    // The counter is counted down before the state is judged, so a 32-tick fade ends on the 32nd
    // Update.
    if (_counter_running && !_counter_held && _counter > 0)
        --_counter;
    switch (_state)
    {
    case E_FADE_IN:
        if (_counter == 0)
        {
            _state = E_SHOWN;
            _counter = kShownTicks;
        }
        else
        {
            _alpha = kFadeInTop - kFadeStep * _counter;
        }
        break;
    case E_FADE_OUT:
        // The last tick still draws with the last alpha.
        if (_counter == 0)
            _state = E_HIDDEN;
        else
            _alpha = kFadeStep * _counter;
        break;
    case E_SHOWN:
        // A held hint stays here at counter 0 until released, then fades out over the full 32
        // ticks, alpha 186 down to 6.
        if (_counter == 0 && !_hold)
        {
            _state = E_FADE_OUT;
            _counter = kFadeTicks;
        }
        break;
    default:
        break;
    }
    ApplyAlphas();
    if (_keeper)
        _keeper->Draw();
}

void CMoveHint::ApplyAlphas()
{
    for (const auto& marker : _markers)
        marker->SetAlpha(static_cast<unsigned>(_alpha));
    if (_arrows_off)
        return;
    // Index 0 is skipped: the first cell has no arrow.
    for (std::size_t i = 1; i < _arrows.size(); ++i)
    {
        float& phase = _phases[i];
        const bool lit = phase >= 0.0f && phase <= 100.0f;
        // An arrow whose phase lies outside 0..100 is dark; inside, the phase scales the hint's
        // alpha, so phase 50 at alpha 186 gives 93.
        _arrows[i]->SetAlpha(lit ? static_cast<unsigned>(static_cast<float>(_alpha) * phase / 100.0f) : 0u);
        // Each arrow dims behind the bright one and lights up again a span later, so the light runs along
        // the move from its first cell to its last.
        phase += 2.0f * static_cast<float>(_steps[i]);
        // Every step is -1, so a phase falls by 2 a tick; with a span of 100, a phase of -1
        // becomes 99, so each arrow dims from full to dark over about 50 ticks and starts again.
        if (phase < 0.0f)
            phase -= static_cast<float>(_steps[i]) * _phase_span;
    }
}
