/*
 * Recovers mixer facts (bus keys, a mute flag, volume, pan, names, the bar offset) from a Cubase
 * file's raw bytes by searching for stored attribute names and decoding the big-endian values
 * behind them. Track and bus readers take a channel block [start, end) and then search the rest of
 * the track, up to trackEnd, for automation; volume and pan are taken only when that search rules
 * automation out. The class definitions this needs are collected once from the whole file and kept
 * on the device reader for later tracks. The master bus is found through the list of output
 * channels, which has to be in file order. Data that is missing or does not fit mostly ends as an
 * empty optional or text, so callers can tell unknown from a stored value.
 */
#include "Core/Readers/Cubase/CubaseChannels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace sarnik
{
namespace
{
using namespace std::string_view_literals;

constexpr std::size_t npos = std::string_view::npos;

/** A bounded reader of stored attribute lists; any read that does not fit fails it. */
struct AttributeCursor
{
    const std::uint8_t* bytes;
    std::uint64_t at;
    std::uint64_t end;
    bool failed = false;

    // Failure sticks: after one read that does not fit, all later ones fail too, so callers may
    // chain reads and test once at the end. The test of at against end comes first because the
    // unsigned subtraction would wrap otherwise.
    bool need (std::uint64_t count)
    {
        if (failed || at > end || end - at < count)
            failed = true;
        return ! failed;
    }
    // Gives 0 on failure, which looks like a stored 0, so a caller that cares has to look at
    // failed.
    std::uint64_t number (int width)
    {
        if (! need ((std::uint64_t) width))
            return 0;
        const auto value = cubaseBigEndian (bytes, at, width);
        at += (std::uint64_t) width;
        return value;
    }
    bool skip (std::uint64_t count)
    {
        if (! need (count))
            return false;
        at += count;
        return true;
    }
    /** A text whose trailing zero bytes are dropped. */
    std::string_view text()
    {
        const auto length = number (4);
        if (! need (length))
            return {};
        auto size = (std::size_t) length;
        const auto* start = bytes + at;
        at += length;
        // The stored length counts the closing zero: "VUSelect" is stored with length 9 and comes
        // back with 8 characters, so names compare equal to plain literals. The view points into
        // the file's bytes and lives only as long as they do.
        while (size > 0 && start[size - 1] == 0)
            --size;
        return std::string_view ((const char*) start, size);
    }
    bool skipText()
    {
        const auto length = number (4);
        return ! failed && skip (length);
    }
    // Nothing is left after a failure, so a check of a count against this also rejects counts
    // other than 0 read from a failed cursor.
    std::uint64_t left() const { return failed || at > end ? 0 : end - at; }
};

// Deepest level at which skipAttribute still reads. Each attribute hands its value depth + 1, and
// the attributes in that value start from there.
constexpr int maxAttributeDepth = 64;

// Declared ahead because lists hold attributes and attributes hold lists.
bool skipAttribute (AttributeCursor& cursor, int depth);

// Passes over a list without keeping anything: a two-byte subtype, for subtype 20 also a text and
// 8 bytes, then a four-byte count and the entries. An unknown subtype fails, since the length of
// its entries, and so the place of the next attribute, cannot be told.
bool skipListValue (AttributeCursor& cursor, int depth)
{
    const auto subtype = cursor.number (2);
    if (subtype == 20 && (! cursor.skipText() || ! cursor.skip (8)))
        return false;
    const auto count = cursor.number (4);
    if (cursor.failed)
        return false;
    // The fewest bytes an entry can take: 8 for a plain number, 4 for a text's length word,
    // otherwise 1. With 20 bytes left, subtype 2 can hold at most 20 / 8 = 2 entries; a larger
    // count is refused before any loop starts.
    const auto perEntry = subtype == 2 ? 8u : subtype == 4 ? 4u : 1u;
    if (count > cursor.left() / perEntry)
        return false;
    switch (subtype)
    {
        case 2: return cursor.skip (count * 8);
        case 4:
            for (std::uint64_t i = 0; i < count; ++i)
                if (! cursor.skipText())
                    return false;
            return true;
        case 5:
            // Each entry is a group with its own count of attributes, unlike subtypes 6 and 20,
            // whose entries are the attributes themselves.
            for (std::uint64_t i = 0; i < count; ++i)
            {
                const auto inner = cursor.number (4);
                if (cursor.failed || inner > cursor.left())
                    return false;
                for (std::uint64_t j = 0; j < inner; ++j)
                    if (! skipAttribute (cursor, depth))
                        return false;
            }
            return true;
        case 6:
        case 20:
            for (std::uint64_t i = 0; i < count; ++i)
                if (! skipAttribute (cursor, depth))
                    return false;
            return true;
        case 201:
            for (std::uint64_t i = 0; i < count; ++i)
                if (! skipListValue (cursor, depth + 1))
                    return false;
            return true;
        case 7: return cursor.skip (count);
        default: return false;
    }
}

// The cursor has to stand just behind the type word. Types 1 and 4 take 8 bytes, 8 is a text and 2
// a list; any other type ends the walk because its size is unknown.
bool skipAttributeValue (AttributeCursor& cursor, std::uint64_t type, int depth)
{
    switch (type)
    {
        case 1:
        case 4: return cursor.skip (8);
        case 8: return cursor.skipText();
        case 2: return skipListValue (cursor, depth);
        default: return false;
    }
}

bool skipAttribute (AttributeCursor& cursor, int depth)
{
    if (depth > maxAttributeDepth)
        return false;
    // The name is read only to move past it; if it does not fit, the failed test below catches it.
    cursor.text();
    const auto type = cursor.number (2);
    return ! cursor.failed && skipAttributeValue (cursor, type, depth + 1);
}

/** Every offset in [from, to) where the pattern fits. */
std::vector<std::uint64_t> findAll (const std::uint8_t* bytes, std::size_t from, std::size_t to, std::string_view pattern)
{
    std::vector<std::uint64_t> found;
    // The search resumes one byte after a hit, not behind it, so overlapping matches are found
    // too. The offsets come out ascending, which readCubaseOutputChannels relies on.
    for (auto at = findBytes (bytes, from, to, pattern); at != npos; at = findBytes (bytes, at + 1, to, pattern))
        found.push_back (at);
    return found;
}

// The tags spell out stored bytes: a length word that counts the closing zero (14 letters + 1 =
// 0x0F), the name, the zero and, in many of them, the two-byte type. The sv suffix is required, as
// a plain C string would end at the first zero.
constexpr std::string_view outputChannelTag = "\0\0\0\x0FOutput Channel\0"sv;
constexpr std::string_view ownInputBus = "OwnInputBus"sv;
constexpr std::string_view busUidTag = "Bus UID\0\0\x01"sv;
// Matches a whole list head: type 2, subtype 6, one entry, named Value, of type 1. The 8-byte key
// follows directly.
constexpr std::string_view outputBusValueTag = "OutputBusValue\0\0\x02\0\x06\0\0\0\x01\0\0\0\x06Value\0\0\x01"sv;
constexpr std::string_view multitrackTag = "VST Multitrack"sv;
constexpr std::string_view outputChannelsTag = "Output Channels"sv;
constexpr std::string_view typeTag = "\0\0\0\x05Type\0\0\x01"sv;
// The last zero is already the top byte of the text's length word, so that word starts at 13, one
// byte before the pattern's end.
constexpr std::string_view stringAfterTag = "\0\0\0\x07String\0\0\x08\0"sv;
constexpr std::string_view multitrackString = "String\0\0\x08"sv;
constexpr std::string_view volumeTag = "\0\0\0\x07Volume\0\0\x02\0\x06"sv;
// The literal is split because the A would otherwise be read as another digit of the hex escape;
// the same goes for audioComponent below.
constexpr std::string_view anchorTag = "\0\0\0\x0C" "AnchorValue\0\0\x04"sv;
constexpr std::string_view pannerName = "Standard Panner"sv;
constexpr std::string_view componentTag = "\0\0\0\x0F" "audioComponent\0\0\x02\0\x07"sv;

/** The big-endian bus key after the pattern, with 8 bytes before the end. */
std::optional<std::uint64_t> keyAfter (const std::uint8_t* bytes, std::size_t from, std::size_t end,
                                       std::string_view pattern)
{
    const auto at = findBytes (bytes, from, end, pattern);
    // A match lies wholly before end, so the subtraction cannot wrap.
    if (at == npos || end - (at + pattern.size()) < 8)
        return std::nullopt;
    return cubaseBigEndian (bytes, at + pattern.size(), 8);
}

/** The class definitions of the name: marker word, length, name and zero byte. */
std::vector<CubaseAutomationCache::Definition> definitionsOf (const std::uint8_t* bytes, std::size_t size,
                                                              std::uint32_t w, const std::string& name)
{
    std::vector<CubaseAutomationCache::Definition> found;
    std::string pattern;
    pattern.push_back (0);
    pattern.push_back (0);
    pattern.push_back (0);
    // Only the low byte of the four-byte length is filled, so the name has to be shorter than 255
    // characters. "MParamEvent" gives 11 + 1 = 12.
    pattern.push_back ((char) (name.size() + 1));
    pattern += name;
    pattern.push_back (0);
    // Starting at w guarantees that a full marker word fits in front of each hit.
    for (const auto at : findAll (bytes, w, size, pattern))
    {
        const auto marker = at - w;
        bool allOnes = true;
        for (std::uint32_t i = 0; i + 1 < w; ++i)
            allOnes = allOnes && bytes[marker + i] == 0xFF;
        const auto last = bytes[marker + w - 1];
        // With four-byte words the marker is FF FF FF FF or FF FF FF FE. Requiring it drops places
        // where the name merely occurs as text; the last byte is kept as newClass.
        if (allOnes && (last == 0xFF || last == 0xFE))
            found.push_back ({ marker, last == 0xFF });
    }
    return found;
}

// The bytes by which later objects refer to a class defined at the offset: the offset with the
// word's top bit set, big-endian. Offset 0x1234 with w = 4 gives 80 00 12 34.
std::string referenceWord (std::uint64_t offset, std::uint32_t w)
{
    const auto word = offset | ((std::uint64_t) 1 << (8 * w - 1));
    std::string text;
    for (int i = (int) w - 1; i >= 0; --i)
        text.push_back ((char) ((word >> (8 * i)) & 0xFF));
    return text;
}
} // namespace

// The result counts from the start of bytes, not from the search start, and the whole pattern has
// to lie before to. Null bytes or an empty range give npos.
std::size_t findBytes (const std::uint8_t* bytes, std::size_t from, std::size_t to, std::string_view pattern)
{
    if (bytes == nullptr || from >= to || to - from < pattern.size())
        return npos;
    const std::string_view haystack ((const char*) bytes + from, to - from);
    const auto found = haystack.find (pattern);
    return found == npos ? npos : from + found;
}

// Walks the attributes in stored order and answers on reaching VUSelect: true if a SoloFlag of 1
// came before it, false if none did. Everything else, including a list without VUSelect, gives no
// answer rather than false.
std::optional<bool> readChannelMuteFlag (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end)
{
    if (bytes == nullptr)
        return std::nullopt;
    AttributeCursor cursor { bytes, start, end };
    // The head has the form of a subtype 20 list: subtype, text, 8 bytes, count. The results are
    // not tested one by one because a failure lasts until the check below.
    cursor.skip (2);
    cursor.text();
    cursor.skip (8);
    const auto count = cursor.number (4);
    if (cursor.failed || count == 0 || count > cursor.left())
        return std::nullopt;
    bool solo = false;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto name = cursor.text();
        const auto type = cursor.number (2);
        if (cursor.failed)
            return std::nullopt;
        if (name == "VUSelect")
            return solo;
        if (name == "SoloFlag")
        {
            // A SoloFlag of another type or value makes the result unknown; it is not taken as
            // false.
            if (type != 1 || cursor.number (8) != 1 || cursor.failed)
                return std::nullopt;
            solo = true;
            continue;
        }
        if (! skipAttributeValue (cursor, type, 1))
            return std::nullopt;
    }
    return std::nullopt;
}

CubaseBusKeys readCubaseBusKeys (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end)
{
    CubaseBusKeys keys;
    if (bytes == nullptr || start >= end)
        return keys;
    // The range ends at the first output channel, so that keys stored behind it are not taken for
    // this channel's own.
    if (const auto cut = findBytes (bytes, start, end, outputChannelTag); cut != npos)
        end = cut;
    // Bus UID is looked for only from OwnInputBus on; one that stands earlier in the block is not
    // this channel's input key.
    if (const auto own = findBytes (bytes, start, end, ownInputBus); own != npos)
        keys.busUid = keyAfter (bytes, own, end, busUidTag);
    keys.outputBusUid = keyAfter (bytes, start, end, outputBusValueTag);
    return keys;
}

// Scans the whole file twice, so the callers here keep the result on the reader instead of
// building it per track.
CubaseAutomationCache buildCubaseAutomationCache (const std::uint8_t* bytes, std::size_t size, std::uint32_t wordWidth)
{
    CubaseAutomationCache cache;
    if (bytes == nullptr)
        return cache;
    cache.paramEvents = definitionsOf (bytes, size, wordWidth, "MParamEvent");
    cache.automationTracks = definitionsOf (bytes, size, wordWidth, "MAutomationTrack");
    return cache;
}

// Errs towards true: false needs at least one automation track in the range, each with a zero
// second payload byte, and no MParamEvent. Callers then leave volume and pan unset rather than
// report a value that automation may change.
bool hasCubaseAutomation (const std::uint8_t* bytes, std::uint64_t from, std::uint64_t to, std::uint32_t w,
                          const CubaseAutomationCache& cache)
{
    if (bytes == nullptr || from >= to)
        return true;
    for (const auto& definition : cache.paramEvents)
    {
        if (definition.offset >= from && definition.offset < to)
            return true;
        if (findBytes (bytes, from, to, referenceWord (definition.offset, w)) != npos)
            return true;
    }

    // The payload of every automation track in the range: its second byte
    // tells whether the track holds anything.
    std::vector<std::uint64_t> payloads;
    for (const auto& definition : cache.automationTracks)
    {
        // Behind the reference word comes a length word of the same width, then the payload: with
        // w = 4 it starts 8 bytes after the hit.
        for (const auto at : findAll (bytes, from, to, referenceWord (definition.offset, w)))
            payloads.push_back (at + 2 * w);
        // The first track follows its class definition directly: marker, four-byte length, name,
        // zero, two bytes, length word. With w = 4 that is 4 + 4 + 16 + 1 + 2 + 4 = 31 bytes
        // behind the marker.
        if (definition.newClass && definition.offset >= from && definition.offset < to)
            payloads.push_back (definition.offset + w + 4 + std::strlen ("MAutomationTrack") + 1 + 2 + w);
    }
    // Finding no automation track proves nothing, so it counts as automated; so does a payload
    // whose second byte lies outside the range.
    if (payloads.empty())
        return true;
    for (const auto payload : payloads)
        if (payload + 1 >= to || bytes[payload + 1] != 0)
            return true;
    return false;
}

// All searches start at the VST Multitrack tag; without it both values stay unset. Volume and pan
// are found independently, so one can be set without the other.
CubaseMixerValues readCubaseMixerValues (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end, bool nuendo,
                                         bool)
{
    CubaseMixerValues values;
    const auto tag = findBytes (bytes, start, end, multitrackTag);
    if (tag == npos)
        return values;

    // The channel's fader is the first Volume list of the block (those after
    // it are its sends, each with a panner of its own). The list stores the
    // fader position as Value and the gain in decibels as AnchorValue, -200
    // for a fader all the way down.
    if (const auto volume = findBytes (bytes, tag, end, volumeTag); volume != npos)
    {
        // AnchorValue has to lie within 64 bytes of the Volume tag, so that a list without one
        // does not borrow the anchor of a later list.
        const auto listEnd = std::min<std::uint64_t> (end, volume + volumeTag.size() + 64);
        if (const auto value = findBytes (bytes, volume + volumeTag.size(), listEnd, anchorTag);
            value != npos && end - (value + anchorTag.size()) >= 8)
        {
            const auto decibels = std::bit_cast<double> (cubaseBigEndian (bytes, value + anchorTag.size(), 8));
            const double ceiling = nuendo ? 12.05 : 6.03;
            // Turns decibels into a linear factor: 0 gives 1.0, -6 gives about 0.5, and anything
            // below -144, such as the -200 of a closed fader, gives exactly 0. Values outside the
            // limits leave the volume unset instead of being clamped.
            if (std::isfinite (decibels) && decibels <= ceiling && decibels >= -260.0)
                values.volume = decibels < -144.0 ? 0.0 : std::pow (10.0, decibels / 20.0);
        }
    }

    const auto panner = findBytes (bytes, tag, end, pannerName);
    if (panner == npos)
        return values;
    // The panner's position is the first float (little-endian) of its component state.
    if (const auto component = findBytes (bytes, panner, end, componentTag); component != npos)
    {
        const auto lengthAt = component + componentTag.size();
        // Eight bytes cover the state's length word and the float behind it.
        if (end - lengthAt >= 8)
        {
            const auto length = cubaseBigEndian (bytes, lengthAt, 4);
            const auto state = lengthAt + 4;
            if (length >= 4 && end - state >= 4)
            {
                const auto bits = (std::uint32_t) bytes[state] | ((std::uint32_t) bytes[state + 1] << 8)
                                  | ((std::uint32_t) bytes[state + 2] << 16) | ((std::uint32_t) bytes[state + 3] << 24);
                const auto pan = (double) std::bit_cast<float> (bits);
                // NaN fails both comparisons, so a damaged state leaves the pan unset.
                if (pan >= 0.0 && pan <= 1.0)
                    values.pan = pan;
            }
        }
    }
    return values;
}

void readCubaseTrackMixer (CubaseDeviceReader& reader, std::uint64_t start, std::uint64_t end, std::uint64_t trackEnd,
                           const CubaseArchive& archive, bool panAlways, CubaseTrack& track)
{
    // The mute flag and bus keys are stored before the automation test, so an automated track
    // still gets them.
    track.muted = readChannelMuteFlag (reader.bytes, start, end);
    const auto keys = readCubaseBusKeys (reader.bytes, start, end);
    track.busUid = keys.busUid;
    track.outputBusUid = keys.outputBusUid;
    if (! reader.automationCache)
        reader.automationCache = buildCubaseAutomationCache (reader.bytes, reader.size, reader.wordWidth);
    // The search begins at end, behind the channel block, and covers the rest of the track.
    if (hasCubaseAutomation (reader.bytes, end, trackEnd, reader.wordWidth, *reader.automationCache))
        return;
    const bool nuendo = archive.application && archive.application->rfind ("Nuendo", 0) == 0;
    const bool cubase16 = isCubase16Project (archive);
    const auto values = readCubaseMixerValues (reader.bytes, start, end, nuendo, cubase16);
    track.volume = values.volume;
    // In a Cubase 16 project the pan is taken only when the caller asks for it with panAlways; the
    // volume is not held back.
    if (! cubase16 || panAlways)
        track.pan = values.pan;
}

// Adds a bus only if its kind is known and it has a key of its own, since its id is made from that
// key. Mute, volume and pan may stay unset without the bus being dropped.
void readCubaseDeviceTrackBus (CubaseDeviceReader& reader, std::uint64_t start, std::uint64_t end,
                               std::uint64_t trackEnd, CubaseArchive& archive)
{
    CubaseBus bus;
    bus.kind = readBusKind (reader.bytes, start, end);
    if (bus.kind.empty())
        return;
    const auto keys = readCubaseBusKeys (reader.bytes, start, end);
    if (! keys.busUid)
        return;
    bus.busUid = keys.busUid;
    bus.outputBusUid = keys.outputBusUid;
    bus.id = "cubase_bus_" + std::to_string (*keys.busUid);
    bus.name = readMultitrackName (reader.bytes, start, end);
    bus.muted = readChannelMuteFlag (reader.bytes, start, end);
    if (! reader.automationCache)
        reader.automationCache = buildCubaseAutomationCache (reader.bytes, reader.size, reader.wordWidth);
    if (! hasCubaseAutomation (reader.bytes, end, trackEnd, reader.wordWidth, *reader.automationCache))
    {
        const auto values = readCubaseMixerValues (reader.bytes, start, end, false, isCubase16Project (archive));
        bus.volume = values.volume;
        bus.pan = values.pan;
    }
    archive.buses.push_back (std::move (bus));
}

// A given list has to be sorted by offset, because a channel's block is taken to end where the
// next entry starts. The first Stereo Out from an Output Channels tag decides: if it has no bus
// key the result is empty and no later entry is tried.
std::optional<CubaseBus> readCubaseMasterBus (const std::uint8_t* bytes, std::size_t size,
                                              const std::vector<CubaseOutputChannel>* given)
{
    if (bytes == nullptr)
        return std::nullopt;
    // The file is scanned only when no list was given. The local list has to stay alive as long as
    // channels, which may refer to it.
    const auto read = given != nullptr ? std::vector<CubaseOutputChannel>() : readCubaseOutputChannels (bytes, size);
    const auto& channels = given != nullptr ? *given : read;
    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        if (! channels[i].fromOutputChannels || channels[i].name != "Stereo Out")
            continue;
        const auto end = i + 1 < channels.size() ? channels[i + 1].offset : size;
        const auto keys = readCubaseBusKeys (bytes, channels[i].offset, end);
        if (! keys.busUid)
            return std::nullopt;
        CubaseBus bus;
        bus.id = "cubase_bus_" + std::to_string (*keys.busUid);
        bus.name = "Stereo Out";
        bus.kind = "master";
        bus.busUid = keys.busUid;
        bus.outputBusUid = keys.outputBusUid;
        return bus;
    }
    return std::nullopt;
}

// Span limits where the String attribute may begin, not how far its text runs: the text only has
// to end within the file.
std::optional<std::string> readStringAttributeAfter (const std::uint8_t* bytes, std::size_t size, std::uint64_t start,
                                                     std::uint64_t span)
{
    const auto limit = std::min<std::uint64_t> (start + span, size);
    const auto at = findBytes (bytes, start, limit, stringAfterTag);
    if (at == npos)
        return std::nullopt;
    // The length word is at 13 and the text at 13 + 4 = 17.
    const auto length = cubaseBigEndian (bytes, at + 13, 4);
    const auto text = at + 17;
    if (text > size || size - text < length)
        return std::nullopt;
    std::string_view value ((const char*) bytes + text, (std::size_t) length);
    value = value.substr (0, value.find ('\0'));
    // A UTF-8 byte order mark can stand at the end of the text. It is cut after the zero, as it
    // would otherwise not be the last three bytes.
    if (value.size() >= 3 && value.substr (value.size() - 3) == "\xEF\xBB\xBF")
        value.remove_suffix (3);
    return std::string (value);
}

std::string readMultitrackName (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end)
{
    const auto tag = findBytes (bytes, start, end, "VST Multitrack\0"sv);
    if (tag == npos)
        return {};
    // The String attribute and its length word have to lie within 200 bytes of the tag, while the
    // text itself may run on up to end.
    const auto textLimit = std::min<std::uint64_t> (tag + 200, end);
    if (textLimit < multitrackString.size() + 4)
        return {};
    const auto at = findBytes (bytes, tag, std::min<std::uint64_t> (end, textLimit), multitrackString);
    if (at == npos || at + 13 > textLimit || end - at < 13)
        return {};
    // The pattern is 9 bytes long, so the length follows at 9 and the text at 13.
    const auto length = cubaseBigEndian (bytes, at + 9, 4);
    const auto text = at + 13;
    if (length == 0 || end - text < length)
        return {};
    std::string_view value ((const char*) bytes + text, (std::size_t) length);
    return std::string (value.substr (0, value.find ('\0')));
}

// Looks only at the first Type attribute within 400 bytes of the start. Any value but 2 or 6 gives
// an empty text, on which readCubaseDeviceTrackBus skips the channel.
std::string readBusKind (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end)
{
    const auto limit = std::min<std::uint64_t> (start + 400, end);
    const auto at = findBytes (bytes, start, limit, typeTag);
    if (at == npos || limit - (at + typeTag.size()) < 8)
        return {};
    const auto value = cubaseBigEndian (bytes, at + typeTag.size(), 8);
    return value == 2 ? "submix" : value == 6 ? "effect" : "";
}

std::vector<CubaseOutputChannel> readCubaseOutputChannels (const std::uint8_t* bytes, std::size_t size)
{
    std::vector<CubaseOutputChannel> channels;
    if (bytes == nullptr)
        return channels;
    for (const auto tag : findAll (bytes, 0, size, multitrackTag))
        if (auto name = readStringAttributeAfter (bytes, size, tag + multitrackTag.size(), 400))
            channels.push_back ({ tag, std::move (*name), false });
    // Marks the part of the list that is already in offset order. Entries added below go behind
    // it, so the binary search must stay within this count.
    const auto multitracks = channels.size();
    for (const auto tag : findAll (bytes, 0, size, outputChannelsTag))
    {
        auto name = readStringAttributeAfter (bytes, size, tag + outputChannelsTag.size(), 150);
        if (! name)
            continue;
        // The last channel block before this tag, when it bears the same name, is this output already.
        const auto before = std::lower_bound (channels.begin(), channels.begin() + (std::ptrdiff_t) multitracks, tag,
                                              [] (const CubaseOutputChannel& c, std::uint64_t offset) { return c.offset < offset; });
        // Only the nearest block before the tag is compared. With blocks A at 100 and B at 500, a
        // tag at 600 named B is dropped, but one at 300 named B is kept, since A precedes it.
        if (before != channels.begin() && (before - 1)->name == *name)
            continue;
        channels.push_back ({ tag, std::move (*name), true });
    }
    // Merges both passes into file order, which readCubaseMasterBus needs to find where a channel
    // ends.
    std::stable_sort (channels.begin(), channels.end(),
                      [] (const CubaseOutputChannel& a, const CubaseOutputChannel& b) { return a.offset < b.offset; });
    return channels;
}

// The dot matters: "16.0" matches, while "16" alone or "160" does not.
bool isCubase16Project (const CubaseArchive& archive)
{
    return archive.application && archive.application->rfind ("Cubase", 0) == 0 && archive.version
           && archive.version->rfind ("16.", 0) == 0;
}

std::optional<std::int32_t> readCubaseBarOffset (const std::uint8_t* bytes, std::size_t size,
                                                 const std::optional<std::string>& application,
                                                 const std::optional<std::string>& version)
{
    if (bytes == nullptr || ! application || application->rfind ("Cubase", 0) != 0 || ! version || size <= 13)
        return std::nullopt;
    const auto v = cubaseVersionNumber (version);
    if (v < 13 || v > 16)
        return std::nullopt;
    // The place is found by name alone, so a second occurrence would make it ambiguous and gives
    // no result.
    const auto occurrences = findAll (bytes, 0, size - 1, "PArrangeSetup"sv);
    if (occurrences.size() != 1)
        return std::nullopt;
    // The distance is counted from the first letter of the name and is 4 bytes longer from version
    // 15 on.
    const auto block = occurrences[0] + (v < 15 ? 96 : 100);
    if (block > size || size - block < 12)
        return std::nullopt;
    const auto* p = bytes + block;
    // Checks the layout before trusting the distance: the first word has to be 6 and the second 0
    // or 1.
    if (cubaseBigEndian (p, 0, 4) != 6 || p[4] != 0 || p[5] != 0 || p[6] != 0 || p[7] > 1)
        return std::nullopt;
    // The offset is signed: FF FF FF FE becomes -2. Values beyond 999 either way are taken as a
    // misread.
    const auto value = (std::int32_t) (std::uint32_t) cubaseBigEndian (p, 8, 4);
    if (value < -999 || value > 999)
        return std::nullopt;
    return value;
}

} // namespace sarnik
