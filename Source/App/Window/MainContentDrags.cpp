// Tracks, clips and samples of the open project dragged out of the window as
// files, saved as files through "Save as..." or into a chosen folder, and shown
// in the file browser.

#include "App/Window/MainContent.h"
#include "Core/Media/SampleUnpacking.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Export/ClipMidiFile.h"
#include "Core/Export/TrackMidiExport.h"
#include "UI/Controls/SarnikDialog.h"

namespace sarnik
{
namespace
{
// Translates the whole phrase first and puts the number in afterwards, so the text looked up stays
// the same for every count. With 3 the plural phrase is taken and COUNT becomes "3"; 0 takes the
// plural as well.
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
    // Two counters share one line: 2 values left out and 1 curve not mapped are told as 3. The
    // line appears only when the sum is above zero.
    if (const auto leftOut = result.curveValuesLeftOut + result.curvesNotMapped; leftOut > 0)
        lines.add (countText ("Curve values left out of the MIDI file: COUNT", "Curve values left out of the MIDI file: COUNT",
                              leftOut));
    if (result.notesWithExpressions > 0)
        lines.add (countText ("Notes with per-note expressions that do not fit the MIDI file: COUNT",
                              "Notes with per-note expressions that do not fit the MIDI file: COUNT",
                              result.notesWithExpressions));
    if (result.curvesUnknown > 0)
        lines.add (juce::translate ("Channel curves are unknown and were not added to the MIDI file"));
    return lines.joinIntoString ("\n");
}
} // namespace

// Hands the pages of the detail view their drag and save handlers. The handlers keep this and
// plain references to the pages, so they hold only while that view lives; another view would have
// to be wired again.
void MainContent::wireDrags()
{
    auto& view = *detailView;
    // Builds one handler for both the arrangement and the session page, bound to the component the
    // drag starts from. A sample id other than 0 wins over the clip: (12, 7) drags sample "7",
    // (12, 0) drags clip 12 as MIDI. The empty callback means that a failure here goes to the log
    // and not to the page.
    const auto dragItem = [this] (juce::Component& source)
    {
        return [this, &source] (std::int64_t clipKey, std::int64_t sampleId)
        {
            if (sampleId != 0)
                dragSample (juce::String (sampleId), &source, {});
            else
                dragClipAsMidi (clipKey, &source, {});
        };
    };
    view.arrangementView().onDragClip = dragItem (view.arrangementView());
    auto& lanes = view.arrangementView();
    // Prepare and drag-out go through the same method and differ only in the last argument. The
    // error text is dropped here because prepareTrackMidi has already shown it in a dialog when
    // there is a source component.
    lanes.onTrackDragPrepare = [this, &lanes] (int lane)
    {
        juce::String error;
        dragTrackAsMidi (lane, &lanes, error, true);
    };
    lanes.onTrackDragOut = [this, &lanes] (int lane)
    {
        juce::String error;
        dragTrackAsMidi (lane, &lanes, error, false);
    };
    view.sessionPage().onDragClip = dragItem (view.sessionPage());

    auto& clips = view.clipsPage();
    clips.onDragClip = [this, &clips] (std::int64_t clipId)
    {
        // The text arrives before the drag starts: an error, a notice about what the file lacks,
        // or nothing. Nothing means a complete file, and the row then gets its ordinary caption
        // back.
        dragClipAsMidi (clipId, &clips, [this, &clips, clipId] (const juce::String& text)
        {
            // The label lives in the shown rows; the next project load builds them afresh.
            const auto* details = detailView->details();
            if (details == nullptr)
                return;
            // The model is shared and const, so the caption is changed in a copy of its rows. The
            // copy starts from the model on each call, so a text set earlier for another clip is
            // not carried over.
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
        // The prefix tells saveItemsAsFiles which kind of item the key names. Samples get
        // "sample:" in the same way, and one list may mix both.
        for (const auto id : ids)
            keys.add ("clip:" + juce::String (id));
        saveItemsAsFiles (keys);
    };

    auto& samples = view.samplesView();
    samples.onDragSample = [this, &samples] (const juce::String& key) { dragSample (key, &samples, {}); };
    samples.onSaveSamples = [this] (const std::vector<juce::String>& keys)
    {
        juce::StringArray items;
        for (const auto& key : keys)
            items.add ("sample:" + key);
        saveItemsAsFiles (items);
    };
    view.pluginsPage().onShowFiles = [this] (const juce::StringArray& files) { revealFiles (files, *revealer); };

    auto& instruments = view.instrumentsPage();
    // The page reports a number, while sampleFile looks samples up by text, hence the conversion.
    instruments.onDragItem = [this, &instruments] (std::int64_t sampleId)
    {
        dragSample (juce::String (sampleId), &instruments, {});
    };
}

// Writes the clip's sounding notes to a MIDI file in the "clips" data folder and returns it, or an
// unset file on failure. When done is set it is called once on each way out: with the reason on
// failure, with the possibly empty notice on success. Drags and saves both come through here.
juce::File MainContent::clipMidiFile (std::int64_t clipId, const std::function<void (const juce::String&)>& done)
{
    const auto* details = detailView->details();
    std::vector<SoundingNote> notes;
    std::int64_t length = 0;
    if (details == nullptr || !details->findClipNotes (clipId, notes, length) || notes.empty())
    {
        juce::Logger::writeToLog ("Clip | MIDI export | no sounding notes for clip " + juce::String (clipId));
        if (done)
            done (TRANS ("No sounding notes are stored for this clip"));
        return {};
    }
    // The tempo is kept as text. If it does not yield a known positive number the writer gets no
    // tempo at all, rather than a made-up one.
    const auto tempoValue = positiveNumber (players->players().commands.tempoText);
    const auto tempo = tempoValue.known ? std::optional<double> (tempoValue.value) : std::nullopt;
    // Keeps "not known" apart from "none used". Without an analysis row the general reason stands,
    // a row that is not ok passes on its own reason, and only an ok row counts as known, even when
    // its lists are empty.
    auto expressions = KnownUsedExpressions::unknown (noAnalysisRowReason);
    if (const auto used = details->soundingNotesOf (clipId); used && used->ok)
        expressions = KnownUsedExpressions::of (UsedExpressions{used->items(), used->curves}, ValueOrigin::computed);
    else if (used)
        expressions = KnownUsedExpressions::unknown (used->reason);

    const auto result = writeClipMidiFile (store.dataFolder().getChildFile ("clips"), details->clipName (clipId), clipId,
                                           notes, length, tempo, {}, expressions);
    if (result.error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Clip | MIDI export failed | " + result.error);
        if (done)
            done (result.error);
        return {};
    }
    if (done)
        done (clipFileNotice (result));
    return result.file;
}

// The file is finished, and done has been called, before the drag begins. With a null source the
// file is still written but nothing is dragged.
void MainContent::dragClipAsMidi (std::int64_t clipId, juce::Component* source, std::function<void (const juce::String&)> done)
{
    const auto file = clipMidiFile (clipId, done);
    if (file != juce::File() && source != nullptr)
        startFileDrag (file, *source);
}

// Unpacks the sample into the "samples" data folder and returns the file. A key that is not among
// the loaded project's sources gives an unset file without a log line or a call to done; a failed
// unpacking does both.
juce::File MainContent::sampleFile (const juce::String& key, const std::function<void (const juce::String&)>& done)
{
    const auto& sources = players->players().commands.sampleSources;
    const auto found = sources.find (key);
    if (found == sources.end())
        return {};
    const auto& source = found->second;
    const auto unpacked = unpackProjectSample (store.dataFolder().getChildFile ("samples"), source.projectFile,
                                               key.toStdString(), source.entryPath, source.plainFile, replaceFileIn);
    if (unpacked.error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Sample | " + juce::String (source.entryPath) + " not unpacked | " + unpacked.error);
        if (done)
            done (unpacked.error);
        return {};
    }
    return unpacked.file;
}

void MainContent::dragSample (const juce::String& key, juce::Component* source, std::function<void (const juce::String&)> done)
{
    const auto file = sampleFile (key, done);
    if (file != juce::File() && source != nullptr)
        startFileDrag (file, *source);
}

// Returns the track's file, or an unset one when there is none yet or it failed. Lanes of kind 1
// go to the background renderer, the others are exported as MIDI at once. With prepareOnly nothing
// is dragged.
juce::File MainContent::dragTrackAsMidi (int lane, juce::Component* source, juce::String& error, bool prepareOnly)
{
    error.clear();
    const auto* details = detailView->details();
    std::int64_t projectId = 0;
    // projectId stays 0 unless a project is loaded and its uid is in the library, and the check
    // below takes any id under 1 as unmatched.
    if (const auto found = libraryTab().uidToId().find (openUid); projectLoaded && found != libraryTab().uidToId().end())
        projectId = found->second;
    // The order matters: the null and range tests must come before the lane is used as an index,
    // and || stops at the first that is true.
    if (details == nullptr || lane < 0 || lane >= (int) details->laneTrackDawIds.size()
        || details->laneTrackDawIds[(size_t) lane].empty() || projectId < 1)
        error = TRANS ("The track could not be matched");

    // These lanes come from the view, not from the id list checked above, so their size is tested
    // separately. The error test stands first because a negative lane has already set it and so
    // never reaches the index.
    const auto& lanes = detailView->arrangementView().data().lanes;
    if (error.isNotEmpty() || lane >= (int) lanes.size() || lanes[(size_t) lane].kind != 1)
    {
        // A press only prepares; a note track needs nothing and an unmatched one says nothing yet.
        if (prepareOnly)
            return {};
        juce::File file;
        // The export runs only for a matched track. Either way prepareTrackMidi follows, which
        // shows the error or starts the drag.
        if (error.isEmpty())
            file = exportTrackMidiFile (store.reader(), projectId, openUid, details->laneTrackDawIds[(size_t) lane],
                                        store.dataFolder().getChildFile ("tracks"), error);
        return prepareTrackMidi (file, error, source, TRANS ("The track could not be dragged"));
    }

    // An audio track is rendered in the background: the press starts it, a later gesture drags the file.
    if (audioDrags == nullptr)
        audioDrags = std::make_unique<AudioTrackDrag> (
            store, detailView->arrangementView(),
            [this] (const juce::File& file, const juce::String& text, juce::Component* from, const juce::String& title)
            { return prepareTrackMidi (file, text, from, title); },
            [this] { return ownDragActive; }, renderAudioTrackForDrag);
    // Describes the wanted render by project, track and lane. On this route the error argument
    // stays empty, since the renderer reports through the callback given above, which ends in
    // prepareTrackMidi.
    TrackDragKey key;
    key.lane = lane;
    key.projectId = projectId;
    key.projectUid = openUid;
    key.trackId = juce::String (details->laneTrackDawIds[(size_t) lane]);
    key.laneTitle = lanes[(size_t) lane].name;
    // juce::File expects an absolute path, so a project without one leaves projectFile unset.
    if (const auto path = libraryTab().uidToPath().find (openUid);
        path != libraryTab().uidToPath().end() && juce::File::isAbsolutePath (path->second))
        key.projectFile = juce::File (path->second);
    return prepareOnly ? audioDrags->ensureRender (key, source) : audioDrags->dragTrack (key, source);
}

// Last step for both MIDI and rendered tracks. A null source returns the file at once with no
// dialog and no drag, even when there is an error, which the caller must then read for itself.
juce::File MainContent::prepareTrackMidi (const juce::File& file, const juce::String& error, juce::Component* source,
                                          const juce::String& title)
{
    if (source == nullptr)
        return file;
    if (error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Track | MIDI file | " + error);
        DialogSpec description;
        description.title = title;
        description.message = error;
        description.confirmText = TRANS ("OK");
        SarnikDialog::show (this, std::move (description), [] (int) {});
        return {};
    }
    if (file == juce::File())
        return {};
    // A drag that does not start is logged by startFileDrag; the file is ready all the same.
    startFileDrag (file, *source);
    return file;
}

bool MainContent::startFileDrag (const juce::File& file, juce::Component& source)
{
    // Our own drag must not count as a drop of files into the library while it lasts.
    ownDragActive = true;
    // The drag can end after the window is gone, so the end callback holds a SafePointer. The flag
    // is lowered in two places: here when a drag ends, and below when none started.
    const SafePointer<MainContent> owner (this);
    const bool started = fileDrags->dragFiles ({file.getFullPathName()}, source, [owner]
    {
        if (owner != nullptr)
            owner->ownDragActive = false;
    });
    if (!started)
    {
        ownDragActive = false;
        juce::Logger::writeToLog ("Drag | not started | " + file.getFullPathName());
    }
    return started;
}
} // namespace sarnik
