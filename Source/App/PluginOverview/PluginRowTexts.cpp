#include "App/PluginOverview/PluginRowTexts.h"

namespace sarnik
{

juce::String pluginInstallText (const PluginOverviewRow& row)
{
    switch (row.installState)
    {
    case 1:
        return TRANS ("Installed");
    case 2:
    {
        juce::StringArray formats;
        for (const auto& format : row.installedFormats)
            formats.add (format);
        return TRANS ("Installed as FORMATS").replace ("FORMATS", formats.joinIntoString (", "));
    }
    case 3:
        return TRANS ("Missing");
    case 4:
        return TRANS ("Partly installed");
    default:
        return TRANS ("Unknown");
    }
}

juce::String pluginCategoryName (const juce::String& categoryKey)
{
    // The kinds the plugin catalogue gives, with their English names.
    static const std::pair<const char*, const char*> names[] = {
        {"analyzer", "Analyzer"},
        {"arpeggiator", "Arpeggiator"},
        {"bass", "Bass"},
        {"channel-strip", "Channel strip"},
        {"chord-tool", "Chord tool"},
        {"compressor", "Compressor"},
        {"de-esser", "De-esser"},
        {"delay", "Delay"},
        {"distortion", "Distortion"},
        {"drum-machine", "Drum machine"},
        {"drum-sampler", "Drum sampler"},
        {"drums", "Drums"},
        {"dynamic-equalizer", "Dynamic equalizer"},
        {"equalizer", "Equalizer"},
        {"filter", "Filter"},
        {"gate", "Gate"},
        {"guitar", "Guitar"},
        {"limiter", "Limiter"},
        {"mastering", "Mastering"},
        {"meter", "Meter"},
        {"midi-generator", "MIDI generator"},
        {"modulation", "Modulation"},
        {"multi-effect", "Multi-effect"},
        {"orchestral", "Orchestral"},
        {"other", "Other"},
        {"piano", "Piano"},
        {"pitch", "Pitch"},
        {"reverb", "Reverb"},
        {"rhythm-effect", "Rhythm effect"},
        {"sample-browser", "Sample browser"},
        {"sampler", "Sampler"},
        {"sidechain", "Sidechain"},
        {"sound-library", "Sound library"},
        {"synthesizer", "Synthesizer"},
        {"tape", "Tape"},
        {"utility", "Utility"},
        {"vocal", "Vocal"},
    };
    for (const auto& [key, name] : names)
        if (categoryKey == key)
            return TRANS (name);
    return {};
}

} // namespace sarnik
