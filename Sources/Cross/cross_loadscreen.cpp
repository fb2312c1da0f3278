/*
 * Builds a loading frame: the constructor picks one picture node at random from the settings file,
 * loads it into a sprite and centres it; each Draw then clears the screen and draws the picture
 * and the loading text, with a dot string that cycles from frame to frame.
 */
#include "Cross/cross_loadscreen.h"

#include <stdexcept>

#include "Engine/engine_core.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_log.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_random.h"

namespace
{

const char kLoadProgressFile[] = "LoadProgress.xml";
constexpr int kMaxDots = 3;

} // namespace

CLoadScreen::CLoadScreen()
{
    _logo = std::make_shared<CSprite>();
    VERIFY_THROW(_logo != NULL);
    CXMLFile file(std::string("Settings\\") + kLoadProgressFile);
    CXMLNodeList ico_nodes = file.SelectNodes("//LoadProgress/Ico");
    // An empty selection is as good as none: there is no picture to show.
    if (ico_nodes.GetCount() == 0)
        ico_nodes = CXMLNodeList();
    VERIFY_THROW(ico_nodes.IsValid());
    CXMLNode ico = ico_nodes.GetItem(RandomInt(0, ico_nodes.GetCount() - 1));
    GraphicsDesc graphics;
    LoadGraphicsDesc(ico, graphics);
    _logo->Set(0, 0, graphics, false);
    int width = static_cast<int>(_logo->GetWidth());
    int height = static_cast<int>(_logo->GetHeight());
    // Integer halves: a 301-wide picture on an 800-wide screen lands at x 250.
    float x = static_cast<float>(g_Engine->GetScreenWidth() / 2 - width / 2);
    float y = static_cast<float>(g_Engine->GetScreenHeight() / 2 - height / 2);
    _logo->SetPos(x, y);
    _dot_count = 0;
}

void CLoadScreen::Draw()
{
    if (!g_Engine->BeginScene())
        return;
    g_Engine->Clear(0);
    _logo->Draw();
    // The dots are built before the count moves, so frames show 0, 1, 2 and 3 dots, then 0 again;
    // a failed BeginScene leaves the count where it was.
    _dots.assign(static_cast<size_t>(_dot_count), '.');
    _dot_count = _dot_count == kMaxDots ? 0 : _dot_count + 1;
    if (g_TextKeeper)
        g_TextKeeper->DrawText(static_cast<float>(g_Engine->GetScreenWidth() / 2 - 50),
                               static_cast<float>(g_Engine->GetScreenHeight() / 2 + 100), "sLoading",
                               ParamValue(_dots));
    g_Engine->EndScene();
}
