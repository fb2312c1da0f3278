#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Engine/engine_types.h"
#include "Engine/ulk.h"

class CXMLNode;
class CRenderer;
class CStaticRectSet;

// The shared look of the framed controls: "Settings\Controls.xml" holds numbered kinds of panels, buttons,
// check boxes, list boxes, track bars and progress bars. A dialog's control names a kind by its index and
// copies it when it loads.
extern const char* const g_ControlsFile;

enum EOrientation
{
    orVertical = 0,
    orHorizontal = 1
};

enum EProgressIndicator
{
    piLinear = 0,
    piDiscreteSingle = 1,
    piDiscreteMultiple = 2,
    piMultiImage = 3
};

enum EListItemType
{
    liLabels = 0,
    liValues = 1
};

// "VERTICAL" or anything else, which is horizontal (warned unless it says "HORIZONTAL").
EOrientation ParseOrientation(const std::string& text);
EProgressIndicator ParseProgressIndicator(const std::string& text);
EListItemType ParseListItemType(const std::string& text);

// One piece of a frame: a texture rectangle in texels drawn width by height pixels.
struct SkinPiece
{
    FloatRect tex_rect;
    int width = 0;
    int height = 0;
};

// A corner piece, shifted by (disX, disY) from the corner of the frame.
struct SkinCorner : SkinPiece
{
    int disX = 0;
    int disY = 0;
};

// The fill inside a frame: one stretched quad, or whole tiles.
struct SkinGlass
{
    FloatRect tex_rect;
    bool tiled = false;
    int mg_top = 0;
    int mg_bottom = 0;
    int mg_left = 0;
    int mg_right = 0;
};

// A frame skin: four borders repeated along the edges, four corners and the glass, all from one texture.
struct SkinDesc
{
    std::string texture;
    SkinPiece top;
    SkinPiece bottom;
    SkinPiece left;
    SkinPiece right;
    SkinCorner top_left;
    SkinCorner top_right;
    SkinCorner bottom_left;
    SkinCorner bottom_right;
    SkinGlass glass;

    // Reads the skin from a kind element and its "Borders", "Corners" and "Glass" children.
    void Load(const CXMLNode& node);
};

struct PanelDesc : SkinDesc
{
    std::string activate_sample; // played when the panel is highlighted
};

struct ButtonDesc : SkinDesc
{
    int hover_ani_steps = 20; // colour steps of the hover fade
};

struct CheckBoxDesc
{
    GraphicsDesc box;   // the empty box
    GraphicsDesc check; // the check mark over it
};

struct ListBoxDesc
{
    EListItemType item_type = liLabels;
    std::string item_printer;
    float item_dis_x = 0.0f;
    float item_dis_y = 0.0f;
    bool has_scroll_bar = false;
    float scroll_left = 0.0f;
    float scroll_top = 0.0f;
    float scroll_width = 0.0f;
    float scroll_height = 0.0f;
    int scroll_kind = 0; // a track bar kind
    std::string selector_texture;
};

// An arrow button or the thumb of a track bar.
struct TrackButtonDesc
{
    int width = 0;
    int height = 0;
    int mg_top = 0;
    int mg_left = 0; // the thumb only
    int mg_right = 0;
    FloatRect tex_normal;
    FloatRect tex_hover;
};

struct TrackBackDesc
{
    FloatRect tex_rect;
    int width = 0;
    int height = 0;
    int mg_top = 0;
    int mg_left = 0;
    int mg_right = 0;
};

struct TrackBarDesc
{
    TrackButtonDesc left_button;
    TrackButtonDesc right_button;
    TrackButtonDesc thumb;
    TrackBackDesc back;
    std::string texture;
    bool has_buttons = true;
    bool has_thumb = false;
    bool has_back = false;
    // A kind's range is always 0..100 in steps of 1; the track bar sets its own.
    int minimum = 0;
    int maximum = 100;
    int step = 1;
    EOrientation orientation = orHorizontal;
    // Filled by the track bar control from its own "Captions" element.
    float caption_dis_x = 0.0f;
    float caption_dis_y = 0.0f;
    std::vector<std::string> captions;
};

// One picture of a progress indicator, at its offset from the bar's corner.
struct ProgressDiscrete
{
    float dis_x = 0.0f;
    float dis_y = 0.0f;
    GraphicsDesc graphics;
};

struct ProgressSize
{
    float width = 0.0f;
    float height = 0.0f;
};

struct ProgressBarDesc
{
    SkinDesc background;
    EOrientation orientation = orHorizontal;
    EProgressIndicator indicator = piLinear;
    std::vector<ProgressDiscrete> discretes;
    std::map<int, std::uint32_t> color_map; // percentage to the tint of the indicator
    GraphicsDesc top_bar;                   // the picture riding on the indicator's end; no texture: none
    float top_bar_offset_x = 0.0f;
    float top_bar_offset_y = 0.0f;
    std::map<int, ProgressSize> size_map; // percentage to the top bar's size
};

// The six kind tables. Each is read from g_ControlsFile the first time a control of its class is built and
// kept for the rest of the run; a control copies its kind when it loads and never looks at the table again.
// A missing or broken file throws from that first control (the loading dialog fails). The game's one set
// is built by the start-up sequence and published through g_ControlKinds; a test that swaps the file
// points g_ControlKinds at a fresh set of its own.
class CControlKinds : ulk::noncopyable
{
public:
    const std::vector<PanelDesc>& Panels();
    const std::vector<ButtonDesc>& Buttons();
    const std::vector<CheckBoxDesc>& CheckBoxes();
    const std::vector<ListBoxDesc>& ListBoxes();
    const std::vector<TrackBarDesc>& TrackBars();
    const std::vector<ProgressBarDesc>& ProgressBars();

private:
    void LoadPanels();
    void LoadButtons();
    void LoadCheckBoxes();
    void LoadListBoxes();
    void LoadTrackBars();
    void LoadProgressBars();

    std::vector<PanelDesc> _panel_kinds_s;
    std::vector<ButtonDesc> _button_kinds;
    std::vector<CheckBoxDesc> _checkbox_kinds;
    std::vector<ListBoxDesc> _listbox_kinds;
    std::vector<TrackBarDesc> _trackbar_kinds;
    std::vector<ProgressBarDesc> _progress_kinds;
    bool _panels_loaded = false;
    bool _buttons_loaded = false;
    bool _checkboxes_loaded = false;
    bool _listboxes_loaded = false;
    bool _trackbars_loaded = false;
    bool _progress_loaded = false;
};

extern CControlKinds* g_ControlKinds;

// One textured quad of a picture made of pieces: where it goes on the screen and what part of the texture
// it shows.
struct PieceQuad
{
    FloatRect screen;
    FloatRect tex;
};

// The quads of a frame skin around the screen rectangle, in drawing order: glass, top, bottom, left and
// right borders, then the corners. Borders are whole pieces repeated from corner to corner; the room left
// over by the last whole piece stays empty. Pieces without size add nothing.
std::vector<PieceQuad> SkinQuads(const FloatRect& rect, const SkinDesc& skin);

// Fills the set with the skin's quads for the rectangle and puts it into the renderer's batch. The caller
// asks the set whether anything came out.
void BuildSkin(const std::shared_ptr<CRenderer>& renderer, CStaticRectSet& set, const FloatRect& rect,
               const SkinDesc& skin);

// How far a value lies between a minimum and a maximum, in percent; an empty range is 0 %.
float ProgressPercent(int minPos, int maxPos, int pos);

// One cell of a progress indicator: which discrete picture it shows, where, and what part of the picture.
struct ProgressCell
{
    std::size_t discrete = 0;
    PieceQuad quad;
};

// The cells a progress kind shows for a value, for the bar's rectangle. The range must not be reversed
// (the bar clamps it first); an empty range shows an empty bar, and no count ever runs past the kind's
// pictures.
std::vector<ProgressCell> ProgressCells(const ProgressBarDesc& kind, const FloatRect& rect, int minPos,
                                        int maxPos, int pos);
