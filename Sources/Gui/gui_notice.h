#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Engine/engine_filesys.h"
#include "Gui/gui_slide.h"

// A short message with a caption, two lines of text ("ID_TITLE", "ID_TEXT_1", "ID_TEXT_2") and "ID_OK",
// which answers 1 while the dialog is shown. Its owner hides it.
class CMessageDialog : public CSlideableBaseDialog
{
public:
    ~CMessageDialog() override;

    void OnClick(CBaseControl* control) override;
};

// One message for the notice board: the labels of the caption and the two lines, and a parameter for each
// line (empty for a line without one); the first line may take a second one.
struct Notice
{
    std::string title;
    std::string line1;
    std::string param1;
    std::string line2;
    std::string param2;
    std::string param1b{};
};

// What the player must be told whatever scene is up: a save that failed, a level that could not be played.
// The board shows one notice at a time in its message dialog over the scene; while one is up the scene
// beneath gets no clicks and no keys, and OK (or Enter, Escape or Space) lets the next one come or the scene
// go on. The scenes tick it from their frame (AScene). Built empty by the start-up; the menu loads its
// dialog with its own and empties it before the engine goes.
class CNoticeBoard
{
public:
    // Forgets the notices and empties the dialog; its owner loads it (GetDialog) with its own dialogs.
    void Clear();
    bool IsLoaded() const { return !_dialog.GetControls().empty(); }

    // Queues a notice; it comes up at the next frame of a scene that shows notices.
    void Post(const Notice& notice);
    // Posts the notices of failed saves the save watch holds.
    void PostSaveNotice();
    // Whether a notice is up or waiting.
    bool IsBusy() const { return _dialog.IsVisible() || !_waiting.empty(); }
    bool IsUp() const { return _dialog.IsVisible(); }

    // One frame, split around the scene's own: the notice takes the frame's input first, and whatever it
    // leaves is held back from the scene; after the scene has drawn, the notice draws over it.
    // BeginFrame returns whether a notice is up this frame.
    bool BeginFrame();
    void EndFrame();
    // A key typed while a notice is up.
    void OnKeyDown(int virtualKey);

    CMessageDialog& GetDialog() { return _dialog; }
    const Notice& GetShown() const { return _shown; }

private:
    void ShowNext();

    CMessageDialog _dialog;
    std::deque<Notice> _waiting;
    Notice _shown;
};

// Set by the start-up code; null while no board exists.
extern CNoticeBoard* g_NoticeBoard;

// The label that tells the player why a save failed, by its cause.
const char* SaveFailureLabel(ESaveFailure cause);

// A folder as the player reads it on a notice: the home folder as "~", a long path cut at its front.
std::string FolderForNotice(const std::string& folder);

// Names in the game's code page as one line of a notice: joined by commas, a long line cut at its end.
std::string ListForNotice(const std::vector<std::string>& items);
