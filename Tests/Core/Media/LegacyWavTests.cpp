/*
 * Checks how WAV files with old codings are recognised, laid out and turned into 16-bit PCM
 * images. A test builds a file, may ask isLegacyWav for its coding, lets parseLegacyWav fill a
 * LegacyWavLayout, and passes that layout with the same bytes to decodeLegacyWav. The layout must
 * come from a successful parse of those bytes before decoding. Ogg streams inside a WAV go through
 * isOggInWav and parseOggInWav, which yield an offset and a length instead of samples. The last
 * test compares real files with the output of sox.
 */
#include "Core/Media/LegacyWav.h"

#include "Core/Media/AudioBytes.h"
#include "Core/Media/AudioFileFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// After the 16 common bytes come the extension size, the samples per block, the pair count and the
// pairs. The extension size leaves out its own two bytes: seven pairs give 4 * 7 + 4 = 32.
std::string adpcmFmt (std::uint32_t channels, std::uint32_t blockAlign, std::uint32_t samplesPerBlock,
                      const std::vector<std::pair<std::int16_t, std::int16_t>>& coefficients)
{
    auto body = fmtBody (2, channels, 8000, 4, blockAlign, 4000) +
                le16 ((std::uint32_t) (4 * coefficients.size() + 4)) + le16 (samplesPerBlock) +
                le16 ((std::uint32_t) coefficients.size());
    for (const auto& [c1, c2] : coefficients)
        body += le16 ((std::uint16_t) c1) + le16 ((std::uint16_t) c2);
    return body;
}

std::vector<std::pair<std::int16_t, std::int16_t>> standardCoefficients()
{
    return {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
}

/** A mono MS-ADPCM block header: predictor, delta, sample 1, sample 2. */
std::string blockHeader (std::uint8_t predictor, std::int16_t delta, std::int16_t sample1, std::int16_t sample2)
{
    std::string h;
    h.push_back ((char) predictor);
    h += le16 ((std::uint16_t) delta) + le16 ((std::uint16_t) sample1) + le16 ((std::uint16_t) sample2);
    return h;
}

// Skips a fixed 44-byte header, so the image must hold at least that much: the subtraction is
// unsigned. The copy takes the bytes as they are and so expects a little-endian machine.
std::vector<std::int16_t> imageSamples (const std::vector<std::uint8_t>& image)
{
    std::vector<std::int16_t> samples ((image.size() - 44) / 2);
    std::memcpy (samples.data(), image.data() + 44, samples.size() * 2);
    return samples;
}

std::uint32_t imageU32 (const std::vector<std::uint8_t>& image, std::size_t at)
{
    // Each byte is widened to unsigned before the shift; otherwise a high byte shifted by 24 would
    // reach the sign bit of int.
    return (std::uint32_t) image[at] | ((std::uint32_t) image[at + 1] << 8) | ((std::uint32_t) image[at + 2] << 16) |
           ((std::uint32_t) image[at + 3] << 24);
}
} // namespace

TEST (LegacyWav, MuLawBecomesPcm)
{
    // 0x7F and 0xFF are the two mu-law codes for zero, 0x00 and 0x80 the two extremes. For 0x00
    // the inverted bits give exponent 7 and mantissa 15: ((15 * 8 + 132) << 7) - 132 = 32,124,
    // with a negative sign.
    std::string data (8000, '\x7F');
    data[0] = '\x00';
    data[1] = '\x80';
    data[2] = '\xFF';
    const auto file = riffFile (riffChunk ("fmt ", fmtBody (7, 1, 8000, 8)) + riffChunk ("data", data));

    EXPECT_EQ (isLegacyWav (bytesOf (file), file.size()), LegacyCoding::muLaw);
    LegacyWavLayout layout;
    ASSERT_EQ (parseLegacyWav (bytesOf (file), file.size(), layout), "");
    EXPECT_EQ (layout.kind, LegacyCoding::muLaw);
    // There is no fact chunk here; in mono, 8000 data bytes are 8000 frames.
    EXPECT_EQ (layout.frameCount, std::optional<std::uint64_t> (8000));

    // The vector starts with other content to show that decoding replaces it and does not append.
    std::vector<std::uint8_t> image{1, 2, 3};
    ASSERT_EQ (decodeLegacyWav (bytesOf (file), layout, image), "");
    ASSERT_EQ (image.size(), 16044u);
    EXPECT_EQ (std::memcmp (image.data(), "RIFF", 4), 0);
    // The RIFF size leaves out the first 8 bytes: 44 + 16,000 - 8 = 16,036.
    EXPECT_EQ (imageU32 (image, 4), 16036u);
    EXPECT_EQ (imageU32 (image, 24), 8000u);  // sample rate
    EXPECT_EQ (imageU32 (image, 28), 16000u); // byte rate
    EXPECT_EQ (image[32], 2);                 // block align
    EXPECT_EQ (image[34], 16);
    EXPECT_EQ (imageU32 (image, 40), 16000u);
    const auto samples = imageSamples (image);
    EXPECT_EQ (samples[0], -32124);
    EXPECT_EQ (samples[1], 32124);
    EXPECT_EQ (samples[2], 0);
    EXPECT_EQ (samples[3], 0);

    // Mu-law always has 8 bits per sample, so a header claiming 16 is refused at parsing, before
    // any decoding.
    const auto stereo16 = riffFile (riffChunk ("fmt ", fmtBody (7, 2, 8000, 16)) + riffChunk ("data", data));
    EXPECT_EQ (parseLegacyWav (bytesOf (stereo16), stereo16.size(), layout),
               "WAV \xC2\xB5-law: erwartet 8 Bits und ein Byte je Kanal");
}

TEST (LegacyWav, MsAdpcmDecoding)
{
    // Coefficient pair 0 is (256, 128): (-300 * 256 - 1 * 128) / 256 = -300.5 becomes -300.
    const auto fmt = adpcmFmt (1, 9, 6, {{256, 128}});
    // The two zero bytes hold four codes of 0, which add nothing to the prediction. The output
    // therefore shows the rounding of the prediction alone.
    const auto block = blockHeader (0, 16, -300, -1) + std::string (2, '\0');
    auto file = riffFile (riffChunk ("fmt ", fmt) + riffChunk ("fact", le32 (6)) + riffChunk ("data", block));
    LegacyWavLayout layout;
    ASSERT_EQ (parseLegacyWav (bytesOf (file), file.size(), layout), "");
    std::vector<std::uint8_t> image;
    ASSERT_EQ (decodeLegacyWav (bytesOf (file), layout, image), "");
    const auto samples = imageSamples (image);
    ASSERT_EQ (samples.size(), 6u);
    EXPECT_EQ (samples[0], -1);   // sample 2 of the header
    EXPECT_EQ (samples[1], -300); // sample 1 of the header
    EXPECT_EQ (samples[2], -300); // not -301
    // Both previous samples are now -300: (-300 * 256 - 300 * 128) / 256 = -450. With -301 in the
    // step before, this value would differ too.
    EXPECT_EQ (samples[3], -450);

    // A block naming a coefficient pair the fmt body lacks.
    const auto badBlock = blockHeader (7, 16, 0, 0) + std::string (2, '\0');
    file = riffFile (riffChunk ("fmt ", adpcmFmt (1, 9, 6, standardCoefficients())) + riffChunk ("fact", le32 (6)) +
                     riffChunk ("data", badBlock));
    ASSERT_EQ (parseLegacyWav (bytesOf (file), file.size(), layout), "");
    EXPECT_EQ (decodeLegacyWav (bytesOf (file), layout, image),
               "WAV MS-ADPCM: ein Block nennt einen Koeffizienten, den der fmt-Block nicht hat");

    // A last block shorter than 7 bytes is ignored; the full blocks meet the fact count.
    const auto good = blockHeader (0, 16, 10, 20) + std::string (2, '\x11');
    file = riffFile (riffChunk ("fmt ", adpcmFmt (1, 9, 6, standardCoefficients())) + riffChunk ("fact", le32 (12)) +
                     riffChunk ("data", good + good + "abc"));
    ASSERT_EQ (parseLegacyWav (bytesOf (file), file.size(), layout), "");
    // Two full blocks of 6 samples meet the fact count of 12; the three bytes left over cannot
    // even hold a block header.
    EXPECT_EQ (layout.frameCount, std::optional<std::uint64_t> (12));
    ASSERT_EQ (decodeLegacyWav (bytesOf (file), layout, image), "");
    EXPECT_EQ (imageSamples (image).size(), 12u);
}

TEST (LegacyWav, Mp3InsideAWavIsNotConverted)
{
    const auto file = riffFile (riffChunk ("fmt ", fmtBody (0x55, 2, 44100, 0, 1, 16000) + le16 (0)) +
                                riffChunk ("data", std::string (100, '\xFF')));
    EXPECT_EQ (isLegacyWav (bytesOf (file), file.size()), LegacyCoding::mp3);
    LegacyWavLayout layout;
    ASSERT_EQ (parseLegacyWav (bytesOf (file), file.size(), layout), "");
    EXPECT_EQ (layout.kind, LegacyCoding::mp3);
    // The number of frames inside the MP3 data is not known from this layout, so it stays empty
    // rather than 0.
    EXPECT_FALSE (layout.frameCount.has_value());
    std::vector<std::uint8_t> image{9};
    EXPECT_EQ (decodeLegacyWav (bytesOf (file), layout, image), "WAV: diese Kodierung wird nicht gewandelt");
    // A refused decode leaves the caller's image as it was.
    EXPECT_EQ (image, std::vector<std::uint8_t>{9});
}

TEST (LegacyWav, LayoutRefusals)
{
    LegacyWavLayout layout;
    const auto pcm = riffFile (riffChunk ("fmt ", fmtBody (1, 1, 8000, 16)) + riffChunk ("data", "abcd"));
    EXPECT_EQ (isLegacyWav (bytesOf (pcm), pcm.size()), LegacyCoding::none);
    EXPECT_EQ (parseLegacyWav (bytesOf (pcm), pcm.size(), layout), "WAV: keine alte Kodierung");

    // The quick scan finds the tag of an fmt chunk that the walk drops as cut;
    // all lookups run and the last failing one (data) names the problem.
    const auto file =
        riffFile (riffChunk ("data", "abcd") + riffChunk ("data", "abcd")) + "fmt " + le32 (1000) + le16 (2);
    EXPECT_EQ (parseLegacyWav (bytesOf (file), file.size(), layout), "WAV: data-Chunk kommt 2-mal vor");

    // An fmt header beyond the first 4,096 bytes is not found by the quick scan.
    const auto late = riffFile (riffChunk ("LIST", std::string (5000, 'x')) +
                                riffChunk ("fmt ", adpcmFmt (1, 9, 6, standardCoefficients())));
    // The limit is the length argument: the same bytes offered in full are recognised as MS-ADPCM
    // on the next line.
    EXPECT_EQ (isLegacyWav (bytesOf (late), 4096), LegacyCoding::none);
    EXPECT_EQ (isLegacyWav (bytesOf (late), late.size()), LegacyCoding::msAdpcm);

    // Only the fmt body's own bytes are read: a body of 10 bytes has no bits field
    // even where the bytes after it would give one.
    const auto body = adpcmFmt (1, 9, 6, standardCoefficients());
    LegacyWavLayout partial;
    // The check relies on channels and block size being filled in beforehand, so the test sets
    // them by hand.
    partial.channels = 1;
    partial.blockAlign = 9;
    EXPECT_EQ (checkMsAdpcmLayout (bytesOf (body), 10, 1, partial), "WAV: fmt-Block zu kurz");
    // The pair count occupies bytes 20 and 21, so a body of 21 bytes ends in the middle of it.
    EXPECT_EQ (checkMsAdpcmLayout (bytesOf (body), 21, 1, partial), "WAV MS-ADPCM: fmt-Block ohne Erweiterung");
}

TEST (LegacyWav, OggStreamInsideAWav)
{
    const auto first = oggPage (0x02, 0, 5, vorbisIdentification (2, 44100));
    const auto second = oggPage (0x04, 4410, 5, std::string (50, 'a'));
    // This page has another serial number and must not count towards the length, although it lies
    // in the same data chunk.
    const auto other = oggPage (0x02, 0, 6, "\x80theora" + std::string (30, '\0'));
    const auto file =
        riffFile (riffChunk ("fmt ", fmtBody (0x674F, 2, 44100, 0, 1, 1)) + riffChunk ("data", first + second + other));

    EXPECT_TRUE (isOggInWav (bytesOf (file), file.size()));
    std::uint64_t offset = 0, length = 0;
    ASSERT_EQ (parseOggInWav (bytesOf (file), file.size(), offset, length), "");
    // 12 + 8 + 16 + 8 = 44 is the start of the data body, where the first Ogg page begins.
    EXPECT_EQ (offset, 44u);
    EXPECT_EQ (length, first.size() + second.size());

    const auto pcm = riffFile (riffChunk ("fmt ", fmtBody (1, 1, 8000, 16)) + riffChunk ("data", "abcd"));
    EXPECT_FALSE (isOggInWav (bytesOf (pcm), pcm.size()));
    EXPECT_EQ (parseOggInWav (bytesOf (pcm), pcm.size(), offset, length), "WAV: keine Ogg-Kennung");
}

TEST (LegacyWav, RealFilesDecodeLikeSox)
{
    for (const auto* name : {"mulaw.wav", "msadpcm.wav"})
    {
        SCOPED_TRACE (name);
        SARNIK_AUDIO_FIXTURE (file, name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());

        LegacyWavLayout layout;
        ASSERT_EQ (parseLegacyWav (data, bytes.getSize(), layout), "");
        std::vector<std::uint8_t> image;
        ASSERT_EQ (decodeLegacyWav (data, layout, image), "");
        const auto ours = imageSamples (image);

        const auto reference = file.getSiblingFile (juce::String (name) + ".pcm.wav");
        // Writes the reference next to the fixture as 16-bit PCM. imageSamples skips 44 bytes here
        // too, so the comparison needs a plain header of that size in the sox output.
        ASSERT_TRUE (
            runTool ({"sox", file.getFullPathName(), "-t", "wavpcm", "-b", "16", reference.getFullPathName()}));
        juce::MemoryBlock decoded;
        ASSERT_TRUE (reference.loadFileAsData (decoded));
        const std::vector<std::uint8_t> theirsImage (static_cast<const std::uint8_t*> (decoded.getData()),
                                                     static_cast<const std::uint8_t*> (decoded.getData()) +
                                                         decoded.getSize());
        const auto theirs = imageSamples (theirsImage);
        // sox decodes every whole block; the fact chunk ends the sound earlier.
        ASSERT_EQ (ours.size(), (std::size_t) fixtureSourceFrames * 2);
        // The comparisons below walk over all of ours and read theirs at the same positions, so
        // theirs must not be shorter.
        ASSERT_GE (theirs.size(), ours.size());
        // Mu-law maps each code to one fixed value, with no prediction to round, so the whole
        // decode has to match.
        if (std::string (name) == "mulaw.wav")
        {
            EXPECT_TRUE (std::equal (ours.begin(), ours.end(), theirs.begin()));
            continue;
        }
        // sox predicts MS-ADPCM with a shift (rounding down) where the format
        // divides (rounding toward zero): the decodes agree exactly up to the
        // first negative prediction with a fraction, which differs by one.
        const auto first = std::mismatch (ours.begin(), ours.end(), theirs.begin());
        // Guards the two dereferences below; it also means that a file without any rounding
        // difference fails the test.
        ASSERT_NE (first.first, ours.end());
        EXPECT_GT (first.first - ours.begin(), 1000);
        // Rounding toward zero gives the higher value for a negative fraction: -300.5 becomes -300
        // in ours and -301 with a shift. Later samples are not compared, because each prediction
        // builds on the ones before it.
        EXPECT_EQ (*first.first - *first.second, 1);
        // Shows that the decode holds real sound; long runs of zeros could agree with sox without
        // proving anything.
        EXPECT_GT (std::count_if (ours.begin(), ours.end(), [] (std::int16_t v) { return v != 0; }), 10000);
    }
}
