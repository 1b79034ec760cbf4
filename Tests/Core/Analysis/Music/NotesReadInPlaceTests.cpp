// The note analyses read a clip's notes in place when every note sounds and
// they come in order, and go through a sorted list of the sounding notes
// otherwise. Both ways must give the same answers: the random clips here are
// analysed as they are, with silent notes slipped in, and shuffled.

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/NameWords.h"
#include "Core/Analysis/Music/NoteFacts.h"
#include "Core/Analysis/Music/NoteLabels.h"
#include "Core/Analysis/Music/SimilarityFeatures.h"
#include "Core/Formats/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace sarnik;

namespace
{
using Notes = std::vector<SoundingNote>;

// The velocity text depends on the key alone and is cut to two decimals: key 60 gives 60 % 7 = 4,
// so 0.2 + 0.4 and "0.60". Notes of the same key thus always carry the same velocity.
SoundingNote note (std::int64_t time, std::int32_t key, std::int64_t duration, std::int32_t channel = 0)
{
    SoundingNote n;
    n.time = time;
    n.key = key;
    n.duration = duration;
    n.channel = channel;
    n.vel = std::to_string (0.2 + 0.1 * (double) (key % 7)).substr (0, 4);
    return n;
}

/** A clip of sounding notes in order of time, then key, each (time, key) once:
    sometimes chords, sometimes a line, sometimes a drum pattern. */
Notes randomClip (std::mt19937& random)
{
    std::uniform_int_distribution<int> count (1, 60);
    std::uniform_int_distribution<int> step (0, 3);
    std::uniform_int_distribution<int> low (24, 90);
    std::uniform_int_distribution<int> spread (1, 30);
    std::uniform_int_distribution<int> length (1, 8);
    std::uniform_int_distribution<int> channel (0, 15);

    const int bottom = low (random);
    const int width = spread (random);
    std::uniform_int_distribution<int> key (bottom, std::min (127, bottom + width));
    // One draw in sixteen on average puts the whole clip on the drum channel; a clip never mixes
    // drum notes with others.
    const bool drums = channel (random) == 9;

    // The map does the sorting and drops repeats: emplace keeps the first note at a (time, key)
    // and ignores later ones. A clip may therefore hold fewer notes than were drawn, but at least
    // one. A step of 0 leaves the time as it was, which is how chords arise.
    std::map<std::pair<std::int64_t, std::int32_t>, SoundingNote> byPlace;
    std::int64_t time = 0;
    for (int i = count (random); i > 0; --i)
    {
        time += 120 * step (random);
        const auto k = key (random);
        byPlace.emplace (std::make_pair (time, k), note (time, k, 120 * length (random), drums ? 9 : 0));
    }

    Notes notes;
    for (auto& [place, n] : byPlace)
        notes.push_back (n);
    return notes;
}

/** The same notes with silent ones (duration 0) slipped in at random places. */
Notes withSilentNotes (Notes notes, std::mt19937& random)
{
    // The range is set from the size before the inserts. The list only grows, so every position
    // drawn stays valid. The silent notes have times from 5000 to 5034 wherever they land, so they
    // can break the order in time as well.
    std::uniform_int_distribution<std::size_t> at (0, notes.size());
    for (int i = 0; i < 3; ++i)
        notes.insert (notes.begin() + (std::ptrdiff_t) at (random), note (5000 + 17 * i, 60 + i, 0));
    return notes;
}

Notes shuffled (Notes notes, std::mt19937& random)
{
    std::shuffle (notes.begin(), notes.end(), random);
    return notes;
}

std::string describe (const KnownClipFeatures& f)
{
    if (! f.known)
        return "(" + f.reason + ")";
    return featuresText (f.value.melody) + " | " + featuresText (f.value.rhythm) + " | " + featuresText (f.value.chord);
}

// Writes the fields into one line, so one comparison covers them and a failure shows both sides. A
// field that is not written here is not compared, so a new one in NoteStatistics has to be added.
std::string describe (const NoteStatistics& s)
{
    std::string text = std::to_string (s.count) + " " + std::to_string (s.keySum) + " " + std::to_string (s.durationSum)
                       + " " + std::to_string (s.durationMax) + " " + std::to_string (s.keyLow) + " "
                       + std::to_string (s.keyHigh) + " " + std::to_string (s.polyTime) + " "
                       + std::to_string (s.soundTime) + " " + std::to_string (s.chordTime) + " "
                       + std::to_string (s.silentTime) + " " + std::to_string (s.span) + " "
                       + (s.velocitiesKnown ? "v" : "-") + (s.allOnDrumChannel ? "d" : "-") + " |";
    for (const auto v : s.velocities)
        text += " " + std::to_string (v);
    text += " |";
    for (const auto v : s.intervals)
        text += " " + std::to_string (v);
    text += " |";
    for (const auto v : s.keys)
        text += " " + std::to_string (v);
    text += " |";
    for (const auto& onset : s.onsets)
        text += " " + std::to_string (onset.time) + ":" + std::to_string (onset.key);
    return text;
}

// The words are written in the order they come in, so a change of order counts as a difference
// too.
std::string describe (const NoteRoleWords& words)
{
    std::string text = words.drums ? "drums:" : "-:";
    for (const auto& word : words.words)
        text += " " + word;
    return text;
}

/** The chord sequence as a map from bar to pitch classes gives it, for notes in any order. */
std::vector<std::int8_t> chordsByBarMap (const Notes& notes, std::int64_t barTicks, int tonic)
{
    // Holds pointers into notes, which must stay unchanged while this list is in use.
    std::vector<const SoundingNote*> kept;
    for (const auto& n : notes)
        if (n.duration > 0)
            kept.push_back (&n);
    std::stable_sort (kept.begin(), kept.end(), [] (auto* a, auto* b) { return a->time < b->time; });

    std::map<std::int64_t, unsigned> classesOfBar;
    // A note counts only for the bar it starts in, however long it sounds. With bars of 3840
    // ticks, key 64 at time 4800 sets bit 4 of bar 1. Bars without a sounding note get no entry.
    for (const auto* n : kept)
        classesOfBar[n->time / barTicks] |= 1u << (n->key % 12);

    std::vector<std::int8_t> moves;
    std::optional<int> previous;
    for (const auto& [bar, classes] : classesOfBar)
    {
        std::optional<int> root;
        // Tries the pitch classes from C upwards and takes the first that is a chord root, so the
        // lowest one wins where several would do.
        for (int w = 0; w < 12 && ! root; ++w)
        {
            if ((classes & (1u << w)) == 0)
                continue;
            std::vector<int> intervals;
            for (int p = 0; p < 12; ++p)
                if (p != w && (classes & (1u << p)) != 0)
                    intervals.push_back ((p - w + 12) % 12);
            // The bar holds a single pitch class, so no other candidate can follow and the bar has
            // no chord.
            if (intervals.empty())
                break;
            // Pitch classes below the candidate wrap round, so the intervals can come out of
            // order: from 7, the classes 0, 4 and 11 give 5, 9 and 4.
            std::sort (intervals.begin(), intervals.end());
            if (isChordRoot (intervals))
                root = w;
        }
        // A bar without a root adds nothing and leaves previous alone, so the next move is
        // measured from the last chord found.
        if (! root)
            continue;
        // The first move is measured from the tonic. Adding 12 keeps the result in 0 to 11: with
        // tonic 0, the roots 0, 5, 7, 0 give the moves 0, 5, 2, 5.
        moves.push_back ((std::int8_t) ((*root - previous.value_or (tonic) + 12) % 12));
        previous = root;
    }
    return moves;
}
} // namespace

TEST (NotesReadInPlace, SimilarityFeaturesAlikeInEveryOrder)
{
    const std::optional<std::string> four = std::string ("4");
    const std::optional<std::string> three = std::string ("3");
    std::mt19937 random (4711);

    for (int round = 0; round < 400; ++round)
    {
        const auto notes = randomClip (random);
        const int tonic = round % 12;
        const auto& numerator = round % 3 == 0 ? three : four;
        const auto plain = clipSimilarityFeatures (notes, numerator, four, tonic, false);
        ASSERT_TRUE (plain.known) << plain.reason;

        // Here the sounding notes keep their order among themselves, so all three features must
        // match even where several notes start together.
        EXPECT_EQ (describe (clipSimilarityFeatures (withSilentNotes (notes, random), numerator, four, tonic, false)),
                   describe (plain))
            << "round " << round;

        // With each time held by one note, any order sorts back to the same notes.
        Notes oneNotePerTime;
        // The clip is sorted by time and then key, so the note kept for each time is the lowest.
        for (const auto& n : notes)
            if (oneNotePerTime.empty() || oneNotePerTime.back().time != n.time)
                oneNotePerTime.push_back (n);
        EXPECT_EQ (describe (clipSimilarityFeatures (shuffled (oneNotePerTime, random), numerator, four, tonic, false)),
                   describe (clipSimilarityFeatures (oneNotePerTime, numerator, four, tonic, false)))
            << "round " << round;

        // Chords may be shuffled here because only the chord feature is compared: it rests on the
        // set of pitch classes in each bar, and that set does not depend on the order of notes.
        const auto mixed = shuffled (withSilentNotes (notes, random), random);
        const auto chords = clipSimilarityFeatures (mixed, numerator, four, tonic, false);
        // The bar length for the comparison has to follow the numerator chosen above: three
        // quarter notes of 960 ticks make 2880, four make 3840.
        EXPECT_EQ (featuresText (chords.value.chord),
                   featuresText (chordsByBarMap (mixed, round % 3 == 0 ? 2880 : 3840, tonic)))
            << "round " << round;
    }
}

TEST (NotesReadInPlace, NoteStatisticsAndWordsAlikeInEveryOrder)
{
    std::mt19937 random (1234);

    for (int round = 0; round < 400; ++round)
    {
        const auto notes = randomClip (random);
        const auto plain = describe (noteStatistics (notes));
        const auto words = describe (noteRoleWords (notes));

        // Each (time, key) is held once, so every order sorts back to the same list.
        for (const auto& other : { withSilentNotes (notes, random), shuffled (notes, random),
                                   shuffled (withSilentNotes (notes, random), random) })
        {
            // The loop runs over three variants: silent notes added with the rest in order, the
            // order lost with every note sounding, and both at once. Each condition for reading in
            // place is thus broken alone and together.
            EXPECT_EQ (describe (noteStatistics (other)), plain) << "round " << round;
            EXPECT_EQ (describe (noteRoleWords (other)), words) << "round " << round;
        }
    }
}

TEST (NotesReadInPlace, MelodyScoreCountsSlotsOfOnsetsInAnyOrder)
{
    std::mt19937 random (99);

    for (int round = 0; round < 300; ++round)
    {
        const auto statistics = noteStatistics (randomClip (random));
        // With four onsets there are two between the first and the last, the fewest that can
        // change places.
        if (statistics.onsets.size() < 4)
            continue;

        // The score reads the first and the last onset; the order between them
        // only changes how the slots are counted.
        auto mixed = statistics;
        // Only the copy is shuffled, and both ends stay put, so the span read from them is the
        // same for both scores.
        std::shuffle (mixed.onsets.begin() + 1, mixed.onsets.end() - 1, random);
        EXPECT_EQ (melodyScore (mixed), melodyScore (statistics)) << "round " << round;
    }
}

TEST (NotesReadInPlace, FingerprintAlikeInEveryOrder)
{
    std::mt19937 random (555);

    for (int round = 0; round < 300; ++round)
    {
        auto notes = randomClip (random);
        // A repeated note keeps the list in order; shuffled, it sorts back next to its twin.
        notes.insert (notes.begin() + 1, notes.front());
        const auto plainText = canonicalNoteText (15360, notes);
        const auto plainPrint = noteFingerprint (15360, notes);

        for (const auto& other : { withSilentNotes (notes, random), shuffled (notes, random) })
        {
            // The text is compared beside the hash, since it shows which note differs where the
            // hash only shows that something does.
            EXPECT_EQ (canonicalNoteText (15360, other).value, plainText.value) << "round " << round;
            EXPECT_EQ (noteFingerprint (15360, other).value, plainPrint.value) << "round " << round;
        }
    }
}

TEST (NotesReadInPlace, KeyWithTheDrumWordsLookedUpBefore)
{
    using Names = std::vector<std::optional<std::string>>;
    // No names at all, names without a drum word, a drum word in the track name, and one in the
    // clip name.
    const Names nameCases[] = { {},
                                { std::nullopt, std::string ("Pattern 1") },
                                { std::string ("Drums"), std::nullopt },
                                { std::string ("Lead"), std::string ("Kick 2") } };
    std::mt19937 random (7);

    // The fixed clips cover no notes, only a silent note, only drum notes, a plain triad and three
    // neighbouring semitones; random clips follow.
    std::vector<Notes> noteCases { {}, { note (0, 60, 0) }, { note (0, 36, 480, 9), note (480, 38, 480, 9) },
                                   { note (0, 60, 480), note (0, 64, 480), note (0, 67, 480) },
                                   { note (0, 60, 480), note (480, 61, 480), note (960, 62, 480) } };
    for (int i = 0; i < 40; ++i)
        noteCases.push_back (randomClip (random));

    for (const auto& notes : noteCases)
    {
        for (const auto& names : nameCases)
        {
            const bool drumNames = hasDrumWord (names);
            // Both calls below get the same tally, so a difference can only come from how the
            // names are handled: one looks for drum words itself, the other is given the answer.
            const auto tally = tallyKeyWeights (notes);
            const auto full = keyOfTally (tally, names).key;
            const auto alone = keyTextOfTally (tally, drumNames);
            EXPECT_EQ (alone.known, full.known);
            EXPECT_EQ (alone.value, full.value);
            // Reasons are compared as well, so both ways must refuse for the same cause and not
            // merely both refuse.
            EXPECT_EQ (alone.reason, full.reason);

            const auto fits = keyFitsFromNotes (notes, names);
            // The same check for the key mask, this time starting from the notes.
            const auto given = keyFitsGivenDrumNames (notes, drumNames);
            EXPECT_EQ (given.known, fits.known);
            EXPECT_EQ (given.value, fits.value);
            EXPECT_EQ (given.reason, fits.reason);
        }
    }
}
