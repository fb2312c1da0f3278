#pragma once

#include <string>

#include "Engine/engine_types.h"
#include "Gui/gui_dialog.h"

// The slide speed every sliding dialog gets when it loads, in pixels per tick. The start-up code sets it
// from the game configuration before any dialog loads.
extern int g_PanelSpeed;

// Moves a dialog between a hidden and a shown place a fixed number of pixels per tick. The dialog itself
// never moves: while the slide runs, its drawing is displaced through the engine's world transform by the
// slide's present point minus the shown point. A plain member of its dialog.
class CSlideAnimator
{
public:
    // Stores the places and the speed and stops any slide; the present and target points stay.
    void Set(const FloatPoint& hidden, const FloatPoint& shown, float speed);
    void StartShow();
    void StartHide();
    // Ends a running slide where the dialog rests, so it is drawn in place at once.
    void Stop();
    bool IsSliding() const { return _sliding; }
    // One tick: the present point moves by the speed toward the target. The slide stops once the target is
    // no more than a step away, without moving onto it; a speed of 0 or less stops it at once.
    void Step();
    // While sliding: the world transform for the displacement.
    void BeginDraw() const;
    // While sliding: the default world transform again, then one step.
    void EndDraw();

    // How far the dialog is drawn from its place.
    FloatPoint GetOffset() const { return {_current.x - _shown.x, _current.y - _shown.y}; }
    const FloatPoint& GetHidden() const { return _hidden; }
    const FloatPoint& GetShown() const { return _shown; }
    const FloatPoint& GetCurrent() const { return _current; }
    const FloatPoint& GetTarget() const { return _target; }
    float GetSpeed() const { return _speed; }

private:
    FloatPoint _hidden;
    FloatPoint _shown;
    float _speed = 1.0f;
    FloatPoint _current;
    FloatPoint _target;
    bool _sliding = false;
};

// A dialog that slides in when shown and out when hidden, with a sound as each slide starts: the base of
// most panels and dialogs of the game. By default it comes down from one screen height above its place at
// g_PanelSpeed with the sound "int_panel_open"; subclasses load it first and then set their own slide and
// sounds. Its controls never move and take no input while it slides. Owned by its scene.
class CSlideableBaseDialog : public CBaseDialog
{
public:
    CSlideableBaseDialog();
    ~CSlideableBaseDialog() override;

    bool Load(const CXMLNode& node) override;
    // Showing or hiding at once ends a running slide, so the dialog stands in its place.
    void OnShow(bool immediate) override;
    void OnHide(bool immediate) override;
    // The opening or closing lasts while the slide runs.
    void UpdateTransition() override;
    void EndDraw() override;
    // Plays the sound of a slide that has just started.
    void Update() override;

    void SetSounds(const std::string& openSound, const std::string& closeSound);
    void SetSlide(const FloatPoint& hidden, const FloatPoint& shown, float speed);
    CSlideAnimator& GetSlide() { return _slide; }
    const CSlideAnimator& GetSlide() const { return _slide; }

protected:
    CSlideAnimator _slide;
    std::string _open_sound;
    std::string _close_sound;
    std::string _pending_sound;
};
