// The dock's similar lists on sets read through the library update: crafted
// clips that differ in one way each (transposed, one note changed, another
// rhythm, unrelated, a drum track in the same rhythm), and sox sounds whose
// kinship is plain to the ear. The similarity features, the grouping and the
// ranking are all the library's own, so a fault anywhere on that road shows.
// The samples a tracker module holds are files inside the module, drawn,
// played and dragged from there, and tell why they have no sound features.

#include "App/FilterStudio/FilterStudioController.h"
#include "App/FilterStudio/StudioSnapshot.h"
#include "App/FilterStudio/StudioTexts.h"
#include "App/ProjectDetail/SampleTexts.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Media/AudioFileFixtures.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Scan/FolderScan.h"
#include "RecordingStudioViews.h"
#include "Support/TestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Gives the controller the test's own LibraryStore to read from. Settings read through it come
// back empty and writes are dropped, so a test starts from what it restores itself and leaves
// nothing behind. It holds a reference, so the store must outlive it.
struct ReaderLibrary final : LibraryPort
{
    explicit ReaderLibrary (LibraryStore& libraryStore) : store (libraryStore) {}
    LibraryStore& store;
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
    // Null once the store is closed. TearDown closes the store while the controller still exists,
    // so from then on the controller gets no reader rather than one of a closed database.
    SarnikDatabase* reader() override { return store.isOpen() ? &store.reader() : nullptr; }
};

/** Remembers how the studio asked for a sample: played through an opener, prepared as a file. */
struct SampleShell final : StudioShell
{
    // Kept without being run, so that the test can call it itself and look at the stream or the
    // error it gives.
    std::function<SampleStream()> opener;
    // Empty until a sample is prepared, which keeps "never asked" apart from "asked with plainFile
    // false".
    std::optional<bool> preparedPlain;
    void playSample (const juce::String&, std::function<SampleStream()> open) override { opener = std::move (open); }
    // Notes the flag and returns an empty result. A drag that goes through here therefore ends
    // with an empty juce::File, and the flag is what a test has to look at.
    UnpackedSample prepareSampleFile (const juce::File&, const std::string&, const std::string&, bool plainFile,
                                      const std::function<void (const juce::String&)>&) override
    {
        preparedPlain = plainFile;
        return {};
    }
};

// Times and durations are in beats, as projectXml declares for the arrangement, and count from the
// start of the clip, not of the song.
struct Note
{
    double time, duration;
    int key;
};

using Notes = std::vector<Note>;

// The base of the crafted clips: eight notes that follow each other without a gap and fill four
// beats, the length projectXml gives a clip. The variants below copy it and change one property,
// so a difference in ranking can be traced to that property.
const Notes clipA{{0, 0.5, 60},  {0.5, 0.5, 64}, {1, 0.75, 67}, {1.75, 0.25, 65},
                  {2, 0.5, 62},  {2.5, 0.5, 69}, {3, 0.5, 71},  {3.5, 0.5, 72}};

// Takes the notes by value, so clipA stays as it is. Adding the same number to each key keeps the
// steps between notes: by 5, the opening 60, 64 becomes 65, 69, still a step of 4.
Notes transposed (Notes notes, int by)
{
    for (auto& n : notes)
        n.key += by;
    return notes;
}

// Changes the last key from 72 to 55 and leaves the timing alone. Seven of the eight notes stay
// equal, and the last step turns from +1 into -16.
Notes lastNoteChanged()
{
    auto notes = clipA;
    notes.back().key = 55;
    return notes;
}

// Keeps the keys in their order and replaces starts and lengths. The new values again fill four
// beats without a gap, so the clip differs in rhythm and not in extent. Both arrays need one entry
// for each note of clipA.
Notes otherRhythm()
{
    auto notes = clipA;
    const double times[] = {0, 1, 1.5, 2, 3, 3.25, 3.5, 3.75};
    const double lengths[] = {1, 0.5, 0.5, 1, 0.25, 0.25, 0.25, 0.25};
    for (std::size_t i = 0; i < notes.size(); ++i)
        notes[i] = {times[i], lengths[i], notes[i].key};
    return notes;
}

// Differs from clipA in keys as well as in timing: short notes of a quarter beat with gaps between
// most of them.
Notes unrelated()
{
    return {{0, 0.25, 40}, {0.25, 0.25, 47}, {0.75, 0.25, 41}, {1.25, 0.25, 52},
            {1.5, 0.25, 38}, {2.25, 0.25, 55}, {2.75, 0.25, 45}, {3.25, 0.25, 50}};
}

// Takes the starts and lengths of clipA unchanged and puts alternating drum keys in place of the
// melody, so that rhythm is the one thing the two share. The key array must have as many entries
// as clipA has notes.
Notes drumsInA()
{
    auto notes = clipA;
    const int keys[] = {36, 42, 38, 42, 36, 42, 38, 42};
    for (std::size_t i = 0; i < notes.size(); ++i)
        notes[i].key = keys[i];
    return notes;
}

// The clips are pairs of name and notes, placed one after the other on the track in the order
// given.
struct Track
{
    std::string name;
    std::vector<std::pair<std::string, Notes>> clips;
};

// Builds the track list and the lanes in one loop, so that a lane's track attribute matches the id
// of its track, t0, t1 and so on. Names go into the XML unescaped and must not hold characters
// such as & or <.
std::string projectXml (const std::vector<Track>& tracks)
{
    std::string structure, lanes;
    for (std::size_t t = 0; t < tracks.size(); ++t)
    {
        const auto id = "t" + std::to_string (t);
        structure += "<Track id=\"" + id + "\" name=\"" + tracks[t].name + "\" contentType=\"notes\"><Channel id=\"c" +
                     std::to_string (t) + "\"/></Track>";
        lanes += "<Lanes track=\"" + id + "\"><Clips>";
        // Begins anew for each track, so the tracks run side by side. Within a track the clips
        // start at beats 0, 4, 8 and so on, and do not overlap.
        double start = 0;
        for (const auto& [name, notes] : tracks[t].clips)
        {
            lanes += "<Clip time=\"" + juce::String (start).toStdString() + "\" duration=\"4\" name=\"" + name +
                     "\"><Notes>";
            for (const auto& n : notes)
                lanes += "<Note time=\"" + juce::String (n.time).toStdString() + "\" duration=\"" +
                         juce::String (n.duration).toStdString() + "\" channel=\"0\" key=\"" + std::to_string (n.key) +
                         "\" vel=\"0.8\"/>";
            lanes += "</Notes></Clip>";
            start += 4;
        }
        lanes += "</Clips></Lanes>";
    }
    return "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"2.1\"/>"
           "<Transport><Tempo unit=\"bpm\" value=\"120\"/><TimeSignature numerator=\"4\" denominator=\"4\"/>"
           "</Transport><Structure>" +
           structure + "</Structure><Arrangement><Lanes timeUnit=\"beats\">" + lanes +
           "</Lanes></Arrangement></Project>";
}

// Puts the sounds on one audio track, four beats apart, as external files with absolute paths. The
// declared duration is 1.5 for each of them, the short thump included, so it does not tell the
// thump from the longer tones.
std::string audioProjectXml (const std::vector<juce::File>& sounds)
{
    std::string clips;
    for (std::size_t i = 0; i < sounds.size(); ++i)
        clips += "<Clip time=\"" + std::to_string (i * 4) + "\" duration=\"4\"><Audio duration=\"1.5\" channels=\"1\" "
                 "sampleRate=\"44100\"><File path=\"" + sounds[i].getFullPathName().toStdString() +
                 "\" external=\"true\"/></Audio></Clip>";
    return "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"2.1\"/>"
           "<Structure><Track id=\"t1\" name=\"Audio\" contentType=\"audio\"><Channel id=\"c1\"/></Track></Structure>"
           "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>" +
           clips + "</Clips></Lanes></Lanes></Arrangement></Project>";
}

class StudioSimilarItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the store opens, so that messages posted from then on wait in the
        // test's queue and run when the test drains it.
        previous = platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), juce::String());
    }

    void TearDown() override
    {
        // Drained once while the store is still open, for messages that may need it, and again
        // after closing, for what closing may have posted. After that the earlier dispatcher comes
        // back, and nobody would drain this queue.
        dispatcher->drain();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    void writeProject (const juce::String& name, const std::string& xml)
    {
        const auto file = music.file (name);
        // The project is a zip archive with project.xml as its one entry.
        ASSERT_TRUE (ZipWriter().add ("project.xml", xml).writeTo (file));
        // Saved before the read, so that the read may trust its time.
        ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    }

    /** The library update over the music folder, up to its last write. */
    void readLibrary()
    {
        FolderScan scan (music.folder, store.databaseFile(), store.writeQueue(), false, false, {}, {}, {});
        ASSERT_TRUE (scan.start());
        // Two waits are needed: the scan can be finished while its last writes are still queued,
        // and a snapshot read at that moment would miss rows. Draining while waiting lets messages
        // of the scan run on this thread.
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return scan.progress().finished; }, 120000));
        // A project that could not be read would otherwise show up later as a missing tile, far
        // from its cause.
        ASSERT_EQ (scan.progress().failed, 0);
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return !store.writeQueue()->isBusy(); }));
    }

    void readAndLoad (const juce::String& filters)
    {
        // A failed ASSERT in a helper leaves that helper alone, not its caller. This wrapper makes
        // readAndLoad stop as well instead of loading a half-read library.
        ASSERT_NO_FATAL_FAILURE (readLibrary());

        // Reads and derives on this thread, without the loader, and hands the result to the
        // controller as a loader would. The views and the filters are set before the reload, so
        // that the first data already meets them.
        auto snapshot = std::make_shared<StudioData>();
        ASSERT_EQ (readStudioSnapshot (store.reader(), *snapshot, {}), "");
        snapshot->derive (true);
        controller.setViews (&views);
        // Beside the test's own database, so that no waveform stored by another run is found.
        controller.setWaveCacheFolder (store.databaseFile().getSiblingFile ("wavecache"));
        RestoredUiState restored;
        restored.studioFilters = filters;
        controller.restoreState (restored);
        std::int32_t generation = 0;
        // Catches the number the controller gives to this load. takeStudioData below has to pass
        // that same number, as it tells the controller which request the data answers.
        controller.loadHook = [&] (std::int32_t g, bool) { generation = g; };
        controller.reloadStudio();
        controller.takeStudioData (generation, snapshot, {});
        ASSERT_TRUE (controller.isReady());
    }

    /** The probe answers on its own thread; waits a bounded time for its list. */
    template <typename Take> bool awaitList (Take take)
    {
        // Drains first, since the answer may be waiting in the queue, then asks. The callable both
        // collects the answer and says whether it was there. With a sleep of 1 ms per round this
        // gives up after 20 seconds at the earliest and returns false.
        for (int i = 0; i < 20000; ++i)
        {
            dispatcher->drain();
            if (take())
                return true;
            juce::Thread::sleep (1);
        }
        return false;
    }

    // Returns the first clip of that name in the order of the model, or 0 when there is none.
    // Passing the first hit as skip finds its namesake: clipNamed ("A") gives one A, clipNamed
    // ("A", a) the other.
    std::int64_t clipNamed (const std::string& name, std::int64_t skip = 0) const
    {
        for (const auto& clip : controller.data()->model.clips)
            if (clip.name == name && clip.id != skip)
                return clip.id;
        return 0;
    }

    // File rows have negative ids that count down from -1 without a gap, so the first id without a
    // row ends the search. A result of 0 is thus free to mean that the file has no row.
    std::int64_t fileTile (const juce::File& file) const
    {
        const auto key = "ext:" + file.getFullPathName().toStdString();
        for (std::int64_t id = -1; controller.fileRowOf (id) != nullptr; --id)
            if (controller.fileRowOf (id)->sampleKey == key)
                return id;
        return 0;
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher =
        std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    TempFolder data;
    LibraryStore store{data.folder};
    TempFolder music;
    ReaderLibrary library{store};
    SampleShell shell;
    RecordingStudioViews views;
    // Declared after the library, the shell and the views it works with, so it is destroyed before
    // them. The same order holds further up: the store needs the data folder, and the library
    // needs the store.
    FilterStudioController controller{library, shell};
};
} // namespace

// Two patterns occur twice: A in Song A and Song B, and the transposed B in Song B and Song B2. A
// list that worked by clips instead of patterns would show B twice and A's own copy among its kin.
TEST_F (StudioSimilarItems, aClipsDockListsEachKinOnceByKinshipAndNeverItsOwnPattern)
{
    writeProject ("Song A.dawproject",
                  projectXml ({{"Keys", {{"A", clipA}, {"C", lastNoteChanged()}, {"D", otherRhythm()}, {"E", unrelated()}}},
                               {"Drums", {{"Beat", drumsInA()}}}}));
    writeProject ("Song B.dawproject", projectXml ({{"Lead", {{"B", transposed (clipA, 5)}}}, {"Keys", {{"A", clipA}}}}));
    writeProject ("Song B2.dawproject", projectXml ({{"Lead", {{"B", transposed (clipA, 5)}}}}));
    // Mode 0 shows clips as tiles; the tests about sounds use mode 1, which shows files.
    readAndLoad ("{\"mode\": 0}");

    const auto a = clipNamed ("A"), c = clipNamed ("C"), d = clipNamed ("D"), e = clipNamed ("E"),
               beat = clipNamed ("Beat"), b = clipNamed ("B");
    const auto otherA = clipNamed ("A", a), otherB = clipNamed ("B", b);
    ASSERT_TRUE (a != 0 && b != 0 && c != 0 && d != 0 && e != 0 && beat != 0 && otherA != 0 && otherB != 0);
    // The view shows one tile for both copies of A. Selecting the visible one is what a user could
    // do, and the hidden one must not turn up as a similar clip later.
    ASSERT_NE (views.tile (a), nullptr) << "A and its copy form one pattern";
    ASSERT_EQ (views.tile (otherA), nullptr);

    // False selects the tile without playing it; the module test passes true and gets an opener.
    controller.onTileSelected (a, false);
    ASSERT_TRUE (awaitList ([&] { return controller.showSimilarClips(); }));
    std::vector<std::int64_t> ids;
    juce::String listed;
    for (const auto& entry : views.similar)
    {
        ids.push_back (entry.id);
        listed << juce::String (entry.id) << " " << entry.title << " " << entry.percent << "%"
               << (entry.rhythmOnly ? " rhythm" : "") << "\n";
    }
    SCOPED_TRACE (listed);
    // The checks below reach up to ids[3], so a shorter list has to end the test here.
    ASSERT_GE (ids.size(), 4u);
    // B's pattern (two projects) is listed once, by its representative, beside the drums at 100 %.
    EXPECT_EQ (std::set<std::int64_t> (ids.begin(), ids.begin() + 2), (std::set<std::int64_t>{std::min (b, otherB), beat}));
    // Both reach 100 percent, so their order is left open and the first two places were compared
    // as a set. The mark for rhythm alone must be on the drums and not on the transposed melody.
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (views.similar[i].percent, 100);
        EXPECT_EQ (views.similar[i].rhythmOnly, ids[i] == beat);
    }
    // One changed key among eight with the rhythm intact counts as nearer than the same keys in
    // another rhythm.
    EXPECT_EQ (ids[2], c);
    EXPECT_EQ (ids[3], d);
    // Absent for different reasons: E is unrelated, a is the chosen clip, otherA is the copy in
    // its pattern, and the higher id of the two Bs is already represented by the lower.
    for (const auto never : {e, a, otherA, std::max (b, otherB)})
        EXPECT_EQ (std::count (ids.begin(), ids.end(), never), 0) << never;
}

TEST_F (StudioSimilarItems, aClipChosenBeforeTheRestOfTheLoadGetsItsSimilarClipsWhenTheRestArrives)
{
    // The studio opens on the clip side of its load; the similar clips need the rest,
    // which arrives with no event of the view: the owner is told to collect the answer.
    writeProject ("Song A.dawproject", projectXml ({{"Keys", {{"A", clipA}, {"C", lastNoteChanged()}}}}));
    writeProject ("Song B.dawproject", projectXml ({{"Lead", {{"B", transposed (clipA, 5)}}}}));
    ASSERT_NO_FATAL_FAILURE (readLibrary());

    auto clipSide = std::make_shared<StudioData>();
    auto rest = std::make_shared<StudioData>();
    // One transaction around both halves makes them describe the same state of the library. The
    // later parts are read only if the clip parts gave no error, so the first error is the one
    // returned.
    ASSERT_EQ (readInOneTransaction (store.reader(),
                                     [&]
                                     {
                                         double last = 0.0;
                                         auto error = readStudioClipParts (store.reader(), *clipSide, {}, last);
                                         return error.isEmpty() ? readStudioLaterParts (store.reader(), *rest, {}, last)
                                                                : error;
                                     }),
               "");
    // The clip side must be derived first, because the later part needs its list of unsuitable
    // clips. The part marks tell the controller which half it is given.
    clipSide->deriveClips (true);
    clipSide->part = StudioData::Part::clips;
    rest->deriveLater (clipSide->unsuitableClips());
    rest->part = StudioData::Part::later;

    controller.setViews (&views);
    std::int32_t generation = 0;
    controller.loadHook = [&] (std::int32_t g, bool) { generation = g; };
    int announced = 0;
    controller.onResultsAwaited = [&] { ++announced; };
    controller.reloadStudio();
    controller.takeStudioData (generation, clipSide, {});
    ASSERT_TRUE (controller.isReady());
    const auto a = clipNamed ("A");
    ASSERT_NE (a, 0);
    controller.onTileSelected (a, false);
    EXPECT_TRUE (views.similarBusy) << "searching while the rest is read";
    EXPECT_FALSE (controller.awaitingResults()) << "nothing to collect before the rest";

    // Taken after the selection, so that an announcement made earlier cannot pass for the one
    // expected from the rest.
    const int before = announced;
    // Carries the same generation as the clip side, since both halves answer one request.
    controller.takeStudioData (generation, rest, {});
    EXPECT_GT (announced, before) << "the owner's collection is started";
    ASSERT_TRUE (awaitList ([&] { return controller.showSimilarClips(); }));
    EXPECT_FALSE (views.similarBusy);
    EXPECT_FALSE (views.similar.empty());
}

TEST_F (StudioSimilarItems, aSoundsDockRanksTheNearerToneFirstAndAShortToneIsAOneShot)
{
    struct Sound
    {
        const char* name;
        juce::StringArray effect;
    };
    // 466 Hz lies a semitone above 440 Hz with the same waveform, the square has the same pitch
    // but other overtones, and the noise has no pitch. The thump lasts 0.3 seconds and its
    // fade-out of 0.28 starts after 0.02, so it dies away almost at once.
    const Sound sounds[] = {
        {"sine440.wav", {"synth", "1.5", "sine", "440"}},   {"sine466.wav", {"synth", "1.5", "sine", "466"}},
        {"square440.wav", {"synth", "1.5", "square", "440"}}, {"noise.wav", {"synth", "1.5", "whitenoise"}},
        {"thump.wav", {"synth", "0.3", "sine", "60", "fade", "q", "0.005", "0.3", "0.28"}},
    };
    std::vector<juce::File> files;
    for (const auto& s : sounds)
    {
        const auto file = music.file (juce::String ("Samples/") + s.name);
        file.getParentDirectory().createDirectory();
        // Option -D turns off dithering, so no added noise blurs the comparison of the tones; -n
        // takes no input file, as the synth effect makes the sound.
        juce::StringArray command{"sox", "-D", "-n", "-r", "44100", "-c", "1", "-b", "16", "-t", "wavpcm",
                                  file.getFullPathName()};
        command.addArray (s.effect);
        command.addArray ({"vol", "0.5"});
        std::string output;
        if (!runTool (command, &output) || !file.existsAsFile())
        {
            // A missing sox skips the test on a developer's machine but fails it in continuous
            // integration, where a skip could go unnoticed.
            if (isContinuousIntegration())
                FAIL() << "sox could not make " << s.name << ": " << output;
            GTEST_SKIP() << "sox could not make " << s.name << ": " << output;
        }
        files.push_back (file);
    }
    writeProject ("Sounds.dawproject", audioProjectXml (files));
    readAndLoad ("{\"mode\": 1}");

    const auto sine = fileTile (files[0]), near = fileTile (files[1]), square = fileTile (files[2]),
               noise = fileTile (files[3]), thump = fileTile (files[4]);
    ASSERT_TRUE (sine != 0 && near != 0 && square != 0 && noise != 0 && thump != 0);
    // The source shows that the verdict rests on the measured audible length and not on a length
    // stated elsewhere.
    EXPECT_EQ (controller.fileRowOf (thump)->shotKind, "oneshot");
    EXPECT_EQ (controller.fileRowOf (thump)->shotSource, "audible_length");

    controller.onTileSelected (sine, false);
    ASSERT_TRUE (awaitList ([&] { return controller.showSimilarSounds(); }));
    std::vector<std::string> keys;
    juce::String listed;
    for (const auto& entry : views.similar)
    {
        keys.push_back (entry.sampleKey.toStdString());
        listed << entry.sampleKey << " " << entry.percent << "%\n";
    }
    SCOPED_TRACE (listed);
    // Gives the place in the list, or keys.size() for a sound that is not listed. An absent sound
    // thus counts as behind the listed ones, which is why the nearer sine must be proved present
    // before the two places are compared.
    const auto at = [&] (std::int64_t tile)
    { return std::find (keys.begin(), keys.end(), controller.fileRowOf (tile)->sampleKey) - keys.begin(); };
    ASSERT_LT (at (near), (std::ptrdiff_t) keys.size()) << "the 466 Hz sine is listed";
    EXPECT_LT (at (near), at (square)) << "the nearer pitch before the other timbre";
    EXPECT_EQ (std::count (keys.begin(), keys.end(), controller.fileRowOf (sine)->sampleKey), 0) << "not itself";
    const auto noiseAt = at (noise);
    EXPECT_TRUE (noiseAt == (std::ptrdiff_t) keys.size() || noiseAt == (std::ptrdiff_t) keys.size() - 1)
        << "the noise is last or absent";
}

TEST_F (StudioSimilarItems, aSampleInsideAModuleIsDrawnPlayedAndDraggedFromItAndSaysWhyItHasNoSoundFeatures)
{
    const auto module = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("modules/test.mod");
    if (!module.existsAsFile())
    {
        if (isContinuousIntegration())
            FAIL() << "fixture missing: " << module.getFullPathName();
        GTEST_SKIP() << "fixture missing";
    }
    // Copied into the scanned folder, so the module is read as a library file of its own, without
    // a project around it.
    ASSERT_TRUE (module.copyFileTo (music.file ("test.mod")));
    readAndLoad ("{\"mode\": 1}");

    std::vector<std::int64_t> inside;
    for (std::int64_t id = -1; controller.fileRowOf (id) != nullptr; --id)
        if (!isPlainSampleFile (*controller.fileRowOf (id)))
            inside.push_back (id);
    ASSERT_FALSE (inside.empty()) << "the module's samples";

    // The waveforms are worked out in the background, so they are collected again and again until
    // the controller awaits nothing more.
    ASSERT_TRUE (awaitList ([&] {
        controller.collectStudioWaveforms();
        return !controller.awaitingResults();
    }));
    // The text a sample would get if its place inside the module were taken for a path on disk.
    const auto notThere = fileNameReasonText ("the file is not where the project says");
    int drawn = 0;
    // Rows without a tile in the view are passed over. A tile may also lack a waveform, so the
    // drawn ones are counted and one is enough.
    for (const auto id : inside)
        if (const auto* tile = views.tile (id))
        {
            EXPECT_NE (tile->pictureMessage, notThere) << tile->title;
            EXPECT_EQ (tile->plainFile, "false") << tile->title;
            drawn += tile->peaks.empty() ? 0 : 1;
        }
    EXPECT_GT (drawn, 0) << "a sample of the module shows its waveform";

    // The first drawn one plays from the module and is dragged out of it.
    std::int64_t chosen = 0;
    for (const auto id : inside)
        if (const auto* tile = views.tile (id); chosen == 0 && tile != nullptr && !tile->peaks.empty())
            chosen = id;
    ASSERT_NE (chosen, 0);
    controller.onTileSelected (chosen, true);
    ASSERT_TRUE (shell.opener != nullptr);
    // Runs the opener as a player would; it has to find the sample within the module and return a
    // stream.
    const auto played = shell.opener();
    EXPECT_NE (played.stream, nullptr) << played.error;
    // The empty file comes from SampleShell, which prepares nothing. What counts is the flag
    // below: the sample was asked for as one that must be unpacked, not as a plain file.
    EXPECT_EQ (controller.dragStudioItem (chosen).file, juce::File());
    ASSERT_TRUE (shell.preparedPlain.has_value());
    EXPECT_FALSE (*shell.preparedPlain);

    // The module's rate is below what the sound analysis takes; reading again cannot change that.
    const auto key = controller.fileRowOf (chosen)->sampleKey;
    SarnikDatabase::Statement stored (store.reader(), "SELECT reason FROM sample_sound_features WHERE sample_key = ?1");
    ASSERT_NE (stored.stmt, nullptr);
    sqlite3_bind_text (stored.stmt, 1, key.c_str(), (int) key.size(), SQLITE_TRANSIENT);
    ASSERT_EQ (sqlite3_step (stored.stmt), SQLITE_ROW) << "the library keeps a reason for " << key;
    // Copied into a string at once, because the text belongs to the statement and lasts no longer
    // than its current row.
    const std::string reason = reinterpret_cast<const char*> (sqlite3_column_text (stored.stmt, 0));
    EXPECT_EQ (reason, "sample rate too low");
    EXPECT_FALSE (views.similarBusy);
    // Ties the dock's message to the stored reason; the literal below then fixes the wording,
    // which a fault in soundFeatureReasonText itself would otherwise carry into both sides.
    EXPECT_EQ (views.similarMessage, soundFeatureReasonText (reason));
    EXPECT_EQ (views.similarMessage, "No sound features for this sample: its sample rate is too low");
}
