// Where the set points from one element to another: track outputs into other
// tracks, and samples referenced relative to the written set.

#include "AbletonWriterTestSupport.h"
#include "Core/Export/Writers/Ableton/AbletonRouting.h"
#include "Core/Readers/Common/ReaderDispatch.h"

namespace sarnik::test
{
namespace
{
// The name doubles as the id, so the cases can use plain names both as destinations and as
// parents.
ExportTrack routed (const std::string& name, const std::string& destination, const std::string& contentType = "audio")
{
    auto track = liveTrack (name, name, contentType);
    track.destination = destination;
    return track;
}
} // namespace

TEST (AbletonSetRouting, OutputsGoToTheTargetsAudioTrackUnlessThatIsNoTargetOrALoop)
{
    struct Case
    {
        const char* what;
        std::vector<ExportTrack> tracks;
        /** Per written Live track: name and output target. */
        const char* outputs;
        // Names of the tracks whose routing is refused, in the order in which the writer reports
        // them.
        std::vector<std::string> refused;
    };
    // Written tracks are numbered from 13 here, so in the first case A is 13, B is 14 and C is 15,
    // and A's target reads Track.14. A refused track is still written, but plays into the master.
    // In the case with T, the loop lies between B and C, so these two are refused while T keeps
    // its output into B.
    const Case cases[] = {
        { "a chain without a loop is written", { routed ("A", "B"), routed ("B", "C"), routed ("C", "") },
          "A:AudioOut/Track.14/TrackIn:B:Track In, B:AudioOut/Track.15/TrackIn:C:Track In, C:AudioOut/Master:Master:", {} },
        { "a track routed to itself", { routed ("A", "A") }, "A:AudioOut/Master:Master:", { "A" } },
        { "two tracks routed to each other", { routed ("A", "B"), routed ("B", "A") },
          "A:AudioOut/Master:Master:, B:AudioOut/Master:Master:", { "A", "B" } },
        { "a loop further on does not block the track", { routed ("T", "B"), routed ("B", "C"), routed ("C", "B") },
          "T:AudioOut/Track.14/TrackIn:B:Track In, B:AudioOut/Master:Master:, C:AudioOut/Master:Master:", { "B", "C" } },
        { "a MIDI-only target and a missing one", { routed ("A", "M"), routed ("M", "", "notes"), routed ("X", "nobody") },
          "A:AudioOut/Master:Master:, M:AudioOut/Master:Master:, X:AudioOut/Master:Master:", { "A", "X" } },
        { "the main track and the own group keep their routing",
          { routed ("Main", "", "tracks"), routed ("G", "", "tracks"), routed ("In", "G"), routed ("Out", "als_main_track") },
          "G:AudioOut/Master:Master:, In:AudioOut/GroupTrack:Group:, Out:AudioOut/Master:Master:", {} },
        { "another group is refused", { routed ("G", "", "tracks"), routed ("In", ""), routed ("Out", "G") },
          "G:AudioOut/Master:Master:, In:AudioOut/GroupTrack:Group:, Out:AudioOut/Master:Master:", { "Out" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder folder;
        auto timeline = plainExportTimeline();
        timeline.tracks = c.tracks;
        for (auto& t : timeline.tracks)
        {
            // This id makes the track the master instead of an entry under Tracks, which is why
            // Main is missing from the expected outputs and G comes first. Out can name the same
            // id as its destination and gets the master without a report.
            if (t.name == "Main")
                t.id = "als_main_track";
            // Membership alone sends In to its group: in the last case its destination is empty
            // and the output is still the group.
            if (t.name == "In")
                t.parentId = "G";
        }
        const auto set = writeLiveSet (timeline, folder.folder);
        ASSERT_EQ (set.result.error, "");
        juce::StringArray outputs;
        // Joins name, target and the two display texts with colons. The lower text is empty for
        // the master, so such an entry ends in a colon.
        for (auto* t = set.liveSet->getChildByName ("Tracks")->getFirstChildElement(); t != nullptr; t = t->getNextElement())
            outputs.add (valueAt (t, "Name/EffectiveName") + ":" + valueAt (t, "DeviceChain/AudioOutputRouting/Target") + ":"
                         + valueAt (t, "DeviceChain/AudioOutputRouting/UpperDisplayString") + ":"
                         + valueAt (t, "DeviceChain/AudioOutputRouting/LowerDisplayString"));
        EXPECT_EQ (outputs.joinIntoString (", "), c.outputs);
        std::vector<std::string> refused;
        for (const auto& o : set.result.omissions)
        {
            // Checked for every omission, so a report of any other kind fails the case as well.
            EXPECT_EQ (o.reason, "The track plays into the main output, as the track it feeds is no audio track in the Live set or would make a loop");
            refused.push_back (o.item);
        }
        EXPECT_EQ (refused, c.refused);
        // A refused routing counts as an omission, like every other one.
        EXPECT_EQ (set.result.itemsOmitted, (int) refused.size());
    }
}

TEST (AbletonSetRouting, SamplePathsAreStepsFromTheSetsFolder)
{
    TempFolder folder;
    const auto set = folder.file ("Project");
    struct Case
    {
        juce::File sample;
        // Folder steps from the set's folder to the sample, without the file name. An empty step
        // means one folder up.
        juce::StringArray steps;
    };
    // The set's folder lies one level below the temporary folder. Other/Kick.wav therefore needs
    // one step up and then "Other", while a file beside the temporary folder itself needs two
    // steps up.
    const Case cases[] = {
        { set.getChildFile ("Kick.wav"), {} },
        { set.getChildFile ("Samples/Kick.wav"), { "Samples" } },
        { set.getChildFile ("Samples/Drums/Kick.wav"), { "Samples", "Drums" } },
        { folder.file ("Other/Kick.wav"), { "", "Other" } },
        { folder.folder.getParentDirectory().getChildFile ("Far/Away/Kick.wav"), { "", "", "Far", "Away" } },
    };
    for (const auto& c : cases)
    {
        juce::StringArray steps;
        for (const auto& step : liveRelativePathElements (set, c.sample))
            steps.add (step);
        EXPECT_EQ (steps, c.steps) << c.sample.getFullPathName();
    }
}

TEST (AbletonSetRouting, SamplesInAndBesideTheSetFolderAreFoundByOurReader)
{
    TempFolder folder;
    const auto setFolder = folder.file ("Export");
    // One sample next to the set, one in a subfolder with a space in its name, and one in a
    // neighbouring folder that is reached by going up, the last as AIFF.
    const juce::File samples[] = { setFolder.getChildFile ("Loop.wav"), setFolder.getChildFile ("Samples/Kick 01.wav"),
                                   folder.file ("Other/Snare.aif") };
    writeTestWav (samples[0], 2.0);
    writeTestWav (samples[1], 1.0, 1);
    {
        // The output stream creates the file but not its folder, so the folder has to exist first.
        samples[2].getParentDirectory().createDirectory();
        juce::AiffAudioFormat aiff;
        // The writer takes over the stream. Both are closed at the end of this block, so the AIFF
        // is complete before the export reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            aiff.createWriterFor (new juce::FileOutputStream (samples[2]), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // 44100 frames at 44.1 kHz are one second of silence, as long as the range the third
        // section uses.
        juce::AudioBuffer<float> buffer (2, 44100);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    auto timeline = plainExportTimeline();
    auto track = liveTrack ("Drums", "d", "audio");
    // Each section spans two beats per second of sample, so none of them is stretched at 120 BPM.
    track.audioSections = { { 0, 4, 0, 2, samples[0].getFullPathName().toStdString(), {}, false },
                            { 4, 6, 0, 1, samples[1].getFullPathName().toStdString(), {}, false },
                            { 8, 10, 0, 1, samples[2].getFullPathName().toStdString(), {}, false } };
    timeline.tracks = { track };
    const auto file = setFolder.getChildFile ("Drums.als");
    const auto result = writeAbletonExport (timeline, file, abletonExportTemplate());
    ASSERT_EQ (result.error, "");
    ASSERT_EQ (result.audioClipsWritten, 3);
    expectToolsAccept (file);
    const auto root = readLiveSet (file);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (expectFileRefsResolve (*root->getChildByName ("LiveSet"), setFolder), 3);

    auto scan = scanProjectFile (file, nullptr, nullptr, {});
    ASSERT_EQ (scan.error, "");
    juce::StringArray found;
    // The reader's path is UTF-8 text. Passing it through juce::File gives it the same form as the
    // full path names it is compared with below.
    for (const auto& ref : scan.project.sampleRefs)
        found.add (juce::File (juce::String::fromUTF8 (ref.resolvedPath.c_str())).getFullPathName());
    EXPECT_TRUE (scan.project.missingSamples.empty());
    for (const auto& sample : samples)
        EXPECT_TRUE (found.contains (sample.getFullPathName())) << sample.getFullPathName() << " in " << found.joinIntoString (", ");
}

TEST (AbletonSetRouting, ASampleRefWithoutARelativePathIsRefused)
{
    TempFolder folder;
    const auto sample = folder.file ("Kick.wav");
    writeTestWav (sample, 0.5);
    juce::XmlElement fileRef ("FileRef");
    fileRef.createNewChildElement ("Name")->setAttribute ("Value", "");
    // Without a RelativePath element there is nowhere to put the folder steps, so the call returns
    // false.
    EXPECT_FALSE (writeAbletonSampleRef (fileRef, folder.folder, sample));
    // Starts with one old step in the path, which the call has to clear and not add to.
    fileRef.createNewChildElement ("RelativePath")->createNewChildElement ("RelativePathElement");
    fileRef.createNewChildElement ("FileSize")->setAttribute ("Value", "0");
    auto* data = fileRef.createNewChildElement ("Data");
    data->addTextElement ("00FF");
    EXPECT_TRUE (writeAbletonSampleRef (fileRef, folder.folder, sample));
    // The sample lies in the set's own folder, so no step is left, not even the old one.
    EXPECT_EQ (fileRef.getChildByName ("RelativePath")->getNumChildElements(), 0);
    EXPECT_EQ (valueAt (&fileRef, "Name"), "Kick.wav");
    EXPECT_EQ (valueAt (&fileRef, "FileSize"), juce::String (sample.getSize()));
    // JUCE keeps text as a child element, so a count of 0 means that the old "00FF" is gone.
    EXPECT_EQ (data->getNumChildElements(), 0);
}

} // namespace sarnik::test
