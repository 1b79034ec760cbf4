// The samples view's waveform control over real WAV files: sources built from
// the project view data, answers filed once per sample, polling that ends, and
// a new project dropping the answers of the old one.

#include "App/ProjectView/SampleWaveforms.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// Writes a mono 16 bit sine with a peak of 0.5. Length and rate decide the frame count, 0.5 s at
// 44100 giving 22050 frames, so the tests can expect exact seconds and a known largest value.
void writeTone (const juce::File& file, double seconds, double rate = 44100.0)
{
    file.getParentDirectory().createDirectory();
    const auto frames = (int)std::lround (seconds * rate);
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
    juce::WavAudioFormat wav;
    // The writer takes over the released stream. Its destruction at the end of the function
    // completes the WAV header, so the file is ready to read once the call returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 1, 16, {}, 0));
    // A failed ASSERT leaves only this helper; the calling test goes on and fails later on the
    // absent audio.
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

/** A ZIP project file holding the given WAV under the entry name. */
void writeZipWith (const juce::File& zip, const juce::File& wav, const juce::String& entryName)
{
    // Level 0 stores the audio uncompressed, and the entry name alone decides the path inside the
    // ZIP.
    juce::ZipFile::Builder builder;
    builder.addFile (wav, 0, entryName);
    // FileOutputStream appends to a file that exists already, so the ZIP path has to be a new one.
    juce::FileOutputStream out (zip);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (builder.writeToStream (out, nullptr));
}

// The defaults describe a plain file on disk. The flag is a text, not a bool, because sourceOf
// compares it with "true". The key follows from the id: 12 gives "key12".
ProjectSampleEntry entry (std::int64_t id, const juce::String& path, const juce::String& plain = "true",
                          const juce::String& enclosing = {}, bool leaveOut = false)
{
    ProjectSampleEntry e;
    e.rowId = id;
    e.sampleKey = "key" + juce::String (id);
    e.path = path;
    e.plainFile = plain;
    e.enclosingFile = enclosing;
    e.leaveOut = leaveOut;
    return e;
}

/** Sample rows with the decimal ids, none filled yet. */
ProjectDetails detailsFor (std::initializer_list<int> ids)
{
    // The row keys become the ids as text, which is how findRow and fillSampleDetail address them.
    // These ids must match those of the request's entries, or the answers find no row.
    std::vector<DetailSample> samples;
    for (const auto id : ids)
    {
        DetailSample sample;
        sample.id = id;
        sample.fileName = std::to_string (id) + ".wav";
        samples.push_back (sample);
    }
    ProjectDetails details;
    details.buildSamples (samples);
    return details;
}

// The pointer goes into details.sampleRows and is valid only while that vector is left alone.
// Tests therefore look rows up after the polling has ended. An unknown key gives null.
const SampleRow* findRow (const ProjectDetails& details, const juce::String& key)
{
    for (const auto& row : details.sampleRows)
        if (row.key == key)
            return &row;
    return nullptr;
}

/** Records what the control hands to the main window. */
struct Recorder
{
    int sampleRowUpdates = 0;
    int instrumentUpdates = 0;
    int busyTimerUpdates = 0;
    std::map<juce::String, int> arrangementPictures;
    std::map<juce::String, int> sessionPictures;

    // The callbacks hold a pointer to this recorder, so it must outlive the control and must not
    // move. The tests declare it before the control, which destroys it after.
    SampleWaveforms::Host host()
    {
        SampleWaveforms::Host h;
        h.showSampleRows = [this] (const std::vector<SampleRow>&) { ++sampleRowUpdates; };
        h.showInstrumentRows = [this] (const std::vector<InstrumentRow>&) { ++instrumentUpdates; };
        // A sample whose audio could not be read has no picture, and none may be handed out for
        // it.
        h.giveArrangementPicture = [this] (const juce::String& id, std::shared_ptr<const WavePicture> p)
        {
            EXPECT_NE (p, nullptr);
            ++arrangementPictures[id];
        };
        h.giveSessionPicture = [this] (const juce::String& id, std::shared_ptr<const WavePicture>)
        { ++sessionPictures[id]; };
        h.updateBusyTimer = [this] { ++busyTimerUpdates; };
        return h;
    }
};

/** Ticks like the main window's timer until the control stops waiting. */
bool pollUntilDone (SampleWaveforms& control, ProjectDetails& details, int ms = 20000)
{
    // Returns false if the control still waits after the time limit, so that a lost answer fails
    // the test instead of hanging it. A control that is not waiting gives true at once. The
    // collecting runs on the calling thread, and the short sleep leaves the background work time.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)ms;
    while (control.isWaiting())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        control.collectSampleWaveforms (details);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}
} // namespace

TEST (SampleWaveforms, SourcesOfTheEntries)
{
    const juce::File project ("/music/song.als");
    struct Case
    {
        const char* what;
        ProjectSampleEntry in;
        juce::File projectFile;
        std::string entryPath;
        bool plainFile;
    };
    // With an enclosing file that is a true prefix, the enclosing file takes the project file's
    // place and only the rest after the separator remains: "/packs/p.zip/drums/b.wav" becomes
    // "drums/b.wav" in "/packs/p.zip". It then no longer counts as plain, even though its text
    // says "true". Without a matching prefix, or with nothing after the separator, the whole path
    // and the project file are kept. No file has to exist for this.
    const Case cases[] = {
        {"plain file", entry (1, "/music/kick.wav"), project, "/music/kick.wav", true},
        {"plain text must be exactly true", entry (2, "/music/a.wav", "True"), project, "/music/a.wav", false},
        {"entry of the project file", entry (3, "Samples/a.wav", "false"), project, "Samples/a.wav", false},
        {"inside an enclosing file", entry (4, "/packs/p.zip/drums/b.wav", "true", "/packs/p.zip"),
         juce::File ("/packs/p.zip"), "drums/b.wav", false},
        {"enclosing file that is no prefix", entry (5, "/music/c.wav", "true", "/packs/p.zip"), project, "/music/c.wav",
         true},
        {"nothing after the separator", entry (6, "/packs/p.zip/", "true", "/packs/p.zip"), project, "/packs/p.zip/",
         true},
    };
    for (const auto& c : cases)
    {
        const auto source = SampleWaveforms::sourceOf (project, c.in);
        EXPECT_EQ (source.id, juce::String (c.in.rowId)) << c.what;
        EXPECT_EQ (source.cacheKey, c.in.sampleKey.toStdString()) << c.what;
        EXPECT_EQ (source.projectFile, c.projectFile) << c.what;
        EXPECT_EQ (source.entryPath, c.entryPath) << c.what;
        EXPECT_EQ (source.plainFile, c.plainFile) << c.what;
    }
}

TEST (SampleWaveforms, RequestBuildsSourcesAndWaits)
{
    TempFolder temp;
    Recorder recorder;
    SampleWaveforms control (temp.file ("library.sqlite"), recorder.host());
    ProjectDetails none;
    control.collectSampleWaveforms (none); // before any request: nothing to collect
    EXPECT_EQ (control.probe(), nullptr);

    // None of these files exists. The request only builds its sources and starts waiting; what
    // becomes of the reads is not collected here.
    SampleWaveRequest data;
    data.projectFile = temp.file ("song.als");
    data.samples = {entry (7, temp.file ("a.wav").getFullPathName()), entry (8, "x.wav", "true", {}, true), // left out
                    entry (12, temp.file ("b.wav").getFullPathName())};
    control.requestSampleWaveforms (data);

    ASSERT_NE (control.probe(), nullptr);
    EXPECT_EQ (control.currentGeneration(), 1);
    EXPECT_TRUE (control.isWaiting());
    EXPECT_EQ (recorder.busyTimerUpdates, 1);
    ASSERT_EQ (control.sources().size(), 2u);
    EXPECT_EQ (control.sources().count ("8"), 0u);
    EXPECT_EQ (control.sources().at ("12").cacheKey, "key12");
    // The keys compare as text, so "12" comes before "7".
    EXPECT_EQ (control.sources().begin()->first, "12"); // ordered by id text

    // A project without samples does not wait.
    control.requestSampleWaveforms (SampleWaveRequest {data.projectFile, {}});
    // A request without samples still counts as a new generation, which also lets go of the
    // sources and the waiting of the one before.
    EXPECT_EQ (control.currentGeneration(), 2);
    EXPECT_FALSE (control.isWaiting());
    EXPECT_TRUE (control.sources().empty());
}

TEST (SampleWaveforms, CollectFillsEachSampleOnceAndStops)
{
    TempFolder temp;
    const auto plain = temp.file ("kick.wav");
    writeTone (plain, 0.5);
    const auto inner = temp.file ("inner.wav");
    // The lower rate shows that the length uses the file's own rate: 0.2 s at 22050 are 4410
    // frames, which would come out as 0.1 s if 44100 were assumed.
    writeTone (inner, 0.2, 22050.0);
    const auto pack = temp.file ("pack.zip");
    writeZipWith (pack, inner, "drums/snare.wav");

    Recorder recorder;
    SampleWaveforms control (temp.file ("library.sqlite"), recorder.host());
    SampleWaveRequest data;
    data.projectFile = temp.file ("song.als");
    // One sample for each way an answer can come: a plain file, an entry inside a ZIP, and a file
    // that is not there. The project file itself is never written, as none of the three is read
    // from it.
    data.samples = {
        entry (1, plain.getFullPathName()),
        entry (2, pack.getFullPathName() + "/drums/snare.wav", "true", pack.getFullPathName()),
        entry (3, temp.file ("gone.wav").getFullPathName()),
    };
    auto details = detailsFor ({1, 2, 3});
    // The snare plays in a drum rack; the instrument rows take its wave once it is there.
    InstrumentSampleUse pad;
    pad.device = "ableton_drum_rack";
    pad.part = "C1";
    pad.trackId = 1;
    pad.trackName = "Drums";
    // The records are addressed by position, not by id: index 1 is the sample with id 2, the
    // snare.
    details.sampleRecords[1].instrumentUses.push_back (pad);

    control.requestSampleWaveforms (data);
    ASSERT_TRUE (pollUntilDone (control, details));

    const auto* kick = findRow (details, "1");
    ASSERT_NE (kick->wavePicture, nullptr);
    EXPECT_NEAR (kick->wavePicture->seconds, 0.5, 1e-9);
    EXPECT_NEAR (kick->wavePicture->largest, 0.5f, 0.02f);
    EXPECT_EQ (kick->waveFact.tooltip, "computed from the audio file");
    EXPECT_TRUE (kick->canPlay && kick->canDrag);

    const auto* snare = findRow (details, "2");
    ASSERT_NE (snare->wavePicture, nullptr) << snare->waveFact.tooltip;
    EXPECT_NEAR (snare->wavePicture->seconds, 0.2, 1e-9);

    // A missing file is an answer too. The row gets "unknown" with the reason on the tooltip's
    // second line, and offers neither playing nor dragging.
    const auto* gone = findRow (details, "3");
    EXPECT_EQ (gone->wavePicture, nullptr);
    EXPECT_EQ (gone->waveFact.value, "unknown");
    EXPECT_EQ (gone->waveFact.tooltip, "unknown\nthe file is not where the project says");
    EXPECT_FALSE (gone->canPlay || gone->canDrag);
    // The failed sample must not count as still needing a wave, or it would be asked for again.
    EXPECT_TRUE (details.samplesNeedingWave().isEmpty());

    // The instrument rows carry the waves of their samples.
    ASSERT_EQ (details.instrumentRows.size(), 1u);
    ASSERT_EQ (details.instrumentRows[0].samples.size(), 1u);
    EXPECT_EQ (details.instrumentRows[0].samples[0].waveColumns.size(), snare->waveColumns.size());
    // Without this check the comparison above would also hold for two empty waves.
    EXPECT_FALSE (snare->waveColumns.empty());

    // How many answers one tick finds depends on timing, so the number of updates is open. What is
    // fixed is that the instrument rows are handed over as often as the sample rows.
    EXPECT_GE (recorder.sampleRowUpdates, 1);
    EXPECT_EQ (recorder.instrumentUpdates, recorder.sampleRowUpdates);
    EXPECT_EQ (recorder.arrangementPictures.count ("3"), 0u);
    EXPECT_GE (recorder.arrangementPictures["1"], 1);
    EXPECT_GE (recorder.sessionPictures["2"], 1);
    // The cache folder is made beside the library file given to the control.
    EXPECT_TRUE (temp.file ("wavecache").isDirectory());
    EXPECT_EQ (recorder.busyTimerUpdates, 2); // started, and stopped when done

    // Polling has ended: further ticks hand nothing out.
    const auto updates = recorder.sampleRowUpdates;
    control.collectSampleWaveforms (details);
    EXPECT_EQ (recorder.sampleRowUpdates, updates);
    // A filled sample is not filled again.
    EXPECT_FALSE (details.fillSampleDetail ("1", WaveSummary::failure ("other")));
    // A success leaves the value empty, where the refused failure would have set "unknown".
    EXPECT_EQ (findRow (details, "1")->waveFact.value, "");
}

TEST (SampleWaveforms, NewRequestDropsTheOldGeneration)
{
    TempFolder temp;
    const auto a = temp.file ("a.wav");
    const auto b = temp.file ("b.wav");
    // The first tone is ten times longer than the second, so its summary may well be in work when
    // the second request arrives.
    writeTone (a, 2.0);
    writeTone (b, 0.2);

    Recorder recorder;
    SampleWaveforms control (temp.file ("library.sqlite"), recorder.host());
    control.requestSampleWaveforms ({temp.file ("one.als"), {entry (1, a.getFullPathName())}});
    control.requestSampleWaveforms ({temp.file ("two.als"), {entry (2, b.getFullPathName())}});
    EXPECT_EQ (control.currentGeneration(), 2);
    ASSERT_EQ (control.sources().size(), 1u);
    EXPECT_EQ (control.sources().begin()->first, "2");

    // Even with time to finish, the first project's summary is not handed out.
    auto details = detailsFor ({1, 2});
    ASSERT_TRUE (pollUntilDone (control, details));
    EXPECT_FALSE (control.probe()->hasPending (2));
    EXPECT_NE (findRow (details, "2")->wavePicture, nullptr);
    // The wait ended although this row is still unfilled: it follows the sources of the newest
    // request, not the rows of the details.
    EXPECT_TRUE (findRow (details, "1")->needsWave());
    EXPECT_FALSE (control.probe()->lookup (1, "1").has_value());
    EXPECT_EQ (recorder.arrangementPictures.count ("1"), 0u);
}

TEST (ProjectDetails, FillSampleDetail)
{
    // Each peak is the lowest and highest value of one column. The largest is taken without its
    // sign, so -0.9 wins over 0.75 and gives 0.9. The length is 96000 / 48000 = 2 s.
    WaveSummary valid;
    valid.peaks = {{-0.25f, 0.75f}, {-0.9f, 0.1f}};
    valid.sampleRate = 48000.0;
    valid.frames = 96000;
    // Without a rate no length can be worked out. The picture is still made, with 0 seconds.
    WaveSummary noRate = valid;
    noRate.sampleRate = 0.0;

    struct Case
    {
        const char* what;
        juce::String id;
        WaveSummary summary;
        bool changed;
        bool picture;
        juce::String waveValue;
        double seconds;
    };
    const Case cases[] = {
        {"valid summary", "1", valid, true, true, "", 2.0},
        {"summary with a message", "1", WaveSummary::failure ("the project file is gone"), true, false, "unknown", 0.0},
        {"no sample rate", "1", noRate, true, true, "", 0.0},
        {"unknown sample", "5", valid, false, false, "", 0.0},
    };
    for (const auto& c : cases)
    {
        auto details = detailsFor ({1});
        EXPECT_EQ (details.fillSampleDetail (c.id, c.summary), c.changed) << c.what;
        // The details hold only the sample with id 1. For the unknown id "5" this therefore checks
        // that the other row was left untouched.
        const auto& row = details.sampleRows[0];
        EXPECT_EQ (row.wavePicture != nullptr, c.picture) << c.what;
        EXPECT_EQ (row.waveFact.value, c.waveValue) << c.what;
        if (row.wavePicture != nullptr)
        {
            EXPECT_EQ (row.wavePicture->columns.size(), 2u) << c.what;
            EXPECT_FLOAT_EQ (row.wavePicture->largest, 0.9f) << c.what;
            EXPECT_DOUBLE_EQ (row.wavePicture->seconds, c.seconds) << c.what;
        }
        // Once filled, a sample keeps what it got.
        if (c.changed)
        {
            // This covers the failed case as well: a valid summary that comes later does not
            // replace "unknown".
            EXPECT_FALSE (details.fillSampleDetail (c.id, valid)) << c.what;
        }
    }
}
