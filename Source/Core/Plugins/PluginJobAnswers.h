#pragma once

// The parent side of the short plugin jobs: this program started again with a
// plugin job option, the name of a fresh answer file appended to its command (the
// child makes the file), a time limit and a cancel flag, and the answer read back.
// Start failure, time-out, cancel and a non-zero exit all read as a missing
// answer; nothing is logged here.
// Also the process-wide cache of VST3 class ids and the processor predicates.

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <string_view>

namespace sarnik
{

struct PluginJobAnswer
{
    /** False when no child ran (empty command, no time, or the start failed). */
    bool started = false;
    /** The answer of a child that exited with 0; empty otherwise. */
    std::string text;
};

/** The temporary a job writes an answer or output under before it puts it in place: the
    output's sibling with ".neu" appended to its whole file name. The parent removes it with
    the answer after every run, as it is the child's only other file. */
juce::File temporaryFileFor (const juce::File& output);

/** Deletes an answer file and its temporary: what a run leaves, however the child ended. */
void removeJobAnswer (const juce::File& answer);

/** runPluginJobForAnswer that also tells whether a child ran at all. */
PluginJobAnswer runPluginJob (const juce::StringArray& command, int timeLimitMs, const std::atomic<bool>* cancel = nullptr);

/** The answer file's text of a child that exited with 0; empty on every failure.
    The answer file and its temporary are always deleted. */
std::string runPluginJobForAnswer (const juce::StringArray& command, int timeLimitMs,
                                   const std::atomic<bool>* cancel = nullptr);

/** What follows the prefix on the last line that begins with it, trimmed; empty
    when no line does. Lines end at LF or CR LF. */
std::string pluginJobAnswerValue (std::string_view answer, std::string_view prefix);

/** pluginJobAnswerValue of runPluginJobForAnswer. */
std::string runPluginJobForLine (const juce::StringArray& command, std::string_view prefix, int timeLimitMs,
                                 const std::atomic<bool>* cancel = nullptr);

/** Runs a command that names its own output file (deleted first); true when the
    child exited with 0 and left the file. */
bool runPluginJobForFile (const juce::StringArray& command, const juce::File& outputFile, int timeLimitMs,
                          const std::atomic<bool>* cancel = nullptr);

/** One run of the class-id job: the answer file's trimmed text in upper case when
    it is 32 hex digits, whatever the exit code; else empty. */
std::string runClassIdJob (const juce::StringArray& command, int timeLimitMs);

/** runClassIdJob through a cache for the whole process, keyed by the command
    joined with "|"; empty answers are not kept. */
std::string queryVst3ClassIdCached (const juce::StringArray& command, int timeLimitMs);

/** Exactly 32 characters, each a digit or a hex letter of either case. */
bool isHexClassId (std::string_view text) noexcept;

/** Always true here: every plugin this system loads is built for its processor. */
bool pluginRunsNatively (const juce::File& plugin);
/** Always false here: there is no processor translation layer. */
bool pluginNeedsTranslation (const juce::File& plugin);
/** Always false here. */
bool translationLayerAvailable();

} // namespace sarnik
