// The mixer routing and effect slots, the tempo, time signature and markers,
// and the writer core of the FL Studio writer.

#include "FlWriterTestSupport.h"

#include "Core/Readers/FlStudio/FlRawWalk.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using namespace sarnik;
using namespace sarnik::fltest;

// Holds the output of one mix() run. The result gathers what both writers report, so its omission
// and plugin counts cover channel writing as well as routing.
struct Mixed
{
    FlEventList events;
    std::vector<FlInstrumentChannel> channels;
    std::set<std::int32_t> routed;
    FlWriteResult result;
};

// Runs the two writers in their required order: the instrument channels must exist before the
// routing writer receives them. The events start as those of the empty template, which is why
// inserts() also finds inserts that no track uses.
Mixed mix (const ExportTimeline& timeline)
{
    Mixed out;
    out.events = FlpEventStreamParser (flTemplateSet().empty).events;
    out.channels = writeFlInstrumentChannels (timeline, flTemplateSet().sampler, flTemplateSet().synth, out.result);
    // No audio channels are passed, so these tests see routing for instrument channels alone.
    std::vector<FlAudioChannel> audio;
    out.routed = writeFlMixerRouting (timeline, out.channels, audio, out.events, out.result);
    return out;
}

// Reads the insert a channel plays into from the first 16 bits of its 0x68 event, where 0 means
// the master. The channel must carry that event, because the lookup is dereferenced at once.
std::uint32_t channelInsert (const FlInstrumentChannel& channel)
{
    return le16 (firstEvent (channel.events, 0x68)->payload, 0);
}

/** Per insert (from the master): its routing bytes and its name. */
std::vector<std::pair<FlBytes, std::string>> inserts (const FlEventList& events)
{
    std::vector<std::pair<FlBytes, std::string>> out;
    // A name (0xCC) comes ahead of the 0xEC that opens its insert, so it has to wait here until
    // the insert exists. The routing bytes (0xEB) come after the 0xEC and go to the insert opened
    // last.
    std::string pending;
    for (const auto& event : events)
        if (event.id == 0xCC)
        {
            pending.clear();
            // Takes the low byte of each two-byte unit and skips zeros, which also drops the
            // terminator. That is enough for the plain ASCII names used here; other characters
            // would not survive it.
            for (std::size_t i = 0; i + 1 < event.payload.size(); i += 2)
                if (event.payload[i] != 0)
                    pending += (char)event.payload[i];
        }
        else if (event.id == 0xEC)
        {
            out.push_back ({{}, pending});
            // Without this reset an insert that has no name would inherit the one before it, and
            // the checks for empty names would fail.
            pending.clear();
        }
        else if (event.id == 0xEB && ! out.empty() && out.back().first.empty())
            out.back().first = event.payload;
    return out;
}

// Finds one mixer parameter in the 12-byte records of 0xE1: the kind sits at byte 4, the target at
// bytes 6 and 7, the value at byte 8. The target is 0x7000 plus 64 per insert, so insert 2 is
// 0x7080. The value is cast to signed because pan can be negative.
std::int32_t param (const FlEventList& events, std::uint8_t kind, std::int32_t insert)
{
    const auto& p = firstEvent (events, 0xE1)->payload;
    for (std::size_t at = 0; at + 12 <= p.size(); at += 12)
        if (p[at + 4] == kind && le16 (p, at + 6) == 0x7000 + 64 * insert)
            return (std::int32_t)le32 (p, at + 8);
    // A marker for "no such record", well outside the values the tests expect, so a missing
    // parameter shows up as a failed comparison.
    return -99999;
}

// Kick and Snare share the insert of their parent, Lead follows its destination, and Plain and
// ToMaster end on insert 0, the latter because its destination has the master role. Drums has no
// notes and gets no channel, hence five channels for six tracks.
TEST (FlMixer, GroupsAndDestinationsBecomeInsertsWithTheirRouting)
{
    auto timeline = flPlan();
    auto group = flTrack ("Drums", "g");
    group.volume = 1.3;
    group.pan = 0.25;
    auto kick = flTrack ("Kick", "k", {flNote (0, 1, 36)});
    kick.parentId = "g";
    auto snare = flTrack ("Snare", "s", {flNote (0, 1, 38)});
    snare.parentId = "g";
    auto lead = flTrack ("Lead", "l", {flNote (0, 1, 60)});
    lead.destination = "reverb";
    auto plain = flTrack ("Plain", "p", {flNote (0, 1, 60)});
    auto toMaster = flTrack ("ToMaster", "m", {flNote (0, 1, 60)});
    toMaster.destination = "main";
    timeline.tracks = {group, kick, snare, lead, plain, toMaster};
    ProjectChannel reverb;
    reverb.id = "reverb";
    reverb.name = "Reverb Bus";
    reverb.volume = "2.0";
    ProjectChannel main;
    main.id = "main";
    main.role = "master";
    main.volume = "0.5";
    main.pan = "0.5";
    timeline.channels = {reverb, main};
    auto mixed = mix (timeline);
    ASSERT_EQ (mixed.channels.size(), 5u);
    EXPECT_EQ (channelInsert (mixed.channels[0]), 1u);
    EXPECT_EQ (channelInsert (mixed.channels[1]), 1u);
    EXPECT_EQ (channelInsert (mixed.channels[2]), 2u);
    EXPECT_EQ (channelInsert (mixed.channels[3]), 0u);
    EXPECT_EQ (channelInsert (mixed.channels[4]), 0u);
    EXPECT_TRUE (mixed.routed.count (0) == 1);
    EXPECT_TRUE (mixed.routed.count (1) == 0);
    const auto list = inserts (mixed.events);
    ASSERT_EQ (list.size(), 18u);
    EXPECT_EQ (list[1].second, "Drums");
    // Byte n of the routing is 1 when the insert sends to insert n, so a lone 1 means it plays
    // into the master.
    EXPECT_EQ (list[1].first, (FlBytes{1}));
    EXPECT_EQ (list[2].second, "Reverb Bus");
    EXPECT_EQ (list[0].second, "");
    // The volume scale is not linear: 1.0 stands at 12800, but 1.3 gives 14087 and 0.5 gives 9564.
    EXPECT_EQ (param (mixed.events, 192, 1), 14087);
    // Pan runs from 0 to 1 with its centre at 0.5, so 0.25 becomes (0.25 - 0.5) * 12800 = -3200,
    // and the master's 0.5 becomes 0.
    EXPECT_EQ (param (mixed.events, 193, 1), -3200);
    // A volume of 2.0 goes past the top of the scale and is held at 16000. This is the single
    // omission the test expects.
    EXPECT_EQ (param (mixed.events, 192, 2), 16000);
    EXPECT_EQ (param (mixed.events, 192, 0), 9564);
    EXPECT_EQ (param (mixed.events, 193, 0), 0);
    // Insert 3 has no bus, so it stays at the level for 1.0.
    EXPECT_EQ (param (mixed.events, 192, 3), 12800);
    EXPECT_EQ (reasonsOf (mixed.result.omissions), std::vector<std::string>{"Volume was limited to what FL Studio can hold"});
    EXPECT_EQ (mixed.result.omissions[0].item, "Reverb Bus");
}

// Inserts are numbered in the order the paths from the playing tracks reach them, not in track
// order: T reaches B first, so B is insert 1 and its parent A is insert 2, although A heads the
// list.
TEST (FlMixer, NestedGroupsChainAndALoopEndsAtTheMaster)
{
    auto timeline = flPlan();
    auto a = flTrack ("A", "a");
    auto b = flTrack ("B", "b");
    b.parentId = "a";
    auto t = flTrack ("T", "t", {flNote (0, 1, 60)});
    t.parentId = "b";
    auto looping = flTrack ("Loop", "x", {flNote (0, 1, 60)});
    looping.destination = "c";
    timeline.tracks = {a, b, t, looping};
    ProjectChannel c;
    c.id = "c";
    c.destination = "x";
    timeline.channels = {c};
    auto mixed = mix (timeline);
    // T plays into B (bus 0), B sends to A (bus 1) and A to the master; Loop sends to C and C back to Loop.
    EXPECT_EQ (channelInsert (mixed.channels[0]), 1u);
    const auto list = inserts (mixed.events);
    EXPECT_EQ (list[1].first, (FlBytes{0, 0, 1}));
    EXPECT_EQ (list[2].first, (FlBytes{1}));
    EXPECT_EQ (list[3].second, "");
    // The unnamed channel C is insert 3 and sends to insert 4, which is Loop. Loop would send back
    // to C, and that closing step is replaced by a send to the master, so the routing has no
    // cycle.
    EXPECT_EQ (list[3].first, (FlBytes{0, 0, 0, 0, 1}));
    EXPECT_EQ (list[4].second, "Loop");
    EXPECT_EQ (list[4].first, (FlBytes{1}));
    EXPECT_EQ (channelInsert (mixed.channels[1]), 4u);
}

// Each track sends to the next, giving a path of 99,999 buses behind the first one. Following it
// with one call per bus would need a stack of that depth, so the walk has to work without it.
TEST (FlMixer, AChainAsLongAsTheTrackListNeedsNoDeepStack)
{
    auto timeline = flPlan();
    const int count = 100000;
    for (int i = 0; i < count; ++i)
    {
        auto track = flTrack ("T" + std::to_string (i), "t" + std::to_string (i));
        if (i + 1 < count)
            track.destination = "t" + std::to_string (i + 1);
        timeline.tracks.push_back (track);
    }
    // Notes on the first track alone leave one channel to route; the other tracks matter just as
    // links of the chain.
    timeline.tracks[0].notes = {flNote (0, 1, 60)};
    auto mixed = mix (timeline);
    EXPECT_EQ (channelInsert (mixed.channels[0]), 1u);
    // The whole remainder of the chain past the sixteenth insert is reported once, not once per
    // track.
    EXPECT_EQ (countReason (mixed.result.omissions, "Mixer routing was not written because FL Studio has only 16 mixer tracks here"), 1u);
}

// Seventeen groups compete for sixteen inserts. G0 to G15 take inserts 1 to 16 in order, while C16
// falls back to the master and its group G16 is named in the one omission.
TEST (FlMixer, TheSeventeenthBusPlaysIntoTheMaster)
{
    auto timeline = flPlan();
    for (int g = 0; g < 17; ++g)
    {
        timeline.tracks.push_back (flTrack ("G" + std::to_string (g), "g" + std::to_string (g)));
        auto child = flTrack ("C" + std::to_string (g), "c" + std::to_string (g), {flNote (0, 1, 60)});
        child.parentId = "g" + std::to_string (g);
        timeline.tracks.push_back (child);
    }
    auto mixed = mix (timeline);
    for (std::size_t g = 0; g < 16; ++g)
        EXPECT_EQ (channelInsert (mixed.channels[g]), g + 1);
    EXPECT_EQ (channelInsert (mixed.channels[16]), 0u);
    ASSERT_EQ (mixed.result.omissions.size(), 1u);
    EXPECT_EQ (mixed.result.omissions[0].item, "G16");
    EXPECT_EQ (inserts (mixed.events)[16].second, "G15");
}

// Effects are handled by position, not by the order of their records. Those refused for their
// format, a missing channel or an earlier omission use up no slot, so all ten slots go to the Fx
// plugins.
TEST (FlEffects, EffectsFillTheSlotsOfTheirTracksInsert)
{
    auto timeline = flPlan();
    timeline.tracks = {flTrack ("Lead", "l", {flNote (0, 1, 60)}), flTrack ("Silent", "s")};
    const std::string id = std::string ("vst3:") + classIdText;
    const auto preset = vstPreset (classIdText, {1});
    // Positions run against the names: Fx11 has position 1 and Fx0 has position 12. Sorting
    // therefore keeps Fx11 down to Fx2 and leaves Fx1 and Fx0 without a slot.
    for (int i = 0; i < 12; ++i)
        timeline.pluginStates.push_back (flRecord ("l", "vst3", "audioFX", "Fx" + std::to_string (i), preset, id, 12 - i));
    timeline.pluginStates.push_back (flRecord ("l", "clap", "audioFX", "Clap Fx", {}, "clap:x", -1));
    timeline.pluginStates.push_back (flRecord ("l", "au", "audioFX", "Au Fx", {}, {}, -2));
    timeline.pluginStates.push_back (flRecord ("s", "vst3", "audioFX", "On Silent", preset, id, 0));
    auto noted = flRecord ("l", "vst3", "audioFX", "Noted", preset, id, 0);
    // A record that already carries a reason is omitted with that reason unchanged.
    noted.omission = "Plugin is not on a single track";
    timeline.pluginStates.push_back (noted);
    auto mixed = mix (timeline);
    EXPECT_EQ (channelInsert (mixed.channels[0]), 1u);
    EXPECT_TRUE (mixed.routed.count (0) == 1);
    // Ten effects, and the 3x Osc that plays Lead's notes.
    EXPECT_EQ (mixed.result.pluginsIncluded, 11u);
    EXPECT_EQ (mixed.result.pluginsOmitted, 6u);
    // The order matters, as the loop compares by index: positions -2 and -1 first, then the two
    // records at 0 in the order they were added, then 11 and 12.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Au Fx", "FL Studio export: Audio Unit settings are not in a readable form"},
        {"Clap Fx", "FL Studio export: only Audio Unit and VST3 effects are supported"},
        {"On Silent", "FL Studio export: the effect's track has no channel"},
        {"Noted", "Plugin is not on a single track"},
        {"Fx1", "FL Studio export: a mixer track holds ten effects"},
        {"Fx0", "FL Studio export: a mixer track holds ten effects"},
    };
    ASSERT_EQ (mixed.result.omissions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (mixed.result.omissions[i].item, expected[i].first);
        EXPECT_EQ (mixed.result.omissions[i].reason, expected[i].second);
        // Each names the track it sat on, as plugins of one name may sit on several.
        EXPECT_EQ (mixed.result.omissions[i].location, expected[i].first == "On Silent" ? "track Silent" : "track Lead");
    }
    // Insert 1 holds the ten effects, lowest position first, each run of six in front of its slot event.
    std::vector<std::size_t> ecs;
    for (std::size_t i = 0; i < mixed.events.size(); ++i)
        if (mixed.events[i].id == 0xEC)
            ecs.push_back (i);
    int slot = 0;
    // Entry 0 of ecs is the master, so the events from entry 1 up to entry 2 are those of insert
    // 1.
    for (auto i = ecs[1]; i < ecs[2]; ++i)
    {
        const auto& event = mixed.events[i];
        if (event.id != 0x62)
            continue;
        // Keeps the index from wrapping below zero in the i - 6 that follows.
        ASSERT_GE (i, 6u);
        EXPECT_EQ (mixed.events[i - 6].id, 0xC9);
        EXPECT_EQ (mixed.events[i - 5].id, 0xD4);
        const auto& head = mixed.events[i - 5].payload;
        ASSERT_EQ (head.size(), 52u);
        // The head names its own place: the insert at byte 0 and the slot, counted from 0, at byte
        // 4.
        EXPECT_EQ (le32 (head, 0), 1u);
        EXPECT_EQ (le32 (head, 4), (std::uint32_t)slot);
        EXPECT_EQ (le32 (head, 16), 320u);
        const auto& data = mixed.events[i - 1].payload;
        // Slot 0 must hold Fx11 and slot 9 Fx2, the reverse of the order in which the records were
        // added.
        const auto name = "Fx" + std::to_string (11 - slot);
        EXPECT_EQ (wrapperRecords (data)[7].second, FlBytes (name.begin(), name.end())) << slot;
        ++slot;
    }
    EXPECT_EQ (slot, 10);
    EXPECT_TRUE (mixed.result.notices.empty());
}

// First checks the six-event run for insert 3, slot 4 byte by byte, with the plugin data passed
// through unchanged as the last event. Then it fills every insert to see what happens to effects
// that come too late.
TEST (FlEffects, SlotEventsAndAnInsertBeyondSixteen)
{
    const auto run = makeFlEffectSlotEvents (3, 4, {9});
    ASSERT_EQ (run.size(), 6u);
    const FlBytes head (run[1].payload.begin(), run[1].payload.begin() + 20);
    EXPECT_EQ (head, (FlBytes{3, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0x40, 1, 0, 0}));
    EXPECT_EQ (run[3].payload, (FlBytes{0x48, 0x48, 0x48, 0}));
    EXPECT_EQ (run[5].payload, (FlBytes{9}));

    auto timeline = flPlan();
    for (int g = 0; g < 16; ++g)
    {
        timeline.tracks.push_back (flTrack ("G" + std::to_string (g), "g" + std::to_string (g)));
        auto child = flTrack ("C" + std::to_string (g), "c" + std::to_string (g), {flNote (0, 1, 60)});
        child.parentId = "g" + std::to_string (g);
        timeline.tracks.push_back (child);
    }
    // The sixteen groups leave nothing free. An effect on Late has no insert to go to, and neither
    // has one on C0: the child plays through its group's insert and would need one of its own.
    timeline.tracks.push_back (flTrack ("Late", "late", {flNote (0, 1, 60)}));
    timeline.pluginStates = {flRecord ("late", "au", "audioFX", "Au", auPlist()),
                             flRecord ("c0", "au", "audioFX", "Au0", auPlist())};
    auto mixed = mix (timeline);
    EXPECT_EQ (countReason (mixed.result.omissions, "FL Studio export: no free mixer track for the effect"), 2u);
    EXPECT_EQ (mixed.result.pluginsOmitted, 2u);
}

TEST (FlTempo, BaseTempoAndSignatureGoIntoTheProjectEvents)
{
    // Tempo is stored in thousandths of a BPM and held between 10 and 522. Rounding comes before
    // the limit is judged: 522.0004 rounds to 522000 and passes quietly, 522.0005 rounds past it
    // and gives a notice. The second signature value is 16 divided by the denominator, so 8 gives
    // 2 and 16 gives 1. A denominator of 3 or a numerator of 256 cannot be stored, which leaves 4
    // and 4 plus an omission.
    const struct
    {
        double tempo;
        std::int32_t n, d;
        std::uint32_t written, n11, d12;
        bool notice;
        bool omission;
    } cases[] = {{120.0, 4, 4, 120000, 4, 4, false, false},    {9.9995, 4, 4, 10000, 4, 4, false, false},
                 {522.0004, 4, 4, 522000, 4, 4, false, false}, {522.0005, 4, 4, 522000, 4, 4, true, false},
                 {8.0, 7, 8, 10000, 7, 2, true, false},        {600.0, 4, 16, 522000, 4, 1, true, false},
                 {120.0, 4, 3, 120000, 4, 4, false, true},     {120.0, 256, 4, 120000, 4, 4, false, true}};
    for (const auto& c : cases)
    {
        auto timeline = flPlan();
        timeline.tempo = c.tempo;
        timeline.numerator = c.n;
        timeline.denominator = c.d;
        FlWriteState state (timeline, flTemplateSet(), 0.0);
        ASSERT_TRUE (checkFlTemplate (state));
        ASSERT_TRUE (writeFlBaseTempo (state));
        EXPECT_EQ (le32 (firstEvent (state.templateEvents, 0x9C)->payload, 0), c.written) << c.tempo;
        EXPECT_EQ (firstEvent (state.templateEvents, 0x11)->payload[0], c.n11) << c.n;
        EXPECT_EQ (firstEvent (state.templateEvents, 0x12)->payload[0], c.d12) << c.d;
        EXPECT_EQ (state.result.notices.size(), c.notice ? 1u : 0u) << c.tempo;
        EXPECT_EQ (countReason (state.result.omissions, "Time signature cannot be written to FL Studio"), c.omission ? 1u : 0u);
    }
    // A signature change at time 0 counts as the starting signature, so the 3 from the row has to
    // reach the 0x11 event.
    auto timeline = flPlan();
    TempoChangeRow three;
    three.kind = "signature";
    three.time = "0";
    three.numerator = 3;
    three.denominator = 4;
    timeline.tempoChanges = {three};
    FlWriteState state (timeline, flTemplateSet(), 0.0);
    ASSERT_TRUE (checkFlTemplate (state));
    ASSERT_TRUE (writeFlBaseTempo (state));
    EXPECT_EQ (firstEvent (state.templateEvents, 0x11)->payload[0], 3);
}

// Builds a tempo row the way the library stores it, with time in beats and tempo as text, so that
// tests can also pass text that is no number. The form says how the tempo moves on from this row.
TempoChangeRow tempoRow (const char* time, const char* bpm, const char* form = "jump")
{
    TempoChangeRow row;
    row.kind = "tempo";
    row.time = time;
    row.tempo = bpm;
    row.form = form;
    return row;
}

TEST (FlTempo, TempoChangesBecomeTheTempoClipOrOneOmission)
{
    auto timeline = flPlan();
    timeline.tempoAutomated = true;
    timeline.tempoChanges = {tempoRow ("0", "120"), tempoRow ("8", "90", "ramp"), tempoRow ("16", "150")};
    ExportOmissions omissions;
    // After the template come 96 ticks per beat, channel number 5, playlist track 3, a least clip
    // length of 384 ticks and item number 9. The checks below look for each of these in the
    // output.
    const auto tempo = writeFlTempoChanges (timeline, flTemplateSet().tempo, 96, 5, 3, 384, 9, omissions);
    ASSERT_TRUE (tempo.written);
    EXPECT_TRUE (omissions.empty());
    EXPECT_EQ (tempo.channelNumber, 5);
    EXPECT_EQ (le16 (tempo.linkEvent.payload, 2), 5);
    EXPECT_EQ (tempo.channelEvents[0].payload, (FlBytes{5, 0}));
    EXPECT_EQ (firstEvent (tempo.channelEvents, 0xCB)->payload, flUtf16Text ("Tempo"));
    const auto& data = firstEvent (tempo.channelEvents, 0xEA)->payload;
    // The data is a 21-byte head with the point count at byte 17, then 24 bytes per point, then 4
    // closing bytes.
    ASSERT_EQ (data.size(), 21u + 3u * 24u + 4u);
    EXPECT_EQ (le32 (data, 17), 3u);
    const auto point = [&data] (std::size_t k, std::size_t at)
    {
        // The points start at the odd offset 21, so the doubles are copied out rather than read
        // through a cast pointer, which would be misaligned.
        double value;
        std::memcpy (&value, data.data() + 21 + 24 * k + at, 8);
        return value;
    };
    EXPECT_EQ (point (0, 0), 0.0);
    // Values are a share of the span from 60 to 180 BPM: 120 gives (120 - 60) / 120 = 0.5, 90
    // gives 0.25 and 150 gives 0.75.
    EXPECT_EQ (point (0, 8), 0.5);
    EXPECT_EQ (point (1, 0), 8.0);
    EXPECT_EQ (point (1, 8), 0.25);
    // Positions are distances from the previous point, so the row at beat 16 is stored as 8.
    EXPECT_EQ (point (2, 0), 8.0);
    EXPECT_EQ (point (2, 8), 0.75);
    EXPECT_EQ (data[21 + 20], 2);
    EXPECT_EQ (data[21 + 23], 0);
    // Byte 20 tells how a point is reached, 2 for a jump and 0 for a line. The ramp is set on this
    // row but shapes the way to the next point, so this one is still a jump.
    EXPECT_EQ (data[21 + 24 + 20], 2);
    EXPECT_EQ (data[21 + 24 + 23], 2);
    // The point after a ramp starts is reached by a line.
    EXPECT_EQ (data[21 + 48 + 20], 0);
    ASSERT_EQ (tempo.item.size(), 80u);
    EXPECT_EQ (le16 (tempo.item, 6), 5);
    // A tick past the last point (beat 16): a point on the clip's end would not play.
    EXPECT_EQ (le32 (tempo.item, 8), 1537u);
    // Playlist tracks are stored counting down from 499, so track 3 becomes 496.
    EXPECT_EQ (le16 (tempo.item, 12), 496);
    EXPECT_EQ (le32 (tempo.item, 32), 9u);
    float minusOne = 0;
    std::memcpy (&minusOne, tempo.item.data() + 24, 4);
    EXPECT_EQ (minusOne, -1.0f);

    // One unusable row drops the whole tempo clip with a single omission, not a partial course. A
    // base of 59 is refused although its row is in range, since the base tempo is a point of the
    // clip too. Track 500 would fall below zero in 499 - track.
    const struct
    {
        const char* label;
        double base;
        std::vector<TempoChangeRow> rows;
        std::int32_t playlistTrack;
        const char* reason;
    } refused[] = {
        {"181 BPM", 120.0, {tempoRow ("4", "181")}, 0, "Tempo changes outside 60 to 180 BPM cannot be written to FL Studio"},
        {"base 59", 59.0, {tempoRow ("4", "100")}, 0, "Tempo changes outside 60 to 180 BPM cannot be written to FL Studio"},
        {"no form", 120.0, {[] { auto r = tempoRow ("4", "100"); r.form.reset(); return r; }()}, 0, "Tempo change cannot be written to FL Studio"},
        {"no tempo text", 120.0, {tempoRow ("4", "fast")}, 0, "Tempo change cannot be written to FL Studio"},
        {"track 500", 120.0, {tempoRow ("4", "100")}, 500, "Track index cannot be represented in FL Studio"},
    };
    for (const auto& c : refused)
    {
        auto changed = flPlan();
        changed.tempo = c.base;
        changed.tempoAutomated = true;
        changed.tempoChanges = c.rows;
        ExportOmissions reasons;
        EXPECT_FALSE (writeFlTempoChanges (changed, flTemplateSet().tempo, 96, 1, c.playlistTrack, 384, 1, reasons).written)
            << c.label;
        ASSERT_EQ (reasons.size(), 1u) << c.label;
        EXPECT_EQ (reasons[0].item, "Tempo changes");
        EXPECT_EQ (reasons[0].reason, c.reason) << c.label;
    }
    // Both calls share one list. A plan without tempo changes loses nothing and reports nothing; a
    // template that is not the tempo one is the entry found.
    ExportOmissions none;
    EXPECT_FALSE (writeFlTempoChanges (flPlan(), flTemplateSet().tempo, 96, 1, 0, 384, 1, none).written);
    EXPECT_FALSE (writeFlTempoChanges (timeline, flTemplateSet().synth, 96, 1, 0, 384, 1, none).written);
    EXPECT_EQ (reasonsOf (none), std::vector<std::string>{"Tempo change cannot be written to FL Studio"});
}

// The clip opens with the base tempo at beat 0. A row at the same beat that repeats 120 adds
// nothing, while 100 needs a second point there to jump to.
TEST (FlTempo, AChangeAtTheStartAddsAPointOnlyWhenItDiffers)
{
    for (const auto& [bpm, points] : {std::pair<const char*, std::uint32_t>{"120", 1}, {"100", 2}})
    {
        auto timeline = flPlan();
        timeline.tempoAutomated = true;
        timeline.tempoChanges = {tempoRow ("0", bpm)};
        ExportOmissions omissions;
        const auto tempo = writeFlTempoChanges (timeline, flTemplateSet().tempo, 96, 1, 0, 384, 1, omissions);
        ASSERT_TRUE (tempo.written);
        EXPECT_EQ (le32 (firstEvent (tempo.channelEvents, 0xEA)->payload, 17), points) << bpm;
        // The last point lies at beat 0, which would leave a clip of one tick, so the least length
        // of 384 applies.
        EXPECT_EQ (le32 (tempo.item, 8), 384u);
    }
}

// The check on a project must agree with what writeFlTempoChanges later accepts: the same 60 to
// 180 BPM for base and rows, and the same playlist limit. A project without tempo automation
// passes.
TEST (FlTempo, ProjectsAreCheckedAheadForFlStudio)
{
    Project project;
    EXPECT_TRUE (checkFlTempoRange (project));
    project.tempoAutomated = true;
    project.tempoMapComplete = true;
    project.tempo = "120";
    project.tempoChanges = {tempoRow ("4", "100")};
    EXPECT_TRUE (checkFlTempoRange (project));
    project.tempoChanges.push_back (tempoRow ("8", "200"));
    EXPECT_FALSE (checkFlTempoRange (project));
    project.tempoChanges.pop_back();
    // Rows the library did not record as the whole course are not known, whatever the format.
    for (const char* format : {"reaper", "flstudio", "renoise", "cubase"})
    {
        project.sourceFormat = format;
        project.tempoMapComplete = false;
        EXPECT_FALSE (checkFlTempoRange (project)) << format;
    }
    project.tempoMapComplete = true;
    EXPECT_TRUE (checkFlTempoRange (project));
    project.tempo = "58";
    EXPECT_FALSE (checkFlTempoRange (project));
    project.tempo = "120";
    // The tempo clip takes the playlist track after the project's own. With 500 tracks that is
    // index 500, one more than can be stored.
    project.tracks.resize (500);
    EXPECT_FALSE (checkFlTempoRange (project));
}

// Each marker becomes a run of eight events that also carries the signature in force, 7 and 16 / 8
// = 2. A marker before the start is left out with an omission and does not stop the others.
TEST (FlMarkers, MarkersBecomeMarkerEvents)
{
    auto timeline = flPlan();
    timeline.numerator = 7;
    timeline.denominator = 8;
    timeline.markers = {{2.5, "Chorus"}, {-1.0, "Before"}};
    FlWriteState state (timeline, flTemplateSet(), 0.0);
    ASSERT_TRUE (checkFlTemplate (state));
    ASSERT_TRUE (writeFlBaseTempo (state));
    const auto events = writeFlMarkers (state);
    ASSERT_EQ (events.size(), 8u);
    const std::vector<std::uint8_t> ids{0x94, 0x21, 0x22, 0x2E, 0x2D, 0xA8, 0x65, 0xCD};
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ (events[i].id, ids[i]);
    // 2.5 beats at 96 ticks each are 240 ticks.
    EXPECT_EQ (le32 (events[0].payload, 0), 240u);
    EXPECT_EQ (events[1].payload[0], 7);
    EXPECT_EQ (events[2].payload[0], 2);
    EXPECT_EQ (events[7].payload, flUtf16Text ("Chorus"));
    ASSERT_EQ (state.result.omissions.size(), 1u);
    EXPECT_EQ (state.result.omissions[0].item, "Before");
    EXPECT_EQ (state.result.omissions[0].reason, "Marker position is invalid");
}

// With no tracks at all the file still has one channel, and the count at byte 10 of the header
// must match the channels the walk finds.
TEST (FlWriterCore, AnEmptyTimelineGivesTheTemplatesOwnChannel)
{
    auto timeline = flPlan();
    const auto result = writeFlStudioProject (timeline, flTemplateSet(), 45000.25);
    ASSERT_EQ (result.error, "");
    const auto events = FlpEventStreamParser (result.bytes).events;
    EXPECT_EQ (le16 (result.bytes, 10), 1);
    EXPECT_EQ (firstEvent (events, 0x09)->payload, (FlBytes{1}));
    EXPECT_TRUE (firstEvent (events, 0xE9)->payload.empty());
    double created = 0;
    std::memcpy (&created, firstEvent (events, 0xED)->payload.data(), 8);
    // The time passed in comes back bit for bit; 45000.25 has an exact binary form, so comparing
    // for equality is sound.
    EXPECT_EQ (created, 45000.25);
    const auto walk = walkFl25Events (result.bytes);
    EXPECT_TRUE (walk.endsAtDataEnd);
    EXPECT_EQ (walk.channels, 1);
}

// A tempo of zero, NaN or infinity, a zero in the signature or a plan not marked ok stops the
// writer before it yields bytes. This differs from a finite tempo out of range, which is moved to
// the nearest limit and written.
TEST (FlWriterCore, AnInvalidPlanWritesNothing)
{
    const struct
    {
        double tempo;
        std::int32_t n, d;
        bool ok;
    } cases[] = {{0.0, 4, 4, true}, {std::nan (""), 4, 4, true}, {std::numeric_limits<double>::infinity(), 4, 4, true},
                 {120.0, 4, 0, true}, {120.0, 0, 4, true}, {120.0, 4, 4, false}};
    for (const auto& c : cases)
    {
        auto timeline = flPlan();
        timeline.tempo = c.tempo;
        timeline.numerator = c.n;
        timeline.denominator = c.d;
        timeline.ok = c.ok;
        timeline.omissions = {{"x", "from the timeline", ""}};
        const auto result = writeFlStudioProject (timeline, flTemplateSet(), 0.0);
        EXPECT_EQ (result.error, "Plan has no valid base tempo or time signature") << c.tempo;
        EXPECT_TRUE (result.bytes.empty());
        // What the timeline had already left out is still passed on when writing fails, with
        // nothing added.
        EXPECT_EQ (result.omissions.size(), 1u);
    }
}

// Follows one project through the whole writer and reads it back, because channel numbers, item
// numbers and playlist tracks depend on how many of each came before.
TEST (FlWriterCore, ChannelsItemsMarkersAndTheTempoChannelFallIntoPlace)
{
    auto timeline = flPlan();
    timeline.numerator = 3;
    timeline.denominator = 8;
    timeline.tempoAutomated = true;
    timeline.tempoChanges = {tempoRow ("6", "100")};
    timeline.markers = {{3.0, "Drop"}};
    // The last note ends at beat 2.5, or 240 ticks. A 3/8 bar has 144, so the pattern is rounded
    // up to two bars, 288 ticks. Key 50 has no sample of its own, which accounts for the third
    // instrument channel.
    auto drums = flTrack ("Drums", "d", {flNote (0, 0.5, 36), flNote (1, 0.5, 38), flNote (2, 0.5, 50)});
    drums.instrumentSamples = {flSample ("/s/k.wav", 36, 36), flSample ("/s/s.wav", 38, 38)};
    auto loops = flTrack ("Loops", "l");
    // Nine clips alternate between two files, so they share two audio channels, and nine is one
    // more than the count named in the notice checked below.
    for (int i = 0; i < 9; ++i)
        loops.audioSections.push_back ({(double)i, i + 1.0, 0.0, 1.0, i % 2 == 0 ? "/s/a.wav" : "/s/b.wav", "", false});
    timeline.tracks = {drums, loops};
    const auto result = writeFlStudioProject (timeline, flTemplateSet(), 0.0);
    ASSERT_EQ (result.error, "");
    // Three instrument channels, two audio channels and the tempo channel.
    EXPECT_EQ (le16 (result.bytes, 10), 6);
    const auto walk = walkFl25Events (result.bytes);
    EXPECT_TRUE (walk.endsAtDataEnd);
    EXPECT_EQ (walk.channels, 6);
    ASSERT_EQ (walk.items.size(), 1u + 9u + 1u);
    // The pattern of 3/8 is one bar of 144 ticks; the tempo clip on channel 5 takes the next playlist track.
    EXPECT_EQ (walk.items[0].length, 144u * 2u);
    EXPECT_EQ (walk.items.back().index, 5);
    // Drums and Loops use playlist tracks 0 and 1, so the tempo clip is on track 2, stored as 499
    // - 2.
    EXPECT_EQ (walk.items.back().trackFromBottom, 497);
    // Item numbers run from 1 without gaps across pattern, audio and tempo items, though different
    // steps produce them.
    for (std::size_t i = 0; i < walk.items.size(); ++i)
        EXPECT_EQ (walk.items[i].id, i + 1);
    EXPECT_EQ (result.audioClipsWritten, 9u);
    EXPECT_EQ (result.notesWritten, 3u);
    EXPECT_NE (std::find (result.notices.begin(), result.notices.end(),
                          "FL Studio Fruity Edition loads at most 8 audio clips per project"),
               result.notices.end());
    ASSERT_EQ (walk.markers.size(), 1u);
    EXPECT_EQ (walk.markers[0].name, "Drop");
    // The base tempo at beat 0 is a point as well, so a single change gives two.
    ASSERT_EQ (walk.tempoPoints.size(), 2u);
    EXPECT_EQ (walk.tempoPoints[1].beatsSincePrevious, 6.0);

    // The markers stand directly after the first 0xE9, in front of the playlist tracks.
    const auto events = FlpEventStreamParser (result.bytes).events;
    // Stops at the first 0xE9. The one marker fills the next eight places, from 0x94 at i + 1 to
    // 0xCD at i + 8, so the playlist tracks begin at i + 9.
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].id == 0xE9)
        {
            EXPECT_EQ (events[i + 1].id, 0x94);
            EXPECT_EQ (events[i + 8].id, 0xCD);
            EXPECT_EQ (events[i + 9].id, 0xEE);
            break;
        }
}

// Losing all its notes must not cost a track its plugin: the wrapper channel is written and
// counted as included. The tempo channel after it therefore has number 1, and the clip has to
// point there.
TEST (FlWriterCore, ATrackWhoseNotesWereAllRefusedKeepsItsChannels)
{
    auto timeline = flPlan();
    timeline.tempoAutomated = true;
    timeline.tempoChanges = {tempoRow ("4", "100")};
    timeline.tracks = {flTrack ("Wild", "w", {flNote (0, 1, 200), flNote (1, 1, 60, -1, 300)})};
    timeline.pluginStates = {flRecord ("w", "clap", "instrument", "Synth", clapPreset ("a.b", {1}), "clap:a.b")};
    const auto result = writeFlStudioProject (timeline, flTemplateSet(), 0.0);
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.notesWritten, 0u);
    EXPECT_EQ (result.pluginsIncluded, 1u);
    const auto walk = walkFl25Events (result.bytes);
    EXPECT_EQ (walk.headerChannels, 2);
    EXPECT_EQ (walk.channels, 2);
    const auto events = FlpEventStreamParser (result.bytes).events;
    EXPECT_EQ (firstEvent (events, 0xC9)->payload, flUtf16Text ("Fruity Wrapper"));
    // The tempo clip is the sole item, as a track without a written note puts no pattern in the
    // playlist.
    ASSERT_EQ (walk.items.size(), 1u);
    EXPECT_EQ (walk.items[0].index, 1);
}


} // namespace
