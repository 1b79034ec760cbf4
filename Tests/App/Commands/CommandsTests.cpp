// The keyboard commands without a window: the table's ids, sections and default
// keys, key texts read and written, the rules of changing keys (refused keys,
// conflicts, replace, resets that leave a key another command took), the stored
// mapping document over a real library, and which command is active when.

#include "App/Commands/CommandActivity.h"
#include "App/Commands/CommandTable.h"
#include "App/Commands/ShortcutMap.h"

#include "Core/Database/AppConfig.h"
#include "Core/Platform/FileBrowserLabel.h"
#include "Support/OpenLibraryTest.h"

#include <gtest/gtest.h>

#include <set>

namespace sarnik
{
namespace
{
// A text that does not parse fails the calling test through EXPECT_TRUE, yet the helper still
// returns a default CommandKey so that the test runs on. When a comparison goes wrong after this
// message, the key text is the first thing to look at.
CommandKey key (const char* description)
{
    const auto parsed = parseKeyDescription (description);
    EXPECT_TRUE (parsed.has_value()) << description;
    return parsed.value_or (CommandKey{});
}

TEST (CommandTable, HoldsThirtyCommandsWithUniqueIdsAndKeysInFiveSections)
{
    const auto& table = commandTable();
    ASSERT_EQ (table.size(), 30u);
    std::set<int> ids;
    std::set<juce::String> keys;
    std::map<juce::String, int> perSection;
    for (const auto& entry : table)
    {
        // Thirty entries, no id twice and each id between 1 and 30: together these checks prove
        // that every number in the range is used exactly once.
        EXPECT_TRUE (ids.insert (entry.id).second) << entry.id;
        EXPECT_GE (entry.id, 1);
        EXPECT_LE (entry.id, 30);
        EXPECT_TRUE (commandSectionNames().contains (entry.section)) << entry.name;
        EXPECT_GE (entry.defaultKeys.size(), 1u);
        EXPECT_LE (entry.defaultKeys.size(), 2u);
        // The set spans the whole table, so a default key fails here whether two commands share it
        // or one command lists it twice.
        for (const auto& k : entry.defaultKeys)
            EXPECT_TRUE (keys.insert (keyDescription (k)).second) << keyDescription (k);
        ++perSection[entry.section];
        // Compares addresses, not contents: commandById() has to return the table's own element,
        // so commandTable() must hand out the same object on each call.
        EXPECT_EQ (commandById (entry.id), &entry);
    }
    // The expected counts add up to the whole table (3 + 14 + 8 + 3 + 2 = 30), so an entry moved
    // to another section changes two of these lines.
    EXPECT_EQ (perSection["Playback"], 3);
    EXPECT_EQ (perSection["Navigation"], 14);
    EXPECT_EQ (perSection["Project"], 8);
    EXPECT_EQ (perSection["View"], 3);
    EXPECT_EQ (perSection["App"], 2);
    // 0 and 31 are the neighbours just outside the id range; both must give null rather than the
    // nearest entry.
    EXPECT_EQ (commandById (0), nullptr);
    EXPECT_EQ (commandById (31), nullptr);
    EXPECT_EQ (commandSectionNames().joinIntoString (","), "Playback,Navigation,Project,View,App");
}

TEST (CommandTable, OrderAndDefaultKeysFollowTheTable)
{
    // The display order puts 29 after 9 and 30 after 11; the number keys follow the table.
    struct Row
    {
        // Zero-based index into commandTable(), which is not the id: with 29 and 30 moved forward,
        // the rows from id 12 to id 28 sit one place after their number, such as id 27 at position
        // 28.
        int position;
        int id;
        const char* name;
        // Several default keys are joined with "|" in the order the table holds them, so swapping
        // a command's first and second key fails the row.
        const char* keys;
    };
    const Row rows[] = {
        {0, 1, "Play / stop", "spacebar"},
        {1, 2, "Stop all", "shift + spacebar"},
        {2, 3, "Play while moving on / off", "ctrl + shift + P"},
        {8, 9, "Back to list", "escape|ctrl + cursor up"},
        {9, 29, "Select all projects", "ctrl + A"},
        {12, 30, "Plugins", "ctrl + 2"},
        {13, 12, "Filter studio", "ctrl + 3"},
        {15, 14, "Previous tab in project", "ctrl + shift + cursor left|shift + tab"},
        {16, 15, "Next tab in project", "ctrl + shift + cursor right|tab"},
        {19, 18, revealInFileBrowserText(), "ctrl + R"},
        {24, 23, "Remove from library", "ctrl + backspace"},
        {28, 27, "Settings", "ctrl + ,"},
        {29, 28, "Show keyboard shortcuts", "ctrl + K"},
    };
    for (const auto& row : rows)
    {
        // The index is not checked here, so a position must stay below the table's size; 29 is the
        // last one that thirty commands allow.
        const auto& entry = commandTable()[(size_t) row.position];
        EXPECT_EQ (entry.id, row.id);
        EXPECT_EQ (entry.name, row.name);
        juce::StringArray texts;
        for (const auto& k : entry.defaultKeys)
            texts.add (keyDescription (k));
        EXPECT_EQ (texts.joinIntoString ("|"), row.keys) << row.name;
    }
}

TEST (CommandKeys, DescriptionsReadBackInTheFrameworksWords)
{
    struct Case
    {
        const char* text;
        const char* description; // empty: not a key
        // The sum of 1 for shift, 2 for ctrl and 4 for alt: "ctrl + shift + P" gives 2 + 1 = 3 and
        // "ctrl + alt + delete" gives 2 + 4 = 6.
        int modifiers;
    };
    // Reading accepts any letter case, any order of modifiers and "control" for ctrl, while
    // writing has one fixed form. The plus sign is both separator and key, hence "ctrl + +" and
    // "+". F35 is the last function key that reads, and a modifier without a key, an unknown key
    // or an unknown modifier gives nothing.
    const Case cases[] = {
        {"ctrl + shift + P", "ctrl + shift + P", 3},
        {"Shift + Ctrl + p", "ctrl + shift + P", 3},
        {"control + alt + delete", "ctrl + alt + delete", 6},
        {"spacebar", "spacebar", 0},
        {"SHIFT + SPACEBAR", "shift + spacebar", 1},
        {"ctrl + ,", "ctrl + ,", 2},
        {"ctrl + +", "ctrl + +", 2},
        {"+", "+", 0},
        {"alt + f4", "alt + F4", 4},
        {"F35", "F35", 0},
        {"F36", "", 0},
        {"cursor up", "cursor up", 0},
        {"numpad 5", "numpad 5", 0},
        {"", "", 0},
        {"shift + ", "", 0},
        {"ctrl + banana", "", 0},
        {"hyper + A", "", 0},
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseKeyDescription (c.text);
        if (juce::String (c.description).isEmpty())
        {
            // A refused text must give no value at all; the continue then keeps the checks below
            // from reading an empty optional.
            EXPECT_FALSE (parsed.has_value()) << c.text;
            continue;
        }
        // ASSERT rather than EXPECT, because the next two lines dereference the result.
        ASSERT_TRUE (parsed.has_value()) << c.text;
        // Compared with the expected description and not with the input, since the written form is
        // normalised: "alt + f4" comes back as "alt + F4".
        EXPECT_EQ (keyDescription (*parsed), c.description) << c.text;
        EXPECT_EQ (parsed->modifiers, c.modifiers) << c.text;
    }
}

TEST (CommandKeys, KeyCapTextsShortenEscapeAndNameTheSpaceBar)
{
    // Changes one word and passes the others through, so "Esc" in the next check can only come
    // from keyText() itself.
    const auto english = [] (const juce::String& word) { return word == "spacebar" ? juce::String ("Space") : word; };
    EXPECT_EQ (keyText (key ("escape"), english), "Esc");
    EXPECT_EQ (keyText (key ("spacebar"), english), "Space");
    EXPECT_EQ (keyText (key ("ctrl + shift + cursor up"), english), "ctrl + shift + cursor up");
    EXPECT_EQ (keyText (key ("ctrl + ,"), english), "ctrl + ,");

    // Every word but the letters and "Esc" goes through the words given.
    const auto marked = [] (const juce::String& word) { return "<" + word + ">"; };
    // Each modifier and the key name go through the function one by one, and the " + " between
    // them is added outside it; otherwise the brackets would enclose the whole text.
    EXPECT_EQ (keyText (key ("shift + spacebar"), marked), "<shift> + <spacebar>");
    EXPECT_EQ (keyText (key ("ctrl + alt + cursor down"), marked), "<ctrl> + <alt> + <cursor down>");
    EXPECT_EQ (keyText (key ("shift + escape"), marked), "<shift> + Esc");
    EXPECT_EQ (keyText (key ("ctrl + P"), marked), "<ctrl> + P");
    // A function key's name is not handed to the function either, so it stays without brackets.
    EXPECT_EQ (keyText (key ("F5"), marked), "F5");
}

TEST (ShortcutRules, RefusedKeysAreTheOnesTheWindowOrSystemKeeps)
{
    struct Case
    {
        const char* key;
        bool refused;
    };
    // Modifiers decide as much as the key does. Adding shift frees "ctrl + Q" and "ctrl + alt +
    // X", but does not free "alt + F4" or "ctrl + =". F4 without alt stays available.
    const Case cases[] = {
        {"ctrl + Q", true},        {"ctrl + W", true},   {"ctrl + H", true},     {"ctrl + M", true},
        {"ctrl + 0", true},        {"ctrl + +", true},   {"ctrl + -", true},     {"ctrl + =", true},
        {"ctrl + shift + =", true}, {"alt + F4", true},  {"shift + alt + F4", true}, {"tab", true},
        {"ctrl + shift + tab", true}, {"ctrl + alt + X", true}, {"ctrl + shift + Q", false},
        {"ctrl + shift + alt + X", false}, {"ctrl + S", false}, {"F4", false},  {"spacebar", false},
        {"alt + Q", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (ShortcutMap::isRefusedKey (key (c.key)), c.refused) << c.key;
}

TEST (ShortcutRules, SetKeyAtAppendsOrReplacesAndAKeyBelongsToOneCommand)
{
    ShortcutMap map;
    // playStop starts with one key, so column 1 is just past the end of its list and the key is
    // appended.
    map.setKeyAt (command::playStop, 1, key ("ctrl + S"));
    EXPECT_EQ (map.keysOf (command::playStop), (std::vector<CommandKey>{key ("spacebar"), key ("ctrl + S")}));
    EXPECT_TRUE (map.differsFromDefaults (command::playStop));
    map.setKeyAt (command::playStop, 0, key ("ctrl + S"));
    // Replacing column 0 with the key of column 1 leaves the key once.
    EXPECT_EQ (map.keysOf (command::playStop), (std::vector<CommandKey>{key ("ctrl + S")}));
    // The replaced space bar now belongs to no command, which commandFor() reports as 0; that
    // works because no command has the id 0.
    EXPECT_EQ (map.commandFor (key ("spacebar")), 0);
    EXPECT_EQ (map.commandFor (key ("ctrl + S")), (int) command::playStop);

    // The conflict step: the holder is found, and Replace moves the key.
    EXPECT_EQ (map.commandFor (key ("shift + spacebar")), (int) command::stopAll);
    // Replace takes two calls: the key is first taken from whoever holds it, then given to its new
    // command. playStop had only this key left and ends up with none; it does not fall back to its
    // default.
    map.removeKeyEverywhere (key ("ctrl + S"));
    map.setKeyAt (command::stopAll, 1, key ("ctrl + S"));
    EXPECT_EQ (map.keysOf (command::playStop).size(), 0u);
    EXPECT_EQ (map.commandFor (key ("ctrl + S")), (int) command::stopAll);

    // Removing column 0 moves "ctrl + S" down from column 1. Column 5 does not exist, and removing
    // it changes nothing.
    map.removeKeyAt (command::stopAll, 0);
    map.removeKeyAt (command::stopAll, 5);
    EXPECT_EQ (map.keysOf (command::stopAll), (std::vector<CommandKey>{key ("ctrl + S")}));
}

TEST (ShortcutRules, ResetLeavesADefaultKeyThatAnotherCommandTook)
{
    ShortcutMap map;
    // A navigation command takes "Export"'s Ctrl+E, then the project section is reset.
    map.removeKeyEverywhere (key ("ctrl + E"));
    map.setKeyAt (command::search, 1, key ("ctrl + E"));
    // Replaces the default "ctrl + D", so the reset below has a change of its own to undo beside
    // the key that was taken away.
    map.setKeyAt (command::favourite, 0, key ("ctrl + shift + D"));
    std::vector<int> project;
    // Gathers the ids from the table as a section reset needs them; search is not among them and
    // so keeps its changed keys.
    for (const auto& entry : commandTable())
        if (entry.section == "Project")
            project.push_back (entry.id);
    ASSERT_EQ (project.size(), 8u);
    // favourite gets "ctrl + D" back because nobody else holds it. exportProject stays empty,
    // since restoring "ctrl + E" would give one key to two commands.
    map.resetCommands (project);
    EXPECT_EQ (map.keysOf (command::favourite), (std::vector<CommandKey>{key ("ctrl + D")}));
    EXPECT_TRUE (map.keysOf (command::exportProject).empty());
    EXPECT_EQ (map.commandFor (key ("ctrl + E")), (int) command::search);
    EXPECT_EQ (map.commandFor (key ("ctrl + shift + D")), 0);

    // With every command reset at once no key is held by a changed command any more, so
    // exportProject gets its default back too.
    map.resetToDefaults();
    for (const auto& entry : commandTable())
        EXPECT_FALSE (map.differsFromDefaults (entry.id)) << entry.name;
}

TEST (ShortcutRules, TheDocumentHoldsOnlyTheDifferencesAndReadsBack)
{
    ShortcutMap map;
    // Without changes the document is a bare root element.
    EXPECT_EQ (map.toXmlText(), "<KEYMAPPINGS basedOnDefaults=\"1\"/>");

    map.setKeyAt (command::playStop, 1, key ("ctrl + S"));
    // Column 1 of backToList is "ctrl + cursor up", a default key, so its removal has to be
    // written as an UNMAPPING; leaving it out would bring the key back on reading.
    map.removeKeyAt (command::backToList, 1);
    const auto text = map.toXmlText();
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("<MAPPING commandId=\"1\" description=\"Play / stop\" key=\"ctrl + S\"/>")) << text;
    EXPECT_TRUE (text.contains ("<UNMAPPING commandId=\"9\" description=\"Back to list\" key=\"ctrl + cursor up\"/>")) << text;
    // "MAPPING commandId" also occurs inside "<UNMAPPING commandId". Its first occurrence lying
    // one character after the first "<MAPPING" therefore proves that the added keys are written
    // before the removed ones.
    EXPECT_EQ (text.indexOf ("MAPPING commandId"), text.indexOf ("<MAPPING") + 1);

    ShortcutMap other;
    ASSERT_TRUE (other.restoreFromXmlText (text));
    // Compares all commands, not just the two changed ones, so a restore that disturbs other keys
    // is noticed.
    for (const auto& entry : commandTable())
        EXPECT_EQ (other.keysOf (entry.id), map.keysOf (entry.id)) << entry.name;

    // Ids are hexadecimal: command 27 is "1b".
    ASSERT_TRUE (other.restoreFromXmlText ("<KEYMAPPINGS basedOnDefaults=\"1\"><MAPPING commandId=\"1b\" key=\"F2\"/>"
                                           "<MAPPING commandId=\"99\" key=\"F3\"/><MAPPING commandId=\"1\" key=\"nonsense key\"/>"
                                           "</KEYMAPPINGS>"));
    // Restoring starts from the defaults and not from the map's present keys: settings keeps "ctrl
    // + ," and gains F2.
    EXPECT_EQ (other.keysOf (command::settings), (std::vector<CommandKey>{key ("ctrl + ,"), key ("F2")}));
    // Read as hexadecimal, "99" is 153, which no command has; the entry is skipped and the rest of
    // the document still counts.
    EXPECT_EQ (other.commandFor (key ("F3")), 0);
    // The unreadable key is skipped as well, and the "ctrl + S" from the earlier document is gone.
    EXPECT_EQ (other.keysOf (command::playStop), (std::vector<CommandKey>{key ("spacebar")}));

    for (const char* bad : {"not xml at all", "<OTHER/>", ""})
    {
        // A failed restore does not keep the old keys: F2 from the document above has disappeared
        // after the first bad text.
        EXPECT_FALSE (other.restoreFromXmlText (bad)) << bad;
        EXPECT_EQ (other.keysOf (command::settings), (std::vector<CommandKey>{key ("ctrl + ,")}));
    }
}

using ShortcutSettingsTest = test::OpenLibraryTest;

TEST_F (ShortcutSettingsTest, ChangedKeysAndTheAutoplaySwitchAreStoredAndReadBack)
{
    AppConfig settings (store);
    ShortcutMap map;
    map.setKeyAt (command::playStop, 0, key ("ctrl + S"));
    saveShortcuts (map, settings);
    setShortcutsAutoplay (settings, true);
    settle();

    // A second AppConfig over the same store, so the values have to come back through the store
    // and not out of the first object.
    AppConfig again (store);
    ShortcutMap loaded;
    // Has to exist before loadShortcuts() runs in order to catch its lines; a readable document
    // must log none.
    test::LogCapture logs;
    loadShortcuts (loaded, again);
    EXPECT_EQ (loaded.keysOf (command::playStop), (std::vector<CommandKey>{key ("ctrl + S")}));
    EXPECT_EQ (loaded.commandFor (key ("spacebar")), 0);
    EXPECT_TRUE (shortcutsAutoplay (again));
    EXPECT_EQ (logs.countStartingWith ("Shortcuts"), 0);

    setShortcutsAutoplay (again, false);
    settle();
    // Switched off is stored as an empty value, which reads back as false.
    EXPECT_EQ (AppConfig (store).read ("shortcuts_autoplay"), "");
    EXPECT_FALSE (shortcutsAutoplay (again));
}

TEST_F (ShortcutSettingsTest, AStoredTextThatIsNotXmlGivesTheDefaultsAndOneLogLine)
{
    AppConfig settings (store);
    // The text breaks off inside the MAPPING element, after a complete F9 entry; none of it may be
    // applied.
    settings.write ("shortcuts", "<KEYMAPPINGS basedOnDefaults=\"1\"><MAPPING commandId=\"1\" key=\"F9\"");
    settle();
    ShortcutMap map;
    // Changed beforehand so that the test can tell a return to the defaults from a map left
    // untouched.
    map.setKeyAt (command::zoomIn, 0, key ("F8"));
    test::LogCapture logs;
    loadShortcuts (map, settings);
    EXPECT_FALSE (map.differsFromDefaults (command::zoomIn));
    EXPECT_FALSE (map.differsFromDefaults (command::playStop));
    EXPECT_EQ (logs.countStartingWith ("Shortcuts | saved keys not readable, defaults in use"), 1);
    // Nothing is written back until a key changes.
    settle();
    // The unreadable text has to survive loading; writing the defaults back at this point would
    // destroy the user's stored keys.
    EXPECT_TRUE (AppConfig (store).read ("shortcuts").startsWith ("<KEYMAPPINGS basedOnDefaults=\"1\"><MAPPING"));
}

TEST (CommandActivity, RulesOverTheWindowState)
{
    using namespace command;
    CommandState table; // library tab, project table, nothing chosen
    // Most states are copies of an earlier one with a few fields changed, so a change to table or
    // detail carries on into the states built from it.
    CommandState detail = table;
    detail.detailVisible = true;
    detail.hasCurrentProject = true;
    CommandState arrangement = detail;
    arrangement.arrangementTab = true;
    arrangement.projectFileExists = true;
    CommandState studio;
    studio.tab = 1;
    CommandState similar = studio;
    similar.similarItemsShown = true;
    CommandState dna;
    dna.tab = 2;
    CommandState plugins;
    plugins.tab = 3;
    // Copied from arrangement, where commands such as zoomIn and openInWorkstation are active, so
    // the zeros in this column come from the blocked flag alone.
    CommandState blocked = arrangement;
    blocked.blocked = true;
    CommandState chosenRows = table;
    chosenRows.hasCurrentProject = true;
    chosenRows.selectedTableRows = 2;
    CommandState tree = chosenRows;
    // The tree has the focus but its selection is not loaded yet. This turns off
    // removeFromLibrary, while favourite and copyPath stay active.
    tree.navigationTarget = 1;
    CommandState treeLoaded = tree;
    treeLoaded.treeSelectionLoaded = true;
    CommandState exporting = chosenRows;
    exporting.exportBusy = true;
    // A current project without a selected row: enough for favourite, not for removeFromLibrary.
    CommandState rowWithoutSelection = table;
    rowWithoutSelection.hasCurrentProject = true;

    // The order ties each state to a letter position in the rows below; a state added in the
    // middle shifts every later letter.
    const std::vector<std::pair<const char*, CommandState>> states = {
        {"table", table},   {"detail", detail},         {"arrangement", arrangement}, {"studio", studio},
        {"similar", similar}, {"dna", dna},             {"plugins", plugins},       {"blocked", blocked},
        {"rows", chosenRows}, {"tree", tree},           {"treeLoaded", treeLoaded}, {"exporting", exporting},
        {"rowOnly", rowWithoutSelection},
    };
    // One letter per state above: 1 active, 0 not.
    struct Row
    {
        int id;
        // Must have one letter for each state, as it is indexed without a length check. In
        // exportProject's "1110000011101" the 0 second from the end is the exporting state.
        const char* expected;
    };
    const Row rows[] = {
        {playStop, "1111111011111"},
        {stopAll, "1111111011111"},
        {nextRow, "1111100011111"},
        {moveRight, "1111100011111"},
        {openProject, "1000000011111"},
        {selectAllProjects, "1000000011111"},
        {backToList, "0110100000000"},
        {search, "1111101011111"},
        {projectLibrary, "1111111011111"},
        {musicDna, "1111111011111"},
        {nextProjectTab, "0110000000000"},
        {favourite, "0110000011111"},
        {showInFileManager, "0010000000000"},
        {openInWorkstation, "0010000000000"},
        {exportProject, "1110000011101"},
        {readAgain, "0110000011111"},
        {copyPath, "0110000011111"},
        {removeFromLibrary, "0110000010110"},
        {zoomIn, "0010000000000"},
        {zoomToFit, "0010000000000"},
        {settings, "1111111011111"},
        {showShortcuts, "1111111011111"},
        {0, "0000000000000"},
    };
    for (const auto& row : rows)
        for (size_t i = 0; i < states.size(); ++i)
            EXPECT_EQ (isCommandActive (row.id, states[i].second), row.expected[i] == '1')
                << "command " << row.id << " in state " << states[i].first;
}
} // namespace
} // namespace sarnik
