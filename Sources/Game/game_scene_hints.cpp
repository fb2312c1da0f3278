#include "Game/game_game.h"

#include "Gui/gui_sound.h"
#include "Hud/hud_hints.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Project/Statistics/User.h"

// The level play scene's hints: when they are requested, offered and closed.

namespace
{

// The frames after a hint, or after the level returns to play, before the next hint may show.
const unsigned int kHintPause = 30;
// The frames of idle play before the idle move hint is offered again.
const unsigned int kIdleMoveHintPause = 120;

bool PlayerPassedSmartTest()
{
    return g_User && g_User->GetProfileData().pass_smart_test;
}

} // namespace

void CGameScene::RequestHint(int hint_id)
{
    if (g_HintsManager)
        g_HintsManager->Request(hint_id);
}

void CGameScene::UpdateHints()
{
    if (_mode != gmPlay || !_level_loaded || !g_HintsManager)
        return;
    // A pause the player asked for comes first: the hints wait behind it, and it opens once the field rests.
    if (_pause_waiting)
        return;
    if (!_bonus_level && !(g_GameTimer && g_GameTimer->GetMode() == 1))
        return;
    if (IsFieldBusyForHints())
    {
        _hint_countdown.RaiseTo(kHintPause);
        return;
    }
    if (_field.IsGoalReached())
        return;
    if (g_People && g_People->HasQueuedHints())
    {
        ShowPeopleHint(g_People->TakeQueuedHint());
        if (g_HintsManager->IsShown())
            StartCrossState(ssHint);
        return;
    }
    _hint_countdown.Step();
    if (!_hint_countdown.Expired())
        return;
    if (g_HintsManager->HasQueued())
    {
        const int id = g_HintsManager->TakeNext();
        HintRect rect;
        float x = 0.0f;
        float y = 0.0f;
        // An id the file does not hold is dropped with the manager's warning, like one without a target.
        if (g_HintsManager->GetHintRect(id, rect) && _field.GetHintTarget(id, x, y, rect, false) &&
            g_HintsManager->Show(id, x, y))
        {
            StartCrossState(ssHint);
            return;
        }
    }
    if (PlayerPassedSmartTest())
        _hint_countdown.Start(kHintPause);
    else
    {
        g_HintsManager->Request(100);
        _hint_countdown.Start(kIdleMoveHintPause);
    }
}

void CGameScene::StartLevelHints()
{
    if (!g_HintsManager)
        return;
    g_HintsManager->ClearQueue();
    if (g_HintsManager->GetPending().empty())
        return;
    g_HintsManager->Request(100);
    for (int id : g_HintsManager->GetPending())
    {
        HintRect rect;
        float x = 0.0f;
        float y = 0.0f;
        if (g_HintsManager->GetHintRect(id, rect) && _field.GetHintTarget(id, x, y, rect, true))
            g_HintsManager->Request(id);
    }
}

void CGameScene::ShowPeopleHint(int hint_id)
{
    if (g_HintsManager)
        g_HintsManager->Show(hint_id, 0.0f, 0.0f);
}

void CGameScene::OnHintClosed(int hint_id)
{
    const int delay = g_HintsManager ? g_HintsManager->GetDelay(hint_id) : 0;
    _hint_countdown.Start(delay > 0 ? static_cast<unsigned int>(delay) : kHintPause);
    _field.OnHintShown(hint_id);
}
