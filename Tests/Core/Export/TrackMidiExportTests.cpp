// One stored track written as the MIDI file of a drag: the project's folder
// under the base folder, the same file again on the next drag, the reasons a
// track gives no file, and the writer's notice in the log.

#include "Core/Export/TrackMidiExport.h"

#include "Core/Export/ExportTimelineTestSupport.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** Two note tracks, an empty one, and a tempo that changes when asked. */
Project storedSong (bool tempoChanges = false)
{
    auto project = smallProject ("/music/song.dawproject");
    project.tempo = std::string ("120");
    project.timeSigNum = std::string ("4");
    project.timeSigDen = std::string ("4");
    // Gets no clip below, which makes it the track without notes.
    project.tracks.push_back (track ("t3"));
    // The clips that smallProject may bring are dropped along with their analyses, so the notes
    // added below are the only ones and the expected counts hold.
    project.clips.clear();
    project.clipAnalyses.clear();
    addClip (project, placedClip ("t1", std::string ("0")), {soundingNote (0, 960, 60), soundingNote (960, 960, 64)});
    addClip (project, placedClip ("t2", std::string ("4")), {soundingNote (0, 480, 36)});
    if (tempoChanges)
    {
        // The flag, the list and the completeness mark belong together: with the flag alone, the
        // export falls back to the start tempo and writes no changes. The positions are beats,
        // given as text.
        project.tempoAutomated = true;
        project.tempoChanges = {{"0", "tempo", "120", "jump", 0, 0, "dawproject"}, {"8", "tempo", "90", "jump", 0, 0, "dawproject"}};
        project.tempoMapComplete = true;
    }
    return project;
}

// Gives -1 for a file that cannot be read or does not hold exactly one track, so a broken file is
// not mistaken for one with no notes.
int noteOnsIn (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (! in.openedOk() || ! midi.readFrom (in) || midi.getNumTracks() != 1)
        return -1;
    int count = 0;
    for (const auto* event : *midi.getTrack (0))
        count += event->message.isNoteOn() ? 1 : 0;
    return count;
}
} // namespace

TEST (TrackMidiExport, aTrackIsWrittenIntoItsProjectsFolderAndRewrittenOnTheNextDrag)
{
    StoreLibrary library;
    const auto stored = library.store (storedSong());
    TempFolder data;
    const auto tracks = data.file ("tracks");

    // Filled beforehand to show that a successful export clears the text left by an earlier call.
    juce::String error = "stale";
    const auto file = exportTrackMidiFile (library.db, stored.projectId, "uid:1/a", "t1", tracks, error);
    EXPECT_EQ (error, "");
    // The colon and the slash in the uid both become underscores, so the uid names one folder and
    // not a nested path.
    EXPECT_EQ (file, tracks.getChildFile ("uid_1_a/Track t1.mid"));
    EXPECT_EQ (noteOnsIn (file), 2);

    // Unlike copies into a folder, a second drag overwrites the file under the same name. The
    // different content proves that it was really written again, and the child count below that no
    // numbered copy was added.
    ASSERT_TRUE (file.replaceWithText ("an earlier drag"));
    EXPECT_EQ (exportTrackMidiFile (library.db, stored.projectId, "uid:1/a", "t1", tracks, error), file);
    EXPECT_EQ (noteOnsIn (file), 2);
    EXPECT_EQ (tracks.getChildFile ("uid_1_a").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // An empty uid gets the folder name Project, as the file must not land directly in the base
    // folder.
    EXPECT_EQ (exportTrackMidiFile (library.db, stored.projectId, "", "t2", tracks, error),
               tracks.getChildFile ("Project/Track t2.mid"));
    // A uid that reads as a home folder still names a folder inside "tracks".
    EXPECT_EQ (exportTrackMidiFile (library.db, stored.projectId, "~", "t2", tracks, error),
               tracks.getChildFile ("_").getChildFile ("Track t2.mid"));
}

TEST (TrackMidiExport, aTrackThatGivesNoFileSaysWhy)
{
    StoreLibrary library;
    const auto stored = library.store (storedSong());
    TempFolder data;
    ASSERT_TRUE (data.file ("plain").replaceWithText ("a file where the folder would go"));
    // Each row fails at a different step: matching the track, reading the project, finding notes,
    // making the folder. In the last row the base is a plain file, so no folder can be made inside
    // it.
    const struct
    {
        const char* what;
        std::int64_t projectId;
        std::string trackId;
        juce::String base;
        const char* error;
    } cases[] = {
        {"no such track", stored.projectId, "t9", "tracks", "The track could not be matched"},
        {"no such project", stored.projectId + 100, "t1", "tracks", "The arrangement data could not be read"},
        {"a track without notes", stored.projectId, "t3", "tracks", "This track has no notes to export"},
        {"a folder that cannot be made", stored.projectId, "t1", "plain", "The target folder could not be created"},
    };
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (exportTrackMidiFile (library.db, c.projectId, "uid", c.trackId, data.file (c.base), error), juce::File())
            << c.what;
        EXPECT_EQ (error, c.error) << c.what;
    }
    // Three of the rows use this base folder, so the track and its notes have to be checked before
    // the project's folder is created.
    EXPECT_FALSE (data.file ("tracks/uid").exists()) << "nothing is written for a track that gives no file";
}

TEST (TrackMidiExport, theWritersNoticeGoesToTheLogAndTheTempoChangesIntoTheFile)
{
    StoreLibrary library;
    auto song = storedSong (true);
    song.timeSigNum = std::string ("3");
    // A MIDI time signature stores its denominator as a power of two, which 6 is not, so the
    // writer uses 8. As 6 is still a whole number, the 4/4 fallback for unusable text does not
    // step in first.
    song.timeSigDen = std::string ("6");
    const auto stored = library.store (song);
    TempFolder data;
    // Has to exist before the export runs, or the notice would be missed.
    LogCapture log;
    juce::String error;
    const auto file = exportTrackMidiFile (library.db, stored.projectId, "uid", "t1", data.file ("tracks"), error);
    EXPECT_EQ (error, "");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (log.countStartingWith ("Track | MIDI file | The time signature 3/6 was written as 3/8"), 1)
        << log.all().joinIntoString ("\n");
    EXPECT_EQ (log.countStartingWith ("Track | MIDI file | Tempo changes are not written"), 0)
        << log.all().joinIntoString ("\n");

    // 120 BPM from the start, 90 from beat 8.
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    ASSERT_TRUE (in.openedOk() && midi.readFrom (in));
    // Pairs of tick and microseconds per quarter note. At 960 ticks a beat, beat 8 is tick 7680.
    // 120 BPM gives 60 / 120 = 0.5 s, or 500000; 90 BPM gives 666666.67, rounded to 666667.
    // Rounding also keeps a tiny floating point error from dropping a value by one.
    std::vector<std::pair<double, int>> tempos;
    for (const auto* event : *midi.getTrack (0))
        if (event->message.isTempoMetaEvent())
            tempos.emplace_back (event->message.getTimeStamp(),
                                 (int) std::lround (event->message.getTempoSecondsPerQuarterNote() * 1e6));
    EXPECT_EQ (tempos, (std::vector<std::pair<double, int>> { { 0.0, 500000 }, { 7680.0, 666667 } }));
}
