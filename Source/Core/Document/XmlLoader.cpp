#include "Core/Document/XmlLoader.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <unordered_set>
#include <utility>

namespace sarnik
{
namespace
{
const char* const noBytesMessage = "Keine XML-Bytes";
const char* const badCharacterMessage = "Ungueltiges UTF-8 oder verbotenes XML-Zeichen";
const char* const badReferenceMessage = "Unbekannte oder verbotene Ersetzung";
const char* const unreadablePrefix = "XML nicht lesbar: ";
const char* const secondRootMessage = "Mehr als ein Wurzelelement";
const char* const topLevelNodeMessage = "Nicht erlaubter XML-Knoten vor der Wurzel";
const char* const noRootMessage = "Kein Wurzelelement";
const char* const tooDeepMessage = "XML zu tief verschachtelt";
const char* const badNameMessage = "Nicht erlaubter XML-Name";
const char* const badAttributeMessage = "Nicht erlaubtes XML-Attribut";
const char* const duplicateAttributeMessage = "Doppeltes XML-Attribut";
const char* const badNodeMessage = "Nicht erlaubter XML-Knoten";
const char* const mixedContentMessage = "Gemischter Inhalt";

XmlLoadResult failure (std::string message)
{
    XmlLoadResult result;
    result.errors.push_back (std::move (message));
    return result;
}

bool isXmlCharacter (std::uint32_t c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isContinuation (unsigned char b)
{
    return b >= 0x80 && b <= 0xBF;
}

/** Eight bytes at a time: true when none has the high bit set or lies below 0x20,
    so that every one of them is an XML character on its own. */
inline bool isPlainAsciiWord (const unsigned char* p)
{
    std::uint64_t word;
    std::memcpy (&word, p, sizeof word);
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    // (word - 0x20 in every byte) & ~word has a high bit where some byte is below 0x20.
    const std::uint64_t below20 = (word - 0x20u * ones) & ~word & highBits;
    return ((word & highBits) | below20) == 0;
}

/** Every byte sequence is UTF-8 and every code point an XML 1.0 character. */
bool passesCharacterCheck (std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*> (text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;

    while (i < n)
    {
        // Project files are mostly printable ASCII: skip it a word at a time.
        while (n - i >= 8 && isPlainAsciiWord (p + i))
            i += 8;

        if (i >= n)
            break;

        const unsigned char lead = p[i];

        if (lead < 0x80)
        {
            if (lead < 0x20 && lead != 0x09 && lead != 0x0A && lead != 0x0D)
                return false;

            ++i;
            continue;
        }

        std::uint32_t value = 0;
        std::size_t extra = 0;
        std::uint32_t minimum = 0;

        if (lead >= 0xC2 && lead <= 0xDF)
        {
            value = lead & 0x1Fu;
            extra = 1;
            minimum = 0x80;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            value = lead & 0x0Fu;
            extra = 2;
            minimum = 0x800;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            value = lead & 0x07u;
            extra = 3;
            minimum = 0x10000;
        }
        else
        {
            return false;
        }

        if (extra > n - i - 1)
            return false;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            if (! isContinuation (p[i + k]))
                return false;
            value = (value << 6) | (p[i + k] & 0x3Fu);
        }

        if (value < minimum || ! isXmlCharacter (value))
            return false;

        i += extra + 1;
    }

    return true;
}

bool startsWith (std::string_view text, std::size_t at, std::string_view prefix)
{
    return text.size() - at >= prefix.size() && text.compare (at, prefix.size(), prefix) == 0;
}

int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/** Length of the entity or character reference at 'at' (which holds '&'), or 0 when it is not allowed. */
std::size_t allowedReferenceLength (std::string_view text, std::size_t at)
{
    for (std::string_view named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (startsWith (text, at, named))
            return named.size();

    if (! startsWith (text, at, "&#"))
        return 0;

    std::size_t i = at + 2;
    int base = 10;
    if (i < text.size() && (text[i] == 'x' || text[i] == 'X'))
    {
        base = 16;
        ++i;
    }

    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i)
    {
        const int digit = base == 16 ? hexValue (text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            break;
        value = value * (std::uint32_t) base + (std::uint32_t) digit;
        if (value > 0x10FFFF)
            return 0;
        ++digits;
    }

    if (digits == 0 || i >= text.size() || text[i] != ';' || ! isXmlCharacter (value))
        return 0;

    return i + 1 - at;
}

/** Position of the next 'c' at or after 'from', or the text's size when there is none. */
std::size_t nextByte (std::string_view text, std::size_t from, char c)
{
    if (from >= text.size())
        return text.size();

    const void* found = std::memchr (text.data() + from, c, text.size() - from);
    return found != nullptr ? static_cast<std::size_t> (static_cast<const char*> (found) - text.data()) : text.size();
}

/** Only the five predefined entities and character references of XML characters;
    comments and CDATA sections are passed over whole. Blind to any other context.
    Both "<!--" and "<![CDATA[" begin with "<!", and '!' is rare outside them, so the
    scan jumps from '!' to '!' and from '&' to '&' instead of looking at every byte. */
bool passesReferenceCheck (std::string_view text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::size_t nextAmpersand = nextByte (text, 0, '&');
    std::size_t nextBang = nextByte (text, 0, '!');

    while (i < n)
    {
        if (nextBang < nextAmpersand)
        {
            // Scanning never resumes right after a '<', so the '<' before this '!' lies at or after i.
            const std::size_t lessThan = nextBang - 1;

            if (nextBang > i && text[lessThan] == '<' && startsWith (text, lessThan, "<!--"))
            {
                const auto end = text.find ("-->", lessThan + 4);
                if (end == std::string_view::npos)
                    return false;
                i = end + 3;
            }
            else if (nextBang > i && text[lessThan] == '<' && startsWith (text, lessThan, "<![CDATA["))
            {
                const auto end = text.find ("]]>", lessThan + 9);
                if (end == std::string_view::npos)
                    return false;
                i = end + 3;
            }
            else
            {
                nextBang = nextByte (text, nextBang + 1, '!');
                continue;
            }

            // The comment or CDATA section may have held more of both.
            if (nextAmpersand < i)
                nextAmpersand = nextByte (text, i, '&');
            nextBang = nextByte (text, i, '!');
            continue;
        }

        if (nextAmpersand >= n)
            return true;

        const auto length = allowedReferenceLength (text, nextAmpersand);
        if (length == 0)
            return false;

        i = nextAmpersand + length;
        if (nextBang < i)
            nextBang = nextByte (text, i, '!');
        nextAmpersand = nextByte (text, i, '&');
    }

    return true;
}

/** Names are short: a plain loop beats a library search here. */
bool holdsColon (std::string_view name)
{
    for (const char c : name)
        if (c == ':')
            return true;

    return false;
}

bool isXmlWhitespace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/** Converts one element at 'depth' into 'out'; returns the message of the first fault, or null. */
const char* convertElement (const pugi::xml_node& element, int depth, XmlNode& out)
{
    // Checked before descending, so the recursion never goes deeper than the limit.
    if (depth > maxXmlDepth)
        return tooDeepMessage;

    out.name = element.name();
    if (holdsColon (out.name))
        return badNameMessage;

    // Both lists are allocated once at their final size. The attributes of an ordinary
    // element are gathered on the way, so that pugixml's list is walked only once.
    constexpr std::size_t gatheredLimit = 16;
    std::array<pugi::xml_attribute_struct*, gatheredLimit> gathered; // only the first attributeCount are set
    std::size_t attributeCount = 0;
    for (auto attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
    {
        if (attributeCount < gatheredLimit)
            gathered[attributeCount] = attribute.internal_object();
        ++attributeCount;
    }

    std::size_t elementCount = 0;
    for (auto child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            ++elementCount;

    out.attributes.reserve (attributeCount);
    out.children.reserve (elementCount);

    // Linear duplicate search for ordinary elements; a set once an element has many attributes.
    constexpr std::size_t linearLimit = 32;
    std::unordered_set<std::string_view> seenNames;

    pugi::xml_attribute attribute;
    for (std::size_t index = 0; index < attributeCount; ++index)
    {
        attribute = index < gatheredLimit ? pugi::xml_attribute (gathered[index]) : attribute.next_attribute();

        const std::string_view attributeName (attribute.name());
        if (attributeName == "xmlns" || holdsColon (attributeName))
            return badAttributeMessage;

        bool duplicate = false;
        if (out.attributes.size() < linearLimit)
        {
            for (const auto& existing : out.attributes)
                if (std::string_view (existing.first) == attributeName)
                {
                    duplicate = true;
                    break;
                }
        }
        else
        {
            if (seenNames.empty())
                for (auto earlier = element.first_attribute(); earlier != attribute; earlier = earlier.next_attribute())
                    seenNames.insert (earlier.name());
            duplicate = ! seenNames.insert (attributeName).second;
        }

        if (duplicate)
            return duplicateAttributeMessage;

        out.attributes.emplace_back (std::piecewise_construct, std::forward_as_tuple (attributeName),
                                     std::forward_as_tuple (attribute.value()));
    }

    std::string textBuffer;
    for (auto child = element.first_child(); child; child = child.next_sibling())
    {
        switch (child.type())
        {
            case pugi::node_element:
            {
                // Converted in place: the list was reserved for every element child.
                auto& converted = out.children.emplace_back();
                if (const char* message = convertElement (child, depth + 1, converted))
                    return message;
                break;
            }
            case pugi::node_pcdata:
            case pugi::node_cdata:
                textBuffer += child.value();
                break;
            case pugi::node_comment:
                break;
            default:
                return badNodeMessage;
        }
    }

    if (! out.children.empty())
    {
        for (char c : textBuffer)
            if (! isXmlWhitespace (c))
                return mixedContentMessage;
    }
    else
    {
        out.text = std::move (textBuffer);
    }

    return nullptr;
}

/** Everything after the character check. */
XmlLoadResult parseCheckedText (std::string_view text)
{
    if (! passesReferenceCheck (text))
        return failure (badReferenceMessage);

    pugi::xml_document document;
    const auto parsed = document.load_buffer (text.data(), text.size(), pugi::parse_full, pugi::encoding_utf8);
    if (! parsed)
        return failure (std::string (unreadablePrefix) + parsed.description());

    pugi::xml_node rootElement;
    for (auto node = document.first_child(); node; node = node.next_sibling())
    {
        switch (node.type())
        {
            case pugi::node_element:
                if (rootElement)
                    return failure (secondRootMessage);
                rootElement = node;
                break;
            case pugi::node_declaration:
            case pugi::node_comment:
                break;
            default:
                return failure (topLevelNodeMessage);
        }
    }

    if (! rootElement)
        return failure (noRootMessage);

    XmlLoadResult result;
    if (const char* message = convertElement (rootElement, 1, result.root.emplace()))
        return failure (message);

    return result;
}
} // namespace

XmlLoadResult parseXmlBytes (const void* bytes, std::size_t length)
{
    if (bytes == nullptr && length > 0)
        return failure (noBytesMessage);

    std::string_view text;
    if (bytes != nullptr)
        text = std::string_view (static_cast<const char*> (bytes), length);

    if (text.size() > 2 && std::memcmp (text.data(), "\xEF\xBB\xBF", 3) == 0)
        text.remove_prefix (3);

    if (! passesCharacterCheck (text))
        return failure (badCharacterMessage);

    return parseCheckedText (text);
}

XmlLoadResult parseXmlText (std::string_view text)
{
    if (! passesCharacterCheck (text))
        return failure (badCharacterMessage);

    return parseCheckedText (text);
}

} // namespace sarnik
