/*
 * Translates between the card's pick and the choice stored or exported for a target. Both
 * directions treat stock devices apart from plugins: a stock id counts only for the target it
 * belongs to and is never looked up in the installed list.
 */
#include "App/Export/ExportInstrumentChoices.h"

#include "Core/Export/PluginStates/ExportInstrumentSettings.h"
#include "Core/Export/Runs/ExportOptionTexts.h"
#include "Core/Plugins/StockDevices.h"

namespace sarnik
{
namespace
{
bool looksLikeStock (const juce::String& pluginId)
{
    // Tells only that the id has the stock form; whether it fits a target is for isStockOf.
    return pluginId.length() >= 6 && pluginId.startsWith ("stock:");
}

bool isStockOf (const juce::String& pluginId, int targetId)
{
    std::string key;
    return isStockDeviceId (pluginId.toStdString(), instrumentTargetKey (targetId).toStdString(), key);
}
} // namespace

juce::String currentInstrumentFormat (const ExportInstrumentSelection& current,
                                      const std::vector<ExportInstrumentItem>& list, const juce::String& fallback)
{
    if (current.pluginId.startsWith ("clap:"))
        return "clap";
    // Id and name must both match, so another plugin's row with the same id but a different name
    // does not decide the format.
    for (const auto& item : list)
        if (item.pluginId == current.pluginId && item.name == current.name && item.format == "clap")
            return "clap";
    return fallback;
}

ExportInstrumentChoice exportInstrumentFor (const ExportInstrumentSelection& current,
                                            const std::vector<ExportInstrumentItem>& list, int targetId,
                                            const std::optional<InstalledPluginList>& installed,
                                            const ExportSoundStateFill& fillFromSoundState)
{
    // Logic Pro's Audio Unit pick is remembered and shown, never handed to an export.
    if (targetId == 3 || targetId < 1 || targetId > 5)
        return {};
    // Without a sign of CLAP the pick counts as VST3.
    const auto format = currentInstrumentFormat (current, list, "vst3");
    if (format == "clap" && targetId == 1)
        return {};
    ExportInstrumentChoice choice {format.toStdString(), current.pluginId.toStdString(), current.name.toStdString(),
                                   current.vendor.toStdString()};
    // Returns before the installed check and the sound state, so a stock device gets no preset
    // from the panel.
    if (looksLikeStock (current.pluginId))
        return isStockOf (current.pluginId, targetId) ? choice : ExportInstrumentChoice {};
    // A list that is not there yet counts as not installed here. An empty id skips the check but
    // still reaches the sound state below.
    if (! choice.pluginId.empty())
        choice = keepChoiceIfInstalled (choice, installed.has_value() && installed->isInstalled (choice));
    if (fillFromSoundState)
        fillFromSoundState (targetId, choice);
    return choice;
}

ExportInstrumentSelection shownInstrument (const ExportInstrumentChoice& choice, int targetId,
                                           const std::optional<InstalledPluginList>& installed)
{
    const auto pluginId = juce::String::fromUTF8 (choice.pluginId.c_str());
    ExportInstrumentSelection shown;
    if (looksLikeStock (pluginId) && ! isStockOf (pluginId, targetId))
        return shown;
    shown.pluginId = pluginId;
    shown.name = juce::String::fromUTF8 (choice.name.c_str());
    shown.vendor = juce::String::fromUTF8 (choice.vendor.c_str());
    // Unlike in the export choice, a list that is not there yet does not mark the plugin as
    // missing, so the card claims this only once the list can prove it.
    shown.choiceMissing = ! isStockOf (pluginId, targetId) && pluginId.isNotEmpty() && installed.has_value()
                          && ! installed->isInstalled (choice);
    return shown;
}

} // namespace sarnik
