// The studio controller's filter panel: the plugin filter and the facet counts.

#include "App/FilterStudio/FilterStudioController.h"

#include "App/FilterStudio/StudioDates.h"
#include "App/FilterStudio/StudioControllerTexts.h"
#include "App/FilterStudio/StudioPlaces.h"
#include "App/FilterStudio/StudioTexts.h"
#include "App/ProjectDetail/CalcTexts.h"
#include "App/ProjectDetail/DetailTexts.h"
#include "App/ProjectDetail/InstalledPlugins.h"
#include "App/ProjectDetail/PluginGroups.h"
#include "App/ProjectDetail/PluginDetailText.h"
#include "App/ProjectDetail/SampleTexts.h"
#include "App/Shell/KeyDisplay.h"
#include "Audio/ClipProgrammeBuilder.h"
#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Sound/WaveCache.h"
#include "Core/Database/FullTextSearch.h"
#include "Core/Formats/NumberText.h"
#include "Core/Media/ProjectMedia.h"
#include "Core/Model/CalcVersions.h"
#include "Core/Packets/NotesPacket.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
using namespace studiocontroller;

// ---------------------------------------------------------------------------
// Plugins.

void FilterStudioController::rebuildStudioPluginFilter()
{
    const auto start = shell.nowMs();
    // These empty containers stand in while there is no snapshot. They are static so that the
    // references bound below stay valid, and the filter entries are then built from no device
    // rows.
    static const std::vector<StudioDeviceRow> noDevices;
    static const std::map<std::int64_t, std::string> noFormats;
    const auto& devices = snapshot != nullptr ? snapshot->devices : noDevices;
    const auto& formats = snapshot != nullptr ? snapshot->projectFormats : noFormats;
    plugins = studioPluginFilterEntries (devices, shell.installedPlugins(), formats);

    // A reference, so mending the choice changes studioFilters.plugin itself, which the scope
    // below and the selected row in studioPluginFacets both read.
    auto& chosen = studioFilters.plugin;
    // Only data of the current load may mend a choice; an older one keeps it as it is.
    if (snapshot != nullptr && shownGen == studioGeneration && chosen.has_value()
        && plugins.entries.count (*chosen) == 0)
        chosen = resolvePluginFilterSelection (*chosen, plugins.keySets);

    // The view is told after the mend, so it shows the name that is really in force. No choice is
    // passed as empty text.
    if (auto* v = views())
        v->setPluginSelection (utf8 (chosen.value_or (std::string())), studioFilters.pluginRole,
                               studioFilters.pluginMissing);

    // A role or the missing flag makes the filter active even with no plugin chosen. The flag is
    // kept beside the scope because an empty scope alone could mean either no filter or a filter
    // that no project passes.
    const bool active = chosen.has_value() || studioFilters.pluginRole != 0 || studioFilters.pluginMissing;
    studioFilters.projectScope.clear();
    studioFilters.projectScopeActive = active;
    if (active)
    {
        if (chosen.has_value())
        {
            // A chosen plugin that has no entry leaves the scope empty while projectScopeActive
            // stays true.
            if (const auto found = plugins.entries.find (*chosen); found != plugins.entries.end())
                collectPluginFilterProjects (found->second, studioFilters.pluginRole, studioFilters.pluginMissing,
                                             studioFilters.projectScope);
        }
        else
        {
            // With no plugin chosen, the role and missing conditions apply to each entry in turn,
            // and their projects gather in the same scope.
            for (const auto& [id, entry] : plugins.entries)
                collectPluginFilterProjects (entry, studioFilters.pluginRole, studioFilters.pluginMissing,
                                             studioFilters.projectScope);
        }
    }
    logStudio ("plugin filters | rows " + juce::String ((juce::int64) devices.size()) + " | ms "
               + juce::String ((juce::int64) std::llround (shell.nowMs() - start)));
}

// Counts, for each entry of the plugin filter, the matching projects that also pass the role,
// missing and program filters, then hands the sorted rows to the view. The ids in matching must be
// in ascending order: the first and last are taken as the range, and the fallback is a binary
// search. The snapshot must be present, and plugins must already be filled by
// rebuildStudioPluginFilter.
void FilterStudioController::studioPluginFacets (const std::vector<std::int64_t>& matching)
{
    const auto start = shell.nowMs();
    std::vector<StudioPluginFacetRow> rows;
    // Each plugin asks about hundreds of projects: with ids close together (as the library
    // gives them) a flag per id answers, else a search in the list.
    std::vector<char> flags;
    const std::int64_t lowest = matching.empty() ? 0 : matching.front();
    // The table is built only while the id range stays in proportion to the matches. With 1000
    // matches the span must be below 16 * 1000 + 4096 = 20096, so a few far-apart ids cannot ask
    // for a huge allocation.
    if (!matching.empty() && matching.back() - lowest < 16 * (std::int64_t) matching.size() + 4096)
    {
        // A flag's index is the id minus the lowest id. For matches 100 and 103 there are four
        // flags: 1, 0, 0, 1.
        flags.assign ((std::size_t) (matching.back() - lowest + 1), 0);
        for (const auto project : matching)
            flags[(std::size_t) (project - lowest)] = 1;
    }
    const auto matches = [&] (std::int64_t project)
    {
        // Empty flags mean that no table was built. This includes an empty matching list, where
        // the search simply finds nothing.
        if (flags.empty())
            return std::binary_search (matching.begin(), matching.end(), project);
        // A plugin's projects can lie outside the range of the matches, so both ends are checked
        // before the flag is read.
        return project >= lowest && project - lowest < (std::int64_t) flags.size() && flags[(std::size_t) (project - lowest)] != 0;
    };
    const bool missingOnly = studioFilters.pluginMissing;
    // Points into studioFilters and is null without a program filter, so the filter must not
    // change during the count.
    const auto* program = studioFilters.program.has_value() ? &*studioFilters.program : nullptr;
    const auto& applications = snapshot->projectApplications;
    // The order's keys, made once per row rather than once per comparison.
    std::vector<std::pair<int, std::string>> keys;
    for (const auto& [id, entry] : plugins.entries)
    {
        int count = 0;
        // Most passes ask only which projects match: the flags answer from the flat list.
        const auto* list = flatPluginProjects (entry, studioFilters.pluginRole);
        // The flat list is read for its ids alone, so the missing and program conditions need the
        // slower walk below. So does an entry without a flat list for this role, or a pass without
        // flags.
        if (list != nullptr && !flags.empty() && !missingOnly && program == nullptr)
        {
            const auto* flagged = flags.data();
            const auto places = (std::uint64_t) flags.size();
            // One unsigned comparison checks both ends: with lowest 100, project 98 gives -2,
            // which wraps to a huge number and fails. The flag is read only after that check, and
            // a hit adds 1.
            for (const auto project : list->ids)
                count += (std::uint64_t) (project - lowest) < places && flagged[project - lowest] != 0;
        }
        else
            forEachPluginProject (entry, studioFilters.pluginRole,
                                  [&] (std::int64_t project, bool missing)
                                  {
                                      if (!matches (project) || (missingOnly && !missing))
                                          return;
                                      if (program != nullptr)
                                      {
                                          // Under a program filter, a project with no recorded
                                          // application does not count.
                                          const auto app = applications.find (project);
                                          if (app == applications.end() || app->second != *program)
                                              return;
                                      }
                                      ++count;
                                  });
        StudioPluginFacetRow row;
        row.pluginName = utf8 (id);
        row.displayName = entry.name;
        row.secondText = entry.formatsText;
        row.countText = juce::String (count);
        row.selected = studioFilters.plugin.has_value() && *studioFilters.plugin == id;
        // A plugin without matches keeps its row and is marked empty instead of being left out.
        row.empty = count == 0;
        // The tooltip gets the size of the entry's whole project list, whatever the filters, next
        // to the filtered count.
        row.tooltip = pluginFacetLines.detailText (entry.detailText, (int) entry.allProjects.size(), count);
        // Pushed in step with rows, so keys[i] always describes rows[i]; the sort below relies on
        // it.
        keys.emplace_back (count, entry.name.toStdString());
        rows.push_back (std::move (row));
    }
    // Indices are sorted and the rows stay put, so the keys keep matching them. Counts 3 (B), 7
    // (A), 3 (A) give the order 1, 2, 0.
    std::vector<std::size_t> order (rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The larger count comes first, then the name in plain byte order. Rows equal in both keep the
    // order of the entries.
    std::stable_sort (order.begin(), order.end(),
                      [&keys] (std::size_t a, std::size_t b)
                      { return keys[a].first != keys[b].first ? keys[a].first > keys[b].first : keys[a].second < keys[b].second; });
    std::vector<StudioPluginFacetRow> sorted;
    sorted.reserve (rows.size());
    // Each index occurs once in the order, so no row is moved from twice.
    for (const auto i : order)
        sorted.push_back (std::move (rows[i]));
    if (auto* v = views())
        v->setPlugins (std::move (sorted));
    logStudio ("plugin counts | groups " + juce::String ((juce::int64) plugins.entries.size()) + " | ms "
               + juce::String ((juce::int64) std::llround (shell.nowMs() - start)));
}

// ---------------------------------------------------------------------------
// Facets.

void FilterStudioController::studioFacetTexts (const StudioFacetCounts& counts)
{
    studioPluginFacets (counts.matchingProjects);
    // A key that was not counted reads as 0, which lets fixed and chosen rows appear without a
    // match.
    auto countOf = [] (const auto& map, const auto& key) -> std::int64_t
    {
        const auto found = map.find (key);
        return found == map.end() ? 0 : found->second;
    };

    StudioFacetTexts texts;
    // All five bands are added even when their count is 0, because the tempo loop below uses the
    // band number as an index into this list.
    for (int band = 0; band < 5; ++band)
    {
        StudioTempoBandChoice choice;
        choice.band.label = tempoBandText (band);
        choice.band.countText = formatCount (countOf (counts.tempoBands, band));
        choice.band.selected = studioFilters.tempoBand.has_value() && *studioFilters.tempoBand == band;
        texts.tempoBands.push_back (std::move (choice));
    }
    // Keyed by number so that the tempos come out in numeric order; as text, "100" would sort
    // before "90". Texts that do not parse get no row.
    std::map<double, std::string> tempos;
    for (const auto& [text, count] : counts.tempos)
        if (const auto number = parseNumberText (text))
            tempos[*number] = text; // The map's text order leaves the later text.
    // The chosen tempo gets a row even when no match has it, so the selection stays visible.
    if (studioFilters.tempo.has_value())
        if (const auto text = formatNumberText (*studioFilters.tempo, true))
            tempos[*studioFilters.tempo] = *text;
    for (const auto& [number, text] : tempos)
    {
        StudioFilterChoice choice;
        choice.label = utf8 (text);
        choice.countText = formatCount (countOf (counts.tempos, text));
        choice.selected = studioFilters.tempo.has_value() && *studioFilters.tempo == number;
        // The clamp keeps the index inside the five bands made above: a class of -1 would go to
        // band 0, and 5 to band 4.
        texts.tempoBands[(std::size_t) juce::jlimit (0, 4, (int) tempoClass (number))].tempos.push_back (
            std::move (choice));
    }
    const auto knownTempo = snapshot->projectsWithKnownTempo;
    texts.tempoCoverage = knownTempo == 1 ? tr ("known for 1 project") : withCount ("known for COUNT projects", knownTempo);

    std::vector<std::string> keyNames;
    for (const auto& [name, count] : counts.keys)
        keyNames.push_back (name);
    // A chosen key without matches is still listed, with a count of 0. The check keeps it from
    // being listed twice.
    if (studioFilters.key.has_value() && counts.keys.count (*studioFilters.key) == 0)
        keyNames.push_back (*studioFilters.key);
    // Names that parse as keys come first, by tonic and with major before minor. The others follow
    // in text order.
    std::sort (keyNames.begin(), keyNames.end(),
               [] (const std::string& a, const std::string& b)
               {
                   const auto ka = parseKeyName (a), kb = parseKeyName (b);
                   if (ka.has_value() != kb.has_value())
                       return ka.has_value();
                   if (ka.has_value())
                   {
                       if (ka->tonic != kb->tonic)
                           return ka->tonic < kb->tonic;
                       if (ka->minor != kb->minor)
                           return !ka->minor;
                       // Two spellings of the same key must compare as equal both ways, since
                       // std::sort needs a strict ordering.
                       return false;
                   }
                   return a < b;
               });
    for (const auto& name : keyNames)
    {
        StudioFilterChoice choice;
        choice.label = keyDisplayText (utf8 (name));
        // The value keeps the stored name, which the filter is compared with, while the label is
        // only for display.
        choice.value = utf8 (name);
        choice.countText = formatCount (countOf (counts.keys, name));
        choice.selected = studioFilters.key.has_value() && *studioFilters.key == name;
        texts.keys.push_back (std::move (choice));
    }
    const auto clipsKnown = snapshot->clipsWithKnownKeyFit;
    // Mode 1 reports files, mode 2 both clips and files, and other modes clips. In mode 2 the
    // numbers go in after translation, so a translated text must keep the words CLIPS and FILES.
    // For 1 clip and 12 files the chosen text has no CLIPS, and that replacement does nothing.
    if (studioMode == 1)
        texts.keyCoverage = filesWithKnownKey == 1 ? tr ("known for 1 file")
                                                   : withCount ("known for COUNT files", filesWithKnownKey);
    else if (studioMode == 2)
        texts.keyCoverage = tr (clipsKnown == 1 ? (filesWithKnownKey == 1 ? "known for 1 clip and 1 file"
                                                                        : "known for 1 clip and FILES files")
                                : filesWithKnownKey == 1 ? "known for CLIPS clips and 1 file"
                                                         : "known for CLIPS clips and FILES files")
                                .replace ("CLIPS", formatCount (clipsKnown))
                                .replace ("FILES", formatCount (filesWithKnownKey));
    else
        texts.keyCoverage = clipsKnown == 1 ? tr ("known for 1 clip") : withCount ("known for COUNT clips", clipsKnown);

    auto formatOf = [this] (const std::string& application)
    {
        const auto found = snapshot->applicationFormats.find (application);
        return found == snapshot->applicationFormats.end() ? juce::String() : utf8 (found->second);
    };
    for (const auto& [name, count] : counts.programs)
    {
        // Projects counted under an empty program name get no row.
        if (name.empty())
            continue;
        StudioFilterChoice choice;
        choice.label = utf8 (name);
        choice.countText = formatCount (count);
        choice.selected = studioFilters.program.has_value() && *studioFilters.program == name;
        choice.value = formatOf (name);
        texts.programs.push_back (std::move (choice));
    }
    // A chosen program without matches is added at the end with a count of 0, so the list is then
    // sorted by label to put it in its place.
    if (studioFilters.program.has_value() && counts.programs.count (*studioFilters.program) == 0)
    {
        StudioFilterChoice choice;
        choice.label = utf8 (*studioFilters.program);
        choice.countText = "0";
        choice.selected = true;
        choice.value = formatOf (*studioFilters.program);
        texts.programs.push_back (std::move (choice));
        std::sort (texts.programs.begin(), texts.programs.end(),
                   [] (const StudioFilterChoice& a, const StudioFilterChoice& b)
                   { return a.label.toStdString() < b.label.toStdString(); });
    }
    texts.several.label = tr ("Only in 2+ projects");
    texts.several.countText = formatCount (countOf (counts.several, std::string ("yes")));
    texts.several.selected = studioFilters.several;
    texts.hideUnnamed.label = tr ("Hide unnamed clips");
    texts.hideUnnamed.countText = formatCount (counts.unnamed);
    texts.hideUnnamed.selected = studioFilters.hideUnnamed;

    if (auto* v = views())
    {
        // The texts are moved into the view and must not be read after this call.
        v->setFilters (std::move (texts));
        if (studioMode != 2)
            v->setTypeChoices (studioTypeSection (studioMode, studioFilters, counts));
    }
}
} // namespace sarnik
