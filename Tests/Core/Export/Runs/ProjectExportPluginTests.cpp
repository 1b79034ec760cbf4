// The plugins of one project's export: the source read again only while it is
// the imported file, the reasons of plugins left out, and the chosen instrument
// on the note tracks without one.

#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace sarnik
{
namespace
{
using test::ExportLibrary;

// The whole written report as one text, so the tests look for phrases in it and stay independent
// of the order of its lines.
juce::String reportOf (const DawExportResult& result)
{
    return fileBytes (juce::File (result.reportFile));
}

// Counts the plugin rows the import stored for the project. A statement that fails to prepare or
// step gives -1, so the caller's check for more than 0 catches a failed query as well as an import
// without plugins.
std::int64_t deviceRows (ExportLibrary& library, std::int64_t id)
{
    SarnikDatabase::Statement statement (
        library.db, ("SELECT count(*) FROM project_devices WHERE project_id = " + juce::String (id)).toRawUTF8());
    if (statement.stmt == nullptr || sqlite3_step (statement.stmt) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64 (statement.stmt, 0);
}

/** The fixture copied into the library's sources and stored; 0 when missing. */
std::int64_t storeCopy (ExportLibrary& library, const char* folder, const char* name, juce::File& copy)
{
    const auto fixture = test::fixtureFile (folder, name);
    if (test::fixtureMissing (fixture))
        return 0;
    // The test alters the source later, so it imports a copy in the library's own folder and
    // leaves the shared fixture as it was.
    copy = library.sources().getChildFile (name);
    if (! fixture.copyFileTo (copy))
        return 0;
    return library.store (copy);
}

// Alters the content but keeps the length, so the file's size alone cannot give the change away.
// The ASSERT macros need a function returning void, and a failing one leaves only this helper, not
// the test that called it.
void changeOneByte (const juce::File& file)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 100u);
    // Flipping the lowest bit always gives another value: 0x40 becomes 0x41, and 0x41 becomes
    // 0x40. In a file of 1001 bytes this is the byte at index 500.
    bytes[bytes.getSize() / 2] ^= 0x01;
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}
} // namespace

TEST (ProjectExportPlugins, AChangedSourceOmitsEveryPluginOnceAndTheUnchangedOneNamesEachReason)
{
    const ExportFormat targets[] {ExportFormat::reaperProject, ExportFormat::dawProject, ExportFormat::abletonLiveSet};
    for (const auto target : targets)
    {
        // Each target needs its own library and copy, because every pass ends with a changed
        // source.
        ExportLibrary library;
        juce::File source;
        const auto id = storeCopy (library, "dawproject", "test-complex.dawproject", source);
        if (id == 0)
            GTEST_SKIP() << "fixture test-complex.dawproject is not here";
        const auto devices = deviceRows (library, id);
        // With no stored plugins the later comparison of omitted plugins with this count would
        // prove nothing.
        ASSERT_GT (devices, 0);
        const auto label = exportFormatName (target);

        // This run has to come before the byte is changed: it shows which reasons the same import
        // gives while the source still matches.
        const auto unchanged = library.run (library.request (id, "unchanged", target));
        ASSERT_EQ (unchanged.error, "") << label;
        const auto report = reportOf (unchanged);
        // Its master's VST3 names no identity (and its state file is not in the archive either).
        EXPECT_TRUE (report.contains ("Limiter | Plugin identifier is invalid @ track Master")) << label << "\n" << report;
        EXPECT_FALSE (report.contains ("Source project changed")) << label;
        EXPECT_TRUE (report.contains ("Plugins omitted: ")) << label;

        changeOneByte (source);
        // The project is not stored again, so the id still stands for the import of the earlier
        // bytes.
        const auto changed = library.run (library.request (id, "changed", target));
        ASSERT_EQ (changed.error, "") << label;
        const auto changedReport = reportOf (changed);
        EXPECT_TRUE (changedReport.contains ("Source project changed or is unavailable; plugins were omitted"))
            << label << "\n" << changedReport;
        // The notice replaces the reasons per plugin, yet the tally still counts each stored
        // plugin. The Limiter's own reason from the first run must therefore be gone.
        EXPECT_EQ (changed.pluginsOmitted, devices) << label;
        EXPECT_FALSE (changedReport.contains ("Plugin identifier is invalid")) << label;
        EXPECT_FALSE (changedReport.contains ("Plugin settings are missing")) << label << ": no line per plugin";
        EXPECT_TRUE (changed.withGaps) << label;
    }
}
} // namespace sarnik

namespace sarnik
{
TEST (ProjectExportPlugins, TheChosenInstrumentReachesTheNoteTracksOfTheTargetsThatTakeIt)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    const ExportInstrumentChoice missing {{}, {}, "Gone Synth", {}, true};
    struct Case
    {
        const char* label;
        ExportFormat target;
        ExportInstrumentChoice choice;
        /** The plugin line the report names, or nullptr when the instrument leaves no trace. */
        const char* named;
        // Being named does not mean being counted: the CLAP pick for REAPER expects its name in
        // the report and 0 included.
        int included;
    };
    // clang-format off
    const Case cases[] {
        {"a Logic stock instrument is written", ExportFormat::logicProProject, {"au", "stock:logic:es2", "ES2", "Apple"}, "ES2", 1},
        {"a CLAP pick is not for Live", ExportFormat::abletonLiveSet, {"clap", "clap:org.test", "Test", ""}, nullptr, 0},
        {"a CLAP pick is not for Logic Pro", ExportFormat::logicProProject, {"clap", "clap:org.test", "Test", ""}, nullptr, 0},
        {"DAWproject takes no Audio Unit", ExportFormat::dawProject, {"au", "au:aumu:Bass:Acme", "Bass", ""}, nullptr, 0},
        {"DAWproject takes no stock pick", ExportFormat::dawProject, {"vst3", "stock:reaper:reasynth", "ReaSynth", ""}, nullptr, 0},
        {"another workstation's stock device is left out", ExportFormat::abletonLiveSet, {"vst3", "stock:logic:es2", "ES2", ""}, nullptr, 0},
        {"a CLAP pick goes to REAPER", ExportFormat::reaperProject, {"clap", "clap:org.test", "Test", ""}, "Test", 0},
        {"a missing plugin adds nothing", ExportFormat::reaperProject, missing, nullptr, 0},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        auto request = library.request (id, "song", c.target);
        request.instrument = dawExportInstrument (c.choice);
        const auto result = library.run (request);
        ASSERT_EQ (result.error, "") << c.label;
        const auto report = reportOf (result);
        const auto name = juce::String (c.choice.name);
        // A name counts as a plugin line before " | ", as with a reason, or after two spaces, as
        // in an indented list. A notice such as "Instrument Gone Synth could not be verified" has
        // one space before the name and no bar after it, so it does not match.
        EXPECT_EQ (report.contains (name + " | ") || report.contains ("  " + name), c.named != nullptr) << c.label << "\n" << report;
        EXPECT_EQ (result.pluginsIncluded, c.included) << c.label << "\n" << report;
        // All cases export under the name "song", so each starts without the files of the one
        // before.
        library.target().deleteRecursively();
    }
}

TEST (ProjectExportPlugins, APluginMissingHereIsNoticedAndAPickedSoundNamed)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("song", test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);

    ExportInstrumentChoice missing;
    missing.name = "Gone Synth";
    missing.notInstalled = true;
    auto request = library.request (id, "song", ExportFormat::reaperProject);
    request.instrument = dawExportInstrument (missing);
    auto report = reportOf (library.run (request));
    EXPECT_TRUE (report.contains ("Instrument Gone Synth could not be verified as installed; none was added")) << report;
    library.target().deleteRecursively();

    ExportInstrumentChoice picked {"clap", "clap:org.test", "Test", ""};
    picked.preset = std::make_shared<const std::vector<std::uint8_t>> (std::vector<std::uint8_t> {1, 2});
    picked.presetLabel = "Lead from Song";
    const auto instrument = dawExportInstrument (picked);
    // The optional is checked before it is dereferenced in the next line; the picked preset's
    // bytes must arrive unaltered as the shared state.
    ASSERT_TRUE (instrument.sharedState.has_value());
    EXPECT_EQ (*instrument.sharedState, (std::vector<std::uint8_t> {1, 2}));
    // Only the instrument is replaced; project, name and target stay those of the first request.
    request.instrument = instrument;
    report = reportOf (library.run (request));
    EXPECT_TRUE (report.contains ("Preset taken from Lead from Song")) << report;
}
} // namespace sarnik
