#pragma once

// FL patterns hold the notes of several channels at once; the document keeps
// notes per track. Every pattern with notes becomes a scene with one clip slot
// per channel that plays in it, on the channel's track; the same per-channel
// split serves the playlist, which places the pattern on the arrangement.
// Patterns without any note are reported once.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/FlStudio/FlConversionIds.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The notes and curve points of one pattern by channel, each in list order,
    so that a pattern of many channels is walked once, not once per channel. */
struct FlPatternChannels
{
    /** The distinct note channels, ascending. */
    std::vector<std::int32_t> channels;
    /** Per entry of `channels`: the indexes of its notes in the pattern's list. */
    std::vector<std::vector<std::uint32_t>> notes;
    /** The indexes of the curve points of each point channel. */
    std::map<std::uint32_t, std::vector<std::uint32_t>> curvePoints;

    /** The curve point indexes of a channel (an empty list when it has none). */
    const std::vector<std::uint32_t>& pointsOf (std::int32_t channel) const;
};

FlPatternChannels groupFlPattern (const FlpPattern& pattern);

/** How many notes one conversion may still write. A pattern is copied into
    the document once as a scene and once per placement on the playlist, so a
    small file can name more notes than any memory holds; what would go past
    the budget is left out and counted. */
struct FlNoteBudget
{
    std::size_t left = 0;
    std::int64_t patternsLeftOut = 0;
    std::int64_t itemsLeftOut = 0;

    /** Takes the notes when they fit. */
    bool take (std::size_t notes)
    {
        if (notes > left)
            return false;
        left -= notes;
        return true;
    }
};

/** The most notes one FL conversion writes into its document. */
constexpr std::size_t flMaxDocumentNotes = 1000000;

/** One scene per pattern with notes that the playlist does not place (a
    placed pattern is in the arrangement already; as a scene too, its notes
    would count twice); on failure none and the error text set. With a
    budget, a pattern whose notes no longer fit makes no scene. */
std::vector<XmlNode> convertFlScenes (const FlpProject& project, std::int32_t ppq, std::string& error,
                                      FlNoteBudget* budget = nullptr, FlBeatsTexts* beats = nullptr);

/** The "Notes" element of the pattern's notes on one channel, in list order;
    none and "Muster N: Zeit oder Dauer nicht schreibbar" when a time has no text. */
std::optional<XmlNode> convertFlPatternNotes (const FlpPattern& pattern, std::int32_t channel, std::int32_t ppq,
                                              const std::string& notesId, std::string& error);

/** The same for the notes at these indexes of the pattern's list, with the
    times written through the conversion's cache of beat texts. */
std::optional<XmlNode> convertFlPatternNotes (const FlpPattern& pattern, const std::vector<std::uint32_t>& noteIndexes,
                                              FlBeatsTexts& beats, const std::string& notesId, std::string& error);

/** The distinct channels of the pattern's notes, ascending. */
std::vector<std::int32_t> patternNoteChannels (const FlpPattern& pattern);

/** Gives the clip the notes alone, or a "Lanes" element of the notes and the
    channel's curves in the pattern. The point indexes, when given, are the
    channel's (FlPatternChannels::pointsOf); without them every point is looked at. */
void addPatternClipContent (XmlNode& clip, XmlNode notes, const FlpProject& project, const FlpPattern& pattern,
                            std::int32_t channel, std::int32_t ppq,
                            const std::vector<std::uint32_t>* pointIndexes = nullptr);

/** "muster_ohne_noten" when some patterns have no note. */
void reportPatternsWithoutNotes (const FlpProject& project, std::vector<ImportFinding>& findings);

} // namespace sarnik
