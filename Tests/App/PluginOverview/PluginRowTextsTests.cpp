// The shared words and colours of a plugin row: install texts, the other-format
// hint, status colours and the category table.

#include "App/PluginOverview/PluginRowTexts.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

PluginOverviewRow rowWith (int state, std::vector<juce::String> formats, std::vector<juce::String> installed)
{
    PluginOverviewRow row;
    row.installState = state;
    row.formats = std::move (formats);
    row.installedFormats = std::move (installed);
    return row;
}
} // namespace

TEST (PluginRowTexts, installTextsAndColoursByStatus)
{
    struct Case
    {
        int status;
        const char* text;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {0, "Unknown", 0xff8b9099}, {5, "Unknown", 0xff8b9099},   {-1, "Unknown", 0xff8b9099},
        {1, "Installed", 0xff4caf50}, {3, "Missing", 0xffe04040}, {4, "Partly installed", 0xffecd23c},
        {2, "Installed as VST3, CLAP", 0xffecd23c},
    };
    for (const auto& c : cases)
    {
        const auto row = rowWith (c.status, {"VST2"}, {"VST3", "CLAP"});
        EXPECT_EQ (pluginInstallText (row), c.text) << c.status;
        EXPECT_EQ (pluginInstallColour (c.status), c.colour) << c.status;
    }
    EXPECT_EQ (pluginInstallText (rowWith (2, {"VST2"}, {})), "Installed as ");
}

TEST (PluginRowTexts, hintOnlyForAnotherFormat)
{
    EXPECT_EQ (pluginInstallHint (rowWith (1, {"VST2"}, {"VST3"})), "");
    EXPECT_EQ (pluginInstallHint (rowWith (3, {"VST2"}, {"VST3"})), "");
    EXPECT_EQ (pluginInstallHint (rowWith (2, {"VST2"}, {"VST3"})),
               "Your projects use VST2. On this computer only VST3 is installed.");
    // FORMAT is replaced first, so the INSTALLED placeholder is not hit by it.
    EXPECT_EQ (pluginInstallHint (rowWith (2, {"VST2", "AU"}, {"VST3", "CLAP"})),
               "Your projects use VST2, AU. On this computer only VST3, CLAP is installed.");
}

TEST (PluginRowTexts, categoryTableAndNames)
{
    const auto& categories = pluginCategories();
    ASSERT_EQ (categories.size(), 36u);
    for (size_t i = 0; i < categories.size(); ++i)
        EXPECT_EQ (categories[i].second, i < 15) << categories[i].first;
    EXPECT_EQ (categories[0].first, "synthesizer");
    EXPECT_EQ (categories[15].first, "equalizer");
    EXPECT_EQ (categories.back().first, "utility");
    EXPECT_EQ (&pluginCategories(), &categories);

    for (const auto& [key, instrument] : categories)
        EXPECT_TRUE (pluginCategoryName (key).isNotEmpty()) << key;
    EXPECT_EQ (pluginCategoryName ("reverb"), "Reverb");
    EXPECT_EQ (pluginCategoryName ("midi-generator"), "MIDI generator");
    EXPECT_EQ (pluginCategoryName ("Reverb"), "");
    EXPECT_EQ (pluginCategoryName ("unknown"), "");
    EXPECT_EQ (pluginCategoryName ("other"), "");
    EXPECT_EQ (pluginCategoryName (""), "");
}
