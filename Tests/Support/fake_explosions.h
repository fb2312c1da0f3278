#pragma once

#include <string>
#include <vector>

#include "Game/game_explosions.h"
#include "Support/scoped_global.h"

// An explosion manager that writes down what it was asked to start, published as the level's for the
// fake's life.
class FakeExplosions : public IExplosionManager
{
public:
    struct Started
    {
        std::string alias;
        float x = 0.0f;
        float y = 0.0f;
    };

    void Start(const std::string& alias, float x, float y) override { started.push_back({alias, x, y}); }

    std::vector<Started> started;

private:
    ScopedGlobal<IExplosionManager> _use{g_LevelExplosions, this};
};
