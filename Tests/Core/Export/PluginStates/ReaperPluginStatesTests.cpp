// REAPER's plugin blocks both ways: the chunks the export writes, read back
// by the plugin-state reader into the same states; the reader's refusals on
// hand-made blocks; and the VST2 parameter state of a real project against
// an independent decoding.

#include "Core/Export/PluginStates/ReaperPluginChunk.h"
#include "Core/Export/PluginStates/ReaperPluginStates.h"

#include "Core/Platform/WholeFile.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Support/DnaPython.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace sarnik
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

// Appends the lowest byte first, the order of all numbers in REAPER's state blocks: 0xFEED5EEF
// goes out as EF 5E ED FE.
void le32 (Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) (v >> (8 * i)));
}

// Reads back what le32 wrote. There is no bounds check, so the four bytes from `at` on must exist;
// the tests compare the size of the state or know its layout first.
std::uint32_t le32At (const Bytes& b, std::size_t at)
{
    return (std::uint32_t)b[at] | ((std::uint32_t)b[at + 1] << 8) | ((std::uint32_t)b[at + 2] << 16) |
           ((std::uint32_t)b[at + 3] << 24);
}

// The 24 bytes at the start of every hand-made state: the first word, the magic, a count of 1
// input with its 8-byte mask, and a count of 0 outputs without any mask. The word after them is
// the size of what follows, so it stands at byte 24 here.
Bytes pins (std::uint32_t first, std::uint32_t magic)
{
    Bytes out;
    le32 (out, first);
    le32 (out, magic);
    le32 (out, 1);
    out.insert (out.end(), 8, 0);
    le32 (out, 0);
    return out;
}

// Copies the bits rather than converting the value, so 0.5 becomes 0x3F000000. Copying with memcpy
// avoids reading a float through a pointer of another type.
std::uint32_t floatBits (float f)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &f, 4);
    return bits;
}

/** The word after the zero holds the current program and flags; REAPER writes its own plugins with 0x00100000. */
Bytes vst2Parameters (const std::vector<float>& values, std::uint32_t programWord = 0)
{
    // The parameter form has a magic ending in EF, where the chunk forms end in EE. The size
    // covers the two marker words and the values, but not the zero and the program word before
    // them: three values give 4 * 3 + 8 = 20. The six zero bytes at the end are not counted
    // either.
    auto out = pins (1234, 0xFEED5EEFu);
    le32 (out, 4 * (std::uint32_t)values.size() + 8);
    le32 (out, 0);
    le32 (out, programWord);
    le32 (out, 0xDEADBEEFu);
    le32 (out, 0xDEADF00Du);
    for (const auto v : values)
        le32 (out, floatBits (v));
    out.insert (out.end(), 6, 0);
    return out;
}

// Puts both VST3 states into one block, each after its own length and one more word. Those two
// pairs are the 16 in the size, so a component of two bytes and a controller of one give 19. The
// flag lies outside the counted part, and the tests vary it on its own.
Bytes vst3Layout (std::uint32_t flag, const Bytes& component, const Bytes& controller)
{
    auto out = pins (0, 0xFEED5EEEu);
    le32 (out, 16 + (std::uint32_t) (component.size() + controller.size()));
    le32 (out, 1);
    le32 (out, flag);
    le32 (out, (std::uint32_t)component.size());
    le32 (out, 1);
    out.insert (out.end(), component.begin(), component.end());
    le32 (out, (std::uint32_t)controller.size());
    le32 (out, 0);
    out.insert (out.end(), controller.begin(), controller.end());
    out.insert (out.end(), 6, 0);
    return out;
}

// Has the same magic as the VST3 layout, so the bytes alone do not tell the two apart; the header
// line does. The size is that of the chunk only: three bytes give a 24-byte start, 12 bytes of
// words, the chunk and 6 zeros, 45 in all.
Bytes vst2ChunkLayout (const Bytes& chunk)
{
    auto out = pins (1234, 0xFEED5EEEu);
    le32 (out, (std::uint32_t)chunk.size());
    le32 (out, 1);
    le32 (out, 0);
    out.insert (out.end(), chunk.begin(), chunk.end());
    out.insert (out.end(), 6, 0);
    return out;
}

// The magic word is 0 here, and the size and the list follow the pins directly. The word 1 and the
// six zeros come after the list and are not counted in the size.
Bytes auLayout (const std::string& plist)
{
    Bytes out = pins (1001, 0);
    le32 (out, (std::uint32_t)plist.size());
    out.insert (out.end(), plist.begin(), plist.end());
    le32 (out, 1);
    out.insert (out.end(), 6, 0);
    return out;
}

// Ends every line with a line break, also a last one that had none. A break at the end of the
// input adds no blank line, and an empty text stays empty, so a plugin without state text gets no
// line at all.
std::string indented (const std::string& lines, const char* indent)
{
    std::string out;
    std::istringstream in (lines);
    for (std::string line; std::getline (in, line);)
        out += indent + line + "\n";
    return out;
}

/** A block with its header and its state as base64 lines. */
std::string block (const std::string& header, const Bytes& state)
{
    // The header is passed without its opening bracket, unlike ReaperPluginChunk's header, which
    // already has one.
    return "      <" + header + "\n" + indented (base64Encode (state), "        ") + "      >\n";
}

// The master chain goes in before the tracks, so the tests expect its records first.
std::string project (const std::string& chains, const std::string& master = "")
{
    return "<REAPER_PROJECT 0.1 \"7.0/linux\" 0\n" + master + chains + ">\n";
}

// An empty chain still makes a track, which the numbering of the track keys counts.
std::string track (const std::string& chain)
{
    return "  <TRACK\n    NAME t\n    <FXCHAIN\n" + chain + "    >\n  >\n";
}

std::vector<PluginStateRecord> statesOf (const std::string& text)
{
    return reaperPluginStates (reinterpret_cast<const std::uint8_t*> (text.data()), text.size());
}

const std::string classId = "0123456789ABCDEF0123456789ABCDEF";

// Only the type changes; 1635083896 is "aufx" packed into a number. The other two numbers come
// back in the header that the chunk test expects.
std::string auPlist (std::uint32_t type)
{
    return "<?xml version=\"1.0\"?><plist><dict><key>type</key><integer>" + std::to_string (type) +
           "</integer><key>subtype</key><integer>1148808241</integer><key>manufacturer</key><integer>1097032045"
           "</integer></dict></plist>";
}

// Checks the writer alone: the header line for each format, single words of the state, and the
// error for each record it must refuse. The words are found with the offsets of the hand-made
// layouts above, moved to where the writer's own pin part ends.
TEST (ReaperPluginChunk, headersStatesAndRefusals)
{
    PluginStateRecord vst2;
    vst2.format = "vst2";
    vst2.name = "Comp";
    vst2.pluginId = "vst2:1234";
    ASSERT_TRUE (writeFxpParams (1234, 1, "", {floatBits (0.5f), floatBits (1.0f), 0}, vst2.state));
    ReaperPluginChunk chunk;
    ASSERT_TRUE (reaperPluginChunk (vst2, chunk)) << chunk.error;
    EXPECT_EQ (chunk.header, "<VST \"VST: Comp\" \"\" 0 \"\" 1234 \"\"");
    // The writer's pin part takes 48 bytes, against 24 in the hand-made blocks. Then come five
    // words, three values and the six zeros: 48 + 20 + 12 + 6 = 86. The size word is therefore at
    // 48 and the first value at 68.
    EXPECT_EQ (chunk.stateBytes.size(), 48u + 20u + 4u * 3 + 6u);
    EXPECT_EQ (le32At (chunk.stateBytes, 4), 0xFEED5EEFu);
    EXPECT_EQ (le32At (chunk.stateBytes, 48), 4u * 3 + 8);
    EXPECT_EQ (le32At (chunk.stateBytes, 68), floatBits (0.5f));
    EXPECT_EQ (le32At (chunk.stateBytes, 72), floatBits (1.0f));

    PluginStateRecord vst3;
    vst3.format = "vst3";
    vst3.role = "instrument";
    // Holds all three quote characters and a line break. No quote is free to go around it, so the
    // header uses backquotes, turns the ones inside into apostrophes and makes the line break a
    // blank, since it would otherwise end the header line.
    vst3.name = "Say \"hi\" it's `x`\nnow";
    vst3.pluginId = "vst3:" + classId;
    // The preset spells the class id in lower case and the record in capitals; the writer must
    // still see them as the same plugin.
    Vst3State preset{"0123456789abcdef0123456789abcdef", {1, 2, 3}, {}, false};
    ASSERT_TRUE (preset.writeVstPreset (vst3.state));
    ASSERT_TRUE (reaperPluginChunk (vst3, chunk)) << chunk.error;
    // Without a file name of its own the bundle is named after the plugin; the number
    // before the class id is its first 32 bits.
    EXPECT_EQ (chunk.header, "<VST `VST3i: Say \"hi\" it's 'x' now` `Say \"hi\" it's 'x' now.vst3` 0 \"\" 19088743{"
                                 + classId + "} \"\"");
    // Two words after the size stands the flag. It is 0xFFFF because this preset has no controller
    // state.
    EXPECT_EQ (le32At (chunk.stateBytes, 48 + 8), 0xffffu);

    PluginStateRecord instrument;
    instrument.format = "vst3";
    instrument.pluginId = "vst3:" + classId;
    // An instrument marked this way is written even without a state. Its size word is then 16,
    // just the two pairs of words around an empty component and an empty controller.
    instrument.isExportInstrument = true;
    instrument.role = "instrument";
    instrument.name = "Default";
    ASSERT_TRUE (reaperPluginChunk (instrument, chunk)) << chunk.error;
    EXPECT_EQ (le32At (chunk.stateBytes, 48), 16u);

    PluginStateRecord au;
    au.format = "au";
    au.role = "audioFX";
    au.name = "Delay";
    au.vendor = "X";
    // The record has no plugin id, so the three numbers in the header can only come from the
    // preset itself.
    au.state = bytesOf (auPlist (1635083896));
    ASSERT_TRUE (reaperPluginChunk (au, chunk)) << chunk.error;
    EXPECT_EQ (chunk.header, "<AU \"AU: Delay (X)\" \"Delay\" \"\" 1635083896 1148808241 1097032045");

    PluginStateRecord clap;
    clap.format = "clap";
    clap.name = "Clapper";
    clap.pluginId = "clap:org.example.clapper";
    ASSERT_TRUE (writeClapPreset ("org.example.clapper", {9, 8}, clap.state));
    ASSERT_TRUE (reaperPluginChunk (clap, chunk)) << chunk.error;
    EXPECT_EQ (chunk.header, "<CLAP \"CLAP: Clapper\" org.example.clapper \"\"");
    // A CLAP state is text in a block of its own inside the plugin's block. The bytes 9 and 8 make
    // "CQg=".
    EXPECT_EQ (chunk.stateText, "<STATE\nCQg=\n>\n");

    struct Case
    {
        const char* what;
        PluginStateRecord record;
        const char* error;
    };
    auto noId = vst2;
    noId.pluginId = "vst2:";
    auto letterId = vst2;
    letterId.pluginId = "vst2:12a4";
    auto otherClass = vst3;
    otherClass.pluginId = "vst3:" + std::string (32, 'F');
    auto otherClap = clap;
    otherClap.pluginId = "clap:org.example.other";
    auto blankClap = clap;
    // The header writes a CLAP id without quotes, so a blank would split it into two tokens. The
    // preset inside belongs to another id as well, yet the error is about the identifier: its form
    // is judged before the match.
    blankClap.pluginId = "clap:org example";
    auto builtin = vst2;
    builtin.format = "builtin";
    // Shows the order of the checks: without a state the record is reported as empty, before its
    // format is turned down. The stock instrument below has no state either, but is refused for
    // what it is.
    auto builtinEmpty = builtin;
    builtinEmpty.state.clear();
    auto stock = PluginStateRecord();
    stock.format = "stock";
    stock.pluginId = "stock:ableton:operator";
    auto plainAu = au;
    plainAu.state = bytesOf ("<?xml?><plist/>");
    const std::vector<Case> cases{
        {"vst2 without id", noId, "Plugin settings do not match the plugin"},
        {"vst2 id with a letter", letterId, "Plugin settings do not match the plugin"},
        {"vst3 of another class", otherClass, "Plugin settings do not match the plugin"},
        {"clap preset of another id", otherClap, "Plugin settings do not match the plugin"},
        {"clap id with a blank", blankClap, "Plugin identifier is invalid"},
        {"au without codes", plainAu, "Plugin settings do not match the plugin"},
        {"builtin with state", builtin, "This plugin format cannot be written to REAPER yet"},
        {"builtin without state", builtinEmpty, "Plugin settings are empty"},
        {"stock of another workstation", stock, "This instrument cannot be written to REAPER"},
    };
    for (const auto& c : cases)
    {
        ReaperPluginChunk failed;
        // The caller may use one chunk for many plugins, so a failed call must clear what an
        // earlier one left behind.
        failed.header = "stale";
        EXPECT_FALSE (reaperPluginChunk (c.record, failed)) << c.what;
        EXPECT_EQ (failed.error, c.error) << c.what;
        EXPECT_TRUE (failed.header.empty() && failed.stateBytes.empty()) << c.what;
    }
}

// A line takes 96 bytes, which make 128 characters without padding, and the line break is the
// 129th. One more byte starts a second line with its own padding: 0xFF alone is "/w==". No bytes
// give no line.
TEST (ReaperPluginChunk, base64LinesOf96Bytes)
{
    EXPECT_EQ (base64Encode ({}), "");
    const auto one = base64Encode (Bytes (96, 0xFF));
    EXPECT_EQ (one.size(), 129u);
    EXPECT_EQ (one.find ('\n'), 128u);
    const auto two = base64Encode (Bytes (97, 0xFF));
    EXPECT_EQ (two.substr (129), "/w==\n");
}

// Writer and reader are tested against each other: what goes into the project must come back as
// the same bytes, for both VST2 forms, VST3, Audio Unit and CLAP.
TEST (ReaperPluginStates, chunksTheExportWritesReadBack)
{
    PluginStateRecord vst2;
    vst2.format = "vst2";
    vst2.name = "Comp";
    vst2.pluginId = "vst2:1234";
    ASSERT_TRUE (writeFxpParams (1234, 1, "", {floatBits (0.25f), floatBits (1.0f)}, vst2.state));
    PluginStateRecord bank = vst2;
    bank.role = "instrument";
    bank.name = "Keys";
    // The bank has its third program as the current one when counted from 1 as program 4, that is,
    // index 3. The comparison of the whole state below fails if REAPER's program word loses it.
    ASSERT_TRUE (writeFxbChunk (1234, 1, 3, {5, 6, 7}, bank.state));
    PluginStateRecord vst3;
    vst3.format = "vst3";
    vst3.name = "Synth";
    vst3.role = "instrument";
    vst3.pluginId = "vst3:" + classId;
    ASSERT_TRUE ((Vst3State{classId, {1, 2, 3}, {4}, true}).writeVstPreset (vst3.state));
    PluginStateRecord au;
    au.format = "au";
    au.name = "Delay";
    au.state = bytesOf (auPlist (1635083896));
    PluginStateRecord clap;
    clap.format = "clap";
    clap.name = "Clapper";
    clap.pluginId = "clap:org.example.clapper";
    ASSERT_TRUE (writeClapPreset ("org.example.clapper", {9, 8, 7}, clap.state));

    const std::vector<PluginStateRecord> written{vst2, bank, vst3, au, clap};
    std::string chain;
    for (const auto& record : written)
    {
        ReaperPluginChunk chunk;
        ASSERT_TRUE (reaperPluginChunk (record, chunk)) << record.name << ": " << chunk.error;
        // The first number after BYPASS is 1, so each plugin is switched off and must be read with
        // enabled set to false.
        chain +=
            "      BYPASS 1 0 0\n      " + chunk.header + "\n" + indented (chunk.stateText, "        ") + "      >\n";
    }
    // The first track has no plugins but still takes number 0, so the plugins belong to
    // "reaper_track_1".
    const auto records = statesOf (project (track ("") + track (chain)));
    ASSERT_EQ (records.size(), written.size());
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const auto& read = records[i];
        SCOPED_TRACE (written[i].name);
        EXPECT_TRUE (read.omission.empty()) << read.omission;
        EXPECT_EQ (read.trackKey, "reaper_track_1");
        EXPECT_EQ (read.position, (std::int32_t)i);
        EXPECT_EQ (read.name, written[i].name);
        EXPECT_EQ (read.enabled, std::optional<bool> (false));
        EXPECT_EQ (read.format, written[i].format);
    }
    EXPECT_EQ (records[0].stateKind, "fxp");
    EXPECT_EQ (records[0].state, vst2.state);
    EXPECT_EQ (records[1].stateKind, "fxb");
    EXPECT_EQ (records[1].state, bank.state);
    EXPECT_EQ (records[1].role, "instrument");
    EXPECT_EQ (records[2].state, vst3.state);
    EXPECT_EQ (records[2].pluginId, "vst3:" + classId);
    EXPECT_EQ (records[3].state, au.state);
    EXPECT_EQ (records[4].state, clap.state);
    EXPECT_EQ (records[4].pluginId, clap.pluginId);
}

// Each row is one plugin block on a track of its own project. A block the reader cannot take still
// gives a record, with the reason in `omission`, so that no plugin disappears without a word.
TEST (ReaperPluginStates, blocksAndTheirRefusals)
{
    const auto vst3Header = "VST \"VST3: Synth (Maker)\" Synth.vst3 0 \"\" 0{" + classId + "} \"\"";
    const auto vst3Good = vst3Layout (0, {1, 2}, {3});
    const auto vst2Header = std::string ("VST \"VST: Comp (Maker)\" comp.dll 0 \"\" 1234<56535421> \"\"");
    const auto clapId255 = std::string (255, 'c');
    // Twelve characters are a whole number of groups of four, so only the padding in the middle of
    // the line is wrong here.
    std::string badLineState = "      <" + vst3Header + "\n        QUJDRA==QUJD\n      >\n";
    // Ten characters are no whole number of groups of four, so the line is refused by its length
    // as well as by its padding.
    std::string shortLine = "      <" + vst3Header + "\n        QUJDRA====\n      >\n";
    // An empty pluginId means that the row does not check the id. Rows with a bad state do check
    // it, because the id comes from the header and stays in the record although the state is
    // refused.
    struct Case
    {
        const char* what;
        std::string blockText;
        const char* omission;
        const char* pluginId;
    };
    // In the VST2 program word, program 3 and the flag 0x00100000 are accepted, while 0xFFFF as
    // the program and the flag 0x00080000 are refused. An id of 4294967296, one past 32 bits, is
    // kept as text but its state is invalid. A CLAP id may have 255 characters, not 256. A block
    // without state lines is accepted, but a state with a broken line is not.
    const std::vector<Case> cases{
        {"vst3", block (vst3Header, vst3Good), "", "vst3:0123456789ABCDEF0123456789ABCDEF"},
        {"vst3 lower case", block ("VST \"VST3: S\" s 0 \"\" 0{0123456789abcdef0123456789abcdef} \"\"", vst3Good), "",
         "vst3:0123456789ABCDEF0123456789ABCDEF"},
        {"vst3 second braced token", block ("VST \"VST3: S\" {x} 0 \"\" 0{" + classId + "} \"\"", vst3Good),
         "REAPER VST3 class identifier is invalid", ""},
        {"vst3 short class id", block ("VST \"VST3: S\" s 0 \"\" 0{0123} \"\"", vst3Good),
         "REAPER VST3 class identifier is invalid", ""},
        {"vst3 flag 0xFFFF without controller", block (vst3Header, vst3Layout (0xFFFF, {1}, {})), "",
         "vst3:0123456789ABCDEF0123456789ABCDEF"},
        {"vst3 other flag", block (vst3Header, vst3Layout (7, {1}, {})), "REAPER VST3 state is invalid",
         "vst3:0123456789ABCDEF0123456789ABCDEF"},
        {"vst3 pad inside a line", badLineState, "REAPER VST3 state is invalid",
         "vst3:0123456789ABCDEF0123456789ABCDEF"},
        {"vst3 line of ten", shortLine, "REAPER VST3 state is invalid", "vst3:0123456789ABCDEF0123456789ABCDEF"},
        // Without state lines REAPER starts the plugin from its defaults.
        {"vst3 without lines", "      <" + vst3Header + "\n      >\n", "", "vst3:0123456789ABCDEF0123456789ABCDEF"},
        {"vst2 parameters", block (vst2Header, vst2Parameters ({0.0f, 0.5f, 1.0f})), "", "vst2:1234"},
        {"vst2 parameters with REAPER's flag 16", block (vst2Header, vst2Parameters ({0.5f}, 0x00100000u)), "",
         "vst2:1234"},
        {"vst2 parameters of program 3", block (vst2Header, vst2Parameters ({0.5f}, 3)), "", "vst2:1234"},
        {"vst2 parameters of no program", block (vst2Header, vst2Parameters ({0.5f}, 0xFFFF)),
         "REAPER VST2 state is invalid", "vst2:1234"},
        {"vst2 parameters with another flag", block (vst2Header, vst2Parameters ({0.5f}, 0x00080000u)),
         "REAPER VST2 state is invalid", "vst2:1234"},
        {"vst2 without lines", "      <" + vst2Header + "\n      >\n", "", "vst2:1234"},
        {"vst2 parameter above 1", block (vst2Header, vst2Parameters ({0.5f, 1.5f})), "REAPER VST2 state is invalid",
         "vst2:1234"},
        {"vst2 NaN parameter", block (vst2Header, vst2Parameters ({std::nanf ("")})), "REAPER VST2 state is invalid",
         "vst2:1234"},
        // REAPER's own plugins keep values in their own ranges: a compressor's mix of 1.41 out of 0 to 2.
        {"vst2 parameter of REAPER's own plugin above 1",
         block ("VST \"VST: ReaComp (Cockos)\" reacomp.dll 0 \"\" 1919247213<5653547265636D726561636F6D700000> \"\"",
                vst2Parameters ({0.5f, 1.41f})),
         "", "vst2:1919247213"},
        {"vst2 NaN parameter of REAPER's own plugin",
         block ("VST \"VST: ReaComp (Cockos)\" reacomp.dll 0 \"\" 1919247213 \"\"", vst2Parameters ({std::nanf ("")})),
         "REAPER VST2 state is invalid", "vst2:1919247213"},
        {"vst2 chunk ending in six zeros", block (vst2Header, vst2ChunkLayout ({1, 2, 3})), "", "vst2:1234"},
        {"vst2 id as the fifth token", block ("VST \"VST: Comp\" comp.dll 0 \"\" 1234 \"\"", vst2ChunkLayout ({1})), "",
         "vst2:1234"},
        {"vst2 without id", block ("VST \"VST: Comp\" comp.dll 0 \"\" x \"\"", vst2ChunkLayout ({1})),
         "REAPER VST2 identifier is invalid", ""},
        {"vst2 id beyond 32 bits", block ("VST \"VST: Comp\" comp.dll 0 \"\" 4294967296 \"\"", vst2ChunkLayout ({1})),
         "REAPER VST2 state is invalid", "vst2:4294967296"},
        {"au", block ("AU \"AU: Delay (Acme)\" \"\" \"\" 1 2 3", auLayout (auPlist (1635083896))), "", ""},
        {"au binary list", block ("AU \"AU: Delay\" \"\" \"\" 1 2 3", auLayout ("bplist00 <key>type</key>")),
         "REAPER AU state is invalid", ""},
        {"clap of 255 characters",
         "      <CLAP \"CLAP: C\" " + clapId255 + " \"\"\n        <STATE\n          CQg=\n        >\n      >\n", "",
         ""},
        {"clap of 256 characters",
         "      <CLAP \"CLAP: C\" " + clapId255 + "c \"\"\n        <STATE\n          CQg=\n        >\n      >\n",
         "REAPER CLAP identifier is invalid", ""},
        {"clap with one token", "      <CLAP \"CLAP: C\"\n        <STATE\n          CQg=\n        >\n      >\n",
         "REAPER CLAP identifier is invalid", ""},
        {"clap without state", "      <CLAP \"CLAP: C\" org.x \"\"\n      >\n", "", "clap:org.x"},
        {"clap with an empty state", "      <CLAP \"CLAP: C\" org.x \"\"\n        <STATE\n        >\n      >\n", "",
         "clap:org.x"},
        {"clap with a broken state", "      <CLAP \"CLAP: C\" org.x \"\"\n        <STATE\n          CQ\n        >\n      >\n",
         "REAPER CLAP state is invalid", "clap:org.x"},
        {"js", "      <JS loser/3BandEQ \"\"\n      >\n", "REAPER plugin format is not supported", ""},
    };
    for (const auto& c : cases)
    {
        // A WAK line between BYPASS and the plugin must not break the link between the two, so
        // every row expects the plugin to be switched on.
        const auto records = statesOf (project (track ("      BYPASS 0 0 0\n      WAK 0 0\n" + c.blockText)));
        ASSERT_EQ (records.size(), 1u) << c.what;
        const auto& record = records.front();
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.enabled, std::optional<bool> (true)) << c.what;
        EXPECT_EQ (record.trackKey, "reaper_track_0") << c.what;
        if (std::string (c.pluginId).size() > 0)
        {
            EXPECT_EQ (record.pluginId, c.pluginId) << c.what;
        }
        // Taken with settings, or without any as the source keeps it, or refused.
        const bool defaults = record.notice == "Plugin has no settings";
        // An accepted record has either a state or the notice that there are no settings, and a
        // refused one has neither. The next check rules out having both.
        EXPECT_EQ (record.omission.empty(), !record.state.empty() || defaults) << c.what;
        EXPECT_FALSE (defaults && !record.state.empty()) << c.what;
    }
}

// The maker and the file name are kept apart from the plugin's name, so that a record that was
// read can be written again with the same header line.
TEST (ReaperPluginStates, theMakerAndTheFileNameOfTheLine)
{
    const auto records =
        statesOf (project (track (block ("VST \"VST3: ZamComp (Damien Zammit)\" ZamComp.vst3 0 \"\" 1{" + classId + "} \"\"",
                                         vst3Layout (0, {1}, {2}))
                                  + block ("VST \"VSTi: Synth\" s.dll 0 \"\" 1234 \"\"", vst2ChunkLayout ({1})))));
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].name, "ZamComp");
    EXPECT_EQ (records[0].vendor, "Damien Zammit");
    EXPECT_EQ (records[0].fileName, "ZamComp.vst3");
    EXPECT_EQ (records[1].vendor, "");
    EXPECT_EQ (records[1].fileName, "s.dll");

    // Written again, the line names the plugin as REAPER found it, with REAPER's own number of it.
    ReaperPluginChunk chunk;
    ASSERT_TRUE (reaperPluginChunk (records[0], chunk)) << chunk.error;
    // The number stays the 1 that was read. Derived from this class id it would be 19088743, as in
    // the header test above, so the record has to carry REAPER's number along.
    EXPECT_EQ (chunk.header, "<VST \"VST3: ZamComp (Damien Zammit)\" \"ZamComp.vst3\" 0 \"\" 1{" + classId + "} \"\"");
}

// If the class id begins with 565354, the letters "VST", the next four bytes are the number:
// 72656571 gives 1919247729, whatever the digits after it say. Any other id gives its own first
// four bytes. Case does not matter, and a text that is no class id gives 0.
TEST (ReaperPluginChunk, theNumberBeforeAVst3ClassId)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        // "VST" and "reeq": the VST3 form of a VST2 plugin goes by the VST2 id.
        {"56535472656571726561657100000000", 1919247729u},
        {"565354726565717265616571000000AB", 1919247729u},
        {"0123456789ABCDEF0123456789ABCDEF", 0x01234567u},
        {"ffffffff000000000000000000000000", 0xffffffffu},
        {"56535472636d70726561636f6d700000", 1919118704u},
        {"XYZ", 0u},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ (reaperVst3Uid (id), expected) << id;
}

TEST (ReaperPluginStates, switchesPositionsAndTheMaster)
{
    const auto plugin = block ("VST \"VSTi: Synth\" s.dll 0 \"\" 1234 \"\"", vst2ChunkLayout ({1}));
    // The first plugin gets its BYPASS across the FLOATPOS and FXID lines. The second does not,
    // because a SHOW line stands in between, and the third has no BYPASS of its own. Both must
    // come out with an unknown switch rather than a borrowed one.
    const auto chain = "      BYPASS 1\n      FLOATPOS 0 0 0 0\n      FXID {x}\n" + plugin +
                       "      BYPASS 1\n      SHOW 0\n" + plugin + plugin;
    const auto master = "  <MASTERFXLIST\n      BYPASS 0\n" + plugin + "      <JS x \"\"\n      >\n  >\n";
    // The second track has two effect chains, and its last two records both expect position 0:
    // positions start again with each chain, not only with each track.
    const auto text = project (track (chain) + "  <TRACK\n    <FXCHAIN\n" + plugin + "    >\n    <FXCHAIN\n" + plugin +
                                   "    >\n  >\n",
                               master);
    const auto records = statesOf (text);
    // Two blocks of the master chain, three of the first track and two of the second. The master's
    // JS block is refused for being on the master, not for its format.
    ASSERT_EQ (records.size(), 7u);
    EXPECT_EQ (records[0].trackKey, "");
    EXPECT_EQ (records[0].omission, "REAPER master effects are not supported");
    EXPECT_EQ (records[1].omission, "REAPER master effects are not supported");
    EXPECT_EQ (records[2].enabled, std::optional<bool> (false));
    EXPECT_EQ (records[2].role, "instrument");
    EXPECT_EQ (records[2].name, "Synth");
    EXPECT_EQ (records[3].enabled, std::nullopt);
    EXPECT_EQ (records[4].enabled, std::nullopt);
    for (int i = 2; i < 5; ++i)
    {
        EXPECT_EQ (records[(std::size_t)i].position, i - 2);
        EXPECT_EQ (records[(std::size_t)i].trackKey, "reaper_track_0");
    }
    EXPECT_EQ (records[5].trackKey, "reaper_track_1");
    EXPECT_EQ (records[5].position, 0);
    EXPECT_EQ (records[6].position, 0);

    // An empty file and a project that ends inside a track give no records at all, rather than
    // records of whatever was read so far.
    for (const std::string broken : {std::string(), std::string ("<REAPER_PROJECT\n  <TRACK\n")})
        EXPECT_TRUE (statesOf (broken).empty());
}

// The name and the maker come from the first token of the block, whatever its format. The JS
// blocks here are refused as plugins, but their records are still named, so a refusal can be shown
// with the plugin's name.
TEST (ReaperPluginStates, namesOfTheFirstToken)
{
    // A format prefix up to the colon is dropped. A last parenthesis such as "(64 out)",
    // "(2->8ch)" or "(mono)" is left out first, and then the one before it is the maker; if there
    // is none, the maker stays empty. A parenthesis that is never closed remains part of the name.
    const struct
    {
        const char* token;
        const char* name;
        const char* maker;
    } cases[] = {
        {"VST: ReaComp (Cockos)", "ReaComp", "Cockos"},
        // The name the REAPER reader gives the device: the maker is the last parenthesis, but for
        // REAPER's own note of the plugin's channels.
        {"VST3i: Big (Synth) (Maker)", "Big (Synth)", "Maker"},
        {"VST3i: Kontakt 7 (Native Instruments) (64 out)", "Kontakt 7", "Native Instruments"},
        {"VSTi: Sampler (Acme) (2->8ch)", "Sampler", "Acme"},
        {"VSTi: Drums (Acme) (2 in 16 out)", "Drums", "Acme"},
        {"VST: Gate (Acme) (mono)", "Gate", "Acme"},
        {"VST: Tape (1970)", "Tape", "1970"},
        {"VST: Surround (64 out)", "Surround", ""},
        {"Plain", "Plain", ""},
        {"AU: Name (no close", "Name (no close", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        const auto records = statesOf (project (track ("      <JS \"" + std::string (c.token) + "\"\n      >\n")));
        ASSERT_EQ (records.size(), 1u) << c.token;
        EXPECT_EQ (records[0].name, c.name) << c.token;
        EXPECT_EQ (records[0].vendor, c.maker) << c.token;
    }
}

// Compares the reader with a second decoder that shares no code with it, on a file that was not
// made by these tests. Without the fixture the test is skipped, not failed.
TEST (ReaperPluginStates, parameterStateOfARealProject)
{
    const auto file = test::fixtureFile ("reaper", "test1.rpp");
    if (test::fixtureMissing (file))
        GTEST_SKIP();
    juce::MemoryBlock whole;
    ASSERT_EQ (readWholeFile (file, whole).failure, WholeFileFailure::none);
    const auto records = reaperPluginStates (static_cast<const std::uint8_t*> (whole.getData()), whole.getSize());
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].omission, "REAPER master effects are not supported");
    const auto& comp = records[1];
    EXPECT_TRUE (comp.omission.empty()) << comp.omission;
    EXPECT_EQ (comp.name, "ReaComp");
    EXPECT_EQ (comp.pluginId, "vst2:1919247213");
    EXPECT_EQ (comp.stateKind, "fxp");
    EXPECT_EQ (comp.enabled, std::optional<bool> (true));
    ASSERT_TRUE (isFxProgramWithParams (comp.state.data(), comp.state.size(), 1919247213));

    // The parameter values as python decodes them from the track's block.
    const auto values = test::runPython (R"(
import base64, struct, sys
text = open(sys.stdin.readline().strip(), encoding='utf-8').read().split('\n')
start = next(i for i, l in enumerate(text) if 'ReaComp' in l and l.strip().startswith('<VST'))
data = b''
for line in text[start + 1:]:
    if line.strip() == '>':
        break
    data += base64.b64decode(line.strip())
inputs = struct.unpack_from('<I', data, 8)[0]
at = 12 + 8 * inputs
outputs = struct.unpack_from('<I', data, at)[0]
at += 4 + 8 * outputs
size = struct.unpack_from('<I', data, at)[0]
count = (size - 8) // 4
print(*struct.unpack_from('<%dI' % count, data, at + 20))
)",
                                         file.getFullPathName().toStdString() + "\n");
    // The script steps over the pins by their counts, 8 bytes for each, and finds the values 20
    // bytes after the size word. It prints them as unsigned integers, so the comparison is of
    // exact bits and no rounding of floats can hide a difference.
    std::istringstream in (values);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t v = 0; in >> v;)
        expected.push_back (v);
    ASSERT_EQ (expected.size(), 21u);
    // A program with parameters has 56 bytes before its values, so 21 values of 4 bytes make 140
    // in all.
    ASSERT_EQ (comp.state.size(), 56u + 4u * 21);
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto at = 56 + 4 * i;
        // The preset stores its values with the highest byte first, while REAPER's block has the
        // lowest first. The reader has to turn each value round, and this puts it together again
        // for the comparison.
        const auto bits = ((std::uint32_t)comp.state[at] << 24) | ((std::uint32_t)comp.state[at + 1] << 16) |
                          ((std::uint32_t)comp.state[at + 2] << 8) | comp.state[at + 3];
        EXPECT_EQ (bits, expected[i]) << i;
    }
}

} // namespace
} // namespace sarnik
