/*
 * Loads the bytes of an edit into one element tree. loadTracktionEditTree looks at the first five
 * bytes: a binary tree goes to readTracktionBinaryEdit, where readBody calls itself for each child
 * while one ByteCursor moves through the input; anything else has its text repaired and goes to
 * the XML parser. In the binary path a size or count is checked against the bytes left before it
 * is used. A false result passes up to readTracktionBinaryEdit, which drops the partial tree and
 * reports one error.
 */
#include "Core/Readers/Tracktion/TracktionTree.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlTreeCharge.h"
#include "Core/Readers/Common/MarkupTags.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace sarnik
{
namespace
{
const char* const invalidBinary = "Invalid ValueTree binary data";

/** One size byte (magnitude byte count 0 to 4, bit 7 the sign), then the
    magnitude, least significant first; none beyond 32 signed bits. */
std::optional<std::int64_t> compressedInteger (ByteCursor& cursor)
{
    // The bytes 02 2C 01 give 300 and 81 05 gives -5; a size byte of 0 gives 0 with no magnitude
    // after it.
    const auto head = cursor.u8();
    const int count = head & 0x7F;
    const bool negative = (head & 0x80) != 0;
    if (!cursor.ok() || count > 4 || !cursor.fits ((std::uint64_t)count))
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (int i = 0; i < count; ++i)
        magnitude |= (std::uint64_t)cursor.u8() << (8 * i);
    // The negative side reaches one further, to -2147483648. The magnitude is held in 64 bits, so
    // neither the shifts nor the change of sign can overflow.
    if (negative ? magnitude > 2147483648u : magnitude >= 2147483648u)
        return std::nullopt;
    return negative ? -(std::int64_t)magnitude : (std::int64_t)magnitude;
}

/** The bytes up to a zero byte, which is consumed; none without one. */
std::optional<std::string> zeroEndedName (ByteCursor& cursor)
{
    const auto rest = cursor.rest();
    const auto* end = static_cast<const std::uint8_t*> (std::memchr (rest.data(), 0, rest.size()));
    if (end == nullptr)
        return std::nullopt;
    const auto length = (std::size_t) (end - rest.data());
    std::string name (cursor.text (length));
    // text() has passed the name but not the zero byte behind it.
    cursor.skip (1);
    return name;
}

/** The attribute text of one value; none when the attribute is dropped. False on a defect. */
bool readValue (ByteCursor& cursor, std::optional<std::string>& text)
{
    // The size counts the type byte too, so a 32-bit integer has size 5 and a payload of 4.
    const auto size = compressedInteger (cursor);
    if (!size || *size < 0 || !cursor.fits ((std::uint64_t)*size))
        return false;
    // Size 0 has not even a type byte; it gives an empty text, which is kept as an attribute.
    if (*size == 0)
    {
        text = std::string();
        return true;
    }
    // The value gets a cursor of its own, so its payload cannot run into the next property, and
    // the outer cursor goes on behind it whatever the type.
    auto value = cursor.sub ((std::uint64_t)*size);
    const auto type = value.u8();
    const auto payload = value.remaining();
    text.reset();
    switch (type)
    {
    case 1:
        if (payload != 4)
            return false;
        text = std::to_string (value.s32le());
        return true;
    case 2:
        if (payload != 0)
            return false;
        text = "1";
        return true;
    case 3:
        if (payload != 0)
            return false;
        text = "0";
        return true;
    case 4:
        if (payload != 8)
            return false;
        text = formatNumberText (value.f64le(), true);
        return true;
    case 5:
    {
        // The payload includes the closing zero: "ab" takes 3 bytes, and an empty string still
        // takes 1.
        if (payload < 1)
            return false;
        const auto bytes = value.text (payload);
        if (bytes.back() != '\0')
            return false;
        text = std::string (bytes.substr (0, bytes.size() - 1));
        return true;
    }
    case 6:
        if (payload != 8)
            return false;
        text = std::to_string (value.s64le());
        return true;
    // Other types leave the text unset: the attribute is dropped, but reading goes on.
    default:
        return true;
    }
}

// Reads the properties, then the children, each list led by its count; the caller has already read
// the node's name. After false the node may be partly filled.
bool readBody (ByteCursor& cursor, XmlNode& node, int depth, XmlTreeCharge& tree)
{
    const auto properties = compressedInteger (cursor);
    // The smallest property takes 3 bytes: a one-letter name, its zero and a size byte of 0. A
    // count the bytes left cannot hold is refused before the loop.
    if (!properties || *properties < 0 || (std::uint64_t)*properties > cursor.remaining() / 3)
        return false;
    for (std::int64_t i = 0; i < *properties; ++i)
    {
        auto name = zeroEndedName (cursor);
        if (!name || name->empty())
            return false;
        std::optional<std::string> text;
        if (!readValue (cursor, text))
            return false;
        if (text && !tree.appendAttribute (node, std::move (*name), std::move (*text)))
            return false;
    }

    const auto children = compressedInteger (cursor);
    // A child with a one-letter name takes at least 4 bytes: the letter, its zero and two counts
    // of 0.
    if (!children || *children < 0 || (std::uint64_t)*children > cursor.remaining() / 4)
        return false;
    for (std::int64_t i = 0; i < *children; ++i)
    {
        // The root is depth 1, so a node at depth 64 may have properties but no children.
        if (depth + 1 > tracktionMaxBinaryDepth)
            return false;
        auto name = zeroEndedName (cursor);
        if (!name)
            return false;
        XmlNode child;
        child.name = std::move (*name);
        // The child is read in full before it is moved into its parent; a refused append ends the
        // read as a defect does.
        if (!readBody (cursor, child, depth + 1, tree) || !tree.appendChild (node, std::move (child)))
            return false;
    }
    return cursor.ok();
}

// The position must not lie past the end of the text, where compare throws; a rest shorter than
// the wanted text simply does not match.
bool startsAt (const std::string& text, std::size_t position, const char* what)
{
    return text.compare (position, std::strlen (what), what) == 0;
}

// Leaves out surrogates, U+FFFE, U+FFFF and the control characters below U+0020 other than tab,
// line feed and carriage return.
bool isAllowedCodePoint (std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// -1 marks the end of the digits; letters count only when hex is set.
int digitValue (char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isWhiteSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

XmlLoadResult readTracktionBinaryEdit (const void* bytes, std::size_t length)
{
    XmlLoadResult result;
    ByteCursor cursor (bytes, length);
    // The length 5 is given because the view would otherwise end before the zero byte.
    if (length <= 4 || !cursor.startsWith (std::string_view ("EDIT\0", 5)))
    {
        result.errors.push_back (invalidBinary);
        return result;
    }
    // These bytes are the root's own name and its zero, so the cursor now stands at the root's
    // property count.
    cursor.skip (5);
    XmlNode root;
    root.name = "EDIT";
    // Children of a few bytes each take a hundred times that as a tree: its memory is counted.
    XmlTreeCharge tree (binaryTreeLimit (length));
    // Bytes left over after the root count as a defect.
    if (!readBody (cursor, root, 1, tree) || !cursor.atEnd())
    {
        result.errors.push_back (invalidBinary);
        return result;
    }
    tree.keepForRead();
    result.root = std::move (root);
    return result;
}

void cleanCharacterReferences (std::string& text)
{
    if (text.size() < 2 || text.find ("&#") == std::string::npos)
        return;
    std::string out;
    out.reserve (text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        const bool comment = startsAt (text, i, "<!--");
        if (comment || startsAt (text, i, "<![CDATA["))
        {
            const auto opener = comment ? 4 : 9;
            // The search starts behind the opener, so the dashes of "<!--" are not taken for part
            // of the end. An unclosed section runs to the end of the text.
            const auto close = text.find (comment ? "-->" : "]]>", i + opener);
            const auto end = close == std::string::npos ? text.size() : close + 3;
            out.append (text, i, end - i);
            i = end;
            continue;
        }
        if (startsAt (text, i, "&#"))
        {
            std::size_t j = i + 2;
            const bool hex = j < text.size() && (text[j] == 'x' || text[j] == 'X');
            if (hex)
                ++j;
            std::uint32_t value = 0;
            std::size_t digits = 0;
            // The value is held at 0x110000, one above the last code point, so a long run of
            // digits cannot overflow and still counts as not allowed.
            for (; j < text.size() && digitValue (text[j], hex) >= 0; ++j, ++digits)
                value = std::min<std::uint32_t> (value * (hex ? 16 : 10) + (std::uint32_t)digitValue (text[j], hex),
                                                 0x110000);
            if (digits == 0 || j >= text.size() || text[j] != ';')
            {
                out.append (text, i, std::string::npos);
                break;
            }
            // "&#9;" is copied as it stands, while "&#x1;" becomes the three UTF-8 bytes of
            // U+FFFD.
            if (isAllowedCodePoint (value))
                out.append (text, i, j + 1 - i);
            else
                out += "\xEF\xBF\xBD";
            i = j + 1;
            continue;
        }
        out += text[i++];
    }
    text = std::move (out);
}

std::string prepareTracktionEditText (const void* bytes, std::size_t length)
{
    std::string text (static_cast<const char*> (bytes), length);
    // "base64:" opening an attribute name is not a name the parser takes.
    walkInsideTags (text, [] (std::string& tagText, std::size_t i) -> std::size_t
    {
        if (i > 0 && isWhiteSpace (tagText[i - 1]) && startsAt (tagText, i, "base64:"))
        {
            // Index 6 is the colon. One character replaces another, so the text keeps its length.
            tagText[i + 6] = '_';
            return 7;
        }
        return 1;
    });
    return text;
}

XmlLoadResult loadTracktionEditTree (const void* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0)
        return {};
    // This test comes before the repairs, which are meant for text and could change binary data.
    if (length >= 5 && std::memcmp (bytes, "EDIT\0", 5) == 0)
        return readTracktionBinaryEdit (bytes, length);
    auto text = prepareTracktionEditText (bytes, length);
    cleanCharacterReferences (text);
    return parseXmlBytes (text.data(), text.size());
}

} // namespace sarnik
