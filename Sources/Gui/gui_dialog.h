#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/engine_log.h"
#include "Engine/engine_render.h"
#include "Engine/engine_types.h"
#include "Engine/ulk.h"
#include "Gui/gui_controls.h"

class CXMLNode;

// Bits of a dialog's flags.
enum EDialogFlag
{
    dfOpening = 0x04,  // the opening transition runs
    dfClosing = 0x08,  // the closing transition runs
    dfShown = 0x10,    // fully shown
    dfInput = 0x20,    // the controls take input
    dfOwnDraw = 0x100, // the dialog draws itself in its hooks: the base draws neither keeper nor controls
    dfVisibleMask = dfOpening | dfClosing | dfShown
};

// A panel, dialog or menu page: controls read from an XML element, the batches they draw in, a small
// machine of showing and hiding, and a result through which it answers its scene. The dialog owns its
// controls, holds their pictures and receives their events (or hands the events to its parent). Scenes own
// their dialogs and call Tick once per frame; when Tick returns true the scene reads the result, sets it
// back to 0 and acts on it. Concrete dialogs override the events and the hooks.
// A control's handler may add or remove controls, itself included, or reload the dialog: controls added or
// removed during a tick (or any walk of the controls) join or leave the list when it is over. A removed
// control gets no more input, drawing or focus at once; an added one takes part from the next tick.
class CBaseDialog : public IEventHolder, public IControlHolder, ulk::noncopyable
{
public:
    // A dialog whose controls report to `parent` (the pages of a page control), or to itself.
    explicit CBaseDialog(CBaseDialog* parent = nullptr);
    ~CBaseDialog() override;

    // Hooks of the frame, in the order a tick runs them; the immediate flag tells ShowNow, OpenNow and
    // HideNow from the transitions.
    virtual void OnShow(bool immediate) { (void)immediate; }
    virtual void OnHide(bool immediate) { (void)immediate; }
    // Runs the opening or closing transition; the base ends it at once.
    virtual void UpdateTransition() { FinishTransition(); }
    virtual void DrawOverlay() {}
    virtual void EndDraw() {}
    // Input after the controls, while shown with input.
    virtual void OnInput() {}
    virtual void PostTick() {}

    // Reads the "Control" children of the element into controls (appended to any already held) and
    // leaves the dialog hidden without input; false for an invalid node.
    virtual bool Load(const CXMLNode& node);
    virtual void ClearControls();
    virtual void Show();
    // Show, then input on, result 0 and no keyboard focus.
    virtual void Open();
    virtual void Hide();
    virtual void ShowNow();
    virtual void OpenNow();
    virtual void HideNow();
    virtual void EnableInput(bool enable);
    // Per-frame logic before the transition and the drawing.
    virtual void Update() {}
    // Arrow keys move the keyboard focus; other keys do nothing.
    virtual void OnKeyDown(int virtualKey);
    // Shown, and the mouse over any control.
    virtual bool IsMouseOverControl() const;

    CRenderKeeper& GetRenderKeeper() override { return _render_keeper; }

    // Appends a control; false for null or a control the dialog holds already.
    bool AddControl(const std::shared_ptr<CBaseControl>& control);
    // Takes out the first control of that id, or that control; false when the dialog does not hold it.
    bool RemoveControl(const std::string& id);
    bool RemoveControl(const CBaseControl* control);
    // The control of that id, or null; a control added during this tick is found already.
    CBaseControl* FindControl(const std::string& id) const;
    // The control of that id; an id the dialog does not hold is logged and throws "Control not found".
    CBaseControl* GetControl(const std::string& id) const;
    // The same, of a given class; a control of another class is logged and throws "Bad control cast".
    template <typename T> T* GetControl(const std::string& id) const;
    // The control of that id and class, or null; never an error.
    template <typename T> T* FindControl(const std::string& id) const;
    // Turns the "ID_PAGES" page control to that page, to page 0 when the dialog has fewer pages; nothing
    // when the dialog has no page control.
    void SetPage(int page);
    // The controls in order, as the last tick left them.
    const std::vector<std::shared_ptr<CBaseControl>>& GetControls() const { return _controls.items(); }

    // One frame: input, Update, transition and drawing, PostTick, then the controls added and removed
    // meanwhile join and leave. False (and nothing done) while hidden.
    bool Tick();
    // Tick, then the result left in this frame, cleared as it is read; 0 when the dialog did not tick.
    int TakeTickResult();
    // The input half of a tick: the visible, enabled controls in list order, then OnInput.
    void UpdateInput();
    // The drawing half: the transition, then the keeper, the controls, DrawOverlay and EndDraw.
    void AnimateAndDraw();
    // Ends a running opening or closing: opening becomes shown, closing becomes hidden.
    void FinishTransition();

    bool IsVisible() const { return (_flags & dfVisibleMask) != 0; }
    bool IsShown() const { return (_flags & dfShown) != 0; }
    bool HasFlags(int mask) const { return (_flags & mask) != 0; }
    void SetFlags(int mask) { _flags |= mask; }
    void ClearFlags(int mask) { _flags &= ~mask; }
    int GetFlags() const { return _flags; }

    int GetResult() const { return _result; }
    void SetResult(int result) { _result = result; }
    CBaseDialog* GetParent() const { return _parent; }

    // Steps the keyboard focus to the next (+1) or previous (-1) control that can take it, wrapping round;
    // false when none can.
    bool MoveFocus(int direction);
    bool FocusNext() { return MoveFocus(1); }
    bool FocusPrev() { return MoveFocus(-1); }
    // The place in GetControls of the control with the keyboard focus; -1 for none.
    int GetFocusIndex() const;

    // Page 0 or less hides the dialog at once; a later page is selected on the page control "ID_PAGES"
    // (the last one for a page beyond it) and the dialog is shown at once.
    void ShowPage(int page);

    void MoveControlsBy(float dx, float dy);
    // The box around every control; false (and both points 0, 0) without controls.
    bool GetControlsBounds(FloatPoint& leftTop, FloatPoint& rightBottom) const;

protected:
    // What opening adds to showing: input on, no result, no keyboard focus.
    void StartInput();

    using ControlList = ulk::walked_list<std::shared_ptr<CBaseControl>>;

    ControlList _controls;
    std::map<std::string, CBaseControl*> _control_map;
    CRenderKeeper _render_keeper;
    int _flags = 0;
    CBaseDialog* _parent = nullptr;
    int _result = 0;
    const CBaseControl* _focus = nullptr; // the control with the keyboard focus, while the dialog holds it
};

template <typename T> T* CBaseDialog::GetControl(const std::string& id) const
{
    T* control = dynamic_cast<T*>(GetControl(id));
    if (!control)
    {
        GetLog().Error("Error: control '%s' has different type!", id.c_str());
        throw std::runtime_error("Bad control cast");
    }
    return control;
}

template <typename T> T* CBaseDialog::FindControl(const std::string& id) const
{
    return dynamic_cast<T*>(FindControl(id));
}

// One of a scene's dialogs loaded from its element, its name logged first as the scenes' start-ups read in
// the log. A dialog that fails to load stops the start: `failure` is logged as an error and thrown.
void LoadNamedDialog(const char* name, CBaseDialog& dialog, const CXMLNode& node, const char* failure);

// One of a scene's dialogs emptied of its controls, its name logged first.
void ClearNamedDialog(const char* name, CBaseDialog& dialog);

// Hides a dialog nested in another as its owner hides: it slides out beside the owner, or goes at once when
// the owner goes at once or when it is still sliding in (a slide cannot turn back halfway). Left behind, it
// would stay drawn and answerable while its owner slides away, then vanish with it.
void HideWithOwner(CBaseDialog& nested, bool immediate);
