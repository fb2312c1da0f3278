#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Engine/ulk.h"
#include "Gui/gui_scene.h"

class CSprite;

// One picture of the opening sequence as "SplashScreen.xml" describes it. A plain value.
struct SplashDesc
{
    GraphicsDesc graphics;
    std::uint32_t bk_color = 0xFF000000;
    float pos_x = 0.0f;
    float pos_y = 0.0f;
    int min_alpha = 0;
    int max_alpha = 0;
    int fade_in_speed = 0;
    int fade_out_speed = 0;
    bool has_bar = false;
    int ttl = 0; // milliseconds at full alpha before the fade-out may start
};

// The opening sequence: the pictures of "SplashScreen.xml" in file order, each fading in on its own
// background colour, holding for its time (while the progress bar grows, on pictures that show it) and
// fading out before the next. Owned by the logo scene, which steps it once a frame and drops it when the
// sequence ends.
class CSplashImages : ulk::noncopyable
{
public:
    // Reads the file, places a sprite for every picture and the bar, and selects the first picture.
    CSplashImages();

    void Load();
    void Select(int index);
    void Restart() { Select(0); }
    void Next() { Select(_current + 1); }
    // Ends the sequence.
    void Stop() { Select(static_cast<int>(_images.size())); }
    // One frame: fades, timing, the bar and the drawing.
    void Update();

    bool IsActive() const { return _active; }
    // The file has a bar and the showing picture's bar has not finished (a picture without the bar never
    // finishes it).
    bool IsBarPending() const { return _has_bar && !_bar_done; }
    // The showing picture's background, black when nothing shows.
    std::uint32_t GetColor() const;

    const std::vector<SplashDesc>& GetImages() const { return _images; }
    const std::vector<std::shared_ptr<CSprite>>& GetSprites() const { return _sprites; }
    const std::shared_ptr<CSprite>& GetBarSprite() const { return _bar_sprite; }
    int GetCurrent() const { return _current; }
    int GetBarProgress() const { return _bar_progress; }

private:
    std::vector<SplashDesc> _images;
    std::vector<std::shared_ptr<CSprite>> _sprites;
    GraphicsDesc _bar_graphics;
    float _bar_x = 0.0f;
    float _bar_y = 0.0f;
    int _bar_max_size = 0;
    int _bar_speed = 0;
    std::shared_ptr<CSprite> _bar_sprite;
    bool _has_bar = false;
    bool _active = false;
    int _current = 0;
    std::int64_t _hold_start = -1;
    bool _bar_running = false;
    bool _bar_done = false;
    int _bar_progress = 0;
    int _bar_height = 0;
};

// The scene that plays the opening sequence once at start, before the menu. A click or a key skips the
// rest, though not while a progress bar is still growing. Made by the application at start-up and run
// once before its scene loop; the sequence is released when it ends, so running it again ends at once.
class CLogoScene : public AScene
{
public:
    CLogoScene();

    void OnEnter() override;
    void OnLeave() override;
    void AfterFrame() override;
    void ClearScreen() override;
    void OnFrame() override;
    bool Init() override;
    void Destroy() override {}
    // The opening is skipped by a click: a notice waits for the menu.
    bool ShowsNotices() const override { return false; }

    void Stop();

    const std::shared_ptr<CSplashImages>& GetSplashImages() const { return _splash; }
    bool IsRunning() const { return _running; }
    std::uint32_t GetClearColor() const { return _clear_color; }

private:
    std::shared_ptr<CSplashImages> _splash;
    bool _running = false;
    std::uint32_t _clear_color = 0;
};

std::shared_ptr<CLogoScene> CreateLogoScene();
