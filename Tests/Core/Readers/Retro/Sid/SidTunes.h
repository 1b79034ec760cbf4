#pragma once

// SID tunes for the tests, hand-assembled: a small 6502 assembler with
// labels, the PSID and RSID file layout, and the tunes that play a known
// scale through the sound chip: a PSID tune whose play routine is called per
// frame, an RSID tune driven by CIA 1 timer interrupts and one driven by CIA 2
// NMIs, each playing eight notes of 20 frames every 25 frames on voice 1.

#include "Core/Readers/Retro/RetroTestSupport.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sarnik::retrotest
{

/** A 6502 assembler of the few forms the tunes use; labels may be used before they are placed. */
class Asm
{
public:
    explicit Asm (std::uint16_t origin) : origin (origin) {}

    std::uint16_t here() const { return (std::uint16_t) (origin + code.size()); }
    Asm& label (const std::string& name)
    {
        labels[name] = here();
        return *this;
    }
    /** Raw bytes. */
    Asm& bytes (std::initializer_list<std::uint8_t> values)
    {
        code.insert (code.end(), values);
        return *this;
    }
    Asm& op (std::uint8_t opcode) { return bytes ({ opcode }); }
    Asm& imm (std::uint8_t opcode, std::uint8_t value) { return bytes ({ opcode, value }); }
    Asm& zp (std::uint8_t opcode, std::uint8_t address) { return bytes ({ opcode, address }); }
    Asm& abs (std::uint8_t opcode, std::uint16_t address)
    {
        return bytes ({ opcode, (std::uint8_t) address, (std::uint8_t) (address >> 8) });
    }
    /** An absolute operand naming a label (plus an offset). */
    Asm& abs (std::uint8_t opcode, const std::string& target, int offset = 0)
    {
        op (opcode);
        absolutes.push_back ({ code.size(), target, offset });
        return bytes ({ 0, 0 });
    }
    /** The low or high byte of a label's address as an immediate. */
    Asm& immLow (std::uint8_t opcode, const std::string& target)
    {
        op (opcode);
        lows.push_back ({ code.size(), target, 0 });
        return bytes ({ 0 });
    }
    Asm& immHigh (std::uint8_t opcode, const std::string& target)
    {
        op (opcode);
        highs.push_back ({ code.size(), target, 0 });
        return bytes ({ 0 });
    }
    Asm& branch (std::uint8_t opcode, const std::string& target)
    {
        op (opcode);
        branches.push_back ({ code.size(), target, 0 });
        return bytes ({ 0 });
    }

    /** The code with every label filled in. */
    Bytes assemble() const
    {
        auto out = code;
        for (const auto& use : absolutes)
        {
            const auto address = (std::uint16_t) (labels.at (use.label) + use.offset);
            out[use.at] = (std::uint8_t) address;
            out[use.at + 1] = (std::uint8_t) (address >> 8);
        }
        for (const auto& use : lows)
            out[use.at] = (std::uint8_t) labels.at (use.label);
        for (const auto& use : highs)
            out[use.at] = (std::uint8_t) (labels.at (use.label) >> 8);
        for (const auto& use : branches)
            out[use.at] = (std::uint8_t) (labels.at (use.label) - (origin + use.at + 1));
        return out;
    }

    std::uint16_t address (const std::string& name) const { return labels.at (name); }

private:
    struct Use
    {
        std::size_t at;
        std::string label;
        int offset;
    };
    std::uint16_t origin;
    Bytes code;
    std::map<std::string, std::uint16_t> labels;
    std::vector<Use> absolutes, lows, highs, branches;
};

/** The frequency word of a MIDI key on the PAL clock. */
inline std::uint16_t palFrequency (int key)
{
    const double hertz = 440.0 * std::pow (2.0, (key - 69) / 12.0);
    return (std::uint16_t) std::lround (hertz * 16777216.0 / 985248.0);
}

/** The C major scale from middle C, eight notes. */
inline const std::vector<int>& scaleKeys()
{
    static const std::vector<int> keys { 60, 62, 64, 65, 67, 69, 71, 72 };
    return keys;
}

/** The scale player's frames: a note starts every 25 calls and its gate closes 20 calls later. */
inline constexpr int framesPerNote = 25;
inline constexpr int gateFrames = 20;

/** The body shared by the three scale tunes: one call per frame (or interrupt). Uses
    $FB (calls into the note) and $FC (the note); after the last note it does nothing. */
inline void scaleStep (Asm& a, const std::string& done)
{
    a.zp (0xA6, 0xFC)             // LDX $FC
        .imm (0xE0, 8)            // CPX #8
        .branch (0xF0, done)      // BEQ done
        .zp (0xA5, 0xFB)          // LDA $FB
        .branch (0xD0, "notStart") // BNE notStart
        .op (0x8A)                // TXA
        .op (0x0A)                // ASL A
        .op (0xA8)                // TAY
        .abs (0xB9, "table")      // LDA table,Y
        .abs (0x8D, 0xD400)       // STA $D400
        .abs (0xB9, "table", 1)   // LDA table+1,Y
        .abs (0x8D, 0xD401)       // STA $D401
        .imm (0xA9, 0x21)         // LDA #$21 (sawtooth, gate)
        .abs (0x8D, 0xD404)       // STA $D404
        .label ("notStart")
        .zp (0xA5, 0xFB)          // LDA $FB
        .imm (0xC9, gateFrames)   // CMP #20
        .branch (0xD0, "noOff")   // BNE noOff
        .imm (0xA9, 0x20)         // LDA #$20 (gate off)
        .abs (0x8D, 0xD404)       // STA $D404
        .label ("noOff")
        .zp (0xE6, 0xFB)          // INC $FB
        .zp (0xA5, 0xFB)          // LDA $FB
        .imm (0xC9, framesPerNote) // CMP #25
        .branch (0xD0, done)      // BNE done
        .imm (0xA9, 0)            // LDA #0
        .zp (0x85, 0xFB)          // STA $FB
        .zp (0xE6, 0xFC);         // INC $FC
}

/** Volume, envelope and the two counters. */
inline void scaleSetUp (Asm& a)
{
    a.imm (0xA9, 0x0F).abs (0x8D, 0xD418)  // volume
        .imm (0xA9, 0x00).abs (0x8D, 0xD405) // attack, decay
        .imm (0xA9, 0xF0).abs (0x8D, 0xD406) // sustain, release
        .imm (0xA9, 0x00).zp (0x85, 0xFB).zp (0x85, 0xFC);
}

inline void scaleTable (Asm& a)
{
    a.label ("table");
    for (const int key : scaleKeys())
    {
        const auto word = palFrequency (key);
        a.bytes ({ (std::uint8_t) word, (std::uint8_t) (word >> 8) });
    }
}

struct SidTuneCode
{
    std::uint16_t load = 0x1000;
    std::uint16_t init = 0x1000;
    std::uint16_t play = 0;
    Bytes code;
};

/** PSID: init sets up, play steps the scale once per frame. */
inline SidTuneCode psidScale()
{
    Asm a (0x1000);
    scaleSetUp (a);
    a.op (0x60); // RTS
    a.label ("play");
    scaleStep (a, "done");
    a.label ("done").op (0x60);
    scaleTable (a);
    return { 0x1000, 0x1000, a.address ("play"), a.assemble() };
}

/** RSID: init installs the IRQ vector, sets CIA 1 timer A to one interrupt per PAL
    frame (19,656 cycles), clears I and returns; the interrupt steps the scale and
    leaves through the KERNAL's end. */
inline SidTuneCode rsidIrqScale()
{
    Asm a (0x1000);
    a.op (0x78)                                            // SEI
        .immLow (0xA9, "irq").abs (0x8D, 0x0314)           // vector low
        .immHigh (0xA9, "irq").abs (0x8D, 0x0315)          // vector high
        .imm (0xA9, 0xC7).abs (0x8D, 0xDC04)               // latch 19655
        .imm (0xA9, 0x4C).abs (0x8D, 0xDC05)
        .imm (0xA9, 0x11).abs (0x8D, 0xDC0E);              // force load, start
    scaleSetUp (a);
    a.op (0x58).op (0x60);                                 // CLI, RTS
    a.label ("irq");
    scaleStep (a, "done");
    a.label ("done").abs (0x4C, 0xEA31);                   // JMP $EA31
    scaleTable (a);
    return { 0x1000, 0x1000, 0, a.assemble() };
}

/** RSID: init installs the NMI vector and starts CIA 2 timer A with its interrupt,
    and returns with I still set; the NMI steps the scale, reads $DD0D and returns. */
inline SidTuneCode rsidNmiScale()
{
    Asm a (0x1000);
    a.immLow (0xA9, "nmi").abs (0x8D, 0x0318)
        .immHigh (0xA9, "nmi").abs (0x8D, 0x0319)
        .imm (0xA9, 0xC7).abs (0x8D, 0xDD04)
        .imm (0xA9, 0x4C).abs (0x8D, 0xDD05)
        .imm (0xA9, 0x81).abs (0x8D, 0xDD0D)               // NMI on timer A
        .imm (0xA9, 0x11).abs (0x8D, 0xDD0E);
    scaleSetUp (a);
    a.op (0x60);
    a.label ("nmi");
    scaleStep (a, "done");
    a.label ("done").abs (0xAD, 0xDD0D).op (0x40);         // LDA $DD0D, RTI
    scaleTable (a);
    return { 0x1000, 0x1000, 0, a.assemble() };
}

struct SidFileFields
{
    bool rsid = false;
    int version = 2;
    int songs = 1;
    int startSong = 1;
    std::uint32_t speed = 0;
    std::uint16_t flags = 0;
    std::uint8_t byte122 = 0;
    std::uint8_t byte123 = 0;
    std::string name = "Scale";
    std::string author = "Sarnik Tests";
    std::string released = "2024 Tests";
    /** The load address goes in front of the data instead of into the header. */
    bool embeddedLoad = false;
};

/** A PSID or RSID file holding the tune. */
inline Bytes sidFile (const SidTuneCode& tune, const SidFileFields& fields = {})
{
    Bytes out;
    putText (out, fields.rsid ? "RSID" : "PSID");
    const std::size_t headerSize = fields.version == 1 ? 118 : 124;
    put16be (out, (unsigned) fields.version);
    put16be (out, (unsigned) headerSize);
    put16be (out, fields.embeddedLoad ? 0 : tune.load);
    put16be (out, tune.init);
    put16be (out, tune.play);
    put16be (out, (unsigned) fields.songs);
    put16be (out, (unsigned) fields.startSong);
    put32be (out, fields.speed);
    putField (out, fields.name, 32);
    putField (out, fields.author, 32);
    putField (out, fields.released, 32);
    if (fields.version >= 2)
    {
        put16be (out, fields.flags);
        put16be (out, 0);
        put8 (out, fields.byte122);
        put8 (out, fields.byte123);
    }
    if (fields.embeddedLoad)
        put16le (out, tune.load);
    out.insert (out.end(), tune.code.begin(), tune.code.end());
    return out;
}

} // namespace sarnik::retrotest
