/*
 * Turns a row of the plugins tab into translated words, a colour and kind flags, and holds the
 * category table. The install text, the hint and the colour all go by the same numeric install
 * state, so a new state needs an answer in each of them. The kind text is chosen from the flags of
 * pluginRowKinds, which keeps words and flags in step. The category list and the category names
 * read one table. Failure reasons are matched against fixed English sentences; the part that
 * varies is cut out and put back into the translated sentence.
 */
#include "App/PluginOverview/PluginRowTexts.h"

#include "App/ProjectDetail/PluginKindTexts.h"
#include "App/Shell/InterfaceNumbers.h"

#include <cstring>
#include <optional>

namespace sarnik
{

namespace
{
/** The whole number that the text holds between the start and the end; none when it holds
    anything else there. */
std::optional<juce::String> numberBetween (const juce::String& text, const char* start, const char* end)
{
    // Cuts by marker length: "no answer within 10 s" has 21 characters, the start marker 17 and
    // the end marker 2, so characters 17 and 18 remain, "10".
    if (!text.startsWith (start) || !text.endsWith (end))
        return std::nullopt;
    // strlen counts bytes and substring counts characters, so the markers must stay plain ASCII.
    // When the two markers overlap in a short text the range is reversed and the result is empty,
    // which the next test turns away.
    const auto inner = text.substring ((int) std::strlen (start), text.length() - (int) std::strlen (end));
    // The empty test is needed because containsOnly holds for an empty text. A sign, a space or a
    // decimal point also makes the match fail.
    if (inner.isEmpty() || !inner.containsOnly ("0123456789"))
        return std::nullopt;
    return inner;
}

juce::String joined (const std::vector<juce::String>& texts)
{
    juce::StringArray list;
    for (const auto& text : texts)
        list.add (text);
    return list.joinIntoString (", ");
}

struct CategoryRow
{
    // Compared exactly and handed out by pluginCategories, so changing one breaks the match with
    // rows that carry the old key.
    const char* key;
    bool instrument;
    // Also the lookup key for the translation: changing the wording here needs the same change in
    // the translations.
    const char* name;
};

// Menu order: the sound sources first, then the effects. Names stay English here and are
// translated when asked for, so a language change shows at once.
const std::vector<CategoryRow>& categoryTable()
{
    // Keys must be unique, since pluginCategoryName stops at the first match.
    static const std::vector<CategoryRow> table {
        {"synthesizer", true, "Synthesizer"},
        {"sampler", true, "Sampler"},
        {"drum-machine", true, "Drum machine"},
        {"drum-sampler", true, "Drum sampler"},
        {"drums", true, "Drums"},
        {"piano", true, "Piano"},
        {"orchestral", true, "Orchestral"},
        {"bass", true, "Bass"},
        {"guitar", true, "Guitar"},
        {"vocal", true, "Vocal"},
        {"chord-tool", true, "Chord tool"},
        {"midi-generator", true, "MIDI generator"},
        {"arpeggiator", true, "Arpeggiator"},
        {"sample-browser", true, "Sample browser"},
        {"sound-library", true, "Sound library"},
        {"equalizer", false, "Equalizer"},
        {"dynamic-equalizer", false, "Dynamic equalizer"},
        {"compressor", false, "Compressor"},
        {"limiter", false, "Limiter"},
        {"gate", false, "Gate"},
        {"de-esser", false, "De-esser"},
        {"reverb", false, "Reverb"},
        {"delay", false, "Delay"},
        {"distortion", false, "Distortion"},
        {"filter", false, "Filter"},
        {"modulation", false, "Modulation"},
        {"pitch", false, "Pitch"},
        {"mastering", false, "Mastering"},
        {"channel-strip", false, "Channel strip"},
        {"multi-effect", false, "Multi-effect"},
        {"tape", false, "Tape"},
        {"rhythm-effect", false, "Rhythm effect"},
        {"sidechain", false, "Sidechain"},
        {"meter", false, "Meter"},
        {"analyzer", false, "Analyzer"},
        {"utility", false, "Utility"},
    };
    return table;
}
} // namespace

juce::String pluginInstallText (const PluginOverviewRow& row)
{
    switch (row.installState)
    {
    case 1:
        return TRANS ("Installed");
    case 2:
        // The placeholder is filled after translating, so a translation must keep the word FORMATS
        // as it is. With VST3 and AU installed the English text reads "Installed as VST3, AU".
        return TRANS ("Installed as FORMATS").replace ("FORMATS", joined (row.installedFormats));
    case 3:
        return TRANS ("Missing");
    case 4:
        return TRANS ("Partly installed");
    default:
        return TRANS ("Unknown");
    }
}

juce::String pluginInstallHint (const PluginOverviewRow& row)
{
    if (row.installState != 2)
        return {};
    // replace is case sensitive, so INSTALLED is filled in while the lower-case "installed" at the
    // end of the sentence stays.
    return TRANS ("Your projects use FORMAT. On this computer only INSTALLED is installed.")
        .replace ("FORMAT", joined (row.formats))
        .replace ("INSTALLED", joined (row.installedFormats));
}

std::uint32_t pluginInstallColour (int status)
{
    // States 2 and 4 share the yellow, so the text has to tell them apart. A number outside 1 to 4
    // gets the grey that goes with "Unknown".
    switch (status)
    {
    case 1:
        return 0xff4caf50;
    case 2:
    case 4:
        return 0xffecd23c;
    case 3:
        return 0xffe04040;
    default:
        return 0xff8b9099;
    }
}

const std::vector<std::pair<juce::String, bool>>& pluginCategories()
{
    // Filled by the lambda on the first call; the returned reference stays valid until the program
    // ends. It holds keys and flags but no names, so a language change cannot make it stale.
    static const std::vector<std::pair<juce::String, bool>> pairs = [] {
        std::vector<std::pair<juce::String, bool>> list;
        for (const auto& row : categoryTable())
            list.emplace_back (juce::String (row.key), row.instrument);
        return list;
    }();
    return pairs;
}

juce::String pluginCategoryName (const juce::String& categoryKey)
{
    for (const auto& row : categoryTable())
        if (categoryKey == row.key)
            return TRANS (row.name);
    return {};
}

PluginRowKinds pluginRowKinds (const PluginOverviewRow& row)
{
    // What the installed plugin says it is goes before how a project used it: a project's
    // slot does not make a plugin what it is not.
    switch (row.installedRole)
    {
        // The installed role is 1 for instrument, 2 for effect and 3 for neither; each sets
        // exactly one flag.
        case 1: return {true, false, false};
        case 2: return {false, true, false};
        case 3: return {false, false, true};
        // Without a declared role both flags can be set, or none: a plugin used both ways gives
        // {true, true, false}.
        default: return {row.usedAsInstrument, row.usedAsEffect, false};
    }
}

juce::String pluginRowKindText (const PluginOverviewRow& row)
{
    const auto kinds = pluginRowKinds (row);
    // The first set flag wins, so a plugin used as instrument and as effect is named an
    // instrument.
    return pluginKindName (kinds.instrument ? PluginKind::instrument
                           : kinds.effect   ? PluginKind::effect
                           : kinds.neither  ? PluginKind::neither
                                            : PluginKind::unknown);
}

juce::String pluginAnswerFailureText (const std::string& reason)
{
    const auto text = juce::String::fromUTF8 (reason.c_str());
    // The reasons with a number or the plugin's own words in them; every other one is a key itself.
    if (const auto seconds = numberBetween (text, "no answer within ", " s"))
        return TRANS ("no answer within SECONDS s").replace ("SECONDS", *seconds);
    // The two units cannot be mixed up: "500 ms" ends in "ms", not in a space and "s", so the test
    // for seconds has already failed.
    if (const auto milliseconds = numberBetween (text, "no answer within ", " ms"))
        return TRANS ("no answer within MILLISECONDS ms").replace ("MILLISECONDS", *milliseconds);
    if (const auto signal = numberBetween (text, "ended by signal ", ""))
        return TRANS ("ended by signal NUMBER").replace ("NUMBER", *signal);
    // A negative code such as -1 fails the digit test and falls through to the plain translation
    // at the end.
    if (const auto code = numberBetween (text, "ended with exit code ", ""))
        return TRANS ("ended with exit code NUMBER").replace ("NUMBER", *code);
    // The count is passed on as a number beside the translated sentence; COUNT is not filled in
    // here.
    if (const auto count = numberBetween (text, "the plugin factory reports ", " plugins"))
        return interfaceCountedText (TRANS ("the plugin factory reports COUNT plugins"), count->getLargeIntValue());
    // Cuts at the first ": ", the one in the prefix, so "wrote without end: a: b" keeps "a: b".
    if (text.startsWith ("wrote without end: "))
        return TRANS ("wrote without end: TEXT").replace ("TEXT", text.fromFirstOccurrenceOf (": ", false, false));
    return juce::translate (text);
}

} // namespace sarnik
