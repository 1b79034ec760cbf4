// Fuzzes the conversion of binary property lists into XML text: an accepted
// list gives a text of the documented frame that the XML loader reads, once
// the document type line is gone, and within the output limit.

#include "Core/Formats/PlistWriter.h"
#include "Core/Formats/XmlLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::string xml = "kept";
    if (! sarnik::PlistWriter (data, size, xml))
    {
        if (xml != "kept")
            __builtin_trap();
        return 0;
    }
    if (xml.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0) != 0 || ! xml.ends_with ("</plist>\n")
        || xml.size() > 0x8000000 + 0x1000000)
        __builtin_trap();
    const auto doctype = xml.find ("<!DOCTYPE");
    const auto close = xml.find ('>', doctype);
    if (doctype == std::string::npos || close == std::string::npos)
        __builtin_trap();
    xml.erase (doctype, close - doctype + 1);
    if (! sarnik::parseXmlText (xml).root.has_value())
        __builtin_trap();
    return 0;
}
