/*
 * Turns a Mixcraft project's clips into Clip elements measured in beats, gathers them into one
 * Clips lane per track, and reads a track's volume and pan. Stored positions are divided by 500 to
 * get beats; lengths are also scaled by a factor that a TempoMap, shared by the whole conversion,
 * gives for the clip's start. Audio and MIDI clips take separate paths, and one that cannot be
 * placed raises a finding count instead of joining its lane. Audio references wait in a pending
 * list until the lanes have their numbers.
 */
#include "Core/Readers/Mixcraft/MixcraftClips.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>

namespace sarnik
{
namespace
{
// Callers check the size first, so that the eight bytes from `at` on lie within the block.
double f64At (const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return ByteCursor (bytes.data(), bytes.size()).at (at).f64le();
}

bool finite (double value)
{
    return std::isfinite (value);
}

/** The tempo entries sorted by position, each with the tempo in force there,
    made once so that every clip asks in logarithmic time. The tempo in force
    is the one of the last entry in stored order at or before the position. */
class TempoMap
{
public:
    // Without a usable first marker at position 0 the map stays empty: factor then gives none, and
    // changeInside finds no change because nextAfter is infinite.
    explicit TempoMap (const MixcraftProject& project)
    {
        if (! project.markersRead || project.markers.empty())
            return;
        const auto& first = project.markers.front();
        // Factors are this tempo over another one, and beatsOf divides by them, so a zero,
        // negative or infinite first tempo makes the map unusable.
        if (first.position != 0 || ! first.tempoSet || ! finite (first.tempo) || first.tempo <= 0)
            return;
        usable = true;
        firstTempo = first.tempo;
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < project.markers.size(); ++i)
            if (project.markers[i].tempoSet)
                order.push_back (i);
        std::stable_sort (order.begin(), order.end(), [&] (std::size_t a, std::size_t b)
                          { return project.markers[a].position < project.markers[b].position; });
        std::size_t latest = 0;
        bool any = false;
        for (const auto i : order)
        {
            // The highest stored index so far wins, not the nearest position. Entries stored as
            // beat 0 at 120, beat 8 at 90 and beat 4 at 100 give 120, 100, 100 in sorted order: at
            // beat 8 the later stored 100 still holds.
            latest = any ? std::max (latest, i) : i;
            any = true;
            positions.push_back (project.markers[i].position / 500.0);
            inForce.push_back (project.markers[latest].tempo);
        }
    }

    std::optional<double> factor (double beats) const
    {
        if (! usable)
            return std::nullopt;
        // Counts the entries at or before `beats`, so an entry exactly there already applies and
        // its tempo sits at k - 1.
        const auto k = (std::size_t) (std::upper_bound (positions.begin(), positions.end(), beats) - positions.begin());
        const double value = k == 0 ? firstTempo : inForce[k - 1];
        // A later entry's tempo is checked here and not when the map is built, so a bad one spoils
        // just the stretch where it is in force.
        if (! finite (value) || value <= 0)
            return std::nullopt;
        return firstTempo / value;
    }

    bool changeInside (double start, double length) const
    {
        // Both ends are excluded: for start 4 and length 4, entries at 4 and 8 do not count, one
        // at 6 does.
        const auto next = nextAfter (start);
        return next < start + length;
    }

    /** The first entry position beyond `beats`; infinite without one. */
    double nextAfter (double beats) const
    {
        const auto it = std::upper_bound (positions.begin(), positions.end(), beats);
        return it == positions.end() ? std::numeric_limits<double>::infinity() : *it;
    }

    // Walks from entry to entry and uses up the stored length at each stretch's own factor. With
    // 120 at beat 0 and 60 at beat 4, a stored length of 8 from 0 spends 4 on the first 4 beats,
    // then the other 4 at factor 2 on 8 more, giving 12. A stretch without a usable tempo ends the
    // walk with none; a stored length of 0 gives 0 in either case.
    std::optional<double> beatsOf (double start, double stored) const
    {
        auto f = factor (start);
        double sum = 0;
        while (stored > 0)
        {
            if (! f)
                return std::nullopt;
            const double next = nextAfter (start);
            if (std::isinf (next) || (next - start) / *f >= stored)
                return sum + *f * stored;
            sum += next - start;
            stored -= (next - start) / *f;
            // The next entry lies strictly beyond the start, so each round passes at least one
            // entry and the loop ends.
            start = next;
            f = factor (next);
        }
        return sum;
    }

private:
    bool usable = false;
    double firstTempo = 0;
    std::vector<double> positions;
    std::vector<double> inForce;
};

void raise (MixcraftFindingCounts& counts, const char* code, std::int64_t by = 1)
{
    if (by > 0)
        counts[code] += by;
}

const MixcraftBlock* findBlock (const MixcraftClip& clip, const char* id)
{
    for (const auto& block : clip.blocks)
        if (block.id == id)
            return &block;
    return nullptr;
}

struct MidiHeader
{
    double start = 0;
    double length = 0;
    double playStart = 0;
    double loopStart = 0;
    double loopEnd = 0;
};

/** The header and events of a clip the conversion can take: 168 header bytes
    of form 1.0, whole events, finite values and a loop that starts at the play
    start. */
std::optional<MidiHeader> usableMidiHeader (const MixcraftClip& clip)
{
    const auto* header = findBlock (clip, "ClhM");
    const auto* events = findBlock (clip, "CleM");
    // The size is tested before the form is read, since `||` stops at the first condition that
    // holds.
    if (header == nullptr || events == nullptr || header->bytes.size() != 168 || f64At (header->bytes, 0) != 1.0
        || events->bytes.size() % 16 != 0)
        return std::nullopt;
    MidiHeader h;
    h.start = f64At (header->bytes, 8);
    h.length = f64At (header->bytes, 16);
    h.playStart = f64At (header->bytes, 32);
    h.loopStart = f64At (header->bytes, 40);
    h.loopEnd = f64At (header->bytes, 48);
    if (! finite (h.length) || h.length <= 0 || ! finite (h.playStart) || ! finite (h.loopStart)
        || ! finite (h.loopEnd) || ! (h.loopStart < h.loopEnd) || h.playStart != h.loopStart)
        return std::nullopt;
    return h;
}

// Pairs the events into notes in stored order, then sorts and writes them. The loop points and
// note times share one factor, so notes keep their place against the loop; `start` is already in
// beats and is not added to the note times.
XmlNode midiClip (const MixcraftClip& clip, double factor, double start, MixcraftMidiCounts& counts)
{
    const auto header = usableMidiHeader (clip);
    if (! header)
        return {};
    const double duration = header->length / 500.0 * factor;
    const double playStart = header->playStart / 500.0 * factor;
    const double loopStart = header->loopStart / 500.0 * factor;
    const double loopEnd = header->loopEnd / 500.0 * factor;
    if (! finite (start) || ! finite (duration) || ! finite (playStart) || ! finite (loopStart) || ! finite (loopEnd))
        return {};

    struct Open
    {
        double start;
        std::uint8_t velocity;
    };
    struct Made
    {
        double start;
        double end;
        std::uint8_t key;
        std::uint8_t velocity;
        std::uint8_t channel;
    };
    // Keyed by channel * 256 + key, so channel 1 with key 60 is 316 and no two pairs collide. Each
    // queue holds the overlapping notes of one key, oldest first.
    std::map<int, std::deque<Open>> open;
    std::vector<Made> made;
    const auto& events = findBlock (clip, "CleM")->bytes;
    for (std::size_t at = 0; at + 16 <= events.size(); at += 16)
    {
        const double t = f64At (events, at) / 500.0;
        const std::uint8_t status = events[at + 8];
        const std::uint8_t key = events[at + 9];
        const std::uint8_t velocity = events[at + 10];
        const int kind = status >> 4;
        const std::uint8_t channel = status & 0x0f;
        if (kind != 0x8 && kind != 0x9)
            ++counts.eventsNotRead;
        if (! finite (t) || (kind != 0x8 && kind != 0x9))
            continue;
        // A note-on with velocity 0 falls through and ends a note, as MIDI defines it.
        if (kind == 0x9 && velocity > 0)
        {
            // A stored byte above 127 is no MIDI key or velocity.
            if (key > 127 || velocity > 127)
            {
                ++counts.invalidNotes;
                continue;
            }
            open[channel * 256 + key].push_back ({ t, velocity });
            continue;
        }
        const auto found = open.find (channel * 256 + key);
        if (found == open.end() || found->second.empty())
            continue;
        // An end closes the oldest open note: starts at 1 and 2 with ends at 3 and 4 become 1 to 3
        // and 2 to 4.
        const auto note = found->second.front();
        found->second.pop_front();
        if (t >= note.start)
            made.push_back ({ note.start, t, key, note.velocity, channel });
    }
    for (const auto& [_, notes] : open)
        counts.notesWithoutEnd += (std::int64_t) notes.size();

    // Notes were added as their ends came up; this puts them in order of their starts. Times that
    // are not finite were dropped above, as NaN would break the comparison.
    std::stable_sort (made.begin(), made.end(), [] (const Made& a, const Made& b) { return a.start < b.start; });
    std::vector<XmlNode> notes;
    notes.reserve (made.size());
    for (const auto& note : made)
    {
        const double time = note.start * factor;
        const double length = (note.end - note.start) * factor;
        if (! finite (time) || ! finite (length))
        {
            ++counts.invalidNotes;
            continue;
        }
        notes.push_back (makeXmlNode ("Note",
                                      { { "time", formatAttributeNumber (time) },
                                        { "duration", formatAttributeNumber (length) },
                                        { "key", std::to_string (note.key) },
                                        { "vel", formatAttributeNumber (note.velocity / 127.0) },
                                        { "channel", std::to_string (note.channel) } },
                                      {}));
    }
    std::vector<XmlNode> children;
    if (! notes.empty())
        children.push_back (makeXmlNode ("Notes", { { "timeUnit", "beats" } }, std::move (notes)));
    return makeXmlNode ("Clip",
                        { { "time", formatAttributeNumber (start) },
                          { "duration", formatAttributeNumber (duration) },
                          { "playStart", formatAttributeNumber (playStart) },
                          { "loopStart", formatAttributeNumber (loopStart) },
                          { "loopEnd", formatAttributeNumber (loopEnd) } },
                        std::move (children));
}

// An audio reference whose lane index is still open: tracks without converted clips get no lane,
// so the index is known once the lanes are made.
struct PendingRef
{
    std::uint64_t track = 0;
    MixcraftAudioRef ref;
};

// The accepted sizes reach past the last field audioClip reads, which ends at byte 880. The form
// is read before the size is compared, so the caller must have checked for at least eight bytes.
bool audioForm (const std::vector<std::uint8_t>& bytes)
{
    const double form = f64At (bytes, 0);
    return (bytes.size() == 1144 && (form == 1.4 || form == 1.5)) || (bytes.size() == 1416 && form == 1.6);
}

// The first check that fails decides the finding. Start and tempo come before the form, so a clip
// with no usable tempo and an unknown form counts under the length code. A tempo change inside is
// counted too, but the clip goes on, because beatsOf measures across changes.
void audioClip (const MixcraftClip& clip, const TempoMap& tempo, std::vector<XmlNode>& lane,
                std::vector<PendingRef>& refs, MixcraftFindingCounts& counts)
{
    const auto& bytes = clip.bytes;
    if (bytes.size() < 544)
    {
        raise (counts, "mixcraft_fassung_ungeprueft");
        return;
    }
    const double stored = f64At (bytes, 536);
    if (! finite (stored))
    {
        raise (counts, "mixcraft_audio_laenge_unbekannt");
        return;
    }
    const double start = stored / 500.0;
    const auto factor = tempo.factor (start);
    if (! factor)
    {
        raise (counts, "mixcraft_audio_laenge_unbekannt");
        return;
    }
    if (! audioForm (bytes))
    {
        raise (counts, "mixcraft_fassung_ungeprueft");
        return;
    }
    const double length = f64At (bytes, 544);
    const double playStart = f64At (bytes, 552);
    const double audioMs = f64At (bytes, 568);
    const double audioTempo = f64At (bytes, 872);
    if (! finite (length) || length <= 0 || ! finite (playStart) || ! finite (audioMs) || audioMs <= 0
        || ! finite (audioTempo) || audioTempo <= 0)
    {
        raise (counts, "mixcraft_audio_laenge_unbekannt");
        return;
    }
    const double storedBeats = length / 500.0;
    if (tempo.changeInside (start, *factor * storedBeats))
        raise (counts, "mixcraft_clip_ueber_tempowechsel");
    const auto beats = tempo.beatsOf (start, storedBeats);
    const double play = playStart / 500.0 * *factor;
    // The audio's length in beats at its own tempo, then scaled: 2000 ms at 120 are 4 beats, and 8
    // at factor 2.
    const double loopEnd = audioMs / 1000.0 * audioTempo / 60.0 * *factor;
    // A value that overflows has no attribute text; such a clip cannot be placed.
    if (! beats || ! finite (*beats) || ! finite (play) || ! finite (loopEnd))
    {
        raise (counts, "mixcraft_audio_laenge_unbekannt");
        return;
    }
    lane.push_back (makeXmlNode ("Clip",
                                 { { "time", formatAttributeNumber (start) },
                                   { "duration", formatAttributeNumber (*beats) },
                                   { "playStart", formatAttributeNumber (play) },
                                   { "contentTimeUnit", "beats" },
                                   { "loopStart", "0" },
                                   { "loopEnd", formatAttributeNumber (loopEnd) } },
                                 {}));
    // The Clip is in the lane by now, so a path that cannot be decoded costs the reference and not
    // the clip.
    const auto path = readZeroTerminatedUtf8 (bytes, 8);
    if (! path)
    {
        raise (counts, "mixcraft_textkodierung");
        return;
    }
    PendingRef pending;
    pending.track = clip.trackIndex;
    pending.ref.clipIndex = lane.size() - 1;
    pending.ref.path = *path;
    const auto slash = path->rfind ('\\');
    pending.ref.fileName = slash == std::string::npos ? *path : path->substr (slash + 1);
    pending.ref.lengthMs = audioMs;
    refs.push_back (std::move (pending));
}

// Repeats most checks of usableMidiHeader so that a wrong form and a wrong value get different
// codes. Unlike an audio clip, one with a tempo change inside is left out, since midiClip scales
// everything by a single factor.
void midiClipOf (const MixcraftClip& clip, const TempoMap& tempo, std::vector<XmlNode>& lane,
                 MixcraftFindingCounts& counts)
{
    const auto* header = findBlock (clip, "ClhM");
    if (header == nullptr || header->bytes.size() < 16)
    {
        raise (counts, "mixcraft_fassung_ungeprueft");
        return;
    }
    const double stored = f64At (header->bytes, 8);
    if (! finite (stored))
    {
        raise (counts, "mixcraft_schleife_ungeprueft");
        return;
    }
    const double start = stored / 500.0;
    const auto factor = tempo.factor (start);
    if (! factor)
    {
        raise (counts, "mixcraft_schleife_ungeprueft");
        return;
    }
    const auto* events = findBlock (clip, "CleM");
    if (events == nullptr || header->bytes.size() != 168 || f64At (header->bytes, 0) != 1.0
        || events->bytes.size() % 16 != 0)
    {
        raise (counts, "mixcraft_fassung_ungeprueft");
        return;
    }
    const double length = f64At (header->bytes, 16);
    if (! finite (length) || length <= 0 || ! finite (f64At (header->bytes, 40))
        || ! finite (f64At (header->bytes, 48)) || ! finite (f64At (header->bytes, 32)))
    {
        raise (counts, "mixcraft_schleife_ungeprueft");
        return;
    }
    if (tempo.changeInside (start, length / 500.0 * *factor))
    {
        raise (counts, "mixcraft_clip_ueber_tempowechsel");
        return;
    }
    MixcraftMidiCounts midi;
    auto made = midiClip (clip, *factor, start, midi);
    // When midiClip refuses a clip it returns before reading events, so these counts are zero and
    // raise nothing.
    raise (counts, "mixcraft_ereignis_nicht_gelesen", midi.eventsNotRead);
    raise (counts, "mixcraft_note_ohne_ende", midi.notesWithoutEnd);
    raise (counts, "mixcraft_noten_ungueltig", midi.invalidNotes);
    // What can still fail here is a loop that is empty or reversed, a play start other than the
    // loop start, or a value that overflows when scaled.
    if (made.name.empty())
    {
        raise (counts, "mixcraft_schleife_ungeprueft");
        return;
    }
    lane.push_back (std::move (made));
}
} // namespace

// Builds and sorts a map for one question, as the next two functions do; convertMixcraftClips
// shares one map among its clips instead.
std::optional<double> mixcraftTempoFactor (const MixcraftProject& project, double beats)
{
    return TempoMap (project).factor (beats);
}

bool mixcraftTempoChangeInside (const MixcraftProject& project, double start, double length)
{
    return TempoMap (project).changeInside (start, length);
}

std::optional<double> mixcraftClipBeats (const MixcraftProject& project, double start, double storedLength)
{
    return TempoMap (project).beatsOf (start, storedLength);
}

XmlNode convertMixcraftMidiClip (const MixcraftClip& clip, double factor, double start, MixcraftMidiCounts& counts)
{
    return midiClip (clip, factor, start, counts);
}

std::vector<XmlNode> readMixcraftChannel (const MixcraftProject& project, const MixcraftTrack& track)
{
    std::vector<XmlNode> values;
    if (! project.versionKnown || track.hasLaneEnvelope || track.bytes.size() < 544)
        return values;
    if (project.versionNot2 ? project.envelopeCount > 2 : ! track.hasLaneInfo)
        return values;
    const double volume = f64At (track.bytes, 528);
    // A value out of range is left out, not clamped, and so is a volume of 0.
    if (finite (volume) && volume >= 0.000001 && volume <= 2)
        if (auto text = formatAttributeNumber (volume); ! text.empty())
            values.push_back (makeXmlNode ("Volume", { { "unit", "linear" }, { "value", std::move (text) } }, {}));
    if (! project.versionNot2)
    {
        const double pan = f64At (track.bytes, 536);
        // The range -1 to 1 becomes 0 to 1, so -0.5 is written as 0.25.
        if (finite (pan) && pan >= -1 && pan <= 1)
            if (auto text = formatAttributeNumber ((pan + 1) * 0.5); ! text.empty())
                values.push_back (makeXmlNode ("Pan", { { "unit", "normalized" }, { "value", std::move (text) } }, {}));
    }
    return values;
}

// The order of the steps matters: clips are converted into one list per track, lists with clips
// become lanes, and then the pending references receive their lane indexes.
void convertMixcraftClips (const MixcraftProject& project, std::vector<XmlNode>& lanes,
                           std::vector<MixcraftAudioRef>& audioRefs, MixcraftFindingCounts& counts)
{
    const TempoMap tempo (project);
    std::vector<std::vector<XmlNode>> perTrack (project.tracks.size());
    std::vector<PendingRef> refs;
    for (const auto& clip : project.clips)
    {
        // Clips without a track or with a broken block tree are counted by convertMixcraftProject,
        // so they raise nothing here.
        if (clip.blockTreeBroken || ! clip.hasTrack || clip.trackIndex >= project.tracks.size())
            continue;
        auto& lane = perTrack[(std::size_t) clip.trackIndex];
        if (clip.isAudio)
            audioClip (clip, tempo, lane, refs, counts);
        else
            midiClipOf (clip, tempo, lane, counts);
    }
    std::vector<std::uint64_t> laneOf (project.tracks.size(), 0);
    for (std::size_t i = 0; i < perTrack.size(); ++i)
    {
        if (perTrack[i].empty())
            continue;
        // Taken before the push, so it is the new lane's own index. With `lanes` empty at first
        // and clips on tracks 0 and 2, those get 0 and 1.
        laneOf[i] = lanes.size();
        lanes.push_back (makeXmlNode ("Clips", { { "track", "mixcraft_track_" + std::to_string (i) }, { "timeUnit", "beats" } },
                                      std::move (perTrack[i])));
    }
    for (auto& pending : refs)
    {
        // A pending reference exists only after its Clip was appended, so its track has a lane and
        // the initial 0 is not mistaken for one.
        pending.ref.laneIndex = laneOf[(std::size_t) pending.track];
        audioRefs.push_back (std::move (pending.ref));
    }
}

} // namespace sarnik
