// The background probes, headless: results are announced through the message
// dispatcher, which the tests install as a queue and drain themselves.

#include "Core/Analysis/Sound/SoundSimilarityProbe.h"
#include "Core/Analysis/Sound/WaveformProbe.h"

#include "Core/Platform/MessageDispatch.h"

#include "Core/Analysis/Sound/SoundSignals.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace sarnik;
using namespace sarnik::test;
using sarnik::platform::QueuedMessageDispatcher;

namespace
{
struct ProbeFixture : ::testing::Test
{
    void SetUp() override { previous = platform::setMessageDispatcher (dispatcher); }
    void TearDown() override { platform::setMessageDispatcher (previous); }

    std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
};

std::shared_ptr<const std::vector<SoundFeatureRow>> soundRows()
{
    auto rows = std::make_shared<std::vector<SoundFeatureRow>>();
    for (int i = 0; i < 6; ++i)
    {
        SoundFeatureRow row;
        row.sampleKey = "s" + std::to_string (i);
        for (std::size_t k = 0; k < timbreSize; ++k)
            row.features.timbre[k] = (float) (i * i) + (float) k;
        rows->push_back (row);
    }
    return rows;
}

void writeWav (const juce::File& file, const std::vector<float>& samples, double rate = 44100.0)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> buffer (1, (int) samples.size());
    buffer.copyFrom (0, 0, samples.data(), (int) samples.size());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

WaveSource plainSource (const juce::File& file, const juce::String& id)
{
    WaveSource source;
    source.projectFile = file;
    source.id = id;
    source.cacheKey = "ext:" + file.getFullPathName().toStdString();
    source.entryPath = file.getFullPathName().toStdString();
    source.plainFile = true;
    return source;
}

/** A search over ints that runs until it is stopped, counting how often it ran. */
struct EndlessSearch
{
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};

    std::vector<int> operator() (const int&, const std::vector<int>&, const std::function<bool()>& stop)
    {
        ++started;
        while (! stop())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ++stopped;
        return {1};
    }
};

bool waitFor (const std::function<bool()>& condition, int ms = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace

TEST_F (ProbeFixture, SoundSimilarityProbeAnswersItsGeneration)
{
    SoundSimilarityProbe probe;
    EXPECT_EQ (probe.thread().getThreadName(), "SoundSimilarityProbe");
    int announced = 0;
    probe.setResultCallback ([&] { ++announced; });

    const auto rows = soundRows();
    probe.reset (1);
    probe.request (2, "s0", rows); // another generation: dropped
    probe.request (1, "s0", rows);
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return announced > 0; }));

    const auto hits = probe.takeResult (1);
    ASSERT_TRUE (hits.has_value());
    ASSERT_FALSE (hits->empty());
    EXPECT_EQ (hits->front().sampleKey, "s1");
    for (const auto& h : *hits)
        EXPECT_GE (h.percent, 50);
    EXPECT_FALSE (probe.takeResult (0).has_value());
    EXPECT_TRUE (probe.takeResult (1).has_value()); // stays until the next reset or request

    // Hits of a newer generation are not handed out for an older one.
    probe.reset (2);
    EXPECT_FALSE (probe.takeResult (1).has_value());
    probe.request (2, "s5", rows);
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return announced > 1; }));
    EXPECT_FALSE (probe.takeResult (1).has_value());
    ASSERT_TRUE (probe.takeResult (2).has_value());
    EXPECT_EQ (probe.takeResult (2)->front().sampleKey, "s4");
}

TEST_F (ProbeFixture, SearchStopsWhenTheGenerationMovesOnOrTheProbeGoes)
{
    auto search = std::make_shared<EndlessSearch>();
    using Probe = SearchProbe<int, std::vector<int>, int>;
    auto rows = std::make_shared<const std::vector<int>> (3, 0);
    {
        Probe probe (
            "EndlessProbe",
            [search] (const int& q, const std::vector<int>& r, const std::function<bool()>& stop)
            { return (*search) (q, r, stop); });
        probe.reset (1);
        probe.request (1, 0, rows);
        ASSERT_TRUE (waitFor ([&] { return search->started == 1; }));

        // A reset stops the search; its result is dropped.
        probe.reset (2);
        ASSERT_TRUE (waitFor ([&] { return search->stopped == 1; }));
        EXPECT_FALSE (probe.takeResult (1).has_value());
        EXPECT_FALSE (probe.takeResult (2).has_value());

        probe.request (2, 0, rows);
        ASSERT_TRUE (waitFor ([&] { return search->started == 2; }));
        // Destruction returns once the search has stopped at its next check.
    }
    EXPECT_EQ (search->stopped, 2);
    // The worker gave up its reference to the rows.
    EXPECT_EQ (rows.use_count(), 1);
}

TEST_F (ProbeFixture, TheRunningSearchTellsHowFarItIsUntilItsHitsAreFiled)
{
    using Probe = SearchProbe<int, std::vector<int>, int>;
    std::atomic<bool> release{false};
    std::atomic<int> reported{0};
    auto rows = std::make_shared<const std::vector<int>> (10, 0);
    Probe probe ("ProgressProbe",
                 [&] (const int&, const std::vector<int>& r, const std::function<bool()>& stop, const Probe::Progress& progress)
                 {
                     progress (4, r.size());
                     ++reported;
                     while (! release && ! stop())
                         std::this_thread::sleep_for (std::chrono::milliseconds (1));
                     return std::vector<int>{7};
                 });
    probe.reset (1);
    EXPECT_FALSE (probe.progress (1).has_value()) << "nothing runs yet";
    probe.request (1, 0, rows);
    ASSERT_TRUE (waitFor ([&] { return reported == 1; }));
    const auto running = probe.progress (1);
    ASSERT_TRUE (running.has_value());
    EXPECT_EQ (running->done, 4u);
    EXPECT_EQ (running->total, 10u);
    EXPECT_FALSE (probe.progress (2).has_value()) << "another generation";

    // A new generation forgets the old figure until its own search reports.
    probe.reset (2);
    EXPECT_FALSE (probe.progress (2).has_value());
    probe.request (2, 0, rows);
    ASSERT_TRUE (waitFor ([&] { return reported == 2; }));
    ASSERT_TRUE (probe.progress (2).has_value());

    // Once the hits are filed there is nothing left to tell.
    release = true;
    ASSERT_TRUE (waitFor ([&] { return probe.takeResult (2).has_value(); }));
    EXPECT_FALSE (probe.progress (2).has_value());
}

TEST_F (ProbeFixture, WaveformProbeFilesSummariesByGeneration)
{
    TempFolder temp;
    const auto a = temp.file ("a.wav");
    const auto b = temp.file ("b.wav");
    writeWav (a, tones ({440.0}, 0.5));
    writeWav (b, tones ({220.0}, 0.5));

    WaveformProbe probe (temp.file ("wavecache"));
    int announced = 0;
    probe.setResultCallback ([&] { ++announced; });
    probe.reset (1);
    EXPECT_FALSE (probe.request (0, plainSource (a, "1")));
    EXPECT_TRUE (probe.request (1, plainSource (a, "1")));
    EXPECT_FALSE (probe.request (1, plainSource (a, "1"))); // pending or answered
    EXPECT_TRUE (probe.request (1, plainSource (b, "2")));
    EXPECT_TRUE (probe.request (1, plainSource (temp.file ("missing.wav"), "3")));

    ASSERT_TRUE (dispatcher->drainUntil ([&] { return ! probe.hasPending (1); }));
    dispatcher->drain();
    EXPECT_EQ (announced, 3);
    const auto first = probe.lookup (1, "1");
    ASSERT_TRUE (first.has_value());
    EXPECT_TRUE (first->isValid());
    EXPECT_EQ (first->frames, 22050);
    EXPECT_EQ (probe.lookup (1, "3")->message, "the file is not where the project says");
    EXPECT_FALSE (probe.lookup (2, "1").has_value());
    EXPECT_FALSE (probe.request (1, plainSource (a, "1"))); // already answered

    // After a reset the same source may be asked for again, under the new generation.
    probe.reset (2);
    EXPECT_FALSE (probe.lookup (1, "1").has_value());
    EXPECT_TRUE (probe.request (2, plainSource (a, "1")));
    ASSERT_TRUE (dispatcher->drainUntil ([&] { return probe.lookup (2, "1").has_value(); }));
    EXPECT_EQ (probe.archivesOpened(), 0); // plain files open no archive
}

TEST_F (ProbeFixture, WaveformProbeBatchesEntriesOfOneProject)
{
    TempFolder temp;
    const auto slow = temp.file ("slow.wav");
    writeWav (slow, tones ({440.0}, 30.0));
    const auto sample = temp.file ("s.wav");
    writeWav (sample, tones ({440.0}, 0.2));

    juce::ZipFile::Builder builder;
    for (const auto* name : {"one.wav", "two.wav", "three.wav"})
        builder.addFile (sample, 0, name);
    const auto project = temp.file ("song.dawproject");
    {
        juce::FileOutputStream out (project);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    WaveformProbe probe (temp.file ("wavecache"));
    probe.reset (1);
    // While the long file is summarised, three entries of one project and one
    // plain file queue up: they form two batches, with one archive opening.
    ASSERT_TRUE (probe.request (1, plainSource (slow, "slow")));
    for (const auto* name : {"one.wav", "two.wav", "three.wav"})
    {
        WaveSource entry;
        entry.projectFile = project;
        entry.id = name;
        entry.cacheKey = std::string ("arc:") + name;
        entry.entryPath = name;
        ASSERT_TRUE (probe.request (1, entry));
    }
    ASSERT_TRUE (probe.request (1, plainSource (sample, "plain")));

    ASSERT_TRUE (waitFor ([&] { return ! probe.hasPending (1); }, 30000));
    EXPECT_EQ (probe.archivesOpened(), 1);
    for (const auto* id : {"slow", "one.wav", "two.wav", "three.wav", "plain"})
    {
        const auto summary = probe.lookup (1, id);
        ASSERT_TRUE (summary.has_value()) << id;
        EXPECT_TRUE (summary->isValid()) << id << " " << summary->message;
    }
}

TEST_F (ProbeFixture, WaveformProbeResetOrShutdownDuringASummary)
{
    TempFolder temp;
    const auto slow = temp.file ("slow.wav");
    // Long enough that its summary is still running when the probe goes away,
    // even on an idle machine where 30 seconds of sound take a few milliseconds.
    writeWav (slow, tones ({440.0}, 600.0, 8000.0), 8000.0);
    const auto quick = temp.file ("quick.wav");
    writeWav (quick, tones ({440.0}, 0.1, 8000.0), 8000.0);

    {
        WaveformProbe probe (temp.file ("wavecache"));
        probe.reset (1);
        ASSERT_TRUE (probe.request (1, plainSource (slow, "slow")));
        probe.reset (2);
        EXPECT_FALSE (probe.hasPending (2));
        // The worker takes one request after the other: once a later one is filed, the
        // summary of the old generation has ended.
        ASSERT_TRUE (probe.request (2, plainSource (quick, "quick")));
        ASSERT_TRUE (waitFor ([&] { return probe.lookup (2, "quick").has_value(); }, 30000))
            << "the summary of the request after the reset";
        EXPECT_FALSE (probe.lookup (1, "slow").has_value());
        EXPECT_FALSE (probe.lookup (2, "slow").has_value());
    }

    // Destroying the probe interrupts the summary being computed; nothing is cached.
    {
        WaveformProbe probe (temp.file ("wavecache-2"));
        probe.reset (1);
        ASSERT_TRUE (probe.request (1, plainSource (slow, "slow")));
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    EXPECT_TRUE (temp.file ("wavecache-2").findChildFiles (juce::File::findFiles, true, "*.wave").isEmpty());
}
