#pragma once

#include <cstdint>

#include "Gui/gui_dialog.h"

class CMenuLabel;
class CUser;
class CXMLNode;

inline constexpr const char* kDialogsMenuFile = "Settings\\DialogsMenu.xml";

// The quiet overlay of the relax view, where the player just looks at the city: the player's name with the
// title ("ID_OWNER") and a message ("ID_MESSAGE") take turns fading slowly in and out, and a click on
// "ID_RELAX", any key or the left button held inside the window answers 3. Hiding fades the text on screen
// out ten times faster, and the dialog stays until it has gone. The city and menu scenes each own one.
class CRelaxDialog : public CBaseDialog
{
public:
    // Frames a text waits, fully shown or between two texts, before it moves again.
    static constexpr int kHoldFrames = 200;

    ~CRelaxDialog() override;

    void OnClick(CBaseControl* control) override;
    void OnShow(bool immediate) override;
    void OnHide(bool immediate) override;
    // Opening ends at once; closing only once the text has faded out.
    void UpdateTransition() override;
    // Both labels are optional: a missing one (or one of another kind) is simply not shown.
    bool Load(const CXMLNode& node) override;
    void ClearControls() override;
    void Update() override;
    void OnKeyDown(int virtualKey) override;

    // The owner label names the player, after the title when the player has one above the first.
    void UpdateOwner(const CUser& user);
    // One frame of the alternating fade.
    void UpdateFade();

    float GetAlpha() const { return _alpha; }
    CMenuLabel* GetCurrentLabel() const { return _current; }

private:
    enum
    {
        kRising = 0,
        kFalling = 1
    };

    void SetLabelAlpha(CMenuLabel* label, int alpha);

    CMenuLabel* _owner = nullptr;
    CMenuLabel* _message = nullptr;
    CMenuLabel* _current = nullptr;
    std::uint32_t _owner_shadow = 0;
    std::uint32_t _message_shadow = 0;
    int _direction = kRising;
    float _alpha = 0.0f;
    float _step = 1.0f;
    int _delay = 0;
    bool _fading = false;
};
