#pragma once

// The running game a drawing loader needs, built once per fuzzing process over the process's own loose copy
// of the game folder: the headless game's engine and stores, the animation cache, the texts and the
// control kinds of the dialogs, the mouse and keyboard the target moves, the construction depot and the
// particle library (started from the game's own effects unless the target reads its own). Kept to the end
// of the process: libFuzzer leaves through exit() at any point of a run.
#include <string>

#include "Engine/engine_animation.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_pyro2.h"
#include "Engine/ulk.h"
#include "Gui/gui_kinds.h"
#include "Project/City/ConstructDepot.h"
#include "Support/fake_input.h"
#include "Support/headless_game.h"
#include "Support/manual_clock.h"
#include "fuzz_folder.h"

namespace fuzz
{

inline const char* const kParticleFile = "Settings\\Particles.xml";

struct World
{
    explicit World(const std::string& target)
        : useClock(clock), folder(MakeProcessFolder(target)),
          mirrored((MirrorGame(KEL_GAME_DIR, folder), true)), game(folder)
    {
        text->SelectLanguage(0);
    }

    // One frame of a 30 Hz game drawn around `draw`.
    template <typename Draw> void Frame(Draw draw)
    {
        clock.Advance(33);
        if (!game.Engine().BeginScene())
            __builtin_trap();
        draw();
        game.Engine().EndScene();
    }

    // The frames' time moves by whole frames, whatever the speed of the machine.
    ManualClock clock;
    ScopedClock useClock;
    std::string folder;
    bool mirrored;
    HeadlessGame game;
    ulk::global_slot<CAniCacher> animations{g_AniCacher, "the animation cache"};
    ulk::global_slot<CTextKeeper> text{g_TextKeeper, "the text keeper"};
    ulk::global_slot<CControlKinds> kinds{g_ControlKinds, "the control kinds"};
    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
    ulk::global_slot<CConstructDepot> depot{g_ConstructDepot, "the construction depot"};
    FakeInput input;
};

} // namespace fuzz
