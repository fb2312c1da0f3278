#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Engine/engine_labeldesc.h"
#include "Engine/engine_render.h"
#include "Engine/engine_types.h"
#include "Engine/ulk.h"

// What a label must redo before it draws again.
enum ELabelDirty
{
    ldPositions = 0x01,
    ldTexCoords = 0x02,
    ldDepth = 0x04,
    ldColors = 0x08,
    ldFormat = 0x10,  // format the text with the parameters
    ldLayout = 0x20,  // lay the glyphs out
    ldTexture = 0x40, // check the font's texture
    ldOther = 0x80,
    ldPending = ldFormat | ldLayout | ldTexture | ldOther
};

// A piece of text drawn with a bitmap font: a definition from the labels file plus up to two parameters
// formatted into its text, turned into one quad per glyph (two with a shadow). Drawn by a shared batch of a
// render keeper, or by a batch of its own for its font's texture. Owned by its control, scene or dialog.
class CStaticLabel : public ARenderObject, public ulk::object_chain<CStaticLabel>
{
public:
    CStaticLabel();
    explicit CStaticLabel(const std::string& alias);
    CStaticLabel(float x, float y, const std::string& alias);
    // A copy takes the content (definition, parameters, text, position, layout); it draws through a batch of
    // its own until it is put into one.
    CStaticLabel(const CStaticLabel& other);
    CStaticLabel& operator=(const CStaticLabel& other);
    ~CStaticLabel() override;

    void SetLabel(const LabelDesc& desc);
    void SetAlias(const std::string& alias);
    void ReloadLabel();
    void SetParam(const ParamValue& p1);
    void SetParams(const ParamValue& p1, const ParamValue& p2);
    void SetIntParam(int value);
    void SetFloatParam(float value);
    void SetStringParam(const std::string& value);
    void SetStyle(const LabelDesc& style);
    void SetColor(std::uint32_t argb);
    void SetAlpha(std::uint32_t alpha);
    // The shadow's colour alone, as a fade changes it tick by tick: the glyphs keep their places.
    void SetShadowColor(std::uint32_t argb);
    std::uint32_t GetAlpha() const { return _desc.color >> 24; }
    void SetAngle(float degrees);
    void MoveBy(float dx, float dy);
    void SetPos(float x, float y) { MoveBy(x - _x, y - _y); }
    // Formats and lays out now when marked.
    void Refresh();
    void Draw();
    void DrawAt(float x, float y, const std::string& alias);
    void DrawAt(float x, float y, const std::string& alias, const ParamValue& p1);
    void DrawAt(float x, float y, const std::string& alias, const ParamValue& p1, const ParamValue& p2);
    void PlaceAt(float x, float y, const std::string& alias);
    void PlaceAt(float x, float y, const std::string& alias, const ParamValue& p1);
    void PlaceAt(float x, float y, const std::string& alias, const ParamValue& p1, const ParamValue& p2);

    const LabelDesc& GetDesc() const { return _desc; }
    const std::string& GetText() const { return _text; }
    const ParamValue& GetParam1() const { return _p1; }
    const ParamValue& GetParam2() const { return _p2; }
    float GetX() const { return _x; }
    float GetY() const { return _y; }
    float GetAngle() const { return _angle; }
    // The laid-out glyphs' bounding box in screen pixels.
    FloatRect GetBox() const { return _box; }
    unsigned GetDirty() const { return _dirty; }
    bool IsStyleClean() const { return _styleClean; }
    // The screen rectangle of a quad (shadow quads come before their glyph's quad).
    const FloatRect& GetQuadRect(int index) const { return _quads[static_cast<size_t>(index)].screen; }
    const FloatRect& GetQuadTexRect(int index) const { return _quads[static_cast<size_t>(index)].tex; }

    void SetTextureSize(float width, float height) override;
    bool IsAnimated() const override { return false; }
    bool Animate(bool&) override { return false; }
    int GetQuadCount() override;
    const VERTEX_2DPNT1* GetVertices() override;

private:
    struct Quad
    {
        FloatRect screen;
        FloatRect local; // relative to the box centre
        FloatRect tex;
    };

    void CopyContent(const CStaticLabel& other);
    void Mark(unsigned flags, bool recount);
    void Format();
    void Layout();
    void UpdateVertices();
    void CheckTexture();

    LabelDesc _desc;
    bool _styleClean = true;
    ParamValue _p1;
    ParamValue _p2;
    int _textureFontId = -1;
    std::string _text;
    float _x = 0.0f;
    float _y = 0.0f;
    FloatRect _box;
    float _centerX = 0.0f;
    float _centerY = 0.0f;
    float _invTexHeight = 1.0f;
    float _invTexWidth = 1.0f;
    float _angle = 0.0f;
    unsigned _dirty = 0;
    std::vector<Quad> _quads;
    int _quadCount = 0;
    std::vector<VERTEX_2DPNT1> _vertices;
};

// Where labels find the selected language's definitions and fonts: the text keeper.
class ILabelTexts
{
public:
    // The definition of the alias; an unknown alias is logged and gives an empty definition.
    virtual const LabelDesc& GetLabel(const std::string& alias) const = 0;
    // The font; an unknown id is logged and gives font 0, and a language without fonts throws.
    virtual const FontDesc& GetFont(unsigned font_id) const = 0;

protected:
    virtual ~ILabelTexts() = default;
};

// How labels reach the published text keeper: it installs the lookup when it is built. While the lookup
// gives nullptr a label keeps its own definition and lays out without a font.
using LabelTextsLookup = const ILabelTexts* (*)();
void SetLabelTextsLookup(LabelTextsLookup lookup);
