#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_label.h"
#include "Engine/engine_render.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_types.h"
#include "Gui/gui_kinds.h"
#include "Gui/gui_pressable.h"

class CXMLNode;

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
    // The steps of loading that follow the common attributes, in order.
    void LoadKind(const CXMLNode& node, const std::vector<ButtonDesc>& kinds);
    void LoadCaption(const CXMLNode& caption);
    void LoadGlyphs(const CXMLNode& node);
    void LoadSamples(const CXMLNode& sound);
    // The frame of the button's kind; none when the file holds no kinds at all.
    void BuildFrame(bool hasKinds);
    // The colour steps of the caption and the glyph from normal to hover.
    void BuildFades();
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
