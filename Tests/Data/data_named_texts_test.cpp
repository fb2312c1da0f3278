// The hints and pop-ups that name something the game draws or grants name it as it is, in every language:
// a colour is the colour of the balls the text is about as the ball pictures paint them, a button is named
// by the caption the screen shows on it, a reward is the resource and the amount the people's rule grants,
// and a caption that tells of a lost life names the clock that took it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_labeldesc.h"
#include "Engine/engine_xml.h"
#include "Platform/plat_image.h"
#include "Support/game_folder.h"

namespace
{

// A colour word and the hues (degrees) a picture must show to be called so. German adjectives take an
// ending, so a word matches its stem with up to two more letters.
struct ColourWord
{
    const char* english;
    const char* germanStem;
    double hueFrom;
    double hueTo;
};

const ColourWord kColourWords[] = {
    {"red", "rot", 345, 15},       {"orange", "orange", 15, 40},    {"yellow", "gelb", 40, 70},
    {"green", "gr\xFCn", 70, 165}, {"cyan", "t\xFCrkis", 165, 200}, {"blue", "blau", 200, 255},
    {"purple", "lila", 255, 300},  {"pink", "rosa", 300, 345},
};

bool HueIn(double hue, const ColourWord& word)
{
    return word.hueFrom <= word.hueTo ? hue >= word.hueFrom && hue < word.hueTo
                                      : hue >= word.hueFrom || hue < word.hueTo;
}

// The words of a text, lower case (the game's texts are Windows-1252: letters above 127 count as letters).
std::vector<std::string> NamedWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char ch : text + " ")
    {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c >= 0xC0)
            word += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
        else if (!word.empty())
        {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The colours a text names.
std::vector<const ColourWord*> NamedColours(const std::string& text)
{
    std::vector<const ColourWord*> named;
    for (const std::string& w : NamedWords(text))
        for (const ColourWord& colour : kColourWords)
        {
            const std::string stem = colour.germanStem;
            if (w == colour.english || (w.compare(0, stem.size(), stem) == 0 && w.size() <= stem.size() + 2))
                named.push_back(&colour);
        }
    return named;
}

bool HasWord(const std::string& text, const std::string& wanted)
{
    const std::vector<std::string> words = NamedWords(text);
    const std::vector<std::string> phrase = NamedWords(wanted);
    if (phrase.empty())
        return false;
    return std::search(words.begin(), words.end(), phrase.begin(), phrase.end()) != words.end();
}

// The mean hue of the opaque, coloured pixels of a picture's rectangle, in degrees.
double PictureHue(const plat::Image& image, const FloatRect& rect)
{
    double x = 0.0, y = 0.0;
    for (int py = static_cast<int>(rect.top); py < static_cast<int>(rect.bottom) && py < image.height; ++py)
        for (int px = static_cast<int>(rect.left); px < static_cast<int>(rect.right) && px < image.width;
             ++px)
        {
            const std::uint32_t argb = image.argb[static_cast<std::size_t>(py) * image.width + px];
            const double r = ((argb >> 16) & 0xFF) / 255.0, g = ((argb >> 8) & 0xFF) / 255.0,
                         b = (argb & 0xFF) / 255.0;
            const double high = std::max({r, g, b}), low = std::min({r, g, b});
            if ((argb >> 24) < 200 || high - low < 0.25)
                continue; // the clear corners, the white mark and the dark rim tell no hue
            double hue = high == r   ? (g - b) / (high - low)
                         : high == g ? 2.0 + (b - r) / (high - low)
                                     : 4.0 + (r - g) / (high - low);
            hue *= M_PI / 3.0;
            x += std::cos(hue) * (high - low);
            y += std::sin(hue) * (high - low);
        }
    const double degrees = std::atan2(y, x) * 180.0 / M_PI;
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

class DataNamedTexts : public testing::Test
{
protected:
    void SetUp() override
    {
        CXMLNodeList languages = CXMLFile("Settings\\Languages.xml").SelectNodes("//Language");
        for (int i = 0; i < languages.GetCount(); ++i)
        {
            std::map<std::string, std::string>& texts = labels[languages[i].GetAttribute("labels_file", "")];
            CXMLNodeList nodes = CXMLFile("Settings\\" + languages[i].GetAttribute("labels_file", ""))
                                     .SelectNodes("//labels/label");
            for (int n = 0; n < nodes.GetCount(); ++n)
            {
                LabelDesc desc;
                desc.Load(nodes[n]);
                texts.emplace(desc.alias, desc.text);
            }
        }
        CXMLNodeList hintNodes = CXMLFile("Settings\\Hints.xml").SelectNodes("//Hints/Hint");
        for (int i = 0; i < hintNodes.GetCount(); ++i)
        {
            CXMLNodeList captions = hintNodes[i].SelectNodes("Control[@type='LABEL']");
            for (int c = 0; c < captions.GetCount(); ++c)
                hints[hintNodes[i].GetAttributeInt("id", 0)].push_back(
                    captions[c].GetAttribute("caption", ""));
        }
    }

    // Everything a hint says in one language, its lines joined.
    std::string HintText(const std::map<std::string, std::string>& texts, int id) const
    {
        std::string all;
        for (const std::string& alias : hints.at(id))
            all += (texts.count(alias) ? texts.at(alias) : "") + " ";
        std::replace(all.begin(), all.end(), '|', ' ');
        return all;
    }

    // The hue the game paints a ball type in: its resting picture in "Bases\Balls.xml".
    double BallHue(int graphType)
    {
        CXMLNode graphics = CXMLFile("Settings\\Bases\\Balls.xml")
                                .SelectNode("//GraphObj[@graph_type='" + std::to_string(graphType) +
                                            "']/State[@name='DEFAULT']/Layer/graphics");
        EXPECT_TRUE(graphics.IsValid()) << "ball type " << graphType << " has no picture";
        return GraphicsHue(graphics);
    }

    // The hue of the picture a "graphics" element shows.
    double GraphicsHue(const CXMLNode& graphics)
    {
        std::vector<char> bytes;
        EXPECT_TRUE(g_FileSystem->ReadFile(graphics.GetAttribute("texture", ""), bytes));
        plat::Image image;
        std::string error;
        EXPECT_TRUE(plat::DecodePicture(bytes.data(), bytes.size(), image, error)) << error;
        return PictureHue(image, ParseRect(graphics.GetAttribute("tex_rect", "")));
    }

    // How the game names a resource on the shop's price page ("Money: %d"), in the language of the texts.
    static std::string ResourceName(const std::map<std::string, std::string>& texts, int resType)
    {
        static const std::map<int, std::string> kPriceLabels = {
            {1, "sShopMoney"}, {2, "sShopStaff"}, {3, "sShopFood"}};
        const std::string& price = texts.at(kPriceLabels.at(resType));
        return price.substr(0, price.find(':'));
    }

    InGameFolder game;
    std::map<std::string, std::map<std::string, std::string>> labels; // by labels file
    std::map<int, std::vector<std::string>> hints;                    // the label aliases of each hint
};

} // namespace

// The measures the check leans on: the colours a text names, German endings included, and the hue of a
// painted ball.
TEST_F(DataNamedTexts, ColoursAreReadFromTextsAndPictures)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> colours;
    };
    const Case cases[] = {
        {"then buy it with its red button.", {"red"}},
        {"Deine Leute lassen t\xFCrkise Kugeln", {"cyan"}},
        {"und kaufe es mit seiner roten Taste.", {"red"}},
        {"Bread, a credit and a redoubt", {}},
        {"Brot und Rotwein", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> found;
        for (const ColourWord* colour : NamedColours(c.text))
            found.push_back(colour->english);
        EXPECT_EQ(found, c.colours) << c.text;
    }
    // The eight ball types, painted in the order of their colours.
    const char* const expected[] = {"red", "orange", "yellow", "green", "cyan", "blue", "purple", "pink"};
    for (int graphType = 1; graphType <= 8; ++graphType)
    {
        const double hue = BallHue(graphType);
        const auto named = NamedColours(expected[graphType - 1]);
        ASSERT_EQ(named.size(), 1u);
        EXPECT_TRUE(HueIn(hue, *named[0])) << expected[graphType - 1] << " ball painted at hue " << hue;
    }
}

// Every people's rule's pop-up names the reward the rule grants: a ball colour's new yield names that
// colour as the ball is painted, its resource and the amount; a resource every level names the resource
// and the amount.
TEST_F(DataNamedTexts, EveryRewardPopUpNamesWhatTheRuleGrants)
{
    CXMLFile balls("Settings\\Balls.xml");
    CXMLNodeList rules = CXMLFile("Settings\\People.xml").SelectNodes("//People/Man");
    ASSERT_GT(rules.GetCount(), 0);
    for (int i = 0; i < rules.GetCount(); ++i)
    {
        const int hint = rules[i].GetAttributeInt("hint_id", 0);
        const CXMLNode then = rules[i].SelectNode("Then");
        const std::string action = then.GetAttribute("type", "");
        const std::string amount = then.GetAttribute("amount", "");
        ASSERT_TRUE(hints.count(hint)) << "the rule of " << rules[i].GetAttribute("construct_id", "")
                                       << " shows the missing hint " << hint;
        int resType = then.GetAttributeInt("res_type", 0);
        const ColourWord* colour = nullptr;
        if (action == "THEN_CHANGE_BALL_WEIGHT")
        {
            const int graphType = then.GetAttributeInt("graph_type", 0);
            resType = balls.SelectNode("//Ball[@graph_type='" + std::to_string(graphType) + "']/ResCredit")
                          .GetAttributeInt("type", 0);
            const double hue = BallHue(graphType);
            for (const ColourWord& word : kColourWords)
                if (HueIn(hue, word))
                    colour = &word;
            ASSERT_NE(colour, nullptr) << "ball type " << graphType;
        }
        for (const auto& [file, texts] : labels)
        {
            const std::string text = HintText(texts, hint);
            SCOPED_TRACE(testing::Message() << file << ": hint " << hint << " \"" << text << "\"");
            const std::vector<const ColourWord*> named = NamedColours(text);
            if (colour)
            {
                EXPECT_FALSE(named.empty())
                    << "names no colour; the rule rewards the " << colour->english << " balls";
                for (const ColourWord* word : named)
                    EXPECT_EQ(word, colour) << "names " << word->english << "; the rule rewards the "
                                            << colour->english << " balls";
            }
            else
                EXPECT_TRUE(named.empty()) << "names a colour, and the rule rewards no ball";
            if (resType >= 1 && resType <= 3)
            {
                EXPECT_TRUE(HasWord(text, ResourceName(texts, resType)))
                    << "does not name " << ResourceName(texts, resType);
                EXPECT_TRUE(HasWord(text, amount)) << "does not name the amount " << amount;
            }
        }
    }
}

// A hint that names a button names it by the caption the screen shows on it, and no colour but the one its
// face is painted in; a caption that tells of a lost life names the clock as the help names it; no other
// hint names a colour.
TEST_F(DataNamedTexts, EveryHintNamesTheControlsAndReasonsAsTheScreenShowsThem)
{
    struct Named
    {
        const char* what;        // a hint id, or a label alias
        const char* file;        // the dialogs file of the control named, or nothing
        const char* control;     // its dialog element and control, "ShopDialog/ID_BUY_R_0"
        const char* namingLabel; // or the label whose text the words must hold
    };
    const Named table[] = {
        {"113", "Settings\\DialogsCity.xml", "ShopDialog/ID_BUY_R_0", nullptr},
        {"LivesLeft", nullptr, nullptr, "sHelpPlay3"},
        {"LastLive", nullptr, nullptr, "sHelpPlay3"},
    };
    std::set<int> checked;
    for (const Named& row : table)
        for (const auto& [file, texts] : labels)
        {
            const bool isHint = std::isdigit(static_cast<unsigned char>(row.what[0])) != 0;
            const std::string text = isHint ? HintText(texts, std::stoi(row.what)) : texts.at(row.what);
            SCOPED_TRACE(testing::Message() << file << ": " << row.what << " \"" << text << "\"");
            if (isHint)
                checked.insert(std::stoi(row.what));
            if (row.namingLabel)
            {
                EXPECT_TRUE(HasWord(text, texts.at(row.namingLabel)))
                    << "does not name " << texts.at(row.namingLabel);
                continue;
            }
            const std::string path = row.control;
            const CXMLNode control =
                CXMLFile(row.file).SelectNode("//" + path.substr(0, path.find('/')) + "/Control[@id='" +
                                              path.substr(path.find('/') + 1) + "']");
            ASSERT_TRUE(control.IsValid()) << "names a control the screen does not have: " << path;
            const std::string captionAlias = control.SelectNode("Caption").GetAttribute("label", "");
            ASSERT_TRUE(texts.count(captionAlias)) << path << " has no caption";
            EXPECT_TRUE(HasWord(text, texts.at(captionAlias)))
                << "does not name the button as it shows: \"" << texts.at(captionAlias) << "\"";
            const double face = GraphicsHue(control.SelectNode("Glyph/graphics"));
            for (const ColourWord* word : NamedColours(text))
                EXPECT_TRUE(HueIn(face, *word)) << "names the colour " << word->english
                                                << "; the button's face is painted at hue " << face;
        }
    // Every other hint but the people's pop-ups names no colour at all.
    std::set<int> rewards;
    CXMLNodeList rules = CXMLFile("Settings\\People.xml").SelectNodes("//People/Man");
    for (int i = 0; i < rules.GetCount(); ++i)
        rewards.insert(rules[i].GetAttributeInt("hint_id", 0));
    for (const auto& [file, texts] : labels)
        for (const auto& [id, aliases] : hints)
        {
            if (!checked.count(id) && !rewards.count(id))
            {
                EXPECT_TRUE(NamedColours(HintText(texts, id)).empty())
                    << file << ": hint " << id << " \"" << HintText(texts, id) << "\" names a colour";
            }
        }
}
