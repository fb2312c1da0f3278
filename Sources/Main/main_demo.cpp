#include "Main/main_demo.h"

#include <algorithm>

bool CDemoDialog::Load(const CXMLNode& node)
{
    if (!CBaseDialog::Load(node))
        return false;
    SetValue(_value);
    return true;
}

void CDemoDialog::OnShow(bool immediate)
{
    (void)immediate;
    // The name is typed straight away; Enter ends it, a click on the field takes it up again.
    if (CMenuEdit* name = FindControl<CMenuEdit>("ID_NAME"))
        name->SetHighlighted(true);
}

void CDemoDialog::SetValue(int value)
{
    _value = std::clamp(value, 0, 100);
    for (const char* id : {"ID_BAR", "ID_CELLS", "ID_STARS", "ID_RING", "ID_VBAR"})
        if (CMenuProgressBar* bar = FindControl<CMenuProgressBar>(id))
            bar->SetPosition(_value);
    if (CMenuLabel* label = FindControl<CMenuLabel>("ID_VALUE"))
        label->SetParam(_value);
}

void CDemoDialog::Status(const std::string& text)
{
    if (CMenuLabel* label = FindControl<CMenuLabel>("ID_STATUS"))
        label->SetParam(text);
}

void CDemoDialog::OnClick(CBaseControl* control)
{
    if (!IsShown())
        return;
    const std::string& id = control->GetId();
    if (id == "ID_CLOSE")
        SetResult(kResultClose);
    else if (id == "ID_LESS" || id == "ID_MORE")
        SetValue(_value + (id == "ID_MORE" ? 10 : -10));
    else if (id == "ID_GEM")
    {
        CBaseControl* locked = GetControl("ID_LOCKED");
        locked->SetEnabled(!locked->IsEnabled());
        Status(locked->IsEnabled() ? "ID_LOCKED enabled" : "ID_LOCKED disabled");
        return;
    }
    else if (id == "ID_NAME_FIELD")
        GetControl("ID_NAME")->SetHighlighted(true);
    if (CMenuCheckBox* box = dynamic_cast<CMenuCheckBox*>(control))
        Status(id + (box->IsChecked() ? " on" : " off"));
    else
        Status(id);
}

void CDemoDialog::OnEditChar(CBaseControl* control, char c)
{
    (void)c;
    if (CMenuEdit* edit = dynamic_cast<CMenuEdit*>(control))
        Status(edit->GetText());
}
