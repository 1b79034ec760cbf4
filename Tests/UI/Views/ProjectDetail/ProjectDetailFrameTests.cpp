// The frame of the project detail view: the top bar with its location link,
// the head with its pills and chips, the master strip's room, the tabs kept
// across projects and the unreadable state.

#include "Support/Pixels.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"

#include <gtest/gtest.h>

namespace sarnik
{
using pixels::countNear;
using pixels::near;

namespace
{
// Gives every test the same complete header, so a test changes only what it is about. The absolute
// path feeds the location link, and the missing samples text is what adds a warning to the head.
std::shared_ptr<ProjectDetails> projectWith (std::vector<DetailTab> tabs, bool missing = true)
{
    auto details = std::make_shared<ProjectDetails>();
    details->header.name = "Song";
    details->header.tempoText = "124";
    details->header.timeSignatureText = "4/4";
    details->header.sourceFormat = "ableton";
    details->header.applicationName = "Ableton Live";
    details->header.applicationVersion = "11.3";
    details->header.path = "/home/user/Work/Songs/Song.als";
    if (missing)
        details->header.missingSamplesText = "2 of 5 samples missing";
    details->tabs = std::move (tabs);
    return details;
}

// The position in the list becomes the tab index while the number becomes the id, so a test can
// move an id to another index.
std::vector<DetailTab> tabsOf (std::initializer_list<int> ids)
{
    std::vector<DetailTab> tabs;
    for (const int id : ids)
        tabs.push_back ({"Tab " + juce::String (id), id});
    return tabs;
}

/** Any pixel of the area in the colour. */
bool holdsColour (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 colour)
{
    // An empty area gives false, so a check on a part that was not laid out fails instead of
    // passing unnoticed.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour))
                return true;
    return false;
}

// Some tests drop the returned picture and call this only to have the head painted before they ask
// for its chip and link areas.
juce::Image paintOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
} // namespace

TEST (ProjectDetailFrame, tabsFollowTheirIdsAcrossProjectsAndWrap)
{
    ProjectDetailView view;
    view.setBounds (0, 0, 1000, 700);
    std::vector<int> changed;
    view.onTabChanged = [&] (int id) { changed.push_back (id); };

    view.showProject (projectWith (tabsOf ({0, 1, 2, 4, 5})));
    ASSERT_TRUE (view.showTab (4));
    // Ids 0, 1, 2, 4, 5 put id 4 at index 3. The next project inserts id 6 before it, so keeping
    // the index instead of the id would select the wrong tab.
    EXPECT_EQ (view.tabs().getCurrentTab(), 3);
    // Plugins moves one place on when an Instruments tab stands before it.
    view.showProject (projectWith (tabsOf ({0, 1, 2, 6, 4, 5})));
    EXPECT_EQ (view.currentTabId(), 4);
    EXPECT_EQ (view.tabs().getCurrentTab(), 4);

    struct Case
    {
        const char* what;
        // The brace lists in the table below keep their arrays alive as long as the table itself.
        // A Case copied to somewhere that outlives it would refer to a dead array.
        std::initializer_list<int> ids;
        int expectIndex;
    };
    // Without the current tab's id (Plugins at index 4): fewer tabs fall back to the
    // first, as many keep the index.
    const Case cases[] = {
        {"fewer tabs", {0, 1, 2, 5}, 0},
        {"as many tabs", {0, 1, 2, 3, 6, 5}, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case starts again from six tabs with id 4 at index 4, so the result of the case
        // before has no influence. With six new tabs the index 4 stays and now means id 6; with
        // four tabs the choice goes to index 0.
        view.showProject (projectWith (tabsOf ({0, 1, 2, 6, 4, 5})));
        view.showTab (4);
        view.showProject (projectWith (tabsOf (c.ids)));
        EXPECT_EQ (view.tabs().getCurrentTab(), c.expectIndex);
    }

    view.showProject (projectWith (tabsOf ({0, 1, 2, 5})));
    // Four tabs are shown, so -1 and 4 are just outside the range. Both give 0, which is also a
    // real tab's id, so a caller cannot tell the two apart by the result.
    EXPECT_EQ (view.tabIdAt (-1), 0);
    EXPECT_EQ (view.tabIdAt (4), 0);
    EXPECT_EQ (view.tabIdAt (3), 5);
    view.showTab (0);
    view.selectTabByStep (-1);
    EXPECT_EQ (view.currentTabId(), 5) << "back from the first is the last";
    view.selectTabByStep (1);
    EXPECT_EQ (view.currentTabId(), 0) << "on from the last is the first";
    EXPECT_TRUE (view.isFirstTab());
    EXPECT_TRUE (view.arrangementView().isVisible());
    EXPECT_EQ (changed.back(), 0);
}

TEST (ProjectDetailFrame, unreadableProjectShowsNoPageWhateverTabIsChosen)
{
    // A chosen tab and a notice are set up first, so the test can see which of them survives the
    // unreadable state: the tab does, the notice does not.
    ProjectDetailView view;
    view.setBounds (0, 0, 900, 600);
    view.showProject (projectWith (tabsOf ({0, 1, 2, 6, 4, 5})));
    view.showTab (5);
    view.setNotice ("This clip has changed since it was found");

    view.showUnreadable ("Broken");
    EXPECT_TRUE (view.isUnreadable());
    EXPECT_EQ (view.tabs().getNumTabs(), 6) << "the default tabs";
    EXPECT_EQ (view.currentTabId(), 5) << "the remembered tab, now at index 5";
    EXPECT_TRUE (view.noticeText().isEmpty());
    EXPECT_TRUE (view.locationLinkArea().isEmpty());
    for (int index = 0; index < view.tabs().getNumTabs(); ++index)
    {
        // Switches through the tab bar itself, as a click would, so the view's reaction to a tab
        // change must also respect the unreadable state.
        view.tabs().setCurrentTab (index);
        // The pages have different types, so the list needs its element type spelled out for the
        // addresses to convert to Component pointers.
        for (auto* page :
             std::initializer_list<juce::Component*>{&view.arrangementView(), &view.samplesView(), &view.clipsPage(),
                                                     &view.sessionPage(), &view.notesPage()})
            EXPECT_FALSE (page->isVisible()) << index;
    }
    // The message stands below the tab row.
    const auto picture = paintOf (view);
    // The area runs from y 122 to the bottom at 600 over the full width, so the test does not
    // depend on where in it the message is placed.
    EXPECT_TRUE (holdsColour (picture, {0, 122, 900, 478}, 0xffe6e8ea));

    // The new project has only two tabs and lacks the one chosen before, so the first tab with the
    // arrangement takes over and its page shows again.
    view.showProject (projectWith (tabsOf ({0, 1})));
    EXPECT_FALSE (view.isUnreadable());
    EXPECT_TRUE (view.arrangementView().isVisible());
}

TEST (ProjectDetailFrame, layoutGivesTheMasterStripItsRoomAndTheLinkItsSpace)
{
    struct Case
    {
        int frameWidth;
        int strip;
    };
    // 447 and 448 stand on both sides of the limit below which there is no strip. Above it the
    // strip's share of the width falls: 220 of 448 is 49 percent, 287 of 700 is 41 and 320 of 1000
    // is 32.
    const Case widths[] = {{447, 0}, {448, 220}, {700, 287}, {1000, 320}};
    for (const auto& c : widths)
        EXPECT_EQ (ProjectDetailView::masterStripWidth (c.frameWidth), c.strip) << c.frameWidth;

    ProjectDetailView view;
    juce::Component strip;
    // The strip lives on this test's stack, so the view may only borrow the pointer and must never
    // delete it. The flag tells whether there is a master to show.
    view.setMasterStrip (&strip, true);
    view.setBounds (0, 0, 1000, 600);
    view.showProject (projectWith (tabsOf ({0, 1})));
    EXPECT_TRUE (strip.isVisible());
    // The strip's room of 320 px starts at 680. The component gets 308 of it and ends at 988,
    // leaving 12 px free at the right.
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (680, 30 + 10, 308, 42));
    // 652 px: the inner width of 1000 - 16, less the strip's room and a gap of 12, so that head
    // texts do not run under the strip.
    EXPECT_EQ (view.head().textWidthLimit(), 984 - 320 - 12);
    EXPECT_EQ (view.head().getBounds(), juce::Rectangle<int> (2, 36, 996, 72)) << "a head with warnings is 84 high";
    // 440 is below the limit of 448, so the strip is hidden and the head gets the whole inner
    // width back.
    view.setBounds (0, 0, 440, 600);
    EXPECT_FALSE (strip.isVisible());
    EXPECT_EQ (view.head().textWidthLimit(), 440 - 16);
    view.setMasterStrip (&strip, false);
    view.setBounds (0, 0, 1000, 600);
    EXPECT_FALSE (strip.isVisible()) << "no master";

    // The link takes what it needs between the buttons, and nothing below 44 px.
    view.setBounds (0, 0, 1000, 600);
    const auto link = view.locationLinkArea();
    ASSERT_FALSE (link.isEmpty());
    EXPECT_EQ (link.getX(), view.backButton().getRight() + 16);
    EXPECT_LT (link.getRight(), view.actionsButton().getX() - 12);
    EXPECT_EQ (view.tooltipAt (link.getCentre()), "Show in folder\n/home/user/Work/Songs/Song.als");
    EXPECT_EQ (view.tooltipAt ({500, 15}), "") << "the top bar beside the link";
    // Adds up the two buttons, the fixed gaps and 43 px for the link, one less than it needs. One
    // more pixel of window width gives exactly 44, so both sides of the limit are tested.
    const int tight = view.backButton().getIdealWidth() + view.actionsButton().getIdealWidth() + 8 + 8 + 16 + 12 + 43;
    view.setBounds (0, 0, tight, 600);
    EXPECT_TRUE (view.locationLinkArea().isEmpty());
    // The link would start 16 px after the back button, so this point is where it would have been.
    EXPECT_EQ (view.tooltipAt ({view.backButton().getRight() + 30, 15}), "") << "no link, no tooltip";
    view.setBounds (0, 0, tight + 1, 600);
    EXPECT_EQ (view.locationLinkArea().getWidth(), 44);

    // A notice takes one row above the pages.
    view.setBounds (0, 0, 1000, 600);
    // Read before the notice is set, because the notice then takes this very row and moves the
    // pages down by its 28 px.
    const int pagesTop = view.pageArea().getY();
    view.setNotice ("This clip has changed since it was found");
    EXPECT_EQ (view.noticeArea(), juce::Rectangle<int> (8, pagesTop, 984, 28));
    EXPECT_EQ (view.pageArea().getY(), pagesTop + 28);
}

TEST (ProjectDetailFrame, locationLinkRevealsTheFileOnAPlainClick)
{
    ProjectDetailView view;
    view.setBounds (0, 0, 1000, 600);
    view.showProject (projectWith (tabsOf ({0, 1})));
    juce::File revealed;
    int reveals = 0;
    view.onShowInExplorer = [&] (const juce::File& file)
    {
        revealed = file;
        ++reveals;
    };
    const auto link = view.locationLinkArea();
    // The second argument says that the mouse was dragged. Only a release without a drag counts as
    // a click.
    view.releasedAt (link.getCentre(), true);
    EXPECT_EQ (reveals, 0) << "a drag that ends on the link";
    view.releasedAt (link.getCentre(), false);
    EXPECT_EQ (reveals, 1);
    EXPECT_EQ (revealed.getFullPathName(), "/home/user/Work/Songs/Song.als");

    // The link reads "Work/Songs" in the dim colour with the folder icon before it.
    const auto picture = paintOf (view);
    EXPECT_TRUE (holdsColour (picture, link.withWidth (16), 0xff8b9099));
    EXPECT_TRUE (near (picture.getPixelAt (link.getRight() + 40, 10), 0xff1a1d21)) << "the top bar";

    // A project read on another system: its folders are shown, but there is no file here to reveal.
    auto foreign = projectWith (tabsOf ({0, 1}));
    // Where paths start with a slash this is not an absolute path, so it names no local file. The
    // link still shows the last two folders and keeps their backslashes.
    foreign->header.path = "D:\\Work\\Songs\\Song.als";
    view.showProject (foreign);
    EXPECT_EQ (view.headItems().back().text, "Work\\Songs");
    view.releasedAt (view.locationLinkArea().getCentre(), false);
    EXPECT_EQ (reveals, 1);
}

TEST (ProjectHeadInfo, chipsFitTheirLineAndOnlyTheMissingSamplesChipReacts)
{
    ProjectHeadTexts texts;
    // The slots used here are 0 for the name, 7 for the missing samples and 8 for the missing
    // plugins; the others stay empty.
    texts[0] = "Song";
    texts[7] = "3 of 9 samples missing";
    texts[8] = "2 plugins missing: Serum, Massive";
    const auto items = buildHeadItems (texts, false);
    // Must be the font the head draws its chips with, because the expected widths are measured
    // with it and compared to the pixel.
    const auto font = uiFont (12.0f, false);
    const auto widthOf = [&] (const juce::String& text, int extra)
    { return (int)std::ceil (font.getStringWidthFloat (text)) + extra; };
    const int missingW = widthOf (texts[7], 17);
    const int foldersW = widthOf ("Add sample folders...", 22);

    struct Case
    {
        const char* what;
        int innerWidth;
        int expectWarnings;
        bool expectFolders;
        int expectFirstWidth;
    };
    // The second row is one pixel short of the missing chip, an 8 px gap and the folders link. The
    // link is dropped whole, and the plugins warning after it goes too, even if it might have been
    // shortened. The last two rows lie on either side of the 40 px minimum.
    const Case cases[] = {
        {"all fit", 2000, 2, true, missingW},
        {"the folders link does not fit whole: it and what follows are left out", missingW + 8 + foldersW - 1, 1, false,
         missingW},
        {"a long warning is shortened to what is left", 45, 1, false, 45},
        {"less than 40 px leaves the line empty", 39, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProjectHeadInfo head;
        head.setBounds (0, 0, c.innerWidth + 12, 72);
        head.setTextWidthLimit (c.innerWidth);
        head.setData (texts, items, false, {});
        // Painted before the areas are read, so that they belong to this width.
        paintOf (head);
        EXPECT_EQ ((int)head.warningChipAreas().size(), c.expectWarnings);
        EXPECT_EQ (!head.foldersLinkArea().isEmpty(), c.expectFolders);
        // Calling front() on an empty list is undefined, and the last row expects no warnings.
        if (c.expectWarnings > 0)
        {
            EXPECT_EQ (head.warningChipAreas().front().getWidth(), c.expectFirstWidth);
        }
    }

    ProjectHeadInfo head;
    head.setBounds (0, 0, 900, 72);
    head.setTextWidthLimit (888);
    std::vector<juce::String> names;
    // Eleven names are one more than the tooltip lists, so it must stop after the tenth and count
    // the rest.
    for (int i = 1; i <= 11; ++i)
        names.push_back ("sample " + juce::String (i) + ".wav");
    head.setData (texts, items, false, names);
    const auto picture = paintOf (head);
    const auto missing = head.missingChipArea();
    // Both warnings fit in 888 px, so the last chip is the one for the plugins, which has no
    // tooltip and no click.
    const auto plugins = head.warningChipAreas().back();
    ASSERT_FALSE (missing.isEmpty());
    EXPECT_TRUE (holdsColour (picture, missing.withWidth (11), 0xffecd23c)) << "the warning triangle";
    EXPECT_TRUE (holdsColour (picture, head.foldersLinkArea().withWidth (16), 0xffff8c00)) << "the folder icon";
    const auto tip = head.tooltipAt (missing.getCentre());
    EXPECT_TRUE (tip.startsWith ("sample 1.wav\nsample 2.wav"));
    EXPECT_TRUE (tip.endsWith ("sample 10.wav\nand 1 more"));
    EXPECT_EQ (head.tooltipAt (plugins.getCentre()), "");
    EXPECT_EQ (head.tooltipAt (head.foldersLinkArea().getCentre()),
               "Sarnik looks in these folders for samples a project cannot find.");

    int missingClicks = 0, folderClicks = 0;
    head.onMissingSamplesClicked = [&] { ++missingClicks; };
    head.onSampleFoldersClicked = [&] { ++folderClicks; };
    head.releasedAt (plugins.getCentre(), false);
    head.releasedAt (missing.getCentre(), true);
    EXPECT_EQ (missingClicks + folderClicks, 0) << "the plugins warning and a drag do nothing";
    head.releasedAt (missing.getCentre(), false);
    head.releasedAt (head.foldersLinkArea().getCentre(), false);
    EXPECT_EQ (missingClicks, 1);
    EXPECT_EQ (folderClicks, 1);
}

TEST (ProjectHeadInfo, missingSamplesChipOpensTheSamplesTab)
{
    ProjectDetailView view;
    view.setBounds (0, 0, 1000, 600);
    auto details = projectWith (tabsOf ({0, 1, 2}));
    SampleRow gone;
    gone.name = "kick.wav";
    gone.missing = true;
    // The row marked as missing supplies the file name that the chip's tooltip shows further down.
    details->sampleRows = {gone};
    view.showProject (details);
    paintOf (view);
    const auto chip = view.head().missingChipArea();
    ASSERT_FALSE (chip.isEmpty());
    // The chip's area is in the head's coordinates while releasedAt of the view expects its own,
    // so the head's position is added. The tooltip call below goes to the head directly and needs
    // no offset.
    view.releasedAt (view.head().getPosition() + chip.getCentre(), false);
    EXPECT_EQ (view.currentTabId(), 1);
    EXPECT_TRUE (view.samplesView().isVisible());
    EXPECT_EQ (view.head().tooltipAt (chip.getCentre()), "kick.wav");

    int folders = 0;
    view.onSampleFolders = [&] { ++folders; };
    // The option changes the link's text and so its width, which is why the view is painted again
    // before the link's area is used.
    view.setHeadOption (true);
    paintOf (view);
    EXPECT_EQ (view.headItems()[4].text, "Sample folders...");
    view.releasedAt (view.head().getPosition() + view.head().foldersLinkArea().getCentre(), false);
    EXPECT_EQ (folders, 1);
}
} // namespace sarnik

namespace sarnik
{
TEST (ProjectDetailFrame, anUnreadableProjectStopsTheRefresh)
{
    ProjectDetailView view;
    // No messages are dispatched in this test, so a timer callback cannot run. The change of the
    // scheduled flag therefore comes from showUnreadable itself and not from a tick.
    view.onRefreshTick = [] { return true; };
    view.scheduleRefresh();
    EXPECT_TRUE (view.isRefreshScheduled());
    view.showUnreadable ("Broken");
    EXPECT_FALSE (view.isRefreshScheduled());
}
} // namespace sarnik
