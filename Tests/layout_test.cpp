#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/temp_dir.h"

namespace
{

namespace fs = std::filesystem;

// The layer of each top folder of Sources/, by its line in the layer table (0 for the lowest).
using LayerTable = std::map<std::string, int>;

// Reads the layer table: one layer a line, lowest first, folders of one layer separated by spaces; '#'
// starts a comment.
LayerTable ReadLayerTable(const fs::path& file, std::vector<std::string>& problems)
{
    LayerTable table;
    std::ifstream in(file);
    if (!in)
    {
        problems.push_back(file.string() + ": the layer table cannot be read");
        return table;
    }
    std::string line;
    int layer = 0;
    while (std::getline(in, line))
    {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string folder;
        bool any = false;
        while (words >> folder)
        {
            if (!table.emplace(folder, layer).second)
                problems.push_back(file.string() + ": " + folder + " is listed twice");
            any = true;
        }
        if (any)
            ++layer;
    }
    return table;
}

// The headers and source files under the root, in order.
std::vector<fs::path> SourceFiles(const fs::path& root)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The file an include names, as the compiler finds it with the root on the include path: a quoted name
// that starts with "." or lies beside the including file is taken from the file's own folder, anything
// else from the root.
fs::path ResolveInclude(const fs::path& root, const fs::path& file, char quote, const std::string& name)
{
    if (quote == '"')
    {
        const fs::path beside = (file.parent_path() / name).lexically_normal();
        if (name.starts_with("./") || name.starts_with("../") || fs::exists(beside))
            return beside;
    }
    return (root / name).lexically_normal();
}

// Every include of a file under the root that reaches a folder of the table above the file's own layer,
// or another folder of the same layer, as "path:line: includes X"; every file in a folder the table does
// not list as "path: ...". Includes are read in every form that compiles: quoted or in angle brackets,
// from the root or relative to the including file.
std::vector<std::string> FindUpwardIncludes(const fs::path& source_root, const LayerTable& table)
{
    static const std::regex include_line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const fs::path root = source_root.lexically_normal();
    std::vector<std::string> problems;
    for (const fs::path& file : SourceFiles(root))
    {
        const fs::path relative = fs::relative(file, root);
        const std::string shown = (root.filename() / relative).generic_string();
        const std::string own = relative.begin()->string();
        const auto own_layer = table.find(own);
        if (own_layer == table.end())
        {
            problems.push_back(shown + ": the folder " + own + " is not in the layer table");
            continue;
        }
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
        {
            std::smatch match;
            if (!std::regex_search(line, match, include_line))
                continue;
            const fs::path reached =
                ResolveInclude(root, file, match[1].str()[0], match[2].str()).lexically_relative(root);
            // A system or library header, or a file of the root itself: no folder of the table.
            if (reached.empty() || *reached.begin() == ".." ||
                std::distance(reached.begin(), reached.end()) < 2)
                continue;
            const auto target = table.find(reached.begin()->string());
            if (target == table.end() || target->first == own)
                continue;
            if (target->second > own_layer->second)
                problems.push_back(shown + ":" + std::to_string(number) + ": " + own + " includes " +
                                   target->first + ", a layer above it");
            else if (target->second == own_layer->second)
                problems.push_back(shown + ":" + std::to_string(number) + ": " + own + " includes " +
                                   target->first + ", a folder of its own layer");
        }
    }
    return problems;
}

// Every member defined in a source file of one folder for a class or struct that only headers of other
// folders of the same or a lower layer declare, as "path:line: X defines a member of C, declared in Y": the
// lower layer would call up through the linker. Definitions are read where the formatting puts them, at the
// start of a line; forward declarations declare nothing here.
std::vector<std::string> FindMembersDefinedAboveTheirClass(const fs::path& source_root,
                                                           const LayerTable& table)
{
    static const std::regex declaration(R"(^\s*(?:class|struct)\s+(\w+)\b(?!\s*;)[^;]*$)");
    static const std::regex definition(R"(^[A-Za-z_][\w:<>,*& ]*?\b(\w+)::~?\w+\s*\()");
    const fs::path root = source_root.lexically_normal();
    const auto folder_of = [&root](const fs::path& file)
    { return fs::relative(file, root).begin()->string(); };
    std::map<std::string, std::vector<std::string>> declared_in;
    const std::vector<fs::path> files = SourceFiles(root);
    for (const fs::path& file : files)
    {
        if (file.extension() != ".h" || !table.contains(folder_of(file)))
            continue;
        std::ifstream in(file);
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, declaration))
                declared_in[match[1].str()].push_back(folder_of(file));
    }
    std::vector<std::string> problems;
    for (const fs::path& file : files)
    {
        const std::string own = folder_of(file);
        const auto own_layer = table.find(own);
        if (file.extension() != ".cpp" || own_layer == table.end())
            continue;
        std::ifstream in(file);
        std::string line;
        std::smatch match;
        for (int number = 1; std::getline(in, line); ++number)
        {
            if (!std::regex_search(line, match, definition))
                continue;
            const auto folders = declared_in.find(match[1].str());
            if (folders == declared_in.end() ||
                std::find(folders->second.begin(), folders->second.end(), own) != folders->second.end())
                continue;
            for (const std::string& folder : folders->second)
                if (table.at(folder) <= own_layer->second)
                {
                    problems.push_back((root.filename() / fs::relative(file, root)).generic_string() + ":" +
                                       std::to_string(number) + ": " + own + " defines a member of " +
                                       match[1].str() + ", declared in " + folder);
                    break;
                }
        }
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// What a finder names under the game's own Sources/, after the problems of its layer table, if any.
std::vector<std::string> ProblemsUnderSources(std::vector<std::string> (*find)(const fs::path& root,
                                                                               const LayerTable& table))
{
    const fs::path sources = KEL_SOURCES_DIR;
    std::vector<std::string> problems;
    const LayerTable table = ReadLayerTable(sources / "Layers.txt", problems);
    if (table.empty())
        problems.push_back("the layer table lists no folder");
    if (!problems.empty())
        return problems;
    return find(sources, table);
}

// Writes the files into a folder "Sources" of the temporary folder, and gives that folder.
fs::path WriteSources(const TempDir& dir, const std::map<std::string, std::string>& files)
{
    const fs::path root = fs::path(dir.Path()) / "Sources";
    for (const auto& [name, text] : files)
    {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    }
    return root;
}

TEST(Layout, EveryIncludeUnderSourcesPointsDown)
{
    const std::vector<std::string> problems = ProblemsUnderSources(FindUpwardIncludes);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(Layout, EveryMemberUnderSourcesIsDefinedInTheFolderOfItsClass)
{
    const std::vector<std::string> problems = ProblemsUnderSources(FindMembersDefinedAboveTheirClass);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// A class of a lower layer whose member a higher layer defines, and one of a folder of the same layer, are
// named; members of the folder's own classes, of classes only declared ahead, and free functions are not.
TEST(Layout, AMemberDefinedAboveOrBesideItsClassIsNamedByFileAndLine)
{
    TempDir dir;
    const fs::path root = WriteSources(
        dir,
        {
            {"Engine/engine_a.h", "#pragma once\nstruct Folder\n{\n    void Fill();\n};\nclass Ahead;\n"},
            {"Engine/engine_a.cpp", "#include \"Engine/engine_a.h\"\nvoid Folder::Fill() {}\n"},
            {"Game/game_a.h", "#pragma once\nclass CGame final : public Base\n{\n};\n"},
            {"Game/game_a.cpp",
             "void Ahead::Run() {}\nstatic int Count(int x) { return Folder::Size(x); }\n"},
            {"Menu/menu_a.cpp", "// Folder::Fill() is not defined here\n"
                                "void Folder::Fill()\n{\n}\nconst std::string& CGame::Name() const\n"},
        });
    const LayerTable table = {{"Engine", 0}, {"Game", 1}, {"Menu", 1}};
    EXPECT_EQ(FindMembersDefinedAboveTheirClass(root, table),
              (std::vector<std::string>{
                  "Sources/Menu/menu_a.cpp:2: Menu defines a member of Folder, declared in Engine",
                  "Sources/Menu/menu_a.cpp:5: Menu defines a member of CGame, declared in Game",
              }));
}

// A small tree with one include of each kind: down, within the folder, up, sideways, from an unknown folder,
// and up in the other forms that compile: in angle brackets and by a path relative to the including file.
TEST(Layout, UpwardSidewaysAndUnlistedAreNamedByFileAndLine)
{
    TempDir dir;
    const fs::path root = WriteSources(
        dir, {
                 {"Layers.txt", "# lowest first\nEngine\n\nGui   # widgets\nGame Menu\n"},
                 {"Engine/engine_a.h", "#pragma once\n#include <string>\n#include \"Engine/engine_b.h\"\n"},
                 {"Engine/engine_b.cpp", "#include \"Engine/engine_b.h\"\n\n  #  include \"Gui/gui_a.h\"\n"},
                 {"Gui/gui_a.cpp",
                  "#include \"Gui/gui_a.h\"\n#include \"Engine/engine_a.h\"\n#include \"stb/stb.h\"\n"
                  "#include <Game/game_a.h>\n#include <SDL.h>\n"},
                 {"Engine/Deep/engine_c.cpp", "#include \"../engine_a.h\"\n#include \"../../Menu/menu_a.h\"\n"
                                              "#include \"../../../outside.h\"\n#include \"engine_c.h\"\n"},
                 {"Engine/Deep/engine_c.h", "#pragma once\n#include <Engine/engine_a.h>\n"},
                 {"Game/Sub/game_a.cpp", "#include \"Game/Sub/game_a.h\"\n#include \"Menu/menu_a.h\"\n"},
                 {"Menu/menu_a.cpp", "// #include \"Game/game_a.h\" in a comment starts no include\n"},
                 {"Tools/tool.cpp", "#include \"Engine/engine_a.h\"\n"},
             });

    std::vector<std::string> problems;
    const LayerTable table = ReadLayerTable(root / "Layers.txt", problems);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    EXPECT_EQ(table, (LayerTable{{"Engine", 0}, {"Gui", 1}, {"Game", 2}, {"Menu", 2}}));

    EXPECT_EQ(FindUpwardIncludes(root, table),
              (std::vector<std::string>{
                  "Sources/Engine/Deep/engine_c.cpp:2: Engine includes Menu, a layer above it",
                  "Sources/Engine/engine_b.cpp:3: Engine includes Gui, a layer above it",
                  "Sources/Game/Sub/game_a.cpp:2: Game includes Menu, a folder of its own layer",
                  "Sources/Gui/gui_a.cpp:4: Gui includes Game, a layer above it",
                  "Sources/Tools/tool.cpp: the folder Tools is not in the layer table",
              }));
}

TEST(Layout, ATableThatCannotBeReadOrListsAFolderTwiceIsAProblem)
{
    TempDir dir;
    std::vector<std::string> problems;
    EXPECT_TRUE(ReadLayerTable(dir.File("none.txt"), problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("cannot be read"), std::string::npos);

    problems.clear();
    std::ofstream(dir.File("twice.txt")) << "Engine\nGui Engine\n";
    ReadLayerTable(dir.File("twice.txt"), problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Engine is listed twice"), std::string::npos);
}

} // namespace
