// The path texts every project reader uses: Windows rules on every machine,
// paths of the other system and relative names left alone.

#include "Core/Platform/SamplePathTexts.h"

#include <gtest/gtest.h>

using namespace sarnik;

TEST (SamplePathTexts, nativeFormsFollowTheWindowsRulesAndLeaveOtherPathsAlone)
{
    struct Case
    {
        const char* text;
        bool usable;
        const char* native;
    };
    // Where usable is false the native text equals the input, slashes included. Otherwise "." and
    // doubled separators go and ".." takes the folder before it along, so "Kit/../Loops//beat.wav"
    // becomes "Loops\\beat.wav". A trailing backslash is dropped, except in "C:\\", where it is
    // the root.
    const Case cases[] = {
        { "/Users/me/Samples/kick.wav", false, "/Users/me/Samples/kick.wav" },
        { "C:/Music/Kit/../Loops//beat.wav", true, "C:\\Music\\Loops\\beat.wav" },
        { "C:\\Music\\.\\snare.wav\\", true, "C:\\Music\\snare.wav" },
        { "C:\\", true, "C:\\" },
        { "\\\\server\\share\\\\a\\..\\b.wav", true, "\\\\server\\share\\b.wav" },
        { "\\Music\\b.wav", true, "\\Music\\b.wav" },
        { "//server/share/b.wav", false, "//server/share/b.wav" },
        { "Samples/kick.wav", false, "Samples/kick.wav" },
        { "", false, "" },
        { "D:\\Klänge\\Überall.wav", true, "D:\\Klänge\\Überall.wav" },
    };
    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (isUsableAbsolutePath (text), c.usable) << c.text;
        // The bytes go in undecoded here, so the row with umlauts passes only if toNativePath
        // reads them as UTF-8.
        EXPECT_EQ (toNativePath (c.text), juce::String::fromUTF8 (c.native)) << c.text;
    }
}

TEST (SamplePathTexts, slashTextsReplaceEveryBackslash)
{
    EXPECT_EQ (toSlashPath (juce::String ("C:\\a\\b/c.wav")), "C:/a/b/c.wav");
    EXPECT_EQ (toSlashPath (juce::String::fromUTF8 ("\\\\srv\\Klänge")), "//srv/Klänge");
    // A file is accepted as well as a text.
    EXPECT_EQ (toSlashPath (juce::File ("/tmp/x.wav")), "/tmp/x.wav");
}
