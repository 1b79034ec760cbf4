/*
 * Collects the locators into sortable entries, orders them by time and then moves the finished
 * markers out. The number parsed from a time serves only the ordering; the marker keeps the
 * original text.
 */
#include "Core/Readers/Ableton/AbletonLocators.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <algorithm>
#include <optional>
#include <string>

namespace sarnik
{
namespace
{
struct TimedMarker
{
    std::string time;
    std::optional<double> number;
    XmlNode marker;
};

// Numbers are compared by value because text order would put "10" before "9": the times "x", "10",
// "9" come out as 9, 10, x. A readable number precedes any unreadable text, which keeps the order
// consistent across mixed entries.
bool comesBefore (const TimedMarker& a, const TimedMarker& b)
{
    if (a.number.has_value() && b.number.has_value())
        return *a.number < *b.number;
    if (a.number.has_value() != b.number.has_value())
        return a.number.has_value();
    return a.time < b.time;
}
} // namespace

std::vector<XmlNode> readAbletonLocators (const XmlNode& liveSet, std::vector<ImportFinding>& findings)
{
    std::vector<TimedMarker> timed;
    const auto* locators = xmlChildAtPath (&liveSet, {"Locators", "Locators"});
    const auto children = xmlChildrenNamed (locators, "Locator");
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        // The index in the finding starts at 0 and counts every Locator, including those left out
        // before. A missing name, in contrast, only leaves out the attribute.
        const auto* time = findValueAttribute (xmlFirstChild (children[i], "Time"));
        if (time == nullptr)
        {
            findings.push_back (
                {"marker_ohne_position", "Locator " + std::to_string (i) + " ohne Position ausgelassen", 1});
            continue;
        }
        XmlAttributes attributes{{"time", *time}};
        if (const auto* name = findValueAttribute (xmlFirstChild (children[i], "Name")))
            attributes.emplace_back ("name", *name);
        timed.push_back ({*time, parseNumberText (*time), makeXmlNode ("Marker", std::move (attributes), {})});
    }

    std::stable_sort (timed.begin(), timed.end(), comesBefore);
    std::vector<XmlNode> markers;
    markers.reserve (timed.size());
    for (auto& entry : timed)
        markers.push_back (XmlNode::move (entry.marker));
    return markers;
}

} // namespace sarnik
