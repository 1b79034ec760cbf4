// The workstation names and the statement of which formats this build reads.

#include "App/Content/Library/DawFormatSupport.h"
#include "App/Content/Library/DawNames.h"

#include "App/Shell/Workstations.h"
#include "Core/Model/WorkstationTable.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (DawFormatSupport, EveryKnownKeyHasANameAndARow)
{
    const auto& table = dawFormatSupport();
    ASSERT_EQ (table.size(), 26u);
    std::set<juce::String> keys;
    for (const auto& row : table)
    {
        keys.insert (row.key);
        EXPECT_NE (dawDisplayName (row.key), row.key) << row.key << " has a display name";
        EXPECT_TRUE (dawBadgeText (row.key).isNotEmpty()) << row.key << " has a badge";
        EXPECT_FALSE (row.versions.empty()) << row.key;
        EXPECT_TRUE (row.extensions.startsWithChar ('.')) << row.key;
    }
    EXPECT_EQ (keys.size(), 26u);
    EXPECT_EQ (table[2].key, "audition");
    EXPECT_EQ (table[2].name, "Adobe Audition, Cool Edit");
    EXPECT_EQ (dawDisplayName ("audition"), "Adobe Audition");
    EXPECT_EQ (dawDisplayName ("Ableton"), "Ableton") << "keys are compared exactly";
    EXPECT_EQ (findDawFormat ("Ableton"), nullptr);
    EXPECT_EQ (findDawFormat ("cubase")->extensions, ".cpr .all .arr .sng");
}

TEST (DawFormatSupport, TheTableSaysWhatThisBuildReads)
{
    // The readers that every build has; the others say that they are not read yet, and a
    // reader that joins the program changes its row by itself.
    for (const char* key : {"ableton", "dawproject"})
    {
        const auto* row = findDawFormat (key);
        ASSERT_NE (row, nullptr);
        EXPECT_TRUE (row->readToday) << key;
        EXPECT_EQ (row->versions.front().level, DawVersionSupport::read) << key;
    }
    EXPECT_EQ (findDawFormat ("ableton")->versions.size(), 4u);
    EXPECT_FALSE (readsAnyExtension (".logicx .ptx .song")) << "a package test needs a package";
    // Read or not is the workstation table's mark, also for a format found only as a package.
    for (const auto& row : dawFormatSupport())
        EXPECT_EQ (row.readToday, workstationIsRead (row.key.toStdString())) << row.key;
    EXPECT_TRUE (findDawFormat ("garageband")->readToday);
    EXPECT_EQ (findDawFormat ("garageband")->versions.front().text, "GarageBand 10.3 and 10.4");
    for (const auto& row : dawFormatSupport())
    {
        if (row.readToday)
            continue;
        ASSERT_EQ (row.versions.size(), 1u) << row.key;
        EXPECT_EQ (row.versions[0].level, DawVersionSupport::notRead) << row.key;
        EXPECT_EQ (row.versions[0].text, notReadYetText()) << row.key;
        EXPECT_EQ (row.note, "") << row.key;
    }
}

TEST (DawNames, ReasonIsNeverTranslated)
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\ncountries: xx\n\"Reason\" = \"Grund\"\n\"Ableton Live\" = \"Ableton Live X\"\n", false));
    EXPECT_EQ (dawDisplayName ("reason"), "Reason");
    EXPECT_EQ (dawDisplayName ("ableton"), "Ableton Live X");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
} // namespace sarnik
