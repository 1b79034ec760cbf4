// Revealing files through a recording layer: one path shown directly (its
// folder once it is gone), several offered in a numbered menu, and texts that
// name no place shown nowhere.

#include "Window/FileReveal.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

struct Item
{
    int id;
    juce::String text;
    bool enabled;
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({it.getItem().itemID, it.getItem().text, it.getItem().isEnabled});
    return items;
}

juce::StringArray pathsOf (const std::vector<juce::File>& files)
{
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add (file.getFullPathName());
    return paths;
}
} // namespace

TEST (FileReveal, onePathIsShownDirectlyAndAMissingOneByItsFolder)
{
    test::TempFolder temp;
    const auto file = temp.file ("tracks/Bass.mid");
    ASSERT_TRUE (file.create().wasOk());
    const struct
    {
        const char* what;
        juce::String path;
        juce::StringArray shown;
    } cases[] = {
        {"a file", file.getFullPathName(), {file.getFullPathName()}},
        {"a folder", temp.file ("tracks").getFullPathName(), {temp.file ("tracks").getFullPathName()}},
        {"a file that is gone", temp.file ("tracks/Gone.mid").getFullPathName(), {temp.file ("tracks").getFullPathName()}},
        {"a text that names no place", "tracks/Bass.mid", {}},
    };
    for (const auto& c : cases)
    {
        RecordingFileRevealer revealer;
        revealFiles ({c.path}, revealer);
        EXPECT_EQ (pathsOf (revealer.shown), c.shown) << c.what;
        EXPECT_TRUE (revealer.menus.empty()) << c.what;
    }

    RecordingFileRevealer failing;
    failing.failure = "no file browser";
    test::LogCapture log;
    revealFiles ({file.getFullPathName()}, failing);
    EXPECT_TRUE (log.contains ("File | could not be shown | no file browser"));
}

TEST (FileReveal, severalPathsAreOfferedInANumberedMenu)
{
    test::TempFolder temp;
    const auto first = temp.file ("a.mid");
    ASSERT_TRUE (first.create().wasOk());
    const auto second = temp.file ("gone/b.mid");
    const auto third = temp.file ("c.mid");
    ASSERT_TRUE (third.create().wasOk());

    RecordingFileRevealer revealer;
    revealFiles ({first.getFullPathName(), second.getFullPathName(), third.getFullPathName()}, revealer);
    ASSERT_EQ (revealer.menus.size(), 1u);
    EXPECT_TRUE (revealer.shown.empty()) << "nothing before a pick";
    const auto items = itemsOf (revealer.menus[0]);
    ASSERT_EQ (items.size(), 3u);
    const juce::File files[] = {first, second, third};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (items[(size_t) i].id, i + 1);
        EXPECT_EQ (items[(size_t) i].text, files[i].getFullPathName());
        EXPECT_TRUE (items[(size_t) i].enabled);
    }

    revealer.pick (3);
    revealer.pick (2);
    EXPECT_EQ (pathsOf (revealer.shown), juce::StringArray (third.getFullPathName(), temp.file ("gone").getFullPathName()));

    // No paths: no menu and nothing shown.
    RecordingFileRevealer none;
    revealFiles ({}, none);
    EXPECT_TRUE (none.menus.empty() && none.shown.empty());
}
