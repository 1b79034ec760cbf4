// The Logic writer's working form and template objects: names are made safe
// without cutting a character, flat blocks restore to the same blocks, free
// strips and linked track objects count towards the track limits, and volume
// and pan land in the strip of the right track, limited at the fader top.

#include "Core/Export/Logic/LogicTemplateObjects.h"
#include "Core/Readers/Logic/LogicPayloads.h"

#include "Support/LogicProjectBytes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::logic;

// A name that ends up empty becomes "Track". A control character is dropped, while a byte that is
// not part of a complete UTF-8 character becomes an underscore, so the two bytes of a cut-off
// three-byte character give two of them. The limit is 48 bytes, not characters: 47 letters and a
// two-byte character make 49, so that character goes as a whole and 47 bytes remain.
TEST (LogicTrackName, namesAreMadeSafeAndCutAtACharacter)
{
    struct Case
    {
        std::string in, out;
    };
    const std::string sixty (60, 'a');
    const std::string forty7 (47, 'b');
    const std::vector<Case> cases {
        { "Bass\tLine\n", "BassLine" },
        { "\xFF", "_" },
        { "A\xC3", "A_" },
        { "\xE2\x82", "__" },
        { sixty, std::string (48, 'a') },
        { "\x01\x02\x7F", "Track" },
        { "", "Track" },
        { forty7 + "\xC3\xA9", forty7 },
        { forty7 + "x\xC3\xA9", forty7 + "x" },
        { "K\xC3\xB6ln \xF0\x9F\x8E\xB5", "K\xC3\xB6ln \xF0\x9F\x8E\xB5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (logicTrackName (c.in), c.out) << testing::PrintToString (c.in);
}

// The tag is given as it is stored, with its letters reversed. The key goes to byte 8 of the
// 36-byte header, where objectKey finds it again.
LogicTemplateBlock block (const std::string& storedTag, std::uint32_t key, Bytes payload)
{
    LogicTemplateBlock result;
    result.tag = storedTag;
    result.header.assign (36, 0);
    put32 (result.header, 8, key);
    result.payload = std::move (payload);
    return result;
}

// Consecutive bytes from the seed: seeds 1 and 40 give 1 to 16 and 40 to 55, so the two
// identifiers share no byte and neither can pass for the all-zero one of a free strip.
Bytes link (std::uint8_t seed)
{
    Bytes bytes (16, 0);
    for (std::size_t i = 0; i < 16; ++i)
        bytes[i] = std::uint8_t (seed + i);
    return bytes;
}

/** A channel strip carrying the link identifier where the stored strip has it
    (payload 153) and as its last 16 bytes, where an enlarged strip keeps it. */
Bytes strip (std::uint8_t a, std::uint8_t b, const Bytes& identifier, std::size_t extra = 0)
{
    // 169 is 153 + 16, so without extra bytes both copies fall on the same place. With 30 extra
    // bytes they lie apart, at 153 and at 183.
    Bytes payload (169 + extra, 0);
    payload[76] = a;
    payload[77] = b;
    std::copy (identifier.begin(), identifier.end(), payload.begin() + 153);
    std::copy (identifier.begin(), identifier.end(), payload.end() - 16);
    return payload;
}

/** A track object whose link identifier sits at E + 447 of its payload. */
Bytes trackObject (const std::string& name, const Bytes& identifier)
{
    Bytes payload (160, 0);
    // The identifier moves with the name, whose length counts as even: "Audio 1" has 7 bytes and
    // puts it at 447 + 7 + 1 = 455, "Inst 1" has 6 and puts it at 453. The payload ends right
    // behind it.
    put16 (payload, 158, (std::uint32_t) name.size());
    putText (payload, 160, name);
    const auto at = 447 + name.size() + name.size() % 2;
    payload.resize (at + 16, 0);
    std::copy (identifier.begin(), identifier.end(), payload.begin() + (std::ptrdiff_t) at);
    return payload;
}

// The tests address these blocks by position: 0 and 1 are the track objects, 2 and 3 their audio
// and instrument strips, 4 and 5 free audio strips, 6 a free instrument strip. Block 7 has the
// audio bytes but one byte too many to count as free. Moving a block changes the expected numbers
// below.
LogicTemplateBlocks smallTemplate()
{
    LogicTemplateBlocks blocks;
    blocks.header.assign (24, 0);
    const Bytes none (16, 0);
    blocks.blocks = {
        block ("ivnE", 0x5C0000, trackObject ("Audio 1", link (1))),
        block ("ivnE", 0x580000, trackObject ("Inst 1", link (40))),
        block ("OCuA", 0, strip (0xAB, 0xF7, link (1))),
        block ("OCuA", 0, strip (0x29, 0xF5, link (40), 30)),
        block ("OCuA", 0, strip (0xAB, 0xF7, none)),
        block ("OCuA", 0, strip (0xAB, 0xF7, none)),
        block ("OCuA", 0, strip (0x29, 0xF5, none, 1)),
        block ("OCuA", 0, strip (0xAB, 0xF7, none, 1)),
    };
    return blocks;
}

TEST (LogicTemplateObjects, flatBlocksRestoreToTheSameBlocks)
{
    auto blocks = smallTemplate();
    // A flat block holds header and payload in one run of bytes, so a payload offset moves up by
    // 36 in it.
    const auto flat = flattenLogicBlocks (blocks);
    ASSERT_EQ (flat.size(), blocks.blocks.size());
    EXPECT_EQ (flat[0].bytes.size(), 36 + blocks.blocks[0].payload.size());
    EXPECT_EQ (objectKey (flat[0]), 0x5C0000u);
    // The written file is compared, which covers headers, payloads and block order at once.
    const auto before = writeLogicProjectData (blocks);
    restoreLogicBlocks (blocks, flat);
    EXPECT_EQ (writeLogicProjectData (blocks), before);
}

TEST (LogicTemplateObjects, freeStripsAndLinkedObjectsCountTowardsTheLimits)
{
    const auto blocks = smallTemplate();
    const auto flat = flattenLogicBlocks (blocks);
    // Here size decides as well as kind: block 7 differs from block 4 by one extra byte and is not
    // free, while the free instrument strip in block 6 does carry that byte.
    EXPECT_TRUE (isFreeAudioChannelStrip (flat[4]));
    EXPECT_FALSE (isFreeAudioChannelStrip (flat[7]));
    EXPECT_TRUE (isFreeInstrumentChannelStrip (flat[6]));
    EXPECT_TRUE (isLogicAudioChannelStrip (flat, 0));
    EXPECT_FALSE (isLogicAudioChannelStrip (flat, 1));
    // Two free audio strips and one audio track; one free instrument strip and one instrument track.
    EXPECT_EQ (logicAudioTrackCapacity (blocks), 3);
    EXPECT_EQ (logicInstrumentTrackCapacity (blocks), 2);
    EXPECT_EQ (logicInstrumentTrackCapacity (LogicTemplateBlocks {}), 0);
    // The results are positions in the block list. Strips with an all-zero link stay out, so one
    // linked strip of each kind is left.
    EXPECT_EQ (listLogicChannelStrips (blocks, false), (std::vector<std::size_t> { 2 }));
    EXPECT_EQ (listLogicChannelStrips (blocks, true), (std::vector<std::size_t> { 3 }));
}

// A mix entry names the kind (true for instrument), the track's number within that kind counted
// from 1, and an optional volume and pan. Entry { false, 1 } therefore reaches block 2 through its
// link.
TEST (LogicTemplateObjects, volumeAndPanLandInTheTracksStrip)
{
    struct Case
    {
        std::optional<double> volume, pan;
        std::uint32_t fader;
        std::uint8_t panByte;
        bool limited;
    };
    // 16777216 is 2 to the 24th, so the fader's step is the top byte of its 32-bit field: 1.0
    // gives 90, and 2.0, about 6.02 dB as a gain, is limited to 127. Pan fits 128 steps, 0.75
    // giving 96, with 127 as the highest byte. Without a volume the strip keeps its zero.
    const std::vector<Case> cases {
        { 1.0, 0.5, 90u * 16777216u, 64, false },
        { 2.0, 0.25, 127u * 16777216u, 32, true },
        { -1.0, 0.75, 0, 96, false },
        { std::nullopt, 1.2, 0, 127, false },
        { std::nullopt, -0.1, 0, 0, false },
    };
    for (const auto& c : cases)
    {
        auto blocks = smallTemplate();
        const auto limited = applyLogicTrackMix (blocks, { { false, 1, c.volume, c.pan } });
        const auto& payload = blocks.blocks[2].payload;
        EXPECT_EQ (leU32At (payload, 116), c.fader);
        EXPECT_EQ (payload[85], std::uint8_t (c.fader >> 24));
        EXPECT_EQ (payload[89], c.panByte);
        EXPECT_EQ (limited.size(), c.limited ? 1u : 0u);
        // One pan step is 1/128, about 0.008, so the tolerance covers the rounding and the missing
        // step at the far right.
        EXPECT_NEAR (logicPanFromByte (payload[89]), std::clamp (c.pan.value_or (0), 0.0, 1.0), 0.01);
    }
    auto blocks = smallTemplate();
    // There is no second audio track and no instrument track 0. Both entries ask for 4.0, which
    // would be reported as limited if it reached a strip, so the empty result and the equal
    // payloads show that nothing matched.
    const auto before = blocks.blocks;
    EXPECT_TRUE (applyLogicTrackMix (blocks, { { false, 2, 4.0, 0.0 }, { true, 0, 4.0, 0.0 } }).empty());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (blocks.blocks[i].payload, before[i].payload);

    // The plan holds a pointer to the track, so the track has to outlive it. As the first
    // instrument track it lands in block 3, and the limit is reported under the track's name.
    ExportTrack loud;
    loud.name = "Loud";
    loud.volume = 3.0;
    LogicExportPlan plan;
    plan.instrumentTracks = { &loud };
    LogicExportResult result;
    writeLogicTrackMix (blocks, plan, result);
    ASSERT_EQ (result.omissions.size(), 1u);
    EXPECT_EQ (result.omissions[0].item, "Loud");
    EXPECT_EQ (result.omissions[0].reason, "Volume above +6 dB was limited to +6 dB");
    EXPECT_EQ (leU32At (blocks.blocks[3].payload, 116), 127u * 16777216u);
}
} // namespace
} // namespace sarnik
