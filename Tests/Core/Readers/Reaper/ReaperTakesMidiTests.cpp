// The readers of one REAPER item: its takes, colours and audio file
// candidates, and the MIDI of a source block with its notes, curves, counters
// and faults.

#include "Core/Readers/Reaper/ReaperMidi.h"
#include "Core/Readers/Reaper/ReaperTakes.h"

#include "Core/Readers/Reaper/ReaperTestProjects.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace reapertest;

// Returns a reference into the parsed project, so callers keep the Parsed in a local variable for
// as long as they use the node. The child must exist, as at() throws otherwise.
const ReaperNode& firstChild (const Parsed& parsed)
{
    return parsed.project().root.children.at (0);
}

TEST (ReaperTakes, linesBelongToTheTakeTheyFollow)
{
    const auto single = parse (projectText ("<ITEM\nNAME Kick\nSOFFS 0.5\n<SOURCE WAVE\n>\n>\n"));
    // An item without a TAKE line still has one take, made of the lines of the item itself.
    const auto one = splitReaperTakes (firstChild (single));
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (one[0].name, "Kick");
    ASSERT_NE (one[0].offsetLine, nullptr);
    // The tokens of a line start after its key: SOFFS is not among them, and index 0 is the first
    // value.
    EXPECT_EQ (one[0].offsetLine->tokens[0], "0.5");
    EXPECT_EQ (reaperFirstToken (one[0].source), "WAVE");

    // The lines before the first TAKE form take 0, and each of the three TAKE lines opens another,
    // which makes four. SEL marks the selected take and NULL an empty one.
    const auto several = parse (projectText ("<ITEM\nPOSITION 1\nNAME A\nTAKE\nNAME B\nPLAYRATE 2\nTAKE SEL\nNAME C\n"
                                             "TAKE NULL\nSM 0 0\n>\n"));
    const auto takes = splitReaperTakes (firstChild (several));
    ASSERT_EQ (takes.size(), 4u);
    EXPECT_EQ (takes[1].name, "B");
    EXPECT_NE (takes[1].rateLine, nullptr);
    EXPECT_TRUE (takes[2].selected);
    EXPECT_EQ (takes[2].name, "C");
    EXPECT_TRUE (takes[3].empty);
    // The SM line follows TAKE NULL and so belongs to that take alone. Even an empty take keeps
    // the lines that come after it.
    EXPECT_TRUE (takes[3].hasStretchMarkers);
    EXPECT_FALSE (takes[0].hasStretchMarkers);
}

TEST (ReaperTakes, coloursOfTracksAndItems)
{
    struct Case
    {
        std::string line;
        bool track;
        bool linux;
        std::string colour;
    };
    // 16777471 is 0x1000000 + 255. For a track the low byte 255 comes out as red, for an item with
    // B as blue. 16576 and 33554687 lack the 0x1000000 bit and give no colour, nor does an item
    // without B or a value far out of range. In -1 all bits are set, which gives white.
    const std::vector<Case> cases{
        {"PEAKCOL 16777471", true, false, "#ff0000"},
        {"PEAKCOL 16777471", true, true, ""},
        {"PEAKCOL 16576", true, false, ""},
        {"COLOR 33554687 B", false, false, ""},
        {"COLOR 16777471 B", false, false, "#0000ff"},
        {"COLOR 16777471", false, false, ""},
        {"COLOR 1e300 B", false, false, ""},
        {"COLOR -1 B", false, false, "#ffffff"},
    };
    for (const auto& c : cases)
    {
        const auto parsed = parse (projectText (c.line + "\n"));
        std::string error;
        EXPECT_EQ (reaperColourText (&firstChild (parsed), c.track, c.linux, error), c.colour) << c.line;
        EXPECT_EQ (error, "");
    }
    // Text that is no number is an error, unlike the cases above, which give an empty colour and
    // leave the error empty. The line number counts the project's opening line.
    const auto bad = parse (projectText ("PEAKCOL red\n"));
    std::string error;
    EXPECT_EQ (reaperColourText (&firstChild (bad), true, false, error), "");
    EXPECT_EQ (error, "Zeile 2: keine Zahl: red");
    // A missing colour line is passed as a null pointer and simply means no colour.
    EXPECT_EQ (reaperColourText (nullptr, true, false, error), "");
}

TEST (ReaperTakes, audioCandidatesByPathForm)
{
    using List = std::vector<std::string>;
    // A drive path gives two candidates in order: the path as written with forward slashes, then
    // the same path without its drive below the project's folder. The ending is recognised in
    // capitals too.
    EXPECT_EQ (reaperAudioCandidates ("C:\\Audio\\kick.WAV", "/p/song"),
               (List{"C:/Audio/kick.WAV", "/p/song/Audio/kick.WAV"}));
    EXPECT_EQ (reaperAudioCandidates ("Audio/kick.wav", "/p/song"), (List{"/p/song/Audio/kick.wav"}));
    // Without a project folder the relative path stays as it is, and no slash is put in front that
    // would make it absolute.
    EXPECT_EQ (reaperAudioCandidates ("Audio/kick.wav", ""), (List{"Audio/kick.wav"}));
    EXPECT_EQ (reaperAudioCandidates ("/Users/x/kick.aif", ""), (List{"/Users/x/kick.aif"}));
    EXPECT_EQ (reaperAudioCandidates ("/Users/x/kick.aif", "/p"), (List{"/Users/x/kick.aif", "/p/Users/x/kick.aif"}));
    // Endings that are not accepted as audio, a missing ending and an empty path give no
    // candidates at all.
    for (const auto* path : {"kick.mid", "kick", "kick.m4a", ""})
        EXPECT_TRUE (reaperAudioCandidates (path, "/p").empty()) << path;
}

// Turns the whole result into one text, so that a case also fails on a note, curve or count it did
// not expect. Positions are in quarter notes with the six decimals of std::to_string.
std::string describe (const ReaperMidiSource& midi)
{
    std::string text;
    // The release velocity is written only when present. This separates a note ended by a
    // note-off, "r0", from one ended by a note-on of velocity 0, which has none.
    for (const auto& n : midi.notes)
        text += "N" + std::to_string (n.start) + "+" + std::to_string (n.duration) + " c" + std::to_string (n.channel) +
                " k" + std::to_string (n.key) + " v" + std::to_string (n.velocity) +
                (n.releaseVelocity ? " r" + std::to_string (*n.releaseVelocity) : "") + ";";
    for (const auto& c : midi.curves)
    {
        text += c.expression + "/" + std::to_string (c.channel) + "/" + std::to_string (c.controller) + "[";
        for (const auto& p : c.points)
            text += std::to_string (p.time) + "=" + p.value + " " + p.interpolation + ",";
        text += "];";
    }
    text += " mutedNotes " + std::to_string (midi.mutedNotes) + " mutedEvents " + std::to_string (midi.mutedEvents) +
            " open " + std::to_string (midi.openNotes) + " skipped " + std::to_string (midi.skippedEvents) + " bent " +
            std::to_string (midi.bentCurves) + " length " + std::to_string (midi.length);
    return text;
}

std::string readMidi (const std::string& lines, const std::string& hasData = "HASDATA 1 960 QN\n")
{
    const auto parsed = parse (projectText ("<SOURCE MIDI\n" + hasData + lines + ">\n"));
    ReaperMidiSource midi;
    std::string error;
    if (!readReaperMidi (firstChild (parsed), midi, error))
        return "! " + error;
    return describe (midi);
}

TEST (ReaperMidi, notesCurvesCountersAndFaults)
{
    const std::string counts0 = " mutedNotes 0 mutedEvents 0 open 0 skipped 0 bent 0";
    // Times add up: at 960 ticks, 240 and another 240 put the note-off of the second case at 0.5,
    // where it ends both notes on key 60. Values are scaled to 0..1: 64 / 127 = 0.5039 for
    // pressure, 8192 / 16384 = 0.5 for pitch bend. ENV 2 bends a curve, which is then left out and
    // only counted. A note never ended is counted as open, and the length is the time of the last
    // event, muted ones included.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"E 0 90 3c 60\nE 480 80 3c 40\nE 480 b0 7b 00\n",
         "N0.000000+0.500000 c0 k60 v96 r64;" + counts0 + " length 1.000000"},
        {"E 0 90 3c 60\nE 240 90 3c 50\nE 240 80 3c 00\n",
         "N0.000000+0.500000 c0 k60 v96 r0;N0.250000+0.250000 c0 k60 v80 r0;" + counts0 + " length 0.500000"},
        {"E 0 91 3c 60\nE 960 91 3c 00\n", "N0.000000+1.000000 c1 k60 v96;" + counts0 + " length 1.000000"},
        {"E 0 90 3c 60\n", " mutedNotes 0 mutedEvents 0 open 1 skipped 0 bent 0 length 0.000000"},
        {"Em 0 90 3c 60\nE 960 80 3c 00\n", " mutedNotes 1 mutedEvents 0 open 0 skipped 0 bent 0 length 1.000000"},
        {"E 0 b1 7b 00\n", "channelController/1/123[0.000000=0 hold,];" + counts0 + " length 0.000000"},
        {"E 0 e0 00 40\n", "pitchBend/0/-1[0.000000=0.5 hold,];" + counts0 + " length 0.000000"},
        {"E 0 b0 07 7f\nENV 2\nE 0 b0 0a 00\n", "channelController/0/10[0.000000=0 hold,];"
                                                " mutedNotes 0 mutedEvents 0 open 0 skipped 0 bent 1 length 0.000000"},
        {"E 0 b0 07 00\nENV 1\nENV 0\nE 480 b0 07 7f\n",
         "channelController/0/7[0.000000=0 linear,0.500000=1 hold,];" + counts0 + " length 0.500000"},
        {"E 0 d2 40\nEm 0 d2 40\nE 0 a0 3c 7f\nEm 0 b0 01 01\nE 0 c0 05\nX 0 f0\nE 0 f8\nE 0 70 00\nE 0 90 80 10\n",
         "channelPressure/2/-1[0.000000=0.5039370078740157 hold,];polyPressure/0/60[0.000000=1 hold,];"
         " mutedNotes 0 mutedEvents 2 open 0 skipped 5 bent 0 length 0.000000"},
        {"E 0 90 3c\n", "! line 4: MIDI byte is missing"},
        {"E 0 9g 3c 60\n", "! line 4: MIDI byte is invalid"},
        {"E 0 100 3c 60\n", "! line 4: MIDI byte is invalid"},
        {"E -1 90 3c 60\n", "! line 4: MIDI time is invalid"},
        {"E x 90 3c 60\n", "! Zeile 4: keine Zahl: x"},
        {"E 0 0x90 0X3C +60\nE 960 -0 3c 00\n", " mutedNotes 0 mutedEvents 0 open 1 skipped 1 bent 0 length 1.000000"},
    };
    for (const auto& [lines, expected] : cases)
        EXPECT_EQ (readMidi (lines), expected) << lines;

    // A resolution of 0 or beyond range is refused, as ticks are divided by it. This error names
    // the HASDATA line itself.
    EXPECT_EQ (readMidi ("", "HASDATA 1 0 QN\n"), "! line 3: PPQ is invalid");
    EXPECT_EQ (readMidi ("", "HASDATA 1 1e300 QN\n"), "! line 3: PPQ is invalid");
    // Ticks per quarter note without "QN", as older projects write them; any other unit is not known.
    EXPECT_EQ (readMidi ("E 0 90 3c 60\nE 480 80 3c 40\n", "HASDATA 1 480\n"),
               "N0.000000+1.000000 c0 k60 v96 r64;" + counts0 + " length 1.000000");
    EXPECT_EQ (readMidi ("", "HASDATA 1 960 XQ\n"), "! line 2: HASDATA QN is missing");
    EXPECT_EQ (readMidi ("", "HASDATA 1\n"), "! line 2: HASDATA QN is missing");
    EXPECT_EQ (readMidi ("", "HASDATA 0 960 QN\n"), "! line 2: HASDATA QN is missing");
}

TEST (ReaperMidi, thePoolIdAndTheLengthOfASource)
{
    // A pooled source is read like a plain one. Its single note is never ended, so the length of
    // 960 / 480 = 2 quarters can come only from the time of the last event.
    const auto parsed =
        parse (projectText ("<SOURCE MIDIPOOL\nHASDATA 1 480 QN\nPOOLEDEVTS {AB-12}\nE 960 90 40 40\n>\n"));
    ReaperMidiSource midi;
    std::string error;
    ASSERT_TRUE (readReaperMidi (firstChild (parsed), midi, error)) << error;
    // The id is kept with its braces, exactly as written.
    EXPECT_EQ (midi.poolId, "{AB-12}");
    EXPECT_EQ (midi.ticksPerQuarter, 480);
    EXPECT_DOUBLE_EQ (midi.length, 2.0);
}
} // namespace
} // namespace sarnik
