/*
 * Works out at which beat each pattern line plays, both for a pattern on its own and for each
 * entry of the sequence. buildRenoiseTiming walks the sequence, carries the running lines per beat
 * and the break targets from entry to entry, and stores one list of beats and one of lines per
 * beat for each. RenoiseLineTiming gives a view on these lists, counted from the first line that
 * plays. The play lengths and the tempo points build on those views. RenoisePatternCache holds the
 * lines and breaks already read, so the repeated walks don't parse the tree again.
 */
#include "Core/Readers/Renoise/RenoiseTiming.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// One run through a pattern from a given starting LPB: the lists, the LPB it ends with, and
// whether a command set the LPB on the way.
struct Pass
{
    RenoiseLineList beats;
    RenoiseLineList lpbs;
    double endLpb = 0.0;
    bool changed = false;
};

/** A line that pauses the pattern lasts its own line and the paused ones. */
Pass playPattern (std::int32_t lines, const std::map<std::int32_t, std::int32_t>& changes,
                  const std::map<std::int32_t, std::int32_t>& delays, double running)
{
    // One element more than there are lines: the last holds the end of the pattern. Four lines at
    // 4 lines per beat give 0, 0.25, 0.5, 0.75 and 1.
    auto beats = std::make_shared<std::vector<double>> ((std::size_t) lines + 1, 0.0);
    auto lpbs = std::make_shared<std::vector<double>> ((std::size_t) lines + 1, running);
    bool changed = false;
    for (std::int32_t i = 0; i < lines; ++i)
    {
        // The new value holds from its own line on, so it must be taken before that line's length
        // is worked out.
        if (const auto found = changes.find (i); found != changes.end())
        {
            running = found->second;
            changed = true;
        }
        (*lpbs)[(std::size_t) i] = running;
        const auto delay = delays.find (i);
        // A pause of 2 on a line at 4 lines per beat makes it last 3 / 4 = 0.75 beats. With an LPB
        // of 0 the line takes no time, which also avoids the division.
        const double span = 1.0 + (delay != delays.end() ? delay->second : 0);
        (*beats)[(std::size_t) i + 1] = (*beats)[(std::size_t) i] + (running > 0.0 ? span / running : 0.0);
    }
    (*lpbs)[(std::size_t) lines] = running;
    return { std::move (beats), std::move (lpbs), running, changed };
}
} // namespace

namespace
{
// The beat from the pattern's top, not shifted by the first line played; 0 outside the list.
double beatOf (const std::vector<double>* beats, std::int64_t line)
{
    if (beats == nullptr || line < 0 || (std::size_t) line >= beats->size())
        return 0.0;
    return (*beats)[(std::size_t) line];
}
} // namespace

// Counts from the first line played, so that line is at 0 and lines before it come out negative or
// 0. The index just past the last line is valid and gives the end.
double RenoiseLineTiming::lineBeat (std::int64_t line) const
{
    if (beats == nullptr || line < 0 || (std::size_t) line >= beats->size())
        return 0.0;
    return (*beats)[(std::size_t) line] - beatOf (beats, firstLine);
}

double RenoiseLineTiming::lpbAt (std::int64_t line) const
{
    if (lpbs == nullptr || lpbs->empty())
        return songLinesPerBeat;
    // Indices outside the list take the nearest end's value; without a list the song's own LPB
    // applies.
    const auto last = (std::int64_t) lpbs->size() - 1;
    return (*lpbs)[(std::size_t) std::clamp<std::int64_t> (line, 0, last)];
}

// Covers the lines from the first one played to the pattern's end and takes no account of breaks.
double RenoiseLineTiming::length() const
{
    return beats == nullptr || beats->empty() ? 0.0 : beats->back() - beatOf (beats, firstLine);
}

// The view holds plain pointers to lists that this object shares in owning, so it must not outlive
// them. The first line isn't set here, as a pattern on its own has no entry before it.
RenoiseLineTiming RenoiseTiming::patternLines (std::size_t pattern) const
{
    RenoiseLineTiming view;
    view.songLinesPerBeat = songLinesPerBeat;
    view.ticksPerLine = ticksPerLine;
    if (pattern < patternLineBeats.size())
    {
        view.beats = patternLineBeats[pattern].get();
        view.lpbs = patternLineLpb[pattern].get();
    }
    return view;
}

// An entry whose pattern doesn't exist has null lists here, as has an index past the sequence. The
// first line comes from the break of the entry before.
RenoiseLineTiming RenoiseTiming::entryLines (std::size_t entry) const
{
    RenoiseLineTiming view;
    view.songLinesPerBeat = songLinesPerBeat;
    view.ticksPerLine = ticksPerLine;
    if (entry < entryLineBeats.size())
    {
        view.beats = entryLineBeats[entry].get();
        view.lpbs = entryLineLpb[entry].get();
    }
    if (entry < entryFirstLine.size())
        view.firstLine = entryFirstLine[entry];
    return view;
}

RenoisePatternCache::RenoisePatternCache (const RenoiseSong& song) : owner (song), pool (poolPatterns (song))
{
    for (const auto* pattern : pool)
        tracks.push_back (trackElements (*pattern).size());
}

// Reads a track's lines on the first request and stores them. The returned reference points into
// the cache, so it is tied to the cache's lifetime.
const RenoisePatternTrack& RenoisePatternCache::trackLines (std::size_t pattern, std::size_t track)
{
    const auto key = std::make_pair (pattern, track);
    if (auto found = lines.find (key); found != lines.end())
        return found->second;
    return lines.emplace (key, patternTrackLines (owner, pool, pattern, track)).first->second;
}

std::size_t RenoisePatternCache::trackCount (std::size_t pattern) const
{
    return pattern < tracks.size() ? tracks[pattern] : 0;
}

std::int32_t RenoisePatternCache::lineCount (std::size_t pattern) const
{
    return pattern < pool.size() ? patternLineCount (*pool[pattern]) : 0;
}

namespace
{
bool isBreak (const std::string& command, std::int32_t docVersion)
{
    return command == "ZB" || (docVersion <= 37 && command == "FB");
}
} // namespace

// Finds the earliest break across all tracks of the pattern. The answer is stored even if there is
// none, so a pattern is searched once.
const std::optional<RenoisePatternCache::Break>& RenoisePatternCache::breakOf (std::size_t pattern)
{
    if (auto found = breaks.find (pattern); found != breaks.end())
        return found->second;
    std::optional<Break> earliest;
    for (std::size_t t = 0; t < trackCount (pattern); ++t)
        for (const auto* line : trackLines (pattern, t).lines)
            for (const auto* column : xmlChildrenNamed (xmlFirstChild (line, "EffectColumns"), ""))
            {
                const auto* number = childText (column, "Number");
                if (number == nullptr || ! isBreak (*number, owner.docVersion))
                    continue;
                const auto* value = childText (column, "Value");
                const auto read = value == nullptr ? std::optional<std::int32_t> (0) : columnHexValue (value);
                const auto target = read && *read >= 0 ? *read : -1;
                const auto index = lineIndex (*line);
                if (! earliest || index < earliest->line)
                    earliest = Break { index, target };
                else if (index == earliest->line && target != earliest->target)
                    earliest->target = -1;
            }
    return breaks.emplace (pattern, earliest).first->second;
}

std::optional<std::int32_t> RenoisePatternCache::breakLine (std::size_t pattern)
{
    const auto& found = breakOf (pattern);
    return found ? std::optional<std::int32_t> (found->line) : std::nullopt;
}

// Empty means no break at all, while -1 means a break whose target is unknown; callers have to
// tell the two apart.
std::optional<std::int32_t> RenoisePatternCache::breakTarget (std::size_t pattern)
{
    const auto& found = breakOf (pattern);
    return found ? std::optional<std::int32_t> (found->target) : std::nullopt;
}

// The first column with a usable value decides. A value of 0 or one that can't be read doesn't end
// the search, so a later column can still set the LPB.
std::optional<std::int32_t> lineLpbCommand (const XmlNode& line, std::int32_t docVersion)
{
    for (const auto* column : xmlChildrenNamed (xmlFirstChild (&line, "EffectColumns"), ""))
    {
        const auto* number = childText (column, "Number");
        const auto* value = childText (column, "Value");
        if (number == nullptr || value == nullptr || number->size() != 2 || value->size() != 2)
            continue;
        if (*number != "ZL" && ! (docVersion <= 37 && *number == "F1"))
            continue;
        if (const auto lpb = columnHexValue (value); lpb && *lpb > 0)
            return lpb;
    }
    return std::nullopt;
}

// Gives the number of extra lines the pattern waits on this line. As with the LPB, unusable values
// are passed over and the first positive one counts.
std::optional<std::int32_t> linePatternDelay (const XmlNode& line, std::int32_t docVersion)
{
    for (const auto* column : xmlChildrenNamed (xmlFirstChild (&line, "EffectColumns"), ""))
    {
        const auto* number = childText (column, "Number");
        if (number == nullptr || (*number != "ZD" && ! (docVersion <= 37 && *number == "FD")))
            continue;
        if (const auto lines = columnHexValue (childText (column, "Value")); lines && *lines > 0)
            return lines;
    }
    return std::nullopt;
}

std::map<std::int32_t, std::int32_t> patternLineDelays (RenoisePatternCache& cache, std::size_t pattern)
{
    std::map<std::int32_t, std::int32_t> delays;
    const auto version = cache.song().docVersion;
    for (std::size_t t = 0; t < cache.trackCount (pattern); ++t)
        for (const auto* line : cache.trackLines (pattern, t).lines)
            if (const auto lines = linePatternDelay (*line, version))
                delays.emplace (lineIndex (*line), *lines);
    return delays;
}

std::optional<std::int32_t> lineTickDelay (const XmlNode& line)
{
    for (const auto* column : xmlChildrenNamed (xmlFirstChild (&line, "EffectColumns"), ""))
    {
        const auto* number = childText (column, "Number");
        if (number == nullptr || *number != "0Q")
            continue;
        if (const auto ticks = columnHexValue (childText (column, "Value")); ticks && *ticks > 0)
            return ticks;
    }
    return std::nullopt;
}

// A delay given in the column takes precedence; the tick delay steps in when that is 0 and the
// ticks per line are known. 3 ticks of 12 give 0.25, the same as a delay of 64. Ticks that reach
// or pass the line's length are ignored and give 0.
double lineDelayFraction (std::int32_t delay, std::optional<std::int32_t> ticks, double ticksPerLine)
{
    if (delay == 0 && ticks && ticksPerLine > 0.0 && *ticks < ticksPerLine)
        return *ticks / ticksPerLine;
    return delay / 256.0;
}

// Line index to LPB; for a line set by several tracks the first track wins.
std::map<std::int32_t, std::int32_t> patternLpbChanges (RenoisePatternCache& cache, std::size_t pattern)
{
    std::map<std::int32_t, std::int32_t> changes;
    const auto version = cache.song().docVersion;
    for (std::size_t t = 0; t < cache.trackCount (pattern); ++t)
        for (const auto* line : cache.trackLines (pattern, t).lines)
            if (const auto lpb = lineLpbCommand (*line, version))
                changes.emplace (lineIndex (*line), *lpb);
    return changes;
}

// Builds the timing in two rounds: first each sequence entry with the LPB it inherits, then each
// pattern on its own with the LPB of its first appearance, which the first round has to find out.
RenoiseTiming buildRenoiseTiming (RenoisePatternCache& cache)
{
    const auto& song = cache.song();
    RenoiseTiming timing;
    // Without a stated value this is 0, and lines then take no time until a command sets the LPB.
    timing.songLinesPerBeat = childNumber (xmlFirstChild (&song.root, "GlobalSongData"), "LinesPerBeat").value_or (0.0);
    const auto patternCount = cache.patterns().size();
    timing.patternStartLpb.assign (patternCount, timing.songLinesPerBeat);
    timing.patternEntryLpbs.assign (patternCount, {});

    std::vector<std::optional<std::map<std::int32_t, std::int32_t>>> changes (patternCount);
    const auto changesOf = [&] (std::size_t p) -> const std::map<std::int32_t, std::int32_t>&
    {
        if (! changes[p])
            changes[p] = patternLpbChanges (cache, p);
        return *changes[p];
    };
    std::vector<std::optional<std::map<std::int32_t, std::int32_t>>> delays (patternCount);
    const auto delaysOf = [&] (std::size_t p) -> const std::map<std::int32_t, std::int32_t>&
    {
        if (! delays[p])
            delays[p] = patternLineDelays (cache, p);
        return *delays[p];
    };
    // Passes are shared by pattern and starting LPB.
    std::map<std::pair<std::size_t, double>, Pass> passes;
    // Entries that repeat a pattern with the same starting LPB share one set of lists, so a long
    // sequence of repeats costs little memory. References into the map stay valid while further
    // passes are added.
    const auto pass = [&] (std::size_t p, double running) -> const Pass&
    {
        const auto key = std::make_pair (p, running);
        if (auto found = passes.find (key); found != passes.end())
            return found->second;
        auto played = playPattern (cache.lineCount (p), changesOf (p), delaysOf (p), running);
        timing.lpbChanges = timing.lpbChanges || played.changed;
        return passes.emplace (key, std::move (played)).first->second;
    };

    auto running = timing.songLinesPerBeat;
    bool seenAny = false;
    std::vector<bool> seen (patternCount, false);
    bool firstSetsLpb = false;
    // Where the entry before breaks to; 0 without a break.
    std::int32_t breakTo = 0;
    for (const auto index : sequencePatternIndices (song))
    {
        if (index < 0 || (std::size_t) index >= patternCount)
        {
            // An unknown pattern still gets a place in each list, so list indices keep matching
            // the sequence. It ends the effect of a break before it, while the running LPB carries
            // on past it.
            timing.entryLineBeats.push_back (nullptr);
            timing.entryLineLpb.push_back (nullptr);
            timing.entryFirstLine.push_back (0);
            breakTo = 0;
            continue;
        }
        const auto p = (std::size_t) index;
        timing.entryFirstLine.push_back (breakTo < cache.lineCount (p) ? breakTo : 0);
        breakTo = std::max (cache.breakTarget (p).value_or (0), 0);
        const auto& patternChanges = changesOf (p);
        const auto atStart = patternChanges.find (0);
        const bool line0 = atStart != patternChanges.end();
        if (line0)
            running = atStart->second;
        if (! seenAny)
        {
            firstSetsLpb = line0;
            // If the first playable entry sets the LPB on its very first line, that value replaces
            // the one stated in the song.
            if (line0)
                timing.songLinesPerBeat = running;
            seenAny = true;
        }
        timing.patternEntryLpbs[p].push_back (running);
        if (! seen[p])
        {
            seen[p] = true;
            // The first appearance in the sequence decides the LPB for the pattern on its own;
            // later ones are just added to its entry list.
            timing.patternStartLpb[p] = running;
        }
        const auto& played = pass (p, running);
        timing.entryLineBeats.push_back (played.beats);
        timing.entryLineLpb.push_back (played.lpbs);
        // This is the LPB at the pattern's end even if a break leaves it earlier. The two agree as
        // long as no change follows the break, which patternBreaksFollowable tests.
        running = played.endLpb;
    }

    for (std::size_t p = 0; p < patternCount; ++p)
    {
        // Patterns that the sequence doesn't use start with the LPB stated in the song.
        const auto& played = pass (p, timing.patternStartLpb[p]);
        timing.patternLineBeats.push_back (played.beats);
        timing.patternLineLpb.push_back (played.lpbs);
        if (patternLineCountCut (*cache.patterns()[p]))
            ++timing.cappedPatterns;
    }
    timing.lpbStartUnset = timing.lpbChanges && ! firstSetsLpb;
    const auto ticks = childNumber (xmlFirstChild (&song.root, "GlobalSongData"), "TicksPerLine");
    // Taken over just for whole values from 1 to 16, from version 38 on, and if no command alters
    // them; otherwise the member keeps its default.
    if (song.docVersion >= 38 && ticks && *ticks >= 1.0 && *ticks <= 16.0 && *ticks == std::floor (*ticks)
        && ! hasTicksPerLineCommands (song))
        timing.ticksPerLine = *ticks;
    return timing;
}

// Two levels of optional: the outer one is empty when the line has no tempo command, the inner one
// when the command has no usable tempo. The first tempo command decides, and a value below 32
// counts as unusable: 31 gives an empty inner value.
std::optional<std::optional<std::int32_t>> lineTempoCommand (const XmlNode& line, std::int32_t docVersion)
{
    for (const auto* column : xmlChildrenNamed (xmlFirstChild (&line, "EffectColumns"), ""))
    {
        const auto* number = childText (column, "Number");
        if (number == nullptr || (*number != "ZT" && ! (docVersion <= 37 && *number == "F0")))
            continue;
        const auto tempo = columnHexValue (childText (column, "Value"));
        return tempo && *tempo >= 32 ? tempo : std::nullopt;
    }
    return std::nullopt;
}

namespace
{
/** The most tempo points taken over: a few kilobytes of song can repeat a
    pattern full of tempo commands in many thousand entries. */
constexpr std::size_t maxTempoPoints = 100000;
} // namespace

// Follows the sequence and gives the tempo as points in beats from the song's start. Returns
// nothing if a pattern it uses holds an unusable tempo command or if there are too many points, so
// a caller gets the whole curve or none.
std::optional<std::vector<XmlNode>> renoiseTempoPoints (RenoisePatternCache& cache, const RenoiseTiming& timing,
                                                        double songTempo)
{
    const auto& song = cache.song();
    // Per pool pattern: line index to tempo, the first command of a line in track order.
    std::vector<std::optional<std::map<std::int32_t, std::int32_t>>> changes (cache.patterns().size());
    bool unreadable = false;
    const auto changesOf = [&] (std::size_t p) -> const std::map<std::int32_t, std::int32_t>&
    {
        if (! changes[p])
        {
            changes[p].emplace();
            for (std::size_t t = 0; t < cache.trackCount (p); ++t)
                for (const auto* line : cache.trackLines (p, t).lines)
                    if (const auto command = lineTempoCommand (*line, song.docVersion))
                    {
                        if (*command)
                            changes[p]->emplace (lineIndex (*line), **command);
                        else
                            unreadable = true;
                    }
        }
        return *changes[p];
    };

    // The song's tempo at 0 means the list is never empty, so reading its last element below is
    // valid.
    std::vector<std::pair<double, double>> points { { 0.0, songTempo } };
    double start = 0.0;
    const auto indices = sequencePatternIndices (song);
    for (std::size_t n = 0; n < indices.size(); ++n)
    {
        const auto lines = timing.entryLines (n);
        // Such entries take no time, so the start of the next one doesn't move.
        if (indices[n] < 0 || (std::size_t) indices[n] >= changes.size() || ! lines.present())
            continue;
        const auto breakLine = cache.breakLine ((std::size_t) indices[n]);
        for (const auto& [line, tempo] : changesOf ((std::size_t) indices[n]))
        {
            if (line < lines.firstLine)
                continue;
            // The line with the break still plays, the ones after it don't. The map is sorted by
            // line, so the loop can stop here.
            if (breakLine && line > *breakLine)
                break;
            const auto time = start + lines.lineBeat (line);
            // A command at the time of the last point replaces its value: a tempo on the very
            // first line takes the place of the song's tempo at 0. A tempo equal to the current
            // one adds no point.
            if (time <= points.back().first)
                points.back().second = tempo;
            else if (tempo != points.back().second)
                points.push_back ({ time, (double) tempo });
        }
        // Tested after each entry, so the list can pass the limit by no more than one pattern's
        // commands before the work stops.
        if (unreadable || points.size() > maxTempoPoints)
            return std::nullopt;
        // Advances by the time really played, up to the break, not by the whole pattern.
        start += entryPlayLength (cache, timing, n, (std::size_t) indices[n]);
    }

    std::vector<XmlNode> elements;
    for (const auto& [time, tempo] : points)
        elements.push_back (makeXmlNode ("RealPoint",
                                         { { "time", formatAttributeNumber (time) },
                                           { "value", formatAttributeNumber (tempo) },
                                           { "interpolation", "hold" } },
                                         {}));
    return elements;
}

double entryPlayLength (RenoisePatternCache& cache, const RenoiseTiming& timing, std::size_t entry,
                        std::size_t pattern)
{
    const auto lines = timing.entryLines (entry);
    const auto length = lines.length();
    const auto line = cache.breakLine (pattern);
    if (! line || ! lines.present() || (std::size_t) *line + 1 >= lines.beats->size())
        return length;
    return std::min (length, lines.lineBeat (*line + 1));
}

// Tells whether the timing above holds for a song with breaks. It is false as soon as one break
// has an unknown target or would make the carried LPB or the skipped lines come out wrong.
bool patternBreaksFollowable (RenoisePatternCache& cache)
{
    if (! patternDelaysReadable (cache.song()))
        return false;
    const auto count = cache.patterns().size();
    std::vector<std::optional<std::map<std::int32_t, std::int32_t>>> changes (count);
    const auto changesOf = [&] (std::size_t p) -> const std::map<std::int32_t, std::int32_t>&
    {
        if (! changes[p])
            changes[p] = patternLpbChanges (cache, p);
        return *changes[p];
    };
    for (std::size_t p = 0; p < count; ++p)
    {
        const auto line = cache.breakLine (p);
        if (! line)
            continue;
        // An LPB change after the break line never plays, yet the pass would carry it into the
        // next entry. A change on the break line itself is fine.
        if (*cache.breakTarget (p) < 0 || changesOf (p).upper_bound (*line) != changesOf (p).end())
            return false;
    }
    // A break to a later line skips the lines before it: they must not set
    // the lines per beat, nor break the pattern themselves.
    const auto indices = sequencePatternIndices (cache.song());
    // Starts at the second entry, since the first has none before it that could break into it.
    for (std::size_t n = 1; n < indices.size(); ++n)
    {
        const auto before = indices[n - 1];
        const auto index = indices[n];
        if (before < 0 || (std::size_t) before >= count || index < 0 || (std::size_t) index >= count)
            continue;
        const auto target = cache.breakTarget ((std::size_t) before).value_or (0);
        if (target == 0)
            continue;
        const auto q = (std::size_t) index;
        const auto ownBreak = cache.breakLine (q);
        if (target >= cache.lineCount (q) || changesOf (q).lower_bound (target) != changesOf (q).begin()
            || (ownBreak && *ownBreak < target))
            return false;
    }
    return true;
}

double patternPlayLength (RenoisePatternCache& cache, const RenoiseTiming& timing, std::size_t pattern)
{
    const auto lines = timing.patternLines (pattern);
    auto length = lines.length();
    if (! lines.present())
        return length;
    const auto version = cache.song().docVersion;
    for (std::size_t t = 0; t < cache.trackCount (pattern); ++t)
        for (const auto* line : cache.trackLines (pattern, t).lines)
            for (const auto* column : xmlChildrenNamed (xmlFirstChild (line, "EffectColumns"), ""))
            {
                const auto* number = childText (column, "Number");
                if (number == nullptr || (*number != "ZB" && ! (version <= 37 && *number == "FB")))
                    continue;
                const auto k = lineIndex (*line);
                // Each break can shorten the length, so the earliest one decides. The lists' extra
                // last element keeps k + 1 valid for a break on the final line, which changes
                // nothing.
                if (k >= 0 && (std::size_t) k + 1 < lines.beats->size())
                    length = std::min (length, lines.lineBeat (k + 1));
            }
    return length;
}

} // namespace sarnik
