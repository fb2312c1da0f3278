#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_types.h"
#include "Engine/ulk.h"
#include "Gui/gui_dialog.h"
#include "Project/GameField/MoveHint.h"

class CUser;
class CXMLNode;

// The small dialog of one hint: its text, a "ID_CONTINUE" button that answers 3, and an optional
// "ID_ANCHOR" picture whose bottom centre is put on the thing the hint explains. The hints manager owns one
// per hint for the whole run.
class CHintDialog : public CBaseDialog
{
public:
    ~CHintDialog() override;

    void OnClick(CBaseControl* control) override;
    // Moves the whole dialog so that the anchor's bottom centre lands on the point; a dialog without an
    // anchor stays where its file put it.
    void PlaceAnchorAt(float x, float y);
};

// Counts frames down to the next moment a hint may show. The level play scene owns one; while paused or
// inactive it holds its count.
class CFrameCountdown
{
public:
    void Start(unsigned int frames);
    // Restarts at the count when it is inactive or holds less, so a busy field never lets it run out.
    void RaiseTo(unsigned int frames);
    void Step();
    bool Expired() const { return _active && _frames == 0; }

    unsigned int GetFrames() const { return _frames; }
    bool IsActive() const { return _active; }
    bool IsPaused() const { return _paused; }
    void SetPaused(bool paused) { _paused = paused; }

private:
    unsigned int _frames = 0;
    bool _active = false;
    bool _paused = false;
};

// One hint of "Hints.xml": its dialog, the box around the dialog's controls and its anchor as the file
// places them, the sample it plays and the frames the scene waits after it before the next one.
struct HintRecord
{
    int id = 0;
    std::shared_ptr<CHintDialog> dialog;
    FloatPoint left_top;
    FloatPoint right_bottom;
    FloatPoint anchor; // (0, 0) when the dialog has no anchor
    std::string sound;
    int delay = 0;
};

// Every hint of the game, which of them the current player has still to see, the hints asked for and the
// one on screen. The start-up builds it, loads it once and publishes it through g_HintsManager for the rest
// of the run; the level play scene and the city show their hints through it, one at a time.
class CHintsManager : ulk::noncopyable
{
public:
    virtual ~CHintsManager();

    // Reads "Settings\Hints.xml" and makes every hint pending.
    void Load();
    // The same from the root element of an already open hints document.
    void Load(const CXMLNode& root);
    // The pending hints of that player: none with "not_show_hints", otherwise every hint not seen yet.
    void RebuildPending(const CUser& player);
    // Queues a pending hint once; the idle move hint also while the player has made no chain yet.
    void Request(int id);
    bool HasQueued() const { return !_queue.empty(); }
    // The first queued id, taken out of the queue (it stays pending); 0 when the queue is empty.
    int TakeNext();
    void ClearQueue() { _queue.clear(); }
    // The place of the hint in the file's order, -1 for an id the file does not hold.
    int FindHint(int id) const;
    // The frames to wait after the hint; 0 for an id the file does not hold.
    int GetDelay(int id) const;
    // The box and anchor of the hint as the file places it; false with a warning for an id the file does
    // not hold, which the scene then drops.
    bool GetHintRect(int id, HintRect& rect) const;
    // Puts the hint's anchor on the point, opens it at once and plays its sample; false with a warning for
    // an id the file does not hold, and nothing shown.
    bool Show(int id, float x, float y);
    // One frame of the hint on screen; true while it stays. A hint closed by its button (or CloseActive) is
    // seen for good: the player record keeps it, it leaves the pending list and the scene hears of it.
    bool Update();
    // Enter on a shown hint: it closes at its next Update as if "ID_CONTINUE" was clicked.
    void CloseActive();
    // Esc on a shown hint: it closes at once, seen for good, just as its button closes it.
    void CloseNow();

    bool IsShown() const { return _shown; }
    // The id of the hint on screen, 0 when none.
    int GetActiveId() const;
    bool IsPending(int id) const;
    const std::vector<int>& GetPending() const { return _pending; }
    const std::vector<HintRecord>& GetHints() const { return _hints; }

private:
    // The closing of the hint on screen: seen, hidden, out of the pending list, then the scene is told.
    void CloseShown();
    void ReleaseActive();

    std::vector<HintRecord> _hints;
    std::vector<int> _pending;
    std::vector<int> _queue;
    bool _shown = false;
    int _i_active_hint = -999;
    std::shared_ptr<CHintDialog> _active_dialog;
};

// The one hints manager of the run; null until the start-up builds it.
extern CHintsManager* g_HintsManager;
