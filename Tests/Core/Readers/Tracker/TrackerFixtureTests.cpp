// The real modules of the shared fixtures through the whole import. What the
// project must hold is taken from libopenmpt's public interface, read here
// independently of the reader under test. Their samples, and those of small
// modules built here, decode alike for the window and for the import.

#include "Core/Media/TrackerSamples.h"
#include "Core/Readers/Tracker/TrackerConversion.h"
#include "Core/Readers/Tracker/TrackerFile.h"
#include "Core/Readers/Tracker/TrackerImport.h"
#include "Core/Readers/Tracker/TrackerRecognition.h"

#include "Support/FixtureFiles.h"
#include "TrackerOracle.h"
#include "TrackerTestModules.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <map>

namespace sarnik
{
namespace
{
juce::File fixture (const char* name)
{
    return test::fixtureFile ("modules", name);
}

using test::fixtureMissing;

// Module bytes contain zeros, so the string is built from pointer and size, not as a C string. A
// file that does not exist yields an empty string without any error, which is why the tests ask
// fixtureMissing first.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string ((const char*) block.getData(), block.getSize());
}

// One expected outcome per module file. The type is what checkTrackerModule must report, which
// need not match the file extension: test.mptm is expected as "it".
struct Fixture
{
    // File name in the modules folder. The suite cuts its first five characters to name the test,
    // so a new entry has to begin with "test." or something equally long.
    const char* name;
    const char* type;
    /** Plays straight through its order list (the MOD test file loops in ProTracker's ways). */
    bool plainOrder;
    /** The song name in the header, without its padding. */
    const char* title;
};

class TrackerFixtures : public ::testing::TestWithParam<Fixture>
{
};

// Works in three stages over the same file: the recognised module against the library's report,
// then the imported project against that report, then each sample extracted and read back as WAV.
// Each stage uses values from the ones before, so the ASSERTs stop the test where a later index or
// dereference would otherwise be invalid.
TEST_P (TrackerFixtures, ImportMatchesWhatTheLibraryReports)
{
    const auto& param = GetParam();
    const auto file = fixture (param.name);
    if (fixtureMissing (file))
        GTEST_SKIP();
    const auto bytes = bytesOf (file);
    const auto library = test::libraryModule (bytes);

    const auto check = checkTrackerModule (bytes.data(), bytes.size());
    ASSERT_TRUE (check.module.has_value()) << check.message;
    const auto& module = *check.module;
    EXPECT_EQ (module.type, param.type);
    EXPECT_EQ (module.channelCount, library.channels);
    // The loop below indexes the reader's patterns by the library's count, so a mismatch has to
    // end the test here.
    ASSERT_EQ (module.patterns.size(), library.rows.size());
    for (std::size_t p = 0; p < library.rows.size(); ++p)
    {
        EXPECT_EQ (module.patterns[p].rows, library.rows[p]) << p;
        std::int32_t notes = 0;
        // The reader's side counts every nonzero note, the library's side only values from 1 to
        // 128. The totals therefore agree only if note-offs and similar commands are not kept as
        // notes in the cells.
        for (const auto& cell : module.patterns[p].cells)
            notes += cell.note != 0 ? 1 : 0;
        EXPECT_EQ (notes, library.noteCells[p]) << p;
    }
    // playedRows finds the rows by rendering 16 frames at 8000 Hz per step, so it looks at the
    // position every 2 ms and merges a row that directly repeats itself. A module with pattern
    // loops is left out of this comparison.
    if (param.plainOrder)
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> walked;
        for (const auto& row : module.rowWalk)
            walked.push_back ({ (std::int32_t) row.pattern, (std::int32_t) row.row });
        EXPECT_EQ (walked, test::playedRows (bytes));
    }

    ScanResult result;
    // The import starts again from the file on disk, not from the module checked above, so the
    // whole path is exercised.
    importTrackerModule (result, file, nullptr, nullptr, {});
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "tracker");
    EXPECT_EQ (project.title, std::optional<std::string> (param.title)) << "the name the module gives itself";
    // Only channels with at least one note get a track, so a track's index is not its channel. If
    // channels 0 and 2 have notes, there are two tracks, and the second must carry the id for
    // channel 2.
    ASSERT_EQ (project.tracks.size(), library.usedChannels.size());
    for (std::size_t i = 0; i < project.tracks.size(); ++i)
        EXPECT_EQ (project.tracks[i].id, trackerTrackId (library.usedChannels[i]));

    // One scene per pattern with notes, in pattern order, with the pattern's
    // notes less the tone portamento targets, which do not start notes.
    std::map<std::string, std::size_t> sceneNotes;
    // A pattern's notes are spread over several clips, so they are summed per scene. Clips with
    // any other placement are skipped and do not add to the count.
    for (const auto& clip : project.clips)
        if (clip.placement == ClipPlacement::scene)
            for (const auto& content : clip.contents)
                sceneNotes[clip.scene.value_or ("")] += content.notes.size();
    std::vector<std::string> expectedScenes;
    for (std::size_t p = 0; p < library.rows.size(); ++p)
        if (library.noteCells[p] > 0)
        {
            // Scene ids keep the pattern's own index and leave gaps: if patterns 0 and 2 have
            // notes, the ids end in 0 and 2.
            expectedScenes.push_back ("tracker_scene_" + std::to_string (p));
            // The glide cells are counted among the note cells, so the difference cannot go below
            // zero before the cast. With 10 note cells of which 2 are glides, the scene must hold
            // 8 notes.
            EXPECT_EQ (sceneNotes["tracker_scene_" + std::to_string (p)],
                       (std::size_t) (library.noteCells[p] - library.glideCells[p]))
                << p;
        }
    std::vector<std::string> scenes;
    for (const auto& scene : project.scenes)
        scenes.push_back (scene.id);
    EXPECT_EQ (scenes, expectedScenes);

    // Tracker notes carry no MIDI channel; that is no reason for a clip to have no key.
    ASSERT_EQ (project.clipAnalyses.size(), project.clips.size());
    // A clip may end up without a known key, so one keyed clip is enough; what no clip may have is
    // the reason "fehler".
    std::size_t keyed = 0;
    for (const auto& analysis : project.clipAnalyses)
    {
        EXPECT_NE (analysis.key.reason, "fehler");
        EXPECT_NE (analysis.keyFits.reason, "fehler");
        keyed += analysis.key.known ? 1 : 0;
    }
    EXPECT_GT (keyed, 0u);
    EXPECT_TRUE (project.songKey.known) << project.songKey.reason;

    // Every sample is a WAV file that reads back with its length and rate.
    juce::WavAudioFormat wav;
    // With no samples the loop below would pass without having checked anything.
    ASSERT_FALSE (module.samples.empty());
    for (const auto& sample : module.samples)
    {
        // Sample numbers start at 1 and the library's name list at 0, so sample 1 is compared with
        // entry 0.
        EXPECT_EQ (sample.name, library.sampleNames[(std::size_t) sample.number - 1]);
        const auto file = extractEmbeddedSample (bytes.data(), bytes.size(), sample.number);
        ASSERT_TRUE (file.has_value()) << sample.number;
        // The stream reads the bytes of file in place, without a copy, so file has to outlive the
        // reader. The raw pointer passes to createReaderFor, which deletes the stream itself if it
        // cannot make a reader.
        auto* stream = new juce::MemoryInputStream (file->data(), file->size(), false);
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream, true));
        ASSERT_NE (reader, nullptr) << sample.number;
        EXPECT_EQ (reader->lengthInSamples, sample.frames) << sample.number;
        EXPECT_EQ (reader->sampleRate, (double) sample.sampleRate) << sample.number;
        EXPECT_EQ ((std::int32_t) reader->numChannels, sample.channels) << sample.number;
        const auto path = trackerSamplePath (sample);
        // Looked up by path, so the test does not depend on the order of the analyses.
        const auto analysis = std::find_if (project.sampleAnalyses.begin(), project.sampleAnalyses.end(),
                                            [&] (const SampleAnalysis& a) { return a.path == path; });
        ASSERT_NE (analysis, project.sampleAnalyses.end()) << path;
        EXPECT_EQ (analysis->headerSampleRate.value, sample.sampleRate) << path;
    }
}

// GoogleTest allows only letters, digits and underscores in these suffixes, so "test." is cut off
// with its dot: "test.s3m" becomes "s3m". The suffixes must also stay distinct.
INSTANTIATE_TEST_SUITE_P (Modules, TrackerFixtures,
                          ::testing::Values (Fixture { "test.mod", "mod", false, "MOD_Test___________X" },
                                             Fixture { "test.xm", "xm", true, "Test Module" },
                                             Fixture { "test.s3m", "s3m", true, "S3M_Test__________________X" },
                                             // OpenMPT's own form reads as the Impulse Tracker one it extends.
                                             Fixture { "test.mptm", "it", true, "Test Module_____________X" }),
                          [] (const auto& info) { return std::string (info.param.name).substr (5); });

TEST (TrackerFixtureSamples, ASampleKeptInAFileOfItsOwnIsNotDecodedFromTheModule)
{
    // Sample 4 of the OpenMPT module names an external FLAC file, which is not
    // here; sample 3 is empty. Neither is taken, by the import or the window.
    const auto file = fixture ("test.mptm");
    if (fixtureMissing (file))
        GTEST_SKIP();
    const auto bytes = bytesOf (file);
    const auto check = checkTrackerModule (bytes.data(), bytes.size());
    ASSERT_TRUE (check.module.has_value()) << check.message;
    std::vector<std::int32_t> numbers;
    for (const auto& sample : check.module->samples)
        numbers.push_back (sample.number);
    EXPECT_EQ (numbers, (std::vector<std::int32_t> { 1, 2 }));
    // The pointer type picks the reader: const void* the import's, const std::uint8_t* the
    // window's. Without a cast, a const char* would convert to const void* and test the import's
    // twice.
    EXPECT_FALSE (readTrackerSamplePcm ((const void*) bytes.data(), bytes.size(), 4).has_value());
    EXPECT_FALSE (readTrackerSamplePcm ((const std::uint8_t*) bytes.data(), bytes.size(), 4).has_value());
}

TEST (TrackerFixtureSamples, TheWindowAndTheImportDecodeEverySampleAlike)
{
    // One reader of the classic sample headers serves both: Core/Media's for
    // the window, and the tracker reader's, which knows the type from the library.
    std::vector<std::pair<std::string, std::string>> modules;
    // A missing fixture is just left out, so the modules built below are still compared.
    for (const auto* name : { "test.mod", "test.xm", "test.s3m", "test.mptm" })
        if (const auto file = fixture (name); ! fixtureMissing (file))
            modules.push_back ({ name, bytesOf (file) });
    // A sample without data sits between two that have some, so a slip in stepping over it would
    // show in the third.
    modules.push_back ({ "mod", test::modFile ({ test::ModPattern (64) }, { 0 },
                                               { { "Loop", std::string (40, '\x30'), 3, 48, 4, 6 },
                                                 { "Empty", "" },
                                                 { "Tuned", std::string (10, '\xF0'), 9 } }) });
    test::XmInstrument lead;
    lead.samples = { { "Low", { 0, 100, -100, 50 }, false, 40, 0, 12, 1, 2, {} },
                     { "High", std::vector<int> (10, 1000), true, 64, 16, 0, 0, 0, {} } };
    // Only this sample fills the second list of values. It is the first list negated, so a reader
    // that confused the two would return different pcm.
    test::XmInstrument pad;
    pad.samples = { { "Pad", { 1, 2, 3, 4, 5, 6 }, true, 64, 0, 0, 2, 3, { -1, -2, -3, -4, -5, -6 } } };
    modules.push_back ({ "xm", test::xmFile (2, { std::vector<std::vector<test::XmCell>> (16, std::vector<test::XmCell> (2)) },
                                             { 0 }, { lead, pad }) });
    // The cells stay blank because only the samples are compared.
    const std::vector<std::vector<test::S3mCell>> s3mRows (64, std::vector<test::S3mCell> (2));
    modules.push_back ({ "s3m", test::s3mFile ({ 0, 8 }, { s3mRows }, { 0 },
                                               { { "Bass", std::string (100, '\x90'), 64, 22050 }, { "Empty", "" } }) });
    const std::vector<std::vector<test::ItCell>> itRows (16, std::vector<test::ItCell> (2));
    modules.push_back ({ "it", test::itFile (2, { itRows }, { 0 }, { { "Kick", std::string (100, '\x10'), 64, 44100 } }, {}, false) });

    for (const auto& [name, bytes] : modules)
    {
        const auto samples = test::libraryModule (bytes).sampleNames.size();
        int decoded = 0;
        // Runs one past each end: with 3 sample names, n goes from 0 to 4. Both readers must also
        // agree on numbers that name no sample.
        for (std::int32_t n = 0; n <= (std::int32_t) samples + 1; ++n)
        {
            const auto window = readTrackerSamplePcm ((const std::uint8_t*) bytes.data(), bytes.size(), n);
            const auto import = readTrackerSamplePcm ((const void*) bytes.data(), bytes.size(), n);
            // Checking window alone below is enough, because this line has already made sure that
            // both hold a value or neither does.
            ASSERT_EQ (window.has_value(), import.has_value()) << name << " " << n;
            if (! window)
                continue;
            ++decoded;
            EXPECT_EQ (window->pcm, import->pcm) << name << " " << n;
            EXPECT_EQ (window->frames, import->frames) << name << " " << n;
            EXPECT_EQ (window->channels, import->channels) << name << " " << n;
            EXPECT_EQ (window->bits, import->bits) << name << " " << n;
            EXPECT_EQ (window->sampleRate, import->sampleRate) << name << " " << n;
            EXPECT_EQ (window->hasLoop, import->hasLoop) << name << " " << n;
            EXPECT_EQ (window->loopStart, import->loopStart) << name << " " << n;
            EXPECT_EQ (window->loopEnd, import->loopEnd) << name << " " << n;
        }
        // Two readers that refuse everything would agree on every number, so at least one sample
        // has to decode.
        EXPECT_GE (decoded, 1) << name;
    }
}

} // namespace
} // namespace sarnik
