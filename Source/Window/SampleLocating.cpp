/*
 * Lets the user point a sample at another file and carries that choice through until the project
 * view shows it again. The locate box, the file dialog and the samples view all end in
 * saveSampleChoice, which works out which lookup the file belongs to and hands it to choices. When
 * a scan request ends, requestEnded reloads the project view, and projectShown then reports the
 * result once. Samples are looked up by key at each event, since the project may have changed
 * since the box or dialog opened. The box's row numbers are indexes into candidatePaths, so both
 * must be filled in the same order.
 */
#include "Window/SampleLocating.h"

#include "App/Content/MainContentController.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/SamplePathTexts.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/FileReveal.h"
#include "Window/ProjectHost.h"
#include "Window/ProjectPlayback.h"
#include "Window/SampleLocatingHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

// Takes the byte length from the string itself, so the text needs no terminating zero and
// non-ASCII path characters survive.
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** The stored choice with the id; none when it is not stored or the choices cannot be read. */
std::optional<SampleChoice> loadSampleChoice (SarnikDatabase& db, std::int64_t id)
{
    std::vector<SampleChoice> all;
    const auto error = queryAllSampleChoices (db, all);
    if (error.isNotEmpty())
    {
        log ("Sample choice | choices not readable | " + error);
        return std::nullopt;
    }
    // An id that is not found and a failed read both give no choice; only the failed read is
    // logged.
    for (const auto& choice : all)
        if (choice.id == id)
            return choice;
    return std::nullopt;
}

/** The audio formats the platform reads as a file pattern list. */
juce::String audioFilePatterns()
{
    juce::AudioFormatManager formats;
    // A new manager knows no formats, so without this call the pattern list would be empty.
    formats.registerBasicFormats();
    return formats.getWildcardForAllFormats();
}

// Judges by the extension alone, ignoring case, and never opens the file: "kick.WAV" passes, a
// name without an extension does not.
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
    // Only a negative size counts as unknown, so an empty file still shows a size of 0. For the
    // date, 0 is unknown as well.
    row.sizeText = found.size < 0 ? TRANS ("unknown") : interfaceSizeText (found.size);
    row.dateText = found.modified <= 0 ? TRANS ("unknown") : InterfaceDates().dateAndTime (found.modified);
    return row;
}
} // namespace

SampleLocating::SampleLocating (SampleLocatingHost& owner)
    : content (owner), choices (owner.libraryStore(), *this, *this)
{
    connectSamplesView();
    keepSamplesColumns();
    auto& tab = content.libraryTab();
    // The handler already set on the tab is moved into the new one and runs first, so both hear of
    // each ended request.
    tab.onRequestEnded = [this, earlier = std::move (tab.onRequestEnded)] (int row, const FolderScan::Progress& progress)
    {
        if (earlier)
            earlier (row, progress);
        requestEnded (row, progress);
    };
}

SampleLocating::~SampleLocating()
{
    // The call-out box may outlive the content: its events go first, then the box.
    content.libraryTab().onRequestEnded = nullptr;
    closeBox();
    candidateLookup.reset();
}

SamplesView& SampleLocating::view()
{
    return content.projectDetailView().samplesView();
}

// The pointer leads into the details the view holds at this moment. Use it within the current call
// and keep the key for later; it is null when no details are shown or the key is unknown.
const DetailSample* SampleLocating::sampleOf (const juce::String& key) const
{
    const auto* details = content.projectDetailView().details();
    return details != nullptr ? details->sampleByKey (key) : nullptr;
}

void SampleLocating::connectSamplesView()
{
    auto& samples = view();
    samples.onLocate = [this] (const juce::String& key) { openSampleLocateBox (key); };
    samples.onChooseFile = [this] (const juce::String& key) { locateSampleDialog (key); };
    // The path is brought into slash form first, as for a file from the dialog, so choices from
    // both ways are saved alike.
    samples.onUseFile = [this] (const juce::String& key, const juce::String& path)
    { saveSampleChoice (key, utf8 (toSlashPath (path))); };
    samples.onCanUseFile = [] (const juce::String& path) { return isAudioFileName (path); };
    samples.onForgetChoice = [this] (const juce::String& key) { forgetSampleChoice (key); };
    samples.onRevealSample = [this] (const juce::String& key)
    {
        // A missing sample has no file to reveal, so the press does nothing.
        if (const auto* sample = sampleOf (key); sample != nullptr && ! sample->missing)
            revealOrSayWhere (content.logic().shell, &content.contentComponent(), juce::File (utf8 (sample->path)));
    };
    samples.onCopyOriginalPath = [this] (const juce::String& key)
    {
        // Prefers the path the sample is looked up by; the path in use is copied only when there
        // is none.
        if (const auto* sample = sampleOf (key))
            juce::SystemClipboard::copyTextToClipboard (
                utf8 (sample->lookupPath.empty() ? sample->path : sample->lookupPath));
    };
    samples.setMotionWaves (content.logic().interfaceOptions().motionWaves);
    samples.onUndoChoice = [this] { choices.undoSampleChoice(); };
    samples.onChoiceBarClosed = [this] { choices.dropUndo(); };
}

void SampleLocating::keepSamplesColumns()
{
    auto& samples = view();
    auto& settings = content.logic().library;
    // The stored columns are restored before the change handler is set, so a change reported
    // during the restore is not written back.
    const auto columns = settings.read ("samples_table_header");
    if (columns.isNotEmpty())
        samples.restoreColumns (columns);
    samples.onColumnStateChanged = [&settings] (const juce::String& state)
    { settings.write ("samples_table_header", state); };
}

void SampleLocating::openSampleLocateBox (const juce::String& key)
{
    const auto* sample = sampleOf (key);
    // Without a lookup path there is nothing to search by and nothing a choice could be saved
    // under, so the box does not open.
    if (sample == nullptr || ! sample->missing || sample->lookupPath.empty())
    {
        log ("Sample locate | not locatable | " + key);
        return;
    }
    auto& store = content.libraryStore();
    const auto folders = content.libraryPort().sampleFolders();
    LocateRequest request;
    request.sampleName = utf8 (sample->fileName);
    request.expectedPath = utf8 (sample->path);
    // Without sample folders the box still opens, but it shows no search, and the method returns
    // before a lookup starts.
    request.searching = request.hasSampleFolders = ! folders.isEmpty();
    // A missing sample that already has a choice means the chosen file is gone too; the box then
    // names that file. PATH is replaced after translation, so a translated text must keep the
    // word.
    if (sample->hasChoice && sample->choiceId != 0 && store.isOpen())
        if (const auto earlier = loadSampleChoice (store.reader(), sample->choiceId))
            request.notice = TRANS ("Your choice was at PATH, the file is no longer there.")
                                 .replace ("PATH", utf8 (earlier->chosenPath));
    // Copied out of the sample because the lookup uses them later, when the details may have been
    // replaced.
    const auto lookupPath = utf8 (sample->lookupPath);
    const auto lookupSize = parseIdText (utf8 (sample->lookupSize));

    // The old lookup, its paths and the old box go before the new box opens, so results for one
    // sample cannot fill the box of another.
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
    // The search works on its own copies and touches this object only in the function it returns.
    // That function checks the weak reference first, so a result arriving after the end of this
    // object is dropped.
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

// The handlers hold the key by value and this object weakly, because the box may outlive it. Row
// numbers are checked against candidatePaths: with three candidates, -1 and 3 are ignored.
void SampleLocating::connectBox (const juce::String& key, SampleLocateBox& box)
{
    locateBox = &box;
    juce::WeakReference<SampleLocating> self (this);
    box.onListen = [self] (int index)
    {
        if (auto* owner = self.get(); owner != nullptr && index >= 0 && index < (int) owner->candidatePaths.size())
        {
            const auto& path = owner->candidatePaths[(size_t) index];
            // The "locate:" prefix keeps these keys apart from those of the project's samples;
            // highlightPlaying builds the same key to find the row again.
            owner->content.playback().toggleFilePlayback ("locate:" + path, path);
        }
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
            // With the box gone nobody can see the candidates, so the lookup ends too.
            owner->candidateLookup.reset();
            owner->locateBox = nullptr;
        }
    };
}

void SampleLocating::showLocateCandidates (const SampleFolderIndex::Candidates& found)
{
    // The box may have closed while the search ran; its result is then dropped.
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
    // The second value tells the box that the search did not cover everything.
    shown->setCandidates (std::move (rows), ! found.complete);
}

void SampleLocating::highlightPlaying (const juce::String& playingKey)
{
    auto* shown = box();
    if (shown == nullptr)
        return;
    // Stays -1 when something else plays or nothing does. With candidates a and b, the key
    // "locate:b" gives row 1.
    int index = -1;
    for (int i = 0; i < (int) candidatePaths.size(); ++i)
        if ("locate:" + candidatePaths[(size_t) i] == playingKey)
            index = i;
    shown->setPlayingRow (index);
}

void SampleLocating::locateSampleDialog (const juce::String& key)
{
    const auto* sample = sampleOf (key);
    if (sample == nullptr)
        return;
    // The user picks by hand from here on, so the search for candidates ends.
    candidateLookup.reset();
    const auto title = TRANS ("Locate SAMPLE").replace ("SAMPLE", utf8 (sample->fileName));
    juce::WeakReference<SampleLocating> self (this);
    content.logic().shell.chooseFileToOpenIn (title, audioFilePatterns(), dialogFolder(),
                                              [self, key] (const juce::Array<juce::File>& chosen)
                                              {
                                                  auto* owner = self.get();
                                                  // A cancelled dialog gives an empty list, which must
                                                  // be tested before the first entry is read.
                                                  if (owner == nullptr || chosen.isEmpty() || !chosen[0].existsAsFile())
                                                      return;
                                                  owner->saveSampleChoice (key, utf8 (toSlashPath (chosen[0])));
                                              });
}

// Tries the folder of the last chosen file if it still exists, then the open project's folder. An
// empty file leaves the starting place to the chooser.
juce::File SampleLocating::dialogFolder() const
{
    const auto last = lastChosenSampleFile.getParentDirectory();
    if (lastChosenSampleFile != juce::File() && last.isDirectory())
        return last;
    const auto& paths = content.libraryTab().uidToPath();
    const auto project = paths.find (content.project().openProjectUid());
    return project != paths.end() ? juce::File (project->second).getParentDirectory() : juce::File();
}

void SampleLocating::saveSampleChoice (const juce::String& key, const juce::String& chosenPath)
{
    const auto* sample = sampleOf (key);
    const auto& tab = content.libraryTab();
    const auto& openUid = content.project().openProjectUid();
    const auto id = tab.uidToId().find (openUid);
    const auto path = tab.uidToPath().find (openUid);
    auto& store = content.libraryStore();
    // Nothing is saved unless the sample, the open project's id and path, and an open store are
    // all there.
    if (sample == nullptr || id == tab.uidToId().end() || path == tab.uidToPath().end() || ! store.isOpen())
        return;

    SampleChoice triple;
    // A missing sample brings its own lookup values. A found one can only be changed if an earlier
    // choice led to it; that stored choice is then taken over whole, its id included.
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
        const auto earlier = sample->choiceId != 0 ? loadSampleChoice (store.reader(), sample->choiceId) : std::nullopt;
        if (! earlier.has_value())
            return;
        triple = *earlier;
    }
    // Remembered only once all checks have passed, so a refused file does not change where the
    // next dialog opens.
    lastChosenSampleFile = juce::File (chosenPath);
    choices.saveSampleChoice (id->second, juce::File (path->second), utf8 (sample->fileName), triple, chosenPath);
}

void SampleLocating::forgetSampleChoice (const juce::String& key)
{
    const auto* sample = sampleOf (key);
    if (sample == nullptr || sample->choiceId == 0)
        return;
    // Built from the sample's lookup values without reading the database; the chosen path stays
    // unset.
    SampleChoice rebuilt;
    rebuilt.id = sample->choiceId;
    rebuilt.scope = sample->lookupScope;
    rebuilt.lookupPath = sample->lookupPath;
    rebuilt.lookupSize = sample->lookupSize;
    choices.forgetSampleChoice (sample->choiceId, rebuilt);
}

void SampleLocating::requestEnded (int row, const FolderScan::Progress& progress)
{
    const auto* pending = choices.pendingChoice();
    // Worked out before choices hears of the ended request, so it does not depend on what that
    // call does to the pending choice.
    const bool waited = pending != nullptr && pending->rereadRequest == row;
    choices.noteSampleChoiceReread (row, progress);
    if (! waited && ! rereadOwn (row))
        return;
    // Stays set once a reread has been waited for, even if other requests end before projectShown
    // clears it.
    resultDue = resultDue || waited;
    content.project().reloadProjectView();
}

// The row is not looked at: any ended request counts while a project is loaded or loading.
bool SampleLocating::rereadOwn (int) const
{
    return content.project().isProjectLoaded() || content.project().isProjectLoading();
}

void SampleLocating::projectShown()
{
    if (! resultDue)
        return;
    // Cleared before the result is shown, so later calls do not show it again.
    resultDue = false;
    choices.showSampleChoiceResult (false);
}

void SampleLocating::closeBox()
{
    if (auto* shown = box())
    {
        // The events go before the closing, so onClosed does not run back into this object; the
        // pointer is reset here instead.
        shown->clearEvents();
        shown->closeCallOut();
    }
    locateBox = nullptr;
}

int SampleLocating::startFolderScan (const juce::StringArray& paths)
{
    return content.libraryTab().startFolderScan ({}, true, false, paths, {});
}

void SampleLocating::reloadViews()
{
    content.loadProjectList();
    content.project().reloadProjectView();
}

juce::String SampleLocating::shownProjectPath()
{
    const auto& paths = content.libraryTab().uidToPath();
    const auto found = paths.find (content.project().openProjectUid());
    // Empty while the project is still loading, even if its path is already known.
    return content.project().isProjectLoaded() && found != paths.end() ? found->second : juce::String();
}

std::vector<SampleChoiceApply::SampleRow> SampleLocating::shownSampleRows()
{
    std::vector<SampleChoiceApply::SampleRow> rows;
    // Without shown details the list is empty; otherwise it keeps the order of the sample records.
    if (const auto* details = content.projectDetailView().details())
        for (const auto& sample : details->sampleRecords)
            rows.push_back ({utf8 (sample.fileName), sample.missing, sample.choiceId});
    return rows;
}

// Goes further than closeBox: the search ends and the candidate paths are forgotten, so no later
// result or playing key refers to them.
void SampleLocating::closeLocateBox()
{
    closeBox();
    candidateLookup.reset();
    candidatePaths.clear();
}

void SampleLocating::show (const juce::String& mainText, const juce::String& detailText)
{
    view().showChoiceBar (mainText, detailText);
}

void SampleLocating::hide()
{
    view().hideChoiceBar();
}
} // namespace sarnik
