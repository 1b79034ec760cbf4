#pragma once

// The files a plugin job writes: answer files written whole (UTF-8, no BOM, CR LF
// line ends) and outputs written under a ".neu" sibling first and then put in
// place. Plus the CLAP describe answer.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** The text with every TAB, CR and LF replaced by one space, so one answer field
    stays one field on one line. */
juce::String answerField (const juce::String& text);

/** Writes the lines, each ended by CR LF, as the whole file; false on a failure. */
bool writeAnswerLines (const juce::File& answer, const juce::StringArray& lines);

/** The output's sibling with ".neu" appended to its whole file name. */
juce::File temporaryFileFor (const juce::File& output);

/** Writes the bytes under the temporary name, then replaces or creates the output.
    False on any failure, and then no temporary file remains. */
bool writeThroughTemporary (const juce::File& output, const void* bytes, std::size_t size);

/** Puts a written temporary file onto the output (replace when it exists, else
    move); deletes the temporary file when that fails. */
bool putTemporaryInPlace (const juce::File& temporary, const juce::File& output);

/** One line per described plugin: id TAB name TAB vendor-or-"-" TAB "1"/"0",
    each followed by the features line of that plugin (the mark, TAB, id, TAB, its
    features separated by spaces). A file that gives no line, or whose factory
    reports more plugins than any file holds, ends with 1 and says why in a last
    line of the job's error output that starts with describeReasonPrefix. */
int describeClapMode (const juce::File& plugin, const juce::File& answer);
} // namespace sarnik
