// Fuzzes the JSON reader and walks the tree it gives with every accessor, once
// whole and once with the longer lists left out.

#include "Core/Formats/JsonReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
void walk (const sarnik::JsonValue& value)
{
    (void)sarnik::jsonBool (&value);
    // A whole number that fits 64 bits reads as nearly the same double.
    const auto whole = sarnik::jsonInt (&value);
    const auto number = sarnik::jsonNumber (&value);
    if (whole.has_value() &&
        (!number.has_value() || std::abs (*number - (double)*whole) > 1e-9 * std::abs ((double)*whole)))
        __builtin_trap();
    (void)sarnik::jsonString (&value);
    for (const auto& item : value.items())
        walk (item);
    for (const auto& member : value.members())
    {
        (void)value.member (member.key);
        walk (member.value);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto result = sarnik::parseJson (reinterpret_cast<const char*> (data), size);
    if (result.value.has_value() != result.error.empty())
        __builtin_trap();
    if (result.value.has_value())
        walk (*result.value);
    // Lists longer than two are checked alike and skipped: the same texts are read.
    const auto bounded = sarnik::parseJson (reinterpret_cast<const char*> (data), size, 2);
    if (bounded.value.has_value() != result.value.has_value() || bounded.error != result.error)
        __builtin_trap();
    if (bounded.value.has_value())
        walk (*bounded.value);
    return 0;
}
