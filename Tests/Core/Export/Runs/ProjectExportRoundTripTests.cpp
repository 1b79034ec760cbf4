// Every real fixture stored, exported to Live, REAPER and DAWproject with and
// without copied samples, and the written file read back with our own reader:
// whatever the timeline held is either found again or named by the report as
// left out, nothing named as left out arrives anyway, and the published folder
// holds no sample that no clip plays.

#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/Runs/ExportReport.h"
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Core/Export/Runs/ReportValues.h"
#include "Core/Media/SampleUnpacking.h"
#include "Support/FixtureFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace sarnik
{
namespace
{
// Checks each export by building two timelines, one from the stored project and one from the
// written file after it is scanned again, and accounting for the differences. The helpers reduce
// both sides to comparable values (note keys, sample file names, markers, track names), while
// LeftOut holds the items of the report's omission lines, where a missing thing has to turn up.
// The test drives them over a fixture table, three formats and both sample modes. It must bring
// the stored project's tempo and signature into the form the export will use before building the
// expected timeline, or the two sides would describe different arrangements.
struct LeftOut
{
    // Item texts as the report prints them. Equal texts are all kept, though the lookups only ask
    // whether at least one is there.
    std::multiset<juce::String> items;

    // Exact, case-sensitive comparison, so the caller has to pass the text in the form the report
    // prints.
    bool names (const juce::String& item) const { return items.count (item) > 0; }

    /** A line names the file when its item is the file's path or ends in its name. */
    bool namesFile (const juce::String& path) const
    {
        // A stored path need not be absolute on this system, and the plain File constructor
        // asserts on such a path; this factory takes the text as it is.
        const auto name = juce::File::createFileWithoutCheckingPath (path).getFileName();
        // An item "Samples/kick.wav" names the path "/music/kick.wav", because only the ending has
        // to agree. The check for an empty name matters: every string ends in the empty string, so
        // a path without a file name would otherwise count as named by any item.
        for (const auto& item : items)
            if (item == path || (name.isNotEmpty() && item.endsWith (name)))
                return true;
        return false;
    }
};

LeftOut leftOutOf (const juce::String& report)
{
    LeftOut out;
    // Lines that do not split into the parts of an omission are passed over, so they add no item.
    for (const auto& line : reportLinesAfter (report, "Left out, one line each"))
        if (const auto parts = splitReportOmissionLine (line))
            out.items.insert (parts->item);
    return out;
}

// Decided by the first line after the heading alone: a blank line, or no line at all, means there
// are no notices, and any other text means there is at least one.
bool hasNotices (const juce::String& report)
{
    for (const auto& line : reportLinesAfter (report, "Notices"))
    {
        if (line.isEmpty())
            return false;
        return true;
    }
    return false;
}

using NoteKey = std::tuple<std::int64_t, std::int64_t, int, int, int>;

// A multiset, so two identical notes count as two. Without details the length, velocity and
// channel are set to 0 in every key, which leaves start and pitch as the only things compared.
std::multiset<NoteKey> notesOf (const ExportTimeline& timeline, bool withDetails)
{
    std::multiset<NoteKey> notes;
    // Beats become whole steps of 1/960 beat, so that small floating-point differences do not
    // split equal notes: a start of 1.5 gives 1440, and 1.5002 gives 1440 as well.
    for (const auto& track : timeline.tracks)
        for (const auto& note : track.notes)
            notes.insert ({std::llround (note.start * 960.0), withDetails ? std::llround (note.length * 960.0) : 0,
                           note.key, withDetails ? note.velocity : 0, withDetails ? note.channel : 0});
    return notes;
}

// One entry per audio section, not per file: a sample played by three sections is listed three
// times, which lets the size be compared with a count of clips.
std::vector<juce::String> samplePathsOf (const ExportTimeline& timeline)
{
    std::vector<juce::String> paths;
    for (const auto& track : timeline.tracks)
        for (const auto& section : track.audioSections)
            paths.push_back (juce::String::fromUTF8 (section.samplePath.c_str()));
    return paths;
}

// Drops the folders, because a copied sample lies elsewhere than its original, and keeps repeats,
// so the number of clips playing a file still counts.
std::multiset<juce::String> fileNamesOf (const std::vector<juce::String>& paths)
{
    std::multiset<juce::String> names;
    for (const auto& path : paths)
        names.insert (juce::File::createFileWithoutCheckingPath (path).getFileName());
    return names;
}

// The name must be equal, but the position may differ by less than 0.001: a marker at 16.0004 is
// found for one at 16, a marker at 16.002 is not.
bool hasMarker (const ExportTimeline& timeline, const ExportMarker& marker)
{
    for (const auto& m : timeline.markers)
        if (std::abs (m.position - marker.position) < 1e-3 && m.name == marker.name)
            return true;
    return false;
}

bool hasTrack (const ExportTimeline& timeline, const std::string& name)
{
    for (const auto& track : timeline.tracks)
        if (track.name == name)
            return true;
    return false;
}

// A file passes only if one of JUCE's basic formats recognises it and it holds at least one sample
// frame; a valid header with no audio behind it fails.
bool opensAsAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // createReaderFor hands over ownership of the reader, or returns null when no registered
    // format can read the file.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader != nullptr && reader->lengthInSamples > 0;
}

// Folder and file name of each fixture. The test picks out "audio-regions.dawproject" by its name,
// so renaming or removing that entry would leave the count of opened embedded samples at 0 and
// fail the closing check.
const std::pair<const char*, const char*> fixtures[] = {
    {"ableton", "live8-patch-markers-auto.als"},
    {"ableton", "live9-patch-2-0point.als"},
    {"ableton", "automation.als"},
    {"ableton", "example-120.als"},
    {"ableton", "L12-automation.als"},
    {"ableton", "automation-pathological.als"},
    {"ableton", "markers-malformed-no-master-ae.als"},
    {"dawproject", "note-regions.dawproject"},
    {"dawproject", "audio-regions.dawproject"},
    {"dawproject", "test-complex.dawproject"},
    {"reaper", "test1.rpp"},
    {"fl", "fl test.flp"},
    {"fl", "auto-basic.flp"},
    {"cubase", "Example Project (Cubase 14).cpr"},
    {"modules", "test.mod"},
    {"modules", "test.xm"},
    {"modules", "test.s3m"},
};
} // namespace

TEST (ProjectExportRoundTrip, WhatTheReportLeavesOutIsExactlyWhatTheReimportLacks)
{
    test::ExportLibrary library;
    // These counters prove that the loops did some work; without them a run in which every case
    // was skipped would pass.
    int exported = 0, embeddedOpened = 0, missingNamed = 0;
    for (const auto& [folder, name] : fixtures)
    {
        const auto file = test::fixtureFile (folder, name);
        if (test::fixtureMissing (file))
            continue;
        const auto id = library.store (file);
        if (id == 0)
            continue;
        Project stored;
        ASSERT_TRUE (loadProjectFromDatabase (library.db, id, stored).isEmpty());
        // The timeline as the export builds it under "starting tempo if unknown".
        if (tempoChangesKnown (stored))
        {
            stored.tempoMapComplete = true;
            dropUnchangingTempoRows (stored);
        }
        // Changes that are not known are dropped here. With both flags cleared, the expected
        // timeline is built from the starting tempo and signature alone.
        if ((stored.tempoAutomated || stored.timeSigAutomated) && ! tempoChangesKnown (stored))
            stored.tempoAutomated = stored.timeSigAutomated = false;
        // Tempo is kept as text, so a missing, unreadable, zero or negative value all end up as
        // 120.
        if (const auto tempo = parseOptionalNumber (stored.tempo); ! tempo || *tempo <= 0.0)
            stored.tempo = std::string ("120");
        // Both halves are replaced together: a numerator of 3 with no readable denominator becomes
        // 4/4, not 3/4.
        if (! stored.timeSigAutomated && (! parseOptionalNumber (stored.timeSigNum) || ! parseOptionalNumber (stored.timeSigDen)))
            stored.timeSigNum = stored.timeSigDen = std::string ("4");
        const bool embedded = juce::String (name) == "audio-regions.dawproject";
        // The export plays the audio stored inside the project from files of its own.
        unpackProjectSamples (stored.clips, file, library.folder.file ("expected"), [] { return false; });
        // Has to follow the unpacking, so that embedded audio appears under the "expected" folder;
        // the DAWproject case further down recognises it by that folder.
        const auto timeline = buildExportTimeline (stored, stored.tempoAutomated || stored.timeSigAutomated, true, false, false);

        // Six runs for each stored fixture, so at most 102 for the 17 listed.
        for (const auto format : {ExportFormat::abletonLiveSet, ExportFormat::reaperProject, ExportFormat::dawProject})
            for (const bool copy : {false, true})
            {
                SCOPED_TRACE (juce::String (name) + " to " + exportFormatName (format) + (copy ? ", copied" : ""));
                auto request = library.request (id, name, format);
                request.copySamples = copy;
                // The mode that the adjustments to the stored project imitate. It lets a project
                // with unknown tempo changes go out at its starting tempo instead of being
                // refused.
                request.tempoMode = 2;
                // Cleared before every run, so the check of the published folder does not meet
                // samples from the run before.
                library.target().deleteRecursively();
                const auto result = library.run (request);
                // The one refusal that is accepted: the combination is skipped and not counted as
                // exported. Any other error ends the whole test at the assertion below.
                if (result.error == "The arrangement could not be exported safely")
                    continue;
                ASSERT_TRUE (result.error.isEmpty()) << result.error;
                ++exported;
                const auto published = juce::File (result.reportFile).getParentDirectory();
                const auto report = fileBytes (juce::File (result.reportFile));
                // The project file carries the name of the folder it is published in, plus the
                // extension of its format.
                const auto written = published.getChildFile (published.getFileName() + exportFormatExtension (format));
                ASSERT_TRUE (written.existsAsFile());

                auto scan = scanProjectFile (written, nullptr, nullptr, {});
                ASSERT_TRUE (scan.error.isEmpty()) << scan.error;
                // Unpacked apart from "expected", so the later check opens audio that really came
                // out of the written file.
                unpackProjectSamples (scan.project.clips, written, library.folder.file ("back"), [] { return false; });
                const auto back = buildExportTimeline (scan.project, true, true, true, false);
                const auto leftOut = leftOutOf (report);
                // What the timeline itself left out is named too, each missing sample among it.
                for (const auto& omission : timeline.omissions)
                {
                    // The omission's text is put through the report's own formatting before the
                    // lookup. An item that comes out empty is looked up as "Unnamed track".
                    const auto item = reportLineStartValue (juce::String::fromUTF8 (omission.item.c_str()));
                    const bool named = leftOut.names (item.isEmpty() ? juce::String ("Unnamed track") : item);
                    EXPECT_TRUE (named) << omission.item << " | " << omission.reason;
                    if (omission.reason == "Audio clip has no readable sample" && named)
                        ++missingNamed;
                }

                // Tracks and markers: found again or named.
                for (const auto& track : timeline.tracks)
                {
                    // Only tracks with notes or audio are held to this; an empty track may be
                    // absent without being named.
                    if (! track.notes.empty() || ! track.audioSections.empty())
                    {
                        EXPECT_TRUE (hasTrack (back, track.name) || leftOut.names (juce::String::fromUTF8 (track.name.c_str())))
                            << track.name;
                    }
                }
                for (const auto& marker : timeline.markers)
                {
                    EXPECT_TRUE (hasMarker (back, marker) || leftOut.names (juce::String::fromUTF8 (marker.name.c_str())))
                        << marker.name << " at " << marker.position;
                }
                // A track left out as a whole does not arrive.
                for (const auto& line : reportLinesAfter (report, "Left out, one line each"))
                    if (const auto parts = splitReportOmissionLine (line);
                        parts && parts->location.isEmpty() && parts->reason == "Return track was not exported")
                    {
                        EXPECT_FALSE (hasTrack (back, parts->item.toStdString())) << line;
                    }

                // Notes: each one arrives, unless its track is named as left out.
                EXPECT_EQ (result.notes, (int) notesOf (back, false).size());
                // A working copy that is used up: every expected note removes one arrival, and
                // what remains at the end was never in the timeline.
                auto arrived = notesOf (back, false);
                for (const auto& track : timeline.tracks)
                    for (const auto& note : track.notes)
                    {
                        // The key must be built just as notesOf builds it without details, zeros
                        // included, or nothing would match.
                        const auto at = arrived.find ({std::llround (note.start * 960.0), 0, note.key, 0, 0});
                        if (at != arrived.end())
                            arrived.erase (at);
                        else
                            ADD_FAILURE() << "note lost without a word: " << track.name << " beat " << note.start;
                    }
                EXPECT_TRUE (arrived.empty()) << arrived.size() << " notes arrived that the timeline does not hold";

                // Audio clips: each arrives (as itself or its copy) or its sample is named; nothing named arrives.
                auto backNames = fileNamesOf (samplePathsOf (back));
                // Kept before the matching below takes names out, because the folder check needs
                // every sample that is played.
                const auto played = backNames;
                EXPECT_EQ (result.audioClips, (int) backNames.size());
                for (const auto& path : samplePathsOf (timeline))
                {
                    const auto fileName = juce::File::createFileWithoutCheckingPath (path).getFileName();
                    auto at = backNames.find (fileName);
                    // A DAWproject archive names the stored audio it takes in itself.
                    if (at == backNames.end() && format == ExportFormat::dawProject
                        && juce::File (path).isAChildOf (library.folder.file ("expected")))
                        at = backNames.begin();
                    const bool named = leftOut.namesFile (path);
                    if (at != backNames.end() && ! named)
                        backNames.erase (at);
                    else
                    {
                        EXPECT_TRUE (named) << path;
                    }
                }

                // The published folder holds the project file, its report and only samples a clip plays.
                for (const auto& other : published.findChildFiles (juce::File::findFiles, true, "*"))
                    if (other != written && other.getFileName() != "Export report.txt")
                    {
                        EXPECT_GT (played.count (other.getFileName()), 0u) << "no clip plays " << other.getFullPathName();
                    }

                if (embedded)
                {
                    // The stored sample arrives as the clips that play it (copied, or inside the
                    // archive), and every section that arrives plays a file that opens.
                    for (const auto& track : back.tracks)
                        for (const auto& section : track.audioSections)
                        {
                            EXPECT_TRUE (opensAsAudio (juce::File (juce::String::fromUTF8 (section.samplePath.c_str()))))
                                << section.samplePath;
                            ++embeddedOpened;
                        }
                }

                // Nothing left out and nothing noted: the re-import is the timeline.
                if (reportLines (report).contains ("Items omitted: 0") && ! hasNotices (report))
                {
                    // Length, velocity and channel are compared only here, where the report claims
                    // no omission and no notice that could explain a difference.
                    EXPECT_EQ (notesOf (back, true), notesOf (timeline, true));
                    if (embedded && format == ExportFormat::dawProject)
                    {
                        // Only the number is compared, since the archive gives embedded audio
                        // names of its own.
                        EXPECT_EQ (samplePathsOf (back).size(), samplePathsOf (timeline).size());
                    }
                    else
                    {
                        EXPECT_EQ (fileNamesOf (samplePathsOf (back)), fileNamesOf (samplePathsOf (timeline)));
                    }
                    EXPECT_EQ (back.markers.size(), timeline.markers.size());
                }
            }
    }
    // Without any readable fixture the test is skipped, since the two counts below could not be
    // above 0.
    if (exported == 0)
        GTEST_SKIP() << "no fixture read";
    EXPECT_GT (embeddedOpened, 0);
    EXPECT_GT (missingNamed, 0);
}
} // namespace sarnik
