/*
 * Computes a SHA-256 hash of a clip by first writing its fields into one byte stream. Tags and
 * lengths mark where each part begins and ends, so different clips do not run together into the
 * same bytes. Contents and inner clips are written in their stored order, inner clips by
 * recursion, and a failure of the notes packet stops the whole walk. The clip's track and
 * placement are not written and do not affect the hash.
 */
#include "Core/Analysis/Music/ContentHashOfClip.h"

#include "Core/Packets/NotesPacket.h"
#include "Core/Formats/ContentHash.h"

#include <vector>

namespace sarnik
{

namespace
{

// These values are part of the hashed bytes: changing one changes the hashes of clips that use it.
enum Tag : std::uint8_t
{
    absentText = 0x00,
    textChunk = 0x01,
    notesChunk = 0x02,
    clipStart = 0x10,
    clipEnd = 0x11,
    contentStart = 0x12,
    contentEnd = 0x13,
    pointStart = 0x14,
    warpStart = 0x15,
};

class HashStream
{
public:
    void tag (Tag value) { bytes.push_back (value); }

    // Writes the type, the size as four bytes with the lowest first, then the data. A size of 300
    // becomes 2C 01 00 00. Without the size, "ab" followed by "c" and "a" followed by "bc" would
    // differ only by where a tag byte falls.
    void chunk (Tag type, const void* data, std::size_t size)
    {
        bytes.push_back (type);

        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back ((std::uint8_t) ((std::uint32_t) size >> shift));

        const auto* begin = static_cast<const std::uint8_t*> (data);
        bytes.insert (bytes.end(), begin, begin + size);
    }

    void text (const std::string& value) { chunk (textChunk, value.data(), value.size()); }

    // An absent text is the single byte 00, an empty one is 01 followed by four zero bytes, so the
    // two hash differently.
    void optionalText (const OptionalText& value)
    {
        if (value.has_value())
            text (*value);
        else
            tag (absentText);
    }

    /** Empty, or the notes packet's failure. */
    std::string content (const ClipContent& content)
    {
        tag (contentStart);
        text (contentKindName (content.kind));

        if (content.kind == ContentKind::notes)
        {
            std::vector<std::uint8_t> packet;
            auto error = encodeNotesPacket (content.notes, packet);

            if (! error.empty())
                return error;

            chunk (notesChunk, packet.data(), packet.size());
        }
        else
        {
            text (content.filePath);

            // The order is fixed, since the fields carry no names in the stream; swapping two
            // would change the hash.
            for (const auto* field : { &content.external, &content.audioDuration, &content.audioChannels,
                                       &content.audioSampleRate, &content.audioAlgorithm })
                optionalText (*field);

            for (const auto& warp : content.warps)
            {
                tag (warpStart);
                text (warp.time);
                text (warp.contentTime);
            }
        }

        tag (contentEnd);
        return {};
    }

    std::string clip (const Clip& clip)
    {
        tag (clipStart);

        for (const auto* field : { &clip.time, &clip.duration, &clip.playStart, &clip.playStop, &clip.loopStart,
                                   &clip.loopEnd, &clip.timeUnit, &clip.contentTimeUnit, &clip.fadeTimeUnit,
                                   &clip.fadeInTime, &clip.fadeOutTime, &clip.enable })
            optionalText (*field);

        for (const auto& point : clip.points)
        {
            tag (pointStart);
            text (point.time);
            text (point.value);
            optionalText (point.interpolation);
            optionalText (point.unit);
        }

        // The loop variable hides the method of the same name, hence this->.
        for (const auto& content : clip.contents)
            if (auto error = this->content (content); ! error.empty())
                return error;

        for (const auto& inner : clip.innerClips)
            if (auto error = this->clip (inner); ! error.empty())
                return error;

        // The end tag separates a clip nested in another from one that follows it.
        tag (clipEnd);
        return {};
    }

    std::vector<std::uint8_t> bytes;
};

} // namespace

std::string contentKindName (ContentKind kind)
{
    // The content's name goes into the hash, so a renamed kind gives its clips new hashes.
    switch (kind)
    {
        case ContentKind::notes: return "notes";
        case ContentKind::audio: return "audio";
        default: return "unknown";
    }
}

std::string clipContentHash (const Clip& clip, std::string& hash)
{
    // Cleared first, so a failed call leaves an empty hash and not the caller's old one.
    hash.clear();

    HashStream stream;

    if (auto error = stream.clip (clip); ! error.empty())
        return error;

    hash = sha256Hex (stream.bytes.data(), stream.bytes.size());
    return {};
}

} // namespace sarnik
