#include "App/PluginOverview/PluginOverviewModel.h"

#include "App/FilterStudio/StudioDates.h"
#include "App/ProjectDetail/PluginGroups.h"
#include "Core/Plugins/PluginCatalogue.h"
#include "Core/Plugins/PluginIdentity.h"

#include <algorithm>
#include <set>

namespace sarnik
{
namespace
{
constexpr std::pair<const char*, const char*> formatLabels[] = {
    {"vst3", "VST3"}, {"vst2", "VST2"}, {"au", "AU"}, {"clap", "CLAP"}, {"aax", "AAX"}};

juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

struct Tally
{
    std::vector<std::size_t> devices;
    std::set<std::int64_t> projects;
    std::set<std::pair<std::int64_t, std::int64_t>> tracks;
    std::set<std::int64_t> unknownProjects;
    std::map<std::string, int> vendors, catalogueVendors, categories;
    std::set<std::string> formats;
};

bool vendorsMatch (const std::string& deviceVendor, const std::string& catalogueVendor)
{
    return deviceVendor.empty() || vendorKey (deviceVendor) == vendorKey (catalogueVendor);
}

/** The most counted text, the first in byte order among equal counts; empty for none. */
std::string mostCounted (const std::map<std::string, int>& counts)
{
    const std::pair<const std::string, int>* best = nullptr;
    for (const auto& entry : counts)
        if (best == nullptr || entry.second > best->second)
            best = &entry;
    return best != nullptr ? best->first : std::string();
}

/** The most counted text; empty when two share the highest count. */
std::string soleMostCounted (const std::map<std::string, int>& counts)
{
    int highest = 0, atHighest = 0;
    std::string best;
    for (const auto& [text, count] : counts)
    {
        if (count > highest)
        {
            highest = count;
            atHighest = 1;
            best = text;
        }
        else if (count == highest)
            ++atHighest;
    }
    return atHighest == 1 ? best : std::string();
}

std::int32_t installStateOf (const Tally& tally, const std::vector<int>& codes)
{
    bool a = false, b = false, c = false;
    for (const auto i : tally.devices)
    {
        const int code = i < codes.size() ? codes[i] : 3;
        a = a || code == 0;
        b = b || code == 1;
        c = c || code == 2;
    }
    if (a || b)
        return c ? 4 : (b ? 2 : 1);
    return c ? 3 : 0;
}

std::vector<std::string> identityKeysOf (const std::string& key)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (auto bar = key.find ('|'); bar != std::string::npos; bar = key.find ('|', start))
    {
        if (bar > start)
            pieces.push_back (key.substr (start, bar - start));
        start = bar + 1;
    }
    return pieces;
}

const ProjectInfoRow* projectRowOf (const std::vector<ProjectInfoRow>& rows, std::int64_t id)
{
    const auto row = std::lower_bound (rows.begin(), rows.end(), id,
                                       [] (const ProjectInfoRow& r, std::int64_t v) { return r.id < v; });
    return row != rows.end() && row->id == id ? &*row : nullptr;
}

std::int64_t earliestInstallTime()
{
    return juce::Time (1990, 0, 1, 0, 0, 0, 0, true).toMilliseconds();
}
} // namespace

std::string vendorKey (const std::string& vendor)
{
    static const std::set<std::string> companyForms = {"gmbh", "inc", "llc", "ltd", "co", "ag", "sro"};
    std::string key, word;
    const auto finish = [&]
    {
        if (!word.empty() && companyForms.count (word) == 0)
            key += word;
        word.clear();
    };
    for (const char c : vendor)
    {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            word += c;
        else if (c >= 'A' && c <= 'Z')
            word += (char) (c - 'A' + 'a');
        else
            finish();
    }
    finish();
    return key;
}

bool hasNumberSuffix (const std::string& groupKey)
{
    const auto hash = groupKey.rfind ('#');
    const auto bar = groupKey.rfind ('|');
    if (hash == std::string::npos || bar == std::string::npos || hash < bar || hash + 1 == groupKey.size())
        return false;
    return std::all_of (groupKey.begin() + (std::ptrdiff_t) hash + 1, groupKey.end(),
                        [] (char c) { return c >= '0' && c <= '9'; });
}

PluginOverviewModel pluginOverviewRows (const std::vector<PluginDeviceRow>& devices,
                                        const std::vector<std::string>& deviceKeys,
                                        const std::map<std::string, std::string>& names,
                                        const std::vector<int>& installCodes, const InstalledPluginList* installed,
                                        std::int32_t projectCount,
                                        const std::vector<std::vector<std::string>>& installedFiles,
                                        const std::vector<ProjectInfoRow>& projectRows,
                                        const std::map<std::int64_t, std::string>& projectUids)
{
    PluginOverviewModel model;
    model.projectCount = projectCount;

    std::map<std::string, Tally> tallies;
    for (std::size_t i = 0; i < devices.size() && i < deviceKeys.size(); ++i)
    {
        const auto& key = deviceKeys[i];
        if (key.empty())
            continue;
        const auto& row = devices[i];
        const auto& d = row.device;
        auto& tally = tallies[key];
        tally.devices.push_back (i);
        tally.projects.insert (row.projectId);
        if (row.trackId)
            tally.tracks.emplace (row.projectId, *row.trackId);
        const int code = i < installCodes.size() ? installCodes[i] : 3;
        if (code != 0 && code != 1 && code != 2)
            tally.unknownProjects.insert (row.projectId);
        if (!d.vendor.empty())
            ++tally.vendors[d.vendor];
        if (const auto* entry = builtinPluginInfo (row.nameKey))
        {
            if (d.vendor.empty())
                ++tally.catalogueVendors[entry->vendor];
            if (!entry->kind.empty() && entry->kind != "other" && vendorsMatch (d.vendor, entry->vendor))
                ++tally.categories[entry->kind];
        }
        tally.formats.insert (d.format);
        model.deviceIds[key].push_back (row.id);
    }

    // Reversed identity keys of every row, so that "another key holds this identity followed by |"
    // is a prefix range of the reversed texts.
    std::map<std::string, std::vector<const std::string*>> reversedIdentities;
    for (const auto& entry : tallies)
        for (auto piece : identityKeysOf (entry.first))
        {
            std::reverse (piece.begin(), piece.end());
            reversedIdentities[piece].push_back (&entry.first);
        }
    const auto sharesIdentity = [&] (const std::string& key)
    {
        for (auto piece : identityKeysOf (key))
        {
            std::reverse (piece.begin(), piece.end());
            for (auto it = reversedIdentities.lower_bound (piece);
                 it != reversedIdentities.end() && it->first.compare (0, piece.size(), piece) == 0; ++it)
                for (const auto* owner : it->second)
                    if (*owner != key)
                        return true;
        }
        return false;
    };

    const auto earliest = earliestInstallTime();
    model.rows.reserve (tallies.size());
    for (const auto& [key, tally] : tallies)
    {
        PluginOverviewRow row;
        row.key = key;
        if (const auto name = names.find (key); name != names.end())
            row.name = utf8 (name->second);
        row.vendor = utf8 (!tally.vendors.empty() ? mostCounted (tally.vendors) : mostCounted (tally.catalogueVendors));
        row.category = utf8 (soleMostCounted (tally.categories));
        for (const auto& [id, label] : formatLabels)
            if (tally.formats.count (id) != 0)
                row.formats.push_back (label);
        for (const auto i : tally.devices)
            if (devices[i].device.format == "unknown" && devices[i].device.pluginId.rfind ("aax:", 0) == 0
                && std::find (row.formats.begin(), row.formats.end(), "AAX") == row.formats.end())
                row.formats.push_back ("AAX");
        row.projects = (std::int32_t) tally.projects.size();
        row.tracks = (std::int32_t) tally.tracks.size();
        row.unknownProjects = (std::int32_t) tally.unknownProjects.size();
        row.installState = installStateOf (tally, installCodes);
        for (const auto i : tally.devices)
        {
            const auto& role = devices[i].device.role;
            row.usedAsInstrument = row.usedAsInstrument || (role && *role == "instrument");
            row.usedAsEffect = row.usedAsEffect || (role && (*role == "audioFX" || *role == "noteFX"));
            if (i < installedFiles.size())
                for (const auto& path : installedFiles[i])
                    if (std::find (row.installedFiles.begin(), row.installedFiles.end(), path) == row.installedFiles.end())
                        row.installedFiles.push_back (path);
        }

        if (installed != nullptr && !row.installedFiles.empty())
        {
            std::vector<juce::File> files;
            for (const auto& path : row.installedFiles)
                if (juce::File::isAbsolutePath (utf8 (path)))
                    files.emplace_back (utf8 (path));
            std::set<std::string> collected;
            std::set<juce::String> taken;
            for (const auto& plugin : installed->entries)
            {
                if (!juce::File::isAbsolutePath (utf8 (plugin.path)))
                    continue;
                const juce::File file (utf8 (plugin.path));
                if (std::find (files.begin(), files.end(), file) == files.end())
                    continue;
                if (row.installState == 2)
                    collected.insert (plugin.format);
                if (!taken.insert (file.getFullPathName()).second)
                    continue;
                const auto created = file.getCreationTime().toMilliseconds();
                if (created != 0 && created >= earliest && (!row.installedTimeKnown || created > row.installedTime))
                {
                    row.installedTime = created;
                    row.installedTimeKnown = true;
                }
            }
            if (row.installState == 2)
                for (const auto& [id, label] : formatLabels)
                    if (collected.count (id) != 0)
                        row.installedFormats.push_back (label);
        }

        if (const auto newest = projectDateOf (tally.projects, projectRows, true); newest.known)
        {
            row.newestYear = newest.year;
            row.newestYearKnown = true;
        }
        for (const auto projectId : tally.projects)
        {
            const auto* project = projectRowOf (projectRows, projectId);
            if (project == nullptr)
                continue;
            PluginProjectUse use;
            use.format = utf8 (project->sourceFormat);
            use.name = project->displayName;
            use.applicationVersion = utf8 (project->applicationVersion);
            use.projectId = projectId;
            if (const auto date = projectDateOf ({projectId}, projectRows, true); date.known)
            {
                use.year = date.year;
                use.yearKnown = true;
            }
            if (const auto uid = projectUids.find (projectId); uid != projectUids.end())
                use.uid = utf8 (uid->second);
            row.uses.push_back (std::move (use));
        }
        std::stable_sort (row.uses.begin(), row.uses.end(), [] (const PluginProjectUse& a, const PluginProjectUse& b)
        {
            if (a.yearKnown != b.yearKnown)
                return a.yearKnown;
            if (a.yearKnown && a.year != b.year)
                return a.year > b.year;
            return a.name.compareIgnoreCase (b.name) < 0;
        });

        row.distinct = !hasNumberSuffix (key) && !sharesIdentity (key);
        if (installed != nullptr && (row.installState == 3 || row.installState == 4))
        {
            const auto& first = devices[tally.devices.front()].device;
            for (const auto& name : similarInstalledNames (*installed, pluginBundleName (first.name), row.vendor.toStdString()))
                row.similarNames.push_back (utf8 (name));
        }
        model.rows.push_back (std::move (row));
    }
    return model;
}

} // namespace sarnik
