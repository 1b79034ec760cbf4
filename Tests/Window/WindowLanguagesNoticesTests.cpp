// The notices that say what a command found or why it did nothing, drawn in this process in
// German, French, Japanese and Polish at the window's first size and a large one: the box of
// reading all folders again, the describe dialog with the reason a "Send" gave no text, and
// the notice of a file the system could not open. Each is saved to build/screenshots as
// view-notice-<what>-<code>-<size>.png and looked at in chosen pixels: its translated text is
// drawn, inside its box. The describe dialog's cards show the page's trend words in each
// language (view-describe-cards-<code>.png).

#include "Support/Pixels.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/Window/LanguageViews.h"

#include "App/Content/Library/LibraryTabController.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/PlatformShell.h"
#include "Core/Platform/FileBrowserLabel.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Look/TextWrap.h"
#include "App/MusicDna/DnaSummaryCache.h"
#include "UI/MusicDna/MusicDnaDescribe.h"
#include "UI/Views/Library/LibraryView.h"

namespace sarnik::test
{
namespace
{
const juce::StringArray noticeLanguages{"de", "fr", "ja", "pl"};
const juce::Point<int> sizes[] = {{1100, 700}, {1600, 900}};

/** Pixels of the text colour inside the area: the text is drawn there. */
int textPixels (const juce::Image& image, juce::uint32 colour, juce::Rectangle<int> area)
{
    return pixels::countNear (image, colour, area, 40);
}

/** A dialog over a window of the size, not modal: drawn as the program draws it. */
struct DialogWindow
{
    DialogWindow (juce::Point<int> size, DialogSetup setup) : dialog (std::move (setup), [] (int) {})
    {
        window.setSize (size.x, size.y);
        window.addAndMakeVisible (dialog);
        dialog.setBounds (window.getLocalBounds());
    }
    juce::Component window;
    SarnikDialog dialog;
};
} // namespace

TEST (WindowLanguagesNotices, TheReadAgainDescribeAndNotOpenedNoticesShowTheirTextsInFourLanguages)
{
    LanguageViews framework;
    for (const auto& code : noticeLanguages)
    {
        const auto file = translationsOf (code);
        ASSERT_FALSE (file.empty()) << code;
        framework.use (code);
        for (const auto size : sizes)
        {
            const auto where = code + "-" + juce::String (size.x) + "x" + juce::String (size.y);
            SCOPED_TRACE (where.toStdString());

            // Reading all folders again, which read every file and found none changed, beside a file
            // that could not be read.
            {
                juce::Component window;
                window.setSize (size.x, size.y);
                LibraryView view;
                view.setHasProjects (true);
                view.setBounds (0, 44, size.x, size.y - 44);
                window.addAndMakeVisible (view);
                FolderScan::Progress run;
                run.read = run.changed = run.sameOnDisk = 6;
                run.failed = 1;
                run.found = 7;
                const auto content = foldersReadAgainResult ({run, run});
                EXPECT_EQ (content.countsText,
                           file.at ("CHECKED: READ read again without a change; FAILED could not be read.")
                               .replace ("CHECKED", interfaceCountedText (file.at ("COUNT projects checked"), 14))
                               .replace ("READ", interfaceCountText (12))
                               .replace ("FAILED", interfaceCountText (2)));
                view.libraryUpdateBox().setState (3, content);
                view.showUpdateBox ({size.x - 560, 7, 190, 30});
                auto* callOut = view.libraryUpdateBox().getParentComponent();
                ASSERT_NE (callOut, nullptr);
                const auto image = snapshotSaved (window, "notice-read-all-" + where);
                const auto box = window.getLocalArea (&view.libraryUpdateBox(), view.libraryUpdateBox().getLocalBounds());
                EXPECT_TRUE (window.getLocalBounds().contains (box));
                // The texts in the box's light text colour, and the buttons below them.
                EXPECT_GT (textPixels (image, palette::text, box.withHeight (box.getHeight() / 2)), 40);
                const auto details = window.getLocalArea (&view.libraryUpdateBox().detailsButton(),
                                                          view.libraryUpdateBox().detailsButton().getLocalBounds());
                EXPECT_TRUE (box.contains (details));
                EXPECT_GE (view.libraryUpdateBox().detailsButton().getWidth(),
                           view.libraryUpdateBox().detailsButton().getIdealWidth());
                view.hideUpdateBox();
            }

            // The describe dialog after a "Send" without a connection: the reason stays in it.
            {
                auto panel = std::make_shared<MusicDnaDescribeView> (DnaSummaryChoices{}, juce::jlimit (240, 520, size.y - 240));
                panel->setPreview (TRANS ("Preparing ..."));
                panel->setStatus (TRANS ("COUNT of 5 descriptions left today").replace ("COUNT", "4"), {});
                const auto notice = file.at ("No connection to the Sarnik server. Please check your internet connection.");
                panel->setNotice (TRANS ("No connection to the Sarnik server. Please check your internet connection."));
                EXPECT_EQ (panel->noticeText(), notice);
                DialogSetup setup;
                setup.title = TRANS ("Describe my music");
                setup.message = TRANS ("Sarnik sends your Music DNA cards to the Sarnik server, where Gemini writes a short "
                                       "text about your music.");
                setup.confirmText = TRANS ("Send");
                setup.cancelText = TRANS ("Cancel");
                setup.width = juce::jlimit (440, 640, size.x - 40);
                setup.content = panel;
                DialogWindow shown (size, setup);
                const auto image = snapshotSaved (shown.window, "notice-describe-" + where);
                const auto box = shown.window.getLocalArea (panel.get(), panel->noticeBounds());
                ASSERT_FALSE (box.isEmpty());
                EXPECT_TRUE (shown.window.getLocalArea (panel.get(), panel->getLocalBounds()).contains (box));
                EXPECT_GT (textPixels (image, palette::error, box), 40) << "the reason, in the dialog";
                // Whole: its lines fit the box the panel keeps for it.
                const auto lines = juce::StringArray::fromLines (breakLines (notice, uiFont (12.0f, false), (float) box.getWidth()));
                EXPECT_LE (lines.size() * 17, box.getHeight() + 4) << notice;
                EXPECT_GE (shown.dialog.confirmButton().getWidth(), shown.dialog.confirmButton().getIdealWidth());
            }

            // A file the system could not show: where it is.
            {
                DialogSetup setup;
                setup.title = revealInFileBrowserLabel();
                setup.message = notOpenedText ("/home/me/Music/Songs/Night Drive.flp");
                setup.confirmText = TRANS ("Close");
                EXPECT_TRUE (setup.message.startsWith (
                    file.at ("The system could not open it. You find it here: PLACE").upToFirstOccurrenceOf ("PLACE", false, false)))
                    << setup.message;
                DialogWindow shown (size, setup);
                const auto image = snapshotSaved (shown.window, "notice-not-opened-" + where);
                const auto& layout = shown.dialog.boxLayout();
                EXPECT_TRUE (shown.window.getLocalBounds().contains (layout.box));
                EXPECT_GT (textPixels (image, palette::text, layout.box.withTrimmedBottom (layout.box.getHeight() / 3)), 60);
                EXPECT_GE (shown.dialog.confirmButton().getWidth(), shown.dialog.confirmButton().getIdealWidth());
            }
        }
    }
}

TEST (WindowLanguagesNotices, TheDescribeCardsShowTheTrendWordOfThePageInEachLanguage)
{
    LanguageViews framework;
    for (const auto& code : translatedLanguages)
    {
        SCOPED_TRACE (code.toStdString());
        const auto file = translationsOf (code);
        framework.use (code);
        // The page's cards, one of them with a stable trend, as the request sends them.
        auto overview = buildDnaOverview (DnaFigures{});
        ASSERT_GT (overview.cards.size(), 2u);
        overview.cards[0].trendKey = dnaTrendKey (1);
        const auto rows = dnaSendTableRows (dnaSummaryRequestJson (overview, true, {}), 0);
        int cards = 0;
        for (const auto& row : rows)
        {
            if (row.label.isEmpty())
                continue;
            ++cards;
            // The key "not tested" goes out; the card shows no word for it, as the page does.
            EXPECT_NE (row.trend, "not tested") << row.label;
            EXPECT_TRUE (row.trend.isEmpty() || row.trend == file.at ("Stable")) << row.label << ": " << row.trend;
        }
        EXPECT_GT (cards, 2);
        EXPECT_EQ (rows[1].trend, file.at ("Stable")) << rows[1].label;
        // The table of what is sent, as the dialog shows it when opened.
        MusicDnaSendTable table;
        table.setRows (rows);
        table.setSize (600, table.preferredHeight (600));
        snapshotSaved (table, "describe-cards-" + code);
    }
}
} // namespace sarnik::test
