/*
 * Builds the plugin block of a REAPER track as text, along with the envelope blocks that plugin
 * parameters and track automation share. writeReaperTrackFx picks the timeline's plugin records by
 * track key, sorts them by position and hands them to writeReaperFxChain, which writes each plugin
 * with the automation lanes that drive it. A list of flags parallel to the track's automation
 * remembers which lanes found their plugin; the leftover device lanes become omissions. Counts,
 * notices and omissions collect in the ProjectWriteResult, which also receives pointers to the
 * records, so the timeline must outlive any use of them.
 */
#include "Core/Export/Writers/Reaper/ReaperTrackFx.h"

#include "Core/Export/PluginDefaults.h"
#include "Core/Export/PluginStates/ReaperPluginChunk.h"
#include "Core/Export/Writers/Reaper/ReaperProjectText.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
/** A new FXID: 32 upper-case hex digits of a random identifier, without dashes. */
std::string newFxId()
{
    return juce::Uuid().toString().toUpperCase().toStdString();
}

void appendLine (std::string& out, std::string_view indent, std::string_view text)
{
    out += indent;
    out += text;
    out += reaperLineEnd;
}
std::string translated (const char* text)
{
    return juce::translate (text).toStdString();
}

/** Whether the lane aims at a parameter of the device in that position. */
bool drivesDevice (const ExportAutomation& automation, std::int32_t position)
{
    // A lane without points is neither written nor reported. One with a negative parameter index
    // is not written either, but omitUnplacedLanes still names it.
    return automation.parameter == "device" && automation.devicePosition == position && automation.parameterIndex >= 0
           && ! automation.points.empty();
}

/** The PARMENV blocks of the lanes that drive the plugin at the position; values 0 to 1 as the plugin takes them. */
void appendParameterEnvelopes (std::string& out, const ExportTrack& track, std::int32_t position,
                               const TempoMap& tempo, std::vector<bool>& placed, ProjectWriteResult& result)
{
    for (std::size_t i = 0; i < track.automation.size(); ++i)
    {
        const auto& automation = track.automation[i];
        if (placed[i] || ! drivesDevice (automation, position))
            continue;
        // Marked before writing, so a second record at the same position does not get the lane
        // again and omitUnplacedLanes does not report it, even when all its points turn out
        // invalid.
        placed[i] = true;
        const auto written = appendReaperEnvelope (
            out, "      ", "PARMENV " + std::to_string (automation.parameterIndex) + " 0 1 0.5", automation, tempo,
            [] (double value, bool& limited)
            {
                // appendReaperEnvelope has already dropped values that are not finite, so the
                // clamp sees plain numbers: 1.2 becomes 1 and -0.1 becomes 0.
                limited = limited || value < 0.0 || value > 1.0;
                return std::clamp (value, 0.0, 1.0);
            });
        if (written.points > 0)
            ++result.automationLanesWritten;
        if (written.invalid)
            result.omissions.push_back (
                {automation.laneName (track.name), translated ("Automation point has an invalid position or value"), {}});
    }
}

/** Each device lane not written with its plugin, named in the omissions. */
void omitUnplacedLanes (const ExportTrack* track, const std::vector<bool>& placed, ProjectWriteResult& result)
{
    // A chain written without a track has no lanes to report.
    if (track == nullptr)
        return;
    for (std::size_t i = 0; i < track->automation.size(); ++i)
        if (! placed[i] && track->automation[i].parameter == "device" && ! track->automation[i].points.empty())
            result.omissions.push_back ({track->automation[i].laneName (track->name),
                                         translated ("Device parameter automation was not exported"), {}});
}
} // namespace

ReaperEnvelopeWritten appendReaperEnvelope (std::string& out, std::string_view indent, const std::string& header,
                                            const ExportAutomation& automation, const TempoMap& tempo,
                                            const std::function<double (double, bool&)>& value)
{
    ReaperEnvelopeWritten written;
    // The block's own lines sit two spaces deeper than its opening and closing lines.
    const auto inner = std::string (indent) + "  ";
    appendLine (out, indent, "<" + header);
    for (const char* fixed : {"ACT 1 -1", "VIS 1 1 1", "LANEHEIGHT 0 0", "ARM 0", "DEFSHAPE 0 -1 -1"})
        appendLine (out, inner, fixed);
    for (const auto& point : automation.points)
    {
        // Points are stored in beats but written in seconds, so the tempo map must be the one the
        // rest of the project is written with, or automation drifts from the items.
        const double seconds = tempo.secondsAt (point.beat);
        if (! std::isfinite (seconds) || ! std::isfinite (point.value))
        {
            // A bad point is skipped and the rest of the lane is kept; the flag lets the caller
            // report the lane once, however many points were dropped.
            written.invalid = true;
            continue;
        }
        const double reaperValue = value (point.value, written.limited);
        // The last field is the point's shape: 1 holds the value until the next point, 0 runs to
        // it in a straight line.
        appendLine (out, inner, "PT " + formatReaperNumber (seconds) + " " + formatReaperNumber (reaperValue)
                                    + (point.hold ? " 1" : " 0"));
        ++written.points;
    }
    appendLine (out, indent, ">");
    return written;
}

void refuseReaperDevice (const PluginStateRecord& record, const std::string& trackName, const std::string& reason,
                         ProjectWriteResult& result)
{
    result.pluginsOmitted += 1;
    // Keeps the address of the record, not a copy.
    result.pluginsRefused.push_back (&record);
    result.omissions.push_back ({record.name.empty() ? trackName : record.name, reason,
                                 trackName.empty() ? std::string() : "track " + trackName});
}

std::string writeReaperFxChain (const std::vector<const PluginStateRecord*>& records, ProjectWriteResult& result,
                                const std::string& trackName, std::string_view block, const ExportTrack* track,
                                const TempoMap* tempo)
{
    // Without a track the list is empty, which is fine because neither reader of it touches it
    // then.
    std::vector<bool> placed (track != nullptr ? track->automation.size() : 0, false);
    std::string out;
    // The block is opened before it is known whether a plugin can be written; if none can, the
    // whole text is discarded at the end.
    appendLine (out, "    ", "<" + std::string (block));
    for (const char* fixed : {"SHOW 0", "LASTSEL 0", "DOCKED 0"})
        appendLine (out, "      ", fixed);
    int written = 0;
    for (const auto* record : records)
    {
        // A record that arrives with an omission reason was already ruled out, so no chunk is
        // tried for it.
        if (! record->omission.empty())
        {
            refuseReaperDevice (*record, trackName, record->omission, result);
            continue;
        }
        ReaperPluginChunk chunk;
        if (! reaperPluginChunk (*record, chunk))
        {
            refuseReaperDevice (*record, trackName, chunk.error, result);
            continue;
        }
        // An unknown enabled state is written as active and counted in pluginsAssumedEnabled
        // further down.
        const bool bypassed = record->enabled.has_value() && ! *record->enabled;
        appendLine (out, "      ", bypassed ? "BYPASS 1 0 0" : "BYPASS 0 0 0");
        // The header opens the plugin's own block, which the ">" after the state lines closes.
        appendLine (out, "      ", chunk.header);
        // Only whole lines are written; trailing text without a line feed is dropped.
        for (std::size_t at = 0;;)
        {
            const auto end = chunk.stateText.find ('\n', at);
            if (end == std::string::npos)
                break;
            appendLine (out, "        ", std::string_view (chunk.stateText).substr (at, end - at));
            at = end + 1;
        }
        appendLine (out, "      ", ">");
        appendLine (out, "      ", "FLOATPOS 0 0 0 0");
        appendLine (out, "      ", "FXID {" + newFxId() + "}");
        // Lanes at the position of an export instrument stay unplaced here and are reported at the
        // end, unless another record with that position takes them.
        if (track != nullptr && tempo != nullptr && ! record->isExportInstrument)
            appendParameterEnvelopes (out, *track, record->position, *tempo, placed, result);
        appendLine (out, "      ", "WAK 0 0");
        ++result.pluginsWritten;
        result.pluginsHeld.push_back (record);
        ++written;
        if (! record->enabled.has_value())
            ++result.pluginsAssumedEnabled;
        if (playsWithDefaults (*record))
            result.notices.push_back (defaultSettingsNotice (*record, trackName));
    }
    // Must come before the early return, so that lanes are reported even when every plugin was
    // refused and no block results.
    omitUnplacedLanes (track, placed, result);
    if (written == 0)
        return {};
    appendLine (out, "    ", ">");
    return out;
}

std::string writeReaperTrackFx (const ExportTrack& track, const ExportTimeline& timeline, ProjectWriteResult& result,
                                std::string_view block, const TempoMap* tempo)
{
    std::vector<const PluginStateRecord*> records;
    for (const auto& record : timeline.pluginStates)
        if (record.trackKey == track.id)
            records.push_back (&record);
    if (records.empty())
    {
        // With no plugins there is nothing to attach to, so every device lane that has points is
        // reported.
        omitUnplacedLanes (&track, std::vector<bool> (track.automation.size(), false), result);
        return {};
    }
    // The stable sort keeps records with equal positions in the timeline's order.
    std::stable_sort (records.begin(), records.end(),
                      [] (const auto* a, const auto* b) { return a->position < b->position; });
    // A caller that already holds a tempo map saves building it again for every track.
    if (tempo != nullptr)
        return writeReaperFxChain (records, result, track.name, block, &track, tempo);
    const auto ownTempo = buildTempoMap (timeline.tempo, timeline.tempoChanges);
    return writeReaperFxChain (records, result, track.name, block, &track, &ownTempo);
}

} // namespace sarnik
