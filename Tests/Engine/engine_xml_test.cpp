/*
 * Exercises CXMLFile and its node handles: parsing from memory, from disk and through a package
 * file system; selecting by name path or by query; reading attributes with defaults; and writing
 * back. Text is handled as bytes of a single-byte code page, so each character reference becomes
 * one byte. Parse loads a string into a fresh document. LastLog reads the tail of the engine log
 * so a test can find the line just written. Handles that select nothing stay usable and return
 * defaults.
 */
#include "Engine/engine_xml.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Engine/engine_filesys.h"
#include "Engine/engine_log.h"
#include "Support/scoped_global.h"
#include "Support/expect_throw.h"
#include "Support/temp_dir.h"

namespace
{

const char* const kSample =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
    "<Mouse>\n"
    "  <Cursor name=\"default\" hex=\"0x10\" empty=\"\" on=\"2\" word=\"true\" f=\"0.5\">\n"
    "    <graphics texture=\"Textures\\Cursor.png\"/>\n"
    "  </Cursor>\n"
    "  <Cursor name=\"caf\xE9\">text<b>bold</b></Cursor>\n"
    "</Mouse>\n";

// Reads the last 500 characters of the engine log, or all of it when the log is shorter.
std::string LastLog()
{
    std::string log = ReadFileText(GetLog().GetPath());
    return log.substr(log.size() > 500 ? log.size() - 500 : 0);
}

// Loads from memory, so the document has no file name.
CXMLFile Parse(const std::string& text)
{
    CXMLFile file;
    file.LoadXML(text.data(), text.size());
    return file;
}

} // namespace

TEST(Xml, SelectsAndReadsAttributesWithDefaults)
{
    CXMLFile file = Parse(kSample);
    CXMLNodeList cursors = file.SelectNodes("//Mouse/Cursor");
    ASSERT_TRUE(cursors.IsValid());
    ASSERT_EQ(cursors.GetCount(), 2);
    CXMLNode c = cursors[0];
    EXPECT_EQ(c.GetAttribute("name", ""), "default");
    // The 0x prefix is read as hexadecimal.
    EXPECT_EQ(c.GetAttributeInt("hex", 0), 16);
    // An attribute that is present but empty reads as 0, not as the default.
    EXPECT_EQ(c.GetAttributeInt("empty", 5), 0);
    EXPECT_EQ(c.GetAttributeInt("missing", -1), -1);
    // A number such as 2 reads as true.
    EXPECT_TRUE(c.GetAttributeBool("on", false));
    EXPECT_FALSE(c.GetAttributeBool("word", true)) << "the word true reads as false";
    EXPECT_FLOAT_EQ(c.GetAttributeFloat("f", 0.0f), 0.5f);
    EXPECT_EQ(c.GetAttributeFloat("missing", 0.1f), 0.1f);
    // SelectNode with a bare name looks among the children of the node it is called on.
    EXPECT_EQ(c.SelectNode("graphics").GetAttribute("texture", ""), "Textures\\Cursor.png");
    // Bytes of the game's code page pass unchanged, whatever the declaration says.
    EXPECT_EQ(cursors[1].GetAttribute("name", ""), "caf\xE9");
    // The text includes the text of child elements: "text" plus "bold".
    EXPECT_EQ(cursors[1].GetText(), "textbold");
}

TEST(Xml, CharacterReferencesBecomeCodePageBytes)
{
    // Each value is read from an attribute and from element text; the fonts draw one glyph per byte of
    // the code page, so a reference must come out as that byte, never as a multi-byte sequence.
    struct Case
    {
        const char* source;
        const char* expected;
    };
    // Decimal and hexadecimal forms of the same code point agree, since 233 = 0xE9 and 8364 =
    // 0x20AC. Code points above 255 go through the code page's table, and code points with no byte
    // there, zero or too large ones become '?'.
    const Case cases[] = {
        {"caf&#233;", "caf\xE9"},
        {"caf&#xE9;", "caf\xE9"},
        {"&#8364;5", "\x80"
                     "5"},
        {"&#x20AC;&#x2122;&#339;", "\x80\x99\x9C"},
        {"&#x4E00;|&#128;|&#0;|&#99999999999;", "?|?|?|?"}, // no byte of the code page for them
        {"&#65;&#x42;&#9;", "AB\t"},
        {"literal \xE9\x80", "literal \xE9\x80"},
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"AT&T &#; &#x; &#xZZ; &#X41; &nbsp;", "AT&T &#; &#x; &#xZZ; &#X41; &nbsp;"}, // not references
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        // The same source goes into an attribute and into element text, so both paths through the
        // parser are tried.
        CXMLFile file = Parse(std::string("<r v=\"") + c.source + "\"><t>" + c.source + "</t></r>");
        CXMLNode r = file.SelectNode("//r");
        EXPECT_EQ(r.GetAttribute("v", ""), c.expected);
        EXPECT_EQ(r.SelectNode("t").GetText(), c.expected);
    }
    // Character data sections are taken as they stand.
    EXPECT_EQ(Parse("<r><![CDATA[&#233;]]>&#233;</r>").SelectNode("//r").GetText(), "&#233;\xE9");
}

TEST(Xml, InvalidHandlesGiveDefaults)
{
    CXMLFile file = Parse(kSample);
    CXMLNode none = file.SelectNode("//Nothing");
    EXPECT_FALSE(none.IsValid());
    // Calls on an invalid handle give invalid handles, empty lists, defaults or false.
    EXPECT_FALSE(none.SelectNode("graphics").IsValid());
    EXPECT_EQ(none.SelectNodes("*").GetCount(), 0);
    EXPECT_FALSE(none.SelectNodes("*").IsValid());
    EXPECT_EQ(none.GetAttributeInt("x", 7), 7);
    EXPECT_FALSE(none.SetAttribute("x", "1"));
    CXMLNodeList list = file.SelectNodes("//Cursor");
    // Index -1 and index 2 of the two-item list are both out of range.
    EXPECT_FALSE(list.GetItem(-1).IsValid());
    EXPECT_FALSE(list[2].IsValid());
    // A bad query is logged and selects nothing.
    EXPECT_FALSE(file.SelectNodes("//Cursor[").IsValid());
    EXPECT_NE(LastLog().find("Error: bad XML query"), std::string::npos);
}

TEST(Xml, OpenSaveReopenRoundTrip)
{
    TempDir dir;
    CXMLFile doc;
    ASSERT_TRUE(doc.CreateRoot("Config"));
    CXMLNode options = doc.CreateNode("Options");
    EXPECT_TRUE(options.SetAttributeInt("snd_vol", 75));
    EXPECT_TRUE(options.SetAttributeBool("windowed", true));
    // Quotes, angle brackets, the ampersand and a code-page byte all have to survive writing and
    // reading.
    EXPECT_TRUE(options.SetAttribute("name", "Ann & \"Bob\" <caf\xE9>"));
    EXPECT_FALSE(doc.SelectNode("//Options").IsValid()) << "not in the tree before it is appended";
    ASSERT_TRUE(doc.SelectNode("//Config").AppendChild(options));
    CXMLNode child = doc.CreateNode("Child");
    ASSERT_TRUE(options.AppendChild(child));
    EXPECT_TRUE(child.SetAttributeFloat("speed", 1.5f)); // set after it joined the tree
    ASSERT_TRUE(doc.Save(dir.File("Config.xml")));

    CXMLFile again(dir.File("Config.xml"));
    CXMLNode o = again.SelectNode("//Config/Options");
    ASSERT_TRUE(o.IsValid());
    EXPECT_EQ(o.GetAttributeInt("snd_vol", 0), 75);
    EXPECT_TRUE(o.GetAttributeBool("windowed", false));
    EXPECT_EQ(o.GetAttribute("name", ""), "Ann & \"Bob\" <caf\xE9>");
    // A float is written with six decimals.
    EXPECT_EQ(again.SelectNode("//Options/Child").GetAttribute("speed", ""), "1.500000");
    // Saving to its own file name.
    o.SetAttributeInt("snd_vol", 10);
    // Without a name, Save writes back to the file the document was opened from.
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(CXMLFile(dir.File("Config.xml")).SelectNode("//Options").GetAttributeInt("snd_vol", 0), 10);
}

TEST(Xml, GetXmlStartsWithTheDeclarationAndEndsWithOneZero)
{
    CXMLFile doc;
    doc.CreateRoot("Profiles");
    doc.CreateNode("Loose"); // never appended: not written
    std::vector<char> text;
    ASSERT_TRUE(doc.GetXML(text));
    ASSERT_FALSE(text.empty());
    // The text ends in one zero byte, and its size is the string length plus one, so no zero comes
    // before that end.
    EXPECT_EQ(text.back(), '\0');
    std::string s(text.data());
    // The declaration at the very start carries no encoding.
    EXPECT_EQ(s.rfind("<?xml version=\"1.0\"?>", 0), 0u) << s;
    EXPECT_NE(s.find("<Profiles"), std::string::npos);
    EXPECT_EQ(s.find("Loose"), std::string::npos);
    EXPECT_EQ(text.size(), s.size() + 1);

    // A scrambled player file read back through the same road.
    std::vector<char> scrambled = text;
    CFileSystem::Scramble(scrambled.data(), scrambled.size());
    // Scrambling twice must give the bytes back, or the load below would fail.
    CFileSystem::Scramble(scrambled.data(), scrambled.size());
    CXMLFile back;
    // The size is reduced by one to leave out the trailing zero.
    EXPECT_TRUE(back.LoadXML(scrambled.data(), scrambled.size() - 1));
    EXPECT_TRUE(back.SelectNode("//Profiles").IsValid());
}

TEST(Xml, ParseErrorsNameFileAndLine)
{
    TempDir dir;
    WriteFileText(dir.File("bad.xml"), "<a>\n<b>\n</a>\n");
    EXPECT_THROW_TEXT(CXMLFile bad(dir.File("bad.xml")), std::runtime_error, "XML parse error!");
    std::string log = LastLog();
    EXPECT_NE(log.find("Error: parse error - File: " + dir.File("bad.xml") + ", Line: 3, Source: </a>"),
              std::string::npos)
        << log;

    CXMLFile memory;
    EXPECT_THROW(memory.LoadXML("<x>", 3), std::runtime_error);
    // Loaded from memory, the file name in the message is empty.
    EXPECT_NE(LastLog().find("Error: parse error - File: , Line: 1"), std::string::npos);
}

TEST(Xml, MissingFileIsLoggedAndThrown)
{
    EXPECT_THROW_TEXT(CXMLFile missing("Settings\\NoSuchFile.xml"), std::runtime_error, "error opening xml!");
    EXPECT_NE(LastLog().find("Error: failed to open XML file 'Settings\\NoSuchFile.xml'!"),
              std::string::npos);
}

TEST(Xml, ReadsThroughThePackage)
{
    TempDir dir;
    // The package is assembled by hand: six leading bytes, then the name's length as a byte
    // followed by a zero byte, then the name with each byte XORed with 0x3B, then the body's
    // offset and size as four bytes each, least significant first, XORed with 0x3B3B3B3B.
    std::string pak = std::string("\x01\x00", 2) + std::string("\x01\x00\x00\x00", 4);
    std::string name = "SETTINGS\\A.XML";
    pak += static_cast<char>(name.size());
    pak += '\0';
    for (char c : name)
        pak += static_cast<char>(c ^ 0x3B);
    std::string body = "<A v=\"3\"/>";
    // The offset skips the eight bytes of the two fields still to come: 2 + 4 + 1 + 1 + 14 = 22
    // bytes so far, so the body starts at 30, and it is 10 bytes long.
    std::uint32_t offset = static_cast<std::uint32_t>(pak.size() + 8);
    for (std::uint32_t v : {offset, static_cast<std::uint32_t>(body.size())})
        for (int i = 0; i < 4; ++i)
            pak += static_cast<char>(((v ^ 0x3B3B3B3Bu) >> (8 * i)) & 0xFF);
    pak += body;
    WriteFileText(dir.File("Data.pak"), pak);
    CFileSystem fs(dir.File("Data.pak"));
    ScopedGlobal<CFileSystem> useFs(g_FileSystem, &fs);
    // The lower-case name finds the entry stored in upper case.
    EXPECT_EQ(CXMLFile("settings\\a.xml").SelectNode("//A").GetAttributeInt("v", 0), 3);
}

TEST(Xml, AttributesAndChildrenCanBeListedAndRemoved)
{
    CXMLFile file = Parse("<r><a x=\"1\" y=\"2\"/><b/>text</r>");
    CXMLNode r = file.SelectNode("//r");
    std::vector<std::string> names;
    ASSERT_TRUE(file.SelectNode("//a").GetAttributeNames(names));
    // Names come back in the order they appear in the element.
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(CXMLNode().GetAttributeNames(names));
    EXPECT_TRUE(file.AddAttribute(r, "z", "9"));
    EXPECT_FALSE(file.AddAttribute(CXMLNode(), "z", "9"));
    EXPECT_EQ(r.GetAttributeInt("z", 0), 9);
    // RemoveChildren drops the child elements but keeps the text.
    ASSERT_TRUE(r.RemoveChildren());
    EXPECT_EQ(r.SelectNodes("*").GetCount(), 0);
    EXPECT_EQ(r.GetText(), "text");
    EXPECT_TRUE(r.SetTextInt(42));
    EXPECT_EQ(r.GetTextInt(), 42);
}

// A plain path of element names is walked directly; it must pick what the same path as a general query
// picks ("./" sends it through the query), in the same order, and never an element still detached.
TEST(Xml, NamePathsSelectWhatTheQuerySelects)
{
    // Element 9 lies inside element 8, which is a b, so a/b/b finds it while a/b does not; the
    // comment mentioning b is not an element.
    CXMLFile file = Parse("<r><a n=\"1\"><b n=\"2\"/>text<c n=\"3\"/><b n=\"4\"/></a><b n=\"5\"/>"
                          "<ab n=\"6\"/><a n=\"7\"><b n=\"8\"><b n=\"9\"/></b></a><!-- b --></r>");
    CXMLNode r = file.SelectNode("//r");
    CXMLNode loose = file.CreateNode("b");
    loose.SetAttribute("n", "10");
    auto numbers = [](const CXMLNodeList& list)
    {
        std::string n;
        for (int i = 0; i < list.GetCount(); ++i)
            n += list[i].GetAttribute("n", "?") + " ";
        return n;
    };
    for (const char* path : {"a", "b", "a/b", "a/b/b", "a/c", "ab", "x", "a/x/b", "A"})
    {
        SCOPED_TRACE(path);
        const std::string query = std::string("./") + path;
        EXPECT_EQ(numbers(r.SelectNodes(path)), numbers(r.SelectNodes(query)));
        EXPECT_EQ(r.SelectNode(path).GetAttribute("n", "none"),
                  r.SelectNode(query).GetAttribute("n", "none"));
    }
    // The result is in document order across both a elements.
    EXPECT_EQ(numbers(r.SelectNodes("a/b")), "2 4 8 ");
    EXPECT_EQ(file.SelectNodes("b").GetCount(), 0) << "the detached element is in no selection";
    EXPECT_EQ(loose.SelectNodes("b").GetCount(), 0);
}

// Building in place gives the very text that creating and then appending gives.
TEST(Xml, AppendNodeWritesWhatCreateAndAppendWrite)
{
    auto build = [](bool inPlace)
    {
        CXMLFile doc;
        EXPECT_TRUE(doc.CreateRoot("Profiles"));
        CXMLNode root = doc.SelectNode("/Profiles");
        // The name mixes code-page bytes with characters that must be escaped.
        root.SetAttribute("active_user", "J\xE9r\xF4me <&\">");
        for (const char* name : {"Profile", "Game", "Profile"})
        {
            CXMLNode node = inPlace ? doc.AppendNode(root, name) : doc.CreateNode(name);
            if (!inPlace)
                root.AppendChild(node);
            node.SetAttributeInt("n", 3);
            CXMLNode empty = inPlace ? doc.AppendNode(node, "Statistics") : doc.CreateNode("Statistics");
            if (!inPlace)
                node.AppendChild(empty);
        }
        std::vector<char> text;
        doc.GetXML(text);
        return std::string(text.begin(), text.end());
    };
    EXPECT_EQ(build(true), build(false));
    // Output uses a tab per level of depth and a space before the /> of an empty element, and it
    // ends with the zero that GetXML adds; in the attribute, <, & and " are escaped while > is
    // not.
    EXPECT_EQ(build(true), std::string("<?xml version=\"1.0\"?>\n"
                                       "<Profiles active_user=\"J\xE9r\xF4me &lt;&amp;&quot;>\">\n"
                                       "\t<Profile n=\"3\">\n\t\t<Statistics />\n\t</Profile>\n"
                                       "\t<Game n=\"3\">\n\t\t<Statistics />\n\t</Game>\n"
                                       "\t<Profile n=\"3\">\n\t\t<Statistics />\n\t</Profile>\n"
                                       "</Profiles>\n") +
                               '\0');
    CXMLFile other;
    other.CreateRoot("Other");
    CXMLFile doc;
    doc.CreateRoot("Mine");
    // A node of another document, or an empty handle, is refused as a parent.
    EXPECT_FALSE(doc.AppendNode(other.SelectNode("/Other"), "X").IsValid()) << "another document's node";
    EXPECT_FALSE(doc.AppendNode(CXMLNode(), "X").IsValid());
}
