#pragma once

#include "Gui/gui_slide.h"

// A yes/no question over another dialog: "ID_YES" answers 1, "ID_NO" 2, and the dialog that opened it
// reads the answer and closes it. Owned by the dialog that asks.
class CConfirmationDialog : public CSlideableBaseDialog
{
public:
    ~CConfirmationDialog() override;

    void OnClick(CBaseControl* control) override;
};
