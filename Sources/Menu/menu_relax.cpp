#include "Menu/menu_relax.h"

CRelaxDialog::~CRelaxDialog() = default;

void CRelaxDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    if (control->GetId() == "ID_RELAX")
        SetResult(3);
}

void CRelaxDialog::UpdateOwner(const CUser& user)
{
    (void)user;
}
