#include "Main/main_win_main.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_core.h"
#include "Engine/engine_except.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_input.h"
#include "Engine/engine_keys.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_render.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_kinds.h"
#include "Gui/gui_scene.h"
#include "Gui/gui_slide.h"
#include "Gui/gui_sound.h"
#include "Main/main_demo.h"
#include "Main/main_level_host.h"
#include "Main/main_startup.h"
#include "Platform/plat_fault.h"
#include "Project/Config/GameCfg.h"
#include "Project/GameField/Balls/BallsDepot.h"
#include "Project/Statistics/Hiscores.h"
#include "Project/Statistics/Profiles.h"

namespace
{

// The particle definitions; the library reads them from the disk itself.
const char* const kParticleFile = "Settings\\Particles.xml";

// Until the game's own scenes exist: a plain screen that opens the demonstration dialog on a panel, with
// the level grid's pictures below it with the balls a level would choose (a click on a ball makes it die and
// come back), and runs until the
// window is closed or the dialog's close button is clicked. The dialog's "Panel..." slides the demonstration
// panel in over it. A click beside the dialog's controls starts the next particle effect where the mouse is.
class CPlainScene : public AScene
{
public:
    CPlainScene() : AScene("Plain") {}

    bool Init() override
    {
        const std::vector<PanelDesc>& panels = g_ControlKinds->Panels();
        if (!panels.empty())
        {
            _panel_renderer = std::make_shared<CRenderer>();
            _panel_renderer->Init(panels[0].texture, false);
            BuildSkin(_panel_renderer, _panel, FloatRect(96, 56, 704, 544), panels[0]);
        }
        // The balls a level of the default configuration would play with.
        std::vector<BallDesc> types;
        g_BallsDepot->ChooseBallTypes(types, false);
        std::vector<int> balls;
        for (const BallDesc& type : types)
            balls.push_back(type.graph_type);
        _graph_row.Build(&_render_manager, balls);
        // The shade laid over the dialog while the demonstration panel is out.
        _shade.SetTexture("Textures\\White.dds");
        _shade.AddRect(FloatRect(0, 0, static_cast<float>(g_Engine->GetScreenWidth()),
                                 static_cast<float>(g_Engine->GetScreenHeight())),
                       FloatRect(0, 0, 1, 1));
        _shade.SetColor(0x90000000);
        _effects = std::make_shared<CPyro2>();
        CXMLFile file("Settings\\DialogsDemo.xml");
        if (!_dialog.Load(file.SelectNode("//Dialogs/DemoDialog")))
            return false;
        if (!_demo_panel.Load(file.SelectNode("//Dialogs/DemoPanel")))
            return false;
        _dialog.OpenNow();
        return true;
    }
    void ClearScreen() override { g_Engine->Clear(0xFF203048); }
    void OnFrame() override
    {
        if (_panel_renderer)
            _panel_renderer->Draw();
        _graph_row.Update();
        _render_manager.Draw();
        g_TextKeeper->DrawText(400, 28, "sTitle");
        static const char* const kEffects[] = {"Ball_Explosion", "Salut", "Sparkle", "Lock_Break", "Dust"};
        // A click on a ball is the ball's; one elsewhere beside the dialog's controls starts an effect.
        if (g_Mouse && g_Mouse->IsPressed(mbLeft) && !_demo_panel.IsVisible() &&
            !_graph_row.Click(static_cast<float>(g_Mouse->GetX()), static_cast<float>(g_Mouse->GetY())) &&
            !_dialog.IsMouseOverControl())
        {
            _effects->AddEmitter(kEffects[_next_effect], g_Mouse->GetX(), g_Mouse->GetY());
            _next_effect = (_next_effect + 1) % static_cast<int>(std::size(kEffects));
        }
        if (_dialog.Tick() && _dialog.GetResult() != 0)
        {
            int result = _dialog.GetResult();
            _dialog.SetResult(0);
            if (result == CDemoDialog::kResultClose)
                SetExitCode(seQuit);
            else if (result == CDemoDialog::kResultPanel)
            {
                // The dialog under the panel rests until the panel has gone again.
                _dialog.EnableInput(false);
                _demo_panel.Open();
            }
        }
        if (_demo_panel.IsVisible())
            _shade.Draw();
        if (!_demo_panel.Tick() && !_dialog.HasFlags(dfInput))
            _dialog.EnableInput(true);
        _demo_panel.SetResult(0);
        if (g_SoundManager)
            g_SoundManager->Update();
        _effects->Render();
    }
    void OnKeyDown(int virtualKey) override
    {
        // F2 goes back to the level.
        if (virtualKey == vkF2)
        {
            _next_scene_alias = "Level";
            SetExitCode(seNextScene);
        }
        else if (_demo_panel.IsVisible())
            _demo_panel.OnKeyDown(virtualKey);
        else
            _dialog.OnKeyDown(virtualKey);
    }
    void Destroy() override
    {
        _demo_panel.ClearControls();
        _dialog.ClearControls();
        _effects.reset();
        _graph_row.Clear();
        _panel.DetachRenderer();
        _shade.DetachRenderer();
        _panel_renderer.reset();
    }

private:
    CRenderKeeper _render_manager;
    std::shared_ptr<CRenderer> _panel_renderer;
    CStaticRectSet _panel;
    CStaticRectSet _shade;
    CDemoGraphRow _graph_row;
    std::shared_ptr<CPyro2> _effects;
    int _next_effect = 0;
    CDemoDialog _dialog;
    CDemoPanel _demo_panel;
};

// Runs one stage of the program; an exception ends the program with the stage's number.
template <typename Step> bool RunStage(int stage, int& exitCode, Step step)
{
    plat::SetFaultStage(stage); // a fault ends the program with this number too
    try
    {
        if (step())
            return true;
        exitCode = stage;
    }
    catch (const std::exception& e)
    {
        GetLog().Error("Error: stage %d failed: %s", stage, e.what());
        exitCode = stage;
    }
    catch (...)
    {
        GetLog().Error("Error: stage %d failed with an unknown exception", stage);
        exitCode = stage;
    }
    return false;
}

} // namespace

int KelMain(int argc, char** argv)
{
    // A level file named on the command line is played in place of the first sample level.
    std::string levelFile = argc > 1 && argv[1] ? argv[1] : "";
    // A path typed in a shell separates with '/', the game's own paths with '\'. The package knows its files
    // only by the game's form, and the disk reader takes either, so the level is asked for in that form.
    std::replace(levelFile.begin(), levelFile.end(), '/', '\\');
    InstallSETranslator();
    GetLog().Info("Running application...");

    int exitCode = 0;
    std::unique_ptr<CGlobalObjects> globals;
    std::unique_ptr<AScene> levelScene;
    std::unique_ptr<AScene> plainScene;

    bool ok = RunStage(1, exitCode,
                       [&]
                       {
                           globals = std::make_unique<CGlobalObjects>();
                           GetLog().LogSystemInfo();
                           return true;
                       });
    ok = ok && RunStage(2, exitCode,
                        [&]
                        {
                            GetLog().Info("Initialize engine...");
                            if (!g_Engine->Init("Kelmirane", "Kelmirane", true))
                            {
                                GetLog().Error("Error: the engine could not start; see the lines above.");
                                return false;
                            }
                            InitParticleLibrary(g_Engine->GetDevice(), kParticleFile);
                            GetLog().Info("Engine initialized.");
                            return true;
                        });
    ok = ok && RunStage(3, exitCode,
                        [&]
                        {
                            // Until the application object exists: the game configuration is read
                            // before the language and every scene, and gives the panels their speed.
                            GetLog().Info("Load profiles...");
                            g_Profiles->Load();
                            GetLog().Info("Load hiscores...");
                            g_Hiscores->Load();
                            g_GameCfg->Load();
                            float panelSpeed = 0.0f;
                            g_GameCfg->GetFloat("m_panel_speed", panelSpeed);
                            g_PanelSpeed = static_cast<int>(panelSpeed);
                            g_TextKeeper->SelectLanguage(0);
                            g_Mouse->SetCursor("default");
                            if (!levelFile.empty())
                                g_GameVariables->SetString("cur_level_file", levelFile);
                            levelScene = std::make_unique<CLevelHostScene>();
                            plainScene = std::make_unique<CPlainScene>();
                            return levelScene->Init() && plainScene->Init();
                        });
    ok = ok && RunStage(4, exitCode,
                        [&]
                        {
                            // The level runs first; F2 switches to the demonstration screen and back.
                            AScene* scene = levelScene.get();
                            while (scene->Run() == seNextScene)
                                scene = scene->GetNextSceneAlias() == "Plain" ? plainScene.get()
                                                                              : levelScene.get();
                            return true;
                        });
    RunStage(6, exitCode,
             [&]
             {
                 // The player's files are saved on every way out but a fault, before anything goes.
                 if (g_Profiles)
                     g_Profiles->Save();
                 if (g_Hiscores)
                     g_Hiscores->Save();
                 if (plainScene)
                     plainScene->Destroy();
                 if (levelScene)
                     levelScene->Destroy();
                 plainScene.reset();
                 levelScene.reset();
                 return true;
             });
    RunStage(7, exitCode,
             [&]
             {
                 ShutdownParticleLibrary();
                 globals.reset();
                 GetLog().Info("Application finished.");
                 return true;
             });
    return exitCode;
}
