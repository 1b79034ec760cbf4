// A plugin sheet's track dragged out as MIDI: the eight-bar preview of the
// stored track written as a file that python3-mido reads back with the same
// notes and tempo, named after the track in the project's drag folder, and the
// errors that reach the drag dialog instead.

#include "App/PluginSounds/TrackMidiDrag.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
/** "TEMPO;KEY,KEY,..." of the file's first tempo and its note-ons as mido reads them; empty when it
    could not. */
std::string midoTempoAndKeys (const juce::File& file)
{
    juce::ChildProcess python;
    // With -c the arguments after the script start at sys.argv[1], so the path needs no quoting. A
    // note-on with velocity 0 is a note-off by MIDI convention and is left out of the keys.
    const juce::StringArray command { "/usr/bin/python3", "-c",
                                      "import sys, mido\n"
                                      "f = mido.MidiFile(sys.argv[1])\n"
                                      "msgs = [m for t in f.tracks for m in t]\n"
                                      "tempo = [m.tempo for m in msgs if m.type == 'set_tempo']\n"
                                      "keys = [str(m.note) for m in msgs if m.type == 'note_on' and m.velocity > 0]\n"
                                      "print(str(tempo[0] if tempo else '') + ';' + ','.join(keys))",
                                      file.getFullPathName() };
    if (! python.start (command))
        return {};
    // The output is read to its end before the exit code is asked for. A script that fails, for
    // instance because mido is missing, gives an empty string, which matches none of the expected
    // results.
    const auto output = python.readAllProcessOutput().trim();
    return python.getExitCode() == 0 ? output.toStdString() : std::string();
}

// Calls the drag function with a stored project and records what reaches the drag finisher. The
// members are passed as they are at the time of the drag, so a test can change the rows, the ids
// or the library in between.
struct DragRig
{
    explicit DragRig (const std::string& tempo = "")
    {
        auto project = smallProject ("/music/song.dawproject");
        project.tempo = tempo;
        for (auto& clip : project.clips)
            for (auto& note : clip.contents[0].notes)
                note.vel = "0.8";
        // t2's only note has no key a MIDI file can hold.
        project.clips[1].contents[0].notes[0].key = "200";
        library.store (project);
        projectId = library.integer ("SELECT id FROM projects");
        uid = juce::String (library.column ("SELECT uid FROM projects"));
        ids[uid] = projectId;

        PreviewProject listed;
        listed.projectId = projectId;
        for (const auto& daw : { "t1", "t2" })
        {
            PreviewItem item;
            item.trackId = library.integer (juce::String ("SELECT id FROM tracks WHERE daw_id='") + daw + "'");
            item.trackName = "Lead";
            listed.items.push_back (item);
        }
        projects.push_back (listed);
        // Adds one error and one title for each call, so comparing the whole vectors also proves
        // how often the drag was finished. The error is empty on success.
        finish = [this] (const juce::File& file, const juce::String& error, DragSourceHandle, const juce::String& title)
        {
            errors.push_back (error.toStdString());
            titles.push_back (title.toStdString());
            return error.isEmpty() ? file : juce::File();
        };
    }

    juce::File drag (std::int64_t track, std::int64_t project = 0)
    {
        // A project of 0 stands for the rig's own. The file comes back from the call itself, so
        // there is no job or message to wait for.
        return dragTrackMidiFile (library.db, data.folder, ids, projects, finish, project != 0 ? project : projectId,
                                  track, &source);
    }

    std::int64_t track (int index) const { return projects[0].items[(std::size_t) index].trackId; }
    juce::File folder() const
    {
        return data.folder.getChildFile ("tracks").getChildFile (uid);
    }

    StoreLibrary library;
    TempFolder data;
    std::int64_t projectId = 0;
    juce::String uid;
    std::map<juce::String, std::int64_t> ids;
    std::vector<PreviewProject> projects;
    DragFinisher finish;
    std::vector<std::string> errors, titles;
    int source = 0;
};
} // namespace

TEST (PluginTrackMidiDrag, theDraggedFileIsTheTracksPreviewAsMidoReadsIt)
{
    struct Case
    {
        std::string tempo;
        std::string expected;
    };
    // No stored tempo, and a tempo of 0, play at 120 BPM.
    for (const auto& c : std::vector<Case> { { "", "500000;60,64" }, { "0", "500000;60,64" }, { "90", "666667;60,64" } })
    {
        // MIDI stores the tempo as microseconds per quarter note: 60,000,000 / 120 gives 500000,
        // and 60,000,000 / 90 is rounded to 666667. The keys must come back in the order 60, 64.
        DragRig rig (c.tempo);
        const auto file = rig.drag (rig.track (0));
        ASSERT_TRUE (file.existsAsFile()) << c.tempo;
        EXPECT_EQ (file, rig.folder().getChildFile ("Lead.mid"));
        EXPECT_FALSE (rig.folder().getChildFile ("track.mid").exists());
        EXPECT_EQ (midoTempoAndKeys (file), c.expected) << c.tempo;
        EXPECT_EQ (rig.errors, std::vector<std::string> { "" });
        EXPECT_EQ (rig.titles, std::vector<std::string> { "The track could not be dragged" });
    }
}

TEST (PluginTrackMidiDrag, aSecondDragReplacesTheFileOrTakesTheNextFreeName)
{
    DragRig rig;
    const auto first = rig.drag (rig.track (0));
    const auto second = rig.drag (rig.track (0));
    EXPECT_EQ (first, second);
    EXPECT_TRUE (second.existsAsFile());

    // An earlier file that cannot be deleted stays; the new one goes beside it.
    second.deleteFile();
    // Creating a child turns Lead.mid into a folder that is not empty, which a plain delete cannot
    // remove. The name stays taken, and the drag moves on to Lead2.mid.
    second.getChildFile ("keep").create();
    EXPECT_EQ (rig.drag (rig.track (0)).getFileName(), "Lead2.mid");

    // A name that cleans away entirely is dragged as Track.mid.
    rig.projects[0].items[0].trackName = "...";
    EXPECT_EQ (rig.drag (rig.track (0)).getFileName(), "Track.mid");
}

TEST (PluginTrackMidiDrag, rowsThatCannotBeWrittenReachTheDialogWithTheirReason)
{
    struct Case
    {
        const char* what;
        std::function<void (DragRig&)> arrange;
        int track;
        std::string error;
    };
    // Each case breaks one step on the way to the file: finding the row, reading the project,
    // collecting the notes, making the folder. Only the fifth uses row 1, whose single note has
    // key 200, above the MIDI limit of 127, so no note is left. In the last one a plain file takes
    // the name of the folder.
    const std::vector<Case> cases {
        { "project not listed", [] (DragRig& r) { r.projects[0].projectId += 7; }, 0, "The track could not be matched" },
        { "no uid for the project", [] (DragRig& r) { r.ids.clear(); }, 0, "The track could not be matched" },
        { "row without its text", [] (DragRig& r) { r.projects[0].items[0].trackName.clear(); }, 0,
          "The track could not be matched" },
        { "project gone from the library", [] (DragRig& r) { r.library.exec ("DELETE FROM projects"); }, 0,
          "The project could not be read" },
        { "no note the preview keeps", [] (DragRig&) {}, 1, "This track has no notes to export" },
        { "drag folder cannot be made", [] (DragRig& r) { r.data.file ("tracks").replaceWithText ("a file"); }, 0,
          "The track could not be dragged" },
    };
    for (const auto& c : cases)
    {
        DragRig rig;
        c.arrange (rig);
        EXPECT_EQ (rig.drag (rig.track (c.track)), juce::File()) << c.what;
        // Exactly one entry: a failure is reported once, through the same finisher as a success.
        EXPECT_EQ (rig.errors, std::vector<std::string> { c.error }) << c.what;
        EXPECT_FALSE (rig.folder().getChildFile ("Lead.mid").exists()) << c.what;
    }
}
