/*
 * Builds small in-memory inputs for the writer's tests and reads written bytes back into values
 * that are easy to compare. The builders copy or move their arguments into a plain value and leave
 * its other fields at their defaults, so a test sets anything further on the returned object. The
 * preset builders lay out their bytes by hand. In the other direction, wrapperRecords splits a
 * block into records, recordIds keeps just their ids, and firstEvent finds the entry whose bytes
 * le32 and le16 can then take apart. No state is shared between calls.
 */
#pragma once

// What the FL Studio writer's tests share: a timeline that passes the plan
// check, tracks with notes, sections and samples, plugin records and preset
// bytes written from their formats, and lookups in written event lists.

#include "Core/Export/FlStudio/FlWriter.h"
#include "Core/Plugins/PresetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace sarnik::fltest
{

inline ExportTimeline flPlan()
{
    ExportTimeline timeline;
    timeline.ok = true;
    timeline.tempo = 120.0;
    timeline.numerator = 4;
    timeline.denominator = 4;
    return timeline;
}

// The section comes before the velocity, so a test that wants another velocity has to pass a
// section too, -1 for the default.
inline ExportNote flNote (double start, double length, std::int32_t key, std::int32_t section = -1,
                          std::int32_t velocity = 100)
{
    ExportNote note;
    note.start = start;
    note.length = length;
    note.key = key;
    note.velocity = velocity;
    note.section = section;
    return note;
}

inline ExportTrack flTrack (const std::string& name, const std::string& id, std::vector<ExportNote> notes = {})
{
    ExportTrack track;
    track.name = name;
    track.id = id;
    track.notes = std::move (notes);
    return track;
}

inline ExportInstrumentSample flSample (const std::string& path, std::int32_t low, std::int32_t high,
                                        const std::string& name = {})
{
    ExportInstrumentSample sample;
    sample.path = path;
    sample.part = name;
    sample.keyLow = low;
    sample.keyHigh = high;
    return sample;
}

// Track, format, role and name are neighbouring strings, so two swapped arguments still compile
// and only show up as a wrong record.
inline PluginStateRecord flRecord (const std::string& track, const std::string& format, const std::string& role,
                                   const std::string& name, std::vector<std::uint8_t> state = {},
                                   const std::string& pluginId = {}, std::int32_t position = 0)
{
    PluginStateRecord record;
    record.trackKey = track;
    record.format = format;
    record.role = role;
    record.name = name;
    record.state = std::move (state);
    record.pluginId = pluginId;
    record.position = position;
    return record;
}

/** A ".vstpreset" of the class id with a component (and a controller) chunk. */
inline std::vector<std::uint8_t> vstPreset (const std::string& classId, const std::vector<std::uint8_t>& component,
                                            const std::vector<std::uint8_t>& controller = {})
{
    std::vector<std::uint8_t> out{'V', 'S', 'T', '3'};
    appendU32LE (out, 1);
    // The class id has to be 32 characters long: 4 bytes of magic, 4 of version, 32 of id and 8 of
    // list offset make the 48 at which the component data starts.
    out.insert (out.end(), classId.begin(), classId.end());
    // The chunk list follows both data chunks. With 3 component and 2 controller bytes it starts
    // at 53, and its entries read Comp at 48 with size 3 and Cont at 51 with size 2.
    const std::uint64_t list = 48 + component.size() + controller.size();
    appendU64LE (out, list);
    out.insert (out.end(), component.begin(), component.end());
    out.insert (out.end(), controller.begin(), controller.end());
    out.insert (out.end(), {'L', 'i', 's', 't'});
    appendU32LE (out, controller.empty() ? 1 : 2);
    out.insert (out.end(), {'C', 'o', 'm', 'p'});
    appendU64LE (out, 48);
    appendU64LE (out, component.size());
    if (! controller.empty())
    {
        out.insert (out.end(), {'C', 'o', 'n', 't'});
        appendU64LE (out, 48 + component.size());
        appendU64LE (out, controller.size());
    }
    return out;
}

inline std::vector<std::uint8_t> clapPreset (const std::string& id, const std::vector<std::uint8_t>& state)
{
    // The id length takes four bytes, highest first, and only the lowest is filled, so the id can
    // have at most 255 characters.
    std::vector<std::uint8_t> out{'c', 'l', 'a', 'p', 0, 0, 0, (std::uint8_t)id.size()};
    out.insert (out.end(), id.begin(), id.end());
    out.insert (out.end(), state.begin(), state.end());
    return out;
}

// The tail lands behind the closing plist tag, which lets a test vary what follows the document
// without touching the three codes in it.
inline std::vector<std::uint8_t> auPlist (const std::string& tail = "\n")
{
    const std::string text = "<?xml version=\"1.0\"?><plist><dict><key>type</key><integer>1635085685</integer>"
                             "<key>subtype</key><integer>1</integer><key>manufacturer</key><integer>2</integer>"
                             "</dict></plist>"
                             + tail;
    return {text.begin(), text.end()};
}

// Exactly 32 characters, the length vstPreset relies on for its fixed offsets.
constexpr const char* classIdText = "0123456789ABCDEF0011223344556677";

/** The records of wrapper data: (id, bytes) in order. */
inline std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> wrapperRecords (const std::vector<std::uint8_t>& data)
{
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> records;
    // The top byte is widened to unsigned before the shift, because shifting it by 24 as an int
    // could reach the sign bit.
    const auto u32 = [&data] (std::size_t at)
    { return (std::uint32_t)data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | ((std::uint32_t)data[at + 3] << 24); };
    // Data that is too short or does not start with the value 12 gives an empty list rather than a
    // failure.
    if (data.size() < 4 || u32 (0) != 12)
        return records;
    std::size_t at = 4;
    while (at + 12 <= data.size())
    {
        const auto id = u32 (at);
        const auto size = u32 (at + 4);
        // A record head is 12 bytes: id, size and four more that are stepped over unread. A
        // 19-byte block with size 3 at offset 8 thus yields one record, holding bytes 16 to 18.
        at += 12;
        // A record that claims more bytes than are left ends the walk, and the complete records
        // before it are still returned.
        if (at + size > data.size())
            break;
        records.emplace_back (id, std::vector<std::uint8_t> (data.begin() + (long)at, data.begin() + (long)(at + size)));
        at += size;
    }
    return records;
}

inline std::vector<std::uint32_t> recordIds (const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint32_t> ids;
    for (const auto& [id, bytes] : wrapperRecords (data))
        ids.push_back (id);
    return ids;
}

inline std::vector<std::string> reasonsOf (const ExportOmissions& omissions)
{
    std::vector<std::string> reasons;
    for (const auto& omission : omissions)
        reasons.push_back (omission.reason);
    return reasons;
}

inline std::size_t countReason (const ExportOmissions& omissions, const std::string& reason)
{
    return (std::size_t)std::count_if (omissions.begin(), omissions.end(),
                                       [&] (const ExportOmission& o) { return o.reason == reason; });
}

// The result points into the list, so the list must outlive it and stay unchanged meanwhile. It is
// null when no event has the id, which a test should assert before reading through it.
inline const FlEventEntry* firstEvent (const FlEventList& events, std::uint8_t id)
{
    for (const auto& event : events)
        if (event.id == id)
            return &event;
    return nullptr;
}

// There is no bounds check: the caller makes sure that four bytes exist from the given offset, and
// two for le16.
inline std::uint32_t le32 (const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return (std::uint32_t)bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | ((std::uint32_t)bytes[at + 3] << 24);
}

inline std::uint16_t le16 (const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return (std::uint16_t) (bytes[at] | (bytes[at + 1] << 8));
}

} // namespace sarnik::fltest
