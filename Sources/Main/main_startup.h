#pragma once

#include <array>
#include <memory>
#include <vector>

#include "Engine/ulk.h"

class AGameValue;
class BallsDepot;
class CAniCacher;
class CBonusCreditStore;
class CConstructionPrices;
class CConstructDepot;
class CControlKinds;
class CEngineCore;
class CFileSystem;
class CEffectCounter;
class CGameCfg;
class CGameValuesStorage;
class CGameScene;
class IGameScene;
class CHiscores;
class CHintsManager;
class CCity;
class CCityScene;
class CCityShopInfo;
class CMenuScene;
class CNoticeBoard;
class CSelectorScene;
class IShopInfo;
class IUserListener;
class CProfiles;
class CGraphObjBase;
class CJoystick;
class CKeyboard;
class CLevelCfg;
class CMouse;
class CMoveCounter;
class CGameTimer;
class CPeople;
class CParticleSystem;
class CPromotions;
class CResourceStore;
class CSettings;
class CSoundKeeper;
class CSoundManager;
class CTextKeeper;
class CTextureCacher;
class CUser;
class CVariableRegistry;
class IEngineCore;
class IJoystick;
class IKeyboard;
class IMouse;
class ISoundKeeper;

// The game's long-lived objects, built inside the first stage of the program so a failure is logged and
// reported. Each lives in a slot that publishes it through its global while it exists: the members are
// built in the order they are declared here and destroyed in reverse, also when a later one throws while
// the set is being built, so a failed start leaves every global empty.
class CGlobalObjects : ulk::noncopyable
{
public:
    CGlobalObjects();
    ~CGlobalObjects();

    CEngineCore& Engine() { return *_engine; }

private:
    std::array<IUserListener*, 4> SceneListeners() const;

    ulk::global_slot<CEngineCore, IEngineCore> _engine;
    // The particle library draws on the engine's device, so it stops before the engine goes.
    ulk::global_slot<CParticleSystem> _particles;
    ulk::global_slot<CMouse, IMouse> _mouse;
    ulk::global_slot<CKeyboard, IKeyboard> _keyboard;
    ulk::global_slot<CJoystick, IJoystick> _joystick;
    ulk::global_slot<CFileSystem> _files;
    // Textures live on the engine's device, so the cache comes after the engine and goes before it.
    ulk::global_slot<CTextureCacher> _textures;
    // Reads "Languages.xml": the first object that can fail on a missing file.
    ulk::global_slot<CTextKeeper> _text_keeper;
    ulk::global_slot<CControlKinds> _control_kinds;
    ulk::global_slot<CAniCacher> _animations;
    ulk::global_slot<CSoundKeeper, ISoundKeeper> _sound_keeper;
    ulk::global_slot<CGameValuesStorage> _game_values;
    // The values register themselves in the store, so they come right after it and go before it. They read
    // the game model only when an indicator renders, never while they are built.
    std::vector<std::unique_ptr<AGameValue>> _game_value_set;
    ulk::global_slot<CSoundManager> _sound_manager;
    // The game model: the player's stores, the construction prices and the title ladder; the configurations
    // with their defaults (the game configuration is read later, before the language), the effect counter,
    // the five picture bases, which load their samples now, the ball types, which give the bonus thresholds
    // to the credit store, and the player record. Every file is read now, so a missing or broken one fails
    // the start.
    ulk::global_slot<CResourceStore> _resources;
    ulk::global_slot<CBonusCreditStore> _bonus_credits;
    ulk::global_slot<CConstructionPrices> _construction_prices;
    ulk::global_slot<CPromotions> _promotions;
    ulk::global_slot<CGameCfg> _game_cfg;
    ulk::global_slot<CLevelCfg> _level_cfg;
    ulk::global_slot<CEffectCounter> _effect_counter;
    ulk::global_slot<CGraphObjBase> _balls_base;
    ulk::global_slot<CGraphObjBase> _tiles_base;
    ulk::global_slot<CGraphObjBase> _locks_base;
    ulk::global_slot<CGraphObjBase> _boxes_base;
    ulk::global_slot<CGraphObjBase> _walls_base;
    // The level timer and the move counter live for the whole run; the level scene binds them to its panels.
    ulk::global_slot<CGameTimer> _game_timer;
    ulk::global_slot<CMoveCounter> _move_counter;
    ulk::global_slot<CPeople> _people;
    ulk::global_slot<BallsDepot> _balls_depot;
    // Every hint of the game, read once the engine runs and before the profiles, which say what was seen.
    ulk::global_slot<CHintsManager> _hints_manager;
    // The player's files: built empty here, read once the engine runs and saved at shut-down.
    ulk::global_slot<CHiscores> _hiscores;
    ulk::global_slot<CProfiles> _profiles;
    ulk::global_slot<CUser> _user;
    // The construction types and the city view, built empty; the city scene reads their files when it
    // starts.
    ulk::global_slot<CConstructDepot> _construct_depot;
    ulk::global_slot<CCity> _city;
    // What every scene may have to tell the player, built empty; the menu loads its dialog.
    ulk::global_slot<CNoticeBoard> _notices;
    // The scenes, built empty; the application initialises them once the engine runs.
    ulk::global_slot<CGameScene, IGameScene> _game_scene;
    ulk::global_slot<CCityScene> _city_scene;
    ulk::global_slot<CMenuScene> _menu_scene;
    ulk::global_slot<CSelectorScene> _selector_scene;
    // What the levels read of the city scene's shop: music, backgrounds and help pages.
    ulk::global_slot<CCityShopInfo, IShopInfo> _shop_info;
    ulk::global_slot<CVariableRegistry> _game_variables;
    // Last: the settings read their file on first use, once the engine and the text keeper run.
    ulk::global_slot<CSettings> _settings;
};

// Registers the game variables through which the scenes pass parameters to each other, with their defaults.
void RegisterGameVariables();
