#include "Core/Formats/JsonReader.h"
#include "Core/Formats/Utf8.h"

#include "Core/Formats/NumberText.h"

#include <iterator>
#include <limits>

namespace sarnik
{
namespace
{
/** Thrown inside the parser only, with the finished message; parseJson catches it and nothing else. */
struct Failure
{
    std::string message;
};

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

class Parser
{
public:
    Parser (const char* text, std::size_t length)
        : start (text), end (text + length), pos (text), itemScratch ((std::size_t) maxJsonDepth + 2),
          memberScratch ((std::size_t) maxJsonDepth + 2)
    {
    }

    JsonValue parseDocument()
    {
        auto value = parseValue (0);
        skipWhitespace();
        if (pos != end)
            fail ("Zeichen nach dem Wert");
        return value;
    }

private:
    [[noreturn]] void fail (const char* message) const { failAt (message, pos); }

    [[noreturn]] void failAt (const char* message, const char* where) const
    {
        throw Failure { std::string (message) + " an Stelle " + std::to_string (where - start) };
    }

    bool atEnd() const { return pos == end; }

    void skipWhitespace()
    {
        while (pos != end && (*pos == ' ' || *pos == '\t' || *pos == '\n' || *pos == '\r'))
            ++pos;
    }

    JsonValue parseValue (int depth)
    {
        skipWhitespace();
        if (atEnd())
            fail ("Text endet vor dem Wert");

        JsonValue value;
        switch (*pos)
        {
            case '"':
                value.kind = JsonValue::kindString;
                value.text = parseString();
                break;
            case '[':
                parseArray (depth + 1, value);
                break;
            case '{':
                parseObject (depth + 1, value);
                break;
            case 't':
                parseWord ("true");
                value.kind = JsonValue::kindTrue;
                break;
            case 'f':
                parseWord ("false");
                value.kind = JsonValue::kindFalse;
                break;
            case 'n':
                parseWord ("null");
                value.kind = JsonValue::kindNull;
                break;
            default:
                value.kind = JsonValue::kindNumber;
                value.text = parseNumber();
                break;
        }
        return value;
    }

    void parseWord (std::string_view word)
    {
        for (char expected : word)
        {
            if (atEnd() || *pos != expected)
                fail ("unbekanntes Wort");
            ++pos;
        }
    }

    void parseArray (int depth, JsonValue& value)
    {
        // Refused before descending: the recursion never goes past the limit.
        if (depth > maxJsonDepth)
            fail ("zu tief geschachtelt");

        value.kind = JsonValue::kindArray;
        ++pos;
        skipWhitespace();
        if (! atEnd() && *pos == ']')
        {
            ++pos;
            return;
        }

        // Gathered per depth and moved over once, so that each array allocates
        // its elements once instead of growing step by step.
        auto& items = itemScratch[(std::size_t) depth];
        items.clear();
        for (;;)
        {
            items.push_back (parseValue (depth));
            skipWhitespace();
            if (! atEnd() && *pos == ',')
            {
                ++pos;
                continue;
            }
            if (! atEnd() && *pos == ']')
            {
                ++pos;
                value.items.assign (std::make_move_iterator (items.begin()), std::make_move_iterator (items.end()));
                items.clear();
                return;
            }
            fail ("Komma oder ] erwartet");
        }
    }

    void parseObject (int depth, JsonValue& value)
    {
        if (depth > maxJsonDepth)
            fail ("zu tief geschachtelt");

        value.kind = JsonValue::kindObject;
        ++pos;
        skipWhitespace();
        if (! atEnd() && *pos == '}')
        {
            ++pos;
            return;
        }

        auto& members = memberScratch[(std::size_t) depth];
        members.clear();
        for (;;)
        {
            skipWhitespace();
            if (atEnd() || *pos != '"')
                fail ("Schluessel erwartet");

            JsonMember member;
            member.key = parseString();
            skipWhitespace();
            if (atEnd() || *pos != ':')
                fail ("Doppelpunkt erwartet");
            ++pos;
            member.value = parseValue (depth);
            members.push_back (std::move (member));

            skipWhitespace();
            if (! atEnd() && *pos == ',')
            {
                ++pos;
                continue;
            }
            if (! atEnd() && *pos == '}')
            {
                ++pos;
                value.members.assign (std::make_move_iterator (members.begin()), std::make_move_iterator (members.end()));
                members.clear();
                return;
            }
            fail ("Komma oder } erwartet");
        }
    }

    void skipDigits()
    {
        while (! atEnd() && isDigit (*pos))
            ++pos;
    }

    std::string parseNumber()
    {
        const char* first = pos;
        if (*pos == '-')
            ++pos;

        if (atEnd() || ! isDigit (*pos))
            fail ("Zahl erwartet");

        // A leading zero ends the integer part; what follows is the caller's to judge.
        if (*pos == '0')
            ++pos;
        else
            skipDigits();

        if (! atEnd() && *pos == '.')
        {
            ++pos;
            if (atEnd() || ! isDigit (*pos))
                fail ("Ziffer nach dem Punkt erwartet");
            skipDigits();
        }

        if (! atEnd() && (*pos == 'e' || *pos == 'E'))
        {
            ++pos;
            if (! atEnd() && (*pos == '+' || *pos == '-'))
                ++pos;
            if (atEnd() || ! isDigit (*pos))
                fail ("Ziffer im Exponenten erwartet");
            skipDigits();
        }

        return std::string (first, pos);
    }

    std::uint32_t parseHex4()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (atEnd())
                fail ("Text endet im Escape");
            const int digit = hexDigitValue (*pos);
            if (digit < 0)
                fail ("ungueltiges \\u-Escape");
            value = value * 16 + (std::uint32_t) digit;
            ++pos;
        }
        return value;
    }

    void parseUnicodeEscape (std::string& out)
    {
        const std::uint32_t first = parseHex4();
        if (first >= 0xDC00 && first <= 0xDFFF)
            fail ("einzelnes Ersatzzeichen");

        if (first < 0xD800 || first > 0xDBFF)
        {
            appendUtf8 (out, first);
            return;
        }

        if (end - pos < 2 || pos[0] != '\\' || pos[1] != 'u')
            fail ("einzelnes Ersatzzeichen");
        pos += 2;

        const std::uint32_t second = parseHex4();
        if (second < 0xDC00 || second > 0xDFFF)
            fail ("einzelnes Ersatzzeichen");

        appendUtf8 (out, 0x10000 + (first - 0xD800) * 0x400 + (second - 0xDC00));
    }

    void parseEscape (std::string& out)
    {
        ++pos; // the backslash
        if (atEnd())
            fail ("Text endet im Escape");

        const char c = *pos;
        switch (c)
        {
            case '"':
            case '\\':
            case '/':
                out += c;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                ++pos;
                parseUnicodeEscape (out);
                return;
            default:
                fail ("ungueltiges Escape");
        }
        ++pos;
    }

    /** A UTF-8 sequence starting at pos, copied unchanged once it is valid. */
    void copyUtf8Sequence (std::string& out)
    {
        const auto lead = (unsigned char) *pos;
        std::size_t extra = 0;
        std::uint32_t value = 0;
        std::uint32_t minimum = 0;

        if (lead >= 0xC2 && lead <= 0xDF)
        {
            extra = 1;
            value = lead & 0x1Fu;
            minimum = 0x80;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            value = lead & 0x0Fu;
            minimum = 0x800;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            value = lead & 0x07u;
            minimum = 0x10000;
        }
        else
        {
            fail ("ungueltiges UTF-8");
        }

        if ((std::size_t) (end - pos) <= extra)
            fail ("ungueltiges UTF-8");

        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto b = (unsigned char) pos[k];
            if (b < 0x80 || b > 0xBF)
                fail ("ungueltiges UTF-8");
            value = (value << 6) | (b & 0x3Fu);
        }

        if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            fail ("ungueltiges UTF-8");

        out.append (pos, extra + 1);
        pos += extra + 1;
    }

    std::string parseString()
    {
        ++pos; // the opening quote
        std::string out;

        for (;;)
        {
            if (atEnd())
                fail ("Text endet im Text");

            const auto c = (unsigned char) *pos;
            if (c == '"')
            {
                ++pos;
                return out;
            }
            if (c < 0x20)
                fail ("Steuerzeichen im Text");
            if (c >= 0x80)
                copyUtf8Sequence (out);
            else if (c == '\\')
                parseEscape (out);
            else
            {
                // A run of plain characters is copied at once.
                const char* run = pos;
                while (pos != end)
                {
                    const auto plain = (unsigned char) *pos;
                    if (plain == '"' || plain == '\\' || plain < 0x20 || plain >= 0x80)
                        break;
                    ++pos;
                }
                out.append (run, (std::size_t) (pos - run));
            }
        }
    }

    const char* start;
    const char* end;
    const char* pos;
    /** Per depth, the elements and members of the array or object being read. */
    std::vector<std::vector<JsonValue>> itemScratch;
    std::vector<std::vector<JsonMember>> memberScratch;
};
} // namespace

const JsonValue* JsonValue::member (std::string_view key) const
{
    const JsonValue* found = nullptr;
    for (const auto& m : members)
    {
        if (std::string_view (m.key) != key)
            continue;
        if (found != nullptr)
            return nullptr; // an ambiguous key counts as absent
        found = &m.value;
    }
    return found;
}

JsonParseResult parseJson (const char* text, std::size_t length)
{
    JsonParseResult result;
    if (text == nullptr)
        length = 0;

    try
    {
        Parser parser (text, length);
        result.value = parser.parseDocument();
    }
    catch (Failure& failure)
    {
        result.value.reset();
        result.error = std::move (failure.message);
    }
    return result;
}

std::optional<bool> jsonBool (const JsonValue* value)
{
    if (value != nullptr && value->kind == JsonValue::kindTrue)
        return true;
    if (value != nullptr && value->kind == JsonValue::kindFalse)
        return false;
    return std::nullopt;
}

std::optional<std::int64_t> jsonInt (const JsonValue* value)
{
    if (value == nullptr || value->kind != JsonValue::kindNumber)
        return std::nullopt;

    std::string_view digits (value->text);
    const bool negative = ! digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix (1);
    if (digits.empty())
        return std::nullopt;

    // The magnitude of the most negative value is one more than the largest positive one.
    const std::uint64_t limit = negative ? std::uint64_t (1) << 63 : (std::uint64_t (1) << 63) - 1;
    std::uint64_t magnitude = 0;
    for (char c : digits)
    {
        if (! isDigit (c))
            return std::nullopt;
        const auto digit = (std::uint64_t) (c - '0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }

    if (negative)
        return magnitude == (std::uint64_t (1) << 63) ? std::numeric_limits<std::int64_t>::min()
                                                       : -(std::int64_t) magnitude;
    return (std::int64_t) magnitude;
}

std::optional<double> jsonNumber (const JsonValue* value)
{
    if (value == nullptr || value->kind != JsonValue::kindNumber)
        return std::nullopt;
    return parseNumberText (value->text);
}

const std::string* jsonString (const JsonValue* value)
{
    if (value == nullptr || value->kind != JsonValue::kindString)
        return nullptr;
    return &value->text;
}

} // namespace sarnik
