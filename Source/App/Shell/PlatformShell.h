#pragma once

// What the program asks of the desktop it runs on: open a file with its default
// program, show it in the file browser, open a web address or a mail link,
// start the program again after this process has ended, the native choosers and
// the data folder. The window talks to this interface only, so that tests run
// with the recording shell and every system brings its own.

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace sarnik
{
/** The answer of a chooser: the chosen entries, empty when it was cancelled. */
using ChooserResult = std::function<void (const juce::Array<juce::File>&)>;

/** The native choosers; the window's implementation opens the system's dialogs. */
class NativeChoosers
{
public:
    virtual ~NativeChoosers() = default;
    /** Opens without blocking; the answer arrives later on the message thread. */
    virtual void chooseFolders (const juce::String& title, ChooserResult done) = 0;
    /** Several folders at once as chooseFolders, opening in the start folder (none: where
        the system likes). */
    virtual void chooseFoldersIn (const juce::String& title, const juce::File& startFolder, ChooserResult done)
    {
        juce::ignoreUnused (startFolder);
        chooseFolders (title, std::move (done));
    }
    /** One file to open; patterns such as "*.wav;*.aif", empty for any. */
    virtual void chooseFileToOpen (const juce::String& title, const juce::String& patterns, ChooserResult done) = 0;
    /** As chooseFileToOpen, opening in the folder (none: where the system likes). */
    virtual void chooseFileToOpenIn (const juce::String& title, const juce::String& patterns, const juce::File& startFolder,
                                     ChooserResult done)
    {
        juce::ignoreUnused (startFolder);
        chooseFileToOpen (title, patterns, std::move (done));
    }
    /** A file to save, proposed by its name and folder. */
    virtual void chooseFileToSave (const juce::String& title, const juce::File& proposal, ChooserResult done) = 0;
    /** One folder, opening in the start folder (none: where the system likes). */
    virtual void chooseFolderIn (const juce::String& title, const juce::File& startFolder, ChooserResult done)
    {
        juce::ignoreUnused (startFolder);
        chooseFolders (title, std::move (done));
    }
};

class PlatformShell : public NativeChoosers
{
public:
    /** Each returns the empty text when the request was handed to the system, else why not. */
    virtual juce::String openWithDefaultApp (const juce::File& file) = 0;
    virtual juce::String revealInFileBrowser (const juce::File& file) = 0;
    /** Only "http://", "https://" and "mailto:" addresses are opened. */
    virtual juce::String openUrl (const juce::String& address) = 0;
    /** Starts the program again once this process has ended. */
    virtual juce::String relaunchAfterExit() = 0;
    virtual juce::File dataFolder() = 0;
};

/** True for the address forms openUrl accepts. */
bool isOpenableAddress (const juce::String& address);

/** What the window says when the system did not open a file or an address for it: the place,
    so that the user can open it there. */
juce::String notOpenedText (const juce::String& place);

/** The command line option with which a relaunched process waits for the old one. */
inline constexpr const char* afterExitOfOption = "--after-exit-of";

/** The shell of a Linux desktop: xdg-open with an argument vector, never a shell; the
    relaunch starts this executable again in a session of its own, told to wait for
    this process's end. The choosers are those given (the window's). */
class LinuxPlatformShell : public PlatformShell
{
public:
    /** The choosers may be null (then every chooser answers as cancelled). */
    LinuxPlatformShell (juce::File dataFolder, std::shared_ptr<NativeChoosers> choosers,
                        juce::String opener = "xdg-open");

    juce::String openWithDefaultApp (const juce::File& file) override;
    juce::String revealInFileBrowser (const juce::File& file) override;
    juce::String openUrl (const juce::String& address) override;
    juce::String relaunchAfterExit() override;
    juce::File dataFolder() override { return folder; }

    void chooseFolders (const juce::String& title, ChooserResult done) override;
    void chooseFoldersIn (const juce::String& title, const juce::File& startFolder, ChooserResult done) override;
    void chooseFileToOpen (const juce::String& title, const juce::String& patterns, ChooserResult done) override;
    void chooseFileToOpenIn (const juce::String& title, const juce::String& patterns, const juce::File& startFolder,
                             ChooserResult done) override;
    void chooseFileToSave (const juce::String& title, const juce::File& proposal, ChooserResult done) override;
    void chooseFolderIn (const juce::String& title, const juce::File& startFolder, ChooserResult done) override;

    /** The argument vectors the shell starts, for tests. */
    juce::StringArray openCommand (const juce::File& file) const;
    juce::StringArray revealCommand (const juce::File& file) const;
    juce::StringArray urlCommand (const juce::String& address) const;
    juce::StringArray relaunchCommand (const juce::File& executable, int pid) const;

private:
    juce::File folder;
    std::shared_ptr<NativeChoosers> choosers;
    juce::String opener;
};

/** A shell that only records what it was asked and answers the choosers from a script. */
class RecordingPlatformShell : public PlatformShell
{
public:
    explicit RecordingPlatformShell (juce::File dataFolder = {}) : folder (std::move (dataFolder)) {}

    struct Call
    {
        juce::String what;
        juce::String argument;
    };

    juce::String openWithDefaultApp (const juce::File& file) override;
    juce::String revealInFileBrowser (const juce::File& file) override;
    juce::String openUrl (const juce::String& address) override;
    juce::String relaunchAfterExit() override;
    juce::File dataFolder() override { return folder; }

    void chooseFolders (const juce::String& title, ChooserResult done) override;
    void chooseFoldersIn (const juce::String& title, const juce::File& startFolder, ChooserResult done) override;
    void chooseFileToOpen (const juce::String& title, const juce::String& patterns, ChooserResult done) override;
    void chooseFileToSave (const juce::String& title, const juce::File& proposal, ChooserResult done) override;

    /** The folder the last chooseFoldersIn was to open in. */
    juce::File lastStartFolder;
    /** The file the last chooseFileToSave proposed. */
    juce::File lastProposal;

    /** The next chooser answers with these entries (empty: cancelled); without a script a chooser stays open. */
    void scriptChooser (juce::Array<juce::File> answer) { scripted.push_back (std::move (answer)); }
    /** Answers the chooser that stayed open, if any. */
    bool answerOpenChooser (const juce::Array<juce::File>& answer);
    /** The failure text the next requests return (empty: success). */
    void failWith (juce::String error) { failure = std::move (error); }

    std::vector<Call> calls;

private:
    juce::String record (const juce::String& what, const juce::String& argument);
    void choose (const juce::String& what, const juce::String& title, ChooserResult done);

    juce::File folder;
    std::vector<juce::Array<juce::File>> scripted;
    ChooserResult waiting;
    juce::String failure;
};
} // namespace sarnik
