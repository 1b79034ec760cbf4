// The plugin-state transfer over DAWproject files written here: which formats
// read their file, the checksum that must still hold, the notice on plugins
// on no single track, a second transfer into the same timeline, a source cut
// short while it is read, and a big source that is refused unread.

#include "Core/Export/PluginStates/AbletonPluginStates.h"
#include "Core/Export/PluginStates/CubasePluginStates.h"
#include "Core/Export/PluginStates/DawprojectPluginStates.h"
#include "Core/Export/PluginStates/ReaperPluginStates.h"
#include "Core/Export/PluginStates/PluginStateFixtures.h"
#include "Core/Export/PluginStates/TransferPluginStates.h"
#include "Core/Formats/ContentHash.h"
#include "Support/FixtureFiles.h"
#include "Support/TestSupport.h"
#include "Support/Sanitizers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

using namespace sarnik;
using namespace sarnik::test;
using namespace sarnik::test::states;

namespace
{
// The first plugin has a stored preset and the second has no state at all, so a full reading gives
// two records, one with bytes and one with a notice.
std::string twoPluginArchive()
{
    return dawprojectArchive (projectXml (track ("t1", device ("ClapPlugin", clapId, statePath ("p/a.clap-preset"))) +
                                          track ("t2", device ("Vst3Plugin", vst3Id, ""))),
                              {{"p/a.clap-preset", clapPreset (clapId)}});
}

// Sets only the three fields that decide whether and how the source is read. The device count
// keeps its default until a test sets it.
Project sourceProject (const juce::File& file, const std::string& format, const std::string& checksum)
{
    Project project;
    project.path = file.getFullPathName().toStdString();
    project.sourceFormat = format;
    project.sourceChecksum = checksum;
    return project;
}

// Put into a timeline before a transfer, it shows afterwards whether the list was kept or
// replaced.
PluginStateRecord earlierRecord()
{
    PluginStateRecord record;
    record.trackKey = "earlier";
    return record;
}
} // namespace

// Each row starts from a timeline with one earlier record. The result of the call and the number
// of records together tell a refusal, a replaced list and a format without states apart.
TEST (TransferPluginStates, ReadsOnlyTheUnchangedFileOfAFormatWithStates)
{
    TempFolder temp;
    const auto archive = twoPluginArchive();
    const auto file = temp.file ("song.dawproject");
    ASSERT_TRUE (writeBytes (file, archive));
    const auto checksum = sha256Hex (archive);
    auto changed = archive;
    // Flips one bit in the middle of the file, so the length still agrees and only the checksum
    // can tell.
    changed[changed.size() / 2] ^= 0x01;
    const auto changedFile = temp.file ("changed.dawproject");
    ASSERT_TRUE (writeBytes (changedFile, changed));
    const auto emptyFile = temp.file ("empty.dawproject");
    ASSERT_TRUE (writeBytes (emptyFile, ""));

    // Read the count with the flag: 2 means the earlier record gave way to the two of the archive,
    // 0 that the file was read and held no plugins, and 1 that the list was left alone. The last
    // happens on a refusal, and also with success for a format that has no states.
    struct Case
    {
        const char* label;
        Project project;
        bool transferred;
        std::size_t records;
    };
    // clang-format off
    Case cases[] = {
        {"the file as imported", sourceProject (file, "dawproject", checksum), true, 2},
        {"no stored checksum", sourceProject (file, "dawproject", ""), false, 1},
        {"one changed byte", sourceProject (changedFile, "dawproject", checksum), false, 1},
        {"checksum in upper case", sourceProject (file, "dawproject", juce::String (checksum).toUpperCase().toStdString()),
         false, 1},
        {"file gone", sourceProject (temp.file ("gone.dawproject"), "dawproject", checksum), false, 1},
        {"a folder", sourceProject (temp.folder, "dawproject", checksum), false, 1},
        {"a relative path", [&] {
             // The name is that of a real file in the folder, but without the folder in front, and
             // it is refused like a missing file.
             auto project = sourceProject (file, "dawproject", checksum);
             project.path = "song.dawproject";
             return project;
         }(),
         false, 1},
        {"empty file of its checksum", sourceProject (emptyFile, "dawproject", sha256Hex ("")), true, 0},
        // Formats without states keep the list and read nothing, not even a missing file.
        {"no states in the format", sourceProject (temp.file ("gone.xpj"), "mpc", ""), true, 1},
        {"format id in another case", sourceProject (file, "DAWproject", checksum), true, 1},
        // Both go to the Cubase unit, which finds no Cubase project in a DAWproject archive.
        {"nuendo", sourceProject (file, "nuendo", checksum), true, 0},
        {"cubase", sourceProject (file, "cubase", checksum), true, 0},
        {"cubase changed", sourceProject (changedFile, "cubase", checksum), false, 1},
        {"logic package that is gone", sourceProject (temp.file ("gone.logicx"), "logic", ""), false, 1},
    };
    // clang-format on
    for (auto& entry : cases)
    {
        SCOPED_TRACE (entry.label);
        ExportTimeline timeline;
        timeline.pluginStates.push_back (earlierRecord());
        EXPECT_EQ (transferPluginStates (entry.project, timeline), entry.transferred);
        EXPECT_EQ (timeline.pluginStates.size(), entry.records);
        // This call reports a refusal through its return value alone. The notice and the lost
        // count belong to transferPluginStatesForExport, tested next.
        EXPECT_TRUE (timeline.notices.empty());
        EXPECT_EQ (timeline.pluginsLost, 0);
    }
}

// The export's own call wraps the transfer: when the source is refused, it adds the project's
// device count to the lost plugins and writes one notice for all of them.
TEST (TransferPluginStates, TheExportsTransferCountsEveryDeviceLostOnceWithOneNotice)
{
    TempFolder temp;
    const auto archive = twoPluginArchive();
    const auto file = temp.file ("song.dawproject");
    ASSERT_TRUE (writeBytes (file, archive));
    auto changed = archive;
    changed[changed.size() / 3] ^= 0x10;
    const auto changedFile = temp.file ("changed.dawproject");
    ASSERT_TRUE (writeBytes (changedFile, changed));
    const std::string lost = "Source project changed or is unavailable; plugins were omitted";

    struct Case
    {
        const char* label;
        Project project;
        std::int32_t pluginsLost;
        std::size_t records;
    };
    Case cases[] = {
        {"unchanged", sourceProject (file, "dawproject", sha256Hex (archive)), 0, 2},
        {"one changed byte", sourceProject (changedFile, "dawproject", sha256Hex (archive)), 5, 0},
        {"no stored checksum", sourceProject (file, "dawproject", ""), 5, 0},
        {"no states in the format", sourceProject (temp.file ("gone.xpj"), "mpc", ""), 0, 0},
    };
    for (auto& entry : cases)
    {
        SCOPED_TRACE (entry.label);
        // Five differs from the two plugins in the archive, so a loss of 5 shows that the count
        // comes from the project and not from a reading of the file.
        entry.project.deviceCount = 5;
        ExportTimeline timeline;
        transferPluginStatesForExport (entry.project, timeline);
        EXPECT_EQ (timeline.pluginsLost, entry.pluginsLost);
        EXPECT_EQ (timeline.pluginStates.size(), entry.records);
        // Five lost plugins still make one notice. The format without states loses nothing and
        // stays silent, although its file does not exist.
        EXPECT_EQ (timeline.notices, entry.pluginsLost > 0 ? std::vector<std::string> {lost} : std::vector<std::string>());
    }
}

TEST (TransferPluginStates, ASecondTransferReplacesTheList)
{
    TempFolder temp;
    const auto archive = twoPluginArchive();
    const auto file = temp.file ("song.dawproject");
    ASSERT_TRUE (writeBytes (file, archive));
    const auto project = sourceProject (file, "dawproject", sha256Hex (archive));

    ExportTimeline timeline;
    // Both calls use the same timeline. If the second one appended, there would be four records
    // instead of two.
    ASSERT_TRUE (transferPluginStates (project, timeline));
    ASSERT_TRUE (transferPluginStates (project, timeline));
    ASSERT_EQ (timeline.pluginStates.size(), 2u);
    EXPECT_EQ (timeline.pluginStates[0].trackKey, "t1");
    EXPECT_EQ (timeline.pluginStates[0].state, clapPreset (clapId));
    EXPECT_EQ (timeline.pluginStates[1].trackKey, "t2");
    // A plugin without a stored state is still listed, with a notice of its own.
    EXPECT_EQ (timeline.pluginStates[1].notice, "Plugin has no settings");
}

TEST (TransferPluginStates, OneNoticeCountsThePluginsOnNoSingleTrack)
{
    const auto record = [] (std::string trackKey, std::string omission)
    {
        PluginStateRecord made;
        made.trackKey = std::move (trackKey);
        made.omission = std::move (omission);
        return made;
    };
    ExportTimeline timeline;
    timeline.notices.push_back ("earlier");
    // These three are the ones that count: no track key and exactly this reason. Of the three that
    // follow, one has a track, one has another reason, and one differs by a final full stop.
    for (int i = 0; i < 3; ++i)
        timeline.pluginStates.push_back (record ("", "Plugin is not on a single track"));
    timeline.pluginStates.push_back (record ("t1", "Plugin is not on a single track"));
    timeline.pluginStates.push_back (record ("", "Plugin settings are missing"));
    timeline.pluginStates.push_back (record ("", "Plugin is not on a single track."));
    noteNotOnSingleTrack (timeline);
    // The new notice is added behind the earlier one, which stays as it was.
    EXPECT_EQ (timeline.notices,
               (std::vector<std::string>{"earlier", "Plugins not on a single track were omitted: 3"}));

    // With nothing to count, no notice is written, not even one that says 0.
    ExportTimeline none;
    none.pluginStates.push_back (record ("t1", "Plugin is not on a single track"));
    noteNotOnSingleTrack (none);
    EXPECT_TRUE (none.notices.empty());
}

// A sanitizer's shadow memory counts against the limit this relies on.
#if ! SARNIK_ADDRESS_SANITIZER && ! SARNIK_THREAD_SANITIZER
namespace
{
// 0 when a transfer of the sparse file is refused while the process may
// allocate only a little more than it holds now: the file is above the
// readers' whole-file limit, so nothing of it is mapped or copied.
int transferUnderDataLimit (const Project& project)
{
    // Stays 0 when the file cannot be opened or read, which is later treated as a failed setup.
    unsigned long dataPages = 0;
    if (FILE* statm = std::fopen ("/proc/self/statm", "r"))
    {
        // Skips five fields and reads the sixth, the data and stack size in pages.
        if (std::fscanf (statm, "%*s %*s %*s %*s %*s %lu", &dataPages) != 1)
            dataPages = 0;
        std::fclose (statm);
    }
    // Leaves 64 MiB above the present use. With 10,000 pages of 4096 bytes the cap is 40,960,000 +
    // 67,108,864 = 108,068,864 bytes, far too little for a copy of a 768 MiB file.
    const auto cap = (rlim_t)(dataPages * (unsigned long)sysconf (_SC_PAGESIZE) + 64 * 1024 * 1024);
    // The soft and the hard limit are both set, so the limit holds for the rest of the process.
    // That is why this runs in the child of a death test.
    const rlimit limit{cap, cap};
    // A code of its own for a setup that failed, so it cannot be mistaken for an answer about the
    // transfer.
    if (dataPages == 0 || setrlimit (RLIMIT_DATA, &limit) != 0)
        return 3;
    // The exit code tells what went wrong: 1 when the transfer went through, 2 when it was refused
    // but changed the list, and 5 when it ran into the memory limit.
    try
    {
        ExportTimeline timeline;
        timeline.pluginStates.push_back (earlierRecord());
        if (transferPluginStates (project, timeline))
            return 1;
        return timeline.pluginStates.size() == 1 ? 0 : 2;
    }
    catch (const std::bad_alloc&)
    {
        return 5;
    }
}
} // namespace

// Real projects reach the unit of their format: the records are that unit's
// reading of the file, with the plugins the file holds.
TEST (TransferPluginStates, RealProjectsReachTheUnitOfTheirFormat)
{
    using Unit = std::vector<PluginStateRecord> (*) (const std::uint8_t*, std::size_t);
    // The unit is called directly as well, and its records are what the transfer has to deliver.
    struct Case
    {
        const char* folder;
        const char* name;
        const char* format;
        Unit unit;
        const char* pluginFormat;
    };
    // The last row gives a Cubase file the format "nuendo" and expects the same unit to read it.
    const Case cases[] {
        {"ableton", "live9-patch-2-0point.als", "ableton", abletonPluginStates, "au"},
        {"reaper", "test1.rpp", "reaper", reaperPluginStates, "vst2"},
        {"cubase", "Example Project (Cubase 8.5 64-bit).cpr", "cubase", cubasePluginStates, "vst3"},
        {"cubase", "Example Project (Cubase 14).cpr", "nuendo", cubasePluginStates, "vst3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = fixtureFile (c.folder, c.name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
        ExportTimeline timeline;
        // The checksum is taken from the same bytes that go to the unit below, so both readings
        // are of one content.
        ASSERT_TRUE (transferPluginStates (sourceProject (file, c.format, sha256Hex (data, bytes.getSize())), timeline));
        const auto direct = c.unit (data, bytes.getSize());
        // Without this, two empty lists would agree and the comparison below would prove nothing.
        ASSERT_FALSE (timeline.pluginStates.empty());
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ (timeline.pluginStates.size(), direct.size());
        for (std::size_t i = 0; i < direct.size(); ++i)
        {
            EXPECT_EQ (timeline.pluginStates[i].pluginId, direct[i].pluginId);
            EXPECT_EQ (timeline.pluginStates[i].state, direct[i].state);
        }
        // One plugin of the expected format is enough; a real project may hold others beside it.
        EXPECT_TRUE (std::any_of (direct.begin(), direct.end(),
                                  [&] (const PluginStateRecord& r) { return r.format == c.pluginFormat; }));
    }
}

TEST (TransferPluginStatesDeathTest, ABigSourceIsRefusedUnread)
{
    // A DAWproject with 768 MiB of audio in front of its documents, as a sparse file:
    // no reader imports a file that large, and its states are not read either.
    TempFolder temp;
    const auto archive = twoPluginArchive();
    // 805,306,368 bytes.
    const std::uint64_t hole = 768ull * 1024 * 1024;
    const auto file = temp.file ("big.dawproject");
    {
        // The inner block closes the stream, so everything is written out before the size is
        // checked.
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary);
        // Writing after a seek past the end leaves a gap that reads as zeros and takes up hardly
        // any disk space where the file system supports sparse files.
        out.seekp ((std::streamoff)hole);
        out.write (archive.data(), (std::streamsize)archive.size());
        ASSERT_TRUE (out.good());
    }
    ASSERT_EQ ((std::uint64_t)file.getSize(), hole + archive.size());
    const auto project = sourceProject (file, "dawproject", sha256Hex (archive));

    // This style starts the test program again for the child and runs the test from its beginning,
    // so the child makes its own folder and file and does not inherit the parent's threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The child ends without destructors, so it removes its own copy of the folder.
    EXPECT_EXIT (
        {
            const auto code = transferUnderDataLimit (project);
            temp.folder.deleteRecursively();
            std::_Exit (code);
        },
        ::testing::ExitedWithCode (0), "");
}

namespace
{
/** 0 when the bytes handed over stay whole and readable while the file is cut to nothing. */
int readWhileCutShort (const Project& project, const juce::File& file, std::size_t size)
{
    std::size_t sum = 0;
    // Stays 0 when the source is refused and the callback does not run, so that case ends in 1 as
    // well.
    std::size_t seen = 0;
    // The file is cut inside the callback, after the bytes were handed over and before the first
    // one is touched. Reading them before the cut would prove nothing.
    const bool read = readUnchangedSource (project,
                                           [&] (const std::uint8_t* bytes, std::size_t length)
                                           {
                                               juce::FileOutputStream cut (file);
                                               // The stream opens at the end of an existing file,
                                               // and truncate cuts at the current position. Without
                                               // going back to 0 the file would keep its length.
                                               cut.setPosition (0);
                                               cut.truncate();
                                               // Touches every byte, so a page that had gone with
                                               // the file would end the process here.
                                               for (std::size_t i = 0; i < length; ++i)
                                                   sum += bytes[i];
                                               seen = length;
                                           });
    // The sum must be above 0, so a block of the right length that had turned to zeros does not
    // pass.
    return read && seen == size && sum > 0 ? 0 : 1;
}
} // namespace

TEST (TransferPluginStatesDeathTest, ASourceCutShortWhileItIsReadKeepsItsBytes)
{
    // Another program truncates the source while the export reads it: a mapping
    // would lose its pages and end the program on the next byte touched.
    TempFolder temp;
    // The added 262,144 bytes spread the source over many memory pages, 64 of them at 4096 bytes.
    // The callback takes plain bytes, so the tail does not have to be part of a valid archive.
    const auto archive = twoPluginArchive() + std::string (256 * 1024, 'x');
    const auto file = temp.file ("song.dawproject");
    ASSERT_TRUE (writeBytes (file, archive));
    // Covers the added tail too; otherwise the source would be refused before the callback is
    // reached.
    const auto project = sourceProject (file, "dawproject", sha256Hex (archive));

    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // A child ended by a signal has no exit code 0, so a lost page fails the test without taking
    // the other tests with it.
    EXPECT_EXIT (
        {
            const auto code = readWhileCutShort (project, file, archive.size());
            temp.folder.deleteRecursively();
            std::_Exit (code);
        },
        ::testing::ExitedWithCode (0), "");
}
#endif
