#include "Core/Formats/XmlElementText.h"

#include <array>
#include <charconv>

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
    return byte < 128 && plain[byte];
}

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

void appendElement (std::string& out, const juce::XmlElement& element, int indentation, const XmlListTexts* lists)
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
    const auto attributeIndentation = (std::size_t) (indentation + tag.length() + 1);
    int lineLength = 0;
    for (int i = 0, count = element.getNumAttributes(); i < count; ++i)
    {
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
            appendListText (out, *list, indentation + 2);
            lastWasText = false;
            continue;
        }
        if (! lastWasText)
            out += newLine;
        appendElement (out, *child, lastWasText ? 0 : indentation + 2, lists);
        lastWasText = false;
    }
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

void XmlListText::open (std::string_view tag)
{
    if (! text.empty())
        text += newLine;
    text += '<';
    text += tag;
    tagLength = tag.size();
    lineLength = 0;
}

void XmlListText::attribute (std::string_view name, std::string_view value)
{
    if (lineLength > lineWrapLength)
    {
        text += newLine;
        text.append (tagLength + 1, ' ');
        lineLength = 0;
    }
    const auto start = text.size();
    text.push_back (' ');
    text += name;
    text += "=\"";
    appendEscaped (text, value, true);
    text.push_back ('"');
    lineLength += (int) (text.size() - start);
}

void XmlListText::close()
{
    text += "/>";
}

void XmlListTexts::add (juce::XmlElement& parent, XmlListText&& list)
{
    if (list.text.empty())
        return;
    parent.createNewChildElement (listMarkTag())->setAttribute ("list", (int) texts.size());
    texts.push_back (std::move (list.text));
    list = {};
}

const std::string* XmlListTexts::textOf (const juce::XmlElement& element) const
{
    if (! element.hasTagName (listMarkTag()))
        return nullptr;
    const auto index = element.getIntAttribute ("list", -1);
    return index >= 0 && (std::size_t) index < texts.size() ? &texts[(std::size_t) index] : nullptr;
}

std::string xmlElementText (const juce::XmlElement& root, std::size_t expectedSize, const XmlListTexts* lists)
{
    std::string out;
    out.reserve (expectedSize);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    out += newLine;
    out += newLine;
    appendElement (out, root, 0, lists);
    out += newLine;
    return out;
}

} // namespace sarnik
