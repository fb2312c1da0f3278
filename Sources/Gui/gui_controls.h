#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Engine/engine_label.h"
#include "Engine/engine_render.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_types.h"
#include "Engine/ulk.h"
#include "Gui/gui_kinds.h"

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

// The dialog button (type "BUTTON"): a frame from a button kind, an optional caption and an optional glyph
// with a picture per state, a colour fade while the mouse comes and goes, and a hover and a press sample.
// Arrow-key focus moves the mouse onto it, so it then hovers and takes Enter.
class CMenuButton : public APressableControl
{
public:
    CMenuButton(IControlHolder* holder, IEventHolder* owner);
    ~CMenuButton() override;

    void UpdateLayout() override;
    void OnMouseEnter() override;
    void Update() override { UpdatePress(); }
    void Load(const CXMLNode& node) override;
    bool SetEnabled(bool enabled) override;
    bool SetHighlighted(bool highlighted) override { return HighlightWithMouse(highlighted); }
    bool CanFocus() const override { return _visible && _enabled; }
    void Draw() override;
    bool IsMouseOver() const override;
    void Press() override;

    void SetState(EButtonState state);
    EButtonState GetState() const { return _state; }
    int GetKind() const { return _kind; }
    bool HasCaption() const { return _has_caption; }
    CStaticLabel& GetCaption() { return _caption; }
    std::uint32_t GetCaptionColor(EButtonState state) const;
    const CSprite* GetCurrentGlyph() const { return _current_glyph.get(); }
    bool HasSkin() const { return _has_skin; }
    bool IsFading() const { return _fade_running; }

protected:
    void OnHoverChanged(bool over) override;
    void OnPressStarted() override { SetState(bsPressed); }
    void OnPressEnded() override { SetState(bsHover); }

private:
    void StartFade();
    void FadeStep();
    std::shared_ptr<CSprite> LoadGlyph(const CXMLNode& node, bool& restart) const;

    int _kind = -1;
    EButtonState _state = bsNone;
    bool _has_skin = false;
    ButtonDesc _kind_copy;
    bool _has_caption = false;
    CStaticLabel _caption;
    float _caption_dx = 0.0f;
    float _caption_dy = 0.0f;
    // Normal, hover, pressed and disabled.
    std::uint32_t _caption_colors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF808080};
    std::vector<std::uint32_t> _caption_fade;
    bool _has_glyph = false;
    float _glyph_dx = 0.0f;
    float _glyph_dy = 0.0f;
    std::shared_ptr<CSprite> _current_glyph;
    std::shared_ptr<CSprite> _glyphs[4];
    std::vector<std::uint32_t> _glyph_fade;
    bool _restart[4] = {false, false, false, false};
    std::string _hover_sample;
    std::string _press_sample;
    CStaticRectSet _skin;
    std::shared_ptr<CRenderer> _renderer;
    // Where the skin was built: it follows the control by the difference.
    float _skin_x = 0.0f;
    float _skin_y = 0.0f;
    bool _fade_first_step = false;
    bool _fade_running = false;
    int _caption_fade_index = -1;
    int _glyph_fade_index = -1;
};

// The bare four-picture button a track bar builds for its arrows; never loaded from a dialog file.
class CSimpleButton : public APressableControl
{
public:
    CSimpleButton(IControlHolder* holder, IEventHolder* owner);
    ~CSimpleButton() override;

    // Places the button and builds its pictures: the texture's rectangles for normal, hover, pressed and
    // disabled.
    void Init(const FloatRect& rect, const std::string& texture, const FloatRect& normal,
              const FloatRect& hover, const FloatRect& pressed, const FloatRect& disabled);

    void UpdateLayout() override;
    void Update() override { UpdatePress(); }
    bool SetEnabled(bool enabled) override;
    bool SetHighlighted(bool highlighted) override { return HighlightWithMouse(highlighted); }
    bool CanFocus() const override { return _visible && _enabled; }
    void Draw() override;

    void SetState(EButtonState state);
    EButtonState GetState() const { return _state; }
    const CSprite* GetCurrentSprite() const { return _current; }

protected:
    void OnHoverChanged(bool over) override { SetState(over ? bsHover : bsNormal); }
    void OnPressStarted() override { SetState(bsPressed); }
    void OnPressEnded() override { SetState(bsHover); }

private:
    EButtonState _state = bsNone;
    CSprite* _current = nullptr;
    std::unique_ptr<CSprite> _sprites[4];
    std::shared_ptr<CRenderer> _renderer;
};

// A box with a check mark and a caption (type "CHECK_BOX") that toggles on each click; Space presses it
// too. The owner reads and writes the checked flag directly.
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

// A text (type "LABEL"): a label of the text keeper at the control's corner. It ignores "enabled" and
// reports nothing.
class CMenuLabel : public CBaseControl
{
public:
    CMenuLabel(IControlHolder* holder, IEventHolder* owner);

    void UpdateLayout() override;
    void Load(const CXMLNode& node) override;
    void Draw() override;

    void SetParam(const ParamValue& p1);
    void SetParams(const ParamValue& p1, const ParamValue& p2);
    // The label itself, for its colour, alpha and alias.
    CStaticLabel& GetLabel() { return _label; }

private:
    CStaticLabel _label;
};

// A picture (type "IMAGE") that can also be clicked: it reports the mouse coming and going, and a release
// of the left button over it as a release and a click. While disabled it shows a grey copy of itself.
class CMenuImage : public CBaseControl
{
public:
    CMenuImage(IControlHolder* holder, IEventHolder* owner);

    void UpdateLayout() override;
    void Update() override;
    void Load(const CXMLNode& node) override;
    bool SetVisible(bool visible) override;
    bool SetEnabled(bool enabled) override;
    void Draw() override;
    bool IsMouseOver() const override;

    // A new picture at the control's place.
    void SetGraphics(const GraphicsDesc& graphics);
    void SetAlpha(int alpha);
    bool IsAnimating() const;
    // Plays the animation once from its start.
    void PlayAnimation();
    void StopAnimation();
    void RestartAnimation();
    void RestartAndResume();
    void FinishAnimationLoop();

    CSprite& GetSprite() { return _picture; }
    const CSprite* GetDisabledLook() const { return _disabled.get(); }
    bool IsPressed() const { return _pressed; }

private:
    void MakeDisabledLook();

    CSprite _picture;
    std::shared_ptr<CSprite> _disabled;
};

// A one-line text entry (type "EDIT") for names. It takes keys only while highlighted: the owner
// highlights it, Enter ends the entry. Backspace erases; characters the font lacks, signs and control
// characters are refused, and the text never grows past its maximum length (nor past 100).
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

// A value between a minimum and a maximum (type "PROGRESS_BAR"), shown by a progress kind: a framed
// background, an indicator of pictures (a bar cut to length, a row of cells, a row of pictures or one
// picture out of several), a tint by percentage and a picture riding on the indicator's end. The setters
// only mark it; the next draw rebuilds it. A hidden bar draws nothing.
class CMenuProgressBar : public CBaseControl
{
public:
    CMenuProgressBar(IControlHolder* holder, IEventHolder* owner);
    ~CMenuProgressBar() override;

    void UpdateLayout() override;
    void Load(const CXMLNode& node) override;
    void ReleaseGraphics() override;
    void Draw() override;

    // A bar built in code with the kind of that index.
    void InitRect(const FloatRect& rect, int kind);

    void SetMin(int value);
    void SetMax(int value);
    void SetRange(int minPos, int maxPos);
    // Clamped to the range.
    void SetPosition(int value);
    void SetColor(std::uint32_t argb);
    int GetMin() const { return _min_pos; }
    int GetMax() const { return _max_pos; }
    int GetPosition() const { return _pos; }
    std::uint32_t GetColor() const { return _color; }
    float GetPercent() const { return ProgressPercent(_min_pos, _max_pos, _pos); }
    bool IsVertical() const { return _pb_desc.orientation == orVertical; }
    // Where the indicator ends on the screen.
    FloatPoint GetIndicatorEnd() const;

    // Rebuilds now when marked (the next draw does it otherwise).
    void Refresh();
    const std::vector<std::shared_ptr<CSprite>>& GetCells() const { return _cells; }
    const CSprite* GetTopBar() const { return _top_bar.sprite.get(); }
    bool IsTopBarShown() const { return _has_top_bar && _top_bar.visible; }

private:
    enum EDirty
    {
        pdIndicator = 2, // build the indicator again
        pdRange = 4,     // clamp the range and the position
        pdAll = 255
    };
    struct TopBar
    {
        bool visible = false;
        bool dirty = false;
        int last_percent = -1;
        std::map<int, ProgressSize> size_map;
        float offset_x = 0.0f;
        float offset_y = 0.0f;
        std::shared_ptr<CSprite> sprite;
    };

    // The steps of loading that follow the common attributes, for the kind of that index.
    void SetKind(int kind);
    void SetTopBar();
    void BuildCells();
    void PlaceTopBar();

    ProgressBarDesc _pb_desc;
    unsigned _dirty = pdAll;
    bool _has_background = false;
    CStaticRectSet _background;
    std::shared_ptr<CRenderer> _renderer;
    float _background_x = 0.0f;
    float _background_y = 0.0f;
    std::uint32_t _color = 0xFFFFFFFF;
    bool _has_color_map = false;
    int _color_percent = -1;
    std::vector<std::shared_ptr<CSprite>> _cells;
    bool _has_top_bar = false;
    TopBar _top_bar;
    int _min_pos = 0;
    int _max_pos = 100;
    int _pos = 0;
};
