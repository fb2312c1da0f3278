#include "Platform/plat_xml.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include <pugixml.hpp>

#include "Platform/plat_input.h"
#include "Platform/plat_system.h"

namespace plat
{

namespace
{

pugi::xml_node N(XmlNodePtr p)
{
    return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(p));
}

XmlNodePtr P(pugi::xml_node n)
{
    return reinterpret_cast<XmlNodePtr>(n.internal_object());
}

// References are resolved by ResolveReferences below, not by the parser, which would write UTF-8.
const unsigned kParseFlags =
    (pugi::parse_default | pugi::parse_declaration | pugi::parse_comments) & ~pugi::parse_escapes;

// The byte of the game's code page for a character; "?" when the code page has none (the table gives 0
// for its unassigned bytes, so 0 itself has no byte).
char CodePageByte(unsigned long codePoint)
{
    if (codePoint == 0)
        return '?';
    for (unsigned byte = 1; byte < 256; ++byte)
        if (Cp1252CodePoint(static_cast<unsigned char>(byte)) == codePoint)
            return static_cast<char>(byte);
    return '?';
}

// Reads the reference that starts at p ('&'): the five named entities and decimal (&#233;) or
// hexadecimal (&#xE9;) character references. Anything else is no reference and stays as it stands.
bool ReadReference(const char* p, char& out, std::size_t& length)
{
    static const struct
    {
        const char* name;
        char value;
    } kNamed[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    for (const auto& entity : kNamed)
    {
        std::size_t n = std::strlen(entity.name);
        if (std::strncmp(p, entity.name, n) == 0)
        {
            out = entity.value;
            length = n;
            return true;
        }
    }
    if (p[1] != '#')
        return false;
    const bool hex = p[2] == 'x';
    std::size_t i = hex ? 3 : 2;
    unsigned long codePoint = 0;
    std::size_t digits = 0;
    for (;; ++i, ++digits)
    {
        char c = p[i];
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            break;
        // Past the last character of Unicode it can only be "?"; stop growing so it cannot wrap.
        if (codePoint <= 0x10FFFF)
            codePoint = codePoint * (hex ? 16 : 10) + static_cast<unsigned long>(value);
    }
    if (digits == 0 || p[i] != ';')
        return false;
    out = CodePageByte(codePoint);
    length = i + 1;
    return true;
}

// The text with its references resolved; false when it holds none.
bool ResolveText(const char* text, std::string& out)
{
    const char* amp = std::strchr(text, '&');
    if (!amp)
        return false;
    out.assign(text, amp);
    for (std::size_t at = static_cast<std::size_t>(amp - text); text[at];)
    {
        char byte = 0;
        std::size_t length = 0;
        if (text[at] == '&' && ReadReference(text + at, byte, length))
        {
            out += byte;
            at += length;
        }
        else
            out += text[at++];
    }
    return true;
}

// The game's texts are code-page bytes, so a reference must become the one byte the fonts draw for its
// character; the parser would make it two or three bytes of UTF-8. Bytes written literally are untouched.
// The walk is a loop, not a recursion, so a deeply nested file cannot exhaust the stack.
void ResolveReferences(pugi::xml_node root)
{
    std::string resolved;
    pugi::xml_node node = root.first_child();
    while (node)
    {
        for (pugi::xml_attribute a : node.attributes())
            if (ResolveText(a.value(), resolved))
                a.set_value(resolved.c_str());
        if (node.type() == pugi::node_pcdata && ResolveText(node.value(), resolved))
            node.set_value(resolved.c_str());
        if (node.first_child())
        {
            node = node.first_child();
            continue;
        }
        while (node && node != root && !node.next_sibling())
            node = node.parent();
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
}

void CollectText(pugi::xml_node node, std::string& out)
{
    for (pugi::xml_node child : node.children())
    {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
        else if (child.type() == pugi::node_element)
            CollectText(child, out);
    }
}

// The printed text goes straight to the end of a buffer, without a stream in between.
template <typename Buffer> class AppendWriter : public pugi::xml_writer
{
public:
    explicit AppendWriter(Buffer& out) : _out(out) {}
    void write(const void* data, std::size_t size) override
    {
        const char* bytes = static_cast<const char*>(data);
        _out.insert(_out.end(), bytes, bytes + size);
    }

private:
    Buffer& _out;
};

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether a query only steps down by element names ("Cell", "People/Man"): such a query is walked
// directly, since compiling it for every saved level costs more than the walk itself.
bool IsChildPath(const std::string& query)
{
    if (query.empty() || query.front() == '/' || query.back() == '/')
        return false;
    for (std::size_t i = 0; i < query.size(); ++i)
    {
        if (query[i] == '/')
        {
            if (query[i - 1] == '/')
                return false;
        }
        else if (!IsNameChar(query[i]) ||
                 ((i == 0 || query[i - 1] == '/') && query[i] >= '0' && query[i] <= '9'))
            return false;
    }
    return true;
}

// The elements a child path reaches, in document order.
void WalkChildPath(pugi::xml_node context, const char* step, std::vector<pugi::xml_node>& found)
{
    const char* end = std::strchr(step, '/');
    const std::size_t length = end ? static_cast<std::size_t>(end - step) : std::strlen(step);
    for (pugi::xml_node child = context.first_child(); child; child = child.next_sibling())
    {
        if (child.type() != pugi::node_element || std::strncmp(child.name(), step, length) != 0 ||
            child.name()[length] != '\0')
            continue;
        if (end)
            WalkChildPath(child, end + 1, found);
        else
            found.push_back(child);
    }
}

// A tab per level of nesting costs every line as much as its depth, so a document nested thousands deep
// (a settings file a program gone wrong kept adding to) would be written with the square of its depth in
// tabs. Past a depth no file of the game comes near, the text is written without breaks and indentation.
constexpr int kIndentedDepth = 16;

bool NestsDeeperThan(pugi::xml_node top, int limit)
{
    int depth = 0;
    for (pugi::xml_node node = top; node;)
    {
        if (pugi::xml_node child = node.first_child())
        {
            if (++depth > limit)
                return true;
            node = child;
            continue;
        }
        while (node != top && !node.next_sibling())
        {
            node = node.parent();
            --depth;
        }
        if (node == top)
            break;
        node = node.next_sibling();
    }
    return false;
}

} // namespace

struct XmlDocument::Impl
{
    pugi::xml_document doc;
    // Elements created but not yet appended: they wait at the top of the document and are never printed.
    std::unordered_set<pugi::xml_node_struct*> detached;

    // Whether a node belongs to the document proper, not to an element still waiting to be appended.
    bool IsAttached(pugi::xml_node n) const
    {
        if (detached.empty())
            return true;
        pugi::xml_node top = n;
        while (top.parent() && top.parent() != doc)
            top = top.parent();
        return detached.count(top.internal_object()) == 0;
    }

    void Print(pugi::xml_writer& out) const
    {
        for (pugi::xml_node child : doc.children())
        {
            if (detached.count(child.internal_object()) == 0)
                child.print(out, "\t",
                            NestsDeeperThan(child, kIndentedDepth) ? pugi::format_raw : pugi::format_default,
                            pugi::encoding_utf8);
        }
    }
};

XmlDocument::XmlDocument() : _impl(std::make_unique<Impl>()) {}

XmlDocument::~XmlDocument() = default;

bool XmlDocument::Parse(const char* data, std::size_t size, XmlParseError& error)
{
    _impl->detached.clear();
    pugi::xml_parse_result result = _impl->doc.load_buffer(data, size, kParseFlags, pugi::encoding_utf8);
    if (result)
    {
        ResolveReferences(_impl->doc);
        return true;
    }
    error.offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0));
    error.offset = std::min(error.offset, size);
    error.reason = result.description();
    error.line = 1 + static_cast<int>(std::count(data, data + error.offset, '\n'));
    std::size_t begin = error.offset;
    while (begin > 0 && data[begin - 1] != '\n')
        --begin;
    std::size_t end = error.offset;
    while (end < size && data[end] != '\n' && data[end] != '\r')
        ++end;
    error.sourceLine.assign(data + begin, std::min<std::size_t>(end - begin, 200));
    _impl->doc.reset();
    return false;
}

XmlNodePtr XmlDocument::Root() const
{
    return P(_impl->doc);
}

bool XmlDocument::AppendDeclaration()
{
    pugi::xml_node decl = _impl->doc.append_child(pugi::node_declaration);
    return decl && decl.append_attribute("version").set_value("1.0");
}

XmlNodePtr XmlDocument::AppendElement(XmlNodePtr parent, const char* name)
{
    pugi::xml_node p = N(parent);
    if (p.type() != pugi::node_element && p.type() != pugi::node_document)
        return nullptr;
    return P(p.append_child(name));
}

XmlNodePtr XmlDocument::CreateElement(const std::string& name)
{
    pugi::xml_node node = _impl->doc.append_child(name.c_str());
    if (!node)
        return nullptr;
    _impl->detached.insert(node.internal_object());
    return P(node);
}

bool XmlDocument::AppendChild(XmlNodePtr parent, XmlNodePtr child)
{
    pugi::xml_node p = N(parent);
    pugi::xml_node c = N(child);
    if (!p || !c || c.root() != _impl->doc.root() || p.root() != _impl->doc.root())
        return false;
    // A node cannot become its own descendant.
    for (pugi::xml_node up = p; up; up = up.parent())
        if (up == c)
            return false;
    bool wasDetached = _impl->detached.erase(c.internal_object()) != 0;
    if (p == _impl->doc && wasDetached)
        return true; // already at the top; now it is part of the document
    if (!p.append_move(c))
    {
        if (wasDetached)
            _impl->detached.insert(c.internal_object());
        return false;
    }
    return true;
}

std::vector<XmlNodePtr> XmlDocument::Select(XmlNodePtr context, const std::string& query, bool single,
                                            std::string& error) const
{
    std::vector<XmlNodePtr> nodes;
    pugi::xml_node ctx = N(context);
    if (!ctx)
        return nodes;
    if (IsChildPath(query))
    {
        std::vector<pugi::xml_node> found;
        WalkChildPath(ctx, query.c_str(), found);
        for (pugi::xml_node n : found)
        {
            if (_impl->IsAttached(n))
            {
                nodes.push_back(P(n));
                if (single)
                    break;
            }
        }
        return nodes;
    }
    try
    {
        pugi::xpath_node_set set = ctx.select_nodes(query.c_str());
        for (const pugi::xpath_node& x : set)
        {
            pugi::xml_node n = x.node();
            if (n && n.type() == pugi::node_element && _impl->IsAttached(n))
            {
                nodes.push_back(P(n));
                if (single)
                    break;
            }
        }
    }
    catch (const pugi::xpath_exception& e)
    {
        error = e.what();
        nodes.clear();
    }
    return nodes;
}

std::string XmlDocument::ToText() const
{
    std::string text;
    AppendWriter<std::string> writer(text);
    _impl->Print(writer);
    return text;
}

void XmlDocument::AppendText(std::vector<char>& out) const
{
    AppendWriter<std::vector<char>> writer(out);
    _impl->Print(writer);
}

bool XmlDocument::IsElement(XmlNodePtr node)
{
    return N(node).type() == pugi::node_element;
}

std::string XmlDocument::Name(XmlNodePtr node)
{
    return N(node).name();
}

bool XmlDocument::GetAttribute(XmlNodePtr node, const std::string& name, std::string& value)
{
    pugi::xml_attribute a = N(node).attribute(name.c_str());
    if (!a)
        return false;
    value = a.value();
    return true;
}

bool XmlDocument::SetAttribute(XmlNodePtr node, const std::string& name, const std::string& value)
{
    pugi::xml_node n = N(node);
    if (n.type() != pugi::node_element)
        return false;
    pugi::xml_attribute a = n.attribute(name.c_str());
    if (!a)
        a = n.append_attribute(name.c_str());
    return a && a.set_value(value.c_str());
}

const char* XmlDocument::AttributeValue(XmlNodePtr node, const char* name)
{
    pugi::xml_attribute a = N(node).attribute(name);
    return a ? a.value() : nullptr;
}

std::vector<std::string> XmlDocument::AttributeNames(XmlNodePtr node)
{
    std::vector<std::string> names;
    for (pugi::xml_attribute a : N(node).attributes())
        names.push_back(a.name());
    return names;
}

std::string XmlDocument::Text(XmlNodePtr node)
{
    std::string text;
    CollectText(N(node), text);
    return text;
}

bool XmlDocument::SetText(XmlNodePtr node, const std::string& value)
{
    pugi::xml_node n = N(node);
    if (n.type() != pugi::node_element)
        return false;
    return n.text().set(value.c_str());
}

bool XmlDocument::RemoveChild(XmlNodePtr parent, XmlNodePtr child)
{
    return N(parent).remove_child(N(child));
}

} // namespace plat
