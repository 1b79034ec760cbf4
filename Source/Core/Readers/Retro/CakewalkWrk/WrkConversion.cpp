/*
 * Turns a parsed file into a document tree plus counts of what was dropped or changed. Track
 * offsets are settled first, then the note lists pass through makeWrkClip as streams, segments and
 * copies, all drawing on one note budget, so the order decides whose notes are written first.
 * Clips gather per track number, and only from that map are tracks and lanes written. The
 * transport comes after the lanes because it may append to the same arrangement, and the findings
 * are read out once the last count is in.
 */
#include "Core/Readers/Retro/CakewalkWrk/WrkConversion.h"

#include <algorithm>
#include <set>

namespace sarnik
{
namespace
{
const WrkTrack* trackRecord (const WrkFile& file, std::uint16_t number)
{
    for (const auto& track : file.tracks)
        if (track.number == number)
            return &track;
    return nullptr;
}

// A track that has no entry, or lost it to a conflict in wrkTrackOffsets, is not shifted.
std::int32_t offsetOf (const std::map<std::uint16_t, std::int32_t>& offsets, std::uint16_t number)
{
    const auto found = offsets.find (number);
    return found == offsets.end() ? 0 : found->second;
}

// Relies on makeWrkClip putting the "Notes" element first; if that one is empty, no note of the
// list was written.
bool hasNote (const XmlNode& clip)
{
    return ! clip.children.empty() && ! clip.children.front().children.empty();
}

std::vector<XmlNode> wrkTransport (const WrkFile& file, std::vector<XmlNode>& arrangement, RetroFindingCounts& counts)
{
    std::vector<XmlNode> transport;
    // The tempo is held in hundredths, so 12050 becomes 120.5. A first tempo of 0 counts as
    // unknown, whatever later entries say.
    if (! file.tempos.empty() && file.tempos.front().tempo != 0)
    {
        transport.push_back (makeXmlNode (
            "Tempo", { { "unit", "bpm" }, { "value", retroNumberText (file.tempos.front().tempo / 100.0) } }, {}));
        // begin() + 1 is valid because the list is not empty here. The element stays without
        // content and tells only that the tempo changes somewhere; entries repeating the first
        // tempo are no change.
        if (std::any_of (file.tempos.begin() + 1, file.tempos.end(),
                         [&] (const WrkTempo& t) { return t.tempo != file.tempos.front().tempo; }))
            arrangement.push_back (makeXmlNode ("TempoAutomation", {}, {}));
    }
    else
        counts.add ("wrk_tempo_unbekannt", 1);

    // The denominator is a power of two: exponent 3 gives 1 << 3 = 8. An exponent above 6, past a
    // denominator of 64, counts as unknown.
    if (! file.meters.empty() && file.meters.front().numerator != 0 && file.meters.front().denominatorExponent <= 6)
    {
        const auto& first = file.meters.front();
        transport.push_back (makeXmlNode ("TimeSignature",
                                          { { "numerator", std::to_string (first.numerator) },
                                            { "denominator", std::to_string (1 << first.denominatorExponent) } },
                                          {}));
        if (std::any_of (file.meters.begin(), file.meters.end(), [&] (const WrkMeter& m)
                         { return m.numerator != first.numerator || m.denominatorExponent != first.denominatorExponent; }))
            arrangement.push_back (makeXmlNode ("TimeSignatureAutomation", {}, {}));
    }
    else
        counts.add ("wrk_taktart_unbekannt", 1);
    return transport;
}
} // namespace

std::map<std::uint16_t, std::int32_t> wrkTrackOffsets (const WrkFile& file, RetroFindingCounts& counts)
{
    std::map<std::uint16_t, std::int32_t> offsets;
    std::set<std::uint16_t> conflicting;
    for (const auto& [track, offset] : file.trackOffsets)
    {
        const auto found = offsets.find (track);
        if (found == offsets.end())
            offsets[track] = offset;
        else if (found->second != offset)
            conflicting.insert (track);
    }
    // Conflicts are erased only after the loop. Erased at once, the offsets 10, 20, 10 for one
    // track would let the third entry back in as if it stood alone.
    for (const auto track : conflicting)
        offsets.erase (track);
    counts.add ("wrk_bloecke_unlesbar", (std::int64_t) conflicting.size());
    return offsets;
}

// Start and end are worked out in shifted ticks and notes are written relative to that start. A
// rejected note is counted under the first check it fails. The resolution is a divisor and must
// not be 0; parseWrkFile refuses a file that states 0.
XmlNode makeWrkClip (std::uint32_t start, const std::vector<WrkNote>& notes, const WrkTrack* track,
                     std::int32_t offset, std::uint16_t resolution, RetroFindingCounts& counts, RetroNoteBudget& budget)
{
    const std::int64_t a = start;
    const std::int64_t o = offset;
    const double r = resolution;
    // A clip cannot begin before 0: start 480 with offset -600 gives e = 0, while d begins at
    // -120.
    const std::int64_t e = a + o < 1 ? 0 : a + o;
    std::int64_t d = a + o;
    // The end also takes in notes that are rejected further down, so the length follows the source
    // list and not the written notes.
    for (const auto& note : notes)
        d = std::max (d, (std::int64_t) note.time + note.duration + o);

    std::vector<XmlNode> written;
    for (const auto& note : notes)
    {
        if ((std::int64_t) note.time < a)
        {
            counts.add ("wrk_bloecke_unlesbar", 1);
            continue;
        }
        if ((std::int64_t) note.time + o < 0)
        {
            counts.add ("wrk_zeitversatz_vor_anfang", 1);
            continue;
        }
        if (note.velocity == 0)
        {
            counts.add ("wrk_anschlag_null", 1);
            continue;
        }
        // The raw key is capped before the offset is added, but the sum is not: 120 + 12 = 132
        // drops the note instead of changing its pitch.
        const int key = std::min<int> (note.key, 127) + (track != nullptr ? track->keyOffset : 0);
        if (key < 0 || key > 127)
        {
            counts.add ("wrk_ton_ausserhalb", 1);
            continue;
        }
        // Here the sum is capped at the top, so 120 + 20 gives 127. Only a sum of 0 or less drops
        // the note.
        const int velocity = std::min (127, std::min<int> (note.velocity, 127) + (track != nullptr ? track->velocityOffset : 0));
        if (velocity <= 0)
        {
            counts.add ("wrk_anschlag_null", 1);
            continue;
        }
        // Asked last, so that notes rejected above use up none of the budget.
        if (! budget.take())
            continue;
        if (note.key > 127 || note.velocity > 127)
            counts.add ("wrk_werte_gekuerzt", 1);
        if (note.duration == 0)
            counts.add ("wrk_dauer_null", 1);
        const int channel = track != nullptr && track->channel.has_value() ? *track->channel : note.channel;
        // With offset -600, e = 0 and resolution 120, a note at tick 720 lands at (720 - 600 - 0)
        // / 120 = 1.
        written.push_back (makeXmlNode ("Note",
                                        { { "time", retroNumberText ((double) ((std::int64_t) note.time + o - e) / r) },
                                          { "duration", retroNumberText (note.duration / r) },
                                          { "key", std::to_string (key) },
                                          { "vel", retroNumberText (velocity / 127.0) },
                                          { "channel", std::to_string (channel) } },
                                        {}));
    }
    std::vector<XmlNode> notesElement;
    notesElement.push_back (makeXmlNode ("Notes", {}, std::move (written)));
    // d stays below e when the whole list ends before 0 after the shift; the duration is then 0
    // and not negative.
    return makeXmlNode ("Clip",
                        { { "time", retroNumberText ((double) e / r) },
                          { "duration", retroNumberText (d < e ? 0.0 : (double) (d - e) / r) } },
                        std::move (notesElement));
}

WrkConversion convertWrkFile (const WrkFile& file)
{
    WrkConversion result;
    RetroFindingCounts counts;
    RetroNoteBudget budget;
    const auto offsets = wrkTrackOffsets (file, counts);
    std::map<std::uint16_t, std::vector<XmlNode>> clips;

    // Notes that name a track without a record are counted but still converted, with no change to
    // key, velocity or channel. A clip left without notes is discarded, so it creates no track.
    const auto place = [&] (std::uint16_t number, std::uint32_t start, const std::vector<WrkNote>& notes)
    {
        const auto* track = trackRecord (file, number);
        if (track == nullptr)
            counts.add ("wrk_strom_ohne_spur", (std::int64_t) notes.size());
        auto clip = makeWrkClip (start, notes, track, offsetOf (offsets, number), file.resolution, counts, budget);
        if (hasNote (clip))
            clips[number].push_back (std::move (clip));
    };

    for (const auto& stream : file.streams)
    {
        if (! stream.complete || stream.notes.empty())
            continue;
        // A stream carries no start of its own. The earliest note gives it, or the first event of
        // whatever kind if that lies earlier.
        std::uint32_t start = stream.notes.front().time;
        for (const auto& note : stream.notes)
            start = std::min (start, note.time);
        if (stream.firstTime.has_value())
            start = std::min (start, *stream.firstTime);
        place (stream.track, start, stream.notes);
    }
    for (const auto& segment : file.segments)
        if (segment.complete && ! segment.notes.empty())
            place (segment.track, segment.start, segment.notes);
    std::int64_t copiedNotes = 0;
    const std::int64_t maxCopiedNotes = 20 * retroNoteCap;
    // One count per segment, worked out once, so that a refused copy can be accounted for without
    // another walk over its notes.
    std::vector<std::int64_t> beforeStart;
    for (const auto& segment : file.segments)
        beforeStart.push_back (std::count_if (segment.notes.begin(), segment.notes.end(),
                                              [&] (const WrkNote& n) { return n.time < segment.start; }));
    for (const auto& copy : file.copies)
    {
        const auto source = std::find_if (file.segments.begin(), file.segments.end(), [&] (const WrkSegment& s)
                                          { return s.id == copy.segmentId && s.complete; });
        if (source == file.segments.end())
        {
            counts.add ("wrk_kopie_ohne_abschnitt", 1);
            continue;
        }
        // Added before the test, so the copy that crosses the limit is itself refused.
        copiedNotes += (std::int64_t) source->notes.size();
        if (budget.exhausted() || copiedNotes > maxCopiedNotes)
        {
            // Copies past the cap (or of notes that are never written) would walk the
            // same notes again and again for nothing.
            const auto before = beforeStart[(std::size_t) (source - file.segments.begin())];
            counts.add ("wrk_bloecke_unlesbar", before);
            budget.refuse ((std::int64_t) source->notes.size() - before);
            continue;
        }
        std::vector<WrkNote> copied;
        for (auto note : source->notes)
        {
            if (note.time < source->start)
            {
                counts.add ("wrk_bloecke_unlesbar", 1);
                continue;
            }
            // Keeps the distance to the segment's start: a note at 500 in a segment from 480,
            // copied to 1920, moves to 1940.
            note.time = note.time + copy.time - source->start;
            copied.push_back (note);
        }
        place (copy.track, copy.time, copied);
    }

    std::vector<XmlNode> structure;
    std::vector<XmlNode> lanes;
    std::size_t k = 0;
    // The map runs in ascending track number, so the ids follow that order and not the order of
    // the records. k numbers only tracks that have clips.
    for (auto& [number, list] : clips)
    {
        const auto id = "wrk_track_" + std::to_string (k++);
        XmlAttributes attributes { { "id", id }, { "contentType", "notes" } };
        std::vector<XmlNode> channel;
        if (const auto* track = trackRecord (file, number))
        {
            attributes.push_back ({ "name", track->name });
            if (track->muted)
            {
                std::vector<XmlNode> mute;
                mute.push_back (makeXmlNode ("Mute", { { "value", "true" } }, {}));
                channel.push_back (makeXmlNode ("Channel", {}, std::move (mute)));
            }
        }
        structure.push_back (makeXmlNode ("Track", std::move (attributes), std::move (channel)));
        lanes.push_back (makeXmlNode ("Clips", { { "track", id } }, std::move (list)));
    }

    std::vector<XmlNode> arrangement;
    if (! lanes.empty())
        arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    // Has to run before the arrangement is tested for emptiness and moved away.
    auto transport = wrkTransport (file, arrangement, counts);

    if (file.resolutionAssumed)
        counts.add ("wrk_aufloesung_angenommen", 1);
    counts.add ("wrk_wiederholung_nicht_angewendet", (std::int64_t) file.trackRepeats.size());
    counts.add ("wrk_schleife_nicht_angewendet",
                std::count_if (file.tracks.begin(), file.tracks.end(), [] (const WrkTrack& t) { return t.loop; }));
    counts.add ("wrk_bloecke_unlesbar", file.damagedCount);
    counts.add ("wrk_marker_nicht_uebernommen", file.markerChunks);
    counts.add ("wrk_liedtexte_nicht_uebernommen", file.lyricEvents);
    counts.add ("wrk_sysex_nicht_uebernommen", file.sysexChunks);
    counts.add ("wrk_noten_gekappt", budget.droppedNotes());
    // Has to follow the last add, including those made in wrkTransport.
    result.findings = counts.findings();

    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Application", { { "name", "Cakewalk" }, { "version", file.softwareText } }, {}));
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (structure)));
    if (! arrangement.empty())
        children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    result.document = makeXmlNode ("Project", { { "version", "1.0" } }, std::move (children));
    return result;
}

} // namespace sarnik
