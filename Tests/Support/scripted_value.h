#pragma once

#include <functional>
#include <string>

#include "Gui/gui_game_indicator.h"

// A game value whose Update runs what the test gives it, counting its calls.
class ScriptedValue : public AGameValue
{
public:
    explicit ScriptedValue(const std::string& name) : AGameValue(name) {}
    void Update() override
    {
        ++updates;
        if (onUpdate)
            onUpdate(*this);
    }

    std::function<void(ScriptedValue&)> onUpdate;
    int updates = 0;
};
