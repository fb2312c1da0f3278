/*
 * Hosts a game field as a scene and drives the level's course through "cross states":
 * StartCrossState sets the state and runs its first step at once, and each later OnFrame steps it
 * again until the field reports the sequence over. A time-out runs the leave sequence and reloads
 * the same level, and a finished level moves "cur_level_file" on to the next sample level. Keys
 * and mouse buttons reach the field through OnKeyDown and AfterFrame. Explosions arrive through
 * IExplosionManager and become emitters in the scene's own particle set.
 */
#include "Main/main_level_host.h"

#include <cstdio>
#include <cstring>

#include "Engine/engine_core.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_input.h"
#include "Engine/engine_keys.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Platform/plat_particles.h"
#include "Gui/gui_sound.h"
#include "Project/Basis/Resource.h"
#include "Project/GameField/GameTimer.h"

namespace
{

constexpr int kSampleLevels = 8;
// The keys of the bonus types 1 to 8: the top row of letters.
const char kBonusKeys[] = "QWERTYUI";

const char* CrossStateName(int id)
{
    switch (id)
    {
    case crsStartLevel:
        return "crsStartLevel";
    case crsDie:
        return "crsDie";
    case crsFinishLevel:
        return "crsFinishLevel";
    case crsFinishBonusLevel:
        return "crsFinishBonusLevel";
    default:
        return "unknown";
    }
}

} // namespace

// Matches the exact string SampleLevelPath builds, so a path in another form counts as no sample
// level. For example, Level03 gives 3 % 8 + 1 = 4, and Level08 wraps to 1.
std::string NextSampleLevel(const std::string& path)
{
    for (int number = 1; number <= kSampleLevels; ++number)
        if (path == SampleLevelPath(number))
            return SampleLevelPath(number % kSampleLevels + 1);
    return SampleLevelPath(1);
}

std::string SampleLevelPath(int number)
{
    char path[64];
    // "%02d" pads to two digits, so 3 becomes "Level03.xml".
    std::snprintf(path, sizeof path, "Settings\\Levels\\Level%02d.xml", number);
    return path;
}

CLevelHostScene::CLevelHostScene() : AScene("Game") {}

CLevelHostScene::~CLevelHostScene()
{
    // Clears the global only while it still names this scene, so another scene published since is
    // left alone.
    if (g_GameScene == this)
        g_GameScene = nullptr;
}

bool CLevelHostScene::Init()
{
    // Published before anything can fail, so an Init that returns false still leaves g_GameScene
    // set until Destroy or the destructor.
    g_GameScene = this;
    _effects = std::make_shared<CPyro2>();
    _field.Init();
    CXMLFile file("Settings\\DialogsGame.xml");
    if (!_timer_panel.Load(file.SelectNode("//Dialogs/TimerDialog")))
        return false;
    if (g_GameTimer)
        g_GameTimer->BindControls(_timer_panel);
    // With no panel, the move counter's remaining moves are drawn by OnFrame as text instead.
    if (g_MoveCounter)
        g_MoveCounter->SetPanel(nullptr);
    return true;
}

void CLevelHostScene::OnEnter()
{
    StartLevel();
}

void CLevelHostScene::StartLevel()
{
    if (_level_loaded)
    {
        _field.DestroyLevel();
        _level_loaded = false;
    }
    std::string path;
    if (g_GameVariables && g_GameVariables->IsRegistered("cur_level_file"))
        g_GameVariables->GetString("cur_level_file", path);
    // An unset or unregistered variable falls back to the first sample level.
    if (path.empty())
        path = SampleLevelPath(1);
    // A level that counts moves instead of time is a bonus level.
    {
        // The file is read here only for the moves attribute; the block closes it before the field
        // loads the level itself.
        CXMLFile file(path);
        _bonus_level = file.SelectNode("//Level/State").GetAttributeInt("moves", 0) > 0;
    }
    _field.StartLevel(path, _bonus_level);
    _level_loaded = true;
    if (_bonus_level)
        _timer_panel.HideNow();
    else
        _timer_panel.OpenNow();
    _mode = gmNone;
    // StartCrossState refuses while a state is set, so it is cleared first; otherwise a restart
    // during a running sequence would keep the old one.
    _cross_state = 0;
    StartCrossState(crsStartLevel);
}

void CLevelHostScene::SetMode(EGameMode mode)
{
    _mode = mode;
    _cross_state = 0;
    if (mode == gmPlay)
        GetLog().Info("Changing game state: ssDefault");
}

void CLevelHostScene::StartCrossState(int id)
{
    // Zero means no state, so a request during a running sequence is dropped, not queued.
    if (_cross_state != 0 || id == 0)
        return;
    _mode = gmCross;
    _cross_state = id;
    if (g_Mouse)
    {
        g_Mouse->ShowCursor(true);
        g_Mouse->SetCursor("default");
    }
    if (id != crsFinishBonusLevel)
        GetLog().Info("Start cross-state: %s", CrossStateName(id));
    RunCrossState(true);
}

void CLevelHostScene::RunCrossState(bool start)
{
    // Each case calls the field's sequence with true once at the start, then with false on each
    // frame until it returns false.
    switch (_cross_state)
    {
    case crsStartLevel:
        if (start)
        {
            if (g_Mouse)
                g_Mouse->ResetButtons();
            _field.UpdateStartLevel(true);
        }
        else if (!_field.UpdateStartLevel(false))
        {
            SetMode(gmPlay);
        }
        break;
    case crsDie:
        if (start)
        {
            if (g_Mouse)
                g_Mouse->ResetButtons();
            _field.UpdateLeaveLevel(true);
        }
        else if (!_field.UpdateLeaveLevel(false))
        {
            _field.ReloadLevel();
            // Cleared so the StartCrossState call just after is not refused.
            _cross_state = 0;
            StartCrossState(crsStartLevel);
        }
        break;
    // Covers crsFinishLevel, crsFinishBonusLevel and any other id.
    default:
        // A finished level: once its sequence is over the next sample level starts.
        if (start)
            _field.UpdateFinishLevel(true);
        else if (!_field.UpdateFinishLevel(false))
        {
            if (g_GameVariables)
                g_GameVariables->SetString("cur_level_file", NextSampleLevel(_field.GetLevelFile()));
            StartLevel();
        }
        break;
    }
}

void CLevelHostScene::CheckTimeOut()
{
    if (_bonus_level || !g_GameTimer)
        return;
    g_GameTimer->Update();
    // Pausing freezes the clock at or below its minimum, so while the field is busy this block
    // repeats each frame. Once crsDie starts, the mode turns to gmCross and the block stops.
    if (_mode == gmPlay && g_GameTimer->GetCurrent() <= g_GameTimer->GetMin())
    {
        // A chain still resolving finishes first; the time-out waits for it.
        if (!_field.IsBusy())
            StartCrossState(crsDie);
        g_GameTimer->Pause(true);
        g_GameTimer->SetWarning(0);
    }
}

void CLevelHostScene::ClearScreen()
{
    g_Engine->Clear(0xFF203048);
}

void CLevelHostScene::OnFrame()
{
    // The sequence steps before the field updates, so a finished sequence hands over to play in
    // the same frame.
    if (_mode == gmCross)
        RunCrossState(false);
    CheckTimeOut();
    if (_level_loaded)
        _field.Update();
    _effects->Render();
    _field.GetBonusHolder().DrawActive();
    if (_timer_panel.Tick())
        _timer_panel.SetResult(0);
    if (_bonus_level && g_MoveCounter && g_TextKeeper)
        g_TextKeeper->DrawText(static_cast<float>(g_Engine->GetScreenWidth()) / 2, 20, "Moves_left",
                               ParamValue(g_MoveCounter->GetMovesLeft()));
    if (g_SoundManager)
        g_SoundManager->Update();
}

void CLevelHostScene::AfterFrame()
{
    if (!_level_loaded)
        return;
    // The right button takes back a bonus that waits for its cell, as the bonus panel will.
    if (g_Mouse && g_Mouse->IsPressed(mbRight) && _field.IsBonusWaiting())
        _field.CancelBonus();
    _field.HandleInput();
}

void CLevelHostScene::UseBonus(int bonus_type)
{
    // The bonus panel offers no bonus on a bonus level, and a click on another bonus gives the waiting one
    // back first.
    if (!_level_loaded || _bonus_level || _mode != gmPlay)
        return;
    if (_field.IsBonusWaiting())
        _field.CancelBonus();
    _field.UseBonus(bonus_type);
}

void CLevelHostScene::RaiseBonusCredits()
{
    if (!g_BonusCredits)
        return;
    for (int type = 10; type <= 17; ++type)
    {
        if (!g_BonusCredits->HasType(type))
            continue;
        g_BonusCredits->SetEnabled(type, true);
        const int grade = g_BonusCredits->GetGrade(type);
        // Adds exactly the gap to the next threshold. For example, grade 2 with threshold 50 and
        // amount 30 adds 20; a type at grade 4 or above is left as it is.
        if (grade < 4)
            g_BonusCredits->Add(type, g_BonusCredits->GetThresholds(type)[static_cast<size_t>(grade + 1)] -
                                          g_BonusCredits->GetAmount(type));
    }
}

void CLevelHostScene::OnKeyDown(int virtualKey)
{
    // Key 1 gives Level01. A bonus key's offset in "QWERTYUI" plus one is its type, so Q is 1. The
    // non-zero test is needed because strchr finds the string's terminator for 0.
    if (virtualKey >= vk1 && virtualKey <= vk1 + 7)
    {
        if (g_GameVariables)
            g_GameVariables->SetString("cur_level_file", SampleLevelPath(virtualKey - vk1 + 1));
        StartLevel();
    }
    else if (const char* bonus = std::strchr(kBonusKeys, virtualKey); bonus && virtualKey != 0)
    {
        UseBonus(static_cast<int>(bonus - kBonusKeys) + 1);
    }
    else if (virtualKey == vkG)
    {
        RaiseBonusCredits();
    }
}

void CLevelHostScene::OnActivate(bool active)
{
    AScene::OnActivate(active);
    // Nothing ticks while the window is in the background; the level's clocks must not run either.
    if (_level_loaded && !active)
        _field.SetPaused(true);
}

void CLevelHostScene::Explode(const std::string& alias, float x, float y)
{
    // GetExplosionManager returns this scene, so an explosion ends in Start below.
    if (IExplosionManager* manager = GetExplosionManager())
        manager->Start(alias, x, y);
}

void CLevelHostScene::Start(const std::string& alias, float x, float y)
{
    plat::Particles* library = GetParticleLibrary();
    // An empty alias, or no effect set or library, is dropped silently. An alias missing from the
    // library is logged.
    if (alias.empty() || !_effects || !library)
        return;
    if (!library->HasEffect(alias))
    {
        GetLog().Error("Explosion alias not found: '%s'", alias.c_str());
        return;
    }
    _effects->AddEmitter(alias, static_cast<int>(x), static_cast<int>(y));
}

void CLevelHostScene::PlayBonusResourceEffect()
{
    _timer_panel.PlayBonusResourceEffect();
}

void CLevelHostScene::Destroy()
{
    // The level goes before the timer is unbound and the field and effects are destroyed.
    if (_level_loaded)
        _field.DestroyLevel();
    _level_loaded = false;
    if (g_GameTimer)
        g_GameTimer->Unbind();
    _timer_panel.ClearControls();
    _field.Destroy();
    _effects.reset();
    if (g_GameScene == this)
        g_GameScene = nullptr;
}
