/*
 * Turns a parsed Logic song into an XML project document. It indexes the song's sequences, then
 * walks the events of each sequence for region records and gathers their clips per track object.
 * From these groups it builds tracks and lanes, nests the tracks, assigns plugin devices to them
 * and adds tempo, metre and markers. A region that cannot be converted is counted and reported as
 * a finding; passing the note or clip limit ends the conversion with an error and no document.
 * Lanes, destinations and devices refer to tracks by the id text built from the object number, so
 * its form must stay the same everywhere.
 */
#include "Core/Readers/Logic/LogicConversion.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/Utf8.h"
#include "Core/Readers/Logic/LogicDevices.h"
#include "Core/Readers/Logic/LogicPayloads.h"
#include "Core/Readers/Logic/LogicTracks.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace sarnik
{
namespace
{
// Stored positions and lengths are divided by this to give beats: 1440 ticks are 1.5 beats.
constexpr double ticksPerBeat = 960.0;
// Subtracted from a region's start, so 35520 lies at beat 1. Smaller starts are refused, because
// the unsigned difference would wrap to a huge number.
constexpr std::uint32_t regionOrigin = 34560;
// The same zero point for records inside a sequence: notes, tempo and metre changes. A note at
// 38880 lies 0.5 beats into its clip.
constexpr std::uint32_t eventOrigin = 38400;
constexpr std::uint8_t midiRegionKind = 32;
constexpr std::uint8_t audioRegionKind = 36;

std::string beats (double ticks)
{
    return formatAttributeNumber (ticks / ticksPerBeat);
}

// What the region walk gathers for one track object. Clips stay in the order met until they are
// sorted for the lane; the two flags choose the track's contentType and are set only once a clip
// was really made.
struct TrackContent
{
    std::vector<XmlNode> clips;
    bool notes = false;
    bool audio = false;
};

/** The sequences of the regions by object number; null where two carry the
    same number. Made once, so that every region event is one look-up. */
std::map<std::uint32_t, const LogicSequence*> regionSequences (const LogicSong& song)
{
    std::map<std::uint32_t, const LogicSequence*> found;
    for (const auto& [key, sequence] : song.sequences)
        if (! sequence.header.empty())
        {
            // midiClip looks sequences up by a number of at most 16 bits, so the key is cut to its
            // low half: 0x10005 and 5 meet in one entry. That entry turns null and stays null
            // however many more follow, and midiClip then reports the sequence as missing instead
            // of picking one.
            const auto [entry, inserted] = found.emplace (key.second & 0xFFFF, &sequence);
            if (! inserted)
                entry->second = nullptr;
        }
    return found;
}

// One instance runs through the whole conversion. The first four become findings at the end; notes
// and clips are running totals held against the limits.
struct Counts
{
    std::int64_t regionsWithoutTrack = 0;
    std::int64_t regionsWithoutSequence = 0;
    std::int64_t audioUnreadable = 0;
    std::int64_t audioMissing = 0;
    /** Notes taken so far; many regions may play one sequence. */
    std::size_t notes = 0;
    std::size_t clips = 0;
};

// Builds the clip of one MIDI region event from the sequence it plays. Nothing comes back in two
// cases: the sequence or start is unusable, which is counted here, or the note limit was passed,
// which the caller can tell only from counts.notes. A sequence without usable notes still gives a
// clip.
std::optional<XmlNode> midiClip (const std::map<std::uint32_t, const LogicSequence*>& sequences,
                                 const LogicBytes& event, Counts& counts, std::size_t noteLimit)
{
    const auto start = leU32At (event, 4);
    const auto number = leU32At (event, 32);
    const auto found = number <= 0xFFFF ? sequences.find (number) : sequences.end();
    const auto* sequence = found == sequences.end() ? nullptr : found->second;
    if (sequence == nullptr || start < regionOrigin)
    {
        ++counts.regionsWithoutSequence;
        return std::nullopt;
    }
    std::vector<XmlNode> notes;
    // 64 bits wide, because the offset plus the length of a late, long note can pass the 32-bit
    // range.
    std::uint64_t end = 0;
    for (const auto& note : sequence->events)
    {
        // The length is read from bytes 28 to 31, hence the 32-byte minimum.
        if (note.size() < 32 || note[0] != 0x90)
            continue;
        const auto at = leU32At (note, 4);
        const auto length = leU32At (note, 28);
        // Notes dropped here do not count towards the limit. Velocity 0 is dropped as well, so the
        // written values run from 1/127 to 1.
        if (at < eventOrigin || length == 0 || note[12] > 127 || note[11] == 0 || note[11] > 127)
            continue;
        // Exactly noteLimit notes are accepted; the next one stops the region before anything is
        // built for it.
        if (++counts.notes > noteLimit)
            return std::nullopt;
        const double offset = double (at - eventOrigin);
        XmlAttributes attributes { { "time", beats (offset) },
                                   { "duration", beats (length) },
                                   { "channel", "0" },
                                   { "key", std::to_string (note[12]) },
                                   { "vel", formatAttributeNumber (note[11] / 127.0) } };
        if (auto release = logicReleaseVelocity (note))
            attributes.emplace_back ("rel", formatAttributeNumber (*release / 127.0));
        notes.push_back (makeXmlNode ("Note", std::move (attributes), {}));
        end = std::max<std::uint64_t> (end, std::uint64_t (at - eventOrigin) + length);
    }
    // A length from the sequence header wins; otherwise the latest note end is used. Notes at
    // offsets 0 and 960, both 480 long, end at 1440 ticks, or 1.5 beats. With neither, the
    // duration is 0.
    double duration = logicSequenceLength (sequence->header);
    if (duration <= 0)
        duration = double (end);
    XmlAttributes attributes { { "time", beats (start - regionOrigin) }, { "duration", beats (duration) } };
    if (auto name = logicSequenceName (sequence->header); ! name.empty() && isValidUtf8 (name))
        attributes.emplace_back ("name", std::move (name));
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
    return makeXmlNode ("Clip", std::move (attributes), std::move (children));
}

// Takes the first tempo record in stored order with a value above zero. The number is the tempo
// times 10000, so 1285000 gives 128.5; with no such record 120 is assumed. audioClip needs the
// result to turn seconds into beats.
double firstTempo (const LogicSong& song)
{
    if (auto found = song.sequences.find ({ 3u, 0u }); found != song.sequences.end())
        for (const auto& event : found->second.events)
            if (event.size() >= 32 && event[0] == 0x60 && leU32At (event, 16) > 0)
                return leU32At (event, 16) / 10000.0;
    return 120.0;
}

// Builds the clip of one audio region event. The number at byte 44 is the key for both the region
// and the file block, and both must exist. An unreadable region gives no clip, whereas a sound
// file that is merely not found still gives one, without its Audio child.
std::optional<XmlNode> audioClip (const LogicSong& song, const LogicBytes& event, double bpm,
                                  const LogicAudioLookup& findAudio, Counts& counts)
{
    const auto start = leU32At (event, 4);
    const auto reference = leU32At (event, 44);
    const auto region = song.audioRegions.find (reference);
    const auto file = song.audioFiles.find (reference);
    if (start < regionOrigin || region == song.audioRegions.end() || file == song.audioFiles.end())
    {
        ++counts.audioUnreadable;
        return std::nullopt;
    }
    const auto record = readLogicAudioFileRecord (file->second);
    const auto& payload = region->second;
    // A zero rate would divide by zero below, and 76 bytes cover the fixed fields up to the name
    // length at 74.
    if (! record || record->sampleRate == 0 || payload.size() < 76)
    {
        ++counts.audioUnreadable;
        return std::nullopt;
    }
    const double rate = record->sampleRate;
    const double offset = leU32At (payload, 6) / rate;
    const double count = leU32At (payload, 22) / rate;
    const double seconds = record->frames / rate;
    // The start is stored in ticks but the region's length in sample frames: 88200 frames at 44100
    // Hz are 2 seconds, which at 120 bpm last 4 beats. playStart stays in seconds, as
    // contentTimeUnit says.
    XmlAttributes attributes { { "time", beats (start - regionOrigin) },
                               { "duration", formatAttributeNumber (count * bpm / 60.0) },
                               { "contentTimeUnit", "seconds" },
                               { "playStart", formatAttributeNumber (offset) } };
    const std::size_t nameLength = leU16At (payload, 74);
    // The subtraction cannot wrap, since payloads under 76 bytes were turned away above.
    if (payload.size() - 76 >= nameLength && nameLength > 0)
    {
        std::string name (payload.begin() + 76, payload.begin() + 76 + (std::ptrdiff_t) nameLength);
        if (isValidUtf8 (name))
            attributes.emplace_back ("name", std::move (name));
    }
    std::vector<XmlNode> children;
    // Without a lookup function each path counts as not found.
    if (const auto path = findAudio ? findAudio (record->fileName) : std::string(); ! path.empty())
    {
        auto audio = makeXmlNode ("Audio",
                                  { { "duration", formatAttributeNumber (seconds) },
                                    { "sampleRate", std::to_string (record->sampleRate) },
                                    { "channels", std::to_string (record->channels) } },
                                  {});
        audio.children.push_back (makeXmlNode ("File", { { "path", path }, { "external", "true" } }, {}));
        children.push_back (std::move (audio));
    }
    else
    {
        ++counts.audioMissing;
    }
    if (event.size() > 12 && (event[12] & 1) != 0)
        attributes.emplace_back ("enable", "false");
    return makeXmlNode ("Clip", std::move (attributes), std::move (children));
}

// Returns the starting tempo and metre for the Transport element and appends the changes over time
// to `arrangement`, so one pass over each sequence serves both places.
std::vector<XmlNode> transportOf (const LogicSong& song, std::vector<XmlNode>& arrangement)
{
    std::vector<XmlNode> transport;
    std::vector<XmlNode> tempoPoints;
    if (auto found = song.sequences.find ({ 3u, 0u }); found != song.sequences.end())
        for (const auto& event : found->second.events)
        {
            if (event.size() < 32 || event[0] != 0x60)
                continue;
            const auto tick = leU32At (event, 4);
            const auto tempo = leU32At (event, 16);
            if (tick < eventOrigin || tempo == 0)
                continue;
            tempoPoints.push_back (makeXmlNode ("RealPoint",
                                                { { "time", beats (tick - eventOrigin) },
                                                  { "value", formatAttributeNumber (tempo / 10000.0) },
                                                  { "interpolation", "hold" } },
                                                {}));
        }
    // The starting tempo is copied from the first point, so this must run before the points are
    // moved into the automation below. A single point needs no automation.
    if (! tempoPoints.empty())
        transport.push_back (makeXmlNode ("Tempo",
                                          { { "unit", "bpm" }, { "value", *findAttribute (tempoPoints.front(), "value") } },
                                          {}));
    if (tempoPoints.size() > 1)
        arrangement.push_back (makeXmlNode ("TempoAutomation", { { "unit", "bpm" }, { "timeUnit", "beats" } },
                                            std::move (tempoPoints)));

    if (auto found = song.sequences.find ({ 1u, 0u }); found != song.sequences.end() && ! found->second.events.empty())
    {
        const auto& events = found->second.events;
        const auto& first = events.front();
        // The denominator is stored as a power of two: 6 and 3 give 6/8. The limit of 6 caps it at
        // 64 and keeps the shift small.
        if (first.size() >= 16 && first[12] >= 1 && first[11] <= 6)
            transport.push_back (makeXmlNode ("TimeSignature",
                                              { { "numerator", std::to_string (first[12]) },
                                                { "denominator", std::to_string (1 << first[11]) } },
                                              {}));
        std::vector<XmlNode> points;
        for (const auto& event : events)
        {
            // A metre point needs three 16-byte records, the second starting with 0x30 like the
            // first. Unlike tempo, a single point is enough to write the automation.
            if (event.size() < 48 || event[0] != 0x30 || event[16] != 0x30)
                continue;
            const auto position = leU32At (event, 4);
            if (position < eventOrigin || event[12] < 1 || event[11] > 6)
                continue;
            points.push_back (makeXmlNode ("TimeSignaturePoint",
                                           { { "time", beats (position - eventOrigin) },
                                             { "numerator", std::to_string (event[12]) },
                                             { "denominator", std::to_string (1 << event[11]) } },
                                           {}));
        }
        if (! points.empty())
            arrangement.push_back (makeXmlNode ("TimeSignatureAutomation", { { "timeUnit", "beats" } },
                                                std::move (points)));
    }
    return transport;
}

// A count of zero leaves no finding, so callers can pass each counter without testing it.
void addCount (std::vector<ImportFinding>& findings, const char* code, std::int64_t count)
{
    if (count > 0)
        findings.push_back ({ code, std::to_string (count), count });
}
} // namespace

// Decodes the name, then scans byte by byte for the first container code and reads the format
// fields at fixed distances from it. No record comes back when the name runs past the payload, is
// malformed, or no code follows.
std::optional<LogicAudioFileRecord> readLogicAudioFileRecord (const LogicBytes& payload)
{
    // Payload offsets: the name count at 8, its UTF-16 units from 10, then the
    // container code somewhere behind the name with the format fields after it.
    if (payload.size() < 10)
        return std::nullopt;
    const std::size_t units = leU16At (payload, 8);
    if ((payload.size() - 10) / 2 < units)
        return std::nullopt;
    std::string name;
    for (std::size_t i = 0; i < units; ++i)
    {
        std::uint32_t unit = leU16At (payload, 10 + 2 * i);
        // Two surrogate units join into one character: D83D and DE00 give 0x10000 + 0xF400 + 0x200
        // = 0x1F600. The extra step of i skips the second unit.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units)
        {
            const std::uint32_t low = leU16At (payload, 12 + 2 * i);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                appendUtf8 (name, 0x10000u + ((unit - 0xD800u) << 10) + (low - 0xDC00u));
                ++i;
                continue;
            }
        }
        // An unpaired surrogate or a zero unit refuses the whole record, so no damaged name
        // reaches the file lookup.
        if ((unit >= 0xD800 && unit <= 0xDFFF) || unit == 0)
            return std::nullopt;
        appendUtf8 (name, unit);
    }
    // The code is searched behind the name, so a name holding its letters cannot move it.
    for (std::size_t w = 10 + 2 * units; w + 28 <= payload.size(); ++w)
    {
        // The loop bound leaves 28 bytes from here, just enough for the last field, two bytes at w
        // + 26.
        const auto* at = payload.data() + w;
        const bool code = std::equal (at, at + 4, "EVAW") || std::equal (at, at + 4, "FFIA")
                          || std::equal (at, at + 4, "ffac");
        if (! code)
            continue;
        LogicAudioFileRecord record;
        record.fileName = std::move (name);
        record.frames = leU32At (payload, w + 12);
        record.sampleRate = leU32At (payload, w + 20);
        record.channels = leU16At (payload, w + 24);
        record.bitsPerSample = leU16At (payload, w + 26);
        return record;
    }
    return std::nullopt;
}

// Runs in a fixed order: regions to clips, clips to tracks and lanes, nesting, devices, then the
// remaining arrangement. The document is set only at the very end, so an early return for a limit
// leaves it empty beside the error.
LogicConversion convertLogicProject (const LogicSong& song, const std::string& application,
                                     const LogicAudioLookup& findAudio, std::size_t noteLimit, std::size_t clipLimit)
{
    LogicConversion result;
    const auto sequences = regionSequences (song);
    result.findings = song.findings;
    Counts counts;
    const auto flags = logicAutomationFlags (song);
    const double bpm = firstTempo (song);

    // Region events may sit in any sequence; each names its track object.
    std::map<std::uint32_t, TrackContent> contents;
    for (const auto& [key, sequence] : song.sequences)
        for (const auto& event : sequence.events)
        {
            if (event.size() != 80 || (event[0] != midiRegionKind && event[0] != audioRegionKind))
                continue;
            const auto track = leU32At (event, 16);
            if (! song.trackObjects.contains (track))
            {
                ++counts.regionsWithoutTrack;
                continue;
            }
            // Counted before conversion, so regions that later yield no clip use up the limit too;
            // those without a known track do not.
            if (++counts.clips > clipLimit)
            {
                result.error = "Zu viele Clips: mehr als " + std::to_string (clipLimit);
                return result;
            }
            // The entry is made before the conversion, so a track whose regions all fail still
            // appears, with an empty lane.
            auto& content = contents[track];
            if (event[0] == midiRegionKind)
            {
                auto clip = midiClip (sequences, event, counts, noteLimit);
                // An empty result alone does not tell a missing sequence from a passed limit; the
                // total does.
                if (counts.notes > noteLimit)
                {
                    result.error = "Zu viele Noten: mehr als " + std::to_string (noteLimit);
                    return result;
                }
                if (clip)
                {
                    content.clips.push_back (std::move (*clip));
                    content.notes = true;
                }
            }
            else if (auto clip = audioClip (song, event, bpm, findAudio, counts))
            {
                content.clips.push_back (std::move (*clip));
                content.audio = true;
            }
        }

    const LogicRouting routing (song);
    std::vector<XmlNode> tracks, lanes;
    for (auto& [objectId, content] : contents)
    {
        // Cannot throw: only numbers found in trackObjects were entered into contents.
        const auto& object = song.trackObjects.at (objectId);
        const auto id = "logic_track_" + std::to_string (objectId);
        XmlAttributes attributes { { "id", id }, { "name", logicObjectName (object) } };
        attributes.emplace_back ("contentType", content.notes && content.audio ? "notes audio"
                                                : content.audio                ? "audio"
                                                                               : "notes");
        XmlAttributes channelAttributes;
        if (auto output = routing.outputOf (object))
            channelAttributes.emplace_back ("destination", "logic_track_" + std::to_string (*output));
        auto values = logicChannelValues (object, song, flags);
        std::vector<XmlNode> children;
        if (! values.empty() || ! channelAttributes.empty())
            children.push_back (makeXmlNode ("Channel", std::move (channelAttributes), std::move (values)));
        tracks.push_back (makeXmlNode ("Track", std::move (attributes), std::move (children)));
        // Compares times as numbers, since as text "10" would come before "9". Clips starting
        // together keep the order they were met in. Both clip builders set "time", which the
        // dereference relies on.
        std::stable_sort (content.clips.begin(), content.clips.end(), [] (const XmlNode& a, const XmlNode& b)
                          { return parseNumberText (*findAttribute (a, "time")).value_or (0)
                                   < parseNumberText (*findAttribute (b, "time")).value_or (0); });
        lanes.push_back (makeXmlNode ("Clips", { { "track", id }, { "timeUnit", "beats" } }, std::move (content.clips)));
    }

    std::int64_t untrusted = 0;
    auto structure = nestLogicTracks (std::move (tracks), song, untrusted);
    addCount (result.findings, "logic_stapel_unklar", untrusted);
    // Works on the nested tracks, so it has to come after the nesting and before structure is
    // moved into the document.
    result.devices = assignLogicDeviceTracks (song, structure);

    std::vector<XmlNode> arrangement, automation;
    // The automation is held apart so that it can follow the lanes and markers in the arrangement.
    auto transport = transportOf (song, automation);
    auto markers = convertLogicMarkers (song, result.findings);
    if (! lanes.empty())
        arrangement.push_back (makeXmlNode ("Lanes", { { "timeUnit", "beats" } }, std::move (lanes)));
    if (! markers.empty())
        arrangement.push_back (makeXmlNode ("Markers", {}, std::move (markers)));
    for (auto& element : automation)
        arrangement.push_back (std::move (element));

    // Reported only now, when the region walk is complete and the counters are final.
    addCount (result.findings, "logic_region_ohne_spur", counts.regionsWithoutTrack);
    addCount (result.findings, "logic_region_ohne_sequenz", counts.regionsWithoutSequence);
    addCount (result.findings, "logic_audioregion_unlesbar", counts.audioUnreadable);
    addCount (result.findings, "logic_audiodatei_fehlt", counts.audioMissing);

    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", { { "name", application }, { "version", "" } }, {}));
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (structure)));
    if (! arrangement.empty())
        children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    result.document = makeXmlNode ("Project", { { "version", "1.0" } }, std::move (children));
    return result;
}

} // namespace sarnik
