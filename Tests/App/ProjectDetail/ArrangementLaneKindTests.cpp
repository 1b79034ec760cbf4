// The lanes of the real Live sets, stored and built as the project view does:
// a track whose arrangement holds audio clips is an audio lane, with audio
// tiles, whether its samples are missing (as the fixtures come) or found in a
// sample folder; a track of MIDI clips stays a note lane. Which track holds
// which clips is taken from the set's XML, not from the reader.

#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "App/ProjectDetail/StoredProjectFixtures.h"
#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Readers/Ableton/AbletonFixtureFiles.h"
#include "Core/Readers/Common/SampleFolderIndex.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <set>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** The ids the reader gives the set's tracks: of those whose arrangement holds
    audio clips, of those whose arrangement holds MIDI clips, and of the audio
    tracks with clips in their session slots. */
struct ArrangementTracks
{
    std::set<std::string> audio;
    std::set<std::string> notes;
    std::set<std::string> sessionAudio;
};

ArrangementTracks arrangementTracksOf (const juce::File& set)
{
    ArrangementTracks tracks;
    juce::MemoryBlock bytes;
    EXPECT_TRUE (set.loadFileAsData (bytes));
    const auto xml = abletonfixtures::gunzip (bytes);
    pugi::xml_document document;
    EXPECT_TRUE (document.load_buffer (xml.data(), xml.size()));
    const std::set<std::string> kinds {"MidiTrack", "AudioTrack", "GroupTrack", "ReturnTrack"};
    int index = 0;
    for (auto track : document.child ("Ableton").child ("LiveSet").child ("Tracks").children())
    {
        if (kinds.count (track.name()) == 0)
            continue;
        const auto id = "als_track_" + std::to_string (index++);
        const auto sequencer = track.child ("DeviceChain").child ("MainSequencer");
        if (sequencer.child ("Sample").child ("ArrangerAutomation").child ("Events").child ("AudioClip"))
            tracks.audio.insert (id);
        if (sequencer.child ("ClipTimeable").child ("ArrangerAutomation").child ("Events").child ("MidiClip"))
            tracks.notes.insert (id);
        if (std::string (track.name()) == "AudioTrack")
            for (auto slot : sequencer.child ("ClipSlotList").children ("ClipSlot"))
                if (slot.child ("ClipSlot").child ("Value").child ("AudioClip"))
                    tracks.sessionAudio.insert (id);
    }
    return tracks;
}

/** Reads and stores the set as the library update does, then builds its detail model. */
void storeAndBuild (StoreLibrary& library, const juce::File& set, SampleFolderIndex* index, Project& project,
                    ProjectDetails& details)
{
    auto scan = scanProjectFile (set, index, nullptr, {});
    ASSERT_EQ (scan.error, juce::String());
    project.assign (std::move (scan.project));
    ProjectWriter::Result result;
    ASSERT_EQ (library.store (project, result), juce::String());
    ProjectDetailData data;
    const auto load = loadProjectDetailData (library.db, result.projectId, data, projectViewNoteLimit);
    ASSERT_TRUE (load.wasOk()) << load.getErrorMessage();
    details.build (data);
}

/** Every audio track's lane is an audio lane whose tiles play and drag their
    sample, or say that the file is missing; the MIDI tracks' lanes stay note
    lanes. Returns the number of audio lanes. */
int expectLaneKinds (const ProjectDetails& details, const ArrangementTracks& tracks, bool samplesFound,
                     const std::string& where)
{
    const auto& lanes = details.arrangement.lanes;
    std::set<std::int32_t> audioLanes;
    for (std::size_t i = 0; i < lanes.size(); ++i)
    {
        const auto& id = details.laneTrackDawIds[i];
        if (tracks.audio.count (id) != 0)
        {
            EXPECT_EQ (lanes[i].kind, 1) << where << " " << id;
            audioLanes.insert ((std::int32_t) i);
        }
        else if (tracks.notes.count (id) != 0)
        {
            EXPECT_EQ (lanes[i].kind, 0) << where << " " << id;
        }
    }

    // Nothing of an audio lane goes to the note players or the MIDI drag.
    for (const auto& ref : details.laneClipRefs)
        EXPECT_EQ (audioLanes.count (ref.lane), 0u) << where << " clip " << ref.clipId;
    std::set<std::int64_t> noteClips;
    for (const auto& entry : details.clipNotes)
        noteClips.insert (entry.clipId);

    int tiles = 0;
    for (const auto& placement : details.arrangement.placements)
    {
        if (audioLanes.count (placement.lane) == 0)
            continue;
        ++tiles;
        const auto what = where + " clip " + std::to_string (placement.clipId);
        EXPECT_EQ (noteClips.count (placement.clipId), 0u) << what;
        EXPECT_TRUE (placement.notes.boxes.empty()) << what;
        EXPECT_EQ (placement.sampleMissing, ! samplesFound) << what;
        if (samplesFound)
        {
            EXPECT_NE (placement.sampleId, 0) << what;
            EXPECT_TRUE (placement.canPlay && placement.canDrag) << what;
            EXPECT_EQ (placement.dragText, "Drag sample") << what;
            EXPECT_TRUE (placement.playText.startsWith ("Play sample")) << what;
        }
        else
        {
            EXPECT_FALSE (placement.canPlay || placement.canDrag) << what;
            EXPECT_EQ (placement.playText, "the file is missing") << what;
            EXPECT_EQ (placement.dragText, "the file is missing") << what;
        }
    }
    EXPECT_EQ (audioLanes.empty(), tiles == 0) << where;

    // The session cells of the audio tracks alike.
    const auto& grid = details.sessionGrid;
    for (const auto& cell : grid.cells)
    {
        const auto& column = grid.columns[(std::size_t) cell.columnIndex];
        if (tracks.sessionAudio.count (column.trackDawId) == 0)
            continue;
        const auto what = where + " session clip " + std::to_string (cell.clipId);
        EXPECT_EQ (noteClips.count (cell.clipId), 0u) << what;
        EXPECT_TRUE (cell.notePicture.boxes.empty()) << what;
        EXPECT_EQ (cell.missing, ! samplesFound) << what;
        EXPECT_EQ (cell.sampleId != 0, samplesFound) << what;
        EXPECT_EQ (cell.canPlay && cell.canDrag, samplesFound) << what;
        EXPECT_EQ (cell.dragTooltip, samplesFound ? "Drag sample" : "the file is missing") << what;
    }
    return (int) audioLanes.size();
}

TEST (ArrangementLaneKind, audioTracksOfTheRealSetsAreAudioLanesWithTheirSamplesMissingOrFound)
{
    const juce::File sets (juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton"));
    std::map<std::string, int> audioLanes;
    for (const auto& set : sets.findChildFiles (juce::File::findFiles, false, "*.als"))
    {
        if (set.getSize() < 16)
            continue;
        const auto name = set.getFileName().toStdString();
        const auto tracks = arrangementTracksOf (set);

        // As the sets come: every sample is missing.
        StoreLibrary missing;
        Project project;
        ProjectDetails details;
        storeAndBuild (missing, set, nullptr, project, details);
        if (testing::Test::HasFatalFailure())
            return;
        audioLanes[name] = expectLaneKinds (details, tracks, false, name + " (missing)");

        // Every missing file put into a sample folder, where the read finds it by
        // name and recorded size: a short wave, its tail left as a hole in the file.
        StoreLibrary located;
        const auto folder = located.temp.file ("Sample folder");
        std::set<std::string> written;
        for (const auto& sample : project.missingSamples)
            if (written.insert (sample.fileName).second)
            {
                const auto file = folder.getChildFile (juce::String::fromUTF8 (sample.fileName.c_str()));
                const auto wave = pcmWave (4410, 1);
                ASSERT_TRUE (file.getParentDirectory().createDirectory());
                ASSERT_TRUE (file.replaceWithData (wave.data(), wave.size())) << sample.fileName;
                const auto size = std::stoull (sample.lookupSize);
                ASSERT_GE (size, wave.size()) << sample.fileName;
                std::filesystem::resize_file (file.getFullPathName().toStdString(), size);
            }
        SampleFolderIndex index (juce::StringArray (folder.getFullPathName()), [] { return false; });
        Project found;
        ProjectDetails foundDetails;
        storeAndBuild (located, set, &index, found, foundDetails);
        if (testing::Test::HasFatalFailure())
            return;
        EXPECT_TRUE (found.missingSamples.empty()) << name;
        EXPECT_EQ (expectLaneKinds (foundDetails, tracks, true, name + " (found)"), audioLanes[name]) << name;
    }

    // The sets whose audio tracks hold arrangement clips: a track of example-120,
    // four of the Live 8 set and the audio tracks of the Live 9 set.
    EXPECT_EQ (audioLanes["example-120.als"], 1);
    EXPECT_EQ (audioLanes["live8-patch-markers-auto.als"], 4);
    EXPECT_GE (audioLanes["live9-patch-2-0point.als"], 10);
}
} // namespace
