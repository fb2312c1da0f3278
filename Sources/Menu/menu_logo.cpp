/*
 * Plays the opening splash sequence. CSplashImages reads the pictures and an optional bar from the
 * splash XML and makes one sprite for each picture. Its Update takes the current picture through
 * fade-in, a hold of ttl milliseconds and a fade-out, then selects the next; selecting past the
 * last one deactivates it. CLogoScene creates the sequence in Init and restarts it on entry unless
 * the settings or test mode leave it out. It steps the sequence each frame, clears the screen to
 * the current picture's background, and on Stop releases it and asks for the next scene, the menu.
 */
#include "Menu/menu_logo.h"

#include <algorithm>

#include "Engine/engine_core.h"
#include "Engine/engine_input.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Project/Config/Settings.h"
#include "Platform/plat_clock.h"

namespace
{

const char kSplashFile[] = "SplashScreen.xml";

std::string SplashPath()
{
    return std::string("Settings\\") + kSplashFile;
}

// The switch in "Config.xml" that leaves the opening sequence out.
bool LogoDisabledBySettings()
{
    // The global is checked first, so with no settings loaded the sequence plays.
    return g_Settings && CSettings::Get().no_logo;
}

bool InTestMode()
{
    // A variable that was never registered counts as off, so Get is asked only for a registered
    // one.
    return g_GameVariables && g_GameVariables->IsRegistered("test_mode") &&
           g_GameVariables->Get<bool>("test_mode");
}

// A speed of 0 or less would never reach its target, and with a bar no click may skip the picture: say so
// once, and let that step finish in one frame.
void WarnSpeed(const char* element, int index, const char* name, int value)
{
    GetLog().Warning("Warning: %s: %s %d has %s %d; it reaches its end in one frame.", SplashPath().c_str(),
                     element, index, name, value);
}

} // namespace

CSplashImages::CSplashImages()
{
    // Load must run first: the sprites and the bar below are built from what it reads.
    Load();
    for (const SplashDesc& image : _images)
    {
        auto sprite = std::make_shared<CSprite>();
        sprite->Set(image.pos_x, image.pos_y, image.graphics, false);
        // Each picture starts at its min_alpha, clamped to 0 because a negative int would wrap
        // when converted to unsigned.
        sprite->SetAlpha(static_cast<unsigned>(std::max(image.min_alpha, 0)));
        _sprites.push_back(sprite);
    }
    if (_has_bar)
    {
        _bar_sprite = std::make_shared<CSprite>();
        _bar_sprite->Set(_bar_x, _bar_y, _bar_graphics, false);
        // Select resets the bar to 1 pixel wide at this height, and Update then widens it.
        _bar_height = static_cast<int>(_bar_sprite->GetHeight());
    }
    Select(0);
}

void CSplashImages::Load()
{
    CXMLFile file(SplashPath());
    // The list is cleared first, so the pictures are exactly those in the file.
    _images.clear();
    CXMLNodeList splashes = file.SelectNodes("//SplashScreens/Splash");
    for (int i = 0; i < splashes.GetCount(); ++i)
    {
        CXMLNode node = splashes.GetItem(i);
        SplashDesc desc;
        LoadGraphicsDesc(node, desc.graphics);
        desc.pos_x = node.GetAttributeFloat("pos_x", 0.0f);
        desc.pos_y = node.GetAttributeFloat("pos_y", 0.0f);
        // Without bk_color a picture shows on opaque black.
        desc.bk_color = HexToColor(node.GetAttribute("bk_color", "FF000000"));
        desc.min_alpha = node.GetAttributeInt("min_alpha", 0);
        desc.max_alpha = node.GetAttributeInt("max_alpha", 0);
        desc.fade_in_speed = node.GetAttributeInt("fade_in_speed", 0);
        desc.fade_out_speed = node.GetAttributeInt("fade_out_speed", 0);
        desc.ttl = node.GetAttributeInt("ttl", 0);
        desc.has_bar = node.GetAttributeBool("has_bar", false);
        _images.push_back(desc);
    }
    CXMLNode bar = file.SelectNode("//SplashScreens/Bar");
    // The Bar node is optional. Without it, Select and Update ignore every has_bar, and none of
    // the speed warnings below is given, since a click can then end any picture.
    _has_bar = bar.IsValid();
    if (!_has_bar)
        return;
    LoadGraphicsDesc(bar, _bar_graphics);
    _bar_x = bar.GetAttributeFloat("pos_x", 0.0f);
    _bar_y = bar.GetAttributeFloat("pos_y", 0.0f);
    _bar_max_size = static_cast<int>(bar.GetAttributeFloat("max_size", 0.0f));
    _bar_speed = static_cast<int>(bar.GetAttributeFloat("speed", 0.0f));
    // Warnings count the pictures from 1, in file order.
    for (size_t i = 0; i < _images.size(); ++i)
    {
        if (_images[i].fade_in_speed <= 0)
            WarnSpeed("Splash", static_cast<int>(i) + 1, "fade_in_speed", _images[i].fade_in_speed);
        if (_images[i].fade_out_speed <= 0)
            WarnSpeed("Splash", static_cast<int>(i) + 1, "fade_out_speed", _images[i].fade_out_speed);
    }
    if (_bar_speed <= 0)
        WarnSpeed("Bar", 1, "speed", _bar_speed);
}

void CSplashImages::Select(int index)
{
    // An index past the end is how the sequence ends: Next from the last picture and Stop both
    // land here and leave it inactive, as does a file with no pictures.
    if (_sprites.empty() || index < 0 || index >= static_cast<int>(_sprites.size()))
    {
        _active = false;
        return;
    }
    _current = index;
    _active = true;
    // -1 marks the fade-in phase; Update stores the clock time here once full alpha is reached.
    _hold_start = -1;
    if (_images[static_cast<size_t>(index)].has_bar && _has_bar)
    {
        _bar_running = true;
        // The bar starts 1 pixel wide and hidden; Update shows it and grows it only once the
        // picture has reached full alpha.
        _bar_progress = 1;
        _bar_done = false;
        _bar_sprite->SetSize(1.0f, static_cast<float>(_bar_height));
        _bar_sprite->SetVisible(false);
        _bar_sprite->SetAlpha(255);
    }
    else
    {
        _bar_running = false;
        _bar_done = false;
        _bar_progress = 0;
        if (_bar_sprite)
            _bar_sprite->SetVisible(false);
    }
}

void CSplashImages::Update()
{
    if (!_active)
        return;
    const SplashDesc image = _images[static_cast<size_t>(_current)];
    std::shared_ptr<CSprite> sprite = _sprites[static_cast<size_t>(_current)];
    // The sprite's own alpha is the fade state, so each frame steps on from where the last one
    // left it.
    const int alpha = static_cast<int>(sprite->GetAlpha(0));
    // With a bar no click may skip the picture, so there a speed of 0 or less gets to its end at once;
    // without one the picture waits as written until a click ends it.
    if (_hold_start == -1)
    {
        // Example: min_alpha 0, fade_in_speed 20, max_alpha 255 give 20, 40, … 240 on frames 1 to
        // 12. On frame 13 the sum is 260, which is not below 255, so the alpha is set to 255 and
        // the hold starts.
        int a = alpha + image.fade_in_speed;
        if (_has_bar && image.fade_in_speed <= 0)
            a = image.max_alpha;
        if (a < image.max_alpha)
            sprite->SetAlpha(static_cast<unsigned>(std::max(a, 0)));
        else
        {
            sprite->SetAlpha(static_cast<unsigned>(std::max(image.max_alpha, 0)));
            _hold_start = plat::GetClock().Now();
        }
    }
    else
    {
        std::uint32_t held = plat::GetClock().Now() - static_cast<std::uint32_t>(_hold_start);
        // The fade-out waits for the ttl and, on a picture that shows the bar, for the bar to
        // reach its full size.
        bool barHolds = _has_bar && image.has_bar && !_bar_done;
        if (held >= static_cast<std::uint32_t>(image.ttl) && !barHolds)
        {
            int a = alpha - image.fade_out_speed;
            if (_has_bar && image.fade_out_speed <= 0)
                a = image.min_alpha;
            if (a > image.min_alpha)
            {
                sprite->SetAlpha(static_cast<unsigned>(std::max(a, 0)));
                if (_bar_running)
                    _bar_sprite->SetAlpha(static_cast<unsigned>(std::max(a, 0)));
            }
            else
            {
                sprite->SetAlpha(static_cast<unsigned>(std::max(image.min_alpha, 0)));
                if (_bar_running)
                    _bar_sprite->SetAlpha(static_cast<unsigned>(std::max(image.min_alpha, 0)));
                // Next runs before the drawing below. This frame still draws the old sprite at
                // min_alpha, while the bar already carries the state Select gave it for the next
                // picture.
                Next();
            }
        }
    }
    sprite->Draw();
    if (_has_bar && _bar_running)
    {
        // The bar grows only during the hold. Example: max_size 200, speed 50 give progress 1, 51,
        // 101, 151, 201; the next frame finds 201 not below 200 and sets _bar_done, which lets the
        // fade-out start and a click skip.
        if (_hold_start != -1)
        {
            if (!_bar_sprite->IsVisible())
                _bar_sprite->SetVisible(true);
            if (_bar_progress < _bar_max_size)
            {
                // A speed of 0 or less would never fill the bar: it fills at once.
                int grow = _bar_speed > 0 ? _bar_speed : _bar_max_size - _bar_progress;
                _bar_progress += grow;
                _bar_sprite->Inflate(static_cast<float>(grow), 0.0f);
            }
            else
                _bar_done = true;
        }
        _bar_sprite->Draw();
    }
}

std::uint32_t CSplashImages::GetColor() const
{
    // When the sequence is inactive the colour is opaque black, the same default as a picture
    // without bk_color.
    return _active ? _images[static_cast<size_t>(_current)].bk_color : 0xFF000000;
}

CLogoScene::CLogoScene() : AScene("Logo") {}

bool CLogoScene::Init()
{
    GetLog().Info("%s", "");
    GetLog().InfoBold("Initialize Logo...");
    _splash = std::make_shared<CSplashImages>();
    GetLog().InfoBold("Logo initialized.");
    return _splash != nullptr;
}

void CLogoScene::OnEnter()
{
    // The next scene is set first, so every way out, a skipped sequence included, leads to the
    // menu.
    SetNextScene(kMenuAlias);
    if (g_Mouse)
    {
        g_Mouse->Update();
        if (g_Engine)
            g_Mouse->SetPos(g_Engine->GetScreenWidth() / 2, g_Engine->GetScreenHeight() / 2);
    }
    if (_splash && !LogoDisabledBySettings() && !InTestMode())
    {
        _splash->Restart();
        if (_splash->IsActive())
        {
            GetLog().Info("Start Logo...");
            _running = true;
            _clear_color = _splash->GetColor();
            if (g_Mouse)
                g_Mouse->ShowCursor(false);
            return;
        }
    }
    // Reached when the settings, test mode, a sequence already released or a file with no pictures
    // leave nothing to play: the scene moves on at once.
    SetExitCode(seNextScene);
}

void CLogoScene::AfterFrame()
{
    // While the file has a bar, IsBarPending stays true on a picture that does not show it, since
    // only a growing bar sets _bar_done; clicks are ignored there too.
    if (!_running || !_splash || _splash->IsBarPending())
        return;
    if ((g_Mouse && g_Mouse->AnyPressed()) || (g_Keyboard && g_Keyboard->AnyPressed()))
        Stop();
}

void CLogoScene::OnFrame()
{
    if (!_running)
        return;
    _splash->Update();
    // The clear colour follows the current picture each frame and turns black once the sequence is
    // inactive.
    _clear_color = _splash->GetColor();
    if (!_splash->IsActive())
        Stop();
}

void CLogoScene::ClearScreen()
{
    g_Engine->Clear(_clear_color);
}

void CLogoScene::Stop()
{
    // The guard makes the next scene be requested only once. Releasing _splash makes a later
    // OnEnter go straight to the menu.
    if (!_running)
        return;
    _splash->Stop();
    _running = false;
    _clear_color = 0;
    GetLog().Info("Logo destroyed.");
    _splash.reset();
    SetExitCode(seNextScene);
}

void CLogoScene::OnLeave()
{
    GetLog().Info("Logo stopped.");
    if (g_Mouse)
        g_Mouse->ShowCursor(true);
}

std::shared_ptr<CLogoScene> CreateLogoScene()
{
    return std::make_shared<CLogoScene>();
}
