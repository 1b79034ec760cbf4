/*
 * Checks the conversions between beat texts, seconds, ticks and bars, the note pictures built on
 * them, and the small classes derived from length, pitch and tempo. The expected values fix a
 * scale of 960 ticks per beat and a tick range of plus or minus 2^53 - 1, which beats, bars and
 * seconds all share. Most results carry either a value with an origin or a reason, and the
 * describe helpers flatten that into one text, so a table row can state the whole outcome. Picture
 * tests build notes with textNote or soundingNote and then compare counters and boxes. The last
 * test raises calculation versions while it runs.
 */
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Model/CalcVersions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace sarnik;

namespace
{

const double infinity = std::numeric_limits<double>::infinity();

/** "known <value> @<origin>" or "unknown <reason>", so one comparison shows both shapes. */
template <typename T> std::string describe (const Known<T>& value)
{
    // An unknown result must have origin and value at their defaults. Leftovers add a suffix, so a
    // plain "unknown fehler" in a table also proves that neither field was filled in.
    if (! value.known)
        return "unknown " + value.reason + (value.origin != 0 ? " (origin set)" : "") +
               (value.value != T{} ? " (value set)" : "");

    // std::to_string prints a double with six decimals and an integer with none. "known 960 @0"
    // therefore also shows that the value is an integer, while a difference beyond the sixth
    // decimal of a double goes unnoticed.
    return "known " + std::to_string (value.value) + " @" + std::to_string (value.origin) +
           (value.reason.empty() ? "" : " (reason set)");
}

// Prints the index, which counts from 0, before the number, which counts from 1: tick 3840 in bars
// of 3840 gives "1/2 @1". For an unknown position only the reason is compared.
std::string describe (const BarPosition& position)
{
    if (! position.ok)
        return "unknown " + position.reason;

    return std::to_string (position.barIndex) + "/" + std::to_string (position.barNumber) + " @" +
           std::to_string (position.origin);
}

// Time and duration are beat texts and the key is text too, so a case can hold unreadable input
// such as "x" or "+60".
ContentNote textNote (std::string time, std::string duration, std::string key, OptionalText vel = std::nullopt)
{
    ContentNote note;
    note.time = std::move (time);
    note.duration = std::move (duration);
    note.key = std::move (key);
    note.vel = std::move (vel);
    return note;
}

// Here time and duration are whole ticks and the key is a number. Only the velocity is still text
// and can be unreadable.
SoundingNote soundingNote (std::int64_t time, std::int32_t key, std::int64_t duration, OptionalText vel = std::nullopt)
{
    SoundingNote note;
    note.time = time;
    note.key = key;
    note.duration = duration;
    note.vel = std::move (vel);
    return note;
}

} // namespace

//==============================================================================
TEST (MusicalTime, roundHalfAwayRoundsHalvesAwayFromZeroAndNeverGivesMinusZero)
{
    struct Case
    {
        double input;
        double expected;
    };

    // 0.49999999999999994 is the largest double below 0.5. Adding 0.5 to it gives exactly 1.0 in
    // double arithmetic, so a plain floor (x + 0.5) would return 1 instead of 0.
    // 4503599627370495.5 is 2^52 - 0.5, close to the point where doubles stop having fractions.
    const Case cases[] = {{0.5, 1}, {-0.5, -1}, {2.5, 3},       {-2.5, -3}, {0.49999999999999994, 0},
                          {1.4, 1}, {-1.6, -2}, {1e300, 1e300}, {-0.4, 0},  {4503599627370495.5, 4503599627370496}};

    for (const auto& c : cases)
    {
        const auto rounded = roundHalfAway (c.input);
        // Has to be an ASSERT, because the next lines dereference the optional.
        ASSERT_TRUE (rounded.has_value()) << c.input;
        EXPECT_EQ (*rounded, c.expected) << c.input;
        // EXPECT_EQ treats -0 and 0 as equal, so the sign bit needs its own check. The input -0.4
        // is the row that could produce a minus zero.
        EXPECT_FALSE (std::signbit (*rounded) && *rounded == 0) << c.input << " gave -0";
    }

    EXPECT_FALSE (std::signbit (*roundHalfAway (-0.0)));
    EXPECT_FALSE (roundHalfAway (infinity).has_value());
    EXPECT_FALSE (roundHalfAway (-infinity).has_value());
    EXPECT_FALSE (roundHalfAway (std::nan ("")).has_value());
}

// A text is either read in full or refused with "fehler"; spaces, commas, doubled signs and
// trailing characters are not skipped. The range limit applies to the ticks after the
// multiplication by 960, not to the beats.
TEST (MusicalTime, beatsToTicksRoundsAndKeepsTheTickRange)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };

    // Expected ticks are beats times 960, rounded with halves away from zero: 0.00053 * 960 =
    // 0.5088 gives 1, and -2345624805921.75 * 960 is exactly -2251799813684880. At the limit,
    // 9382499223688 beats give 9007199254740480 ticks, and one beat more would give
    // 9007199254741440, above 2^53 - 1 = 9007199254740991.
    const Case cases[] = {
        {"1", "known 960 @0"},
        {"+2", "known 1920 @0"},
        {"-0.25", "known -240 @0"},
        {"0.00052", "known 0 @0"}, // 0.4992 ticks
        {"0.00053", "known 1 @0"},
        {"-0.00053", "known -1 @0"},
        {"-0", "known 0 @0"},
        {"1e3", "known 960000 @0"},
        // Plain decimals on a whole tick and off it, and the forms around them.
        {"0.0125", "known 12 @0"},
        {"0.001", "known 1 @0"}, // 0.96 ticks
        {"-1.5", "known -1440 @0"},
        {"1.", "known 960 @0"},
        {".5", "known 480 @0"},
        {"-.5", "known -480 @0"},
        {"+.5", "known 480 @0"},
        {"000000000000001", "known 960 @0"},
        {"0000000000000001", "known 960 @0"},
        {"0.00000000000001", "known 0 @0"},
        // 2^51 ticks lie between these two whole beat counts.
        {"2345624805922", "known 2251799813685120 @0"},
        {"2345624805923", "known 2251799813686080 @0"},
        {"-2345624805921.75", "known -2251799813684880 @0"},
        {".", "unknown fehler"},
        {"-", "unknown fehler"},
        {"1..2", "unknown fehler"},
        {"--1", "unknown fehler"},
        {"+-1", "unknown fehler"},
        {"1-", "unknown fehler"},
        // 2^53 - 1 ticks lie between these two whole beat counts.
        {"9382499223688", "known 9007199254740480 @0"},
        {"-9382499223688", "known -9007199254740480 @0"},
        {"9382499223689", "unknown fehler"},
        {"-9382499223689", "unknown fehler"},
        {"1e300", "unknown fehler"},
        {"", "unknown fehler"},
        {"1,5", "unknown fehler"},
        {" 1", "unknown fehler"},
        {"INF", "unknown fehler"},
        {"NaN", "unknown fehler"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (beatsToTicks (c.text)), c.expected) << "\"" << c.text << "\"";
}

TEST (MusicalTime, positiveNumberAndTheSecondsConversions)
{
    // Zero and negative numbers get the same reason as text that is no number. The tempo arguments
    // below follow the same rule.
    EXPECT_EQ (describe (positiveNumber ("0.1")), "known 0.100000 @0");
    EXPECT_EQ (describe (positiveNumber ("0")), "unknown fehler");
    EXPECT_EQ (describe (positiveNumber ("-3")), "unknown fehler");
    EXPECT_EQ (describe (positiveNumber ("x")), "unknown fehler");

    // Ticks are seconds * tempo / 60 * 960, so 1 s at 120 is 2 beats or 1920 ticks. The result
    // stays a double: 0.001 s at 100 gives 1.6.
    EXPECT_EQ (describe (secondsToTicks (1.0, "120")), "known 1920.000000 @0");
    EXPECT_EQ (describe (secondsToTicks (0.001, "100")), "known 1.600000 @0"); // not rounded
    EXPECT_EQ (describe (secondsToTicks (-0.5, "60")), "known -480.000000 @0");

    for (const char* badTempo : {"0", "-120", "", "fast"})
        EXPECT_EQ (describe (secondsToTicks (1.0, badTempo)), "unknown fehler") << badTempo;

    // Seconds that are not finite are refused, and so is a finite input whose result leaves the
    // double range: 1e306 * 1e10 / 60 * 960 is about 1.6e317.
    EXPECT_EQ (describe (secondsToTicks (infinity, "120")), "unknown fehler");
    EXPECT_EQ (describe (secondsToTicks (1e306, "1e10")), "unknown fehler"); // overflows

    EXPECT_EQ (describe (ticksToSeconds (1920, "120")), "known 1.000000 @0");
    EXPECT_EQ (describe (ticksToSeconds (-960, "60")), "known -1.000000 @0");
    // rfind with position 0 tests only for the prefix "known ". The largest allowed tick count
    // must convert, but its exact seconds are not compared; the two lines after it step one tick
    // past each end of the range.
    EXPECT_EQ (describe (ticksToSeconds (maxTickMagnitude, "60")).rfind ("known ", 0), 0u);
    EXPECT_EQ (describe (ticksToSeconds (maxTickMagnitude + 1, "60")), "unknown fehler");
    EXPECT_EQ (describe (ticksToSeconds (-maxTickMagnitude - 1, "60")), "unknown fehler");
    EXPECT_EQ (describe (ticksToSeconds (960, "0")), "unknown fehler");
    EXPECT_EQ (describe (ticksToSeconds (960, "")), "unknown fehler");
}

TEST (MusicalTime, ticksPerBarOfTimeSignatureTexts)
{
    struct Case
    {
        const char* numerator;
        const char* denominator;
        const char* expected;
    };

    // A bar has numerator * 3840 / denominator ticks, since a whole note is 4 * 960. 7/16 gives
    // 26880 / 16 = 1680, while 5/7 gives 19200 / 7, which is not whole. The two reasons differ:
    // "keine_taktart" covers texts that are not plain positive integers and values beyond the tick
    // range, "nicht_ganzzahlig" a readable signature without a whole tick count. The numerator
    // 2345624805923 over 1 would need 9007199254744320 ticks, so it falls under the first.
    const Case cases[] = {
        {"4", "4", "known 3840 @1"},
        {"+4", "4", "known 3840 @1"},
        {"3", "4", "known 2880 @1"},
        {"6", "8", "known 2880 @1"},
        {"7", "16", "known 1680 @1"},
        {"04", "4", "known 3840 @1"},
        {"2345624805922", "1", "known 9007199254740480 @1"},
        {"2345624805923", "1", "unknown keine_taktart"},
        {"5", "7", "unknown nicht_ganzzahlig"},
        {"4", "15360", "known 1 @1"},
        {"4", "15361", "unknown nicht_ganzzahlig"},
        {"4", "9007199254740991", "unknown nicht_ganzzahlig"},
        {"4", "9007199254740992", "unknown keine_taktart"},
        {"-4", "4", "unknown keine_taktart"},
        {"4", "-4", "unknown keine_taktart"},
        {"-0", "4", "unknown keine_taktart"},
        {"4", "0", "unknown keine_taktart"},
        {"0", "4", "unknown keine_taktart"},
        {"", "4", "unknown keine_taktart"},
        {"4", "", "unknown keine_taktart"},
        {"+", "4", "unknown keine_taktart"},
        {"4.0", "4", "unknown keine_taktart"},
        {"4 ", "4", "unknown keine_taktart"},
        {"++4", "4", "unknown keine_taktart"},
        {"99999999999999999999", "4", "unknown keine_taktart"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (ticksPerBar (c.numerator, c.denominator)), c.expected)
            << "\"" << c.numerator << "\" / \"" << c.denominator << "\"";
}

TEST (MusicalTime, barOfTickFloorsTowardMinusInfinity)
{
    struct Case
    {
        std::int64_t tick;
        std::int64_t ticksPerBar;
        const char* expected;
    };

    // Integer division in C++ truncates toward zero and would put tick -1 into bar index 0.
    // Flooring gives index -1, and -3840 still belongs to that bar while -3841 opens index -2. The
    // bar number is the index plus 1, so the bar just before the first has number 0. A bar length
    // of zero or less, or beyond the tick range, is refused like a tick out of range.
    const Case cases[] = {
        {0, 3840, "0/1 @1"},
        {3839, 3840, "0/1 @1"},
        {3840, 3840, "1/2 @1"},
        {-1, 3840, "-1/0 @1"},
        {-3840, 3840, "-1/0 @1"},
        {-3841, 3840, "-2/-1 @1"},
        {maxTickMagnitude, 1, "9007199254740991/9007199254740992 @1"},
        {maxTickMagnitude + 1, 3840, "unknown fehler"},
        {-maxTickMagnitude - 1, 3840, "unknown fehler"},
        {5, maxTickMagnitude + 1, "unknown fehler"},
        {5, 0, "unknown fehler"},
        {5, -3840, "unknown fehler"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (barOfTick (c.tick, c.ticksPerBar)), c.expected) << c.tick << " at " << c.ticksPerBar;
}

TEST (MusicalTime, barStartsCoverTheLength)
{
    // The first argument is the ticks per bar, the second the length. A length of exactly one bar
    // gives one start, because a start at 3840 would lie at the end and not inside.
    const auto one = barStarts (3840, 3840);
    ASSERT_TRUE (one.ok);
    EXPECT_EQ (one.extra, 1);
    ASSERT_EQ (one.items.size(), 1u);
    EXPECT_EQ (one.items[0].startTick, 0);
    EXPECT_EQ (one.items[0].barNumber, 1);

    // One tick past the first bar is enough for a second start, so the count is the length divided
    // by the bar, rounded up.
    const auto two = barStarts (3840, 3841);
    ASSERT_EQ (two.items.size(), 2u);
    EXPECT_EQ (two.items[1].startTick, 3840);
    EXPECT_EQ (two.items[1].barNumber, 2);

    // No length is a valid empty answer and not an error: callers see ok with no items.
    for (const std::int64_t length : {0, -7})
    {
        const auto none = barStarts (3840, length);
        EXPECT_TRUE (none.ok) << length;
        EXPECT_TRUE (none.items.empty()) << length;
    }

    EXPECT_EQ (barStarts (1, 200000).items.size(), 200000u);

    // The limit of 200000 starts is inclusive. One more refuses the whole request with an empty
    // list instead of returning the first 200000.
    const auto tooMany = barStarts (1, 200001);
    EXPECT_FALSE (tooMany.ok);
    EXPECT_EQ (tooMany.reason, "zu_viele_taktanfaenge");
    EXPECT_TRUE (tooMany.items.empty());

    // A bar length of zero would otherwise be a divisor. Bad bar lengths and lengths beyond the
    // tick range share the reason "fehler", separate from the one for too many starts.
    EXPECT_EQ (barStarts (0, 100).reason, "fehler");
    EXPECT_EQ (barStarts (-3840, 100).reason, "fehler");
    EXPECT_EQ (barStarts (3840, maxTickMagnitude + 1).reason, "fehler");
    EXPECT_EQ (barStarts (maxTickMagnitude + 1, 100).reason, "fehler");
}

//==============================================================================
TEST (MusicalTime, textNotesPictureLaysOutTheReadableNotes)
{
    // Keys 60 and 64 span 5 rows, padded to 12; the picture ends at the greatest end (2 beats).
    const std::vector<ContentNote> notes = {
        textNote ("0", "1", "60", std::string ("1")),
        textNote ("1", "1", "64", std::string ("2")), // velocity out of range: no velocity
        textNote ("1.5", "0.001", "62"),              // narrower than the smallest width
        textNote ("0", "0", "70"),                    // silent
        textNote ("-1", "1", "60"),                   // negative time
        textNote ("0", "1", "+60"),                   // key text with a plus sign
        textNote ("0", "1", "128"),
        textNote ("x", "1", "60"),
    };

    // Of the eight notes three become boxes, one is silent, and four are unreadable: the negative
    // time, "+60", 128 and "x". Notes left out do not widen the key range, so the silent key 70
    // leaves the highest key at 64.
    const auto picture = textNotesPicture (notes);
    ASSERT_TRUE (picture.ok) << picture.reason;
    EXPECT_EQ (picture.origin, 1);
    EXPECT_EQ (picture.length, 1920);
    EXPECT_EQ (picture.lowestKey, 60);
    EXPECT_EQ (picture.highestKey, 64);
    EXPECT_EQ (picture.silentNotes, 1);
    EXPECT_EQ (picture.unreadableNotes, 4);
    ASSERT_EQ (picture.boxes.size(), 3u);

    // Half of the unused rows goes above the notes: (12 - 5) * 0.5 = 3.5. Rows count down from the
    // highest key, so key 60 lies 4 rows below 64 and has y = (4 + 3.5) / 12.
    const double pad = (12 - 5) * 0.5;
    EXPECT_DOUBLE_EQ (picture.boxes[0].x, 0.0);
    EXPECT_DOUBLE_EQ (picture.boxes[0].y, (4 + pad) / 12);
    EXPECT_DOUBLE_EQ (picture.boxes[0].width, 0.5);
    EXPECT_DOUBLE_EQ (picture.boxes[0].height, 1.0 / 12);
    EXPECT_EQ (picture.boxes[0].velocity, std::optional<std::int32_t> (127));

    EXPECT_DOUBLE_EQ (picture.boxes[1].x, 0.5);
    EXPECT_DOUBLE_EQ (picture.boxes[1].y, pad / 12);
    // An unreadable velocity does not make the note unreadable; the box is kept and only its
    // velocity is empty.
    EXPECT_FALSE (picture.boxes[1].velocity.has_value());

    // 0.001 beats round to 1 tick, which is 1/1920 or about 0.0005 of the picture, so the minimum
    // width of 0.008 applies.
    EXPECT_DOUBLE_EQ (picture.boxes[2].width, 0.008);
}

TEST (MusicalTime, notesPicturesWithoutKeptNotesSayWhy)
{
    // "keine klingende Note" needs at least one silent note and no unreadable one. An empty list,
    // or one unreadable note beside a silent one, gives "keine lesbare Note".
    EXPECT_EQ (textNotesPicture ({}).reason, "keine lesbare Note");
    EXPECT_EQ (textNotesPicture ({textNote ("0", "0", "60")}).reason, "keine klingende Note");
    EXPECT_EQ (textNotesPicture ({textNote ("0", "0", "60"), textNote ("0", "1", "200")}).reason, "keine lesbare Note");

    EXPECT_EQ (soundingNotesPicture ({soundingNote (0, 60, 0), soundingNote (960, 62, 0)}, 3840).reason,
               "keine klingende Note");
    // A sounding note with a positive duration that starts exactly at the clip length is unreadable.
    const auto atEnd = soundingNotesPicture ({soundingNote (3840, 60, 10)}, 3840);
    EXPECT_FALSE (atEnd.ok);
    EXPECT_EQ (atEnd.reason, "keine lesbare Note");
    EXPECT_EQ (atEnd.unreadableNotes, 1);

    // The clip length is judged before the notes: the note here is readable, yet the reason names
    // the length.
    for (const std::int64_t length : {0, -1})
        EXPECT_EQ (soundingNotesPicture ({soundingNote (0, 60, 10)}, length).reason, "keine positive Cliplaenge");
}

TEST (MusicalTime, soundingNotesPictureSpansTheClipAndCutsAtItsEnd)
{
    // The width of the picture is the clip length, not the greatest note end. Starts at -1 and
    // 5000 lie outside the clip and count as unreadable; the note at 100 has no duration and
    // counts as silent. The second note would end at 2880 + 3840 = 6720, so only 960 of its ticks
    // remain, a quarter of the clip.
    const auto picture =
        soundingNotesPicture ({soundingNote (0, 48, 960, std::string ("0.5")), soundingNote (2880, 72, 3840),
                               soundingNote (-1, 60, 5), soundingNote (100, 60, 0), soundingNote (5000, 60, 10)},
                              3840);

    ASSERT_TRUE (picture.ok);
    EXPECT_EQ (picture.length, 3840);
    EXPECT_EQ (picture.unreadableNotes, 2);
    EXPECT_EQ (picture.silentNotes, 1);
    ASSERT_EQ (picture.boxes.size(), 2u);
    EXPECT_DOUBLE_EQ (picture.boxes[0].width, 0.25);
    EXPECT_EQ (picture.boxes[0].velocity, std::optional<std::int32_t> (64));
    EXPECT_DOUBLE_EQ (picture.boxes[1].x, 0.75);
    EXPECT_DOUBLE_EQ (picture.boxes[1].width, 0.25); // cut at the clip end
    // Keys 48 to 72 take 25 rows, more than the minimum of 12, so there is no padding and the
    // highest key has y = 0.
    EXPECT_DOUBLE_EQ (picture.boxes[1].height, 1.0 / 25);
    EXPECT_DOUBLE_EQ (picture.boxes[1].y, 0.0);
}

TEST (MusicalTime, soundingBoxesKeepTheNoteOrderAndPadANarrowPitchSpan)
{
    // Keys 60..64 take 5 of 12 rows, 3.5 rows of room above; the notes left out
    // sit between kept ones, which keep the order of their notes.
    const struct
    {
        SoundingNote note;
        // Rows with false must produce no box, so their x, y and width are placeholders that are
        // not compared.
        bool kept;
        // Fractions of the whole picture. The minimum width does not move a box: the note at 3839
        // keeps x = 3839/3840, so with 0.008 its right edge lies slightly past 1.
        double x, y, width;
    } cases[] = {
        {soundingNote (1920, 64, 960), true, 0.5, 3.5 / 12, 0.25},
        {soundingNote (0, 130, 960), false, 0, 0, 0},
        {soundingNote (0, 60, 3840), true, 0.0, 7.5 / 12, 1.0},
        {soundingNote (960, 62, 0), false, 0, 0, 0},
        {soundingNote (3839, 61, 1), true, 3839.0 / 3840, 6.5 / 12, 0.008}, // the narrowest bar
        {soundingNote (3840, 63, 10), false, 0, 0, 0},
        {soundingNote (2880, 62, 9999), true, 0.75, 5.5 / 12, 0.25},
    };
    std::vector<SoundingNote> notes;
    for (const auto& c : cases)
        notes.push_back (c.note);

    const auto picture = soundingNotesPicture (notes, 3840);
    ASSERT_TRUE (picture.ok);
    EXPECT_EQ (picture.lowestKey, 60);
    EXPECT_EQ (picture.highestKey, 64);
    EXPECT_EQ (picture.unreadableNotes, 2);
    EXPECT_EQ (picture.silentNotes, 1);
    // Index of the next expected box. It advances only for kept rows, which ties each box to its
    // own note and makes a wrong order visible.
    std::size_t next = 0;
    for (const auto& c : cases)
    {
        if (! c.kept)
            continue;
        // Stops before an index past the end when too few boxes came back. The comparison of next
        // with the box count after the loop catches surplus boxes.
        ASSERT_LT (next, picture.boxes.size());
        const auto& box = picture.boxes[next++];
        EXPECT_DOUBLE_EQ (box.x, c.x) << c.note.time;
        EXPECT_DOUBLE_EQ (box.y, c.y) << c.note.time;
        EXPECT_DOUBLE_EQ (box.width, c.width) << c.note.time;
        EXPECT_DOUBLE_EQ (box.height, 1.0 / 12) << c.note.time;
    }
    EXPECT_EQ (next, picture.boxes.size());

    // A picture without a kept note holds no box.
    const auto none = soundingNotesPicture ({soundingNote (0, 200, 10), soundingNote (5, 60, 0)}, 3840);
    EXPECT_FALSE (none.ok);
    EXPECT_TRUE (none.boxes.empty());
}

TEST (MusicalTime, eachBoxHasTheVelocityOfItsOwnNote)
{
    // Repeated, changed, missing and unreadable velocities in a row: none is
    // carried over from the note before.
    const std::optional<std::string> texts[] = {std::string ("0.5"), std::string ("0.5"), std::nullopt,
                                                std::string ("1"),   std::string ("0.5"), std::string ("2"),
                                                std::string ("2"),   std::string ("0")};
    // 0.5 * 127 = 63.5 rounds to 64. The velocity text "0" gives 1 here, while unitTo7Bit gives 0
    // for the same text, so the two conversions are not interchangeable.
    const std::optional<std::int32_t> expected[] = {64, 64, std::nullopt, 127, 64, std::nullopt, std::nullopt, 1};
    std::vector<SoundingNote> notes;
    // Starts are 100 ticks apart with durations of 50, all on one key and inside the clip. Every
    // note therefore gets a box, and box i belongs to text i.
    for (std::size_t i = 0; i < std::size (texts); ++i)
        notes.push_back (soundingNote ((std::int64_t) i * 100, 60, 50, texts[i]));

    const auto picture = soundingNotesPicture (notes, 3840);
    ASSERT_EQ (picture.boxes.size(), std::size (expected));
    for (std::size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (picture.boxes[i].velocity, expected[i]) << i;
}

//==============================================================================
TEST (MusicalTime, usedLengthClassGroupsByBars)
{
    struct Case
    {
        std::int64_t ticks;
        const char* expected;
    };

    // With 3840 ticks per bar, class 0 is less than one bar and class 1 exactly one. Above that
    // the upper ends are inclusive: up to 2 bars is 2, up to 4 is 3, up to 8 is 4, up to 16 is 5,
    // and anything longer is 6. So 15360 ticks, 4 bars, are class 3 and 15361 are class 4. A
    // negative length counts as class 0.
    const Case cases[] = {{0, "known 0 @1"},     {3839, "known 0 @1"},  {3840, "known 1 @1"},  {3841, "known 2 @1"},
                          {7680, "known 2 @1"},  {7681, "known 3 @1"},  {15360, "known 3 @1"}, {15361, "known 4 @1"},
                          {30720, "known 4 @1"}, {30721, "known 5 @1"}, {61440, "known 5 @1"}, {61441, "known 6 @1"},
                          {-5, "known 0 @1"}};

    for (const auto& c : cases)
        EXPECT_EQ (describe (usedLengthClass (c.ticks, "4", "4", false)), c.expected) << c.ticks;

    // Each cause has its own reason. An empty numerator or denominator is reported as missing,
    // while unreadable or uneven signatures pass on the reason known from ticksPerBar.
    EXPECT_EQ (describe (usedLengthClass (std::nullopt, "4", "4", false)), "unknown wie-benutzt@1 fehlt");
    EXPECT_EQ (describe (usedLengthClass (3840, "4", "4", true)), "unknown Taktart wechselt");
    EXPECT_EQ (describe (usedLengthClass (3840, "", "4", false)), "unknown Taktart fehlt");
    EXPECT_EQ (describe (usedLengthClass (3840, "4", "", false)), "unknown Taktart fehlt");
    EXPECT_EQ (describe (usedLengthClass (3840, "5", "7", false)), "unknown nicht_ganzzahlig");
    EXPECT_EQ (describe (usedLengthClass (3840, "x", "4", false)), "unknown keine_taktart");
    // A bar of 6/8 has 2880 ticks, so 8640 ticks are 3 bars and land in class 3. With 4/4 bars the
    // class would be the same, but from 2.25 bars.
    EXPECT_EQ (describe (usedLengthClass (2880 * 3, "6", "8", false)), "known 3 @1");
}

TEST (MusicalTime, pitchRangeTempoAndStoredNumberClasses)
{
    // Both ends are needed, and the lower key must not exceed the higher one.
    EXPECT_EQ (describe (pitchRangeClass (std::nullopt, 60)), "unknown tonumfang@1 fehlt");
    EXPECT_EQ (describe (pitchRangeClass (60, std::nullopt)), "unknown tonumfang@1 fehlt");
    EXPECT_EQ (describe (pitchRangeClass (64, 60)), "unknown ungueltiger Tonumfang");
    // Equal keys are class 0 before the sum is looked at: 100 + 100 = 200 would otherwise be class
    // 3. For other ranges the sum of both keys decides, with limits at 108 and 132, as the numbers
    // beside the next lines show.
    EXPECT_EQ (describe (pitchRangeClass (100, 100)), "known 0 @1");
    EXPECT_EQ (describe (pitchRangeClass (40, 67)), "known 1 @1"); // 107
    EXPECT_EQ (describe (pitchRangeClass (40, 68)), "known 2 @1"); // 108
    EXPECT_EQ (describe (pitchRangeClass (60, 71)), "known 2 @1"); // 131
    EXPECT_EQ (describe (pitchRangeClass (60, 72)), "known 3 @1"); // 132

    struct TempoCase
    {
        double bpm;
        std::int32_t band;
    };

    // Each limit belongs to the band above it: 90, 110, 130 and 150 open bands 1 to 4, and there
    // is no upper end.
    for (const auto& c :
         {TempoCase{0, 0}, TempoCase{89.99, 0}, TempoCase{90, 1}, TempoCase{109.9, 1}, TempoCase{110, 2},
          TempoCase{130, 3}, TempoCase{149.99, 3}, TempoCase{150, 4}, TempoCase{999, 4}})
        EXPECT_EQ (tempoClass (c.bpm), c.band) << c.bpm;

    // The flag wins over the text, so both "120" and "" give 1 when it is true. Otherwise an empty
    // text gives 2, a positive number 0, and anything else, zero included, 3.
    EXPECT_EQ (describe (storedNumberState ("120", true)), "known 1 @0");
    EXPECT_EQ (describe (storedNumberState ("", true)), "known 1 @0");
    EXPECT_EQ (describe (storedNumberState ("", false)), "known 2 @0");
    EXPECT_EQ (describe (storedNumberState ("120", false)), "known 0 @0");
    EXPECT_EQ (describe (storedNumberState ("0", false)), "known 3 @0");
    EXPECT_EQ (describe (storedNumberState ("abc", false)), "known 3 @0");
}

TEST (MusicalTime, unitRangeTextsAsMidiValues)
{
    struct Case
    {
        const char* text;
        std::optional<std::int32_t> sevenBit;
        std::optional<std::int32_t> fourteenBit;
    };

    // The factors are 127 and 16383: 0.25 gives 31.75 and 4095.75, rounded to 32 and 4096. Values
    // outside 0 to 1 are refused, not clamped.
    const Case cases[] = {
        {"0", 0, 0},
        {"1", 127, 16383},
        {"0.5", 64, 8192}, // 63.5 and 8191.5 round away from zero
        {"0.25", 32, 4096},
        {"1.01", std::nullopt, std::nullopt},
        {"-0.1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"half", std::nullopt, std::nullopt},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (unitTo7Bit (c.text), c.sevenBit) << c.text;
        EXPECT_EQ (unitTo14Bit (c.text), c.fourteenBit) << c.text;
    }
}

TEST (MusicalTime, theReasonsOfAMissingCalculationNameItsCurrentVersion)
{
    // Fixed version texts in these reasons would name an old version once a calculation is raised.
    struct Case
    {
        const char* calc;
        // A function and not a finished text, because the reason has to be built twice, before and
        // after the version is raised.
        std::function<std::string()> reason;
        const char* shape;
    };
    const std::vector<Case> cases {
        {usedTicksCalc, [] { return usedLengthClass (std::nullopt, "4", "4", false).reason; }, "NAME fehlt"},
        {pitchRangeCalc, [] { return pitchRangeClass (std::nullopt, 60).reason; }, "NAME fehlt"},
        {fingerprintCalc, [] { return notRecordedReason (fingerprintCalc); }, "Rechenweg NAME nicht vermerkt"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.calc);
        const auto expected = [&c] (std::int32_t version)
        {
            std::string text = c.shape;
            // Replaces the four characters of "NAME" with the version text, so each shape must
            // contain that word; without it find returns npos and replace throws.
            return text.replace (text.find ("NAME"), 4, calcVersionText ({c.calc, version}));
        };
        // Must be read before the raise below, since both expectations count from this version.
        const auto now = currentCalcVersion (c.calc);
        EXPECT_EQ (c.reason(), expected (now));
        // Has to stay a named object: a temporary would be destroyed at the end of this statement,
        // before the second comparison.
        const RaisedCalcVersion raise (c.calc);
        EXPECT_EQ (c.reason(), expected (now + 1));
    }
}
