/*
 * Turns Notator songs and single pattern files into the project tree. A song is a grid of 100
 * patterns with 16 track slots each; the conversion finds the patterns with notes, decides whether
 * one of them can be the arrangement, and makes scenes of the others. Both entry points build
 * their clips with the same function and share its handling of stop time, channel and note cap.
 * Track ids come from the slot position, which is how clips and scenes refer to the same track
 * elements.
 */
#include "Core/Readers/Retro/Notator/NotatorConversion.h"

#include <algorithm>
#include <set>

namespace sarnik
{
namespace
{
std::string trackId (std::size_t index)
{
    return "notator_track_" + std::to_string (index);
}

// 192 ticks make one beat, so 384 ticks become 2.
std::string beats (double ticks)
{
    return retroNumberText (ticks / 192.0);
}

// The slots lie pattern by pattern: pattern 3, track 5 is index 53. There is no bounds check, so
// the pattern must be below 100 and the track below 16. The result is null for a vacant slot.
const NotatorTrack* slot (const NotatorSong& song, std::size_t pattern, std::size_t track)
{
    return song.slots[pattern * 16 + track].get();
}

bool patternUsed (const NotatorSong& song, std::size_t pattern)
{
    for (std::size_t k = 0; k < 16; ++k)
        if (const auto* t = slot (song, pattern, k); t != nullptr && t->hasNotes())
            return true;
    return false;
}

/** The clip of a slot, or none once the cap has been reached (then its notes are counted). */
std::optional<XmlNode> cappedClip (const NotatorTrack& track, std::uint32_t stop, RetroFindingCounts& counts,
                                   RetroNoteBudget& budget)
{
    if (budget.exhausted())
    {
        // Up to 1600 slots may name one block; past the cap it is not walked again.
        budget.refuse ((std::int64_t) track.events.notes.size());
        return std::nullopt;
    }
    return notatorTrackClip (track, stop, counts, budget);
}

// Builds one scene with a clip slot per track that has notes. Once the cap is reached the
// remaining slots are left out, but the scene itself is still returned, possibly with empty lanes.
XmlNode sceneOf (const NotatorSong& song, std::size_t pattern, RetroFindingCounts& counts, RetroNoteBudget& budget)
{
    const auto sceneId = "notator_pattern_" + std::to_string (pattern);
    std::vector<XmlNode> slots;
    for (std::size_t k = 0; k < 16; ++k)
    {
        const auto* track = slot (song, pattern, k);
        if (track == nullptr || ! track->hasNotes())
            continue;
        auto clip = cappedClip (*track, notatorNoStop, counts, budget);
        if (! clip.has_value())
            continue;
        std::vector<XmlNode> children;
        children.push_back (std::move (*clip));
        slots.push_back (makeXmlNode ("ClipSlot", { { "id", sceneId + "_" + std::to_string (k) }, { "track", trackId (k) } },
                                      std::move (children)));
    }
    std::vector<XmlNode> lanes;
    lanes.push_back (makeXmlNode ("Lanes", {}, std::move (slots)));
    return makeXmlNode ("Scene", { { "id", sceneId }, { "name", std::to_string (pattern) } }, std::move (lanes));
}

// Makes one track element per position that has notes in at least one used pattern, so every track
// id named by a clip or a scene exists.
std::vector<XmlNode> notatorTracks (const NotatorSong& song, const std::vector<std::size_t>& used)
{
    std::vector<XmlNode> tracks;
    for (std::size_t k = 0; k < 16; ++k)
    {
        std::set<std::string> names;
        bool any = false;
        for (const auto pattern : used)
            if (const auto* t = slot (song, pattern, k); t != nullptr && t->hasNotes())
            {
                any = true;
                names.insert (t->name);
            }
        if (! any)
            continue;
        XmlAttributes attributes { { "id", trackId (k) }, { "contentType", "notes" } };
        // A name is taken when all used patterns agree on it. An empty name counts as a differing
        // one, so "Bass" in one pattern and no name in another leave the track unnamed.
        if (names.size() == 1 && ! names.begin()->empty())
            attributes.push_back ({ "name", *names.begin() });
        tracks.push_back (makeXmlNode ("Track", std::move (attributes), {}));
    }
    return tracks;
}

std::vector<XmlNode> notatorTransport (const NotatorSong& song, RetroFindingCounts& counts)
{
    std::vector<XmlNode> children;
    // A bar of 1536 ticks is taken as a sign that the resolution is unknown, which rules out both
    // the tempo and the time signature.
    const bool unknownResolution = song.barTicks == 1536;
    if (unknownResolution)
        counts.set ("notator_aufloesung_unbekannt", 1);
    bool blocked = false;
    bool changes = false;
    for (const auto& present : song.slots)
    {
        if (present == nullptr)
            continue;
        if (! present->readable)
            blocked = true;
        // A tempo event at or before the start makes the song's own tempo unreliable and blocks
        // it; a later one is merely reported as a change. An unreadable slot blocks too, since it
        // might hide such an event. All slots are looked at, including those of patterns without
        // notes.
        for (const auto time : present->events.tempoTimes)
            (time <= 0 ? blocked : changes) = true;
    }
    // The tempo is stored in ten-thousandths, so 1200000 gives 120.
    if (unknownResolution || song.tempo == 0 || blocked)
        counts.set ("notator_tempo_unbekannt", 1);
    else
        children.push_back (makeXmlNode ("Tempo", { { "unit", "bpm" }, { "value", retroNumberText (song.tempo / 10000.0) } }, {}));
    if (changes)
        counts.set ("notator_tempowechsel", 1);

    // Derives the denominator from the bar length, 768 ticks being a whole note. A numerator of 6
    // with 576 ticks gives 8, so 6/8; a numerator of 3 with the same bar gives 3/4. A division
    // with a remainder gives 0 and leaves the signature unknown. The test for zero ticks has to
    // stand before the modulo.
    const int d = song.barTicks != 0 && (song.numerator * 768) % song.barTicks == 0 ? song.numerator * 768 / song.barTicks : 0;
    if (! unknownResolution && song.numerator != 0 && (d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32))
        children.push_back (makeXmlNode ("TimeSignature",
                                         { { "numerator", std::to_string (song.numerator) }, { "denominator", std::to_string (d) } }, {}));
    else
        counts.set ("notator_taktart_unbekannt", 1);
    return children;
}

} // namespace

// Notes that start at or after the stop are counted and left out. A note that starts earlier keeps
// its full duration, even past the stop; the clip's own length does the cutting.
XmlNode notatorTrackClip (const NotatorTrack& track, std::uint32_t stop, RetroFindingCounts& counts,
                          RetroNoteBudget& budget)
{
    std::vector<XmlNode> notes;
    std::uint64_t end = 0;
    for (const auto& note : track.events.notes)
    {
        // Comes before the budget, so that notes behind the stop do not use up the cap.
        if (note.time >= stop)
        {
            counts.add ("notator_noten_nach_stopp", 1);
            continue;
        }
        if (! budget.take())
            continue;
        XmlAttributes attributes { { "time", beats (note.time) },
                                   { "duration", beats (note.duration) },
                                   { "key", std::to_string (note.key) },
                                   { "vel", retroNumberText (note.velocity / 127.0) } };
        // The track's channel counts from 1 and the note's from 0, so track channel 3 matches note
        // channel 2. With 0 the note's channel is taken as it is; on a mismatch the note is
        // written without a channel and counted.
        if (track.channel == 0 || track.channel == note.channel + 1)
            attributes.push_back ({ "channel", std::to_string (note.channel) });
        else
            counts.add ("notator_kanal_unbekannt", 1);
        notes.push_back (makeXmlNode ("Note", std::move (attributes), {}));
        end = std::max<std::uint64_t> (end, (std::uint64_t) note.time + note.duration);
    }
    if (track.hasSettings)
        counts.add ("notator_spureinstellungen_nicht_angewendet", 1);
    // The clip ends at the stop or at the last written note, whichever is earlier: a stop at 768
    // and an end at 1000 give 4 beats. Notes dropped by the cap do not lengthen it.
    XmlAttributes attributes { { "time", "0" }, { "duration", beats ((double) std::min<std::uint64_t> (stop, end)) } };
    if (! track.name.empty())
        attributes.push_back ({ "name", track.name });
    std::vector<XmlNode> notesElement;
    notesElement.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
    return makeXmlNode ("Clip", std::move (attributes), std::move (notesElement));
}

// The order of the steps decides who gets the note budget: the arranged pattern first, then the
// scenes by ascending pattern number. Findings are collected at the end, after every step that can
// add to them.
NotatorConversion convertNotatorSong (const NotatorSong& song)
{
    NotatorConversion result;
    RetroFindingCounts counts;
    RetroNoteBudget budget;
    std::vector<std::size_t> used;
    for (std::size_t pattern = 0; pattern < 100; ++pattern)
    {
        // Counts over all slots, also in patterns that have no notes and will not appear in the
        // document.
        for (std::size_t k = 0; k < 16; ++k)
            if (const auto* t = slot (song, pattern, k))
            {
                if (! t->readable)
                    counts.add ("notator_spuren_unlesbar", 1);
                else
                {
                    counts.add ("notator_noten_vor_anfang", t->events.notesBeforeStart);
                    counts.add ("notator_noten_ohne_ende", t->events.notesWithoutEnd);
                }
            }
        if (patternUsed (song, pattern))
            used.push_back (pattern);
    }
    if (used.empty())
        return result;

    // The one arrangement form that is taken over: a single pattern from the start.
    int arranged = -1;
    std::uint32_t stop = notatorNoStop;
    const auto& entries = song.arrangement;
    // Needs a completely read arrangement in which every setting is 0 and exactly one entry names
    // a pattern. Entries with pattern 0 are stops, so pattern 0 itself can never be the arranged
    // one and becomes a scene if it has notes.
    if (song.arrangementComplete && ! entries.empty()
        && std::all_of (entries.begin(), entries.end(), [] (const NotatorArrangementEntry& e) { return e.setting == 0; })
        && std::count_if (entries.begin(), entries.end(), [] (const NotatorArrangementEntry& e) { return e.pattern != 0; }) == 1)
    {
        const auto named = *std::find_if (entries.begin(), entries.end(), [] (const NotatorArrangementEntry& e) { return e.pattern != 0; });
        // The earliest stop wins: stops at 3072 and 1536 give 1536. A stop before tick 1 rejects
        // the arrangement as a whole.
        bool stopsValid = true;
        for (const auto& e : entries)
            if (e.pattern == 0)
            {
                if (e.time < 1)
                    stopsValid = false;
                else
                    stop = std::min (stop, (std::uint32_t) e.time);
            }
        // The range check has to stand before the lookup, because the pattern number goes straight
        // into the slot index.
        if (named.time == 0 && named.pattern < 100 && patternUsed (song, named.pattern) && stopsValid)
            arranged = named.pattern;
    }

    std::vector<XmlNode> clips;
    if (arranged >= 0)
    {
        for (std::size_t k = 0; k < 16; ++k)
        {
            const auto* track = slot (song, (std::size_t) arranged, k);
            if (track == nullptr || ! track->hasNotes())
                continue;
            auto clip = cappedClip (*track, stop, counts, budget);
            if (! clip.has_value())
                continue;
            std::vector<XmlNode> children;
            children.push_back (std::move (*clip));
            clips.push_back (makeXmlNode ("Clips", { { "track", trackId (k) } }, std::move (children)));
        }
    }
    else
        counts.set ("notator_arrangement_unbekannt", 1);

    std::vector<XmlNode> scenes;
    // The arranged pattern is not repeated as a scene. Without an arrangement the value is -1,
    // which matches no pattern, so every used pattern becomes one.
    for (const auto pattern : used)
        if ((int) pattern != arranged)
            scenes.push_back (sceneOf (song, pattern, counts, budget));
    // Reported just when an arrangement exists beside the scenes; otherwise the finding of the
    // unknown arrangement already covers it.
    if (arranged >= 0 && ! scenes.empty())
        counts.set ("notator_muster_als_szenen", (std::int64_t) scenes.size());

    auto transport = notatorTransport (song, counts);
    auto tracks = notatorTracks (song, used);
    counts.add ("notator_noten_gekappt", budget.droppedNotes());
    result.findings = counts.findings();
    result.document = retroProjectDocument ("C-Lab Notator", "", std::move (transport), std::move (tracks),
                                            std::move (clips), std::move (scenes));
    return result;
}

// A pattern file yields one arrangement clip per track with notes and no scenes. The ids follow
// the position in the file, so skipped tracks leave gaps in the numbering. The transport stays
// empty, which is why tempo and time signature are always reported as unknown here.
NotatorConversion convertNotatorPattern (const NotatorPatternFile& file)
{
    NotatorConversion result;
    RetroFindingCounts counts;
    RetroNoteBudget budget;
    std::vector<XmlNode> tracks;
    std::vector<XmlNode> clips;
    for (std::size_t i = 0; i < file.tracks.size(); ++i)
    {
        const auto& track = file.tracks[i];
        counts.add ("notator_noten_vor_anfang", track.events.notesBeforeStart);
        counts.add ("notator_noten_ohne_ende", track.events.notesWithoutEnd);
        if (! track.hasNotes())
            continue;
        XmlAttributes attributes { { "id", trackId (i) }, { "contentType", "notes" } };
        if (! track.name.empty())
            attributes.push_back ({ "name", track.name });
        tracks.push_back (makeXmlNode ("Track", std::move (attributes), {}));
        std::vector<XmlNode> children;
        children.push_back (notatorTrackClip (track, notatorNoStop, counts, budget));
        clips.push_back (makeXmlNode ("Clips", { { "track", trackId (i) } }, std::move (children)));
    }
    // Returns before the findings are taken over, so a file without notes gives an entirely empty
    // result.
    if (clips.empty())
        return result;
    counts.set ("notator_tempo_unbekannt", 1);
    counts.set ("notator_taktart_unbekannt", 1);
    counts.add ("notator_noten_gekappt", budget.droppedNotes());
    result.findings = counts.findings();
    result.document = retroProjectDocument ("C-Lab Notator", "", {}, std::move (tracks), std::move (clips), {});
    return result;
}

} // namespace sarnik
