#include "Main/main_win_main.h"

#include <exception>
#include <memory>
#include <vector>

#include "Engine/engine_core.h"
#include "Engine/engine_except.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_input.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_render.h"
#include "Engine/engine_sprite.h"
#include "Gui/gui_scene.h"
#include "Main/main_startup.h"
#include "Platform/plat_fault.h"

namespace
{

// Until the game's own scenes exist: a plain screen that shows the generated pictures (a panel, a field of
// tiles and the eight kinds of ball) through a render keeper, and runs until the window is closed.
class CPlainScene : public AScene
{
public:
    CPlainScene() : AScene("Plain") {}

    bool Init() override
    {
        const GraphicsDesc panel = Picture("Textures\\Panel.png", FloatRect());
        _panel.SetRenderer(_render_manager.GetLayerRenderer(0, panel));
        AddFrame(_panel, FloatRect(130, 110, 670, 490), 128.0f, 32.0f);

        const float cell = 56.0f;
        const float left = 400.0f - kColumns * cell / 2;
        const float top = 300.0f - kRows * cell / 2;
        for (int row = 0; row < kRows; ++row)
        {
            for (int column = 0; column < kColumns; ++column)
            {
                float x = left + column * cell;
                float y = top + row * cell;
                GraphicsDesc tile = Picture("Textures\\Tile.dds", FloatRect(0, 0, 64, 64), cell, cell);
                _sprites.push_back(std::make_unique<CSprite>(x, y, tile, _render_manager, 1));
                int kind = (column + 3 * row) % kBallKinds;
                GraphicsDesc ball =
                    Picture("Textures\\Balls.png", FloatRect(kind * 64.0f, 0, kind * 64.0f + 64, 64), 48, 48);
                _sprites.push_back(std::make_unique<CSprite>(x + 4, y + 4, ball, _render_manager, 2));
            }
        }
        return true;
    }
    void ClearScreen() override { g_Engine->Clear(0xFF203048); }
    void OnFrame() override
    {
        _render_manager.Draw();
        g_TextKeeper->DrawText(400, 70, "sTitle");
    }
    void Destroy() override
    {
        _sprites.clear();
        _panel.DetachRenderer();
    }

private:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 4;
    static constexpr int kBallKinds = 8;

    static GraphicsDesc Picture(const char* texture, const FloatRect& texRect, float w = 0, float h = 0)
    {
        GraphicsDesc desc;
        desc.texture = texture;
        desc.tex_rect = texRect;
        desc.width = static_cast<int>(w);
        desc.height = static_cast<int>(h);
        return desc;
    }

    // A frame of any size cut in nine from a square skin: the corners as they are, the edges and the middle
    // stretched.
    static void AddFrame(CStaticRectSet& set, const FloatRect& r, float skin, float corner)
    {
        const float xs[4] = {r.left, r.left + corner, r.right - corner, r.right};
        const float ys[4] = {r.top, r.top + corner, r.bottom - corner, r.bottom};
        const float us[4] = {0, corner, skin - corner, skin};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                set.AddRect(FloatRect(xs[i], ys[j], xs[i + 1], ys[j + 1]),
                            FloatRect(us[i], us[j], us[i + 1], us[j + 1]));
    }

    CRenderKeeper _render_manager;
    CStaticRectSet _panel;
    std::vector<std::unique_ptr<CSprite>> _sprites;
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
    (void)argc;
    (void)argv;
    InstallSETranslator();
    GetLog().Info("Running application...");

    int exitCode = 0;
    std::unique_ptr<CGlobalObjects> globals;
    std::unique_ptr<CPlainScene> scene;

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
                            GetLog().Info("Engine initialized.");
                            return true;
                        });
    ok = ok && RunStage(3, exitCode,
                        [&]
                        {
                            g_TextKeeper->SelectLanguage(0);
                            g_Mouse->SetCursor("default");
                            scene = std::make_unique<CPlainScene>();
                            return scene->Init();
                        });
    ok = ok && RunStage(4, exitCode,
                        [&]
                        {
                            scene->Run();
                            return true;
                        });
    RunStage(6, exitCode,
             [&]
             {
                 if (scene)
                     scene->Destroy();
                 scene.reset();
                 return true;
             });
    RunStage(7, exitCode,
             [&]
             {
                 globals.reset();
                 GetLog().Info("Application finished.");
                 return true;
             });
    return exitCode;
}
