#pragma once

#include <memory>

#include "Engine/engine_helpers.h"
#include "Engine/engine_label.h"
#include "Engine/engine_sprite.h"
#include "Gui/gui_controls.h"

class CXMLNode;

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
