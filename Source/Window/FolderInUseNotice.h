#pragma once

// What a second start shows when its data folder is held by a process whose window does not
// answer (a benchmark, another program, a program that hangs): a notice in the user's
// language that the folder is in use and by which process, instead of a claim that a window
// came to the front. The whole program of that start: it ends when the notice is closed.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
/** The notice's text for the holder's process id (0 when it is not known). */
juce::String folderInUseText (int holderProcessId);

class FolderInUseNotice : public juce::JUCEApplication
{
public:
    FolderInUseNotice (juce::File dataFolder, int holderProcessId);

    const juce::String getApplicationName() override { return "Sarnik"; }
    const juce::String getApplicationVersion() override { return "1.4.2"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override { quit(); }

    /** The exit code of a start that found its folder in use. */
    static constexpr int exitCode = 3;

private:
    juce::File dataFolder;
    int holder = 0;
    std::unique_ptr<juce::LookAndFeel> look;
};
} // namespace sarnik
