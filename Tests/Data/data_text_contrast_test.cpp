// Every text of the game's dialogs reads against what lies under it, in every language and in every colour
// it takes: the caption of a button in each of its looks, a value of the top panel when it runs short, a
// price the player cannot pay. The dialogs are drawn as the game draws them, without their texts, and each
// text's colour is set against the pixels under its box. A text that stands over the scene rather than over
// its dialog (the bonus level's move count, the relax view's caption) is read over every background of the
// scenes that show it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_label.h"
#include "Engine/engine_pyro2.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_button.h"
#include "Gui/gui_checkbox.h"
#include "Gui/gui_edit.h"
#include "Gui/gui_label.h"
#include "Gui/gui_panel.h"
#include "Gui/gui_trackbar.h"
#include "Hud/hud_panels.h"
#include "Menu/menu_city_dialogs.h"
#include "Menu/menu_relax.h"
#include "Project/Graph/Background.h"
#include "Support/dialog_fixture.h"
#include "Support/log_watch.h"

namespace
{

// Small print and body text need this much contrast to be read comfortably.
constexpr double kLeastContrast = 4.5;
// How far a pixel of a dialog may change between a black and a white scene behind it and still count as
// the dialog's: the panels' glass is not quite opaque.
constexpr int kSeeThrough = 40;
// A panel that grows open stands at its full size after this many frames.
constexpr int kGrowFrames = 10;
// The moving pictures of a background (clouds, stars) are looked at this many frames apart.
constexpr int kBackdropFrames = 240;
constexpr int kBackdropMoments = 3;

double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(std::uint32_t rgb)
{
    return 0.2126 * Linear(static_cast<int>((rgb >> 16) & 0xFF)) +
           0.7152 * Linear(static_cast<int>((rgb >> 8) & 0xFF)) +
           0.0722 * Linear(static_cast<int>(rgb & 0xFF));
}

// The contrast of two colours, from 1 (the same) to 21 (black and white); alpha plays no part.
double Contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text's colour laid over a pixel with its own alpha.
std::uint32_t Over(std::uint32_t text, std::uint32_t under)
{
    const int alpha = static_cast<int>(text >> 24);
    std::uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16})
    {
        const int t = static_cast<int>((text >> shift) & 0xFF);
        const int u = static_cast<int>((under >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>((t * alpha + u * (255 - alpha)) / 255) << shift;
    }
    return out;
}

// How well a colour reads on the pixels under a text: the median contrast, so that a rim or a speck of a
// picture under a corner of the box neither sinks nor saves it. 0 when nothing of the dialog is there.
double ReadingContrast(std::uint32_t color, const std::vector<std::uint32_t>& under)
{
    std::vector<double> contrasts;
    contrasts.reserve(under.size());
    for (std::uint32_t pixel : under)
        contrasts.push_back(Contrast(Over(color, pixel), pixel));
    if (contrasts.empty())
        return 0.0;
    auto middle = contrasts.begin() + static_cast<std::ptrdiff_t>(contrasts.size() / 2);
    std::nth_element(contrasts.begin(), middle, contrasts.end());
    return *middle;
}

// The colours the game gives a text itself, beside the one of its label.
struct ColorState
{
    const char* dialog;
    const char* control;
    std::uint32_t color;
    const char* what;
};

const ColorState kCodeColors[] = {
    {"ShopDialog", "ID_MONEY", CShopPanel::kPaidColor, "paid"},
    {"ShopDialog", "ID_STAFF", CShopPanel::kPaidColor, "paid"},
    {"ShopDialog", "ID_FOOD", CShopPanel::kPaidColor, "paid"},
    {"ShopDialog", "ID_MONEY", CShopPanel::kLackingColor, "cannot pay"},
    {"ShopDialog", "ID_STAFF", CShopPanel::kLackingColor, "cannot pay"},
    {"ShopDialog", "ID_FOOD", CShopPanel::kLackingColor, "cannot pay"},
};

// One text to read: which it is and where, its box, and each colour it shows in with what that colour
// tells.
struct ShownText
{
    std::string where;
    FloatRect box;
    std::vector<std::pair<std::uint32_t, std::string>> colors;
};

// What a scene shows behind its dialogs, drawn at one moment: a text over the scene reads against each.
struct Backdrop
{
    std::string name;
    std::function<void()> draw;
};

// A text the game fills in shows a figure as long as the game gives (a name, a time, an amount), so that
// its box covers what it will.
void ShowSample(CStaticLabel& label)
{
    if (label.GetDesc().param_count > 0)
        label.SetParams(ParamValue("123456"), ParamValue("123456"));
    label.Refresh();
}

class DataTextContrast : public DialogTest
{
protected:
    // The dialog drawn as the game draws it, on black and on white. A pixel that comes out nearly the same on
    // both is the dialog's own (the panels' glass lets a little of the scene through), and is kept as it
    // looks over a middle grey; where the two differ more the scene behind the dialog shows.
    void DrawDialog(CBaseDialog& target)
    {
        std::vector<std::uint32_t> onWhite;
        DrawOn(target, 0xFF000000, shown);
        DrawOn(target, 0xFFFFFFFF, onWhite);
        for (std::size_t i = 0; i < shown.size(); ++i)
        {
            std::uint32_t mixed = 0xFF000000u;
            for (int shift : {0, 8, 16})
            {
                const int dark = static_cast<int>((shown[i] >> shift) & 0xFF);
                const int light = static_cast<int>((onWhite[i] >> shift) & 0xFF);
                if (light - dark > kSeeThrough)
                    mixed = 0;
                mixed |= static_cast<std::uint32_t>((dark + light) / 2) << shift;
            }
            shown[i] = (mixed & 0xFF000000u) ? mixed : 0;
        }
    }

    void DrawOn(CBaseDialog& target, std::uint32_t clear, std::vector<std::uint32_t>& pixels,
                const Backdrop* backdrop = nullptr)
    {
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(clear);
        if (backdrop)
            backdrop->draw();
        target.AnimateAndDraw();
        ASSERT_TRUE(engine.EndScene());
        ASSERT_TRUE(engine.GetDevice()->ReadPixels(pixels));
    }

    // Frames enough for every panel that grows open (a dialog's, a page's) to stand at its full size.
    void GrowOpen(CBaseDialog& target)
    {
        for (int frame = 0; frame < kGrowFrames; ++frame)
        {
            ASSERT_TRUE(engine.BeginScene());
            target.AnimateAndDraw();
            ASSERT_TRUE(engine.EndScene());
        }
    }

    // The dialog's own pixels under the box (every pixel when the picture is the whole screen).
    std::vector<std::uint32_t> Under(const FloatRect& box) const { return Under(box, shown); }
    std::vector<std::uint32_t> Under(const FloatRect& box, const std::vector<std::uint32_t>& picture) const
    {
        std::vector<std::uint32_t> under;
        const int width = static_cast<int>(engine.GetScreenWidth());
        const int height = static_cast<int>(engine.GetScreenHeight());
        for (int y = std::max(0, static_cast<int>(box.top));
             y < std::min(height, static_cast<int>(box.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(box.left));
                 x < std::min(width, static_cast<int>(box.right)); ++x)
            {
                const std::uint32_t pixel = picture[static_cast<std::size_t>(y) * width + x];
                if (pixel != 0)
                    under.push_back(pixel);
            }
        return under;
    }

    // Each colour of the text against the dialog under it. A text that stands over the scene rather than
    // over the dialog is kept for ReadOverScene.
    void Read(const ShownText& item)
    {
        const std::vector<std::uint32_t> under = Under(item.box);
        const float area = item.box.Width() * item.box.Height();
        if (area <= 0.0f)
            return;
        if (static_cast<float>(under.size()) * 2.0f < area)
        {
            overScene.push_back(item);
            return;
        }
        ++read;
        for (const auto& [color, what] : item.colors)
        {
            const double contrast = ReadingContrast(color, under);
            EXPECT_GE(contrast, kLeastContrast) << item.where << " (" << what << ", colour " << std::hex
                                                << color << std::dec << ") reads at " << contrast << ":1";
        }
    }

    // The texts kept over the scene, each colour over every backdrop with the dialog drawn as it stands now;
    // a dialog whose scene shows nothing behind it has no text to leave there.
    void ReadOverScene(CBaseDialog& target)
    {
        if (overScene.empty())
            return;
        std::vector<double> worst(overScene.size() * 4, 100.0);
        std::vector<std::string> worstWhere(worst.size());
        for (const Backdrop& backdrop : backdrops)
        {
            std::vector<std::uint32_t> pixels;
            DrawOn(target, 0xFF000000, pixels, &backdrop);
            for (std::size_t t = 0; t < overScene.size(); ++t)
                for (std::size_t c = 0; c < overScene[t].colors.size() && c < 4; ++c)
                {
                    const double contrast =
                        ReadingContrast(overScene[t].colors[c].first, Under(overScene[t].box, pixels));
                    if (contrast < worst[t * 4 + c])
                    {
                        worst[t * 4 + c] = contrast;
                        worstWhere[t * 4 + c] = backdrop.name;
                    }
                }
        }
        for (std::size_t t = 0; t < overScene.size(); ++t)
        {
            ++read;
            EXPECT_FALSE(backdrops.empty())
                << overScene[t].where << " stands over a scene that shows nothing";
            for (std::size_t c = 0; c < overScene[t].colors.size() && c < 4 && !backdrops.empty(); ++c)
                EXPECT_GE(worst[t * 4 + c], kLeastContrast)
                    << overScene[t].where << " (" << overScene[t].colors[c].second << ", colour " << std::hex
                    << overScene[t].colors[c].first << std::dec << ") reads at " << worst[t * 4 + c]
                    << ":1 over " << worstWhere[t * 4 + c];
        }
        overScene.clear();
    }

    // The texts of a dialog's labels, check boxes and edit boxes, with the colours the game gives them beside
    // their own, hidden so that the dialog draws without them.
    std::vector<ShownText> LabelTexts(CBaseDialog& target, const std::string& where,
                                      const std::string& dialogName)
    {
        std::vector<ShownText> texts;
        for (const auto& control : target.GetControls())
        {
            CStaticLabel* label = nullptr;
            if (auto* plain = dynamic_cast<CMenuLabel*>(control.get()))
                label = &plain->GetLabel();
            else if (auto* box = dynamic_cast<CMenuCheckBox*>(control.get()))
                label = &box->GetCaption();
            else if (auto* edit = dynamic_cast<CMenuEdit*>(control.get()))
                label = &edit->GetLabel();
            else if (auto* bar = dynamic_cast<CMenuTrackBar*>(control.get()))
            {
                // A track bar names its value with one caption a step, all in one place.
                for (const std::string& alias : bar->GetCaptionAliases())
                {
                    const CStaticLabel& own = bar->GetCaption();
                    CStaticLabel caption(own.GetX(), own.GetY(), alias);
                    caption.Refresh();
                    texts.push_back({where + " " + control->GetId() + " \"" + caption.GetText() + "\"",
                                     caption.GetBox(),
                                     {{caption.GetDesc().color, "its own"}}});
                }
                bar->GetCaption().SetVisible(false);
            }
            if (!label)
                continue;
            ShowSample(*label);
            ShownText t{where + " " + control->GetId() + " \"" + label->GetText() + "\"",
                        label->GetBox(),
                        {{label->GetDesc().color, "its own"}}};
            for (const ColorState& state : kCodeColors)
                if (dialogName == state.dialog && control->GetId() == state.control)
                    t.colors.emplace_back(state.color, state.what);
            texts.push_back(t);
            label->SetVisible(false);
        }
        return texts;
    }

    // Reads every text of one dialog element of a file, page by page and in each look of its buttons.
    void ReadDialog(const std::string& file, const CXMLNode& element)
    {
        std::string where = file + " " + element.GetName();
        if (!element.GetAttribute("id", "").empty())
            where += " " + element.GetAttribute("id", "");
        SCOPED_TRACE(where);
        // The moves column carries its count up and down: the test of its own reads it where it goes.
        if (element.GetName() == "MoverDialog")
            return;
        CBaseDialog target;
        if (!target.Load(element) || target.GetControls().empty())
            return;
        target.ShowNow();

        std::vector<ShownText> texts = LabelTexts(target, where, element.GetName());
        // The values of the top panels, in every state they take.
        CXMLNodeList states = element.SelectNodes("Indicator/State[Text]");
        std::vector<std::unique_ptr<CStaticLabel>> values;
        for (int i = 0; i < states.GetCount(); ++i)
        {
            const CXMLNode textNode = states[i].SelectNode("Text");
            const std::string alias = textNode.GetAttribute("label", "");
            auto& value = values.emplace_back(
                std::make_unique<CStaticLabel>(static_cast<float>(states[i].GetAttributeInt("pos_x", 0) +
                                                                  textNode.GetAttributeInt("dis_x", 0)),
                                               static_cast<float>(states[i].GetAttributeInt("pos_y", 0) +
                                                                  textNode.GetAttributeInt("dis_y", 0)),
                                               alias));
            ShowSample(*value);
            texts.push_back(
                {where + " " + states[i].SelectNode("..").GetAttribute("src_id", "") + " " + alias,
                 value->GetBox(),
                 {{value->GetDesc().color, "state " + states[i].GetAttribute("id", "")}}});
        }

        std::vector<CMenuButton*> buttons;
        std::vector<CMenuPageControl*> pageControls;
        for (const auto& control : target.GetControls())
        {
            if (auto* button = dynamic_cast<CMenuButton*>(control.get()))
                buttons.push_back(button);
            if (auto* pages = dynamic_cast<CMenuPageControl*>(control.get()))
                pageControls.push_back(pages);
        }

        // The texts stand on the panels and pictures: a text under a button (an epoch's title where its
        // button is not shown) is covered whenever the button shows, so the buttons stay out of this look.
        std::vector<bool> wasVisible;
        for (CMenuButton* button : buttons)
        {
            wasVisible.push_back(button->IsVisible());
            button->SetVisible(false);
        }
        GrowOpen(target);
        DrawDialog(target);
        for (const ShownText& t : texts)
            Read(t);
        ReadOverScene(target);
        // Page controls that share a place (the help's sections) show one at a time.
        for (CMenuPageControl* pages : pageControls)
            pages->SetVisible(false);
        for (CMenuPageControl* pages : pageControls)
        {
            pages->SetVisible(true);
            for (int p = 0; p < pages->GetPageCount(); ++p)
            {
                pages->SetPage(static_cast<unsigned>(p));
                std::vector<ShownText> pageTexts =
                    LabelTexts(*pages->GetPage(p), where + " page " + std::to_string(p), element.GetName());
                if (pages->GetPage(p)->FindControl("ID_PANEL"))
                    GrowOpen(target); // turning to a page grows its panel open again
                DrawDialog(target);
                for (const ShownText& t : pageTexts)
                    Read(t);
                ReadOverScene(target);
            }
            pages->SetVisible(false);
        }

        // A button's caption in each look, on the face that look shows. A switched-off button is meant to
        // recede and is left out.
        for (std::size_t i = 0; i < buttons.size(); ++i)
        {
            buttons[i]->SetVisible(wasVisible[i]);
            buttons[i]->GetCaption().SetVisible(false);
        }
        for (EButtonState state : {bsNormal, bsHover, bsPressed})
        {
            for (CMenuButton* button : buttons)
                button->SetState(state);
            DrawDialog(target);
            for (CMenuButton* button : buttons)
                if (button->HasCaption() && button->IsVisible())
                    Read({where + " " + button->GetId() + " \"" + button->GetCaption().GetText() + "\"",
                          button->GetCaption().GetBox(),
                          {{button->GetCaptionColor(state), state == bsNormal  ? "normal"
                                                            : state == bsHover ? "hovered"
                                                                               : "pressed"}}});
            ReadOverScene(target);
        }
        target.ClearControls();
    }

    // Every level background at a few moments of its drift, for the level's panels and hints.
    void LevelBackdrops()
    {
        CXMLFile file("Settings\\Background.xml");
        const CXMLNodeList nodes = file.SelectNodes("//Game/Background");
        for (int i = 0; i < nodes.GetCount(); ++i)
        {
            CBackgroundDesc desc;
            ReadBackgroundDescription(nodes[i], desc);
            AddMoments("level background " + std::to_string(i), desc, 0);
        }
    }

    // The city's street, from one end to the other, for the menu's and the city's dialogs.
    void CityBackdrops()
    {
        CXMLFile file("Settings\\City.xml");
        CBackgroundDesc desc;
        ReadBackgroundDescription(file.SelectNode("//Background"), desc);
        AddMoments("the city", desc, desc.width - static_cast<int>(engine.GetScreenWidth()));
    }

    // The background at kBackdropMoments moments of its drift and, when it scrolls, from its start to
    // `scroll` pixels to the left, a screen's half at a time.
    void AddMoments(const std::string& name, const CBackgroundDesc& desc, int scroll)
    {
        auto background = std::shared_ptr<CComplexBackground>(CreateComplexBackground());
        background->Init(desc);
        const int halfScreen = static_cast<int>(engine.GetScreenWidth()) / 2;
        for (int moment = 0; moment < kBackdropMoments; ++moment)
        {
            for (int x = 0; x <= std::max(scroll, 0); x += halfScreen)
                backdrops.push_back({name + " at frame " + std::to_string(moment * kBackdropFrames) + ", " +
                                         std::to_string(x) + " px along",
                                     [background, x]
                                     {
                                         background->ScrollBy(x - background->GetOffsetX(), 0);
                                         background->Update(false);
                                     }});
            ASSERT_TRUE(engine.BeginScene());
            for (int frame = 0; frame < kBackdropFrames; ++frame)
                background->Update(true, frame);
            ASSERT_TRUE(engine.EndScene());
        }
    }

    // The panel of the plain screen the demonstration dialog stands on.
    void DemoBackdrop()
    {
        auto panel = std::make_shared<CBaseDialog>();
        const std::string xml =
            R"(<D><Control type="PANEL" id="ID_BACK" left="96" top="56" width="608" height="488" kind="0"/></D>)";
        CXMLFile file;
        file.LoadXML(xml.data(), xml.size());
        panel->Load(file.SelectNode("/*"));
        panel->ShowNow();
        backdrops.push_back({"the plain screen", [panel] { panel->AnimateAndDraw(); }});
    }

    ulk::global_slot<CParticleSystem> particles{g_ParticleSystem, "the particle system"};
    std::vector<std::uint32_t> shown;
    std::vector<ShownText> overScene;
    std::vector<Backdrop> backdrops;
    int read = 0;
};

} // namespace

TEST_F(DataTextContrast, EveryDialogTextReadsAgainstWhatLiesUnderIt)
{
    LogWatch watch;
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
    // Each file's dialogs with the backgrounds of the scenes that show them.
    using Backdrops = std::function<void()>;
    struct ShownOver
    {
        const char* file;
        std::vector<Backdrops> backdrops;
    };
    const Backdrops city = [this] { CityBackdrops(); };
    const Backdrops level = [this] { LevelBackdrops(); };
    const ShownOver files[] = {
        {"Settings\\DialogsMenu.xml", {city}},
        {"Settings\\DialogsGame.xml", {level}},
        {"Settings\\DialogsCity.xml", {city}},
        {"Settings\\DialogsSelector.xml", {city}},
        {"Settings\\DialogsDemo.xml", {[this] { DemoBackdrop(); }}},
        {"Settings\\Hints.xml", {level, city}},
        {"Settings\\City.xml", {city}},
    };
    for (unsigned lang = 0; lang < text.GetLanguageCount(); ++lang)
    {
        text.SelectLanguage(lang);
        SCOPED_TRACE(text.GetLanguage(lang).name);
        read = 0;
        for (const ShownOver& over : files)
        {
            backdrops.clear();
            for (const Backdrops& add : over.backdrops)
                add();
            CXMLFile xml(over.file);
            CXMLNodeList dialogs = xml.SelectNodes("/*/*");
            for (int d = 0; d < dialogs.GetCount(); ++d)
                ReadDialog(over.file, dialogs[d]);
        }
        // Most texts stand on a panel; a check that finds few has lost its dialogs.
        EXPECT_GT(read, 300);
    }
    backdrops.clear();
    ShutdownParticleLibrary();
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The bonus level's move count rides on top of its column, from the highest count any bonus level starts
// with down to none, over every level background.
TEST_F(DataTextContrast, TheMoveCountReadsOverEveryBackgroundAtEveryCount)
{
    LogWatch watch;
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
    LevelBackdrops();
    int most = 0;
    CXMLNodeList bonus = CXMLFile("Settings\\Episodes.xml").SelectNodes("//Bonus");
    for (int i = 0; i < bonus.GetCount(); ++i)
        most = std::max(most, CXMLFile(bonus[i].GetAttribute("file", ""))
                                  .SelectNode("/Level/State")
                                  .GetAttributeInt("moves", 0));
    ASSERT_GT(most, 0);

    CMoverPanel mover;
    ASSERT_TRUE(mover.Load(CXMLFile("Settings\\DialogsGame.xml").SelectNode("//MoverDialog")));
    mover.ShowNow();
    CStaticLabel& count = mover.GetControl<CMenuLabel>("ID_MOVES_LEFT")->GetLabel();
    for (int moves = most; moves >= 0; --moves)
    {
        mover.SetMoves(moves);
        count.SetVisible(true);
        count.Refresh();
        overScene.push_back({"the count of " + std::to_string(moves) + " moves",
                             count.GetBox(),
                             {{count.GetDesc().color, "its own"}}});
        count.SetVisible(false);
        ReadOverScene(mover);
    }
    mover.ClearControls();
    backdrops.clear();
    ShutdownParticleLibrary();
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The relax view's caption: the player's name and the message take turns in one place. Through a whole
// round of the swap drawn over the city, nothing of a text that is out is drawn (no grey copy of the message
// around the name), and at its hold each text, with whatever else the caption draws then, reads over the
// city's street.
TEST_F(DataTextContrast, TheRelaxCaptionShowsOneTextAtATimeAndReadsOverTheCity)
{
    LogWatch watch;
    ASSERT_TRUE(InitParticleLibrary(engine.GetDevice(), "Settings\\Particles.xml"));
    CityBackdrops();
    ASSERT_FALSE(backdrops.empty());
    // Frames between two looks, and the most a shadow reaches past its text's box.
    constexpr int kLookEvery = 5;
    constexpr float kShadowReach = 3.0f;
    // A full round: a wait, the name's rise, hold and fall, a wait, the message's.
    constexpr int kRound = 2 * (2 * CRelaxDialog::kHoldFrames + 2 * 255) + 20;
    const auto grown = [&](const FloatRect& box)
    { return FloatRect(box.left - 1, box.top - 1, box.right + kShadowReach, box.bottom + kShadowReach); };

    for (unsigned lang = 0; lang < text.GetLanguageCount(); ++lang)
    {
        text.SelectLanguage(lang);
        SCOPED_TRACE(text.GetLanguage(lang).name);
        CRelaxDialog relax;
        ASSERT_TRUE(relax.Load(CXMLFile(kDialogsMenuFile).SelectNode("//Dialogs/RelaxDialog")));
        CMenuLabel* owner = relax.GetControl<CMenuLabel>("ID_OWNER");
        CMenuLabel* message = relax.GetControl<CMenuLabel>("ID_MESSAGE");
        ASSERT_NE(owner, nullptr);
        ASSERT_NE(message, nullptr);
        owner->SetParam(ParamValue("Ulla"));
        owner->GetLabel().Refresh();
        message->GetLabel().Refresh();
        const FloatRect owner_box = grown(owner->GetLabel().GetBox());
        const FloatRect message_box = grown(message->GetLabel().GetBox());
        ASSERT_TRUE(owner_box.Intersects(message_box)) << "the two texts share their place";
        const FloatRect caption(
            std::min(owner_box.left, message_box.left), std::min(owner_box.top, message_box.top),
            std::max(owner_box.right, message_box.right), std::max(owner_box.bottom, message_box.bottom));
        const int width = static_cast<int>(engine.GetScreenWidth());

        // The view without its texts: the street and the plate they stand on.
        std::vector<std::uint32_t> plate;
        owner->SetVisible(false);
        message->SetVisible(false);
        relax.ShowNow();
        DrawOn(relax, 0xFF000000, plate, &backdrops.front());
        relax.HideNow();
        owner->SetVisible(true);
        message->SetVisible(true);
        relax.OpenNow();
        int strays = 0;
        std::string first_stray;
        int holds_read = 0;
        for (int frame = 0; frame < kRound; ++frame)
        {
            relax.UpdateFade();
            const bool held = relax.GetAlpha() == 255.0f;
            if (frame % kLookEvery != 0 && !held)
                continue;
            CMenuLabel* current = relax.GetCurrentLabel();
            const bool shows = relax.GetAlpha() > 0.0f;
            const FloatRect allowed = current == owner ? owner_box : message_box;
            std::vector<std::uint32_t> pixels;
            DrawOn(relax, 0xFF000000, pixels, &backdrops.front());
            for (int y = static_cast<int>(caption.top); y < static_cast<int>(caption.bottom); ++y)
                for (int x = static_cast<int>(caption.left); x < static_cast<int>(caption.right); ++x)
                {
                    const std::size_t at = static_cast<std::size_t>(y) * width + x;
                    const bool inside = shows && x >= allowed.left && x < allowed.right && y >= allowed.top &&
                                        y < allowed.bottom;
                    if (pixels[at] != plate[at] && !inside)
                    {
                        if (strays++ == 0)
                            first_stray = "frame " + std::to_string(frame) + " (" + std::to_string(x) + ", " +
                                          std::to_string(y) + "), " +
                                          (current == owner ? "the name" : "the message") + " at alpha " +
                                          std::to_string(static_cast<int>(relax.GetAlpha()));
                    }
                }
            if (!held || (holds_read & (current == owner ? 1 : 2)))
                continue;
            // The text at its hold against everything else on screen, the other text as it stands.
            holds_read |= current == owner ? 1 : 2;
            CStaticLabel& label = current->GetLabel();
            current->SetVisible(false);
            overScene.push_back(
                {std::string("the relax caption's ") + (current == owner ? "name" : "message"),
                 label.GetBox(),
                 {{label.GetDesc().color, "held"}}});
            ReadOverScene(relax);
            current->SetVisible(true);
        }
        EXPECT_EQ(strays, 0) << "pixels of the text that is out, the first at " << first_stray;
        EXPECT_EQ(holds_read, 3) << "both texts were held";
        relax.ClearControls();
    }
    backdrops.clear();
    ShutdownParticleLibrary();
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The measure itself: black on white is the most there is, a colour on itself the least, a clear text
// nothing, and a dark red on the navy glass as poorly as it looks.
TEST(TextContrast, MeasuresAsTheEyeReads)
{
    struct Case
    {
        std::uint32_t text;
        std::uint32_t under;
        double least;
        double most;
    };
    const Case cases[] = {
        {0xFF000000, 0xFFFFFFFF, 20.9, 21.0},
        {0xFF34568C, 0xFF34568C, 1.0, 1.0},
        {0xFFCF0E0E, 0xFF1A2E52, 2.35, 2.45},
        {0x00FFFFFF, 0xFF1A2E52, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.text << " on " << c.under);
        const double contrast = ReadingContrast(c.text, {c.under});
        EXPECT_GE(contrast, c.least - 0.05);
        EXPECT_LE(contrast, c.most + 0.05);
    }
    EXPECT_EQ(ReadingContrast(0xFFFFFFFF, {}), 0.0);
}
