/*
 * Follows a sample reference from a project file to a missing-sample record. References go through
 * a resolver first, since collecting reads the resolver's answers; the collected files are then
 * merged by path into the project, with the indexes of the clips that use them. Further tests
 * cover the steps in between: finding the one clip at a location, taking a file name from a path
 * of either system, and refusing a project folder that cannot be read. The last test checks how
 * instrument samples enter a scan result.
 */
#include "Core/Readers/Common/MissingSamples.h"

#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
/** A path that is absolute on the other system than the one the tests run on. */
std::string foreignPath()
{
#if JUCE_WINDOWS
    return "/Users/a/Samples/kick.wav";
#else
    // Both variants end in kick.wav, so the tests expect the same file name on every system.
    return "C:\\Samples\\kick.wav";
#endif
}

// A time of nullopt makes a clip without a time, which is not the same as one with an empty text.
Clip arrangementClip (std::string track, std::optional<std::string> time)
{
    Clip clip;
    clip.placement = ClipPlacement::arrangement;
    clip.track = std::move (track);
    clip.time = std::move (time);
    return clip;
}

Clip slotClip (std::string slot)
{
    Clip clip;
    clip.placement = ClipPlacement::scene;
    clip.track = "t1";
    clip.scene = "sc1";
    clip.slot = std::move (slot);
    return clip;
}

// Lookup path and scope are the same in every record, so records for one file differ only in
// lookup size and clip unless a test changes more. The file may exist: the tests also pass a
// present one.
ReferencedSampleFile missingFile (const juce::File& file, std::string lookupSize, ClipLocation clip)
{
    ReferencedSampleFile record;
    record.file = file;
    record.clip = std::move (clip);
    record.lookupPath = "Samples/kick.wav";
    record.lookupSize = std::move (lookupSize);
    record.lookupScope = "project";
    return record;
}
} // namespace

TEST (MissingSamples, collectSampleFilesKeepsAbsolutePathsWithTheResolversAnswers)
{
    sarnik::test::TempFolder temp;
    const auto present = temp.file ("present.wav");
    ASSERT_TRUE (present.replaceWithText ("x"));
    temp.file ("Samples/A").createDirectory();

    // The row's path is the one the second reference looks up, so its id 5 must come back as that
    // record's choiceId. The chosen /gone.wav must not replace the record's own file.
    const auto table = buildSampleChoiceTable ({ { 5, "", present.getFullPathName().toStdString(), "", "/gone.wav",
                                                   "von_hand", 0 } });
    SampleFolderIndex index ({ temp.file ("Samples").getFullPathName() }, [] { return false; });
    FileResolver resolver (&index, &table, "");

    const std::vector<SampleReference> references {
        { "Samples/kick.wav", "t1", "0", "", "Samples/kick.wav" },
        { present.getFullPathName().toStdString(), "t1", "4", "", present.getFullPathName().toStdString() },
        { foreignPath(), "t2", "8", "s1", foreignPath() },
    };
    resolver.resolveAll (references);

    // Three references go in and two come out: the relative one is left out, so files[0] is the
    // second reference.
    const auto files = collectSampleFiles (references, resolver);
    ASSERT_EQ (files.size(), 2u);

    const auto& native = files[0];
    EXPECT_EQ (native.file, present);
    EXPECT_TRUE (native.posixPath.empty());
    ASSERT_TRUE (native.clip.has_value());
    EXPECT_EQ (native.clip->track, "t1");
    EXPECT_EQ (native.clip->time, "4");
    EXPECT_EQ (native.lookupPath, present.getFullPathName().toStdString());
    EXPECT_EQ (native.lookupScope, "");
    EXPECT_EQ (native.choiceId, 5);
    EXPECT_FALSE (native.countMissing);

    const auto& foreign = files[1];
    // A path of the other system is not absolute here and cannot be held as a juce::File. It is
    // kept as text and the file stays empty.
    EXPECT_EQ (foreign.file, juce::File());
    EXPECT_EQ (foreign.posixPath, foreignPath());
    EXPECT_EQ (foreign.clip->slot, "s1");
    // The indexed folder holds only the empty folder A, so no kick.wav can match.
    EXPECT_EQ (foreign.folderMatches, 0);
    EXPECT_FALSE (foreign.choiceId.has_value());
}

TEST (MissingSamples, missingFilesAreRecordedOncePerPathWithTheClipsThatUseThem)
{
    sarnik::test::TempFolder temp;
    const auto gone = temp.file ("gone/kick.wav");
    const auto present = temp.file ("snare.wav");
    ASSERT_TRUE (present.replaceWithText ("x"));

    // The clips get the indexes 0 for t1/0, 1 and 2 for the pair at t1/4, and 3 for the slot clip.
    Project project;
    project.clips.push_back (arrangementClip ("t1", "0"));
    project.clips.push_back (arrangementClip ("t1", "4"));
    project.clips.push_back (arrangementClip ("t1", "4"));
    project.clips.push_back (slotClip ("s1"));

    auto first = missingFile (gone, "100", { "t1", "0", "" });
    auto second = missingFile (gone, "200", { "", "", "s1" });
    second.choiceId = 12;
    // The same as the first, and placed after the conflicting second on purpose: size 100 coming
    // back must not restore the lookup.
    auto third = missingFile (gone, "100", { "t1", "0", "" });
    auto shared = missingFile (gone, "100", { "t1", "4", "" });
    // This file exists, so only the countMissing flag gets it a record. The next one is the same
    // without the flag and must leave none.
    auto counted = missingFile (present, "", { "t1", "0", "" });
    counted.countMissing = true;
    auto existing = missingFile (present, "", { "t1", "0", "" });
    ReferencedSampleFile noFile;
    ReferencedSampleFile foreign;
    foreign.posixPath = foreignPath();
    foreign.folderMatches = 3;

    // Eight files give three records: four share the kick path, and the existing file and the one
    // without any path add nothing.
    addReferencedSamples (project, { first, second, third, shared, counted, existing, noFile, foreign },
                          temp.folder);

    ASSERT_EQ (project.missingSamples.size(), 3u);
    const auto& kick = project.missingSamples[0];
    EXPECT_EQ (kick.expectedPath, gone.getFullPathName().toStdString());
    EXPECT_EQ (kick.fileName, "kick.wav");
    // Two lookup sizes for one file: no choice can be stored for it, and a
    // third reference does not undo that.
    EXPECT_EQ (kick.lookupPath, "");
    EXPECT_EQ (kick.lookupSize, "");
    // An empty scope is an ordinary value, as the test above shows, so the conflict has its own
    // mark.
    EXPECT_EQ (kick.lookupScope, "-");
    // Only the second reference has a choice id; it survives the merge although the lookup is
    // cleared.
    EXPECT_EQ (kick.choiceId, 12);
    // The clip at t1/4 is not unique, so only the first and the slot clip count.
    EXPECT_EQ (kick.clipIndexes, (std::vector<std::uint64_t> { 0, 3 }));

    const auto& snare = project.missingSamples[1];
    EXPECT_EQ (snare.expectedPath, present.getFullPathName().toStdString());
    EXPECT_EQ (snare.lookupScope, "project");
    EXPECT_EQ (snare.clipIndexes, (std::vector<std::uint64_t> { 0 }));

    const auto& other = project.missingSamples[2];
    EXPECT_EQ (other.expectedPath, foreignPath());
    EXPECT_EQ (other.fileName, "kick.wav");
    EXPECT_EQ (other.folderMatches, 3);
    // The foreign file names no clip location, so there is no clip to list.
    EXPECT_TRUE (other.clipIndexes.empty());
}

TEST (MissingSamples, aProjectFolderThatCannotBeReadRecordsNothing)
{
    sarnik::test::TempFolder temp;
    Project project;
    ReferencedSampleFile foreign;
    foreign.posixPath = foreignPath();

    // The same file is recorded in the test above, so only the folder makes the difference: one
    // that does not exist, an empty path, and a plain file.
    addReferencedSamples (project, { foreign }, temp.file ("not connected"));
    addReferencedSamples (project, { foreign }, juce::File());
    const auto plainFile = temp.file ("file.txt");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    addReferencedSamples (project, { foreign }, plainFile);
    EXPECT_TRUE (project.missingSamples.empty());
}

TEST (MissingSamples, findClipOfSampleNeedsExactlyOneClipAtTheLocation)
{
    Project project;
    project.clips.push_back (arrangementClip ("t1", "0"));
    project.clips.push_back (arrangementClip ("t1", "4"));
    project.clips.push_back (arrangementClip ("t1", "4"));
    project.clips.push_back (arrangementClip ("t2", std::nullopt));
    project.clips.push_back (slotClip ("s1"));
    // An arrangement clip that also has a slot, for the last location with a slot below.
    auto slotted = arrangementClip ("t1", "8");
    slotted.slot = "s2";
    project.clips.push_back (std::move (slotted));

    const auto at = [&project] (std::optional<ClipLocation> location)
    {
        ReferencedSampleFile file;
        file.clip = std::move (location);
        return findClipOfSample (project, file);
    };
    EXPECT_EQ (at (ClipLocation { "t1", "0", "" }), 0u);
    EXPECT_EQ (at (ClipLocation { "t1", "4", "" }), std::nullopt);
    // An empty time in the location does not match a clip that has no time.
    EXPECT_EQ (at (ClipLocation { "t2", "", "" }), std::nullopt);
    // Times are compared as text, so "0.0" does not find the clip at "0".
    EXPECT_EQ (at (ClipLocation { "t1", "0.0", "" }), std::nullopt);
    // A location with a slot is matched by the slot alone; its track and time fit no slot clip
    // here.
    EXPECT_EQ (at (ClipLocation { "other", "0", "s1" }), 4u);
    // Track, time and slot all fit the clip at index 5, but a slot finds only clips placed in a
    // scene.
    EXPECT_EQ (at (ClipLocation { "t1", "8", "s2" }), std::nullopt);
    EXPECT_EQ (at (std::nullopt), std::nullopt);

    // Both separators count on every system, and a path ending in one has an empty file name.
    EXPECT_EQ (fileNameOfPath ("C:\\a\\b.wav"), "b.wav");
    EXPECT_EQ (fileNameOfPath ("/a/b/c.wav"), "c.wav");
    EXPECT_EQ (fileNameOfPath ("plain.wav"), "plain.wav");
    EXPECT_EQ (fileNameOfPath ("dir/"), "");
}

TEST (MissingSamples, instrumentSamplesReplaceTheListAndAddEachNewPathOnce)
{
    ScanResult result;
    result.project.sampleAnalyses.push_back ({});
    result.project.sampleAnalyses.back().path = "known.wav";
    result.project.instrumentSamples.push_back ({});
    result.project.instrumentSamples.back().path = "dropped.wav";

    std::vector<InstrumentSample> samples (3);
    samples[0].path = "new.wav";
    samples[0].device = "Sampler";
    samples[1].path = "new.wav";
    samples[1].part = "zone 2";
    samples[2].path = "known.wav";
    result.addSampleFiles (std::move (samples));

    // new.wav comes twice but gets one analysis, and known.wav keeps the one it had. The new entry
    // has only its path so far, so its duration is unknown.
    ASSERT_EQ (result.project.sampleAnalyses.size(), 2u);
    EXPECT_EQ (result.project.sampleAnalyses[1].path, "new.wav");
    EXPECT_FALSE (result.project.sampleAnalyses[1].headerDuration.known);
    // The instrument list keeps both uses of new.wav, as device and part differ, while dropped.wav
    // is gone with the old list.
    ASSERT_EQ (result.project.instrumentSamples.size(), 3u);
    EXPECT_EQ (result.project.instrumentSamples[0].device, "Sampler");
    EXPECT_EQ (result.project.instrumentSamples[2].path, "known.wav");
}
