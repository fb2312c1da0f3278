#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// XML documents over pugixml. Bytes are kept exactly as they are (the game's texts are 8-bit code-page
// text that must reach the fonts unchanged), whatever a file's declaration says. Character references
// (&#233;, &#x20AC;) become the byte of the same character in the code page (Windows-1252), "?" when it
// has none.
namespace plat
{

class XmlNodeData; // never defined: a node of some document, handed out as a pointer
using XmlNodePtr = XmlNodeData*;

struct XmlParseError
{
    std::size_t offset = 0;
    int line = 0;           // 1-based
    std::string reason;     // the parser's description
    std::string sourceLine; // the text of the line where parsing stopped
};

// One document. Nodes are pointers into it and live as long as the document. Elements can be created
// detached and appended later; a detached element is never written out.
class XmlDocument
{
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replaces the content by the parsed text; on failure the document is empty.
    bool Parse(const char* data, std::size_t size, XmlParseError& error);

    XmlNodePtr Root() const;
    bool AppendDeclaration();
    XmlNodePtr CreateElement(const std::string& name);
    // A new element made the last child of `parent` in one step; null when it cannot have one.
    static XmlNodePtr AppendElement(XmlNodePtr parent, const char* name);
    bool AppendChild(XmlNodePtr parent, XmlNodePtr child);

    // Nodes matching an XPath query from a context node (elements only). A bad query gives nothing and
    // the parser's reason in `error`.
    std::vector<XmlNodePtr> Select(XmlNodePtr context, const std::string& query, bool single,
                                   std::string& error) const;

    std::string ToText() const;
    // The document's text added to the end of `out`.
    void AppendText(std::vector<char>& out) const;

    static bool IsElement(XmlNodePtr node);
    static std::string Name(XmlNodePtr node);
    // False when the attribute is absent.
    static bool GetAttribute(XmlNodePtr node, const std::string& name, std::string& value);
    // The attribute's text inside the document, null when it is absent; it lives until the node changes.
    static const char* AttributeValue(XmlNodePtr node, const char* name);
    static bool SetAttribute(XmlNodePtr node, const std::string& name, const std::string& value);
    static std::vector<std::string> AttributeNames(XmlNodePtr node);
    // All text below the node, in document order.
    static std::string Text(XmlNodePtr node);
    static bool SetText(XmlNodePtr node, const std::string& value);
    static bool RemoveChild(XmlNodePtr parent, XmlNodePtr child);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace plat
