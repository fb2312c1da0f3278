#pragma once

#include "Gui/gui_sound.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/Graph/Effect.h"
#include "Support/fake_sound_keeper.h"
#include "Support/game_folder.h"
#include "Support/published_bases.h"
#include "Support/scoped_global.h"

// The game model over the game's own content, published for the holder's life: the working folder, a sound
// keeper that writes down what it plays, the effect counter, the game and level configurations (the game
// configuration with its defaults until the test loads it), the picture bases, the stores and the ball types.
// A fixture on a headless engine takes it as its second base, after the engine.
struct GameModel
{
    InGameFolder game;
    FakeSoundKeeper sounds;
    ScopedGlobal<ISoundKeeper> useSounds{g_SoundKeeper, &sounds};
    CSoundManager soundManager;
    ScopedGlobal<CSoundManager> useSoundManager{g_SoundManager, &soundManager};
    CEffectCounter counter;
    ScopedGlobal<CEffectCounter> useCounter{g_EffectCounter, &counter};
    CGameCfg config;
    ScopedGlobal<CGameCfg> useConfig{g_GameCfg, &config};
    CLevelCfg level;
    ScopedGlobal<CLevelCfg> useLevel{g_LevelCfg, &level};
    GameBases bases;
    CResourceStore resources;
    ScopedGlobal<CResourceStore> useResources{g_Resources, &resources};
    CBonusCreditStore credits;
    ScopedGlobal<CBonusCreditStore> useCredits{g_BonusCredits, &credits};
    BallsDepot depot;
    ScopedGlobal<BallsDepot> useDepot{g_BallsDepot, &depot};
};
