/*
 * Keeps the game's languages and, for the selected one, its fonts and label definitions, read from
 * files under "Settings". The constructor installs the lookup that labels use and reads the
 * language list. SelectLanguage must then run before any font or label can be found. Lookups that
 * miss log an error and fall back to font 0 or to an empty definition. DrawText goes through
 * DrawLabel, which resets one reusable label per font before its parameters are set and it is
 * drawn.
 */
#include "Engine/engine_langtext.h"

#include "Engine/engine_filesys.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_label.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

// PublishedKeeper returns this pointer, so labels get nullptr and keep their own definitions until
// start-up sets it.
CTextKeeper* g_TextKeeper = nullptr;

namespace
{
const ILabelTexts* PublishedKeeper()
{
    return g_TextKeeper;
}
} // namespace

CTextKeeper::CTextKeeper()
{
    // Labels read the published keeper, whichever it is when they ask.
    SetLabelTextsLookup(&PublishedKeeper);
    // Builds the log on first use, so errors raised while loading below have somewhere to go.
    GetLog();
    CFileSystem::Instance(); // throws unless the file system already runs
    CXMLFile file("Settings\\Languages.xml");
    CXMLNodeList nodes = file.SelectNodes("//Languages/Language");
    _languages.clear();
    for (int i = 0; i < nodes.GetCount(); ++i)
    {
        LanguageDesc lang;
        lang.name = nodes[i].GetAttribute("name", "");
        lang.fonts_file = nodes[i].GetAttribute("fonts_file", "");
        lang.labels_file = nodes[i].GetAttribute("labels_file", "");
        lang.primary_id = nodes[i].GetAttributeInt("primary_id", 0);
        _languages.push_back(lang);
    }
}

CTextKeeper::~CTextKeeper()
{
    _draw_labels.clear();
    _labels.clear();
    _fonts.clear();
    _languages.clear();
}

void CTextKeeper::SelectLanguage(unsigned lang_index)
{
    // An unknown index logs an error and falls back to language 0. An empty language list throws
    // instead.
    if (lang_index < _languages.size())
        _cur_language = lang_index;
    else
    {
        GetLog().Error("Error: incorrect language #%d selected!", static_cast<int>(lang_index));
        if (_languages.empty())
            ERROR_THROW("no languages found!");
        _cur_language = 0;
    }
    const LanguageDesc& lang = _languages[_cur_language];

    CXMLFile fonts("Settings\\" + lang.fonts_file);
    CXMLNodeList fontNodes = fonts.SelectNodes("//Fonts/Font");
    // Rebuilt for each language. A font element without a texture logs an error and keeps a
    // default FontDesc, so the indices still match the file's order.
    _fonts.assign(static_cast<size_t>(fontNodes.GetCount()), FontDesc());
    for (int i = 0; i < fontNodes.GetCount(); ++i)
        _fonts[static_cast<size_t>(i)].Load(fontNodes[i]);
    // One draw label per font, rebuilt so that DrawLabel can index the list by font id.
    _draw_labels.clear();
    for (size_t i = 0; i < _fonts.size(); ++i)
        _draw_labels.push_back(std::make_unique<CStaticLabel>());

    CXMLFile labels("Settings\\" + lang.labels_file);
    CXMLNodeList labelNodes = labels.SelectNodes("//labels/label");
    _labels.clear();
    for (int i = 0; i < labelNodes.GetCount(); ++i)
    {
        LabelDesc desc;
        desc.Load(labelNodes[i]);
        _labels.emplace(desc.alias, desc); // the first of two equal aliases stays
    }
}

const FontDesc& CTextKeeper::GetFont(unsigned font_id) const
{
    // An unknown id logs an error and returns font 0. Having no fonts at all throws.
    if (font_id < _fonts.size())
        return _fonts[font_id];
    GetLog().Error("Error: font id %d not found!", static_cast<int>(font_id));
    if (_fonts.empty())
        ERROR_THROW("No fonts found!");
    return _fonts[0];
}

const LabelDesc& CTextKeeper::GetLabel(const std::string& alias) const
{
    if (const LabelDesc* label = FindLabel(alias))
        return *label;
    GetLog().Error("Error: text label '%s' not found.", alias.c_str());
    // One default definition, with empty text, font 0 and the default style, is shared by every
    // miss.
    static const LabelDesc empty;
    return empty;
}

const LabelDesc* CTextKeeper::FindLabel(const std::string& alias) const
{
    auto it = _labels.find(alias);
    return it != _labels.end() ? &it->second : nullptr;
}

const LanguageDesc& CTextKeeper::GetLanguage(unsigned lang_index) const
{
    VERIFY(lang_index < _languages.size());
    // Covers the case where VERIFY does not stop the program; the caller then gets an empty
    // language.
    if (lang_index < _languages.size())
        return _languages[lang_index];
    static const LanguageDesc none;
    return none;
}

unsigned CTextKeeper::FindLanguage(int primary_id) const
{
    for (size_t i = 0; i < _languages.size(); ++i)
        if (_languages[i].primary_id == primary_id)
            return static_cast<unsigned>(i);
    // An unknown primary id also gives 0, the same as a match on the first language.
    return 0;
}

CStaticLabel* CTextKeeper::DrawLabel(float x, float y, const std::string& alias)
{
    const LabelDesc& desc = GetLabel(alias);
    if (_draw_labels.empty())
        GetFont(0); // no fonts: logs and throws
    // A definition naming a font that does not exist draws with font 0's label.
    size_t index = desc.font_id >= 0 && static_cast<size_t>(desc.font_id) < _draw_labels.size()
                       ? static_cast<size_t>(desc.font_id)
                       : 0;
    // The label is shared by every alias of this font, so it must be drawn before DrawLabel is
    // called again for the same font.
    CStaticLabel* label = _draw_labels[index].get();
    label->SetLabel(desc);
    label->SetPos(x, y);
    // Reset so that a rotation left over from an earlier use does not carry over to this text.
    label->SetAngle(0);
    return label;
}

bool CTextKeeper::DrawText(float x, float y, const std::string& alias)
{
    DrawLabel(x, y, alias)->Draw();
    return true;
}

bool CTextKeeper::DrawText(float x, float y, const std::string& alias, const ParamValue& p1)
{
    CStaticLabel* label = DrawLabel(x, y, alias);
    // Set after SetLabel so that the parameters are formatted into the new definition's text.
    label->SetParam(p1);
    label->Draw();
    return true;
}

bool CTextKeeper::DrawText(float x, float y, const std::string& alias, const ParamValue& p1,
                           const ParamValue& p2)
{
    CStaticLabel* label = DrawLabel(x, y, alias);
    label->SetParams(p1, p2);
    label->Draw();
    return true;
}
