// A DAWproject file as Bitwig Studio writes it, with one tempo and a tempo or
// time-signature curve that holds no point: the curve changes nothing, so the
// song is stored with its one tempo and metre, and every target takes its audio
// clip under the project tempo and under the starting tempo alike.

#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/Runs/ProjectFileExport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Core/Export/Writers/Dawproject/DawprojectTestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::ExportLibrary;

/** The project.xml of a Bitwig song at 150 BPM in 4/4: one audio track whose clip plays
    the embedded audio/loop.wav for 4 beats, and the arrangement's curves as given. */
std::string bitwigProjectXml (const std::string& curves)
{
    // The clip's warps stretch 1.6 seconds of audio over 4 beats, which is its natural length at
    // 150 BPM: 4 * 60 / 150 = 1.6. The curves are inserted after the lanes and may refer to id0
    // for the tempo and id1 for the time signature. Their own ids start at id21, because id0 to
    // id20 are taken here.
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Project version="1.0">
    <Application name="Bitwig Studio" version="5.3.12"/>
    <Transport>
        <Tempo max="666.000000" min="20.000000" unit="bpm" value="150.000000" id="id0" name="Tempo"/>
        <TimeSignature denominator="4" numerator="4" id="id1"/>
    </Transport>
    <Structure>
        <Track contentType="audio" loaded="true" id="id2" name="Loop" color="#d99d10" comment="">
            <Channel audioChannels="2" destination="id8" role="regular" solo="false" id="id3">
                <Mute value="false" id="id6" name="Mute"/>
                <Pan max="1.000000" min="0.000000" unit="normalized" value="0.500000" id="id5" name="Pan"/>
                <Volume max="2.000000" min="0.000000" unit="linear" value="1.000000" id="id4" name="Volume"/>
            </Channel>
        </Track>
        <Track contentType="audio notes" loaded="true" id="id7" name="Master" comment="">
            <Channel audioChannels="2" role="master" solo="false" id="id8">
                <Mute value="false" id="id11" name="Mute"/>
                <Pan max="1.000000" min="0.000000" unit="normalized" value="0.500000" id="id10" name="Pan"/>
                <Volume max="2.000000" min="0.000000" unit="linear" value="1.000000" id="id9" name="Volume"/>
            </Channel>
        </Track>
    </Structure>
    <Arrangement id="id12">
        <Lanes timeUnit="beats" id="id13">
            <Lanes track="id2" id="id14">
                <Clips id="id15">
                    <Clip time="0.0" duration="4.0" playStart="0.0" loopStart="0.0" loopEnd="4.0" fadeTimeUnit="beats" fadeInTime="0.0" fadeOutTime="0.0" enable="true" name="loop">
                        <Clips id="id16">
                            <Clip time="0.0" duration="4.0" contentTimeUnit="beats" playStart="0.0" fadeTimeUnit="beats" fadeInTime="0.0" fadeOutTime="0.0">
                                <Warps contentTimeUnit="seconds" timeUnit="beats" id="id18">
                                    <Audio algorithm="stretch" channels="1" sampleRate="48000" duration="1.6" id="id17">
                                        <File path="audio/loop.wav"/>
                                    </Audio>
                                    <Warp time="0.0" contentTime="0.0"/>
                                    <Warp time="4.0" contentTime="1.6"/>
                                </Warps>
                            </Clip>
                        </Clips>
                    </Clip>
                </Clips>
            </Lanes>
            <Lanes track="id7" id="id19">
                <Clips id="id20"/>
            </Lanes>
        </Lanes>
)" + curves + R"(
    </Arrangement>
</Project>
)";
}

const char* const bitwigMetadataXml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<MetaData>
    <Title></Title>
    <Artist></Artist>
    <Genre></Genre>
    <Comment></Comment>
</MetaData>
)";

/** The file written as Bitwig packs it, beside the library's sources; none when it cannot be written. */
juce::File writeBitwigFile (ExportLibrary& library, const juce::String& name, const std::string& curves)
{
    // The WAV exists as a loose file only long enough to read its bytes. It is deleted again so
    // that the library's sources hold the project alone and the clip's audio can come only from
    // inside the archive.
    const auto sample = library.sources().getChildFile ("loop.wav");
    juce::MemoryBlock wav;
    // The conditions run from left to right and stop at the first failure, so the file is read
    // only after it was written and deleted only after it was read.
    if (! test::writeTestWav (sample, 1.6) || ! sample.loadFileAsData (wav) || ! sample.deleteFile())
        return {};
    const auto file = library.sources().getChildFile (name + ".dawproject");
    test::ZipWriter zip;
    // The entry names must match what the XML refers to, "audio/loop.wav" in particular. The audio
    // is passed with an explicit size because WAV data contains zero bytes, and the view borrows
    // the memory of wav, which lives until this function returns.
    zip.add ("project.xml", bitwigProjectXml (curves))
        .add ("metadata.xml", bitwigMetadataXml)
        .add ("audio/loop.wav", std::string_view ((const char*) wav.getData(), wav.getSize()), true);
    // Failure is reported as an empty file object, which callers compare against before they go
    // on.
    return zip.writeTo (file) ? file : juce::File();
}

/** The published project file of an export. */
juce::File writtenFile (const DawExportResult& result, ExportFormat format)
{
    // The project file lies beside the report and carries the name of their folder plus the
    // format's extension, so its path can be derived from the report's alone.
    const auto folder = juce::File (result.reportFile).getParentDirectory();
    return folder.getChildFile (folder.getFileName() + exportFormatExtension (format));
}

// Counts audio contents, not clips, and goes down into inner clips, because the song written above
// nests its audio one clip deeper than the arrangement's own clip.
int audioClipsOf (const Project& project)
{
    int count = 0;
    // The function has a named type because the lambda calls itself through the captured
    // reference, which a variable declared with auto would not allow.
    const std::function<void (const Clip&)> visit = [&] (const Clip& clip)
    {
        for (const auto& content : clip.contents)
            count += content.kind == ContentKind::audio ? 1 : 0;
        for (const auto& inner : clip.innerClips)
            visit (inner);
    };
    for (const auto& clip : project.clips)
        visit (clip);
    return count;
}

/** The song exported with the tempo choice, expected to succeed with its audio clip on the song's
    own tempo; the result and the report's text. */
std::pair<DawExportResult, juce::String> exportKeepingTheAudio (ExportLibrary& library, std::int64_t id, const char* name,
                                                                ExportFormat format, int tempoMode)
{
    // The same library is exported many times in a row, so what the previous run left in the
    // target folder is cleared first.
    library.target().deleteRecursively();
    auto request = library.request (id, name, format);
    request.tempoMode = tempoMode;
    request.copySamples = true;
    auto result = library.run (request);
    // Failures are recorded without stopping, since a function that returns a value cannot use the
    // ASSERT macros. Callers look at the error themselves and skip the remaining checks.
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    EXPECT_EQ (result.audioClips, 1);
    auto report = fileBytes (juce::File (result.reportFile));
    // A clip count of one does not show which tempo was used. These two sentences in the report
    // would mean that audio was dropped or that the tempo was treated as a guess, so both must be
    // absent; the whole report is printed if one turns up.
    EXPECT_FALSE (report.contains ("Audio that depends on the assumed tempo was left out")) << report;
    EXPECT_FALSE (report.contains ("tempo assumed: yes")) << report;
    return {std::move (result), std::move (report)};
}

// The tests export to all five, but read only the first three back; for the Logic Pro and FL
// Studio targets they rely on the result and the report.
const ExportFormat everyFormat[] = { ExportFormat::abletonLiveSet, ExportFormat::reaperProject,
                                     ExportFormat::dawProject, ExportFormat::logicProProject,
                                     ExportFormat::flStudioProject };
} // namespace

// Each of the four curve variants is stored once and then exported to five formats under two tempo
// choices, which makes ten exports per variant.
TEST (ProjectExportEmptyCurve, ABitwigSongWhoseCurveHoldsNoPointKeepsItsTempoAndItsAudioInEveryTarget)
{
    struct Case
    {
        const char* what;
        std::string curves;
    };
    const Case cases[] = {
        // The schema asks for the target, so Bitwig writes it even when no point follows.
        { "a time-signature curve of its target alone",
          R"(        <TimeSignatureAutomation id="id21"><Target parameter="id1"/></TimeSignatureAutomation>)" },
        { "a time-signature curve without children", R"(        <TimeSignatureAutomation id="id21"/>)" },
        { "a tempo curve of its target alone",
          R"(        <TempoAutomation unit="bpm" id="id22"><Target parameter="id0"/></TempoAutomation>)" },
        { "both curves of their targets alone",
          R"(        <TempoAutomation unit="bpm" id="id22"><Target parameter="id0"/></TempoAutomation>
        <TimeSignatureAutomation id="id21"><Target parameter="id1"/></TimeSignatureAutomation>)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new library for each case, so a song stored by an earlier case cannot be mixed up with
        // this one.
        ExportLibrary library;
        const auto file = writeBitwigFile (library, "Loop", c.curves);
        ASSERT_NE (file, juce::File());
        // The prefix matches the first case only, so a single input file is checked against the
        // format's rules, and only where the checkers are installed.
        if (juce::String (c.what).startsWith ("a time-signature curve of") && test::dawprojectCheckersPresent())
            test::expectValidDawproject (file);
        const auto id = library.store (file);
        // Storing gives back nothing but an id, with 0 for failure. The file is scanned a second
        // time only when the assertion fails, to obtain an error text for the message.
        ASSERT_NE (id, 0) << scanProjectFile (file, nullptr, nullptr, {}).error;

        Project stored;
        ASSERT_EQ (loadProjectFromDatabase (library.db, id, stored), "");
        // The tempo is stored as text, so it is parsed before comparing; the number of decimals
        // written in the XML then does not matter.
        EXPECT_EQ (parseOptionalNumber (stored.tempo), std::optional<double> (150.0));
        EXPECT_EQ (stored.timeSigNum, std::optional<std::string> ("4"));
        EXPECT_EQ (stored.timeSigDen, std::optional<std::string> ("4"));
        // The central claim: a curve element without points must not set either automation flag,
        // because an export could otherwise treat the tempo as changing and leave the audio out.
        EXPECT_FALSE (stored.tempoAutomated);
        EXPECT_FALSE (stored.timeSigAutomated);
        EXPECT_TRUE (stored.tempoMapComplete);
        EXPECT_EQ (audioClipsOf (stored), 1);

        // Mode 0 exports with the project tempo, mode 2 with the starting tempo if the tempo is
        // unknown. As the tempo is known here, both must give the same result.
        for (const auto format : everyFormat)
            for (const int mode : { 0, 2 })
            {
                SCOPED_TRACE (juce::String (exportFormatName (format)) + ", tempo mode " + juce::String (mode));
                const auto [result, report] = exportKeepingTheAudio (library, id, "Loop", format, mode);
                // The helper has already recorded the failure, and there may be no written file to
                // read, so the loop moves on to the next combination.
                if (result.error.isNotEmpty())
                    continue;

                if (format == ExportFormat::logicProProject || format == ExportFormat::flStudioProject)
                    continue;
                // The written file read again gives the tempo, the metre and the clip.
                const auto back = scanProjectFile (writtenFile (result, format), nullptr, nullptr, {});
                // Stops the whole test when the file cannot be read, because the comparisons below
                // would then look at an empty project.
                ASSERT_TRUE (back.error.isEmpty()) << back.error;
                EXPECT_EQ (parseOptionalNumber (back.project.tempo), std::optional<double> (150.0));
                EXPECT_EQ (back.project.timeSigNum, std::optional<std::string> ("4"));
                EXPECT_EQ (back.project.timeSigDen, std::optional<std::string> ("4"));
                EXPECT_FALSE (back.project.tempoAutomated || back.project.timeSigAutomated);
                EXPECT_EQ (audioClipsOf (back.project), 1);
                if (format == ExportFormat::dawProject && test::dawprojectCheckersPresent())
                    test::expectValidDawproject (writtenFile (result, format));
            }
    }
}

TEST (ProjectExportEmptyCurve, ASongWhoseMetreAloneChangesKeepsItsAudioOnTheStartingTempo)
{
    // The tempo holds at 150 throughout, so leaving the metre's changes out moves no clip in
    // time: its audio plays where it did, whatever the tempo choice.
    struct Case
    {
        const char* what;
        std::string curves;
        int mode;
    };
    // A real metre change: 4/4 for the first four beats, then 3/4. The tempo is not touched
    // anywhere.
    const std::string change = R"(        <TimeSignatureAutomation id="id21"><Target parameter="id1"/>
            <TimeSignaturePoint time="0.0" numerator="4" denominator="4"/>
            <TimeSignaturePoint time="4.0" numerator="3" denominator="4"/>
        </TimeSignatureAutomation>)";
    // The only point has a numerator of zero, which is no usable metre. The curve still holds a
    // point, so the song counts as one whose time signature changes.
    const std::string unreadable = R"(        <TimeSignatureAutomation id="id21"><Target parameter="id1"/>
            <TimeSignaturePoint time="4.0" numerator="0" denominator="4"/>
        </TimeSignatureAutomation>)";
    // The mode is part of the case because the combinations differ: the readable change is
    // exported only with mode 1, the unreadable one with modes 2 and 1.
    const Case cases[] = {
        { "a metre change, always on the starting tempo", change, 1 },
        { "an unreadable metre change, on the starting tempo if unknown", unreadable, 2 },
        { "an unreadable metre change, always on the starting tempo", unreadable, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ExportLibrary library;
        const auto file = writeBitwigFile (library, "Metre", c.curves);
        ASSERT_NE (file, juce::File());
        const auto id = library.store (file);
        ASSERT_NE (id, 0) << scanProjectFile (file, nullptr, nullptr, {}).error;
        Project stored;
        ASSERT_EQ (loadProjectFromDatabase (library.db, id, stored), "");
        // Both flags are preconditions for what follows. Without a metre marked as changing, the
        // exports would have nothing to leave out; with a tempo marked as changing, dropping the
        // audio could be justified.
        ASSERT_TRUE (stored.timeSigAutomated);
        ASSERT_FALSE (stored.tempoAutomated);
        for (const auto format : everyFormat)
        {
            SCOPED_TRACE (exportFormatName (format));
            // The helper also checks that one audio clip was written and that the report does not
            // speak of an assumed tempo, which is the main point of this test.
            const auto [result, report] = exportKeepingTheAudio (library, id, "Metre", format, c.mode);
            if (result.error.isNotEmpty())
                continue;
            // What was left out is the metre's changes; the tempo is the song's own.
            EXPECT_TRUE (report.contains ("The starting time signature was used after time signature changes were left out"))
                << report;
            // The report must keep the two kinds of change apart: mentioning tempo changes would
            // be wrong for a song that stays at 150 BPM.
            EXPECT_FALSE (report.contains ("tempo changes were left out")) << report;
            if (format == ExportFormat::logicProProject || format == ExportFormat::flStudioProject)
                continue;
            const auto back = scanProjectFile (writtenFile (result, format), nullptr, nullptr, {});
            ASSERT_TRUE (back.error.isEmpty()) << back.error;
            // Reading the file back shows that the tempo and the clip are really in it, and not
            // merely claimed by the result and the report.
            EXPECT_EQ (parseOptionalNumber (back.project.tempo), std::optional<double> (150.0));
            EXPECT_EQ (audioClipsOf (back.project), 1);
            // The starting metre alone, as the report says.
            EXPECT_FALSE (back.project.timeSigAutomated);
            if (format == ExportFormat::dawProject && test::dawprojectCheckersPresent())
                test::expectValidDawproject (writtenFile (result, format));
        }
    }
}

} // namespace sarnik
