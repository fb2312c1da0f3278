/*
 * Holds the game's tunable values in a variable registry. The constructor registers each key with
 * its default, and Load overwrites them from the GameCFG node of kGameCfgFile, then checks the
 * values that can break play. A rejected value is logged with its text from the file and replaced
 * by its default. The cell, ball, chain and sample values are then copied into members, which
 * GetMultiballCount and GetMultiballSample read.
 */
#include "Project/Config/GameCfg.h"

#include <algorithm>
#include <string>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

CGameCfg* g_GameCfg = nullptr;

namespace
{

// Named constants because Load falls back to them when the file's value is rejected.
constexpr float kDefaultMoveBallSpeed = 8.5f;
constexpr float kDefaultBallGrowTime = 10.0f;
constexpr int kDefaultScoreForLife = 20000;
constexpr int kDefaultWaveLife = 30;

// The keys for samples 1 to 8 in order. Load reads the first kMultiballSamples of them into slots
// from 1 upward.
const char* const kSampleKeys[] = {"sample_multiball_appear_1", "sample_multiball_appear_2",
                                   "sample_multiball_appear_3", "sample_multiball_appear_4",
                                   "sample_multiball_appear_5", "sample_multiball_appear_6",
                                   "sample_multiball_appear_7", "sample_multiball_appear_8"};

// A value that breaks play is reported, named as the file wrote it, and the default plays instead.
void RejectFloat(CVariableRegistry& cfg, const CXMLNode& node, const char* key, const char* rule,
                 float fallback)
{
    // The attribute is read again only to log it as written; if it is absent, the logged text is
    // the registry's current value.
    std::string text = node.GetAttribute(key, FloatToStr(cfg.Get<float>(key)).c_str());
    GetLog().Warning("Warning: %s, GameCFG: %s=\"%s\" %s; the default %g is kept", kGameCfgFile, key,
                     text.c_str(), rule, static_cast<double>(fallback));
    cfg.SetFloat(key, fallback);
}

void RejectInt(CVariableRegistry& cfg, const CXMLNode& node, const char* key, const char* rule, int fallback)
{
    std::string text = node.GetAttribute(key, IntToStr(cfg.Get<int>(key)).c_str());
    GetLog().Warning("Warning: %s, GameCFG: %s=\"%s\" %s; the default %d is kept", kGameCfgFile, key,
                     text.c_str(), rule, fallback);
    cfg.SetInt(key, fallback);
}

} // namespace

CGameCfg::CGameCfg()
{
    RegisterFloat("cell_w", 36.0f);
    RegisterFloat("cell_h", 36.0f);
    RegisterFloat("ball_w", 36.0f);
    RegisterFloat("ball_h", 36.0f);
    RegisterFloat("move_ball_speed", kDefaultMoveBallSpeed);
    RegisterFloat("ball_grow_time", kDefaultBallGrowTime);
    RegisterInt("score_for_life", kDefaultScoreForLife);
    RegisterInt("start_lives", 3);
    RegisterInt("line_size", 3);
    RegisterInt("min_chain_for_1_multiballs", 5);
    RegisterInt("min_chain_for_2_multiballs", 9);
    RegisterInt("min_chain_for_3_multiballs", 13);
    for (const char* key : kSampleKeys)
        RegisterString(key, "mlty_appear");
    RegisterInt("bonus_res_multiplier", 10);
    RegisterFloat("m_panel_speed", 14.0f);
    RegisterInt("wave_life", kDefaultWaveLife);
    RegisterInt("wave_appear_min", 20000);
    RegisterInt("wave_appear_max", 40000);
}

void CGameCfg::Load()
{
    CXMLFile file(kGameCfgFile);
    CXMLNode config_node = file.SelectNode("//GameCFG");
    VERIFY(config_node.IsValid());
    LoadVariables(config_node, *this);

    // The balls' appear and vanish effects need at least one tick, and a moving ball must advance or its
    // chain never arrives; NaN fails both tests.
    if (!(Get<float>("ball_grow_time") >= 1.0f))
        RejectFloat(*this, config_node, "ball_grow_time", "must be at least 1", kDefaultBallGrowTime);
    if (!(Get<float>("move_ball_speed") > 0.0f))
        RejectFloat(*this, config_node, "move_ball_speed", "must be above 0", kDefaultMoveBallSpeed);
    // A life every 0 points makes a new game fail, and a negative step never grants one.
    if (Get<int>("score_for_life") < 1)
        RejectInt(*this, config_node, "score_for_life", "must be at least 1", kDefaultScoreForLife);
    // A wave that lives no tick leaves its tile in TIME_OUT.
    if (Get<int>("wave_life") < 1)
        RejectInt(*this, config_node, "wave_life", "must be at least 1", kDefaultWaveLife);
    // Crossed bounds give every pause the shortest one: reported, and played as given.
    int wave_min = Get<int>("wave_appear_min");
    int wave_max = Get<int>("wave_appear_max");
    if (wave_min > wave_max)
        GetLog().Warning("Warning: %s, GameCFG: wave_appear_min=\"%d\" is above wave_appear_max=\"%d\"",
                         kGameCfgFile, wave_min, wave_max);

    // These keys are copied as the file gave them, with no checks. The checked keys are not cached
    // here and stay in the registry.
    GetFloat("cell_w", _cell_w);
    GetFloat("cell_h", _cell_h);
    GetFloat("ball_w", _ball_w);
    GetFloat("ball_h", _ball_h);
    GetInt("line_size", _line_size);
    GetInt("min_chain_for_1_multiballs", _chain_for_1_multiball);
    GetInt("min_chain_for_2_multiballs", _chain_for_2_multiballs);
    GetInt("min_chain_for_3_multiballs", _chain_for_3_multiballs);
    // Sample i goes to slot i + 1, matching the 1-based number GetMultiballSample takes; slot 0 is
    // not filled here.
    for (int i = 0; i < kMultiballSamples; ++i)
        GetString(kSampleKeys[i], _multiball_sounds[i + 1]);
}

int CGameCfg::GetMultiballCount(int chain_length) const
{
    // With the defaults 5, 9 and 13, a chain of 4 gives 0, chains of 5 to 8 give 1, 9 to 12 give
    // 2, and 13 or more give 3.
    if (chain_length < _chain_for_1_multiball)
        return 0;
    if (chain_length < _chain_for_2_multiballs)
        return 1;
    if (chain_length < _chain_for_3_multiballs)
        return 2;
    return 3;
}

const std::string& CGameCfg::GetMultiballSample(int n) const
{
    // Numbers out of range are clamped: 0 gives sample 1, and anything above kMultiballSamples
    // gives the last sample.
    return _multiball_sounds[std::clamp(n, 1, kMultiballSamples)];
}
