/*
 * Wraps the platform XML document in three handle classes that share it through shared_ptr.
 * CXMLFile holds an Impl with the file name and document, CXMLNode pairs the document with one
 * node pointer, and CXMLNodeList pairs it with a selection result. Loading reads the whole file
 * through CFileSystem and then parses it in LoadXML, logging and throwing on either failure.
 * Queries start at the document root and return handles that keep the document alive after the
 * CXMLFile is gone. Writes first check that a node belongs to this document by comparing document
 * pointers.
 */
#include "Engine/engine_xml.h"

#include <any>
#include <stdexcept>
#include <typeinfo>

#include "Engine/engine_filesys.h"
#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Platform/plat_system.h"

using plat::XmlDocument;

CXMLFile::CXMLFile() : _impl(std::make_shared<Impl>())
{
    _impl->doc = std::make_shared<XmlDocument>();
}

CXMLFile::CXMLFile(const std::string& path) : CXMLFile()
{
    Load(path);
}

void CXMLFile::Load(const std::string& path)
{
    // Set before reading, so parse errors report the name and a path-less Save targets it, even
    // when the read fails.
    _impl->fileName = path;
    std::vector<char> data;
    if (!CFileSystem::Instance().ReadFile(path, data))
    {
        GetLog().Error("Error: failed to open XML file '%s'!", path.c_str());
        throw std::runtime_error("error opening xml!");
    }
    // The result is ignored because LoadXML either returns true or throws.
    LoadXML(data.data(), data.size());
}

bool CXMLFile::LoadXML(const char* data, std::size_t size)
{
    plat::XmlParseError error;
    if (_impl->doc->Parse(data, size, error))
        return true;
    std::string description = "File: " + _impl->fileName;
    description += ", Line: " + std::to_string(error.line);
    description += ", Source: " + error.sourceLine;
    GetLog().Error("Error: parse error - %s", description.c_str());
    GetLog().Error("%s", error.reason.c_str());
    throw std::runtime_error("XML parse error!");
}

CXMLNodeList CXMLFile::SelectNodes(const std::string& pattern) const
{
    // Wraps the root in a temporary node handle and delegates, so file queries behave like node
    // queries from the root.
    return CXMLNode(_impl->doc, _impl->doc->Root()).SelectNodes(pattern);
}

CXMLNode CXMLFile::SelectNode(const std::string& pattern) const
{
    return CXMLNode(_impl->doc, _impl->doc->Root()).SelectNode(pattern);
}

bool CXMLFile::CreateRoot(const std::string& name)
{
    // The declaration goes in before the root element so it precedes it in the text.
    _impl->doc->AppendDeclaration();
    plat::XmlNodePtr root = _impl->doc->CreateElement(name);
    if (!root)
    {
        GetLog().Error("Error: creating root node %s", name.c_str());
        return false;
    }
    return _impl->doc->AppendChild(_impl->doc->Root(), root);
}

CXMLNode CXMLFile::CreateNode(const std::string& name)
{
    plat::XmlNodePtr node = _impl->doc->CreateElement(name);
    if (!node)
    {
        GetLog().Error("Error: creating node %s", name.c_str());
        throw std::runtime_error("creating node error!");
    }
    return CXMLNode(_impl->doc, node);
}

CXMLNode CXMLFile::AppendNode(const CXMLNode& parent, const char* name)
{
    // Comparing document pointers rejects nodes of another document; copies of one CXMLFile share
    // _impl, so their nodes pass.
    if (!parent.IsValid() || parent._doc != _impl->doc)
        return CXMLNode();
    plat::XmlNodePtr node = XmlDocument::AppendElement(parent._node, name);
    if (!node)
    {
        GetLog().Error("Error: creating node %s", name);
        throw std::runtime_error("creating node error!");
    }
    return CXMLNode(_impl->doc, node);
}

bool CXMLFile::AddAttribute(const CXMLNode& node, const std::string& name, const std::string& value)
{
    if (!node.IsValid() || node._doc != _impl->doc)
        return false;
    if (!XmlDocument::SetAttribute(node._node, name, value))
    {
        GetLog().Error("Error: Creating attribute '%s'", name.c_str());
        return false;
    }
    return true;
}

bool CXMLFile::Save(const std::string& path) const
{
    // An empty path falls back to the load name; when both are empty nothing is written and false
    // is returned.
    const std::string& target = path.empty() ? _impl->fileName : path;
    if (target.empty())
        return false;
    // The only files the game writes as documents are the player's own.
    const std::string text = _impl->doc->ToText();
    return WriteDiskFile(target, text.data(), text.size());
}

bool CXMLFile::GetXML(std::vector<char>& text) const
{
    text.clear();
    _impl->doc->AppendText(text);
    // The zero byte lets the buffer serve as a C string; text.size() counts it.
    text.push_back('\0');
    return true;
}

CXMLNode::CXMLNode(std::shared_ptr<plat::XmlDocument> doc, plat::XmlNodePtr node)
    : _doc(std::move(doc)), _node(node)
{
    // A null node drops the document, so an invalid handle never keeps a document alive.
    if (!_node)
        _doc.reset();
}

std::string CXMLNode::GetName() const
{
    return IsValid() ? XmlDocument::Name(_node) : std::string();
}

std::string CXMLNode::GetAttribute(const char* name, const char* def) const
{
    std::string value;
    // A null name or a missing attribute gives def, and a null def gives an empty string.
    if (IsValid() && name && XmlDocument::GetAttribute(_node, name, value))
        return value;
    return def ? def : "";
}

std::string CXMLNode::GetAttribute(const std::string& name, const std::string& def) const
{
    return GetAttribute(name.c_str(), def.c_str());
}

int CXMLNode::GetAttributeInt(const std::string& name, int def) const
{
    // Reads the raw attribute, so a present but empty attribute goes to StrToInt instead of giving
    // the default.
    const char* value = IsValid() ? XmlDocument::AttributeValue(_node, name.c_str()) : nullptr;
    return value ? StrToInt(value) : def;
}

bool CXMLNode::GetAttributeBool(const std::string& name, bool def) const
{
    const char* value = IsValid() ? XmlDocument::AttributeValue(_node, name.c_str()) : nullptr;
    return value ? StrToInt(value) != 0 : def;
}

float CXMLNode::GetAttributeFloat(const std::string& name, float def) const
{
    // The default goes through FloatToStr and back through StrToFloat, so it returns only as
    // precise as that text.
    return StrToFloat(GetAttribute(name, FloatToStr(def)));
}

bool CXMLNode::SetAttribute(const std::string& name, const std::string& value)
{
    return IsValid() && XmlDocument::SetAttribute(_node, name, value);
}

bool CXMLNode::SetAttributeInt(const std::string& name, int value)
{
    return SetAttribute(name, IntToStr(value));
}

bool CXMLNode::SetAttributeBool(const std::string& name, bool value)
{
    // "1" and "0" read back through GetAttributeBool's non-zero test.
    return SetAttribute(name, value ? "1" : "0");
}

bool CXMLNode::SetAttributeFloat(const std::string& name, float value)
{
    return SetAttribute(name, FloatToStr(value));
}

CXMLNodeList CXMLNode::SelectNodes(const std::string& pattern) const
{
    if (!IsValid())
        return CXMLNodeList();
    std::string error;
    std::vector<plat::XmlNodePtr> nodes = _doc->Select(_node, pattern, false, error);
    // A bad query returns a default list whose IsValid is false, while no match gives a valid
    // empty list, so callers can tell the two apart.
    if (!error.empty())
    {
        GetLog().Error("Error: bad XML query '%s': %s", pattern.c_str(), error.c_str());
        return CXMLNodeList();
    }
    return CXMLNodeList(_doc, std::move(nodes));
}

CXMLNode CXMLNode::SelectNode(const std::string& pattern) const
{
    if (!IsValid())
        return CXMLNode();
    std::string error;
    std::vector<plat::XmlNodePtr> nodes = _doc->Select(_node, pattern, true, error);
    // The error is only logged; any nodes returned are still used, and with none the result is an
    // invalid node.
    if (!error.empty())
        GetLog().Error("Error: bad XML query '%s': %s", pattern.c_str(), error.c_str());
    return nodes.empty() ? CXMLNode() : CXMLNode(_doc, nodes.front());
}

bool CXMLNode::AppendChild(const CXMLNode& node)
{
    // Both handles must be valid and belong to one document.
    return IsValid() && node.IsValid() && node._doc == _doc && _doc->AppendChild(_node, node._node);
}

std::string CXMLNode::GetText() const
{
    return IsValid() ? XmlDocument::Text(_node) : std::string();
}

int CXMLNode::GetTextInt() const
{
    return StrToInt(GetText());
}

float CXMLNode::GetTextFloat() const
{
    return StrToFloat(GetText());
}

bool CXMLNode::SetText(const std::string& value)
{
    return IsValid() && XmlDocument::SetText(_node, value);
}

bool CXMLNode::SetTextInt(int value)
{
    return SetText(IntToStr(value));
}

bool CXMLNode::SetTextFloat(float value)
{
    return SetText(FloatToStr(value));
}

bool CXMLNode::RemoveChildren()
{
    // On an invalid node the selection is empty, so true comes back with nothing done. Removal
    // stops at the first failure, leaving the earlier children already removed.
    CXMLNodeList children = SelectNodes("*");
    for (int i = 0; i < children.GetCount(); ++i)
        if (!XmlDocument::RemoveChild(_node, children[i]._node))
            return false;
    return true;
}

bool CXMLNode::GetAttributeNames(std::vector<std::string>& names) const
{
    names.clear();
    if (!IsValid())
    {
        GetLog().Error("Error: failed to get attributes (error code: %X)", 1u);
        return false;
    }
    names = XmlDocument::AttributeNames(_node);
    return true;
}

CXMLNodeList::CXMLNodeList(std::shared_ptr<plat::XmlDocument> doc, std::vector<plat::XmlNodePtr> nodes)
    : _doc(std::move(doc)), _nodes(std::move(nodes)), _valid(true)
{
}

CXMLNode CXMLNodeList::GetItem(int index) const
{
    // An index out of range gives an invalid node, whose reads return their defaults.
    if (index < 0 || index >= GetCount())
        return CXMLNode();
    return CXMLNode(_doc, _nodes[static_cast<size_t>(index)]);
}

bool LoadGraphicsDesc(const CXMLNode& node, GraphicsDesc& graphics)
{
    CXMLNode g = node.SelectNode("graphics");
    graphics.texture = g.GetAttribute("texture", "");
    graphics.width = g.GetAttributeInt("width", 0);
    graphics.height = g.GetAttributeInt("height", 0);
    // The default colour is given as text, so it goes through HexToColor like a read value.
    graphics.color = HexToColor(g.GetAttribute("color", "FFFFFFFF"));
    graphics.angle = g.GetAttributeInt("angle", 0);
    graphics.grayed = g.GetAttributeBool("grayed", false);
    VERIFY(graphics.width >= 0);
    VERIFY(graphics.height >= 0);
    graphics.tex_rect = ParseRect(g.GetAttribute("tex_rect", "0 0 0 0"));
    CXMLNode animation = g.SelectNode("animation");
    // Without an animation child the descriptor's animation fields keep whatever they held before.
    if (animation.IsValid())
    {
        graphics.animation_file = animation.GetAttribute("file", "");
        graphics.frames = animation.GetAttributeInt("frames", 0);
        graphics.speed = animation.GetAttributeInt("speed", 0);
    }
    // Returns true in every case.
    return true;
}

void LoadVariables(const CXMLNode& node, CVariableRegistry& registry)
{
    if (!node.IsValid())
        return;
    CVariableRegistry::Cursor cursor(registry);
    std::string name;
    std::any value;
    // Each variable's current value serves as the default, so its attribute is parsed as the type
    // the variable already has; values of any other type are skipped.
    while (cursor.Next(name, value))
    {
        // Example: an int variable holding 3 becomes 5 with the attribute "5" and stays 3 when the
        // attribute is absent.
        if (value.type() == typeid(int))
            registry.SetInt(name, node.GetAttributeInt(name.c_str(), std::any_cast<int>(value)));
        else if (value.type() == typeid(float))
            registry.SetFloat(name, node.GetAttributeFloat(name.c_str(), std::any_cast<float>(value)));
        else if (value.type() == typeid(bool))
            registry.SetBool(name, node.GetAttributeBool(name.c_str(), std::any_cast<bool>(value)));
        else if (value.type() == typeid(std::string))
            registry.SetString(name,
                               node.GetAttribute(name.c_str(), std::any_cast<std::string>(value).c_str()));
    }
}
