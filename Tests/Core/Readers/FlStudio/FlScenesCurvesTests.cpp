// Beat times and ids of the FL conversion, the pitch-bend and controller
// curves of patterns with what they leave out, and patterns as scenes with a
// clip slot per channel.

#include "Core/Readers/FlStudio/FlConversionIds.h"
#include "Core/Readers/FlStudio/FlCurves.h"
#include "Core/Readers/FlStudio/FlScenes.h"

#include "Core/Readers/FlStudio/FlNodeText.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using fltest::nodesText;
using fltest::nodeText;

// The length is fixed at 96 ticks and the key at 60, so at 96 ticks per beat a note lasts one beat
// and shows as duration=1. The default velocity of 100 comes out as 100/127, or
// 0.7874015748031497, and a release left at nullopt gives a note without a rel attribute.
FlpNote note (std::int32_t channel, std::uint32_t position = 0, std::int32_t velocity = 100,
              std::optional<std::int32_t> release = std::nullopt)
{
    return {position, 96, channel, 60, velocity, release};
}

// The parameter order differs from the struct's, which is position, kind, param, channel, flags,
// value. The defaults give a pitch-bend point at tick 0; kind 1 with param 128 gives a controller
// point, which the conversion writes as controller=1.
FlpCurvePoint point (std::uint32_t channel, std::int32_t value, std::uint32_t kind = 4, std::uint32_t param = 0,
                     std::uint32_t flags = 0, std::uint32_t position = 0)
{
    return {position, kind, param, channel, flags, value};
}

// Each channel's index equals its place in the list, so a note or point on channel 2 meets
// plugins[2]. An index past the list, such as 7 among five plugins, names a channel the project
// does not have.
FlpProject projectWithPlugins (std::vector<std::string> plugins)
{
    FlpProject project;
    for (std::size_t i = 0; i < plugins.size(); ++i)
    {
        auto& channel = project.channels.emplace_back();
        channel.index = (std::int32_t)i;
        channel.pluginName = plugins[i];
    }
    return project;
}

TEST (FlConversionIds, beatsAreTicksOverPpqAndTracksAreNamedByChannel)
{
    EXPECT_EQ (flBeatsText (96, 96), "1");
    EXPECT_EQ (flBeatsText (48, 96), "0.5");
    EXPECT_EQ (flBeatsText (0, 96), "0");
    EXPECT_EQ (flBeatsText (1920, 960), "2");
    // 1/96 never ends as a decimal, so the text carries the digits of the nearest double. The line
    // after it takes the largest 32-bit tick count, which would turn negative if it passed through
    // a signed 32-bit value.
    EXPECT_EQ (flBeatsText (1, 96), "0.010416666666666666");
    EXPECT_EQ (flBeatsText (4294967295u, 1), "4294967295");
    // A PPQ of zero or below gives no text at all instead of a division. The curve and scene tests
    // below build on this: what has no time text cannot be written.
    EXPECT_EQ (flBeatsText (96, 0), std::nullopt);
    EXPECT_EQ (flBeatsText (96, -5), std::nullopt);
    EXPECT_EQ (flTrackId (3), "fl_track_3");
    EXPECT_EQ (flTrackId (-1), "fl_track_-1");
    EXPECT_EQ (flInsertId (12), "fl_insert_12");
}

TEST (FlConversionIds, theCacheOfBeatTextsWritesWhatFlBeatsTextWrites)
{
    // Counts on both sides of the indexed range, asked in an order that grows the
    // index several times; every text handed out earlier must stay where it was.
    const std::vector<std::uint32_t> counts{0, 1, 25, 7, 96, 1000, FlBeatsTexts::smallTicks - 1,
                                            FlBeatsTexts::smallTicks, 4294967295u, 25, 1};
    for (const std::int32_t ppq : {96, 0})
    {
        FlBeatsTexts beats (ppq);
        // The addresses are kept, not copies of the texts. If growing the index moved a stored
        // text, these pointers would dangle, and the second loop, which runs only after all counts
        // were asked, would read through them.
        std::vector<const std::optional<std::string>*> handedOut;
        for (const auto ticks : counts)
            handedOut.push_back (&beats (ticks));
        for (std::size_t i = 0; i < counts.size(); ++i)
        {
            EXPECT_EQ (*handedOut[i], flBeatsText (counts[i], ppq)) << counts[i] << " at " << ppq;
            // Asking again must give the very same object, not just an equal text. 25 and 1 stand
            // in the list twice, so both of their asks must also have returned one address.
            EXPECT_EQ (&beats (counts[i]), handedOut[i]) << counts[i];
        }
    }
}

TEST (FlCurves, pitchBendAndControllerCurvesAreTakenWithinTheirRanges)
{
    auto project = projectWithPlugins ({"Sytrus", "MIDI Out", "FLEX", "midi out", "Fruity Wrapper"});
    FlpPattern pattern;
    pattern.number = 1;
    for (std::int32_t c = 0; c < 5; ++c)
        pattern.notes.push_back (note (c));
    // Bend values run from -200 to 200 cents and map to 0 to 1, so 0 becomes (0 + 200) / 400 =
    // 0.5. Controller values are divided by their instrument's range: 127/127 and 65535/65535 both
    // give 1. Positions are ticks, so 48 is beat 0.5 and 24 is beat 0.25.
    pattern.curvePoints = {
        point (0, -200, 4, 0, 0, 0),   point (0, 0, 4, 0, 0, 48), point (0, 200, 4, 0, 0, 96), point (1, 0, 1, 128),
        point (1, 127, 1, 128, 0, 24), point (2, 65535, 1, 128),  point (3, 64, 1, 128),       point (4, 64, 1, 128),
    };
    EXPECT_EQ (nodesText (buildFlChannelCurves (project, pattern, 0, 96)),
               "Points[Target(expression=pitchBend,channel=0) RealPoint(time=0,value=0,interpolation=hold) "
               "RealPoint(time=0.5,value=0.5,interpolation=hold) RealPoint(time=1,value=1,interpolation=hold)]");
    EXPECT_EQ (nodesText (buildFlChannelCurves (project, pattern, 1, 96)),
               "Points[Target(expression=channelController,channel=0,controller=1) "
               "RealPoint(time=0,value=0,interpolation=hold) RealPoint(time=0.25,value=1,interpolation=hold)]");
    EXPECT_EQ (nodesText (buildFlChannelCurves (project, pattern, 2, 96)),
               "Points[Target(expression=channelController,channel=0,controller=1) "
               "RealPoint(time=0,value=1,interpolation=hold)]");
    // The controller table does not depend on letter case: FL 20.8 writes "MIDI Out".
    EXPECT_EQ (buildFlChannelCurves (project, pattern, 3, 96).size(), 1u);
    EXPECT_TRUE (buildFlChannelCurves (project, pattern, 4, 96).empty());

    const struct
    {
        const char* plugin;
        // The highest controller value the channel's instrument takes, with 0 where no range is
        // known. The whole name has to match apart from letter case, so "MIDI out 2" gets 0
        // although it begins with a known name.
        double range;
    } ranges[] = {{"MIDI out", 127},
                  {"MIDI Out", 127},
                  {"MIDI OUT", 127},
                  {"FLEX", 65535},
                  {"Flex", 65535},
                  {"MIDI out 2", 0},
                  {"", 0}};
    for (const auto& test : ranges)
        EXPECT_EQ (flControllerRange (projectWithPlugins ({test.plugin}), 0), test.range) << test.plugin;
    EXPECT_EQ (flControllerRange (project, 9), 0.0);
    EXPECT_EQ (flControllerRange (project, -1), 0.0);

    project.patterns.push_back (pattern);
    std::vector<ImportFinding> findings;
    convertFlAutomation (project, 96, findings);
    // Only what was left out is reported: the curves of the other four channels are written and
    // leave no finding, even though they sit in the same pattern.
    ASSERT_EQ (findings.size(), 1u);
    EXPECT_EQ (findings[0].code, "fl_kurven_nicht_gedeutet");
    EXPECT_EQ (findings[0].count, 1); // the controller point on the wrapper's channel
}

TEST (FlCurves, oneBadPointDropsItsCurveAndEachKindIsCounted)
{
    auto project = projectWithPlugins ({"Sytrus", "MIDI out", "FLEX", "FLEX", "Sytrus"});
    FlpPattern pattern;
    pattern.number = 1;
    for (std::int32_t c = 0; c < 4; ++c)
        pattern.notes.push_back (note (c));
    // One value outside the range costs the whole curve: channel 0 has valid bends of 0 and 100
    // cents beside the 201, yet gives nothing. Channels 1, 2 and 3 each miss their range by one,
    // at 128, 65536 and -1. The last four points fit no curve, through their flags, their kind or
    // a channel without notes.
    pattern.curvePoints = {
        point (0, 0),
        point (0, 201),
        point (0, 100),         // bend beyond +200 cents
        point (1, 128, 1, 128), // 7-bit controller out of range
        point (2, 65536, 1, 128),
        point (3, -1, 1, 128), // 16-bit controller out of range
        point (0, 10, 4, 0, 1),
        point (0, 10, 2, 0, 0), // other flags, other kind
        point (4, 0),
        point (7, 0), // channels without notes
    };
    EXPECT_TRUE (buildFlChannelCurves (project, pattern, 0, 96).empty());
    bool dropped = false;
    // The fifth argument chooses the curve, true for pitch bend and false for the controller. The
    // out parameter tells a curve that was refused from one that has no points: channel 1 sets it,
    // while channel 4, which has no controller point, leaves it false.
    EXPECT_FALSE (buildFlCurve (project, pattern, 1, 96, false, dropped).has_value());
    EXPECT_TRUE (dropped);
    dropped = false;
    EXPECT_FALSE (buildFlCurve (project, pattern, 4, 96, false, dropped).has_value());
    EXPECT_FALSE (dropped);
    // Without a PPQ no time has a text: the curve is dropped too.
    FlpPattern single;
    single.notes.push_back (note (0));
    single.curvePoints = {point (0, 0)};
    EXPECT_FALSE (buildFlCurve (project, single, 0, 0, true, dropped).has_value());
    EXPECT_TRUE (dropped);

    project.patterns.push_back (pattern);
    std::vector<ImportFinding> findings;
    convertFlAutomation (project, 96, findings);
    // The findings count different things. The first two count curves, 1 for bends and 3 for
    // controllers, and the last counts single points, 4 here. The good bends lost with channel 0's
    // curve are not counted again as points.
    ASSERT_EQ (findings.size(), 3u);
    EXPECT_EQ (findings[0].code, "fl_beugung_ueber_zwei_halbtoene");
    EXPECT_EQ (findings[0].detail, "1 Beugungskurven reichen weiter als 200 Cent und fehlen ganz");
    EXPECT_EQ (findings[1].code, "fl_regler_wert_ungueltig");
    EXPECT_EQ (findings[1].detail, "3 Reglerkurven mit Wert ausserhalb des Bereichs ihres Instruments");
    EXPECT_EQ (findings[2].code, "fl_kurven_nicht_gedeutet");
    EXPECT_EQ (findings[2].detail, "4 Kurvenpunkte anderer Art oder auf Kanaelen ohne Noten nicht uebernommen");
    EXPECT_EQ (findings[2].count, 4);

    FlpProject plain = projectWithPlugins ({"Sytrus"});
    plain.patterns.push_back ({1, "", {note (0)}, {}});
    std::vector<ImportFinding> none;
    convertFlAutomation (plain, 96, none);
    EXPECT_TRUE (none.empty());
}

TEST (FlScenes, aPatternWithNotesBecomesASceneWithAClipSlotPerChannel)
{
    auto project = projectWithPlugins ({"a", "b", "MIDI out", "c", "d", "e"});
    FlpPattern pattern;
    pattern.number = 4;
    pattern.name = "Drop";
    // Each velocity tries one edge: 128 is written as 1, 0 as 0, while 129 and -1 lie outside the
    // range and leave vel out, with the note itself kept. Releases are divided by 127, so 127
    // gives 1 and 64 gives 0.5039370078740157. Channel 5 comes first here, but the slots come out
    // by ascending channel.
    pattern.notes = {note (5, 0, 128), note (2, 96, 0, 127), note (5, 48, 129, 64), note (2, 192, -1)};
    pattern.curvePoints = {point (2, 127, 1, 128)};
    project.patterns.push_back (pattern);
    project.patterns.push_back ({6, "", {}, {}});
    project.patterns.push_back ({9, "", {note (3)}, {}});

    std::string error;
    const auto scenes = convertFlScenes (project, 96, error);
    EXPECT_EQ (error, "");
    ASSERT_EQ (scenes.size(), 2u);
    // Channel 2 has notes and a curve, so its clip wraps both in a Lanes element; channel 5 has
    // notes only and holds them directly. Both clips last 4 beats, because the last note ends at
    // 192 + 96 = 288 ticks, or beat 3, and is rounded up to a 4/4 bar.
    EXPECT_EQ (nodeText (scenes[0]), "Scene(id=fl_scene_4,name=Drop)[Lanes["
                                     "ClipSlot(id=fl_scene_4_2,track=fl_track_2)[Clip(time=0,duration=4,name=Drop)[Lanes["
                                     "Notes(id=fl_notes_4_2)[Note(time=1,duration=1,channel=0,key=60,vel=0,rel=1) "
                                     "Note(time=2,duration=1,channel=0,key=60)] "
                                     "Points[Target(expression=channelController,channel=0,controller=1) "
                                     "RealPoint(time=0,value=1,interpolation=hold)]]]] "
                                     "ClipSlot(id=fl_scene_4_5,track=fl_track_5)[Clip(time=0,duration=4,name=Drop)["
                                     "Notes(id=fl_notes_4_5)[Note(time=0,duration=1,channel=0,key=60,vel=1) "
                                     "Note(time=0.5,duration=1,channel=0,key=60,rel=0.5039370078740157)]]]]]");
    EXPECT_EQ (nodeText (scenes[1]),
               "Scene(id=fl_scene_9)[Lanes[ClipSlot(id=fl_scene_9_3,track=fl_track_3)[Clip(time=0,duration=4,name=Pattern 9)["
               "Notes(id=fl_notes_9_3)[Note(time=0,duration=1,channel=0,key=60,vel=0.7874015748031497)]]]]]");
    EXPECT_EQ (patternNoteChannels (pattern), (std::vector<std::int32_t>{2, 5}));

    std::vector<ImportFinding> findings;
    reportPatternsWithoutNotes (project, findings);
    ASSERT_EQ (findings.size(), 1u);
    EXPECT_EQ (findings[0].code, "muster_ohne_noten");
    EXPECT_EQ (findings[0].detail, "1 von 3 Mustern haben keine Note; sie werden keine Szene");
    EXPECT_EQ (findings[0].count, 1);

    // With a PPQ of 0 the first pattern with notes stops the conversion: no scene is returned, and
    // the error names pattern 4.
    EXPECT_TRUE (convertFlScenes (project, 0, error).empty());
    EXPECT_EQ (error, "Muster 4: Zeit oder Dauer nicht schreibbar");

    // Past the budget a pattern makes no scene and is counted.
    FlNoteBudget budget{3};
    error.clear();
    // Pattern 4 has four notes against a budget of 3, so it is left out whole and takes nothing
    // from the budget. Pattern 9 still fits with its one note, which leaves 2.
    const auto limited = convertFlScenes (project, 96, error, &budget);
    ASSERT_EQ (limited.size(), 1u);
    EXPECT_EQ (nodeText (limited[0]).substr (0, 21), "Scene(id=fl_scene_9)[");
    EXPECT_EQ (budget.patternsLeftOut, 1);
    EXPECT_EQ (budget.left, 2u);
}

TEST (FlScenes, aScenesClipsTakeThePatternsNameAndItsLengthInWholeBars)
{
    // FL's length of a pattern: its notes' end rounded up to whole bars.
    const struct
    {
        const char* name;
        std::optional<std::int32_t> numerator, denominator;
        std::vector<FlpNote> notes;
        // Expected beats at 96 ticks per beat. A 4/4 bar has 384 ticks: an end at 384 stays at 4
        // beats, while 289 + 96 = 385 needs a second bar and gives 8. In 3/4 a bar has 288 ticks,
        // so 396 becomes 576, or 6 beats. A 6/8 bar also has 288 ticks, or 3 beats. Without a
        // metre the bar counts as 4/4.
        const char* duration;
    } cases[] = {
        {"within one bar", 4, 4, {note (0, 0), note (1, 192)}, "4"},
        {"to the end of a bar", 4, 4, {note (0, 288)}, "4"},
        {"a tick past a bar", 4, 4, {{289, 96, 0, 60, 100, std::nullopt}}, "8"},
        {"in 3/4", 3, 4, {note (0, 300)}, "6"},
        {"in 6/8", 6, 8, {note (1, 100)}, "3"},
        {"without a metre", std::nullopt, std::nullopt, {note (0, 400)}, "8"},
    };
    for (const auto& test : cases)
    {
        auto project = projectWithPlugins ({"a", "b"});
        project.numerator = test.numerator;
        project.denominator = test.denominator;
        project.patterns.push_back ({3, "", test.notes, {}});
        std::string error;
        const auto scenes = convertFlScenes (project, 96, error);
        ASSERT_EQ (scenes.size(), 1u) << test.name;
        const auto& slots = scenes[0].children.at (0).children;
        ASSERT_FALSE (slots.empty()) << test.name;
        // Each slot must show the length of the whole pattern. In the first case channel 0's own
        // note ends at tick 96 and channel 1's at 288, and both clips still get 4 beats.
        for (const auto& slot : slots)
        {
            const auto& clip = slot.children.at (0);
            EXPECT_EQ (*findAttribute (clip, "duration"), test.duration) << test.name;
            EXPECT_EQ (*findAttribute (clip, "name"), "Pattern 3") << test.name;
        }
    }
}

} // namespace
} // namespace sarnik
