#pragma once

#include <memory>
#include <string>

#include "Engine/engine_labeldesc.h"
#include "Engine/engine_render.h"
#include "Engine/engine_types.h"
#include "Engine/ulk.h"

class CBaseControl;
class CXMLNode;

// Receives what the controls of a dialog report. Every event has an empty body, so an owner overrides only
// what it needs. Dialogs are the usual owners.
class IEventHolder
{
public:
    virtual void OnMouseEnter(CBaseControl* control) { (void)control; }
    virtual void OnMouseLeave(CBaseControl* control) { (void)control; }
    virtual void OnClick(CBaseControl* control) { (void)control; }
    virtual void OnPress(CBaseControl* control) { (void)control; }
    virtual void OnRelease(CBaseControl* control) { (void)control; }
    virtual void OnValueChanged(CBaseControl* control) { (void)control; }
    // Every key pressed while an edit box is highlighted; the handler may replace the key.
    virtual void OnEditKey(CBaseControl* control, int& key)
    {
        (void)control;
        (void)key;
    }
    // A character was appended to an edit box.
    virtual void OnEditChar(CBaseControl* control, char c)
    {
        (void)control;
        (void)c;
    }
    virtual void OnSelectionChanged(CBaseControl* control, int index)
    {
        (void)control;
        (void)index;
    }
    virtual void OnItemActivated(CBaseControl* control, int index)
    {
        (void)control;
        (void)index;
    }

protected:
    virtual ~IEventHolder() = default;
};

// Gives a control the place for its pictures: the holder's shared batches.
class IControlHolder
{
public:
    virtual CRenderKeeper& GetRenderKeeper() = 0;

protected:
    virtual ~IControlHolder() = default;
};

// The "type" attribute of a dialog's control element.
enum EControlType
{
    ctNone = -1,
    ctButton = 0,
    ctPanel = 1,
    ctTrackBar = 2,
    ctLabel = 3,
    ctImage = 4,
    ctListBox = 5,
    ctEdit = 6,
    ctCheckBox = 7,
    ctProgressBar = 8,
    ctPageControl = 9
};

// Exact, case-sensitive type names; an empty text is ctNone silently, an unknown one is logged.
EControlType ParseControlType(const std::string& text);

// One element of a dialog: a button, label, image, edit box, check box, progress bar and the like. Built by
// CreateControl from a "Control" element and owned by its dialog (through a shared pointer) for the
// dialog's life. It places its pictures in its holder's render keeper or draws them itself, reads the input
// devices in Update while its dialog takes input, and reports to its owner, which may be null (then
// nothing is reported).
class CBaseControl : ulk::noncopyable
{
public:
    CBaseControl(IControlHolder* holder, IEventHolder* owner);
    virtual ~CBaseControl() = default;

    // Moves the control's pictures to the current x, y.
    virtual void UpdateLayout() {}
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    // One frame of input handling; the dialog calls it only while the control is visible and enabled.
    virtual void Update() {}
    // Reads the attributes common to every control; each control's own Load calls this first.
    virtual void Load(const CXMLNode& node);
    virtual void ReleaseGraphics() {}
    virtual void Restart() {}
    // Each returns true when the flag changed.
    virtual bool SetVisible(bool visible);
    virtual bool SetEnabled(bool enabled);
    // Turning the highlight on is refused unless the control is visible and enabled; turning it off never is.
    virtual bool SetHighlighted(bool highlighted);
    // Whether arrow-key focus may land on the control.
    virtual bool CanFocus() const { return false; }
    virtual void SetPos(float x, float y);
    virtual void MoveBy(float dx, float dy);
    virtual void Draw() {}
    // The mouse lies strictly inside the rectangle: the left and top pixel rows do not count.
    virtual bool IsMouseOver() const;

    // Places a control built in code: no id, the rectangle's place and size, enabled and visible.
    void InitRect(const FloatRect& rect);
    // Update, when the control is visible and enabled.
    void UpdateIfActive();

    const std::string& GetId() const { return _id; }
    float GetX() const { return _x; }
    float GetY() const { return _y; }
    float GetWidth() const { return _width; }
    float GetHeight() const { return _height; }
    bool IsVisible() const { return _visible; }
    bool IsEnabled() const { return _enabled; }
    bool IsHighlighted() const { return _highlighted; }
    IControlHolder* GetHolder() const { return _holder; }
    IEventHolder* GetOwner() const { return _owner; }

protected:
    std::string _id;
    float _x = 0.0f;
    float _y = 0.0f;
    float _width = 0.0f;
    float _height = 0.0f;
    bool _visible = false;
    bool _enabled = false;
    bool _highlighted = false;
    IControlHolder* _holder = nullptr;
    IEventHolder* _owner = nullptr;
    bool _mouse_over = false;
    bool _pressed = false;
};

// The label definition of an alias for a control's text (the text keeper logs an unknown alias).
const LabelDesc& ControlLabel(const std::string& alias);
// Plays a sample of the sound keeper by alias; an empty alias plays nothing.
void PlayControlSample(const std::string& alias);

// A new control for a "Control" element, loaded from it; null for an invalid node, an element without a
// type and an unknown type (logged). Loading may throw (a progress bar of a kind that does not exist).
std::unique_ptr<CBaseControl> CreateControl(IControlHolder* holder, IEventHolder* owner,
                                            const CXMLNode& node);
