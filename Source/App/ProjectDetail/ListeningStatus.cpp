// Whether the instrument of each MIDI clip's track can be heard through the
// plugin host, and why not.

#include "App/ProjectDetail/PluginKindTexts.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "App/Shell/InterfaceNumbers.h"

#include <cmath>

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Takes the untranslated English texts and translates them here. It leaves pluginPlayable alone,
// so a row given a status this way stays unplayable.
void setStatus (ClipRow& row, const char* label, const char* tooltip)
{
    row.listenLabel = juce::translate (label);
    row.listenTooltip = juce::translate (tooltip);
}
} // namespace

juce::String instrumentNamesText (const std::vector<const ProjectDevice*>& instruments)
{
    // Each name once, in the order of the track, with how often it is there.
    juce::StringArray names;
    // Runs parallel to names: both grow together, so an index found in one is valid in the other.
    std::vector<int> counts;
    for (const auto* device : instruments)
    {
        const auto name = utf8 (device->name);
        const int at = names.indexOf (name);
        if (at >= 0)
            ++counts[(size_t) at];
        else
        {
            names.add (name);
            counts.push_back (1);
        }
    }
    juce::StringArray shown;
    // "Bass, Keys, Bass" becomes "2 × Bass, Keys". The name is inserted last, so a "COUNT" within
    // it is not replaced.
    for (int i = 0; i < names.size(); ++i)
        shown.add (counts[(size_t)i] == 1 ? names[i]
                                          : juce::translate (juce::String::fromUTF8 ("COUNT \xc3\x97 NAME"))
                                                .replace ("COUNT", interfaceCountText (counts[(size_t)i]))
                                                .replace ("NAME", names[i]));
    return shown.joinIntoString (", ");
}

// Fills the listening fields of each row from the instruments on its track. A null list is treated
// like one without a scan. The checks run from what the project alone decides to what depends on
// this computer, and the first that applies sets the status.
void listeningStatus (const std::vector<DetailDevice>& devices, const InstalledPluginList* installed,
                      const std::string& sourceFormat, std::vector<ClipRow>& rows)
{
    for (auto& row : rows)
    {
        // Decided afresh on every run, so a plugin that went away is not played.
        row.pluginPlayable = false;

        std::vector<const ProjectDevice*> instruments;
        for (const auto& entry : devices)
            if (entry.hasTrack && entry.trackId == row.trackId && entry.device.role == "instrument")
                instruments.push_back (&entry.device);
        // Without an instrument the row keeps its other fields as they came; only the playable
        // flag has been reset.
        if (instruments.empty())
            continue;

        // With several instruments no single plugin could stand for the track, so the names are
        // listed and none is looked up.
        if (instruments.size() > 1)
        {
            row.instrumentName = instrumentNamesText (instruments);
            row.listenLabel = juce::translate ("(Several)");
            row.listenTooltip = juce::translate ("This track has more than one instrument.");
        }
        else
        {
            const auto& device = *instruments.front();
            row.instrumentName = utf8 (device.name);
            const auto& format = device.format;
            // The format is judged before the settings and the scan, because no installed plugin
            // could change the answer for a format that the host does not play. The settings come
            // next: without readable ones the plugin would not sound as in the project.
            if (format == "builtin")
                setStatus (row, "Built-in", "Built-in instruments of a DAW cannot be played outside of it.");
            else if (format == "vst2")
                setStatus (row, "VST2", "Listening works with VST3 and CLAP instruments only.");
            else if (format == "au")
                setStatus (row, "Audio Unit", "Listening works with VST3 and CLAP instruments only.");
            else if (format != "vst3" && format != "clap")
                setStatus (row, "Other", "Listening works with VST3 and CLAP instruments only.");
            else if (pluginStateKind (sourceFormat, device) == 1 || ! formatCarriesPluginStates (sourceFormat))
                setStatus (row, "Settings unknown", "Sarnik cannot read this plugin's settings from this DAW.");
            else if (installed == nullptr || ! hasScan (*installed))
                row.listenTooltip = row.instrumentName;
            else if (const auto kind = installed->kindOf (device.format, device.pluginId, device.name, device.vendor);
                     silentPluginReason (kind).isNotEmpty())
            {
                // Installed, but what it is plays nothing: offered, it could only fail.
                row.listenLabel = pluginKindName (kind);
                row.listenTooltip = silentPluginReason (kind);
            }
            else
            {
                // One device goes in, so at most one state comes back; only 0, installed in this
                // very format, goes on to play. A plugin installed in another format alone ends as
                // "Not installed" too.
                const auto states = matchDevicesToInstalled ({device}, *installed);
                const auto file = fileOf (*installed, device.format, device.pluginId, device.name, device.vendor);
                // The file the plugin preview will load: without it, Play could only say it is not installed.
                if (states.empty() || states.front() != 0 || file == juce::File()
                    || installed->fileOf (device) == juce::File())
                {
                    setStatus (row, "Not installed", "Install this plugin to hear it.");
                }
                else
                {
                    // Reached only when the format, the settings, the kind of plugin and its file
                    // have all passed.
                    row.listenTooltip = juce::translate ("Play with NAME. Instrument only, without the track's effects.")
                                            .replace ("NAME", row.instrumentName);
                    // Guards the division below; without a bar width the row is still playable,
                    // just without a bar count.
                    if (row.picture.barWidth.has_value() && *row.picture.barWidth > 0)
                    {
                        // The bar width is a fraction of the picture, so its inverse is the clip's
                        // length in bars: 0.0625 gives 16.
                        const double bars = 1.0 / *row.picture.barWidth;
                        // The small margin absorbs rounding in the division, so a clip of 8.0005
                        // bars still counts as 8.
                        if (bars > 8.001)
                        {
                            // Begun bars count as whole ones: 8.5 gives 9. The same margin keeps
                            // 12.0004 at 12 instead of 13.
                            row.listenLabel = interfaceCountedText (juce::translate ("(8 of COUNT bars)"),
                                                                    (std::int64_t)std::ceil (bars - 0.001));
                            row.listenTooltip << "\n" << juce::translate ("With the plugin, only the first 8 bars are played.");
                        }
                    }
                    // The one place that sets the flag, so every earlier way out leaves the row
                    // unplayable.
                    row.pluginPlayable = true;
                }
            }
        }

        // Built last because it copies the finished name and label. An empty instrument name makes
        // the fact unknown.
        row.instrumentFact = DetailFact();
        row.instrumentFact.value = row.instrumentName;
        row.instrumentFact.tooltip = row.listenLabel;
        row.instrumentFact.known = row.instrumentName.isNotEmpty();
    }
}

} // namespace sarnik
