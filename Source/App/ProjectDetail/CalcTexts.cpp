/*
 * Maps a stored reason to the text the user sees, trying the most specific form first: the
 * not-recorded pattern, then an exact table match, then known prefixes, then the readers' own
 * texts. A reason that nothing recognises comes back as it was stored. The order matters because
 * the table holds full reasons that also begin with a general prefix. keyCalcReasonText sits in
 * front of calcReasonText and takes the bare codes whose meaning depends on the calculation.
 * Nothing here keeps state between calls.
 */
#include "App/ProjectDetail/CalcTexts.h"

#include "Core/Update/Scan/ImportErrorTexts.h"

namespace sarnik
{
namespace
{
juce::String utf8 (std::string_view text)
{
    // The length is passed along because a string_view need not end in a null character.
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

struct ReasonText
{
    // Compared as a whole and case-sensitively. The text beside it is the English key given to
    // translate, so changing it also changes which translation is looked up.
    const char* reason;
    const char* text;
};

// Reasons that map to themselves are the English ones shown translated.
constexpr ReasonText reasonTexts[] = {
    {"no audio content for this sample", "no audio content for this sample"},
    {"used only in instruments", "used only in instruments"},
    {"the instrument is on no imported track", "the instrument is on no imported track"},
    {"Sarnik cannot tell where this file is used", "Sarnik cannot tell where this file is used"},
    {"the file is missing", "the file is missing"},
    {"unknown project format", "unknown project format"},
    {"one use has no duration", "one use has no duration"},
    {"a duration is not a finite number", "a duration is not a finite number"},
    {"a duration is negative", "a duration is negative"},
    {"the uses have different durations", "the uses have different durations"},
    {"too short", "shorter than 4 seconds"},
    {"no clear tones", "no clear tones"},
    // The refusals of the sound analysis.
    {"sample rate too low", "its sample rate is too low"},
    {"sample rate too high", "its sample rate is too high"},
    {"sample rate", "its sample rate cannot be analysed"},
    {"silent", "it is silent"},
    {"channels cancel", "its channels cancel each other out"},
    {"invalid samples", "it holds invalid sample values"},
    {"warp markers in other units", "warp markers in other units"},
    {"warp markers are not ascending", "warp markers are not ascending"},
    {"the warp markers give different tempos", "the warp markers give different tempos"},
    {"not warped in the project", "not warped in the project"},
    {"the file name and warp markers give different tempos", "the file name and warp markers give different tempos"},
    {"the project file is gone", "the project file is gone"},
    {"the archive does not contain this entry", "the archive does not contain this entry"},
    {"the file is not where the project says", "the file is not where the project says"},
    {"this audio format cannot be read", "this audio format cannot be read"},
    {"the file is too large for Sarnik to draw", "the file is too large for Sarnik to draw"},
    {"the file could not be read to the end", "the file could not be read to the end"},
    {"the length of this file is unknown", "the length of this file is unknown"},
    {"the file could not be unpacked", "the file could not be unpacked"},
    {"the file is too large for Sarnik to unpack", "the file is too large for Sarnik to unpack"},
    {"the file is too large for Sarnik to play", "the file is too large for Sarnik to play"},
    {"more than two channels, you hear the first two", "more than two channels, you hear the first two"},
    {"keine_noten", "no sounding notes"},
    {"ungeeignet", "drum track, a key does not apply"},
    {"keine Analysezeile", "not analysed"},
    {"nicht_unterstuetzt: Clip ohne duration und ohne playStop", "not supported: the clip length cannot be determined"},
    {"nicht_unterstuetzt: Clip liegt in Sekunden", "not supported: the clip is timed in seconds"},
    {"nicht_unterstuetzt: Zeiten in Sekunden", "not supported: times in seconds"},
    {"nicht_unterstuetzt: playStop vor playStart", "not supported: the clip ends before it starts"},
    {"nicht_unterstuetzt: Clip: Inhalt <Video>", "not supported: video clip"},
    {"Tempozeile fehlt", "the tempo line is missing"},
    {"the tempo line is missing", "the tempo line is missing"},
    {"a tempo point is invalid", "a tempo point is invalid"},
    {"Unbekannte oder verbotene Ersetzung", "unknown or forbidden substitution"},
};

bool startsWith (std::string_view text, std::string_view prefix)
{
    // substr shortens the count to what is there, so a text shorter than the prefix compares
    // unequal and needs no length check.
    return text.substr (0, prefix.size()) == prefix;
}
} // namespace

bool isCalcNotRecordedReason (std::string_view reason)
{
    constexpr std::string_view head = "Rechenweg ";
    constexpr std::string_view tail = " nicht vermerkt";
    // The length test has to come first. The head has 10 characters and the tail 15, and they
    // share a blank, so "Rechenweg nicht vermerkt" with its 24 characters would match both ends
    // and make the length of the middle part wrap around. More than 25 characters guarantees a
    // middle of at least one.
    if (reason.size() <= head.size() + tail.size() || ! startsWith (reason, head)
        || reason.substr (reason.size() - tail.size()) != tail)
        return false;
    // The calculation between them is one name with its version, no blank.
    const auto calc = reason.substr (head.size(), reason.size() - head.size() - tail.size());
    // "Rechenweg tonart@2 nicht vermerkt" leaves "tonart@2" and passes, while "tonart 2" in the
    // middle fails for its blank and its missing @.
    return calc.find (' ') == std::string_view::npos && calc.find ('@') != std::string_view::npos;
}

juce::String translatedWith (const juce::String& text, const juce::String& placeholder, const juce::String& value)
{
    // Translation comes before the replacement because the lookup needs the fixed text with its
    // placeholder. A translation must keep the placeholder word exactly, or the value will not
    // appear.
    return juce::translate (text).replace (placeholder, value);
}

juce::String calcReasonText (std::string_view reason)
{
    if (isCalcNotRecordedReason (reason))
        return juce::translate ("Calculation is not recorded");

    // An exact match here wins over the prefix tests below. That is how "nicht_unterstuetzt:
    // Zeiten in Sekunden" gets its own text instead of the general "not supported in this form".
    for (const auto& entry : reasonTexts)
        if (reason == entry.reason)
            return juce::translate (entry.text);

    // The detail after the colon is dropped. A bare "fehler" does not match, since the prefix
    // includes the colon and the blank, and is handled in keyCalcReasonText.
    if (startsWith (reason, "fehler: "))
        return juce::translate ("the calculation failed");

    constexpr std::string_view unreadable = "Datei nicht lesbar: ";
    // Only the part after the prefix is put in, so "Datei nicht lesbar: a.wav" shows a.wav as the
    // path.
    if (startsWith (reason, unreadable))
        return translatedWith ("file not readable: PATH", "PATH", utf8 (reason.substr (unreadable.size())));

    // A reader's own error reached the reason: the import's texts say it in the user's language.
    const auto text = utf8 (reason);
    // Getting the same text back is taken to mean that the reader texts do not know this reason,
    // and the search goes on.
    if (const auto readerText = readerErrorText (text); readerText != text)
        return readerText;

    // Catches the unsupported codes that have no table entry of their own. A new code with this
    // prefix still gets a general text until a row is added to the table.
    constexpr std::string_view unsupported = "nicht_unterstuetzt: ";
    if (startsWith (reason, unsupported))
    {
        // An alias clip of a DAWproject file plays the content of another clip.
        if (reason.find ("verweist auf anderen Inhalt") != std::string_view::npos)
            return juce::translate ("not supported: the clip plays the content of another clip");
        return juce::translate ("not supported in this form");
    }

    // A refusal of the archive or of a limit (an entry not found, one too large) is one of the
    // readers' German texts: said in the user's words.
    if (const auto refusal = readerRefusalText (text))
        return *refusal;
    return text;
}

juce::String keyCalcReasonText (std::string_view calcName, std::string_view reason)
{
    // The test is on the beginning of the name, so a version after "tonart" does not matter.
    const bool keyCalc = startsWith (calcName, "tonart");
    if (keyCalc && reason == "fehler")
        return juce::translate ("the key could not be computed");
    if (keyCalc && reason == "mehrdeutig")
        return juce::translate ("all notes share a single pitch class");
    // Reached for calculations other than the key. Their "mehrdeutig" is not special and passes on
    // to calcReasonText like the remaining reasons.
    if (reason == "fehler")
        return juce::translate ("the calculation failed");
    return calcReasonText (reason);
}

} // namespace sarnik
