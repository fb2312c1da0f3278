#pragma once

#include <string>

#include "Engine/engine_label.h"
#include "Gui/gui_controls.h"

class CXMLNode;

// A one-line text entry (type "EDIT") for names. It takes keys only while highlighted: the owner
// highlights it, Enter ends the entry. Backspace erases; characters the font lacks, signs and control
// characters are refused, and the text never grows past its maximum length (nor past 100). Its code lives in
// gui_label.cpp, beside the other text controls.
class CMenuEdit : public CBaseControl
{
public:
    static constexpr int kMaxLength = 100;

    CMenuEdit(IControlHolder* holder, IEventHolder* owner);

    void UpdateLayout() override;
    void Update() override;
    void Load(const CXMLNode& node) override;
    void Draw() override;
    virtual void ClearText() { _text.clear(); }

    const std::string& GetText() const { return _text; }
    int GetMaxLength() const { return _max_text_length; }
    // The text as drawn now: with the caret in the second half of every half second while highlighted.
    std::string GetShownText() const;
    CStaticLabel& GetLabel() { return _label; }

private:
    CStaticLabel _label;
    std::string _text;
    int _max_text_length = kMaxLength;
};
