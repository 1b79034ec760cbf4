#pragma once

// The element lookups every part of the Renoise reader shares, the pattern
// sequence with its sections and per-entry mutes, the lines of one track of
// one pattern (an alias to another pattern followed one step), and the scans
// of the whole song for commands the conversion cannot follow. All of them
// read the song tree and change nothing; the pointers they give stay valid as
// long as the song lives unchanged.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Renoise/RenoiseFile.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

/** The text of the first child of that name; none without one. */
const std::string* childText (const XmlNode* node, std::string_view name);

/** That text read as a number; none when missing or not a number. */
std::optional<double> childNumber (const XmlNode* node, std::string_view name);

/** That number when it is a whole number from 0 to 1,000,000, else the default. */
std::int32_t childWholeNumber (const XmlNode* node, std::string_view name, std::int32_t fallback);

/** The number with its fraction dropped, when that lies in 32-bit range; none otherwise. */
std::optional<std::int32_t> truncatedInt32 (std::optional<double> number);

/** A line's "index" as a whole number from 0 to 1,000,000, else -1. */
std::int32_t lineIndex (const XmlNode& line);

/** A two-character hexadecimal column value ("7F", "-5"); none for "..", other
    lengths and other characters. */
std::optional<std::int32_t> columnHexValue (const std::string* text);

/** Renoise's own limit of lines per pattern. */
constexpr std::int32_t renoiseMaxLines = 512;

/** A pattern's "NumberOfLines" as a whole number from 0 to 1,000,000 (0 when
    missing or invalid), cut to Renoise's limit of 512: a count up to a million
    in a few bytes of XML would otherwise ask for lists of that length per
    pattern and per sequence entry. Lines at or beyond it are not read. */
std::int32_t patternLineCount (const XmlNode& pattern);

/** The pattern claims more lines than Renoise's limit. */
bool patternLineCountCut (const XmlNode& pattern);

/** The children of the element's first "Tracks" child, whatever their names. */
std::vector<const XmlNode*> trackElements (const XmlNode& element);

/** The children named "Pattern" of the pool's first "Patterns". */
std::vector<const XmlNode*> poolPatterns (const RenoiseSong& song);

struct RenoiseSequenceEntry
{
    /** Index into the pool patterns; -1 when the entry's pattern cannot be read. */
    std::int32_t patternIndex = -1;
    bool isSectionStart = false;
    std::string sectionName;
    /** Positions in the song's track list of the tracks muted during the entry. */
    std::set<std::int32_t> mutedTracks;
};

/** The pattern sequence, one entry per sequence entry. In the older nested
    form a "Pattern" is an entry only when it is a whole number in 32-bit
    range, so that these entries and the timing's always stand side by side. */
std::vector<RenoiseSequenceEntry> readPatternSequence (const RenoiseSong& song);

/** The pattern index of every sequence entry, -1 where it cannot be read. */
std::vector<std::int32_t> sequencePatternIndices (const RenoiseSong& song);

/** What one track of one pattern plays. Points into the song. */
struct RenoisePatternTrack
{
    /** The pattern track, after an alias was followed. */
    const XmlNode* track = nullptr;
    /** Its lines with a valid index below the pattern's line count, in document order. */
    std::vector<const XmlNode*> lines;
    /** The line count of the pattern asked for (patternLineCount). */
    std::int32_t numberOfLines = 0;
    /** The alias target is itself an alias; no lines then. */
    bool aliasChain = false;
};

RenoisePatternTrack patternTrackLines (const RenoiseSong& song, const std::vector<const XmlNode*>& patterns,
                                       std::size_t pattern, std::size_t track);

/** The commands of a line's first "EffectColumns": the first "Number" text of
    each column that is exactly two characters long. */
std::vector<const std::string*> lineCommands (const XmlNode& line);

bool hasPatternBreakOrDelay (const RenoiseSong& song);
bool hasTempoCommands (const RenoiseSong& song);
/** Some valid line changes the ticks per line ("ZK"). */
bool hasTicksPerLineCommands (const RenoiseSong& song);

/** Every pattern delay ("ZD", up to version 37 "FD") gives its lines as a
    number. Pattern tracks are read as they stand. */
bool patternDelaysReadable (const RenoiseSong& song);

/** A line of index 0 of some track of the pattern sets the lines per beat. */
bool patternSetsLpbAtStart (const XmlNode& pattern, std::int32_t docVersion);

/** The automation points of the master track's mixer parameter in all pool patterns. */
std::int64_t countMasterAutomationPoints (const RenoiseSong& song, std::int32_t parameter);

/** The children named "Instrument" of the root's first "Instruments". */
std::vector<const XmlNode*> instrumentElements (const RenoiseSong& song);

/** "renoise_track_" and the note track's number. */
std::string renoiseTrackId (std::size_t noteTrack);

} // namespace sarnik
