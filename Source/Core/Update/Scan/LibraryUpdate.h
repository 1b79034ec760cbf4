#pragma once

// The library update after a program update: when the calculations the re-read
// decision asks for have changed since the library was last brought up to
// date, every outdated project is read again once, as an ordinary library read
// of exactly those files, which the user can pause, continue and stop. The
// marker setting "library_updated_for" remembers the calculations the library
// was last completely updated to; it is written only when nothing outdated is
// left except projects that failed in the update, so a paused or broken update
// starts again at the next start.
//
// The logic is headless: the shell that owns the reads and shows the box and
// the reading chip implements LibraryUpdate::Host. Everything runs on the
// message thread.

#include "Core/Model/CalcVersions.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Update/Scan/FolderScan.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

/** What the library update box shows. */
struct LibraryUpdateBoxContent
{
    juce::String title;
    juce::String countsText;
    juce::String resultText;
    juce::String footnote;
    juce::StringArray lines;
    double fraction = 0.0;
    bool fractionShown = false;

    bool operator== (const LibraryUpdateBoxContent&) const = default;
};

/** The states of the library update box, numbered as the box numbers them. */
enum class LibraryUpdateBoxState
{
    running = 0,
    stopping = 1,
    paused = 2,
    finished = 3,
    failed = 4
};

/** The library update states of the reading chip, numbered as the chip numbers them;
    paused carries done and total. */
enum class LibraryUpdateChipState
{
    none = 0,
    paused = 1,
    finished = 2,
    failed = 3
};

inline constexpr const char* libraryUpdatedForKey = "library_updated_for";

/** The program's version text ("1.4.2"). */
juce::String sarnikVersionText();

/** Every calculation that the re-read decision can require of some format: the whole
    table in its order, then the tempo course, which is required of some formats
    without being in the table. */
std::vector<CalcVersion> requiredCalcVersions();

/** The marker text of a set of calculations; with the default, that of
    requiredCalcVersions, so that raising any of them starts the update. */
juce::String libraryUpdateMarkerText (const std::vector<CalcVersion>& calcs = requiredCalcVersions());

/** The paths of the available projects, not removed by the user, whose stored
    calculations are not current, in case-sensitive order. Empties the list first;
    returns the empty text or the reader's error. */
juce::String listProjectsToReadAgain (SarnikDatabase& reader, juce::StringArray& paths);

/** Replaces "DONE" and "TOTAL" in the text with the numbers. */
juce::String fillDoneTotal (const juce::String& text, int done, int total);

LibraryUpdateBoxContent libraryUpdateRunningContent (int done, int total, bool stopping,
                                                     const juce::String& versionText = sarnikVersionText());
LibraryUpdateBoxContent libraryUpdatePausedContent (int done, int total);

/** The chip's update state once the import dialog is hidden: a finished or failed
    update is forgotten, a paused one stays. */
LibraryUpdateChipState chipStateAfterImportDialog (LibraryUpdateChipState state);

/** Whether hiding the import dialog may reload the filter studio: only with the library
    open, no library update queued or running, no read request waiting and no tour. */
bool studioMayReloadAfterImportDialog (bool libraryOpen, bool updateQueuedOrRunning, bool readWaiting,
                                       bool tourShowing);

/** What is new in the version, for the finished box; empty for most versions. */
juce::String whatsNewText (const juce::String& versionText);
juce::String whatsNewText();

class LibraryUpdate
{
public:
    /** What the shell gives the update and shows for it; message thread only. */
    class Host
    {
    public:
        virtual ~Host() = default;

        virtual bool isLibraryOpen() = 0;
        /** The message thread's read-only connection. */
        virtual SarnikDatabase& reader() = 0;
        virtual juce::String readSetting (const juce::String& key) = 0;
        virtual void writeSetting (const juce::String& key, const juce::String& value) = 0;

        /** Queues a read of exactly these project files (not forced, removed projects
            left out), launched at once when no read runs; returns the index of the
            import run it added. */
        virtual int startFolderScan (const juce::StringArray& paths, const juce::String& label) = 0;
        /** The index of the import run whose read runs, -1 when none. */
        virtual int currentRunIndex() = 0;
        virtual bool isReadRunning() = 0;
        /** Cancels the running read, which then ends after its current project, and
            returns a snapshot taken after the cancel. */
        virtual FolderScan::Progress cancelRunningRead() = 0;
        /** Removes the run's queued request and gives the run the state stopped. */
        virtual void dropQueuedRun (int runIndex) = 0;

        virtual void showBox (LibraryUpdateBoxState state, const LibraryUpdateBoxContent& content) = 0;
        /** Whether the reading chip stands for the library update. */
        virtual void setChipShowsUpdate (bool showsUpdate) = 0;
        virtual void setChipUpdateState (LibraryUpdateChipState state, int done, int total) = 0;
        /** While true, rescanning the plugins is not offered. */
        virtual void setPluginScanning (bool scanning) = 0;
        /** Refreshes the import dialog from the import runs. */
        virtual void showLibraryUpdateProgress (bool finished) = 0;
    };

    /** The host must outlive the update. */
    explicit LibraryUpdate (Host& host, juce::String versionText = sarnikVersionText(),
                            juce::String markerText = libraryUpdateMarkerText());

    /** At start-up: starts the update when the marker differs from the current one.
        True when a read was queued (the shell then shows the box a moment later). */
    bool startIfOutdated();

    /** Lists the outdated projects and queues their read; also "Continue now". With
        none outdated it only writes the marker. */
    void start();

    /** Shows the snapshot of an unfinished read when it is the update's. */
    void onProgress (const FolderScan::Progress& progress);

    /** "Pause": a running update stops after its current project; a waiting one is
        taken out of the queue and is paused at once. */
    void stop();

    /** The end of a read; acts only on the update's own read. */
    void finish (const FolderScan::Progress& progress);

    /** A click on the reading chip opens the box while the update's own read runs, or
        while no read runs and the chip holds an update state; otherwise the chip does
        its own action. */
    bool chipOpensBox (LibraryUpdateChipState chipState);

    /** Whether the box opened a moment after the start has something to show (the
        shell adds its own conditions: no modal, no tour, the import dialog hidden and
        the library bar showing). */
    bool hasBoxToShow (LibraryUpdateChipState chipState) const
    {
        return libraryUpdateIndex != -1 || chipState != LibraryUpdateChipState::none;
    }

    /** The update's import run while it is queued or running, else -1. */
    int runIndex() const { return libraryUpdateIndex; }
    bool isQueuedOrRunning() const { return libraryUpdateIndex != -1; }
    int total() const { return libraryUpdateTotal; }

private:
    Host& host;
    const juce::String versionText;
    const juce::String markerText;
    int libraryUpdateIndex = -1;
    int libraryUpdateTotal = 0;

    JUCE_DECLARE_NON_COPYABLE (LibraryUpdate)
};

} // namespace sarnik
