#pragma once

// The 6502 of the simplified C64: the NMOS instruction set with its stable
// undocumented opcodes, cycle counts with page crossings and taken branches,
// the decimal mode of the NMOS part (N and V of ADC from the intermediate
// result), BRK as the interrupt it is, and the interrupt entries. It runs a
// tune's routines as subroutine calls with a cycle limit (call) or one
// instruction at a time for a driver that delivers the interrupts itself
// (step, irq, nmi). Every access goes through the machine, so banking, the
// KERNAL stub, I/O side effects and the sound-chip capture apply to all of
// them; opcodes and operand bytes are fetched with peek, data with read, and
// a load reads its operand once. The opcode table is built once and only read.

#include "Core/Readers/Retro/Sid/C64Machine.h"

#include <array>
#include <cstdint>

namespace sarnik
{

enum class CpuMode : std::uint8_t
{
    implied,
    accumulator,
    immediate,
    zeroPage,
    zeroPageX,
    zeroPageY,
    absolute,
    absoluteX,
    absoluteY,
    indirectX,
    indirectY,
    relative,
    indirect
};

/** One opcode: operation (0 for an opcode without entry), addressing mode,
    base cycles, and whether a page crossing of the indexed address costs a cycle. */
struct CpuOpcode
{
    std::uint8_t operation = 0;
    CpuMode mode = CpuMode::implied;
    std::uint8_t cycles = 0;
    bool pageCrossing = false;
};

/** The 256 opcodes. */
extern const std::array<CpuOpcode, 256> opcodeTable;

class C64Cpu
{
public:
    /** What a call or a step ended with. */
    enum Result
    {
        returned = 0,
        limitReached = 1,
        noEntry = 2,
        romOrIo = 3
    };

    explicit C64Cpu (C64Machine& machine) : machine (machine) {}

    /** Runs the routine at the entry as a subroutine with A set, until its final
        RTS (or RTI) reaches 0xFFFF or the cycles reach the limit. The chips
        are advanced after every instruction, their clock going on from where
        it stood. */
    Result call (std::uint16_t entry, std::uint8_t aValue, std::uint64_t limit);

    /** Sets up the call without running it: registers, cycles 0, return address 0xFFFE pushed. */
    void startCall (std::uint16_t entry, std::uint8_t aValue);

    /** One instruction (returned, noEntry or romOrIo); the caller advances the chips. */
    Result step();

    /** The IRQ entry; nothing while I is set. */
    void irq();
    /** The NMI entry; through the KERNAL stub when the KERNAL is visible and the RAM vector is its own. */
    void nmi();

    static constexpr std::uint8_t flagC = 0x01, flagZ = 0x02, flagI = 0x04, flagD = 0x08, flagB = 0x10,
                                  flagU = 0x20, flagV = 0x40, flagN = 0x80;

    C64Machine& machine;
    std::uint64_t cycles = 0;
    std::uint16_t pc = 0;
    std::uint8_t a = 0, x = 0, y = 0, s = 0xFF, p = 0x24;

private:
    /** Executes the instruction at pc; true when an RTS or RTI set pc to 0xFFFF. */
    bool execute();

    void push (std::uint8_t value)
    {
        machine.write ((std::uint16_t) (0x100 | s), value);
        s = (std::uint8_t) (s - 1);
    }
    std::uint8_t pull()
    {
        s = (std::uint8_t) (s + 1);
        return machine.read ((std::uint16_t) (0x100 | s));
    }
    void setNz (std::uint8_t value) { p = (std::uint8_t) ((p & ~(flagN | flagZ)) | (value & flagN) | (value == 0 ? flagZ : 0)); }
    void setFlag (std::uint8_t flag, bool on) { p = (std::uint8_t) (on ? p | flag : p & ~flag); }
    void adc (std::uint8_t value);
    void sbc (std::uint8_t value);
    void compare (std::uint8_t reg, std::uint8_t value);
    void arr (std::uint8_t value);
};

} // namespace sarnik
