// Every text of the game's dialogs reads against what lies under it, in every language and in every colour
// it takes: the caption of a button in each of its looks, a value of the top panel when it runs short, a
// price the player cannot pay. The dialogs are drawn as the game draws them, without their texts, and each
// text's colour is set against the pixels under its box.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_label.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_button.h"
#include "Gui/gui_checkbox.h"
#include "Gui/gui_edit.h"
#include "Gui/gui_label.h"
#include "Gui/gui_panel.h"
#include "Menu/menu_city_dialogs.h"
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

    void DrawOn(CBaseDialog& target, std::uint32_t clear, std::vector<std::uint32_t>& pixels)
    {
        ASSERT_TRUE(engine.BeginScene());
        engine.Clear(clear);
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

    // The dialog's own pixels under the box.
    std::vector<std::uint32_t> Under(const FloatRect& box) const
    {
        std::vector<std::uint32_t> under;
        const int width = static_cast<int>(engine.GetScreenWidth());
        const int height = static_cast<int>(engine.GetScreenHeight());
        for (int y = std::max(0, static_cast<int>(box.top));
             y < std::min(height, static_cast<int>(box.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(box.left));
                 x < std::min(width, static_cast<int>(box.right)); ++x)
            {
                const std::uint32_t pixel = shown[static_cast<std::size_t>(y) * width + x];
                if (pixel != 0)
                    under.push_back(pixel);
            }
        return under;
    }

    // Each colour of the text against the dialog under it; a text that stands over the scene rather than
    // over the dialog is not the dialog's to make readable.
    void Read(const ShownText& item)
    {
        const std::vector<std::uint32_t> under = Under(item.box);
        const float area = item.box.Width() * item.box.Height();
        if (area <= 0.0f || static_cast<float>(under.size()) * 2.0f < area)
            return;
        ++read;
        for (const auto& [color, what] : item.colors)
        {
            const double contrast = ReadingContrast(color, under);
            EXPECT_GE(contrast, kLeastContrast) << item.where << " (" << what << ", colour " << std::hex
                                                << color << std::dec << ") reads at " << contrast << ":1";
        }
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
        }
        target.ClearControls();
    }

    std::vector<std::uint32_t> shown;
    int read = 0;
};

} // namespace

TEST_F(DataTextContrast, EveryDialogTextReadsAgainstWhatLiesUnderIt)
{
    LogWatch watch;
    const char* const files[] = {"Settings\\DialogsMenu.xml", "Settings\\DialogsGame.xml",
                                 "Settings\\DialogsCity.xml", "Settings\\DialogsSelector.xml",
                                 "Settings\\DialogsDemo.xml", "Settings\\Hints.xml",
                                 "Settings\\City.xml"};
    for (unsigned lang = 0; lang < text.GetLanguageCount(); ++lang)
    {
        text.SelectLanguage(lang);
        SCOPED_TRACE(text.GetLanguage(lang).name);
        read = 0;
        for (const char* file : files)
        {
            CXMLFile xml(file);
            CXMLNodeList dialogs = xml.SelectNodes("/*/*");
            for (int d = 0; d < dialogs.GetCount(); ++d)
                ReadDialog(file, dialogs[d]);
        }
        // Most texts stand on a panel; a check that finds few has lost its dialogs.
        EXPECT_GT(read, 300);
    }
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
