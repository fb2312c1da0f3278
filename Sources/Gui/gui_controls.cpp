/*
 * Turns dialog-file nodes into controls and holds the behaviour every control shares.
 * CreateControl reads the node's type attribute, builds the matching class and calls its Load,
 * which starts with CBaseControl::Load for the id, the geometry and the enabled and visible flags.
 * The Set methods return whether anything changed, so subclass overrides do their work only on a
 * real change. The label and sound helpers give an empty label or play nothing when the text
 * keeper or the engine is missing.
 */
#include "Gui/gui_controls.h"

#include "Engine/engine_core.h"
#include "Engine/engine_input.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_button.h"
#include "Gui/gui_checkbox.h"
#include "Gui/gui_edit.h"
#include "Gui/gui_label.h"
#include "Gui/gui_listbox.h"
#include "Gui/gui_panel.h"
#include "Gui/gui_progress.h"
#include "Gui/gui_trackbar.h"

EControlType ParseControlType(const std::string& text)
{
    if (text.empty())
        return ctNone;
    // A name's position in this list is its enum value, so "PANEL" parses to 1.
    static const char* const kNames[] = {"BUTTON",  "PANEL", "TRACKBAR",  "LABEL",        "IMAGE",
                                         "LISTBOX", "EDIT",  "CHECK_BOX", "PROGRESS_BAR", "PAGECONTROL"};
    for (int i = 0; i < 10; ++i)
        if (text == kNames[i])
            return static_cast<EControlType>(i);
    // Unknown text is logged and gives ctNone; empty text gives ctNone without a log entry.
    GetLog().Error("Error: unknown control type '%s'", text.c_str());
    return ctNone;
}

const LabelDesc& ControlLabel(const std::string& alias)
{
    // Without a text keeper every alias gets this one empty label, so callers always receive a
    // valid reference.
    static const LabelDesc empty;
    if (!g_TextKeeper)
        return empty;
    return g_TextKeeper->GetLabel(alias);
}

void PlayControlSample(const std::string& alias)
{
    if (alias.empty() || !g_Engine)
        return;
    if (ISoundKeeper* keeper = g_Engine->GetSoundKeeper())
        keeper->PlaySample(alias);
}

CBaseControl::CBaseControl(IControlHolder* holder, IEventHolder* owner) : _holder(holder), _owner(owner) {}

void CBaseControl::OnMouseEnter()
{
    if (_owner)
        _owner->OnMouseEnter(this);
}

void CBaseControl::OnMouseLeave()
{
    if (_owner)
        _owner->OnMouseLeave(this);
}

void CBaseControl::Load(const CXMLNode& node)
{
    _id = node.GetAttribute("id", "");
    _height = static_cast<float>(node.GetAttributeInt("height", 0));
    _width = static_cast<float>(node.GetAttributeInt("width", 0));
    _x = static_cast<float>(node.GetAttributeInt("left", 0));
    _y = static_cast<float>(node.GetAttributeInt("top", 0));
    // The flags go through the virtual setters so a subclass can react; both default to true.
    SetEnabled(node.GetAttributeBool("enabled", true));
    SetVisible(node.GetAttributeBool("visible", true));
}

bool CBaseControl::SetVisible(bool visible)
{
    if (_visible == visible)
        return false;
    _visible = visible;
    return true;
}

bool CBaseControl::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
        return false;
    _enabled = enabled;
    return true;
}

bool CBaseControl::SetHighlighted(bool highlighted)
{
    // A hidden or disabled control refuses highlight, but removing a highlight is always allowed
    // when it changes something.
    if (highlighted && !(_visible && _enabled))
        return false;
    if (_highlighted == highlighted)
        return false;
    _highlighted = highlighted;
    return true;
}

void CBaseControl::SetPos(float x, float y)
{
    _x = x;
    _y = y;
    // UpdateLayout lets each subclass move its parts to the new position.
    UpdateLayout();
}

void CBaseControl::MoveBy(float dx, float dy)
{
    _x += dx;
    _y += dy;
    UpdateLayout();
}

bool CBaseControl::IsMouseOver() const
{
    if (!g_Mouse)
        return false;
    int dx = static_cast<int>(static_cast<float>(g_Mouse->GetX()) - _x);
    int dy = static_cast<int>(static_cast<float>(g_Mouse->GetY()) - _y);
    // Both offsets are cut to whole pixels and the edges are excluded: at x 100 with width 50,
    // only mouse x 101 to 149 counts as inside.
    return 0 < dx && static_cast<float>(dx) < _width && 0 < dy && static_cast<float>(dy) < _height;
}

void CBaseControl::InitRect(const FloatRect& rect)
{
    // Controls built in code rather than loaded have no id.
    _id.clear();
    _x = rect.left;
    _y = rect.top;
    _width = rect.right - rect.left;
    _height = rect.bottom - rect.top;
    SetEnabled(true);
    SetVisible(true);
}

void CBaseControl::UpdateIfActive()
{
    if (_visible && _enabled)
        Update();
}

std::unique_ptr<CBaseControl> CreateControl(IControlHolder* holder, IEventHolder* owner, const CXMLNode& node)
{
    if (!node.IsValid())
        return nullptr;
    // An invalid node, an empty type or an unknown type gives null rather than a control.
    EControlType type = ParseControlType(node.GetAttribute("type", ""));
    std::unique_ptr<CBaseControl> control;
    switch (type)
    {
    case ctNone:
        return nullptr;
    case ctButton:
        control = std::make_unique<CMenuButton>(holder, owner);
        break;
    case ctLabel:
        control = std::make_unique<CMenuLabel>(holder, owner);
        break;
    case ctImage:
        control = std::make_unique<CMenuImage>(holder, owner);
        break;
    case ctEdit:
        control = std::make_unique<CMenuEdit>(holder, owner);
        break;
    case ctCheckBox:
        control = std::make_unique<CMenuCheckBox>(holder, owner);
        break;
    case ctProgressBar:
        control = std::make_unique<CMenuProgressBar>(holder, owner);
        break;
    case ctPanel:
        control = std::make_unique<CMenuPanel>(holder, owner);
        break;
    case ctTrackBar:
        control = std::make_unique<CMenuTrackBar>(holder, owner);
        break;
    case ctListBox:
        control = std::make_unique<CMenuListBox>(holder, owner);
        break;
    case ctPageControl:
        control = std::make_unique<CMenuPageControl>(holder, owner);
        break;
    default:
        GetLog().Error("Error: unknown control type");
        return nullptr;
    }
    // Load runs after the object is fully constructed, so its virtual calls reach the subclass
    // overrides.
    control->Load(node);
    return control;
}
