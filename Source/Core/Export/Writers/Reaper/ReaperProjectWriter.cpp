#include "Core/Export/Writers/Reaper/ReaperProjectWriter.h"

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/FileIntoPlace.h"
#include "Core/Export/ReaperRouting.h"
#include "Core/Export/Writers/Reaper/ReaperProjectText.h"
#include "Core/Export/Writers/Reaper/ReaperTrackFx.h"
#include "Core/Export/Writers/Reaper/ReaperTrackWriter.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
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
    const OptionalText* tempo = nullptr;
    /** The tempo text's number as the course read it; none where unreadable. */
    std::optional<double> bpm;
    const OptionalText* form = nullptr;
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
    const auto map = buildExportTempoCourse (timeline.tempoChanges, timeline.tempo, false);
    for (auto& notice : tempoRampNotices (map))
        result.notices.push_back (std::move (notice));
    for (const auto& problem : map.problems)
        result.omissions.push_back ({"Tempo ramp", translated (problem.c_str()), {}});

    // The rows by beat, in their order within a beat; they come in time order, so
    // a sort is rarely needed, and a list keeps a dense envelope free of a tree insert per row.
    std::vector<std::pair<double, const ExportTempoPoint*>> placed;
    placed.reserve (map.points.size());
    for (const auto& point : map.points)
    {
        const auto beat = point.time;
        if (!beat || *beat < 0.0)
        {
            omitTempoChange (result);
            continue;
        }
        placed.emplace_back (*beat, &point);
    }
    const auto earlier = [] (const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted (placed.begin(), placed.end(), earlier))
        std::stable_sort (placed.begin(), placed.end(), earlier);

    std::vector<EnvelopePoint> points;
    points.reserve (placed.size());
    double inForce = timeline.tempo;
    for (std::size_t first = 0, next = 0; first < placed.size(); first = next)
    {
        // -0 and 0 are one beat, which keeps the first row's value.
        const auto beat = placed[first].first;
        TempoEntry entry;
        // A step's first tempo, where the ramp into it ends.
        std::optional<double> rampEnd;
        for (next = first; next < placed.size() && placed[next].first == beat; ++next)
        {
            const auto& point = *placed[next].second->row;
            if (point.kind == "tempo")
            {
                if (entry.tempo == nullptr && point.tempo)
                    rampEnd = placed[next].second->tempo;
                entry.tempo = &point.tempo;
                entry.bpm = placed[next].second->tempo;
                entry.form = &point.form;
            }
            else if (point.kind == "signature")
            {
                entry.numerator = point.numerator;
                entry.denominator = point.denominator;
                entry.signature = true;
            }
        }
        if (entry.tempo != nullptr && *entry.tempo)
        {
            const auto bpm = entry.bpm;
            if (!bpm || !(*bpm > 0.0))
            {
                omitTempoChange (result);
                continue;
            }
            inForce = *bpm;
            if (beat > 0.0 && rampEnd && *rampEnd > 0.0 && *rampEnd != *bpm && ! points.empty() && points.back().ramp)
                points.push_back ({beat, *rampEnd, false, 0});
        }
        std::int64_t code = 0;
        if (entry.signature && entry.numerator >= 1 && entry.denominator >= 1 && entry.numerator <= 65535 &&
            entry.denominator <= 65535)
            code = entry.numerator + 65536 * static_cast<std::int64_t> (entry.denominator);
        const bool ramp = entry.form != nullptr && *entry.form == "ramp";
        points.push_back ({beat, inForce, ramp, code});
    }
    // Before its first point REAPER plays the envelope's first value, not the TEMPO line's: a course that
    // changes only later starts with its own tempo, held.
    if (points.empty() || points.front().beat > 0.0)
        points.insert (points.begin(), {0.0, timeline.tempo, false, 0});
    return points;
}

/** The map REAPER plays the envelope by: its ramps are linear in time. Every
    position of the file is converted through it, so that everything lands on
    its beat again, also where a ramp of the source was cut into steps. */
TempoMap reaperTempoMap (const ExportTimeline& timeline, const std::vector<EnvelopePoint>& points)
{
    // The numbers themselves: the texts they were read from read back to the same numbers.
    std::vector<TempoMapChange> changes;
    changes.reserve (points.size());
    for (const auto& point : points)
        changes.push_back ({point.beat, point.bpm, point.ramp ? "ramp" : "jump", "reaper"});
    return buildTempoMapOfChanges (timeline.tempo, std::move (changes));
}

void writeTempoEnvelope (std::string& out, const std::vector<EnvelopePoint>& points, const TempoMap& tempo,
                         ProjectWriteResult& result)
{
    // A point's line takes about 40 bytes: the text grows once instead of doubling its way there.
    out.reserve (out.size() + points.size() * 48 + 64);
    appendLine (out, "  <TEMPOENVEX");
    appendLine (out, "    ACT 1");
    std::size_t walked = 0;
    for (const auto& point : points)
    {
        const double seconds = tempo.secondsAt (point.beat, walked);
        if (!std::isfinite (seconds))
        {
            omitTempoChange (result);
            continue;
        }
        out += "    PT ";
        appendNumberPlain (out, seconds);
        out += ' ';
        appendNumberPlain (out, point.bpm);
        out += point.ramp ? " 0 " : " 1 ";
        out += std::to_string (point.signature);
        out += " 0";
        out += reaperLineEnd;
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

/** A send written as the receiving track's AUXRECV line. */
struct Receive
{
    std::size_t source = 0;
    const ExportSend* send = nullptr;
};

/** REAPER's pan of a send, -1 left to 1 right. The 0-to-1 form rounds in its last
    bit, so the value is taken to the 15th decimal: a pan read from a REAPER
    file is written as it was read. */
double reaperSendPan (double pan)
{
    return std::round ((2.0 * pan - 1.0) * 1e15) / 1e15;
}

/** A receive line. A route of a track's whole output (no send) takes its first
    two channels after the fader, with REAPER's defaults. */
std::string receiveLine (std::size_t source, const ExportSend* send)
{
    const ExportSend plain;
    const auto& s = send != nullptr ? *send : plain;
    // Mode 0 takes the signal after the fader, 1 before the effects, 3 after them but before the fader.
    const auto mode = s.preEffects ? "1" : s.preFader ? "3" : "0";
    const double volume = s.volume && std::isfinite (*s.volume) ? *s.volume : 1.0;
    // + 0.0 writes a pan that rounds to -0 as 0.
    const double pan = s.pan && std::isfinite (*s.pan) ? reaperSendPan (*s.pan) + 0.0 : 0.0;
    const auto mute = s.enabled && ! *s.enabled ? "1" : "0";
    // Channels: the first in the low ten bits; above them the source's width (0 a pair,
    // 1 one channel, n for 2n) and the destination's mono mix (1024); -1 for no audio.
    std::int64_t from = -1, to = 0;
    if (s.audio)
    {
        const auto count = s.audio->count;
        const std::int64_t width = count == 1 ? 1 : count == 2 || count <= 0 || count % 2 != 0 ? 0 : count / 2;
        from = (s.audio->first & 1023) + (width << 10);
        to = (s.audio->destinationFirst & 1023) + (s.audio->destinationMono ? 1024 : 0);
    }
    const double panLaw = s.panLaw && std::isfinite (*s.panLaw) ? *s.panLaw : -1.0;
    // MIDI: the source channel (0 all, 31 none), the destination channel above it, then the buses.
    std::int64_t midi = 0;
    if (s.midi)
        midi = (s.midi->channel & 31) + ((std::int64_t) (s.midi->destinationChannel & 31) << 5)
               + ((std::int64_t) s.midi->reaperBits << 10);
    else if (s.midiStated)
        midi = 31 + ((std::int64_t) s.reaperUnusedMidiBits << 5);
    auto name = s.name;
    replaceControlChars (name);
    name = name.empty() ? std::string ("''") : quoteReaperText (name);
    return "    AUXRECV " + std::to_string (source) + " " + mode + " " + formatReaperNumber (volume) + " "
           + formatReaperNumber (pan) + " " + mute + " " + (s.mono ? "1" : "0") + " " + (s.phaseInverted ? "1" : "0")
           + " " + std::to_string (from) + " " + std::to_string (to) + " " + formatReaperNumber (panLaw) + ":U "
           + std::to_string (midi) + " " + std::to_string (s.reaperAutomationMode) + " " + name + std::string (reaperLineEnd);
}

std::string routingLines (const ReaperRouting& routing, std::size_t node, const std::vector<Receive>& sends)
{
    std::string lines;
    for (const auto source : routing.receives[node])
        lines += receiveLine ((std::size_t) source, nullptr);
    for (const auto& receive : sends)
        lines += receiveLine (receive.source, receive.send);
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
        result.pluginsRefused.push_back (&record);
        result.omissions.push_back ({record.name.empty() ? "Plugin" : record.name,
                                     record.omission.empty() ? translated ("Track was not exported") : record.omission,
                                     {}});
    }
}

/** The track that stands for the source's main output: the first of role
    "master" that is no group and sits in none. */
std::optional<std::size_t> masterTrackIndex (const std::vector<ExportTrack>& tracks, const ExportTrackTree& tree)
{
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].role == "master" && ! tree.contiguousGroup[i] && tree.parent[i] < 0)
            return i;
    return std::nullopt;
}

/** The master's volume, pan, mute, effects and automation; what a master cannot hold is left out. */
void writeMaster (std::string& out, const ExportTrack& master, ReaperTrackContext& context)
{
    appendLine (out, "  MASTER_VOLUME " + reaperVolPanText (master));
    if (master.muted || master.soloed)
        appendLine (out, "  MASTERMUTESOLO " + std::to_string ((master.muted ? 1 : 0) + (master.soloed ? 2 : 0)));
    out += writeReaperTrackFx (master, context.timeline, context.result, "MASTERFXLIST", &context.tempo);
    writeReaperEnvelopes (out, master, context, "MASTER");
    // Each note and section is counted, all on one line of the report.
    for (auto& omission : trackContentOmissions (master, 0, translated ("Master track content was not exported")))
        context.result.omissions.push_back (std::move (omission));
    for (const auto& send : master.sends)
        context.result.omissions.push_back (
            {exportSendItem (context.timeline, master.name, send),
             translated ("Send was not exported because its target is not a track in the project"), {}});
}

/** Whether the route reaches the goal along main outputs, folder parents and the sends taken so far. */
bool reaches (std::size_t from, std::size_t goal, const std::vector<std::vector<std::size_t>>& edges)
{
    std::vector<bool> seen (edges.size(), false);
    std::vector<std::size_t> open {from};
    while (! open.empty())
    {
        const auto at = open.back();
        open.pop_back();
        if (at == goal)
            return true;
        if (seen[at])
            continue;
        seen[at] = true;
        for (const auto next : edges[at])
            open.push_back (next);
    }
    return false;
}

/** Per route the sends it receives; a send to no written track, or one that
    would feed its own sender, is left out. */
std::vector<std::vector<Receive>> sendReceives (const ExportTimeline& timeline, const std::vector<const ExportTrack*>& tracks,
                                                const std::vector<ReaperRoute>& routes, const ReaperRouting& routing,
                                                const std::vector<std::string>& masterIds, ProjectWriteResult& result)
{
    const auto n = routes.size();
    std::vector<std::vector<Receive>> receives (n);
    std::vector<std::vector<std::size_t>> edges (n);
    for (std::size_t c = 0; c < n; ++c)
    {
        if (routes[c].parent >= 0)
            edges[c].push_back ((std::size_t) routes[c].parent);
        for (const auto source : routing.receives[c])
            edges[(std::size_t) source].push_back (c);
    }
    for (std::size_t c = 0; c < n; ++c)
        for (const auto& send : tracks[c]->sends)
        {
            const auto item = exportSendItem (timeline, tracks[c]->name, send);
            if (routes[c].id == send.destination)
            {
                result.omissions.push_back ({item, translated ("Send was not exported because it goes to its own track"), {}});
                continue;
            }
            std::optional<std::size_t> target;
            for (std::size_t t = 0; t < n && ! target; ++t)
                if (t != c && routes[t].id == send.destination)
                    target = t;
            const bool toMaster = std::find (masterIds.begin(), masterIds.end(), send.destination) != masterIds.end();
            if (! target || toMaster)
            {
                result.omissions.push_back ({item,
                                             translated ("Send was not exported because its target is not a track "
                                                         "in the project"),
                                             {}});
                continue;
            }
            if (reaches (*target, c, edges))
            {
                result.omissions.push_back ({item, translated ("Send was not exported because it would form a loop"), {}});
                continue;
            }
            receives[*target].push_back ({c, &send});
            edges[c].push_back (*target);
        }
    return receives;
}

std::string writeFile (const std::string& text, const juce::File& target)
{
    switch (writeFileIntoPlace (target, target.getSiblingFile (target.getFileName() + ".tmp"), text.data(), text.size()))
    {
        case FilePlacing::placed:
            return {};
        case FilePlacing::notWritten:
            return translated ("The REAPER project file could not be written");
        case FilePlacing::notMoved:
            break;
    }
    return translated ("The REAPER project file could not be completed");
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
    const ProjectChannel* masterChannel = nullptr;
    for (const auto& channel : timeline.channels)
    {
        if (channel.role == "master")
        {
            masterIds.push_back (channel.id);
            if (masterChannel == nullptr)
                masterChannel = &channel;
        }
        else
            channelTracks.push_back (exportChannelAsTrack (channel));
    }

    ReaperTrackContext context{timeline, tempo, target.getParentDirectory(), result};
    // The main output of the source is REAPER's master, not a track of its own.
    const auto master = masterTrackIndex (tracks, tree);
    if (master)
    {
        masterIds.push_back (tracks[*master].id);
        writeMaster (out, tracks[*master], context);
    }
    else if (masterChannel != nullptr)
    {
        const auto channelMaster = exportChannelAsTrack (*masterChannel);
        writeMaster (out, channelMaster, context);
    }

    // The written tracks in file order: the timeline's but the master, then the channels.
    std::vector<std::size_t> written;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (! master || i != *master)
            written.push_back (i);
    std::vector<std::int32_t> routeOf (tracks.size(), -1);
    for (std::size_t k = 0; k < written.size(); ++k)
        routeOf[written[k]] = (std::int32_t) k;

    std::vector<ReaperRoute> routes;
    routes.reserve (written.size() + channelTracks.size());
    for (const auto i : written)
        routes.push_back ({tracks[i].id, tracks[i].destination,
                           tree.parent[i] >= 0 ? routeOf[(std::size_t) tree.parent[i]] : -1});
    for (const auto& track : channelTracks)
        routes.push_back ({track.id, track.destination, -1});
    const auto routing = resolveReaperRouting (routes, masterIds);

    std::vector<const ExportTrack*> routeTracks;
    for (const auto i : written)
        routeTracks.push_back (&tracks[i]);
    for (const auto& track : channelTracks)
        routeTracks.push_back (&track);
    const auto sends = sendReceives (timeline, routeTracks, routes, routing, masterIds, result);

    for (std::size_t k = 0; k < written.size(); ++k)
        writeReaperTrack (out, tracks[written[k]], context, folders[written[k]], routingLines (routing, k, sends[k]));
    for (std::size_t i = 0; i < channelTracks.size(); ++i)
    {
        const auto k = written.size() + i;
        writeReaperTrack (out, channelTracks[i], context, {}, routingLines (routing, k, sends[k]));
    }

    // Every track of the timeline is a track of the project, the one that became its master too, and so
    // is every mixer channel written as a track of its own.
    result.tracksWritten = (std::int32_t) (tracks.size() + channelTracks.size());
    refuseUnplacedPlugins (timeline, channelTracks, result);
    omitUnwrittenCurves (timeline, result.omissions);

    result.omissions.insert (result.omissions.end(), timeline.omissions.begin(), timeline.omissions.end());
    result.notices.insert (result.notices.end(), timeline.notices.begin(), timeline.notices.end());
    const auto lostBeyondOne = timeline.pluginsLost > 0 ? timeline.pluginsLost - 1 : 0;
    result.itemsOmitted = static_cast<std::int32_t> (result.omissions.size()) + lostBeyondOne - result.pluginsOmitted;
    appendLine (out, ">");

    result.error = writeFile (out, target);
    return result;
}

} // namespace sarnik
