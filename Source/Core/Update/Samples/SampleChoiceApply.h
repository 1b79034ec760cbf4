#pragma once

// What follows once the user has picked a file for a missing sample: the
// choice is stored under a fresh action id, the folder of the chosen file is
// searched for the project's other missing samples, what is found there is
// stored under the same action, every project the choices touch is read again,
// and the result bar of the samples view tells what the choice did, with Undo
// for the whole action. Forgetting a choice and Undo read the touched projects
// again as well.
//
// Everything here runs on the message thread except the same-folder search
// (on its lookup thread) and the writer jobs. At most one choice is pending;
// every posted result and job completion carries the generation it was
// started for and changes the pending choice only while it still has it, and
// reaches this object only through a weak reference, so late results are
// harmless. A stored choice is read again even when its pending state is gone,
// only without a result.

#include "Core/Database/LibraryStore.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Update/Scan/FolderScan.h"
#include "Core/Update/Samples/SampleChoiceLookup.h"
#include "Core/Database/UserSampleChoices.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace sarnik
{

/** The choice whose follow-up runs. */
struct PendingSampleChoice
{
    int generation = 0;
    std::int64_t actionId = 0;
    /** The display name of the missing sample. */
    juce::String sampleName;
    /** The project in which the choice was made. */
    juce::File project;
    /** The user's choice first, then the same-folder finds once stored. */
    std::vector<SampleChoice> choices;
    /** The earlier choice the user's choice took over, which Undo brings back. */
    std::vector<SampleChoice> replaced;
    /** The other missing samples could not be read, or the folder not searched completely. */
    bool incomplete = false;
    /** The library read request that reads the touched projects again; -1 while none. */
    int rereadRequest = -1;
    juce::StringArray rereadPaths;
    /** The projects that read stored; present once it has ended (empty when dropped). */
    std::optional<std::set<juce::String>> projectsRead;
};

class SampleChoiceApply
{
public:
    /** One sample row of the shown project. */
    struct SampleRow
    {
        juce::String name;
        bool missing = false;
        /** The choice behind the row; 0 for none. */
        std::int64_t choiceId = 0;
    };

    /** The result bar of the samples view. */
    class ResultBar
    {
    public:
        virtual ~ResultBar() = default;
        virtual void show (const juce::String& mainText, const juce::String& detailText) = 0;
        virtual void hide() = 0;
    };

    /** What the window content does for the choices. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** Queues a library read of exactly these project files, reading each again even
            when unchanged and leaving removed projects out; returns the request's index.
            When a request ends, the host calls noteSampleChoiceReread, reloads its views
            and calls showSampleChoiceResult (false); before it starts a further queued
            request instead it calls showSampleChoiceResult (true); for a request it drops
            unrun it calls sampleChoiceRereadDropped. */
        virtual int startFolderScan (const juce::StringArray& paths) = 0;
        /** Reloads the project list and the open project. */
        virtual void reloadViews() = 0;
        /** The full path of the project the detail view shows; empty for none. */
        virtual juce::String shownProjectPath() = 0;
        /** The sample rows of the shown project, in row order. */
        virtual std::vector<SampleRow> shownSampleRows() = 0;
        /** Dismisses the locate box of a missing sample, with its candidate search. */
        virtual void closeLocateBox() {}
    };

    /** All three must outlive this object. */
    SampleChoiceApply (LibraryStore& store, Host& host, ResultBar& resultBar);
    ~SampleChoiceApply();

    // The commands of the samples view.

    /** Stores the user's choice of chosenPath for a sample of the project: the key
        is the scope, lookup path and lookup size of the missing sample (or of the
        stored choice through which it is resolved). Finishes an earlier pending
        choice first. */
    void saveSampleChoice (std::int64_t projectId, const juce::File& project, const juce::String& sampleName,
                           const SampleChoice& key, const juce::String& chosenPath);

    /** Deletes the stored choice and reads its projects again; rebuilt stands for
        the choice when its row is no longer found (its key and id). */
    void forgetSampleChoice (std::int64_t choiceId, const SampleChoice& rebuilt);

    /** Undoes the action offered for Undo, bringing back what it replaced. */
    void undoSampleChoice();

    /** The result bar was closed: Undo is no longer offered. */
    void dropUndo()
    {
        undoAction = 0;
        undoRestores.clear();
    }

    /** Closes the locate box and gives up the pending choice; a same-folder search
        still running is stopped, and with apply its choice's projects are read again. */
    void closeSampleLocateBox (bool apply);

    // The steps of a choice's follow-up.

    /** The completion of a successful save. */
    void applySampleChoice (int generation, const SampleChoice& stored, std::vector<StoredMissingSample> others,
                            const juce::File& folder, std::optional<SampleChoice> replaced);

    /** The work of the same-folder lookup, on its thread: indexes the folder (and
        every folder below it) and looks for each other missing sample there. */
    static SampleChoiceLookup::Result findSameFolderSamples (const std::function<bool()>& shouldStop, int generation,
                                                             const std::vector<StoredMissingSample>& others,
                                                             const juce::File& folder, std::int64_t actionId,
                                                             juce::WeakReference<SampleChoiceApply> owner);

    void applySameFolderFinds (int generation, std::vector<SampleChoice> finds, bool complete);

    /** The work of the finds' writer job: stores each find unless its key has a
        choice already, then keeps in the list only the finds that were stored. */
    static juce::String storeSameFolderFinds (SarnikDatabase& db, std::vector<SampleChoice>& finds);

    /** The completion of that job: pendingChoices is the copy taken when it was queued. */
    static void sameFolderFindsStored (juce::WeakReference<SampleChoiceApply> owner, bool ok, const juce::String& error,
                                       int generation, std::vector<SampleChoice> pendingChoices,
                                       std::shared_ptr<std::vector<SampleChoice>> finds);

    /** Reads the projects the choices touch again; with track the pending choice
        waits for that read. */
    void readProjectsAgain (const std::vector<SampleChoice>& choices, bool track);

    /** A library read request has ended with this final snapshot. */
    void noteSampleChoiceReread (int requestIndex, const FolderScan::Progress& progress);

    /** A queued library read request was dropped without running. */
    void sampleChoiceRereadDropped (int requestIndex);

    /** Shows what the pending choice did once its re-read is over, and offers Undo. */
    void showSampleChoiceResult (bool refreshFirst);

    /** "You chose SAMPLE." or "You chose FILE for SAMPLE.", translated, with the names put in. */
    static juce::String choiceText (const juce::String& sampleName, const juce::String& chosenName);

    // State, for the window.

    const PendingSampleChoice* pendingChoice() const { return pending.get(); }
    bool sameFolderSearchRuns() const { return sameFolderLookup != nullptr; }
    /** The action Undo would undo; 0 for none. */
    std::int64_t undoActionId() const { return undoAction; }
    const juce::String& resultDetailText() const { return detailText; }

private:
    LibraryStore& store;
    Host& host;
    ResultBar& bar;

    int generationCounter = 0;
    std::unique_ptr<PendingSampleChoice> pending;
    std::unique_ptr<SampleChoiceLookup> sameFolderLookup;
    std::int64_t undoAction = 0;
    /** What Undo of undoAction brings back. */
    std::vector<SampleChoice> undoRestores;
    juce::String detailText;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleChoiceApply)
    JUCE_DECLARE_NON_COPYABLE (SampleChoiceApply)
};

} // namespace sarnik
