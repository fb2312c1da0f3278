#include "Menu/menu_profiles.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/plat_keys.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_button.h"
#include "Gui/gui_edit.h"
#include "Gui/gui_label.h"
#include "Gui/gui_listbox.h"
#include "Gui/gui_notice.h"
#include "Menu/menu_panels.h"
#include "Menu/menu_relax.h"
#include "Project/Basis/Promotions.h"
#include "Project/Config/GameCfg.h"
#include "Project/Statistics/Profiles.h"
#include "Project/Statistics/User.h"
#include "Support/dialog_fixture.h"
#include "Support/expect_throw.h"
#include "Support/log_watch.h"
#include "Support/temp_dir.h"

namespace
{

using Strings = std::vector<std::string>;

// The profiles dialog of the game's content over a profile list of the test's own, opened and run frame by
// frame as the menu runs it.
class ProfilesDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Quick slides: the tests wait for them, they do not measure them.
        g_PanelSpeed = 60;
        CXMLFile file(kDialogsMenuFile);
        ASSERT_TRUE(profilesDialog.Load(file.SelectNode("//Dialogs")));
    }
    void TearDown() override
    {
        profilesDialog.ClearControls();
        g_PanelSpeed = _panelSpeed;
        DialogTest::TearDown();
    }

    void Open()
    {
        profilesDialog.OpenNow();
        Frame();
    }
    void Frame() { FrameOf(profilesDialog); }
    // Frames until a nested dialog has slid fully into place (or out of sight).
    void UntilShown(CBaseDialog& nested)
    {
        for (int i = 0; i < 200 && !nested.IsShown(); ++i)
            Frame();
        ASSERT_TRUE(nested.IsShown());
    }
    void UntilHidden(CBaseDialog& nested)
    {
        for (int i = 0; i < 200 && nested.IsVisible(); ++i)
            Frame();
        ASSERT_FALSE(nested.IsVisible());
    }
    // A click on a control of a dialog as its button reports it.
    static void Click(CBaseDialog& target, const char* id) { target.OnClick(target.GetControl(id)); }
    // Types into the name entry, a character a frame, Enter last when asked.
    void Type(const std::string& name, bool enter)
    {
        for (char c : name)
        {
            input.keyboard.Tap(kcA, c);
            Frame();
        }
        if (enter)
        {
            input.keyboard.Tap(kcReturn);
            Frame();
        }
        input.keyboard.down.clear();
    }
    CMenuEdit& NameEntry() { return *profilesDialog.GetCreateDialog().GetControl<CMenuEdit>("ID_USER_NAME"); }
    bool Enabled(const char* id) { return profilesDialog.GetControl(id)->IsEnabled(); }
    Strings Names() const
    {
        Strings names;
        profiles.GetProfileNames(names);
        return names;
    }

    TempDir dir;
    CProfiles profiles{dir.File("Profiles.xml")};
    ScopedGlobal<CProfiles> profilesGuard{g_Profiles, &profiles};
    CProfilesDialog profilesDialog;

private:
    int _panelSpeed = g_PanelSpeed;
};

// Every way out of each nested dialog: what the list dialog answers, where it stands after, whether its own
// input is back and what became of the profiles.
TEST_F(ProfilesDialogTest, NestedDialogsLeadBackByTheirAnswers)
{
    struct Case
    {
        const char* what;
        const char* opener; // the list's button that opens the nested dialog
        const char* typed;  // a name typed and confirmed with "ID_OK", or null
        const char* answer; // then the button clicked on the nested dialog (null: none)
        int state;          // the nested state after
        int result;         // the list dialog's own answer
        bool input;         // the list takes input again
        const char* active; // the active profile after
        Strings names;      // the profiles after
    };
    const Case cases[] = {
        {"a new name is added, made active and ends the dialog",
         "ID_ADD",
         "Cid",
         nullptr,
         0,
         1,
         false,
         "Cid",
         {"Ann", "Bob", "Cid"}},
        {"a taken name is refused", "ID_ADD", "Ann", nullptr, 2, 0, false, "Bob", {"Ann", "Bob"}},
        {"cancelling the entry changes nothing",
         "ID_ADD",
         nullptr,
         "ID_BACK",
         0,
         0,
         true,
         "Bob",
         {"Ann", "Bob"}},
        {"yes deletes the selected profile", "ID_DELETE", nullptr, "ID_YES", 0, 0, true, "Ann", {"Ann"}},
        {"no keeps it", "ID_DELETE", nullptr, "ID_NO", 0, 0, true, "Bob", {"Ann", "Bob"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        profiles = CProfiles(dir.File("Profiles.xml"));
        profiles.AddProfile("Ann");
        profiles.AddProfile("Bob");
        profiles.SetActive("Bob");
        Open();
        EXPECT_EQ(profilesDialog.GetSelected(), 1) << "the active profile is selected";

        Click(profilesDialog, c.opener);
        EXPECT_FALSE(profilesDialog.HasFlags(dfInput));
        CBaseDialog& nested = std::string(c.opener) == "ID_ADD"
                                  ? static_cast<CBaseDialog&>(profilesDialog.GetCreateDialog())
                                  : profilesDialog.GetConfirmation();
        UntilShown(nested);
        if (c.typed)
        {
            Type(c.typed, false);
            Click(nested, "ID_OK");
        }
        if (c.answer)
            Click(nested, c.answer);
        Frame();

        EXPECT_EQ(profilesDialog.GetNestedState(), c.state);
        EXPECT_EQ(profilesDialog.GetResult(), c.result);
        EXPECT_EQ(profilesDialog.HasFlags(dfInput), c.input);
        EXPECT_TRUE(nested.HasFlags(dfClosing)) << "the nested dialog slides out";
        EXPECT_EQ(profiles.GetActive(), c.active);
        EXPECT_EQ(Names(), c.names);
        profilesDialog.HideNow();
        profilesDialog.SetResult(0);
    }
}

// A taken name shows the refusal; its "ID_OK" brings the name entry back empty, and a free name then
// goes through.
TEST_F(ProfilesDialogTest, RefusedNameIsAskedAgainEmpty)
{
    profiles.AddProfile("Ann");
    Open();
    Click(profilesDialog, "ID_ADD");
    UntilShown(profilesDialog.GetCreateDialog());
    Type("Ann", true);
    EXPECT_EQ(profilesDialog.GetNestedState(), CProfilesDialog::nsNameRefused);
    UntilShown(profilesDialog.GetFailDialog());
    EXPECT_FALSE(profilesDialog.GetCreateDialog().IsVisible());

    Click(profilesDialog.GetFailDialog(), "ID_OK");
    Frame();
    EXPECT_EQ(profilesDialog.GetNestedState(), CProfilesDialog::nsNameEntry);
    UntilShown(profilesDialog.GetCreateDialog());
    EXPECT_EQ(NameEntry().GetText(), "");
    EXPECT_TRUE(NameEntry().IsHighlighted());

    Type("Ben", true);
    EXPECT_EQ(profilesDialog.GetResult(), 1);
    EXPECT_EQ(profiles.GetActive(), "Ben");
    EXPECT_EQ(profilesDialog.GetNames(), (Strings{"Ann", "Ben"}));
}

// A full list takes no one new: "New" tells the player so on a notice and asks no name; the list takes its
// input still.
TEST_F(ProfilesDialogTest, AFullListTellsThePlayerInsteadOfAskingAName)
{
    for (std::size_t i = 0; i < CProfiles::kMaxProfiles; ++i)
        ASSERT_TRUE(profiles.AddProfile("p" + std::to_string(i)));
    CNoticeBoard board;
    ScopedGlobal<CNoticeBoard> boardGuard{g_NoticeBoard, &board};
    CXMLFile file(kDialogsMenuFile);
    ASSERT_TRUE(board.GetDialog().Load(file.SelectNode("//Dialogs/NoticeDialog")));
    Open();
    Click(profilesDialog, "ID_ADD");
    Frame();
    EXPECT_EQ(profilesDialog.GetNestedState(), CProfilesDialog::nsNone);
    EXPECT_FALSE(profilesDialog.GetCreateDialog().IsVisible());
    EXPECT_TRUE(profilesDialog.HasFlags(dfInput));
    ASSERT_TRUE(board.BeginFrame());
    EXPECT_EQ(board.GetShown().title, "sProfilesFullTitle");
    EXPECT_EQ(board.GetShown().line1, "sProfilesFullText1");
    EXPECT_EQ(board.GetShown().param1, std::to_string(CProfiles::kMaxProfiles));
    board.Clear();
}

// Enter on an empty field keeps the entry going; "ID_OK" on it answers nothing; Enter after a name
// confirms it like "ID_OK".
TEST_F(ProfilesDialogTest, EnterOnAnEmptyNameKeepsTheEntry)
{
    Open();
    CCreateProfileDialog& entry = profilesDialog.GetCreateDialog();
    Click(profilesDialog, "ID_ADD");
    UntilShown(entry);
    Type("", true);
    EXPECT_TRUE(NameEntry().IsHighlighted());
    EXPECT_EQ(profilesDialog.GetNestedState(), CProfilesDialog::nsNameEntry);
    Click(entry, "ID_OK");
    EXPECT_EQ(entry.GetResult(), 0);
    EXPECT_TRUE(profiles.GetActive().empty());

    Type("Zed", true);
    EXPECT_EQ(profilesDialog.GetResult(), 1);
    EXPECT_EQ(entry.GetName(), "Zed");
    EXPECT_EQ(profiles.GetActive(), "Zed");
}

// Without a profile only "ID_ADD" leads on: "ID_OK" and "ID_BACK" are off, Esc is refused and "ID_DELETE"
// opens nothing.
TEST_F(ProfilesDialogTest, EmptyListOffersOnlyANewProfile)
{
    Open();
    EXPECT_FALSE(Enabled("ID_OK"));
    EXPECT_FALSE(Enabled("ID_BACK"));
    EXPECT_FALSE(profilesDialog.CanEscape());
    Click(profilesDialog, "ID_DELETE");
    Frame();
    EXPECT_EQ(profilesDialog.GetNestedState(), CProfilesDialog::nsNone);
    EXPECT_FALSE(profilesDialog.GetConfirmation().IsVisible());
    EXPECT_TRUE(profilesDialog.HasFlags(dfInput));
}

// Deleting the active profile hands the turn to another, which the list then selects; deleting the last
// one leaves the list empty with "ID_OK" and "ID_BACK" off.
TEST_F(ProfilesDialogTest, DeletingOnesOwnProfileSelectsTheNextActive)
{
    profiles.AddProfile("Ann");
    profiles.AddProfile("Bob");
    Open();
    ASSERT_EQ(profiles.GetActive(), "Ann");
    auto deleteSelected = [this]
    {
        Click(profilesDialog, "ID_DELETE");
        UntilShown(profilesDialog.GetConfirmation());
        Click(profilesDialog.GetConfirmation(), "ID_YES");
        Frame();
    };
    deleteSelected();
    EXPECT_EQ(profiles.GetActive(), "Bob");
    EXPECT_EQ(profilesDialog.GetSelected(), 0);
    EXPECT_EQ(profilesDialog.GetControl<CMenuListBox>("ID_PROF_LIST")->GetItemCount(), 1);
    UntilHidden(profilesDialog.GetConfirmation());
    deleteSelected();
    EXPECT_FALSE(profiles.HasActive());
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(Enabled("ID_OK"));
    EXPECT_FALSE(Enabled("ID_BACK"));
    EXPECT_FALSE(profilesDialog.CanEscape());
}

// Esc waits while a nested dialog slides in or out: it is allowed with the list alone and once the nested
// dialog stands in place.
TEST_F(ProfilesDialogTest, EscapeWaitsForSlidingDialogs)
{
    profiles.AddProfile("Ann");
    Open();
    EXPECT_TRUE(profilesDialog.CanEscape());
    Click(profilesDialog, "ID_ADD");
    Frame();
    EXPECT_FALSE(profilesDialog.CanEscape()) << "the entry slides in";
    UntilShown(profilesDialog.GetCreateDialog());
    EXPECT_TRUE(profilesDialog.CanEscape());
    Click(profilesDialog.GetCreateDialog(), "ID_BACK");
    Frame();
    EXPECT_FALSE(profilesDialog.CanEscape()) << "the entry slides out";
    UntilHidden(profilesDialog.GetCreateDialog());
    EXPECT_TRUE(profilesDialog.CanEscape());
}

// A profiles dialog file without its list or name entry stops the load.
TEST_F(ProfilesDialogTest, MissingListOrNameEntryFailsTheLoad)
{
    const char* okBack =
        R"(<Control type="BUTTON" id="ID_OK" left="0" top="0" width="40" height="40" kind="1"/>
      <Control type="BUTTON" id="ID_BACK" left="0" top="0" width="40" height="40" kind="1"/>)";
    const std::string list =
        R"(<Control type="LISTBOX" id="ID_PROF_LIST" left="0" top="40" width="200" height="100"/>)";
    const std::string edit =
        R"(<Control type="EDIT" id="ID_USER_NAME" left="0" top="0" width="200" height="20" text="sProfileNameEdit"/>)";
    auto xml = [&](const std::string& listControl, const std::string& editControl)
    {
        return "<Dialogs><ProfilesDialog>" + std::string(okBack) + listControl +
               "</ProfilesDialog><ProfileCreateDialog>" + editControl +
               "</ProfileCreateDialog><FalseUserNameDialog/><ProfileDeleteConfirmationDialog/></Dialogs>";
    };
    for (const auto& [listControl, editControl] :
         {std::pair{std::string(), edit}, std::pair{list, std::string()}})
    {
        CProfilesDialog broken;
        CXMLFile file;
        const std::string source = xml(listControl, editControl);
        file.LoadXML(source.data(), source.size());
        LogWatch watch;
        EXPECT_THROW_TEXT(broken.Load(file.SelectNode("/Dialogs")), std::runtime_error, "Control not found");
        broken.ClearControls();
    }
}

// Every dialog added to the menu's file loads through its class without a complaint.
TEST_F(DialogTest, MenuProfileAndRelaxDialogsLoadCleanly)
{
    LogWatch watch;
    CProfilesDialog profilesDialog;
    CCreateProfileDialog first;
    CRelaxDialog relax;
    {
        CXMLFile file(kDialogsMenuFile);
        EXPECT_TRUE(profilesDialog.Load(file.SelectNode("//Dialogs")));
        EXPECT_TRUE(first.Load(file.SelectNode("//Dialogs/FirstProfileCreateDialog")));
        EXPECT_TRUE(relax.Load(file.SelectNode("//Dialogs/RelaxDialog")));
    }
    for (CBaseDialog* d :
         {static_cast<CBaseDialog*>(&profilesDialog.GetCreateDialog()), static_cast<CBaseDialog*>(&first)})
        EXPECT_LT(d->GetControl<CMenuEdit>("ID_USER_NAME")->GetMaxLength(), CMenuEdit::kMaxLength);
    for (const char* id : {"ID_ADD", "ID_DELETE"})
        EXPECT_NE(profilesDialog.FindControl<CMenuButton>(id), nullptr) << id;
    EXPECT_NE(profilesDialog.GetFailDialog().FindControl<CMenuButton>("ID_OK"), nullptr);
    for (const char* id : {"ID_YES", "ID_NO"})
        EXPECT_NE(profilesDialog.GetConfirmation().FindControl<CMenuButton>(id), nullptr) << id;
    for (const char* id : {"ID_OWNER", "ID_MESSAGE"})
        EXPECT_NE(relax.FindControl<CMenuLabel>(id), nullptr) << id;
    EXPECT_NE(relax.FindControl<CMenuButton>("ID_RELAX"), nullptr);
    EXPECT_EQ(watch.Problems(), Strings{});
    profilesDialog.ClearControls();
    first.ClearControls();
    relax.ClearControls();
}

// The relax view of the game's content, shown as its scene shows it, with a player whose title the test
// chooses.
class RelaxDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        CXMLFile file(kDialogsMenuFile);
        ASSERT_TRUE(relax.Load(file.SelectNode("//Dialogs/RelaxDialog")));
        owner = relax.GetControl<CMenuLabel>("ID_OWNER");
        message = relax.GetControl<CMenuLabel>("ID_MESSAGE");
    }
    void TearDown() override
    {
        relax.ClearControls();
        DialogTest::TearDown();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            FrameOf(relax);
    }
    // Frames until the current text's alpha reaches a value; how many it took.
    int FramesUntilAlpha(float alpha)
    {
        int frames = 0;
        while (relax.GetAlpha() != alpha && frames < 1000)
        {
            FrameOf(relax);
            ++frames;
        }
        return frames;
    }
    static int Alpha(CMenuLabel* label) { return static_cast<int>(label->GetLabel().GetAlpha()); }

    CGameCfg config;
    ScopedGlobal<CGameCfg> configGuard{g_GameCfg, &config};
    CPromotions promotions;
    ScopedGlobal<CPromotions> promotionsGuard{g_Promotions, &promotions};
    CRelaxDialog relax;
    CMenuLabel* owner = nullptr;
    CMenuLabel* message = nullptr;
};

// The owner's text rises over 255 frames after a wait of 200, stays 200 frames, falls over 255; then the
// message takes its turn 200 frames later.
TEST_F(RelaxDialogTest, TextsTakeTurnsFadingSlowly)
{
    relax.Open();
    Frames(199);
    EXPECT_EQ(relax.GetAlpha(), 0.0f) << "the first wait";
    EXPECT_EQ(FramesUntilAlpha(255.0f), 255);
    EXPECT_EQ(Alpha(owner), 255);
    EXPECT_EQ(Alpha(message), 0);
    Frames(199);
    EXPECT_EQ(relax.GetAlpha(), 255.0f) << "held";
    Frames(1);
    EXPECT_EQ(relax.GetAlpha(), 254.0f);
    EXPECT_EQ(FramesUntilAlpha(0.0f), 254);
    EXPECT_EQ(relax.GetCurrentLabel(), message);
    EXPECT_EQ(Alpha(owner), 0);
    EXPECT_EQ(FramesUntilAlpha(1.0f), 200);
    EXPECT_EQ(Alpha(message), 1);
}

// Hiding fades the text on screen out at 10 a frame: a full text goes in 26 frames, none in one. Showing
// again starts with the owner.
TEST_F(RelaxDialogTest, HidingWaitsForTheTextToFadeOut)
{
    struct Case
    {
        const char* what;
        int framesBefore; // frames shown before the hide
        int framesToHide;
    };
    const Case cases[] = {{"between two texts", 10, 1}, {"a text fully shown", 200 + 255 + 10, 26}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        relax.OpenNow();
        Frames(c.framesBefore);
        relax.Hide();
        int frames = 0;
        while (relax.IsVisible() && frames < 100)
        {
            FrameOf(relax);
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToHide);
    }
    relax.Open();
    EXPECT_EQ(relax.GetCurrentLabel(), owner);
    EXPECT_EQ(Alpha(message), 0);
}

// The owner label shows the name alone for the first title, else the title, a blank and the name.
TEST_F(RelaxDialogTest, OwnerShowsTitleAndName)
{
    ASSERT_GT(promotions.GetCount(), 1);
    for (int title : {0, 1})
    {
        SCOPED_TRACE(title);
        CProfile profile("Ann");
        CGameSlot slot;
        slot.title = title;
        profile.SetGame(slot, "current_game");
        CUser user;
        user.LoadFromProfile(profile, "current_game");
        relax.UpdateOwner(user);
        const std::string expected = title == 0 ? "Ann" : promotions.GetTitle(1) + " Ann";
        EXPECT_EQ(owner->GetLabel().GetParam1().ToString(), expected);
    }
}

// The left button held ends the view only inside the window and only while the dialog takes input; a key
// ends it even without a control to focus.
TEST_F(RelaxDialogTest, LeftButtonInsideTheWindowOrAnyKeyEndsTheView)
{
    struct Case
    {
        bool inside;
        bool input;
        int result;
    };
    for (const Case& c : {Case{true, true, 3}, Case{false, true, 0}, Case{true, false, 0}})
    {
        SCOPED_TRACE(std::to_string(c.inside) + std::to_string(c.input));
        relax.OpenNow();
        relax.EnableInput(c.input);
        input.mouse.MoveTo(20, 20);
        input.mouse.inside = c.inside;
        input.mouse.left = true;
        FrameOf(relax);
        input.mouse.left = false;
        EXPECT_EQ(relax.GetResult(), c.result);
        relax.HideNow();
    }
    input.mouse.inside = true;
    relax.OpenNow();
    relax.OnKeyDown(vkSpace);
    EXPECT_EQ(relax.GetResult(), 3);
    relax.HideNow();
    relax.SetResult(0);
    relax.OnKeyDown(vkSpace);
    EXPECT_EQ(relax.GetResult(), 0) << "hidden";
}

} // namespace
