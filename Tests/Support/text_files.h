#pragma once

#include <string>

#include "Engine/engine_filesys.h"
#include "Engine/engine_xml.h"

// An XML document read from a text in the test rather than from a file.
inline CXMLFile Inline(const std::string& xml)
{
    CXMLFile file;
    file.LoadXML(xml.data(), xml.size());
    return file;
}

// A text as the game stores its scrambled files, with the final zero the game writes.
inline std::string Scrambled(std::string text)
{
    text.push_back('\0');
    CFileSystem::Scramble(text.data(), text.size());
    return text;
}
