#pragma once

#include <string>

#include "Gui/gui_dialog.h"

// The demonstration dialog of the plain screen, until the game's own dialogs exist: one control of every
// kind wired together. "Less" and "More" move a value that every progress bar shows, the gem locks and
// unlocks a button, the edit box takes a name, and the close button asks the scene to end. Owned by the
// plain scene for its whole run.
class CDemoDialog : public CBaseDialog
{
public:
    static constexpr int kResultClose = 1;

    bool Load(const CXMLNode& node) override;
    void OnShow(bool immediate) override;
    void OnClick(CBaseControl* control) override;
    void OnEditChar(CBaseControl* control, char c) override;

    int GetValue() const { return _value; }
    void SetValue(int value);

private:
    void Status(const std::string& text);

    int _value = 60;
};
