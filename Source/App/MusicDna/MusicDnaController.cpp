/*
 * Keeps the Music DNA tab in step with the library and the chosen filter. View events become a
 * changed copy of the current filter, which goes to the loader under a new generation number; the
 * answer comes back to showDnaFigures, which passes it to the view, the description flow and the
 * years dialog if that is open. Two flags steer this: stale means the shown figures no longer
 * match the library, inFlight means an answer that still counts is awaited. Years set by hand go
 * through the write queue and come back as a library change, not as a direct reload.
 */
#include "App/MusicDna/MusicDnaController.h"

#include "Core/Database/UserProjectData.h"
#include "Core/Platform/TranslateInContext.h"
#include "Core/Database/WriteQueue.h"

namespace sarnik
{

int dnaFilterWidthOf (const juce::String& stored)
{
    // Only the characters are tested here, so "12px" gives 250, while "-20" passes and is then
    // raised to 190 and "1000" is lowered to 420.
    if (stored.isEmpty() || ! stored.containsOnly ("-0123456789"))
        return 250;
    return juce::jlimit (190, 420, stored.getIntValue());
}

bool isYearText (const juce::String& text)
{
    // The digit test also turns away signs and blanks: "-195" has four characters but is no year.
    if (text.length() != 4 || ! text.containsOnly ("0123456789"))
        return false;
    const int year = text.getIntValue();
    return year >= 1950 && year <= latestDnaYear();
}

MusicDnaController::MusicDnaController (juce::File database, DnaSummarySettings settingsAccess, MusicDnaView& tab,
                                        MusicDnaHost& mainContent, DnaSummaryFlow& summaryFlow)
    : databaseFile (std::move (database)), settings (std::move (settingsAccess)), view (tab), host (mainContent), flow (summaryFlow)
{
    // The body works with the members, since the settings parameter has already been moved from.
    // Without a read function the width text is empty and the column gets its default width.
    wire();
    view.setSideWidth (dnaFilterWidthOf (settings.read ? settings.read ("music_dna_filter_width") : juce::String()));
}

MusicDnaController::~MusicDnaController()
{
    // Expires the weak pointers held by callbacks of the loader, the write queue and the dialogs,
    // so a late call does nothing. This comes before the loader goes, while the other members
    // still exist.
    alive.reset();
    loader.reset();
}

void MusicDnaController::wire()
{
    view.onDawToggled = [this] (const juce::String& key)
    {
        auto next = currentFilter;
        const auto k = key.toStdString();
        // erase returns how many keys it removed, so 0 means the key was not chosen yet and is
        // added. With A chosen, a click on B gives A and B, and a click on A then leaves B.
        if (next.daws.erase (k) == 0)
            next.daws.insert (k);
        setDnaFilter (next);
    };
    view.onAllDaws = [this]
    {
        // Choosing all is stored as an empty set, not as a list of every key.
        auto next = currentFilter;
        next.daws.clear();
        setDnaFilter (next);
    };
    view.onFoldersChosen = [this] (const juce::StringArray& folders)
    {
        auto next = currentFilter;
        // The event carries the whole selection, so the earlier folders are dropped first; an
        // empty list leaves no folder in the filter.
        next.folders.clear();
        for (const auto& folder : folders)
            next.folders.insert (folder.toStdString());
        setDnaFilter (next);
    };
    view.onYearsChosen = [this] (std::optional<int> from, std::optional<int> until)
    {
        auto next = currentFilter;
        // Both ends are replaced together; an end without a value removes that limit.
        next.fromYear = from;
        next.untilYear = until;
        setDnaFilter (next);
    };
    view.onFavoritesOnly = [this] (bool only)
    {
        auto next = currentFilter;
        next.favoritesOnly = only;
        setDnaFilter (next);
    };
    view.onFiltersCleared = [this] { setDnaFilter (DnaFilter()); };
    view.onSetYears = [this] { showUndatedSongs(); };
    view.onSideWidthChanged = [this] (int width)
    {
        // The width is written as it comes; its limits are applied when it is read back at the
        // next start.
        if (settings.write)
            settings.write ("music_dna_filter_width", juce::String (width));
    };
    view.onExportReport = [this] { saveDnaReport(); };
    view.onDescribe = [this]
    {
        // During a request the shown figures may still belong to the previous filter, and when
        // stale to an earlier state of the library, so the dialog does not open on them.
        if (! inFlight && ! stale)
            flow.open (shownFigures);
    };
}

void MusicDnaController::startDnaLoad()
{
    // Stays set until an answer with the current number arrives without an error. A failed load
    // therefore leaves it set, and choosing the tab again starts another one.
    stale = true;
    view.setLoading (true);
    ++currentGeneration;
    inFlight = true;
    // The loader is made at the first load and kept for later ones; its callback touches the
    // controller only while alive still exists.
    if (loader == nullptr)
        loader = std::make_unique<DnaLoader> (databaseFile,
                                              [this, weak = std::weak_ptr<bool> (alive)] (int g, std::shared_ptr<DnaFigures> f,
                                                                                          const juce::String& error)
                                              {
                                                  if (! weak.expired())
                                                      showDnaFigures (g, std::move (f), error);
                                              });
    loader->requestReload (currentGeneration, currentFilter);
}

void MusicDnaController::setDnaFilter (const DnaFilter& filter)
{
    // A caller may pass back the reference it got from filter(); then there is nothing to copy.
    if (&filter != &currentFilter)
        currentFilter = filter;
    // A filter request is enough when the figures are current or a load is already running. If
    // load 4 is running, the filter goes out as 5, answer 4 is dropped and answer 5 is shown. When
    // stale with nothing running, a full load is needed; with the library closed the filter is
    // just remembered for that load.
    if (loader != nullptr && (! stale || inFlight))
    {
        ++currentGeneration;
        inFlight = true;
        loader->requestFilter (currentGeneration, currentFilter);
    }
    else if (host.isLibraryOpen())
        startDnaLoad();
}

void MusicDnaController::showDnaFigures (int generation, std::shared_ptr<DnaFigures> figures, const juce::String& error)
{
    // An outdated answer must leave inFlight alone, because a newer request may still be running.
    if (generation != currentGeneration)
        return;
    inFlight = false;
    // Missing figures count as a failure even without an error text. The earlier figures are kept,
    // and stale is not cleared.
    if (error.isNotEmpty() || figures == nullptr)
    {
        juce::Logger::writeToLog ("Music DNA | " + error);
        view.showMessage (TRANS ("Music DNA could not be read. Details are in the log."));
        return;
    }
    stale = false;
    const auto& f = *figures;
    // The log keeps plain numbers, whatever the interface language writes.
    const auto n = [] (std::int64_t count) { return juce::String (count); };
    juce::Logger::writeToLog ("Music DNA | projects " + n (f.projectCount) + " | songs " + n (f.songCount)
                              + " | look foreign " + n (f.foreignCount) + " | excluded " + n (f.excludedCount)
                              + " | year dated " + n (f.datedCount) + " plausible " + n (f.plausibleCount)
                              + " unsure " + n (f.unsureCount) + " | periods " + juce::String ((int) f.periods.size()));
    view.setFigures (buildDnaOverview (f));
    // From here on the figures are reached through shownFigures, as the parameter is empty after
    // the move.
    shownFigures = std::move (figures);
    flow.refresh (currentFilter);
    // The lock fails once the dialog has let go of its box, and the update is skipped.
    if (auto box = yearsBox.lock())
        box->setSongs (buildDnaSongYearRows (*shownFigures));
}

void MusicDnaController::invalidateDnaFigures()
{
    stale = true;
    flow.libraryChanged();
    // Makes the answer of a running request outdated. That answer can then no longer clear
    // inFlight, so it is cleared here; otherwise showMainTab would wait for it and start no load.
    ++currentGeneration;
    inFlight = false;
    // When the tab is hidden or the tour shows its examples, the load waits until showMainTab
    // finds stale set. The loading sign is taken away because the dropped answer will not do it.
    if (view.isShowing() && ! host.isTourShowingExamples() && host.isLibraryOpen())
        startDnaLoad();
    else
        view.setLoading (false);
}

void MusicDnaController::showMainTab()
{
    // A stale tab with a load already running needs nothing here, since showDnaFigures refreshes
    // the description when the answer comes.
    if (stale && ! inFlight && host.isLibraryOpen())
        startDnaLoad();
    else if (! stale)
        flow.refresh (currentFilter);
}

void MusicDnaController::showUndatedSongs()
{
    if (shownFigures == nullptr)
        return;
    auto box = host.makeUndatedBox (buildDnaSongYearRows (*shownFigures));
    if (box == nullptr)
        return;
    box->onYearsSet = [this, weak = std::weak_ptr<bool> (alive)] (const std::vector<HandYearEntry>& entries)
    {
        if (! weak.expired())
            writeHandYears (entries);
    };
    // Held weakly, so the controller does not keep the box alive after its dialog is gone.
    yearsBox = box;
    MusicDnaHost::Message message;
    message.title = TRANS ("Years of your songs");
    message.message = TRANS ("The Music DNA places every song in a year. A year set by hand comes first and applies to every "
                             "version of the song. Each change is saved right away.");
    if (currentFilter.fromYear || currentFilter.untilYear)
        message.message << "\n" << TRANS ("A year filter is on. A song may leave this list when its new year is outside the filter.");
    message.confirm = TRANS ("Close");
    message.width = 780;
    host.showDialog (std::move (message), box);
}

void MusicDnaController::writeHandYears (const std::vector<HandYearEntry>& entries)
{
    std::vector<HandYearEntry> kept;
    for (const auto& entry : entries)
    {
        // An entry without a year passes, as it removes the year set by hand. One out of range,
        // such as 999, is logged and left out while the others are still written.
        if (entry.year && ! isYearText (juce::String (*entry.year)))
        {
            juce::Logger::writeToLog ("Music DNA | year not set, out of range | " + juce::String (*entry.year));
            continue;
        }
        kept.push_back (entry);
    }
    auto* queue = host.writeQueue();
    if (kept.empty() || queue == nullptr)
        return;
    // The job has its own copy of the entries and reads the clock once, so its projects share one
    // time stamp. It stops at the first error and returns it; the second function then logs that
    // text, even if the controller is gone.
    queue->enqueue (
        [kept] (SarnikDatabase& db) -> juce::String
        {
            const auto now = juce::Time::currentTimeMillis();
            for (const auto& entry : kept)
                for (const auto& uid : entry.projectUids)
                    if (auto error = setProjectUserYear (db, uid, entry.year, now); error.isNotEmpty())
                        return error;
            return {};
        },
        [this, weak = std::weak_ptr<bool> (alive)] (bool ok, const juce::String& error)
        {
            if (! ok)
            {
                juce::Logger::writeToLog ("Music DNA | year not set | " + error);
                return;
            }
            if (! weak.expired())
                host.markLibraryChanged();
        },
        WriteJob::userData, false);
}

void MusicDnaController::saveDnaReport()
{
    if (shownFigures == nullptr)
        return;
    juce::String error;
    // A new account may have no Downloads folder yet; the diagnostic report makes it too.
    const auto folder = host.downloads();
    // A folder that cannot be made is only logged here; the user hears of it when writing the page
    // fails below.
    if (! folder.isDirectory())
        if (const auto made = folder.createDirectory(); made.failed())
            juce::Logger::writeToLog ("Music DNA | folder not made | " + made.getErrorMessage());
    const auto page = writeMusicDnaPage (folder, buildDnaOverview (*shownFigures), juce::Time::getCurrentTime(), error,
                                         flow.summaryFor (currentFilter));
    MusicDnaHost::Message message;
    message.title = translateInContext ("Export report", "command");
    // An empty file is the sign that the page was not written.
    if (page == juce::File())
    {
        juce::Logger::writeToLog ("Music DNA | report not written | " + error);
        message.message = TRANS ("The report could not be saved. Details are in the log.");
        message.confirm = TRANS ("Close");
        host.showDialog (std::move (message), nullptr);
        return;
    }
    juce::Logger::writeToLog ("Music DNA | report written | " + page.getFullPathName());
    // An opened page is confirmation enough, so a dialog follows only when the browser did not
    // open.
    if (host.openInBrowser (page))
        return;
    message.message = TRANS ("The report was saved in your Downloads folder as NAME, but the browser did not open.")
                          .replace ("NAME", page.getFileName());
    message.confirm = TRANS ("Show in folder");
    message.cancel = TRANS ("Close");
    message.onResult = [this, page, weak = std::weak_ptr<bool> (alive)] (bool confirmed)
    {
        if (confirmed && ! weak.expired())
            host.showInFolder (page);
    };
    host.showDialog (std::move (message), nullptr);
}

} // namespace sarnik
