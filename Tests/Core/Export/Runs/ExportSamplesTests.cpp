// Samples copied into an export once each, and stretched sections rendered
// into files of their own through a renderer the test stands in for.

#include "Core/Export/Runs/ExportSamples.h"
#include "Core/Export/Runs/StretchedAudio.h"
#include "Support/IrregularFiles.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Paths built for sections and paths expected in assertions both go through here, so the two sides
// are compared in the same full, absolute form.
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// Start and end are beats, sampleStart and sampleEnd are seconds inside the sample. At the 120 BPM
// of timelineAt120, (0, 4, 0, 2) plays at its natural length because 4 beats last 2 seconds, while
// (0, 4, 0, 2.5) has to be stretched.
ExportAudioSection sectionOf (const juce::File& file, double start, double end, double sampleStart, double sampleEnd)
{
    ExportAudioSection section;
    section.start = start;
    section.end = end;
    section.sampleStart = sampleStart;
    section.sampleEnd = sampleEnd;
    section.samplePath = pathOf (file);
    return section;
}

// The parent folders are made first because replaceWithText does not create them. A failed write
// is reported with EXPECT_TRUE, since the ASSERT macros return without a value and cannot be used
// in a function that returns a file.
juce::File writtenFile (const juce::File& file, const juce::String& content)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText (content));
    return file;
}

// Puts the sections into a single audio track, which is why the tests look at tracks[0]
// throughout. The track exists even when the list is empty.
ExportTimeline timelineAt120 (std::vector<ExportAudioSection> sections)
{
    ExportTimeline timeline;
    timeline.ok = true;
    timeline.tempo = 120.0;
    timeline.numerator = 4;
    timeline.denominator = 4;
    ExportTrack track;
    track.name = "Loops";
    track.contentType = "audio";
    track.audioSections = std::move (sections);
    timeline.tracks.push_back (std::move (track));
    return timeline;
}

// The cancel question for tests that should run to the end; it answers no each time it is asked.
const auto never = [] { return false; };

// Lists direct children only, folders included, so a leftover working folder shows up as well. The
// names are sorted because the order in which a folder is searched is not fixed. Sorting respects
// letter case, and a space or "(" comes before ".", so "kick(2).wav" is expected ahead of
// "kick.wav".
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}

/** Writes one file "Audio tracks/stretched.wav" holding the section it was given, as the real renderer names it. */
SectionRenderOutcome fakeRender (const ExportTimeline& timeline, const juce::File& folder, const std::string&,
                                 const std::function<bool()>&)
{
    SectionRenderOutcome outcome;
    // Reads the first section of the first track with at(), so a timeline without either throws
    // instead of reading past the end.
    const auto& section = timeline.tracks.at (0).audioSections.at (0);
    const auto file = folder.getChildFile ("Audio tracks").getChildFile (timeline.tracks[0].name + ".wav");
    // The end beat goes into the text so that a test can tell whether the section was moved to
    // beat zero: a section at 4..8 gives "4 beats" when moved and "8 beats" when not.
    writtenFile (file, juce::String (section.end) + " beats of " + section.samplePath);
    // The count has to agree with the one file written above. A result of two files, or of one
    // file that does not exist, is treated as a failed render.
    outcome.written = 1;
    return outcome;
}
} // namespace

// Four sections draw on three sources, so progress is counted by section (up to 4) while the
// notification is counted by copy (3).
TEST (ExportSamples, EachSourceIsCopiedOnceAndEqualNamesAreNumbered)
{
    test::TempFolder temp;
    const auto kick = writtenFile (temp.file ("Loops/kick.wav"), "first kick");
    const auto otherKick = writtenFile (temp.file ("Other/kick.wav"), "second kick");
    // The colon and the question mark each become an underscore in the name of the copy, giving
    // "a_b_.aif".
    const auto odd = writtenFile (temp.file ("Other/a:b?.aif"), "odd name");
    const auto exportFolder = temp.file ("export");
    auto timeline = timelineAt120 ({ sectionOf (kick, 0, 4, 0, 2), sectionOf (kick, 4, 8, 0, 2),
                                     sectionOf (otherKick, 8, 12, 0, 2), sectionOf (odd, 12, 16, 0, 2) });
    int notified = 0;
    std::vector<std::pair<int, int>> steps;
    // The return value tells whether the run was cancelled, not whether it succeeded, so false is
    // the expected answer here.
    EXPECT_FALSE (collectExportSamples (timeline, exportFolder, false, never, [&] { ++notified; },
                                        [&] (int done, int total) { steps.emplace_back (done, total); }));

    const auto samples = exportFolder.getChildFile ("Samples");
    EXPECT_EQ (namesIn (samples), juce::StringArray ({ "a_b_.aif", "kick(2).wav", "kick.wav" }));
    const auto& sections = timeline.tracks[0].audioSections;
    ASSERT_EQ (sections.size(), 4u);
    EXPECT_EQ (sections[0].samplePath, pathOf (samples.getChildFile ("kick.wav")));
    // The second section uses the same source as the first and must be pointed at the existing
    // copy, not at a numbered duplicate.
    EXPECT_EQ (sections[1].samplePath, sections[0].samplePath);
    EXPECT_EQ (sections[2].samplePath, pathOf (samples.getChildFile ("kick(2).wav")));
    // Checking the content proves that the numbered copy came from the second source; the names
    // alone would also match if the first kick had been copied twice.
    EXPECT_EQ (samples.getChildFile ("kick(2).wav").loadFileAsString(), "second kick");
    EXPECT_EQ (notified, 3);
    EXPECT_EQ (steps.front(), std::make_pair (0, 4));
    EXPECT_EQ (steps.back(), std::make_pair (4, 4));
    EXPECT_TRUE (timeline.omissions.empty());
}

TEST (ExportSamples, LetterCaseSeparatesFilesWhereThisComputerTellsThemApart)
{
    test::TempFolder temp;
    const auto lower = writtenFile (temp.file ("Loops/kick.wav"), "lower");
    // Only the path is formed here. Writing it before the check below would overwrite kick.wav on
    // a system that ignores letter case, so the skip has to come first.
    const auto upperPath = temp.file ("Loops/KICK.wav");
    if (! juce::File::areFileNamesCaseSensitive())
        GTEST_SKIP() << "file names here do not tell letter case apart";
    writtenFile (upperPath, "upper");
    auto timeline = timelineAt120 ({ sectionOf (lower, 0, 4, 0, 2), sectionOf (upperPath, 4, 8, 0, 2) });
    collectExportSamples (timeline, temp.file ("export"), false, never, {}, {});
    const auto& sections = timeline.tracks[0].audioSections;
    ASSERT_EQ (sections.size(), 2u);
    // The names of the copies are left open; what counts is that they are two files and that the
    // second one holds the second source's content.
    EXPECT_NE (sections[0].samplePath, sections[1].samplePath);
    EXPECT_EQ (juce::File (sections[1].samplePath).loadFileAsString(), "upper");
}

// Of five sections, b is skipped because its file was never written and the fourth because its
// path is relative. Those at beats 0, 8 and 16 remain, in that order.
TEST (ExportSamples, SectionsThatCannotBeCopiedAreLeftOutAndTheOthersKeepTheirOrder)
{
    test::TempFolder temp;
    const auto a = writtenFile (temp.file ("in/a.wav"), "a");
    const auto c = writtenFile (temp.file ("in/c.wav"), "c");
    // This file lies in the destination folder before the collecting starts, in a subfolder. Its
    // section must keep that path and not receive a second copy.
    const auto embedded = writtenFile (temp.file ("export/Samples/Embedded/e.wav"), "unpacked");
    // The file a.wav exists, so the relative path set below is the reason this section is refused.
    auto relative = sectionOf (a, 12, 16, 0, 2);
    relative.samplePath = "in/a.wav";
    auto timeline = timelineAt120 ({ sectionOf (a, 0, 4, 0, 2), sectionOf (temp.file ("in/b.wav"), 4, 8, 0, 2),
                                     sectionOf (c, 8, 12, 0, 2), relative, sectionOf (embedded, 16, 20, 0, 2) });
    collectExportSamples (timeline, temp.file ("export"), false, never, {}, {});

    const auto& sections = timeline.tracks[0].audioSections;
    ASSERT_EQ (sections.size(), 3u);
    EXPECT_EQ (sections[0].start, 0.0);
    EXPECT_EQ (sections[1].start, 8.0);
    EXPECT_EQ (sections[2].samplePath, pathOf (embedded)) << "audio unpacked into the folder stays where it is";
    ASSERT_EQ (timeline.omissions.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ (timeline.omissions[i].reason, "The sample file is missing or its path is not absolute");
    EXPECT_EQ (timeline.omissions[0].item, pathOf (temp.file ("in/b.wav")));
    EXPECT_EQ (timeline.omissions[1].item, "in/a.wav");
}

TEST (ExportSamples, ACancelStopsAtOnceAndTheTrackKeepsItsSections)
{
    test::TempFolder temp;
    std::vector<ExportAudioSection> sections;
    for (int i = 0; i < 10; ++i)
        sections.push_back (sectionOf (writtenFile (temp.file ("in/s" + juce::String (i) + ".wav"), "x"), i * 4.0,
                                       i * 4.0 + 4, 0, 2));
    // The sections are passed by copy, which keeps the local list with its source paths for the
    // comparison after the cancel.
    auto timeline = timelineAt120 (sections);
    // Two questions belong to each section: numbers 1 and 2 to the first, 3 and 4 to the second, 5
    // and 6 to the third. Answering yes at 6 therefore interrupts the third section after two have
    // been completed.
    int asked = 0;
    // Asked before each section and after each copy: the sixth question comes during the third copy.
    EXPECT_TRUE (collectExportSamples (timeline, temp.file ("export"), false, [&] { return ++asked == 6; }, {}, {}));
    // Sections are not dropped for being unreached: all ten are still in the track, and the third
    // still points at its source because its copy was not accepted.
    ASSERT_EQ (timeline.tracks[0].audioSections.size(), 10u);
    EXPECT_EQ (timeline.tracks[0].audioSections[2].samplePath, sections[2].samplePath);
}

TEST (ExportSamples, InstrumentSamplesAreCopiedAndCountedOnlyWhenAsked)
{
    test::TempFolder temp;
    const auto loop = writtenFile (temp.file ("in/loop.wav"), "loop");
    const auto piano = writtenFile (temp.file ("in/piano.wav"), "piano");
    for (const bool withInstruments : { false, true })
    {
        // Each pass gets its own folder, so copies made in one pass cannot influence names or
        // reuse in the other.
        const auto exportFolder = temp.file (withInstruments ? "fl" : "live");
        auto timeline = timelineAt120 ({ sectionOf (loop, 0, 4, 0, 2) });
        // One sample that exists, one that is missing, and one that is also played by the audio
        // section, to cover copying, omission and reuse in a single run.
        timeline.tracks[0].instrumentSamples = { { pathOf (piano), "Sampler", "", {}, {} },
                                                 { pathOf (temp.file ("in/gone.wav")), "Sampler", "", {}, {} },
                                                 { pathOf (loop), "Sampler", "", {}, {} } };
        // Starts at a value no real total can have, so a progress callback that is never called
        // makes the checks below fail.
        int total = -1;
        collectExportSamples (timeline, exportFolder, withInstruments, never, {}, [&] (int, int t) { total = t; });
        const auto& samples = timeline.tracks[0].instrumentSamples;
        if (! withInstruments)
        {
            // Without instruments only the single section counts, and the instrument list keeps
            // its three entries, including the missing file, with their source paths.
            EXPECT_EQ (total, 1);
            EXPECT_EQ (samples.size(), 3u);
            EXPECT_EQ (samples[0].path, pathOf (piano));
            continue;
        }
        // One section plus three instrument samples. The missing file counts towards the total
        // too, although it is removed from the list afterwards.
        EXPECT_EQ (total, 4);
        ASSERT_EQ (samples.size(), 2u);
        EXPECT_EQ (samples[0].path, pathOf (exportFolder.getChildFile ("Samples/piano.wav")));
        // With the missing entry removed, index 1 is now the loop. It was already copied for the
        // section, so the instrument must point at that same copy.
        EXPECT_EQ (samples[1].path, timeline.tracks[0].audioSections[0].samplePath) << "one copy per source";
        ASSERT_EQ (timeline.omissions.size(), 1u);
        EXPECT_EQ (timeline.omissions[0].reason, "Instrument sample file is missing");
    }
}

TEST (ExportSamples, AFolderThatCannotBeMadeLeavesTheExportWithoutAudio)
{
    test::TempFolder temp;
    const auto loop = writtenFile (temp.file ("in/loop.wav"), "loop");
    // A plain file takes the name "Samples", so no folder of that name can be created beside it.
    writtenFile (temp.file ("export/Samples"), "a file where the folder should be");
    auto timeline = timelineAt120 ({ sectionOf (loop, 0, 4, 0, 2) });
    timeline.tracks[0].instrumentSamples = { { pathOf (loop), "", "", {}, {} } };
    // Returns false because nobody cancelled; the failure shows in the emptied lists and in the
    // omission instead. One omission stands for the whole folder, although both a section and an
    // instrument sample were lost.
    EXPECT_FALSE (collectExportSamples (timeline, temp.file ("export"), true, never, {}, {}));
    EXPECT_TRUE (timeline.tracks[0].audioSections.empty());
    EXPECT_TRUE (timeline.tracks[0].instrumentSamples.empty());
    ASSERT_EQ (timeline.omissions.size(), 1u);
    EXPECT_EQ (timeline.omissions[0].item, "Samples");
    EXPECT_EQ (timeline.omissions[0].reason, "The sample folder could not be created");
}

TEST (ExportSamples, DevicesFifosAndLinksToThemAreLeftOutUnread)
{
    test::TempFolder temp;
    const test::IrregularFiles irregular (temp.file ("in"));
    const auto loop = writtenFile (temp.file ("in/loop.wav"), "loop");
    std::vector<ExportAudioSection> sections;
    for (const auto& file : irregular.all())
        sections.push_back (sectionOf (file, 0, 4, 0, 2));
    sections.push_back (sectionOf (loop, 4, 8, 0, 2));
    auto timeline = timelineAt120 (sections);
    // The same irregular files are offered a second time as instrument samples, so both ways into
    // the copying are covered.
    for (const auto& file : irregular.all())
        timeline.tracks[0].instrumentSamples.push_back ({ pathOf (file), "", "", {}, {} });

    // Opening a FIFO for reading can wait forever when nothing writes to it, so the call runs
    // under a bound and the test fails instead of hanging.
    ASSERT_TRUE (test::runBounded ([&] { collectExportSamples (timeline, temp.file ("export"), true, never, {}, {}); },
                                   { irregular.fifo }));
    EXPECT_EQ (namesIn (temp.file ("export/Samples")), juce::StringArray ({ "loop.wav" }));
    ASSERT_EQ (timeline.tracks[0].audioSections.size(), 1u);
    EXPECT_TRUE (timeline.tracks[0].instrumentSamples.empty());
    // Three irregular files refused once as sections and once as instrument samples. The sections
    // are reported first, so omission 4 is the second instrument sample and maps to file 4 % 3 =
    // 1.
    ASSERT_EQ (timeline.omissions.size(), 6u);
    for (std::size_t i = 0; i < timeline.omissions.size(); ++i)
    {
        EXPECT_EQ (timeline.omissions[i].item, pathOf (irregular.all()[i % 3]));
        EXPECT_EQ (timeline.omissions[i].reason, "The sample is not a regular file");
    }
}

// A copy stays when it is played more often than the writer refused it. The kick has 2 plays and 1
// refusal and stays; the refused file and the rendered pad have 1 of each and go; left.wav has no
// play at all and goes.
TEST (ExportSamples, OnlyCopiesAWrittenClipPlaysArePublishedAndTheReportNamesWhatTheUserKnows)
{
    test::TempFolder temp;
    // The files lie in the working folder during the call, but the report has to use paths in the
    // final folder, which does not exist yet.
    const auto exportFolder = temp.file ("export.partial");
    const auto finalFolder = temp.file ("Song - REAPER project");
    const auto samples = exportFolder.getChildFile ("Samples");
    const auto used = writtenFile (samples.getChildFile ("kick.wav"), "kick");
    const auto refused = writtenFile (samples.getChildFile ("passwd"), "not audio");
    const auto rendered = writtenFile (samples.getChildFile ("pad stretched.wav"), "pad");
    const auto unplayed = writtenFile (samples.getChildFile ("left.wav"), "left");
    // Maps a copy to where it came from. The rendered pad needs two steps: first to the plain copy
    // pad.wav, which is no longer on disk, and from there to /music/pad.wav.
    const ExportSampleOrigins origins { { pathOf (used), "/music/kick.wav" }, { pathOf (refused), "/etc/passwd" },
                                        { pathOf (rendered), pathOf (samples.getChildFile ("pad.wav")) },
                                        { pathOf (samples.getChildFile ("pad.wav")), "/music/pad.wav" } };
    // The kick plays twice and is refused once; the refused file and the rendered pad are refused as often as played.
    const auto timeline = timelineAt120 ({ sectionOf (used, 0, 4, 0, 2), sectionOf (used, 4, 8, 0, 2),
                                           sectionOf (refused, 8, 12, 0, 2), sectionOf (rendered, 12, 16, 0, 2) });
    // What was left out before the writer ran. These entries must not count as refusals: with this
    // one the kick would have 2 refusals against 2 plays, and its file would be deleted although
    // one clip still uses it.
    const ExportOmissions before { { pathOf (used), "Audio that depends on the assumed tempo was left out", {} } };
    // Starts as a copy of the earlier list and is only appended to, so the entries added after
    // that beginning are the writer's own.
    auto omissions = before;
    omissions.push_back ({ pathOf (used), "File type is not supported", {} });
    omissions.push_back ({ pathOf (refused), "File type is not supported", {} });
    // A writer that names its samples where they will lie after publishing.
    omissions.push_back ({ pathOf (finalFolder.getChildFile ("Samples/pad stretched.wav")), "Sample file is missing", {} });
    // An item that is not a path must come through unchanged.
    omissions.push_back ({ "Bass", "Instrument left out", {} });

    keepWrittenSamples (timeline, before, omissions, exportFolder, finalFolder, origins);
    EXPECT_EQ (namesIn (samples), juce::StringArray ({ "kick.wav" }));
    // The surviving kick is named by its place in the final folder. The removed files are named by
    // their original source, since their copies will not be there to look up. The order of the
    // entries is kept.
    const std::vector<std::string> items { pathOf (finalFolder.getChildFile ("Samples/kick.wav")),
                                           pathOf (finalFolder.getChildFile ("Samples/kick.wav")), "/etc/passwd",
                                           "/music/pad.wav", "Bass" };
    ASSERT_EQ (omissions.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ (omissions[i].item, items[i]);
}

TEST (StretchedAudio, OnlySectionsWhoseLengthsDifferAreStretched)
{
    // Compares the section's length in seconds, beats * 60 / tempo, with the length taken from the
    // sample. The third case has 4 * 60 / 120 = 2 and 3 - 1 = 2, so the different offsets do not
    // matter. A difference of 1e-10 seconds is ignored, while one of 1e-6 counts.
    const struct
    {
        double start, end, sampleStart, sampleEnd, tempo;
        bool stretched;
    } cases[] = {
        { 0, 4, 0, 2, 120, false },       // 4 beats at 120 BPM take 2 seconds
        { 0, 4, 0, 2.5, 120, true },
        { 8, 12, 1, 3, 120, false },
        { 0, 4, 0, 2 + 1e-10, 120, false },
        { 0, 4, 0, 2 + 1e-6, 120, true },
        { 0, 4, 0, 3, 0, false },         // no tempo: nothing to stretch to
        { 0, 4, 0, 3, std::nan (""), false },
    };
    for (const auto& c : cases)
    {
        ExportAudioSection section;
        section.start = c.start;
        section.end = c.end;
        section.sampleStart = c.sampleStart;
        section.sampleEnd = c.sampleEnd;
        EXPECT_EQ (isStretchedSection (section, c.tempo), c.stretched) << c.start << ".." << c.end << " plays "
                                                                       << c.sampleStart << ".." << c.sampleEnd;
    }
}

// The single timeline keeps the tempo and metre of its source, but not its tempo automation,
// markers, omissions or tracks; each of these is filled in below to show that it stays behind.
TEST (StretchedAudio, TheTimelineOfOneSectionStartsAtZero)
{
    ExportTimeline source = timelineAt120 ({});
    source.numerator = 6;
    source.denominator = 8;
    source.tempoAutomated = true;
    source.markers.push_back ({ 1.0, "Verse" });
    source.omissions.push_back ({ "x", "y", "" });
    ExportAudioSection section;
    section.start = 10;
    section.end = 14;
    section.sampleStart = 1;
    section.sampleEnd = 3.5;
    section.samplePath = "/in/loop.wav";
    // A section switched off in the song must arrive switched on in the timeline made for
    // rendering.
    section.disabled = true;

    // Only the beats move: 10..14 becomes 0..4. The sample range stays at 1..3.5, so 2.5 seconds
    // of audio still have to fit into 4 beats.
    const auto single = stretchedSectionTimeline (source, section);
    EXPECT_TRUE (single.ok);
    EXPECT_EQ (single.tempo, 120.0);
    EXPECT_EQ (single.numerator, 6);
    EXPECT_EQ (single.denominator, 8);
    EXPECT_FALSE (single.tempoAutomated);
    EXPECT_TRUE (single.markers.empty());
    EXPECT_TRUE (single.omissions.empty());
    ASSERT_EQ (single.tracks.size(), 1u);
    // The track name decides the name of the rendered file, as fakeRender shows with "Audio
    // tracks/stretched.wav".
    EXPECT_EQ (single.tracks[0].name, "stretched");
    ASSERT_EQ (single.tracks[0].audioSections.size(), 1u);
    const auto& moved = single.tracks[0].audioSections[0];
    EXPECT_EQ (moved.start, 0.0);
    EXPECT_EQ (moved.end, 4.0);
    EXPECT_EQ (moved.sampleStart, 1.0);
    EXPECT_EQ (moved.sampleEnd, 3.5);
    EXPECT_EQ (moved.samplePath, "/in/loop.wav");
    EXPECT_FALSE (moved.disabled);
}

TEST (StretchedAudio, StretchedSectionsPlayTheirRenderedFileAndCopiesNoLongerPlayedGo)
{
    test::TempFolder temp;
    const auto exportFolder = temp.file ("export");
    const auto loop = writtenFile (temp.file ("in/loop.wav"), "loop");
    const auto pad = writtenFile (temp.file ("in/pad.wav"), "pad");
    // The first section fits its 2 seconds; the other two play 2.5 seconds in the same 4 beats.
    // The loop is used both ways, so its plain copy is still needed next to the stretched one.
    auto timeline = timelineAt120 ({ sectionOf (loop, 0, 4, 0, 2), sectionOf (pad, 4, 8, 0, 2.5),
                                     sectionOf (loop, 8, 12, 0, 2.5) });
    // Collecting comes first, so the sections already point into the samples folder when the
    // stretching starts. That makes the plain pad copy one the export may delete.
    collectExportSamples (timeline, exportFolder, false, never, {}, {});
    const auto samples = exportFolder.getChildFile ("Samples");
    ASSERT_EQ (namesIn (samples), juce::StringArray ({ "loop.wav", "pad.wav" }));

    std::vector<std::pair<int, int>> steps;
    const auto result = renderStretchedAudio (timeline, exportFolder, "/in/song.als", never,
                                              [&] (int done, int total) { steps.emplace_back (done, total); },
                                              fakeRender);
    EXPECT_FALSE (result.cancelled);
    EXPECT_EQ (result.rendered, 2);
    // The total counts the two stretched sections and leaves out the one that fits. Progress is
    // reported once before the first render and again after each.
    EXPECT_EQ (steps, (std::vector<std::pair<int, int>> { { 0, 2 }, { 1, 2 }, { 2, 2 } }));
    // The plain copy of the loop is still played by the first section; the pad's copy is not.
    EXPECT_EQ (namesIn (samples), juce::StringArray ({ "loop stretched.wav", "loop.wav", "pad stretched.wav" }));
    EXPECT_EQ (namesIn (exportFolder), juce::StringArray ({ "Samples" })) << "no render folder is left";
    const auto& sections = timeline.tracks[0].audioSections;
    ASSERT_EQ (sections.size(), 3u);
    EXPECT_EQ (sections[1].samplePath, pathOf (samples.getChildFile ("pad stretched.wav")));
    // The rendered file already has the right length, so the section plays all of it: 0 to 4 * 60
    // / 120 = 2 seconds. Its place in the song, from beat 4, does not change.
    EXPECT_EQ (sections[1].sampleStart, 0.0);
    EXPECT_EQ (sections[1].sampleEnd, 2.0);
    EXPECT_EQ (sections[1].start, 4.0);
    EXPECT_TRUE (samples.getChildFile ("pad stretched.wav").loadFileAsString().startsWith ("4 beats of "));
}

TEST (StretchedAudio, ARenderThatFailsLeavesTheSectionOutWithItsReason)
{
    // The reason is taken from the error first, then from the first message, then from a fixed
    // sentence. Success needs both a count of exactly one and the file in its place: "two files"
    // has the file but the wrong count, "file missing" the right count but no file.
    const struct
    {
        const char* name;
        SectionRenderOutcome outcome;
        bool writeFile;
        std::string reason;
    } cases[] = {
        { "error", { 0, "The sample could not be read", { "loop: too short" } }, false, "The sample could not be read" },
        { "first message", { 0, {}, { "stretched: no audio", "more" } }, false, "stretched: no audio" },
        { "nothing said", { 0, {}, {} }, false, "Stretched audio could not be rendered" },
        { "two files", { 2, {}, {} }, true, "Stretched audio could not be rendered" },
        { "file missing", { 1, {}, {} }, false, "Stretched audio could not be rendered" },
    };
    for (const auto& c : cases)
    {
        test::TempFolder temp;
        const auto exportFolder = temp.file ("export");
        const auto loop = writtenFile (temp.file ("in/loop.wav"), "loop");
        // 3 seconds in 4 beats need stretching. The samples were not collected beforehand, so the
        // section plays the source itself, outside the export folder.
        auto timeline = timelineAt120 ({ sectionOf (loop, 0, 4, 0, 3) });
        const auto result = renderStretchedAudio (
            timeline, exportFolder, {}, never, {},
            [&] (const ExportTimeline&, const juce::File& folder, const std::string&, const std::function<bool()>&) {
                if (c.writeFile)
                    writtenFile (folder.getChildFile ("Audio tracks/stretched.wav"), "x");
                return c.outcome;
            });
        EXPECT_EQ (result.rendered, 0) << c.name;
        EXPECT_TRUE (timeline.tracks[0].audioSections.empty()) << c.name;
        ASSERT_EQ (timeline.omissions.size(), 1u) << c.name;
        EXPECT_EQ (timeline.omissions[0].item, pathOf (loop)) << c.name;
        EXPECT_EQ (timeline.omissions[0].reason, c.reason) << c.name;
        // The working folder has to go after a failure too, including the case in which the
        // renderer left a file in it.
        EXPECT_TRUE (exportFolder.findChildFiles (juce::File::findDirectories, false, "stretch*").isEmpty()) << c.name;
        EXPECT_TRUE (loop.existsAsFile()) << "a source outside the samples folder is never deleted";
    }
}

TEST (StretchedAudio, ACancelAfterARenderDeletesItsFolderAndKeepsTheTrack)
{
    test::TempFolder temp;
    const auto exportFolder = temp.file ("export");
    const auto loop = writtenFile (temp.file ("in/loop.wav"), "loop");
    auto timeline = timelineAt120 ({ sectionOf (loop, 0, 4, 0, 3), sectionOf (loop, 4, 8, 0, 3) });
    bool rendered = false;
    // The cancel question turns to yes only once the renderer has run, so the cancel is noticed
    // when a finished file already lies in the working folder. That file is discarded and not
    // counted, and neither section is changed.
    const auto result = renderStretchedAudio (
        timeline, exportFolder, {}, [&] { return rendered; }, {},
        [&] (const ExportTimeline& t, const juce::File& f, const std::string& p, const std::function<bool()>& c) {
            rendered = true;
            return fakeRender (t, f, p, c);
        });
    EXPECT_TRUE (result.cancelled);
    EXPECT_EQ (result.rendered, 0);
    EXPECT_EQ (timeline.tracks[0].audioSections.size(), 2u);
    EXPECT_EQ (timeline.tracks[0].audioSections[0].samplePath, pathOf (loop));
    EXPECT_TRUE (namesIn (exportFolder).isEmpty());
}

TEST (StretchedAudio, OnlyUnplayedFilesInsideTheFolderAreDeleted)
{
    test::TempFolder temp;
    const auto folder = temp.file ("export/Samples");
    const auto played = writtenFile (folder.getChildFile ("played.wav"), "x");
    const auto unplayed = writtenFile (folder.getChildFile ("deep/unplayed.wav"), "x");
    const auto outside = writtenFile (temp.file ("in/outside.wav"), "x");
    auto timeline = timelineAt120 ({ sectionOf (played, 0, 4, 0, 2) });
    EXPECT_TRUE (isFileStillReferenced (timeline, played));
    EXPECT_FALSE (isFileStillReferenced (timeline, outside));
    // An empty file object counts as not referenced.
    EXPECT_FALSE (isFileStillReferenced (timeline, juce::File()));
    // All three files are candidates, and each meets a different rule: the first is kept because a
    // section plays it, the second goes although it lies in a subfolder, and the third is kept
    // only because it is outside the folder, since no section plays it.
    deleteUnreferencedCopies (timeline, folder, { played, unplayed, outside });
    EXPECT_TRUE (played.existsAsFile());
    EXPECT_FALSE (unplayed.existsAsFile());
    EXPECT_TRUE (outside.existsAsFile());
}

} // namespace sarnik
