// The locate box of a missing sample: its texts and blocks for each state of
// the search, the selection that a new result clears, and when its close is
// reported.

#include "App/ProjectView/LocateBoxState.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// One flag sets both fields, so a box with sample folders starts out searching and one without
// them does not.
LocateRequest request (bool folders)
{
    LocateRequest r;
    r.sampleName = "Kick.wav";
    r.expectedPath = "/old/Kick.wav";
    r.searching = folders;
    r.hasSampleFolders = folders;
    return r;
}

// The names are all the same, as in a search by file name, and only the folders differ.
std::vector<LocateCandidate> candidates (int count)
{
    std::vector<LocateCandidate> list;
    for (int i = 0; i < count; ++i)
        list.push_back ({"Kick.wav", "/samples/" + juce::String (i), "1 KB", "today"});
    return list;
}
} // namespace

TEST (LocateBoxState, textsAndBlocksFollowTheSearch)
{
    struct Case
    {
        const char* what;
        bool folders;
        std::optional<int> found; // none while the search runs
        bool unreadable;
        const char* infoEnd;
        const char* hint;
        bool offers;
        // The list is 36 px for each row up to six rows, so nine rows give 216. The state texts
        // without rows take 86, except that a running search takes 36.
        int listHeight;
        // The info starts at 34, its height is 20 and a gap of 10 follows, which gives 64. The
        // line about unreadable folders moves the list down by another 38, to 102.
        int listY;
    };
    const Case cases[] = {
        {"no sample folders", false, std::nullopt, false, ".",
         "Tip: add your sample folders in Settings > Samples, and Sarnik will find many samples by itself.", false, 86, 64},
        {"searching", true, std::nullopt, false, ".", "You can also drag a file from Finder onto the row.", true, 36, 64},
        {"nothing found", true, 0, false, ". No file with this name is in your sample folders.",
         "Sarnik will then look in the same folder for the other missing samples of this project.", false, 86, 64},
        {"one found", true, 1, false, ". 1 file with this name is in your sample folders. Listen and check it.",
         "You can also drag a file from Finder onto the row.", true, 36, 64},
        {"nine found, some folders unreadable", true, 9, true,
         ". 9 files with this name are in your sample folders. Listen and pick the right one.",
         "You can also drag a file from Finder onto the row.", true, 216, 102},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LocateBoxState box (request (c.folders));
        // Without a result the box keeps the state it was built with, either searching or without
        // folders.
        if (c.found.has_value())
            box.setCandidates (candidates (*c.found), c.unreadable);
        EXPECT_EQ (box.title(), "Locate Kick.wav");
        // The path is a part of its own between the two pieces of text, and the last part carries
        // the result of the search.
        EXPECT_EQ (box.infoParts(), (juce::StringArray {"The project expects it at ", "/old/Kick.wav", c.infoEnd}));
        EXPECT_EQ (box.hint(), c.hint);
        EXPECT_EQ (box.offersCandidates(), c.offers);
        EXPECT_EQ (box.showsUnreadableLine(), c.unreadable);
        // Six rows fit, so scrolling starts with the seventh.
        EXPECT_EQ (box.listScrolls(), c.found.value_or (0) > 6);
        // The measured heights of the notice and the info text go in here, and 0 means there is no
        // notice.
        const auto l = box.layout (0, 20);
        EXPECT_EQ (l.infoY, 34);
        EXPECT_EQ (l.unreadableY, c.unreadable ? 64 : 0);
        EXPECT_EQ (l.listY, c.listY);
        EXPECT_EQ (l.listHeight, c.listHeight);
        // For one found file this is 64 + 36 + 21 = 121, and the whole box is then 157 high.
        EXPECT_EQ (l.bottomRowY, c.listY + c.listHeight + 21);
        EXPECT_EQ (l.height, l.bottomRowY + 36);
    }

    // A notice moves everything below it down by its height and 4 px.
    auto withNotice = request (false);
    withNotice.notice = "Your choice was at /gone/Kick.wav, the file is no longer there.";
    // With an info height of 0 the gap below the info goes too, so the list starts at 53, the same
    // place as the info: 34 + 15 + 4.
    const auto l = LocateBoxState (withNotice).layout (15, 0);
    EXPECT_EQ (l.noticeY, 34);
    EXPECT_EQ (l.infoY, 53);
    EXPECT_EQ (l.listY, 53);
}

TEST (LocateBoxState, aNewResultClearsTheSelectionAndOnlyAChoiceSilencesTheClose)
{
    LocateBoxState box (request (true));
    // An attempt without a selection gives nothing and must not count as a choice, so the close is
    // still reported further down.
    EXPECT_FALSE (box.useFile().has_value());
    box.setCandidates (candidates (3), false);
    // Three candidates have rows 0 to 2, so row 5 selects nothing.
    box.select (5);
    EXPECT_EQ (box.selectedRow(), -1);
    EXPECT_FALSE (box.canUseFile());
    box.select (2);
    // Listening to one row while another is selected is allowed, so the two are kept apart.
    box.setPlayingRow (1);
    EXPECT_TRUE (box.isSelected (2));
    EXPECT_TRUE (box.isPlaying (1));
    EXPECT_FALSE (box.isPlaying (2));

    // Row 2 no longer exists in the shorter list, and a kept index would point past its end.
    box.setCandidates (candidates (2), false);
    EXPECT_EQ (box.selectedRow(), -1);
    EXPECT_FALSE (box.canUseFile());
    EXPECT_TRUE (box.reportsClose());

    box.select (1);
    // A successful choice returns the row and from then on silences the report of the close.
    EXPECT_EQ (box.useFile(), std::optional<int> (1));
    EXPECT_FALSE (box.reportsClose());

    LocateBoxState chosen (request (false));
    // Choosing a file by hand needs no candidates and silences the close in the same way.
    chosen.chooseFile();
    EXPECT_FALSE (chosen.reportsClose());
}

TEST (LocateBoxState, listenButtonAndFolderCutAtTheFront)
{
    // In a row 36 px high the button takes y from 3 up to but not including 33, and x 34 is
    // already past its right edge.
    EXPECT_TRUE (LocateBoxState::hitsListenButton (10, 3, 36));
    EXPECT_TRUE (LocateBoxState::hitsListenButton (33, 32, 36));
    EXPECT_FALSE (LocateBoxState::hitsListenButton (34, 10, 36));
    EXPECT_FALSE (LocateBoxState::hitsListenButton (3, 10, 36));
    EXPECT_FALSE (LocateBoxState::hitsListenButton (10, 33, 36));

    // Makes the expected cuts countable: a width of 7 holds the dots as one character and the six
    // of "/kicks".
    const auto width = [] (const juce::String& s) { return (float) s.length(); }; // one unit per character
    const auto dots = juce::String::fromUTF8 ("\xe2\x80\xa6");
    EXPECT_EQ (frontCutText ("/a/b", 4.0f, width), "/a/b");
    EXPECT_EQ (frontCutText ("/samples/drums/kicks", 7.0f, width), dots + "/kicks");
    EXPECT_EQ (frontCutText ("/samples", 1.0f, width), dots);
    // Not even the dots fit, so nothing is drawn rather than something too wide.
    EXPECT_EQ (frontCutText ("/samples", 0.5f, width), "");
}
