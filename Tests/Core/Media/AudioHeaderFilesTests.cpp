// Header facts of real files made by sox, flac, lame and oggenc, compared with
// what soxi says about the same files.

#include "Core/Media/AudioHeaderProbe.h"
#include "Core/Media/WavHeader.h"

#include "Core/Media/AudioFileFixtures.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
struct Expected
{
    const char* name;
    const char* container;
    const char* coding;
    std::int32_t channels;
    std::int32_t bits;
    /** soxi counts the frames the same way (it does not for MS-ADPCM and MP3). */
    bool framesLikeSoxi;
};

/** Reads a file as the library update does: 64 KiB first, then what the reader asks for. */
std::string probeByRetries (const juce::File& file, AudioHeader& header)
{
    juce::MemoryBlock all;
    if (! file.loadFileAsData (all))
        return "unreadable";
    const auto* bytes = static_cast<const char*> (all.getData());
    std::uint64_t bytesRead = std::min<std::uint64_t> (all.getSize(), 65536);
    for (;;)
    {
        std::uint64_t need = 0;
        auto text = AudioHeaderProbe::probeAudioHeader (bytes, bytesRead, all.getSize(), header, need);
        if (need == 0 || bytesRead == all.getSize())
            return text;
        bytesRead = std::min<std::uint64_t> (all.getSize(), need);
    }
}
} // namespace

TEST (AudioHeaderFiles, EveryContainerAndCoding)
{
    const Expected files[] = {
        {"pcm8.wav", "wav", "pcm", 2, 8, true},
        {"pcm16.wav", "wav", "pcm", 2, 16, true},
        {"pcm24.wav", "wav", "pcm", 2, 24, true},
        {"pcm32.wav", "wav", "pcm", 2, 32, true},
        {"float32.wav", "wav", "ieee-float", 2, 32, true},
        {"float64.wav", "wav", "ieee-float", 2, 64, true},
        {"extensible.wav", "wav", "pcm", 4, 24, true},
        {"trailing.wav", "wav", "pcm", 2, 16, true},
        {"aiff.aiff", "aiff", "pcm", 2, 16, true},
        {"aifc.aifc", "aifc", "pcm", 2, 16, true},
        {"mulaw.wav", "wav", "mu-law", 2, 8, true},
        {"msadpcm.wav", "wav", "ms-adpcm", 2, 4, false},
        {"flac.flac", "flac", "flac", 2, 16, true},
        {"vorbis.ogg", "ogg", "vorbis", 2, 0, true},
        {"xing.mp3", "mp3", "mp3", 2, 0, false},
        {"info.mp3", "mp3", "mp3", 2, 0, false},
        {"noxing.mp3", "mp3", "mp3", 2, 0, false},
    };

    for (const auto& expected : files)
    {
        SCOPED_TRACE (expected.name);
        SARNIK_AUDIO_FIXTURE (file, expected.name);

        AudioHeader header;
        EXPECT_EQ (probeByRetries (file, header), "");
        EXPECT_EQ (header.container, expected.container);
        EXPECT_EQ (header.coding, expected.coding);
        EXPECT_EQ (header.channels, expected.channels);
        EXPECT_EQ (header.bitsPerSample, expected.bits);

        const auto rate = soxiValue (file, "-r");
        ASSERT_TRUE (rate.has_value());
        EXPECT_EQ (std::to_string (header.sampleRate), *rate);
        const auto channels = soxiValue (file, "-c");
        ASSERT_TRUE (channels.has_value());
        EXPECT_EQ (std::to_string (header.channels), *channels);

        if (expected.framesLikeSoxi)
        {
            const auto frames = soxiValue (file, "-s");
            ASSERT_TRUE (frames.has_value());
            EXPECT_EQ (std::to_string (header.frames), *frames);
        }

        // The stream form, which seeks instead of reading ahead, agrees.
        AudioHeader streamed;
        EXPECT_EQ (AudioHeaderProbe::readFromFile (file, streamed), "");
        EXPECT_EQ (streamed.frames, header.frames);
        EXPECT_EQ (streamed.coding, header.coding);
    }
}

TEST (AudioHeaderFiles, LengthsThatSoxiCountsOtherwise)
{
    // MS-ADPCM: the fact chunk gives the exact length; soxi counts whole blocks.
    {
        SARNIK_AUDIO_FIXTURE (adpcm, "msadpcm.wav");
        AudioHeader header;
        EXPECT_EQ (AudioHeaderProbe::readFromFile (adpcm, header), "");
        EXPECT_EQ (header.frames, fixtureSourceFrames);
    }
    // MP3 with an Xing or Info and LAME tag: the encoder delay and padding are taken off.
    for (const auto* name : {"xing.mp3", "info.mp3"})
    {
        SARNIK_AUDIO_FIXTURE (mp3, name);
        AudioHeader header;
        EXPECT_EQ (AudioHeaderProbe::readFromFile (mp3, header), "") << name;
        EXPECT_EQ (header.frames, fixtureSourceFrames) << name;
    }
    // Without the tag every whole frame counts.
    {
        SARNIK_AUDIO_FIXTURE (noXing, "noxing.mp3");
        AudioHeader header;
        EXPECT_EQ (AudioHeaderProbe::readFromFile (noXing, header), "");
        EXPECT_EQ (header.frames % 1152, 0);
        EXPECT_GE (header.frames, fixtureSourceFrames);
        EXPECT_LE (header.frames, fixtureSourceFrames + 3 * 1152);
    }
}

TEST (AudioHeaderFiles, FormatTagsOfTheFixtures)
{
    // The fixtures really carry the layouts they stand for.
    const struct
    {
        const char* name;
        std::uint16_t tag;
    } tags[] = {{"pcm24.wav", 1}, {"extensible.wav", 0xFFFE}, {"float32.wav", 3}, {"mulaw.wav", 7}, {"msadpcm.wav", 2}};
    for (const auto& t : tags)
    {
        SARNIK_AUDIO_FIXTURE (file, t.name);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_EQ (findWavFormatTag (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()),
                   std::optional<std::uint16_t> (t.tag))
            << t.name;
    }
}
