// Feeds arbitrary bytes to the dialog reader as a dialogs file: every element under the root is loaded
// as a dialog through CBaseDialog::Load with the game's own control kinds, skin, fonts and texts on the
// headless engine, opened, and used the way a player would for a few frames: the mouse moved over and
// clicking every control, the wheel turned, the keyboard focus stepped and keys typed into whatever has it,
// then the pages turned and the dialog closed. A dialog the reader refuses ends there; once one loaded,
// nothing may crash or upset a sanitizer.
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "Platform/plat_keys.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_controls.h"
#include "Gui/gui_dialog.h"
#include "fuzz_world.h"

namespace
{

fuzz::World* g_World = nullptr;

void Frame(CBaseDialog& dialog)
{
    g_World->Frame([&] { dialog.Tick(); });
    g_World->input.keyboard.EndTick();
    g_World->input.mouse.left_pressed = false;
    g_World->input.mouse.right_pressed = false;
    g_World->input.mouse.wheel = 0;
}

void ClickAt(CBaseDialog& dialog, int x, int y)
{
    FakeMouse& mouse = g_World->input.mouse;
    mouse.MoveTo(x, y);
    Frame(dialog);
    mouse.left = true;
    mouse.left_pressed = true;
    Frame(dialog);
    mouse.left = false;
    Frame(dialog);
}

void Use(CBaseDialog& dialog)
{
    dialog.Open();
    Frame(dialog);
    // Where the controls stood when the dialog opened; a click may add or remove some.
    std::vector<std::pair<int, int>> centres;
    for (const auto& control : dialog.GetControls())
        if (centres.size() < 8)
            centres.emplace_back(static_cast<int>(control->GetX() + control->GetWidth() / 2),
                                 static_cast<int>(control->GetY() + control->GetHeight() / 2));
    for (const auto& [x, y] : centres)
    {
        ClickAt(dialog, x, y);
        g_World->input.mouse.wheel = -1;
        Frame(dialog);
    }
    FakeKeyboard& keys = g_World->input.keyboard;
    for (int key : {kcTab, kcRight, kcUp, kcEnd, kcBackspace, kcReturn})
    {
        keys.Tap(key);
        Frame(dialog);
        keys.down.clear();
        keys.Tap(0, 'k');
        Frame(dialog);
    }
    for (int page : {2, 1, 99})
    {
        dialog.ShowPage(page);
        Frame(dialog);
    }
    dialog.Hide();
    Frame(dialog);
    Frame(dialog);
    dialog.ClearControls();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static fuzz::World world("dialogs");
    InitParticleLibrary(world.game.Engine().GetDevice(), fuzz::kParticleFile);
    g_World = &world;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CXMLFile file;
    CXMLNodeList dialogs;
    try
    {
        file.LoadXML(reinterpret_cast<const char*>(data), size);
        dialogs = file.SelectNodes("/*/*");
    }
    catch (const std::exception&)
    {
        return 0;
    }
    for (int i = 0; i < dialogs.GetCount() && i < 8; ++i)
    {
        CBaseDialog dialog;
        try
        {
            if (!dialog.Load(dialogs[i]))
                continue;
        }
        catch (const std::exception&)
        {
            dialog.ClearControls();
            continue;
        }
        Use(dialog);
    }
    return 0;
}
