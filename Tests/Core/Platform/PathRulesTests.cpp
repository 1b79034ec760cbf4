/*
 * Runs the path functions of sarnik::platform over tables of literal paths. Each row names the
 * style to judge by, so both systems' rules are tested on whichever machine runs the tests.
 * Splitting into parts is the exception: it takes no style and cuts at both separators. Each loop
 * streams the row's path, and mostly its style, into the expectation, because a failure inside a
 * loop would otherwise not tell which row it came from. The last test has no table of expected
 * values and compares fileOfFullPath with juce::File itself.
 */
#include "Core/Platform/PathRules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using sarnik::platform::PathCase;
using sarnik::platform::PathStyle;

namespace
{
constexpr auto win = PathStyle::windows;
constexpr auto posix = PathStyle::posix;

// Whatever is not win prints as posix, which is enough for tables that use just these two styles.
const char* styleName (PathStyle style)
{
    return style == win ? "windows" : "posix";
}
} // namespace

TEST (PathRules, absolutePathsFollowEachSystemsRule)
{
    struct Case
    {
        const char* path;
        PathStyle style;
        bool absolute;
    };
    // On Windows a colon as second character is enough, so "c:" without a separator counts and "C"
    // alone does not. A leading backslash counts there too, while on posix only a leading slash
    // does.
    const Case cases[] = {
        { "C:\\Music", win, true },
        { "c:", win, true },
        { "\\Music", win, true },
        { "\\\\server\\share", win, true },
        { "/Music", win, false }, // not absolute on Windows
        { "Music\\Song.als", win, false },
        { "1:x", win, true }, // the rule looks only at the colon
        { "", win, false },
        { "C", win, false },
        { "/music", posix, true },
        { "//music", posix, true },
        { "music/song.als", posix, false },
        { "C:\\Music", posix, false },
        { "\\Music", posix, false },
        { "", posix, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sarnik::platform::isAbsolutePath (c.path, c.style), c.absolute)
            << styleName (c.style) << " " << c.path;
}

TEST (PathRules, foreignAbsolutePathsAreThoseOfTheOtherSystem)
{
    struct Case
    {
        const char* path;
        PathStyle style;
        bool foreign;
    };
    // Foreign is not simply the opposite of absolute. "1:x" is absolute by the Windows rule above,
    // yet "1:a.wav" is not foreign on posix, where a real drive letter is asked for. On Windows
    // one leading slash with a name behind it is foreign, but a lone "/" and the double slash of
    // "//server/share" are not.
    const Case cases[] = {
        { "/Users/me/a.wav", win, true },
        { "/x", win, true },
        { "/", win, false },
        { "//server/share", win, false },
        { "C:\\a.wav", win, false },
        { "a.wav", win, false },
        { "", win, false },
        { "C:\\a.wav", posix, true },
        { "d:/a.wav", posix, true },
        { "\\a.wav", posix, true },
        { "1:a.wav", posix, false }, // no drive letter
        { "/home/me/a.wav", posix, false },
        { "a.wav", posix, false },
        { "C", posix, false },
        { "", posix, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sarnik::platform::isForeignAbsolutePath (c.path, c.style), c.foreign)
            << styleName (c.style) << " " << c.path;
}

TEST (PathRules, onlyTheSystemsOwnSeparatorSplitsANativePath)
{
    struct Case
    {
        const char* path;
        PathStyle style;
        const char* slashForm;
        const char* fileName;
    };
    // Windows cuts at both separators, so the mixed "C:\\Music/Set\\a.als" ends in "a.als". On
    // posix the backslash belongs to the name, so "back\\slash.als" comes back whole from both
    // functions.
    const Case cases[] = {
        { "C:\\Music\\Song.als", win, "C:/Music/Song.als", "Song.als" },
        { "C:\\Music/Set\\a.als", win, "C:/Music/Set/a.als", "a.als" },
        { "/home/me/back\\slash.als", posix, "/home/me/back\\slash.als", "back\\slash.als" },
        { "/home/me/Song.als", posix, "/home/me/Song.als", "Song.als" },
        { "Song.als", posix, "Song.als", "Song.als" },
        { "", win, "", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (sarnik::platform::nativeSlashPath (c.path, c.style), c.slashForm) << c.path << " " << styleName (c.style);
        EXPECT_EQ (sarnik::platform::nativeFileName (c.path, c.style), c.fileName) << c.path << " " << styleName (c.style);
    }
}

TEST (PathRules, splitDropsEmptyPartsAtBothSeparators)
{
    struct Case
    {
        const char* path;
        juce::StringArray parts;
    };
    // Leading separators vanish with the empty parts: "\\\\server\\share" gives the same two parts
    // as "server/share" would. The parts alone therefore no longer tell an absolute path from a
    // relative one.
    const Case cases[] = {
        { "C:\\Music\\Song.als", { "C:", "Music", "Song.als" } },
        { "/home//me/", { "home", "me" } },
        { "a\\b/c", { "a", "b", "c" } },
        { "\\\\server\\share", { "server", "share" } },
        { "Song.als", { "Song.als" } },
        { "", {} },
        { "/\\/", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sarnik::platform::splitPathParts (c.path), c.parts) << c.path;
}

TEST (PathRules, pathsEqualByTheStylesCaseAndSeparators)
{
    struct Case
    {
        const char* a;
        const char* b;
        PathStyle style;
        bool equal;
    };
    // Doubled and trailing separators do not count, except at the start of a Windows path, where
    // two backslashes mean a share and one means a root folder. "/" and "" differ although neither
    // holds a name, so comparing the split parts would not be enough.
    const Case cases[] = {
        { "C:\\Music", "c:/music", win, true },
        { "C:\\Music\\", "C:\\Music", win, true },
        { "C:\\Music\\\\Live", "C:\\Music\\Live", win, true },
        { "C:\\Music", "C:\\Musik", win, false },
        { "\\\\server\\share", "\\server\\share", win, false }, // a share is not a root folder
        { "/music", "/music/", posix, true },
        { "/music//live", "/music/live", posix, true },
        { "/Music", "/music", posix, false },
        { "/music\\live", "/music/live", posix, false }, // a backslash is a name character
        { "/", "/", posix, true },
        { "/", "", posix, false },
        { "", "", posix, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sarnik::platform::pathsEqual (c.a, c.b, c.style), c.equal)
            << styleName (c.style) << " " << c.a << " | " << c.b;
}

TEST (PathRules, insideFolderAtAnyDepthButNotItself)
{
    struct Case
    {
        const char* file;
        const char* folder;
        PathStyle style;
        PathCase letterCase;
        bool inside;
    };
    // With ofStyle the style decides about case: the Windows rows match "c:/music" to "C:\\Music",
    // the posix rows keep "/Music" and "/music" apart. ignoreCase overrides that for posix.
    const auto own = PathCase::ofStyle;
    const auto any = PathCase::ignoreCase;
    // A match must end at a separator, or "C:\\MusicOld" would lie inside "C:\\Music". A trailing
    // separator on either side changes nothing, so a folder is not inside itself in either
    // spelling. The root "/" holds every file below it, while an empty folder text holds none.
    const Case cases[] = {
        { "C:\\Music\\Song.als", "C:\\Music", win, own, true },
        { "C:\\Music\\Live\\Song\\Song.als", "C:\\Music", win, own, true },
        { "c:/music/live/song.als", "C:\\Music\\", win, own, true },
        { "C:\\Music", "C:\\Music", win, own, false },
        { "C:\\Music\\", "C:\\Music", win, own, false },
        { "C:\\MusicOld\\Song.als", "C:\\Music", win, own, false }, // a longer name is a sibling
        { "C:\\Song.als", "C:\\Music", win, own, false },
        { "C:\\Song.als", "C:\\", win, own, true },
        { "/music/song.als", "/music", posix, own, true },
        { "/music/live/song/song.als", "/music/", posix, own, true },
        { "/Music/song.als", "/music", posix, own, false },
        { "/Music/song.als", "/music", posix, any, true },
        { "/music", "/music", posix, own, false },
        { "/music/", "/music", posix, any, false },
        { "/musicold/song.als", "/music", posix, any, false },
        { "/music\\song.als", "/music\\", posix, own, false }, // no separator in the folder's name
        { "/music//live/song.als", "/music/live", posix, own, true },
        { "/music/song.als", "/", posix, own, true },
        { "/", "/", posix, own, false },
        { "/music/song.als", "", posix, own, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sarnik::platform::isInsideFolder (c.file, c.folder, c.style, c.letterCase), c.inside)
            << styleName (c.style) << " " << c.file << " in " << c.folder;
}

TEST (PathRules, aFullPathMakesTheFileTheFrameworkWouldMakeOfIt)
{
    // Compares the resulting full path names, so the two files need not exist on the disk.
    const auto same = [] (const juce::String& text)
    { return sarnik::platform::fileOfFullPath (text).getFullPathName() == juce::File (text).getFullPathName(); };
    // Texts with repeated or trailing slashes, single and double dots, dots and tildes at the end
    // of a name, and one name beyond ASCII.
    for (const auto* text : { "/", "/a", "/a/b.als", "/a/", "/a//b", "//a", "/a/./b", "/a/../b", "/a/.", "/a/..",
                              "/a./b", "/.hidden/x", "/a/b~/c", "/a/...", "/n\xc3\xa9/x.rpp" })
        EXPECT_TRUE (same (juce::String::fromUTF8 (text))) << text;

    // Against the framework's own parse on many texts of the letters that matter to it.
    std::mt19937 random (7);
    // The fixed seed above makes the same texts in each run, so a failure can be repeated. The
    // array has no terminating zero, so sizeof is exactly the five letters to choose from.
    const char letters[] = { '/', '.', 'a', '~', ' ' };
    for (int i = 0; i < 20000; ++i)
    {
        // The leading slash keeps each text a full path, as fileOfFullPath expects. With 0 to 9
        // letters added, the texts are 1 to 10 characters long.
        std::string text = "/";
        const auto length = random() % 10;
        for (unsigned j = 0; j < length; ++j)
            text += letters[random() % sizeof (letters)];
        EXPECT_TRUE (same (juce::String (text))) << text;
    }
}
