/*
 * Turns clips, tracks, samples and studio items into files on disk, then drags those files out or
 * copies them to a place the user picks. The constructor connects the project's views; a gesture
 * there first prepares a file and then reaches startFileDrag, while saving collects one job per
 * item and runs the jobs once the user has answered the dialog. Audio tracks go through
 * AudioTrackDrag instead, because their file must be rendered first. A drag that starts inside the
 * window keeps its state in windowDragFile, handedToSystem and parts.ownDragActive, which
 * startFileDrag sets and clearWindowDrag resets together.
 */
#include "Window/FileExport.h"

#include "App/Content/MainContentController.h"
#include "App/FilterStudio/FilterStudioController.h"
#include "Core/Platform/FileBrowserLabel.h"
#include "Core/Media/SampleUnpacking.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Export/ClipMidiFile.h"
#include "Core/Export/TrackMidiExport.h"
#include "Core/Platform/TextCase.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Views/FilterStudio/StudioDragCard.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/FileReveal.h"
#include "Window/ProjectPlayback.h"

namespace sarnik
{
namespace
{
// The number goes in after the translation, so a translated text must keep the word COUNT. Only a
// count of 1 takes the first text: 1 gives "1 note is ...", 3 gives "3 notes are ...".
juce::String countText (const char* one, const char* more, int count)
{
    return juce::translate (count == 1 ? one : more).replace ("COUNT", juce::String (count));
}

/** The lines that say what of the clip the MIDI file leaves out; empty when nothing. */
juce::String clipFileNotice (const ClipMidiFileResult& result)
{
    juce::StringArray lines;
    if (result.unreadableNotes > 0)
        lines.add (countText ("COUNT note is not readable and is missing from the file",
                              "COUNT notes are not readable and are missing from the file", result.unreadableNotes));
    if (result.notesWithoutVelocity > 0)
        lines.add (countText ("COUNT note has no velocity and is written half loud",
                              "COUNT notes have no velocity and are written half loud", result.notesWithoutVelocity));
    // Two kinds of loss share one line: 4 values left out and 2 curves not mapped are reported as
    // 6.
    if (const auto leftOut = result.curveValuesLeftOut + result.curvesNotMapped; leftOut > 0)
        lines.add (countText ("Curve values left out of the MIDI file: COUNT",
                              "Curve values left out of the MIDI file: COUNT", leftOut));
    if (result.notesWithExpressions > 0)
        lines.add (countText ("Notes with per-note expressions that do not fit the MIDI file: COUNT",
                              "Notes with per-note expressions that do not fit the MIDI file: COUNT",
                              result.notesWithExpressions));
    if (result.curvesUnknown > 0)
        lines.add (juce::translate ("Channel curves are unknown and were not added to the MIDI file"));
    return lines.joinIntoString ("\n");
}
/** Prepares one item as a file; an unset file when it cannot be. */
using SaveItemJob = std::function<juce::File()>;

constexpr const char* saveFolderKey = "save_as_folder";
} // namespace

/** Ends a drag the window handed to the system once no mouse button is held any more. */
class FileExport::SystemDragWatch : private juce::Timer
{
public:
    // Checks every 20 ms, starting as soon as it is made.
    explicit SystemDragWatch (FileExport& owner) : exports (owner) { startTimer (20); }

private:
    void timerCallback() override
    {
        // The realtime query asks the system for the buttons. The modifiers kept from the last
        // mouse event could be stale, since the window may get no mouse events while the system
        // runs the drag.
        if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
            return;
        // The watch is deleted a little later, through the message queue, so the timer must stop
        // now or another tick could clear a drag that began in between.
        stopTimer();
        exports.clearWindowDrag();
    }

    FileExport& exports;
};

// The argument is moved into parts first, so the revealer must read the member and not the
// argument; this relies on parts being declared before revealer.
FileExport::FileExport (Parts needed)
    : parts (std::move (needed)), revealer (std::make_unique<SystemFileRevealer> (parts.logic.shell))
{
    connectTiles();
    connectTrackLanes();
    connectClipList();
    connectSampleList();
    connectPluginFiles();
    connectInstruments();
}

// Defaulted here and not in the class, because SystemDragWatch is a complete type only in this
// file and its owner must be able to delete it.
FileExport::~FileExport() = default;

// Does nothing before the first press on an audio track, since audioDrags is made only then.
void FileExport::cancelAudioDrags()
{
    if (audioDrags != nullptr)
        audioDrags->cancelAll();
}

void FileExport::connectTiles()
{
    // A tile of the arrangement or a scene slot: its sample when it has one, else its clip as MIDI.
    const auto dragItem = [this] (juce::Component& source)
    {
        return [this, &source] (std::int64_t clipKey, std::int64_t sampleId)
        {
            // A sample id of 0 stands for no sample. Other ids go on as text, because sampleFile
            // looks sources up by a string key: 42 becomes "42".
            if (sampleId != 0)
                dragSample (juce::String (sampleId), &source, {});
            else
                dragClipAsMidi (clipKey, &source, {});
        };
    };
    auto& view = parts.project.view();
    view.arrangementView().onDragClip = dragItem (view.arrangementView());
    view.sessionPage().onDragClip = dragItem (view.sessionPage());
}

void FileExport::connectTrackLanes()
{
    auto& lanes = parts.project.view().arrangementView();
    lanes.onTrackDragPrepare = [this, &lanes] (int lane)
    {
        juce::String error;
        dragTrackAsMidi (lane, &lanes, error, true);
    };
    lanes.onTrackDragOut = [this, &lanes] (int lane)
    {
        // Nobody reads this text here: as a source is given, prepareTrackMidi shows the error in a
        // dialog.
        juce::String error;
        dragTrackAsMidi (lane, &lanes, error, false);
    };
}

void FileExport::connectClipList()
{
    auto& clips = parts.project.view().clipsPage();
    clips.onDragClip = [this, &clips] (std::int64_t clipId)
    {
        dragClipAsMidi (clipId, &clips, [this, &clips, clipId] (const juce::String& text)
        {
            // The label lives in the shown rows; the next project load builds them afresh.
            const auto* details = parts.project.view().details();
            if (details == nullptr)
                return;
            // Works on a copy of the rows, so the label changes only in the list. An empty text
            // means that the file was written with nothing to report, and the row returns to its
            // usual label.
            auto rows = details->clipRows;
            for (auto& row : rows)
                if (row.clipId == clipId)
                    row.dragText = text.isNotEmpty() ? text : juce::translate ("Drag MIDI clip");
            clips.setClips (rows);
        });
    };
    clips.onSaveFiles = [this] (std::vector<std::int64_t> ids)
    {
        juce::StringArray keys;
        // The prefix tells saveItemsAsFiles what kind of item it gets: id 7 becomes "clip:7".
        for (const auto id : ids)
            keys.add ("clip:" + juce::String (id));
        saveItemsAsFiles (keys);
    };
}

void FileExport::connectSampleList()
{
    auto& samples = parts.project.view().samplesView();
    samples.onDragSample = [this, &samples] (const juce::String& key) { dragSample (key, &samples, {}); };
    samples.onSaveSamples = [this] (const std::vector<juce::String>& keys)
    {
        juce::StringArray items;
        for (const auto& key : keys)
            items.add ("sample:" + key);
        saveItemsAsFiles (items);
    };
}

void FileExport::connectPluginFiles()
{
    parts.project.view().pluginsPage().onShowFiles = [this] (const juce::StringArray& files)
    { revealFilesOrSayWhere (files, *revealer, &parts.owner); };
}

void FileExport::connectInstruments()
{
    auto& instruments = parts.project.view().instrumentsPage();
    instruments.onDragItem = [this, &instruments] (std::int64_t sampleId)
    {
        dragSample (juce::String (sampleId), &instruments, {});
    };
}

// Collects the notes, the tempo and the used expressions of the clip from the open project and has
// writeClipMidi write them. Every failure gives an unset file. If set, done gets the reason for a
// failure, or the notice of what was left out, which is empty when the clip fitted completely.
juce::File FileExport::clipMidiFile (std::int64_t clipId, const std::function<void (const juce::String&)>& done)
{
    const auto* details = parts.project.view().details();
    std::vector<SoundingNote> notes;
    std::int64_t length = 0;
    if (details == nullptr || !details->findClipNotes (clipId, notes, length) || notes.empty())
    {
        juce::Logger::writeToLog ("Clip | MIDI export | no sounding notes for clip " + juce::String (clipId));
        if (done)
            done (TRANS ("No sounding notes are stored for this clip"));
        return {};
    }
    // Without a known value the tempo stays unset, and the writer is told so instead of getting a
    // made-up number.
    const auto tempoValue = positiveNumber (parts.project.playback().players().commands.tempoText);
    const auto tempo = tempoValue.known ? std::optional<double> (tempoValue.value) : std::nullopt;
    // Three outcomes are kept apart: no analysis row, a row that failed (its own reason is passed
    // on) and a row with results. Clearing this up matters because "unknown" must not read as "the
    // clip uses no expressions"; clipFileNotice has separate lines for the two.
    auto expressions = KnownUsedExpressions::unknown (noAnalysisRowReason);
    if (const auto used = details->soundingNotesOf (clipId); used && used->ok)
        expressions = KnownUsedExpressions::of (UsedExpressions{used->items(), used->curves}, ValueOrigin::computed);
    else if (used)
        expressions = KnownUsedExpressions::unknown (used->reason);

    const auto result = writeClipMidi (details->clipName (clipId), clipId, notes, length, tempo, expressions, done);
    return result.error.isEmpty() ? result.file : juce::File();
}

// Writes the file into the "clips" folder under the data folder. A done that is set is called
// exactly once, before the return: with the error, or on success with the notice, which may be
// empty.
ClipMidiFileResult FileExport::writeClipMidi (const juce::String& clipName, std::int64_t clipId,
                                              const std::vector<SoundingNote>& notes, std::int64_t lengthTicks,
                                              std::optional<double> tempo, const KnownUsedExpressions& expressions,
                                              const std::function<void (const juce::String&)>& done)
{
    auto result = writeClipMidiFile (parts.store.dataFolder().getChildFile ("clips"), clipName, clipId,
                                     notes, lengthTicks, tempo, {}, expressions);
    if (result.error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Clip | MIDI export failed | " + result.error);
        // Cleared so that a caller who looks only at the file also sees the failure.
        result.file = juce::File();
        if (done)
            done (result.error);
        return result;
    }
    if (done)
        done (clipFileNotice (result));
    return result;
}

// The text reaches done before the drag starts, as clipMidiFile calls it directly. With a null
// source the file is written but nothing is dragged.
void FileExport::dragClipAsMidi (std::int64_t clipId, juce::Component* source,
                                 std::function<void (const juce::String&)> done)
{
    const auto file = clipMidiFile (clipId, done);
    if (file != juce::File() && source != nullptr)
        startFileDrag (file, *source);
}

// Finds where the sample lies through the player's sampleSources. A key that is not listed there
// gives an unset file without a call of done; a failed unpacking reports through unpackSample.
juce::File FileExport::sampleFile (const juce::String& key, const std::function<void (const juce::String&)>& done)
{
    const auto& sources = parts.project.playback().players().commands.sampleSources;
    const auto found = sources.find (key);
    if (found == sources.end())
        return {};
    const auto& source = found->second;
    const auto unpacked = unpackSample (source.projectFile, key.toStdString(), source.entryPath, source.plainFile, done);
    return unpacked.error.isEmpty() ? unpacked.file : juce::File();
}

// Unlike writeClipMidi, this calls done only on failure, so a caller must not wait for it as a
// sign of success.
UnpackedSample FileExport::unpackSample (const juce::File& projectFile, const std::string& sampleKey,
                                         const std::string& entryPath, bool plainFile,
                                         const std::function<void (const juce::String&)>& done)
{
    const auto unpacked = unpackProjectSample (parts.store.dataFolder().getChildFile ("samples"),
                                               projectFile, sampleKey, entryPath, plainFile, replaceFileIn);
    if (unpacked.error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Sample | " + juce::String::fromUTF8 (entryPath.c_str()) + " not unpacked | "
                                  + unpacked.error);
        if (done)
            done (unpacked.error);
    }
    return unpacked;
}

void FileExport::dragSample (const juce::String& key, juce::Component* source,
                             std::function<void (const juce::String&)> done)
{
    const auto file = sampleFile (key, done);
    if (file != juce::File() && source != nullptr)
        startFileDrag (file, *source);
}

// Handles both the press (prepareOnly) and the drag of a track. A lane of kind 1 is an audio track
// and goes to the background renderer; other lanes are written as MIDI on the spot, which is why
// their press has nothing to prepare. The reason for a lane that cannot be matched, or for a
// failed MIDI export, ends up in error.
juce::File FileExport::dragTrackAsMidi (int lane, juce::Component* source, juce::String& error, bool prepareOnly)
{
    error.clear();
    const auto* details = parts.project.view().details();
    const auto& tab = parts.logic.libraryTab();
    const auto& uid = parts.project.openProjectUid();
    auto& store = parts.store;
    std::int64_t projectId = 0;
    // The id stays 0 unless a project is loaded and its uid is in the library's map; the test for
    // projectId < 1 below then turns that into the error.
    if (const auto found = tab.uidToId().find (uid);
        parts.project.isProjectLoaded() && found != tab.uidToId().end())
        projectId = found->second;
    // The order matters: the range is tested before the list is indexed. With 3 entries, lane 3
    // stops at the size test and never reaches laneTrackDawIds[3].
    if (details == nullptr || lane < 0 || lane >= (int) details->laneTrackDawIds.size()
        || details->laneTrackDawIds[(size_t) lane].empty() || projectId < 1)
        error = TRANS ("The track could not be matched");

    // The drawn lanes are a second list that may differ in length from laneTrackDawIds, so the
    // range is tested again before its kind is read. A lane beyond its end takes the MIDI way.
    const auto& lanes = parts.project.view().arrangementView().data().lanes;
    if (error.isNotEmpty() || lane >= (int) lanes.size() || lanes[(size_t) lane].kind != 1)
    {
        // A press only prepares; a note track needs nothing and an unmatched one says nothing yet.
        if (prepareOnly)
            return {};
        juce::File file;
        // With an error already set the export is skipped, and the empty file goes on with the
        // text so that the dialog can show it.
        if (error.isEmpty())
            file = exportTrackMidiFile (store.reader(), projectId, uid, details->laneTrackDawIds[(size_t) lane],
                                        store.dataFolder().getChildFile ("tracks"), error);
        return prepareTrackMidi (file, error, source, TRANS ("The track could not be dragged"));
    }

    // An audio track is rendered in the background: the press starts it, a later gesture drags the file.
    if (audioDrags == nullptr)
        audioDrags = std::make_unique<AudioTrackDrag> (
            store, parts.project.view().arrangementView(),
            [this] (const juce::File& file, const juce::String& text, juce::Component* from, const juce::String& title)
            { return prepareTrackMidi (file, text, from, title); },
            [this] { return parts.ownDragActive; }, renderAudioTrackForDrag);
    TrackDragKey key;
    key.lane = lane;
    key.projectId = projectId;
    key.projectUid = uid;
    key.trackId = juce::String (details->laneTrackDawIds[(size_t) lane]);
    key.laneTitle = lanes[(size_t) lane].name;
    // A relative path leaves projectFile unset, because juce::File expects an absolute one.
    if (const auto path = tab.uidToPath().find (uid);
        path != tab.uidToPath().end() && juce::File::isAbsolutePath (path->second))
        key.projectFile = juce::File (path->second);
    return prepareOnly ? audioDrags->ensureRender (key, source) : audioDrags->dragTrack (key, source);
}

// The last step for MIDI and rendered audio tracks alike. With a null source nothing is shown or
// dragged: the caller gets the file as it came and has to read the error itself. Otherwise an
// error opens a dialog and gives an unset file, and an unset file without an error ends quietly.
juce::File FileExport::prepareTrackMidi (const juce::File& file, const juce::String& error, juce::Component* source,
                                          const juce::String& title)
{
    if (source == nullptr)
        return file;
    if (error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Track | MIDI file | " + error);
        DialogSetup description;
        description.title = title;
        description.message = error;
        description.confirmText = TRANS ("OK");
        SarnikDialog::show (&parts.owner, std::move (description), [] (int) {});
        return {};
    }
    if (file == juce::File())
        return {};
    // A drag that does not start is logged by startFileDrag; the file is ready all the same.
    startFileDrag (file, *source);
    return file;
}

// Starts a drag in one of two ways and tells whether one began. With a card and a pressed mouse
// the drag first runs inside the window, with the file's full path as its description, and
// offerDraggedFile can later hand it to the system. In all other cases the file goes to fileDrags
// at once.
bool FileExport::startFileDrag (const juce::File& file, juce::Component& source, const DragPreview* card)
{
    // A drag pressed inside the window carries its card until it leaves; tests' recording layers and
    // drags without a pressed mouse go the plain way.
    if (card != nullptr && dynamic_cast<SystemFileDragOut*> (fileDrags.get()) != nullptr
        && juce::DragAndDropContainer::findParentDragContainerFor (&source) == &parts.drags
        && juce::Desktop::getInstance().getDraggingMouseSource (0) != nullptr)
    {
        // Leaves before any state is touched, so the drag that is already running keeps its file
        // and its flags.
        if (parts.drags.isDragAndDropActive())
            return false;
        // The state is set before startDragging, so whatever the start calls back already finds
        // the file and the flag. If no drag comes about, clearWindowDrag takes it all back.
        parts.ownDragActive = true;
        windowDragFile = file;
        handedToSystem = false;
        parts.drags.startDragging (file.getFullPathName(), &source, studioDragPicture (*card), true);
        // startDragging returns nothing, so the container is asked whether a drag now runs.
        if (parts.drags.isDragAndDropActive())
            return true;
        clearWindowDrag();
        juce::Logger::writeToLog ("Drag | " + file.getFullPathName() + " | the drag did not start");
        return false;
    }

    // Our own drag must not count as a drop of files into the library while it lasts.
    parts.ownDragActive = true;
    // The system may report the end long after this method has returned. The flag is written only
    // while the owner component still exists.
    const juce::Component::SafePointer<juce::Component> owner (&parts.owner);
    const bool started = fileDrags->dragFiles ({file.getFullPathName()}, source, [owner, &dragging = parts.ownDragActive]
    {
        if (owner != nullptr)
            dragging = false;
    });
    if (!started)
    {
        // A drag that never began has no end to wait for, so the flag is taken back here; left
        // set, later drops would pass for our own drag.
        parts.ownDragActive = false;
        juce::Logger::writeToLog ("Drag | not started | " + file.getFullPathName());
    }
    return started;
}

// Turns the window's drag into one of the system by adding its file to files. The description must
// equal the path that startFileDrag gave, so drags of other things are refused. The test for an
// unset file comes first because its path is empty and would match an empty description.
bool FileExport::offerDraggedFile (const juce::String& description, juce::StringArray& files, bool& canMove)
{
    if (windowDragFile == juce::File() || description != windowDragFile.getFullPathName()
        || !windowDragFile.existsAsFile())
        return false;
    files.add (windowDragFile.getFullPathName());
    // The other program may only copy: a move would take the file out of the folder it was
    // prepared in.
    canMove = false;
    // From here on windowDragEnded leaves the state alone, and the watch clears it once the mouse
    // button is up.
    handedToSystem = true;
    systemDragWatch = std::make_unique<SystemDragWatch> (*this);
    return true;
}

// After the handover the end of the window's drag is not the end of the gesture: clearing now
// would drop ownDragActive while the system still carries the file.
void FileExport::windowDragEnded()
{
    if (!handedToSystem)
        clearWindowDrag();
}

// Resets the whole drag state, after a failed start, after a drag that ended inside the window, or
// from the watch. The watch moves into a shared_ptr because callAsync takes a std::function, whose
// content must be copyable, and a captured unique_ptr is not.
void FileExport::clearWindowDrag()
{
    windowDragFile = juce::File();
    handedToSystem = false;
    parts.ownDragActive = false;
    // The watch may be what calls here: it goes once its call has returned.
    if (systemDragWatch != nullptr)
        juce::MessageManager::callAsync ([watch = std::shared_ptr<SystemDragWatch> (std::move (systemDragWatch))] {});
}

// Works in two phases: first each key becomes a job and the first one gives the default name, then
// the jobs run when the user has chosen a place. Nothing is written or unpacked if the dialog is
// cancelled. For example "clip:7" and "sample:12" make two jobs and a folder dialog, "clip:7"
// alone a save dialog.
void FileExport::saveItemsAsFiles (const juce::StringArray& itemKeys)
{
    const auto* details = parts.project.view().details();
    std::vector<SaveItemJob> jobs;
    juce::String defaultName;
    for (const auto& item : itemKeys)
    {
        // Only the first colon separates, so a key may hold more of them: "sample:a:b" gives the
        // kind "sample" and the value "a:b". A kind that matches none of the branches adds no job.
        const auto kind = item.upToFirstOccurrenceOf (":", false, false);
        const auto value = item.fromFirstOccurrenceOf (":", false, false);
        // The jobs outlive this call, so each one checks that the owner still exists before it
        // uses this.
        const juce::Component::SafePointer<juce::Component> owner (&parts.owner);
        if (kind == "clip")
        {
            const auto clipId = value.getLargeIntValue();
            // The name of the first item is enough, as it is used only when a single file is
            // saved.
            if (jobs.empty())
                defaultName = (details != nullptr ? details->clipName (clipId) : juce::String ("clip")) + ".mid";
            jobs.push_back (
                [this, owner, clipId] { return owner != nullptr ? clipMidiFile (clipId, {}) : juce::File(); });
        }
        else if (kind == "sample")
        {
            if (jobs.empty() && details != nullptr)
                for (const auto& row : details->sampleRows)
                    if (row.key == value)
                    {
                        defaultName = row.name;
                        break;
                    }
            jobs.push_back ([this, owner, value] { return owner != nullptr ? sampleFile (value, {}) : juce::File(); });
        }
        else if (kind == "studio")
        {
            // A pattern as its MIDI file, a file tile as its sample; both read when the answer comes.
            const auto key = value.getLargeIntValue();
            // Without a studio the name stays empty, and the save dialog then opens on the folder
            // alone.
            if (jobs.empty())
                if (auto* studio = parts.studioController())
                    defaultName = studio->studioItemFileName (key);
            jobs.push_back ([this, owner, key]
            {
                // The controller is asked for again, because the studio may be gone by the time
                // the user answers.
                auto* studio = owner != nullptr ? parts.studioController() : nullptr;
                if (studio == nullptr)
                    return juce::File();
                // The sign of the key tells the two kinds apart: -3 is a file tile and goes to
                // dragStudioFile, 3 is a pattern and goes to studioClipMidi.
                if (key < 0)
                {
                    const auto prepared = studio->dragStudioFile (key, false);
                    return prepared.error.isEmpty() ? prepared.file : juce::File();
                }
                return studio->studioClipMidi (key).written.file;
            });
        }
    }
    if (jobs.empty())
        return;

    // Must be read before the jobs move into the callback below, which leaves the list empty.
    const bool folderMode = jobs.size() > 1;
    // If no absolute path is stored yet, the dialog starts in the data folder.
    const auto lastFolder = parts.logic.library.read (saveFolderKey);
    const auto start =
        juce::File::isAbsolutePath (lastFolder) ? juce::File (lastFolder) : parts.store.dataFolder();

    const juce::Component::SafePointer<juce::Component> owner (&parts.owner);
    auto chosen = [this, owner, jobs = std::move (jobs), folderMode] (const juce::Array<juce::File>& answer)
    {
        // A cancelled dialog gives an empty answer or an unset file; the remembered folder then
        // stays as it was.
        if (owner == nullptr || answer.isEmpty() || answer[0] == juce::File())
            return;
        const auto target = answer[0];
        std::vector<std::pair<juce::File, juce::String>> files;
        int unprepared = 0;
        for (const auto& job : jobs)
        {
            const auto file = job();
            // In a folder each file keeps its own name, while a single file takes the name typed
            // in the dialog. An item without a file is counted and does not stop the others.
            if (file.existsAsFile())
                files.emplace_back (file, folderMode ? file.getFileName() : target.getFileName());
            else
                ++unprepared;
        }
        const auto folder = folderMode ? target : target.getParentDirectory();
        parts.logic.library.write (saveFolderKey, folder.getFullPathName());
        // The copy knows only the prepared files, so its counts are corrected afterwards. With 5
        // jobs of which 1 gave no file and 4 were copied, failed goes from 0 to 1 and total
        // becomes 5, which reads "4 of 5 files saved".
        auto report = copyFilesToFolder (files, folder);
        report.failed += unprepared;
        report.total = (int) jobs.size();
        const auto notPrepared = juce::translate ("one or more items could not be prepared");
        for (int i = 0; i < unprepared; ++i)
            report.failures.emplace_back (juce::translate ("Unavailable item"), notPrepared);
        // A message from the copying itself is kept.
        if (unprepared > 0 && report.message.isEmpty())
            report.message = notPrepared;
        showSaveResult (report);
    };
    if (folderMode)
        parts.logic.shell.chooseFolderIn (TRANS ("Choose a folder for the files"), start, std::move (chosen));
    else
        parts.logic.shell.chooseFileToSave (
            TRANS ("Save as..."),
            // A clip named "a/b" must not propose a file in a subfolder.
            defaultName.isNotEmpty() ? start.getChildFile (safeSaveFileName (defaultName)) : start, std::move (chosen));
}

// Chooses between three boxes: all saved, some saved, none saved. Whenever at least one file was
// saved, the box also offers to show it.
void FileExport::showSaveResult (const SaveReport& report)
{
    juce::StringArray listed;
    // Lists at most 6 failures so that the box stays small: 8 failures give 6 lines and "and 2
    // more".
    for (std::size_t i = 0; i < report.failures.size() && i < 6; ++i)
        listed.add (report.failures[i].first + ": " + report.failures[i].second);
    if (report.failures.size() > 6)
        listed.add (TRANS ("and COUNT more").replace ("COUNT", juce::String ((int) report.failures.size() - 6)));
    const auto failureList = listed.joinIntoString ("\n");

    DialogSetup box;
    box.escapeCancels = true;
    box.confirmText = TRANS ("OK");
    const bool single = report.total == 1;
    if (report.saved > 0 && report.failed == 0)
    {
        box.statusIcon = 1;
        box.title = single ? TRANS ("File saved")
                           : TRANS ("COUNT files saved").replace ("COUNT", juce::String (report.saved));
        box.message = single ? TRANS ("Your file is ready.") + "\n"
                                   + report.folder.getFullPathName() + juce::File::getSeparatorString()
                                   + report.firstFile.getFileName()
                             : TRANS ("All files are in this folder:") + "\n" + report.folder.getFullPathName();
    }
    else if (report.saved > 0)
    {
        box.statusIcon = 2;
        box.title = TRANS ("COUNT of TOTAL files saved")
                        .replace ("COUNT", juce::String (report.saved))
                        .replace ("TOTAL", juce::String (report.total));
        box.message = TRANS ("Some files could not be saved:") + "\n" + failureList + "\n" + TRANS ("Saved to:") + " "
                      + report.folder.getFullPathName();
    }
    else
    {
        box.statusIcon = 3;
        box.title = single ? TRANS ("Could not save the file") : TRANS ("Could not save the files");
        // A single file needs no list with its name; the reason is the message and gets a capital
        // first letter, so "disk full" becomes "Disk full".
        if (single && !report.failures.empty())
        {
            const auto& reason = report.failures.front().second;
            box.message = upperCaseText (reason.substring (0, 1)) + reason.substring (1);
        }
        else
            box.message = TRANS ("Some files could not be saved:") + (single ? juce::String() : "\n" + failureList);
    }
    // The confirm button now opens the place of the files and OK moves to the cancel button, so
    // result 1 below means "show me".
    if (report.saved > 0)
    {
        box.confirmText = revealInFileBrowserLabel();
        box.cancelText = TRANS ("OK");
    }
    juce::Logger::writeToLog ("Save | " + box.title + " | " + report.folder.getFullPathName());
    // Must come before the box is moved into the dialog.
    lastSaveBox = box.title + "\n" + box.message;

    const juce::Component::SafePointer<juce::Component> owner (&parts.owner);
    // Copies, because the report is only a reference and is gone when the user answers.
    const auto first = report.firstFile;
    const auto folder = report.folder;
    const bool showFirst = report.total == 1;
    const bool saved = report.saved > 0;
    SarnikDialog::show (&parts.owner, std::move (box), [this, owner, first, folder, showFirst, saved] (int result)
    {
        // If nothing was saved, result 1 is the plain OK button, so saved is tested as well.
        if (owner == nullptr || !saved || result != 1)
            return;
        // This follows the number of items asked for, not of those saved: one item is shown as a
        // file, while 1 saved of 3 opens the folder.
        if (showFirst)
            revealOrSayWhere (parts.logic.shell, owner.getComponent(), first);
        else
            openOrSayWhere (parts.logic.shell, owner.getComponent(), folder, revealInFileBrowserLabel());
    });
}
} // namespace sarnik
