#pragma once

// What an export covers: the scopes the export panel offers (this project, the
// selection, a folder, the whole library) built from the visible project rows,
// the scope chosen when the panel opens, and the texts the panel shows for a
// chosen list. Pure functions of the rows; the window side loads and shows.

#include "App/Content/Library/ProjectRows.h"
#include "Core/Export/Runs/ExportOptionTexts.h"
#include "Core/Export/Runs/ExportScope.h"
#include "Core/Model/Project.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace sarnik
{
/** The preselection a caller passes and what the library shows when there is none. */
struct ExportScopeRequest
{
    juce::String projectKey;
    juce::String folderPath;
    juce::StringArray projectKeys;
    /** The project of the visible detail view; empty when the view is hidden. */
    bool detailVisible = false;
    juce::String detailKey;
    /** The project table's current row. */
    juce::String tableCurrentKey;
    juce::StringArray tableSelection;
    /** The folder the library is filtered to, when it exists on disk; else empty. */
    juce::String filterFolder;
    /** The rows the library's filters show, as indices into the set's loaded rows, in
        shown order; none: the set's visible rows. */
    std::optional<std::vector<std::int32_t>> shownRows;
};

struct ExportScope
{
    juce::String name;
    std::vector<ExportScopeEntry> entries;
    /** The entries per source format key, counted while the scope was built. */
    std::map<juce::String, int> formats;
};

struct ExportScopeSet
{
    std::vector<ExportScope> scopes;
    int thisIndex = -1;
    int selectedIndex = -1;
    int folderIndex = -1;
    int allIndex = -1;
    int defaultIndex = -1;
    /** The resolved folder's own name; empty without a folder. */
    juce::String folderName;

    std::vector<int> counts() const;
    juce::StringArray names() const;
};

/** The master chosen for a key; empty when none. */
using ExportMasterLookup = std::function<juce::String (const juce::String& key)>;

/** The scopes over the visible rows of the set, in their shown order. */
ExportScopeSet buildExportScopes (const ProjectRowSet& rows, const ExportScopeRequest& request,
                                  const ExportMasterLookup& masterOf);

/** "COUNT projects in the library", "COUNT projects in folder NAME" or "COUNT selected projects". */
juce::String exportCountText (const ExportScopeSet& set, int scopeIndex, int count);

/** The tempo with " BPM", then the time signature, joined by ", " when both exist. */
juce::String projectTempoText (const ProjectRow& row);

/** The one-line summary of a chosen list for its scope card. */
juce::String exportPanelSummary (const ProjectRowSet& rows, const std::vector<ExportScopeEntry>& chosen);

/** The same for a built scope, from the formats it counted. */
juce::String exportScopeSummary (const ProjectRowSet& rows, const ExportScope& scope);

/** The panel's project line: the one project's name and tempo, else the default text. */
juce::String exportProjectLine (const ProjectRowSet& rows, const std::vector<ExportScopeEntry>& chosen,
                                const juce::String& defaultText);

/** The name the project list shows for the key, or "Project". */
juce::String exportProjectName (const ProjectRowSet& rows, const juce::String& key);

/** The facts the panel shows of a single chosen project. */
struct SingleProjectFacts
{
    bool hasTempoChanges = false;
    bool tempoChangesKnown = false;
    int tempoChangeCount = -1;
    bool fitsFlStudio = false;
    juce::String sourceFormat;
};

/** The facts of the project as its export takes them: rows that change
    nothing (a base tempo repeated, a marker of the song's own signature) are
    no tempo change and are not counted. */
SingleProjectFacts singleProjectFacts (Project project);

/** The option rows of the target with the facts (several projects: none project's own). */
/** With several projects, startTempo is the panel's choice to export every one at its starting tempo. */
std::vector<ExportOptionRow> buildExportOptionRows (int targetId, const SingleProjectFacts& facts, bool severalProjects,
                                                    bool startTempo = false);

/** What becomes of the prepared one-project workstation run when the target or the scope changes. */
enum class PreparedRunAction
{
    keep,
    rebuild,
    drop,
};

/** MIDI and audio keeps it; one project with a stored id rebuilds it; anything else drops it,
    so a run never stays for a project the scope no longer holds. */
PreparedRunAction preparedRunActionFor (int targetId, const std::vector<ExportScopeEntry>& chosen);

/** Why a workstation export cannot start without a prepared run; empty when it can. */
juce::String missingRunReason (int targetId, const std::vector<ExportScopeEntry>& chosen, bool hasPreparedRun);
} // namespace sarnik
