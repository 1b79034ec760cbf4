/*
 * Rescales the times of a project tree in place, once the arrangement's unit and the tempo have
 * been found fit. A single recursion hands the unit in force from parent to child: a node's own
 * position is judged by the unit from above, while its timeUnit or contentTimeUnit decides for
 * what lies below. Units are rewritten on the way down, and audio content ends the descent.
 */
#include "Core/Document/SecondsToBeats.h"

#include "Core/Document/DawSchemaRules.h"
#include "Core/Formats/NumberText.h"

#include <string>

namespace sarnik
{
namespace
{
// The pointer leads into the node's attribute list, so adding an attribute to that node may
// invalidate it.
std::string* findAttributeValue (DawNode& node, std::string_view name)
{
    for (auto& attribute : node.attributes)
        if (attribute.first == name)
            return &attribute.second;

    return nullptr;
}

// The bare name "Point" does not count; something must stand before the suffix.
bool isPointElement (std::string_view name)
{
    constexpr std::string_view suffix = "Point";
    return name.size() > suffix.size() && name.ends_with (suffix);
}

bool hasAudioContent (const DawNode& clip)
{
    return findChild (clip, "Audio") != nullptr || findChild (clip, "Warps") != nullptr;
}
} // namespace

void convertSecondsToBeats (DawNode& project, std::string_view tempoText)
{
    const auto* arrangement = findChild (project, "Arrangement");

    if (arrangement == nullptr)
        return;

    const auto* lanes = findChild (*arrangement, "Lanes");

    if (lanes == nullptr)
        return;

    const auto* timeUnit = findAttribute (*lanes, "timeUnit");

    if (timeUnit == nullptr || *timeUnit != "seconds")
        return;

    const auto tempo = parseNumberText (tempoText);

    // The negated comparison refuses NaN as well. A tempo of 120 gives the factor 2, so a time of
    // 1.5 becomes 3.
    if (!tempo.has_value() || !(*tempo > 0.0))
        return;

    // From the project node down, so that other timelines in seconds (lanes of scenes) are converted too.
    convertNodeToBeats (project, "beats", *tempo / 60.0);
}

void convertNodeToBeats (DawNode& node, std::string_view inherited, double factor)
{
    // A copy: a rewritten timeUnit must not change the unit handed down.
    std::string unit (inherited);
    const std::string_view name = node.name;

    if (isTimelineElement (name))
    {
        if (auto* timeUnit = findAttributeValue (node, "timeUnit"))
        {
            unit = *timeUnit;

            if (*timeUnit == "seconds")
                *timeUnit = "beats";
        }
    }
    else if (name == "Audio")
    {
        return;
    }

    if (inherited == "seconds")
    {
        if (name == "Clip" || name == "Note")
        {
            scaleTimeAttribute (node, "time", factor);
            scaleTimeAttribute (node, "duration", factor);
        }
        else if (name == "Marker" || name == "Warp" || isPointElement (name))
        {
            scaleTimeAttribute (node, "time", factor);
        }
    }

    if (name == "Clip")
    {
        auto* contentTimeUnit = findAttributeValue (node, "contentTimeUnit");
        // A clip's content may differ from its surroundings: in a beats timeline with
        // contentTimeUnit "seconds", time and duration stay while the play and loop values below
        // are scaled.
        unit = contentTimeUnit != nullptr ? *contentTimeUnit : std::string (inherited);

        if (unit == "seconds")
        {
            // Looks at direct children only. Returning here leaves the play and loop values in
            // seconds, in step with the audio they refer to.
            if (hasAudioContent (node))
            {
                // Audio content stays in seconds; say so, as the beats of the clip no longer imply it.
                if (contentTimeUnit == nullptr)
                    node.attributes.emplace_back ("contentTimeUnit", "seconds");

                return;
            }

            scaleTimeAttribute (node, "playStart", factor);
            scaleTimeAttribute (node, "playStop", factor);
            scaleTimeAttribute (node, "loopStart", factor);
            scaleTimeAttribute (node, "loopEnd", factor);

            if (contentTimeUnit != nullptr)
                *contentTimeUnit = "beats";
            else
                node.attributes.emplace_back ("contentTimeUnit", "beats");
        }
    }

    for (auto& child : node.children)
        convertNodeToBeats (child, unit, factor);
}

void scaleTimeAttribute (DawNode& node, std::string_view attributeName, double factor)
{
    // The text is replaced through this pointer, so the attribute keeps its place in the list.
    auto* value = findAttributeValue (node, attributeName);

    if (value == nullptr)
        return;

    const auto parsed = parseNumberText (*value);

    if (!parsed.has_value())
        return;

    if (auto scaled = formatNumberText (*parsed * factor, true))
        *value = std::move (*scaled);
}

} // namespace sarnik
