#include "App/MusicDna/MusicDnaController.h"
#include "Core/Database/Queries/QueryRows.h"
#include "Support/OpenLibraryTest.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
// Both figures and a message end the loading state, as either one is an answer to a load.
class RecordingView : public MusicDnaView
{
public:
    void setFigures (const DnaOverview& o) override { overviews.push_back (o); loading = false; }
    void setLoading (bool on) override { loading = on; }
    void showMessage (const juce::String& t) override { messages.add (t); loading = false; }
    void setSideWidth (int w) override { width = w; }
    void setSummary (const MusicDnaSummaryView&) override {}
    void setDescribeStatus (const juce::String&) override {}
    // Tests set this to false to act as if another tab were in front.
    bool isShowing() override { return showing; }

    std::vector<DnaOverview> overviews;
    juce::StringArray messages;
    bool loading = false, showing = true;
    int width = 0;
};

// The controller needs a summary flow, but these tests do not open its dialog, so there is no
// panel to hand out.
class NoPanelHost : public DnaSummaryHost
{
public:
    std::shared_ptr<MusicDnaDescribePanel> makeDescribePanel (const DnaSummaryChoices&, int) override { return nullptr; }
    std::optional<std::pair<int, int>> topWindowSize() override { return std::nullopt; }
    void showDialog (std::shared_ptr<MusicDnaDescribePanel>, Dialog) override { ++dialogs; }
    void refreshConfirmOf (MusicDnaDescribePanel&) override {}
    void closeDialogOf (MusicDnaDescribePanel&) override {}
    void copyText (const juce::String&) override {}
    int dialogs = 0;
};

class Box : public MusicDnaUndatedBox
{
public:
    void setSongs (const std::vector<DnaSongYearRow>& r) override { rows = r; }
    std::vector<DnaSongYearRow> rows;
};

class ControllerTest : public sarnik::test::OpenLibraryTest, public MusicDnaHost
{
public:
    bool isLibraryOpen() override { return store.isOpen(); }
    bool isTourShowingExamples() override { return false; }
    WriteQueue* writeQueue() override { return store.writeQueue(); }
    // Invalidating the figures here is what makes a write lead to a reload, or to stale figures
    // while the view is hidden.
    void markLibraryChanged() override { ++changes; controller->invalidateDnaFigures(); }
    std::shared_ptr<MusicDnaUndatedBox> makeUndatedBox (const std::vector<DnaSongYearRow>& rows) override
    {
        box = std::make_shared<Box>();
        box->rows = rows;
        return box;
    }
    void showDialog (Message m, std::shared_ptr<MusicDnaUndatedBox>) override { dialogs.push_back (std::move (m)); }
    // Falls back to the test's data folder, so reports land there unless a test names another
    // place.
    juce::File downloads() override { return downloadsFolder != juce::File() ? downloadsFolder : data.folder; }
    bool openInBrowser (const juce::File&) override { return browserOpens; }
    void showInFolder (const juce::File& f) override { shownInFolder = f; }

    // Builds the flow first, because the controller is given a reference to it. An empty width
    // stands for a setting that was never stored.
    void make (const juce::String& storedWidth = {})
    {
        stored["music_dna_filter_width"] = storedWidth;
        DnaSummarySettings access {[this] (const juce::String& k) { return stored[k]; },
                                   [this] (const juce::String& k, const juce::String& v) { stored[k] = v; }};
        flow = std::make_unique<DnaSummaryFlow> (store.databaseFile(), data.file (dnaSummaryFileName), access, DnaSummaryService(),
                                                 summaryHost, DnaSummaryFlow::Callbacks());
        controller = std::make_unique<MusicDnaController> (store.databaseFile(), access, view, *this, *flow);
    }

    void TearDown() override
    {
        // The reverse of the order in make: the controller goes before the flow it refers to, and
        // both before the base class tears down the library.
        controller.reset();
        flow.reset();
        OpenLibraryTest::TearDown();
    }

    bool waitForIdle()
    {
        return dispatcher->drainUntil ([this] { return ! controller->isInFlight(); });
    }

    std::map<juce::String, juce::String> stored;
    RecordingView view;
    NoPanelHost summaryHost;
    std::unique_ptr<DnaSummaryFlow> flow;
    std::unique_ptr<MusicDnaController> controller;
    std::shared_ptr<Box> box;
    std::vector<Message> dialogs;
    bool browserOpens = true;
    juce::File downloadsFolder;
    juce::File shownInFolder;
    int changes = 0;
};
} // namespace

TEST (MusicDnaController, filterWidthsAndYearTexts)
{
    // Empty text and text that is not purely a number give the default of 250. Numbers are held
    // between 190 and 420, so 100 becomes 190 and 1000 becomes 420.
    const std::vector<std::pair<juce::String, int>> widths {{"", 250}, {"30px", 250}, {"100", 190}, {"1000", 420}, {"300", 300}};
    for (const auto& [text, width] : widths)
        EXPECT_EQ (dnaFilterWidthOf (text), width) << text;
    const auto next = juce::String (juce::Time::getCurrentTime().getYear() + 1);
    const auto afterNext = juce::String (juce::Time::getCurrentTime().getYear() + 2);
    // Years from 1950 up to next year are accepted. "02020" fails although its value would be in
    // range, so the form of the text counts too.
    for (const auto& [text, ok] : std::vector<std::pair<juce::String, bool>> {
             {"1950", true}, {"1949", false}, {next, true}, {afterNext, false}, {"20a0", false}, {"02020", false}})
        EXPECT_EQ (isYearText (text), ok) << text;
}

TEST_F (ControllerTest, onlyTheNewestAnswerIsShown)
{
    make ("333");
    EXPECT_EQ (view.width, 333);
    controller->showMainTab();
    EXPECT_TRUE (view.loading);
    ASSERT_TRUE (waitForIdle());
    ASSERT_EQ (view.overviews.size(), 1u);
    EXPECT_FALSE (controller->isStale());

    // Two quick changes: the first answer carries an older generation.
    view.onDawToggled ("reaper");
    view.onDawToggled ("bitwig");
    EXPECT_EQ (controller->filter().daws, (std::set<std::string> {"bitwig", "reaper"}));
    ASSERT_TRUE (waitForIdle());
    // Runs whatever is still queued, so an outdated answer that arrives late would show up in the
    // count below.
    dispatcher->drain();
    // One answer from the first load and one for both toggles together. Three would mean that the
    // outdated answer was shown as well.
    EXPECT_EQ (view.overviews.size(), 2u);
    EXPECT_EQ (view.overviews.back().filterLine, "Filter: Bitwig Studio, REAPER. 0 songs.");
    EXPECT_EQ (controller->figures()->filter.daws.size(), 2u);

    view.onSideWidthChanged (280);
    EXPECT_EQ (stored["music_dna_filter_width"], "280");
}

TEST_F (ControllerTest, handYearsOutOfRangeAreLoggedAndTheRestStored)
{
    make();
    controller->showMainTab();
    ASSERT_TRUE (waitForIdle());
    // With the view hidden, the write below must leave the figures stale instead of loading them
    // again.
    view.showing = false;
    sarnik::test::LogCapture log;
    const int next = juce::Time::getCurrentTime().getYear() + 1;
    // Four groups, of which the first and second lie just outside the range and the third and
    // fourth exactly on its ends.
    controller->writeHandYears ({{{"uid-a", "uid-b"}, 1949}, {{"uid-c"}, next + 1}, {{"uid-d"}, next}, {{"uid-e"}, 1950}});
    settle();
    // One line per refused group, not per song: the first group holds two songs but logs once.
    EXPECT_EQ (log.countStartingWith ("Music DNA | year not set, out of range | "), 2);
    // The two accepted groups are stored as one change of the library.
    EXPECT_EQ (changes, 1);
    EXPECT_FALSE (view.loading); // hidden: the reload waits for the tab
    EXPECT_TRUE (controller->isStale());

    // Read back over a separate reader connection, so the check sees what was stored rather than
    // what the controller remembers.
    SarnikDatabase reader;
    ASSERT_TRUE (reader.open (store.databaseFile(), SarnikDatabase::readerConnection));
    std::map<std::string, int> years;
    QueryRows rows (reader, "SELECT project_uid,user_year FROM user_project_data");
    while (rows.next())
        years[rows.text (0)] = rows.int32 (1);
    EXPECT_EQ (years, (std::map<std::string, int> {{"uid-d", next}, {"uid-e", 1950}}));

    // A missing year is a request of its own and not an out-of-range one, so it counts as a second
    // change.
    controller->writeHandYears ({{{"uid-d"}, std::nullopt}});
    settle();
    EXPECT_EQ (changes, 2);

    view.showing = true;
    // Showing the tab again finds the figures stale and starts the reload that was put off.
    controller->showMainTab();
    EXPECT_TRUE (view.loading);
    ASSERT_TRUE (waitForIdle());
}

TEST_F (ControllerTest, theYearsDialogAndTheReport)
{
    make();
    controller->saveDnaReport(); // no figures yet: nothing
    EXPECT_TRUE (dialogs.empty());
    controller->showMainTab();
    ASSERT_TRUE (waitForIdle());

    // An open-ended range from 2019 on. It turns on the year filter that the dialog's message must
    // then mention.
    view.onYearsChosen (2019, std::nullopt);
    ASSERT_TRUE (waitForIdle());
    view.onSetYears();
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Years of your songs");
    EXPECT_TRUE (dialogs[0].message.contains ("\nA year filter is on."));
    EXPECT_EQ (dialogs[0].width, 780);
    ASSERT_NE (box, nullptr);

    // When the browser does not open, the report is still saved and a dialog offers its folder
    // instead.
    browserOpens = false;
    view.onExportReport();
    ASSERT_EQ (dialogs.size(), 2u);
    EXPECT_EQ (dialogs[1].confirm, "Show in folder");
    EXPECT_TRUE (dialogs[1].message.contains ("Sarnik Music DNA "));
    // Confirming passes the saved file on to showInFolder, and the check below proves that it is
    // really on disk.
    dialogs[1].onResult (true);
    EXPECT_TRUE (shownInFolder.existsAsFile());
}

TEST_F (ControllerTest, theReportMakesTheDownloadsFolderThatIsNotThereYet)
{
    make();
    controller->showMainTab();
    ASSERT_TRUE (waitForIdle());
    downloadsFolder = data.file ("home/Downloads");
    ASSERT_FALSE (downloadsFolder.exists());

    browserOpens = false;
    view.onExportReport();
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].confirm, "Show in folder") << dialogs[0].message;
    // The pattern leaves the end of the file name open and matches only pages saved by the report.
    const auto pages = downloadsFolder.findChildFiles (juce::File::findFiles, false, "Sarnik Music DNA *.html");
    ASSERT_EQ (pages.size(), 1);
    // The closing tag shows that the page was written to its end.
    EXPECT_TRUE (pages[0].loadFileAsString().contains ("</html>"));

    // A place that cannot become a folder still tells the user.
    downloadsFolder = data.file ("taken");
    // A plain file now has the folder's name, so the folder cannot be made and the save fails.
    ASSERT_TRUE (downloadsFolder.replaceWithText ("a file, not a folder"));
    view.onExportReport();
    ASSERT_EQ (dialogs.size(), 2u);
    EXPECT_EQ (dialogs[1].message, "The report could not be saved. Details are in the log.");
}
