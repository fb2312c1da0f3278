/*
 * Builds the notice board, a queue of notices shown one at a time in a message dialog over
 * whatever scene runs, plus helpers that turn save failures, folders and name lists into text for
 * it. Each frame BeginFrame drains failed saves into the queue, opens the next notice if none is
 * up, lets the dialog take input and then wipes mouse and keyboard state so the scene sees none;
 * EndFrame updates and draws the dialog after the scene. SetLine fills or hides one dialog line by
 * its control id.
 */
#include "Gui/gui_notice.h"

#include "Engine/engine_filesys.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Gui/gui_label.h"
#include "Platform/plat_input.h"
#include "Platform/plat_system.h"

CNoticeBoard* g_NoticeBoard = nullptr;

namespace
{

// About as many characters as a line of the dialog holds.
constexpr std::size_t kFolderShown = 56;

void SetLine(CBaseDialog& dialog, const char* id, const std::string& alias, const std::string& param,
             const std::string& second = std::string())
{
    CMenuLabel* label = dialog.FindControl<CMenuLabel>(id);
    if (!label)
        return;
    // A line with no alias is hidden rather than left showing the previous notice's text.
    label->SetVisible(!alias.empty());
    if (alias.empty())
        return;
    label->GetLabel().SetAlias(alias);
    label->SetParams(param, second);
}

} // namespace

CMessageDialog::~CMessageDialog() = default;

void CMessageDialog::OnClick(CBaseControl* control)
{
    // Only answers while the dialog is shown.
    if (IsShown() && control->GetId() == "ID_OK")
        SetResult(1);
}

const char* SaveFailureLabel(ESaveFailure cause)
{
    switch (cause)
    {
    case sfReadOnly:
        return "sSaveFailReadOnly";
    case sfFull:
        return "sSaveFailFull";
    case sfTooLarge:
        return "sSaveFailTooLarge";
    case sfFileLocked:
        return "sSaveFailFileLocked";
    // Any cause not listed falls back to the generic label.
    default:
        return "sSaveFailOther";
    }
}

std::string FolderForNotice(const std::string& folder)
{
    // The fonts hold the game's code page; a name outside it loses those letters, never the line.
    std::string shown = plat::Utf8ToCp1252(plat::HomeAsTilde(folder));
    if (shown.size() > kFolderShown)
        shown = "..." + shown.substr(shown.size() - (kFolderShown - 3));
    return shown;
}

std::string ListForNotice(const std::vector<std::string>& items)
{
    std::string shown;
    for (const std::string& item : items)
        shown += (shown.empty() ? "" : ", ") + item;
    if (shown.size() > kFolderShown)
        shown = shown.substr(0, kFolderShown - 3) + "...";
    return shown;
}

void CNoticeBoard::Clear()
{
    _dialog.HideNow();
    _dialog.ClearControls();
    _waiting.clear();
}

void CNoticeBoard::Post(const Notice& notice)
{
    _waiting.push_back(notice);
}

void CNoticeBoard::PostSaveNotice()
{
    SaveNotice failed;
    // Drains every held failure, one notice each, in the order TakeSaveNotice yields them.
    while (TakeSaveNotice(failed))
        Post(Notice{"sSaveFailTitle", SaveFailureLabel(failed.cause), "", "sSaveFailFolder",
                    FolderForNotice(failed.folder)});
}

void CNoticeBoard::ShowNext()
{
    // Nothing opens before the owner has loaded the dialog, nor while another notice is up.
    if (!IsLoaded() || _dialog.IsVisible() || _waiting.empty())
        return;
    _shown = _waiting.front();
    _waiting.pop_front();
    SetLine(_dialog, "ID_TITLE", _shown.title, "");
    SetLine(_dialog, "ID_TEXT_1", _shown.line1, _shown.param1, _shown.param1b);
    SetLine(_dialog, "ID_TEXT_2", _shown.line2, _shown.param2);
    GetLog().Info("Notice shown: %s", _shown.line1.c_str());
    _dialog.Open();
}

bool CNoticeBoard::BeginFrame()
{
    PostSaveNotice();
    ShowNext();
    if (!_dialog.IsVisible())
        return false;
    _dialog.UpdateInput();
    // OK answered 1; the answer is reset so the next showing starts unanswered, then the dialog
    // hides.
    if (_dialog.GetResult() == 1)
    {
        _dialog.SetResult(0);
        _dialog.Hide();
    }
    // What the notice took was meant for it alone.
    if (g_Mouse)
    {
        g_Mouse->ClearTransitions();
        g_Mouse->ResetButtons();
    }
    if (g_Keyboard)
        g_Keyboard->Reset();
    // True even on the frame the notice was hidden, so the scene still gets no input this frame.
    return true;
}

void CNoticeBoard::EndFrame()
{
    if (!_dialog.IsVisible())
        return;
    _dialog.Update();
    _dialog.AnimateAndDraw();
    _dialog.PostTick();
}

void CNoticeBoard::OnKeyDown(int virtualKey)
{
    // Enter, Escape and Space close the shown notice just as OK does.
    if (_dialog.IsShown() && (virtualKey == vkReturn || virtualKey == vkEscape || virtualKey == vkSpace))
        _dialog.Hide();
}
