/*
 * Implements three menu controls built on CBaseControl: a static caption, a clickable picture with
 * a grey copy for its disabled state, and a one-line text entry for names. Each Load reads the
 * base attributes first, then its own, and places its drawable at the control's corner;
 * UpdateLayout repeats that placement after the control moves. CMenuImage keeps _picture and the
 * optional _disabled sprite in step for visibility, position, alpha and animation, and Draw
 * chooses between them by _enabled. CMenuEdit collects typed characters while highlighted and
 * shows them through its label's string parameter with a blinking underscore.
 */
#include "Gui/gui_label.h"

#include <cstring>

#include "Engine/engine_input.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_edit.h"
#include "Platform/plat_clock.h"

namespace
{

// Signs a name may not hold.
const char kForbidden[] = "'!.#$%&()*+-/,:;^<=>?@\\[]{}|~\"`";

} // namespace

// --- CMenuLabel -------------------------------------------------------------------------------------------

CMenuLabel::CMenuLabel(IControlHolder* holder, IEventHolder* owner) : CBaseControl(holder, owner) {}

void CMenuLabel::Load(const CXMLNode& node)
{
    CBaseControl::Load(node);
    _label.SetLabel(ControlLabel(node.GetAttribute("caption", "")));
    // Placed after CBaseControl::Load so that it uses the coordinates just read from the node.
    _label.SetPos(_x, _y);
}

void CMenuLabel::UpdateLayout()
{
    _label.SetPos(_x, _y);
}

void CMenuLabel::Draw()
{
    if (_visible)
        _label.Draw();
}

void CMenuLabel::SetParam(const ParamValue& p1)
{
    _label.SetParam(p1);
}

void CMenuLabel::SetParams(const ParamValue& p1, const ParamValue& p2)
{
    _label.SetParams(p1, p2);
}

// --- CMenuImage -------------------------------------------------------------------------------------------

CMenuImage::CMenuImage(IControlHolder* holder, IEventHolder* owner) : CBaseControl(holder, owner) {}

void CMenuImage::Load(const CXMLNode& node)
{
    CBaseControl::Load(node);
    GraphicsDesc graphics;
    LoadGraphicsDesc(node, graphics);
    // Whatever size the graphics description was loaded with is replaced by the control's size, so
    // the picture fills exactly the control rectangle.
    graphics.width = static_cast<int>(_width);
    graphics.height = static_cast<int>(_height);
    // Without a texture the picture is never set, and the rotation point and angle are not read.
    if (graphics.texture.empty())
        return;
    SetGraphics(graphics);
    _picture.SetRotatePoint(node.GetAttributeFloat("rotate_pt_x", 0.0f),
                            node.GetAttributeFloat("rotate_pt_y", 0.0f));
    _picture.SetAngle(node.GetAttributeFloat("angle", 0.0f));
}

void CMenuImage::SetGraphics(const GraphicsDesc& graphics)
{
    _picture.Set(_x, _y, graphics, false);
    // An image hidden in its file stays hidden: the picture is made after the control took its visibility.
    _picture.SetVisible(_visible);
    // A control loaded disabled gets its grey copy at once; an enabled one drops any copy made
    // from an earlier picture, so the next disable builds it from the new graphics.
    if (_enabled)
        _disabled.reset();
    else
        MakeDisabledLook();
}

void CMenuImage::MakeDisabledLook()
{
    // The grey copy is made from the current picture, which is why SetGraphics discards it
    // whenever the picture changes.
    _disabled = std::make_shared<CSprite>(&_picture, true);
    _disabled->MakeGray();
    // Takes the control's visibility so that a hidden, disabled image stays hidden.
    _disabled->SetVisible(_visible);
}

bool CMenuImage::SetVisible(bool visible)
{
    // When the base reports false, both sprites are left untouched and false is passed on.
    if (!CBaseControl::SetVisible(visible))
        return false;
    _picture.SetVisible(visible);
    if (_disabled)
        _disabled->SetVisible(visible);
    return true;
}

bool CMenuImage::SetEnabled(bool enabled)
{
    if (!CBaseControl::SetEnabled(enabled))
        return false;
    // Enabling keeps the grey copy for the next time: it is simply not drawn.
    if (!enabled && !_disabled)
        MakeDisabledLook();
    return true;
}

void CMenuImage::UpdateLayout()
{
    _picture.SetPos(_x, _y);
    if (_disabled)
        _disabled->SetPos(_x, _y);
}

void CMenuImage::Draw()
{
    // Only one sprite is drawn: the picture while enabled, otherwise the grey copy, and nothing
    // when disabled without a copy.
    if (_enabled)
        _picture.Draw();
    else if (_disabled)
        _disabled->Draw();
}

bool CMenuImage::IsMouseOver() const
{
    if (!CBaseControl::IsMouseOver())
        return false;
    // Hit testing uses the sprite Draw would show; a disabled image without a grey copy falls back
    // to the picture.
    const CSprite* drawn = _enabled || !_disabled ? &_picture : _disabled.get();
    // A sprite with a polygon narrows the base rectangle test to its outline; without one the
    // rectangle alone decides.
    if (drawn->HasPolygon())
        return drawn->GetPolygon()->IsInside(static_cast<float>(g_Mouse->GetX()),
                                             static_cast<float>(g_Mouse->GetY()));
    return true;
}

void CMenuImage::Update()
{
    // Enter and leave are reported only when the state changes, not every frame.
    bool over = IsMouseOver();
    if (over && !_mouse_over)
    {
        _mouse_over = true;
        OnMouseEnter();
    }
    else if (!over && _mouse_over)
    {
        _mouse_over = false;
        // Leaving cancels a press, so pressing here and releasing elsewhere reports no click.
        _pressed = false;
        OnMouseLeave();
    }
    if (!_mouse_over)
        return;
    // A click is a press seen over the image followed by a frame with the button up while still
    // over it; the owner hears OnRelease first, then OnClick.
    bool down = g_Mouse && g_Mouse->IsDown(mbLeft);
    if (down)
        _pressed = true;
    else if (_pressed)
    {
        _pressed = false;
        if (_owner)
            _owner->OnRelease(this);
        if (_owner)
            _owner->OnClick(this);
    }
}

void CMenuImage::SetAlpha(int alpha)
{
    // Negative alpha is clamped to 0, so -5 gives 0.
    unsigned a = alpha < 0 ? 0u : static_cast<unsigned>(alpha);
    _picture.SetAlpha(a);
    if (_disabled)
        _disabled->SetAlpha(a);
}

bool CMenuImage::IsAnimating() const
{
    // True while either sprite is playing.
    return _picture.IsAnimationPlaying() || (_disabled && _disabled->IsAnimationPlaying());
}

void CMenuImage::PlayAnimation()
{
    _picture.PlayAnimation(1);
    if (_disabled)
        _disabled->PlayAnimation(1);
}

void CMenuImage::StopAnimation()
{
    _picture.StopAnimation();
    if (_disabled)
        _disabled->StopAnimation();
}

void CMenuImage::RestartAnimation()
{
    _picture.RestartAnimation();
    if (_disabled)
        _disabled->RestartAnimation();
}

void CMenuImage::RestartAndResume()
{
    RestartAnimation();
    _picture.ResumeAnimation();
    if (_disabled)
        _disabled->ResumeAnimation();
}

void CMenuImage::FinishAnimationLoop()
{
    _picture.FinishAnimationLoop();
    if (_disabled)
        _disabled->FinishAnimationLoop();
}

// --- CMenuEdit --------------------------------------------------------------------------------------------

CMenuEdit::CMenuEdit(IControlHolder* holder, IEventHolder* owner) : CBaseControl(holder, owner) {}

void CMenuEdit::Load(const CXMLNode& node)
{
    CBaseControl::Load(node);
    _label.SetLabel(ControlLabel(node.GetAttribute("text", "")));
    // Twelve characters when the node gives no limit; the limit used is further capped by
    // kMaxLength.
    _max_text_length = node.GetAttributeInt("max_text_length", 12);
    // Load always starts with an empty entry; the text attribute names only the label that shows
    // it.
    _text.clear();
    _label.SetPos(_x, _y);
}

void CMenuEdit::UpdateLayout()
{
    _label.SetPos(_x, _y);
}

void CMenuEdit::Update()
{
    // Only a highlighted entry reads keys, and it takes at most one key per frame.
    if (!_highlighted || !g_Keyboard)
        return;
    int key = 0;
    if (g_Keyboard->GetPressedKeys(&key, 1) < 1)
        return;
    // The pressed key is mapped through g_Dik2Vk to the virtual-key code compared below.
    int code = (*g_Dik2Vk)[static_cast<unsigned>(key)];
    // The owner sees every key, Return and Backspace included, before the entry acts on it.
    if (_owner)
        _owner->OnEditKey(this, code);
    if (code == vkReturn)
    {
        // Return ends editing by dropping the highlight; no character is added.
        SetHighlighted(false);
        return;
    }
    if (code == vkBackspace)
    {
        if (!_text.empty())
            _text.pop_back();
        return;
    }
    int typed = 0;
    bool shift = false;
    // The character comes from the typed-character queue, separate from the key read above; a key
    // that typed nothing adds nothing.
    if (g_Keyboard->GetTypedChars(&typed, shift, 1) < 1)
        return;
    const char c = static_cast<char>(typed);
    const unsigned char byte = static_cast<unsigned char>(c);
    // With 12 loaded and kMaxLength no smaller, a 12th character is still accepted and a 13th
    // refused.
    if (static_cast<int>(_text.size()) >= std::min(_max_text_length, kMaxLength))
        return;
    // Control characters (Tab, Escape) are keys, not letters of a name.
    if (byte < 32 || byte == 127 || std::strchr(kForbidden, c) != nullptr)
        return;
    // A character the label's font has no glyph for (zero width or height) is refused, so the text
    // can always be drawn.
    if (g_TextKeeper)
    {
        const FloatRect& glyph =
            g_TextKeeper->GetFont(static_cast<unsigned>(_label.GetDesc().font_id)).GetGlyph(byte);
        if (glyph.Width() == 0.0f || glyph.Height() == 0.0f)
            return;
    }
    _text.push_back(c);
    if (_owner)
        _owner->OnEditChar(this, c);
}

std::string CMenuEdit::GetShownText() const
{
    // Blinks the cursor: at Now() 1300, 1300 % 500 is 300, above 250, so an underscore is
    // appended; at 1100 it is 100 and the text shows bare.
    if (_highlighted && plat::GetClock().Now() % 500 > 250)
        return _text + "_";
    return _text;
}

void CMenuEdit::Draw()
{
    if (!_visible)
        return;
    // The label's format receives the current text as its string parameter each frame.
    _label.SetStringParam(GetShownText());
    _label.Draw();
}
