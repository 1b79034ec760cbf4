// The eight-bar piece of a track's notes: cap, window, cuts, the note limit
// and the texts it accepts.

#include "Audio/NotePreviews.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using sarnik::buildEightBarPreview;

TextNote velNote (const std::string& time, const std::string& duration, const std::string& key,
                  const std::string& vel = "0.5")
{
    TextNote n;
    n.time = time;
    n.duration = duration;
    n.key = key;
    n.vel = vel;
    return n;
}
} // namespace

TEST (EightBarPreview, capsAtEightBarsOrFortySecondsWithTheDefaultsOfUnusableTexts)
{
    struct Case
    {
        std::string tempo, numerator, denominator;
        double cap;
    } cases[] = {
        {"", "3", "4", 12.0},       // 120 BPM, 3/4: eight bars are 12 s
        {"40", "4", "4", 40.0},     // eight bars last 48 s: 40 s at most
        {"abc", "0", "-2", 16.0},   // everything falls back to 120 and 4/4
        {"1e-300", "4", "4", 40.0}, // absurdly slow is still capped
    };
    for (const auto& c : cases)
    {
        const auto piece = buildEightBarPreview ({velNote ("0", "1", "60")}, c.tempo, c.numerator, c.denominator,
                                                 std::nullopt, "beats");
        EXPECT_DOUBLE_EQ (piece.cap, c.cap) << c.tempo;
    }
}

TEST (EightBarPreview, cutsAtTheWindowEndFromTheBarOfTheFirstNote)
{
    // 120 BPM, 4/4: bars of 2 s; notes from beat 17 (8.5 s) to beat 60 (30 s).
    std::vector<TextNote> notes = {velNote ("17", "1", "60"), velNote ("47", "2", "62"), velNote ("48", "1", "64"),
                                   velNote ("58", "2", "65")};
    const auto piece = buildEightBarPreview (notes, "120", "4", "4", std::nullopt, "beats");
    EXPECT_DOUBLE_EQ (piece.cap, 16.0);
    EXPECT_DOUBLE_EQ (piece.length, 16.0); // 22 s of whole bars, cut at the cap: window 8 s .. 24 s
    ASSERT_EQ (piece.notes.size(), 2u);    // beat 48 starts at the window end, beat 58 beyond it
    EXPECT_DOUBLE_EQ (piece.notes[0].start, 0.5);
    EXPECT_DOUBLE_EQ (piece.notes[1].start, 15.5);
    EXPECT_DOUBLE_EQ (piece.notes[1].duration, 0.5); // crossed the window end
    EXPECT_EQ (piece.noteTexts[1].time, "31");
    EXPECT_EQ (piece.noteTexts[1].duration, "1");
    EXPECT_EQ (piece.noteTexts[1].vel, std::optional<std::string> ("0.5"));
    EXPECT_DOUBLE_EQ (piece.lastEnd, 16.0);
    EXPECT_TRUE (piece.truncated);
    EXPECT_TRUE (piece.cutAtEightBars);

    // At 40 BPM the cap is 40 s, not eight bars: truncated but not cut at eight bars.
    const auto slow = buildEightBarPreview ({velNote ("0", "100", "60")}, "40", "4", "4", std::nullopt, "beats");
    EXPECT_DOUBLE_EQ (slow.length, 40.0);
    EXPECT_TRUE (slow.truncated);
    EXPECT_FALSE (slow.cutAtEightBars);
}

TEST (EightBarPreview, aLengthHintDecidesTheLengthUnlessBelowASixtyFourthBeat)
{
    const std::vector<TextNote> notes = {velNote ("0", "1", "60"), velNote ("7", "4", "62")};
    const auto hinted = buildEightBarPreview (notes, "120", "4", "4", 8.0, "beats");
    EXPECT_DOUBLE_EQ (hinted.length, 4.0);
    EXPECT_TRUE (hinted.truncated);
    EXPECT_FALSE (hinted.cutAtEightBars);
    EXPECT_DOUBLE_EQ (buildEightBarPreview (notes, "120", "4", "4", 3.0, "seconds").length, 3.0);
    // Ignored: the bars of the notes decide (the last ends at beat 11, so three bars).
    EXPECT_DOUBLE_EQ (buildEightBarPreview (notes, "120", "4", "4", 0.01, "beats").length, 6.0);
    EXPECT_DOUBLE_EQ (buildEightBarPreview (notes, "120", "4", "4", -4.0, "beats").length, 6.0);
}

TEST (EightBarPreview, leavesOutNotesWhoseTextsDoNotRead)
{
    struct Case
    {
        TextNote note;
        bool kept;
    } cases[] = {
        {velNote ("0", "1", "60"), true},       {velNote ("0", "1", "-0"), true},
        {velNote ("0", "1", "127"), true},      {velNote ("0", "1", "60.0"), false},
        {velNote ("0", "1", "+60"), false},     {velNote ("0", "1", " 60"), false},
        {velNote ("0", "1", "128"), false},     {velNote ("0", "1", "-1"), false},
        {velNote ("0", "0", "60"), false},      {velNote ("-1", "1", "60"), false},
        {velNote ("x", "1", "60"), false},      {velNote ("0", "1", "60", "loud"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (buildEightBarPreview ({c.note}, "120", "4", "4", std::nullopt, "beats").notes.size(),
                   c.kept ? 1u : 0u)
            << c.note.time << " " << c.note.duration << " " << c.note.key;

}

TEST (EightBarPreview, notesWithoutVelocityPlayAtMediumVolume)
{
    // Some formats store notes without a velocity; they play as clip playback
    // plays them, and their texts keep the missing velocity.
    auto noVelocity = velNote ("0", "1", "60");
    noVelocity.vel.reset();
    auto later = noVelocity;
    later.time = "4";
    const auto piece = buildEightBarPreview ({noVelocity, later, velNote ("2", "1", "62", "1")}, "120", "4", "4",
                                             std::nullopt, "beats");
    ASSERT_EQ (piece.notes.size(), 3u);
    EXPECT_EQ (piece.notes[0].velocity, 64);
    EXPECT_EQ (piece.notes[1].velocity, 127);
    EXPECT_EQ (piece.notes[2].velocity, 64);
    EXPECT_DOUBLE_EQ (piece.notes[2].start, 2.0);
    EXPECT_EQ (piece.noteTexts[0].vel, std::nullopt);
    EXPECT_EQ (piece.noteTexts[1].vel, std::optional<std::string> ("1"));
    EXPECT_DOUBLE_EQ (piece.length, 4.0); // two bars, up to the end of beat 5
    EXPECT_FALSE (piece.truncated);
}

TEST (EightBarPreview, keepsTheFirstTwoThousandNotesByStart)
{
    std::vector<TextNote> notes;
    for (int i = 2499; i >= 0; --i)
        notes.push_back (velNote (std::to_string (i * 0.01), "0.01", std::to_string (i % 128)));
    const auto piece = buildEightBarPreview (notes, "120", "4", "4", std::nullopt, "beats");
    ASSERT_EQ (piece.notes.size(), sarnik::maxPreviewNotes);
    EXPECT_EQ (piece.noteTexts.size(), piece.notes.size());
    EXPECT_TRUE (piece.truncated);
    EXPECT_EQ (piece.notes.front().key, 0);
    EXPECT_NEAR (piece.notes.back().start, 1999 * 0.005, 1e-3); // times are whole ticks
}
