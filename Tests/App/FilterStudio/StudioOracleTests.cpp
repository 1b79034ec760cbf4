// The filter studio over real sets read through the library update, checked
// against scripts/studio-oracle.py, which works the tiles in their order and
// the panel's program and key counts out again from the tables with its own
// SQL: a fault in the snapshot queries, the grouping, the filters, the order
// or the facet counts shows as a difference on files that no test here wrote.

#include "App/FilterStudio/FilterStudioController.h"
#include "App/FilterStudio/StudioSnapshot.h"

#include "Core/Model/CalcVersions.h"
#include "Core/Update/Scan/ReadShell.h"
#include "RecordingStudioViews.h"
#include "Support/FixtureFiles.h"
#include "Support/TestSupport.h"
#include "Support/ZipWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Hands the controller an open library whose one working part is the reader connection; reads
// answer empty text and writes are dropped. It keeps a reference, so the connection must outlive
// it.
struct ReaderLibrary final : LibraryPort
{
    explicit ReaderLibrary (SarnikDatabase& connection) : db (connection) {}
    SarnikDatabase& db;
    LibraryOutcome outcome() override
    {
        LibraryOutcome o;
        o.open = true;
        return o;
    }
    int projectCount() override { return 0; }
    int pendingWrites() override { return 0; }
    juce::String read (const juce::String&) override { return {}; }
    void write (const juce::String&, const juce::String&) override {}
    SarnikDatabase* reader() override { return &db; }
};

using Counts = std::map<juce::String, int>;

// Common form for both sides: expected fills it from the oracle's answer, shownBy from the views,
// so that tiles and counts compare with ==. Tiles are a vector because their order is part of the
// check.
struct Shown
{
    std::vector<juce::String> tiles; // "rep: member member ..." or sample keys, in the order shown
    int clips = 0;
    Counts programs, keys;
};

Counts countsOf (const juce::var& object)
{
    Counts counts;
    if (auto* o = object.getDynamicObject())
        for (const auto& p : o->getProperties())
            counts[p.name.toString()] = (int) p.value;
    return counts;
}

// The thousands commas have to go first: getIntValue stops at the first character that is no digit
// and would read "1,234" as 1.
Counts countsOf (const std::vector<StudioFilterChoice>& choices)
{
    Counts counts;
    for (const auto& c : choices)
        counts[c.label] = c.countText.removeCharacters (",").getIntValue();
    return counts;
}

// Sorting a copy of the members makes their order irrelevant, while the order of the tiles still
// counts. Representative 5 with members 9 and 5 reads "5: 5 9".
juce::String groupText (std::int64_t representative, std::vector<std::int64_t> members)
{
    std::sort (members.begin(), members.end());
    juce::String text = juce::String (representative) + ":";
    for (const auto m : members)
        text << " " << juce::String (m);
    return text;
}

// Builds one library for a test: files are put into a folder, read by the shell into the store,
// and one set is then marked as removed. The studio and the script later work from that same
// database.
class StudioOracle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), juce::String());
        shell = std::make_unique<ReadShell> (store, *dispatcher);
        for (const auto& entry : juce::RangedDirectoryIterator (fixtureFile ("ableton", ""), false, "*",
                                                                juce::File::findFiles))
            ASSERT_TRUE (entry.getFile().copyFileTo (music.file (entry.getFile().getFileName())));
        // A copy saved under another name, so that some patterns are used in two projects.
        ASSERT_TRUE (fixtureFile ("ableton", copiedSet).copyFileTo (music.file ("copy of " + juce::String (copiedSet))));
        // Beside them DAWproject files of another program that play sample files, one sample in both.
        for (const char* name : {"loop one.wav", "loop two.wav", "loop three.wav"})
            writeWav (music.file (juce::String ("Samples/") + name));
        // Both files carry the same notes clip and share "loop two.wav", which gives a pattern and
        // a sample used in two projects.
        writeLoops ("Loops A.dawproject", {"loop one.wav", "loop two.wav"});
        writeLoops ("Loops B.dawproject", {"loop two.wav", "loop three.wav"});
        // The read has to finish before the insert below, which takes the uid from the projects
        // row the read has written; with no row it would mark nothing.
        shell->readFolder (music.folder);
        shell->runReads();
        // One set is taken out of the library; the studio must leave it out everywhere.
        shell->write ("INSERT OR REPLACE INTO user_project_data (project_uid, removed_at, updated_at) "
                      "SELECT uid, 1, 1 FROM projects WHERE path LIKE '%" + juce::String (removedSet) + "'");
    }

    void TearDown() override
    {
        // The shell goes first because it was built on the store and the dispatcher. The queue is
        // emptied once while the store is open and again for what closing it may post, before the
        // old dispatcher returns.
        shell.reset();
        dispatcher->drain();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    static void writeWav (const juce::File& file)
    {
        // The folder must exist before the stream opens the file. 22050 samples at 44100 per
        // second last 0.5 s, the duration writeLoops gives in its Audio element.
        file.getParentDirectory().createDirectory();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (file), 44100, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> buffer (1, 22050);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
        // The header is completed when the writer is destroyed at the end of the helper, so the
        // file is whole once it returns.
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    /** A set with one notes clip and one audio clip per sample. */
    void writeLoops (const juce::String& name, std::initializer_list<const char*> samples)
    {
        // Keys 57, 60 and 64 are A, C and E, an A minor triad, which gives the key case something
        // to find. The clip's name holds the word the search cases use.
        std::string clips = "<Clip time=\"0\" duration=\"4\" name=\"Funk line\"><Notes><Note time=\"0\" duration=\"1\" "
                            "channel=\"0\" key=\"57\" vel=\"0.8\"/><Note time=\"1\" duration=\"1\" channel=\"0\" key=\"60\" vel=\"0.8\"/><Note "
                            "time=\"2\" duration=\"1\" channel=\"0\" key=\"64\" vel=\"0.8\"/></Notes></Clip>";
        std::string audio;
        int at = 0;
        for (const char* sample : samples)
            audio += "<Clip time=\"" + std::to_string (4 * at++) + "\" duration=\"4\"><Audio duration=\"0.5\" "
                     "channels=\"1\" sampleRate=\"44100\"><File path=\"" +
                     music.file (juce::String ("Samples/") + sample).getFullPathName().toStdString() +
                     "\" external=\"true\"/></Audio></Clip>";
        const auto xml = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"2.1\"/>"
                         "<Transport><Tempo unit=\"bpm\" value=\"140\"/></Transport><Structure>"
                         "<Track id=\"n\" name=\"Keys\" contentType=\"notes\"><Channel id=\"cn\"/></Track>"
                         "<Track id=\"a\" name=\"Loops\" contentType=\"audio\"><Channel id=\"ca\"/></Track>"
                         "</Structure><Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"n\"><Clips>" +
                         clips + "</Clips></Lanes><Lanes track=\"a\"><Clips>" + audio +
                         "</Clips></Lanes></Lanes></Arrangement></Project>";
        const auto file = music.file (name);
        ASSERT_TRUE (ZipWriter().add ("project.xml", xml).writeTo (file));
        ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    }

    /** The oracle's answer for the filters given as its arguments. */
    juce::var oracle (const juce::StringArray& filterArgs)
    {
        // The script opens the store's database file itself and is passed the calculation versions
        // from calcVersions, so the numbers it works with follow the program's table.
        juce::StringArray args{"python3", juce::String (SARNIK_TESTS_DIR) + "/../scripts/studio-oracle.py", "--db",
                               data.file ("sarnik.db").getFullPathName()};
        for (const auto& calc : calcVersions())
            args.add ("--calc=" + juce::String (calc.name) + "=" + juce::String (calc.version));
        args.addArray (filterArgs);
        juce::ChildProcess child;
        EXPECT_TRUE (child.start (args));
        // The output is read to its end before the wait: a script blocked on a full pipe would
        // never finish. It includes stderr, so a failed exit shows the script's own message.
        const auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish (30000);
        EXPECT_EQ (child.getExitCode(), 0u) << output;
        return juce::JSON::parse (output);
    }

    // A tile is either a text, the sample key in file mode, or a pair of representative and member
    // list, which becomes the text groupText makes.
    static Shown expected (const juce::var& answer)
    {
        Shown shown;
        for (const auto& tile : *answer["tiles"].getArray())
        {
            if (tile.isString())
            {
                shown.tiles.push_back (tile.toString());
                continue;
            }
            std::vector<std::int64_t> members;
            for (const auto& m : *tile[1].getArray())
                members.push_back ((std::int64_t) (juce::int64) m);
            shown.tiles.push_back (groupText ((std::int64_t) (juce::int64) tile[0], members));
        }
        shown.clips = (int) answer["clips"];
        shown.programs = countsOf (answer["programs"]);
        shown.keys = countsOf (answer["keys"]);
        return shown;
    }

    static Shown shownBy (const FilterStudioController& controller, const RecordingStudioViews& views, int mode)
    {
        Shown shown;
        const auto* snapshot = controller.data();
        for (const auto& tile : views.tiles)
        {
            if (mode == 1)
            {
                // A file tile's id is the bitwise complement of its position: -1 is sample 0, -3
                // is sample 2. An id of 0 or more turns into a huge position, which the bound
                // check below catches.
                const auto position = (std::size_t) ~tile.id;
                EXPECT_LT (position, snapshot->samples.size());
                if (position < snapshot->samples.size())
                    shown.tiles.push_back (juce::String (snapshot->samples[position].sampleKey));
                continue;
            }
            const StudioClipGroup* found = nullptr;
            for (const auto& group : snapshot->model.groups)
                if (group.representativeId == tile.id)
                    found = &group;
            EXPECT_NE (found, nullptr) << tile.id;
            if (found != nullptr)
            {
                shown.tiles.push_back (groupText (found->representativeId, found->members));
                shown.clips += (int) found->members.size();
            }
        }
        shown.programs = countsOf (views.facets.programs);
        shown.keys = countsOf (views.facets.keys);
        return shown;
    }

    // Matched by the end of the path, so it must differ from copiedSet: the copy's name ends in
    // that set's name and would be removed along with it.
    static constexpr const char* removedSet = "live8-patch-markers-auto.als";
    static constexpr const char* copiedSet = "live9-patch-2-0point.als";

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher =
        std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    TempFolder data;
    // Declared after data, whose folder it is built on; members are destroyed in reverse, so the
    // folder outlives the store.
    LibraryStore store{data.folder};
    TempFolder music;
    std::unique_ptr<ReadShell> shell;
};
} // namespace

TEST_F (StudioOracle, tilesAndCountsEqualWhatTheTablesGiveUnderEachFilter)
{
    // filters and oracleArgs state the same filter twice, once as stored setting for the
    // controller and once as arguments for the script; search is entered after the controller has
    // taken the data.
    struct Case
    {
        const char* name;
        const char* filters; // the stored filter setting the studio starts with
        const char* search;
        juce::StringArray oracleArgs;
    };
    const std::vector<Case> cases{
        {"no filter", R"({"mode": 0})", "", {}},
        {"a program", R"({"mode": 0, "program": "Test DAW"})", "", {"--program=Test DAW"}},
        {"only in 2+ projects", R"({"mode": 0, "several": true})", "", {"--several"}},
        {"a tempo band", R"({"mode": 0, "tempoBand": 3})", "", {"--tempo-band=3"}},
        {"a key", R"({"mode": 0, "key": "A minor"})", "", {"--key=A minor"}},
        {"files", R"({"mode": 1})", "", {"--mode=1"}},
        {"files of a program", R"({"mode": 1, "program": "Test DAW"})", "", {"--mode=1", "--program=Test DAW"}},
        {"a word of a track name", R"({"mode": 0})", "funk", {"--search=funk"}},
        {"not that word", R"({"mode": 0})", "-funk", {"--search=-funk"}},
    };

    // Read and derived once; the cases share it, as each filters the same data.
    auto snapshot = std::make_shared<StudioData>();
    ASSERT_EQ (readStudioSnapshot (store.reader(), *snapshot, {}), "");
    snapshot->derive (true);
    {
        SarnikDatabase::Statement stored (store.reader(), "SELECT count(*) FROM projects");
        ASSERT_EQ (sqlite3_step (stored.stmt), SQLITE_ROW);
        ASSERT_EQ ((std::size_t) sqlite3_column_int64 (stored.stmt, 0), snapshot->projects.size() + 1)
            << "one set is removed";
    }
    ReaderLibrary library (store.reader());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Fresh objects for each case, so no filter or search carries over. The controller is
        // declared after the shell and the views it uses and is destroyed before them.
        StudioShell studioShell;
        RecordingStudioViews views;
        FilterStudioController controller (library, studioShell);
        controller.setViews (&views);
        RestoredUiState restored;
        restored.studioFilters = c.filters;
        controller.restoreState (restored);
        // The hook takes the place of a load: it notes the generation reloadStudio hands out, and
        // the ready snapshot is delivered under that number. It has to be set before reloadStudio.
        std::int32_t generation = 0;
        controller.loadHook = [&] (std::int32_t g, bool) { generation = g; };
        controller.reloadStudio();
        controller.takeStudioData (generation, snapshot, {});
        ASSERT_TRUE (controller.isReady());
        if (*c.search != 0)
            controller.onSearchChanged (c.search);

        const auto mode = c.oracleArgs.contains ("--mode=1") ? 1 : 0;
        auto want = expected (oracle (c.oracleArgs));
        // A chosen key or program is listed even when nothing has it.
        const auto filters = juce::JSON::parse (c.filters);
        // emplace adds the 0 only if the oracle did not list the entry, so a real count is never
        // overwritten.
        if (filters.hasProperty ("key"))
            want.keys.emplace (filters["key"].toString(), 0);
        if (filters.hasProperty ("program"))
            want.programs.emplace (filters["program"].toString(), 0);
        EXPECT_FALSE (want.tiles.empty()) << "a case that shows nothing proves little";
        const auto got = shownBy (controller, views, mode);
        EXPECT_EQ (got.tiles, want.tiles);
        EXPECT_EQ (got.programs, want.programs);
        if (mode == 0)
        {
            EXPECT_EQ (got.keys, want.keys);
            // Checking the singular start matches both "1 pattern" and "12 patterns".
            EXPECT_TRUE (views.heading.startsWith (juce::String (want.tiles.size()) + " pattern")) << views.heading;
            EXPECT_TRUE (views.heading.contains ("from " + juce::String (want.clips) + " clip")) << views.heading;
        }
        else
        {
            EXPECT_TRUE (views.heading.startsWith (juce::String (want.tiles.size()) + " file")) << views.heading;
        }
    }
}
