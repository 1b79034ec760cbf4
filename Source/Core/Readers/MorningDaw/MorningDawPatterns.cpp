// The patterns of a MorningDAW song: the pattern order played into one
// timeline clip per track, and the studio patterns that arrangement clips
// play. Every note written counts against the song's budget: a pattern the
// order or the arrangement plays many times is written once per play.

#include "Core/Readers/MorningDaw/MorningDawFile.h"

#include "Core/Readers/Common/ConversionFindings.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace sarnik
{
namespace
{
// Bounds clip starts, clip lengths and the rows of an ordered pattern. It is far below 2^53, so
// whole row numbers of this size stay exact as doubles.
constexpr double rowLimit = 1000000000.0;

// A missing member and one of another kind look the same here; callers that must tell them apart
// ask for the member again. The span refers to the JSON tree's own items, so the tree has to
// outlive it.
std::optional<std::span<const JsonValue>> arrayMember (const JsonValue& object, const char* key)
{
    const auto* value = object.member (key);
    if (value == nullptr || value->kind() != JsonValue::kindArray)
        return std::nullopt;
    return value->items();
}

// The notes' positions count in rows from the start of the pattern, the cell's own row included.
// invalidNotes counts refused entries, not skipped ones.
struct PatternCell
{
    std::int64_t track = 0;
    std::int64_t row = 0;
    std::vector<MorningDawNote> notes;
    std::int64_t invalidNotes = 0;
};

// trackSlot is an index into the song's "track_ids", not an id. Each cell kept has a row below
// rows, and noteCount is the sum of their notes, for the budget estimate made before a clip is
// written.
struct StudioPattern
{
    std::int64_t rows = 0;
    std::int64_t trackSlot = 0;
    std::int64_t noteCount = 0;
    std::string name;
    std::optional<std::string> color;
    std::vector<PatternCell> cells;
};

// skipped entries are left out without a trace, invalid ones are counted and reported.
enum class EntryOutcome
{
    note,
    skipped,
    invalid
};

// An entry holds column, offset, length, velocity and perhaps a flag; the pitch stands in the cell
// under the column's key. In row 8, offset 32768, length 512 and pitch 62 give position 8 + 0.5 =
// 8.5, length 2.0 and pitch 60.
EntryOutcome readNoteEntry (const JsonValue& entry, const JsonValue& cell, std::int64_t row, MorningDawNote& note)
{
    if (entry.kind() != JsonValue::kindArray || entry.items().size() < 4)
        return EntryOutcome::invalid;
    const auto column = jsonInt (&entry.items()[0]);
    // Checked before the column is narrowed to int for the key.
    if (! column || *column < 0 || *column > 15)
        return EntryOutcome::invalid;
    const auto* pitchValue = cell.member (morningDawNoteKey ((int) *column));
    if (pitchValue == nullptr)
        return EntryOutcome::skipped;
    const auto pitch = jsonInt (pitchValue);
    const auto offset = jsonNumber (&entry.items()[1]);
    const auto length = jsonNumber (&entry.items()[2]);
    const auto velocity = jsonInt (&entry.items()[3]);
    if (! pitch || ! offset || ! length || ! velocity)
        return EntryOutcome::invalid;
    // The comparisons are negated so that a NaN fails them too. An offset below 65536 keeps the
    // note inside its row, and pitches 2 to 129 become 0 to 127 after the subtraction below.
    if (*pitch < 2 || *pitch > 129 || ! (*offset >= 0.0) || ! (*offset < 65536.0) || ! (*length > 0.0) || ! std::isfinite (*length)
        || *velocity < 0 || *velocity > 127)
        return EntryOutcome::invalid;
    // The flag may be absent. 1 leaves the note out uncounted, and a value other than 0 or 1 makes
    // the entry invalid.
    if (entry.items().size() > 4)
    {
        const auto flag = jsonInt (&entry.items()[4]);
        if (! flag || (*flag != 0 && *flag != 1))
            return EntryOutcome::invalid;
        if (*flag == 1)
            return EntryOutcome::skipped;
    }
    note.position = (double) row + *offset / 65536.0;
    note.length = *length / 256.0;
    note.pitch = (std::int32_t) (*pitch - 2);
    note.velocity = (std::int32_t) *velocity;
    return EntryOutcome::note;
}

// Without a valid track and row the whole cell is refused. A cell without "tm" is valid and has no
// notes; a "tm" that is not an array counts as one invalid note.
std::optional<PatternCell> readCell (const JsonValue& value)
{
    const auto track = jsonInt (value.member ("t"));
    const auto row = jsonInt (value.member ("r"));
    if (! track || *track < 0 || ! row || *row < 0)
        return std::nullopt;
    PatternCell cell;
    cell.track = *track;
    cell.row = *row;
    const auto* timing = value.member ("tm");
    if (timing == nullptr)
        return cell;
    if (timing->kind() != JsonValue::kindArray)
    {
        cell.invalidNotes = 1;
        return cell;
    }
    for (const auto& entry : timing->items())
    {
        MorningDawNote note;
        switch (readNoteEntry (entry, value, *row, note))
        {
            case EntryOutcome::note: cell.notes.push_back (note); break;
            case EntryOutcome::skipped: break;
            case EntryOutcome::invalid: ++cell.invalidNotes; break;
        }
    }
    return cell;
}

// The clip with length 0.0 at the front of a slot's list takes the notes of the pattern order; it
// is inserted when the front is another clip. Arrangement clips have lengths above 0, so the two
// cannot be confused. The reference holds only until the slot's list changes.
std::vector<MorningDawNote>& timelineNotes (MorningDawClipMap& map, std::int64_t slot)
{
    auto& list = map[slot];
    if (list.empty() || list.front().length != 0.0)
        list.insert (list.begin(), MorningDawClip {});
    return list.front().notes;
}

// The first entry of the pattern's "track_ids" decides the track; with song ids 4 and 9, a pattern
// for 9 gets slot 1. A bad name or cell is counted in state and the pattern kept. When the pattern
// itself is refused, the caller counts it.
std::optional<StudioPattern> readStudioPattern (const JsonValue& value, const std::vector<std::int64_t>& trackIds,
                                                MorningDawSongState& state)
{
    const auto rows = jsonInt (value.member ("rows"));
    const auto patternTracks = arrayMember (value, "track_ids");
    const auto cells = arrayMember (value, "cells");
    if (! rows || *rows <= 0 || ! patternTracks || patternTracks->empty() || ! cells)
        return std::nullopt;
    const auto trackId = jsonInt (&patternTracks->front());
    if (! trackId || *trackId < 0)
        return std::nullopt;
    StudioPattern pattern;
    pattern.rows = *rows;
    bool invalid = false;
    pattern.name = morningDawMemberText (value, "name", 1000, false, invalid).value_or (std::string());
    if (invalid)
        ++state.unreadableParts;
    pattern.color = readMorningDawColor (value, "color", state.unreadableParts);
    const auto slot = std::find (trackIds.begin(), trackIds.end(), *trackId);
    if (slot == trackIds.end())
        return std::nullopt;
    pattern.trackSlot = slot - trackIds.begin();
    for (const auto& cellValue : *cells)
    {
        auto cell = readCell (cellValue);
        // A pattern of 16 rows takes cells in rows 0 to 15; one beyond that is dropped and
        // counted, the rest of the pattern stays.
        if (! cell || cell->row >= pattern.rows)
        {
            ++state.unreadableParts;
            continue;
        }
        state.invalidNotes += cell->invalidNotes;
        pattern.noteCount += (std::int64_t) cell->notes.size();
        pattern.cells.push_back (std::move (*cell));
    }
    return pattern;
}
} // namespace

// A song without "arr_clips" is no error, while one of another kind counts once. Pattern id,
// offset and mute may be absent, but a present value of the wrong type refuses the clip. An
// unreadable name is counted and the clip kept.
std::vector<MorningDawArrangementClip> readMorningDawArrangementClips (const JsonValue& song, std::int64_t& unreadable)
{
    std::vector<MorningDawArrangementClip> clips;
    const auto* value = song.member ("arr_clips");
    if (value == nullptr)
        return clips;
    if (value->kind() != JsonValue::kindArray)
    {
        ++unreadable;
        return clips;
    }
    for (const auto& element : value->items())
    {
        const auto track = jsonInt (element.member ("t"));
        const auto start = jsonNumber (element.member ("start"));
        const auto length = jsonNumber (element.member ("len"));
        // A NaN fails these ranges as well, and a length of 0 is refused, so later code can divide
        // and repeat by lengths above 0.
        bool refused = ! track || *track < 0 || ! start || ! (*start >= 0.0 && *start <= rowLimit) || ! length
                       || ! (*length > 0.0 && *length <= rowLimit);
        MorningDawArrangementClip clip;
        if (! refused)
        {
            clip.track = *track;
            clip.start = *start;
            clip.length = *length;
            // Without the member patternId stays empty; a muted clip of that kind silences the
            // pattern order on its track.
            if (const auto* id = element.member ("pattern_id"))
            {
                if (const auto read = jsonInt (id))
                    clip.patternId = read;
                else
                    refused = true;
            }
            if (const auto* offset = element.member ("pattern_offset"))
            {
                if (const auto read = jsonNumber (offset))
                    clip.patternOffset = *read;
                else
                    refused = true;
            }
            if (const auto* mute = element.member ("mute"))
            {
                if (const auto read = jsonBool (mute))
                    clip.muted = *read;
                else
                    refused = true;
            }
        }
        if (refused)
        {
            ++unreadable;
            continue;
        }
        bool invalid = false;
        clip.name = morningDawMemberText (element, "name", 1000, false, invalid).value_or (std::string());
        if (invalid)
            ++unreadable;
        clips.push_back (std::move (clip));
    }
    return clips;
}

// Plays the order's entries one after the other into one clip per track. An entry with an
// unreadable index or row count ends the order, since the start of everything behind it would be
// unknown; notes written before it stay.
void readMorningDawPatternOrder (const JsonValue& song, const std::vector<MorningDawArrangementClip>& clips,
                                 MorningDawClipMap& map, MorningDawSongState& state)
{
    const auto patterns = arrayMember (song, "patterns");
    const auto order = arrayMember (song, "order");
    if (! patterns || ! order)
    {
        // A song with neither member simply has no pattern order; one without the other, or of the
        // wrong kind, is reported.
        if (song.member ("patterns") != nullptr || song.member ("order") != nullptr)
            ++state.unreadableParts;
        return;
    }
    // Each pattern's cells are read once, however often the order plays it;
    // its counts are those of every play.
    struct ReadPattern
    {
        std::vector<PatternCell> cells;
        std::int64_t unreadable = 0;
        std::int64_t invalidNotes = 0;
    };
    std::map<std::size_t, ReadPattern> read;
    // Only muted clips without a pattern silence the order's cells: per track
    // their spans by start, with the latest end up to each, so that a cell's
    // test is one search.
    struct Spans
    {
        std::vector<double> starts;
        std::vector<double> latestEnds;
    };
    std::map<std::int64_t, Spans> silencing;
    {
        std::map<std::int64_t, std::vector<std::pair<double, double>>> spans;
        for (const auto& clip : clips)
            if (clip.muted && ! clip.patternId)
                spans[clip.track].emplace_back (clip.start, clip.start + clip.length);
        for (auto& [track, list] : spans)
        {
            std::sort (list.begin(), list.end());
            auto& entry = silencing[track];
            double latest = -1.0;
            for (const auto& [start, end] : list)
            {
                // The running maximum covers nested spans. With 0 to 100 and 10 to 20, a search
                // for row 50 lands on the second span; its stored end is 100, not 20, so the row
                // is still found silenced.
                latest = std::max (latest, end);
                entry.starts.push_back (start);
                entry.latestEnds.push_back (latest);
            }
        }
    }
    const auto silenced = [&silencing] (std::int64_t track, double row)
    {
        const auto found = silencing.find (track);
        if (found == silencing.end())
            return false;
        const auto& spans = found->second;
        // upper_bound steps past starts equal to row, so a span includes its first row; the
        // comparison with the end leaves the end row out.
        const auto after = std::upper_bound (spans.starts.begin(), spans.starts.end(), row);
        return after != spans.starts.begin() && row < spans.latestEnds[(std::size_t) (after - spans.starts.begin() - 1)];
    };
    // Cells looked at, also empty ones, so that a long order over a pattern of
    // many cells ends in time.
    std::int64_t visitsLeft = 10 * importNoteBudget;
    // The song row at which the current entry begins: three patterns of 64 rows start at 0, 64 and
    // 128.
    double position = 0.0;
    for (const auto& entry : *order)
    {
        const auto index = jsonInt (&entry);
        // The sign is tested first, as a negative index would turn into a huge unsigned one.
        if (! index || *index < 0 || (std::uint64_t) *index >= patterns->size())
        {
            ++state.unreadableParts;
            return;
        }
        const auto& pattern = (*patterns)[(std::size_t) *index];
        const auto rows = jsonInt (pattern.member ("rows"));
        if (! rows || *rows < 1 || *rows > (std::int64_t) rowLimit)
        {
            ++state.unreadableParts;
            return;
        }
        auto cached = read.find ((std::size_t) *index);
        if (cached == read.end())
        {
            ReadPattern cells;
            // A pattern without cells is no error: it plays as silence and still moves the
            // position on by its rows.
            if (const auto* cellValues = pattern.member ("cells"))
            {
                if (cellValues->kind() != JsonValue::kindArray)
                    ++cells.unreadable;
                else
                    for (const auto& value : cellValues->items())
                    {
                        auto cell = readCell (value);
                        if (! cell || cell->row >= *rows)
                        {
                            ++cells.unreadable;
                            continue;
                        }
                        cells.invalidNotes += cell->invalidNotes;
                        cells.cells.push_back (std::move (*cell));
                    }
            }
            cached = read.emplace ((std::size_t) *index, std::move (cells)).first;
        }
        // Added at every play: a pattern with 2 invalid notes that the order plays three times
        // counts 6.
        state.unreadableParts += cached->second.unreadable;
        state.invalidNotes += cached->second.invalidNotes;
        // An entry costs at least one visit, so a long order of empty patterns runs out as well.
        visitsLeft -= std::max<std::int64_t> (1, (std::int64_t) cached->second.cells.size());
        if (visitsLeft < 0)
        {
            ++state.unreadableParts;
            ++state.playsOverBudget;
            return;
        }
        for (const auto& cell : cached->second.cells)
        {
            // Silencing goes by the cell's row, not by the offsets of its notes. A silenced cell
            // takes nothing from the note budget.
            if (cell.notes.empty() || silenced (cell.track, position + (double) cell.row))
                continue;
            // A cell is written whole or not at all. Setting notesLeft to 0 also keeps later steps
            // that share this state from adding notes; cells already written remain.
            if ((std::int64_t) cell.notes.size() > state.notesLeft)
            {
                ++state.unreadableParts;
                ++state.playsOverBudget;
                state.notesLeft = 0;
                return;
            }
            state.notesLeft -= (std::int64_t) cell.notes.size();
            auto& notes = timelineNotes (map, cell.track);
            // Copied on purpose: the cached notes must keep positions relative to the pattern for
            // its next play.
            for (auto note : cell.notes)
            {
                note.position += position;
                notes.push_back (note);
            }
        }
        position += (double) *rows;
    }
}

// First collects the studio patterns by id, then writes one clip for each arrangement clip that
// plays one, repeating the pattern over the clip's length. A clip that cannot be played is counted
// and passed over; the others go on, since their starts do not depend on it.
void applyMorningDawStudioPatterns (const JsonValue& song, const std::vector<MorningDawArrangementClip>& clips,
                                    MorningDawClipMap& map, MorningDawSongState& state)
{
    std::map<std::int64_t, std::optional<StudioPattern>> patterns;
    const auto* value = song.member ("studio_patterns");
    if (value != nullptr && value->kind() != JsonValue::kindArray)
        ++state.unreadableParts;
    if (value != nullptr && value->kind() == JsonValue::kindArray)
    {
        // An unreadable id keeps its place as -1, so that the indices stay the track slots. It
        // matches no pattern, because readStudioPattern refuses negative ids.
        std::vector<std::int64_t> trackIds;
        if (const auto ids = arrayMember (song, "track_ids"))
            for (const auto& id : *ids)
                trackIds.push_back (jsonInt (&id).value_or (-1));
        for (const auto& element : value->items())
        {
            const auto id = jsonInt (element.member ("id"));
            if (! id)
            {
                ++state.unreadableParts;
                continue;
            }
            auto pattern = readStudioPattern (element, trackIds, state);
            if (! pattern)
            {
                ++state.unreadableParts;
                continue;
            }
            // A second pattern with the same id makes both unusable. The key stays with an empty
            // value, so a third one is refused too and clips that name the id are counted as
            // unreadable.
            const auto [found, added] = patterns.emplace (*id, std::move (pattern));
            if (! added)
            {
                found->second.reset();
                ++state.unreadableParts;
            }
        }
    }

    std::int64_t visitsLeft = 10 * importNoteBudget;
    for (const auto& clip : clips)
    {
        // Muted clips and clips without a pattern have nothing to play here and are not counted.
        if (! clip.patternId || clip.muted || clip.length <= 0.0)
            continue;
        const auto found = patterns.find (*clip.patternId);
        if (found == patterns.end() || ! found->second)
        {
            ++state.unreadableParts;
            continue;
        }
        const auto& pattern = *found->second;
        // A clip that starts inside its pattern is left out and counted, not played from the
        // pattern's beginning.
        if (clip.patternOffset != 0.0)
        {
            ++state.unreadableParts;
            continue;
        }
        // May be a fraction: 40 rows of a 16-row pattern are 2.5 repeats, played as 3 with the
        // last one cut.
        const double repeats = clip.length / (double) pattern.rows;
        // Limits for a single clip, apart from the song's budget, so playsOverBudget stays as it
        // is. They also keep the later casts to whole numbers in range.
        if (repeats > 100000.0 || (double) pattern.noteCount * repeats > 2000000.0)
        {
            ++state.unreadableParts;
            continue;
        }
        const auto visits = std::ceil (repeats) * (double) std::max<std::size_t> (1, pattern.cells.size());
        // Tested with whole repeats before a note is written, so a clip is played in full or left
        // out. At 2.5 repeats of 20 cells the visits are 3 * 20 = 60. A later, smaller clip may
        // still fit.
        if ((double) pattern.noteCount * std::ceil (repeats) > (double) state.notesLeft || visits > (double) visitsLeft)
        {
            ++state.unreadableParts;
            ++state.playsOverBudget;
            continue;
        }
        MorningDawClip result;
        result.start = clip.start;
        result.length = clip.length;
        result.name = clip.name.empty() ? pattern.name : clip.name;
        result.color = pattern.color;
        visitsLeft -= (std::int64_t) visits;
        const auto plays = (std::int64_t) std::ceil (repeats);
        for (std::int64_t i = 0; i < plays; ++i)
            for (const auto& cell : pattern.cells)
            {
                // The clip's end cuts by cell: with 16 rows and length 40, the third play starts
                // at 32, so its cell in row 7 (39) plays and the one in row 8 (40) does not.
                if ((double) (i * pattern.rows + cell.row) >= clip.length)
                    continue;
                for (auto note : cell.notes)
                {
                    // Positions count from the start of the song, as in the pattern order, not
                    // from the start of the clip.
                    note.position += clip.start + (double) (i * pattern.rows);
                    result.notes.push_back (note);
                }
            }
        // Charges the notes really written, which can be fewer than the estimate when the last
        // play was cut.
        state.notesLeft -= (std::int64_t) result.notes.size();
        // A clip left without notes is dropped. Others go to the end of the list, behind the
        // pattern order's clip if the slot has one.
        if (! result.notes.empty())
            map[pattern.trackSlot].push_back (std::move (result));
    }
}

} // namespace sarnik
