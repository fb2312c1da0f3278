// The sample content the game ships: every file must load cleanly through the game's own loaders.
#include <algorithm>
#include <any>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cross/cross_fader.h"
#include "Cross/cross_loadscreen.h"
#include "Engine/engine_curve.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_label.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_sound.h"
#include "Engine/engine_texture.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_label.h"
#include "Gui/gui_progress.h"
#include "Gui/gui_slide.h"
#include "Menu/menu_logo.h"
#include "Project/Statistics/EpisodeProgress.h"
#include "Platform/plat_gfx.h"
#include "Project/Basis/Resource.h"
#include "Project/Basis/Promotions.h"
#include "Project/City/Shop.h"
#include "Project/Config/GameCfg.h"
#include "Project/Config/LevelCfg.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/GameField/GameTimer.h"
#include "Project/GameField/People.h"
#include "Project/GameField/FieldAppearer.h"
#include "Project/Graph/GraphObj.h"
#include "Support/dialog_fixture.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/manual_clock.h"
#include "Support/scoped_global.h"

namespace
{

bool EndsWithXml(const std::string& name)
{
    return name.size() > 4 &&
           (name.substr(name.size() - 4) == ".xml" || name.substr(name.size() - 4) == ".XML");
}

} // namespace

TEST(DataContent, PackageOpensAndEveryXmlFileParses)
{
    InGameFolder game;
    ASSERT_TRUE(game.Files().IsPacked()) << "Data.pak is missing or damaged in " << kGameDir;
    std::vector<std::string> names = game.Files().GetPackedNames();
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        if (entry.is_regular_file())
            names.push_back(entry.path().lexically_relative(".").string());
    LogWatch watch;
    int parsed = 0;
    for (const std::string& name : names)
    {
        if (!EndsWithXml(name))
            continue;
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(CXMLFile file(name));
        ++parsed;
    }
    EXPECT_GT(parsed, 0);
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// Every sample and tune the sound settings name loads and sounds, without a complaint in the log.
TEST(DataContent, EverySoundOfTheContentPlays)
{
    InGameFolder game;
    LogWatch watch;
    {
        CSoundKeeper keeper(plat::Audio::Mode::Offline);
        CXMLNodeList samples = CXMLFile("Settings\\Samples.xml").SelectNodes("//Samples/Sample");
        ASSERT_GT(samples.GetCount(), 0);
        for (int i = 0; i < samples.GetCount(); ++i)
        {
            std::string alias = samples[i].GetAttribute("alias", "");
            SCOPED_TRACE(alias);
            EXPECT_NE(keeper.PlaySample(alias), 0u);
        }
        keeper.LoadAllMusic();
        CXMLNodeList tunes = CXMLFile("Settings\\Music.xml").SelectNodes("//Music/File");
        EXPECT_GE(tunes.GetCount(), 3);
        for (int i = 0; i < tunes.GetCount(); ++i)
        {
            std::string alias = tunes[i].GetAttribute("alias", "");
            SCOPED_TRACE(alias);
            int tracks = keeper.GetTrackCount(alias);
            EXPECT_GT(tracks, 0);
            EXPECT_TRUE(keeper.PlayMusic(alias, tracks - 1));
        }
        std::vector<std::int16_t> pcm(4096 * 2);
        keeper.GetAudio().Render(pcm.data(), 4096);
        EXPECT_TRUE(std::any_of(pcm.begin(), pcm.end(), [](std::int16_t s) { return s != 0; }));
    }
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The curve files load and give a path from their first point to their last.
TEST(DataContent, CurvesLoadAndBuildPaths)
{
    InGameFolder game;
    LogWatch watch;
    for (const char* file : {"Settings\\Curves\\Arc.xml", "Settings\\Curves\\Wave.xml"})
    {
        SCOPED_TRACE(file);
        CCurve curve;
        ASSERT_TRUE(curve.Load(file));
        ASSERT_GE(curve.GetPoints().size(), 2u);
        EXPECT_TRUE(curve.BuildPath(0.05f));
        EXPECT_GT(curve.GetPathPointCount(), 20);
        EXPECT_EQ(curve.GetPathPoints().back(), curve.GetPoints().back());
    }
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The game's tuning loads without a complaint; it names every variable and nothing else, so a misspelt key
// cannot leave a default playing unseen, and every multiball sample it names is a sample the game has.
TEST(DataContent, GameConfigurationLoadsCleanlyAndNamesKnownSamples)
{
    InGameFolder game;
    LogWatch watch;
    CGameCfg cfg;
    cfg.Load();
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());

    std::vector<std::string> attributes;
    CXMLFile(kGameCfgFile).SelectNode("//GameCFG").GetAttributeNames(attributes);
    std::sort(attributes.begin(), attributes.end());
    std::vector<std::string> variables;
    CVariableRegistry::Cursor cursor(cfg);
    std::string name;
    std::any value;
    while (cursor.Next(name, value))
        variables.push_back(name);
    EXPECT_EQ(attributes, variables);

    std::vector<std::string> samples;
    CXMLNodeList nodes = CXMLFile("Settings\\Samples.xml").SelectNodes("//Samples/Sample");
    for (int i = 0; i < nodes.GetCount(); ++i)
        samples.push_back(nodes[i].GetAttribute("alias", ""));
    for (int n = 1; n <= 8; ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_NE(std::find(samples.begin(), samples.end(), cfg.GetMultiballSample(n)), samples.end())
            << cfg.GetMultiballSample(n);
    }
}

// The ball types load cleanly, every picture they name is in the balls base, every bonus resource gets its
// grades, and a new game gives the default level one type of each city resource, a plain one and a bonus.
TEST(DataContent, BallTypesLoadCleanlyAndShowPicturesOfTheBase)
{
    InGameFolder game;
    LogWatch watch;
    CGraphObjBase pictures(kBallsBaseFile);
    CResourceStore resources;
    CBonusCreditStore credits;
    CLevelCfg level;
    ScopedGlobal<CResourceStore> useResources(g_Resources, &resources);
    ScopedGlobal<CBonusCreditStore> useCredits(g_BonusCredits, &credits);
    ScopedGlobal<CLevelCfg> useLevel(g_LevelCfg, &level);
    BallsDepot depot;
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());

    EXPECT_EQ(depot.GetBalls().size(), 8u);
    EXPECT_EQ(depot.GetBonuses().size(), 8u);
    EXPECT_EQ(depot.GetMultiballs().size(), 1u);
    EXPECT_EQ(depot.GetFinishers().size(), 1u);
    for (const auto* list :
         {&depot.GetBalls(), &depot.GetBonuses(), &depot.GetMultiballs(), &depot.GetFinishers()})
        for (const BallType& record : *list)
            for (int graph_type :
                 std::set<int>(record.grade_graph_types.begin(), record.grade_graph_types.end()))
                EXPECT_TRUE(pictures.HasObject(graph_type)) << graph_type;
    // Each bonus shows its grades by the base's numbering: 100 + 10 x (resource - 10) + grade.
    for (const BallType& bonus : depot.GetBonuses())
    {
        SCOPED_TRACE(bonus.desc.graph_type);
        int base = 100 + 10 * (bonus.desc.res_type - rtSandClock);
        EXPECT_EQ(bonus.grade_graph_types,
                  (std::array<int, 5>{base, base + 1, base + 2, base + 3, base + 4}));
        EXPECT_TRUE(credits.HasType(bonus.desc.res_type));
    }
    for (int resource = rtSandClock; resource <= rtBag; ++resource)
        EXPECT_NE(depot.FindGraphTypeByRes(resource), 0) << resource;

    std::vector<BallDesc> types;
    depot.ChooseBallTypes(types, false);
    std::vector<int> chosen;
    for (const BallDesc& desc : types)
        chosen.push_back(desc.graph_type);
    EXPECT_EQ(chosen, (std::vector<int>{1, 3, 5, 7, 100, 200, 201}));
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The grid's way in and out loads without a complaint and names only settings the game reads; every label
// that rises from the grid lays out in its font, and the field's samples are among the game's sounds.
TEST(DataContent, FieldAppearanceLabelsAndSamplesResolve)
{
    InGameFolder game;
    LogWatch watch;
    CFieldAppearer appearer;
    appearer.LoadConfig();
    std::vector<std::string> attributes;
    CXMLFile(kAppearCfgFile).SelectNode("//Options").GetAttributeNames(attributes);
    std::sort(attributes.begin(), attributes.end());
    EXPECT_EQ(attributes,
              (std::vector<std::string>{"APPEAR_RANDOM", "DELAY_BETWEEN_ROWS", "DISAPPEAR_RANDOM",
                                        "EFFECT_TIME", "OVERSIZE_PERCENT", "RANDOM_APPEARING_FRAME"}));

    CTextKeeper text;
    ScopedGlobal<CTextKeeper> useText(g_TextKeeper, &text);
    text.SelectLanguage(0);
    for (const char* alias : {"Res_score_01", "Res_score_02", "Res_score_03", "Bonus_score",
                              "Res_score_big_01", "Res_score_big_02", "Res_score_big_03", "No_moves_warn"})
    {
        SCOPED_TRACE(alias);
        CStaticLabel label(alias);
        EXPECT_EQ(label.GetDesc().alias, alias);
        label.SetIntParam(125);
        label.Refresh();
        EXPECT_NE(label.GetText(), "");
        EXPECT_EQ(label.GetText().find('%'), std::string::npos);
        EXPECT_GT(label.GetBox().right - label.GetBox().left, 0.0f);
    }

    std::vector<std::string> samples;
    CXMLNodeList nodes = CXMLFile("Settings\\Samples.xml").SelectNodes("//Samples/Sample");
    for (int i = 0; i < nodes.GetCount(); ++i)
        samples.push_back(nodes[i].GetAttribute("alias", ""));
    for (const char* sample : {"field_start", "field_over", "time_left"})
        EXPECT_NE(std::find(samples.begin(), samples.end(), sample), samples.end()) << sample;
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The title ladder loads with a title text for every rung and scores that rise, so no rung is skipped.
TEST(DataContent, PromotionsLoadCleanlyWithTheirTitles)
{
    InGameFolder game;
    LogWatch watch;
    CTextKeeper text;
    ScopedGlobal<CTextKeeper> useText(g_TextKeeper, &text);
    text.SelectLanguage(0);
    CPromotions promotions;
    ASSERT_EQ(promotions.GetCount(), 9);
    CXMLNodeList rungs = CXMLFile(kPromotionsFile).SelectNodes("//Promotion");
    EXPECT_EQ(rungs[0].GetAttributeInt("score", -1), 0) << "a new game starts at the first title";
    int previous = -1;
    for (int i = 0; i < promotions.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        const int score = rungs[i].GetAttributeInt("score", 0);
        EXPECT_GT(score, previous);
        EXPECT_EQ(promotions.IndexForScore(score), i);
        EXPECT_NE(promotions.GetTitle(i), "");
        previous = score;
    }
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// Every level of every construction of the six epochs, and the monument, has a price in the city's three
// resources.
TEST(DataContent, ConstructionPricesLoadCleanly)
{
    InGameFolder game;
    LogWatch watch;
    CConstructionPrices prices;
    std::vector<std::pair<int, int>> levels = {{901, 0}};
    for (int epoch = 1; epoch <= 6; ++epoch)
        for (int place = 1; place <= 4; ++place)
            for (int level = 0; level < 2; ++level)
                levels.emplace_back(epoch * 100 + place, level);
    for (const auto& [id, level] : levels)
    {
        SCOPED_TRACE(id * 10 + level);
        const std::vector<std::pair<int, int>>& price = prices.GetPrice(id, level);
        EXPECT_FALSE(price.empty());
        for (const auto& [type, amount] : price)
        {
            EXPECT_TRUE(type >= 1 && type <= 3) << type;
            EXPECT_GT(amount, 0);
        }
    }
    EXPECT_EQ(CXMLFile(kConstructionPricesFile).SelectNodes("//Resources/ResConstructoin").GetCount(),
              static_cast<int>(levels.size()));
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

namespace
{

// The game's textures on a headless engine.
class DataTextures : public HeadlessEngineTest
{
};

bool IsPicture(const std::string& name)
{
    std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png" || ext == ".dds" || ext == ".tga" || ext == ".bmp" || ext == ".jpg";
}

} // namespace

// Every picture in the package loads through the texture cache, and the screen fader's square is plain white.
TEST_F(DataTextures, EveryPackedPictureLoads)
{
    InGameFolder game;
    LogWatch watch;
    int count = 0;
    for (const std::string& name : game.Files().GetPackedNames())
    {
        if (!IsPicture(name))
            continue;
        SCOPED_TRACE(name);
        EXPECT_NE(textures.GetTexture(name)->GetDeviceTexture(), nullptr);
        ++count;
    }
    EXPECT_GE(count, 5);
    TexturePtr white = textures.GetTexture("Textures\\White.dds");
    std::vector<std::uint32_t> p_read;
    const std::uint32_t* p =
        plat::Gfx::ReadTexturePixels(white->GetDeviceTexture(), p_read) ? p_read.data() : nullptr;
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < white->GetWidth() * white->GetHeight(); ++i)
        ASSERT_EQ(p[i], 0xFFFFFFFFu);
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The opening sequence, the load screen and the fader load cleanly; the opening plays in under four seconds
// at 60 ticks a second, and the fader's square is plain white.
TEST_F(DataTextures, TheOpeningTheLoadScreenAndTheFaderLoadCleanly)
{
    InGameFolder game;
    CTextKeeper keeper;
    ScopedGlobal<CTextKeeper> useKeeper(g_TextKeeper, &keeper);
    keeper.SelectLanguage(0);
    ManualClock clock;
    ScopedClock useClock(clock);
    LogWatch watch;

    CSplashImages splash;
    EXPECT_EQ(splash.GetImages().size(), 2u);
    ASSERT_NE(splash.GetBarSprite(), nullptr);
    int ticks = 0;
    for (std::uint32_t ms = 0; splash.IsActive() && ticks < 1000; ++ticks)
    {
        ms += ticks % 3 == 2 ? 16 : 17; // 50 ms every three ticks: 60 a second
        clock.Set(1000 + ms);
        ASSERT_TRUE(engine.BeginScene());
        splash.Update();
        ASSERT_TRUE(engine.EndScene());
    }
    EXPECT_LT(ticks, 240);

    CLoadScreen screen;
    screen.Draw();
    EXPECT_GT(screen.GetPicture()->GetWidth(), 0.0f);

    CCrossFader fader;
    fader.Init(4);
    TexturePtr square = textures.GetTexture("Textures\\Common\\Square.tga");
    std::vector<std::uint32_t> p_read;
    const std::uint32_t* p =
        plat::Gfx::ReadTexturePixels(square->GetDeviceTexture(), p_read) ? p_read.data() : nullptr;
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < square->GetWidth() * square->GetHeight(); ++i)
        ASSERT_EQ(p[i], 0xFFFFFFFFu);
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// Every particle effect loads with its texture, the effects the game starts by name exist, and every finite
// effect ends by itself.
TEST_F(DataTextures, EveryParticleEffectLoadsAndFiniteOnesEnd)
{
    InGameFolder game;
    LogWatch watch;
    ulk::global_slot<CParticleSystem> particles(g_ParticleSystem, "the particle system");
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
    plat::Particles& library = *GetParticleLibrary();
    for (const char* name : {"Rocket_Tail", "Salut"})
        EXPECT_TRUE(library.HasEffect(name)) << name;
    // The trails of moving things run until their owner stops them.
    const std::vector<std::string> endless = {
        "Rocket_Tail", "Flame", "Smoke", "Glow", "Burner_Flame_Right", "Burner_Flame_Left", "SandClock_Trail",
        // The scrolling backgrounds' fireflies drift with their layer for ever.
        "Background_Fireflies"};
    CXMLNodeList effects = CXMLFile("Settings\\Particles.xml").SelectNodes("//Particles/Emitter");
    EXPECT_EQ(effects.GetCount(), library.GetEffectCount());
    for (int i = 0; i < effects.GetCount(); ++i)
    {
        std::string name = effects[i].GetAttribute("name", "");
        SCOPED_TRACE(name);
        auto emitter = library.CreateEmitter(name);
        float age = 0.0f;
        for (; age < 10.0f && emitter->IsActive(); age += 1.0f / 60)
        {
            emitter->Advance(age, 1.0f / 60);
            emitter->Render(age, 1.0f / 60, 400, 300, 0, true);
        }
        bool isEndless = std::find(endless.begin(), endless.end(), name) != endless.end();
        EXPECT_EQ(emitter->IsActive(), isEndless);
    }
    ShutdownParticleLibrary();
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

namespace
{

// The game's dialogs on a headless engine with the game's skin.
class DataDialogs : public DialogTest
{
};

} // namespace

// The level scene's time panel loads cleanly, stays clear of the largest grid (16 x 12 cells of 36 pixels,
// centred), and the level timer binds its bar and both lamps: the blinking one plays a blink that ends.
TEST_F(DataDialogs, TimerPanelLoadsAndTheTimerBindsItsControls)
{
    LogWatch watch;
    CSlideableBaseDialog panel;
    CXMLFile file("Settings\\DialogsGame.xml");
    ASSERT_TRUE(panel.Load(file.SelectNode("//Dialogs/TimerDialog")));
    FloatPoint leftTop, rightBottom;
    ASSERT_TRUE(panel.GetControlsBounds(leftTop, rightBottom));
    const FloatRect grid(400.0f - 8 * 36, 300.0f - 6 * 36, 400.0f + 8 * 36, 300.0f + 6 * 36);
    EXPECT_TRUE(leftTop.x >= grid.right || rightBottom.x <= grid.left || leftTop.y >= grid.bottom ||
                rightBottom.y <= grid.top);
    EXPECT_TRUE(leftTop.x >= 0 && leftTop.y >= 0 && rightBottom.x <= 800 && rightBottom.y <= 600);

    CGameTimer timer;
    timer.BindControls(panel);
    auto* bar = panel.GetControl<CMenuProgressBar>("ID_TIMER_BAR");
    auto* quiet = panel.GetControl<CMenuImage>("ID_DANGER_OFF");
    auto* danger = panel.GetControl<CMenuImage>("ID_DANGER");
    EXPECT_EQ(timer.GetDangerImage(), danger);
    timer.Load(CXMLFile("Settings\\Levels\\Level01.xml").SelectNode("/Level"));
    EXPECT_EQ(bar->GetMax(), static_cast<int>(timer.GetMax()));
    EXPECT_TRUE(bar->IsVertical());
    EXPECT_TRUE(quiet->IsVisible());
    EXPECT_FALSE(danger->IsVisible());

    // A point of the lamp's glass, clear of its mark and its shine: dark while quiet, bright while it blinks.
    auto glassRed = [&] { return Channel(Pixel(740, 228), 16); };
    panel.ShowNow();
    FrameOf(panel);
    EXPECT_LT(glassRed(), 100) << "the quiet lamp shows, and only it";
    timer.SetWarning(3);
    EXPECT_FALSE(quiet->IsVisible());
    EXPECT_TRUE(danger->IsVisible());
    int frames = 0;
    int brightest = 0;
    for (; danger->IsAnimating() && frames < 200; ++frames)
    {
        FrameOf(panel);
        brightest = std::max(brightest, glassRed());
    }
    EXPECT_LT(frames, 200) << "a blink ends by itself";
    EXPECT_GT(brightest, 180);
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
    timer.Unbind();
}

// A bar's fill is as long as its picture, whatever the bar's size: every bar of the game's dialogs and panels
// is at least as large as its kind's fill, so no fill runs out of its frame.
TEST_F(DataDialogs, EveryBarHoldsItsFill)
{
    const std::vector<ProgressBarDesc>& bar_kinds = g_ControlKinds->ProgressBars();
    int bars = 0;
    for (const char* name : {"Settings\\DialogsGame.xml", "Settings\\DialogsDemo.xml"})
    {
        CXMLFile file(name);
        const auto check = [&](const CXMLNode& node, int width, int height)
        {
            ++bars;
            const int kind = node.GetAttributeInt("kind", 0);
            ASSERT_TRUE(kind >= 0 && kind < static_cast<int>(bar_kinds.size())) << name << " kind " << kind;
            const ProgressBarDesc& desc = bar_kinds[static_cast<std::size_t>(kind)];
            if (desc.indicator != piLinear || desc.discretes.empty())
                return;
            const ProgressDiscrete& fill = desc.discretes[0];
            EXPECT_LE(fill.dis_x + fill.graphics.tex_rect.right - fill.graphics.tex_rect.left, width)
                << name << " kind " << kind;
            EXPECT_LE(fill.dis_y + fill.graphics.tex_rect.bottom - fill.graphics.tex_rect.top, height)
                << name << " kind " << kind;
        };
        const CXMLNodeList indicators = file.SelectNodes("//State/ProgressBar");
        for (int i = 0; i < indicators.GetCount(); ++i)
            check(indicators[i], indicators[i].GetAttributeInt("width", 0),
                  indicators[i].GetAttributeInt("height", 0));
        const CXMLNodeList controls = file.SelectNodes("//Control[@type='PROGRESS_BAR']");
        for (int i = 0; i < controls.GetCount(); ++i)
            check(controls[i], controls[i].GetAttributeInt("width", 0),
                  controls[i].GetAttributeInt("height", 0));
    }
    EXPECT_GT(bars, 8);
}

// Every priced construction of the epochs has its people rule (the monument that ends the game has none),
// rewarding with a city resource or a ball the game has.
TEST(DataContent, PeopleRulesLoadCleanlyOnePerPricedConstruction)
{
    InGameFolder game;
    LogWatch watch;
    CConstructionPrices prices;
    CBonusCreditStore credits;
    ScopedGlobal<CBonusCreditStore> useCredits(g_BonusCredits, &credits);
    BallsDepot depot;
    CPeople people;
    std::set<int> conditions;
    std::set<int> actions;
    for (const auto& [id, rule] : people.GetRules())
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(prices.GetPrice(id, 0).empty());
        EXPECT_GE(rule.hint_id, 300);
        conditions.insert(rule.condition);
        actions.insert(rule.action);
        if (rule.action == THEN_CHANGE_BALL_WEIGHT)
        {
            BallDesc desc;
            ASSERT_TRUE(depot.GetBallDesc(rule.graph_type, desc));
            EXPECT_NE(desc.res_type, 0) << "the new amount is of something";
            EXPECT_GT(rule.action_amount, desc.amount);
        }
        else
            EXPECT_GT(rule.action_amount, 0);
    }
    std::set<int> priced;
    CXMLNodeList constructions = CXMLFile(kConstructionPricesFile).SelectNodes("//Resources/ResConstructoin");
    for (int i = 0; i < constructions.GetCount(); ++i)
        priced.insert(constructions[i].GetAttributeInt("type", 0));
    priced.erase(901);
    EXPECT_EQ(people.GetRules().size(), priced.size());
    for (int condition : {2, 3, 4, 6, 8, 11})
        EXPECT_EQ(conditions.count(condition), 1u) << condition;
    EXPECT_EQ(actions, (std::set<int>{THEN_ADD_RESOURCE_EVERY_LEVEL, THEN_CHANGE_BALL_WEIGHT}));
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

TEST(DataContent, TheEpisodeNamesLevelFilesThatLoad)
{
    InGameFolder game;
    LogWatch watch;
    CEpisodeProgress progress;
    ASSERT_TRUE(progress.CountEpisodes());
    EXPECT_EQ(CXMLFile(kEpisodesFile).SelectNodes("//Episodes/Episode").GetCount(), 1)
        << "the game has one episode";
    EpisodeInfo episode;
    ASSERT_TRUE(progress.LoadEpisode(0, episode));
    for (const std::vector<EpisodeLevel>* list : {&episode.levels, &episode.bonus_levels})
        for (const EpisodeLevel& level : *list)
        {
            SCOPED_TRACE(level.file);
            CXMLFile file(level.file);
            EXPECT_TRUE(file.SelectNode("//Level/Config").IsValid());
        }
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The city's six epochs load with their titles and the finished city's, play tunes the music settings know,
// and open no more help pages than the help dialog has.
TEST(DataContent, TheShopLoadsItsEpochsCleanly)
{
    InGameFolder game;
    LogWatch watch;
    CTextKeeper text;
    ScopedGlobal<CTextKeeper> useText(g_TextKeeper, &text);
    text.SelectLanguage(0);
    CShop shop;
    shop.Load(CXMLFile(kShopFile).SelectNode("//Shop"));
    ASSERT_EQ(shop.GetEpochCount(), 6u);
    EXPECT_NE(shop.GetEpochTitle(6), "");

    std::set<std::string> tunes;
    CXMLNodeList files = CXMLFile("Settings\\Music.xml").SelectNodes("//Music/File");
    for (int i = 0; i < files.GetCount(); ++i)
        tunes.insert(files[i].GetAttribute("alias", ""));
    CXMLFile dialogs("Settings\\DialogsGame.xml");
    const int pages_01 = dialogs.SelectNodes("//Control[@id='ID_PAGES_1']/Page").GetCount();
    const int pages_03 = dialogs.SelectNodes("//Control[@id='ID_PAGES_3']/Page").GetCount();
    ASSERT_GT(pages_01, 0);
    ASSERT_GT(pages_03, 0);
    for (int epoch = 0; epoch < 6; ++epoch)
    {
        SCOPED_TRACE(epoch);
        EXPECT_NE(shop.GetEpochTitle(epoch), "");
        EXPECT_NE(shop.GetEpochTitle(epoch), shop.GetEpochTitle(6));
        EXPECT_EQ(tunes.count(shop.GetMusic(epoch, -1).alias), 1u);
        EXPECT_EQ(tunes.count(shop.GetBonusMusic(epoch, -1).alias), 1u);
        EXPECT_NE(shop.GetBackground(epoch, -1), -999);
        EXPECT_NE(shop.GetBonusBackground(epoch, -1), -999);
        EXPECT_TRUE(shop.GetHelpLimit01(epoch) >= 1 && shop.GetHelpLimit01(epoch) <= pages_01);
        EXPECT_TRUE(shop.GetHelpLimit03(epoch) >= 1 && shop.GetHelpLimit03(epoch) <= pages_03);
        EXPECT_TRUE(shop.GetHelpDefaultPage01(epoch) >= 0 &&
                    shop.GetHelpDefaultPage01(epoch) < shop.GetHelpLimit01(epoch));
        EXPECT_TRUE(shop.GetHelpDefaultPage03(epoch) >= 0 &&
                    shop.GetHelpDefaultPage03(epoch) < shop.GetHelpLimit03(epoch));
    }
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}
