#pragma once

#include "Engine/engine_label.h"
#include "Engine/engine_sprite.h"
#include "Gui/gui_pressable.h"

class CXMLNode;

// A box with a check mark and a caption (type "CHECK_BOX") that toggles on each click; Space presses it
// too. The owner reads and writes the checked flag directly. Its code lives in gui_button.cpp, beside the
// press rule it shares with the buttons.
class CMenuCheckBox : public APressableControl
{
public:
    CMenuCheckBox(IControlHolder* holder, IEventHolder* owner);
    ~CMenuCheckBox() override;

    void UpdateLayout() override;
    void Update() override { UpdatePress(); }
    void Load(const CXMLNode& node) override;
    void Draw() override;

    bool IsChecked() const { return _checked; }
    void SetChecked(bool checked) { _checked = checked; }
    CStaticLabel& GetCaption() { return _caption; }

protected:
    void OnPressEnded() override { _checked = !_checked; }

private:
    bool _has_kind = false;
    CSprite _box;
    CSprite _check;
    CStaticLabel _caption;
    float _caption_dx = 0.0f;
    float _caption_dy = 0.0f;
    bool _checked = false;
};
