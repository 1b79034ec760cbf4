// The shared words and colours of a plugin row: what the plugin is in every list
// and filter, install texts, the other-format hint, status colours and the
// category table.

#include "App/PluginOverview/PluginRowTexts.h"

#include "App/PluginLists/PluginProjectList.h"
#include "App/PluginOverview/LibraryPluginCount.h"
#include "App/PluginOverview/PluginListFormats.h"
#include "App/PluginOverview/PluginOverviewFilters.h"
#include "App/PluginOverview/PluginTypeFilter.h"
#include "App/ProjectDetail/StoredProjectFixtures.h"
#include "Support/InstalledEntries.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// Fills only the three fields that the install texts and the hint are checked with; the other
// fields of the row keep their defaults. The vectors are taken by value and moved in, so a call
// can pass braced lists.
PluginOverviewRow rowWith (int state, std::vector<juce::String> formats, std::vector<juce::String> installed)
{
    PluginOverviewRow row;
    row.installState = state;
    row.formats = std::move (formats);
    row.installedFormats = std::move (installed);
    return row;
}
} // namespace

// Each case takes the whole path: a song is stored in a library, counted together with an
// installed plugin, and the resulting row is given to the lists, the CSV and the type filter. They
// must agree on the type, or a plugin could be listed as one thing and filtered as another.
TEST (PluginRowTexts, whatAnInstalledPluginSaysItIsIsWhatTheListsAndTheTypeFilterSay)
{
    // A project keeps the plugin in a track's instrument slot; the installed plugin says what it is.
    struct Case
    {
        const char* what;
        std::int32_t instrumentKind;
        const char* declaredRole;
        const char* kind;
        bool instrument, effect;
    };
    // The kind 2 stands in two cases with different outcomes, so the number alone does not decide:
    // the declared role separates "other" from "effect". With kind 0 and an empty role the
    // installed plugin gives no answer, and the row falls back on the instrument slot of the
    // project.
    const Case cases[] = {
        {"neither instrument nor effect", 2, "other", "Neither instrument nor effect", false, false},
        {"an effect", 2, "effect", "Effect", false, true},
        {"an instrument", 1, "instrument", "Instrument", true, false},
        {"says nothing: the project's slot stands", 0, "", "Instrument", true, false},
    };
    for (const auto& c : cases)
    {
        // A new library for each case keeps the count at one row; songs of earlier cases would
        // otherwise be counted too.
        test::StoreLibrary library;
        const auto song = test::writeClapInstrumentSong (library.temp.file ("Song.dawproject"), "org.sarnik.test.detector",
                                                         "Detector", "Sarnik Tests");
        Project project;
        ProjectWriter::Result stored;
        ASSERT_EQ (test::readAndStore (library, song, project, stored), "") << c.what;
        // The folder has to be made before the file is written into it, and the && keeps that
        // order.
        const auto plugin = library.temp.file ("plugins/NoteDetector.clap");
        ASSERT_TRUE (plugin.getParentDirectory().createDirectory() && plugin.replaceWithText ("module"));
        InstalledPluginList installed;
        installed.scanned = true;
        // The song was written with the bare id, while the installed entry carries the same id
        // behind "clap:". The two have to meet in spite of that for the declared role to reach the
        // row.
        auto entry = test::installedEntry ("clap", "clap:org.sarnik.test.detector", "Detector", "Sarnik Tests",
                                           plugin.getFullPathName().toStdString(), c.instrumentKind);
        entry.declaredRole = c.declaredRole;
        installed.entries.push_back (entry);

        // The song's use and the installed entry must end up in a single row. The size is
        // asserted, not just expected, because the next line reads row 0.
        const auto counted = countLibraryPlugins (library.db, &installed);
        ASSERT_EQ (counted.error, "") << c.what;
        ASSERT_EQ (counted.model.rows.size(), 1u) << c.what;
        const auto& row = counted.model.rows[0];
        // This stays true even where the plugin calls itself an effect: it records how projects
        // use the plugin, not what the plugin is. A type worked out from this flag alone would
        // fail the first two cases.
        EXPECT_TRUE (row.usedAsInstrument) << c.what;
        // The text list and its CSV form, and the project list's type line.
        EXPECT_EQ (pluginListCells (row, false)[2], c.kind) << c.what;
        EXPECT_EQ (pluginListCells (row, true)[2], c.kind) << c.what;
        EXPECT_EQ (pluginProjectTypeText (row), c.kind) << c.what;
        // The CSV list as it is saved, read back: the row's first three cells.
        const auto csv = library.temp.file ("plugins.csv");
        ASSERT_TRUE (csv.replaceWithText (pluginListCsv (counted.model.rows))) << c.what;
        juce::StringArray lines;
        lines.addLines (csv.loadFileAsString());
        // The plugin's row is the second of two lines. The comparison below stops at the comma
        // after the third cell, so later columns can change without breaking this test.
        ASSERT_EQ (lines.size(), 2) << c.what;
        EXPECT_TRUE (lines[1].startsWith ("\"Detector\",\"Sarnik Tests\",\"" + juce::String (c.kind) + "\","))
            << c.what << ": " << lines[1];
        // The type menu's counts and the filter they stand for.
        const auto counts = countPluginTypes (counted.model.rows);
        // For the plugin that is neither, both counts are 0 although there is one row, so the two
        // counts need not add up to the number of rows.
        EXPECT_EQ (counts.instruments, c.instrument ? 1 : 0) << c.what;
        EXPECT_EQ (counts.effects, c.effect ? 1 : 0) << c.what;
        // The filter is asked with the same expectation as the count, so a count in the menu
        // matches the rows its filter lets through.
        EXPECT_EQ (pluginRowHasType (row, "role:instrument"), c.instrument) << c.what;
        EXPECT_EQ (pluginRowHasType (row, "role:effect"), c.effect) << c.what;
    }
}

TEST (PluginRowTexts, installTextsAndColoursByStatus)
{
    struct Case
    {
        int status;
        const char* text;
        std::uint32_t colour;
    };
    // Values outside the known range, here 5 and -1, get the same text and grey as 0. Statuses 2
    // and 4 share one colour and differ only in their text.
    const Case cases[] = {
        {0, "Unknown", 0xff8b9099}, {5, "Unknown", 0xff8b9099},   {-1, "Unknown", 0xff8b9099},
        {1, "Installed", 0xff4caf50}, {3, "Missing", 0xffe04040}, {4, "Partly installed", 0xffecd23c},
        {2, "Installed as VST3, CLAP", 0xffecd23c},
    };
    for (const auto& c : cases)
    {
        // Both installed formats are set in every case, yet only status 2 may name them.
        const auto row = rowWith (c.status, {"VST2"}, {"VST3", "CLAP"});
        EXPECT_EQ (pluginInstallText (row), c.text) << c.status;
        EXPECT_EQ (pluginInstallColour (c.status), c.colour) << c.status;
    }
    // An empty format list is no special case: the text ends after its fixed part, with the blank
    // still there.
    EXPECT_EQ (pluginInstallText (rowWith (2, {"VST2"}, {})), "Installed as ");
}

// The first three rows have the same formats and differ only in status, which shows that the
// status decides on the hint and not a comparison of the two lists.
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

// The order of the table is part of what is checked: the 15 instrument categories come first, at 0
// to 14, and the 21 others follow from 15. A new category changes the size and, if it is an
// instrument, the border as well.
TEST (PluginRowTexts, categoryTableAndNames)
{
    const auto& categories = pluginCategories();
    ASSERT_EQ (categories.size(), 36u);
    for (size_t i = 0; i < categories.size(); ++i)
        EXPECT_EQ (categories[i].second, i < 15) << categories[i].first;
    EXPECT_EQ (categories[0].first, "synthesizer");
    EXPECT_EQ (categories[15].first, "equalizer");
    EXPECT_EQ (categories.back().first, "utility");
    // Two calls must give the same object, so a reference to the table can be held without a copy.
    EXPECT_EQ (&pluginCategories(), &categories);

    for (const auto& [key, instrument] : categories)
        EXPECT_TRUE (pluginCategoryName (key).isNotEmpty()) << key;
    // Names are looked up by the exact key. "Reverb" is a shown name and not a key, so it gives an
    // empty text, as do keys that are not in the table and the empty key.
    EXPECT_EQ (pluginCategoryName ("reverb"), "Reverb");
    EXPECT_EQ (pluginCategoryName ("midi-generator"), "MIDI generator");
    EXPECT_EQ (pluginCategoryName ("Reverb"), "");
    EXPECT_EQ (pluginCategoryName ("unknown"), "");
    EXPECT_EQ (pluginCategoryName ("other"), "");
    EXPECT_EQ (pluginCategoryName (""), "");
}
