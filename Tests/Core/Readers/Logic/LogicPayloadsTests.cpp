// The payload fields of sequences, events, track objects and channel strips,
// the UTF-8 test of names, the fader and pan conversions, and the marker text
// objects with their one RTF shape, which is also what the writer's escapes
// must come back through.

#include "Core/Readers/Logic/LogicMarkerText.h"
#include "Core/Readers/Logic/LogicPayloads.h"
#include "Core/Readers/Logic/LogicSong.h"

#include "Support/LogicProjectBytes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::logic;

// The name is padded to an even length, and the fields behind it move by the padded size. "Verse"
// has 5 characters and takes 6 bytes, so the length field moves from 78 to 84, the same place as
// for the 6 characters of "Chorus".
TEST (LogicPayloads, sequenceFieldsMoveWithThePaddedName)
{
    struct Case
    {
        std::string name;
        std::size_t lengthAt;
    };
    for (const auto& c : std::vector<Case> { { "", 78 }, { "Verse", 84 }, { "Chorus", 84 } })
    {
        Bytes payload (c.lengthAt + 250, 0);
        put16 (payload, 16, (std::uint32_t) c.name.size());
        putText (payload, 18, c.name);
        put32 (payload, c.lengthAt, 7680);
        // The offset is a signed value 164 bytes behind the length. An offset of -3840000 is still
        // accepted, while 3840001 gives no value instead of being clamped.
        put32 (payload, c.lengthAt + 164, (std::uint32_t) -3840000);
        EXPECT_EQ (logicSequenceName (payload), c.name);
        EXPECT_EQ (logicSequenceLength (payload), 7680u) << c.name;
        EXPECT_EQ (logicSequenceOffset (payload), std::optional<std::int32_t> (-3840000)) << c.name;
        put32 (payload, c.lengthAt + 164, 3840001);
        EXPECT_EQ (logicSequenceOffset (payload), std::nullopt) << c.name;
    }
    // 17 bytes end in the middle of the two-byte name length at byte 16, so the fields behind it
    // cannot be placed and the length is 0.
    EXPECT_EQ (logicSequenceLength (Bytes (17, 0)), 0u);
    // The payload claims a name of 5 characters but has 2 bytes left for it. The result is an
    // empty name, not the part that fits.
    Bytes shortName (20, 0);
    put16 (shortName, 16, 5);
    EXPECT_EQ (logicSequenceName (shortName), "");
}

TEST (LogicPayloads, trackObjectsAndChannelStrips)
{
    // A name of odd length, to pin the strip field at byte 164. The field counts from one: 1 means
    // strip 0, and 0 means that the object has no strip.
    const auto three = trackObjectPayload ("Bas", 1);
    EXPECT_EQ (logicObjectName (three), "Bas");
    EXPECT_EQ (leU16At (three, 164), 1u);
    EXPECT_EQ (logicStripNumber (three), std::optional<std::uint32_t> (0));
    EXPECT_EQ (logicStripNumber (trackObjectPayload ("Bas", 0)), std::nullopt);
    EXPECT_EQ (logicObjectName (Bytes (159, 0)), "");
    EXPECT_EQ (logicStripNumber (Bytes (159, 0)), std::nullopt);
    // These three bytes encode a surrogate, which UTF-8 forbids, so the object counts as nameless.
    EXPECT_EQ (logicObjectName (trackObjectPayload ("\xED\xA0\x80", 1)), "");

    // Kind 0x29 is accepted with 0 in the second value, and kind 0xAB with 2 but not with 1. The
    // last payload is filled with 0x29 and is still refused, because 119 bytes are too short for a
    // strip.
    EXPECT_TRUE (isTrackStrip (stripPayload (0x29, 0, 64, 0)));
    EXPECT_TRUE (isTrackStrip (stripPayload (0xAB, 2, 64, 0)));
    EXPECT_FALSE (isTrackStrip (stripPayload (0xAB, 1, 64, 0)));
    EXPECT_FALSE (isTrackStrip (Bytes (119, 0x29)));

    // The release velocity sits at byte 16, so an event needs at least 17 bytes to have one.
    // Values above 127 lie outside the MIDI range and give none.
    Bytes release (17, 0);
    release[16] = 127;
    EXPECT_EQ (logicReleaseVelocity (release), std::optional<std::uint8_t> (127));
    release[16] = 128;
    EXPECT_EQ (logicReleaseVelocity (release), std::nullopt);
    EXPECT_EQ (logicReleaseVelocity (Bytes (16, 1)), std::nullopt);
}

TEST (LogicPayloads, utf8RefusesSurrogatesOverlongFormsAndLargeValues)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };
    // The refused sequences are, in order: a lead byte without its continuation, overlong forms of
    // U+0000 and of the slash, the surrogate U+D800, a value of U+110000 just past the Unicode
    // limit, and a lead byte that could only start larger values.
    for (const auto& c : std::vector<Case> { { "", true },
                                             { "\xC3\xA9", true },
                                             { "\xF0\x9F\x8E\xB5", true },
                                             { "\xC3", false },
                                             { "\xC0\x80", false },
                                             { "\xE0\x80\xAF", false },
                                             { "\xED\xA0\x80", false },
                                             { "\xF4\x90\x80\x80", false },
                                             { "\xF5\x80\x80\x80", false } })
        EXPECT_EQ (isValidUtf8 (c.bytes), c.valid) << testing::PrintToString (c.bytes);
}

TEST (LogicPayloads, faderAndPanConversions)
{
    // The fader value sits in the top byte, with 90 as unity. The second value fits a square law:
    // 127 / 90 squared is 1.9912.
    EXPECT_DOUBLE_EQ (logicGainFromFader (90u * 16777216u), 1.0);
    EXPECT_NEAR (logicGainFromFader (127u * 16777216u), 1.9912, 1e-4);
    // Dividing by 128 explains 32 and 64 but would give 0.992 for 127. The top of the range has to
    // reach exactly 1.0, so the upper half needs its own scale.
    EXPECT_DOUBLE_EQ (logicPanFromByte (0), 0.0);
    EXPECT_DOUBLE_EQ (logicPanFromByte (32), 0.25);
    EXPECT_DOUBLE_EQ (logicPanFromByte (64), 0.5);
    EXPECT_DOUBLE_EQ (logicPanFromByte (127), 1.0);
}

TEST (LogicPayloads, automationEventsMarkVolumeAndOtherParameters)
{
    LogicSong song;
    auto event = [] (std::uint8_t parameter)
    {
        Bytes bytes (16, 0);
        bytes[0] = 0x50;
        bytes[12] = parameter;
        return bytes;
    };
    // Parameters 0 and 0xFF set neither flag, so events of this kind alone do not mark a song as
    // automated. Parameter 7 stands for volume, and 10 counts among the others.
    song.sequences[{ 9, 9 }].events = { event (0), event (0xFF) };
    auto flags = logicAutomationFlags (song);
    EXPECT_FALSE (flags.volumeAutomated);
    EXPECT_FALSE (flags.otherAutomated);
    song.sequences[{ 9, 10 }].events = { event (7) };
    flags = logicAutomationFlags (song);
    EXPECT_TRUE (flags.volumeAutomated);
    EXPECT_FALSE (flags.otherAutomated);
    song.sequences[{ 9, 10 }].events.push_back (event (10));
    EXPECT_TRUE (logicAutomationFlags (song).otherAutomated);
}

// Passes the length along with the bytes, so the parser has an explicit end and need not look for
// a terminator.
std::optional<std::string> rtf (const std::string& text)
{
    return rtfToPlainText ((const std::uint8_t*) text.data(), text.size());
}

// Type 20 holds plain text and type 19 RTF; type 21 is refused even with good content. Plain text
// also needs its terminating byte, which pop_back removes, and may not hold a tab.
TEST (LogicMarkerText, plainAndRtfTextObjects)
{
    EXPECT_EQ (logicTextObjectText (textPayload (20, "Intro")), std::optional<std::string> ("Intro"));
    auto unterminated = textPayload (20, "Intro");
    unterminated.pop_back();
    EXPECT_EQ (logicTextObjectText (unterminated), std::nullopt);
    EXPECT_EQ (logicTextObjectText (textPayload (20, "A\tB")), std::nullopt);
    EXPECT_EQ (logicTextObjectText (Bytes (98, 0)), std::nullopt);
    EXPECT_EQ (logicTextObjectText (textPayload (21, "Intro")), std::nullopt);
    EXPECT_EQ (logicTextObjectText (textPayload (19, "{\\rtf1\\cf0 Chorus}")), std::optional<std::string> ("Chorus"));
}

TEST (LogicMarkerText, theOneRtfShapeAndItsEscapes)
{
    // The head of a full document, with font and colour tables ahead of the text. It ends in a
    // colour word and the single space that closes it; what follows up to the last brace is the
    // marker's name.
    const std::string frame = "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2822\n"
                              "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fnil\\fcharset0 HelveticaNeue;}\n"
                              "{\\colortbl;\\red255\\green255\\blue255;\\red255\\green255\\blue255;}\n"
                              "{\\*\\expandedcolortbl;;\\cssrgb\\c100000\\c100000\\c100000\\c67000;}\n"
                              "\\pard\\tx560\\tx1120\\pardirnatural\\partightenfactor0\n\n\\f0\\fs24 \\cf2 ";
    struct Case
    {
        std::string document;
        // An empty string and no value differ: the first is a document that was read and holds no
        // text, the second one that was refused.
        std::optional<std::string> text;
    };
    const std::vector<Case> cases {
        { frame + "Chorus}", "Chorus" },
        { frame + "a\\{b\\}\\\\}", "a{b}\\" },
        { frame + "\\'e9\\'80\\'A9\\'a9}", "\xC3\xA9\xE2\x82\xAC\xC2\xA9\xC2\xA9" },
        { frame + "\\'81}", std::nullopt },
        { frame + "\\'7f}", std::nullopt },
        { frame + "Chorus\\par}", std::nullopt },
        { frame + "Chorus\\}", std::nullopt },
        { "{\\rtf1\\cf0 }", "" },
        { "{\\rtf1 Chorus}", std::nullopt },
        { "{\\rtf1\\cf0Chorus}", std::nullopt },
        { "{\\rtf1\\\\cf0 x\\cf0 Chorus}", std::nullopt },
        // The writer's escapes: U+0080 to U+009F and everything above U+00FF as \uN?,
        // characters above U+FFFF as a surrogate pair of two such escapes.
        { frame + "\\u8364?\\u-3?\\u133?}", "\xE2\x82\xAC\xEF\xBF\xBD\xC2\x85" },
        { frame + "\\u-10180?\\u-8267?}", "\xF0\x9F\x8E\xB5" },
        { frame + "\\u-8267?}", std::nullopt },
        { frame + "\\u-10180?x}", std::nullopt },
        { frame + "\\u65?}", "A" },
        { frame + "\\u40000?}", std::nullopt },
        { frame + "\\u8364}", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rtf (c.document), c.text) << c.document;
}
} // namespace
} // namespace sarnik
