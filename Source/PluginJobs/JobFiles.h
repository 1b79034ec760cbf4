#pragma once

// The files a plugin job writes: answer files written whole (UTF-8, no BOM, CR LF
// line ends) and outputs, both written under a ".neu" sibling first and then put
// in place, a name the parent knows and removes after every run. What the job
// writes for its parent is known, so that a job whose parent ended takes it away.
// Plus the CLAP describe answer.

#include "Core/Plugins/PluginJobAnswers.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{
/** The text with every TAB, CR and LF replaced by one space, so one answer field
    stays one field on one line. */
juce::String answerField (const juce::String& text);

/** Writes the lines, each ended by CR LF, as the whole file; false on a failure. */
bool writeAnswerLines (const juce::File& answer, const juce::StringArray& lines);

/** Writes the bytes into the output's temporary (temporaryFileFor) itself, then replaces or
    creates the output. False on any failure, and then no temporary file remains. */
bool writeThroughTemporary (const juce::File& output, const void* bytes, std::size_t size);

/** Puts a written temporary file onto the output (replace when it exists, else
    move); deletes the temporary file when that fails. */
bool putTemporaryInPlace (const juce::File& temporary, const juce::File& output);

/** The files the running job writes for its parent: its answer or output, a progress file. */
void setJobOutputs (const std::vector<juce::File>& outputs);

/** Held while a job makes, writes or moves one of its files: none of that happens once the
    outputs are abandoned, and abandoning waits for what is under way. Held again on the same
    thread, it nests. */
class JobFileWrite
{
public:
    JobFileWrite();
    ~JobFileWrite();
    JobFileWrite (const JobFileWrite&) = delete;
    JobFileWrite& operator= (const JobFileWrite&) = delete;

    /** False once the outputs are abandoned: the job then writes nothing. */
    bool allowed() const;
};

/** For a job whose parent ended, right before the process ends: waits (2 s at most) for a
    write under way, deletes the outputs' temporaries and each output the job put in place, and
    keeps every later write from happening. A file that was there before stays as it was. */
void abandonJobOutputs();

/** One line per described plugin: id TAB name TAB vendor-or-"-" TAB "1"/"0",
    each followed by the features line of that plugin (the mark, TAB, id, TAB, its
    features separated by spaces). A file that gives no line, or whose factory
    reports more plugins than any file holds, ends with 1 and says why in a last
    line of the job's error output that starts with describeReasonPrefix. */
int describeClapMode (const juce::File& plugin, const juce::File& answer);
} // namespace sarnik
