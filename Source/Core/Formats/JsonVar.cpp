/*
 * Converts a parsed JSON tree into juce::var values. readJsonVar parses the text and hands the
 * root to jsonVar, which calls itself for elements and members. The result holds its own strings
 * and containers, so it outlives the parsed document.
 */
#include "Core/Formats/JsonVar.h"

namespace sarnik
{

juce::var jsonVar (const JsonValue& value)
{
    switch (value.kind())
    {
        case JsonValue::kindTrue:
            return true;
        case JsonValue::kindFalse:
            return false;
        case JsonValue::kindString:
        {
            const auto text = value.text();
            return juce::String::fromUTF8 (text.data(), (int) text.size());
        }
        case JsonValue::kindNumber:
        {
            const auto text = value.text();
            const bool negative = text.front() == '-';
            const auto digits = text.substr (negative ? 1 : 0);
            if (digits.find_first_of (".eE") != std::string_view::npos)
                return jsonNumber (&value).value_or (0.0);
            std::uint64_t magnitude = 0;
            for (const char digit : digits)
                magnitude = magnitude * 10 + (std::uint64_t) (digit - '0');
            const auto wrapped = (std::int64_t) (negative ? (std::uint64_t) 0 - magnitude : magnitude);
            // Chosen by magnitude: 2147483647 becomes an int, 2147483648 and also -2147483648 a
            // 64-bit value.
            return (magnitude >> 31) != 0 ? juce::var ((juce::int64) wrapped) : juce::var ((int) wrapped);
        }
        case JsonValue::kindArray:
        {
            juce::Array<juce::var> items;
            items.ensureStorageAllocated ((int) value.items().size());
            for (const auto& item : value.items())
                items.add (jsonVar (item));
            return items;
        }
        case JsonValue::kindObject:
        {
            auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
            // A juce::Identifier must not be empty, so members with an empty key are left out. For
            // a repeated key the last value stays.
            for (const auto& member : value.members())
                if (! member.key.empty())
                    object->setProperty (juce::String::fromUTF8 (member.key.data(), (int) member.key.size()),
                                         jsonVar (member.value));
            return object.get();
        }
        default:
            return {};
    }
}

juce::var readJsonVar (const char* text, std::size_t length)
{
    const auto parsed = parseJson (text, length);
    // A failed parse and the literal null both give a void var, so callers cannot tell them apart;
    // the error message is not passed on.
    return parsed.value.has_value() ? jsonVar (*parsed.value) : juce::var();
}

juce::var readJsonVar (const juce::String& text)
{
    return readJsonVar (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace sarnik
