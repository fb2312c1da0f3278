/*
 * Keeps a full-screen near-black sprite whose alpha moves by _speed each frame between two bounds.
 * FadeOut and FadeIn set the bounds, the starting alpha and the sign of _speed; Render draws the
 * square while it is visible and then calls Update, which clamps at either bound and drops to
 * idle. Init must run first, since every fade checks for the sprite.
 */
#include "Cross/cross_fader.h"

#include <cstdlib>
#include <stdexcept>

#include "Engine/engine_core.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sprite.h"

namespace
{

// The fader's texture: one white texel tinted near-black, so the square darkens without a picture.
const char kSquareTexture[] = "Textures\\Common\\Square.tga";
// Near-black rather than black, as the game has always dimmed.
constexpr std::uint32_t kSquareRgb = 0x010101;

} // namespace

void CCrossFader::Init(int speed)
{
    _speed = speed;
    _shader = std::make_shared<CSprite>();
    // Without an engine the square gets zero size.
    float width = g_Engine ? static_cast<float>(g_Engine->GetScreenWidth()) : 0.0f;
    float height = g_Engine ? static_cast<float>(g_Engine->GetScreenHeight()) : 0.0f;
    _shader->SetRect(FloatRect(0, 0, width, height), FloatRect(0, 0, 1, 1));
    _shader->SetTexture(std::string(kSquareTexture));
    _shader->SetRGB(kSquareRgb);
    VERIFY_THROW(_shader != NULL);
    _mode = kIdle;
    _visible = false;
}

void CCrossFader::FadeOut(int from, int to)
{
    VERIFY_THROW(_shader != NULL);
    _low = from;
    _high = to;
    _shader->SetAlpha(static_cast<unsigned>(from));
    _speed = std::abs(_speed);
    _mode = kDarkening;
    _visible = true;
}

void CCrossFader::FadeIn(int from, int to)
{
    VERIFY_THROW(_shader != NULL);
    _high = from;
    _low = to;
    _shader->SetAlpha(static_cast<unsigned>(from));
    _speed = -std::abs(_speed);
    _mode = kClearing;
    _visible = true;
}

int CCrossFader::GetAlpha() const
{
    return _shader ? static_cast<int>(_shader->GetAlpha(0)) : 255;
}

void CCrossFader::FadeOutTo(int target)
{
    FadeOut(GetAlpha(), target);
}

void CCrossFader::FadeInTo(int target)
{
    FadeIn(GetAlpha(), target);
}

void CCrossFader::Update()
{
    if (_mode == kIdle || !_shader)
        return;
    // With speed 0 a fade ends on its first step at its starting alpha: FadeOut lands in the _low
    // branch, FadeIn in the _high one.
    int a = static_cast<int>(_shader->GetAlpha(0)) + _speed;
    if (a >= _high)
    {
        _shader->SetAlpha(static_cast<unsigned>(_high));
        _mode = kIdle;
        // Ending at alpha 0 hides the square, so Render stops drawing it.
        _visible = _high != 0;
    }
    else if (a <= _low)
    {
        _shader->SetAlpha(static_cast<unsigned>(_low));
        _mode = kIdle;
        _visible = _low != 0;
    }
    else
    {
        _shader->SetAlpha(static_cast<unsigned>(a));
        _visible = a != 0;
    }
}

void CCrossFader::Render()
{
    if (!_shader)
        return;
    if (_visible)
        _shader->Draw();
    // Stepping after drawing means each frame shows the alpha reached on the previous frame.
    Update();
}
