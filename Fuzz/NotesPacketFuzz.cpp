// Fuzzes the notes packet decoders, over the raw bytes and over the bytes with
// their checksum made right, so that mutations reach the note records.

#include "Core/Packets/NotesPacket.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
void decodeBoth (const std::uint8_t* data, std::size_t size)
{
    std::vector<sarnik::ProjectNote> notes;
    const auto notesError = sarnik::decodeNotesPacket (data, size, notes);
    if (!notesError.empty() && !notes.empty())
        __builtin_trap();

    std::vector<sarnik::SoundingNote> sounding;
    const auto soundingError = sarnik::decodeSoundingNotes (data, size, sounding);
    if (!soundingError.empty() && !sounding.empty())
        __builtin_trap();

    const auto count = sarnik::notesPacketCount (data, size);
    if (notesError.empty() && (!count.has_value() || *count != notes.size()))
        __builtin_trap();

    // What decodes must encode again to the same bytes.
    if (notesError.empty())
    {
        std::vector<std::uint8_t> again;
        if (!sarnik::encodeNotesPacket (notes, again).empty())
            __builtin_trap();
        if (again.size() != size || !std::equal (again.begin(), again.end(), data))
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    decodeBoth (size > 0 ? data : nullptr, size);

    std::vector<std::uint8_t> fixed (data, data + size);
    sarnik::fuzz::fixTrailingCrc (fixed);
    decodeBoth (fixed.data(), fixed.size());
    return 0;
}
