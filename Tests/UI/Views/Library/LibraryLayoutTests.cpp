// The layout of the library tab: the folder column's rule and width, the start
// page's card, the library bar giving way when narrow, and the chips of the
// workstation filter.

#include "UI/Views/Library/LibraryView.h"

#include <gtest/gtest.h>

namespace sarnik
{
// The view is laid out by setSize alone, without a window. The order of the steps matters: the
// automatic rule for the column is checked before the folder button is first pressed, because a
// press replaces that rule with the user's choice for the rest of the test.
TEST (LibraryView, TheFolderColumnFollowsTheWidthUntilTheUserChooses)
{
    LibraryView view;
    view.setSize (600, 400);
    EXPECT_TRUE (view.startView().isVisible());
    EXPECT_FALSE (view.libraryBar().isVisible());
    EXPECT_FALSE (view.projectTree().isVisible()) << "no projects: only the start page";
    // Without projects an open detail stays hidden. It is closed again before the projects arrive,
    // since an open detail then takes the table's place.
    view.setDetailOpen (true);
    EXPECT_FALSE (view.isDetailVisible());

    view.setDetailOpen (false);
    view.setHasProjects (true);
    const struct
    {
        int width;
        bool column;
    } widths[] = {{600, true}, {512, true}, {511, false}, {300, false}};
    // At 512 px the 250 px column and the 6 px resizer leave 256 px for the table; at 511 px the
    // column and its resizer go together. The button's text names what a press would do next.
    for (const auto& w : widths)
    {
        view.setSize (w.width, 400);
        EXPECT_EQ (view.projectTree().isVisible(), w.column) << w.width;
        EXPECT_EQ (view.resizer().isVisible(), w.column) << w.width;
        EXPECT_EQ (view.libraryBar().folderButton().getButtonText(), w.column ? "Hide folders" : "Show folders");
    }
    // Coming back from 300 px, the column must return by itself. The bar takes the top 46 px, so
    // 400 - 46 = 354 px of height remain, and the table gets 600 - 250 - 6 = 344 px of width.
    view.setSize (600, 400);
    EXPECT_EQ (view.projectTree().getBounds(), juce::Rectangle<int> (0, 46, 250, 354));
    EXPECT_EQ (view.resizer().getBounds(), juce::Rectangle<int> (250, 46, 6, 354));
    EXPECT_EQ (view.projectTable().getBounds(), juce::Rectangle<int> (256, 46, 344, 354));
    EXPECT_FALSE (view.dawFilterBar().isVisible()) << "no workstation entries";

    view.libraryBar().folderButton().onClick();
    EXPECT_FALSE (view.projectTree().isVisible());
    view.setSize (2000, 400);
    EXPECT_FALSE (view.projectTree().isVisible()) << "the user's choice holds at any width";
    view.libraryBar().folderButton().onClick();
    // The automatic rule hides the column at 300 px, so only the second press can keep it visible
    // here.
    view.setSize (300, 400);
    EXPECT_TRUE (view.projectTree().isVisible());

    view.setDetailOpen (true);
    EXPECT_TRUE (view.isDetailVisible());
    EXPECT_FALSE (view.isTableVisible());
    view.setSize (1000, 30);
    EXPECT_EQ (view.libraryBar().getHeight(), 30) << "a low tab gives its height to the bar";
}

// The lower bound is a fixed 160 px, while the upper one depends on the view: at 1000 px it is
// 1000 - 6 - 256 = 738, which leaves the table the same 256 px as at the narrowest automatic
// column. A view that has no size yet cannot work this out and stops at 1000.
TEST (LibraryView, TheTreeWidthStaysBetweenItsBounds)
{
    LibraryView unsized;
    unsized.setTreeWidth (5000);
    EXPECT_EQ (unsized.treeWidth(), 1000) << "before the first layout";
    LibraryView view;
    view.setSize (1000, 400);
    const struct
    {
        int requested, expected;
    } cases[] = {{100, 160}, {5000, 738}, {300, 300}};
    // The last case leaves the column at 300 px, where the drag below starts.
    for (const auto& c : cases)
    {
        view.setTreeWidth (c.requested);
        EXPECT_EQ (view.treeWidth(), c.expected) << c.requested;
    }
    // No allowed width is -1, so reading 160 afterwards proves that the callback ran and got the
    // bounded width, not the raw drag.
    int reported = -1;
    view.onTreeWidthChanged = [&] (int width) { reported = width; };
    view.resizer().onDrag (-500);
    EXPECT_EQ (view.treeWidth(), 160);
    view.resizer().onDragEnd();
    EXPECT_EQ (reported, 160);

    view.setHasProjects (true);
    // Each entry is a key, its count and whether it is chosen; the last argument is the count for
    // all, here 3 + 1. The chips sit in the folder column between the bar and the tree, so a
    // narrower column can add a row of 28 px and push the tree down.
    view.setDawFilterEntries ({{"ableton", 3, false}, {"bitwig", 1, true}}, 4);
    EXPECT_TRUE (view.dawFilterBar().isVisible());
    EXPECT_EQ (view.dawFilterBar().getHeight(), 37 + 28) << "160 px wraps the last chip";
    view.setTreeWidth (300);
    EXPECT_EQ (view.dawFilterBar().getHeight(), 37) << "one row of chips";
    EXPECT_EQ (view.projectTree().getY(), 46 + 37);
}

// At 300 px of width a margin of 24 px on both sides leaves 300 - 48 = 252 px for the card.
TEST (StartView, TheCardIsCentredAndNeverAboveTwentyFourPixels)
{
    StartView start;
    start.setSize (300, 600);
    EXPECT_EQ (start.cardBounds().getWidth(), 252);
    EXPECT_EQ (start.cardBounds().getX(), 24);
    start.setTexts ("Title", "Detail");
    EXPECT_GT (start.button().getY(), start.cardBounds().getBottom());
    // Centring a card in a height of 50 px would move it up past the margin; the floor of 24 px
    // wins, even if the card then runs out of the view.
    start.setSize (300, 50);
    EXPECT_EQ (start.cardBounds().getY(), 24);
}

// The sweep goes down in steps of 10 px and checks an order of loss, not exact break points: first
// the search field shrinks from 320 px, then the export button loses its text, then the button
// itself goes.
TEST (LibraryBar, TheSearchFieldGivesWayFirstThenTheExportButton)
{
    LibraryBar bar;
    bar.setSize (1200, 46);
    EXPECT_EQ (bar.searchField().getWidth(), 320);
    EXPECT_EQ (bar.exportButtonComponent().getButtonText(), "Export");
    EXPECT_TRUE (bar.exportButtonComponent().isVisible());
    EXPECT_EQ (bar.folderButton().getBounds(), juce::Rectangle<int> (16, 11, 26, 24));

    // Dropping the export text or the wider margins gives room back, so the
    // search field may grow again on the way down; only its floors hold.
    bool textLost = false, buttonLost = false;
    for (int width = 1200; width >= 300; width -= 10)
    {
        bar.setSize (width, 46);
        const int search = bar.searchField().getWidth();
        EXPECT_LE (search, 320) << width;
        const bool withText = bar.exportButtonComponent().getButtonText().isNotEmpty();
        const bool exportShown = bar.exportButtonComponent().isVisible();
        if (exportShown && withText)
        {
            EXPECT_GE (search, 180) << width << ": the text goes before the search field shrinks below 180";
        }
        if (exportShown && !withText)
        {
            // The floor is 4 px higher below 600 px, where the bar has its smaller margins.
            EXPECT_GE (search, width < 600 ? 180 : 176) << width << ": an icon-only export keeps the search field";
        }
        // textLost stays true once set and is updated before the button is checked, so a width at
        // which text and button vanish together also passes.
        textLost = textLost || !withText;
        if (!exportShown)
        {
            EXPECT_TRUE (textLost) << "the text goes before the button";
            buttonLost = true;
        }
        EXPECT_GE (bar.pluginFilterButton().getWidth(), bar.pluginFilterButton().minimumWidth()) << width;
    }
    // Without this the sweep could pass with the button never hidden, and the check inside that
    // branch would never have run.
    EXPECT_TRUE (buttonLost);
    bar.setSize (500, 46);
    EXPECT_EQ (bar.folderButton().getX(), 8) << "narrow: 8 px margin";
}

// Both callbacks share one counter, so a single 0 shows that text set by code reports neither a
// change nor a commit. The bar only passes a folder press on: with no LibraryView around it,
// nothing changes the button's text.
TEST (LibraryBar, SettingTheSearchTextReportsNothing)
{
    LibraryBar bar;
    int reports = 0;
    bar.onSearchChanged = [&] (juce::String) { ++reports; };
    bar.onSearchCommitted = [&] (juce::String) { ++reports; };
    bar.setSearchText ("dub");
    EXPECT_EQ (reports, 0);
    EXPECT_EQ (bar.searchField().getText(), "dub");
    int toggles = 0;
    bar.onToggleFolders = [&] { ++toggles; };
    bar.folderButton().onClick();
    EXPECT_EQ (toggles, 1);
    EXPECT_EQ (bar.folderButton().getButtonText(), "Show folders") << "the text follows the tab's layout";
}

TEST (DawFilterBar, ChipsWrapAndReportTheirKeys)
{
    DawFilterBar bar;
    bar.setSize (400, 100);
    EXPECT_EQ (bar.preferredHeight (400), 0);
    EXPECT_TRUE (bar.chipBounds (400).empty());
    // Three entries give four chips, because chip 0 stands for all; the entry at index i is
    // therefore chip i + 1.
    bar.setEntries ({{"ableton", 12, false}, {"bitwig", 3, false}, {"flstudio", 1, false}}, 16);
    EXPECT_EQ (bar.preferredHeight (400), 37);
    const auto wide = bar.chipBounds (400);
    ASSERT_EQ (wide.size(), 4u);
    EXPECT_EQ (wide[0].getPosition(), juce::Point<int> (8, 6));
    EXPECT_EQ (wide[1].getX(), wide[0].getRight() + 4);
    const auto narrow = bar.chipBounds (60);
    // A row is 24 px high with 4 px between rows, hence the step of 28. Four rows end at 6 + 84 +
    // 24 = 114, and 7 px below them make 121.
    EXPECT_EQ (narrow[3].getY(), 6 + 3 * 28) << "one chip a row";
    EXPECT_EQ (bar.preferredHeight (60), 6 + 3 * 28 + 24 + 7);

    juce::String clicked;
    int all = 0;
    bar.onDawClicked = [&] (juce::String key) { clicked = key; };
    bar.onAllClicked = [&] { ++all; };
    // The bar is 400 px wide, so the bounds asked for at 400 are the ones it uses itself. The
    // release alone counts as the click, and chip 2 is the second entry.
    bar.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), wide[2].getCentre().toFloat(), {},
                                   juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &bar, &bar, {},
                                   wide[2].getCentre().toFloat(), {}, 1, false));
    EXPECT_EQ (clicked, "bitwig");
    EXPECT_EQ (bar.chipAt (wide[0].getCentre()), 0);
    EXPECT_EQ (bar.chipAt (wide[0].getBottomRight()), -1) << "the right and bottom edges are outside";
    EXPECT_EQ (all, 0);
}

// The snapshot is a still picture, so it must be taken again after setEntries. The first chip
// keeps its place, which is why its earlier bounds still serve.
TEST (DawFilterBar, TheAllChipIsOrangeUntilAWorkstationIsChosen)
{
    DawFilterBar bar;
    bar.setSize (400, 37);
    bar.setEntries ({{"ableton", 12, false}, {"bitwig", 3, false}}, 15);
    auto image = bar.createComponentSnapshot (bar.getLocalBounds());
    const auto all = bar.chipBounds (400)[0];
    EXPECT_EQ (image.getPixelAt (all.getX() + 3, all.getCentreY()).getARGB(), 0xffff8c00u);
    bar.setEntries ({{"ableton", 12, false}, {"bitwig", 3, true}}, 15);
    image = bar.createComponentSnapshot (bar.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (all.getX() + 4, all.getCentreY()).getARGB(), 0xff212429u);
    const auto chosen = bar.chipBounds (400)[2];
    EXPECT_EQ (image.getPixelAt (chosen.getX() + 32, chosen.getY() + 3).getARGB(), 0xff2a1f10u);
}
} // namespace sarnik

namespace sarnik
{
TEST (LibraryView, TheReadingNoticeClosesOnOkAndOpensTheReadingWindowOnDetails)
{
    // Declared before the view, so the view is destroyed first and leaves a parent that still
    // exists.
    juce::Component window;
    window.setSize (900, 600);
    LibraryView view;
    view.setSize (900, 600);
    window.addAndMakeVisible (view);
    int opened = 0, added = 0;
    view.onUpdateBoxDetails = [&opened] { ++opened; };
    view.libraryBar().onAddProjects = [&added] { ++added; };
    LibraryUpdateBoxContent content;
    content.title = "Folder read again";
    content.countsText = "Nothing changed";
    view.libraryUpdateBox().setState (3, content);
    // The notice sits in a call-out over the window while it is open.
    const auto shown = [&view]
    {
        // Closing may take the box out of its call-out or only hide the call-out; both count as
        // closed.
        const auto* callOut = view.libraryUpdateBox().getParentComponent();
        return callOut != nullptr && callOut->isVisible();
    };

    view.showUpdateBox ({700, 10, 60, 24});
    ASSERT_TRUE (shown());
    view.libraryUpdateBox().okButton().onClick();
    EXPECT_FALSE (shown()) << "OK closes the notice";
    EXPECT_EQ (opened, 0);

    // Opening it a second time also proves that OK leaves the notice usable.
    view.showUpdateBox ({700, 10, 60, 24});
    ASSERT_TRUE (shown());
    view.libraryUpdateBox().detailsButton().onClick();
    EXPECT_FALSE (shown());
    EXPECT_EQ (opened, 1) << "Details opens the reading window with its log";
    EXPECT_EQ (added, 0) << "not the empty dialog of adding folders";
}

TEST (LibraryView, TheReadingNoticeCoversNeitherTheBarNorTheColumnTitlesAtEitherSize)
{
    // The window's first size and a large one; the notice points at the reading chip in the
    // header above the view, right of the window's middle.
    for (const auto size : {juce::Point<int> (1100, 700), juce::Point<int> (1600, 900)})
    {
        juce::Component window;
        window.setSize (size.x, size.y);
        LibraryView view;
        view.setHasProjects (true);
        // The view starts 44 px down, so coordinates of the window and of the view differ. The
        // chip is given in window coordinates; at 1100 px it spans x 540 to 730, right of the
        // middle at 550.
        view.setBounds (0, 44, size.x, size.y - 44);
        window.addAndMakeVisible (view);
        LibraryUpdateBoxContent content;
        content.title = "Folder read again";
        content.countsText = "Nothing changed: 7 projects checked, 0 new, 0 changed.";
        view.libraryUpdateBox().setState (3, content);
        const juce::Rectangle<int> chip (size.x - 560, 7, 190, 30);
        view.showUpdateBox (chip);
        const auto* callOut = view.libraryUpdateBox().getParentComponent();
        ASSERT_NE (callOut, nullptr);
        const auto box = callOut->getBounds();
        const auto where = juce::String (size.x) + "x" + juce::String (size.y) + " notice " + box.toString();
        EXPECT_TRUE (window.getLocalBounds().contains (box)) << where;
        // The table's position is relative to the view, so the view's own 44 px are added before
        // comparing it with the box.
        EXPECT_GE (box.getY(), view.getY() + view.projectTable().getY() + ProjectTable::headerHeight) << where;
        const auto bar = window.getLocalArea (&view, view.libraryBar().getBounds());
        EXPECT_FALSE (box.intersects (bar)) << where << " over the bar " << bar.toString();
        // It stays near what it points at.
        EXPECT_LT (std::abs (box.getCentreX() - chip.getCentreX()), box.getWidth()) << where;
        // Closed while the view and the window both still exist, since the box belongs to one and
        // its call-out lies over the other.
        view.hideUpdateBox();
    }
}
} // namespace sarnik
