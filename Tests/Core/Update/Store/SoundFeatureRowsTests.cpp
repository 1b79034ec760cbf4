// The sound feature rows of sample files: current only at the stored size and
// time, refusals kept with their reason, the calculation record written only
// when asked, rows of vanished samples pruned.

#include "Core/Update/Store/SoundFeatureRows.h"

#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// Gives a successful outcome whose timbre slots all differ (slot 3 holds 1.5), so values stored
// out of order would show when the row is read back.
SampleFeatureRecord featured (const std::string& key, std::int64_t size, std::int64_t modified, bool withImage)
{
    SampleFeatureRecord record { key, size, modified, {} };
    record.outcome.ok = true;
    record.outcome.extra = 1;
    for (std::size_t i = 0; i < timbreSize; ++i)
        record.outcome.timbre[i] = (float) i * 0.5f;
    // Without the image, both image and envelope stay at their defaults, and the written row is
    // expected to have NULL in its image column.
    if (withImage)
    {
        record.outcome.image.assign (imageSize, -6.0f);
        record.outcome.envelope.assign (envelopeSize, 0.25f);
    }
    return record;
}

// A failed outcome holds a reason in place of features; its row is still a full result for that
// size and time.
SampleFeatureRecord refused (const std::string& key, std::int64_t size, std::int64_t modified, const char* reason)
{
    return { key, size, modified, SoundFeaturesOutcome::failed (reason) };
}

// The checksum is built from the path, so projects at different paths differ in it too. The added
// clip marks its file as external, and the tests then expect the sample under the key "ext:" plus
// its path.
Project projectWithSample (const std::string& path, const std::string& samplePath)
{
    auto project = smallProject (path, "sum-" + path);
    project.clips.push_back (audioClip ("t1", samplePath, std::string ("true"), "4"));
    // smallProject sized the analyses for its own two clips; the added clip makes three, and the
    // two lists must stay the same length.
    project.clipAnalyses.resize (project.clips.size());
    return project;
}
} // namespace

TEST (SoundFeatureRows, rowsAreCurrentOnlyForTheirFileStateAndReplacedWhole)
{
    StoreLibrary library;
    const auto stored = library.store (projectWithSample ("/music/a.dawproject", "/s/kick.wav"));

    const std::vector<SampleFeatureRecord> records = { featured ("ext:/s/kick.wav", 100, 5000, true),
                                                       featured ("ext:/s/pad.wav", 200, 6000, false),
                                                       refused ("ext:/s/quiet.wav", 300, 7000, "silent") };
    // The 42 is the computing time and the true asks for the calculation record, read back below
    // as "1@42".
    EXPECT_EQ (writeSoundFeatures (library.db, stored.projectId, records, 42, true), "");

    struct Case
    {
        const char* key;
        std::int64_t size;
        std::int64_t modified;
        bool current;
    };
    // A difference of one in either size or time is enough to make a row stale. The refused sample
    // counts as current, so a refusal is a kept answer, while a key without a row is not current.
    const Case cases[] = {
        { "ext:/s/kick.wav", 100, 5000, true },  { "ext:/s/kick.wav", 101, 5000, false },
        { "ext:/s/kick.wav", 100, 5001, false }, { "ext:/s/quiet.wav", 300, 7000, true },
        { "ext:/s/none.wav", 100, 5000, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (soundFeaturesCurrent (library.db, c.key, c.size, c.modified), c.current) << c.key << " " << c.size;

    // Each row prints a timbre flag, an image flag and its reason or "-". Kick has both features
    // (11-), pad lacks the image (10-) and quiet has only its reason (00silent).
    EXPECT_EQ (library.column ("SELECT (timbre IS NOT NULL) || (image IS NOT NULL) || coalesce (reason, '-') FROM "
                               "sample_sound_features ORDER BY sample_key"),
               "11-|10-|00silent");
    std::vector<float> image, envelope;
    // Image and envelope share the one image column, so a single parse has to give both back.
    EXPECT_TRUE (parseImageFeatures (
        library.column ("SELECT image FROM sample_sound_features WHERE sample_key = 'ext:/s/kick.wav'"), image,
        envelope));
    EXPECT_EQ (image, records[0].outcome.image);
    EXPECT_EQ (envelope, records[0].outcome.envelope);
    const auto timbre
        = parseTimbreFeatures (library.column ("SELECT timbre FROM sample_sound_features WHERE sample_key = "
                                               "'ext:/s/kick.wav'"));
    // Stops the test here if parsing fails, because the next line dereferences the value.
    ASSERT_TRUE (timbre.has_value());
    EXPECT_EQ (*timbre, records[0].outcome.timbre);
    EXPECT_EQ (library.column ("SELECT calc_version || '@' || computed_at FROM project_calcs WHERE calc_name = "
                               "'klang-merkmale'"),
               "1@42");

    // A version of another calculation is not current; a new state replaces the row.
    ASSERT_TRUE (library.exec ("UPDATE sample_sound_features SET calc_version = 2 WHERE sample_key = 'ext:/s/pad.wav'"));
    // Size and time still match the stored row, so only the changed version can make this false.
    EXPECT_FALSE (soundFeaturesCurrent (library.db, "ext:/s/pad.wav", 200, 6000));
    // The first write left a record here; with it gone, the count of 0 below shows that a write
    // with false adds none.
    ASSERT_TRUE (library.exec ("DELETE FROM project_calcs WHERE calc_name = 'klang-merkmale'"));
    EXPECT_EQ (writeSoundFeatures (library.db, stored.projectId, { refused ("ext:/s/kick.wav", 150, 9000, "too short") },
                                   43, false),
               "");
    // coalesce prefers the timbre, so the reason appears only if the old timbre was cleared along
    // with the size: 150 and "too short" come from one new row.
    EXPECT_EQ (library.column ("SELECT source_size || coalesce (timbre, reason) FROM sample_sound_features WHERE "
                               "sample_key = 'ext:/s/kick.wav'"),
               "150too short");
    EXPECT_EQ (library.integer ("SELECT count(*) FROM project_calcs WHERE calc_name = 'klang-merkmale'"), 0);
}

TEST (SoundFeatureRows, aFailedWriteReportsItsErrorAndPruningKeepsOnlyNamedSamples)
{
    StoreLibrary library;
    const auto first = library.store (projectWithSample ("/music/a.dawproject", "/s/kick.wav"));
    library.store (projectWithSample ("/music/b.dawproject", "/s/snare.wav"));
    // Kick and snare each belong to a stored project, while no project uses gone.wav.
    ASSERT_EQ (writeSoundFeatures (library.db, first.projectId,
                                   { featured ("ext:/s/kick.wav", 1, 1, false), featured ("ext:/s/snare.wav", 1, 1, false),
                                     featured ("ext:/s/gone.wav", 1, 1, false) },
                                   1, true),
               "");

    // The calculation row exists already: the write fails with the writer's text.
    EXPECT_NE (writeSoundFeatures (library.db, first.projectId, {}, 2, true), "");

    // Snare loses its only project here, whereas gone.wav never had one; the prune must drop both
    // and keep kick, which the first project still uses.
    ASSERT_TRUE (library.exec ("DELETE FROM projects WHERE path = '/music/b.dawproject'"));
    EXPECT_EQ (pruneSoundFeatures (library.db), "");
    EXPECT_EQ (library.column ("SELECT sample_key FROM sample_sound_features"), "ext:/s/kick.wav");

    // Without the table each call has to fail. The currency check has no error text to return, so
    // its failure reads as not current, and the write reports an error even with no records and no
    // calculation record asked for.
    ASSERT_TRUE (library.exec ("DROP TABLE sample_sound_features"));
    EXPECT_NE (pruneSoundFeatures (library.db), "");
    EXPECT_FALSE (soundFeaturesCurrent (library.db, "ext:/s/kick.wav", 1, 1));
    EXPECT_NE (writeSoundFeatures (library.db, first.projectId, {}, 3, false), "");
}
