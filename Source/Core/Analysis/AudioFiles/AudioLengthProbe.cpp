/*
 * Finds the length, channels and sample rate of FLAC, MP3 and Ogg Vorbis data without decoding it.
 * probeAudioLength picks the reader by the first four bytes, with MP3 as the fallback. The readers
 * ask for bytes step by step; when too few are at hand they set needBytes and return a text, and
 * the caller starts again with at least that many. Ogg, and MP3 without a Xing or Info block, need
 * the whole file. The header is filled just before success, so a failure leaves it as it was.
 */
#include "Core/Analysis/AudioFiles/AudioLengthProbe.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace sarnik
{
namespace
{
constexpr const char* moreBytesText = "Audio: weiterer Dateianfang noetig";
constexpr const char* badFirstFrame = "MP3: erster Rahmen ungueltig";

std::string require (HeaderBytes& bytes, std::uint64_t n, std::uint64_t& needBytes)
{
    return requireHeaderBytes (bytes.available(), bytes.fileLength(), n, needBytes);
}

/** The facts of one MPEG audio frame header word. */
struct Mp3Frame
{
    std::uint32_t word = 0;

    // 3 is MPEG-1, 2 is MPEG-2, 0 is MPEG-2.5 and 1 is reserved.
    int versionBits() const { return (int) ((word >> 19) & 3); }
    int layerBits() const { return (int) ((word >> 17) & 3); }
    int rateIndex() const { return (int) ((word >> 10) & 3); }
    int bitRateIndex() const { return (int) ((word >> 12) & 15); }
    bool padded() const { return ((word >> 9) & 1) != 0; }
    // The bit is inverted: 0 means that a two-byte checksum follows the header word.
    bool hasCrc() const { return ((word >> 16) & 1) == 0; }
    bool mono() const { return ((word >> 6) & 3) == 3; }
    bool mpeg1() const { return versionBits() == 3; }

    // A rate index of 3 would read past the table, so callers must rule it out first. Index 0 with
    // version bits 2 gives 44100 / 2 = 22050.
    std::uint32_t sampleRate() const
    {
        static const std::uint32_t rates[3] = {44100, 48000, 32000};
        const int divisor = versionBits() == 3 ? 1 : (versionBits() == 2 ? 2 : 4);
        return rates[rateIndex()] / (std::uint32_t) divisor;
    }

    std::uint32_t samplesPerFrame() const { return mpeg1() ? 1152 : 576; }

    /** Bytes of the frame; 0 for a free-format or bad bit-rate index. */
    std::uint64_t length() const
    {
        static const std::uint32_t mpeg1Rates[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
        static const std::uint32_t mpeg2Rates[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
        const int index = bitRateIndex();
        if (index == 0 || index == 15)
            return 0;
        const std::uint64_t bitRate = mpeg1() ? mpeg1Rates[index] : mpeg2Rates[index];
        // This is the samples per frame divided by 8 bits and multiplied by 1000 for kbit: 1152 /
        // 8 * 1000 = 144000. At 128 kbit/s and 44100 Hz a frame has 18432000 / 44100 = 417 bytes,
        // or 418 when padded.
        const std::uint64_t coefficient = mpeg1() ? 144000 : 72000;
        return coefficient * bitRate / sampleRate() + (padded() ? 1 : 0);
    }

    /** Sync, a known version, Layer III and a known sample rate. */
    bool isLayer3() const
    {
        return (word & 0xFFE00000u) == 0xFFE00000u && versionBits() != 1 && layerBits() == 1 && rateIndex() != 3;
    }
};

void fillMp3Header (AudioHeader& header, const Mp3Frame& first, std::int64_t frames)
{
    header.container = "mp3";
    header.coding = "mp3";
    header.frames = frames;
    header.channels = first.mono() ? 1 : 2;
    header.sampleRate = first.sampleRate();
    // 0 because MP3 has no fixed sample width.
    header.bitsPerSample = 0;
}

// The length of an Ogg page body is the sum of its segment table, at most 255 * 255 = 65025 bytes.
std::uint64_t lacingSum (const std::uint8_t* table, std::size_t count)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += table[i];
    return sum;
}

struct VorbisIdentification
{
    int channels = 0;
    std::uint32_t sampleRate = 0;
};

/** Reads channels and rate from the first 16 body bytes of an identification page. */
VorbisIdentification identificationOf (const std::uint8_t* body)
{
    VorbisIdentification id;
    // Bytes 0 to 6 hold the packet type and "vorbis", 7 to 10 the version; then come the channel
    // count and the little-endian rate.
    id.channels = body[11];
    id.sampleRate = (std::uint32_t) body[12] | ((std::uint32_t) body[13] << 8) | ((std::uint32_t) body[14] << 16) |
                    ((std::uint32_t) body[15] << 24);
    return id;
}

// Needs at least 7 readable bytes at body.
bool startsVorbisHeader (const std::uint8_t* body)
{
    return body[0] == 1 && std::memcmp (body + 1, "vorbis", 6) == 0;
}
} // namespace

std::string requireHeaderBytes (std::uint64_t bytesRead, std::uint64_t fileLength, std::uint64_t n,
                                std::uint64_t& needBytes)
{
    // Checked first so that the caller is not asked for bytes the file doesn't have. For n = 42, a
    // file of 30 bytes fails for good, while one of 1000 bytes with 8 read sets needBytes to 42.
    if (fileLength < n)
        return "Audio: Kopf reicht ueber das Dateiende";
    if (bytesRead < n)
    {
        needBytes = n;
        return moreBytesText;
    }
    return {};
}

std::string readFlacLength (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes)
{
    if (auto text = require (bytes, 8, needBytes); ! text.empty())
        return text;
    const auto* block = bytes.at (4, 4);
    const std::uint32_t blockLength = ((std::uint32_t) block[1] << 16) | ((std::uint32_t) block[2] << 8) | block[3];
    // The top bit of the first byte only marks the last metadata block and is masked off; type 0
    // is STREAMINFO.
    if ((block[0] & 0x7F) != 0 || blockLength != 34)
        return "FLAC: STREAMINFO fehlt oder hat falsche Laenge";

    if (auto text = require (bytes, 42, needBytes); ! text.empty())
        return text;
    const auto* info = bytes.at (8, 34);
    // Offsets within STREAMINFO: rate, channels, bits and total samples share bytes 10 to 17.
    const std::uint32_t rate = ((std::uint32_t) info[10] << 12) | ((std::uint32_t) info[11] << 4) | (info[12] >> 4);
    // Channels and bits are stored minus one, the bits across two bytes. Bytes 10 to 13 of 0A C4
    // 42 F0 give rate 0xAC44 = 44100, 1 + 1 = 2 channels and 15 + 1 = 16 bits.
    const int channels = ((info[12] >> 1) & 7) + 1;
    const int bits = (((info[12] & 1) << 4) | (info[13] >> 4)) + 1;
    const std::uint64_t total = ((std::uint64_t) (info[13] & 0x0F) << 32) | ((std::uint64_t) info[14] << 24) |
                                ((std::uint64_t) info[15] << 16) | ((std::uint64_t) info[16] << 8) | info[17];
    // FLAC writes a total of 0 when the encoder did not know the length.
    if (rate == 0 || total == 0)
        return "FLAC: Abtastrate oder Framezahl unbekannt";

    header.container = "flac";
    header.coding = "flac";
    header.frames = (std::int64_t) total;
    header.channels = channels;
    header.sampleRate = rate;
    header.bitsPerSample = bits;
    return {};
}

// Walks from frame to frame by their computed lengths and multiplies the count by the samples per
// frame. The caller must have checked that firstFrame holds a valid Layer III header whose frame
// fits in the file.
std::string countMp3Frames (HeaderBytes& bytes, std::uint64_t firstFrame, AudioHeader& header, std::uint64_t& needBytes)
{
    const auto fileLength = bytes.fileLength();
    // Each frame's position depends on the length of the one before, so there is no shortcut past
    // the whole file.
    if (bytes.available() < fileLength)
    {
        needBytes = fileLength;
        return moreBytesText;
    }

    Mp3Frame first{bytes.u32be (firstFrame)};
    std::uint64_t pos = firstFrame;
    std::uint64_t count = 0;
    // pos never passes fileLength, because a frame is only stepped over when it fits, so the
    // unsigned subtraction cannot wrap.
    while (fileLength - pos >= 4)
    {
        const auto* p = bytes.at (pos, 4);
        Mp3Frame frame{((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) |
                       p[3]};
        // The bit rate may change between frames, but version and sample rate may not. The rate
        // index is compared before length() is called, which keeps its table lookup in range.
        if (p[0] != 0xFF || p[1] < 0xE0 || frame.versionBits() != first.versionBits() || frame.layerBits() != 1 ||
            frame.rateIndex() != first.rateIndex() || frame.length() == 0)
            break;
        const auto length = frame.length();
        if (fileLength - pos < length)
        {
            // A cut final frame is not counted and ends the walk cleanly.
            pos = fileLength;
            break;
        }
        ++count;
        pos += length;
    }

    const bool atEnd = pos == fileLength;
    // The one thing allowed after the last frame is an ID3v1 tag, exactly 128 bytes starting with
    // "TAG". Other leftovers make the count unproven.
    const bool id3v1 = fileLength - pos == 128 && std::memcmp (bytes.at (pos, 3), "TAG", 3) == 0;
    if (count == 0 || ! (atEnd || id3v1))
        return "MP3: Laenge ohne Xing-Kopf nicht belegt";

    fillMp3Header (header, first, (std::int64_t) (count * first.samplesPerFrame()));
    return {};
}

std::string readMp3Length (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes)
{
    const auto fileLength = bytes.fileLength();
    std::uint64_t j = 0;
    if (fileLength >= 3 && bytes.has (3) && std::memcmp (bytes.at (0, 3), "ID3", 3) == 0)
    {
        if (auto text = require (bytes, 10, needBytes); ! text.empty())
            return text;
        const auto* tag = bytes.at (0, 10);
        if (((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) != 0)
            return "MP3: ID3-Laenge ungueltig";
        // The tag size has seven bits per byte, and the 10 bytes of the tag header are not
        // included: 0, 0, 2, 1 means 257, so the audio starts at 267.
        j = (((std::uint64_t) tag[6] << 21) | ((std::uint64_t) tag[7] << 14) | ((std::uint64_t) tag[8] << 7) | tag[9]) +
            10;
        // This flag announces a 10-byte footer after the tag, which the size leaves out too.
        if ((tag[5] & 0x10) != 0)
            j += 10;
    }

    if (auto text = require (bytes, j + 4, needBytes); ! text.empty())
        return text;
    const Mp3Frame first{bytes.u32be (j)};
    if (! first.isLayer3())
        return "MP3: kein unterstuetzter Layer-III-Rahmen";

    const auto frameLength = first.length();
    // A free-format frame has length 0 and is turned away here as well.
    if (frameLength < 4 || fileLength - j < frameLength)
        return badFirstFrame;
    const auto frameEnd = j + frameLength;

    std::uint64_t x = j + 4 + (first.hasCrc() ? 2 : 0);
    // The Xing block follows the side information, whose size depends on version and channels. For
    // MPEG-1 stereo without checksum it starts 4 + 32 = 36 bytes into the frame.
    x += first.mpeg1() ? (first.mono() ? 17 : 32) : (first.mono() ? 9 : 17);
    if (x + 8 > frameEnd)
        return badFirstFrame;

    if (auto text = require (bytes, x + 8, needBytes); ! text.empty())
        return text;
    if (! bytes.matches (x, "Xing") && ! bytes.matches (x, "Info"))
        return countMp3Frames (bytes, j, header, needBytes);

    // The flags are a big-endian word, so its last byte has the low bits that tell which fields
    // follow.
    const auto flags = bytes.u8 (x + 7);
    if ((flags & 1) == 0)
        return "MP3: Laenge ohne Xing-Rahmenzahl nicht belegt";

    if (x + 12 > frameEnd)
        return badFirstFrame;
    if (auto text = require (bytes, x + 12, needBytes); ! text.empty())
        return text;
    const std::uint64_t frameCount = bytes.u32be (x + 8);

    // The optional fields are skipped by their sizes: byte count 4, seek table 100, quality 4.
    // With all of them present, the encoder block starts at x + 120.
    std::uint64_t l = x + 12;
    if ((flags & 2) != 0)
        l += 4;
    if ((flags & 4) != 0)
        l += 100;
    if ((flags & 8) != 0)
        l += 4;
    if (l + 24 > frameEnd)
        return badFirstFrame;
    if (auto text = require (bytes, l + 24, needBytes); ! text.empty())
        return text;

    const auto* lame = bytes.at (l, 24);
    if (std::memcmp (lame, "LAME", 4) != 0 && std::memcmp (lame, "Lavc", 4) != 0)
        return "MP3: Laenge ohne LAME-Angabe nicht belegt";

    // Delay and padding share three bytes, 12 bits each: 24 04 50 gives 576 and 1104. With 100
    // MPEG-1 frames the length is 115200 - 576 - 1104 = 113520.
    const std::int64_t delay = 16 * (std::int64_t) lame[21] + (lame[22] >> 4);
    const std::int64_t pad = 256 * (std::int64_t) (lame[22] & 0x0F) + lame[23];
    const std::int64_t length = (std::int64_t) (frameCount * first.samplesPerFrame()) - delay - pad;
    if (length <= 0)
        return "MP3: Framezahl nach Vorlauf und Nachlauf ungueltig";

    fillMp3Header (header, first, length);
    return {};
}

// Checks the identification header on the first page, then walks all pages and adds up the last
// granule position of each chained Vorbis stream. Streams of 1000 and 500 samples, one after the
// other, give 1500.
std::string readOggVorbisLength (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes)
{
    if (auto text = require (bytes, 27, needBytes); ! text.empty())
        return text;
    if (bytes.u8 (4) != 0)
        return "Ogg: unbekannte Seitenfassung";

    const std::uint64_t segments = bytes.u8 (26);
    if (auto text = require (bytes, 27 + segments, needBytes); ! text.empty())
        return text;
    const auto firstBody = lacingSum (bytes.at (27, (std::size_t) segments), (std::size_t) segments);
    if (auto text = require (bytes, 27 + segments + firstBody, needBytes); ! text.empty())
        return text;

    // The channel count and rate end at byte 16 of the body.
    if (firstBody < 16 || ! startsVorbisHeader (bytes.at (27 + segments, 16)))
        return "Ogg: kein Vorbis-Kopf";
    const auto first = identificationOf (bytes.at (27 + segments, 16));
    if (first.channels == 0 || first.sampleRate == 0)
        return "Ogg: Kanaele oder Abtastrate fehlen";

    const auto fileLength = bytes.fileLength();
    // The length stands in the last page, so the rest of the file is needed.
    if (bytes.available() < fileLength)
    {
        needBytes = fileLength;
        return "Ogg: letzte Seite fuer Laenge noetig";
    }

    constexpr const char* several = "Ogg: mehrere Vorbis-Stroeme, Laenge nicht belegt";
    constexpr const char* noGranule = "Ogg: letzte Vorbis-Granulposition fehlt";
    constexpr std::int64_t maxTotal = std::numeric_limits<std::int64_t>::max();

    // The serial number of the stream being measured; finished holds those already added to total.
    std::uint32_t current = bytes.u32le (14);
    std::vector<std::uint32_t> finished;
    std::int64_t total = 0;
    std::optional<std::int64_t> granule;
    bool ended = false;

    // Rejects a missing, zero or negative position and one that would overflow the sum. A field
    // above the signed range turns negative and fails here too.
    const auto granuleFits = [&] { return granule.has_value() && *granule > 0 && *granule <= maxTotal - total; };

    std::uint64_t pos = 0;
    while (fileLength - pos >= 27)
    {
        const auto* page = bytes.at (pos, 27);
        if (std::memcmp (page, "OggS", 4) != 0 || page[4] != 0)
            break;
        const std::uint64_t s = page[26];
        const auto headerType = page[5];
        std::uint64_t granuleField = 0;
        for (int i = 13; i >= 6; --i)
            granuleField = (granuleField << 8) | page[i];
        const std::uint32_t serial = (std::uint32_t) page[14] | ((std::uint32_t) page[15] << 8) |
                                     ((std::uint32_t) page[16] << 16) | ((std::uint32_t) page[17] << 24);

        // Both size checks subtract from what is left of the file, so they cannot wrap, and they
        // come before the bytes are read.
        if (fileLength - pos - 27 < s)
            return "Ogg: Segmenttabelle unvollstaendig";
        const auto body = lacingSum (bytes.at (pos + 27, (std::size_t) s), (std::size_t) s);
        if (fileLength - pos - 27 - s < body)
            return "Ogg: Seite unvollstaendig";
        const auto bodyStart = pos + 27 + s;

        if (serial != current)
        {
            // A stream that was already added must not continue later, or its length would be
            // wrong.
            if (std::find (finished.begin(), finished.end(), serial) != finished.end())
                return several;
            const bool beginsStream = (headerType & 0x02) != 0;
            const auto probe = (std::size_t) std::min<std::uint64_t> (body, 16);
            // body > 6 guarantees the 7 bytes that startsVorbisHeader compares. Pages of other
            // streams that do not begin a Vorbis stream are skipped.
            const bool vorbis = beginsStream && body > 6 && startsVorbisHeader (bytes.at (bodyStart, probe));
            if (vorbis)
            {
                // A second Vorbis stream that begins before the current one has ended runs
                // alongside it, so the lengths could not simply be added.
                if (! ended || body < 16)
                    return several;
                const auto next = identificationOf (bytes.at (bodyStart, 16));
                if (next.channels != first.channels || next.sampleRate != first.sampleRate)
                    return several;
                if (! granuleFits())
                    return noGranule;
                finished.push_back (current);
                total += *granule;
                current = serial;
                granule.reset();
                ended = false;
            }
        }
        else
        {
            // All ones means that no packet ends on this page; the last known position stays
            // valid.
            if (granuleField != ~std::uint64_t (0))
                granule = (std::int64_t) granuleField;
            if ((headerType & 0x04) != 0)
                ended = true;
        }

        pos = bodyStart + body;
        // The pages must fill the file exactly; stray bytes at the end lead to the error below.
        // The last stream need not carry the end mark.
        if (pos == fileLength)
        {
            if (! granuleFits())
                return noGranule;
            header.container = "ogg";
            header.coding = "vorbis";
            header.frames = total + *granule;
            header.channels = first.channels;
            header.sampleRate = first.sampleRate;
            header.bitsPerSample = 0;
            return {};
        }
    }
    return "Ogg: Seite ungueltig";
}

std::string probeAudioLength (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes)
{
    if (bytes.matches (0, "fLaC"))
        return readFlacLength (bytes, header, needBytes);
    if (bytes.matches (0, "OggS"))
        return readOggVorbisLength (bytes, header, needBytes);
    return readMp3Length (bytes, header, needBytes);
}

std::string probeAudioLength (const std::uint8_t* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                              AudioHeader& header, std::uint64_t& needBytes)
{
    HeaderBytes view (bytes, bytes == nullptr ? 0 : bytesRead, fileLength);
    // With fewer than four bytes the signatures could not match, and the data would wrongly go to
    // the MP3 reader.
    if (! view.has (4))
        return requireHeaderBytes (view.available(), fileLength, 4, needBytes);
    return probeAudioLength (view, header, needBytes);
}

} // namespace sarnik
