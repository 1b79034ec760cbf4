// The reader table and the workstation table agree: one reader row per format
// key, an entry for every format marked read and none for the others, a probe
// exactly where the extension does not decide, and packages where the package
// probes see them; every extension reaches the format the table names.

#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/Common/ReaderDispatch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace sarnik;

TEST (ReaderTable, everyRowBelongsToOneFormatAndEveryReadFormatHasAnEntry)
{
    std::set<std::string> keys;
    for (const auto& row : readerTable())
    {
        SCOPED_TRACE (row.formatKey);
        EXPECT_TRUE (keys.insert (row.formatKey).second) << "two rows for one key";
        const auto* format = findProjectFormat (row.formatKey);
        ASSERT_NE (format, nullptr) << "a row without its format in the workstation table";
        EXPECT_TRUE (row.entry != nullptr || row.probe != nullptr) << "a row that adds nothing";
        EXPECT_TRUE (row.refusal == nullptr || row.entry != nullptr) << "a head check without a reader";
        EXPECT_EQ (readerRowOf (row.formatKey), &row);
    }

    for (const auto& workstation : workstationTable())
        for (const auto& format : workstation.projectFormats())
        {
            SCOPED_TRACE (format.key);
            const auto* row = readerRowOf (format.key);
            const bool hasEntry = row != nullptr && row->entry != nullptr;
            const bool hasProbe = row != nullptr && row->probe != nullptr;
            EXPECT_EQ (hasEntry, format.has (formatFlag::read));
            EXPECT_EQ (hasProbe, format.has (formatFlag::probed));
            for (const auto extension : splitExtensions (format.extensions))
                EXPECT_EQ (hasPackageExtension (juce::File ("/x/Song." + juce::String (std::string (extension)))),
                           format.has (formatFlag::package))
                    << extension;
        }
    EXPECT_EQ (readerRowOf ("protools"), nullptr);
    EXPECT_EQ (readerRowOf ("Cubase"), nullptr);
}

TEST (ReaderTable, aFileThatNoProbeClaimsTakesThePlainFormatOfItsExtension)
{
    // The files do not exist, so no probe holds: ".cub" is still a KCS song by name.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "Song.ALS", "ableton" },  { "Song.all", "cubase-song" }, { "Song.cub", "kcs" },
        { "Song.sng", "pro24" },    { "Song.npr", "nuendo" },      { "Song.MMD3", "tracker" },
        { "Song.rns", "reason-old" }, { "Session.luna", "luna" },  { "Song.acd-zip", "acid" },
    };
    for (const auto& [name, key] : cases)
    {
        const auto* format = projectFormatOf (juce::File ("/sarnik-probe/" + juce::String (name)));
        ASSERT_NE (format, nullptr) << name;
        EXPECT_EQ (std::string (format->key), key) << name;
    }
    for (const auto* none : { "Song.logicx", "Jam.band", "Song", "Song.", "notes.txt", "Song.als.bak" })
        EXPECT_EQ (projectFormatOf (juce::File ("/sarnik-probe/" + juce::String (none))), nullptr) << none;
}
