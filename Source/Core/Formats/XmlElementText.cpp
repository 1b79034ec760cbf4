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

void appendEscaped (std::string& out, const juce::String& text, bool changeNewLines)
{
    auto t = text.getCharPointer();
    for (;;)
    {
        const auto character = (juce::uint32) t.getAndAdvance();
        if (character == 0)
            return;
        if (character < 128 && plain[character])
        {
            out.push_back ((char) character);
            continue;
        }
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
}

void appendRaw (std::string& out, const juce::String& text)
{
    out.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void appendElement (std::string& out, const juce::XmlElement& element, int indentation)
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
        if (! lastWasText)
            out += newLine;
        appendElement (out, *child, lastWasText ? 0 : indentation + 2);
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

std::string xmlElementText (const juce::XmlElement& root, std::size_t expectedSize)
{
    std::string out;
    out.reserve (expectedSize);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    out += newLine;
    out += newLine;
    appendElement (out, root, 0);
    out += newLine;
    return out;
}

} // namespace sarnik
