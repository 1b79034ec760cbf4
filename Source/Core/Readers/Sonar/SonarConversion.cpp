/*
 * Builds a project document from a parsed SONAR project and fills in its audio clips in a second
 * step. The first conversion reads the event lists, gathers clips per track, joins them into lanes
 * and collects findings; for audio it also leaves records that name a clip by lane and clip index.
 * The second needs one resolved source per record, in the same order. It looks the clips up by
 * those indices, so the lanes must not be reordered or shortened in between, then adds file, play
 * start and audio properties and removes piece clips it cannot place.
 */
#include "Core/Readers/Sonar/SonarConversion.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Sonar/SonarClips.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace sarnik
{
namespace
{
// Sums over the event lists of the project; a count above zero becomes one finding at the end.
struct Totals
{
    std::uint64_t unknownEvents = 0;
    std::uint64_t controllers = 0;
    std::uint64_t pitchBends = 0;
    std::uint64_t pressure = 0;
    std::uint64_t programChanges = 0;
    std::uint64_t shifted = 0;
    std::uint64_t beforeZero = 0;
    std::uint64_t notesOutside = 0;
    std::uint64_t invalidNotes = 0;
    std::uint64_t groove = 0;
};

// The clips of one track before they become a lane. The records in audio point into clips by
// index, so clips may grow but must keep its order.
struct TrackClips
{
    std::vector<XmlNode> clips;
    bool hasNotes = false;
    bool hasAudio = false;
    std::vector<SonarAudioClip> audio;
};

// A count of 0 adds nothing, so callers can pass a condition as 0 or 1 instead of testing it
// first.
void add (std::vector<ImportFinding>& findings, const char* code, std::uint64_t count, std::string detail = {})
{
    if (count > 0)
        findings.push_back ({code, std::move (detail), (std::int64_t)count});
}

/** Whole numbers of the halves away from zero. */
double roundHalfAway (double value)
{
    return std::round (value);
}

void setAttribute (XmlNode& node, std::size_t index, std::string value)
{
    if (index < node.attributes.size())
        node.attributes[index].second = std::move (value);
}
} // namespace

SonarConversion convertSonarProject (const SonarProject& project, std::size_t clipLimit)
{
    SonarConversion result;
    const auto version = sonarVersionNumber (project.version);
    static const std::set<std::uint32_t> tested{12, 13, 16, 22, 23, 26, 32};
    const bool versionTested = tested.count (version) != 0;

    std::vector<XmlNode> transport;
    // The tempo is in hundredths, so 12000 gives 120 bpm. A single tempo that contradicts a header
    // tempo is not written; with several tempos the first is used even if the header differs.
    const bool tempoWritten =
        project.tempoFound && project.firstTempo != 0 &&
        !(project.headerTempo != 0 && project.tempoCount == 1 && project.firstTempo != project.headerTempo);
    if (tempoWritten)
        transport.push_back (makeXmlNode (
            "Tempo", {{"unit", "bpm"}, {"value", formatPlainAttributeNumber (project.firstTempo / 100.0)}}, {}));
    const double bpm = project.firstTempo / 100.0;
    // A metre this program keeps: 1 to 255 over a power of two up to 64.
    const bool meterWritten = project.meterFound && project.firstNumerator >= 1 && project.firstNumerator <= 255 &&
                              project.firstDenominatorExponent <= 6;
    // The exponent is a power of two: 3 gives 8, and the limit of 6 gives 64.
    if (meterWritten)
        transport.push_back (makeXmlNode ("TimeSignature",
                                          {{"numerator", std::to_string (project.firstNumerator)},
                                           {"denominator", std::to_string (1u << project.firstDenominatorExponent)}},
                                          {}));
    // The beat texts divide by 960, so with another time base clips and markers are left out.
    const bool timeBaseKnown = project.timeBase == 960;

    // The path and the piece list of a tag, looked up once per tag instead of per clip.
    std::map<std::string, std::string> pathOfTag;
    // File numbers count from 1; one outside the list leaves its tag without a path.
    for (const auto& [fileTag, number] : project.firstFiles)
        if (number >= 1 && number <= project.audioFiles.size())
            pathOfTag[fileTag] = project.audioFiles[number - 1];
    std::map<std::string, const SonarPieceList*> piecesOfTag;
    // emplace keeps the first list of a repeated tag.
    for (const auto& pieceList : project.pieceLists)
        piecesOfTag.emplace (pieceList.tag, &pieceList);

    std::vector<ImportFinding> clipFindings;
    Totals totals;
    std::vector<TrackClips> perTrack (project.tracks.size());
    std::size_t clipCount = 0;
    for (const auto& list : project.eventLists)
    {
        if (result.tooManyClips)
            break;
        const auto* bytes = project.eventListBytes (list);
        const auto length = (std::size_t)list.size;
        auto read = readSonarClip (bytes, length, list.tickScale, list.singleBlock, version > 21);
        if (list.trackIndex >= perTrack.size())
            continue;
        // These three results carry no clip either, so they must be handled before the test for an
        // empty name, which would count them as unknown events.
        if (read.groove)
        {
            ++totals.groove;
            continue;
        }
        if (read.beforeZero)
        {
            ++totals.beforeZero;
            continue;
        }
        if (read.shiftNotTaken)
        {
            ++totals.shifted;
            continue;
        }
        // Added before the clip is tested, because a list given up at a program change still
        // reports what it had counted.
        totals.controllers += read.controllers;
        totals.pitchBends += read.pitchBends;
        totals.pressure += read.pressure;
        totals.programChanges += read.programChanges;
        totals.invalidNotes += read.invalidNotes;
        if (read.clip.name.empty())
        {
            ++totals.unknownEvents;
            continue;
        }
        if (!timeBaseKnown)
            continue;
        if (read.notMidi && version < 22)
        {
            add (clipFindings, "sonar_audio_ungeprueft", 1);
            continue;
        }
        auto& track = perTrack[list.trackIndex];
        track.hasNotes = track.hasNotes || read.eventsRead;
        // Set before the audio length is checked, so a track keeps its audio content type even if
        // the clip is dropped below.
        track.hasAudio = track.hasAudio || read.notMidi;
        totals.notesOutside += read.notesOutside;
        if (!read.notMidi)
        {
            track.clips.push_back (XmlNode::move (read.clip));
            ++clipCount;
            continue;
        }

        const double seconds = length >= 40 ? ByteCursor (bytes + 32, 8).f64le() : 0.0;
        // Seconds times bpm over 60, with the tempo in hundredths: 12000 * 30 / 6000 is 60 beats.
        const auto duration = formatPlainAttributeNumber (project.firstTempo * seconds / 6000.0);
        // Seconds turn into beats by a single factor only while the tempo does not change. The
        // test !(seconds > 0) also rejects a NaN.
        if (!tempoWritten || project.tempoChanges || length < 40 || !(seconds > 0) || duration.empty())
        {
            add (clipFindings, "sonar_audio_laenge_unbekannt", 1);
            continue;
        }
        // Index 1 is the duration in the attribute order readSonarClip uses: time, duration, name.
        setAttribute (read.clip, 1, duration);
        // The tag is the four bytes before the last byte; at least 40 bytes are assured here.
        const std::string tag ((const char*)bytes + length - 5, 4);
        const auto named = pathOfTag.find (tag);
        const auto path = named == pathOfTag.end() ? std::string() : named->second;
        const auto offset = readSonarAudioOffset (bytes, length, version);
        const auto found = piecesOfTag.find (tag);
        const auto* pieces = found == piecesOfTag.end() ? nullptr : found->second;
        // A list of two or more pieces is split into one clip per piece; with a single piece the
        // clip stays whole and takes the file its tag names.
        if (pieces != nullptr && pieces->pieces.size() >= 2)
        {
            const auto firstIndex = track.clips.size();
            for (const auto& piece : pieces->pieces)
            {
                // One event list can yield many clips here, so the count over the tracks is tested
                // per piece. Clips made so far stay, and the outer loop stops at its next turn.
                if (clipCount >= clipLimit)
                {
                    result.tooManyClips = true;
                    break;
                }
                SonarAudioClip audio;
                audio.clipIndex = track.clips.size();
                audio.firstIndex = firstIndex;
                // A number outside the list leaves the path empty, and convertSonarAudio then
                // removes the piece.
                if (piece.fileNumber >= 1 && piece.fileNumber <= project.audioFiles.size())
                    audio.path = project.audioFiles[piece.fileNumber - 1];
                audio.lengthSeconds = audio.lengthSeconds2 = seconds;
                audio.offset = offset;
                // The unsigned read gives the same value as the signed one in readSonarClip, which
                // has rejected a negative start.
                audio.startBeats = ByteCursor (bytes + 10, 4).u32le() / 960.0;
                audio.bpm = bpm;
                audio.isPiece = true;
                audio.piece = piece;
                track.clips.push_back (read.clip);
                ++clipCount;
                track.audio.push_back (std::move (audio));
            }
            continue;
        }
        SonarAudioClip audio;
        audio.clipIndex = audio.firstIndex = track.clips.size();
        audio.path = path;
        audio.lengthSeconds = seconds;
        audio.offset = offset;
        track.clips.push_back (XmlNode::move (read.clip));
        ++clipCount;
        track.audio.push_back (std::move (audio));
    }

    std::vector<XmlNode> structure;
    std::vector<XmlNode> lanes;
    for (std::size_t i = 0; i < project.tracks.size(); ++i)
    {
        const auto& track = project.tracks[i];
        auto& clips = perTrack[i];
        const auto id = "sonar_track_" + std::to_string (i);
        XmlAttributes attributes{{"id", id}, {"name", track.name}};
        if (clips.hasNotes || clips.hasAudio)
            attributes.push_back ({"contentType", clips.hasNotes && clips.hasAudio ? "notes audio"
                                                  : clips.hasNotes                 ? "notes"
                                                                                   : "audio"});
        std::vector<XmlNode> channel;
        if (track.fader)
            if (const auto text = sonarFaderToLinear (*track.fader))
                channel.push_back (makeXmlNode ("Volume", {{"unit", "linear"}, {"value", *text}}, {}));
        if (track.pan)
            if (const auto text = sonarPanText (*track.pan))
                channel.push_back (makeXmlNode ("Pan", {{"unit", "normalized"}, {"value", *text}}, {}));
        std::vector<XmlNode> children;
        if (!channel.empty())
            children.push_back (makeXmlNode ("Channel", {}, std::move (channel)));
        structure.push_back (makeXmlNode ("Track", std::move (attributes), std::move (children)));
        // A track without clips gets no lane, so lane indices can differ from track indices.
        if (clips.clips.empty())
            continue;
        for (auto& audio : clips.audio)
        {
            // The lane is appended after this loop, so the present size is the index it will have.
            audio.laneIndex = lanes.size();
            result.audioClips.push_back (std::move (audio));
        }
        lanes.push_back (makeXmlNode ("Clips", {{"track", id}, {"timeUnit", "beats"}}, std::move (clips.clips)));
    }

    std::vector<XmlNode> arrangement;
    if (!lanes.empty())
        arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    if (timeBaseKnown && !project.markers.empty())
    {
        std::vector<XmlNode> markers;
        for (const auto& marker : project.markers)
            markers.push_back (makeXmlNode (
                "Marker", {{"time", formatPlainAttributeNumber (marker.ticks / 960.0)}, {"name", marker.text}}, {}));
        arrangement.push_back (makeXmlNode ("Markers", {}, std::move (markers)));
    }
    if (project.tempoChanges)
        arrangement.push_back (makeXmlNode ("TempoAutomation", {}, {}));
    if (project.meterChanges)
        arrangement.push_back (makeXmlNode ("TimeSignatureAutomation", {}, {}));

    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", {{"name", "Cakewalk Sonar"}, {"version", project.version}}, {}));
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (structure)));
    if (!arrangement.empty())
        children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    result.document = makeXmlNode ("Project", {{"version", "1.0"}}, std::move (children));

    auto& findings = result.findings;
    add (findings, "sonar_zeitbasis_unbekannt", timeBaseKnown ? 0 : 1);
    add (findings, "sonar_markers_unlesbar", project.markersUnreadable);
    findings.insert (findings.end(), clipFindings.begin(), clipFindings.end());
    add (findings, "sonar_version_ungeprueft", versionTested ? 0 : 1, project.version);
    add (findings, "sonar_tempo_unbekannt", tempoWritten ? 0 : 1);
    add (findings, "sonar_tempowechsel", project.tempoChanges ? project.tempoCount : 0);
    add (findings, "sonar_taktart_unbekannt", meterWritten ? 0 : 1);
    add (findings, "sonar_taktwechsel", project.meterChanges ? 1 : 0);
    add (findings, "sonar_spurobjekt_unbekannt", project.unreadableTrackObjects);
    add (findings, "sonar_ereignis_unbekannt", totals.unknownEvents);
    add (findings, "sonar_controller_nicht_gelesen", totals.controllers);
    add (findings, "sonar_pitchbend_nicht_gelesen", totals.pitchBends);
    add (findings, "sonar_aftertouch_nicht_gelesen", totals.pressure);
    add (findings, "sonar_programmwechsel_nicht_gelesen", totals.programChanges);
    add (findings, "sonar_clip_verschoben", totals.shifted);
    add (findings, "sonar_clip_vor_null", totals.beforeZero);
    add (findings, "sonar_noten_hinter_clipende", totals.notesOutside);
    add (findings, "sonar_noten_ungueltig", totals.invalidNotes);
    add (findings, "sonar_groove_clip", totals.groove);
    return result;
}

// Returns an error text, or an empty one on success. clips and sources are matched by position. An
// error inside the loop can come after earlier clips have been filled, and it leaves findings as
// they were.
std::string convertSonarAudio (const std::vector<SonarAudioClip>& clips, const std::vector<SonarResolvedAudio>& sources,
                               XmlNode& document, std::vector<ImportFinding>& findings)
{
    if (clips.size() != sources.size())
        return "Sonar audio references and resolutions differ";
    if (clips.empty())
        return {};
    XmlNode* lanes = nullptr;
    // Searched from the back, so the last Arrangement with children counts, and in it the last
    // Lanes.
    for (auto it = document.children.rbegin(); it != document.children.rend() && lanes == nullptr; ++it)
        if (it->name == "Arrangement" && !it->children.empty())
        {
            for (auto child = it->children.rbegin(); child != it->children.rend(); ++child)
                if (child->name == "Lanes")
                {
                    lanes = &*child;
                    break;
                }
            break;
        }
    if (lanes == nullptr)
        return "Sonar audio clip missing";

    // Removals are gathered and done at the end, because erasing at once would shift the clipIndex
    // of later records in the lane.
    std::vector<std::set<std::size_t>> removals (lanes->children.size());
    std::uint64_t offsetUnknown = 0, pieceUnsure = 0, notLocated = 0, ambiguous = 0, unusable = 0;
    for (std::size_t k = 0; k < clips.size(); ++k)
    {
        const auto& record = clips[k];
        const auto& source = sources[k];
        if (record.laneIndex >= lanes->children.size() ||
            record.clipIndex >= lanes->children[record.laneIndex].children.size())
            return "Sonar audio clip missing";
        auto& clip = lanes->children[record.laneIndex].children[record.clipIndex];
        auto& remove = removals[record.laneIndex];
        const auto& piece = record.piece;
        if (record.isPiece && (piece.length == 0 || piece.fileNumber == 0 || record.path.empty()))
        {
            ++pieceUnsure;
            remove.insert (record.clipIndex);
            continue;
        }
        if (record.isPiece && !record.offset)
        {
            // Without the offset the pieces cannot be placed. The first piece's clip still has the
            // time and duration of the whole clip and stays to stand for it, while the others go.
            if (record.clipIndex == record.firstIndex)
                ++offsetUnknown;
            else
                remove.insert (record.clipIndex);
            continue;
        }
        if (source.path.empty())
        {
            // A header without a path counts as ambiguous, neither of the two as not located. The
            // clip stays, without an Audio child.
            ++(source.header ? ambiguous : notLocated);
            continue;
        }
        if (!source.header || source.header->sampleRate <= 0 || source.header->frames <= 0)
        {
            ++unusable;
            continue;
        }
        const double rate = (double)source.header->sampleRate;
        const double frames = (double)source.header->frames;
        const double fileSeconds = frames / rate;
        if (record.isPiece)
        {
            if ((double)piece.fileStart + piece.length > frames)
            {
                ++pieceUnsure;
                remove.insert (record.clipIndex);
                continue;
            }
            // i is the start of the clip's window in frames on the piece timeline, and j to n is
            // the part of the piece inside that window. At 48000 Hz, offset 0.5 s and length 1 s,
            // the window runs from 24000 to 72000; a piece from 0 to 96000 gives j 24000 and n
            // 72000.
            const double i = rate * *record.offset;
            const double j = roundHalfAway (std::max ((double)piece.timelineStart, i));
            const double n =
                roundHalfAway (std::min ((double)piece.timelineStart + piece.length, rate * record.lengthSeconds2 + i));
            // A piece that lies outside the window is removed without being counted.
            if (j >= n)
            {
                remove.insert (record.clipIndex);
                continue;
            }
            // Frames over rate * 60 are minutes, and times bpm they are beats. In the example at
            // 120 bpm the duration is 48000 * 120 / 2880000 = 2 beats, and with fileStart 48000
            // playStart is 72000 / 48000 = 1.5 seconds.
            const auto time = formatPlainAttributeNumber ((j - i) * record.bpm / (rate * 60) + record.startBeats);
            const auto duration = formatPlainAttributeNumber ((n - j) * record.bpm / (rate * 60));
            const auto playStart = formatPlainAttributeNumber ((piece.fileStart + j - piece.timelineStart) / rate);
            if (time.empty() || duration.empty() || playStart.empty())
            {
                ++pieceUnsure;
                remove.insert (record.clipIndex);
                continue;
            }
            // The piece was copied with the time and duration of the whole clip; without this both
            // attributes would stand twice.
            std::erase_if (clip.attributes,
                           [] (const XmlAttribute& a) { return a.first == "time" || a.first == "duration"; });
            clip.attributes.push_back ({"time", time});
            clip.attributes.push_back ({"duration", duration});
            clip.attributes.push_back ({"contentTimeUnit", "seconds"});
            clip.attributes.push_back ({"playStart", playStart});
        }
        else if (record.offset && *record.offset < fileSeconds && -*record.offset < record.lengthSeconds)
        {
            // The clip and the file overlap: an offset of -1 s passes with a length of 4 s, since
            // 1 < 4, and is written as playStart -1.
            clip.attributes.push_back ({"contentTimeUnit", "seconds"});
            clip.attributes.push_back ({"playStart", formatPlainAttributeNumber (*record.offset)});
        }
        else
            ++offsetUnknown;
        // Reached with an unknown offset too, so a whole clip still gets its file, just without a
        // playStart.
        auto file = makeXmlNode ("File", {{"path", source.path}, {"external", "true"}}, {});
        std::vector<XmlNode> inner;
        inner.push_back (std::move (file));
        clip.children.push_back (makeXmlNode ("Audio",
                                              {{"duration", formatPlainAttributeNumber (fileSeconds)},
                                               {"sampleRate", std::to_string (source.header->sampleRate)},
                                               {"channels", std::to_string (source.header->channels)}},
                                              std::move (inner)));
    }
    // Highest index first, so the remaining ones stay valid: with 1 and 3, erasing 3 leaves 1 in
    // place.
    for (std::size_t lane = 0; lane < removals.size(); ++lane)
        for (auto it = removals[lane].rbegin(); it != removals[lane].rend(); ++it)
            lanes->children[lane].children.erase (lanes->children[lane].children.begin() + (std::ptrdiff_t)*it);

    add (findings, "sonar_audio_versatz_unbekannt", offsetUnknown);
    add (findings, "sonar_audio_stueck_unsicher", pieceUnsure);
    add (findings, "sonar_audio_ohne_tonquelle", notLocated);
    add (findings, "sonar_audio_mehrdeutig", ambiguous);
    // Files whose header cannot be used share the code of files not located but form an entry of
    // their own.
    add (findings, "sonar_audio_ohne_tonquelle", unusable);
    return {};
}

} // namespace sarnik
