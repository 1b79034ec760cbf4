/*
 * Folds the device rows of a library into one row per plugin key. A first pass gathers the devices
 * of a key in a Tally, whose lists are then sorted and freed of repeats before their sizes serve
 * as counts. Lookup tables for installed files, identities and project facts are prepared next. A
 * second pass goes through the tallies in key order and fills each row from the devices first,
 * then from the installed plugins, then from the projects. Device indexes link the parallel inputs
 * throughout, so the order of the inputs must not change in between.
 */
#include "App/PluginOverview/PluginOverviewModel.h"

#include "App/FilterStudio/StudioDates.h"
#include "App/ProjectDetail/PluginGroups.h"
#include "Core/Plugins/PluginCatalogue.h"
#include "Core/Plugins/PluginIdentity.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

namespace sarnik
{
namespace
{
// Format id and shown label. The order here is the order of the labels in a row.
constexpr std::pair<const char*, const char*> formatLabels[] = {
    {"vst3", "VST3"}, {"vst2", "VST2"}, {"au", "AU"}, {"clap", "CLAP"}, {"aax", "AAX"}};

// Decodes explicitly as UTF-8 and passes the length, so the text need not end in a zero.
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** Sorted and without repeats once the devices are all in. */
template <typename T> void makeSet (std::vector<T>& values)
{
    // std::unique removes only neighbouring repeats, so the sort must come first: {3, 1, 3}
    // becomes {1, 3}.
    std::sort (values.begin(), values.end());
    values.erase (std::unique (values.begin(), values.end()), values.end());
}

// What the devices of one plugin key add up to. It holds no row texts yet; those are chosen once
// all devices are counted.
struct Tally
{
    // Indexes into the device rows, in input order; they also index the install codes and the
    // installed files.
    std::vector<std::size_t> devices;
    // Vectors that become sets at the end: far cheaper than trees for a library's devices.
    std::vector<std::int64_t> projects;
    // Project id and track id together, so equal track ids in two projects count as two tracks.
    std::vector<std::pair<std::int64_t, std::int64_t>> tracks;
    // Projects with at least one device whose install code is none of 0, 1 and 2.
    std::vector<std::int64_t> unknownProjects;
    // Makers named by the devices, makers from the catalogue for devices that name none, and
    // catalogue kinds, each with its number of devices.
    std::map<std::string, int> vendors, catalogueVendors, categories;
    std::vector<std::string> formats;
    /** The catalogue entry of the last name key looked up; a plugin's devices mostly share it. */
    std::string lastNameKey;
    // Not owned. Null is also the answer for a name the catalogue does not know, so "looked" tells
    // that apart from no lookup yet.
    const PluginCatalogueEntry* lastEntry = nullptr;
    bool looked = false;

    // Must run before the sizes are read as counts: projects met as 5, 6, 5 are held as three
    // entries until this leaves two.
    void finish()
    {
        makeSet (projects);
        makeSet (tracks);
        makeSet (unknownProjects);
        makeSet (formats);
    }

    // A plain search, so it works while the list is still unsorted and being filled.
    bool hasFormat (const char* format) const
    {
        return std::find (formats.begin(), formats.end(), format) != formats.end();
    }
};

// A device without a maker accepts the catalogue's. Otherwise the comparison keys decide, so "Foo
// Ltd" matches "FOO".
bool vendorsMatch (const std::string& deviceVendor, const std::string& catalogueVendor)
{
    return deviceVendor.empty() || vendorKey (deviceVendor) == vendorKey (catalogueVendor);
}

/** The most counted text, the first in byte order among equal counts; empty for none. */
std::string mostCounted (const std::map<std::string, int>& counts)
{
    const std::pair<const std::string, int>* best = nullptr;
    // The map runs in byte order and only a higher count replaces the best, so {"A": 2, "B": 2}
    // gives "A".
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
        // A new highest count starts the tie count again: {"delay": 2, "eq": 2} gives an empty
        // text, {"delay": 2, "eq": 3} gives "eq".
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

// Sums up the device codes 0 installed, 1 other format, 2 missing and anything else unknown.
// Missing beside a found device gives 4, so {0, 2} is partly installed; {0, 1} gives 2, {0} gives
// 1 and {2} gives 3. Unknown codes count only when there is nothing else: {0, 3} is still 1.
std::int32_t installStateOf (const Tally& tally, const std::vector<int>& codes)
{
    bool a = false, b = false, c = false;
    for (const auto i : tally.devices)
    {
        // A device without a code counts as unknown.
        const int code = i < codes.size() ? codes[i] : 3;
        a = a || code == 0;
        b = b || code == 1;
        c = c || code == 2;
    }
    if (a || b)
        return c ? 4 : (b ? 2 : 1);
    return c ? 3 : 0;
}

// The non-empty pieces that are closed by a bar. Text after the last bar is no identity: "a|b|#2"
// gives "a" and "b".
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

// A binary search, so the rows must be ordered by id. The result points into the given rows, or is
// null when the project is not among them.
const ProjectInfoRow* projectRowOf (const std::vector<ProjectInfoRow>& rows, std::int64_t id)
{
    const auto row = std::lower_bound (rows.begin(), rows.end(), id,
                                       [] (const ProjectInfoRow& r, std::int64_t v) { return r.id < v; });
    return row != rows.end() && row->id == id ? &*row : nullptr;
}

// The start of 1990 in local time; months count from 0. File times before it are not taken as
// install times.
std::int64_t earliestInstallTime()
{
    return juce::Time (1990, 0, 1, 0, 0, 0, 0, true).toMilliseconds();
}
} // namespace

// Joins the words without separators: "Foo-Bar Co. Ltd" gives "foobar". Bytes outside ASCII
// letters and digits end a word, so a name without any of these gives an empty key.
std::string vendorKey (const std::string& vendor)
{
    static const std::set<std::string> companyForms = {"gmbh", "inc", "llc", "ltd", "co", "ag", "sro"};
    std::string key, word;
    // Closes the current word. It also has to run after the loop, or the last word would be lost.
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

// "x|foo#12" and "x|#2" have a number suffix; "x#2" has no bar, "x|#" has no digits and "x#2|" has
// its hash before the last bar.
bool hasNumberSuffix (const std::string& groupKey)
{
    const auto hash = groupKey.rfind ('#');
    const auto bar = groupKey.rfind ('|');
    if (hash == std::string::npos || bar == std::string::npos || hash < bar || hash + 1 == groupKey.size())
        return false;
    return std::all_of (groupKey.begin() + (std::ptrdiff_t) hash + 1, groupKey.end(),
                        [] (char c) { return c >= '0' && c <= '9'; });
}

// Devices beyond the end of deviceKeys are ignored, and shorter code or file lists leave those
// devices without an answer. "installed" may be null; then files are still listed, but dates,
// declared kinds and similar names stay empty.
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

    // Devices of one plugin mostly come in runs, so the last key's tally is tried first.
    std::unordered_map<std::string, std::size_t> tallyIndex;
    // Addressed by index and not by pointer, because the list moves its tallies when it grows.
    std::vector<std::pair<std::string, Tally>> tallyList;
    // Points into deviceKeys, which stays unchanged, so it remains valid over the whole loop.
    const std::string* lastKey = nullptr;
    std::size_t lastTally = 0;
    for (std::size_t i = 0; i < devices.size() && i < deviceKeys.size(); ++i)
    {
        const auto& key = deviceKeys[i];
        // A device without a key belongs to no row.
        if (key.empty())
            continue;
        const auto& row = devices[i];
        const auto& d = row.device;
        if (lastKey == nullptr || *lastKey != key)
        {
            // The size is the index a new tally will get; for a known key the stored index is
            // kept.
            const auto [found, added] = tallyIndex.try_emplace (key, tallyList.size());
            if (added)
                tallyList.emplace_back (key, Tally());
            lastKey = &key;
            lastTally = found->second;
        }
        // Taken only after the list may have grown, and valid until the next device.
        auto& tally = tallyList[lastTally].second;
        tally.devices.push_back (i);
        // Drops direct repeats only, to keep the list short; finish() removes the rest.
        if (tally.projects.empty() || tally.projects.back() != row.projectId)
            tally.projects.push_back (row.projectId);
        // A device without a track counts for its project but not for the tracks.
        if (row.trackId)
            tally.tracks.emplace_back (row.projectId, *row.trackId);
        const int code = i < installCodes.size() ? installCodes[i] : 3;
        // The same reading of codes as in installStateOf, so a missing code makes the project
        // unknown here too.
        if (code != 0 && code != 1 && code != 2)
            if (tally.unknownProjects.empty() || tally.unknownProjects.back() != row.projectId)
                tally.unknownProjects.push_back (row.projectId);
        if (!d.vendor.empty())
            ++tally.vendors[d.vendor];
        // The catalogue is asked again only when the name key differs from the tally's last one.
        if (!tally.looked || tally.lastNameKey != row.nameKey)
        {
            tally.lastNameKey = row.nameKey;
            tally.lastEntry = builtinPluginInfo (row.nameKey);
            tally.looked = true;
        }
        if (const auto* entry = tally.lastEntry)
        {
            if (d.vendor.empty())
                ++tally.catalogueVendors[entry->vendor];
            // The kind counts only when the makers agree, so a plugin of the same name from
            // another maker does not lend its kind. "other" gives no vote.
            if (!entry->kind.empty() && entry->kind != "other" && vendorsMatch (d.vendor, entry->vendor))
                ++tally.categories[entry->kind];
        }
        if (!tally.hasFormat (d.format.c_str()))
            tally.formats.push_back (d.format);
    }
    for (auto& entry : tallyList)
        entry.second.finish();
    // Gives the rows their byte order and lets the map below be filled at its end. The map points
    // into this list, which must not change from here on.
    std::sort (tallyList.begin(), tallyList.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    std::map<std::string, const Tally*> tallies;
    for (const auto& [key, tally] : tallyList)
    {
        tallies.emplace_hint (tallies.end(), key, &tally);
        auto& ids = model.deviceIds[key];
        ids.reserve (tally.devices.size());
        for (const auto i : tally.devices)
            ids.push_back (devices[i].id);
    }

    // Installed plugins by the full path of their file, each with its place in the list.
    std::unordered_map<std::string, std::vector<std::size_t>> installedByPath;
    // Relative paths are left out, as juce::File needs absolute ones. The full path name is the
    // key here and in the later lookup. Several plugins can share one file, so a path keeps a
    // list.
    if (installed != nullptr)
        for (std::size_t e = 0; e < installed->entries.size(); ++e)
            if (const auto path = utf8 (installed->entries[e].path); juce::File::isAbsolutePath (path))
                installedByPath[juce::File (path).getFullPathName().toStdString()].push_back (e);

    // Reversed identity keys of every row, so that "another key holds this identity followed by |"
    // is a prefix range of the reversed texts.
    std::map<std::string, std::vector<const std::string*>> reversedIdentities;
    for (const auto& entry : tallies)
        for (auto piece : identityKeysOf (entry.first))
        {
            std::reverse (piece.begin(), piece.end());
            reversedIdentities[piece].push_back (&entry.first);
        }
    // True when another key has an identity that ends in one of this key's. "foo" is found in
    // "x:foo", because reversed "oof" begins "oof:x".
    const auto sharesIdentity = [&] (const std::string& key)
    {
        for (auto piece : identityKeysOf (key))
        {
            std::reverse (piece.begin(), piece.end());
            // Texts with the same beginning lie side by side in the map, so the walk starts at the
            // first and stops at the first that differs.
            for (auto it = reversedIdentities.lower_bound (piece);
                 it != reversedIdentities.end() && it->first.compare (0, piece.size(), piece) == 0; ++it)
                for (const auto* owner : it->second)
                    if (*owner != key)
                        return true;
        }
        return false;
    };

    // Each project's date and use once: the local time conversions behind the dates and the
    // texts of the use would otherwise be made again for every plugin of the project.
    struct ProjectFacts
    {
        ProjectDate date;
        // Empty when the project has no row; its plugin still counts the project.
        std::optional<PluginProjectUse> use;
    };
    std::unordered_map<std::int64_t, ProjectFacts> projectFacts;
    // Fills the facts on first demand. An unordered_map keeps its elements in place when it grows,
    // so the returned references, and pointers to their dates, stay valid while more projects are
    // added.
    const auto factsOf = [&] (std::int64_t projectId) -> const ProjectFacts&
    {
        auto [found, added] = projectFacts.try_emplace (projectId);
        if (added)
        {
            auto& facts = found->second;
            facts.date = projectDateOf ({projectId}, projectRows, true);
            if (const auto* project = projectRowOf (projectRows, projectId))
            {
                PluginProjectUse use;
                use.format = utf8 (project->sourceFormat);
                use.name = project->displayName;
                use.applicationVersion = utf8 (project->applicationVersion);
                use.projectId = projectId;
                use.year = facts.date.known ? facts.date.year : 0;
                use.yearKnown = facts.date.known;
                // A project without a uid is still listed, with an empty one.
                if (const auto uid = projectUids.find (projectId); uid != projectUids.end())
                    use.uid = utf8 (uid->second);
                facts.use = std::move (use);
            }
        }
        return found->second;
    };

    const auto earliest = earliestInstallTime();
    model.rows.reserve (tallies.size());
    for (const auto& [key, tallyPointer] : tallies)
    {
        const auto& tally = *tallyPointer;
        PluginOverviewRow row;
        row.key = key;
        if (const auto name = names.find (key); name != names.end())
            row.name = utf8 (name->second);
        // A maker named by the projects wins whatever the counts: one device naming "A" beats nine
        // catalogue votes for "B".
        row.vendor = utf8 (!tally.vendors.empty() ? mostCounted (tally.vendors) : mostCounted (tally.catalogueVendors));
        // Two kinds with equal votes leave the category empty rather than choosing one.
        row.category = utf8 (soleMostCounted (tally.categories));
        // Walking the labels, not the tally, gives the fixed order; a format without a label is
        // not shown here.
        for (const auto& [id, label] : formatLabels)
            if (tally.hasFormat (id))
                row.formats.push_back (label);
        // Devices of unknown format can still show by their id that they are AAX. That label is
        // the last in the table, so adding it at the end keeps the order.
        for (const auto i : tally.devices)
            if (devices[i].device.format == "unknown" && devices[i].device.pluginId.rfind ("aax:", 0) == 0
                && std::find (row.formats.begin(), row.formats.end(), "AAX") == row.formats.end())
                row.formats.push_back ("AAX");
        row.projects = (std::int32_t) tally.projects.size();
        row.tracks = (std::int32_t) tally.tracks.size();
        row.unknownProjects = (std::int32_t) tally.unknownProjects.size();
        row.installState = installStateOf (tally, installCodes);
        // The two roles are set independently, so a plugin used both ways has both. Installed
        // files are kept once each, in the order met.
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
            // Places in the installed list. The set takes a plugin once even if two paths lead to
            // it, and visits the plugins in list order, which settles whose failure comes first.
            std::set<std::size_t> matched;
            for (const auto& path : row.installedFiles)
                if (juce::File::isAbsolutePath (utf8 (path)))
                    if (const auto found = installedByPath.find (juce::File (utf8 (path)).getFullPathName().toStdString());
                        found != installedByPath.end())
                        matched.insert (found->second.begin(), found->second.end());
            // "collected" holds the installed formats for state 2, "taken" the files whose
            // creation time was already read.
            std::set<std::string> collected, taken;
            std::map<std::string, int> installedVendors, declaredKinds, declaredRoles;
            for (const auto e : matched)
            {
                const auto& plugin = installed->entries[e];
                if (!plugin.vendor.empty())
                    ++installedVendors[plugin.vendor];
                if (!plugin.declaredKind.empty())
                    ++declaredKinds[plugin.declaredKind];
                if (const auto kind = installedPluginKind (plugin); kind != PluginKind::unknown)
                    ++declaredRoles[kind == PluginKind::instrument ? "instrument" : kind == PluginKind::effect ? "effect" : "other"];
                // Stays empty until a plugin brings a failure text; later ones do not replace it.
                if (row.installedFailure.empty())
                    row.installedFailure = plugin.answerFailure;
                if (row.installState == 2)
                    collected.insert (plugin.format);
                const juce::File file (utf8 (plugin.path));
                // Plugins sharing a file each count for maker, kind and role above, but the file's
                // time is read once. Moving this test up would lose their votes.
                if (!taken.insert (file.getFullPathName().toStdString()).second)
                    continue;
                const auto created = file.getCreationTime().toMilliseconds();
                // The latest creation time wins: files from 2019 and 2023 give 2023.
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
            // Neither the projects nor the catalogue name a maker: the installed plugin's own does.
            if (row.vendor.isEmpty() && !installedVendors.empty())
                row.vendor = utf8 (mostCounted (installedVendors));
            // Where the catalogue knows no kind, the installed plugin's own word is taken.
            if (row.category.isEmpty())
                row.category = utf8 (soleMostCounted (declaredKinds));
            // One vote per matched plugin; an instrument and an effect with equal votes give an
            // empty text and so role 0.
            const auto role = soleMostCounted (declaredRoles);
            row.installedRole = role == "instrument" ? 1 : role == "effect" ? 2 : role == "other" ? 3 : 0;
        }

        // The newest date as projectDateOf picks it over the set: the first of the latest in id order.
        const ProjectDate* newest = nullptr;
        row.uses.reserve (tally.projects.size());
        // finish() left the ids ascending, so with equal dates the strict comparison below keeps
        // the project with the lowest id.
        for (const auto projectId : tally.projects)
        {
            const auto& facts = factsOf (projectId);
            if (facts.date.known && (newest == nullptr || facts.date.dateMs > newest->dateMs))
                newest = &facts.date;
            if (facts.use)
                row.uses.push_back (*facts.use);
        }
        if (newest != nullptr)
        {
            row.newestYear = newest->year;
            row.newestYearKnown = true;
        }
        // Stable, so uses with the same year and name stay in id order. Years are compared only
        // when both are known: 2024, 2021, then the unknown ones.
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
            // A tally is made only together with its first device, so front() exists. The maker
            // may by now come from the catalogue.
            const auto& first = devices[tally.devices.front()].device;
            for (const auto& name : similarInstalledNames (*installed, pluginBundleName (first.name), row.vendor.toStdString()))
                row.similarNames.push_back (utf8 (name));
        }
        model.rows.push_back (std::move (row));
    }
    return model;
}

} // namespace sarnik
