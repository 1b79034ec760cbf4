/*
 * Turns JSON text into a compact tree by reading it twice. Checker walks the whole grammar, stops
 * at the first error and records array and object sizes in the order the containers open.
 * JsonTreeFill then walks the accepted text again, takes those sizes in the same order and writes
 * values and decoded texts into two blocks allocated once. Both share the Scanner, so they move
 * over numbers and strings alike. The fill adds no bounds tests of its own and relies on the check
 * having passed. parseJson runs the two; the accessors at the end read single values from the
 * finished tree.
 */
#include "Core/Formats/JsonReader.h"
#include "Core/Formats/Utf8.h"

#include "Core/Formats/NumberText.h"

#include <cstring>
#include <limits>
#include <new>
#include <vector>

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

/** Where decoded text goes: counted only while the text is checked, written as well while it is filled. */
struct TextOut
{
    char* at = nullptr;
    std::size_t size = 0;

    void add (const char* bytes, std::size_t n)
    {
        // Without a target only the size grows, so the check learns the decoded length from the
        // same code that later writes it.
        if (at != nullptr)
            std::memcpy (at + size, bytes, n);
        size += n;
    }

    void add (char c) { add (&c, 1); }

    // Encodes one code point as one to four UTF-8 bytes: the lead byte holds the top bits, each
    // further byte six more. U+20AC takes the three-byte branch and becomes E2 82 AC. The caller
    // passes no surrogate and nothing above 0x10FFFF.
    void addCodePoint (std::uint32_t c)
    {
        char bytes[4];
        std::size_t n = 0;
        if (c < 0x80)
        {
            bytes[n++] = (char) c;
        }
        else if (c < 0x800)
        {
            bytes[n++] = (char) (0xC0 | (c >> 6));
            bytes[n++] = (char) (0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            bytes[n++] = (char) (0xE0 | (c >> 12));
            bytes[n++] = (char) (0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = (char) (0x80 | (c & 0x3F));
        }
        else
        {
            bytes[n++] = (char) (0xF0 | (c >> 18));
            bytes[n++] = (char) (0x80 | ((c >> 12) & 0x3F));
            bytes[n++] = (char) (0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = (char) (0x80 | (c & 0x3F));
        }
        add (bytes, n);
    }
};

/** The lexical part both readings share: whitespace, words, numbers and strings. */
class Scanner
{
public:
    Scanner (const char* text, std::size_t length) : start (text), end (text + length), pos (text) {}

protected:
    [[noreturn]] void fail (const char* message) const { failAt (message, pos); }

    [[noreturn]] void failAt (const char* message, const char* where) const
    {
        // The offset counts bytes from zero at the start of the text, not characters.
        throw Failure { std::string (message) + " an Stelle " + std::to_string (where - start) };
    }

    bool atEnd() const { return pos == end; }

    void skipWhitespace()
    {
        while (pos != end && (*pos == ' ' || *pos == '\t' || *pos == '\n' || *pos == '\r'))
            ++pos;
    }

    void parseWord (std::string_view word)
    {
        for (char expected : word)
        {
            // Stops at the first letter that differs, so "trux" fails at offset 3. Letters after a
            // complete word are left for the caller, which finds neither a separator nor the end
            // there.
            if (atEnd() || *pos != expected)
                fail ("unbekanntes Wort");
            ++pos;
        }
    }

    void skipDigits()
    {
        while (! atEnd() && isDigit (*pos))
            ++pos;
    }

    /** The number's exact text, in place. */
    std::string_view parseNumber()
    {
        const char* first = pos;
        // Reads *pos untested: the caller has made sure that the text is not at its end. A
        // character that can start no value also arrives here and fails below as a missing number.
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

        return std::string_view (first, (std::size_t) (pos - first));
    }

    // Reads exactly four hex digits, most significant first, and leaves pos behind them; "20AC"
    // gives 0x20AC.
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

    void parseUnicodeEscape (TextOut& out)
    {
        const std::uint32_t first = parseHex4();
        // A low surrogate means something only after a high one, so it is refused as the first
        // half.
        if (first >= 0xDC00 && first <= 0xDFFF)
            fail ("einzelnes Ersatzzeichen");

        if (first < 0xD800 || first > 0xDBFF)
        {
            out.addCodePoint (first);
            return;
        }

        // A high surrogate needs its partner as a second escape directly behind it. The length is
        // tested first so that pos[1] is not read past the end.
        if (end - pos < 2 || pos[0] != '\\' || pos[1] != 'u')
            fail ("einzelnes Ersatzzeichen");
        pos += 2;

        const std::uint32_t second = parseHex4();
        if (second < 0xDC00 || second > 0xDFFF)
            fail ("einzelnes Ersatzzeichen");

        // Each half carries ten bits above its base. For D83D DE00 this is 0x10000 + 0x3D * 0x400
        // + 0x200 = 0x1F600; the largest pair, DBFF DFFF, gives 0x10FFFF.
        out.addCodePoint (0x10000 + (first - 0xD800) * 0x400 + (second - 0xDC00));
    }

    void parseEscape (TextOut& out)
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
                out.add (c);
                break;
            case 'b':
                out.add ('\b');
                break;
            case 'f':
                out.add ('\f');
                break;
            case 'n':
                out.add ('\n');
                break;
            case 'r':
                out.add ('\r');
                break;
            case 't':
                out.add ('\t');
                break;
            case 'u':
                ++pos;
                parseUnicodeEscape (out);
                // The hex digits are already consumed, so this case must not reach the step below
                // that skips a single escape letter.
                return;
            default:
                fail ("ungueltiges Escape");
        }
        ++pos;
    }

    /** A UTF-8 sequence starting at pos, copied unchanged once it is valid. */
    void copyUtf8Sequence (TextOut& out)
    {
        const auto lead = (unsigned char) *pos;
        std::size_t extra = 0;
        std::uint32_t value = 0;
        std::uint32_t minimum = 0;

        // C0 and C1 could only begin overlong forms and F5 upwards only values past 0x10FFFF, so
        // no branch takes them; a stray continuation byte fails the same way.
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

        // The lead byte and its `extra` followers must all lie before the end, hence "<=": with
        // extra = 2 at least three bytes have to be left.
        if ((std::size_t) (end - pos) <= extra)
            fail ("ungueltiges UTF-8");

        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto b = (unsigned char) pos[k];
            if (b < 0x80 || b > 0xBF)
                fail ("ungueltiges UTF-8");
            value = (value << 6) | (b & 0x3Fu);
        }

        // The lead byte alone does not rule out everything: E0 80 80 decodes to 0, below its
        // minimum of 0x800, ED A0 80 is the surrogate D800, and F4 90 80 80 is 0x110000. pos still
        // stands on the lead byte, so the error names the start of the sequence.
        if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            fail ("ungueltiges UTF-8");

        out.add (pos, extra + 1);
        pos += extra + 1;
    }

    /** Decodes the string at pos into `out` (counted only when it has no target). */
    void parseString (TextOut& out)
    {
        ++pos; // the opening quote

        // Each turn consumes at least one byte or ends: the run below begins with a character that
        // the other branches have already ruled out as special, so it cannot be empty.
        for (;;)
        {
            if (atEnd())
                fail ("Text endet im Text");

            const auto c = (unsigned char) *pos;
            if (c == '"')
            {
                ++pos;
                return;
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
                out.add (run, (std::size_t) (pos - run));
            }
        }
    }

    const char* start;
    const char* end;
    const char* pos;
};

/** What the checking read found: the size of every array and object in the
    order they open, and what the filled tree needs. */
struct Census
{
    // One entry for each array or object met, by its opening bracket: [[1,2],{}] gives 2, 2, 0.
    // The fill takes them by position alone, so both readings must visit containers in the same
    // order.
    std::vector<std::uint32_t> containerSizes;
    std::size_t values = 0;
    std::size_t elements = 0;
    std::size_t members = 0;
    std::size_t textBytes = 0;
    std::size_t droppedArrays = 0;
};

/** The size of an array longer than the reader takes: it is filled as an empty array. */
constexpr std::uint32_t droppedArraySize = std::numeric_limits<std::uint32_t>::max();

/** The first reading: the whole grammar with its errors, nothing built. */
class Checker : private Scanner
{
public:
    Checker (const char* text, std::size_t length, std::size_t arrayItems)
        : Scanner (text, length), maxArrayItems (arrayItems)
    {
    }

    // Good for one call: the result is moved out of the checker.
    Census check()
    {
        checkValue (0);
        skipWhitespace();
        if (pos != end)
            fail ("Zeichen nach dem Wert");
        return std::move (census);
    }

private:
    void checkValue (int depth)
    {
        skipWhitespace();
        if (atEnd())
            fail ("Text endet vor dem Wert");
        // Counted before the value is read, so a text with too many values stops at the first one
        // past the limit. Keys are not counted here.
        if (++census.values > maxJsonValues)
            fail ("zu viele Werte");

        switch (*pos)
        {
            case '"':
                checkString();
                break;
            case '[':
                checkArray (depth + 1);
                break;
            case '{':
                checkObject (depth + 1);
                break;
            case 't':
                parseWord ("true");
                break;
            case 'f':
                parseWord ("false");
                break;
            case 'n':
                parseWord ("null");
                break;
            default:
                // Numbers keep their source text in the tree, so their length counts as text like
                // that of a string.
                census.textBytes += parseNumber().size();
                break;
        }
    }

    void checkString()
    {
        TextOut counted;
        parseString (counted);
        census.textBytes += counted.size;
    }

    // Checks one array and enters its size, or the mark for a dropped one, in the slot reserved
    // when it opened. The outermost container has depth 1, so 256 levels pass and the 257th fails.
    void checkArray (int depth)
    {
        // Refused before descending: the recursion never goes past the limit.
        if (depth > maxJsonDepth)
            fail ("zu tief geschachtelt");

        // An index, not a reference: nested containers append to the vector and may move its
        // storage before this size is known.
        const auto slot = census.containerSizes.size();
        census.containerSizes.push_back (0);
        // A snapshot for undoing what the array adds. It already includes the array itself as a
        // value; the size list is left empty here, as cutting it back to the slot is enough.
        const Census before{{}, census.values, census.elements, census.members, census.textBytes, census.droppedArrays};
        ++pos;
        skipWhitespace();
        if (! atEnd() && *pos == ']')
        {
            ++pos;
            return;
        }

        std::uint32_t size = 0;
        for (;;)
        {
            // A value must follow each comma: in [1,] the closing bracket reaches the number
            // reader and fails at offset 3.
            checkValue (depth);
            ++size;
            skipWhitespace();
            if (! atEnd() && *pos == ',')
            {
                ++pos;
                continue;
            }
            if (! atEnd() && *pos == ']')
            {
                ++pos;
                // An array of exactly maxArrayItems elements is kept. Nested sizes are cut away
                // because the fill skips the whole array without looking them up; left in, they
                // would be taken for the sizes of later containers. Dropped arrays inside this one
                // are not counted separately.
                if (size > maxArrayItems)
                {
                    // Checked whole, kept as nothing: what it held costs no memory in the tree.
                    census.containerSizes.resize (slot + 1);
                    census.containerSizes[slot] = droppedArraySize;
                    census.values = before.values;
                    census.elements = before.elements;
                    census.members = before.members;
                    census.textBytes = before.textBytes;
                    census.droppedArrays = before.droppedArrays + 1;
                    return;
                }
                census.containerSizes[slot] = size;
                census.elements += size;
                return;
            }
            fail ("Komma oder ] erwartet");
        }
    }

    // Works like checkArray, but has no limit on the size of a single object. Repeated keys pass
    // the check and are stored each time.
    void checkObject (int depth)
    {
        if (depth > maxJsonDepth)
            fail ("zu tief geschachtelt");

        const auto slot = census.containerSizes.size();
        census.containerSizes.push_back (0);
        ++pos;
        skipWhitespace();
        if (! atEnd() && *pos == '}')
        {
            ++pos;
            return;
        }

        std::uint32_t size = 0;
        for (;;)
        {
            skipWhitespace();
            // Also refuses a trailing comma: {"a":1,} fails at offset 7, where a key has to start.
            if (atEnd() || *pos != '"')
                fail ("Schluessel erwartet");

            checkString();
            skipWhitespace();
            if (atEnd() || *pos != ':')
                fail ("Doppelpunkt erwartet");
            ++pos;
            checkValue (depth);
            ++size;

            skipWhitespace();
            if (! atEnd() && *pos == ',')
            {
                ++pos;
                continue;
            }
            if (! atEnd() && *pos == '}')
            {
                ++pos;
                census.containerSizes[slot] = size;
                census.members += size;
                return;
            }
            fail ("Komma oder } erwartet");
        }
    }

    const std::size_t maxArrayItems;
    Census census;
};
} // namespace

/** The second reading, over a text the first one accepted: every value goes
    straight to its place in blocks of the sizes counted. */
class JsonTreeFill : private Scanner
{
public:
    // Keeps a reference to the census, which must therefore outlive the fill.
    JsonTreeFill (const char* text, std::size_t length, const Census& counted)
        : Scanner (text, length), census (counted)
    {
    }

    void fill (JsonDocument& document)
    {
        // The root is not in these sums, as it lives in the document itself. For [[1,2],3] there
        // are four elements, so the block takes 4 * sizeof (JsonValue).
        const auto valueBytes = census.elements * sizeof (JsonValue) + census.members * sizeof (JsonMember);
        // The budget is taken before either block is allocated, so memory is not in use while this
        // read waits for its share.
        document.grant = MemoryBudget::current().take (valueBytes + census.textBytes);
        if (valueBytes > 0)
            document.valueBlock = std::make_unique_for_overwrite<std::byte[]> (valueBytes);
        if (census.textBytes > 0)
            document.textBlock = std::make_unique_for_overwrite<char[]> (census.textBytes);
        nextValue = document.valueBlock.get();
        nextText = document.textBlock.get();
        fillValue (document);
    }

private:
    void fillValue (JsonValue& value)
    {
        skipWhitespace();
        switch (*pos)
        {
            case '"':
                value.valueKind = JsonValue::kindString;
                fillText (value, fillString());
                break;
            case '[':
                fillArray (value);
                break;
            case '{':
                fillObject (value);
                break;
            case 't':
                // The check has compared the word, so its length is enough to get past it.
                pos += 4;
                value.valueKind = JsonValue::kindTrue;
                break;
            case 'f':
                pos += 5;
                value.valueKind = JsonValue::kindFalse;
                break;
            case 'n':
                pos += 4;
                value.valueKind = JsonValue::kindNull;
                break;
            default:
            {
                value.valueKind = JsonValue::kindNumber;
                const auto number = parseNumber();
                if (! number.empty())
                    std::memcpy (nextText, number.data(), number.size());
                fillText (value, std::string_view (nextText, number.size()));
                nextText += number.size();
                break;
            }
        }
    }

    static void fillText (JsonValue& value, std::string_view text)
    {
        // The cast loses nothing: parseJson refuses texts whose length does not fit 32 bits.
        value.count = (std::uint32_t) text.size();
        value.data = text.empty() ? nullptr : text.data();
    }

    /** The decoded string at pos, written into the text block. */
    std::string_view fillString()
    {
        TextOut out { nextText, 0 };
        parseString (out);
        const std::string_view text (nextText, out.size);
        nextText += out.size;
        return text;
    }

    // Every element or member ends with this step, so after the last one pos stands behind the
    // closing bracket and the container needs no end test.
    void skipSeparator()
    {
        skipWhitespace();
        ++pos; // the comma, or the closing bracket after the last element
    }

    // Reserves the slots of all direct elements before filling the first, so they lie side by side
    // and nested containers go behind them. For [[1,2],3] the outer array takes slots 0 and 1, the
    // inner one slots 2 and 3.
    void fillArray (JsonValue& value)
    {
        value.valueKind = JsonValue::kindArray;
        const auto size = census.containerSizes[nextContainer++];
        if (size == droppedArraySize)
        {
            skipDroppedArray();
            return;
        }
        ++pos;
        auto* items = reinterpret_cast<JsonValue*> (nextValue);
        nextValue += size * sizeof (JsonValue);
        value.count = size;
        value.data = size > 0 ? items : nullptr;
        if (size == 0)
        {
            skipSeparator();
            return;
        }
        for (std::uint32_t i = 0; i < size; ++i)
        {
            // The block is raw bytes, so each value has to be constructed in its slot before it is
            // written.
            auto* item = new (items + i) JsonValue();
            fillValue (*item);
            skipSeparator();
        }
    }

    /** Past the array at pos and its closing bracket, over text the check accepted. */
    void skipDroppedArray()
    {
        std::size_t depth = 0;
        for (;;)
        {
            // The opening bracket at pos raises the depth to 1, and the bracket that brings it
            // back to 0 is the array's own. Bracket kinds need no matching, as the check has
            // paired them.
            const char c = *pos++;
            if (c == '"')
            {
                while (*pos != '"')
                    pos += *pos == '\\' ? 2 : 1;
                ++pos;
            }
            else if (c == '[' || c == '{')
                ++depth;
            else if ((c == ']' || c == '}') && --depth == 0)
                return;
        }
    }

    // Lays out members as fillArray does elements, from the same block and the same list of sizes.
    // The key is decoded before its value, so their texts follow one another in the text block.
    void fillObject (JsonValue& value)
    {
        value.valueKind = JsonValue::kindObject;
        const auto size = census.containerSizes[nextContainer++];
        ++pos;
        auto* members = reinterpret_cast<JsonMember*> (nextValue);
        nextValue += size * sizeof (JsonMember);
        value.count = size;
        value.data = size > 0 ? members : nullptr;
        if (size == 0)
        {
            skipSeparator();
            return;
        }
        for (std::uint32_t i = 0; i < size; ++i)
        {
            auto* member = new (members + i) JsonMember();
            skipWhitespace();
            member->key = fillString();
            skipWhitespace();
            ++pos; // the colon
            fillValue (member->value);
            skipSeparator();
        }
    }

    const Census& census;
    std::size_t nextContainer = 0;
    std::byte* nextValue = nullptr;
    char* nextText = nullptr;
};

std::string_view JsonValue::text() const noexcept
{
    // The kind decides what `data` points to, so it is tested before the cast; the same holds for
    // items() and members().
    if ((valueKind != kindNumber && valueKind != kindString) || count == 0)
        return {};
    return std::string_view (static_cast<const char*> (data), count);
}

std::span<const JsonValue> JsonValue::items() const noexcept
{
    if (valueKind != kindArray || count == 0)
        return {};
    return std::span<const JsonValue> (static_cast<const JsonValue*> (data), count);
}

std::span<const JsonMember> JsonValue::members() const noexcept
{
    if (valueKind != kindObject || count == 0)
        return {};
    return std::span<const JsonMember> (static_cast<const JsonMember*> (data), count);
}

const JsonValue* JsonValue::member (std::string_view key) const
{
    const JsonValue* found = nullptr;
    // Goes through all members even after a hit, since only a second one shows that the key is
    // ambiguous. In {"a":1,"b":2,"a":3} "a" gives null and "b" gives 2.
    for (const auto& m : members())
    {
        if (m.key != key)
            continue;
        if (found != nullptr)
            return nullptr; // an ambiguous key counts as absent
        found = &m.value;
    }
    return found;
}

JsonDocument::JsonDocument (JsonDocument&& other) noexcept
    : JsonValue (other), grant (std::move (other.grant)), valueBlock (std::move (other.valueBlock)),
      textBlock (std::move (other.textBlock))
{
    // The blocks change owner without moving, so the copied pointers stay valid here. The source
    // becomes a null value, or it would still point into blocks it no longer owns.
    other.JsonValue::operator= (JsonValue());
}

JsonDocument& JsonDocument::operator= (JsonDocument&& other) noexcept
{
    // Moving a document onto itself would otherwise end in the reset below and lose its root.
    if (this != &other)
    {
        JsonValue::operator= (other);
        // The old blocks are freed before their grant is given back.
        valueBlock = std::move (other.valueBlock);
        textBlock = std::move (other.textBlock);
        grant = std::move (other.grant);
        other.JsonValue::operator= (JsonValue());
    }
    return *this;
}

JsonParseResult parseJson (const char* text, std::size_t length)
{
    // The value limit refuses a text before an array could grow past this size, so nothing is
    // dropped on this path.
    return parseJson (text, length, maxJsonValues);
}

JsonParseResult parseJson (const char* text, std::size_t length, std::size_t maxArrayItems)
{
    JsonParseResult result;
    // A null text is read as an empty one and fails with "Text endet vor dem Wert an Stelle 0".
    if (text == nullptr)
        length = 0;
    // Every count of the tree is 32 bits wide.
    if (length > std::numeric_limits<std::uint32_t>::max())
    {
        result.error = "Text zu lang an Stelle 0";
        return result;
    }

    try
    {
        const auto census = Checker (text, length, maxArrayItems).check();
        JsonDocument document;
        JsonTreeFill (text, length, census).fill (document);
        // Set only once the tree is complete, so a caller does not see a partly filled document.
        result.value = std::move (document);
        result.droppedArrays = census.droppedArrays;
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
    // Only the two literals count: the number 1 and the string "true" give none.
    if (value != nullptr && value->kind() == JsonValue::kindTrue)
        return true;
    if (value != nullptr && value->kind() == JsonValue::kindFalse)
        return false;
    return std::nullopt;
}

std::optional<std::int64_t> jsonInt (const JsonValue* value)
{
    if (value == nullptr || value->kind() != JsonValue::kindNumber)
        return std::nullopt;

    auto digits = value->text();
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
        // A point or an exponent ends here as none, even where the value is whole, as in 1.0 or
        // 1e2.
        if (! isDigit (c))
            return std::nullopt;
        const auto digit = (std::uint64_t) (c - '0');
        // Tests before multiplying, so the magnitude cannot wrap. After 922337203685477580 a
        // positive number may still take the digit 7 but not 8; a negative one may take 8.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }

    // The most negative value is returned by name because its magnitude has no positive signed
    // counterpart to negate.
    if (negative)
        return magnitude == (std::uint64_t (1) << 63) ? std::numeric_limits<std::int64_t>::min()
                                                       : -(std::int64_t) magnitude;
    return (std::int64_t) magnitude;
}

std::optional<double> jsonNumber (const JsonValue* value)
{
    if (value == nullptr || value->kind() != JsonValue::kindNumber)
        return std::nullopt;
    return parseNumberText (value->text());
}

std::optional<std::string_view> jsonString (const JsonValue* value)
{
    if (value == nullptr || value->kind() != JsonValue::kindString)
        return std::nullopt;
    // The view points into the document's text block and must not be used after the document is
    // gone. An empty string gives an empty view, not none.
    return value->text();
}

} // namespace sarnik
