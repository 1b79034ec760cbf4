/*
 * Checks how plain strings become settings of the plugin tab. Recent searches are split, trimmed,
 * compared without regard to case and capped, both when read and when one is added. Plugin keys
 * are split into parts, and those parts pick a studio entry only if exactly one entry holds them
 * all. The tests share no state.
 */
#include "App/PluginOverview/PluginTabSettings.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (PluginTabSettings, AStoredListKeepsEachTrimmedSearchOnceWhateverItsLineEnds)
{
    // The first spelling wins: "REVERB" and the padded "reverb" count as repeats, and the blank
    // line is dropped.
    EXPECT_EQ (readPluginRecentSearches ("reverb\nREVERB\n  reverb  \n\nDelay"), juce::StringArray ({"reverb", "Delay"}));
    EXPECT_EQ (readPluginRecentSearches ("a\r\nb\rc\n"), juce::StringArray ({"a", "b", "c"}));
    EXPECT_TRUE (readPluginRecentSearches ({}).isEmpty());
    juce::StringArray many;
    for (int i = 0; i < 30; ++i)
        many.add ("s" + juce::String (i));
    // Of s0 to s29 the first twenty stay, so the last one kept is s19.
    const auto read = readPluginRecentSearches (many.joinIntoString ("\n"));
    ASSERT_EQ (read.size(), pluginRecentSearchLimit);
    EXPECT_EQ (read[19], "s19");
}

TEST (PluginTabSettings, AddingASearchMovesItsEqualToTheFrontAndKeepsTwenty)
{
    juce::StringArray list{"serum", "Reverb", "delay"};
    // The new spelling replaces the old one: "Reverb" leaves the middle and "reverb" goes to the
    // front.
    EXPECT_TRUE (addPluginRecentSearch (list, "  reverb "));
    EXPECT_EQ (list, juce::StringArray ({"reverb", "serum", "delay"}));
    EXPECT_FALSE (addPluginRecentSearch (list, "   "));
    EXPECT_EQ (list.size(), 3);

    juce::StringArray full;
    for (int i = 0; i < pluginRecentSearchLimit; ++i)
        full.add ("s" + juce::String (i));
    EXPECT_TRUE (addPluginRecentSearch (full, "new"));
    ASSERT_EQ (full.size(), pluginRecentSearchLimit);
    EXPECT_EQ (full[0], "new");
    // The list held s0 to s19; "new" moves each back by one, so s19 falls off and s18 is last.
    EXPECT_EQ (full[pluginRecentSearchLimit - 1], "s18") << "the oldest is lost";
}

TEST (PluginTabSettings, AGroupKeysPartsAreItsIdentityKeysWithoutTheNumber)
{
    struct Case
    {
        std::string key;
        std::vector<std::string> parts;
    };
    // Parts come back sorted and without repeats or empty ones, and only text closed by a "|"
    // counts. In "a||a|tail" that leaves one "a".
    const std::vector<Case> cases{
        {"vst3:abc|name:serum|", {"name:serum", "vst3:abc"}},
        {"name:serum|#2", {"name:serum"}},
        {"name:serum", {}},
        {"a||a|tail", {"a"}},
        {"a|#", {"a"}}, // a "#" at the very end is not cut off: it is text after the last "|"
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (pluginKeyParts (c.key), c.parts) << c.key;
}

TEST (PluginTabSettings, AKeyPicksTheOneStudioEntryThatHoldsAllItsParts)
{
    const std::vector<std::string> entries{"name:serum|vst3:abc|", "name:diva|", "name:pro-q|clap:q|"};
    EXPECT_EQ (studioEntryForPluginKey ("vst3:abc|", entries), std::optional<std::string> ("name:serum|vst3:abc|"));
    EXPECT_EQ (studioEntryForPluginKey ("name:diva|#3", entries), std::optional<std::string> ("name:diva|"));
    // Parts in two different entries, a part in none, a part in two entries: nothing.
    EXPECT_FALSE (studioEntryForPluginKey ("name:diva|vst3:abc|", entries).has_value());
    EXPECT_FALSE (studioEntryForPluginKey ("name:nothing|", entries).has_value());
    EXPECT_FALSE (studioEntryForPluginKey ("name:x|", {"name:x|a|", "name:x|b|"}).has_value());
    // A key without parts must match nothing, although every entry trivially holds all of zero
    // parts.
    EXPECT_FALSE (studioEntryForPluginKey ("no parts", entries).has_value());
}
} // namespace sarnik
