/*
 * Checks how the content of one clip is flattened into the list of notes that are heard, in ticks
 * of 960 per beat. Most tests build a small XML text with the string helpers, parse it, pick a
 * clip with a locator and compare the outcome as text, either the notes or the verdict of a
 * refusal. Play range and loop become windows onto the content; notes are cut to each window and
 * moved to its place, and clips inside clips are placed the same way. Other tests call the inner
 * stages directly with a PlacementCount, which carries the limits across levels. There a refusal
 * is thrown as a Stop, while clipSoundingNotes returns it in the outcome.
 */
#include "Core/Analysis/Music/SoundingNotes.h"

#include "Core/Readers/Common/ClipReader.h"
#include "Core/Readers/Common/ReaderDocuments.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace sarnik;
using namespace sarnik::asused;
using sarnik::test::checkedTree;
using sarnik::test::findNode;
using sarnik::test::projectXml;
using sarnik::test::rawTree;

namespace
{

// Matches the first clip that arrangementOf() places. The empty last part is the slot, which only
// slot locators fill.
const ClipLocator firstOfT1{ClipLocator::arrangementKind, "t1", 0, {}};

/** A project whose arrangement holds the clips on track t1. */
DawNode arrangementOf (const std::string& clipsXml, const std::string& lanesAttributes = "")
{
    return rawTree ("<Project><Arrangement><Lanes track=\"t1\"" + lanesAttributes + "><Clips>" + clipsXml +
                    "</Clips></Lanes></Arrangement></Project>");
}

// Only the first clip in the text is flattened.
SoundingNotesOutcome flatten (const std::string& clipXml, const std::string& lanesAttributes = "")
{
    return clipSoundingNotes (arrangementOf (clipXml, lanesAttributes), firstOfT1);
}

std::string notesXml (const std::string& notes)
{
    return "<Notes>" + notes + "</Notes>";
}

// Time and duration are given in beats. The optional last text is pasted into the tag and has to
// bring its own leading blank.
std::string note (const std::string& time, const std::string& duration, const std::string& key,
                  const std::string& more = "")
{
    return "<Note time=\"" + time + "\" duration=\"" + duration + "\" key=\"" + key + "\"" + more + "/>";
}

/** "time:key:duration" per note in ticks, in list order. */
std::string notesText (const std::vector<SoundingNote>& notes)
{
    std::string text;

    for (const auto& n : notes)
        text += (text.empty() ? "" : " ") + std::to_string (n.time) + ":" + std::to_string (n.key) + ":" +
                std::to_string (n.duration);

    return text;
}

/** The notes, or "refused: " and the verdict. */
std::string resultText (const SoundingNotesOutcome& outcome)
{
    if (! outcome.ok)
        return "refused: " + outcome.verdict;

    return notesText (outcome.notes);
}

// Says "ok" for any accepted clip, even a silent one, so it fits cases where only the refusal
// matters.
std::string verdictOf (const std::string& clipXml, const std::string& lanesAttributes = "")
{
    const auto outcome = flatten (clipXml, lanesAttributes);
    return outcome.ok ? "ok" : outcome.verdict;
}

// The lanes stand beside the notes in one Lanes element, so their transposition reaches the single
// note. It starts at 0 and lasts one beat, which leaves only the key to vary between cases.
std::string transposed (const std::string& lanes, const std::string& key = "60")
{
    return "<Clip time=\"0\" duration=\"4\"><Lanes>" + lanes + notesXml (note ("0", "1", key)) + "</Lanes></Clip>";
}

// The unit is a whole attribute with its leading blank; empty means the lane names no unit.
std::string transposeLane (const std::string& points, const std::string& unit = "")
{
    return "<Points" + unit + "><Target expression=\"transpose\"/>" + points + "</Points>";
}

std::string point (const std::string& value)
{
    return "<RealPoint time=\"0\" value=\"" + value + "\"/>";
}

} // namespace

//==============================================================================
TEST (SoundingNotes, playRangeSetsTheLengthAndTheWindowEnd)
{
    // In content ticks the two notes run from 6720 to 10560 and from 14400 to 18240, so a range
    // can cut the first, the second or both.
    const auto notes = notesXml (note ("7", "4", "60") + note ("15", "4", "62"));

    struct Case
    {
        const char* attributes;
        // The length follows the duration where there is one, even if playStop ends the sound
        // earlier: duration 16 with playStop 8 still gives 15360.
        std::int64_t length;
        const char* expected;
    };

    // With playStart 2 and playStop 10 the window runs from 1920 to 9600, so key 60 lands at 6720
    // - 1920 = 4800 and is cut to 9600 - 6720 = 2880. In the last row playStart rounds to 6721:
    // key 60 starts before it and is dropped whole, although it would last until 10560. That
    // window ends at 14401, which leaves one tick of key 62.
    const Case cases[] = {
        // playStop beyond the duration: the duration ends the window.
        {"duration=\"16\" playStop=\"20\"", 15360, "6720:60:3840 14400:62:960"},
        {"duration=\"16\" playStop=\"8\"", 15360, "6720:60:960"},
        {"duration=\"15\"", 14400, "6720:60:3840"},
        // Without a duration the length is playStop - playStart.
        {"playStart=\"2\" playStop=\"10\"", 7680, "4800:60:2880"},
        {"duration=\"16\" playStart=\"7\"", 15360, "0:60:3840 7680:62:3840"},
        {"duration=\"0\"", 0, ""},
        {"duration=\"4\" playStart=\"2\" playStop=\"2\"", 3840, ""},
        // A note 1 tick before playStart is left out; one exactly at the window end too.
        {"duration=\"8\" playStart=\"7.001\"", 7680, "7679:62:1"},
    };

    for (const auto& c : cases)
    {
        const auto outcome = flatten ("<Clip time=\"0\" " + std::string (c.attributes) + ">" + notes + "</Clip>");
        EXPECT_EQ (resultText (outcome), c.expected) << c.attributes;
        EXPECT_EQ (outcome.length, c.length) << c.attributes;
    }
}

TEST (SoundingNotes, playRangeAndLoopVerdicts)
{
    struct Case
    {
        const char* attributes;
        const char* verdict;
    };

    // The same reversed range gets two verdicts: without a duration playStop - playStart is the
    // length and is negative, with a duration only the order of the two is refused. playStart
    // exactly at the loop end counts as behind it. 9382499223689 beats are 9007199254741440 ticks,
    // just above 2^53, where a double no longer holds every whole number, and are reported like a
    // value that is not finite.
    const Case cases[] = {
        {"time=\"0\"", "nicht_unterstuetzt: Clip ohne duration und ohne playStop"},
        {"duration=\"-1\"", "fehler: negative Laenge"},
        {"playStart=\"4\" playStop=\"2\"", "fehler: negative Laenge"},
        {"duration=\"4\" playStart=\"4\" playStop=\"2\"", "nicht_unterstuetzt: playStop vor playStart"},
        {"duration=\"4\" loopStart=\"0\"", "nicht_unterstuetzt: Schleife mit nur einer Grenze"},
        {"duration=\"4\" loopEnd=\"1\"", "nicht_unterstuetzt: Schleife mit nur einer Grenze"},
        {"duration=\"4\" playStop=\"4\" loopStart=\"0\" loopEnd=\"1\"",
         "nicht_unterstuetzt: Schleife zusammen mit playStop"},
        {"duration=\"4\" loopStart=\"1\" loopEnd=\"1\"",
         "nicht_unterstuetzt: Schleifenende nicht nach Schleifenbeginn"},
        {"duration=\"4\" playStart=\"2\" loopStart=\"0\" loopEnd=\"2\"",
         "nicht_unterstuetzt: playStart hinter dem Schleifenende"},
        {"duration=\"x\"", "fehler: duration \"x\" ist keine endliche Zahl"},
        {"duration=\"9382499223689\"", "fehler: duration \"9382499223689\" ist keine endliche Zahl"},
        {"duration=\"4\" playStart=\"1e400\"", "fehler: playStart \"1e400\" ist keine endliche Zahl"},
        {"playStop=\"\"", "fehler: playStop \"\" ist keine endliche Zahl"},
        {"duration=\"4\" loopStart=\"a\" loopEnd=\"1\"", "fehler: loopStart \"a\" ist keine endliche Zahl"},
        {"duration=\"4\" loopStart=\"0\" loopEnd=\"-INF\"", "fehler: loopEnd \"-INF\" ist keine endliche Zahl"},
        {"duration=\"100001\" loopStart=\"0\" loopEnd=\"1\"", "fehler: mehr als 100000 Schleifendurchlaeufe"},
        {"duration=\"100000\" loopStart=\"0\" loopEnd=\"1\"", "ok"},
        {"duration=\"4\" contentTimeUnit=\"seconds\"", "nicht_unterstuetzt: Zeiten in Sekunden"},
    };

    // Most rows give the clip no time, which is fine for the clip being flattened: its own place
    // is not needed.
    for (const auto& c : cases)
        EXPECT_EQ (
            verdictOf ("<Clip " + std::string (c.attributes) + ">" + notesXml (note ("0", "1", "60")) + "</Clip>"),
            c.verdict)
            << c.attributes;

    // Here the clip's own position is in seconds, set by the Lanes around it. That has its own
    // verdict, apart from seconds inside the clip, and needs no notes to show up.
    EXPECT_EQ (verdictOf ("<Clip time=\"0\" duration=\"4\"/>", " timeUnit=\"seconds\""),
               "nicht_unterstuetzt: Clip liegt in Sekunden");
}

TEST (SoundingNotes, loopPassesRepeatTheNotesInWindowOrder)
{
    const auto clip = rawTree ("<Clip time=\"0\" duration=\"14\" loopStart=\"4\" loopEnd=\"8\"/>");
    const auto windows = playWindows (clip, readPlayRange (clip, "beats"));
    // Each window holds the content start, the content end and the place in the clip. 14 beats are
    // 13440 ticks: the first pass takes 0 to 7680, the second takes 3840 to 7680 and starts at
    // 7680, and the third starts at 11520 with 1920 ticks left, so it ends at content tick 5760.
    const std::vector<PlayWindow> expected = {{0, 7680, 0}, {3840, 7680, 7680}, {3840, 5760, 11520}};
    EXPECT_EQ (windows, expected);

    // The notes of beats 4 to 6 sound in each pass; a note of 2 beats half a beat before
    // loopEnd is cut there in every pass that reaches it and is not continued.
    const auto outcome =
        flatten ("<Clip time=\"0\" duration=\"14\" loopStart=\"4\" loopEnd=\"8\">" +
                 notesXml (note ("1", "1", "50") + note ("4", "2", "60") + note ("7.5", "2", "62")) + "</Clip>");
    // Key 50 lies before loopStart and sounds in the first pass only. Key 62 moves from 7200 to
    // 7200 - 3840 + 7680 = 11040 in the second pass, and the shortened third pass ends before
    // reaching it.
    EXPECT_EQ (resultText (outcome), "960:50:960 3840:60:1920 7200:62:480 7680:60:1920 11040:62:480 11520:60:1920");
    EXPECT_EQ (outcome.length, 13440);

    // Within a pass the notes keep their content order, not their time order.
    EXPECT_EQ (resultText (flatten ("<Clip time=\"0\" duration=\"4\" loopStart=\"0\" loopEnd=\"2\">" +
                                    notesXml (note ("1", "1", "61") + note ("0", "1", "60") + note ("1", "1", "62") +
                                              note ("2", "1", "70")) +
                                    "</Clip>")),
               "960:61:960 0:60:960 960:62:960 2880:61:960 1920:60:960 2880:62:960");

    // The first pass starts at playStart, before loopStart.
    const auto fromPlayStart = rawTree ("<Clip duration=\"6\" playStart=\"1\" loopStart=\"2\" loopEnd=\"4\"/>");
    // The first pass is 2880 ticks long and the next 1920, which leaves 5760 - 4800 = 960 for the
    // last, so it stops at content tick 2880.
    const std::vector<PlayWindow> passes = {{960, 3840, 0}, {1920, 3840, 2880}, {1920, 2880, 4800}};
    EXPECT_EQ (playWindows (fromPlayStart, readPlayRange (fromPlayStart, "beats")), passes);

    // No length gives no window at all, not one window of length 0.
    const auto empty = rawTree ("<Clip duration=\"0\" loopStart=\"0\" loopEnd=\"4\"/>");
    EXPECT_TRUE (playWindows (empty, readPlayRange (empty, "beats")).empty());

    // This is the largest number of passes allowed; one more beat is refused in the verdict cases
    // above.
    const auto most = rawTree ("<Clip duration=\"100000\" loopStart=\"0\" loopEnd=\"1\"/>");
    EXPECT_EQ (playWindows (most, readPlayRange (most, "beats")).size(), 100000u);
}

TEST (SoundingNotes, placedNotesKeepZeroDurationsAndExpressionPointsUpToTheirCutEnd)
{
    // The last point lies at 1.0010416666666667 * 960 = 961 ticks, one past the end the note gets
    // from its clip of one beat.
    const auto expression = "<Points unit=\"normalized\"><Target expression=\"pitchBend\"/>"
                            "<RealPoint time=\"0\" value=\"0.5\" interpolation=\"linear\"/>"
                            "<RealPoint time=\"1\" value=\"0.7\"/>"
                            "<RealPoint time=\"1.0010416666666667\" value=\"0.9\"/></Points>";

    const auto outcome = flatten ("<Clip time=\"0\" duration=\"1\">" +
                                  notesXml (note ("0.5", "0", "61") +
                                            "<Note time=\"0\" duration=\"2\" key=\"60\" channel=\"9\" "
                                            "vel=\"0.50\" rel=\"\">" +
                                            expression + "</Note>") +
                                  "</Clip>");

    ASSERT_TRUE (outcome.ok) << outcome.verdict;
    // The later note stays first, as the output keeps the order of the content. A duration of 0 is
    // kept here, not filtered out.
    EXPECT_EQ (notesText (outcome.notes), "480:61:0 0:60:960");

    const auto& cut = outcome.notes[1];
    EXPECT_EQ (cut.channel, std::optional<std::int32_t> (9));
    // Velocities stay text: "0.50" keeps its last zero, and an empty rel is not the same as an
    // absent one.
    EXPECT_EQ (cut.vel, std::optional<std::string> ("0.50"));
    EXPECT_EQ (cut.rel, std::optional<std::string> (""));
    ASSERT_EQ (cut.expressions.size(), 1u);
    EXPECT_EQ (cut.expressions[0].expression, "pitchBend");
    EXPECT_EQ (cut.expressions[0].unit, std::optional<std::string> ("normalized"));
    ASSERT_EQ (cut.expressions[0].points.size(), 2u); // the point one tick after the cut end is dropped
    EXPECT_EQ (cut.expressions[0].points[0].time, 0);
    EXPECT_EQ (cut.expressions[0].points[0].value, "0.5");
    EXPECT_EQ (cut.expressions[0].points[0].interpolation, std::optional<std::string> ("linear"));
    // A point exactly at the cut end still belongs to the note.
    EXPECT_EQ (cut.expressions[0].points[1].time, 960);
    EXPECT_FALSE (cut.expressions[0].points[1].interpolation.has_value());
    EXPECT_FALSE (outcome.notes[0].channel.has_value());
    EXPECT_FALSE (outcome.notes[0].vel.has_value());
}

//==============================================================================
TEST (SoundingNotes, noteFieldsAndTheirVerdicts)
{
    struct Case
    {
        const char* attributes;
        const char* expected;
    };

    // Both ends of each range are tried: keys up to 127 and channels up to 15 pass, one more or -1
    // is refused. A missing key is reported with an empty text in place of the number. In the last
    // row the note would last into the clip, but it starts before the window and so is not heard.
    const Case cases[] = {
        {"time=\"0\" duration=\"1\" key=\"+60\"", "0:60:960"},
        {"time=\"0\" duration=\"1\" key=\"127\" channel=\"15\"", "0:127:960"},
        {"time=\"0\" duration=\"1\" key=\"128\"", "refused: fehler: key 128 ausserhalb 0 bis 127"},
        {"time=\"0\" duration=\"1\" key=\"-1\"", "refused: fehler: key -1 ausserhalb 0 bis 127"},
        {"time=\"0\" duration=\"1\" key=\"6x\"", "refused: fehler: key 6x ausserhalb 0 bis 127"},
        {"time=\"0\" duration=\"1\" key=\"99999999999999999999\"",
         "refused: fehler: key 99999999999999999999 ausserhalb 0 bis 127"},
        {"time=\"0\" duration=\"1\"", "refused: fehler: key  ausserhalb 0 bis 127"},
        {"time=\"0\" duration=\"1\" key=\"60\" channel=\"16\"", "refused: fehler: channel 16 ausserhalb 0 bis 15"},
        {"time=\"0\" duration=\"1\" key=\"60\" channel=\"-1\"", "refused: fehler: channel -1 ausserhalb 0 bis 15"},
        {"time=\"0\" duration=\"-1\" key=\"60\"", "refused: fehler: negative Notendauer -1"},
        {"duration=\"1\" key=\"60\"", "refused: fehler: Note time fehlt"},
        {"time=\"0\" key=\"60\"", "refused: fehler: Note duration fehlt"},
        {"time=\"0\" duration=\"y\" key=\"60\"", "refused: fehler: Note duration \"y\" ist keine endliche Zahl"},
        {"time=\"9382499223689\" duration=\"1\" key=\"60\"",
         "refused: fehler: Note time \"9382499223689\" ist keine endliche Zahl"},
        // A negative content time is read; only the windows decide whether it sounds.
        {"time=\"-1\" duration=\"4\" key=\"60\"", ""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (resultText (flatten ("<Clip time=\"0\" duration=\"4\">" +
                                        notesXml ("<Note " + std::string (c.attributes) + "/>") + "</Clip>")),
                   c.expected)
            << c.attributes;
}

TEST (SoundingNotes, transpositionLanesInsideTheClip)
{
    struct Case
    {
        std::string lanes;
        std::string key;
        std::string expected;
    };

    // The points of one lane have to agree on one value, however it is written, while several
    // lanes add up: 12 - 5 = 7 turns 60 into 67. A lane without points shifts nothing, and lanes
    // with another target or none are passed over. A key pushed out of 0 to 127 refuses the clip;
    // it is not clamped.
    const Case cases[] = {
        {transposeLane (point ("12") + point ("12.0") + point ("+12")), "60", "0:72:960"},
        {transposeLane (point ("12")) + transposeLane (point ("-5")), "60", "0:67:960"},
        {transposeLane (point ("12"), " unit=\"semitones\""), "60", "0:72:960"},
        {transposeLane (""), "60", "0:60:960"},
        {"<Points><Target expression=\"gain\"/>" + point ("7") + "</Points>", "60", "0:60:960"},
        {"<Points>" + point ("7") + "</Points>", "60", "0:60:960"},
        {transposeLane (point ("12")), "120",
         "refused: nicht_unterstuetzt: transponierte Tonhoehe 132 ausserhalb 0 bis 127"},
        {transposeLane (point ("-70")), "60",
         "refused: nicht_unterstuetzt: transponierte Tonhoehe -10 ausserhalb 0 bis 127"},
        {transposeLane (point ("12") + point ("11")), "60",
         "refused: nicht_unterstuetzt: Transponierung aendert sich im Clip"},
        {transposeLane (point ("12.5")), "60",
         "refused: nicht_unterstuetzt: Transponierung \"12.5\" ist keine ganze Zahl"},
        {transposeLane ("<RealPoint time=\"0\"/>"), "60",
         "refused: nicht_unterstuetzt: Transponierung \"\" ist keine ganze Zahl"},
        {transposeLane (point ("12"), " unit=\"cents\""), "60", "refused: nicht_unterstuetzt: Transponierung in cents"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (resultText (flatten (transposed (c.lanes, c.key))), c.expected) << c.lanes;

    // Nested Lanes add their own transposition; notes of inner clips are transposed too.
    const auto nested = "<Clip time=\"0\" duration=\"4\"><Lanes>" + transposeLane (point ("1")) + "<Lanes>" +
                        transposeLane (point ("12")) + notesXml (note ("0", "1", "60")) + "</Lanes>" +
                        "<Clips><Clip time=\"1\" duration=\"1\">" + notesXml (note ("0", "1", "50")) +
                        "</Clip></Clips></Lanes></Clip>";
    // The note in the inner Lanes gets 1 + 12 = 13 and becomes 73. The inner clip hangs in the
    // outer Lanes only, so its key 50 moves by 1, and its start is beat 1.
    EXPECT_EQ (resultText (flatten (nested)), "0:73:960 960:51:960");
}

TEST (SoundingNotes, parseTranspositionReadsOnlyWholeNumbers)
{
    struct Accepted
    {
        const char* text;
        std::int32_t value;
    };

    // The sign is optional, and a fraction passes only if it is empty or all zeros. Each entry
    // names its type because a bare braced list gives the loop no type to deduce.
    for (const auto& c :
         {Accepted{"12", 12}, Accepted{"+12", 12}, Accepted{"-7", -7}, Accepted{"12.0", 12}, Accepted{"12.", 12},
          Accepted{"999", 999}, Accepted{"-999", -999}, Accepted{"0.000", 0}, Accepted{"007", 7}})
    {
        const std::string text = c.text;
        EXPECT_EQ (parseTransposition (&text), c.value) << c.text;
    }

    // 1000 is refused where 999 passes, so the limit is in the parser itself and not only in the
    // key range after it.
    for (const char* refusedText : {"12.5", "1000", " 12", "1e1", "", ".5", "+", "12.0.0", "0x1", "12 "})
    {
        const std::string text = refusedText;

        try
        {
            // Returning normally is the failure here: the next line runs only if nothing was
            // thrown.
            parseTransposition (&text);
            ADD_FAILURE() << "accepted \"" << refusedText << "\"";
        }
        catch (const Stop& stop)
        {
            EXPECT_EQ (stop.verdict, "nicht_unterstuetzt: Transponierung \"" + text + "\" ist keine ganze Zahl");
        }
    }

    // A null pointer stands for a point without a value and is refused with the same exception,
    // not read as 0.
    EXPECT_THROW (parseTransposition (nullptr), Stop);
}

//==============================================================================
TEST (SoundingNotes, innerClipsSoundAtTheirPlacesAndDisabledOnesAreSilent)
{
    const auto inner = "<Clips>"
                       "<Clip time=\"2\" duration=\"2\">" +
                       notesXml (note ("0", "4", "60")) +
                       "</Clip>"
                       "<Clip time=\"4\" duration=\"2\" enable=\"0\">" +
                       notesXml (note ("0", "1", "62")) +
                       "</Clip>"
                       "<Clip time=\"6\" duration=\"2\" enable=\"False\">" +
                       notesXml (note ("0", "1", "64")) + "</Clip></Clips>";

    // The first inner note is 4 beats long but ends with its clip, so 1920 ticks remain from its
    // start at beat 2. "0" silences a clip, while "False" with a capital letter does not, so key
    // 64 is heard.
    const auto tree = arrangementOf ("<Clip time=\"0\" duration=\"8\">" + inner + "</Clip>");
    EXPECT_EQ (resultText (clipSoundingNotes (tree, firstOfT1)), "1920:60:1920 5760:64:960");
    EXPECT_EQ (resultText (disabledClipSoundingNotes (tree, firstOfT1)), "1920:60:1920 5760:64:960");

    // Only the flattened clip's own enable is ignored by the disabled variant.
    const auto disabled = arrangementOf ("<Clip time=\"0\" duration=\"8\" enable=\"false\">" + inner + "</Clip>");
    // A disabled clip is no refusal: the outcome is ok and keeps its length, it just has no notes.
    const auto silent = clipSoundingNotes (disabled, firstOfT1);
    EXPECT_TRUE (silent.ok);
    EXPECT_TRUE (silent.notes.empty());
    EXPECT_EQ (silent.length, 7680);
    // The inner clip with enable="0" stays silent here too.
    EXPECT_EQ (resultText (disabledClipSoundingNotes (disabled, firstOfT1)), "1920:60:1920 5760:64:960");

    // The inner clip's time is read before its play range; the Clips element's unit applies to it.
    EXPECT_EQ (verdictOf ("<Clip time=\"0\" duration=\"8\"><Clips><Clip/></Clips></Clip>"), "fehler: time fehlt");
    EXPECT_EQ (verdictOf ("<Clip time=\"0\" duration=\"8\"><Clips timeUnit=\"seconds\"><Clip time=\"0\" "
                          "duration=\"1\"/></Clips></Clip>"),
               "nicht_unterstuetzt: Clip liegt in Sekunden");
}

TEST (SoundingNotes, placedNotesAreCountedAtEveryLevel)
{
    const auto one = rawTree ("<Clip duration=\"4\">" + notesXml (note ("0", "1", "60")) + "</Clip>");
    const auto two =
        rawTree ("<Clip duration=\"4\">" + notesXml (note ("0", "1", "60") + note ("1", "1", "62")) + "</Clip>");

    PlacementCount counter;
    // Starts one below the limit, so a single note reaches the edge without having to place a
    // million.
    counter.notes = maxPlacedNotes - 1;
    EXPECT_EQ (clipNotes (one, "beats", counter, false).notes.size(), 1u);
    EXPECT_EQ (counter.notes, maxPlacedNotes);

    // Put back to one below, because the call before has used up the last place.
    counter.notes = maxPlacedNotes - 1;

    try
    {
        // The first of the two notes still fits and the second goes over. The limit is exact:
        // reaching it passes, exceeding it throws.
        clipNotes (two, "beats", counter, false);
        ADD_FAILURE() << "no limit";
    }
    catch (const Stop& stop)
    {
        EXPECT_EQ (stop.verdict, "fehler: mehr als 1000000 Noten");
    }

    // A note of an inner clip is counted when placed there and again in the outer clip.
    const auto nested = rawTree ("<Clip duration=\"4\"><Clips><Clip time=\"0\" duration=\"4\">" +
                                 notesXml (note ("0", "1", "60")) + "</Clip></Clips></Clip>");
    // Starts from zero so that the expected 2 counts this clip alone.
    counter = {};
    clipNotes (nested, "beats", counter, false);
    EXPECT_EQ (counter.notes, 2);

    // The inner placement takes the last place, so it is the second placement, in the outer clip,
    // that throws. One note that is heard once can thus go over the limit.
    counter.notes = maxPlacedNotes - 1;
    EXPECT_THROW (clipNotes (nested, "beats", counter, false), Stop);
}

TEST (SoundingNotes, expressionPointsBeyondTheLimitAreDroppedNotTheNotes)
{
    // Each of these notes brings one expression with two points, so the limit can be aimed at in
    // steps of two.
    const auto bend = [] (const std::string& key)
    {
        return "<Note time=\"0\" duration=\"1\" key=\"" + key +
               "\"><Points><Target expression=\"pitchBend\"/><RealPoint time=\"0\" value=\"0.5\"/>"
               "<RealPoint time=\"0.5\" value=\"0.6\"/></Points></Note>";
    };

    const auto clip =
        rawTree ("<Clip duration=\"4\"><Notes>" + bend ("60") + bend ("62") + bend ("64") + "</Notes></Clip>");

    PlacementCount counter;
    // Leaves room for exactly two points, the expression of the first note.
    counter.expressionPoints = maxPlacedExpressionPoints - 2;
    const auto notes = clipNotes (clip, "beats", counter, false).notes;

    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[0].expressions.size(), 1u); // exactly at the limit
    EXPECT_TRUE (notes[1].expressions.empty());
    EXPECT_TRUE (notes[2].expressions.empty());
    EXPECT_TRUE (counter.expressionsDropped);
    // The dropped expressions do not lower the note count.
    EXPECT_EQ (counter.notes, 3);

    // With a fresh counter the same clip keeps all of its points: 3 * 2 = 6.
    counter = {};
    EXPECT_EQ (clipNotes (clip, "beats", counter, false).notes[2].expressions.size(), 1u);
    EXPECT_EQ (counter.expressionPoints, 6);
    EXPECT_FALSE (counter.expressionsDropped);
}

//==============================================================================
TEST (SoundingNotes, theLocatorNamesTheClip)
{
    const auto clip = [] (const std::string& key)
    { return "<Clip time=\"0\" duration=\"1\">" + notesXml (note ("0", "1", key)) + "</Clip>"; };

    // The nearest track attribute decides: the Clips with track t1 inside the Lanes of t2 belongs
    // to t1 and continues its numbering as index 2. Slot s1 appears in two scenes, and s2 holds no
    // clip.
    const auto tree = rawTree ("<Project><Arrangement track=\"t1\">"
                               "<Lanes track=\"t1\"><Clips>" +
                               clip ("60") + clip ("61") +
                               "</Clips></Lanes>"
                               "<Lanes track=\"t2\"><Clips>" +
                               clip ("70") + "</Clips><Lanes><Clips track=\"t1\">" + clip ("62") +
                               "</Clips></Lanes></Lanes>"
                               "<Clips>" +
                               clip ("99") +
                               "</Clips></Arrangement>"
                               "<Scenes><Scene id=\"sc1\"><Lanes><ClipSlot id=\"s1\" track=\"t1\">" +
                               clip ("80") +
                               "</ClipSlot><ClipSlot id=\"s2\" track=\"t1\"/></Lanes></Scene>"
                               "<Scene id=\"sc2\"><ClipSlot id=\"s1\" track=\"t1\">" +
                               clip ("81") + "</ClipSlot></Scene></Scenes></Project>");

    struct Case
    {
        ClipLocator ref;
        const char* expected;
    };

    // Arrangement clips are numbered per track in document order, starting at 0. Clips without any
    // track above them are found under the empty name. A slot without a clip and a slot that does
    // not exist get the same verdict.
    const Case cases[] = {
        {{ClipLocator::arrangementKind, "t1", 0, {}}, "0:60:960"},
        {{ClipLocator::arrangementKind, "t1", 1, {}}, "0:61:960"},
        {{ClipLocator::arrangementKind, "t1", 2, {}}, "0:62:960"},
        {{ClipLocator::arrangementKind, "t2", 0, {}}, "0:70:960"},
        // The Arrangement's own track attribute is not read.
        {{ClipLocator::arrangementKind, "", 0, {}}, "0:99:960"},
        {{ClipLocator::arrangementKind, "t1", 3, {}}, "refused: fehler: keine Verwendung t1/3"},
        {{ClipLocator::arrangementKind, "t3", 0, {}}, "refused: fehler: keine Verwendung t3/0"},
        // Among slots the last match wins.
        {{ClipLocator::slotKind, {}, 0, "s1"}, "0:81:960"},
        {{ClipLocator::slotKind, {}, 0, "s2"}, "refused: fehler: kein ClipSlot s2 mit Clip"},
        {{ClipLocator::slotKind, {}, 0, "s9"}, "refused: fehler: kein ClipSlot s9 mit Clip"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (resultText (clipSoundingNotes (tree, c.ref)), c.expected)
            << c.ref.kind << " " << c.ref.track << "/" << c.ref.index << " " << c.ref.slot;

    // Without an Arrangement the track lookup has a verdict of its own, while the slot lookup
    // reports the slot as usual.
    const auto empty = rawTree ("<Project/>");
    EXPECT_EQ (clipSoundingNotes (empty, firstOfT1).verdict, "fehler: kein Arrangement");
    EXPECT_EQ (clipSoundingNotes (empty, {ClipLocator::slotKind, {}, 0, "s1"}).verdict,
               "fehler: kein ClipSlot s1 mit Clip");

    const auto use = findClipUse (tree, {ClipLocator::arrangementKind, "t1", 2, {}});
    // The path leads from the Arrangement down to the parent of the clip: Arrangement, Lanes,
    // Lanes, Clips. The clip itself is not in it.
    ASSERT_EQ (use.path.size(), 4u);
    EXPECT_EQ (use.path[0]->name, "Arrangement");
    EXPECT_EQ (use.path[3]->name, "Clips");
    // No element here names a unit, so beats is the default.
    EXPECT_EQ (use.timeUnit, "beats");
}

TEST (SoundingNotes, elementsAboveTheClipMayHoldOnlyChannelCurves)
{
    const auto body = "<Clips><Clip time=\"0\" duration=\"1\">" + notesXml (note ("0", "1", "60")) + "</Clip></Clips>";
    // Puts the given lanes beside the Clips element, so they sit above the clip and not in its
    // content.
    const auto project = [&body] (const std::string& lanes) {
        return rawTree ("<Project><Arrangement><Lanes track=\"t1\">" + lanes + body +
                        "</Lanes></Arrangement></Project>");
    };

    const auto outsideClip = "nicht_unterstuetzt: Transponierung in <Lanes> ausserhalb des Clips";

    EXPECT_EQ (clipSoundingNotes (project (transposeLane (point ("12"))), firstOfT1).verdict, outsideClip);
    // A lane that names no expression is refused as well, since it cannot be told apart as a
    // channel curve.
    EXPECT_EQ (clipSoundingNotes (project ("<Points/>"), firstOfT1).verdict, outsideClip);
    EXPECT_EQ (clipSoundingNotes (project ("<Points><Target/></Points>"), firstOfT1).verdict, outsideClip);

    // These four are let through above the clip because they act on the channel and leave the key
    // of each note alone.
    for (const char* expression : {"pitchBend", "channelController", "channelPressure", "polyPressure"})
        EXPECT_TRUE (
            clipSoundingNotes (project ("<Points><Target expression=\"" + std::string (expression) + "\"/></Points>"),
                               firstOfT1)
                .ok)
            << expression;

    // Parts left out by the document check: above the clip, on the clip and in its content.
    struct LeftOutCase
    {
        const char* element;
        const char* verdict;
    };

    for (const auto& c : {LeftOutCase{"Arrangement", "nicht_unterstuetzt: Arrangement: Inhalt <Video>"},
                          LeftOutCase{"Lanes", "nicht_unterstuetzt: Lanes: Inhalt <Video>"},
                          LeftOutCase{"Clips", "nicht_unterstuetzt: Clips: Inhalt <Video>"},
                          LeftOutCase{"Clip", "nicht_unterstuetzt: Clip: Inhalt <Video>"},
                          LeftOutCase{"Notes", "nicht_unterstuetzt: Notes: Inhalt <Video>"},
                          LeftOutCase{"Note", "nicht_unterstuetzt: Note: Inhalt <Video>"}})
    {
        // Built anew for each element, so a mark set in one round cannot cause the verdict of the
        // next.
        auto tree = project ("");
        auto* node = findNode (tree, c.element);
        ASSERT_NE (node, nullptr);
        // Two entries are set, but the verdict names only the first.
        node->leftOut = {"Inhalt <Video>", "Ausdruck mit <Other>"};
        EXPECT_EQ (clipSoundingNotes (tree, firstOfT1).verdict, c.verdict) << c.element;
    }
}

TEST (SoundingNotes, contentElements)
{
    const auto notes = notesXml (note ("0", "1", "60"));

    struct Case
    {
        std::string content;
        std::string expected;
    };

    // An element without notes makes the clip silent, while one that cannot be taken apart refuses
    // it. What Markers do depends on the place: skipped directly in the clip, refused inside
    // Lanes. Notes below Warps are refused before they are read, as the bare Note there has no
    // attributes. In the last row the unit on Notes overrides the seconds of the Lanes around it.
    const Case cases[] = {
        {"", ""},
        {"<markers/>" + notes, ""}, // only the first content element is read
        {"<Audio/>" + notes, ""},
        {"<Markers/>" + notes, "0:60:960"}, // "Markers" is no content element
        {"<Warps><Audio/></Warps>", ""},
        {"<Warps><Clip><Notes><Note/></Notes></Clip></Warps>", "refused: nicht_unterstuetzt: Noten unter Warps"},
        {"<Lanes><Markers/></Lanes>", "refused: nicht_unterstuetzt: <Markers> als Inhalt"},
        {"<ClipSlot/>", "refused: nicht_unterstuetzt: <ClipSlot> als Inhalt"},
        {"<Lanes><Clip/></Lanes>", "refused: nicht_unterstuetzt: <Clip> als Inhalt"},
        {"<Lanes timeUnit=\"seconds\">" + notes + "</Lanes>", "refused: nicht_unterstuetzt: Zeiten in Sekunden"},
        {"<Lanes timeUnit=\"seconds\"><Notes timeUnit=\"beats\">" + note ("0", "1", "60") + "</Notes></Lanes>",
         "0:60:960"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (resultText (flatten ("<Clip time=\"0\" duration=\"4\">" + c.content + "</Clip>")), c.expected)
            << c.content;
}

TEST (SoundingNotes, noteExpressions)
{
    // The note spans the whole first beat and is never cut, so what is missing from the result was
    // left out when the expressions were read.
    const auto withExpressions = [] (const std::string& lanes)
    {
        return flatten ("<Clip time=\"0\" duration=\"4\"><Notes><Note time=\"0\" duration=\"1\" key=\"60\">" + lanes +
                        "</Note></Notes></Clip>");
    };

    const auto lane = [] (const std::string& expression, const std::string& points)
    { return "<Points><Target expression=\"" + expression + "\"/>" + points + "</Points>"; };

    // Lanes below the note are found; lanes without an expression are passed over; an
    // expression without points is kept.
    const auto found = withExpressions ("<Lanes>" + lane ("timbre", "<RealPoint time=\"0.5\" value=\"0.1\"/>") +
                                        "</Lanes><Points/><Points><Target/></Points>" + lane ("pressure", ""));
    ASSERT_TRUE (found.ok);
    ASSERT_EQ (found.notes.size(), 1u);
    ASSERT_EQ (found.notes[0].expressions.size(), 2u);
    EXPECT_EQ (found.notes[0].expressions[0].expression, "timbre");
    // 0.5 beats after the start of the note.
    EXPECT_EQ (found.notes[0].expressions[0].points[0].time, 480);
    EXPECT_EQ (found.notes[0].expressions[1].expression, "pressure");
    EXPECT_TRUE (found.notes[0].expressions[1].points.empty());
    EXPECT_TRUE (found.curves.ok);

    // An unreadable expression drops only that expression and fails the curves; a point
    // after the unreadable one is not read at all.
    const auto unreadable =
        withExpressions (lane ("timbre", "<RealPoint time=\"0\" value=\"abc\"/><RealPoint value=\"1\"/>") +
                         lane ("pressure", "<RealPoint time=\"0\" value=\"0.3\"/>"));
    // The second timbre point has no time, which would refuse the whole clip if it were read. The
    // outcome is ok, so reading stopped at the bad value before it.
    ASSERT_TRUE (unreadable.ok) << unreadable.verdict;
    ASSERT_EQ (unreadable.notes.size(), 1u);
    ASSERT_EQ (unreadable.notes[0].expressions.size(), 1u);
    EXPECT_EQ (unreadable.notes[0].expressions[0].expression, "pressure");
    EXPECT_FALSE (unreadable.curves.ok);
    // One unreadable expression discards the curves as a whole, while the notes themselves stay
    // usable.
    EXPECT_EQ (unreadable.curves.reason, "Notenausdruck nicht lesbar");
    EXPECT_TRUE (unreadable.curves.items.empty());

    // A time that is present but not a number is treated like an unreadable value: only the curves
    // fail.
    EXPECT_EQ (withExpressions (lane ("timbre", "<RealPoint time=\"x\" value=\"0\"/>")).curves.reason,
               "Notenausdruck nicht lesbar");
    // A missing attribute is worse than an unreadable one and refuses the clip.
    EXPECT_EQ (withExpressions (lane ("timbre", "<RealPoint value=\"0\"/>")).verdict,
               "fehler: Notenausdruck-Zeit fehlt");
    EXPECT_EQ (withExpressions (lane ("timbre", "<RealPoint time=\"0\"/>")).verdict,
               "fehler: Notenausdruck-Wert fehlt");
}

TEST (SoundingNotes, anUnreadableExpressionFailsTheCurvesOnlyWhereItsNoteIsHeard)
{
    // The note at beat 2 has an expression that cannot be read; it goes through lanes,
    // inner clips and passes beside readable notes, and counts only where it is placed.
    const std::string bad = "<Note time=\"2\" duration=\"1\" key=\"62\"><Points><Target expression=\"timbre\"/>"
                            "<RealPoint time=\"0\" value=\"abc\"/></Points></Note>";
    const std::string good = note ("0", "1", "60") + note ("1", "1", "61");

    struct Case
    {
        std::string clip;
        std::size_t notes;
        bool curvesOk;
    };
    // The count shows where the bad note at beat 2 was placed. Two passes of 4 beats hold all
    // three notes, which makes 6. Four passes of 2 beats stop just before it, which makes 8
    // readable notes. In the last row the second inner clip starts at beat 4 and the outer one
    // ends at 5, so only its first note is added to the earlier two and the bad one at beat 6 is
    // never heard.
    const Case cases[] = {
        {"<Clip time=\"0\" duration=\"4\">" + notesXml (good + bad) + "</Clip>", 3, false},
        {"<Clip time=\"0\" duration=\"4\">" + notesXml (good) + "</Clip>", 2, true},
        // Behind the notes of an earlier lane, and alone in a lane of its own.
        {"<Clip time=\"0\" duration=\"4\"><Lanes>" + notesXml (good) + notesXml (bad) + "</Lanes></Clip>", 3, false},
        {"<Clip time=\"0\" duration=\"4\"><Lanes>" + notesXml (bad) + notesXml (good) + "</Lanes></Clip>", 3, false},
        // Cut off by the play range, on the way that sorts the notes by start.
        {"<Clip time=\"0\" duration=\"2\">" + notesXml (good + bad) + "</Clip>", 2, true},
        {"<Clip time=\"0\" duration=\"4\" playStart=\"1.5\">" + notesXml (good + bad) + "</Clip>", 1, false},
        // Passes of a loop place it again, or never.
        {"<Clip time=\"0\" duration=\"8\" loopStart=\"0\" loopEnd=\"4\">" + notesXml (good + bad) + "</Clip>", 6,
         false},
        {"<Clip time=\"0\" duration=\"8\" loopStart=\"0\" loopEnd=\"2\">" + notesXml (bad + good) + "</Clip>", 8,
         true},
        // In an inner clip, after another inner clip's notes, and in one cut off by the outer range.
        {"<Clip time=\"0\" duration=\"8\"><Clips><Clip time=\"0\" duration=\"4\">" + notesXml (good) +
             "</Clip><Clip time=\"4\" duration=\"4\">" + notesXml (good + bad) + "</Clip></Clips></Clip>",
         5, false},
        {"<Clip time=\"0\" duration=\"5\"><Clips><Clip time=\"0\" duration=\"4\">" + notesXml (good) +
             "</Clip><Clip time=\"4\" duration=\"4\">" + notesXml (good + bad) + "</Clip></Clips></Clip>",
         3, true},
    };

    for (const auto& c : cases)
    {
        const auto outcome = flatten (c.clip);
        // ASSERT stops at a refused clip, as its empty note list would make the checks after it
        // meaningless.
        ASSERT_TRUE (outcome.ok) << outcome.verdict << " " << c.clip;
        EXPECT_EQ (outcome.notes.size(), c.notes) << c.clip;
        EXPECT_EQ (outcome.curves.ok, c.curvesOk) << c.clip;
        if (! c.curvesOk)
        {
            EXPECT_EQ (outcome.curves.reason, "Notenausdruck nicht lesbar") << c.clip;
        }
    }
}

TEST (SoundingNotes, outcomeShapes)
{
    // An accepted clip without curves still reports them as ok, with an empty verdict beside it.
    const auto ok = flatten ("<Clip time=\"0\" duration=\"2\">" + notesXml (note ("0", "1", "60")) + "</Clip>");
    EXPECT_TRUE (ok.ok);
    EXPECT_EQ (ok.origin, 1);
    EXPECT_EQ (ok.length, 1920);
    EXPECT_TRUE (ok.verdict.empty());
    EXPECT_TRUE (ok.curves.ok);
    EXPECT_EQ (ok.curves.extra, 1);
    EXPECT_EQ (ok.trackCurvesNotTaken, 0);

    const auto refused = flatten ("<Clip time=\"0\" duration=\"-2\">" + notesXml (note ("0", "1", "60")) + "</Clip>");
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.origin, 0);
    EXPECT_EQ (refused.length, 0);
    EXPECT_TRUE (refused.notes.empty());
    // A refused clip does not mark its curves as failed, so the outcome's own ok has to be looked
    // at first.
    EXPECT_TRUE (refused.curves.ok);
    EXPECT_TRUE (refused.curves.items.empty());
    EXPECT_EQ (refused.trackCurvesNotTaken, 0);
    EXPECT_EQ (refused.verdict, "fehler: negative Laenge");

    // Exceptions may be copied while they are thrown, so the verdict has to survive a copy.
    const Stop stop ("fehler: x");
    const Stop copy = stop;
    EXPECT_EQ (copy.verdict, "fehler: x");
}

TEST (SoundingNotes, theReadersLocatorsFindTheirClipsInACheckedDocument)
{
    // Four clips for four ways of placing: a looped clip, one with playStart, one whose notes sit
    // in Lanes and one in a scene slot. The arrangement nests its tracks in an outer Lanes that
    // names none.
    const auto tree = checkedTree (projectXml (
        "<Structure><Track id=\"t1\"/><Track id=\"t2\"/></Structure>"
        "<Arrangement><Lanes>"
        "<Lanes track=\"t1\"><Clips>"
        "<Clip time=\"0\" duration=\"4\" loopStart=\"0\" loopEnd=\"2\"><Notes>"
        "<Note time=\"0\" duration=\"1\" key=\"60\" channel=\"0\" vel=\"0.8\"/>"
        "<Note time=\"1.5\" duration=\"1\" key=\"64\" channel=\"0\" vel=\"0.8\"/></Notes></Clip>"
        "<Clip time=\"4\" duration=\"2\" playStart=\"1\"><Notes>"
        "<Note time=\"1\" duration=\"0.5\" key=\"67\" channel=\"0\" vel=\"0.8\"/></Notes></Clip>"
        "</Clips></Lanes>"
        "<Lanes track=\"t2\"><Clips><Clip time=\"0\" duration=\"4\"><Lanes><Notes>"
        "<Note time=\"0\" duration=\"4\" key=\"36\" channel=\"9\" vel=\"1\"/></Notes></Lanes></Clip></Clips></Lanes>"
        "</Lanes></Arrangement>"
        "<Scenes><Scene id=\"sc1\"><ClipSlot id=\"slot1\" track=\"t2\"><Clip time=\"0\" duration=\"1\">"
        "<Notes><Note time=\"0\" duration=\"1\" key=\"38\" channel=\"9\" vel=\"1\"/></Notes></Clip></ClipSlot>"
        "</Scene></Scenes>"));

    Project project;
    ReaderFindings findings;
    ClipRegistry registry;
    // The scenes are read before the clips, into the same project, and the registry is filled by
    // the second call.
    readScenes (tree, project, findings);
    readClips (tree, project, findings, registry);
    // Guards the loops below, which use one index for the locators, the elements and the expected
    // texts.
    ASSERT_EQ (registry.locators.size(), 4u);

    // Locator and element at one index have to name the same clip, otherwise a lookup would
    // silently give the notes of another one.
    for (size_t i = 0; i < registry.locators.size(); ++i)
        EXPECT_EQ (findClipUse (tree, registry.locators[i]).clip, registry.elements[i]) << i;

    // In the order of the registry, arrangement clips before the slot. In the first, key 64 starts
    // at 1.5 beats, is cut at the loop end after 480 ticks and returns 1920 ticks later. In the
    // second, playStart 1 moves the note to 0.
    const char* expected[] = {"0:60:960 1440:64:480 1920:60:960 3360:64:480", "0:67:480", "0:36:3840", "0:38:960"};

    for (size_t i = 0; i < registry.locators.size(); ++i)
    {
        const auto outcome = clipSoundingNotes (tree, registry.locators[i]);
        EXPECT_EQ (resultText (outcome), expected[i]) << i;
    }

    const auto first = clipSoundingNotes (tree, registry.locators[0]);
    ASSERT_FALSE (first.notes.empty());
    EXPECT_EQ (first.notes[0].channel, std::optional<std::int32_t> (0));
    EXPECT_EQ (first.notes[0].vel, std::optional<std::string> ("0.8"));
}

TEST (SoundingNotes, aPassHoldingEveryNotePlacesThemAsAPassThatDropsSome)
{
    // A clip whose one pass holds all its notes places them where they are; the
    // same notes with one more note beyond the pass take the general way. Both
    // must place the shared notes alike, also at the expression limit.
    const auto bend = [] (const std::string& time, const std::string& duration, const std::string& key,
                          const std::string& more)
    {
        return "<Note time=\"" + time + "\" duration=\"" + duration + "\" key=\"" + key + "\"" + more +
               "><Points unit=\"normalized\"><Target expression=\"pitchBend\"/>"
               "<RealPoint time=\"0\" value=\"0.5\" interpolation=\"linear\"/><RealPoint time=\"0.5\" value=\"0.6\"/>"
               "<RealPoint time=\"3\" value=\"0.7\"/></Points><Points><Target expression=\"pressure\"/>"
               "<RealPoint time=\"0.25\" value=\"0.1\"/></Points></Note>";
    };

    // The notes are out of time order and mix the special cases: a duration of 0, a note cut by
    // the clip end, and vel and rel that are absent, empty or filled.
    const std::string shared = bend ("1", "1", "60", " channel=\"2\" vel=\"0.7\" rel=\"0.2\"") +
                               note ("0", "0", "61", " vel=\"\"") + bend ("3.5", "2", "62", "") +
                               note ("2", "1", "63") + bend ("0.5", "0.25", "64", " rel=\"\"");

    struct Case
    {
        const char* attributes;
        const char* beyond;
        // Points already counted before the clip is placed, which brings the expression limit
        // within reach of a few notes.
        std::int64_t pointsBefore;
    };
    // Each extra note starts at the end of the pass or later, so it is never placed itself. The
    // loop in the fourth row ends at beat 8, behind the clip, so there is still only one pass.
    // With 3 points left the first note fits exactly: two of its pitchBend points and its one
    // pressure point lie within its beat. The last row starts above the limit.
    const Case cases[] = {
        {"duration=\"4\"", "4", 0},
        {"duration=\"4\" playStart=\"0.5\"", "4.5", 0},
        {"duration=\"3\" playStart=\"0.5\" playStop=\"3.75\"", "3.75", 0},
        {"duration=\"4\" loopStart=\"0\" loopEnd=\"8\"", "5", 0},
        {"duration=\"4\"", "4", maxPlacedExpressionPoints - 3},
        {"duration=\"4\"", "7", maxPlacedExpressionPoints - 1},
        {"duration=\"4\"", "4", maxPlacedExpressionPoints + 1},
    };

    // Writes out each field of each note, so one comparison covers them all. A dash marks an
    // absent value, which keeps it apart from an empty one.
    const auto placedText = [] (const FlatNotes& flat)
    {
        std::string text;
        for (std::size_t i = 0; i < flat.notes.size(); ++i)
        {
            const auto& n = flat.notes[i];
            // The list holds positions in the note list, so both have to be in step after placing.
            const bool unreadable = std::find (flat.unreadable.begin(), flat.unreadable.end(), i) != flat.unreadable.end();
            text += std::to_string (n.time) + ":" + std::to_string (n.key) + ":" + std::to_string (n.duration) + ":" +
                    (n.channel ? std::to_string (*n.channel) : "-") + ":" + n.vel.value_or ("-") + ":" +
                    n.rel.value_or ("-") + ":" + (unreadable ? "u" : "r");
            for (const auto& e : n.expressions)
            {
                text += "[" + e.expression + "/" + e.unit.value_or ("-");
                for (const auto& p : e.points)
                    text += " " + std::to_string (p.time) + "=" + p.value + "/" + p.interpolation.value_or ("-");
                text += "]";
            }
            text += "\n";
        }
        return text;
    };

    for (const auto& c : cases)
    {
        const std::string open = std::string ("<Clip ") + c.attributes + ">";
        const auto all = rawTree (open + notesXml (shared) + "</Clip>");
        const auto some = rawTree (open + notesXml (shared + note (c.beyond, "1", "70")) + "</Clip>");

        PlacementCount allCounter, someCounter;
        // Each way gets its own counter with the same start, so one cannot use up the room of the
        // other.
        allCounter.expressionPoints = someCounter.expressionPoints = c.pointsBefore;
        const auto placedAll = clipNotes (all, "beats", allCounter, false);
        const auto placedSome = clipNotes (some, "beats", someCounter, false);

        EXPECT_EQ (placedText (placedAll), placedText (placedSome)) << c.attributes << " " << c.pointsBefore;
        // The additional note must not be counted, as only placed notes are.
        EXPECT_EQ (allCounter.notes, someCounter.notes);
        EXPECT_EQ (allCounter.expressionPoints, someCounter.expressionPoints);
        EXPECT_EQ (allCounter.expressionsDropped, someCounter.expressionsDropped);
    }

    // The cut at the pass end and the points beyond it, on the in-place way.
    PlacementCount counter;
    const auto placed = clipNotes (rawTree ("<Clip duration=\"4\">" + notesXml (shared) + "</Clip>"), "beats",
                                   counter, false)
                            .notes;
    ASSERT_EQ (placed.size(), 5u);
    // Key 62 starts at 3.5 * 960 = 3360 and the clip ends at 3840, so 480 of its 1920 ticks
    // remain.
    EXPECT_EQ (placed[2].time, 3360);
    EXPECT_EQ (placed[2].duration, 480);
    ASSERT_EQ (placed[2].expressions.size(), 2u);
    // Points are measured from the start of the note: those at 0 and 480 lie within the 480 ticks
    // left, the one at 3 beats does not.
    EXPECT_EQ (placed[2].expressions[0].points.size(), 2u);
    EXPECT_EQ (placed[2].expressions[1].points.size(), 1u);
    ASSERT_EQ (placed[4].expressions.size(), 2u);
    // This note lasts 240 ticks. Of its pitchBend only the point at 0 remains, while the pressure
    // point at 240 falls exactly on the end and is kept.
    EXPECT_EQ (placed[4].expressions[0].points.size(), 1u);
    EXPECT_EQ (placed[4].expressions[1].points.size(), 1u);
    // In note order: two bend points and one pressure point for key 60, the same for key 62, then
    // one of each for key 64, which makes 8. Points that are cut off are not counted.
    EXPECT_EQ (counter.expressionPoints, 3 + 2 + 1 + 1 + 1);
}
