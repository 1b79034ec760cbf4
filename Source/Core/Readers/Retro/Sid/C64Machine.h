#pragma once

// The small Commodore 64 on which a SID tune's own program runs: 64 KiB of
// RAM, the processor port's banking, a stub of 37 KERNAL bytes (the IRQ and
// NMI entries and their ends), the VIC's raster counter and interrupt, the
// timers and interrupt registers of both CIAs, and a recorder of every write
// to the sound chip. No video, no sound, no BASIC, no real KERNAL: reads of
// what is not modelled are counted so that the import can say so. The chips
// are advanced arithmetically by elapsed cycles, never cycle by cycle, and no
// access allocates. One machine serves one tune on the scan thread.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace sarnik
{

/** One write to the sound chip. */
struct SidRegisterWrite
{
    std::int32_t frame = 0;
    /** The address's low five bits. */
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
};

/** The interrupt sources of the C64: two CIAs and the VIC's raster. */
class C64Chips
{
public:
    static constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

    /** Selects the PAL or NTSC frame (lines × cycles per line). */
    void setFrame (std::uint32_t lines, std::uint32_t cyclesPerLine);

    void write (std::uint16_t address, std::uint8_t value);
    std::uint8_t read (std::uint16_t address);

    /** Applies the cycles since the last advance; nothing when the cycle is not later. */
    void advanceTo (std::uint64_t target)
    {
        if (target <= cycle)
            return;
        if (timersRunning || target >= nextRaster)
            advanceSlow (target);
        else
            cycle = target;
    }

    bool irqPending() const noexcept
    {
        return (cia1.flags & cia1.mask) != 0 || (vicFlags & vicMask) != 0;
    }
    bool nmiPending() const noexcept { return (cia2.flags & cia2.mask) != 0 && ! nmiTaken; }
    std::uint64_t cyclesToNextIrq() const;
    std::uint64_t cyclesToNextNmi() const;

    std::uint64_t cycle = 0;
    std::uint32_t frameCycles = 19656;
    std::uint32_t lines = 312;
    std::uint32_t cyclesPerLine = 63;

    struct Timer
    {
        std::uint16_t latch = 0xFFFF;
        std::uint16_t counter = 0xFFFF;
        std::uint8_t control = 0;
    };
    struct Cia
    {
        Timer a;
        Timer b;
        std::uint8_t mask = 0;
        std::uint8_t flags = 0;
    };
    Cia cia1;
    Cia cia2;
    /** A CIA 2 interrupt went out as NMI and its register has not been read since. */
    bool nmiTaken = false;

    std::uint8_t vicMask = 0;
    std::uint8_t vicFlags = 0;
    std::uint16_t rasterCompare = 0;
    std::array<std::uint8_t, 64> vicRegisters {};

    /** The raster line the VIC shows now. */
    std::uint32_t currentLine() const;

private:
    void advanceSlow (std::uint64_t target);
    void updateRunning();
    void placeNextRaster();
    /** The counter moved on by the count; returns the underflows (sets the flag bit when any). */
    static std::uint64_t countDown (Timer& timer, std::uint64_t count, std::uint8_t& flags, std::uint8_t bit);

    bool timersRunning = false;
    /** The cycle at which the raster line next reaches the compare line; never when it cannot. */
    std::uint64_t nextRaster = never;
};

class C64Machine
{
public:
    C64Machine();

    /** The bytes written from the address on through write; those beyond 0xFFFF are dropped. */
    void load (std::uint16_t address, const std::vector<std::uint8_t>& bytes);
    /** Writes to the 32-byte block of a further chip are not recorded. */
    void ignoreSidBlock (std::uint16_t address);

    /** The processor's and the drivers' memory write. */
    void write (std::uint16_t address, std::uint8_t value)
    {
        const std::uint8_t old = memory[address];
        if (value != old)
        {
            stateHash += (std::uint64_t) ((std::int64_t) value - (std::int64_t) old) * ((std::uint64_t) address + 1)
                         * 0x9E3779B185EBCA87ull;
            memory[address] = value;
        }
        if (address == 1)
            updateBanks();
        else if (address >= 0xD000 && address < 0xE000 && ioVisible)
            writeIo (address, value);
    }

    /** The processor's data read, with the chips' side effects and the counts. */
    std::uint8_t read (std::uint16_t address)
    {
        if (address < 0xA000)
            return memory[address];
        return readHigh (address);
    }

    /** A read without side effects or counts: instruction fetches and the drivers' looks. */
    std::uint8_t peek (std::uint16_t address) const
    {
        if (address >= 0xE000 && kernalVisible)
        {
            const auto stub = kernalStub[address - 0xE000];
            if (stub >= 0)
                return (std::uint8_t) stub;
        }
        return memory[address];
    }

    /** Where execution must stop: visible ROM outside the stub, or visible I/O. */
    bool cannotExecute (std::uint16_t address) const
    {
        if (address < 0xA000)
            return false;
        if (address < 0xC000)
            return basicVisible;
        if (address < 0xD000)
            return false;
        if (address < 0xE000)
            return ioVisible;
        return kernalVisible && kernalStub[address - 0xE000] < 0;
    }

    /** Writes the processor port for a call entered at the address. */
    void setBankFor (std::uint16_t entry);

    bool kernalIsVisible() const noexcept { return kernalVisible; }

    std::array<std::uint8_t, 65536> memory {};
    std::vector<SidRegisterWrite> captures;
    std::vector<std::uint16_t> ignoredSidBlocks;
    std::int32_t frame = 0;
    std::uint64_t unemulatedReads = 0;
    std::uint64_t romReads = 0;
    std::uint64_t stateHash = 0;
    C64Chips chips;

private:
    void updateBanks();
    void writeIo (std::uint16_t address, std::uint8_t value);
    std::uint8_t readHigh (std::uint16_t address);

    bool basicVisible = false;
    bool kernalVisible = false;
    bool ioVisible = false;
    /** The stub byte of each KERNAL address, or -1. */
    static const std::array<std::int16_t, 8192> kernalStub;
};

} // namespace sarnik
