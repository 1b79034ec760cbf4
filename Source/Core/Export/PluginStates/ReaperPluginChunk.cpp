/*
 * Turns one plugin record into the header line and base64 state text of a REAPER FX chain entry.
 * reaperPluginChunk clears the caller's chunk, chooses a writer by the record's format, and that
 * writer fills the header and the raw state bytes. The dispatcher then encodes those bytes as
 * text, so a writer called directly leaves stateText untouched. VST2, VST3 and Audio Unit states
 * share one frame: a pin header, little-endian lengths, the payload and a zero tail. When the
 * dispatcher fails, it leaves an error and nothing else in the chunk.
 */
#include "Core/Export/PluginStates/ReaperPluginChunk.h"

#include "Core/Export/EmptyVst3State.h"
#include "Core/Export/PluginDefaults.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Formats/NumberText.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Plugins/StockDevices.h"
#include "Core/Readers/Common/AuPlistIdentity.h"

namespace sarnik
{
namespace
{
const char* const notMatching = "Plugin settings do not match the plugin";
const char* const settingsEmpty = "Plugin settings are empty";

// Written whole by reaperStockChunk, which takes no value from the record for it, not even pins.
constexpr std::uint8_t reaSynthState[118] = {
    0x79, 0x73, 0x65, 0x72, 0xef, 0x5e, 0xed, 0xfe, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, //
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
    0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0xef, 0xbe, 0xad, 0xde, //
    0x0d, 0xf0, 0xad, 0xde, 0xa6, 0x9b, 0xc4, 0x3b, 0x17, 0xb7, 0xd1, 0x3a, 0x00, 0x00, 0x00, 0x00, //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xce, 0x4d, 0x00, 0x3f, 0xe9, 0x67, 0x88, 0x3d, //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3f, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x80, 0x3f, //
    0x00, 0x00, 0x00, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
    0x00, 0x00, 0x10, 0x00, 0x00, 0x00,
};

bool startsWith (std::string_view text, std::string_view head)
{
    return text.size() >= head.size() && text.substr (0, head.size()) == head;
}

// Text without the prefix comes back whole, so "vst2:123" and "123" name the same id. The result
// is a view into the caller's text and must not outlive it.
std::string_view withoutPrefix (std::string_view text, std::string_view prefix)
{
    return startsWith (text, prefix) ? text.substr (prefix.size()) : text;
}

// Reads four bytes without a bounds check; the caller must make sure that at + 3 lies inside the
// vector.
std::uint32_t bigEndianAt (const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return ((std::uint32_t)bytes[at] << 24) | ((std::uint32_t)bytes[at + 1] << 16) |
           ((std::uint32_t)bytes[at + 2] << 8) | (std::uint32_t)bytes[at + 3];
}

// Instruments get an "i" after the kind: "VST3" becomes "VST3i: " for the role "instrument" and
// "VST3: " for any other role.
std::string rolePrefix (const PluginStateRecord& record, const char* kind)
{
    return std::string (kind) + (record.role == "instrument" ? "i: " : ": ");
}

/** The display name REAPER shows: the one a REAPER source gave, else the kind, the name and the
    maker in parentheses when known. */
std::string displayName (const PluginStateRecord& record, const char* kind)
{
    if (! record.reaper.displayName.empty())
        return record.reaper.displayName;
    const auto vendorPart = record.vendor.empty() ? std::string() : " (" + record.vendor + ")";
    return rolePrefix (record, kind) + record.name + vendorPart;
}

/** The plugin's file name without its folders, which REAPER looks the plugin up by. */
std::string fileNameOf (const PluginStateRecord& record)
{
    const auto& path = record.fileName;
    // Both separators count on every platform, since a project may come from another system:
    // "C:\Plugins\Synth.dll" gives "Synth.dll". A path that ends in a separator gives an empty
    // name.
    const auto slash = path.find_last_of ("/\\");
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

/** Two inputs and two outputs on the track's first two channels. */
void appendDefaultPins (std::vector<std::uint8_t>& out, std::uint32_t id, std::uint32_t magic)
{
    // The layout is id, magic, the input count with one 64-bit channel mask per pin, then the same
    // for outputs. Mask 1 is the first channel and mask 2 the second. That makes 48 bytes in all.
    appendU32LE (out, id);
    appendU32LE (out, magic);
    appendU32LE (out, 2);
    appendU64LE (out, 1);
    appendU64LE (out, 2);
    appendU32LE (out, 2);
    appendU64LE (out, 1);
    appendU64LE (out, 2);
}

/** The pin header: a REAPER source's own (its pins mapped as the user left them) under this magic,
    else two inputs and two outputs. */
void appendPins (std::vector<std::uint8_t>& out, const PluginStateRecord& record, std::uint32_t id,
                 std::uint32_t magic)
{
    // Sixteen bytes are the least a header can have: id, magic and two pin counts of zero.
    // Anything shorter falls back to the default pins.
    if (record.reaper.pins.size() >= 16)
    {
        const auto start = out.size();
        out.insert (out.end(), record.reaper.pins.begin(), record.reaper.pins.end());
        // The magic at bytes 4 to 7 tells which kind of state follows, and the source may have
        // held the other kind, so it is overwritten low byte first: 0xfeed5eef becomes ef 5e ed
        // fe. The id in bytes 0 to 3 stays the source's own, and the id argument goes unused here.
        for (int i = 0; i < 4; ++i)
            out[start + 4 + (std::size_t) i] = (std::uint8_t) (magic >> (8 * i));
        return;
    }
    appendDefaultPins (out, id, magic);
}


// Six zero bytes close the VST2, VST3 and Audio Unit states that are built here. They lie outside
// the lengths written earlier.
void appendTail (std::vector<std::uint8_t>& out)
{
    out.insert (out.end(), 6, 0);
}

// Reads a decimal id with or without "vst2:" and leaves the output alone on failure. An empty id
// or any character other than a digit is refused.
bool vst2IdOf (std::string_view pluginId, std::uint32_t& id)
{
    const auto digits = withoutPrefix (pluginId, "vst2:");
    if (digits.empty())
        return false;
    std::uint64_t value = 0;
    for (const auto c : digits)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (std::uint64_t) (c - '0');
        // Testing after each digit keeps the 64-bit value from ever wrapping, however long the
        // text is: 4294967295 passes, 4294967296 is refused.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    id = (std::uint32_t)value;
    return true;
}
} // namespace

std::string reaperQuote (std::string_view text)
{
    const bool hasDouble = text.find ('"') != std::string_view::npos;
    const bool hasSingle = text.find ('\'') != std::string_view::npos;
    // Backquotes are used only when the text holds both other kinds, as in Bob's "Fat" Bass. Just
    // in that case are backquotes inside the text replaced, because they would end the quoted part
    // early.
    const char quote = !hasDouble ? '"' : !hasSingle ? '\'' : '`';
    std::string quoted (1, quote);
    for (auto c : text)
    {
        // A line break would split the header line. Each character is replaced singly, so a CR LF
        // pair becomes two blanks.
        if (c == '\r' || c == '\n')
            c = ' ';
        else if (quote == '`' && c == '`')
            c = '\'';
        quoted += c;
    }
    quoted += quote;
    return quoted;
}

std::string base64Encode (const std::vector<std::uint8_t>& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Room for 129 characters per started line, 128 of base64 and the line feed; a short last line
    // uses less.
    text.reserve ((bytes.size() + 95) / 96 * 129);
    // 96 is a multiple of 3, so padding can occur only in the last line. For 100 bytes the first
    // line has 128 characters, and the remaining 4 bytes give 8 characters ending in "==".
    for (std::size_t line = 0; line < bytes.size(); line += 96)
    {
        const auto end = std::min (bytes.size(), line + 96);
        for (std::size_t i = line; i < end; i += 3)
        {
            const std::uint32_t b0 = bytes[i];
            const std::uint32_t b1 = i + 1 < end ? bytes[i + 1] : 0;
            const std::uint32_t b2 = i + 2 < end ? bytes[i + 2] : 0;
            const auto triple = (b0 << 16) | (b1 << 8) | b2;
            text += alphabet[(triple >> 18) & 63];
            text += alphabet[(triple >> 12) & 63];
            text += i + 1 < end ? alphabet[(triple >> 6) & 63] : '=';
            text += i + 2 < end ? alphabet[triple & 63] : '=';
        }
        text += '\n';
    }
    return text;
}

namespace
{
// Rebuilds a big-endian parameter program as REAPER's little-endian parameter list. With a record,
// its own pins are kept where present; a null record means default pins. The output is cleared
// first, so earlier content is lost.
void parameterState (const PluginStateRecord* record, std::uint32_t vst2Id, const std::vector<std::uint8_t>& program,
                     std::vector<std::uint8_t>& out)
{
    const auto count = program.size() >= 28 ? bigEndianAt (program, 24) : 0u;
    out.clear();
    if (record != nullptr)
        appendPins (out, *record, vst2Id, 0xfeed5eefu);
    else
        appendDefaultPins (out, vst2Id, 0xfeed5eefu);
    // The length covers the two marker words, 8 bytes, and 4 bytes per parameter, but not the two
    // zero words before the markers: 3 parameters give 20.
    appendU32LE (out, 4 * count + 8);
    appendU32LE (out, 0);
    appendU32LE (out, 0);
    appendU32LE (out, 0xdeadbeefu);
    appendU32LE (out, 0xdeadf00du);
    // The values start at byte 56 of the program, and the bound stops the loop before it reads
    // past the end.
    for (std::uint32_t i = 0; i < count && 56 + 4 * (std::size_t)i + 4 <= program.size(); ++i)
    {
        const auto at = 56 + 4 * (std::size_t)i;
        // Reverses the byte order of one float: 0.5, stored as 3f 00 00 00, is written as 00 00 00
        // 3f.
        out.insert (out.end(), {program[at + 3], program[at + 2], program[at + 1], program[at]});
    }
    appendTail (out);
}
} // namespace

void reaperVst2ParameterState (std::uint32_t vst2Id, const std::vector<std::uint8_t>& program,
                               std::vector<std::uint8_t>& out)
{
    parameterState (nullptr, vst2Id, program, out);
}

// Looks at the first sixteen digits only, eight per word. For 5653547265737972... the words are
// 0x56535472 and 0x65737972. The first starts with "VST", so its last byte and the top three bytes
// of the second join to 0x72657379, which is 1919251321, the number in the ReaSynth header below.
std::uint32_t reaperVst3Uid (std::string_view classId)
{
    std::uint32_t words[2] = {0, 0};
    for (std::size_t i = 0; i < 16 && i < classId.size(); ++i)
    {
        const auto digit = hexDigitValue (classId[i]);
        if (digit < 0)
            return 0;
        words[i / 8] = (words[i / 8] << 4) | (std::uint32_t) digit;
    }
    // "VST" and a four-letter id: the VST3 form of a VST2 plugin, which REAPER
    // knows by that id; any other class by its first word.
    if ((words[0] >> 8) == 0x565354u)
        return (words[0] << 24) | (words[1] >> 8);
    return words[0];
}

/** The number token of a REAPER source when it names the same plugin, else the one given. */
std::string idTokenOf (const PluginStateRecord& record, std::string_view head, std::string made)
{
    const auto& source = record.reaper.idToken;
    // The VST2 caller passes the number with "<" as head, so id 12 cannot match a source token
    // that starts with "123<". The token must go on after the head to be kept.
    return source.size() > head.size() && source.starts_with (head) ? source : made;
}

// Needs a readable id even when no state is written. The chunk is changed only at the end, after
// the last check, so a false return leaves it as it was.
bool reaperVst2Chunk (const PluginStateRecord& record, ReaperPluginChunk& chunk)
{
    std::uint32_t id = 0;
    if (!vst2IdOf (record.pluginId, id))
        return false;
    const auto& state = record.state;
    std::vector<std::uint8_t> bytes;
    if (playsWithDefaults (record))
    {
        // No state lines, as a REAPER source without them has it: REAPER starts the plugin from its defaults.
    }
    else if (isFxProgramWithParams (state.data(), state.size(), id))
    {
        parameterState (&record, id, state, bytes);
    }
    else
    {
        std::vector<std::uint8_t> opaque;
        // What is no parameter program must hold an opaque chunk, whose size has to fit the 32-bit
        // length field below.
        if (!readFxChunk (state.data(), state.size(), opaque) || opaque.size() > 0xFFFFFFFFull)
            return false;
        const auto program = fxbCurrentProgram (state.data(), state.size());
        if (program > 65534)
            return false;
        appendPins (bytes, record, id, 0xfeed5eeeu);
        // This length counts the opaque bytes alone, without the two words that follow it.
        appendU32LE (bytes, (std::uint32_t)opaque.size());
        appendU32LE (bytes, 1);
        appendU32LE (bytes, program);
        bytes.insert (bytes.end(), opaque.begin(), opaque.end());
        appendTail (bytes);
    }
    const auto number = std::to_string (id);
    chunk.header = "<VST " + reaperQuote (displayName (record, "VST")) + " " + reaperQuote (fileNameOf (record)) +
                   " 0 \"\" " + idTokenOf (record, number + "<", number) + " \"\"";
    chunk.stateBytes = std::move (bytes);
    return true;
}

// Takes the preset from emptyVst3StateFor where that gives one, else from the record's own bytes.
// The class id in the preset must then equal the record's, letter case aside, so one plugin's
// settings never go out under another's id.
bool reaperVst3Chunk (const PluginStateRecord& record, ReaperPluginChunk& chunk)
{
    Vst3State preset;
    if (!emptyVst3StateFor (record, preset) && !readVstPresetFile (record.state.data(), record.state.size(), preset))
        return false;
    const auto classId = upperCaseHexLetters (preset.classId);
    if (upperCaseHexLetters (withoutPrefix (record.pluginId, "vst3:")) != classId)
        return false;
    const std::uint64_t componentSize = preset.componentState.size();
    const std::uint64_t controllerSize = preset.controllerState.size();
    // The limit is the largest 32-bit value less 16, so that the length written below cannot wrap.
    // Checking each size first keeps the sum itself in range.
    if (componentSize > 0xFFFFFFFFull || controllerSize > 0xFFFFFFFFull ||
        componentSize + controllerSize > 4294967279ull)
        return false;

    std::vector<std::uint8_t> bytes;
    appendPins (bytes, record, 0, 0xfeed5eeeu);
    // The extra 16 bytes are the four words around the two parts: each part's size and the word
    // after it. A component of 100 bytes and a controller of 20 give 136.
    appendU32LE (bytes, (std::uint32_t) (componentSize + controllerSize + 16));
    appendU32LE (bytes, 1);
    appendU32LE (bytes, controllerSize == 0 ? 0xffffu : 0u);
    appendU32LE (bytes, (std::uint32_t)componentSize);
    appendU32LE (bytes, 1);
    bytes.insert (bytes.end(), preset.componentState.begin(), preset.componentState.end());
    appendU32LE (bytes, (std::uint32_t)controllerSize);
    appendU32LE (bytes, 0);
    bytes.insert (bytes.end(), preset.controllerState.begin(), preset.controllerState.end());
    appendTail (bytes);

    // A VST3 bundle is named after its plugin when the source does not say otherwise.
    auto file = fileNameOf (record);
    if (file.empty() && ! record.name.empty())
        file = record.name + ".vst3";
    // REAPER's own number of the plugin where the source gives it: it is not the class id's to compute.
    const auto braced = "{" + classId + "}";
    auto number = std::to_string (reaperVst3Uid (classId)) + braced;
    // The class id is upper case here, so the source token is upper-cased for the search, but it
    // is written with its own letter case.
    if (const auto& source = record.reaper.idToken; upperCaseHexLetters (source).find (braced) != std::string::npos
                                                    && source.ends_with ("}"))
        number = source;
    chunk.header = "<VST " + reaperQuote (displayName (record, "VST3")) + " " + reaperQuote (file) + " 0 \"\" " +
                   number + " \"\"";
    chunk.stateBytes = std::move (bytes);
    return true;
}

// The three numbers in the header come from the property list in the state, not from the record's
// id. A state that lacks any of them is refused before the chunk is touched.
bool reaperAuChunk (const PluginStateRecord& record, ReaperPluginChunk& chunk)
{
    const std::string_view text (reinterpret_cast<const char*> (record.state.data()), record.state.size());
    std::uint32_t type = 0, subtype = 0, manufacturer = 0;
    if (text.empty() || text.size() > 0xFFFFFFFFull || !plistIntegerValue (text, "type", type) ||
        !plistIntegerValue (text, "subtype", subtype) || !plistIntegerValue (text, "manufacturer", manufacturer))
        return false;

    std::vector<std::uint8_t> bytes;
    appendPins (bytes, record, 1001, 0);
    appendU32LE (bytes, (std::uint32_t)text.size());
    bytes.insert (bytes.end(), record.state.begin(), record.state.end());
    appendU32LE (bytes, 1);
    appendTail (bytes);

    chunk.header = "<AU " + reaperQuote (displayName (record, "AU")) + " " +
                   reaperQuote (record.name) + " \"\" " + std::to_string (type) + " " + std::to_string (subtype) + " " +
                   std::to_string (manufacturer);
    chunk.stateBytes = std::move (bytes);
    return true;
}

// Leaves stateBytes alone when the plugin starts from its defaults, so the chunk must be empty on
// entry; reaperPluginChunk sees to that.
bool reaperClapChunk (const PluginStateRecord& record, ReaperPluginChunk& chunk)
{
    const auto id = withoutPrefix (record.pluginId, "clap:");
    bool printable = !id.empty();
    for (const auto c : id)
        if (c < '!' || c > '~' || c == '"' || c == '\'')
            printable = false;
    if (!printable)
    {
        chunk.error = "Plugin identifier is invalid";
        return false;
    }
    const auto header = "<CLAP " + reaperQuote (record.reaper.displayName.empty() ? rolePrefix (record, "CLAP") + record.name
                                                                           : record.reaper.displayName)
                        + " " + std::string (id) + " \"\"";
    if (playsWithDefaults (record))
    {
        // No STATE block: REAPER starts the plugin from its defaults.
        chunk.header = header;
        return true;
    }
    std::string presetId;
    std::size_t stateAt = 0;
    // The preset's own header names its plugin and tells where the state begins. An id other than
    // the record's is a mismatch.
    if (!readClapPresetHeader (record.state.data(), record.state.size(), presetId, stateAt) || presetId != id)
    {
        chunk.error = notMatching;
        return false;
    }
    // A preset that ends right after its header has nothing to load, which is reported apart from
    // a mismatch.
    if (stateAt >= record.state.size())
    {
        chunk.error = settingsEmpty;
        return false;
    }
    chunk.header = header;
    // The preset header is dropped: with stateAt at 40 in a file of 100 bytes, the last 60 are
    // kept.
    chunk.stateBytes.assign (record.state.begin() + (std::ptrdiff_t)stateAt, record.state.end());
    return true;
}

bool reaperStockChunk (const PluginStateRecord& record, ReaperPluginChunk& chunk)
{
    std::string key;
    if (!isStockDeviceId (record.pluginId, "reaper", key) || key != "reasynth")
        return false;
    chunk.header = "<VST \"VSTi: ReaSynth (Cockos)\" reasynth.vst.dylib 0 \"\" "
                   "1919251321<5653547265737972656173796E746800> \"\"";
    chunk.stateBytes.assign (std::begin (reaSynthState), std::end (reaSynthState));
    return true;
}

bool reaperPluginChunk (const PluginStateRecord& record, ReaperPluginChunk& chunk)
{
    // Clears what an earlier call left, which the writers rely on.
    chunk = {};
    const auto fail = [&chunk] (const char* error)
    {
        chunk = {};
        chunk.error = error;
        return false;
    };

    if (record.format == "stock")
    {
        if (!reaperStockChunk (record, chunk))
            return fail ("This instrument cannot be written to REAPER");
    }
    else
    {
        Vst3State empty;
        // An empty state passes for CLAP and VST2 when the record plays with defaults, otherwise
        // only if emptyVst3StateFor can supply one. That preset is discarded here, and
        // reaperVst3Chunk asks for it again. Stock devices skip this test, as their state is
        // fixed.
        const bool defaults = playsWithDefaults (record) && (record.format == "clap" || record.format == "vst2");
        if (record.state.empty() && !defaults && !emptyVst3StateFor (record, empty))
            return fail (settingsEmpty);
        if (record.format == "clap")
        {
            if (!reaperClapChunk (record, chunk))
            {
                // The error lives in the chunk about to be cleared, so it is copied out first and
                // put back.
                const auto error = chunk.error;
                chunk = {};
                chunk.error = error;
                return false;
            }
        }
        else if (record.format == "vst3" || record.format == "vst2" || record.format == "au")
        {
            const bool written = record.format == "vst3"   ? reaperVst3Chunk (record, chunk)
                                 : record.format == "vst2" ? reaperVst2Chunk (record, chunk)
                                                           : reaperAuChunk (record, chunk);
            // These three writers give no reason of their own, so an unreadable id, a damaged
            // preset and an oversized state all end in this one message.
            if (!written)
                return fail (notMatching);
        }
        else
        {
            return fail ("This plugin format cannot be written to REAPER yet");
        }
    }

    chunk.stateText = base64Encode (chunk.stateBytes);
    // The encoded text ends in a line feed, which puts the closing ">" on a line of its own.
    // Without state bytes the block is left out, so the plugin starts from its defaults.
    if (record.format == "clap" && ! chunk.stateBytes.empty())
        chunk.stateText = "<STATE\n" + chunk.stateText + ">\n";
    return true;
}

} // namespace sarnik
