/*
 * Checks the engine's text helpers against fixed expected results: string and number conversions,
 * the ParamValue variant and the printf-like ParamSnprintf built on it, list parsing, the graphics
 * descriptor read from XML, and CVariableRegistry. Parse and Format keep each case to one line. In
 * the XML and registry cases the order of calls matters: a file is parsed before nodes are
 * selected, and variables are registered before they are read, set or loaded.
 */
#include "Engine/engine_helpers.h"

#include <any>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "Engine/engine_xml.h"
#include "Support/expect_throw.h"

namespace
{

// Loads the text with its explicit length and returns the parsed file by value, so each test owns
// its document.
CXMLFile Parse(const std::string& text)
{
    CXMLFile file;
    file.LoadXML(text.data(), text.size());
    return file;
}

// Fills a 512-byte buffer; the second parameter defaults to empty, so a format may name fewer
// parameters than it has conversions.
std::string Format(const char* format, const ParamValue& a, const ParamValue& b = ParamValue())
{
    char buffer[512];
    ParamSnprintf(buffer, sizeof(buffer), format, a, b);
    return buffer;
}

} // namespace

TEST(Conversions, TextToNumbers)
{
    struct Case
    {
        const char* text;
        int value;
    };
    // Parsing stops at the first non-digit ("12abc" gives 12), skips leading spaces and reads hex
    // after 0x but not 0X. Out-of-range values give fixed results: "0x1FFFFFFFF" gives -1 like
    // "0xFFFFFFFF", while "99999999999" clamps to 2147483647.
    const Case cases[] = {
        {"12abc", 12}, {"abc", 0},         {"0x10", 16},       {"10x", 16}, {"0X10", 0},
        {"-7", -7},    {"0xFFFFFFFF", -1}, {"x", 0},           {"", 0},     {"99999999999", 2147483647},
        {"0x1A", 26},  {"  42", 42},       {"0x1FFFFFFFF", -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.value);
    }
    EXPECT_FLOAT_EQ(StrToFloat("2.5xyz"), 2.5f);
    // An out-of-range float saturates to the largest finite float instead of infinity.
    EXPECT_EQ(StrToFloat("1e300"), 3.40282347e38f);
    EXPECT_EQ(HexToColor("FFFFFFFF"), 0xFFFFFFFFu);
    EXPECT_EQ(HexToColor("645B5B5B"), 0x645B5B5Bu);
    EXPECT_EQ(HexToColor("FF"), 255u);
    EXPECT_EQ(HexToColor(""), 0u);
}

TEST(Conversions, ParamValueConvertsAndCompares)
{
    // Float to int truncates toward zero (-2.9 gives -2) and saturates (1e20 gives 2147483647).
    EXPECT_EQ(ParamValue(2.9f).GetInt(), 2);
    EXPECT_EQ(ParamValue(-2.9f).GetInt(), -2);
    EXPECT_EQ(ParamValue(1e20f).GetInt(), 2147483647);
    EXPECT_EQ(ParamValue(-5).ToString(), "-5");
    EXPECT_EQ(ParamValue(0.25f).ToString(), "0.250000");
    EXPECT_EQ(ParamValue().ToString(), "");
    EXPECT_FLOAT_EQ(ParamValue(3).GetFloat(), 3.0f);
    EXPECT_STREQ(ParamValue(3).GetString(), "");
    EXPECT_EQ(ParamValue("a").StringOrEmpty(), "a");
    // IntOrZero and equality both look at the stored type, so float 3.0 gives 0 and does not equal
    // int 3.
    EXPECT_EQ(ParamValue(3).IntOrZero(), 3);
    EXPECT_EQ(ParamValue(3.0f).IntOrZero(), 0);
    EXPECT_NE(ParamValue(3), ParamValue(3.0f));
    EXPECT_EQ(ParamValue(), ParamValue());
    EXPECT_EQ(ParamValue("x"), ParamValue(std::string("x")));
    for (const ParamValue& empty : {ParamValue(), ParamValue(0), ParamValue(0.0f), ParamValue("")})
        EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(ParamValue(" ").IsEmpty());
    ParamValue v(5);
    v = "text";
    EXPECT_EQ(v.GetType(), ptString);
}

TEST(Conversions, NumbersToText)
{
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(FloatToStr(1.5f), "1.500000");
    EXPECT_EQ(LongToStr(7), "7");
    EXPECT_EQ(UIntToStr(4000000000u), "4000000000");
    // Each call has its own result, so two of them can meet in one expression.
    EXPECT_EQ(IntToStr(3) + "/" + IntToStr(4), "3/4");
    EXPECT_NE(IntToStr(1), IntToStr(2));
    EXPECT_NE(FloatToStr(0.5f), FloatToStr(2.0f));
    struct Case
    {
        unsigned ms;
        const char* text;
    };
    // Milliseconds are truncated to whole seconds (59999 is 0:59); 3725000 ms is 1 h 2 min 5 s, so
    // 1:02:05, and the hour field appears only from one hour on.
    const Case cases[] = {
        {0, "0:00"}, {59999, "0:59"}, {75000, "1:15"}, {3600000, "1:00:00"}, {3725000, "1:02:05"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatTime(c.ms), c.text);
    EXPECT_TRUE(EmptyString().empty());
}

TEST(Conversions, LabelFormattingIsSafeForAnyText)
{
    EXPECT_EQ(Format("%s scored %d", ParamValue("Ann"), ParamValue(12)), "Ann scored 12");
    EXPECT_EQ(Format("%s scored %d", ParamValue("Ann")), "Ann scored ");
    // An empty first parameter lets %d print the second.
    EXPECT_EQ(Format("%d", ParamValue(), ParamValue(4)), "4");
    // 99.25 is exact in binary, so %.1f rounds the tie to 99.2.
    EXPECT_EQ(Format("%.1f%%", ParamValue(99.25f)), "99.2%");
    EXPECT_EQ(Format("%05d|%-4s|", ParamValue(42), ParamValue("ab")), "00042|ab  |");
    // Conversions that do not match their parameter, or have none, never read stray memory.
    EXPECT_EQ(Format("%s %s %s %n %p", ParamValue(7), ParamValue(1.5f)), "7 1.500000   ");
    // A string under %d is read as StrToInt reads it, so "0x10" prints 16.
    EXPECT_EQ(Format("%d", ParamValue("0x10")), "16");
    EXPECT_EQ(Format("%ld and %lld", ParamValue(1), ParamValue(2)), "1 and 2");
    // Unknown conversions and a trailing lone % are copied as written.
    EXPECT_EQ(Format("50%% off %y %", ParamValue(1)), "50% off %y %");
    // A huge field width is capped, leaving 255 characters.
    EXPECT_EQ(Format("%999999d", ParamValue(1)).size(), 255u);
    char small[4];
    // As with snprintf, the full length 6 is returned while the 4-byte buffer gets three
    // characters and the terminator.
    EXPECT_EQ(ParamSnprintf(small, sizeof(small), "%s", ParamValue("abcdef")), 6);
    EXPECT_STREQ(small, "abc");
}

TEST(Parsing, ListsRectsAndPoints)
{
    std::vector<int> ints;
    // Runs of separators collapse and the item count is returned; a null output vector gives 0.
    EXPECT_EQ(ParseIntList(&ints, " 1,,2  0x10", " ,"), 3);
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 16}));
    std::vector<std::string> words;
    EXPECT_EQ(ParseStringList(&words, ";a;;b c;", ";"), 2);
    EXPECT_EQ(words, (std::vector<std::string>{"a", "b c"}));
    std::vector<float> floats;
    EXPECT_EQ(ParseFloatList(&floats, "", " "), 0);
    EXPECT_EQ(ParseIntList(nullptr, "1", " "), 0);
    // A rect needs four numbers: three give the default rect and a fifth is ignored.
    EXPECT_EQ(ParseRect("1 2 3"), FloatRect());
    EXPECT_EQ(ParseRect("1,2,3,4,5"), FloatRect(1, 2, 3, 4));
    EXPECT_EQ(ParsePoint("3 4"), FloatPoint(3, 4));
    EXPECT_EQ(ParsePoint("3"), FloatPoint());
    IntRect r{0, 0, 10, 5};
    // Edges count as inside, so (10,5) is in and (11,5) is out.
    EXPECT_TRUE(PointInRect(IntPoint(10, 5), r));
    EXPECT_FALSE(PointInRect(IntPoint(11, 5), r));
}

TEST(GraphicsDescriptor, ReadsTheGraphicsChildWithDefaults)
{
    CXMLFile file = Parse("<r><Ball><graphics texture=\"Textures\\Ball.png\" width=\"32\" height=\"30\" "
                          "color=\"80FF0000\" angle=\"90\" grayed=\"1\" tex_rect=\"0,0 32 30\">"
                          "<animation file=\"Ball.xml\" frames=\"8\" speed=\"3\"/></graphics></Ball>"
                          "<Plain/><Bad><graphics width=\"-4\"/></Bad></r>");
    GraphicsDesc g;
    ASSERT_TRUE(LoadGraphicsDesc(file.SelectNode("//Ball"), g));
    EXPECT_EQ(g.texture, "Textures\\Ball.png");
    EXPECT_EQ(g.width, 32);
    EXPECT_EQ(g.height, 30);
    EXPECT_EQ(g.color, 0x80FF0000u);
    EXPECT_EQ(g.angle, 90);
    EXPECT_TRUE(g.grayed);
    EXPECT_EQ(g.tex_rect, FloatRect(0, 0, 32, 30));
    EXPECT_EQ(g.animation_file, "Ball.xml");
    EXPECT_EQ(g.frames, 8);
    EXPECT_EQ(g.speed, 3);

    GraphicsDesc plain;
    // With no graphics child the load still succeeds, and color defaults to 0xFFFFFFFF.
    ASSERT_TRUE(LoadGraphicsDesc(file.SelectNode("//Plain"), plain));
    EXPECT_EQ(plain.texture, "");
    EXPECT_EQ(plain.color, 0xFFFFFFFFu);
    EXPECT_EQ(plain.tex_rect, FloatRect());

    GraphicsDesc bad;
    LoadGraphicsDesc(file.SelectNode("//Bad"), bad);
    EXPECT_EQ(bad.width, -4) << "reported and kept";
}

TEST(VariableRegistry, RegisterGetSetAndReload)
{
    CVariableRegistry reg;
    reg.RegisterInt("init_level", 3);
    // A second registration of a name is ignored, so init_level stays 3.
    reg.RegisterInt("init_level", 9);
    reg.RegisterFloat("speed", 1.5f);
    reg.RegisterBool("test_mode", false);
    reg.RegisterString("cur_level_file", "a.xml");
    EXPECT_EQ(reg.Get<int>("init_level"), 3) << "the first registration counts";
    int level = 0;
    EXPECT_EQ(reg.GetInt("init_level", level), 3);
    EXPECT_EQ(level, 3);
    // Get<T> needs the registered type exactly; an unknown name throws runtime_error naming it.
    EXPECT_THROW(reg.Get<int>("cur_level_file"), std::bad_any_cast);
    EXPECT_THROW_TEXT(reg.Get<int>("nope"), std::runtime_error, "Variable nope not registered!");
    EXPECT_THROW(reg.SetInt("nope", 1), std::runtime_error);

    reg.SetString("cur_level_file", "b.xml");
    reg.SetBool("test_mode", true);
    std::string s;
    reg.GetString("cur_level_file", s);
    EXPECT_EQ(s, "b.xml");
    EXPECT_TRUE(reg.Get<bool>("test_mode"));

    CXMLFile file = Parse("<Cfg speed=\"2.25\"/>");
    // Only attributes on the node are applied, so only speed changes; a null node changes nothing.
    LoadVariables(file.SelectNode("//Cfg"), reg);
    float speed = 0;
    reg.GetFloat("speed", speed);
    EXPECT_FLOAT_EQ(speed, 2.25f);
    EXPECT_EQ(reg.Get<int>("init_level"), 3);
    EXPECT_EQ(reg.Get<std::string>("cur_level_file"), "b.xml");
    EXPECT_TRUE(reg.Get<bool>("test_mode"));
    LoadVariables(CXMLNode(), reg);

    // The cursor visits names in ascending order, not in registration order.
    CVariableRegistry::Cursor cursor(reg);
    std::string name;
    std::any value;
    std::vector<std::string> names;
    while (cursor.Next(name, value))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"cur_level_file", "init_level", "speed", "test_mode"}));
}
