/*
 * Reads and writes plugin states as VST3 preset files and as CLAP presets, working on byte buffers
 * in memory. Both readers test each offset and size against the buffer before using it, and both
 * writers build their bytes in a local vector. Results are handed over only at the end, so a call
 * that returns false leaves the caller's output as it was. The VST3 writer lays out its parts
 * without gaps, the form that the reader insists on.
 */
#include "Core/Plugins/PresetFiles.h"

#include <algorithm>

#include "Core/Formats/ByteCursor.h"

#include <cstdint>

namespace sarnik
{
namespace
{
bool isHexDigit (std::uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Does no range check: the caller must know that four bytes can be read at that position.
bool idAt (const std::uint8_t* bytes, std::uint64_t at, const char* id)
{
    for (int i = 0; i < 4; ++i)
        if (bytes[at + (std::uint64_t)i] != (std::uint8_t)id[i])
            return false;
    return true;
}
} // namespace

bool readVstPresetFile (const std::uint8_t* bytes, std::size_t length, Vst3State& state)
{
    // 76 is the smallest possible file: a 48-byte header (id 4, version 4, class id 32, list
    // offset 8), the 8-byte head of the list and one 20-byte entry.
    if (bytes == nullptr || length < 76)
        return false;
    const ByteCursor file (bytes, length);
    if (! idAt (bytes, 0, "VST3") || file.at (4).u32le() != 1)
        return false;
    for (std::size_t i = 8; i < 40; ++i)
        if (! isHexDigit (bytes[i]))
            return false;
    const std::uint64_t list = file.at (40).u64le();
    // The order matters: only when list is known not to exceed length can length - list not wrap.
    // The 28 bytes are the list head and one entry.
    if (list > length || list < 48 || length - list < 28)
        return false;
    if (! idAt (bytes, list, "List"))
        return false;
    const std::uint64_t count = file.at (list + 4).u32le();
    // The list must end exactly at the end of the file. With 100 component and 20 controller
    // bytes, the list starts at 168 and its two entries end at 216.
    if (count < 1 || count > 3 || length - list != 8 + 20 * count)
        return false;

    // An entry is a 4-byte id, an 8-byte offset from the start of the file and an 8-byte size. k
    // must be below count, which keeps these reads inside the list.
    const auto entry = [&] (std::uint64_t k, const char* id, std::uint64_t& offset, std::uint64_t& size)
    {
        const auto at = list + 8 + 20 * k;
        offset = file.at (at + 4).u64le();
        size = file.at (at + 12).u64le();
        return idAt (bytes, at, id);
    };
    std::uint64_t offset = 0, n = 0;
    if (! entry (0, "Comp", offset, n) || offset != 48 || n > list - 48)
        return false;
    Vst3State read;
    read.classId.assign (reinterpret_cast<const char*> (bytes + 8), 32);
    read.componentState.assign (bytes + 48, bytes + 48 + n);
    if (count == 1)
    {
        // A lone component state has to reach right up to the list; no stray bytes are accepted
        // between them.
        if (list != 48 + n)
            return false;
    }
    else
    {
        std::uint64_t p = 0, m = 0;
        // p > list is tested before list - p is formed, so the unsigned subtraction cannot wrap.
        if (! entry (1, "Cont", p, m) || p != 48 + n || p > list || m > list - p)
            return false;
        if (count == 2 && m != list - p)
            return false;
        if (count == 3)
        {
            // The "Info" part must fill the rest up to the list. Only its place is checked; its
            // content is not kept.
            std::uint64_t q = 0, info = 0;
            if (! entry (2, "Info", q, info) || q != p + m || q > list || info != list - q)
                return false;
        }
        read.controllerState.assign (bytes + p, bytes + p + m);
        read.hasControllerState = true;
    }
    state = std::move (read);
    return true;
}

bool readClapPresetHeader (const std::uint8_t* bytes, std::size_t length, std::string& pluginId,
                           std::size_t& stateOffset)
{
    if (bytes == nullptr || length < 8 || ! idAt (bytes, 0, "clap"))
        return false;
    const std::uint64_t k = ByteCursor (bytes, length).at (4).u32be();
    // length is at least 8 here, so the subtraction cannot wrap. An id of 5 bytes puts the state
    // at offset 13; the offset may equal length when no state follows.
    if (k > length - 8)
        return false;
    pluginId.assign (reinterpret_cast<const char*> (bytes + 8), (std::size_t)k);
    stateOffset = 8 + (std::size_t)k;
    return true;
}

bool Vst3State::writeVstPreset (std::vector<std::uint8_t>& bytes) const
{
    if (classId.size() != 32)
        return false;
    for (const char c : classId)
        if (! isHexDigit ((std::uint8_t) c))
            return false;
    // Controller bytes without the flag would get no list entry and would lie unclaimed before the
    // list, which readVstPresetFile refuses. The flag with empty bytes is allowed and gives an
    // entry of size 0.
    if (! hasControllerState && ! controllerState.empty())
        return false;
    // The limits below are tested by subtracting from the largest value, each sum being formed
    // only after it is known to fit.
    const std::uint64_t n = componentState.size();
    const std::uint64_t m = controllerState.size();
    const std::uint64_t count = hasControllerState ? 2 : 1;
    // L + 8 + 20c must fit 64 bits.
    if (n > UINT64_MAX - 48 || m > UINT64_MAX - 48 - n || 48 + n + m > UINT64_MAX - 8 - 20 * count)
        return false;
    const std::uint64_t list = 48 + n + m;
    std::vector<std::uint8_t> out;
    out.reserve ((std::size_t) (list + 8 + 20 * count));
    out.insert (out.end(), {'V', 'S', 'T', '3'});
    appendU32LE (out, 1);
    out.insert (out.end(), classId.begin(), classId.end());
    appendU64LE (out, list);
    out.insert (out.end(), componentState.begin(), componentState.end());
    out.insert (out.end(), controllerState.begin(), controllerState.end());
    out.insert (out.end(), {'L', 'i', 's', 't'});
    appendU32LE (out, (std::uint32_t) count);
    // The offsets repeat the order in which the states were appended: the component state at 48,
    // the controller state right after it.
    appendChunkListEntry (out, "Comp", 48, n);
    if (hasControllerState)
        appendChunkListEntry (out, "Cont", 48 + n, m);
    bytes = std::move (out);
    return true;
}

bool writeClapPreset (const std::string& pluginId, const std::vector<std::uint8_t>& state,
                      std::vector<std::uint8_t>& bytes)
{
    // The id length is stored in 32 bits, which sets the upper limit.
    if (pluginId.empty() || pluginId.size() > 4294967295u || state.empty())
        return false;
    const auto k = (std::uint32_t) pluginId.size();
    std::vector<std::uint8_t> out {'c', 'l', 'a', 'p', (std::uint8_t) (k >> 24), (std::uint8_t) (k >> 16),
                                   (std::uint8_t) (k >> 8), (std::uint8_t) k};
    out.insert (out.end(), pluginId.begin(), pluginId.end());
    out.insert (out.end(), state.begin(), state.end());
    bytes = std::move (out);
    return true;
}

// Takes exactly four characters of the id and no closing zero, so a shorter id must not be passed.
void appendChunkListEntry (std::vector<std::uint8_t>& out, const char* id, std::uint64_t offset, std::uint64_t size)
{
    out.insert (out.end(), id, id + 4);
    appendU64LE (out, offset);
    appendU64LE (out, size);
}

std::uint64_t readU64LE (const std::uint8_t* bytes)
{
    std::uint64_t value = 0;
    // Starts at the last byte, the most significant one: 01 02 followed by six zeros gives 513.
    // Eight bytes must be readable.
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

void appendU32LE (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

// Shifting makes the order independent of the machine: 300 becomes 2C 01 and six zeros.
void appendU64LE (std::vector<std::uint8_t>& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

} // namespace sarnik
