#pragma once

#include <array>
#include <string>

#include "Engine/engine_helpers.h"

inline constexpr const char* kGameCfgFile = "Settings\\GameCFG.xml";

// The puzzle's tuning that stays the same from level to level: cell and ball sizes, ball movement, the
// shortest chain, the multiball rules and sounds, lives, the bonus resource multiplier, the panels' slide
// speed and the puzzle-layer waves. Every value is a named variable of the registry with its default;
// the often read ones are also copied into plain fields when the file is loaded, the others are read by
// name. The game's one instance is built by the start-up sequence and loaded once before the language and
// the scenes; it lives until shut-down.
class CGameCfg : public CVariableRegistry
{
public:
    // Registers every variable with its default; the copies stay 0 until Load.
    CGameCfg();

    // Reads the "GameCFG" element of the settings file over the current values and fills the copies. A
    // missing or broken file throws from the XML layer; a missing element only warns. Values that would
    // break play are reported and replaced by their defaults.
    void Load();

    // How many multiballs a chain of that length yields: 0 to 3. The three thresholds are tested in order
    // and never compared with each other.
    int GetMultiballCount(int chain_length) const;
    // How many multiball chains in a row have a sample of their own.
    static constexpr int kMultiballSamples = 8;
    // The sample alias for the n-th multiball chain in a row: the first below 2, the eighth from 8 on.
    const std::string& GetMultiballSample(int n) const;

    // Where a ball's square picture stands inside its cell.
    float GetBallOffsetX() const { return (_cell_w - _ball_h) / 2; }
    float GetBallOffsetY() const { return (_cell_h - _ball_h) / 2; }

    float GetCellWidth() const { return _cell_w; }
    float GetCellHeight() const { return _cell_h; }
    // Copied with the others, but balls are drawn ball height square.
    float GetBallWidth() const { return _ball_w; }
    float GetBallHeight() const { return _ball_h; }
    // The shortest chain that resolves.
    int GetLineSize() const { return _line_size; }

private:
    float _cell_w = 0;
    float _cell_h = 0;
    float _ball_w = 0;
    float _ball_h = 0;
    int _line_size = 0;
    int _chain_for_1_multiball = 0;
    int _chain_for_2_multiballs = 0;
    int _chain_for_3_multiballs = 0;
    // Entries 1 to 8; entry 0 stays empty so the entry is the chain's number.
    std::array<std::string, 9> _multiball_sounds;
};

// Set by the start-up sequence while the configuration exists; null before and after.
extern CGameCfg* g_GameCfg;
