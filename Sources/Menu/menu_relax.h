#pragma once

#include "Gui/gui_slide.h"

class CUser;

inline constexpr const char* kDialogsMenuFile = "Settings\\DialogsMenu.xml";

// The small panel over the city while the player looks round it between levels: "ID_RELAX" answers 3.
// A stand-in until the full relax view, with the player's standing, replaces it. Owned by the city scene.
class CRelaxDialog : public CSlideableBaseDialog
{
public:
    ~CRelaxDialog() override;

    void OnClick(CBaseControl* control) override;
    // Takes the player's figures into the panel; the stand-in shows none.
    void UpdateOwner(const CUser& user);
};
