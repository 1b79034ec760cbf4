#include "Core/Export/Writers/Reaper/ReaperProjectWriter.h"

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ReaperRouting.h"
#include "Core/Export/Writers/Reaper/ReaperProjectText.h"
#include "Core/Export/Writers/Reaper/ReaperTrackWriter.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace sarnik
{
namespace
{
std::string translated (const char* text)
{
    return juce::translate (text).toStdString();
}

void appendLine (std::string& out, const std::string& text)
{
    out += text;
    out += reaperLineEnd;
}

/** What the tempo rows say at one beat; a later row overwrites an earlier one. */
struct TempoEntry
{
    OptionalText tempo;
    OptionalText form;
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    bool signature = false;
};

/** A tempo or signature row that gives no point of the envelope. */
void omitTempoChange (ProjectWriteResult& result)
{
    result.omissions.push_back ({"Tempo change", translated ("Tempo change has an invalid position or tempo"), {}});
}

/** One point of the envelope: its beat, the tempo in force there, and its shape and signature code. */
struct EnvelopePoint
{
    double beat = 0.0;
    double bpm = 0.0;
    bool ramp = false;
    std::int64_t signature = 0;
};

/** The envelope's points from the timeline's rows, with the notices and omissions of the ramps and rows. */
std::vector<EnvelopePoint> envelopePoints (const ExportTimeline& timeline, ProjectWriteResult& result)
{
    const auto map = buildExportTempoMap (timeline.tempoChanges, timeline.tempo, false);
    for (std::size_t i = 0; i < map.splitForms.size(); ++i)
        result.notices.push_back (
            translated ("A tempo ramp was split into 32 steps so it plays the same in the target DAW."));
    if (!map.unconvertedForms.empty())
    {
        juce::StringArray origins;
        for (const auto& origin : map.unconvertedForms)
            origins.add (juce::String::fromUTF8 (origin.c_str()));
        result.notices.push_back (
            juce::translate (
                "A tempo ramp with unknown or mixed origins was treated as linear in beats (origins: ORIGINS).")
                .replace ("ORIGINS", origins.joinIntoString (", "))
                .toStdString());
    }
    for (const auto& problem : map.problems)
        result.omissions.push_back ({"Tempo ramp", translated (problem.c_str()), {}});

    std::map<double, TempoEntry> entries;
    for (const auto& point : map.points)
    {
        const auto beat = point.time ? parseNumberText (*point.time) : std::nullopt;
        if (!beat || *beat < 0.0)
        {
            omitTempoChange (result);
            continue;
        }
        auto& entry = entries[*beat];
        if (point.kind == "tempo")
        {
            entry.tempo = point.tempo;
            entry.form = point.form;
        }
        else if (point.kind == "signature")
        {
            entry.numerator = point.numerator;
            entry.denominator = point.denominator;
            entry.signature = true;
        }
    }

    std::vector<EnvelopePoint> points;
    double inForce = timeline.tempo;
    for (const auto& [beat, entry] : entries)
    {
        if (entry.tempo)
        {
            const auto bpm = parseNumberText (*entry.tempo);
            if (!bpm || !(*bpm > 0.0))
            {
                omitTempoChange (result);
                continue;
            }
            inForce = *bpm;
        }
        std::int64_t code = 0;
        if (entry.signature && entry.numerator >= 1 && entry.denominator >= 1 && entry.numerator <= 65535 &&
            entry.denominator <= 65535)
            code = entry.numerator + 65536 * static_cast<std::int64_t> (entry.denominator);
        points.push_back ({beat, inForce, entry.form == "ramp", code});
    }
    return points;
}

/** The map REAPER plays the envelope by: its ramps are linear in time. Every
    position of the file is converted through it, so that everything lands on
    its beat again, also where a ramp of the source was cut into steps. */
TempoMap reaperTempoMap (const ExportTimeline& timeline, const std::vector<EnvelopePoint>& points)
{
    std::vector<TempoChangeRow> rows;
    rows.reserve (points.size());
    for (const auto& point : points)
    {
        TempoChangeRow row;
        row.time = formatNumberPlain (point.beat);
        row.kind = "tempo";
        row.tempo = formatNumberPlain (point.bpm);
        row.form = point.ramp ? "ramp" : "jump";
        row.origin = "reaper";
        rows.push_back (std::move (row));
    }
    return buildTempoMap (timeline.tempo, rows);
}

void writeTempoEnvelope (std::string& out, const std::vector<EnvelopePoint>& points, const TempoMap& tempo,
                         ProjectWriteResult& result)
{
    appendLine (out, "  <TEMPOENVEX");
    appendLine (out, "    ACT 1");
    for (const auto& point : points)
    {
        const double seconds = tempo.secondsAt (point.beat);
        if (!std::isfinite (seconds))
        {
            omitTempoChange (result);
            continue;
        }
        appendLine (out, "    PT " + formatReaperNumber (seconds) + " " + formatReaperNumber (point.bpm) + " " +
                             (point.ramp ? "0" : "1") + " " + std::to_string (point.signature) + " 0");
    }
    appendLine (out, "  >");
}

void writeMarkers (std::string& out, const ExportTimeline& timeline, const TempoMap& tempo, ProjectWriteResult& result)
{
    int number = 0;
    for (const auto& marker : timeline.markers)
    {
        const double seconds = std::isfinite (marker.position) && marker.position >= 0.0
                                   ? tempo.secondsAt (marker.position)
                                   : std::nan ("");
        if (!std::isfinite (seconds))
        {
            result.omissions.push_back (
                {marker.name.empty() ? "Marker" : marker.name, translated ("Marker has an invalid position"), {}});
            continue;
        }
        appendLine (out, "  MARKER " + std::to_string (++number) + " " + formatReaperNumber (seconds) + " " +
                             quoteReaperText (reaperSafeName (marker.name, result.notices, "Marker")) + " 0");
    }
}

/** Per track its folder line: a group opens a folder, the last descendant of groups closes them. */
std::vector<std::string> folderLines (const std::vector<ExportTrack>& tracks, const ExportTrackTree& tree,
                                      ProjectWriteResult& result)
{
    for (const auto index : tree.unresolvedParents)
        result.omissions.push_back ({tracks[static_cast<std::size_t> (index)].name,
                                     translated ("Track was not grouped because its parent is missing or invalid"),
                                     {}});
    for (const auto index : tree.brokenGroups)
        result.omissions.push_back (
            {tracks[static_cast<std::size_t> (index)].name,
             translated ("Group track was written without grouping because its children are not contiguous"),
             {}});

    const auto n = tracks.size();
    std::vector<std::int64_t> lastDescendant (n, -1);
    for (std::size_t i = 0; i < n; ++i)
        // Parents stand before their children, so a walk up never takes more steps than there are tracks.
        for (auto up = tree.parent[i]; up >= 0; up = tree.parent[static_cast<std::size_t> (up)])
            lastDescendant[static_cast<std::size_t> (up)] = static_cast<std::int64_t> (i);
    std::vector<std::int64_t> closing (n, 0);
    for (std::size_t g = 0; g < n; ++g)
        if (tree.contiguousGroup[g] && lastDescendant[g] >= 0)
            closing[static_cast<std::size_t> (lastDescendant[g])] += 1;

    std::vector<std::string> lines (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (tree.contiguousGroup[i])
            lines[i] = "    ISBUS 1 1" + std::string (reaperLineEnd);
        else if (closing[i] > 0)
            lines[i] = "    ISBUS 2 -" + std::to_string (closing[i]) + std::string (reaperLineEnd);
    }
    return lines;
}

std::string routingLines (const ReaperRouting& routing, std::size_t node)
{
    std::string lines;
    for (const auto source : routing.receives[node])
        lines +=
            "    AUXRECV " + std::to_string (source) + " 0 1 0 0 0 0 0 0 -1:U 0 -1 ''" + std::string (reaperLineEnd);
    if (routing.mainSend[node] == 1)
        lines += "    MAINSEND 1 0" + std::string (reaperLineEnd);
    else if (routing.mainSend[node] == 2)
        lines += "    MAINSEND 0 0" + std::string (reaperLineEnd);
    return lines;
}

/** Plugin records that sit on none of the written tracks are left out here. */
void refuseUnplacedPlugins (const ExportTimeline& timeline, const std::vector<ExportTrack>& channelTracks,
                            ProjectWriteResult& result)
{
    for (const auto& record : timeline.pluginStates)
    {
        const auto onKey = [&] (const ExportTrack& track) { return track.id == record.trackKey; };
        if (std::any_of (timeline.tracks.begin(), timeline.tracks.end(), onKey) ||
            std::any_of (channelTracks.begin(), channelTracks.end(), onKey))
            continue;
        result.pluginsOmitted += 1;
        result.omissions.push_back ({record.name.empty() ? "Plugin" : record.name,
                                     record.omission.empty() ? translated ("Track was not exported") : record.omission,
                                     {}});
    }
}

std::string writeFile (const std::string& text, const juce::File& target)
{
    const auto temporary = target.getSiblingFile (target.getFileName() + ".tmp");
    if (temporary.exists())
        temporary.deleteRecursively();
    if (!temporary.replaceWithData (text.data(), text.size()))
    {
        temporary.deleteFile();
        return translated ("The REAPER project file could not be written");
    }
    if (!temporary.moveFileTo (target))
    {
        temporary.deleteFile();
        return translated ("The REAPER project file could not be completed");
    }
    return {};
}
} // namespace

ProjectWriteResult writeReaperExport (const ExportTimeline& timeline, const juce::File& target)
{
    ProjectWriteResult result;
    result.pluginsOmitted = timeline.pluginsLost;
    if (timeline.pluginsLost > 0)
        result.omissions.push_back (
            {"Plugins", translated ("Source project changed or is unavailable; plugins were omitted"), {}});
    if (!timeline.ok || !(timeline.tempo > 0.0) || !std::isfinite (timeline.tempo) || target == juce::File())
    {
        result.error = translated ("The export plan or the target path is invalid");
        return result;
    }

    const bool envelope = timeline.tempoAutomated || timeline.metreAutomated;
    const auto points = envelope ? envelopePoints (timeline, result) : std::vector<EnvelopePoint>{};
    const auto tempo = reaperTempoMap (timeline, points);
    std::string out;
    appendLine (out, "<REAPER_PROJECT 0.1 \"7.0\" 0");
    appendLine (out, "  TEMPO " + formatReaperNumber (timeline.tempo) + " " + std::to_string (timeline.numerator) +
                         " " + std::to_string (timeline.denominator));
    if (envelope)
        writeTempoEnvelope (out, points, tempo, result);
    writeMarkers (out, timeline, tempo, result);

    const auto& tracks = timeline.tracks;
    const auto tree = buildExportTrackTree (tracks);
    const auto folders = folderLines (tracks, tree, result);

    std::vector<ExportTrack> channelTracks;
    std::vector<std::string> masterIds;
    for (const auto& channel : timeline.channels)
    {
        if (channel.role == "master")
            masterIds.push_back (channel.id);
        else
            channelTracks.push_back (exportChannelAsTrack (channel));
    }

    std::vector<ReaperRoute> routes;
    routes.reserve (tracks.size() + channelTracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i)
        routes.push_back ({tracks[i].id, tracks[i].destination, tree.parent[i]});
    for (const auto& track : channelTracks)
        routes.push_back ({track.id, track.destination, -1});
    const auto routing = resolveReaperRouting (routes, masterIds);

    ReaperTrackContext context{timeline, tempo, target.getParentDirectory(), result};
    for (std::size_t i = 0; i < tracks.size(); ++i)
        writeReaperTrack (out, tracks[i], context, folders[i], routingLines (routing, i));
    for (std::size_t i = 0; i < channelTracks.size(); ++i)
        writeReaperTrack (out, channelTracks[i], context, {}, routingLines (routing, tracks.size() + i));

    refuseUnplacedPlugins (timeline, channelTracks, result);

    result.omissions.insert (result.omissions.end(), timeline.omissions.begin(), timeline.omissions.end());
    result.notices.insert (result.notices.end(), timeline.notices.begin(), timeline.notices.end());
    const auto lostBeyondOne = timeline.pluginsLost > 0 ? timeline.pluginsLost - 1 : 0;
    result.itemsOmitted = static_cast<std::int32_t> (result.omissions.size()) + lostBeyondOne - result.pluginsOmitted;
    appendLine (out, ">");

    result.error = writeFile (out, target);
    return result;
}

} // namespace sarnik
