#include "Core/Formats/XmlLoader.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlTreeCharge.h"

#include "Core/Platform/MemoryBudget.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Formats/Utf8.h"

#include <pugixml.hpp>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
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
const char* const tooManyElementsPrefix = "Zu viele XML-Elemente: mehr als ";
const char* const tooManyAttributesPrefix = "Zu viele XML-Attribute: mehr als ";

// What a tree takes, with the allocator's share: ours for every element and attribute,
// and pugixml's beside it while the one is converted into the other. Measured by the
// allocator on Live sets, our tree takes some 145 bytes an element and 66 an attribute,
// its names and short values included, pugixml's 64 and 40: these charges lie above
// that, for the elements that hold a text of their own.
constexpr std::uint64_t xmlTreeElementBytes = 200;
constexpr std::uint64_t xmlTreeAttributeBytes = 100;
constexpr std::uint64_t pugiElementBytes = 100;
constexpr std::uint64_t pugiAttributeBytes = 50;
// Texts and values longer than this (plugin states, mostly) are counted at what they take.
constexpr std::size_t longTextLength = 256;
// What the two trees are charged per byte of a real project file's text: 7.6 for large
// Live sets, up to 11 for small ones and DAWproject files.
constexpr std::uint64_t xmlParseBytesPerTextByte = 12;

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

/** The length of the UTF-8 sequence of one XML 1.0 character that begins at p[i],
    i < n; 0 when none begins there. */
std::size_t characterLengthAt (const unsigned char* p, std::size_t i, std::size_t n)
{
    const unsigned char lead = p[i];

    if (lead < 0x80)
        return lead < 0x20 && lead != 0x09 && lead != 0x0A && lead != 0x0D ? 0 : 1;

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
        return 0;
    }

    if (extra > n - i - 1)
        return 0;

    for (std::size_t k = 1; k <= extra; ++k)
    {
        if (! isContinuation (p[i + k]))
            return 0;
        value = (value << 6) | (p[i + k] & 0x3Fu);
    }

    if (value < minimum || ! isXmlCharacter (value))
        return 0;

    return extra + 1;
}

/** Upper bounds of the elements and attributes a text holds: every '<' not directly
    followed by '/', and every '='. */
struct MarkupCounts
{
    std::size_t opened = 0;
    std::size_t equals = 0;
};

/** What one pass over the text finds: its markup counts, and whether every byte
    sequence is UTF-8 and every code point an XML 1.0 character. */
struct TextScan
{
    MarkupCounts counts;
    bool charactersPass = true;
};

#if defined(__SSE2__)
/** The sum of the 16 bytes. */
inline std::size_t sumOfBytes (__m128i bytes)
{
    const __m128i sums = _mm_sad_epu8 (bytes, _mm_setzero_si128());
    return (std::size_t) _mm_cvtsi128_si32 (sums) + (std::size_t) _mm_extract_epi16 (sums, 4);
}
#endif

/** The counts and the character check in one pass, so that a large text is read from
    memory once for both. Counting goes on to the end after a bad character: the
    budget's message comes first. */
TextScan scanText (std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*> (text.data());
    const std::size_t n = text.size();
    TextScan scan;
    auto& counts = scan.counts;

    // Every character before checkedTo is checked; a byte that is not plain ASCII, tab or
    // line break begins a character there, unless it lies inside one checked before.
    std::size_t checkedTo = 0;
    const auto checkFrom = [&] (std::size_t at)
    {
        if (at < checkedTo)
            return;
        const auto length = characterLengthAt (p, at, n);
        if (length == 0)
            scan.charactersPass = false;
        checkedTo = at + length;
    };

    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i less = _mm_set1_epi8 ('<');
    const __m128i slash = _mm_set1_epi8 ('/');
    const __m128i equals = _mm_set1_epi8 ('=');
    const __m128i space = _mm_set1_epi8 (0x20);
    const __m128i tab = _mm_set1_epi8 ('\t');
    const __m128i lineFeed = _mm_set1_epi8 ('\n');
    const __m128i carriageReturn = _mm_set1_epi8 ('\r');
    while (n - i > 16)
    {
        // Counted per byte lane, and summed up before a lane can overflow. Each block is
        // compared with the one a byte further on, so that a '<' at the end of a block
        // sees the byte after it.
        __m128i opened = _mm_setzero_si128();
        __m128i assigned = _mm_setzero_si128();
        for (int block = 0; block < 255 && n - i > 16; ++block, i += 16)
        {
            const __m128i here = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p + i));
            const __m128i next = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p + i + 1));
            // A match is all ones, that is -1: subtracting it counts one.
            opened = _mm_sub_epi8 (opened, _mm_andnot_si128 (_mm_cmpeq_epi8 (next, slash), _mm_cmpeq_epi8 (here, less)));
            assigned = _mm_sub_epi8 (assigned, _mm_cmpeq_epi8 (here, equals));

            if (scan.charactersPass)
            {
                // Signed: bytes with the high bit set count as below 0x20 too.
                const __m128i low = _mm_cmplt_epi8 (here, space);
                const __m128i breaks = _mm_or_si128 (_mm_cmpeq_epi8 (here, lineFeed), _mm_cmpeq_epi8 (here, carriageReturn));
                const __m128i allowed = _mm_or_si128 (_mm_cmpeq_epi8 (here, tab), breaks);
                for (auto mask = (unsigned) _mm_movemask_epi8 (_mm_andnot_si128 (allowed, low));
                     mask != 0 && scan.charactersPass; mask &= mask - 1)
                    checkFrom (i + (std::size_t) __builtin_ctz (mask));
            }
        }
        counts.opened += sumOfBytes (opened);
        counts.equals += sumOfBytes (assigned);
    }
#endif
    for (; i < n; ++i)
    {
        counts.opened += p[i] == '<' && (i + 1 == n || p[i + 1] != '/') ? 1 : 0;
        counts.equals += p[i] == '=' ? 1 : 0;
        if (scan.charactersPass && (p[i] < 0x20 || p[i] >= 0x80))
            checkFrom (i);
    }
    return scan;
}

/** The message of counts beyond the budget, or empty. */
std::string budgetMessage (const MarkupCounts& counts, const XmlBudget& budget)
{
    if (counts.opened > budget.elements)
        return tooManyElementsPrefix + std::to_string (budget.elements);
    if (counts.equals > budget.attributes)
        return tooManyAttributesPrefix + std::to_string (budget.attributes);
    return {};
}

bool startsWith (std::string_view text, std::size_t at, std::string_view prefix)
{
    return text.size() - at >= prefix.size() && text.compare (at, prefix.size(), prefix) == 0;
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
        const int digit = base == 16 ? hexDigitValue (text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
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

/** Position of the next '&' or '!' at or after 'from', or the text's size when there is none. */
std::size_t nextReferenceMark (std::string_view text, std::size_t from)
{
    const auto* p = reinterpret_cast<const unsigned char*> (text.data());
    const std::size_t n = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i ampersand = _mm_set1_epi8 ('&');
    const __m128i bang = _mm_set1_epi8 ('!');
    for (; i < n && n - i >= 16; i += 16)
    {
        const __m128i block = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p + i));
        const int mask = _mm_movemask_epi8 (_mm_or_si128 (_mm_cmpeq_epi8 (block, ampersand), _mm_cmpeq_epi8 (block, bang)));
        if (mask != 0)
            return i + (std::size_t) __builtin_ctz ((unsigned) mask);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == '&' || p[i] == '!')
            return i;
    return n;
}

/** Only the five predefined entities and character references of XML characters;
    comments and CDATA sections are passed over whole. Blind to any other context.
    Both "<!--" and "<![CDATA[" begin with "<!", and '!' is rare outside them, so the
    scan jumps from one '&' or '!' to the next instead of looking at every byte, both
    found in one pass over the text. */
bool passesReferenceCheck (std::string_view text)
{
    const std::size_t n = text.size();
    // Where the text after the last reference or section begins.
    std::size_t from = 0;

    for (std::size_t at = nextReferenceMark (text, 0); at < n; at = nextReferenceMark (text, std::max (at + 1, from)))
    {
        if (text[at] == '&')
        {
            const auto length = allowedReferenceLength (text, at);
            if (length == 0)
                return false;
            from = at + length;
            continue;
        }

        // A section begins with the '<' before the '!', which must lie after the last one.
        if (at == from || text[at - 1] != '<')
            continue;

        std::string_view close;
        std::size_t searchFrom = 0;
        if (startsWith (text, at - 1, "<!--"))
        {
            close = "-->";
            searchFrom = at + 3;
        }
        else if (startsWith (text, at - 1, "<![CDATA["))
        {
            close = "]]>";
            searchFrom = at + 8;
        }
        else
        {
            continue;
        }

        const auto end = text.find (close, searchFrom);
        if (end == std::string_view::npos)
            return false;
        from = end + 3;
    }

    return true;
}

/** Length of a name and whether it holds ':', found in the same pass. */
inline std::size_t scanName (const char* name, bool& holdsColon)
{
    std::size_t length = 0;
    bool colon = false;
    for (; name[length] != 0; ++length)
        colon |= name[length] == ':';

    holdsColon = colon;
    return length;
}

bool isXmlWhitespace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isWhitespaceOnly (const char* text)
{
    for (; *text != 0; ++text)
        if (! isXmlWhitespace (*text))
            return false;

    return true;
}

/** What one element's conversion borrows from the walk around it: the element children
    of the elements being converted, one level after the other, and the attributes of
    the element at hand. Kept per walk, so that their storage is reused. */
struct ConvertScratch
{
    std::vector<pugi::xml_node> children;
    std::vector<std::pair<const char*, const char*>> attributes;
    /** What the long texts and values converted so far take, beyond the charge per
        element and attribute. */
    std::uint64_t longTextBytes = 0;
};

/** Counts a text or value too long for the charge per element and attribute. */
void countLongText (ConvertScratch& scratch, const std::string& text)
{
    if (text.capacity() > longTextLength)
        scratch.longTextBytes += heapBlockBytes ((std::uint64_t) text.capacity() + 1);
}

/** The element children of a converted head, which start at `first` in the scratch list;
    `fault` is the message of a node after them that ends the conversion, or null. */
struct ChildList
{
    std::size_t first = 0;
    std::size_t count = 0;
    const char* fault = nullptr;
};

/** The element's name, attributes and text into 'out', its element children into the
    scratch list, in one walk over pugixml's lists each (every step there is a call into
    the library); returns the message of the first fault, or null. */
const char* convertHead (const pugi::xml_node& element, XmlNode& out, ConvertScratch& scratch, ChildList& children)
{
    bool colon = false;
    const char* const rawName = element.name();
    const std::size_t nameLength = scanName (rawName, colon);
    if (colon)
        return badNameMessage;

    out.name.assign (rawName, nameLength);

    auto& raw = scratch.attributes;
    raw.clear();
    for (auto attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
        raw.emplace_back (attribute.name(), attribute.value());

    // Text is gathered only while no element child is met; beside element children it
    // may only be whitespace, and is dropped.
    children.first = scratch.children.size();
    bool nonWhitespace = false;
    for (auto child = element.first_child(); child; child = child.next_sibling())
    {
        const auto type = child.type();
        if (type == pugi::node_element)
        {
            if (scratch.children.size() == children.first)
            {
                nonWhitespace = ! isWhitespaceOnly (out.text.c_str());
                out.text.clear();
            }
            scratch.children.push_back (child);
        }
        else if (type == pugi::node_pcdata || type == pugi::node_cdata)
        {
            if (scratch.children.size() == children.first)
                out.text += child.value();
            else if (! nonWhitespace)
                nonWhitespace = ! isWhitespaceOnly (child.value());
        }
        else if (type != pugi::node_comment)
        {
            // The children before it are converted first: their faults come first.
            children.fault = badNodeMessage;
            break;
        }
    }
    children.count = scratch.children.size() - children.first;
    countLongText (scratch, out.text);
    if (children.fault == nullptr && nonWhitespace)
        children.fault = mixedContentMessage;

    out.attributes.reserve (raw.size());
    out.children.reserve (children.count);
    // A long list of children is megabytes of fresh memory, filled one by one here.
    WorkerPool::touchPages (out.children.data(), children.count * sizeof (XmlNode));

    const auto leaveChildren = [&] (const char* message)
    {
        scratch.children.resize (children.first);
        return message;
    };

    // Linear duplicate search for ordinary elements; a set once an element has many attributes.
    constexpr std::size_t linearLimit = 32;
    std::unordered_set<std::string_view> seenNames;

    for (const auto& [rawAttributeName, rawValue] : raw)
    {
        const std::string_view attributeName (rawAttributeName, scanName (rawAttributeName, colon));
        if (colon || attributeName == "xmlns")
            return leaveChildren (badAttributeMessage);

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
                for (const auto& existing : out.attributes)
                    seenNames.insert (existing.first);
            duplicate = ! seenNames.insert (attributeName).second;
        }

        if (duplicate)
            return leaveChildren (duplicateAttributeMessage);

        const std::string_view value (rawValue);
        out.attributes.emplace_back (std::piecewise_construct, std::forward_as_tuple (attributeName),
                                     std::forward_as_tuple (value.data(),
                                                            utf8CutPoint (value.data(), value.size(), maxXmlValueBytes)));
        countLongText (scratch, out.attributes.back().second);
    }

    return nullptr;
}

/** The element children of a converted head, each to convertChild (child, slot) with
    its slot in out.children, in order; then the fault the head found after them. The
    scratch list is left as it was before the head. Returns the message of the first
    fault, or null. */
template <typename ConvertChild>
const char* convertBody (const ChildList& children, XmlNode& out, ConvertScratch& scratch,
                         ConvertChild&& convertChild)
{
    const char* message = nullptr;
    // By index: the children's own conversions append to the list and may move it.
    for (std::size_t i = 0; i < children.count && message == nullptr; ++i)
    {
        // Converted in place: the list was reserved for every element child.
        auto& converted = out.children.emplace_back();
        message = convertChild (scratch.children[children.first + i], converted);
    }

    scratch.children.resize (children.first);
    return message != nullptr ? message : children.fault;
}

/** Converts one element at 'depth' into 'out'; returns the message of the first fault, or null. */
const char* convertElement (const pugi::xml_node& element, int depth, XmlNode& out, ConvertScratch& scratch)
{
    // Checked before descending, so the recursion never goes deeper than the limit.
    if (depth > maxXmlDepth)
        return tooDeepMessage;

    ChildList children;
    if (const char* message = convertHead (element, out, scratch, children))
        return message;

    return convertBody (children, out, scratch,
                        [depth, &scratch] (const pugi::xml_node& child, XmlNode& converted)
                        { return convertElement (child, depth + 1, converted, scratch); });
}

// Large documents: the upper elements are converted in order and every subtree
// below them that is small enough is left for the helper threads, each to be
// converted into its reserved slot. Only a document without faults profits, so
// at the first fault anywhere the whole tree is converted again in order, which
// finds exactly the fault the ordered walk meets first.

/** Element siblings, one after the other, left for the helpers: a list of a hundred
    thousand small events is handed over in a few dozen pieces, not one by one. */
struct PendingElement
{
    pugi::xml_node node; // the first of them
    int depth = 0;
    XmlNode* out = nullptr; // the slot of the first; the others' follow it
    std::size_t count = 1;
    std::ptrdiff_t span = 0; // bytes of text, about
};

/** Where the text of an element child ends, about: where the next element sibling begins. */
std::ptrdiff_t elementEnd (const pugi::xml_node& child, std::ptrdiff_t parentEnd)
{
    for (auto next = child.next_sibling(); next; next = next.next_sibling())
        if (next.type() == pugi::node_element)
        {
            const auto offset = next.offset_debug();
            return offset >= 0 ? offset : parentEnd;
        }

    return parentEnd;
}

/** As convertElement, but subtrees of at most splitSpan bytes are appended to 'pending'
    in document order instead of being converted; neighbours join one entry of at most
    pieceSpan bytes. */
const char* convertUpperElement (const pugi::xml_node& element, int depth, XmlNode& out, std::ptrdiff_t end,
                                 std::ptrdiff_t splitSpan, std::ptrdiff_t pieceSpan,
                                 std::vector<PendingElement>& pending, ConvertScratch& scratch)
{
    if (depth > maxXmlDepth)
        return tooDeepMessage;

    ChildList children;
    if (const char* message = convertHead (element, out, scratch, children))
        return message;

    return convertBody (children, out, scratch,
                        [&] (const pugi::xml_node& child, XmlNode& converted) -> const char*
                        {
                            const auto start = child.offset_debug();
                            const auto childEnd = elementEnd (child, end);
                            const auto span = start >= 0 ? childEnd - start : 0;
                            if (span > splitSpan && child.first_child())
                                return convertUpperElement (child, depth + 1, converted, childEnd, splitSpan,
                                                            pieceSpan, pending, scratch);

                            if (! pending.empty())
                            {
                                auto& last = pending.back();
                                if (last.depth == depth + 1 && last.out + last.count == &converted
                                    && last.span + span <= pieceSpan)
                                {
                                    ++last.count;
                                    last.span += span;
                                    return nullptr;
                                }
                            }
                            pending.push_back ({ child, depth + 1, &converted, 1, span });
                            return nullptr;
                        });
}

/** The tree of a large document through the helper threads; false at any fault,
    with 'out' then left partly converted. */
bool convertSpread (const pugi::xml_node& rootElement, std::size_t textSize, XmlNode& out, std::uint64_t& longTextBytes)
{
    const auto size = (std::ptrdiff_t) textSize;
    // Runs of neighbouring subtrees of about equal size, four per thread, the caller's
    // own included: on a busy machine a thread that is held up leaves its later runs to
    // the others instead of holding up the whole load.
    const auto runCount = ((std::ptrdiff_t) WorkerPool::helperCount() + 1) * 4;
    const auto target = std::max<std::ptrdiff_t> (size / runCount, 1);

    std::vector<PendingElement> pending;
    ConvertScratch upperScratch;
    if (convertUpperElement (rootElement, 1, out, size, std::max<std::ptrdiff_t> (size / 64, 1),
                             std::max<std::ptrdiff_t> (target / 4, 1), pending, upperScratch)
        != nullptr)
        return false;

    std::vector<std::size_t> firsts { 0 };
    std::ptrdiff_t runSpan = 0;
    for (std::size_t i = 0; i < pending.size(); ++i)
    {
        runSpan += pending[i].span;
        if (runSpan >= target && i + 1 < pending.size())
        {
            firsts.push_back (i + 1);
            runSpan = 0;
        }
    }
    firsts.push_back (pending.size());

    const std::size_t runs = firsts.size() - 1;
    std::vector<char> failed (runs, 0);
    std::vector<std::uint64_t> longTexts (runs, 0);
    WorkerPool::parallelFor (runs,
                                  [&] (std::size_t run)
                                  {
                                      try
                                      {
                                          ConvertScratch scratch;
                                          for (std::size_t i = firsts[run]; i < firsts[run + 1]; ++i)
                                          {
                                              const auto& element = pending[i];
                                              auto node = element.node;
                                              for (std::size_t k = 0; k < element.count; ++k)
                                              {
                                                  // The slots follow the element siblings; other nodes have none.
                                                  if (k > 0)
                                                      do
                                                          node = node.next_sibling();
                                                      while (node && node.type() != pugi::node_element);
                                                  if (! node || convertElement (node, element.depth, element.out[k], scratch) != nullptr)
                                                  {
                                                      failed[run] = 1;
                                                      return;
                                                  }
                                              }
                                          }
                                          longTexts[run] = scratch.longTextBytes;
                                      }
                                      catch (...)
                                      {
                                          // Out of memory, say: the ordered walk meets it again and hands it on.
                                          failed[run] = 1;
                                      }
                                  });

    longTextBytes = upperScratch.longTextBytes;
    for (const auto bytes : longTexts)
        longTextBytes += bytes;
    return std::find (failed.begin(), failed.end(), 1) == failed.end();
}

/** Every check, pugixml's parse and the conversion. With `writable` (the text's own
    bytes, which the caller needs no more), pugixml parses in them instead of a copy,
    once the checks are done, for it overwrites them. */
XmlLoadResult parseCheckedText (std::string_view text, const XmlBudget& budget, char* writable = nullptr)
{
    // Before anything is built, so that a text beyond the budget claims nothing.
    const auto scan = scanText (text);
    const auto& counts = scan.counts;
    if (auto message = budgetMessage (counts, budget); ! message.empty())
        return failure (std::move (message));

    // Our tree is held against the read's memory for as long as the read runs, pugixml's
    // (and its copy of the text) while the parse runs: side by side, reads wait for room,
    // for both at once.
    const auto treeBytes = counts.opened * xmlTreeElementBytes + counts.equals * xmlTreeAttributeBytes;
    const auto parseBytes = counts.opened * pugiElementBytes + counts.equals * pugiAttributeBytes
                            + (writable != nullptr ? 0 : text.size());
    auto& memory = MemoryBudget::current();
    const MemoryBudget::Claim claim (memory, treeBytes + parseBytes);
    auto treeGrant = memory.take (treeBytes);
    const auto parseGrant = memory.take (parseBytes);

    const bool large = WorkerPool::shares (text.size(), ShareSize::xmlTextBytes) >= 2;
    if (! scan.charactersPass)
        return failure (badCharacterMessage);

    bool referencesPass = true;
    std::shared_ptr<WorkerBatch> checks;
    if (large && writable == nullptr)
    {
        // Checked on a helper while pugixml parses a copy: the check only reads the
        // text, and pugixml copes with any bytes. Its answer still comes first.
        checks = WorkerPool::start (1, [text, &referencesPass] (std::size_t)
                                    { referencesPass = passesReferenceCheck (text); });
    }
    else
    {
        // Bytes parsed in place are checked here, however large: checked on the helpers,
        // they would lie in the helpers' caches as pugixml writes into them, and that
        // slows the parse by more than the helpers save.
        if (! passesReferenceCheck (text))
            return failure (badReferenceMessage);
    }

    pugi::xml_document document;
    const auto parsed = writable != nullptr
                            ? document.load_buffer_inplace (writable, text.size(), pugi::parse_full, pugi::encoding_utf8)
                            : document.load_buffer (text.data(), text.size(), pugi::parse_full, pugi::encoding_utf8);

    if (checks != nullptr)
    {
        WorkerPool::collect (checks.get());
        if (! referencesPass)
            return failure (badReferenceMessage);
    }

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

    // The long texts are held once they are counted; the claim made for the text covers
    // them as a rule, as they are copies of it.
    const auto keepTree = [&] (std::uint64_t longTextBytes)
    {
        treeGrant.join (memory.take (longTextBytes));
        MemoryBudget::keepForRead (std::move (treeGrant));
    };
    if (large)
    {
        XmlLoadResult spread;
        std::uint64_t longTextBytes = 0;
        if (convertSpread (rootElement, text.size(), spread.root.emplace(), longTextBytes))
        {
            keepTree (longTextBytes);
            return spread;
        }
    }

    XmlLoadResult result;
    ConvertScratch scratch;
    if (const char* message = convertElement (rootElement, 1, result.root.emplace(), scratch))
        return failure (message);

    keepTree (scratch.longTextBytes);
    return result;
}
} // namespace

std::uint64_t xmlParseClaim (std::uint64_t textBytes, const XmlBudget& budget)
{
    const auto most = budget.elements * (xmlTreeElementBytes + pugiElementBytes)
                      + budget.attributes * (xmlTreeAttributeBytes + pugiAttributeBytes);
    return std::min<std::uint64_t> (most, textBytes * xmlParseBytesPerTextByte);
}

XmlLoadResult parseXmlBytes (const void* bytes, std::size_t length, const XmlBudget& budget)
{
    if (bytes == nullptr && length > 0)
        return failure (noBytesMessage);

    std::string_view text;
    if (bytes != nullptr)
        text = std::string_view (static_cast<const char*> (bytes), length);

    if (text.size() > 2 && std::memcmp (text.data(), "\xEF\xBB\xBF", 3) == 0)
        text.remove_prefix (3);

    return parseCheckedText (text, budget);
}

XmlLoadResult parseOwnedXmlBytes (std::vector<std::uint8_t>& bytes, const XmlBudget& budget)
{
    auto* const writable = reinterpret_cast<char*> (bytes.data());
    std::string_view text (writable, bytes.size());
    const bool byteOrderMark = text.size() > 2 && std::memcmp (text.data(), "\xEF\xBB\xBF", 3) == 0;
    if (byteOrderMark)
        text.remove_prefix (3);

    if (text.empty())
        return parseCheckedText (text, budget);

    return parseCheckedText (text, budget, writable + (byteOrderMark ? 3 : 0));
}

XmlLoadResult parseXmlText (std::string_view text, const XmlBudget& budget)
{
    return parseCheckedText (text, budget);
}

} // namespace sarnik
