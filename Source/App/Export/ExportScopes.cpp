/*
 * Sorts the shown projects into the scopes an export can cover, and gives the texts, options and
 * checks that go with a choice. buildExportScopes first settles which project, folder and
 * selection are meant, then walks the shown rows once to fill four scopes, and last puts them into
 * the set in the order of the list and picks the default. The indices in the set are positions in
 * scopes, with a negative one for a scope that is absent. The entries of a scope then serve the
 * summaries and the decision about a prepared run.
 */
#include "App/Export/ExportScopes.h"

#include "App/Content/Library/DawNames.h"
#include "App/ProjectView/HeadItems.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/FlStudio/FlWriter.h"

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
/** The folder's path with a separator at its end, empty when it is not absolute. */
juce::String folderPrefix (const juce::String& folder)
{
    if (folder.isEmpty() || !juce::File::isAbsolutePath (folder))
        return {};
    const auto full = juce::File (folder).getFullPathName();
    // The closing separator keeps "/Music" from taking in "/Musicals"; a root folder already has
    // one.
    return full.endsWithChar (juce::File::getSeparatorChar()) ? full : full + juce::File::getSeparatorString();
}

void add (ExportScope& scope, const ExportScopeEntry& entry, const juce::String& format)
{
    scope.entries.push_back (entry);
    // A row without a format is still an entry, so the format counts can add up to less than the
    // entries.
    if (format.isNotEmpty())
        ++scope.formats[format];
}

juce::String summaryOf (const ProjectRowSet& rows, const std::vector<ExportScopeEntry>& chosen,
                        const std::map<juce::String, int>& formats)
{
    std::vector<std::pair<juce::String, int>> pairs;
    for (const auto& [format, count] : formats)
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
    auto text = interfaceCountedText (TRANS ("COUNT projects"), chosen.size());
    if (pairs.empty())
        return text;
    juce::StringArray list;
    // Counts of 12, 7, 3 and 1 list the first three and end in "...".
    for (size_t i = 0; i < pairs.size() && i < 3; ++i)
        list.add (pairs[i].first + " " + juce::String (pairs[i].second));
    if (pairs.size() > 3)
        list.add ("...");
    return text + ": " + list.joinIntoString (", ");
}
} // namespace

ExportScopeSet buildExportScopes (const ProjectRowSet& rows, const ExportScopeRequest& request,
                                  const ExportMasterLookup& masterOf)
{
    auto projectKey = request.projectKey;
    auto folder = request.folderPath;
    const bool noArguments = projectKey.isEmpty() && folder.isEmpty() && request.projectKeys.isEmpty();
    // What is on the screen counts when the caller named nothing: the project of the open detail
    // view, or else the table's current row. The filter folder comes in when that key is empty.
    if (noArguments)
    {
        projectKey = request.detailVisible ? request.detailKey : request.tableCurrentKey;
        if (projectKey.isEmpty() && request.filterFolder.isNotEmpty())
            folder = request.filterFolder;
    }

    // Keys that cover every visible row are the library's own export, not a choice of rows:
    // "Selected" then counts the rows selected in the table.
    const auto& shown = request.shownRows ? *request.shownRows : rows.visibleIndex();
    const std::set<juce::String> givenKeys (request.projectKeys.begin(), request.projectKeys.end());
    // Given keys that are not shown do not matter, and with no rows shown any given key makes this
    // true.
    const bool wholeList = !givenKeys.empty()
                           && std::all_of (shown.begin(), shown.end(),
                                           [&] (const auto index)
                                           { return givenKeys.count (rows.loadedRows()[(size_t) index].key) != 0; });
    const auto& selection = givenKeys.empty() || wholeList ? request.tableSelection : request.projectKeys;
    const std::set<juce::String> chosenKeys (selection.begin(), selection.end());
    // The one row highlighted in the table is the project the library's export means.
    if (wholeList && request.tableSelection.size() == 1)
        projectKey = request.tableSelection[0];
    // A path prefix instead of a file per row: the library may hold many thousands.
    const auto prefix = folderPrefix (folder);

    ExportScope all { TRANS ("All projects"), {}, {} };
    ExportScope thisProject { TRANS ("This project"), {}, {} };
    ExportScope selected { TRANS ("Selected"), {}, {} };
    const auto folderName = folder.isNotEmpty() ? juce::File (folder).getFileName() : juce::String();
    ExportScope inFolder { TRANS ("Folder: NAME").replace ("NAME", folderName), {}, {} };
    const auto& loaded = rows.loadedRows();
    const auto& facts = rows.sortKeys();
    all.entries.reserve (shown.size());
    for (const auto index : shown)
    {
        const auto& row = loaded[(size_t) index];
        // The row's own id: a look-up by key per row would make the scopes quadratic.
        const ExportScopeEntry entry { row.key, masterOf ? masterOf (row.key) : juce::String(),
                                       (size_t) index < facts.size() ? facts[(size_t) index].id : 0 };
        // The scopes are filled from shown rows alone, so a project that is not shown leaves its
        // scope empty and that scope is not offered.
        if (projectKey.isNotEmpty() && row.key == projectKey)
            add (thisProject, entry, row.format);
        // Matching the start of the path takes in subfolders at any depth.
        if (prefix.isNotEmpty() && row.path.startsWith (prefix))
            add (inFolder, entry, row.format);
        if (!chosenKeys.empty() && chosenKeys.count (row.key) != 0)
            add (selected, entry, row.format);
        add (all, entry, row.format);
    }

    ExportScopeSet set;
    set.folderName = folderName;
    // Taken now because addSelected moves the entries out, after which the size would no longer
    // tell the number.
    const size_t selectedCount = selected.entries.size();
    // Rows the user selected are what they mean to export unless the caller named a project or folder.
    const bool selectionFirst = selectedCount > 1 && request.projectKey.isEmpty() && request.folderPath.isEmpty()
                                && !(request.projectKeys.isEmpty() && request.detailVisible);
    // May run once at most, since it empties selected; the two calls below have opposite
    // conditions. The index is read before the push, which makes it the position of the new scope.
    const auto addSelected = [&]
    {
        set.selectedIndex = (int) set.scopes.size();
        set.scopes.push_back (std::move (selected));
    };
    if (selectionFirst)
        addSelected();
    if (!thisProject.entries.empty())
    {
        set.thisIndex = (int) set.scopes.size();
        set.scopes.push_back (std::move (thisProject));
    }
    if (selectedCount > 1 && !selectionFirst)
        addSelected();
    if (!inFolder.entries.empty())
    {
        set.folderIndex = (int) set.scopes.size();
        set.scopes.push_back (std::move (inFolder));
    }
    // All is added even when it has no entries, so the set has at least one scope and allIndex is
    // valid.
    set.allIndex = (int) set.scopes.size();
    set.scopes.push_back (std::move (all));

    const auto ruleL = [&]
    {
        if (set.selectedIndex < 0 || request.projectKey.isNotEmpty() || request.folderPath.isNotEmpty()
            || (request.projectKeys.isEmpty() && request.detailVisible))
            return set.thisIndex >= 0 ? set.thisIndex : set.allIndex;
        return set.selectedIndex;
    };
    // With 3 shown rows selected in the table, no detail view and no arguments, Selected is scope
    // 0 and the default, This project follows if the table's current row is shown, and All comes
    // last.
    if (selectionFirst)
        set.defaultIndex = set.selectedIndex;
    else if (wholeList)
        set.defaultIndex = set.thisIndex >= 0 ? set.thisIndex : set.allIndex;
    else if (projectKey.isEmpty())
    {
        // Without a project key, This project is absent, so index 0 is the Selected scope when two
        // or more rows are selected.
        if (folder.isNotEmpty() && set.folderIndex >= 0)
            set.defaultIndex = set.folderIndex;
        else if (selectedCount >= 2)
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
    const bool one = count == 1;
    // This project has no wording of its own and reads as selected, like any index that is neither
    // All nor the folder.
    if (scopeIndex == set.allIndex)
        return one ? TRANS ("1 project in the library") : TRANS ("COUNT projects in the library").replace ("COUNT", number);
    if (scopeIndex == set.folderIndex)
        return (one ? TRANS ("1 project in folder NAME") : TRANS ("COUNT projects in folder NAME").replace ("COUNT", number))
            .replace ("NAME", set.folderName);
    return one ? TRANS ("1 selected project") : TRANS ("COUNT selected projects").replace ("COUNT", number);
}

juce::String projectTempoText (const ProjectRow& row)
{
    juce::String text;
    // "135 BPM varies": the unit goes with the number, as in the project's head. What is not
    // known is left out: a bare "unknown" after the name tells nothing.
    const auto unknown = TRANS ("unknown");
    if (row.tempoText.isNotEmpty() && row.tempoText != unknown)
        text = headTempoText (row.tempoText);
    if (row.timeSigText.isNotEmpty() && row.timeSigText != unknown)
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
    return summaryOf (rows, chosen, rows.formatCounts (keys));
}

juce::String exportScopeSummary (const ProjectRowSet& rows, const ExportScope& scope)
{
    // The format counts were gathered by add while the scope was filled, so no rows are gone
    // through again.
    return summaryOf (rows, scope.entries, scope.formats);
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

// Takes the project by value because the tempo rows are cut down in this copy, and the caller's
// project stays as it is.
SingleProjectFacts singleProjectFacts (Project project)
{
    // This comes before the flags and the count are read, so they describe the list as it is after
    // the dropping.
    if (tempoChangesKnown (project))
        dropUnchangingTempoRows (project);
    SingleProjectFacts facts;
    facts.hasTempoChanges = project.tempoAutomated || project.timeSigAutomated;
    facts.tempoChangesKnown = tempoChangesKnown (project);
    facts.tempoChangeCount = (int) project.tempoChanges.size();
    facts.fitsFlStudio = checkFlTempoRange (project);
    facts.sourceFormat = juce::String (project.sourceFormat);
    return facts;
}

std::vector<ExportOptionRow> buildExportOptionRows (int targetId, const SingleProjectFacts& facts, bool severalProjects,
                                                    bool startTempo)
{
    const int target = (targetId >= 1 && targetId <= 5) ? targetId : 0;
    // Mode 0 is no tempo changes, 1 is changes that are known, 2 is changes whose details are not.
    // One project with 4 known changes gives mode 1 and count 4; with unknown ones it gives mode 2
    // and count -1. For several projects the caller's startTempo picks 1 or 0.
    const int tempoMode = severalProjects ? (startTempo ? 1 : 0)
                                          : !facts.hasTempoChanges ? 0 : (facts.tempoChangesKnown ? 1 : 2);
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
    // A run can be prepared for exactly one project with an id; an id of 0, an empty choice or
    // several projects drop it.
    if (chosen.size() == 1 && chosen.front().projectId != 0)
        return PreparedRunAction::rebuild;
    return PreparedRunAction::drop;
}

juce::String missingRunReason (int targetId, const std::vector<ExportScopeEntry>& chosen, bool hasPreparedRun)
{
    // Several projects need no prepared run here, so they get no reason, and neither does target
    // 0.
    if (targetId == 0 || chosen.size() != 1 || hasPreparedRun)
        return {};
    // Id 0 is the value buildExportScopes gives a row whose facts are missing, and the case in
    // which preparedRunActionFor drops the run.
    if (chosen.front().projectId == 0)
        return TRANS ("This project is not stored in the library yet, so it cannot be exported. Read its folder "
                      "again and try once more.");
    return TRANS ("The export could not be prepared. Choose the target again and try once more.");
}
} // namespace sarnik
