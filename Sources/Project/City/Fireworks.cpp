/*
 * Runs a fireworks show with a looping tune. Each rocket rises from just below the screen after a
 * random wait, flies straight to a random point, bursts there and, unless the show is stopping,
 * starts over. Start sizes the rocket list and starts the music, Update moves every rocket one
 * step per call through new, waiting, flying and bursting, and Render draws the particles of
 * flying and bursting rockets. Once _stopping is set, each burst that ends retires its rocket, and
 * the tune fades out when HasRocketsLeft reports none.
 */
#include "Project/City/Fireworks.h"

#include <cmath>

#include "Engine/engine_core.h"
#include "Engine/engine_polygon.h"
#include "Engine/engine_pyro2.h"
#include "Gui/gui_random.h"

namespace
{

constexpr const char* kShowMusic = "episode_complete";
constexpr const char* kTailEffect = "Rocket_Tail";
constexpr const char* kBurstEffect = "Salut";
constexpr const char* kFlySound = "salut_fly";
constexpr const char* kBurstSound = "salut_blow";

// Without a sound manager, the sample is skipped.
void PlaySample(const char* alias)
{
    if (g_SoundManager)
        g_SoundManager->PlaySound(alias);
}

} // namespace

void CFireworks::Start(int n)
{
    _rockets.clear();
    // A count of zero or less leaves no rockets. The rockets are default-constructed, and the
    // counters restart.
    _rockets.resize(static_cast<size_t>(n > 0 ? n : 0));
    _bursts = 0;
    _stopping = false;
    _finished = 0;
    // A show started while the last one's tune still fades (or plays silent after its fade) would go on
    // at that volume: the tune starts over at full volume instead.
    if (_sound.IsPlaying())
        _sound.Stop();
    _sound.SetSample(kShowMusic);
    // The music lasts as long as the show, however long the scene lets it run.
    _sound.SetLooping(true);
    _sound.SetState(slPlay);
}

// Unlike the end of a stopping show, Clear cuts the tune at once instead of fading it.
void CFireworks::Clear()
{
    _rockets.clear();
    _bursts = 0;
    _stopping = false;
    _finished = 0;
    if (_sound.IsPlaying())
        _sound.Stop();
}

void CFireworks::Update()
{
    _sound.Update();
    for (FireworkRocket& rocket : _rockets)
    {
        // The countdown ticks before the state switch, so a rocket launched in this call starts
        // counting on the next one.
        if (rocket.timer_on && !rocket.timer_paused && rocket.countdown > 0)
            --rocket.countdown;
        switch (rocket.state)
        {
        case FireworkRocket::rsNew:
            Launch(rocket);
            break;
        case FireworkRocket::rsWaiting:
            // A waiting rocket starts flying, with the fly sound, once its countdown reaches 0.
            if (rocket.timer_on && rocket.countdown == 0)
            {
                PlaySample(kFlySound);
                rocket.state = FireworkRocket::rsFlying;
            }
            break;
        case FireworkRocket::rsFlying:
            Fly(rocket);
            break;
        case FireworkRocket::rsBursting:
            // The burst is over when its emitter is gone from the particle set.
            if (!rocket.particles || !rocket.particles->HasEmitter(rocket.emitter_id))
                EndBurst(rocket);
            break;
        default:
            break;
        }
    }
}

void CFireworks::Launch(FireworkRocket& rocket)
{
    const int w = g_Engine->GetScreenWidth();
    const int h = g_Engine->GetScreenHeight();
    // The start is anywhere across the screen width plus 10 pixels on each side, 10 below the
    // bottom. The target is at least 100 from each side and lies between 100 from the top and 300
    // from the bottom, e.g. 100 to 468 on a 768-high screen.
    rocket.x = static_cast<float>(RandomInt(-10, w + 10));
    rocket.y = static_cast<float>(h + 10);
    rocket.target_y = static_cast<float>(RandomInt(100, h - 300));
    rocket.target_x = static_cast<float>(RandomInt(100, w - 100));
    // The velocity is the unit direction times a speed of 7 to 10 pixels per call.
    rocket.speed = RandomFloat(7.0f, 10.0f);
    const FloatPoint dir =
        NormalizeVector(FloatPoint{rocket.target_x - rocket.x, rocket.target_y - rocket.y});
    rocket.vx = dir.x * rocket.speed;
    rocket.vy = dir.y * rocket.speed;
    // The wait is 0 to 100 calls, and a fresh particle set carries the tail from the start point.
    rocket.countdown = RandomInt(0, 100);
    rocket.timer_on = true;
    rocket.timer_paused = false;
    rocket.particles = std::make_shared<CPyro2>();
    rocket.emitter_id =
        rocket.particles->AddEmitter(kTailEffect, static_cast<int>(rocket.x), static_cast<int>(rocket.y));
    rocket.state = FireworkRocket::rsWaiting;
}

void CFireworks::Fly(FireworkRocket& rocket)
{
    // Example: with speed 8 and 5 pixels left, the rocket snaps onto the target and bursts.
    const float d = std::hypot(rocket.target_x - rocket.x, rocket.target_y - rocket.y);
    if (d <= rocket.speed)
    {
        // The last step lands on the point itself, so the burst never overshoots it.
        rocket.x = rocket.target_x;
        rocket.y = rocket.target_y;
        // The tail emitter is replaced by the burst emitter, whose id Update then watches.
        rocket.particles->KillEmitter(rocket.emitter_id);
        rocket.emitter_id = rocket.particles->AddEmitter(kBurstEffect, static_cast<int>(rocket.target_x),
                                                         static_cast<int>(rocket.target_y));
        PlaySample(kBurstSound);
        rocket.state = FireworkRocket::rsBursting;
        return;
    }
    rocket.x += rocket.vx;
    rocket.y += rocket.vy;
    rocket.particles->SetPosAll(rocket.x, rocket.y);
}

void CFireworks::EndBurst(FireworkRocket& rocket)
{
    // _bursts counts every burst that ends, stopping or not; the rocket's particle set is released
    // here.
    ++_bursts;
    rocket.particles.reset();
    if (!_stopping)
    {
        rocket.state = FireworkRocket::rsNew;
        return;
    }
    rocket.state = FireworkRocket::rsDone;
    ++_finished;
    if (!HasRocketsLeft() && _sound.IsPlaying())
        _sound.SetState(slFadeOut);
}

void CFireworks::Render()
{
    // Waiting rockets are not drawn, so their tail shows only once they fly.
    if (!HasRocketsLeft())
        return;
    for (FireworkRocket& rocket : _rockets)
        if ((rocket.state == FireworkRocket::rsFlying || rocket.state == FireworkRocket::rsBursting) &&
            rocket.particles)
            rocket.particles->Render();
}
