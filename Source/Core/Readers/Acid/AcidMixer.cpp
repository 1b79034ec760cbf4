/*
 * Reads gains, pans and routing from fixed offsets in mixer and bus records and turns them into
 * XML elements. The buses are read in full first, and the numbers of those kept form the set
 * against which a track's output is looked up. A track's destination and a bus channel meet
 * through the id built from the bus number, so both sides must use the same function for it. A
 * value that is out of range or ambiguous is left out, with no default put in its place.
 */
#include "Core/Readers/Acid/AcidMixer.h"

#include "Core/Formats/NumberText.h"

#include <cmath>
#include <map>

namespace sarnik
{
namespace
{
const std::string mixerListId = "266cd4690b7fd211871700c04f8edb8a";
const std::string mixerRecordId = "276cd4690b7fd211871700c04f8edb8a";
const std::string curveListId = "5d1b70846368d21186fd00c04f8edb8a";
const std::string curveHeadId = "5b1b70846368d21186fd00c04f8edb8a";
const std::string curveRecordId = "5c1b70846368d21186fd00c04f8edb8a";
const std::string busListId = "e42b0d22d37fd211871800c04f8edb8a";
const std::string busRecordId = "9d74b872ab14884594a939343aeef7cc";

const char* const knownTrackChunks[] = { "49076c4d1623d21186b000c04f8edb8a", "266cd4690b7fd211871700c04f8edb8a",
                                         "1d54047b1c0adc4faeb3d4935206611d", "f49892f79556174b9ddb19a0912d39f3",
                                         "246cd4690b7fd211871700c04f8edb8a", "5287535c45e3784f83b8551935b4c6f7" };

// Zero is accepted as silence, but values between 0 and 1e-6 are refused, as are negative ones,
// NaN and infinity.
bool usableVolume (double value)
{
    return std::isfinite (value) && (value == 0 || (value >= 1e-6 && value <= 4));
}

bool usablePan (double value)
{
    return std::isfinite (value) && value >= -1 && value <= 1;
}

// The known kinds pass by id alone, list or not. A curve list passes when each child is a plain
// head chunk or a neutral curve record, so an empty list passes too, and one other child is enough
// to refuse it.
bool acceptableTrackChild (const AcidProject& project, std::uint64_t index)
{
    const auto& chunk = project.chunks[index];
    for (const auto* id : knownTrackChunks)
        if (chunk.id == id)
            return true;
    if (! chunk.isList || chunk.id != curveListId)
        return false;
    for (const auto child : chunk.children)
    {
        const auto& inner = project.chunks[child];
        if (! (inner.id == curveHeadId && ! inner.isList) && ! isNeutralAcidCurveRecord (project, child))
            return false;
    }
    return true;
}

XmlNode valueElement (const char* name, const char* unit, double value)
{
    return makeXmlNode (name, { { "unit", unit }, { "value", acidMixerNumberText (value) } }, {});
}
} // namespace

std::string acidMixerNumberText (double value)
{
    if (! std::isfinite (value))
        return {};
    // For example, 0.70710678 is scaled to 707106.78, rounded to 707107 and written as 0.707107.
    return formatAttributeNumber (std::round (value * 1000000.0) / 1000000.0);
}

std::string acidBusId (std::uint32_t number)
{
    return "acid_bus_" + std::to_string (number);
}

// Neutral means that the record matches one of two fixed patterns exactly. The words are compared
// as raw bits, with no tolerance, and a mixture of both patterns fails. The length test comes
// first because the reads go up to byte 43.
bool isNeutralAcidCurveRecord (const AcidProject& project, std::uint64_t index)
{
    const auto& chunk = project.chunks[index];
    if (chunk.isList || chunk.id != curveRecordId || chunk.dataLength != 80)
        return false;
    const auto* data = project.data (chunk);
    if (readU32LE (data, 0) != 80 || readU32LE (data, 24) != 1 || readU64LE (data, 32) != 0)
        return false;
    const std::uint32_t words[5] = { readU32LE (data, 8), readU32LE (data, 12), readU32LE (data, 16),
                                     readU32LE (data, 20), readU32LE (data, 40) };
    constexpr std::uint32_t shapeA[5] = { 0, 0x00000000, 0x40000000, 0x3F800000, 0x3F800000 };
    constexpr std::uint32_t shapeB[5] = { 1, 0xBF800000, 0x3F800000, 0x00000000, 0x00000000 };
    const auto matches = [&] (const std::uint32_t* shape) {
        for (int i = 0; i < 5; ++i)
            if (words[i] != shape[i])
                return false;
        return true;
    };
    return matches (shapeA) || matches (shapeB);
}

// Demands exactly one mixer list below the track and one record below that list; with two
// candidates it can't tell which applies and gives none. The minimum of 20 bytes covers the fields
// that callers read at 8, 12 and 16.
std::optional<std::uint64_t> findAcidTrackMixerRecord (const AcidProject& project, std::uint64_t track)
{
    const auto lists = findAcidDescendants (project, track, mixerListId);
    if (lists.size() != 1)
        return std::nullopt;
    const auto records = findAcidDescendants (project, lists.front(), mixerRecordId);
    if (records.size() != 1 || project.chunks[records.front()].dataLength < 20)
        return std::nullopt;
    return records.front();
}

std::vector<XmlNode> convertAcidTrackMixer (const AcidProject& project, std::uint64_t track)
{
    std::vector<XmlNode> elements;
    for (const auto child : project.chunks[track].children)
        if (! acceptableTrackChild (project, child))
            return elements;
    const auto record = findAcidTrackMixerRecord (project, track);
    if (! record)
        return elements;
    const auto* data = project.data (project.chunks[*record]);
    if (const double volume = readF32LE (data, 12); usableVolume (volume))
        elements.push_back (valueElement ("Volume", "linear", volume));
    // Maps -1 to 1 onto 0 to 1: a stored -0.5 becomes (-0.5 + 1) * 0.5 = 0.25. Volume and pan are
    // judged separately, so one may be missing.
    if (const double pan = readF32LE (data, 16); usablePan (pan))
        elements.push_back (valueElement ("Pan", "normalized", (pan + 1) * 0.5));
    return elements;
}

std::set<std::uint32_t> acidBusNumbers (const std::vector<AcidBus>& buses)
{
    std::set<std::uint32_t> numbers;
    for (const auto& bus : buses)
        numbers.insert (bus.number);
    return numbers;
}

std::string acidTrackDestination (const AcidProject& project, std::uint64_t track,
                                  const std::set<std::uint32_t>& busNumbers)
{
    const auto record = findAcidTrackMixerRecord (project, track);
    if (! record)
        return {};
    const auto number = readU32LE (project.data (project.chunks[*record]), 8);
    // Number 0 names no bus, and a number outside the set would point to a channel that isn't
    // among the buses, so neither gives a destination.
    if (number == 0 || busNumbers.count (number) == 0)
        return {};
    return acidBusId (number);
}

// Scans 16-bit units from byte 100 and collects runs of at least two printable ASCII characters
// until it has two runs. The units of "Drums", 0, "Drums", 0 give two equal runs and so the name
// "Drums"; two different runs give none. A run counts only once a unit outside the range ends it,
// so text that reaches the end of the payload is dropped.
std::optional<std::string> readAcidBusName (const std::uint8_t* payload, std::uint64_t length)
{
    if (length <= 101)
        return std::nullopt;
    std::vector<std::string> runs;
    std::string run;
    for (std::uint64_t at = 100; at + 1 < length && runs.size() < 2; at += 2)
    {
        const auto unit = readU16LE (payload, at);
        if (unit >= 0x20 && unit <= 0x7E)
        {
            run += (char) unit;
            continue;
        }
        if (run.size() >= 2)
            runs.push_back (run);
        run.clear();
    }
    if (runs.size() != 2 || runs[0] != runs[1])
        return std::nullopt;
    return runs[0];
}

std::vector<AcidBus> readAcidBuses (const AcidProject& project)
{
    std::vector<AcidBus> all;
    std::map<std::uint32_t, int> seen;
    for (const auto top : project.top)
    {
        if (project.chunks[top].id != busListId)
            continue;
        for (const auto child : project.chunks[top].children)
        {
            const auto& chunk = project.chunks[child];
            if (chunk.isList || chunk.id != busRecordId || chunk.dataLength < 100)
                continue;
            const auto* data = project.data (chunk);
            // Records of this id come in several kinds; the value 3 here selects the buses. The
            // length test above leaves just enough room for the last field read, the four bytes of
            // the pan at 96.
            if (readU32LE (data, 8) != 3)
                continue;
            AcidBus bus;
            bus.number = readU32LE (data, 16);
            bus.name = readAcidBusName (data, chunk.dataLength);
            if (const double volume = readF64LE (data, 20); usableVolume (volume))
                bus.volume = volume;
            if (const double pan = readF32LE (data, 96); usablePan (pan))
                bus.pan = (pan + 1) * 0.5;
            ++seen[bus.number];
            all.push_back (std::move (bus));
        }
    }
    std::vector<AcidBus> kept;
    // Runs after all lists are read, because a duplicate may come later. Tracks name a bus by
    // number alone, so every bus that shares its number is dropped, not just the second.
    for (auto& bus : all)
        if (bus.number != 0 && seen[bus.number] == 1)
            kept.push_back (std::move (bus));
    return kept;
}

std::vector<XmlNode> convertAcidBuses (const std::vector<AcidBus>& buses)
{
    std::vector<XmlNode> channels;
    for (const auto& bus : buses)
    {
        XmlAttributes attributes { { "id", acidBusId (bus.number) }, { "role", "submix" } };
        if (bus.name)
            attributes.emplace_back ("name", *bus.name);
        std::vector<XmlNode> children;
        if (bus.volume)
            children.push_back (valueElement ("Volume", "linear", *bus.volume));
        if (bus.pan)
            children.push_back (valueElement ("Pan", "normalized", *bus.pan));
        channels.push_back (makeXmlNode ("Channel", std::move (attributes), std::move (children)));
    }
    return channels;
}

} // namespace sarnik
