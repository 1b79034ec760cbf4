// The filter studio's snapshot: its reads in one transaction with their phase
// lines, the reads whose failure is only logged and those that end it, what
// derive makes of the rows (application formats, indexes, unsuitable
// similarities, verdicts, coverage), and the loader thread that delivers only
// the newest generation and nothing once it is gone.

#include "App/FilterStudio/StudioLoader.h"
#include "App/FilterStudio/StudioSnapshot.h"

#include "Core/Database/Queries/InterruptedStatement.h"
#include "Core/Database/Queries/StudioTestRows.h"
#include "Core/Platform/MessageDispatch.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Sets the first value and leaves the others zero, which is enough to make vectors differ. The
// text comes from the library's own writer, so the reader can parse it.
std::string timbreText (float first)
{
    TimbreVector timbre{};
    timbre[0] = first;
    return timbreFeaturesText (timbre);
}

/** 640 image values and the envelope whose third value is the audible span. */
std::string imageText (float audible)
{
    return imageFeaturesText (std::vector<float> (640, -10.0f), {0.1f, 0.2f, audible, 0.4f, 0.5f});
}

// Stores a row as the sound analysis would leave it. The default version is looked up at each
// call, so it is the current one at that moment; a lower number makes a row that counts as
// outdated. Timbre and image are plain texts, so a test can pass damaged ones.
void soundFeatures (StudioTestRows& rows, const std::string& key, const std::string& timbre, const std::string& image,
                    std::int32_t version = currentCalcVersion (soundFeaturesCalc))
{
    rows.sql ("INSERT INTO sample_sound_features (sample_key, calc_version, source_size, source_modified, timbre, "
              "image) VALUES (" +
              StudioTestRows::text (key) + ", " + juce::String (version) + ", 1, 1, " + StudioTestRows::text (timbre) +
              ", " + StudioTestRows::text (image) + ")");
}

// Compares the start alone, since the log lines end in times that change from run to run. Returns
// the first match, or -1, which the callers use to check order and presence at once.
int indexOf (const juce::StringArray& lines, const juce::String& start)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith (start))
            return i;
    return -1;
}
} // namespace

TEST (StudioSnapshot, anEmptyLibraryGivesEmptyListsAndEveryPhaseLine)
{
    StudioTestRows rows;
    LogCapture log;
    StudioData data;
    ASSERT_EQ (readStudioSnapshot (rows.db, data, {}), "");
    data.derive (true);
    EXPECT_TRUE (data.model.clips.empty() && data.model.groups.empty() && data.samples.empty() && data.items.empty());
    EXPECT_EQ (data.projectsWithKnownTempo, 0);
    EXPECT_EQ (data.clipsWithKnownKeyFit, 0);
    // The shared lists exist even when there is nothing in them, so whoever receives them need not
    // tell an empty library from a missing list.
    ASSERT_NE (data.sharedSimilarities, nullptr);
    ASSERT_NE (data.sharedSoundFeatures, nullptr);

    const auto lines = log.all();
    // Starting at -1 makes one comparison check two things: a missing line gives -1, which is not
    // greater, and a line out of order is not greater than the one before.
    int previous = -1;
    for (const char* phase : {"clips", "plugins", "search clips", "similarities", "audio", "sound features"})
    {
        const auto at = indexOf (lines, "Filter studio | phase " + juce::String (phase) + " | ms ");
        EXPECT_GT (at, previous) << phase << "\n" << lines.joinIntoString ("\n");
        previous = at;
    }
    EXPECT_GT (indexOf (lines, "Filter studio | snapshot | ms "), previous);
    // These two lines come from derive and not from the read, so their presence is checked but not
    // their place among the others.
    EXPECT_GE (indexOf (lines, "Filter studio | phase model | ms "), 0);
    EXPECT_GE (indexOf (lines, "Filter studio | phase derived | ms "), 0);
}

// Makes one statement after another fail and checks which failures end the snapshot. Similarities
// and sound features are extras the tiles can do without; clips, plugins, audio and sample keys
// are not.
TEST (StudioSnapshot, onlyTheSimilarityAndSoundFeatureReadsMayFailWithoutEndingIt)
{
    StudioTestRows rows;
    rows.project (1, "C:\\Music\\one.als");
    rows.clip (10, 1);
    rows.currentCalcOf (1, "aehnlichkeit-c");
    struct Case
    {
        // A piece of the SQL that picks the statement to break. It has to be exact enough to hit
        // one read: two of the cases differ just in sf.image and sf.reason on the same table.
        const char* statement;
        const char* error;  // the start of the snapshot's error, empty when it succeeds
        const char* logged; // a line logged before the phase line that follows
        const char* phaseAfter;
    };
    // The first three cases are logged and the read goes on; the other five end it. The errors
    // name the phase first and then, where there is one, the inner read, as in the case of the
    // project devices.
    const Case cases[] = {
        {"clip_similarity_features s", "", "Filter studio | could not read similarities | ", "similarities"},
        {"sf.image FROM sample_sound_features", "", "Filter studio | could not read sound features | ", "sound features"},
        {"sf.reason FROM sample_sound_features", "", "Filter studio | could not read sound feature reasons | ", "sound features"},
        {"FROM project_devices", "could not read plugins | could not read project devices | ", "", ""},
        {"FROM label_set_entries", "could not read clips | ", "", ""},
        {"FROM clip_label_sets", "could not read clips | ", "", ""},
        {"FROM sample_labels", "could not read audio | ", "", ""},
        {"SELECT id,sample_key FROM samples", "could not read sample keys | ", "", ""},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        StudioData data;
        juce::String error;
        {
            // Lives in its own block, so the statement works again before the results are checked
            // and before the next case.
            InterruptedStatement failing (rows.db.connection, c.statement);
            error = readStudioSnapshot (rows.db, data, {});
        }
        const auto lines = log.all();
        EXPECT_TRUE (error.startsWith (c.error)) << c.statement << ": " << error;
        if (*c.error != 0)
        {
            // Longer than the expected start means that the database's own message was appended
            // and not lost.
            EXPECT_GT (error.length(), juce::String (c.error).length()) << "the statement's own error follows";
            EXPECT_GE (indexOf (lines, "Filter studio | snapshot | ms "), 0) << "written after a failure too";
            continue;
        }
        EXPECT_EQ (data.clips.size(), 1u) << c.statement;
        const auto failed = indexOf (lines, c.logged);
        EXPECT_GE (failed, 0) << c.statement;
        // The failure must stand directly before the phase line of its own phase, so a reader of
        // the log can tell where it belongs.
        EXPECT_EQ (indexOf (lines, "Filter studio | phase " + juce::String (c.phaseAfter)), failed + 1) << c.statement;
    }
    // Once stale, the remaining reads are skipped and the parts end without an error.
    StudioData data;
    // The first question gets 1 > 1, false, so the clips are read; the second gets 2 > 1, true,
    // and the rest is left out. A count of exactly 2 shows that nothing asks again after the
    // answer was stale.
    int asked = 0;
    EXPECT_EQ (readStudioSnapshot (rows.db, data, [&asked] { return ++asked > 1; }), "");
    EXPECT_EQ (asked, 2);
    EXPECT_EQ (data.clips.size(), 1u);
    EXPECT_TRUE (data.items.empty()) << "not read";
}

TEST (StudioSnapshot, deriveMapsFormatsIndexesSimilaritiesAndVerdicts)
{
    StudioTestRows rows;
    struct ProjectCase
    {
        std::int64_t id;
        const char* application;
        const char* format;
    };
    // Three situations for one application: Bitwig Studio has dawproject and one other format,
    // Live has two formats that contradict each other, and Studio One has dawproject alone.
    for (const auto& p : {ProjectCase{1, "Bitwig Studio", "dawproject"}, ProjectCase{2, "Bitwig Studio", "bitwig"},
                          ProjectCase{3, "Live", "ableton"}, ProjectCase{4, "Live", "reaper"},
                          ProjectCase{5, "Studio One", "dawproject"}})
    {
        StoredProject project (p.id, "C:\\Music\\p" + juce::String (p.id) + ".prj");
        project.applicationName = p.application;
        project.format = p.format;
        // Project 5 gets a tempo that is present but not positive, to show that such a value does
        // not count as known.
        project.tempo = p.id == 5 ? juce::String ("0") : juce::String ("120");
        rows.add (project);
        rows.track (p.id, p.id);
    }
    // Project 4 is left out on purpose: it keeps its name and format but has no clip. The clips
    // get the ids 10, 20, 30 and 50, so their positions 0 to 3 cannot be mistaken for ids.
    for (const std::int64_t id : {1, 2, 3, 5})
    {
        rows.clip (id * 10, id);
        rows.notes (id * 100, id, id * 10);
        rows.currentCalcOf (id, "aehnlichkeit-c");
        rows.currentCalcOf (id, "tonart-passt");
    }
    // Clip 10 carries the key reason that makes it unsuitable for similarity. Clips 10, 20 and 50
    // have a verdict on the key fit, and clip 30 has a reason in its place, which gives the count
    // of three below.
    rows.sql ("INSERT INTO clip_analysis (clip_id, note_count, pitch_reason, key_reason, fingerprint_reason, "
              "used_reason, key_fits, key_fits_reason) VALUES (10, 2, 'x', 'ungeeignet', 'x', 'x', 1, NULL), (20, 2, "
              "'x', 'keine', 'x', 'x', 1, NULL), (30, 2, 'x', 'keine', 'x', 'x', NULL, 'keine'), (50, 2, 'x', "
              "'keine', 'x', 'x', 1, NULL)");
    // Clips 30 and 50 get no row, so their places in the similarity list must be filled with
    // entries that are not known.
    rows.sql ("INSERT INTO clip_similarity_features (clip_id, melody, rhythm, chord) VALUES (10, '1', '1', ''), "
              "(20, '1', '1', '')");
    // Samples: a short tone analysed, one with a damaged image, one with a damaged timbre, one at an old version.
    const char* keys[] = {"a-tone", "b-pad", "c-noise", "d-old"};
    // The four samples lie in clip 10 of project 1, which is what the search index must report for
    // sample 1.
    for (int i = 0; i < 4; ++i)
    {
        rows.sample (i + 1, 1, std::string ("C:\\Samples\\") + keys[i] + ".wav", keys[i]);
        rows.audio (900 + i, 1, 10, i + 1, i + 1);
    }
    soundFeatures (rows, "a-tone", timbreText (1), imageText (0.3f));
    // Three numbers are far too few for an image, while the timbre beside it is sound. The next
    // row has it the other way round, and the two end differently: this sample keeps its features,
    // that one loses them.
    soundFeatures (rows, "b-pad", timbreText (2), "1,2,3");
    soundFeatures (rows, "c-noise", "not numbers", imageText (0.3f));
    soundFeatures (rows, "d-old", timbreText (3), imageText (0.3f), currentCalcVersion (soundFeaturesCalc) - 1);

    StudioData data;
    ASSERT_EQ (readStudioSnapshot (rows.db, data, {}), "");
    data.derive (true);

    EXPECT_EQ (data.applicationFormats["Bitwig Studio"], "bitwig") << "any format wins over dawproject";
    EXPECT_EQ (data.applicationFormats["Live"], "") << "ambiguous";
    EXPECT_EQ (data.applicationFormats["Studio One"], "dawproject");
    EXPECT_EQ (data.projectNames.size(), 5u);
    EXPECT_EQ (data.projectFormats[4], "reaper");

    // Four entries for two stored rows: the list runs parallel to the clips, so that a clip's
    // position also finds its similarity. Clip 20 is at 1 in both.
    ASSERT_EQ (data.sharedSimilarities->size(), 4u);
    const auto& similarities = *data.sharedSimilarities;
    EXPECT_TRUE (similarities[0].unsuitable) << "its clip's key reason says so";
    EXPECT_FALSE (similarities[1].unsuitable);
    EXPECT_FALSE (similarities[2].known);
    EXPECT_EQ (data.similarityIndex.at (20), 1u);
    // The rows now belong to the shared list. Code that runs after derive has to use
    // sharedSimilarities, as the plain list is empty.
    EXPECT_TRUE (data.similarities.empty()) << "moved, not copied, for the probes";
    EXPECT_EQ (data.model.clips.size(), 4u);
    EXPECT_TRUE (data.clips.empty()) << "moved into the model";
    EXPECT_EQ (data.clipIndex.at (30), 2u);
    EXPECT_EQ (data.searchIndex.itemIds, (std::set<std::int64_t>{10, 20, 30, 50}));
    EXPECT_EQ (data.searchIndex.itemsBySample.at (1), (std::vector<std::int64_t>{10}));
    EXPECT_TRUE (data.sampleItems.empty());
    // Projects 1, 2 and 3 make up the count. Project 4 also has a tempo of 120 but no clip, and
    // project 5 has the tempo 0.
    EXPECT_EQ (data.projectsWithKnownTempo, 3) << "project 5's tempo is no positive number";
    EXPECT_EQ (data.clipsWithKnownKeyFit, 3);

    ASSERT_EQ (data.samples.size(), 4u);
    // Samples are numbered by the complement of their position: 0 becomes -1, 1 becomes -2. They
    // can thus share one id space with the positive clip ids, and 0 stays free for "none".
    EXPECT_EQ (data.sampleIndex.at ("a-tone"), ~std::int64_t (0));
    EXPECT_NE (data.sampleIndex.at ("a-tone"), 0);
    EXPECT_EQ (data.sampleIndex.count ("zzz"), 0u);
    EXPECT_EQ (data.soundFeatures.size(), 2u) << "the damaged timbre and the old version are left out";
    EXPECT_EQ (data.soundFeatureIndex.count ("b-pad"), 1u) << "a damaged image still enters";
    // Asked for here for the first time, so the rows come from the database file and not from the
    // snapshot. They must leave out the same two samples as the list above.
    const auto* stored = data.sharedSoundFeatures->rows ({});
    ASSERT_NE (stored, nullptr) << "read from the library file when first asked for";
    ASSERT_EQ (stored->size(), 2u);
    EXPECT_EQ ((*stored)[0].sampleKey, "a-tone");
    EXPECT_EQ ((*stored)[1].sampleKey, "b-pad");
    // The same pointer as before shows that the second request was answered from memory.
    EXPECT_EQ (data.sharedSoundFeatures->rows ({}), stored) << "kept once read";
    // The audible span of 0.3 stored in the image text is short enough for a one-shot, and the
    // source names it as the ground for the verdict.
    EXPECT_EQ (data.samples[0].shotKind, "oneshot");
    EXPECT_EQ (data.samples[0].shotSource, "audible_length");
    EXPECT_EQ (data.samples[1].shotKind, "") << "analysed without an audible length";
    EXPECT_EQ (data.samples[3].shotKind, "") << "not analysed and no header length";

    // After a raise of the sound features, what was stored before is not current.
    RaisedCalcVersion raised (soundFeaturesCalc);
    // The raised version stays in force until the end of the test. The rows of a-tone and b-pad
    // were stored under the version before it, so the same read that found them now finds nothing.
    StudioData::SoundFeatureRows features;
    ASSERT_EQ (readStudioSoundFeatures (rows.db, features), "");
    EXPECT_TRUE (features.empty());
}

namespace
{
// One call of the loader's callback, kept for the checks. The data is held by shared pointer and
// so outlives the loader.
struct Delivered
{
    int generation = 0;
    std::shared_ptr<StudioData> data;
    juce::String error;
};

struct LoaderSetup
{
    // The dispatcher is declared before previous and so already exists when this initialiser
    // installs it. The order of the members must stay that way.
    LoaderSetup() : previous (platform::setMessageDispatcher (dispatcher))
    {
        rows.project (1, "C:\\Music\\one.als");
        rows.clip (10, 1);
    }

    ~LoaderSetup() { platform::setMessageDispatcher (previous); }

    StudioLoader::ResultCallback callback()
    {
        // Holds on to this setup, so the setup must outlive the loader. The tests declare it
        // first, which has the loader destroyed before it.
        return [this] (int generation, std::shared_ptr<StudioData> data, const juce::String& error) {
            delivered.push_back ({generation, std::move (data), error});
        };
    }

    /** Lets the loader finish and runs what it posted. */
    void settle (const StudioLoader& loader)
    {
        // Waits at most ten seconds for the thread to go idle and drains after that. The callback
        // runs inside the drain, on the test's thread, so delivered needs no lock.
        const auto until = juce::Time::getMillisecondCounter() + 10000;
        while (loader.isBusy() && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (2);
        // An EXPECT and not an ASSERT, so that the queue is drained even when the loader is late.
        EXPECT_FALSE (loader.isBusy()) << "the loader did not finish";
        dispatcher->drain();
    }

    StudioTestRows rows;
    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher =
        std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    std::vector<Delivered> delivered;
};
} // namespace

// IdPositions maps an id to its place in a list. Whatever the order of the input, going through it
// yields ascending ids, each of them once.
TEST (StudioSnapshot, idPositionsFindEveryIdWhetherTheListCameInIdOrderOrNot)
{
    using Entries = std::vector<IdPositions::value_type>;
    struct Case
    {
        const char* what;
        Entries list;
        Entries expected;
    };
    // With a repeated id the later entry wins, also when others lie between: {5, 0}, {2, 1}, {5,
    // 2} leaves 2 at position 1 and 5 at position 2.
    const Case cases[] = {
        {"in id order", {{2, 0}, {5, 1}, {9, 2}}, {{2, 0}, {5, 1}, {9, 2}}},
        {"out of order", {{9, 0}, {2, 1}, {5, 2}}, {{2, 1}, {5, 2}, {9, 0}}},
        {"a repeated id keeps its last position", {{2, 0}, {5, 1}, {5, 2}, {9, 3}}, {{2, 0}, {5, 2}, {9, 3}}},
        {"repeated apart", {{5, 0}, {2, 1}, {5, 2}}, {{2, 1}, {5, 2}}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases)
    {
        IdPositions positions;
        positions.assign (c.list);
        EXPECT_EQ (Entries (positions.begin(), positions.end()), c.expected) << c.what;
        for (const auto& [id, position] : c.expected)
            EXPECT_EQ (positions.at (id), position) << c.what;
        // The id 4 is in none of the lists but lies between ids of most of them, so the search has
        // to notice that the neighbour it lands on is another id.
        EXPECT_EQ (positions.find (4), positions.end()) << c.what;
        EXPECT_THROW (positions.at (4), std::out_of_range) << c.what;
    }
}

TEST (StudioLoader, deliversOnlyTheNewestGenerationOnTheMessageThread)
{
    LoaderSetup setup;
    // The loader gets the path of the database and not the connection of the rows, as it reads on
    // its own thread.
    StudioLoader loader (setup.rows.folder.file ("sarnik.db"), setup.callback());
    loader.load (1, true);
    setup.settle (loader);
    ASSERT_EQ (setup.delivered.size(), 1u);
    EXPECT_EQ (setup.delivered[0].generation, 1);
    EXPECT_EQ (setup.delivered[0].error, "");
    ASSERT_NE (setup.delivered[0].data, nullptr);
    EXPECT_EQ (setup.delivered[0].data->model.groups.size(), 1u);

    // Requests collapse into the newest; the earlier ones deliver nothing.
    setup.delivered.clear();
    // Five requests without a drain in between. Even if an early one is finished in time, its
    // message meets a newer generation when it runs, so generation 6 alone arrives.
    for (int generation = 2; generation <= 6; ++generation)
        loader.load (generation, generation % 2 == 0);
    setup.settle (loader);
    ASSERT_EQ (setup.delivered.size(), 1u);
    EXPECT_EQ (setup.delivered[0].generation, 6);

    // A cancelled load delivers nothing; the next one still works.
    setup.delivered.clear();
    loader.load (7, true);
    // Moves the current generation on to 8, so the result of 7 is outdated whether or not it was
    // already read. The next load needs a higher number again, hence 9.
    loader.cancel (8);
    setup.settle (loader);
    EXPECT_TRUE (setup.delivered.empty());
    loader.load (9, false);
    setup.settle (loader);
    ASSERT_EQ (setup.delivered.size(), 1u);
    // The flag given to load travels with the data, so a receiver can tell how the clips were
    // grouped.
    EXPECT_FALSE (setup.delivered[0].data->groupSameNotes);
}

TEST (StudioLoader, aLoadInTwoStepsHandsOverTheClipSideFirstAndJoinsToTheWholeLoad)
{
    LoaderSetup setup;
    auto& rows = setup.rows;
    rows.clip (11, 1);
    rows.notes (100, 1, 10);
    rows.currentCalcOf (1, "aehnlichkeit-c");
    // Clip 10 is unsuitable by its key reason and clip 11 is not. The reason is read with the clip
    // side and the similarity rows with the rest, so the mark has to cross from one half to the
    // other.
    rows.sql ("INSERT INTO clip_analysis (clip_id, note_count, pitch_reason, key_reason, fingerprint_reason, "
              "used_reason) VALUES (10, 2, 'x', 'ungeeignet', 'x', 'x'), (11, 2, 'x', 'keine', 'x', 'x')");
    rows.sql ("INSERT INTO clip_similarity_features (clip_id, melody, rhythm, chord) VALUES (10, '1,2', '1', ''), "
              "(11, '3', '0.5', '2')");
    rows.sample (1, 1, "C:\\Samples\\kick.wav", "kick");
    rows.audio (900, 1, 11, 1, 1);
    // A row with a reason and no timbre or image: the sample has no features, and the reason has
    // to reach the dock.
    rows.sql ("INSERT INTO sample_sound_features (sample_key, calc_version, source_size, source_modified, reason) "
              "VALUES ('kick', " + juce::String (currentCalcVersion (soundFeaturesCalc)) + ", 1, 1, 'inside the module')");

    std::vector<Delivered> clipSide;
    // The third argument, a callback for the clip side, is what makes the load run in two steps;
    // with two arguments, as in the other tests, one delivery brings everything.
    StudioLoader loader (rows.folder.file ("sarnik.db"), setup.callback(),
                         [&clipSide] (int generation, std::shared_ptr<StudioData> data, const juce::String& error)
                         { clipSide.push_back ({generation, std::move (data), error}); });
    loader.load (3, true);
    setup.settle (loader);
    ASSERT_EQ (clipSide.size(), 1u);
    ASSERT_EQ (setup.delivered.size(), 1u);
    auto& first = *clipSide[0].data;
    EXPECT_EQ (clipSide[0].generation, 3);
    EXPECT_EQ (first.part, StudioData::Part::clips);
    EXPECT_FALSE (first.complete());
    EXPECT_EQ (first.model.clips.size(), 2u) << "the tiles can show from the clip side";
    EXPECT_TRUE (first.similarityIndex.empty() && first.samples.empty()) << "the rest comes later";
    EXPECT_EQ (setup.delivered[0].data->part, StudioData::Part::later);

    // Moves the later half into the first, so the delivered object is spent after this line and
    // the checks use first.
    first.takeLater (std::move (*setup.delivered[0].data));
    // The same library read in one go serves as the measure: the joined halves must not differ
    // from it in indexes, similarities, reasons or counts.
    StudioData whole;
    ASSERT_EQ (readStudioSnapshot (rows.db, whole, {}), "");
    whole.derive (true);
    EXPECT_TRUE (first.complete());
    EXPECT_EQ (first.clipIndex.size(), whole.clipIndex.size());
    EXPECT_EQ (first.searchIndex.itemIds, whole.searchIndex.itemIds);
    EXPECT_EQ (first.similarityIndex.at (11), whole.similarityIndex.at (11));
    ASSERT_EQ (first.sharedSimilarities->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ ((*first.sharedSimilarities)[i].unsuitable, (*whole.sharedSimilarities)[i].unsuitable) << i;
        EXPECT_EQ ((*first.sharedSimilarities)[i].features.melody, (*whole.sharedSimilarities)[i].features.melody) << i;
    }
    EXPECT_TRUE (first.sharedSimilarities->unsuitable (0)) << "the clip side's key reason reaches the rest";
    ASSERT_EQ (first.samples.size(), whole.samples.size());
    EXPECT_EQ (first.samples[0].sampleKey, "kick");
    EXPECT_EQ (first.soundFeatureReasons, whole.soundFeatureReasons);
    EXPECT_EQ (first.soundFeatureReasons.count ("kick"), 1u) << "the dock says why a sample has no sound features";
    EXPECT_EQ (first.projectsWithKnownTempo, whole.projectsWithKnownTempo);
}

TEST (StudioLoader, aResultPostedJustBeforeTheLoaderGoesIsNeverDelivered)
{
    LoaderSetup setup;
    {
        StudioLoader loader (setup.rows.folder.file ("sarnik.db"), setup.callback());
        loader.load (1, true);
        // Waits by hand instead of through settle, because settle would drain the queue and
        // deliver the result while the loader still exists.
        const auto until = juce::Time::getMillisecondCounter() + 10000;
        while (loader.isBusy() && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (2);
        ASSERT_FALSE (loader.isBusy()) << "the loader did not finish";
        EXPECT_EQ (setup.dispatcher->pending(), 1) << "the result is on its way";
    }
    // The message is still in the queue and does run, which the count of 1 shows, but it must
    // notice that its loader is gone and not call back.
    EXPECT_EQ (setup.dispatcher->drain(), 1);
    EXPECT_TRUE (setup.delivered.empty());
}

TEST (StudioLoader, aLibraryThatCannotBeOpenedDeliversTheErrorWithEmptyData)
{
    LoaderSetup setup;
    // The folder named missing is never created, so the database file in it cannot be opened.
    StudioLoader loader (setup.rows.folder.file ("missing").getChildFile ("sarnik.db"), setup.callback());
    loader.load (3, true);
    setup.settle (loader);
    ASSERT_EQ (setup.delivered.size(), 1u);
    // The failure to open surfaces as an error of the first read, the clips. The data is still
    // there and derived, only empty, so a receiver can show it without a check for null.
    EXPECT_TRUE (setup.delivered[0].error.startsWith ("could not read clips | ")) << setup.delivered[0].error;
    ASSERT_NE (setup.delivered[0].data, nullptr);
    EXPECT_TRUE (setup.delivered[0].data->model.groups.empty());
}
