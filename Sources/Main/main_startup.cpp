#include "Main/main_startup.h"

#include "Engine/engine_animation.h"
#include "Engine/engine_core.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_input.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_texture.h"
#include "Gui/gui_game_indicator.h"
#include "Gui/gui_kinds.h"
#include "Gui/gui_notice.h"
#include "Gui/gui_sound.h"
#include "Game/game_explosions.h"
#include "Game/game_game.h"
#include "Hud/hud_hints.h"
#include "Project/Config/Settings.h"
#include "Menu/menu_city.h"
#include "Menu/menu_menu.h"
#include "Menu/menu_selector.h"
#include "Project/City/City.h"
#include "Project/Basis/Promotions.h"
#include "Project/Basis/Resource.h"
#include "Project/City/ConstructDepot.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/Graph/Effect.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Project/Graph/GraphObj.h"
#include "Project/Statistics/GameValues.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"

namespace
{

// The log is the first object of the game and the last to go, so every later destructor can still log.
bool StartLog()
{
    GetLog();
    return true;
}

} // namespace

CGlobalObjects::CGlobalObjects()
    : _engine((StartLog(), g_Engine), "the engine"), _particles(g_ParticleSystem, "the particle system"),
      _mouse(g_Mouse, "the mouse"), _keyboard(g_Keyboard, "the keyboard"),
      _joystick(g_Joystick, "the joystick"), _files(g_FileSystem, "the file system"),
      _textures(g_TextureCacher, "the texture cache"), _text_keeper(g_TextKeeper, "the text keeper"),
      _control_kinds(g_ControlKinds, "the control kinds"), _animations(g_AniCacher, "the animation cache"),
      _sound_keeper(g_SoundKeeper, "the sound keeper"), _game_values(g_GameValuesStorage, "the game values"),
      _game_value_set(CreateGameValues()), _sound_manager(g_SoundManager, "the sound manager"),
      _resources(g_Resources, "the resource store"), _bonus_credits(g_BonusCredits, "the bonus credit store"),
      _construction_prices(g_ConstructionPrices, "the construction prices"),
      _promotions(g_Promotions, "the promotions"), _game_cfg(g_GameCfg, "the game configuration"),
      _level_cfg(g_LevelCfg, "the level configuration"),
      _effect_counter(g_EffectCounter, "the effect counter"),
      _balls_base(g_BallsBase, "the balls base", kBallsBaseFile),
      _tiles_base(g_TilesBase, "the tiles base", kTilesBaseFile),
      _locks_base(g_LocksBase, "the locks base", kLocksBaseFile),
      _boxes_base(g_BoxesBase, "the boxes base", kBoxesBaseFile),
      _walls_base(g_WallsBase, "the walls base", kWallsBaseFile), _game_timer(g_GameTimer, "the level timer"),
      _move_counter(g_MoveCounter, "the move counter"), _people(g_People, "the people rules"),
      _balls_depot(g_BallsDepot, "the ball types"), _hints_manager(g_HintsManager, "the hints manager"),
      _hiscores(g_Hiscores, "the hiscores"), _profiles(g_Profiles, "the profiles"),
      _user(g_User, "the player record"), _construct_depot(g_ConstructDepot, "the construction depot"),
      _city(g_City, "the city view"), _notices(g_NoticeBoard, "the notice board"),
      _game_scene(g_GameScene, "the level play scene"), _city_scene(g_CityScene, "the city scene"),
      _menu_scene(g_MenuScene, "the menu scene"), _selector_scene(g_SelectorScene, "the selector scene"),
      _shop_info(g_ShopInfo, "the shop", _city_scene->GetShop()),
      _game_variables(g_GameVariables, "the game variables"), _settings(g_Settings, "the settings")
{
    RegisterGameVariables();
    // A new player or game reaches the menu, the selector, the level and the city, in that order.
    for (IUserListener* scene : SceneListeners())
        _user->AddListener(scene);
}

CGlobalObjects::~CGlobalObjects()
{
    for (IUserListener* scene : SceneListeners())
        _user->RemoveListener(scene);
    // A level's explosions may still run emitters of the particle library, which goes before the scenes.
    DestroyExplosionManager();
}

std::array<IUserListener*, 4> CGlobalObjects::SceneListeners() const
{
    return {_menu_scene.get(), _selector_scene.get(), _game_scene.get(), _city_scene.get()};
}

void RegisterGameVariables()
{
    // Test mode and where it starts: set from the command line.
    g_GameVariables->RegisterBool("test_mode", false);
    g_GameVariables->RegisterInt("init_level", 0);
    g_GameVariables->RegisterInt("init_bonus_level", -1);
    g_GameVariables->RegisterInt("init_episode", -999);
    // The level to play and whether it is the episode's last, published by the application.
    g_GameVariables->RegisterString("cur_level_file", "");
    g_GameVariables->RegisterBool("is_last_level", false);
    // Who called the city and how it opens (3: the relax view, anything else: the shop).
    g_GameVariables->RegisterString("city_caller_scene", "");
    g_GameVariables->RegisterInt("city_start_state", 0);
}
