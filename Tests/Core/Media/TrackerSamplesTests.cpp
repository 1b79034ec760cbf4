// The samples of tracker modules as WAV files: small modules of each form
// built here byte by byte, the fixture modules against what libopenmpt counts,
// the WAV layout, the sample paths, and damaged modules that give nothing.

#include "Core/Media/TrackerSamples.h"

#include "Core/Media/AudioBytes.h"
#include "Core/Media/ProjectMedia.h"
#include "Support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <libopenmpt/libopenmpt.hpp>

#include <gtest/gtest.h>

#include <sstream>

#include <unistd.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Fills with zeros up to the size and cuts anything longer. The builders use it both for
// fixed-width name fields and to advance a whole module to a given offset, so that offset must not
// lie before the current end.
std::string padded (std::string text, std::size_t size)
{
    text.resize (size, '\0');
    return text;
}

// Sample numbers count from 1, as in the modules and the sample paths.
std::optional<TrackerSamplePcm> pcmOf (const std::string& module, std::int32_t n)
{
    return readTrackerSamplePcm ((const std::uint8_t*) module.data(), module.size(), n);
}

/** A 31-sample MOD: sample 1 plays the bytes with the loop (in words), sample 2 is empty. */
std::string modWith (const std::string& data, int loopStartWords, int loopWords, int finetune = 0)
{
    // Layout: a 20-byte title, 31 sample headers of 30 bytes, the song length, a restart byte, 128
    // orders, the "M.K." mark, the patterns and then the sample data. No offset to the data is
    // stored, so a reader has to work it out from the number of patterns.
    std::string m = padded ("song", 20);
    m += padded ("lead", 22);
    // MOD stores lengths as big-endian counts of 16-bit words: 6 data bytes are written as 3. The
    // data should have an even length, or its last byte is not counted.
    putBe (m, data.size() / 2, 2);
    m.push_back ((char) finetune);
    m.push_back (64);
    putBe (m, (std::uint64_t) loopStartWords, 2);
    putBe (m, (std::uint64_t) loopWords, 2);
    for (int i = 1; i < 31; ++i)
        m += std::string (30, '\0');
    // A song length of 1 makes only the first order count. All orders are 0, so exactly one
    // pattern follows: 64 rows of 4 channels with 4 bytes per note, 1024 bytes in all.
    m.push_back (1);
    m.push_back (0);
    m += std::string (128, '\0');
    m += "M.K.";
    m += std::string (64 * 4 * 4, '\0');
    return m + data;
}

/** An S3M with one sample instrument at paragraph 7 and its data at paragraph 12. */
std::string s3mWith (const std::string& data, std::uint32_t frames, int flags, bool unsignedData, std::uint32_t rate)
{
    std::string m = padded ("song", 28);
    m.push_back (0x1A);
    m.push_back (16);
    m += std::string (2, '\0');
    // The counts are orders 0, instruments 1 and patterns 0, then the flags and the tracker
    // version. The last word gives the sample format, 1 for signed and 2 for unsigned data. With
    // no orders, the instrument pointer stands directly at 0x60.
    m += le16 (0) + le16 (1) + le16 (0) + le16 (0) + le16 (0x1320) + le16 (unsignedData ? 2 : 1);
    m += "SCRM";
    m = padded (m, 0x60);
    m += le16 (7);
    m = padded (m, 7 * 16);
    // Pointers count in paragraphs of 16 bytes. The header starts at 7 * 16 = 0x70 and is 0x50
    // bytes long, so it ends exactly at paragraph 12, 0xC0, where the data begins.
    std::string header;
    header.push_back (1);
    header += padded ("a.raw", 12);
    header.push_back (0);
    header += le16 (12);
    header += le32 (frames) + le32 (2) + le32 (frames);
    header.push_back (64);
    header.push_back (0);
    header.push_back (0);
    // The flag bits are 1 for a loop, 2 for stereo and 4 for 16-bit samples.
    header.push_back ((char) flags);
    header += le32 (rate);
    header = padded (header, 0x30) + padded ("name", 28) + "SCRS";
    m += header;
    m = padded (m, 12 * 16);
    return m + data;
}

/** An XM with one instrument of one sample, its data delta coded. */
std::string xmWith (const std::string& deltas, int type, int relativeNote, int finetune)
{
    std::string m = "Extended Module: " + padded ("song", 20);
    m.push_back (0x1A);
    m += padded ("tracker", 20) + le16 (0x0104);
    // The header size counts its own four bytes: 4 + 8 * 2 = 20, which leaves no order table.
    // There are no patterns either, so the only instrument follows at once.
    m += le32 (20) + le16 (1) + le16 (0) + le16 (1) + le16 (0) + le16 (1) + le16 (0) + le16 (6) + le16 (125);
    // The instrument header is 33 bytes: 4 for the size, 22 for the name, 1 for the type, 2 for
    // the sample count and 4 for the size of a sample header, which is 40. The sample data follows
    // directly after that sample header.
    m += le32 (33 + 0) + padded ("inst", 22);
    m.push_back (0);
    m += le16 (1) + le32 (40);
    m += le32 ((std::uint32_t) deltas.size()) + le32 (0) + le32 (0);
    m.push_back (64);
    m.push_back ((char) finetune);
    // Bit 0x10 of the type marks 16-bit samples. The length above is in bytes, not in frames.
    m.push_back ((char) type);
    m.push_back ((char) 128);
    m.push_back ((char) relativeNote);
    m.push_back (0);
    m += padded ("smp", 22);
    return m + deltas;
}

/** An IT with one sample header; `flags` as the file stores them. */
std::string itWith (const std::string& data, std::uint32_t frames, int flags, bool signedData, std::uint32_t rate)
{
    std::string m = "IMPM" + padded ("song", 26);
    m += le16 (0) + le16 (0) + le16 (0) + le16 (1) + le16 (0);
    m = padded (m, 0xC0);
    // With no orders and no instruments, the table of sample pointers starts at 0xC0. Its single
    // entry points just behind itself, to 0xC4.
    m += le32 (0xC4);
    std::string header = "IMPS" + padded ("a", 12);
    header.push_back (0);
    header.push_back (64);
    // The flag bits are 1 for data present, 2 for 16-bit, 4 for stereo, 8 for compressed and 0x10
    // for a loop.
    header.push_back ((char) flags);
    header.push_back (64);
    header += padded ("name", 26);
    header.push_back (signedData ? 1 : 0);
    header.push_back (32);
    header += le32 (frames) + le32 (1) + le32 (3) + le32 (rate) + le32 (0) + le32 (0);
    // The header is 0x50 bytes long, so the data starts at 0xC4 + 0x50 = 0x114. Unlike in the S3M,
    // this pointer is a plain byte offset.
    header += le32 (0xC4 + 0x50);
    m += padded (header, 0x50);
    return m + data;
}

/** One block of IT-compressed data: its length, then each value in its width, lowest bit first. */
std::string itBlock (const std::vector<std::pair<std::uint32_t, int>>& values)
{
    std::string bytes;
    int bit = 0;
    for (const auto& [value, width] : values)
        for (int i = 0; i < width; ++i, bit = (bit + 1) % 8)
        {
            // A new byte is opened only when a bit needs it, so the unused high bits of the last
            // byte stay zero. Five values of 9, 9, 9, 4 and 4 bits make 35 bits and take 5 bytes.
            if (bit == 0)
                bytes += '\0';
            bytes.back() = (char) (bytes.back() | (((value >> i) & 1) << bit));
        }
    return le16 ((std::uint32_t) bytes.size()) + bytes;
}

/** An IT whose one sample is stored compressed, in the 2.15 form when twice. */
std::string compressedItWith (const std::string& blocks, std::uint32_t frames, int flags, bool twice)
{
    auto m = itWith (blocks, frames, 1 | 8 | flags, true, 8363);
    // Offset 0x2E in the sample header holds the conversion flags: 1 means signed and 4 means that
    // the values are deltas of deltas, the 2.15 form.
    m[0xC4 + 0x2E] = (char) (twice ? 1 | 4 : 1);
    return m;
}

std::vector<std::uint8_t> byteList (const std::string& text)
{
    return std::vector<std::uint8_t> (text.begin(), text.end());
}

std::uint32_t le32At (const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // The top byte is widened to unsigned first, because a byte from 0x80 up would otherwise be
    // shifted into the sign bit of an int. The caller must make sure that four bytes exist at the
    // position.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | ((std::uint32_t) bytes[at + 3] << 24);
}
} // namespace

TEST (TrackerSamples, samplePathsNameTheirNumber)
{
    // The prefix is matched by case, the number must be at least 1 and a space must follow the
    // digits; an ending in .wav is not needed. 2147483648 is one more than a signed 32-bit number
    // holds and must be refused rather than wrap.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"sample/07 Bass.wav", 7}, {"sample/012 a b.wav", 12}, {"sample/1 x", 1},
        {"sample/0 x.wav", std::nullopt}, {"sample/-3 x.wav", std::nullopt}, {"sample/12x.wav", std::nullopt},
        {"sample/ 1.wav", std::nullopt}, {"Sample/01 a.wav", std::nullopt}, {"sample/2147483648 a", std::nullopt},
        {"sample/12", std::nullopt}, {"audio/2 a", std::nullopt},
    };
    for (const auto& [path, number] : cases)
        EXPECT_EQ (parseEmbeddedSamplePath (path), number) << path;
}

TEST (TrackerSamples, eachFormStoresItsPcmItsOwnWay)
{
    // MOD: signed bytes, loop in words, the rate from the fine tune.
    const std::string modData = {0x00, 0x7F, (char) 0x80, (char) 0xFF, 0x10, 0x20};
    const auto mod = pcmOf (modWith (modData, 1, 2), 1);
    ASSERT_TRUE (mod.has_value());
    EXPECT_EQ (mod->frames, 6u);
    EXPECT_EQ (mod->pcm, byteList (modData));
    EXPECT_EQ (mod->sampleRate, 8363);
    EXPECT_TRUE (mod->hasLoop);
    // Words become frames: the start is 1 * 2 = 2 and the end is (1 + 2) * 2 = 6. The end is
    // exclusive, so it may equal the frame count.
    EXPECT_EQ (mod->loopStart, 2u);
    EXPECT_EQ (mod->loopEnd, 6u);
    EXPECT_EQ (pcmOf (modWith (modData, 0, 1), 1)->hasLoop, false) << "a loop of one word is no loop";
    // The fine tune is a signed nibble in eighths of a semitone, so 0x0F is -1 and the rate is
    // 8363 * 2^(-1/96), rounded to 8303.
    EXPECT_EQ (pcmOf (modWith (modData, 0, 1, 0x0F), 1)->sampleRate, 8303) << "fine tune -1";
    EXPECT_FALSE (pcmOf (modWith (modData, 0, 1), 2).has_value()) << "an empty sample";
    // A MOD of this form has 31 samples, so 32 lies past the last header.
    EXPECT_FALSE (pcmOf (modWith (modData, 0, 1), 32).has_value());

    // S3M: unsigned 16-bit stereo, channels one after the other.
    const std::string s3mData = le16 (0x8000) + le16 (0x8001) + le16 (0x0000) + le16 (0xFFFF);
    const auto s3m = pcmOf (s3mWith (s3mData, 2, 1 | 2 | 4, true, 22050), 1);
    ASSERT_TRUE (s3m.has_value());
    EXPECT_EQ (s3m->channels, 2);
    EXPECT_EQ (s3m->bits, 16);
    EXPECT_EQ (s3m->sampleRate, 22050);
    // Subtracting 0x8000 makes the values signed: left 0 and 1, right 0x8000 and 0x7FFF. The
    // channels are then interleaved frame by frame, as a WAV needs them.
    EXPECT_EQ (s3m->pcm, byteList (le16 (0x0000) + le16 (0x8000) + le16 (0x0001) + le16 (0x7FFF)));
    EXPECT_EQ (pcmOf (s3mWith (s3mData, 2, 4, true, 0), 1)->sampleRate, 0) << "no stored rate";

    // XM: deltas, the rate from the relative note and the fine tune.
    const std::string deltas = {0x10, 0x10, (char) 0xE0, 0x05};
    const auto xm = pcmOf (xmWith (deltas, 0, 12, 0), 1);
    ASSERT_TRUE (xm.has_value());
    EXPECT_EQ (xm->pcm, byteList (std::string {0x10, 0x20, 0x00, 0x05}));
    // Twelve semitones up is one octave, so the rate doubles from 8363 to 16726.
    EXPECT_EQ (xm->sampleRate, 16726);
    const auto xm16 = pcmOf (xmWith (le16 (100) + le16 (0xFFFF), 0x10, 0, 0), 1);
    ASSERT_TRUE (xm16.has_value());
    // The 16-bit deltas add up modulo 65536: 100, then 100 + 0xFFFF, which wraps to 99.
    EXPECT_EQ (xm16->pcm, byteList (le16 (100) + le16 (99)));

    // IT: unsigned unless marked signed.
    const auto it = pcmOf (itWith (std::string ("\x80\x81\x7F\x00", 4), 4, 1 | 0x10, false, 44100), 1);
    ASSERT_TRUE (it.has_value());
    // Unsigned bytes become signed by moving them down by 0x80: 0x80 gives 0, 0x81 gives 1, 0x7F
    // gives 0xFF and 0x00 gives 0x80.
    EXPECT_EQ (it->pcm, byteList (std::string {0x00, 0x01, (char) 0xFF, (char) 0x80}));
    EXPECT_TRUE (it->hasLoop);
    EXPECT_EQ (it->loopEnd, 3u);
    EXPECT_FALSE (pcmOf (itWith (std::string ("\x80\x81\x7F\x00", 4), 4, 0, false, 44100), 1).has_value()) << "a header without data";
}

TEST (TrackerSamples, compressedItSamplesDecodeInEachForm)
{
    // 8-bit: deltas +1 and -2 at width 9, a change to width 4, then +3 and -3.
    const auto narrow = itBlock ({ { 1, 9 }, { 0xFE, 9 }, { 0x103, 9 }, { 3, 4 }, { 13, 4 } });
    // 16-bit at width 17: +1000, -3.
    const auto wide = itBlock ({ { 1000, 17 }, { 0xFFFD, 17 } });
    // Stereo: a block per channel, left +5 +1, right -4 0.
    const auto stereo = itBlock ({ { 5, 9 }, { 1, 9 } }) + itBlock ({ { 0xFC, 9 }, { 0, 9 } });
    // 16-bit 2.15, 400 deltas of +32767: the second sum passes what 32 bits hold after 363
    // of them; the sums wrap in the sample's 16 bits, as every value does.
    constexpr int steepFrames = 400;
    const auto steep = itBlock (std::vector<std::pair<std::uint32_t, int>> (steepFrames, { 0x7FFF, 17 }));
    std::string steepPcm;
    // The expected values are summed separately in unsigned 16-bit variables, where wrapping is
    // well defined. The first sums are 0x7FFF and 0xFFFE; the second sums are 0x7FFF and then
    // 0x17FFD cut to 0x7FFD.
    std::uint16_t firstSum = 0, secondSum = 0;
    for (int i = 0; i < steepFrames; ++i)
    {
        firstSum = (std::uint16_t) (firstSum + 0x7FFF);
        secondSum = (std::uint16_t) (secondSum + firstSum);
        steepPcm += le16 (secondSum);
    }
    // The first two cases share one block. Its deltas +1, -2, +3, -3 add up to 1, -1, 2, -1, and
    // adding those up again gives 1, 0, 2, 1. The stereo case decodes to left 5, 6 and right -4,
    // -4 before interleaving.
    const struct
    {
        const char* name;
        std::string module;
        std::string pcm;
    } cases[] = {
        { "8-bit 2.14", compressedItWith (narrow, 4, 0, false), std::string { 1, -1, 2, -1 } },
        { "8-bit 2.15 sums twice", compressedItWith (narrow, 4, 0, true), std::string { 1, 0, 2, 1 } },
        { "16-bit 2.14", compressedItWith (wide, 2, 2, false), le16 (1000) + le16 (997) },
        { "8-bit stereo interleaved", compressedItWith (stereo, 2, 4, false), std::string { 5, -4, 6, -4 } },
        { "16-bit 2.15 past the sums' range", compressedItWith (steep, steepFrames, 2, true), steepPcm },
    };
    for (const auto& c : cases)
    {
        const auto pcm = pcmOf (c.module, 1);
        ASSERT_TRUE (pcm.has_value()) << c.name;
        EXPECT_EQ (pcm->pcm, byteList (c.pcm)) << c.name;
        EXPECT_TRUE (extractEmbeddedSample ((const std::uint8_t*) c.module.data(), c.module.size(), 1).has_value()) << c.name;
        // Data cut short gives nothing rather than part of the sample.
        const auto cut = c.module.substr (0, c.module.size() - 1);
        // Dropping one byte always removes bits that a value needs, since the last byte of each
        // block is at least partly used. The length stated before the block then also reaches past
        // the end of the file.
        EXPECT_FALSE (pcmOf (cut, 1).has_value()) << c.name;
    }
}

TEST (TrackerSamples, aModsSamplesFollowThePatternsItHolds)
{
    const std::string data = {0x01, 0x02, 0x03, 0x04};
    // The order table follows the 20-byte title, the 31 headers of 30 bytes, the song length and
    // the restart byte, so it starts at 952.
    const std::size_t ordersAt = 20 + 31 * 30 + 2;
    // The song plays one order. Entry 5 lies behind that and must not count as a pattern, or the
    // data would be sought nine patterns too late. Entry 0 is played, so pattern 9 implies ten
    // patterns of 1024 bytes where the file has just one.
    const struct
    {
        const char* what;
        std::size_t entry;
        char pattern;
        bool found;
    } cases[] = {
        {"rubbish behind the song's length", 5, 9, true},
        {"a played pattern the file does not hold", 0, 9, false},
    };
    for (const auto& c : cases)
    {
        auto module = modWith (data, 0, 0);
        module[ordersAt + c.entry] = c.pattern;
        const auto sample = pcmOf (module, 1);
        ASSERT_EQ (sample.has_value(), c.found) << c.what;
        if (c.found)
        {
            EXPECT_EQ (sample->pcm, byteList (data)) << c.what;
        }
    }
}

TEST (TrackerSamples, theWavFileFollowsItsLayout)
{
    TrackerSamplePcm mono;
    mono.pcm = {0x00, 0x7F, 0x80, 0xFF, 0x01};
    mono.frames = 5;
    mono.sampleRate = 8363;
    const auto plain = trackerSampleWav (mono);
    // RIFF header 12, fmt chunk 24 and data chunk header 8 make 44 bytes. The 5 data bytes are odd
    // in number, so one pad byte follows. The RIFF size counts it; the data size stays 5.
    ASSERT_EQ (plain.size(), 44u + 5 + 1);
    EXPECT_EQ (le32At (plain, 4), plain.size() - 8) << "the pad byte counts";
    EXPECT_EQ (std::string (plain.begin() + 36, plain.begin() + 40), "data");
    EXPECT_EQ (le32At (plain, 40), 5u);
    // 8-bit WAV data is unsigned, so the signed bytes move up by 0x80: 0x00 becomes 0x80 and 0x80
    // becomes 0x00.
    EXPECT_EQ (std::vector<std::uint8_t> (plain.begin() + 44, plain.begin() + 48),
               (std::vector<std::uint8_t> {0x80, 0xFF, 0x00, 0x7F}));

    auto looped = mono;
    looped.hasLoop = true;
    // These points lie far beyond the 5 frames of the sample; they are written as given, without
    // being clamped.
    looped.loopStart = 100;
    looped.loopEnd = 200;
    const auto withLoop = trackerSampleWav (looped);
    EXPECT_EQ (std::string (withLoop.begin() + 36, withLoop.begin() + 40), "smpl");
    // The smpl chunk takes 68 bytes from 36 on, which moves the data chunk to 104. The field at 52
    // is the length of one frame in nanoseconds: 1000000000 / 8363 = 119574.
    EXPECT_EQ (le32At (withLoop, 52), 119574u);
    EXPECT_EQ (le32At (withLoop, 88), 100u);
    // The loop end in a smpl chunk names the last frame played, while loopEnd is exclusive, so 200
    // is stored as 199.
    EXPECT_EQ (le32At (withLoop, 92), 199u);
    EXPECT_EQ (std::string (withLoop.begin() + 104, withLoop.begin() + 108), "data");

    // The framework's WAV reader takes it as it is.
    TrackerSamplePcm stereo;
    stereo.pcm = byteList (le16 (1) + le16 (2) + le16 (3) + le16 (4));
    stereo.frames = 2;
    stereo.channels = 2;
    stereo.bits = 16;
    stereo.sampleRate = 44100;
    const auto wav = trackerSampleWav (stereo);
    juce::WavAudioFormat format;
    // The memory stream is told not to copy the bytes, so the vector must outlive the reader.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (wav.data(), wav.size(), false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 2);
    EXPECT_EQ (reader->bitsPerSample, 16u);
}

TEST (TrackerSamples, theFixtureModulesGiveOnlyTheSamplesLibopenmptCounts)
{
    for (const char* name : {"test.mod", "test.xm", "test.s3m"})
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (SARNIK_FIXTURES_DIR).getChildFile ("modules").getChildFile (name).loadFileAsData (bytes));
        // libopenmpt would otherwise write its messages to the standard log stream.
        std::ostringstream log;
        const openmpt::module module (bytes.getData(), bytes.getSize(), log);
        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());

        int extracted = 0;
        for (int n = 1; n <= module.get_num_samples(); ++n)
        {
            const auto wav = extractEmbeddedSample (data, bytes.getSize(), n);
            // Modules may have empty slots, which libopenmpt counts as well. They are skipped
            // here, and the check after the loop makes sure that at least one sample was really
            // compared.
            if (! wav.has_value())
                continue;
            ++extracted;
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatReader> reader (
                format.createReaderFor (new juce::MemoryInputStream (wav->data(), wav->size(), false), true));
            ASSERT_NE (reader, nullptr) << name << " " << n;
            EXPECT_EQ ((std::uint32_t) reader->lengthInSamples, readTrackerSamplePcm (data, bytes.getSize(), n)->frames);
        }
        EXPECT_GE (extracted, 1) << name;
        EXPECT_FALSE (extractEmbeddedSample (data, bytes.getSize(), module.get_num_samples() + 1).has_value()) << name;
    }
}

TEST (TrackerSamples, damagedModulesGiveNothing)
{
    const std::string modData (64, 0x11);
    const auto mod = modWith (modData, 0, 1);
    const auto it = itWith (std::string (8, 0x40), 8, 1, true, 8000);
    const auto xm = xmWith (std::string (16, 0x01), 0, 0, 0);
    const auto s3m = s3mWith (std::string (16, 0x01), 16, 0, true, 8000);
    const auto compressed = compressedItWith (itBlock ({ { 1, 9 }, { 0x102, 9 }, { 1, 3 }, { 0, 3 } }), 3, 0, false);
    // Shows that the whole module decodes, so that the failures below come from the cut. Its
    // values fill 9 + 9 + 3 + 3 = 24 bits, exactly 3 bytes, with no spare bits at the end.
    ASSERT_TRUE (pcmOf (compressed, 1).has_value());
    for (const auto* module : {&mod, &it, &xm, &s3m, &compressed})
        for (std::size_t cut = 0; cut < module->size(); ++cut)
            EXPECT_FALSE (pcmOf (module->substr (0, cut), 1).has_value()) << cut;

    // Lengths far beyond the bytes.
    auto hugeIt = it;
    // Overwrites the frame count at 0x30 of the sample header. Added to the data offset 0x114 in
    // 32 bits, the sum would wrap to 0x104 and seem to lie inside the file, so the range check
    // must not overflow.
    hugeIt.replace (0xC4 + 0x30, 4, le32 (0xFFFFFFF0));
    EXPECT_FALSE (pcmOf (hugeIt, 1).has_value());
    auto hugeS3m = s3m;
    // The same for the S3M, whose frame count is at 0x10 of the instrument header: 0xC0 +
    // 0xFFFFFFF0 would wrap to 0xB0.
    hugeS3m.replace (7 * 16 + 0x10, 4, le32 (0xFFFFFFF0));
    EXPECT_FALSE (pcmOf (hugeS3m, 1).has_value());
    EXPECT_FALSE (readTrackerSamplePcm (nullptr, 0, 1).has_value());
}

TEST (TrackerSamples, aModuleOfAFormNotReadHereIsAskedOfTheInstalledDecoder)
{
    // Static, so that the stub can count without capturing anything.
    static int asked = 0;
    const ModuleSampleDecoder stub = [] (const std::uint8_t*, std::size_t, std::int32_t n) -> std::optional<std::vector<std::uint8_t>>
    {
        ++asked;
        return n == 2 ? std::optional (std::vector<std::uint8_t> { 'W', 'A', 'V' }) : std::nullopt;
    };
    const auto previous = setModuleSampleDecoder (stub);
    const auto mod = modWith (std::string (64, 0x11), 0, 1);
    const auto* bytes = (const std::uint8_t*) mod.data();
    const std::string other = "MTM\x10 of another form";
    const auto* otherBytes = (const std::uint8_t*) other.data();

    // A MOD's samples are its own reader's, whole or none: a cut one is not asked of the decoder.
    EXPECT_EQ (extractModuleSample (bytes, mod.size(), 1), extractEmbeddedSample (bytes, mod.size(), 1));
    // The stub would answer for sample 2, so an empty result proves that the empty MOD sample was
    // not passed on to it.
    EXPECT_FALSE (extractModuleSample (bytes, mod.size(), 2).has_value());
    EXPECT_FALSE (extractModuleSample (bytes, mod.size() - 1, 1).has_value());
    EXPECT_EQ (asked, 0);
    // Bytes of any other form are.
    EXPECT_EQ (extractModuleSample (otherBytes, other.size(), 2), (std::vector<std::uint8_t> { 'W', 'A', 'V' }));
    EXPECT_FALSE (extractModuleSample (otherBytes, other.size(), 3).has_value());
    EXPECT_EQ (asked, 2);

    // Installing a decoder hands back the one before it. With none installed, a module of another
    // form simply gives nothing.
    EXPECT_EQ (setModuleSampleDecoder (nullptr), stub);
    EXPECT_FALSE (extractModuleSample (otherBytes, other.size(), 2).has_value());
    // The decoder is shared by the whole process, so the earlier one is put back for other tests.
    // Only EXPECT checks stand above, so this line is reached even when one of them fails.
    setModuleSampleDecoder (previous);
}

TEST (TrackerSamples, theMediaAccessOpensModuleSamplesAndNeverReadsAModuleAboveTheLimit)
{
    TempFolder temp;
    // The extension is in capitals, so the module must be recognised regardless of case.
    const auto module = temp.file ("song.MOD");
    ASSERT_TRUE (juce::File (SARNIK_FIXTURES_DIR).getChildFile ("modules/test.mod").copyFileTo (module));

    auto media = openProjectMedia (module, "sample/01 lead.wav", false);
    ASSERT_NE (media.stream, nullptr) << media.error;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (media.stream.release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 1244);
    EXPECT_EQ (openProjectMedia (module, "sample/02 empty.wav", false).error, "the archive does not contain this entry");
    // The path does not have the form of a numbered module sample and gets the same answer as an
    // empty slot.
    EXPECT_EQ (openProjectMedia (module, "Samples/a.wav", false).error, "the archive does not contain this entry");

    // A file one byte above the whole-file limit is refused by its size, without being read.
    const auto huge = temp.file ("huge.xm");
    ASSERT_TRUE (huge.create().wasOk());
    // Extends the empty file to the wanted size without writing any data.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), 256000001), 0);
    EXPECT_EQ (openProjectMedia (huge, "sample/01 a.wav", false).error, "the file is too large for Sarnik to draw");
    // This entry point reports the refusal only as an empty result, without the message that
    // openProjectMedia gives.
    EXPECT_TRUE (openModuleSample (huge, "sample/01 a.wav").isEmpty());
}
