// The Logic writer's time line on a small base: tempo events with ramps as
// steps, the time signature and its changes, markers with their RTF texts
// and the project end; and what the writer puts in comes back through the
// Logic reader.

#include "Core/Export/Logic/LogicMarkers.h"
#include "Core/Export/Logic/LogicTimeline.h"
#include "Core/Readers/Logic/LogicConversion.h"
#include "Core/Readers/Logic/LogicMarkerText.h"
#include "Core/Readers/Logic/LogicSong.h"

#include "Support/LogicProjectBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
using namespace test::logic;

// Takes the tag in reading order and stores it reversed, "Song" as "gnoS". Group and object
// together name a sequence for the reader: the tempo events are group 3, object 0, the time
// signatures group 1, object 0.
LogicTemplateBlock templateBlock (const std::string& tag, std::uint32_t group, std::uint32_t object, Bytes payload)
{
    LogicTemplateBlock block;
    block.tag = { tag[3], tag[2], tag[1], tag[0] };
    block.header.assign (36, 0);
    put16 (block.header, 4, 1);
    put32 (block.header, 6, group);
    put32 (block.header, 10, object);
    block.payload = std::move (payload);
    return block;
}

// Also serves as the whole payload of a sequence without events, as for group 22, object 4 below.
const Bytes endRecord { 0xF1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0 };

// The tests rely on the positions: block 0 is the song, 1 the arrangement that carries the project
// length, 2 the tempo events and 3 the time signatures.
LogicTemplateBlocks timelineBase()
{
    LogicTemplateBlocks base;
    base.header.assign (24, 0);
    Bytes song (1100, 0);
    // At 960 ticks a quarter note, 491520 ticks are 128 bars of 4/4. Stored positions start at
    // 38400, so the end is written with that added. The song holds it twice, and both fields have
    // to agree with the arrangement's length or the project is not extended.
    put32 (song, 384, 491520 + 38400);
    put32 (song, 1084, 491520 + 38400);
    Bytes arrangement = sequencePayload ("Arr", 491520);
    put16 (arrangement, 4 + 28, 1);
    Bytes signature (80, 0);
    signature[11] = 2;
    signature[12] = 4;
    signature[15] = 0x80;
    signature[23] = 0x80;
    signature[39] = 0x80;
    signature[48] = 0x71;
    signature[48 + 23] = 0x80;
    base.blocks = {
        templateBlock ("Song", 0, 0, song),
        templateBlock ("MSeq", 0, 4, arrangement),
        templateBlock ("EvSq", 3, 0, withEnd (tempoEvent (0, 120))),
        templateBlock ("EvSq", 1, 0, withEnd (signature)),
        templateBlock ("EvSq", 22, 0, Bytes (80, 0)),
        templateBlock ("EvSq", 22, 4, endRecord),
        templateBlock ("TxSq", 0, 0, textPayload (20, "")),
    };
    return base;
}

// Tempo and form are filled for tempo rows alone, so a signature row passes a BPM that is not
// used. The origin makes a ramp linear in beats, which is the curve the closed form in the first
// test describes.
TempoChangeRow change (const char* kind, double beat, double bpm, const char* form = "jump", std::int32_t num = 0,
                       std::int32_t den = 0)
{
    TempoChangeRow row;
    row.kind = kind;
    row.time = std::to_string (beat);
    if (std::string (kind) == "tempo")
    {
        row.tempo = std::to_string (bpm);
        row.form = form;
    }
    row.numerator = num;
    row.denominator = den;
    row.origin = "ableton";
    return row;
}

TEST (LogicTimeline, tempoEventsCarryTickTempoAndTime)
{
    // The rows come in unsorted and leave in tick order. The negative tempo is dropped and
    // counted, so two events of 32 bytes remain.
    std::int32_t dropped = 0;
    const auto events = encodeLogicTempoEvents ({ { 1920, 60 }, { 0, 120 }, { 3840, -1 } }, dropped);
    EXPECT_EQ (dropped, 1);
    ASSERT_EQ (events.size(), 64u);
    // Tick 0 is stored as 38400 and the tempo as BPM times 10000. The time field starts at
    // 7200000; 1920 ticks at 120 BPM last one second and move it on by 2000.
    EXPECT_EQ (leU64At (events, 4), 38400u);
    EXPECT_EQ (leU32At (events, 16), 1200000u);
    EXPECT_EQ (leU32At (events, 24), 7200000u);
    EXPECT_EQ (leU32At (events, 32 + 4), 1920u + 38400u);
    EXPECT_EQ (leU32At (events, 32 + 24), 7202000u);

    // With no tempo at tick 0 the result is empty, and the row at tick 960 is counted as dropped.
    dropped = 0;
    EXPECT_TRUE (encodeLogicTempoEvents ({ { 960, 120 } }, dropped).empty());
    EXPECT_EQ (dropped, 1);

    std::int32_t refused = 0;
    const auto points = buildLogicTempoPoints (100, { change ("tempo", 0, 100, "ramp"), change ("tempo", 4, 140) },
                                               refused);
    // The ramp starts on its own tempo and ends on its end; between, fewer steps than the most
    // a ramp may take keep every tick of it within a tick, at 140 BPM, of the ramp's time.
    ASSERT_GT (points.size(), 2u);
    EXPECT_LT (points.size(), 33u);
    EXPECT_EQ (points.front().tick, 0u);
    EXPECT_DOUBLE_EQ (points.front().tempo, 100.0);
    EXPECT_EQ (points.back().tick, 3840u);
    EXPECT_DOUBLE_EQ (points.back().tempo, 140.0);
    EXPECT_EQ (refused, 0);
    // Compares the time of the held steps with that of the true ramp at every fourth tick. For 4
    // beats from 100 to 140 BPM the ramp takes 60 * 4 / 40 * ln (1.4), about 2.02 seconds.
    double worst = 0.0;
    for (std::uint64_t tick = 0; tick <= 3840; tick += 4)
    {
        double stepped = 0.0;
        // Each step holds its tempo up to the next point or the tick asked for, whichever comes
        // first. The last point needs no step of its own, since it lies at the end of the range.
        for (std::size_t i = 0; i + 1 < points.size() && points[i].tick < tick; ++i)
            stepped += double (std::min (tick, points[i + 1].tick) - points[i].tick) / 960.0 * 60.0 / points[i].tempo;
        const auto ramp = 60.0 * 4.0 / 40.0 * std::log1p (40.0 * (double) tick / 3840.0 / 100.0);
        worst = std::max (worst, std::abs (stepped - ramp));
    }
    // One tick at 140 BPM, about 0.45 ms, is the smallest tick of the ramp and so the strictest
    // limit.
    EXPECT_LE (worst, 60.0 / (960.0 * 140.0));
    // Ticks have to rise strictly, so no step may have a length of zero.
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_GT (points[i].tick, points[i - 1].tick) << i;

    // A tempo at a negative beat is refused and counted; the rows around it still play.
    const auto kept = buildLogicTempoPoints (100, { change ("tempo", 2, 110), change ("tempo", -1, 90), change ("tempo", 4, 140) },
                                             refused);
    // The counter still stood at 0 here. Three points are left because the starting tempo of 100
    // takes tick 0, ahead of the two usable rows.
    EXPECT_EQ (refused, 1);
    ASSERT_EQ (kept.size(), 3u);
    EXPECT_EQ (kept[1].tick, 1920u);
    EXPECT_DOUBLE_EQ (kept[1].tempo, 110.0);
    EXPECT_EQ (kept[2].tick, 3840u);
    EXPECT_DOUBLE_EQ (kept[2].tempo, 140.0);
}

TEST (LogicTimeline, aRampThatOneStepKeepsWithinATickIsNotCut)
{
    // A quarter beat from 120 to 120.5, as dense tempo automation has them:
    // holding 120 drifts 0.26 ms, less than a tick (0.52 ms), so one step does.
    std::int32_t refused = 0;
    const auto gentle = buildLogicTempoPoints (120, { change ("tempo", 0, 120, "ramp"), change ("tempo", 0.25, 120.5) },
                                               refused);
    // Two points are the start and the target a quarter beat later, at 0.25 * 960 = 240 ticks,
    // with nothing between.
    ASSERT_EQ (gentle.size(), 2u);
    EXPECT_EQ (gentle[1].tick, 240u);
    // A longer one needs a few steps, and no more.
    const auto longer = buildLogicTempoPoints (120, { change ("tempo", 0, 120, "ramp"), change ("tempo", 1, 121) },
                                               refused);
    // Holding 120 for the whole beat would take 500 ms where the ramp takes about 497.9, a drift
    // of some four ticks, so the ramp has to be cut.
    EXPECT_GT (longer.size(), 2u);
    EXPECT_LT (longer.size(), 33u);
}

TEST (LogicTimeline, markerTextsEscapeEveryCharacter)
{
    struct Case
    {
        std::string name, escaped;
    };
    const std::vector<Case> cases {
        { "Intro", "Intro" },
        { "\xC3\x84", "\\'c4" },
        { "\xE2\x82\xAC", "\\u8364?" },
        { "\xEF\xBF\xBD", "\\u-3?" },
        { "a{b}\\", "a\\{b\\}\\\\" },
        { "\xF0\x9F\x8E\xB5", "\\u-10180?\\u-8267?" },
    };
    for (const auto& c : cases)
    {
        const auto rtf = writeLogicMarkerRtf (c.name);
        // The RTF ahead of the text is 376 bytes whatever the name, and one closing brace follows
        // it.
        ASSERT_EQ (rtf.size(), 376 + c.escaped.size() + 1) << c.name;
        EXPECT_EQ (rtf.substr (376), c.escaped + "}") << c.name;
        const auto payload = makeLogicTextPayload (c.name);
        EXPECT_EQ (logicTextObjectText (payload), std::optional<std::string> (c.name)) << c.name;
    }
    // The RTF of "Intro" is 376 + 5 + 1 = 382 bytes, so the text object adds 98 bytes to it.
    EXPECT_EQ (makeLogicTextPayload ("Intro").size(), 480u);
}

TEST (LogicTimeline, theWrittenTimelineComesBackThroughTheReader)
{
    auto base = timelineBase();
    ExportTimeline timeline;
    timeline.tempo = 100;
    timeline.numerator = 4;
    timeline.denominator = 4;
    // A jump, a change the writer can store and one to 3/6, whose denominator is no power of two.
    timeline.tempoChanges = { change ("tempo", 4, 140, "jump"), change ("signature", 8, 0, "", 7, 8),
                              change ("signature", 12, 0, "", 3, 6) };
    timeline.markers = { { 8, "Chorus \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5" }, { 2, "Intro" }, { 3, "Bad\tName" } };
    LogicExportResult result;
    writeLogicTimeline (base, timeline, result);
    ASSERT_EQ (result.error, "");
    // The 3/6 change and the marker with a tab in its name are the two entries that do not come
    // back through the reader below.
    ASSERT_EQ (result.omissions.size(), 2u);
    EXPECT_EQ (result.omissions[0].reason, "Time signature changes are not written to Logic projects yet; the song keeps its first time signature");
    EXPECT_EQ (result.omissions[1].reason, "Markers are not written to Logic projects yet");
    // The song block holds the starting tempo at two places, each as BPM times 10000.
    EXPECT_EQ (leU32At (base.blocks[0].payload, 110), 1000000u);
    EXPECT_EQ (leU32At (base.blocks[0].payload, 898), 1000000u);
    // First and last marker in timeline order, not by position.
    EXPECT_EQ (leU32At (base.blocks[0].payload, 464), 8u * 960u + 38400u);
    // The marker at beat 3 is left out, so the last one in the list is "Intro" at beat 2, stored
    // as 1920 + 38400 = 40320.
    EXPECT_EQ (leU32At (base.blocks[0].payload, 472), 2u * 960u + 38400u);

    const auto bytes = writeLogicProjectData (base);
    ASSERT_FALSE (bytes.empty());
    // The base has a header of zeros, so the four leading bytes are set in a copy for the reader
    // to accept the file.
    auto fixed = bytes;
    fixed[0] = 0x23;
    fixed[1] = 0x47;
    fixed[2] = 0xC0;
    fixed[3] = 0xAB;
    const auto parsed = parseLogicProjectData (fixed);
    ASSERT_EQ (parsed.error, "");
    const auto conversion = convertLogicProject (parsed.song, "Logic Pro", {});
    ASSERT_TRUE (conversion.document);
    const auto* transport = findElement (*conversion.document, "Transport");
    ASSERT_NE (transport, nullptr);
    // The starting tempo and time signature stand in the transport, in this order. The automation
    // lists further down carry the course from there.
    ASSERT_EQ (transport->children.size(), 2u);
    EXPECT_EQ (*findAttribute (transport->children[0], "value"), "100");
    EXPECT_EQ (*findAttribute (transport->children[1], "numerator"), "4");
    const auto* tempo = findElement (*conversion.document, "TempoAutomation");
    ASSERT_NE (tempo, nullptr);
    // Two points: the start and the jump at beat 4.
    ASSERT_EQ (tempo->children.size(), 2u);
    EXPECT_EQ (*findAttribute (tempo->children[1], "time"), "4");
    EXPECT_EQ (*findAttribute (tempo->children[1], "value"), "140");
    const auto* signatures = findElement (*conversion.document, "TimeSignatureAutomation");
    ASSERT_NE (signatures, nullptr);
    // One point, because the starting 4/4 is not repeated here and 3/6 was left out.
    ASSERT_EQ (signatures->children.size(), 1u);
    EXPECT_EQ (*findAttribute (signatures->children[0], "time"), "8");
    EXPECT_EQ (*findAttribute (signatures->children[0], "numerator"), "7");
    EXPECT_EQ (*findAttribute (signatures->children[0], "denominator"), "8");
    const auto* markers = findElement (*conversion.document, "Markers");
    ASSERT_NE (markers, nullptr);
    // The markers went in with beat 8 ahead of beat 2 and come back sorted by position.
    ASSERT_EQ (markers->children.size(), 2u);
    EXPECT_EQ (*findAttribute (markers->children[0], "name"), "Intro");
    EXPECT_EQ (*findAttribute (markers->children[0], "time"), "2");
    EXPECT_EQ (*findAttribute (markers->children[1], "name"), "Chorus \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
}

// Every requirement has to be checked before the first block is changed. The written bytes are
// compared before and after, so a change to any block, even one made ahead of the failing step,
// would show.
TEST (LogicTimeline, failuresLeaveTheBaseAsItWas)
{
    struct Case
    {
        const char* what;
        double tempo;
        std::int32_t numerator, denominator;
        bool dropSignatureSequence;
    };
    for (const auto& c : std::vector<Case> { { "no tempo", 0, 4, 4, false },
                                             { "metre 3/6", 120, 3, 6, false },
                                             { "no signature sequence", 120, 4, 4, true } })
    {
        auto base = timelineBase();
        // Block 3 is the time-signature sequence. The values of this case are usable, so its
        // absence alone causes the failure.
        if (c.dropSignatureSequence)
            base.blocks.erase (base.blocks.begin() + 3);
        const auto before = writeLogicProjectData (base);
        ExportTimeline timeline;
        timeline.tempo = c.tempo;
        timeline.numerator = c.numerator;
        timeline.denominator = c.denominator;
        LogicExportResult result;
        writeLogicTimeline (base, timeline, result);
        EXPECT_EQ (result.error, "The Logic project timeline could not be created") << c.what;
        EXPECT_EQ (writeLogicProjectData (base), before) << c.what;
    }
}

// Tick 500000 lies in the 131st bar of 4/4, and the length becomes 132 * 3840 = 506880. In 6/8 a
// bar has 2880 ticks, so the same tick lies in the 174th bar, and the length becomes 175 * 3840 =
// 672000. An end at 100000 lies inside the existing length, which is not shortened.
TEST (LogicTimeline, theProjectEndGrowsToWholeBars)
{
    struct Case
    {
        std::uint32_t end;
        std::vector<LogicBarSignature> signatures;
        std::uint32_t length;
    };
    for (const auto& c : std::vector<Case> { { 500000, { { 0, 4, 4 } }, 506880 },
                                             { 100000, { { 0, 4, 4 } }, 491520 },
                                             { 500000, { { 0, 6, 8 } }, 672000 } })
    {
        auto base = timelineBase();
        ASSERT_TRUE (extendLogicProjectLength (base, c.end, c.signatures));
        // The length stands in the arrangement without the start offset, and twice in the song
        // with 38400 added. The three have to move together.
        EXPECT_EQ (leU32At (base.blocks[1].payload, 4 + 78), c.length);
        EXPECT_EQ (leU32At (base.blocks[0].payload, 384), c.length + 38400);
        EXPECT_EQ (leU32At (base.blocks[0].payload, 1084), c.length + 38400);
    }
    // One of the song's two end fields now disagrees with the arrangement, and the extension is
    // refused.
    auto mismatched = timelineBase();
    put32 (mismatched.blocks[0].payload, 384, 1);
    EXPECT_FALSE (extendLogicProjectLength (mismatched, 500000, {}));
}
} // namespace
} // namespace sarnik
