// Maschine projects through the whole import: samples found beside the
// project, under its root folder and in another letter case, two candidates
// for one path, and the texts of files that cannot be read.

#include "Core/Readers/Maschine/MaschineImport.h"

#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "MaschineTestProjects.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
namespace writer = test::maschine;
using test::TempFolder;

ScanResult importFile (const juce::File& file)
{
    ScanResult result;
    importMaschineProject (result, file, nullptr, nullptr, {});
    return result;
}

bool put (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    return test::writeBytes (file, bytes);
}

TEST (MaschineImport, TheBandImportsWithItsSamples)
{
    TempFolder temp;
    const auto file = temp.file ("Song/Projects/Band.mxprj");
    ASSERT_TRUE (put (file, writer::maschineFile (writer::bandProject (20))));
    ASSERT_TRUE (put (temp.file ("Song/Projects/Band Samples/Kick.wav"), test::wavFile (4410, 1, 44100)));
    ASSERT_TRUE (put (temp.file ("Song/Samples/Snare.wav"), test::wavFile (4410, 1, 44100)));
    ASSERT_TRUE (put (temp.file ("Song/Projects/Band Samples/beat.WAV"), test::wavFile (88200, 2, 44100)));

    const auto result = importFile (file);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "maschine");
    EXPECT_EQ (project.tempo, std::optional<std::string> ("96"));
    EXPECT_EQ (project.devices.size(), 2u);
    EXPECT_EQ (project.scenes.size(), 2u);

    std::vector<std::string> samples;
    for (const auto& sample : project.instrumentSamples)
        samples.push_back (sample.path);
    const auto root = toSlashPath (temp.file ("Song"));
    EXPECT_EQ (samples, (std::vector<std::string> { root + "/Projects/Band Samples/Kick.wav", root + "/Samples/Snare.wav",
                                                    root + "/Projects/Band Samples/beat.WAV" }));
    ASSERT_EQ (project.missingSamples.size(), 1u);
    EXPECT_EQ (project.missingSamples[0].fileName, "Snare Roll.wav");
    // Every audio clip found its file, so none lacks a sound source.
    EXPECT_EQ (project.importFindings.find ("maschine_audio_ohne_tonquelle"), std::string::npos) << project.importFindings;
}

TEST (MaschineImport, TwoCandidatesForOnePathAreAmbiguous)
{
    TempFolder temp;
    auto description = writer::bandProject (12);
    description.groups[0].sounds[0].samples = { "//Samples/Kick.wav" };
    const auto file = temp.file ("Song/Projects/Band.mxprj");
    ASSERT_TRUE (put (file, writer::maschineFile (description)));
    ASSERT_TRUE (put (temp.file ("Song/Samples/Kick.wav"), test::wavFile (4410, 1, 44100)));
    ASSERT_TRUE (put (temp.file ("Song/Projects/Band Samples/Kick.wav"), test::wavFile (8820, 1, 44100)));

    const auto result = importFile (file);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_NE (result.project.importFindings.find (
                   "{\"code\":\"maschine_sample_mehrdeutig\",\"detail\":\"1 Samples\",\"count\":1}"),
               std::string::npos)
        << result.project.importFindings;
    for (const auto& sample : result.project.instrumentSamples)
        EXPECT_EQ (sample.path.find ("Kick"), std::string::npos) << sample.path;
}

TEST (MaschineImport, AStoredChoiceSettlesAnAmbiguousSample)
{
    TempFolder temp;
    auto description = writer::bandProject (12);
    description.groups[0].sounds[0].samples = { "//Samples/Kick.wav" };
    const auto file = temp.file ("Song/Projects/Band.mxprj");
    ASSERT_TRUE (put (file, writer::maschineFile (description)));
    ASSERT_TRUE (put (temp.file ("Song/Samples/Kick.wav"), test::wavFile (4410, 1, 44100)));
    ASSERT_TRUE (put (temp.file ("Song/Projects/Band Samples/Kick.wav"), test::wavFile (8820, 1, 44100)));
    const auto chosen = temp.file ("Chosen/Kick.wav");
    ASSERT_TRUE (put (chosen, test::wavFile (4410, 1, 44100)));
    const auto table = buildSampleChoiceTable (
        { { 5, "uid-m", "//Samples/Kick.wav", "", chosen.getFullPathName().toStdString(), "von_hand", 0 } });

    ScanResult result;
    importMaschineProject (result, file, nullptr, &table, "uid-m");
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.project.importFindings.find ("maschine_sample_mehrdeutig"), std::string::npos)
        << result.project.importFindings;
    ASSERT_FALSE (result.project.instrumentSamples.empty());
    EXPECT_EQ (result.project.instrumentSamples[0].path, toSlashPath (chosen));
}

TEST (MaschineImport, ASecondReadReadsNothing)
{
    TempFolder music;
    ASSERT_TRUE (put (music.file ("Song/Projects/Band.mxprj"), writer::maschineFile (writer::bandProject (20))));
    ASSERT_TRUE (put (music.file ("Song/Samples/Snare.wav"), test::wavFile (4410, 1, 44100)));
    test::ageFiles (music.folder);
    test::ScanHarness harness;
    const auto first = harness.read (music.folder);
    EXPECT_EQ (first.read, 1) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 0) << test::ScanHarness::messages (first);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'maschine'"), 1);
    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 1);
}

TEST (MaschineImport, UnreadableFilesGiveTheirTexts)
{
    const auto band = writer::bandProject (12);
    const auto archive = writer::maschineArchive (band);
    auto signature = archive;
    signature[3] = 'X';
    auto version = archive;
    version[25] = 9;
    const std::pair<std::string, std::string> cases[] {
        { "not a project at all", "Maschine-Datei nicht lesbar: not a Maschine project" },
        { writer::maschineContainer (writer::archiveHead (band)), "Maschine project without notes and audio" },
        { writer::maschineContainer (signature), "Maschine-Datei nicht lesbar: Maschine archive not readable" },
        { writer::maschineContainer (version), "Maschine-Datei nicht lesbar: unknown Maschine version" },
        { writer::maschineContainer (archive).substr (0, 300), "Maschine-Datei nicht lesbar: not a Maschine project" },
    };
    TempFolder temp;
    for (const auto& [bytes, error] : cases)
    {
        const auto file = temp.file ("Broken.mxprj");
        ASSERT_TRUE (put (file, bytes));
        const auto result = importFile (file);
        EXPECT_EQ (result.error.toStdString(), error);
        EXPECT_TRUE (result.project.tracks.empty());
    }
}

} // namespace
} // namespace sarnik
