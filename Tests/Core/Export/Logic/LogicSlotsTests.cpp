// Plugin slot payloads as the Logic writer builds them: the donor image and
// stock payloads hold their stated heads, a built Audio Unit slot carries
// its codes, name and state where the reader finds them, names are never
// cut inside a character, and every refusal has its text.

#include "Core/Export/Logic/LogicSlots.h"
#include "Core/Readers/Logic/LogicDevices.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Builds the state text in which the slot builder looks for the three plugin codes, each written
// as a decimal integer.
std::string plist (std::uint32_t type, std::uint32_t subtype, std::uint32_t maker)
{
    return "<plist><dict><key>type</key><integer>" + std::to_string (type) + "</integer><key>subtype</key><integer>"
           + std::to_string (subtype) + "</integer><key>manufacturer</key><integer>" + std::to_string (maker)
           + "</integer></dict></plist>";
}

// Packs four characters with the first in the highest byte, so aumu gives 0x61756D75. The step
// through an unsigned byte keeps a character above 0x7F from spreading its sign into the other
// bytes. The text must have at least four characters.
std::uint32_t code (const char* text)
{
    return (std::uint32_t (std::uint8_t (text[0])) << 24) | (std::uint32_t (std::uint8_t (text[1])) << 16)
           | (std::uint32_t (std::uint8_t (text[2])) << 8) | std::uint8_t (text[3]);
}

TEST (LogicSlots, theDonorImageIsAProjectDataFileOfTwoSlots)
{
    const auto& image = logicTemplateSlotDonors();
    // The size follows from the layout: a 24-byte file header and two blocks of 36 header and 188
    // payload bytes, 24 + 2 * 224.
    EXPECT_EQ (image.size(), 472u);
    const auto file = readLogicBlocks (image);
    ASSERT_EQ (file.error, "");
    ASSERT_EQ (file.blocks.size(), 2u);
    EXPECT_EQ (file.headerVersion, 2511);
    for (const auto& block : file.blocks)
    {
        EXPECT_EQ (block.tag, "AuCU");
        EXPECT_EQ (block.version, 4);
        EXPECT_EQ (block.groupId, 14u);
        EXPECT_EQ (block.objectId, 36u);
        EXPECT_EQ (block.rowIndex, 2u);
        EXPECT_EQ (block.payload.size(), 188u);
    }
    EXPECT_EQ (file.blocks[0].refId, 101u);
    // Byte 151 differs between the two donors. The slot test below builds its instrument from
    // block 0 and its effects from block 1, so their order in the image matters.
    EXPECT_EQ (file.blocks[0].payload[151], 8);
    EXPECT_EQ (file.blocks[1].payload[151], 0);
}

// Builds a slot, checks the raw offsets and then lets the plugin reader decode it, so that writer
// and reader are held to the same layout.
TEST (LogicSlots, aBuiltAudioUnitSlotReadsBackAsItsDevice)
{
    const auto donors = readLogicBlocks (logicTemplateSlotDonors());
    const auto state = plist (code ("aumu"), code ("Vita"), code ("Tyte"));
    LogicBytes payload;
    std::string error;
    ASSERT_TRUE (buildLogicAuDonorPayload (donors.blocks[0].payload, "Vital Synthesizer", state, payload, error));
    // Rounds up to a multiple of four that is always above the state's size, leaving one to four
    // bytes of filling: 200 and 203 both give 204.
    const auto length = (state.size() + 4) & ~std::size_t (3);
    // The padded state begins at byte 172 and 16 bytes follow it, which together make the 188
    // bytes beyond its length.
    ASSERT_EQ (payload.size(), 188 + length);
    EXPECT_EQ (leU32At (payload, 152), length);
    EXPECT_EQ (std::string (payload.begin() + 172, payload.begin() + 172 + (std::ptrdiff_t) state.size()), state);
    // The name field has 12 bytes, the last of them a zero, so 11 bytes of the name remain.
    EXPECT_EQ (std::string (payload.begin() + 120, payload.begin() + 132), std::string ("Vital Synth") + '\0');
    // The type code is stored with its lowest byte first, so aumu appears backwards.
    EXPECT_EQ (std::string (payload.begin() + 136, payload.begin() + 140), "umua");

    LogicBlock block;
    block.tag = "AuCU";
    block.rowIndex = 0;
    block.payload = payload;
    std::vector<ProjectDevice> devices;
    readLogicPluginDevice ({ block }, devices);
    ASSERT_EQ (devices.size(), 1u);
    EXPECT_EQ (devices[0].pluginId, "au:aumu:Vita:Tyte");
    EXPECT_EQ (devices[0].name, "Vital Synth");
    EXPECT_EQ (devices[0].role, std::optional<std::string> ("instrument"));

    // A name whose twelfth byte lies inside a character keeps only whole characters.
    ASSERT_TRUE (buildLogicAuDonorPayload (donors.blocks[0].payload, "Synth K\xC3\xB6ln\xC3\xA9", state, payload, error));
    // Emptied so that the size check below counts only the device of the second read.
    devices.clear();
    block.payload = payload;
    readLogicPluginDevice ({ block }, devices);
    ASSERT_EQ (devices.size(), 1u);
    // The kept part is 11 bytes long, as its umlaut takes two. The last character would need bytes
    // 12 and 13 and is dropped whole.
    EXPECT_EQ (devices[0].name, "Synth K\xC3\xB6ln");
}

TEST (LogicSlots, refusalsHaveTheirTexts)
{
    const auto donors = readLogicBlocks (logicTemplateSlotDonors());
    const auto& donor = donors.blocks[0].payload;
    // One byte less than the donor has, 187 instead of 188, to test the limit right at its edge.
    const LogicBytes shortDonor (donor.begin(), donor.end() - 1);
    const auto good = plist (1, 2, 3);
    struct Case
    {
        const LogicBytes* donor;
        std::string name, text, error;
    };
    // The first case also has an empty name but expects the donor's text, which fixes the order of
    // the checks. The last turns the manufacturer's 3 into -3: a negative number does not count as
    // a code.
    const std::vector<Case> cases {
        { &shortDonor, "", good, "Donor payload is too short" },
        { &donor, "", good, "Plugin name is empty" },
        { &donor, "Fx", "<key>type</key><integer>1</integer>", "Audio Unit plist is missing plugin codes" },
        { &donor, "Fx", plist (1, 2, 3).replace (plist (1, 2, 3).rfind ("3</integer>"), 1, "-3"),
          "Audio Unit plist is missing plugin codes" },
    };
    for (const auto& c : cases)
    {
        // Filled with five bytes beforehand, so the check for an empty payload proves that a
        // refusal clears what the caller passed in.
        LogicBytes payload (5, 1);
        std::string error;
        EXPECT_FALSE (buildLogicAuDonorPayload (*c.donor, c.name, c.text, payload, error)) << c.error;
        EXPECT_EQ (error, c.error);
        EXPECT_TRUE (payload.empty());
    }
    LogicBytes payload;
    std::string error;
    // The state may hold other bytes ahead of the plist. They are kept, so the stored length
    // includes the ten characters.
    ASSERT_TRUE (buildLogicAuDonorPayload (donor, "Fx", std::string (10, 'x') + good, payload, error));
    EXPECT_EQ (leU32At (payload, 152), (good.size() + 10 + 4) & ~std::size_t (3));
}

TEST (LogicSlots, slotBlocksCarryTheirStripAndNumbers)
{
    auto donors = readLogicTemplateBlocks (logicTemplateSlotDonors());
    LogicTemplateBlock strip;
    strip.tag = "OCuA";
    strip.header.assign (36, 0);
    // Gives bytes 12 to 15 the distinct values 0x4C to 0x4F, so the check below can tell that they
    // were copied from the strip into the slot.
    for (std::size_t i = 12; i < 16; ++i)
        strip.header[i] = std::uint8_t (0x40 + i);
    const auto instrument = makeLogicInstrumentSlot (donors.blocks[0], strip, LogicBytes (200, 0), 3);
    EXPECT_EQ (instrument.tag, "UCuA");
    EXPECT_EQ (LogicBytes (instrument.header.begin() + 12, instrument.header.begin() + 16),
               (LogicBytes { 0x4C, 0x4D, 0x4E, 0x4F }));
    // The slot ends in a 16-byte tail, and its last byte is the number given as the final
    // argument.
    EXPECT_EQ (LogicBytes (instrument.payload.end() - 16, instrument.payload.end()),
               (LogicBytes { 0xDA, 0xB0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3 }));
    const auto effect = makeLogicEffectSlot (donors.blocks[1], strip, LogicBytes (200, 0), 3, 1);
    EXPECT_EQ (effect.header[18], 3);
    EXPECT_EQ (effect.payload[6], 1);
    // In a payload of 200 bytes the 16-byte tail starts at 184. Its second byte is 0xB1 here,
    // against 0xB0 for the instrument.
    EXPECT_EQ (effect.payload[184 + 1], 0xB1);
    // Byte 6 lies two below the third argument in both calls: 3 gave 1 and 2 gives 0.
    EXPECT_EQ (makeLogicEffectSlot (donors.blocks[1], strip, LogicBytes (200, 0), 2, 1).payload[6], 0);

    for (const auto& [key, size, name] : { std::tuple ("es2", 1608u, "ES2"), std::tuple ("retrosynth", 3836u, "Retro Synth") })
    {
        const auto* stock = logicStockSlotPayload (key);
        ASSERT_NE (stock, nullptr) << key;
        EXPECT_EQ (stock->size(), size);
        // Stock payloads keep the layout of a built slot: ES2 must store a length of 1420, which
        // with 188 makes 1608.
        EXPECT_EQ (leU32At (*stock, 152) + 188, size);
        // The name is read up to its first zero byte, so this also checks that the field is
        // terminated.
        EXPECT_EQ (std::string ((const char*) stock->data() + 120), name);
        EXPECT_EQ (std::string (stock->begin() + 132, stock->begin() + 136), "GAME");
    }
    // Keys are matched with their case, and an unknown key gives a null pointer, so callers have
    // to test the result.
    EXPECT_EQ (logicStockSlotPayload ("ES2"), nullptr);
}
} // namespace
} // namespace sarnik
