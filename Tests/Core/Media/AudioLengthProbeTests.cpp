/*
 * Builds small FLAC, MP3 and Ogg Vorbis files in memory and compares what probeAudioLength reports
 * for them. The builders return the file bytes as a string; probe passes these on with a count of
 * bytes read and the file length, and gathers message, header and need in one struct. An empty
 * message means the length was established; other texts are compared word for word. If too few
 * bytes were read, need tells how many the next attempt must have. The last test calls
 * requireHeaderBytes directly, which separates "read more" from "the file is too short".
 */
#include "Core/Media/AudioLengthProbe.h"

#include "Core/Media/AudioBytes.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
struct Probe
{
    std::string text;
    AudioHeader header;
    std::uint64_t need = 0;
};

// Without bytesRead the whole file counts as read. A smaller value lowers only the count: the
// pointer still leads to the complete string and the file length stays true, so a partial read is
// simulated without cutting the data.
Probe probe (const std::string& file, std::optional<std::uint64_t> bytesRead = {})
{
    Probe p;
    p.text = probeAudioLength (bytesOf (file), bytesRead.value_or (file.size()), file.size(), p.header, p.need);
    return p;
}

// Marker (4), block header (4) and STREAMINFO body (2 + 2 + 3 + 3 + 8 + 16 = 34) make 42 bytes,
// with no audio frames after them. blockLength changes only the declared length; the body keeps
// its 34 bytes.
std::string flacFile (std::uint32_t rate, std::uint32_t channels, std::uint32_t bits, std::uint64_t total,
                      std::uint8_t blockType = 0x00, std::uint32_t blockLength = 34)
{
    std::string file = "fLaC";
    // The top bit marks the last metadata block, the low seven bits are the block type; STREAMINFO
    // is type 0, so 0x80 is still STREAMINFO.
    file.push_back ((char) blockType);
    putBe (file, blockLength, 3);
    putBe (file, 4096, 2);
    putBe (file, 4096, 2);
    putBe (file, 0, 3);
    putBe (file, 0, 3);
    // Packs 20 bits of rate, 3 of channels - 1, 5 of bits - 1 and 36 of total frames into one
    // big-endian word. Nothing is masked, so a total of 2^36 or more would spill into the bits
    // field.
    putBe (file,
           ((std::uint64_t) rate << 44) | ((std::uint64_t) (channels - 1) << 41) | ((std::uint64_t) (bits - 1) << 36) |
               total,
           8);
    file += std::string (16, '\0');
    return file;
}

/** An MPEG-1 Layer III frame header: 128 kbit/s at 44,100 Hz unless other indexes are given. */
std::string mp3Header (bool mono = false, bool pad = false, bool crc = false, std::uint32_t bitRateIndex = 9,
                       std::uint32_t versionBits = 3)
{
    // The sample rate index stays 0, which is 44,100 Hz for MPEG-1 and 22,050 Hz for MPEG-2. The
    // protection bit is inverted: 1 means no CRC. The defaults give FF FB 90 00.
    std::uint32_t word = 0xFFE00000u | (versionBits << 19) | (1u << 17) | ((crc ? 0u : 1u) << 16) |
                         (bitRateIndex << 12) | ((pad ? 1u : 0u) << 9) | ((mono ? 3u : 0u) << 6);
    return be32 (word);
}

std::string mp3Frames (int count)
{
    std::string frames;
    // 144 * 128,000 / 44,100 is 417.9, cut to 417 bytes: 4 of header and 413 of zeros. The zeros
    // also mean that no Xing tag is found.
    for (int i = 0; i < count; ++i)
        frames += mp3Header() + std::string (413, '\0');
    return frames;
}

/** A first frame carrying an Xing tag with all four fields and a LAME tag. */
std::string xingFrame (std::uint32_t frames, std::uint32_t delay, std::uint32_t pad, const char* encoder = "LAME",
                       std::uint32_t flags = 0x0F)
{
    // In MPEG-1 stereo the side information takes 32 bytes, so the Xing tag starts at 4 + 32 = 36.
    std::string frame = mp3Header() + std::string (32, '\0');
    // The frame count is written whatever the flags say; clearing bit 0 only declares it absent.
    // The other three fields are left out when their flag is clear.
    frame += "Xing" + be32 (flags) + be32 (frames);
    if (flags & 2)
        frame += be32 (0);
    if (flags & 4)
        frame += std::string (100, '\0');
    if (flags & 8)
        frame += be32 (0);
    // Delay and padding are 12 bits each and share three bytes, 21 bytes after the start of the
    // encoder name. 576 (0x240) and 1152 (0x480) become 24 04 80.
    std::string lame = std::string (encoder, 4) + std::string (17, '\0');
    lame.push_back ((char) (delay >> 4));
    lame.push_back ((char) (((delay & 0x0F) << 4) | (pad >> 8)));
    lame.push_back ((char) (pad & 0xFF));
    frame += lame;
    frame.resize (417, '\0');
    return frame;
}

// The size is stored with seven bits per byte and leaves out the 10 header bytes: 1000 = 7 * 128 +
// 104 is written as 00 00 07 68.
std::string id3 (std::uint32_t size)
{
    std::string tag = "ID3";
    tag.push_back (4);
    tag.push_back (0);
    tag.push_back (0);
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.push_back ((char) ((size >> shift) & 0x7F));
    return tag + std::string (size, '\0');
}

// Three pages: the identification header on a page flagged as stream start (0x02), a filler page,
// and a page carrying the final granule position. With end = false that page lacks the end flag
// 0x04, so the stream never closes.
std::string vorbisStream (std::uint32_t serial, std::uint32_t rate, std::uint64_t lastGranule, bool end = true)
{
    return oggPage (0x02, 0, serial, vorbisIdentification (2, rate)) +
           oggPage (0x00, 0, serial, std::string (40, 'c')) +
           oggPage (end ? 0x04 : 0x00, lastGranule, serial, std::string (300, 'a'));
}
} // namespace

TEST (AudioLengthProbe, Flac)
{
    auto p = probe (flacFile (44100, 2, 16, 123456));
    EXPECT_EQ (p.text, "");
    EXPECT_EQ (p.header.container, "flac");
    EXPECT_EQ (p.header.coding, "flac");
    EXPECT_EQ (p.header.frames, 123456);
    EXPECT_EQ (p.header.channels, 2);
    EXPECT_EQ (p.header.sampleRate, 44100);
    EXPECT_EQ (p.header.bitsPerSample, 16);

    // STREAMINFO flagged as the last block is accepted; 36-bit lengths and 24 bits survive.
    p = probe (flacFile (96000, 6, 24, (1ull << 35) + 5, 0x80));
    EXPECT_EQ (p.text, "");
    EXPECT_EQ (p.header.frames, (std::int64_t) ((1ull << 35) + 5));
    EXPECT_EQ (p.header.channels, 6);
    EXPECT_EQ (p.header.bitsPerSample, 24);

    // Block type 1 and a declared length of 33 get the same refusal as a missing STREAMINFO.
    EXPECT_EQ (probe (flacFile (44100, 2, 16, 1, 0x01)).text, "FLAC: STREAMINFO fehlt oder hat falsche Laenge");
    EXPECT_EQ (probe (flacFile (44100, 2, 16, 1, 0x00, 33)).text, "FLAC: STREAMINFO fehlt oder hat falsche Laenge");
    // FLAC uses a total of 0 for "unknown", so it must not be reported as an empty sound.
    EXPECT_EQ (probe (flacFile (44100, 2, 16, 0)).text, "FLAC: Abtastrate oder Framezahl unbekannt");
    EXPECT_EQ (probe (flacFile (0, 2, 16, 10)).text, "FLAC: Abtastrate oder Framezahl unbekannt");

    // Only 20 of the 42 bytes count as read, and the file does hold the rest, so the probe asks
    // for more. The file cut to 30 bytes below can never supply them and gets a different message.
    p = probe (flacFile (44100, 2, 16, 10), 20);
    EXPECT_EQ (p.text, "Audio: weiterer Dateianfang noetig");
    EXPECT_EQ (p.need, 42u);
    EXPECT_EQ (probe (flacFile (44100, 2, 16, 10).substr (0, 30)).text, "Audio: Kopf reicht ueber das Dateiende");
}

TEST (AudioLengthProbe, Mp3WithXingAndLameTag)
{
    auto p = probe (xingFrame (1000, 576, 1152));
    EXPECT_EQ (p.text, "");
    EXPECT_EQ (p.header.container, "mp3");
    EXPECT_EQ (p.header.coding, "mp3");
    // 1000 * 1152 - 576 - 1152 = 1,150,272: encoder delay and padding are taken off the raw frame
    // count.
    EXPECT_EQ (p.header.frames, 1150272);
    EXPECT_EQ (p.header.channels, 2);
    EXPECT_EQ (p.header.sampleRate, 44100);
    EXPECT_EQ (p.header.bitsPerSample, 0);

    EXPECT_EQ (probe (xingFrame (1000, 576, 1152, "Lavc")).header.frames, 1150272);
    EXPECT_EQ (probe (xingFrame (1000, 576, 1152, "GOGO")).text, "MP3: Laenge ohne LAME-Angabe nicht belegt");
    EXPECT_EQ (probe (xingFrame (1000, 0, 0, "LAME", 0x0E)).text, "MP3: Laenge ohne Xing-Rahmenzahl nicht belegt");
    // One frame of 1152 samples less a delay of 1152 leaves 0, which is refused.
    EXPECT_EQ (probe (xingFrame (1, 1152, 0)).text, "MP3: Framezahl nach Vorlauf und Nachlauf ungueltig");

    // Only the first frame is needed: the request names the LAME fields.
    p = probe (xingFrame (1000, 576, 1152) + mp3Frames (10), 100);
    EXPECT_EQ (p.text, "Audio: weiterer Dateianfang noetig");
    // 36 bytes to the tag, 12 for name, flags and count, 4 + 100 + 4 for the other fields, then 21
    // + 3 up to the end of delay and padding: 180.
    EXPECT_EQ (p.need, 180u);
}

TEST (AudioLengthProbe, Mp3FrameCounting)
{
    // An ID3v1 tag is 128 bytes at the file end; it must not stop the count of 100 * 1152 frames.
    // Three stray bytes in its place do make the length unproven.
    const auto tag = "TAG" + std::string (125, '\0');
    auto p = probe (mp3Frames (100) + tag);
    EXPECT_EQ (p.text, "");
    EXPECT_EQ (p.header.frames, 115200);

    EXPECT_EQ (probe (mp3Frames (100) + "abc").text, "MP3: Laenge ohne Xing-Kopf nicht belegt");
    // A cut final frame is not counted and ends the walk cleanly.
    EXPECT_EQ (probe (mp3Frames (100) + mp3Header() + "abcd").header.frames, 115200);

    p = probe (mp3Frames (100), 1000);
    EXPECT_EQ (p.text, "Audio: weiterer Dateianfang noetig");
    // Without a Xing tag each frame has to be walked, so the request covers all 100 * 417 bytes.
    EXPECT_EQ (p.need, 41700u);

    // A 1,000-byte ID3v2 tag puts the first frame at 1,010.
    p = probe (id3 (1000) + mp3Frames (3));
    EXPECT_EQ (p.text, "");
    EXPECT_EQ (p.header.frames, 3 * 1152);
    EXPECT_EQ (probe (id3 (1000) + std::string (500, 'x')).text, "MP3: kein unterstuetzter Layer-III-Rahmen");

    std::string badSize = id3 (10);
    // Byte 7 is the second of the four size bytes; a set top bit is not allowed in this seven-bit
    // form.
    badSize[7] = (char) 0x80;
    EXPECT_EQ (probe (badSize + mp3Frames (1)).text, "MP3: ID3-Laenge ungueltig");
}

TEST (AudioLengthProbe, Mp3FrameFacts)
{
    // 128 kbit/s at 44,100 Hz: 417 bytes, with the pad bit 418.
    std::string padded;
    for (int i = 0; i < 5; ++i)
        padded += mp3Header (false, true) + std::string (414, '\0');
    EXPECT_EQ (probe (padded).header.frames, 5 * 1152);

    // Mono puts the Xing tag 21 bytes after the frame start.
    std::string mono = mp3Header (true) + std::string (17, '\0') + "Xing" + be32 (1) + be32 (10) + "LAME";
    mono += std::string (17 + 3, '\0');
    mono.resize (417, '\0');
    const auto p = probe (mono);
    EXPECT_EQ (p.text, "");
    EXPECT_EQ (p.header.channels, 1);
    EXPECT_EQ (p.header.frames, 11520);

    // MPEG-2 (22,050 Hz, 576 samples per frame) at 64 kbit/s: 72,000 * 64 / 22,050 = 208 bytes.
    std::string mpeg2;
    for (int i = 0; i < 4; ++i)
        mpeg2 += mp3Header (false, false, false, 8, 2) + std::string (204, '\0');
    const auto q = probe (mpeg2);
    EXPECT_EQ (q.text, "");
    EXPECT_EQ (q.header.sampleRate, 22050);
    EXPECT_EQ (q.header.frames, 4 * 576);

    // Bit rate indexes 0 (free format) and 15 (forbidden) give no frame length to step by. The
    // third case has a valid header but only 104 of its 417 bytes.
    EXPECT_EQ (probe (mp3Header (false, false, false, 0) + std::string (500, '\0')).text,
               "MP3: erster Rahmen ungueltig");
    EXPECT_EQ (probe (mp3Header (false, false, false, 15) + std::string (500, '\0')).text,
               "MP3: erster Rahmen ungueltig");
    EXPECT_EQ (probe (mp3Header() + std::string (100, '\0')).text, "MP3: erster Rahmen ungueltig");
    // Version bits 1 are reserved. The next header has layer bits 0, which are reserved too; its
    // explicit length of 4 keeps the zero bytes that would otherwise end the string.
    EXPECT_EQ (probe (mp3Header (false, false, false, 9, 1) + std::string (500, '\0')).text,
               "MP3: kein unterstuetzter Layer-III-Rahmen");
    EXPECT_EQ (probe (std::string ("\xFF\xE0\x00\x00", 4) + std::string (500, '\0')).text,
               "MP3: kein unterstuetzter Layer-III-Rahmen");
}

TEST (AudioLengthProbe, OggVorbis)
{
    auto p = probe (vorbisStream (7, 44100, 44100));
    EXPECT_EQ (p.text, "");
    EXPECT_EQ (p.header.container, "ogg");
    EXPECT_EQ (p.header.coding, "vorbis");
    EXPECT_EQ (p.header.frames, 44100);
    EXPECT_EQ (p.header.channels, 2);
    EXPECT_EQ (p.header.sampleRate, 44100);

    // Chained streams add up their last granule positions.
    EXPECT_EQ (probe (vorbisStream (1, 44100, 44100) + vorbisStream (2, 44100, 88200)).header.frames, 132300);

    const auto several = "Ogg: mehrere Vorbis-Stroeme, Laenge nicht belegt";
    // Adding up is refused when the rates differ, when the second stream starts before the first
    // has ended, and when serial 1 returns after stream 2.
    EXPECT_EQ (probe (vorbisStream (1, 44100, 44100) + vorbisStream (2, 48000, 88200)).text, several);
    EXPECT_EQ (probe (vorbisStream (1, 44100, 44100, false) + vorbisStream (2, 44100, 88200)).text, several);
    EXPECT_EQ (probe (vorbisStream (1, 44100, 44100) + vorbisStream (2, 44100, 100) + vorbisStream (1, 44100, 10)).text,
               several);

    // Pages of another stream that is no Vorbis stream are skipped.
    const auto other = oggPage (0x02, 0, 9, "\x80theora" + std::string (40, '\0'));
    EXPECT_EQ (probe (vorbisStream (1, 44100, 500) + other).header.frames, 500);

    const auto whole = vorbisStream (1, 44100, 44100);
    p = probe (whole, 100);
    EXPECT_EQ (p.text, "Ogg: letzte Seite fuer Laenge noetig");
    // The length stands in the last page, so a partial read leads to a request for the whole file.
    EXPECT_EQ (p.need, whole.size());

    EXPECT_EQ (probe (whole.substr (0, whole.size() - 10)).text, "Ogg: Seite unvollstaendig");
    EXPECT_EQ (probe (whole + "OggS" + std::string (30, '\x01')).text, "Ogg: Seite ungueltig");
    EXPECT_EQ (probe (whole + "xyz").text, "Ogg: Seite ungueltig");
    // A granule position with all bits set means that no packet ends on the page, so it gives no
    // length; a last position of 0 is refused as well.
    EXPECT_EQ (probe (vorbisStream (1, 44100, ~0ull)).text, "Ogg: letzte Vorbis-Granulposition fehlt");
    EXPECT_EQ (probe (vorbisStream (1, 44100, 0)).text, "Ogg: letzte Vorbis-Granulposition fehlt");

    EXPECT_EQ (probe (oggPage (0x02, 0, 1, "\x01vorbis" + std::string (3, '\0'))).text, "Ogg: kein Vorbis-Kopf");
    EXPECT_EQ (probe (oggPage (0x02, 0, 1, vorbisIdentification (0, 44100))).text,
               "Ogg: Kanaele oder Abtastrate fehlen");
    std::string version = whole;
    // Byte 4, right after "OggS", is the page version; here it is changed in the very first page.
    version[4] = 1;
    EXPECT_EQ (probe (version).text, "Ogg: unbekannte Seitenfassung");
}

// The arguments are bytes read, file length and the end of the wanted bytes. The file length is
// tested first: 30 lies beyond 20, so need stays 0, as no further reading could help.
TEST (AudioLengthProbe, RequireHeaderBytes)
{
    std::uint64_t need = 0;
    EXPECT_EQ (requireHeaderBytes (10, 20, 30, need), "Audio: Kopf reicht ueber das Dateiende");
    EXPECT_EQ (need, 0u);
    EXPECT_EQ (requireHeaderBytes (10, 20, 15, need), "Audio: weiterer Dateianfang noetig");
    EXPECT_EQ (need, 15u);
    EXPECT_EQ (requireHeaderBytes (20, 20, 15, need), "");
}
