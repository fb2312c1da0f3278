#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/engine_label.h"
#include "Engine/engine_labeldesc.h"
#include "Engine/ulk.h"

class CStaticLabel;
class ParamValue;

struct LanguageDesc
{
    std::string name;
    std::string fonts_file;
    std::string labels_file;
    int primary_id = 0;
};

// The languages of the game and, for the selected one, its fonts and label definitions. Built at start-up
// after the file system and the texture cache; lives until shut-down.
class CTextKeeper : public ILabelTexts, ulk::noncopyable
{
public:
    // Reads "Settings\Languages.xml".
    CTextKeeper();
    ~CTextKeeper() override;

    // Loads the fonts and labels of a language; an index it does not know selects language 0.
    void SelectLanguage(unsigned lang_index);
    unsigned GetSelectedLanguage() const { return _cur_language; }
    const FontDesc& GetFont(unsigned font_id) const override;
    std::size_t GetFontCount() const { return _fonts.size(); }
    const LabelDesc& GetLabel(const std::string& alias) const override;
    // The label of the selected language, or null (and nothing logged) when it has none of that alias, as
    // before any language is selected.
    const LabelDesc* FindLabel(const std::string& alias) const;
    const LanguageDesc& GetLanguage(unsigned lang_index) const;
    std::size_t GetLanguageCount() const { return _languages.size(); }
    unsigned FindLanguage(int primary_id) const;

    // Draws a label at once, in call order, through one reusable label per font.
    bool DrawText(float x, float y, const std::string& alias);
    bool DrawText(float x, float y, const std::string& alias, const ParamValue& p1);
    bool DrawText(float x, float y, const std::string& alias, const ParamValue& p1, const ParamValue& p2);

private:
    CStaticLabel* DrawLabel(float x, float y, const std::string& alias);

    std::vector<LanguageDesc> _languages;
    unsigned _cur_language = 0;
    std::vector<FontDesc> _fonts;
    std::map<std::string, LabelDesc> _labels;
    std::vector<std::unique_ptr<CStaticLabel>> _draw_labels;
};

// Set by the start-up code; nullptr until the text keeper exists.
extern CTextKeeper* g_TextKeeper;
