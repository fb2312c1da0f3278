#pragma once

#include <array>
#include <string>
#include <vector>

#include "Hud/hud_results.h"
#include "Project/Basis/SceneServices.h"
#include "Project/GameField/GameField.h"
#include "Support/scoped_global.h"

// A level play scene that writes down what the game model asked of it, published as the scene for the
// fake's life. Its mode and running cross-state are set by the test; StartCrossState takes the scene into
// gmCross as the real one does. Explosions go to the fake's own explosion manager, which records them too.
// The counters, the top panel's blinks and the field (never loaded) are the test's to set.
class FakeGameScene : public IGameScene, public IExplosionManager
{
public:
    struct Started
    {
        std::string alias;
        float x = 0.0f;
        float y = 0.0f;
    };

    EGameMode GetMode() const override { return mode; }
    int GetCrossState() const override { return cross_state; }
    void StartCrossState(int id) override
    {
        if (cross_state != 0 || id == 0)
            return;
        cross_states.push_back(id);
        mode = gmCross;
        cross_state = id;
    }
    void LimitMusicVolume(int volume) override { music_volumes.push_back(-volume); }
    void RaiseMusicVolume(int volume) override { music_volumes.push_back(volume); }
    void RefreshBallTypes() override { ++refreshes; }
    void Explode(const std::string& alias, float x, float y) override
    {
        if (IExplosionManager* manager = GetExplosionManager())
            manager->Start(alias, x, y);
    }
    IExplosionManager* GetExplosionManager() override { return with_explosions ? this : nullptr; }
    void RequestHint(int hint_id) override { hints.push_back(hint_id); }
    void OnHintClosed(int hint_id) override { closed_hints.push_back(hint_id); }
    FloatPoint GetBonusButtonPos(int bonus_res_type) override
    {
        return FloatPoint(100.0f + 10.0f * static_cast<float>(bonus_res_type), 550.0f);
    }
    std::vector<FloatRect> GetPanelRects() const override { return panels; }
    void PlayBonusResourceEffect() override { ++bonus_resource_effects; }
    float GetCounterValue(int counter) const override
    {
        return counter >= 0 && counter < 4 ? counters[static_cast<std::size_t>(counter)] : 0.0f;
    }
    bool GetTopPanelBlink(int type) const override
    {
        return type >= 1 && type <= 3 && blinks[static_cast<std::size_t>(type)];
    }
    const CGameField& GetField() const override { return field; }
    // The next scripted type of the reel (wrapping round its script), 1 without a script.
    int RerollBonusResource(int reel) override
    {
        rerolls.push_back(reel);
        std::vector<int>& script = reel_scripts[static_cast<std::size_t>(reel)];
        int& next = reel_next[static_cast<std::size_t>(reel)];
        if (script.empty())
            return 1;
        int type = script[static_cast<std::size_t>(next) % script.size()];
        ++next;
        reel_types[static_cast<std::size_t>(reel)] = type;
        return type;
    }
    std::array<int, 3> ApplyBonusResourceDuplicates() override
    {
        ++duplicates_applied;
        return BonusResourceMultipliers(reel_types, enabled_types);
    }

    void Start(const std::string& alias, float x, float y) override { started.push_back({alias, x, y}); }
    // The fake's explosion manager runs no emitters.
    void Clear() override { started.clear(); }
    void Update() override {}
    int StartEmitter(const std::string&, float, float) override { return -1; }
    void SetEmitterPos(int, float, float) override {}
    void MoveEmitter(int, float, float) override {}
    bool GetEmitterPos(int, float&, float&) const override { return false; }
    bool HasEmitter(int) const override { return false; }
    void KillEmitter(int) override {}
    void RenderKeepList(const std::vector<int>&) override {}
    void RenderKeep(int) override {}

    EGameMode mode = gmPlay;
    int cross_state = 0;
    bool with_explosions = true;
    std::vector<int> cross_states;
    std::vector<int> music_volumes; // a limit as its negative
    std::vector<int> hints;
    std::vector<int> closed_hints;
    std::vector<Started> started;
    std::vector<FloatRect> panels; // the panels on screen, none unless the test sets them
    int refreshes = 0;
    int bonus_resource_effects = 0;
    std::array<float, 4> counters = {}; // by EGameCounter
    std::array<bool, 4> blinks = {};    // by city resource type, 1 to 3
    CGameField field;
    std::array<std::vector<int>, 3> reel_scripts;
    std::array<int, 3> reel_next = {0, 0, 0};
    std::array<int, 3> reel_types = {1, 1, 1};
    std::vector<int> rerolls;
    int enabled_types = 3;
    int duplicates_applied = 0;

private:
    ScopedGlobal<IGameScene> _use{g_GameScene, this};
};
