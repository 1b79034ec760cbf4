// The key fit rows of sample files: current only at the stored state, replaced
// by key, the calculation record only when asked, pruning, and the two stored
// columns read back into a key outcome.

#include "Core/Update/Store/SampleKeyFits.h"
#include "Core/Update/Store/SoundFeatureRows.h"

#include "Core/Analysis/Sound/KeyFromSound.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// Text that parseKeyNames does not accept becomes an empty list here, not an error.
std::vector<Key> keysOf (const char* text)
{
    return parseKeyNames (text).value_or (std::vector<Key>());
}

// Keeps the three outcomes apart in one string: a failure with its reason, a list of keys, and a
// successful but empty list, which reads "ok::1" when extra is 1.
std::string describe (const ListOutcome<Key>& outcome)
{
    if (! outcome.ok)
        return "failed:" + outcome.reason;
    return "ok:" + encodeKeyFits (outcome.items) + ":" + std::to_string (outcome.extra);
}
} // namespace

TEST (SampleKeyFits, rowsAreCurrentForTheirStateReplacedByKeyAndRecordTheCalcWhenAsked)
{
    StoreLibrary library;
    auto project = smallProject ("/music/a.dawproject");
    // kick.wav is the one sample a clip of this project uses. The pruning step further down relies
    // on that.
    project.clips.push_back (audioClip ("t1", "/s/kick.wav", std::string ("true"), "4"));
    project.clipAnalyses.resize (project.clips.size());
    const auto stored = library.store (project);

    // One record for each kind of outcome: keys found, a failure with a reason, and a success
    // without any key.
    const std::vector<KeyFitRecord> records = {
        { "ext:/s/pad.wav", 10, 20, ListOutcome<Key>::of (keysOf ("A minor, C major"), 1) },
        { "ext:/s/kick.wav", 30, 40, ListOutcome<Key>::failed ("drums") },
        { "ext:/s/noise.wav", 50, 60, ListOutcome<Key>::of ({}, 1) },
    };
    // An empty string means success. The last argument is false, so the next check expects no
    // calculation record.
    EXPECT_EQ (storeKeyFit (library.db, stored.projectId, records, 77, false), "");
    EXPECT_EQ (library.integer ("SELECT count(*) FROM project_calcs WHERE calc_name = 'tonart-klang-passt'"), 0);
    // coalesce makes NULL visible, since a failure stores NULL in key_fits and a success without
    // keys stores an empty string. Sorted by sample_key, the rows are kick, noise, pad.
    EXPECT_EQ (library.column ("SELECT coalesce (key_fits, 'NULL') || '/' || coalesce (reason, 'NULL') FROM "
                               "sample_key_fits ORDER BY sample_key"),
               "NULL/drums|/NULL|A minor, C major/NULL");

    // A row is current only if both numbers match the stored ones. A failed outcome such as
    // kick.wav's counts as current too.
    EXPECT_TRUE (hasCurrentKeyFit (library.db, "ext:/s/pad.wav", 10, 20));
    EXPECT_TRUE (hasCurrentKeyFit (library.db, "ext:/s/kick.wav", 30, 40));
    EXPECT_FALSE (hasCurrentKeyFit (library.db, "ext:/s/pad.wav", 11, 20));
    EXPECT_FALSE (hasCurrentKeyFit (library.db, "ext:/s/pad.wav", 10, 21));

    // The same key with a new state and a failure must overwrite the earlier row. This time the
    // calculation record is asked for.
    EXPECT_EQ (storeKeyFit (library.db, stored.projectId,
                            { { "ext:/s/pad.wav", 12, 22, ListOutcome<Key>::failed ("too short") } }, 78, true),
               "");
    // SQLite's || turns the number into text, so size 12 and the reason read as one string.
    EXPECT_EQ (library.column ("SELECT source_size || reason FROM sample_key_fits WHERE sample_key = 'ext:/s/pad.wav'"),
               "12too short");
    EXPECT_EQ (library.column ("SELECT calc_version || '@' || computed_at FROM project_calcs WHERE calc_name = "
                               "'tonart-klang-passt'"),
               "1@78");

    // pad.wav and noise.wav have rows but no clip that uses them, so only the kick.wav row is
    // left.
    EXPECT_EQ (pruneKeyFits (library.db), "");
    EXPECT_EQ (library.column ("SELECT sample_key FROM sample_key_fits"), "ext:/s/kick.wav");
    // Without the table each statement on it fails, which shows how errors surface: as non-empty
    // text from storing and pruning, and as "not current" from the query. Storing reports it even
    // for an empty record list.
    ASSERT_TRUE (library.exec ("DROP TABLE sample_key_fits"));
    EXPECT_NE (pruneKeyFits (library.db), "");
    EXPECT_FALSE (hasCurrentKeyFit (library.db, "ext:/s/kick.wav", 30, 40));
    EXPECT_NE (storeKeyFit (library.db, stored.projectId, {}, 79, false), "");
}

TEST (SampleKeyFits, storedColumnsReadBackAsKeyOutcomes)
{
    StoreLibrary library;
    // The leading 0 moves the two key columns to positions 1 and 2, so the start index passed to
    // readSoundKeyColumns matters. The column o only fixes the row order.
    SarnikDatabase::Statement query (library.db,
                                     "SELECT 0, k, r FROM (SELECT 1 AS o, 'A minor, C major' AS k, NULL AS r "
                                     "UNION ALL SELECT 2, '', NULL UNION ALL SELECT 3, NULL, NULL "
                                     "UNION ALL SELECT 4, NULL, 'drums' UNION ALL SELECT 5, 'H dur', NULL) ORDER BY o");
    // Stops here if the statement was not prepared, before the loop steps it.
    ASSERT_NE (query.stmt, nullptr) << library.db.lastError();
    std::vector<std::string> read;
    while (sqlite3_step (query.stmt) == SQLITE_ROW)
        read.push_back (describe (readSoundKeyColumns (query.stmt, 1)));
    // An empty string is a valid result without keys, while NULL in both columns means not
    // calculated. "H dur" does not parse and becomes a failure. Successful rows come back with
    // extra 1.
    const std::vector<std::string> expected = { "ok:A minor, C major:1", "ok::1", "failed:nicht gerechnet",
                                                "failed:drums", "failed:fehler" };
    EXPECT_EQ (read, expected);
}

TEST (SampleKeyFits, calculationRecordsOfTheSampleWorkAreTheRowsTheCalculationViewWrites)
{
    // Project 1's records come from the sample work, project 2's through the view's own
    // insert; both end as the same rows in the same shared sets.
    StoreLibrary library;
    const auto first = library.store (smallProject ("/music/a.dawproject"));
    const auto second = library.store (smallProject ("/music/b.dawproject"));
    // Empty record lists with the flag set write just the calculation records, at times 80 and 81.
    ASSERT_EQ (writeSoundFeatures (library.db, first.projectId, {}, 80, true), "");
    ASSERT_EQ (storeKeyFit (library.db, first.projectId, {}, 81, true), "");
    // Counted before the second project gets its records, so that the comparison at the end can
    // show that no new set was added.
    const auto sets = library.integer ("SELECT count(*) FROM calc_sets");
    // Copies the two records by their times and adds 10, giving 90 and 91.
    ASSERT_TRUE (library.exec ("INSERT INTO project_calcs (project_id, calc_name, calc_version, computed_at) SELECT "
                               + juce::String (second.projectId) + ", calc_name, calc_version, computed_at + 10 FROM "
                               "project_calcs WHERE project_id = " + juce::String (first.projectId)
                               + " AND computed_at IN (80, 81)"));

    const auto calcsOf = [&] (juce::int64 projectId)
    {
        // The remainder by 10 cancels that shift: 80 and 90 both read as 0, 81 and 91 as 1.
        return library.column ("SELECT calc_name || '@' || calc_version || ':' || (computed_at % 10) FROM project_calcs "
                               "WHERE project_id = " + juce::String (projectId) + " ORDER BY calc_name");
    };
    EXPECT_EQ (calcsOf (first.projectId), calcsOf (second.projectId));
    // Equal lists could also both be empty, so this and the next check make sure the two records
    // are really there.
    EXPECT_TRUE (juce::String (calcsOf (first.projectId)).contains (juce::String (soundFeaturesCalc) + "@"));
    EXPECT_TRUE (juce::String (calcsOf (first.projectId)).contains (juce::String (sampleKeyFitsCalc) + "@"));
    // The total must be exactly twice the first project's links, so the second project holds the
    // same number of them.
    EXPECT_EQ (library.integer ("SELECT count(*) FROM project_calc_sets"),
               library.integer ("SELECT count(*) FROM project_calc_sets WHERE project_id = " + juce::String (first.projectId)) * 2);
    EXPECT_EQ (library.integer ("SELECT count(*) FROM calc_sets"), sets);

    // A calculation a project holds already, or a project that is not there, is refused
    // as the view refuses it.
    struct Case
    {
        juce::int64 projectId;
        const char* error;
    };
    // The first project got this calculation at time 81, so a second record breaks the unique
    // rule. No project has id 999, so that one breaks the foreign key.
    for (const auto& c : { Case { first.projectId, "UNIQUE constraint failed: project_calcs.project_id, project_calcs.calc_name" },
                           Case { 999, "FOREIGN KEY constraint failed" } })
    {
        const auto error = storeKeyFit (library.db, c.projectId, {}, 82, true);
        EXPECT_TRUE (error.contains (c.error)) << error;
        // The same record inserted directly must fail with the same message, so callers see one
        // error whichever way the record is written.
        ASSERT_FALSE (library.db.exec (("INSERT INTO project_calcs VALUES (" + juce::String (c.projectId) + ", '"
                                        + sampleKeyFitsCalc + "', 1, 82)").toRawUTF8()));
        EXPECT_TRUE (library.db.lastError().contains (c.error)) << library.db.lastError();
    }
}
