// Why something was left out, as the written report says it: a DAWproject file whose clip the
// library could not keep the notes of, read into a library and exported to every target. The
// report names the clip with an English reason (the library's own German note never shows),
// and in German with that reason's German text. A MIDI and audio export's report says in German
// why a file was not written.

#include "Core/Export/Runs/BulkReports.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/Runs/ProjectFileExport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::ExportLibrary;

const ExportFormat everyTarget[] {ExportFormat::abletonLiveSet, ExportFormat::reaperProject, ExportFormat::dawProject,
                                  ExportFormat::logicProProject, ExportFormat::flStudioProject};

/** A project with one notes track and one clip named "Riff" of those notes, looped over the length. */
std::string oneClipProject (const std::string& notes, const std::string& loop)
{
    return "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"2.1\"/>"
           "<Transport><Tempo unit=\"bpm\" value=\"120\"/></Transport>"
           "<Structure><Track id=\"t1\" name=\"Keys\" contentType=\"notes\"><Channel id=\"c1\"/></Track></Structure>"
           "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips><Clip name=\"Riff\" time=\"0\" "
           + loop + "><Notes>" + notes + "</Notes></Clip></Clips></Lanes></Lanes></Arrangement></Project>";
}

std::string note (int beat, const char* velocity)
{
    return "<Note time=\"" + std::to_string (beat) + "\" duration=\"0.5\" key=\"60\" vel=\"" + velocity + "\"/>";
}

struct LeftOutClip
{
    const char* what;
    std::string project;
    const char* reason;
};

/** 4 notes in a loop of 4 beats, played 50,001 times: 200,004 sounding notes, more than the
    library keeps of one clip. */
LeftOutClip tooManyNotes()
{
    std::string notes;
    for (int beat = 0; beat < 4; ++beat)
        notes += note (beat, "0.8");
    return {"too many notes", oneClipProject (notes, "duration=\"200004\" playStart=\"0\" loopStart=\"0\" loopEnd=\"4\""),
            "The clip has too many notes"};
}

/** A note whose velocity is there but empty, which the stored notes cannot hold. */
LeftOutClip emptyVelocity()
{
    return {"empty velocity", oneClipProject (note (0, "0.8") + note (1, ""), "duration=\"4\""),
            "A note of the clip has an empty velocity"};
}

std::map<juce::String, juce::String> germanTexts()
{
    std::map<juce::String, juce::String> pairs;
    juce::StringArray lines;
    lines.addLines (juce::File (SARNIK_TESTS_DIR).getChildFile ("../Localization/translation-de.txt").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWithChar ('"') && line.contains ("\" = \""))
            pairs[line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\" = \"", false, false)]
                = line.fromFirstOccurrenceOf ("\" = \"", false, false).upToLastOccurrenceOf ("\"", false, false);
    return pairs;
}

struct GermanInterface
{
    GermanInterface()
    {
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
            juce::File (SARNIK_TESTS_DIR).getChildFile ("../Localization/translation-de.txt").loadFileAsString(), false));
    }
    ~GermanInterface() { juce::LocalisedStrings::setCurrentMappings (nullptr); }
};
} // namespace

TEST (ProjectExportReasonTexts, AClipWhoseNotesTheLibraryCouldNotKeepIsLeftOutWithItsReasonInWords)
{
    const auto german = germanTexts();
    for (const auto& clip : {tooManyNotes(), emptyVelocity()})
    {
        SCOPED_TRACE (clip.what);
        ExportLibrary library;
        const auto file = library.sources().getChildFile ("Riff.dawproject");
        ASSERT_TRUE (test::ZipWriter().add ("project.xml", clip.project).writeTo (file));
        const auto id = library.store (file);
        ASSERT_NE (id, 0);

        const auto exported = [&] (ExportFormat format)
        {
            const auto result = library.run (library.request (id, "Riff", format));
            EXPECT_EQ (result.error, "") << exportFormatName (format);
            return fileBytes (juce::File (result.reportFile));
        };
        for (const auto format : everyTarget)
        {
            SCOPED_TRACE (exportFormatName (format).toStdString());
            const auto report = exported (format);
            ASSERT_TRUE (report.contains ("Written items: ")) << report;
            // The reason is counted once under its words, and the clip's own line gives them too.
            EXPECT_TRUE (reportLinesAfter (report, "Left out by reason").contains ("1  " + juce::String (clip.reason)))
                << report;
            EXPECT_TRUE (reportLinesAfter (report, "Left out, one line each").contains ("Riff | " + juce::String (clip.reason)))
                << report;
            for (const char* word : {"Noten", "Anschlag", "klingende"})
                EXPECT_FALSE (report.contains (word)) << report;
        }

        // A German export says the reason in German.
        const auto translated = german.find (clip.reason);
        ASSERT_NE (translated, german.end()) << clip.reason;
        const GermanInterface interface;
        const auto report = exported (ExportFormat::reaperProject);
        EXPECT_TRUE (report.contains ("Riff | " + translated->second)) << report;
    }
}

TEST (ProjectExportReasonTexts, AMidiAndAudioExportSaysInGermanWhyAFileWasNotWritten)
{
    const auto german = germanTexts();
    ExportLibrary library;
    const auto id = library.storeReaper ("Demo", test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Keys")));
    ASSERT_NE (id, 0);
    const GermanInterface interface;
    BulkExportOptions options;
    options.tracks = options.midi = options.audioTracks = options.folderPerProject = true;
    BulkExportTally tally;
    ASSERT_TRUE (library.target().createDirectory());
    exportProjectFiles (library.db, {library.uidOf (id), {}, id}, options, library.target(), library.folder.folder,
                        [] { return false; }, tally, [] (const juce::String&) {}, [] (int, int) {}, {});
    ASSERT_EQ (tally.problems.size(), 1u);
    const auto report = writeBulkExportReport (library.target(), tally, false);
    ASSERT_TRUE (report.existsAsFile());
    const auto lines = reportLinesAfter (fileBytes (report).removeCharacters ("\r"), TRANS ("Not exported") + ":");
    const auto reason = german.find ("The project has no audio to write as audio tracks");
    ASSERT_NE (reason, german.end());
    EXPECT_TRUE (lines.contains ("  Audio tracks | " + reason->second)) << lines.joinIntoString ("\n");
}

} // namespace sarnik
