/*
 * Reads the shared kinds of framed controls from the controls file and turns frame skins and
 * progress kinds into textured screen quads. Each CControlKinds accessor loads its table on the
 * first call through LoadTable and sets a loaded flag, so later calls return the same cached
 * vector. SkinQuads gathers the glass, border and corner quads in that order, and BuildSkin pours
 * them into a CStaticRectSet. ProgressCells clamps a bar's value into its range and hands it to
 * one of four cell builders chosen by the kind's indicator, each of which reads the kind's
 * discrete pictures.
 */
#include "Gui/gui_kinds.h"

#include <algorithm>
#include <cmath>

#include "Engine/engine_log.h"
#include "Engine/engine_render.h"
#include "Engine/engine_xml.h"

const char* const g_ControlsFile = "Settings\\Controls.xml";

// The comparison is case-sensitive, so "vertical" falls through to horizontal with a warning.
EOrientation ParseOrientation(const std::string& text)
{
    if (text == "VERTICAL")
        return orVertical;
    if (text != "HORIZONTAL")
        GetLog().Warning("Warning: unknown orientation '%s'!", text.c_str());
    return orHorizontal;
}

// The position in kNames is the enum value, so this list must keep the order of
// EProgressIndicator. Matching is case-sensitive, and an unknown or empty type warns and gives
// linear.
EProgressIndicator ParseProgressIndicator(const std::string& text)
{
    static const char* const kNames[] = {"LINEAR", "DISCRETE_SINGLE", "DISCRETE_MULTIPLE", "MULTI_IMAGE"};
    for (int i = 0; i < 4; ++i)
        if (text == kNames[i])
            return static_cast<EProgressIndicator>(i);
    GetLog().Warning("Warning: Unknown progressbar indicator type '%s'!", text.c_str());
    return piLinear;
}

// The loader passes an empty default when item_type is missing, so a missing attribute warns and
// yields labels.
EListItemType ParseListItemType(const std::string& text)
{
    if (text == "labels")
        return liLabels;
    if (text == "values")
        return liValues;
    GetLog().Warning("Warning: Unknown listbox item type '%s'!", text.c_str());
    return liLabels;
}

namespace
{

// A piece whose width or height attribute is missing keeps size 0, and every quad builder below
// treats that as no piece.
void LoadPiece(const CXMLNode& node, SkinPiece& piece)
{
    piece.tex_rect = ParseRect(node.GetAttribute("tex_rect", ""));
    piece.width = node.GetAttributeInt("width", 0);
    piece.height = node.GetAttributeInt("height", 0);
}

void LoadCorner(const CXMLNode& node, SkinCorner& corner)
{
    LoadPiece(node, corner);
    corner.disX = node.GetAttributeInt("disX", 0);
    corner.disY = node.GetAttributeInt("disY", 0);
}

// The thumb margins are not read here; the track bar loader reads them for the thumb alone.
void LoadTrackButton(const CXMLNode& node, TrackButtonDesc& button)
{
    button.width = node.GetAttributeInt("width", 0);
    button.height = node.GetAttributeInt("height", 0);
    button.mg_top = node.GetAttributeInt("mg_top", 0);
    button.tex_normal = ParseRect(node.GetAttribute("tex_normal", ""));
    button.tex_hover = ParseRect(node.GetAttribute("tex_hover", ""));
}

// Every node of a path of the controls file, in document order.
template <typename Desc, typename Read> void LoadTable(std::vector<Desc>& table, const char* path, Read read)
{
    // The table is cleared first, so loading again replaces the old kinds instead of appending to
    // them. If reading throws, the caller never sets its loaded flag, and the next accessor call
    // tries the file again.
    table.clear();
    // The file is opened anew for each table, so each of the six tables reads it on its own first
    // use.
    CXMLFile file(g_ControlsFile);
    CXMLNodeList nodes = file.SelectNodes(path);
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        Desc desc;
        read(nodes[i], desc);
        table.push_back(std::move(desc));
    }
}

// static_cast truncates toward zero, so -1.5 becomes -1 rather than -2. Every screen coordinate
// below passes through here so quads land on whole pixels.
int Trunc(float f)
{
    return static_cast<int>(f);
}

void AddQuad(std::vector<PieceQuad>& quads, int l, int t, int r, int b, const FloatRect& tex)
{
    quads.push_back({FloatRect(static_cast<float>(l), static_cast<float>(t), static_cast<float>(r),
                               static_cast<float>(b)),
                     tex});
}

// The glass fills the frame inside its margins, tiled or stretched; a glass without a picture adds nothing.
void AddGlassQuads(std::vector<PieceQuad>& quads, const FloatRect& rect, const SkinGlass& glass)
{
    // A glass texture narrower or lower than one texel truncates to 0 and draws nothing.
    const int tw = Trunc(glass.tex_rect.Width());
    const int th = Trunc(glass.tex_rect.Height());
    if (tw == 0 || th == 0)
        return;
    if (glass.tiled)
    {
        // These are whole tiles only. For example, a height of 100 with margins of 10 and 10 and
        // 32-texel tiles gives 80 / 32 = 2.5, truncated to 2 rows, and the last 16 pixels stay
        // empty. A negative inner size gives a count the loops never run.
        int rows = Trunc((rect.bottom - rect.top - glass.mg_top - glass.mg_bottom) / th);
        int columns = Trunc((rect.right - rect.left - glass.mg_left - glass.mg_right) / tw);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j)
            {
                // Tile j starts at rect.left + mg_left + tw * j; with left 50, mg_left 10, tw 32
                // and j = 2, that is 124.
                int left = Trunc(static_cast<float>(tw * j + glass.mg_left) + rect.left);
                int top = Trunc(rect.top + static_cast<float>(th * i + glass.mg_top));
                AddQuad(quads, left, top, left + tw, top + th, glass.tex_rect);
            }
        return;
    }
    // The right and bottom margins are added: a kind insets its glass with negative ones.
    AddQuad(quads, Trunc(rect.left + glass.mg_left), Trunc(rect.top + glass.mg_top),
            Trunc(rect.right + glass.mg_right), Trunc(rect.bottom + glass.mg_bottom), glass.tex_rect);
}

// Horizontal borders repeat along x, vertical ones along y, between the corners; a piece without width or
// height adds nothing (a zero step would never get anywhere).
void AddBorderQuads(std::vector<PieceQuad>& quads, const FloatRect& rect, const SkinDesc& skin)
{
    const float L = rect.left;
    const float T = rect.top;
    const float R = rect.right;
    const float B = rect.bottom;
    const SkinCorner& tl = skin.top_left;
    const SkinCorner& tr = skin.top_right;
    const SkinCorner& bl = skin.bottom_left;
    const SkinCorner& br = skin.bottom_right;
    // The span is divided by the piece width in integer steps. A span shorter than one piece, or
    // reversed, gives n <= 0 and adds nothing.
    auto horizontal = [&quads](const SkinPiece& piece, int start, int end, int top)
    {
        if (piece.width == 0 || piece.height == 0)
            return;
        // For example, start 20, end 180 and width 32 give 160 / 32 = 5 pieces ending exactly at
        // 180. An end of 170 gives 4 pieces and leaves 22 pixels empty.
        int n = (end - start) / piece.width;
        for (int k = 0; k < n; ++k)
            AddQuad(quads, start + k * piece.width, top, start + (k + 1) * piece.width, top + piece.height,
                    piece.tex_rect);
    };
    auto vertical = [&quads](const SkinPiece& piece, int start, int end, int left)
    {
        if (piece.width == 0 || piece.height == 0)
            return;
        int n = (end - start) / piece.height;
        for (int k = 0; k < n; ++k)
            AddQuad(quads, left, start + k * piece.height, left + piece.width, start + (k + 1) * piece.height,
                    piece.tex_rect);
    };
    // The top border runs from after the top-left corner (its width plus its disX) to before the
    // top-right corner. With L 0, R 200, both corners 16 wide and no shift, it runs from 16 to
    // 184. The bottom border is lifted by its own height so its lower edge meets B.
    horizontal(skin.top, Trunc(tl.disX + tl.width + L), Trunc(tr.disX + R - tr.width), Trunc(T));
    horizontal(skin.bottom, Trunc(bl.disX + bl.width + L), Trunc(br.disX + R - br.width),
               Trunc(B - skin.bottom.height));
    // The left and right borders run between the corners above and below them using the corners'
    // heights and disY. The right border is pulled in by its own width so it ends at R.
    vertical(skin.left, Trunc(tl.disY + tl.height + T), Trunc(bl.disY + B - bl.height), Trunc(L));
    vertical(skin.right, Trunc(tr.disY + tr.height + T), Trunc(br.disY + B - br.height),
             Trunc(R - skin.right.width));
}

void AddCornerQuads(std::vector<PieceQuad>& quads, const FloatRect& rect, const SkinDesc& skin)
{
    // A corner without width or height is skipped. The others are shifted by disX and disY from
    // the place they are given.
    auto corner = [&quads](const SkinCorner& c, float x, float y)
    {
        if (c.width == 0 || c.height == 0)
            return;
        int left = Trunc(x + c.disX);
        int top = Trunc(y + c.disY);
        AddQuad(quads, left, top, left + c.width, top + c.height, c.tex_rect);
    };
    corner(skin.top_left, rect.left, rect.top);
    // The right corners are pulled in by their width and the bottom corners by their height, so
    // before their shift every corner lies inside the rectangle.
    corner(skin.top_right, rect.right - skin.top_right.width, rect.top);
    corner(skin.bottom_left, rect.left, rect.bottom - skin.bottom_left.height);
    corner(skin.bottom_right, rect.right - skin.bottom_right.width, rect.bottom - skin.bottom_right.height);
}

} // namespace

// The texture comes from the kind element itself, and each piece comes from its own child path
// below it.
void SkinDesc::Load(const CXMLNode& node)
{
    texture = node.GetAttribute("texture", "");
    LoadPiece(node.SelectNode("Borders/Top"), top);
    LoadPiece(node.SelectNode("Borders/Bottom"), bottom);
    LoadPiece(node.SelectNode("Borders/Left"), left);
    LoadPiece(node.SelectNode("Borders/Right"), right);
    LoadCorner(node.SelectNode("Corners/TopLeft"), top_left);
    LoadCorner(node.SelectNode("Corners/TopRight"), top_right);
    LoadCorner(node.SelectNode("Corners/BottomLeft"), bottom_left);
    LoadCorner(node.SelectNode("Corners/BottomRight"), bottom_right);
    CXMLNode g = node.SelectNode("Glass");
    glass.tex_rect = ParseRect(g.GetAttribute("tex_rect", ""));
    glass.tiled = g.GetAttributeBool("tiled", false);
    glass.mg_top = g.GetAttributeInt("mg_top", 0);
    glass.mg_bottom = g.GetAttributeInt("mg_bottom", 0);
    glass.mg_left = g.GetAttributeInt("mg_left", 0);
    glass.mg_right = g.GetAttributeInt("mg_right", 0);
}

CControlKinds* g_ControlKinds = nullptr;

// The vector is loaded only once and never rebuilt afterwards, so a reference returned here stays
// valid for the life of this object.
const std::vector<PanelDesc>& CControlKinds::Panels()
{
    if (!_panels_loaded)
        LoadPanels();
    return _panel_kinds_s;
}

const std::vector<ButtonDesc>& CControlKinds::Buttons()
{
    if (!_buttons_loaded)
        LoadButtons();
    return _button_kinds;
}

const std::vector<CheckBoxDesc>& CControlKinds::CheckBoxes()
{
    if (!_checkboxes_loaded)
        LoadCheckBoxes();
    return _checkbox_kinds;
}

const std::vector<ListBoxDesc>& CControlKinds::ListBoxes()
{
    if (!_listboxes_loaded)
        LoadListBoxes();
    return _listbox_kinds;
}

const std::vector<TrackBarDesc>& CControlKinds::TrackBars()
{
    if (!_trackbars_loaded)
        LoadTrackBars();
    return _trackbar_kinds;
}

const std::vector<ProgressBarDesc>& CControlKinds::ProgressBars()
{
    if (!_progress_loaded)
        LoadProgressBars();
    return _progress_kinds;
}

void CControlKinds::LoadPanels()
{
    LoadTable(_panel_kinds_s, "//Controls/Panels/Panel",
              [](const CXMLNode& node, PanelDesc& desc)
              {
                  desc.Load(node);
                  desc.activate_sample = node.GetAttribute("activate_sample", "");
              });
    // Panels and buttons must have at least one kind, which VERIFY checks. Check boxes, list
    // boxes, track bars and progress bars may have none. The flag is set only after the check.
    VERIFY(!_panel_kinds_s.empty());
    _panels_loaded = true;
}

void CControlKinds::LoadButtons()
{
    LoadTable(_button_kinds, "//Controls/Buttons/Button",
              [](const CXMLNode& node, ButtonDesc& desc)
              {
                  desc.Load(node);
                  // The default of 20 matches the ButtonDesc field, so a missing attribute and an
                  // unloaded kind agree.
                  desc.hover_ani_steps = node.GetAttributeInt("hover_ani_steps", 20);
              });
    VERIFY(!_button_kinds.empty());
    _buttons_loaded = true;
}

void CControlKinds::LoadCheckBoxes()
{
    LoadTable(_checkbox_kinds, "//Controls/CheckBoxes/CheckBox",
              [](const CXMLNode& node, CheckBoxDesc& desc)
              {
                  LoadGraphicsDesc(node.SelectNode("Box"), desc.box);
                  LoadGraphicsDesc(node.SelectNode("Check"), desc.check);
              });
    _checkboxes_loaded = true;
}

void CControlKinds::LoadListBoxes()
{
    LoadTable(_listbox_kinds, "//Controls/ListBoxes/ListBox",
              [](const CXMLNode& node, ListBoxDesc& desc)
              {
                  desc.item_type = ParseListItemType(node.GetAttribute("item_type", ""));
                  desc.item_printer = node.GetAttribute("value_printer", "");
                  desc.item_dis_x = static_cast<float>(node.GetAttributeInt("item_dis_x", 0));
                  desc.item_dis_y = static_cast<float>(node.GetAttributeInt("item_dis_y", 0));
                  CXMLNode scroll = node.SelectNode("ScrollBar");
                  // Presence of a ScrollBar child is recorded here. scroll_kind is an index into
                  // the track bar table.
                  desc.has_scroll_bar = scroll.IsValid();
                  desc.scroll_left = static_cast<float>(scroll.GetAttributeInt("left", 0));
                  desc.scroll_top = static_cast<float>(scroll.GetAttributeInt("top", 0));
                  desc.scroll_width = static_cast<float>(scroll.GetAttributeInt("width", 0));
                  desc.scroll_height = static_cast<float>(scroll.GetAttributeInt("height", 0));
                  desc.scroll_kind = scroll.GetAttributeInt("kind", 0);
                  desc.selector_texture = node.SelectNode("Selector").GetAttribute("texture", "");
              });
    _listboxes_loaded = true;
}

void CControlKinds::LoadTrackBars()
{
    LoadTable(_trackbar_kinds, "//Controls/TrackBars/TrackBar",
              [](const CXMLNode& node, TrackBarDesc& desc)
              {
                  LoadTrackButton(node.SelectNode("LeftButton"), desc.left_button);
                  LoadTrackButton(node.SelectNode("RightButton"), desc.right_button);
                  CXMLNode thumb = node.SelectNode("Thumb");
                  LoadTrackButton(thumb, desc.thumb);
                  // LoadTrackButton leaves the margins alone, so the thumb reads them here.
                  desc.thumb.mg_left = thumb.GetAttributeInt("mg_left", 0);
                  desc.thumb.mg_right = thumb.GetAttributeInt("mg_right", 0);
                  CXMLNode back = node.SelectNode("Back");
                  desc.back.tex_rect = ParseRect(back.GetAttribute("tex_rect", ""));
                  desc.back.width = back.GetAttributeInt("width", 0);
                  desc.back.height = back.GetAttributeInt("height", 0);
                  desc.back.mg_top = back.GetAttributeInt("mg_top", 0);
                  desc.back.mg_left = back.GetAttributeInt("mg_left", 0);
                  desc.back.mg_right = back.GetAttributeInt("mg_right", 0);
                  desc.texture = node.GetAttribute("texture", "");
                  // has_buttons is not touched, so every loaded track bar kind keeps its default
                  // of true.
                  desc.has_thumb = thumb.IsValid();
                  desc.has_back = back.IsValid();
                  // The default is "HORIZONTAL", so a missing attribute is horizontal without a
                  // warning.
                  desc.orientation = ParseOrientation(node.GetAttribute("orientation", "HORIZONTAL"));
              });
    _trackbars_loaded = true;
}

void CControlKinds::LoadProgressBars()
{
    LoadTable(_progress_kinds, "//Controls/ProgressBars/ProgressBar",
              [](const CXMLNode& node, ProgressBarDesc& desc)
              {
                  // The bar's frame is read by SkinDesc::Load from the ProgressBar element's own
                  // Borders, Corners and Glass children.
                  desc.background.Load(node);
                  desc.orientation = ParseOrientation(node.GetAttribute("orientation", "HORIZONTAL"));
                  CXMLNode indicator = node.SelectNode("Indicator");
                  desc.indicator = ParseProgressIndicator(indicator.GetAttribute("type", ""));
                  // The pictures are kept in document order. PicturesReached counts along this
                  // order, and a cell's discrete index points into it.
                  CXMLNodeList discretes = indicator.SelectNodes("Discrete");
                  for (int i = 0; i < discretes.GetCount(); ++i)
                  {
                      ProgressDiscrete d;
                      d.dis_x = discretes[i].GetAttributeFloat("dis_x", 0.0f);
                      d.dis_y = discretes[i].GetAttributeFloat("dis_y", 0.0f);
                      LoadGraphicsDesc(discretes[i], d.graphics);
                      desc.discretes.push_back(d);
                  }
                  CXMLNodeList stages = indicator.SelectNodes("ColorMap/Stage");
                  for (int i = 0; i < stages.GetCount(); ++i)
                      desc.color_map.emplace(stages[i].GetAttributeInt("percentage", 0),
                                             HexToColor(stages[i].GetAttribute("color", "")));
                  CXMLNode top = indicator.SelectNode("TopBar");
                  LoadGraphicsDesc(top, desc.top_bar);
                  desc.top_bar_offset_x = top.GetAttributeFloat("offset_x", 0.0f);
                  desc.top_bar_offset_y = top.GetAttributeFloat("offset_y", 0.0f);
                  CXMLNodeList sizes = top.SelectNodes("SizeMap/Stage");
                  for (int i = 0; i < sizes.GetCount(); ++i)
                      desc.size_map.emplace(sizes[i].GetAttributeInt("percentage", 0),
                                            ProgressSize{sizes[i].GetAttributeFloat("width", 0.0f),
                                                         sizes[i].GetAttributeFloat("height", 0.0f)});
              });
    _progress_loaded = true;
}

// The glass goes first, so borders and then corners are drawn over it wherever they overlap.
std::vector<PieceQuad> SkinQuads(const FloatRect& rect, const SkinDesc& skin)
{
    std::vector<PieceQuad> quads;
    AddGlassQuads(quads, rect, skin.glass);
    AddBorderQuads(quads, rect, skin);
    AddCornerQuads(quads, rect, skin);
    return quads;
}

void BuildSkin(const std::shared_ptr<CRenderer>& renderer, CStaticRectSet& set, const FloatRect& rect,
               const SkinDesc& skin)
{
    // Clearing first makes a rebuild for a new rectangle replace the old quads instead of adding
    // to them.
    set.Clear();
    for (const PieceQuad& quad : SkinQuads(rect, skin))
        set.AddRect(quad.screen, quad.tex);
    set.SetRenderer(renderer);
}

// An empty or reversed range is 0 %. Otherwise, for example, min 10, max 60 and pos 35 give 25 /
// 50 * 100 = 50 %. The result is not clamped: pos 75 over 0..50 gives 150 %.
float ProgressPercent(int minPos, int maxPos, int pos)
{
    if (maxPos <= minPos)
        return 0.0f;
    return static_cast<float>(pos - minPos) / static_cast<float>(maxPos - minPos) * 100.0f;
}

namespace
{

// The picture's own rectangle at its place, for the kinds that show whole pictures.
ProgressCell WholeCell(std::size_t index, float left, float top, const GraphicsDesc& g)
{
    // The screen size comes from the picture's width and height, and the whole tex_rect is shown.
    return {index,
            {FloatRect(left, top, left + static_cast<float>(g.width), top + static_cast<float>(g.height)),
             g.tex_rect}};
}

// How many pictures of a multi-picture kind a value reaches. Each picture takes an equal share of the
// range; a range smaller than the number of pictures gives each value a picture of its own.
std::size_t PicturesReached(const ProgressBarDesc& kind, int range, int value)
{
    // ProgressCells returns before calling this when there are no pictures, so count is never 0
    // here; range is never negative either. With 4 pictures and range 100 the step is 25, so value
    // 60 reaches 60 / 25 = 2 pictures and value 100 reaches all 4. With range 3 the step would be
    // 0, so it becomes 1 and value 3 reaches 3 pictures.
    const std::size_t count = kind.discretes.size();
    const int step = std::max(1, static_cast<int>(static_cast<unsigned>(range) / count));
    return std::min(count, static_cast<std::size_t>(value / step));
}

// A bar cut to length: the first picture, filled to the percentage from its bottom or its left edge.
std::vector<ProgressCell> LinearCells(const ProgressBarDesc& kind, const FloatRect& rect, float percent)
{
    std::vector<ProgressCell> cells;
    const float x = rect.left;
    const float y = rect.top;
    const ProgressDiscrete& d0 = kind.discretes[0];
    const FloatRect& tex0 = d0.graphics.tex_rect;
    if (kind.orientation == orVertical)
    {
        // The fill is the texture height times the percentage, for example 64 texels at 50 % gives
        // 32. The cell shows the bottom 32 texels and sits so its lower edge matches the picture's
        // lower edge. A fill of 0 gives no cell.
        int fill = Trunc((tex0.bottom - tex0.top) * percent * 0.01f);
        if (fill == 0)
            return cells;
        float top = y + d0.dis_y + (tex0.bottom - tex0.top) - static_cast<float>(fill);
        cells.push_back(
            {0,
             {FloatRect(x + d0.dis_x, top, x + d0.dis_x + (tex0.right - tex0.left),
                        top + static_cast<float>(fill)),
              FloatRect(tex0.left, tex0.bottom - static_cast<float>(fill), tex0.right, tex0.bottom)}});
    }
    else
    {
        // Horizontal bars fill from the left edge of the picture towards the right.
        int fill = Trunc((tex0.right - tex0.left) * percent * 0.01f);
        if (fill == 0)
            return cells;
        // The screen size follows the texel size of the picture, not graphics.width or height.
        float left = x + d0.dis_x;
        float top = y + d0.dis_y;
        cells.push_back(
            {0,
             {FloatRect(left, top, left + static_cast<float>(fill), top + (tex0.bottom - tex0.top)),
              FloatRect(tex0.left, tex0.top, tex0.left + static_cast<float>(fill), tex0.bottom)}});
    }
    return cells;
}

// A row of copies of the first picture inside the frame, as many as fit the value's share of the room.
std::vector<ProgressCell> DiscreteSingleCells(const ProgressBarDesc& kind, const FloatRect& rect, int range,
                                              int value)
{
    std::vector<ProgressCell> cells;
    const float x = rect.left;
    const float y = rect.top;
    const float width = rect.Width();
    const float height = rect.Height();
    const bool vertical = kind.orientation == orVertical;
    const ProgressDiscrete& d0 = kind.discretes[0];
    const SkinDesc& bg = kind.background;
    // The room is the frame length minus the two corner pieces along the bar and the first
    // picture's shift. Horizontal bars subtract the top corners' widths; vertical bars subtract
    // the left corners' heights.
    float room = vertical ? height - bg.top_left.height - d0.dis_y - bg.bottom_left.height
                          : width - bg.top_left.width - d0.dis_x - bg.top_right.width;
    int cell = vertical ? d0.graphics.height : d0.graphics.width;
    // An empty range or a picture without length returns no cells; without this check the division
    // below would be by zero.
    if (range == 0 || cell <= 0)
        return cells;
    // For example, room 200, range 100, value 50 and 20-pixel cells give 200 / 100 * 50 / 20 = 5
    // cells.
    int n = Trunc(room / static_cast<float>(range) * static_cast<float>(value) / static_cast<float>(cell));
    for (int i = 0; i < n; ++i)
    {
        // Vertical cells stack upward: cell i's top is the inner bottom edge minus (i + 1) picture
        // heights. Horizontal cells run rightward from after the top-left corner.
        if (vertical)
            cells.push_back(WholeCell(0, static_cast<float>(Trunc(x + d0.dis_x)),
                                      static_cast<float>(Trunc(y + height - bg.bottom_left.height -
                                                               (i + 1) * d0.graphics.height + d0.dis_y)),
                                      d0.graphics));
        else
            cells.push_back(WholeCell(
                0, static_cast<float>(Trunc(x + i * d0.graphics.width + bg.top_left.width + d0.dis_x)),
                static_cast<float>(Trunc(y + d0.dis_y)), d0.graphics));
    }
    return cells;
}

// Every picture the value has reached, each at its own place.
std::vector<ProgressCell> DiscreteMultipleCells(const ProgressBarDesc& kind, const FloatRect& rect,
                                                std::size_t reached)
{
    std::vector<ProgressCell> cells;
    // Pictures 0 to reached - 1 are shown at once, each at its own offset with its own index.
    for (std::size_t i = 0; i < reached; ++i)
    {
        const ProgressDiscrete& d = kind.discretes[i];
        cells.push_back(WholeCell(i, static_cast<float>(Trunc(rect.left + d.dis_x)),
                                  static_cast<float>(Trunc(rect.top + d.dis_y)), d.graphics));
    }
    return cells;
}

// The last picture the value has reached alone, stretched over the bar's rectangle.
std::vector<ProgressCell> MultiImageCells(const ProgressBarDesc& kind, const FloatRect& rect,
                                          std::size_t reached)
{
    std::vector<ProgressCell> cells;
    // A value that reaches no picture shows nothing rather than the first picture.
    if (reached == 0)
        return cells;
    const float x = rect.left;
    const float y = rect.top;
    // Only the last reached picture is drawn, keeping its offset but taking the bar rectangle's
    // full width and height.
    const ProgressDiscrete& d = kind.discretes[reached - 1];
    cells.push_back(
        {reached - 1,
         {FloatRect(x + d.dis_x, y + d.dis_y, x + d.dis_x + rect.Width(), y + d.dis_y + rect.Height()),
          d.graphics.tex_rect}});
    return cells;
}

} // namespace

std::vector<ProgressCell> ProgressCells(const ProgressBarDesc& kind, const FloatRect& rect, int minPos,
                                        int maxPos, int pos)
{
    // A kind without pictures gives no cells, which keeps the builders from reading discretes[0].
    if (kind.discretes.empty())
        return {};
    // A reversed range counts as empty. The value is clamped into it, so with min 10 and max 60,
    // pos 80 becomes 50 and pos 5 becomes 0. The linear kind instead takes the percentage that
    // ProgressPercent computes from the raw position.
    const int range = maxPos > minPos ? maxPos - minPos : 0;
    const int value = std::clamp(pos - minPos, 0, range);
    switch (kind.indicator)
    {
    case piLinear:
        return LinearCells(kind, rect, ProgressPercent(minPos, maxPos, pos));
    case piDiscreteSingle:
        return DiscreteSingleCells(kind, rect, range, value);
    case piDiscreteMultiple:
        return DiscreteMultipleCells(kind, rect, PicturesReached(kind, range, value));
    case piMultiImage:
        return MultiImageCells(kind, rect, PicturesReached(kind, range, value));
    default:
        // Only an indicator value outside the four enum values reaches this branch; it logs an
        // error and shows no cells.
        GetLog().Error("Error: unknown progress bar type");
        return {};
    }
}
