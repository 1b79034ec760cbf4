/*
 * Reads the song tree through a few tolerant lookups and builds the larger views on them: the
 * pattern sequence, the lines of one pattern track and the song-wide command scans. Numbers pass
 * through shared range checks before they become integers, so bad text turns into a default, an
 * empty optional or -1 instead of an error. The scans walk the pattern pool, not the sequence, so
 * a pattern that is not played counts too. No state is kept between calls; results that are
 * pointers lead into the song.
 */
#include "Core/Readers/Renoise/RenoiseElements.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
// A NaN fails the first comparison, since it is not equal to itself, and an infinity fails one of
// the bounds.
bool isWholeInRange (double value, double low, double high)
{
    return value == std::floor (value) && value >= low && value <= high;
}

// The range is checked before the cast, so the value fits 32 bits. "12" and "12.0" would both mean
// 12 once parsed as numbers, while 12.5, -1 and 1000001 give none.
std::optional<std::int32_t> wholeMillion (const std::string* text)
{
    if (text == nullptr)
        return std::nullopt;
    const auto value = parseNumberText (*text);
    if (! value || ! isWholeInRange (*value, 0.0, 1000000.0))
        return std::nullopt;
    return (std::int32_t) *value;
}

/** Lines of a pattern track whose index is valid, with the pattern's line count as the bound. */
template <typename Visit>
void forEachValidLine (const XmlNode& pattern, Visit&& visit)
{
    // The bound is read once per pattern and holds for all its tracks. With 64 lines the indices 0
    // to 63 are visited; an unreadable index is -1 and drops out here as well.
    const auto lines = patternLineCount (pattern);
    for (const auto* track : trackElements (pattern))
        for (const auto* line : xmlChildrenNamed (xmlFirstChild (track, "Lines"), ""))
        {
            const auto index = lineIndex (*line);
            if (index >= 0 && index < lines)
                visit (*line);
        }
}

// Looks for any of the commands in the valid lines of the pool; oldCommands count only up to
// version 37. Aliases need no following here, because the track they point to is in the pool and
// gets scanned itself.
bool songHasCommand (const RenoiseSong& song, std::initializer_list<const char*> commands,
                     std::initializer_list<const char*> oldCommands)
{
    bool found = false;
    for (const auto* pattern : poolPatterns (song))
    {
        forEachValidLine (*pattern,
                          [&] (const XmlNode& line)
                          {
                              // The walk cannot be stopped from inside the visitor, so after a hit
                              // the remaining lines of this pattern are passed over, and the outer
                              // loop ends after it.
                              if (found)
                                  return;
                              for (const auto* command : lineCommands (line))
                              {
                                  for (const auto* wanted : commands)
                                      found = found || *command == wanted;
                                  if (song.docVersion <= 37)
                                      for (const auto* wanted : oldCommands)
                                          found = found || *command == wanted;
                              }
                          });
        if (found)
            return true;
    }
    return false;
}
} // namespace

// The pointer leads into the tree. An existing but empty child gives a pointer to empty text,
// which is not the same as no child.
const std::string* childText (const XmlNode* node, std::string_view name)
{
    const auto* child = xmlFirstChild (node, name);
    return child != nullptr ? &child->text : nullptr;
}

std::optional<double> childNumber (const XmlNode* node, std::string_view name)
{
    const auto* text = childText (node, name);
    return text != nullptr ? parseNumberText (*text) : std::nullopt;
}

// A negative, fractional or too large number gives the fallback just like missing text; it is not
// clamped to the range.
std::int32_t childWholeNumber (const XmlNode* node, std::string_view name, std::int32_t fallback)
{
    return wholeMillion (childText (node, name)).value_or (fallback);
}

std::optional<std::int32_t> truncatedInt32 (std::optional<double> number)
{
    if (! number)
        return std::nullopt;
    // The range test is on the truncated value, so 2147483647.9 still fits and -0.5 becomes 0.
    const auto whole = std::trunc (*number);
    if (whole < (double) std::numeric_limits<std::int32_t>::min() || whole > (double) std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return (std::int32_t) whole;
}

std::int32_t lineIndex (const XmlNode& line)
{
    const auto* index = findAttribute (line, "index");
    return wholeMillion (index).value_or (-1);
}

// Values run from -15 to 255. "7F" gives 7 * 16 + 15 = 127; in "-5" the sign takes the first place
// and leaves one digit, giving -5.
std::optional<std::int32_t> columnHexValue (const std::string* text)
{
    if (text == nullptr || text->size() != 2 || *text == "..")
        return std::nullopt;
    const bool negative = (*text)[0] == '-';
    std::int32_t value = 0;
    for (std::size_t i = negative ? 1 : 0; i < text->size(); ++i)
    {
        const auto digit = hexDigitValue ((*text)[i]);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return negative ? -value : value;
}

// A claim of 600 lines gives 512, and patternLineCountCut then reports the cut. Code that needs a
// line bound must take it from here and not from the element, so that all parts agree on which
// lines exist.
std::int32_t patternLineCount (const XmlNode& pattern)
{
    return std::min (childWholeNumber (&pattern, "NumberOfLines", 0), renoiseMaxLines);
}

bool patternLineCountCut (const XmlNode& pattern)
{
    return childWholeNumber (&pattern, "NumberOfLines", 0) > renoiseMaxLines;
}

std::vector<const XmlNode*> trackElements (const XmlNode& element)
{
    return xmlChildrenNamed (xmlFirstChild (&element, "Tracks"), "");
}

std::vector<const XmlNode*> poolPatterns (const RenoiseSong& song)
{
    return xmlChildrenNamed (xmlFirstChild (xmlFirstChild (&song.root, "PatternPool"), "Patterns"), "Pattern");
}

// Handles both forms: a nested "PatternSequence" with bare pattern numbers, and "SequenceEntries"
// with sections and mutes. An index is not checked against the pool and can be negative or too
// high, so the caller must test it before use.
std::vector<RenoiseSequenceEntry> readPatternSequence (const RenoiseSong& song)
{
    std::vector<RenoiseSequenceEntry> entries;
    const auto* sequence = xmlFirstChild (&song.root, "PatternSequence");
    if (sequence == nullptr)
        return entries;
    for (const auto& child : sequence->children)
    {
        if (child.name == "PatternSequence")
        {
            for (const auto* pattern : xmlChildrenNamed (&child, "Pattern"))
            {
                const auto value = parseNumberText (pattern->text);
                // The whole-number test is needed beside truncatedInt32, which would turn 3.5 into
                // pattern 3. Here such an entry is skipped altogether.
                if (value && *value == std::floor (*value) && truncatedInt32 (value))
                {
                    RenoiseSequenceEntry entry;
                    entry.patternIndex = *truncatedInt32 (value);
                    entries.push_back (std::move (entry));
                }
            }
        }
        else if (child.name == "SequenceEntries")
        {
            for (const auto* item : xmlChildrenNamed (&child, "SequenceEntry"))
            {
                RenoiseSequenceEntry entry;
                // Unlike the nested form, an entry with an unreadable pattern is kept with -1, so
                // its section start, name and mutes are not lost and later entries keep their
                // positions.
                entry.patternIndex = wholeMillion (childText (item, "Pattern")).value_or (-1);
                const auto* start = childText (item, "IsSectionStart");
                entry.isSectionStart = start != nullptr && *start == "true";
                if (const auto* name = childText (item, "SectionName"))
                    entry.sectionName = *name;
                // Unreadable track numbers are skipped, and the set merges repeated ones.
                for (const auto* muted : xmlChildrenNamed (xmlFirstChild (item, "MutedTracks"), "MutedTrack"))
                    if (const auto track = truncatedInt32 (parseNumberText (muted->text)))
                        entry.mutedTracks.insert (*track);
                entries.push_back (std::move (entry));
            }
        }
    }
    return entries;
}

std::vector<std::int32_t> sequencePatternIndices (const RenoiseSong& song)
{
    std::vector<std::int32_t> indices;
    for (const auto& entry : readPatternSequence (song))
        indices.push_back (entry.patternIndex);
    return indices;
}

// Finds what track t of pattern p plays. A position out of range gives an empty result with a null
// track, so callers must test track before using it.
RenoisePatternTrack patternTrackLines (const RenoiseSong& song, const std::vector<const XmlNode*>& patterns,
                                       std::size_t p, std::size_t t)
{
    RenoisePatternTrack result;
    if (p >= patterns.size())
        return result;
    const auto tracks = trackElements (*patterns[p]);
    if (t >= tracks.size())
        return result;
    const auto* track = tracks[t];
    // Set before the alias is followed, so the length stays that of the pattern asked for, even
    // when the alias leads nowhere.
    result.numberOfLines = patternLineCount (*patterns[p]);

    // Aliases are read from version 36 on. A negative index means the track has its own lines.
    const auto alias = song.docVersion >= 36 ? childNumber (track, "AliasPatternIndex") : std::nullopt;
    if (alias && *alias >= 0.0)
    {
        const auto target = std::trunc (*alias);
        // Compared as double before the cast to an index, so that a huge number cannot overflow. A
        // target outside the pool returns with no track but with the line count.
        if (target >= (double) patterns.size())
            return result;
        // The alias names only a pattern; the track is the one at the same position t in it.
        const auto targetTracks = trackElements (*patterns[(std::size_t) target]);
        if (t >= targetTracks.size())
            return result;
        track = targetTracks[t];
        // Only one step is followed, which also rules out endless loops between patterns that
        // point at each other. The flag lets the caller tell such a chain from a track that is
        // merely empty.
        const auto again = childNumber (track, "AliasPatternIndex");
        result.aliasChain = again && *again >= 0.0;
    }
    result.track = track;
    if (result.aliasChain)
        return result;
    for (const auto* line : xmlChildrenNamed (xmlFirstChild (track, "Lines"), ""))
    {
        const auto index = lineIndex (*line);
        if (index >= 0 && index < result.numberOfLines)
            result.lines.push_back (line);
    }
    return result;
}

// Columns with a missing number or one of another length are skipped, so a position in the result
// is not a column number.
std::vector<const std::string*> lineCommands (const XmlNode& line)
{
    std::vector<const std::string*> commands;
    for (const auto* column : xmlChildrenNamed (xmlFirstChild (&line, "EffectColumns"), ""))
        if (const auto* number = childText (column, "Number"); number != nullptr && number->size() == 2)
            commands.push_back (number);
    return commands;
}

bool hasPatternBreakOrDelay (const RenoiseSong& song)
{
    return songHasCommand (song, { "ZB", "ZD" }, { "FB", "FD" });
}

bool hasTempoCommands (const RenoiseSong& song)
{
    return songHasCommand (song, { "ZT" }, { "F0" });
}

bool hasTicksPerLineCommands (const RenoiseSong& song)
{
    return songHasCommand (song, { "ZK" }, {});
}

// Stricter than asking whether a delay exists: one delay with "..", a malformed value or a
// negative one such as "-1" makes the answer false. A song without delays gives true.
bool patternDelaysReadable (const RenoiseSong& song)
{
    const bool old = song.docVersion <= 37;
    bool readable = true;
    for (const auto* pattern : poolPatterns (song))
        forEachValidLine (*pattern,
                          [&] (const XmlNode& line)
                          {
                              for (const auto* column : xmlChildrenNamed (xmlFirstChild (&line, "EffectColumns"), ""))
                              {
                                  const auto* number = childText (column, "Number");
                                  if (number == nullptr || (*number != "ZD" && ! (old && *number == "FD")))
                                      continue;
                                  // A pause of a number of lines lengthens its line.
                                  const auto lines = columnHexValue (childText (column, "Value"));
                                  readable = readable && lines && *lines >= 0;
                              }
                          });
    return readable;
}

bool patternSetsLpbAtStart (const XmlNode& pattern, std::int32_t docVersion)
{
    for (const auto* track : trackElements (pattern))
        for (const auto* line : xmlChildrenNamed (xmlFirstChild (track, "Lines"), ""))
        {
            // Only index 0 counts; a change further down takes effect after the pattern has begun
            // and does not give its starting value.
            if (lineIndex (*line) != 0)
                continue;
            for (const auto* command : lineCommands (*line))
                if (*command == "ZL" || (docVersion <= 37 && *command == "F1"))
                    return true;
        }
    return false;
}

std::int64_t countMasterAutomationPoints (const RenoiseSong& song, std::int32_t parameter)
{
    // The mixer's device index in the envelopes is 2 up to version 37 and 0 after it.
    const double device = song.docVersion <= 37 ? 2.0 : 0.0;
    std::int64_t points = 0;
    for (const auto* pattern : poolPatterns (song))
        for (const auto* master : xmlChildrenNamed (xmlFirstChild (pattern, "Tracks"), "PatternMasterTrack"))
            for (const auto* envelope :
                 xmlChildrenNamed (xmlFirstChild (xmlFirstChild (master, "Automations"), "Envelopes"), ""))
            {
                const auto parameterIndex = childNumber (envelope, "ParameterIndex");
                const auto deviceIndex = childNumber (envelope, "DeviceIndex");
                const auto* list = xmlFirstChild (xmlFirstChild (envelope, "Envelope"), "Points");
                // Both indices must be present and match after their fraction is dropped. Two
                // patterns with 3 and 4 matching points give 7, however often the sequence plays
                // them.
                if (parameterIndex && std::trunc (*parameterIndex) == parameter && deviceIndex
                    && std::trunc (*deviceIndex) == device && list != nullptr)
                    points += (std::int64_t) list->children.size();
            }
    return points;
}

std::vector<const XmlNode*> instrumentElements (const RenoiseSong& song)
{
    return xmlChildrenNamed (xmlFirstChild (&song.root, "Instruments"), "Instrument");
}

std::string renoiseTrackId (std::size_t noteTrack)
{
    return "renoise_track_" + std::to_string (noteTrack);
}

} // namespace sarnik
