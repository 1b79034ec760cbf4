/*
 * Turns a project's devices and the list of installed plugins into display rows and tab counts.
 * describeProjectDevices groups devices and installed entries together, lets
 * matchDevicesToInstalled give each device a numeric state, then builds one row per device, with
 * the small helpers turning numbers and ids into texts and enum values. States, reasons, files and
 * groups are parallel lists sharing the device index, so none of them may be sorted or filtered on
 * its own. The counts come from group numbers and states, not from row texts.
 */
#include "App/ProjectDetail/DeviceSummary.h"

#include "App/ProjectDetail/PluginGroups.h"
#include "Core/Plugins/PluginIdentity.h"

#include <set>
#include <string_view>
#include <utility>

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}

// Puts a spaced middle dot before a text so that parts can be chained onto an install state, as in
// "Missing · Off".
juce::String dotted (const juce::String& text)
{
    return juce::String::fromUTF8 (" \xc2\xb7 ") + text;
}

juce::String roleText (const std::optional<std::string>& role)
{
    // An absent role equals none of the three values, so it ends as "unknown", just like an
    // unrecognised one.
    if (role == std::optional<std::string> ("instrument"))
        return TRANS ("Instrument");
    if (role == std::optional<std::string> ("audioFX"))
        return TRANS ("Effect");
    if (role == std::optional<std::string> ("noteFX"))
        return TRANS ("MIDI effect");
    return TRANS ("unknown");
}

/** The workstation a built-in device's id names ("Ableton" of "builtin:ableton:Reverb"); empty when none. */
juce::String workstationOfBuiltin (const std::string& pluginId, bool isNuendo)
{
    // "builtin:" takes 8 characters, so a shorter id holds no key, and the calls below can start
    // at index 8 without leaving the string.
    if (pluginId.size() < 9)
        return {};
    // In "builtin:fl:Reverb" the second colon is at index 10, so the key is the 2 characters from
    // index 8, "fl", shown as "FL Studio".
    const auto colon = pluginId.find (':', 8);
    if (colon == std::string::npos)
        return {};
    // The id says cubase in this case, so only the caller's flag can tell the two apart. This must
    // run before the general path, which would answer "Cubase".
    if (isNuendo && pluginId.rfind ("builtin:cubase:", 0) == 0)
        return "Nuendo";
    // The readers' short keys, written as the workstations write their names: a capital first
    // letter alone gives "Fl" and "Studioone".
    static const std::pair<std::string_view, const char*> names[] = {
        {"apple", "Logic"},          {"cooledit", "Cool Edit"}, {"digitalperformer", "Digital Performer"},
        {"fl", "FL Studio"},         {"luna", "LUNA"},          {"morningdaw", "MorningDAW"},
        {"mpc", "MPC"},              {"reaper", "REAPER"},      {"studioone", "Studio One"}};
    const auto key = std::string_view (pluginId).substr (8, colon - 8);
    for (const auto& [known, name] : names)
        if (key == known)
            return name;
    // Other keys only get a capital first letter. An empty key, as in "builtin::x", gives an empty
    // name, which the caller treats as no known workstation.
    auto name = utf8 (pluginId.substr (8, colon - 8));
    return name.substring (0, 1).toUpperCase() + name.substring (1);
}

// Takes the source number that deviceMaker returns beside the maker; a number outside 0 to 4 reads
// as no maker found.
juce::String makerSourceText (int source)
{
    switch (source)
    {
        case 0: return TRANS ("The project file names the maker.");
        case 1: return TRANS ("A device that comes with the DAW.");
        case 2: return TRANS ("From the plugin installed on this computer.");
        case 3: return TRANS ("From the AU version installed on this computer.");
        case 4: return TRANS ("From Sarnik's list of known plugins.");
        default: return TRANS ("Neither the project nor this computer names the maker.");
    }
}

// Maps the states of matchDevicesToInstalled. State 3 has no case of its own and becomes unknown
// through the default.
DeviceInstall installOf (int state)
{
    switch (state)
    {
        case 0: return DeviceInstall::installed;
        case 1: return DeviceInstall::installedAsOther;
        case 2: return DeviceInstall::missing;
        case 4: return DeviceInstall::dawDevice;
        default: return DeviceInstall::unknown;
    }
}

/** "NAME installed" with the first two names and " +N" for the rest. */
juce::String similarNamesText (const std::vector<std::string>& names)
{
    // The list must not be empty, which the caller checks first. Four names A, B, C and D give "A,
    // B +2 installed".
    auto joined = utf8 (names[0]);
    if (names.size() > 1)
        joined << ", " << utf8 (names[1]);
    if (names.size() > 2)
        joined << " +" << juce::String ((int) names.size() - 2);
    return TRANS ("NAME installed").replace ("NAME", joined);
}
} // namespace

ProjectDeviceRows describeProjectDevices (const std::vector<DetailDevice>& devices, const InstalledPluginList& installed,
                                          bool isNuendo, const std::string& sourceFormat,
                                          const std::vector<StoredState>& storedStates)
{
    // Grouping and matching take the bare devices without their track data. Index i means the same
    // device in both lists.
    std::vector<ProjectDevice> plain;
    plain.reserve (devices.size());
    for (const auto& entry : devices)
        plain.push_back (entry.device);

    // The devices and the installed entries grouped in one go: an installed
    // entry of a device's group may stand in for it in another format.
    std::vector<PluginKeyRow> keyRows;
    keyRows.reserve (plain.size() + installed.entries.size());
    // A built-in device uses its whole id as name key, so it does not get the key of a plugin that
    // merely has the same display name.
    for (const auto& device : plain)
        keyRows.push_back ({device.pluginId, device.format == "builtin" ? device.pluginId : pluginBundleName (device.name),
                            device.name, device.format, device.vendor});
    for (const auto& entry : installed.entries)
        keyRows.push_back ({entry.pluginId, entry.nameKey, entry.name, entry.format, entry.vendor});
    // Devices were added first, so groupOf[i] belongs to device i and groupOf[plain.size() + j] to
    // installed entry j. With 10 devices, entry 2 sits at index 12.
    const auto groupOf = groupSamePlugins (keyRows).groupOf;

    std::vector<int> reasons;
    std::vector<std::vector<std::string>> files;
    auto states = matchDevicesToInstalled (plain, installed, &reasons, &files);
    const bool scan = hasScan (installed);
    // The matching looks only at the scanned flag, so a scan without entries would call plugins
    // missing. They become unknown here, before the rows and the last count read the states;
    // built-in devices keep 4.
    for (auto& state : states)
        if (state != 4 && ! scan)
            state = 3;

    ProjectDeviceRows out;
    out.deviceCount = (std::int32_t) plain.size();
    std::set<std::int32_t> pluginGroups;
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        const auto& entry = devices[i];
        const auto& device = plain[i];
        const auto group = groupOf[i];
        ProjectDeviceRow row;
        row.name = utf8 (device.name);
        row.slot = device.slot.value_or (0);
        // Without a slot the position in the device list orders the row, while row.slot stays 0.
        row.chainPosition = device.slot.value_or ((std::int32_t) i);
        row.onTrack = entry.hasTrack;
        // Two tracks may share a name: the stored track id keeps their lines apart.
        row.trackKey = device.track ? utf8 (*device.track) : entry.hasTrack ? juce::String (entry.trackId) : entry.trackName;
        const auto maker = deviceMaker (device, installed);
        row.maker = maker.maker.empty() ? TRANS ("unknown") : utf8 (maker.maker);
        row.makerSource = makerSourceText (maker.source);
        row.role = roleText (device.role);
        row.isInstrument = device.role == std::optional<std::string> ("instrument");

        row.isDawDevice = device.format == "builtin";
        if (row.isDawDevice)
        {
            row.format = workstationOfBuiltin (device.pluginId, isNuendo);
            // Read before the fallback text goes in, because afterwards the string no longer shows
            // whether a workstation was found.
            row.formatKnown = row.format.isNotEmpty();
            if (! row.formatKnown)
                row.format = TRANS ("DAW device");
        }
        else if (device.format == "unknown")
        {
            row.format = TRANS ("unknown");
        }
        else
        {
            row.format = utf8 (device.format).toUpperCase();
            row.formatKnown = true;
        }

        // A known track name wins. A device on a nameless track reads "unknown", and only one on
        // no track falls back to its mixer channel.
        if (entry.trackName.isNotEmpty())
            row.track = entry.trackName;
        else if (entry.hasTrack)
            row.track = TRANS ("unknown");
        else if (! device.channel.empty())
            row.track = utf8 (device.channel);
        else
            row.track = TRANS ("Track not known");
        if (! device.container.empty())
            row.track << " (" << utf8 (device.container) << ")";

        const int readability = pluginStateReadability (sourceFormat, device);
        // What the format allows, unless the file itself says it kept no state for the device.
        const bool noneStored = i < storedStates.size() && storedStates[i] == StoredState::noneStored;
        // Readability counts 0 readable, 1 not readable, 2 undecided, and the row stores these as
        // 1, 2 and 0. A readable format still gives 2 when the file kept nothing for this device.
        row.soundSettings = readability == 0 ? (noneStored ? 2 : 1) : readability == 1 ? 2 : 0;
        row.groupKey = juce::String (group);
        for (const auto& path : files[i])
            row.files.add (utf8 (path));

        const int state = states[i];
        row.install = installOf (state);
        // An empty scanned list gets reason 1 here, although the matching did not set it.
        if (state == 3)
            row.unknownReason = ! scan ? 1 : reasons[i] >= 1 && reasons[i] <= 3 ? reasons[i] : 0;
        switch (state)
        {
            case 0: row.installState = TRANS ("Installed"); break;
            case 1:
            {
                const InstalledPlugin* other = nullptr;
                // Takes the first entry of the device's group in another format. The matching
                // groups devices alone while this grouping includes installed entries, so state 1
                // does not guarantee a hit here.
                for (std::size_t j = 0; j < installed.entries.size() && other == nullptr; ++j)
                    if (groupOf[plain.size() + j] == group && installed.entries[j].format != device.format)
                        other = &installed.entries[j];
                if (other != nullptr)
                    row.installState = TRANS ("Installed as FORMAT").replace ("FORMAT", utf8 (other->format).toUpperCase());
                else
                {
                    // Nothing in the list shows which other format it is.
                    row.install = DeviceInstall::unknown;
                    row.installState = TRANS ("Unknown if installed");
                }
                break;
            }
            case 2:
            {
                ++out.missingCount;
                row.installState = TRANS ("Missing");
                const auto similar = similarInstalledNames (installed, pluginBundleName (device.name), maker.maker);
                if (! similar.empty())
                    row.installState << dotted (similarNamesText (similar));
                break;
            }
            case 4: row.installState = TRANS ("DAW device"); break;
            default: row.installState = TRANS ("Unknown if installed"); break;
        }
        // Only a stored false counts as off; an absent value does not.
        row.switchedOff = device.enabled == std::optional<bool> (false);
        if (row.switchedOff)
            row.installState << dotted (TRANS ("Off"));
        if (! row.isDawDevice)
            pluginGroups.insert (group);
        out.rows.push_back (std::move (row));
    }
    out.distinctPluginCount = (std::int32_t) pluginGroups.size();

    // A plugin is missing only when every use of it is.
    std::map<std::int32_t, bool> allMissing;
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        // try_emplace sets true only at a group's first device, so a false from an earlier one
        // survives. States 2 and 2 count as one missing plugin, 2 and 0 as none. Built-in devices
        // have state 4 and so never keep a group at true.
        const auto [found, added] = allMissing.try_emplace (groupOf[i], true);
        found->second = found->second && states[i] == 2;
    }
    for (const auto& [group, missing] : allMissing)
        out.fullyMissingCount += missing ? 1 : 0;
    return out;
}

} // namespace sarnik
