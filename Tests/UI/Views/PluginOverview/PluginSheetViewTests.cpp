// The plugin sheet drawn for installed, missing and other-format plugins: its
// notice and yellow bar, the actions with their busy and file rules, the
// counts line, the tab title, the layout of narrow sheets and its badges.

#include "Support/Pixels.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Views/PluginOverview/PluginSheetView.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The same yellow serves twice: as the bar at the left of the notice and as the colour of the
// install status for a plugin present in another format. A test that looks for it therefore has to
// limit the area it counts in, or it can't tell the two apart.
constexpr juce::uint32 bar = 0xffecd23c, noticeFill = 0xff121417, sheetFill = 0xff1a1d21, edge = 0xff333840,
                       red = 0xffe04040, green = 0xff4caf50;

// Builds the row the tests start from: an instrument used by three projects. The state follows the
// values in the notice cases below: 1 is installed, 2 another format, 3 missing and 4 partly
// installed. It sets only the state, so a missing plugin made here still has an installed file
// until the test clears it.
PluginOverviewRow pluginRow (std::int32_t state)
{
    PluginOverviewRow row;
    row.key = "vst3|maker|lush";
    row.name = "Lush";
    row.vendor = "Maker";
    row.category = "synthesizer";
    row.formats = { "VST3" };
    row.projects = 3;
    row.tracks = 7;
    row.newestYear = 2023;
    row.newestYearKnown = true;
    row.installState = state;
    row.usedAsInstrument = true;
    row.installedFiles = { "/plugins/Lush.vst3" };
    // The tab counts these entries, while the counts line reads the projects field. Both are 3
    // here, so a test that wants to tell them apart has to change one of them.
    row.uses.resize (3);
    return row;
}

// Turns the base row into a missing plugin with counts of one, which brings out the singular
// wording. The files have to be cleared by hand because the state doesn't do it, and the button
// that shows the file goes by that list. The newest year stays 2023 from the base row.
PluginOverviewRow missingVst2Effect()
{
    auto row = pluginRow (3);
    row.key = "vst2|maker|verb";
    row.name = "Verb";
    row.formats = { "VST2" };
    row.category = "reverb";
    row.usedAsInstrument = false;
    row.usedAsEffect = true;
    row.projects = 1;
    row.tracks = 1;
    row.installedFiles.clear();
    row.uses.resize (1);
    return row;
}

// Holds a view that has its size before a plugin is set, so the bounds can be read straight after
// setPlugin without a window. At the default width of 520 and a margin of 12 on both sides, the
// content is 496 wide.
struct Sheet
{
    PluginSheetView view;
    explicit Sheet (int width = 520, int height = 600) { view.setSize (width, height); }
    juce::Image shot (const juce::String& name) { return snapshotSaved (view, "plugin-sheet-" + name); }
};

TEST (PluginSheetView, WithoutAPluginOnlyTheBackgroundAndTheLeftLineShow)
{
    Sheet sheet;
    // A null pointer stands for no plugin chosen. The second argument is the busy flag, which
    // isBusy reports back.
    sheet.view.setPlugin (nullptr, false);
    // The casts give the list one element type. The buttons, the tabs and the list are different
    // classes, and a braced list in a range loop must hold a single type to compile.
    for (juce::Component* c : { (juce::Component*) &sheet.view.findClipsButton(), (juce::Component*) &sheet.view.exportListButton(),
                                (juce::Component*) &sheet.view.showFileButton(), (juce::Component*) &sheet.view.soundList,
                                (juce::Component*) &sheet.view.tabs(), (juce::Component*) &sheet.view.collapseAllButton() })
        EXPECT_FALSE (c->isVisible());
    EXPECT_TRUE (sheet.view.headerBounds().isEmpty());
    EXPECT_TRUE (sheet.view.noticeBounds().isEmpty());
    EXPECT_TRUE (sheet.view.listBounds().isEmpty());
    const auto image = sheet.shot ("empty");
    // The line is read at x 0, the first pixel column, and the background well inside at x 200,
    // both at half the height.
    EXPECT_TRUE (pixels::near (image.getPixelAt (0, 300), edge));
    EXPECT_TRUE (pixels::near (image.getPixelAt (200, 300), sheetFill));

    // A shown plugin taken away again empties the sheet.
    const auto row = pluginRow (1);
    sheet.view.setPlugin (&row, false);
    EXPECT_TRUE (sheet.view.findClipsButton().isVisible());
    sheet.view.setPlugin (nullptr, false);
    EXPECT_FALSE (sheet.view.findClipsButton().isVisible());
    EXPECT_FALSE (sheet.view.shownPlugin().has_value());
    EXPECT_TRUE (sheet.view.headerBounds().isEmpty());
}

TEST (PluginSheetView, AMissingVst2EffectShowsTheNoticeWithItsYellowBarAndTheListMessage)
{
    Sheet sheet;
    const auto row = missingVst2Effect();
    // Setting the plugin doesn't write the list's message. That comes from outside, which is why
    // the test sets it separately on the next step.
    sheet.view.setPlugin (&row, false);
    // The main content tells the sound list why nothing can be heard; the list draws it in its area.
    sheet.view.soundList.setMessage ("Listening works with VST3 and CLAP instruments only.");

    // The sentence and the counts line are static functions of the row, so the wording can be
    // checked without drawing. One project and one track must give "1 project" and "1 track" and
    // not the plural.
    EXPECT_EQ (PluginSheetView::noticeText (row),
               "Not installed on this computer. 1 project may not open correctly without it.");
    EXPECT_EQ (PluginSheetView::infoLineText (row), "1 project, 1 track, newest 2023");
    EXPECT_EQ (sheet.view.soundList.message(), "Listening works with VST3 and CLAP instruments only.");
    EXPECT_TRUE (sheet.view.soundList.isVisible());
    EXPECT_EQ (sheet.view.soundList.getBounds(), sheet.view.listBounds());

    const auto notice = sheet.view.noticeBounds();
    ASSERT_FALSE (notice.isEmpty());
    EXPECT_EQ (notice.getX(), 12);
    EXPECT_EQ (notice.getWidth(), 520 - 24);
    // The notice takes its height from the space above the list. If the two overlapped, the list
    // would cover the end of the sentence.
    EXPECT_GT (sheet.view.listBounds().getY(), notice.getBottom());

    const auto image = sheet.shot ("missing-vst2");
    // The list's message in its grey, inside the list area.
    EXPECT_GT (pixels::countNear (image, 0xff8b9099, sheet.view.listBounds().withHeight (40), 40), 0);
    // The bar runs along the whole left side; the rest of the box is dark.
    for (int y : { notice.getY() + 4, notice.getCentreY(), notice.getBottom() - 5 })
        EXPECT_TRUE (pixels::near (image.getPixelAt (notice.getX() + 1, y), bar)) << y;
    // Together with the loop above this pins the width of the bar: the pixel at x + 1 is yellow
    // and the one at x + 4 no longer is.
    EXPECT_FALSE (pixels::near (image.getPixelAt (notice.getX() + 4, notice.getCentreY()), bar));
    EXPECT_TRUE (pixels::near (image.getPixelAt (notice.getRight() - 4, notice.getY() + 4), noticeFill));
    // "Missing" in red in the detail row; no badge stroke in the name line.
    const auto header = sheet.view.headerBounds();
    // The top 28 px of the header are the name line and the rest is the detail row. Splitting the
    // header there shows that the red sits beside the details and not next to the name.
    EXPECT_GT (pixels::countNear (image, red, header.withTrimmedTop (28), 40), 0);
    EXPECT_EQ (pixels::countNear (image, red, header.withHeight (28), 40), 0);

    // Nothing to find or show; the list export needs no files.
    EXPECT_TRUE (sheet.view.findClipsButton().isEnabled());
    EXPECT_TRUE (sheet.view.exportListButton().isEnabled());
    // This button goes by the list of installed files, which the missing row has emptied.
    EXPECT_FALSE (sheet.view.showFileButton().isEnabled());
    // The tooltip on the sheet itself is kept for the other-format state. A missing plugin says
    // what it has to say in the notice.
    EXPECT_EQ (sheet.view.getTooltip(), "");
}

TEST (PluginSheetView, NoticeSentences)
{
    // The role and the failure stand last with defaults so that cases which don't concern them can
    // leave them out. A new field belongs after them, or the values in the table move to the wrong
    // members.
    struct Case
    {
        const char* what;
        std::int32_t state, projects, unchecked;
        std::vector<juce::String> similar;
        const char* notice;
        std::int32_t installedRole = 0;
        const char* failure = "";
    };
    // This sentence needs two facts at once: the projects use the plugin as an instrument, which
    // the base row sets, and the plugin itself says it is an effect, which is role 2 in the table.
    const char* silent = "Projects use it as an instrument, but it is no instrument and makes no sound on its own.";
    // The parts are joined by a space in a fixed order: what is wrong with the plugin, then
    // similar names, then unchecked projects. With state 1, two similar names and two unchecked
    // projects, the text is "Similar installed: Lush 2, Lush Pro 2 projects could not be checked".
    // The five projects aren't mentioned, since their number belongs to the missing sentence. A
    // read failure is told for states 1 and 4, but with state 3 the missing sentence stands alone.
    const Case cases[] = {
        { "missing, one project", 3, 1, 0, {}, "Not installed on this computer. 1 project may not open correctly without it." },
        { "missing, several", 3, 4, 1, {},
          "Not installed on this computer. 4 projects may not open correctly without it. 1 project could not be checked" },
        { "installed with similar and unchecked", 1, 5, 2, { "Lush 2", "Lush Pro" },
          "Similar installed: Lush 2, Lush Pro 2 projects could not be checked" },
        { "other format", 2, 3, 0, {}, "" },
        { "partly installed with one similar", 4, 3, 0, { "Lushy" }, "Similar installed: Lushy" },
        { "an installed effect in an instrument slot", 1, 3, 0, {}, silent, 2 },
        // What its type says it is, not that it is no instrument and of an unknown kind.
        { "installed, neither instrument nor effect, in an instrument slot", 1, 3, 0, {},
          "Projects use it as an instrument, but it says it is neither instrument nor effect and makes no sound on its "
          "own.", 3 },
        { "an installed instrument", 1, 3, 0, {}, "", 1 },
        // Its file told nothing of itself: why, in the words its reason has here.
        { "installed, its file no library", 1, 3, 0, { "Lushy" },
          "The installed plugin file could not be read: the file could not be loaded as a library. Similar installed: Lushy",
          0, "the file could not be loaded as a library" },
        { "partly installed, its file hanging", 4, 3, 0, {}, "The installed plugin file could not be read: no answer within 10 s.",
          0, "no answer within 10 s" },
        { "missing, a file of another format that failed", 3, 1, 0, {},
          "Not installed on this computer. 1 project may not open correctly without it.", 0, "crashed" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto row = pluginRow (c.state);
        row.projects = c.projects;
        row.unknownProjects = c.unchecked;
        row.similarNames = c.similar;
        row.installedRole = c.installedRole;
        row.installedFailure = c.failure;
        EXPECT_EQ (PluginSheetView::noticeText (row), c.notice);
        Sheet sheet;
        sheet.view.setPlugin (&row, false);
        // Compares two yes-or-no answers: an empty sentence must leave no box, and a sentence must
        // get one. This ties the layout to the text, so a new kind of notice can't be worded
        // without also getting its space.
        EXPECT_EQ (sheet.view.noticeBounds().isEmpty(), juce::String (c.notice).isEmpty());
    }
}

TEST (PluginSheetView, AnInstalledPluginShowsGreenWithoutANoticeAndItsCounts)
{
    Sheet sheet;
    const auto row = pluginRow (1);
    sheet.view.setPlugin (&row, false);
    EXPECT_TRUE (sheet.view.noticeBounds().isEmpty());
    EXPECT_EQ (PluginSheetView::infoLineText (row), "3 projects, 7 tracks, newest 2023");
    EXPECT_EQ (sheet.view.tabs().tabAt (0)->getName(), "Projects (3)");
    const auto image = sheet.shot ("installed");
    EXPECT_GT (pixels::countNear (image, green, sheet.view.headerBounds(), 40), 0);
    // Searches the whole sheet and not just the notice area, because with empty notice bounds a
    // bar drawn by mistake could be anywhere.
    EXPECT_EQ (pixels::countNear (image, bar, sheet.view.getLocalBounds(), 10), 0);

    auto noYear = row;
    // The year itself is still 2023 in this copy. The flag alone decides, and the line shows a
    // dash where the year would be. Zero takes the plural form.
    noYear.newestYearKnown = false;
    noYear.projects = 0;
    noYear.tracks = 0;
    EXPECT_EQ (PluginSheetView::infoLineText (noYear), "0 projects, 0 tracks, newest -");
}

TEST (PluginSheetView, AnOtherFormatPluginExplainsItselfInTheTooltipAndShowsYellow)
{
    Sheet sheet;
    auto row = pluginRow (2);
    // The tooltip is put together from both lists, the formats the projects use and the formats
    // found on this computer, so both have to be set for the sentence to make sense.
    row.formats = { "VST2" };
    row.installedFormats = { "VST3" };
    sheet.view.setPlugin (&row, false);
    EXPECT_EQ (sheet.view.getTooltip(), "Your projects use VST2. On this computer only VST3 is installed.");
    EXPECT_TRUE (sheet.view.noticeBounds().isEmpty());
    const auto image = sheet.shot ("other-format");
    // No notice is shown in this state, so yellow in the detail row can only be the install
    // status.
    EXPECT_GT (pixels::countNear (image, bar, sheet.view.headerBounds().withTrimmedTop (28), 40), 0);
    sheet.view.setPlugin (nullptr, false);
    // The tooltip belongs to the sheet and outlives the plugin unless it is cleared, so taking the
    // plugin away has to reset it.
    EXPECT_EQ (sheet.view.getTooltip(), "");
}

TEST (PluginSheetView, TheActionsFireWithTheKeyAndTheFilesAndFollowBusyAndUniqueName)
{
    Sheet sheet;
    juce::StringArray fired;
    // The three callbacks write into one list, so a single comparison checks which action fired,
    // with what argument and in which order.
    sheet.view.onFindClips = [&] (const juce::String& key) { fired.add ("find " + key); };
    sheet.view.onExportProjectList = [&] (const juce::String& key) { fired.add ("export " + key); };
    sheet.view.onShowPluginFile = [&] (const juce::StringArray& files) { fired.add ("show " + files.joinIntoString (";")); };

    // Nothing shown: the clicks do nothing.
    sheet.view.findClipsButton().onClick();
    sheet.view.exportListButton().onClick();
    sheet.view.showFileButton().onClick();
    EXPECT_TRUE (fired.isEmpty());

    auto row = pluginRow (1);
    // The letters outside ASCII are written as UTF-8 bytes. The key and the paths must reach the
    // owner decoded as UTF-8; read byte by byte, the one letter a with dots would come out as two
    // characters and the key would no longer match.
    row.key = "vst3|m\xc3\xa4ker|lush";
    row.installedFiles = { "/a/Lush.vst3", "/b/Lu\xc3\x9f.clap" };
    sheet.view.setPlugin (&row, false);
    sheet.view.findClipsButton().onClick();
    sheet.view.exportListButton().onClick();
    sheet.view.showFileButton().onClick();
    const auto key = juce::String::fromUTF8 ("vst3|m\xc3\xa4ker|lush");
    EXPECT_EQ (fired, (juce::StringArray { "find " + key, "export " + key,
                                            "show /a/Lush.vst3;" + juce::String::fromUTF8 ("/b/Lu\xc3\x9f.clap") }));
    EXPECT_EQ (sheet.view.findClipsButton().getTooltip(), "");

    // Busy: finding and exporting wait for the counts; the files stay reachable.
    sheet.view.setPlugin (&row, true);
    EXPECT_TRUE (sheet.view.isBusy());
    EXPECT_FALSE (sheet.view.findClipsButton().isEnabled());
    EXPECT_FALSE (sheet.view.exportListButton().isEnabled());
    EXPECT_TRUE (sheet.view.showFileButton().isEnabled());

    // A name that several plugins share cannot be picked from here.
    row.distinct = false;
    row.installedFiles.clear();
    sheet.view.setPlugin (&row, false);
    EXPECT_FALSE (sheet.view.findClipsButton().isEnabled());
    EXPECT_EQ (sheet.view.findClipsButton().getTooltip(),
               "Several plugins share this name. Choose it in the Filter studio.");
    EXPECT_TRUE (sheet.view.exportListButton().isEnabled());
    EXPECT_FALSE (sheet.view.showFileButton().isEnabled());
    fired.clear();
    // The button is disabled at this point, and the direct call shows that the handler also
    // refuses an empty list instead of passing it on.
    sheet.view.showFileButton().onClick();
    EXPECT_TRUE (fired.isEmpty()) << "no files, nothing to show";

    // The sheet keeps a copy: later changes of the owner's row do not reach it.
    row.name = "Changed";
    EXPECT_EQ (sheet.view.shownPlugin()->name, "Lush");
}

// Three widths cover the three layouts: all buttons on one row, a row that wraps, and buttons
// stacked because even one fills the width.
TEST (PluginSheetView, ButtonsWrapInANarrowSheetAndACutToTheInnerWidth)
{
    const auto row = pluginRow (1);
    Sheet wide (900);
    wide.view.setPlugin (&row, false);
    const auto& find = wide.view.findClipsButton();
    const auto& exportList = wide.view.exportListButton();
    const auto& show = wide.view.showFileButton();
    EXPECT_EQ (find.getY(), exportList.getY());
    EXPECT_EQ (exportList.getY(), show.getY());
    EXPECT_EQ (exportList.getX(), find.getRight() + 8);
    // The sum is 96: the top margin of 12, then blocks of 50 and 18, with a gap of 8 after each. A
    // change to the height of either block moves the buttons and has to be made here too.
    EXPECT_EQ (find.getY(), 12 + 50 + 8 + 18 + 8);
    EXPECT_EQ (find.getHeight(), 24);

    Sheet narrow (260);
    narrow.view.setPlugin (&row, false);
    const int inner = 260 - 24;
    const auto& nFind = narrow.view.findClipsButton();
    const auto& nExport = narrow.view.exportListButton();
    const auto& nShow = narrow.view.showFileButton();
    EXPECT_EQ (nExport.getX(), 12);
    // A new row starts 32 lower, the button height of 24 plus the gap of 8, and begins again at
    // the left margin of 12.
    EXPECT_EQ (nExport.getY(), nFind.getY() + 32);
    EXPECT_LE (nFind.getWidth(), inner);

    Sheet tiny (120);
    tiny.view.setPlugin (&row, false);
    // The label would need more than the 96 px left between the margins, so the button gives way
    // instead of running out of the sheet. With it filling the row, the other two each get their
    // own.
    EXPECT_EQ (tiny.view.findClipsButton().getWidth(), 120 - 24) << "cut to the inner width";
    EXPECT_EQ (tiny.view.exportListButton().getY(), tiny.view.findClipsButton().getY() + 32);
    EXPECT_EQ (tiny.view.showFileButton().getY(), tiny.view.exportListButton().getY() + 32);
    // The tab row starts 8 below the last button row (no notice for an installed plugin).
    EXPECT_EQ (tiny.view.tabs().getY(), tiny.view.showFileButton().getBottom() + 8);
    // The list starts 34 below the top of the tabs, so both move together when a further button
    // row or a notice pushes the tabs down.
    EXPECT_EQ (tiny.view.listBounds().getY(), tiny.view.tabs().getY() + 34);
    (void) nShow;
}

TEST (PluginSheetView, TheCollapseButtonHidesWithoutTracksAndTheTabNamesTheUses)
{
    Sheet sheet;
    auto row = pluginRow (1);
    // Five uses against the three projects of the base row show that the tab goes by the uses.
    row.uses.resize (5);
    sheet.view.setPlugin (&row, false);
    EXPECT_EQ (sheet.view.tabs().tabAt (0)->getName(), "Projects (5)");
    EXPECT_FALSE (sheet.view.collapseAllButton().isVisible()) << "the list holds no track";
    const auto& collapse = sheet.view.collapseAllButton();
    // The button is hidden but still has its place. The tabs end 8 before it even now, so they
    // don't jump when tracks arrive and the button appears.
    EXPECT_EQ (collapse.getRight(), 520 - 12);
    EXPECT_EQ (sheet.view.tabs().getRight(), collapse.getX() - 8);
    EXPECT_EQ (collapse.getY(), sheet.view.tabs().getY() + 5);
}

// Makes a project whose tracks get ids from the project's own: project 2 has tracks 20 and 21.
// That keeps ids apart between projects for up to ten tracks each. The tracks are named "Track 0"
// and so on, so that the searches below match by title.
SoundProjectRow soundProject (std::int64_t id, const juce::String& title, int tracks)
{
    SoundProjectRow row;
    row.projectId = id;
    row.title = title;
    row.dawName = "Ableton Live 11";
    row.sourceFormat = "ableton";
    for (int i = 0; i < tracks; ++i)
    {
        SoundTrackRow track;
        track.trackId = id * 10 + i;
        track.name = "Track " + juce::String (i);
        track.matched = true;
        track.previewKind = 1;
        row.tracks.push_back (track);
    }
    return row;
}

// Puts the text in the field and then calls the change callback by hand, as typing would. The
// order matters: a handler that reads the field instead of its argument sees the same text.
void typeSearch (PluginSoundListView& list, const juce::String& text)
{
    list.searchField().setText (text);
    list.searchField().onTextChanged (text);
}

TEST (PluginSheetView, TheTabCountsShownProjectsWhileSearchingAndTheCollapseButtonFollowsTheList)
{
    Sheet sheet;
    auto row = pluginRow (1);
    row.uses.resize (5);
    sheet.view.setPlugin (&row, false);
    // The number of projects equals the five uses of the row, so the total in "2 of 5" is the same
    // whichever of the two it is taken from. "Alp" matches Alpha and Alpine, while "zzz" matches
    // nothing.
    sheet.view.soundList.setProjects ({ soundProject (1, "Alpha", 1), soundProject (2, "Alpine", 2), soundProject (3, "Beta", 1),
                                        soundProject (4, "Gamma", 1), soundProject (5, "Delta", 1) });
    auto& collapse = sheet.view.collapseAllButton();
    EXPECT_TRUE (collapse.isVisible());
    EXPECT_TRUE (collapse.isEnabled());
    EXPECT_EQ (collapse.getButtonText(), "Collapse all") << "sections start open";

    typeSearch (sheet.view.soundList, "Alp");
    EXPECT_EQ (sheet.view.tabs().tabAt (0)->getName(), "Projects (2 of 5)");
    typeSearch (sheet.view.soundList, "zzz");
    EXPECT_EQ (sheet.view.tabs().tabAt (0)->getName(), "Projects (0 of 5)");
    EXPECT_TRUE (collapse.isVisible()) << "the list still holds tracks";
    // Visibility follows the tracks the list holds, and being enabled follows the projects the
    // search leaves. Hiding the button here would make the tab row change with each letter typed.
    EXPECT_FALSE (collapse.isEnabled()) << "but shows no project";
    typeSearch (sheet.view.soundList, "  ");
    EXPECT_EQ (sheet.view.tabs().tabAt (0)->getName(), "Projects (5)") << "white space is no search";

    // The toggle closes every section and the button offers to open them again.
    collapse.onClick();
    EXPECT_FALSE (sheet.view.soundList.allExpanded());
    EXPECT_EQ (collapse.getButtonText(), "Expand all");
    collapse.onClick();
    EXPECT_TRUE (sheet.view.soundList.allExpanded());
    EXPECT_EQ (collapse.getButtonText(), "Collapse all");

    // Projects without tracks leave nothing to collapse.
    sheet.view.soundList.setProjects ({ soundProject (1, "Alpha", 0) });
    EXPECT_FALSE (collapse.isVisible());
}

TEST (PluginSheetView, TheSearchEventsOfTheListReachTheSheetsOwner)
{
    Sheet sheet;
    const auto row = pluginRow (1);
    sheet.view.setPlugin (&row, false);
    juce::StringArray heard;
    sheet.view.onSearchCommitted = [&] (const juce::String& text) { heard.add ("commit " + text); };
    sheet.view.onClearRecentSearches = [&] { heard.add ("clear"); };
    // The list's own callbacks are called here in place of a user. The sheet has taken them over
    // and passes them on to its owner.
    sheet.view.soundList.onSearchCommitted ("bass");
    sheet.view.soundList.onClearRecentSearches();
    EXPECT_EQ (heard, (juce::StringArray { "commit bass", "clear" }));
    // An owner may leave these unset. Calling an empty std::function throws, so the sheet has to
    // check before it passes an event on, and the count must stay at two.
    sheet.view.onSearchCommitted = nullptr;
    sheet.view.onClearRecentSearches = nullptr;
    sheet.view.soundList.onSearchCommitted ("bass");
    sheet.view.soundList.onClearRecentSearches();
    EXPECT_EQ (heard.size(), 2);
}

TEST (PluginSheetView, TheHeaderDropsWhatDoesNotFit)
{
    auto row = pluginRow (3);
    // Four formats and a long maker name fill the detail row. At a width of 700 there is still
    // room for the red status, at 260 there is not, so the colour tells whether the status was
    // drawn.
    row.formats = { "VST3", "VST2", "CLAP", "AU" };
    row.vendor = "A maker with a rather long name";
    Sheet wide (700);
    wide.view.setPlugin (&row, false);
    const auto wideShot = wide.shot ("header-wide");
    EXPECT_GT (pixels::countNear (wideShot, red, wide.view.headerBounds().withTrimmedTop (28), 40), 0);
    // Narrow: the badges stop early and the install status is skipped too.
    Sheet narrow (260);
    narrow.view.setPlugin (&row, false);
    const auto narrowShot = narrow.shot ("header-narrow");
    EXPECT_EQ (pixels::countNear (narrowShot, red, narrow.view.headerBounds().withTrimmedTop (28), 40), 0);
}

TEST (PluginSheetView, TheTypeIsTheRoleAndTheCategoryOrTheRoleAlone)
{
    // The separator is a middle dot written as UTF-8 bytes with a space on both sides.
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    const struct
    {
        bool instrument, effect;
        const char* category;
        juce::String type;
    } cases[] = {
        {true, false, "synthesizer", "Instrument" + dot + "Synthesizer"},
        {true, false, "no such kind", "Instrument"},
        {false, true, "", "Effect"},
        {false, true, "reverb", "Effect" + dot + "Reverb"},
        {false, false, "synthesizer", ""}, // a category without a role is not shown
        // A role the plugin's own kind contradicts (a synthesizer read as an effect) is left out.
        {false, true, "synthesizer", "Synthesizer"},
        {true, false, "reverb", "Reverb"},
        {true, true, "synthesizer", "Instrument" + dot + "Synthesizer"},
    };
    for (const auto& c : cases)
    {
        auto row = pluginRow (1);
        // The role the plugin itself declares isn't set here, so the result rests on the projects'
        // use and the category.
        row.usedAsInstrument = c.instrument;
        row.usedAsEffect = c.effect;
        row.category = c.category;
        EXPECT_EQ (PluginSheetView::typeText (row), c.type) << c.instrument << c.effect << " " << c.category;
    }
}

TEST (PluginSheetView, TheRoleIsWhatTheInstalledPluginSaysBeforeHowAProjectUsedIt)
{
    // A project lists an effect in the instrument role: the header follows the plugin.
    auto row = pluginRow (1);
    row.category = "reverb";
    row.usedAsInstrument = true;
    row.usedAsEffect = false;
    // Role 2 is an effect by the plugin's own word and outweighs the instrument slot set above, so
    // the text agrees with the reverb category and both parts are shown.
    row.installedRole = 2;
    EXPECT_EQ (PluginSheetView::typeText (row), juce::String::fromUTF8 ("Effect \xc2\xb7 Reverb"));
    row.usedAsInstrument = false;
    row.usedAsEffect = true;
    row.installedRole = 1;
    // Asks for the role alone, since the category is still reverb and the type text would weigh
    // the two against each other.
    EXPECT_EQ (PluginSheetView::roleText (row), "Instrument");
    row.installedRole = 0;
    // With 0 the plugin has said nothing, and the use as an effect set above decides.
    EXPECT_EQ (PluginSheetView::roleText (row), "Effect") << "not known: the projects' use";
    // A plugin that declares itself neither is neither, whatever slot a project put it in.
    row.category = {};
    // Role 3 is an answer of its own and differs from 0: it doesn't fall back to the projects'
    // use. The loop swaps the two uses to show that neither changes the text.
    row.installedRole = 3;
    for (const bool instrument : {true, false})
    {
        row.usedAsInstrument = instrument;
        row.usedAsEffect = ! instrument;
        EXPECT_EQ (PluginSheetView::typeText (row), "Neither instrument nor effect") << instrument;
    }
}

} // namespace
} // namespace sarnik
