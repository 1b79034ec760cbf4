#pragma once

// Tracks, clips and samples of the open project as files: dragged out of the
// window, saved through "Save as..." (one item) or into a chosen folder
// (several) with a box that tells the outcome, and the plugins tab's files shown
// in the file browser.

#include "App/FilterStudio/StudioDragPreview.h"
#include "Core/Export/ClipMidiFile.h"
#include "Core/Export/SavedFiles.h"
#include "Core/Media/SampleUnpacking.h"
#include "Window/AudioTrackDrag.h"
#include "Window/FileDragOut.h"
#include "Window/FileReveal.h"
#include "Window/OpenProject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace sarnik
{
class FilterStudioController;
class LibraryStore;
class MainContentController;

class FileExport
{
public:
    /** What the file exports reach around them. */
    struct Parts
    {
        /** Where the result boxes open. */
        juce::Component& owner;
        LibraryStore& store;
        MainContentController& logic;
        OpenProject& project;
        /** The window's drags with a card start here. */
        juce::DragAndDropContainer& drags;
        /** Set around the drags of files the program starts itself. */
        bool& ownDragActive;
        /** None before it is made and once it has gone. */
        std::function<FilterStudioController*()> studioController;
    };

    /** Connects the drags and saves of the detail view's lanes, tiles and lists. */
    explicit FileExport (Parts parts);
    ~FileExport();

    /** Writes the clip's MIDI file and drags it from the source; the notice text goes to done. */
    void dragClipAsMidi (std::int64_t clipId, juce::Component* source, std::function<void (const juce::String&)> done);
    /** Drags the open project's sample of the key out as a file; an unknown key does nothing. */
    void dragSample (const juce::String& key, juce::Component* source, std::function<void (const juce::String&)> done);
    /** Writes the note lane's stored track as a MIDI file into the "tracks" folder and drags it from the
        source; with prepareOnly nothing happens for a note lane. The file, or empty with the error text set. */
    juce::File dragTrackAsMidi (int lane, juce::Component* source, juce::String& error, bool prepareOnly);
    /** Saves items ("clip:" id, "sample:" key, or "studio:" and a filter studio tile's key) as files:
        one through "Save as...", several into a folder. */
    void saveItemsAsFiles (const juce::StringArray& itemKeys);
    /** Writes the notes as the clip's MIDI file into the "clips" folder. A failure is logged and its
        text goes to done; a success gives done the file's notices, empty when none applies. */
    ClipMidiFileResult writeClipMidi (const juce::String& clipName, std::int64_t clipId,
                                      const std::vector<SoundingNote>& notes, std::int64_t lengthTicks,
                                      std::optional<double> tempo, const KnownUsedExpressions& expressions,
                                      const std::function<void (const juce::String&)>& done);
    /** The sample as a file, unpacked into the "samples" folder when it lies in an archive; a
        failure is logged and its text goes to done. */
    UnpackedSample unpackSample (const juce::File& projectFile, const std::string& sampleKey,
                                 const std::string& entryPath, bool plainFile,
                                 const std::function<void (const juce::String&)>& done);
    /** Starts the drag of the file from the source. With a card, a drag that starts inside the
        window shows the card's picture and hands the file to the system when it leaves the window. */
    bool startFileDrag (const juce::File& file, juce::Component& source, const DragPreview* card = nullptr);
    /** The window's own drag is leaving it: the file it carries, copied and never moved; false when
        none of the window's file drags runs or its file is gone. */
    bool offerDraggedFile (const juce::String& description, juce::StringArray& files, bool& canMove);
    /** The window's own drag has ended inside the window or gone on as the system's. */
    void windowDragEnded();
    /** The lanes are built afresh: renders of the old ones no longer hold. */
    void cancelAudioDrags();

    /** The layer the file drags go through; tests put a recording one. */
    void setFileDragOut (std::unique_ptr<FileDragOut> layer) { fileDrags = std::move (layer); }
    /** The layer revealed files go through; tests put a recording one. */
    void setFileRevealer (std::unique_ptr<FileRevealer> layer) { revealer = std::move (layer); }
    /** The title and text of the last save result box, for tests. */
    const juce::String& lastSaveResult() const { return lastSaveBox; }
    /** The renders of audio tracks for dragging; none before the first press or drag of an audio lane. */
    AudioTrackDrag* audioTrackDrag() const { return audioDrags.get(); }
    /** Drags a prepared track file out of source, or shows the error under the title; the file,
        or none when there is nothing to drag. */
    juce::File prepareTrackMidi (const juce::File& file, const juce::String& error, juce::Component* source,
                                 const juce::String& title);

private:
    void connectTiles();
    void connectTrackLanes();
    void connectClipList();
    void connectSampleList();
    void connectPluginFiles();
    void connectInstruments();
    juce::File clipMidiFile (std::int64_t clipId, const std::function<void (const juce::String&)>& done);
    juce::File sampleFile (const juce::String& key, const std::function<void (const juce::String&)>& done);
    void clearWindowDrag();
    void showSaveResult (const SaveReport& report);

    Parts parts;
    std::unique_ptr<FileDragOut> fileDrags = std::make_unique<SystemFileDragOut>();
    std::unique_ptr<FileRevealer> revealer;
    juce::String lastSaveBox;
    /** The file of the window's own drag with a card, while it runs. */
    juce::File windowDragFile;
    /** That drag left the window; it ends when no mouse button is held any more. */
    bool handedToSystem = false;
    class SystemDragWatch;
    std::unique_ptr<SystemDragWatch> systemDragWatch;
    // Made by the first audio-lane press; it sets states on the arrangement view, so it goes first.
    std::unique_ptr<AudioTrackDrag> audioDrags;
};
} // namespace sarnik
