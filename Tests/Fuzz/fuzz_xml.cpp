// Feeds arbitrary bytes to the XML open path and walks what parses.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "Engine/engine_helpers.h"
#include "Engine/engine_log.h"
#include "Engine/engine_xml.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("XDG_DATA_HOME", "/tmp/kelmirane-fuzz-home", 1);
    GetLog().Disable(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Any std::exception from parsing or walking ends the input quietly; only a crash or a
    // sanitizer report counts as a failure.
    try
    {
        CXMLFile file;
        file.LoadXML(reinterpret_cast<const char*>(data), size);
        CXMLNodeList all = file.SelectNodes("//*");
        for (int i = 0; i < all.GetCount(); ++i)
        {
            CXMLNode n = all[i];
            n.GetAttributeInt("x", 0);
            n.GetAttributeFloat("f", 0.5f);
            n.GetText();
            GraphicsDesc g;
            LoadGraphicsDesc(n, g);
            char buffer[64];
            // The format string comes from the input's own "fmt" attribute, so arbitrary
            // specifiers meet the two given parameters and a 64-byte buffer.
            ParamSnprintf(buffer, sizeof(buffer), n.GetAttribute("fmt", "%d").c_str(),
                          ParamValue(n.GetText()), ParamValue(3));
        }
        std::vector<char> text;
        // Writes the parsed tree back out as text once the walk is done.
        file.GetXML(text);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
