/*
 * Drives the real game as a scripted person. The constructor installs RoutePlayer as the game's
 * message pump, and the destructor puts the previous pump back. Each WaitForMessage call is one
 * frame: it advances the manual clock by the requested wait, mixes that much offline sound, and
 * runs at most one planned step. It asks think for more steps when the plan is empty. Plan methods
 * only append steps; each step pushes SDL events that Peek later delivers through the real SDL
 * pump. The free functions let think read dialogs and the field.
 */
#include "Support/route_player.h"

#include <algorithm>
#include <cctype>

#include <SDL.h>

#include "Engine/engine_sound.h"
#include "Game/game_game.h"
#include "Gui/gui_dialog.h"
#include "Gui/gui_scene.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsField.h"
#include "Project/GameField/GameField.h"
#include "Project/GameField/Tiles/TilesField.h"
#include "Support/chain_search.h"

namespace
{

void Push(SDL_Event& event)
{
    SDL_PushEvent(&event);
}

void PushMove(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
}

void PushButton(int x, int y, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    Push(e);
}

void PushKey(int scancode, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    Push(e);
}

// Bytes below 0x80 go out as one character. Higher bytes are written as a two-byte UTF-8 sequence
// of that value: 0xE9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9. The zeroed event keeps the text
// terminated.
void PushText(char cp1252)
{
    // The layout hands over UTF-8; the game's pump turns it back into its code page.
    const unsigned char byte = static_cast<unsigned char>(cp1252);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    if (byte < 0x80)
        e.text.text[0] = static_cast<char>(byte);
    else
    {
        e.text.text[0] = static_cast<char>(0xC0 | (byte >> 6));
        e.text.text[1] = static_cast<char>(0x80 | (byte & 0x3F));
    }
    Push(e);
}

} // namespace

// Whatever SetMessagePump returns is kept in _previous and handed back to it in the destructor.
RoutePlayer::RoutePlayer(ManualClock& clock, std::uint64_t frameLimit)
    : _clock(clock), _frame_limit(frameLimit), _previous(plat::SetMessagePump(this))
{
}

RoutePlayer::~RoutePlayer()
{
    plat::SetMessagePump(_previous);
}

bool RoutePlayer::Peek(plat::Message& msg)
{
    // Messages come from SDL's queue, where the planned steps pushed their events, so the game's
    // own input code handles them.
    return plat::GetSdlMessagePump().Peek(msg);
}

plat::Message RoutePlayer::Wait()
{
    // The game waits only while it has lost the focus, which a headless window never does; a person would
    // click on it to get it back.
    plat::Message msg;
    if (Peek(msg))
        return msg;
    return plat::Message{plat::MsgType::Activate, 1, 0};
}

void RoutePlayer::WaitForMessage(std::uint32_t timeoutMs)
{
    _clock.Advance(timeoutMs);
    HearFor(timeoutMs);
    // On the first frame past the limit (frame 101 for a limit of 100), the plan is dropped and a
    // quit step queued. Because the plan is then not empty, think is skipped and the quit step
    // runs in this same call. _stuck makes this happen once and keeps think silent afterwards.
    if (++_frames > _frame_limit && !_stuck)
    {
        _stuck = true;
        _plan.clear();
        CloseWindow();
    }
    // think is asked only when nothing is planned; if it plans nothing, the frame passes idle.
    if (_plan.empty() && think && !_stuck)
        think(*this);
    if (!_plan.empty())
    {
        // The step is moved out and popped before it runs, so a step that plans more or calls
        // Forget works on a deque that no longer holds it.
        std::function<void()> step = std::move(_plan.front());
        _plan.pop_front();
        step();
    }
}

void RoutePlayer::HearFor(std::uint32_t ms)
{
    // The sound plays as long in game time as the clock moved on, whatever the wall clock did.
    auto* keeper = dynamic_cast<CSoundKeeper*>(g_SoundKeeper);
    // Sound is mixed only for a CSoundKeeper whose output is offline; otherwise the call does
    // nothing.
    if (!keeper || keeper->GetAudio().Output() != plat::AudioOutput::Offline)
        return;
    // The owed amount is kept in sample frames times 1000 so fractions carry over. At a rate of
    // 44100, a 16 ms wait adds 705600: 705 frames are mixed and 600 stay owed.
    _audio_due += static_cast<std::uint64_t>(ms) * plat::Audio::kRate;
    const int frames = static_cast<int>(_audio_due / 1000);
    _audio_due %= 1000;
    // The buffer holds two samples per sample frame.
    _mix.resize(static_cast<std::size_t>(frames) * 2);
    keeper->GetAudio().Render(_mix.data(), frames);
}

void RoutePlayer::Post(const plat::Message& msg)
{
    plat::GetSdlMessagePump().Post(msg);
}

void RoutePlayer::Idle(int frames)
{
    // Each empty step uses up one frame.
    for (int i = 0; i < frames; ++i)
        Then([] {});
}

void RoutePlayer::ClickAt(int x, int y)
{
    // Move, press and release land in three successive frames.
    Then([=] { PushMove(x, y); });
    Then([=] { PushButton(x, y, true); });
    Then([=] { PushButton(x, y, false); });
}

void RoutePlayer::Click(const CBaseControl& control)
{
    ClickAt(static_cast<int>(control.GetX() + control.GetWidth() / 2),
            static_cast<int>(control.GetY() + control.GetHeight() / 2));
}

void RoutePlayer::DragThrough(const std::vector<std::pair<int, int>>& points)
{
    // An empty list plans nothing. A single point gives a move, a press and a release on it over
    // three frames.
    if (points.empty())
        return;
    const auto [fx, fy] = points.front();
    Then([=] { PushMove(fx, fy); });
    Then([=] { PushButton(fx, fy, true); });
    for (std::size_t i = 1; i < points.size(); ++i)
    {
        const auto [x, y] = points[i];
        Then([=] { PushMove(x, y); });
    }
    const auto [lx, ly] = points.back();
    Then([=] { PushButton(lx, ly, false); });
}

void RoutePlayer::Type(const std::string& cp1252)
{
    for (char c : cp1252)
    {
        // A key goes down and types its character; letters outside ASCII come from a key of their own.
        const unsigned char byte = static_cast<unsigned char>(c);
        // Letter keys are looked up by their lower-case form, so 'A' taps the key of 'a'. Bytes
        // from 0x80 up, and characters with no key, use the grave key instead.
        SDL_Scancode scancode =
            byte < 0x80 ? SDL_GetScancodeFromKey(std::tolower(byte)) : SDL_SCANCODE_UNKNOWN;
        if (scancode == SDL_SCANCODE_UNKNOWN)
            scancode = SDL_SCANCODE_GRAVE;
        // Two frames per character: key down with its text, then key up.
        Then(
            [=]
            {
                PushKey(scancode, true);
                PushText(c);
            });
        Then([=] { PushKey(scancode, false); });
    }
}

void RoutePlayer::Tap(int scancode)
{
    Then([=] { PushKey(scancode, true); });
    Then([=] { PushKey(scancode, false); });
}

void RoutePlayer::CloseWindow()
{
    // Queued like any step, so the quit comes after everything planned before it.
    Then(
        []
        {
            SDL_Event e{};
            e.type = SDL_QUIT;
            Push(e);
        });
}

bool TakesInput(const CBaseDialog& dialog)
{
    return dialog.IsShown() && dialog.HasFlags(dfInput);
}

// Null when the dialog takes no input, or when the control is missing, hidden or disabled.
const CBaseControl* ClickableControl(const CBaseDialog& dialog, const std::string& id)
{
    if (!TakesInput(dialog))
        return nullptr;
    const CBaseControl* control = dialog.FindControl<CBaseControl>(id);
    return control && control->IsVisible() && control->IsEnabled() ? control : nullptr;
}

// Returns empty while there is no game scene or level configuration. It also returns empty while
// the field is busy, a chain is moving, or any enabled ball is not at rest. Only a settled field
// is searched.
std::vector<int> FindChain()
{
    CGameScene* scene = GetGameScene();
    if (!scene || !g_LevelCfg)
        return {};
    const CGameField& field = scene->GetField();
    const CLevelCfg& level = *g_LevelCfg;
    if (field.IsBusy() || field.GetBalls().HasMovingChain())
        return {};
    for (int cell = 0; cell < level.GetCellCount(); ++cell)
        if (field.GetBalls().IsEnabled(cell) && !field.GetBalls().IsAtRest(cell))
            return {};

    const CBallsField& balls = field.GetBalls();
    const CTilesField& tiles = field.GetTiles();
    // A person does not weigh every chain of a large group: any good one will do.
    return FindPlainChain(balls, tiles, level, 20000, false);
}
