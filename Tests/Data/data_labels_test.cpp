// The game's texts in every language it ships: each language has the same labels with the same
// parameters, every letter a label shows has a glyph in the font that draws it, and the texts that stand
// in a dialog's frame fit it on the 800x600 screen.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_helpers.h"
#include "Engine/engine_label.h"
#include "Engine/engine_labeldesc.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_xml.h"
#include "Support/game_folder.h"
#include "Support/scoped_global.h"

namespace
{

// The first definition of each alias, as the text keeper keeps them.
std::map<std::string, LabelDesc> ReadLabels(const std::string& labelsFile)
{
    std::map<std::string, LabelDesc> labels;
    CXMLNodeList nodes = CXMLFile("Settings\\" + labelsFile).SelectNodes("//labels/label");
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        LabelDesc desc;
        desc.Load(nodes[i]);
        labels.emplace(desc.alias, desc);
    }
    return labels;
}

// The byte values each font of a fonts file draws, by font id.
std::vector<std::set<unsigned>> ReadFontLetters(const std::string& fontsFile)
{
    std::vector<std::set<unsigned>> fonts;
    CXMLNodeList fontNodes = CXMLFile("Settings\\" + fontsFile).SelectNodes("//Fonts/Font");
    for (int f = 0; f < fontNodes.GetCount(); ++f)
    {
        std::set<unsigned>& letters = fonts.emplace_back();
        CXMLNodeList letterNodes = fontNodes[f].SelectNodes("Line/Letter");
        for (int i = 0; i < letterNodes.GetCount(); ++i)
        {
            int code = letterNodes[i].GetAttributeInt("ascii", -1);
            if (code < 0)
                code = static_cast<unsigned char>(letterNodes[i].GetAttribute("char", " ")[0]);
            letters.insert(static_cast<unsigned>(code));
        }
    }
    return fonts;
}

// The conversions of a label text in order ("%d", "%s"); a doubled percent sign is a percent sign.
std::vector<std::string> Conversions(const std::string& text)
{
    std::vector<std::string> found;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
            continue;
        std::size_t end = i + 1;
        while (end < text.size() && !std::isalpha(static_cast<unsigned char>(text[end])) && text[end] != '%')
            ++end;
        if (end < text.size() && text[end] != '%')
            found.push_back(text.substr(i, end - i + 1));
        i = end;
    }
    return found;
}

// The letters a label shows of its own text: everything but the line breaks and the conversions.
std::string ShownLetters(const std::string& text)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '|')
            continue;
        if (text[i] == '%')
        {
            ++i;
            while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i])) && text[i] != '%')
                ++i;
            if (i < text.size() && text[i] == '%')
                shown += '%';
            continue;
        }
        shown += text[i];
    }
    return shown;
}

class DataLabels : public testing::Test
{
protected:
    void SetUp() override { ASSERT_GE(text.GetLanguageCount(), 2u) << "English and German"; }

    InGameFolder game;
    CTextKeeper text;
    ScopedGlobal<CTextKeeper> textGuard{g_TextKeeper, &text};
};

} // namespace

// A label missing from one language shows nothing there, and a parameter in another order or of another
// kind formats garbage: every language has the labels of the first with the same conversions.
TEST_F(DataLabels, EveryLanguageHasTheSameLabelsWithTheSameParameters)
{
    const std::map<std::string, LabelDesc> first = ReadLabels(text.GetLanguage(0).labels_file);
    ASSERT_GT(first.size(), 100u);
    for (unsigned lang = 1; lang < text.GetLanguageCount(); ++lang)
    {
        const LanguageDesc& desc = text.GetLanguage(lang);
        SCOPED_TRACE(desc.name);
        const std::map<std::string, LabelDesc> other = ReadLabels(desc.labels_file);
        for (const auto& [alias, label] : first)
        {
            auto it = other.find(alias);
            if (it == other.end())
            {
                ADD_FAILURE() << desc.labels_file << " lacks " << alias;
                continue;
            }
            EXPECT_EQ(Conversions(it->second.text), Conversions(label.text)) << alias;
            EXPECT_EQ(it->second.text.empty(), label.text.empty()) << alias;
        }
        for (const auto& [alias, label] : other)
            EXPECT_TRUE(first.count(alias)) << desc.labels_file << " has " << alias << " that "
                                            << text.GetLanguage(0).labels_file << " lacks";
    }
}

// The saved-game dialog's button for a new game must not read as a restart of the level in progress: in
// every language it bears the words of the question it asks before the saved game is given up.
TEST_F(DataLabels, TheNewGameButtonIsNamedAsItsQuestion)
{
    const auto lower = [](std::string words)
    {
        std::transform(words.begin(), words.end(), words.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return words;
    };
    for (unsigned lang = 0; lang < text.GetLanguageCount(); ++lang)
    {
        const LanguageDesc& desc = text.GetLanguage(lang);
        SCOPED_TRACE(desc.name);
        const std::map<std::string, LabelDesc> labels = ReadLabels(desc.labels_file);
        const std::string button = lower(labels.at("sContinueNewGame").text);
        EXPECT_NE(lower(labels.at("sNewGameQuestion").text).find(button), std::string::npos) << button;
    }
}

// A letter its font lacks would show as the stand-in question mark. Each label is checked against the font
// it names; since titles and epoch names are also handed to other labels as parameters, every font must
// draw every letter any language uses. German umlauts and the sharp s reach the fonts as single bytes.
TEST_F(DataLabels, EveryLetterHasAGlyphInTheFontThatDrawsIt)
{
    std::set<unsigned> used;
    for (unsigned lang = 0; lang < text.GetLanguageCount(); ++lang)
    {
        const LanguageDesc& desc = text.GetLanguage(lang);
        SCOPED_TRACE(desc.name);
        const std::vector<std::set<unsigned>> fonts = ReadFontLetters(desc.fonts_file);
        ASSERT_FALSE(fonts.empty());
        for (const auto& [alias, label] : ReadLabels(desc.labels_file))
        {
            if (label.font_id < 0 || label.font_id >= static_cast<int>(fonts.size()))
            {
                ADD_FAILURE() << alias << " names font " << label.font_id;
                continue;
            }
            const std::set<unsigned>& font = fonts[static_cast<std::size_t>(label.font_id)];
            for (char c : ShownLetters(label.text))
            {
                const unsigned code = static_cast<unsigned char>(c);
                used.insert(code);
                EXPECT_TRUE(font.count(code))
                    << alias << ": font " << label.font_id << " lacks byte " << code;
            }
        }
        for (std::size_t f = 0; f < fonts.size(); ++f)
            for (unsigned code : used)
                EXPECT_TRUE(fonts[f].count(code)) << "font " << f << " lacks byte " << code;
    }
    for (unsigned letter : {0xE4u, 0xF6u, 0xFCu, 0xDCu, 0xDFu})
        EXPECT_TRUE(used.count(letter)) << "no text shows byte " << letter;
}

namespace
{

// One text of a dialog and the frame it must stay in.
struct FramedText
{
    std::string where;
    std::string alias;
    float x;
    float y;
    float frameLeft;
    float frameRight;
};

const float kScreenWidth = 800.0f;
// The rim of a panel or button: text that reaches into it looks cramped.
const float kRim = 4.0f;

bool Contains(const CXMLNode& panel, float x, float y)
{
    const float left = static_cast<float>(panel.GetAttributeInt("left", 0));
    const float top = static_cast<float>(panel.GetAttributeInt("top", 0));
    return x >= left && x <= left + panel.GetAttributeInt("width", 0) && y >= top &&
           y <= top + panel.GetAttributeInt("height", 0);
}

// Every caption of a button within the button, every label within the smallest panel around its anchor (the
// screen when none), for the dialogs of one file.
std::vector<FramedText> FramedTexts(const std::string& file)
{
    std::vector<FramedText> texts;
    CXMLFile doc("Settings\\" + file);
    CXMLNodeList dialogs = doc.SelectNodes("/*/*");
    for (int d = 0; d < dialogs.GetCount(); ++d)
    {
        std::string where = file + " " + dialogs[d].GetName();
        if (!dialogs[d].GetAttribute("id", "").empty())
            where += " " + dialogs[d].GetAttribute("id", "");
        CXMLNodeList controls = dialogs[d].SelectNodes(".//Control");
        std::vector<CXMLNode> panels;
        for (int i = 0; i < controls.GetCount(); ++i)
            if (controls[i].GetAttribute("type", "") == "PANEL")
                panels.push_back(controls[i]);
        for (int i = 0; i < controls.GetCount(); ++i)
        {
            const CXMLNode control = controls[i];
            const std::string type = control.GetAttribute("type", "");
            const float left = static_cast<float>(control.GetAttributeInt("left", 0));
            const float top = static_cast<float>(control.GetAttributeInt("top", 0));
            const std::string id = where + " " + control.GetAttribute("id", "");
            if (type == "BUTTON")
            {
                const CXMLNode caption = control.SelectNode("Caption");
                const float width = static_cast<float>(control.GetAttributeInt("width", 0));
                const float height = static_cast<float>(control.GetAttributeInt("height", 0));
                if (caption.IsValid() && !caption.GetAttribute("label", "").empty())
                    texts.push_back({id, caption.GetAttribute("label", ""),
                                     left + caption.GetAttributeInt("dis_x", static_cast<int>(width * 0.5f)),
                                     top + caption.GetAttributeInt("dis_y", static_cast<int>(height * 0.5f)),
                                     left + kRim, left + width - kRim});
            }
            else if (type == "LABEL" && !control.GetAttribute("caption", "").empty())
            {
                float frameLeft = 0.0f;
                float frameRight = kScreenWidth;
                for (const CXMLNode& panel : panels)
                    if (Contains(panel, left, top))
                    {
                        const float pl = static_cast<float>(panel.GetAttributeInt("left", 0)) + kRim;
                        const float pr = pl - 2 * kRim + panel.GetAttributeInt("width", 0);
                        if (pr - pl < frameRight - frameLeft)
                        {
                            frameLeft = pl;
                            frameRight = pr;
                        }
                    }
                texts.push_back({id, control.GetAttribute("caption", ""), left, top, frameLeft, frameRight});
            }
        }
    }
    return texts;
}

// Sample parameters as wide as the game gives: a six-digit figure, the longest title; the reels show an
// amount and its multiplier.
ParamValue SampleParam(const std::string& alias, const std::string& conversion)
{
    if (conversion.back() == 's')
        return ParamValue(alias == "sReelsAmount" ? "x3" : "B\xFCrgermeister");
    return ParamValue(alias == "sReelsAmount" ? 9999 : 123456);
}

} // namespace

TEST_F(DataLabels, DialogTextsFitTheirFramesInEveryLanguage)
{
    std::vector<FramedText> texts;
    for (const char* file : {"DialogsMenu.xml", "DialogsGame.xml", "DialogsCity.xml", "DialogsSelector.xml",
                             "Hints.xml", "City.xml"})
    {
        std::vector<FramedText> more = FramedTexts(file);
        texts.insert(texts.end(), more.begin(), more.end());
    }
    ASSERT_GT(texts.size(), 200u);
    for (unsigned lang = 0; lang < text.GetLanguageCount(); ++lang)
    {
        text.SelectLanguage(lang);
        SCOPED_TRACE(text.GetLanguage(lang).name);
        for (const FramedText& t : texts)
        {
            CStaticLabel label;
            label.SetLabel(text.GetLabel(t.alias));
            const std::vector<std::string> conversions = Conversions(label.GetDesc().text);
            if (conversions.size() == 1)
                label.SetParam(SampleParam(t.alias, conversions[0]));
            else if (conversions.size() == 2)
                label.SetParams(SampleParam(t.alias, conversions[0]), SampleParam(t.alias, conversions[1]));
            label.SetPos(t.x, t.y);
            label.Refresh();
            const FloatRect box = label.GetBox();
            EXPECT_TRUE(box.left >= t.frameLeft && box.right <= t.frameRight)
                << t.where << " " << t.alias << " \"" << label.GetText() << "\" spans " << box.left << ".."
                << box.right << ", its frame " << t.frameLeft << ".." << t.frameRight;
        }
    }
}
