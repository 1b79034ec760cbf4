/*
 * Turns a parsed song into one Project tree plus a list of findings, in a single pass from tracks
 * to lanes to clips. The device graph is read first because track names and channel values come
 * from it, and the devices are converted last because they need the track ids given out on the
 * way. Lanes are told apart by a kind byte and a code, and the tempo and time signature are
 * settled only after every track has been seen. What cannot be taken over is counted and reported;
 * a number that cannot be written ends the conversion with an error.
 */
#include "Core/Readers/Reason/ReasonConversion.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Reason/ReasonClips.h"
#include "Core/Readers/Reason/ReasonDevices.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace sarnik
{
namespace
{
struct ReasonLane
{
    // Compared with the characters ']', '\\', '[' and 'Y' further down; stays 0, which matches
    // none of them, when the lane header is absent or too short.
    std::uint8_t kind = 0;
    std::uint32_t code = 0;
    // Index of the LANF chunk in the song's chunk list, the parent under which the lane's clips
    // are looked up.
    std::size_t index = 0;
};

// Points hold positions counted from the start of the song, already moved by the clip's start.
// They are 64 bits wide because the sum of two 32-bit ticks can exceed 32 bits.
struct ReasonAutomationClip
{
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> points;
};

// The counted findings, in the order they are reported.
enum Counter
{
    mutedNotes,
    unknownNotes,
    hiddenNotes,
    unreadableClips,
    clipsWithoutNotes,
    patternClips,
    otherAutomationClips,
    unknownLaneClips,
    unnamedTracks,
    rampPoints,
    // Must stay last: it sizes both the row table and the counter array.
    counterCount
};

struct CounterRow
{
    const char* code;
    const char* unit;
};

// Indexed by Counter, so a new counter needs its row at the same place; a row left out would leave
// null pointers for the report loop.
const CounterRow counterRows[counterCount]{
    {"reason_note_aus", "Noten"},
    {"reason_note_unbekannt", "Noten"},
    {"reason_noten_verdeckt", "Noten"},
    {"reason_clips_unlesbar", "Clips"},
    {"reason_clips_ohne_noten", "Clips"},
    {"reason_musterclips", "Clips"},
    {"reason_bahnen_nicht_gelesen", "Clips"},
    {"reason_bahn_unbekannt", "Clips"},
    {"reason_spurname_unbekannt", "Spuren"},
    {"reason_tempo_rampe", "Punkte"},
};

using ReasonCounters = std::uint64_t[counterCount];

// Reads four bytes with the highest first, so 00 01 D4 C0 gives 120000. The casts keep the shift
// by 24 out of signed int, and the caller must have checked that four bytes are there.
std::uint32_t be32 (const std::uint8_t* b)
{
    return (std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | b[3];
}

// Gives a lane for each LANF child even when its header or parameter chunk cannot be used; the
// defaults then send its clips to the counters in the caller.
std::vector<ReasonLane> readReasonLanes (const ReasonSong& song, std::size_t track)
{
    std::vector<ReasonLane> lanes;
    for (const auto index : childChunksWithId (song, track, "LANF"))
    {
        ReasonLane lane;
        lane.index = index;
        if (const auto header = findReasonChildChunk (song, index, "LANC"); header && song.chunks[*header].size >= 6)
            lane.kind = song.data (*header)[5];
        if (const auto parameter = findReasonChildChunk (song, index, "LASC");
            parameter && song.chunks[*parameter].size >= 3)
        {
            const auto* data = song.data (*parameter);
            // Bytes 1 and 2 form the code, so 81 02 becomes 0x8102, the value by which the caller
            // knows the signature lane.
            lane.code = (std::uint32_t (data[1]) << 8) | data[2];
        }
        lanes.push_back (lane);
    }
    return lanes;
}

// Adds the readable clips to the list and returns false if one or more could not be read. An
// unreadable clip does not end the loop, so the later ones still arrive.
bool readReasonAutomationLane (const ReasonSong& song, const ReasonLane& lane, std::vector<ReasonAutomationClip>& clips,
                               ReasonCounters& counters)
{
    bool complete = true;
    for (const auto clip : childChunksWithId (song, lane.index, "SNIF"))
    {
        const auto headerChunk = findReasonChildChunk (song, clip, "SNIC");
        const auto pointChunk = findReasonChildChunk (song, clip, "SAUT");
        std::optional<ReasonClipHeader> header;
        std::optional<std::vector<ReasonAutomationPoint>> points;
        if (headerChunk)
            header = readReasonClipHeader (song.data (*headerChunk), song.chunks[*headerChunk].size);
        if (pointChunk)
            points = readReasonAutomationPoints (song.data (*pointChunk), song.chunks[*pointChunk].size);
        if (!header || !points)
        {
            ++counters[unreadableClips];
            complete = false;
            continue;
        }
        ReasonAutomationClip automation{header->start, header->length, {}};
        for (const auto& point : *points)
        {
            // The start is widened before the addition; adding first in 32 bits could wrap a late
            // point round to the beginning of the song.
            automation.points.emplace_back (std::uint64_t (header->start) + point.position, point.value);
            if (point.otherKind)
                ++counters[rampPoints];
        }
        clips.push_back (std::move (automation));
    }
    return complete;
}

// A TTCT chunk at any depth wins. Only without one are the SQCT children of the root tried, and
// the first that holds a TSCT decides.
std::optional<std::size_t> findTrackContainer (const ReasonSong& song)
{
    if (const auto container = findReasonDescendant (song, 0, "TTCT"))
        return container;
    for (const auto sequencer : childChunksWithId (song, 0, "SQCT"))
        if (const auto tracks = findReasonChildChunk (song, sequencer, "TSCT"))
            return tracks;
    return std::nullopt;
}

// Needs 19 bytes because byte 18 is the last one read. The pair comes back as stored; the caller
// checks that it is a valid signature.
std::optional<std::pair<std::uint32_t, std::uint32_t>> songSignature (const ReasonSong& song,
                                                                      std::optional<std::size_t> info)
{
    if (!info || song.chunks[*info].size < 19)
        return std::nullopt;
    return std::make_pair (std::uint32_t (song.data (*info)[17]), std::uint32_t (song.data (*info)[18]));
}
} // namespace

// 120000 becomes 120 and 97500 becomes 97.5. The result is empty when the number formatter gives
// no text.
std::optional<std::string> reasonTempoText (std::uint32_t tempo)
{
    return formatNumberText (tempo / 1000.0, false);
}

// A power of two has a single bit set, so 8 & 7 is 0 while 6 & 5 is 4. The test for at least 1 is
// needed because 0 would pass the bit test.
bool isValidTimeSignature (std::uint32_t numerator, std::uint32_t denominator)
{
    return numerator >= 1 && denominator >= 1 && (denominator & (denominator - 1)) == 0;
}

ReasonConversion convertReasonSong (const ReasonSong& song)
{
    ReasonConversion conversion;
    ReasonCounters counters{};
    ReasonNoteTally tally;
    const auto graph = readReasonDeviceGraph (song);

    // Stays empty without a container; the conversion then still produces a project, with an empty
    // Structure.
    std::vector<std::size_t> tracks;
    if (const auto container = findTrackContainer (song))
        tracks = childChunksWithId (song, *container, "TRFM");

    std::vector<XmlNode> trackElements;
    std::vector<XmlNode> clipLanes;
    std::map<std::uint32_t, std::string> trackOfDevice;
    std::vector<ReasonAutomationClip> tempoClips;
    std::vector<ReasonAutomationClip> signatureClips;
    bool tempoLaneSeen = false;
    // Both flags start true and fall to false for good once a lane of their sort holds an
    // unreadable clip.
    bool tempoComplete = true;
    bool signatureComplete = true;
    std::uint64_t embeddedClips = 0;
    std::vector<std::string> embeddedNames;

    for (std::size_t number = 0; number < tracks.size(); ++number)
    {
        const auto track = tracks[number];
        const auto lanes = readReasonLanes (song, track);
        // The codes for tempo and signature count only in a track that has a ']' lane; elsewhere a
        // lane with the same code is ordinary automation.
        const bool holdsTempo = std::any_of (lanes.begin(), lanes.end(), [] (const auto& l) { return l.kind == ']'; });
        std::vector<XmlNode> clips;
        bool hasNotes = false;
        bool hasAudio = false;
        bool automated = false;
        // Read at the first audio lane and then shared by the track's other audio lanes, so tracks
        // without audio never look for recordings.
        std::optional<ReasonRecordings> recordings;

        for (const auto& lane : lanes)
        {
            if (lane.kind == ']')
                continue;
            if (lane.kind == '\\')
            {
                if (!recordings)
                    recordings = readReasonTrackRecordings (song, track);
                for (const auto clip : childChunksWithId (song, lane.index, "SNIF"))
                {
                    if (!findReasonChildChunk (song, clip, "SASF"))
                    {
                        ++counters[unknownLaneClips];
                        continue;
                    }
                    bool placed = false;
                    auto element = convertReasonAudioClip (song, clip, *recordings, embeddedNames, placed);
                    if (!element)
                    {
                        ++counters[unreadableClips];
                        continue;
                    }
                    // An audio clip whose recording was not placed is still kept in the track; it
                    // is only counted here, while its recording names were gathered in
                    // embeddedNames.
                    if (!placed)
                        ++embeddedClips;
                    clips.push_back (std::move (*element));
                    hasAudio = true;
                }
                continue;
            }
            if (lane.kind == '[' && holdsTempo && lane.code == 0x8000)
            {
                tempoLaneSeen = true;
                // The call stands left of && on purpose: the other way round, an earlier failure
                // would skip the reading of this lane altogether.
                tempoComplete = readReasonAutomationLane (song, lane, tempoClips, counters) && tempoComplete;
                continue;
            }
            if (lane.kind == '[' && holdsTempo && lane.code == 0x8102)
            {
                signatureComplete =
                    readReasonAutomationLane (song, lane, signatureClips, counters) && signatureComplete;
                continue;
            }
            // Set by the lane itself, even if it holds no clips, and later keeps the fixed channel
            // values out of the track.
            if (lane.kind == '[')
                automated = true;
            for (const auto clip : childChunksWithId (song, lane.index, "SNIF"))
            {
                // Tested before the lane kind, so a pattern clip is counted as such in an
                // automation or unknown lane too.
                if (findReasonChildChunk (song, clip, "SPTN"))
                {
                    ++counters[patternClips];
                    continue;
                }
                if (lane.kind == '[')
                {
                    ++counters[otherAutomationClips];
                    continue;
                }
                if (lane.kind != 'Y')
                {
                    ++counters[unknownLaneClips];
                    continue;
                }
                const auto headerChunk = findReasonChildChunk (song, clip, "SNIC");
                const auto noteChunk = findReasonChildChunk (song, clip, "SNTE");
                std::optional<ReasonClipHeader> header;
                std::optional<std::vector<ReasonNoteEvent>> events;
                if (headerChunk)
                    header = readReasonClipHeader (song.data (*headerChunk), song.chunks[*headerChunk].size);
                if (noteChunk)
                    events = readReasonNoteEvents (song.data (*noteChunk), song.chunks[*noteChunk].size);
                if (!header || !events)
                {
                    ++counters[unreadableClips];
                    continue;
                }
                // The tally runs on across all note clips and goes into the counters once at the
                // end.
                auto element = convertReasonNoteClip (*header, *events, tally);
                if (!element)
                {
                    conversion.error = "note value cannot be written";
                    return conversion;
                }
                // The first child of the Clip is its Notes element; a clip left without notes is
                // counted and dropped.
                if (element->children.front().children.empty())
                {
                    ++counters[clipsWithoutNotes];
                    continue;
                }
                clips.push_back (std::move (*element));
                hasNotes = true;
            }
        }
        // A track without kept clips gets no element, no name finding and no entry in
        // trackOfDevice, though its clips stay counted.
        if (clips.empty())
            continue;

        std::optional<std::uint32_t> device;
        // The device id fills bytes 9 to 12, hence the minimum of 13.
        if (const auto reference = findReasonChildChunk (song, track, "TRDC");
            reference && song.chunks[*reference].size >= 13)
            device = be32 (song.data (*reference) + 9);
        std::string name;
        if (const auto named = device ? graph.names.find (*device) : graph.names.end(); named != graph.names.end())
            name = named->second;
        else
            ++counters[unnamedTracks];

        // Numbered by position among all track chunks, skipped ones included. If the second of
        // three tracks is dropped, the ids are reason_track_0 and reason_track_2.
        const auto id = "reason_track_" + std::to_string (number);
        std::vector<XmlNode> channel;
        if (device && !automated)
        {
            auto values = reasonChannelMixValues (song, graph, *device);
            if (!values.empty())
                channel.push_back (makeXmlNode ("Channel", {}, std::move (values)));
        }
        // emplace keeps the first track when two tracks name the same device.
        if (device)
            trackOfDevice.emplace (*device, id);
        // At least one flag is true here, since every clip kept above set one of them, so the last
        // case really means audio alone.
        const char* contentType = hasNotes && hasAudio ? "notes audio" : hasNotes ? "notes" : "audio";
        trackElements.push_back (
            makeXmlNode ("Track", {{"id", id}, {"name", name}, {"contentType", contentType}}, std::move (channel)));
        clipLanes.push_back (makeXmlNode ("Clips", {{"track", id}, {"timeUnit", "beats"}}, std::move (clips)));
    }

    // Tempo: the point at 0 of the tempo lanes, else the song information.
    std::optional<std::uint32_t> tempo;
    // Distinct values only; more than one makes the arrangement carry a TempoAutomation element.
    std::set<std::uint32_t> tempoValues;
    const auto info = findReasonDescendant (song, 0, "SNGI");
    if (tempoLaneSeen)
    {
        const std::pair<std::uint64_t, std::uint32_t>* earliest = nullptr;
        for (const auto& clip : tempoClips)
            for (const auto& point : clip.points)
            {
                tempoValues.insert (point.second);
                if (earliest == nullptr || point.first < earliest->first)
                    earliest = &point;
            }
        // An unreadable clip might have held the point at 0, so the lanes must be complete. Once a
        // tempo lane exists, the song information is not used as a substitute, and the tempo is
        // reported as unclear instead.
        if (tempoComplete && earliest != nullptr && earliest->first == 0)
            tempo = earliest->second;
    }
    else if (info && song.chunks[*info].size >= 19)
    {
        tempo = be32 (song.data (*info) + 9);
        tempoValues.insert (*tempo);
    }
    std::vector<XmlNode> transport;
    // A stored tempo of 0 counts as unknown.
    if (tempo && *tempo != 0)
    {
        const auto text = reasonTempoText (*tempo);
        if (!text)
        {
            conversion.error = "tempo cannot be written";
            return conversion;
        }
        transport.push_back (makeXmlNode ("Tempo", {{"unit", "bpm"}, {"value", *text}}, {}));
    }
    else
    {
        conversion.findings.push_back ({"reason_tempo_unklar", "", std::nullopt});
    }

    // Time signature: the song information's, unless a clip at 0 replaces it.
    auto signature = songSignature (song, info);
    // The song information's own signature must be valid even if a clip at 0 replaces it below.
    bool signatureUsable = signatureComplete && signature && isValidTimeSignature (signature->first, signature->second);
    std::set<std::pair<std::uint32_t, std::uint32_t>> signatures;
    if (signatureUsable)
        signatures.insert (*signature);
    for (const auto& clip : signatureClips)
    {
        if (clip.points.empty())
            continue;
        const auto value = clip.points.front().second;
        // The low byte is the numerator and the rest the denominator: 0x0403 gives 3 over 4.
        const std::pair<std::uint32_t, std::uint32_t> pair{value & 0xFF, value >> 8};
        if (!isValidTimeSignature (pair.first, pair.second))
        {
            // One invalid clip makes the signature unusable as a whole; no later clip sets the
            // flag back.
            signatureUsable = false;
            continue;
        }
        signatures.insert (pair);
        // When several clips of some length start at 0, the last one in the list decides.
        if (clip.start == 0 && clip.length > 0)
            signature = pair;
    }
    if (signatureUsable)
        transport.push_back (makeXmlNode (
            "TimeSignature",
            {{"numerator", std::to_string (signature->first)}, {"denominator", std::to_string (signature->second)}},
            {}));
    else
        conversion.findings.push_back ({"reason_taktart_unklar", "", std::nullopt});

    if (song.fromOlderCopy)
        conversion.findings.push_back ({"reason_aelterer_stand", "", std::nullopt});
    if (song.formatId != "RS1300" && song.formatId != "RF1300" && song.formatId != "RS1250")
        conversion.findings.push_back (
            {"reason_formatfassung_unbekannt",
             reasonNameText (reinterpret_cast<const std::uint8_t*> (song.formatId.data()), song.formatId.size()),
             std::nullopt});
    if (embeddedClips > 0)
    {
        // The set sorts the names and drops repeats, while the number reported with them counts
        // clips, not names.
        std::set<std::string> distinct (embeddedNames.begin(), embeddedNames.end());
        std::string detail;
        for (const auto& name : distinct)
            detail += (detail.empty() ? "" : "; ") + name;
        conversion.findings.push_back ({"reason_audio_eingebettet", detail, std::int64_t (embeddedClips)});
    }
    counters[mutedNotes] = tally.muted;
    counters[unknownNotes] = tally.otherStatus;
    counters[hiddenNotes] = tally.beyondEnd;
    // Zero counters are left out; a count of 3 muted notes is reported as "3 Noten".
    for (int i = 0; i < counterCount; ++i)
        if (counters[i] > 0)
            conversion.findings.push_back ({counterRows[i].code,
                                            std::to_string (counters[i]) + " " + counterRows[i].unit,
                                            std::int64_t (counters[i])});

    std::vector<XmlNode> project;
    project.push_back (makeXmlNode (
        "Application", {{"name", "Reason"}, {"version", findReasonName (song, "PROGRAMVERSION").value_or ("")}}, {}));
    project.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    project.push_back (makeXmlNode ("Structure", {}, std::move (trackElements)));
    std::vector<XmlNode> arrangement;
    if (!clipLanes.empty())
        arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (clipLanes)));
    // The two automation elements are written empty: they show that the value changes, not where.
    if (tempoValues.size() > 1)
        arrangement.push_back (makeXmlNode ("TempoAutomation", {}, {}));
    if (signatureUsable && signatures.size() > 1)
        arrangement.push_back (makeXmlNode ("TimeSignatureAutomation", {}, {}));
    if (!arrangement.empty())
        project.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    conversion.document = makeXmlNode ("Project", {{"version", "1.0"}}, std::move (project));
    // Must follow the track loop, which fills trackOfDevice.
    conversion.devices = convertReasonDevices (song, graph, trackOfDevice, &conversion.deviceStateChunks);
    // Set only here, so both early returns leave ok false.
    conversion.ok = true;
    return conversion;
}

} // namespace sarnik
