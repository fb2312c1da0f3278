#pragma once

#include <stdexcept>
#include <string>

#include <unistd.h>

#include "Engine/engine_core.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_texture.h"
#include "Engine/ulk.h"
#include "Gui/gui_sound.h"
#include "Project/Basis/Resource.h"
#include "Project/Config/GameCfg.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/Graph/Effect.h"
#include "Project/Graph/GraphObj.h"
#include "Project/Statistics/User.h"

// The globals a level's fields play on, built in the start-up order over the assembled game folder, for
// programs that play levels without the game: a headless engine on the software renderer, the package, a
// silent sound keeper, the stores, the game configuration read from its file, the five picture bases, the
// ball types and the player record. The level configuration is left to the caller, which reads one per
// level. The process works from the game folder from then on. Throws std::runtime_error when the folder
// or the engine is missing, and whatever the readers throw on a broken file.
class HeadlessGame : ulk::noncopyable
{
public:
    // `windowed`: the engine opens a window and its renderer as the game does (benchmarks measuring what a
    // player's machine draws), not the offscreen picture.
    explicit HeadlessGame(const std::string& game_dir, bool windowed = false)
        : _in_folder(EnterFolder(game_dir)), _engine(g_Engine, "the engine"),
          _engine_ready(StartEngine(*_engine, windowed)), _files(g_FileSystem, "the file system", "Data.pak"),
          _textures(g_TextureCacher, "the texture cache"),
          _sound_keeper(g_SoundKeeper, "the sound keeper", plat::Audio::Mode::Null),
          _sound_manager(g_SoundManager, "the sound manager"), _resources(g_Resources, "the resource store"),
          _bonus_credits(g_BonusCredits, "the bonus credit store"),
          _game_cfg(g_GameCfg, "the game configuration"), _config_read((_game_cfg->Load(), true)),
          _effect_counter(g_EffectCounter, "the effect counter"),
          _balls_base(g_BallsBase, "the balls base", kBallsBaseFile),
          _tiles_base(g_TilesBase, "the tiles base", kTilesBaseFile),
          _locks_base(g_LocksBase, "the locks base", kLocksBaseFile),
          _boxes_base(g_BoxesBase, "the boxes base", kBoxesBaseFile),
          _walls_base(g_WallsBase, "the walls base", kWallsBaseFile),
          _balls_depot(g_BallsDepot, "the ball types"), _user(g_User, "the player record")
    {
    }

    CEngineCore& Engine() const { return *_engine; }
    CGameCfg& GameCfg() const { return *_game_cfg; }

private:
    static bool EnterFolder(const std::string& game_dir)
    {
        if (chdir(game_dir.c_str()) != 0)
            throw std::runtime_error("no game folder at " + game_dir);
        return true;
    }

    static bool StartEngine(CEngineCore& engine, bool windowed)
    {
        if (!(windowed ? engine.Init("Kelmirane", "Kelmirane", true) : engine.InitHeadless()))
            throw std::runtime_error("no headless engine");
        return true;
    }

    bool _in_folder;
    ulk::global_slot<CEngineCore, IEngineCore> _engine;
    bool _engine_ready;
    ulk::global_slot<CFileSystem> _files;
    ulk::global_slot<CTextureCacher> _textures;
    ulk::global_slot<CSoundKeeper, ISoundKeeper> _sound_keeper;
    ulk::global_slot<CSoundManager> _sound_manager;
    ulk::global_slot<CResourceStore> _resources;
    ulk::global_slot<CBonusCreditStore> _bonus_credits;
    ulk::global_slot<CGameCfg> _game_cfg;
    bool _config_read;
    ulk::global_slot<CEffectCounter> _effect_counter;
    ulk::global_slot<CGraphObjBase> _balls_base;
    ulk::global_slot<CGraphObjBase> _tiles_base;
    ulk::global_slot<CGraphObjBase> _locks_base;
    ulk::global_slot<CGraphObjBase> _boxes_base;
    ulk::global_slot<CGraphObjBase> _walls_base;
    ulk::global_slot<BallsDepot> _balls_depot;
    ulk::global_slot<CUser> _user;
};
