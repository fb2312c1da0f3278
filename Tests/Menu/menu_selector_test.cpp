/*
 * Checks the epoch selector scene against the game's real content on a headless engine. The
 * fixture publishes its own depot, city view, city scene and selector through the engine's
 * globals, loads the shop, and initialises the selector last. Each test calls one Prepare method
 * to set the rows, buttons and exit aliases. It then calls OnEnter and runs frames by hand through
 * SelectorFrame, reading visibility and alpha straight off the dialog's controls. Fade and ring
 * timings are checked frame by frame, so the per-frame alpha steps are part of what is pinned
 * here.
 */
#include "Menu/menu_selector.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/plat_keys.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_button.h"
#include "Gui/gui_label.h"
#include "Project/Statistics/EpisodeProgress.h"
#include "Menu/menu_city.h"
#include "Menu/menu_menu.h"
#include "Project/City/City.h"
#include "Project/City/ConstructDepot.h"
#include "Support/game_scene_fixture.h"
#include "Support/log_watch.h"

namespace
{

using Selector = CSelectorScene;

// The selector over the game's content on a headless engine, with the player "Ann" of the level scene's
// fixture and a city scene whose shop says whether every epoch is built. Frames run by hand.
class SelectorTest : public GameSceneFixture
{
protected:
    // Order matters: the base fixture comes first, then the particle library that row effects use,
    // then the depot, view and shop, and only then the selector's Init, which fails the test if it
    // returns false.
    void SetUp() override
    {
        GameSceneFixture::SetUp();
        ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
        constructs.Load();
        view.Reset();
        CXMLFile shopFile("Settings\\Shop.xml");
        city.GetShop().Load(shopFile.SelectNode("//Shop"));
        ASSERT_TRUE(selector.Init());
    }
    // Undoes SetUp in reverse, selector before view, before the base fixture goes away.
    void TearDown() override
    {
        selector.Destroy();
        view.Destroy();
        GameSceneFixture::TearDown();
    }

    CSelectEpochDialog& Dialog() { return selector.GetDialog(); }
    bool Visible(const std::string& id) { return Dialog().GetControl(id)->IsVisible(); }
    // Image controls report their sprite's frame-0 alpha; any other id is read as a label, so an
    // id that is neither fails inside GetControl.
    int Alpha(const std::string& id)
    {
        if (auto* image = Dialog().FindControl<CMenuImage>(id))
            return static_cast<int>(image->GetSprite().GetAlpha(0));
        return static_cast<int>(Dialog().GetControl<CMenuLabel>(id)->GetLabel().GetAlpha());
    }
    // Builds a row's control id, e.g. Id("ID_EPOCH_BUTTON_", 2) gives "ID_EPOCH_BUTTON_2".
    static std::string Id(const char* prefix, int epoch) { return prefix + std::to_string(epoch); }

    // Every epoch of the shop bought, or none.
    void BuildWholeCity(bool built)
    {
        // Keyed by construct id, so a construct listed under two epochs is marked once; with built
        // false the loop condition stops at once and the shop syncs with an empty table.
        std::map<int, ConstructionState> table;
        const CShop& shop = city.GetShop();
        for (std::size_t e = 0; built && e < shop.GetEpochCount(); ++e)
            for (std::size_t i = 0; i < shop.GetConstructCount(e); ++i)
                table[shop.GetConstruct(e, i).id].bought = true;
        city.GetShop().SyncWithUser(table);
    }

    // Saves the player's game as the start of an epoch, at a level of the first episode.
    void SaveEpochStart(int epoch, int at_level)
    {
        // A copy of the player's slot, so the live slot keeps its own epoch and level; only the
        // saved game under the epoch's start name is changed.
        CGameSlot slot = user.GetSlot();
        slot.epoch = epoch;
        slot.episode = 0;
        slot.level = at_level;
        slot.game_state = ugsPlaying;
        slot.play_state = upsInCity;
        profiles.GetProfile("Ann").SetGame(slot, GetEpochStartSlot(epoch));
    }

    void SelectorFrame()
    {
        // Every fake sound is marked stopped before each frame.
        for (auto& entry : sounds.states)
            entry.second = csStopped;
        // Each frame advances the clock by 16 ms.
        clock.Advance(16);
        ASSERT_TRUE(engine.BeginScene());
        selector.OnFrame();
        ASSERT_TRUE(engine.EndScene());
        selector.AfterFrame();
        // The press is cleared after one frame, so a click is seen on that frame only.
        input.mouse.left_pressed = false;
    }
    // Tests the condition before each frame and once more after the last: an already true
    // condition runs no frame, and false is returned only after limit frames.
    template <typename Condition> bool Until(Condition condition, int limit = 1000)
    {
        for (int frame = 0; frame < limit; ++frame)
        {
            if (condition())
                return true;
            SelectorFrame();
        }
        return condition();
    }
    // Enters the scene and waits until the player may choose.
    void EnterAndWait()
    {
        selector.OnEnter();
        // ASSERT_TRUE in a void helper only leaves the helper; the calling test goes on after a
        // failure here.
        ASSERT_TRUE(Until([&] { return selector.GetMode() == Selector::smChoose; }));
    }
    void Click(const std::string& id)
    {
        // ClickWith gets the frame runner so the press and release happen over real selector
        // frames.
        ClickWith(Dialog(), id, [this] { SelectorFrame(); });
    }
    bool Ended() const { return selector.GetExitCode() == seNextScene; }

    // Each ScopedGlobal is declared just after the object it publishes, so it is built after that
    // object and destroyed before it.
    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
    CConstructDepot constructs;
    ScopedGlobal<CConstructDepot> useConstructs{g_ConstructDepot, &constructs};
    CCity view;
    ScopedGlobal<CCity> useView{g_City, &view};
    CCityScene city;
    ScopedGlobal<CCityScene> useCity{g_CityScene, &city};
    CSelectorScene selector;
    ScopedGlobal<CSelectorScene> useSelector{g_SelectorScene, &selector};
};

TEST_F(SelectorTest, EachCallerSetsUpTheRowsButtonsAndWayOn)
{
    // With a shop of six epochs, lastEpoch is 5 and the whole-city case expects row 6, one past
    // the last epoch, to be selected.
    const int lastEpoch = static_cast<int>(city.GetShop().GetEpochCount()) - 1;
    struct Case
    {
        const char* name;
        int medal;
        int epoch;
        bool allBuilt;
        std::function<void(Selector&)> prepare;
        int selected, previous;
        bool effect;
        std::set<std::string> buttons;
        std::string start;
    };
    // Fields in order are medal, slot epoch, all built, prepare call, selected and previous epoch,
    // effect present, visible buttons, and start alias; e.g. "next epoch" from slot epoch 2
    // selects 2 with 1 as the previous one and starts in "City".
    const std::vector<Case> cases = {
        {"new game", 0, 3, false, &Selector::PrepareNewGame, 0, 0, false, {"ID_BACK", "ID_START"}, "Game"},
        {"next epoch",
         0,
         2,
         false,
         &Selector::PrepareNextEpoch,
         2,
         1,
         true,
         {"ID_MENU", "ID_CONTINUE"},
         "City"},
        {"whole city built",
         0,
         lastEpoch,
         true,
         &Selector::PrepareNextEpoch,
         lastEpoch + 1,
         lastEpoch,
         true,
         {"ID_MENU", "ID_CONTINUE"},
         "Game"},
        {"restart at 0",
         0,
         0,
         false,
         &Selector::PrepareRestart,
         0,
         0,
         true,
         {"ID_MENU", "ID_RESTART"},
         "Game"},
        {"restart at 4",
         0,
         4,
         false,
         &Selector::PrepareRestart,
         4,
         4,
         true,
         {"ID_MENU", "ID_RESTART"},
         "City"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The user, shop and selector persist across cases, so each case sets the medal, epoch and
        // built state afresh.
        user.GetProfileData().w_param_1 = c.medal;
        user.GetSlot().epoch = c.epoch;
        BuildWholeCity(c.allBuilt);
        c.prepare(selector);
        EXPECT_EQ(Dialog().GetEpoch(), c.selected);
        EXPECT_EQ(Dialog().GetPrevEpoch(), c.previous);
        EXPECT_EQ(Dialog().GetEffect() != nullptr, c.effect);
        EXPECT_EQ(selector.GetStartAlias(), c.start);
        EXPECT_EQ(selector.GetBackAlias(), kMenuAlias);
        // Checks all five buttons: each must be visible exactly when the case lists it.
        for (const char* button : {"ID_BACK", "ID_START", "ID_MENU", "ID_CONTINUE", "ID_RESTART"})
            EXPECT_EQ(Visible(button), c.buttons.count(button) == 1) << button;
    }
}

TEST_F(SelectorTest, RowsShowTheReachedEpochsOrTheButtonsOfTheSavedStarts)
{
    // Without a medal: emblems and titles, open up to the current epoch, no buttons.
    user.GetSlot().epoch = 3;
    selector.PrepareRestart();
    // Seven rows, 0 to 6; with slot epoch 3 rows 0 to 3 are open, 4 to 6 locked, and only row 3
    // carries the active ring.
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(Visible(Id("ID_EPOCH_BUTTON_", i)));
        EXPECT_EQ(Visible(Id("ID_EPOCH_DISABLE_", i)), i > 3);
        EXPECT_EQ(Visible(Id("ID_EPOCH_TITLE_DISABLE_", i)), i > 3);
        EXPECT_EQ(Visible(Id("ID_EPOCH_ENABLE_", i)), i <= 3);
        EXPECT_EQ(Visible(Id("ID_EPOCH_TITLE_", i)), i <= 3);
        EXPECT_EQ(Visible(Id("ID_EPOCH_ACTIVE_", i)), i == 3);
    }

    // With a medal: a button per row, enabled at epoch 0 and where a start was saved; no emblems.
    user.GetProfileData().w_param_1 = 1;
    // A start saved for epoch 2 makes row 2's button enabled alongside row 0's.
    SaveEpochStart(2, 5);
    selector.PrepareNewGame();
    EXPECT_TRUE(Dialog().HasChoice());
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Visible(Id("ID_EPOCH_BUTTON_", i)));
        EXPECT_EQ(Dialog().GetControl(Id("ID_EPOCH_BUTTON_", i))->IsEnabled(), i == 0 || i == 2);
        EXPECT_FALSE(Visible(Id("ID_EPOCH_DISABLE_", i)));
        EXPECT_FALSE(Visible(Id("ID_EPOCH_ENABLE_", i)));
        EXPECT_FALSE(Visible(Id("ID_EPOCH_TITLE_", i)));
        EXPECT_FALSE(Visible(Id("ID_EPOCH_TITLE_DISABLE_", i)));
        // A new game with buttons puts the ring on row 0.
        EXPECT_EQ(Visible(Id("ID_EPOCH_ACTIVE_", i)), i == 0);
    }
}

TEST_F(SelectorTest, ANewEpochFadesInTwoAlphaAFrameWithItsEffectAndSample)
{
    user.GetSlot().epoch = 2;
    selector.PrepareNextEpoch();
    // Drains the samples played so far, so the next call sees only what entering plays.
    sounds.TakeSamples();
    selector.OnEnter();
    // The change starts some frames after OnEnter; at that point the new row is still at alpha 0
    // and the old ring at 255.
    ASSERT_TRUE(Until([&] { return Dialog().IsChanging(); }));
    EXPECT_EQ(sounds.TakeSamples(), std::vector<std::string>{"epoch_change"});
    EXPECT_EQ(Alpha("ID_EPOCH_ENABLE_2"), 0);
    EXPECT_EQ(Alpha("ID_EPOCH_ACTIVE_2"), 0);
    EXPECT_EQ(Alpha("ID_EPOCH_ACTIVE_1"), 255);
    // Input comes on the frame after the change started, while the fade still runs.
    SelectorFrame();
    EXPECT_EQ(selector.GetMode(), Selector::smChoose);
    EXPECT_TRUE(Dialog().HasFlags(dfInput));
    // One step of 2: the new row goes 0 to 2 while its locked emblem and the old ring go 255 to
    // 253.
    EXPECT_EQ(Alpha("ID_EPOCH_ENABLE_2"), 2);
    EXPECT_EQ(Alpha("ID_EPOCH_DISABLE_2"), 253);
    EXPECT_EQ(Alpha("ID_EPOCH_ACTIVE_1"), 253);
    EXPECT_EQ(Alpha("ID_EPOCH_ACTIVE_2"), 2);

    // 127 steps take the new epoch to 254 and the old ring to 1; the next one hides what faded out and,
    // changing no alpha, ends the fade and its effect.
    for (int frame = 1; frame < 127; ++frame)
        SelectorFrame();
    // After 127 steps of 2 the new row is at 254 and the old ring at 1, so the change and its
    // effect are still live.
    EXPECT_TRUE(Dialog().IsChanging());
    EXPECT_NE(Dialog().GetEffect(), nullptr);
    EXPECT_EQ(Alpha("ID_EPOCH_ENABLE_2"), 254);
    EXPECT_EQ(Alpha("ID_EPOCH_ACTIVE_1"), 1);
    SelectorFrame();
    EXPECT_FALSE(Dialog().IsChanging());
    EXPECT_EQ(Dialog().GetEffect(), nullptr);
    EXPECT_FALSE(Visible("ID_EPOCH_ACTIVE_1"));
    EXPECT_FALSE(Visible("ID_EPOCH_DISABLE_2"));
    EXPECT_FALSE(Visible("ID_EPOCH_TITLE_DISABLE_2"));
    EXPECT_TRUE(Visible("ID_EPOCH_ENABLE_2"));
    EXPECT_TRUE(Visible("ID_EPOCH_ACTIVE_2"));
    EXPECT_TRUE(sounds.TakeSamples().empty());
}

// A scene shut down while a row's effect burns lets it go with its dialog: the particle library must not
// find it alive when it closes after the last scene.
TEST_F(SelectorTest, ShuttingDownInTheMiddleOfAnEpochsEffectDropsIt)
{
    // Same start as the fade test, but the scene is left and destroyed while the effect is still
    // running.
    user.GetSlot().epoch = 2;
    selector.PrepareNextEpoch();
    selector.OnEnter();
    ASSERT_TRUE(Until([&] { return Dialog().IsChanging(); }));
    ASSERT_NE(Dialog().GetEffect(), nullptr);
    selector.OnLeave();
    selector.Destroy();
    // The effect pointer is gone after Destroy, without any frame having finished the change.
    EXPECT_EQ(Dialog().GetEffect(), nullptr);
}

TEST_F(SelectorTest, TheWholeCityBuiltLightsTheCompletedCityRowAndLeadsToTheNextLevel)
{
    const int lastEpoch = static_cast<int>(city.GetShop().GetEpochCount()) - 1;
    user.GetSlot().epoch = lastEpoch;
    BuildWholeCity(true);
    selector.PrepareNextEpoch();
    // The row one past the last epoch stands for the completed city.
    const std::string row = std::to_string(lastEpoch + 1);
    EXPECT_TRUE(Visible("ID_EPOCH_ACTIVE_" + std::to_string(lastEpoch)));
    EXPECT_TRUE(Visible("ID_EPOCH_DISABLE_" + row));
    EnterAndWait();
    // The move from the last epoch's ring to the completed-city row must finish before the rows
    // are checked.
    ASSERT_TRUE(Until([&] { return !Dialog().IsChanging(); }));
    EXPECT_FALSE(Visible("ID_EPOCH_ACTIVE_" + std::to_string(lastEpoch)));
    EXPECT_TRUE(Visible("ID_EPOCH_ENABLE_" + row));
    EXPECT_TRUE(Visible("ID_EPOCH_ACTIVE_" + row));
    Click("ID_CONTINUE");
    ASSERT_TRUE(Until([&] { return Ended(); }));
    EXPECT_EQ(selector.GetNextSceneAlias(), "Game");
    // Continue from the completed city goes to the level scene with sesNextLevel, not to the city.
    EXPECT_EQ(selector.GetExitState(), sesNextLevel);
}

// The ring moves 5 a frame, so a full move from 255 to 0 takes 51 steps; the 52nd frame hides the
// old ring.
TEST_F(SelectorTest, ChoosingAnEpochMovesTheRingFiveAlphaAFrame)
{
    user.GetProfileData().w_param_1 = 1;
    SaveEpochStart(2, 5);
    selector.PrepareNewGame();
    EnterAndWait();
    Click("ID_EPOCH_BUTTON_2");
    ASSERT_TRUE(Dialog().IsActivating());
    EXPECT_EQ(Dialog().GetEpoch(), 2);
    // The click's release frame took the first step already.
    EXPECT_EQ(Alpha("ID_EPOCH_ACTIVE_0"), 250);
    EXPECT_EQ(Alpha("ID_EPOCH_ACTIVE_2"), 5);
    // 255 to 0 takes 51 steps; the 52nd hides the old ring and ends.
    for (int frame = 1; frame < 51; ++frame)
        SelectorFrame();
    EXPECT_EQ(Alpha("ID_EPOCH_ACTIVE_0"), 0);
    EXPECT_EQ(Alpha("ID_EPOCH_ACTIVE_2"), 255);
    EXPECT_TRUE(Dialog().IsActivating());
    SelectorFrame();
    EXPECT_FALSE(Dialog().IsActivating());
    EXPECT_FALSE(Visible("ID_EPOCH_ACTIVE_0"));

    // A second choice in the middle of a move finishes the first at once.
    Dialog().SelectEpoch(0);
    SelectorFrame();
    Dialog().SelectEpoch(2);
    EXPECT_TRUE(Visible("ID_EPOCH_ACTIVE_2"));
    EXPECT_EQ(Alpha("ID_EPOCH_ACTIVE_2"), 0);
    EXPECT_EQ(Alpha("ID_EPOCH_ACTIVE_0"), 255);
    EXPECT_EQ(Dialog().GetPrevEpoch(), 0);
    // Choosing the epoch already chosen changes nothing.
    Dialog().SelectEpoch(2);
    // Lets the move finish so the repeat choice below starts from rest.
    Until([&] { return !Dialog().IsActivating(); });
    Dialog().SelectEpoch(2);
    EXPECT_FALSE(Dialog().IsActivating());
}

TEST_F(SelectorTest, ANewGameAtASavedEpochPlaysTheLevelAfterTheSavedOne)
{
    user.GetProfileData().w_param_1 = 1;
    // Start saved at level 3 of epoch 2.
    SaveEpochStart(2, 3);
    selector.PrepareNewGame();
    EnterAndWait();
    Click("ID_EPOCH_BUTTON_2");
    Click("ID_START");
    ASSERT_TRUE(Until([&] { return Ended(); }));
    EXPECT_EQ(selector.GetNextSceneAlias(), "City");
    EXPECT_EQ(selector.GetExitState(), sesStartGame);
    // Starting from a saved epoch opens the city with the level scene recorded as its caller.
    EXPECT_EQ(variables.Get<std::string>("city_caller_scene"), "Game");
    EXPECT_EQ(variables.Get<int>("city_start_state"), 4);
    // The game is under way in the city, and saved so.
    const CGameSlot& saved = profiles.GetProfile("Ann").GetGame("current_game");
    EXPECT_EQ(saved.epoch, 2);
    EXPECT_EQ(saved.game_state, ugsPlaying);
    EXPECT_EQ(saved.play_state, upsInCity);

    // The application starts the game data without moving on; the city's continue then goes one level on.
    CEpisodeProgress progress;
    // Episodes must be counted before InitGameData; loading the data keeps level 3, and only
    // GoNextLevel with play_state upsNextLevel moves it to 4.
    ASSERT_TRUE(progress.CountEpisodes());
    ASSERT_TRUE(progress.InitGameData());
    EXPECT_EQ(user.GetSlot().level, 3);
    user.GetSlot().play_state = upsNextLevel;
    progress.GoNextLevel();
    EXPECT_EQ(user.GetSlot().level, 4);
}

TEST_F(SelectorTest, ButtonsLeadToTheirScenes)
{
    struct Case
    {
        const char* name;
        std::function<void(Selector&)> prepare;
        int epoch;
        const char* button;
        std::string next;
        int state;
    };
    const std::vector<Case> cases = {
        {"new game without a medal", &Selector::PrepareNewGame, 3, "ID_START", "Game", sesStartGame},
        {"back from a new game", &Selector::PrepareNewGame, 3, "ID_BACK", "Menu", sesNone},
        {"next epoch", &Selector::PrepareNextEpoch, 2, "ID_CONTINUE", "City", sesNone},
        {"menu after an epoch", &Selector::PrepareNextEpoch, 2, "ID_MENU", "Menu", sesNone},
        {"restart at 0", &Selector::PrepareRestart, 0, "ID_RESTART", "Game", sesStartGame},
        {"restart at 3", &Selector::PrepareRestart, 3, "ID_RESTART", "City", sesStartGame},
        {"menu after the lives ran out", &Selector::PrepareRestart, 3, "ID_MENU", "Menu", sesNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        user.GetSlot().epoch = c.epoch;
        // Cleared for each case, so a value left by an earlier case cannot satisfy the caller
        // check below.
        variables.SetString("city_caller_scene", "");
        c.prepare(selector);
        EnterAndWait();
        // Keys do nothing here.
        selector.OnKeyDown(vkEscape);
        Click(c.button);
        ASSERT_TRUE(Until([&] { return Ended(); }));
        EXPECT_EQ(selector.GetNextSceneAlias(), c.next);
        EXPECT_EQ(selector.GetExitState(), c.state);
        EXPECT_FALSE(Dialog().IsVisible());
        // The city opens in its shop with the level scene as its caller.
        if (c.next == "City" && c.state == sesStartGame)
        {
            EXPECT_EQ(variables.Get<std::string>("city_caller_scene"), "Game");
        }
        // Leaving between cases lets the next case's Prepare and OnEnter start from a fresh scene.
        selector.OnLeave();
    }
}

TEST_F(SelectorTest, TheContentLoadsCleanlyWithItsEffectsAndSample)
{
    // Collects any problem logged while the dialog loads, checked once after loading and again
    // after the samples are read.
    LogWatch watch;
    CSelectEpochDialog dialog;
    {
        CXMLFile file(kDialogsSelectorFile);
        ASSERT_TRUE(dialog.Load(file.SelectNode("//Dialogs/SelectorDialog")));
    }
    EXPECT_TRUE(watch.Problems().empty());
    for (const EpochControlIds& row : g_EpochControlIds)
    {
        // A negative index marks the end of the id table.
        if (row.index < 0)
            break;
        SCOPED_TRACE(row.index);
        for (const char* id :
             {row.button, row.locked, row.open, row.highlight, row.locked_title, row.open_title})
            EXPECT_NE(dialog.FindControl(id), nullptr) << id;
        // Each row names exactly one effect, and its pyro data must yield at least one emitter in
        // a fresh CPyro2.
        ASSERT_EQ(dialog.GetEffects().count(row.effect), 1u);
        CPyro2 pyro;
        pyro.AddEmitter(dialog.GetEffects().at(row.effect).pyro, 0, 0);
        EXPECT_TRUE(pyro.HasEmitters());
    }
    EXPECT_EQ(dialog.GetChangeSound(), "epoch_change");
    CXMLFile samples("Settings\\Samples.xml");
    EXPECT_TRUE(samples.SelectNode("//Sample[@alias='epoch_change']").IsValid());
    EXPECT_TRUE(watch.Problems().empty());
    // The dialog's controls are cleared before it goes out of scope.
    dialog.ClearControls();
}

} // namespace
