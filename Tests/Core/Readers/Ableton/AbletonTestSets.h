#pragma once

// Small Live sets for the reader tests: XML text parsed into a tree, and the
// gzip file form that Live writes.

#include "Core/Formats/XmlLoader.h"
#include "Core/Formats/XmlNode.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik::test
{

inline XmlNode parseSet (const std::string& text)
{
    auto loaded = parseXmlText (text);
    EXPECT_TRUE (loaded.root.has_value()) << (loaded.errors.empty() ? "" : loaded.errors.front());
    return loaded.root.has_value() ? std::move (*loaded.root) : XmlNode();
}

/** A whole Live set document around the LiveSet's inner text. */
inline std::string
liveSetText (const std::string& inner,
             const std::string& rootAttributes = R"(MinorVersion="11.0_433" Creator="Ableton Live 11.3")")
{
    return "<Ableton " + rootAttributes + "><LiveSet>" + inner + "</LiveSet></Ableton>";
}

inline std::string gzipBytes (const std::string& text)
{
    z_stream stream{};
    deflateInit2 (&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out (deflateBound (&stream, (uLong)text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (text.data()));
    stream.avail_in = (uInt)text.size();
    stream.next_out = reinterpret_cast<Bytef*> (out.data());
    stream.avail_out = (uInt)out.size();
    deflate (&stream, Z_FINISH);
    out.resize (stream.total_out);
    deflateEnd (&stream);
    return out;
}

/** The value of an attribute, or "<none>" so that absence shows in messages. */
inline std::string attr (const XmlNode& node, const char* name)
{
    const auto* value = findAttribute (node, name);
    return value != nullptr ? *value : std::string ("<none>");
}

} // namespace sarnik::test
