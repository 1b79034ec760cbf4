#pragma once

// The program's own strict JSON reader (RFC 8259 grammar over UTF-8 text) and
// the accessors that read values out of its tree without throwing. Numbers keep
// their source text, object members keep document order and duplicate keys,
// and the first error is reported in German with its byte offset.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct JsonMember;

struct JsonValue
{
    static constexpr std::int32_t kindNull = 0;
    static constexpr std::int32_t kindTrue = 1;
    static constexpr std::int32_t kindFalse = 2;
    static constexpr std::int32_t kindNumber = 3;
    static constexpr std::int32_t kindString = 4;
    static constexpr std::int32_t kindArray = 5;
    static constexpr std::int32_t kindObject = 6;

    /** The value of the one member with that key; null when no member has it,
        when more than one has it, or when this is not an object. */
    const JsonValue* member (std::string_view key) const;

    std::int32_t kind = kindNull;
    /** A number's exact source text, a string's decoded UTF-8 (it may hold zero bytes); else empty. */
    std::string text;
    /** The elements of an array. */
    std::vector<JsonValue> items;
    /** The members of an object in document order; a repeated key is kept each time. */
    std::vector<JsonMember> members;
};

struct JsonMember
{
    std::string key;
    JsonValue value;
};

struct JsonParseResult
{
    /** Present on success. */
    std::optional<JsonValue> value;
    /** Empty on success; otherwise the message, " an Stelle " and the byte offset. */
    std::string error;
};

/** Deepest nesting of arrays and objects accepted. */
constexpr int maxJsonDepth = 256;

/** Parses the whole text as one value; a leading byte order mark is not skipped.
    Never throws for bad input (only running out of memory passes through). */
JsonParseResult parseJson (const char* text, std::size_t length);

/** true for the literal true, false for false; none for anything else or null. */
std::optional<bool> jsonBool (const JsonValue* value);

/** A number written as an optional "-" and digits that fits a signed 64-bit
    integer; none for fractions, exponents, overflow and other kinds. */
std::optional<std::int64_t> jsonInt (const JsonValue* value);

/** A number's text read as a locale-independent finite double; none for other kinds. */
std::optional<double> jsonNumber (const JsonValue* value);

/** The text of a string value; null for other kinds and for null. */
const std::string* jsonString (const JsonValue* value);

} // namespace sarnik
