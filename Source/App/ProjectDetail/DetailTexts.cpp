/*
 * Turns stored project values into translated display texts and table cells, and carries the
 * reason along wherever a value is unknown. Lengths pass from lengthText through lengthTextOf and
 * beatsOrTicksText to countText, each step handling a smaller unit. The functions keep nothing
 * between calls; only ClipTextMemo holds results, in its two maps. Patterns are translated first
 * and their placeholders such as COUNT or TRACK filled afterwards, so a translation must keep
 * those capital words.
 */
#include "App/ProjectDetail/DetailTexts.h"

#include "App/ProjectDetail/CalcTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/KeyDisplay.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Model/CalcVersions.h"

#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Shared body of the three knownFromCalc overloads. The recorded test comes first, so even a known
// value is shown as unknown while its calculation is not recorded. An unknown value keeps its
// state but has its stored reason code replaced by a display text.
template <typename T> Known<T> shown (const Known<T>& value, bool recorded, const std::string& calc)
{
    if (! recorded)
        return Known<T>::unknown (calcNotRecordedText (calc).toStdString());
    if (value.known)
        return value;
    return Known<T>::unknown (analysisReasonText (calc, value.reason).toStdString());
}

juce::String unknownWith (const std::string& reason)
{
    return juce::translate ("unknown (REASON)").replace ("REASON", utf8 (reason));
}

// Value of one hex digit in either case, so 'b' and 'B' both give 11. Any other character gives
// -1, which parseColourText relies on to reject a colour.
int hexDigit (char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

KnownCount knownFromCalc (const KnownCount& value, bool recorded, const std::string& calc)
{
    return shown (value, recorded, calc);
}

KnownInt knownFromCalc (const KnownInt& value, bool recorded, const std::string& calc)
{
    return shown (value, recorded, calc);
}

KnownText knownFromCalc (const KnownText& value, bool recorded, const std::string& calc)
{
    return shown (value, recorded, calc);
}

juce::String calcNotRecordedText (const std::string& calc)
{
    return translatedWith ("unknown, calculation CALC is not recorded", "CALC", utf8 (calc));
}

juce::String analysisReasonText (const std::string& calc, const std::string& reason)
{
    // The marker for a missing analysis row belongs to no particular calculation, so it is caught
    // before the lookup that depends on calc.
    if (reason == noAnalysisRowReason)
        return juce::translate ("unknown, not analysed");
    return keyCalcReasonText (calc, reason);
}

juce::String knownCountText (const KnownCount& value)
{
    return value.known ? juce::String (value.value) : unknownWith (value.reason);
}

juce::String knownTextText (const KnownText& value)
{
    return value.known ? utf8 (value.value) : unknownWith (value.reason);
}

juce::String variesText (const juce::String& value)
{
    return translatedWith ("VALUE varies", "VALUE", value);
}

// Only exactly 1 takes the singular pattern; 0 and negative counts take the other one. Both
// patterns are translation keys, so they must be passed untranslated.
juce::String countText (std::int64_t count, const char* one, const char* other)
{
    return interfaceCountedText (juce::translate (count == 1 ? one : other), count);
}

// An empty name counts as no name. Positions start at 0, so the unnamed track at position 0 reads
// "Track 1".
juce::String trackDisplayName (const OptionalText& name, std::int64_t position)
{
    if (name.has_value() && ! name->empty())
        return utf8 (*name);
    return translatedWith ("Track NUMBER", "NUMBER", interfaceCountText (position + 1));
}

// Only the exact unit "beats" leads to a tick value. Every other case returns an unknown whose
// reason is already translated, so callers can show it as it stands. A missing time is reported
// before a missing unit.
KnownCount clipStartTicks (const OptionalText& time, const OptionalText& timeUnit)
{
    if (! time.has_value())
        return KnownCount::unknown (juce::translate ("unknown, no start time").toStdString());
    if (! timeUnit.has_value())
        return KnownCount::unknown (juce::translate ("unknown, no time unit").toStdString());
    if (*timeUnit == "seconds")
        return KnownCount::unknown (juce::translate ("unknown, times are in seconds").toStdString());
    if (*timeUnit == "beats")
    {
        const auto ticks = beatsToTicks (*time);
        if (ticks.known)
            return KnownCount::of (ticks.value, ValueOrigin::file);
        return KnownCount::unknown (juce::translate ("unknown, start time is not a number").toStdString());
    }
    return KnownCount::unknown (
        translatedWith ("unknown, unsupported time unit UNIT", "UNIT", utf8 (*timeUnit)).toStdString());
}

juce::String beatsOrTicksText (std::int64_t ticks)
{
    // Zero also lands here and reads as "0 beats", not as ticks.
    if (ticks % ticksPerBeat == 0)
        return countText (ticks / ticksPerBeat, "COUNT beat", "COUNT beats");
    // Ticks mean nothing to a musician: part of a beat reads as beats with two decimals,
    // and only a rest too small for that as ticks.
    const auto beats = (double) ticks / (double) ticksPerBeat;
    // Below 0.005 beats the two decimals would round to 0.00, so the tick count is shown instead.
    // A quarter of a beat stays above the limit and reads as 0.25 beats. The absolute value lets
    // negative ticks follow the same rule.
    if (std::abs (beats) < 0.005)
        return countText (ticks, "COUNT tick", "COUNT ticks");
    return translatedWith ("COUNT beats", "COUNT", interfaceNumberText (beats, 2));
}

juce::String lengthText (const KnownCount& length, std::optional<std::int64_t> barLength)
{
    if (! length.known)
        return knownCountText (length);
    return lengthTextOf (length.value, barLength);
}

// With a bar of four beats, nine beats give "2 bars + 1 beat", eight give "2 bars" and three give
// "3 beats" without a zero bar part. A length of 0 has no rest and reads "0 bars".
juce::String lengthTextOf (std::int64_t length, std::optional<std::int64_t> barLength)
{
    if (length < 0)
        return juce::translate ("unknown, negative length");
    // Without a usable bar length the text falls back to beats; this also keeps zero out of the
    // division below.
    if (! barLength.has_value() || *barLength <= 0)
        return beatsOrTicksText (length);

    const auto bars = length / *barLength;
    const auto rest = length % *barLength;
    const auto barsText = countText (bars, "COUNT bar", "COUNT bars");
    if (rest == 0)
        return barsText;
    if (bars == 0)
        return beatsOrTicksText (rest);
    return barsText + " + " + beatsOrTicksText (rest);
}

// The returned reference stays valid as long as the memo lives, because map entries do not move on
// insertion and none are erased here. For the same reason a text stays in the language it was
// first made in.
const juce::String& ClipTextMemo::keyText (const std::string& stored)
{
    auto found = keys.find (stored);
    if (found == keys.end())
        found = keys.emplace (stored, keyDisplayText (juce::String::fromUTF8 (stored.data(), (int) stored.size()))).first;
    return found->second;
}

juce::String ClipTextMemo::lengthText (const KnownCount& length, std::optional<std::int64_t> barLength)
{
    // Unknown lengths bypass the map, whose key holds no reason: two different reasons would
    // otherwise share one text. The namespace is spelled out because the member hides the free
    // function of the same name.
    if (! length.known)
        return sarnik::lengthText (length, barLength);
    const auto key = std::make_pair (length.value, barLength);
    auto found = lengths.find (key);
    if (found == lengths.end())
        found = lengths.emplace (key, lengthTextOf (length.value, barLength)).first;
    return found->second;
}

// Names a clip by the bars it covers, and falls back to "unnamed clip" when start, length or bar
// length is missing, the length is negative, the end overflows or a bar number is not positive.
// barOffset is added only for display, after those checks.
juce::String generatedClipName (const juce::String& track, const KnownCount& start, const KnownCount& length,
                                std::optional<std::int64_t> barLength, std::int32_t barOffset)
{
    std::int64_t end = 0;
    if (start.known && length.known && length.value >= 0 && barLength.has_value()
        && ! __builtin_add_overflow (start.value, length.value, &end))
    {
        const auto first = barOfTick (start.value, *barLength);
        if (first.ok && first.barNumber > 0)
        {
            // The end tick is exclusive, so a clip that stops exactly on a bar line does not count
            // the bar beginning there. An empty clip has no last tick and uses its start.
            const auto lastTick = length.value <= 0 ? start.value : end - 1;
            const auto last = barOfTick (lastTick, *barLength);
            if (last.ok && last.barNumber > 0)
            {
                const auto firstText = juce::String (first.barNumber + barOffset);
                if (first.barNumber == last.barNumber)
                    return juce::translate ("TRACK, bar FIRST").replace ("TRACK", track).replace ("FIRST", firstText);
                return juce::translate ("TRACK, bars FIRST to LAST")
                    .replace ("TRACK", track)
                    .replace ("FIRST", firstText)
                    .replace ("LAST", juce::String (last.barNumber + barOffset));
            }
        }
    }
    return translatedWith ("TRACK, unnamed clip", "TRACK", track);
}

juce::String notePictureReasonText (const std::string& code, const std::string& fallback)
{
    // The fallback counts only when the code is empty.
    const auto& reason = code.empty() ? fallback : code;
    struct Entry
    {
        const char* code;
        const char* text;
    };
    // The left texts are stored codes and must match exactly, otherwise the reason goes to
    // calcReasonText. The table keeps the untranslated keys, and translation happens on each call.
    static const Entry entries[] = {
        {"Notenzahl unbekannt", "the number of notes is unknown"},
        {"zu viele Noten fuer ein Bild dieser Groesse", "too many notes for a picture this size"},
        {"kein Notenteil", "no notes in this clip"},
        {"nicht gerechnet", "no sounding notes stored yet, read this project again"},
        {"klingende Noten nicht lesbar", "the stored sounding notes are damaged"},
        {"keine lesbare Note", "no readable note in this clip"},
        {"keine klingende Note", "no note in this clip sounds"},
        {"keine klingenden Noten gespeichert", "No sounding notes are stored for this clip"},
    };
    for (const auto& entry : entries)
        if (reason == entry.code)
            return juce::translate (entry.text);
    return calcReasonText (reason);
}

juce::String notePictureReasonTextOf (const std::string& code)
{
    return notePictureReasonText (code, {});
}

DetailFact makeFact (const juce::String& value, const juce::String& source)
{
    DetailFact fact;
    fact.value = value;
    fact.tooltip = value + "\n" + source;
    return fact;
}

// The passed value is dropped when it is not known. Clearing the flag makes compareDetailFacts put
// the cell after the known ones in both sort directions.
DetailFact makeFactOrUnknown (const juce::String& value, bool known, const juce::String& reason,
                              const juce::String& source)
{
    if (known)
        return makeFact (value, source);
    DetailFact fact;
    fact.value = juce::translate ("unknown");
    fact.tooltip = fact.value + "\n" + reason;
    fact.known = false;
    return fact;
}

// The flag is only ever set, never cleared, so the caller must start it at false and can collect
// the result of several colours in it.
std::optional<std::uint32_t> parseColourText (const OptionalText& text, bool& unreadable)
{
    if (! text.has_value())
        return std::nullopt;
    const auto& colour = *text;
    if ((colour.size() != 7 && colour.size() != 9) || colour[0] != '#')
    {
        unreadable = true;
        return std::nullopt;
    }
    // Red, green, blue, alpha; alpha stays opaque when the text has only three pairs.
    std::uint32_t channels[4] = {0, 0, 0, 0xFF};
    for (std::size_t pair = 0; pair * 2 + 1 < colour.size(); ++pair)
    {
        const int high = hexDigit (colour[1 + pair * 2]);
        const int low = hexDigit (colour[2 + pair * 2]);
        if (high < 0 || low < 0)
        {
            unreadable = true;
            return std::nullopt;
        }
        channels[pair] = (std::uint32_t) (high * 16 + low);
    }
    // The stored order ends with alpha, the result begins with it: "#FF800040" becomes 0x40FF8000,
    // and "#FF8000" becomes 0xFFFF8000.
    return (channels[3] << 24) | (channels[0] << 16) | (channels[1] << 8) | channels[2];
}

juce::String pitchName (std::int32_t note)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The remainder of a negative number is negative in C++, so 12 is added to keep the index
    // within the table. Note -1 gives 11, and the octave line then yields (-1 - 11) / 12 - 1 = -2.
    const auto pitchClass = ((note % 12) + 12) % 12;
    const auto octave = (note - pitchClass) / 12 - 1;
    return noteDisplayText (names[pitchClass]) + juce::String (octave);
}

} // namespace sarnik
