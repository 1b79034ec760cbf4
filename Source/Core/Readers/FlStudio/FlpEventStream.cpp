/*
 * Turns the bytes of a project file into a list of events, checking the two chunk headers first
 * and then walking the data chunk event by event. Each turn of the loop settles the payload's
 * size, tests it against what remains, records where the payload lies and moves past it. The first
 * usable version text met on the way is split into numbers, which isOldFlVersion can judge
 * afterwards. A failure returns only its text, and the events read so far are dropped.
 */
#include "Core/Readers/FlStudio/FlpEventStream.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/FlpEventCoding.h"

#include <limits>

namespace sarnik
{
namespace
{
FlpReadResult failure (std::string error)
{
    FlpReadResult result;
    result.error = std::move (error);
    return result;
}

/** 0x5B becomes "5b": ids are written as two lowercase hexadecimal digits. */
std::string hexId (std::uint8_t id)
{
    static const char digits[] = "0123456789abcdef";
    return {digits[id >> 4], digits[id & 15]};
}
} // namespace

bool isOldFlVersion (const FlpVersion& version)
{
    // Major 0 is what parseFlpVersion leaves for a text it cannot read, so the lower bound of 1
    // keeps such files out.
    return (version.major >= 1 && version.major <= 10) || (version.major == 11 && version.minor < 5);
}

const FlpEvent* findFlpEvent (const FlpEvents& events, std::uint8_t id)
{
    // A linear search in file order. The returned pointer leads into the vector and is void once
    // the vector changes or dies.
    for (const auto& event : events.events)
        if (event.id == id)
            return &event;
    return nullptr;
}

std::string flpPositionSuffix (const std::string& message, std::size_t byteOffset, std::size_t eventIndex)
{
    return message + " (Byte " + std::to_string (byteOffset) + ", Ereignis " + std::to_string (eventIndex) + ")";
}

FlpVersion parseFlpVersion (std::string text)
{
    FlpVersion version;
    std::uint32_t parts[4]{};
    std::size_t part = 0;
    bool digitSeen = false;
    bool plain = true;
    for (const char c : text)
    {
        if (c >= '0' && c <= '9')
        {
            // A part too long for 32 bits is held at the largest value, never wrapped
            // round to a small version number.
            const auto digit = (std::uint32_t) (c - '0');
            // The index stays between 0 and 3, because a dot moves it on only while it is below 3;
            // a fourth dot ends the parse as not plain.
            auto& value = parts[part];
            value = value > (std::numeric_limits<std::uint32_t>::max() - digit) / 10
                        ? std::numeric_limits<std::uint32_t>::max()
                        : value * 10 + digit;
            digitSeen = true;
        }
        else if (c == '.' && part < 3 && digitSeen)
            ++part;
        else
        {
            plain = false;
            break;
        }
    }
    // "20.8.3.2304" fills all four numbers and "12" leaves the last three at 0. A text such as "12
    // beta" sets none, so half a version is never reported, but its text is still kept.
    if (plain && digitSeen)
    {
        version.major = parts[0];
        version.minor = parts[1];
        version.patch = parts[2];
        version.build = parts[3];
    }
    version.text = std::move (text);
    return version;
}

FlpReadResult readFlpEventStream (const void* bytes, std::size_t length, std::size_t maxEvents)
{
    // Null bytes take the path of an empty file and fail the length test below.
    if (bytes == nullptr)
        length = 0;
    // The first chunk takes 14 bytes: four for the tag, four for its length and three 16-bit
    // numbers. From here on they can be read without further tests.
    if (length <= 13)
        return failure ("zu kurz fuer den Kopf: " + std::to_string (length) + " Byte");

    ByteCursor head (bytes, length);
    if (head.fourCC() != "FLhd")
        return failure ("kein FLhd am Anfang");
    const auto headerLength = head.u32le();
    if (headerLength != 6)
        return failure ("Kopflaenge ist " + std::to_string (headerLength) + ", erwartet 6");

    FlpEvents events;
    events.format = head.s16le();
    events.channelCount = head.u16le();
    events.ppq = head.u16le();

    // 22 is the 14 bytes before plus the second chunk's tag and length. The length is tested
    // first, so the tag is not read from a shorter file.
    if (length < 22 || head.fourCC() != "FLdt")
        return failure (flpPositionSuffix ("kein FLdt hinter dem Kopf", 14, 0));
    const std::uint64_t dataLength = head.u32le();
    // The file holds at least 22 bytes here, so the subtraction cannot wrap below zero.
    if (dataLength > length - 22)
        return failure ("FLdt nennt " + std::to_string (dataLength) + " Byte, die Datei hat nur noch " +
                        std::to_string (length - 22));

    const auto* file = static_cast<const std::uint8_t*> (bytes);
    const std::size_t end = 22 + (std::size_t)dataLength;
    // The cursor ends with the data chunk, not with the file, so no event can reach into bytes
    // behind the chunk.
    ByteCursor stream (file, end);
    stream.seek (22);
    while (stream.remaining() > 0)
    {
        // Taken before the id is read, so that error texts point at the event's first byte.
        const auto start = stream.position();
        const auto index = events.events.size();
        // Tested only when another event follows: a stream of exactly maxEvents events passes.
        if (index == maxEvents)
            return failure (flpPositionSuffix ("mehr als " + std::to_string (maxEvents) + " Ereignisse", start, index));
        FlpEvent event;
        event.id = stream.u8();

        std::uint64_t size = flpFixedPayloadSize (event.id);
        // A fixed size of 0 marks an event that carries its own length, which is read from the
        // bytes after the id.
        if (size == 0)
        {
            std::size_t used = 0;
            const auto read = readFlpEventLength (file + stream.position(), stream.remaining(), size, used);
            if (read == FlpLengthRead::tooLong)
                return failure (flpPositionSuffix ("die Laengenzahl ist unplausibel lang", start, index));
            if (read == FlpLengthRead::pastEnd)
                return failure (flpPositionSuffix ("die Laengenzahl laeuft ueber das Stromende hinaus", start, index));
            stream.skip (used);
        }

        if (!stream.fits (size))
            return failure (flpPositionSuffix ("Ereignis 0x" + hexId (event.id) + " will " + std::to_string (size) +
                                                   " Byte, es sind nur noch " + std::to_string (stream.remaining()),
                                               start, index));

        // The offset must be taken before the payload is cut out, as that moves the stream on to
        // the next id.
        event.offset = stream.position();
        event.size = (std::size_t)size;
        auto payload = stream.sub (size);
        if (event.id < 0xC0)
            event.value = (std::uint32_t)payload.uintLe (size);
        else if (event.id == 0xC7 && events.version.text.empty())
        {
            const auto text = payload.text (size);
            // The text ends at its first zero byte, or runs to the payload's end without one. An
            // empty result leaves the version open for a later 0xC7 event.
            const auto version = text.substr (0, text.find ('\0'));
            if (!version.empty())
                events.version = parseFlpVersion (std::string (version));
        }
        events.events.push_back (event);
    }

    FlpReadResult result;
    result.events = std::move (events);
    return result;
}

} // namespace sarnik
