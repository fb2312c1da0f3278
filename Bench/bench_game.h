#pragma once

#include <functional>
#include <vector>

#include "Engine/engine_animation.h"
#include "Engine/engine_langtext.h"
#include "Engine/ulk.h"
#include "Gui/gui_kinds.h"
#include "Platform/plat_gfx.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Support/headless_game.h"

// The one headless game every benchmark of the program plays on, built on first use over the assembled game
// folder: the engine and the other globals exist once per process.
HeadlessGame& BenchGame();

// What a level's field plays against beyond the shared game: the texts in the first language, the control
// kinds, the animations, the level configuration, the level timer, the move counter and the people rules.
struct LevelModelSlots
{
    bool game_ready = (BenchGame(), true);
    ulk::global_slot<CTextKeeper> text_keeper{g_TextKeeper, "the text keeper"};
    ulk::global_slot<CControlKinds> control_kinds{g_ControlKinds, "the control kinds"};
    ulk::global_slot<CAniCacher> animations{g_AniCacher, "the animation cache"};
    ulk::global_slot<CLevelCfg> level_cfg{g_LevelCfg, "the level configuration"};
    ulk::global_slot<CGameTimer> timer{g_GameTimer, "the level timer"};
    ulk::global_slot<CMoveCounter> moves{g_MoveCounter, "the move counter"};
    ulk::global_slot<CPeople> people{g_People, "the people rules"};

    LevelModelSlots() { text_keeper->SelectLanguage(0); }
};

// The batches one frame draws, copied as the device hands them to SDL.
std::vector<plat::RecordedBatch> RecordFrame(const std::function<void()>& frame);

// Milliseconds, averaged over `times`, to clear the picture, hand those batches straight to SDL and show the
// picture: the frame with nothing of the game between it and SDL.
double ReplayMs(const std::vector<plat::RecordedBatch>& batches, int times);
