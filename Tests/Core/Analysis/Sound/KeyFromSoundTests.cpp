/*
 * Synthesised sounds are turned into lists of fitting keys, and the lists are compared as text.
 * Each run calls start with the rate and channel count, feeds the samples and then passes the
 * accumulator to keyFromSound, whose outcome holds either keys or a reason for refusing. The
 * remaining checks cover the text and bit mask forms of key lists, and show that neither block
 * sizes nor an earlier use of the accumulator change the answer.
 */
#include "Core/Analysis/Sound/KeyFromSound.h"

#include "Core/Analysis/Sound/SoundSignals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// The default name holds no drum word, so a refusal under it comes from the sound itself.
ListOutcome<Key> keyOf (const std::vector<float>& samples, double rate = 44100.0, int channels = 1,
                        std::string_view name = "pad.wav")
{
    SoundKeyAccumulator accumulator;
    accumulator.start (rate, channels);
    feed (accumulator, samples, channels);
    return keyFromSound (accumulator, name);
}

std::string keysText (const ListOutcome<Key>& outcome)
{
    // A refusal becomes text too, so a failed comparison prints its reason instead of an empty
    // list.
    return outcome.ok ? encodeKeyFits (outcome.items) : "refused: " + outcome.reason;
}

double pitch (int midiNote)
{
    // Equal temperament around A at note 69: note 60 gives 440 * 2^(-9/12), about 261.6 Hz.
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}
} // namespace

TEST (KeyFromSound, SineTriadNoiseAndSilence)
{
    // One tone leaves open every key whose scale holds A. A# minor is among them through its
    // raised seventh, which is why there are eight minor keys beside seven major ones.
    EXPECT_EQ (keysText (keyOf (tones ({440.0}, 5.0))),
               "C major, D major, E major, F major, G major, A major, A# major, "
               "C# minor, D minor, E minor, F# minor, G minor, A minor, A# minor, B minor");

    // F minor fits because its scale holds E as the major seventh.
    EXPECT_EQ (keysText (keyOf (tones ({pitch (60), pitch (64), pitch (67)}, 5.0))),
               "C major, F major, G major, D minor, E minor, F minor, A minor");

    const auto noise = keyOf (whiteNoise (5.0));
    EXPECT_FALSE (noise.ok);
    EXPECT_EQ (noise.reason, "no clear tones");

    const auto quiet = keyOf (silence (5.0));
    EXPECT_FALSE (quiet.ok);
    EXPECT_EQ (quiet.reason, "silent");
    EXPECT_EQ (quiet.extra, 0);
    EXPECT_TRUE (quiet.items.empty());
}

TEST (KeyFromSound, AcceptsStereoAndOtherRates)
{
    // The rate goes to both the generator and the accumulator; if they differed, every pitch would
    // be read shifted.
    const auto outcome = keyOf (tones ({pitch (60), pitch (64), pitch (67)}, 5.0, 96000.0, 2), 96000.0, 2);
    ASSERT_TRUE (outcome.ok) << outcome.reason;
    EXPECT_EQ (outcome.extra, 1);
    // An assertion rather than an expectation, because front() on an empty list is undefined.
    ASSERT_FALSE (outcome.items.empty());
    EXPECT_EQ (keyName (outcome.items.front()), "C major");
}

TEST (KeyFromSound, Refusals)
{
    const auto tone = tones ({440.0}, 5.0);
    EXPECT_EQ (keyOf (tones ({440.0}, 5.0, 22050.0), 22050.0).reason, "sample rate");
    // Five seconds are accepted elsewhere in these tests, so the shortest accepted length lies
    // above three seconds and at most at five.
    EXPECT_EQ (keyOf (tones ({440.0}, 3.0)).reason, "too short");
    EXPECT_EQ (keyOf (tones ({440.0}, 0.3)).reason, "too short");

    auto withNan = tone;
    // A single infinite sample is enough to refuse the whole sound.
    withNan[12345] = std::numeric_limits<float>::infinity();
    EXPECT_EQ (keyOf (withNan).reason, "invalid samples");

    auto stereo = tones ({440.0}, 5.0, 44100.0, 2);
    // The right channel becomes the negated left one, so the mono mix is zero although neither
    // channel is silent. The reason must therefore differ from "silent".
    for (std::size_t i = 1; i < stereo.size(); i += 2)
        stereo[i] = -stereo[i - 1];
    EXPECT_EQ (keyOf (stereo, 44100.0, 2).reason, "channels cancel");

    // A drum word among the whole words of the name refuses the sound before it is looked at.
    for (const auto* name : {"Kick_01.wav", "Samples/Drums/pad.wav", "hi-hat loop.wav", "Snares.wav"})
        EXPECT_EQ (keyOf (tone, 44100.0, 1, name).reason, "drums") << name;
    // Words that only contain one do not.
    for (const auto* name : {"Override.wav", "Tomek pad.wav", "Custom Samples/pad.wav", "Stride Bass.wav"})
        EXPECT_TRUE (keyOf (tone, 44100.0, 1, name).ok) << name;
}

TEST (KeyFromSound, KeyListTexts)
{
    // The tonic counts semitones from C, so 9 is A.
    const std::vector<Key> keys{{9, true}, {0, false}};
    EXPECT_EQ (encodeKeyFits (keys), "A minor, C major");
    EXPECT_EQ (encodeKeyFits ({}), "");

    const auto parsed = parseKeyNames ("A minor, C major");
    ASSERT_TRUE (parsed.has_value());
    ASSERT_EQ (parsed->size(), 2u);
    EXPECT_EQ ((*parsed)[0].tonic, 9);
    EXPECT_TRUE ((*parsed)[0].minor);
    EXPECT_EQ ((*parsed)[1].tonic, 0);
    EXPECT_FALSE ((*parsed)[1].minor);

    // A trailing separator is tolerated, whereas an empty entry at the start or in the middle is
    // refused below.
    EXPECT_EQ (parseKeyNames ("A minor, C major, ")->size(), 2u);
    EXPECT_TRUE (parseKeyNames ("")->empty());
    for (const auto* bad : {"A minor,C major", "Bb major", "A minor, , C major", "a minor", "A minor ", ", A minor"})
        EXPECT_FALSE (parseKeyNames (bad).has_value()) << bad;

    // Major keys take bits 0 to 11 by tonic and minor keys the twelve above: A minor is 12 + 9 =
    // 21, B minor 12 + 11 = 23.
    EXPECT_EQ (keyFitsMask ({{9, true}}), std::uint64_t (1) << 21);
    EXPECT_EQ (keyFitsMask ({{0, false}, {11, true}}), (std::uint64_t (1) << 23) | 1u);
}

TEST (KeyFromSound, WholeResultsStayTheSame)
{
    // Key lists of long sounds whose chords move, fed in decoder blocks and in
    // uneven ones; the order of the keys pins the profile closely.
    const struct
    {
        // Both cases name the same six keys in a different order, so comparing them as sets would
        // miss a change.
        const char* name;
        std::vector<float> samples;
        double rate;
        int channels;
        const char* keys;
    } cases[] = {
        {"long stereo", evolvingSound (20.0), 44100.0, 2, "C major, A minor, G major, E minor, F major, D minor"},
        {"mono at 96 kHz", evolvingSound (12.0, 96000.0, 1, 8), 96000.0, 1,
         "A minor, C major, G major, E minor, D minor, F major"},
    };
    for (const auto& c : cases)
        for (const bool uneven : {false, true})
        {
            SoundKeyAccumulator accumulator;
            accumulator.start (c.rate, c.channels);
            if (uneven)
                feedUnevenly (accumulator, c.samples, c.channels, {1, 777, 65536, 16383, 30001, 2});
            else
                feed (accumulator, c.samples, c.channels);
            EXPECT_EQ (keysText (keyFromSound (accumulator, "pad.wav")), c.keys) << c.name << (uneven ? " uneven" : "");
        }
}

TEST (KeyFromSound, RestartOrDropWhileBatchesAreAnalysed)
{
    const auto sound = evolvingSound (20.0);
    SoundKeyAccumulator reused;
    reused.start (44100.0, 2);
    // Noise goes in first so that anything left over after the second start would disturb the keys
    // of the real sound.
    feed (reused, whiteNoise (12.0, 44100.0, 2), 2);
    reused.start (44100.0, 2);
    feed (reused, sound, 2);
    EXPECT_EQ (keysText (keyFromSound (reused, "pad.wav")), keysText (keyOf (sound, 44100.0, 2)));

    // Nothing asks this accumulator for a result: it is destroyed straight after feeding, and the
    // test passes if that ends normally.
    SoundKeyAccumulator dropped;
    dropped.start (44100.0, 2);
    feed (dropped, sound, 2);
}
