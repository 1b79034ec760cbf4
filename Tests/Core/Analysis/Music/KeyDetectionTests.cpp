#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/BigUnsigned.h"
#include "Core/Analysis/Music/NoteFacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

using sarnik::detectKey;
using sarnik::Key;
using sarnik::KeyResult;
using sarnik::keyName;
using sarnik::parseKeyName;
using sarnik::SoundingNote;

namespace
{
using Names = std::vector<std::optional<std::string>>;
using Notes = std::vector<SoundingNote>;

SoundingNote note (int key, std::int64_t duration, std::optional<int> channel = 0)
{
    SoundingNote n;
    n.key = key;
    n.duration = duration;
    n.channel = channel;
    return n;
}

/** One note per pitch, each lasting `duration`, all on channel 0. */
Notes chord (std::initializer_list<int> keys, std::int64_t duration = 480)
{
    Notes notes;
    for (const int key : keys)
        notes.push_back (note (key, duration));
    return notes;
}

/** A scale run up from the tonic with the tonic triad held again at the end. */
Notes scaleClip (int tonic, bool minor, std::int64_t duration = 480)
{
    const std::vector<int> steps = minor ? std::vector<int> { 0, 2, 3, 5, 7, 8, 10, 0, 3, 7 }
                                         : std::vector<int> { 0, 2, 4, 5, 7, 9, 11, 0, 4, 7 };
    Notes notes;
    for (const int step : steps)
        notes.push_back (note (60 + tonic + step, duration));
    return notes;
}

std::string describe (const KeyResult& result)
{
    return result.key.known ? result.key.value : "(" + result.key.reason + ")";
}

/** A known key is always the first highest score, named by its index. */
void expectKeyMatchesScores (const KeyResult& result)
{
    ASSERT_TRUE (result.key.known);
    ASSERT_EQ (result.scores.size(), 24u);
    std::size_t best = 0;
    for (std::size_t i = 1; i < 24; ++i)
        if (result.scores[i] > result.scores[best])
            best = i;
    EXPECT_EQ (result.key.value, keyName ({ (std::int32_t) (best % 12), best > 11 }));
    EXPECT_EQ (result.key.origin, 1);
    EXPECT_TRUE (result.key.reason.empty());
}

Notes join (std::initializer_list<Notes> parts)
{
    Notes all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}
} // namespace

TEST (KeyDetection, scoresOfTheKnownChords)
{
    const auto major = detectKey (chord ({ 60, 64, 67 }), {});
    EXPECT_EQ (describe (major), "C major");
    EXPECT_EQ (major.scores[0], 8337);
    EXPECT_EQ (major.weights, (std::vector<std::uint64_t> { 480, 0, 0, 0, 480, 0, 0, 480, 0, 0, 0, 0 }));

    const auto minor = detectKey (chord ({ 57, 60, 64 }), {});
    EXPECT_EQ (describe (minor), "A minor");
    EXPECT_EQ (minor.scores[21], 8885);

    // One pitch class only: C major just above C minor.
    const auto single = detectKey (chord ({ 48, 60, 72 }), {});
    EXPECT_EQ (describe (single), "C major");
    EXPECT_EQ (single.scores[0], 6844);
    EXPECT_EQ (single.scores[12], 6841);

    for (const auto* result : { &major, &minor, &single })
        expectKeyMatchesScores (*result);
}

TEST (KeyDetection, keyOrReasonOfEachClip)
{
    struct Case
    {
        std::string label;
        Notes notes;
        Names names;
        std::string expected;
        std::size_t weightCount;
        std::size_t scoreCount;
    };

    std::vector<Case> cases;
    for (int tonic = 0; tonic < 12; ++tonic)
        for (const bool minor : { false, true })
            cases.push_back ({ "scale", scaleClip (tonic, minor), {}, keyName ({ tonic, minor }), 12, 24 });

    Notes chromatic;
    for (int key = 60; key < 72; ++key)
        chromatic.push_back (note (key, 240));

    Notes drums = { note (36, 120, 9), note (38, 120, 9), note (42, 60, 9) };
    Notes drumsAndBass = drums;
    drumsAndBass.push_back (note (36, 480, 1));

    cases.push_back ({ "chromatic run", chromatic, {}, "(mehrdeutig)", 12, 0 });
    cases.push_back ({ "drum clip", drums, {}, "(ungeeignet)", 12, 0 });
    cases.push_back ({ "drums with one melodic note", drumsAndBass, {}, "C major", 12, 24 });
    cases.push_back ({ "empty clip", {}, {}, "(keine_noten)", 12, 0 });
    cases.push_back ({ "only zero durations", chord ({ 60, 64, 67 }, 0), {}, "(keine_noten)", 12, 0 });
    cases.push_back ({ "drum word in the track name", scaleClip (0, false), { std::string ("Hi-Hat Loop") },
                       "(ungeeignet)", 12, 0 });
    cases.push_back ({ "drum word in the clip name", scaleClip (0, false), { std::nullopt, std::string ("Kick 1") },
                       "(ungeeignet)", 12, 0 });

    // Drum words hidden inside longer words are no drum words.
    for (const auto* name : { "Phantom Pad", "Stride Piano", "Bottom Bass" })
        cases.push_back ({ name, scaleClip (2, true), { std::string (name), std::nullopt }, "D minor", 12, 24 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label + " -> " + c.expected);
        const auto result = detectKey (c.notes, c.names);
        EXPECT_EQ (describe (result), c.expected);
        EXPECT_EQ (result.weights.size(), c.weightCount);
        EXPECT_EQ (result.scores.size(), c.scoreCount);
        if (result.key.known)
            expectKeyMatchesScores (result);
        else
            EXPECT_EQ (result.key.origin, 0);
    }
}

TEST (KeyDetection, scoresTurnWithTheTonic)
{
    const auto base = detectKey (scaleClip (0, false), {});
    ASSERT_EQ (base.scores.size(), 24u);
    EXPECT_EQ (base.scores[0], 9182);

    for (int shift = 1; shift < 12; ++shift)
    {
        const auto turned = detectKey (scaleClip (shift, false), {});
        ASSERT_EQ (turned.scores.size(), 24u);
        for (int k = 0; k < 24; ++k)
        {
            const int from = (k / 12) * 12 + (k % 12 - shift + 12) % 12;
            EXPECT_EQ (turned.scores[(std::size_t) k], base.scores[(std::size_t) from])
                << "shift " << shift << " key " << k;
        }
    }
}

TEST (KeyDetection, badNotesEndTheRunWithoutWeights)
{
    const Notes fine = chord ({ 60, 64, 67 });
    const auto withNote = [&fine] (SoundingNote bad)
    {
        Notes notes = fine;
        notes.insert (notes.begin() + 1, bad);
        return notes;
    };

    const std::int64_t limit = (std::int64_t (1) << 53) - 1;

    for (const auto& notes : { withNote (note (128, 480)), withNote (note (-1, 480)), withNote (note (62, -1)),
                               withNote (note (62, 480, -1)), Notes { note (60, limit), note (64, 1) } })
    {
        const auto result = detectKey (notes, {});
        EXPECT_EQ (describe (result), "(fehler)");
        EXPECT_TRUE (result.weights.empty());
        EXPECT_TRUE (result.scores.empty());
    }

    // A bad note after zero durations is still bad; a total of exactly 2^53 - 1 is fine.
    EXPECT_EQ (describe (detectKey ({ note (60, 0), note (128, 0) }, {})), "(fehler)");
    EXPECT_EQ (describe (detectKey ({ note (60, limit - 1), note (64, 1) }, {})), "C major");
}

TEST (KeyDetection, notesOfEveryFormatThroughTheKeyRun)
{
    // Only MIDI channel 10 of a format with MIDI channels is the drum channel:
    // tracker modules, SID tunes and MPC projects give no channel, and a
    // tracker may number its channels past 15.
    struct Source
    {
        const char* label;
        std::optional<int> channel;
        const char* key;
        bool fitsCMajor;
    };
    const Source sources[] = {
        { "MIDI channel 1", 0, "C major", true },
        { "MIDI channel 10", 9, "(ungeeignet)", false },
        { "no channel", std::nullopt, "C major", true },
        { "tracker channel 40", 40, "C major", true },
    };

    const auto onChannel = [] (Notes notes, std::optional<int> channel)
    {
        for (auto& n : notes)
            n.channel = channel;
        return notes;
    };

    for (const auto& source : sources)
    {
        SCOPED_TRACE (source.label);
        const auto notes = onChannel (scaleClip (0, false), source.channel);
        const auto clip = detectKey (notes, {});
        EXPECT_EQ (describe (clip), source.key);
        EXPECT_EQ (clip.weights.size(), 12u);
        EXPECT_EQ (describe (sarnik::songKey ({ notes })), source.key);

        const auto fits = sarnik::keyFitsFromNotes (notes, {});
        EXPECT_EQ (fits.known, source.fitsCMajor);
        EXPECT_EQ (fits.known ? "" : fits.reason, source.fitsCMajor ? "" : "ungeeignet");
        if (fits.known)
        {
            EXPECT_NE (fits.value & 1, 0) << "fits C major";
        }

        // Drums on MIDI channel 10 beside these notes leave the key to them.
        auto withDrums = notes;
        withDrums.push_back (note (36, 480, 9));
        withDrums.push_back (note (38, 480, 9));
        const auto mixed = detectKey (withDrums, {});
        EXPECT_EQ (describe (mixed), source.fitsCMajor ? source.key : "(ungeeignet)");
        EXPECT_EQ (describe (sarnik::keyOfTally (sarnik::tallyKeyWeights (withDrums), {})), describe (mixed));

        // The name rule for drums holds for every source.
        EXPECT_EQ (describe (detectKey (notes, { std::string ("Kick Loop") })), "(ungeeignet)");
        EXPECT_EQ (sarnik::keyFitsFromNotes (notes, { std::string ("Kick Loop") }).reason, "ungeeignet");
    }
}

TEST (KeyDetection, exactScoresForHugeWeights)
{
    // Weights near 2^50 make every product pass 128 bits; the expected scores
    // come from an exact rational computation done apart from this code.
    const std::array<std::uint64_t, 12> weights { 1125899906842624ull, 3, 562949953421312ull, 0, 281474976710663ull, 1,
                                                  0, 140737488355328ull, 5, 0, 11, 70368744177664ull };
    const std::vector<std::int32_t> expected { 7394, -3874, 741,   -889,  -2284, 3588, -4358, 4346,
                                               -9,   -1292, 338,   -3699, 5806,  -1993, 2000, -4129,
                                               2513, 742,   -3134, 853,   -3934, 4415, -3039, -101 };

    Notes notes;
    for (int pc = 0; pc < 12; ++pc)
        if (weights[(std::size_t) pc] > 0)
            notes.push_back (note (60 + pc, (std::int64_t) weights[(std::size_t) pc]));

    const auto result = detectKey (notes, {});
    EXPECT_EQ (describe (result), "C major");
    EXPECT_EQ (result.scores, expected);
    EXPECT_EQ (result.weights, std::vector<std::uint64_t> (weights.begin(), weights.end()));
}

TEST (KeyDetection, scoreKeyAgreesWithFloatingPointOnRandomWeights)
{
    std::mt19937_64 random (7);
    for (int round = 0; round < 300; ++round)
    {
        std::array<std::uint64_t, 12> w {};
        std::uint64_t total = 0;
        const std::uint64_t range = round % 2 == 0 ? 2000 : (std::uint64_t (1) << 40);
        for (auto& x : w)
        {
            x = random() % 3 == 0 ? 0 : random() % range;
            total += x;
        }

        const auto& profile = round % 3 == 0 ? sarnik::minorKeyProfile : sarnik::majorKeyProfile;
        const int tonic = (int) (random() % 12);

        long double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int i = 0; i < 12; ++i)
        {
            const long double x = (long double) w[(std::size_t) i];
            const long double y = profile[(std::size_t) ((i - tonic + 12) % 12)];
            sx += x;
            sy += y;
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
        }
        const long double r = (12 * sxy - sx * sy) / std::sqrt ((12 * sxx - sx * sx) * (12 * syy - sy * sy));

        const auto score = sarnik::scoreKey (w, profile, tonic, total);
        ASSERT_TRUE (score.has_value());
        EXPECT_LE (std::abs ((long double) *score - std::trunc (r * 10000)), 1.0L) << "round " << round;
    }

    std::array<std::uint64_t, 12> equal {};
    equal.fill (5);
    EXPECT_FALSE (sarnik::scoreKey (equal, sarnik::majorKeyProfile, 0, 60).has_value());
}

TEST (KeyDetection, scoreKeyMatchesTheLongArithmeticOnNoteSetsAndExtremes)
{
    using Weights = std::array<std::uint64_t, 12>;
    const std::uint64_t limit = (std::uint64_t (1) << 53) - 1;

    struct Case
    {
        std::string label;
        Weights weights;
    };
    std::vector<Case> cases;

    // Weights as detectKey gathers them from random note sets of every size and length.
    std::mt19937_64 random (2026);
    for (int round = 0; round < 600; ++round)
    {
        Weights w {};
        const int noteCount = 1 + (int) (random() % 300);
        const std::uint64_t longest = round % 3 == 0 ? 1920 : (round % 3 == 1 ? (std::uint64_t (1) << 32) : (limit / 300));
        const int pitchClasses = 1 + (int) (random() % 12);
        for (int n = 0; n < noteCount; ++n)
            w[(std::size_t) (random() % (std::uint64_t) pitchClasses)] += 1 + random() % longest;
        cases.push_back ({ "random set " + std::to_string (round), w });
    }

    // The edges of the range: the largest total in one, two and all pitch classes
    // (4451 is the larger profile sum, so the profile times limit / 4451 fits),
    // weights that differ by one, and weights following a profile, where the
    // correlation is exactly 1 or -1 and the exact test meets equality.
    Weights single {};
    single[4] = limit;
    cases.push_back ({ "largest total on one pitch class", single });
    cases.push_back ({ "largest total split in two", Weights { limit / 2, 0, 0, 0, 0, 0, 0, limit - limit / 2 } });

    Weights nearlyEqual {};
    nearlyEqual.fill (limit / 12);
    nearlyEqual[11] += limit % 12;
    cases.push_back ({ "twelve nearly equal weights of the largest total", nearlyEqual });
    Weights offByOne {};
    offByOne.fill (1000);
    offByOne[5] = 1001;
    cases.push_back ({ "twelve weights, one longer by one tick", offByOne });
    Weights oneBigRestTiny {};
    oneBigRestTiny.fill (1);
    oneBigRestTiny[0] = limit - 11;
    cases.push_back ({ "one huge weight and eleven of one tick", oneBigRestTiny });

    // Either side of the largest total that 128 bits hold exactly: the total of a
    // typical clip is far below it, a long arrangement's song key can pass it.
    const std::uint64_t narrowEdge = (std::uint64_t (1) << 32) - 1;
    for (const std::uint64_t edge : { narrowEdge, narrowEdge + 1 })
    {
        cases.push_back ({ "total " + std::to_string (edge) + " split in two",
                           Weights { edge / 3, 0, 0, 0, 0, 0, 0, edge - edge / 3 } });
        Weights skewed {};
        skewed.fill (edge / 24);
        skewed[7] = edge - 11 * (edge / 24);
        cases.push_back ({ "total " + std::to_string (edge) + ", one pitch class leading", skewed });
        Weights following {};
        for (int i = 0; i < 12; ++i)
            following[(std::size_t) ((i + 2) % 12)] =
                (edge / 4451) * (std::uint64_t) sarnik::minorKeyProfile[(std::size_t) i];
        following[0] += edge - (edge / 4451) * 4451;
        cases.push_back ({ "total " + std::to_string (edge) + ", the minor profile turned to D", following });
    }
    Weights narrowFollowing {};
    for (int i = 0; i < 12; ++i)
        narrowFollowing[(std::size_t) ((i + 9) % 12)] = (narrowEdge / 4451) * (std::uint64_t) sarnik::minorKeyProfile[(std::size_t) i];
    cases.push_back ({ "the minor profile turned to A, the largest narrow multiple", narrowFollowing });

    for (const auto* profile : { &sarnik::majorKeyProfile, &sarnik::minorKeyProfile })
    {
        for (const std::uint64_t scale : { std::uint64_t (1), std::uint64_t (777), limit / 4451 })
        {
            Weights following {};
            Weights against {};
            for (int i = 0; i < 12; ++i)
            {
                following[(std::size_t) ((i + 5) % 12)] = scale * (std::uint64_t) (*profile)[(std::size_t) i];
                against[(std::size_t) ((i + 5) % 12)] = scale * (std::uint64_t) (700 - (*profile)[(std::size_t) i]);
            }
            cases.push_back ({ "profile turned to F times " + std::to_string (scale), following });
            cases.push_back ({ "profile upside down times " + std::to_string (scale), against });
        }
    }

    Weights equal {};
    equal.fill (limit / 12);
    cases.push_back ({ "all equal", equal });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::uint64_t total = 0;
        for (const auto w : c.weights)
            total += w;
        ASSERT_LE (total, limit);

        for (const auto* profile : { &sarnik::majorKeyProfile, &sarnik::minorKeyProfile })
            for (int tonic = 0; tonic < 12; ++tonic)
                ASSERT_EQ (sarnik::scoreKey (c.weights, *profile, tonic, total),
                           sarnik::test::scoreKeyInLongArithmetic (c.weights, *profile, tonic, total))
                    << "tonic " << tonic << (profile == &sarnik::minorKeyProfile ? " minor" : " major");
    }

    // Spot checks that the exact edges are reached at all.
    const auto& turned = cases[cases.size() - 13].weights; // the major profile turned to F, times 1
    std::uint64_t turnedTotal = 0;
    for (const auto w : turned)
        turnedTotal += w;
    EXPECT_EQ (sarnik::scoreKey (turned, sarnik::majorKeyProfile, 5, turnedTotal), 10000);
    EXPECT_FALSE (sarnik::scoreKey (equal, sarnik::majorKeyProfile, 0, (limit / 12) * 12).has_value());
    std::uint64_t narrowTotal = 0;
    for (const auto w : narrowFollowing)
        narrowTotal += w;
    EXPECT_EQ (sarnik::scoreKey (narrowFollowing, sarnik::minorKeyProfile, 9, narrowTotal), 10000);

    // Beyond the proven bounds there is no score: totals past 2^53 - 1, a
    // total that is not the sum, profile values outside 0..1000. The oracle
    // still has one for each, so the refusal is the bound's, not the input's.
    struct Outside
    {
        std::string label;
        Weights weights;
        std::uint64_t total;
        std::array<std::int32_t, 12> profile;
    };
    auto negativeProfile = sarnik::majorKeyProfile;
    negativeProfile[3] = -40;
    auto hugeProfile = sarnik::minorKeyProfile;
    hugeProfile[0] = 2000000000;
    const Weights mixed { 480, 0, 960, 0, 480, 120, 0, 1440, 0, 240, 0, 60 };
    const std::uint64_t mixedTotal = 3780;
    const Outside outside[] = {
        { "total of 2^60", Weights { std::uint64_t (1) << 59, 0, 0, 0, std::uint64_t (1) << 59 },
          std::uint64_t (1) << 60, sarnik::majorKeyProfile },
        { "total too small", mixed, mixedTotal - 60, sarnik::majorKeyProfile },
        { "total too large", mixed, mixedTotal + 999, sarnik::minorKeyProfile },
        { "negative profile value", mixed, mixedTotal, negativeProfile },
        { "huge profile value", mixed, mixedTotal, hugeProfile },
    };
    for (const auto& c : outside)
        for (int tonic = 0; tonic < 12; ++tonic)
        {
            EXPECT_FALSE (sarnik::scoreKey (c.weights, c.profile, tonic, c.total).has_value())
                << c.label << ", tonic " << tonic;
            EXPECT_TRUE (sarnik::test::scoreKeyInLongArithmetic (c.weights, c.profile, tonic, c.total).has_value())
                << c.label << ", tonic " << tonic;
        }
}

TEST (KeyDetection, songKeyOfAgreeingAndDisagreeingClips)
{
    // Clips that agree: their key.
    const auto agreeing = sarnik::songKey ({ scaleClip (7, false), chord ({ 55, 59, 62 }), {} });
    EXPECT_EQ (describe (agreeing), "G major");

    // Clips that disagree: the longer sounding clip wins, in either order.
    EXPECT_EQ (describe (sarnik::songKey ({ scaleClip (0, false, 960), scaleClip (6, false, 480) })), "C major");
    EXPECT_EQ (describe (sarnik::songKey ({ scaleClip (0, false, 480), scaleClip (6, false, 960) })), "F# major");

    // Evenly balanced, C major against F# major names neither: E minor and A#
    // minor tie on 3362, and the first position wins.
    const auto balanced = sarnik::songKey ({ scaleClip (6, false), scaleClip (0, false) });
    EXPECT_EQ (describe (balanced), "E minor");
    EXPECT_EQ (balanced.scores,
               (std::vector<std::int32_t> { 2896,  895,  -3302, -2673, 405,   1777,  2896,  895,
                                            -3302, -2673, 405,  1777,  -1122, -142,  -2239, -1122,
                                            3362,  1265,  -1122, -142, -2239, -1122, 3362,  1265 }));
    EXPECT_EQ (describe (sarnik::songKey ({ scaleClip (0, false), scaleClip (6, false) })), "E minor");

    // The song key is the key of the joined notes; one bad clip spoils it.
    const auto joined = detectKey (join ({ scaleClip (0, false), scaleClip (7, false) }), {});
    const auto song = sarnik::songKey ({ scaleClip (0, false), scaleClip (7, false) });
    EXPECT_EQ (song.key.value, joined.key.value);
    EXPECT_EQ (song.scores, joined.scores);
    EXPECT_EQ (describe (sarnik::songKey ({ scaleClip (0, false), { note (128, 480) } })), "(fehler)");
    EXPECT_EQ (describe (sarnik::songKey ({})), "(keine_noten)");
}

TEST (KeyDetection, keyTextsConvertBothWays)
{
    for (int tonic = 0; tonic < 12; ++tonic)
    {
        for (const bool minor : { false, true })
        {
            const auto text = keyName ({ tonic, minor });
            const auto parsed = parseKeyName (text);
            ASSERT_TRUE (parsed.has_value()) << text;
            EXPECT_EQ (parsed->tonic, tonic);
            EXPECT_EQ (parsed->minor, minor);
            EXPECT_EQ (text, sarnik::noteNameOfPitchClass (tonic) + (minor ? " minor" : " major"));
        }
    }

    EXPECT_EQ (keyName ({ 10, true }), "A# minor");
    EXPECT_EQ (keyName ({ 0, false }), "C major");
    EXPECT_EQ (sarnik::noteNameOfPitchClass (1), "C#");
    EXPECT_EQ (sarnik::noteNameOfPitchClass (11), "B");
    EXPECT_EQ (sarnik::noteNameOfPitchClass (12), "");
    EXPECT_EQ (sarnik::noteNameOfPitchClass (-1), "");

    const auto cSharpMinor = parseKeyName ("C# minor");
    ASSERT_TRUE (cSharpMinor.has_value());
    EXPECT_EQ (cSharpMinor->tonic, 1);
    EXPECT_TRUE (cSharpMinor->minor);

    for (const auto* text : { "C#minor", "c major", "Db major", "C major ", " C major", "C", "", "C#", "H major",
                              "C Major", "C#  minor", "B# major", "Cb minor", "C# min", "E major\n", "F#m" })
        EXPECT_FALSE (parseKeyName (text).has_value()) << '"' << text << '"';
}

TEST (KeyDetection, notesFitKeyAllowsFivePercentOutside)
{
    const auto withSharp = [] (std::int64_t sharp)
    {
        auto notes = chord ({ 60, 64, 67 }, 1900);
        notes.push_back (note (61, sharp));
        return notes;
    };

    EXPECT_TRUE (sarnik::notesFitKey (chord ({ 60, 64, 67 }), "C major"));
    EXPECT_TRUE (sarnik::notesFitKey (chord ({ 60, 64, 67 }), "A minor"));
    EXPECT_FALSE (sarnik::notesFitKey (chord ({ 60, 64, 67 }), "C minor"));
    EXPECT_TRUE (sarnik::notesFitKey (withSharp (300), "C major"));
    EXPECT_FALSE (sarnik::notesFitKey (withSharp (301), "C major"));

    // Unreadable key texts, silence, and notes that are passed over.
    EXPECT_FALSE (sarnik::notesFitKey (chord ({ 60, 64, 67 }), "C"));
    EXPECT_FALSE (sarnik::notesFitKey ({}, "C major"));
    EXPECT_FALSE (sarnik::notesFitKey (chord ({ 60, 64, 67 }, 0), "C major"));
    const Notes passedOver { note (60, 480), note (61, -5000), note (200, 5000), note (-3, 5000) };
    EXPECT_TRUE (sarnik::notesFitKey (passedOver, "C major"));

    // Sums beyond 2^64 stay exact: 19 x 2^60 inside and 2^60 outside is exactly 5 per cent.
    const std::int64_t big = std::int64_t (1) << 60;
    Notes huge (19, note (60, big));
    huge.push_back (note (61, big));
    EXPECT_TRUE (sarnik::notesFitKey (huge, "C major"));
    huge.back().duration = big + 1;
    EXPECT_FALSE (sarnik::notesFitKey (huge, "C major"));
}

TEST (KeyDetection, joinedTalliesGiveTheKeyOfTheJoinedNotes)
{
    // Lists of every kind (good, drums, silent, bad notes, totals near the
    // 2^53 - 1 limit) cut into parts at random: the tallies of the parts,
    // joined in order, must name what detectKey names for all the notes.
    std::mt19937 random (20261226);
    const std::int64_t limit = (std::int64_t (1) << 53) - 1;

    const auto randomNote = [&random, limit] (int kind)
    {
        std::uniform_int_distribution<int> key (0, 127);
        std::uniform_int_distribution<int> duration (0, 1920);
        std::uniform_int_distribution<int> roll (0, 99);
        auto n = note (key (random), duration (random), roll (random) < 10 ? 9 : 0);
        if (kind == 1)
            n.channel = 9;
        if (kind == 2 && roll (random) < 4)
            n.key = 128; // unreadable
        if (kind == 2 && roll (random) < 20)
            n.channel = std::nullopt; // a tracker's note
        if (kind == 3)
            n.duration = limit / 3 + roll (random) - 50;
        if (kind == 4)
            n.duration = 0;
        return n;
    };

    int known = 0, refused = 0;
    for (int round = 0; round < 400; ++round)
    {
        std::uniform_int_distribution<int> kinds (0, 4);
        std::uniform_int_distribution<int> lengths (0, 12);
        const int kind = kinds (random);

        std::vector<Notes> parts (1 + (std::size_t) lengths (random) % 5);
        Notes all;
        for (auto& part : parts)
        {
            const int length = lengths (random);
            for (int i = 0; i < length; ++i)
                part.push_back (randomNote (kind));
            all.insert (all.end(), part.begin(), part.end());
        }

        sarnik::KeyTally tally;
        std::vector<const Notes*> lists;
        for (const auto& part : parts)
        {
            sarnik::joinKeyTally (tally, sarnik::tallyKeyWeights (part));
            lists.push_back (&part);
        }

        const auto whole = detectKey (all, {});
        const auto joined = sarnik::keyOfTally (tally, {});
        ASSERT_EQ (describe (joined), describe (whole)) << "round " << round;
        EXPECT_EQ (joined.weights, whole.weights);
        EXPECT_EQ (joined.scores, whole.scores);
        EXPECT_EQ (describe (sarnik::songKeyOfLists (lists)), describe (whole));
        (whole.key.known ? known : refused) += 1;
    }

    // Both outcomes came up often enough for the comparison to mean something.
    EXPECT_GT (known, 50);
    EXPECT_GT (refused, 50);

    // The total passing the limit only in the join is caught there, and a
    // failed tally stays failed whatever follows.
    sarnik::KeyTally big;
    sarnik::joinKeyTally (big, sarnik::tallyKeyWeights ({ note (60, limit - 5) }));
    EXPECT_FALSE (big.failed);
    sarnik::joinKeyTally (big, sarnik::tallyKeyWeights ({ note (64, 6) }));
    EXPECT_TRUE (big.failed);
    sarnik::joinKeyTally (big, sarnik::tallyKeyWeights (scaleClip (0, false)));
    EXPECT_EQ (describe (sarnik::keyOfTally (big, {})), "(fehler)");
    EXPECT_EQ (describe (detectKey ({ note (60, limit - 5), note (64, 6) }, {})), "(fehler)");
}
