#pragma once

// What the retro reader tests share: byte builders in both byte orders, looks
// into converted documents, and the findings of a result as a code-to-count map.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik::retrotest
{

using Bytes = std::vector<std::uint8_t>;

inline void put8 (Bytes& out, unsigned value)
{
    out.push_back ((std::uint8_t) (value & 0xFF));
}

inline void put16le (Bytes& out, unsigned value)
{
    put8 (out, value);
    put8 (out, value >> 8);
}

inline void put16be (Bytes& out, unsigned value)
{
    put8 (out, value >> 8);
    put8 (out, value);
}

inline void put24le (Bytes& out, unsigned value)
{
    put16le (out, value);
    put8 (out, value >> 16);
}

inline void put32le (Bytes& out, std::uint32_t value)
{
    put16le (out, value & 0xFFFF);
    put16le (out, value >> 16);
}

inline void put32be (Bytes& out, std::uint32_t value)
{
    put16be (out, value >> 16);
    put16be (out, value & 0xFFFF);
}

inline void putText (Bytes& out, std::string_view text)
{
    out.insert (out.end(), text.begin(), text.end());
}

/** The text padded with zero bytes (or cut) to the width. */
inline void putField (Bytes& out, std::string_view text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        put8 (out, i < text.size() ? (unsigned char) text[i] : 0);
}

inline void set16be (Bytes& out, std::size_t at, unsigned value)
{
    out[at] = (std::uint8_t) (value >> 8);
    out[at + 1] = (std::uint8_t) value;
}

inline void set32be (Bytes& out, std::size_t at, std::uint32_t value)
{
    set16be (out, at, value >> 16);
    set16be (out, at + 2, value & 0xFFFF);
}

inline std::string attr (const XmlNode& node, std::string_view name)
{
    const auto* value = findAttribute (node, name);
    return value == nullptr ? std::string ("<none>") : *value;
}

inline bool hasAttr (const XmlNode& node, std::string_view name)
{
    return findAttribute (node, name) != nullptr;
}

/** Every element of that name below the node, in document order. */
inline std::vector<const XmlNode*> all (const XmlNode& node, std::string_view name)
{
    std::vector<const XmlNode*> found;
    std::function<void (const XmlNode&)> walk = [&] (const XmlNode& at)
    {
        if (at.name == name)
            found.push_back (&at);
        for (const auto& child : at.children)
            walk (child);
    };
    walk (node);
    return found;
}

/** The element reached through the names of direct children; null when one is missing. */
inline const XmlNode* path (const XmlNode& node, std::initializer_list<std::string_view> names)
{
    const XmlNode* at = &node;
    for (const auto name : names)
    {
        at = findChild (*at, name);
        if (at == nullptr)
            return nullptr;
    }
    return at;
}

/** The names of the direct children, in order. */
inline std::vector<std::string> childNames (const XmlNode& node)
{
    std::vector<std::string> names;
    for (const auto& child : node.children)
        names.push_back (child.name);
    return names;
}

/** "time/duration/key" of every Note below the node, in document order. */
inline std::vector<std::string> noteTexts (const XmlNode& node)
{
    std::vector<std::string> texts;
    for (const auto* note : all (node, "Note"))
        texts.push_back (attr (*note, "time") + "/" + attr (*note, "duration") + "/" + attr (*note, "key"));
    return texts;
}

inline std::map<std::string, std::int64_t> counts (const std::vector<ImportFinding>& findings)
{
    std::map<std::string, std::int64_t> out;
    for (const auto& finding : findings)
        out[finding.code] = finding.count.value_or (-1);
    return out;
}

} // namespace sarnik::retrotest
