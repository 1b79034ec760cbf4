/*
 * Turns an element tree into indented, escaped XML text, with long lists of childless elements
 * kept outside the tree as text made beforehand. XmlListText builds such a list at indentation 0;
 * XmlListTexts::add stores it and leaves a numbered mark in the tree. appendElement walks the tree
 * and, at a mark, either writes the list's lines or notes the offset where they belong.
 * XmlTextStream uses those offsets to weave tree text and lists together while reading. Lists must
 * be added before the text or the stream is made, and the line breaks counted while building feed
 * the stream's total length.
 */
#include "Core/Formats/XmlElementText.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace sarnik
{
namespace
{

constexpr int lineWrapLength = 60;
constexpr const char* newLine = "\r\n";

/** The characters the framework writes as they are; all others become references. */
constexpr std::array<bool, 128> plainCharacters()
{
    std::array<bool, 128> plain {};
    for (int c = 0; c < 128; ++c)
        plain[(std::size_t) c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    for (const char c : std::string_view (" .,;:-()_+=?!$#@[]/|*%~{}'\\"))
        plain[(std::size_t) c] = true;
    return plain;
}

constexpr auto plain = plainCharacters();

bool isPlainByte (unsigned char byte)
{
    // The range test comes first because the table has 128 entries; every byte of a multi-byte
    // UTF-8 character fails it and is decoded instead.
    return byte < 128 && plain[byte];
}

// Writes one character that is not plain. Line ends stay raw when changeNewLines is false, as for
// element text, and become references in attribute values. Other characters take their decimal
// number: a tab gives &#9; and U+00E4 gives &#228;.
void appendEscapedCharacter (std::string& out, juce::uint32 character, bool changeNewLines)
{
    switch (character)
    {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '>': out += "&gt;"; break;
        case '<': out += "&lt;"; break;
        case '\n':
        case '\r':
            if (! changeNewLines)
            {
                out.push_back ((char) character);
                break;
            }
            [[fallthrough]];
        default:
        {
            // Ample room: the highest code point, 1114111, has seven digits.
            char digits[12];
            const auto end = std::to_chars (digits, digits + sizeof (digits), (int) character).ptr;
            out += "&#";
            out.append (digits, end);
            out.push_back (';');
        }
    }
}

void appendEscaped (std::string& out, std::string_view text, bool changeNewLines)
{
    // Runs of plain bytes go out in one append: most texts are numbers and names.
    const auto* bytes = text.data();
    const auto* const end = bytes + text.size();
    while (bytes < end)
    {
        const auto* run = bytes;
        while (bytes < end && isPlainByte ((unsigned char) *bytes))
            ++bytes;
        out.append (run, (std::size_t) (bytes - run));
        if (bytes == end)
            return;
        // Texts hold whole UTF-8 characters, as the framework's strings do.
        juce::CharPointer_UTF8 character (bytes);
        const auto code = (juce::uint32) character.getAndAdvance();
        // A zero character ends the text here, and whatever follows it is dropped.
        if (code == 0)
            return;
        appendEscapedCharacter (out, code, changeNewLines);
        bytes = character.getAddress();
    }
}

void appendEscaped (std::string& out, const juce::String& text, bool changeNewLines)
{
    appendEscaped (out, std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()), changeNewLines);
}

/** The tag of the mark a list leaves in its tree: no element of a real document. */
const juce::Identifier& listMarkTag()
{
    static const juce::Identifier tag ("sarnik-list");
    return tag;
}

/** The list's lines, each on a line of its own at the indentation. */
void appendListText (std::string& out, std::string_view text, int indentation)
{
    // A line end goes before each line and none after the last, so the caller's closing tag adds
    // its own. At indentation 4, two lines <a/> and <b/> become CR LF, four spaces, <a/>, CR LF,
    // four spaces, <b/>. Wrapped attribute lines already hold their tag's spaces and are shifted
    // by the same amount.
    while (! text.empty())
    {
        const auto end = text.find (newLine);
        out += newLine;
        out.append ((std::size_t) indentation, ' ');
        out.append (text.substr (0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix (end + 2);
    }
}

void appendRaw (std::string& out, const juce::String& text)
{
    out.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

using ListPlace = XmlTextStream::ListPlace;

// Writes the element and, by recursion, its children. A null lists treats marks as ordinary
// elements; a non-null places collects the lists' positions instead of writing their text.
void appendElement (std::string& out, const juce::XmlElement& element, int indentation, const XmlListTexts* lists,
                    std::vector<ListPlace>* places)
{
    out.append ((std::size_t) indentation, ' ');
    if (element.isTextElement())
    {
        appendEscaped (out, element.getText(), false);
        return;
    }

    const auto& tag = element.getTagName();
    out.push_back ('<');
    appendRaw (out, tag);
    // Lines up wrapped attributes with the first one: tag "Clip" at indentation 4 gives 9 spaces,
    // the width of the indentation and "<Clip", and each attribute then brings its own leading
    // space.
    const auto attributeIndentation = (std::size_t) (indentation + tag.length() + 1);
    int lineLength = 0;
    for (int i = 0, count = element.getNumAttributes(); i < count; ++i)
    {
        // Tested before an attribute is written, so a line may run past the limit but an attribute
        // is never split. With attributes of 25 bytes the count goes 25, 50, 75, and the fourth
        // one wraps. Tag and indentation are not counted.
        if (lineLength > lineWrapLength)
        {
            out += newLine;
            out.append (attributeIndentation, ' ');
            lineLength = 0;
        }
        const auto start = out.size();
        out.push_back (' ');
        appendRaw (out, element.getAttributeName (i));
        out += "=\"";
        appendEscaped (out, element.getAttributeValue (i), true);
        out.push_back ('"');
        lineLength += (int) (out.size() - start);
    }

    if (element.getFirstChildElement() == nullptr)
    {
        out += "/>";
        return;
    }
    out.push_back ('>');
    bool lastWasText = false;
    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            appendEscaped (out, child->getText(), false);
            lastWasText = true;
            continue;
        }
        if (const auto* list = lists != nullptr ? lists->textOf (*child) : nullptr)
        {
            // The offset stays right because the string only grows at its end, and the walk in
            // document order leaves the places sorted by offset, as read needs them.
            if (places != nullptr)
                places->push_back ({ out.size(), list, indentation + 2 });
            else
                appendListText (out, *list, indentation + 2);
            lastWasText = false;
            continue;
        }
        if (! lastWasText)
            out += newLine;
        // After text the child continues the same line, so it gets no line end and no indentation.
        appendElement (out, *child, lastWasText ? 0 : indentation + 2, lists, places);
        lastWasText = false;
    }
    // A closing tag directly after text stays on that line, so no whitespace is added to the text.
    if (! lastWasText)
    {
        out += newLine;
        out.append ((std::size_t) indentation, ' ');
    }
    out += "</";
    appendRaw (out, tag);
    out.push_back ('>');
}

} // namespace

// Starts an element; the line end goes between elements, never after the last. Each CR LF put into
// the text must also raise lineBreaks, or the stream's total length comes out wrong.
void XmlListText::open (std::string_view tag)
{
    if (! text.empty())
    {
        text += newLine;
        ++lineBreaks;
    }
    text += '<';
    text += tag;
    tagLength = tag.size();
    lineLength = 0;
}

void XmlListText::attribute (std::string_view name, std::string_view value)
{
    const auto start = beginAttribute (name);
    appendEscaped (text, value, true);
    endAttribute (start);
}

void XmlListText::numberAttribute (std::string_view name, std::string_view value)
{
    if (lineLength > lineWrapLength)
    {
        text += newLine;
        text.append (tagLength + 1, ' ');
        ++lineBreaks;
        lineLength = 0;
    }
    // One growth check for the whole attribute: a list holds millions of them.
    const auto start = text.size();
    // The 4 covers the space, the equals sign and the two quotes.
    const auto length = name.size() + value.size() + 4;
    text.resize (start + length);
    auto* out = text.data() + start;
    *out++ = ' ';
    out = std::copy (name.begin(), name.end(), out);
    *out++ = '=';
    *out++ = '"';
    out = std::copy (value.begin(), value.end(), out);
    *out = '"';
    lineLength += (int) length;
}

// Formats into the member buffer, whose storage is reused from call to call; it is separate from
// text, so the view stays valid while text grows.
void XmlListText::numberAttribute (std::string_view name, double value)
{
    number.clear();
    appendNumberPlain (number, value);
    numberAttribute (name, std::string_view (number));
}

void XmlListText::numberElement (std::string_view tag,
                                 std::initializer_list<std::pair<std::string_view, std::string_view>> attributes)
{
    // Room for the longest form, every attribute on a wrapped line; cut to what was written.
    auto room = tag.size() + 5;
    for (const auto& [name, value] : attributes)
        room += tag.size() + 3 + name.size() + value.size() + 4;
    const auto start = text.size();
    text.resize (start + room);
    auto* out = text.data() + start;
    if (start != 0)
    {
        *out++ = '\r';
        *out++ = '\n';
        ++lineBreaks;
    }
    *out++ = '<';
    out = std::copy (tag.begin(), tag.end(), out);
    int line = 0;
    for (const auto& [name, value] : attributes)
    {
        if (line > lineWrapLength)
        {
            *out++ = '\r';
            *out++ = '\n';
            out = std::fill_n (out, tag.size() + 1, ' ');
            ++lineBreaks;
            line = 0;
        }
        *out++ = ' ';
        out = std::copy (name.begin(), name.end(), out);
        *out++ = '=';
        *out++ = '"';
        out = std::copy (value.begin(), value.end(), out);
        *out++ = '"';
        line += (int) (name.size() + value.size() + 4);
    }
    *out++ = '/';
    *out++ = '>';
    // The raw pointer is valid up to here because nothing resizes the text while the element is
    // written.
    text.resize ((std::size_t) (out - text.data()));
    tagLength = tag.size();
    lineLength = line;
}

// Wraps the line if needed and returns where the attribute's leading space stands, so that
// endAttribute can measure the whole attribute after escaping; a "<" in the value counts as four
// bytes.
std::size_t XmlListText::beginAttribute (std::string_view name)
{
    if (lineLength > lineWrapLength)
    {
        text += newLine;
        text.append (tagLength + 1, ' ');
        ++lineBreaks;
        lineLength = 0;
    }
    const auto start = text.size();
    text.push_back (' ');
    text += name;
    text += "=\"";
    return start;
}

void XmlListText::endAttribute (std::size_t start)
{
    text.push_back ('"');
    lineLength += (int) (text.size() - start);
}

void XmlListText::close()
{
    text += "/>";
}

void XmlListTexts::add (juce::XmlElement& parent, XmlListText&& list)
{
    // No mark for an empty list: a parent without other children then still closes with "/>".
    if (list.text.empty())
        return;
    // The mark's number is the index the text gets in the next step, so it must be set before the
    // push. texts and lineBreaks grow together and share that index.
    parent.createNewChildElement (listMarkTag())->setAttribute ("list", (int) texts.size());
    texts.push_back (std::move (list.text));
    lineBreaks.push_back (list.lineBreaks);
    // Resets the counters as well as the text, so the caller can fill the same object again.
    list = {};
}

const std::string* XmlListTexts::textOf (const juce::XmlElement& element) const
{
    if (! element.hasTagName (listMarkTag()))
        return nullptr;
    // A mark carries only a number, so a tree must be written with the same XmlListTexts that
    // marked it. The returned pointer holds only until the next add, which may move the strings.
    const auto index = element.getIntAttribute ("list", -1);
    return index >= 0 && (std::size_t) index < texts.size() ? &texts[(std::size_t) index] : nullptr;
}

namespace
{
std::string documentText (const juce::XmlElement& root, std::size_t expectedSize, const XmlListTexts* lists,
                          std::vector<ListPlace>* places)
{
    std::string out;
    out.reserve (expectedSize);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    out += newLine;
    out += newLine;
    appendElement (out, root, 0, lists, places);
    out += newLine;
    return out;
}
} // namespace

std::string xmlElementText (const juce::XmlElement& root, std::size_t expectedSize, const XmlListTexts* lists)
{
    return documentText (root, expectedSize, lists, nullptr);
}

} // namespace sarnik

namespace sarnik
{

XmlTextStream::XmlTextStream (const juce::XmlElement& root, XmlListTexts listTexts, std::size_t expectedSize)
    : lists (std::move (listTexts))
{
    // Runs after the lists have moved into the member, since the places point at the strings held
    // there.
    text = documentText (root, expectedSize, &lists, &places);
    totalLength = text.size();
    for (const auto& listPlace : places)
    {
        // Each line goes out after a line end and the indentation, in place of its own line end.
        const auto index = (std::size_t) (listPlace.text - lists.texts.data());
        // For <a/> and <b/> at indentation 4 the stored text is 10 bytes with one line break: 10 +
        // 2 + 4 + 1 * 4 = 20, just what read gives out.
        totalLength += listPlace.text->size() + 2 + (std::size_t) listPlace.indentation
                       + lists.lineBreaks[index] * (std::size_t) listPlace.indentation;
    }
}

void XmlTextStream::rewind()
{
    position = 0;
    textPosition = 0;
    place = 0;
    inList = false;
    listRest = {};
    pendingBreak = 0;
    pendingSpaces = 0;
}

// Each turn of the loop copies one piece and moves the state on, so a read may stop anywhere, even
// between CR and LF, and the next one resumes there. Fewer bytes than asked for come back only at
// the end.
int XmlTextStream::read (void* destination, int maxBytes)
{
    auto* out = static_cast<char*> (destination);
    const auto wanted = (std::size_t) std::max (maxBytes, 0);
    std::size_t written = 0;
    while (written < wanted)
    {
        const auto room = wanted - written;
        if (inList)
        {
            if (pendingBreak > 0)
            {
                // With 2 pending this is the CR, with 1 the LF.
                out[written++] = newLine[2 - pendingBreak];
                --pendingBreak;
                continue;
            }
            if (pendingSpaces > 0)
            {
                const auto count = std::min ((std::size_t) pendingSpaces, room);
                std::memset (out + written, ' ', count);
                written += count;
                pendingSpaces -= (int) count;
                continue;
            }
            // The list is done; the next turn goes on with the tree's text from textPosition up to
            // the next place.
            if (listRest.empty())
            {
                inList = false;
                ++place;
                continue;
            }
            // A list's text holds no raw CR but in its line ends (values escape theirs).
            const auto limit = std::min (listRest.size(), room);
            const auto* lineEnd = static_cast<const char*> (std::memchr (listRest.data(), '\r', limit));
            // The count is 0 when an earlier read stopped just before the line end; the turn then
            // only steps over it.
            const auto count = lineEnd != nullptr ? (std::size_t) (lineEnd - listRest.data()) : limit;
            std::memcpy (out + written, listRest.data(), count);
            written += count;
            listRest.remove_prefix (count);
            if (lineEnd != nullptr)
            {
                // The stored CR LF is dropped, and a fresh one followed by the indentation is
                // queued if another line comes.
                listRest.remove_prefix (std::min<std::size_t> (2, listRest.size()));
                if (! listRest.empty())
                {
                    pendingBreak = 2;
                    pendingSpaces = places[place].indentation;
                }
            }
            continue;
        }
        const auto stop = place < places.size() ? places[place].offset : text.size();
        if (textPosition < stop)
        {
            const auto count = std::min (stop - textPosition, room);
            std::memcpy (out + written, text.data() + textPosition, count);
            written += count;
            textPosition += count;
            continue;
        }
        if (place == places.size())
            break;
        inList = true;
        listRest = *places[place].text;
        if (! listRest.empty())
        {
            pendingBreak = 2;
            pendingSpaces = places[place].indentation;
        }
    }
    position += written;
    return (int) written;
}

// Moving forward reads and discards; moving back starts again from the beginning, so its cost
// grows with the target position. Targets outside the text are clamped to its ends.
bool XmlTextStream::setPosition (juce::int64 newPosition)
{
    const auto target = (std::size_t) std::clamp<juce::int64> (newPosition, 0, (juce::int64) totalLength);
    if (target < position)
        rewind();
    char skipped[4096];
    while (position < target)
        if (read (skipped, (int) std::min (sizeof (skipped), target - position)) <= 0)
            return false;
    return true;
}

} // namespace sarnik
