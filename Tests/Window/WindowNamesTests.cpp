// The real program under the English interface on sets named in Japanese, Chinese and
// Korean: the library table, the sidebar's "Imported earlier" list and the search field with
// a pasted name draw the names in their letters, each word as the Japanese face draws it,
// and never as the boxes of a face without the letters. Pictures in
// build/screenshots/names-*.png.

#include "Tests/UI/DrawnLetters.h"
#include "Tests/Window/InProcessViews.h"
#include "Tests/Window/WindowTestSupport.h"

#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik::test
{
namespace
{
/** The area shows each name's words in the Japanese face at the font's size and weight, and
    no box of the font's own face. */
void expectNamesInLetters (const juce::String& where, const juce::Image& shot, juce::Rectangle<int> area,
                           juce::uint32 textColour, const juce::Font& font, const juce::StringArray& names)
{
    const auto drawn = coverageOf (shot, area, juce::Colour (textColour));
    EXPECT_EQ (missingLetterBoxes (drawn, font), 0) << where << ": letters drawn as boxes";
    const auto japanese = juce::Font (japaneseTypefaceName(), font.getHeight(), font.getStyleFlags())
                              .withTypefaceStyle (font.isBold() ? "Bold" : "Regular");
    for (const auto& name : names)
        for (const auto& word : juce::StringArray::fromTokens (name, " ", ""))
        {
            EXPECT_TRUE (showsText (drawn, word, japanese)) << where << ": \"" << word << "\" of " << name;
        }
}
} // namespace

TEST_F (WindowTest, NamesInJapaneseChineseAndKoreanAreDrawnInTheirLettersUnderTheEnglishInterface)
{
    // The fonts of the program, to draw here what it should show.
    const InProcessViews fonts;
    const auto sets = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton");
    const juce::StringArray fixtures{"example-120.als", "automation.als", "live8-patch-markers-auto.als"};
    const juce::StringArray names{juce::String::fromUTF8 ("テスト曲 夜の街"), juce::String::fromUTF8 ("中文歌曲"),
                                  juce::String::fromUTF8 ("노래 한국어")};
    if (!sets.getChildFile (fixtures[0]).existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    const auto songs = folder.file ("music/Songs");
    ASSERT_TRUE (songs.createDirectory());
    for (int i = 0; i < names.size(); ++i)
        ASSERT_TRUE (sets.getChildFile (fixtures[i]).copyFileTo (songs.getChildFile (names[i] + ".als")));
    markTourSeen (data);
    ASSERT_TRUE (Library (data).exec ("INSERT OR REPLACE INTO app_config (key, value) VALUES ('language', 'en')"));
    const auto win = [&] { return x11.waitForWindow ("Sarnik", isMainWindow, 5000).value_or (X11Session::Window{}); };
    {
        ProgramRun run (x11, data, {}, {"SARNIK_CHOOSER_ANSWER=" + songs.getFullPathName(), "SARNIK_AUDIO_OFFLINE=1"});
        ASSERT_TRUE (readTheFolderOnFirstStart (x11, data, win, "Scan | found 3 | read 3"))
            << logLines (data).joinIntoString ("\n");
        EXPECT_EQ (closeAndWait (x11, win, run), 0);
    }
    // A library whose projects lie in no import folder: the sidebar lists them as imported earlier.
    ASSERT_TRUE (Library (data).exec ("DELETE FROM import_folders"));

    ProgramRun run (x11, data, {}, {"SARNIK_AUDIO_OFFLINE=1"});
    ASSERT_TRUE (x11.waitForWindow ("Sarnik", isMainWindow, 20000).has_value());
    EXPECT_TRUE (waitForLog (data, "Language | en", 5000));
    x11.movePointer (win(), {4, 4});
    const auto shot = captureWhen (
        x11, win(), [] (const juce::Image& i) { return headerPainted (i) && tableRowsShown (i, 700) == 3; });
    saveScreenshot (shot, "names-library");
    ASSERT_EQ (tableRowsShown (shot, 700), 3);
    // The table right of the sidebar, its names in bold; the sidebar's list below its sections.
    expectNamesInLetters ("table", shot, {256, firstRowTop, shot.getWidth() - 256, 32 * 3}, palette::text,
                          uiFont (12.0f, true), names);
    expectNamesInLetters ("imported earlier", shot, {0, firstRowTop, 250, shot.getHeight() - firstRowTop},
                          palette::textSoft, uiFont (12.0f, false), names);

    // A name pasted into the search field, as typed Japanese arrives: a committed text.
    const auto pasted = folder.file ("pasted.txt");
    ASSERT_TRUE (pasted.replaceWithText (names[0].fromFirstOccurrenceOf (" ", false, false), false, false, nullptr));
    juce::ChildProcess xclip;
    ASSERT_TRUE (xclip.start (juce::StringArray{"env", "DISPLAY=" + x11.displayName(), "xclip", "-selection",
                                                "clipboard", "-i", pasted.getFullPathName()},
                              0));
    ASSERT_TRUE (xclip.waitForProcessToFinish (10000));
    // Ctrl+F gives the field its orange outline; Return then keeps the search among the recent
    // ones, so the field holds what was pasted. A key right after the window showed may go unseen.
    const auto word = names[0].fromFirstOccurrenceOf (" ", false, false);
    const juce::Rectangle<int> field (0, 44, 380, 46);
    const auto focused = [&] (const juce::Image& i) { return countNear (i, palette::accent, field) > 100; };
    for (int attempt = 0; attempt < 3 && !focused (x11.capture (win())); ++attempt)
    {
        x11.sendKey (win(), XK_f, true);
        captureWhen (x11, win(), focused, attempt < 2 ? 3000 : 10000);
    }
    ASSERT_TRUE (focused (x11.capture (win()))) << "Ctrl+F gave the search field no focus";
    x11.sendKey (win(), XK_v, true);
    x11.sendKey (win(), XK_Return, false);
    ASSERT_TRUE (waitForSetting (data, "recent_searches", word)) << Library (data).setting ("recent_searches");
    x11.movePointer (win(), {4, 4});
    const auto searched = captureWhen (x11, win(), [] (const juce::Image& i) { return tableRowsShown (i, 700) == 1; });
    saveScreenshot (searched, "names-search");
    expectNamesInLetters ("search field", searched, field, palette::text, uiFont (13.0f, false), {word});
    EXPECT_EQ (closeAndWait (x11, win, run), 0);
}
} // namespace sarnik::test
