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
void writeTone (const juce::File& file, double seconds, double rate = 44100.0)
{
    file.getParentDirectory().createDirectory();
    const auto frames = (int)std::lround (seconds * rate);
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

/** A ZIP project file holding the given WAV under the entry name. */
void writeZipWith (const juce::File& zip, const juce::File& wav, const juce::String& entryName)
{
    juce::ZipFile::Builder builder;
    builder.addFile (wav, 0, entryName);
    juce::FileOutputStream out (zip);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (builder.writeToStream (out, nullptr));
}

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
    ProjectDetails details;
    for (const auto id : ids)
    {
        SampleDetailRow row;
        row.key = juce::String (id);
        details.samples.push_back (row);
    }
    return details;
}

/** Records what the control hands to the main window. */
struct Recorder
{
    int sampleRowUpdates = 0;
    int instrumentUpdates = 0;
    int busyTimerUpdates = 0;
    std::map<juce::String, int> arrangementPictures;
    std::map<juce::String, int> sessionPictures;

    SampleWaveforms::Host host()
    {
        SampleWaveforms::Host h;
        h.showSampleRows = [this] (const std::vector<SampleDetailRow>&) { ++sampleRowUpdates; };
        h.showInstrumentRows = [this] (const std::vector<InstrumentRow>&) { ++instrumentUpdates; };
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

    ProjectDetailData data;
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
    EXPECT_EQ (control.sources().begin()->first, "12"); // ordered by id text

    // A project without samples does not wait.
    control.requestSampleWaveforms (ProjectDetailData{data.projectFile, {}});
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
    writeTone (inner, 0.2, 22050.0);
    const auto pack = temp.file ("pack.zip");
    writeZipWith (pack, inner, "drums/snare.wav");

    Recorder recorder;
    SampleWaveforms control (temp.file ("library.sqlite"), recorder.host());
    ProjectDetailData data;
    data.projectFile = temp.file ("song.als");
    data.samples = {
        entry (1, plain.getFullPathName()),
        entry (2, pack.getFullPathName() + "/drums/snare.wav", "true", pack.getFullPathName()),
        entry (3, temp.file ("gone.wav").getFullPathName()),
    };
    auto details = detailsFor ({1, 2, 3});
    details.instruments.push_back ({"Drums", {"2", "9"}, {}});

    control.requestSampleWaveforms (data);
    ASSERT_TRUE (pollUntilDone (control, details));

    const auto* kick = details.findSample ("1");
    ASSERT_NE (kick->wavePicture, nullptr);
    EXPECT_NEAR (kick->wavePicture->seconds, 0.5, 1e-9);
    EXPECT_NEAR (kick->wavePicture->largestPeak, 0.5f, 0.02f);
    EXPECT_NEAR (kick->lengthSeconds.value_or (0.0), 0.5, 1e-9);
    EXPECT_EQ (kick->lengthSource, "computed from the audio file");

    const auto* snare = details.findSample ("2");
    ASSERT_NE (snare->wavePicture, nullptr) << snare->message;
    EXPECT_NEAR (snare->wavePicture->seconds, 0.2, 1e-9);

    const auto* gone = details.findSample ("3");
    EXPECT_EQ (gone->wavePicture, nullptr);
    EXPECT_EQ (gone->message, "the file is not where the project says");
    EXPECT_EQ (gone->lengthText, "unknown");
    EXPECT_TRUE (details.samplesAwaitingWaves().isEmpty());

    // The instrument rows carry the pictures of their samples.
    ASSERT_EQ (details.instruments[0].wavePictures.size(), 2u);
    EXPECT_EQ (details.instruments[0].wavePictures[0], snare->wavePicture);
    EXPECT_EQ (details.instruments[0].wavePictures[1], nullptr);

    EXPECT_GE (recorder.sampleRowUpdates, 1);
    EXPECT_EQ (recorder.instrumentUpdates, recorder.sampleRowUpdates);
    EXPECT_EQ (recorder.arrangementPictures.count ("3"), 0u);
    EXPECT_GE (recorder.arrangementPictures["1"], 1);
    EXPECT_GE (recorder.sessionPictures["2"], 1);
    EXPECT_TRUE (temp.file ("wavecache").isDirectory());
    EXPECT_EQ (recorder.busyTimerUpdates, 2); // started, and stopped when done

    // Polling has ended: further ticks hand nothing out.
    const auto updates = recorder.sampleRowUpdates;
    control.collectSampleWaveforms (details);
    EXPECT_EQ (recorder.sampleRowUpdates, updates);
    // A filled sample is not filled again.
    EXPECT_FALSE (details.fillSampleDetail ("1", WaveSummary::failure ("other")));
    EXPECT_EQ (details.findSample ("1")->message, "");
}

TEST (SampleWaveforms, NewRequestDropsTheOldGeneration)
{
    TempFolder temp;
    const auto a = temp.file ("a.wav");
    const auto b = temp.file ("b.wav");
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
    EXPECT_NE (details.findSample ("2")->wavePicture, nullptr);
    EXPECT_TRUE (details.findSample ("1")->isAwaitingWave());
    EXPECT_FALSE (control.probe()->lookup (1, "1").has_value());
    EXPECT_EQ (recorder.arrangementPictures.count ("1"), 0u);
}

TEST (ProjectDetails, FillSampleDetail)
{
    WaveSummary valid;
    valid.peaks = {{-0.25f, 0.75f}, {-0.9f, 0.1f}};
    valid.sampleRate = 48000.0;
    valid.frames = 96000;
    WaveSummary noRate = valid;
    noRate.sampleRate = 0.0;

    struct Case
    {
        const char* what;
        juce::String id;
        WaveSummary summary;
        bool changed;
        bool picture;
        juce::String message;
        juce::String length;
    };
    const Case cases[] = {
        {"valid summary", "1", valid, true, true, "", ""},
        {"summary with a message", "1", WaveSummary::failure ("the project file is gone"), true, false,
         "the project file is gone", "unknown"},
        {"no sample rate", "1", noRate, true, true, "", "unknown"},
        {"unknown sample", "5", valid, false, false, "", ""},
    };
    for (const auto& c : cases)
    {
        auto details = detailsFor ({1});
        EXPECT_EQ (details.fillSampleDetail (c.id, c.summary), c.changed) << c.what;
        const auto& row = details.samples[0];
        EXPECT_EQ (row.wavePicture != nullptr, c.picture) << c.what;
        EXPECT_EQ (row.message, c.message) << c.what;
        EXPECT_EQ (row.lengthText, c.length) << c.what;
        EXPECT_EQ (row.lengthSeconds.has_value(), c.id == "1" && c.length.isEmpty()) << c.what;
        if (row.lengthSeconds.has_value())
        {
            EXPECT_DOUBLE_EQ (*row.lengthSeconds, 2.0) << c.what;
        }
        if (row.wavePicture != nullptr)
        {
            EXPECT_EQ (row.wavePicture->peaks.size(), 2u) << c.what;
            EXPECT_FLOAT_EQ (row.wavePicture->largestPeak, 0.9f) << c.what;
        }
        // Once filled, a sample keeps what it got.
        if (c.changed)
        {
            EXPECT_FALSE (details.fillSampleDetail (c.id, valid)) << c.what;
        }
    }
}
