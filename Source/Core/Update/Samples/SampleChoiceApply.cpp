/*
 * Stores the file a user picked for a missing sample, looks in the same folder for the project's
 * other missing samples, has the affected projects read again and reports the outcome with an
 * undo. Control passes from saveSampleChoice through a writer job to applySampleChoice, then
 * through a background search and a second writer job to readProjectsAgain, and ends in
 * showSampleChoiceResult once the read has been noted. The pending object carries one choice
 * through this chain, and its generation number lets late answers recognise that a newer choice
 * has taken over. The undo state is filled only when a result is shown.
 */
#include "Core/Update/Samples/SampleChoiceApply.h"

#include "Core/Platform/ReadableNumbers.h"
#include "Core/Readers/Common/SampleFolderIndex.h"

#include <algorithm>

namespace sarnik
{
namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog (line);
}

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

/** The translated text with its one placeholder replaced by the value. */
juce::String withValue (const char* source, const juce::String& placeholder, const juce::String& value)
{
    return juce::translate (source).replace (placeholder, value);
}

// The singular text has no placeholder and is used for exactly 1; a count of 0 takes the plural
// text.
juce::String withCount (const char* one, const char* more, int count)
{
    return count == 1 ? juce::translate (one) : withValue (more, "COUNT", juce::String (count));
}

juce::String fileNameOf (const std::string& path)
{
    // Backslashes are unified first, so a path stored with Windows separators is cut correctly on
    // any system: "D:\kits\kick.wav" gives "kick.wav". A text without a separator comes back
    // whole.
    auto text = fromUtf8 (path).replaceCharacter ('\\', '/');
    return text.fromLastOccurrenceOf ("/", false, false);
}
} // namespace

SampleChoiceApply::SampleChoiceApply (LibraryStore& libraryStore, Host& windowHost, ResultBar& resultBar)
    : store (libraryStore), host (windowHost), bar (resultBar)
{
}

SampleChoiceApply::~SampleChoiceApply()
{
    // Waits for a running search; its posted result is dropped.
    sameFolderLookup.reset();
}

juce::String SampleChoiceApply::choiceText (const juce::String& sampleName, const juce::String& chosenName)
{
    if (chosenName.isEmpty() || chosenName == sampleName)
        return withValue ("You chose SAMPLE.", "SAMPLE", sampleName);

    // Both places are found in the translated text before either name goes in,
    // so a name that contains FILE or SAMPLE is left alone.
    auto text = juce::translate ("You chose FILE for SAMPLE.");
    const auto filePos = text.indexOf ("FILE");
    const auto samplePos = text.indexOf ("SAMPLE");
    // A translation that lacks one of the two placeholders is shown as it is, because there is no
    // place to put the name.
    if (filePos < 0 || samplePos < 0)
        return text;

    const auto put = [&text] (int pos, int length, const juce::String& value)
    { text = text.substring (0, pos) + value + text.substring (pos + length); };
    // The later place is filled first, so the earlier position stays valid. In the English text
    // FILE is at 10 and SAMPLE at 19; putting "kick.wav" in first would shift SAMPLE to 23, and
    // the cut at 19 would hit the wrong text.
    if (filePos > samplePos)
    {
        put (filePos, 4, chosenName);
        put (samplePos, 6, sampleName);
    }
    else
    {
        put (samplePos, 6, sampleName);
        put (filePos, 4, chosenName);
    }
    return text;
}

void SampleChoiceApply::saveSampleChoice (std::int64_t projectId, const juce::File& project,
                                          const juce::String& sampleName, const SampleChoice& key,
                                          const juce::String& chosenPath)
{
    if (!store.isOpen())
        return;

    // Shared by the writer job, which fills in the action id, and its completion, which passes the
    // finished choice on.
    auto choice = std::make_shared<SampleChoice>();
    choice->scope = key.scope;
    choice->lookupPath = key.lookupPath;
    choice->lookupSize = key.lookupSize;
    choice->chosenPath = chosenPath.toStdString();
    choice->rule = "von_hand";

    // Read before the choice is written. If this fails the choice is still saved, but there is no
    // list to search for, so pending is marked incomplete and the folder search is skipped.
    std::vector<StoredMissingSample> missing;
    const auto readError = queryMissingSamples (store.reader(), projectId, missing);
    if (readError.isNotEmpty())
        log ("Sample choice | missing samples not readable | " + readError);
    // Samples with the same key are covered by this choice already, and those that have a choice
    // of their own are left alone.
    std::vector<StoredMissingSample> others;
    for (const auto& sample : missing)
        if (!sample.hasKeyOf (*choice) && !sample.choiceId.has_value())
            others.push_back (sample);

    // Has to run before the new pending is made, because it clears pending. Passing true makes
    // sure that an earlier choice whose folder search is still running gets its projects read
    // again.
    closeSampleLocateBox (true);

    pending = std::make_unique<PendingSampleChoice>();
    pending->generation = ++generationCounter;
    pending->sampleName = sampleName;
    pending->project = project;
    pending->incomplete = readError.isNotEmpty();
    // Copied so that the completion can compare it later, when pending may belong to another
    // choice or be gone.
    const auto generation = pending->generation;
    // A path that is not absolute names no folder: the search then reports the folder not searched.
    const auto folder =
        juce::File::isAbsolutePath (chosenPath) ? juce::File (chosenPath).getParentDirectory() : juce::File();

    log ("Sample choice | save | " + fromUtf8 (choice->lookupPath) + " | " + chosenPath);

    // Receives the choice that the new one replaces, if there was one, so that undo can put it
    // back.
    auto replaced = std::make_shared<std::optional<SampleChoice>>();
    juce::WeakReference<SampleChoiceApply> self (this);
    store.writeQueue()->enqueue (
        [choice, replaced] (SarnikDatabase& db)
        {
            // Both steps run in one job: the action id has to be in the choice before it is added,
            // since undo later finds the rows by that id.
            const auto error = nextSampleChoiceAction (db, choice->actionId);
            return error.isNotEmpty() ? error : addSampleChoice (db, *choice, replaced.get());
        },
        [self, choice, replaced, generation, others, folder] (bool ok, const juce::String& error)
        {
            auto* owner = self.get();
            if (ok)
            {
                if (owner != nullptr)
                    owner->applySampleChoice (generation, *choice, others, folder, *replaced);
                return;
            }
            log ("Sample choice | not saved | " + error);
            // Only the choice that failed is given up; a newer one that became pending in the
            // meantime stays.
            if (owner != nullptr && owner->pending != nullptr && owner->pending->generation == generation)
                owner->pending.reset();
        },
        WriteJob::userData, false);
}

void SampleChoiceApply::forgetSampleChoice (std::int64_t choiceId, const SampleChoice& rebuilt)
{
    if (!store.isOpen())
        return;

    // The offered undo is withdrawn at once, before the job is queued.
    undoAction = 0;
    undoRestores.clear();
    bar.hide();
    log ("Sample choice | forget | " + juce::String (choiceId));

    // The row as stored, read before it goes: its key finds the projects to read again.
    auto forgotten = rebuilt;
    forgotten.id = choiceId;
    // When the rows cannot be read or the id is not among them, the rebuilt choice passed in by
    // the caller serves as the key instead.
    std::vector<SampleChoice> all;
    if (queryAllSampleChoices (store.reader(), all).isEmpty())
        for (const auto& row : all)
            if (row.id == choiceId)
                forgotten = row;

    juce::WeakReference<SampleChoiceApply> self (this);
    store.writeQueue()->enqueue ([choiceId] (SarnikDatabase& db) { return deleteSampleChoice (db, choiceId); },
                                 [self, forgotten] (bool ok, const juce::String& error)
                                 {
                                     if (!ok)
                                     {
                                         log ("Sample choice | not forgotten | " + error);
                                         return;
                                     }
                                     // Not tracked, so the projects are read again without a
                                     // result text in the bar.
                                     if (auto* owner = self.get())
                                         owner->readProjectsAgain ({forgotten}, false);
                                 },
                                 WriteJob::userData, false);
}

void SampleChoiceApply::undoSampleChoice()
{
    // The undo state is taken out and cleared before anything is queued, so a second call finds
    // action 0 and does nothing. The state is also gone if the job fails later.
    const auto action = undoAction;
    auto restore = std::move (undoRestores);
    undoAction = 0;
    undoRestores.clear();
    bar.hide();
    if (action == 0 || !store.isOpen())
        return;

    log ("Sample choice | undo | action " + juce::String (action));
    // Filled by the job with the choices it took away; their keys tell the completion which
    // projects to read again.
    auto removed = std::make_shared<std::vector<SampleChoice>>();
    juce::WeakReference<SampleChoiceApply> self (this);
    store.writeQueue()->enqueue ([action, removed, restore] (SarnikDatabase& db)
                                 { return undoSampleChoices (db, action, *removed, restore); },
                                 [self, removed] (bool ok, const juce::String& error)
                                 {
                                     if (!ok)
                                     {
                                         log ("Sample choice | undo failed | " + error);
                                         return;
                                     }
                                     if (auto* owner = self.get())
                                         owner->readProjectsAgain (*removed, false);
                                 },
                                 WriteJob::userData, false);
}

void SampleChoiceApply::closeSampleLocateBox (bool apply)
{
    host.closeLocateBox();
    // A search that still exists means that the choice is stored but its projects have not been
    // read again, as that waits for the finds. Without a search, either the read has started or a
    // queued writer completion will start it, even after pending is cleared below.
    if (sameFolderLookup != nullptr)
    {
        // Waits for the running search to end, and its answer is dropped.
        sameFolderLookup.reset();
        if (apply && pending != nullptr)
            readProjectsAgain (pending->choices, false);
    }
    pending.reset();
    undoAction = 0;
    undoRestores.clear();
    bar.hide();
}

// Runs after the choice was stored and decides whether a folder search comes first or the projects
// are read again right away.
void SampleChoiceApply::applySampleChoice (int generation, const SampleChoice& stored,
                                           std::vector<StoredMissingSample> others, const juce::File& folder,
                                           std::optional<SampleChoice> replaced)
{
    // The choice is in the database although the user has moved on, so its projects still need the
    // read; only the result text is omitted.
    if (pending == nullptr || pending->generation != generation)
    {
        readProjectsAgain ({stored}, false);
        return;
    }

    pending->actionId = stored.actionId;
    pending->choices = {stored};
    pending->replaced.clear();
    if (replaced.has_value())
        pending->replaced.push_back (*replaced);

    // There is nothing else to look for, or the list of missing samples could not be read.
    if (others.empty() || pending->incomplete)
    {
        readProjectsAgain (pending->choices, true);
        return;
    }

    const auto actionId = pending->actionId;
    juce::WeakReference<SampleChoiceApply> self (this);
    // The old search is ended before the new one is built; a plain assignment would create the new
    // one while the old one still existed.
    sameFolderLookup.reset();
    sameFolderLookup = std::make_unique<SampleChoiceLookup> (
        [generation, others = std::move (others), folder, actionId, self] (const std::function<bool()>& shouldStop)
        { return findSameFolderSamples (shouldStop, generation, others, folder, actionId, self); });
}

// Does the search without touching the object: everything it needs comes in as copies, and owner
// is resolved only inside the returned function, which delivers the finds.
SampleChoiceLookup::Result SampleChoiceApply::findSameFolderSamples (const std::function<bool()>& shouldStop,
                                                                     int generation,
                                                                     const std::vector<StoredMissingSample>& others,
                                                                     const juce::File& folder, std::int64_t actionId,
                                                                     juce::WeakReference<SampleChoiceApply> owner)
{
    SampleFolderIndex index ({folder.getFullPathName()}, shouldStop);
    std::vector<SampleChoice> finds;
    for (const auto& sample : others)
    {
        if (shouldStop())
            break;
        const auto match = index.findMatch (fromUtf8 (sample.lookupPath), parseIdText (fromUtf8 (sample.lookupSize)));
        // Any status other than found leaves the sample missing rather than storing a doubtful
        // choice.
        if (match.status != SampleFolderMatch::found)
            continue;

        SampleChoice find;
        find.scope = sample.lookupScope;
        find.lookupPath = sample.lookupPath;
        find.lookupSize = sample.lookupSize;
        find.chosenPath = match.path;
        find.rule = "gleicher_ordner";
        // The finds share the action id of the choice made by hand, so one undo takes them all
        // back.
        find.actionId = actionId;
        finds.push_back (std::move (find));
    }

    // Part of a folder is no answer: a sample found here might have had a
    // better match in the part not searched.
    bool complete = true;
    // The stop is asked again here because the loop also ends early on it, and what was found up
    // to then must not pass for a full answer.
    if (shouldStop() || !index.isComplete())
    {
        finds.clear();
        complete = false;
    }

    return [owner, generation, finds = std::move (finds), complete]
    {
        if (auto* apply = owner.get())
            apply->applySameFolderFinds (generation, finds, complete);
    };
}

void SampleChoiceApply::applySameFolderFinds (int generation, std::vector<SampleChoice> finds, bool complete)
{
    if (pending == nullptr || pending->generation != generation)
        return;

    // The search is over and has to go now, because closeSampleLocateBox takes an existing one as
    // a sign that the projects still wait for their read.
    sameFolderLookup.reset();
    pending->incomplete = !complete;
    log ("Sample choice | same folder | " + juce::String ((int)finds.size()) + " found" +
         (complete ? "" : ", folder not searched completely"));

    // Without finds there is nothing to store, but the choice made by hand still needs its
    // projects read.
    if (finds.empty())
    {
        readProjectsAgain (pending->choices, true);
        return;
    }

    // One list for the job and its completion: the job removes the finds it did not store, and the
    // completion sees only the rest. The pending choices go along as a copy, since pending may be
    // replaced before the job is done.
    auto shared = std::make_shared<std::vector<SampleChoice>> (std::move (finds));
    juce::WeakReference<SampleChoiceApply> self (this);
    store.writeQueue()->enqueue (
        [shared] (SarnikDatabase& db) { return storeSameFolderFinds (db, *shared); },
        [self, shared, generation, copy = pending->choices] (bool ok, const juce::String& error)
        { sameFolderFindsStored (self, ok, error, generation, copy, shared); },
        WriteJob::userData, false);
}

juce::String SampleChoiceApply::storeSameFolderFinds (SarnikDatabase& db, std::vector<SampleChoice>& finds)
{
    for (auto& find : finds)
    {
        // The id stays 0 when the key already had a choice, which is what the removal below goes
        // by. The first error ends the job.
        const auto error = addSampleChoiceIfNew (db, find);
        if (error.isNotEmpty())
            return error;
    }
    // A key that had a choice keeps it; that find was not stored.
    finds.erase (std::remove_if (finds.begin(), finds.end(), [] (const SampleChoice& find) { return find.id == 0; }),
                 finds.end());
    return {};
}

void SampleChoiceApply::sameFolderFindsStored (juce::WeakReference<SampleChoiceApply> owner, bool ok,
                                               const juce::String& error, int generation,
                                               std::vector<SampleChoice> pendingChoices,
                                               std::shared_ptr<std::vector<SampleChoice>> finds)
{
    if (!ok)
        log ("Sample choice | same folder finds not saved | " + error);
    auto* apply = owner.get();
    if (apply == nullptr)
        return;

    // The choice made by hand was stored earlier, so its projects are read again even when storing
    // the finds failed. It stays at the front of the list, where showSampleChoiceResult looks for
    // the chosen file.
    auto list = std::move (pendingChoices);
    if (ok)
        list.insert (list.end(), finds->begin(), finds->end());

    // A superseded choice is read again as well, but without tracking, so it cannot disturb the
    // newer one.
    const bool current = apply->pending != nullptr && apply->pending->generation == generation;
    if (current)
        apply->pending->choices = list;
    apply->readProjectsAgain (list, current);
}

// Finds the projects that the choices concern and starts a scan of them. With track set, the
// request is remembered in pending so that its end can be reported; without it, pending is not
// touched.
void SampleChoiceApply::readProjectsAgain (const std::vector<SampleChoice>& choices, bool track)
{
    juce::StringArray paths;
    const auto error = queryProjectsForChoices (store.reader(), choices, paths);
    if (error.isNotEmpty())
    {
        log ("Sample choice | projects to read again not readable | " + error);
        paths.clear();
    }
    log ("Sample choice | read again | " + juce::String (paths.size()) + " projects");

    // Reached when no project is concerned and also after a failed query. No scan will report
    // back, so a tracked pending is dropped and no result appears.
    if (paths.isEmpty())
    {
        if (track)
            pending.reset();
        return;
    }

    const auto request = host.startFolderScan (paths);
    if (track && pending != nullptr)
    {
        pending->rereadRequest = request;
        pending->rereadPaths = paths;
    }
}

void SampleChoiceApply::noteSampleChoiceReread (int requestIndex, const FolderScan::Progress& progress)
{
    // A negative rereadRequest means that no read has been started for this choice yet. Progress
    // of other scans is ignored.
    if (pending == nullptr || pending->rereadRequest < 0 || pending->rereadRequest != requestIndex)
        return;

    // Entries in any other state are left out and are later counted as projects that could not be
    // checked.
    std::set<juce::String> read;
    for (const auto& entry : progress.rootEntries)
        if (entry.state == FolderScan::EntryState::read)
            read.insert (entry.name);
    pending->projectsRead = std::move (read);
}

void SampleChoiceApply::sampleChoiceRereadDropped (int requestIndex)
{
    // An empty set, unlike no set, lets the result be shown: the choice is saved, and all the
    // projects are reported as not checked.
    if (pending != nullptr && pending->rereadRequest >= 0 && pending->rereadRequest == requestIndex)
        pending->projectsRead = std::set<juce::String>();
    showSampleChoiceResult (false);
}

void SampleChoiceApply::showSampleChoiceResult (bool refreshFirst)
{
    if (pending == nullptr || !pending->projectsRead.has_value())
        return;
    // Taking pending out first means that a further call, even one made while the views reload,
    // returns at once.
    const auto done = std::move (pending);
    const auto& projectsRead = *done->projectsRead;

    // The views have to be reloaded before the rows are looked at, or they would still show the
    // state before the read.
    if (refreshFirst)
        host.reloadViews();

    const auto projectPath = done->project.getFullPathName();
    // The text speaks of one project's samples, so it is dropped when another project is shown by
    // now. No undo is offered in that case either.
    if (host.shownProjectPath() != projectPath)
        return;

    // The shown rows reflect the choice only if this project was really read again; otherwise
    // nothing is said about its other samples.
    const bool ownRead = projectsRead.count (projectPath) > 0;

    std::set<std::int64_t> foundIds;
    for (const auto& choice : done->choices)
        if (choice.rule == "gleicher_ordner")
            foundIds.insert (choice.id);
    int stillMissing = 0;
    juce::StringArray foundNames;
    // A row counts as found only if it is no longer missing and its choice is one of this action's
    // finds, so samples solved earlier are not claimed.
    for (const auto& row : host.shownSampleRows())
    {
        if (row.missing)
            ++stillMissing;
        else if (row.choiceId != 0 && foundIds.count (row.choiceId) > 0)
            foundNames.add (row.name);
    }

    const auto chosenName = done->choices.empty() ? juce::String() : fileNameOf (done->choices.front().chosenPath);
    auto mainText = choiceText (done->sampleName, chosenName);
    // An incomplete search comes first, because saying that no other samples are in the folder
    // would then be unfounded.
    if (done->incomplete)
    {
        mainText << " " << juce::translate ("Could not search the whole folder.");
    }
    else if (ownRead)
    {
        mainText << " ";
        // COUNT is replaced before NAMES, so a sample name that contains COUNT stays as it is.
        if (foundNames.isEmpty())
            mainText << juce::translate ("No other missing samples of this project are in that folder.");
        else if (foundNames.size() == 1)
            mainText << withValue ("In the same folder Sarnik found 1 more missing sample: NAMES.", "NAMES",
                                   foundNames[0]);
        else
            mainText << juce::translate ("In the same folder Sarnik found COUNT more missing samples: NAMES.")
                            .replace ("COUNT", readableCount ((std::int64_t) foundNames.size()))
                            .replace ("NAMES", foundNames.joinIntoString (", "));
    }

    juce::StringArray details;
    if (ownRead && stillMissing > 0)
        details.add (withCount ("1 sample is still missing.", "COUNT samples are still missing.", stillMissing));

    // Only the choice made by hand is asked about here; the finds are already covered by the main
    // text.
    std::vector<SampleChoice> byHand;
    for (const auto& choice : done->choices)
        if (choice.rule == "von_hand")
            byHand.push_back (choice);
    juce::StringArray usingPaths;
    const auto usingError = queryProjectsWithChoiceIds (store.reader(), byHand, usingPaths);
    if (usingError.isNotEmpty())
    {
        log ("Sample choice | projects with the choice not readable | " + usingError);
    }
    else
    {
        int others = 0;
        // The shown project is left out, and another one counts only if it was read in this scan.
        // With three paths, one of them shown and one unread, others is 1.
        for (const auto& path : usingPaths)
            if (path != projectPath && projectsRead.count (path) > 0)
                ++others;
        if (others > 0)
            details.add (withCount ("Your choice also applies to 1 other project that uses the same file.",
                                    "Your choice also applies to COUNT other projects that use the same file.",
                                    others));
    }

    // Compares what was requested with what was read: of 5 requested projects with 3 read, 2 are
    // reported.
    int unread = 0;
    for (const auto& path : done->rereadPaths)
        if (projectsRead.count (path) == 0)
            ++unread;
    if (unread > 0)
        details.add (withCount ("1 project could not be checked.", "COUNT projects could not be checked.", unread));

    detailText = details.joinIntoString (" ");
    log ("Sample choice | result | action " + juce::String (done->actionId) + " | " + mainText + " | " + detailText);
    bar.show (mainText, detailText);
    // Set only now, together with the visible bar, so that undo refers to the action the text
    // describes. Replaced choices are kept for putting back.
    undoAction = done->actionId;
    undoRestores = done->replaced;
}

} // namespace sarnik
