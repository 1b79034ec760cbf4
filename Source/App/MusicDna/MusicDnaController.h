#pragma once

// The Music DNA tab between its view, the loader and the description flow, all on
// the message thread: loads with a generation number where only the newest answer
// counts, figures or a failure, filter events turned into new filters, the years
// dialog with the years set by hand, the saved page, the width of the filter
// column, and the figures handed to the description flow. The main content owns
// one and implements the view and host interfaces over the real window parts.

#include "App/MusicDna/DnaLoader.h"
#include "App/MusicDna/DnaPage.h"

namespace sarnik
{
class WriteQueue;

/** The project uids of one song's versions and a year; no year removes the one set by hand. */
struct HandYearEntry
{
    juce::StringArray projectUids;
    std::optional<int> year;
};

/** The dialog of the years of the songs, as the controller sees it. */
class MusicDnaUndatedBox
{
public:
    virtual ~MusicDnaUndatedBox() = default;
    virtual void setSongs (const std::vector<DnaSongYearRow>& rows) = 0;
    std::function<void (const std::vector<HandYearEntry>&)> onYearsSet;
};

/** The Music DNA tab, as the controller sees it; the events are set by the controller. */
class MusicDnaView
{
public:
    virtual ~MusicDnaView() = default;
    virtual void setFigures (const DnaOverview& overview) = 0;
    virtual void setLoading (bool loading) = 0;
    virtual void showMessage (const juce::String& text) = 0;
    virtual void setSideWidth (int width) = 0;
    virtual void setSummary (const MusicDnaSummaryView& summary) = 0;
    virtual void setDescribeStatus (const juce::String& text) = 0;
    virtual bool isShowing() = 0;

    std::function<void (const juce::String& dawKey)> onDawToggled;
    std::function<void()> onAllDaws;
    std::function<void (const juce::StringArray& folders)> onFoldersChosen;
    std::function<void (std::optional<int> fromYear, std::optional<int> untilYear)> onYearsChosen;
    std::function<void (bool)> onFavoritesOnly;
    std::function<void()> onFiltersCleared;
    std::function<void()> onSetYears;
    std::function<void (int width)> onSideWidthChanged;
    std::function<void()> onExportReport;
    std::function<void()> onDescribe;
};

/** What the controller asks of the main content beyond the view. */
class MusicDnaHost
{
public:
    virtual ~MusicDnaHost() = default;
    virtual bool isLibraryOpen() = 0;
    virtual bool isTourShowingExamples() = 0;
    virtual WriteQueue* writeQueue() = 0;
    /** Runs when the library's contents changed: the whole library goes stale, Music DNA included. */
    virtual void markLibraryChanged() = 0;
    virtual std::shared_ptr<MusicDnaUndatedBox> makeUndatedBox (const std::vector<DnaSongYearRow>& rows) = 0;
    struct Message
    {
        juce::String title, message, confirm, cancel;
        int width = 0;
        std::function<void (bool confirmed)> onResult;
    };
    /** With the box as content when one is given. */
    virtual void showDialog (Message message, std::shared_ptr<MusicDnaUndatedBox> box) = 0;
    virtual juce::File downloads() = 0;
    /** True when the browser opened the page. */
    virtual bool openInBrowser (const juce::File& page) = 0;
    virtual void showInFolder (const juce::File& file) = 0;
};

/** The stored filter width: 250 for an empty or garbled value, else limited to 190..420. */
int dnaFilterWidthOf (const juce::String& stored);
/** Exactly four digits from 1950 to next year. */
bool isYearText (const juce::String& text);

class MusicDnaController
{
public:
    MusicDnaController (juce::File databaseFile, DnaSummarySettings settings, MusicDnaView& view, MusicDnaHost& host,
                        DnaSummaryFlow& flow);
    ~MusicDnaController();

    void startDnaLoad();
    void setDnaFilter (const DnaFilter& filter);
    void showDnaFigures (int generation, std::shared_ptr<DnaFigures> figures, const juce::String& error);
    void invalidateDnaFigures();
    /** The tab was chosen. */
    void showMainTab();
    void showUndatedSongs();
    void writeHandYears (const std::vector<HandYearEntry>& entries);
    void saveDnaReport();

    const DnaFilter& filter() const { return currentFilter; }
    std::shared_ptr<const DnaFigures> figures() const { return shownFigures; }
    bool isStale() const { return stale; }
    bool isInFlight() const { return inFlight; }
    int generation() const { return currentGeneration; }

private:
    void wire();

    juce::File databaseFile;
    DnaSummarySettings settings;
    MusicDnaView& view;
    MusicDnaHost& host;
    DnaSummaryFlow& flow;
    std::unique_ptr<DnaLoader> loader;
    int currentGeneration = 0;
    bool stale = true, inFlight = false;
    DnaFilter currentFilter;
    std::shared_ptr<DnaFigures> shownFigures;
    std::weak_ptr<MusicDnaUndatedBox> yearsBox;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (MusicDnaController)
};

} // namespace sarnik
