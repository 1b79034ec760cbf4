/*
 * Interprets 6502 instructions against a shared machine object, using a 256-entry table that gives
 * each opcode its operation, addressing mode and cycle cost. A run starts either from call, which
 * loops until the routine returns, fails or uses up its cycles, or from step, which does one
 * instruction and leaves chip time and interrupts to the caller. Both check that the byte at pc
 * can be run before they enter execute, which works out the address, charges the cycles and then
 * carries out the operation. Registers, flags and the cycle count persist between steps, and irq
 * and nmi change that same state, so they belong between instructions.
 */
#include "Core/Readers/Retro/Sid/C64Cpu.h"

namespace sarnik
{
namespace
{
// The value none has to stay first: it is 0, the operation of a default CpuOpcode, so a table slot
// that is not filled in reads as having no entry.
enum Operation : std::uint8_t
{
    none,
    ADC, AND, ASL, BCC, BCS, BEQ, BIT, BMI, BNE, BPL, BRK, BVC, BVS, CLC, CLD, CLI, CLV, CMP, CPX, CPY,
    DEC, DEX, DEY, EOR, INC, INX, INY, JMP, JSR, LDA, LDX, LDY, LSR, NOP, ORA, PHA, PHP, PLA, PLP, ROL,
    ROR, RTI, RTS, SBC, SEC, SED, SEI, STA, STX, STY, TAX, TAY, TSX, TXA, TXS, TYA,
    // The stable undocumented operations.
    LAX, SAX, SLO, RLA, SRE, RRA, DCP, ISC, ANC, ALR, ARR, SBX, LAS, SHA, SHX, SHY, TAS
};

using M = CpuMode;

// Fills the table by columns first and single opcodes after, and a later set replaces an earlier
// one. The order therefore matters: the STA group writes load timings that the three store lines
// correct, and slot 0x89 is cleared before it becomes a NOP.
std::array<CpuOpcode, 256> buildOpcodeTable()
{
    std::array<CpuOpcode, 256> table {};
    const auto set = [&table] (int opcode, Operation operation, M mode, int cycles, bool crossing = false)
    { table[(std::size_t) opcode] = { operation, mode, (std::uint8_t) cycles, crossing }; };

    // The eight operations of the ALU group share their addressing columns.
    const auto group = [&] (int base, Operation operation)
    {
        // The offsets are added to the base of the operation, so ADC with base 0x60 gets its
        // immediate form at 0x69 and its absolute,X form at 0x7D. Only the three forms marked true
        // can pay for a page crossing.
        set (base + 0x01, operation, M::indirectX, 6);
        set (base + 0x05, operation, M::zeroPage, 3);
        set (base + 0x09, operation, M::immediate, 2);
        set (base + 0x0D, operation, M::absolute, 4);
        set (base + 0x11, operation, M::indirectY, 5, true);
        set (base + 0x15, operation, M::zeroPageX, 4);
        set (base + 0x19, operation, M::absoluteY, 4, true);
        set (base + 0x1D, operation, M::absoluteX, 4, true);
    };
    group (0x00, ORA);
    group (0x20, AND);
    group (0x40, EOR);
    group (0x60, ADC);
    group (0xC0, CMP);
    group (0xE0, SBC);
    group (0xA0, LDA);
    group (0x80, STA);
    // Stores take no extra cycle: their indexed forms always take it.
    table[0x89] = {};
    set (0x91, STA, M::indirectY, 6);
    set (0x99, STA, M::absoluteY, 5);
    set (0x9D, STA, M::absoluteX, 5);

    // Read-modify-write shifts and counts, and their undocumented combinations.
    const auto modify = [&] (int base, Operation operation, bool withAccumulator)
    {
        // No form here is marked for page crossings: the absolute,X form costs 7 cycles whether or
        // not the index leaves the page. The accumulator form is optional because 0xCA and 0xEA,
        // where DEC and INC would have it, are DEX and NOP.
        set (base + 0x06, operation, M::zeroPage, 5);
        set (base + 0x0E, operation, M::absolute, 6);
        set (base + 0x16, operation, M::zeroPageX, 6);
        set (base + 0x1E, operation, M::absoluteX, 7);
        if (withAccumulator)
            set (base + 0x0A, operation, M::accumulator, 2);
    };
    modify (0x00, ASL, true);
    modify (0x20, ROL, true);
    modify (0x40, LSR, true);
    modify (0x60, ROR, true);
    modify (0xC0, DEC, false);
    modify (0xE0, INC, false);
    const auto combined = [&] (int base, Operation operation)
    {
        // These forms have fixed costs too, and there is no accumulator form, so the operations
        // can change memory and then combine the result with A without the two getting mixed up.
        set (base + 0x03, operation, M::indirectX, 8);
        set (base + 0x07, operation, M::zeroPage, 5);
        set (base + 0x0F, operation, M::absolute, 6);
        set (base + 0x13, operation, M::indirectY, 8);
        set (base + 0x17, operation, M::zeroPageX, 6);
        set (base + 0x1B, operation, M::absoluteY, 7);
        set (base + 0x1F, operation, M::absoluteX, 7);
    };
    combined (0x00, SLO);
    combined (0x20, RLA);
    combined (0x40, SRE);
    combined (0x60, RRA);
    combined (0xC0, DCP);
    combined (0xE0, ISC);

    set (0x00, BRK, M::implied, 7);
    set (0x08, PHP, M::implied, 3);
    set (0x10, BPL, M::relative, 2);
    set (0x18, CLC, M::implied, 2);
    set (0x20, JSR, M::absolute, 6);
    set (0x24, BIT, M::zeroPage, 3);
    set (0x28, PLP, M::implied, 4);
    set (0x2C, BIT, M::absolute, 4);
    set (0x30, BMI, M::relative, 2);
    set (0x38, SEC, M::implied, 2);
    set (0x40, RTI, M::implied, 6);
    set (0x48, PHA, M::implied, 3);
    set (0x4C, JMP, M::absolute, 3);
    set (0x50, BVC, M::relative, 2);
    set (0x58, CLI, M::implied, 2);
    set (0x60, RTS, M::implied, 6);
    set (0x68, PLA, M::implied, 4);
    set (0x6C, JMP, M::indirect, 5);
    set (0x70, BVS, M::relative, 2);
    set (0x78, SEI, M::implied, 2);
    set (0x84, STY, M::zeroPage, 3);
    set (0x86, STX, M::zeroPage, 3);
    set (0x88, DEY, M::implied, 2);
    set (0x8A, TXA, M::implied, 2);
    set (0x8C, STY, M::absolute, 4);
    set (0x8E, STX, M::absolute, 4);
    set (0x90, BCC, M::relative, 2);
    set (0x94, STY, M::zeroPageX, 4);
    set (0x96, STX, M::zeroPageY, 4);
    set (0x98, TYA, M::implied, 2);
    set (0x9A, TXS, M::implied, 2);
    set (0xA0, LDY, M::immediate, 2);
    set (0xA2, LDX, M::immediate, 2);
    set (0xA4, LDY, M::zeroPage, 3);
    set (0xA6, LDX, M::zeroPage, 3);
    set (0xA8, TAY, M::implied, 2);
    set (0xAA, TAX, M::implied, 2);
    set (0xAC, LDY, M::absolute, 4);
    set (0xAE, LDX, M::absolute, 4);
    set (0xB0, BCS, M::relative, 2);
    set (0xB4, LDY, M::zeroPageX, 4);
    set (0xB6, LDX, M::zeroPageY, 4);
    set (0xB8, CLV, M::implied, 2);
    set (0xBA, TSX, M::implied, 2);
    set (0xBC, LDY, M::absoluteX, 4, true);
    set (0xBE, LDX, M::absoluteY, 4, true);
    set (0xC0, CPY, M::immediate, 2);
    set (0xC4, CPY, M::zeroPage, 3);
    set (0xC8, INY, M::implied, 2);
    set (0xCA, DEX, M::implied, 2);
    set (0xCC, CPY, M::absolute, 4);
    set (0xD0, BNE, M::relative, 2);
    set (0xD8, CLD, M::implied, 2);
    set (0xE0, CPX, M::immediate, 2);
    set (0xE4, CPX, M::zeroPage, 3);
    set (0xE8, INX, M::implied, 2);
    set (0xEA, NOP, M::implied, 2);
    set (0xEC, CPX, M::absolute, 4);
    set (0xF0, BEQ, M::relative, 2);
    set (0xF8, SED, M::implied, 2);

    // Undocumented loads, stores and immediates.
    set (0xA3, LAX, M::indirectX, 6);
    set (0xA7, LAX, M::zeroPage, 3);
    set (0xAB, LAX, M::immediate, 2);
    set (0xAF, LAX, M::absolute, 4);
    set (0xB3, LAX, M::indirectY, 5, true);
    // The index is Y here and in the SAX form at 0x97, as in the zero page forms of LDX and STX,
    // while the neighbouring columns use X.
    set (0xB7, LAX, M::zeroPageY, 4);
    set (0xBF, LAX, M::absoluteY, 4, true);
    set (0x83, SAX, M::indirectX, 6);
    set (0x87, SAX, M::zeroPage, 3);
    set (0x8F, SAX, M::absolute, 4);
    set (0x97, SAX, M::zeroPageY, 4);
    set (0x0B, ANC, M::immediate, 2);
    set (0x2B, ANC, M::immediate, 2);
    set (0x4B, ALR, M::immediate, 2);
    set (0x6B, ARR, M::immediate, 2);
    set (0xCB, SBX, M::immediate, 2);
    // The stable alias of SBC #imm, which packed tunes use.
    set (0xEB, SBC, M::immediate, 2);
    set (0xBB, LAS, M::absoluteY, 4);
    set (0x93, SHA, M::indirectY, 6);
    set (0x9F, SHA, M::absoluteY, 5);
    set (0x9E, SHX, M::absoluteY, 5);
    set (0x9C, SHY, M::absoluteX, 5);
    set (0x9B, TAS, M::absoluteY, 5);

    // NOPs with their operand bytes.
    for (const int opcode : { 0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA })
        set (opcode, NOP, M::implied, 2);
    for (const int opcode : { 0x80, 0x82, 0x89, 0xC2, 0xE2 })
        set (opcode, NOP, M::immediate, 2);
    for (const int opcode : { 0x04, 0x44, 0x64 })
        set (opcode, NOP, M::zeroPage, 3);
    for (const int opcode : { 0x14, 0x34, 0x54, 0x74, 0xD4, 0xF4 })
        set (opcode, NOP, M::zeroPageX, 4);
    set (0x0C, NOP, M::absolute, 4);
    for (const int opcode : { 0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC })
        set (opcode, NOP, M::absoluteX, 4, true);
    // The twelve halting opcodes and the unstable 0x8B have no entry.
    return table;
}
} // namespace

// Built during static initialisation. Code that runs in another source file's static initialisers
// could see it still zeroed, with every opcode reading as none.
const std::array<CpuOpcode, 256> opcodeTable = buildOpcodeTable();

void C64Cpu::startCall (std::uint16_t entry, std::uint8_t aValue)
{
    pc = entry;
    a = aValue;
    x = 0;
    y = 0;
    s = 0xFF;
    p = 0x24;
    cycles = 0;
    // The routine's final RTS lands on 0xFFFF.
    push (0xFF);
    // The high byte goes first, so 0xFF lies at 0x01FF and 0xFE at 0x01FE, and s ends at 0xFD. RTS
    // pulls 0xFE, then 0xFF, and adds one to 0xFFFE.
    push (0xFE);
}

// The limit is tested only between instructions, so the last one may run past it, and a limit of 0
// executes nothing. No interrupt is delivered in this loop. After noEntry or romOrIo, pc still
// points at the instruction that was refused.
C64Cpu::Result C64Cpu::call (std::uint16_t entry, std::uint8_t aValue, std::uint64_t limit)
{
    startCall (entry, aValue);
    // The cycle count restarts at 0 for the call while the chip clock runs on, so the clock's
    // value at entry is the offset between the two.
    const auto base = machine.chips.cycle;
    while (cycles < limit)
    {
        if (machine.cannotExecute (pc))
            return romOrIo;
        if (opcodeTable[machine.peek (pc)].operation == none)
            return noEntry;
        const bool back = execute();
        // Chips move on after the instruction, so a register it reads shows the state from before
        // its own cycles. This also comes before the return test, so the final RTS is counted in
        // chip time.
        machine.chips.advanceTo (base + cycles);
        if (back)
            return returned;
    }
    return limitReached;
}

// Makes the same two checks as call, in the same order, but drops the result of execute. An RTS to
// 0xFFFF is therefore reported as returned just like any other instruction, and a driver has to
// look at pc to see that a routine has ended.
C64Cpu::Result C64Cpu::step()
{
    if (machine.cannotExecute (pc))
        return romOrIo;
    if (opcodeTable[machine.peek (pc)].operation == none)
        return noEntry;
    execute();
    return returned;
}

// Pushes the return address high byte first and the flags last, the reverse of the order in which
// RTI pulls them. The pushed flags have B clear, which lets a handler tell this entry from BRK.
void C64Cpu::irq()
{
    if ((p & flagI) != 0)
        return;
    push ((std::uint8_t) (pc >> 8));
    push ((std::uint8_t) pc);
    push ((std::uint8_t) ((p & ~flagB) | flagU));
    p |= flagI;
    pc = (std::uint16_t) (machine.read (0xFFFE) | machine.read (0xFFFF) << 8);
    cycles += 7;
}

// Unlike irq, this does not look at I. It takes one of three ways: the built-in end of the
// handler, the handler named by the RAM vector at 0x0318, or, with the KERNAL banked out, the
// vector at 0xFFFA.
void C64Cpu::nmi()
{
    push ((std::uint8_t) (pc >> 8));
    push ((std::uint8_t) pc);
    push ((std::uint8_t) ((p & ~flagB) | flagU));
    p |= flagI;
    if (machine.kernalIsVisible())
    {
        const auto vector = (std::uint16_t) (machine.memory[0x0318] | machine.memory[0x0319] << 8);
        // A vector of 0 counts as never set and is treated like the default 0xFEBC.
        if (vector == 0 || vector == 0xFEBC)
        {
            // The stub at 0xFEBC pulls Y, X and A before its RTI, so they must be on the stack in
            // this order. The RAM vector path does not push them: a handler entered that way finds
            // only the address and flags.
            push (a);
            push (x);
            push (y);
            // The value is not needed. Reading this register clears the flags of the second CIA
            // and its mark for an NMI already taken, without which no later NMI would be due.
            machine.read (0xDD0D);
            pc = 0xFEBC;
            cycles += 16;
            return;
        }
        pc = vector;
        cycles += 7;
        return;
    }
    pc = (std::uint16_t) (machine.read (0xFFFA) | machine.read (0xFFFB) << 8);
    cycles += 7;
}

// Adds the value and the carry to A, in binary or, when D is set, digit by digit. In the decimal
// case the flags come from different stages of the sum, so the order of the steps below must be
// kept.
void C64Cpu::adc (std::uint8_t value)
{
    const unsigned carry = p & flagC;
    if ((p & flagD) == 0)
    {
        const unsigned sum = a + value + carry;
        setFlag (flagC, sum > 0xFF);
        // V is set when both inputs have the same sign and the sum has the other: 0x50 + 0x50
        // gives 0xA0, so V and N are set and C is clear.
        setFlag (flagV, (~(a ^ value) & (a ^ sum) & 0x80) != 0);
        a = (std::uint8_t) sum;
        setNz (a);
        return;
    }
    // NMOS decimal mode: Z from the binary sum, N and V from the sum after the
    // low digit is adjusted and before the high one is.
    unsigned low = (a & 0x0F) + (value & 0x0F) + carry;
    // Adding 6 skips the six codes above 9, so a digit overflow shows up in bit 4. For 0x58 + 0x46
    // with C clear, low goes from 14 to 20 and carries, high becomes 10 and then 16, and the
    // result is 0x04 with C set, that is 104.
    if (low > 9)
        low += 6;
    unsigned high = (a >> 4) + (value >> 4) + (low > 0x0F ? 1 : 0);
    // Z can disagree with the result: 0x99 + 0x01 leaves 0x00 in A, but the binary sum is 0x9A, so
    // Z stays clear.
    setFlag (flagZ, ((a + value + carry) & 0xFF) == 0);
    setFlag (flagN, (high & 0x08) != 0);
    setFlag (flagV, (((high << 4) ^ a) & 0x80) != 0 && ((a ^ value) & 0x80) == 0);
    if (high > 9)
        high += 6;
    setFlag (flagC, high > 0x0F);
    a = (std::uint8_t) ((high << 4) | (low & 0x0F));
}

// A clear C means a borrow of one. The unsigned difference wraps to a huge number when it goes
// below zero, so a value under 0x100 means no borrow: 0x10 - 0x20 with C set gives 0xF0 and clears
// C.
void C64Cpu::sbc (std::uint8_t value)
{
    const unsigned borrow = (p & flagC) != 0 ? 0 : 1;
    const unsigned difference = (unsigned) a - value - borrow;
    // The flags are those of the binary difference in both modes.
    setFlag (flagC, difference < 0x100);
    setFlag (flagV, ((a ^ value) & (a ^ difference) & 0x80) != 0);
    const auto binary = (std::uint8_t) difference;
    setNz (binary);
    if ((p & flagD) == 0)
    {
        a = binary;
        return;
    }
    int low = (a & 0x0F) - (value & 0x0F) - (int) borrow;
    int high = (a >> 4) - (value >> 4);
    // Each digit difference lies between -16 and 15, and in that range bit 4 is set exactly for
    // the negative ones. For 0x42 - 0x17 with C set, low is -5, becomes -11 and masks to 5, high
    // drops from 3 to 2, and A is 0x25.
    if ((low & 0x10) != 0)
    {
        low -= 6;
        --high;
    }
    if ((high & 0x10) != 0)
        high -= 6;
    a = (std::uint8_t) (((high & 0x0F) << 4) | (low & 0x0F));
}

// C is the unsigned comparison, while N is just bit 7 of the difference and not a signed order:
// 0x10 against 0x90 gives 0x80, so N is set and C clear. V, D and the register itself are left
// alone.
void C64Cpu::compare (std::uint8_t reg, std::uint8_t value)
{
    setFlag (flagC, reg >= value);
    setNz ((std::uint8_t) (reg - value));
}

// ANDs A with the value, then rotates right through the carry. In binary mode C and V come from
// the rotated result and not from the bit shifted out: A 0xFF, value 0xC0 and C clear give 0x60,
// with C set from bit 6 and V clear because bits 6 and 5 agree.
void C64Cpu::arr (std::uint8_t value)
{
    const std::uint8_t masked = a & value;
    const std::uint8_t carryIn = (p & flagC) != 0 ? 0x80 : 0;
    std::uint8_t result = (std::uint8_t) ((masked >> 1) | carryIn);
    if ((p & flagD) == 0)
    {
        setNz (result);
        setFlag (flagC, (result & 0x40) != 0);
        setFlag (flagV, (((result >> 6) ^ (result >> 5)) & 1) != 0);
        a = result;
        return;
    }
    // NMOS decimal mode: N and Z from the shifted value, V from its bit 6 against
    // the operand's, then each digit adjusted.
    setNz (result);
    setFlag (flagV, ((result ^ masked) & 0x40) != 0);
    // Both digit tests use the value before the shift. With masked 0x55 and C clear the shifted
    // value is 0x2A. The low digit 5 + 1 exceeds 5, so it becomes 0 without a carry into the high
    // one. The high digit does the same, giving 0x80 with C set.
    if ((masked & 0x0F) + (masked & 0x01) > 5)
        result = (std::uint8_t) ((result & 0xF0) | ((result + 6) & 0x0F));
    const bool highCarry = (masked >> 4) + ((masked >> 4) & 0x01) > 5;
    setFlag (flagC, highCarry);
    if (highCarry)
        result = (std::uint8_t) (result + 0x60);
    a = result;
}

// Requires an opcode with an entry at pc, which call and step check first. Without one it would
// move pc by a byte and charge no cycles. By the time the operation runs, pc is already past the
// operand bytes, and branches, JSR and BRK depend on that.
bool C64Cpu::execute()
{
    const auto& entry = opcodeTable[machine.peek (pc)];
    pc = (std::uint16_t) (pc + 1);
    std::uint16_t address = 0;
    bool crossed = false;
    switch (entry.mode)
    {
        case M::implied:
        case M::accumulator:
            break;
        case M::immediate:
            // The address is that of the operand byte itself, so the operand helper can treat
            // immediates and memory alike.
            address = pc;
            pc = (std::uint16_t) (pc + 1);
            break;
        case M::zeroPage:
            address = machine.peek (pc);
            pc = (std::uint16_t) (pc + 1);
            break;
        case M::zeroPageX:
            // The cast keeps the sum in page zero: 0xF0 with X at 0x20 addresses 0x10, not 0x110.
            address = (std::uint8_t) (machine.peek (pc) + x);
            pc = (std::uint16_t) (pc + 1);
            break;
        case M::zeroPageY:
            address = (std::uint8_t) (machine.peek (pc) + y);
            pc = (std::uint16_t) (pc + 1);
            break;
        case M::absolute:
        case M::indirect:
            // For the indirect mode this is only the address of the pointer. JMP reads the target
            // itself.
            address = (std::uint16_t) (machine.peek (pc) | machine.peek ((std::uint16_t) (pc + 1)) << 8);
            pc = (std::uint16_t) (pc + 2);
            break;
        case M::absoluteX:
        case M::absoluteY:
        {
            const auto base = (std::uint16_t) (machine.peek (pc) | machine.peek ((std::uint16_t) (pc + 1)) << 8);
            address = (std::uint16_t) (base + (entry.mode == M::absoluteX ? x : y));
            // Compares the pages before and after indexing: 0x12F0 plus 0x20 is 0x1310, a
            // crossing. A sum beyond 0xFFFF wraps to the start of memory and counts as a crossing
            // as well.
            crossed = ((base ^ address) & 0xFF00) != 0;
            pc = (std::uint16_t) (pc + 2);
            break;
        }
        case M::indirectX:
        {
            const auto pointer = (std::uint8_t) (machine.peek (pc) + x);
            // The second pointer byte wraps within page zero, so a pointer at 0xFF takes its high
            // byte from 0x00.
            address = (std::uint16_t) (machine.read (pointer) | machine.read ((std::uint8_t) (pointer + 1)) << 8);
            pc = (std::uint16_t) (pc + 1);
            break;
        }
        case M::indirectY:
        {
            const auto pointer = machine.peek (pc);
            const auto low = machine.read (pointer);
            const auto base = (std::uint16_t) (low | machine.read ((std::uint8_t) (pointer + 1)) << 8);
            address = (std::uint16_t) (base + y);
            // The sum is an int and keeps its ninth bit: a low byte of 0xF0 with Y at 0x20 gives
            // 0x110, a crossing.
            crossed = low + y > 0xFF;
            pc = (std::uint16_t) (pc + 1);
            break;
        }
        case M::relative:
            // Keeps the place of the offset byte. The branch helper reads it only when the branch
            // is taken.
            address = pc;
            pc = (std::uint16_t) (pc + 1);
            break;
    }
    // A crossing costs a cycle only if the table entry asks for it. Stores and read-modify-write
    // forms have that cycle in their base cost.
    cycles += entry.cycles + (entry.pageCrossing && crossed ? 1 : 0);

    // The operand of a reading instruction; an immediate is an operand byte, fetched without side effects.
    const auto operand = [&]() -> std::uint8_t
    { return entry.mode == M::immediate ? machine.peek (address) : machine.read (address); };
    // The offset is signed and counts from the instruction after the branch, and so does the page
    // test. With pc at 0x10FE and offset 0x05 the target is 0x1103 on another page, which costs 2
    // extra cycles. An offset of 0xFB goes back 5.
    const auto branch = [&] (bool taken)
    {
        if (! taken)
            return;
        const auto target = (std::uint16_t) (pc + (std::int8_t) machine.peek (address));
        cycles += ((target ^ pc) & 0xFF00) != 0 ? 2 : 1;
        pc = target;
    };
    // Read-modify-write: the old value goes back first, then the new one.
    const auto modify = [&] (auto change) -> std::uint8_t
    {
        if (entry.mode == M::accumulator)
        {
            a = change (a);
            return a;
        }
        // Both writes count for registers with side effects. Changing 0xD019 this way first writes
        // back the flags just read, which acknowledges them before the new value arrives.
        const auto old = machine.read (address);
        machine.write (address, old);
        const auto value = change (old);
        machine.write (address, value);
        return value;
    };
    const auto asl = [this] (std::uint8_t v) -> std::uint8_t
    {
        setFlag (flagC, (v & 0x80) != 0);
        v = (std::uint8_t) (v << 1);
        setNz (v);
        return v;
    };
    const auto lsr = [this] (std::uint8_t v) -> std::uint8_t
    {
        setFlag (flagC, (v & 0x01) != 0);
        v = (std::uint8_t) (v >> 1);
        setNz (v);
        return v;
    };
    const auto rol = [this] (std::uint8_t v) -> std::uint8_t
    {
        // The old carry is saved before the flag is overwritten with the outgoing bit. Since flagC
        // is 1, it is already in place for bit 0.
        const std::uint8_t in = p & flagC;
        setFlag (flagC, (v & 0x80) != 0);
        v = (std::uint8_t) ((v << 1) | in);
        setNz (v);
        return v;
    };
    const auto ror = [this] (std::uint8_t v) -> std::uint8_t
    {
        // The old carry enters at bit 7, so it too must be taken before C receives bit 0.
        const std::uint8_t in = (p & flagC) != 0 ? 0x80 : 0;
        setFlag (flagC, (v & 0x01) != 0);
        v = (std::uint8_t) ((v >> 1) | in);
        setNz (v);
        return v;
    };
    // Leaves C alone, as does the increment below, so loops can count between the bytes of a
    // longer addition.
    const auto dec = [this] (std::uint8_t v) -> std::uint8_t
    {
        v = (std::uint8_t) (v - 1);
        setNz (v);
        return v;
    };
    const auto inc = [this] (std::uint8_t v) -> std::uint8_t
    {
        v = (std::uint8_t) (v + 1);
        setNz (v);
        return v;
    };
    // The unstable stores keep the high byte of the target plus one.
    const auto highPlusOne = [&]() { return (std::uint8_t) ((address >> 8) + 1); };

    // Each operation that needs its operand asks for it exactly once. A second call would repeat
    // side effects, such as the clearing of the CIA flags.
    switch (entry.operation)
    {
        case ADC: adc (operand()); break;
        case SBC: sbc (operand()); break;
        case AND: a &= operand(); setNz (a); break;
        case ORA: a |= operand(); setNz (a); break;
        case EOR: a ^= operand(); setNz (a); break;
        case CMP: compare (a, operand()); break;
        case CPX: compare (x, operand()); break;
        case CPY: compare (y, operand()); break;
        case BIT:
        {
            // N and V are copied from the operand, and only Z depends on A. With A at 0x01 and an
            // operand of 0xC0 all three are set.
            const auto value = operand();
            setFlag (flagZ, (a & value) == 0);
            p = (std::uint8_t) ((p & ~(flagN | flagV)) | (value & (flagN | flagV)));
            break;
        }
        case LDA: a = operand(); setNz (a); break;
        case LDX: x = operand(); setNz (x); break;
        case LDY: y = operand(); setNz (y); break;
        case LAX: a = x = operand(); setNz (a); break;
        case STA: machine.write (address, a); break;
        case STX: machine.write (address, x); break;
        case STY: machine.write (address, y); break;
        case SAX: machine.write (address, a & x); break;
        case ASL: modify (asl); break;
        case LSR: modify (lsr); break;
        case ROL: modify (rol); break;
        case ROR: modify (ror); break;
        case DEC: modify (dec); break;
        case INC: modify (inc); break;
        // The shift sets C, N and Z, then setNz replaces N and Z with those of A, so only the
        // carry of the shift remains. RLA and SRE work the same way.
        case SLO: a |= modify (asl); setNz (a); break;
        case RLA: a &= modify (rol); setNz (a); break;
        case SRE: a ^= modify (lsr); setNz (a); break;
        // The rotate finishes before the addition starts, so the bit it shifts out is the carry
        // that goes in. With memory 0x03, A 0x10 and C clear, memory becomes 0x01, C is set and A
        // becomes 0x12.
        case RRA: adc (modify (ror)); break;
        // The plain decrement needs no flags of its own, since the comparison sets them. The same
        // holds for ISC and its subtraction.
        case DCP: compare (a, modify ([] (std::uint8_t v) { return (std::uint8_t) (v - 1); })); break;
        case ISC: sbc (modify ([] (std::uint8_t v) { return (std::uint8_t) (v + 1); })); break;
        case ANC:
            a &= operand();
            setNz (a);
            setFlag (flagC, (a & 0x80) != 0);
            break;
        case ALR:
            a &= operand();
            // C takes bit 0 before it is shifted out. Bit 7 of the result is empty, so N always
            // ends clear.
            setFlag (flagC, (a & 0x01) != 0);
            a = (std::uint8_t) (a >> 1);
            setNz (a);
            break;
        case ARR: arr (operand()); break;
        case SBX:
        {
            // A and X are combined and the operand is subtracted without borrow or decimal
            // adjustment, with C set as in a comparison. A at 0x0F, X at 0x3C and an operand of
            // 0x02 leave 0x0A in X and C set.
            const auto value = operand();
            const std::uint8_t both = a & x;
            setFlag (flagC, both >= value);
            x = (std::uint8_t) (both - value);
            setNz (x);
            break;
        }
        case LAS:
            a = x = s = (std::uint8_t) (operand() & s);
            setNz (a);
            break;
        case SHA: machine.write (address, (std::uint8_t) (a & x & highPlusOne())); break;
        // With X at 0xFF and a target in page 0x12, the stored byte is 0x13.
        case SHX: machine.write (address, (std::uint8_t) (x & highPlusOne())); break;
        case SHY: machine.write (address, (std::uint8_t) (y & highPlusOne())); break;
        case TAS:
            // The stack pointer changes first because the stored byte is built from its new value.
            s = a & x;
            machine.write (address, (std::uint8_t) (s & highPlusOne()));
            break;
        case NOP:
            // The NOPs with a memory operand read it, side effects and all.
            if (entry.mode != M::implied && entry.mode != M::immediate)
                machine.read (address);
            break;
        case BCC: branch ((p & flagC) == 0); break;
        case BCS: branch ((p & flagC) != 0); break;
        case BNE: branch ((p & flagZ) == 0); break;
        case BEQ: branch ((p & flagZ) != 0); break;
        case BPL: branch ((p & flagN) == 0); break;
        case BMI: branch ((p & flagN) != 0); break;
        case BVC: branch ((p & flagV) == 0); break;
        case BVS: branch ((p & flagV) != 0); break;
        case CLC: p &= ~flagC; break;
        case SEC: p |= flagC; break;
        case CLI: p &= ~flagI; break;
        case SEI: p |= flagI; break;
        case CLD: p &= ~flagD; break;
        case SED: p |= flagD; break;
        case CLV: p &= ~flagV; break;
        case DEX: x = (std::uint8_t) (x - 1); setNz (x); break;
        case DEY: y = (std::uint8_t) (y - 1); setNz (y); break;
        case INX: x = (std::uint8_t) (x + 1); setNz (x); break;
        case INY: y = (std::uint8_t) (y + 1); setNz (y); break;
        case TAX: x = a; setNz (x); break;
        case TAY: y = a; setNz (y); break;
        case TXA: a = x; setNz (a); break;
        case TYA: a = y; setNz (a); break;
        case TSX: x = s; setNz (x); break;
        // Sets no flags, unlike the other transfers.
        case TXS: s = x; break;
        case PHA: push (a); break;
        // B is set only in pushed copies. PLP and RTI strip it again and force U, so p itself does
        // not pick it up from the stack.
        case PHP: push ((std::uint8_t) (p | flagB | flagU)); break;
        case PLA: a = pull(); setNz (a); break;
        case PLP: p = (std::uint8_t) ((pull() & ~flagB) | flagU); break;
        case JMP:
            if (entry.mode == M::indirect)
            {
                // The pointer's high byte comes from the same page ($xxFF wraps to $xx00).
                const auto low = machine.read (address);
                const auto high = machine.read ((std::uint16_t) ((address & 0xFF00) | ((address + 1) & 0x00FF)));
                pc = (std::uint16_t) (low | high << 8);
            }
            else
                pc = address;
            break;
        case JSR:
        {
            // The pushed address is the last byte of the JSR, since RTS adds one. A JSR at 0x1000
            // pushes 0x1002 and execution resumes at 0x1003.
            const auto back = (std::uint16_t) (pc - 1);
            push ((std::uint8_t) (back >> 8));
            push ((std::uint8_t) back);
            pc = address;
            break;
        }
        case RTS:
        {
            const auto low = pull();
            const auto high = pull();
            pc = (std::uint16_t) ((low | high << 8) + 1);
            // 0xFFFF is the address startCall arranged, so reaching it tells call that the routine
            // is done.
            return pc == 0xFFFF;
        }
        case RTI:
        {
            // Pulls flags, low byte and high byte, and adds nothing to the address, because the
            // interrupt entries push the exact place to resume. The restored flags bring back the
            // earlier state of I.
            p = (std::uint8_t) ((pull() & ~flagB) | flagU);
            const auto low = pull();
            const auto high = pull();
            pc = (std::uint16_t) (low | high << 8);
            return pc == 0xFFFF;
        }
        case BRK:
        {
            // The interrupt it is: the address after its padding byte and the flags with B go to the stack.
            const auto back = (std::uint16_t) (pc + 1);
            push ((std::uint8_t) (back >> 8));
            push ((std::uint8_t) back);
            push ((std::uint8_t) (p | flagB | flagU));
            p |= flagI;
            pc = (std::uint16_t) (machine.read (0xFFFE) | machine.read (0xFFFF) << 8);
            break;
        }
        default: break;
    }
    return false;
}

} // namespace sarnik
