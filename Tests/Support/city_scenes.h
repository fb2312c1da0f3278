#pragma once

#include <memory>

#include "Engine/engine_core.h"
#include "Engine/engine_pyro2.h"
#include "Engine/ulk.h"
#include "Game/game_game.h"
#include "Hud/hud_hints.h"
#include "Menu/menu_city.h"
#include "Menu/menu_selector.h"
#include "Project/Basis/Promotions.h"
#include "Project/City/City.h"
#include "Project/City/ConstructDepot.h"
#include "Support/scoped_global.h"

// The city and what it plays on, published for the holder's life: the particle system, the construction
// prices and depot, the city view, the hints, the epoch selector and the city scene. Readied by Start as the
// game's start-up readies them, over an engine and a level scene already in place (tests and benchmarks
// alike). The holder destroys the city scene when done with it.
struct CityScenes
{
    // Starts the particles, reads the hints and initialises the city scene last, with the level scene's top
    // panel, pause and help dialogs lent to it. False when the particles or the city fail to load.
    bool Start(IEngineCore& engine, CGameScene& level)
    {
        if (!InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"))
            return false;
        hints.Load();
        city.SetSharedDialogs(&level.GetTopPanel(), &level.GetPauseDialog(), &level.GetHelpDialog());
        return city.Init();
    }

    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
    std::unique_ptr<CConstructionPrices> prices = std::make_unique<CConstructionPrices>();
    ScopedGlobal<CConstructionPrices> usePrices{g_ConstructionPrices, prices.get()};
    CConstructDepot constructs;
    ScopedGlobal<CConstructDepot> useConstructs{g_ConstructDepot, &constructs};
    CCity view;
    ScopedGlobal<CCity> useView{g_City, &view};
    CHintsManager hints;
    ScopedGlobal<CHintsManager> useHints{g_HintsManager, &hints};
    CSelectorScene selector;
    ScopedGlobal<CSelectorScene> useSelector{g_SelectorScene, &selector};
    CCityScene city;
    ScopedGlobal<CCityScene> useCity{g_CityScene, &city};
};
