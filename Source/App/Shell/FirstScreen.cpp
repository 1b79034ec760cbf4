/*
 * Chooses the texts that explain why the library did not open. The tests run from the most
 * specific cause to the general one and the first match returns, so their order decides when
 * several fields of the outcome are set.
 */
#include "App/Shell/FirstScreen.h"

#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/Placeholders.h"

namespace sarnik
{
std::optional<StartTexts> failureStartTexts (const LibraryOutcome& outcome)
{
    if (outcome.open)
        return std::nullopt;

    // Comes before the folder test, so a refused upgrade is named even when a folder problem is
    // also set. The size is put in after translation, so each translation must keep the word SIZE.
    if (outcome.upgradeSpaceNeeded > 0)
        return StartTexts{TRANS ("Sarnik needs about SIZE of free disk space to update your library safely. Please "
                                 "free up space and start Sarnik again.")
                              .replace ("SIZE", interfaceSizeText (outcome.upgradeSpaceNeeded)),
                          {}};

    if (outcome.folderProblem.isNotEmpty())
    {
        // The store's own reason is translated; the system's message of a failed creation comes as it is.
        const auto reason =
            outcome.folderProblem == "No write access" ? TRANS ("No write access") : outcome.folderProblem;
        return StartTexts{
            fillPlaceholders (TRANS ("Sarnik cannot use its data folder: FOLDER (REASON)"),
                              {{"FOLDER", outcome.dataFolder.getFullPathName()}, {"REASON", reason}}),
            TRANS ("Please check that this folder can be created and written to, or create it yourself, "
                   "then start Sarnik again. A security program may be blocking it.")};
    }

    // A default-made File stands for "no such file", so any other value means that an empty
    // library was set aside.
    if (outcome.emptyLibraryKeptAs != juce::File())
        return StartTexts{
            fillPlaceholders (TRANS ("The library file was empty, so there was no library to open. Sarnik has kept "
                                     "it as FILE."),
                              {{"FILE", outcome.emptyLibraryKeptAs.getFullPathName()}}),
            TRANS ("Start Sarnik again to begin a new library. To go on with an earlier copy of your library "
                   "instead, put it in the data folder as sarnik.db first.")};

    // Reached when no field names a cause; the second text stays empty.
    return StartTexts{TRANS ("The database could not be opened. Details are in the log."), {}};
}
} // namespace sarnik
