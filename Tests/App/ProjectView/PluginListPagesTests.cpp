// A project's plugin list written as a web page and as a text file: the texts,
// the escaping of project texts, the file names, and the opening.

#include "App/ProjectView/PluginListPages.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <unistd.h>
#endif

namespace
{
using namespace sarnik;
using sarnik::test::TempFolder;

// Stands in for the system's file opener so that no application starts. It keeps each file in call
// order and reports success, which lets a test check both how often something was opened and which
// path was used.
struct RecordingOpener final : SystemOpener
{
    juce::Array<juce::File> opened;
    bool openWithSystem (const juce::File& file) override
    {
        opened.add (file);
        return true;
    }
};

// The counts are set by hand and not derived from the rows. The page test expects the tiles to
// show exactly these numbers, so a new row needs a matching change there and in the expected text
// lines.
PluginListExport sampleList()
{
    PluginListExport list;
    list.title = "Night <Drive> & \"Co\"";
    list.subtitle = "Ableton";
    list.totalCount = 3;
    list.distinctPluginCount = 2;
    list.installedCount = 1;
    list.missingCount = 1;
    // The last number of a row picks the class of its status badge in the page: 0 gives
    // "installed", 1 "not-installed" and 3 "built-in". The status text beside it is shown as it
    // stands.
    list.rows = {{"Ser<um>", "Xfer 'Records'", "VST3", "Installed", "Instrument", "Lead", 0},
                 {"Tab\there", "", "VST2", "Not installed", "Effect", "Bass & Keys", 1},
                 {"EQ Eight", "Ableton", "Ableton device", "DAW device", "Effect", "Master", 3}};
    return list;
}
} // namespace

TEST (PluginListPages, theMetaLineJoinsWhatIsThere)
{
    const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    // Empty parts must leave no separator behind. With only a sort note the line is that note
    // alone, and with a check time but no count it ends after the time, without ", found on this
    // computer".
    const struct
    {
        const char *subtitle, *sortNote, *checkedAt, *foundCount;
        juce::String meta;
    } cases[] = {
        {"Ableton", "", "", "", "Ableton"},
        {"", "", "", "", ""},
        {"Ableton", "sorted by Maker ascending", "14:05", "12",
         "Ableton" + dot + "sorted by Maker ascending" + dot + "Plugins checked at 14:05, 12 found on this computer"},
        {"", "", "09:30", "", "Plugins checked at 09:30"},
        {"", "sorted by Plugin descending", "", "", "sorted by Plugin descending"},
    };
    for (const auto& c : cases)
    {
        PluginListExport list;
        list.subtitle = c.subtitle;
        list.sortNote = c.sortNote;
        list.checkedAt = c.checkedAt;
        list.foundCount = c.foundCount;
        EXPECT_EQ (projectPluginMeta (list), c.meta);
    }
}

TEST (PluginListPages, theTextFileIsOneTabSeparatedLinePerRow)
{
    // Text cells are not escaped as HTML, so "Ser<um>" stays as it is. The tab in "Tab\there"
    // becomes a space because it would otherwise start a seventh column. An empty maker keeps its
    // place as two tabs in a row, and no line end follows the last row.
    EXPECT_EQ (projectPluginText (sampleList()),
               "Plugin\tMaker\tFormat\tStatus\tRole\tTrack\n"
               "Ser<um>\tXfer 'Records'\tVST3\tInstalled\tInstrument\tLead\n"
               "Tab here\t\tVST2\tNot installed\tEffect\tBass & Keys\n"
               "EQ Eight\tAbleton\tAbleton device\tDAW device\tEffect\tMaster");
    EXPECT_EQ (projectPluginText ({}), "Plugin\tMaker\tFormat\tStatus\tRole\tTrack");
    // Line ends inside a cell would start a row of their own.
    PluginListExport broken;
    broken.rows = {{"Two\nLines", "Maker\r", "VST3", "Installed", "Effect", "Lead\r\nVox", 0}};
    // The carriage return and the line feed are replaced one by one, so "Lead\r\nVox" gets two
    // spaces. The one at the end of "Maker\r" leaves nothing behind.
    EXPECT_EQ (projectPluginText (broken), "Plugin\tMaker\tFormat\tStatus\tRole\tTrack\nTwo Lines\tMaker\tVST3\tInstalled\tEffect\tLead  Vox");
}

TEST (PluginListPages, thePageEscapesEveryProjectText)
{
    auto list = sampleList();
    list.checkedAt = "14:05";
    list.foundCount = "7";
    // The language goes into the html tag only; the expected labels below stay English with "de"
    // as well.
    const auto page = projectPluginHtml (list, "de");
    // Pieces are compared instead of the whole page, so its styles can change freely. Neighbouring
    // literals without a comma form one piece: the four tiles must follow each other in this order
    // with nothing between them.
    const juce::StringArray expected {
        "<!doctype html><html lang=\"de\"><head><meta charset=\"utf-8\">",
        "<title>Plugins in Night &lt;Drive&gt; &amp; &quot;Co&quot;</title>",
        "<h1>Plugins in Night &lt;Drive&gt; &amp; &quot;Co&quot;</h1>",
        juce::String::fromUTF8 ("<div class=\"meta plugin-meta\">Ableton \xc2\xb7 Plugins checked at 14:05, 7 found on this computer</div>"),
        "<section class=\"tiles plugin-tiles\"><article class=\"tile \"><div class=\"n\">3</div><div class=\"label\">Plugins and devices</div></article>"
        "<article class=\"tile \"><div class=\"n\">2</div><div class=\"label\">Third-party</div></article>"
        "<article class=\"tile installed\"><div class=\"n\">1</div><div class=\"label\">Installed</div></article>"
        "<article class=\"tile missing\"><div class=\"n\">1</div><div class=\"label\">Missing</div></article></section>",
        "<th>Plugin</th><th>Maker</th><th>Format</th><th>Status</th><th>Role</th><th>Track</th>",
        "<tr><td class=\"plugin-name\">Ser&lt;um&gt;</td><td>Xfer &#39;Records&#39;</td><td>VST3</td>"
        "<td><span class=\"plugin-status installed\">Installed</span></td><td>Instrument</td><td>Lead</td></tr>",
        "<span class=\"plugin-status not-installed\">Not installed</span></td><td>Effect</td><td>Bass &amp; Keys</td>",
        "<span class=\"plugin-status built-in\">DAW device</span>",
        "</tbody></table></section></main></body></html>",
    };
    for (const auto& part : expected)
        EXPECT_TRUE (page.contains (part)) << part;
    // The checks above pass as soon as one escaped copy is found. These two catch a second place,
    // such as an attribute, that writes the same text raw.
    EXPECT_FALSE (page.contains ("<Drive>"));
    EXPECT_FALSE (page.contains ("Ser<um>"));

    // A status number outside the known ones, here 7, still gives a badge with its text, under the
    // class "unknown".
    list.rows = {{"X", "", "", "Odd", "", "", 7}};
    EXPECT_TRUE (projectPluginHtml (list, "en").contains ("<span class=\"plugin-status unknown\">Odd</span>"));
}

TEST (PluginListPages, filesGetNewNamesAndAreOpened)
{
    TempFolder temp;
    const auto folder = temp.file ("Sarnik");
    // An empty title falls back to "Project", and each "*" becomes "_". Plain titles stop at 80
    // characters. The wide ones fit a limit of 220 bytes before the ending: 73 characters of 3
    // bytes make 219, where one more would make 222, and 55 of 4 bytes make 220. With the 13 bytes
    // of " plugins.html" that is 232 and 233 bytes, and no character is cut in half.
    const struct
    {
        juce::String title;
        juce::String fileName;
    } cases[] = {
        {"Night Drive", "Night Drive plugins.html"},
        {"", "Project plugins.html"},
        {"***", "___ plugins.html"},
        {juce::String::repeatedString ("a", 100), juce::String::repeatedString ("a", 80) + " plugins.html"},
        // Names have at most 255 bytes on most file systems: long wide names are cut shorter.
        {juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 80),
         juce::String::repeatedString (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 73) + " plugins.html"},
        {juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"), 80),
         juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"), 55) + " plugins.html"},
    };
    for (const auto& c : cases)
    {
        PluginListExport list;
        list.title = c.title;
        // A new opener for each case keeps the count at one and the file at index 0.
        RecordingOpener opener;
        openProjectPluginPage (list, opener, folder);
        ASSERT_EQ (opener.opened.size(), 1) << c.title;
        EXPECT_EQ (opener.opened[0], folder.getChildFile (c.fileName));
        // The title keeps the whole name.
        EXPECT_TRUE (opener.opened[0].loadFileAsString().contains ("<h1>Plugins in " + c.title + "</h1>"));
    }

    // Writing the same title again must not replace the earlier file, which another program may
    // still show. The number goes before the extension and is counted for each extension, so the
    // first text file has none although two pages exist already.
    auto list = sampleList();
    list.title = "Song";
    RecordingOpener opener;
    openProjectPluginPage (list, opener, folder);
    openProjectPluginPage (list, opener, folder);
    openProjectPluginText (list, opener, folder);
    openProjectPluginText (list, opener, folder);
    ASSERT_EQ (opener.opened.size(), 4);
    EXPECT_EQ (opener.opened[0].getFileName(), "Song plugins.html");
    EXPECT_EQ (opener.opened[1].getFileName(), "Song plugins2.html");
    EXPECT_EQ (opener.opened[2].getFileName(), "Song plugins.txt");
    EXPECT_EQ (opener.opened[3].getFileName(), "Song plugins2.txt");
    for (const auto& file : opener.opened)
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    // The raw bytes are read because JUCE's text writing uses "\r\n" line ends unless told
    // otherwise. The file must hold exactly the text that projectPluginText returns.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (opener.opened[2].loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), projectPluginText (list));
    EXPECT_FALSE (bytes.toString().contains ("\r"));
}

TEST (PluginListPages, aFolderThatCannotBeMadeIsLoggedAndNothingOpens)
{
    TempFolder temp;
    // A plain file stands where a folder is needed. The page is asked to go into a folder below it
    // and the text file into the file itself, so both ways of failing are covered.
    const auto blocker = temp.file ("file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    sarnik::test::LogCapture log;
    RecordingOpener opener;
    openProjectPluginPage (sampleList(), opener, blocker.getChildFile ("Sarnik"));
    openProjectPluginText (sampleList(), opener, blocker);
    EXPECT_TRUE (opener.opened.isEmpty());
    EXPECT_EQ (log.countStartingWith ("Plugins | web page could not be written"), 1);
    EXPECT_EQ (log.countStartingWith ("Plugins | text file could not be written"), 1);
}

TEST (PluginListPages, noTitleLeadsTheFileOutOfTheFolder)
{
    TempFolder temp;
    const auto folder = temp.file ("Sarnik");
    // A separator in a title becomes "_", so "../../x" turns into the single name ".._.._x". A
    // title of dots alone has nothing usable left and falls back to "Project".
    const struct
    {
        juce::String title;
        juce::String fileName;
    } cases[] = {
        // A name starting with "~" counts as a home folder to the framework.
        {"~", "_ plugins.html"},
        {"~root", "_root plugins.html"},
        {"~/x", "__x plugins.html"},
        {"..", "Project plugins.html"},
        {"../../x", ".._.._x plugins.html"},
        {"./x", "._x plugins.html"},
    };
    for (const auto& c : cases)
    {
        PluginListExport list;
        list.title = c.title;
        // The flag asks for the web page, as the .html names show. An empty juce::File as the
        // answer means that nothing was written.
        const auto file = writeProjectPluginFile (list, true, folder);
        // The path is joined as text, because getChildFile would resolve special names itself and
        // could hide a wrong result.
        const auto expected = folder.getFullPathName() + "/" + c.fileName;
        EXPECT_EQ (file.getFullPathName(), expected) << c.title;
        EXPECT_TRUE (juce::File (expected).existsAsFile()) << c.title;
        // A file written outside the folder would otherwise stay behind.
        if (file != juce::File() && file.getParentDirectory() != folder)
            file.deleteFile();
    }
}

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
// The process that gets past the chown can normally write into the folder all the same. The
// refusal therefore has to come from looking at the owner, not from a write that fails.
TEST (PluginListPages, anotherUsersFolderIsNotWrittenInto)
{
    TempFolder temp;
    const auto folder = temp.file ("Sarnik");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // Only a superuser can hand a folder to another user.
    if (::chown (folder.getFullPathName().toRawUTF8(), 65534, 65534) != 0)
        GTEST_SKIP() << "cannot give the folder to another user here";
    sarnik::test::LogCapture log;
    RecordingOpener opener;
    openProjectPluginPage (sampleList(), opener, folder);
    EXPECT_TRUE (opener.opened.isEmpty());
    EXPECT_EQ (log.countStartingWith ("Plugins | web page could not be written"), 1);
    // Not even a partly written file may be left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}
#endif
