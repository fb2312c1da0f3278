#pragma once

#include "Gui/gui_controls.h"

// The picture and colour state of a button.
enum EButtonState
{
    bsNone = 0, // only before the first state is set
    bsNormal = 1,
    bsHover = 2,
    bsPressed = 3,
    bsDisabled = 4
};

// What holds a press.
enum EPressSource
{
    psNone = 0,
    psMouse = 1,    // the left mouse button
    psKey = 2,      // Enter for buttons, Space for check boxes
    psJoystick = 3, // a joystick button (the game reads no joystick: never set)
};

// The press rule of the controls that can be pressed: the mouse coming over and leaving, a press by the
// left mouse button or by the control's key while the mouse is over it, and on the release a click. A press
// and its release are never in the same frame; leaving the control drops a press without any event.
// Its code lives in gui_button.cpp, beside the buttons and the check box that share it.
class APressableControl : public CBaseControl
{
public:
    // Each raises its event on the owner.
    virtual void Press();
    virtual void Release();
    virtual void Click();

    bool IsPressed() const { return _pressed; }
    EPressSource GetPressSource() const { return _press_source; }

protected:
    // `pressKey` is the keyboard key (scan code) that presses the control.
    APressableControl(IControlHolder* holder, IEventHolder* owner, int pressKey);

    // One frame of the press rule; the hooks below run before the events they go with.
    void UpdatePress();
    // The look a button takes when enabled or disabled: disabled, or hovered or normal by the mouse.
    EButtonState EnabledState() const;
    // The highlight rule of every control, and when turned on the mouse onto the control's centre.
    bool HighlightWithMouse(bool highlighted);
    virtual void OnHoverChanged(bool over) { (void)over; }
    virtual void OnPressStarted() {}
    virtual void OnPressEnded() {}

    EPressSource _press_source = psNone;

private:
    int _press_key;
};
