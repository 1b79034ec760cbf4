#pragma once

// The song inside a Reason file: the newer of the container's two saved
// states (the older one when the newer is damaged), its name list and its
// body as one flat list of IFF chunks, parents before children, so that a
// chunk's descendants are the entries up to its end index. Songs of older
// versions and demo songs keep their content enciphered and are only
// recognised as locked. Never throws.

#include "Core/Formats/ReasonContainer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

struct ReasonSongPartScan
{
    std::size_t namesOffset = 0;
    std::size_t namesLength = 0;
    std::size_t bodyOffset = 0;
    std::size_t bodyLength = 0;
    bool namesFound = false;
    bool bodyFound = false;
    bool hashFollows = false;
};

struct ReasonChunk
{
    /** The chunk id, or a container's type ("TRFM" for a FORM of that type). */
    std::string tag;
    bool container = false;
    /** Just past the chunk's last descendant. */
    std::size_t endIndex = 0;
    /** Within the body, after a container's type. */
    std::size_t offset = 0;
    std::size_t size = 0;
};

struct ReasonSong
{
    std::string formatId;
    bool fromOlderCopy = false;
    std::vector<std::pair<std::string, std::string>> names;
    /** Filled only for the newer copy. */
    EmbeddedAudioTable embeddedAudio;
    std::vector<std::uint8_t> body;
    /** Chunk 0 is the root: "BODY", the whole body. */
    std::vector<ReasonChunk> chunks;

    const std::uint8_t* data (std::size_t index) const { return body.data() + chunks[index].offset; }
};

struct ReasonParseResult
{
    std::optional<ReasonSong> song;
    /** "locked", "version unclear", "song part damaged" or "not a Reason song". */
    std::string message;
};

ReasonParseResult parseReasonSong (const std::uint8_t* data, std::size_t size);

ReasonSongPartScan scanReasonSongPart (const std::uint8_t* bytes, std::size_t length);

bool isReadableSongBody (const std::uint8_t* body, std::size_t length);

std::optional<ReasonSong> buildReasonSong (const X15Stream& stream, const ReasonSongPartScan& scan);

/** Appends the chunks between two body offsets; true when they fill it exactly. */
bool parseReasonChunks (ReasonSong& song, std::size_t start, std::size_t end, int depth);

std::vector<std::size_t> reasonChildChunks (const ReasonSong& song, std::size_t index);

/** Every descendant with that tag, at any depth, in list order. */
std::vector<std::size_t> childChunksWithId (const ReasonSong& song, std::size_t index, const std::string& tag);

std::optional<std::size_t> findReasonChildChunk (const ReasonSong& song, std::size_t index, const std::string& tag);

/** The first descendant with that tag. */
std::optional<std::size_t> findReasonDescendant (const ReasonSong& song, std::size_t index, const std::string& tag);

std::optional<std::string> findReasonName (const ReasonSong& song, const std::string& name);

/** A name as the song stores it, as program text: cut at its first zero
    byte, kept when it is UTF-8, else read as Windows-1252. */
std::string reasonNameText (const std::uint8_t* bytes, std::size_t length);

} // namespace sarnik
