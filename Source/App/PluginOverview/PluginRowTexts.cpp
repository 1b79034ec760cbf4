#include "App/PluginOverview/PluginRowTexts.h"

#include "App/ProjectDetail/PluginKindTexts.h"

namespace sarnik
{

namespace
{
juce::String joined (const std::vector<juce::String>& texts)
{
    juce::StringArray list;
    for (const auto& text : texts)
        list.add (text);
    return list.joinIntoString (", ");
}

struct CategoryRow
{
    const char* key;
    bool instrument;
    const char* name;
};

// Menu order: the sound sources first, then the effects. Names stay English here and are
// translated when asked for, so a language change shows at once.
const std::vector<CategoryRow>& categoryTable()
{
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
    return TRANS ("Your projects use FORMAT. On this computer only INSTALLED is installed.")
        .replace ("FORMAT", joined (row.formats))
        .replace ("INSTALLED", joined (row.installedFormats));
}

std::uint32_t pluginInstallColour (int status)
{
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
        case 1: return {true, false, false};
        case 2: return {false, true, false};
        case 3: return {false, false, true};
        default: return {row.usedAsInstrument, row.usedAsEffect, false};
    }
}

juce::String pluginRowKindText (const PluginOverviewRow& row)
{
    const auto kinds = pluginRowKinds (row);
    return pluginKindName (kinds.instrument ? PluginKind::instrument
                           : kinds.effect   ? PluginKind::effect
                           : kinds.neither  ? PluginKind::neither
                                            : PluginKind::unknown);
}

} // namespace sarnik
