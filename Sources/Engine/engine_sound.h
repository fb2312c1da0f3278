#pragma once

// The sound keeper: samples and music by alias. The engine core pauses and resumes it with the game's
// activation.
class ISoundKeeper
{
public:
    virtual void Pause() = 0;
    virtual void Resume() = 0;

protected:
    virtual ~ISoundKeeper() = default;
};

// Set by the start-up code once the sound keeper exists; nullptr until then.
extern ISoundKeeper* g_SoundKeeper;
