/*
 * Runs the press rule shared by the dialog buttons and the check box, and the drawing and state of
 * each. Every frame Update calls UpdatePress, which follows the mouse through IsMouseOver, starts
 * a press on the control's key or the left mouse button, and on release calls OnPressEnded,
 * Release and Click in that order, the last two reaching the owner. CMenuButton loads from a
 * dialog node in a fixed order: common attributes, kind, caption, glyphs and samples, then the
 * frame and colour fades built from those, then its first state. A hover change sets the state and
 * starts a fade that Draw moves one step per drawn frame. CSimpleButton is built in code by Init,
 * and its state only chooses which of four sprites the shared renderer draws.
 */
#include "Gui/gui_button.h"

#include "Engine/engine_core.h"
#include "Engine/engine_input.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_checkbox.h"
#include "Gui/gui_pressable.h"

namespace
{

// The colours from one to another in `steps` equal steps, both ends included. No steps: the first alone.
std::vector<std::uint32_t> Fade(std::uint32_t from, std::uint32_t to, int steps)
{
    // The start colour is always the first entry, so with fewer than one step the fade holds one
    // colour and StartFade treats it as no fade; two steps give three colours: from, the midpoint,
    // and to.
    std::vector<std::uint32_t> fade{from};
    if (steps < 1)
        return fade;
    FloatColor c = FloatColor::FromARGB(from);
    FloatColor step = (FloatColor::FromARGB(to) - c) / static_cast<float>(steps);
    for (int k = 1; k <= steps; ++k)
    {
        c += step;
        // Clamping after each addition keeps float drift from carrying a channel out of range
        // before ToARGB.
        c.Clamp();
        fade.push_back(c.ToARGB());
    }
    return fade;
}

} // namespace

// --- The press rule ---------------------------------------------------------------------------------------

APressableControl::APressableControl(IControlHolder* holder, IEventHolder* owner, int pressKey)
    : CBaseControl(holder, owner), _press_key(pressKey)
{
}

// CMenuButton overrides this to play its press sample before the owner hears of the press.
void APressableControl::Press()
{
    if (_owner)
        _owner->OnPress(this);
}

void APressableControl::Release()
{
    if (_owner)
        _owner->OnRelease(this);
}

void APressableControl::Click()
{
    if (_owner)
        _owner->OnClick(this);
}

// Used by the SetEnabled overrides: a control enabled again while under the mouse goes straight to
// hover.
EButtonState APressableControl::EnabledState() const
{
    if (!_enabled)
        return bsDisabled;
    return IsMouseOver() ? bsHover : bsNormal;
}

// A false result from the base means the control is hidden, disabled or already in that highlight,
// and then the mouse is left where it is; a button at x 100 with width 50 brings the mouse to x
// 125.
bool APressableControl::HighlightWithMouse(bool highlighted)
{
    if (!CBaseControl::SetHighlighted(highlighted))
        return false;
    // Arrow-key focus reaches a button by bringing the mouse onto its centre.
    if (highlighted && g_Mouse)
        g_Mouse->SetPos(static_cast<int>(_x + _width * 0.5f), static_cast<int>(_y + _height * 0.5f));
    return true;
}

void APressableControl::UpdatePress()
{
    bool over = IsMouseOver();
    if (over && !_mouse_over)
    {
        _mouse_over = true;
        OnHoverChanged(true);
        OnMouseEnter();
    }
    else if (!over && _mouse_over)
    {
        _mouse_over = false;
        // Leaving the control cancels a press without Release or Click, so dragging off a held
        // button abandons it.
        _pressed = false;
        _press_source = psNone;
        OnHoverChanged(false);
        OnMouseLeave();
    }
    // Keys press a control only under the mouse: arrow-key focus puts the mouse there.
    if (!_mouse_over)
        return;
    bool mouse = g_Mouse && g_Mouse->IsDown(mbLeft);
    bool key = g_Keyboard && g_Keyboard->IsDown(_press_key);
    if (_pressed)
    {
        // Only the source that started the press can end it: a press begun with the key ignores
        // the mouse button, and the other way round.
        if ((_press_source == psMouse && !mouse) || (_press_source == psKey && !key))
        {
            _pressed = false;
            _press_source = psNone;
            // The state returns to hover before the owner receives Release and Click.
            OnPressEnded();
            Release();
            Click();
        }
    }
    else if (key || mouse)
    {
        _pressed = true;
        // When key and mouse are down in the same frame, the key becomes the source.
        _press_source = key ? psKey : psMouse;
        OnPressStarted();
        Press();
    }
}

// --- CMenuButton ------------------------------------------------------------------------------------------

CMenuButton::CMenuButton(IControlHolder* holder, IEventHolder* owner)
    : APressableControl(holder, owner, kcReturn)
{
    g_ControlKinds->Buttons();
}

CMenuButton::~CMenuButton() = default;

std::shared_ptr<CSprite> CMenuButton::LoadGlyph(const CXMLNode& node, bool& restart) const
{
    // The flag is written into the caller's slot of _restart, and SetState replays that glyph's
    // animation each time its state is entered.
    restart = node.GetAttributeBool("restart_animation_every_use", false);
    GraphicsDesc graphics;
    LoadGraphicsDesc(node, graphics);
    auto sprite = std::make_shared<CSprite>();
    // The glyph sits at the control's position plus the glyph offset, so LoadGlyphs must read
    // dis_x and dis_y before calling this.
    sprite->Set(_x + _glyph_dx, _y + _glyph_dy, graphics, false);
    return sprite;
}

void CMenuButton::Load(const CXMLNode& node)
{
    // The base Load calls SetEnabled, which reaches this class's SetState before any caption or
    // glyph exists.
    CBaseControl::Load(node);

    const std::vector<ButtonDesc>& kinds = g_ControlKinds->Buttons();
    LoadKind(node, kinds);
    LoadCaption(node.SelectNode("Caption"));
    LoadGlyphs(node);
    LoadSamples(node.SelectNode("Sound"));
    // Resetting to bsNone makes the SetState below take effect, since SetState ignores a state
    // equal to the current one.
    _state = bsNone;
    // Without any kind in the file the button keeps working without a frame.
    BuildFrame(!kinds.empty());
    BuildFades();
    _fade_running = false;
    // A button disabled in its file shows the disabled look from the start.
    SetState(_enabled ? bsNormal : bsDisabled);
}

void CMenuButton::LoadKind(const CXMLNode& node, const std::vector<ButtonDesc>& kinds)
{
    // A kind outside the list is logged and replaced by 0; kind 5 with three kinds becomes 0. With
    // no kinds at all every value logs, and _kind_copy is left untouched.
    _kind = node.GetAttributeInt("kind", 0);
    if (_kind < 0 || static_cast<std::size_t>(_kind) >= kinds.size())
    {
        GetLog().Error("Error: invalid button kind: %d!", _kind);
        _kind = 0;
    }
    if (!kinds.empty())
        _kind_copy = kinds[static_cast<std::size_t>(_kind)];
}

void CMenuButton::LoadCaption(const CXMLNode& caption)
{
    _has_caption = caption.IsValid();
    if (!_has_caption)
        return;
    const LabelDesc& desc = ControlLabel(caption.GetAttribute("label", ""));
    _caption.SetLabel(desc);
    // The caption's offset defaults to half the control's size: a button 120 wide with no dis_x
    // puts the caption at x + 60.
    _caption_dx = static_cast<float>(caption.GetAttributeInt("dis_x", static_cast<int>(_width * 0.5f)));
    _caption_dy = static_cast<float>(caption.GetAttributeInt("dis_y", static_cast<int>(_height * 0.5f)));
    _caption.SetPos(_x + _caption_dx, _y + _caption_dy);
    // The colours are indexed by state minus one, in the order normal, hover, pressed, disabled.
    _caption_colors[bsNormal - 1] = desc.color;
    CXMLNode colors = caption.SelectNode("Color");
    // Without a "Color" element a hovered or pressed caption turns white.
    std::uint32_t hot = colors.IsValid() ? desc.color : 0xFFFFFFFF;
    auto color = [&colors](const char* name, std::uint32_t fallback)
    {
        std::string text = colors.GetAttribute(name, "");
        // An empty attribute falls back too; only a non-empty one is read as hex.
        return text.empty() ? fallback : HexToColor(text);
    };
    _caption_colors[bsHover - 1] = color("hover", hot);
    _caption_colors[bsPressed - 1] = color("pressed", hot);
    _caption_colors[bsDisabled - 1] = color("disabled", 0xFF808080);
}

void CMenuButton::LoadGlyphs(const CXMLNode& node)
{
    CXMLNode glyph = node.SelectNode("Glyph");
    _has_glyph = glyph.IsValid();
    // Clearing all four slots keeps a reload without some Glyph elements from drawing stale
    // sprites.
    for (auto& g : _glyphs)
        g.reset();
    if (_has_glyph)
    {
        _glyph_dx = static_cast<float>(glyph.GetAttributeInt("dis_x", 0));
        _glyph_dy = static_cast<float>(glyph.GetAttributeInt("dis_y", 0));
        _glyphs[bsNormal - 1] = LoadGlyph(glyph, _restart[bsNormal - 1]);
        CXMLNode disabled = node.SelectNode("GlyphDisabled");
        if (disabled.IsValid())
            _glyphs[bsDisabled - 1] = LoadGlyph(disabled, _restart[bsDisabled - 1]);
        else
        {
            // Without a GlyphDisabled element the disabled glyph is built from the normal one and
            // grayed; hover and pressed stay empty and SetState falls back to the normal glyph.
            _glyphs[bsDisabled - 1] = std::make_shared<CSprite>(_glyphs[bsNormal - 1].get(), true);
            _glyphs[bsDisabled - 1]->MakeGray();
        }
        CXMLNode hover = node.SelectNode("GlyphHover");
        if (hover.IsValid())
            _glyphs[bsHover - 1] = LoadGlyph(hover, _restart[bsHover - 1]);
        CXMLNode pressed = node.SelectNode("GlyphPressed");
        if (pressed.IsValid())
            _glyphs[bsPressed - 1] = LoadGlyph(pressed, _restart[bsPressed - 1]);
    }
    _current_glyph.reset();
}

void CMenuButton::LoadSamples(const CXMLNode& sound)
{
    // Without a Sound element both samples are empty and PlayControlSample plays nothing; with
    // one, the hover sample defaults to "btn_enter" and the press sample to none.
    _hover_sample = sound.IsValid() ? sound.GetAttribute("mouse_over", "btn_enter") : "";
    _press_sample = sound.IsValid() ? sound.GetAttribute("button_down", "") : "";
}

void CMenuButton::BuildFrame(bool hasKinds)
{
    _skin.Clear();
    _has_skin = false;
    // A frame is built only when kinds exist and the chosen kind names a texture; a skin that
    // comes out empty leaves _has_skin false.
    if (hasKinds && !_kind_copy.texture.empty())
    {
        _renderer = std::make_shared<CRenderer>();
        _renderer->Init(_kind_copy.texture, false);
        BuildSkin(_renderer, _skin, FloatRect(_x, _y, _x + _width, _y + _height), _kind_copy);
        _has_skin = !_skin.IsEmpty();
    }
    // The build position lets UpdateLayout move the skin by the difference: built at x 10 and
    // moved to x 30, it moves by 20.
    _skin_x = _x;
    _skin_y = _y;
}

void CMenuButton::BuildFades()
{
    const int steps = _kind_copy.hover_ani_steps;
    _caption_fade.clear();
    if (_has_caption)
        _caption_fade = Fade(_caption_colors[bsNormal - 1], _caption_colors[bsHover - 1], steps);
    _glyph_fade.clear();
    if (_has_glyph)
    {
        // LoadGlyphs always sets the normal glyph when _has_glyph is true, so this read is valid;
        // without a hover glyph the glyph fade is that one colour and only the caption fades.
        std::uint32_t normal = _glyphs[bsNormal - 1]->GetColor();
        _glyph_fade = _glyphs[bsHover - 1] ? Fade(normal, _glyphs[bsHover - 1]->GetColor(), steps)
                                           : std::vector<std::uint32_t>{normal};
    }
}

std::uint32_t CMenuButton::GetCaptionColor(EButtonState state) const
{
    if (state == bsHover || state == bsPressed || state == bsDisabled)
        return _caption_colors[state - 1];
    // bsNone and any other state take the normal colour.
    return _caption_colors[bsNormal - 1];
}

void CMenuButton::SetState(EButtonState state)
{
    if (state == _state)
        return;
    _state = state;
    if (_has_caption)
        _caption.SetColor(GetCaptionColor(state));
    if (_has_glyph)
    {
        // The incoming glyph takes the outgoing glyph's colour so a fade under way does not jump;
        // the first glyph of all starts white.
        std::uint32_t color = _current_glyph ? _current_glyph->GetColor() : 0xFFFFFFFF;
        std::shared_ptr<CSprite> next;
        if (state == bsHover || state == bsPressed || state == bsDisabled)
            next = _glyphs[state - 1];
        if (!next)
            next = _glyphs[bsNormal - 1];
        _current_glyph = next;
        _current_glyph->SetRGB(color);
        // bsNone would index before the array, so the restart check skips it.
        if (state != bsNone && _restart[state - 1])
            _current_glyph->PlayAnimation(1);
    }
}

void CMenuButton::StartFade()
{
    // Nothing fades unless the caption or the glyph has at least two colours.
    if (_caption_fade.size() < 2 && _glyph_fade.size() < 2)
        return;
    _fade_running = true;
    // The first FadeStep shows the start colour without moving the index.
    _fade_first_step = true;
    // Entering starts at the normal end and climbs toward hover; leaving starts at the hover end
    // and descends.
    if (_mouse_over)
    {
        _caption_fade_index = 0;
        _glyph_fade_index = 0;
    }
    else
    {
        _caption_fade_index = static_cast<int>(_caption_fade.size()) - 1;
        _glyph_fade_index = static_cast<int>(_glyph_fade.size()) - 1;
    }
}

// With three steps (four colours), entering shows indices 0, 1, 2 and 3 on successive draws, and
// the next call moves neither fade, so the fade ends and the state's colours are applied.
void CMenuButton::FadeStep()
{
    if (!_fade_running)
        return;
    if (_fade_first_step)
        _fade_first_step = false;
    else
    {
        auto step = [this](int& index, const std::vector<std::uint32_t>& fade)
        {
            if (_mouse_over && index < static_cast<int>(fade.size()) - 1)
                return ++index, true;
            if (!_mouse_over && index > 0)
                return --index, true;
            return false;
        };
        bool captionMoved = step(_caption_fade_index, _caption_fade);
        bool glyphMoved = step(_glyph_fade_index, _glyph_fade);
        _fade_running = captionMoved || glyphMoved;
    }
    auto at = [](const std::vector<std::uint32_t>& fade, int index)
    { return fade[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(fade.size()) - 1))]; };
    if (_fade_running)
    {
        if (_has_caption && !_caption_fade.empty())
            _caption.SetColor(at(_caption_fade, _caption_fade_index));
        if (_has_glyph && _current_glyph && !_glyph_fade.empty())
            _current_glyph->SetColor(at(_glyph_fade, _glyph_fade_index));
        return;
    }
    // The fade has just ended: the colours of the state the button is in now, also when it was pressed or
    // disabled while fading.
    if (_has_caption)
        _caption.SetColor(GetCaptionColor(_state));
    // After the fade, the glyph takes the normal end only in the normal state; hover, pressed and
    // disabled all take the hover end.
    if (_has_glyph && _current_glyph && !_glyph_fade.empty())
        _current_glyph->SetColor(_state == bsNormal ? _glyph_fade.front() : _glyph_fade.back());
}

void CMenuButton::OnMouseEnter()
{
    // The hover sample plays before the owner hears that the mouse entered.
    PlayControlSample(_hover_sample);
    CBaseControl::OnMouseEnter();
}

void CMenuButton::Press()
{
    PlayControlSample(_press_sample);
    APressableControl::Press();
}

void CMenuButton::OnHoverChanged(bool over)
{
    // Called from UpdatePress when the mouse crosses the control's edge, so the fade restarts on
    // each crossing.
    SetState(over ? bsHover : bsNormal);
    StartFade();
}

bool CMenuButton::SetEnabled(bool enabled)
{
    // The state is recomputed only when the flag actually changes.
    if (!CBaseControl::SetEnabled(enabled))
        return false;
    SetState(EnabledState());
    return true;
}

void CMenuButton::Draw()
{
    if (!_visible)
        return;
    // The fade moves only while the button is visible and drawn; the skin, glyph and caption are
    // drawn in that order, so the caption ends on top.
    FadeStep();
    if (_has_skin && _renderer)
        _renderer->Draw();
    if (_has_glyph && _current_glyph)
        _current_glyph->Draw();
    if (_has_caption)
        _caption.Draw();
}

bool CMenuButton::IsMouseOver() const
{
    if (!CBaseControl::IsMouseOver())
        return false;
    // A glyph with a polygon narrows the hot area to that shape inside the rectangle; g_Mouse is
    // non-null here because the base check has already passed.
    if (_current_glyph && _current_glyph->HasPolygon())
        return _current_glyph->GetPolygon()->IsInside(static_cast<float>(g_Mouse->GetX()),
                                                      static_cast<float>(g_Mouse->GetY()));
    return true;
}

void CMenuButton::UpdateLayout()
{
    _skin.MoveBy(_x - _skin_x, _y - _skin_y);
    _skin_x = _x;
    _skin_y = _y;
    if (_has_caption)
        _caption.SetPos(_x + _caption_dx, _y + _caption_dy);
    // Every glyph moves, not only the current one, so a later state change shows its glyph in
    // place.
    for (auto& glyph : _glyphs)
        if (glyph)
            glyph->SetPos(_x + _glyph_dx, _y + _glyph_dy);
}

// --- CSimpleButton ----------------------------------------------------------------------------------------

CSimpleButton::CSimpleButton(IControlHolder* holder, IEventHolder* owner)
    : APressableControl(holder, owner, kcReturn)
{
}

CSimpleButton::~CSimpleButton() = default;

void CSimpleButton::Init(const FloatRect& rect, const std::string& texture, const FloatRect& normal,
                         const FloatRect& hover, const FloatRect& pressed, const FloatRect& disabled)
{
    // InitRect calls SetEnabled, which reaches SetState while _sprites[0] is still empty on a
    // first Init; the guard in SetState makes that call do nothing.
    InitRect(rect);
    _renderer = std::make_shared<CRenderer>();
    _renderer->Init(texture, false);
    const FloatRect* tex[4] = {&normal, &hover, &pressed, &disabled};
    for (int i = 0; i < 4; ++i)
        _sprites[i] = std::make_unique<CSprite>(FloatRect(_x, _y, _x + _width, _y + _height), *tex[i]);
    _current = nullptr;
    // Clearing the current sprite and the state makes SetState(bsNormal) attach the normal sprite.
    _state = bsNone;
    SetState(bsNormal);
}

void CSimpleButton::SetState(EButtonState state)
{
    if (state == _state || !_sprites[0])
        return;
    _state = state;
    // Only one sprite is attached to the renderer at a time, so the previous one is detached
    // first.
    if (_current)
        _current->DetachRenderer();
    int index = (state == bsHover || state == bsPressed || state == bsDisabled) ? state - 1 : bsNormal - 1;
    _current = _sprites[index].get();
    _current->SetRenderer(_renderer);
}

bool CSimpleButton::SetEnabled(bool enabled)
{
    if (!CBaseControl::SetEnabled(enabled))
        return false;
    SetState(EnabledState());
    return true;
}

void CSimpleButton::UpdateLayout()
{
    for (auto& sprite : _sprites)
        if (sprite)
            sprite->SetPos(_x, _y);
}

void CSimpleButton::Draw()
{
    // The renderer draws whichever sprite SetState last attached.
    if (_visible && _renderer)
        _renderer->Draw();
}

// --- CMenuCheckBox ----------------------------------------------------------------------------------------

CMenuCheckBox::CMenuCheckBox(IControlHolder* holder, IEventHolder* owner)
    : APressableControl(holder, owner, kcSpace)
{
    g_ControlKinds->CheckBoxes();
}

CMenuCheckBox::~CMenuCheckBox() = default;

void CMenuCheckBox::Load(const CXMLNode& node)
{
    CBaseControl::Load(node);
    const std::vector<CheckBoxDesc>& kinds = g_ControlKinds->CheckBoxes();
    // Without any kind in the file the box has no pictures but still toggles.
    _has_kind = !kinds.empty();
    float boxWidth = 0.0f;
    if (_has_kind)
    {
        // Only the first check-box kind is used, whatever the node says.
        const CheckBoxDesc& kind = kinds[0];
        boxWidth = static_cast<float>(kind.box.width);
        _box.SetRect(FloatRect(_x, _y, _x + kind.box.width, _y + kind.box.height), kind.box.tex_rect);
        _box.SetTexture(kind.box, false);
        _check.SetRect(FloatRect(_x, _y, _x + kind.check.width, _y + kind.check.height), kind.check.tex_rect);
        _check.SetTexture(kind.check, false);
    }
    _caption.SetLabel(ControlLabel(node.GetAttribute("caption", "")));
    _caption.Refresh();
    // The caption sits 5 pixels right of the box and is centred vertically: a control 30 high with
    // a caption 14 high gives an offset of 8.
    _caption_dx = boxWidth + 5.0f;
    _caption_dy = _height * 0.5f - _caption.GetBox().Height() * 0.5f;
    _press_source = psNone;
    // Loading always leaves the box unchecked; the owner sets the flag afterwards.
    _checked = false;
    UpdateLayout();
}

void CMenuCheckBox::UpdateLayout()
{
    _box.SetPos(_x, _y);
    _check.SetPos(_x, _y);
    _caption.SetPos(_x + _caption_dx, _y + _caption_dy);
}

void CMenuCheckBox::Draw()
{
    if (!_visible)
        return;
    if (_has_kind)
    {
        _box.Draw();
        // The check mark is drawn over the box only while checked.
        if (_checked)
            _check.Draw();
    }
    _caption.Draw();
}
