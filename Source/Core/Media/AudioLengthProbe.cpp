/*
 * Finds the length, channels and rate of FLAC, Ogg Vorbis and MP3 data from header fields and page
 * or frame boundaries. probeAudioLength picks the reader by the first four bytes and treats
 * whatever is neither FLAC nor Ogg as MP3. The readers check the bytes they are about to use; a
 * prefix that is too short ends in a request through needBytes, and the next call starts again
 * from the beginning. Ogg files, and MP3 files without a Xing or Info tag, must be available to
 * the end, since their length is found by walking there.
 */
#include "Core/Media/AudioLengthProbe.h"

#include "Core/Formats/ByteCursor.h"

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

    int versionBits() const { return (int) ((word >> 19) & 3); }
    int layerBits() const { return (int) ((word >> 17) & 3); }
    int rateIndex() const { return (int) ((word >> 10) & 3); }
    int bitRateIndex() const { return (int) ((word >> 12) & 15); }
    bool padded() const { return ((word >> 9) & 1) != 0; }
    bool hasCrc() const { return ((word >> 16) & 1) == 0; }
    bool mono() const { return ((word >> 6) & 3) == 3; }
    bool mpeg1() const { return versionBits() == 3; }

    std::uint32_t sampleRate() const
    {
        // Version bits 3 keep the table rate, 2 halve it and 0 quarter it: index 0 gives 44100,
        // 22050 or 11025 Hz. Index 3 lies outside the table, so callers rule it out before they
        // ask for the rate or the length.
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
        // The coefficient is the samples per frame divided by 8 bits, times 1000 because the
        // tables are in kbit/s: 1152 / 8 * 1000 = 144000. At 128 kbit/s and 44100 Hz the division
        // gives 417 bytes, or 418 with padding. It must truncate, or the next frame would be
        // looked for in the wrong place.
        const std::uint64_t coefficient = mpeg1() ? 144000 : 72000;
        return coefficient * bitRate / sampleRate() + (padded() ? 1 : 0);
    }

    /** Sync, a known version, Layer III and a known sample rate. */
    bool isLayer3() const
    {
        // Layer bits 1 mean Layer III; version bits 1 and rate index 3 are reserved. The word
        // 0xFFFB9000 passes with version bits 3, layer bits 1 and rate index 0.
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
    header.bitsPerSample = 0;
}

std::uint64_t lacingSum (const std::uint8_t* table, std::size_t count)
{
    // The lacing values of an Ogg page add up to its body length, at most 255 * 255 = 65025 bytes.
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
VorbisIdentification identificationOf (ByteCursor body)
{
    VorbisIdentification id;
    // The skip covers 1 + 6 + 4 bytes, so the channel count is byte 11 and the rate bytes 12 to
    // 15; hence the 16 bytes a caller must provide.
    body.skip (11); // packet type, "vorbis", version
    id.channels = body.u8();
    id.sampleRate = body.u32le();
    return id;
}

bool startsVorbisHeader (ByteCursor body)
{
    // Needs seven bytes. The type byte has to be read first, because the cursor then stands on the
    // text.
    return body.u8() == 1 && body.text (6) == "vorbis";
}
} // namespace

std::string requireHeaderBytes (std::uint64_t bytesRead, std::uint64_t fileLength, std::uint64_t n,
                                std::uint64_t& needBytes)
{
    // The file length comes first: a need beyond the end is a final refusal and leaves needBytes
    // alone. With 100 bytes read of a 5000-byte file, n = 200 asks for 200, while n = 6000 is
    // refused.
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
    auto block = bytes.cursor (4, 4);
    const auto blockType = block.u8();
    const auto blockLength = block.u24be();
    // The top bit of the type byte only marks the last metadata block, so both 0x00 and 0x80 are
    // accepted as STREAMINFO.
    if ((blockType & 0x7F) != 0 || blockLength != 34)
        return "FLAC: STREAMINFO fehlt oder hat falsche Laenge";

    if (auto text = require (bytes, 42, needBytes); ! text.empty())
        return text;
    auto info = bytes.cursor (8, 34);
    // Rate (20 bits), channels - 1 (3), bits - 1 (5) and total samples (36) share bytes 10 to 17.
    info.skip (10);
    // For example, 0x0AC442F0000AC440 splits into rate 44100, channel field 1 (two channels), bits
    // field 15 (16 bits) and 705600 frames, which is 16 seconds.
    const auto packed = info.u64be();
    const auto rate = (std::uint32_t) (packed >> 44);
    const int channels = (int) ((packed >> 41) & 7) + 1;
    const int bits = (int) ((packed >> 36) & 0x1F) + 1;
    const std::uint64_t total = packed & 0xFFFFFFFFFull;
    // FLAC uses a total of 0 for an unknown length.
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

std::string countMp3Frames (HeaderBytes& bytes, std::uint64_t firstFrame, AudioHeader& header, std::uint64_t& needBytes)
{
    const auto fileLength = bytes.fileLength();
    // A walk over a mere prefix would count too few frames, so the whole file is asked for before
    // counting starts.
    if (bytes.available() < fileLength)
    {
        needBytes = fileLength;
        return moreBytesText;
    }

    Mp3Frame first{bytes.u32be (firstFrame)};
    std::uint64_t pos = firstFrame;
    std::uint64_t count = 0;
    // The caller has checked that four bytes follow firstFrame, and each step is tested against
    // the rest of the file, so pos cannot pass the end and the unsigned subtraction cannot wrap.
    while (fileLength - pos >= 4)
    {
        const Mp3Frame frame{bytes.u32be (pos)};
        // Version, layer and rate must match the first frame because the result is the count times
        // one samples-per-frame value; the bit rate may vary. The rate index is compared before
        // length is called, which keeps index 3 out of the rate table.
        if ((frame.word & 0xFFE00000u) != 0xFFE00000u || frame.versionBits() != first.versionBits() ||
            frame.layerBits() != 1 || frame.rateIndex() != first.rateIndex() || frame.length() == 0)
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

    // The count stands only if the walk reached the exact end or a 128-byte ID3v1 tag. Two stray
    // bytes behind the last frame are enough to refuse it.
    const bool atEnd = pos == fileLength;
    const bool id3v1 = fileLength - pos == 128 && bytes.cursor (pos, 3).startsWith ("TAG");
    if (count == 0 || ! (atEnd || id3v1))
        return "MP3: Laenge ohne Xing-Kopf nicht belegt";

    fillMp3Header (header, first, (std::int64_t) (count * first.samplesPerFrame()));
    return {};
}

std::string readMp3Length (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes)
{
    const auto fileLength = bytes.fileLength();
    std::uint64_t j = 0;
    if (fileLength >= 3 && bytes.has (3) && bytes.cursor (0, 3).startsWith ("ID3"))
    {
        if (auto text = require (bytes, 10, needBytes); ! text.empty())
            return text;
        auto tag = bytes.cursor (0, 10);
        tag.skip (5); // "ID3", version
        const auto flags = tag.u8();
        // Seven bits in each of four bytes.
        const std::uint64_t size = tag.u32be();
        if ((size & 0x80808080u) != 0)
            return "MP3: ID3-Laenge ungueltig";
        // Size bytes 00 00 02 01 give 2 * 128 + 1 = 257, and with the 10-byte tag header the first
        // frame is expected at 267. Flag 0x10 announces a footer of another 10 bytes.
        j = (((size >> 24) & 0x7F) << 21 | ((size >> 16) & 0x7F) << 14 | ((size >> 8) & 0x7F) << 7 | (size & 0x7F))
            + 10;
        if ((flags & 0x10) != 0)
            j += 10;
    }

    if (auto text = require (bytes, j + 4, needBytes); ! text.empty())
        return text;
    const Mp3Frame first{bytes.u32be (j)};
    if (! first.isLayer3())
        return "MP3: kein unterstuetzter Layer-III-Rahmen";

    const auto frameLength = first.length();
    // A free-format frame has length 0 and is refused here as well.
    if (frameLength < 4 || fileLength - j < frameLength)
        return badFirstFrame;
    const auto frameEnd = j + frameLength;

    // The Xing or Info tag follows the 4-byte frame header, an optional 2-byte CRC and the side
    // information. An MPEG-1 stereo frame without CRC at the start of the file puts it at 4 + 32 =
    // 36.
    std::uint64_t x = j + 4 + (first.hasCrc() ? 2 : 0);
    x += first.mpeg1() ? (first.mono() ? 17 : 32) : (first.mono() ? 9 : 17);
    // frameEnd lies within the file, so once a field is known to end before it, the following
    // require can only ask for bytes and not report the end of the file.
    if (x + 8 > frameEnd)
        return badFirstFrame;

    if (auto text = require (bytes, x + 8, needBytes); ! text.empty())
        return text;
    if (! bytes.matches (x, "Xing") && ! bytes.matches (x, "Info"))
        return countMp3Frames (bytes, j, header, needBytes);

    // The flags are a big-endian word at x + 4, and the bits used here sit in its last byte.
    const auto flags = bytes.u8 (x + 7);
    if ((flags & 1) == 0)
        return "MP3: Laenge ohne Xing-Rahmenzahl nicht belegt";

    if (x + 12 > frameEnd)
        return badFirstFrame;
    if (auto text = require (bytes, x + 12, needBytes); ! text.empty())
        return text;
    const std::uint64_t frameCount = bytes.u32be (x + 8);

    // The optional byte count, seek table and quality value stand between the frame count and the
    // encoder's part. With all of them present l is x + 120.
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

    auto lame = bytes.cursor (l, 24);
    const auto encoder = lame.fourCC();
    if (encoder != "LAME" && encoder != "Lavc")
        return "MP3: Laenge ohne LAME-Angabe nicht belegt";

    // Encoder delay and padding: twelve bits each in bytes 21 to 23.
    lame.skip (17);
    const auto delayAndPad = lame.u24be();
    const std::int64_t delay = delayAndPad >> 12;
    const std::int64_t pad = delayAndPad & 0xFFF;
    const std::int64_t length = (std::int64_t) (frameCount * first.samplesPerFrame()) - delay - pad;
    if (length <= 0)
        return "MP3: Framezahl nach Vorlauf und Nachlauf ungueltig";

    fillMp3Header (header, first, length);
    return {};
}

std::string readOggVorbisLength (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes)
{
    if (auto text = require (bytes, 27, needBytes); ! text.empty())
        return text;
    if (bytes.u8 (4) != 0)
        return "Ogg: unbekannte Seitenfassung";

    // The page is asked for in three steps because each size comes from the one before: the fixed
    // 27 bytes give the segment count, the table gives the body length.
    const std::uint64_t segments = bytes.u8 (26);
    if (auto text = require (bytes, 27 + segments, needBytes); ! text.empty())
        return text;
    const auto firstBody = lacingSum (bytes.at (27, (std::size_t) segments), (std::size_t) segments);
    if (auto text = require (bytes, 27 + segments + firstBody, needBytes); ! text.empty())
        return text;

    if (firstBody < 16 || ! startsVorbisHeader (bytes.cursor (27 + segments, 16)))
        return "Ogg: kein Vorbis-Kopf";
    const auto first = identificationOf (bytes.cursor (27 + segments, 16));
    if (first.channels == 0 || first.sampleRate == 0)
        return "Ogg: Kanaele oder Abtastrate fehlen";

    const auto fileLength = bytes.fileLength();
    // The length is in the granule position of the last page, so the walk needs the file to its
    // end.
    if (bytes.available() < fileLength)
    {
        needBytes = fileLength;
        return "Ogg: letzte Seite fuer Laenge noetig";
    }

    constexpr const char* several = "Ogg: mehrere Vorbis-Stroeme, Laenge nicht belegt";
    constexpr const char* noGranule = "Ogg: letzte Vorbis-Granulposition fehlt";
    constexpr std::int64_t maxTotal = std::numeric_limits<std::int64_t>::max();

    // State of the walk: current is the serial number of the Vorbis stream being read, granule its
    // latest position and ended whether its last page was seen. finished and total hold the
    // serials and frames of the streams before it.
    std::uint32_t current = bytes.u32le (14);
    std::vector<std::uint32_t> finished;
    std::int64_t total = 0;
    std::optional<std::int64_t> granule;
    bool ended = false;

    // Comparing with maxTotal - total keeps the later addition from overflowing. A missing, zero
    // or negative position is refused too.
    const auto granuleFits = [&] { return granule.has_value() && *granule > 0 && *granule <= maxTotal - total; };

    // Starts again at the first page, so that it passes through the same rules as the others.
    std::uint64_t pos = 0;
    while (fileLength - pos >= 27)
    {
        auto page = bytes.cursor (pos, 27);
        const auto capture = page.fourCC();
        const auto version = page.u8();
        if (capture != "OggS" || version != 0)
            break;
        const auto headerType = page.u8();
        const std::uint64_t granuleField = page.u64le();
        const std::uint32_t serial = page.u32le();
        page.skip (8); // sequence number, checksum
        const std::uint64_t s = page.u8();

        // The lengths are compared with what is left of the file, and the loop guarantees at least
        // 27 bytes, so no subtraction wraps.
        if (fileLength - pos - 27 < s)
            return "Ogg: Segmenttabelle unvollstaendig";
        const auto body = lacingSum (bytes.at (pos + 27, (std::size_t) s), (std::size_t) s);
        if (fileLength - pos - 27 - s < body)
            return "Ogg: Seite unvollstaendig";
        const auto bodyStart = pos + 27 + s;

        // Pages of other streams are passed over unless they return to a finished stream or begin
        // a new Vorbis one. A new one may only follow the end of the current stream, as one
        // running alongside would leave the length ambiguous.
        if (serial != current)
        {
            if (std::find (finished.begin(), finished.end(), serial) != finished.end())
                return several;
            const bool beginsStream = (headerType & 0x02) != 0;
            const auto probe = (std::size_t) std::min<std::uint64_t> (body, 16);
            const bool vorbis = beginsStream && body > 6 && startsVorbisHeader (bytes.cursor (bodyStart, probe));
            if (vorbis)
            {
                if (! ended || body < 16)
                    return several;
                const auto next = identificationOf (bytes.cursor (bodyStart, 16));
                // The header has room for one channel count and one rate, so chained streams must
                // agree on both.
                if (next.channels != first.channels || next.sampleRate != first.sampleRate)
                    return several;
                if (! granuleFits())
                    return noGranule;
                finished.push_back (current);
                // A stream ending at 44100 followed by one ending at 88200 gives 132300 frames in
                // all.
                total += *granule;
                current = serial;
                granule.reset();
                ended = false;
            }
        }
        else
        {
            // A granule field of all ones means that no packet ends on this page, so the earlier
            // position is kept.
            if (granuleField != ~std::uint64_t (0))
                granule = (std::int64_t) granuleField;
            if ((headerType & 0x04) != 0)
                ended = true;
        }

        pos = bodyStart + body;
        // Success needs a page that ends exactly at the file end; trailing bytes lead to the
        // refusal below the loop.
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
    // A null pointer counts as zero bytes read, so a file of four bytes or more gets a request for
    // 4 and nothing is read through the pointer.
    HeaderBytes view (bytes, bytes == nullptr ? 0 : bytesRead, fileLength);
    if (! view.has (4))
        return requireHeaderBytes (view.available(), fileLength, 4, needBytes);
    return probeAudioLength (view, header, needBytes);
}

} // namespace sarnik
