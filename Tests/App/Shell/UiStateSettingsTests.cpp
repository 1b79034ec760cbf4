// The interface state settings: the value forms and their clamps, the defaults of
// missing or bad values, and the order in which the restore reads the keys.

#include "App/Shell/UiStateSettings.h"

#include <gtest/gtest.h>

#include <map>

namespace sarnik
{
namespace
{
// An in-memory store that also logs the traffic. A missing key reads as an empty string, and its
// read is logged all the same, so the order of reads can be checked without filling in each value.
class FakeSettings : public SettingsStore
{
public:
    juce::String read (const juce::String& key) override
    {
        reads.add (key);
        const auto found = values.find (key);
        return found == values.end() ? juce::String() : found->second;
    }
    void write (const juce::String& key, const juce::String& value) override
    {
        // The write is both logged and stored, so a second restore sees what the first one wrote.
        writes.add (key + "=" + value);
        values[key] = value;
    }
    std::map<juce::String, juce::String> values;
    juce::StringArray reads, writes;
};
} // namespace

TEST (UiStateSettings, NumbersAreClampedAndAnythingElseGivesTheDefault)
{
    // Whole numbers are clamped, and anything else gives the fallback: "12px" gives 250 rather
    // than 12, and " 5" gives 1 because a leading blank is refused. Twenty digits must clamp to
    // the matching end of the range instead of overflowing, so the long negative number gives 0.
    // Leading zeros are harmless: "0300" is 300.
    const struct
    {
        const char* text;
        int lowest, highest, fallback, expected;
    } cases[] = {
        {"100", 160, 1000, 250, 160},
        {"1200", 160, 1000, 250, 1000},
        {"12px", 160, 1000, 250, 250},
        {"", 160, 1000, 250, 250},
        {"7", 0, 3, 0, 3},
        {"-1", 0, 3, 0, 0},
        {"a", 0, 3, 0, 0},
        {"2", 0, 3, 0, 2},
        {"99999999999999999999", 0, 3, 0, 3},
        {"-99999999999999999999", 0, 3, 0, 0},
        {"0300", 260, 520, 300, 300},
        {" 5", 0, 9, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ (readNumberSetting (c.text, c.lowest, c.highest, c.fallback), c.expected) << c.text;
}

TEST (UiStateSettings, SwitchesAreOnUnlessZero)
{
    // Just "0" switches off. An empty value, which a missing key gives, therefore means on, and so
    // does an unknown word such as "no".
    EXPECT_TRUE (readSwitchSetting (""));
    EXPECT_TRUE (readSwitchSetting ("1"));
    EXPECT_TRUE (readSwitchSetting ("no"));
    EXPECT_FALSE (readSwitchSetting ("0"));
}

TEST (UiStateSettings, SectionStateTakesTheFirstValidPairOfEachKey)
{
    using Set = std::set<juce::String>;
    // The result is the set of open sections; without a saved value all but "all" are open. The
    // first valid pair of a key wins, so "recent=0,recent=1" leaves recent closed. An invalid pair
    // does not use up the key: in "recent=x,recent=0" the x is skipped and the 0 counts. Unknown
    // keys and pieces without a value change nothing.
    const struct
    {
        const char* text;
        Set expected;
    } cases[] = {
        {"", {"recent", "favorites", "folders"}},
        {"recent=0,recent=1", {"favorites", "folders"}},
        {"all=2", {"recent", "favorites", "folders"}},
        {"all=1,folders=0", {"all", "recent", "favorites"}},
        {"bogus=1,recent", {"recent", "favorites", "folders"}},
        {"recent=x,recent=0", {"favorites", "folders"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (readSectionState (c.text), c.expected) << c.text;
}

TEST (UiStateSettings, ListsDropEmptyPieces)
{
    // A line of blanks counts as empty, and a CRLF leaves no carriage return on "snare".
    EXPECT_EQ (readLineList ("kick\n\n  \nsnare\r\nhat"), (juce::StringArray{"kick", "snare", "hat"}));
    EXPECT_EQ (readCommaList ("ableton,,reaper,"), (juce::StringArray{"ableton", "reaper"}));
    // The folder list is a JSON array from which just the strings are taken. Broken JSON, or an
    // object instead of an array, gives an empty set.
    EXPECT_EQ (readExpandedFolders ("[\"/a\", 3, null, \"/b\"]"), (std::set<juce::String>{"/a", "/b"}));
    EXPECT_TRUE (readExpandedFolders ("[broken").empty());
    EXPECT_TRUE (readExpandedFolders ("{\"a\":1}").empty());
}

TEST (UiStateSettings, AHostileFolderListIsRefusedWithoutHarm)
{
    // A damaged library file must not take the window down while it restores its tree.
    const auto deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    // A parser that calls itself for each bracket would need 100000 nested calls here and could
    // run out of stack.
    EXPECT_TRUE (readExpandedFolders (deep).empty());
    // The number is far too large for an integer type. It is skipped like other non-strings, and
    // the folder before it must survive.
    const auto digits = "[\"/a\", " + juce::String::repeatedString ("9", 5000) + "]";
    EXPECT_EQ (readExpandedFolders (digits), (std::set<juce::String>{"/a"}));
    EXPECT_EQ (readExpandedFolders ("[\"/M\\u00fcsik\", \"/a\"]"), (std::set<juce::String>{juce::String::fromUTF8 ("/M\xc3\xbcsik"), "/a"}));
}

TEST (UiStateSettings, AWindowPositionNeedsExactlyTwoNumbers)
{
    const struct
    {
        const char* text;
        std::optional<WindowPosition> expected;
    } cases[] = {
        {"10,-20", WindowPosition{10, -20}},
        {"1,2,3", std::nullopt},
        {"1,", std::nullopt},
        {"", std::nullopt},
        {"x,2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ (readWindowPosition (c.text), c.expected) << c.text;
}

TEST (UiStateSettings, TheStudioSortDropsChoicesTheModeDoesNotHave)
{
    // The allowed choices depend on the mode and are no simple range: mode 2 refuses "2" and "3"
    // but accepts "6", while mode 0 accepts "3" and refuses "4". A refused or unreadable choice
    // becomes 0.
    const struct
    {
        const char* text;
        int mode, expected;
    } cases[] = {{"4", 0, 0}, {"9", 0, 0}, {"3", 0, 3}, {"3", 2, 0}, {"2", 2, 0}, {"6", 2, 6}, {"z", 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ (readStudioSort (c.text, c.mode), c.expected) << c.text << " " << c.mode;
}

TEST (UiStateSettings, TheRestoreReadsInOrderAndMarksTheStatusColumnMoved)
{
    FakeSettings settings;
    // Two of the values are bad on purpose: tab "7" is clamped to 3, and the width "12px" falls
    // back to 250.
    settings.values = {{"main_tab", "7"}, {"library_tree_width", "12px"}, {"plugin_overview_status_moved", "0"}};
    const auto state = restoreUiState (settings);
    EXPECT_EQ (state.mainTab, 3);
    EXPECT_EQ (state.libraryTreeWidth, 250);
    // The state reports the flag as it was before the restore wrote 1. The caller thus sees false
    // once, and the second restore below reads the stored 1.
    EXPECT_FALSE (state.pluginStatusMoved);
    EXPECT_EQ (settings.writes, juce::StringArray ("plugin_overview_status_moved=1"));
    EXPECT_EQ (settings.reads[0], "library_section_order");
    EXPECT_EQ (settings.reads.indexOf ("main_tab"), 5);
    EXPECT_EQ (settings.reads[settings.reads.size() - 1], "last_project_uid");
    EXPECT_TRUE (restoreUiState (settings).pluginStatusMoved);

    // Assigning a new map drops the earlier values. The key for searchWhileTyping is now missing
    // and so reads as on, as does "yes".
    settings.values = {{"tooltips", "0"}, {"motionWaves", "yes"}};
    const auto options = readInterfaceOptions (settings);
    EXPECT_FALSE (options.tooltips);
    EXPECT_TRUE (options.searchWhileTyping);
    EXPECT_TRUE (options.motionWaves);
}
} // namespace sarnik
