// The simplified C64: what the banking shows, the KERNAL stub, the
// sound-chip capture and its further chips, the counted reads, the CIA
// timers and the raster interrupt as elapsed cycles move them, the chips'
// next-event estimates, and the memory hash.

#include "Core/Readers/Retro/Sid/C64Machine.h"

#include <gtest/gtest.h>

#include <memory>

namespace sarnik
{
namespace
{
std::unique_ptr<C64Machine> machineWithPort (std::uint8_t port)
{
    auto machine = std::make_unique<C64Machine>();
    machine->write (1, port);
    return machine;
}

TEST (C64Machine, theProcessorPortChoosesRomIoOrRam)
{
    const struct
    {
        std::uint8_t port;
        std::uint16_t address;
        std::uint8_t expected;
        std::uint64_t romReads;
    } cases[] = {
        { 0x37, 0xFFFE, 0x48, 0 }, // the stub's IRQ vector
        { 0x37, 0xE000, 0x5A, 1 }, // ROM outside the stub: the RAM beneath, counted
        { 0x37, 0xA000, 0x5A, 1 }, // BASIC
        { 0x36, 0xA000, 0x5A, 0 }, // BASIC gone, KERNAL still there
        { 0x36, 0xFFFE, 0x48, 0 },
        { 0x35, 0xFFFE, 0x5A, 0 }, // all RAM above
        { 0x35, 0xE000, 0x5A, 0 },
    };
    for (const auto& c : cases)
    {
        auto machine = machineWithPort (c.port);
        machine->memory[c.address] = 0x5A;
        EXPECT_EQ (machine->read (c.address), c.expected) << (int) c.port << " " << c.address;
        EXPECT_EQ (machine->romReads, c.romReads) << (int) c.port << " " << c.address;
        EXPECT_EQ (machine->peek (c.address), c.expected) << "peek " << (int) c.port << " " << c.address;
    }
    auto machine = machineWithPort (0x37);
    EXPECT_FALSE (machine->cannotExecute (0xEA31));
    EXPECT_TRUE (machine->cannotExecute (0xE000));
    EXPECT_TRUE (machine->cannotExecute (0xA000));
    EXPECT_TRUE (machine->cannotExecute (0xD000));
    EXPECT_FALSE (machine->cannotExecute (0xC000));
    machine->write (1, 0x34);
    EXPECT_FALSE (machine->cannotExecute (0xD000));
    EXPECT_FALSE (machine->cannotExecute (0xE000));
}

TEST (C64Machine, soundChipWritesAreRecordedWhileIoIsVisibleExceptFurtherChips)
{
    auto machine = machineWithPort (0x37);
    machine->ignoreSidBlock (0xD420);
    machine->frame = 7;
    machine->write (0xD418, 0x0F);
    machine->write (0xD420, 0x01);
    machine->write (0xD43F, 0x02);
    machine->write (0xD440, 0x03);
    machine->write (0xD7FF, 0x04);
    machine->write (0xDE00, 0x05);
    ASSERT_EQ (machine->captures.size(), 3u);
    EXPECT_EQ (machine->captures[0].reg, 0x18);
    EXPECT_EQ (machine->captures[0].value, 0x0F);
    EXPECT_EQ (machine->captures[0].frame, 7);
    EXPECT_EQ (machine->captures[1].reg, 0x00);
    EXPECT_EQ (machine->captures[2].reg, 0x1F);

    machine->write (1, 0x34);
    machine->write (0xD418, 0x0E);
    EXPECT_EQ (machine->captures.size(), 3u);
    EXPECT_EQ (machine->memory[0xD418], 0x0E);
}

TEST (C64Machine, unemulatedChipReadsAreCountedAndInterruptRegistersClearOnRead)
{
    auto machine = machineWithPort (0x37);
    EXPECT_EQ (machine->read (0xD41B), 0);
    machine->write (0xD41B, 0x66);
    EXPECT_EQ (machine->read (0xD41B), 0x66);
    EXPECT_EQ (machine->read (0xD418), 0);
    EXPECT_EQ (machine->unemulatedReads, 2u);

    machine->chips.cia1.flags = 0x01;
    machine->write (0xDC0D, 0x81);
    EXPECT_EQ (machine->read (0xDC0D), 0x81);
    EXPECT_EQ (machine->read (0xDC0D), 0x00);
    // The registers repeat every 16 bytes.
    machine->chips.cia1.flags = 0x02;
    EXPECT_EQ (machine->read (0xDCFD), 0x02);
}

TEST (C64Machine, timersCountElapsedCyclesAndRaiseTheirFlags)
{
    C64Chips chips;
    chips.write (0xDC04, 99);
    chips.write (0xDC05, 0);
    chips.write (0xDC0D, 0x81);
    chips.write (0xDC0E, 0x11);
    EXPECT_EQ (chips.cia1.a.counter, 99);
    EXPECT_EQ (chips.cyclesToNextIrq(), 100u);
    chips.advanceTo (99);
    EXPECT_EQ (chips.cia1.a.counter, 0);
    EXPECT_FALSE (chips.irqPending());
    chips.advanceTo (100);
    EXPECT_TRUE (chips.irqPending());
    EXPECT_EQ (chips.cia1.a.counter, 99);
    EXPECT_EQ (chips.cyclesToNextIrq(), 0u);
    // Several periods at once: 250 more cycles are two underflows and 50 into the third period.
    chips.read (0xDC0D);
    chips.advanceTo (350);
    EXPECT_TRUE (chips.irqPending());
    EXPECT_EQ (chips.cia1.a.counter, 49);

    // One-shot: one underflow, then the timer stops with the latch loaded.
    C64Chips once;
    once.write (0xDD04, 9);
    once.write (0xDD05, 0);
    once.write (0xDD0D, 0x81);
    once.write (0xDD0E, 0x19);
    EXPECT_EQ (once.cyclesToNextNmi(), 10u);
    once.advanceTo (1000);
    EXPECT_TRUE (once.nmiPending());
    EXPECT_EQ (once.cia2.a.counter, 9);
    EXPECT_EQ (once.cia2.a.control & 1, 0);
    once.nmiTaken = true;
    EXPECT_FALSE (once.nmiPending());
    once.read (0xDD0D);
    EXPECT_FALSE (once.nmiTaken);

    // Timer B counting timer A's underflows.
    C64Chips chained;
    chained.write (0xDC04, 9);
    chained.write (0xDC05, 0);
    chained.write (0xDC06, 2);
    chained.write (0xDC07, 0);
    chained.write (0xDC0D, 0x82);
    chained.write (0xDC0E, 0x11);
    chained.write (0xDC0F, 0x51);
    EXPECT_EQ (chained.cyclesToNextIrq(), 30u);
    chained.advanceTo (29);
    EXPECT_FALSE (chained.irqPending());
    chained.advanceTo (30);
    EXPECT_TRUE (chained.irqPending());
}

TEST (C64Machine, theRasterFlagRisesAtTheCompareLine)
{
    C64Chips chips;
    chips.setFrame (312, 63);
    chips.write (0xD012, 100);
    chips.write (0xD011, 0x00);
    chips.write (0xD01A, 0x01);
    EXPECT_EQ (chips.cyclesToNextIrq(), 100u * 63);
    chips.advanceTo (100 * 63 - 1);
    EXPECT_FALSE (chips.irqPending());
    chips.advanceTo (100 * 63);
    EXPECT_TRUE (chips.irqPending());
    EXPECT_EQ (chips.read (0xD012), 100);
    EXPECT_EQ (chips.read (0xD019), 0x81);
    chips.write (0xD019, 0x01);
    EXPECT_FALSE (chips.irqPending());
    // On the compare line the next one is a whole frame away.
    EXPECT_EQ (chips.cyclesToNextIrq(), 19656u);
    // Line 300 and above: bit 8 comes through $D011.
    chips.write (0xD011, 0x80);
    chips.write (0xD012, 300 - 256);
    chips.advanceTo (300 * 63);
    EXPECT_TRUE (chips.irqPending());
    EXPECT_EQ (chips.read (0xD011) & 0x80, 0x80);
    // A compare line the frame does not have never comes.
    chips.write (0xD019, 0x01);
    chips.write (0xD012, 400 - 256);
    EXPECT_EQ (chips.cyclesToNextIrq(), C64Chips::never);
}

TEST (C64Machine, theStateHashFollowsTheMemory)
{
    auto machine = machineWithPort (0x35);
    const auto start = machine->stateHash;
    machine->write (0x2000, 5);
    machine->write (0x3000, 9);
    EXPECT_NE (machine->stateHash, start);
    machine->write (0x2000, 0);
    machine->write (0x3000, 0);
    EXPECT_EQ (machine->stateHash, start);
    machine->load (0xFFFE, { 1, 2, 3, 4 });
    EXPECT_EQ (machine->memory[0xFFFF], 2);
    EXPECT_EQ (machine->memory[0x0000], 0) << "bytes beyond 0xFFFF are dropped";
}

} // namespace
} // namespace sarnik
