// Fuzzes the XML loader over file bytes and over text in memory.

#include "Core/Formats/XmlLoader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto fromBytes = sarnik::parseXmlBytes (size > 0 ? data : nullptr, size);
    if (fromBytes.root.has_value() != fromBytes.errors.empty())
        __builtin_trap();
    if (!fromBytes.root.has_value() && fromBytes.errors.size() != 1)
        __builtin_trap();

    const auto fromText = sarnik::parseXmlText (std::string_view (reinterpret_cast<const char*> (data), size));
    if (fromText.root.has_value() != fromText.errors.empty())
        __builtin_trap();
    // Without a byte order mark the two forms read the same text.
    const bool bom = size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf;
    if (!bom && fromText.root.has_value() != fromBytes.root.has_value())
        __builtin_trap();
    return 0;
}
