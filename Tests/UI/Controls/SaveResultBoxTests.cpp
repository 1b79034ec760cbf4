// The save result box: its size follows what it holds, a long folder loses its
// start but never the file name, and a reason wider than the box leaves the name
// no room.

#include "Support/Pixels.h"
#include "UI/Controls/SaveResultBox.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
std::vector<std::pair<juce::String, juce::String>> failuresOf (int count, const juce::String& reason = "not found")
{
    std::vector<std::pair<juce::String, juce::String>> list;
    for (int i = 0; i < count; ++i)
        list.emplace_back ("Clip " + juce::String (i + 1) + ".mid", reason);
    return list;
}

juce::Image drawn (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (SaveResultBox, ItsHeightIsWhatItHolds)
{
    const struct
    {
        const char* name;
        int failures;
        const char* more;
        const char* prefix;
        const char* folder;
        const char* file;
        int kept;
        int failuresHeight;
        int height;
    } cases[] = {
        {"nine failures with the caller's more line", 9, "and 3 more", "Saved to: ", "/music/out", "", 6, 7 * 26,
         7 * 26 + 10 + 30},
        {"only a path line", 0, "", "Saved to: ", "/music/out", "a.mid", 0, 0, 30},
        {"only a file name", 0, "", "", "", "a.mid", 0, 0, 30},
        {"failures without a path: no gap", 2, "", "", "", "", 2, 52, 52},
        {"a more line without failures draws no box", 0, "and 3 more", "", "", "", 0, 0, 0},
        {"nothing at all", 0, "", "", "", "", 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SaveResultBox box (failuresOf (c.failures), c.prefix, c.folder, c.file, c.more);
        EXPECT_EQ ((int) box.keptFailures().size(), c.kept) << c.name;
        EXPECT_EQ (box.failuresHeight(), c.failuresHeight) << c.name;
        EXPECT_EQ (box.getWidth(), 400) << c.name;
        EXPECT_EQ (box.getHeight(), c.height) << c.name;
        bool self = true, children = true;
        box.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << c.name;
    }
    SaveResultBox nine (failuresOf (9), {}, {}, {}, {});
    EXPECT_EQ (nine.keptFailures().back().first, "Clip 6.mid") << "the first six stay, in their order";
}

TEST (SaveResultBox, ALongFolderLosesItsStartAndTheFileNameStaysWhole)
{
    const auto font = uiFont (12.0f, false);
    const juce::String path = "Saved to: /home/someone/Music/Projects/2026/September/Exports/Clips/Drums";
    EXPECT_EQ (SaveResultBox::fittedPath (path, font, 1000.0f), path) << "what fits stays as it is";
    const auto fitted = SaveResultBox::fittedPath (path, font, 150.0f);
    EXPECT_TRUE (fitted.startsWith (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))));
    EXPECT_TRUE (path.endsWith (fitted.substring (1)));
    EXPECT_LE (font.getStringWidthFloat (fitted.substring (1)), 150.0f);
    EXPECT_EQ (SaveResultBox::fittedPath (path, font, 0.0f).length(), 2) << "one character is always kept";

    // Drawn: the bold name ends the line right of the path; the line's box is the path box.
    SaveResultBox box ({}, "Saved to: ", "/home/someone/Music/Projects/2026/September/Exports/Clips/Drums/Loops",
                       "Warehouse Dub - Dub Chords 2.mid", {});
    const auto image = drawn (box);
    EXPECT_TRUE (pixels::near (image.getPixelAt (200, 3), 0xff121417));
    int light = pixels::countNear (image, 0xffe6e8ea, {200, 0, 200, 30}, 40);
    EXPECT_GT (light, 20) << "the file name is drawn in the right half";
}

TEST (SaveResultBox, AReasonWiderThanTheBoxLeavesTheNameNoRoom)
{
    const juce::String reason = juce::String::repeatedString ("the disk is full ", 8);
    SaveResultBox box ({{"Kick.wav", reason}, {"Snare.wav", "exists"}}, {}, {}, {}, {});
    const auto image = drawn (box);
    // Row one: red reason text across the whole inner width, no light name text at its left.
    EXPECT_GT (pixels::countNear (image, 0xffe04040, {10, 0, 60, 26}, 60), 0);
    EXPECT_EQ (pixels::countNear (image, 0xffe6e8ea, {10, 0, 380, 26}, 30), 0);
    // Row two: the name at the left, the short reason at the right, the line between the rows.
    EXPECT_GT (pixels::countNear (image, 0xffe6e8ea, {10, 26, 80, 26}, 40), 0);
    EXPECT_GT (pixels::countNear (image, 0xffe04040, {300, 26, 90, 26}, 60), 0);
    EXPECT_TRUE (pixels::near (image.getPixelAt (200, 26), 0xff333840));
}
} // namespace sarnik
