/*
 * Turns the plugin blocks of a REAPER project into records that hold each plugin's identity and
 * its state in a standard preset form. Control runs from the parsed project through the track
 * chains and the master list to one record per plugin block, which is then handed to the reader
 * for its format. The readers join the block's base64 lines into bytes, check the binary layout
 * with a bounds-checked cursor and wrap the result as a preset. One running total of accepted
 * bytes is passed by reference through all chains and grows only when a state is accepted. A state
 * that cannot be taken leaves a reason in the record, and the record is still appended.
 */
#include "Core/Export/PluginStates/ReaperPluginStates.h"

#include "Core/Export/PluginDefaults.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Plugins/PluginClassIds.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Common/AuPlistIdentity.h"
#include "Core/Readers/Reaper/ReaperFile.h"
#include "Core/Readers/Reaper/ReaperPlugins.h"

#include <cmath>
#include <cstring>

namespace sarnik
{
namespace
{
// The second word of the pin header tells the two VST layouts apart, so a block that carries one
// of these magics can never read as the other form.
constexpr std::uint32_t vstChunkMagic = 0xFEED5EEEu;
constexpr std::uint32_t vstParameterMagic = 0xFEED5EEFu;
// Base64 bound for one line: 44739244 characters are 11184811 groups of four, which decode to at
// most 33554433 bytes.
constexpr std::size_t maxLineLength = 44739244;

const char* const masterUnsupported = "REAPER master effects are not supported";
const char* const formatUnsupported = "REAPER plugin format is not supported";
const char* const clapIdInvalid = "REAPER CLAP identifier is invalid";
const char* const clapStateInvalid = "REAPER CLAP state is invalid";
const char* const vst3IdInvalid = "REAPER VST3 class identifier is invalid";
const char* const vst3StateInvalid = "REAPER VST3 state is invalid";
const char* const vst3NotWritten = "REAPER VST3 state cannot be written";
const char* const vst2IdInvalid = "REAPER VST2 identifier is invalid";
const char* const vst2StateInvalid = "REAPER VST2 state is invalid";
const char* const auStateInvalid = "REAPER AU state is invalid";

// Reads little-endian words from a byte range, failing once past its end.
struct Cursor
{
    // Held by reference, so the vector must outlive the cursor and must not change size while it
    // is read.
    const std::vector<std::uint8_t>& bytes;
    // Never passes bytes.size(); otherwise the subtraction in left() would wrap to a huge count
    // and defeat each bounds check.
    std::size_t at = 0;

    std::size_t left() const { return bytes.size() - at; }

    bool word (std::uint32_t& value)
    {
        if (left() < 4)
            return false;
        // The lowest byte comes first: EE 5E ED FE reads as 0xFEED5EEE on a host of either byte
        // order.
        value = (std::uint32_t)bytes[at] | ((std::uint32_t)bytes[at + 1] << 8) | ((std::uint32_t)bytes[at + 2] << 16) |
                ((std::uint32_t)bytes[at + 3] << 24);
        at += 4;
        return true;
    }

    bool half (std::uint32_t& value)
    {
        if (left() < 2)
            return false;
        value = (std::uint32_t)bytes[at] | ((std::uint32_t)bytes[at + 1] << 8);
        at += 2;
        return true;
    }

    // A word that differs is consumed all the same, so a caller has to give up on false and cannot
    // try another value at the same place.
    bool expect (std::uint32_t wanted)
    {
        std::uint32_t value = 0;
        return word (value) && value == wanted;
    }

    // The count stays 64 bits wide until it has been compared with left(), so narrowing it to
    // size_t cannot lose high bits.
    bool skip (std::uint64_t count)
    {
        if (count > left())
            return false;
        at += (std::size_t)count;
        return true;
    }

    // Leaves out and the position untouched when too few bytes remain; a count of 0 succeeds and
    // empties out.
    bool take (std::uint64_t count, std::vector<std::uint8_t>& out)
    {
        if (count > left())
            return false;
        out.assign (bytes.begin() + (std::ptrdiff_t)at, bytes.begin() + (std::ptrdiff_t) (at + count));
        at += (std::size_t)count;
        return true;
    }
};

// The pin header every layout but CLAP's begins with; gives the first word and the magic.
bool readPins (Cursor& cursor, std::uint32_t& first, std::uint32_t& magic)
{
    std::uint32_t inputs = 0, outputs = 0;
    // Each pin takes 8 bytes, and the count is checked before it is used to skip. With 2 inputs
    // and 2 outputs the header is 4 + 4 + 4 + 16 + 4 + 16 = 48 bytes. The first word and the magic
    // are only handed back, since their expected values depend on the layout.
    return cursor.word (first) && cursor.word (magic) && cursor.word (inputs) && inputs <= 128 &&
           cursor.skip (8ull * inputs) && cursor.word (outputs) && outputs <= 128 && cursor.skip (8ull * outputs);
}

/** The pin header at the start of decoded bytes, as the state keeps it; empty when it does not read. */
std::vector<std::uint8_t> pinHeaderOf (const std::vector<std::uint8_t>& bytes)
{
    Cursor cursor{bytes};
    std::uint32_t first = 0, magic = 0;
    if (!readPins (cursor, first, magic))
        return {};
    // The cursor now stands just past the output pins, so this copies the header without the state
    // that follows it.
    return std::vector<std::uint8_t> (bytes.begin(), bytes.begin() + (std::ptrdiff_t)cursor.at);
}

/** Whether the block holds a line of state; REAPER starts a plugin without one from its defaults. */
bool hasStateLines (const ReaperNode& block)
{
    // A child with any other name counts as state even if it is not valid base64. Damaged text is
    // therefore reported as invalid by the decoder and not mistaken for a plugin without settings.
    for (const auto& child : block.children)
    {
        const auto name = child.name;
        // Must stay the same set of names that decodeReaperStateLines skips; a name listed only
        // there would make a block without state look like a damaged one.
        if (name != "PROGRAMENV" && name != "FLOATPOS" && name != "FXID" && name != "WAK" && name != "PRESETNAME")
            return true;
    }
    return false;
}

// Gives -1 for '=' as well, so decodeLine has to test for padding before it looks up the third and
// fourth characters.
int base64Value (char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The length must be a multiple of 4, which decodeReaperStateLines checks first; the loop reads
// four characters at a time without testing the end. Bytes decoded before a failure stay in out,
// so the caller has to discard them.
bool decodeLine (std::string_view line, std::vector<std::uint8_t>& out)
{
    for (std::size_t i = 0; i < line.size(); i += 4)
    {
        const bool last = i + 4 == line.size();
        const int a = base64Value (line[i]);
        const int b = base64Value (line[i + 1]);
        const char c3 = line[i + 2];
        const char c4 = line[i + 3];
        if (a < 0 || b < 0)
            return false;
        // Four 6-bit values make three bytes: "TWFu" is 19, 22, 5, 46 and gives 0x4D, 0x61, 0x6E.
        out.push_back ((std::uint8_t) ((a << 2) | (b >> 4)));
        if (c3 == '=')
        {
            // Two padding characters may only end the line, and the four bits of b that no byte
            // uses must be zero. "TQ==" gives the single byte 0x4D, while "TR==" is refused.
            if (!last || c4 != '=' || (b & 0x0F) != 0)
                return false;
            continue;
        }
        const int c = base64Value (c3);
        if (c < 0)
            return false;
        out.push_back ((std::uint8_t) (((b & 0x0F) << 4) | (c >> 2)));
        if (c4 == '=')
        {
            // With one padding character two bits of c are left over and must be zero: "TWE="
            // passes and "TWF=" does not.
            if (!last || (c & 0x03) != 0)
                return false;
            continue;
        }
        const int d = base64Value (c4);
        if (d < 0)
            return false;
        out.push_back ((std::uint8_t) (((c & 0x03) << 6) | d));
    }
    return true;
}

// Empty text is refused, so a caller that gets true has at least one digit to convert.
bool allDigits (std::string_view text)
{
    if (text.empty())
        return false;
    for (const auto c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool parseUnsigned32 (std::string_view digits, std::uint32_t& value)
{
    if (!allDigits (digits))
        return false;
    std::uint64_t number = 0;
    for (const auto c : digits)
    {
        number = number * 10 + (std::uint64_t) (c - '0');
        // Tested after each digit, so number is at most 0xFFFFFFFF before the next multiplication
        // and cannot overflow 64 bits however long the text is. 4294967295 is accepted and
        // 4294967296 is not.
        if (number > 0xFFFFFFFFull)
            return false;
    }
    value = (std::uint32_t)number;
    return true;
}

/** The VST2 id's digits, and the token that holds them. */
std::optional<std::string> reaperVst2Id (const ReaperNode& block, std::string& token)
{
    // The first token with nothing but digits before a '<' wins: "1234<56" gives the id "1234" and
    // keeps the whole token. The digits are not range-checked here; readVst2 does that when it
    // parses them.
    for (const auto candidate : block.tokens)
    {
        const auto open = candidate.find ('<');
        if (open != std::string_view::npos && open >= 1 && allDigits (candidate.substr (0, open)))
        {
            token = std::string (candidate);
            return std::string (candidate.substr (0, open));
        }
    }
    // Without such a token, the fifth token is taken if it is digits alone; then the id and the
    // token are the same text.
    if (block.tokens.size() >= 5 && allDigits (block.tokens[4]))
    {
        token = std::string (block.tokens[4]);
        return token;
    }
    return std::nullopt;
}

bool fitsTotal (std::uint64_t size, std::uint64_t total)
{
    // Compares with the room that is left instead of adding, so no sum can overflow; the first
    // test keeps the subtraction from wrapping.
    return total <= maxProjectStateBytes && size <= maxProjectStateBytes - total;
}

void readClap (const ReaperNode& block, std::uint64_t& total, PluginStateRecord& record)
{
    const std::string id = block.tokens.size() >= 2 ? std::string (block.tokens[1]) : std::string();
    if (id.empty() || id.size() > 255)
    {
        record.omission = clapIdInvalid;
        return;
    }
    // Set before the state is looked at, so a record whose state is missing or refused still
    // identifies its plugin.
    record.pluginId = "clap:" + id;
    const auto* stateBlock = block.child ("STATE");
    // The lines are looked for inside the STATE block, not in the plugin block itself. No lines is
    // a normal case and gives a notice, not an omission.
    if (stateBlock == nullptr || !hasStateLines (*stateBlock))
    {
        record.notice = pluginWithoutSettings;
        return;
    }
    std::vector<std::uint8_t> preset;
    // The size held against the total is that of the finished preset, including the head written
    // in front of the plugin's bytes.
    if (!reaperClapState (block, id, preset) || !fitsTotal (preset.size(), total))
    {
        record.omission = clapStateInvalid;
        return;
    }
    total += preset.size();
    record.state = std::move (preset);
}

void readVst3 (const ReaperNode& block, std::uint64_t& total, PluginStateRecord& record)
{
    const auto classId = reaperVst3ClassId (block);
    if (!classId)
    {
        record.omission = vst3IdInvalid;
        return;
    }
    record.pluginId = "vst3:" + *classId;
    // reaperVst3ClassId succeeded, so exactly one token contains a brace and this loop can only
    // store that one.
    for (const auto token : block.tokens)
        if (token.find ('{') != std::string_view::npos)
            record.reaper.idToken = std::string (token);
    if (!hasStateLines (block))
    {
        record.notice = pluginWithoutSettings;
        return;
    }
    std::vector<std::uint8_t> decoded;
    Vst3State preset;
    preset.classId = *classId;
    // Set even when the controller part turns out to be empty, because the chunk layout has a
    // controller size in every case.
    preset.hasControllerState = true;
    // The order matters: the chunk reader needs the decoded bytes, and the size tests need the
    // component it fills in.
    if (!decodeReaperStateLines (block, decoded) ||
        !readReaperVst3Chunk (decoded, preset.componentState, preset.controllerState) ||
        preset.componentState.size() > maxPluginStateBytes || !fitsTotal (preset.componentState.size(), total))
    {
        record.omission = vst3StateInvalid;
        return;
    }
    const auto size = (std::uint64_t)preset.componentState.size() + preset.controllerState.size();
    // The controller counts against the project's total as well.
    if (!fitsTotal (size, total))
    {
        record.omission = pluginStateReason::tooLarge;
        return;
    }
    if (!preset.writeVstPreset (record.state))
    {
        record.omission = vst3NotWritten;
        return;
    }
    // The preset is built from the class id, component and controller alone, so the pin header is
    // kept beside it in the record.
    record.reaper.pins = pinHeaderOf (decoded);
    // Counts the component and controller bytes, not the container written around them; the CLAP
    // and VST2 readers count the finished preset.
    total += size;
}

// The caller must already have set pluginId to "vst2:" and the digits, since the id is parsed from
// the text after those five characters.
void readVst2 (const ReaperNode& block, std::uint64_t& total, PluginStateRecord& record)
{
    std::uint32_t id = 0;
    std::vector<std::uint8_t> decoded;
    const bool idRead = parseUnsigned32 (std::string_view (record.pluginId).substr (5), id);
    // Only a block with a readable id can count as a plugin without settings; an id beyond 32 bits
    // falls through to the omission below.
    if (idRead && !hasStateLines (block))
    {
        record.notice = pluginWithoutSettings;
        return;
    }
    if (!idRead || !decodeReaperStateLines (block, decoded))
    {
        record.omission = vst2StateInvalid;
        return;
    }
    // The parameter layout is tried first and the chunk layout second. Neither reader touches its
    // outputs on failure, so the second attempt starts from empty vectors.
    std::vector<std::uint8_t> state;
    std::vector<std::uint32_t> values;
    std::vector<std::uint8_t> chunk;
    std::uint32_t program = 0;
    // REAPER's own plugins keep their values in their own ranges; others in 0 to 1.
    if (readReaperVst2Parameters (decoded, values, record.vendor == "Cockos"))
    {
        if (!writeFxpParams (id, 1, "", values, state))
        {
            record.omission = vst2StateInvalid;
            return;
        }
        // Replaces the "fxb" that readReaperPluginState set beforehand, because parameter values
        // are written as a single program and not as a bank.
        record.stateKind = "fxp";
    }
    else if (!readReaperVst2Chunk (decoded, chunk, program) || !writeFxbChunk (id, 1, program, chunk, state))
    {
        record.omission = vst2StateInvalid;
        return;
    }
    // The project's total holds for every kind of state.
    if (!fitsTotal (state.size(), total))
    {
        record.omission = pluginStateReason::tooLarge;
        return;
    }
    total += state.size();
    record.state = std::move (state);
    record.reaper.pins = pinHeaderOf (decoded);
}

void readAu (const ReaperNode& block, std::uint64_t& total, PluginStateRecord& record)
{
    // There is no separate case for a block without state lines: decoding yields no bytes and
    // fails, since the identity can only come from the property list.
    std::vector<std::uint8_t> decoded;
    std::vector<std::uint8_t> plist;
    if (!decodeReaperStateLines (block, decoded) || !readReaperAuChunk (decoded, plist))
    {
        record.omission = auStateInvalid;
        return;
    }
    // The view points into plist, so it must be used up before plist is moved into the record; the
    // identity returned is a string of its own.
    const auto identity =
        readReaperAuIdentity (std::string_view (reinterpret_cast<const char*> (plist.data()), plist.size()));
    if (!identity)
    {
        record.omission = auStateInvalid;
        return;
    }
    if (!fitsTotal (plist.size(), total))
    {
        record.omission = pluginStateReason::tooLarge;
        return;
    }
    record.pluginId = *identity;
    total += plist.size();
    record.state = std::move (plist);
}
} // namespace

bool decodeReaperStateLines (const ReaperNode& node, std::vector<std::uint8_t>& out)
{
    // Collected in a local vector, so out keeps its old content when any line fails.
    std::vector<std::uint8_t> decoded;
    // The parser delivers a base64 line as a child whose name is the line's whole text.
    for (const auto& child : node.children)
    {
        const auto name = child.name;
        if (name == "PROGRAMENV" || name == "FLOATPOS" || name == "FXID" || name == "WAK" || name == "PRESETNAME")
            continue;
        // Tested before each line is decoded, so the buffer can overshoot the limit by one line at
        // most; the test after the loop catches that last overshoot.
        if (decoded.size() > maxPluginStateBytes)
            return false;
        // Lines are decoded one by one because padding may end any of them: "TQ==" followed by
        // "TWE=" gives 1 + 2 = 3 bytes, whereas the joined text would have padding in its middle.
        if (name.empty() || name.size() % 4 != 0 || name.size() > maxLineLength || !decodeLine (name, decoded))
            return false;
    }
    if (decoded.empty() || decoded.size() > maxPluginStateBytes)
        return false;
    out = std::move (decoded);
    return true;
}

std::string reaperFxName (const ReaperNode& block)
{
    if (block.tokens.empty())
        return {};
    std::string name, maker;
    splitReaperPluginName (block.tokens[0], name, maker);
    return name;
}

std::string reaperFxVendor (const ReaperNode& block)
{
    if (block.tokens.empty())
        return {};
    std::string name, maker;
    splitReaperPluginName (block.tokens[0], name, maker);
    return maker;
}

std::optional<std::string> reaperVst3ClassId (const ReaperNode& block)
{
    std::optional<std::string_view> braced;
    for (const auto token : block.tokens)
    {
        if (token.find ('{') == std::string_view::npos)
            continue;
        // A second token with a brace makes the identifier ambiguous, so none is returned rather
        // than the first.
        if (braced)
            return std::nullopt;
        braced = token;
    }
    if (!braced)
        return std::nullopt;
    const auto token = *braced;
    const auto open = token.find ('{');
    const auto close = token.find ('}');
    // A distance of 33 leaves exactly 32 characters between the braces: with '{' at 10 and '}' at
    // 43 they are 11 to 42. A '}' before the '{' fails the same test, and a second brace of either
    // kind is refused.
    if (close == std::string_view::npos || close != open + 33 || token.find ('{', open + 1) != std::string_view::npos ||
        token.find ('}', close + 1) != std::string_view::npos)
        return std::nullopt;
    std::string classId (token.substr (open + 1, 32));
    for (auto& c : classId)
    {
        // Lower-case digits are raised, so identifiers that differ only in case come out as the
        // same text.
        if (c >= 'a' && c <= 'f')
            c = (char)(c - 'a' + 'A');
        else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return std::nullopt;
    }
    return classId;
}

bool reaperClapState (const ReaperNode& block, const std::string& clapId, std::vector<std::uint8_t>& preset)
{
    const auto* state = block.child ("STATE");
    std::vector<std::uint8_t> decoded;
    if (state == nullptr || !decodeReaperStateLines (*state, decoded))
        return false;
    return writeClapPreset (clapId, decoded, preset);
}

bool readReaperVst3Chunk (const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& component,
                          std::vector<std::uint8_t>& controller)
{
    Cursor cursor{bytes};
    std::uint32_t first = 0, magic = 0, size = 0, flag = 0, componentSize = 0, controllerSize = 0;
    // The size word is followed by a 1 and the flag, which it does not count. It must be at least
    // 16, the length of the four words around the two parts: both part sizes, a 1 and a 0.
    if (!readPins (cursor, first, magic) || magic != vstChunkMagic || !cursor.word (size) || size < 16 ||
        size > cursor.left() || !cursor.expect (1) || !cursor.word (flag) ||
        (flag != 0 && flag != 0xFFFF && flag != 0x10FFFF) || !cursor.word (componentSize) || !cursor.expect (1))
        return false;
    std::vector<std::uint8_t> componentBytes, controllerBytes;
    // The sizes must agree exactly: a component of 100 bytes and a controller of 20 need a size of
    // 136. The sum is taken in 64 bits so that large sizes cannot wrap into a match. Bytes after
    // the controller are not examined.
    if (!cursor.take (componentSize, componentBytes) || !cursor.word (controllerSize) || !cursor.expect (0) ||
        !cursor.take (controllerSize, controllerBytes) || (std::uint64_t)size != 16ull + componentSize + controllerSize)
        return false;
    component = std::move (componentBytes);
    controller = std::move (controllerBytes);
    return true;
}

bool readReaperVst2Chunk (const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& chunk,
                          std::uint32_t& currentProgram)
{
    Cursor cursor{bytes};
    std::uint32_t first = 0, magic = 0, size = 0, program = 0, flags = 0;
    // Here the size word counts the chunk alone. The program and the flags share one word as two
    // 16-bit halves, and a program of 0xFFFF is refused.
    if (!readPins (cursor, first, magic) || magic != vstChunkMagic || !cursor.word (size) || !cursor.expect (1) ||
        !cursor.half (program) || program == 0xFFFF || !cursor.half (flags) || (flags != 0 && flags != 16))
        return false;
    std::vector<std::uint8_t> chunkBytes;
    // Six bytes are the shortest possible tail: two zeros around an empty name and the 4-byte last
    // word. Checking left() first also makes the access to bytes[cursor.at] valid.
    if (!cursor.take (size, chunkBytes) || cursor.left() < 6 || bytes[cursor.at] != 0)
        return false;
    // A zero, the program name, a zero, and a last word of 0 or 16.
    std::size_t at = cursor.at + 1;
    while (at < bytes.size() && bytes[at] != 0)
        ++at;
    // The name ran to the end of the bytes without its closing zero.
    if (at >= bytes.size())
        return false;
    cursor.at = at + 1;
    std::uint32_t last = 0;
    // Nothing may follow the last word. For the name "Init" the whole tail is 1 + 4 + 1 + 4 = 10
    // bytes.
    if (!cursor.word (last) || (last != 0 && last != 16) || cursor.left() != 0)
        return false;
    chunk = std::move (chunkBytes);
    currentProgram = program;
    return true;
}

bool readReaperVst2Parameters (const std::vector<std::uint8_t>& bytes, std::vector<std::uint32_t>& values,
                               bool ownRanges)
{
    Cursor cursor{bytes};
    std::uint32_t first = 0, magic = 0, size = 0, program = 0, flags = 0;
    // The word after the zero holds the current program and flags as in the chunk form: REAPER writes
    // ReaSynth and ReaComp with the flag 16 there.
    if (!readPins (cursor, first, magic) || magic != vstParameterMagic || !cursor.word (size) || size < 12 ||
        size % 4 != 0 || size > cursor.left() || !cursor.expect (0) || !cursor.half (program) ||
        program == 0xFFFF || !cursor.half (flags) || (flags != 0 && flags != 16) ||
        !cursor.expect (0xDEADBEEFu) || !cursor.expect (0xDEADF00Du))
        return false;
    // The size counts the two marker words and the values, but not the zero and the program word:
    // a size of 20 gives (20 - 8) / 4 = 3 values.
    const std::size_t count = (size - 8) / 4;
    // The earlier test of size against left() came before 16 more bytes were read, so the room for
    // the values has to be tested again.
    if (count > 65536 || count * 4 > cursor.left())
        return false;
    std::vector<std::uint32_t> read;
    read.reserve (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        std::uint32_t pattern = 0;
        // The result can be ignored because the test above guarantees that all count words are
        // present.
        cursor.word (pattern);
        float value = 0.0f;
        // The bits are copied into a float only to test the value; the pattern itself is stored,
        // so no rounding can change it.
        std::memcpy (&value, &pattern, sizeof value);
        if (!std::isfinite (value) || (!ownRanges && (value < 0.0f || value > 1.0f)))
            return false;
        read.push_back (pattern);
    }
    // Up to 512 bytes after the values are tolerated and dropped; a longer rest means the layout
    // was not understood.
    if (cursor.left() > 512)
        return false;
    values = std::move (read);
    return true;
}

bool readReaperAuChunk (const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& plist)
{
    Cursor cursor{bytes};
    std::uint32_t first = 0, magic = 0, size = 0;
    // This layout has fixed values where the VST ones carry their own: 1001 first and 0 in place
    // of the magic.
    if (!readPins (cursor, first, magic) || first != 1001 || magic != 0 || !cursor.word (size) || size == 0 ||
        size > 0xFFFFFFEFu)
        return false;
    std::vector<std::uint8_t> list;
    // The property list must be followed by the word 1 and exactly six more bytes, whose content
    // is not examined.
    if (!cursor.take (size, list) || !cursor.expect (1) || cursor.left() != 6)
        return false;
    plist = std::move (list);
    return true;
}

std::optional<std::string> readReaperAuIdentity (std::string_view plist)
{
    std::uint32_t type = 0, subtype = 0, manufacturer = 0;
    if (!readAuIdentityFromPlist (plist, type, subtype, manufacturer))
        return std::nullopt;
    // The three codes together form the class id, so a list that lacks a usable identity gives no
    // id at all.
    const auto classId = auVst3ClassId (type, subtype, manufacturer);
    if (!classId)
        return std::nullopt;
    return "au:" + *classId;
}

void readReaperPluginState (const ReaperNode& chain, const std::string& trackKey, bool master, std::uint64_t& total,
                            std::vector<PluginStateRecord>& records)
{
    // Counts plugin blocks only, so the lines between them leave no gaps in the positions.
    std::int32_t position = 0;
    // The nearest earlier child that is not skipped; a BYPASS line applies to the plugin block
    // that follows it.
    const ReaperNode* last = nullptr;
    for (const auto& child : chain.children)
    {
        const auto name = child.name;
        // Skipped without becoming last, so such a line between BYPASS and its plugin does not
        // hide the bypass setting.
        if (name == "WAK" || name == "FLOATPOS" || name == "FXID")
            continue;
        const bool isPlugin = name == "VST" || name == "AU" || name == "CLAP" || name == "JS";
        if (!isPlugin)
        {
            last = &child;
            continue;
        }

        PluginStateRecord record;
        record.trackKey = trackKey;
        record.position = position++;
        if (name == "VST")
        {
            // Both VST kinds use the same block name; the start of the first token decides, so
            // "VST3: Name" and "VST3i: Name" are VST3 and anything else is VST2.
            const bool vst3 = !child.tokens.empty() && child.tokens[0].substr (0, 4) == "VST3";
            record.format = vst3 ? "vst3" : "vst2";
            record.stateKind = vst3 ? "vstpreset" : "fxb";
        }
        else if (name == "AU")
        {
            record.format = "au";
            record.stateKind = "aupreset";
        }
        else if (name == "CLAP")
        {
            record.format = "clap";
            record.stateKind = "clap-preset";
        }
        else
        {
            record.format = "builtin";
        }
        record.name = reaperFxName (child);
        record.vendor = reaperFxVendor (child);
        // Copied into a string of its own, because the records outlive the parsed project they are
        // read from.
        if (!child.tokens.empty())
            record.reaper.displayName = std::string (child.tokens[0]);
        if (name == "VST" && child.tokens.size() >= 2)
            record.fileName = std::string (child.tokens[1]);
        if (!child.tokens.empty())
            record.role = isReaperInstrument (child) ? "instrument" : "audioFX";
        if (last != nullptr && last->name == "BYPASS" && !last->tokens.empty())
        {
            // "0" means not bypassed and therefore enabled. Any other text than "0" or "1" leaves
            // the field as the record was created.
            if (last->tokens[0] == "0")
                record.enabled = true;
            else if (last->tokens[0] == "1")
                record.enabled = false;
        }
        // Without this, a plugin that has no BYPASS line of its own would take over the setting of
        // the plugin before it.
        last = &child;

        // Master plugins are recorded with name and format, but their state is never decoded and
        // does not use up the project's total.
        if (master)
            record.omission = masterUnsupported;
        else if (record.format == "builtin")
            record.omission = formatUnsupported;
        else if (record.format == "clap")
            readClap (child, total, record);
        else if (record.format == "vst3")
            readVst3 (child, total, record);
        else if (record.format == "vst2")
        {
            // Also stores the token that held the id. The pluginId has to be set before readVst2,
            // which parses it again.
            if (const auto id = reaperVst2Id (child, record.reaper.idToken))
            {
                record.pluginId = "vst2:" + *id;
                readVst2 (child, total, record);
            }
            else
            {
                record.omission = vst2IdInvalid;
            }
        }
        else
            readAu (child, total, record);
        // Appended whatever the outcome, so the number of records matches the positions given out.
        records.push_back (std::move (record));
    }
}

std::vector<PluginStateRecord> reaperPluginStates (const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0 || length > maxProjectStateBytes)
        return {};
    const auto parsed = parseReaperProject (bytes, length);
    if (!parsed.project)
        return {};

    // The records and the total are shared by all chains, so a large state on an early track
    // leaves less room for the later ones.
    std::vector<PluginStateRecord> records;
    std::uint64_t total = 0;
    std::int64_t trackIndex = 0;
    for (const auto& child : parsed.project->root.children)
    {
        if (child.name == "TRACK")
        {
            // The index grows for each TRACK block, even one without an FXCHAIN, so the third
            // track is always "reaper_track_2".
            const auto key = "reaper_track_" + std::to_string (trackIndex++);
            for (const auto& inner : child.children)
                if (inner.name == "FXCHAIN")
                    readReaperPluginState (inner, key, false, total, records);
        }
        else if (child.name == "MASTERFXLIST")
        {
            // The master belongs to no track and gets an empty key.
            readReaperPluginState (child, {}, true, total, records);
        }
    }
    return records;
}

} // namespace sarnik
