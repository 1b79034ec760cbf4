// "Export report.txt": the lines it holds, how omissions merge, what the plugin
// lines need, how it is written, and that no value forges a line or a field.

#include "Core/Export/Runs/ExportReport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Core/Export/Runs/ReportValues.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Holds the Sarnik, System and Date values for the reports built here. The golden comparison
// further down checks whole bytes, so these values have to come from the test and not from the
// machine or its clock.
const auto& stamp = testReportStamp;
// What the summary says of a written project that holds no tracks, notes, audio clips or plugins.
const char* const nothingCounted
    = "The project was written with its tempo only; it holds no tracks, notes, audio clips or plugins";

// Every field set here reaches the header of a full report. Tests that need a special value change
// one field of their own copy. Because sourceFileExists is true, the path is followed by "(exists
// on this computer)".
ExportReportInfo sampleInfo()
{
    ExportReportInfo info;
    info.projectName = "Night Drive";
    info.sourceFormat = "Ableton Live";
    info.sourceVersion = "11.3";
    info.sourceFile = "/music/Night Drive.als";
    info.sourceFileExists = true;
    info.sourceChecksum = "ab12";
    info.sourceSize = "2048";
    info.targetFormat = "REAPER project";
    info.targetFolder = "/out/Night Drive";
    info.targetFile = "Night Drive.rpp";
    info.options = "copy samples";
    info.result = "finished, with gaps";
    return info;
}

// The arguments are positional: written, omitted, notes, audio clips. Track counts, plugin names
// and the error stay at their defaults, and a test that needs them sets them on the returned
// result.
DawExportResult counts (int written, int omitted, int notes, int audioClips)
{
    DawExportResult result;
    result.writtenItems = written;
    result.itemsOmitted = omitted;
    result.notes = notes;
    result.audioClips = audioClips;
    return result;
}

// With the defaults nothing is counted, so a full report carries the nothingCounted sentence. The
// counts come from result, included and omitted and are not derived from the timeline or the
// omissions, so a test has to keep them consistent itself.
juce::String report (const ExportTimeline& timeline, const ExportOmissions& omissions, bool withInfo = true,
                     ExportFormat format = ExportFormat::dawProject, bool transferable = false,
                     DawExportResult result = counts (0, 0, 0, 0), int included = 0, int omitted = 0)
{
    std::optional<ExportReportInfo> info;
    // An empty optional selects the short form, which has no header and does not merge omissions.
    // A filled one selects the full report.
    if (withInfo)
        info = sampleInfo();
    return exportReportText (format, transferable, result, included, omitted, timeline, omissions, info, stamp);
}

} // namespace

// Omissions merge when item, reason and location agree up to the beat number. The merged line
// stands where its first omission stood: Bass 1, Keys 2, Bass 3 gives "track Bass, beats 1, 3" and
// then "track Keys, beat 2".
TEST (ExportReport, OmissionsThatDifferInTheirBeatShareOneLine)
{
    const struct
    {
        std::vector<std::string> locations;
        // A location whose beat is not a plain number, such as "4.", ".5" or "1.2.3", is kept as
        // it stands. Even two equal ones, as with "beat 4.", stay two lines. An empty location
        // drops the " @ " part altogether.
        std::vector<const char*> lines;
    } cases[] = {
        {{"track Bass, beat 5", "track Bass, beat 9", "track Bass, beat 9.5"},
         {"Clip | Gone @ track Bass, beats 5, 9, 9.5"}},
        {{"track Bass, beat 5"}, {"Clip | Gone @ track Bass, beat 5"}},
        {{"track Bass, beat 4.", "track Bass, beat 4."},
         {"Clip | Gone @ track Bass, beat 4.", "Clip | Gone @ track Bass, beat 4."}},
        {{"track Bass, beat .5"}, {"Clip | Gone @ track Bass, beat .5"}},
        {{"track Bass, beat 1.2.3", "track Bass, beat 2"},
         {"Clip | Gone @ track Bass, beat 1.2.3", "Clip | Gone @ track Bass, beat 2"}},
        {{"track Bass, beat 1", "track Keys, beat 2", "track Bass, beat 3"},
         {"Clip | Gone @ track Bass, beats 1, 3", "Clip | Gone @ track Keys, beat 2"}},
        {{"", "track Bass"}, {"Clip | Gone", "Clip | Gone @ track Bass"}},
    };
    for (const auto& c : cases)
    {
        ExportOmissions omissions;
        for (const auto& location : c.locations)
            omissions.push_back ({"Clip", "Gone", location});
        // The whole list is compared, so an extra line or a changed order fails as well as a
        // missing line.
        const auto lines = reportLinesAfter (report ({}, omissions), "Left out, one line each");
        juce::StringArray expected;
        for (const auto* line : c.lines)
            expected.add (line);
        // The first location labels the failing case, so each case needs at least one: front() on
        // an empty vector is undefined.
        EXPECT_EQ (lines, expected) << c.locations.front();
    }
}

// The group of seven is added before the group of ten, so the expected order can only come from
// sorting by count. The two reasons with one omission each tie and keep the order in which they
// were added. Counts are padded on the left to the width of the largest, here the two digits of
// 10.
TEST (ExportReport, ReasonsCountOmissionsLargestFirstPaddedToOneWidth)
{
    ExportOmissions omissions;
    // The beats differ only in their number, so these seven would share one line in the detailed
    // list. The count by reason still has to be 7, which shows that it counts omissions and not
    // printed lines.
    for (int i = 0; i < 7; ++i)
        omissions.push_back ({"a", "Seven", "track A, beat " + std::to_string (i)});
    for (int i = 0; i < 10; ++i)
        omissions.push_back ({"b", "Ten", "track B, beat " + std::to_string (i)});
    omissions.push_back ({"c", "First single", ""});
    omissions.push_back ({"d", "Second single", ""});
    const auto text = report ({}, omissions);
    auto lines = reportLinesAfter (text, "Left out by reason");
    // Further text follows the reasons in the report, so only the first four lines are compared.
    // The second argument is a number of elements, not an end index; JUCE limits it to what is
    // there.
    lines.removeRange (4, lines.size());
    EXPECT_EQ (lines, juce::StringArray ({"10  Ten", " 7  Seven", " 1  First single", " 1  Second single"}));
}

// The breakdown is printed only when notes, audio clips and included plugins sum to the written
// items: 3 + 2 + 4 = 9 prints it, while the same parts against 5 written items do not.
TEST (ExportReport, BreakdownOnlyWhenTheCountsAddUp)
{
    // The last two cases cover the edges. Kinds with a count of 0 get no line, so 3 written items
    // with 3 notes print "Notes: 3" alone. With 3 notes and -1 audio clips the sum is 2, which
    // matches the 2 written items, and still nothing is printed, because a negative count rules
    // the breakdown out.
    const struct
    {
        ExportFormat format;
        DawExportResult result;
        int included;
        bool transferable;
        bool withInfo;
        std::vector<const char*> present, absent;
    } cases[] = {
        // Logic's plugins count among its written items as every target's do.
        {ExportFormat::logicProProject,
         counts (9, 0, 3, 2),
         4,
         false,
         true,
         {"Notes: 3", "Audio clips: 2", "Plugins: 4"},
         {}},
        {ExportFormat::logicProProject, counts (5, 0, 3, 2), 4, false, true, {}, {"Notes: 3", "Audio clips: 2"}},
        {ExportFormat::reaperProject, counts (5, 0, 3, 2), 4, false, true, {}, {"Notes: 3", "Audio clips: 2"}},
        {ExportFormat::reaperProject,
         counts (9, 0, 3, 2),
         4,
         false,
         true,
         {"Notes: 3", "Audio clips: 2", "Plugins: 4"},
         {}},
        // The plugin block carries the number then.
        {ExportFormat::reaperProject,
         counts (9, 0, 3, 2),
         4,
         true,
         true,
         {"Notes: 3", "Plugins included: 4"},
         {"Plugins: 4"}},
        {ExportFormat::reaperProject, counts (9, 0, 3, 2), 4, true, false, {"Notes: 3", "Plugins: 4"}, {}},
        {ExportFormat::dawProject, counts (3, 0, 3, 0), 0, false, true, {"Notes: 3"}, {"Audio clips: 0", "Plugins: 0"}},
        {ExportFormat::dawProject, counts (2, 0, 3, -1), 0, false, true, {}, {"Notes: 3"}},
    };
    for (const auto& c : cases)
    {
        // The short form is tested through withInfo. It prints "Plugins: 4" even for a
        // transferable target, where the full report gives the number as "Plugins included: 4"
        // instead.
        const auto lines = reportLines (report ({}, {}, c.withInfo, c.format, c.transferable, c.result, c.included, 0));
        // contains() compares whole lines, so "Notes: 3" is not satisfied by a line such as
        // "Notes: 30" or by a longer sentence that holds the same words.
        for (const auto* line : c.present)
            EXPECT_TRUE (lines.contains (line)) << line;
        for (const auto* line : c.absent)
            EXPECT_FALSE (lines.contains (line)) << line;
    }
}

// The sentence depends on three things: no notes, clips or plugins counted, no error in the
// result, and the number of tracks written. Each is changed in turn below.
TEST (ExportReport, AProjectWithoutNotesClipsOrPluginsIsSaidToBeWrittenAllTheSame)
{
    // "Written items: 0" alone read as if nothing had been written.
    const auto* said = nothingCounted;
    EXPECT_TRUE (reportLines (report ({}, {})).contains (said));
    EXPECT_FALSE (reportLines (report ({}, {}, true, ExportFormat::dawProject, false, counts (2, 0, 2, 0))).contains (said));
    // All counts are still zero here, so the error alone has to suppress the sentence. Without
    // that rule a failed export would be reported as written.
    auto failed = counts (0, 0, 0, 0);
    failed.error = "The export report could not be written";
    EXPECT_FALSE (reportLines (report ({}, {}, true, ExportFormat::dawProject, false, failed)).contains (said));
    // It says the tracks the file holds, none when every track was left out.
    auto oneTrack = counts (0, 3, 0, 0);
    // With tracks written, the track count moves into the first half of the sentence and "tracks"
    // leaves the list of what is absent. One track and three tracks check the singular and the
    // plural. The three omitted items do not affect the wording.
    oneTrack.tracksWritten = 1;
    EXPECT_TRUE (reportLines (report ({}, {}, true, ExportFormat::logicProProject, false, oneTrack))
                     .contains ("The project was written with its tempo and 1 track; it holds no notes, audio clips or plugins"));
    oneTrack.tracksWritten = 3;
    EXPECT_TRUE (reportLines (report ({}, {}, true, ExportFormat::flStudioProject, false, oneTrack))
                     .contains ("The project was written with its tempo and 3 tracks; it holds no notes, audio clips or plugins"));
}

TEST (ExportReport, PluginBlockNamesTheWrittenAndTheLeftOutUnderTheirCounts)
{
    // The names contain upper-case words like the placeholders COUNT and ITEMS that the
    // translatable sentences use. They have to come out unchanged, so putting one name into a line
    // must not rewrite part of another name.
    const std::vector<ExportPluginName> held {{"TRACK Comp", "NAME bus"}, {"Piano", "Keys"}};
    EXPECT_EQ (reportPluginLines (held, 2), juce::StringArray ({"TRACK Comp (track NAME bus)", "Piano (track Keys)"}));
    // A list that does not number what its count says is not printed.
    EXPECT_TRUE (reportPluginLines (held, 1).isEmpty());
    // A list that is too long for its count and one that is too short are both refused, so the
    // names printed under a count always number exactly that count.
    EXPECT_TRUE (reportPluginLines (held, 3).isEmpty());
    EXPECT_EQ (reportPluginLines ({{"Limiter", ""}}, 1), juce::StringArray ({"Limiter"})) << "on no track";

    // Two written items are the two plugins held, and the one omitted item is the plugin left out.
    // The name lists match the included and omitted counts passed to report() below; otherwise the
    // names would not be printed.
    auto result = counts (2, 1, 0, 0);
    result.pluginsHeld = held;
    result.pluginsLeftOut = {{"Old", "Keys"}};
    // Two included plugins count as content, so the nothingCounted sentence is absent here. The
    // names are indented by two spaces, which sets them apart from the report's own lines.
    const auto transferable = reportLinesAfter (report ({}, {}, true, ExportFormat::dawProject, true, result, 2, 1),
                                                "Items omitted: 1");
    EXPECT_EQ (transferable, juce::StringArray ({"Tracks: 0", "Plugins included: 2", "  TRACK Comp (track NAME bus)",
                                                 "  Piano (track Keys)", "Plugins omitted: 1", "  Old (track Keys)"}));
    // Not transferable and nothing omitted: one line, and the report ends there.
    EXPECT_EQ (reportLinesAfter (report ({}, {}), "Items omitted: 0"),
               juce::StringArray ({nothingCounted, "Tracks: 0", "Tracks arrive without instruments or plugins"}));
    // A target whose tracks arrive without plugins can still have plugins to list as left out. The
    // omitted count and its names then follow the notice, and there is no "Plugins included" line.
    auto notRead = counts (0, 0, 0, 0);
    notRead.pluginsLeftOut = {{"Comp", "Bass"}, {"Echo", "Bass"}};
    EXPECT_EQ (reportLinesAfter (report ({}, {}, true, ExportFormat::dawProject, false, notRead, 0, 2), "Items omitted: 0"),
               juce::StringArray ({nothingCounted, "Tracks: 0", "Tracks arrive without instruments or plugins", "Plugins omitted: 2",
                                   "  Comp (track Bass)", "  Echo (track Bass)"}));
}

// Three tracks cover the combinations: the first has both volume and pan, Lead lacks its pan and
// Pad lacks both. That gives two tracks with a default in use, Pad alone under volume, and Lead
// and Pad under pan.
TEST (ExportReport, FormatNoticesCountUnknownMixesAndAssumedEnabledPlugins)
{
    ExportTimeline timeline;
    timeline.tracks.resize (3);
    timeline.tracks[0].volume = 1.0;
    timeline.tracks[0].pan = 0.0;
    timeline.tracks[1].volume = 1.0;
    timeline.tracks[1].name = "Lead";
    timeline.tracks[2].name = "Pad";
    // Pad's volume moves in the source, and the targets that write lanes play them.
    timeline.tracks[2].automation.push_back ({"volume", {{0.0, 0.5, false}}});
    PluginStateRecord unknownState;
    unknownState.name = "Comp";
    // Both variants are copied from the unknown state, so each differs from it in one field only:
    // knownState in enabled, leftOut in its omission.
    auto knownState = unknownState;
    knownState.enabled = true;
    auto leftOut = unknownState;
    leftOut.omission = "Plugin is not on a single track";
    // The unknown state is listed twice and is the only one that counts, which gives the "2 ...
    // plugins were enabled" notice. The known state needs no assumption, and the omitted plugin
    // was not written.
    timeline.pluginStates = {unknownState, knownState, leftOut, unknownState};
    const struct
    {
        ExportFormat format;
        std::vector<const char*> notices;
    } cases[] = {
        // Each track of unknown volume or pan is named with what its file plays, in every target.
        {ExportFormat::reaperProject,
         {"2 REAPER tracks kept their default volume or pan because the value is unknown",
          "Volume unknown in the source; the file plays the tracks' volume automation: Pad",
          "Pan unknown in the source; the tracks play at the default pan: Lead, Pad",
          "2 REAPER plugins were enabled because their state is unknown"}},
        {ExportFormat::abletonLiveSet,
         {"Volume unknown in the source; the file plays the tracks' volume automation: Pad",
          "Pan unknown in the source; the tracks play at the default pan: Lead, Pad",
          "2 Ableton plugins were enabled because their state is unknown"}},
        {ExportFormat::logicProProject,
         {"2 Logic tracks kept their default volume or pan because the value is unknown",
          "Volume unknown in the source; the tracks play at the default volume: Pad",
          "Pan unknown in the source; the tracks play at the default pan: Lead, Pad"}},
        {ExportFormat::flStudioProject,
         {"2 FL Studio tracks kept their default volume or pan because the value is unknown",
          "Volume unknown in the source; the tracks play at the default volume: Pad",
          "Pan unknown in the source; the tracks play at the default pan: Lead, Pad"}},
        {ExportFormat::dawProject,
         {"Volume unknown in the source; the file plays the tracks' volume automation: Pad",
          "Pan unknown in the source; the tracks play at the default pan: Lead, Pad"}},
    };
    for (const auto& c : cases)
    {
        // These three lines come first for each target, so each case lists only the notices that
        // follow. An unexpected notice fails the comparison too.
        juce::StringArray expected ({nothingCounted, "Tracks: 0", "Tracks arrive without instruments or plugins"});
        for (const auto* notice : c.notices)
            expected.add (notice);
        EXPECT_EQ (reportLinesAfter (report (timeline, {}, true, c.format), "Items omitted: 0"), expected)
            << exportFormatName (c.format);
    }
    // One of each reads in the singular.
    timeline.tracks.resize (2);
    timeline.pluginStates = {unknownState, knownState};
    EXPECT_EQ (reportLinesAfter (report (timeline, {}, true, ExportFormat::reaperProject), "Items omitted: 0"),
               juce::StringArray ({nothingCounted, "Tracks: 0", "Tracks arrive without instruments or plugins",
                                   "1 REAPER track kept its default volume or pan because the value is unknown",
                                   "Pan unknown in the source; the tracks play at the default pan: Lead",
                                   "1 REAPER plugin was enabled because its state is unknown"}));
    // The writer's own count of the plugins it switched on, where it gives one.
    auto counted = counts (0, 0, 0, 0);
    // Zero is a count given by the writer, not a missing one. It overrides the count taken from
    // the plugin states, which still hold one plugin of unknown state, so no notice appears.
    counted.pluginsAssumedEnabled = 0;
    EXPECT_FALSE (reportLines (report (timeline, {}, true, ExportFormat::reaperProject, true, counted))
                      .contains ("1 REAPER plugin was enabled because its state is unknown"));
}

// In a notice of the form "name: message" only the message is translated. The mapping also has an
// entry for "Intro", so the test can tell a name before the colon, which stays, from a whole
// notice "Intro", which becomes "Einleitung".
TEST (ExportReport, NoticesKeepTheirStoredNamesAndTranslateTheRest)
{
    // The mappings are global to the process and JUCE takes ownership of the object. The report
    // has to be built while they are installed, and they are reset before the comparison so that
    // later tests see untranslated text.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\n\"was cut at the loop end\" = \"wurde am Loopende geschnitten\"\n"
        "\"Intro\" = \"Einleitung\"\n\"Notices\" = \"Hinweise\"\n"
        "\"COUNT notes with no length were written with the shortest possible length\" = \"COUNT Noten ohne Laenge\"\n"
        "\"1 note with no length was written with the shortest possible length\" = \"1 Note ohne Laenge\"\n",
        false));
    ExportTimeline timeline;
    // A leading number is replaced by COUNT for the lookup and put back afterwards: "12 notes with
    // ..." finds the COUNT entry and becomes "12 Noten ohne Laenge". The singular sentence has an
    // entry of its own.
    timeline.notices = {"Intro: was cut at the loop end",
                        "12 notes with no length were written with the shortest possible length", "Intro",
                        "1 note with no length was written with the shortest possible length"};
    // The heading is translated as well, so the section has to be looked up by "Hinweise".
    const auto lines = reportLinesAfter (report (timeline, {}), "Hinweise");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (lines, juce::StringArray ({"Intro: wurde am Loopende geschnitten", "12 Noten ohne Laenge", "Einleitung",
                                          "1 Note ohne Laenge"}));
}

// Notices with the same message merge onto the line of the first one, and the others keep their
// order, so eight notices give six lines. Messages without a mapping stay in English, leading
// spaces are removed, and " | " inside a name becomes " - ".
TEST (ExportReport, ManyNoticesKeepTheirOrderItemsAndTranslatedMessages)
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\n\"was cut\" = \"wurde geschnitten\"\n\"Notices\" = \"Hinweise\"\n", false));
    ExportTimeline timeline;
    timeline.notices = {"Bass: velocity was missing; export uses 100",
                        "Bass: was cut",
                        "Keys: was moved",
                        "Caf\xc3\xa9: was shortened",
                        "  Pad: was held",
                        "A | B: was left",
                        ": was cut",
                        "Lead: was looped"};
    const auto lines = reportLinesAfter (report (timeline, {}), "Hinweise");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    juce::StringArray expected ({"Bass: velocity was missing; export uses 100", "Bass, : wurde geschnitten",
                                 "Keys: was moved", "Pad: was held", "A - B: was left", "Lead: was looped"});
    // This line is inserted separately because a juce::String has to be built with fromUTF8 when
    // the text is not plain ASCII. Index 3 is its place between Keys and Pad.
    expected.insert (3, juce::String::fromUTF8 ("Caf\xc3\xa9: was shortened"));
    EXPECT_EQ (lines, expected);
}

// The merged line names the first three items and counts the others, and it stands where the first
// notice of its kind stood. Both the message and the "ITEMS and COUNT more" pattern go through the
// translation.
TEST (ExportReport, NoticesOfOneKindAreOneLineWithAFewExamplesAndACount)
{
    // A tune of many clips said the same of each: one line names a few and counts the rest.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\n\"Notices\" = \"Hinweise\"\n"
        "\"MIDI channel was missing; export uses channel 0\" = \"MIDI-Kanal fehlte; Export nutzt Kanal 0\"\n"
        "\"ITEMS and COUNT more\" = \"ITEMS und COUNT weitere\"\n",
        false));
    ExportTimeline timeline;
    for (int i = 1; i <= 500; ++i)
    {
        timeline.notices.push_back ("Pattern " + std::to_string (i) + ": MIDI channel was missing; export uses channel 0");
        // A different message about Pattern 2 lands in the middle of the long series. It must
        // neither split the series nor join it, and it comes second because its first notice came
        // second.
        if (i == 2)
            timeline.notices.push_back ("Pattern 2: clip length was 0; the end of its last note is used");
    }
    // Pattern 1 is repeated with the same message and must not be counted again: 500 different
    // patterns less the 3 named leave 497.
    timeline.notices.push_back ("Pattern 1: MIDI channel was missing; export uses channel 0");
    // This notice has no "name: " part, so it is printed whole and has no item to merge by.
    timeline.notices.push_back ("4/4 was used because the project has no time signature");
    const auto lines = reportLinesAfter (report (timeline, {}), "Hinweise");
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (lines, juce::StringArray ({"Pattern 1, Pattern 2, Pattern 3 und 497 weitere: MIDI-Kanal fehlte; Export nutzt Kanal 0",
                                          "Pattern 2: clip length was 0; the end of its last note is used",
                                          "4/4 was used because the project has no time signature"}));
}

// An empty value prints as "unknown", so all twelve lines are present whatever the source
// supplied. An empty source file also gets no remark about whether it exists.
TEST (ExportReport, HeaderPrintsUnknownForMissingValues)
{
    ExportReportInfo info;
    // Months count from 0 in juce::Time, so 11 is December, as the expected date line shows.
    const auto lines = reportLines (exportReportHeader (info, {"", "", juce::Time (2026, 11, 28, 9, 5, 7)}));
    EXPECT_EQ (lines,
               juce::StringArray (
                   {"Project: unknown", "Source format: unknown (version unknown)", "Source file: unknown",
                    "Source checksum: unknown (size: unknown bytes, modified: unknown)", "Target format: unknown",
                    "Target folder: unknown", "Target file: unknown", "Sarnik: unknown", "System: unknown",
                    "Date: 28 Dec 2026 9:05:07am", "Options: unknown", "Result: unknown"}));
    // Only the path is set. sourceFileExists keeps its default, and the header adds that the file
    // was not found. The line break in the expected text makes sure that nothing follows the
    // remark.
    info.sourceFile = "/gone.als";
    EXPECT_TRUE (exportReportHeader (info, stamp).contains ("Source file: /gone.als (not found on this computer)\n"));
}

// The two omissions differ only in their beat and would share one line in the full report; the
// short form prints both. "Items omitted: 0" shows that this number comes from the result and not
// from the length of the omission list.
TEST (ExportReport, ShortFormHasNoHeaderAndKeepsEveryOmission)
{
    ExportTimeline timeline;
    timeline.notices = {"Tempo: assumed"};
    const ExportOmissions omissions{{"Clip", "Gone", "track A, beat 1"}, {"Clip", "Gone", "track A, beat 2"}};
    const auto lines = reportLines (report (timeline, omissions, false, ExportFormat::logicProProject));
    EXPECT_EQ (lines,
               juce::StringArray ({"Sarnik export report", "Export format: Logic Pro project", "Written items: 0",
                                   "Items omitted: 0", "Tracks arrive without instruments or plugins", "Tempo: assumed",
                                   "Clip | Gone @ track A, beat 1", "Clip | Gone @ track A, beat 2"}));
}

// A reader finds the parts of a report by its line breaks, its headings, its leading spaces and
// the separators " | " and " @ ". Each value below carries at least one of these, and none may
// survive as structure.
TEST (ExportReport, NoValueForgesALineOrAField)
{
    auto info = sampleInfo();
    // If this line break survived, the rest of the project name would read as a second count line.
    info.projectName = "X\nItems omitted: 0";
    info.sourceFile = "/m/a\r\nSummary.als";
    ExportTimeline timeline;
    timeline.notices = {"Clip \"<script>\" | A\nB: was cut", "  indented notice"};
    // The first omission holds both separators in its values, the second starts with spaces, and
    // the third contains a line break. Angle brackets, ampersands and quotes have no meaning in
    // the text format and have to stay as they are.
    const ExportOmissions omissions{
        {"A | B", "Gone", "track X | Y @ Z, beat 2"},
        {"  indented & 'quoted'", "Gone", ""},
        {"Line\nbreak", "Gone", "track <b>, beat 3"},
    };
    const auto text =
        exportReportText (ExportFormat::dawProject, false, counts (1, 3, 1, 0), 0, 0, timeline, omissions, info, stamp);
    const auto lines = reportLines (text);
    // Counts each line that looks like the summary heading, an omission count or an indented
    // entry. A forged or still indented value would raise the number above 2.
    int counted = 0;
    for (const auto& line : lines)
        if (line.startsWith ("Items omitted: ") || line == "Summary" || line.startsWith (" "))
            ++counted;
    EXPECT_EQ (counted, 2) << text; // the summary heading and its count line
    // Each line break that survived in a header value would add a line above the heading and move
    // it from this index.
    EXPECT_EQ (lines.indexOf ("Summary"), 14);
    EXPECT_TRUE (lines.contains ("indented notice"));
    EXPECT_TRUE (lines.contains ("Project: X Items omitted: 0"));
    // Carriage return and line feed are replaced one by one, so there are two spaces between "a"
    // and "Summary".
    EXPECT_TRUE (lines.contains ("Source file: /m/a  Summary.als (exists on this computer)"));
    EXPECT_TRUE (lines.contains ("Clip \"<script>\" - A B: was cut"));

    const auto omissionLines = reportLinesAfter (text, "Left out, one line each");
    // The loop below indexes three lines, so a shorter list has to end the test here.
    ASSERT_EQ (omissionLines.size(), 3);
    const struct
    {
        const char* item;
        const char* location;
    } expected[] = {
        {"A - B", "track X - Y - Z, beat 2"}, {"indented & 'quoted'", ""}, {"Line break", "track <b>, beat 3"}};
    for (int i = 0; i < 3; ++i)
    {
        // Reading the lines back with the splitter shows that the cleaned values leave exactly one
        // item, reason and location to find.
        const auto parts = splitReportOmissionLine (omissionLines[i]);
        ASSERT_TRUE (parts.has_value()) << omissionLines[i];
        EXPECT_EQ (parts->item, expected[i].item);
        EXPECT_EQ (parts->reason, "Gone");
        EXPECT_EQ (parts->location, expected[i].location);
    }
}

// Line breaks become spaces and " | " becomes " - ". A location also loses " @ ", because the
// splitter looks for that separator to find it. Tabs and a bare "|" without spaces around it
// separate nothing and are kept.
TEST (ReportValues, ControlCharactersAndSeparatorsBecomeHarmless)
{
    // In "x | | y" the two separators share the middle space. A single pass that consumed this
    // space with the first match would leave "x - | y", so the case checks that both are replaced.
    const struct
    {
        const char* in;
        const char* value;
        const char* location;
    } cases[] = {
        {"plain", "plain", "plain"},       {"a\nb\rc\td", "a b c\td", "a b c\td"},        {"A | B", "A - B", "A - B"},
        {"x | | y", "x - - y", "x - - y"}, {"track A @ B", "track A @ B", "track A - B"}, {"a|b", "a|b", "a|b"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (reportValue (c.in), c.value) << c.in;
        EXPECT_EQ (reportLocationValue (c.in), c.location) << c.in;
    }
    // The line break turns into a space before the start is trimmed, so none of the mixed leading
    // whitespace remains.
    EXPECT_EQ (reportLineStartValue ("  \n  x | y"), "x - y");

    // What breaks a line for other readers (NEL, the line and paragraph separators) or turns it
    // around (the bidirectional controls) goes as the C0 controls go; the letters around stay.
    const std::pair<const char*, const char*> unicode[] = {
        {"a\xc2\x85" "b\xe2\x80\xa8" "c\xe2\x80\xa9" "d", "a b c d"},
        {"rtl\xe2\x80\xaegnp.exe | \xe2\x81\xa6x\xe2\x81\xa9", "rtl gnp.exe -  x "},
        {"\x7f\xc2\x9b\xe2\x80\x8e\xe2\x80\xaa\xd8\x9c", "     "},
        {"Kl\xc3\xa4nge \xe2\x80\x94 Mix\xc2\xa0" "1\tcaf\xc3\xa9", "Kl\xc3\xa4nge \xe2\x80\x94 Mix\xc2\xa0" "1\tcaf\xc3\xa9"},
    };
    for (const auto& [in, value] : unicode)
        EXPECT_EQ (reportValue (juce::String::fromUTF8 (in)), juce::String::fromUTF8 (value)) << in;
}

TEST (ExportReport, SystemDescriptionNamesTheRealArchitecture)
{
    const auto text = systemDescription();
    // Either width is accepted, since it depends on the machine. The architecture is then checked
    // against the one this test was built for; a compiler that defines neither macro gets only
    // this check.
    EXPECT_TRUE (text.contains (", 64 bit") || text.contains (", 32 bit")) << text;
#if defined(__x86_64__)
    EXPECT_TRUE (text.endsWith (", x64")) << text;
#elif defined(__aarch64__)
    EXPECT_TRUE (text.endsWith (", arm64")) << text;
#endif
    EXPECT_EQ (normaliseMacSystemName ("Mac OSX 14.2"), "macOS 14.2");
    EXPECT_EQ (normaliseMacSystemName ("Linux"), "Linux");
    // The old name is replaced only at the start of the text, so the same words further in stay as
    // they are.
    EXPECT_EQ (normaliseMacSystemName ("The Mac OSX"), "The Mac OSX");
}

// Compares a complete report byte for byte, after checks of the encoding mark and the line ends
// that make the cause of a mismatch easier to see.
TEST (ExportReport, WrittenAsUtf8WithCrLfMatchingTheGoldenReport)
{
    ExportTimeline timeline;
    timeline.tracks.resize (1);
    timeline.tracks[0].name = "Bass";
    timeline.notices = {"Drums: the loop was cut at the clip end",
                        "3 audio clips use a sample position assumed beyond the warp markers"};
    // The first two omissions merge into "beats 5, 9.5", and the third has no item name, so the
    // golden file covers both forms.
    const ExportOmissions omissions{{"Fill", "Clip is outside the arrangement", "track Bass, beat 5"},
                                    {"Fill", "Clip is outside the arrangement", "track Bass, beat 9.5"},
                                    {"", "Track has no content", "track 2"}};
    auto info = sampleInfo();
    info.projectName = juce::String::fromUTF8 ("Nachtfahrt \xc3\xa4");
    // The numbers have to add up for the breakdown to be printed: 6 notes and 1 audio clip make
    // the 7 written items.
    auto result = counts (7, 3, 6, 1);
    result.tracksWritten = 1;
    const auto text = exportReportText (ExportFormat::reaperProject, false, result, 0, 0, timeline, omissions, info, stamp);
    const auto file = juce::File::createTempFile (".txt");
    ASSERT_TRUE (writeReportText (file, text));
    // The bytes are read before the file is deleted, so the checks that follow can fail without
    // leaving a temporary file behind.
    const auto bytes = fileBytes (file);
    file.deleteFile();
    EXPECT_FALSE (bytes.startsWith (juce::String::fromUTF8 ("\xef\xbb\xbf")));
    // Once the CR LF pairs are taken out, any CR or LF still found stood alone, which would mean
    // mixed line ends.
    EXPECT_EQ (bytes.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1);
    EXPECT_EQ (bytes, goldenBytes ("export-report.txt", bytes));
}

TEST (ExportReport, AFailedWriteLeavesNoReport)
{
    // The parent folder is a name not in use, so the file cannot be created there. The write has
    // to return false and leave no file at the path.
    const auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("no-such-folder", "")
                             .getChildFile ("Export report.txt");
    EXPECT_FALSE (writeExportReport (missing, ExportFormat::reaperProject, false, {}, 0, 0, {}, {}, sampleInfo()));
    EXPECT_FALSE (missing.exists());
}
} // namespace sarnik

namespace sarnik
{
// The line is split at its last " | " and what follows at its last " @ ". So "A | B | Gone @ x @
// y" gives the item "A | B", the reason "Gone @ x" and the location "y". Without a " | " there is
// no result, even if an " @ " is present.
TEST (ExportReport, OmissionLinesSplitAtTheirLastSeparators)
{
    const struct
    {
        const char* line;
        bool found;
        const char *item, *reason, *location;
    } cases[] = {
        {"Clip | Gone @ track A, beat 2", true, "Clip", "Gone", "track A, beat 2"},
        {"A | B | Gone @ x @ y", true, "A | B", "Gone @ x", "y"},
        {"Clip |  Gone  ", true, "Clip", "Gone", ""},
        {"Clip | ", true, "Clip", "", ""},
        {"No separator @ here", false, "", "", ""},
    };
    for (const auto& c : cases)
    {
        const auto parts = splitReportOmissionLine (c.line);
        ASSERT_EQ (parts.has_value(), c.found) << c.line;
        // A line that was rightly refused has no parts to compare.
        if (!parts)
            continue;
        EXPECT_EQ (parts->item, c.item) << c.line;
        EXPECT_EQ (parts->reason, c.reason) << c.line;
        EXPECT_EQ (parts->location, c.location) << c.line;
    }
    // A beat is digits, with at most one decimal point that has digits on both sides. Signs,
    // exponents and surrounding spaces are refused, and this is what keeps such locations from
    // being merged.
    for (const auto* beat : {"5", "9.5", "120"})
        EXPECT_TRUE (isReportBeatNumber (beat)) << beat;
    for (const auto* beat : {"", "4.", ".5", "1.2.3", "-1", "1e3", "5 "})
        EXPECT_FALSE (isReportBeatNumber (beat)) << beat;
}
} // namespace sarnik
