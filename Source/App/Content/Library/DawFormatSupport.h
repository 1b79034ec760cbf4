#pragma once

// Which workstation formats the program reads and how well: one row per
// workstation of the workstation table, in its order, with the table's key,
// name and listed extensions, and the versions with their support level and a
// note on what is not taken over. The rows of formats whose
// reader this build does not have yet say so instead of their version lines;
// that is the workstation table's mark of the formats this build reads (which
// its test holds to the reader table), the one statement the tour shows too.

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace sarnik
{
struct DawVersionSupport
{
    static constexpr int read = 0, partly = 1, notTested = 2, notRead = 3;
    int level = read;
    juce::String text;
};

struct DawFormatSupport
{
    juce::String key;
    juce::String name;
    /** The extensions with their dots, separated by single blanks. */
    juce::String extensions;
    std::vector<DawVersionSupport> versions;
    juce::String note;
    /** This build has the format's reader. */
    bool readToday = false;
};

constexpr int dawFormatCount = 26;

/** The 26 rows, built on the first call (from any thread) and kept. English source texts:
    the views translate them. */
const std::array<DawFormatSupport, dawFormatCount>& dawFormatSupport();

/** The row of a key (exact comparison); null for none. */
const DawFormatSupport* findDawFormat (const juce::String& key);

/** Whether the reader table of this build reads a file of one of the extensions. */
bool readsAnyExtension (const juce::String& extensions);

/** The one version line of a format that this build does not read yet. */
juce::String notReadYetText();

/** How well the format is read as a whole: the best level of its versions, notRead for a
    format this build has no reader for. */
int overallSupportLevel (const DawFormatSupport& entry);

/** The short word shown with a format that is not read fully: empty for read, else "Partly",
    "Not tested" or "Not read yet" (English source texts). */
juce::String supportTagText (int level);
} // namespace sarnik
