// The Mixcraft block run, its conversion, clips, notes, channel values and
// effects on files the writer builds and on small hand-made records: the frame
// errors, the walk's context, the marker list, version flags, tempo factors
// across tempo entries, the clip and note rules, and strict UTF-8 names.

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Mixcraft/MixcraftClips.h"
#include "Core/Readers/Mixcraft/MixcraftConversion.h"
#include "Core/Readers/Mixcraft/MixcraftFile.h"

#include "Support/MixcraftProjectBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace sarnik
{
namespace
{
using test::MixcraftClipPlan;
using test::MixcraftDevicePlan;
using test::MixcraftMarkerPlan;
using test::MixcraftProjectPlan;
using test::MixcraftTrackPlan;
using test::writeMixcraftProject;
using Bytes = std::vector<std::uint8_t>;

// Hands the parser the whole vector. A failed parse shows in ok and error of the result, so tests
// assert ok before they index into tracks, clips or markers.
MixcraftProject parse (const Bytes& bytes)
{
    return parseMixcraftProject (bytes.data(), bytes.size());
}

/** A file of the given blocks, RIFF size fitting. */
Bytes fileOf (const std::vector<std::pair<std::string, Bytes>>& blocks, std::size_t trailing = 0)
{
    test::mixcraftwriter::Writer writer;
    for (const auto& [id, payload] : blocks)
        writer.block (id.c_str(), payload);
    auto bytes = writer.finish().bytes;
    // The extra zeros go in after the writer has closed the file, so they belong to no block.
    bytes.insert (bytes.end(), trailing, 0);
    // The RIFF size counts what follows its own eight-byte head, hence the total less 8. Without
    // this rewrite trailing bytes would already fail the size check, and the block walk would not
    // get to see them.
    test::mixcraftwriter::putU32 (bytes, 4, (std::uint32_t) (bytes.size() - 8));
    return bytes;
}

// Returns the pointer itself, so a test can tell an attribute that is absent (null) from one that
// is present but empty.
const std::string* attribute (const XmlNode& node, const char* name)
{
    return findAttribute (node, name);
}

std::string attr (const XmlNode& node, const char* name)
{
    const auto* value = findAttribute (node, name);
    return value == nullptr ? std::string ("<none>") : *value;
}

// Looks at direct children only and returns the first match, or null. The pointer leads into the
// node's own list, so the node must outlive it and must not gain children meanwhile.
const XmlNode* child (const XmlNode& node, const char* name)
{
    for (const auto& c : node.children)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Gives 0 when no finding has the code and -1 when one has it without a count, so the two cases
// stay apart. Only the first finding with the code is looked at.
std::int64_t count (const MixcraftConversion& conversion, const std::string& code)
{
    for (const auto& finding : conversion.findings)
        if (finding.code == code)
            return finding.count.value_or (-1);
    return 0;
}

// Two stages can refuse a file, each with its own message. A wrong size, form or total length
// means it is no project at all; a frame that fits around blocks that don't add up means a corrupt
// tree. Each broken input is built to fail at one stage only.
TEST (MixcraftFile, theFrameDecidesWhetherItIsAProjectAndTheWalkWhetherItIsSound)
{
    const auto good = fileOf ({{"PROJ", test::mixcraftwriter::versionPayload (2.0)}, {"Odd ", Bytes (3, 7)}});
    auto riffShort = good;
    // One off in the low byte is enough: the size must match the byte count exactly, whether it
    // claims too little or too much.
    riffShort[4] -= 1;
    auto riffLong = good;
    riffLong[4] += 1;
    auto form = good;
    // Bytes 8 to 11 hold the form type, so this changes its last letter and leaves size and blocks
    // as they were.
    form[11] = '4';
    auto lastUnpadded = good;
    // The last block has 3 payload bytes and so needs a pad byte. Dropping the pad and then
    // correcting the RIFF size lets the frame pass, which leaves the fault to the walk.
    lastUnpadded.pop_back();
    test::mixcraftwriter::putU32 (lastUnpadded, 4, (std::uint32_t) (lastUnpadded.size() - 8));
    // Three bytes cannot hold another block head of id and length, so the walk ends with a
    // remainder.
    const auto threeOver = fileOf ({{"PROJ", test::mixcraftwriter::versionPayload (2.0)}}, 3);
    const Bytes empty (good.begin(), good.begin() + 12);
    // The first 12 bytes still carry the size of the longer file. A head alone has 12 - 8 = 4
    // bytes after the size field, and with that value a project without any block is sound.
    auto emptyFixed = empty;
    test::mixcraftwriter::putU32 (emptyFixed, 4, 4);

    const std::string notProject = "kein Mixcraft-Projekt";
    const std::string corrupt = "corrupt Mixcraft block tree";
    const std::vector<std::tuple<const char*, Bytes, std::string>> cases {
        {"sound, odd block with pad", good, ""},
        {"RIFF size one short", riffShort, notProject},
        {"RIFF size one long", riffLong, notProject},
        {"other form", form, notProject},
        {"under 12 bytes", Bytes (good.begin(), good.begin() + 11), notProject},
        {"last odd block without its pad", lastUnpadded, corrupt},
        {"three bytes over", threeOver, corrupt},
        {"only the head", emptyFixed, ""},
    };
    for (const auto& [what, bytes, error] : cases)
    {
        const auto project = parse (bytes);
        EXPECT_EQ (project.ok, error.empty()) << what;
        EXPECT_EQ (project.error, error) << what;
    }
    // Null with length 0 must come back as not ok, without a read through the pointer.
    EXPECT_FALSE (parseMixcraftProject (nullptr, 0).ok);
}

// The walk keeps a current track that later clips attach to. A track block sets it, the master
// block and the channel block clear it. Lane info and lane envelope depend instead on the block
// directly before them, so an unknown block in between is enough to break the link.
TEST (MixcraftFile, theWalkCarriesTrackLaneAndChannelFromBlockToBlock)
{
    using test::mixcraftwriter::filled;
    const auto clip = test::mixcraftwriter::audioClipPayload (MixcraftClipPlan{true});
    const auto bytes = fileOf ({
        {"ClpA", clip},                                   // before any track
        {"TrkM", filled (560)},
        {"LanI", filled (8)},
        {"TEnv", filled (8)},
        {"ClpA", clip},                                   // on track 0
        {"TrkA", filled (560)},
        {"Zzzz", filled (8)},
        {"LanI", filled (8)},                             // not right after the track
        {"TEnv", filled (8)},
        {"MSTA", filled (8)},
        {"ClpA", clip},                                   // after the master
        {"TrkM", filled (560)},
        {"LanI", filled (8)},
        {"FSMD", filled (8)},                             // no zero byte after 8: empty name
        {"ClpA", clip},
    });
    const auto project = parse (bytes);
    ASSERT_TRUE (project.ok) << project.error;
    // Three track blocks were written, two TrkM and one TrkA; the master and the channel block add
    // none.
    ASSERT_EQ (project.tracks.size(), 3u);
    EXPECT_TRUE (project.tracks[0].hasLaneInfo);
    EXPECT_TRUE (project.tracks[0].hasLaneEnvelope);
    // The unknown block stands between track 1 and its lane, so the lane marks nothing.
    EXPECT_FALSE (project.tracks[1].hasLaneInfo);
    // The envelope looks only at the block before it, a lane that marked nothing included.
    EXPECT_TRUE (project.tracks[1].hasLaneEnvelope);
    EXPECT_TRUE (project.tracks[2].hasLaneInfo);
    // Track 2 has its lane directly after it but no envelope block follows, which makes two
    // envelopes in the whole file.
    EXPECT_FALSE (project.tracks[2].hasLaneEnvelope);
    EXPECT_EQ (project.envelopeCount, 2u);
    ASSERT_EQ (project.clips.size(), 4u);
    // In file order: before any track, on track 0, after the master, after the channel. The last
    // shows that a channel block ends the track even when its name comes out empty.
    const bool tracked[] = {false, true, false, false};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ (project.clips[i].hasTrack, tracked[i]) << i;
    EXPECT_EQ (project.clips[1].trackIndex, 0u);
}

// The three flags do not behave alike. Unchecked sticks once any project block has an unknown
// version, while known and not2 are set anew by each block, so the last one decides. With 3.0 then
// 2.0 the result is unchecked, yet also known and not "not 2".
TEST (MixcraftFile, versionFlagsFollowEveryProjectBlock)
{
    using test::mixcraftwriter::versionPayload;
    struct Case
    {
        std::vector<double> versions;
        bool unchecked, known, not2;
    };
    const Case cases[] = {
        {{}, false, false, false},
        {{2.0}, false, true, false},
        {{1.8}, false, true, true},
        {{1.92, 3.0}, true, false, true},
        {{3.0, 2.0}, true, true, false},
        {{std::numeric_limits<double>::quiet_NaN()}, true, false, true},
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<std::string, Bytes>> blocks;
        for (const auto v : c.versions)
            blocks.push_back ({"PROJ", versionPayload (v)});
        // A version is an 8-byte double, so 7 bytes cannot hold one. Standing last, this block
        // would overwrite the flags of the real versions if it were counted; in the row without
        // versions it shows that all flags stay false.
        blocks.push_back ({"PROJ", Bytes (7, 0)}); // too short to count
        const auto project = parse (fileOf (blocks));
        ASSERT_TRUE (project.ok);
        EXPECT_EQ (project.versionUnchecked, c.unchecked) << c.versions.size();
        EXPECT_EQ (project.versionKnown, c.known) << c.versions.size();
        EXPECT_EQ (project.versionNot2, c.not2) << c.versions.size();
    }
}

// A marker list is taken whole or not at all: one bad number drops all its entries, and a second
// sound list drops both. None of this makes the file itself fail, so ok stays true in each row.
TEST (MixcraftFile, onlyOneSoundMarkerListGivesMarkers)
{
    using test::mixcraftwriter::markerPayload;
    const auto one = markerPayload ({MixcraftMarkerPlan{}});
    auto countZero = markerPayload ({});
    auto wrongCount = one;
    // Bytes 8 to 11 of the payload hold the entry count; here it says 2 while one entry follows.
    test::mixcraftwriter::putU32 (wrongCount, 8, 2);
    auto infinite = one;
    test::mixcraftwriter::putF64 (infinite, 80 + 424, std::numeric_limits<double>::infinity());
    auto nanTempo = one;
    test::mixcraftwriter::putF64 (nanTempo, 80 + 296, std::numeric_limits<double>::quiet_NaN());
    auto ragged = one;
    // Two extra bytes leave a length that no whole number of entries can fill, though the count
    // still says 1.
    ragged.push_back (0);
    ragged.push_back (0);
    struct Case
    {
        const char* what;
        std::vector<Bytes> lists;
        std::size_t markers;
    };
    const std::vector<Case> cases {
        {"one entry of 584 bytes", {one}, 1},
        {"count 0", {countZero}, 0},
        {"count differs", {wrongCount}, 0},
        {"infinite position", {infinite}, 0},
        {"NaN tempo", {nanTempo}, 0},
        {"not whole entries", {ragged}, 0},
        {"two sound lists", {one, one}, 0},
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<std::string, Bytes>> blocks;
        for (const auto& list : c.lists)
            blocks.push_back ({"Mark", list});
        const auto project = parse (fileOf (blocks));
        ASSERT_TRUE (project.ok) << c.what;
        EXPECT_EQ (project.markers.size(), c.markers) << c.what;
        // A list with count 0 also leaves markersRead false, so it looks the same as a file
        // without a list.
        EXPECT_EQ (project.markersRead, c.markers == 1) << c.what;
    }
    const auto read = parse (fileOf ({{"Mark", one}}));
    EXPECT_EQ (read.markers[0].tempo, 120);
    EXPECT_EQ (read.markers[0].numerator, 4u);
    EXPECT_TRUE (read.markers[0].tempoSet);
    // The parser keeps the name field raw at its full 292 bytes. Decoding comes later in the
    // conversion, which counts a name it cannot decode.
    EXPECT_EQ (read.markers[0].nameBytes.size(), 292u);
}

TEST (MixcraftFile, midiClipListsKeepTheirBlocksOrAreMarkedBroken)
{
    test::mixcraftwriter::Writer writer;
    writer.block ("TrkM", test::mixcraftwriter::filled (560));
    // A list without inner blocks is sound: it gives a clip with no blocks, not a broken one.
    writer.list ("ClpM", {}, test::MixcraftLengthField::clipInner);
    MixcraftClipPlan plan;
    plan.notes = {{0, 1}};
    writer.list ("ClpM", test::mixcraftwriter::midiClipBlocks (plan), test::MixcraftLengthField::clipInner);
    auto written = writer.finish();
    auto project = parse (written.bytes);
    ASSERT_TRUE (project.ok);
    ASSERT_EQ (project.clips.size(), 2u);
    EXPECT_TRUE (project.clips[0].blocks.empty());
    EXPECT_FALSE (project.clips[0].blockTreeBroken);
    // The header, the events and a third block, in file order. The 32 event bytes belong to the
    // single planned note.
    ASSERT_EQ (project.clips[1].blocks.size(), 3u);
    EXPECT_EQ (project.clips[1].blocks[0].id, "ClhM");
    EXPECT_EQ (project.clips[1].blocks[2].id, "CpMD");
    // Pad bytes stay out of the copies.
    EXPECT_EQ (project.clips[1].blocks[2].bytes.size(), 3u);
    EXPECT_EQ (project.clips[1].blocks[1].bytes.size(), 32u);

    // The event block raised by one shifts the inner walk onto the spare block's bytes.
    for (const auto& field : written.lengthFields)
        if (field.kind == test::MixcraftLengthField::clipInner && field.value == 32)
            test::mixcraftwriter::putU32 (written.bytes, field.at, 33);
    // A length of 33 takes in one byte more and then a pad byte, so the walk goes on two bytes
    // into the third block and reads a false head there. The outer list length is unchanged, so
    // the project still parses; the clip keeps the two blocks read before the break and is marked
    // broken.
    project = parse (written.bytes);
    ASSERT_TRUE (project.ok);
    EXPECT_TRUE (project.clips[1].blockTreeBroken);
    EXPECT_EQ (project.clips[1].blocks.size(), 2u);
}

// Devices come from track, master and bus lists into one flat list, in file order. A track device
// carries the track id and no channel, master and bus devices the channel name and no track. A
// slot number is given for track effects and the master only.
TEST (MixcraftFile, effectListsGiveNamedDevicesOrNoneAtAll)
{
    MixcraftProjectPlan plan;
    MixcraftTrackPlan track;
    track.name = "Lead";
    track.instruments = {{"Synth One", 1}};
    // The unnamed second entry gives no device but still uses up its slot, so "Comp" lands in slot
    // 2 and "Odd" in 3. The number after the name is the on state: 1 is on, 0 is off, and 2 leaves
    // it unset.
    track.effects = {{"EQ", 1}, {"", 1}, {"Comp", 0}, {"Odd", 2}};
    plan.tracks = {track};
    plan.masterEffects = {{"Limiter", 1}};
    // Bytes 0x93 and 0x94 are curly quotes in Windows-1252 and come out as three UTF-8 bytes each.
    // The literal is split because B is a hex digit, and the escape would otherwise swallow it.
    plan.busName = "Hall \x93" "Big\x94";
    // The name field ends after 68 bytes, so "tail" must not show up. The second name holds 0x80,
    // the euro sign in Windows-1252.
    plan.busEffects = {{std::string (68, 'x') + "tail", 1}, {"Delay \x80", 1}};
    auto written = writeMixcraftProject (plan);
    const auto project = parse (written.bytes);
    ASSERT_TRUE (project.ok) << project.error;
    ASSERT_EQ (project.devices.size(), 7u);
    struct Expected
    {
        const char* name;
        const char* role;
        std::optional<std::string> track;
        std::string channel;
        std::optional<std::int32_t> slot;
        std::optional<bool> enabled;
    };
    const Expected expected[] = {
        {"Synth One", "instrument", "mixcraft_track_0", "", std::nullopt, true},
        {"EQ", "audioFX", "mixcraft_track_0", "", 0, true},
        {"Comp", "audioFX", "mixcraft_track_0", "", 2, false},
        {"Odd", "audioFX", "mixcraft_track_0", "", 3, std::nullopt},
        {"Limiter", "audioFX", std::nullopt, "Master", 0, true},
        {"", "audioFX", std::nullopt, "Hall \xE2\x80\x9C" "Big\xE2\x80\x9D", std::nullopt, true},
        {"Delay \xE2\x82\xAC", "audioFX", std::nullopt, "Hall \xE2\x80\x9C" "Big\xE2\x80\x9D", std::nullopt, true},
    };
    for (std::size_t i = 0; i < 7; ++i)
    {
        const auto& d = project.devices[i];
        const auto& e = expected[i];
        // Row 5 has an empty name in the table because its 68 letters are compared here instead.
        if (i == 5)
            EXPECT_EQ (d.name, std::string (68, 'x')) << "a name of 68 bytes without a zero is taken whole";
        else
            EXPECT_EQ (d.name, e.name) << i;
        EXPECT_EQ (d.role, std::optional<std::string> (e.role)) << i;
        EXPECT_EQ (d.track, e.track) << i;
        EXPECT_EQ (d.channel, e.channel) << i;
        EXPECT_EQ (d.slot, e.slot) << i;
        EXPECT_EQ (d.enabled, e.enabled) << i;
        EXPECT_EQ (d.format, "unknown") << i;
    }

    // One stray byte inside a list drops every device of that list only.
    std::vector<ProjectDevice> devices;
    auto list = Bytes {'E', 'f', 'x', 'L'};
    const auto entry = test::mixcraftwriter::devicePayload ({"EQ", 1});
    // D0 01 00 00 is the little-endian length 0x1D0 = 464, which is the size of an entry without a
    // tail.
    list.insert (list.end(), {'E', 'f', 'x', 'D', 0xD0, 0x01, 0, 0});
    list.insert (list.end(), entry.begin(), entry.end());
    readMixcraftDevices (list.data(), list.size(), 1, true, "", devices);
    EXPECT_EQ (devices.size(), 1u);
    list.push_back (0);
    // The reader appends to the list it is given. The count therefore stays at the 1 from the
    // first call: the malformed list adds nothing and does not clear what was there.
    readMixcraftDevices (list.data(), list.size(), 1, true, "", devices);
    EXPECT_EQ (devices.size(), 1u);
    // An entry whose tail length disagrees with its size is malformed.
    list.pop_back();
    // Past the 4-byte list type and the 8-byte block head, offset 460 is the last field of the
    // 464-byte entry, its tail length. It now promises one byte that the entry does not have.
    list[4 + 8 + 460] = 1;
    readMixcraftDevices (list.data(), list.size(), 1, true, "", devices);
    EXPECT_EQ (devices.size(), 1u);
}

// An empty text and no text are different results: a zero right at the start gives "", while a
// start at the end, no zero byte or bad UTF-8 give nothing. C0 80 is an overlong form of zero and
// ED A0 80 a surrogate, both forbidden in UTF-8 though lenient decoders take them.
TEST (MixcraftFile, zeroTerminatedNamesMustBeStrictUtf8)
{
    const std::vector<std::tuple<Bytes, std::size_t, std::optional<std::string>>> cases {
        {{'a', 'b', 0}, 0, "ab"},
        {{0, 'x'}, 0, ""},
        {{'a', 'b'}, 0, std::nullopt},
        {{'a'}, 1, std::nullopt},
        {{0xC0, 0x80, 0}, 0, std::nullopt},
        {{0xED, 0xA0, 0x80, 0}, 0, std::nullopt},
        {{0xC3, 0xA9, 0}, 0, "\xC3\xA9"},
        {{'x', 'y', 0}, 1, "y"},
    };
    for (const auto& [bytes, start, text] : cases)
        EXPECT_EQ (readZeroTerminatedUtf8 (bytes, start), text) << bytes.size() << " " << start;
    // The name starts at byte 8, so the zeros in bytes 4 to 7 do not end it. Unlike a device name,
    // a channel name without a zero byte comes back empty rather than whole, and so does one with
    // no bytes after the head.
    const Bytes noZero {'F', 'S', 'M', 'D', 0, 0, 0, 0, 'A', 'b'};
    EXPECT_EQ (readMixcraftChannelName (noZero.data(), noZero.size()), "");
    EXPECT_EQ (readMixcraftChannelName (noZero.data(), 8), "");
}

// Writes the plan to bytes and parses them back, so the conversion tests start from real parser
// output. A failed parse is only reported with EXPECT, because GoogleTest's ASSERT macros need a
// function that returns void.
MixcraftProject projectOf (const MixcraftProjectPlan& plan)
{
    auto project = parse (writeMixcraftProject (plan).bytes);
    EXPECT_TRUE (project.ok) << project.error;
    return project;
}

// The first marker counts only when it stands at beat 0. Tempo and metre are then judged apart, so
// either can be left out alone. A metre needs a numerator from 1 to 255 and a denominator that is
// a power of two up to 64; failing that, a finding is counted, while a lost tempo counts none.
TEST (MixcraftConversion, theFirstMarkerGivesTempoAndMetre)
{
    struct Case
    {
        const char* what;
        MixcraftMarkerPlan first;
        std::string tempo;
        std::string metre;
        bool metreUnknown;
    };
    const auto m = [] (double position, double tempo, std::uint32_t num, std::uint32_t den, bool tempoSet,
                       bool meterSet) { return MixcraftMarkerPlan{position, tempo, num, den, tempoSet, meterSet, ""}; };
    const Case cases[] = {
        {"6/8 at 120", m (0, 120, 6, 8, true, true), "120", "6/8", false},
        {"rounded tempo", m (0, 97.12345, 4, 4, true, true), "97.123", "4/4", false},
        {"denominator 6", m (0, 120, 4, 6, true, true), "120", "", true},
        {"numerator 0", m (0, 120, 0, 4, true, true), "120", "", true},
        {"metre not set", m (0, 120, 4, 4, true, false), "120", "", true},
        {"numerator 256", m (0, 120, 256, 4, true, true), "120", "", true},
        {"denominator 128", m (0, 120, 4, 128, true, true), "120", "", true},
        {"denominator 2^31", m (0, 120, 4, 0x80000000u, true, true), "120", "", true},
        {"255/64", m (0, 120, 255, 64, true, true), "120", "255/64", false},
        {"tempo 0", m (0, 0, 3, 4, true, true), "", "3/4", false},
        {"tempo not set", m (0, 140, 3, 4, false, true), "", "3/4", false},
        {"at beat 1", m (1, 120, 4, 4, true, true), "", "", true},
    };
    for (const auto& c : cases)
    {
        MixcraftProjectPlan plan;
        plan.markers = {c.first};
        const auto conversion = convertMixcraftProject (projectOf (plan));
        ASSERT_TRUE (conversion.document) << c.what;
        const auto* transport = child (*conversion.document, "Transport");
        ASSERT_NE (transport, nullptr);
        const auto* tempo = child (*transport, "Tempo");
        EXPECT_EQ (tempo ? attr (*tempo, "value") : "", c.tempo) << c.what;
        const auto* metre = child (*transport, "TimeSignature");
        EXPECT_EQ (metre ? attr (*metre, "numerator") + "/" + attr (*metre, "denominator") : "", c.metre) << c.what;
        EXPECT_EQ (count (conversion, "mixcraft_taktart_unbekannt"), c.metreUnknown ? 1 : 0) << c.what;
        EXPECT_EQ (count (conversion, "mixcraft_markerliste_unbekannt"), 0) << c.what;
        // One marker at the start leaves nothing for the timeline, so no Arrangement element is
        // made.
        EXPECT_EQ (child (*conversion.document, "Arrangement"), nullptr) << c.what;
    }

    MixcraftProjectPlan none;
    none.writeMarkers = false;
    const auto conversion = convertMixcraftProject (projectOf (none));
    EXPECT_EQ (count (conversion, "mixcraft_markerliste_unbekannt"), 1);
    // Transport is written even with nothing to put in it, so a reader of the document can rely on
    // finding it.
    EXPECT_TRUE (child (*conversion.document, "Transport")->children.empty());
    EXPECT_EQ (attr (*child (*conversion.document, "Application"), "version"), "");
}

// Markers after the first go to the timeline: those that set a tempo or a metre also feed the two
// automations. Findings are gathered by code, summed and put out in alphabetical order, whatever
// order they arose in.
TEST (MixcraftConversion, laterMarkersTracksAndFindingsInCodeOrder)
{
    MixcraftProjectPlan plan;
    plan.markers = {MixcraftMarkerPlan{}, {2, 140, 4, 4, true, false, "Drop"}, {6, 120, 3, 4, false, true, ""}};
    MixcraftTrackPlan audio;
    audio.audio = true;
    audio.name = "Drums";
    MixcraftTrackPlan midi;
    // C0 80 is not valid UTF-8, so the track keeps its place but gets no name attribute, and one
    // text finding is counted.
    midi.name = std::string ("Bad \xC0\x80", 6);
    plan.tracks = {audio, midi};
    auto project = projectOf (plan);
    // The third name holds no zero byte at all.
    std::fill (project.markers[2].nameBytes.begin(), project.markers[2].nameBytes.end(), 'n');
    MixcraftClip loose;
    loose.isAudio = true;
    MixcraftClip broken;
    broken.hasTrack = true;
    broken.blockTreeBroken = true;
    // The clips are set by hand after parsing. Both loose ones lack a track and add up to one
    // finding with count 2; the broken one has a track, so only its block tree is counted.
    project.clips = {loose, broken, loose};
    const auto conversion = convertMixcraftProject (project);
    const auto& document = *conversion.document;

    const auto* structure = child (document, "Structure");
    ASSERT_EQ (structure->children.size(), 2u);
    EXPECT_EQ (attr (structure->children[0], "id"), "mixcraft_track_0");
    EXPECT_EQ (attr (structure->children[0], "name"), "Drums");
    EXPECT_EQ (attr (structure->children[0], "contentType"), "audio");
    EXPECT_EQ (attribute (structure->children[1], "name"), nullptr);
    EXPECT_EQ (attr (structure->children[1], "contentType"), "notes");

    const auto* arrangement = child (document, "Arrangement");
    ASSERT_NE (arrangement, nullptr);
    ASSERT_EQ (arrangement->children.size(), 3u);
    EXPECT_EQ (arrangement->children[0].name, "Markers");
    EXPECT_EQ (arrangement->children[1].name, "TempoAutomation");
    EXPECT_EQ (arrangement->children[2].name, "TimeSignatureAutomation");
    const auto& markers = arrangement->children[0].children;
    // The marker at beat 0 is not listed again, which leaves those at 2 and 6.
    ASSERT_EQ (markers.size(), 2u);
    EXPECT_EQ (attr (markers[0], "time"), "2");
    EXPECT_EQ (attr (markers[0], "name"), "Drop");
    EXPECT_EQ (attr (markers[1], "time"), "6");
    EXPECT_EQ (attribute (markers[1], "name"), nullptr);

    std::vector<std::pair<std::string, std::int64_t>> codes;
    for (const auto& finding : conversion.findings)
    {
        codes.push_back ({finding.code, finding.count.value_or (-1)});
        EXPECT_EQ (finding.detail, "");
    }
    // The text count of 2 joins the track name and the third marker's name, two different places
    // under one code.
    const std::vector<std::pair<std::string, std::int64_t>> expected {
        {"mixcraft_clip_blockbaum_kaputt", 1}, {"mixcraft_clip_ohne_spur", 2}, {"mixcraft_textkodierung", 2}};
    EXPECT_EQ (codes, expected);
}

TEST (MixcraftConversion, volumeAndPanOnlyWhereTheFormPlacesThem)
{
    struct Case
    {
        const char* what;
        double version;
        double volume, pan;
        bool laneInfo, envelope;
        int extraEnvelopes;
        std::string volumeText, panText;
    };
    const Case cases[] = {
        {"2.0", 2.0, 0.5, -1, true, false, 0, "0.5", "0"},
        {"2.0 centre", 2.0, 2, 0, true, false, 0, "2", "0.5"},
        {"2.0 right", 2.0, 1e-6, 1, true, false, 0, "0.000001", "1"},
        {"volume 0, pan out of range", 2.0, 0, 1.5, true, false, 0, "", ""},
        {"volume 2.5", 2.0, 2.5, 0.5, true, false, 0, "", "0.75"},
        {"2.0 without lane", 2.0, 1, 0, false, false, 0, "", ""},
        {"lane envelope", 2.0, 1, 0, true, true, 0, "", ""},
        {"1.92 no pan", 1.92, 0.25, 0.5, false, false, 0, "0.25", ""},
        {"1.8 with two envelopes", 1.8, 0.25, 0.5, false, false, 2, "0.25", ""},
        {"1.92 with three envelopes", 1.92, 0.25, 0.5, false, false, 3, "", ""},
        {"unknown form", 2.1, 0.25, 0.5, true, false, 0, "", ""},
    };
    for (const auto& c : cases)
    {
        MixcraftProjectPlan plan;
        plan.version = c.version;
        MixcraftTrackPlan track;
        track.volume = c.volume;
        track.pan = c.pan;
        track.laneInfo = c.laneInfo;
        track.envelope = c.envelope;
        plan.tracks = {track};
        // The extra tracks carry one envelope each and no lane info. Only track 0 is read below,
        // so these rows show that envelopes elsewhere in the project matter: two leave its volume
        // in place, three remove it.
        for (int i = 0; i < c.extraEnvelopes; ++i)
            plan.tracks.push_back (MixcraftTrackPlan{false, "", 1, 0, false, true});
        auto project = projectOf (plan);
        const auto values = readMixcraftChannel (project, project.tracks[0]);
        std::string volume, pan;
        for (const auto& v : values)
        {
            (v.name == "Volume" ? volume : pan) = attr (v, "value");
            // The unit must come first, as attributes are kept in order.
            EXPECT_EQ (v.attributes.front().first, "unit");
            EXPECT_EQ (attr (v, "unit"), v.name == "Volume" ? "linear" : "normalized");
        }
        EXPECT_EQ (volume, c.volumeText) << c.what;
        EXPECT_EQ (pan, c.panText) << c.what;
    }
}

// Puts the clips on a single track. Unless told otherwise the plan has one default marker, 120 at
// beat 0, which gives a tempo factor of 1 so that stored lengths and beats agree.
MixcraftProjectPlan oneTrack (std::vector<MixcraftClipPlan> clips,
                              std::vector<MixcraftMarkerPlan> markers = {MixcraftMarkerPlan{}})
{
    MixcraftProjectPlan plan;
    plan.markers = std::move (markers);
    MixcraftTrackPlan track;
    track.name = "T";
    track.clips = std::move (clips);
    plan.tracks = {track};
    return plan;
}

// Stored lengths are in beats at 120, so the factor is 120 divided by the tempo in force: 240
// gives 0.5 and 60 gives 2. An entry holds from its own beat onward, and one that sets only a
// metre is passed over, whatever tempo number it carries.
TEST (MixcraftClips, tempoFactorsAndLengthsAcrossTempoEntries)
{
    // 120 at 0, 240 from beat 4, a metre-only entry at 6, 60 from beat 8.
    MixcraftProjectPlan plan = oneTrack ({}, {MixcraftMarkerPlan{}, {4, 240, 4, 4, true, false, ""},
                                              {6, 999, 4, 4, false, true, ""}, {8, 60, 4, 4, true, false, ""}});
    const auto project = projectOf (plan);
    EXPECT_EQ (mixcraftTempoFactor (project, -1), 1.0);
    EXPECT_EQ (mixcraftTempoFactor (project, 3.99), 1.0);
    EXPECT_EQ (mixcraftTempoFactor (project, 4), 0.5);
    EXPECT_EQ (mixcraftTempoFactor (project, 7), 0.5);
    EXPECT_EQ (mixcraftTempoFactor (project, 8), 2.0);

    // Arguments are start and length. An entry exactly at the start or the end is not inside: 4 to
    // 8 touches two tempo entries and has only the metre entry at 6 within it.
    EXPECT_FALSE (mixcraftTempoChangeInside (project, 0, 4));
    EXPECT_TRUE (mixcraftTempoChangeInside (project, 0, 4.1));
    EXPECT_FALSE (mixcraftTempoChangeInside (project, 4, 4));
    EXPECT_TRUE (mixcraftTempoChangeInside (project, 7, 2));

    EXPECT_EQ (mixcraftClipBeats (project, 0, 2), 2.0);
    // 4 beats to the entry at 4, the remaining 2 stored beats at half: 1.
    EXPECT_EQ (mixcraftClipBeats (project, 0, 6), 5.0);
    // From 4: the 4 beats to 8 take 8 stored beats; 2 more at factor 2 give 4.
    EXPECT_EQ (mixcraftClipBeats (project, 4, 10), 8.0);
    EXPECT_EQ (mixcraftClipBeats (project, 1, 0), 0.0);

    // Without a usable tempo at beat 0 there is no base to count from, so factor and length are
    // empty rather than guessed as 120.
    const struct
    {
        const char* what;
        std::vector<MixcraftMarkerPlan> markers;
    } none[] = {
        {"no markers", {}},
        {"first not at 0", {{1, 120, 4, 4, true, true, ""}}},
        {"first without tempo", {{0, 120, 4, 4, false, true, ""}}},
        {"first tempo 0", {{0, 0, 4, 4, true, true, ""}}},
    };
    for (const auto& c : none)
    {
        auto s = oneTrack ({});
        s.markers = c.markers;
        s.writeMarkers = !c.markers.empty();
        const auto p = projectOf (s);
        EXPECT_FALSE (mixcraftTempoFactor (p, 0)) << c.what;
        EXPECT_FALSE (mixcraftClipBeats (p, 0, 1)) << c.what;
    }
    // A later entry of tempo 0 leaves no factor behind it.
    const auto zero = projectOf (oneTrack ({}, {MixcraftMarkerPlan{}, {2, 0, 4, 4, true, false, ""}}));
    EXPECT_FALSE (mixcraftTempoFactor (zero, 3));
    // The span from 0 to 3 crosses the bad entry at 2, so the whole length is unknown although its
    // first two beats are not.
    EXPECT_FALSE (mixcraftClipBeats (zero, 0, 3));
}

// Each row changes one thing in a clip that converts without findings, so the finding belongs to
// that change. Three outcomes are possible: no clip, a clip with its audio reference, or a clip
// alone when only the path cannot be decoded.
TEST (MixcraftClips, audioClipsBecomeClipsWithReferencesOrCountedFindings)
{
    MixcraftClipPlan sound;
    sound.audio = true;
    sound.start = 2;
    sound.length = 4;
    sound.playStart = 0.5;
    sound.audioMs = 2000;
    sound.audioTempo = 120;
    sound.path = "D:\\Loops\\Kick 1.wav";

    struct Case
    {
        const char* what;
        std::function<void (MixcraftClipPlan&, std::vector<MixcraftMarkerPlan>&)> change;
        const char* finding;
        bool clip;
        bool reference;
    };
    // The clip runs from beat 2 to 6. A tempo entry at 3 lies inside and is counted, but the audio
    // clip is kept, unlike a MIDI clip in the same place; an entry at 6 touches only the end and
    // counts nothing.
    const std::vector<Case> cases {
        {"sound", [] (auto&, auto&) {}, nullptr, true, true},
        {"form 1.4", [] (auto& c, auto&) { c.form = 1.4; }, nullptr, true, true},
        {"form 1.6", [] (auto& c, auto&) { c.form = 1.6; }, nullptr, true, true},
        {"form 1.7", [] (auto& c, auto&) { c.form = 1.7; }, "mixcraft_fassung_ungeprueft", false, false},
        {"no tempo", [] (auto&, auto& m) { m.clear(); }, "mixcraft_audio_laenge_unbekannt", false, false},
        {"length 0", [] (auto& c, auto&) { c.length = 0; }, "mixcraft_audio_laenge_unbekannt", false, false},
        {"audio length 0", [] (auto& c, auto&) { c.audioMs = 0; }, "mixcraft_audio_laenge_unbekannt", false, false},
        {"audio tempo NaN", [] (auto& c, auto&) { c.audioTempo = std::nan (""); }, "mixcraft_audio_laenge_unbekannt",
         false, false},
        {"start infinite", [] (auto& c, auto&) { c.start = INFINITY; }, "mixcraft_audio_laenge_unbekannt", false, false},
        {"across a tempo entry", [] (auto&, auto& m) { m.push_back ({3, 60, 4, 4, true, false, ""}); },
         "mixcraft_clip_ueber_tempowechsel", true, true},
        {"entry at its end", [] (auto&, auto& m) { m.push_back ({6, 60, 4, 4, true, false, ""}); }, nullptr, true,
         true},
        {"path not UTF-8", [] (auto& c, auto&) { c.path = "K\xE9" "ck.wav"; }, "mixcraft_textkodierung", true, false},
    };
    for (const auto& c : cases)
    {
        auto clip = sound;
        std::vector<MixcraftMarkerPlan> markers {MixcraftMarkerPlan{}};
        c.change (clip, markers);
        auto plan = oneTrack ({clip}, markers);
        plan.writeMarkers = !markers.empty();
        const auto project = projectOf (plan);
        std::vector<XmlNode> lanes;
        std::vector<MixcraftAudioRef> refs;
        MixcraftFindingCounts counts;
        convertMixcraftClips (project, lanes, refs, counts);
        EXPECT_EQ (lanes.size(), c.clip ? 1u : 0u) << c.what;
        EXPECT_EQ (refs.size(), c.reference ? 1u : 0u) << c.what;
        if (c.finding != nullptr)
            EXPECT_EQ (counts[c.finding], 1) << c.what;
        else
            EXPECT_TRUE (counts.empty()) << c.what;
        // Rows without a reference stop here, since refs[0] would not exist.
        if (!c.reference)
            continue;
        // Only the row "sound" pins the file name, the part after the last backslash. The label is
        // compared as a std::string because comparing two char pointers would compare addresses.
        EXPECT_EQ (refs[0].fileName, c.what == std::string ("sound") ? "Kick 1.wav" : refs[0].fileName);
        EXPECT_EQ (refs[0].lengthMs, 2000);
        EXPECT_EQ (refs[0].laneIndex, 0u);
        EXPECT_EQ (refs[0].clipIndex, 0u);
    }

    // The attributes of the sound clip, and a path without a backslash as its own file name.
    sound.path = "kick.wav";
    const auto project = projectOf (oneTrack ({sound}));
    std::vector<XmlNode> lanes;
    std::vector<MixcraftAudioRef> refs;
    MixcraftFindingCounts counts;
    convertMixcraftClips (project, lanes, refs, counts);
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (attr (lanes[0], "track"), "mixcraft_track_0");
    EXPECT_EQ (attr (lanes[0], "timeUnit"), "beats");
    const auto& clip = lanes[0].children.at (0);
    // Order matters in this comparison. The duration is the stored 4 beats at factor 1, and the
    // 2000 ms of audio at 120 beats a minute are also 4 beats, matching loopEnd.
    const std::vector<std::pair<std::string, std::string>> expected {
        {"time", "2"}, {"duration", "4"}, {"playStart", "0.5"}, {"contentTimeUnit", "beats"}, {"loopStart", "0"},
        {"loopEnd", "4"}};
    EXPECT_EQ (clip.attributes, (XmlAttributes (expected.begin(), expected.end())));
    EXPECT_EQ (refs.at (0).fileName, "kick.wav");
    EXPECT_EQ (refs.at (0).path, "kick.wav");
}

// Of four planned notes and three loose events, two notes come out. Key 200 and velocity 128 lie
// outside 0 to 127 and count as invalid, the controller and the pitch bend as events not read, and
// the note on at beat 5, which gets no note off, as a note without end.
TEST (MixcraftClips, midiClipsGiveTheirNotesAndCountWhatTheyCannotTake)
{
    MixcraftClipPlan clip;
    clip.start = 4;
    clip.length = 8;
    clip.notes = {{1, 0.5, 64, 127, 0}, {0, 1, 60, 100, 9}, {2, 1, 200, 100, 0}, {3, 1, 61, 128, 0}};
    clip.events = {{0.5, 0xB0, 7, 100}, {0.5, 0xE0, 0, 64}, {5, 0x90, 70, 90}};
    const auto project = projectOf (oneTrack ({clip}));
    std::vector<XmlNode> lanes;
    std::vector<MixcraftAudioRef> refs;
    MixcraftFindingCounts counts;
    convertMixcraftClips (project, lanes, refs, counts);
    ASSERT_EQ (lanes.size(), 1u);
    const auto& made = lanes[0].children.at (0);
    EXPECT_EQ (attr (made, "time"), "4");
    EXPECT_EQ (attr (made, "duration"), "8");
    EXPECT_EQ (attr (made, "loopEnd"), "8");
    const auto* notes = child (made, "Notes");
    ASSERT_NE (notes, nullptr);
    EXPECT_EQ (attr (*notes, "timeUnit"), "beats");
    ASSERT_EQ (notes->children.size(), 2u);
    // Ordered by start: the channel 9 note first.
    EXPECT_EQ (attr (notes->children[0], "key"), "60");
    EXPECT_EQ (attr (notes->children[0], "channel"), "9");
    EXPECT_EQ (attr (notes->children[0], "duration"), "1");
    EXPECT_EQ (attr (notes->children[1], "time"), "1");
    // Velocity is scaled by 127, so 127 becomes 1.
    EXPECT_EQ (attr (notes->children[1], "vel"), "1");
    EXPECT_EQ (counts["mixcraft_ereignis_nicht_gelesen"], 2);
    EXPECT_EQ (counts["mixcraft_note_ohne_ende"], 1);
    EXPECT_EQ (counts["mixcraft_noten_ungueltig"], 2);
    EXPECT_TRUE (refs.empty());
}

// Note offs close the oldest open note of their key. For key 60 the ons at 0 and 1 meet the offs
// at 2 and 3, giving two lengths of 2 stored beats, or 4 at the factor 2.0 passed in. Closing the
// newest first would give 2 and 6 instead.
TEST (MixcraftClips, noteOnsAndOffsPairInOrder)
{
    MixcraftClip clip;
    clip.hasTrack = true;
    // All fields not set here stay 0, so the clip's start, play start and loop start agree. Length
    // and loop end are both 2000, which is 4 beats at 120.
    Bytes header (168, 0);
    test::mixcraftwriter::putF64 (header, 0, 1.0);
    test::mixcraftwriter::putF64 (header, 16, 2000);
    test::mixcraftwriter::putF64 (header, 48, 2000);
    Bytes events;
    const auto add = [&] (double beats, std::uint8_t status, std::uint8_t key, std::uint8_t vel)
    {
        const auto e = test::mixcraftwriter::midiEvent (beats, status, key, vel);
        events.insert (events.end(), e.begin(), e.end());
    };
    add (0, 0x90, 60, 100);
    add (1, 0x90, 60, 50);
    add (2, 0x80, 60, 0);
    add (3, 0x90, 60, 0); // note on at velocity 0 closes too
    // Events are taken in the order they are stored, not by time. The off at 1 comes after the on
    // at 2 and removes it, so it does not count as a note without end either, and the last off has
    // nothing left to close.
    add (2, 0x90, 62, 80);
    add (1, 0x80, 62, 0); // before its start: removed, no note
    add (3, 0x80, 62, 0); // nothing open any more
    add (0, 0xB0, 1, 1);  // controllers only count
    clip.blocks = {{"ClhM", header}, {"CleM", events}};
    MixcraftMidiCounts counts;
    const auto made = convertMixcraftMidiClip (clip, 2.0, 1, counts);
    ASSERT_EQ (made.name, "Clip");
    const auto* notes = child (made, "Notes");
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (notes->children.size(), 2u);
    EXPECT_EQ (attr (notes->children[0], "time"), "0");
    EXPECT_EQ (attr (notes->children[0], "duration"), "4");
    EXPECT_EQ (attr (notes->children[1], "time"), "2");
    EXPECT_EQ (attr (notes->children[1], "duration"), "4");
    EXPECT_EQ (attr (notes->children[1], "vel"), formatAttributeNumber (50 / 127.0));
    // Only the controller is counted; a note off that finds no open note is not.
    EXPECT_EQ (counts.eventsNotRead, 1);
    EXPECT_EQ (counts.notesWithoutEnd, 0);
    // 4 stored beats times the factor 2.0.
    EXPECT_EQ (attr (made, "duration"), "8");

    // Refused headers: a loop that does not start at the play start, or ends before it.
    struct Refusal
    {
        const char* what;
        std::size_t at;
        double value;
    };
    const Refusal refusals[] = {{"play start off the loop", 32, 10}, {"loop end at its start", 48, 0},
                                {"form 1.1", 0, 1.1}, {"length 0", 16, 0}};
    for (const auto& r : refusals)
    {
        auto bad = clip;
        test::mixcraftwriter::putF64 (bad.blocks[0].bytes, r.at, r.value);
        MixcraftMidiCounts ignored;
        // An element with an empty name is how the converter says it refused the clip, so callers
        // must check the name before using the result.
        EXPECT_EQ (convertMixcraftMidiClip (bad, 1, 0, ignored).name, "") << r.what;
    }
}

// A MIDI clip that cannot be placed is left out and counted once. Blocks that are absent or of the
// wrong size count as an unchecked form, while bad times, a refused loop or an absent tempo count
// as an unchecked loop. Crossing a tempo entry also drops the clip, here with the entry at 2
// inside 1 to 3.
TEST (MixcraftClips, midiClipsThatCannotBePlacedAreCounted)
{
    MixcraftClipPlan sound;
    sound.start = 1;
    sound.length = 2;
    sound.events = {{0, 0xB0, 1, 1}, {1, 0xB0, 1, 2}};
    struct Case
    {
        const char* what;
        std::function<void (MixcraftClip&, std::vector<MixcraftMarkerPlan>&)> change;
        const char* finding;
    };
    // The indexes rely on the block order the parser kept: 0 is the header, 1 the events. In the
    // header, offset 8 is the start, 40 the loop start and 48 the loop end.
    const std::vector<Case> cases {
        {"only controllers", [] (auto&, auto&) {}, nullptr},
        {"no header", [] (auto& c, auto&) { c.blocks.erase (c.blocks.begin()); }, "mixcraft_fassung_ungeprueft"},
        {"short header", [] (auto& c, auto&) { c.blocks[0].bytes.resize (100); }, "mixcraft_fassung_ungeprueft"},
        {"no events", [] (auto& c, auto&) { c.blocks.erase (c.blocks.begin() + 1); }, "mixcraft_fassung_ungeprueft"},
        {"ragged events", [] (auto& c, auto&) { c.blocks[1].bytes.push_back (0); }, "mixcraft_fassung_ungeprueft"},
        {"no tempo", [] (auto&, auto& m) { m.clear(); }, "mixcraft_schleife_ungeprueft"},
        {"start NaN", [] (auto& c, auto&) { test::mixcraftwriter::putF64 (c.blocks[0].bytes, 8, std::nan ("")); },
         "mixcraft_schleife_ungeprueft"},
        {"loop end infinite",
         [] (auto& c, auto&) { test::mixcraftwriter::putF64 (c.blocks[0].bytes, 48, INFINITY); },
         "mixcraft_schleife_ungeprueft"},
        {"loop refused", [] (auto& c, auto&) { test::mixcraftwriter::putF64 (c.blocks[0].bytes, 40, 1); },
         "mixcraft_schleife_ungeprueft"},
        {"across a tempo entry", [] (auto&, auto& m) { m.push_back ({2, 60, 4, 4, true, false, ""}); },
         "mixcraft_clip_ueber_tempowechsel"},
    };
    for (const auto& c : cases)
    {
        std::vector<MixcraftMarkerPlan> markers {MixcraftMarkerPlan{}};
        // Clip changes are made on parsed blocks, marker changes on a plan. The markers are
        // therefore written and parsed in a second project and then moved over together with
        // markersRead, so the two stay in step.
        auto project = projectOf (oneTrack ({sound}));
        c.change (project.clips[0], markers);
        auto other = oneTrack ({}, markers);
        other.writeMarkers = !markers.empty();
        const auto withMarkers = projectOf (other);
        project.markers = withMarkers.markers;
        project.markersRead = withMarkers.markersRead;
        std::vector<XmlNode> lanes;
        std::vector<MixcraftAudioRef> refs;
        MixcraftFindingCounts counts;
        convertMixcraftClips (project, lanes, refs, counts);
        if (c.finding == nullptr)
        {
            ASSERT_EQ (lanes.size(), 1u) << c.what;
            // With controllers alone the clip is still made, but without a Notes element.
            EXPECT_TRUE (lanes[0].children.at (0).children.empty()) << c.what;
            EXPECT_EQ (counts["mixcraft_ereignis_nicht_gelesen"], 2) << c.what;
            continue;
        }
        EXPECT_TRUE (lanes.empty()) << c.what;
        EXPECT_EQ (counts[c.finding], 1) << c.what;
    }
}

// A track without clips gets no lane, so lane numbers and track numbers drift apart: lane 0
// belongs to track 1. The lane still names its track by the position in the file.
TEST (MixcraftClips, lanesCountOnlyTracksWithClips)
{
    MixcraftClipPlan audio;
    audio.audio = true;
    audio.path = "a.wav";
    MixcraftProjectPlan plan;
    plan.tracks = {MixcraftTrackPlan{true, "Empty"}, MixcraftTrackPlan{true, "A"}, MixcraftTrackPlan{true, "B"}};
    plan.tracks[1].clips = {audio, audio};
    plan.tracks[2].clips = {audio};
    const auto project = projectOf (plan);
    std::vector<XmlNode> lanes;
    std::vector<MixcraftAudioRef> refs;
    MixcraftFindingCounts counts;
    convertMixcraftClips (project, lanes, refs, counts);
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_EQ (attr (lanes[0], "track"), "mixcraft_track_1");
    EXPECT_EQ (attr (lanes[1], "track"), "mixcraft_track_2");
    ASSERT_EQ (refs.size(), 3u);
    // Each pair is the lane's place in the lanes list and the clip's place in that lane, which
    // starts again at 0. Using the track index instead would point one lane too far here.
    const std::pair<std::uint64_t, std::uint64_t> places[] = {{0, 0}, {0, 1}, {1, 0}};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ (std::make_pair (refs[i].laneIndex, refs[i].clipIndex), places[i]) << i;
}
} // namespace
} // namespace sarnik
