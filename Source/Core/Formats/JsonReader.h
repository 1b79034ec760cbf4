#pragma once

// The program's own strict JSON reader (RFC 8259 grammar over UTF-8 text) and
// the accessors that read values out of its tree without throwing. Numbers keep
// their source text, object members keep document order and duplicate keys,
// and the first error is reported in German with its byte offset.
//
// Project files hold millions of values, so the tree is compact: a value takes
// 16 bytes and a member 32, and every value and text below the root lies in two
// blocks that the document owns. The text is read twice, first to check it and
// count what it holds, then to fill blocks of exactly that size; nothing is
// allocated per value and nothing is grown or copied. A text of more values
// than maxJsonValues is refused while it is counted. The blocks are held
// against the memory budget of the read the parse runs in: a read that holds
// nothing yet waits there while the other reads hold the budget.

#include "Core/Platform/MemoryBudget.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sarnik
{

struct JsonMember;
class JsonTreeFill;

/** One value of a parsed document. It lives in its document and is reached by
    reference only: a copy would outlive the blocks it points into. */
class JsonValue
{
public:
    static constexpr std::int32_t kindNull = 0;
    static constexpr std::int32_t kindTrue = 1;
    static constexpr std::int32_t kindFalse = 2;
    static constexpr std::int32_t kindNumber = 3;
    static constexpr std::int32_t kindString = 4;
    static constexpr std::int32_t kindArray = 5;
    static constexpr std::int32_t kindObject = 6;

    /** A null value. */
    JsonValue() = default;

    std::int32_t kind() const noexcept { return valueKind; }

    /** A number's exact source text, a string's decoded UTF-8 (it may hold zero bytes); else empty. */
    std::string_view text() const noexcept;

    /** The elements of an array; empty for every other kind. */
    std::span<const JsonValue> items() const noexcept;

    /** The members of an object in document order, a repeated key each time; empty for every other kind. */
    std::span<const JsonMember> members() const noexcept;

    /** The value of the one member with that key; null when no member has it,
        when more than one has it, or when this is not an object. */
    const JsonValue* member (std::string_view key) const;

protected:
    JsonValue (const JsonValue&) = default;
    JsonValue& operator= (const JsonValue&) = default;

private:
    friend class JsonTreeFill;

    std::int32_t valueKind = kindNull;
    /** Bytes of the text, elements of the array or members of the object. */
    std::uint32_t count = 0;
    const void* data = nullptr;
};

struct JsonMember
{
    std::string_view key;
    JsonValue value;
};

/** A parsed document: its root value and the blocks that hold everything below
    it. Moved, never copied; the values and texts keep their places when it moves. */
class JsonDocument : public JsonValue
{
public:
    JsonDocument() = default;
    JsonDocument (JsonDocument&& other) noexcept;
    JsonDocument& operator= (JsonDocument&& other) noexcept;

private:
    friend class JsonTreeFill;

    /** The blocks held against the memory budget of the thread's read; given back after they are freed. */
    MemoryBudget::Grant grant;
    std::unique_ptr<std::byte[]> valueBlock;
    std::unique_ptr<char[]> textBlock;
};

struct JsonParseResult
{
    /** Present on success. */
    std::optional<JsonDocument> value;
    /** Empty on success; otherwise the message, " an Stelle " and the byte offset. */
    std::string error;
    /** Arrays longer than the caller takes, read as empty arrays. */
    std::size_t droppedArrays = 0;
};

/** Deepest nesting of arrays and objects accepted. */
constexpr int maxJsonDepth = 256;

/** Most values of one text, each element, member value and the root counted: at
    32 bytes a value the tree stays within 1 GiB beside its texts. An MPC 3 note
    takes some ten values, so a project of a million notes holds some ten million. */
constexpr std::size_t maxJsonValues = 32000000;

/** Parses the whole text as one value; a leading byte order mark is not skipped.
    Beyond the grammar's errors it fails with "zu viele Werte" at the first value
    past maxJsonValues, and with "Text zu lang" for a text of 4 GiB or more.
    Never throws for bad input (only running out of memory passes through). */
JsonParseResult parseJson (const char* text, std::size_t length);

/** The same, with every array of more than maxArrayItems elements checked but read
    as an empty array (counted in droppedArrays): one such array in a small text
    would otherwise cost memory in proportion to its length. */
JsonParseResult parseJson (const char* text, std::size_t length, std::size_t maxArrayItems);

/** true for the literal true, false for false; none for anything else or null. */
std::optional<bool> jsonBool (const JsonValue* value);

/** A number written as an optional "-" and digits that fits a signed 64-bit
    integer; none for fractions, exponents, overflow and other kinds. */
std::optional<std::int64_t> jsonInt (const JsonValue* value);

/** A number's text read as a locale-independent finite double; none for other kinds. */
std::optional<double> jsonNumber (const JsonValue* value);

/** The text of a string value; none for other kinds and for null. */
std::optional<std::string_view> jsonString (const JsonValue* value);

} // namespace sarnik
