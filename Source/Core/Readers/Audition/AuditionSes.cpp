/*
 * Reads the binary session format into an AuditionSession. parseAuditionSesFile checks the 12-byte
 * head, has walkSesChunks flatten the file into a list of chunks, and the readers then pick their
 * chunks from that list by id. The chunks are views into the caller's bytes, which must stay alive
 * during the parse; the session gets its own copies of the texts. Order matters: the sample rate
 * must be known before the cues are read, and the tracks must exist before clips are put on them.
 * Only a bad head, a broken chunk walk or an absent rate fails the parse; damage further in leads
 * to findings, clips without a place or skipped content.
 */
#include "Core/Readers/Audition/AuditionSes.h"

#include "Core/Formats/ByteCursor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace sarnik
{
namespace
{
const char* const notSession = "not an Audition session";
const char* const notReadable = "Audition session not readable";

struct SesBlock
{
    // fileNumber matches the number of a "wav " chunk. track counts from 1, and 0 names no track.
    // Positions and lengths are in samples at the session rate.
    std::uint32_t start = 0, length = 0, id = 0, fileNumber = 0, track = 0, sourceOffset = 0;
};

struct SesTiming
{
    // Belongs to the block with the same id and, when present, replaces its start and length on
    // the track.
    std::uint32_t id = 0, fileNumber = 0, start = 0, length = 0;
};

/** The bytes up to the first zero byte, or all of them. */
std::string textUpToZero (std::span<const std::uint8_t> bytes)
{
    const auto* zero = static_cast<const std::uint8_t*> (std::memchr (bytes.data(), 0, bytes.size()));
    return std::string ((const char*)bytes.data(),
                        zero == nullptr ? bytes.size() : (std::size_t) (zero - bytes.data()));
}

// Callers check the size of the payload before they ask for a value.
std::uint32_t u32At (std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return ByteCursor (bytes).at (offset).u32le();
}

// The first of several chunks with one id wins. The pointer leads into the vector, which must not
// grow while it is in use.
const SesChunk* firstChunk (const std::vector<SesChunk>& chunks, std::string_view id)
{
    for (const auto& chunk : chunks)
        if (chunk.id == id)
            return &chunk;
    return nullptr;
}

void readSesVersion (const std::vector<SesChunk>& chunks, AuditionSession& session)
{
    const auto* chunk = firstChunk (chunks, "vers");
    std::string text = chunk == nullptr ? std::string ("Cool Edit") : textUpToZero (chunk->payload);
    trimTrailingBlanks (text);
    std::size_t position = 0;
    // Looks for the first word that starts with a digit and contains a dot, and splits there:
    // "Name 2 1.5 x" gives the application "Name 2" and the version "1.5 x". Without such a word
    // the whole text is the application.
    while (position < text.size())
    {
        const auto end = std::min (text.find (' ', position), text.size());
        const auto word = std::string_view (text).substr (position, end - position);
        if (!word.empty() && word[0] >= '0' && word[0] <= '9' && word.find ('.') != std::string_view::npos)
        {
            session.application = text.substr (0, position);
            trimTrailingBlanks (session.application);
            session.appVersion = text.substr (position);
            trimTrailingBlanks (session.appVersion);
            return;
        }
        position = end + 1;
    }
    session.application = text;
}

void readSesHeader (const std::vector<SesChunk>& chunks, AuditionSession& session)
{
    if (const auto* header = firstChunk (chunks, "hdr "); header != nullptr && header->payload.size() >= 4)
        session.sampleRate = u32At (header->payload, 0);
    if (const auto* tempo = firstChunk (chunks, "tmpo"); tempo != nullptr && tempo->payload.size() >= 8)
    {
        ByteCursor cursor (tempo->payload.data(), tempo->payload.size());
        const double bpm = cursor.f64le();
        // A tempo that is zero, negative or not finite is dropped, and the session then has no
        // beatsPerMinute entry. A valid 120 is stored as the text "120.000000".
        if (std::isfinite (bpm) && bpm > 0.0)
        {
            char text[64];
            std::snprintf (text, sizeof text, "%f", bpm);
            session.timeFormat.emplace_back ("beatsPerMinute", text);
        }
    }
}

bool readSesTracks (const SesChunk& chunk, AuditionSession& session)
{
    ByteCursor cursor (chunk.payload.data(), chunk.payload.size());
    const std::uint64_t count = cursor.u32le();
    if (!cursor.ok() || count == 0)
        return false;
    // The chunk does not store its record size, so it is worked out from the rest: 4 tracks in a
    // payload of 388 bytes give 384 / 4 = 96. A remainder or a size other than the three accepted
    // means the layout is unknown. The test for a count of 0 above also protects this division.
    const std::uint64_t rest = cursor.remaining();
    if (rest % count != 0)
        return false;
    const auto size = rest / count;
    if (size != 72 && size != 96 && size != 104)
        return false;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        auto record = cursor.sub (size);
        record.skip (20);
        const auto nameBytes = record.bytes (size - 20);
        AuditionTrack track;
        // A name without a closing zero byte is not used, but the track is still added, because
        // blocks refer to tracks by position.
        if (std::memchr (nameBytes.data(), 0, nameBytes.size()) != nullptr)
            if (auto name = textUpToZero (nameBytes); !name.empty())
                track.name = std::move (name);
        session.audioTracks.push_back (std::move (track));
    }
    return cursor.ok();
}

bool readSesBlocks (const SesChunk& chunk, std::vector<SesBlock>& blocks)
{
    ByteCursor cursor (chunk.payload.data(), chunk.payload.size());
    const std::uint64_t count = cursor.u32le();
    // The size must match exactly, for example 180 bytes for 2 blocks. The count is held in 64
    // bits so that the product cannot wrap around and let a false count pass.
    if (!cursor.ok() || chunk.payload.size() != 4 + 88 * count)
        return false;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        auto record = cursor.sub (88);
        SesBlock block;
        record.seek (32);
        block.start = record.u32le();
        block.length = record.u32le();
        block.id = record.u32le();
        record.seek (48);
        block.fileNumber = record.u32le();
        block.track = record.u32le();
        record.seek (64);
        block.sourceOffset = record.u32le();
        blocks.push_back (block);
    }
    return cursor.ok();
}

bool readSesBlockTimings (const SesChunk& chunk, std::vector<SesTiming>& timings)
{
    ByteCursor cursor (chunk.payload.data(), chunk.payload.size());
    const std::uint64_t count = cursor.u32le();
    const std::uint32_t size = cursor.u32le();
    // Unlike in the block list, bytes after the last record are accepted here; only a payload that
    // is too short is refused.
    if (!cursor.ok() || size != 72 || chunk.payload.size() < 8 + 72 * count)
        return false;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        auto record = cursor.sub (72);
        SesTiming timing;
        timing.id = record.u32le();
        timing.fileNumber = record.u32le();
        record.seek (24);
        timing.start = record.u32le();
        timing.length = record.u32le();
        timings.push_back (timing);
    }
    return cursor.ok();
}

void addFileClips (AuditionSession& session)
{
    // The fallback when places on the tracks cannot be used: one clip per file on the first track,
    // with no start or end, so that every source file stays in the session.
    if (session.audioTracks.empty())
        session.audioTracks.emplace_back();
    for (const auto& file : session.files)
    {
        AuditionClip clip;
        clip.fileId = file.id;
        session.audioTracks.front().clips.push_back (std::move (clip));
    }
}

void buildSesClips (const std::vector<SesBlock>& blocks, const std::vector<SesTiming>& timings, bool hasTimings,
                    const std::set<std::uint32_t>& loopedIds, bool loopsReadable, const std::set<std::uint32_t>& midi,
                    AuditionSession& session)
{
    std::map<std::uint32_t, SesTiming> timingOf;
    std::set<std::uint32_t> repeated;
    for (const auto& timing : timings)
        if (!timingOf.emplace (timing.id, timing).second)
            repeated.insert (timing.id);
    // An id with several timings is ambiguous, so none of them is used. Erasing has to wait until
    // the loop is done; otherwise a third timing with that id would be inserted again.
    for (const auto id : repeated)
        timingOf.erase (id);
    std::set<std::uint32_t> blockIds;
    for (const auto& block : blocks)
        blockIds.insert (block.id);

    for (const auto& block : blocks)
    {
        // Track 1 becomes index 0. Track 0 gets the number of tracks as its index, which fails the
        // range test below just like a track number that is too high.
        const std::size_t trackIndex = block.track != 0 ? block.track - 1 : session.audioTracks.size();
        std::int64_t start = block.start, length = block.length;
        bool lengthDiffers = false;
        const auto timing = hasTimings ? timingOf.find (block.id) : timingOf.end();
        if (timing != timingOf.end())
        {
            start = timing->second.start;
            length = timing->second.length;
            lengthDiffers = timing->second.length != block.length;
        }
        AuditionClip clip;
        // In doubt a clip counts as looped: when a loop list was unreadable, when the two lengths
        // differ, or when timings exist but none fits this block. maxSourceEnd leaves looped clips
        // out, so a doubtful source range puts no demand on the length of the audio file.
        clip.looped = !loopsReadable || loopedIds.count (block.id) > 0 || lengthDiffers ||
                      (hasTimings && timing == timingOf.end());
        clip.fileId = std::to_string (block.fileNumber);
        if (trackIndex < session.audioTracks.size())
        {
            clip.start = start;
            // The place comes from the timing, the source range from the block's own length. With
            // a timing of start 0 and length 96000, and a block of offset 1000 and length 48000,
            // the clip runs from 0 to 96000 and its source from 1000 to 49000.
            clip.end = start + length;
            clip.sourceIn = (std::int64_t)block.sourceOffset;
            clip.sourceOut = (std::int64_t)block.sourceOffset + (std::int64_t)block.length;
            session.audioTracks[trackIndex].clips.push_back (std::move (clip));
        }
        else
        {
            // The clip keeps its file but gets no place. The first track exists here because
            // readSesTracks refuses a count of 0.
            countSessionFinding (session, "audition_ses_spur_unbekannt");
            session.audioTracks.front().clips.push_back (std::move (clip));
        }
    }
    // Timings of MIDI files that have no block give no clip; each one is counted, so the loss
    // shows up in the findings.
    for (const auto& timing : timings)
        if (blockIds.count (timing.id) == 0 && midi.count (timing.fileNumber) > 0)
            countSessionFinding (session, "audition_ses_midi_nicht_gelesen");
}

void readSesCues (const std::vector<SesChunk>& chunks, AuditionSession& session)
{
    const auto* chunk = firstChunk (chunks, "cues");
    if (chunk == nullptr)
        return;
    ByteCursor cursor (chunk->payload.data(), chunk->payload.size());
    const std::uint64_t count = cursor.u32le();
    if (!cursor.ok())
    {
        session.markers.readable = false;
        return;
    }
    // Collected apart from the session, so a list that breaks off halfway leaves no partial
    // markers behind, only readable set to false.
    std::vector<AuditionMarker> markers;
    std::int64_t ranges = 0;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        if (cursor.remaining() < 12)
        {
            session.markers.readable = false;
            return;
        }
        const auto position = cursor.u32le();
        const auto length = cursor.u32le();
        const std::uint32_t nameSize = cursor.u16le();
        cursor.skip (2);
        // An empty name is refused, which also keeps name.back() below valid. The extra byte is
        // the one skipped after the name.
        if (nameSize == 0 || !cursor.fits ((std::uint64_t)nameSize + 1))
        {
            session.markers.readable = false;
            return;
        }
        const auto name = cursor.bytes (nameSize);
        cursor.skip (1);
        if (name.back() != 0)
        {
            session.markers.readable = false;
            return;
        }
        // An entry with a length is a range and is only counted. The others become markers in
        // seconds: position 88200 at 44100 gives 2.0. The rate is above 0 because the parser stops
        // earlier otherwise.
        if (length != 0)
            ++ranges;
        else
            markers.push_back ({(double)position / (double)session.sampleRate, textUpToZero (name)});
    }
    // Bytes left over mean that the entries were not laid out as assumed, so the names and
    // positions read so far are discarded too.
    if (!cursor.atEnd())
    {
        session.markers.readable = false;
        return;
    }
    session.markers.markers = std::move (markers);
    session.markers.rangeCount = ranges;
}

void readCoolEditEffects (const void* bytes, std::size_t size, AuditionSession& session)
{
    if (size < 20)
        return;
    // Walks the file a second time because the flattened chunk list no longer shows which chunks
    // lay inside a LIST. Those areas are skipped here, so only a "tkfx" chunk at the top level is
    // used.
    ByteCursor file (bytes, size);
    file.seek (12);
    std::span<const std::uint8_t> payload;
    bool found = false;
    while (file.remaining() >= 8)
    {
        const auto id = file.fourCC();
        if (id == "LIST")
        {
            if (file.remaining() < 8)
                return;
            file.skip (4);
            const auto area = file.u32le();
            if (!file.skip (area))
                return;
            continue;
        }
        const auto length = file.u32le();
        const auto chunk = file.bytes (length);
        if (!file.ok())
            return;
        if (id == "tkfx")
        {
            payload = chunk;
            found = true;
            break;
        }
    }
    if (!found)
        return;

    ByteCursor cursor (payload.data(), payload.size());
    const std::uint64_t chains = cursor.u32le();
    if (!cursor.ok() || chains == 0)
        return;
    for (std::uint64_t c = 0; c < chains; ++c)
    {
        if (cursor.remaining() < 24)
            return;
        cursor.skip (8);
        const std::uint64_t bodyLength = cursor.u32le();
        // Each chain is 8 bytes, a body length, the body and 12 closing bytes, hence the minimum
        // of 24 above. Testing the body against the rest first keeps the subtraction from wrapping
        // below zero.
        if (bodyLength > cursor.remaining() || cursor.remaining() - bodyLength < 12)
            return;
        const auto body = cursor.bytes (bodyLength);
        cursor.skip (12);

        std::size_t position = 0;
        std::string ignored;
        // The body opens with a text that is read only to move position past it. In the 48 bytes
        // after it, offset 32 holds the number of effects and offset 44 the length of a block to
        // skip before the first effect.
        if (!readLengthPrefixedText (body.data(), body.size(), position, ignored) || body.size() - position < 48)
            return;
        ByteCursor fixed (body.data() + position, 48);
        fixed.seek (32);
        const std::uint64_t effects = fixed.u32le();
        fixed.seek (44);
        const std::uint64_t extra = fixed.u32le();
        position += 48;
        if (extra > body.size() - position)
            return;
        position += (std::size_t)extra;
        for (std::uint64_t e = 0; e < effects; ++e)
        {
            std::string path, second;
            // A large effect count cannot run on, since every text takes at least 4 bytes and the
            // first that does not fit ends the reading. Effects added before that stay in the
            // session.
            if (!readLengthPrefixedText (body.data(), body.size(), position, path) ||
                !readLengthPrefixedText (body.data(), body.size(), position, second) || path.empty())
                return;
            AuditionEffect effect;
            // Both kinds of slash separate folders, so "a\b/Echo" is named "Echo" while pluginId
            // keeps the whole path. A path that ends in a slash gives no name and adds no effect.
            const auto cut = path.find_last_of ("\\/");
            effect.name = cut == std::string::npos ? path : path.substr (cut + 1);
            effect.kind = "builtin";
            effect.pluginId = "builtin:cooledit:" + path;
            if (!effect.name.empty())
                session.sessionEffects.push_back (std::move (effect));
        }
    }
}
} // namespace

void countSessionFinding (AuditionSession& session, const std::string& code)
{
    // A code counted for the first time starts from 0, so callers need not set it up.
    session.findings[code] += 1;
}

void trimTrailingBlanks (std::string& text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
}

bool readLengthPrefixedText (const std::uint8_t* body, std::size_t bodyLength, std::size_t& position, std::string& text)
{
    // The checks are ordered so that no subtraction wraps below zero, and position moves only on
    // success. With position 4 and a stored length of 5 it moves to 13, even if the text itself
    // ends earlier at a zero byte.
    if (position > bodyLength || bodyLength - position < 4)
        return false;
    const std::uint32_t length = ByteCursor (body, bodyLength).at (position).u32le();
    if (length > bodyLength - position - 4)
        return false;
    text = textUpToZero ({body + position + 4, length});
    position += 4 + (std::size_t)length;
    return true;
}

bool walkSesChunks (const void* bytes, std::size_t length, std::vector<SesChunk>& chunks)
{
    ByteCursor cursor (bytes, length);
    // Skips the 12 bytes of the head that the parser has already checked.
    if (!cursor.seek (12))
        return false;
    while (cursor.position() < length)
    {
        if (cursor.remaining() < 8)
            return false;
        const auto id = cursor.fourCC();
        if (id == "LIST")
        {
            // In a LIST the length does not follow the id directly but comes after 4 skipped
            // bytes. The chunks of its area join the same flat list; a LIST inside an area is not
            // opened but kept as an ordinary chunk.
            if (cursor.remaining() < 8)
                return false;
            cursor.skip (4);
            const auto areaLength = cursor.u32le();
            if (!cursor.fits (areaLength))
                return false;
            auto area = cursor.sub (areaLength);
            while (area.remaining() > 0)
            {
                if (area.remaining() < 8)
                    return false;
                const auto innerId = area.fourCC();
                const auto innerLength = area.u32le();
                if (!area.fits (innerLength))
                    return false;
                chunks.push_back ({innerId, area.bytes (innerLength)});
            }
            continue;
        }
        const auto payloadLength = cursor.u32le();
        if (!cursor.fits (payloadLength))
            return false;
        // Chunks follow each other without padding, so an odd length moves the next id to an odd
        // offset.
        chunks.push_back ({id, cursor.bytes (payloadLength)});
    }
    return cursor.ok();
}

AuditionParseResult parseAuditionSesFile (const void* bytes, std::size_t length)
{
    AuditionParseResult result;
    ByteCursor head (bytes, length);
    if (bytes == nullptr || length < 12 || !head.startsWith ("COOLNESS"))
    {
        result.error = notSession;
        return result;
    }
    head.skip (8);
    // The head stores the number of bytes after it: a file of 1000 bytes must say 988. A truncated
    // file therefore counts as no session rather than as an unreadable one.
    if (head.u32le() != length - 12)
    {
        result.error = notSession;
        return result;
    }
    std::vector<SesChunk> chunks;
    if (!walkSesChunks (bytes, length, chunks))
    {
        result.error = notReadable;
        return result;
    }

    auto& session = result.session;
    session.application = "Adobe Audition";
    readSesVersion (chunks, session);
    readSesHeader (chunks, session);
    // Without a rate no position can be turned into time, and the marker positions are divided by
    // it.
    if (session.sampleRate <= 0)
    {
        result.error = notReadable;
        return result;
    }

    std::set<std::uint32_t> midi;
    for (const auto& chunk : chunks)
    {
        // The first 4 payload bytes are the number that blocks and timings refer to, and the text
        // of a "wav " chunk starts at byte 8. Of MIDI chunks only the number is kept, to count
        // what is not read.
        if ((chunk.id != "wav " && chunk.id != "midi") || chunk.payload.size() < 8)
            continue;
        const auto number = u32At (chunk.payload, 0);
        if (chunk.id == "wav ")
            session.files.push_back ({std::to_string (number), textUpToZero (chunk.payload.subspan (8)), {}});
        else
            midi.insert (number);
    }
    std::set<std::uint32_t> loopedIds;
    bool loopsReadable = true;
    for (const auto& chunk : chunks)
    {
        if (chunk.id != "loop")
            continue;
        const std::uint64_t count = chunk.payload.size() >= 4 ? u32At (chunk.payload, 0) : 0;
        // The size must be exactly 4 + 168 per entry, so 340 for 2 loops. One bad loop chunk makes
        // buildSesClips treat every clip as looped, since the ids it held are unknown.
        if (chunk.payload.size() < 4 || chunk.payload.size() != 4 + 168 * count)
        {
            loopsReadable = false;
            continue;
        }
        for (std::uint64_t i = 0; i < count; ++i)
            loopedIds.insert (u32At (chunk.payload, (std::size_t) (4 + 168 * i)));
    }

    // Chunk ids are compared with letter case, so "TRKS" and "trks" differ. A file with "TRKS"
    // gets one unnamed track with unplaced clips, and its cues and effects are not read.
    const bool repeatedList = firstChunk (chunks, "TRKS") != nullptr;
    const auto* trackChunk = firstChunk (chunks, "trks");
    bool tracksRead = trackChunk != nullptr && !repeatedList && readSesTracks (*trackChunk, session);
    if (!tracksRead)
    {
        // Replaces whatever a failed read has already added and leaves exactly one track for the
        // clips.
        session.audioTracks.assign (1, AuditionTrack());
        countSessionFinding (session, "audition_ses_spuren_nicht_lesbar");
    }

    std::vector<SesBlock> blocks;
    std::vector<SesTiming> timings;
    const auto* blockChunk = firstChunk (chunks, "blk ");
    const auto* timingChunk = firstChunk (chunks, "bk20");
    if (timingChunk == nullptr)
        timingChunk = firstChunk (chunks, "bk25");
    // A timing chunk that exists but cannot be read spoils the blocks as well, because their own
    // start and length might then be wrong. Only an absent timing chunk lets the blocks stand
    // alone.
    const bool blocksRead = !repeatedList && blockChunk != nullptr && readSesBlocks (*blockChunk, blocks) &&
                            (timingChunk == nullptr || readSesBlockTimings (*timingChunk, timings));
    const bool hasTimings = timingChunk != nullptr && blocksRead;

    if (repeatedList)
    {
        addFileClips (session);
    }
    else
    {
        if (tracksRead && blocksRead)
            buildSesClips (blocks, timings, hasTimings, loopedIds, loopsReadable, midi, session);
        else
        {
            // If the tracks failed, this finding was already counted above; here it is added only
            // for unreadable blocks, so it appears once per session.
            if (tracksRead)
                countSessionFinding (session, "audition_ses_spuren_nicht_lesbar");
            addFileClips (session);
        }
        readSesCues (chunks, session);
        readCoolEditEffects (bytes, length, session);
    }
    result.ok = true;
    return result;
}

} // namespace sarnik
