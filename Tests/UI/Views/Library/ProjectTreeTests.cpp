// The project tree: its items and layout, the item keys and the keyboard's
// current item, clicks with and without modifiers, the dragging of groups, names
// that differ only at their end or in their middle in a narrow tree, and a Polish
// heading that fits or is whole in its tooltip.

#include "UI/Views/Library/ProjectTree.h"

#include "App/Shell/UiLanguage.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sarnik
{
namespace
{
// Names follow from keys, so row ("2") is found in the tree under the label "Song 2". Tests that
// need another name change it afterwards.
ProjectRow row (const juce::String& key, bool favourite = false, bool removed = false, std::int64_t opened = 0)
{
    ProjectRow r;
    r.key = key;
    r.name = "Song " + key;
    r.format = "ableton";
    r.favorite = favourite;
    r.removed = removed;
    r.lastOpenedAt = opened;
    return r;
}

// Keeps the order on screen and includes headings and hints, so one comparison checks which items
// exist and where they stand.
juce::StringArray labels (const ProjectTree& tree)
{
    juce::StringArray all;
    for (const auto& item : tree.items())
        all.add (item.label);
    return all;
}

// Puts every callback it hooks into one log, so a test can check what was reported and also in
// which order across different callbacks. The lambdas hold this object's address: it must not be
// copied or moved, and the tree must not report anything after it is gone. Tests declare it after
// the tree and use both to the end.
struct Events
{
    explicit Events (ProjectTree& tree)
    {
        tree.onProjectSelected = [this] (const juce::String& k) { log.add ("project " + k); };
        tree.onShowAll = [this] { log.add ("all"); };
        tree.onGroupSelected = [this] (const juce::String& k) { log.add ("group " + k); };
        tree.onGroupToggled = [this] (const juce::String& k) { log.add ("toggle " + k); };
        tree.onGroupOrderChanged = [this] (const std::vector<juce::String>& order)
        {
            juce::StringArray keys;
            for (const auto& k : order)
                keys.add (k);
            log.add ("order " + keys.joinIntoString (","));
        };
        tree.onRemovedSelected = [this] { log.add ("removed"); };
        tree.onRemovedProjectSelected = [this] (const juce::String& k) { log.add ("removed project " + k); };
        tree.onFolderSelected = [this] (const juce::String& p) { log.add ("folder " + p); };
        tree.onFolderToggled = [this] (const juce::String& p) { log.add ("folder toggle " + p); };
        tree.onFavoriteChanged = [this] (const juce::String& k, bool on) { log.add ("star " + k + (on ? " on" : " off")); };
        // The menu's position is dropped. Outside a folder the path is empty, so the entry ends in
        // "in " with a trailing space.
        tree.onProjectContextMenu = [this] (const std::vector<juce::String>& keys, const juce::String& folder, juce::Point<int>)
        {
            juce::StringArray all;
            for (const auto& k : keys)
                all.add (k);
            log.add ("menu " + all.joinIntoString (",") + " in " + folder);
        };
        tree.onProjectNavigated = [this] (const juce::String& k) { log.add ("navigated " + k); };
    }
    juce::StringArray log;
};

// Returns the first match from the given index on, or -1. A project can stand in several groups
// under the same label, so this finds only its topmost place.
int indexOf (const ProjectTree& tree, const juce::String& label, int from = 0)
{
    for (int i = from; i < (int) tree.items().size(); ++i)
        if (tree.items()[(size_t) i].label == label)
            return i;
    return -1;
}

// Gives the vertical middle of an item. The default x of 100 lies on the row's text, clear of the
// left edge and of the star at the right end; tests pass another x to hit those. The index must be
// valid.
juce::Point<int> pointOn (const ProjectTree& tree, int index, int x = 100)
{
    const auto& item = tree.items()[(size_t) index];
    return {x, item.y + item.height / 2};
}
} // namespace

TEST (ProjectTree, AnEmptyLibraryShowsAllProjectsAndTheFavouritesHint)
{
    ProjectTree tree;
    tree.setSize (250, 600);
    // The lists are, in order: all projects, recent, favourites, folders, imported earlier and
    // removed. Then come the selected group, the total count, the open groups and the filtered
    // count, where -1 means no filter, so the count reads "0" and not "0 of 0".
    tree.setItems ({}, {}, {}, {}, {}, {}, "all", 0, {"favorites"}, -1);
    // Recent and the folders have no rows and get no heading, while the favourites keep theirs
    // and, being open, show the hint.
    ASSERT_EQ (tree.items().size(), 3u);
    EXPECT_EQ (labels (tree), (juce::StringArray{"All projects", "Favorites", "Click the star next to a project to keep it here."}));
    EXPECT_EQ (tree.items()[0].countText, "0");
    EXPECT_EQ (tree.items()[0].y, 10);
    EXPECT_EQ (tree.items()[1].y, 10 + 30 + 8) << "later headers have 8 px more above them";
    EXPECT_EQ (tree.items()[2].height, 38);
    EXPECT_TRUE (tree.items()[2].isHint);
    EXPECT_EQ (tree.itemAt (pointOn (tree, 2)), -1) << "the hint is no item to click";
}

TEST (ProjectTree, ItemsFollowTheGroupOrderAndTheFoldersTheirRules)
{
    ProjectTree tree;
    tree.setSize (250, 800);
    // The order is cleaned up: the second "folders" and the unknown "x" are dropped, and the
    // groups not named follow in their usual order.
    tree.setGroupOrder ({"folders", "folders", "x"});
    EXPECT_EQ (tree.groupOrder(), (juce::StringArray{"folders", "all", "recent", "favorites"}));
    ProjectTreeFolder one;
    one.path = "/music/One";
    one.rows = {row ("1")};
    one.showAsProject = true;
    // Noon keeps the calendar date the same in time zones less than twelve hours either way, so
    // the text expected below does not depend on where the test runs.
    one.readTime = 1699963200000; // noon of 14 November 2023, UTC
    ProjectTreeFolder open;
    open.path = "/music/Open";
    open.expanded = true;
    open.rows = {row ("2"), row ("3")};
    ProjectTreeFolder gone;
    // Not even the first part of this path exists, which is what makes the label say "drive
    // missing" and not "folder missing".
    gone.path = "/no/such/place/Old";
    gone.missing = true;
    // Song 2 appears three times: in its open folder, under all projects and under recent.
    // "Imported earlier" and "Removed" come after the four groups that can be ordered, and show
    // their rows although the list of open groups does not name them.
    tree.setItems ({row ("1"), row ("2")}, {row ("2", false, false, 5)}, {}, {one, open, gone}, {row ("9")}, {row ("8", false, true)},
                   "all", 40, {"all", "recent", "favorites", "folders"}, 12);
    EXPECT_EQ (labels (tree), (juce::StringArray{"Imported folders", "Song 1", "Open", "Song 2", "Song 3", "Old (drive missing)",
                                                 "All projects", "Song 1", "Song 2", "Recent", "Song 2", "Favorites",
                                                 "Click the star next to a project to keep it here.", "Imported earlier",
                                                 "Song 9", "Removed", "Song 8"}));
    const auto& shown = tree.items()[1];
    EXPECT_EQ (shown.groupKey, "/music/One") << "a one-project folder shows as its project";
    EXPECT_EQ (shown.countText, "read 14 Nov 2023") << "the date in the interface language";
    // Depth counts the levels below a heading: a folder's own row is 1, a project inside an open
    // folder is 2. The folder shown as its project takes the folder's place and so its depth.
    EXPECT_EQ (shown.depth, 1);
    EXPECT_TRUE (tree.items()[3].inFolder);
    EXPECT_EQ (tree.items()[3].depth, 2);
    EXPECT_EQ (tree.items()[6].countText, "12 of 40");
    // The prefix keeps kinds apart, so a folder and a project can never share a key. A project's
    // key does not name its group, so copies of one project cannot be told apart by key alone.
    EXPECT_EQ (ProjectTree::itemKey (tree.items()[2]), "folder:/music/Open");
    EXPECT_EQ (ProjectTree::itemKey (tree.items()[6]), "root:all");
    EXPECT_EQ (ProjectTree::itemKey (tree.items()[15]), "removed:removed");
    EXPECT_EQ (ProjectTree::itemKey (tree.items()[16]), "project:8");
}

TEST (ProjectTree, ThePolishHeadingOfTheImportedFoldersFitsBesideNoCountAndIsWholeInItsTooltipWhenCut)
{
    // The language is shared by the whole test program. Resetting it in the destructor also covers
    // a failed ASSERT, which leaves the test at once; otherwise later tests would look for English
    // labels in a Polish tree.
    struct Polish
    {
        Polish() { applyUiLanguage ("pl", "en"); }
        ~Polish() { applyUiLanguage ("en", "en"); }
    } polish;
    ProjectTreeFolder folder;
    folder.path = "/music/Live sets";
    folder.rows = {row ("1")};
    const auto heading = TRANS ("Imported folders").toUpperCase();
    ASSERT_EQ (heading, juce::String ("ZAIMPORTOWANE FOLDERY"));
    for (const int width : {230, 160})
    {
        SCOPED_TRACE (width);
        ProjectTree tree;
        tree.setSize (width, 400);
        tree.setItems ({row ("1")}, {}, {}, {folder}, {}, {}, "all", 1, {}, 1);
        // Searched by group key, because the label is translated here and indexOf would need the
        // Polish text.
        const auto found = std::find_if (tree.items().begin(), tree.items().end(),
                                         [] (const ProjectTreeItem& i) { return i.isGroup && i.groupKey == "folders"; });
        ASSERT_NE (found, tree.items().end());
        const auto& item = *found;
        // A heading without a count keeps the count's room for its text.
        const auto room = tree.textBounds (item).getWidth();
        // 230 px leave 230 - 56 = 174 px for the text, and 160 px leave 104 px.
        EXPECT_EQ (room, width - 34 - 22);
        // The heading counts as whole if it fits at 90 % of its natural width. With 174 px of room
        // it may thus be up to about 193 px wide, with 104 px only about 115 px.
        const bool fits = ProjectTree::headingFont (heading, room).getStringWidthFloat (heading) * 0.9f <= (float) room;
        EXPECT_EQ (fits, width == 230) << "whole in a tree of 230 px, cut in the narrowest";
        const auto point = tree.textBounds (item).getCentre();
        // The tooltip is there only when something was cut; a heading that fits gives an empty
        // string.
        EXPECT_EQ (tree.tooltipAt (point), fits ? juce::String() : heading);
        snapshotSaved (tree, "tree-imported-folders-pl-" + juce::String (width));
    }
}

// The items are 0 all projects, 1 Song 1, 2 Song 2, 3 the favourites' heading and 4 Song 2 again.
// Starting with no current item, the first move lands on 0 whatever its direction, and four moves
// down reach 4, passing over the heading as a stop of its own.
TEST (ProjectTree, TheKeyboardSkipsTheHintAndStaysNearTheLastOccurrence)
{
    ProjectTree tree;
    tree.setSize (250, 800);
    Events events (tree);
    tree.setItems ({row ("1"), row ("2", true)}, {}, {row ("2", true)}, {}, {}, {}, "all", 0, {"all", "favorites"}, -1);
    EXPECT_TRUE (tree.moveSelection (-1)) << "no current item: the first";
    EXPECT_EQ (tree.currentItemIndex(), 0);
    EXPECT_EQ (events.log, (juce::StringArray{"group all"}));
    // A move that cannot go further returns false and leaves the current item where it is.
    EXPECT_FALSE (tree.moveSelection (-1)) << "at the first row";
    tree.moveSelection (1);
    tree.moveSelection (1);
    EXPECT_EQ (tree.currentKey(), "2");
    tree.moveSelection (1);
    tree.moveSelection (1);
    EXPECT_EQ (tree.currentItemIndex(), 4) << "the favourites' copy of project 2";
    // Setting the items again builds a new list, so the current item has to be found again by its
    // key. Project 2 stands at 2 and at 4; taking the first match would make the keyboard jump up
    // to 2 after each refresh.
    tree.setItems ({row ("1"), row ("2", true)}, {}, {row ("2", true)}, {}, {}, {}, "all", 0, {"all", "favorites"}, -1);
    EXPECT_EQ (tree.currentItemIndex(), 4) << "the occurrence nearest the last current index";
    EXPECT_FALSE (tree.moveSelection (1)) << "the last row";
    // Moving onto a project is reported as navigation, apart from the "project" report of a click,
    // while moving onto a heading reports the group.
    EXPECT_TRUE (events.log.contains ("navigated 2"));
}

// Each click builds on the selection left by the one before, so the steps cannot be reordered. The
// second argument of handleClick marks a right click.
TEST (ProjectTree, ClicksChooseStarAndSelectByModifiers)
{
    ProjectTree tree;
    tree.setSize (250, 800);
    Events events (tree);
    tree.setItems ({row ("1"), row ("2"), row ("3")}, {}, {}, {}, {}, {row ("8", false, true)}, "all", 0, {"all"}, -1);
    const auto none = juce::ModifierKeys();
    tree.handleClick (pointOn (tree, 1), false, {}, none);
    EXPECT_EQ (events.log.joinIntoString ("|"), "project 1");
    // The plain click on row 1 set the start of the range; shift fills it up to row 3. Ctrl then
    // takes the single row 2 out and leaves a selection with a gap.
    tree.handleClick (pointOn (tree, 3), false, {}, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (tree.getSelectedKeys(), (std::vector<juce::String>{"1", "2", "3"}));
    tree.handleClick (pointOn (tree, 2), false, {}, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (tree.getSelectedKeys(), (std::vector<juce::String>{"1", "3"}));
    events.log.clear();
    tree.handleClick (pointOn (tree, 1), true, {}, none);
    EXPECT_EQ (events.log.joinIntoString ("|"), "menu 1,3 in ") << "a right click inside a selection keeps it";

    events.log.clear();
    // 5 px from the right end is the star. Row 2 is no favourite, so the click asks for "on"; it
    // is handled before any selecting, or the selection would become just "2".
    tree.handleClick (pointOn (tree, 2, tree.rowWidth() - 5), false, {}, none);
    EXPECT_EQ (events.log.joinIntoString ("|"), "star 2 on");
    EXPECT_EQ (tree.getSelectedKeys(), (std::vector<juce::String>{"1", "3"})) << "the star leaves the selection";

    const int removed = indexOf (tree, "Song 8");
    // Ctrl would normally add to the selection, but a removed project replaces the present ones.
    tree.handleClick (pointOn (tree, removed), false, {}, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (tree.getSelectedKeys(), (std::vector<juce::String>{"8"})) << "removed and present are never mixed";

    events.log.clear();
    // One click at the left edge of the heading reports twice, first the choice of the group and
    // then its toggling. The heading "Removed" reports through a callback of its own.
    tree.handleClick (pointOn (tree, 0, 10), false, {}, none);
    tree.handleClick (pointOn (tree, indexOf (tree, "Removed")), false, {}, none);
    EXPECT_EQ (events.log.joinIntoString ("|"), "group all|toggle all|removed");
}

// The full order starts as all, recent, favorites, folders, and only recent is hidden. Dropping
// the favourites below the folders moves recent along, as it stands right before them: all,
// folders, recent, favorites. The hidden group thus keeps its neighbour when it shows up again.
TEST (ProjectTree, ADraggedGroupMovesWithTheHiddenGroupsBeforeIt)
{
    ProjectTree tree;
    tree.setSize (250, 800);
    Events events (tree);
    ProjectTreeFolder folder;
    folder.path = "/music";
    // "recent" is not shown (no recent rows); favourites go below the folders.
    tree.setItems ({row ("1")}, {}, {}, {folder}, {}, {}, "all", 0, {}, -1);
    const int favourites = indexOf (tree, "Favorites");
    const int folders = indexOf (tree, "Imported folders");
    // This refers into the tree's own list, so it holds only until the list is rebuilt. Its last
    // use, the point for the release, is worked out before mouseUp runs.
    const auto& item = tree.items()[(size_t) folders];
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto event = [&] (juce::Point<int> p)
    {
        return juce::MouseEvent (source, p.toFloat(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &tree, &tree, {}, p.toFloat(), {}, 1,
                                 true);
    };
    tree.mouseDown (event (pointOn (tree, favourites)));
    tree.mouseDrag (event (pointOn (tree, favourites) + juce::Point<int> (0, 3)));
    EXPECT_FALSE (tree.isDragging()) << "3 px is a click";
    // 4 px below the folders' heading is past its end. That group is closed, so no folder row lies
    // in between and the drop goes after it.
    tree.mouseDrag (event ({100, item.y + item.height + 4}));
    EXPECT_TRUE (tree.isDragging());
    tree.mouseUp (event ({100, item.y + item.height + 4}));
    EXPECT_EQ (events.log, (juce::StringArray{"order all,folders,recent,favorites"}));
    EXPECT_EQ (tree.groupOrder(), (juce::StringArray{"all", "folders", "recent", "favorites"}));
}

TEST (ProjectTree, AMissingFolderSaysWhetherItsDriveIsThere)
{
    const auto existing = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // Two levels are missing, but the temporary folder above them exists, so the drive counts as
    // present.
    EXPECT_EQ (missingFolderStatus (existing.getChildFile ("gone/deeper").getFullPathName()), "folder missing");
    EXPECT_EQ (missingFolderStatus ("/not-a-root-folder-here/x"), "drive missing");
    // A relative path names no root to look for and is treated like a missing drive.
    EXPECT_EQ (missingFolderStatus ("relative/path"), "drive missing");
}
TEST (ProjectTree, ProjectsWhoseNamesDifferOnlyAtTheirEndStayApartInANarrowTree)
{
    // Each tree holds one project; its row is drawn and compared with the other's.
    const auto drawn = [] (const juce::String& name, bool favourite, juce::Rectangle<int>& text)
    {
        auto project = row ("1", favourite);
        project.name = name;
        ProjectTree tree;
        tree.setSize (220, 200);
        tree.setItems ({project}, {}, {}, {}, {}, {}, "all", 1, {"all"}, -1);
        const auto index = indexOf (tree, name);
        // An ASSERT cannot be used in a lambda that returns a value, so a missing row is only
        // recorded here and jmax keeps the index from going negative.
        EXPECT_GE (index, 0);
        text = tree.textBounds (tree.items()[(size_t) juce::jmax (index, 0)]);
        juce::Image image (juce::Image::ARGB, 220, 200, true);
        juce::Graphics g (image);
        tree.paint (g);
        return image;
    };
    const juce::String stem = "Projekt Studioaufnahme Sommer 2019 Endmischung Fassung ";
    for (const bool favourite : {false, true})
    {
        juce::Rectangle<int> text;
        const auto a = drawn (stem + "A", favourite, text);
        const auto f = drawn (stem + "F", favourite, text);
        // Guards the test itself: if the name had room to be drawn whole, the two pictures would
        // differ without any shortening.
        ASSERT_LT (text.getWidth(), 200) << "the name does not fit";
        int pixels = 0;
        for (int y = text.getY(); y < text.getBottom(); ++y)
            for (int x = text.getX(); x < text.getRight(); ++x)
                pixels += a.getPixelAt (x, y) != f.getPixelAt (x, y) ? 1 : 0;
        // The names are equal up to their last letter. Cutting them at the end would draw the same
        // text twice and count 0 pixels; asking for more than 10 wants a visible difference, not a
        // stray pixel.
        EXPECT_GT (pixels, 10) << "the end of the name shows" << (favourite ? ", a favourite" : "");
    }
}

TEST (ProjectTree, NamesThatDifferAnywhereStayApartWhenShortened)
{
    // Libraries of real projects: folders alike but for a word in the middle,
    // modules alike but for the start or the end, and names that are alike at both ends.
    const std::vector<std::vector<juce::String>> lists {
        {"mixcraft_9_demo_song_project", "mixcraft_10_rock_song_project", "mixcraft_10_rock_song_project"},
        {"openDAW_example_with_audio-regions", "openDAW_example_with_note-regions"},
        {"Stereo Samples from the Amiga Trackers/Modules", "Stereo Samples from the Atari Trackers/Modules"},
        {"Chiptune Bass Collection Volume 1", "Chiptune Bass Collection Volume 2", "Chiptune Bass Collection Volume 12"},
        {"A very long common beginning of a name X and a very long common end of a name",
         "A very long common beginning of a name Y and a very long common end of a name"},
        {"Song", "Song (old)", "Song (old) 2"},
    };
    const auto font = uiFont (12.0f, false);
    for (const auto& names : lists)
    {
        // For each name this tells how much of its start and end it has in common with others in
        // the list, so that shortening can cut there and keep the part that differs.
        const auto shared = sharedNameEnds (names);
        ASSERT_EQ (shared.size(), names.size());
        // Many widths are tried because a clash may show at only a few of them. The hard pairs are
        // those where one name begins another, such as "Volume 1" and "Volume 12": the shorter has
        // no text of its own that the longer lacks.
        for (int width = 30; width <= 400; width += 7)
            for (std::size_t i = 0; i < names.size(); ++i)
                for (std::size_t j = i + 1; j < names.size(); ++j)
                {
                    const auto a = shortenKeepingDifference (names[i], shared[i], font, width);
                    const auto b = shortenKeepingDifference (names[j], shared[j], font, width);
                    // One list holds the same name twice; such names have no difference to keep
                    // and must be shortened alike.
                    if (names[i] == names[j])
                        EXPECT_EQ (a, b);
                    else
                        EXPECT_NE (a, b) << names[i] << " | " << names[j] << " at " << width << " px";
                }
        // What fits stays whole; a cut name fits its width unless only the difference is left.
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            EXPECT_EQ (shortenKeepingDifference (names[i], shared[i], font, 2000), names[i]);
            const auto cut = shortenKeepingDifference (names[i], shared[i], font, 120);
            // 0x2026 is the ellipsis. A cut name that starts with it may have been reduced to its
            // differing part, which is kept even when it is wider than the room, so the width is
            // not checked for it.
            if (cut != names[i] && cut.startsWithChar ((juce::juce_wchar) 0x2026) == false)
            {
                EXPECT_LE (font.getStringWidthFloat (cut), 120.0f) << cut;
            }
        }
    }
    // Equal names are no others: a name alone in the list shares nothing.
    const auto alone = sharedNameEnds ({"Same name", "Same name"});
    // If a name were compared with its own double, all nine characters would count as shared and
    // nothing would be left to keep.
    EXPECT_EQ (alone[0].head, 0);
    EXPECT_EQ (alone[1].tail, 0);
}

TEST (ProjectTree, FoldersAndProjectsAlikeButForOnePartReadApartInANarrowTree)
{
    // Two folders alike but for their end, and two projects alike but for their middle.
    ProjectTreeFolder one;
    one.path = "/music/Chiptune Bass Collection Volume 1";
    one.rows = {row ("1"), row ("2")};
    // The copy brings the same rows, so the two folders differ in their path alone. Both are
    // closed and show only their own names.
    ProjectTreeFolder two = one;
    two.path = "/music/Chiptune Bass Collection Volume 2";
    auto nine = row ("9");
    nine.name = "mixcraft_9_demo_song_project";
    auto ten = row ("10");
    ten.name = "mixcraft_10_rock_song_project";
    ProjectTree tree;
    tree.setSize (150, 400);
    tree.setItems ({nine, ten}, {}, {}, {one, two}, {}, {}, "all", 0, {"all", "folders"}, -1);
    juce::Image image (juce::Image::ARGB, 150, 400, true);
    {
        // The block ends the drawing before any pixel is read from the image.
        juce::Graphics g (image);
        tree.paint (g);
    }
    const auto differingPixels = [&] (const juce::String& first, const juce::String& second)
    {
        const int i = indexOf (tree, first), j = indexOf (tree, second);
        EXPECT_GE (i, 0);
        EXPECT_GE (j, 0);
        // The checks above do not stop the lambda, so it leaves before -1 is used as an index. The
        // 0 it returns also fails the comparison with 10.
        if (i < 0 || j < 0)
            return 0;
        const auto a = tree.textBounds (tree.items()[(size_t) i]);
        const auto b = tree.textBounds (tree.items()[(size_t) j]);
        // Both boxes are read at the same offsets from their own corners, which compares like with
        // like only if they are equally wide.
        EXPECT_EQ (a.getWidth(), b.getWidth());
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += image.getPixelAt (a.getX() + x, a.getY() + y) != image.getPixelAt (b.getX() + x, b.getY() + y);
        return differing;
    };
    EXPECT_GT (differingPixels ("Chiptune Bass Collection Volume 1", "Chiptune Bass Collection Volume 2"), 10);
    // Here the names share their start and their end, so keeping only one of the two ends would
    // make both rows look the same.
    EXPECT_GT (differingPixels ("mixcraft_9_demo_song_project", "mixcraft_10_rock_song_project"), 10);
}

} // namespace sarnik
