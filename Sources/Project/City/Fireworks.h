#pragma once

#include <memory>
#include <vector>

#include "Gui/gui_sound.h"

class CPyro2;

// One rocket of the show: it waits a moment below the screen, rises to a random point trailing sparks,
// bursts there and is gone once its burst has faded. Coordinates are screen pixels.
struct FireworkRocket
{
    enum EState
    {
        rsNew = 0,
        rsWaiting = 1,
        rsFlying = 2,
        rsBursting = 3,
        rsDone = 4
    };

    int state = rsNew;
    // The tail while flying, the burst while bursting; empty between bursts.
    std::shared_ptr<CPyro2> particles;
    int emitter_id = -1;
    float x = 0.0f;
    float y = 0.0f;
    float target_x = 0.0f;
    float target_y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float speed = 0.0f;
    int countdown = 0;
    bool timer_on = false;
    bool timer_paused = false;
};

// The fireworks over the city when an epoch is completed or the bonus construction is built. Rockets rise
// from below the screen and burst at random points; until the show is stopped every rocket that has burst
// goes up again, and once stopped each rocket ends after its burst. The show's music loops from the start
// and fades out as the last rocket ends. A member of the city scene, updated and drawn once per frame;
// the particle library must run while rockets fly.
class CFireworks
{
public:
    // Starts a show of n rockets, dropping whatever an earlier show left.
    void Start(int n);
    // Rockets that have burst go up no more; the show ends as each finishes its burst.
    void Stop() { _stopping = true; }
    // Drops every rocket, their sparks with them, and silences the tune at once: the scene goes away in the
    // middle of a show (the window closed during an epoch's fireworks), before the particle library does.
    void Clear();
    bool IsStopping() const { return _stopping; }

    void Update();
    // After the city is drawn: the tails and bursts of the rockets in the air.
    void Render();

    // False once every rocket has ended after the show was stopped.
    bool HasRocketsLeft() const { return _finished < static_cast<int>(_rockets.size()); }
    // Bursts over since the show started, relaunched rockets included.
    int GetBursts() const { return _bursts; }
    const std::vector<FireworkRocket>& GetRockets() const { return _rockets; }

private:
    void Launch(FireworkRocket& rocket);
    void Fly(FireworkRocket& rocket);
    void EndBurst(FireworkRocket& rocket);

    std::vector<FireworkRocket> _rockets;
    CSoundLoop _sound;
    bool _stopping = false;
    int _finished = 0;
    int _bursts = 0;
};
