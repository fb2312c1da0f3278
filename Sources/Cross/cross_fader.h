#pragma once

#include <memory>

class CSprite;

// The fade layer of a scene or dialog: a full-screen near-black square whose alpha moves one step a frame
// toward a target, drawn over whatever its owner drew before it. Alpha 255 is a black screen, 0 a clear
// one. A plain member of its owner, never shared or copied; the owner starts the fades, calls Render once a
// frame at its place in the drawing order and waits for IsIdle before it moves on.
class CCrossFader
{
public:
    CCrossFader() = default;
    CCrossFader(const CCrossFader&) = delete;
    CCrossFader& operator=(const CCrossFader&) = delete;

    // Makes the square over the whole screen, dark but not yet drawn.
    void Init(int speed);
    // Darkens from one alpha to another, starting at `from` at once.
    void FadeOut(int from, int to);
    // Clears from one alpha to another, starting at `from` at once.
    void FadeIn(int from, int to);
    // Darkens from wherever the square is now (black without a square).
    void FadeOutTo(int target);
    // Clears from wherever the square is now (black without a square).
    void FadeInTo(int target);
    // One step of the running fade.
    void Update();
    // Draws the square when it shows, then steps the fade.
    void Render();
    // The speed of the next fade; its sign does not matter.
    void SetSpeed(int speed) { _speed = speed; }
    bool IsIdle() const { return _mode == kIdle; }

    bool IsVisible() const { return _visible; }
    // The square's alpha, 255 without a square.
    int GetAlpha() const;
    const std::shared_ptr<CSprite>& GetSquare() const { return _shader; }

private:
    enum
    {
        kIdle = 0,
        kDarkening = 1,
        kClearing = 2
    };

    std::shared_ptr<CSprite> _shader;
    int _speed = 0;
    int _low = 0;
    int _high = 0;
    int _mode = kIdle;
    bool _visible = false;
};
