#pragma once

// The step every Live clip passes through, MIDI or audio, arrangement or
// session: position, length, enable state, name, colour and loop become the
// attributes of a "Clip" element. Also the counters one clip pass fills while
// it walks the clips, and the small text tests the clip readers share.

#include "Core/Model/ImportFindings.h"
#include "Core/Formats/XmlNode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** One entry of a counted name list. */
struct NameCount
{
    std::string text;
    std::int32_t count = 1;
};

/** Adds one to the entry with exactly this text, or appends it with count 1;
    entries keep the order of their first appearance. */
void countName (std::vector<NameCount>& names, const std::string& text);

/** The counters of one clip pass; zeroed at its start. */
struct AbletonClipTally
{
    std::int32_t takeClips = 0;
    std::int32_t groovePoolClips = 0;
    std::int32_t freezeClips = 0;
    std::int32_t disabledNotes = 0;
    std::int32_t excludedNotes = 0;
    std::int32_t excludedClips = 0;
    std::vector<NameCount> missingNoteAttributes;
    std::vector<NameCount> clipTimeSignatures;
    std::int32_t slotsWithoutId = 0;
    std::vector<NameCount> grooveAssignments;
    std::vector<NameCount> noteExpressions;
    std::int32_t unsupportedEnvelopes = 0;
    std::int32_t invalidEnvelopePoints = 0;
    std::int32_t curvedEnvelopes = 0;
    std::int32_t negativeLengthClips = 0;
    std::int32_t unreadableLoopClips = 0;
};

/** Adds every counter of `from` to `into`; names new to `into` are appended in
    their order in `from`, so tallies joined in clip order equal one tally
    counted over all those clips. */
void addAbletonClipTally (AbletonClipTally& into, const AbletonClipTally& from);

/** Appends the finding `code` whose detail is `text` followed by the count. */
void addCountFinding (std::vector<ImportFinding>& findings, const char* code, const std::string& text,
                      std::int64_t count);

/** The findings of the clip envelopes the tally counted and that were not taken over,
    as the MIDI passes of the arrangement and of the session end with them. */
void addClipEnvelopeFindings (const AbletonClipTally& tally, std::vector<ImportFinding>& findings);

/** The result of converting one clip: the element, or an error text and none. */
struct ClipConversion
{
    std::optional<XmlNode> clip;
    std::string error;
};

/** True for exactly "true", "false", "1" and "0". */
bool isBooleanText (std::string_view text);

/** True for exactly "true" and "1". */
bool isTrueText (std::string_view text);

/** A copy of the text when it is a number text, else none. */
std::optional<std::string> numberTextIfValid (const std::string* text);

/** A copy of the text, or "?" when absent. */
std::string questionIfAbsent (const std::string* text);

/** "track/clip" in decimal, for error texts. */
std::string abletonClipLabel (std::uint64_t trackNumber, std::uint64_t clipNumber);

/** The attributes-only "Clip" element of a Live MidiClip or AudioClip; the
    numbers serve only the error texts. */
ClipConversion readAbletonClipTiming (const XmlNode& clip, std::uint64_t trackNumber, std::uint64_t clipNumber,
                                      AbletonClipTally& tally);

/** Appends the findings of unreadable clip bounds and of excluded MIDI clips,
    each only when its count is above zero. */
void addClipBoundsFindings (const AbletonClipTally& tally, std::vector<ImportFinding>& findings);

} // namespace sarnik
