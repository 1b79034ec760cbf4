/*
 * Checks what happens when a plugin picture is saved to a file or copied to the clipboard. A save
 * runs in two steps: it launches a chooser that merely records the request, and the test then
 * calls the recorded answer with a file, as the user's choice would. That answer settles the file
 * name, copies the picture, remembers the folder and reports to the window. The clipboard is
 * covered by the raw bitmap bytes, by the messages for unreadable files and by a round trip
 * through a separate X server.
 */
#include "UI/Views/PluginLook/PluginLookActions.h"

#include "App/Service/DownloadsFolder.h"
#include "Support/TestSupport.h"
#include "Tests/UI/Views/PluginLook/LookTestDoubles.h"
#include "UI/Views/PluginLook/PluginLookRoad.h"

#include "Support/OwnDisplay.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
TEST (ClipboardDibBytes, TakesAnImageWithoutAlphaBottomRowFirst)
{
    juce::Image image (juce::Image::RGB, 3, 2, true);
    image.setPixelAt (0, 0, juce::Colour (0xff102030));
    image.setPixelAt (0, 1, juce::Colour (0xff708090));
    const auto bytes = clipboardDibBytes (image);
    // A 40 byte header and 3 * 2 pixels of 4 bytes make 64.
    ASSERT_EQ (bytes.size(), 64u);
    // Row 1 comes first, its pixels stored as blue, green, red, alpha. A row takes 12 bytes, so
    // row 0 starts at 52. The image has no alpha of its own, and 0xff is written for it, also for
    // the untouched black pixel.
    EXPECT_EQ (std::vector<int> (bytes.begin() + 40, bytes.begin() + 48),
               (std::vector<int> { 0x90, 0x80, 0x70, 0xff, 0, 0, 0, 0xff }));
    EXPECT_EQ (std::vector<int> (bytes.begin() + 52, bytes.begin() + 56), (std::vector<int> { 0x30, 0x20, 0x10, 0xff }));
    EXPECT_TRUE (clipboardDibBytes ({}).empty());
}

// One save with its surroundings. The temporary folder is declared first because the picture and
// the target folder are made inside it. The window is shared so that a test can drop it while a
// save is pending.
struct SaveRoad
{
    test::TempFolder temp;
    test::MemorySettings settings;
    PluginLookState state;
    std::vector<test::RecordingChooser::Launch> launches;
    std::shared_ptr<test::RecordingWindow> window = std::make_shared<test::RecordingWindow>();
    juce::File picture = test::writePng (temp.file ("look_cache/picture.png"), 4, 3, juce::Colours::green);
    juce::File folder = temp.file ("saved");

    SaveRoad()
    {
        folder.createDirectory();
        settings.values["plugin_look_folder"] = folder.getFullPathName();
        // Choosers made here all record into the same list, so a second request shows up as a
        // second launch. The lambda holds this, so the object must stay where it is.
        state.makeChooser = [this] {
            auto chooser = std::make_unique<test::RecordingChooser>();
            chooser->launches = &launches;
            return chooser;
        };
    }

    void save (const juce::String& title = "Synth - Lead")
    {
        savePluginLookPicture (state, settings, window, picture, title);
    }

    void answer (const juce::File& chosen) const
    {
        ASSERT_FALSE (launches.empty());
        launches.back().answer (chosen);
    }

    // Compares the raw bytes: a picture that was decoded and written anew would not count. A file
    // that cannot be read gives false.
    bool isThePicture (const juce::File& file) const
    {
        juce::MemoryBlock a, b;
        return file.loadFileAsData (a) && picture.loadFileAsData (b) && a == b;
    }
};

TEST (SavePluginLookPicture, OpensTheChooserOnTheTitleInTheLastFolder)
{
    struct Case
    {
        const char* title;
        const char* suggested;
    };
    // The colon and the question mark, which Windows forbids in file names, become underscores; an
    // empty title falls back to "Plugin".
    const Case cases[] = {
        { "Synth - Lead", "Synth - Lead.png" },
        { "Synth: Lead?", "Synth_ Lead_.png" },
        { "", "Plugin.png" },
    };
    for (const auto& c : cases)
    {
        SaveRoad road;
        road.save (c.title);
        ASSERT_EQ (road.launches.size(), 1u);
        const auto& launch = road.launches[0];
        EXPECT_EQ (launch.title, "Save as...");
        EXPECT_EQ (launch.suggested, road.folder.getChildFile (c.suggested)) << c.title;
        EXPECT_EQ (launch.pattern, "*.png");
        EXPECT_TRUE (launch.warn);
    }

    // A folder that was deleted meanwhile, or none stored, starts in Downloads.
    for (const auto* stored : { "gone", "" })
    {
        SaveRoad road;
        road.settings.values["plugin_look_folder"] = *stored ? road.temp.file (stored).getFullPathName() : "";
        road.save();
        ASSERT_EQ (road.launches.size(), 1u);
        EXPECT_EQ (road.launches[0].suggested.getParentDirectory(), downloadsFolder());
    }
}

TEST (FinishSavePluginLookPicture, SavesAsPngThroughATemporaryBesideTheTarget)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    };
    // Another extension is replaced and a missing one added. "X.PNG" stays as it is, since the
    // check ignores case.
    const Case cases[] = {
        { "x.txt", "x.png" },
        { "x", "x.png" },
        { "X.PNG", "X.PNG" },
        { "x.png", "x.png" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        SaveRoad road;
        const auto target = road.temp.file ("elsewhere").getChildFile (c.written);
        target.getParentDirectory().createDirectory();
        road.save();
        road.answer (target.getSiblingFile (c.chosen));
        EXPECT_TRUE (road.isThePicture (target));
        // One entry means that the temporary is gone and that nothing was written under the chosen
        // name "x.txt".
        EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        // The save began in "saved", so the stored folder must have moved on to "elsewhere".
        EXPECT_EQ (road.settings.values["plugin_look_folder"], target.getParentDirectory().getFullPathName());
        // This is an array with one empty string: a successful save sets the status once, to
        // blank.
        EXPECT_EQ (road.window->statusTexts, juce::StringArray (""));
        EXPECT_EQ (road.launches.size(), 1u);
    }
}

TEST (FinishSavePluginLookPicture, AsksAgainBeforeAChangedNameReplacesAFile)
{
    SaveRoad road;
    const auto existing = road.folder.getChildFile ("x.png");
    test::writeBytes (existing, std::string ("the user's own picture"));
    road.save();
    // "x.txt" turns into "x.png", a file the chooser had no chance to warn about. Nothing may be
    // written until a second chooser has offered that name.
    road.answer (road.folder.getChildFile ("x.txt"));
    EXPECT_EQ (existing.loadFileAsString(), "the user's own picture");
    EXPECT_FALSE (road.folder.getChildFile ("x.txt").exists());
    ASSERT_EQ (road.launches.size(), 2u);
    EXPECT_EQ (road.launches[1].suggested, existing);
    EXPECT_TRUE (road.launches[1].warn);
    EXPECT_TRUE (road.window->statusTexts.isEmpty());

    // Chosen again in the chooser that warns about it, it is replaced.
    road.answer (existing);
    EXPECT_TRUE (road.isThePicture (existing));
    EXPECT_EQ (road.window->statusTexts, juce::StringArray (""));
}

TEST (FinishSavePluginLookPicture, AFailedCopyKeepsTheOldFile)
{
    SaveRoad road;
    const auto existing = road.folder.getChildFile ("x.png");
    test::writeBytes (existing, std::string ("old picture"));
    // With the source gone the copy must fail, although the target name is valid.
    road.picture.deleteFile();
    // Starting without a stored folder shows that the answer itself stores it, even when the copy
    // fails.
    road.settings.values.clear();
    road.save();
    road.answer (existing);
    EXPECT_EQ (existing.loadFileAsString(), "old picture");
    // The old picture alone is left, with no temporary beside it.
    EXPECT_EQ (road.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (road.window->statusTexts, juce::StringArray ("The picture could not be saved."));
    EXPECT_EQ (road.settings.values["plugin_look_folder"], road.folder.getFullPathName());
}

TEST (FinishSavePluginLookPicture, ACancelOrAClosedWindowWritesNothing)
{
    SaveRoad road;
    road.settings.values.clear();
    road.save();
    // An empty file is how the chooser reports a cancel.
    road.answer ({});
    // Drops the test's reference to the window. The pending answer must not keep it alive, or the
    // next call would still save.
    road.window.reset();
    road.answer (road.folder.getChildFile ("x.png"));
    EXPECT_FALSE (road.folder.getChildFile ("x.png").exists());
    // Neither path may remember a folder.
    EXPECT_TRUE (road.settings.values.empty());
}

TEST (CopyPluginLookPicture, TellsWhenThePictureCannotBeCopied)
{
    test::TempFolder temp;
    test::writeBytes (temp.file ("broken.png"), std::string ("not a picture"));
    for (const auto* name : { "missing.png", "broken.png" })
    {
        test::RecordingWindow window;
        copyPluginLookPicture (window, temp.file (name));
        EXPECT_EQ (window.statusTexts, juce::StringArray ("The picture could not be copied.")) << name;
    }
}

TEST (CopyImageToClipboard, OffersThePictureAsPng)
{
    if (! test::haveTool ("xclip") || ! test::haveTool ("Xvfb"))
        GTEST_SKIP() << "needs xclip and Xvfb";
    // A server of its own keeps the test away from the clipboard of the desktop it runs on.
    test::OwnDisplay display;
    if (display.name.isEmpty())
        GTEST_SKIP() << "no X server could be started";
    const auto previous = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    // Set before the copy, so that the copying code and the xclip process started below, which
    // inherits the environment, meet on the same server.
    setenv ("DISPLAY", display.name.toRawUTF8(), 1);

    test::TempFolder temp;
    juce::Image image (juce::Image::ARGB, 5, 4, true);
    image.clear ({ 0, 0, 5, 2 }, juce::Colours::red);
    // A half transparent pixel makes the comparison cover alpha as well.
    image.setPixelAt (4, 3, juce::Colours::blue.withAlpha ((juce::uint8) 128));
    const auto file = temp.file ("picture.png");
    {
        // The inner block closes the stream, so the file is complete before it is copied.
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    const auto copied = copyImageToClipboard (file, nullptr);

    juce::ChildProcess paste;
    const auto started = paste.start (juce::StringArray { "xclip", "-selection", "clipboard", "-t", "image/png", "-o" });
    juce::MemoryBlock pasted;
    if (started)
    {
        // The stream trims the block to the bytes written when it is destroyed, so it must end
        // before pasted is compared.
        juce::MemoryOutputStream out (pasted, false);
        char buffer[4096];
        // Reads until no more bytes come, which is the end of the output.
        for (int got; (got = paste.readProcessOutput (buffer, (int) sizeof buffer)) > 0;)
            out.write (buffer, (size_t) got);
        paste.waitForProcessToFinish (10000);
    }
    // Restored ahead of the first ASSERT, because a failing one leaves the test at once.
    setenv ("DISPLAY", previous.toRawUTF8(), 1);

    ASSERT_TRUE (copied);
    ASSERT_TRUE (started);
    juce::MemoryBlock original;
    file.loadFileAsData (original);
    // The PNG must arrive byte for byte, not encoded again.
    EXPECT_TRUE (pasted == original);
    const auto back = juce::ImageFileFormat::loadFrom (pasted.getData(), pasted.getSize());
    // The expected pixels are decoded from the file as well, so both sides pass through the same
    // PNG reading.
    const auto expected = juce::ImageFileFormat::loadFrom (file);
    ASSERT_EQ (back.getBounds(), image.getBounds());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ (back.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << "," << y;
    EXPECT_EQ (back.getPixelAt (0, 0), juce::Colours::red);
}

} // namespace
} // namespace sarnik
