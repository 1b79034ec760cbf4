// A project whose name and path hold control characters, read into a library
// and exported to every workstation: no file or folder the export writes, no
// line of its report and no line of the log carries one of them raw. File
// names turn each into "_", report lines into a blank, the log into an escape.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/Runs/ProjectExport.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Core/Platform/SarnikLog.h"
#include "Core/Readers/Common/ScanLibrary.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// C0 and C1 controls and DEL, the line and paragraph separators, the bidirectional marks,
// embeddings, overrides and isolates.
const juce::juce_wchar controls[] = { 0x1B,   0x7F,   0x85,   0x9B,   0x061C, 0x200E, 0x200F, 0x2028, 0x2029,
                                      0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069 };

juce::String hex (juce::juce_wchar c)
{
    return juce::String::toHexString ((int) c).paddedLeft ('0', 4).toUpperCase();
}

/** The first control of the table that the text holds raw; empty when none. */
juce::String rawControlIn (const juce::String& text)
{
    for (const auto c : controls)
        if (text.containsChar (c))
            return "U+" + hex (c);
    return {};
}

/** The text with each control of the table replaced. */
juce::String replaced (const juce::String& text, const std::function<juce::String (juce::juce_wchar)>& by)
{
    juce::String out;
    for (const auto c : text)
    {
        const bool control = std::find (std::begin (controls), std::end (controls), c) != std::end (controls);
        out += control ? by (c) : juce::String::charToString (c);
    }
    return out;
}

juce::String logEscape (juce::juce_wchar c)
{
    return c < 0x80 ? "\\x" + juce::String::toHexString ((int) c).paddedLeft ('0', 2)
                    : "\\u" + juce::String::toHexString ((int) c).paddedLeft ('0', 4);
}

/** Every file and folder below the folder, itself included. */
juce::Array<juce::File> everythingBelow (const juce::File& folder)
{
    auto found = folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*");
    found.add (folder);
    return found;
}

class ProjectExportNames : public test::ScanLibraryTest
{
};
} // namespace

TEST_F (ProjectExportNames, ControlsInAProjectsNameAndPathReachNoFileNameReportLineOrLogLineRaw)
{
    juce::String name = "Mix";
    for (const auto c : controls)
        name << juce::String::charToString (c) << "x";
    const auto folder = music.folder.getChildFile ("Songs " + name);
    ASSERT_TRUE (folder.createDirectory());
    const auto song = folder.getChildFile (name + ".rpp");
    ASSERT_TRUE (song.replaceWithText (test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead"))));
    // A file the read refuses is named in the log with its path.
    const auto broken = folder.getChildFile (name + " broken.flp");
    ASSERT_TRUE (broken.replaceWithText ("fl song"));
    test::ageFiles (music.folder);

    test::TempFolder logFolder;
    SarnikLog log (logFolder.folder);
    auto* const previousLogger = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&log);
    const auto progress = read();
    EXPECT_EQ (progress.read, 1) << messages (progress);
    EXPECT_EQ (progress.failed, 1) << messages (progress);
    const auto id = one ("SELECT id FROM projects WHERE path LIKE '%.rpp'");
    ASSERT_FALSE (id.empty());
    // The library keeps the path as the file system has it.
    EXPECT_EQ (queryText ("SELECT path FROM projects WHERE id = " + juce::String (id)), song.getFullPathName());

    SarnikDatabase db;
    ASSERT_TRUE (db.open (databaseFile(), SarnikDatabase::readerConnection)) << db.lastError();
    test::TempFolder exports;
    const auto safeName = replaced (name, [] (juce::juce_wchar) { return juce::String ("_"); });
    const auto blank = [] (juce::juce_wchar) { return juce::String (" "); };
    for (const auto format : { ExportFormat::abletonLiveSet, ExportFormat::reaperProject, ExportFormat::dawProject,
                               ExportFormat::logicProProject, ExportFormat::flStudioProject })
    {
        SCOPED_TRACE (exportFormatName (format));
        DawExportRequest request;
        request.projectId = juce::String (id).getLargeIntValue();
        // The name the library shows for a project without a title: its file's name.
        request.projectName = song.getFileNameWithoutExtension();
        request.targetFolder = exports.file (exportFormatName (format));
        request.dataFolder = exports.folder;
        request.format = (int) format;
        request.copySamples = true;
        const auto result = exportProjectToDaw (db, request, [] { return false; }, {}, {}, {});
        ASSERT_TRUE (result.error.isEmpty()) << result.error;

        const auto published = juce::File (result.reportFile).getParentDirectory();
        EXPECT_TRUE (published.getFileName().startsWith (safeName + " - ")) << published.getFileName();
        for (const auto& file : everythingBelow (request.targetFolder))
            EXPECT_TRUE (rawControlIn (file.getFileName()).isEmpty()) << rawControlIn (file.getFileName()) << " in "
                                                                       << file.getFullPathName();

        const auto report = fileBytes (juce::File (result.reportFile));
        const auto lines = reportLines (report);
        EXPECT_TRUE (lines.contains ("Project: " + replaced (name, blank))) << report;
        EXPECT_TRUE (lines.contains ("Source file: " + replaced (song.getFullPathName(), blank)
                                     + " (exists on this computer)"))
            << report;
        for (const auto& line : lines)
            EXPECT_TRUE (rawControlIn (line).isEmpty()) << rawControlIn (line) << " in " << line;
    }
    juce::Logger::setCurrentLogger (previousLogger);

    const auto text = log.getLogFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("Scan | not readable | " + replaced (broken.getFullPathName(), logEscape))) << text;
    EXPECT_TRUE (rawControlIn (text).isEmpty()) << rawControlIn (text) << " in " << text;
    // Each line ends with its own CR LF and holds no other line break.
    for (const auto& line : juce::StringArray::fromTokens (text, "\n", ""))
        EXPECT_TRUE (line.isEmpty() || line.indexOfChar ('\r') == line.length() - 1) << line;
}

} // namespace sarnik
