// The re-read decision: the stored states, the calculation test, the scope of
// a request, the per-file rules, the missing phase, the availability writes,
// and a library read twice through a real .dawproject file.

#include "Core/Update/Scan/ReReadDecision.h"

#include "Core/Model/CalcVersions.h"
#include "Core/Readers/DawProject/DawProjectImport.h"
#include "Core/Update/Store/SampleKeyFits.h"
#include "Core/Update/Store/SoundFeatureRows.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** The stored list of a project whose every calculation is current. */
std::string currentList (const std::string& format, const std::string& leaveOut = {},
                         const std::string& replaceWith = {})
{
    // Gives "name@version" entries joined by commas, such as project-devices@14, taken from the
    // current tables so that the tests follow a raised version.
    std::string list;
    for (const auto& calc : calcsForFormat (format))
    {
        auto token = calc.name + "@" + std::to_string (calc.version);
        if (calc.name == leaveOut)
        {
            // Without a replacement the calculation is missing from the list; with one, the given
            // text takes its place unchecked. That is how the cases below build an older version
            // or another name.
            if (replaceWith.empty())
                continue;
            token = replaceWith;
        }
        list += (list.empty() ? "" : ",") + token;
    }
    return list;
}

// Starts from a complete list and changes one entry at a time, so each refusal can be traced to
// that entry.
TEST (ReReadDecision, aStoredListIsCurrentWhenItHoldsEveryCalculationOfTheFormat)
{
    struct Case
    {
        const char* name;
        std::string list;
        const char* format;
        bool current;
    };
    const Case cases[] = {
        {"complete", currentList ("reaper"), "reaper", true},
        {"one left out", currentList ("reaper", "fingerabdruck"), "reaper", false},
        {"an older version", currentList ("reaper", "fingerabdruck", "fingerabdruck@0"), "reaper", false},
        {"unknown tempo course of the same version",
         currentList ("reaper", "tempo-verlauf", "tempo-verlauf-unbekannt@4"), "reaper", true},
        {"unknown tempo course of another version",
         currentList ("reaper", "tempo-verlauf", "tempo-verlauf-unbekannt@3"), "reaper", false},
        {"the tempo course of the earlier readers", currentList ("reaper", "tempo-verlauf", "tempo-verlauf@3"),
         "reaper", false},
        {"a Renoise song read before its course was recorded", currentList ("renoise", "tempo-verlauf"), "renoise",
         false},
        {"the alias stands only for the tempo course",
         currentList ("reaper", "fingerabdruck", "fingerabdruck-unbekannt@1"), "reaper", false},
        {"sonar needs no track outputs", currentList ("sonar"), "sonar", true},
        {"cubase does", currentList ("cubase", "spur-ausgang"), "cubase", false},
        {"no tempo course outside the four formats", currentList ("Ableton"), "Ableton", true},
        {"but inside them", currentList ("Ableton"), "ableton", false},
        {"an empty list", "", "dawproject", false},
        {"case counts", juce::String (currentList ("mpc")).toUpperCase().toStdString(), "mpc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (hasCurrentCalcs (juce::String (c.list), c.format), c.current) << c.name;

    // Raising a version makes an unchanged list out of date.
    const auto stored = currentList ("nuendo");
    // Has to hold first, otherwise the refusal below would not prove that the lowered version
    // caused it.
    EXPECT_TRUE (hasCurrentCalcs (stored, "nuendo"));
    EXPECT_FALSE (
        hasCurrentCalcs (juce::String (stored).replace ("project-devices@14", "project-devices@13"), "nuendo"));
}

// The common starting point: available, current, time 1000 and size 50. Tests change single fields
// on it, and a found file counts as unchanged when it comes with the same 1000 and 50.
KnownProjectState stateAt (const juce::File& path, juce::int64 id)
{
    KnownProjectState state;
    state.id = id;
    state.path = path;
    state.available = true;
    state.sourceModified = 1000;
    state.sourceSize = 50;
    state.calcsCurrent = true;
    return state;
}

TEST (ReReadDecision, theScopeOfARequestFollowsItsMode)
{
    TempFolder temp;
    const auto root = temp.file ("Music");
    // The ids are single digits, so that a selection can be written as a short string. MUSIC
    // differs from the root only in case, and Musical merely begins with the root's name.
    const std::vector<KnownProjectState> states{
        stateAt (root.getChildFile ("a.dawproject"), 1), stateAt (root.getChildFile ("Deep/Er/b.dawproject"), 2),
        stateAt (temp.file ("MUSIC/c.dawproject"), 3),   stateAt (temp.file ("Musical/d.dawproject"), 4),
        stateAt (temp.file ("e.dawproject"), 5),
    };

    // Joins the ids and sorts the characters, which makes the result independent of the map's
    // order. This works only as long as each id has one digit.
    const auto ids = [] (const ProjectScopeMap& map)
    {
        std::string out;
        for (const auto& [path, state] : map)
            out += std::to_string (state.id);
        std::sort (out.begin(), out.end());
        return out;
    };

    // Projects 1, 2 and 3 lie below the folder. Project 4 does not: Musical begins like Music, but
    // the comparison ends at whole folder names.
    EXPECT_EQ (ids (buildScopeMap (states, ReadScope::folder, root, {})), "123") << "folder names ignore case";
    EXPECT_EQ (ids (buildScopeMap (states, ReadScope::singleFile, root.getChildFile ("a.dawproject"), {})), "1");
    // A folder passed as a single file selects nothing, not even the projects below it.
    EXPECT_EQ (ids (buildScopeMap (states, ReadScope::singleFile, root, {})), "");
    // The list says music/c while the state holds MUSIC/c, so project 3 stays out and only 2 and 5
    // remain.
    EXPECT_EQ (ids (buildScopeMap (states, ReadScope::fileList, {},
                                   {temp.file ("e.dawproject"), temp.file ("music/c.dawproject"),
                                    root.getChildFile ("Deep/Er/b.dawproject")})),
               "25")
        << "a list compares exactly";
}

TEST (ReReadDecision, eachFoundFileIsReadSkippedOrPutBackByTheRulesInOrder)
{
    TempFolder temp;
    // One state per situation, each with its own id, so that a case can also tell which state the
    // decision picked.
    auto plain = stateAt (temp.file ("plain.dawproject"), 1);
    auto gone = stateAt (temp.file ("gone.dawproject"), 2);
    gone.available = false;
    auto removed = stateAt (temp.file ("removed.dawproject"), 3);
    removed.removed = true;
    auto outdated = stateAt (temp.file ("outdated.dawproject"), 4);
    outdated.calcsCurrent = false;
    auto unprobed = stateAt (temp.file ("unprobed.dawproject"), 5);
    // Time and size 0 stand for a file that could not be probed when it was stored.
    unprobed.sourceModified = 0;
    unprobed.sourceSize = 0;
    // Read in the second of its last write, and read a second later.
    auto racy = stateAt (temp.file ("racy.dawproject"), 6);
    // The stored time 1000 is a whole second, which covers 1000 to 1999. A read at 1999 falls
    // inside it, so a later write in that second would leave the same time; a read at 2000 lies
    // outside.
    racy.importedAt = 1999;
    auto settled = stateAt (temp.file ("settled.dawproject"), 7);
    settled.importedAt = 2000;
    // Stored in whole seconds by an earlier version, read a second later or in that second.
    auto seconds = stateAt (temp.file ("seconds.dawproject"), 8);
    seconds.importedAt = 2000;
    auto secondsRacy = stateAt (temp.file ("seconds-racy.dawproject"), 9);
    // Read at 1500, inside the second that begins at 1000, so even a time that matches proves
    // nothing.
    secondsRacy.importedAt = 1500;
    const auto scope = buildScopeMap ({plain, gone, removed, outdated, unprobed, racy, settled, seconds, secondsRacy},
                                      ReadScope::folder, temp.folder, {});

    using Action = ReReadDecision::Action;
    struct Case
    {
        const char* name;
        const char* file;
        juce::int64 modified;
        juce::int64 size;
        bool force;
        bool restore;
        Action action;
        // 0 means that the library knows no such file; none of the states uses it as an id.
        juce::int64 state;
        // The user's removal is to be undone, whether or not the file is read again.
        bool putBack;
        // A project marked as missing was found unchanged, so it only has to be made available
        // again without a read.
        bool back;
    };
    // Removal outranks force: a removed project is skipped even then, and only the restore flag
    // lifts that. A restored one still goes through the usual comparison, so 1000 and 50 skip it
    // while 9 and 9 read it. A failed probe of 0 and 0 differs from the stored 1000 and 50 and
    // leads to a read, but equals a stored 0 and 0 and leads to a skip.
    const Case cases[] = {
        {"new file", "new.dawproject", 1000, 50, false, false, Action::read, 0, false, false},
        {"unchanged", "plain.dawproject", 1000, 50, false, false, Action::skipUnchanged, 1, false, false},
        {"newer", "plain.dawproject", 1001, 50, false, false, Action::read, 1, false, false},
        {"other size", "plain.dawproject", 1000, 51, false, false, Action::read, 1, false, false},
        {"forced", "plain.dawproject", 1000, 50, true, false, Action::read, 1, false, false},
        {"probe failed", "plain.dawproject", 0, 0, false, false, Action::read, 1, false, false},
        {"probe failed, nothing stored", "unprobed.dawproject", 0, 0, false, false, Action::skipUnchanged, 5, false,
         false},
        {"outdated calculations", "outdated.dawproject", 1000, 50, false, false, Action::read, 4, false, false},
        {"missing, found again", "gone.dawproject", 1000, 50, false, false, Action::skipUnchanged, 2, false, true},
        {"missing, found changed", "gone.dawproject", 1002, 50, false, false, Action::read, 2, false, false},
        {"removed", "removed.dawproject", 1000, 50, true, false, Action::skipRemoved, 3, false, false},
        {"removed, put back", "removed.dawproject", 1000, 50, false, true, Action::skipUnchanged, 3, true, false},
        {"removed, put back after a read", "removed.dawproject", 9, 9, false, true, Action::read, 3, true, false},
        {"read in the second it was written", "racy.dawproject", 1000, 50, false, false, Action::read, 6, false,
         false},
        {"read a second after it was written", "settled.dawproject", 1000, 50, false, false, Action::skipUnchanged, 7,
         false, false},
        {"stored in whole seconds, the file's finer time in that second", "seconds.dawproject", 1456, 50, false, false,
         Action::skipUnchanged, 8, false, false},
        {"stored in whole seconds, the file's time a second later", "seconds.dawproject", 2456, 50, false, false,
         Action::read, 8, false, false},
        {"stored in whole seconds in the second of the read", "seconds-racy.dawproject", 1456, 50, false, false,
         Action::read, 9, false, false},
    };
    for (const auto& c : cases)
    {
        // The map is looked up by the text scopePathText makes of a path, so the found file has to
        // go through the same function.
        const auto decision =
            decideReRead (scope, scopePathText (temp.file (c.file)), c.modified, c.size, c.force, c.restore);
        EXPECT_EQ (decision.action, c.action) << c.name;
        // A new file has no state, so the pointer may be null and is checked before use.
        EXPECT_EQ (decision.state != nullptr ? decision.state->id : 0, c.state) << c.name;
        EXPECT_EQ (decision.restore, c.putBack) << c.name;
        EXPECT_EQ (decision.back, c.back) << c.name;
    }
    EXPECT_STREQ (removedSkippedMessage, "removed, skipped");
}

// Equal time and size prove nothing if the file could have been written again after the read
// without its time moving. These cases fix where that doubt ends.
TEST (ReReadDecision, aFileWhoseTimeIsNotOlderThanItsReadCannotBeTrustedUnchanged)
{
    struct Case
    {
        const char* name;
        juce::int64 modified;
        juce::int64 importedAt;
        bool unseen;
    };
    // A time that ends in 000 may be cut to whole seconds, so the whole second of the read is in
    // doubt: 1700000000000 read at 1700000000900 is, read at 1700000001000 is not. A time with
    // milliseconds is in doubt only if it is not before the read: 122 against 123 is fine, 123
    // against 123 is not. An import time of 0 raises no doubt.
    const Case cases[] = {
        {"written, then read in the same second", 1700000000000, 1700000000900, true},
        {"read at the very start of the second", 1700000000000, 1700000000000, true},
        {"read in the next second", 1700000000000, 1700000001000, false},
        {"a time in the future", 1700000009000, 1700000001000, true},
        {"an import time not known", 1700000000000, 0, false},
        {"a time before 1970", -500, 100, false},
        // Times finer than seconds: only a write in the millisecond of the read can hide.
        {"copied 300 ms before the read", 1700000000123, 1700000000423, false},
        {"written a millisecond before the read", 1700000000122, 1700000000123, false},
        {"written in the millisecond the read began", 1700000000123, 1700000000123, true},
        {"written while it was read", 1700000000456, 1700000000123, true},
        // After the read again, minutes later, the same time is trusted.
        {"read again later", 1700000000000, 1700000180000, false},
    };
    for (const auto& c : cases)
    {
        // Only the two times are set, as they are all that these cases vary.
        KnownProjectState state;
        state.sourceModified = c.modified;
        state.importedAt = c.importedAt;
        EXPECT_EQ (mayHaveChangedUnseen (state), c.unseen) << c.name;
    }
}

TEST (ReReadDecision, projectsNotFoundAreMissingUnlessSomethingIsStillOnDisk)
{
    TempFolder temp;
    LogCapture log;
    // These three exist on disk. Only seen.dawproject is later passed as found; the other two
    // stand for projects that this read did not pick up although they are still there.
    temp.file ("filtered.dawproject").replaceWithText ("x");
    temp.file ("package.logicx").createDirectory();
    temp.file ("seen.dawproject").replaceWithText ("x");

    // Neither a project the user removed nor one that is already marked as missing may be reported
    // again.
    auto removed = stateAt (temp.file ("removed.dawproject"), 4);
    removed.removed = true;
    auto already = stateAt (temp.file ("already.dawproject"), 5);
    already.available = false;
    const auto scope =
        buildScopeMap ({stateAt (temp.file ("deleted.dawproject"), 1), stateAt (temp.file ("filtered.dawproject"), 2),
                        stateAt (temp.file ("package.logicx"), 3), removed, already,
                        stateAt (temp.file ("seen.dawproject"), 6), stateAt (temp.file ("zdeleted.dawproject"), 7)},
                       ReadScope::folder, temp.folder, {});

    // The set holds the ids the read has come across. Of the rest, 1 and 7 have no file; 2 and 3
    // still have one, a package folder counting as well as a file, and are only logged.
    const auto missing = findMissingProjects (scope, {6});
    EXPECT_EQ (missing, (std::vector<juce::int64>{1, 7}));
    // Compares the whole log: one line with the count 2, and no line per project.
    EXPECT_EQ (log.all(), juce::StringArray ("Scan | not found but still on disk | 2"));

    // Below a folder the walk could not list nothing was looked for.
    log.clear();
    // None of these files exists, so only the folder rule can keep 8 and 9 from being missing.
    // Closedown begins like Closed but lies beside it, so 10 is missing.
    const auto closed = buildScopeMap ({stateAt (temp.file ("Closed/a.dawproject"), 8),
                                        stateAt (temp.file ("Closed/Deep/b.dawproject"), 9),
                                        stateAt (temp.file ("Closedown/c.dawproject"), 10)},
                                       ReadScope::folder, temp.folder, {});
    EXPECT_EQ (findMissingProjects (closed, {}, {temp.file ("Closed").getFullPathName()}),
               (std::vector<juce::int64>{10}));

    log.clear();
    // The scope holds project 6 alone and 6 was found, so there is nothing to miss and nothing to
    // log.
    EXPECT_TRUE (findMissingProjects (buildScopeMap ({stateAt (temp.file ("seen.dawproject"), 6)},
                                                     ReadScope::singleFile, temp.file ("seen.dawproject"), {}),
                                      {6})
                     .empty())
        << "a single-file request covers only its own project";
    EXPECT_EQ (log.all().size(), 0);
}

struct ReReadLibraryTest : ::testing::Test
{
    // Stores a small project under the given path and returns its row id. The file need not exist,
    // because the tests that use it look only at the database.
    juce::int64 storeAt (const std::string& path, const std::string& format = "dawproject")
    {
        auto project = smallProject (path);
        project.sourceFormat = format;
        return library.store (project).projectId;
    }

    // Each test gets its own fixture object and with it its own library, so row counts and ids do
    // not carry over.
    StoreLibrary library;
};

TEST_F (ReReadLibraryTest, theStatesHoldWhatTheLastReadStored)
{
    const auto a = storeAt ("/m/a.dawproject");
    const auto b = storeAt ("/m/b.dawproject", "reaper");
    // Gives b a row for each calculation of its format at the current version. The inner query is
    // a chain such as SELECT 'x' AS name, 1 AS version UNION ALL SELECT and so on, with the
    // comma-free join decided by whether rows is still empty.
    library.exec ("INSERT INTO project_calcs SELECT " + juce::String (b) + ", name, version, 0 FROM (" +
                  []
                  {
                      std::string rows;
                      for (const auto& calc : calcsForFormat ("reaper"))
                          rows += (rows.empty() ? "SELECT '" : " UNION ALL SELECT '") + calc.name + "' AS name, " +
                                  std::to_string (calc.version) + " AS version";
                      return juce::String (rows);
                  }() +
                  ")");
    // The removal is stored under the project's uid and not its row id, so the loader has to join
    // the two tables to see it.
    library.exec ("INSERT INTO user_project_data (project_uid, removed_at, updated_at) SELECT uid, 5, 5 FROM projects "
                  "WHERE id = " +
                  juce::String (a));

    // Filled beforehand to show that a successful load clears the text of an earlier failure.
    juce::String error = "stale";
    const auto states = loadKnownProjectStates (library.db, error);
    EXPECT_EQ (error, "");
    ASSERT_EQ (states.size(), 2u);
    // The states are expected in the order of storing, a before b.
    EXPECT_EQ (states[0].id, a);
    EXPECT_EQ (states[0].path.getFullPathName(), "/m/a.dawproject");
    EXPECT_EQ (states[0].uid.toStdString(), library.column ("SELECT uid FROM projects WHERE id = " + juce::String (a)));
    EXPECT_TRUE (states[0].removed);
    EXPECT_TRUE (states[0].available);
    // Only b was given the full set of rows, so a must count as out of date.
    EXPECT_FALSE (states[0].calcsCurrent);
    EXPECT_EQ (states[0].sourceModified, 1700000000000);
    EXPECT_EQ (states[0].sourceSize, 1234);
    EXPECT_EQ (std::to_string (states[0].importedAt),
               library.column ("SELECT imported_at FROM projects WHERE id = " + juce::String (a)));
    EXPECT_FALSE (states[1].removed);
    EXPECT_TRUE (states[1].calcsCurrent);

    // Never opened: the load has to return an empty list with a reason, so that a caller can tell
    // a failure from an empty library by the error text.
    SarnikDatabase closed;
    EXPECT_TRUE (loadKnownProjectStates (closed, error).empty());
    EXPECT_TRUE (error.startsWith ("Anweisung ohne Verbindung: ")) << error;
}

TEST_F (ReReadLibraryTest, availabilityIsSetPerIdAndAFailureStopsAtItsId)
{
    const auto a = storeAt ("/m/a.dawproject");
    const auto b = storeAt ("/m/b.dawproject");
    const auto c = storeAt ("/m/c.dawproject");

    // An empty text means success. The second id is left out on purpose, to show that only the
    // listed rows change.
    EXPECT_EQ (setProjectAvailable (library.db, {a, c}, false), "");
    EXPECT_EQ (library.column ("SELECT available FROM projects ORDER BY id"), "0|1|0");
    // No ids is a valid request and no error.
    EXPECT_EQ (setProjectAvailable (library.db, {}, true), "");

    // Makes the update of b fail inside the database, with its own text as the error. The trigger
    // is temporary, so it belongs to this connection and leaves the library's schema alone.
    library.exec ("CREATE TEMP TRIGGER refuse_b BEFORE UPDATE ON main.projects WHEN old.id = " + juce::String (b) +
                  " BEGIN SELECT RAISE(ABORT, 'nicht erlaubt'); END");
    EXPECT_EQ (setProjectAvailable (library.db, {a, b, c}, true), "nicht erlaubt");
    // Before the call the column was 0|1|0. The first id goes to 1, the second is refused and
    // keeps its 1, and the third is not reached and keeps its 0.
    EXPECT_EQ (library.column ("SELECT available FROM projects ORDER BY id"), "1|1|0")
        << "ids after the failing one stay unchanged (the job rolls the first back)";
}

/** A .dawproject file with one notes track; `key` changes the clip's only note. */
void writeDawproject (const juce::File& file, int key)
{
    // One track with one clip of four beats that holds one note of one beat. Only the key varies,
    // so two files written with different keys have the same structure.
    const std::string xml = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"1\"/>"
                            "<Structure><Track id=\"t1\" name=\"Keys\" contentType=\"notes\"/></Structure>"
                            "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>"
                            "<Clip time=\"0\" duration=\"4\"><Notes id=\"n1\"><Note time=\"0\" duration=\"1\" key=\"" +
                            std::to_string (key) +
                            "\"/></Notes></Clip></Clips></Lanes></Lanes></Arrangement></Project>";
    // A failed ASSERT leaves only this helper, which is why it returns void; the calling test goes
    // on and is still marked as failed.
    ASSERT_TRUE (ZipWriter().add ("project.xml", xml).writeTo (file));
}

TEST_F (ReReadLibraryTest, anUnchangedFileIsNotReadAgainAndAChangedOneKeepsItsUidAndData)
{
    const auto folder = library.temp.file ("Music");
    folder.createDirectory();
    const auto file = folder.getChildFile ("song.dawproject");
    writeDawproject (file, 60);
    // A fixed time long past, so that it cannot fall into the second of the read, which would
    // force another read and spoil the skip expected below.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (1600000000000)));

    // Reads the file and stores it as one step. An empty uid lets the store treat the project as
    // new; a known uid makes the result replace that project.
    const auto readAndStore = [&] (const juce::String& uid)
    {
        ScanResult scan;
        importDawprojectFile (scan, file, nullptr, nullptr, uid.toStdString());
        EXPECT_EQ (scan.error, "");
        // What the analysis and the sample work record for a complete read.
        scan.project.calcs = calcVersions();
        const auto result = library.store (scan.project);
        // Needs the project id, so it comes after the store. OR REPLACE keeps it from failing
        // where a row for the same project and calculation is already there.
        library.exec ("INSERT OR REPLACE INTO project_calcs VALUES (" + juce::String (result.projectId) +
                      ", 'klang-merkmale', 1, 0), (" + juce::String (result.projectId) +
                      ", 'tonart-klang-passt', 1, 0)");
        return result;
    };
    // Loads the states from the database each time, so every decision sees what the last store
    // left. The uid is copied out while the scope it was found in still exists.
    const auto decide = [&]
    {
        juce::String error;
        const auto scope = buildScopeMap (loadKnownProjectStates (library.db, error), ReadScope::folder, folder, {});
        EXPECT_EQ (error, "");
        auto decision = decideReRead (scope, scopePathText (file), file.getLastModificationTime().toMilliseconds(),
                                      file.getSize(), false, false);
        return std::make_pair (decision.action, decision.state != nullptr ? decision.state->uid : juce::String());
    };

    EXPECT_EQ (decide().first, ReReadDecision::Action::read) << "not in the library yet";
    const auto first = readAndStore ({});
    // The uid is compared along with the action, which shows that the file was matched to the
    // project just stored.
    EXPECT_EQ (decide(), std::make_pair (ReReadDecision::Action::skipUnchanged, first.uid));

    const auto key = library.column ("SELECT use_key_raw FROM clips");
    // The rating hangs on the project's uid and the clip's key, not on row ids. That is what
    // allows it to find its clip again after the project has been replaced.
    library.exec ("INSERT INTO user_clip_data (project_uid, use_key_raw, use_ordinal, rating, content_hash, "
                  "updated_at) VALUES ('" +
                  first.uid + "', '" + juce::String (key) + "', 1, 5, 'h', 10)");

    writeDawproject (file, 62);
    // The time moves on by five seconds. Both keys have two digits, so the decision should not
    // depend on the file's size having changed.
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (1600000005000)));
    EXPECT_EQ (decide(), std::make_pair (ReReadDecision::Action::read, first.uid));

    // Passes on the uid the decision would supply. Without it the second read could not be tied to
    // the rating stored above.
    const auto second = readAndStore (first.uid);
    EXPECT_EQ (second.uid, first.uid);
    // Counts the clip data that found its clip again; the next check confirms that the rating was
    // not set aside as orphaned.
    EXPECT_EQ (second.activeClipData, 1);
    EXPECT_EQ (library.column ("SELECT rating FROM user_clip_data WHERE orphaned_at IS NULL"), "5");
    // The two messages show one new project and one replacement, not two separate projects.
    EXPECT_EQ (library.column ("SELECT message FROM import_log WHERE outcome = 'ok' ORDER BY id"), "neu|ersetzt");
    EXPECT_EQ (decide().first, ReReadDecision::Action::skipUnchanged);

    // The file vanishes: the next read marks it missing.
    file.deleteFile();
    juce::String error;
    const auto scope = buildScopeMap (loadKnownProjectStates (library.db, error), ReadScope::folder, folder, {});
    // The set of found ids is empty, as a read of the now empty folder would come across nothing.
    const auto missing = findMissingProjects (scope, {});
    ASSERT_EQ (missing, std::vector<juce::int64>{second.projectId});
    // The availability writes open no transaction of their own, so the caller sets one around
    // them. IMMEDIATE takes the write lock at the start and not at the first update.
    ASSERT_TRUE (library.exec ("BEGIN IMMEDIATE"));
    EXPECT_EQ (setProjectAvailable (library.db, missing, false), "");
    ASSERT_TRUE (library.exec ("COMMIT"));
    EXPECT_EQ (library.column ("SELECT available FROM projects"), "0");
}


// If a writer recorded a fixed number in place of the current version, its project would stay out
// of date after each read and be read again every time.
TEST_F (ReReadLibraryTest, afterARaisedVersionAFreshReadCountsAsCurrent)
{
    // One calculation of each writer: the import analysis, the sample headers,
    // and the two that the sample work records once it has computed them.
    const auto folder = library.temp.file ("Music");
    folder.createDirectory();
    for (const char* raised : {clipKeyCalc, audioHeaderCalc, soundFeaturesCalc, sampleKeyFitsCalc})
    {
        // Declared before the import, so that the writers below and the check at the end both work
        // with the raised version.
        const RaisedCalcVersion raise (raised);
        // A file of its own for each turn, because all four projects are stored in the same
        // library.
        const auto file = folder.getChildFile (juce::String (raised) + ".dawproject");
        writeDawproject (file, 60);

        ScanResult scan;
        importDawprojectFile (scan, file, nullptr, nullptr, {});
        ASSERT_EQ (scan.error, "") << raised;
        ProjectWriter::Result stored;
        ASSERT_EQ (library.store (scan.project, stored), "") << raised;
        // This call and the next are handed empty values, yet both have to record their
        // calculation; otherwise a project without results would never count as current.
        EXPECT_EQ (writeSoundFeatures (library.db, stored.projectId, {}, 5, true), "") << raised;
        EXPECT_EQ (storeKeyFit (library.db, stored.projectId, {}, 5, true), "") << raised;

        juce::String error;
        const auto states = loadKnownProjectStates (library.db, error);
        EXPECT_EQ (error, "");
        // Looked up by id, since from the second turn on the list also holds the projects of
        // earlier turns.
        const auto state = std::find_if (states.begin(), states.end(),
                                         [&] (const KnownProjectState& s) { return s.id == stored.projectId; });
        // Stops before the iterator is used, as the end of the list must not be dereferenced.
        ASSERT_NE (state, states.end()) << raised;
        // On failure the message lists the stored rows as name@version, so that the outdated
        // calculation can be read off directly.
        EXPECT_TRUE (state->calcsCurrent) << raised << ": "
                                          << library.column ("SELECT group_concat (calc_name || '@' || calc_version) "
                                                             "FROM project_calcs WHERE project_id = "
                                                             + juce::String (stored.projectId));
    }
}

} // namespace
