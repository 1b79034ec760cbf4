// The project head's items, its location text and the missing-samples tooltip.

#include "App/ProjectView/HeadItems.h"

#include "App/Shell/GermanInterface.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using Kind = HeadItem::Kind;
using Items = std::vector<HeadItem>;
} // namespace

TEST (HeadItems, eachItemOnlyWithItsText)
{
    // The texts are read by position: 1 is the tempo, 2 the time signature, 4 and 5 the
    // workstation's name and version, 6 the file path, 7 and 8 the two warnings.
    ProjectHeadTexts full {"Song", "128", "4/4", "ableton", "Ableton Live", "11.3", "D:\\Work\\Songs\\Song.als",
                           "2 of 5 samples missing", "1 plugin missing: Serum"};
    struct Case
    {
        const char* what;
        ProjectHeadTexts texts;
        bool folders;
        Items items;
    };
    // The version at position 5 stays filled, which shows that it is dropped along with the name
    // it belongs to.
    auto noFacts = full;
    noFacts[1] = noFacts[2] = noFacts[4] = "";
    auto versionOnly = ProjectHeadTexts {};
    versionOnly[5] = "11.3";
    auto nameOnly = ProjectHeadTexts {};
    nameOnly[4] = "Ableton Live";
    nameOnly[8] = "1 plugin missing: Serum";
    // The folders link comes with the missing-samples warning and directly after it. The flag
    // changes its words but does not make it appear, as the last two cases show. An empty text
    // leaves no gap, and the others keep their order.
    const Case cases[] = {
        {"everything, folders set", full, true,
         {{Kind::fact, "128 BPM"}, {Kind::fact, "4/4"}, {Kind::fact, "Ableton Live 11.3"},
          {Kind::warning, "2 of 5 samples missing"}, {Kind::foldersLink, "Sample folders..."},
          {Kind::warning, "1 plugin missing: Serum"}, {Kind::location, "Work\\Songs"}}},
        {"no facts, no folders", noFacts, false,
         {{Kind::warning, "2 of 5 samples missing"}, {Kind::foldersLink, "Add sample folders..."},
          {Kind::warning, "1 plugin missing: Serum"}, {Kind::location, "Work\\Songs"}}},
        {"a version without a workstation name", versionOnly, true, {}},
        {"no missing samples, no folders link", nameOnly, false,
         {{Kind::fact, "Ableton Live"}, {Kind::warning, "1 plugin missing: Serum"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (buildHeadItems (c.texts, c.folders), c.items);
    }
}

TEST (HeadItems, theTempoPillKeepsItsUnitWithTheNumber)
{
    // The unit goes between the number and the word after it, so "160 varies" does not become "160
    // varies BPM".
    const std::pair<const char*, const char*> cases[] = {
        {"120", "120 BPM"},
        {"120.761", "120.761 BPM"},
        {"160 varies", "160 BPM varies"},
        {"99.5 varies", "99.5 BPM varies"},
        {" varies", " varies BPM"}, // no number before the word: nothing to move
    };
    for (const auto& [tempo, shown] : cases)
        EXPECT_EQ (headTempoText (tempo), shown) << tempo;

    // Built after the English cases, because from here on the decimal point is shown as a comma.
    test::GermanInterface german;
    EXPECT_EQ (headTempoText ("120.761"), "120,761 BPM");
    // Both sides use the translated pattern, so the test holds whatever the German word is. The
    // point goes in and the comma comes out.
    EXPECT_EQ (headTempoText (juce::translate ("VALUE varies").replace ("VALUE", "160.5")),
               juce::translate ("VALUE varies").replace ("VALUE", "160,5 BPM"));
}

TEST (HeadItems, locationIsTheFolderWithTheOneAboveIt)
{
    // Both kinds of slash work and come out as they went in. With just the drive above the file,
    // the drive stands alone, and a bare file name has no folder to show.
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\Work\\Songs\\Song.als", "Work\\Songs"},
        {"/home/me/Songs/Song.als", "me/Songs"},
        {"D:\\Songs\\Song.als", "D:\\Songs"},
        {"D:\\Song.als", "D:"},
        {"Song.als", ""},
    };
    for (const auto& [path, text] : cases)
        EXPECT_EQ (headLocationText (path), text) << path;
}

TEST (HeadItems, missingSamplesTooltipListsTenNames)
{
    // Eleven names are one more than the tooltip lists, the smallest number that needs the closing
    // line.
    std::vector<juce::String> names;
    for (int i = 1; i <= 11; ++i)
        names.push_back ("Sample " + juce::String (i));
    // With no names to list, the tooltip falls back to the warning text.
    EXPECT_EQ (missingSamplesTooltip ({}, "3 of 4 samples missing"), "3 of 4 samples missing");
    // Exactly ten names fit and must not get an "and 0 more" line.
    const std::vector<juce::String> ten (names.begin(), names.begin() + 10);
    EXPECT_EQ (missingSamplesTooltip (ten, "x"), juce::StringArray (ten.data(), 10).joinIntoString ("\n"));
    const auto eleven = missingSamplesTooltip (names, "x");
    EXPECT_TRUE (eleven.startsWith ("Sample 1\nSample 2\n"));
    EXPECT_TRUE (eleven.endsWith ("Sample 10\nand 1 more"));
}
