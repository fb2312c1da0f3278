// What the level play scene gets from the scenes and services still to come: hints, music, the background,
// the bonus panel, the explosion manager, the city's shop and the epoch selector. Each waits here, in one
// place, until it exists.
#include "Game/game_game.h"

#include <cstring>

#include "Engine/engine_input.h"
#include "Engine/engine_keys.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Gui/gui_sound.h"
#include "Project/Basis/Resource.h"
#include "Project/GameField/GameTimer.h"
#include "Project/Statistics/User.h"

namespace
{

// Until the explosion manager: an explosion is the particle effect of its name.
class CParticleExplosions : public IExplosionManager
{
public:
    CParticleExplosions() : _effects(std::make_shared<CPyro2>()) {}

    void Start(const std::string& alias, float x, float y) override
    {
        plat::Particles* library = GetParticleLibrary();
        if (alias.empty() || !library)
            return;
        if (!library->HasEffect(alias))
        {
            GetLog().Error("Explosion alias not found: '%s'", alias.c_str());
            return;
        }
        _effects->AddEmitter(alias, static_cast<int>(x), static_cast<int>(y));
    }
    void Render() { _effects->Render(); }
    void Clear() override { _effects->Clear(); }
    void Update() override { Render(); }
    int StartEmitter(const std::string& name, float x, float y) override
    {
        return _effects->AddEmitter(name, static_cast<int>(x), static_cast<int>(y));
    }
    void SetEmitterPos(int id, float x, float y) override { _effects->SetEmitterPos(id, x, y); }
    void MoveEmitter(int id, float dx, float dy) override { _effects->MoveEmitter(id, dx, dy); }
    bool GetEmitterPos(int id, float& x, float& y) const override
    {
        return _effects->GetEmitterPos(id, x, y);
    }
    bool HasEmitter(int id) const override { return _effects->HasEmitter(id); }
    void KillEmitter(int id) override { _effects->KillEmitter(id); }
    void RenderKeepList(const std::vector<int>& ids) override { _effects->RenderKeepList(ids); }
    void RenderKeep(int id) override { _effects->RenderKeep(id); }

private:
    std::shared_ptr<CPyro2> _effects;
};

// Until the bonus panel: keys Q to I use the bonuses 1 to 8.
const char kBonusKeys[] = "QWERTYUI";

} // namespace

void CGameScene::UpdateHints() {}

void CGameScene::StartLevelHints() {}

bool CGameScene::UpdateHintDialog()
{
    return false;
}

void CGameScene::ShowHintNow(int hint_id)
{
    (void)hint_id;
}

void CGameScene::RequestHint(int hint_id)
{
    (void)hint_id;
}

void CGameScene::ChooseLevelMusic() {}

void CGameScene::StartLevelMusic() {}

void CGameScene::UpdateMusic() {}

void CGameScene::FadeOutMusic() {}

void CGameScene::LimitMusicVolume(int volume)
{
    (void)volume;
}

void CGameScene::RaiseMusicVolume(int volume)
{
    (void)volume;
}

void CGameScene::LoadBackground() {}

void CGameScene::UpdateBackground() {}

void CGameScene::LoadLaterResources()
{
    if (!_explosion_stand_in)
        _explosion_stand_in = std::make_unique<CParticleExplosions>();
    _explosions = _explosion_stand_in.get();
}

void CGameScene::ReleaseLaterResources()
{
    _explosions = nullptr;
    _explosion_stand_in.reset();
}

void CGameScene::DrawLaterEffects()
{
    if (_explosion_stand_in)
        static_cast<CParticleExplosions&>(*_explosion_stand_in).Render();
}

void CGameScene::Explode(const std::string& alias, float x, float y)
{
    if (_explosions)
        _explosions->Start(alias, x, y);
}

FloatPoint CGameScene::GetBonusButtonPos(int bonus_res_type)
{
    (void)bonus_res_type;
    return FloatPoint(0, 0);
}

void CGameScene::PlayBonusResourceEffect()
{
    _timer_panel.PlayBonusResourceEffect();
}

void CGameScene::OnLaterMouse()
{
    // The right button takes back a bonus that waits for its cell, as the bonus panel will.
    if (g_Mouse && g_Mouse->IsPressed(mbRight) && _field.IsBonusWaiting())
        _field.CancelBonus();
}

bool CGameScene::OnLaterKey(int virtualKey)
{
    if (!_level_loaded || _bonus_level || virtualKey == 0)
        return false;
    if (const char* bonus = std::strchr(kBonusKeys, virtualKey))
    {
        // A click on another bonus gives the waiting one back first, as the bonus panel will.
        if (_mode == gmPlay)
        {
            if (_field.IsBonusWaiting())
                _field.CancelBonus();
            _field.UseBonus(static_cast<int>(bonus - kBonusKeys) + 1);
        }
        return true;
    }
    if (virtualKey == vkG && g_BonusCredits)
    {
        // Every bonus resource one grade up, to try the bonuses.
        for (int type = 10; type <= 17; ++type)
        {
            if (!g_BonusCredits->HasType(type))
                continue;
            g_BonusCredits->SetEnabled(type, true);
            const int grade = g_BonusCredits->GetGrade(type);
            if (grade < 4)
                g_BonusCredits->Add(type,
                                    g_BonusCredits->GetThresholds(type)[static_cast<size_t>(grade + 1)] -
                                        g_BonusCredits->GetAmount(type));
        }
        return true;
    }
    return false;
}

void CGameScene::LendSharedDialogs(bool lend)
{
    (void)lend; // the city borrows the top panel, the pause and the help dialogs
}

void CGameScene::PrepareSelectorRestart() {}
