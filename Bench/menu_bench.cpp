// Cost of one tick of the main menu as the game shows it after start-up to a player who has a profile: the
// main panel over the player's city, its background and constructions running, every scene of the game
// initialised beside it as the start-up leaves them, drawn (the software renderer offscreen, or the game's
// own window and renderer with KEL_BENCH_WINDOW=1 under a display). Reported against a bare SDL program
// drawing the same counts, on this thread's CPU clock.
#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "Engine/engine_core.h"
#include "Engine/ulk.h"
#include "Menu/menu_menu.h"
#include "Support/city_scenes.h"
#include "bench_game.h"

namespace
{

// The menu on its main panel, over the city and the level scene that lends the city its panels.
struct MenuRig : LevelSceneSlots
{
    CityScenes city;
    ulk::global_slot<CMenuScene> menu{g_MenuScene, "the main menu"};

    MenuRig()
    {
        // The player's profile, read back as the start-up reads it: no game saved in it yet.
        profiles->AddProfile("Ann");
        g_User->LoadFromProfile(profiles->GetProfile("Ann"), "current_game");
        if (!city.Start(BenchGame().Engine(), *scene) || !menu->Init())
        {
            std::fprintf(stderr, "menu_bench: the city or the menu did not initialise\n");
            std::abort();
        }
        // The mouse rests in the top-left corner, above the city: nothing under it lights up or scrolls.
        input.mouse.MoveTo(0, 0);
        menu->OnEnter();
        for (int frame = 0; frame < 2000 && !Settled(); ++frame)
            Tick();
        if (!Settled())
        {
            std::fprintf(stderr, "menu_bench: the menu never settled on its main panel\n");
            std::abort();
        }
    }
    ~MenuRig()
    {
        menu->OnLeave();
        menu->Destroy();
        city.city.Destroy();
    }

    bool Settled() const { return menu->GetMode() == CMenuScene::mmMain && menu->GetCrossState() == 0; }

    // One whole tick of the menu, shown.
    void Tick() { TickScene(*menu); }
};

void BM_MenuAgainstBare(benchmark::State& state)
{
    MenuRig rig;
    MeasureAgainstBare(state, [&] { rig.Tick(); });
}

} // namespace

BENCHMARK(BM_MenuAgainstBare)->Iterations(300)->Unit(benchmark::kMillisecond);
