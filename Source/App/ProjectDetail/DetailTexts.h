#pragma once

// The small text routines that the clip rows, the arrangement and the filter
// studio share, so a clip reads the same wherever it is shown: where a value
// comes from or why it is unknown, start ticks, lengths in bars, beats and
// ticks, the name of an unnamed clip and the reason of a missing note picture.

#include "Core/Database/Queries/ProjectDetail/DetailData.h"
#include "App/ProjectDetail/DetailRows.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** A stored value as shown: known, or unknown with the display text of why
    ("unknown, calculation CALC is not recorded", "unknown, not analysed", or
    the explained stored reason). */
KnownCount knownFromCalc (const KnownCount& value, bool recorded, const std::string& calc);
KnownInt knownFromCalc (const KnownInt& value, bool recorded, const std::string& calc);
KnownText knownFromCalc (const KnownText& value, bool recorded, const std::string& calc);

juce::String calcNotRecordedText (const std::string& calc);
juce::String analysisReasonText (const std::string& calc, const std::string& reason);

/** The number or text of a known value, else "unknown (REASON)". */
juce::String knownCountText (const KnownCount& value);
juce::String knownTextText (const KnownText& value);

juce::String variesText (const juce::String& value);
/** The pattern for exactly one or for any other count, COUNT replaced. */
juce::String countText (std::int64_t count, const char* one, const char* other);

/** The track's name when it has one, else "Track NUMBER" with its position + 1. */
juce::String trackDisplayName (const OptionalText& name, std::int64_t position);

/** A clip's start as ticks, or the display reason why there is none. */
KnownCount clipStartTicks (const OptionalText& time, const OptionalText& timeUnit);

/** A length in bars, beats and ticks; "unknown (...)" and "unknown, negative length" otherwise. */
juce::String lengthText (const KnownCount& length, std::optional<std::int64_t> barLength);
juce::String lengthTextOf (std::int64_t length, std::optional<std::int64_t> barLength);

/** Key and length texts made once per text during a build: the clips of a
    project mostly share a few keys and lengths, and making the texts anew for
    each clip was a large part of building the details. */
class ClipTextMemo
{
public:
    /** keyDisplayText of a stored key. */
    const juce::String& keyText (const std::string& stored);
    /** lengthText. */
    juce::String lengthText (const KnownCount& length, std::optional<std::int64_t> barLength);

private:
    std::map<std::string, juce::String, std::less<>> keys;
    std::map<std::pair<std::int64_t, std::optional<std::int64_t>>, juce::String> lengths;
};

/** A text made again only when its key changes: a build's clips of one track
    come together and mostly repeat their track's texts, lengths, keys and counts. */
template <typename Key, typename Text = juce::String>
class LastText
{
public:
    template <typename Make>
    const Text& of (const Key& key, Make&& make)
    {
        if (! held || ! (key == last))
        {
            text = make();
            last = key;
            held = true;
        }
        return text;
    }

private:
    bool held = false;
    Key last {};
    Text text;
};

juce::String beatsOrTicksText (std::int64_t ticks);

/** "TRACK, bar FIRST", "TRACK, bars FIRST to LAST" or "TRACK, unnamed clip". */
juce::String generatedClipName (const juce::String& track, const KnownCount& start, const KnownCount& length,
                                std::optional<std::int64_t> barLength, std::int32_t barOffset);

juce::String notePictureReasonText (const std::string& code, const std::string& fallback);
juce::String notePictureReasonTextOf (const std::string& code);

DetailFact makeFact (const juce::String& value, const juce::String& source);
DetailFact makeFactOrUnknown (const juce::String& value, bool known, const juce::String& reason,
                              const juce::String& source);

/** A stored colour "#RRGGBB" or "#RRGGBBAA" (either case); none for an absent
    text, none and the flag set for one that does not read. */
std::optional<std::uint32_t> parseColourText (const OptionalText& text, bool& unreadable);

/** The name of a note number in the interface language's letters: "C4" for 60, "C-1" for 0,
    "B3" for 59 ("H3" in German). */
juce::String pitchName (std::int32_t note);

} // namespace sarnik
