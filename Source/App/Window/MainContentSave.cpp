// Saving clips and samples of the open project as files: one item through
// "Save as...", several into a chosen folder, then a box with the outcome.

#include "App/Window/MainContent.h"
#include "App/Shell/PlatformShell.h"
#include "Core/Database/LibraryStore.h"
#include "UI/Controls/SarnikDialog.h"

namespace sarnik
{
namespace
{
/** Prepares one item as a file; an unset file when it cannot be. */
using SaveItemJob = std::function<juce::File()>;

// Settings key of the folder last saved to; it is read to open the dialog and written once a
// target is chosen.
constexpr const char* saveFolderKey = "save_as_folder";
} // namespace

// Turns keys such as "clip:42" into jobs, asks for a target, and runs the jobs only after the
// answer, so a cancelled dialog prepares no file. Keys of another kind are skipped and do not
// count in the total.
void MainContent::saveItemsAsFiles (const juce::StringArray& itemKeys)
{
    const auto* details = detailView->details();
    std::vector<SaveItemJob> jobs;
    juce::String defaultName;
    for (const auto& item : itemKeys)
    {
        // Splits at the first colon only, so a value may contain colons itself: "sample:a:b" gives
        // "sample" and "a:b".
        const auto kind = item.upToFirstOccurrenceOf (":", false, false);
        const auto value = item.fromFirstOccurrenceOf (":", false, false);
        // The jobs run after the dialog has been answered, when the window may be gone; they then
        // return an unset file.
        const juce::Component::SafePointer<MainContent> owner (this);
        if (kind == "clip")
        {
            const auto clipId = value.getLargeIntValue();
            // Only the first job sets the proposed name, as the name is used just when a single
            // file is saved.
            if (jobs.empty())
                defaultName = (details != nullptr ? details->clipName (clipId) : juce::String ("clip")) + ".mid";
            jobs.push_back ([owner, clipId] { return owner != nullptr ? owner->clipMidiFile (clipId, {}) : juce::File(); });
        }
        else if (kind == "sample")
        {
            // If no row has this key the name stays empty, and the dialog opens on the folder
            // without a proposed file.
            if (jobs.empty() && details != nullptr)
                for (const auto& row : details->sampleRows)
                    if (row.key == value)
                    {
                        defaultName = row.name;
                        break;
                    }
            jobs.push_back ([owner, value] { return owner != nullptr ? owner->sampleFile (value, {}) : juce::File(); });
        }
    }
    if (jobs.empty())
        return;

    // Counts jobs, not keys: two keys of which one is of an unknown kind still lead to "Save
    // as...". It must be read before the jobs are moved into the callback.
    const bool folderMode = jobs.size() > 1;
    // Anything but an absolute path, such as an empty setting, falls back to the data folder.
    const auto lastFolder = controller.library.read (saveFolderKey);
    const auto start = juce::File::isAbsolutePath (lastFolder) ? juce::File (lastFolder) : store.dataFolder();

    const juce::Component::SafePointer<MainContent> owner (this);
    auto chosen = [owner, jobs = std::move (jobs), folderMode] (const juce::Array<juce::File>& answer)
    {
        // An empty answer or an unset file counts as cancelled; the remembered folder then stays
        // as it was.
        if (owner == nullptr || answer.isEmpty() || answer[0] == juce::File())
            return;
        const auto target = answer[0];
        // Pairs each prepared file with its name at the target. Into a folder it keeps its own
        // name; a single file takes the name chosen in the dialog.
        std::vector<std::pair<juce::File, juce::String>> files;
        int unprepared = 0;
        for (const auto& job : jobs)
        {
            const auto file = job();
            if (file.existsAsFile())
                files.emplace_back (file, folderMode ? file.getFileName() : target.getFileName());
            else
                ++unprepared;
        }
        const auto folder = folderMode ? target : target.getParentDirectory();
        owner->controller.library.write (saveFolderKey, folder.getFullPathName());
        auto report = copyFilesToFolder (files, folder);
        // The copy step knows only the files it was given, so the unprepared ones are added here.
        // With 5 jobs, 1 unprepared, and a copy reporting 3 saved and 1 failed, the report ends at
        // 3 saved, 2 failed, 5 in total.
        report.failed += unprepared;
        report.total = (int) jobs.size();
        const auto notPrepared = juce::translate ("one or more items could not be prepared");
        // A job that fails returns no name, so each gets the same general line in the list.
        for (int i = 0; i < unprepared; ++i)
            report.failures.emplace_back (juce::translate ("Unavailable item"), notPrepared);
        if (unprepared > 0 && report.message.isEmpty())
            report.message = notPrepared;
        owner->showSaveResult (report);
    };
    if (folderMode)
        controller.shell.chooseFolderIn (TRANS ("Choose a folder for the files"), start, std::move (chosen));
    else
        controller.shell.chooseFileToSave (TRANS ("Save as..."),
                                           // A clip named "a/b" must not propose a file in a subfolder.
                                           defaultName.isNotEmpty() ? start.getChildFile (safeSaveFileName (defaultName)) : start,
                                           std::move (chosen));
}

// Shows one of three boxes: all saved, some saved, none saved. The wording for one file depends on
// the total asked for, not on the number saved.
void MainContent::showSaveResult (const SaveReport& report)
{
    juce::StringArray listed;
    // Lists at most six failures to keep the box short: 9 failures give six lines and "and 3
    // more".
    for (std::size_t i = 0; i < report.failures.size() && i < 6; ++i)
        listed.add (report.failures[i].first + ": " + report.failures[i].second);
    if (report.failures.size() > 6)
        listed.add (TRANS ("and COUNT more").replace ("COUNT", juce::String ((int) report.failures.size() - 6)));
    const auto failureList = listed.joinIntoString ("\n");

    DialogSpec box;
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
        if (single && !report.failures.empty())
        {
            // The reason becomes the whole message here, so its first letter is raised: "one or
            // more items..." turns into "One or more items...".
            const auto& reason = report.failures.front().second;
            box.message = reason.substring (0, 1).toUpperCase() + reason.substring (1);
        }
        else
            box.message = TRANS ("Some files could not be saved:") + (single ? juce::String() : "\n" + failureList);
    }
    if (report.saved > 0)
    {
        // Once something is saved, the confirm button opens the file browser and OK moves to the
        // cancel button.
        box.confirmText = revealInFileBrowserLabel();
        box.cancelText = TRANS ("OK");
    }
    juce::Logger::writeToLog ("Save | " + box.title + " | " + report.folder.getFullPathName());
    // Log line and kept text must be taken before the box is moved into the dialog.
    lastSaveBox = box.title + "\n" + box.message;

    const juce::Component::SafePointer<MainContent> owner (this);
    // Copied because the report is only a reference and may be gone when the dialog is answered.
    const auto first = report.firstFile;
    const auto folder = report.folder;
    const bool showFirst = report.total == 1;
    const bool saved = report.saved > 0;
    SarnikDialog::show (this, std::move (box), [owner, first, folder, showFirst, saved] (int result)
    {
        // With nothing saved, OK is the confirm button and may also give 1, so saved is tested
        // too.
        if (owner == nullptr || !saved || result != 1)
            return;
        if (showFirst)
            owner->controller.shell.revealInFileBrowser (first);
        else
            owner->controller.shell.openWithDefaultApp (folder);
    });
}
} // namespace sarnik
