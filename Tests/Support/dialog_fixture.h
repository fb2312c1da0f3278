#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_langtext.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_dialog.h"
#include "Gui/gui_kinds.h"
#include "Support/fake_input.h"
#include "Support/fake_sound_keeper.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/scoped_global.h"

// A dialog that writes down its controls' events ("click:ID_OK") and the hooks of its frame.
class RecordingDialog : public CBaseDialog
{
public:
    std::vector<std::string> events;
    std::vector<std::string> hooks;
    // When set, Enter typed into an edit box arrives as this key instead.
    int replaceEnter = 0;
    // When set, called after each event is written down, with its name ("click") and control.
    std::function<void(const std::string&, CBaseControl*)> react;

    std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> TakeHooks()
    {
        std::vector<std::string> out;
        out.swap(hooks);
        return out;
    }

    void OnMouseEnter(CBaseControl* c) override { Note("enter", c); }
    void OnMouseLeave(CBaseControl* c) override { Note("leave", c); }
    void OnClick(CBaseControl* c) override { Note("click", c); }
    void OnPress(CBaseControl* c) override { Note("press", c); }
    void OnRelease(CBaseControl* c) override { Note("release", c); }
    void OnValueChanged(CBaseControl* c) override { Note("value", c); }
    void OnSelectionChanged(CBaseControl* c, int index) override
    {
        Note("select " + std::to_string(index), c);
    }
    void OnEditKey(CBaseControl*, int& key) override
    {
        if (key == vkReturn && replaceEnter)
            key = replaceEnter;
    }
    void OnEditChar(CBaseControl* c, char ch) override { Note(std::string("char ") + ch, c); }

    void OnShow(bool immediate) override { hooks.push_back(immediate ? "show now" : "show"); }
    void OnHide(bool immediate) override { hooks.push_back(immediate ? "hide now" : "hide"); }
    void UpdateTransition() override
    {
        hooks.push_back("transition");
        CBaseDialog::UpdateTransition();
    }
    void DrawOverlay() override { hooks.push_back("overlay"); }
    void EndDraw() override { hooks.push_back("end draw"); }
    void OnInput() override { hooks.push_back("input"); }
    void PostTick() override { hooks.push_back("post tick"); }
    void Update() override { hooks.push_back("update"); }

private:
    void Note(const std::string& what, CBaseControl* c)
    {
        events.push_back(what + ":" + c->GetId());
        if (react)
            react(what, c);
    }
};

// Dialogs on a headless engine with the game's own content (control kinds, skin, fonts and texts), a
// mouse and keyboard the test drives tick by tick, and a sound keeper that writes down what it plays.
class DialogTest : public HeadlessEngineTest
{
protected:
    ~DialogTest() override { dialog.ClearControls(); }

    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        text.SelectLanguage(0);
    }

    // Loads the dialog from the root element of an XML text.
    bool Load(const std::string& xml)
    {
        CXMLFile file;
        file.LoadXML(xml.data(), xml.size());
        return dialog.Load(file.SelectNode("/*"));
    }

    // Loads the demonstration dialog of the game's content into a dialog.
    static bool LoadDemo(CBaseDialog& target)
    {
        CXMLFile file("Settings\\DialogsDemo.xml");
        return target.Load(file.SelectNode("//Dialogs/DemoDialog"));
    }

    // One frame of the game: the dialog ticks and draws; then the input's "this tick" is over.
    bool Frame() { return FrameOf(dialog); }
    bool FrameOf(CBaseDialog& target)
    {
        EXPECT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        bool ticked = target.Tick();
        EXPECT_TRUE(engine.EndScene());
        input.keyboard.EndTick();
        return ticked;
    }
    // A click of the left button at a point: down in one frame, up in the next.
    void ClickAt(CBaseDialog& target, int x, int y)
    {
        input.mouse.MoveTo(x, y);
        input.mouse.left = true;
        FrameOf(target);
        input.mouse.left = false;
        FrameOf(target);
    }

    InGameFolder game;
    CControlKinds kinds;
    ScopedGlobal<CControlKinds> kindsGuard{g_ControlKinds, &kinds};
    CTextKeeper text;
    ScopedGlobal<CTextKeeper> textGuard{g_TextKeeper, &text};
    FakeInput input;
    FakeSoundKeeper sounds;
    ScopedGlobal<ISoundKeeper> soundGuard{g_SoundKeeper, &sounds};
    RecordingDialog dialog;
};
