/*
 * Brings a level's grid pictures in or out cell by cell. Start records each cell's pictures with
 * their size and top-left, resets them to the run's first look and gives each non-empty cell a
 * delay, either random or growing with its row. Update counts the delays down, plays the run's
 * sound once, gives each due cell's pictures an appear effect and tracks them until the effects
 * end, then goes idle.
 */
#include "Project/GameField/FieldAppearer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"
#include "Gui/gui_sound.h"
#include "Project/Config/LevelCfg.h"
#include "Project/Graph/Effect.h"
#include "Project/Graph/GraphObj.h"

namespace
{

// The built-in values, used as the attribute defaults and as the fallback for rejected values.
const AppearSettings kDefaults;

// A value that would stall the field is reported, named as the file wrote it, and the default plays.
void Reject(const CXMLNode& node, const char* key, const char* rule, int& value, int fallback)
{
    // The text is read back from the element, so the warning shows what the file wrote; the
    // current value fills in only when the attribute is absent.
    std::string text = node.GetAttribute(key, std::to_string(value).c_str());
    GetLog().Warning("Warning: %s, Options: %s=\"%s\" %s; the default %d is kept", kAppearCfgFile, key,
                     text.c_str(), rule, fallback);
    value = fallback;
}

} // namespace

void CFieldAppearer::LoadConfig()
{
    CXMLFile file(kAppearCfgFile);
    CXMLNode config_node = file.SelectNode("//Options");
    VERIFY(config_node.IsValid());
    _settings.delay_between_rows =
        config_node.GetAttributeInt("DELAY_BETWEEN_ROWS", kDefaults.delay_between_rows);
    _settings.effect_time = config_node.GetAttributeInt("EFFECT_TIME", kDefaults.effect_time);
    _settings.random_appearing_frame =
        config_node.GetAttributeInt("RANDOM_APPEARING_FRAME", kDefaults.random_appearing_frame);
    _settings.oversize_percent = config_node.GetAttributeInt("OVERSIZE_PERCENT", kDefaults.oversize_percent);
    _settings.appear_random = config_node.GetAttributeBool("APPEAR_RANDOM", kDefaults.appear_random);
    _settings.disappear_random = config_node.GetAttributeBool("DISAPPEAR_RANDOM", kDefaults.disappear_random);

    // An effect of no ticks cannot start, so every level start would fail; a negative one counts down from
    // four billion and the field never comes in.
    if (_settings.effect_time < 1)
        Reject(config_node, "EFFECT_TIME", "must be at least 1", _settings.effect_time,
               kDefaults.effect_time);
    // A cell's delay only counts down to 0, so the rows below the first would never start.
    if (_settings.delay_between_rows < 0)
        Reject(config_node, "DELAY_BETWEEN_ROWS", "must not be negative", _settings.delay_between_rows,
               kDefaults.delay_between_rows);
}

void CFieldAppearer::StartAppear(const std::vector<std::vector<CGraphObj*>>& cells)
{
    Start(cells, amAppearing);
}

void CFieldAppearer::StartDisappear(const std::vector<std::vector<CGraphObj*>>& cells)
{
    Start(cells, amDisappearing);
}

void CFieldAppearer::Collect(const std::vector<std::vector<CGraphObj*>>& cells)
{
    // One picture list and one state per grid cell, in the caller's cell order; each picture's
    // size and top-left at index 0 are recorded so its effect can return it to them.
    _cells.assign(cells.size(), {});
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (CGraphObj* obj : cells[i])
        {
            float left = 0.0f;
            float top = 0.0f;
            obj->GetPos(0, left, top);
            _cells[i].push_back({obj, static_cast<int>(obj->GetWidth(0)), static_cast<int>(obj->GetHeight(0)),
                                 static_cast<int>(left), static_cast<int>(top)});
        }
    _states.assign(cells.size(), {});
}

void CFieldAppearer::Start(const std::vector<std::vector<CGraphObj*>>& cells, EAppearMode mode)
{
    Collect(cells);
    // A grid without cells has nothing to bring in; it must not leave an earlier run waiting for cells that
    // are gone.
    _pending_cells = 0;
    _started.clear();
    if (_cells.empty())
        return;

    const bool appearing = mode == amAppearing;
    const bool random = appearing ? _settings.appear_random : _settings.disappear_random;
    for (std::size_t i = 0; i < _cells.size(); ++i)
    {
        CellState& state = _states[i];
        if (_cells[i].empty())
        {
            // A cell without pictures is never pending and is not counted.
            state = {};
            continue;
        }
        for (const Picture& picture : _cells[i])
        {
            // Any effect left from an earlier run is stopped before the picture takes the run's
            // first look: transparent and one pixel square to appear, opaque at full size to
            // disappear.
            picture.obj->StopEffect();
            picture.obj->SetAlpha(appearing ? 0 : 255);
            if (appearing)
                picture.obj->SetSize(1.0f, 1.0f);
            else
                picture.obj->SetSize(static_cast<float>(picture.width), static_cast<float>(picture.height));
        }
        if (random)
        {
            state.delay = RandomInt(0, _settings.random_appearing_frame);
        }
        else
        {
            float column = 0.0f;
            float row = 0.0f;
            if (g_LevelCfg)
                g_LevelCfg->CellToPos(static_cast<int>(i), column, row);
            // With 5 ticks between rows, a cell in row 3 waits 15 ticks; without a level
            // configuration every row counts as 0, so all cells start together.
            state.delay = static_cast<int>(static_cast<float>(_settings.delay_between_rows) * row);
        }
        state.pending = true;
        ++_pending_cells;
    }
    // The sound plays on the first Update rather than here.
    _sound = appearing ? "field_start" : "field_over";
    _mode = mode;
}

void CFieldAppearer::Update()
{
    // Checked before the mode, so an empty or finished run frees its lists and goes idle on the
    // next tick.
    if (_pending_cells == 0 && _started.empty())
    {
        _cells.clear();
        _states.clear();
        _mode = amIdle;
        return;
    }
    if (_mode == amIdle)
        return;
    if (!_sound.empty())
    {
        if (g_SoundManager)
            g_SoundManager->PlaySound(_sound);
        _sound.clear();
    }

    for (std::size_t i = 0; i < _cells.size(); ++i)
    {
        CellState& state = _states[i];
        if (_cells[i].empty() || !state.pending)
            continue;
        // A delay of 15 starts the cell on the 15th Update; a delay of 0 starts it on the first.
        if (state.delay > 0)
            --state.delay;
        if (state.delay != 0)
            continue;
        state.pending = false;
        StartCell(_cells[i]);
        _cells[i].clear();
        --_pending_cells;
    }

    // Pictures leave the list once their effect is gone; the run ends when no cell is pending and
    // this list is empty.
    std::erase_if(_started, [](const CGraphObj* obj) { return !obj->HasEffect(); });
}

void CFieldAppearer::StartCell(std::vector<Picture>& pictures)
{
    const bool appearing = _mode == amAppearing;
    for (const Picture& picture : pictures)
    {
        const float width = static_cast<float>(picture.width);
        const float height = static_cast<float>(picture.height);
        // Each picture gets its own effect from its recorded size and top-left, the oversize
        // percent and the effect time; the two modes differ only in the alpha and size values
        // passed.
        auto effect = std::make_unique<CAppearEffect>();
        effect->Start(nullptr, appearing ? 255.0f : 0.0f, appearing ? width : 1.0f, appearing ? height : 1.0f,
                      width, height, static_cast<float>(picture.left), static_cast<float>(picture.top),
                      static_cast<float>(_settings.oversize_percent),
                      static_cast<std::uint32_t>(_settings.effect_time));
        picture.obj->SetEffect(std::move(effect));
        _started.push_back(picture.obj);
    }
}
