/*
 * Checks how the notes of a clip become three lists (melody, rhythm and chord), how these lists
 * are written to text and read back, and how two clips are compared to a number from 0 to 1. The
 * early tests send note lists through features(), the middle ones fix the exact texts, and the
 * later ones feed hand-made lists to the similarity functions. The last test joins the stages: it
 * computes features, passes them through text and compares the copy with the original. Note times
 * are in ticks, 960 to a beat, while rhythm gaps are in beats.
 */
#include "Core/Analysis/Music/SimilarityFeatures.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
using Steps = std::vector<std::int8_t>;
using Gaps = std::vector<float>;

// The default duration only has to be above 0, since notes with duration 0 are left out of the
// features.
SoundingNote note (std::int64_t time, std::int32_t key, std::int64_t duration = 240)
{
    SoundingNote n;
    n.time = time;
    n.key = key;
    n.duration = duration;
    return n;
}

// Serves as numerator and as denominator, which makes a bar of 3840 ticks.
const std::optional<std::string> fourFour = std::string ("4");

// Puts tonic and the unsuitable flag before the time signature, so that most cases can leave the
// signature at 4/4.
KnownClipFeatures features (const std::vector<SoundingNote>& notes, std::optional<int> tonic = 0,
                            bool unsuitable = false, std::optional<std::string> numerator = fourFour,
                            std::optional<std::string> denominator = fourFour)
{
    return clipSimilarityFeatures (notes, numerator, denominator, tonic, unsuitable);
}

TEST (SimilarityFeatures, RefusedNotesGiveOnlyAReason)
{
    struct Case
    {
        const char* what;
        std::vector<SoundingNote> notes;
        std::optional<int> tonic;
        const char* reason;
    };
    // One bad note refuses the whole clip, even among good ones. The range check also covers
    // silent notes, so key 200 with duration 0 gives fehler and is not quietly dropped. Notes that
    // are all valid but silent count as no notes at all.
    const Case cases[] = {
        { "no notes", {}, 0, "keine_noten" },
        { "only silent notes", { note (0, 60, 0), note (960, 62, 0) }, 0, "keine_noten" },
        { "negative duration among good notes", { note (0, 60), note (960, 62, -1), note (1920, 64) }, 0, "fehler" },
        { "negative start", { note (-1, 60) }, 0, "fehler" },
        { "key above 127", { note (0, 128) }, 0, "fehler" },
        { "negative key", { note (0, -1) }, 0, "fehler" },
        { "silent note out of range still counts", { note (0, 60), note (0, 200, 0) }, 0, "fehler" },
        { "tonic out of range", { note (0, 60) }, 12, "fehler" },
    };

    for (const auto& c : cases)
    {
        const auto result = features (c.notes, c.tonic);
        EXPECT_FALSE (result.known) << c.what;
        EXPECT_EQ (result.reason, c.reason) << c.what;
        EXPECT_EQ (result.origin, 0) << c.what;
        // A refusal must not leave half a result behind in the lists.
        EXPECT_TRUE (result.value.melody.empty() && result.value.rhythm.empty() && result.value.chord.empty())
            << c.what;
    }
}

TEST (SimilarityFeatures, MelodyAndRhythmFollowSortedStarts)
{
    struct Case
    {
        const char* what;
        std::vector<SoundingNote> notes;
        Steps melody;
        Gaps rhythm;
    };
    // Notes are sorted by start, and equal starts keep their given order, which decides the sign
    // of the step. Starts 0, 480 and 1440 with keys 60, 64 and 67 give steps 4 and 3 and gaps 480
    // / 960 = 0.5 and 960 / 960 = 1. Keys from 0 to 127 keep each step within -127 to 127, which
    // fits the 8-bit entries.
    const Case cases[] = {
        { "single note", { note (0, 60) }, {}, {} },
        { "same start, given order kept", { note (0, 60), note (0, 61) }, { 1 }, { 0.0f } },
        { "same start, reversed", { note (0, 61), note (0, 60) }, { -1 }, { 0.0f } },
        { "widest leap up", { note (0, 0), note (960, 127) }, { 127 }, { 1.0f } },
        { "widest leap down", { note (0, 127), note (960, 0) }, { -127 }, { 1.0f } },
        { "sorted by start", { note (1440, 67), note (0, 60), note (480, 64) }, { 4, 3 }, { 0.5f, 1.0f } },
        { "silent note dropped", { note (0, 60), note (240, 90, 0), note (720, 62) }, { 2 }, { 0.75f } },
    };

    for (const auto& c : cases)
    {
        // Without a tonic the chord list stays empty, but melody and rhythm are still computed.
        const auto result = features (c.notes, std::nullopt);
        ASSERT_TRUE (result.known) << c.what << ": " << result.reason;
        EXPECT_EQ (result.origin, 1) << c.what;
        EXPECT_EQ (result.value.melody, c.melody) << c.what;
        EXPECT_EQ (result.value.rhythm, c.rhythm) << c.what;
        EXPECT_TRUE (result.value.chord.empty()) << c.what;
    }
}

TEST (SimilarityFeatures, UnsuitableNotesKeepOnlyTheRhythm)
{
    const std::vector<SoundingNote> notes = { note (0, 60), note (0, 64), note (0, 67), note (3840, 65),
                                              note (3840, 69), note (3840, 72) };
    // The unflagged run proves that these notes do have a melody and chords, so their absence
    // below comes from the flag alone.
    const auto full = features (notes, 0);
    ASSERT_TRUE (full.known);
    EXPECT_FALSE (full.value.melody.empty());
    EXPECT_FALSE (full.value.chord.empty());

    const auto drums = features (notes, 0, true);
    ASSERT_TRUE (drums.known);
    EXPECT_TRUE (drums.value.melody.empty());
    EXPECT_TRUE (drums.value.chord.empty());
    EXPECT_EQ (drums.value.rhythm, full.value.rhythm);
}

// Each inner list is one bar, its notes 240 ticks apart from the bar start. An empty list leaves
// the bar silent but still moves the later bars on.
std::vector<SoundingNote> barsOf (const std::vector<std::vector<int>>& bars, std::int64_t barTicks = 3840)
{
    std::vector<SoundingNote> notes;
    for (size_t b = 0; b < bars.size(); ++b)
        for (size_t i = 0; i < bars[b].size(); ++i)
            notes.push_back (note ((std::int64_t) b * barTicks + (std::int64_t) i * 240, bars[b][i]));
    return notes;
}

TEST (SimilarityFeatures, ChordRootsPerBar)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<int>> bars;
        std::optional<int> tonic;
        Steps chord;
    };
    // The first entry is the distance of the first root from the tonic, and each later one is the
    // distance from the root before it, modulo 12. With tonic G, C gives 0 - 7 = -7, so 5, and the
    // F after it gives 5 again. Bars without a root add no entry and do not break the chain. In
    // the sus4 row F would pass as well, with G and C at 2 and 7 above it, but C is tried first.
    const Case cases[] = {
        { "C then F, tonic C", { { 60, 64, 67 }, { 65, 69, 72 } }, 0, { 0, 5 } },
        { "C then F, tonic G", { { 60, 64, 67 }, { 65, 69, 72 } }, 7, { 5, 5 } },
        { "repeated root", { { 60, 64, 67 }, { 48, 52, 55 } }, 0, { 0, 0 } },
        { "C and D give no root", { { 60, 62 }, { 65, 69 } }, 0, { 5 } },
        { "bare fifth", { { 60, 67 } }, 0, { 0 } },
        { "sus4 on C", { { 60, 65, 67 } }, 0, { 0 } },
        { "sus2 on D", { { 62, 64, 69 } }, 0, { 2 } },
        { "minor third, root is the first that passes", { { 69, 72 } }, 0, { 9 } },
        { "single pitch class in octaves", { { 60, 72, 48 }, { 62, 65, 69 } }, 0, { 2 } },
        { "empty bar between", { { 60, 64, 67 }, {}, { 67, 71, 74 } }, 0, { 0, 7 } },
        { "no tonic", { { 60, 64, 67 } }, std::nullopt, {} },
    };

    for (const auto& c : cases)
    {
        const auto result = features (barsOf (c.bars), c.tonic);
        ASSERT_TRUE (result.known) << c.what;
        EXPECT_EQ (result.value.chord, c.chord) << c.what;
    }
}

TEST (SimilarityFeatures, BarLengthComesFromTheTimeSignature)
{
    // C major in the first 2880 ticks, F major in the next 2880: one bar each in
    // 3/4 and 6/8; in a 4/4 bar they fall together and C is the root.
    const auto notes = barsOf ({ { 60, 64, 67 }, { 65, 69, 72 } }, 2880);

    // A bar lasts numerator * 3840 / denominator ticks: 3/4 and 6/8 both give 2880.
    EXPECT_EQ (features (notes, 0, false, std::string ("3"), std::string ("4")).value.chord, (Steps { 0, 5 }));
    EXPECT_EQ (features (notes, 0, false, std::string ("6"), std::string ("8")).value.chord, (Steps { 0, 5 }));
    EXPECT_EQ (features (notes, 0, false).value.chord, (Steps { 0 }));
    // Unusable or absent signatures fall back to 3840 ticks.
    EXPECT_EQ (features (notes, 0, false, std::string ("5"), std::string ("7")).value.chord, (Steps { 0 }));
    // Any bar of at most 2880 ticks would split the chords and give 0,5 here, so the single 0
    // shows that the full 3840 were used.
    EXPECT_EQ (features (notes, 0, false, std::nullopt, std::nullopt).value.chord, (Steps { 0 }));
    EXPECT_EQ (features (notes, 0, false, std::string ("x"), std::string ("4")).value.chord, (Steps { 0 }));
}

TEST (SimilarityFeatures, IsChordRoot)
{
    // Each list holds the distances of the other pitch classes above the candidate. A third is
    // enough, even beside a 2, and so is a bare fifth, but a fifth with both 2 and 5 is not. 5 and
    // 9 must fail, or the C in an F major chord could be taken for the root.
    const std::pair<std::vector<int>, bool> cases[] = {
        { { 4, 7 }, true },  { { 3, 7 }, true },     { { 7 }, true },      { { 2, 7 }, true },
        { { 5, 7 }, true },  { { 2 }, false },       { { 5, 9 }, false },  { { 2, 5, 7 }, false },
        { { 2, 4 }, true },  { { 1, 6, 10 }, false }, { { 7, 10 }, true }, { {}, false },
    };
    for (const auto& [intervals, root] : cases)
        EXPECT_EQ (isChordRoot (intervals), root) << ::testing::PrintToString (intervals);
}

TEST (SimilarityFeatures, FeatureCountLimit)
{
    const auto notesOf = [] (int count)
    {
        std::vector<SoundingNote> notes;
        for (int i = 0; i < count; ++i)
            notes.push_back (note (i * 240, 60 + i % 12));
        return notes;
    };

    // 1001 notes give 1000 steps and 1000 gaps. Together that is 2000 entries, so the limit holds
    // for each list and not for their sum.
    const auto passes = features (notesOf (1001), 0);
    ASSERT_TRUE (passes.known);
    EXPECT_EQ (passes.value.rhythm.size(), 1000u);
    EXPECT_EQ (passes.value.melody.size(), 1000u);

    const auto fails = features (notesOf (1002), 0);
    EXPECT_FALSE (fails.known);
    EXPECT_EQ (fails.reason, "mehr als 1000 Merkmale");
    EXPECT_TRUE (fails.value.rhythm.empty());

    // Rhythm alone also counts, and a bad note still wins over the limit.
    EXPECT_EQ (features (notesOf (1002), 0, true).reason, "mehr als 1000 Merkmale");
    // The last note is spoiled, so the whole list has to be checked before the limit is reported.
    auto bad = notesOf (1002);
    bad.back().duration = -5;
    EXPECT_EQ (features (bad, 0).reason, "fehler");
}

TEST (SimilarityFeatures, FeatureTextsAreExact)
{
    EXPECT_EQ (featuresText (Steps { -3, 0, 12 }), "-3,0,12");
    EXPECT_EQ (featuresText (Steps { -128, 127 }), "-128,127");
    EXPECT_EQ (featuresText (Steps {}), "");
    EXPECT_EQ (featuresText (Gaps {}), "");
    EXPECT_EQ (featuresText (Gaps { 0.5f, 0.25f }), "0.5,0.25");
    EXPECT_EQ (featuresText (Gaps { 0.0f, 4.0f, 1.5f }), "0,4,1.5");

    // One third of a beat is written as the float holds it.
    const auto third = features ({ note (0, 60), note (320, 62) }, 0);
    ASSERT_TRUE (third.known);
    EXPECT_EQ (featuresText (third.value.rhythm), "0.3333333432674408");

    // Values without a plain short form fall back to six decimals.
    EXPECT_EQ (featuresText (Gaps { 1e-7f }), "0.000000");
    EXPECT_EQ (featuresText (Gaps { 1e21f, 2.0f }), "1000000020040877342720.000000,2");

    // A single kept note stores three empty texts.
    const auto single = features ({ note (0, 60) }, 0);
    ASSERT_TRUE (single.known);
    EXPECT_EQ (featuresText (single.value.melody) + "|" + featuresText (single.value.rhythm) + "|"
                   + featuresText (single.value.chord),
               "||");
}

TEST (SimilarityFeatures, TextsReadBack)
{
    // An entry that cannot be read is skipped and the rest is kept. 128 is one above the 8-bit
    // range, and a plus sign is not accepted here.
    EXPECT_EQ (parseFeaturesText ("3,-128,128,x,,+2,-5"), (Steps { 3, -128, -5 }));
    // A lone minus reads as 0.
    EXPECT_EQ (parseFeaturesText ("-,007,-0"), (Steps { 0, 7, 0 }));
    EXPECT_EQ (parseFeaturesText ("1, 2,3 ,4,"), (Steps { 1, 4 }));
    EXPECT_EQ (parseFeaturesText ("99999999999999999999,1"), (Steps { 1 }));
    EXPECT_EQ (parseFeaturesText (""), (Steps {}));
    EXPECT_EQ (parseFeaturesText (","), (Steps {}));

    EXPECT_EQ (parseRhythmText ("0.5,0.25"), (Gaps { 0.5f, 0.25f }));
    // Unlike the whole-number lists, rhythm texts accept a plus sign and an exponent. NaN,
    // infinity and values beyond a float, such as 1e300, are skipped.
    EXPECT_EQ (parseRhythmText ("1,x,,+2,NaN,INF,1e300,1e-3"), (Gaps { 1.0f, 2.0f, 0.001f }));
    EXPECT_EQ (parseRhythmText (""), (Gaps {}));

    const Steps melody = { -127, 0, 5, 127 };
    EXPECT_EQ (parseFeaturesText (featuresText (melody)), melody);
    // A third and 0.1 have no exact binary form, so equality here proves that the written digits
    // are enough to restore the same float.
    const Gaps rhythm = { 0.0f, 1.0f / 3.0f, 0.1f, 1234.5f };
    EXPECT_EQ (parseRhythmText (featuresText (rhythm)), rhythm);
}

TEST (SimilarityFeatures, SequenceSimilarity)
{
    // An empty list is similar to nothing, which also avoids a division by 0 when both are empty.
    EXPECT_EQ (sequenceSimilarity ({}, { 1 }), 0.0f);
    EXPECT_EQ (sequenceSimilarity ({ 1 }, {}), 0.0f);
    EXPECT_FLOAT_EQ (sequenceSimilarity ({ 1, 2, 3 }, { 1, 2, 3 }), 1.0f);
    // Common subsequence 1, 3, 5 not adjacent: 2 * 3 / (5 + 4).
    EXPECT_FLOAT_EQ (sequenceSimilarity ({ 1, 2, 3, 4, 5 }, { 1, 3, 9, 5 }), 6.0f / 9.0f);
    EXPECT_FLOAT_EQ (sequenceSimilarity ({ 1, 2, 3, 4, 5 }, { 1, 3, 9, 5 }),
                     sequenceSimilarity ({ 1, 3, 9, 5 }, { 1, 2, 3, 4, 5 }));
    // The direction of a step counts: a repeated step up shares nothing with a repeated step down.
    EXPECT_EQ (sequenceSimilarity ({ 1, 1 }, { -1, -1 }), 0.0f);
}

TEST (SimilarityFeatures, RhythmSimilarity)
{
    struct Case
    {
        Gaps a;
        Gaps b;
        float expected;
    };
    // The result is scaled by the ratio of the lengths. Even rhythms compare their gap sizes: 0.25
    // / 0.5 times 2 / 4 gives 0.25. An even rhythm against an uneven one gives 0. Otherwise the
    // correlation r over the shared start counts as (1 + r) / 2, so a common tempo factor does not
    // matter: in the last row r = 0.904534 gives 0.952267, and opposite patterns with r = -1 give
    // 0.
    const Case cases[] = {
        { {}, { 0.5f }, 0.0f },
        { { 0.5f, 0.5f }, { 0.25f, 0.25f, 0.25f, 0.25f }, 0.25f },
        { { 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f }, 2.0f / 3.0f },
        { { 1.0f, 1.0f }, { 1.0f, 1.0f }, 1.0f },
        { { 0.5f, 0.5f, 0.5f }, { 0.5f, 1.0f, 0.5f }, 0.0f },
        { { 0.5f, 1.0f, 0.5f, 1.0f }, { 0.5f, 1.0f, 0.5f, 1.0f }, 1.0f },
        { { 0.5f, 1.0f, 0.5f, 1.0f }, { 1.0f, 0.5f, 1.0f, 0.5f }, 0.0f },
        { { 0.5f, 1.0f }, { 1.0f, 2.0f, 7.0f, 7.0f }, 0.5f },
        { { 0.25f, 0.5f, 0.25f, 0.75f }, { 1.0f, 1.5f, 1.0f, 1.5f }, 0.952267f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (rhythmSimilarity (c.a, c.b), c.expected, 1e-6f)
            << ::testing::PrintToString (c.a) << " " << ::testing::PrintToString (c.b);
        // Compared exactly, so swapping the sides may not even change the rounding.
        EXPECT_EQ (rhythmSimilarity (c.a, c.b), rhythmSimilarity (c.b, c.a));
    }

    // Values that do not fit any sensible rhythm still give a number in 0..1.
    const float huge = std::numeric_limits<float>::max();
    const float result = rhythmSimilarity ({ huge, -huge, huge }, { 1.0f, 2.0f, 1.0f });
    EXPECT_TRUE (result >= 0.0f && result <= 1.0f);
}

TEST (SimilarityFeatures, ClipSimilarity)
{
    // Five chord entries, so comparing this clip with itself also takes the chords into account.
    ClipFeatures a;
    a.melody = { 2, 2, 1, 2, -3, -4 };
    a.rhythm = { 0.5f, 0.5f, 1.0f, 0.25f, 0.25f, 1.5f };
    a.chord = { 0, 5, 7, 0, 5 };

    EXPECT_NEAR (clipFeatureSimilarity (a, a, false, false), 1.0f, 1e-6f);
    EXPECT_NEAR (clipFeatureSimilarity (a, a, true, false), 1.0f, 1e-6f);

    ClipFeatures b = a;
    b.melody = { 2, 2, 1, 2, 5, 5 };   // LCS 4 of 6 and 6: m = 2/3
    b.chord = { 0, 5, 7 };             // under 4 entries: chords ignored
    // Without chords the melody weighs 0.6 and the rhythm 0.4: 0.6 * 2/3 + 0.4 = 0.8.
    EXPECT_NEAR (clipFeatureSimilarity (a, b, false, false), 0.6f * (2.0f / 3.0f) + 0.4f, 1e-6f);
    EXPECT_EQ (clipFeatureSimilarity (a, b, false, false), clipFeatureSimilarity (b, a, false, false));

    b.chord = { 1, 2, 3, 4 };          // no common entry: c = 0
    // With chords the weights are 0.4 for melody, 0.3 for rhythm and 0.3 for chords, so the
    // missing chord match costs 0.3.
    EXPECT_NEAR (clipFeatureSimilarity (a, b, false, false), 0.3f + 0.4f * (2.0f / 3.0f), 1e-6f);
    EXPECT_EQ (clipFeatureSimilarity (a, b, false, false), clipFeatureSimilarity (b, a, false, false));

    // Rhythm-only clips compare rhythms alone, whichever side is flagged.
    b.rhythm = { 1.0f, 1.0f, 2.0f, 0.5f, 0.5f, 3.0f };
    EXPECT_NEAR (clipFeatureSimilarity (a, b, false, true), 1.0f, 1e-6f);
    EXPECT_NEAR (clipFeatureSimilarity (a, b, true, false), 1.0f, 1e-6f);

    // Clips without stored features compare as 0.
    EXPECT_EQ (clipFeatureSimilarity ({}, {}, false, false), 0.0f);
    EXPECT_EQ (clipFeatureSimilarity ({}, {}, true, true), 0.0f);

    EXPECT_FALSE (rhythmOnlyPair (false, false));
    EXPECT_TRUE (rhythmOnlyPair (true, false));
    EXPECT_TRUE (rhythmOnlyPair (false, true));
    EXPECT_TRUE (rhythmOnlyPair (true, true));
}

TEST (SimilarityFeatures, ComputedFeaturesOfAClipMatchThemselves)
{
    std::vector<SoundingNote> notes;
    const int roots[] = { 60, 65, 67, 60, 69 };
    // Five bars of a broken chord with its octave. The starts at step * 80 give gaps such as 320 /
    // 960, a third of a beat, so the trip through text is tried with fractions that are not exact.
    for (int bar = 0; bar < 5; ++bar)
        for (const int step : { 0, 4, 7, 12 })
            notes.push_back (note (bar * 3840 + step * 80, roots[bar] + step));

    const auto result = features (notes, 0);
    ASSERT_TRUE (result.known);
    // From four entries on the chords count in the comparison, so with fewer the chord text would
    // go untested.
    ASSERT_GE (result.value.chord.size(), 4u);

    const ClipFeatures stored { parseFeaturesText (featuresText (result.value.melody)),
                                parseRhythmText (featuresText (result.value.rhythm)),
                                parseFeaturesText (featuresText (result.value.chord)) };
    EXPECT_NEAR (clipFeatureSimilarity (result.value, stored, false, false), 1.0f, 1e-6f);
}
} // namespace
