#include "App/Export/ExportScopes.h"

#include "App/Content/Library/DawNames.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace sarnik
{
std::vector<int> ExportScopeSet::counts() const
{
    std::vector<int> result;
    for (const auto& scope : scopes)
        result.push_back ((int) scope.entries.size());
    return result;
}

juce::StringArray ExportScopeSet::names() const
{
    juce::StringArray result;
    for (const auto& scope : scopes)
        result.add (scope.name);
    return result;
}

namespace
{
bool liesInside (const juce::String& path, const juce::String& folder)
{
    if (path.isEmpty() || folder.isEmpty() || !juce::File::isAbsolutePath (path) || !juce::File::isAbsolutePath (folder))
        return false;
    return juce::File (path).isAChildOf (juce::File (folder));
}
} // namespace

ExportScopeSet buildExportScopes (const ProjectRowSet& rows, const ExportScopeRequest& request,
                                  const ExportMasterLookup& masterOf)
{
    auto projectKey = request.projectKey;
    auto folder = request.folderPath;
    const bool noArguments = projectKey.isEmpty() && folder.isEmpty() && request.projectKeys.isEmpty();
    if (noArguments)
    {
        projectKey = request.detailVisible ? request.detailKey : request.tableCurrentKey;
        if (projectKey.isEmpty() && request.filterFolder.isNotEmpty())
            folder = request.filterFolder;
    }

    std::vector<ExportScopeEntry> all, thisProject, inFolder, selected;
    const auto& loaded = rows.loadedRows();
    const auto& facts = rows.sortKeys();
    for (const auto index : rows.visibleIndex())
    {
        const auto& row = loaded[(size_t) index];
        // The row's own id: a look-up by key per row would make the scopes quadratic.
        ExportScopeEntry entry { row.key, masterOf ? masterOf (row.key) : juce::String(),
                                 (size_t) index < facts.size() ? facts[(size_t) index].id : 0 };
        if (projectKey.isNotEmpty() && row.key == projectKey)
            thisProject.push_back (entry);
        if (folder.isNotEmpty() && liesInside (row.path, folder))
            inFolder.push_back (entry);
        all.push_back (std::move (entry));
    }
    const auto& selection = request.projectKeys.isEmpty() ? request.tableSelection : request.projectKeys;
    const std::set<juce::String> chosenKeys (selection.begin(), selection.end());
    for (const auto& entry : all)
        if (chosenKeys.count (entry.key) != 0)
            selected.push_back (entry);

    ExportScopeSet set;
    const auto folderName = folder.isNotEmpty() ? juce::File (folder).getFileName() : juce::String();
    set.folderName = folderName;
    if (!thisProject.empty())
    {
        set.thisIndex = (int) set.scopes.size();
        set.scopes.push_back ({ TRANS ("This project"), thisProject });
    }
    if (selected.size() > 1)
    {
        set.selectedIndex = (int) set.scopes.size();
        set.scopes.push_back ({ TRANS ("Selected"), selected });
    }
    if (!inFolder.empty())
    {
        set.folderIndex = (int) set.scopes.size();
        set.scopes.push_back ({ TRANS ("Folder: NAME").replace ("NAME", folderName), inFolder });
    }
    set.allIndex = (int) set.scopes.size();
    set.scopes.push_back ({ TRANS ("All projects"), all });

    const auto ruleL = [&]
    {
        if (set.selectedIndex < 0 || request.projectKey.isNotEmpty() || request.folderPath.isNotEmpty()
            || (request.projectKeys.isEmpty() && request.detailVisible))
            return set.thisIndex >= 0 ? set.thisIndex : set.allIndex;
        return set.selectedIndex;
    };
    if (!request.projectKeys.isEmpty() && selected.size() == all.size())
        set.defaultIndex = set.allIndex;
    else if (projectKey.isEmpty())
    {
        if (folder.isNotEmpty() && set.folderIndex >= 0)
            set.defaultIndex = set.folderIndex;
        else if (selected.size() >= 2)
            set.defaultIndex = set.thisIndex >= 0 ? set.thisIndex : 0;
        else
            set.defaultIndex = ruleL();
    }
    else
        set.defaultIndex = ruleL();
    return set;
}

juce::String exportCountText (const ExportScopeSet& set, int scopeIndex, int count)
{
    const auto number = juce::String (count);
    if (scopeIndex == set.allIndex)
        return TRANS ("COUNT projects in the library").replace ("COUNT", number);
    if (scopeIndex == set.folderIndex)
        return TRANS ("COUNT projects in folder NAME").replace ("COUNT", number).replace ("NAME", set.folderName);
    return TRANS ("COUNT selected projects").replace ("COUNT", number);
}

juce::String projectTempoText (const ProjectRow& row)
{
    juce::String text;
    if (row.tempoText.isNotEmpty())
        text = row.tempoText + " BPM";
    if (row.timeSigText.isNotEmpty())
        text += (text.isNotEmpty() ? ", " : "") + row.timeSigText;
    return text;
}

juce::String exportProjectName (const ProjectRowSet& rows, const juce::String& key)
{
    if (const auto row = rows.findByKey (key))
        return row->name;
    return TRANS ("Project");
}

juce::String exportPanelSummary (const ProjectRowSet& rows, const std::vector<ExportScopeEntry>& chosen)
{
    std::set<juce::String> keys;
    for (const auto& entry : chosen)
        keys.insert (entry.key);
    std::vector<std::pair<juce::String, int>> pairs;
    for (const auto& [format, count] : rows.formatCounts (keys))
        if (format.isNotEmpty() && count > 0)
            pairs.emplace_back (dawDisplayName (format), count);
    std::stable_sort (pairs.begin(), pairs.end(), [] (const auto& a, const auto& b)
                      { return a.second != b.second ? a.second > b.second
                                                    : std::strcmp (a.first.toRawUTF8(), b.first.toRawUTF8()) < 0; });
    if (chosen.size() == 1)
    {
        juce::StringArray parts;
        const auto row = rows.findByKey (chosen.front().key);
        parts.add (row ? row->name : TRANS ("Project"));
        if (!pairs.empty())
            parts.add (pairs.front().first);
        if (row && projectTempoText (*row).isNotEmpty())
            parts.add (projectTempoText (*row));
        return parts.joinIntoString (", ");
    }
    auto text = TRANS ("COUNT projects").replace ("COUNT", juce::String ((int) chosen.size()));
    if (pairs.empty())
        return text;
    juce::StringArray list;
    for (size_t i = 0; i < pairs.size() && i < 3; ++i)
        list.add (pairs[i].first + " " + juce::String (pairs[i].second));
    if (pairs.size() > 3)
        list.add ("...");
    return text + ": " + list.joinIntoString (", ");
}

juce::String exportProjectLine (const ProjectRowSet& rows, const std::vector<ExportScopeEntry>& chosen,
                                const juce::String& defaultText)
{
    if (chosen.size() != 1)
        return defaultText;
    const auto row = rows.findByKey (chosen.front().key);
    if (!row)
        return TRANS ("Project");
    const auto extra = projectTempoText (*row);
    return extra.isEmpty() ? row->name : row->name + ", " + extra;
}

std::vector<ExportOptionRow> buildExportOptionRows (int targetId, const SingleProjectFacts& facts, bool severalProjects)
{
    const int target = (targetId >= 1 && targetId <= 5) ? targetId : 0;
    const int tempoMode = !facts.hasTempoChanges ? 0 : (facts.tempoChangesKnown ? 1 : 2);
    const int count = facts.tempoChangesKnown ? facts.tempoChangeCount : -1;
    auto rows = exportOptionTexts (target, facts.sourceFormat, tempoMode, count, facts.fitsFlStudio, severalProjects);
    for (auto& row : rows)
        if (row.kind != 0 && row.kind != 1)
            row.kind = 2;
    return rows;
}

PreparedRunAction preparedRunActionFor (int targetId, const std::vector<ExportScopeEntry>& chosen)
{
    if (targetId == 0)
        return PreparedRunAction::keep;
    if (chosen.size() == 1 && chosen.front().projectId != 0)
        return PreparedRunAction::rebuild;
    return PreparedRunAction::drop;
}

juce::String missingRunReason (int targetId, const std::vector<ExportScopeEntry>& chosen, bool hasPreparedRun)
{
    if (targetId == 0 || chosen.size() != 1 || hasPreparedRun)
        return {};
    if (chosen.front().projectId == 0)
        return TRANS ("This project is not stored in the library yet, so it cannot be exported. Read its folder "
                      "again and try once more.");
    return TRANS ("The export could not be prepared. Choose the target again and try once more.");
}
} // namespace sarnik
