// The studio's items taken out as files, over a library file and a recording
// shell: a pattern's MIDI file is written from its stored notes with its name
// and tempo, or refused with the reason in the dock's heading; a file tile's
// sample is prepared from its row; a drag carries the file with its card, a
// sample's waveform only from the tile or the wave cache; the name a single
// saved item is offered under; and the similar list's clips play and stop.

#include "App/FilterStudio/FilterStudioController.h"

#include "Core/Analysis/Sound/WaveCache.h"
#include "Core/Database/Queries/StudioTestRows.h"
#include "Core/Packets/NotesPacket.h"
#include "RecordingStudioViews.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Lends out one connection through reader(), so the controller reads a clip's stored notes from
// the same database the snapshot came from. It does not own the connection; the rows must outlive
// it.
struct RowsLibrary final : LibraryPort
{
    explicit RowsLibrary (SarnikDatabase& connection) : db (connection) {}
    SarnikDatabase& db;
    bool open = true;
    LibraryOutcome outcome() override
    {
        LibraryOutcome o;
        o.open = open;
        return o;
    }
    int projectCount() override { return 0; }
    int pendingWrites() override { return 0; }
    juce::String read (const juce::String&) override { return {}; }
    void write (const juce::String&, const juce::String&) override {}
    SarnikDatabase* reader() override { return &db; }
};

/** Records what the studio hands over and answers with the files it is given. */
struct FilesShell final : StudioShell
{
    struct Written
    {
        juce::String name;
        std::int64_t id = 0;
        std::vector<SoundingNote> notes;
        std::int64_t length = 0;
        std::optional<double> tempo;
        bool expressionsKnown = false;
    };
    std::vector<Written> written;
    // Handed to done on each write, even when empty; that is how a write without notices clears
    // the dock's heading.
    juce::String notice;
    juce::File midiFolder;

    struct Prepared
    {
        juce::String projectFile;
        std::string key, path;
        bool plain = false;
        bool withStatus = false;
    };
    std::vector<Prepared> prepared;
    // Returned for each prepared sample until a test replaces it. A non-empty error also goes to
    // the status callback.
    UnpackedSample sampleAnswer;

    std::vector<std::pair<std::int64_t, bool>> plays;
    std::int64_t playing = 0;

    // Writes nothing to disk and just composes a name: "Riff" with id 10 gives "Riff 10.mid" in
    // midiFolder. The callback runs before the method returns, so the notice has reached the
    // controller by the time it gets the result.
    ClipMidiFileResult writeClipMidi (const juce::String& name, std::int64_t id, const std::vector<SoundingNote>& notes,
                                      std::int64_t length, std::optional<double> tempo,
                                      const KnownUsedExpressions& expressions,
                                      const std::function<void (const juce::String&)>& done) override
    {
        written.push_back ({name, id, notes, length, tempo, expressions.known});
        ClipMidiFileResult result;
        result.file = midiFolder.getChildFile (name + " " + juce::String (id) + ".mid");
        if (done)
            done (notice);
        return result;
    }

    UnpackedSample prepareSampleFile (const juce::File& projectFile, const std::string& key, const std::string& path,
                                      bool plain, const std::function<void (const juce::String&)>& done) override
    {
        prepared.push_back ({projectFile.getFullPathName(), key, path, plain, done != nullptr});
        if (done && sampleAnswer.error.isNotEmpty())
            done (sampleAnswer.error);
        return sampleAnswer;
    }

    void playClip (ClipProgrammePtr, std::int64_t key, double start, bool loop) override
    {
        plays.emplace_back (key, loop && start == 0.0);
        playing = key;
    }
    std::int64_t playingClip() override { return playing; }
    void stopClip() override { playing = 0; }
    void stopPlayers() override { playing = 0; }
};

// Notes start a quarter apart at 960 ticks to the quarter, last half of that and climb from key
// 60. Four notes start at 0, 960, 1920 and 2880 on keys 60 to 63 and fit a used length of 3840.
std::vector<std::uint8_t> packetOf (int count)
{
    std::vector<SoundingNote> notes ((std::size_t) count);
    for (int i = 0; i < count; ++i)
    {
        notes[(std::size_t) i].time = 960 * i;
        notes[(std::size_t) i].key = 60 + i;
        notes[(std::size_t) i].duration = 480;
    }
    std::vector<std::uint8_t> packet;
    EXPECT_EQ (encodeSoundingNotes (notes, packet), "");
    return packet;
}

// Group size 0 leaves out the blanks between bytes, as the X'...' literal of the SQL insert needs
// an unbroken run of digits.
juce::String hex (const std::vector<std::uint8_t>& bytes)
{
    return juce::String::toHexString (bytes.data(), (int) bytes.size(), 0);
}

/** Project 1 recorded everything: clip 10 "Riff" (4 notes, no expressions), clip 11 without a name
    on the track "Track",
    clip 12 with a damaged packet, clip 13 with no used length; project 2 (tempo automated) holds
    clip 20 "Pad" with 2 notes, project 3 clip 30 whose calculations are old. Two samples: a plain
    file and one inside an archive. */
struct FilesStudio
{
    // The library refers to this database, and the controller to the library, the shell and the
    // views, so the members stand in the order in which they need each other.
    StudioTestRows rows;
    RowsLibrary library{rows.db};
    FilesShell shell;
    RecordingStudioViews views;
    FilterStudioController controller{library, shell};
    std::int32_t generation = 0;
    const juce::TemporaryFile folder;

    FilesStudio()
    {
        // TemporaryFile just picks an unused name; the folder has to be made before the wave files
        // and the cache can go into it.
        EXPECT_TRUE (folder.getFile().createDirectory());
        shell.midiFolder = folder.getFile().getChildFile ("clips");
        rows.project (1, "C:\\Music\\Groove.als", "Live");
        rows.project (2, "C:\\Music\\Drift.als", "Live");
        rows.project (3, "C:\\Music\\Old.als", "Live");
        rows.sql ("UPDATE projects SET tempo_automated = 1 WHERE id = 2");
        // Stores a clip with its note row and its analysis. ticks is pasted as SQL text, so "NULL"
        // becomes a real NULL and brings a used_reason with it, while a number leaves the reason
        // NULL.
        const auto analysed = [this] (std::int64_t clip, std::int64_t project, const char* name, const juce::String& packet,
                                      const char* ticks, const char* expressionsReason, const char* fingerprint)
        {
            rows.clip (clip, project, "arrangement", 0, std::nullopt,
                       name != nullptr ? std::optional<std::string> (name) : std::nullopt);
            rows.notes (clip * 10, project, clip);
            // The count of 4 and the range 60 to 63 are the same for each clip, also for clip 20,
            // whose packet holds two notes. A test that finds two notes there has read the packet
            // and not this count.
            rows.sql ("INSERT INTO clip_analysis (clip_id, note_count, pitch_low, pitch_high, key, key_reason, fingerprint, "
                      "used_ticks, used_reason, used_notes, used_notes_reason, used_expressions_reason) VALUES ("
                      + juce::String (clip) + ", 4, 60, 63, 'C major', NULL, '" + fingerprint + "', " + ticks + ", "
                      + (juce::String (ticks) == "NULL" ? "'unbekannt'" : "NULL") + ", X'" + packet + "', NULL, '"
                      + expressionsReason + "')");
        };
        analysed (10, 1, "Riff", hex (packetOf (4)), "3840", "keine", "f10");
        analysed (11, 1, "", hex (packetOf (4)), "3840", "keine", "f11");
        // Two bytes that do not decode as sounding notes. The reason "nicht gerechnet" leaves the
        // expressions unknown, whereas "keine" in clip 10 states that there are none.
        analysed (12, 1, "Broken", "0102", "3840", "nicht gerechnet", "f12");
        analysed (13, 1, "Open", hex (packetOf (4)), "NULL", "keine", "f13");
        analysed (20, 2, "Pad", hex (packetOf (2)), "1920", "nicht gerechnet", "f20");
        analysed (30, 3, "Stale", hex (packetOf (4)), "3840", "keine", "f30");
        // The three projects share these calculations; the next loop leaves out project 3, so clip
        // 30 has its notes stored and is still refused.
        for (const std::int64_t project : {1, 2, 3})
            for (const char* calc : {"fingerabdruck", "tonumfang", "tonart-c", "tonart-passt", "notenzahl", "clip-typ"})
                rows.currentCalcOf (project, calc);
        for (const std::int64_t project : {1, 2})
        {
            rows.currentCalcOf (project, "klingende-noten");
            rows.currentCalcOf (project, "wie-benutzt");
        }
        rows.sample (1, 1, "C:\\Samples\\kick.wav", "kick", std::nullopt, std::string ("true"));
        rows.audio (901, 1, 10, 1, 1);
        // The last argument names the archive, and the path is the member inside it; the kick has
        // no archive and is marked external instead.
        rows.sample (2, 2, "Samples/Imported/pad.wav", "pad", std::string ("C:\\Music\\Drift.zip"));
        rows.audio (902, 2, 20, 2, 1);

        auto data = std::make_shared<StudioData>();
        EXPECT_EQ (readStudioSnapshot (rows.db, *data, {}), "");
        data->derive (true);
        controller.setViews (&views);
        controller.setWaveCacheFolder (folder.getFile().getChildFile ("wavecache"));
        controller.loadHook = [this] (std::int32_t g, bool) { generation = g; };
        controller.reloadStudio();
        controller.takeStudioData (generation, data, {});
    }

    /** The file tile of a sample key; 0 when the snapshot has none. */
    std::int64_t fileTile (const std::string& key) const
    {
        // File tiles count down from -1 without gaps, so the walk ends at the first id without a
        // row.
        for (std::int64_t id = -1; controller.fileRowOf (id) != nullptr; --id)
            if (controller.fileRowOf (id)->sampleKey == key)
                return id;
        return 0;
    }
};

// A sine at 8000 Hz mono, so 4000 frames last half a second. The writer deletes the stream it was
// given and completes the file when it goes out of scope on return.
juce::File writeWav (const juce::File& file, int frames)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), 8000, 1, 16, {}, 0));
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.2f));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}
} // namespace

TEST (FilterStudioFiles, aPatternIsWrittenFromItsStoredNotesOrRefusedWithTheReason)
{
    FilesStudio s;
    ASSERT_TRUE (s.controller.isReady());

    struct Case
    {
        std::int64_t id;
        const char* name;     // nullptr: nothing is written
        std::size_t notes;
        std::int64_t length;
        std::optional<double> tempo;
        bool expressionsKnown;
        const char* refusal;  // the dock's heading and the result's text when nothing is written
    };
    // The refused ids fail for four different reasons: 12 has notes that do not decode, 13 has no
    // used length, 30 lacks the two calculations left out for project 3, and 999 has no clip.
    const Case cases[] = {
        {10, "Riff", 4, 3840, 120.0, true, ""},
        {11, "Track (unnamed)", 4, 3840, 120.0, true, ""},
        {20, "Pad", 2, 1920, std::nullopt, false, ""},
        {12, nullptr, 0, 0, std::nullopt, false, "the stored sounding notes are damaged"},
        {13, nullptr, 0, 0, std::nullopt, false, "Used length is unknown"},
        {30, nullptr, 0, 0, std::nullopt, false, "Calculation is not recorded"},
        {999, nullptr, 0, 0, std::nullopt, false, "Clip not found"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        s.shell.written.clear();
        s.views.dockHeading = "earlier";
        s.shell.notice = "COUNT notes";
        const auto midi = s.controller.studioClipMidi (c.id);
        if (c.name == nullptr)
        {
            EXPECT_TRUE (s.shell.written.empty());
            EXPECT_EQ (midi.written.error, c.refusal);
            EXPECT_EQ (midi.written.file, juce::File());
            // A read failure is only logged; a reason about the stored notes is shown.
            EXPECT_EQ (s.views.dockHeading, c.id == 999 ? juce::String ("earlier") : juce::String (c.refusal));
            continue;
        }
        ASSERT_EQ (s.shell.written.size(), 1u);
        const auto& w = s.shell.written[0];
        EXPECT_EQ (w.name, c.name);
        EXPECT_EQ (w.id, c.id);
        EXPECT_EQ (w.notes.size(), c.notes);
        EXPECT_EQ (w.length, c.length);
        EXPECT_EQ (w.tempo, c.tempo) << "an automated tempo gives the file none";
        EXPECT_EQ (w.expressionsKnown, c.expressionsKnown) << "a clip stored without expressions has none";
        EXPECT_EQ (midi.written.error, "");
        EXPECT_EQ (midi.notes.size(), c.notes);
        EXPECT_EQ (s.views.dockHeading, "COUNT notes") << "the file's notices go to the heading";
    }

    // A successful write without notices clears the heading; ids that are no pattern write nothing.
    s.shell.notice = {};
    // The heading still reads "earlier" from case 999, so an empty one afterwards shows that this
    // write cleared it.
    s.controller.studioClipMidi (10);
    EXPECT_EQ (s.views.dockHeading, "");
    s.shell.written.clear();
    // Zero is no item and -1 is a file tile; neither reaches writeClipMidi.
    for (const std::int64_t id : {std::int64_t (0), std::int64_t (-1)})
        EXPECT_EQ (s.controller.studioClipMidi (id).written.file, juce::File()) << id;
    EXPECT_TRUE (s.shell.written.empty());
}

TEST (FilterStudioFiles, aDragCarriesThePatternsMidiFileOrTheTilesSampleWithItsCard)
{
    FilesStudio s;
    const auto drag = s.controller.dragStudioItem (10);
    ASSERT_EQ (s.shell.written.size(), 1u);
    EXPECT_EQ (drag.file.getFileName(), "Riff 10.mid");
    EXPECT_EQ (drag.preview.title, "Riff 10.mid");
    EXPECT_EQ (drag.preview.format, "MIDI");
    EXPECT_EQ (drag.preview.facts, "120 BPM  2 s") << "one bar of four quarters at 120";
    EXPECT_EQ (drag.preview.picture.boxes.size(), 4u);
    EXPECT_TRUE (drag.preview.peaks.empty());
    EXPECT_EQ (s.controller.dragStudioItem (12).file, juce::File()) << "a refused pattern drags nothing";

    // The plain sample goes as its own file, the archived one as its member; the rows say which.
    const auto kick = s.fileTile ("kick"), pad = s.fileTile ("pad");
    ASSERT_LT (kick, 0);
    ASSERT_LT (pad, 0);
    const auto wav = writeWav (s.folder.getFile().getChildFile ("kick.wav"), 4000);
    // The shell answers with a file in the test folder, not the one the row names. The card's
    // length, rate and depth come from this answer: 4000 frames at 8000 Hz give 0.5 s.
    s.shell.sampleAnswer.file = wav;
    const auto sampleDrag = s.controller.dragStudioItem (kick);
    ASSERT_EQ (s.shell.prepared.size(), 1u);
    EXPECT_EQ (s.shell.prepared[0].key, "kick");
    EXPECT_EQ (s.shell.prepared[0].path, "C:\\Samples\\kick.wav");
    EXPECT_TRUE (s.shell.prepared[0].plain);
    EXPECT_TRUE (s.shell.prepared[0].withStatus);
    EXPECT_EQ (sampleDrag.file, wav);
    EXPECT_EQ (sampleDrag.preview.format, "WAV");
    EXPECT_EQ (sampleDrag.preview.facts, "0.5 s  8 kHz  16 bit");
    EXPECT_TRUE (sampleDrag.preview.peaks.empty()) << "not in the wave cache: dragged without a picture, not decoded";

    // Once the wave cache holds the file, its card shows the waveform.
    WaveSummary summary;
    summary.peaks = {{-0.5f, 0.5f}, {-0.25f, 0.25f}, {-0.1f, 0.1f}};
    summary.bands.resize (3);
    summary.sampleRate = 8000;
    summary.frames = 4000;
    // The card finds the entry through its key, "ext:" plus the full path, in the folder given to
    // setWaveCacheFolder. A different key would leave the card without peaks, as in the drag
    // before.
    ASSERT_TRUE (writeWaveCache (s.folder.getFile().getChildFile ("wavecache"),
                                 ("ext:" + wav.getFullPathName()).toStdString(), wav, summary, replaceWaveCacheFile));
    EXPECT_EQ (s.controller.dragStudioItem (kick).preview.peaks.size(), 3u);

    s.shell.sampleAnswer = {};
    s.shell.sampleAnswer.error = "the file could not be unpacked";
    EXPECT_EQ (s.controller.dragStudioItem (pad).file, juce::File());
    // The kick was prepared twice, before and after the cache was filled, so the pad is the third
    // entry, at index 2.
    ASSERT_EQ (s.shell.prepared.size(), 3u);
    EXPECT_EQ (s.shell.prepared[2].projectFile, juce::File ("C:\\Music\\Drift.zip").getFullPathName());
    EXPECT_EQ (s.shell.prepared[2].path, "Samples/Imported/pad.wav");
    EXPECT_FALSE (s.shell.prepared[2].plain);
    EXPECT_EQ (s.views.dockHeading, "the file could not be unpacked") << "the drag's status is shown";

    // Saving prepares without a status; ids outside the snapshot and a stale snapshot prepare nothing.
    s.controller.dragStudioFile (pad, false);
    EXPECT_FALSE (s.shell.prepared.back().withStatus);
    // -100 is past the last file tile and 10 is a pattern, which dragStudioFile does not accept
    // although dragStudioItem does. The count stays at the four made so far: kick twice, pad
    // twice.
    EXPECT_EQ (s.controller.dragStudioFile (-100, true).file, juce::File());
    EXPECT_EQ (s.controller.dragStudioFile (10, true).file, juce::File());
    EXPECT_EQ (s.shell.prepared.size(), 4u);
    s.controller.markLibraryChanged();
    EXPECT_EQ (s.controller.dragStudioItem (10).file, juce::File());
    EXPECT_EQ (s.controller.dragStudioItem (kick).file, juce::File());
    EXPECT_EQ (s.shell.written.size(), 1u) << "nothing is written or dragged while the data is stale";
    EXPECT_EQ (s.shell.prepared.size(), 4u);
}

TEST (FilterStudioFiles, inALoadOfTwoStepsThePatternsShowFirstAndTheFilesWaitForTheRest)
{
    FilesStudio s;
    auto first = std::make_shared<StudioData>();
    auto later = std::make_shared<StudioData>();
    double last = 0.0;
    ASSERT_EQ (readStudioClipParts (s.rows.db, *first, {}, last), "");
    first->deriveClips (true);
    first->part = StudioData::Part::clips;
    ASSERT_EQ (readStudioLaterParts (s.rows.db, *later, {}, last), "");
    // The later part needs the unsuitable clips of the first one, so the first has to be read and
    // derived before this call.
    later->deriveLater (first->unsuitableClips());
    later->part = StudioData::Part::later;

    s.controller.reloadStudio();
    // One reload serves both halves: they are handed over under the same generation, in this
    // order.
    s.controller.takeStudioData (s.generation, first, {});
    EXPECT_FALSE (s.views.loading);
    EXPECT_FALSE (s.views.tiles.empty()) << "the pattern tiles show from the clip side";
    // Switches to files when just the clip part has arrived: that part holds no file rows, so the
    // view goes back to loading.
    s.controller.onFilterChanged (3, 1);
    EXPECT_TRUE (s.views.loading) << "the files wait for the rest";
    EXPECT_EQ (s.fileTile ("kick"), 0);

    s.controller.takeStudioData (s.generation, later, {});
    EXPECT_FALSE (s.views.loading);
    ASSERT_NE (s.controller.data(), nullptr);
    EXPECT_TRUE (s.controller.data()->complete());
    const auto kick = s.fileTile ("kick");
    EXPECT_NE (kick, 0);
    ASSERT_FALSE (s.views.tiles.empty());
    // The filter was set to files before the rest came, so the tiles change without another filter
    // call; negative ids mark files.
    EXPECT_LT (s.views.tiles.front().id, 0) << "the files are shown once the rest is there";
}

TEST (FilterStudioFiles, itemsAreSavedAsStudioItemsOfferedUnderTheirNames)
{
    FilesStudio s;
    struct Case
    {
        std::int64_t key;
        const char* name;
    };
    // A clip without a name is offered under what its tile shows: its track's name.
    const Case cases[] = {{10, "Riff.mid"}, {11, "Track (unnamed).mid"}, {s.fileTile ("pad"), "pad.wav"}, {-100, ""}};
    // The pad keeps its file's own extension, patterns get ".mid", and an id past the rows gives
    // no name.
    for (const auto& c : cases)
        EXPECT_EQ (s.controller.studioItemFileName (c.key), c.name) << c.key;

    juce::StringArray saved;
    struct SavingShell final : StudioShell
    {
        juce::StringArray* into = nullptr;
        void saveItemsAsFiles (const juce::StringArray& items) override { *into = items; }
    } saving;
    saving.into = &saved;
    // This controller gets neither views nor a snapshot, so the ids are passed on without a look
    // at the rows. Each becomes "studio:" and the number in decimal, which holds for the smallest
    // 64-bit value too.
    FilterStudioController other (s.library, saving);
    other.onSaveAsFiles ({10, -1, std::numeric_limits<std::int64_t>::min()});
    EXPECT_EQ (saved, juce::StringArray ({"studio:10", "studio:-1", "studio:-9223372036854775808"}));
}

TEST (FilterStudioFiles, aClipOfTheSimilarListPlaysLoopedAndStopsOnTheSecondPress)
{
    FilesStudio s;
    s.controller.onSimilarPlay (20, {});
    ASSERT_EQ (s.shell.plays.size(), 1u);
    EXPECT_EQ (s.shell.plays[0], std::make_pair (std::int64_t (20), true)) << "from its start, looping";
    EXPECT_EQ (s.controller.similarClipPlaying(), 20);

    s.controller.onSimilarPlay (10, {});
    EXPECT_EQ (s.shell.playing, 10) << "another entry takes over";
    // The same id pressed again stops the clip and adds nothing to plays, which still holds just
    // 20 and 10 at the end.
    s.controller.onSimilarPlay (10, {});
    EXPECT_EQ (s.shell.playing, 0);
    EXPECT_EQ (s.controller.similarClipPlaying(), 0);

    // An entry that cannot play plays nothing and says nothing; sample entries are not clips.
    s.views.dockHeading = "kept";
    // studioClipMidi puts a reason into the heading for 30 and 12; here the same clips fail
    // without touching it.
    for (const std::int64_t id : {std::int64_t (30), std::int64_t (12), std::int64_t (999)})
        s.controller.onSimilarPlay (id, {});
    // A sample entry takes the sample route, which this shell does not record, so plays stays at
    // two.
    s.controller.onSimilarPlay (s.fileTile ("kick"), "kick");
    EXPECT_EQ (s.shell.plays.size(), 2u);
    EXPECT_EQ (s.shell.playing, 0);
    EXPECT_EQ (s.views.dockHeading, "kept");
}
