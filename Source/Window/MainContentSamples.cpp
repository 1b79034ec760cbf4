// The main content's side of missing samples: the samples tab's events, the
// locate box with its search of the sample folders, the file dialog, and the
// sample choices (saved, forgotten, undone) with the re-read of the projects
// they touch. The box lives in a call-out box that may outlive the content:
// its handlers hold weak references, and the content clears them and
// dismisses the box before it goes.

#include "Window/MainContent.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/SamplePathTexts.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Update/Samples/SampleChoiceApply.h"
#include "Core/Update/Samples/SampleChoiceLookup.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** The stored choice with the id; none when it is not stored or the choices cannot be read. */
std::optional<SampleChoice> loadSampleChoice (SarnikDatabase& db, std::int64_t id)
{
    std::vector<SampleChoice> all;
    // Reads the whole list and searches it for the id. A read error is logged and then looks to
    // the caller just like an id that is not stored.
    const auto error = queryAllSampleChoices (db, all);
    if (error.isNotEmpty())
    {
        log ("Sample choice | choices not readable | " + error);
        return std::nullopt;
    }
    for (const auto& choice : all)
        if (choice.id == id)
            return choice;
    return std::nullopt;
}

/** The audio formats the platform reads as a file pattern list. */
juce::String audioFilePatterns()
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return formats.getWildcardForAllFormats();
}

// Judges by the extension alone; the file is not opened and need not exist. "kick.wav" passes,
// "notes.txt" does not.
bool isAudioFileName (const juce::String& path)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return formats.findFormatForFileExtension (juce::File (path).getFileExtension()) != nullptr;
}

LocateCandidate candidateRow (const SampleFolderIndex::Candidate& found)
{
    const juce::File file (utf8 (found.path));
    LocateCandidate row;
    row.fileName = file.getFileName();
    row.folder = file.getParentDirectory().getFullPathName();
    // Only a negative size means unknown, so an empty file still shows its 0 bytes. For the date,
    // zero counts as unknown too.
    row.sizeText = found.size < 0 ? TRANS ("unknown") : juce::File::descriptionOfSizeInBytes (found.size);
    // The flags give date and time without seconds, on the 24-hour clock.
    row.dateText = found.modified <= 0 ? TRANS ("unknown") : juce::Time (found.modified).toString (true, true, false, true);
    return row;
}
} // namespace

// Carries a missing sample from the samples tab's event to a saved choice. Opening the box starts
// a folder search whose finds fill the box and candidatePaths; a picked row or a file from the
// dialog ends in saveSampleChoice, which hands over to choices. As host and result bar of choices,
// the class starts the project reads they ask for and shows their messages. When such a read ends,
// requestEnded reloads the project, and projectShown then brings up the result.
class MainContent::SampleLocating : private SampleChoiceApply::Host, private SampleChoiceApply::ResultBar
{
public:
    // The view is wired in the body, when all members exist, because its handlers hold a plain
    // pointer to this object.
    explicit SampleLocating (MainContent& c) : content (c), choices (c.store, *this, *this) { wireSamplesView(); }

    // The box loses its handlers and is closed while the members those handlers use are still
    // there.
    ~SampleLocating() override
    {
        closeBox();
        candidateLookup.reset();
    }

    SamplesView& view() { return content.detailView->samplesView(); }
    // Null when no box is open, and also once the call-out has deleted its box, because the
    // pointer follows the component's life.
    SampleLocateBox* box() { return locateBox.getComponent(); }
    SampleChoiceApply& apply() { return choices; }

    // The result points into the details shown now and may go when they are replaced. Handlers
    // therefore keep the key and look the sample up again each time.
    const DetailSample* sampleOf (const juce::String& key) const
    {
        const auto* details = content.detailView->details();
        return details != nullptr ? details->sampleByKey (key) : nullptr;
    }

    void wireSamplesView()
    {
        auto& samples = view();
        samples.onLocate = [this] (const juce::String& key) { openSampleLocateBox (key); };
        samples.onChooseFile = [this] (const juce::String& key) { locateSampleDialog (key); };
        // The path is brought into the same slash form as one from the file dialog, so both ways
        // of choosing a file save alike.
        samples.onUseFile = [this] (const juce::String& key, const juce::String& path)
        { saveSampleChoice (key, utf8 (toSlashPath (path))); };
        samples.onCanUseFile = [] (const juce::String& path) { return isAudioFileName (path); };
        samples.onForgetChoice = [this] (const juce::String& key) { forgetSampleChoice (key); };
        samples.onRevealSample = [this] (const juce::String& key)
        {
            // A missing sample has no file to reveal, so the request is dropped.
            if (const auto* sample = sampleOf (key); sample != nullptr && ! sample->missing)
                content.controller.shell.revealInFileBrowser (juce::File (utf8 (sample->path)));
        };
        samples.onCopyOriginalPath = [this] (const juce::String& key)
        {
            // Prefers the path the sample is looked up by; the current path is used only when no
            // lookup path is recorded.
            if (const auto* sample = sampleOf (key))
                juce::SystemClipboard::copyTextToClipboard (utf8 (sample->lookupPath.empty() ? sample->path : sample->lookupPath));
        };
        // Restored before the handler below is installed, so a change event raised by restoring is
        // not written straight back. With nothing stored the columns stay as they are.
        const auto columns = content.controller.library.read ("samples_table_header");
        if (columns.isNotEmpty())
            samples.restoreColumns (columns);
        samples.onColumnStateChanged = [this] (const juce::String& state)
        { content.controller.library.write ("samples_table_header", state); };
        samples.setMotionWaves (content.controller.interfaceOptions().motionWaves);
        samples.onUndoChoice = [this] { choices.undoSampleChoice(); };
        samples.onChoiceBarClosed = [this] { choices.dropUndo(); };
    }

    // Opens the box for a sample that is missing and has a lookup path, since a choice could not
    // be tied to anything without one. Other keys are only logged.
    void openSampleLocateBox (const juce::String& key)
    {
        const auto* sample = sampleOf (key);
        if (sample == nullptr || ! sample->missing || sample->lookupPath.empty())
        {
            log ("Sample locate | not locatable | " + key);
            return;
        }
        const auto folders = content.port.sampleFolders();
        LocateRequest request;
        request.sampleName = utf8 (sample->fileName);
        request.expectedPath = utf8 (sample->path);
        // Without sample folders the box still opens, for choosing a file by hand, but it shows no
        // search and none is started below.
        request.searching = request.hasSampleFolders = ! folders.isEmpty();
        // The notice appears only if the earlier choice can still be read from the store. PATH is
        // replaced after translation, so each language can place it freely.
        if (sample->hasChoice && sample->choiceId != 0 && content.store.isOpen())
            if (const auto earlier = loadSampleChoice (content.store.reader(), sample->choiceId))
                request.notice = TRANS ("Your choice was at PATH, the file is no longer there.")
                                     .replace ("PATH", utf8 (earlier->chosenPath));
        // Taken as copies before the box is shown, because the search outlives this call and must
        // not depend on the sample pointer.
        const auto lookupPath = utf8 (sample->lookupPath);
        const auto lookupSize = parseIdText (utf8 (sample->lookupSize));

        // closeBox removes the old box's events, so its onClosed will not drop the old search. It
        // is dropped here, along with the paths that belonged to the old rows.
        candidateLookup.reset();
        candidatePaths.clear();
        closeBox();
        auto* shown = view().showLocateBox (key, std::move (request));
        locateBox = shown;
        if (shown == nullptr)
        {
            log ("Sample locate | no box | " + key);
            return;
        }
        log ("Sample locate | open | " + key);

        connectBox (key, *shown);
        if (folders.isEmpty())
            return;
        juce::WeakReference<SampleLocating> self (this);
        // The search function works on its own copies and does not touch this object. Only the
        // function it returns does, after checking that the weak reference still holds, so a
        // result arriving late is ignored.
        candidateLookup = std::make_unique<SampleChoiceLookup> (
            [self, folders, lookupPath, lookupSize] (const std::function<bool()>& shouldStop) -> SampleChoiceLookup::Result
            {
                SampleFolderIndex index (folders, shouldStop);
                auto found = index.findByName (lookupPath, lookupSize);
                return [self, found = std::move (found)]
                {
                    if (auto* owner = self.get())
                        owner->showLocateCandidates (found);
                };
            });
    }

    /** Installs the box's handlers; each holds a weak reference and does nothing once this is gone. */
    void connectBox (const juce::String& key, SampleLocateBox& box)
    {
        // Set here as well because connectSampleLocateBox can bring a box that openSampleLocateBox
        // did not show.
        locateBox = &box;
        juce::WeakReference<SampleLocating> self (this);
        box.onListen = [self] (int index)
        {
            // The index is a row of the box and has to exist in candidatePaths: with three paths 0
            // to 2 are accepted, while -1 and 3 do nothing. The "locate:" prefix forms the key
            // that highlightPlaying compares later.
            if (auto* owner = self.get(); owner != nullptr && index >= 0 && index < (int) owner->candidatePaths.size())
                if (owner->content.onListenToFile)
                    owner->content.onListenToFile ("locate:" + owner->candidatePaths[(size_t) index]);
        };
        box.onUseFile = [self, key] (int index)
        {
            if (auto* owner = self.get(); owner != nullptr && index >= 0 && index < (int) owner->candidatePaths.size())
                owner->saveSampleChoice (key, owner->candidatePaths[(size_t) index]);
        };
        box.onChooseFile = [self, key]
        {
            if (auto* owner = self.get())
                owner->locateSampleDialog (key);
        };
        box.onClosed = [self]
        {
            if (auto* owner = self.get())
            {
                // A closed box has no use for further finds, so its search goes with it.
                owner->candidateLookup.reset();
                owner->locateBox = nullptr;
            }
        };
    }

    // Replaces the earlier finds as a whole. Each candidate adds one row and one path in the same
    // pass, so row i of the box belongs to candidatePaths[i]; the box's handlers rely on this.
    // Finds that arrive after the box has gone are dropped.
    void showLocateCandidates (const SampleFolderIndex::Candidates& found)
    {
        auto* shown = box();
        if (shown == nullptr)
            return;
        candidatePaths.clear();
        std::vector<LocateCandidate> rows;
        for (const auto& candidate : found.list)
        {
            rows.push_back (candidateRow (candidate));
            candidatePaths.push_back (utf8 (candidate.path));
        }
        // The second argument is true when the search did not get through everything, so the list
        // may lack matches.
        shown->setCandidates (std::move (rows), ! found.complete);
    }

    void highlightPlaying (const juce::String& playingKey)
    {
        auto* shown = box();
        if (shown == nullptr)
            return;
        // -1 stands for no playing row and also clears an earlier highlight. With the paths a.wav
        // and b.wav, the key "locate:b.wav" gives 1, and a key without the prefix gives -1.
        int index = -1;
        for (int i = 0; i < (int) candidatePaths.size(); ++i)
            if ("locate:" + candidatePaths[(size_t) i] == playingKey)
                index = i;
        shown->setPlayingRow (index);
    }

    void locateSampleDialog (const juce::String& key)
    {
        const auto* sample = sampleOf (key);
        if (sample == nullptr)
            return;
        // A search still running is given up once the user goes to pick the file by hand.
        candidateLookup.reset();
        const auto title = TRANS ("Locate SAMPLE").replace ("SAMPLE", utf8 (sample->fileName));
        juce::WeakReference<SampleLocating> self (this);
        content.controller.shell.chooseFileToOpenIn (title, audioFilePatterns(), dialogFolder(),
                                                   [self, key] (const juce::Array<juce::File>& chosen)
                                                   {
                                                       // The dialog answers later, when this object may be
                                                       // gone. A cancelled dialog gives an empty list, and
                                                       // a name that is not an existing file is ignored as
                                                       // well.
                                                       auto* owner = self.get();
                                                       if (owner == nullptr || chosen.isEmpty() || ! chosen[0].existsAsFile())
                                                           return;
                                                       owner->saveSampleChoice (key, utf8 (toSlashPath (chosen[0])));
                                                   });
    }

    /** Where the file dialog opens: the folder of the last chosen file, else the open project's. */
    juce::File dialogFolder() const
    {
        // The remembered folder is used only while it still exists. After that comes the open
        // project's folder, and an empty File if its path is not known.
        const auto last = lastChosenSampleFile.getParentDirectory();
        if (lastChosenSampleFile != juce::File() && last.isDirectory())
            return last;
        const auto& paths = content.libraryTab().uidToPath();
        const auto project = paths.find (content.openUid);
        return project != paths.end() ? juce::File (project->second).getParentDirectory() : juce::File();
    }

    // All ways of choosing a file end here. The sample, the open project's id and path and an open
    // store are checked afresh, because the project may have changed while the box or dialog was
    // open; if one is lacking, nothing is saved.
    void saveSampleChoice (const juce::String& key, const juce::String& chosenPath)
    {
        const auto* sample = sampleOf (key);
        const auto& tab = content.libraryTab();
        const auto id = tab.uidToId().find (content.openUid);
        const auto path = tab.uidToPath().find (content.openUid);
        if (sample == nullptr || id == tab.uidToId().end() || path == tab.uidToPath().end() || ! content.store.isOpen())
            return;

        SampleChoice triple;
        // A missing sample supplies its own scope, path and size as the lookup. One without a
        // lookup path cannot be matched again, so it is refused.
        if (sample->missing)
        {
            if (sample->lookupPath.empty())
                return;
            triple.scope = sample->lookupScope;
            triple.lookupPath = sample->lookupPath;
            triple.lookupSize = sample->lookupSize;
        }
        else
        {
            // Found through an earlier choice: the new file takes that choice's place.
            const auto earlier = sample->choiceId != 0 ? loadSampleChoice (content.store.reader(), sample->choiceId)
                                                       : std::nullopt;
            // Without the earlier choice there is no lookup to attach the new file to, so the
            // sample keeps what it has.
            if (! earlier.has_value())
                return;
            triple = *earlier;
        }
        // Remembered only after every check has passed, so a refused choice does not move the
        // folder where the dialog opens next.
        lastChosenSampleFile = juce::File (chosenPath);
        choices.saveSampleChoice (id->second, juce::File (path->second), utf8 (sample->fileName), triple, chosenPath);
    }

    void forgetSampleChoice (const juce::String& key)
    {
        const auto* sample = sampleOf (key);
        if (sample == nullptr || sample->choiceId == 0)
            return;
        // The choice is put together from the shown row's lookup values, so forgetting needs no
        // read of the stored choices.
        SampleChoice rebuilt;
        rebuilt.id = sample->choiceId;
        rebuilt.scope = sample->lookupScope;
        rebuilt.lookupPath = sample->lookupPath;
        rebuilt.lookupSize = sample->lookupSize;
        choices.forgetSampleChoice (sample->choiceId, rebuilt);
    }

    /** A library read ended: a choice waiting for it takes its outcome, and the open project is read again. */
    void requestEnded (int row, const FolderScan::Progress& progress)
    {
        // Looked up before the choices are told of the ended read, since that call may change what
        // is pending.
        const auto* pending = choices.pendingChoice();
        const bool waited = pending != nullptr && pending->rereadRequest == row;
        choices.noteSampleChoiceReread (row, progress);
        // A read nobody waited for matters only while a project is loaded or loading; otherwise
        // there is no view to reload.
        if (! waited && ! rereadOwn (row))
            return;
        // Kept with "or" so that another read ending before the project is shown does not lose a
        // result already due. If read 7 was waited for and read 8 was not, the flag stays true
        // after both.
        resultDue = resultDue || waited;
        content.reloadProjectView();
    }

    /** The re-read of an undo or a forget is not tracked; every read of the open project reloads it. */
    bool rereadOwn (int) const { return content.projectLoaded || content.isProjectLoading(); }

    // The result waits until the reloaded project is on screen. The flag is cleared first, so one
    // awaited read leads to one message and later showings stay silent.
    void projectShown()
    {
        if (! resultDue)
            return;
        resultDue = false;
        choices.showSampleChoiceResult (false);
    }

    void closeBox()
    {
        if (auto* shown = box())
        {
            // Events go before the close, so closing does not call back through onClosed. Callers
            // that also want the search ended must reset candidateLookup themselves.
            shown->clearEvents();
            shown->closeCallOut();
        }
        locateBox = nullptr;
    }

    // The file last accepted for a choice, kept in memory only; dialogFolder starts from its
    // folder.
    juce::File lastChosenSampleFile;

private:
    // The choices' host.
    int startFolderScan (const juce::StringArray& paths) override
    {
        return content.libraryTab().startFolderScan ({}, true, false, paths, {});
    }
    void reloadViews() override
    {
        content.loadProjectList();
        content.reloadProjectView();
    }
    juce::String shownProjectPath() override
    {
        const auto& paths = content.libraryTab().uidToPath();
        const auto found = paths.find (content.openUid);
        // Empty while the project is still loading, even if its path is already known.
        return content.projectLoaded && found != paths.end() ? found->second : juce::String();
    }
    std::vector<SampleChoiceApply::SampleRow> shownSampleRows() override
    {
        std::vector<SampleChoiceApply::SampleRow> rows;
        if (const auto* details = content.detailView->details())
            for (const auto& sample : details->sampleRecords)
                rows.push_back ({utf8 (sample.fileName), sample.missing, sample.choiceId});
        return rows;
    }
    // Goes further than closeBox: the search and its paths are dropped too, because no onClosed
    // will follow to do it.
    void closeLocateBox() override
    {
        closeBox();
        candidateLookup.reset();
        candidatePaths.clear();
    }

    // The choices' result bar: the samples tab's.
    void show (const juce::String& mainText, const juce::String& detailText) override
    {
        view().showChoiceBar (mainText, detailText);
    }
    void hide() override { view().hideChoiceBar(); }

    MainContent& content;
    SampleChoiceApply choices;
    juce::Component::SafePointer<SampleLocateBox> locateBox;
    // One search at a time; opening another box or closing the current one drops it.
    std::unique_ptr<SampleChoiceLookup> candidateLookup;
    // Paths in the order of the box's rows, because the box reports only a row index.
    std::vector<juce::String> candidatePaths;
    // True from the end of an awaited read until the project is next shown.
    bool resultDue = false;

    // As the last member it is destroyed first, so weak references turn null before the other
    // members go.
    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleLocating)
};

// The delete stands here because the class is complete only in this file; elsewhere the owning
// pointer sees just a declaration.
void MainContent::SampleLocatingEnd::operator() (SampleLocating* locating) const
{
    delete locating;
}

void MainContent::wireSampleLocating()
{
    sampleLocating.reset (new SampleLocating (*this));
    libraryTab().onRequestEnded = [this] (int row, const FolderScan::Progress& progress)
    {
        if (sampleLocating != nullptr)
            sampleLocating->requestEnded (row, progress);
    };
}

void MainContent::endSampleLocating()
{
    // Cut off first, so that no ending read reaches the object while it is being destroyed.
    libraryTab().onRequestEnded = nullptr;
    // The call-out box may outlive this content: its events go first, then the box.
    sampleLocating.reset();
}

void MainContent::sampleProjectShown()
{
    if (sampleLocating != nullptr)
        sampleLocating->projectShown();
}

void MainContent::probeProjectSamples (const ProjectViewResult& result)
{
    // Created with the first project and kept for later ones, so the host's callbacks ask
    // detailView for the current page at each call instead of holding on to one.
    if (sampleWaves == nullptr)
    {
        SampleWaveforms::Host host;
        host.showSampleRows = [this] (const std::vector<SampleRow>& rows) { detailView->samplesView().setSamples (rows); };
        host.showInstrumentRows = [this] (const std::vector<InstrumentRow>& rows) { detailView->instrumentsPage().setTracks (rows); };
        // The id arrives as text and is turned back into the 64-bit number the view uses.
        host.giveArrangementPicture = [this] (const juce::String& id, std::shared_ptr<const WavePicture> picture)
        { detailView->arrangementView().setSampleWave (id.getLargeIntValue(), std::move (picture)); };
        host.giveSessionPicture = [this] (const juce::String& id, std::shared_ptr<const WavePicture> picture)
        { detailView->sessionPage().setSampleWave (id.getLargeIntValue(), std::move (picture)); };
        host.updateBusyTimer = [this] { updateBusyTimer(); };
        sampleWaves = std::make_unique<SampleWaveforms> (store.databaseFile(), std::move (host));
    }
    // The previous project's details are handed to the worker pool instead of being released here.
    if (probedDetails != nullptr)
        WorkerPool::discard (std::move (probedDetails));
    probedDetails = result.details;
    // A result without data gives an empty request, which still goes out below and so replaces the
    // previous project's request.
    probedRequest = result.data != nullptr ? SampleWaveforms::requestOf (*result.data) : SampleWaveRequest{};
    // Lifts an earlier stop, otherwise collectSampleWaveforms would go on ignoring what arrives
    // for this project.
    probeStopped = false;
    sampleWaves->requestSampleWaveforms (probedRequest);
}

// Repeated calls do nothing until probeProjectSamples starts the next probe.
void MainContent::stopSampleProbe()
{
    if (sampleWaves == nullptr || probeStopped)
        return;
    // A request without samples starts a new generation: what is still
    // queued for the old one is dropped, and the waiting ends.
    probeStopped = true;
    sampleWaves->requestSampleWaveforms ({});
}

void MainContent::collectSampleWaveforms()
{
    // After a stop nothing more is written into the details, even though they are still held.
    if (sampleWaves == nullptr || probedDetails == nullptr || probeStopped)
        return;
    sampleWaves->collectSampleWaveforms (*probedDetails);
}

void MainContent::highlightPlayingLocateCandidate (const juce::String& playingKey)
{
    if (sampleLocating != nullptr)
        sampleLocating->highlightPlaying (playingKey);
}

// Null both before the locating is wired and while no box is open.
SampleLocateBox* MainContent::sampleLocateBox()
{
    return sampleLocating != nullptr ? sampleLocating->box() : nullptr;
}

void MainContent::openSampleLocateBox (const juce::String& key)
{
    if (sampleLocating != nullptr)
        sampleLocating->openSampleLocateBox (key);
}

void MainContent::connectSampleLocateBox (const juce::String& key, SampleLocateBox& box)
{
    if (sampleLocating != nullptr)
        sampleLocating->connectBox (key, box);
}

// Goes through the choices and not straight to closeBox, so that they receive readChoicesAgain.
void MainContent::closeSampleLocateBox (bool readChoicesAgain)
{
    if (sampleLocating != nullptr)
        sampleLocating->apply().closeSampleLocateBox (readChoicesAgain);
}
} // namespace sarnik
