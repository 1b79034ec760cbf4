#include "Core/Readers/Audition/AuditionXmp.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLoader.h"

#include <cstring>

namespace sarnik
{
namespace
{
bool startsAt (const std::string& text, std::size_t position, const char* what)
{
    return text.compare (position, std::strlen (what), what) == 0;
}

std::string childText (const XmlNode& node, std::string_view name)
{
    const auto* child = findChild (node, name);
    return child == nullptr ? std::string() : child->text;
}
} // namespace

std::string cleanXmpText (std::string_view input)
{
    std::string text (input);
    for (std::size_t from = 0; from + 9 <= text.size();)
    {
        const auto open = text.find ("<?xpacket", from);
        if (open == std::string::npos)
            break;
        const auto close = text.find ("?>", open);
        if (close == std::string::npos)
            break;
        std::fill (text.begin() + (std::ptrdiff_t)open, text.begin() + (std::ptrdiff_t)close + 2, ' ');
        from = close + 2;
    }

    enum class State
    {
        text,
        comment,
        data,
        instruction,
        tag,
        doubleQuoted,
        singleQuoted
    };
    auto state = State::text;
    std::size_t i = 0;
    while (i < text.size())
    {
        switch (state)
        {
        case State::text:
            if (startsAt (text, i, "<!--"))
                state = State::comment, i += 4;
            else if (startsAt (text, i, "<![CDATA["))
                state = State::data, i += 9;
            else if (startsAt (text, i, "<?"))
                state = State::instruction, i += 2;
            else if (text[i] == '<')
                state = State::tag, ++i;
            else
                ++i;
            break;
        case State::comment:
            if (startsAt (text, i, "-->"))
                state = State::text, i += 3;
            else
                ++i;
            break;
        case State::data:
            if (startsAt (text, i, "]]>"))
                state = State::text, i += 3;
            else
                ++i;
            break;
        case State::instruction:
            if (startsAt (text, i, "?>"))
                state = State::text, i += 2;
            else
                ++i;
            break;
        case State::tag:
            if (text[i] == '>')
                state = State::text;
            else if (text[i] == '"')
                state = State::doubleQuoted;
            else if (text[i] == '\'')
                state = State::singleQuoted;
            else if (text[i] == ':')
                text[i] = '_';
            ++i;
            break;
        case State::doubleQuoted:
            if (text[i++] == '"')
                state = State::tag;
            break;
        case State::singleQuoted:
            if (text[i++] == '\'')
                state = State::tag;
            break;
        }
    }
    return text;
}

void collectElementsNamed (const XmlNode& element, std::string_view name, std::vector<const XmlNode*>& out)
{
    if (element.name == name)
        out.push_back (&element);
    for (const auto& child : element.children)
        collectElementsNamed (child, name, out);
}

std::optional<std::int64_t> readXmpFrameRate (const XmlNode& trackEntry)
{
    const auto* rate = findChild (trackEntry, "xmpDM_frameRate");
    if (rate == nullptr)
        return std::nullopt;
    const std::string_view text (rate->text);
    if (text.size() < 2 || text[0] != 'f')
        return std::nullopt;
    auto digits = text.substr (1);
    const bool negative = digits[0] == '-';
    if (negative)
        digits.remove_prefix (1);
    if (digits.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9' || value > (INT64_MAX - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative || value <= 0)
        return std::nullopt;
    return value;
}

AuditionMarkerSet readAuditionXmpMarkers (std::string_view text)
{
    AuditionMarkerSet set;
    const auto cleaned = cleanXmpText (text);
    const auto loaded = parseXmlText (cleaned);
    if (!loaded.root)
    {
        set.readable = false;
        return set;
    }
    const auto& root = *loaded.root;
    std::vector<const XmlNode*> containers;
    if (root.name == "xmpDM_Tracks")
        containers.push_back (&root);
    for (const auto& child : root.children)
        collectElementsNamed (child, "xmpDM_Tracks", containers);

    for (const auto* container : containers)
    {
        const auto* bag = findChild (*container, "rdf_Bag");
        if (bag == nullptr)
            continue;
        for (const auto& track : bag->children)
        {
            if (track.name != "rdf_li")
                continue;
            const auto* holder = findChild (track, "xmpDM_markers");
            if (holder == nullptr)
                continue;
            const auto rate = readXmpFrameRate (track);
            const auto* sequence = findChild (*holder, "rdf_Seq");
            std::vector<const XmlNode*> entries;
            if (sequence != nullptr)
                for (const auto& entry : sequence->children)
                    if (entry.name == "rdf_li")
                        entries.push_back (&entry);
            if (!rate)
            {
                set.unknownUnitCount += (std::int64_t)entries.size();
                continue;
            }
            for (const auto* entry : entries)
            {
                if (findChild (*entry, "xmpDM_duration") != nullptr)
                {
                    ++set.rangeCount;
                    continue;
                }
                const auto* startNode = findChild (*entry, "xmpDM_startTime");
                const auto start = startNode == nullptr ? std::nullopt : parseNumberText (startNode->text);
                if (!start || *start < 0.0)
                {
                    ++set.unknownUnitCount;
                    continue;
                }
                set.markers.push_back ({*start / (double)*rate, childText (*entry, "xmpDM_name")});
            }
        }
    }
    return set;
}

} // namespace sarnik
