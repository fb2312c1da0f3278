// Fonts, languages, label definitions, text labels and cursors.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/engine_cursor.h"
#include "Engine/engine_filesys.h"
#include "Engine/engine_label.h"
#include "Engine/engine_langtext.h"
#include "Engine/engine_sprite.h"
#include "Engine/engine_xml.h"
#include "Support/headless_engine.h"
#include "Support/log_watch.h"
#include "Support/scoped_cwd.h"
#include "Support/temp_dir.h"

namespace
{

// Parses text into the file the caller supplies and returns the node at path; the caller's file
// stays alive while the node is read.
CXMLNode Node(CXMLFile& file, const std::string& text, const std::string& path)
{
    file.LoadXML(text.data(), text.size());
    return file.SelectNode(path);
}

// A small game folder: two languages, a font whose letters A, B and C sit in one row of a white texture,
// and a labels file; the text keeper and a headless engine are published for the test's life.
class TextTest : public HeadlessEngineTest
{
protected:
    // dir is declared before _cwd, so it exists when the working directory is switched to it;
    // g_TextKeeper is held at null until SetUp publishes the keeper.
    TextTest() : _cwd(dir.Path()), _fs("no-package.pak"), _keeperGuard(g_TextKeeper, nullptr) {}
    // After this body, members are destroyed in reverse order with the guards first, so resetting
    // here frees the keeper while the working directory, file system and text keeper global are
    // still in place.
    ~TextTest() override { keeper.reset(); }

    void SetUp() override
    {
        HeadlessEngineTest::SetUp();
        std::filesystem::create_directories(dir.File("Settings"));
        std::filesystem::create_directories(dir.File("Textures"));
        WriteFileText(dir.File("Settings/Languages.xml"),
                      "<Languages><Language name='English' fonts_file='Fonts.xml' labels_file='Labels.xml'/>"
                      "<Language name='Other' fonts_file='Fonts.xml' labels_file='Other.xml' primary_id='7'/>"
                      "</Languages>");
        // Letters start at x 0, 11, 20, 25 and 28 on one 20-texel row ending at x 31. Each letter
        // ends one texel before the next one starts, and code 300 lies outside the byte range.
        WriteFileText(
            dir.File("Settings/Fonts.xml"),
            "<Fonts><Font texture='textures\\\\font.tga' unknown_letter='63'>"
            "<Line y_top='0' y_bottom='20' x_right='31'>"
            "<Letter char='A' pos_x='0'/><Letter ascii='0x42' pos_x='11'/><Letter ascii='300' pos_x='20'/>"
            "<Letter char='C' pos_x='25'/><Letter ascii='63' pos_x='28'/></Line></Font></Fonts>");
        // 'ab' appears twice to show which definition is kept; '|' splits 'lines' and 'center'
        // into two lines; 'score' takes one parameter and 'percent' none.
        WriteFileText(dir.File("Settings/Labels.xml"),
                      "<labels><label alias='ab' height='30' spacing='3'>AB</label>"
                      "<label alias='ab' height='99'>second</label>"
                      "<label alias='lines' height='10' spacing='0' align='RIGHT'>A|AB</label>"
                      "<label alias='center' height='10' spacing='0' align='CENTER'>A|AB</label>"
                      "<label alias='shadow' height='20' spacing='0' shadow='1' shadow_offset='2 3' "
                      "shadow_color='80000000' color='FFFF0000'>AB</label>"
                      "<label alias='score' height='20' spacing='0'>A%d</label>"
                      "<label alias='percent' height='20' spacing='0'>A%%</label></labels>");
        WriteFileText(dir.File("Settings/Other.xml"), "<labels/>");
        std::vector<std::uint32_t> white(32 * 32, 0xFFFFFFFF);
        // A white texture lets each glyph show in its label's colour when drawn.
        WriteTga32(dir.File("Textures/Font.tga"), 32, 32, white);
        keeper = std::make_unique<CTextKeeper>();
        g_TextKeeper = keeper.get();
        // Selecting language 0 loads English's fonts and labels, so every test starts from them.
        keeper->SelectLanguage(0);
    }

    TempDir dir;
    std::unique_ptr<CTextKeeper> keeper;

private:
    ScopedWorkingDir _cwd;
    CFileSystem _fs;
    ScopedGlobal<CFileSystem> _fsGuard{g_FileSystem, &_fs};
    ScopedGlobal<CTextKeeper> _keeperGuard;
};

} // namespace

TEST_F(TextTest, FontRowsBecomeGlyphRectangles)
{
    const FontDesc& font = keeper->GetFont(0);
    // The stored path is upper-cased with a single backslash, whatever the case and doubled
    // separator in the setting.
    EXPECT_EQ(font.texture, "TEXTURES\\FONT.TGA");
    // A ends at 10 because the next letter starts at 11.
    EXPECT_EQ(font.GetGlyph('A'), FloatRect(0, 0, 10, 20));
    EXPECT_EQ(font.GetGlyph('B'), FloatRect(11, 0, 19, 20))
        << "an ignored letter still closes the one before";
    // C ends at 27, one texel before the unknown letter at 28, which runs to the row's x_right of
    // 31.
    EXPECT_EQ(font.GetGlyph('C'), FloatRect(25, 0, 27, 20));
    EXPECT_EQ(font.GetGlyph('?'), FloatRect(28, 0, 31, 20));
    EXPECT_EQ(font.GetGlyph('z'), font.GetGlyph('?')) << "undefined glyphs draw as the unknown letter";
    // Code 0x141 draws the same glyph as 'A'.
    EXPECT_EQ(font.GetGlyph(0x100 + 'A'), font.GetGlyph('A'));
}

TEST_F(TextTest, FontWithoutTextureOrUnknownLetterIsReported)
{
    LogWatch watch;
    CXMLFile file;
    FontDesc font;
    font.Load(Node(file, "<Font/>", "//Font"));
    EXPECT_TRUE(watch.Saw("Error: load font: font texture not defined."));
    CXMLFile other;
    font.Load(
        Node(other, "<Font texture='x.png'><Line y_bottom='5'><Letter char='A'/></Line></Font>", "//Font"));
    EXPECT_TRUE(watch.Saw("Warning: load font: unknown symbol not defined."));
    // With no unknown letter defined, a missing glyph gives an empty rectangle.
    EXPECT_EQ(font.GetGlyph('B'), FloatRect());
}

TEST_F(TextTest, LanguagesLabelsAndTheirErrors)
{
    EXPECT_EQ(keeper->GetLanguageCount(), 2u);
    // Languages are found by primary_id: 7 is the second entry, and an id no language has falls
    // back to index 0.
    EXPECT_EQ(keeper->FindLanguage(7), 1u);
    EXPECT_EQ(keeper->FindLanguage(99), 0u);
    EXPECT_EQ(keeper->GetLabel("ab").height, 30.0f) << "the first of two equal aliases stays";
    LogWatch watch;
    EXPECT_EQ(keeper->GetLabel("nope").alias, "");
    EXPECT_TRUE(watch.Saw("Error: text label 'nope' not found."));
    // An unknown font id is logged and returns font 0.
    EXPECT_EQ(&keeper->GetFont(5), &keeper->GetFont(0));
    EXPECT_TRUE(watch.Saw("Error: font id 5 not found!"));
    keeper->SelectLanguage(5);
    EXPECT_TRUE(watch.Saw("Error: incorrect language #5 selected!"));
    // An index out of range leaves the selection unchanged.
    EXPECT_EQ(keeper->GetSelectedLanguage(), 0u);
}

TEST(LabelDefinition, ParameterCountsAndDefaults)
{
    struct Case
    {
        const char* text;
        int count;
    };
    // '%%' is a literal percent and counts nothing, a lone trailing '%' gives -1, and three '%d'
    // still count only 2.
    const Case cases[] = {{"Score %d", 1}, {"100%%", 0}, {"%d%%", 1},
                          {"%%%", -1},     {"%s %d", 2}, {"%d %d %d", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CXMLFile file;
        LabelDesc d;
        d.Load(Node(file, std::string("<label alias='a'>") + c.text + "</label>", "//label"));
        EXPECT_EQ(d.param_count, c.count);
    }
    CXMLFile file;
    LabelDesc d;
    // A single shadow_offset number sets both offsets.
    d.Load(Node(file, "<label alias='x' align='center' shadow_offset='4'/>", "//label"));
    EXPECT_EQ(d.align, laLeft) << "only the exact upper-case word counts";
    EXPECT_EQ(d.height, 0.0f);
    EXPECT_EQ(d.shadow_color, 0x645B5B5Bu);
    EXPECT_EQ(d.shadow_offset_x, 4.0f);
    EXPECT_EQ(d.shadow_offset_y, 4.0f);
    LabelDesc made;
    // A label made without settings has height 12 and spacing 3, while one loaded without a height
    // reads 0.
    EXPECT_EQ(made.height, 12.0f);
    EXPECT_EQ(made.spacing, 3);

    LogWatch watch;
    CXMLFile longFile;
    LabelDesc longOne;
    // 600 letters are cut to 512, with a warning.
    longOne.Load(Node(longFile, "<label alias='long'>" + std::string(600, 'a') + "</label>", "//label"));
    EXPECT_EQ(longOne.text.size(), 512u);
    EXPECT_TRUE(watch.Saw("Warning: Label 'long' is too long! Truncating to 512 symbols..."));
}

TEST_F(TextTest, GlyphsScaleToTheHeightWithSpacingBetween)
{
    // Scale is label height over the row's 20 texels, 30 / 20 = 1.5. A's 10 texels become 15
    // pixels (100 to 115), and B's 8 become 12, starting after 3 pixels of spacing at 118 and
    // ending at 130.
    CStaticLabel label(100, 50, "ab");
    ASSERT_EQ(label.GetQuadCount(), 2);
    EXPECT_EQ(label.GetQuadRect(0), FloatRect(100, 50, 115, 80)) << "10 x 20 texels at height 30";
    EXPECT_EQ(label.GetQuadRect(1).left, 118.0f) << "three pixels of spacing";
    EXPECT_EQ(label.GetBox(), FloatRect(100, 50, 130, 80));
}

TEST_F(TextTest, LinesAlignOnTheAnchor)
{
    CStaticLabel right(100, 0, "lines");
    // 'A|AB' gives one quad for the first line and two for the second, and right alignment puts
    // each line's right edge on x 100.
    ASSERT_EQ(right.GetQuadCount(), 3);
    EXPECT_EQ(right.GetQuadRect(0).right, 100.0f);
    EXPECT_FLOAT_EQ(right.GetQuadRect(1).top, 10.1f) << "the second line starts 1.01 heights lower";
    EXPECT_EQ(right.GetQuadRect(2).right, 100.0f);

    CStaticLabel center(100, 0, "center");
    ASSERT_EQ(center.GetQuadCount(), 3);
    // Centred quads straddle x 100, and the first line's top sits half a height, 5, above the
    // anchor.
    EXPECT_FLOAT_EQ(center.GetQuadRect(0).left + center.GetQuadRect(0).right, 200.0f);
    EXPECT_FLOAT_EQ(center.GetQuadRect(0).top, -5.0f);
}

TEST_F(TextTest, ShadowQuadsComeFirstWithTheirOffsetAndColour)
{
    CStaticLabel label(0, 0, "shadow");
    // Each glyph's shadow quad comes just before it: quad 0 is A's shadow, offset (2, 3) from A at
    // quad 1. With four vertices per quad, vertices 0, 4 and 8 begin the shadow, glyph and shadow
    // quads in turn.
    ASSERT_EQ(label.GetQuadCount(), 4);
    EXPECT_EQ(label.GetQuadRect(0), label.GetQuadRect(1).Offsetted(2, 3));
    EXPECT_EQ(label.GetQuadTexRect(0), label.GetQuadTexRect(1));
    const VERTEX_2DPNT1* v = label.GetVertices();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0].diffuse, 0x80000000u);
    EXPECT_EQ(v[4].diffuse, 0xFFFF0000u);
    EXPECT_EQ(v[8].diffuse, 0x80000000u);
}

TEST_F(TextTest, DefinitionsParametersAndStyle)
{
    CStaticLabel label;
    label.SetAlias("score");
    label.GetQuadCount();
    // Asking for quads after setting a definition lays the label out, and the dirty mask stays set
    // until GetVertices below builds the vertices.
    EXPECT_EQ(label.GetDirty(), 0x0Fu);
    label.GetVertices();
    label.SetAlias("score");
    EXPECT_EQ(label.GetDirty(), 0u) << "the same definition twice does nothing";
    label.SetColor(0xFF00FF00);
    EXPECT_FALSE(label.IsStyleClean());
    label.SetAlias("score");
    EXPECT_EQ(label.GetDesc().color, 0xFFFFFFFFu) << "the definition's style comes back";

    // Refresh formats the definition 'A%d' with the integer 5 into 'A5'; setting the same value
    // again leaves nothing dirty.
    label.SetIntParam(5);
    label.Refresh();
    EXPECT_EQ(label.GetText(), "A5");
    label.GetVertices();
    label.SetIntParam(5);
    EXPECT_EQ(label.GetDirty(), 0u);
    label.SetStringParam("x");
    label.SetIntParam(0);
    EXPECT_EQ(label.GetParam1().GetType(), ptString) << "0 reads the same as a string parameter";
    label.SetIntParam(5);
    EXPECT_EQ(label.GetParam1().GetType(), ptInt);

    CStaticLabel percent(0, 0, "percent");
    percent.Refresh();
    EXPECT_EQ(percent.GetText(), "A%%") << "a text without parameters is shown as written";
}

TEST_F(TextTest, MovingBeforeLayoutMovesOnlyTheAnchor)
{
    CStaticLabel label;
    label.SetAlias("ab");
    label.SetPos(40, 60);
    ASSERT_EQ(label.GetQuadCount(), 2);
    EXPECT_EQ(label.GetQuadRect(0).left, 40.0f);
    // Moving after layout shifts the built quads and marks the positions dirty for the vertices.
    label.MoveBy(5, 5);
    EXPECT_EQ(label.GetQuadRect(0).left, 45.0f);
    EXPECT_EQ(label.GetDirty() & ldPositions, static_cast<unsigned>(ldPositions));

    // A copy carries the laid-out quads and, as the newest label, heads the class-wide list.
    CStaticLabel copy(label);
    EXPECT_EQ(copy.GetQuadCount(), 2);
    EXPECT_EQ(copy.GetQuadRect(0).left, 45.0f);
    EXPECT_EQ(CStaticLabel::head(), &copy);
}

TEST_F(TextTest, RenderDrawTextShowsTheGlyphsInTheirColour)
{
    ASSERT_TRUE(engine.BeginScene());
    engine.Clear(0xFF000000);
    // The 'shadow' label draws A from (300, 200) at height 20 and 10 pixels wide, so (305, 210)
    // falls in the red glyph and (290, 210) falls left of all text.
    keeper->DrawText(300, 200, "shadow");
    EXPECT_GT(Channel(Pixel(305, 210), 16), 200) << "a red glyph";
    ExpectRgbNear(Pixel(290, 210), 0, 0, 0);
    engine.EndScene();
}

TEST_F(TextTest, CursorsFromMouseXml)
{
    // The first cursor has no name and is refused; 'alpha' has a picture and an x offset of -2,
    // and 'hand' names a desktop pointer.
    WriteFileText(dir.File("Settings/Mouse.xml"),
                  "<Mouse><Cursor offset_x='3'/><Cursor name='zeta'/><Cursor name='alpha' offset_x='-2'>"
                  "<graphics texture='Textures\\Font.tga' width='8' height='8'/></Cursor>"
                  "<Cursor name='hand' hardware='IDC_HAND'/></Mouse>");
    LogWatch watch;
    CCursor cursor;
    EXPECT_TRUE(watch.Saw("Error: fail to load cursor #1: empty name."));
    EXPECT_EQ(cursor.GetCurrent(), "alpha") << "no default: the first name in order";
    EXPECT_TRUE(cursor.Select("alpha"));
    EXPECT_FALSE(cursor.Select("missing"));
    EXPECT_TRUE(watch.Saw("Warning: cursor 'missing' not found!"));
    EXPECT_EQ(cursor.GetCurrent(), "alpha");

    cursor.MoveTo(100, 50, true);
    // The sprite's left edge is the pointer's x plus the offset: 100 - 2 = 98.
    EXPECT_EQ(cursor.GetSprite().GetLeft(), 98.0f);
    EXPECT_TRUE(cursor.IsDrawn());
    cursor.MoveTo(100, 50, false);
    EXPECT_FALSE(cursor.IsDrawn()) << "outside the window the desktop's pointer shows";
    cursor.MoveTo(100, 50, true);
    ASSERT_TRUE(cursor.Select("hand"));
    EXPECT_EQ(watch.Count("Error:"), 1) << "a desktop pointer has no picture to load";
    EXPECT_FALSE(cursor.GetSprite().IsVisible());
    EXPECT_TRUE(cursor.IsDrawn()) << "the software flag draws even a cursor with a desktop pointer";
    cursor.SetSoftware(false);
    EXPECT_FALSE(cursor.IsDrawn());
    ASSERT_TRUE(cursor.Select("alpha"));
    EXPECT_TRUE(cursor.GetSprite().IsVisible());
    // Known desktop pointer names map to their ids, and an unknown name maps to 0.
    EXPECT_EQ(CCursor::SystemCursorId("IDC_WAIT"), 32514);
    EXPECT_EQ(CCursor::SystemCursorId("IDC_OTHER"), 0);
}
