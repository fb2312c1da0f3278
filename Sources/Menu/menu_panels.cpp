#include "Menu/menu_panels.h"

CConfirmationDialog::~CConfirmationDialog() = default;

void CConfirmationDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    if (control->GetId() == "ID_YES")
        SetResult(1);
    else if (control->GetId() == "ID_NO")
        SetResult(2);
}
