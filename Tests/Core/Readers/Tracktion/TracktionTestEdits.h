#pragma once

// Binary Tracktion edits written from the value-tree layout, for the reader's
// tests: compressed integers, typed values, nodes with their children.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sarnik::tracktiontest
{
/** A size byte (magnitude byte count, bit 7 the sign), then the magnitude, least significant first. */
inline std::string compressed (std::int64_t value)
{
    const bool negative = value < 0;
    auto magnitude = (std::uint64_t) (negative ? -value : value);
    std::string bytes;
    while (magnitude > 0)
    {
        bytes.push_back ((char)(magnitude & 0xFF));
        magnitude >>= 8;
    }
    return std::string (1, (char)(bytes.size() | (negative ? 0x80 : 0))) + bytes;
}

/** A value: its size, the type byte and the payload. */
inline std::string value (std::uint8_t type, const std::string& payload)
{
    return compressed ((std::int64_t)payload.size() + 1) + std::string (1, (char)type) + payload;
}

inline std::string intValue (std::int32_t v)
{
    std::string payload (4, '\0');
    std::memcpy (payload.data(), &v, 4);
    return value (1, payload);
}

inline std::string doubleValue (double v)
{
    std::string payload (8, '\0');
    std::memcpy (payload.data(), &v, 8);
    return value (4, payload);
}

inline std::string textValue (const std::string& text)
{
    return value (5, text + std::string (1, '\0'));
}

struct Node
{
    std::string name;
    /** Name and an encoded value each. */
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<Node> children;
};

inline std::string body (const Node& node)
{
    std::string out = compressed ((std::int64_t)node.properties.size());
    for (const auto& [name, encoded] : node.properties)
        out += name + std::string (1, '\0') + encoded;
    out += compressed ((std::int64_t)node.children.size());
    for (const auto& child : node.children)
        out += child.name + std::string (1, '\0') + body (child);
    return out;
}

/** The whole file: "EDIT", a zero byte and the root's body. */
inline std::string binaryEdit (const Node& root)
{
    return std::string ("EDIT\0", 5) + body (root);
}
} // namespace sarnik::tracktiontest
