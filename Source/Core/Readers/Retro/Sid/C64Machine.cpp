/*
 * Models the parts of a C64 around the processor: memory banking, a small substitute for the
 * KERNAL, the CIA timers, the raster interrupt and the recording of sound-chip writes. Bits 0 to 2
 * of memory location 1 decide whether a high address reaches RAM, ROM or I/O, and I/O accesses go
 * on to the chip object or into the capture list. The chips do not tick cycle by cycle: they are
 * moved to a target time, and underflows and raster hits in between are computed at once. Register
 * writes that change the timing refresh the derived state, such as the next raster time.
 */
#include "Core/Readers/Retro/Sid/C64Machine.h"

#include <algorithm>

namespace sarnik
{
namespace
{
// Entries are wider than a byte so that -1 can mark an address without stub code and stay distinct
// from the real values 0x00 to 0xFF.
std::array<std::int16_t, 8192> buildKernalStub()
{
    std::array<std::int16_t, 8192> stub;
    stub.fill (-1);
    const auto put = [&stub] (std::uint16_t address, std::initializer_list<std::uint8_t> bytes)
    {
        for (const auto byte : bytes)
            stub[address++ - 0xE000] = byte;
    };
    // The IRQ end the default vector reaches: LDA $DC0D, JMP $EA81.
    put (0xEA31, { 0xAD, 0x0D, 0xDC, 0x4C, 0x81, 0xEA });
    put (0xEA7B, { 0xEA, 0xEA, 0xEA, 0x4C, 0x31, 0xEA });
    // Restore Y, X and A, RTI: the end of both interrupt entries.
    put (0xEA81, { 0x68, 0xA8, 0x68, 0xAA, 0x68, 0x40 });
    put (0xFEBC, { 0x68, 0xA8, 0x68, 0xAA, 0x68, 0x40 });
    // The IRQ entry: save A, X and Y, JMP ($0314).
    put (0xFF48, { 0x48, 0x8A, 0x48, 0x98, 0x48, 0x6C, 0x14, 0x03 });
    put (0xFFDB, { 0x60 });
    // Vectors are stored low byte first: NMI leads to 0xFEBC and IRQ to 0xFF48, both inside this
    // stub.
    put (0xFFFA, { 0xBC, 0xFE });
    put (0xFFFE, { 0x48, 0xFF });
    return stub;
}

// Needs the start bit set and bit 5 clear. A started timer with bit 5 set is not driven by cycles
// and counts as standing still.
bool running (const C64Chips::Timer& timer)
{
    return (timer.control & 0x21) == 0x01;
}

void writeControl (C64Chips::Timer& timer, std::uint8_t value)
{
    // Reloads on the force bit or when the timer goes from stopped to started, so the old control
    // value must be tested before it is replaced. Writing 0x01 again to a running timer leaves its
    // counter alone. The force bit acts once and is not stored.
    const bool load = (value & 0x10) != 0 || ((timer.control & 1) == 0 && (value & 1) != 0);
    timer.control = value & 0xEF;
    if (load)
        timer.counter = timer.latch;
}

// Reading acknowledges: with timer A flagged and enabled the first read gives 0x81 and the next
// gives 0. Flags outside the mask are returned and cleared too, but do not set bit 7.
std::uint8_t readFlags (C64Chips::Cia& cia)
{
    const std::uint8_t value = cia.flags | ((cia.flags & cia.mask) != 0 ? 0x80 : 0);
    cia.flags = 0;
    return value;
}
} // namespace

const std::array<std::int16_t, 8192> C64Machine::kernalStub = buildKernalStub();

void C64Chips::setFrame (std::uint32_t lineCount, std::uint32_t perLine)
{
    lines = lineCount;
    cyclesPerLine = perLine;
    frameCycles = lineCount * perLine;
    placeNextRaster();
}

std::uint32_t C64Chips::currentLine() const
{
    if (frameCycles == 0)
        return 0;
    return (std::uint32_t) ((std::uint64_t) lines * (cycle % frameCycles) / frameCycles);
}

void C64Chips::placeNextRaster()
{
    if (rasterCompare >= lines || cyclesPerLine == 0)
    {
        nextRaster = never;
        return;
    }
    const auto line = cycle / cyclesPerLine;
    auto toGo = (rasterCompare + lines - line % lines) % lines;
    if (toGo == 0)
        toGo = lines;
    nextRaster = (line + toGo) * cyclesPerLine;
}

void C64Chips::updateRunning()
{
    timersRunning = running (cia1.a) || (cia1.b.control & 1) != 0 || running (cia2.a);
}

// Moves a timer by count steps and returns how often it underflowed. Reaching 0 is not yet an
// underflow, that takes one step more, so a full period is the latch plus one.
std::uint64_t C64Chips::countDown (Timer& timer, std::uint64_t count, std::uint8_t& flags, std::uint8_t bit)
{
    if (count <= timer.counter)
    {
        timer.counter = (std::uint16_t) (timer.counter - count);
        return 0;
    }
    flags |= bit;
    // A one-shot timer reloads, clears its start bit and reports a single underflow, however many
    // steps remain.
    if ((timer.control & 0x08) != 0)
    {
        timer.counter = timer.latch;
        timer.control &= 0xFE;
        return 1;
    }
    // With counter 2, latch 4 and count 10, the first underflow uses 3 steps and leaves 7. One
    // more period of 5 fits, the counter ends at 2 and the result is 2 underflows.
    const std::uint64_t rest = count - timer.counter - 1;
    const std::uint64_t period = (std::uint64_t) timer.latch + 1;
    timer.counter = (std::uint16_t) (timer.latch - rest % period);
    return rest / period + 1;
}

// Requires a target that is not before the current cycle. Timer A of the first CIA goes first
// because timer B may count its underflows instead of cycles.
void C64Chips::advanceSlow (std::uint64_t target)
{
    const auto elapsed = target - cycle;
    std::uint64_t underflowsA = 0;
    if (running (cia1.a))
        underflowsA = countDown (cia1.a, elapsed, cia1.flags, 0x01);
    if ((cia1.b.control & 1) != 0)
    {
        std::uint64_t count = 0;
        if ((cia1.b.control & 0x40) != 0)
            count = underflowsA;
        else if ((cia1.b.control & 0x20) == 0)
            count = elapsed;
        if (count > 0)
            countDown (cia1.b, count, cia1.flags, 0x02);
    }
    if (running (cia2.a))
        countDown (cia2.a, elapsed, cia2.flags, 0x01);

    // The clock must be set before the raster is placed again, since placeNextRaster works from
    // it. A long jump over several frames still sets the flag just once.
    cycle = target;
    if (target >= nextRaster)
    {
        vicFlags |= 0x01;
        placeNextRaster();
    }
    updateRunning();
}

// Returns 0 when an interrupt is already waiting and never when no enabled source can fire.
// Otherwise the nearest source wins, and a timer fires one cycle after its counter reaches 0, as
// in countDown.
std::uint64_t C64Chips::cyclesToNextIrq() const
{
    if (irqPending())
        return 0;
    std::uint64_t next = never;
    if (running (cia1.a) && (cia1.mask & 0x01) != 0)
        next = std::min<std::uint64_t> (next, (std::uint64_t) cia1.a.counter + 1);
    if ((cia1.b.control & 1) != 0 && (cia1.mask & 0x02) != 0)
    {
        if ((cia1.b.control & 0x60) == 0)
            next = std::min<std::uint64_t> (next, (std::uint64_t) cia1.b.counter + 1);
        else if ((cia1.b.control & 0x40) != 0 && running (cia1.a))
            next = std::min<std::uint64_t> (next, ((std::uint64_t) cia1.b.counter + 1) * ((std::uint64_t) cia1.a.counter + 1));
    }
    if ((vicMask & 0x01) != 0 && lines != 0 && cyclesPerLine != 0 && nextRaster != never)
        next = std::min (next, nextRaster - cycle);
    return next;
}

std::uint64_t C64Chips::cyclesToNextNmi() const
{
    if (nmiPending())
        return 0;
    // An NMI already out waits for its register to be read, which no idle cycle does.
    if (nmiTaken)
        return never;
    if (running (cia2.a) && (cia2.mask & 0x01) != 0)
        return (std::uint64_t) cia2.a.counter + 1;
    return never;
}

void C64Chips::write (std::uint16_t address, std::uint8_t value)
{
    if (address >= 0xDC00 && address < 0xDE00)
    {
        const bool first = address < 0xDD00;
        auto& cia = first ? cia1 : cia2;
        // The registers repeat every 16 bytes. Latch writes leave the running counter alone until
        // it reloads, and timer B of the second CIA is not modelled, so its writes are dropped.
        switch (address & 0x0F)
        {
            case 4: cia.a.latch = (std::uint16_t) ((cia.a.latch & 0xFF00) | value); break;
            case 5: cia.a.latch = (std::uint16_t) ((cia.a.latch & 0x00FF) | value << 8); break;
            case 6:
                if (first)
                    cia.b.latch = (std::uint16_t) ((cia.b.latch & 0xFF00) | value);
                break;
            case 7:
                if (first)
                    cia.b.latch = (std::uint16_t) ((cia.b.latch & 0x00FF) | value << 8);
                break;
            case 13:
                // Bit 7 chooses between setting and clearing the named bits: 0x81 enables timer A
                // and leaves the others as they are, while 0x7F disables every source.
                if ((value & 0x80) != 0)
                    cia.mask |= value & 0x1F;
                else
                    cia.mask &= (std::uint8_t) ~value;
                break;
            case 14: writeControl (cia.a, value); break;
            case 15:
                if (first)
                    writeControl (cia.b, value);
                break;
            default: break;
        }
        updateRunning();
        return;
    }
    if (address >= 0xD000 && address < 0xD400)
    {
        const auto reg = address & 0x3F;
        switch (reg)
        {
            case 0x11:
                // Bit 7 is the ninth bit of the compare line and is kept apart, because reading
                // this register returns the ninth bit of the current line in its place.
                vicRegisters[reg] = value & 0x7F;
                rasterCompare = (std::uint16_t) ((rasterCompare & 0xFF) | (value & 0x80) << 1);
                placeNextRaster();
                break;
            case 0x12:
                vicRegisters[reg] = value;
                rasterCompare = (std::uint16_t) ((rasterCompare & 0x100) | value);
                placeNextRaster();
                break;
            case 0x19: vicFlags &= (std::uint8_t) ~value; break;
            case 0x1A:
                vicMask = value & 0x0F;
                // placeNextRaster skips the line the beam is on, so enabling the interrupt during
                // the compare line has to raise the flag here or it would wait a whole frame.
                if ((value & 0x01) != 0 && currentLine() == rasterCompare)
                    vicFlags |= 0x01;
                break;
            default: vicRegisters[reg] = value; break;
        }
    }
}

std::uint8_t C64Chips::read (std::uint16_t address)
{
    if (address >= 0xDC00 && address < 0xDE00)
    {
        const bool first = address < 0xDD00;
        auto& cia = first ? cia1 : cia2;
        switch (address & 0x0F)
        {
            case 4: return (std::uint8_t) cia.a.counter;
            case 5: return (std::uint8_t) (cia.a.counter >> 8);
            case 6: return first ? (std::uint8_t) cia.b.counter : 0;
            case 7: return first ? (std::uint8_t) (cia.b.counter >> 8) : 0;
            case 13:
                // Reading the flags of the second CIA is what allows the next NMI, so the mark is
                // dropped together with them.
                if (! first)
                    nmiTaken = false;
                return readFlags (cia);
            case 14: return cia.a.control;
            case 15: return first ? cia.b.control : 0;
            default: return 0;
        }
    }
    const auto reg = address & 0x3F;
    const auto line = currentLine();
    switch (reg)
    {
        case 0x11: return (std::uint8_t) ((vicRegisters[reg] & 0x7F) | ((line >> 8) & 1) << 7);
        case 0x12: return (std::uint8_t) line;
        // Unlike the CIA flags, these survive the read and are cleared only by writing ones to
        // them.
        case 0x19: return (std::uint8_t) (vicFlags | ((vicFlags & vicMask) != 0 ? 0x80 : 0));
        case 0x1A: return vicMask;
        default: return vicRegisters[reg];
    }
}

C64Machine::C64Machine()
{
    updateBanks();
    chips.setFrame (312, 63);
}

// The position is wider than an address, so data running past 0xFFFF is cut off and does not wrap
// around into page zero.
void C64Machine::load (std::uint16_t address, const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t at = address;
    for (const auto byte : bytes)
    {
        if (at > 0xFFFF)
            break;
        write ((std::uint16_t) at++, byte);
    }
}

// Expects the first address of a 32-byte block, such as 0xD420, since writeIo compares it with the
// written address rounded down to a block.
void C64Machine::ignoreSidBlock (std::uint16_t address)
{
    ignoredSidBlocks.push_back (address);
}

// Picks the port value that leaves RAM visible at the entry while hiding as little else as
// possible: BASIC goes for 0xA000 to 0xCFFF, everything for 0xD000 to 0xDFFF, and only BASIC and
// the KERNAL from 0xE000 up.
void C64Machine::setBankFor (std::uint16_t entry)
{
    std::uint8_t port = 0x35;
    if (entry < 0xA000)
        port = 0x37;
    else if (entry < 0xD000)
        port = 0x36;
    else if (entry < 0xE000)
        port = 0x34;
    write (1, port);
}

// Derives the three visibility flags from location 1 and has to run after each change to it. Value
// 7 shows everything, 5 only I/O, and 3 both ROMs without I/O.
void C64Machine::updateBanks()
{
    const int port = memory[1] & 7;
    basicVisible = port == 3 || port == 7;
    kernalVisible = (port & 2) != 0;
    ioVisible = port >= 5;
}

void C64Machine::writeIo (std::uint16_t address, std::uint8_t value)
{
    if (address < 0xD400 || (address >= 0xDC00 && address < 0xDE00))
    {
        chips.write (address, value);
        return;
    }
    if (address < 0xD800)
    {
        // A write to 0xD438 belongs to block 0xD420 and is captured as register 0x18, so the
        // blocks share one register numbering.
        const auto block = (std::uint16_t) (address & 0xFFE0);
        if (std::find (ignoredSidBlocks.begin(), ignoredSidBlocks.end(), block) == ignoredSidBlocks.end())
            captures.push_back ({ frame, (std::uint8_t) (address & 0x1F), value });
    }
}

std::uint8_t C64Machine::readHigh (std::uint16_t address)
{
    if (address < 0xC000)
    {
        // No BASIC code exists here, so the read is counted and the RAM underneath is returned.
        if (basicVisible)
            ++romReads;
        return memory[address];
    }
    if (address >= 0xE000)
    {
        if (kernalVisible)
        {
            const auto stub = kernalStub[address - 0xE000];
            // Stub bytes are served without being counted. Other KERNAL addresses add to the count
            // and give the RAM below, so the count shows how far a tune relies on ROM contents.
            if (stub >= 0)
                return (std::uint8_t) stub;
            ++romReads;
        }
        return memory[address];
    }
    if (address < 0xD000 || ! ioVisible)
        return memory[address];
    if (address < 0xD400)
        return chips.read (address);
    if (address < 0xD800)
    {
        const auto reg = address & 0x1F;
        // These four registers give only what memory holds, and the counter records that a tune
        // asked for them.
        if (reg >= 25 && reg <= 28)
            ++unemulatedReads;
        return memory[address];
    }
    if (address >= 0xDC00 && address < 0xDE00)
    {
        const auto reg = address & 0x0F;
        // Only the timer, flag and control registers come from the chip model. The remaining CIA
        // registers fall through to memory.
        if ((reg >= 4 && reg <= 7) || reg >= 13)
            return chips.read (address);
    }
    return memory[address];
}

} // namespace sarnik
