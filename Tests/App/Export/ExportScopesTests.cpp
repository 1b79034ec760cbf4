// What an export covers: the scopes built from the visible rows for each kind
// of caller and the scope chosen first, the texts of a chosen list, and what
// becomes of the prepared one-project run when the scope or target changes.

#include "App/Export/ExportScopes.h"

#include <gtest/gtest.h>

#include <utility>

namespace sarnik
{
namespace
{
// The uid is the letter k and the id, so k2 in the tests below is the record with id 2.
ProjectRecord record (std::int64_t id, const juce::String& path, const juce::String& format = "ableton")
{
    ProjectRecord r;
    r.id = id;
    r.uid = "k" + juce::String (id);
    r.path = path;
    r.available = true;
    r.sourceFormat = format;
    return r;
}

/** Three projects, two of them in /music/a. */
ProjectRowSet threeRows()
{
    // Two.als lies one folder deeper, so a scope for /music/a holds k1 and k2 only if folders
    // below it count too.
    ProjectRowSet rows;
    rows.load ({ record (1, "/music/a/One.als"), record (2, "/music/a/deep/Two.als"), record (3, "/music/b/Three.als") });
    return rows;
}

// Writes a set as name=keys with a bar between scopes, so one comparison covers which scopes
// exist, their order, and the order of the projects in each.
juce::String scopeList (const ExportScopeSet& set)
{
    juce::StringArray parts;
    for (const auto& scope : set.scopes)
    {
        juce::StringArray keys;
        for (const auto& entry : scope.entries)
            keys.add (entry.key);
        parts.add (scope.name + "=" + keys.joinIntoString (","));
    }
    return parts.joinIntoString (" | ");
}
} // namespace

// Each request fills the fields one kind of caller would, and all are run against the same three
// rows. The expected text fixes the scopes offered and their order; the last field is the one
// chosen first.
TEST (ExportScopes, EachCallerGetsItsScopesAndDefault)
{
    struct Case
    {
        const char* what;
        ExportScopeRequest request;
        const char* scopes;
        const char* chosen;
    };
    ExportScopeRequest library;
    library.projectKeys = { "k1", "k2", "k3" };
    ExportScopeRequest libraryOneClicked = library;
    libraryOneClicked.tableCurrentKey = "k2";
    libraryOneClicked.tableSelection = { "k2" };
    ExportScopeRequest libraryTwoSelected = library;
    // The selection is given as k3, k1 but the scope lists k1, k3: the order comes from the rows,
    // not from the order of selecting.
    libraryTwoSelected.tableCurrentKey = "k3";
    libraryTwoSelected.tableSelection = { "k3", "k1" };
    ExportScopeRequest emptyFolder;
    // No row lies in this folder, so no folder scope is offered. The selected k1 is not used in
    // its place, and the whole library is what remains.
    emptyFolder.folderPath = "/music/none";
    emptyFolder.tableSelection = { "k1" };
    ExportScopeRequest keyWithSelection;
    // A single project named by the caller comes before the table's selection and is chosen,
    // although two other rows are selected.
    keyWithSelection.projectKey = "k1";
    keyWithSelection.tableSelection = { "k2", "k3" };
    ExportScopeRequest folder;
    folder.folderPath = "/music/a";
    ExportScopeRequest severalKeys;
    severalKeys.projectKeys = { "k3", "k1" };
    ExportScopeRequest nothingDetail;
    // With the detail view shown its project k2 is taken as this project, not the table's current
    // row k3, and it is offered ahead of the selection.
    nothingDetail.detailVisible = true;
    nothingDetail.detailKey = "k2";
    nothingDetail.tableCurrentKey = "k3";
    nothingDetail.tableSelection = { "k1", "k3" };
    ExportScopeRequest nothingTable;
    // Without the detail view the selection comes first and the current row k3 second, the reverse
    // of the case before.
    nothingTable.tableCurrentKey = "k3";
    nothingTable.tableSelection = { "k1", "k3" };
    ExportScopeRequest nothingFiltered;
    nothingFiltered.filterFolder = "/music/a";

    const Case cases[] = {
        // The library's export hands every visible key: what the table selects is offered first and chosen.
        { "library menu with every row", library, "All projects=k1,k2,k3", "All projects" },
        { "library menu after one row was clicked", libraryOneClicked, "This project=k2 | All projects=k1,k2,k3",
          "This project" },
        { "library menu with two rows selected", libraryTwoSelected, "Selected=k1,k3 | All projects=k1,k2,k3",
          "Selected" },
        { "folder without projects", emptyFolder, "All projects=k1,k2,k3", "All projects" },
        { "key beside a selection", keyWithSelection, "This project=k1 | Selected=k2,k3 | All projects=k1,k2,k3",
          "This project" },
        { "folder menu", folder, "Folder: a=k1,k2 | All projects=k1,k2,k3", "Folder: a=k1,k2" },
        { "several keys keep list order", severalKeys, "Selected=k1,k3 | All projects=k1,k2,k3", "Selected" },
        { "no context, detail shown", nothingDetail, "This project=k2 | Selected=k1,k3 | All projects=k1,k2,k3",
          "This project" },
        { "no context, table row", nothingTable, "Selected=k1,k3 | This project=k3 | All projects=k1,k2,k3",
          "Selected" },
        { "no context, filtered folder", nothingFiltered, "Folder: a=k1,k2 | All projects=k1,k2,k3", "Folder: a" },
    };
    const auto rows = threeRows();
    for (const auto& c : cases)
    {
        const auto set = buildExportScopes (rows, c.request, {});
        EXPECT_EQ (scopeList (set), juce::String (c.scopes)) << c.what;
        // Ends the test on a negative index, which the cast to size_t in the next line would turn
        // into a huge position.
        ASSERT_GE (set.defaultIndex, 0) << c.what;
        // Cuts the expected text at the equals sign, so Folder: a=k1,k2 is compared as Folder: a.
        // Only the start of the name has to fit.
        EXPECT_TRUE (set.scopes[(size_t) set.defaultIndex].name.startsWith (juce::String (c.chosen).upToFirstOccurrenceOf ("=", false, false)))
            << c.what << ": " << set.scopes[(size_t) set.defaultIndex].name;
    }
}

TEST (ExportScopes, EntriesCarryIdsAndMastersAndAnEmptyLibraryHasAnEmptyAllScope)
{
    const auto rows = threeRows();
    ExportScopeRequest request;
    request.projectKey = "k2";
    // The third argument is asked for the master by project key. It knows just k2, and its path
    // has to land in the entry of that project.
    const auto set = buildExportScopes (rows, request, [] (const juce::String& key)
                                        { return key == "k2" ? juce::String ("/m/two.wav") : juce::String(); });
    ASSERT_EQ (set.thisIndex, 0);
    EXPECT_EQ (set.scopes[0].entries[0].projectId, 2);
    EXPECT_EQ (set.scopes[0].entries[0].masterPath, "/m/two.wav");

    // Without any rows there is still one scope, the one for all projects. It has no entries, but
    // the default index points at a real scope.
    const auto empty = buildExportScopes (ProjectRowSet(), {}, {});
    ASSERT_EQ (empty.scopes.size(), 1u);
    EXPECT_TRUE (empty.scopes[(size_t) empty.defaultIndex].entries.empty());
}

// The filter takes record ids while the request takes keys. Of the requested k1 and k2 only k1 is
// still visible, and no selected scope is made from that remainder; the scope for all projects
// holds k1 and k3.
TEST (ExportScopes, FilteredOutRowsStayOutOfEveryScope)
{
    auto rows = threeRows();
    rows.setFilter (std::set<std::int64_t> { 1, 3 });
    ExportScopeRequest request;
    request.projectKeys = { "k1", "k2" };
    const auto set = buildExportScopes (rows, request, {});
    EXPECT_EQ (scopeList (set), "All projects=k1,k3");
}

TEST (ExportScopes, CountTextsNameTheScope)
{
    const auto rows = threeRows();
    ExportScopeRequest request;
    request.folderPath = "/music/a";
    const auto set = buildExportScopes (rows, request, {});
    // The number comes from the third argument and is not counted from the scope, which is why the
    // same scope can be asked for 3 projects here and for 1 further down, where the noun turns
    // singular.
    EXPECT_EQ (exportCountText (set, set.allIndex, 3), "3 projects in the library");
    EXPECT_EQ (exportCountText (set, set.folderIndex, 2), "2 projects in folder a");
    // Index 7 belongs to no scope in the set, and the text falls back to the wording for selected
    // projects.
    EXPECT_EQ (exportCountText (set, 7, 1), "1 selected project");
    EXPECT_EQ (exportCountText (set, set.allIndex, 1), "1 project in the library");
    EXPECT_EQ (exportCountText (set, set.folderIndex, 1), "1 project in folder a");
}

TEST (ExportScopes, SummariesAndProjectLines)
{
    ProjectRowSet rows;
    auto one = record (1, "/x/One.als");
    one.tempo = "128";
    one.timeSigNum = "3";
    one.timeSigDen = "4";
    rows.load ({ one, record (2, "/x/Two.rpp", "reaper"), record (3, "/x/Three.rpp", "reaper"),
                 record (4, "/x/Four.flp", "flstudio"), record (5, "/x/Five.dawproject", "dawproject"),
                 record (6, "/x/Six.song", "studioone") });
    const auto row = rows.findByKey ("k1");
    ASSERT_TRUE (row);
    // The summary of one project names its program, while the project line below leaves it out. A
    // key that is no longer in the rows gives just the word Project.
    const auto single = exportPanelSummary (rows, { { "k1", {}, 1 } });
    EXPECT_EQ (single, row->name + ", Ableton Live, 128 BPM, 3/4");
    EXPECT_EQ (exportPanelSummary (rows, { { "gone", {}, 0 } }), "Project");
    EXPECT_EQ (exportProjectLine (rows, { { "k1", {}, 1 } }, "x"), row->name + ", 128 BPM, 3/4");
    // With no entries the line shows the text passed in as the last argument.
    EXPECT_EQ (exportProjectLine (rows, {}, "3 selected projects"), "3 selected projects");
    // A changing tempo keeps its unit beside the number; one not known gets none.
    auto changing = record (7, "/x/Seven.als");
    changing.tempo = "135";
    changing.tempoAutomated = true;
    ProjectRowSet more;
    more.load ({ changing, record (8, "/x/Eight.als") });
    // The entry has the key k7 but the id 1, and the project is still found, so the lookup goes by
    // key.
    EXPECT_EQ (exportProjectLine (more, { { "k7", {}, 1 } }, "x"), more.findByKey ("k7")->name + ", 135 BPM varies");
    EXPECT_EQ (exportProjectLine (more, { { "k8", {}, 1 } }, "x"), more.findByKey ("k8")->name);

    // The six projects come in five formats. REAPER leads because it has two, and the line is cut
    // after three formats with dots: splitting the rest at the commas gives those three and the
    // dots, which makes 4.
    std::vector<ExportScopeEntry> all;
    for (int i = 1; i <= 6; ++i)
        all.push_back ({ "k" + juce::String (i), {}, i });
    const auto many = exportPanelSummary (rows, all);
    EXPECT_TRUE (many.startsWith ("6 projects: REAPER 2, ")) << many;
    EXPECT_TRUE (many.endsWith (", ...")) << many;
    EXPECT_EQ (juce::StringArray::fromTokens (many.fromFirstOccurrenceOf (": ", false, false), ",", "").size(), 4);

    // A built scope's own counts give the same line as the counts read back by key.
    ExportScopeRequest request;
    request.projectKeys = { "k1", "k2", "k4" };
    const auto set = buildExportScopes (rows, request, {});
    for (const auto& scope : set.scopes)
        EXPECT_EQ (exportScopeSummary (rows, scope), exportPanelSummary (rows, scope.entries)) << scope.name;
}

// Target 0 keeps the prepared run. For target 1 a single project with an id is rebuilt, while one
// with id 0 is dropped; both have a reason to show while no run exists. Several projects also drop
// the run, but without a reason.
TEST (ExportScopes, APreparedRunNeverOutlivesItsScope)
{
    const std::vector<ExportScopeEntry> stored { { "a", {}, 7 } };
    const std::vector<ExportScopeEntry> unstored { { "b", {}, 0 } };
    const std::vector<ExportScopeEntry> several { { "a", {}, 7 }, { "c", {}, 8 } };
    struct Case
    {
        int target;
        // Points at one of the vectors above, which have to live as long as the table does.
        const std::vector<ExportScopeEntry>* chosen;
        PreparedRunAction action;
        bool saysWhy;
    } cases[] = {
        { 0, &stored, PreparedRunAction::keep, false },
        { 1, &stored, PreparedRunAction::rebuild, true },
        { 1, &unstored, PreparedRunAction::drop, true },
        { 5, &several, PreparedRunAction::drop, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (preparedRunActionFor (c.target, *c.chosen), c.action) << c.target << " " << c.chosen->size();
        EXPECT_EQ (missingRunReason (c.target, *c.chosen, false).isNotEmpty(), c.saysWhy) << c.target;
    }
    // With the run in place nothing needs saying.
    EXPECT_TRUE (missingRunReason (1, stored, true).isEmpty());
}

// Row 4 of the options is the tempo row. If changes exist but their number is not known, it
// promises the start tempo only; once they are known, it can name the 3 changes.
TEST (ExportScopes, OptionRowsFollowTheTempoFacts)
{
    SingleProjectFacts unknown;
    unknown.hasTempoChanges = true;
    unknown.sourceFormat = "reaper";
    SingleProjectFacts known = unknown;
    known.tempoChangesKnown = true;
    known.tempoChangeCount = 3;
    const auto tempoRow = [] (int target, const SingleProjectFacts& facts)
    { return buildExportOptionRows (target, facts, false)[4]; };
    EXPECT_EQ (tempoRow (1, unknown).title, "Tempo: start tempo only");
    EXPECT_EQ (tempoRow (4, known).title, "Tempo with 3 changes, time signature");
    EXPECT_EQ (tempoRow (4, known).kind, 1);
    // 9 is not among the target ids 0 to 5, yet five rows come back, so reading row 4 stays within
    // the list for an unknown target too.
    EXPECT_EQ (buildExportOptionRows (9, known, false).size(), 5u);
}

TEST (ExportScopes, SeveralProjectsShowTheStartTempoChoice)
{
    // The third argument says that several projects are exported and the fourth is the start tempo
    // choice. The facts are left empty, as they describe a single project.
    const auto tempoRow = [] (bool startTempo) { return buildExportOptionRows (2, {}, true, startTempo)[4]; };
    EXPECT_EQ (tempoRow (false).title, "Tempo: unknown tempo changes use the starting tempo");
    EXPECT_EQ (tempoRow (true).title, "Tempo: start tempo only");
    EXPECT_EQ (tempoRow (true).detail, "Every project gets its starting tempo; its tempo changes are left out.");
}

TEST (ExportScopes, RowsThatChangeNothingAreNoTempoChangesOfTheProject)
{
    const auto row = [] (const char* time, const char* kind, const char* tempo, int numerator = 0)
    {
        TempoChangeRow change;
        change.time = std::string (time);
        change.kind = std::string (kind);
        // The tempo stays unset for a signature row; making a std::string from a null pointer is
        // not allowed.
        if (tempo != nullptr)
            change.tempo = std::string (tempo);
        change.form = std::string ("jump");
        change.numerator = numerator;
        // Rows with a metre are all in quarters, so a numerator of 3 means 3/4, and tempo rows
        // carry 0 for both numbers.
        change.denominator = numerator > 0 ? 4 : 0;
        change.origin = "reaper";
        return change;
    };
    struct Case
    {
        const char* name;
        std::vector<TempoChangeRow> rows;
        bool tempoAutomated;
        // This flag and the one for the tempo are set apart from the rows, because a flag alone
        // must not count as a change: the 4/4 marker has it set and still gives no changes.
        bool metreAutomated;
        bool hasChanges;
        int count;
    };
    const std::vector<Case> cases {
        // REAPER stores the start of its empty tempo envelope as two rows.
        { "an empty REAPER tempo envelope", { row ("0", "tempo", "120"), row ("0", "signature", nullptr, 4) }, false, false,
          false, 0 },
        { "a 4/4 marker in a 4/4 song", { row ("16", "signature", nullptr, 4) }, false, true, false, 0 },
        { "two real changes", { row ("0", "tempo", "120"), row ("8", "tempo", "140"), row ("12", "signature", nullptr, 3) },
          true, true, true, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Project project;
        project.sourceFormat = "reaper";
        project.tempo = std::string ("120");
        project.timeSigNum = std::string ("4");
        project.timeSigDen = std::string ("4");
        project.tempoChanges = c.rows;
        project.tempoMapComplete = true;
        project.tempoAutomated = c.tempoAutomated;
        project.timeSigAutomated = c.metreAutomated;
        // The project is moved away here, which is fine because each pass of the loop builds its
        // own.
        const auto facts = singleProjectFacts (std::move (project));
        EXPECT_EQ (facts.hasTempoChanges, c.hasChanges);
        EXPECT_EQ (facts.tempoChangeCount, c.count);
        EXPECT_EQ (buildExportOptionRows (2, facts, false)[4].title,
                   c.hasChanges ? "Tempo with 2 changes, time signature" : "Tempo, time signature");
    }
}
} // namespace sarnik
