// The filter studio's snapshot reads: clips with their kinds, labels and
// enable flags; the similarity rows of projects whose calculation is current;
// the search items and their samples through nested inner clips; one row per
// sample key with file facts that count only at their current versions; the
// path of a sample inside an archive. And every read over the real Live sets
// and DAWproject files against SQL written here from the schema.

#include "Core/Database/Queries/StudioQueries.h"
#include "Core/Database/Queries/ClipQueries.h"

#include "App/ProjectDetail/StoredProjectFixtures.h"
#include "Core/Database/Queries/StudioTestRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace
{
using namespace sarnik;
using namespace sarnik::test;
using namespace sarnik::SarnikStudioQueries;

// Looks a clip up by id, so the tests don't depend on the order of the rows. The returned pointer
// points into the vector passed in, so it must not be used after that vector is filled again; an
// unknown id gives null.
const StudioClipRow* clipOf (const std::vector<StudioClipRow>& clips, std::int64_t id)
{
    const auto found = std::find_if (clips.begin(), clips.end(), [id] (const auto& c) { return c.id == id; });
    return found != clips.end() ? &*found : nullptr;
}

// The same lookup for sample rows, by sample key instead of id. The pointer is tied to the vector
// in the same way, and null means no row carries that key.
const StudioSampleRow* sampleOf (const std::vector<StudioSampleRow>& rows, const std::string& key)
{
    const auto found = std::find_if (rows.begin(), rows.end(), [&key] (const auto& r) { return r.sampleKey == key; });
    return found != rows.end() ? &*found : nullptr;
}
} // namespace

// Stores one clip per case in a single project, reads them all with one query and compares them
// field by field. Clip 10 also gets analysis and labels while clip 11 gets neither, so present and
// absent values are covered in the same read.
TEST (StudioClipQueries, clipsTakeTheirKindEnableFlagLabelsAndAnalysis)
{
    StudioTestRows rows;
    rows.project (1, "C:\\Music\\one.als", "Live");
    rows.sample (1, 1, "C:\\Music\\kick.wav", "kick");
    struct Case
    {
        // Expected values stand beside the stored ones: the enable text and the two contents
        // counts go into the database, while kind and disabled are what the query has to derive
        // from them.
        std::int64_t clip;
        std::optional<std::string> enable;
        int notesContents, audioContents;
        const char* kind;
        bool disabled;
    };
    // One notes row is enough to make the kind "notes", even beside audio (clip 12); audio alone
    // gives "audio" and no contents give an empty kind. Only the exact texts "false" and "0"
    // disable a clip: "False", "no" and a missing flag leave it enabled.
    const Case cases[] = {
        {10, std::nullopt, 1, 0, "notes", false},       {11, std::string ("false"), 0, 2, "audio", true},
        {12, std::string ("0"), 1, 1, "notes", true},   {13, std::string ("False"), 0, 0, "", false},
        {14, std::string ("no"), 0, 1, "audio", false}, {15, std::string ("true"), 0, 0, "", false},
    };
    // Contents ids run on across all clips so that none repeats, while the position below starts
    // again at 0 for each clip.
    std::int64_t content = 100;
    for (const auto& c : cases)
    {
        rows.clip (c.clip, 1, "arrangement", 0, c.enable, "clip " + std::to_string (c.clip));
        int position = 0;
        for (int i = 0; i < c.notesContents; ++i)
            rows.notes (content++, 1, c.clip, position++);
        // Every audio row uses sample 1, so clip 11 plays the same sample twice. That is what lets
        // the sampleIds check tell one entry per contents row from one entry per distinct sample.
        for (int i = 0; i < c.audioContents; ++i)
            rows.audio (content++, 1, c.clip, 1, position++);
    }
    // An inner clip with notes never gets a row of its own.
    rows.clip (20, 1, "inner", 10);
    rows.notes (content++, 1, 20);
    // Analysis is written for clip 10 alone. The other clips have no clip_analysis row, and the
    // query must still return them.
    rows.sql ("INSERT INTO clip_analysis (clip_id, note_count, pitch_low, pitch_high, pitch_reason, key, "
              "fingerprint, used_ticks, key_fits, key_fits_reason, note_count_reason, key_reason, "
              "fingerprint_reason, used_reason) VALUES (10, 3, 48, 60, NULL, 'C major', 'fp', 3840, 5, NULL, NULL, "
              "NULL, NULL, NULL)");
    // The same label from two sources, stored with track_name first. The expectation further down
    // has notes first, so the labels must come back ordered by the query and not in stored order,
    // and equal labels from different sources must not be merged.
    rows.sql ("INSERT INTO clip_labels (clip_id, label, source) VALUES (10, 'bass', 'track_name'), "
              "(10, 'bass', 'notes')");
    rows.currentCalcOf (1, "tonart-c");

    std::vector<StudioClipRow> clips;
    std::vector<ProjectCalcList> calcs;
    ASSERT_EQ (queryStudioClips (rows.db, clips, calcs), "");
    // Equal sizes, together with the lookup of each case's clip below, show that inner clip 20 was
    // left out.
    ASSERT_EQ (clips.size(), std::size (cases));
    for (const auto& c : cases)
    {
        const auto* clip = clipOf (clips, c.clip);
        ASSERT_NE (clip, nullptr) << c.clip;
        EXPECT_EQ (clip->contentKind, c.kind) << c.clip;
        EXPECT_EQ (clip->disabled, c.disabled) << c.clip;
        EXPECT_EQ (clip->sampleIds.size(), (std::size_t)c.audioContents) << "one entry per contents row, " << c.clip;
        EXPECT_EQ (clip->applicationName, "Live");
    }

    const auto* analysed = clipOf (clips, 10);
    EXPECT_EQ (analysed->noteCount, 3);
    EXPECT_EQ (analysed->pitchLow, 48);
    EXPECT_EQ (analysed->key, "C major");
    EXPECT_EQ (analysed->keyFits, 5);
    // Tempo is compared as text, not as a number.
    EXPECT_EQ (analysed->tempo, "120");
    EXPECT_EQ (analysed->labels, (std::vector<StudioTypeTag>{{"bass", "notes"}, {"bass", "track_name"}}));

    // Clip 11 has no analysis row, so its optional fields must be absent and not zero. The reason
    // is empty too: no stored reason reads as an empty string, not as a made-up one.
    const auto* bare = clipOf (clips, 11);
    EXPECT_FALSE (bare->usedTicks || bare->pitchLow || bare->pitchHigh || bare->key || bare->fingerprint ||
                  bare->keyFits || bare->noteCount);
    EXPECT_EQ (bare->keyReason, "");

    // The second output lists the recorded calculations per project. Project 1 recorded a single
    // one, at its current version, so one list with one entry is expected.
    ASSERT_EQ (calcs.size(), 1u);
    EXPECT_EQ (calcs[0].calcs, (std::vector<CalcVersion>{{"tonart-c", currentCalcVersion ("tonart-c")}}));

    // The same two vectors are passed again, so this also shows that the query replaces old
    // contents instead of appending to them. The pointers taken from clips above are no longer
    // valid after this call.
    rows.removeProject (1);
    ASSERT_EQ (queryStudioClips (rows.db, clips, calcs), "");
    EXPECT_TRUE (clips.empty());
    EXPECT_TRUE (calcs.empty());
}

// Shows that a project's clips appear only if the version it recorded equals the current one.
// Project 1 starts out current and project 2 one version ahead; raising the version then swaps the
// two.
TEST (StudioClipQueries, similaritiesAreListedOnlyWhileTheirCalculationIsCurrent)
{
    StudioTestRows rows;
    rows.project (1, "C:\\Music\\one.als");
    rows.project (2, "C:\\Music\\two.als");
    for (const std::int64_t clip : {10, 11, 12})
        rows.clip (clip, 1);
    rows.clip (20, 2);
    // Three states of a features row: clip 10 has values, with one unreadable melody piece and an
    // empty chord; clip 11 has NULLs with a reason; clip 20 belongs to the project at the other
    // version. Clip 12 deliberately gets no row.
    rows.sql ("INSERT INTO clip_similarity_features (clip_id, melody, rhythm, chord, similarity_reason) VALUES "
              "(10, '2,-3,x,5', '0.5,1', '', NULL), (11, NULL, NULL, NULL, 'keine_noten'), "
              "(20, '1', '1', '1', NULL)");
    rows.currentCalcOf (1, "aehnlichkeit-c");
    // One version above the current one. A higher number must count as little as a lower one,
    // because the match is exact.
    rows.calc (2, "aehnlichkeit-c", currentCalcVersion ("aehnlichkeit-c") + 1);

    SimilarityRows similar;
    ASSERT_EQ (queryClipSimilarities (rows.db, similar), "");
    ASSERT_EQ (similar.size(), 3u) << "project 2 recorded another version";
    // The checks by index rely on rows coming in clip id order: 10, 11, 12. An empty stored chord
    // still leaves the row known, with an empty list.
    EXPECT_TRUE (similar[0].known);
    EXPECT_EQ (similar[0].features.melody, (std::vector<std::int8_t>{2, -3, 5})) << "a bad piece is skipped";
    EXPECT_EQ (similar[0].features.rhythm, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_TRUE (similar[0].features.chord.empty());
    EXPECT_FALSE (similar[1].known);
    EXPECT_EQ (similar[1].reason, "keine_noten");
    EXPECT_TRUE (similar[1].features.melody.empty() && similar[1].features.rhythm.empty());
    // A clip without a features row is still listed, so "not known" with an empty reason has to be
    // told apart from clip 11, which is not known for a stated reason.
    EXPECT_EQ (similar[2].clipId, 12);
    EXPECT_FALSE (similar[2].known) << "no features row at all";
    EXPECT_EQ (similar[2].reason, "");

    // After a program update raises the calculation, what was stored reads as stale
    // and what a new read recorded counts.
    RaisedCalcVersion raised ("aehnlichkeit-c");
    // The current version is now one higher, which is exactly what project 2 recorded. Clips 10 to
    // 12 drop out and clip 20 comes in, although no stored row was changed.
    ASSERT_EQ (queryClipSimilarities (rows.db, similar), "");
    ASSERT_EQ (similar.size(), 1u);
    EXPECT_EQ (similar[0].clipId, 20);
}

// Follows one set of rows through the three queries that build on each other: the links from
// samples to items, the keys per item, and the merged row per sample key. Samples 1 and 4 share
// the key "deep" across two projects, and samples 2 and 5 are used by nothing.
TEST (StudioSampleQueries, itemsFollowSamplesThroughInnerClipsToTheirOuterClip)
{
    StudioTestRows rows;
    rows.project (1, "C:\\Music\\one.als");
    rows.project (2, "C:\\Music\\two.als");
    rows.sample (1, 1, "C:\\Samples\\deep.wav", "deep");
    rows.sample (2, 1, "C:\\Samples\\unused.wav", "unused");
    rows.sample (3, 1, "C:\\Samples\\keys.wav", "keys");
    rows.sample (4, 2, "D:\\Other\\deep.wav", "deep");
    rows.sample (5, 2, "D:\\Other\\gone.wav", "gone");
    // Clip 10 holds inner 11, which holds inner 12 with the sample twice.
    rows.clip (10, 1);
    rows.clip (11, 1, "inner", 10);
    rows.clip (12, 1, "inner", 11);
    // Two contents rows for the same sample, two levels below clip 10. They must lead to a single
    // link from sample 1 to clip 10.
    rows.audio (100, 1, 12, 1, 0);
    rows.audio (101, 1, 12, 1, 1);
    rows.clip (20, 2, "scene");
    rows.audio (102, 2, 20, 4);
    // Instrument 5 plays sample 3 on track 1; instrument 6 plays sample 1 with track 0, which
    // stands for no track. Sample 1 is thus used by both a clip and an instrument.
    rows.instrument (5, 1, 3, 1, 0);
    rows.instrument (6, 1, 1, 0, 1);

    std::vector<SearchItem> items;
    SampleItems sampleItems;
    ASSERT_EQ (queryStudioSampleLinks (rows.db, items, sampleItems), "");
    // Two outer clips and two instruments. The inner clips 11 and 12 are not items, their samples
    // being credited to clip 10.
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].itemId, 10);
    EXPECT_EQ (items[1].itemId, 20);
    // Instrument ids are shifted by 2^48 so that they share one number space with clip ids without
    // colliding. The shift is written out here to pin the value; the later checks use
    // instrumentItemOffset. Changing the constant has to fail here.
    EXPECT_EQ (items[2].itemId, (std::int64_t (1) << 48) + 5);
    EXPECT_EQ (items[2].trackId, 1);
    EXPECT_EQ (items[3].trackId, 0) << "an instrument without a track";
    EXPECT_EQ (sampleItems[1], (std::vector<std::int64_t>{10, instrumentItemOffset + 6})) << "the outer clip once";
    EXPECT_EQ (sampleItems[4], (std::vector<std::int64_t>{20}));
    // Asks with count because indexing the map would insert an empty entry for sample 2 and hide
    // whether the query had left it out.
    EXPECT_EQ (sampleItems.count (2), 0u);

    ItemSampleKeys keys;
    // Needs the sampleItems filled by the call above and turns them round: from sample to items
    // into item to sample keys. Inner clip 11 has no entry since it was never an item.
    ASSERT_EQ (querySampleKeys (rows.db, sampleItems, keys), "");
    EXPECT_EQ (keys[10], (std::vector<std::string>{"deep"}));
    EXPECT_EQ (keys[instrumentItemOffset + 5], (std::vector<std::string>{"keys"}));
    EXPECT_EQ (keys.count (11), 0u);

    std::vector<StudioSampleRow> samples;
    ASSERT_EQ (queryStudioSamples (rows.db, samples), "");
    ASSERT_EQ (samples.size(), 2u) << "unused and gone have no use";
    const auto* deep = sampleOf (samples, "deep");
    ASSERT_NE (deep, nullptr);
    // Samples 1 and 4 become one row, represented by the lower id and its project. The counts
    // cover both: clips 10 and 20 give 2, projects 1 and 2 give 2, and instrument 6 gives 1.
    EXPECT_EQ (deep->id, 1);
    EXPECT_EQ (deep->projectId, 1);
    EXPECT_EQ (deep->clipCount, 2);
    EXPECT_EQ (deep->projectCount, 2);
    EXPECT_EQ (deep->instrumentCount, 1);
    // Sorted in a copy, since the test does not demand an order for the project ids.
    auto projects = deep->projectIds;
    std::sort (projects.begin(), projects.end());
    EXPECT_EQ (projects, (std::vector<std::int64_t>{1, 2}));
    const auto* instrumentOnly = sampleOf (samples, "keys");
    ASSERT_NE (instrumentOnly, nullptr);
    EXPECT_EQ (instrumentOnly->clipCount, 0);
    EXPECT_EQ (instrumentOnly->instrumentCount, 1);

    // Project 2 removed: its clip is no item and the key counts one project.
    rows.removeProject (2);
    ASSERT_EQ (queryStudioSampleLinks (rows.db, items, sampleItems), "");
    // Clip 10 and instruments 5 and 6 remain. That sample 4 has no entry any more shows that the
    // map was rebuilt and not added to.
    EXPECT_EQ (items.size(), 3u);
    EXPECT_EQ (sampleItems.count (4), 0u);
    ASSERT_EQ (queryStudioSamples (rows.db, samples), "");
    EXPECT_EQ (sampleOf (samples, "deep")->projectCount, 1);
}

// Asks for the instruments that play one sample key. Three samples with the key "kick" lie in
// three projects, so the query has to go by key and not by sample id.
TEST (StudioSampleQueries, instrumentPlacesComeInProjectThenStoredOrderWithoutRemovedProjects)
{
    StudioTestRows rows;
    rows.project (1, "C:\\Music\\one.als");
    rows.project (2, "C:\\Music\\two.als");
    rows.project (3, "C:\\Music\\three.als");
    rows.track (30, 1, "Pads");
    // Inserted by hand to store a track whose name is NULL, so that a nameless track can be told
    // apart from an instrument with no track at all.
    rows.sql ("INSERT INTO tracks (id, project_id, daw_id, position, name) VALUES (31, 3, 't31', 31, NULL)");
    rows.sample (1, 1, "C:\\Samples\\kick.wav", "kick");
    rows.sample (2, 2, "D:\\kick.wav", "kick");
    rows.sample (3, 3, "E:\\kick.wav", "kick");
    rows.sample (4, 1, "C:\\Samples\\snare.wav", "snare");
    // Stored out of position order, and one without a track.
    rows.instrument (5, 1, 1, 30, 2);
    rows.instrument (6, 1, 1, 0, 1);
    // Plays the snare at position 0 of project 1. If the key were ignored, it would come before
    // the two kick places and shift every index checked below.
    rows.instrument (7, 1, 4, 1, 0);
    rows.instrument (8, 3, 3, 31, 0);
    rows.instrument (9, 2, 2, 2, 0);

    std::vector<InstrumentPlaceRow> places;
    ASSERT_EQ (queryInstrumentPlaces (rows.db, "kick", places), "");
    // Expected order by instrument id is 6, 5, 9, 8: project 1 by position (1, then 2), then
    // projects 2 and 3. Order by id would put 5 before 6, and order by insertion would put project
    // 3 before project 2.
    ASSERT_EQ (places.size(), 4u);
    EXPECT_EQ (places[0].projectId, 1);
    EXPECT_EQ (places[0].trackId, 0) << "position 1 before position 2";
    EXPECT_FALSE (places[0].trackName.has_value());
    EXPECT_EQ (places[1].trackId, 30);
    EXPECT_EQ (places[1].trackName, std::optional<std::string> ("Pads"));
    EXPECT_EQ (places[1].device, "ableton_simpler");
    EXPECT_EQ (places[1].projectUid, "uid-1");
    EXPECT_EQ (places[2].projectId, 2);
    EXPECT_EQ (places[3].projectId, 3);
    EXPECT_EQ (places[3].trackId, 31);
    EXPECT_FALSE (places[3].trackName.has_value()) << "a NULL name stays absent";

    rows.removeProject (2);
    ASSERT_EQ (queryInstrumentPlaces (rows.db, "kick", places), "");
    // Project 3 moves up to index 2, behind the two places of project 1.
    ASSERT_EQ (places.size(), 3u);
    EXPECT_EQ (places[2].projectId, 3);

    // An unknown key is not an error: the message is empty, and so is the list, although it held
    // three rows before the call.
    ASSERT_EQ (queryInstrumentPlaces (rows.db, "unknown", places), "");
    EXPECT_TRUE (places.empty());
}

// A value stored in sample_analysis is shown only if the project recorded the calculation behind
// it at the current version. The tempo's version varies by case, while the header facts stay
// current and the key's calculation is never recorded, so each fact has to be judged on its own.
TEST (StudioSampleQueries, fileFactsCountOnlyAtTheirCurrentVersions)
{
    struct Case
    {
        const char* name;
        bool raiseTempo;
        std::int32_t recordedOffset; // the recorded version against the table's
        bool tempoKnown;
        const char* tempoReason;
    };
    // The tempo calculation stands at version 2, or 3 once raised. "older" records 1 against 2 and
    // "raised, not read again" records 2 against 3, so both hide the tempo; the other two record
    // the version in force. The reason names the version that was needed, not the one found.
    const Case cases[] = {
        {"current", false, 0, true, ""},
        {"older", false, -1, false, "Rechenweg tempo-aus-dateiname@2 nicht vermerkt"},
        // A program update raised it and a new read recorded it: the fresh value counts.
        {"raised and read again", true, 0, true, ""},
        {"raised, not read again", true, -1, false, "Rechenweg tempo-aus-dateiname@3 nicht vermerkt"},
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop so that the raise ends with its case. Otherwise the last case
        // would start from version 3 and its reason would name 4. It must come before the rows are
        // written, because the recorded version is worked out from the current one.
        std::optional<RaisedCalcVersion> raised;
        if (c.raiseTempo)
            raised.emplace ("tempo-aus-dateiname");
        StudioTestRows rows;
        rows.project (1, "C:\\Music\\one.als");
        rows.sample (1, 1, "C:\\Samples\\loop 120.wav", "loop");
        rows.clip (10, 1);
        rows.audio (100, 1, 10, 1);
        // Tempo 120 is stored in every case, so a missing tempo in the result comes from the
        // version check and not from missing data. The key has the stored reason 'keine', which
        // must not surface while its calculation is unrecorded.
        rows.sql ("INSERT INTO sample_analysis (sample_id, tempo_from_name, key_from_name, key_from_name_reason, "
                  "header_duration_seconds, header_channels, header_sample_rate) VALUES (1, 120, NULL, 'keine', "
                  "2.0, 2, 44100)");
        rows.calc (1, "tempo-aus-dateiname", currentCalcVersion ("tempo-aus-dateiname") + c.recordedOffset);
        rows.currentCalcOf (1, audioHeaderCalc);

        std::vector<StudioSampleRow> samples;
        ASSERT_EQ (queryStudioSamples (rows.db, samples), "") << c.name;
        ASSERT_EQ (samples.size(), 1u) << c.name;
        const auto& row = samples[0];
        EXPECT_EQ (row.tempoFromName.has_value(), c.tempoKnown) << c.name;
        // The origin comes and goes with the value: a hidden tempo must not keep one.
        EXPECT_EQ (row.tempoOrigin.has_value(), c.tempoKnown) << c.name;
        EXPECT_EQ (row.tempoReason, c.tempoReason) << c.name;
        // The header facts hold in all four cases, so an outdated tempo calculation does not take
        // them down with it.
        EXPECT_EQ (row.headerDuration, 2.0) << c.name;
        EXPECT_EQ (row.headerOrigin, ValueOrigin::file) << c.name;
        EXPECT_FALSE (row.keyFromName.has_value()) << c.name;
        // The missing calculation takes precedence over the stored reason 'keine': without a
        // recorded version that reason counts as little as a value would.
        EXPECT_EQ (row.keyReason, "Rechenweg tonart-aus-dateiname@2 nicht vermerkt") << c.name;
        EXPECT_FALSE (row.sampleTypeCurrent) << c.name;
        EXPECT_FALSE (row.soundKeyFits.ok) << c.name;
        EXPECT_EQ (row.soundKeyFits.reason, "nicht gerechnet") << c.name;
    }
}

// Key fits carry their version in their own row, found by sample key, and not in the project's
// list of calculations. No calculation is recorded for the project here, and the fits are still
// read.
TEST (StudioSampleQueries, soundKeyFitsAreReadAtTheirCurrentVersion)
{
    StudioTestRows rows;
    rows.project (1, "C:\\Music\\one.als");
    rows.sample (1, 1, "C:\\Samples\\pad.wav", "pad");
    rows.clip (10, 1);
    rows.audio (100, 1, 10, 1);
    // Stored at the version in force now, which is why the number is built into the statement
    // instead of being written as a constant.
    rows.sql ("INSERT INTO sample_key_fits (sample_key, calc_version, source_size, source_modified, key_fits) "
              "VALUES ('pad', " +
              juce::String (currentCalcVersion (sampleKeyFitsCalc)) + ", 1, 1, 'A minor, C major')");

    std::vector<StudioSampleRow> samples;
    ASSERT_EQ (queryStudioSamples (rows.db, samples), "");
    ASSERT_TRUE (samples[0].soundKeyFits.ok);
    // The comma-separated text 'A minor, C major' becomes two items.
    EXPECT_EQ (samples[0].soundKeyFits.items.size(), 2u);

    // The row stays untouched and only the current version moves. The outdated row must then read
    // just like a missing one, with the same reason.
    RaisedCalcVersion raised (sampleKeyFitsCalc);
    ASSERT_EQ (queryStudioSamples (rows.db, samples), "");
    EXPECT_FALSE (samples[0].soundKeyFits.ok) << "stored before the raise";
    EXPECT_EQ (samples[0].soundKeyFits.reason, "nicht gerechnet");
}

// Checks how a stored path is split into the container and the path within it. The cut needs both
// the archive path as a prefix and a separator right behind it; if either is missing, the whole
// path is kept.
TEST (StudioSampleQueries, aSampleInsideAnArchiveIsCutAfterTheArchivePathAndASeparator)
{
    struct Case
    {
        const char* path;
        std::optional<std::string> archive;
        const char* container;
        const char* inner;
        const char* external;
    };
    // In the first case the 16 characters of "C:\Music\Kit.zip" match and a separator follows, so
    // "Audio\kick.wav" is left. "Kit.zipper" also matches 16 characters, but a "p" follows. In the
    // fifth case the archive path is longer than the sample path and cannot be a prefix. Without
    // an archive the project file is the container.
    const Case cases[] = {
        {"C:\\Music\\Kit.zip\\Audio\\kick.wav", std::string ("C:\\Music\\Kit.zip"), "C:\\Music\\Kit.zip",
         "Audio\\kick.wav", ""},
        {"C:/Music/Kit.zip/Audio/kick.wav", std::string ("C:/Music/Kit.zip"), "C:/Music/Kit.zip", "Audio/kick.wav", ""},
        // Not beginning with the archive path, or no separator after it: kept whole.
        {"C:\\Other\\kick.wav", std::string ("C:\\Music\\Kit.zip"), "C:\\Music\\Kit.zip", "C:\\Other\\kick.wav", ""},
        {"C:\\Music\\Kit.zipper\\kick.wav", std::string ("C:\\Music\\Kit.zip"), "C:\\Music\\Kit.zip",
         "C:\\Music\\Kit.zipper\\kick.wav", ""},
        {"C:\\Music\\Kit.zip", std::string ("C:\\Music\\Kit.zip\\"), "C:\\Music\\Kit.zip\\", "C:\\Music\\Kit.zip", ""},
        {"C:\\Samples\\kick.wav", std::nullopt, "C:\\Music\\one.als", "C:\\Samples\\kick.wav", "true"},
    };
    for (const auto& c : cases)
    {
        StudioTestRows rows;
        rows.project (1, "C:\\Music\\one.als");
        // The external flag is stored as "true" in every case. Samples with an archive path must
        // still report it as empty, and only the last case passes it through.
        rows.sample (1, 1, c.path, "kick", c.archive, std::string ("true"));
        rows.clip (10, 1);
        rows.audio (100, 1, 10, 1);
        std::vector<StudioSampleRow> samples;
        ASSERT_EQ (queryStudioSamples (rows.db, samples), "") << c.path;
        ASSERT_EQ (samples.size(), 1u);
        EXPECT_EQ (samples[0].containerPath, c.container) << c.path;
        EXPECT_EQ (samples[0].path, c.inner) << c.path;
        EXPECT_EQ (samples[0].external, c.external) << c.path;
    }
}

// Two sample rows share the key "hat", each with a label of its own. The merged row is represented
// by sample 1, so the label of sample 2 must not appear even though its use is part of the same
// row.
TEST (StudioSampleQueries, labelsJoinOnlyTheChosenSamplesRow)
{
    StudioTestRows rows;
    rows.project (1, "C:\\Music\\one.als");
    rows.project (2, "C:\\Music\\two.als");
    rows.sample (1, 1, "C:\\Samples\\hat.wav", "hat");
    rows.sample (2, 2, "D:\\Samples\\hat.wav", "hat");
    rows.clip (10, 1);
    rows.audio (100, 1, 10, 1);
    rows.clip (20, 2);
    rows.audio (101, 2, 20, 2);
    rows.sql ("INSERT INTO sample_labels (sample_id, label, source) VALUES (1, 'hihat', 'file_name'), "
              "(2, 'drums', 'folder_path')");
    // Recorded for project 1 only, which is the project of the chosen sample, and that is enough
    // for the type to count as current.
    rows.currentCalcOf (1, "sample-typ");
    std::vector<StudioSampleRow> samples;
    ASSERT_EQ (queryStudioSamples (rows.db, samples), "");
    ASSERT_EQ (samples.size(), 1u);
    EXPECT_EQ (samples[0].labels, (std::vector<StudioTypeTag>{{"hihat", "file_name"}}));
    EXPECT_TRUE (samples[0].sampleTypeCurrent);
}

namespace
{
/** Rows of an oracle query, each row's columns joined by "|". */
std::vector<std::string> oracleRows (SarnikDatabase& db, const std::string& sql)
{
    std::vector<std::string> rows;
    SarnikDatabase::Statement statement (db, sql.c_str());
    // EXPECT is used because ASSERT cannot return from a function that yields a value. A statement
    // that failed to prepare reports its SQL and, through the check in the loop condition, gives
    // no rows.
    EXPECT_NE (statement.stmt, nullptr) << db.lastError() << "\n" << sql;
    while (statement.stmt != nullptr && sqlite3_step (statement.stmt) == SQLITE_ROW)
    {
        std::string row;
        for (int c = 0; c < sqlite3_column_count (statement.stmt); ++c)
        {
            // SQLite returns a null pointer for a NULL column. It is spelled "NULL" to match the
            // text the helpers below give for an absent value.
            const auto* text = sqlite3_column_text (statement.stmt, c);
            row += (c > 0 ? "|" : "") + std::string (text != nullptr ? (const char*)text : "NULL");
        }
        rows.push_back (row);
    }
    return rows;
}

// Absent values become "NULL", just as in oracleRows, so that both sides of a comparison use the
// same spelling. An empty string stays empty and thus differs from an absent one.
std::string optionalText (const std::optional<std::string>& value)
{
    return value.value_or ("NULL");
}

// The counterpart of optionalText for numbers: 0 gives "0" and an absent value gives "NULL".
template <typename T> std::string optionalNumber (const std::optional<T>& value)
{
    return value.has_value() ? std::to_string (*value) : "NULL";
}

// Takes the list by value so that sorting leaves the caller's data alone. The result matches
// group_concat over sorted rows: 7 and 3 give "3,7", and an empty list gives "NULL", as an
// aggregate over no rows does.
template <typename T> std::string joined (std::vector<T> values)
{
    std::sort (values.begin(), values.end());
    std::string text;
    for (const auto& value : values)
    {
        if constexpr (std::is_same_v<T, std::string>)
            text += (text.empty() ? "" : ",") + value;
        else
            text += (text.empty() ? "" : ",") + std::to_string (value);
    }
    return text.empty() ? "NULL" : text;
}

/** A DAWproject whose clips play one sample deep inside inner clips, twice in one
    outer clip, and again in a clip of their own and in a scene. */
juce::File writeNestedAudioDawproject (const juce::File& folder)
{
    // Below "Outer", deep.wav lies two levels down at time 0 and one level down at time 4, so two
    // contents rows lead to one outer clip. The clip at time 8 plays it directly, and the scene's
    // clip plays other.wav.
    const char* xml = R"(<Project version="1.0">
  <Application name="Test DAW" version="3.2"/>
  <Transport><Tempo unit="bpm" value="120"/><TimeSignature numerator="4" denominator="4"/></Transport>
  <Structure><Track id="a" name="Loops" contentType="audio"><Channel id="ca"/></Track></Structure>
  <Arrangement><Lanes timeUnit="beats"><Lanes track="a"><Clips>
    <Clip time="0" duration="8" name="Outer"><Clips>
      <Clip time="0" duration="4"><Clips><Clip time="0" duration="4"><Audio duration="2" channels="1" sampleRate="48000">
        <File path="Samples/deep.wav" external="true"/></Audio></Clip></Clips></Clip>
      <Clip time="4" duration="4"><Audio duration="2" channels="1" sampleRate="48000">
        <File path="Samples/deep.wav" external="true"/></Audio></Clip>
    </Clips></Clip>
    <Clip time="8" duration="4"><Audio duration="2" channels="1" sampleRate="48000">
      <File path="Samples/deep.wav" external="true"/></Audio></Clip>
  </Clips></Lanes></Lanes></Arrangement>
  <Scenes><Scene id="sc1" name="A"><Lanes><ClipSlot id="s1" track="a"><Clip time="0" duration="2">
    <Audio duration="2" channels="1" sampleRate="48000"><File path="Samples/other.wav" external="true"/></Audio>
  </Clip></ClipSlot></Lanes></Scene></Scenes>
</Project>)";
    const auto file = folder.getChildFile ("nested audio.dawproject");
    EXPECT_TRUE (ZipWriter().add ("project.xml", xml).writeTo (file));
    return file;
}

// Present projects, outer clips and the clip tree below each outer clip, from the schema.
const char* presentProjects = "SELECT id FROM projects WHERE uid NOT IN (SELECT project_uid FROM user_project_data "
                              "WHERE removed_at IS NOT NULL)";
// Pairs each outer clip with itself and with all inner clips below it: clip 10 holding 11 holding
// 12 gives (10,10), (10,11) and (10,12). The text is only a WITH clause and has to be followed by
// a SELECT, or by a comma and a further table expression.
const char* outerTree = "WITH RECURSIVE tree (outer_id, clip_id) AS (SELECT id, id FROM clips WHERE placement IN "
                        "('arrangement', 'scene') UNION ALL SELECT tree.outer_id, c.id FROM tree JOIN clips c ON "
                        "c.parent_clip_id = tree.clip_id AND c.placement = 'inner') ";
} // namespace

// Runs the studio queries over files read and stored by the real import, then rebuilds each answer
// with separate SQL and compares both as text rows. One project is marked as removed first, so
// every comparison also checks that its rows stay out.
TEST (StudioQueriesOracle, theRowsOfEveryStoredProjectEqualTheSchemasAnswer)
{
    StoreLibrary library;
    int stored = 0;
    // Every Live set of the fixtures, and beside them DAWproject files that play samples, some inside inner clips.
    auto files = storedProjectFiles (library.temp.folder);
    files.push_back (writeNestedAudioDawproject (library.temp.folder));
    for (const auto& file : files)
    {
        Project project;
        ProjectWriter::Result result;
        // An empty message means the file was read and stored. Files that fail are passed over
        // here, and the count decides below whether enough is left to test.
        if (readAndStore (library, file, project, result).isEmpty())
            ++stored;
    }
    if (stored < 3)
        GTEST_SKIP() << "the fixtures could not be stored";
    // Without samples inside inner clips the comparisons could agree and still say nothing about
    // nested clips, so the test insists on having some.
    ASSERT_GT (library.integer ("SELECT count(*) FROM contents x JOIN clips c ON c.id = x.clip_id WHERE "
                                "x.sample_id IS NOT NULL AND c.placement = 'inner'"),
               0)
        << "samples deep inside inner clips";
    // The set with the most clips is the one the user removed.
    library.exec ("INSERT INTO user_project_data (project_uid, removed_at, updated_at) SELECT uid, 7, 7 FROM projects "
                  "p ORDER BY (SELECT count(*) FROM clips c WHERE c.project_id = p.id) DESC, id LIMIT 1");
    ASSERT_GT (library.integer ("SELECT count(*) FROM clips"), 0);
    auto& db = library.db;

    // Clips.
    std::vector<StudioClipRow> clips;
    std::vector<ProjectCalcList> calcs;
    ASSERT_EQ (queryStudioClips (db, clips, calcs), "");
    std::vector<std::string> actual;
    // The rows are compared without sorting, so the query's order by clip id is checked as well.
    // An empty kind is written as "-" to match the ELSE branch of the SQL below.
    for (const auto& c : clips)
        actual.push_back (std::to_string (c.id) + "|" + std::to_string (c.projectId) + "|" + c.name + "|" +
                          c.trackName + "|" + (c.contentKind.empty() ? "-" : c.contentKind) + "|" +
                          joined (c.sampleIds.get()) + "|" + optionalNumber (c.noteCount) + "|" + optionalText (c.key) + "|" +
                          optionalText (c.fingerprint) + "|" + optionalNumber (c.usedTicks) + "|" +
                          (c.disabled ? "1" : "0") + "|" + std::to_string (c.labels.size()));
    // Kind is decided in the same order as in the small tests: notes first, then any other
    // contents as audio. The test for NULL before the enable flag matters, because NULL IN (...)
    // yields NULL where the C++ side writes 0. Sample ids are sorted in the inner SELECT to agree
    // with joined.
    const auto expectedClips = oracleRows (
        db, std::string ("SELECT c.id, c.project_id, ifnull(c.name, ''), ifnull(t.name, ''), CASE WHEN EXISTS (SELECT "
                         "1 FROM contents x WHERE x.clip_id = c.id AND x.kind = 'notes') THEN 'notes' WHEN EXISTS "
                         "(SELECT 1 FROM contents x WHERE x.clip_id = c.id) THEN 'audio' ELSE '-' END, (SELECT "
                         "ifnull(group_concat(sample_id), 'NULL') FROM (SELECT sample_id FROM contents x WHERE "
                         "x.clip_id = c.id AND x.kind = 'audio' ORDER BY sample_id)), ifnull(a.note_count, 'NULL'), "
                         "ifnull(a.key, 'NULL'), ifnull(a.fingerprint, 'NULL'), ifnull(a.used_ticks, 'NULL'), "
                         "c.enable IS NOT NULL AND c.enable IN ('false', '0'), (SELECT count(*) FROM clip_labels l "
                         "WHERE l.clip_id = c.id) FROM clips c JOIN tracks t ON t.id = c.track_id LEFT JOIN "
                         "clip_analysis a ON a.clip_id = c.id WHERE c.placement <> 'inner' AND c.project_id IN (") +
                presentProjects + ") ORDER BY c.id");
    EXPECT_EQ (actual, expectedClips);
    // Two empty lists would also be equal, so the comparison proves something only if there are
    // rows.
    EXPECT_FALSE (actual.empty());

    actual.clear();
    for (const auto& list : calcs)
        for (const auto& calc : list.calcs)
            actual.push_back (std::to_string (list.projectId) + "|" + calc.name + "|" + std::to_string (calc.version));
    // Both sides are sorted as text since the order of the calculations is not under test here.
    std::sort (actual.begin(), actual.end());
    auto expected = oracleRows (db, std::string ("SELECT project_id, calc_name, calc_version FROM project_calcs WHERE "
                                                 "project_id IN (") +
                                        presentProjects + ")");
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (actual, expected);

    // Similarities: the clips of projects whose calculation is at the table's version.
    SimilarityRows similar;
    ASSERT_EQ (queryClipSimilarities (db, similar), "");
    actual.clear();
    for (std::size_t i = 0; i < similar.size(); ++i)
    {
        const auto row = similar[i];
        actual.push_back (std::to_string (row.clipId) + "|" + (row.known ? "1" : "0") + "|" +
                          std::to_string (row.features.melody.size()));
    }
    // Counts melody values as commas plus one: "2,-3,5" has two commas and gives 3, while NULL and
    // empty text give 0. This agrees with the parsed list as long as no piece is unreadable,
    // because the reader skips such pieces.
    expected = oracleRows (
        db, "SELECT c.id, s.melody IS NOT NULL, CASE WHEN s.melody IS NULL OR s.melody = '' THEN 0 ELSE "
            "length(s.melody) - length(replace(s.melody, ',', '')) + 1 END FROM clips c LEFT JOIN "
            "clip_similarity_features s ON s.clip_id = c.id WHERE c.placement <> 'inner' AND c.project_id IN (" +
                std::string (presentProjects) +
                ") AND c.project_id IN (SELECT project_id FROM project_calcs WHERE "
                "calc_name = 'aehnlichkeit-c' AND calc_version = " +
                std::to_string (currentCalcVersion ("aehnlichkeit-c")) + ") ORDER BY c.id");
    EXPECT_EQ (actual, expected);
    EXPECT_FALSE (actual.empty());

    // Search items and the samples they play, walking each outer clip's tree downwards.
    std::vector<SearchItem> items;
    SampleItems sampleItems;
    ASSERT_EQ (queryStudioSampleLinks (db, items, sampleItems), "");
    std::size_t clipItems = 0;
    // Ids below the offset are clips and the rest are instruments. The two shares are checked
    // against the clip list and the instrument table, so that an item missing from one cannot be
    // made up for by the other.
    for (const auto& item : items)
        clipItems += item.itemId < instrumentItemOffset ? 1 : 0;
    EXPECT_EQ (clipItems, clips.size());
    EXPECT_EQ ((std::int64_t) (items.size() - clipItems),
               library.integer (juce::String ("SELECT count(*) FROM instrument_samples WHERE project_id IN (") +
                                presentProjects + ")"));
    actual.clear();
    for (const auto& [sample, users] : sampleItems)
        for (const auto user : users)
            actual.push_back (std::to_string (sample) + "|" + std::to_string (user));
    std::sort (actual.begin(), actual.end());
    // DISTINCT folds several uses of a sample under one outer clip into one link. The second half
    // needs none, as each instrument row is one link; its ids get the 2^48 offset as a plain
    // number, independent of the constant in the code.
    expected = oracleRows (
        db,
        std::string (outerTree) +
            "SELECT DISTINCT x.sample_id || '|' || tree.outer_id FROM tree JOIN contents x ON x.clip_id = "
            "tree.clip_id JOIN clips o ON o.id = tree.outer_id WHERE x.sample_id IS NOT NULL AND o.project_id IN (" +
            presentProjects +
            ") UNION ALL SELECT i.sample_id || '|' || (i.id + 281474976710656) FROM "
            "instrument_samples i WHERE i.project_id IN (" +
            presentProjects + ")");
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (actual, expected);

    // One row per sample key in use, with the counts of its uses.
    std::vector<StudioSampleRow> samples;
    ASSERT_EQ (queryStudioSamples (db, samples), "");
    actual.clear();
    // Left unsorted, so the rows must already come in order of sample key.
    for (const auto& row : samples)
        actual.push_back (row.sampleKey + "|" + std::to_string (row.id) + "|" + std::to_string (row.clipCount) + "|" +
                          std::to_string (row.projectCount) + "|" + std::to_string (row.instrumentCount) + "|" +
                          joined (row.projectIds) + "|" + row.fileName);
    // Clip uses and instrument uses go into one table, each leaving the other's column NULL.
    // count(DISTINCT) skips NULLs, so the two are counted apart: two outer clips and one
    // instrument for a key give 2 and 1. The lowest sample id stands for the key and supplies the
    // file name.
    expected = oracleRows (
        db, std::string (outerTree) +
                ", uses (sample_id, outer_id, instrument_id) AS (SELECT x.sample_id, tree.outer_id, NULL FROM tree "
                "JOIN contents x ON x.clip_id = tree.clip_id JOIN clips o ON o.id = tree.outer_id WHERE x.sample_id "
                "IS NOT NULL AND o.project_id IN (" +
                presentProjects +
                ") UNION ALL SELECT i.sample_id, NULL, i.id FROM instrument_samples i WHERE "
                "i.project_id IN (" +
                presentProjects +
                ")), keyed AS (SELECT s.sample_key, s.id, s.project_id, "
                "u.outer_id, u.instrument_id FROM uses u JOIN samples s ON s.id = u.sample_id) SELECT g.sample_key || "
                "'|' || "
                "g.first_id || '|' || g.clips || '|' || g.projects || '|' || g.instruments || '|' || (SELECT "
                "group_concat(project_id) FROM (SELECT DISTINCT project_id FROM keyed k2 WHERE k2.sample_key = "
                "g.sample_key ORDER BY project_id)) || '|' || (SELECT file_name FROM samples WHERE id = g.first_id) "
                "FROM (SELECT sample_key, min(id) AS first_id, count(DISTINCT outer_id) AS clips, count(DISTINCT "
                "project_id) AS projects, count(DISTINCT instrument_id) AS instruments FROM keyed GROUP BY "
                "sample_key) g ORDER BY g.sample_key");
    EXPECT_EQ (actual, expected);
    EXPECT_FALSE (actual.empty()) << "the sets play samples";

    ItemSampleKeys keys;
    ASSERT_EQ (querySampleKeys (db, sampleItems, keys), "");
    // Adds up the same links from both directions. An item playing two samples with different keys
    // counts 2 in the links and 2 in its key list, so a smaller key count would mean that a link
    // lost its key on the way.
    std::size_t keyCount = 0;
    for (const auto& [item, list] : keys)
        keyCount += list.size();
    std::size_t linkCount = 0;
    for (const auto& [sample, users] : sampleItems)
        linkCount += users.size();
    EXPECT_EQ (keyCount, linkCount) << "every sample has a key";
}
