// The stored sample choices on a real library file: replacing keeps the row,
// Undo gives back the choice an action replaced, action ids never go back, and
// the project queries reach exactly the projects a choice touches.

#include "Core/Database/UserSampleChoices.h"

#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace sarnik;
using sarnik::test::StoreLibrary;

namespace
{
// Takes five neighbouring strings, so two swapped arguments still compile; the order is scope,
// lookup path, lookup size, chosen path, rule. The id is left as SampleChoice sets it, and a test
// that needs one assigns it or stores the row through add().
SampleChoice choice (std::string scope, std::string lookupPath, std::string lookupSize, std::string chosenPath,
                     std::string rule, std::int64_t actionId)
{
    SampleChoice result;
    result.scope = std::move (scope);
    result.lookupPath = std::move (lookupPath);
    result.lookupSize = std::move (lookupSize);
    result.chosenPath = std::move (chosenPath);
    result.rule = std::move (rule);
    result.actionId = actionId;
    return result;
}

// One string compares all seven fields at once and prints readably when a test fails, for example
// "1||/old/kick.wav|10|/first/kick.wav|gleicher_ordner|100" for an empty scope. The creation time
// is not part of it, so tests read created_at by SQL.
std::string describe (const SampleChoice& c)
{
    return std::to_string (c.id) + "|" + c.scope + "|" + c.lookupPath + "|" + c.lookupSize + "|" + c.chosenPath + "|" +
           c.rule + "|" + std::to_string (c.actionId);
}

// The order is kept, so comparing two lists also checks the order in which the rows came back.
std::vector<std::string> describeAll (const std::vector<SampleChoice>& choices)
{
    std::vector<std::string> out;
    for (const auto& c : choices)
        out.push_back (describe (c));
    return out;
}

class UserSampleChoicesTest : public ::testing::Test
{
protected:
    /** Runs the body as one writer job would: in a transaction, rolled back on an error. */
    juce::String job (const std::function<juce::String (SarnikDatabase&)>& body)
    {
        // IMMEDIATE takes the write lock before the body runs. EXPECT is used here because ASSERT
        // needs a function that returns void, and this one hands the error back.
        EXPECT_TRUE (library.db.exec ("BEGIN IMMEDIATE")) << library.db.lastError();
        const auto error = body (library.db);
        // An empty string means success and commits; any text rolls back and is still returned, so
        // a test can check both the message and the unchanged table.
        EXPECT_TRUE (library.db.exec (error.isEmpty() ? "COMMIT" : "ROLLBACK")) << library.db.lastError();
        return error;
    }

    // The choice is taken by value, and the returned copy carries the id that storing filled in;
    // later comparisons rely on that. A null `replaced` means the caller does not ask what was
    // overwritten.
    SampleChoice add (SampleChoice c, std::optional<SampleChoice>* replaced = nullptr)
    {
        EXPECT_EQ (job ([&] (SarnikDatabase& db) { return addSampleChoice (db, c, replaced); }), juce::String());
        return c;
    }

    std::vector<std::string> allChoices()
    {
        std::vector<SampleChoice> choices;
        EXPECT_EQ (queryAllSampleChoices (library.db, choices), juce::String());
        return describeAll (choices);
    }

    /** Stores a project and returns its id. */
    std::int64_t project (const std::string& path)
    {
        library.store (test::smallProject (path, "sum-" + path));
        // The path is pasted between quotes into the SQL, so a test path must not contain a single
        // quote.
        return library.integer ("SELECT id FROM projects WHERE path = '" + juce::String (path) + "'");
    }

    std::string uidOf (std::int64_t projectId)
    {
        return library.column ("SELECT uid FROM projects WHERE id = " + juce::String (projectId));
    }

    // Only the name is quoted here. The lookup path, size, scope and choice id are pasted as SQL,
    // so the caller brings the quotes: "'10'" is text, "''" is an empty string and "NULL" is no
    // value.
    void missing (std::int64_t projectId, const juce::String& name, const juce::String& lookupPath,
                  const juce::String& lookupSize, const juce::String& scope, const juce::String& choiceId = "NULL")
    {
        library.exec ("INSERT INTO missing_samples (project_id, file_name, expected_path, lookup_path, lookup_size, "
                      "lookup_scope, choice_id) VALUES (" +
                      juce::String (projectId) + ", '" + name + "', '/gone/" + name + "', " + lookupPath + ", " +
                      lookupSize + ", " + scope + ", " + choiceId + ")");
    }

    // The choice id may name a choice that was not stored; the project query test links samples to
    // 41 without adding such a row.
    void sampleWithChoice (std::int64_t projectId, const juce::String& name, std::int64_t choiceId)
    {
        library.exec ("INSERT INTO samples (project_id, path, file_name, sample_key, choice_id) VALUES (" +
                      juce::String (projectId) + ", '/chosen/" + name + "', '" + name + "', 'ext:/chosen/" + name +
                      "', " + juce::String (choiceId) + ")");
    }

    StoreLibrary library;
};
} // namespace

TEST_F (UserSampleChoicesTest, aSecondChoiceForTheKeyKeepsTheRowAndHandsOutWhatItReplaced)
{
    // Quotes and SQL in a key are values, never SQL.
    const std::string odd = "C:/It's \"x\"; DROP TABLE user_sample_choices;--/kick.wav";
    std::optional<SampleChoice> replaced;
    const auto first = add (choice ("", odd, "4410", "/a/kick.wav", "von_hand", 100), &replaced);
    EXPECT_GT (first.id, 0);
    EXPECT_FALSE (replaced.has_value());
    const auto createdAt = library.integer ("SELECT created_at FROM user_sample_choices");

    // A value the clock cannot give now: if replacing wrote a new creation time, the check for 5
    // below would fail.
    library.exec ("UPDATE user_sample_choices SET created_at = 5");
    const auto second = add (choice ("", odd, "4410", "/b/kick.wav", "von_hand", 200), &replaced);
    // The id must survive a replacement, because samples and missing samples refer to a choice by
    // its id.
    EXPECT_EQ (second.id, first.id);
    ASSERT_TRUE (replaced.has_value());
    EXPECT_EQ (describe (*replaced), describe (first));
    EXPECT_EQ (allChoices(),
               (std::vector<std::string>{std::to_string (first.id) + "||" + odd + "|4410|/b/kick.wav|von_hand|200"}));
    EXPECT_EQ (library.integer ("SELECT created_at FROM user_sample_choices"), 5);
    // Creation times are in milliseconds: a time in seconds, around 1.7 billion, would fall far
    // below this bound.
    EXPECT_GT (createdAt, 1600000000000);

    // Another size or scope is another key.
    const auto other = add (choice ("uid-1", odd, "4410", "/c/kick.wav", "von_hand", 300));
    // An empty size is a key value of its own and not a wildcard, so this row stands beside the
    // one with size 4410. It also shares action 300 with the row before it, since one action may
    // write several rows.
    const auto sized = add (choice ("", odd, "", "/d/kick.wav", "von_hand", 300));
    EXPECT_NE (other.id, first.id);
    EXPECT_NE (sized.id, other.id);
    EXPECT_EQ (allChoices().size(), 3u);
}

TEST_F (UserSampleChoicesTest, addIfNewLeavesAnExistingChoiceAloneAndReportsSuccessWithIdZero)
{
    const auto existing = add (choice ("", "/old/snare.wav", "", "/a/snare.wav", "von_hand", 100));
    const auto before = allChoices();

    auto find = choice ("", "/old/snare.wav", "", "/b/snare.wav", "gleicher_ordner", 200);
    // A leftover id, so that the zero below shows the call reset it.
    find.id = 77;
    EXPECT_EQ (job ([&] (SarnikDatabase& db) { return addSampleChoiceIfNew (db, find); }), juce::String());
    EXPECT_EQ (find.id, 0);
    // The comparison covers the rule and the action id as well, so the row must still read
    // von_hand and 100, not gleicher_ordner and 200.
    EXPECT_EQ (allChoices(), before);

    auto fresh = choice ("", "/old/hat.wav", "", "/b/hat.wav", "gleicher_ordner", 200);
    EXPECT_EQ (job ([&] (SarnikDatabase& db) { return addSampleChoiceIfNew (db, fresh); }), juce::String());
    EXPECT_GT (fresh.id, existing.id);
    EXPECT_EQ (allChoices().back(), describe (fresh));
}

TEST_F (UserSampleChoicesTest, badRowsAndClosedConnectionsGiveErrorsAndEmptyLists)
{
    // Only the rule is at fault here: the same key and chosen path are stored further down with
    // von_hand.
    auto bad = choice ("", "/old/kick.wav", "", "/a/kick.wav", "geraten", 1);
    const auto error = job ([&] (SarnikDatabase& db) { return addSampleChoice (db, bad); });
    EXPECT_TRUE (error.startsWith ("Zeile nicht geschrieben: ")) << error;
    EXPECT_TRUE (allChoices().empty());

    add (choice ("", "/old/kick.wav", "", "/a/kick.wav", "von_hand", 1));
    // From here the functions are called directly, since job() would already fail its own
    // expectation on BEGIN.
    library.db.close();
    // The output lists start with an entry, so finding them empty shows that a failing call clears
    // them.
    std::vector<SampleChoice> choices{SampleChoice()};
    EXPECT_NE (queryAllSampleChoices (library.db, choices), juce::String());
    EXPECT_TRUE (choices.empty());
    std::int64_t action = 42;
    EXPECT_NE (nextSampleChoiceAction (library.db, action), juce::String());
    // Unlike the lists, the action id keeps its old value on an error.
    EXPECT_EQ (action, 42);
    std::vector<SampleChoice> removed{SampleChoice()};
    EXPECT_NE (undoSampleChoices (library.db, 1, removed), juce::String());
    EXPECT_TRUE (removed.empty());
    juce::StringArray paths{"x"};
    EXPECT_NE (queryProjectsForChoices (library.db, {bad}, paths), juce::String());
    EXPECT_TRUE (paths.isEmpty());
}

TEST_F (UserSampleChoicesTest, actionIdsFollowTheClockAndNeverGoBack)
{
    std::int64_t action = 0;
    const auto before = juce::Time::currentTimeMillis();
    EXPECT_EQ (nextSampleChoiceAction (library.db, action), juce::String());
    // No choice is stored yet, so the id comes from the clock alone and must lie between the two
    // readings around the call.
    EXPECT_GE (action, before);
    EXPECT_LE (action, juce::Time::currentTimeMillis());

    // A row stored while the clock ran ahead: the next id still lies above it.
    const std::int64_t ahead = juce::Time::currentTimeMillis() + 86400000;
    // 86400000 ms is one day, far enough ahead that the clock cannot catch up during the test.
    add (choice ("", "/old/kick.wav", "", "/a/kick.wav", "von_hand", ahead));
    EXPECT_EQ (nextSampleChoiceAction (library.db, action), juce::String());
    // The clock alone would give an id about a day below the stored one; the highest stored id
    // plus one wins instead.
    EXPECT_EQ (action, ahead + 1);
}

TEST_F (UserSampleChoicesTest, undoBringsBackTheChoiceTheActionReplacedAndDeletesTheRest)
{
    const auto earlier = add (choice ("", "/old/kick.wav", "10", "/first/kick.wav", "gleicher_ordner", 100));
    const auto untouched = add (choice ("", "/old/bass.wav", "", "/first/bass.wav", "von_hand", 100));
    const auto earlierCreated =
        library.integer ("SELECT created_at FROM user_sample_choices WHERE id = " + juce::String (earlier.id));

    std::optional<SampleChoice> replaced;
    // Takes over the row of `earlier`, so its id stays the same while path, rule and action id
    // change.
    auto chosen = add (choice ("", "/old/kick.wav", "10", "/second/kick.wav", "von_hand", 200), &replaced);
    ASSERT_TRUE (replaced.has_value());
    auto find = choice ("", "/old/snare.wav", "", "/second/snare.wav", "gleicher_ordner", 200);
    // Action 200 now covers both cases: one row that replaced a choice and one that is new.
    ASSERT_EQ (job ([&] (SarnikDatabase& db) { return addSampleChoiceIfNew (db, find); }), juce::String());

    std::vector<SampleChoice> removed;
    // The caller has to hand back the replaced row. With it the kick choice is restored, while the
    // snare choice, which replaced nothing, is deleted.
    EXPECT_EQ (job ([&] (SarnikDatabase& db) { return undoSampleChoices (db, 200, removed, {*replaced}); }),
               juce::String());
    // The removed rows are reported as the action had written them, with the second paths and
    // action 200, not as they read after the restore.
    EXPECT_EQ (describeAll (removed), (std::vector<std::string>{describe (chosen), describe (find)}));
    // The bass choice stays because it belongs to action 100.
    EXPECT_EQ (allChoices(), (std::vector<std::string>{describe (earlier), describe (untouched)}));
    EXPECT_EQ (library.integer ("SELECT created_at FROM user_sample_choices WHERE id = " + juce::String (earlier.id)),
               earlierCreated);

    // An action id without rows: success, nothing removed.
    EXPECT_EQ (job ([&] (SarnikDatabase& db) { return undoSampleChoices (db, 999, removed); }), juce::String());
    // The list still held two rows from the call before, so this also shows it is cleared on
    // success.
    EXPECT_TRUE (removed.empty());
    EXPECT_EQ (allChoices().size(), 2u);
}

TEST_F (UserSampleChoicesTest, undoNeverOverwritesARowThatANewerActionHasTakenOver)
{
    std::optional<SampleChoice> firstReplaced;
    add (choice ("", "/old/kick.wav", "", "/first/kick.wav", "von_hand", 100));
    add (choice ("", "/old/kick.wav", "", "/second/kick.wav", "von_hand", 200), &firstReplaced);
    // The one row for this key now carries action 300, so no row belongs to action 200 any more.
    const auto newest = add (choice ("", "/old/kick.wav", "", "/third/kick.wav", "von_hand", 300));

    std::vector<SampleChoice> removed;
    EXPECT_EQ (job ([&] (SarnikDatabase& db) { return undoSampleChoices (db, 200, removed, {*firstReplaced}); }),
               juce::String());
    // Although the replaced row is handed in, nothing is restored: writing /first/kick.wav back
    // would lose the newer choice of /third/kick.wav.
    EXPECT_TRUE (removed.empty());
    EXPECT_EQ (allChoices(), (std::vector<std::string>{describe (newest)}));

    // Without the replaced rows Undo deletes what the action wrote.
    EXPECT_EQ (job ([&] (SarnikDatabase& db) { return undoSampleChoices (db, 300, removed); }), juce::String());
    EXPECT_EQ (removed.size(), 1u);
    EXPECT_TRUE (allChoices().empty());
}

TEST_F (UserSampleChoicesTest, missingSamplesWithoutALookupPathAreNotListed)
{
    const auto id = project ("/lib/a.dawproject");
    missing (id, "kick.wav", "'/old/kick.wav'", "'10'", "''", "7");
    missing (id, "loop.wav", "NULL", "NULL", "NULL");
    missing (id, "snare.wav", "'rel/snare.wav'", "NULL", "'uid-x'");

    std::vector<StoredMissingSample> samples;
    EXPECT_EQ (queryMissingSamples (library.db, id, samples), juce::String());
    // Stops the test here on a wrong count, as the lines below index into the list.
    ASSERT_EQ (samples.size(), 2u);
    EXPECT_EQ (samples[0].fileName, "kick.wav");
    EXPECT_EQ (samples[0].expectedPath, "/gone/kick.wav");
    EXPECT_EQ (samples[0].lookupSize, "10");
    EXPECT_EQ (samples[0].choiceId, 7);
    EXPECT_EQ (samples[1].lookupPath, "rel/snare.wav");
    // A NULL size reads as an empty string, which lets it match a choice whose size is empty.
    EXPECT_EQ (samples[1].lookupSize, "");
    EXPECT_EQ (samples[1].lookupScope, "uid-x");
    EXPECT_FALSE (samples[1].choiceId.has_value());
    // The key is scope, lookup path and lookup size; the empty chosen path and rule do not matter.
    // The match is exact, so the same path under an empty scope is refused next.
    EXPECT_TRUE (samples[1].hasKeyOf (choice ("uid-x", "rel/snare.wav", "", "", "", 0)));
    EXPECT_FALSE (samples[1].hasKeyOf (choice ("", "rel/snare.wav", "", "", "", 0)));

    // An id without a project is no error and gives an empty list.
    EXPECT_EQ (queryMissingSamples (library.db, id + 100, samples), juce::String());
    EXPECT_TRUE (samples.empty());
}

TEST_F (UserSampleChoicesTest, theProjectsOfAChoiceAreThoseMissingItsKeyOrCarryingItsId)
{
    // The variable names and paths are crossed on purpose: b.dawproject is stored before
    // a.dawproject, so the expected order cannot come from the order of storing.
    const auto a = project ("/lib/b.dawproject");
    const auto b = project ("/lib/a.dawproject");
    const auto removedProject = project ("/lib/removed.dawproject");
    const auto gone = project ("/lib/gone.dawproject");
    const auto viaSample = project ("/lib/sample.dawproject");
    // The capital Z sorts before the lower-case names, which pins the order to a case-sensitive
    // one.
    const auto viaMissing = project ("/lib/Z-missing.dawproject");
    const auto other = project ("/lib/other.dawproject");

    missing (a, "kick.wav", "'/old/kick.wav'", "''", "''");
    // A project-scoped missing sample is reached by a global choice too.
    missing (b, "kick.wav", "'/old/kick.wav'", "''", "'" + juce::String (uidOf (b)) + "'");
    // The removed and the unavailable project get both links, the key here and id 41 below, so
    // only their state can keep them out of the first query.
    missing (removedProject, "kick.wav", "'/old/kick.wav'", "''", "''");
    missing (gone, "kick.wav", "'/old/kick.wav'", "''", "''");
    sampleWithChoice (viaSample, "kick.wav", 41);
    sampleWithChoice (removedProject, "kick.wav", 41);
    sampleWithChoice (gone, "kick.wav", 41);
    // The lookup path differs from the choice's, so id 41 is the only link.
    missing (viaMissing, "kick.wav", "'/elsewhere/kick.wav'", "''", "''", "41");
    // Same path and scope, but size 99 does not match the choice's empty size.
    missing (other, "kick.wav", "'/old/kick.wav'", "'99'", "''");
    library.exec ("INSERT INTO user_project_data (project_uid, removed_at, updated_at) VALUES ('" +
                  juce::String (uidOf (removedProject)) + "', 1, 1)");
    library.exec ("UPDATE projects SET available = 0 WHERE id = " + juce::String (gone));

    auto global = choice ("", "/old/kick.wav", "", "/x/kick.wav", "von_hand", 1);
    // No choice is stored in this test; both queries work from the values and ids passed in.
    global.id = 41;
    auto scoped = global;
    // The missing sample of this project has an empty scope, yet the project is still reached
    // because the choice's scope is its uid.
    scoped.scope = uidOf (a);
    scoped.id = 42;
    auto unused = choice ("", "/nothing.wav", "", "/x/n.wav", "von_hand", 1);
    unused.id = 43;

    struct Case
    {
        const char* name;
        std::vector<SampleChoice> choices;
        juce::StringArray forChoices;
        juce::StringArray withIds;
    };
    // For the global choice, the first query finds a and b by key and Z-missing and sample by id
    // 41. The second looks at ids on samples only, so Z-missing drops out, but it does include the
    // removed and the unavailable project. Passing `scoped` twice must still list each path once.
    const Case cases[] = {
        {"global",
         {global},
         {"/lib/Z-missing.dawproject", "/lib/a.dawproject", "/lib/b.dawproject", "/lib/sample.dawproject"},
         {"/lib/gone.dawproject", "/lib/removed.dawproject", "/lib/sample.dawproject"}},
        {"scoped", {scoped}, {"/lib/b.dawproject"}, {}},
        {"both once",
         {scoped, global, scoped},
         {"/lib/Z-missing.dawproject", "/lib/a.dawproject", "/lib/b.dawproject", "/lib/sample.dawproject"},
         {"/lib/gone.dawproject", "/lib/removed.dawproject", "/lib/sample.dawproject"}},
        {"unused", {unused}, {}, {}},
        {"none", {}, {}, {}},
    };
    for (const auto& c : cases)
    {
        // The old entry must be gone after the first query, and the first query's paths after the
        // second.
        juce::StringArray paths{"stale"};
        EXPECT_EQ (queryProjectsForChoices (library.db, c.choices, paths), juce::String()) << c.name;
        EXPECT_EQ (paths, c.forChoices) << c.name;
        EXPECT_EQ (queryProjectsWithChoiceIds (library.db, c.choices, paths), juce::String()) << c.name;
        EXPECT_EQ (paths, c.withIds) << c.name;
    }
}
