/*
 * Converts property lists in two independent directions: a binary one into XML text, and a tree of
 * PlistValue into the binary form. The XML side walks the objects recursively from the top one,
 * appending to a single string, and gives up on the whole document at the first object it can't
 * express. The binary side works in two passes: it numbers every node first, because references
 * and their width depend on the total, then writes the nodes in that order, followed by the offset
 * table and the trailer. The two sides share only the nesting limit.
 */
#include "Core/Formats/PlistWriter.h"

#include "Core/Formats/BinaryPlist.h"
#include "Core/Formats/Utf8.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace sarnik
{
namespace
{
// 256 MiB of binary input.
constexpr std::size_t maxInput = 0x10000000;
// 128 MiB of XML, compared before a value, data block or string is appended, so the closing tags
// come on top of it.
constexpr std::size_t maxOutput = 0x8000000;
// 64 MiB for one data object, counted before base64 makes it a third longer.
constexpr std::uint64_t maxData = 0x4000000;
// The top value has depth 0, so 33 levels pass. Both directions recurse once per level, and this
// bounds their stack use.
constexpr int maxDepth = 32;

// Three bytes become four characters of six bits each; a remainder of one or two bytes is padded
// with "=". The single byte 0x4D gives v = 0x4D0000, hence indices 19 and 16, and the text "TQ==".
void appendBase64 (std::string& out, const std::uint8_t* bytes, std::size_t size)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3)
    {
        const std::uint32_t v = ((std::uint32_t) bytes[i] << 16) | ((std::uint32_t) bytes[i + 1] << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (i < size)
    {
        std::uint32_t v = (std::uint32_t) bytes[i] << 16;
        if (i + 1 < size)
            v |= (std::uint32_t) bytes[i + 1] << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < size ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
}

/** A character the writer takes into a string: no control character but tab,
    line feed and carriage return, and neither U+FFFE nor U+FFFF. */
bool acceptedCharacter (std::uint32_t c)
{
    // XML 1.0 has no way to carry the refused characters, not even as references. Surrogates are
    // not tested here because stringAt has dealt with them before it asks.
    if (c < 0x20)
        return c == 9 || c == 10 || c == 13;
    return c != 0xFFFE && c != 0xFFFF;
}

// The longest replacement is five characters, which is the factor stringAt uses for its size test;
// a longer one added here must raise that factor too.
void appendEscaped (std::string& out, const std::string& text)
{
    for (const char c : text)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // A raw carriage return comes back from an XML reader as a line feed.
            case '\r': out += "&#13;"; break;
            default: out += c; break;
        }
    }
}

// Holds the state of one conversion. value writes one object, and container calls it again for the
// members. After a false result `out` holds a partial document, so the caller must drop it.
class Conversion
{
public:
    // Objects may be referenced from several places, so a few nested lists naming each other twice
    // would double the output at every level. The budget ties the number of written values to the
    // number of objects: 10 objects allow 36 values.
    Conversion (const std::uint8_t* bytes, const BinaryPlistObjects& objects)
        : data (bytes), walk (objects), budget (2 * objects.objectCount() + 16)
    {
    }

    bool value (std::uint64_t number, int depth, const std::string& indent)
    {
        if (depth > maxDepth)
            return false;
        const auto offset = walk.objectOffset (number);
        // Keys are written without passing here, so they don't use up the budget.
        if (! offset || budget == 0 || out.size() > maxOutput)
            return false;
        --budget;

        const auto marker = walk.byteAt (*offset);
        const auto low = marker & 0x0F;
        switch (marker >> 4)
        {
            case 0x0:
                // Of the markers with a zero high half only the two booleans are taken; null is
                // refused, as the XML form has no element for it.
                if (marker != 0x08 && marker != 0x09)
                    return false;
                line (indent, marker == 0x09 ? "<true/>" : "<false/>");
                return true;
            case 0x1: return integer (*offset, low, indent);
            case 0x2: return real (*offset, low, indent);
            case 0x4: return dataObject (*offset, indent);
            case 0x5:
            case 0x6:
            {
                // The string is decoded and checked in full before the opening tag goes out.
                std::string text;
                if (! stringAt (*offset, text))
                    return false;
                out += indent;
                out += "<string>";
                appendEscaped (out, text);
                out += "</string>\n";
                return true;
            }
            case 0xA:
            case 0xD: return container (number, *offset, marker >> 4 == 0xD, depth, indent);
            // Dates, sets and the uid objects that writeBinaryPlist can produce all end here and
            // fail the document.
            default: return false;
        }
    }

    std::string out;

private:
    void line (const std::string& indent, const char* text)
    {
        out += indent;
        out += text;
        out += '\n';
    }

    bool integer (std::uint64_t offset, int low, const std::string& indent)
    {
        // The low half of the marker is the power of two of the byte count, so 0x12 means four
        // bytes. Sixteen-byte integers are refused.
        if (low > 3)
            return false;
        const auto width = (std::size_t) 1 << low;
        if (! walk.fitsBeforeTable (offset + 1, 1, width))
            return false;
        const auto raw = walk.bigEndian (offset + 1, width);
        // Only the eight-byte form is signed.
        const auto text = width == 8 ? std::to_string ((std::int64_t) raw) : std::to_string (raw);
        out += indent + "<integer>" + text + "</integer>\n";
        return true;
    }

    bool real (std::uint64_t offset, int low, const std::string& indent)
    {
        if (low != 2 && low != 3)
            return false;
        const std::size_t width = low == 2 ? 4 : 8;
        if (! walk.fitsBeforeTable (offset + 1, 1, width))
            return false;
        const auto raw = walk.bigEndian (offset + 1, width);
        double number = 0;
        if (width == 4)
        {
            // The bits are narrowed to 32 before the copy, so the copy takes the right half on
            // machines of either byte order.
            const auto bits = (std::uint32_t) raw;
            float single = 0;
            std::memcpy (&single, &bits, 4);
            number = single;
        }
        else
        {
            std::memcpy (&number, &raw, 8);
        }
        // Infinities and NaN fail the document instead of being written as a word.
        if (! std::isfinite (number))
            return false;
        // As "%.17g" in the "C" locale, whatever the process's locale.
        char text[64];
        // Seventeen significant digits bring every double back exactly, at the price of longer
        // texts: 0.1 becomes 0.10000000000000001. The longest result has 24 characters, well
        // within the buffer.
        const auto written = std::to_chars (text, text + sizeof (text), number, std::chars_format::general, 17);
        if (written.ec != std::errc())
            return false;
        out += indent + "<real>";
        out.append (text, written.ptr);
        out += "</real>\n";
        return true;
    }

    bool dataObject (std::uint64_t offset, const std::string& indent)
    {
        const auto count = walk.countAt (offset);
        // The order matters: once the count is known to be at most maxData, multiplying it by 4
        // stays within 2^28 and can't wrap. appendBase64 then reads straight from `data`, so the
        // range has to be checked here.
        if (! count || ! walk.fitsBeforeTable (count->start, count->count, 1) || count->count > maxData
            || count->count * 4 / 3 + out.size() > maxOutput)
            return false;
        out += indent + "<data>";
        appendBase64 (out, data + count->start, (std::size_t) count->count);
        out += "</data>\n";
        return true;
    }

    /** An ASCII or UTF-16 string object, checked and as UTF-8. */
    bool stringAt (std::uint64_t offset, std::string& text)
    {
        const auto marker = walk.byteAt (offset);
        const auto count = walk.countAt (offset);
        if (! count)
            return false;
        // The two string forms differ in what they count: bytes in the first, UTF-16 units in the
        // second.
        if (marker >> 4 == 0x5)
        {
            if (! walk.fitsBeforeTable (count->start, count->count, 1))
                return false;
            for (std::uint64_t i = 0; i < count->count; ++i)
            {
                const auto c = data[count->start + i];
                // A byte of 0x80 or above is not ASCII, and no encoding is assumed for it; the
                // document fails.
                if (c >= 0x80 || ! acceptedCharacter (c))
                    return false;
            }
            text.assign ((const char*) data + count->start, (std::size_t) count->count);
        }
        else if (marker >> 4 == 0x6)
        {
            // Bounding the count by half the table offset first keeps 2 * i in the loop from
            // wrapping.
            if (count->count > walk.tableOffset() / 2 || ! walk.fitsBeforeTable (count->start, count->count, 2))
                return false;
            for (std::uint64_t i = 0; i < count->count; ++i)
            {
                std::uint32_t c = (std::uint32_t) walk.bigEndian (count->start + 2 * i, 2);
                // A low surrogate met here has no high one before it, since a proper pair is
                // consumed whole below.
                if (c >= 0xDC00 && c < 0xE000)
                    return false;
                if (c >= 0xD800 && c < 0xDC00)
                {
                    if (i + 1 >= count->count)
                        return false;
                    const auto next = (std::uint32_t) walk.bigEndian (count->start + 2 * (i + 1), 2);
                    if (next < 0xDC00 || next >= 0xE000)
                        return false;
                    // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200
                    // = 0x1F600. The extra step of i then skips the second half.
                    c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                    ++i;
                }
                if (! acceptedCharacter (c))
                    return false;
                // This branch appends while the ASCII one assigns, so callers must pass an empty
                // string.
                appendUtf8 (text, c);
            }
        }
        else
        {
            return false;
        }
        // Assumes the worst case, in which appendEscaped turns every byte into five.
        return 5 * text.size() + out.size() <= maxOutput;
    }

    // A key has to be a string object; stringAt refuses any other kind, and the dictionary fails
    // with it.
    bool key (std::uint64_t number, const std::string& indent)
    {
        const auto offset = walk.objectOffset (number);
        std::string text;
        if (! offset || ! stringAt (*offset, text))
            return false;
        out += indent;
        out += "<key>";
        appendEscaped (out, text);
        out += "</key>\n";
        return true;
    }

    bool container (std::uint64_t number, std::uint64_t offset, bool dictionary, int depth, const std::string& indent)
    {
        const auto count = walk.countAt (offset);
        // A dictionary entry takes two references, one for the key and one for the value.
        const std::uint64_t width = walk.referenceWidth() * (dictionary ? 2 : 1);
        if (! count || ! walk.fitsBeforeTable (count->start, count->count, width))
            return false;
        // Only the containers on the way down can hold this one: a list may
        // name one container many times side by side, never inside itself.
        for (const auto open : path)
            if (open == number)
                return false;

        // Pushed before the members are visited, so that a member naming this container is caught.
        // It is popped on success only, as a failure abandons the whole conversion.
        path.push_back (number);
        line (indent, dictionary ? "<dict>" : "<array>");
        const auto inner = indent + '\t';
        for (std::uint64_t i = 0; i < count->count; ++i)
        {
            if (dictionary && ! key (walk.reference (count->start, i), inner))
                return false;
            // All the keys' references come first, then all the values'. With three entries, the
            // key at position 1 belongs to the value at position 4.
            const auto element = walk.reference (count->start, dictionary ? count->count + i : i);
            if (! value (element, depth + 1, inner))
                return false;
        }
        line (indent, dictionary ? "</dict>" : "</array>");
        path.pop_back();
        return true;
    }

    // The start of the whole input, as the offsets from `walk` count from there.
    const std::uint8_t* data;
    // Held by reference, so the opened objects must outlive the conversion.
    const BinaryPlistObjects& walk;
    // How many more values may be written.
    std::uint64_t budget;
    /** The containers being written, outermost first. */
    std::vector<std::uint64_t> path;
};
} // namespace

// Returns false for anything that can't be converted in full, and `xml` is assigned only after
// everything has succeeded, so on failure it keeps its old content.
bool PlistWriter (const void* bytes, std::size_t length, std::string& xml)
{
    const auto* data = static_cast<const std::uint8_t*> (bytes);
    // Eight bytes of header and 32 of trailer leave at least one for an object at 41. The length
    // test also has to precede the comparison, which reads eight bytes.
    if (data == nullptr || length < 41 || length > maxInput || std::memcmp (data, "bplist00", 8) != 0)
        return false;
    const auto walk = BinaryPlistObjects::open (data, length);
    // A table starting before byte 9 would leave no room for an object after the header.
    if (! walk || walk->tableOffset() < 9)
        return false;

    Conversion conversion (data, *walk);
    conversion.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n";
    if (! conversion.value (walk->topObject(), 0, {}))
        return false;
    conversion.out += "</plist>\n";
    xml = std::move (conversion.out);
    return true;
}

namespace
{
/** The fewest of 1, 2, 4 or 8 bytes that hold the unsigned number. */
std::size_t widthFor (std::uint64_t n)
{
    // The result is a power of two, which lets the callers store it as an exponent through
    // std::countr_zero.
    if (n <= 0xFF)
        return 1;
    if (n <= 0xFFFF)
        return 2;
    if (n <= 0xFFFFFFFF)
        return 4;
    return 8;
}

void appendBig (std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t bytes)
{
    // Highest byte first: 0x1234 in two bytes gives 12 34. Bits above the given width are dropped,
    // so the width must come from widthFor or be known to suffice.
    for (auto i = bytes; i-- > 0;)
        out.push_back (std::uint8_t (value >> (8 * i)));
}

/** The marker of a counted object; from 15 on the count follows as an integer object. */
void appendCount (std::vector<std::uint8_t>& out, std::uint8_t high, std::uint64_t count)
{
    // A low half of 15 is the sign that a separate count follows, so 14 is the largest that fits
    // in the marker. An array of 14 starts with AE, an ASCII text of 300 with 5F 11 01 2C.
    if (count < 15)
    {
        out.push_back (std::uint8_t (high | count));
        return;
    }
    out.push_back (std::uint8_t (high | 0x0F));
    const auto width = widthFor (count);
    out.push_back (std::uint8_t (0x10 | std::countr_zero (width)));
    appendBig (out, count, width);
}

bool appendText (std::vector<std::uint8_t>& out, const std::string& text)
{
    // Checked first because the decoding below takes the sequence lengths and continuation bytes
    // as they come.
    if (! isWellFormedUtf8 (text))
        return false;
    bool ascii = true;
    for (const auto c : text)
        ascii = ascii && (unsigned char) c < 0x80;
    // One character outside ASCII moves the whole text to UTF-16, as a string object has a single
    // form throughout.
    if (ascii)
    {
        appendCount (out, 0x50, text.size());
        out.insert (out.end(), text.begin(), text.end());
        return true;
    }
    std::vector<std::uint16_t> units;
    const auto* bytes = (const unsigned char*) text.data();
    for (std::size_t at = 0; at < text.size();)
    {
        const auto length = utf8SequenceAt (bytes, text.size(), at);
        // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two,
        // three or four bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        std::uint32_t c = length == 1 ? bytes[at] : bytes[at] & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (bytes[at + k] & 0x3F);
        at += length;
        if (c >= 0x10000)
        {
            // The reverse of the pairing in stringAt: 0x1F600 less 0x10000 is 0xF600, which splits
            // into 0xD83D and 0xDE00.
            units.push_back (std::uint16_t (0xD800 + ((c - 0x10000) >> 10)));
            units.push_back (std::uint16_t (0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        else
        {
            units.push_back ((std::uint16_t) c);
        }
    }
    // The count is in units, so a character written as a surrogate pair counts twice.
    appendCount (out, 0x60, units.size());
    for (const auto unit : units)
        appendBig (out, unit, 2);
    return true;
}

/** The values numbered depth first, a container before its members and a
    dictionary's keys each just before its value. */
class BinaryEncoder
{
public:
    // Gives an empty vector on failure, which no successful result can be. The nodes are never
    // cleared, so an encoder serves one call.
    std::vector<std::uint8_t> encode (const PlistValue& top)
    {
        if (! number (&top, nullptr, 0))
            return {};
        // The largest reference is one less than the number of nodes, so 256 nodes still fit
        // one-byte references.
        const auto refWidth = widthFor (nodes.size() - 1);
        std::vector<std::uint8_t> out { 'b', 'p', 'l', 'i', 's', 't', '0', '0' };
        std::vector<std::uint64_t> offsets;
        for (const auto& node : nodes)
        {
            offsets.push_back (out.size());
            if (! appendNode (out, node, refWidth))
                return {};
        }
        const auto table = out.size();
        // Offsets only grow, so the last one decides the width for the whole table.
        const auto offsetWidth = widthFor (offsets.back());
        for (const auto offset : offsets)
            appendBig (out, offset, offsetWidth);
        // With these six zero bytes begins the 32-byte trailer: the two widths, then the node
        // count, the top object and the table's position in eight bytes each.
        out.insert (out.end(), 6, 0);
        out.push_back ((std::uint8_t) offsetWidth);
        out.push_back ((std::uint8_t) refWidth);
        appendBig (out, nodes.size(), 8);
        // The top object is number 0, since the numbering starts with it.
        appendBig (out, 0, 8);
        appendBig (out, table, 8);
        return out;
    }

private:
    // Exactly one of value and key is set. Both point into the tree given to encode, which must
    // stay unchanged until it returns.
    struct Node
    {
        const PlistValue* value = nullptr;
        /** A dictionary key, written as a text. */
        const std::string* key = nullptr;
        // The members' numbers in the order they are written, a dictionary's keys before its
        // values; empty for everything else.
        std::vector<std::uint64_t> refs;
    };
    std::vector<Node> nodes;

    bool number (const PlistValue* value, const std::string* key, int depth)
    {
        if (depth > maxDepth)
            return false;
        // An index rather than a reference to the node, because the recursive calls grow the
        // vector and may move its elements.
        const auto index = nodes.size();
        nodes.push_back ({ value, key, {} });
        if (value == nullptr)
            return true;
        std::vector<std::uint64_t> refs;
        if (value->kind == PlistValue::Kind::array)
        {
            for (const auto& item : value->items)
            {
                // The size before the call is the number the member is about to receive.
                refs.push_back (nodes.size());
                if (! number (&item, nullptr, depth + 1))
                    return false;
            }
        }
        else if (value->kind == PlistValue::Kind::dictionary)
        {
            std::vector<std::uint64_t> values;
            for (const auto& [name, member] : value->entries)
            {
                refs.push_back (nodes.size());
                // The result needs no test: a key can fail only for its depth, and the member
                // below has the same depth and fails too.
                number (nullptr, &name, depth + 1);
                values.push_back (nodes.size());
                if (! number (&member, nullptr, depth + 1))
                    return false;
            }
            // For two entries the nodes are 0 for the dictionary, 1 and 3 for the keys, 2 and 4
            // for the values, and the references become 1, 3, 2, 4.
            refs.insert (refs.end(), values.begin(), values.end());
        }
        nodes[index].refs = std::move (refs);
        return true;
    }

    static bool appendNode (std::vector<std::uint8_t>& out, const Node& node, std::size_t refWidth)
    {
        if (node.key != nullptr)
            return appendText (out, *node.key);
        const auto& value = *node.value;
        switch (value.kind)
        {
            case PlistValue::Kind::boolean: out.push_back (value.flag ? 0x09 : 0x08); return true;
            case PlistValue::Kind::integer:
            {
                // Only the eight-byte form is signed.
                const auto width = value.number < 0 ? 8 : widthFor ((std::uint64_t) value.number);
                // Widths 1, 2, 4 and 8 give the markers 0x10 to 0x13. 200 is written as 10 C8,
                // since the narrow forms are unsigned; a negative number always takes eight bytes.
                out.push_back (std::uint8_t (0x10 | std::countr_zero (width)));
                appendBig (out, (std::uint64_t) value.number, width);
                return true;
            }
            case PlistValue::Kind::real:
                if (! std::isfinite (value.real))
                    return false;
                // Reals are written as doubles throughout, 2^3 bytes, even when a float would hold
                // them.
                out.push_back (0x23);
                appendBig (out, std::bit_cast<std::uint64_t> (value.real), 8);
                return true;
            case PlistValue::Kind::text: return appendText (out, value.text);
            case PlistValue::Kind::uid:
            {
                if (value.number < 0)
                    return false;
                const auto width = widthFor ((std::uint64_t) value.number);
                // Unlike an integer's marker, this one stores the width less one, not its
                // exponent: 1000 is written as 81 03 E8.
                out.push_back (std::uint8_t (0x80 | (width - 1)));
                appendBig (out, (std::uint64_t) value.number, width);
                return true;
            }
            case PlistValue::Kind::array:
            case PlistValue::Kind::dictionary:
            {
                const bool dictionary = value.kind == PlistValue::Kind::dictionary;
                // A dictionary's count is its number of entries, half the number of references
                // that follow.
                appendCount (out, dictionary ? 0xD0 : 0xA0, dictionary ? value.entries.size() : value.items.size());
                for (const auto ref : node.refs)
                    appendBig (out, ref, refWidth);
                return true;
            }
        }
        return false;
    }
};
} // namespace

PlistValue PlistValue::makeBoolean (bool b)
{
    PlistValue v;
    v.kind = Kind::boolean;
    v.flag = b;
    return v;
}

PlistValue PlistValue::makeInteger (std::int64_t n)
{
    // The kind isn't set here, so this rests on Kind::integer being the default of PlistValue.
    PlistValue v;
    v.number = n;
    return v;
}

PlistValue PlistValue::makeReal (double d)
{
    PlistValue v;
    v.kind = Kind::real;
    v.real = d;
    return v;
}

PlistValue PlistValue::makeText (std::string s)
{
    PlistValue v;
    v.kind = Kind::text;
    v.text = std::move (s);
    return v;
}

PlistValue PlistValue::makeUid (std::int64_t n)
{
    PlistValue v;
    v.kind = Kind::uid;
    v.number = n;
    return v;
}

PlistValue PlistValue::makeArray (std::vector<PlistValue> items)
{
    PlistValue v;
    v.kind = Kind::array;
    v.items = std::move (items);
    return v;
}

// The entries keep their order, and the encoder doesn't look for repeated names: each is written
// as given.
PlistValue PlistValue::makeDictionary (std::vector<std::pair<std::string, PlistValue>> entries)
{
    PlistValue v;
    v.kind = Kind::dictionary;
    v.entries = std::move (entries);
    return v;
}

// The result is empty when the tree nests deeper than maxDepth, or holds a real that isn't finite,
// a negative uid or a text that isn't well-formed UTF-8.
std::vector<std::uint8_t> writeBinaryPlist (const PlistValue& top)
{
    return BinaryEncoder().encode (top);
}

} // namespace sarnik
