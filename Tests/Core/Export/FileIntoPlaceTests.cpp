// A written project takes its final name only once it is written whole and
// synced: a write the disk cuts short leaves what stood there before, and no
// hidden file stays behind.

#include "Core/Export/FileIntoPlace.h"

#include "Core/Export/ExportWriterTestSupport.h"
#include "Core/Export/FlStudio/FlStudioExport.h"
#include "Core/Export/ClipMidiFile.h"
#include "Core/Export/Logic/LogicExport.h"
#include "Core/Export/MidiFileWriting.h"
#include "Core/Export/Writers/Ableton/AbletonExport.h"
#include "Core/Export/Writers/Ableton/AbletonTemplates.h"
#include "Core/Export/Writers/Dawproject/DawprojectExport.h"
#include "Core/Export/Writers/Reaper/ReaperProjectWriter.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>

namespace sarnik::test
{
namespace
{
/** While it lives no file may grow past the bytes given: a write beyond them is
    cut short, as on a full disk, instead of ending the process. */
class FileSizeLimit
{
public:
    // Lowers the limit first and then ignores the signal a too large write raises. The limit holds
    // for the whole process, so it also binds files the test itself writes while the object lives.
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &before);
        auto bounded = before;
        // Only the soft limit goes down. The hard limit keeps its value, so the destructor can
        // raise the soft one again without special rights.
        bounded.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &bounded);
        // SIGXFSZ ends the process by default. Once it is ignored, the oversized write fails with
        // an error that the writer under test has to notice.
        oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        // std::signal gave back the handler that stood before, and that one is set again here, so
        // later tests in the same process meet the settings they started with.
        std::signal (SIGXFSZ, oldHandler);
        ::setrlimit (RLIMIT_FSIZE, &before);
    }
    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit before {};
    void (*oldHandler) (int) = SIG_DFL;
};

/** Every file under the folder, hidden ones too, by its path inside it. */
std::map<std::string, juce::MemoryBlock> filesUnder (const juce::File& folder)
{
    // The map is keyed by relative path, so files from two different temporary folders can be
    // compared by name and bytes.
    std::map<std::string, juce::MemoryBlock> files;
    // No flag to skip hidden files is passed, so a partial file with a leading dot shows up too. A
    // file that cannot be loaded still gets an entry, because the index operator creates it before
    // loading.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
        file.loadFileAsData (files[file.getRelativePathFrom (folder).toStdString()]);
    return files;
}

// Builds enough notes for each writer's project file to pass the 1024 bytes the test below
// demands, so that half of it is a real cut.
ExportTimeline timelineWithNotes()
{
    auto timeline = plainExportTimeline();
    ExportTrack track;
    track.name = "Keys";
    track.id = "keys";
    // One section covers all notes: the last starts at 255 * 0.25 = 63.75 and ends at 63.95,
    // inside 0 to 64. Every note refers to it by index 0.
    track.midiSections = {{0.0, 64.0, "Verse", "", false}};
    for (int i = 0; i < 256; ++i)
    {
        ExportNote note;
        note.start = i * 0.25;
        note.length = 0.2;
        note.key = 48 + i % 36;
        note.velocity = 64 + i % 60;
        note.section = 0;
        track.notes.push_back (note);
    }
    timeline.tracks = {track};
    return timeline;
}

struct Writer
{
    const char* name;
    /** The export's target in its folder. */
    const char* target;
    /** The project's own file inside the target; empty when the target is that file. */
    const char* projectFile;
    // Returns an empty text on success and the error otherwise, the one convention all rows of the
    // table are adapted to.
    std::function<std::string (const ExportTimeline&, const juce::File&)> write;
};

const Writer writers[] = {
    {"REAPER", "Song.rpp", "", [] (const ExportTimeline& t, const juce::File& f) { return writeReaperExport (t, f).error; }},
    {"Logic", "Song.logicx", "Alternatives/000/ProjectData",
     [] (const ExportTimeline& t, const juce::File& f) { return writeLogicExport (t, f).error; }},
    {"FL Studio", "Song.flp", "",
     [] (const ExportTimeline& t, const juce::File& f) { return writeFlExport (t, f, f.getParentDirectory()).error; }},
    // Gzip keeps its trailer for its own flush, and the whole set fits one buffer of a stream.
    {"Live", "Song.als", "",
     [] (const ExportTimeline& t, const juce::File& f) { return writeAbletonExport (t, f, abletonExportTemplate()).error; }},
    {"DAWproject", "Song.dawproject", "",
     [] (const ExportTimeline& t, const juce::File& f) { return writeDawprojectExport (t, f, false).error; }},
    {"MIDI track", "Keys.mid", "",
     [] (const ExportTimeline& t, const juce::File& f)
     { return saveFileViaTemp (t, f, {std::cref (t.tracks[0])}, false).toStdString(); }},
    {"MIDI drag", "Drag.mid", "",
     [] (const ExportTimeline& t, const juce::File& f)
     {
         // Starts and lengths are halved because a quarter note lasts half a second at the 120 bpm
         // passed below: note 4 starts at 1.0 and goes in as 0.5.
         std::vector<PreviewNote> notes;
         for (const auto& note : t.tracks[0].notes)
             notes.push_back ({note.start / 2.0, note.length / 2.0, note.key, note.velocity});
         // The drag writer reports only true or false, so a failure is given a text of its own to
         // fit the table.
         return std::string (writeDragMidiFile (f, notes, 120.0) ? "" : "not written");
     }},
    {"MIDI clip", "Clip.mid", "",
     [] (const ExportTimeline& t, const juce::File& f)
     {
         std::vector<SoundingNote> notes;
         for (const auto& note : t.tracks[0].notes)
         {
             SoundingNote sounding;
             // Times become whole ticks at 960 per quarter note: 0.25 gives 240 and a length of
             // 0.2 gives 192. Rounding matters, since a product just below a whole number would
             // otherwise lose a tick.
             sounding.time = std::llround (note.start * 960.0);
             sounding.duration = std::llround (note.length * 960.0);
             sounding.key = note.key;
             sounding.vel = "0.5";
             notes.push_back (sounding);
         }
         return writeClipMidiFile (f.getParentDirectory(), "Clip", 1, notes, 64 * 960, 120.0, f,
                                   KnownUsedExpressions::unknown ("none"))
             .error.toStdString();
     }},
};

// Works out a path only and creates nothing. For Logic it leads to
// Song.logicx/Alternatives/000/ProjectData, for the single-file writers to the target itself.
juce::File projectFileIn (const juce::File& folder, const Writer& writer)
{
    const auto target = folder.getChildFile (writer.target);
    return *writer.projectFile == 0 ? target : target.getChildFile (writer.projectFile);
}

TEST (FileIntoPlace, AWriteTheDiskCutsShortLeavesTheEarlierProjectUnderTheFinalName)
{
    const auto timeline = timelineWithNotes();
    for (const auto& writer : writers)
    {
        SCOPED_TRACE (writer.name);
        // The uncut run comes first: its size sets the limits, and its files are what the cut runs
        // are compared with. This relies on a writer giving the same output for the same timeline.
        TempFolder whole;
        ASSERT_EQ (writer.write (timeline, whole.file (writer.target)), "");
        const auto wholeFiles = filesUnder (whole.folder);
        const auto projectName = projectFileIn (whole.folder, writer).getRelativePathFrom (whole.folder).toStdString();
        const auto projectSize = projectFileIn (whole.folder, writer).getSize();
        ASSERT_GT (projectSize, 1024);

        // Cut in the middle, and by its last byte alone: the final flush, a gzip trailer.
        for (const auto limitBytes : {(rlim_t) projectSize / 2, (rlim_t) projectSize - 1})
        {
            SCOPED_TRACE (limitBytes);
            TempFolder cut;
            const auto earlier = projectFileIn (cut.folder, writer);
            // For a target that is a folder this creates the nested folders as well, so the
            // earlier file can stand where the new one would go.
            ASSERT_TRUE (earlier.getParentDirectory().createDirectory());
            ASSERT_TRUE (earlier.replaceWithText ("earlier"));
            std::string error;
            {
                // The limit lives in a block of its own, so it is lifted before the checks below
                // read files and before a failure is printed.
                FileSizeLimit limit (limitBytes);
                error = writer.write (timeline, cut.file (writer.target));
            }
            EXPECT_NE (error, "");
            EXPECT_EQ (earlier.loadFileAsString().toStdString(), "earlier");
            // Any other file there was written whole: no cut copy, no hidden one left behind.
            for (const auto& [name, bytes] : filesUnder (cut.folder))
            {
                // The project's own file holds the earlier text here, checked above, and so cannot
                // match the whole run.
                if (name == projectName)
                    continue;
                const auto found = wholeFiles.find (name);
                // A leftover temporary file fails by its name, which the whole run does not have,
                // and a truncated file fails by its bytes.
                EXPECT_TRUE (found != wholeFiles.end() && found->second == bytes) << name;
            }
        }
    }
}

TEST (FileIntoPlace, ALeftoverIsReplacedWholeAndAFailedPlacingLeavesNoHiddenFile)
{
    struct Case
    {
        const char* name;
        const char* target;
        // Sets the scene around the target before the write.
        std::function<void (const juce::File& target)> before;
        FilePlacing placing;
    };
    // The rows reach each outcome in turn. A folder with something in it cannot be replaced by a
    // file, so the bytes are written but not moved; without a parent folder there is nowhere to
    // write them.
    const Case cases[] = {
        {"a longer leftover of a crashed write", "x.rpp",
         [] (const juce::File& t) { t.getSiblingFile (".x.rpp.partial").replaceWithText ("left over from before"); },
         FilePlacing::placed},
        {"an earlier file under the name", "x.rpp", [] (const juce::File& t) { t.replaceWithText ("earlier, longer"); },
         FilePlacing::placed},
        {"a folder in the target's place", "x.rpp",
         [] (const juce::File& t) { t.getChildFile ("inside").createDirectory(); }, FilePlacing::notMoved},
        {"no folder for the target", "missing/x.rpp", [] (const juce::File&) {}, FilePlacing::notWritten},
    };
    // Nine bytes, shorter than both leftovers above, so a write that did not truncate would leave
    // a visible tail of the old text.
    const std::string bytes = "new bytes";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        const auto target = folder.file (c.target);
        c.before (target);
        EXPECT_EQ (writeFileIntoPlace (target, bytes.data(), bytes.size()), c.placing);
        // Holds for every outcome: the hidden sibling is gone after success and after failure
        // alike.
        EXPECT_FALSE (target.getSiblingFile (".x.rpp.partial").exists());
        if (c.placing == FilePlacing::placed)
            EXPECT_EQ (target.loadFileAsString().toStdString(), bytes);
        else if (c.placing == FilePlacing::notMoved)
            EXPECT_TRUE (target.getChildFile ("inside").isDirectory());
        else
            EXPECT_FALSE (target.exists());
    }
}

TEST (FileIntoPlace, AStreamedFileHoldsEveryPieceInOrderAndAFailedWriterPlacesNothing)
{
    // Pieces smaller and larger than any buffer, one after the other.
    std::string expected;
    // Appends each piece to the expected text as it writes, so the text is right only if the
    // callback runs exactly once.
    const auto writePieces = [&expected] (juce::OutputStream& out)
    {
        bool ok = true;
        std::uint32_t seed = 1;
        // The sizes sit just below, at and above 65536, with an empty piece and tiny ones between
        // them, 401082 bytes in all.
        for (const std::size_t size : {3u, 70000u, 1u, 65535u, 65536u, 0u, 200000u, 7u})
        {
            std::string piece (size, '\0');
            for (auto& c : piece)
            {
                // A fixed seed and wrapping unsigned arithmetic give the same bytes on each run.
                // The pieces differ, so a swapped or repeated one is noticed.
                seed = seed * 1103515245u + 12345u;
                c = (char) (seed >> 16);
            }
            expected += piece;
            // After a failed write nothing more is written, and the false result tells the caller
            // not to place the file.
            ok = ok && out.write (piece.data(), piece.size());
        }
        return ok;
    };
    TempFolder folder;
    const auto target = folder.file ("x.mid");
    ASSERT_EQ (writeFileIntoPlace (target, writePieces), FilePlacing::placed);
    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing some 400 KB of binary data.
    EXPECT_TRUE (std::string (static_cast<const char*> (written.getData()), written.getSize()) == expected);

    // A writer that gives up after writing some bytes leaves the earlier file and no hidden one.
    EXPECT_EQ (writeFileIntoPlace (target, [] (juce::OutputStream& out) { return out.write ("cut", 3) && false; }),
               FilePlacing::notWritten);
    juce::MemoryBlock after;
    ASSERT_TRUE (target.loadFileAsData (after));
    EXPECT_TRUE (after == written);
    // Hidden files count here, so exactly one file means the abandoned partial one was removed.
    EXPECT_EQ (filesUnder (folder.folder).size(), 1u);
}

} // namespace
} // namespace sarnik::test
