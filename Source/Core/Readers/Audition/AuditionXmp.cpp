/*
 * Pulls point markers out of an XMP packet. The text is first cleaned so that prefixed names such
 * as "xmpDM:markers" can be looked up as "xmpDM_markers", then parsed, and every track container
 * in the tree is searched for marker lists. Each track's frame rate turns its start times into
 * seconds. Entries that give no marker are counted as ranges or as entries of unknown unit, so the
 * caller can tell what was left out.
 */
#include "Core/Readers/Audition/AuditionXmp.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLoader.h"
#include "Core/Readers/Common/MarkupTags.h"

#include <cstring>

namespace sarnik
{
namespace
{
// A struct field of an entry: Adobe's toolkit writes simple fields as child
// elements, as attributes of the entry (its compact form) or inside a nested
// rdf:Description.
std::optional<std::string> fieldText (const XmlNode& entry, std::string_view name)
{
    // The first form found wins, even when its text is empty; the nested description is consulted
    // last.
    if (const auto* child = findChild (entry, name))
        return child->text;
    if (const auto* value = findAttribute (entry, name))
        return *value;
    if (const auto* description = findChild (entry, "rdf_Description"))
    {
        if (const auto* child = findChild (*description, name))
            return child->text;
        if (const auto* value = findAttribute (*description, name))
            return *value;
    }
    return std::nullopt;
}

/** The element that holds an entry's nested fields: the entry, or its rdf:Description. */
const XmlNode* fieldElement (const XmlNode& entry, std::string_view name)
{
    // Attributes are not tried here, unlike in fieldText, because an attribute cannot hold child
    // elements.
    if (const auto* child = findChild (entry, name))
        return child;
    const auto* description = findChild (entry, "rdf_Description");
    return description == nullptr ? nullptr : findChild (*description, name);
}

// A zero duration marks a point; only a length makes a range.
bool isRange (const XmlNode& entry)
{
    const auto duration = fieldText (entry, "xmpDM_duration");
    if (!duration)
        return false;
    const auto value = parseNumberText (*duration);
    // A duration that is present but cannot be read counts as a range, so the entry is not placed
    // as a point by mistake.
    return !value || *value != 0.0;
}
} // namespace

std::string cleanXmpText (std::string_view input)
{
    std::string text (input);
    // The 9 is the length of "<?xpacket". An instruction without its closing "?>" ends the loop
    // and stays in the text.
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

    // Namespace prefixes in names become part of the name: "xmpDM:tracks" is read as "xmpDM_tracks".
    walkInsideTags (text, [] (std::string& tagText, std::size_t i) -> std::size_t
    {
        if (tagText[i] == ':')
            tagText[i] = '_';
        return 1;
    });
    return text;
}

// Adds matches in document order and keeps searching below a match, so nested ones are found too.
// The pointers refer into the parsed tree, which must outlive the list.
void collectElementsNamed (const XmlNode& element, std::string_view name, std::vector<const XmlNode*>& out)
{
    if (element.name == name)
        out.push_back (&element);
    for (const auto& child : element.children)
        collectElementsNamed (child, name, out);
}

// Expects "f" and a whole number of units per second: "f48000" gives 48000. Zero, negative and
// overflowing numbers and trailing characters give nothing, so the caller never divides by zero.
std::optional<std::int64_t> readXmpFrameRate (const XmlNode& trackEntry)
{
    const auto rate = fieldText (trackEntry, "xmpDM_frameRate");
    if (!rate)
        return std::nullopt;
    const std::string_view text (*rate);
    // Requiring two characters guarantees that digits[0] exists below.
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
    // Only a failed parse marks the set unreadable; a packet without any tracks is a readable,
    // empty set.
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
            const auto* holder = fieldElement (track, "xmpDM_markers");
            if (holder == nullptr)
                continue;
            const auto rate = readXmpFrameRate (track);
            const auto* sequence = findChild (*holder, "rdf_Seq");
            std::vector<const XmlNode*> entries;
            if (sequence != nullptr)
                for (const auto& entry : sequence->children)
                    if (entry.name == "rdf_li")
                        entries.push_back (&entry);
            // Without a rate the start times have no unit, so every entry of this track is counted
            // as unknown, ranges included, and none is examined further.
            if (!rate)
            {
                set.unknownUnitCount += (std::int64_t)entries.size();
                continue;
            }
            for (const auto* entry : entries)
            {
                if (isRange (*entry))
                {
                    ++set.rangeCount;
                    continue;
                }
                const auto startText = fieldText (*entry, "xmpDM_startTime");
                const auto start = startText ? parseNumberText (*startText) : std::nullopt;
                // A missing, unreadable or negative start cannot be placed on the timeline; a
                // start of 0 is valid.
                if (!start || *start < 0.0)
                {
                    ++set.unknownUnitCount;
                    continue;
                }
                auto name = fieldText (*entry, "xmpDM_name").value_or (std::string());
                // A start of 96000 at rate 48000 becomes 2.0 seconds. A marker without a name is
                // kept with an empty one.
                set.markers.push_back ({*start / (double)*rate, std::move (name)});
            }
        }
    }
    return set;
}

} // namespace sarnik
