// The settings window's body and its Samples page without a display: the stored
// page, the window's size rule, the page area and its scroll bar, the folder
// list with the scripted chooser, the deferred removal, the projects line, and
// pictures of the page in build/screenshots.

#include "Support/OpenLibraryTest.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/UI/Views/Settings/SettingsTestSound.h"
#include "UI/Look/Palette.h"
#include "UI/Views/Settings/SettingsWindow.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Checks the window's body and its Samples page through their bounds, their texts and what they
// store. Unlike a fixture with a ready config, this one leaves each test to make its own AppConfig
// over the store, and then a page or body over that, so the settings outlive what uses them.
// Folders on disk are made by folder(), while a plain music.file() names a path that need not
// exist, which is how tests get unreachable ones. Choosers are answered through the recording
// shell, and posted work runs when a test drains the dispatcher.
class SettingsWindowTest : public test::OpenLibraryTest
{
protected:
    /** The stored value once the writer has run every queued job. */
    juce::String stored (const juce::String& key)
    {
        // Without the wait, the new AppConfig could read the store before a queued write has
        // reached it.
        settle();
        return AppConfig (store).read (key);
    }

    juce::File folder (const juce::String& name)
    {
        auto f = music.file (name);
        // The folder really exists afterwards, as the page treats a path without a folder
        // differently.
        f.createDirectory();
        return f;
    }

    /** The window's services over the settings and the test's sound. */
    SettingsServices services (AppConfig& settings, test::TestSound& sound)
    {
        return {settings, shell, sound.audio, *sound.target, *sound.player, data.folder, false, {}};
    }

    test::TempFolder music;
    RecordingPlatformShell shell{data.folder};
};

juce::uint32 rgb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB() | 0xff000000;
}

int countOf (const juce::Image& image, juce::uint32 colour, juce::Rectangle<int> area)
{
    // The right and bottom edges are left out, as in the rectangle's own rule. Just exact matches
    // count, so the blended pixels at the edges of letters are missed, and callers compare with a
    // low bound instead of an exact number.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += rgb (image, x, y) == colour ? 1 : 0;
    return n;
}
} // namespace

TEST (SettingsWindowRules, TheStoredPageAndTheWindowHeight)
{
    // The text must consist of digits and name a page from 0 to 5. Leading zeros are fine ("004"
    // gives 4), while a sign, a space, a letter, a page above 5 or a number too long for an int
    // all give page 0.
    const struct
    {
        const char* text;
        int page;
    } pages[] = {{"3", 3}, {"7", 0}, {"-1", 0}, {"2a", 0}, {"", 0}, {"004", 4}, {"5", 5}, {"6", 0}, {"00", 0},
                 {"99999999999999999999", 0}, {" 4", 0}};
    for (const auto& c : pages)
        EXPECT_EQ (SettingsWindow::readPageSetting (c.text), c.page) << '"' << c.text << '"';

    // The height is the available one less 40, held between 480 and 790: 600 gives 560, 400 would
    // give 360 and is raised to 480, 1200 would give 1160 and is cut to 790. With no known height
    // it is 790.
    EXPECT_EQ (SettingsWindow::windowHeightFor (600), 560);
    EXPECT_EQ (SettingsWindow::windowHeightFor (400), 480);
    EXPECT_EQ (SettingsWindow::windowHeightFor (1200), 790);
    EXPECT_EQ (SettingsWindow::windowHeightFor (std::nullopt), 790);
}

TEST_F (SettingsWindowTest, TheBodyListsItsPagesAndScrollsThemBelowTheirMinimumHeight)
{
    AppConfig settings (store);
    settings.write ("settings_page", "0");
    // Makes sure that the setting has reached the store before the body is built.
    ASSERT_EQ (stored ("settings_page"), "0");
    test::TestSound sound (settings);
    SettingsWindow::Body body (services (settings, sound));
    EXPECT_EQ (body.sideList().getItems(),
               juce::StringArray ({"General", "Look and Feel", "Audio", "MIDI", "Samples", "Shortcuts"}));
    EXPECT_EQ (body.listedPages(), std::vector<int> ({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ (body.shownPage(), SettingsWindow::generalPage);
    EXPECT_TRUE (body.general().isVisible());
    EXPECT_FALSE (body.samples().isVisible());

    // At this size everything just fits: 760 is 150 for the side list plus 610 for the page, and
    // 790 is 738 for the page plus a footer of 52.
    body.setSize (760, 790);
    EXPECT_EQ (body.sideList().getBounds(), juce::Rectangle<int> (0, 0, 150, 738));
    EXPECT_EQ (body.pageArea().getBounds(), juce::Rectangle<int> (150, 0, 610, 738));
    EXPECT_EQ (body.samples().getBounds(), juce::Rectangle<int> (0, 0, 610, 738)) << "fills the area, no scroll bar";
    EXPECT_EQ (body.general().getBounds(), body.samples().getBounds()) << "every page gets the same bounds";
    const auto& close = body.closeButton();
    EXPECT_EQ (close.getRight(), 760 - 24);
    EXPECT_EQ (close.getHeight(), 32);
    // The button is centred in the footer, which starts at 738 and is 52 high.
    EXPECT_EQ (close.getBounds().getCentreY(), 738 + 26);

    // One pixel less leaves 737 for a page that needs 738. The page keeps its height, and the
    // scroll bar that appears takes its thickness from the width.
    body.setSize (760, 789);
    EXPECT_EQ (body.samples().getHeight(), 738);
    EXPECT_EQ (body.samples().getWidth(), 610 - body.pageArea().getScrollBarThickness());

    // The item already selected stores nothing; the Close button asks to close.
    body.sideList().select (0);
    EXPECT_EQ (stored ("settings_page"), "0");
    int closes = 0;
    body.onClose = [&] { ++closes; };
    body.closeButton().onClick();
    EXPECT_EQ (closes, 1);
}

TEST_F (SettingsWindowTest, AnEmptyListOpensTheChooserInTheMusicFolderAndAddsWhatIsPicked)
{
    AppConfig settings (store);
    // Declared after the settings it refers to, so it is destroyed before them.
    SamplesPage page (settings, shell);
    page.setSize (610, 738);
    EXPECT_TRUE (page.rows().empty());
    EXPECT_EQ (page.listView().getHeight(), 0);
    // With no rows the list takes no height, and the button moves up to directly below the three
    // parts above it, at 18 + 38 + 34 = 90.
    EXPECT_EQ (page.addButton().getBounds().getPosition(), juce::Point<int> (24, 18 + 38 + 34));
    EXPECT_EQ (page.projectsText(), "Projects to read again: unknown");
    // As long as the number of projects is unknown, the search stays on offer.
    EXPECT_TRUE (page.searchButton().isEnabled());

    int changes = 0;
    page.onFoldersChanged = [&] { ++changes; };
    // The chooser stays open until answered; a second click meanwhile opens none.
    page.chooseFolders();
    page.chooseFolders();
    ASSERT_EQ (shell.calls.size(), 1u);
    EXPECT_EQ (shell.calls[0].what, "chooseFolders");
    EXPECT_EQ (shell.calls[0].argument, "Choose a sample folder");
    // There is no listed folder to start from yet, so the chooser opens in the user's music
    // folder.
    EXPECT_EQ (shell.lastStartFolder, juce::File::getSpecialLocation (juce::File::userMusicDirectory));
    EXPECT_TRUE (page.isChooserOpen());
    const auto kicks = folder ("Kicks"), loops = folder ("Loops"), vocals = folder ("Vocals");
    // Three of the five picks count. "gone" was not created, and "KICKS" is either the same folder
    // as "Kicks" or, where case matters, no folder at all.
    ASSERT_TRUE (shell.answerOpenChooser ({kicks, loops, music.file ("gone"), vocals, music.file ("KICKS")}));
    EXPECT_FALSE (page.isChooserOpen());
    // The event comes once for each folder added, not once for the whole answer.
    EXPECT_EQ (changes, 3);
    ASSERT_EQ (page.rows().size(), 3u);
    EXPECT_EQ (page.rows()[2]->path(), vocals.getFullPathName());
    EXPECT_EQ (stored ("sample_folders"),
               kicks.getFullPathName() + "\n" + loops.getFullPathName() + "\n" + vocals.getFullPathName());
    // A row takes 46 pixels, so three take 138 and the button moves from 90 to 228.
    EXPECT_EQ (page.listView().getHeight(), 3 * 46);
    EXPECT_EQ (page.addButton().getY(), 18 + 38 + 34 + 3 * 46);

    // A cancelled chooser changes nothing and frees the button.
    shell.scriptChooser ({});
    page.chooseFolders();
    EXPECT_EQ (shell.lastStartFolder, vocals) << "the last listed folder";
    EXPECT_EQ (changes, 3);
    EXPECT_FALSE (page.isChooserOpen());

    // The button needs both a count above zero and the flag: 0 with true and 5 with false leave it
    // disabled, 5 with true enables it.
    page.setProjectsToReadAgain (0, true);
    EXPECT_EQ (page.projectsText(), "Projects to read again: 0");
    EXPECT_FALSE (page.searchButton().isEnabled());
    page.setProjectsToReadAgain (5, false);
    EXPECT_FALSE (page.searchButton().isEnabled());
    page.setProjectsToReadAgain (5, true);
    EXPECT_TRUE (page.searchButton().isEnabled());
    int searches = 0;
    page.onSearchNow = [&] { ++searches; };
    page.searchButton().onClick();
    EXPECT_EQ (searches, 1);
}

TEST_F (SettingsWindowTest, SevenFoldersScrollAndARemovalWaitsForTheNextMessage)
{
    AppConfig settings (store);
    juce::Array<juce::File> seven;
    for (int i = 1; i <= 7; ++i)
        seven.add (folder ("Folder " + juce::String (i)));
    // Replaces the fourth folder with a path that is not created. The list must keep it and mark
    // it instead of dropping it.
    seven.set (3, music.file ("unplugged/drums"));
    settings.setSampleFolders (seven);
    ASSERT_EQ (stored ("sample_folders").upToFirstOccurrenceOf ("\n", false, false), seven[0].getFullPathName());

    // Held by pointer, because the end of the test destroys the page while a message is still
    // waiting.
    auto page = std::make_unique<SamplesPage> (settings, shell);
    page->setSize (610, 738);
    ASSERT_EQ (page->rows().size(), 7u);
    // The view grows to six rows, 276 pixels, and scrolls from the seventh on.
    EXPECT_EQ (page->listView().getHeight(), 6 * 46);
    const int narrowed = page->listView().getWidth() - page->listView().getScrollBarThickness();
    EXPECT_EQ (page->rows()[0]->getWidth(), narrowed);
    // Rows are 40 high at a distance of 46, which leaves a gap of 6. The scroll bar narrows all
    // rows alike.
    EXPECT_EQ (page->rows()[6]->getBounds(), juce::Rectangle<int> (0, 6 * 46, narrowed, 40));
    EXPECT_EQ (page->rows()[3]->note(), "Not reachable right now. Kept in the list.");
    EXPECT_EQ (page->rows()[2]->note(), "");

    const auto shot = snapshotSaved (*page, "settings-samples-seven");
    // The row's bounds are relative to the list, so they are moved by the list's place to match
    // the picture of the whole page. This holds while the list is not scrolled.
    const auto unplugged = page->rows()[3]->getBoundsInParent().translated (page->listView().getX(), page->listView().getY());
    EXPECT_GT (countOf (shot, palette::warning, unplugged), 20) << "the note in the warning colour";
    EXPECT_GT (countOf (shot, palette::accentSoft, {24, page->addButton().getBottom() + 14, 500, 80}), 1000) << "the rule's box";

    int changes = 0;
    page->onFoldersChanged = [&] { ++changes; };
    // The click just posts the removal. The row and its button therefore still exist when the
    // handler returns.
    page->rows()[3]->removeButton().onClick();
    EXPECT_EQ (page->folders().size(), 7) << "not at once";
    // drain() returns how many messages it ran: one click posted one.
    EXPECT_EQ (dispatcher->drain(), 1);
    EXPECT_EQ (page->folders().size(), 6);
    EXPECT_EQ (page->rows().size(), 6u);
    EXPECT_EQ (changes, 1);
    // The height is still that of six rows, but now all of them fit, so the scroll bar goes and
    // the rows get the full width back.
    EXPECT_EQ (page->listView().getHeight(), 6 * 46);
    EXPECT_EQ (page->rows()[0]->getWidth(), page->listView().getWidth()) << "six rows need no scroll bar";

    // Two clicks on one row before the message runs remove it once.
    page->rows()[0]->removeButton().onClick();
    page->rows()[0]->removeButton().onClick();
    dispatcher->drain();
    EXPECT_EQ (page->folders().size(), 5);
    EXPECT_EQ (changes, 2);

    // A removal still queued when the page goes does nothing.
    page->rows()[0]->removeButton().onClick();
    // The message outlives the page, so it must find out that the page is gone instead of using
    // it. The five folders of the step before stay.
    page.reset();
    dispatcher->drain();
    EXPECT_EQ (settings.sampleFolders().size(), 5);
}

TEST_F (SettingsWindowTest, APageShownAgainTestsItsFoldersAgain)
{
    AppConfig settings (store);
    const auto drive = music.file ("drive/samples");
    // The page does not test paths on the way in, so a drive that is not connected can be listed.
    settings.setSampleFolders ({drive});
    SamplesPage page (settings, shell);
    page.setSize (610, 738);
    EXPECT_EQ (page.rows()[0]->note(), "Not reachable right now. Kept in the list.");
    snapshotSaved (page, "settings-samples-unreachable");
    ASSERT_TRUE (drive.createDirectory());
    // JUCE tells a component about its visibility just when it changes. Hiding the page first
    // makes the following call a real change, whatever the state was.
    page.setVisible (false);
    page.setVisible (true);
    EXPECT_EQ (page.rows()[0]->note(), "");
    EXPECT_EQ (settings.sampleFolders().size(), 1);
}
} // namespace sarnik
