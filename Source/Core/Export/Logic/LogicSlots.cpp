/*
 * Builds the bytes of plug-in slots: a payload, either assembled from a donor and an Audio Unit's
 * state or copied from a stored stock instrument, and the block around it. A payload has a head of
 * 172 bytes, the state, and 16 closing bytes for the slot id. The payload is made first;
 * makeLogicInstrumentSlot or makeLogicEffectSlot then writes the id and wraps it in a header tied
 * to the strip. Donors and stock payloads are built once and shared as constants, so callers work
 * on copies.
 */
#include "Core/Export/Logic/LogicSlots.h"

#include "Core/Export/Logic/LogicByteStores.h"
#include "Core/Formats/Utf8.h"
#include "Core/Readers/Common/AuPlistIdentity.h"

#include <cstring>
#include <initializer_list>
#include <utility>

namespace sarnik
{
namespace
{
using logicstore::put32;

using Patch = std::pair<std::size_t, std::initializer_list<std::uint8_t>>;


// Starts from zeros and lays each patch over its offset; later patches win where they overlap.
// Nothing checks the ends, so a patch must fit within size.
LogicBytes patched (std::size_t size, std::initializer_list<Patch> patches)
{
    LogicBytes bytes (size, 0);
    for (const auto& [at, values] : patches)
        std::copy (values.begin(), values.end(), bytes.begin() + (std::ptrdiff_t) at);
    return bytes;
}

// Writes the characters without a closing zero. The zeros already in the buffer end the text, as
// long as the next field does not start right behind it.
void putText (LogicBytes& bytes, std::size_t at, const char* text)
{
    std::memcpy (bytes.data() + at, text, std::strlen (text));
}

// The length in the image header has to match the blocks: bytes 16 and 17 hold 0x01C0, which is
// 448, the size of two blocks of 36 header and 188 payload bytes. A donor of another size needs
// that value and header byte 28 changed too.
LogicBytes makeDonors()
{
    LogicBytes image { 0x23, 0x47, 0xC0, 0xAB, 0xCF, 0x09, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00,
                       0x01, 0x00, 0x08, 0x00, 0xC0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
    const LogicBytes instrument = patched (188, { { 0, { 0xA8, 0x01 } }, { 4, { 0x01 } }, { 10, { 0x35, 0x12 } },
                                                  { 81, { 0x01 } }, { 83, { 0x01, 0x02 } }, { 116, { 0x0F, 0x18 } },
                                                  { 119, { 0x02 } }, { 146, { 0x73, 0x02, 0x01 } }, { 151, { 0x08 } },
                                                  { 166, { 0x34, 0x36, 0x69, 0x61, 0x03 } } });
    const LogicBytes effect = patched (188, { { 0, { 0xA8, 0x01 } }, { 4, { 0x01 } }, { 10, { 0x35, 0x12 } },
                                              { 81, { 0x02, 0x02, 0x01, 0x02 } }, { 116, { 0x6A, 0x13, 0x02, 0x02 } },
                                              { 146, { 0x79, 0x01 } }, { 156, { 0x02, 0x02 } },
                                              { 166, { 0x34, 0x36, 0x69, 0x61, 0x02 } } });
    for (const auto& [refId, payload] : { std::make_pair (101u, instrument), std::make_pair (0u, effect) })
    {
        LogicBytes head (36, 0);
        std::memcpy (head.data(), "UCuA", 4);
        head[4] = 4;
        head[6] = 14;
        head[10] = 36;
        put32 (head, 14, refId);
        // Place 2 is what an instrument slot keeps; makeLogicEffectSlot overwrites it with the
        // effect's own place.
        head[18] = 2;
        head[22] = 2;
        head[26] = 2;
        head[28] = 188;
        image.insert (image.end(), head.begin(), head.end());
        image.insert (image.end(), payload.begin(), payload.end());
    }
    return image;
}

/** A stock payload: its head as stored, a state area of zeros (the
    instrument's defaults are Logic's own), and room for the slot id. */
LogicBytes makeStock (std::size_t size, std::uint32_t stateLength, const char* name,
                      std::initializer_list<Patch> patches)
{
    auto bytes = patched (size, patches);
    putText (bytes, 14, "#default.pst");
    putText (bytes, 120, name);
    putText (bytes, 132, "GAME");
    put32 (bytes, 152, stateLength);
    return bytes;
}

// Fills the last 16 bytes: 0xDA, the kind, zeros, and the number with its highest byte first, so
// 258 ends in 00 00 01 02. The kind keeps ids apart when an instrument and an effect have the same
// number, as both counts start at 1.
void setSlotId (LogicBytes& payload, std::uint8_t kind, std::uint32_t number)
{
    if (payload.size() < 16)
        payload.resize (16, 0);
    auto* id = payload.data() + payload.size() - 16;
    std::memset (id, 0, 16);
    id[0] = 0xDA;
    id[1] = kind;
    for (int i = 0; i < 4; ++i)
        id[12 + i] = std::uint8_t (number >> (8 * (3 - i)));
}

// Takes the header from the donor and bytes 12 to 15 from the strip. Those four bytes are how
// lastLogicSlotAfter recognises the slots of a strip; a strip header too short to hold them leaves
// the donor's in place.
LogicTemplateBlock slotBlock (const LogicTemplateBlock& donor, const LogicTemplateBlock& strip, LogicBytes payload)
{
    LogicTemplateBlock block;
    block.tag = "UCuA";
    block.header = donor.header;
    block.header.resize (36, 0);
    if (strip.header.size() >= 16)
        std::copy (strip.header.begin() + 12, strip.header.begin() + 16, block.header.begin() + 12);
    block.payload = std::move (payload);
    return block;
}
} // namespace

const LogicBytes& logicTemplateSlotDonors()
{
    static const LogicBytes donors = makeDonors();
    return donors;
}

// Adds whole characters while they fit in 11 bytes. Ten plain letters followed by a two-byte
// character give 10 bytes, since 12 would be too many. A byte that starts no valid sequence counts
// as one and is kept.
std::string logicSlotNameBytes (std::string_view name)
{
    // A name cut inside a character is no UTF-8 and the reader would drop the device.
    std::size_t end = 0;
    while (end < name.size())
    {
        const auto length = utf8SequenceAt (name.data(), name.size(), end);
        const auto step = length == 0 ? 1 : length;
        if (end + step > 11)
            break;
        end += step;
    }
    return std::string (name.substr (0, end));
}

// Checks all input before building; on failure payload is emptied and error says why. On success
// error is empty and payload holds head, state and id room. The donor must be a different object
// from payload, which is overwritten.
bool buildLogicAuDonorPayload (const LogicBytes& donor, std::string_view name, std::string_view plist,
                               LogicBytes& payload, std::string& error)
{
    error.clear();
    std::uint32_t type = 0, subtype = 0, manufacturer = 0;
    if (donor.size() < 188)
        error = "Donor payload is too short";
    else if (name.empty())
        error = "Plugin name is empty";
    else if (! readAuIdentityFromPlist (plist, type, subtype, manufacturer))
        error = "Audio Unit plist is missing plugin codes";
    else if ((std::uint64_t) plist.size() + 4 > 0xFFFFFFFFull)
        error = "Audio Unit plist is too long";
    if (! error.empty())
    {
        payload.clear();
        return false;
    }
    // Rounds up to a multiple of 4 and adds at least one zero byte: 100 and 103 bytes both become
    // 104. The stored length includes this padding.
    const auto length = (std::uint32_t) ((plist.size() + 4) & ~std::size_t (3));
    payload.assign (donor.begin(), donor.begin() + 172);
    // Clears the name field and the three codes together, so a short name leaves no donor bytes
    // behind it. With 11 name bytes at most, byte 131 stays zero before the codes.
    std::fill (payload.begin() + 120, payload.begin() + 144, 0);
    const auto cut = logicSlotNameBytes (name);
    std::memcpy (payload.data() + 120, cut.data(), cut.size());
    put32 (payload, 132, manufacturer);
    put32 (payload, 136, type);
    put32 (payload, 140, subtype);
    put32 (payload, 152, length);
    payload.insert (payload.end(), plist.begin(), plist.end());
    payload.resize (172 + length, 0);
    // Keeps the closing 16 bytes at the very end, where setSlotId later writes the id. A state of
    // 100 bytes gives 172 + 104 + 16 = 292.
    payload.insert (payload.end(), donor.end() - 16, donor.end());
    return true;
}

// The pointer leads to a static payload that lasts as long as the program; the caller copies it
// before setting the enabled byte or an id.
const LogicBytes* logicStockSlotPayload (std::string_view key)
{
    static const LogicBytes es2 = makeStock (1608, 1420, "ES2",
                                             { { 0, { 0xA8, 0x01 } }, { 4, { 0x01 } }, { 10, { 0x35, 0x12 } },
                                               { 76, { 0xBC, 0xCF } }, { 81, { 0x01, 0x02, 0x01, 0x02 } },
                                               { 116, { 0x1E, 0x04 } }, { 119, { 0x02 } }, { 140, { 0xD6 } },
                                               { 146, { 0x3B } }, { 151, { 0x08 } }, { 157, { 0x01 } } });
    static const LogicBytes retro = makeStock (3836, 3648, "Retro Synth",
                                               { { 0, { 0xA8, 0x01 } }, { 4, { 0x01 } }, { 10, { 0x35, 0x12 } },
                                                 { 76, { 0x93, 0x05 } }, { 81, { 0x01 } }, { 83, { 0x01, 0x02 } },
                                                 { 116, { 0xB5, 0x08 } }, { 119, { 0x02 } }, { 140, { 0x17, 0x01 } },
                                                 { 146, { 0x94 } }, { 151, { 0x08 } } });
    if (key == "es2")
        return &es2;
    if (key == "retrosynth")
        return &retro;
    return nullptr;
}

// Header byte 18 keeps the donor's 2, the instrument's place in the strip.
LogicTemplateBlock makeLogicInstrumentSlot (const LogicTemplateBlock& donor, const LogicTemplateBlock& strip,
                                            LogicBytes payload, std::uint32_t number)
{
    setSlotId (payload, 0xB0, number);
    return slotBlock (donor, strip, std::move (payload));
}

// The place is written twice, from 2 in header byte 18 and from 0 in payload byte 6: place 3 is
// stored as 3 and 1. slot must be at least 2, or the second value wraps.
LogicTemplateBlock makeLogicEffectSlot (const LogicTemplateBlock& donor, const LogicTemplateBlock& strip,
                                        LogicBytes payload, std::uint8_t slot, std::uint32_t number)
{
    setSlotId (payload, 0xB1, number);
    if (payload.size() > 6)
        payload[6] = std::uint8_t (slot - 2);
    auto block = slotBlock (donor, strip, std::move (payload));
    // Has to follow slotBlock, which copies the donor's header with its fixed place.
    block.header[18] = slot;
    return block;
}

} // namespace sarnik
