#include "App/ProjectDetail/InstalledPlugins.h"

#include "Core/Plugins/PluginIdentity.h"

namespace sarnik
{
namespace
{
bool matches (const InstalledPlugin& plugin, const std::string& format, const std::string& pluginId,
              const std::string& name, const std::string& vendor)
{
    if (plugin.format != format)
        return false;
    // A scan knows no identity for VST2 and CLAP files: the name key stands in.
    if (! pluginId.empty() && ! plugin.pluginId.empty())
        return plugin.pluginId == pluginId;
    const auto key = pluginBundleName (name);
    const bool otherVendor = ! vendor.empty() && ! plugin.vendor.empty()
                             && ! juce::String::fromUTF8 (vendor.c_str()).equalsIgnoreCase (juce::String::fromUTF8 (plugin.vendor.c_str()));
    return ! key.empty() && plugin.nameKey == key && ! otherVendor;
}
} // namespace

bool hasScan (const InstalledPluginList& list) noexcept
{
    return list.scanned && ! list.entries.empty();
}

std::vector<int> matchDevicesToInstalled (const std::vector<ProjectDevice>& devices, const InstalledPluginList& list)
{
    std::vector<int> states;
    for (const auto& device : devices)
    {
        int state = 2;
        for (const auto& plugin : list.entries)
            if (matches (plugin, device.format, device.pluginId, device.name, device.vendor))
                state = 0;
        states.push_back (state);
    }
    return states;
}

juce::File fileOf (const InstalledPluginList& list, const std::string& format, const std::string& pluginId,
                   const std::string& name, const std::string& vendor)
{
    for (const auto& plugin : list.entries)
        if (matches (plugin, format, pluginId, name, vendor))
            return juce::File::isAbsolutePath (plugin.path) ? juce::File (plugin.path) : juce::File();
    return {};
}

bool formatCarriesPluginStates (const std::string& sourceFormat) noexcept
{
    static const char* const formats[] = {"dawproject", "bitwig",    "ableton", "reaper",  "studioone", "flstudio",
                                          "cubase",     "nuendo",    "tracktion", "renoise", "mixcraft", "maschine",
                                          "sonar",      "audition",  "reason",  "protools"};
    for (const auto* format : formats)
        if (sourceFormat == format)
            return true;
    return false;
}

int pluginStateKind (const std::string& sourceFormat, const ProjectDevice& device)
{
    if (device.format == "builtin")
        return 2;
    std::string format = device.format;
    // Cubase and Nuendo leave some formats open; the identity's prefix tells them.
    if (format == "unknown" && (sourceFormat == "cubase" || sourceFormat == "nuendo"))
        format = device.pluginId.rfind ("vst3:", 0) == 0 ? "vst3" : device.pluginId.rfind ("vst2:", 0) == 0 ? "vst2" : "";
    if (! formatCarriesPluginStates (sourceFormat) || (format != "vst3" && format != "clap" && format != "vst2"))
        return 1;
    return 0;
}

} // namespace sarnik
