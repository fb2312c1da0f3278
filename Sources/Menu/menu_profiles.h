#pragma once

#include <string>
#include <vector>

#include "Cross/cross_fader.h"
#include "Gui/gui_notice.h"
#include "Gui/gui_slide.h"
#include "Menu/menu_panels.h"

class CMenuEdit;
class CMenuListBox;
class CXMLNode;

// The name entry for a new profile: "ID_USER_NAME" takes the keys while the dialog is shown, and Enter or
// "ID_OK" with a name answers 1; an empty name keeps the entry going. "ID_BACK" answers 3. The profiles
// dialog owns one and the menu another, for the player's very first profile; each lives as long as its
// owner.
class CCreateProfileDialog : public CSlideableBaseDialog
{
public:
    ~CCreateProfileDialog() override;

    void OnClick(CBaseControl* control) override;
    void OnShow(bool immediate) override;
    // The entry field must be there: a broken dialog element fails here with "Control not found".
    bool Load(const CXMLNode& node) override;
    void ClearControls() override;
    void Update() override;

    // Takes the entry field's text as the name; true when there is one.
    bool TakeName();
    // The name last taken: the new profile's name once the dialog has answered 1.
    const std::string& GetName() const { return _name; }

private:
    CMenuEdit* _edit = nullptr;
    std::string _name;
};

// Tells the player a name cannot be used; "ID_OK" answers 1. Owned by the profiles dialog.
using CFailCreateProfileDialog = CMessageDialog;

// The list of player profiles in the menu: "ID_OK" (or a double click on a name) makes the selected
// profile the active one and answers 1, "ID_BACK" answers 3. "ID_ADD" opens the name entry and "ID_DELETE"
// a confirmation over the dimmed list; a new profile becomes the active one and ends the dialog with 1.
// It changes g_Profiles in memory only: the menu switches the player and writes the file. Owned by the
// menu scene with its three nested dialogs.
class CProfilesDialog : public CSlideableBaseDialog
{
public:
    // What the dialog has open over its list.
    enum ENestedState
    {
        nsNone = 0,
        nsNameEntry = 1,
        nsNameRefused = 2,
        nsDeleteConfirmation = 3
    };

    CProfilesDialog();
    ~CProfilesDialog() override;

    void OnClick(CBaseControl* control) override;
    void OnSelectionChanged(CBaseControl* control, int index) override;
    void OnItemActivated(CBaseControl* control, int index) override;
    void OnShow(bool immediate) override;
    void OnHide(bool immediate) override;
    void PostTick() override;
    // Reads the children "ProfilesDialog", "ProfileCreateDialog", "FalseUserNameDialog" and
    // "ProfileDeleteConfirmationDialog" of the node. The list, "ID_OK", "ID_BACK" and the name entry must be
    // there: a broken dialog file fails the load with "Control not found".
    bool Load(const CXMLNode& node) override;
    void ClearControls() override;

    // Lists the profiles in name order with the active one selected; "ID_OK" and "ID_BACK" only work when
    // there is a profile to go back to.
    void RefreshList();
    // Whether Esc may close the dialog now: never without a profile, nor while a nested dialog slides.
    bool CanEscape() const;

    int GetNestedState() const { return _nested_state; }
    const std::vector<std::string>& GetNames() const { return _names; }
    int GetSelected() const { return _selected; }
    CCreateProfileDialog& GetCreateDialog() { return _create_dialog; }
    CFailCreateProfileDialog& GetFailDialog() { return _fail_dialog; }
    CConfirmationDialog& GetConfirmation() { return _confirmation; }
    const CCrossFader& GetFader() const { return _fader; }

private:
    // The selection when it names a profile, else -1.
    int SelectedProfile() const;
    void OpenNested(CBaseDialog& nested, int state);
    // Closes a nested dialog back to the list, which takes input again.
    void CloseNested(CBaseDialog& nested);
    void OnNestedResult();

    CCreateProfileDialog _create_dialog;
    CFailCreateProfileDialog _fail_dialog;
    CConfirmationDialog _confirmation;
    CCrossFader _fader;
    std::vector<std::string> _names;
    int _selected = -1;
    int _nested_state = nsNone;
    CMenuListBox* _list = nullptr;
    CBaseControl* _ok = nullptr;
    CBaseControl* _back = nullptr;
};
