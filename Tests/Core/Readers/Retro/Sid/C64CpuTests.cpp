// The 6502 checked against the NMOS processor's documented behaviour, one
// instruction per case: registers, flags, memory and cycles, the stable
// undocumented opcodes included; then calls, interrupt entries and the reads
// that have side effects.

#include "Core/Readers/Retro/Sid/C64Cpu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sarnik
{
namespace
{
// Short names for the status bits, so that the expected flags in the tables below read as sums
// such as U | N | C.
constexpr std::uint8_t U = C64Cpu::flagU, C = C64Cpu::flagC, Z = C64Cpu::flagZ, I = C64Cpu::flagI,
                       D = C64Cpu::flagD, V = C64Cpu::flagV, N = C64Cpu::flagN;

// The defaults are the state most cases start from: registers 0, an empty stack and just the
// unused bit set in the flags. A case that lists fewer values takes the rest from here, so { 0x55
// } sets A alone.
struct Registers
{
    std::uint8_t a = 0, x = 0, y = 0, p = U, s = 0xFF;
};

// One instruction with the state before and after it. Registers the instruction should not touch
// must be repeated in out, since anything left out there is expected to have its default.
struct Case
{
    const char* what;
    std::vector<std::uint8_t> code;
    Registers in;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> memory;
    Registers out;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> memoryAfter;
    int cycles;
    /** The pc after the instruction; -1 for the address behind it. */
    int pc = -1;
};

// The machine is declared before the processor because members are initialised in that order and
// the processor is built from a reference to it. Swapping the two would dereference a pointer that
// is not yet set.
struct Bench
{
    std::unique_ptr<C64Machine> machine = std::make_unique<C64Machine>();
    C64Cpu cpu { *machine };
};

// Each case gets a new machine, so no memory, flag or cycle count carries over from the one
// before. The whole register set is compared, which also catches an instruction that changes
// something it should leave alone.
void runCases (const std::vector<Case>& cases)
{
    for (const auto& c : cases)
    {
        Bench bench;
        auto& memory = bench.machine->memory;
        for (std::size_t i = 0; i < c.code.size(); ++i)
            memory[0x1000 + i] = c.code[i];
        // These bytes are written after the code and would replace it at the same address, so a
        // case has to keep its data away from $1000.
        for (const auto& [address, value] : c.memory)
            memory[address] = value;
        auto& cpu = bench.cpu;
        cpu.pc = 0x1000;
        cpu.a = c.in.a;
        cpu.x = c.in.x;
        cpu.y = c.in.y;
        cpu.p = c.in.p;
        cpu.s = c.in.s;
        // A step that does not succeed ends the whole table, because its registers would say
        // nothing; wrong values further down are reported and the remaining cases still run.
        ASSERT_EQ (cpu.step(), C64Cpu::returned) << c.what;
        EXPECT_EQ (cpu.a, c.out.a) << c.what;
        EXPECT_EQ (cpu.x, c.out.x) << c.what;
        EXPECT_EQ (cpu.y, c.out.y) << c.what;
        EXPECT_EQ (cpu.p, c.out.p) << c.what;
        EXPECT_EQ (cpu.s, c.out.s) << c.what;
        EXPECT_EQ (cpu.cycles, (std::uint64_t) c.cycles) << c.what;
        // Without a pc of its own a case expects the address behind its bytes: a two-byte
        // instruction at $1000 must end at $1002.
        EXPECT_EQ (cpu.pc, c.pc < 0 ? 0x1000 + c.code.size() : (std::size_t) c.pc) << c.what;
        for (const auto& [address, value] : c.memoryAfter)
            EXPECT_EQ (memory[address], value) << c.what << " at " << address;
    }
}

// Indexed reads take one cycle more when the index leads into another page: $10FF + 1 = $1100
// costs 5, $2000 + 1 stays at 4. Stores take the longer time in either case. In page 0 the sum
// wraps instead: $FF + $80 = $17F reads $7F.
TEST (C64Cpu, loadsStoresAndAddressingModesWithTheirCycles)
{
    runCases ({
        { "LDA #0", { 0xA9, 0x00 }, { 0x55 }, {}, { 0x00, 0, 0, U | Z }, {}, 2 },
        { "LDA #$80", { 0xA9, 0x80 }, {}, {}, { 0x80, 0, 0, U | N }, {}, 2 },
        { "LDA zp", { 0xA5, 0x80 }, {}, { { 0x80, 7 } }, { 7 }, {}, 3 },
        { "LDA zp,X wraps in page 0", { 0xB5, 0xFF }, { 0, 0x80 }, { { 0x7F, 9 } }, { 9, 0x80 }, {}, 4 },
        { "LDA abs,X no crossing", { 0xBD, 0x00, 0x20 }, { 0, 1 }, { { 0x2001, 7 } }, { 7, 1 }, {}, 4 },
        { "LDA abs,X crossing", { 0xBD, 0xFF, 0x10 }, { 0, 1 }, { { 0x1100, 0x42 } }, { 0x42, 1 }, {}, 5 },
        { "LDA abs,Y crossing", { 0xB9, 0xFF, 0x20 }, { 0, 0, 1 }, { { 0x2100, 3 } }, { 3, 0, 1 }, {}, 5 },
        { "LDA (zp,X)", { 0xA1, 0x80 }, { 0, 2 }, { { 0x82, 0x00 }, { 0x83, 0x21 }, { 0x2100, 9 } }, { 9, 2 }, {}, 6 },
        { "LDA (zp),Y crossing", { 0xB1, 0x80 }, { 0, 0, 1 }, { { 0x80, 0xFF }, { 0x81, 0x20 }, { 0x2100, 9 } },
          { 9, 0, 1 }, {}, 6 },
        { "LDA (zp),Y no crossing", { 0xB1, 0x80 }, { 0, 0, 1 }, { { 0x80, 0x00 }, { 0x81, 0x21 }, { 0x2101, 4 } },
          { 4, 0, 1 }, {}, 5 },
        { "LDX zp,Y", { 0xB6, 0x10 }, { 0, 0, 1 }, { { 0x11, 0x80 } }, { 0, 0x80, 1, U | N }, {}, 4 },
        { "LDY abs,X crossing", { 0xBC, 0xFF, 0x20 }, { 0, 1 }, { { 0x2100, 5 } }, { 0, 1, 5 }, {}, 5 },
        { "STA abs,X always 5", { 0x9D, 0x00, 0x20 }, { 0x33, 1 }, {}, { 0x33, 1 }, { { 0x2001, 0x33 } }, 5 },
        { "STA (zp),Y always 6", { 0x91, 0x80 }, { 0x44, 0, 1 }, { { 0x80, 0x00 }, { 0x81, 0x21 } }, { 0x44, 0, 1 },
          { { 0x2101, 0x44 } }, 6 },
        { "STX zp,Y", { 0x96, 0x10 }, { 0, 0x5A, 2 }, {}, { 0, 0x5A, 2 }, { { 0x12, 0x5A } }, 4 },
        { "TSX", { 0xBA }, { 0, 0, 0, U, 0x80 }, {}, { 0, 0x80, 0, U | N, 0x80 }, {}, 2 },
        { "TXS leaves the flags", { 0x9A }, { 0, 0 }, {}, { 0, 0, 0, U, 0 }, {}, 2 },
    });
}

// Carry works as an inverted borrow in subtraction: 5 - 1 gives 4 with C set and 3 with C clear.
// Comparisons set the flags of a subtraction without storing it, so $10 against $20 gives $F0 and
// sets N.
TEST (C64Cpu, arithmeticInBinaryAndNmosDecimalMode)
{
    // For decimal 99 + 01 the binary sum is $9A, so Z stays clear although the result is 00.
    // Adjusting the low digit gives $A0, which sets N, and adjusting the high digit then gives 00
    // with C set.
    runCases ({
        { "ADC overflow", { 0x69, 0x50 }, { 0x50 }, {}, { 0xA0, 0, 0, U | N | V }, {}, 2 },
        { "ADC carry out", { 0x69, 0x01 }, { 0xFF }, {}, { 0x00, 0, 0, U | Z | C }, {}, 2 },
        { "ADC carry in", { 0x69, 0x01 }, { 0x01, 0, 0, U | C }, {}, { 0x03 }, {}, 2 },
        { "ADC decimal 09+01", { 0x69, 0x01 }, { 0x09, 0, 0, U | D }, {}, { 0x10, 0, 0, U | D }, {}, 2 },
        // N and V of the NMOS part come from the sum with only its low digit adjusted.
        { "ADC decimal 79+00+C", { 0x69, 0x00 }, { 0x79, 0, 0, U | D | C }, {}, { 0x80, 0, 0, U | D | N | V }, {}, 2 },
        // Z comes from the binary sum: 99+01 is 00 with Z clear.
        { "ADC decimal 99+01", { 0x69, 0x01 }, { 0x99, 0, 0, U | D }, {}, { 0x00, 0, 0, U | D | N | C }, {}, 2 },
        { "SBC borrow out", { 0xE9, 0x01 }, { 0x80, 0, 0, U | C }, {}, { 0x7F, 0, 0, U | V | C }, {}, 2 },
        { "SBC borrow in", { 0xE9, 0x01 }, { 0x05 }, {}, { 0x03, 0, 0, U | C }, {}, 2 },
        { "SBC decimal 10-01", { 0xE9, 0x01 }, { 0x10, 0, 0, U | D | C }, {}, { 0x09, 0, 0, U | D | C }, {}, 2 },
        { "SBC decimal 00-01", { 0xE9, 0x01 }, { 0x00, 0, 0, U | D | C }, {}, { 0x99, 0, 0, U | D | N }, {}, 2 },
        { "SBC #imm alias 0xEB", { 0xEB, 0x01 }, { 0x05, 0, 0, U | C }, {}, { 0x04, 0, 0, U | C }, {}, 2 },
        { "CMP equal", { 0xC9, 0x10 }, { 0x10 }, {}, { 0x10, 0, 0, U | Z | C }, {}, 2 },
        { "CPX below", { 0xE0, 0x20 }, { 0, 0x10 }, {}, { 0, 0x10, 0, U | N }, {}, 2 },
        { "CPY above", { 0xC0, 0x01 }, { 0, 0, 0x02 }, {}, { 0, 0, 0x02, U | C }, {}, 2 },
        { "BIT takes N and V from memory", { 0x24, 0x80 }, { 0x01 }, { { 0x80, 0xC0 } }, { 0x01, 0, 0, U | Z | N | V },
          {}, 3 },
        { "AND", { 0x29, 0x0F }, { 0xF3 }, {}, { 0x03 }, {}, 2 },
        { "ORA", { 0x09, 0x80 }, { 0x01 }, {}, { 0x81, 0, 0, U | N }, {}, 2 },
        { "EOR", { 0x49, 0xFF }, { 0xFF }, {}, { 0x00, 0, 0, U | Z }, {}, 2 },
    });
}

// ROR moves the old carry into bit 7 and bit 0 into the carry, so $01 with C set becomes $80 with
// C still set. The cases on $2000 and $2001 give no memory and rely on a new machine holding 0
// there.
TEST (C64Cpu, shiftsAndCountsReadModifyWrite)
{
    runCases ({
        { "ASL A", { 0x0A }, { 0x81 }, {}, { 0x02, 0, 0, U | C }, {}, 2 },
        { "ROL A", { 0x2A }, { 0x80 }, {}, { 0x00, 0, 0, U | Z | C }, {}, 2 },
        { "ROR zp", { 0x66, 0x80 }, { 0, 0, 0, U | C }, { { 0x80, 0x01 } }, { 0, 0, 0, U | N | C }, { { 0x80, 0x80 } }, 5 },
        { "LSR zp", { 0x46, 0x80 }, {}, { { 0x80, 0x01 } }, { 0, 0, 0, U | Z | C }, { { 0x80, 0x00 } }, 5 },
        { "INC zp", { 0xE6, 0x80 }, {}, { { 0x80, 0xFF } }, { 0, 0, 0, U | Z }, { { 0x80, 0x00 } }, 5 },
        { "DEC abs", { 0xCE, 0x00, 0x20 }, {}, {}, { 0, 0, 0, U | N }, { { 0x2000, 0xFF } }, 6 },
        { "INC abs,X always 7", { 0xFE, 0x00, 0x20 }, { 0, 1 }, {}, { 0, 1 }, { { 0x2001, 0x01 } }, 7 },
        { "DEX", { 0xCA }, { 0, 0 }, {}, { 0, 0xFF, 0, U | N }, {}, 2 },
        { "INY", { 0xC8 }, { 0, 0, 0xFF }, {}, { 0, 0, 0, U | Z }, {}, 2 },
    });
}

// Branch distances count from the address behind the branch: $1002 - 128 = $0F82 lies in another
// page and costs a fourth cycle, while $1002 - 2 leads back to $1000 within the page.
TEST (C64Cpu, branchesJumpsAndTheStack)
{
    // JSR pushes the address of its own last byte, $1002, and RTS adds one to reach $1003. RTI
    // takes its address as it is. The pushed flags $31 are U, B and C; pulling $FF gives $EF
    // because B is not kept in the register.
    runCases ({
        { "BNE not taken", { 0xD0, 0x02 }, { 0, 0, 0, U | Z }, {}, { 0, 0, 0, U | Z }, {}, 2 },
        { "BNE taken", { 0xD0, 0x02 }, {}, {}, {}, {}, 3, 0x1004 },
        { "BNE taken into another page", { 0xD0, 0x80 }, {}, {}, {}, {}, 4, 0x0F82 },
        { "BCS taken backwards", { 0xB0, 0xFE }, { 0, 0, 0, U | C }, {}, { 0, 0, 0, U | C }, {}, 3, 0x1000 },
        { "JMP abs", { 0x4C, 0x34, 0x12 }, {}, {}, {}, {}, 3, 0x1234 },
        // The pointer's high byte comes from the start of the same page.
        { "JMP ($20FF)", { 0x6C, 0xFF, 0x20 }, {}, { { 0x20FF, 0x34 }, { 0x2000, 0x12 }, { 0x2100, 0x56 } }, {}, {}, 5,
          0x1234 },
        { "JSR", { 0x20, 0x34, 0x12 }, {}, {}, { 0, 0, 0, U, 0xFD }, { { 0x01FF, 0x10 }, { 0x01FE, 0x02 } }, 6, 0x1234 },
        { "RTS", { 0x60 }, { 0, 0, 0, U, 0xFD }, { { 0x01FE, 0x02 }, { 0x01FF, 0x10 } }, { 0, 0, 0, U, 0xFF }, {}, 6,
          0x1003 },
        { "RTI", { 0x40 }, { 0, 0, 0, U, 0xFC }, { { 0x01FD, 0xFF }, { 0x01FE, 0x34 }, { 0x01FF, 0x12 } },
          { 0, 0, 0, 0xEF, 0xFF }, {}, 6, 0x1234 },
        { "PHP pushes B", { 0x08 }, { 0, 0, 0, U | C }, {}, { 0, 0, 0, U | C, 0xFE }, { { 0x01FF, 0x31 } }, 3 },
        { "PLP drops B", { 0x28 }, { 0, 0, 0, U, 0xFE }, { { 0x01FF, 0xFF } }, { 0, 0, 0, 0xEF, 0xFF }, {}, 4 },
        { "PHA", { 0x48 }, { 0x77 }, {}, { 0x77, 0, 0, U, 0xFE }, { { 0x01FF, 0x77 } }, 3 },
        { "PLA", { 0x68 }, { 0, 0, 0, U, 0xFE }, { { 0x01FF, 0x80 } }, { 0x80, 0, 0, U | N, 0xFF }, {}, 4 },
        // BRK is an interrupt: the address behind its padding byte and the flags with B go to the stack.
        { "BRK", { 0x00, 0xEA }, { 0, 0, 0, U | C }, { { 0xFFFE, 0x00 }, { 0xFFFF, 0x30 } }, { 0, 0, 0, U | C | I, 0xFC },
          { { 0x01FF, 0x10 }, { 0x01FE, 0x02 }, { 0x01FD, 0x31 } }, 7, 0x3000 },
        { "SEI", { 0x78 }, {}, {}, { 0, 0, 0, U | I }, {}, 2 },
        { "CLV", { 0xB8 }, { 0, 0, 0, U | V }, {}, {}, {}, 2 },
    });
}

// Many of these join a memory operation with one on A, so both results are checked. RRA turns $02
// with C set into $81 and leaves C clear, then adds it to $10 for $91. ISC raises $0F to $10 and
// subtracts that from $20.
TEST (C64Cpu, stableUndocumentedOpcodes)
{
    // The SHA, SHX, SHY and TAS stores are ANDed with the address's high byte plus one: for $2000
    // that is $21, so TAS puts $F0 & $3F = $30 into S but stores $30 & $21 = $20. ARR decimal
    // shifts $FF to $7F, then adds 6 to both digits, which gives $D5.
    runCases ({
        { "LAX zp", { 0xA7, 0x80 }, {}, { { 0x80, 0x8F } }, { 0x8F, 0x8F, 0, U | N }, {}, 3 },
        { "LAX abs,Y crossing", { 0xBF, 0xFF, 0x20 }, { 0, 0, 1 }, { { 0x2100, 1 } }, { 1, 1, 1 }, {}, 5 },
        { "LAX #imm", { 0xAB, 0x42 }, { 0xFF }, {}, { 0x42, 0x42 }, {}, 2 },
        { "SAX zp", { 0x87, 0x80 }, { 0xF0, 0x3C, 0, U | N }, {}, { 0xF0, 0x3C, 0, U | N }, { { 0x80, 0x30 } }, 3 },
        { "SLO zp", { 0x07, 0x80 }, { 0x01 }, { { 0x80, 0x81 } }, { 0x03, 0, 0, U | C }, { { 0x80, 0x02 } }, 5 },
        { "RLA zp", { 0x27, 0x80 }, { 0xFF }, { { 0x80, 0x81 } }, { 0x02, 0, 0, U | C }, { { 0x80, 0x02 } }, 5 },
        { "SRE zp", { 0x47, 0x80 }, { 0x01 }, { { 0x80, 0x03 } }, { 0x00, 0, 0, U | Z | C }, { { 0x80, 0x01 } }, 5 },
        { "RRA zp", { 0x67, 0x80 }, { 0x10, 0, 0, U | C }, { { 0x80, 0x02 } }, { 0x91, 0, 0, U | N },
          { { 0x80, 0x81 } }, 5 },
        { "DCP zp", { 0xC7, 0x80 }, { 0x10 }, { { 0x80, 0x11 } }, { 0x10, 0, 0, U | Z | C }, { { 0x80, 0x10 } }, 5 },
        { "ISC zp", { 0xE7, 0x80 }, { 0x20, 0, 0, U | C }, { { 0x80, 0x0F } }, { 0x10, 0, 0, U | C },
          { { 0x80, 0x10 } }, 5 },
        { "SLO (zp),Y always 8", { 0x13, 0x80 }, { 0, 0, 0 }, { { 0x80, 0x00 }, { 0x81, 0x21 }, { 0x2100, 0x01 } },
          { 0x02 }, { { 0x2100, 0x02 } }, 8 },
        { "DCP abs,Y always 7", { 0xDB, 0xFF, 0x20 }, { 0, 0, 1 }, { { 0x2100, 0x01 } }, { 0, 0, 1, U | Z | C },
          { { 0x2100, 0x00 } }, 7 },
        { "ANC", { 0x0B, 0x80 }, { 0xFF }, {}, { 0x80, 0, 0, U | N | C }, {}, 2 },
        { "ANC 0x2B", { 0x2B, 0x7F }, { 0xFF }, {}, { 0x7F }, {}, 2 },
        { "ALR", { 0x4B, 0x03 }, { 0x03 }, {}, { 0x01, 0, 0, U | C }, {}, 2 },
        { "ARR binary", { 0x6B, 0xFF }, { 0xC0, 0, 0, U | C }, {}, { 0xE0, 0, 0, U | N | C }, {}, 2 },
        { "ARR binary V", { 0x6B, 0xFF }, { 0x80 }, {}, { 0x40, 0, 0, U | V | C }, {}, 2 },
        // In decimal mode each digit of the shifted value is adjusted; N and Z come from it before.
        { "ARR decimal", { 0x6B, 0xFF }, { 0xFF, 0, 0, U | D }, {}, { 0xD5, 0, 0, U | D | C }, {}, 2 },
        { "SBX", { 0xCB, 0x02 }, { 0x0F, 0xF3 }, {}, { 0x0F, 0x01, 0, U | C }, {}, 2 },
        { "LAS takes no extra cycle", { 0xBB, 0xFF, 0x20 }, { 0, 0, 1, U, 0xF0 }, { { 0x2100, 0x3C } },
          { 0x30, 0x30, 1, U, 0x30 }, {}, 4 },
        { "SHA abs,Y", { 0x9F, 0x00, 0x20 }, { 0xFF, 0xFF, 0 }, {}, { 0xFF, 0xFF, 0 }, { { 0x2000, 0x21 } }, 5 },
        { "SHA (zp),Y", { 0x93, 0x80 }, { 0xFF, 0x0F, 0 }, { { 0x80, 0x00 }, { 0x81, 0x20 } }, { 0xFF, 0x0F, 0 },
          { { 0x2000, 0x01 } }, 6 },
        { "SHX abs,Y", { 0x9E, 0x00, 0x20 }, { 0, 0xFF, 0 }, {}, { 0, 0xFF, 0 }, { { 0x2000, 0x21 } }, 5 },
        { "SHY abs,X", { 0x9C, 0x00, 0x20 }, { 0, 0, 0xFF }, {}, { 0, 0, 0xFF }, { { 0x2000, 0x21 } }, 5 },
        { "TAS abs,Y", { 0x9B, 0x00, 0x20 }, { 0xF0, 0x3F, 0 }, {}, { 0xF0, 0x3F, 0, U, 0x30 }, { { 0x2000, 0x20 } }, 5 },
        { "NOP implied 0x1A", { 0x1A }, {}, {}, {}, {}, 2 },
        { "NOP #imm 0x80", { 0x80, 0xFF }, {}, {}, {}, {}, 2 },
        { "NOP zp 0x04", { 0x04, 0x80 }, {}, {}, {}, {}, 3 },
        { "NOP zp,X 0x14", { 0x14, 0x80 }, {}, {}, {}, {}, 4 },
        { "NOP abs 0x0C", { 0x0C, 0x00, 0x20 }, {}, {}, {}, {}, 4 },
        { "NOP abs,X crossing 0x1C", { 0x1C, 0xFF, 0x20 }, { 0, 1 }, {}, { 0, 1 }, {}, 5 },
    });
}

// An operation of 0 in the table marks an opcode without an entry. The count of 13, twelve halting
// opcodes and $8B, ensures that no other opcode lacks one, and the loop then checks each of them
// by name.
TEST (C64Cpu, theHaltingOpcodesAndTheUnstableOneHaveNoEntry)
{
    int entries = 0;
    for (const auto& opcode : opcodeTable)
        entries += opcode.operation != 0 ? 1 : 0;
    EXPECT_EQ (entries, 256 - 13);
    for (const int opcode : { 0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2, 0x8B })
    {
        Bench bench;
        bench.machine->memory[0x1000] = (std::uint8_t) opcode;
        bench.cpu.pc = 0x1000;
        EXPECT_EQ (bench.cpu.step(), C64Cpu::noEntry) << opcode;
        // A refused opcode leaves the pc on itself and costs nothing, so a caller can tell where
        // execution stopped.
        EXPECT_EQ (bench.cpu.pc, 0x1000) << opcode;
        EXPECT_EQ (bench.cpu.cycles, 0u) << opcode;
    }
}

// call() runs a routine until the RTS that matches the call, and gives another result when it has
// to stop earlier. The parts reuse one machine, and each writes its own small program at $2000.
TEST (C64Cpu, callsReturnAtTheirFinalRtsAndStopAtRomIoOrTheLimit)
{
    Bench bench;
    auto& memory = bench.machine->memory;
    auto& cpu = bench.cpu;
    // LDA #1, JSR $1010, RTS; at $1010: INX, RTS.
    for (const auto& [at, value] : std::initializer_list<std::pair<int, int>> {
             { 0x1000, 0xA9 }, { 0x1001, 1 }, { 0x1002, 0x20 }, { 0x1003, 0x10 }, { 0x1004, 0x10 }, { 0x1005, 0x60 },
             { 0x1010, 0xE8 }, { 0x1011, 0x60 } })
        memory[(std::size_t) at] = (std::uint8_t) value;
    // The inner RTS must not end the call, which X = 1 and the balanced stack show. The second
    // argument, $55, is replaced by the program's LDA #1.
    EXPECT_EQ (cpu.call (0x1000, 0x55, 1000), C64Cpu::returned);
    EXPECT_EQ (cpu.s, 0xFF);
    EXPECT_EQ (cpu.a, 1);
    EXPECT_EQ (cpu.x, 1);
    // LDA 2, JSR 6, INX 2 and twice RTS 6 make 22 cycles.
    EXPECT_EQ (cpu.cycles, 2u + 6 + 2 + 6 + 6);

    // A loop stops at the limit.
    memory[0x2000] = 0x4C;
    memory[0x2001] = 0x00;
    memory[0x2002] = 0x20;
    // The program is a jump to itself, so nothing but the cycle limit of 300 can end it. The limit
    // is checked against whole instructions, hence the comparison below allows a count above it.
    EXPECT_EQ (cpu.call (0x2000, 0, 300), C64Cpu::limitReached);
    EXPECT_GE (cpu.cycles, 300u);

    // With the KERNAL visible a jump into ROM stops, a jump into the stub runs it.
    bench.machine->write (1, 0x37);
    memory[0x2000] = 0x4C;
    memory[0x2001] = 0x00;
    memory[0x2002] = 0xE0;
    EXPECT_EQ (cpu.call (0x2000, 0, 1000), C64Cpu::romOrIo);
    // The pc stays on the address that could not be executed.
    EXPECT_EQ (cpu.pc, 0xE000);
    memory[0x2001] = 0xDB;
    memory[0x2002] = 0xFF;
    // The program gets there by a jump, which pushes nothing, so the stub's RTS is already the one
    // that ends the call.
    EXPECT_EQ (cpu.call (0x2000, 0, 1000), C64Cpu::returned) << "JMP $FFDB reaches the stub's RTS";
    memory[0x2001] = 0x00;
    memory[0x2002] = 0xD4;
    EXPECT_EQ (cpu.call (0x2000, 0, 1000), C64Cpu::romOrIo) << "I/O is never executed";
    memory[0x2000] = 0x02;
    EXPECT_EQ (cpu.call (0x2000, 0, 1000), C64Cpu::noEntry);
}

TEST (C64Cpu, interruptEntriesPushTheStateAndTakeTheirVectors)
{
    Bench bench;
    auto& machine = *bench.machine;
    auto& cpu = bench.cpu;
    cpu.pc = 0x1234;
    cpu.p = U | C;
    cpu.s = 0xFF;

    // All RAM: the IRQ vector is the RAM at $FFFE.
    machine.memory[0xFFFE] = 0x00;
    machine.memory[0xFFFF] = 0x30;
    cpu.irq();
    EXPECT_EQ (cpu.pc, 0x3000);
    EXPECT_EQ (cpu.cycles, 7u);
    EXPECT_EQ (machine.memory[0x01FF], 0x12);
    EXPECT_EQ (machine.memory[0x01FE], 0x34);
    // The flags are pushed without B, unlike those of BRK, and as they were before the entry set
    // I.
    EXPECT_EQ (machine.memory[0x01FD], U | C);
    EXPECT_NE (cpu.p & I, 0);
    cpu.irq();
    EXPECT_EQ (cpu.pc, 0x3000) << "no IRQ while I is set";

    // KERNAL visible: the IRQ goes to the stub's entry; the NMI with the stub's
    // own RAM vector saves A, X and Y and reads CIA 2's register.
    machine.write (1, 0x37);
    cpu.p = U;
    cpu.s = 0xFF;
    cpu.cycles = 0;
    cpu.irq();
    EXPECT_EQ (cpu.pc, 0xFF48);

    cpu.s = 0xFF;
    cpu.cycles = 0;
    cpu.a = 0xAA;
    cpu.x = 0xBB;
    cpu.y = 0xCC;
    // Set beforehand so that the check below can see it cleared, which is the trace left by
    // reading the register of CIA 2.
    machine.chips.nmiTaken = true;
    machine.memory[0x0318] = 0xBC;
    machine.memory[0x0319] = 0xFE;
    cpu.nmi();
    EXPECT_EQ (cpu.pc, 0xFEBC);
    EXPECT_EQ (cpu.cycles, 16u);
    // Six bytes are pushed: the pc and the flags take S from $FF to $FC, then A, X and Y take it
    // to $F9. Y comes last and so lies at $01FA.
    EXPECT_EQ (cpu.s, 0xF9);
    EXPECT_EQ (machine.memory[0x01FA], 0xCC);
    EXPECT_FALSE (machine.chips.nmiTaken);

    // The tune's own NMI vector is entered directly.
    machine.memory[0x0318] = 0x00;
    machine.memory[0x0319] = 0x40;
    cpu.s = 0xFF;
    cpu.cycles = 0;
    cpu.nmi();
    EXPECT_EQ (cpu.pc, 0x4000);
    // Only the 7 cycles of the entry itself are counted, as nothing is saved on behalf of a tune
    // with its own vector.
    EXPECT_EQ (cpu.cycles, 7u);
}

// Reading an interrupt register clears it, so one read too many would lose an interrupt. The test
// sets the flags directly and watches which instructions change them.
TEST (C64Cpu, readsWithSideEffectsHappenOnceAndJumpsDoNotRead)
{
    Bench bench;
    auto& machine = *bench.machine;
    auto& cpu = bench.cpu;
    // With $35 the I/O registers stay visible while the KERNAL gives way to RAM, so the addresses
    // $DC0D and $D019 below reach the chips.
    machine.write (1, 0x35);
    machine.chips.cia1.flags = 0x01;
    machine.chips.cia1.mask = 0x01;

    // JMP and JSR to an I/O register leave its flags alone.
    machine.memory[0x1000] = 0x4C;
    machine.memory[0x1001] = 0x0D;
    machine.memory[0x1002] = 0xDC;
    cpu.pc = 0x1000;
    ASSERT_EQ (cpu.step(), C64Cpu::returned);
    // Only the opcode is replaced; the operand $DC0D stays in memory, here for JSR and further
    // down for LDA.
    machine.memory[0x1000] = 0x20;
    cpu.pc = 0x1000;
    ASSERT_EQ (cpu.step(), C64Cpu::returned);
    EXPECT_EQ (machine.chips.cia1.flags, 0x01);

    // LDA $DC0D sees the flags and clears them by its one read.
    machine.memory[0x1000] = 0xAD;
    cpu.pc = 0x1000;
    ASSERT_EQ (cpu.step(), C64Cpu::returned);
    // The source's bit 0 together with bit 7, which reports that an enabled source has fired. The
    // value shows that the read returned the flags before clearing them.
    EXPECT_EQ (cpu.a, 0x81);
    EXPECT_EQ (machine.chips.cia1.flags, 0x00);

    // INC $D019 writes the old value back first, which acknowledges the raster interrupt.
    machine.chips.vicFlags = 0x01;
    machine.chips.vicMask = 0x01;
    EXPECT_TRUE (machine.chips.irqPending());
    machine.memory[0x1000] = 0xEE;
    machine.memory[0x1001] = 0x19;
    machine.memory[0x1002] = 0xD0;
    cpu.pc = 0x1000;
    ASSERT_EQ (cpu.step(), C64Cpu::returned);
    // Writing a 1 to a flag's bit clears it. The raised value has bit 0 clear, since the old one
    // had it set, so without the first write of the old value the flag would remain.
    EXPECT_EQ (machine.chips.vicFlags, 0x00);
    EXPECT_FALSE (machine.chips.irqPending());
}

} // namespace
} // namespace sarnik
