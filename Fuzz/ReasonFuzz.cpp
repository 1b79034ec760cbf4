// Fuzzes the Reason import and the extraction of recordings. The first byte
// chooses the form: 0 hands the rest over as the file; 1 lays the rest into a
// container as the song stream of both heads; 2 wraps the rest as the song
// body (with its name list and hash) and adds a recording, so that mutations
// pass the container and stream checks and reach the chunk list, the
// conversion and the embedded audio.

#include "Core/Formats/ReasonContainer.h"
#include "Core/Readers/Reason/ReasonImport.h"
#include "ImportHarness.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

void be32 (Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back (std::uint8_t (v >> shift));
}

void be64 (Bytes& out, std::uint64_t v)
{
    be32 (out, std::uint32_t (v >> 32));
    be32 (out, std::uint32_t (v));
}

void chunk (Bytes& out, const char* id, const Bytes& data)
{
    out.insert (out.end(), id, id + 4);
    be32 (out, std::uint32_t (data.size()));
    out.insert (out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        out.push_back (0);
}

Bytes songStream (const std::uint8_t* body, std::size_t size)
{
    Bytes names;
    names.insert (names.end(), {'W', 'W', 'W', 'I'});
    Bytes remb{'R', 'E', 'M', 'B'};
    Bytes inner;
    chunk (inner, "CAT ", names);
    chunk (inner, "FORM", remb);
    chunk (inner, "BODY", Bytes (body, body + size));
    chunk (inner, "Hash", Bytes (37, 0));
    Bytes stream{'F', 'O', 'R', 'M'};
    be32 (stream, std::uint32_t (inner.size() + 4));
    stream.insert (stream.end(), {'X', '1', '5', 'S'});
    stream.insert (stream.end(), inner.begin(), inner.end());
    return stream;
}

/** The song in block 0, an optional recording in block 1, and one directory
    in the last block that both heads share. */
Bytes container (Bytes song, bool recording)
{
    song.resize (std::min<std::size_t> (song.size(), sarnik::x15BlockSize));
    Bytes file{'X', '1', '5', '_', 'F', 'I', 'L', 'E', 0, 0, 0, 0, 0, 0, 0, 0};
    const std::uint64_t directory = recording ? 2 : 1;
    be64 (file, 2);
    be64 (file, directory);
    file.insert (file.end(), 2, 0);
    be64 (file, 1);
    be64 (file, directory);
    file.insert (file.end(), 2, 0);
    const auto songLength = song.size();
    song.resize (sarnik::x15BlockSize, 0);
    file.insert (file.end(), song.begin(), song.end());
    Bytes entries (8, 0xFF);
    entries.insert (entries.end(), 4, 0);
    const auto entry = [&entries] (std::uint32_t kind, std::uint64_t length, std::uint64_t block)
    {
        be32 (entries, kind);
        be64 (entries, length);
        be64 (entries, 1);
        be64 (entries, block);
        entries.insert (entries.end(), {0xC0, 0xCA, 0xC0, 0x1A});
    };
    entry (1, songLength, 0);
    if (recording)
    {
        Bytes take{0x05, 0x13, 0xA9, 0x97, 0xBC, 0x01, 0x03, 0x00, 0, 0, 0, 0, 1};
        be32 (take, 44100);
        take.resize (1024 + 4 * 64, 0);
        entry (2, take.size(), 1);
        take.resize (sarnik::x15BlockSize, 0);
        file.insert (file.end(), take.begin(), take.end());
    }
    entries.insert (entries.end(), 20, 0);
    file.insert (file.end(), entries.begin(), entries.end());
    return file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const sarnik::fuzz::ImportHarness harness;
    if (size == 0)
        return 0;
    const auto* rest = data + 1;
    const auto length = size - 1;
    Bytes file;
    switch (data[0] % 3)
    {
    case 0:
        file.assign (rest, rest + length);
        break;
    case 1:
        file = container (Bytes (rest, rest + length), false);
        break;
    default:
        file = container (songStream (rest, length), true);
        break;
    }
    harness.import ("song.reason", file.data(), file.size(), &sarnik::importReasonSong);
    for (std::uint32_t number = 2; number < 4; ++number)
        if (const auto wav = sarnik::extractEmbeddedAudio (file.data(), file.size(), number))
            if (wav->size() < 44)
                __builtin_trap();
    return 0;
}
