// Every name one content file gives another, as the game ships them: a data file naming a sample, a tune, a
// label, a picture, an effect or a graph type that is not there fails here with the file, the element and the
// name, instead of playing a silent default.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_label.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_xml.h"
#include "Gui/gui_kinds.h"
#include "Project/Config/LevelCfg.h"
#include "Support/game_folder.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_global.h"

namespace
{

// What a name stands for, and so where it must be found.
enum class Kind
{
    Level,        // a level file in the package, where the level checks load every level from
    Picture,      // a texture file; the node's "tex_rect", when it has one, lies inside the image
    Animation,    // an animation file whose every frame lies inside the texture of the graphics holding it
    Sample,       // "Samples.xml"
    Music,        // "Music.xml"
    Effect,       // a particle effect of "Particles.xml"
    Label,        // the labels file of every language of "Languages.xml"
    Hint,         // "Hints.xml"
    Ball,         // a ball type of "Balls.xml"
    Tile,         // "Bases\Tiles.xml"
    Lock,         // "Bases\Locks.xml"
    Box,          // "Bases\Boxes.xml"
    WallStrength, // a wall's strength, every picture of its cracking in "Bases\Walls.xml"
    Construction, // "Bases\Constructions.xml"
    Price,        // "Bases\ConstructionRes.xml"
    Background,   // a background of "Background.xml", by its place
    TileObject,   // "group:object" of "TileBase.xml", both by their places
    ControlKind,  // "TYPE:kind" of "Controls.xml"
    BarKind,      // a progress bar's kind of "Controls.xml"
};

const char* KindName(Kind kind)
{
    switch (kind)
    {
    case Kind::Level:
        return "packed level file";
    case Kind::Picture:
        return "texture";
    case Kind::Animation:
        return "animation";
    case Kind::Sample:
        return "sample";
    case Kind::Music:
        return "music alias";
    case Kind::Effect:
        return "particle effect";
    case Kind::Label:
        return "label";
    case Kind::Hint:
        return "hint";
    case Kind::Ball:
        return "ball type";
    case Kind::Tile:
        return "tile picture";
    case Kind::Lock:
        return "lock picture";
    case Kind::Box:
        return "box picture";
    case Kind::WallStrength:
        return "wall strength";
    case Kind::Construction:
        return "construction";
    case Kind::Price:
        return "construction price";
    case Kind::Background:
        return "background";
    case Kind::TileObject:
        return "background tile";
    case Kind::ControlKind:
        return "control kind";
    case Kind::BarKind:
        return "progress bar kind";
    }
    return "?";
}

// Names that stand for "nothing here" rather than a name to find.
bool IsNone(Kind kind, const std::string& value)
{
    if (value.empty())
        return true;
    switch (kind)
    {
    case Kind::Ball:
    case Kind::Tile:
    case Kind::Lock:
    case Kind::Box:
    case Kind::WallStrength:
        return value == "0";
    default:
        return false;
    }
}

// The files a row reads.
enum class Files
{
    One,     // the row's own file
    Content, // every settings file of the package but the levels
    Levels,  // every level "Episodes.xml" lists, regular and bonus
    Dialogs, // every file of dialogs and panels
};

// One kind of reference: in these files, the nodes the query selects name something by this attribute
// ("a:b" joins two attributes with a colon), or by what the game makes of the node when it names it.
struct Reference
{
    Files files;
    const char* file;
    const char* query;
    const char* attribute;
    Kind kind;
    std::string (*derive)(const CXMLNode& node) = nullptr;
};

// A bonus ball reaching a grade shows the hint 200 + 10 x (its resource - 10) + the grade.
std::string BonusGradeHint(const CXMLNode& grade)
{
    const int resource = grade.SelectNode("../ResCredit").GetAttributeInt("type", 0);
    return std::to_string(200 + 10 * (resource - 10) + grade.GetAttributeInt("id", 0));
}

// A multiball's first appearance shows the hint 1000 + its graph type.
std::string MultiballHint(const CXMLNode& ball)
{
    return std::to_string(1000 + ball.GetAttributeInt("graph_type", 0));
}

// Names the other content checks already follow (the bases' samples and explosions, the ball types'
// pictures, the bonuses' cursors, samples and effects, the constructions the shop sells with their prices
// and tunes, the people rules' constructions and balls) are left to them.
const Reference kReferences[] = {
    // Pictures and animations, wherever they are named.
    {Files::Content, "", "//*[@texture]", "texture", Kind::Picture},
    {Files::Content, "", "//graphics/animation", "file", Kind::Animation},
    {Files::One, "Settings\\TileBase.xml", "//Object[@emitter]", "emitter", Kind::Effect},
    // The dialogs' sounds, effects and tunes.
    {Files::Dialogs, "", "//Sound", "mouse_over", Kind::Sample},
    {Files::Dialogs, "", "//Sound", "button_down", Kind::Sample},
    {Files::Dialogs, "", "//Sound", "epoch_change", Kind::Sample},
    {Files::Dialogs, "", "//Sound", "change_res_types", Kind::Sample},
    {Files::Dialogs, "", "//Sound", "get_res_types", Kind::Sample},
    {Files::Dialogs, "", "//sound", "alias", Kind::Sample},
    {Files::Dialogs, "", "//Hint | //Ring | //BodyExpl", "sound", Kind::Sample},
    {Files::One, "Settings\\Controls.xml", "//Panel", "activate_sample", Kind::Sample},
    {Files::Dialogs, "", "//pyro", "alias", Kind::Effect},
    {Files::Dialogs, "", "//ActivateEffect", "pyro", Kind::Effect},
    {Files::One, "Settings\\MenuCfg.xml", "//Music", "alias", Kind::Music},
    // Texts, in every language.
    {Files::Dialogs, "", "//Control[@caption]", "caption", Kind::Label},
    {Files::Dialogs, "", "//Control[@text] | //Caption[@text]", "text", Kind::Label},
    {Files::Content, "", "//Caption[@label] | //Text | //Description", "label", Kind::Label},
    {Files::One, "Settings\\Promotions.xml", "//Promotion", "title_alias", Kind::Label},
    {Files::One, "Settings\\Shop.xml", "//Episode | //Bonus", "epoch_title", Kind::Label},
    {Files::One, "Settings\\Controls.xml", "//ListBox", "value_printer", Kind::Label},
    // The balls the constructions bring.
    {Files::One, "Settings\\Bases\\Constructions.xml", "//Ball", "graph_type", Kind::Ball},
    // The levels: their files, balls, puzzle layers, locks, boxes and walls.
    {Files::One, "Settings\\Episodes.xml", "//Episode/Level | //Episode/Bonus", "file", Kind::Level},
    {Files::Levels, "", "//Field/Cell/Group", "tile", Kind::Tile},
    {Files::Levels, "", "//Balls/Cell/Ball", "graph_type", Kind::Ball},
    {Files::Levels, "", "//Balls/Cell", "lock", Kind::Lock},
    {Files::Levels, "", "//Balls/Cell", "box", Kind::Box},
    {Files::Levels, "", "//Field/Cell", "wall", Kind::WallStrength},
    // The city: the constructions it shows, their prices, and the backgrounds.
    {Files::One, "Settings\\City.xml", "//Constructions/Construction", "id", Kind::Construction},
    {Files::One, "Settings\\City.xml", "//Constructions/Construction", "id", Kind::Price},
    {Files::One, "Settings\\Bases\\ConstructionRes.xml", "//ResConstructoin", "type", Kind::Construction},
    {Files::One, "Settings\\Shop.xml", "//*[@background]", "background", Kind::Background},
    {Files::One, "Settings\\Shop.xml", "//*[@bonus_background]", "bonus_background", Kind::Background},
    {Files::One, "Settings\\Background.xml", "//Tile", "group_id:id", Kind::TileObject},
    {Files::One, "Settings\\City.xml", "//Tile", "group_id:id", Kind::TileObject},
    // The hints the people rules, the bonus grades and the multiballs show.
    {Files::One, "Settings\\People.xml", "//Man", "hint_id", Kind::Hint},
    {Files::One, "Settings\\Balls.xml", "//Bonus/Grade", "grade's hint", Kind::Hint, BonusGradeHint},
    {Files::One, "Settings\\Balls.xml", "//MultiBall", "hint", Kind::Hint, MultiballHint},
    // The kinds of the framed controls.
    {Files::Dialogs, "", "//Control[@kind]", "type:kind", Kind::ControlKind},
    {Files::Dialogs, "", "//State/ProgressBar", "kind", Kind::BarKind},
};

// The files of dialogs and panels.
const char* const kDialogFiles[] = {
    "Settings\\DialogsCity.xml", "Settings\\DialogsDemo.xml",     "Settings\\DialogsGame.xml",
    "Settings\\DialogsMenu.xml", "Settings\\DialogsSelector.xml", "Settings\\Hints.xml",
    "Settings\\City.xml"};

// The framed controls' types and where "Controls.xml" keeps their kinds.
const std::pair<const char*, const char*> kControlKinds[] = {
    {"PANEL", "//Panels/Panel"},
    {"BUTTON", "//Buttons/Button"},
    {"CHECK_BOX", "//CheckBoxes/CheckBox"},
    {"LISTBOX", "//ListBoxes/ListBox"},
    {"TRACKBAR", "//TrackBars/TrackBar"},
    {"PROGRESS_BAR", "//ProgressBars/ProgressBar"},
};

// The attribute's values of the nodes the query selects in the file.
std::set<std::string> Values(const std::string& file, const char* query, const char* attribute)
{
    std::set<std::string> values;
    CXMLNodeList nodes = CXMLFile(file).SelectNodes(query);
    for (int i = 0; i < nodes.GetCount(); ++i)
        values.insert(nodes[i].GetAttribute(attribute, ""));
    values.erase("");
    return values;
}

std::set<std::string> Places(int count)
{
    std::set<std::string> places;
    for (int i = 0; i < count; ++i)
        places.insert(std::to_string(i));
    return places;
}

// Where the frame of a control leaves its edge open, or nothing. A border repeats whole pieces between the
// corners, so a side that they do not fill shows a notch in the gold rim beside a corner. A kind without a
// frame has nothing to close.
std::string RimGap(const FloatRect& rect, SkinDesc skin)
{
    skin.glass = SkinGlass();
    const std::vector<PieceQuad> rim = SkinQuads(rect, skin);
    if (rim.empty())
        return "";
    auto covered = [&rim](int x, int y)
    {
        return std::any_of(rim.begin(), rim.end(),
                           [x, y](const PieceQuad& q) {
                               return x >= q.screen.left && x < q.screen.right && y >= q.screen.top &&
                                      y < q.screen.bottom;
                           });
    };
    const int left = static_cast<int>(rect.left);
    const int top = static_cast<int>(rect.top);
    const int right = static_cast<int>(rect.right);
    const int bottom = static_cast<int>(rect.bottom);
    for (int x = left; x < right; ++x)
        for (const auto& [y, side] : {std::pair{top, "top"}, std::pair{bottom - 1, "bottom"}})
            if (!covered(x, y))
                return std::string("its ") + side + " rim is open at x " + std::to_string(x);
    for (int y = top; y < bottom; ++y)
        for (const auto& [x, side] : {std::pair{left, "left"}, std::pair{right - 1, "right"}})
            if (!covered(x, y))
                return std::string("its ") + side + " rim is open at y " + std::to_string(y);
    return "";
}

// The frame skin of a control element of a dialog file, or null for a control without one or with a kind
// "Controls.xml" lacks (the name check reports that).
const SkinDesc* FrameOf(const std::string& type, int kind)
{
    auto pick = [kind](const auto& kinds) -> const SkinDesc*
    {
        if (kind < 0 || static_cast<std::size_t>(kind) >= kinds.size())
            return nullptr;
        return &kinds[static_cast<std::size_t>(kind)];
    };
    if (type == "PANEL")
        return pick(g_ControlKinds->Panels());
    if (type == "BUTTON")
        return pick(g_ControlKinds->Buttons());
    if (type == "PROGRESS_BAR" && kind >= 0 &&
        static_cast<std::size_t>(kind) < g_ControlKinds->ProgressBars().size())
        return &g_ControlKinds->ProgressBars()[static_cast<std::size_t>(kind)].background;
    return nullptr;
}

struct Rect
{
    float left = 0, top = 0, right = 0, bottom = 0;
};

bool ParseRect(const std::string& text, Rect& rect)
{
    std::istringstream in(text);
    return static_cast<bool>(in >> rect.left >> rect.top >> rect.right >> rect.bottom);
}

class DataCrossCheck : public HeadlessEngineTest
{
protected:
    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        for (const std::string& name : game.Files().GetPackedNames())
        {
            packed.insert(name);
            if (name.rfind("SETTINGS\\", 0) == 0 && name.rfind("SETTINGS\\LEVELS\\", 0) != 0 &&
                name.size() > 4 && name.substr(name.size() - 4) == ".XML")
                contentFiles.push_back(name);
        }
        // The settings the build leaves beside the package.
        for (const auto& entry : std::filesystem::directory_iterator("Settings"))
        {
            std::string name = "Settings\\" + entry.path().filename().string();
            NormalizePath(name);
            if (entry.is_regular_file() && name.size() > 4 && name.substr(name.size() - 4) == ".XML" &&
                std::find(contentFiles.begin(), contentFiles.end(), name) == contentFiles.end())
                contentFiles.push_back(name);
        }
        for (const char* file : kDialogFiles)
            dialogFiles.emplace_back(file);
        for (const std::string& level :
             Values("Settings\\Episodes.xml", "//Episode/Level | //Episode/Bonus", "file"))
            levelFiles.push_back(level);

        known[Kind::Sample] = Values("Settings\\Samples.xml", "//Samples/Sample", "alias");
        known[Kind::Music] = Values("Settings\\Music.xml", "//Music/File", "alias");
        known[Kind::Effect] = Values("Settings\\Particles.xml", "//Particles/Emitter", "name");
        known[Kind::Hint] = Values("Settings\\Hints.xml", "//Hints/Hint", "id");
        known[Kind::Ball] = Values("Settings\\Balls.xml", "//Balls/*", "graph_type");
        known[Kind::Tile] = Values("Settings\\Bases\\Tiles.xml", "//GraphObj", "graph_type");
        known[Kind::Lock] = Values("Settings\\Bases\\Locks.xml", "//GraphObj", "graph_type");
        known[Kind::Box] = Values("Settings\\Bases\\Boxes.xml", "//GraphObj", "graph_type");
        known[Kind::Construction] = Values("Settings\\Bases\\Constructions.xml", "//Construction", "type");
        known[Kind::Price] = Values("Settings\\Bases\\ConstructionRes.xml", "//ResConstructoin", "type");
        known[Kind::Background] =
            Places(CXMLFile("Settings\\Background.xml").SelectNodes("/*/Background").GetCount());

        // A wall of strength s shows the pictures s(s-1)/2 + 1 to s(s+1)/2 as it cracks.
        const std::set<std::string> walls = Values("Settings\\Bases\\Walls.xml", "//GraphObj", "graph_type");
        for (int strength = 1; strength <= 3; ++strength)
        {
            bool whole = true;
            for (int picture = strength * (strength - 1) / 2 + 1; picture <= strength * (strength + 1) / 2;
                 ++picture)
                whole = whole && walls.count(std::to_string(picture)) == 1;
            if (whole)
                known[Kind::WallStrength].insert(std::to_string(strength));
        }

        CXMLNodeList groups = CXMLFile("Settings\\TileBase.xml").SelectNodes("/TileBase/Group");
        for (int g = 0; g < groups.GetCount(); ++g)
            for (int o = 0; o < groups[g].SelectNodes("Object").GetCount(); ++o)
                known[Kind::TileObject].insert(std::to_string(g) + ":" + std::to_string(o));

        CXMLFile controls("Settings\\Controls.xml");
        for (const auto& [type, query] : kControlKinds)
            for (const std::string& place : Places(controls.SelectNodes(query).GetCount()))
                known[Kind::ControlKind].insert(std::string(type) + ":" + place);
        known[Kind::BarKind] = Places(controls.SelectNodes("//ProgressBars/ProgressBar").GetCount());

        CXMLNodeList languages = CXMLFile("Settings\\Languages.xml").SelectNodes("//Languages/Language");
        for (int i = 0; i < languages.GetCount(); ++i)
        {
            const std::string file = "Settings\\" + languages[i].GetAttribute("labels_file", "");
            labels[file] = Values(file, "//labels/label", "alias");
        }
    }

    bool FileThere(const std::string& path) const
    {
        std::string name = path;
        NormalizePath(name);
        if (packed.count(name) == 1)
            return true;
        std::string onDisk = path;
        std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
        return std::filesystem::is_regular_file(onDisk);
    }

    // The texture's size, or nothing when the file is not there.
    bool PictureSize(const std::string& path, float& width, float& height)
    {
        if (!FileThere(path))
            return false;
        auto found = sizes.find(path);
        if (found == sizes.end())
        {
            TexturePtr texture = textures.GetTexture(path);
            found = sizes.emplace(path, std::make_pair(texture->GetWidth(), texture->GetHeight())).first;
        }
        width = found->second.first;
        height = found->second.second;
        return true;
    }

    static std::string RectProblem(const std::string& text, float width, float height)
    {
        Rect r;
        if (!ParseRect(text, r))
            return "tex_rect \"" + text + "\" is not four numbers";
        if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.left >= r.right ||
            r.top >= r.bottom)
        {
            std::ostringstream out;
            out << "tex_rect \"" << text << "\" is not inside its " << width << " x " << height << " picture";
            return out.str();
        }
        return "";
    }

    // What is wrong with the name the node gives, or nothing.
    std::vector<std::string> Check(const Reference& row, const CXMLNode& node, const std::string& value)
    {
        std::vector<std::string> problems;
        auto missing = [&](const std::string& where)
        {
            problems.push_back(std::string("names the missing ") + KindName(row.kind) + " \"" + value + "\"" +
                               where);
        };
        switch (row.kind)
        {
        case Kind::Level:
        {
            std::string name = value;
            NormalizePath(name);
            if (packed.count(name) == 0)
                missing("");
            break;
        }
        case Kind::Picture:
        {
            float width = 0, height = 0;
            if (!PictureSize(value, width, height))
                missing("");
            else if (node.GetAttribute("tex_rect", "") != "")
            {
                std::string problem = RectProblem(node.GetAttribute("tex_rect", ""), width, height);
                if (!problem.empty())
                    problems.push_back("\"" + value + "\": " + problem);
            }
            break;
        }
        case Kind::Animation:
        {
            if (!FileThere(value))
            {
                missing("");
                break;
            }
            const std::string texture = node.SelectNode("..").GetAttribute("texture", "");
            float width = 0, height = 0;
            if (!PictureSize(texture, width, height))
                break; // the graphics' own row reports its texture
            CXMLNodeList frames = CXMLFile(value).SelectNodes("//Animation/Frame");
            if (frames.GetCount() == 0)
                problems.push_back("\"" + value + "\" has no frame");
            for (int i = 0; i < frames.GetCount(); ++i)
            {
                std::string problem = RectProblem(frames[i].GetAttribute("tex_rect", ""), width, height);
                if (!problem.empty())
                    problems.push_back("\"" + value + "\" frame " + std::to_string(i) + " on \"" + texture +
                                       "\": " + problem);
            }
            break;
        }
        case Kind::Label:
            for (const auto& [file, aliases] : labels)
                if (aliases.count(value) == 0)
                    missing(" in " + file);
            break;
        default:
            if (known[row.kind].count(value) == 0)
                missing("");
            break;
        }
        return problems;
    }

    std::vector<std::string> FilesOf(const Reference& row) const
    {
        switch (row.files)
        {
        case Files::One:
            return {row.file};
        case Files::Content:
            return contentFiles;
        case Files::Levels:
            return levelFiles;
        case Files::Dialogs:
            return dialogFiles;
        }
        return {};
    }

    InGameFolder game;
    CControlKinds kinds;
    ScopedGlobal<CControlKinds> kindsGuard{g_ControlKinds, &kinds};
    std::set<std::string> packed;
    std::vector<std::string> contentFiles;
    std::vector<std::string> dialogFiles;
    std::vector<std::string> levelFiles;
    std::map<Kind, std::set<std::string>> known;
    std::map<std::string, std::set<std::string>> labels;
    std::map<std::string, std::pair<float, float>> sizes;

    // The pixels a text inks, its dark shadow left out: drawn alone on black, the box of what shows.
    FloatRect InkBox(CStaticLabel& label)
    {
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(engine.BeginScene());
        engine.Clear(0xFF000000);
        label.Draw();
        EXPECT_TRUE(engine.EndScene());
        EXPECT_TRUE(engine.GetDevice()->ReadPixels(pixels));
        const int width = static_cast<int>(engine.GetScreenWidth());
        int left = width, top = 1 << 20, right = -1, bottom = -1;
        for (std::size_t i = 0; i < pixels.size(); ++i)
        {
            const std::uint32_t p = pixels[i];
            if (std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) < 64)
                continue;
            const int x = static_cast<int>(i) % width;
            const int y = static_cast<int>(i) / width;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
        if (right < 0)
            return label.GetBox();
        return FloatRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                         static_cast<float>(bottom));
    }
};

// The attribute's value, or "a:b" of two attributes; empty when the node lacks it.
std::string ValueOf(const CXMLNode& node, const std::string& attribute)
{
    const std::size_t colon = attribute.find(':');
    if (colon == std::string::npos)
        return node.GetAttribute(attribute, "");
    const std::string first = node.GetAttribute(attribute.substr(0, colon), "");
    const std::string second = node.GetAttribute(attribute.substr(colon + 1), "");
    return first.empty() || second.empty() ? "" : first + ":" + second;
}

// What is wrong with a level's bonus balls, or nothing: a level that allows bonus types with a bonus
// probability of 0 never drops a bonus ball, yet its bonus types take the places of colours, so it plays
// one colour short and pays no bonus. Read as the game reads the level, "Field" over "Config" over the
// defaults.
std::string BonusBallProblem(const CXMLNode& level)
{
    CLevelCfg cfg;
    cfg.Load(level);
    const int types = cfg.GetInt("allow_bonus_types");
    const int probability = cfg.GetInt("bonus_probability");
    if (types > 0 && probability <= 0)
        return "allows " + std::to_string(types) + " bonus type(s) with bonus_probability " +
               std::to_string(probability) + ": no bonus ball ever drops";
    return "";
}

// One piece of a dialog as it is drawn: its type ("RING" for a ring the dialog draws over its controls),
// its rectangle, its place in the drawing order, and the page it shows on (a page control shows one page
// at a time).
struct DrawnPiece
{
    std::string type;
    std::string id;
    std::string caption;
    FloatRect rect;
    double order = 0.0;
    int pageControl = -1;
    int page = -1;
    int kind = 0;
};

// The pieces of a dialog element in drawing order: its controls, those of each page at the place of their
// page control, and its rings (at their full size) over everything.
std::vector<DrawnPiece> DrawnPieces(const CXMLNode& dialog)
{
    std::vector<DrawnPiece> pieces;
    auto add = [&pieces](const CXMLNode& node, double order, int pageControl, int page)
    {
        const float left = static_cast<float>(node.GetAttributeInt("left", 0));
        const float top = static_cast<float>(node.GetAttributeInt("top", 0));
        pieces.push_back({node.GetAttribute("type", ""), node.GetAttribute("id", ""),
                          node.GetAttribute("caption", ""),
                          FloatRect(left, top, left + static_cast<float>(node.GetAttributeInt("width", 0)),
                                    top + static_cast<float>(node.GetAttributeInt("height", 0))),
                          order, pageControl, page, node.GetAttributeInt("kind", 0)});
    };
    CXMLNodeList controls = dialog.SelectNodes("Control");
    for (int i = 0; i < controls.GetCount(); ++i)
    {
        add(controls[i], i, -1, -1);
        CXMLNodeList pages = controls[i].SelectNodes("Page");
        for (int p = 0; p < pages.GetCount(); ++p)
        {
            CXMLNodeList inside = pages[p].SelectNodes("Control");
            for (int c = 0; c < inside.GetCount(); ++c)
                add(inside[c], i + (c + 1) / 1000.0, i, p);
        }
    }
    CXMLNodeList rings = dialog.SelectNodes("Ring");
    for (int i = 0; i < rings.GetCount(); ++i)
    {
        const float x = rings[i].GetAttributeFloat("centre_x", 0.0f);
        const float y = rings[i].GetAttributeFloat("centre_y", 0.0f);
        const float half =
            std::max(rings[i].GetAttributeFloat("begin", 0.0f), rings[i].GetAttributeFloat("end", 0.0f)) /
            2.0f;
        pieces.push_back({"RING", rings[i].GetAttribute("id", ""), "",
                          FloatRect(x - half, y - half, x + half, y + half), 1e6 + i, -1, -1});
    }
    return pieces;
}

// Whether two pieces show at the same time: not on two pages of one page control.
bool ShownTogether(const DrawnPiece& a, const DrawnPiece& b)
{
    return a.pageControl < 0 || a.pageControl != b.pageControl || a.page == b.page;
}

bool Overlap(const FloatRect& a, const FloatRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Where a picture or a ring drawn later covers a control the player presses, or nothing. A picture drawn
// before a control lies under it (the shop's building under its hover zone) and is no fault.
std::vector<std::string> DecorationsOverControls(const std::vector<DrawnPiece>& pieces)
{
    static const std::set<std::string> kPressed = {"BUTTON", "TRACKBAR", "CHECK_BOX", "EDIT", "LISTBOX"};
    std::vector<std::string> problems;
    for (const DrawnPiece& picture : pieces)
    {
        if (picture.type != "IMAGE" && picture.type != "RING")
            continue;
        for (const DrawnPiece& control : pieces)
            if (kPressed.count(control.type) && picture.order > control.order &&
                ShownTogether(picture, control) && Overlap(picture.rect, control.rect))
            {
                std::ostringstream out;
                out << picture.type << " " << picture.id << " (" << picture.rect.left << ", "
                    << picture.rect.top << ") - (" << picture.rect.right << ", " << picture.rect.bottom
                    << ") is drawn over " << control.type << " " << control.id << " (" << control.rect.left
                    << ", " << control.rect.top << ") - (" << control.rect.right << ", "
                    << control.rect.bottom << ")";
                problems.push_back(out.str());
            }
    }
    return problems;
}

// A text keeps this much room between its letters and the inside of its frame's rim, so that it never
// seems to hang from it.
constexpr float kRimClearance = 4.0f;

// Where a text crosses or crowds the rim of the panel it stands on (the innermost panel drawn before it that
// holds the middle of its box), or nothing.
std::string RimCrossing(const FloatRect& box, const std::vector<const DrawnPiece*>& panels)
{
    const DrawnPiece* frame = nullptr;
    const float x = (box.left + box.right) / 2.0f;
    const float y = (box.top + box.bottom) / 2.0f;
    for (const DrawnPiece* panel : panels)
        if (x >= panel->rect.left && x < panel->rect.right && y >= panel->rect.top &&
            y < panel->rect.bottom &&
            (!frame ||
             panel->rect.Width() * panel->rect.Height() < frame->rect.Width() * frame->rect.Height()))
            frame = panel;
    if (!frame)
        return "";
    const SkinDesc* skin = FrameOf("PANEL", frame->kind);
    if (!skin)
        return "";
    const FloatRect inner(frame->rect.left + static_cast<float>(skin->left.width),
                          frame->rect.top + static_cast<float>(skin->top.height),
                          frame->rect.right - static_cast<float>(skin->right.width),
                          frame->rect.bottom - static_cast<float>(skin->bottom.height));
    // The room the inked text leaves on each side before the rim, the side with the least first.
    const std::pair<float, const char*> room[] = {{box.top - inner.top, "top"},
                                                  {inner.bottom - box.bottom, "bottom"},
                                                  {box.left - inner.left, "left"},
                                                  {inner.right - box.right, "right"}};
    const auto least = *std::min_element(std::begin(room), std::end(room),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
    std::ostringstream out;
    if (least.first < 0.0f)
        out << "crosses the " << least.second << " rim of " << frame->id << " by " << -least.first << " px";
    else if (least.first < kRimClearance)
        out << "stands " << least.first << " px from the " << least.second << " rim of " << frame->id
            << ", less than " << kRimClearance;
    return out.str();
}

} // namespace

// Every name of the table resolves where it must: each failure names the file, the element and the name.
TEST_F(DataCrossCheck, EveryNameOneFileGivesAnotherResolves)
{
    LogWatch watch;
    ASSERT_FALSE(contentFiles.empty());
    ASSERT_FALSE(levelFiles.empty());
    ASSERT_FALSE(labels.empty()) << "Languages.xml lists no language";
    for (const auto& [file, aliases] : labels)
        EXPECT_FALSE(aliases.empty()) << file << " has no label";
    for (const Kind kind : {Kind::Sample, Kind::Music, Kind::Effect, Kind::Hint, Kind::Ball, Kind::Tile,
                            Kind::Lock, Kind::Box, Kind::WallStrength, Kind::Construction, Kind::Price,
                            Kind::Background, Kind::TileObject, Kind::ControlKind, Kind::BarKind})
        EXPECT_FALSE(known[kind].empty()) << "the content defines no " << KindName(kind);

    for (const Reference& row : kReferences)
    {
        int named = 0;
        for (const std::string& file : FilesOf(row))
        {
            CXMLFile xml(file);
            CXMLNodeList nodes = xml.SelectNodes(row.query);
            for (int i = 0; i < nodes.GetCount(); ++i)
            {
                const std::string value =
                    row.derive ? row.derive(nodes[i]) : ValueOf(nodes[i], row.attribute);
                if (IsNone(row.kind, value))
                    continue;
                ++named;
                for (const std::string& problem : Check(row, nodes[i], value))
                    ADD_FAILURE() << file << ": <" << nodes[i].GetName() << " " << row.attribute << "> "
                                  << problem;
            }
        }
        // A row that finds nothing has lost its files or its query.
        EXPECT_GT(named, 0) << row.query << " @" << row.attribute << " finds no name";
    }
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The table's own checks catch what they are for, each with the name and where it is missing: a label one
// language lacks, a missing sample or texture, a picture reaching outside its texture; a sound name passes.
TEST_F(DataCrossCheck, AMissingNameIsReportedWithWhatAndWhere)
{
    labels["Settings\\Labels_xx.xml"] = {"sOnlyHere"};
    CXMLFile xml;
    const std::string text = "<a><b tex_rect=\"0 0 9999 8\"/><c/></a>";
    ASSERT_TRUE(xml.LoadXML(text.data(), text.size()));
    const CXMLNode outside = xml.SelectNode("//b");
    const CXMLNode plain = xml.SelectNode("//c");
    struct Case
    {
        Kind kind;
        const CXMLNode& node;
        const char* value;
        const char*
            problem; // a piece of a problem reported (a label once per language lacking it), or nothing
    };
    const Case cases[] = {
        {Kind::Label, plain, "sOnlyHere", "missing label \"sOnlyHere\" in Settings\\Labels_en.xml"},
        {Kind::Sample, plain, "no_such_sample", "missing sample \"no_such_sample\""},
        {Kind::Sample, plain, "btn_enter", nullptr},
        {Kind::Picture, plain, "Textures\\Nowhere.png", "missing texture \"Textures\\Nowhere.png\""},
        {Kind::Picture, outside, "Textures\\Common.png", "\"0 0 9999 8\" is not inside"},
        {Kind::Picture, plain, "Textures\\Common.png", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const std::vector<std::string> problems =
            Check(Reference{Files::One, "", "", "name", c.kind}, c.node, c.value);
        if (c.problem == nullptr)
        {
            EXPECT_EQ(problems, std::vector<std::string>());
            continue;
        }
        ASSERT_FALSE(problems.empty());
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                                [&](const std::string& p) { return p.find(c.problem) != std::string::npos; }))
            << problems[0];
    }
}

// Every framed control of the dialogs, a top panel's bars included, closes its rim: its size is one the
// pieces of its frame fill. A failure names the file, the dialog, the control and where the rim is open.
TEST_F(DataCrossCheck, EveryFramedControlClosesItsRim)
{
    LogWatch watch;
    int framed = 0;
    for (const std::string& file : dialogFiles)
    {
        CXMLFile xml(file);
        CXMLNodeList dialogs = xml.SelectNodes("/*/*");
        for (int d = 0; d < dialogs.GetCount(); ++d)
        {
            std::string dialog = dialogs[d].GetName();
            if (!dialogs[d].GetAttribute("id", "").empty())
                dialog += " " + dialogs[d].GetAttribute("id", "");
            auto check =
                [&](const std::string& type, const CXMLNode& node, int left, int top, const std::string& id)
            {
                const SkinDesc* frame = FrameOf(type, node.GetAttributeInt("kind", 0));
                if (!frame)
                    return;
                const int width = node.GetAttributeInt("width", 0);
                const int height = node.GetAttributeInt("height", 0);
                const FloatRect rect(static_cast<float>(left), static_cast<float>(top),
                                     static_cast<float>(left + width), static_cast<float>(top + height));
                if (!SkinQuads(rect, *frame).empty())
                    ++framed;
                const std::string gap = RimGap(rect, *frame);
                if (!gap.empty())
                    ADD_FAILURE() << file << ": " << dialog << ": " << type << " " << id << " " << width
                                  << " x " << height << " kind " << node.GetAttributeInt("kind", 0) << ": "
                                  << gap;
            };
            CXMLNodeList controls = dialogs[d].SelectNodes(".//Control");
            for (int i = 0; i < controls.GetCount(); ++i)
                check(controls[i].GetAttribute("type", ""), controls[i],
                      controls[i].GetAttributeInt("left", 0), controls[i].GetAttributeInt("top", 0),
                      controls[i].GetAttribute("id", ""));
            CXMLNodeList bars = dialogs[d].SelectNodes(".//State/ProgressBar");
            for (int i = 0; i < bars.GetCount(); ++i)
            {
                const CXMLNode state = bars[i].SelectNode("..");
                check("PROGRESS_BAR", bars[i],
                      state.GetAttributeInt("pos_x", 0) + bars[i].GetAttributeInt("dis_x", 0),
                      state.GetAttributeInt("pos_y", 0) + bars[i].GetAttributeInt("dis_y", 0),
                      state.SelectNode("..").GetAttribute("src_id", "") + " state " +
                          state.GetAttribute("id", ""));
            }
        }
    }
    EXPECT_GT(framed, 100) << "the check finds few framed controls: it has lost its dialogs";
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The rim check catches what it is for: the text button's 4-pixel borders close on sizes in whole pieces and
// leave a notch beside a corner on any other; a kind without a frame is never open.
TEST_F(DataCrossCheck, AFramedControlThatLeavesAGapIsNamed)
{
    const SkinDesc& button = g_ControlKinds->Buttons()[0];
    const SkinDesc& frameless = g_ControlKinds->Buttons()[1];
    struct Case
    {
        const SkinDesc& skin;
        float width;
        float height;
        const char* gap; // the start of what is reported, or nothing
    };
    const Case cases[] = {
        {button, 112, 32, ""},
        {button, 110, 40, "its top rim is open"},
        {button, 112, 34, "its left rim is open"},
        {frameless, 110, 34, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::string gap = RimGap(FloatRect(10, 20, 10 + c.width, 20 + c.height), c.skin);
        EXPECT_EQ(gap.substr(0, std::string(c.gap).size()), c.gap) << gap;
        EXPECT_EQ(gap.empty(), std::string(c.gap).empty()) << gap;
    }
}

// No picture and no ring of a dialog is drawn over a control the player presses, in any dialog file: the
// ring of a finished epoch grows round its picture clear of the OK button. A failure names both pieces.
TEST_F(DataCrossCheck, NoDecorationIsDrawnOverAControl)
{
    for (const std::string& file : dialogFiles)
    {
        CXMLFile xml(file);
        CXMLNodeList dialogs = xml.SelectNodes("/*/*");
        for (int d = 0; d < dialogs.GetCount(); ++d)
            for (const std::string& problem : DecorationsOverControls(DrawnPieces(dialogs[d])))
                ADD_FAILURE() << file << ": " << dialogs[d].GetName() << " "
                              << dialogs[d].GetAttribute("id", "") << ": " << problem;
    }
}

// Every text of a dialog stands clear inside the rim of the panel it is on, in every language, its figures
// filled in as long as the game gives them: a title under or against the top rim of its frame is named.
TEST_F(DataCrossCheck, EveryTextStaysInsideItsFrame)
{
    LogWatch watch;
    CTextKeeper text;
    ScopedGlobal<CTextKeeper> useText{g_TextKeeper, &text};
    int placed = 0;
    for (unsigned lang = 0; lang < text.GetLanguageCount(); ++lang)
    {
        text.SelectLanguage(lang);
        for (const std::string& file : dialogFiles)
        {
            CXMLFile xml(file);
            CXMLNodeList dialogs = xml.SelectNodes("/*/*");
            for (int d = 0; d < dialogs.GetCount(); ++d)
            {
                const std::vector<DrawnPiece> pieces = DrawnPieces(dialogs[d]);
                for (const DrawnPiece& label : pieces)
                {
                    if (label.type != "LABEL")
                        continue;
                    std::vector<const DrawnPiece*> panels;
                    for (const DrawnPiece& panel : pieces)
                        if (panel.type == "PANEL" && panel.order < label.order && ShownTogether(panel, label))
                            panels.push_back(&panel);
                    CStaticLabel shown(label.rect.left, label.rect.top, label.caption);
                    if (shown.GetDesc().param_count > 0)
                        shown.SetParams(ParamValue("123456"), ParamValue("123456"));
                    shown.Refresh();
                    ++placed;
                    const std::string crossing = RimCrossing(InkBox(shown), panels);
                    EXPECT_EQ(crossing, "")
                        << text.GetLanguage(lang).name << ": " << file << ": " << dialogs[d].GetName() << " "
                        << label.id << " \"" << shown.GetText() << "\"";
                }
            }
        }
    }
    EXPECT_GT(placed, 300) << "the check finds few texts: it has lost its dialogs";
    EXPECT_EQ(watch.Problems(), std::vector<std::string>());
}

// The layout checks catch what they are for: a ring grown onto a button and a picture laid over one after
// it are named, a picture under a button or on another page is not; a title reaching into the top rim is
// named with the overlap, one that crowds it with the room it leaves.
TEST_F(DataCrossCheck, ADecorationOverAControlAndATitleOnTheRimAreNamed)
{
    const std::string text = R"(<D>
      <Control type="IMAGE" id="UNDER" left="10" top="10" width="40" height="40"/>
      <Control type="BUTTON" id="ID_OK" left="0" top="30" width="100" height="40"/>
      <Control type="IMAGE" id="OVER" left="90" top="60" width="20" height="20"/>
      <Control type="PAGECONTROL" id="ID_PAGES" left="0" top="0" width="100" height="100">
        <Page><Control type="BUTTON" id="ID_PAGE_BUTTON" left="0" top="0" width="20" height="20"/></Page>
        <Page><Control type="IMAGE" id="ELSEWHERE" left="0" top="0" width="20" height="20"/></Page>
      </Control>
      <Ring id="ID_RING" centre_x="60" centre_y="0" begin="20" end="62"/>
    </D>)";
    CXMLFile xml;
    ASSERT_TRUE(xml.LoadXML(text.data(), text.size()));
    const std::vector<std::string> problems = DecorationsOverControls(DrawnPieces(xml.SelectNode("/D")));
    ASSERT_EQ(problems.size(), 2u) << testing::PrintToString(problems);
    EXPECT_EQ(problems[0].rfind("IMAGE OVER", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1].rfind("RING ID_RING (29, -31) - (91, 31) is drawn over BUTTON ID_OK", 0), 0u)
        << problems[1];

    DrawnPiece frame{"PANEL", "ID_BACK", "", FloatRect(100, 100, 300, 200)};
    const std::vector<const DrawnPiece*> panels = {&frame};
    EXPECT_EQ(RimCrossing(FloatRect(150, 105, 250, 131), panels), "crosses the top rim of ID_BACK by 3 px");
    EXPECT_EQ(RimCrossing(FloatRect(150, 110, 250, 136), panels),
              "stands 2 px from the top rim of ID_BACK, less than 4");
    EXPECT_EQ(RimCrossing(FloatRect(150, 112, 250, 138), panels), "");
    EXPECT_EQ(RimCrossing(FloatRect(150, 10, 250, 36), panels), ""); // off the panel: not its frame
}

// Every level the episodes list drops the bonus balls of the bonus types it allows.
TEST_F(DataCrossCheck, EveryLevelWithBonusTypesDropsBonusBalls)
{
    for (const std::string& file : levelFiles)
    {
        CXMLFile xml(file);
        const std::string problem = BonusBallProblem(xml.SelectNode("/Level"));
        EXPECT_EQ(problem, "") << file;
    }
}

// The check reads the level as the game does: "Field" wins over "Config", and a level that says nothing
// about bonus balls plays the defaults, one bonus type at probability 0.
TEST_F(DataCrossCheck, ALevelAllowingBonusTypesAtProbability0IsRefused)
{
    struct Case
    {
        const char* level;
        bool refused;
    };
    const Case cases[] = {
        {R"(<Level><Config allow_bonus_types="1" bonus_probability="0"/></Level>)", true},
        {R"(<Level><Config allow_bonus_types="1" bonus_probability="10"/></Level>)", false},
        {R"(<Level><Config allow_bonus_types="0" bonus_probability="0"/></Level>)", false},
        {R"(<Level><Config allow_bonus_types="1" bonus_probability="10"/><Field bonus_probability="0"/></Level>)",
         true},
        {R"(<Level><Config allow_bonus_types="0" bonus_probability="0"/><Field allow_bonus_types="2"/></Level>)",
         true},
        {R"(<Level><Config allow_ball_types="4"/></Level>)", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        CXMLFile xml;
        const std::string text = c.level;
        ASSERT_TRUE(xml.LoadXML(text.data(), text.size()));
        const std::string problem = BonusBallProblem(xml.SelectNode("/Level"));
        EXPECT_EQ(problem.empty(), !c.refused) << problem;
    }
}
