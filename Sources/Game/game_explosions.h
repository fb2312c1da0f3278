#pragma once

#include <string>

// Plays the short effects of a level by alias (a ball, lock, box, wall or tile layer breaking, a bonus
// acting) at a point of the screen. One exists while a level is loaded; the level play scene owns it.
class IExplosionManager
{
public:
    virtual ~IExplosionManager() = default;

    // Starts the explosion of that alias at the screen point; nothing for an empty alias.
    virtual void Start(const std::string& alias, float x, float y) = 0;
};

// Stand-in until the level play scene exists: the level's explosion manager, null while none runs (so far
// always, in the game; tests point it at a recording fake), and the call the level's pictures make when
// something breaks.
extern IExplosionManager* g_LevelExplosions;

// The explosion of that alias at the point, when a level's explosion manager runs; nothing otherwise.
void ExplodeInLevel(const std::string& alias, float x, float y);
