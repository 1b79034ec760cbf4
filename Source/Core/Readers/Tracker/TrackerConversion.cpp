/*
 * Turns the cell grid of a tracker module into notes with start and length in beats, and wraps
 * them in XML nodes for tracks, scenes and an arrangement. convertTrackerModule drives it: one
 * pass summarises the cells, the budget is checked, then scenes, arrangement, sample records and
 * tracks are built. ChannelWalk does the timing for one channel along a list of rows, and serves
 * scenes, arrangement and budget count alike, so the count matches what gets built. Walks run in
 * parallel and share only the module and a SoundLookup that points into it, so neither may change
 * meanwhile. Findings collect in a tally keyed by code.
 */
#include "Core/Readers/Tracker/TrackerConversion.h"

#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/BeatNumberText.h"
#include "Core/Readers/Common/ProjectDocument.h"

#include <algorithm>

namespace sarnik
{
namespace
{
// Pads 0 to 9 with a zero, so 7 gives "07". Larger numbers keep their length, 123 stays "123", and
// a negative one is not padded.
std::string twoDigits (std::int64_t value)
{
    return (value >= 0 && value < 10 ? "0" : "") + std::to_string (value);
}

// A null tally switches counting off. An amount of zero or less adds no entry, so a code found in
// a tally has a positive amount.
void count (TrackerFindingTally* tally, const char* code, std::int64_t amount = 1)
{
    if (tally != nullptr && amount > 0)
        (*tally)[code] += amount;
}

/** Samples and instruments by number, for the velocity of a note. */
class SoundLookup
{
public:
    // Stores pointers into the module's own lists, so the module must outlive the lookup and those
    // lists must not be changed. emplace keeps the first entry when two share a number.
    explicit SoundLookup (const TrackerModule& module)
    {
        for (const auto& sample : module.samples)
            samples.emplace (sample.number, &sample);
        for (const auto& instrument : module.instruments)
            instruments.emplace (instrument.number, &instrument);
    }

    const TrackerSample* sample (std::int32_t number) const
    {
        const auto found = samples.find (number);
        return found != samples.end() ? found->second : nullptr;
    }
    const TrackerInstrument* instrument (std::int32_t number) const
    {
        const auto found = instruments.find (number);
        return found != instruments.end() ? found->second : nullptr;
    }

private:
    std::map<std::int32_t, const TrackerSample*> samples;
    std::map<std::int32_t, const TrackerInstrument*> instruments;
};

// The one note a channel has sounding. It becomes a node only when its end is known, because the
// duration is written with it.
struct PendingNote
{
    // In beats from the start of the walked rows.
    double start = 0.0;
    std::int32_t key = 0;
    // Volume divided by 64. Without a value the note is written with no "vel" attribute.
    std::optional<double> velocity;
    // Fixed when the note starts, from the instrument then in force, and read when a later note
    // ends it.
    bool nnaContinues = false;
    bool active = false;
};

// Follows one channel along rows and holds at most one pending note, so a new note always ends the
// one before it. It keeps references to module and sounds, which must outlive it. One object can
// serve several channels in turn, since run resets its state.
class ChannelWalk
{
public:
    /** With `countOnly`, a run builds no note and only counts those it would build. */
    ChannelWalk (const TrackerModule& module, const SoundLookup& sounds, TrackerFindingTally* tally,
                 bool countOnly = false)
        : module (module), sounds (sounds), tally (tally), countOnly (countOnly)
    {
    }

    std::vector<XmlNode> run (const std::vector<TrackerRow>& rows, std::int32_t channel);

    /** The notes the last run made, or would have made. */
    std::size_t made() const noexcept { return notesMade; }

private:
    // Ends the pending note at the given beat and writes it if it has a length; does nothing when
    // none is pending. A note from 1.0 to 1.5 gets duration 0.5, while one that would end at or
    // before its start is only counted as a finding.
    void close (double end, bool byNewNote)
    {
        if (! pending.active)
            return;
        // The note is still ended here even if its instrument would let it sound on under the new
        // one; the finding records that difference.
        if (byNewNote && pending.nnaContinues)
            count (tally, "tracker_nna_weiterklingen");
        // Both branches test the same condition and raise notesMade by one. They must stay in
        // step, or the budget check would count other notes than the ones built.
        if (end > pending.start && countOnly)
            ++notesMade;
        else if (end > pending.start)
        {
            ++notesMade;
            // Built in place from names made once: a module holds hundreds of thousands of notes.
            static const std::string noteName = "Note", timeName = "time", durationName = "duration",
                                     keyName = "key", velName = "vel";
            auto& note = notes.emplace_back();
            note.name = noteName;
            auto& attributes = note.attributes;
            attributes.reserve (pending.velocity ? 4 : 3);
            attributes.emplace_back (timeName, beatNumberText (pending.start));
            attributes.emplace_back (durationName, beatNumberText (end - pending.start));
            attributes.emplace_back (keyName, std::to_string (pending.key));
            if (pending.velocity)
                attributes.emplace_back (velName, beatNumberText (*pending.velocity));
        }
        else
            count (tally, "tracker_note_ohne_dauer");
        pending.active = false;
    }

    // Drops the pending note unwritten, for an event that ends it at a moment which cannot be
    // computed. Without an end there is no duration to write.
    void forget()
    {
        if (! pending.active)
            return;
        count (tally, "tracker_zeit_unbekannt");
        pending.active = false;
    }

    // A volume in the cell wins: 48 gives 0.75. Otherwise the default volume of the sample that
    // the cell's instrument number leads to is used. A cell with neither volume nor instrument
    // number gives no velocity, even if an earlier row named an instrument.
    std::optional<double> velocityOf (const TrackerCell& cell) const
    {
        if (cell.hasVolume)
            return cell.volume / 64.0;
        if (cell.instrument == 0)
            return std::nullopt;
        std::int32_t sampleNumber = cell.instrument;
        // With instruments, the cell's number names an instrument, and its note map picks the
        // sample for this note. Notes count from 1 and the map from 0, so note 61 reads entry 60.
        // An unknown instrument or a note beyond the map falls back to sample number 0.
        if (module.hasInstruments)
        {
            const auto* instrument = sounds.instrument (cell.instrument);
            sampleNumber = instrument != nullptr && cell.note >= 1 && (std::size_t) cell.note <= instrument->noteMap.size()
                               ? instrument->noteMap[(std::size_t) cell.note - 1]
                               : 0;
        }
        const auto* sample = sounds.sample (sampleNumber);
        if (sample != nullptr && sample->hasDefaultVolume)
            return sample->defaultVolume / 64.0;
        return std::nullopt;
    }

    const TrackerModule& module;
    const SoundLookup& sounds;
    TrackerFindingTally* tally;
    const bool countOnly;
    std::vector<XmlNode> notes;
    // Kept apart from the list because a counting run leaves the list empty and a building run
    // moves it out at the end.
    std::size_t notesMade = 0;
    PendingNote pending;
};

std::vector<XmlNode> ChannelWalk::run (const std::vector<TrackerRow>& rows, std::int32_t channel)
{
    // Callers reuse one walk for several channels, so nothing of the last channel may remain,
    // least of all a pending note.
    notes.clear();
    notesMade = 0;
    pending = {};
    if (channel < 0 || channel >= module.channelCount)
        return {};
    // Matters only for a note delay that reaches past its row, handled below.
    const bool modLike = module.type == "mod" || module.type == "stk";
    std::int32_t current = 0;
    // Null when the pattern or row number lies outside the module. Such a row is walked as an
    // empty cell and still takes its quarter beat, so later rows keep their place.
    const auto cellAt = [&] (const TrackerRow& row) -> const TrackerCell*
    {
        if (row.pattern < 0 || (std::size_t) row.pattern >= module.patterns.size())
            return nullptr;
        const auto& pattern = module.patterns[(std::size_t) row.pattern];
        if (row.row < 0 || row.row >= pattern.rows)
            return nullptr;
        return &module.cell ((std::size_t) row.pattern, (std::size_t) row.row, (std::size_t) channel);
    };
    static const TrackerCell empty;

    // At most one note per cell that starts one: the list never grows by moving its notes.
    if (! countOnly)
    {
        std::size_t starts = 0;
        for (const auto& row : rows)
            if (const auto* cell = cellAt (row); cell != nullptr && cell->note != 0 && ! cell->glide)
                ++starts;
        notes.reserve (starts);
    }

    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto* found = cellAt (row);
        const auto& cell = found != nullptr ? *found : empty;
        // The position in the list sets the time, not the row number in the pattern: index 6 is
        // beat 1.5, however many ticks the rows have.
        const auto t = (double) i * 0.25;
        // An instrument number stays in force for later rows that name none. It is used below to
        // find the instrument whose nnaContinues applies.
        if (cell.instrument > 0)
            current = cell.instrument;

        bool newNote = false, endEvent = false;
        // A note in a glide cell is a target for the sounding note, not a start. The pending note
        // goes on with its old key unless the same cell also holds a key-off, cut or fade.
        if (cell.note != 0 && ! cell.glide)
            newNote = true;
        else if (cell.note != 0)
        {
            count (tally, "tracker_gleitziel");
            endEvent = cell.keyOff || cell.noteCut || cell.noteFade;
        }
        else
            endEvent = cell.keyOff || cell.noteCut || cell.noteFade;

        if (newNote || endEvent)
        {
            // Exactly one outcome follows: a time, unknown, or dropped. Only the first moves the
            // walk on; a dropped event leaves the pending note sounding.
            std::optional<double> time;
            bool unknown = false, dropped = false;
            // Without a delay the tick count is not needed, so these events are placed even in
            // rows whose ticks are unknown.
            if (cell.delayTicks < 1)
                time = t;
            else if (! row.ticksKnown)
                unknown = true;
            else if (cell.delayTicks >= row.ticksPerRow)
            {
                // A delay as long as the row or longer does not fire within it. For "mod" and
                // "stk" modules the event moves to the start of the next row if that row holds no
                // note: from index 3 it lands on beat 1.0. In other types, on the last row, or
                // before a row with a note, it is dropped, and only a dropped note is counted.
                const auto* next = i + 1 < rows.size() ? cellAt (rows[i + 1]) : nullptr;
                if (modLike && i + 1 < rows.size() && (next == nullptr || next->note == 0))
                    time = (double) (i + 1) * 0.25;
                else
                {
                    dropped = true;
                    if (newNote)
                        count (tally, "tracker_notenverzoegerung_nie");
                }
            }
            else
                time = t + (double) cell.delayTicks / row.ticksPerRow * 0.25;

            // The event would have ended the pending note at this unknown time, so that note is
            // lost as well. When a new note was due too, the finding is counted twice, once for
            // each note.
            if (unknown)
            {
                forget();
                if (newNote)
                    count (tally, "tracker_zeit_unbekannt");
            }
            else if (! dropped && time)
            {
                // The old note must be closed before its fields are overwritten, because there is
                // only one pending slot.
                close (*time, newNote);
                if (newNote)
                {
                    pending.start = *time;
                    // Cell notes count from 1 and keys from 0, so note 61 becomes key 60. The key
                    // ranges of the sample records use the same zero-based numbers.
                    pending.key = cell.note - 1;
                    pending.velocity = velocityOf (cell);
                    // Looks up the number in force, not the cell's own, so a note without an
                    // instrument number still takes the setting of the last one named.
                    const auto* instrument = module.hasInstruments ? sounds.instrument (current) : nullptr;
                    pending.nnaContinues = instrument != nullptr && instrument->nnaContinues;
                    pending.active = true;
                }
            }
        }

        // Runs after the note event so that a cut also ends a note begun in the same cell. With 6
        // ticks, a delay of 1 and a cut at 4 leave 3 ticks, or 0.125 beats; a delay of 4 and a cut
        // at 2 leave nothing, and the note counts as one without duration.
        if (cell.hasCut)
        {
            // Tick 0 is the row's own start, so no tick count is needed. A note begun at that same
            // time ends with zero length and is not written.
            if (cell.cutTick == 0)
                close (t, false);
            else if (row.ticksKnown && row.ticksPerRow > 0)
            {
                // The next row starts before a cut at or beyond the row's ticks: the note goes on.
                if (cell.cutTick < row.ticksPerRow)
                    close (t + (double) cell.cutTick / row.ticksPerRow * 0.25, false);
            }
            else
                forget();
        }
    }
    // A note still sounding after the last row is cut off at the end of the rows: 64 rows end it
    // at beat 16. It has to be counted before close clears the flag.
    if (pending.active)
        count (tally, "tracker_szene_notenende");
    close ((double) rows.size() * 0.25, false);
    // A member is not moved by a plain return, so without std::move the whole list would be
    // copied. The next run clears what is left.
    return std::move (notes);
}

// Wraps notes in a clip that starts at beat 0. The vector is filled with push_back because a
// braced list would copy each note node instead of moving it.
XmlNode notesClip (double duration, std::vector<XmlNode> notes)
{
    std::vector<XmlNode> children;
    children.push_back (makeXmlNode ("Notes", {}, std::move (notes)));
    return makeXmlNode ("Clip", { { "time", "0" }, { "duration", beatNumberText (duration) } }, std::move (children));
}

/** What the conversion needs of every cell, gathered in one pass over the patterns
    instead of one per question (and one per channel for the track names). */
struct CellSummary
{
    /** The channels in which some cell holds a note, ascending. */
    std::vector<std::int32_t> used;
    // Numbers of cells with such an effect over all patterns, whether or not the song plays them.
    std::int64_t pitchEffects = 0;
    std::int64_t attackEffects = 0;
    /** [channel * 256 + instrument byte]: the notes of the channel that name it. */
    std::vector<std::int64_t> plays;
    /** [instrument byte * channels + channel]: some cell of the channel names it. */
    std::vector<bool> naming;
};

// Cells lie row by row, one per channel, in a flat list, and a shorter last row is tolerated. A
// negative channel count is taken as 0, and the loop condition on it matters: with a step of 0 the
// row index would never advance.
CellSummary summariseCells (const TrackerModule& module)
{
    CellSummary summary;
    const auto channelCount = (std::size_t) std::max (module.channelCount, 0);
    // Channel 2 playing instrument 5 is counted at 2 * 256 + 5 = 517. The naming table is laid out
    // the other way round: with 4 channels the same pair is at 5 * 4 + 2 = 22.
    summary.plays.assign (channelCount * 256, 0);
    summary.naming.assign (256 * channelCount, false);
    std::vector<bool> used (channelCount, false);
    for (const auto& pattern : module.patterns)
        for (std::size_t row = 0; channelCount > 0 && row < pattern.cells.size(); row += channelCount)
            for (std::size_t c = 0; c < channelCount && row + c < pattern.cells.size(); ++c)
            {
                const auto& cell = pattern.cells[row + c];
                summary.pitchEffects += cell.pitchEffect ? 1 : 0;
                summary.attackEffects += cell.attackEffect ? 1 : 0;
                // Number 0 names no instrument. A number without a note still marks the channel as
                // naming it, but does not count as a play.
                if (cell.instrument > 0)
                {
                    summary.naming[cell.instrument * channelCount + c] = true;
                    if (cell.note != 0)
                        ++summary.plays[c * 256 + cell.instrument];
                }
                // Glide cells count here too, so a used channel may end up with a track but no
                // clip.
                if (cell.note != 0)
                    used[c] = true;
            }
    for (std::size_t c = 0; c < channelCount; ++c)
        if (used[c])
            summary.used.push_back ((std::int32_t) c);
    return summary;
}

/** The named instrument (or sample) with the most plays, the lowest number among equals. */
std::string soundNameOfPlays (const TrackerModule& module, const std::int64_t* plays)
{
    // An unknown number gives an empty name, which the search below passes over like a name made
    // of spaces only.
    const auto nameOf = [&module] (std::int32_t number)
    {
        if (module.hasInstruments)
        {
            for (const auto& instrument : module.instruments)
                if (instrument.number == number)
                    return instrument.name;
        }
        else
        {
            for (const auto& sample : module.samples)
                if (sample.number == number)
                    return sample.name;
        }
        return std::string();
    };
    std::string best;
    std::int64_t bestPlays = 0;
    // The strict comparison keeps the lowest number among equals, and a nameless sound does not
    // raise the mark. With 10 plays for unnamed 3, 7 for "Bass" at 5 and 7 for "Lead" at 9, the
    // result is "Bass". The pointer must lead to 256 counts.
    for (std::int32_t number = 1; number < 256; ++number)
        if (plays[number] > bestPlays)
            if (auto name = nameOf (number); name.find_first_not_of (" ") != std::string::npos)
            {
                best = std::move (name);
                bestPlays = plays[number];
            }
    return best;
}

/** trackerInstrumentSamples with the channels that name each number already gathered. */
std::vector<InstrumentSample> instrumentSamplesOf (const TrackerModule& module,
                                                   const std::vector<std::int32_t>& usedChannels,
                                                   const std::vector<bool>& naming);

// Looks at all channels and also accepts glide notes, so it only rules patterns out. One that
// passes may still yield no clip and then no scene.
bool patternHasNotes (const TrackerPattern& pattern)
{
    return std::any_of (pattern.cells.begin(), pattern.cells.end(), [] (const TrackerCell& cell) { return cell.note != 0; });
}

/** The ticks of every row of every pattern at its first visit; -1 for a row never played. */
std::vector<std::vector<std::int32_t>> firstTicksOfRows (const TrackerModule& module)
{
    std::vector<std::vector<std::int32_t>> firstTicks (module.patterns.size());
    for (std::size_t p = 0; p < module.patterns.size(); ++p)
        firstTicks[p].assign ((std::size_t) std::max (module.patterns[p].rows, 0), -1);
    // Only the first visit sets a row: played first at 6 ticks and later at 3, it keeps 6. Visits
    // outside the patterns are skipped. The cap keeps a huge unsigned count from turning negative,
    // which would read as never played.
    for (const auto& visit : module.rowWalk)
        if (visit.pattern < firstTicks.size() && visit.row < firstTicks[visit.pattern].size()
            && firstTicks[visit.pattern][visit.row] < 0)
            firstTicks[visit.pattern][visit.row] = (std::int32_t) std::min<std::uint32_t> (visit.ticksPerRow, 0x7FFFFFFF);
    return firstTicks;
}

/** The rows of one pattern as its scene walks them. */
std::vector<TrackerRow> sceneRows (const TrackerModule& module, const std::vector<std::vector<std::int32_t>>& firstTicks,
                                   std::size_t p)
{
    std::vector<TrackerRow> rows;
    rows.reserve ((std::size_t) std::max (module.patterns[p].rows, 0));
    for (std::int32_t r = 0; r < module.patterns[p].rows; ++r)
    {
        // A row never played is passed on with 0 ticks marked as unknown, so the walk can place
        // its plain notes but not events that depend on a tick. firstTicks must come from the same
        // module, as it is indexed without a check.
        const auto ticks = firstTicks[p][(std::size_t) r];
        rows.push_back ({ (std::int32_t) p, r, std::max (ticks, 0), ticks >= 0 });
    }
    return rows;
}

/** The rows of the song as the order list plays them. */
std::vector<TrackerRow> arrangementRows (const TrackerModule& module)
{
    // A pattern played twice appears twice, and each visit brings its own tick count, so ticks are
    // known throughout.
    std::vector<TrackerRow> rows;
    rows.reserve (module.rowWalk.size());
    for (const auto& visit : module.rowWalk)
        rows.push_back ({ (std::int32_t) visit.pattern, (std::int32_t) visit.row,
                          (std::int32_t) std::min<std::uint32_t> (visit.ticksPerRow, 0x7FFFFFFF), true });
    return rows;
}

/** The cells of the channels that start a note along the rows: no walk makes more notes. */
std::size_t noteStarts (const TrackerModule& module, const std::vector<TrackerRow>& rows,
                        const std::vector<std::int32_t>& channels)
{
    // Uses the same test for a start as ChannelWalk::run, and the two must agree for the bound to
    // hold. Some starts make no note, for example those dropped by a delay. The channels are not
    // checked and must be below the module's channel count.
    std::size_t starts = 0;
    for (const auto& row : rows)
    {
        if (row.pattern < 0 || (std::size_t) row.pattern >= module.patterns.size() || row.row < 0
            || row.row >= module.patterns[(std::size_t) row.pattern].rows)
            continue;
        for (const auto channel : channels)
        {
            const auto& cell = module.cell ((std::size_t) row.pattern, (std::size_t) row.row, (std::size_t) channel);
            starts += cell.note != 0 && ! cell.glide ? 1 : 0;
        }
    }
    return starts;
}

/** The refusal of a module whose document would hold more notes or clips than the import's
    budget, in the words the budget's count of the document would use; empty within it. The
    count runs before any note is built: a module of a few megabytes makes millions of notes,
    and the document of those would take gigabytes before its budget is counted. */
std::string budgetRefusal (const TrackerModule& module, const std::vector<std::int32_t>& used,
                           const std::vector<TrackerRow>* arrangement, const ImportBudget& budget)
{
    const auto firstTicks = firstTicksOfRows (module);
    // The same test trackerScenes applies, so the patterns counted are the ones it would walk.
    std::vector<std::size_t> scenePatterns;
    for (std::size_t p = 0; p < module.patterns.size(); ++p)
        if (patternHasNotes (module.patterns[p]))
            scenePatterns.push_back (p);

    // Bounds first, which every module within the budget meets at the cost of a look at its cells.
    std::size_t mostNotes = arrangement != nullptr ? noteStarts (module, *arrangement, used) : 0;
    for (const auto p : scenePatterns)
        mostNotes += noteStarts (module, sceneRows (module, firstTicks, p), used);
    // Assumes every used channel has a clip everywhere: 4 channels, 10 patterns and an arrangement
    // give at most 4 + 40 = 44.
    const auto mostClips = (arrangement != nullptr ? used.size() : 0) + scenePatterns.size() * used.size();
    // If even these upper bounds fit, the true numbers do too, and the counting walks below can be
    // skipped.
    if (mostNotes <= budget.notes && mostClips <= budget.clips)
        return {};

    // The notes each clip of the document would hold, counted by the walks that would build them.
    const SoundLookup sounds (module);
    // Without an arrangement the list is empty, so the loop body never runs and the null pointer
    // is not followed.
    std::vector<std::size_t> arrangementNotes (arrangement != nullptr ? used.size() : 0);
    WorkerPool::parallelForRethrowingFirst (arrangementNotes.size(), [&] (std::size_t i)
    {
        // Counting walks get no tally, so no finding is counted here and then again during
        // building. Each task writes only its own slot.
        ChannelWalk walk (module, sounds, nullptr, true);
        walk.run (*arrangement, used[i]);
        arrangementNotes[i] = walk.made();
    });
    std::vector<std::vector<std::size_t>> sceneNotes (scenePatterns.size());
    WorkerPool::parallelForRethrowingFirst (scenePatterns.size(), [&] (std::size_t i)
    {
        const auto rows = sceneRows (module, firstTicks, scenePatterns[i]);
        ChannelWalk walk (module, sounds, nullptr, true);
        for (const auto channel : used)
        {
            walk.run (rows, channel);
            sceneNotes[i].push_back (walk.made());
        }
    });

    // In the document's order, the arrangement before the scenes: a clip is met before its notes.
    std::size_t notes = 0, clips = 0;
    // Adds one clip to the running totals and returns the refusal once a limit is passed. A clip
    // without notes is not counted, since the document leaves it out.
    const auto passes = [&] (std::size_t clipNotes) -> std::string
    {
        if (clipNotes == 0)
            return {};
        if (++clips > budget.clips)
            return "Zu viele Clips: mehr als " + std::to_string (budget.clips);
        // Compares with what is left instead of adding first, so the sum cannot wrap around. With
        // a budget of 100 and 90 notes so far, a clip of 11 exceeds the remaining 10 and is
        // refused.
        if (clipNotes > budget.notes - std::min (notes, budget.notes))
            return "Zu viele Noten: mehr als " + std::to_string (budget.notes);
        notes += clipNotes;
        return {};
    };
    for (const auto count : arrangementNotes)
        if (auto refusal = passes (count); ! refusal.empty())
            return refusal;
    for (const auto& counts : sceneNotes)
        for (const auto count : counts)
            if (auto refusal = passes (count); ! refusal.empty())
                return refusal;
    return {};
}
} // namespace

// Tracks, arrangement clips, scene slots and sample records refer to each other by this id, so
// they must all get it from here.
std::string trackerTrackId (std::int32_t channel)
{
    return "tracker_track_" + std::to_string (channel);
}

std::vector<std::int32_t> trackerUsedChannels (const TrackerModule& module)
{
    return summariseCells (module).used;
}

// Summarises the entire module for a single name; convertTrackerModule reuses one summary for all
// channels instead. The range check keeps the pointer inside the table of plays.
std::string trackerChannelSoundName (const TrackerModule& module, std::int32_t channel)
{
    if (channel < 0 || channel >= module.channelCount)
        return {};
    const auto summary = summariseCells (module);
    return soundNameOfPlays (module, summary.plays.data() + (std::size_t) channel * 256);
}

std::vector<XmlNode> trackerChannelNotes (const TrackerModule& module, const std::vector<TrackerRow>& rows,
                                          std::int32_t channel, TrackerFindingTally* tally)
{
    const SoundLookup sounds (module);
    ChannelWalk walk (module, sounds, tally);
    return walk.run (rows, channel);
}

std::vector<XmlNode> trackerScenes (const TrackerModule& module, const std::vector<std::int32_t>& usedChannels,
                                    TrackerFindingTally& tally)
{
    const auto firstTicks = firstTicksOfRows (module);

    // The patterns are independent: each is walked on its own, with a tally of its own.
    const SoundLookup sounds (module);
    // One slot per pattern, left empty when there is no scene. The index keeps pattern order
    // whatever order the tasks finish in.
    std::vector<std::optional<XmlNode>> built (module.patterns.size());
    std::vector<TrackerFindingTally> tallies (module.patterns.size());
    WorkerPool::parallelForRethrowingFirst (module.patterns.size(), [&] (std::size_t p)
    {
        const auto& pattern = module.patterns[p];
        if (! patternHasNotes (pattern))
            return;
        const auto rows = sceneRows (module, firstTicks, p);
        // A shared tally would be written from several tasks at once. These separate ones are
        // added up after the parallel part.
        ChannelWalk walk (module, sounds, &tallies[p]);
        std::vector<XmlNode> slots;
        for (const auto channel : usedChannels)
        {
            // The walk counts its findings even when the channel yields no notes and therefore no
            // slot.
            auto notes = walk.run (rows, channel);
            if (notes.empty())
                continue;
            std::vector<XmlNode> clip;
            clip.push_back (notesClip (pattern.rows * 0.25, std::move (notes)));
            slots.push_back (makeXmlNode ("ClipSlot",
                                          { { "id", "tracker_scene_" + std::to_string (p) + "_" + std::to_string (channel) },
                                            { "track", trackerTrackId (channel) } },
                                          std::move (clip)));
        }
        // Reached by patterns whose notes all vanish, such as one holding only glide targets.
        if (slots.empty())
            return;
        std::vector<XmlNode> lanes;
        lanes.push_back (makeXmlNode ("Lanes", {}, std::move (slots)));
        // The id keeps the bare pattern index and the name is padded: pattern 7 is
        // "tracker_scene_7", named "07".
        built[p] = makeXmlNode ("Scene", { { "id", "tracker_scene_" + std::to_string (p) }, { "name", twoDigits ((std::int64_t) p) } },
                                std::move (lanes));
    });

    std::vector<XmlNode> scenes;
    for (std::size_t p = 0; p < built.size(); ++p)
    {
        for (const auto& [code, amount] : tallies[p])
            tally[code] += amount;
        if (built[p])
            scenes.push_back (std::move (*built[p]));
    }
    return scenes;
}

// Slashes of both kinds become underscores so that a name cannot add folders to the path: sample 3
// named "Kick/Snare" gives "sample/03 Kick_Snare.wav". The leading number keeps samples of the
// same name apart.
std::string trackerSamplePath (const TrackerSample& sample)
{
    auto name = sample.name;
    std::replace (name.begin(), name.end(), '/', '_');
    std::replace (name.begin(), name.end(), '\\', '_');
    if (name.empty())
        name = "Sample " + twoDigits (sample.number);
    return "sample/" + twoDigits (sample.number) + " " + name + ".wav";
}

std::vector<InstrumentSample> trackerInstrumentSamples (const TrackerModule& module,
                                                        const std::vector<std::int32_t>& usedChannels)
{
    return instrumentSamplesOf (module, usedChannels, summariseCells (module).naming);
}

namespace
{
// The naming table must come from summariseCells for the same module, because its index depends on
// the channel count.
std::vector<InstrumentSample> instrumentSamplesOf (const TrackerModule& module,
                                                   const std::vector<std::int32_t>& usedChannels,
                                                   const std::vector<bool>& naming)
{
    // The channels that name each number, only those that have a track.
    const auto channelCount = (std::size_t) std::max (module.channelCount, 0);
    // Channels outside the module are ignored, and a channel that names a sound but has no track
    // is left out, so no record points to a missing track.
    std::vector<bool> tracked (channelCount, false);
    for (const auto channel : usedChannels)
        if (channel >= 0 && (std::size_t) channel < channelCount)
            tracked[(std::size_t) channel] = true;
    std::map<std::int32_t, std::set<std::int32_t>> named;
    for (std::size_t number = 1; number < 256; ++number)
        for (std::size_t c = 0; c < channelCount; ++c)
            if (tracked[c] && naming[number * channelCount + c])
                named[(std::int32_t) number].insert ((std::int32_t) c);
    const auto channelsOf = [&] (std::int32_t number)
    {
        const auto found = named.find (number);
        return found != named.end() ? found->second : std::set<std::int32_t>();
    };
    std::map<std::int32_t, const TrackerSample*> samples;
    for (const auto& sample : module.samples)
        samples.emplace (sample.number, &sample);

    std::vector<InstrumentSample> records;
    // Adds one record per channel, each with that channel's track id. With no channels it adds a
    // single record without a track, so the sample is still listed.
    const auto addUses = [&] (const TrackerSample& sample, const std::set<std::int32_t>& channels, const std::string& part,
                              std::optional<std::int32_t> low, std::optional<std::int32_t> high)
    {
        InstrumentSample record;
        record.path = trackerSamplePath (sample);
        record.external = std::string ("false");
        record.device = "tracker_sampler";
        record.part = part;
        record.keyLow = low;
        record.keyHigh = high;
        if (channels.empty())
        {
            records.push_back (record);
            return;
        }
        for (const auto channel : channels)
        {
            auto copy = record;
            copy.track = trackerTrackId (channel);
            records.push_back (std::move (copy));
        }
    };

    // The number in a cell means an instrument here and a sample in the other branch. Only
    // instruments bring key ranges and a part name.
    if (module.hasInstruments)
    {
        std::set<std::int32_t> used;
        for (const auto& instrument : module.instruments)
        {
            const auto& map = instrument.noteMap;
            for (std::size_t g = 0; g < map.size();)
            {
                // Extends the range while neighbouring keys play the same sample. A map with
                // sample 1 on keys 0 to 59 and sample 2 on 60 to 119 gives two ranges; a sample
                // that returns after a gap gets a range of its own.
                auto m = g;
                while (m + 1 < map.size() && map[m + 1] == map[g])
                    ++m;
                // Keys mapped to 0 or to a sample the module does not hold give no record, but
                // their range is still stepped over.
                if (const auto found = samples.find (map[g]); map[g] > 0 && found != samples.end())
                {
                    addUses (*found->second, channelsOf (instrument.number), instrument.name, (std::int32_t) g, (std::int32_t) m);
                    used.insert (map[g]);
                }
                g = m + 1;
            }
        }
        // Samples that no instrument map reaches are still listed, with no track, part or key
        // range.
        for (const auto& sample : module.samples)
            if (used.count (sample.number) == 0)
                addUses (sample, {}, {}, std::nullopt, std::nullopt);
    }
    else
        for (const auto& sample : module.samples)
            addUses (sample, channelsOf (sample.number), {}, std::nullopt, std::nullopt);
    return records;
}
} // namespace

TrackerConversion convertTrackerModule (const TrackerModule& module, const ImportBudget& budget)
{
    TrackerConversion conversion;
    TrackerFindingTally tally;
    const auto cells = summariseCells (module);
    const auto& used = cells.used;
    // When the walk was too long there is no arrangement: the rows stay empty and the budget check
    // gets a null pointer, so only scenes are counted and built.
    const auto rows = module.walkTooLong ? std::vector<TrackerRow>() : arrangementRows (module);
    conversion.error = budgetRefusal (module, used, module.walkTooLong ? nullptr : &rows, budget);
    // A refused module returns with nothing but the error set.
    if (! conversion.error.empty())
        return conversion;

    count (&tally, "tracker_effekte_tonhoehe", cells.pitchEffects);
    count (&tally, "tracker_effekte_anschlag", cells.attackEffects);
    count (&tally, "tracker_kein_pcm", module.soundsWithoutPcm);

    auto scenes = trackerScenes (module, used, tally);

    std::vector<XmlNode> arrangement;
    if (module.walkTooLong)
        count (&tally, "tracker_weg_zu_lang");
    else
    {
        // The channels are independent: each is walked on its own.
        const SoundLookup sounds (module);
        std::vector<std::vector<XmlNode>> channelNotes (used.size());
        WorkerPool::parallelForRethrowingFirst (used.size(), [&] (std::size_t i)
        {
            // No tally here: a pattern played three times would otherwise count its findings three
            // more times on top of its scene.
            ChannelWalk walk (module, sounds, nullptr);
            channelNotes[i] = walk.run (rows, used[i]);
        });
        std::vector<XmlNode> clips;
        for (std::size_t i = 0; i < used.size(); ++i)
        {
            // The channel keeps its track but gets no clip, for example when its notes lie only in
            // patterns the song never plays.
            if (channelNotes[i].empty())
                continue;
            std::vector<XmlNode> clip;
            // Each clip spans the whole song, whatever part of it the channel plays in.
            clip.push_back (notesClip (rows.size() * 0.25, std::move (channelNotes[i])));
            clips.push_back (makeXmlNode ("Clips", { { "track", trackerTrackId (used[i]) } }, std::move (clip)));
        }
        if (! clips.empty())
        {
            // An empty element that only marks that the tempo changes. It comes before the lanes
            // and is left out when there are no clips.
            if (module.tempoVaries)
                arrangement.push_back (makeXmlNode ("TempoAutomation", {}, {}));
            arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (clips)));
        }
    }

    conversion.instrumentSamples = instrumentSamplesOf (module, used, cells.naming);
    // Runs after the scenes have added their counts. The map is sorted, so findings come out in
    // order of their code.
    for (const auto& [code, amount] : tally)
        conversion.findings.push_back ({ code, std::to_string (amount), amount });

    std::vector<XmlNode> tracks;
    for (const auto channel : used)
    {
        // Names and mute flags are read by channel index without a check, so both lists need an
        // entry for every used channel.
        auto name = module.channelNames[(std::size_t) channel];
        if (name.empty())
            name = soundNameOfPlays (module, cells.plays.data() + (std::size_t) channel * 256);
        std::vector<XmlNode> children;
        if (module.channelMuted[(std::size_t) channel])
        {
            std::vector<XmlNode> mute;
            mute.push_back (makeXmlNode ("Mute", { { "value", "true" } }, {}));
            children.push_back (makeXmlNode ("Channel", {}, std::move (mute)));
        }
        // The name is the channel's own, else that of its most played named sound, else its number
        // counted from 1, so channel 0 becomes "1". The id still counts from 0.
        tracks.push_back (makeXmlNode ("Track",
                                       { { "id", trackerTrackId (channel) },
                                         { "name", name.empty() ? std::to_string (channel + 1) : name },
                                         { "contentType", "notes" } },
                                       std::move (children)));
    }

    // Stays empty when the module has no tempo, so no default value is written.
    std::vector<XmlNode> transport;
    if (module.hasTempo)
        transport.push_back (makeXmlNode ("Tempo", { { "unit", "bpm" }, { "value", beatNumberText (module.tempo) } }, {}));
    if (! module.title.empty())
    {
        auto title = makeXmlNode ("Title", {}, {});
        title.text = module.title;
        conversion.metadata = makeXmlNode ("MetaData", {}, { std::move (title) });
    }
    conversion.document = makeProjectDocument (module.tracker.empty() ? std::string ("Tracker") : module.tracker, "",
                                               std::move (transport), std::move (tracks), std::move (arrangement),
                                               std::move (scenes));
    return conversion;
}

} // namespace sarnik
