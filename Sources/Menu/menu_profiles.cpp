/*
 * Drives the profile screens: a name entry for a new profile, and the profile list, which owns its
 * own name entry, a refusal message and a delete confirmation as nested dialogs. The list opens
 * one nested dialog at a time over a dimming fader, turns its own input off, and keeps which one
 * is open in _nested_state. Each PostTick ticks all three nested dialogs, then OnNestedResult
 * takes the open one's answer once and moves between them. Profile changes go straight into
 * g_Profiles, and the list is rebuilt from it after each add or remove.
 */
#include "Menu/menu_profiles.h"

#include <string>

#include "Engine/engine_xml.h"
#include "Gui/gui_edit.h"
#include "Gui/gui_listbox.h"
#include "Gui/gui_notice.h"
#include "Project/Statistics/Profiles.h"

namespace
{

// How dark the list grows while a nested dialog is open over it.
constexpr int kNestedDim = 64;
constexpr int kFaderSpeed = 4;

// A nested dialog's answer, taken so that it is read once.
int TakeResult(CBaseDialog& dialog)
{
    const int result = dialog.GetResult();
    // Reset so that an answer left on the nested dialog is not acted on again at the next
    // PostTick.
    dialog.SetResult(0);
    return result;
}

} // namespace

CCreateProfileDialog::~CCreateProfileDialog() = default;

bool CCreateProfileDialog::Load(const CXMLNode& node)
{
    if (!CSlideableBaseDialog::Load(node))
        return false;
    _edit = GetControl<CMenuEdit>("ID_USER_NAME");
    return true;
}

void CCreateProfileDialog::ClearControls()
{
    CSlideableBaseDialog::ClearControls();
    _edit = nullptr;
}

void CCreateProfileDialog::OnShow(bool immediate)
{
    CSlideableBaseDialog::OnShow(immediate);
    if (_edit)
    {
        // The highlight gives the field the keys, and Update takes the loss of it as Enter, so the
        // field must start highlighted each time the dialog opens.
        _edit->SetHighlighted(true);
        _edit->ClearText();
    }
    // Cleared so that GetName never hands out a name from an earlier visit.
    _name.clear();
}

bool CCreateProfileDialog::TakeName()
{
    // Without a field the name is empty, so neither OK nor Enter can answer 1.
    _name = _edit ? _edit->GetText() : std::string();
    return !_name.empty();
}

void CCreateProfileDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    // ID_OK answers 1 only when TakeName finds a name, so OK on an empty field does nothing and
    // the dialog stays.
    if (control->GetId() == "ID_BACK")
    {
        // The field empties with the name, so the player starts the name again.
        _name.clear();
        if (_edit)
            _edit->ClearText();
        SetResult(3);
    }
    else if (control->GetId() == "ID_OK" && TakeName())
        SetResult(1);
}

void CCreateProfileDialog::Update()
{
    CSlideableBaseDialog::Update();
    // Enter ends the entry by putting the field out of highlight; an empty name simply goes on.
    if (!IsShown() || !_edit || _edit->IsHighlighted())
        return;
    // Highlighting the field again puts it back into entry, so the empty name is not taken again
    // on the next frame.
    if (TakeName())
        SetResult(1);
    else
        _edit->SetHighlighted(true);
}

CProfilesDialog::CProfilesDialog() = default;

CProfilesDialog::~CProfilesDialog() = default;

bool CProfilesDialog::Load(const CXMLNode& node)
{
    // The list's own controls come from the "ProfilesDialog" child and each nested dialog from its
    // sibling; any of the four loads failing fails the whole load.
    if (!CSlideableBaseDialog::Load(node.SelectNode("ProfilesDialog")))
        return false;
    // Looked up once here, so a broken dialog file stops the start rather than the first visit.
    _list = GetControl<CMenuListBox>("ID_PROF_LIST");
    _ok = GetControl("ID_OK");
    _back = GetControl("ID_BACK");
    if (!_create_dialog.Load(node.SelectNode("ProfileCreateDialog")))
        return false;
    if (!_fail_dialog.Load(node.SelectNode("FalseUserNameDialog")))
        return false;
    if (!_confirmation.Load(node.SelectNode("ProfileDeleteConfirmationDialog")))
        return false;
    _fader.Init(kFaderSpeed);
    return true;
}

void CProfilesDialog::ClearControls()
{
    // Cleared with the nested dialogs and the control pointers, so nothing points into controls
    // that are gone.
    CSlideableBaseDialog::ClearControls();
    _create_dialog.ClearControls();
    _fail_dialog.ClearControls();
    _confirmation.ClearControls();
    _names.clear();
    _list = nullptr;
    _ok = nullptr;
    _back = nullptr;
}

void CProfilesDialog::OnShow(bool immediate)
{
    CSlideableBaseDialog::OnShow(immediate);
    // Nested dialogs left from an earlier visit are hidden at once, so the list opens bare.
    _create_dialog.HideNow();
    _fail_dialog.HideNow();
    _confirmation.HideNow();
    RefreshList();
    _fader.FadeIn(0, 0);
    _nested_state = nsNone;
}

void CProfilesDialog::OnHide(bool immediate)
{
    CSlideableBaseDialog::OnHide(immediate);
    // Esc over a nested dialog closes the list: the nested dialog and the dim leave with it.
    if (_fader.IsVisible())
        _fader.FadeInTo(0);
    HideWithOwner(_create_dialog, immediate);
    HideWithOwner(_fail_dialog, immediate);
    HideWithOwner(_confirmation, immediate);
    _nested_state = nsNone;
}

void CProfilesDialog::RefreshList()
{
    _names.clear();
    if (g_Profiles)
        g_Profiles->GetProfileNames(_names);
    // The old index may now name another profile: after the second of three names is deleted,
    // index 1 names what was the third.
    _selected = -1;
    if (_list)
    {
        _list->ClearItems();
        for (const std::string& name : _names)
            _list->AddItem(name);
        // The active profile is found by name, since its index moves when profiles are added or
        // removed.
        if (g_Profiles && g_Profiles->HasActive())
        {
            for (std::size_t i = 0; i < _names.size(); ++i)
                if (_names[i] == g_Profiles->GetActive())
                    _list->SelectItem(static_cast<int>(i));
        }
    }
    // With no profile the player can neither confirm nor go back, which leaves ID_ADD as the only
    // way on.
    const bool any = !_names.empty();
    if (_back)
        _back->SetEnabled(any);
    if (_ok)
        _ok->SetEnabled(any);
}

int CProfilesDialog::SelectedProfile() const
{
    // With three names, a stale selection of 3 gives -1.
    return _selected >= 0 && _selected < static_cast<int>(_names.size()) ? _selected : -1;
}

void CProfilesDialog::OnSelectionChanged(CBaseControl* control, int index)
{
    (void)control;
    _selected = index;
    if (_ok)
        _ok->SetEnabled(SelectedProfile() >= 0);
}

void CProfilesDialog::OnItemActivated(CBaseControl* control, int index)
{
    // Only a double click on the profile list counts, and only on a real row.
    if (control->GetId() != "ID_PROF_LIST" || index < 0 || index >= static_cast<int>(_names.size()))
        return;
    if (g_Profiles)
        g_Profiles->SetActiveAt(index);
    SetResult(1);
}

void CProfilesDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    const std::string& id = control->GetId();
    if (id == "ID_BACK")
        SetResult(3);
    else if (id == "ID_OK")
    {
        // OK answers 1 even without a selection, and the active profile then stays as it was.
        if (g_Profiles && SelectedProfile() >= 0)
            g_Profiles->SetActiveAt(SelectedProfile());
        SetResult(1);
    }
    else if (id == "ID_ADD")
    {
        // A full list takes no new name: the player is told so before typing one.
        if (g_Profiles && g_Profiles->IsFull())
        {
            if (g_NoticeBoard)
                g_NoticeBoard->Post(Notice{"sProfilesFullTitle", "sProfilesFullText1",
                                           std::to_string(CProfiles::kMaxProfiles), "sProfilesFullText2",
                                           ""});
        }
        else
            OpenNested(_create_dialog, nsNameEntry);
    }
    else if (id == "ID_DELETE" && SelectedProfile() >= 0)
        OpenNested(_confirmation, nsDeleteConfirmation);
}

void CProfilesDialog::OpenNested(CBaseDialog& nested, int state)
{
    // The list dims to kNestedDim and stops taking input while the nested dialog is up.
    _fader.FadeOutTo(kNestedDim);
    EnableInput(false);
    nested.Open();
    _nested_state = state;
}

void CProfilesDialog::CloseNested(CBaseDialog& nested)
{
    _fader.FadeInTo(0);
    nested.Hide();
    EnableInput(true);
    _nested_state = nsNone;
}

void CProfilesDialog::PostTick()
{
    _fader.Render();
    // All three are ticked every frame, so one still sliding out finishes while another comes in.
    _create_dialog.Tick();
    _fail_dialog.Tick();
    _confirmation.Tick();
    OnNestedResult();
}

void CProfilesDialog::OnNestedResult()
{
    switch (_nested_state)
    {
    case nsNameEntry:
    {
        const int result = TakeResult(_create_dialog);
        if (result == 1)
        {
            const std::string& name = _create_dialog.GetName();
            // When AddProfile refuses the name, the entry slides out and the refusal shows over
            // the same dim, with the list still without input.
            if (g_Profiles && g_Profiles->AddProfile(name))
            {
                // The new profile becomes active and the list is rebuilt before the dialog answers
                // 1, so making a profile ends the whole dialog.
                g_Profiles->SetActive(name);
                RefreshList();
                _fader.FadeInTo(0);
                _create_dialog.Hide();
                SetResult(1);
                _nested_state = nsNone;
            }
            else
            {
                _create_dialog.Hide();
                _fail_dialog.Open();
                _nested_state = nsNameRefused;
            }
        }
        else if (result == 3)
            CloseNested(_create_dialog);
        break;
    }
    case nsNameRefused:
        // OK on the refusal reopens the entry for another try; the dim stays.
        if (TakeResult(_fail_dialog) == 1)
        {
            _fail_dialog.Hide();
            _create_dialog.Open();
            _nested_state = nsNameEntry;
        }
        break;
    case nsDeleteConfirmation:
    {
        const int result = TakeResult(_confirmation);
        if (result == 1)
        {
            // The profile removed is the one still selected; RefreshList then clears the
            // selection.
            if (g_Profiles && SelectedProfile() >= 0)
                g_Profiles->RemoveProfileAt(SelectedProfile());
            RefreshList();
            CloseNested(_confirmation);
        }
        else if (result == 2)
            CloseNested(_confirmation);
        break;
    }
    default:
        break;
    }
}

bool CProfilesDialog::CanEscape() const
{
    // With no profile left the player must make one before leaving.
    if (_names.empty())
        return false;
    switch (_nested_state)
    {
    case nsNone:
        // With nothing open, Esc waits until an entry dialog that has answered is fully gone.
        return !_create_dialog.IsVisible();
    case nsNameEntry:
        // Inside a nested state, Esc is allowed only once its dialog is fully shown, never while
        // it slides.
        return _create_dialog.IsShown();
    case nsNameRefused:
        return _fail_dialog.IsShown();
    case nsDeleteConfirmation:
        return _confirmation.IsShown();
    default:
        return false;
    }
}
