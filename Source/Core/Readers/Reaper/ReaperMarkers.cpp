/*
 * Places project markers in beats and turns a track's static fader values into nodes.
 * readReaperMarkers walks the root's lines once and sorts MARKER lines into nodes or one of three
 * tallies, which go out through addCountFinding after the loop, so that a finding holds a total.
 * readReaperVolumePan is independent of that: it asks hasEnvelopePoints and the pan mode whether a
 * static value still applies.
 */
#include "Core/Readers/Reaper/ReaperMarkers.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Common/NumberNode.h"
#include "Core/Readers/Reaper/ReaperEnvelopes.h"

#include <set>

namespace sarnik
{

void addCountFinding (std::vector<ImportFinding>& findings, const std::string& code, std::int64_t count)
{
    if (count > 0)
        findings.push_back ({code, std::to_string (count), count});
}

bool hasEnvelopePoints (const ReaperNode& node, std::initializer_list<std::string_view> names)
{
    for (const auto name : names)
        for (const auto& child : node.children)
            if (child.name == name && child.child ("PT") != nullptr && isReaperEnvelopeActive (child))
                return true;
    return false;
}

std::vector<XmlNode> readReaperMarkers (const ReaperProject& project, std::vector<ImportFinding>& findings)
{
    std::vector<XmlNode> markers;
    std::int64_t withoutTempo = 0;
    std::int64_t unreadable = 0;
    // A set, so that flagged lines with the same token 0 count as one region: two lines with token
    // 0 of 7 add 1. The views point into the project's tokens.
    std::set<std::string_view> regions;

    for (const auto& line : project.root.children)
    {
        if (line.name != "MARKER")
            continue;
        if (line.tokens.size() < 4)
        {
            ++unreadable;
            continue;
        }
        // Fresh for each line, so that one unreadable marker does not spoil the next.
        std::string error;
        const double time = line.number (1, error);
        const double flags = line.number (3, error);
        if (!error.empty() || time < 0.0)
        {
            ++unreadable;
            continue;
        }
        if (flags != 0.0)
        {
            regions.insert (line.tokens[0]);
            continue;
        }
        // Comes after the region test, so that a region in a project without tempo counts as a
        // region and not as a marker without tempo.
        if (project.tempo.empty())
        {
            ++withoutTempo;
            continue;
        }
        const auto beats = formatNumberText (reaperBeatsAt (project.tempo, time), false);
        if (!beats)
        {
            ++unreadable;
            continue;
        }
        XmlAttributes attributes{{"time", *beats}};
        if (!line.tokens[2].empty())
            attributes.emplace_back ("name", std::string (line.tokens[2]));
        markers.push_back (makeXmlNode ("Marker", std::move (attributes), {}));
    }

    addCountFinding (findings, "reaper_marker_ohne_tempo", withoutTempo);
    addCountFinding (findings, "reaper_region_nicht_uebernommen", (std::int64_t)regions.size());
    addCountFinding (findings, "reaper_marker_nicht_lesbar", unreadable);
    return markers;
}

std::vector<XmlNode> readReaperVolumePan (const ReaperNode& track, const ReaperNode& project)
{
    std::vector<XmlNode> nodes;
    const auto* volPan = track.child ("VOLPAN");
    if (volPan == nullptr || volPan->tokens.empty())
        return nodes;

    // Only negative values are out of range here; a volume above 1 is kept.
    if (const auto volume = parseNumberText (volPan->tokens[0]);
        volume && *volume >= 0.0 && !hasEnvelopePoints (track, {"VOLENV", "VOLENV2"}))
        nodes.push_back (makeNumberNode ("Volume", "linear", *volume));

    const auto* panMode = track.child ("PANMODE");
    if (panMode == nullptr)
        panMode = project.child ("PANMODE");
    const bool refusedMode = reaperFirstToken (panMode) == "6";

    // Moves -1..1 to 0..1: -1 gives 0, the centre 0 gives 0.5 and 1 gives 1.
    if (volPan->tokens.size() >= 2)
        if (const auto pan = parseNumberText (volPan->tokens[1]);
            pan && *pan >= -1.0 && *pan <= 1.0 && !refusedMode && !hasEnvelopePoints (track, {"PANENV", "PANENV2"}))
            nodes.push_back (makeNumberNode ("Pan", "normalized", (*pan + 1.0) * 0.5));
    return nodes;
}

} // namespace sarnik
