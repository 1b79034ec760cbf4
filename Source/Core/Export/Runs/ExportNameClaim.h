#pragma once

// The final folder name of an export, held from the moment it is chosen until
// the export ends. The files an export writes name the final folder before it
// exists, so the name cannot change at the end; two exports of this program
// into one folder at once therefore take different names from the start, as a
// second export after the first does. Exports of other processes see the
// claim in the mark of the claiming run's work folder. A folder that someone
// else makes under the name meanwhile is still the export's failure to report,
// never replaced.

#include <juce_core/juce_core.h>

namespace sarnik
{

class ExportWorkFolder;

class ExportNameClaim
{
public:
    /** Claims the first of name, name (2), name (3)... in parent that nothing on
        disk holds and no other running export, of this process or another, has
        claimed, within attempts names; folder() is unset when none is free. The
        claim is noted in the mark of work, the export's own work folder in
        parent, for the other processes. */
    ExportNameClaim (const juce::File& parent, const juce::String& name, int attempts, ExportWorkFolder* work);
    /** Gives the name back to the other exports. */
    ~ExportNameClaim();

    const juce::File& folder() const { return claimed; }

private:
    juce::File claimed;

    JUCE_DECLARE_NON_COPYABLE (ExportNameClaim)
};

} // namespace sarnik
