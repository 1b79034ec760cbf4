/*
 * Checks how a path is moved from one root folder to another purely as text, and how trailing
 * separators are cut from a root. Both work through tables of Windows, POSIX and mixed paths,
 * where a missing expectation means that the path does not lie under the old root. The comparison
 * is case-sensitive and respects whole folder names. The last test combines two such moves to tell
 * whether one root lies within the other.
 */
#include "Core/Platform/PathRebase.h"

#include <gtest/gtest.h>

using sarnik::platform::rebasePath;
using sarnik::platform::trimTrailingSeparators;

// Repeated and mixed separators at the end go together, but a root keeps one: a drive followed by
// two backslashes keeps the first, and two slashes become one.
TEST (PathRebase, trailingSeparatorsGoButDriveRootsAndLoneSlashesStay)
{
    struct Case
    {
        const char* text;
        const char* trimmed;
    };
    const Case cases[] = {
        {"C:\\Music\\", "C:\\Music"},
        {"C:\\Music\\\\/", "C:\\Music"},
        {"/Volumes/Lib/", "/Volumes/Lib"},
        {"/Volumes/Lib//", "/Volumes/Lib"},
        {"C:\\", "C:\\"},
        {"C:/", "C:/"},
        {"C:\\\\", "C:\\"},
        {"/", "/"},
        {"\\", "\\"},
        {"//", "/"},
        {"", ""},
        {"Music", "Music"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (trimTrailingSeparators (c.text), juce::String (c.trimmed)) << c.text;
}

// What follows the old root is appended to the new one: C:\Music\Song\a.als without C:\Music
// leaves \Song\a.als, which gives D:\Lib\Song\a.als. C:\Music2 starts with the same letters but is
// refused, because the match must end at a separator or at the end of the path.
TEST (PathRebase, pathsMoveUnderTheNewRootInTheirOwnSeparatorStyle)
{
    struct Case
    {
        const char* path;
        const char* oldRoot;
        const char* newRoot;
        const char* expected; // nullptr: the path does not lie under the old root
    };
    const Case cases[] = {
        // Windows paths.
        {"C:\\Music\\Song\\a.als", "C:\\Music", "D:\\Lib\\", "D:\\Lib\\Song\\a.als"},
        {"C:\\Music\\Song\\a.als", "C:\\Music\\", "D:\\Lib\\", "D:\\Lib\\Song\\a.als"},
        {"C:\\Music\\Sub\\a.als", "C:\\Music", "D:\\Archive\\", "D:\\Archive\\Sub\\a.als"},
        {"C:\\Music\\Song\\a.als", "C:\\Music", "/Volumes/Lib", "\\Volumes\\Lib\\Song\\a.als"},
        {"C:\\Music\\a.als", "C:\\", "E:\\Data", "E:\\Data/Music\\a.als"},
        {"C:\\Music\\a.als", "C:\\", "E:\\", "E:\\Music\\a.als"},
        {"C:\\Music2\\a.als", "C:\\Music", "D:\\Lib", nullptr},
        {"C:\\Musicals\\a.als", "C:\\Music", "D:\\Lib", nullptr},
        {"c:\\music\\a.als", "C:\\Music", "D:\\Lib", nullptr},
        // POSIX paths.
        {"/Users/me/Music/Song/a.als", "/Users/me/Music", "/Volumes/Lib", "/Volumes/Lib/Song/a.als"},
        {"/Users/me/Music/Song/a.als", "/Users/me/Music/", "/Volumes/Lib/", "/Volumes/Lib/Song/a.als"},
        {"/Users/me/Music/a.als", "/", "/Volumes/Lib", "/Volumes/Lib/Users/me/Music/a.als"},
        {"/Users/me/Music/a.als", "/", "/", "/Users/me/Music/a.als"},
        {"/Users/me/Musicals/a.als", "/Users/me/Music", "/x", nullptr},
        {"/users/me/music/a.als", "/Users/me/Music", "/x", nullptr},
        {"/Other/a.als", "/Users/me/Music", "/x", nullptr},
        {"/Users", "/Users/me/Music", "/x", nullptr}, // shorter than the root
        // The two styles meet.
        {"C:/Music/Song/a.als", "C:\\Music", "D:\\Lib", "D:/Lib/Song/a.als"},
        {"D:/Music/a.als", "D:/Music", "E:/Music", "E:/Music/a.als"},
        {"D:/Musicals/b.als", "D:/Music", "E:/Music", nullptr},
        {"C:\\Music/Mixed\\a.als", "C:/Music", "D:\\Lib", "D:\\Lib/Mixed\\a.als"}, // a mixed path keeps the base
        // A path equal to the root gives the adapted base.
        {"C:\\Music", "C:\\Music", "D:/Lib", "D:\\Lib"},
        {"C:/Music", "C:\\Music\\", "D:\\Lib", "D:/Lib"},
        {"C:\\Music", "C:\\Music", "C:\\Music", "C:\\Music"},
        // A path without a separator can only equal the root.
        {"Music", "Music", "D:\\Lib", "D:/Lib"},
        {"Music", "Music", "/Volumes/Lib", "\\Volumes\\Lib"},
        {"Musical", "Music", "/x", nullptr},
        // No root, no move.
        {"C:\\Music\\a.als", "", "D:\\Lib", nullptr},
        {"", "", "D:\\Lib", nullptr},
        {"", "C:\\Music", "D:\\Lib", nullptr},
        // Characters, not bytes, are counted at the seam.
        {"/M\xc3\xbcsik/\xc3\xa4.als", "/M\xc3\xbcsik", "/Neu", "/Neu/\xc3\xa4.als"},
    };
    for (const auto& c : cases)
    {
        // The table holds raw UTF-8 bytes, so the texts are decoded explicitly. In the last row
        // the old root has 6 characters but 7 bytes, and a cut counted in bytes would fall one
        // place too far.
        const auto result = rebasePath (juce::String::fromUTF8 (c.path), juce::String::fromUTF8 (c.oldRoot),
                                        juce::String::fromUTF8 (c.newRoot));
        SCOPED_TRACE (juce::String (c.path) + " | " + c.oldRoot + " -> " + c.newRoot);
        // The streamed value is evaluated only if the check fails, that is when there is a result,
        // so an empty optional is not dereferenced here.
        if (c.expected == nullptr)
            EXPECT_FALSE (result.has_value()) << *result;
        else
        {
            // ASSERT leaves the test when there is no result, which protects the dereference in
            // the next check. The remaining rows are then not run.
            ASSERT_TRUE (result.has_value());
            EXPECT_EQ (*result, juce::String::fromUTF8 (c.expected));
        }
    }
}

TEST (PathRebase, rootsRebasedOntoEachOtherTellWhetherTheyAreNested)
{
    // The relocation's nesting test: the new root under the old one, or the old under the new.
    const auto nested = [] (const char* oldRoot, const char* newRoot) {
        // Only whether a result exists matters, not its text. For D:\Music and D:\Music\Sub the
        // first call succeeds, and with the two swapped the second does. Equal roots count as
        // nested too.
        return rebasePath (newRoot, oldRoot, newRoot).has_value() || rebasePath (oldRoot, newRoot, oldRoot).has_value();
    };
    EXPECT_TRUE (nested ("D:\\Music", "D:\\Music\\Sub"));
    EXPECT_TRUE (nested ("D:\\Music\\Sub", "D:\\Music"));
    EXPECT_TRUE (nested ("D:\\Music", "D:\\Music\\"));
    EXPECT_TRUE (nested ("/music", "/music"));
    EXPECT_FALSE (nested ("D:\\Music", "D:\\Music2"));
    EXPECT_FALSE (nested ("/music/a", "/music/b"));
}
