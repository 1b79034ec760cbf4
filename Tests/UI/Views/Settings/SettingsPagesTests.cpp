// The General, Look and Feel, Audio and MIDI pages over a real library, an
// offline audio device and MIDI outputs of the test's own: what each page reads
// and stores, what its controls raise, the test chord's button, the shell calls
// of the General page, and the window's body with its six pages.

#include "App/Shell/GermanInterface.h"
#include "App/Shell/RunMarker.h"
#include "Support/OpenLibraryTest.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/UI/Views/Settings/SettingsTestSound.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Look/Palette.h"
#include "UI/Views/Settings/SettingsWindow.h"
#include "UI/Views/Settings/UpdateNotice.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Drives the settings pages without a window: the tests call the controls' callbacks by hand, as a
// click or a choice would, and read back what the page shows, stores and raises. The fixture
// layers one AppConfig over the library's store and a TestSound over that AppConfig, so page,
// playback and test share the same settings. Data goes two ways: a test writes a setting and calls
// refresh() or makePlayers() to have it read, or works a control and reads the result through
// stored(). Calls that leave the program go to a recording shell, which a test can make fail and
// must set back with an empty text.
class SettingsPagesTest : public test::OpenLibraryTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the config is built over its store, and the sound
        // reads its settings through that config.
        test::OpenLibraryTest::SetUp();
        config = std::make_unique<AppConfig> (store);
        sound = std::make_unique<test::TestSound> (*config);
    }

    void TearDown() override
    {
        // Taken down in the reverse order: the sound holds a reference to the config, and the
        // config works on the store of the base class.
        sound.reset();
        config.reset();
        test::OpenLibraryTest::TearDown();
    }

    /** The playback target and the clip player again, reading what the test stored since. */
    void makePlayers() { sound->remake(); }

    juce::String stored (const juce::String& key)
    {
        // Writes are queued, so they have to finish before the store is read. The fresh AppConfig
        // then shows what reached the store, not what the fixture's own config still has in
        // memory.
        settle();
        return AppConfig (store).read (key);
    }

    SettingsServices services()
    {
        // The target and the player are the ones that exist at this call. makePlayers() replaces
        // both, so call it before this method and not while something built from these services is
        // still in use.
        return {*config,        shell,       sound->audio, *sound->target,
                *sound->player, data.folder, false,        "https://www.example.invalid/privacy/"};
    }

    // Declared before the sound, which refers to it, so even without TearDown the sound would be
    // destroyed first.
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<test::TestSound> sound;
    // Keeps what was asked of it in calls, as a kind and an argument. After failWith() with a text
    // the calls fail with that text, until failWith() gets an empty one.
    RecordingPlatformShell shell{data.folder};
    test::LogCapture log;
};

/** What a click on a switch does. */
void flip (SarnikToggle& toggle)
{
    // The false keeps setOn from raising the event itself. The handler then runs once, from the
    // next line, with the new state, which is why tests can count exact events. The switch must
    // have a handler, as calling an empty std::function throws.
    toggle.setOn (!toggle.isOn(), false);
    toggle.onToggle (toggle.isOn());
}

juce::uint32 rgb (const juce::Image& image, int x, int y)
{
    // The alpha is forced to full so the result compares with opaque palette values: 0x00ff8c00
    // becomes 0xffff8c00. A point outside the image reads as transparent black and so comes out as
    // 0xff000000.
    return image.getPixelAt (x, y).getARGB() | 0xff000000;
}

/** The notice the page shows, if any. */
SarnikDialog* shownNotice (juce::Component& page)
{
    // Looks at direct children alone and takes the first visible dialog. A test that expects a
    // second notice must therefore close the first, or it would look at the old one again.
    for (auto* child : page.getChildren())
        if (auto* dialog = dynamic_cast<SarnikDialog*> (child); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}
} // namespace

// Goes from reading to writing: first what stored texts the page shows for its switches and its
// language, then what the controls store and raise.
TEST_F (SettingsPagesTest, LookAndFeelReadsItsSwitchesStoresEachChangeAndShowsItAtOnce)
{
    LookAndFeelPage fresh (*config);
    EXPECT_EQ (fresh.languageChoice().getSelectedText(), "Auto");
    for (auto* toggle : {&fresh.tooltipsSwitch(), &fresh.searchSwitch(), &fresh.wavesSwitch(), &fresh.notesSwitch()})
        EXPECT_TRUE (toggle->isOn()) << "a fresh library shows every switch on";

    // Just the exact text "0" turns the switch off. Empty text, words such as "false" and even "
    // 0" with its leading space count as on, so a damaged value falls back to the default.
    const struct
    {
        const char* stored;
        bool on;
    } switches[] = {{"0", false}, {"1", true}, {"false", true}, {"off", true}, {"", true}, {" 0", true}};
    for (const auto& c : switches)
    {
        config->write ("tooltips", c.stored);
        // The open page takes up a value written behind its back at a refresh, so each case needs
        // one before the check.
        fresh.refresh();
        EXPECT_EQ (fresh.tooltipsSwitch().isOn(), c.on) << '"' << c.stored << '"';
    }

    // Empty text and "auto" both show Auto, a known code matches in either case ("EN"), and an
    // unknown code such as "xx" shows English instead of Auto.
    const struct
    {
        const char* stored;
        const char* shown;
    } languages[] = {{"", "Auto"},      {"auto", "Auto"},  {"de", "Deutsch"},
                     {"EN", "English"}, {"xx", "English"}, {"ja", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"}};
    for (const auto& c : languages)
    {
        config->write ("language", c.stored);
        fresh.refresh();
        // The last name is given as UTF-8 bytes, so the expected text has to be decoded before it
        // is compared.
        EXPECT_EQ (fresh.languageChoice().getSelectedText(), juce::String::fromUTF8 (c.shown)) << c.stored;
    }
    EXPECT_EQ (stored ("language"), "ja") << "showing a code never rewrites it";
    // The callback takes the item's index in the list, not a code; item 1 is the one that stores
    // "en".
    fresh.languageChoice().onChange (1);
    EXPECT_EQ (stored ("language"), "en");

    // Each switch stores its state and raises its event; a refresh right after shows the change.
    std::vector<std::pair<bool, bool>> motions;
    std::vector<bool> tooltips;
    // The motion event carries the state of both switches, also of the one that was not touched,
    // so an owner can apply the pair as it comes.
    fresh.onMotionChanged = [&] (bool waves, bool notes) { motions.emplace_back (waves, notes); };
    fresh.onTooltipsChanged = [&] (bool on) { tooltips.push_back (on); };
    // flip() inverts what the switch shows, so the start is set explicitly: from "1" the flip
    // below must give off and store "0".
    config->write ("tooltips", "1");
    fresh.refresh();
    flip (fresh.notesSwitch());
    flip (fresh.tooltipsSwitch());
    fresh.refresh();
    EXPECT_FALSE (fresh.notesSwitch().isOn()) << "the queued write answers the refresh";
    EXPECT_TRUE (fresh.wavesSwitch().isOn());
    // Two switches were flipped but one motion event is expected: the tooltip switch raises its
    // own event and leaves the motion one alone. The assertion stops the test before motions[0] is
    // read from an empty vector.
    ASSERT_EQ (motions.size(), 1u);
    EXPECT_EQ (motions[0], std::make_pair (true, false));
    EXPECT_EQ (tooltips, std::vector<bool> ({false}));
    EXPECT_EQ (stored ("motionNotes"), "0");
    EXPECT_EQ (stored ("tooltips"), "0");
}

// Walks through the page from top to bottom on one instance, so later steps build on the state
// that the earlier ones left.
TEST_F (SettingsPagesTest, GeneralShowsTheCacheSizeAndTheExportQuestionAndRaisesTheOwnersEvents)
{
    GeneralPage page (data.folder, config.get(), shell, "https://www.example.invalid/privacy/");
    // The page needs a size before the picture and recommendedBox() at the end can be used.
    page.setSize (610, 738);
    EXPECT_EQ (page.clearButton().getButtonText(), "Clear (empty)");
    EXPECT_FALSE (page.clearButton().isEnabled());

    auto waves = data.folder.getChildFile ("wavecache");
    waves.createDirectory();
    // Each x is one byte, so the file has 1536 bytes. 1536 / 1024 = 1.5, which shows that the size
    // is counted in units of 1024 bytes.
    waves.getChildFile ("a.peaks").replaceWithText (juce::String::repeatedString ("x", 1536));
    page.refresh();
    EXPECT_EQ (page.clearButton().getButtonText(), "Clear (1.5 KB)");
    EXPECT_TRUE (page.clearButton().isEnabled());
    // Clearing is finished when the handler returns, and the page updates its own button: no
    // refresh() is needed before the text says empty again.
    page.clearButton().onClick();
    EXPECT_EQ (page.clearButton().getButtonText(), "Clear (empty)");
    EXPECT_TRUE (waves.isDirectory());
    // After clearing, both cache folders exist although the test made just the other one. Clearing
    // is about their content, not about the folders.
    EXPECT_TRUE (data.folder.getChildFile ("look_cache").isDirectory());

    // "0" stands last on purpose for the step after the loop: the switch is off then, so the flip
    // turns it on and must store "1".
    for (const auto* text : {"", "1", "yes", "0"})
    {
        config->write ("ask_before_batch_export", text);
        page.refresh();
        EXPECT_EQ (page.exportSwitch().isOn(), juce::String (text) != "0") << '"' << text << '"';
    }
    flip (page.exportSwitch());
    EXPECT_EQ (stored ("ask_before_batch_export"), "1");

    // The usage switch: its owner's event once; the setter raises none.
    std::vector<bool> sharing;
    page.onUsageSharingChanged = [&] (bool on) { sharing.push_back (on); };
    flip (page.usageSwitch());
    // Sets the switch back as the owner would. If the setter raised the event too, sharing would
    // hold a second entry, false.
    page.setUsageSharing (false);
    EXPECT_EQ (sharing, std::vector<bool> ({true}));
    EXPECT_FALSE (page.usageSwitch().isOn());

    // Every open goes through the platform shell.
    page.showButton().onClick();
    page.privacyLink().onClick();
    // Asserted, not just expected, because the next lines index into the calls.
    ASSERT_EQ (shell.calls.size(), 2u);
    EXPECT_EQ (shell.calls[0].what, "reveal");
    EXPECT_EQ (shell.calls[0].argument, data.folder.getFullPathName());
    EXPECT_EQ (shell.calls[1].what, "url");
    EXPECT_EQ (shell.calls[1].argument, "https://www.example.invalid/privacy/");

    // Without a browser the link says where the page is, as the other opens do.
    const auto notice = [&page] { return shownNotice (page); };
    // The address was opened without trouble above, so no notice may stand here. This also makes
    // sure that the notice found below comes from the failed call.
    EXPECT_EQ (notice(), nullptr);
    shell.failWith ("xdg-open: No such file or directory");
    page.privacyLink().onClick();
    shell.failWith ({});
    ASSERT_NE (notice(), nullptr);
    // The notice gives the address for the user to copy, not the shell's error text.
    EXPECT_EQ (notice()->setup().message, "The system could not open it. You find it here: https://www.example.invalid/privacy/");
    // A true result means that the dialog used the key, so Escape is not passed on to whatever
    // lies behind the notice.
    EXPECT_TRUE (notice()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // The notice has to be gone before the picture is taken, or it could cover the pixels read
    // below.
    EXPECT_EQ (notice(), nullptr);

    const auto image = snapshotSaved (page, "settings-general");
    // The box's place is asked of the page, so the two sample points move with the layout. One
    // lies 20 right and 17 down from the corner, inside the badge; the other is in the middle of
    // the top edge.
    const auto box = page.recommendedBox();
    EXPECT_EQ (rgb (image, box.getX() + 20, box.getY() + 17), 0xffff8c00u) << "the badge";
    EXPECT_EQ (rgb (image, box.getCentreX(), box.getY()), 0xffff8c00u) << "the box's outline";
}

// The same rule as for the privacy link, but through a free function that puts its notice into
// whichever component the caller passes.
TEST_F (SettingsPagesTest, AnUpdateDownloadWithoutABrowserSaysWhereTheFileIs)
{
    juce::Component anchor;
    anchor.setSize (600, 400);
    const juce::String address = "https://www.example.invalid/download/sarnik-9.9.9.tar.gz";
    // The first call succeeds and must leave the anchor without a notice; the second one below
    // repeats it with a failing shell.
    openDownloadAddress (anchor, shell, address);
    ASSERT_EQ (shell.calls.size(), 1u);
    EXPECT_EQ (shell.calls[0].what, "url");
    EXPECT_EQ (shell.calls[0].argument, address);
    EXPECT_EQ (shownNotice (anchor), nullptr) << "the browser took it";

    shell.failWith ("xdg-open: No such file or directory");
    openDownloadAddress (anchor, shell, address);
    shell.failWith ({});
    ASSERT_NE (shownNotice (anchor), nullptr);
    EXPECT_EQ (shownNotice (anchor)->setup().message, "The system could not open it. You find it here: " + address);
    // Escape ends the notice, as it does every notice, and goes no further.
    EXPECT_TRUE (shownNotice (anchor)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (shownNotice (anchor), nullptr);
}

TEST_F (SettingsPagesTest, GeneralWritesTheDiagnosticZipAndTheResetRequest)
{
    GeneralPage page (data.folder, config.get(), shell, {});
    test::TempFolder downloads;
    // The report goes into a folder of the test's own, which starts without zips, so exactly one
    // can be expected after the first call.
    page.reportFolder = [&] { return downloads.folder; };
    page.crashSources = {};
    page.createDiagnosticReport();
    // The middle of the file name is left to a wildcard, since the test does not know it in
    // advance. The real name is then taken from the file found.
    const auto zips = downloads.folder.findChildFiles (juce::File::findFiles, false, "Sarnik_Diagnostic_*.zip");
    ASSERT_EQ (zips.size(), 1);
    EXPECT_TRUE (log.all().contains ("Diagnostic report | written | " + zips[0].getFullPathName()));
    ASSERT_FALSE (shell.calls.empty());
    EXPECT_EQ (shell.calls.back().what, "reveal");
    EXPECT_EQ (shell.calls.back().argument, zips[0].getFullPathName());
    const auto notice = [&page] { return shownNotice (page); };
    ASSERT_NE (notice(), nullptr);
    EXPECT_EQ (notice()->setup().message, "Saved to: " + zips[0].getFullPathName());
    // Closes the first notice through its result, so that notice() below finds the one of the
    // second report.
    notice()->finish (0);

    // The system cannot show the folder: the notice says so beside the place.
    shell.failWith ("xdg-open: No such file or directory");
    // The shell fails just at showing the folder. The zip is written all the same, which is why
    // the message still begins with the place and adds the failure after an empty line.
    page.createDiagnosticReport();
    ASSERT_NE (notice(), nullptr);
    EXPECT_TRUE (notice()->setup().message.endsWith ("\n\nThe system could not show the folder.")) << notice()->setup().message;
    // The second zip's name is not looked up, so the check stops at the folder.
    EXPECT_TRUE (notice()->setup().message.startsWith ("Saved to: " + downloads.folder.getFullPathName()));
    notice()->finish (0);
    shell.failWith ({});

    // The request is written first; a relaunch that fails is logged and the owner still quits.
    int requested = 0;
    page.onFactoryResetRequested = [&] { ++requested; };
    // A failing relaunch is the harder case: the marker file, the log and the owner's event must
    // all come about without it.
    shell.failWith ("no session");
    page.startFactoryReset();
    // The marker in the data folder carries the request over to the next start, so it must exist
    // whether or not the program could restart itself.
    EXPECT_TRUE (resetMarkerFile (data.folder).existsAsFile());
    EXPECT_EQ (requested, 1);
    const auto lines = log.all();
    const int first = lines.indexOf ("Factory reset | requested for next start");
    // indexOf gives -1 for a missing line. Without this stop, first + 1 would be 0 and the next
    // check would compare an unrelated line.
    ASSERT_GE (first, 0);
    // The line directly after is checked, which fixes the order: the request is logged before the
    // failed restart.
    EXPECT_EQ (lines[first + 1], "Factory reset | restart not triggered | no session");
    EXPECT_EQ (shell.calls.back().what, "relaunch");
}

TEST_F (SettingsPagesTest, AudioListsTheDevicesRatesAndSizesAndTogglesTheTestChord)
{
    makePlayers();
    sound->target->setTarget (1);
    // The port must be in the list before it is chosen by its identifier. Opening it gives a sink
    // that drops what it gets, so the chord can play without any hardware.
    sound->midi->list = {{"Port A", "a"}};
    sound->target->setMidiDevice ("a");
    AudioPage page (sound->audio, *sound->player);
    // The entry for the system's choice comes first, so a device's index in this list is one
    // higher than its place among the devices.
    EXPECT_EQ (page.deviceChoice().getItems(), juce::StringArray ({"System default", "Offline"}));
    EXPECT_EQ (page.deviceChoice().getSelectedIndex(), 0);
    EXPECT_EQ (page.rateChoice().getCaption(), "Chosen by the device");
    // Devices may report a rate that is not whole; the text rounds it to full hertz.
    EXPECT_EQ (AudioPage::rateText (44100.4), "44100 Hz");

    int changes = 0;
    page.onChanged = [&] { ++changes; };
    page.deviceChoice().onChange (1);
    EXPECT_EQ (page.deviceChoice().getSelectedText(), "Offline");
    EXPECT_EQ (stored ("audio_output_device"), "Offline");
    // Read after the device was chosen, since the rates offered are those of the device.
    const auto rates = page.rateChoice().getItems();
    ASSERT_FALSE (rates.isEmpty());
    // The last entry is used because the test does not know how many rates there are.
    page.rateChoice().onChange (rates.size() - 1);
    EXPECT_EQ (page.rateChoice().getSelectedIndex(), rates.size() - 1);
    page.rateChoice().onChange (99);
    // One each for the device, the rate and the index 99.
    EXPECT_EQ (changes, 3) << "a choice outside the list still refreshes and reports";

    // The chord: Play starts it, Stop ends it; each press reports.
    EXPECT_EQ (page.testButton().getButtonText(), "Play");
    page.testButton().onClick();
    EXPECT_EQ (sound->player->playingItem(), testChordItem);
    EXPECT_EQ (page.testButton().getButtonText(), "Stop");
    EXPECT_EQ (page.testButton().getDescription(), "Stop the test tone");
    page.testButton().onClick();
    // Stopping is checked by the item alone: whatever the player reports when idle, it must not be
    // the chord.
    EXPECT_NE (sound->player->playingItem(), testChordItem);
    EXPECT_EQ (page.testButton().getButtonText(), "Play");
    // The three changes from above plus the two presses of the button.
    EXPECT_EQ (changes, 5);

    int volumes = 0;
    page.onVolumeChanged = [&] { ++volumes; };
    // The synchronous notification runs the handler before the next line; an asynchronous one
    // would wait for a message loop that the test does not run.
    page.volumeSlider().setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (stored ("synth_volume"), "0.500");
    // Changes the volume past the slider, as another part of the program would. refreshVolume()
    // has to show it without raising onVolumeChanged, so the count stays at 1.
    sound->audio.setSynthVolume (0.25f);
    page.refreshVolume();
    EXPECT_DOUBLE_EQ (page.volumeSlider().getValue(), 0.25);
    EXPECT_EQ (volumes, 1) << "a volume shown from elsewhere raises nothing";

    // The device's figures and the volume in the words and number form of the language.
    EXPECT_TRUE (page.statusText().contains (" Hz, ") && page.statusText().contains (" samples, ")
                 && page.statusText().endsWith (" ms"))
        << page.statusText();
    EXPECT_EQ (page.volumeSlider().getTextFromValue (0.25), "0.25");
    {
        // The language holds for this block. The page is built inside it, and as the later local
        // it is also destroyed before the language is put back.
        test::GermanInterface german;
        AudioPage shown (sound->audio, *sound->player);
        EXPECT_TRUE (shown.statusText().contains (" Samples, ") && shown.statusText().contains (",")
                     && ! shown.statusText().contains (" samples"))
            << shown.statusText();
        EXPECT_EQ (shown.volumeSlider().getTextFromValue (0.25), "0,25");
        // Reading must accept the same comma that writing produces, or a typed "0,5" would not
        // come back as one half.
        EXPECT_DOUBLE_EQ (shown.volumeSlider().getValueFromText ("0,5"), 0.5);
    }
}

TEST_F (SettingsPagesTest, MidiShowsTheTargetTheOutputAndWhatResolves)
{
    // Without a stored device the Microsoft synth wins over an earlier port, and otherwise the
    // first port is taken. Two ports of the same name are told apart by identifier, and a device
    // that is gone shows the automatic entry with a message.
    const struct
    {
        const char* target;
        const char* device;
        std::vector<MidiDeviceInfo> outputs;
        // Item 0 of the outputs is the automatic one, so a device's item is its place plus one:
        // "b2" is the second port and gives 2. A target item of -1 skips the checks that depend on
        // the system.
        int targetItem, outputItem;
        bool generator;
        bool outputRowEnabled;
        // A null status means that just the beginning of the text is checked, for the target that
        // cannot be read.
        const char* status;
    } cases[] = {
        {"midi", "", {}, 1, 0, false, true, "Automatic"},
        {"midi",
         "",
         {{"Port A", "a"}, {"Microsoft GS Wavetable Synth", "gs"}},
         1,
         0,
         false,
         true,
         "Microsoft GS Wavetable Synth"},
        {"midi", "", {{"Port A", "a"}, {"Port B", "b"}}, 1, 0, false, true, "Port A"},
        {"midi", "b2", {{"Port B", "b1"}, {"Port B", "b2"}}, 1, 2, false, true, "Port B"},
        {"midi", "gone", {{"Port A", "a"}}, 1, 0, false, true, "The MIDI device you chose is no longer available."},
        {"synth",
         "",
         {{"Port A", "a"}},
         0,
         0,
         false,
         false,
         "This system has no built-in sound generator Sarnik can use Built-in sound generator"},
        // Automatic as this system resolves it, where the generator's answer is the system's own.
        {"organ", "", {{"Port A", "a"}}, -1, 0, builtInSynthAvailable(), true, nullptr},
    };
    for (const auto& c : cases)
    {
        config->write ("playback_target", c.target);
        config->write ("midi_output_device", c.device);
        sound->midi->list = c.outputs;
        // The settings and the ports are in place first, because the new target reads them. The
        // page of the previous case is already gone, so nothing refers to the target being
        // replaced.
        makePlayers();
        MidiPage page (*sound->target, *sound->player, c.generator);
        const auto context = juce::String (c.target) + " " + c.device;
        if (c.targetItem >= 0)
        {
            EXPECT_EQ (page.targetChoice().getSelectedIndex(), c.targetItem) << context;
        }
        EXPECT_EQ (page.outputChoice().getSelectedIndex(), c.outputItem) << context;
        EXPECT_EQ (page.outputChoice().getItems().size(), (int)c.outputs.size() + 1) << context;
        if (c.targetItem >= 0)
        {
            EXPECT_EQ (page.rowAt (1).isEnabled(), c.outputRowEnabled) << context;
        }
        if (c.status != nullptr)
            EXPECT_EQ (page.statusText(), c.status) << context;
        else
            EXPECT_TRUE (page.statusText().startsWith ("The saved playback choice could not be read.")) << context;
    }

    // A choice stores through the target without reporting; only the test button reports.
    config->write ("playback_target", "midi");
    config->write ("midi_output_device", "");
    sound->midi->list = {{"Port A", "a"}, {"Port B", "b"}};
    makePlayers();
    MidiPage page (*sound->target, *sound->player, false);
    int changes = 0;
    page.onChanged = [&] { ++changes; };
    // Item 2 is the second port, after the automatic entry, so its identifier "b" is stored.
    page.outputChoice().onChange (2);
    EXPECT_EQ (stored ("midi_output_device"), "b");
    EXPECT_EQ (page.statusText(), "Port B");
    page.targetChoice().onChange (0);
    EXPECT_EQ (stored ("playback_target"), "synth");
    // The output row has no meaning while the built-in generator is the target, so it is disabled.
    EXPECT_FALSE (page.rowAt (1).isEnabled());
    EXPECT_EQ (changes, 0);
    // Back to MIDI before the test button is pressed, so the chord has a port to play into.
    page.targetChoice().onChange (1);
    page.testButton().onClick();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (page.testButton().getButtonText(), "Stop");
    // The button started the chord; it is stopped here so it does not go on while the page and the
    // sound are taken down.
    sound->player->stop();
}

TEST_F (SettingsPagesTest, TheBodyShowsTheStoredPageAmongSixAndItsPagesRaiseTheirEvents)
{
    // Written before the body is made, since the body picks its first page from the stored value.
    config->write ("settings_page", "3");
    SettingsWindow::Body body (services());
    EXPECT_EQ (body.sideList().getItems(),
               juce::StringArray ({"General", "Look and Feel", "Audio", "MIDI", "Samples", "Shortcuts"}));
    EXPECT_EQ (body.shownPage(), (int)SettingsWindow::midiPage);
    EXPECT_TRUE (body.midi().isVisible());
    EXPECT_FALSE (body.general().isVisible());

    int playback = 0;
    std::vector<bool> sharing, tooltips;
    // The handlers are set on the pages themselves. The audio, general and look pages are hidden
    // at this point, and their controls must still work.
    body.audio().onChanged = [&] { ++playback; };
    body.general().onUsageSharingChanged = [&] (bool on) { sharing.push_back (on); };
    body.looks().onTooltipsChanged = [&] (bool on) { tooltips.push_back (on); };
    body.audio().testButton().onClick();
    flip (body.general().usageSwitch());
    flip (body.looks().tooltipsSwitch());
    EXPECT_EQ (playback, 1);
    EXPECT_EQ (sharing, std::vector<bool> ({true}));
    EXPECT_EQ (tooltips, std::vector<bool> ({false}));
    // The second press ends the chord that the first one started.
    body.audio().testButton().onClick();

    body.general().setUsageSharing (false);
    body.general().setSampleNames (true);
    body.general().setTourEnabled (false);
    EXPECT_FALSE (body.general().usageSwitch().isOn());
    EXPECT_TRUE (body.general().sampleNamesSwitch().isOn());
    EXPECT_FALSE (body.general().tourButton().isEnabled());
    EXPECT_EQ (sharing.size(), 1u) << "the setters raise nothing";

    body.setSize (760, 790);
    // The body showed page 3 until now, so this is a real change and must be stored.
    body.sideList().select (0);
    EXPECT_EQ (stored ("settings_page"), "0");
    const auto image = snapshotSaved (body, "settings-window-general");
    const auto selectedRow = body.sideList().rowBounds (0);
    // The point lies 6 pixels in from the row's right end, at half its height.
    EXPECT_EQ (rgb (image, selectedRow.getRight() - 6, selectedRow.getCentreY()), palette::accent);
    // The remaining pages are drawn for the pictures alone; no pixel of them is checked.
    body.sideList().select (1);
    snapshotSaved (body, "settings-window-look-and-feel");
    body.sideList().select (2);
    snapshotSaved (body, "settings-window-audio");
    body.sideList().select (3);
    snapshotSaved (body, "settings-window-midi");
}
} // namespace sarnik
