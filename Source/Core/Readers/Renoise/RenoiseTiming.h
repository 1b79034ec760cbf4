#pragma once

// The Renoise timing model: a song counts in pattern lines, and how long a
// line lasts in beats is set by the lines per beat (LPB), which a pattern
// command can change from a line on, also across the following sequence
// entries. The model walks the sequence once in playing order and records,
// for every line of every pool pattern and of every sequence entry, where it
// starts in beats and which LPB is in force there. A line that pauses the
// pattern ("ZD") lasts as long as its paused lines on top of its own.
//
// A pattern is counted with at most 512 lines, Renoise's own limit
// (patternLineCount); entries that play a pattern from the same LPB share one
// pair of lists.

#include "Core/Readers/Renoise/RenoiseElements.h"
#include "Core/Readers/Renoise/RenoiseFile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace sarnik
{

using RenoiseLineList = std::shared_ptr<const std::vector<double>>;

/** The lines of one pattern as one pass played them: a view that copies nothing. */
struct RenoiseLineTiming
{
    /** Line starts in beats from the pattern start: lines + 1 values. */
    const std::vector<double>* beats = nullptr;
    /** The LPB in force on every line, lines + 1 values. */
    const std::vector<double>* lpbs = nullptr;
    /** Stands in when there is no LPB list. */
    double songLinesPerBeat = 0.0;
    /** The song's ticks per line when no command changes them; 0 otherwise. */
    double ticksPerLine = 0.0;
    /** The line the pass starts on: a break in the entry before may go on at
        a later line. The lines before it never play, and beats count from it. */
    std::int32_t firstLine = 0;

    bool present() const { return beats != nullptr && lpbs != nullptr; }
    /** The start of the line from the first line's; 0 outside the list. */
    double lineBeat (std::int64_t line) const;
    /** The LPB of the line, clamped to the list. */
    double lpbAt (std::int64_t line) const;
    /** From the first line to the end of the beats: the pattern's length as played. */
    double length() const;
};

struct RenoiseTiming
{
    double songLinesPerBeat = 0.0;
    /** Per pool pattern. */
    std::vector<RenoiseLineList> patternLineBeats;
    std::vector<RenoiseLineList> patternLineLpb;
    /** Per sequence entry; null for an entry whose pattern index is invalid. */
    std::vector<RenoiseLineList> entryLineBeats;
    std::vector<RenoiseLineList> entryLineLpb;
    /** Per sequence entry: the line it starts on, where the break of the
        entry before goes on (0 without one, or when that line is beyond it). */
    std::vector<std::int32_t> entryFirstLine;
    /** Per pool pattern: the LPB when the sequence first reaches it. */
    std::vector<double> patternStartLpb;
    /** Per pool pattern: the LPB at the start of each entry that plays it. */
    std::vector<std::vector<double>> patternEntryLpbs;
    bool lpbChanges = false;
    bool lpbStartUnset = false;
    /** "TicksPerLine" of the song, from version 38 on, when it lies from 1 to
        16 and no "ZK" command changes it; 0 otherwise. A "0Q" delay counts in
        these ticks. */
    double ticksPerLine = 0.0;
    /** Pool patterns whose line count was cut to Renoise's limit. */
    std::int64_t cappedPatterns = 0;

    /** The pool pattern's lines; not present outside the lists. */
    RenoiseLineTiming patternLines (std::size_t pattern) const;
    /** The lines as sequence entry n played them. */
    RenoiseLineTiming entryLines (std::size_t entry) const;

    double lineBeat (std::size_t pattern, std::int64_t line) const { return patternLines (pattern).lineBeat (line); }
    double lpbAt (std::size_t pattern, std::int64_t line) const { return patternLines (pattern).lpbAt (line); }
};

/** The lines of each pool pattern as the reader follows them, computed once. */
class RenoisePatternCache
{
public:
    explicit RenoisePatternCache (const RenoiseSong& song);

    const RenoiseSong& song() const { return owner; }
    const std::vector<const XmlNode*>& patterns() const { return pool; }
    /** patternTrackLines, remembered. */
    const RenoisePatternTrack& trackLines (std::size_t pattern, std::size_t track);
    std::size_t trackCount (std::size_t pattern) const;
    /** The pattern's line count as the timing uses it. */
    std::int32_t lineCount (std::size_t pattern) const;
    /** The earliest line on which some track breaks the pattern ("ZB", up to
        version 37 also "FB"), aliases followed; none without a break. */
    std::optional<std::int32_t> breakLine (std::size_t pattern);
    /** The line of the next entry at which the break of breakLine goes on:
        its value (00 or none: line 0); -1 when the breaks of that line give
        no number or differ. None without a break. */
    std::optional<std::int32_t> breakTarget (std::size_t pattern);

private:
    struct Break
    {
        std::int32_t line = 0;
        std::int32_t target = 0;
    };
    const std::optional<Break>& breakOf (std::size_t pattern);

    const RenoiseSong& owner;
    std::vector<const XmlNode*> pool;
    std::vector<std::size_t> tracks;
    std::map<std::pair<std::size_t, std::size_t>, RenoisePatternTrack> lines;
    std::map<std::size_t, std::optional<Break>> breaks;
};

/** The first LPB command of the line: "ZL" (up to version 37 also "F1") with a
    two-digit hexadecimal value above 0. */
std::optional<std::int32_t> lineLpbCommand (const XmlNode& line, std::int32_t docVersion);

/** The lines for which the line's first pattern delay ("ZD", up to version
    37 also "FD") with a value above 0 pauses the pattern after it. */
std::optional<std::int32_t> linePatternDelay (const XmlNode& line, std::int32_t docVersion);

/** Line index to paused lines; the first delay of a line, in track order, wins. */
std::map<std::int32_t, std::int32_t> patternLineDelays (RenoisePatternCache& cache, std::size_t pattern);

/** The delay in ticks of the line's first "0Q" command with a value above 0. */
std::optional<std::int32_t> lineTickDelay (const XmlNode& line);

/** How far into its line a note starts, as a fraction of the line: the delay
    column in 256ths, else the line's "0Q" ticks when the ticks per line are
    known and the delay stays within the line. */
double lineDelayFraction (std::int32_t delay, std::optional<std::int32_t> ticks, double ticksPerLine);

/** Line index to LPB; the first command of a line, in track order, wins. */
std::map<std::int32_t, std::int32_t> patternLpbChanges (RenoisePatternCache& cache, std::size_t pattern);

RenoiseTiming buildRenoiseTiming (RenoisePatternCache& cache);

/** The first tempo command of the line: "ZT" (up to version 37 also "F0") and
    its value; none without one. The value is none when it is no tempo
    (Renoise sets 32 to 255 beats per minute this way). */
std::optional<std::optional<std::int32_t>> lineTempoCommand (const XmlNode& line, std::int32_t docVersion);

/** The song's tempo and the changes its tempo commands make, as "RealPoint"
    elements in beats from the song's start along the sequence as the timing
    played it. None when a command holds no tempo or there are too many. */
std::optional<std::vector<XmlNode>> renoiseTempoPoints (RenoisePatternCache& cache, const RenoiseTiming& timing,
                                                        double songTempo);

/** The pattern's played length in beats: the earliest pattern break ends it. */
double patternPlayLength (RenoisePatternCache& cache, const RenoiseTiming& timing, std::size_t pattern);

/** How long sequence entry n, which plays the pool pattern, lasts in beats:
    a pattern break ends it after the break's line. */
double entryPlayLength (RenoisePatternCache& cache, const RenoiseTiming& timing, std::size_t entry,
                        std::size_t pattern);

/** The song's pattern breaks and delays can be laid out: every delay gives
    its lines, every break the line it goes on at, which lies within the next
    entry's pattern before that pattern's own break and after every change of
    its lines per beat, and no pattern changes its lines per beat after its
    break, on lines that never play. */
bool patternBreaksFollowable (RenoisePatternCache& cache);

} // namespace sarnik
