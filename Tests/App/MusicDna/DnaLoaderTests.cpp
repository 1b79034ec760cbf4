/*
 * Drives DnaLoader against a real database file and records what it delivers for each numbered
 * request. The loader's answers go through the platform's message dispatcher, which the fixture
 * replaces with a queue, so callbacks run when a test drains it. Tests call makeLoader, send
 * requests with rising generations, and use waitFor until the wanted one is in results. A
 * generation that has been overtaken may give nothing, so tests wait for the newest.
 */
#include "App/MusicDna/DnaLoader.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "Support/DnaLibraryRows.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace sarnik;
using sarnik::test::DnaLibraryRows;

namespace
{
struct Delivered
{
    int generation = 0;
    std::int64_t songs = -1; // -1: no figures
    juce::String error;
};

class DnaLoaderTest : public ::testing::Test
{
public:
    // The queue must be in place before a loader is made, so that its answers land there. The
    // three songs are the library the counts below refer to.
    void SetUp() override
    {
        previous = platform::setMessageDispatcher (dispatcher);
        for (int i = 1; i <= 3; ++i)
            rows.addSong (i, "/music/song" + juce::String (i) + ".rpp");
    }

    // The order matters: destroying the loader ends its work, draining then runs callbacks still
    // queued while results is alive, and only then does the earlier dispatcher return.
    void TearDown() override
    {
        loader.reset();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    // The callback writes to this fixture. Null figures are stored as -1, which keeps a failed
    // build apart from a valid answer with 0 songs.
    void makeLoader (const juce::File& file)
    {
        loader = std::make_unique<DnaLoader> (file, [this] (int generation, std::shared_ptr<DnaFigures> figures,
                                                            const juce::String& error)
                                              { results.push_back ({generation, figures ? figures->songCount : -1, error}); });
    }

    /** Drains until a result of the generation came (at most 10 s). */
    bool waitFor (int generation)
    {
        return dispatcher->drainUntil ([&]
                                       {
                                           // Searches all results and not just the last, since
                                           // answers to other generations may arrive before or
                                           // after.
                                           for (const auto& r : results)
                                               if (r.generation == generation)
                                                   return true;
                                           return false;
                                       });
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    DnaLibraryRows rows;
    std::unique_ptr<DnaLoader> loader;
    std::vector<Delivered> results;
};
} // namespace

// Each case gets a new loader on the same database. Generations whose arrival depends on timing
// are in neither list, such as 1 and 2 in the last case.
TEST_F (DnaLoaderTest, answersRequestsAndDropsOvertakenBuilds)
{
    struct Case
    {
        const char* what;
        std::function<void (DnaLoaderTest&)> run;
        /** The generations that must arrive, each with its song count (-1 for an error). */
        std::vector<std::pair<int, std::int64_t>> expected;
        /** Generations that must never arrive. */
        std::vector<int> never;
    };
    const std::vector<Case> cases {
        {"a reload, then a filter on the cached library",
         [] (DnaLoaderTest& t)
         {
             t.loader->requestReload (1, {});
             ASSERT_TRUE (t.waitFor (1));
             DnaFilter none;
             // None of the songs has this format, so the answer is 0 songs, which is no error.
             none.daws = {"bitwig"};
             t.loader->requestFilter (2, none);
             ASSERT_TRUE (t.waitFor (2));
         },
         {{1, 3}, {2, 0}},
         {}},
        {"a reload while the library is built: that build gives nothing",
         [] (DnaLoaderTest& t)
         {
             juce::WaitableEvent entered, release;
             std::once_flag once;
             t.loader->afterBuildHook = [&]
             {
                 // The hook runs for the second build too. The release event resets after waking
                 // one waiter, so without the once flag that build would wait the full 10 seconds.
                 std::call_once (once, [&]
                                 {
                                     entered.signal();
                                     release.wait (10000);
                                 });
             };
             t.loader->requestReload (1, {});
             // From here the first build is known to be finished and held in the hook, so the new
             // song cannot be part of it.
             ASSERT_TRUE (entered.wait (10000));
             t.rows.addSong (4, "/music/song4.rpp");
             t.loader->requestReload (2, {});
             // Released only after request 2 is in, otherwise the first build could be delivered
             // before it is overtaken.
             release.signal();
             ASSERT_TRUE (t.waitFor (2));
             t.loader.reset(); // before the hook's events go
         },
         {{2, 4}},
         {1}},
        {"a build error, then a filter builds again",
         [] (DnaLoaderTest& t)
         {
             // Renaming makes the read fail and keeps the rows, so the table can be put back for
             // the second request.
             t.rows.sql ("ALTER TABLE project_devices RENAME TO devices_away");
             t.loader->requestReload (1, {});
             ASSERT_TRUE (t.waitFor (1));
             t.rows.sql ("ALTER TABLE devices_away RENAME TO project_devices");
             // The failed build left no library to filter, so this request has to build one and
             // finds all 3 songs.
             t.loader->requestFilter (2, {});
             ASSERT_TRUE (t.waitFor (2));
         },
         {{1, -1}, {2, 3}},
         {}},
        {"two filters in quick succession: the newest is answered last",
         [] (DnaLoaderTest& t)
         {
             t.loader->requestReload (1, {});
             t.loader->requestFilter (2, {});
             DnaFilter none;
             none.daws = {"bitwig"};
             t.loader->requestFilter (3, none);
             ASSERT_TRUE (t.waitFor (3));
             EXPECT_EQ (t.results.back().generation, 3);
         },
         {{3, 0}},
         {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        results.clear();
        makeLoader (rows.file());
        // An ASSERT inside the case leaves just its lambda; the checks below still run and the
        // loop goes on to the next case.
        c.run (*this);
        // Runs whatever is still queued, so a late answer to an overtaken generation is seen by
        // the check on never.
        dispatcher->drain();
        for (const auto& [generation, songs] : c.expected)
        {
            // The generation is copied under a new name because a lambda cannot capture a
            // structured binding directly before C++20.
            const auto found = std::find_if (results.begin(), results.end(),
                                             [g = generation] (const Delivered& r) { return r.generation == g; });
            ASSERT_NE (found, results.end()) << "generation " << generation;
            EXPECT_EQ (found->songs, songs) << "generation " << generation;
            EXPECT_EQ (found->error.isEmpty(), songs >= 0) << found->error;
        }
        for (const auto generation : c.never)
            EXPECT_TRUE (std::none_of (results.begin(), results.end(),
                                       [generation] (const Delivered& r) { return r.generation == generation; }));
        loader.reset();
        // Takes back the song added by the second case; the third expects 3 songs again.
        rows.sql ("DELETE FROM projects WHERE id=4");
    }
}

TEST_F (DnaLoaderTest, aFileThatCannotBeOpenedGivesOneErrorPerRequest)
{
    makeLoader (rows.folder.file ("missing.db"));
    loader->requestReload (1, {});
    ASSERT_TRUE (waitFor (1));
    loader->requestFilter (2, {});
    ASSERT_TRUE (waitFor (2));
    // Exactly one answer per request: the failed reload must not be reported a second time when
    // the filter tries again.
    ASSERT_EQ (results.size(), 2u);
    for (const auto& r : results)
    {
        EXPECT_EQ (r.songs, -1);
        EXPECT_TRUE (r.error.startsWith ("could not read projects | ")) << r.error;
    }
}

TEST_F (DnaLoaderTest, destroyingTheLoaderStopsALongBuild)
{
    // Enough clips that reading them takes a while; the destructor interrupts the statement.
    rows.sql ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 200000) "
              "INSERT INTO tracks (id, project_id, daw_id, position, content_type) SELECT i, 1, 't'||i, i, 'notes' FROM n");
    makeLoader (rows.file());
    loader->requestReload (1, {});
    loader.reset();
    dispatcher->drain();
    // Timing decides whether an answer was already queued when the loader went, so both none and
    // one are accepted.
    EXPECT_LE (results.size(), 1u);
}

TEST_F (DnaLoaderTest, aPluginMatchedByItsIdGoesByTheInstalledPluginsName)
{
    // The projects keep their own texts; the plugin table of the data folder knows the plugin by id.
    rows.addDevice (1, "audioFX", "My Verb Chain", "clap", "clap:org.x.verb", "ZamAudio");
    rows.addDevice (2, "audioFX", "ZamVerb", "clap", "clap:org.x.verb", "Damien Zammit");
    rows.addDevice (3, "audioFX", "Other Verb", "clap", "clap:org.x.other", "Someone");
    const auto plugin = rows.file().getSiblingFile ("ZamVerb.clap");
    // The file has to exist before its stamp is taken for the table below.
    ASSERT_TRUE (plugin.replaceWithText ("module"));
    // Path and stamp start each line of the table and tie it to this plugin file. Both lines
    // below, the descriptor and its features, share them.
    const auto prefix = plugin.getFullPathName() + "\t" + juce::String (fileStamp (plugin)) + "\t";
    ASSERT_TRUE (rows.file().getSiblingFile ("clap_descriptors.tsv")
                     .replaceWithText (prefix + "org.x.verb\tZamVerb\tDamien Zammit\t0\r\n" + prefix
                                       + "!features\torg.x.verb\taudio-effect reverb\r\n"));
    // Declared before the loader, whose callback refers to it, so it outlives the loader.
    std::shared_ptr<DnaFigures> figures;
    DnaLoader named (rows.file(), [&] (int, std::shared_ptr<DnaFigures> f, const juce::String&) { figures = f; });
    named.requestReload (1, {});
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return figures != nullptr; }));
    ASSERT_EQ (figures->goTo.figures.size(), 2u);
    const auto& effects = figures->goTo.figures[1];
    EXPECT_EQ (effects.value, "ZamVerb");
    // Songs 1 and 2 name the plugin differently but share its id, so they make one entry with 2
    // songs.
    EXPECT_EQ (effects.topCount, 2);
    // This id is not in the table, so the name from the project stays.
    EXPECT_EQ (effects.runnersUp, std::vector<std::string> {"Other Verb"});
}

