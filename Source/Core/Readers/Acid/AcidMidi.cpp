/*
 * Turns the MIDI data chunks of a project into Note elements. A caller collects the chunk indexes,
 * reads a chunk's name and hands index and name to the conversion, which splits the payload into
 * length-prefixed records before it looks at any event. The layout is checked from front to back,
 * and the readable flag is set only once all of it has fitted. An early return can therefore leave
 * notes and counts behind that must not be used.
 */
#include "Core/Readers/Acid/AcidMidi.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Acid/AcidTempo.h"

namespace sarnik
{
namespace
{
const std::string poolId = "5b2d8fb20f23d21186af00c04f8edb8a";
const std::string dataId = "b5c7e0971f2d46449de8c07ff6f43b3b";

struct Record
{
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Reads up to byte 31, so the event needs at least 32 bytes. A start of 12288 ticks gives time
// 0.5, since 12288 / 24576 = 0.5, and a status byte of 0x93 gives channel 3.
XmlNode makeNote (const std::uint8_t* event)
{
    const auto start = readU32LE (event, 4);
    const auto length = readU32LE (event, 28);
    return makeXmlNode ("Note",
                        { { "time", formatAttributeNumber ((double) start / acidTicksPerBeat) },
                          { "duration", formatAttributeNumber ((double) length / acidTicksPerBeat) },
                          { "key", std::to_string (event[21]) },
                          { "vel", formatAttributeNumber ((double) event[22] / 127.0) },
                          { "channel", std::to_string (event[20] & 0x0F) } },
                        {});
}
} // namespace

std::vector<std::uint64_t> collectAcidMidiData (const AcidProject& project)
{
    std::vector<std::uint64_t> found;
    for (const auto top : project.top)
        if (project.chunks[top].id == poolId)
        {
            const auto below = findAcidDescendants (project, top, dataId);
            found.insert (found.end(), below.begin(), below.end());
        }
    return found;
}

std::optional<std::string> acidMidiDataName (const AcidProject& project, std::uint64_t chunk)
{
    const auto& record = project.chunks[chunk];
    if (record.dataLength < 60)
        return std::nullopt;
    const auto* data = project.data (record);
    return readAcidUtf16Text (data, record.dataLength, 60, readU32LE (data, 8));
}

AcidMidiResult convertAcidMidiData (const AcidProject& project, std::uint64_t chunk, const std::string& name)
{
    AcidMidiResult result;
    const auto& record = project.chunks[chunk];
    const auto length = record.dataLength;
    if (length < 60)
        return result;
    const auto* data = project.data (record);

    const std::uint64_t blocks[4] = { readU32LE (data, 8), readU32LE (data, 20), readU32LE (data, 24),
                                      readU32LE (data, 32) };
    std::uint64_t used = 0;
    for (const auto block : blocks)
    {
        // Testing against what is left keeps used at or below length - 60, so the subtraction
        // can't wrap and the record sequence starts inside the payload.
        if (block > length - 60 - used)
            return result;
        used += block;
    }
    const auto stored = readAcidUtf16Text (data, length, 60, blocks[0]);
    if (! stored || *stored != name)
        return result;

    // The record sequence, then at most seven zero bytes.
    std::vector<Record> records;
    auto pos = 60 + used;
    while (length - pos >= 4)
    {
        const auto size = (std::uint64_t) readU32LE (data, pos);
        // A zero size is taken as the start of the padding: six zero bytes at the end stop the
        // loop here and then pass both checks below.
        if (size == 0 || size > length - pos - 4)
            break;
        records.push_back ({ pos + 4, size });
        pos += 4 + size;
    }
    if (length - pos >= 8)
        return result;
    for (auto at = pos; at < length; ++at)
        if (data[at] != 0)
            return result;

    std::size_t next = 0;
    for (int section = 0; section < 3; ++section)
    {
        // Each section opens with three records of fixed sizes, and the third gives the number of
        // events that follow. Since next stays at or below records.size(), the unsigned difference
        // can't wrap.
        if (records.size() - next < 3 || records[next].size != 24 || records[next + 1].size != 52
            || records[next + 2].size != 576)
            return result;
        const auto count = (std::uint64_t) readU32LE (data, records[next + 2].offset + 552);
        next += 3;
        if (count > records.size() - next)
            return result;
        for (std::uint64_t i = 0; i < count; ++i, ++next)
        {
            const auto& event = records[next];
            if (event.size != 32 && event.size != 36)
                return result;
            const auto* bytes = data + event.offset;
            const auto status = bytes[20];
            const auto key = bytes[21];
            const auto velocity = bytes[22];
            // A note-on with velocity 0 acts as a note-off in MIDI, so it is counted as an event
            // not read, like everything in the second and third sections.
            if (section == 0 && status >= 0x90 && status <= 0x9F && velocity != 0)
            {
                if (key > 127 || velocity > 127 || readU32LE (bytes, 28) == 0)
                    ++result.unreadableNotes;
                else
                    result.notes.push_back (makeNote (bytes));
            }
            else
                ++result.eventsNotRead;
        }
    }
    // Records left over after three sections mean that the layout doesn't fit, so the chunk is
    // refused.
    if (next != records.size())
        return result;
    result.readable = true;
    return result;
}

} // namespace sarnik
