/*
 * Decides whether stored projects must be read again after their calculations changed, queues that
 * read with the host and turns its progress into box and chip content. A run passes from
 * startIfOutdated or start, through onProgress, to finish; stop either cancels the running read,
 * which still ends in finish, or drops a waiting one at once. What ties these calls together is
 * libraryUpdateIndex, which is -1 unless a run is queued or running. The marker setting is written
 * only when nothing is outdated or when finish finds no outdated project beyond those that failed,
 * so an interrupted update is tried again.
 */
#include "Core/Update/Scan/LibraryUpdate.h"

#include "Core/Platform/BuildInfo.h"
#include "Core/Platform/ReadableNumbers.h"
#include "Core/Update/Scan/ReReadDecision.h"

#include <algorithm>

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog ("Library update | " + text);
}

// The placeholder is replaced after translation, so a translated text has to keep the upper-case
// word COUNT to show its number.
juce::String withCount (const char* source, int count)
{
    return juce::translate (source).replace ("COUNT", readableCount (count));
}

// Only a count of exactly 1 takes the singular text, which carries its number in words; 0 takes
// the plural.
juce::String withCount (const char* one, const char* more, int count)
{
    return count == 1 ? juce::translate (one) : withCount (more, count);
}

juce::String withVersion (const char* source, const juce::String& versionText)
{
    return juce::translate (source).replace ("VERSION", versionText);
}

juce::String countsText (int done, int total)
{
    // With a total of 1 the text has no TOTAL, so that replacement finds nothing and only DONE is
    // filled in.
    return fillDoneTotal (total == 1 ? juce::translate ("DONE of 1 project updated")
                                     : juce::translate ("DONE of TOTAL projects updated"),
                          done, total);
}
} // namespace

// Without a blank in the build information the whole text is returned.
juce::String sarnikVersionText()
{
    // The build information begins with the version, then a blank.
    return buildInfoText().upToFirstOccurrenceOf (" ", false, false);
}

std::vector<CalcVersion> requiredCalcVersions()
{
    auto calcs = calcVersions();
    calcs.push_back ({tempoCourseCalcName, tempoCourseCalcVersion});
    return calcs;
}

juce::String libraryUpdateMarkerText (const std::vector<CalcVersion>& calcs)
{
    return juce::String::fromUTF8 (calcVersionsText (calcs).c_str());
}

juce::String listProjectsToReadAgain (SarnikDatabase& reader, juce::StringArray& paths)
{
    paths.clear();
    juce::String error;
    const auto states = loadKnownProjectStates (reader, error);
    // On an error the list is still empty, so a caller must check the returned text before taking
    // an empty list as "nothing outdated".
    if (error.isNotEmpty())
        return error;

    std::vector<juce::String> outdated;
    for (const auto& state : states)
        if (state.available && !state.removed && !state.calcsCurrent)
            outdated.push_back (state.path.getFullPathName());

    // The order depends on the paths alone, not on how the database returns them; upper case sorts
    // before lower case, so "Z" comes before "a".
    std::sort (outdated.begin(), outdated.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
    for (const auto& path : outdated)
        paths.add (path);
    return {};
}

juce::String fillDoneTotal (const juce::String& text, int done, int total)
{
    return text.replace ("DONE", readableCount (done)).replace ("TOTAL", readableCount (total));
}

LibraryUpdateBoxContent libraryUpdateRunningContent (int done, int total, bool stopping,
                                                     const juce::String& versionText)
{
    LibraryUpdateBoxContent content;
    content.title = juce::translate ("Library update");
    content.countsText = countsText (done, total);
    // A total of 0 would divide by zero, so the fraction then stays hidden. With 3 of 4 done it is
    // 0.75.
    if (total > 0)
    {
        content.fraction = (double)done / (double)total;
        content.fractionShown = true;
    }
    content.lines.add (juce::translate ("You can keep working. This runs in the background."));
    content.lines.add (juce::translate ("Closing this box does not stop the update."));
    content.lines.add (juce::translate (
        "Pause stops after the current project. Nothing is lost; Sarnik continues the next time it starts."));
    if (stopping)
        content.lines.add (juce::translate ("Stopping after the current project."));
    content.footnote = withVersion (
        "Why: Sarnik VERSION reads older projects again so that new features cover them too.", versionText);
    return content;
}

LibraryUpdateBoxContent libraryUpdatePausedContent (int done, int total)
{
    LibraryUpdateBoxContent content;
    content.title = juce::translate ("Library update paused");
    content.countsText = countsText (done, total);
    // With 3 of 10 done this names the other 7, with 9 of 10 "the other one". The lower bound
    // keeps the number from going negative should more be handled than the total says.
    content.lines.add (withCount ("The other one keeps its previous state until then.",
                                  "The other COUNT keep their previous state until then.", std::max (0, total - done)));
    content.lines.add (juce::translate ("Sarnik continues the next time it starts."));
    return content;
}

LibraryUpdateChipState chipStateAfterImportDialog (LibraryUpdateChipState state)
{
    // A paused state is kept because its update can still be continued.
    const bool ended = state == LibraryUpdateChipState::finished || state == LibraryUpdateChipState::failed;
    return ended ? LibraryUpdateChipState::none : state;
}

bool studioMayReloadAfterImportDialog (bool libraryOpen, bool updateQueuedOrRunning, bool readWaiting, bool tourShowing)
{
    return libraryOpen && !updateQueuedOrRunning && !readWaiting && !tourShowing;
}

juce::String whatsNewText (const juce::String& versionText)
{
    // The version must match as a whole; any other gives an empty text, which leaves the finished
    // box without this footnote.
    if (versionText == "1.0.1")
        return juce::translate (
            "New in this version: missing samples can be located by hand, and more samples are found.");
    return {};
}

juce::String whatsNewText()
{
    return whatsNewText (sarnikVersionText());
}

LibraryUpdate::LibraryUpdate (Host& owner, juce::String version, juce::String marker)
    : host (owner), versionText (std::move (version)), markerText (std::move (marker))
{
}

bool LibraryUpdate::startIfOutdated()
{
    if (!host.isLibraryOpen())
        return false;
    // The markers are compared only for equality, so any difference starts the update, a missing
    // setting or a lowered version included.
    if (host.readSetting (libraryUpdatedForKey) != markerText)
        start();
    // The index is asked because start may also end without a read, on an error or with nothing
    // outdated.
    return libraryUpdateIndex != -1;
}

void LibraryUpdate::start()
{
    if (!host.isLibraryOpen())
        return;

    juce::StringArray paths;
    const auto error = listProjectsToReadAgain (host.reader(), paths);
    if (error.isNotEmpty())
    {
        // The marker stays, so the next start tries again.
        log ("outdated projects not readable | " + error);
        return;
    }

    log ("start | " + juce::String (paths.size()) + " projects");
    // With no read there is no later call of finish, so the marker is written here. The chip is
    // reset too, which clears a paused or failed state left by an earlier run.
    if (paths.isEmpty())
    {
        host.writeSetting (libraryUpdatedForKey, markerText);
        host.setChipUpdateState (LibraryUpdateChipState::none, 0, 0);
        return;
    }

    libraryUpdateTotal = paths.size();
    const auto label = withVersion ("Update to Sarnik VERSION", versionText);
    libraryUpdateIndex = host.startFolderScan (paths, label);

    // The host launches the read at once only when no other runs. Otherwise the run waits, and
    // plugin scanning and the chip must not yet be tied to it.
    const bool current = host.currentRunIndex() == libraryUpdateIndex;
    host.setPluginScanning (current);
    if (current)
        host.setChipShowsUpdate (true);
    host.setChipUpdateState (LibraryUpdateChipState::none, 0, 0);
    host.showBox (LibraryUpdateBoxState::running,
                  libraryUpdateRunningContent (0, libraryUpdateTotal, false, versionText));
}

bool LibraryUpdate::chipOpensBox (LibraryUpdateChipState chipState)
{
    // While another read runs the chip belongs to that read, so even a paused update state does
    // not open the box.
    if (host.isReadRunning())
        return libraryUpdateIndex != -1 && host.currentRunIndex() == libraryUpdateIndex;
    return chipState != LibraryUpdateChipState::none;
}

void LibraryUpdate::onProgress (const FolderScan::Progress& progress)
{
    // The test for -1 is needed on its own: the host also returns -1 when no read runs, and the
    // two would compare equal. Finished snapshots are left to finish.
    if (libraryUpdateIndex == -1 || libraryUpdateIndex != host.currentRunIndex() || progress.finished)
        return;

    // During the walk the found count is still growing, so the total from the start is shown: with
    // 12 listed and 3 found so far, the box says 12.
    const int total = progress.walking ? libraryUpdateTotal : progress.found;
    host.showBox (progress.cancelled ? LibraryUpdateBoxState::stopping : LibraryUpdateBoxState::running,
                  libraryUpdateRunningContent (progress.handled(), total, progress.cancelled, versionText));
}

void LibraryUpdate::stop()
{
    if (libraryUpdateIndex == -1)
        return;

    // The index stays set here, because onProgress needs it to show the stopping state and finish
    // needs it to recognise the end of the read.
    if (host.isReadRunning() && host.currentRunIndex() == libraryUpdateIndex)
    {
        log ("stop requested");
        onProgress (host.cancelRunningRead());
        return;
    }

    // The host needs the index to find the request, so it is cleared only afterwards. No finish
    // follows for a dropped run, hence the paused state is shown here, with 0 done.
    host.dropQueuedRun (libraryUpdateIndex);
    libraryUpdateIndex = -1;
    log ("stopped while waiting | marker not set");
    host.showBox (LibraryUpdateBoxState::paused, libraryUpdatePausedContent (0, libraryUpdateTotal));
    host.setChipUpdateState (LibraryUpdateChipState::paused, 0, libraryUpdateTotal);
    host.showLibraryUpdateProgress (false);
}

void LibraryUpdate::finish (const FolderScan::Progress& progress)
{
    if (libraryUpdateIndex == -1 || libraryUpdateIndex != host.currentRunIndex())
        return;

    // Cleared before the host is called, so that it already sees the update as ended, whichever
    // way the read went.
    libraryUpdateIndex = -1;
    host.setPluginScanning (false);

    // Tested before the cancel, so a read that both broke and was cancelled is shown as failed.
    if (progress.readFailed)
    {
        log ("broken | marker not set");
        LibraryUpdateBoxContent content;
        content.title = juce::translate ("Library update");
        content.lines.add (juce::translate ("The library could not be updated. Details are in the log."));
        host.showBox (LibraryUpdateBoxState::failed, content);
        host.setChipUpdateState (LibraryUpdateChipState::failed, 0, 0);
        return;
    }

    if (progress.cancelled)
    {
        // A read cancelled before it found anything has a found count of 0; the total from the
        // start then stands in, giving for example 0 of 12.
        const int total = progress.found > 0 ? progress.found : libraryUpdateTotal;
        const int done = progress.handled();
        log ("stopped | " + juce::String (done) + " of " + juce::String (total) + " | marker not set");
        host.showBox (LibraryUpdateBoxState::paused, libraryUpdatePausedContent (done, total));
        host.setChipUpdateState (LibraryUpdateChipState::paused, done, total);
        return;
    }

    juce::StringArray failedNames;
    for (const auto& entry : progress.rootEntries)
        if (entry.state == FolderScan::EntryState::failed)
            failedNames.add (entry.name);

    // The database is asked again instead of trusting the counts of the read, since it decides
    // what the next start would list.
    juce::StringArray stillOutdated;
    const auto error = listProjectsToReadAgain (host.reader(), stillOutdated);
    bool markerSet = error.isEmpty();
    // Each project still outdated must be among the failed names, matched as whole, case-sensitive
    // text. If two remain and only one failed, the marker stays unwritten. An error in the listing
    // rules it out from the start, even though the list is then empty.
    for (const auto& path : stillOutdated)
        markerSet = markerSet && failedNames.contains (path);
    if (markerSet)
        host.writeSetting (libraryUpdatedForKey, markerText);

    log ("finished | read " + juce::String (progress.read) + ", failed " + juce::String (progress.failed) +
         ", missing " + juce::String (progress.missing) + " | marker set " + (markerSet ? "yes" : "no") +
         " | still outdated " + (error.isEmpty() ? juce::String (stillOutdated.size()) : "unknown (" + error + ")"));

    juce::StringArray resultLines;
    if (progress.failed > 0)
        resultLines.add (withCount ("1 could not be updated and keeps its previous state.",
                                    "COUNT could not be updated and keep their previous state.", progress.failed));
    if (progress.missing > 0)
        resultLines.add (
            withCount ("1 was not found. It is updated when its folder is read again.",
                       "COUNT were not found. They are updated when their folder is read again.", progress.missing));

    // The finished box appears whether or not the marker was written; that outcome goes only to
    // the log.
    LibraryUpdateBoxContent content;
    content.title = juce::translate ("Library updated");
    content.countsText = withCount ("1 project read again.", "COUNT projects read again.", progress.read);
    content.resultText = resultLines.joinIntoString (" ");
    content.footnote =
        progress.failed == 0 ? whatsNewText (versionText) : juce::translate ("The reasons are listed in the details.");
    host.showBox (LibraryUpdateBoxState::finished, content);
    host.setChipUpdateState (LibraryUpdateChipState::finished, 0, 0);
}

} // namespace sarnik
