#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Platform/plat_xml.h"

class CVariableRegistry;
class CXMLNode;
struct GraphicsDesc;
class CXMLNodeList;

// A handle to an XML document: content, tuning, settings and player files. Copies share one document, and
// nodes and lists keep it alive. Files are read whole through the file system (package or disk).
class CXMLFile
{
public:
    // A new empty document.
    CXMLFile();
    // Reads and parses a file; logs and throws "error opening xml!" or "XML parse error!".
    explicit CXMLFile(const std::string& path);

    // Reads a file into this document (as the path constructor).
    void Load(const std::string& path);

    CXMLNodeList SelectNodes(const std::string& pattern) const;
    CXMLNode SelectNode(const std::string& pattern) const;
    // Gives an empty document its declaration and root element.
    bool CreateRoot(const std::string& name);
    // A new element, not yet in the tree; throws "creating node error!".
    CXMLNode CreateNode(const std::string& name);
    // A new element made the last child of a node of this document in one step, as CreateNode and
    // AppendChild would; an invalid node when the parent is not one; throws "creating node error!".
    CXMLNode AppendNode(const CXMLNode& parent, const char* name);
    // Adds an attribute to a node of this document.
    bool AddAttribute(const CXMLNode& node, const std::string& name, const std::string& value);
    // Saves to the path, or to the file the document came from when the path is empty.
    bool Save(const std::string& path = "") const;
    // Parses text from memory; logs and throws "XML parse error!" on bad text.
    bool LoadXML(const char* data, std::size_t size);
    // The document's text followed by one zero byte.
    bool GetXML(std::vector<char>& text) const;

    const std::string& GetFileName() const { return _impl->fileName; }

private:
    struct Impl
    {
        std::string fileName;
        std::shared_ptr<plat::XmlDocument> doc;
    };
    std::shared_ptr<Impl> _impl;
};

// A handle to one node of a document; invalid when it points nowhere. Reads of an invalid node give their
// defaults, so a missing element behaves like one without attributes.
class CXMLNode
{
public:
    CXMLNode() = default;
    CXMLNode(std::shared_ptr<plat::XmlDocument> doc, plat::XmlNodePtr node);

    bool IsValid() const { return _node != nullptr; }
    std::string GetName() const;

    std::string GetAttribute(const char* name, const char* def) const;
    std::string GetAttribute(const std::string& name, const std::string& def) const;
    // Ints: a text holding an x is hexadecimal; bools: a number, non-zero is true; floats: atof, with a
    // missing attribute giving the default as its six-decimal text.
    int GetAttributeInt(const std::string& name, int def) const;
    bool GetAttributeBool(const std::string& name, bool def) const;
    float GetAttributeFloat(const std::string& name, float def) const;

    bool SetAttribute(const std::string& name, const std::string& value);
    bool SetAttributeInt(const std::string& name, int value);
    bool SetAttributeBool(const std::string& name, bool value);
    bool SetAttributeFloat(const std::string& name, float value);

    CXMLNodeList SelectNodes(const std::string& pattern) const;
    CXMLNode SelectNode(const std::string& pattern) const;
    bool AppendChild(const CXMLNode& node);

    // The text inside the element.
    std::string GetText() const;
    int GetTextInt() const;
    float GetTextFloat() const;
    bool SetText(const std::string& value);
    bool SetTextInt(int value);
    bool SetTextFloat(float value);

    // Removes every child element.
    bool RemoveChildren();
    bool GetAttributeNames(std::vector<std::string>& names) const;

private:
    friend class CXMLFile;
    std::shared_ptr<plat::XmlDocument> _doc;
    plat::XmlNodePtr _node = nullptr;
};

// A handle to the result of a selection.
class CXMLNodeList
{
public:
    CXMLNodeList() = default;
    CXMLNodeList(std::shared_ptr<plat::XmlDocument> doc, std::vector<plat::XmlNodePtr> nodes);

    bool IsValid() const { return _valid; }
    int GetCount() const { return static_cast<int>(_nodes.size()); }
    CXMLNode GetItem(int index) const;
    CXMLNode operator[](int index) const { return GetItem(index); }

private:
    std::shared_ptr<plat::XmlDocument> _doc;
    std::vector<plat::XmlNodePtr> _nodes;
    bool _valid = false;
};

// The engine's plain values read from XML.
// Fills the descriptor from the node's "graphics" child; a missing child leaves every default.
bool LoadGraphicsDesc(const CXMLNode& node, GraphicsDesc& graphics);
// Reloads every registered variable from the node's attribute of the same name; absent attributes keep the
// current value, and an invalid node changes nothing.
void LoadVariables(const CXMLNode& node, CVariableRegistry& registry);
