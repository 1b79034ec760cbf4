/*
 * Collects the plugins of a project by searching its raw bytes for known block kinds and a fixed
 * pattern, and by testing the lengths around each hit before using it. readSonarDevices() goes
 * through the mixer strips, ties each to a track by name and reads its effect bins, then searches
 * the whole file for synth rack entries. Each device is appended together with one state locator,
 * so equal positions in the two lists belong together; a change that adds to one must add to the
 * other. Effects of the first chain also have their state area examined, while other devices get a
 * locator with just the class id.
 */
#include "Core/Readers/Sonar/SonarPlugins.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace sarnik
{
namespace
{
constexpr std::uint32_t pluginKind = 0x20090000;
constexpr std::uint8_t synthRackPattern[16]{0xAB, 0xED, 0x42, 0xBE, 0x55, 0xA4, 0x0A, 0x4F,
                                            0xAF, 0x85, 0xAF, 0x27, 0x68, 0x59, 0x0C, 0xAA};

// Copies the bytes instead of casting the pointer, because blocks are found at any byte and the
// position may be unaligned.
float f32At (const std::uint8_t* bytes, std::uint64_t position)
{
    float value = 0;
    std::memcpy (&value, bytes + position, 4);
    return value;
}

std::array<std::uint8_t, 16> classIdAt (const std::uint8_t* bytes, std::uint64_t position)
{
    std::array<std::uint8_t, 16> id{};
    std::memcpy (id.data(), bytes + position, 16);
    return id;
}

// True for a count of 0, so both callers reject that first. They also check that the values fit
// their area before calling.
bool allUnitFloats (const std::uint8_t* bytes, std::uint64_t position, std::uint64_t count)
{
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto value = f32At (bytes, position + 4 * i);
        if (!std::isfinite (value) || value < 0.0f || value > 1.0f)
            return false;
    }
    return true;
}

/** A parameter bank spanning the whole state area. */
bool probeBank (const std::uint8_t* bytes, std::uint64_t s, std::uint64_t n, SonarStateLocator& state)
{
    if (n < 60)
        return false;
    const auto c = sonarU32 (bytes, s + 36);
    const auto d = sonarU32 (bytes, s + 40);
    // The sizes must agree with each other before the values are touched. With c = 1 and d = 4 the
    // area has 1 * 20 * 4 + 56 = 136 bytes, the first word holds 132 and the one at 28 holds 108.
    // The size equation stands before the float test because it guarantees that the d values from
    // offset 108 lie inside the area.
    if (sonarU32 (bytes, s) != n - 4 || (std::uint64_t)sonarU32 (bytes, s + 28) + 24 != n - 4 ||
        sonarU32 (bytes, s + 32) != 0 || c < 1 || c > 1024 || d < 1 || d > 4096 ||
        n != (std::uint64_t)c * (d + 16) * 4 + 56 || !allUnitFloats (bytes, s + 108, d))
        return false;
    state.valuesPosition = s + 108;
    state.valueCount = d;
    return true;
}

/** A count and its values at the start of a found state. */
void probeValues (const std::uint8_t* bytes, std::uint64_t t, std::uint64_t z, SonarStateLocator& state)
{
    if (z < 8)
        return;
    const auto c = sonarU32 (bytes, t);
    // Three values need 4 * 3 + 4 = 16 bytes. On any mismatch the locator keeps its state range
    // and simply has no values.
    if (c < 1 || c > 4096 || z < 4 * (std::uint64_t)c + 4 || !allUnitFloats (bytes, t + 4, c))
        return;
    state.valuesPosition = t + 4;
    state.valueCount = c;
}

/** The position of a text's length field whose text ends at the end, shortest first. */
std::optional<std::uint64_t> findSonarTextBefore (const std::uint8_t* bytes, std::uint64_t lower, std::uint64_t end)
{
    // The stored length includes the closing zero. With the end at 110, "Synth" has length 6, so
    // its length field is expected at 100 and its zero at 109. The loop condition keeps the field
    // at or after the lower bound and the subtraction from wrapping.
    for (std::uint64_t length = 1; length <= 199 && lower + 4 + length <= end; ++length)
    {
        const auto q = end - length - 4;
        if (sonarU32 (bytes, q) != length || bytes[end - 1] != 0)
            continue;
        bool printable = true;
        // Control characters are refused, which weeds out chance hits; bytes from 0x80 up pass, as
        // the text is Latin-1.
        for (auto p = q + 4; p + 1 < end && printable; ++p)
            printable = bytes[p] >= 0x20 && bytes[p] != 0x7F;
        if (printable)
            return q;
    }
    return std::nullopt;
}

/** The block of that kind inside the range, tried at every byte. */
std::optional<SonarBlock> firstBlockOfKind (const std::uint8_t* bytes, const SonarBlock& within, std::uint32_t kind)
{
    // Starts behind the 12-byte header so that the outer block cannot find itself. A matching kind
    // whose size does not fit is passed over, and the search continues one byte later.
    for (auto p = within.position + 12; p + 12 <= within.end(); ++p)
        if (sonarU32 (bytes, p + 8) == kind)
            if (auto block = readSonarBlock (bytes, p, within.end()))
                return block;
    return std::nullopt;
}

// Goes down two levels, from the strip to the chain and from there to the bin, so that a bin of
// another chain in the same strip is not picked up.
std::optional<SonarBlock> findSonarEffectBin (const std::uint8_t* bytes, const SonarBlock& strip,
                                              std::uint32_t chainKind)
{
    const auto chain = firstBlockOfKind (bytes, strip, chainKind);
    if (!chain)
        return std::nullopt;
    return firstBlockOfKind (bytes, *chain, 0x20080000);
}

struct StripContext
{
    std::string name;
    // Index of the one track with the strip's name; empty when no track or several have it.
    std::optional<std::size_t> track;
    bool version32 = false;
    // Shared by both chains of a strip, so the second continues the numbering of the first.
    std::int32_t slot = 0;
};

void readSonarEffectBin (const std::uint8_t* bytes, const SonarBlock& bin, int chain, StripContext& strip,
                         std::vector<ProjectDevice>& devices, std::vector<SonarStateLocator>& states)
{
    const auto g = bin.position;
    const auto gEnd = bin.end();
    std::optional<bool> binFlag;
    // The flag follows the text block behind the bin's header: with a text block of 20 bytes it
    // lies at g + 32. Values other than 0 and 1 leave it unset, which is different from a flag of
    // 0.
    if (strip.version32 && strip.track)
        if (const auto text = readSonarBlock (bytes, g + 12, gEnd); text && text->kind == 0x20030000)
            if (g + text->size + 24 <= gEnd)
                if (const auto value = sonarU64 (bytes, g + 12 + text->size); value <= 1)
                    binFlag = value == 1;

    for (auto p = g + 12; p + 12 <= gEnd;)
    {
        const auto block =
            sonarU32 (bytes, p + 8) == pluginKind ? readSonarBlock (bytes, p, gEnd) : std::optional<SonarBlock>();
        // The name's length lies at offset 48 and its text at 52, closing zero included. "Comp"
        // has length 5 and its zero at offset 56, so 57 bytes are the least such a block can have.
        // The size is tested first because the length is read from inside the block.
        const auto length = block && block->size >= 57 ? sonarU32 (bytes, p + 48) : 0;
        if (!block || block->size < 57 || length == 0 || length > block->size - 52 || bytes[p + 51 + length] != 0)
        {
            ++p;
            continue;
        }
        const auto name = sonarText (bytes + p + 52, length - 1);
        // A name that is passed over moves the search on by one byte, not by the whole block, so
        // plugin blocks nested inside it are still found. It also uses up no slot.
        if (name.empty() || name == "GroovePlayer" || name.find (" Proxy") != std::string::npos ||
            (chain == 1 && name != "Track Eq"))
        {
            ++p;
            continue;
        }
        ProjectDevice device;
        device.role = "audioFX";
        device.slot = strip.slot++;
        const auto classId = classIdAt (bytes, p + 12);
        if (chain == 0)
        {
            device.format = sonarPluginFormat (classId.data());
            if (device.format == "vst2")
                device.pluginId = "vst2:" + std::to_string (sonarVst2Id (classId.data()));
        }
        device.name = name;
        // The track id is built from the zero-based index, so the third track gives
        // "sonar_track_2". Without a clear track the strip's name serves as the channel.
        if (strip.track)
            device.track = "sonar_track_" + std::to_string (*strip.track);
        else
            device.channel = strip.name;
        const auto bypass = sonarU32 (bytes, p + 44);
        if (chain == 0)
        {
            // A set bin flag switches the effect off whatever its own bypass says. Otherwise
            // bypass counts in the version 32 layout when it is 0 or 1; in other cases the device
            // keeps its default.
            if (binFlag && *binFlag)
                device.enabled = false;
            else if (strip.version32 && bypass <= 1)
                device.enabled = bypass == 0;
        }
        else if (binFlag && bypass <= 1)
        {
            if (*binFlag)
                device.enabled = false;
            else if (bypass == 0)
                device.enabled = true;
        }
        devices.push_back (std::move (device));
        if (chain == 1)
        {
            SonarStateLocator state;
            state.classId = classId;
            states.push_back (state);
        }
        else
            states.push_back (locateSonarPluginState (bytes, p + 52 + length, block->end(), classId));
        // Jumps past the accepted block, so bytes within its saved state cannot be taken for
        // further plugins.
        p = block->end();
    }
}

void readSonarSynthRack (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end,
                         std::vector<ProjectDevice>& devices, std::vector<SonarStateLocator>& states)
{
    std::int32_t slot = 0;
    // Starts at 32 because the 16 bytes before the pattern and the 16 of a class id must fit in
    // front of it.
    for (auto x = start + 32; x + 16 <= end;)
    {
        x = findSonarBytes (bytes, x, end, synthRackPattern, 16);
        if (x + 16 > end)
            break;
        // An entry is read backwards from the pattern: 16 bytes, a text, the text used as name,
        // the class id. With the pattern at 200 the first text ends at 184; lengths of 6 and 8 put
        // the length fields at 174 and 162, and the class id at 146.
        const auto first = findSonarTextBefore (bytes, start, x - 16);
        const auto second = first ? findSonarTextBefore (bytes, start, *first) : std::nullopt;
        if (!second || *second < start + 16)
        {
            ++x;
            continue;
        }
        // The length was matched as at least 1, so taking off the closing zero cannot wrap; a
        // length of 1 gives an empty name, which is refused below.
        const auto name = sonarText (bytes + *second + 4, sonarU32 (bytes, *second) - 1);
        if (name.empty() || name == "GroovePlayer")
        {
            ++x;
            continue;
        }
        ProjectDevice device;
        device.role = "instrument";
        device.slot = slot++;
        const auto classId = classIdAt (bytes, *second - 16);
        device.format = sonarPluginFormat (classId.data());
        if (device.format == "vst2")
            device.pluginId = "vst2:" + std::to_string (sonarVst2Id (classId.data()));
        device.name = name;
        devices.push_back (std::move (device));
        SonarStateLocator state;
        state.classId = classId;
        states.push_back (state);
        x += 16;
    }
}
} // namespace

std::string sonarPluginFormat (const std::uint8_t* c)
{
    static constexpr std::uint8_t vst2[]{0x02, 0xC9, 0x1A, 0x14};
    static constexpr std::uint8_t vst3[]{0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA};
    if (std::memcmp (c, vst2, 4) == 0)
        return "vst2";
    // Besides the fixed prefix, an id counts as VST3 when its first four bytes, read as a
    // little-endian number, spell "VST" and one printable character.
    if (std::memcmp (c, vst3, 8) == 0 || (c[1] == 'T' && c[2] == 'S' && c[3] == 'V' && c[0] >= 0x20 && c[0] <= 0x7E))
        return "vst3";
    return "unknown";
}

std::uint32_t sonarVst2Id (const std::uint8_t* c)
{
    // The id is stored as two little-endian 16-bit halves, high half first: bytes 4 to 7 of 62 41
    // 64 63 give 0x41626364. The casts keep a high byte from being shifted into the sign bit of an
    // int.
    return ((std::uint32_t)c[5] << 24) | ((std::uint32_t)c[4] << 16) | ((std::uint32_t)c[7] << 8) | c[6];
}

SonarStateLocator locateSonarPluginState (const std::uint8_t* bytes, std::uint64_t s, std::uint64_t se,
                                          const std::array<std::uint8_t, 16>& classId)
{
    SonarStateLocator state;
    state.classId = classId;
    const auto n = se - s;
    // The end must not lie before the start, or this difference wraps. The minimum of 60 covers
    // the fixed offsets read below, the last being byte 55.
    if (n < 60)
        return state;
    const bool isVst2 = sonarPluginFormat (classId.data()) == "vst2";
    if (isVst2 && probeBank (bytes, s, n, state))
        return state;
    const std::uint64_t b = sonarU32 (bytes, s);
    const std::uint64_t c = sonarU32 (bytes, s + 28);
    const std::uint64_t d = sonarU32 (bytes, s + 36);
    const std::uint64_t f = sonarU32 (bytes, s + 40);
    // The sizes are nested, each smaller than the one around it by a fixed amount: 168 bytes in
    // all give b = 164, c = 140 and d = 116. Requiring b to be at least 48 keeps both subtractions
    // of 24 from wrapping. On a mismatch the locator holds the class id and an empty state range.
    if (b != n - 4 || b < 48 || c != b - 24 || sonarU32 (bytes, s + 32) != 1 || d != c - 24)
        return state;
    bool zeros = true;
    for (int i = 0; i < 12; ++i)
        zeros = zeros && bytes[s + 44 + i] == 0;
    // Continuing with 168 bytes, f = 100 puts the state at offsets 56 to 155. A VST2 plugin must
    // also have twelve zero bytes before it; failing that, the next branch takes the 116 bytes
    // from offset 40, which end at the same place.
    if (d >= 16 && f == d - 16 && f != 0 && f <= n - 56 && n - f == 68 && (!isVst2 || zeros))
    {
        state.statePosition = s + 56;
        state.stateSize = f;
        if (isVst2)
            probeValues (bytes, state.statePosition, f, state);
    }
    else if (isVst2 && d != 0 && d <= n - 40 && n - d == 52)
    {
        state.statePosition = s + 40;
        state.stateSize = d;
        state.headerForm = true;
    }
    return state;
}

std::vector<ProjectDevice> readSonarDevices (const std::vector<std::uint8_t>& data,
                                             const std::vector<SonarIndexEntry>& index,
                                             const std::vector<SonarTrack>& tracks, bool version32,
                                             std::vector<SonarStateLocator>& states)
{
    const auto* bytes = data.data();
    std::vector<ProjectDevice> devices;
    for (const auto& strip : sonarStripBlocks (index))
    {
        StripContext context;
        context.name = sonarBlockName (bytes, strip);
        context.version32 = version32;
        int named = 0;
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (tracks[i].name == context.name)
            {
                ++named;
                context.track = i;
            }
        // Names are not unique: with two tracks called "Vox" the loop ends on the second, so the
        // match is dropped and the effects go to the channel instead of a guessed track.
        if (named != 1)
            context.track.reset();
        if (const auto bin = findSonarEffectBin (bytes, strip, 0x20070001))
            readSonarEffectBin (bytes, *bin, 0, context, devices, states);
        if (version32 && context.track)
            if (const auto bin = findSonarEffectBin (bytes, strip, 0x20070003))
                readSonarEffectBin (bytes, *bin, 1, context, devices, states);
    }
    readSonarSynthRack (bytes, 0, data.size(), devices, states);
    return devices;
}

} // namespace sarnik
