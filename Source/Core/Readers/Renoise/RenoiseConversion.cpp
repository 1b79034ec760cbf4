/*
 * Converts a parsed Renoise song into a project document, together with its sample files, devices,
 * metadata and a list of findings. The pattern cache and the timing come first; from them and from
 * the song's breaks, delays and automation it is decided whether an arrangement and scenes can be
 * placed in time at all. renoiseStructure has to run before scenes, arrangement and instrument
 * users, because it fills the list of note tracks whose positions give the track ids in all of
 * them. What cannot be carried over is counted as a finding instead of stopping the conversion,
 * and the counts are copied into the result once the steps that add to them are done.
 */
#include "Core/Readers/Renoise/RenoiseConversion.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Common/ProjectDocument.h"
#include "Core/Readers/Renoise/RenoiseArrangement.h"
#include "Core/Readers/Renoise/RenoiseDevices.h"
#include "Core/Readers/Renoise/RenoiseElements.h"
#include "Core/Readers/Renoise/RenoiseNotes.h"
#include "Core/Readers/Renoise/RenoiseSamples.h"
#include "Core/Readers/Renoise/RenoiseTiming.h"
#include "Core/Readers/Renoise/RenoiseTracks.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Pads but does not cut: 7 gives "07", 12 stays "12" and 123 stays "123".
std::string twoDigits (std::size_t value)
{
    return (value < 10 ? "0" : "") + std::to_string (value);
}

// A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4. The lower
// bound is needed because 0 would pass the bit test.
bool isPowerOfTwoUpTo64 (std::int32_t value)
{
    return value >= 1 && value <= 64 && (value & (value - 1)) == 0;
}

/** The time signature when both values are whole numbers a signature can have. */
std::optional<XmlNode> timeSignature (const XmlNode* songData)
{
    const auto numerator = truncatedInt32 (childNumber (songData, "SignatureNumerator"));
    const auto denominator = truncatedInt32 (childNumber (songData, "SignatureDenominator"));
    // 7/8 passes, 7/6 does not. The song then gets no time signature at all rather than a
    // corrected one.
    if (! numerator || ! denominator || *numerator < 1 || *numerator > 255 || ! isPowerOfTwoUpTo64 (*denominator))
        return std::nullopt;
    return makeXmlNode ("TimeSignature",
                        { { "numerator", std::to_string (*numerator) }, { "denominator", std::to_string (*denominator) } },
                        {});
}

/** The song's name and artist as "Title" and "Artist"; none when both are empty. */
std::optional<XmlNode> songMetadata (const XmlNode* songData)
{
    std::vector<XmlNode> children;
    // The pairs fix the order, title before artist, and an empty text is left out.
    for (const auto& [from, to] : { std::pair<const char*, const char*> { "SongName", "Title" }, { "Artist", "Artist" } })
        if (const auto* text = childText (songData, from); text != nullptr && ! text->empty())
        {
            auto child = makeXmlNode (to, {}, {});
            child.text = *text;
            children.push_back (std::move (child));
        }
    if (children.empty())
        return std::nullopt;
    return makeXmlNode ("MetaData", {}, std::move (children));
}

// Scene notes do not pass through extendNotesAcrossEntries, which strips these marks in the
// arrangement, so they are removed here.
void dropSourceMarks (std::vector<XmlNode>& notes)
{
    for (auto& note : notes)
        note.attributes.erase (std::remove_if (note.attributes.begin(), note.attributes.end(),
                                               [] (const XmlAttribute& attribute)
                                               {
                                                   return attribute.first == "renoiseSourceColumn"
                                                          || attribute.first == "renoiseSourceRow";
                                               }),
                               note.attributes.end());
}

/** Which note tracks name each instrument in their note columns. */
RenoiseInstrumentTracks instrumentUsers (RenoisePatternCache& cache, const std::vector<std::size_t>& noteTracks,
                                         std::size_t instrumentCount)
{
    // Indexed by instrument number; an instrument that no track names keeps an empty list.
    RenoiseInstrumentTracks users (instrumentCount);
    for (std::size_t n = 0; n < noteTracks.size(); ++n)
    {
        // Two numberings meet here: t, the index among all tracks, finds the lines, while n, the
        // position among the note tracks, gives the id.
        const auto t = noteTracks[n];
        for (std::size_t p = 0; p < cache.patterns().size(); ++p)
        {
            // A pattern can hold fewer tracks than the song.
            if (t >= cache.trackCount (p))
                continue;
            const auto& lines = cache.trackLines (p, t);
            if (lines.aliasChain || lines.track == nullptr || lines.track->name != "PatternTrack")
                continue;
            // The last instrument number per note column, started afresh for each pattern: a ".."
            // before the first number of a pattern names no instrument.
            std::map<std::size_t, std::int32_t> remembered;
            // Lines after a pattern break are read as well, so a track counts as a user even if
            // the note never plays.
            for (const auto* line : xmlChildrenNamed (xmlFirstChild (lines.track, "Lines"), ""))
            {
                const auto* columns = xmlFirstChild (line, "NoteColumns");
                if (columns == nullptr)
                    continue;
                for (std::size_t k = 0; k < columns->children.size(); ++k)
                {
                    const auto* column = &columns->children[k];
                    const auto* note = childText (column, "Note");
                    const auto* instrument = childText (column, "Instrument");
                    // Only cells that start a note count. An instrument number beside a note-off
                    // or an empty note is neither used nor remembered.
                    if (note == nullptr || *note == "OFF" || *note == "---" || instrument == nullptr
                        || instrument->size() != 2)
                        continue;
                    std::optional<std::int32_t> number;
                    if (*instrument == "..")
                    {
                        if (const auto found = remembered.find (k); found != remembered.end())
                            number = found->second;
                    }
                    else if ((number = columnHexValue (instrument)))
                        remembered[k] = *number;
                    // The range is checked after remembering, so a ".." that follows a number
                    // beyond the instruments is dropped as well instead of falling back to an
                    // older one.
                    if (number && *number >= 0 && (std::size_t) *number < instrumentCount)
                        users[(std::size_t) *number].push_back (renoiseTrackId (n));
                }
            }
        }
    }
    for (auto& ids : users)
    {
        // A track is added once per note, and std::unique removes only neighbouring repeats, so
        // the ids must be sorted first.
        std::sort (ids.begin(), ids.end());
        ids.erase (std::unique (ids.begin(), ids.end()), ids.end());
    }
    return users;
}
} // namespace

namespace
{
/** The note tracks and groups as Track elements, each group holding the
    tracks inside it; master and send tracks stay out. The note tracks' indexes
    among all tracks go to noteTracks, in order. */
std::vector<XmlNode> renoiseStructure (const std::vector<const XmlNode*>& tracks, const RenoiseTrackTree& tree,
                                       std::vector<std::size_t>& noteTracks)
{
    // Both lists run parallel to tracks. An element stays unset for master and send tracks; placed
    // is true for note tracks and for groups that have received a child.
    std::vector<std::optional<XmlNode>> elements (tracks.size());
    std::vector<bool> placed (tracks.size(), false);
    for (std::size_t j = 0; j < tracks.size(); ++j)
    {
        const auto* track = tracks[j];
        const bool isNote = track->name == "SequencerTrack";
        if (! isNote && track->name != "SequencerGroupTrack")
            continue;
        const auto* name = childText (track, "Name");
        // A note track also takes over the mute of the groups around it, while a group carries
        // only its own.
        const bool muted = trackMuted (*track) || (isNote && groupMuted (tracks, tree, j));
        std::string id;
        if (isNote)
        {
            // The id uses the size before the track is added, so the first note track gets number
            // 0. Groups are numbered by their index among all tracks instead: one at index 3 is
            // "renoise_group_3".
            id = renoiseTrackId (noteTracks.size());
            noteTracks.push_back (j);
            placed[j] = true;
        }
        else
            id = "renoise_group_" + std::to_string (j);
        const auto parent = tree.parentGroup (j);
        // The parent group is the destination only if the track is routed to it. A track can sit
        // inside a group and still have no destination here.
        const auto destination = parent && routesToParent (*track) ? "renoise_group_" + std::to_string (*parent) : std::string();
        XmlAttributes attributes { { "id", id }, { "name", name != nullptr ? *name : std::string() },
                                   { "contentType", isNote ? "notes" : "tracks" } };
        if (auto colour = trackColour (*track))
            attributes.push_back ({ "color", std::move (*colour) });
        elements[j] = makeXmlNode ("Track", std::move (attributes), renoiseTrackChannel (*track, muted, destination));
    }

    // A group follows the tracks inside it, so its element is complete when it is moved.
    std::vector<XmlNode> topLevel;
    // One pass is enough for nested groups: an inner group has taken in its tracks before it is
    // moved into the outer one itself.
    for (std::size_t j = 0; j < tracks.size(); ++j)
    {
        // A group that received no child is left out of the structure.
        if (! placed[j] || ! elements[j])
            continue;
        const auto parent = tree.parentGroup (j);
        if (parent && elements[*parent])
        {
            elements[*parent]->children.push_back (XmlNode::move (*elements[j]));
            // Marks the group as filled before the loop gets to it; without this it would be
            // dropped together with its tracks.
            placed[*parent] = true;
        }
        else
            topLevel.push_back (XmlNode::move (*elements[j]));
        elements[j].reset();
    }
    return topLevel;
}

/** The song's tempo and metre, its metadata, and the groove as a finding. */
std::vector<XmlNode> renoiseTransport (const RenoiseSong& song, RenoiseFindingCounts& findings,
                                       std::optional<XmlNode>& metadata)
{
    std::vector<XmlNode> transport;
    if (const auto* songData = xmlFirstChild (&song.root, "GlobalSongData"))
    {
        // A missing, zero or negative tempo leaves the element out.
        if (const auto bpm = childNumber (songData, "BeatsPerMin"); bpm && *bpm > 0.0)
            transport.push_back (makeXmlNode ("Tempo", { { "unit", "bpm" }, { "value", formatAttributeNumber (*bpm) } }, {}));
        if (auto signature = timeSignature (songData))
            transport.push_back (std::move (*signature));
        if (const auto* shuffle = childText (songData, "ShuffleIsActive"); shuffle != nullptr && *shuffle == "true")
            countRenoiseFinding (findings, "renoise_groove");
        // Written only when the song has this data; otherwise the caller's value stays as it was.
        metadata = songMetadata (songData);
    }
    return transport;
}

/** The master track's tempo is automated, by its points or its BPM automator. */
bool renoiseTempoAutomated (const RenoiseSong& song, const std::vector<const XmlNode*>& tracks)
{
    // Points and automator are separate signs of the same thing, and either one is enough. An
    // automator element without children does not count.
    bool tempoAutomated = countMasterAutomationPoints (song, 6) > 0;
    for (const auto* track : tracks)
        if (track->name == "SequencerMasterTrack")
            if (const auto* automator = xmlFirstChild (xmlFirstChild (track, "MasterTrackMixerDevice"), "BpmAutomator");
                automator != nullptr && ! automator->children.empty())
                tempoAutomated = true;
    return tempoAutomated;
}

/** One scene per pattern with notes, a clip slot per note track; patterns
    whose lines per beat are not one number are counted instead. */
std::vector<XmlNode> renoiseScenes (const RenoiseSong& song, RenoisePatternCache& cache, const RenoiseTiming& timing,
                                    const RenoiseInstruments& instruments, const std::vector<std::size_t>& noteTracks,
                                    RenoiseFindingCounts& findings)
{
    std::vector<XmlNode> scenes;
    const auto& patterns = cache.patterns();
    const auto version = song.docVersion;
    std::int64_t ambiguous = 0;
    for (std::size_t p = 0; p < patterns.size(); ++p)
    {
        const auto& lpbs = timing.patternEntryLpbs[p];
        // Values of 4 and 4 agree, 4 and 8 do not: the pattern would have two lengths in beats,
        // and a scene can show only one.
        const bool differ = lpbs.size() >= 2
                            && std::any_of (lpbs.begin(), lpbs.end(), [&] (double lpb) { return lpb != lpbs.front(); });
        // Without any value the pattern is unclear only if the song changes its lines per beat and
        // the pattern does not set its own at the start.
        if (differ || (lpbs.empty() && timing.lpbChanges && ! patternSetsLpbAtStart (*patterns[p], version)))
        {
            ++ambiguous;
            continue;
        }
        const auto lines = timing.patternLines (p);
        const auto endTime = lines.length();
        // The length of all lines and the length actually played are kept apart: the notes get
        // both, the clip lasts only as long as the second.
        const auto cutTime = patternPlayLength (cache, timing, p);
        std::vector<XmlNode> slots;
        for (std::size_t n = 0; n < noteTracks.size(); ++n)
        {
            const auto& pt = cache.trackLines (p, noteTracks[n]);
            if (pt.aliasChain)
            {
                countRenoiseFinding (findings, "renoise_alias_kette");
                continue;
            }
            if (pt.track == nullptr || pt.track->name != "PatternTrack")
                continue;
            // No instrument numbers are handed over from other patterns, unlike in the
            // arrangement, because a scene plays its pattern on its own.
            auto notes = patternTrackNotes (song, instruments, lines, endTime, cutTime, pt, findings, true, nullptr);
            if (notes.empty())
                continue;
            dropSourceMarks (notes);
            std::vector<XmlNode> clipChildren;
            clipChildren.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
            std::vector<XmlNode> clip;
            clip.push_back (makeXmlNode ("Clip", { { "time", "0" }, { "duration", formatAttributeNumber (cutTime) } },
                                         std::move (clipChildren)));
            // Ids carry the pattern's index and the note track's position. The slot's name is the
            // plain number, "5" for pattern 5, where an unnamed scene is called "05".
            slots.push_back (makeXmlNode ("ClipSlot",
                                          { { "id", "renoise_scene_" + std::to_string (p) + "_" + std::to_string (n) },
                                            { "track", renoiseTrackId (n) },
                                            { "name", std::to_string (p) } },
                                          std::move (clip)));
        }
        // A pattern without notes makes no scene, but the ids keep the pattern's index, so they
        // can have gaps.
        if (slots.empty())
            continue;
        const auto* name = childText (patterns[p], "Name");
        std::vector<XmlNode> lanes;
        lanes.push_back (makeXmlNode ("Lanes", {}, std::move (slots)));
        scenes.push_back (makeXmlNode ("Scene",
                                       { { "id", "renoise_scene_" + std::to_string (p) },
                                         { "name", name != nullptr && ! name->empty() ? *name : twoDigits (p) } },
                                       std::move (lanes)));
    }
    // Reported once with the total, not pattern by pattern.
    countRenoiseFinding (findings, "renoise_szene_lpb_mehrdeutig", ambiguous);
    return scenes;
}

/** Tempo commands alone give the tempo line by line; automation of the tempo
    is not followed, and then the tempo stays unknown. */
XmlNode renoiseTempoAutomation (const RenoiseSong& song, RenoisePatternCache& cache, const RenoiseTiming& timing,
                                bool tempoAutomated)
{
    const auto songTempo = childNumber (xmlFirstChild (&song.root, "GlobalSongData"), "BeatsPerMin");
    // The points need a positive tempo to start from. Without it, or with automation, the result
    // is an element with no unit and no points.
    auto points = ! tempoAutomated && songTempo && *songTempo > 0.0 ? renoiseTempoPoints (cache, timing, *songTempo)
                                                                    : std::nullopt;
    return points ? makeXmlNode ("TempoAutomation", { { "unit", "bpm" }, { "timeUnit", "beats" } }, std::move (*points))
                  : makeXmlNode ("TempoAutomation", {}, {});
}
} // namespace

// The order of the steps matters: noteTracks must be filled before it is used, and the findings
// are copied out only after the last step that can add one.
RenoiseConversion convertRenoiseSong (const RenoiseSong& song)
{
    RenoiseConversion conversion;
    RenoiseFindingCounts findings;
    const auto version = song.docVersion;
    if (version < 14)
        countRenoiseFinding (findings, "renoise_altes_zeitmodell");

    RenoisePatternCache cache (song);
    const auto timing = buildRenoiseTiming (cache);
    countRenoiseFinding (findings, "renoise_zeilen_gekappt", timing.cappedPatterns);
    const auto tracks = trackElements (song.root);
    const auto& patterns = cache.patterns();
    const auto sequence = readPatternSequence (song);
    const RenoiseTrackTree tree (tracks);
    const RenoiseInstruments instruments (song);

    const auto lpbPoints = countMasterAutomationPoints (song, 7);
    // Breaks that go on at the next entry's first line end their entries early;
    // other breaks and delays leave the sequence's layout unknown.
    const auto breakOrDelay = hasPatternBreakOrDelay (song) && ! patternBreaksFollowable (cache);
    // The stronger doubt: when the lines per beat are automated or timing lines are doubled, even
    // a single pattern has no sure length, so scenes are left out too.
    const bool timingUnsure = lpbPoints > 0 || song.hasDuplicateTimingLines;
    // One entry that points at no pattern is enough to give up the arrangement, since simpleTiming
    // asks for zero.
    const auto invalid = std::count_if (sequence.begin(), sequence.end(), [&] (const RenoiseSequenceEntry& entry)
                                        { return entry.patternIndex < 0 || (std::size_t) entry.patternIndex >= patterns.size(); });
    countRenoiseFinding (findings, "renoise_sequenz_ungueltig", invalid);
    const bool simpleTiming = ! breakOrDelay && ! timingUnsure && invalid == 0 && timing.songLinesPerBeat > 0.0 && version != 10;

    std::vector<std::size_t> noteTracks;
    // Fills noteTracks, which is empty until this call.
    auto topLevel = renoiseStructure (tracks, tree, noteTracks);
    countRenoiseFinding (findings, "renoise_gruppen_flach", tree.flattenedTracks());
    auto transport = renoiseTransport (song, findings, conversion.metadata);

    if (timing.lpbChanges)
        countRenoiseFinding (findings, "renoise_lpb_wechselt");
    if (timing.lpbStartUnset)
        countRenoiseFinding (findings, "renoise_lpb_start_unbelegt");
    countRenoiseFinding (findings, "renoise_lpb_automation", lpbPoints);

    const bool tempoAutomated = renoiseTempoAutomated (song, tracks);
    const bool tempoChanges = hasTempoCommands (song) || tempoAutomated;

    std::vector<XmlNode> scenes;
    // Breaks and invalid entries are not asked about here, so a song can end up with scenes and no
    // arrangement.
    if (version != 10 && timing.songLinesPerBeat > 0.0 && ! timingUnsure)
        scenes = renoiseScenes (song, cache, timing, instruments, noteTracks, findings);

    // Holds references to the locals above, so it must not outlive this function.
    RenoiseArrangementInput input { cache, instruments, timing, sequence, tree, noteTracks };
    // Called even without simple timing, since the call itself then records the break finding.
    auto arrangement = buildRenoiseArrangement (input, findings, simpleTiming, breakOrDelay);
    // The tempo goes in front of markers and lanes. It is added only where there is an arrangement
    // whose beats it can refer to.
    if (tempoChanges && simpleTiming && ! arrangement.empty())
        arrangement.insert (arrangement.begin(), renoiseTempoAutomation (song, cache, timing, tempoAutomated));
    if (timingUnsure)
    {
        arrangement.clear();
        scenes.clear();
    }

    // Worked out once and used for both sample files and devices, so the two agree on which tracks
    // play an instrument.
    const auto users = instrumentUsers (cache, noteTracks, instruments.size());
    // Can still add findings, so it has to stay above the loop that copies them.
    conversion.sampleFiles = renoiseSampleFiles (song, users, findings);
    conversion.devices = renoiseDevices (song, users, conversion.deviceElements);

    // The count is handed over twice, as text and as a number.
    for (const auto& [code, count] : findings)
        conversion.findings.push_back ({ code, std::to_string (count), count });

    // The parts are moved into the document and must not be read after this call.
    conversion.document = makeProjectDocument ("Renoise", std::to_string (version), std::move (transport),
                                               std::move (topLevel), std::move (arrangement), std::move (scenes));
    return conversion;
}

} // namespace sarnik
