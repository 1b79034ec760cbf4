// A ruler of seconds for arrangements without a usable bar grid, and whether
// its labels are exact.

#include "App/ProjectDetail/ProjectDetails.h"

#include "Core/Analysis/Music/MusicalTime.h"

#include <cmath>

namespace sarnik
{
namespace
{
// Draws a ruler with one line per second across the arrangement. buildSecondsGrid converts a
// second to ticks, barLineTimes places the lines and secondsLabel names them; a refusal comes back
// as a reason code that refusalText words for the user. The limit of 200000 lines, about 55 hours,
// keeps a tiny step from filling the memory.
constexpr double maxSecondLines = 200000.0;

/** One note per reason the lines were refused. */
juce::String refusalText (const std::string& reason)
{
    if (reason == "kein_tempo")
        return juce::translate ("no bar grid: no tempo");
    if (reason == "keine_laenge")
        return juce::translate ("no bar grid: the arrangement has no length");
    return juce::translate ("no bar grid: too many bars");
}
} // namespace

ListOutcome<std::int64_t> barLineTimes (double step, std::int64_t length)
{
    // Rejects NaN and infinity as well as zero and negative steps, with which the loop below would
    // not end properly.
    if (! std::isfinite (step) || ! (step > 0))
        return ListOutcome<std::int64_t>::failed ("kein_tempo");
    if (length <= 0)
        return ListOutcome<std::int64_t>::failed ("keine_laenge");
    if ((double) length / step > maxSecondLines)
        return ListOutcome<std::int64_t>::failed ("zu_viele_sekunden");

    std::vector<std::int64_t> positions;
    for (std::int64_t k = 0;; ++k)
    {
        // Multiplies instead of adding up, so rounding errors do not accumulate: a step of 10.4
        // gives 0, 10, 21 and 31. The end is exclusive, so a length of 31 stops after 21.
        const auto position = roundHalfAway ((double) k * step);
        if (! position.has_value() || *position >= (double) length)
            break;
        positions.push_back ((std::int64_t) *position);
    }
    return ListOutcome<std::int64_t>::of (std::move (positions), 1);
}

// 65 gives "1:05" and 3725 gives "1:02:05"; the leading unit is not padded.
juce::String secondsLabel (std::int64_t seconds)
{
    const auto two = [] (std::int64_t value) { return juce::String (value).paddedLeft ('0', 2); };
    if (seconds >= 3600)
        return juce::String (seconds / 3600) + ":" + two ((seconds / 60) % 60) + ":" + two (seconds % 60);
    return juce::String (seconds / 60) + ":" + two (seconds % 60);
}

bool secondsGridAllowed (const ProjectDetailData& data)
{
    // With an automated tempo one fixed step per second cannot be right, so this refuses even if a
    // usable tempo is stored.
    if (data.tempoAutomated)
        return false;
    if (data.tempo.has_value() && positiveNumber (*data.tempo).known)
        return true;
    return data.sourceFormat == "c64" && juce::File (juce::String::fromUTF8 (data.path.c_str())).hasFileExtension ("sid");
}

void ProjectDetails::buildSecondsGrid (const ProjectDetailData& data, bool approximate)
{
    if (! arrangement.hasEnd)
        return;

    // Falls back to 120 when the tempo is absent or not a positive number. The tempo stays text
    // because secondsToTicks takes it that way.
    const std::string tempo = data.tempo.has_value() && positiveNumber (*data.tempo).known ? *data.tempo : "120";
    const auto perSecond = secondsToTicks (1.0, tempo);
    if (! perSecond.known)
        return;

    const auto lines = barLineTimes (perSecond.value, arrangement.endTick);
    if (! lines.ok)
    {
        arrangement.barGridText = refusalText (lines.reason);
        return;
    }

    for (std::size_t n = 0; n < lines.items.size(); ++n)
    {
        BarLine line;
        line.tick = lines.items[n];
        // Lines start at zero without gaps, so the index is the second. Lines are appended, not
        // replaced, which requires barLines to be empty beforehand.
        line.number = (approximate ? "~" : "") + secondsLabel ((std::int64_t) n);
        arrangement.barLines.push_back (line);
    }
    if (! arrangement.barLines.empty())
    {
        arrangement.timeGrid = true;
        arrangement.barGridText.clear();
    }
}

} // namespace sarnik
