// MIDI and audio regions written into a small base from a small region
// template: the written ProjectData walks cleanly to its end with the objects
// each region needs, and the Logic reader finds the regions, their notes,
// names, positions and files again.

#include "Core/Export/Logic/LogicAudioRegions.h"
#include "Core/Export/Logic/LogicMidiRegions.h"
#include "Core/Readers/Logic/LogicConversion.h"
#include "Core/Readers/Logic/LogicSong.h"

#include "Support/LogicProjectBytes.h"

#include <gtest/gtest.h>

#include <map>

namespace sarnik
{
namespace
{
using namespace test::logic;

// Each row names its object as the number times 65536: 0x580000 is 88 for Keys and 0x5C0000 is 92
// for Loops, while 0x500000 is 80, which has no track object here. The sequence and the event list
// share number 4 and form the arrangement, which starts without regions.
std::vector<Block> baseBlocks()
{
    return {
        { "Song", 0, 0, Bytes (1100, 0) },
        { "Envi", 0, 88, trackObject ("Keys", 1, linkOf (40)) },
        { "Envi", 0, 92, trackObject ("Loops", 2, linkOf (80)) },
        { "AuCO", 0, 0, linkedStrip (0x29, 0xF5, linkOf (40)) },
        { "AuCO", 0, 0, linkedStrip (0xAB, 0xF7, linkOf (80)) },
        { "Trak", 0, 4, arrangementRow (0x580000) },
        { "Trak", 0, 4, arrangementRow (0x500000) },
        { "Trak", 0, 4, arrangementRow (0x5C0000) },
        { "MSeq", 0, 4, arrangementSequence() },
        { "EvSq", 0, 4, withEnd ({}) },
        { "SngO", 0, 0, Bytes (8, 0) },
    };
}

LogicTemplateBlocks templateOf (const std::vector<Block>& blocks)
{
    auto read = readLogicTemplateBlocks (fileOf (blocks));
    EXPECT_EQ (read.error, "");
    return read;
}

/** An independent walk of the file: block headers and lengths only. */
std::map<std::string, int> countBlocks (const Bytes& bytes, bool& endsExactly)
{
    std::map<std::string, int> counts;
    // Blocks start after a 24-byte file header. Each has a 36-byte header with its tag reversed in
    // the first four bytes and its payload length as eight little-endian bytes at offset 28, hence
    // the loop from the highest byte down.
    std::size_t at = 24;
    while (at + 36 <= bytes.size())
    {
        const std::string tag { char (bytes[at + 3]), char (bytes[at + 2]), char (bytes[at + 1]), char (bytes[at]) };
        std::uint64_t length = 0;
        for (int i = 7; i >= 0; --i)
            length = (length << 8) | bytes[at + 28 + (std::size_t) i];
        ++counts[tag];
        at += 36 + (std::size_t) length;
    }
    // A length that runs past the end leaves the position beyond the size, and leftover bytes too
    // few for a header leave it short; both give false.
    endsExactly = at == bytes.size();
    return counts;
}

// The file facts agree with each other: 88200 frames at 44100 are 2 seconds, and 88200 * 2
// channels * 3 bytes plus a 44-byte WAV header are 529244 bytes. The source range is in seconds
// and start and end are in beats, so the default region lies well inside its file.
LogicAudioRegion audioRegion (const std::string& fileName, double start, double end, bool muted = false)
{
    LogicAudioRegion region;
    region.trackNumber = 1;
    region.start = start;
    region.end = end;
    region.sampleStart = 0.5;
    region.sampleEnd = 1.5;
    region.fileName = fileName;
    region.container = "WAV";
    region.sampleRate = 44100;
    region.channels = 2;
    region.bitsPerSample = 24;
    region.lengthInSamples = 88200;
    region.fileSize = 529244;
    region.muted = muted;
    return region;
}

TEST (LogicRegions, writtenRegionsComeBackThroughTheReader)
{
    auto base = templateOf (baseBlocks());
    const auto regionTemplate = templateOf (regionTemplateBlocks());

    LogicMidiRegion verse;
    verse.name = "Verse";
    verse.trackNumber = 1;
    verse.startTick = 3840;
    // Each note is offset, key, velocity and length. They are out of order, and the one with
    // velocity 0 is not written, so three notes come back, sorted.
    verse.notes = { { 960, 64, 100, 480 }, { 0, 60, 90, 960 }, { 960, 67, 80, 480 }, { 0, 61, 0, 100 } };
    LogicMidiRegion free;
    free.trackNumber = 1;
    // The note ends one tick past four beats of 960. Regions without a set length come back in
    // whole bars of 3840 ticks, so this one is read as 8 beats, while Verse, whose last note ends
    // at 1440, is read as 4.
    free.notes = { { 0, 48, 100, 3841 } };
    std::string detail;
    std::int32_t leftOut = 0;
    ASSERT_TRUE (writeLogicMidiRegions (base, regionTemplate, { verse, free }, detail, leftOut)) << detail;
    EXPECT_EQ (leftOut, 0);

    LogicExportPlan plan;
    plan.audioRegions = { audioRegion ("drums.final.wav", 0, 4), audioRegion ("EVAW.wav", 8, 12, true),
                          audioRegion ("late.wav", 16, 20) };
    // The file lasts 2 seconds, so a source end of 2.5 lies outside it. This region alone is left
    // out and reported, and the other two are still written.
    plan.audioRegions[2].sampleEnd = 2.5;
    LogicExportResult result;
    writeLogicAudioRegions (base, regionTemplate, plan, result);
    EXPECT_EQ (result.audioRegionsWritten, 2);
    ASSERT_EQ (result.omissions.size(), 1u);
    EXPECT_EQ (result.omissions[0].reason, "Logic export: this audio section could not be written");

    const auto bytes = writeLogicProjectData (base);
    bool endsExactly = false;
    auto counts = countBlocks (bytes, endsExactly);
    EXPECT_TRUE (endsExactly);
    // Against the base, the two MIDI regions account for two more MSeq and two more Trak blocks,
    // and the two audio regions for the AuFl and AuRg blocks.
    EXPECT_EQ (counts["AuFl"], 2);
    EXPECT_EQ (counts["AuRg"], 2);
    EXPECT_EQ (counts["MSeq"], 3);
    EXPECT_EQ (counts["Trak"], 5);

    const auto parsed = parseLogicProjectData (bytes);
    ASSERT_EQ (parsed.error, "");
    std::vector<std::string> looked;
    // The callback turns a file name into a path and records what it was asked for, which shows
    // that the region left out has left no file name behind in the written data.
    const auto conversion = convertLogicProject (parsed.song, "Logic Pro", [&] (const std::string& name)
                                                 {
                                                     looked.push_back (name);
                                                     return "/audio/" + name;
                                                 });
    EXPECT_EQ (looked, (std::vector<std::string> { "drums.final.wav", "EVAW.wav" }));
    const auto* lanes = findElement (*conversion.document, "Lanes");
    ASSERT_NE (lanes, nullptr);
    ASSERT_EQ (lanes->children.size(), 2u);
    const auto& keys = lanes->children[0];
    EXPECT_EQ (*findAttribute (keys, "track"), "logic_track_88");
    ASSERT_EQ (keys.children.size(), 2u);
    // Clips are read back by time, so the region written second comes first. It was given no name
    // and is read as "Inst 1".
    const auto& first = keys.children[0];
    EXPECT_EQ (*findAttribute (first, "time"), "0");
    EXPECT_EQ (*findAttribute (first, "duration"), "8");
    EXPECT_EQ (*findAttribute (first, "name"), "Inst 1");
    const auto& second = keys.children[1];
    EXPECT_EQ (*findAttribute (second, "time"), "4");
    EXPECT_EQ (*findAttribute (second, "name"), "Verse");
    EXPECT_EQ (*findAttribute (second, "duration"), "4");
    const auto& notes = second.children.at (0).children;
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (*findAttribute (notes[0], "key"), "60");
    EXPECT_EQ (*findAttribute (notes[1], "key"), "64");
    EXPECT_EQ (*findAttribute (notes[2], "key"), "67");
    // Note times count from the start of the clip: 960 ticks are beat 1 and 480 ticks are half a
    // beat.
    EXPECT_EQ (*findAttribute (notes[1], "time"), "1");
    EXPECT_EQ (*findAttribute (notes[1], "duration"), "0.5");

    const auto& loops = lanes->children[1];
    EXPECT_EQ (*findAttribute (loops, "track"), "logic_track_92");
    ASSERT_EQ (loops.children.size(), 2u);
    EXPECT_EQ (*findAttribute (loops.children[0], "name"), "drums.final");
    EXPECT_EQ (*findAttribute (loops.children[0], "playStart"), "0.5");
    // The attribute is present only on the muted region; the absence of it means the clip plays.
    EXPECT_EQ (findAttribute (loops.children[0], "enable"), nullptr);
    EXPECT_EQ (*findAttribute (loops.children[1], "time"), "8");
    EXPECT_EQ (*findAttribute (loops.children[1], "name"), "EVAW");
    EXPECT_EQ (*findAttribute (loops.children[1], "enable"), "false");
    const auto* file = findElement (loops.children[1], "File");
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (*findAttribute (*file, "path"), "/audio/EVAW.wav");
    const auto* audio = findElement (loops.children[1], "Audio");
    EXPECT_EQ (*findAttribute (*audio, "sampleRate"), "44100");
    EXPECT_EQ (*findAttribute (*audio, "channels"), "2");
}

TEST (LogicRegions, noteEventsAreSortedAndClosed)
{
    // Key 128, velocity 0 and length 0 each drop a note, so three of the six remain. Each takes 32
    // bytes with its key at offset 12, and a 16-byte end follows, which makes 112 bytes in all.
    const auto events = encodeLogicNoteEvents ({ { 960, 60, 100, 10 }, { 0, 61, 100, 10 }, { 960, 62, 100, 10 },
                                                 { 0, 128, 100, 10 }, { 0, 60, 0, 10 }, { 0, 60, 100, 0 } });
    ASSERT_EQ (events.size(), 3u * 32u + 16u);
    EXPECT_EQ (events[12], 61);
    EXPECT_EQ (events[32 + 12], 60);
    EXPECT_EQ (events[64 + 12], 62);
    EXPECT_EQ (events[15], 0x01);
    // Byte 15 is 0x81 on the last note and 0x01 on the first, so it depends on a note's final
    // place and can be set only after sorting and dropping. The end event then starts at 96, and
    // an empty list still has one.
    EXPECT_EQ (events[64 + 15], 0x81);
    EXPECT_EQ (events[96], 0xF1);
    EXPECT_EQ (encodeLogicNoteEvents ({}).size(), 16u);
    // Notes already clean and in order give the same events as when they must be sorted and sifted.
    const std::vector<LogicNote> clean { { 0, 61, 100, 10 }, { 960, 60, 100, 10 }, { 960, 62, 100, 10 } };
    EXPECT_EQ (encodeLogicNoteEvents (clean), events);
}

TEST (LogicRegions, midiRegionsSkipObjectNumbersInUseAndRefuseWhatCannotBeWritten)
{
    auto blocks = baseBlocks();
    // A block of another kind already uses number 288, so the new region has to take 292. Numbers
    // are taken across all kinds of block, not only sequences.
    blocks.insert (blocks.begin() + 1, { "Styl", 0, 288, Bytes (8, 0) });
    auto base = templateOf (blocks);
    const auto regionTemplate = templateOf (regionTemplateBlocks());
    LogicMidiRegion region;
    region.trackNumber = 1;
    region.notes = { { 0, 60, 100, 960 } };
    std::string detail;
    std::int32_t leftOut = 0;
    ASSERT_TRUE (writeLogicMidiRegions (base, regionTemplate, { region }, detail, leftOut));
    const auto flat = flattenLogicBlocks (base);
    std::vector<std::uint32_t> regionKeys;
    for (const auto& block : flat)
        if (block.tag == "qeSM" && objectKey (block) != 0x40000)
            regionKeys.push_back (objectKey (block));
    EXPECT_EQ (regionKeys, (std::vector<std::uint32_t> { 292u * 65536u }));

    struct Case
    {
        std::int32_t track;
        std::int32_t start;
        const char* detail;
    };
    // Ordinals count from 1 and the base has one instrument strip, so 0 and 2 are both outside;
    // the strip of Loops does not count. A start of -34560 ticks is nine bars of 3840 before zero.
    for (const auto& c : std::vector<Case> { { 0, 0, "MIDI region instrument ordinal is out of range" },
                                             { 2, 0, "MIDI region instrument ordinal is out of range" },
                                             { 1, -34560, "MIDI region position is out of range" } })
    {
        auto again = templateOf (baseBlocks());
        const auto before = writeLogicProjectData (again);
        region.trackNumber = c.track;
        region.startTick = c.start;
        EXPECT_FALSE (writeLogicMidiRegions (again, regionTemplate, { region }, detail, leftOut));
        EXPECT_EQ (detail, c.detail);
        // A refused call must leave the base byte for byte as it was, so a caller can go on with
        // it.
        EXPECT_EQ (writeLogicProjectData (again), before);
    }
    auto noPrototype = regionTemplateBlocks();
    noPrototype.erase (noPrototype.begin() + 1);
    // The track and start are set back to good values so that only the missing prototype block can
    // cause the refusal.
    region.trackNumber = 1;
    region.startTick = 0;
    EXPECT_FALSE (writeLogicMidiRegions (base, templateOf (noPrototype), { region }, detail, leftOut));
    EXPECT_EQ (detail, "MIDI region prototype is incomplete");
}

TEST (LogicRegions, audioRegionChecksAndReasons)
{
    struct Case
    {
        const char* what;
        LogicAudioRegion region;
        double rate;
        std::string reason;
    };
    // Each case is the good region with a change aimed at one check, so the reason returned points
    // to that check.
    auto with = [] (auto change)
    {
        auto region = audioRegion ("a.wav", 0, 4);
        change (region);
        return region;
    };
    // In the 96 kHz case the length and the project rate change along with the file, so neither
    // the file's end nor a rate mismatch can be the reason. The late start is 4473888.3 * 960 =
    // 4294932768 ticks, which is just below 2^32 and already refused.
    const std::vector<Case> cases {
        { "plain", audioRegion ("a.wav", 0, 4), 44100, "" },
        { "nan", with ([] (auto& r) { r.start = std::nan (""); }), 44100, "audio region has a non-finite time" },
        { "empty range", with ([] (auto& r) { r.end = 0; }), 44100, "audio region has an invalid range" },
        { "flac", with ([] (auto& r) { r.container = ".flac"; }), 44100, "audio container is unsupported" },
        { "no size", with ([] (auto& r) { r.fileSize = 0; }), 44100, "audio file information is incomplete" },
        { "other rate", audioRegion ("a.wav", 0, 4), 48000, "audio file sample rate differs from the project rate" },
        { "beyond the file", with ([] (auto& r) { r.sampleEnd = 2.1; }), 44100, "audio region exceeds the source file" },
        { "96 kHz", with ([] (auto& r) { r.sampleRate = 96000; r.lengthInSamples = 192000; }), 96000,
          "project sample rate is unsupported" },
        { "too late", with ([] (auto& r) { r.start = 4473888.3; r.end = 4473890; }), 44100,
          "audio region time is out of range" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (checkLogicAudioRegion (c.region, c.rate), c.reason) << c.what;
    // Both kinds of slash end a folder, and only the last extension is removed. A dot at the very
    // start does not begin an extension, so ".hidden" stays whole.
    EXPECT_EQ (logicAudioRegionName ("a/b\\take.2.wav"), "take.2");
    EXPECT_EQ (logicAudioRegionName ("take"), "take");
    EXPECT_EQ (logicAudioRegionName (".hidden"), ".hidden");
    EXPECT_EQ (logicAudioReasonText ("audio container is unsupported"), "this audio format cannot be read");
}
} // namespace
} // namespace sarnik
