/*
 * Implements the hint dialogs, a frame countdown and the manager that loads every hint of the
 * hints file, tracks which ones the player still has to see, queues requests and runs the one hint
 * on screen. Load builds one dialog per hint and records its control box and anchor as the file
 * places them; RebuildPending narrows the pending list by the player's record. Request adds ids to
 * a first-in, first-out queue that TakeNext empties, and Show places and opens a hint that Update
 * ticks every frame. A hint closed by its button goes through CloseShown: marked seen on the
 * player, removed from pending, reported to the game scene. ReleaseActive then forgets the dialog.
 */
#include "Hud/hud_hints.h"

#include <algorithm>
#include <cmath>

#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"
#include "Project/Basis/SceneServices.h"
#include "Gui/gui_sound.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Project/Statistics/User.h"

CHintsManager* g_HintsManager = nullptr;

namespace
{

const char kHintsFile[] = "Settings\\Hints.xml";
const char kContinueId[] = "ID_CONTINUE";
const char kAnchorId[] = "ID_ANCHOR";
// The answer of a hint dialog closed by its button.
const int kHintClosed = 3;
// The idle move hint, which a beginner is offered even after seeing it.
const int kMoveHintId = 100;

} // namespace

CHintDialog::~CHintDialog() = default;

void CHintDialog::OnClick(CBaseControl* control)
{
    // Only the continue button answers; any other click leaves the result as it was.
    if (control && control->GetId() == kContinueId)
        SetResult(kHintClosed);
}

void CHintDialog::PlaceAnchorAt(float x, float y)
{
    const CBaseControl* anchor = FindControl(kAnchorId);
    if (!anchor)
        return;
    // Example: an anchor at x 100, width 40, y 50, height 20, with the point (300, 200), moves
    // every control by 180 across and 130 down.
    MoveControlsBy(x - anchor->GetX() - anchor->GetWidth() / 2, y - anchor->GetY() - anchor->GetHeight());
}

void CFrameCountdown::Start(unsigned int frames)
{
    _frames = frames;
    _active = true;
    // A restart always clears the pause.
    _paused = false;
}

void CFrameCountdown::RaiseTo(unsigned int frames)
{
    // Example: active with 30 frames, RaiseTo(50) restarts at 50 while RaiseTo(20) keeps 30.
    if (!_active || _frames < frames)
        Start(frames);
}

void CFrameCountdown::Step()
{
    // Stops at 0, so Expired stays true until the next Start.
    if (_active && !_paused && _frames > 0)
        --_frames;
}

CHintsManager::~CHintsManager() = default;

void CHintsManager::Load()
{
    CXMLFile file(kHintsFile);
    Load(file.SelectNode("/*"));
}

void CHintsManager::Load(const CXMLNode& root)
{
    // Everything from an earlier load is dropped first, so loading again does not duplicate hints.
    ReleaseActive();
    _hints.clear();
    _pending.clear();
    _queue.clear();
    CXMLNodeList elements = root.SelectNodes("//Hints/Hint");
    for (int i = 0; i < elements.GetCount(); ++i)
    {
        CXMLNode element = elements[i];
        HintRecord record;
        record.id = element.GetAttributeInt("id", 0);
        record.sound = element.GetAttribute("sound", "");
        record.delay = element.GetAttributeInt("delay", 0);
        record.dialog = std::make_shared<CHintDialog>();
        record.dialog->Load(element);
        // The box is taken before any PlaceAnchorAt moves the dialog, so it stays in file
        // coordinates.
        record.dialog->GetControlsBounds(record.left_top, record.right_bottom);
        if (const CBaseControl* anchor = record.dialog->FindControl(kAnchorId))
            record.anchor =
                FloatPoint(anchor->GetX() + anchor->GetWidth() / 2, anchor->GetY() + anchor->GetHeight());
        // Until RebuildPending runs, every loaded hint counts as pending.
        _pending.push_back(record.id);
        _hints.push_back(std::move(record));
    }
}

void CHintsManager::RebuildPending(const CUser& player)
{
    _pending.clear();
    if (player.GetProfileData().not_show_hints)
        return;
    for (const HintRecord& record : _hints)
        if (!player.IsHintShown(record.id))
            _pending.push_back(record.id);
}

void CHintsManager::Request(int id)
{
    const bool smart = g_User && g_User->GetProfileData().pass_smart_test;
    // Only pending ids pass, except the idle move hint, which also passes when the player is not
    // smart. Example: id 100, not pending, smart false, so it is queued.
    if (!IsPending(id) && (id != kMoveHintId || smart))
        return;
    // An id already waiting is not queued twice.
    if (std::find(_queue.begin(), _queue.end(), id) == _queue.end())
        _queue.push_back(id);
}

int CHintsManager::TakeNext()
{
    if (_queue.empty())
        return 0;
    const int id = _queue.front();
    _queue.erase(_queue.begin());
    return id;
}

int CHintsManager::FindHint(int id) const
{
    // Linear search; with repeated ids the first one in file order wins.
    for (std::size_t i = 0; i < _hints.size(); ++i)
        if (_hints[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int CHintsManager::GetDelay(int id) const
{
    const int index = FindHint(id);
    return index < 0 ? 0 : _hints[static_cast<std::size_t>(index)].delay;
}

bool CHintsManager::GetHintRect(int id, HintRect& rect) const
{
    const int index = FindHint(id);
    if (index < 0)
    {
        GetLog().Warning("Warning: hint %d is not in '%s', dropped", id, kHintsFile);
        return false;
    }
    const HintRecord& record = _hints[static_cast<std::size_t>(index)];
    rect.rect = FloatRect(record.left_top.x, record.left_top.y, record.right_bottom.x, record.right_bottom.y);
    rect.anchor = record.anchor;
    return true;
}

bool CHintsManager::Show(int id, float x, float y)
{
    const int index = FindHint(id);
    if (index < 0)
    {
        GetLog().Warning("Warning: hint %d is not in '%s', dropped", id, kHintsFile);
        return false;
    }
    const HintRecord& record = _hints[static_cast<std::size_t>(index)];
    // The record keeps its dialog; the active pointer only shares it.
    _i_active_hint = index;
    _shown = true;
    _active_dialog = record.dialog;
    _active_dialog->PlaceAnchorAt(x, y);
    _active_dialog->OpenNow();
    if (g_SoundManager && !record.sound.empty())
        g_SoundManager->PlaySound(record.sound);
    return true;
}

bool CHintsManager::Update()
{
    if (!_shown)
        return false;
    // A hint whose dialog is missing or whose Tick returns false is released without being marked
    // seen.
    if (_active_dialog && _active_dialog->Tick())
    {
        const int result = _active_dialog->GetResult();
        // The result is cleared so the shared dialog starts from 0 the next time it shows.
        _active_dialog->SetResult(0);
        if (result != kHintClosed)
            return true;
        CloseShown();
    }
    ReleaseActive();
    return false;
}

void CHintsManager::CloseActive()
{
    // Only sets the answer; the closing itself happens in the next Update.
    if (_shown && _active_dialog)
        _active_dialog->SetResult(kHintClosed);
}

void CHintsManager::CloseNow()
{
    if (!_shown)
        return;
    // The answer is cleared because CloseShown runs right here rather than through Update.
    if (_active_dialog)
        _active_dialog->SetResult(0);
    CloseShown();
    ReleaseActive();
}

int CHintsManager::GetActiveId() const
{
    // -999 is the value for no hint; the size check also covers a list reloaded under an old
    // index.
    if (!_shown || _i_active_hint < 0 || static_cast<std::size_t>(_i_active_hint) >= _hints.size())
        return 0;
    return _hints[static_cast<std::size_t>(_i_active_hint)].id;
}

bool CHintsManager::IsPending(int id) const
{
    return std::find(_pending.begin(), _pending.end(), id) != _pending.end();
}

void CHintsManager::CloseShown()
{
    // The id is read before anything is released; it is 0 when no hint is shown.
    const int id = GetActiveId();
    if (_active_dialog)
        _active_dialog->HideNow();
    if (g_User)
        g_User->SetHintShown(id);
    _pending.erase(std::remove(_pending.begin(), _pending.end(), id), _pending.end());
    // The scene restarts its countdown with the hint's delay; the city's shop hint goes the same way.
    if (g_GameScene)
        g_GameScene->OnHintClosed(id);
}

void CHintsManager::ReleaseActive()
{
    _i_active_hint = -999;
    _shown = false;
    _active_dialog.reset();
}
