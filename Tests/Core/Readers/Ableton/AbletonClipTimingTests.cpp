// The clip timing step shared by every Live clip, and the bounds findings.

#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Readers/Ableton/AbletonClipTiming.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::attr;
using test::parseSet;

// Time is an attribute while CurrentStart is an element, and both are passed as separate texts so
// that a case can let them disagree. The texts go into the XML as they are, without escaping. The
// extra elements land inside the clip after Disabled, which is where the tests add names, loops,
// colours and time signatures.
std::string clipText (const std::string& time, const std::string& start, const std::string& end,
                      const std::string& disabled, const std::string& extra = {})
{
    return "<MidiClip Time=\"" + time + "\"><CurrentStart Value=\"" + start + "\"/><CurrentEnd Value=\"" + end +
           "\"/><Disabled Value=\"" + disabled + "\"/>" + extra + "</MidiClip>";
}

// Writes the LoopOn text unchecked, so a case can pass one that is no boolean. The inner text
// decides which of LoopStart, LoopEnd and StartRelative exist.
std::string loopText (const std::string& on, const std::string& inner)
{
    return "<Loop><LoopOn Value=\"" + on + "\"/>" + inner + "</Loop>";
}

TEST (AbletonClipTiming, FailuresNameTheClipAndTheField)
{
    // An error text that is empty would stand for a clip that is read; the check of has_value
    // below relies on that.
    struct Case
    {
        std::string xml;
        std::string error;
    };
    // The cases also pin the order of the checks. The second one lacks both Time and Disabled, and
    // the time message wins. The pair x and x passes the comparison because the texts are equal,
    // and fails when the length is computed. With -1e308 and 1e308 each number is finite, but the
    // difference of 2e308 is larger than a double can hold.
    const std::vector<Case> cases{
        {"<MidiClip Time=\"0\"><CurrentEnd Value=\"4\"/><Disabled Value=\"false\"/></MidiClip>",
         "Ableton clip 3/1: Time, CurrentStart, or CurrentEnd is missing"},
        {"<MidiClip><CurrentStart Value=\"0\"/><CurrentEnd Value=\"4\"/></MidiClip>",
         "Ableton clip 3/1: Time, CurrentStart, or CurrentEnd is missing"},
        // Equal numbers, different texts.
        {clipText ("8", "8.0", "12", "false"), "Ableton clip 3/1: Time and CurrentStart differ (8 != 8.0)"},
        {clipText ("x", "x", "4", "false"),
         "Arrangement MIDI clip 3/1: CurrentEnd minus CurrentStart is not a finite number"},
        {clipText ("-1e308", "-1e308", "1e308", "false"),
         "Arrangement MIDI clip 3/1: CurrentEnd minus CurrentStart is not a finite number"},
        {clipText ("0", "0", "4", "yes"), "Ableton clip 3/1: Disabled is missing or invalid"},
        {"<MidiClip Time=\"0\"><CurrentStart Value=\"0\"/><CurrentEnd Value=\"4\"/></MidiClip>",
         "Ableton clip 3/1: Disabled is missing or invalid"},
    };
    for (const auto& c : cases)
    {
        AbletonClipTally tally;
        // The arguments 3 and 1 are the two numbers that every expected message carries as 3/1.
        const auto result = readAbletonClipTiming (parseSet (c.xml), 3, 1, tally);
        EXPECT_EQ (result.error, c.error) << c.xml;
        // A clip and an error exclude each other: callers get a clip exactly when the error text
        // is empty.
        EXPECT_EQ (result.clip.has_value(), c.error.empty()) << c.xml;
    }
}

TEST (AbletonClipTiming, AttributesComeInOrderAndLoopsMapByLoopOn)
{
    struct Case
    {
        // The number of clips the tally must report with an unreadable loop. Each case reads one
        // clip into a new tally, so it is 0 or 1.
        std::string xml;
        XmlAttributes attributes;
        int unreadableLoops;
    };
    // Duration is end minus start, so 4 to 12 gives 8, and enable is the opposite of Disabled.
    // With the loop on, the play start is LoopStart plus StartRelative, 4 + 2 = 6. With it off,
    // the same two elements become playStart and playStop. A LoopOn text that is no boolean drops
    // the loop without counting it, while an unreadable bound drops it and counts one. An empty
    // name is kept as an empty attribute, but a missing one adds none.
    const std::vector<Case> cases{
        {clipText ("4", "4", "12", "1", "<Name Value=\"\"/>"),
         {{"time", "4"}, {"duration", "8"}, {"enable", "false"}, {"name", ""}},
         0},
        {clipText ("0", "0", "16", "false",
                   "<Name Value=\"Bass\"/>" +
                       loopText ("true", "<LoopStart Value=\"4\"/><LoopEnd Value=\"8\"/><StartRelative Value=\"2\"/>")),
         {{"time", "0"},
          {"duration", "16"},
          {"enable", "true"},
          {"name", "Bass"},
          {"loopStart", "4"},
          {"loopEnd", "8"},
          {"playStart", "6"}},
         0},
        {clipText ("0", "0", "16", "0", loopText ("false", "<LoopStart Value=\"0\"/><LoopEnd Value=\"16\"/>")),
         {{"time", "0"}, {"duration", "16"}, {"enable", "true"}, {"playStart", "0"}, {"playStop", "16"}},
         0},
        // A running loop needs StartRelative for its play start.
        {clipText ("0", "0", "16", "false", loopText ("true", "<LoopStart Value=\"4\"/><LoopEnd Value=\"8\"/>")),
         {{"time", "0"}, {"duration", "16"}, {"enable", "true"}},
         1},
        {clipText ("0", "0", "16", "false", loopText ("false", "<LoopStart Value=\"a\"/><LoopEnd Value=\"8\"/>")),
         {{"time", "0"}, {"duration", "16"}, {"enable", "true"}},
         1},
        {clipText ("0", "0", "16", "false", loopText ("on", "<LoopStart Value=\"4\"/><LoopEnd Value=\"8\"/>")),
         {{"time", "0"}, {"duration", "16"}, {"enable", "true"}},
         0},
        {clipText ("0", "0", "2.5", "false", "<Color Value=\"1\"/>"),
         {{"time", "0"}, {"duration", "2.5"}, {"enable", "true"}, {"color", "<colour>"}},
         0},
    };
    for (const auto& c : cases)
    {
        AbletonClipTally tally;
        const auto result = readAbletonClipTiming (parseSet (c.xml), 0, 0, tally);
        // The fatal check has to come first, because the lines below dereference the optional
        // clip.
        ASSERT_TRUE (result.clip.has_value()) << c.xml << " " << result.error;
        // The marker for the colour is replaced by what the reader returned, so the comparison
        // proves that a color attribute is there but leaves its value open. The case table is
        // const, hence the copy.
        auto expected = c.attributes;
        for (auto& [name, value] : expected)
            if (value == "<colour>")
                value = attr (*result.clip, "color");
        EXPECT_EQ (result.clip->attributes, expected) << c.xml;
        // The timing step fills attributes and adds no child nodes, even for a clip with a loop.
        EXPECT_TRUE (result.clip->children.empty());
        EXPECT_EQ (tally.unreadableLoopClips, c.unreadableLoops) << c.xml;
        EXPECT_EQ (tally.negativeLengthClips, 0);
    }
}

TEST (AbletonClipTiming, NegativeLengthKeepsTheClipWithoutDurationAndIsReported)
{
    AbletonClipTally tally;
    // The clip runs from 8 to 4, a length of -4. Unlike a length that is not finite, this is no
    // error: the clip stays and loses its duration.
    const auto result = readAbletonClipTiming (parseSet (clipText ("8", "8", "4", "false")), 0, 0, tally);
    ASSERT_TRUE (result.clip.has_value());
    EXPECT_EQ (attr (*result.clip, "duration"), "<none>");
    EXPECT_EQ (attr (*result.clip, "enable"), "true");
    EXPECT_EQ (tally.negativeLengthClips, 1);

    // A negative clip that then fails on Disabled still counts.
    readAbletonClipTiming (parseSet (clipText ("8", "8", "4", "maybe")), 0, 1, tally);
    // The count goes from 1 to 2 although this read returns no clip, so the length is judged
    // before Disabled. The same tally is used on purpose, as the findings below build on its 2.
    EXPECT_EQ (tally.negativeLengthClips, 2);

    // The first finding adds up two counters: 2 negative lengths and this 1 unreadable loop make
    // its count of 3. The excluded clips have a finding of their own.
    tally.unreadableLoopClips = 1;
    tally.excludedClips = 3;
    std::vector<ImportFinding> findings;
    addClipBoundsFindings (tally, findings);
    ASSERT_EQ (findings.size(), 2u);
    EXPECT_EQ (findings[0].code, "ableton_clip_grenzen_unlesbar");
    EXPECT_EQ (findings[0].detail,
               "Clips with an unreadable start point, loop or negative length (kept without them): 3");
    EXPECT_EQ (findings[0].count, 3);
    EXPECT_EQ (findings[1].code, "ableton_midi_clips_ausgeschlossen");
    EXPECT_EQ (findings[1].detail, "MIDI clips with missing or inconsistent time fields or Disabled: 3");
    EXPECT_EQ (findings[1].count, 3);

    std::vector<ImportFinding> none;
    // Counters at zero add no finding, so a set without such clips reports nothing here.
    addClipBoundsFindings (AbletonClipTally(), none);
    EXPECT_TRUE (none.empty());
}

TEST (AbletonClipTiming, ClipTimeSignaturesAreCountedInFirstSeenOrder)
{
    // Wraps the numerator and denominator in the nesting the reader looks through. An empty inner
    // text leaves the innermost element in place without either value.
    const auto signature = [] (const std::string& inner)
    {
        return "<TimeSignature><TimeSignatures><RemoteableTimeSignature>" + inner +
               "</RemoteableTimeSignature></TimeSignatures></TimeSignature>";
    };
    AbletonClipTally tally;
    // All five clips share one tally, because the test is about how entries build up across clips.
    for (const auto& inner : {std::string ("<Numerator Value=\"4\"/><Denominator Value=\"4\"/>"),
                              std::string ("<Numerator Value=\"3\"/><Denominator Value=\"4\"/>"),
                              std::string ("<Numerator Value=\"4\"/><Denominator Value=\"4\"/>"),
                              std::string ("<Numerator Value=\"3\"/>"), std::string()})
        ASSERT_TRUE (
            readAbletonClipTiming (parseSet (clipText ("0", "0", "4", "false", signature (inner))), 0, 0, tally)
                .clip.has_value());
    // Five clips give three entries: the second 4/4 raises the count of the first one, and the
    // signature with neither number adds no entry.
    ASSERT_EQ (tally.clipTimeSignatures.size(), 3u);
    EXPECT_EQ (tally.clipTimeSignatures[0].text, "4/4");
    EXPECT_EQ (tally.clipTimeSignatures[0].count, 2);
    EXPECT_EQ (tally.clipTimeSignatures[1].text, "3/4");
    EXPECT_EQ (tally.clipTimeSignatures[1].count, 1);
    // A missing denominator is shown as a question mark, and the text then counts apart from 3/4.
    EXPECT_EQ (tally.clipTimeSignatures[2].text, "3/?");
}

TEST (AbletonClipTiming, TalliesJoinedInOrderEqualOneTally)
{
    // Every counter of the second tally differs, so a counter the join forgets shows.
    AbletonClipTally first;
    // The first tally has a start value for this counter, so the result shows that the join adds
    // and does not overwrite: 1 + 13 = 14.
    first.disabledNotes = 1;
    first.missingNoteAttributes = {{"Probability", 2}, {"IsEnabled", 1}};
    first.clipTimeSignatures = {{"3/4", 1}};
    AbletonClipTally second;
    std::int32_t next = 10;
    // Hands out 10 to 21 in the order of this list. The vector of counters below must keep the
    // same order, and a new counter needs an entry in both and in the expected numbers.
    for (auto* counter :
         {&second.takeClips, &second.groovePoolClips, &second.freezeClips, &second.disabledNotes, &second.excludedNotes,
          &second.excludedClips, &second.slotsWithoutId, &second.unsupportedEnvelopes, &second.invalidEnvelopePoints,
          &second.curvedEnvelopes, &second.negativeLengthClips, &second.unreadableLoopClips})
        *counter = next++;
    // Probability comes second here but first in the other tally. The join therefore has to match
    // entries by text and not by position.
    second.missingNoteAttributes = {{"VelocityDeviation", 4}, {"Probability", 3}};
    second.clipTimeSignatures = {{"4/4", 5}, {"3/4", 6}};
    second.grooveAssignments = {{"7", 1}};
    second.noteExpressions = {{"NoteId 1, CC 2", 2}};

    AbletonClipTally joined;
    // The order of the two calls matters, since entries keep the place where they were first seen.
    // Probability becomes 2 + 3 = 5 and stays in front, and VelocityDeviation is appended at the
    // end.
    addAbletonClipTally (joined, first);
    addAbletonClipTally (joined, second);

    // Flattens a list to one text, so a single comparison covers the order, the texts and the
    // counts.
    const auto listText = [] (const std::vector<NameCount>& names)
    {
        std::string text;
        for (const auto& entry : names)
            text += entry.text + "=" + std::to_string (entry.count) + ";";
        return text;
    };
    EXPECT_EQ (listText (joined.missingNoteAttributes), "Probability=5;IsEnabled=1;VelocityDeviation=4;");
    EXPECT_EQ (listText (joined.clipTimeSignatures), "3/4=7;4/4=5;");
    EXPECT_EQ (listText (joined.grooveAssignments), "7=1;");
    EXPECT_EQ (listText (joined.noteExpressions), "NoteId 1, CC 2=2;");
    const std::vector<std::int32_t> counters{
        joined.takeClips,       joined.groovePoolClips,      joined.freezeClips,
        joined.disabledNotes,   joined.excludedNotes,        joined.excludedClips,
        joined.slotsWithoutId,  joined.unsupportedEnvelopes, joined.invalidEnvelopePoints,
        joined.curvedEnvelopes, joined.negativeLengthClips,  joined.unreadableLoopClips};
    EXPECT_EQ (counters, (std::vector<std::int32_t>{10, 11, 12, 14, 14, 15, 16, 17, 18, 19, 20, 21}));
}

TEST (AbletonClipTiming, TextTests)
{
    for (const char* text : {"true", "false", "1", "0"})
        EXPECT_TRUE (isBooleanText (text)) << text;
    // The match is exact: neither another case nor a leading space is accepted.
    for (const char* text : {"True", "yes", "", " 1"})
        EXPECT_FALSE (isBooleanText (text)) << text;
    EXPECT_TRUE (isTrueText ("1"));
    EXPECT_FALSE (isTrueText ("false"));
    // The function takes a pointer, with null for a missing value, so the texts need to be named
    // variables. A valid number comes back as its own text, not as a parsed value.
    const std::string number ("2.5"), word ("abc");
    EXPECT_EQ (numberTextIfValid (&number), "2.5");
    EXPECT_EQ (numberTextIfValid (&word), std::nullopt);
    EXPECT_EQ (numberTextIfValid (nullptr), std::nullopt);
    EXPECT_EQ (questionIfAbsent (nullptr), "?");
    EXPECT_EQ (abletonClipLabel (3, 0), "3/0");
}

} // namespace
} // namespace sarnik
