/*
 * Checks the facts worked out from a list of notes: how many sound, their pitch range, a bit mask
 * of the keys they fit, and a fingerprint hashed from a canonical text. Fixed cases give the
 * expected answers for normal and refused input. Random lists hold two ways to the same answer
 * against each other: the mask against notesFitKey and isPitchInKey, the fingerprint against the
 * hash of canonicalNoteText. The describe overloads turn a result into text, so a value and a
 * refusal go through one comparison.
 */
#include "Core/Analysis/Music/NoteFacts.h"

#include "Core/Analysis/Music/KeyDetection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

using sarnik::SoundingNote;

namespace
{
using Names = std::vector<std::optional<std::string>>;
using Notes = std::vector<SoundingNote>;

SoundingNote note (std::int64_t time, int key, std::int64_t duration, std::optional<int> channel = 0)
{
    SoundingNote n;
    n.time = time;
    n.key = key;
    n.duration = duration;
    n.channel = channel;
    return n;
}

// A refusal is written as its reason in parentheses. A number never starts with one, so a refusal
// cannot be mistaken for a value.
std::string describe (const sarnik::KnownInteger& value)
{
    return value.known ? std::to_string (value.value) : "(" + value.reason + ")";
}

std::string describe (const sarnik::KnownText& value)
{
    return value.known ? value.value : "(" + value.reason + ")";
}

std::string describe (const sarnik::KnownPitchRange& range)
{
    return range.known ? std::to_string (range.low) + ".." + std::to_string (range.high) : "(" + range.reason + ")";
}

// Builds the mask in unsigned arithmetic, so that bit 63 could be set as well. Bits must lie in 0
// to 63; { 0, 24 } gives 1 + 16777216 = 16777217.
std::int64_t bitsOf (std::initializer_list<int> bits)
{
    std::uint64_t mask = 0;
    for (const int bit : bits)
        mask |= std::uint64_t (1) << bit;
    return (std::int64_t) mask;
}

// Key indices: tonic for major, 12 + tonic for minor.
constexpr int cMajor = 0, fMajor = 5, gMajor = 7, dMinor = 14, eMinor = 16, fMinor = 17, aMinor = 21;
// Added to a key index, this gives the bit that says no note lies outside that key: for A minor 24
// + 21 = 45.
constexpr int exact = 24;
} // namespace

TEST (NoteFacts, theFourFactsOfEachClip)
{
    // One clip with its expected answers as describe writes them. In names the track comes first,
    // then the clip. A fingerprint of just "fa1-" stands for any well-formed one; other texts must
    // match exactly.
    struct Case
    {
        std::string label;
        Notes notes;
        Names names;
        std::string count, range, fits, fingerprint;
    };

    const Notes drumNotes = { note (0, 36, 120, 9), note (120, 38, 120, 9) };
    // The only note off the drum channel has no duration and drops out. What is left is all drums,
    // so the key is refused as unsuitable and not for lack of notes.
    const Notes drumAndSilentNote = { note (0, 36, 120, 9), note (0, 60, 0, 1) };
    const Notes ceg = { note (0, 60, 480), note (480, 64, 480), note (960, 67, 480) };
    // C, E and G lie wholly inside these seven keys, so each has both its bits set. F minor is
    // among them although its natural scale has E flat: the raised seventh, E, counts as in key.
    const auto cegFits = std::to_string (bitsOf ({ cMajor, fMajor, gMajor, dMinor, eMinor, fMinor, aMinor,
                                                   exact + cMajor, exact + fMajor, exact + gMajor, exact + dMinor,
                                                   exact + eMinor, exact + fMinor, exact + aMinor }));
    // Works on a copy, so ceg stays the same for the next case. The extra note goes in second
    // place, behind a valid one, so a bad note has to be found beyond the start of the list.
    const auto withNote = [&ceg] (SoundingNote extra)
    {
        auto notes = ceg;
        notes.insert (notes.begin() + 1, extra);
        return notes;
    };

    // This expectation comes from the tested function itself, so the two checks below give it
    // meaning: the C# must change the mask, and the result must not be a refusal. The C# takes
    // 5000 of 6440 ticks, far too much for C major.
    const auto cSharpFits = describe (sarnik::keyFitsFromNotes (withNote (note (0, 61, 5000, 1)), {}));
    EXPECT_NE (cSharpFits, cegFits);
    EXPECT_NE (cSharpFits.front(), '(');

    // The refusals differ by fact. A negative duration spoils all four, a key outside 0 to 127
    // leaves only the count, and a negative start spoils only the fingerprint. In the last row the
    // drum note widens the pitch range down to 37, yet leaves the key mask as it was.
    const std::vector<Case> cases {
        { "C E G", ceg, {}, "3", "60..67", cegFits, "fa1-" },
        { "empty clip", {}, {}, "0", "(keine_noten)", "(keine_noten)", "(keine_noten)" },
        { "only zero durations", { note (0, 60, 0), note (10, 64, 0) }, { std::string ("Lead") }, "0", "(keine_noten)",
          "(keine_noten)", "(keine_noten)" },
        { "negative duration", withNote (note (0, 62, -1)), {}, "(fehler)", "(fehler)", "(fehler)", "(fehler)" },
        { "key 128", withNote (note (0, 128, 480)), {}, "4", "(fehler)", "(fehler)", "(fehler)" },
        { "key -1", withNote (note (0, -1, 480)), {}, "4", "(fehler)", "(fehler)", "(fehler)" },
        // A long C# is counted as melody unless it is on MIDI channel 10: a note without a
        // channel (a tracker's) or on a tracker channel above 15 is no drum note.
        { "no channel", withNote (note (0, 61, 5000, std::nullopt)), {}, "4", "60..67", cSharpFits, "fa1-" },
        { "channel 16", withNote (note (0, 61, 5000, 16)), {}, "4", "60..67", cSharpFits, "fa1-" },
        { "tracker channel 40", withNote (note (0, 61, 5000, 40)), {}, "4", "60..67", cSharpFits, "fa1-" },
        { "negative start", withNote (note (-1, 60, 480)), {}, "4", "60..67", cegFits, "(fehler)" },
        { "drum notes only", drumNotes, {}, "2", "36..38", "(ungeeignet)", "fa1-" },
        { "drum notes and zero melody", drumAndSilentNote, {}, "1", "36..36", "(ungeeignet)", "fa1-" },
        { "track named Kick 1", ceg, { std::string ("Kick 1"), std::nullopt }, "3", "60..67", "(ungeeignet)", "fa1-" },
        { "clip named Snares", ceg, { std::nullopt, std::string ("Snares") }, "3", "60..67", "(ungeeignet)", "fa1-" },
        { "Phantom Pad", ceg, { std::string ("Phantom Pad") }, "3", "60..67", cegFits, "fa1-" },
        { "Stride Piano", ceg, { std::string ("Stride Piano") }, "3", "60..67", cegFits, "fa1-" },
        { "Bottom Bass", ceg, { std::string ("Bottom Bass") }, "3", "60..67", cegFits, "fa1-" },
        { "drum notes beside melody", withNote (note (0, 37, 5000, 9)), {}, "4", "37..67", cegFits, "fa1-" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (describe (sarnik::countSoundingNotes (c.notes)), c.count);
        EXPECT_EQ (describe (sarnik::notePitchRange (c.notes)), c.range);

        const auto fits = sarnik::keyFitsFromNotes (c.notes, c.names);
        EXPECT_EQ (describe (fits), c.fits);

        // A well-formed fingerprint has 20 characters: the prefix of 4 and 16 hex digits for the
        // 64-bit hash.
        const auto fingerprint = sarnik::noteFingerprint (3840, c.notes);
        if (c.fingerprint == "fa1-")
            EXPECT_TRUE (fingerprint.known && fingerprint.value.starts_with ("fa1-") && fingerprint.value.size() == 20)
                << describe (fingerprint);
        else
            EXPECT_EQ (describe (fingerprint), c.fingerprint);

        for (const auto origin : { fits.origin, fingerprint.origin, sarnik::countSoundingNotes (c.notes).origin,
                                   sarnik::notePitchRange (c.notes).origin })
            EXPECT_TRUE (origin == 0 || origin == 1);
    }
}

TEST (NoteFacts, keyFitsAtTheFivePercentEdge)
{
    // The three chord notes add up to 5700 ticks, so the C# alone sets the share outside C major.
    const auto withSharp = [] (std::int64_t sharp)
    {
        return Notes { note (0, 60, 1900), note (0, 64, 1900), note (0, 67, 1900), note (0, 61, sharp) };
    };

    // 300 of 6000 ticks outside is exactly 5 per cent: C major still fits, not exactly.
    const auto atEdge = sarnik::keyFitsFromNotes (withSharp (300), {});
    ASSERT_TRUE (atEdge.known);
    EXPECT_EQ (atEdge.origin, 1);
    EXPECT_NE (atEdge.value & bitsOf ({ cMajor }), 0);
    EXPECT_EQ (atEdge.value & bitsOf ({ exact + cMajor }), 0);

    // One tick more makes 301 of 6001, just over 5 per cent, and C major must lose its fit bit as
    // well.
    const auto beyond = sarnik::keyFitsFromNotes (withSharp (301), {});
    ASSERT_TRUE (beyond.known);
    EXPECT_EQ (beyond.value & bitsOf ({ cMajor, exact + cMajor }), 0);

    // Bits 48 to 63 are never set, even when every key fits some notes.
    Notes everything;
    for (int key = 60; key < 72; ++key)
        everything.push_back (note (0, key, 1));
    everything.push_back (note (0, 60, 1000000));
    const auto all = sarnik::keyFitsFromNotes (everything, {});
    ASSERT_TRUE (all.known);
    // The cast comes before the shift, so a set bit 63 would not be copied into the bits above
    // when moving right.
    EXPECT_EQ ((std::uint64_t) all.value >> 48, 0u);

    // The duration sum stops at 2^53 - 1.
    const std::int64_t limit = (std::int64_t (1) << 53) - 1;
    // Only the shares count, so one note of the greatest length fits the same keys as one of a
    // single tick. One more tick brings the sum to 2^53, which is refused.
    EXPECT_EQ (describe (sarnik::keyFitsFromNotes ({ note (0, 60, limit) }, {})),
               std::to_string (sarnik::keyFitsFromNotes ({ note (0, 60, 1) }, {}).value));
    EXPECT_EQ (describe (sarnik::keyFitsFromNotes ({ note (0, 60, limit), note (0, 64, 1) }, {})), "(fehler)");
}

TEST (NoteFacts, keyFitsOfEveryKeyAgreeWithTheFitOfTheNotes)
{
    // Bit i (C major first, minor from bit 12) says what notesFitKey says of that key; bit 24 + i
    // that no note lies outside it. Note sets of few and many pitch classes, each in every key.
    std::mt19937 random (89);
    for (int round = 0; round < 200; ++round)
    {
        Notes notes;
        // Steps of 7 semitones run round the circle of fifths, so neighbouring draws share many
        // keys. From base 5, seven steps give 5, 0, 7, 2, 9, 4, 11, the scale of C major. Keys lie
        // between 48 and 83, so the notes are always valid and the mask is known.
        const int pitchClasses = 1 + round % 12;
        const int base = (int) (random() % 12);
        for (int n = 0; n < 4 + round % 9; ++n)
            notes.push_back (note (n * 240, 48 + (base + (int) (random() % (unsigned) pitchClasses) * 7) % 12 + 12 * (n % 3),
                                   1 + (std::int64_t) (random() % 960)));

        const auto fits = sarnik::keyFitsFromNotes (notes, {});
        ASSERT_TRUE (fits.known);
        for (int index = 0; index < 24; ++index)
        {
            const auto key = sarnik::keyName ({ index % 12, index > 11 });
            SCOPED_TRACE ("round " + std::to_string (round) + ", " + key);
            EXPECT_EQ ((fits.value >> index & 1) != 0, sarnik::notesFitKey (notes, key));
            // Durations play no part here: a single tick outside the key clears the exact bit,
            // though the fit bit may stay set.
            const bool noneOutside = std::all_of (notes.begin(), notes.end(), [&] (const SoundingNote& n)
                                                  { return sarnik::isPitchInKey (n.key % 12, index % 12, index > 11); });
            EXPECT_EQ ((fits.value >> (24 + index) & 1) != 0, noneOutside);
        }
    }
}

TEST (NoteFacts, canonicalTextAndFingerprintBytes)
{
    // The notes are given out of order and on different channels; the text must sort them and
    // leave the channels out.
    const Notes twoNotes = { note (480, 62, 480, 3), note (0, 60, 480, 0) };

    const auto text = sarnik::canonicalNoteText (3840, twoNotes);
    EXPECT_EQ (describe (text), "L3840;0:60:480;480:62:480");
    // A fixed hash pins the exact bytes. A change to the text format would still agree with itself
    // in the random test below, but not with this value.
    EXPECT_EQ (describe (sarnik::noteFingerprint (3840, twoNotes)), "fa1-cd268d504b19d248");

    // Published FNV-1a 64 values.
    EXPECT_EQ (sarnik::fnv1a64Hex (""), "cbf29ce484222325");
    EXPECT_EQ (sarnik::fnv1a64Hex ("a"), "af63dc4c8601ec8c");

    // A length of 0 is valid; a negative one is not.
    EXPECT_EQ (describe (sarnik::canonicalNoteText (0, { note (0, 60, 480) })), "L0;0:60:480");
    EXPECT_EQ (describe (sarnik::noteFingerprint (0, { note (0, 60, 480) })), "fa1-7ecb046d7d20daf8");
    EXPECT_EQ (describe (sarnik::noteFingerprint (-1, twoNotes)), "(fehler)");
    EXPECT_EQ (sarnik::noteFingerprint (-1, twoNotes).origin, 0);

    // Sorted by time, then key, then duration; zero durations dropped; no
    // separators or signs beyond the fixed ones.
    const Notes tangled = { note (10, 64, 7), note (10, 60, 9), note (10, 60, 3), note (0, 99, 0), note (2, 127, 1) };
    EXPECT_EQ (describe (sarnik::canonicalNoteText (12, tangled)), "L12;2:127:1;10:60:3;10:60:9;10:64:7");
}

TEST (NoteFacts, canonicalTextWritesTheWidestNumbersWhole)
{
    // The largest times and lengths keep all their digits.
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // For the first note, time plus duration would overflow 64 bits, so the text has to be written
    // without working out where a note ends.
    const Notes wide = { note (largest, 0, largest), note (1000000000000, 127, 9007199254740991) };
    EXPECT_EQ (describe (sarnik::canonicalNoteText (largest, wide)),
               "L9223372036854775807;1000000000000:127:9007199254740991;9223372036854775807:0:9223372036854775807");
}

TEST (NoteFacts, fingerprintIgnoresOrderChannelsAndVelocities)
{
    Notes notes = { note (0, 60, 480, 0), note (480, 64, 240, 1), note (960, 67, 480, 2), note (960, 48, 960, 3) };
    const auto original = sarnik::noteFingerprint (7680, notes);
    ASSERT_TRUE (original.known);

    Notes shuffled (notes.rbegin(), notes.rend());
    // Channel 9 would make these drum notes for the key, but the fingerprint must not care.
    // Reversing the list also swaps the two notes at 960, which the sort by key has to put right.
    for (auto& n : shuffled)
    {
        n.channel = 9;
        n.vel = "0.25";
    }
    shuffled.push_back (note (100, 70, 0, std::nullopt));

    EXPECT_EQ (sarnik::noteFingerprint (7680, shuffled).value, original.value);
    // The clip length is part of the hashed text, so one tick more gives another fingerprint for
    // the same notes.
    EXPECT_NE (sarnik::noteFingerprint (7681, notes).value, original.value);

    auto moved = notes;
    moved[1].time += 1;
    EXPECT_NE (sarnik::noteFingerprint (7680, moved).value, original.value);
}

TEST (NoteFacts, fingerprintIsTheHashOfTheCanonicalText)
{
    // The fingerprint hashes the canonical text as it is written; over many
    // random lists (negative and zero values, the widest numbers) both must
    // stay the same text and the same refusal.
    std::mt19937_64 random (7);
    // Pairs such as 9 and 10 or 99 and 100 lie on both sides of a change in the number of digits.
    const std::vector<std::int64_t> edges = { 0, 1, 9, 10, 99, 100, 959, 960, 1000000, -1,
                                              std::numeric_limits<std::int64_t>::max() };
    const auto value = [&random, &edges] () -> std::int64_t
    {
        switch (random() % 4)
        {
            case 0: return edges[random() % edges.size()];
            case 1: return (std::int64_t) (random() % 100000);
            // The shift clears the top bit, so the cast gives a value from 0 up to the largest
            // 64-bit integer, never a negative one.
            case 2: return (std::int64_t) (random() >> 1);
            default: return (std::int64_t) (random() % 4000) - 20;
        }
    };

    int known = 0;
    for (int round = 0; round < 2000; ++round)
    {
        Notes notes;
        // Between 0 and 11 notes with keys from -6 to 133, so empty lists and keys beyond both
        // ends occur. C++ leaves the order of the draws within a call of note open, so the lists
        // may differ between compilers; the checks hold for whatever list comes out.
        const auto count = random() % 12;
        for (std::uint64_t i = 0; i < count; ++i)
            notes.push_back (note (value(), (int) (random() % 140) - 6, value()));

        const auto length = value();
        const auto text = sarnik::canonicalNoteText (length, notes);
        const auto fingerprint = sarnik::noteFingerprint (length, notes);

        if (text.known)
        {
            ++known;
            ASSERT_EQ (describe (fingerprint), "fa1-" + sarnik::fnv1a64Hex (text.value)) << text.value;
            EXPECT_EQ (fingerprint.origin, text.origin);
        }
        else
        {
            ASSERT_EQ (describe (fingerprint), describe (text));
        }
    }
    // Refusals alone would also make the loop pass; this makes sure that enough rounds compared
    // real hashes.
    EXPECT_GT (known, 200);
}
