#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Engine/engine_animation.h"
#include "Engine/engine_langtext.h"
#include "Engine/ulk.h"
#include "Game/game_game.h"
#include "Gui/gui_kinds.h"
#include "Gui/gui_scene.h"
#include "Platform/plat_gfx.h"
#include "Project/Basis/Promotions.h"
#include "Project/Config/LevelCfg.h"
#include "Project/Config/Settings.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Project/Statistics/GameValues.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Support/fake_input.h"
#include "Support/frame_replay.h"
#include "Support/headless_game.h"
#include "Support/temp_dir.h"

// The one headless game every benchmark of the program plays on, built on first use over the assembled game
// folder: the engine and the other globals exist once per process. With KEL_BENCH_WINDOW=1 its engine opens a
// window and renderer as the game does (under Xvfb: OpenGL, or the software renderer with
// SDL_RENDER_DRIVER=software); otherwise it draws on an offscreen picture with the software renderer.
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

// The level play scene initialised over the shared game with everything it plays against, the player record
// holding a new game at the first level, not yet entered. The files the game writes (settings, profiles,
// hiscores) go to a folder of its own, and a fake mouse and keyboard stand still unless a benchmark moves
// them.
struct LevelSceneSlots
{
    LevelSceneSlots();
    ~LevelSceneSlots();

    LevelModelSlots model;
    TempDir dir;
    ulk::global_slot<CGameValuesStorage> store{g_GameValuesStorage, "the game values store"};
    std::vector<std::unique_ptr<AGameValue>> values = CreateGameValues();
    ulk::global_slot<CPromotions> promotions{g_Promotions, "the promotions"};
    ulk::global_slot<CHiscores> hiscores{g_Hiscores, "the hiscores", dir.File("Hiscores.xml")};
    ulk::global_slot<CProfiles> profiles{g_Profiles, "the profiles", dir.File("Profiles.xml")};
    ulk::global_slot<CVariableRegistry> variables{g_GameVariables, "the game variables"};
    ulk::global_slot<CSettings> settings{g_Settings, "the settings", dir.File("Config.xml")};
    FakeInput input;
    ulk::global_slot<CGameScene, IGameScene> scene{g_GameScene, "the level play scene"};
};

// One whole tick of a scene as the game's loop runs it at 60 frames a second: its frame drawn and shown, then
// what it does after the frame.
void TickScene(AScene& scene);

// Milliseconds, averaged over `times`, to clear the picture, hand those batches straight to SDL and show the
// picture: the frame with nothing of the game between it and SDL.
double ReplayMs(const std::vector<plat::RecordedBatch>& batches, int times);

// What one frame handed the renderer, apart for pictures copied without blending and blended ones.
struct FrameCounts
{
    plat::Gfx::Tally copied;
    plat::Gfx::Tally blended;
};
FrameCounts CountFrame(const std::function<void()>& frame);

// This thread's CPU time in milliseconds: what a frame costs the game's own thread, whatever the renderer
// leaves to other threads or waits for.
double ThreadCpuMs();

// A bare SDL program beside the game: its own window and renderer, opened as the game opens them (or an
// offscreen picture when the bench game has none), drawing a frame of the same counts each time: as many
// draw calls and quads covering as many pixels, copied and blended, from two prepared pictures, then showing
// it. Nothing of the game runs in it.
class BareSdl
{
public:
    BareSdl();
    ~BareSdl();
    BareSdl(const BareSdl&) = delete;
    BareSdl& operator=(const BareSdl&) = delete;

    // This thread's CPU milliseconds for one such frame, the median of `times`.
    double FrameMs(const FrameCounts& counts, int times);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// Runs `frame` (one whole tick of a scene, shown) for every iteration of the state, timed on this thread's
// CPU clock, then draws its counts bare, and reports: the median game frame's milliseconds and share of the
// 16 ms tick, the bare frame's, their ratio, and the frame's counts.
void MeasureAgainstBare(benchmark::State& state, const std::function<void()>& frame);
