/*
 * Lays the sequence entries end to end on one beat axis and builds a list of clips per note track,
 * plus a marker where a section starts. For each entry the notes come from patternTrackNotes,
 * those that reach the entry's end are lengthened by looking ahead in the sequence, and the clip
 * is then joined to the one before it where they touch. StopLines looks ahead for the line that
 * ends a column's note, while followEntry looks back at what earlier entries left sounding; both
 * skip lines that a pattern break leaves unplayed. Lengthening must come before joining, because
 * joining shifts the note times.
 */
#include "Core/Readers/Renoise/RenoiseArrangement.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"

#include <cmath>

namespace sarnik
{
namespace
{
// A missing attribute and a text without a number both give nullopt, so callers need a single
// test.
std::optional<double> attributeNumber (const XmlNode& node, std::string_view name)
{
    const auto* text = findAttribute (node, name);
    return text != nullptr ? parseNumberText (*text) : std::nullopt;
}

// Overwrites the first attribute of that name in place, so the order stays and no second one
// appears; only a missing name is appended.
void setAttribute (XmlNode& node, std::string_view name, std::string value)
{
    for (auto& attribute : node.attributes)
        if (attribute.first == name)
        {
            attribute.second = std::move (value);
            return;
        }
    node.attributes.push_back ({ std::string (name), std::move (value) });
}

// Removes the first match only and returns at once, because the erase makes the loop's iterator
// invalid. A missing name changes nothing.
void removeAttribute (XmlNode& node, std::string_view name)
{
    for (auto it = node.attributes.begin(); it != node.attributes.end(); ++it)
        if (it->first == name)
        {
            node.attributes.erase (it);
            return;
        }
}

// With a count of 4 the indexes 0 to 3 pass; negative ones, which an entry can carry, do not.
bool isValidPattern (std::int32_t index, std::size_t count)
{
    return index >= 0 && (std::size_t) index < count;
}

// False for an entry past the table, without a line table, or with an empty one. Such an entry
// takes up no time in the arrangement.
bool hasLines (const RenoiseTiming& timing, std::size_t entry)
{
    return entry < timing.entryLineBeats.size() && timing.entryLineBeats[entry] != nullptr
           && ! timing.entryLineBeats[entry]->empty();
}

/** The first stop line of one column of one pattern track: the line and its delay. */
struct ColumnStopLine
{
    std::int32_t line = 0;
    // The value of the cell's delay column, 0 when the cell has none.
    std::int32_t delay = 0;
    std::optional<std::int32_t> ticks;
};

/** A line after the pattern's break never plays, nor one before the line a
    break in the entry before went on at. */
bool unplayed (std::int32_t index, std::optional<std::int32_t> breakLine, std::int32_t firstLine)
{
    return (breakLine && index > *breakLine) || index < firstLine;
}

// Takes the first match in stored order, so it is the earliest stop only as long as the lines are
// stored by rising index.
std::optional<ColumnStopLine> stopLineOf (const RenoisePatternTrack& lines, std::int64_t column,
                                          std::optional<std::int32_t> breakLine, std::int32_t firstLine)
{
    for (const auto* line : lines.lines)
    {
        const auto index = lineIndex (*line);
        if (index < 0 || unplayed (index, breakLine, firstLine))
            continue;
        const auto* noteColumns = xmlFirstChild (line, "NoteColumns");
        // A line may hold fewer note columns than the one asked for; it then says nothing about
        // that column.
        if (noteColumns == nullptr || (std::size_t) column >= noteColumns->children.size())
            continue;
        const auto& cell = noteColumns->children[(std::size_t) column];
        const auto* note = childText (&cell, "Note");
        // Only a note-off or a cell with a valid key ends the earlier note. Any other cell lets it
        // sound on.
        if (note == nullptr || (*note != "OFF" && noteKey (note) < 0))
            continue;
        const auto* delay = childText (&cell, "Delay");
        return ColumnStopLine { index, columnHexValue (delay).value_or (0), lineTickDelay (*line) };
    }
    return std::nullopt;
}

// Finds stop lines and remembers them, so a pattern repeated in the sequence is searched once per
// column and first line. A search without a result is remembered too, as an empty optional.
class StopLines
{
public:
    explicit StopLines (RenoisePatternCache& cache) : cache (cache) {}

    // Null means the track has no lines to search, an empty optional that the column has no stop;
    // stopBeat treats both alike. The pointer stays valid while more stops are added, because a
    // std::map does not move its elements.
    const std::optional<ColumnStopLine>* of (std::size_t pattern, std::size_t track, std::int64_t column,
                                             std::int32_t firstLine)
    {
        const auto& lines = cache.trackLines (pattern, track);
        // A negative column has to be turned away here, since stopLineOf casts it to an unsigned
        // index.
        if (lines.track == nullptr || lines.track->name != "PatternTrack" || lines.aliasChain || column < 0)
            return nullptr;
        // The first line belongs to the key: the same pattern entered further down after a break
        // can have a later stop, or none.
        const auto key = std::make_tuple (pattern, track, column, firstLine);
        if (auto found = stops.find (key); found != stops.end())
            return &found->second;
        return &stops.emplace (key, stopLineOf (lines, column, cache.breakLine (pattern), firstLine)).first->second;
    }

private:
    RenoisePatternCache& cache;
    std::map<std::tuple<std::size_t, std::size_t, std::int64_t, std::int32_t>, std::optional<ColumnStopLine>> stops;
};

// The stop in beats from the entry's start, with the delay counted as a part of a line. A fraction
// of 0.5 at 4 lines per beat adds 0.125 beats.
std::optional<double> stopBeat (const std::optional<ColumnStopLine>* stop, const RenoiseTiming& timing, std::size_t entry)
{
    if (stop == nullptr || ! *stop)
        return std::nullopt;
    const auto lines = timing.entryLines (entry);
    const auto lpb = lines.lpbAt ((*stop)->line);
    const auto fraction = lineDelayFraction ((*stop)->delay, (*stop)->ticks, lines.ticksPerLine);
    // Without a positive lines per beat the delay is dropped rather than divided by zero.
    return lines.lineBeat ((*stop)->line) + (lpb > 0.0 ? fraction / lpb : 0.0);
}

// Lengthens each note that lasts to the clip's end up to its column's next stop. With a length of
// 16, a note at 14 lasting 2 and a stop at beat 3 of the next entry, reach becomes 19 and the
// duration 5.
void extendNotesAcrossEntries (XmlNode& clip, RenoiseArrangementInput& input, StopLines& stops, std::size_t track,
                               std::size_t entry, double length)
{
    if (clip.children.empty())
        return;
    const auto patternCount = input.cache.patterns().size();
    for (auto& note : clip.children.front().children)
    {
        const auto row = attributeNumber (note, "renoiseSourceRow");
        const auto column = attributeNumber (note, "renoiseSourceColumn");
        const auto time = attributeNumber (note, "time");
        const auto duration = attributeNumber (note, "duration");
        // The small tolerance absorbs rounding, as the times were written as text and read back. A
        // note that ends earlier was stopped inside its own entry and keeps its duration.
        if (row && column && time && duration && *time + *duration >= length - 0.000001)
        {
            auto reach = length;
            for (auto i = entry + 1; i < input.entries.size(); ++i)
            {
                const auto q = input.entries[i].patternIndex;
                // Skipped entries add nothing to reach, just as they do not advance the position
                // in buildRenoiseArrangement; the two must agree or long notes would end at the
                // wrong beat.
                if (! isValidPattern (q, patternCount))
                    continue;
                // A muted entry ends the note where that entry starts. This is tested before the
                // lines, so even an entry without lines cuts the note when muted.
                if (mutedInEntry (input.entries[i], input.tree, track))
                    break;
                if (! hasLines (input.timing, i))
                    continue;
                const auto stop = stopBeat (stops.of ((std::size_t) q, track, (std::int64_t) std::trunc (*column),
                                                      input.timing.entryLines (i).firstLine),
                                            input.timing, i);
                if (stop)
                {
                    // Up to here reach is the start of entry i counted from the clip's start, so
                    // the stop's beat within the entry can simply be added.
                    reach += *stop;
                    break;
                }
                // No stop in this entry, so the note sounds through all of it. If no later entry
                // stops it either, it lasts to the end of the sequence.
                reach += entryPlayLength (input.cache, input.timing, i, (std::size_t) q);
            }
            setAttribute (note, "duration", formatAttributeNumber (reach - *time));
        }
        // The two marks serve only this search and leave every note, lengthened or not, so that
        // they do not reach the document.
        removeAttribute (note, "renoiseSourceRow");
        removeAttribute (note, "renoiseSourceColumn");
    }
}
} // namespace

// A single lookup outside the arrangement: its StopLines lives for this call only, so nothing is
// remembered for the next one.
std::optional<double> columnStop (RenoisePatternCache& cache, const RenoiseTiming& timing, std::size_t pattern,
                                  std::size_t track, std::int64_t column, std::size_t entry)
{
    StopLines stops (cache);
    return stopBeat (stops.of (pattern, track, column, timing.entryLines (entry).firstLine), timing, entry);
}

namespace
{
/** The sounding flags of the track's note columns after one more entry. */
void followEntry (RenoisePatternCache& cache, const RenoiseSequenceEntry& entry, const RenoiseTrackTree& tree,
                  std::size_t track, std::int32_t firstLine, std::map<std::size_t, bool>& sounding)
{
    const auto q = entry.patternIndex;
    if (q < 0)
        return;
    if (mutedInEntry (entry, tree, track))
    {
        // Muting silences every column, and none sounds again until a later unmuted entry plays a
        // new note in it.
        sounding.clear();
        return;
    }
    const auto& lines = cache.trackLines ((std::size_t) q, track);
    // Without lines to read the flags stay as they are: notes from earlier entries sound on
    // through this one.
    if (lines.track == nullptr || lines.track->name != "PatternTrack" || lines.aliasChain)
        return;
    const auto breakLine = cache.breakLine ((std::size_t) q);
    for (const auto* line : lines.lines)
    {
        if (unplayed (lineIndex (*line), breakLine, firstLine))
            continue;
        const auto* noteColumns = xmlFirstChild (line, "NoteColumns");
        if (noteColumns == nullptr)
            continue;
        for (std::size_t c = 0; c < noteColumns->children.size(); ++c)
        {
            const auto* note = childText (&noteColumns->children[c], "Note");
            // Later lines overwrite earlier ones, so the last played note or note-off of a column
            // decides. Other cells leave the flag alone.
            if (note != nullptr && *note == "OFF")
                sounding[c] = false;
            else if (noteKey (note) >= 0)
                sounding[c] = true;
        }
    }
}

// The map's size would be too high, because a column stopped by a note-off stays in it as false.
std::int64_t soundingCount (const std::map<std::size_t, bool>& sounding)
{
    std::int64_t count = 0;
    for (const auto& [column, on] : sounding)
        count += on ? 1 : 0;
    return count;
}
} // namespace

// Replays all entries before the given one, which itself is not followed. buildRenoiseArrangement
// keeps running flags instead, so it need not start over for each entry.
std::int64_t countNotesCutByMute (RenoisePatternCache& cache, const RenoiseTiming& timing,
                                  const std::vector<RenoiseSequenceEntry>& entries, const RenoiseTrackTree& tree,
                                  std::size_t track, std::size_t entry)
{
    std::map<std::size_t, bool> sounding;
    for (std::size_t i = 0; i < entry && i < entries.size(); ++i)
        followEntry (cache, entries[i], tree, track, timing.entryLines (i).firstLine, sounding);
    return soundingCount (sounding);
}

namespace
{
/** Appends the clip to the list, merged into the last one when the two touch. */
void appendMerging (std::vector<XmlNode>& merged, XmlNode clip)
{
    if (! merged.empty())
    {
        auto& earlier = merged.back();
        const auto* earlierEnable = findAttribute (earlier, "enable");
        const auto* laterEnable = findAttribute (clip, "enable");
        const auto earlierTime = attributeNumber (earlier, "time");
        const auto earlierDuration = attributeNumber (earlier, "duration");
        const auto laterTime = attributeNumber (clip, "time");
        const auto laterDuration = attributeNumber (clip, "duration");
        // A clip without the attribute counts as enabled. A disabled clip is not joined to either
        // neighbour, or its notes would be heard.
        const bool enabled = (earlierEnable == nullptr || *earlierEnable != "false")
                             && (laterEnable == nullptr || *laterEnable != "false");
        // Clips with a gap between them stay apart: moving the later notes by
        // the start difference would put them past the merged clip's end.
        if (enabled && earlierTime && earlierDuration && laterTime && laterDuration && ! earlier.children.empty()
            && ! clip.children.empty() && std::abs (*laterTime - (*earlierTime + *earlierDuration)) <= 1e-9)
        {
            // Note times count from their clip's start. Joining a clip at 16 lasting 8 to one at 0
            // lasting 16 gives a shift of 16, so a note at 2 moves to 18 and the duration becomes
            // 24. The name of the earlier clip stays.
            const auto shift = *laterTime - *earlierTime;
            auto& target = earlier.children.front().children;
            for (auto& child : clip.children.front().children)
            {
                if (const auto time = attributeNumber (child, "time"))
                    setAttribute (child, "time", formatAttributeNumber (*time + shift));
                target.push_back (XmlNode::move (child));
            }
            setAttribute (earlier, "duration", formatAttributeNumber (*earlierDuration + *laterDuration));
            return;
        }
    }
    merged.push_back (std::move (clip));
}

/** The most notes an arrangement holds: a few kilobytes of song can repeat a
    large pattern in many thousand sequence entries. */
constexpr std::size_t maxArrangementNotes = 4000000;
} // namespace

// Each clip is compared only with the last one kept, so the clips must come in order of time.
void mergeAdjacentClips (std::vector<XmlNode>& clips)
{
    std::vector<XmlNode> merged;
    for (auto& clip : clips)
        appendMerging (merged, XmlNode::move (clip));
    clips = std::move (merged);
}

std::vector<XmlNode> buildRenoiseArrangement (RenoiseArrangementInput& input, RenoiseFindingCounts& findings,
                                              bool simpleTiming, bool breakOrDelay)
{
    // The break or delay finding is recorded here alone, so this function must be called even when
    // no arrangement can be built.
    if (! simpleTiming)
    {
        if (breakOrDelay)
            countRenoiseFinding (findings, "renoise_sprungbefehl");
        return {};
    }
    const auto& song = input.cache.song();
    const auto patternCount = input.cache.patterns().size();
    // The clips, instrument numbers and sounding flags all run parallel to noteTracks, with the
    // same index j.
    std::vector<std::vector<XmlNode>> clips (input.noteTracks.size());
    std::vector<RenoiseColumnInstruments> columnInstruments (input.noteTracks.size());
    std::vector<XmlNode> markers;
    StopLines stops (input.cache);
    // What each note track's columns left sounding, entry after entry.
    std::vector<std::map<std::size_t, bool>> sounding (input.noteTracks.size());
    std::size_t notesMade = 0;
    double position = 0.0;

    for (std::size_t n = 0; n < input.entries.size(); ++n)
    {
        const auto& entry = input.entries[n];
        const auto p = entry.patternIndex;
        // Must run once per entry, after its clips are made: the count of cut notes needs the
        // flags as the entries before left them.
        const auto follow = [&]
        {
            for (std::size_t j = 0; j < input.noteTracks.size(); ++j)
                followEntry (input.cache, entry, input.tree, input.noteTracks[j], input.timing.entryLines (n).firstLine,
                             sounding[j]);
        };
        if (! isValidPattern (p, patternCount) || ! hasLines (input.timing, n))
        {
            // Such an entry takes no time, but if it is muted it still clears the flags.
            follow();
            continue;
        }
        const auto lines = input.timing.entryLines (n);
        const auto length = entryPlayLength (input.cache, input.timing, n, (std::size_t) p);
        const auto start = position;
        // Renoise shows an entry by its section, else its pattern's name, else its number.
        const auto* patternName = childText (input.cache.patterns()[(std::size_t) p], "Name");
        const auto clipName = ! entry.sectionName.empty()                      ? entry.sectionName
                              : patternName != nullptr && ! patternName->empty() ? *patternName
                                                                                 : std::to_string (p);
        if (entry.isSectionStart)
            markers.push_back (makeXmlNode (
                "Marker", { { "time", formatAttributeNumber (start) }, { "name", entry.sectionName } }, {}));

        for (std::size_t j = 0; j < input.noteTracks.size(); ++j)
        {
            const auto k = input.noteTracks[j];
            const auto& pt = input.cache.trackLines ((std::size_t) p, k);
            if (pt.aliasChain)
            {
                // Counted per entry and track. No clip is made, and the gap keeps the clips on
                // either side apart.
                countRenoiseFinding (findings, "renoise_alias_kette");
                continue;
            }
            if (pt.track == nullptr || pt.track->name != "PatternTrack")
                continue;
            const bool muted = mutedInEntry (entry, input.tree, k);
            // Nothing can sound before the first entry. In a run of muted entries a note counts
            // once, because follow clears the flags after the first of them.
            if (muted && n > 0)
                countRenoiseFinding (findings, "renoise_stumm_gekappt", soundingCount (sounding[j]));

            // A muted entry neither records nor forgets instrument numbers.
            auto mutedCopy = columnInstruments[j];
            auto notes = patternTrackNotes (song, input.instruments, lines, length, length, pt, findings, false,
                                            muted ? &mutedCopy : &columnInstruments[j]);
            XmlAttributes attributes { { "time", formatAttributeNumber (start) },
                                       { "duration", formatAttributeNumber (length) },
                                       { "name", clipName } };
            if (muted)
                attributes.push_back ({ "enable", "false" });
            std::vector<XmlNode> children;
            children.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
            auto clip = makeXmlNode ("Clip", std::move (attributes), std::move (children));
            // Needs the clip still on its own, with note times counted from this entry's start.
            extendNotesAcrossEntries (clip, input, stops, k, n, length);
            notesMade += clip.children.front().children.size();
            // The count runs over all tracks and entries. Beyond the limit the whole arrangement
            // is given up, not cut short.
            if (notesMade > maxArrangementNotes)
            {
                countRenoiseFinding (findings, "renoise_anordnung_zu_gross");
                return {};
            }
            appendMerging (clips[j], std::move (clip));
        }
        follow();
        position += length;
    }

    std::vector<XmlNode> result;
    if (! markers.empty())
        result.push_back (makeXmlNode ("Markers", {}, std::move (markers)));
    std::vector<XmlNode> lanes;
    for (std::size_t j = 0; j < clips.size(); ++j)
    {
        // The lane's id comes from the position in noteTracks, as in renoiseStructure, so the lane
        // finds its track. Tracks without clips get no lane.
        if (! clips[j].empty())
            lanes.push_back (makeXmlNode ("Clips", { { "track", renoiseTrackId (j) } }, std::move (clips[j])));
    }
    if (! lanes.empty())
        result.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
    return result;
}

} // namespace sarnik
