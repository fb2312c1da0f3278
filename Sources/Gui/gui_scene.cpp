#include "Gui/gui_scene.h"

#include "Engine/engine_core.h"
#include "Gui/gui_notice.h"
#include "Platform/plat_clock.h"
#include "Platform/plat_window.h"

AScene::AScene(const std::string& alias) : _alias(alias) {}

void AScene::ClearScreen()
{
    g_Engine->Clear(0);
}

void AScene::OnActivate(bool active)
{
    _active = active;
    g_Engine->OnActivate(active);
}

float AScene::FrameTimeFor(std::uint32_t elapsedMs)
{
    // Compared in double precision against the single-precision 0.2, so exactly 200 ms is already too long.
    double seconds = static_cast<double>(elapsedMs) * static_cast<double>(0.001f);
    if (seconds >= static_cast<double>(0.2f))
        return static_cast<float>(g_FramePeriod * 0.001);
    return static_cast<float>(seconds);
}

void AScene::DrawFrame()
{
    if (g_Engine->BeginScene())
    {
        _rendered = true;
        // A notice over the scene takes the frame's input; the scene goes on beneath it.
        CNoticeBoard* notices = ShowsNotices() ? g_NoticeBoard : nullptr;
        const bool notice = notices && notices->BeginFrame();
        ClearScreen();
        OnFrame();
        if (notice)
            notices->EndFrame();
        g_Engine->EndScene();
    }
}

int AScene::Run()
{
    _exit_code = seRunning;
    OnEnter();
    if (_exit_code != seRunning)
        return _exit_code;

    plat::Clock& clock = plat::GetClock();
    plat::MessagePump& pump = plat::GetMessagePump();
    std::uint32_t lastTick = clock.Now();

    while (_exit_code == seRunning)
    {
        plat::Message msg;
        bool taken = false;
        if (_active)
            taken = pump.Peek(msg);
        else
        {
            // Inactive: nothing is drawn until the game gets the focus back, so just wait.
            msg = pump.Wait();
            taken = true;
        }

        if (taken)
        {
            if (msg.type == plat::MsgType::Quit)
            {
                _exit_code = seWindowClosed;
                break;
            }
            if (msg.type == plat::MsgType::Activate)
                OnActivate((msg.wparam & 0xFFFF) != 0);
            if (_active && msg.type == plat::MsgType::KeyDown)
            {
                if (ShowsNotices() && g_NoticeBoard && g_NoticeBoard->IsUp())
                    g_NoticeBoard->OnKeyDown(static_cast<int>(msg.wparam));
                else
                    OnKeyDown(static_cast<int>(msg.wparam));
            }
            continue;
        }

        if (_rendered)
        {
            AfterFrame();
            _rendered = false;
        }
        std::uint32_t elapsed = clock.Now() - lastTick; // unsigned: the clock's wrap does no harm
        if (elapsed < g_FramePeriod)
        {
            // Sleep until the next tick is due or a message arrives; never spin.
            pump.WaitForMessage(g_FramePeriod - elapsed);
            continue;
        }
        g_Engine->SetFrameTime(FrameTimeFor(elapsed));
        lastTick = clock.Now();
        Tick();
    }

    OnLeave();
    return _exit_code;
}

void AScene::Tick()
{
    DrawFrame();
    OnFrameEnd();
}
