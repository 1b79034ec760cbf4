/*
 * Carries out desktop requests in two ways behind one interface. The Linux shell checks a request,
 * builds an argument vector with the opener or this executable first, and passes it to
 * spawnDetached, whose error text goes back to the caller, except that a relaunch reports a fixed
 * text. Its choosers are forwarded to the shared NativeChoosers object. The recording shell starts
 * nothing: requests are appended to one list, and choosers take their answers from a queue or wait
 * for answerOpenChooser.
 */
#include "App/Shell/PlatformShell.h"

#include "Core/Platform/ProcessSpawn.h"

namespace sarnik
{
bool isOpenableAddress (const juce::String& address)
{
    const auto lower = address.trim().toLowerCase();
    return address == address.trim() &&
           (lower.startsWith ("http://") || lower.startsWith ("https://") || lower.startsWith ("mailto:")) &&
           !address.containsAnyOf ("\r\n");
}

juce::String notOpenedText (const juce::String& place)
{
    // A translation has to keep the word PLACE, or the message would appear without the path.
    return TRANS ("The system could not open it. You find it here: PLACE").replace ("PLACE", place);
}

LinuxPlatformShell::LinuxPlatformShell (juce::File dataFolder, std::shared_ptr<NativeChoosers> nativeChoosers,
                                        juce::String openerProgram)
    : folder (std::move (dataFolder)), choosers (std::move (nativeChoosers)), opener (std::move (openerProgram))
{
}

// Full paths begin with "/", so no file name can pass for an option of the opener.
juce::StringArray LinuxPlatformShell::openCommand (const juce::File& file) const
{
    return {opener, file.getFullPathName()};
}

juce::StringArray LinuxPlatformShell::revealCommand (const juce::File& file) const
{
    // There is no common way to select a file in every file browser: its folder is opened.
    const auto target = file.isDirectory() ? file : file.getParentDirectory();
    // For "/a/b.wav" this opens "/a"; a folder is opened itself, not its parent.
    return {opener, target.getFullPathName()};
}

juce::StringArray LinuxPlatformShell::urlCommand (const juce::String& address) const
{
    // Does no checking of its own: openUrl has already made sure that the argument begins with one
    // of the accepted schemes, so the opener cannot take it for an option.
    return {opener, address};
}

juce::StringArray LinuxPlatformShell::relaunchCommand (const juce::File& executable, int pid) const
{
    // For process 4321 the arguments after the program are "--after-exit-of" and "4321".
    return {executable.getFullPathName(), afterExitOfOption, juce::String (pid)};
}

juce::String LinuxPlatformShell::openWithDefaultApp (const juce::File& file)
{
    if (!file.exists())
        return "File not found: " + file.getFullPathName();
    return spawnDetached (openCommand (file));
}

juce::String LinuxPlatformShell::revealInFileBrowser (const juce::File& file)
{
    // A file that has gone is still accepted while its folder exists, since revealCommand opens
    // the folder in that case.
    if (!file.exists() && !file.getParentDirectory().isDirectory())
        return "File not found: " + file.getFullPathName();
    return spawnDetached (revealCommand (file));
}

juce::String LinuxPlatformShell::openUrl (const juce::String& address)
{
    if (!isOpenableAddress (address))
        return "Not a web or mail address";
    return spawnDetached (urlCommand (address));
}

juce::String LinuxPlatformShell::relaunchAfterExit()
{
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    if (!executable.existsAsFile())
        return "The application was not found at its own location";
    // This only starts the waiting process. The caller still has to end the current one after an
    // empty result.
    const auto error = spawnDetached (relaunchCommand (executable, currentProcessId()), true);
    return error.isEmpty() ? juce::String() : juce::String ("Could not start the relaunch");
}

void LinuxPlatformShell::chooseFolders (const juce::String& title, ChooserResult done)
{
    // Without choosers the callback runs before this method returns, so callers must be ready for
    // an immediate answer. The other choosers below do the same.
    if (choosers != nullptr)
        choosers->chooseFolders (title, std::move (done));
    else if (done)
        done ({});
}

void LinuxPlatformShell::chooseFoldersIn (const juce::String& title, const juce::File& startFolder, ChooserResult done)
{
    if (choosers != nullptr)
        choosers->chooseFoldersIn (title, startFolder, std::move (done));
    else if (done)
        done ({});
}

void LinuxPlatformShell::chooseFileToOpen (const juce::String& title, const juce::String& patterns, ChooserResult done)
{
    if (choosers != nullptr)
        choosers->chooseFileToOpen (title, patterns, std::move (done));
    else if (done)
        done ({});
}

void LinuxPlatformShell::chooseFileToOpenIn (const juce::String& title, const juce::String& patterns,
                                             const juce::File& startFolder, ChooserResult done)
{
    if (choosers != nullptr)
        choosers->chooseFileToOpenIn (title, patterns, startFolder, std::move (done));
    else if (done)
        done ({});
}

void LinuxPlatformShell::chooseFileToSave (const juce::String& title, const juce::File& proposal, ChooserResult done)
{
    if (choosers != nullptr)
        choosers->chooseFileToSave (title, proposal, std::move (done));
    else if (done)
        done ({});
}

void LinuxPlatformShell::chooseFolderIn (const juce::String& title, const juce::File& startFolder, ChooserResult done)
{
    if (choosers != nullptr)
        choosers->chooseFolderIn (title, startFolder, std::move (done));
    else if (done)
        done ({});
}

juce::String RecordingPlatformShell::record (const juce::String& what, const juce::String& argument)
{
    // The call is noted before the failure text is returned, so failed requests are listed too.
    // The text stays in force for later requests until failWith changes it.
    calls.push_back ({what, argument});
    return failure;
}

juce::String RecordingPlatformShell::openWithDefaultApp (const juce::File& file)
{
    return record ("open", file.getFullPathName());
}

juce::String RecordingPlatformShell::revealInFileBrowser (const juce::File& file)
{
    return record ("reveal", file.getFullPathName());
}

juce::String RecordingPlatformShell::openUrl (const juce::String& address)
{
    // A refused address is not recorded, which keeps the list to requests that passed the check.
    if (!isOpenableAddress (address))
        return "Not a web or mail address";
    return record ("url", address);
}

juce::String RecordingPlatformShell::relaunchAfterExit()
{
    return record ("relaunch", {});
}

void RecordingPlatformShell::choose (const juce::String& what, const juce::String& title, ChooserResult done)
{
    // The returned failure text is ignored here, so failWith has no effect on choosers.
    record (what, title);
    if (scripted.empty())
    {
        waiting = std::move (done);
        return;
    }
    // The answer leaves the queue before the callback runs, because the callback may open another
    // chooser, which must get the next entry.
    auto answer = std::move (scripted.front());
    scripted.erase (scripted.begin());
    if (done)
        done (answer);
}

bool RecordingPlatformShell::answerOpenChooser (const juce::Array<juce::File>& answer)
{
    if (!waiting)
        return false;
    auto done = std::move (waiting);
    // Cleared before the call, so that a chooser opened inside the callback can store its own
    // callback here without losing it afterwards.
    waiting = nullptr;
    done (answer);
    return true;
}

void RecordingPlatformShell::chooseFolders (const juce::String& title, ChooserResult done)
{
    choose ("chooseFolders", title, std::move (done));
}

void RecordingPlatformShell::chooseFoldersIn (const juce::String& title, const juce::File& startFolder,
                                              ChooserResult done)
{
    // Set before choose, since a scripted answer runs the callback inside that call and it may
    // already read this field.
    lastStartFolder = startFolder;
    choose ("chooseFolders", title, std::move (done));
}

void RecordingPlatformShell::chooseFileToOpen (const juce::String& title, const juce::String&, ChooserResult done)
{
    // The patterns are not recorded. Calls to chooseFileToOpenIn also arrive here through the base
    // class, which drops their start folder.
    choose ("chooseFileToOpen", title, std::move (done));
}

void RecordingPlatformShell::chooseFileToSave (const juce::String& title, const juce::File& proposal, ChooserResult done)
{
    lastProposal = proposal;
    choose ("chooseFileToSave", title, std::move (done));
}
} // namespace sarnik
